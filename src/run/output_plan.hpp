/// \brief Which files a command line will write, checked before anything
/// runs: no output may overwrite a deck, names.dat or another output, and
/// every output folder must be usable.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "run/command_line.hpp"
#include "run/file_set_run.hpp"

namespace fsa {

/// A file the run reads, or one it must otherwise leave alone.
struct ReadFile {
  std::string path;
  std::string what;  ///< "deck site.dat", "names.dat", "the report file deck.json"
};

/// A file the run will write: its name and what it is, in words.
struct WrittenFile {
  std::string path;
  std::string what;  ///< "its own output", "the JSON of deck a.dat"
  std::size_t deck;  ///< which deck's run writes it
};

/// Files known only by their pattern in one folder: a deck's profile
/// pictures (STEM-profile-NUMBER.svg|.png), named after its point numbers;
/// a fit's and a study's pictures, named after the plates and points. The
/// run removes every earlier file of the pattern before it writes its own,
/// so each such name in the folder counts as written, whether the run
/// writes it again or not.
struct WrittenPattern {
  std::filesystem::path folder;
  std::string stem;
  std::string what;  ///< "a profile picture of site", in a refusal
  bool (*isName)(const std::string& name, const std::string& stem);
  std::size_t deck = 0;

  /// Whether `file` is, or will be, one of the pattern's: by its own name or
  /// the name it resolves to (a symlink, `./x/../`) in the folder, or, for a
  /// file that exists, by device and inode against each file of the pattern
  /// standing in the folder (a hard link).
  bool matches(const std::filesystem::path& file) const;
};

/// Two names of one file: the same name once resolved, or, for files that
/// exist, the same device and inode (a hard link).
bool sameFile(const std::string& a, const std::string& b);

/// The pictures, JSON and CSV of one deck in the folders asked for (the
/// plan's two pictures; the profiles through `profilesOf`).
std::vector<WrittenFile> extraOutputFiles(const ExtraOutputs& extras, const std::string& stem,
                                          const std::string& deckName, std::size_t deck);
std::vector<WrittenPattern> profilesOf(const ExtraOutputs& extras, const std::string& stem,
                                       std::size_t deck);

/// The first file read (or to be left alone) that an output would overwrite,
/// worded as "X would be overwritten by Y, Z; nothing was run" (", Z" left
/// out for an output whose `what` is empty), or empty. A deck run, a fit
/// and a study all check their files here.
std::string findOverwrite(const std::vector<ReadFile>& read,
                          const std::vector<WrittenFile>& written,
                          const std::vector<WrittenPattern>& patterns);

/// Several decks with --html also write index.html, the index of their pages.
bool writesHtmlIndex(const CommandLine& line);
std::filesystem::path htmlIndexFile(const CommandLine& line);

/// The check of every file the runs of a command line write, before anything
/// runs: their three files, pictures, JSON, CSV, HTML (and the index) against
/// the decks, names.dat and the time file, by resolved name and, for files
/// that exist, by device and inode. `stems` names each run's extra outputs.
/// A names.dat run (`namesListRun`) reads names.dat, and its three names,
/// chosen freely there, are also kept from the extra outputs. Returns the
/// refusal of findOverwrite, or empty.
std::string findOverwriteByRuns(const CommandLine& line, const std::vector<FileSet>& runs,
                                const std::vector<std::string>& stems, bool namesListRun);

/// The first folder given on the command line that a file stands in the way
/// of ("--plots: plots is a file, not a folder; nothing was run"), or empty.
/// Looks without touching anything.
std::string outputFolderRefusal(const CommandLine& line);

/// Creates the output folders given on the command line (-o, --plots,
/// --json, --csv, --html) and checks that each can take files. Returns the refusal
/// ("--plots: plots is a file") or empty.
std::string prepareOutputFolders(const CommandLine& line);

/// Removes a deck's pictures, JSON and CSV of an earlier run from the folders
/// asked for, so that none of an earlier run survives a run that ends early.
/// Returns the first failure as a message, or empty.
std::string removeEarlierExtras(const ExtraOutputs& extras, const std::string& stem);

/// Removes a file an earlier run may have left; empty when it is gone or
/// never was. Otherwise why not: "cannot remove the earlier FILE: REASON"
/// for a file that stands there, "cannot write FILE: REASON" when its
/// folder cannot be searched or its name cannot be a file's (too long, a
/// file where a folder should be), so that no line speaks of an earlier
/// file that never was.
std::string removeEarlierFile(const std::filesystem::path& file);

}  // namespace fsa

/*
 * Works out which files a run will write, refuses a run whose outputs would land on something it
 * reads, and prepares the output folders. Fixed names come from extraOutputFiles and open-ended
 * ones from profilesOf; findOverwriteByRuns puts both beside each run's own three files and hands
 * them to findOverwrite, which stops at the first clash. Names are compared in resolved form and,
 * for files that exist, by device and inode. The check functions return an empty string for no
 * objection, otherwise the message to show. The checks touch nothing on disk; prepareOutputFolders
 * creates folders, and the two remove functions delete files.
 */
#include "run/output_plan.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <tuple>

namespace fsa {

namespace {

namespace fs = std::filesystem;

/// The name a file would be known by once it exists, for comparing names.
fs::path resolved(const fs::path& name) {
  std::error_code error;
  // Made absolute first, because weakly_canonical may leave a relative name relative when none of
  // it exists, and "out.json" would then differ from its full path. Each failure falls back to a
  // purely textual clean-up, so some name to compare always comes back.
  fs::path absolute = fs::absolute(name, error);
  if (error) return name.lexically_normal();
  fs::path path = fs::weakly_canonical(absolute, error);
  if (error) path = absolute.lexically_normal();
  // A folder named with a trailing separator ("./x/../", whose x is yet to
  // be made) is the same folder as without it.
  if (path.has_relative_path() && path.filename().empty()) path = path.parent_path();
  return path;
}

bool sameExistingFile(const std::string& a, const std::string& b) {
  // stat follows symlinks, so a link and its target count as one file. If either name cannot be
  // looked up the answer is false, which leaves files yet to be written to the comparison by name.
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

/// The folders a command line names, with their options.
std::array<std::tuple<const char*, const std::optional<std::string>*>, 5> outputFolders(
    const CommandLine& line) {
  // The entries point into `line`, which must outlive the array. Their order decides which folder
  // is reported when several are unusable.
  return {{{"--output-dir", &line.outputDir},
           {"--plots", &line.extras.plotsDir},
           {"--json", &line.extras.jsonDir},
           {"--csv", &line.extras.csvDir},
           {"--html", &line.extras.htmlDir}}};
}

/// A deck's profile picture: STEM-profile-NUMBER.svg or .png.
bool isProfileName(const std::string& name, const std::string& stem) {
  const std::string prefix = stem + "-profile-";
  // Requires at least one character between prefix and extension, which also keeps the substr
  // calls below in range. For stem "site" the prefix has 13 characters: "site-profile-12.svg" has
  // 19, more than 17, and leaves "12" as the number, while "site-profile-.svg" has exactly 17 and
  // is turned down.
  if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  const std::string extension = name.substr(name.size() - 4);
  if (extension != ".svg" && extension != ".png") return false;
  const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  if (number.empty()) return false;
  for (const char c : number) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  // The names settle it for files that do not exist yet; the inode test adds hard links, whose
  // resolved names differ.
  return resolved(a) == resolved(b) || sameExistingFile(a, b);
}

bool WrittenPattern::matches(const fs::path& file) const {
  const auto inFolder = [&](const fs::path& name) {
    if (!isName(name.filename().string(), stem)) return false;
    // A bare file name has an empty parent, which stands for the current directory.
    const fs::path parent = name.parent_path().empty() ? fs::path(".") : name.parent_path();
    return resolved(parent) == resolved(folder) || sameExistingFile(parent, folder);
  };
  // The name as given (the run would remove a symlink of that name), then
  // the file it names.
  if (inFolder(file) || inFolder(resolved(file))) return true;
  // What remains is a hard link whose own name does not fit the pattern, or which lies in another
  // folder. It needs an existing file, and a folder that cannot be opened gives no entries and so
  // no match.
  std::error_code error;
  if (!fs::exists(file, error)) return false;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (isName(entry.path().filename().string(), stem) &&
        sameExistingFile(file.string(), entry.path().string())) {
      return true;
    }
  }
  return false;
}

std::vector<WrittenFile> extraOutputFiles(const ExtraOutputs& extras, const std::string& stem,
                                          const std::string& deckName, std::size_t deck) {
  // Both the overwrite check and removeEarlierExtras work from this list, so an output added to a
  // run has to be added here to be checked and cleared.
  std::vector<WrittenFile> files;
  const std::string of = " of deck " + deckName;
  if (extras.jsonDir) {
    files.push_back(
        {(fs::path(*extras.jsonDir) / (stem + ".json")).string(), "the JSON" + of, deck});
  }
  if (extras.csvDir) {
    const fs::path folder(*extras.csvDir);
    files.push_back({(folder / (stem + "-points.csv")).string(), "the points CSV" + of, deck});
    files.push_back(
        {(folder / (stem + "-sublayers.csv")).string(), "the sublayers CSV" + of, deck});
    files.push_back({(folder / (stem + "-summary.csv")).string(), "the summary CSV" + of, deck});
    files.push_back({(folder / (stem + "-pairs.csv")).string(), "the pairs CSV" + of, deck});
    // The grid CSV is listed when both the CSV and the plots folder are given.
    if (extras.plotsDir) {
      files.push_back({(folder / (stem + "-grid.csv")).string(), "the grid CSV" + of, deck});
    }
    // Whether a time file is set is what counts here, not its name; removeEarlierExtras relies on
    // that.
    if (extras.timeFile) {
      files.push_back({(folder / (stem + "-time.csv")).string(), "the time CSV" + of, deck});
      files.push_back(
          {(folder / (stem + "-time-points.csv")).string(), "the time points CSV" + of, deck});
    }
  }
  if (extras.htmlDir) {
    files.push_back(
        {(fs::path(*extras.htmlDir) / (stem + ".html")).string(), "the HTML report" + of, deck});
  }
  if (extras.plotsDir) {
    const fs::path folder(*extras.plotsDir);
    files.push_back({(folder / (stem + "-plan.svg")).string(), "the plan picture" + of, deck});
    files.push_back({(folder / (stem + "-plan.png")).string(), "the plan picture" + of, deck});
    if (extras.timeFile) {
      files.push_back({(folder / (stem + "-time.svg")).string(), "the time picture" + of, deck});
      files.push_back({(folder / (stem + "-time.png")).string(), "the time picture" + of, deck});
    }
  }
  return files;
}

std::vector<WrittenPattern> profilesOf(const ExtraOutputs& extras, const std::string& stem,
                                       std::size_t deck) {
  if (!extras.plotsDir) return {};
  return {WrittenPattern{fs::path(*extras.plotsDir), stem, "a profile picture of " + stem,
                         isProfileName, deck}};
}

std::string findOverwrite(const std::vector<ReadFile>& read,
                          const std::vector<WrittenFile>& written,
                          const std::vector<WrittenPattern>& patterns) {
  const std::string nothingRun = "; nothing was run";
  // Inputs are taken in the caller's order, and for each one the fixed names come before the
  // patterns, so the same clash is reported each time.
  for (const ReadFile& input : read) {
    if (input.path.empty()) continue;  // a blank name in names.dat opens nothing
    for (const WrittenFile& output : written) {
      if (sameFile(input.path, output.path)) {
        return input.what + " would be overwritten by " + output.path +
               (output.what.empty() ? "" : ", " + output.what) + nothingRun;
      }
    }
    for (const WrittenPattern& pattern : patterns) {
      if (pattern.matches(input.path)) {
        return input.what + " would be overwritten by " + pattern.what + " in " +
               pattern.folder.string() + nothingRun;
      }
    }
  }
  return {};
}

bool writesHtmlIndex(const CommandLine& line) {
  return line.extras.htmlDir && line.decks.size() > 1;
}

fs::path htmlIndexFile(const CommandLine& line) {
  // Dereferences htmlDir, so writesHtmlIndex must have returned true first.
  return fs::path(*line.extras.htmlDir) / "index.html";
}

std::string findOverwriteByRuns(const CommandLine& line, const std::vector<FileSet>& runs,
                                const std::vector<std::string>& stems, bool namesListRun) {
  constexpr const char* kNamesFile = "names.dat";
  std::vector<ReadFile> read;
  for (const FileSet& files : runs) read.push_back({files.deck, "deck " + files.deck});
  std::error_code error;
  // An existing names.dat is protected even when the decks come from the command line and the run
  // does not read it.
  if (namesListRun || fs::exists(kNamesFile, error)) read.push_back({kNamesFile, kNamesFile});
  if (line.extras.timeFile) {
    read.push_back({*line.extras.timeFile, "the time file " + *line.extras.timeFile});
  }
  if (line.extras.projectFile) {
    read.push_back({*line.extras.projectFile, "the project file " + *line.extras.projectFile});
  }
  // Kept apart from `written` because a names.dat run compares its own three files with the extras
  // alone; against the full list each would clash with itself.
  std::vector<WrittenFile> extras;
  std::vector<WrittenPattern> profiles;
  if (writesHtmlIndex(line)) {
    extras.push_back({htmlIndexFile(line).string(), "the index of the pages", 0});
  }
  std::vector<WrittenFile> written;
  std::vector<ReadFile> ownFiles;
  // stems[k] belongs to runs[k], so `stems` needs an entry for each run.
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const FileSet& files = runs[k];
    const std::string of = " of deck " + files.deck;
    written.push_back({files.report, "the report file" + of, k});
    written.push_back({files.results, "the results data file" + of, k});
    written.push_back({files.progress, "the progress file" + of, k});
    ownFiles.push_back({files.report, "the report file " + files.report});
    ownFiles.push_back({files.results, "the results data file " + files.results});
    ownFiles.push_back({files.progress, "the progress file " + files.progress});
    for (WrittenFile& extra : extraOutputFiles(line.extras, stems[k], files.deck, k)) {
      extras.push_back(std::move(extra));
    }
    for (WrittenPattern& profile : profilesOf(line.extras, stems[k], k)) {
      profiles.push_back(std::move(profile));
    }
  }
  // Copied rather than moved, since the second check below still needs `extras`.
  written.insert(written.end(), extras.begin(), extras.end());
  std::string refusal = findOverwrite(read, written, profiles);
  // A DECK run's three files are named after its deck and cannot meet the
  // extras, whose names end otherwise; names.dat may name them anything.
  if (refusal.empty() && namesListRun) refusal = findOverwrite(ownFiles, extras, profiles);
  return refusal;
}

std::string outputFolderRefusal(const CommandLine& line) {
  for (const auto& [option, folder] : outputFolders(line)) {
    if (!*folder) continue;
    std::error_code error;
    // status follows symlinks, so a link to a folder is accepted. A folder that does not exist yet
    // passes too, as prepareOutputFolders will create it.
    const fs::file_status status = fs::status(**folder, error);
    if (fs::exists(status) && !fs::is_directory(status)) {
      return std::string(option) + ": " + **folder + " is a file, not a folder; nothing was run";
    }
  }
  return {};
}

std::string prepareOutputFolders(const CommandLine& line) {
  // All folders are looked at before the first is created, so a file in the way of the last one
  // leaves no new folders behind.
  if (std::string refusal = outputFolderRefusal(line); !refusal.empty()) return refusal;
  for (const auto& [option, folder] : outputFolders(line)) {
    if (!*folder) continue;
    const std::string& name = **folder;
    std::error_code error;
    // A folder that already exists is no error here, so the error code is tested and not the
    // return value.
    fs::create_directories(name, error);
    if (error) {
      return std::string(option) + ": cannot create the folder " + name + ": " + error.message() +
             "; nothing was run";
    }
    // An existing folder may still be closed to this user; creating a file in it takes both write
    // and search permission.
    if (::access(name.c_str(), W_OK | X_OK) != 0) {
      return std::string(option) + ": cannot write in the folder " + name + ": " +
             std::strerror(errno) + "; nothing was run";
    }
  }
  return {};
}

std::string removeEarlierFile(const fs::path& file) {
  std::error_code error;
  // Looks at the name itself without following it, so a symlink whose target is gone still counts
  // as present and is removed, and the target of a link is left alone.
  const fs::file_status status = fs::symlink_status(file, error);
  // Tested before `error`, which may be set for a missing file as well.
  if (status.type() == fs::file_type::not_found) return {};
  if (error) return "cannot write " + file.string() + ": " + error.message();
  fs::remove(file, error);
  if (error) return "cannot remove the earlier " + file.string() + ": " + error.message();
  return {};
}

std::string removeEarlierExtras(const ExtraOutputs& extras, const std::string& stem) {
  const auto removed = [](const fs::path& file) { return removeEarlierFile(file); };
  // A run without a time file leaves no settlement with time of an earlier
  // run beside its own results.
  ExtraOutputs withTime = extras;
  // Any value will do: it makes extraOutputFiles list the time outputs too. The deck name passed
  // below is empty because it goes into the descriptions, which are not used here.
  withTime.timeFile = "";
  for (const WrittenFile& file : extraOutputFiles(withTime, stem, "", 0)) {
    if (std::string why = removed(file.path); !why.empty()) return why;
  }
  if (!extras.plotsDir) return {};
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(*extras.plotsDir, error)) {
    if (!isProfileName(entry.path().filename().string(), stem)) continue;
    if (std::string why = removed(entry.path()); !why.empty()) return why;
  }
  // Set when the folder could not be opened, in which case the loop above ran over nothing;
  // without this test that would pass for a folder with no earlier pictures.
  if (error) return "cannot list the folder " + *extras.plotsDir + ": " + error.message();
  return {};
}

}  // namespace fsa

/// \brief The processes a study runs on: this one alone, or every rank of an
/// MPI job, each taking one contiguous block of the samples.
///
/// Every rank reads the study and its deck and runs its block; rank 0 alone
/// writes. The steps every rank takes together are few and in a fixed
/// order, so that no rank can wait for another that has already left:
/// each rank's outcome of a step goes to rank 0, rank 0's decision goes
/// back to all, and only then do the results of a run travel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "studies/study_results.hpp"

namespace fsa {

/// Samples first..last of a study (none when last < first).
struct SampleBlock {
  std::uint64_t first = 1;
  std::uint64_t last = 0;
  std::uint64_t count() const { return last >= first ? last - first + 1 : 0; }
};

/// Rank `rank`'s block of samples 1..samples shared by `ranks` ranks: blocks
/// in rank order, their sizes differing by one at most. With more ranks than
/// samples the last ranks have none.
SampleBlock sampleBlock(std::uint64_t samples, int rank, int ranks);

/// How one rank's step went: status 0, or the status and the "fsa:" message
/// (without "fsa: ") it would end with alone; `sample` names the sample a
/// run failed in (0 for none).
struct RankOutcome {
  int status = 0;
  std::string message;
  std::uint64_t sample = 0;
};

/// Rank 0's end of a step from every rank's outcome (by rank): rank 0's own
/// when it failed, else the first other rank's, naming it. A run that
/// failed names the sample as well. The message is empty when all went well.
RankOutcome jobOutcome(const std::vector<RankOutcome>& outcomes);

class StudyRanks {
 public:
  virtual ~StudyRanks() = default;

  virtual int rank() const = 0;
  virtual int count() const = 0;

  /// Whether what this rank writes on standard error reaches a terminal, so
  /// that a progress line rewritten in place can be read there.
  virtual bool consoleIsTerminal() const = 0;

  /// A line for the console when this rank is held to fewer CPUs than the
  /// `jobs` threads it is to run (an MPI launcher binds each rank to a core
  /// or a socket unless told otherwise); empty when it is not.
  virtual std::string cpuShortfall(int jobs) const = 0;

  /// On rank 0: every rank's outcome, by rank. On the others: empty.
  virtual std::vector<RankOutcome> gatherOutcomes(const RankOutcome& mine) = 0;

  /// Rank 0's status, on every rank.
  virtual int shareStatus(int status) = 0;

  /// Every rank hands over its block (rank r holds sampleBlock(all, r,
  /// count())); rank 0's results grow to all the samples, in sample order.
  virtual void gatherResults(StudyResults& mine, std::uint64_t all) = 0;
};

/// A file a rank has read: its name, as the command line or the study file
/// gives it, and the digest of its bytes.
struct ReadDigest {
  std::string file;
  std::string digest;
};

/// The SHA-256 of the bytes, in hexadecimal: what ranks compare to know
/// they read the same file, without sending it.
std::string bytesDigest(std::string_view bytes);

/// Every rank's digests of the files it read, one line a file, as a
/// rank's outcome carries them to rank 0.
std::string digestLines(const std::vector<ReadDigest>& read);

/// Rank 0's check of every rank's digest lines (outcomes by rank, their
/// messages from digestLines) against its own `read`: "rank R read a
/// different FILE than rank 0; nothing was run" for the first rank and file
/// that differ, or empty. Launched with another working folder (mpirun
/// --wdir), a rank may find a file of the same name that is another file.
std::string differentReadRefusal(const std::vector<RankOutcome>& outcomes,
                                 const std::vector<ReadDigest>& read);

/// Starts the ranks a study runs on; called once, when a study starts.
using StartRanks = std::function<std::unique_ptr<StudyRanks>()>;

/// This process alone: rank 0 of 1.
std::unique_ptr<StudyRanks> startSingleRank();

}  // namespace fsa

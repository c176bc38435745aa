#include "cluster/mpi_ranks.hpp"

#include <mpi.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

namespace fsa {

namespace {

/// MPI counts are ints: a block's arrays go in pieces of at most 1 GiB.
constexpr std::size_t kPiece = std::size_t{1} << 30;
constexpr int kResultsTag = 7;

void sendBytes(const void* data, std::size_t size, int to) {
  const auto* bytes = static_cast<const char*>(data);
  for (std::size_t done = 0; done < size; done += kPiece) {
    const std::size_t piece = std::min(kPiece, size - done);
    MPI_Send(bytes + done, static_cast<int>(piece), MPI_BYTE, to, kResultsTag, MPI_COMM_WORLD);
  }
}

void receiveBytes(void* data, std::size_t size, int from) {
  auto* bytes = static_cast<char*>(data);
  for (std::size_t done = 0; done < size; done += kPiece) {
    const std::size_t piece = std::min(kPiece, size - done);
    MPI_Recv(bytes + done, static_cast<int>(piece), MPI_BYTE, from, kResultsTag, MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
  }
}

class MpiRanks final : public StudyRanks {
 public:
  MpiRanks() {
    int provided = 0;
    MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &count_);
  }
  ~MpiRanks() override { MPI_Finalize(); }
  MpiRanks(const MpiRanks&) = delete;
  MpiRanks& operator=(const MpiRanks&) = delete;

  int rank() const override { return rank_; }
  int count() const override { return count_; }
  /// Standard error alone decides. mpirun gives the ranks' standard output
  /// a terminal of its own even when its own output goes to a file, so that
  /// says nothing of where a line ends up; their standard error it hands on
  /// through a pipe, so under mpirun no progress line is drawn at all, and a
  /// job's log holds no carriage returns.
  bool consoleIsTerminal() const override { return ::isatty(STDERR_FILENO) == 1; }

  std::string cpuShortfall(int jobs) const override {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return {};
    const int usable = CPU_COUNT(&cpus);
    if (usable >= jobs) return {};
    const std::string cpusText = std::to_string(usable) + (usable == 1 ? " CPU" : " CPUs");
    return "rank " + std::to_string(rank_) + " is bound to " + cpusText + " but runs --jobs " +
           std::to_string(jobs) + " threads; give each rank as many (mpirun --bind-to none, or " +
           "--map-by slot:PE=" + std::to_string(jobs) + ")";
  }

  std::vector<RankOutcome> gatherOutcomes(const RankOutcome& mine) override {
    const std::array<std::int64_t, 3> head{mine.status, static_cast<std::int64_t>(mine.sample),
                                           static_cast<std::int64_t>(mine.message.size())};
    std::vector<std::int64_t> heads(rank_ == 0 ? 3 * static_cast<std::size_t>(count_) : 0);
    MPI_Gather(head.data(), 3, MPI_INT64_T, heads.data(), 3, MPI_INT64_T, 0, MPI_COMM_WORLD);

    std::vector<int> lengths;
    std::vector<int> offsets;
    if (rank_ == 0) {
      for (int r = 0; r < count_; ++r) {
        lengths.push_back(static_cast<int>(heads[3 * static_cast<std::size_t>(r) + 2]));
      }
      offsets.resize(lengths.size());
      std::exclusive_scan(lengths.begin(), lengths.end(), offsets.begin(), 0);
    }
    std::string texts(rank_ == 0 ? static_cast<std::size_t>(offsets.back() + lengths.back()) : 0,
                      '\0');
    MPI_Gatherv(mine.message.data(), static_cast<int>(mine.message.size()), MPI_CHAR, texts.data(),
                lengths.data(), offsets.data(), MPI_CHAR, 0, MPI_COMM_WORLD);

    std::vector<RankOutcome> outcomes;
    if (rank_ != 0) return outcomes;
    for (int r = 0; r < count_; ++r) {
      const auto at = static_cast<std::size_t>(r);
      outcomes.push_back(RankOutcome{static_cast<int>(heads[3 * at]),
                                     texts.substr(static_cast<std::size_t>(offsets[at]),
                                                  static_cast<std::size_t>(lengths[at])),
                                     static_cast<std::uint64_t>(heads[3 * at + 1])});
    }
    return outcomes;
  }

  int shareStatus(int status) override {
    MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
    return status;
  }

  void gatherResults(StudyResults& mine, std::uint64_t all) override {
    if (rank_ != 0) {
      sendBlock(mine);
      return;
    }
    const std::uint64_t points = static_cast<std::uint64_t>(mine.pointCount);
    mine.values.resize(all * mine.variableCount);
    mine.settlement.resize(all * points);
    // Every rank reports the same quantities of a time file's study.
    const std::uint64_t timed = points * mine.timeQuantities.size();
    mine.timeValues.resize(all * timed);
    mine.ends.resize(all, SampleEnd::normal);
    mine.endTexts.resize(all);
    mine.sampleCount = all;
    for (int r = 1; r < count_; ++r) {
      const SampleBlock block = sampleBlock(all, r, count_);
      const std::uint64_t count = block.count();
      if (count == 0) continue;
      const std::uint64_t j = block.first - mine.firstSample;
      receiveBytes(mine.values.data() + j * mine.variableCount,
                   count * mine.variableCount * sizeof(float), r);
      receiveBytes(mine.settlement.data() + j * points, count * points * sizeof(float), r);
      if (timed > 0)
        receiveBytes(mine.timeValues.data() + j * timed, count * timed * sizeof(float), r);
      receiveBytes(mine.ends.data() + j, count * sizeof(SampleEnd), r);
      std::vector<std::uint64_t> lengths(count);
      receiveBytes(lengths.data(), count * sizeof(std::uint64_t), r);
      std::string texts(std::accumulate(lengths.begin(), lengths.end(), std::uint64_t{0}), '\0');
      receiveBytes(texts.data(), texts.size(), r);
      std::size_t at = 0;
      for (std::uint64_t i = 0; i < count; ++i) {
        mine.endTexts[j + i] = texts.substr(at, lengths[i]);
        at += lengths[i];
      }
    }
  }

 private:
  /// A rank's block: the drawn values, the settlements, the time results,
  /// how each sample
  /// ended and why, in sample order. Every rank runs the same build on the
  /// same kind of machine, so the floats travel as their bytes.
  void sendBlock(const StudyResults& block) {
    const std::uint64_t count = block.sampleCount;
    if (count == 0) return;
    sendBytes(block.values.data(), block.values.size() * sizeof(float), 0);
    sendBytes(block.settlement.data(), block.settlement.size() * sizeof(float), 0);
    if (!block.timeValues.empty()) {
      sendBytes(block.timeValues.data(), block.timeValues.size() * sizeof(float), 0);
    }
    sendBytes(block.ends.data(), block.ends.size() * sizeof(SampleEnd), 0);
    std::vector<std::uint64_t> lengths;
    std::string texts;
    for (const std::string& text : block.endTexts) {
      lengths.push_back(text.size());
      texts += text;
    }
    sendBytes(lengths.data(), lengths.size() * sizeof(std::uint64_t), 0);
    sendBytes(texts.data(), texts.size(), 0);
  }

  int rank_ = 0;
  int count_ = 1;
};

/// Whether a launcher started this process as a rank of an MPI job: mpirun
/// and mpiexec (Open MPI, MPICH, Intel MPI) and a scheduler's own launch
/// (srun with PMI or PMIx) give every rank one of these.
bool startedAsRank() {
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE", "PMI_FD"}) {
    if (std::getenv(name) != nullptr) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<StudyRanks> startMpiRanks() {
  // Started on its own the study is one rank, and MPI is not started for it:
  // a singleton's start-up spawns a daemon and maps a shared-memory file,
  // and fails (16 lines of its own, exit 1, no line of ours) where the study
  // itself would run, under a file size limit below about 8 MB.
  if (!startedAsRank()) return startSingleRank();
  return std::make_unique<MpiRanks>();
}

}  // namespace fsa

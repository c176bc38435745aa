#include "cluster/study_ranks.hpp"

#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace fsa {

namespace {

class SingleRank final : public StudyRanks {
 public:
  int rank() const override { return 0; }
  int count() const override { return 1; }
  bool consoleIsTerminal() const override { return ::isatty(STDERR_FILENO) == 1; }
  // Alone, --jobs is the user's own choice against the CPUs they gave.
  std::string cpuShortfall(int) const override { return {}; }
  std::vector<RankOutcome> gatherOutcomes(const RankOutcome& mine) override { return {mine}; }
  int shareStatus(int status) override { return status; }
  void gatherResults(StudyResults&, std::uint64_t) override {}
};

}  // namespace

SampleBlock sampleBlock(std::uint64_t samples, int rank, int ranks) {
  // Rank r starts after ceil(r * samples / ranks) samples, so that the first
  // ranks take the larger blocks; the product is taken in two parts so that
  // it cannot overflow.
  const auto n = static_cast<std::uint64_t>(ranks);
  auto start = [&](int r) {
    const auto k = static_cast<std::uint64_t>(r);
    return samples / n * k + (samples % n * k + n - 1) / n;
  };
  return SampleBlock{start(rank) + 1, start(rank + 1)};
}

RankOutcome jobOutcome(const std::vector<RankOutcome>& outcomes) {
  const std::size_t ranks = outcomes.size();
  for (std::size_t r = 0; r < ranks; ++r) {
    if (outcomes[r].status == 0) continue;
    RankOutcome end = outcomes[r];
    const std::string rank = "rank " + std::to_string(r);
    const std::string sample = std::to_string(end.sample);
    if (end.sample != 0) {
      end.message = (ranks == 1 ? "sample " + sample + " failed: "
                                : rank + " failed at sample " + sample + ": ") +
                    end.message;
    } else if (r != 0) {
      // Rank 0 reads the same files as every other rank, so its own
      // message says it once for all; another rank's is named.
      end.message = rank + ": " + end.message;
    }
    return end;
  }
  return {};
}

std::string bytesDigest(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("cannot compute the SHA-256 of a file read");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

std::string digestLines(const std::vector<ReadDigest>& read) {
  std::string lines;
  for (const ReadDigest& file : read) lines += file.digest + "\n";
  return lines;
}

std::string differentReadRefusal(const std::vector<RankOutcome>& outcomes,
                                 const std::vector<ReadDigest>& read) {
  const std::string mine = digestLines(read);
  for (std::size_t r = 1; r < outcomes.size(); ++r) {
    const std::string& theirs = outcomes[r].message;
    if (theirs == mine) continue;
    // The first line that differs names the file; a rank that sent fewer
    // lines differs at the first one it lacks.
    std::size_t line = 0;
    std::size_t at = 0;
    while (line + 1 < read.size() &&
           theirs.compare(at, read[line].digest.size() + 1, read[line].digest + "\n") == 0) {
      at += read[line].digest.size() + 1;
      ++line;
    }
    return "rank " + std::to_string(r) + " read a different " + read[line].file +
           " than rank 0; nothing was run";
  }
  return {};
}

std::unique_ptr<StudyRanks> startSingleRank() {
  return std::make_unique<SingleRank>();
}

}  // namespace fsa

/*
 * Checks how a study's samples are divided among ranks and how the ranks' results become one
 * answer. sampleBlock gives a rank its run of sample numbers; each rank's end is a RankOutcome,
 * and jobOutcome reduces the list of them, indexed by rank, to one status and message.
 * differentReadRefusal takes the same kind of list, with digest lines as the messages, and
 * compares them with rank 0's files. The tests call these functions directly with hand-made lists,
 * so no ranks need to be started.
 */
#include "cluster/study_ranks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fsa {
namespace {

TEST(SampleBlocks, EveryRankTakesOneContiguousBlockAndTogetherTheyTakeEverySample) {
  struct Case {
    std::uint64_t samples;
    int ranks;
    std::vector<std::uint64_t> sizes;  ///< by rank
  };
  // A remainder goes one sample each to the lowest ranks: 10 on 3 leaves 1 over, hence 4, 3, 3.
  // With more ranks than samples the last ranks get empty blocks.
  const std::vector<Case> cases = {
      {10, 1, {10}},
      {10, 3, {4, 3, 3}},
      {2000, 2, {1000, 1000}},
      {2, 3, {1, 1, 0}},
      {1, 4, {1, 0, 0, 0}},
      {1000000, 7, {142858, 142857, 142857, 142857, 142857, 142857, 142857}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.samples) + " samples on " + std::to_string(c.ranks) + " ranks");
    // Samples are numbered from 1. Each block must start where the one before it stopped, which
    // rules out gaps and overlaps. An empty block still has a start: for 2 samples on 3 ranks,
    // rank 2 starts at 3 with count 0, and `next` ends at 3, one past the last sample.
    std::uint64_t next = 1;
    for (int r = 0; r < c.ranks; ++r) {
      const SampleBlock block = sampleBlock(c.samples, r, c.ranks);
      EXPECT_EQ(block.count(), c.sizes[static_cast<std::size_t>(r)]) << "rank " << r;
      EXPECT_EQ(block.first, next) << "rank " << r;
      next += block.count();
    }
    EXPECT_EQ(next, c.samples + 1);
  }
  // Large counts and many ranks: no overflow in the split.
  const std::uint64_t huge = std::uint64_t{1} << 62;
  EXPECT_EQ(sampleBlock(huge, 1023, 1024).last, huge);
  EXPECT_EQ(sampleBlock(huge, 0, 1024).count(), huge / 1024);
}

TEST(JobOutcome, RankZeroReportsTheFirstFailureOnceNamingTheRankAndSample) {
  struct Case {
    const char* name;
    std::vector<RankOutcome> outcomes;
    int status;
    std::string message;
  };
  // A default outcome has status 0 and counts as success. The third field is the sample that
  // failed, and 0 means the failure was not in a sample, which works because samples are numbered
  // from 1.
  const RankOutcome ok;
  const RankOutcome badFile{2, "risk.toml:4:11: samples must be ... (sampling.samples)", 0};
  const RankOutcome noDeck{1, "deck.dat:12:5: a data condition", 0};
  const RankOutcome memory{2, "std::bad_alloc; no study files were written", 5012};
  // The wording depends on who failed. The same failure on every rank is given without a rank, one
  // on some ranks gets "rank N: " in front, and a sample's failure names the sample, with its rank
  // only when there are several.
  const std::vector<Case> cases = {
      {"all well", {ok, ok, ok}, 0, ""},
      {"alone, all well", {ok}, 0, ""},
      {"a study file error every rank found, said once as alone",
       {badFile, badFile, badFile},
       2,
       badFile.message},
      {"the deck's own status", {noDeck, noDeck}, 1, noDeck.message},
      {"a rank that alone cannot read",
       {ok, ok, RankOutcome{2, "cannot open risk.toml", 0}},
       2,
       "rank 2: cannot open risk.toml"},
      {"alone, a sample that failed",
       {memory},
       2,
       "sample 5012 failed: std::bad_alloc; no study files were written"},
      {"rank 1 failed in a sample",
       {ok, memory, ok},
       2,
       "rank 1 failed at sample 5012: std::bad_alloc; no study files were written"},
      {"rank 0 failed in a sample",
       {memory, ok},
       2,
       "rank 0 failed at sample 5012: std::bad_alloc; no study files were written"},
      {"the first failing rank",
       {ok, RankOutcome{2, "first", 0}, RankOutcome{2, "second", 0}},
       2,
       "rank 1: first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RankOutcome end = jobOutcome(c.outcomes);
    EXPECT_EQ(end.status, c.status);
    EXPECT_EQ(end.message, c.message);
  }
}

TEST(ReadDigests, RankZeroNamesTheFirstRankAndFileThatDiffer) {
  // The SHA-256 of "abc", the digest every library gives.
  EXPECT_EQ(bytesDigest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::vector<ReadDigest> mine = {{"s.toml", bytesDigest("study")},
                                        {"deck.dat", bytesDigest("deck")}};
  const std::string same = digestLines(mine);
  // One letter's case in the bytes changes the digest while the file name stays the same, so only
  // the contents can give the difference away.
  const std::string otherDeck = digestLines({mine[0], {"deck.dat", bytesDigest("Deck")}});
  const std::string otherStudy = digestLines({{"s.toml", bytesDigest("Study")}, mine[1]});
  struct Case {
    std::vector<std::string> sent;  ///< by rank, rank 0's first
    std::string refusal;
  };
  const Case cases[] = {
      {{same}, ""},
      {{same, same, same}, ""},
      {{same, otherDeck}, "rank 1 read a different deck.dat than rank 0; nothing was run"},
      {{same, otherStudy, otherDeck},
       "rank 1 read a different s.toml than rank 0; nothing was run"},
      {{same, same, otherDeck}, "rank 2 read a different deck.dat than rank 0; nothing was run"},
      // A rank that sent less than it should have differs where it stops.
      {{same, digestLines({mine[0]})},
       "rank 1 read a different deck.dat than rank 0; nothing was run"},
  };
  for (const Case& c : cases) {
    std::vector<RankOutcome> outcomes;
    // The digest lines travel in the message field of an outcome with status 0. The lowest rank
    // that differs is named, and for it the first differing file in the order of `mine`.
    for (const std::string& sent : c.sent) outcomes.push_back(RankOutcome{0, sent, 0});
    EXPECT_EQ(differentReadRefusal(outcomes, mine), c.refusal) << c.refusal;
  }
}

}  // namespace
}  // namespace fsa

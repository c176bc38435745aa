/// \brief What the settlement with time comes to, in a few words: the times
/// of the point that settles most, the slowest of the points that settle
/// appreciably, and, with a surcharge, what its removal leaves. The console
/// writes it after a deck's run, and the HTML summary and the JSON give the
/// same facts.
#pragma once

#include <string>
#include <vector>

#include "model/problem_data.hpp"
#include "time/time_settlement.hpp"

namespace fsa {

struct TimeHeadline {
  /// "largest settlement at point 5 (96.3 mm): t50 2.310 years, t90 8.610
  /// years", or, when no point settles, a sentence that says so.
  std::string largest;
  /// "slowest of the points settling at least 24.1 mm: t90 9.120 years at
  /// point 4"; empty when no point settles.
  std::string slowest;
  /// With a removal: "surcharge off at 300.0 days: residual settlement up
  /// to 0.12 in at point 3; it could come off at 212.4 days (point 3)";
  /// empty without.
  std::string surcharge;
};

TimeHeadline timeHeadline(const ProblemData& data, const TimeSettlement& history);

/// The console's lines, each starting with the deck's name: the first the
/// largest and slowest points, the second (with a removal) the surcharge.
std::vector<std::string> timeHeadlineLines(const ProblemData& data, const std::string& deckName,
                                           const TimeSettlement& history);

/// A time to four significant digits without an exponent: "412.3",
/// "0.02541", "12350"; "0" for zero.
std::string timeText(double time);

/// A settlement with its unit: inches to 2 decimals, millimetres to 1
/// ("3.21 in", "96.3 mm").
std::string settlementAmount(const ProblemData& data, double settlement);

}  // namespace fsa

#include "plots/profile/profile_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "plots/canvas/picture_text.hpp"
#include "settlement/point_settlement.hpp"
#include "stress/load_entry_stress.hpp"
#include "stress/pile_spread_influence.hpp"

namespace fsa {

namespace {

/// Most names written beside one load level before the rest is counted.
constexpr std::size_t kNamesPerLevel = 3;

/// The finite values of the series, as a range that holds zero.
struct Extent {
  double low = 0.0;
  double high = 0.0;

  void take(const std::vector<double>& values) {
    for (double v : values) {
      if (!std::isfinite(v)) continue;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
};

/// A little room beyond the data on the sides away from zero.
AxisRange padded(const Extent& extent) {
  const double span = extent.high - extent.low;
  if (!(span > 0.0)) return {0.0, 1.0};
  AxisRange range{extent.low, extent.high};
  if (range.low < 0.0) range.low -= 0.05 * span;
  if (range.high > 0.0) range.high += 0.05 * span;
  return range;
}

std::string depthText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

/// "A1, A2" or "A1, A2, A3 and 4 more".
std::string namesText(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t k = 0; k < names.size() && k < kNamesPerLevel; ++k) {
    text += (k > 0 ? ", " : "") + names[k];
  }
  if (names.size() > kNamesPerLevel) {
    text += " and " + std::to_string(names.size() - kNamesPerLevel) + " more";
  }
  return text;
}

/// The stress increase a load entry adds, averaged over each sublayer
/// counted below the point at `position`, at its largest: the value the
/// profile's stress panel would show of that load alone.
double largestEntryIncrease(const ProblemData& data, int32_t position, int32_t entry) {
  const SettlementPoint& point = data.points[position];
  const int32_t n = data.sublayerCount;
  const int32_t depthCount = 2 * n + 1;
  std::vector<double> increases(static_cast<std::size_t>(depthCount) + 1, 0.0);
  entryStressIncreases(planLoadEntry(data.areas[entry]), point.x, point.y, data.depthPoints,
                       depthCount, increases.data());
  auto column = std::make_unique<DepthTable>();
  addStressIncreases(increases.data(), depthCount, *column);
  auto average = std::make_unique<SublayerTable>();
  averageOverSublayers(*column, n, point.startSublayer, *average);
  double largest = 0.0;
  for (int32_t j = std::max(1, point.startSublayer); j <= n; ++j) {
    const double increase = (*average)[j];
    if (std::isfinite(increase)) largest = std::max(largest, std::fabs(increase));
  }
  return largest;
}

/// The name of load entry k on the profile: the area's identifier, or
/// "piles 2" for the second pile group.
std::string entryName(const ProblemData& data, int32_t k) {
  if (k > data.control.areaCount) return "piles " + std::to_string(k - data.control.areaCount);
  std::string name = displayText(data.areas[k].id.view());
  return name.empty() ? "area " + std::to_string(k) : name;
}

/// The depth at which load entry k enters the ground: an area's loaded
/// level, a pile group's fictitious footing.
float entryDepth(const ProblemData& data, int32_t k) {
  const LoadedArea& entry = data.areas[k];
  if (k <= data.control.areaCount) return entry.elevation;
  return static_cast<float>(fictitiousFootingDepth(data.pileFoundation.pileKind,
                                                   entry.noFrictionDepth, entry.pileLength));
}

}  // namespace

std::vector<bool> loadsActingOn(const ProblemData& data, int32_t position) {
  const int32_t entries = data.loadEntryCount();
  std::vector<bool> acting(static_cast<std::size_t>(std::max(entries, 0)) + 1, false);
  double total = 0.0;
  for (int32_t j = std::max(1, data.points[position].startSublayer); j <= data.sublayerCount; ++j) {
    const double increase = data.averageStress[position][j];
    if (std::isfinite(increase)) total = std::max(total, std::fabs(increase));
  }
  if (!(total > 0.0)) return acting;
  for (int32_t k = 1; k <= entries; ++k) {
    const double largest = largestEntryIncrease(data, position, k);
    acting[static_cast<std::size_t>(k)] = largest > 0.0 && largest >= kActingShare * total;
  }
  return acting;
}

namespace {

/// The loaded level of every area and the fictitious footing of every pile
/// group that acts on the point, shallowest first, loads at one depth
/// together; the names of the loads that do not act, in deck order.
std::vector<LoadLevel> loadLevels(const ProblemData& data, int32_t position,
                                  std::vector<std::string>& notActing) {
  const std::vector<bool> acting = loadsActingOn(data, position);
  std::map<float, std::vector<std::string>> byDepth;
  for (int32_t k = 1; k <= data.loadEntryCount(); ++k) {
    if (acting[static_cast<std::size_t>(k)]) {
      byDepth[entryDepth(data, k)].push_back(entryName(data, k));
    } else {
      notActing.push_back(entryName(data, k));
    }
  }
  std::vector<LoadLevel> levels;
  for (const auto& [depth, names] : byDepth) {
    if (!std::isfinite(depth)) continue;
    const std::string count =
        names.size() == 1 ? names.front() : std::to_string(names.size()) + " loads";
    levels.push_back({depth, namesText(names), count});
  }
  return levels;
}

/// The load levels on the depth axis, each label clear of the one above;
/// the levels whose label would run past the bottom listed in a note.
void placeLoadLevels(ProfileDrawing& profile, const std::vector<LoadLevel>& levels) {
  const double height = kProfileLabelHeight * profile.deepest;
  double lowestTaken = -height;  // the centre of the label placed last
  std::string unlabelled;
  for (LoadLevel level : levels) {
    if (!(level.depth >= 0.0 && level.depth <= profile.deepest)) continue;
    level.labelDepth = std::max({level.depth - 0.5 * height, 0.5 * height, lowestTaken + height});
    if (level.labelDepth + 0.5 * height > profile.deepest) {
      if (!unlabelled.empty()) unlabelled += "; ";
      unlabelled += depthText(level.depth) + " " + profile.units.length + " (" + level.label + ")";
      level.label.clear();
      level.shortLabel.clear();
    } else {
      lowestTaken = level.labelDepth;
    }
    profile.loadLevels.push_back(level);
  }
  if (!unlabelled.empty()) profile.notes.push_back("Load levels without a label: " + unlabelled);
}

/// A label inside each layer that has room for one; the thinner layers
/// listed instead, so that no label runs over a boundary or another label.
void labelLayers(ProfileDrawing& profile) {
  const double height = kProfileLabelHeight * profile.deepest;
  for (const LayerBand& layer : profile.layers) {
    const double bottom = std::min(layer.bottom, profile.deepest);
    if (!(bottom > layer.top)) continue;
    if (bottom - layer.top >= height) {
      profile.layerLabels.push_back(
          {layer.layer, 0.5 * (layer.top + bottom), "layer " + std::to_string(layer.layer)});
      continue;
    }
    if (!profile.unlabelledLayers.empty()) profile.unlabelledLayers += ", ";
    profile.unlabelledLayers += std::to_string(layer.layer) + " (" + depthText(layer.top) +
                                "\u2013" + depthText(bottom) + ")";
  }
  if (!profile.unlabelledLayers.empty()) {
    profile.notes.push_back("Layers too thin for a label: " + profile.unlabelledLayers + " " +
                            profile.units.length);
  }
}

std::string countText(int32_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

void writeNotes(ProfileDrawing& profile, double nanTop, double nanBottom) {
  if (profile.aboveCurveCount > 0) {
    profile.notes.push_back(
        countText(profile.aboveCurveCount, "sublayer", "sublayers") +
        " with the final pressure above the last point of the curve: its last segment "
        "extended (\u25b2)");
  }
  if (profile.belowCurveCount > 0) {
    profile.notes.push_back(
        countText(profile.belowCurveCount, "sublayer", "sublayers") +
        " with the final pressure below the first point of the curve: its strain held "
        "(\u25bd)");
  }
  if (profile.notANumberCount > 0) {
    profile.notes.push_back(
        countText(profile.notANumberCount, "sublayer", "sublayers") + " between " +
        depthText(nanTop) + " and " + depthText(nanBottom) + " " + profile.units.length +
        " with a settlement that is not a number (\u00d7): the curve adds the other sublayers "
        "and is dashed above them");
  }
}

}  // namespace

ProfileDrawing profileDrawing(const ProblemData& data, int32_t position) {
  ProfileDrawing profile;
  const SettlementPoint& point = data.points[position];
  profile.units = unitNamesFor(data.control.unitSystem);
  profile.title = displayText(data.control.title[0].view());
  profile.position = position;
  profile.pointNo = point.pointNo;
  profile.x = point.x;
  profile.y = point.y;
  profile.firstLayer = point.firstLayer;
  profile.totalSettlement = data.totalSettlement[position];

  const int32_t n = data.sublayerCount;
  const int32_t start = std::max(1, point.startSublayer);
  double nanTop = 0.0;
  for (int32_t j = 1; j <= n; ++j) {
    const Sublayer& sublayer = data.sublayers[j];
    const double top = data.sublayers[j - 1].bottomDepth;
    const double increase = data.averageStress[position][j];
    profile.sublayerTop.push_back(top);
    profile.sublayerBottom.push_back(sublayer.bottomDepth);
    profile.overburden.push_back(sublayer.overburdenPressure);
    profile.stressIncrease.push_back(increase);
    profile.finalPressure.push_back(static_cast<double>(sublayer.overburdenPressure) + increase);

    // Only the sublayers counted below the point carry a mark, as only
    // they carry a warning in the report.
    SublayerMark mark = SublayerMark::none;
    if (j >= start) {
      if (!std::isfinite(data.sublayerSettlement[position][j])) {
        mark = SublayerMark::notANumber;
        if (profile.notANumberCount++ == 0) nanTop = top;
        profile.incompleteAbove = sublayer.bottomDepth;
      } else if (sublayer.curveIndex >= 1 && sublayer.curveIndex <= data.control.curveCount) {
        const CurveSide side =
            compressSublayer(data, sublayer, data.averageStress[position][j]).side;
        if (side == CurveSide::belowCurve) {
          mark = SublayerMark::belowCurve;
          ++profile.belowCurveCount;
        } else if (side == CurveSide::aboveCurve) {
          mark = SublayerMark::aboveCurve;
          ++profile.aboveCurveCount;
        }
      }
    }
    profile.marks.push_back(mark);
  }

  // From the bottom up, summed in double; the top value is then the total
  // up to the rounding of the single-precision total.
  profile.accumulationDepth.resize(static_cast<std::size_t>(n) + 1);
  profile.accumulated.resize(static_cast<std::size_t>(n) + 1);
  double sum = 0.0;
  for (int32_t j = n; j >= 0; --j) {
    profile.accumulationDepth[static_cast<std::size_t>(j)] = data.sublayers[j].bottomDepth;
    profile.accumulated[static_cast<std::size_t>(j)] = sum;
    const double settlement = j > 0 ? data.sublayerSettlement[position][j] : 0.0;
    if (std::isfinite(settlement)) sum += settlement;
  }

  profile.deepest = n > 0 ? static_cast<double>(data.sublayers[n].bottomDepth) : 0.0;
  for (int32_t i = 1; i <= data.control.layerCount; ++i) {
    const double top = data.layerBoundaryDepth[i - 1];
    const double bottom = data.layerBoundaryDepth[i];
    profile.layers.push_back({i, top, bottom});
    profile.deepest = std::max(profile.deepest, bottom);
  }
  if (!(profile.deepest > 0.0) || !std::isfinite(profile.deepest)) profile.deepest = 1.0;

  if (point.startSublayer > 1 && point.startSublayer <= n) {
    profile.countedFrom = data.sublayers[point.startSublayer - 1].bottomDepth;
  }

  Extent stress;
  stress.take(profile.stressIncrease);
  profile.stressAxis = padded(stress);
  Extent pressure;
  pressure.take(profile.overburden);
  pressure.take(profile.finalPressure);
  profile.pressureAxis = padded(pressure);
  Extent settlement;
  settlement.take(profile.accumulated);
  profile.settlementAxis = padded(settlement);
  profile.settlementScaledEach = true;

  std::vector<std::string> notActing;
  placeLoadLevels(profile, loadLevels(data, position, notActing));
  if (!notActing.empty()) {
    profile.notes.push_back("Not marked, adding under 1 % of the largest stress increase here: " +
                            namesText(notActing));
  }
  labelLayers(profile);
  writeNotes(profile, nanTop, profile.incompleteAbove);
  return profile;
}

std::vector<ProfileDrawing> profileDrawings(const ProblemData& data, bool scaleEach) {
  std::vector<ProfileDrawing> profiles;
  Extent deck;
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    profiles.push_back(profileDrawing(data, p));
    deck.take(profiles.back().accumulated);
  }
  if (scaleEach) return profiles;
  const AxisRange common = padded(deck);
  for (ProfileDrawing& profile : profiles) {
    profile.settlementAxis = common;
    profile.settlementScaledEach = false;
    if (profiles.size() > 1) {
      profile.notes.push_back("Settlement axis on one scale for all " +
                              std::to_string(profiles.size()) + " points of the deck");
    }
  }
  return profiles;
}

}  // namespace fsa

/// \brief What a project file gives: the title block of the job, the
/// structures whose points are judged together, and the settlement limits.
///
/// Plain data, as the project file reader returns it; nothing downstream
/// sees TOML. Point numbers are the deck's; whether the deck has them is
/// settled once it is read (projectStructures).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/source_position.hpp"

namespace fsa {

/// The keys of [project], in the order the title block shows them.
enum class ProjectField : std::uint8_t {
  name,
  number,
  client,
  site,
  engineer,
  checked,
  revision,
  date,
  notes
};
inline constexpr std::size_t kProjectFields = 9;

/// The key of a field in the file and the JSON ("name", "checked").
const char* projectFieldKey(ProjectField field);
/// Its heading in the title block ("Project", "Checked by").
const char* projectFieldLabel(ProjectField field);

/// One [[structure]]: the points whose differential settlement and angular
/// distortion matter to one another (a building's slab and footings, a
/// tank). Points of different structures are never paired.
struct StructureInput {
  std::string name;
  std::vector<std::int32_t> pointNumbers;  ///< as the deck numbers its points, in file order
  std::vector<SourcePosition> pointsAt;    ///< where each number stands in the file
  SourcePosition header;                   ///< the table's [[structure]] line
};

/// The limits a settlement is held to; each may be left out.
struct ProjectLimits {
  std::optional<float> total;         ///< |total settlement| of a point, in or mm
  std::optional<float> differential;  ///< |Δs| of a pair, in or mm
  /// N of the angular distortion limit 1/N (300 for 1/300).
  std::optional<float> angular;
  SourcePosition totalAt;  ///< where each is given
  SourcePosition differentialAt;
  SourcePosition angularAt;
};

struct ProjectInput {
  std::string fileName;  ///< as given on the command line, for diagnostics
  /// The [project] strings; an empty one is not shown.
  std::array<std::string, kProjectFields> fields;
  std::vector<StructureInput> structures;  ///< none: every point in one structure
  ProjectLimits limits;

  const std::string& field(ProjectField f) const { return fields[static_cast<std::size_t>(f)]; }
  bool hasTitleBlock() const;
  bool hasLimits() const { return limits.total || limits.differential || limits.angular; }
};

}  // namespace fsa

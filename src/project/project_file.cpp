/*
 * Turns the TOML text of a project file into a ProjectInput, checking on the way what can be
 * judged without the deck. readProjectFile loads the text and hands it to parseProjectFile, which
 * makes a ProjectFileReader and calls its read(). read() parses, then sends each known top-level
 * key to its own method, and those methods fill one ProjectInput passed by reference. Structures
 * are added one at a time, so that a new one can be compared with those already there. After a bad
 * value the walk goes on, and finish() has to run before the result is returned.
 */
#include "project/project_file.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>

#include "records/input_file.hpp"
#include "records/text_file.hpp"
#include "records/toml_reader.hpp"

namespace fsa {

namespace {

// The fields readProject tries against each key. A new enumerator needs an entry here as well as a
// larger kProjectFields: a slot left without one would be zero, which is ProjectField::name, and
// the new key would be taken as unknown.
constexpr std::array<ProjectField, kProjectFields> kFields = {
    ProjectField::name,     ProjectField::number,   ProjectField::client,
    ProjectField::site,     ProjectField::engineer, ProjectField::checked,
    ProjectField::revision, ProjectField::date,     ProjectField::notes};

constexpr std::string_view kProjectTable = "[project]";
constexpr std::string_view kStructureTable = "a [[structure]] table";
constexpr std::string_view kLimitsTable = "[limits]";

// Three tables, nine keys of [project], two of [[structure]] and three of [limits] make the 17
// entries. name stands twice because two tables have one. An entry here does not make a key
// readable: the branches of the reader decide that, so the two must be changed together.
constexpr std::array<KnownKey, 17> kProjectKeys = {{
    {"project", "", "[project]"},
    {"structure", "", "[[structure]]"},
    {"limits", "", "[limits]"},
    {"name", kProjectTable},
    {"number", kProjectTable},
    {"client", kProjectTable},
    {"site", kProjectTable},
    {"engineer", kProjectTable},
    {"checked", kProjectTable},
    {"revision", kProjectTable},
    {"date", kProjectTable},
    {"notes", kProjectTable},
    {"name", kStructureTable},
    {"points", kStructureTable},
    {"total", kLimitsTable},
    {"differential", kLimitsTable},
    {"angular", kLimitsTable},
}};

constexpr TomlFileKind kProjectFile{"--project takes a project file (see docs/project-file.md)",
                                    kProjectKeys};

class ProjectFileReader : private TomlReader {
 public:
  ProjectFileReader(std::string_view text, const std::string& fileName)
      : TomlReader(text, fileName, kProjectFile) {}

  ProjectInput read() {
    const toml::table root = parse();
    ProjectInput input;
    input.fileName = fileName();
    for (auto&& [key, node] : root) {
      const std::string path = keyText(key.str());
      if (key == "project") {
        if (const toml::table* table = tableAt(node, "project", path)) readProject(*table, input);
      } else if (key == "structure") {
        readStructures(node, input);
      } else if (key == "limits") {
        if (const toml::table* table = tableAt(node, "limits", path)) readLimits(*table, input);
      } else {
        unknown(key, path, "", "a project file holds [project], [[structure]] and [limits]");
      }
    }
    // Has to follow the whole walk. toml++ keeps a table sorted by key, so limits is met before
    // project whatever their order in the file, and the first error met need not be the first in
    // the file.
    finish();
    return input;
  }

 private:
  // Looks a key up by comparing it with projectFieldKey of the nine fields. An empty string is
  // stored as it is and then counts the same as a key left out.
  void readProject(const toml::table& table, ProjectInput& input) {
    for (auto&& [key, node] : table) {
      const std::string path = "project." + keyText(key.str());
      bool known = false;
      for (const ProjectField field : kFields) {
        if (key != projectFieldKey(field)) continue;
        known = true;
        if (const toml::value<std::string>* value = node.as_string()) {
          input.fields[static_cast<std::size_t>(field)] = value->get();
        } else if (const toml::value<toml::date>* day = node.as_date();
                   day != nullptr && field == ProjectField::date) {
          // A date written bare (date = 2026-12-14) is as good as quoted.
          std::ostringstream text;
          // toml++ streams a date as year-month-day, so the bare 2026-12-14 is stored as the text
          // "2026-12-14". For the other fields a bare date goes to the error below.
          text << day->get();
          input.fields[static_cast<std::size_t>(field)] = text.str();
        } else {
          bad(position(node),
              std::string(projectFieldKey(field)) + " must be a string, not " + describe(node),
              path);
        }
      }
      if (!known) {
        unknown(key, path, kProjectTable,
                "[project] holds name, number, client, site, engineer, checked, revision, date "
                "and notes");
      }
    }
  }

  void readStructures(const toml::node& node, ProjectInput& input) {
    const toml::array* array = node.as_array();
    if (array == nullptr || !array->is_array_of_tables()) {
      bad(position(node), "structure must be tables [[structure]], not " + describe(node),
          "structure");
      return;
    }
    for (const toml::node& element : *array) {
      // as_table() cannot be null here, because is_array_of_tables() has held for the whole array.
      readStructure(*element.as_table(), input);
    }
  }

  void readStructure(const toml::table& table, ProjectInput& input) {
    StructureInput structure;
    structure.header = position(table);
    // These flags record that the key was there, not that its value was good. A structure with
    // name = 5 is therefore reported for its value alone and not also as lacking a name.
    bool named = false;
    bool pointsGiven = false;
    for (auto&& [key, node] : table) {
      const std::string path = "structure." + keyText(key.str());
      if (key == "name") {
        named = true;
        const toml::value<std::string>* name = node.as_string();
        if (name == nullptr || name->get().empty()) {
          bad(position(node),
              "name must be a string that names the structure, not " + describe(node), path);
          continue;
        }
        for (const StructureInput& earlier : input.structures) {
          if (earlier.name == name->get()) {
            bad(position(node),
                "structure " + quotedText(name->get()) + " is named twice: the first is at line " +
                    std::to_string(earlier.header.line),
                path);
          }
        }
        structure.name = name->get();
      } else if (key == "points") {
        pointsGiven = true;
        readPoints(node, path, input, structure);
      } else {
        unknown(key, path, kStructureTable, "a [[structure]] holds name and points");
      }
    }
    if (!named) {
      missing(structure.header, "[[structure]] needs name: what the report calls it",
              "structure.name");
    }
    if (!pointsGiven) {
      missing(structure.header,
              "[[structure]] needs points: the deck's point numbers on the structure",
              "structure.points");
    }
    // Appended even when a key was bad, so that later structures are still compared with its
    // points.
    input.structures.push_back(std::move(structure));
  }

  // Takes the good numbers one by one and reports the others at their own place in the array. Zero
  // and negative numbers pass, as the deck alone can tell whether it has such a point.
  void readPoints(const toml::node& node, const std::string& path, const ProjectInput& input,
                  StructureInput& structure) {
    const toml::array* points = node.as_array();
    if (points == nullptr || points->empty()) {
      bad(position(node),
          "points must be an array of the deck's point numbers, not " +
              (points != nullptr ? std::string("an empty array") : describe(node)),
          path);
      return;
    }
    for (const toml::node& element : *points) {
      const toml::value<std::int64_t>* number = element.as_integer();
      // TOML integers have 64 bits, so the range is checked before the cast: 3000000000 is refused
      // instead of turning into another point number.
      if (number == nullptr || number->get() < std::numeric_limits<std::int32_t>::min() ||
          number->get() > std::numeric_limits<std::int32_t>::max()) {
        bad(position(element),
            "each point must be a point number of the deck, not " + describe(element), path);
        continue;
      }
      const auto pointNo = static_cast<std::int32_t>(number->get());
      // Asked before the number is stored, or the number would find itself. With points = [3, 5,
      // 3] the second 3 meets the first at index 0 and its line is quoted.
      const std::string twice = twiceText(pointNo, input, structure);
      if (!twice.empty()) {
        bad(position(element),
            "point " + std::to_string(pointNo) + " is " + twice +
                ": a point belongs to one structure at most",
            path);
        continue;
      }
      // The two vectors grow together: pointsAt[k] is the place of pointNumbers[k], and
      // projectStructures relies on it for its message.
      structure.pointNumbers.push_back(pointNo);
      structure.pointsAt.push_back(position(element));
    }
  }

  /// Where the point is given already, or "".
  static std::string twiceText(std::int32_t pointNo, const ProjectInput& input,
                               const StructureInput& structure) {
    for (std::size_t k = 0; k < structure.pointNumbers.size(); ++k) {
      if (structure.pointNumbers[k] == pointNo) {
        return "given twice in this structure (line " + std::to_string(structure.pointsAt[k].line) +
               ")";
      }
    }
    for (const StructureInput& earlier : input.structures) {
      for (const std::int32_t other : earlier.pointNumbers) {
        if (other != pointNo) continue;
        // An earlier structure whose name was missing or bad has an empty one, and is then told by
        // the line of its header.
        return "already in structure " + (earlier.name.empty()
                                              ? "at line " + std::to_string(earlier.header.line)
                                              : quotedText(earlier.name));
      }
    }
    return {};
  }

  void readLimits(const toml::table& table, ProjectInput& input) {
    ProjectLimits& limits = input.limits;
    for (auto&& [key, node] : table) {
      const std::string path = "limits." + keyText(key.str());
      if (key == "total" || key == "differential") {
        const bool total = key == "total";
        if (auto value = real(node, std::string(key.str()), path, Bound::aboveZero)) {
          (total ? limits.total : limits.differential) = *value;
          (total ? limits.totalAt : limits.differentialAt) = position(node);
        }
      } else if (key == "angular") {
        // Written as Bjerrum's limits are, 1/N, and given as N.
        if (auto value = real(node, "angular", path, Bound::aboveZero)) {
          // Catches a limit written as a ratio: 0.00333 is above zero, but taken as N it would
          // mean a limit of 1/0.00333, about 300, in place of 1/300.
          if (*value < 1.0f) {
            bad(position(node),
                "angular must be N of the limit 1/N (300 for 1/300), at least 1, not " +
                    describe(node),
                path);
          } else {
            limits.angular = *value;
            limits.angularAt = position(node);
          }
        }
      } else {
        unknown(key, path, kLimitsTable,
                "[limits] holds total, differential (settlements) and angular (N of 1/N)");
      }
    }
  }
};

}  // namespace

const char* projectFieldKey(ProjectField field) {
  switch (field) {
    case ProjectField::name:
      return "name";
    case ProjectField::number:
      return "number";
    case ProjectField::client:
      return "client";
    case ProjectField::site:
      return "site";
    case ProjectField::engineer:
      return "engineer";
    case ProjectField::checked:
      return "checked";
    case ProjectField::revision:
      return "revision";
    case ProjectField::date:
      return "date";
    case ProjectField::notes:
      return "notes";
  }
  // Reached just for a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a new enumerator is not handled.
  return "name";
}

const char* projectFieldLabel(ProjectField field) {
  switch (field) {
    case ProjectField::name:
      return "Project";
    case ProjectField::number:
      return "Project number";
    case ProjectField::client:
      return "Client";
    case ProjectField::site:
      return "Site";
    case ProjectField::engineer:
      return "Engineer";
    case ProjectField::checked:
      return "Checked by";
    case ProjectField::revision:
      return "Revision";
    case ProjectField::date:
      return "Date";
    case ProjectField::notes:
      return "Notes";
  }
  return "Project";
}

// True as soon as one field holds text. A [project] table whose strings are all empty counts as no
// title block, since an absent key and an empty one both leave an empty string.
bool ProjectInput::hasTitleBlock() const {
  for (const std::string& value : fields) {
    if (!value.empty()) return true;
  }
  return false;
}

ProjectInput parseProjectFile(std::string_view text, const std::string& fileName) {
  return ProjectFileReader(text, fileName).read();
}

ProjectInput readProjectFile(const std::string& fileName) {
  return parseProjectFile(readTextFile(fileName, "a project file", kTomlLimits), fileName);
}

}  // namespace fsa

/// \brief A named input file read whole and read-only before anything is
/// created, so that a typo in a name creates no file.
#pragma once

#include <optional>
#include <string>

#include "records/input_file.hpp"

namespace fsa {

/// A file's bytes, or why they cannot be had.
struct TextFile {
  std::optional<std::string> bytes;
  std::string refusal;  ///< "cannot open site.toml: No such file or directory"
};

/// Reads the whole file without creating it. A folder, a missing file, a
/// file that is not a regular one, a file beyond `limits` and "-" are
/// refused; `kind` names what was wanted in the refusal of "-" ("a time
/// file" gives "cannot open -: a time file is read from a file, not from
/// standard input").
TextFile loadTextFile(const std::string& fileName, const char* kind, const ReadLimits& limits);

/// The bytes of loadTextFile; its refusal ends the run (status 2).
std::string readTextFile(const std::string& fileName, const char* kind, const ReadLimits& limits);

}  // namespace fsa

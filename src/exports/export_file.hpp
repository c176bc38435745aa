/// \brief Writing one machine-readable results file.
#pragma once

#include <filesystem>
#include <string_view>

namespace fsa {

/// Replaces the file with one holding `text`, byte for byte, written whole
/// before it takes the name. Ends the run (status 2, "cannot write FILE:
/// REASON") when the file cannot be written, leaving no part of it.
void writeExportFile(const std::filesystem::path& file, std::string_view text);

}  // namespace fsa

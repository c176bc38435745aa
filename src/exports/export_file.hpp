/// \brief Writing one machine-readable results file.
#pragma once

#include <filesystem>
#include <string_view>

namespace fsa {

/// Replaces the file's content with `text`, byte for byte. Ends the run
/// (status 2, "cannot write FILE: REASON") when the file cannot be opened,
/// written or closed.
void writeExportFile(const std::filesystem::path& file, std::string_view text);

}  // namespace fsa

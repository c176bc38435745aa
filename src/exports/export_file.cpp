/*
 * Hands the text of a results file unchanged to writeWholeFile.
 */
#include "exports/export_file.hpp"

#include "records/whole_file.hpp"

namespace fsa {

void writeExportFile(const std::filesystem::path& file, std::string_view text) {
  writeWholeFile(file, text);
}

}  // namespace fsa

#include "exports/export_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "records/run_end.hpp"

namespace fsa {

namespace {

[[noreturn]] void failWrite(const std::filesystem::path& file, int error) {
  endRun(kExitRefused, "cannot write " + file.string() + ": " + std::strerror(error));
}

}  // namespace

void writeExportFile(const std::filesystem::path& file, std::string_view text) {
  errno = 0;
  std::FILE* stream = std::fopen(file.c_str(), "wb");
  if (stream == nullptr) failWrite(file, errno);
  const std::size_t written = std::fwrite(text.data(), 1, text.size(), stream);
  const int writeError = written == text.size() ? 0 : errno;
  // Closing flushes what is still buffered; a full disk often shows only here.
  errno = 0;
  const int closed = std::fclose(stream);
  if (writeError != 0) failWrite(file, writeError);
  if (written != text.size()) failWrite(file, EIO);
  if (closed != 0) failWrite(file, errno != 0 ? errno : EIO);
}

}  // namespace fsa

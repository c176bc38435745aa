// What every TOML reader's refusal must look like to a fuzz target:
// "FILE:LINE:COLUMN: ..." on one line, with the line one the file has and
// the column within it (or just past its end).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

inline void checkLocatedMessage(const std::string& message, const std::string& text,
                                const std::string& fileName) {
  const std::string prefix = fileName + ":";
  if (message.compare(0, prefix.size(), prefix) != 0) __builtin_trap();
  if (message.find('\n') != std::string::npos) __builtin_trap();
  char* end = nullptr;
  const long line = std::strtol(message.c_str() + prefix.size(), &end, 10);
  if (*end != ':') __builtin_trap();
  const long column = std::strtol(end + 1, &end, 10);
  if (*end != ':' || line < 1 || column < 1) __builtin_trap();
  std::vector<std::size_t> lengths;
  std::size_t start = 0;
  for (std::size_t k = 0; k <= text.size(); ++k) {
    if (k == text.size() || text[k] == '\n') {
      lengths.push_back(k - start);
      start = k + 1;
    }
  }
  if (static_cast<std::size_t>(line) > lengths.size()) __builtin_trap();
  if (static_cast<std::size_t>(column) > lengths[line - 1] + 1) __builtin_trap();
}

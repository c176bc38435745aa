// Fuzzes the command line parser on argument vectors made from the input:
// the bytes up to each NUL are one argument (at most 16 of them) after
// argv[0] = "fsa". A crash, an escaping exception, a refusal without its
// one-line diagnostic, or options accepted outside their ranges is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/command_line.hpp"

namespace {

constexpr std::size_t kMaxArguments = 16;
// A command line of a few kilobytes is already far longer than anyone types;
// longer inputs only slow the search down.
constexpr std::size_t kMaxInput = 4096;

/// Each argument ends at a NUL or at the end of the input; an input ending
/// in a NUL adds no empty argument after it, so every vector has one input.
std::vector<std::string> argumentsOf(std::string_view input) {
  std::vector<std::string> arguments{"fsa"};
  while (!input.empty() && arguments.size() <= kMaxArguments) {
    const std::size_t end = input.find('\0');
    arguments.emplace_back(input.substr(0, end));
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  }
  return arguments;
}

bool within(int value, int low, int high) {
  return value >= low && value <= high;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > kMaxInput) return 0;
  std::vector<std::string> arguments =
      argumentsOf(std::string_view(reinterpret_cast<const char*>(bytes), size));
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  fsa::ParsedCommandLine parsed;
  try {
    parsed = fsa::parseCommandLine(static_cast<int>(arguments.size()), argv.data());
  } catch (...) {
    __builtin_trap();  // the parser answers every vector with a status
  }

  if (parsed.status == 2) {
    // main writes "fsa: " and the diagnostic as one line of standard error.
    if (parsed.diagnostic.empty()) __builtin_trap();
    if (parsed.diagnostic.find('\n') != std::string::npos) __builtin_trap();
  }
  if (parsed.run) {
    const fsa::CommandLine& line = *parsed.run;
    if (parsed.status != 0) __builtin_trap();
    if (!within(line.jobs, 1, 64)) __builtin_trap();
    if (!within(line.extras.gridNodes, 11, 401)) __builtin_trap();
    if (!within(line.extras.gridLayer, 1, 25)) __builtin_trap();
    // A study or a fit names its folder without decks; every other command
    // needs them.
    const bool study = line.command == fsa::Command::study;
    const bool fit = line.command == fsa::Command::fit;
    if (line.outputDir && (line.outputDir->empty() || (line.decks.empty() && !study && !fit))) {
      __builtin_trap();
    }
    if (study && (line.study.file.empty() || !line.decks.empty())) __builtin_trap();
    if (fit && (line.fit.file.empty() || !line.decks.empty())) __builtin_trap();
    if (line.study.writeDeck &&
        (!study || line.study.writeDeck->sample < 1 || line.study.writeDeck->folder.empty())) {
      __builtin_trap();
    }
  }
  return 0;
}

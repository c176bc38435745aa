// Whole runs compared byte for byte with expected files.
//
// Each case is a directory holding names.dat, the input files it names and an
// expected/ directory: one file per output file of the run under the same
// name, console.txt for the standard error stream and status for the exit
// status. Files in before/ are placed in the run directory first (earlier
// output that a run must cut or leave alone).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run/program_runner.hpp"

namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDirectory;

std::vector<fs::path> goldenCases() {
  std::vector<fs::path> cases;
  for (const char* root : {FSA_TEST_DATA "/golden", FSA_EXAMPLES}) {
    if (!fs::is_directory(root)) continue;
    for (const auto& entry : fs::directory_iterator(root)) {
      if (fs::is_directory(entry.path() / "expected")) cases.push_back(entry.path());
    }
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

class GoldenRunTest : public testing::TestWithParam<fs::path> {};

void copyInputs(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::directory_iterator(from)) {
    const std::string name = entry.path().filename().string();
    if (name == "expected" || name == "before" || name == "out") continue;
    fs::copy(entry.path(), to / name, fs::copy_options::recursive);
  }
  if (fs::is_directory(from / "before")) {
    fs::copy(from / "before", to,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
}

TEST_P(GoldenRunTest, OutputMatchesTheExpectedFiles) {
  const fs::path source = GetParam();
  ScratchDirectory dir;
  copyInputs(source, dir.path());
  fs::create_directories(dir.path() / "out");
  auto run = runProgram(dir.path());

  const fs::path expected = source / "expected";
  std::string status = fs::exists(expected / "status") ? readFile(expected / "status") : "0\n";
  EXPECT_EQ(std::to_string(run.status) + "\n", status) << run.err;
  for (const auto& entry : fs::recursive_directory_iterator(expected)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), expected);
    if (relative == "status") continue;
    const std::string want = readFile(entry.path());
    const std::string got = relative == "console.txt" ? run.err : readFile(dir.path() / relative);
    if (got == want) continue;
    // Point at the first differing line rather than dumping whole reports.
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    std::size_t line = static_cast<std::size_t>(std::count(
                           want.begin(), want.begin() + static_cast<std::ptrdiff_t>(at), '\n')) +
                       1;
    auto lineAt = [](const std::string& text, std::size_t position) {
      std::size_t start = text.rfind('\n', position == 0 ? 0 : position - 1);
      start = start == std::string::npos ? 0 : start + 1;
      std::size_t end = text.find('\n', position);
      return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    };
    ADD_FAILURE() << relative << " differs at line " << line << "\n  expected: ["
                  << lineAt(want, at) << "]\n  actual:   [" << lineAt(got, at) << "]";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenRunTest, testing::ValuesIn(goldenCases()),
                         [](const testing::TestParamInfo<fs::path>& param) {
                           std::string name = param.param.parent_path().filename().string() + "_" +
                                              param.param.filename().string();
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace fsa

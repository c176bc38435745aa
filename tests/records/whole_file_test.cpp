// Files written whole or not at all: the writer on its own, a set of files
// held back together, and whole runs that meet a full disk, a file size
// limit or a signal while they write.
#include "records/whole_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "records/run_end.hpp"
#include "run/program_runner.hpp"
#include "support/fixture_decks.hpp"

namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::kSmallDeck;
using testing_support::lines;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDirectory;
using testing_support::snapshot;

/// The names in a folder, hidden ones (the temporaries) included.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string runEndMessage(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    return end.message;
  }
  return "";
}

TEST(WholeFile, ReplacesTheFileAndALinkStandingAtItsName) {
  ScratchDirectory dir;
  const fs::path file = dir.path() / "a.csv";
  dir.write("a.csv", "an earlier, longer content\n");
  writeWholeFile(file, "x,y\n");
  EXPECT_EQ(readFile(file), "x,y\n");
  // A symbolic link at the name is replaced: the file it points at stays.
  dir.write("target.txt", "kept\n");
  fs::create_symlink("target.txt", dir.path() / "link.csv");
  writeWholeFile(dir.path() / "link.csv", "new\n");
  EXPECT_FALSE(fs::is_symlink(dir.path() / "link.csv"));
  EXPECT_EQ(dir.read("link.csv"), "new\n");
  EXPECT_EQ(dir.read("target.txt"), "kept\n");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a.csv", "link.csv", "target.txt"}));
}

TEST(WholeFile, FailuresLeaveNothingBehind) {
  ScratchDirectory dir;
  EXPECT_EQ(
      runEndMessage([&] { writeWholeFile(dir.path() / "none" / "a.csv", "x"); }),
      "cannot write " + (dir.path() / "none" / "a.csv").string() + ": No such file or directory");
  // A folder standing at the name: the rename fails, the temporary goes.
  fs::create_directories(dir.path() / "taken.svg");
  EXPECT_EQ(runEndMessage([&] { writeWholeFile(dir.path() / "taken.svg", "<svg/>"); }),
            "cannot write " + (dir.path() / "taken.svg").string() + ": Is a directory");
  // A file that must not be replaced, a link to one included.
  dir.write("edited.dat", "by hand\n");
  fs::create_symlink("elsewhere.dat", dir.path() / "dangling.dat");
  for (const char* name : {"edited.dat", "dangling.dat"}) {
    EXPECT_EQ(runEndMessage([&] { writeWholeFile(dir.path() / name, "x", Replace::never); }),
              (dir.path() / name).string() + " exists; it is not replaced; nothing was written");
  }
  EXPECT_EQ(dir.read("edited.dat"), "by hand\n");
  EXPECT_EQ(namesIn(dir.path()),
            (std::vector<std::string>{"dangling.dat", "edited.dat", "taken.svg"}));
  writeWholeFile(dir.path() / "fresh.dat", "new\n", Replace::never);
  EXPECT_EQ(dir.read("fresh.dat"), "new\n");
}

TEST(WholeFile, HeldFilesAppearTogetherOrNotAtAll) {
  ScratchDirectory dir;
  {
    HeldFiles held;
    writeWholeFile(dir.path() / "a.csv", "a\n");
    writeWholeFile(dir.path() / "b.json", "{}\n");
    // Written, under their temporary names only.
    EXPECT_FALSE(dir.exists("a.csv"));
    EXPECT_EQ(namesIn(dir.path()).size(), 2u);
    held.commit();
  }
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a.csv", "b.json"}));
  {
    // A failure before the commit: none of the set stays.
    HeldFiles held;
    writeWholeFile(dir.path() / "c.csv", "c\n");
    EXPECT_NE(runEndMessage([&] { writeWholeFile(dir.path() / "none" / "d.csv", "d"); }), "");
  }
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a.csv", "b.json"}));
  {
    // A file that cannot take its name takes the others with it.
    fs::create_directories(dir.path() / "f.svg");
    HeldFiles held;
    writeWholeFile(dir.path() / "e.csv", "e\n");
    writeWholeFile(dir.path() / "f.svg", "f\n");
    EXPECT_EQ(runEndMessage([&] { held.commit(); }),
              "cannot write " + (dir.path() / "f.svg").string() + ": Is a directory");
  }
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a.csv", "b.json", "f.svg"}));
}

/// A study of kSmallDeck with many samples: a samples file of megabytes and
/// two histograms to draw, so that its files take a while to write.
const std::string kLongStudy =
    "deck = \"deck.dat\"\n"
    "limits = [0.5]\n"
    "[sampling]\n"
    "method = \"monte-carlo\"\n"
    "samples = 100000\n"
    "seed = 3\n"
    "[[variable]]\n"
    "item = \"layer.1.unit_weight\"\n"
    "distribution = \"normal\"\n"
    "mean = 120.0\n"
    "sd = 10.0\n";

/// The program started in `directory`, its console in files of its own.
struct Started {
  pid_t pid = -1;
  fs::path err;
};

Started start(const fs::path& directory, const std::vector<std::string>& arguments,
              std::optional<rlim_t> fileSizeLimit = std::nullopt) {
  Started started;
  started.err = directory / "console.txt";
  const pid_t child = ::fork();
  if (child == 0) {
    const int err = ::open(started.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || ::dup2(err, 2) < 0 || ::chdir(directory.c_str()) != 0) ::_exit(127);
    if (fileSizeLimit) {
      const rlimit limit{*fileSizeLimit, *fileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    std::string program = FSA_BINARY;
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv{program.data()};
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  started.pid = child;
  return started;
}

/// The exit status, or 128 + the signal that ended it.
int waitFor(const Started& started) {
  int status = 0;
  ::waitpid(started.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> fsaLines(const std::string& console) {
  std::vector<std::string> found;
  for (const std::string& line : lines(console)) {
    if (line.rfind("fsa: ", 0) == 0) found.push_back(line);
  }
  return found;
}

TEST(WholeFileRun, ASignalWhileAStudyWritesLeavesNoneOfItsFiles) {
  struct Case {
    int signal;
    const char* name;
  };
  for (const Case& c : {Case{SIGTERM, "SIGTERM"}, Case{SIGINT, "SIGINT"}, Case{SIGHUP, "SIGHUP"},
                        Case{SIGXFSZ, "SIGXFSZ"}}) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    dir.write("deck.dat", kSmallDeck);
    dir.write("s.toml", kLongStudy);
    fs::create_directories(dir.path() / "out");
    const Started run = start(dir.path(), {"study", "s.toml", "-o", "out", "-j", "1"});
    // Sent once the first of the study's files is being written.
    bool writing = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!writing && std::chrono::steady_clock::now() < deadline) {
      for (const std::string& name : namesIn(dir.path() / "out")) {
        writing = writing || (name.front() == '.' && name.ends_with(".tmp"));
      }
      if (!writing) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(writing) << "no temporary file was seen";
    ::kill(run.pid, c.signal);
    EXPECT_EQ(waitFor(run), 2);
    EXPECT_EQ(fsaLines(readFile(run.err)),
              std::vector<std::string>{std::string("fsa: interrupted by ") + c.name +
                                       "; the pictures, JSON, CSV, HTML and study files not yet "
                                       "complete were removed"});
    EXPECT_EQ(namesIn(dir.path() / "out"), std::vector<std::string>{});
  }
}

TEST(WholeFileRun, AFileSizeLimitEndsTheRunWithItsLineAndNoPartOfAFile) {
  // ulimit -f 32: the JSON fits, the plan picture does not; its write fails
  // with "File too large" rather than the signal killing the program
  // silently with a part of the picture on disk.
  ScratchDirectory dir;
  dir.write("deck.dat", kSmallDeck);
  const Started run =
      start(dir.path(), {"deck.dat", "-q", "--json", "out", "--plots", "out"}, rlim_t{32} << 10);
  EXPECT_EQ(waitFor(run), 2);
  EXPECT_EQ(fsaLines(readFile(run.err)),
            std::vector<std::string>{"fsa: cannot write out/deck-plan.svg: File too large"});
  EXPECT_EQ(namesIn(dir.path() / "out"), std::vector<std::string>{"deck.json"});
}

/// A small file system for the outputs: 64 KB of tmpfs, mounted for the
/// test (it needs the right to mount, which the CI's root has).
class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.path() / "small");
    if (::mount("tmpfs", small().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
      GTEST_SKIP() << "cannot mount a 64 KB tmpfs (" << std::strerror(errno)
                   << "): the full-disk tests need root or CAP_SYS_ADMIN";
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(small().c_str(), MNT_DETACH);
  }
  fs::path small() const { return dir_.path() / "small"; }

  ScratchDirectory dir_;
  bool mounted_ = false;
};

TEST_F(FullDisk, ADeckRunLeavesEachExtraFileWholeOrAbsent) {
  const ScratchDirectory& dir = dir_;
  dir.write("site.dat", kSmallDeck);
  const std::vector<std::string> reference = {"site.dat", "-q",  "-o",    "ref", "--plots", "ref",
                                              "--json",   "ref", "--csv", "ref", "--html",  "ref"};
  ASSERT_EQ(runProgram(dir.path(), reference).status, 0);
  const auto run = runProgram(dir.path(), {"site.dat", "-q", "-o", "own", "--plots", "small",
                                           "--json", "small", "--csv", "small", "--html", "small"});
  EXPECT_EQ(run.status, 2);
  ASSERT_EQ(fsaLines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
  for (const auto& [name, bytes] : snapshot(small())) {
    EXPECT_NE(name.front(), '.') << "a temporary was left: " << name;
    EXPECT_EQ(bytes, readFile(dir.path() / "ref" / name)) << name << " is not whole";
  }
}

TEST_F(FullDisk, AStudyThatCannotWriteLeavesNoneOfItsFiles) {
  const ScratchDirectory& dir = dir_;
  dir.write("deck.dat", kSmallDeck);
  dir.write("s.toml", kLongStudy);
  // An earlier run's file goes first, as always.
  std::ofstream(small() / "s-study.json") << "an earlier run\n";
  const auto run = runProgram(dir.path(), {"study", "s.toml", "-o", small().string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(fsaLines(run.err),
            std::vector<std::string>{"fsa: cannot write " + (small() / "s-samples.csv").string() +
                                     ": No space left on device"});
  EXPECT_EQ(namesIn(small()), std::vector<std::string>{});
}

}  // namespace
}  // namespace fsa

#include "plots/plplot_canvas.hpp"

#include <plplot/plplot.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "records/run_end.hpp"

namespace fsa {

namespace {

/// What PLplot's exit handler throws: PLplot calls it where it would
/// otherwise end the process, so the handler must not return.
struct PlplotExit {
  std::string message;
};

/// PLplot's recoverable errors (it abandons the call that failed and goes
/// on) during the current picture: the first message and how many.
std::string firstAbort;
int abortCount = 0;

int onPlplotExit(const char* message) {
  throw PlplotExit{message != nullptr ? message : ""};
}

void onPlplotAbort(const char* message) {
  if (abortCount++ == 0) firstAbort = message != nullptr ? message : "";
}

std::mutex& plplotLock() {
  static std::mutex lock;
  return lock;
}

const char* deviceName(PictureFormat format) {
  return format == PictureFormat::svg ? "svgcairo" : "pngcairo";
}

bool hasDevice(std::string_view name) {
  constexpr int kRoom = 256;
  std::array<const char*, kRoom> menus{};
  std::array<const char*, kRoom> names{};
  const char** menuList = menus.data();
  const char** nameList = names.data();
  int count = kRoom;  // in: room in the lists; out: devices listed
  plgDevs(&menuList, &nameList, &count);
  for (int i = 0; i < count; ++i) {
    if (nameList[i] != nullptr && name == nameList[i]) return true;
  }
  return false;
}

/// A stream in memory that PLplot writes the file into. PLplot closes it
/// at the end of the picture (plend), after which the bytes are complete.
class MemoryStream {
 public:
  MemoryStream() : file_(open_memstream(&bytes_, &size_)) {}
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  ~MemoryStream() {
    if (file_ != nullptr) std::fclose(file_);
    std::free(bytes_);
  }

  FILE* file() const { return file_; }
  void closedByPlplot() { file_ = nullptr; }
  /// The bytes written, once the stream is closed.
  std::string bytes() const {
    return file_ == nullptr && bytes_ != nullptr ? std::string(bytes_, size_) : std::string();
  }

 private:
  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  FILE* file_;
};

}  // namespace

const char* pictureExtension(PictureFormat format) {
  return format == PictureFormat::svg ? "svg" : "png";
}

std::string renderPicture(PictureFormat format, int width, int height, const std::string& what,
                          const std::function<void()>& draw) {
  std::lock_guard<std::mutex> drawing(plplotLock());
  const char* device = deviceName(format);
  if (!hasDevice(device)) {
    endRun(kExitRefused, "cannot draw " + what + ": PLplot has no " + device +
                             " device (Debian package plplot-driver-cairo)");
  }
  MemoryStream stream;
  if (stream.file() == nullptr) endRun(kExitRefused, "cannot draw " + what + ": out of memory");

  firstAbort.clear();
  abortCount = 0;
  plsexit(onPlplotExit);
  plsabort(onPlplotAbort);
  // Without an error buffer PLplot would also print its recoverable errors
  // on standard error; the abort handler has them already.
  static char errorText[4096];
  static PLINT errorCode = 0;
  errorCode = 0;
  plsError(&errorCode, errorText);

  // Ends PLplot in whatever state it is left, and takes the stream back
  // when PLplot has not closed it (it closes it only after a plinit).
  auto finish = [&stream] {
    try {
      plend();
    } catch (const PlplotExit&) {
    }
    FILE* left = nullptr;
    plgfile(&left);
    if (left != nullptr && left == stream.file()) {
      plsfile(nullptr);
    } else {
      stream.closedByPlplot();
    }
  };
  try {
    plsdev(device);
    plsfile(stream.file());
    plspage(0.0, 0.0, width, height, 0, 0);
    plscolbg(255, 255, 255);
    plspause(false);
    plinit();
    pladv(0);
    draw();
  } catch (const PlplotExit& failure) {
    finish();
    endRun(kExitRefused, "cannot draw " + what + ": PLplot: " + failure.message);
  } catch (...) {
    finish();
    throw;
  }
  finish();
  if (abortCount > 0) {
    std::string message = "cannot draw " + what + ": PLplot: " + firstAbort;
    if (abortCount > 1) message += " (and " + std::to_string(abortCount - 1) + " more errors)";
    endRun(kExitRefused, message);
  }
  std::string bytes = stream.bytes();
  if (bytes.empty()) endRun(kExitRefused, "cannot draw " + what + ": PLplot wrote nothing");
  return bytes;
}

}  // namespace fsa

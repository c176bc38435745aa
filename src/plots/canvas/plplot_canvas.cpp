#include "plots/canvas/plplot_canvas.hpp"

#include <plplot/plplot.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>

#include "plots/canvas/png_image.hpp"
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
  // The PNG pictures are drawn by cairo into memory and compressed by
  // png_image: the PNG device's own compression took most of the time.
  return format == PictureFormat::svg ? "svg" : "memcairo";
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

namespace {

/// One <polyline .../> of PLplot's svg device: its attributes but the
/// points, and the points.
struct Polyline {
  std::string_view attributes;
  std::string_view points;
};

std::optional<Polyline> polylineAt(std::string_view svg, std::size_t at, std::size_t* end) {
  constexpr std::string_view kOpen = "<polyline";
  if (svg.substr(at, kOpen.size()) != kOpen) return std::nullopt;
  const std::size_t close = svg.find("/>", at);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view element = svg.substr(at + kOpen.size(), close - at - kOpen.size());
  constexpr std::string_view kPoints = "points=\"";
  const std::size_t p = element.find(kPoints);
  if (p == std::string_view::npos) return std::nullopt;
  const std::size_t q = element.find('"', p + kPoints.size());
  if (q == std::string_view::npos) return std::nullopt;
  // Only the points may follow the other attributes.
  if (element.find_first_not_of(" \t\r\n", q + 1) != std::string_view::npos) return std::nullopt;
  *end = close + 2;
  return Polyline{element.substr(0, p), element.substr(p + kPoints.size(), q - p - kPoints.size())};
}

std::string_view trimmed(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

std::string_view firstPoint(std::string_view points) {
  return points.substr(0, points.find(' '));
}

std::string_view lastPoint(std::string_view points) {
  const std::size_t space = points.rfind(' ');
  return space == std::string_view::npos ? points : points.substr(space + 1);
}

}  // namespace

std::string compactSvg(std::string_view svg) {
  std::string out;
  out.reserve(svg.size() / 2);
  std::size_t at = 0;
  while (at < svg.size()) {
    const std::size_t next = svg.find("<polyline", at);
    if (next == std::string_view::npos) {
      out.append(svg.substr(at));
      break;
    }
    out.append(svg.substr(at, next - at));
    std::size_t end = 0;
    std::optional<Polyline> first = polylineAt(svg, next, &end);
    if (!first) {
      out.append("<polyline");
      at = next + 9;
      continue;
    }
    // The run: polylines of the same attributes with only blanks between.
    const bool filled = first->attributes.find("fill=\"none\"") == std::string_view::npos;
    std::string d;
    std::string_view previousEnd;
    std::optional<Polyline> line = first;
    for (;;) {
      const std::string_view points = trimmed(line->points);
      if (!points.empty()) {
        if (!filled && !d.empty() && firstPoint(points) == previousEnd) {
          const std::size_t space = points.find(' ');
          if (space != std::string_view::npos) {
            d += ' ';
            d.append(points.substr(space + 1));
          }
        } else {
          if (!d.empty()) d += ' ';
          d += 'M';
          d.append(points);
          if (filled) d += 'Z';
        }
        previousEnd = lastPoint(points);
      }
      at = end;
      const std::size_t after = svg.find_first_not_of(" \t\r\n", end);
      if (after == std::string_view::npos) break;
      std::size_t nextEnd = 0;
      const std::optional<Polyline> following = polylineAt(svg, after, &nextEnd);
      if (!following || following->attributes != first->attributes) break;
      line = following;
      end = nextEnd;
    }
    out.append("<path");
    out.append(first->attributes);
    out.append("d=\"");
    out.append(d);
    out.append("\"/>");
  }
  return out;
}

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
  auto finish = [&stream, format] {
    try {
      plend();
    } catch (const PlplotExit&) {
    }
    if (format == PictureFormat::png) return;  // drawn into memory, the stream unused
    FILE* left = nullptr;
    plgfile(&left);
    if (left != nullptr && left == stream.file()) {
      plsfile(nullptr);
    } else {
      stream.closedByPlplot();
    }
  };
  RgbImage image;
  try {
    plsdev(device);
    if (format == PictureFormat::png) {
      image.width = width;
      image.height = height;
      image.pixels.assign(static_cast<std::size_t>(width) * height * 3, 255);
      plsmem(width, height, image.pixels.data());
    } else {
      plsfile(stream.file());
    }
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
  std::string bytes = format == PictureFormat::png ? pngBytes(image) : stream.bytes();
  if (bytes.empty()) endRun(kExitRefused, "cannot draw " + what + ": PLplot wrote nothing");
  return format == PictureFormat::svg ? compactSvg(bytes) : bytes;
}

}  // namespace fsa

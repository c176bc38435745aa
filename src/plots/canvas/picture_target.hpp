/// \brief Where a drawn picture goes: its SVG and PNG files in a folder, its
/// SVG text in memory for a page that embeds it, or both.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fsa {

/// A picture as drawn, for a page that embeds it.
struct DrawnPicture {
  std::string base;      ///< "STEM-plan", "STEM-profile-3", "STEM-time"
  int32_t position = 0;  ///< the profile's point (1..NP); 0 for the plan and the time picture
  std::string svg;       ///< the SVG text, as STEM-....svg holds it
};

/// Where the pictures go: files in a folder (SVG and PNG), the SVG texts
/// in memory, or both.
struct PictureTarget {
  std::optional<std::filesystem::path> folder;
  std::vector<DrawnPicture>* drawn = nullptr;
};

/// Draws one picture in both formats with renderPicture (`draw` makes its
/// PLplot calls) and writes folder/BASE.svg and folder/BASE.png. Throws
/// RunEnd{kExitRefused, ...} (records/run_end.hpp, endRun) when a file
/// cannot be written or PLplot fails.
void writePicture(const std::filesystem::path& folder, const std::string& base, int width,
                  int height, const std::function<void()>& draw);

/// The same into a target: both files in its folder, if any, and the SVG
/// appended to its list, if any (with `position`). Draws nothing for an
/// empty target.
void writePicture(const PictureTarget& target, const std::string& base, int32_t position, int width,
                  int height, const std::function<void()>& draw);

}  // namespace fsa

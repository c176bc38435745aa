/// \brief One picture drawn with PLplot into memory, with PLplot's failures
/// turned into an end of the run.
///
/// PLplot keeps one drawing state for the process; the pictures are drawn
/// one at a time, on the calling thread, under a lock of this file's own.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace fsa {

enum class PictureFormat { svg, png };

/// "svg" or "png".
const char* pictureExtension(PictureFormat format);

/// Draws one page of width x height pixels on a white background: starts
/// PLplot on the cairo device of the format, calls `draw`, which makes the
/// PLplot calls of the picture, ends PLplot and returns the bytes of the
/// file. Ends the run (RunEnd, status 2) when the device is missing or
/// PLplot reports an error; `what` names the picture in the message.
std::string renderPicture(PictureFormat format, int width, int height, const std::string& what,
                          const std::function<void()>& draw);

/// PLplot's svg output made compact: each run of polylines with the same
/// stroke and fill becomes one path, so that a contour band is one element
/// rather than one per grid cell, and a contour line one element rather
/// than one per segment. Fills keep their subpaths closed, lines their
/// segments joined where one ends where the next begins. Other elements
/// are copied as they are.
std::string compactSvg(std::string_view svg);

}  // namespace fsa

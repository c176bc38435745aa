/// \brief One picture drawn with PLplot into memory, with PLplot's failures
/// turned into an end of the run.
///
/// PLplot keeps one drawing state for the process; the pictures are drawn
/// one at a time, on the calling thread, under a lock of this file's own.
#pragma once

#include <functional>
#include <string>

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

}  // namespace fsa

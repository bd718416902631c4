#pragma once

// A frame of the stage's window written as a PNG file: 8-bit RGBA, the
// window's premultiplied pixels brought back to straight alpha.

#include <string>

#include "host/view/HeadlessView.h"

namespace vyr {

// False with the reason when the window is locked elsewhere, has no pixels
// or the file cannot be written.
bool writeFramePng(host::HeadlessView& window, const std::string& path, std::string& error);

} // namespace vyr

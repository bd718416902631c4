#pragma once

// The names script knows the clipboard's formats by, shared by the clipboard
// classes and the drag classes' MIME view. The text format is the board's own.

#include "player/core/player/Clipboard.h"

namespace coreplayer::api::clipboardformat {

inline constexpr const char* kText = Clipboard::kTextFormat.data();
inline constexpr const char* kHtml = "vyr:html";
inline constexpr const char* kRichText = "vyr:rtf";
inline constexpr const char* kUrl = "vyr:url";
inline constexpr const char* kFileList = "vyr:file list";
inline constexpr const char* kBitmap = "vyr:bitmap";
inline constexpr const char* kFilePromiseList = "vyr:file promise list";

} // namespace coreplayer::api::clipboardformat

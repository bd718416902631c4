#pragma once

#include <cstdint>

// The compiled code of the web view demo movie (tools/swf/demo/web-view.swfd),
// whose DoABC stub names this block: its document class WebViewDemo, a
// Sprite that, at its first frame, shows a StageWebView over the stage's
// top half and loads "http://127.0.0.1:PORT/blocks.html" (PORT: the
// test-automation configuration's text). It traces each "locationChanging"
// and "locationChange" with the event's location, each "complete" with the
// view's title and location, an "error" with its id and text, and a
// "focusIn" or "focusOut" with its direction. At the
// first "complete" it draws the view into a bitmap shown below it, traces
// that bitmap's pixels at the sample points as "snapshot" and six hex
// digits each, and clicks the page's link of id "next" through the page's
// script, when it has one. The second "complete" or an "error" ends the
// application two frames later; a page without the link stays shown.

namespace razuvez {
struct CompiledAbcRecord;
}

namespace vyr {

// Stage pixels: the view's side (a square at the stage's top left) and
// the bitmap's top (its copy, as wide and as high, lies below it).
inline constexpr int32_t kWebViewDemoSide = 100;
inline constexpr int32_t kWebViewDemoBitmapTop = 100;
// The points of the bitmap whose colours the "snapshot" line traces.
inline constexpr struct {
    int32_t x;
    int32_t y;
} kWebViewDemoSamples[] = {{20, 20}, {60, 20}, {20, 60}, {80, 80}};
// Frames shown after the last event before the application ends.
inline constexpr int32_t kWebViewDemoLastFrames = 2;

// The block's methods bound to their code; the record goes into the
// program's list of compiled blocks before a movie loads.
const razuvez::CompiledAbcRecord* bindWebViewDemo();

} // namespace vyr

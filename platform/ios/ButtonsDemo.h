#pragma once

#include <cstdint>

// The compiled code of the buttons demo movie (tools/swf/demo/buttons.swfd),
// whose DoABC stub names this block: its document class Buttons, a Sprite
// that adds two SimpleButtons between the timeline's buttons.

namespace razuvez {
struct CompiledAbcRecord;
}

namespace vyr {

// Stage pixels: the SimpleButtons' left edges, their top, and each state's
// square.
inline constexpr double kButtonsDemoLefts[2] = {100, 180};
inline constexpr double kButtonsDemoTop = 40;
inline constexpr double kButtonsDemoWidth = 60;
inline constexpr double kButtonsDemoHeight = 40;
// The SimpleButtons' state colours, 0xRRGGBB.
inline constexpr int32_t kButtonsDemoUp = 0x808080;
inline constexpr int32_t kButtonsDemoOver = 0x20c0c0;
inline constexpr int32_t kButtonsDemoDown = 0x802080;

// The block's methods bound to their code; the record goes into the
// program's list of compiled blocks before a movie loads.
const razuvez::CompiledAbcRecord* bindButtonsDemo();

} // namespace vyr

#pragma once

#include <cstdint>

// The compiled code of the XML socket demo movie
// (tools/swf/demo/xml-socket.swfd), whose DoABC stub names this block: its
// document class XmlSocketDemo, a Sprite that talks to an XML socket server
// on 127.0.0.1 at the port the test-automation configuration's text names.
// It sends "<hello/>" once connected; every message it receives names a
// colour (as a number, "0x2060d0" for instance), which it shows as the
// next square of a row and answers with "got " and the message; the
// server's close shows as a dark bar along the foot of the stage and a
// failure (an "ioError" or "securityError") as a red one, and two frames
// later the movie ends the application.

namespace razuvez {
struct CompiledAbcRecord;
}

namespace vyr {

// Stage pixels: the squares' side and their step along the row from x 0,
// y 0; the bar's top (it runs the stage's width to its foot).
inline constexpr double kXmlSocketDemoSquare = 20;
inline constexpr double kXmlSocketDemoStep = 30;
inline constexpr double kXmlSocketDemoBarTop = 30;
inline constexpr double kXmlSocketDemoWidth = 120;
inline constexpr double kXmlSocketDemoHeight = 40;
// The bar's colours, 0xRRGGBB.
inline constexpr int32_t kXmlSocketDemoClosed = 0x303030;
inline constexpr int32_t kXmlSocketDemoFailed = 0xd02020;
// The socket's connect time-out in milliseconds. Headless, the player's
// clock runs far ahead of the wire, so the movie waits longer than the
// default 20 seconds of its clock.
inline constexpr int32_t kXmlSocketDemoTimeoutMs = 60000;
// Frames shown after the close or the failure before the application ends.
inline constexpr int32_t kXmlSocketDemoLastFrames = 2;

// The block's methods bound to their code; the record goes into the
// program's list of compiled blocks before a movie loads.
const razuvez::CompiledAbcRecord* bindXmlSocketDemo();

} // namespace vyr

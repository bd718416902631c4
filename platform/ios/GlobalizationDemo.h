#pragma once

// The compiled code of the globalization demo movie
// (tools/swf/demo/globalization.swfd), whose DoABC stub names this block:
// its document class GlobalizationDemo, a Sprite whose constructor traces,
// one line each, kGlobalizationDemoNumber through a NumberFormatter for
// fr-FR, kGlobalizationDemoAmount through a CurrencyFormatter for fr-FR
// with its currency symbol, and the Date of kGlobalizationDemoTime through
// a DateTimeFormatter for fr-FR in the long date and short time styles in
// UTC, then ends the application.

namespace razuvez {
struct CompiledAbcRecord;
}

namespace vyr {

inline constexpr double kGlobalizationDemoNumber = -1234567.891;
inline constexpr double kGlobalizationDemoAmount = 1234.5;
// 29 February 2024, 23:59:58 UTC, in milliseconds since 1970.
inline constexpr double kGlobalizationDemoTime = 1709251198000.0;

// The block's methods bound to their code; the record goes into the
// program's list of compiled blocks before a movie loads.
const razuvez::CompiledAbcRecord* bindGlobalizationDemo();

} // namespace vyr

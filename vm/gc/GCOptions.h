#pragma once

namespace TVgc {

struct HeapSettings;

// One collector option of the administrator settings file ("GCOption") or of
// a command line: "-memstats", "-memstats-verbose", "-memlimit", "-eagersweep",
// "-load", "-loadCeiling", "-gcwork". A value follows the name after any '='
// and ' ' characters, or is the next argument when the option is the name
// alone. Answers whether the option was recognised; a recognised option with
// a bad value sets badOption and leaves the settings as they were.
bool parseGcOptions(HeapSettings& settings, const char* option, bool& badOption, const char* nextArgument = nullptr);

} // namespace TVgc

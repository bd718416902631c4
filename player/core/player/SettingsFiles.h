#pragma once

// The settings files of the application's bundle folder: "mm.cfg", read
// only in debugger mode, carries the debugging and diagnostic switches;
// "mms.cfg", the administrator's, restrictions and tuning; "oem.cfg" the
// device's tuning. Each file is a table of keys whose rows say how the
// value is read and where it is stored: most values land in the globals'
// SettingsRecord, the rest where the core already reads them (the log
// switches, the log category mask, the preload list, the script time-out
// override, sampling, trace suppression, the adaptive render rate).
//
// A line is read at its first ASCII letter; a "#" before it makes the line a
// comment. The letter must begin a known key (ASCII case ignored, nothing
// required after it, the first row that matches wins); spaces and "=" then
// lead to the value.

#include <cstddef>
#include <cstdint>
#include <string>

namespace coreplayer {

class PlatformGlobals;

namespace settings {

// Calls line(at) at the first letter of every line that is not a comment.
template <typename LineHandler>
void scanText(const char* text, size_t length, LineHandler line)
{
    bool skipping = false;
    for (size_t i = 0; i < length && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (skipping) {
            skipping = c != '\r' && c != '\n';
            continue;
        }
        if (c == '#') {
            skipping = true;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            line(text + i);
            skipping = true;
        }
    }
}

// The length of key when text begins with it, ASCII case ignored; else 0.
size_t matchKey(const char* text, const char* end, const char* key);
// A switch: "1", "true" or "yes" begin the value (lower case); anything else is off.
bool parseSwitch(const char* value, const char* end);
// A text up to the line's end, trailing spaces cut.
std::string parseText(const char* value, const char* end);
// A decimal integer in 32 bits; line ends before it are passed over, no digit gives 0.
int32_t parseInteger(const char* value, const char* end);

// The text of a settings file as UTF-8: a UTF-8 mark is dropped, UTF-16
// with either mark is converted, 8-bit text without a mark is Mac OS Roman.
std::string decodeText(const std::string& bytes);

void applyUserText(PlatformGlobals& globals, const std::string& text);
void applyAdministratorText(PlatformGlobals& globals, const std::string& text);
void applyOemText(PlatformGlobals& globals, const std::string& text);

} // namespace settings

// Through a file manager of the globals: reads folder + "/mm.cfg" in
// debugger mode and starts the diagnostic files, then reads folder +
// "/mms.cfg" and folder + "/oem.cfg"; a file that is missing or cannot be
// read whole is skipped. An empty folder, or globals without files, read
// nothing.
void readSettingsFiles(PlatformGlobals& globals, const std::string& folder);

} // namespace coreplayer

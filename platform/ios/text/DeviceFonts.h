#pragma once

// The device's fonts as the player asks about them, and the installation of
// the device's text device and font reference.

#include <string>
#include <vector>

namespace vyr {

// Whether the device has the family a movie's font name stands for.
bool deviceFontExists(const std::string& name);
// The device's families, appended to names; those starting with "." are the
// system's own and stay hidden.
bool listDeviceFontFamilies(std::vector<std::string>& names);
// The visible ones of a list of families.
void appendVisibleFamilies(const std::vector<std::string>& families, std::vector<std::string>& names);
// From now on fields measure and draw device fonts with the device's.
void installDeviceFonts();

} // namespace vyr

#pragma once

// The text rules of shared-object places: which names a script may use, how
// a name, a non-ASCII byte or an over-long folder name is written on disk,
// the hash that stands for a path too long for the file system, and the
// small path joins the place computation is built from.

#include <cstdint>
#include <string>

namespace coreplayer {

// Empty, control bytes, any of ~&\;:"',<>?# and space, "//", or a "../"
// at the start or after a "/" make a name invalid; a leading bracketed IPv6
// literal is not checked.
bool isValidSharedObjectName(const std::string& name);
// The colons of a leading IPv6 literal become "_", leading "/" and "./"
// go, and a name that still holds a "/" is marked with a leading "#".
std::string normalizeSharedObjectName(const std::string& name);
// Each byte of 0x80 or above as "<high hex digit>#<low hex digit>".
std::string escapeNonAsciiBytes(const std::string& text);
// Components longer than 31 bytes become pieces of 30 bytes each ending in
// "#/", the last piece 31 bytes, counted from the component's end.
std::string splitLongComponents(const std::string& path);
// "##" and two 32-bit rotate-and-add sums of the lower-cased bytes, 16
// upper-case hexadecimal digits.
std::string hashLongName(const std::string& text);
// A "/" between unless the path already ends in one; at most two leading
// "/" of the component are dropped.
void appendPathComponent(std::string& path, const std::string& component);
// Whether prefix, as a folder, starts path, ignoring ASCII case.
bool isFolderPrefixNoCase(const std::string& path, const std::string& prefix);
// The part of a nesting URI from its last streaming URL on, without its
// query; a URI that nests none is kept whole.
std::string stripStreamingPrefix(const std::string& uri);
// Whether the ".." segments of a relative path (dots also written %2e,
// %u002e or %c0%ae, separators also %2f, %5c or "\") climb out of its first
// two levels.
bool pathEscapesRoot(const std::string& path);
// The 8-byte name of the per-installation folder: each byte masked to 5
// bits picks one of 32 letters and digits that cannot be misread.
std::string randomFolderName(const uint8_t bytes[8]);

} // namespace coreplayer

#pragma once

// A file the command line names for the program to read whole: it must be
// a regular file no larger than the bound. A folder, a device or a pipe is
// refused, and so is a file that grows past the bound while it is read,
// each with the reason.

#include <cstddef>
#include <optional>
#include <string>

namespace host {

// Hours of recorded touches or motion samples stay well below this.
inline constexpr size_t kMaxInputFileBytes = size_t(16) << 20;

// The file's bytes; none, with "PATH: why" in error, when it cannot be had.
std::optional<std::string> readInputFile(const std::string& path, std::string* error);

} // namespace host

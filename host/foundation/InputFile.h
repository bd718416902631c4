#pragma once

// A file the command line names for the program to read whole: it must be
// a regular file no larger than the bound. A folder, a device or a pipe is
// refused, and so is a file that grows past the bound while it is read,
// each with the reason.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace host {

// Hours of recorded touches or motion samples stay well below this.
inline constexpr size_t kMaxInputFileBytes = size_t(16) << 20;

// The file's bytes; none, with "PATH: why" in error, when it cannot be had.
std::optional<std::string> readInputFile(const std::string& path, std::string* error);

// The file read whole and parsed by Script::parse (text, error); null, with
// "PATH: why" in error, when it cannot be read or parsed.
template <typename Script>
std::unique_ptr<Script> loadInputScript(const std::string& path, std::string* error)
{
    const std::optional<std::string> text = readInputFile(path, error);
    if (!text)
        return nullptr;
    std::unique_ptr<Script> script = Script::parse(*text, error);
    if (!script && error)
        *error = path + ": " + *error;
    return script;
}

} // namespace host

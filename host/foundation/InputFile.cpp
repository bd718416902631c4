/*
 * Reads one regular file whole into memory, bounded by kMaxInputFileBytes. Once the file is open,
 * a failure only sets a reason, so the descriptor is closed before that reason is reported.
 */
#include "host/foundation/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace host {

namespace {

// Returns nullopt so that a caller can report and return in one statement; error may be null.
std::nullopt_t refuse(const std::string& path, const char* why, std::string* error)
{
    if (error)
        *error = path + ": " + why;
    return std::nullopt;
}

// Reads until the end, one byte past the bound at most.
bool readAll(int descriptor, std::string& bytes)
{
    char block[65536];
    // A file of exactly the bound gets one more read, which tells its end (count 0) from excess
    // bytes.
    while (bytes.size() <= kMaxInputFileBytes) {
        const ssize_t count = ::read(descriptor, block, sizeof block);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        bytes.append(block, size_t(count));
    }
    return true;
}

} // namespace

std::optional<std::string> readInputFile(const std::string& path, std::string* error)
{
    // Not blocking: a named pipe opens at once, to be refused below.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return refuse(path, "cannot be read", error);
    struct stat status = {};
    std::string bytes;
    const char* why = nullptr;
    // The order matters: st_size is judged only for a regular file, and the size after reading
    // catches growth since fstat.
    if (::fstat(descriptor, &status) != 0)
        why = "cannot be read";
    else if (!S_ISREG(status.st_mode))
        why = "not a regular file";
    else if (uint64_t(status.st_size) > kMaxInputFileBytes)
        why = "larger than 16 MiB";
    else if (!readAll(descriptor, bytes))
        why = "cannot be read";
    else if (bytes.size() > kMaxInputFileBytes)
        why = "larger than 16 MiB";
    // A failed close doesn't replace an earlier reason.
    if (::close(descriptor) != 0 && !why)
        why = "cannot be read";
    if (why)
        return refuse(path, why, error);
    return bytes;
}

} // namespace host

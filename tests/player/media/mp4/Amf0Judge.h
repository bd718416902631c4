#pragma once

// Script-data bodies printed by an AMF0 decoder in Python written from the
// wire format (tests/player/core/legacy/amf0_judge.py): one line per value.

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace coreplayer {

// The outside decoder prints every marker, count, name and value in order:
// its text stands for the body byte for byte.
inline std::string amf0Judged(const std::vector<uint8_t>& body)
{
    char pattern[] = "/tmp/vyr-amf0-XXXXXX";
    const int descriptor = mkstemp(pattern);
    if (descriptor < 0)
        return "no file";
    const bool written = write(descriptor, body.data(), body.size()) == ssize_t(body.size());
    close(descriptor);
    std::string out;
    if (written) {
        const std::string command = std::string(PYTHON3_PROGRAM) + " " + AMF0_JUDGE + " " + pattern;
        if (FILE* judge = popen(command.c_str(), "r")) {
            char chunk[4096];
            for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, judge)) > 0;)
                out.append(chunk, n);
            if (pclose(judge) != 0)
                out += "(the judge failed)";
        }
    }
    unlink(pattern);
    return out;
}

} // namespace coreplayer

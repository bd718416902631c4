// Writes the seed corpus of the tunnel reply fuzzer: an ident line, then the
// header lines of an open reply.

#include <string>

#include "SeedFolder.h"

namespace {

const std::string kSeeds[] = {
    "203.0.113.9\nX-RTMPT-Max-Pipelined-Requests: 4\r\nContent-Length: 6\r\n",
    "10.1.2.3\nx-rtmpt-max-pipelined-requests:   -2\r\n",
    "fe80::1\nX-RTMPT-Max-Pipelined-Requests: 7",
    "not an address\nServer: s\r\n",
};

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    for (const std::string& seed : kSeeds) {
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return 0;
}

// Writes the seed corpus of the AMF0 reader's fuzzer: the values of the
// table an outside AMF0 reader checked.

#include <string>

#include "SeedFolder.h"
#include "player/core/Amf0Cases.h"

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    for (const coreplayer::Amf0Case& amf0Case : coreplayer::kAmf0Cases) {
        if (!fuzzseeds::writeSeed(folder, index++, fuzzseeds::bytesOfHex(amf0Case.hex)))
            return 1;
    }
    return 0;
}

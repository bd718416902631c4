// Writes the seed corpus of the shared-object file fuzzer: the format's own
// example, AMF3 data, the older versions without a server word, a file with
// its long-name record and a body in the short form. Each seed's first byte
// chooses the long name the fuzzer asks for.

#include <string>
#include <vector>

#include "SeedFolder.h"
#include "player/storage/shared/SharedObjectFile.h"

namespace {

using coreplayer::SharedObjectFile;

std::string composed(const std::string& name, uint32_t serverWord, const std::string& data, const std::string& longName)
{
    std::string file;
    SharedObjectFile::compose(name, serverWord, data, longName, file);
    return file;
}

std::string olderVersion(int version, const std::string& name, const std::string& data)
{
    const std::string body = std::string("TCSO") + char(0) + char(version) + char(0) + char(name.size()) + name + data;
    return std::string(1, '\0') + char(0xBF) + std::string(2, '\0') + char(body.size() >> 8) + char(body.size()) + body;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    const std::string sound = std::string("\0\0\0\0\0\5sound\1\1\0", 12);
    const std::string amf3 = std::string("\0\0\0\3\3a\x0A\x0B\1\1\0\3b\x0A\0\0", 16);
    const std::vector<std::string> seeds = {
        std::string(1, '\0') + composed("options", 0, sound, ""),
        std::string(1, '\1') + composed("refs", 7, amf3, ""),
        std::string(1, '\2') + olderVersion(2, "options", sound),
        std::string(1, '\3') + olderVersion(3, "options", sound),
        std::string(1, '\0') + composed("options", 0, sound, "/h/m.swf/options.sol"),
        std::string(1, '\0') + std::string("\0\x8C" "TCSO\0\3\0\1n\0\0\0", 14),
    };
    int index = 0;
    for (const std::string& seed : seeds) {
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return 0;
}

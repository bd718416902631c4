// Feeds arbitrary bytes to the shared-object file reader and the long-name
// search, as a damaged or hostile file on disk would reach them. Beyond
// memory safety: a parsed body lies inside the file, and a body written
// again from what was read parses back to the same name, server word and
// data section. The first byte chooses the long name asked for.

#include <cstddef>
#include <cstdint>
#include <string>

#include "player/storage/shared/SharedObjectFile.h"

namespace {

using coreplayer::SharedObjectFile;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kLongNames[] = {"/h/m.swf/options.sol", "", "/H/M.SWF/OPTIONS.SOL", "#localhost/a"};
    const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    SharedObjectFile::fileHoldsLongName(file, kLongNames[data[0] % 4]);
    SharedObjectFile::Body body;
    if (!SharedObjectFile::parse(file, body))
        return 0;
    require(body.dataStart <= body.dataEnd && body.dataEnd <= file.size());
    require(body.version >= 2 && body.version <= SharedObjectFile::kVersion);
    const std::string section = file.substr(body.dataStart, body.dataEnd - body.dataStart);
    std::string again;
    require(SharedObjectFile::compose(body.name, body.serverWord, section, kLongNames[data[0] % 4], again));
    SharedObjectFile::Body reread;
    require(SharedObjectFile::parse(again, reread));
    require(reread.name == body.name && reread.serverWord == body.serverWord);
    require(again.substr(reread.dataStart, reread.dataEnd - reread.dataStart) == section);
    return 0;
}

#pragma once

// Opening fonts in tests: files, fixture fonts, a source and a face over
// them, all released in reverse order.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "player/text/fontengine/FontEngineTestClient.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontSource.h"
#include "player/text/fontengine/font/MemoryFontSource.h"
#include "tests/StreamBytes.h"
#include "tests/TestPaths.h"

namespace fontengine::test {

inline std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return vyr::test::streamBytes(in);
}

inline std::string fixturePath(const std::string& name)
{
    return std::string(FONTENGINE_FIXTURE_DIR) + "/" + name;
}

// A face of the given bytes; error holds what creation latched.
class OpenedFont {
public:
    explicit OpenedFont(std::vector<uint8_t> bytes, int32_t faceIndex = 0) : m_bytes(std::move(bytes))
    {
        source = createMemoryFontSource(&client, &error, m_bytes.data(), int64_t(m_bytes.size()), FontSource::kMemory);
        font = openFontObject(&client, &error, source, faceIndex);
    }
    static OpenedFont fixture(const std::string& name) { return OpenedFont(readFile(fixturePath(name))); }
    OpenedFont(OpenedFont&& other) = delete;
    ~OpenedFont()
    {
        destroyFontObject(font);
        destroyFontSource(source);
    }

    // The bytes under the source, to be changed behind its back.
    std::vector<uint8_t>& bytes() { return m_bytes; }

    TestClient client;
    int32_t error = 0;
    FontSource* source = nullptr;
    FontObject* font = nullptr;

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace fontengine::test

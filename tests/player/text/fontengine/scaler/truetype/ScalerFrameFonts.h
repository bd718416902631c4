#pragma once

// Small TrueType faces with the 'maxp', 'cvt ', 'fpgm' and 'prep' a test
// asks for, built by the sfnt builder.

#include <cstdint>
#include <optional>
#include <vector>

#include "player/text/fontengine/SfntBuilder.h"

namespace fontengine::test {

struct MaxpFields {
    uint16_t numGlyphs = 3, maxPoints = 10, maxContours = 2, maxCompositePoints = 0, maxCompositeContours = 0;
    uint16_t maxZones = 2, maxTwilightPoints = 0, maxStorage = 0, maxFunctionDefs = 0, maxInstructionDefs = 0;
    uint16_t maxStackElements = 0, maxSizeOfInstructions = 0, maxComponentElements = 0, maxComponentDepth = 0;
};

inline std::vector<uint8_t> maxpBytes(const MaxpFields& m, size_t length = 32)
{
    Bytes out;
    out.u32(0x00010000);
    for (uint16_t v : {m.numGlyphs, m.maxPoints, m.maxContours, m.maxCompositePoints, m.maxCompositeContours,
                       m.maxZones, m.maxTwilightPoints, m.maxStorage, m.maxFunctionDefs, m.maxInstructionDefs,
                       m.maxStackElements, m.maxSizeOfInstructions, m.maxComponentElements, m.maxComponentDepth})
        out.u16(v);
    std::vector<uint8_t> bytes = out;
    bytes.resize(length);
    return bytes;
}

struct FrameFont {
    MaxpFields maxp;
    uint32_t unitsPerEm = 1000;
    std::optional<std::vector<uint8_t>> maxpTable; // in place of the fields
    std::vector<uint8_t> cvt, fpgm, prep;
    bool withMaxp = true;

    std::vector<uint8_t> build() const
    {
        SfntBuilder font = minimalFace(cmapTable({{{3, 1}, format4({{0xFFFF, 0xFFFF, 1, 0}})}}), unitsPerEm);
        font.add("glyf", std::vector<uint8_t>(4, 0)).add("loca", std::vector<uint8_t>(2u * (maxp.numGlyphs + 1), 0));
        if (withMaxp)
            font.add("maxp", maxpTable ? *maxpTable : maxpBytes(maxp));
        for (auto [tag, bytes] : {std::pair{"cvt ", &cvt}, {"fpgm", &fpgm}, {"prep", &prep}})
            if (!bytes->empty())
                font.add(tag, *bytes);
        return font.build();
    }
};

} // namespace fontengine::test

#include "player/text/fontengine/font/FontNames.h"

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontTableReader.h"

namespace fontengine {
namespace {

constexpr ErrorOrigin kOrigin{ErrorModule::kName, 0};
constexpr int32_t kNameLimit = 512;
constexpr uint32_t kFamilyNameId = 1;
constexpr uint32_t kEnglishUs = 0x0409;

// Bytes 0x80..0xFF.
constexpr uint16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x2126, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xE0F0, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

struct NameRecord {
    uint32_t platform, encoding, language, nameId, length, offset;
};

// One walk over a locked 'name' table.
class NameWalk {
public:
    NameWalk(int32_t* error, const uint8_t* bytes, int64_t length, const FontNameCallback& callback, int32_t bold,
             int32_t italic)
        : m_error(error), m_bytes(bytes), m_length(length), m_callback(callback), m_bold(bold), m_italic(italic)
    {
    }

    int32_t run()
    {
        if (m_length < 6 || m_length < 6 + 12 * int64_t(u16(2))) {
            raiseError(m_error, kOrigin, ErrorKind::kMalformed);
            return 1;
        }
        m_count = u16(2);
        m_storage = u16(4);
        int32_t first = findRecord(3, 1, kEnglishUs);
        if (first < 0)
            first = findRecord(3, 0, kEnglishUs);
        if (first >= 0 && !report(record(first)))
            return 0;
        for (uint32_t i = 0; i < m_count && !m_ended; ++i) {
            const NameRecord r = record(i);
            if (r.nameId != kFamilyNameId || r.platform != 3 || (r.encoding != 0 && r.encoding != 1))
                continue;
            if (first >= 0 && sameEncoding(r, record(first)))
                continue;
            if (!report(r))
                return 0;
        }
        if (m_reported == 0 && !m_ended) {
            const int32_t mac = findRecord(1, 0, 0);
            if (mac >= 0 && !report(record(mac)))
                return 0;
        }
        return 1;
    }

private:
    uint32_t u16(int64_t at) const { return uint32_t(m_bytes[at]) << 8 | m_bytes[at + 1]; }

    NameRecord record(uint32_t i) const
    {
        const int64_t at = 6 + 12 * int64_t(i);
        return {u16(at), u16(at + 2), u16(at + 4), u16(at + 6), u16(at + 8), u16(at + 10)};
    }

    static bool sameEncoding(const NameRecord& a, const NameRecord& b)
    {
        return a.platform == b.platform && a.encoding == b.encoding && a.language == b.language;
    }

    int32_t findRecord(uint32_t platform, uint32_t encoding, uint32_t language) const
    {
        for (uint32_t i = 0; i < m_count; ++i) {
            const NameRecord r = record(i);
            if (r.nameId == kFamilyNameId && r.platform == platform && r.encoding == encoding && r.language == language)
                return int32_t(i);
        }
        return -1;
    }

    // False when the callback stopped the walk.
    bool report(const NameRecord& r)
    {
        const int64_t start = int64_t(m_storage) + r.offset;
        if (start + r.length > m_length) {
            raiseError(m_error, kOrigin, ErrorKind::kMalformed);
            m_ended = true;
            return true;
        }
        uint16_t text[kNameLimit];
        int32_t units = 0;
        if (r.platform == 1) {
            if (r.length > uint32_t(kNameLimit))
                return true;
            for (uint32_t i = 0; i < r.length; ++i)
                text[units++] = macRomanToUnicode(m_bytes[start + i]);
        } else {
            if (r.length / 2 > uint32_t(kNameLimit))
                return true;
            for (uint32_t i = 0; i + 1 < r.length; i += 2)
                text[units++] = uint16_t(u16(start + i));
        }
        ++m_reported;
        const int32_t answer = m_callback.report(text, units, m_bold, m_italic, kNameLimit, m_callback.context);
        if (answer == 0)
            return false;
        if (answer != 1)
            raiseError(m_error, kOrigin, ErrorKind::kInvalidArgument);
        return true;
    }

    int32_t* m_error;
    const uint8_t* m_bytes;
    int64_t m_length;
    const FontNameCallback& m_callback;
    int32_t m_bold;
    int32_t m_italic;
    uint32_t m_count = 0;
    uint32_t m_storage = 0;
    int32_t m_reported = 0;
    bool m_ended = false;
};

} // namespace

uint16_t macRomanToUnicode(uint8_t byte)
{
    return byte < 0x80 ? byte : kMacRomanHigh[byte - 0x80];
}

int32_t enumerateFontNames(int32_t* error, FontObject* font, const FontNameCallback& callback)
{
    if (!font || !font->name)
        return 1;
    TableRange range;
    font->name->lockRange(error, range);
    int32_t answer = 1;
    if (range.pointer)
        answer = NameWalk(error, range.pointer, range.length, callback, int32_t(font->macStyle & 1),
                          int32_t((font->macStyle >> 1) & 1))
                     .run();
    else
        raiseError(error, kOrigin, ErrorKind::kMalformed);
    font->name->unlockRange(range);
    return answer;
}

} // namespace fontengine

#pragma once

// Writes sfnt bytes that fontTools will not: unusual cmap formats, broken
// records, cut tables, collections.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fontengine::test {

class Bytes {
public:
    Bytes& u8(uint32_t v) { return push(v, 1); }
    Bytes& u16(uint32_t v) { return push(v, 2); }
    Bytes& u24(uint32_t v) { return push(v, 3); }
    Bytes& u32(uint32_t v) { return push(v, 4); }
    Bytes& tag(const char* t) { return push(uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]), 4); }
    Bytes& zeros(size_t n) { m_data.insert(m_data.end(), n, 0); return *this; }
    Bytes& append(const std::vector<uint8_t>& more) { m_data.insert(m_data.end(), more.begin(), more.end()); return *this; }
    void put16(size_t at, uint32_t v) { m_data[at] = uint8_t(v >> 8); m_data[at + 1] = uint8_t(v); }
    void put32(size_t at, uint32_t v) { put16(at, v >> 16); put16(at + 2, v & 0xFFFF); }
    size_t size() const { return m_data.size(); }
    const std::vector<uint8_t>& data() const { return m_data; }
    operator std::vector<uint8_t>() const { return m_data; }

private:
    Bytes& push(uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            m_data.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    std::vector<uint8_t> m_data;
};

class SfntBuilder {
public:
    struct Table {
        std::string tag;
        std::vector<uint8_t> bytes;
        int64_t recordedLength = -1; // the directory's length when it lies
        int64_t recordedOffset = -1;
    };

    SfntBuilder& add(const std::string& tag, std::vector<uint8_t> bytes)
    {
        m_tables.push_back({tag, std::move(bytes)});
        return *this;
    }
    // The directory claims other numbers than the data has.
    SfntBuilder& lie(const std::string& tag, int64_t offset, int64_t length)
    {
        for (Table& t : m_tables) {
            if (t.tag == tag) {
                t.recordedOffset = offset;
                t.recordedLength = length;
            }
        }
        return *this;
    }
    SfntBuilder& version(uint32_t v) { m_version = v; return *this; }

    // The font's bytes, with its offset table at `base` of a larger file.
    std::vector<uint8_t> build(uint32_t base = 0) const
    {
        Bytes out;
        out.u32(m_version).u16(uint32_t(m_tables.size())).u16(0).u16(0).u16(0);
        uint32_t at = base + 12 + 16 * uint32_t(m_tables.size());
        std::vector<uint32_t> offsets;
        for (const Table& t : m_tables) {
            offsets.push_back(at);
            const uint32_t offset = t.recordedOffset >= 0 ? uint32_t(t.recordedOffset) : at;
            const uint32_t length = t.recordedLength >= 0 ? uint32_t(t.recordedLength) : uint32_t(t.bytes.size());
            out.tag(t.tag.c_str()).u32(0).u32(offset).u32(length);
            at += (uint32_t(t.bytes.size()) + 3) & ~3u;
        }
        for (const Table& t : m_tables) {
            out.append(t.bytes);
            out.zeros(((t.bytes.size() + 3) & ~size_t(3)) - t.bytes.size());
        }
        return out;
    }

    // A 'ttcf' collection of the given fonts (each built for its position).
    static std::vector<uint8_t> collection(const std::vector<SfntBuilder>& fonts)
    {
        Bytes out;
        out.tag("ttcf").u32(0x00010000).u32(uint32_t(fonts.size()));
        uint32_t at = 12 + 4 * uint32_t(fonts.size());
        std::vector<std::vector<uint8_t>> built;
        for (const SfntBuilder& font : fonts) {
            out.u32(at);
            built.push_back(font.build(at));
            at += uint32_t(built.back().size());
        }
        for (const auto& b : built)
            out.append(b);
        return out;
    }

private:
    uint32_t m_version = 0x00010000;
    std::vector<Table> m_tables;
};

// The least 'head' a face needs.
inline std::vector<uint8_t> headTable(uint32_t unitsPerEm, uint32_t macStyle = 0, uint32_t flags = 0)
{
    Bytes head;
    head.u16(1).u16(0).u32(0x00010000).u32(0).u32(0x5F0F3CF5).u16(flags).u16(unitsPerEm).zeros(16);
    head.u16(0).u16(0).u16(unitsPerEm).u16(unitsPerEm).u16(macStyle).u16(8).u16(2).u16(0).u16(0);
    return head;
}

// A 'cmap' of the given (platform, encoding, subtable) records, each subtable
// stored once in the order given.
inline std::vector<uint8_t> cmapTable(const std::vector<std::pair<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>>>& records)
{
    Bytes out;
    out.u16(0).u16(uint32_t(records.size()));
    uint32_t at = 4 + 8 * uint32_t(records.size());
    for (const auto& [pair, bytes] : records) {
        out.u16(pair.first).u16(pair.second).u32(at);
        at += uint32_t(bytes.size());
    }
    for (const auto& [pair, bytes] : records)
        out.append(bytes);
    return out;
}

// Format 4 from segments (start, end, idDelta, idRangeOffset) and the glyph
// array; the final 0xFFFF segment is the caller's.
struct Segment {
    uint32_t start, end;
    int32_t delta;
    uint32_t rangeOffset;
};
inline std::vector<uint8_t> format4(const std::vector<Segment>& segments, const std::vector<uint32_t>& glyphs = {})
{
    Bytes out;
    const uint32_t n = uint32_t(segments.size());
    out.u16(4).u16(16 + 8 * n + 2 * uint32_t(glyphs.size())).u16(0).u16(2 * n).u16(0).u16(0).u16(0);
    for (const Segment& s : segments) out.u16(s.end);
    out.u16(0);
    for (const Segment& s : segments) out.u16(s.start);
    for (const Segment& s : segments) out.u16(uint32_t(s.delta) & 0xFFFF);
    for (const Segment& s : segments) out.u16(s.rangeOffset);
    for (uint32_t g : glyphs) out.u16(g);
    return out;
}

// A face of 'head' and 'cmap' alone.
inline SfntBuilder minimalFace(std::vector<uint8_t> cmap, uint32_t unitsPerEm = 1000)
{
    SfntBuilder font;
    font.add("cmap", std::move(cmap)).add("head", headTable(unitsPerEm));
    return font;
}

} // namespace fontengine::test

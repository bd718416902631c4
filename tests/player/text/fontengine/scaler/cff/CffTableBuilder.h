#pragma once

// Raw 'CFF ' tables for tests, including forms that no font tool writes:
// DICT bytes as given, offset sizes as given, FDSelect bytes as given.

#include <cstdint>
#include <vector>

namespace fontengine::test {

using CffBytes = std::vector<uint8_t>;

// An INDEX of the entries with the smallest offset size that holds them;
// offSizeByte, when set, is written in place of the real offset size.
inline CffBytes cffIndex(const std::vector<CffBytes>& entries, int offSizeByte = 0)
{
    CffBytes out{uint8_t(entries.size() >> 8), uint8_t(entries.size())};
    if (entries.empty())
        return out;
    size_t total = 1;
    for (const CffBytes& e : entries)
        total += e.size();
    const int offSize = total < 0x100 ? 1 : total < 0x10000 ? 2 : total < 0x1000000 ? 3 : 4;
    out.push_back(uint8_t(offSizeByte ? offSizeByte : offSize));
    uint32_t offset = 1;
    auto putOffset = [&](uint32_t v) {
        for (int i = offSize - 1; i >= 0; --i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    putOffset(offset);
    for (const CffBytes& e : entries)
        putOffset(offset += uint32_t(e.size()));
    for (const CffBytes& e : entries)
        out.insert(out.end(), e.begin(), e.end());
    return out;
}

// A DICT integer in its five-byte form, so that offsets keep their size.
inline CffBytes cffLongInteger(uint32_t v)
{
    return {29, uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

inline void append(CffBytes& to, const CffBytes& from) { to.insert(to.end(), from.begin(), from.end()); }

struct CffFontDict {
    CffBytes dict;          // Font DICT bytes besides Private
    CffBytes privateDict;   // Private DICT bytes besides Subrs
    std::vector<CffBytes> subrs;
};

struct CffTableBuilder {
    int major = 1;
    int nameCount = 1;
    bool charStringsOperator = true;
    bool privateOperator = true;
    int charStringsOffSizeByte = 0;
    CffBytes topDict; // Top DICT bytes besides the offsets
    std::vector<CffBytes> globalSubrs;
    std::vector<CffBytes> charStrings{CffBytes{14}};
    CffFontDict font;               // the Private DICT of a name-keyed font
    std::vector<CffFontDict> fdArray; // non-empty: CID-keyed
    CffBytes fdSelect;

    CffBytes build() const { return layOut(); }

private:
    static CffBytes privateWithSubrs(const CffFontDict& fd)
    {
        CffBytes p;
        if (!fd.subrs.empty()) {
            p = cffLongInteger(uint32_t(fd.privateDict.size() + 6));
            p.push_back(19);
        }
        append(p, fd.privateDict);
        return p;
    }

    // Private DICT then its Subrs, and the Private operator that finds them.
    static CffBytes placePrivate(const CffFontDict& fd, CffBytes& table)
    {
        const CffBytes p = privateWithSubrs(fd);
        CffBytes op = cffLongInteger(uint32_t(p.size()));
        append(op, cffLongInteger(uint32_t(table.size())));
        op.push_back(18);
        append(table, p);
        if (!fd.subrs.empty())
            append(table, cffIndex(fd.subrs));
        return op;
    }

    CffBytes topDictWith(uint32_t charStrings, const CffBytes& privateOp, uint32_t fdArrayAt, uint32_t fdSelectAt) const
    {
        CffBytes d;
        if (!fdArray.empty())
            append(d, {139, 139, 139, 12, 30});
        append(d, topDict);
        if (charStringsOperator) {
            append(d, cffLongInteger(charStrings));
            d.push_back(17);
        }
        if (fdArray.empty() && privateOperator)
            append(d, privateOp);
        if (!fdArray.empty()) {
            append(d, cffLongInteger(fdArrayAt));
            append(d, {12, 36});
            if (!fdSelect.empty()) {
                append(d, cffLongInteger(fdSelectAt));
                append(d, {12, 37});
            }
        }
        return d;
    }

    // Offsets are five-byte integers, so that a Top DICT of zero offsets
    // sizes the real one.
    CffBytes layOut() const
    {
        const CffBytes zeroPrivate = {29, 0, 0, 0, 0, 29, 0, 0, 0, 0, 18};
        const size_t topSize = topDictWith(0, zeroPrivate, 0, 0).size();
        CffBytes head{uint8_t(major), 0, 4, 4};
        std::vector<CffBytes> names(size_t(nameCount), CffBytes{'T'});
        append(head, cffIndex(names));
        const size_t topIndexSize = cffIndex({CffBytes(topSize)}).size();
        CffBytes rest = cffIndex({});
        append(rest, cffIndex(globalSubrs));
        CffBytes table = head;
        table.resize(head.size() + topIndexSize);
        append(table, rest);
        const uint32_t charStringsAt = uint32_t(table.size());
        append(table, cffIndex(charStrings, charStringsOffSizeByte));
        CffBytes privateOp;
        uint32_t fdArrayAt = 0, fdSelectAt = 0;
        if (fdArray.empty()) {
            privateOp = placePrivate(font, table);
        } else {
            fdSelectAt = uint32_t(table.size());
            append(table, fdSelect);
            std::vector<CffBytes> dicts;
            for (const CffFontDict& fd : fdArray) {
                CffBytes d = fd.dict;
                append(d, placePrivate(fd, table));
                dicts.push_back(d);
            }
            fdArrayAt = uint32_t(table.size());
            append(table, cffIndex(dicts));
        }
        const CffBytes top = topDictWith(charStringsAt, privateOp, fdArrayAt, fdSelectAt);
        const CffBytes topIndex = cffIndex({top});
        std::copy(topIndex.begin(), topIndex.end(), table.begin() + long(head.size()));
        return table;
    }
};

} // namespace fontengine::test

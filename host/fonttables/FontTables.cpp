/*
 * Finds font files by the names in their 'name' tables and hands out their raw tables. The places
 * given to configure are walked at the first query, which fills maps from names to a path and a
 * face index. createFont takes a name through the aliases and those maps, then reopens the file
 * for its table directory; table bytes are read when copyTableForTag asks for them. Queries take
 * m_lock and call indexPlaces before they look at the maps, while indexPlaces and indexFile rely
 * on the caller holding that lock.
 */
#include "host/fonttables/FontTables.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

namespace host {

namespace {

FontTables g_processTables;
std::atomic<FontTables*> g_installed{nullptr};

// The device's PostScript (or family) names and the fonts of this machine
// that stand for them.
struct Alias {
    const char* device;
    const char* installed;
};
// The right-hand names are looked up in m_faces, so they must match a full or PostScript name
// inside a font, not a file name.
const Alias kAliases[] = {
    {"ArialMT", "LiberationSans"},
    {"Arial-BoldMT", "LiberationSans-Bold"},
    {"Arial-ItalicMT", "LiberationSans-Italic"},
    {"Arial-BoldItalicMT", "LiberationSans-BoldItalic"},
    {"Helvetica", "LiberationSans"},
    {"Helvetica-Bold", "LiberationSans-Bold"},
    {"Helvetica-Oblique", "LiberationSans-Italic"},
    {"Helvetica-BoldOblique", "LiberationSans-BoldItalic"},
    {"TimesNewRomanPSMT", "LiberationSerif"},
    {"TimesNewRomanPS-BoldMT", "LiberationSerif-Bold"},
    {"TimesNewRomanPS-ItalicMT", "LiberationSerif-Italic"},
    {"TimesNewRomanPS-BoldItalicMT", "LiberationSerif-BoldItalic"},
    {"Courier", "LiberationMono"},
    {"Courier-Bold", "LiberationMono-Bold"},
    {"Courier-Oblique", "LiberationMono-Italic"},
    {"Courier-BoldOblique", "LiberationMono-BoldItalic"},
    {"CourierNewPSMT", "LiberationMono"},
    {"CourierNewPS-BoldMT", "LiberationMono-Bold"},
    {"CourierNewPS-ItalicMT", "LiberationMono-Italic"},
    {"CourierNewPS-BoldItalicMT", "LiberationMono-BoldItalic"},
    {"STHeitiSC-Light", "NotoSansCJKsc-Regular"},
    {"STHeitiSC-Medium", "NotoSansCJKsc-Bold"},
    {"STHeitiTC-Light", "NotoSansCJKtc-Regular"},
    {"STHeitiTC-Medium", "NotoSansCJKtc-Bold"},
    {"STHeitiJ-Light", "NotoSansCJKjp-Regular"},
    {"STHeitiJ-Medium", "NotoSansCJKjp-Bold"},
    {"STHeitiK-Light", "NotoSansCJKkr-Regular"},
    {"STHeitiK-Medium", "NotoSansCJKkr-Bold"},
    {"HiraKakuProN-W3", "NotoSansCJKjp-Regular"},
    {"HiraKakuProN-W6", "NotoSansCJKjp-Bold"},
    {"AppleSDGothicNeo-Regular", "NotoSansCJKkr-Regular"},
    {"Thonburi", "NotoSansThai-Regular"},
    {"Thonburi-Bold", "NotoSansThai-Bold"},
    {"GeezaPro", "NotoNaskhArabic-Regular"},
    {"GeezaPro-Bold", "NotoNaskhArabic-Bold"},
    {"ArialHebrew", "NotoSansHebrew-Regular"},
    {"ArialHebrew-Bold", "NotoSansHebrew-Bold"},
    {"Bangla Sangam MN", "NotoSansBengali-Regular"},
    {"Gurmukhi MN", "NotoSansGurmukhi-Regular"},
    {"Gujarati Sangam MN", "NotoSansGujarati-Regular"},
    {"Oriya Sangam MN", "NotoSansOriya-Regular"},
    {"Tamil Sangam MN", "NotoSansTamil-Regular"},
    {"Telugu Sangam MN", "NotoSansTelugu-Regular"},
    {"Kannada Sangam MN", "NotoSansKannada-Regular"},
    {"Malayalam Sangam MN", "NotoSansMalayalam-Regular"},
    {"Devanagari Sangam MN", "NotoSansDevanagari-Regular"},
    {"ArialUnicodeMS", "DejaVuSans"},
};

constexpr uint32_t kCollectionTag = 0x74746366; // 'ttcf'
constexpr uint32_t kNameTag = 0x6E616D65;       // 'name'
constexpr uint16_t kFamilyName = 1;
constexpr uint16_t kFullName = 4;
constexpr uint16_t kPostScriptName = 6;

// Holds one open file for the length of a scope. Copying is deleted because two owners would close
// the same handle twice. A failed open leaves a null handle that read does not test, so isOpen
// comes first.
class FontFile {
public:
    explicit FontFile(const std::string& path) : m_file(std::fopen(path.c_str(), "rb")) {}
    ~FontFile()
    {
        if (m_file)
            std::fclose(m_file);
    }
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    bool isOpen() const { return m_file != nullptr; }

    // A short read counts as failure, so after true the caller may index out up to length. After
    // false the content of out means nothing.
    bool read(uint64_t offset, uint32_t length, std::vector<uint8_t>& out)
    {
        out.resize(length);
        if (std::fseek(m_file, static_cast<long>(offset), SEEK_SET) != 0)
            return false;
        return std::fread(out.data(), 1, length, m_file) == length;
    }

private:
    std::FILE* m_file;
};

// Font files store numbers high byte first: the bytes 0x01 0x02 give 258. Neither reader checks
// bounds, so the caller makes sure that the whole number lies inside b.
uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }
uint32_t u32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Writes one code point as one to four bytes, six bits in each trailing byte. U+00E9 takes the
// second branch: 0xC0 | 3 gives 0xC3, and 0x80 | 0x29 gives 0xA9.
void appendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 to UTF-8; false for a lone surrogate, so that no malformed name
// ever aliases another.
bool utf16ToUtf8(const uint16_t* units, size_t count, std::string& out)
{
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // The increment consumes the low half of the pair. For 0xD83D 0xDE00 the sum is
            // 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // out may already hold the text before the bad unit, so callers drop it on false.
            return false;
        }
        appendUtf8(out, c);
    }
    return true;
}

// The face's table records, read from its directory at the given offset.
bool readDirectory(FontFile& file, uint32_t offset, std::vector<FontTableRecord>& tables)
{
    std::vector<uint8_t> header;
    if (!file.read(offset, 12, header))
        return false;
    uint16_t count = u16(header, 4);
    std::vector<uint8_t> records;
    if (!file.read(offset + 12, count * 16u, records))
        return false;
    // A record is 16 bytes: tag, checksum, offset, length. The checksum at byte 4 is skipped. The
    // offsets count from the start of the file, even inside a collection, so they go to read
    // unchanged.
    for (uint16_t i = 0; i < count; ++i)
        tables.push_back({u32(records, i * 16u), u32(records, i * 16u + 8), u32(records, i * 16u + 12)});
    return true;
}

// The face directories of a file: one, or those a collection lists.
std::vector<uint32_t> faceOffsets(FontFile& file)
{
    std::vector<uint8_t> header;
    if (!file.read(0, 12, header))
        return {};
    // A file that is not a collection holds a single face, whose directory starts at byte 0.
    if (u32(header, 0) != kCollectionTag)
        return {0};
    uint32_t count = u32(header, 8);
    std::vector<uint8_t> offsets;
    // The limit is tested before the multiplication: a count of 0x40000001 would wrap to a length
    // of 4, and the loop below would run past the buffer.
    if (count > 4096 || !file.read(12, count * 4, offsets))
        return {};
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(u32(offsets, i * 4u));
    return out;
}

std::string decodeName(const std::vector<uint8_t>& table, uint16_t platform, size_t at, uint16_t length)
{
    std::string out;
    if (platform == 3 || platform == 0) {
        std::vector<uint16_t> units;
        // Two bytes make a unit, and an odd last byte is dropped: a length of 5 gives two units.
        for (size_t i = 0; i + 1 < length; i += 2)
            units.push_back(u16(table, at + i));
        if (!utf16ToUtf8(units.data(), units.size(), out))
            return {};
        return out;
    }
    for (size_t i = 0; i < length; ++i)
        appendUtf8(out, table[at + i]);
    return out;
}

// The names of the kinds asked for that a face's 'name' table gives it.
std::vector<std::string> namesOfKinds(FontFile& file, const std::vector<FontTableRecord>& tables, uint16_t kind,
                                      uint16_t otherKind)
{
    std::vector<std::string> names;
    for (const FontTableRecord& record : tables) {
        std::vector<uint8_t> table;
        // The header fields read below need 6 bytes, so a shorter table is passed over before it
        // is read.
        if (record.tag != kNameTag || record.length < 6 || !file.read(record.offset, record.length, table))
            continue;
        uint16_t count = u16(table, 2);
        size_t strings = u16(table, 4);
        // The size test stops at the last record that fits whole, whatever the count claims. A
        // table of 30 bytes yields at most two records, since 6 + 2 * 12 = 30.
        for (uint16_t i = 0; i < count && 6 + i * 12u + 12 <= table.size(); ++i) {
            size_t at = 6 + i * 12u;
            uint16_t platform = u16(table, at), nameId = u16(table, at + 6);
            uint16_t length = u16(table, at + 8);
            // String offsets count from the storage area, whose own start the table header gives.
            size_t start = strings + u16(table, at + 10);
            bool readable = platform == 3 || platform == 0 || (platform == 1 && u16(table, at + 2) == 0);
            if ((nameId != kind && nameId != otherKind) || !readable || start + length > table.size())
                continue;
            std::string name = decodeName(table, platform, start, length);
            if (!name.empty())
                names.push_back(name);
        }
    }
    return names;
}

// The case must match a listed suffix, so "a.Ttf" is not taken.
bool hasFontSuffix(const std::string& path)
{
    for (const char* suffix : {".ttf", ".otf", ".ttc", ".otc", ".TTF", ".OTF", ".TTC"}) {
        size_t n = std::char_traits<char>::length(suffix);
        if (path.size() > n && path.compare(path.size() - n, n, suffix) == 0)
            return true;
    }
    return false;
}

// A place that is itself a file is taken whatever its suffix; the suffix filter applies to what is
// found inside folders. A place that does not exist adds nothing.
void listFiles(const std::string& place, std::vector<std::string>& out, int depth)
{
    struct stat info;
    if (stat(place.c_str(), &info) != 0)
        return;
    if (!S_ISDIR(info.st_mode)) {
        out.push_back(place);
        return;
    }
    // stat follows symbolic links, so a link back to a parent folder would recurse without this
    // limit.
    if (depth > 8)
        return;
    DIR* folder = opendir(place.c_str());
    if (!folder)
        return;
    std::vector<std::string> entries;
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            entries.push_back(place + "/" + name);
    }
    closedir(folder);
    // readdir promises no order, and the first font to carry a name keeps it. Sorting makes the
    // same folder contents give the same winner.
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries) {
        if (stat(entry.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            listFiles(entry, out, depth + 1);
        else if (hasFontSuffix(entry))
            out.push_back(entry);
    }
}

} // namespace

void FontTablesObject::release()
{
    // fetch_sub returns the count before the subtraction, so 1 means that this was the last
    // reference. The acquire half makes the other threads' earlier writes visible before the
    // delete.
    if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

std::string FontTables::aliasOf(const std::string& name)
{
    for (const Alias& alias : kAliases) {
        if (name == alias.device)
            return alias.installed;
    }
    return name;
}

// Nothing is read here: the next query rebuilds the index from the new places. Faces that
// addFontFile added are forgotten as well.
void FontTables::configure(std::vector<std::string> places)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_places = std::move(places);
    m_indexed = false;
    m_faces.clear();
    m_families.clear();
    m_familyFaces.clear();
}

std::vector<std::string> FontTables::familyNames()
{
    std::lock_guard<std::mutex> hold(m_lock);
    indexPlaces();
    return {m_families.begin(), m_families.end()};
}

std::vector<std::string> FontTables::faceNamesOfFamily(const std::string& family)
{
    std::lock_guard<std::mutex> hold(m_lock);
    indexPlaces();
    // find is used because operator[] would add an empty entry for an unknown family.
    auto found = m_familyFaces.find(family);
    return found == m_familyFaces.end() ? std::vector<std::string>() : found->second;
}

std::optional<FontTables::FileNames> FontTables::addFontFile(const std::string& path)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The places go first, so their fonts keep a name that the added file also carries.
    indexPlaces();
    return indexFile(path);
}

// Returns the names of the first face that has both a family and a PostScript name, or nothing
// when the file does not open or no face has both. A face that lacks one of them can still be
// found through m_faces.
std::optional<FontTables::FileNames> FontTables::indexFile(const std::string& path)
{
    FontFile file(path);
    if (!file.isOpen())
        return std::nullopt;
    std::optional<FileNames> first;
    std::vector<uint32_t> offsets = faceOffsets(file);
    // The index is the face's position in the file, so it advances past faces whose directory
    // cannot be read. createFont uses it on a fresh list of offsets.
    for (uint32_t index = 0; index < offsets.size(); ++index) {
        std::vector<FontTableRecord> tables;
        if (!readDirectory(file, offsets[index], tables))
            continue;
        // The first font to carry a name keeps it.
        for (const std::string& name : namesOfKinds(file, tables, kFullName, kPostScriptName))
            m_faces.emplace(name, Face{path, index});
        const std::vector<std::string> families = namesOfKinds(file, tables, kFamilyName, kFamilyName);
        for (const std::string& family : families)
            m_families.insert(family);
        const std::vector<std::string> postScript = namesOfKinds(file, tables, kPostScriptName, kPostScriptName);
        if (families.empty() || postScript.empty())
            continue;
        // A face is listed once under each family it names, whatever the
        // platforms of its 'name' table repeat.
        for (const std::string& family : std::set<std::string>(families.begin(), families.end())) {
            std::vector<std::string>& faces = m_familyFaces[family];
            if (std::find(faces.begin(), faces.end(), postScript.front()) == faces.end())
                faces.push_back(postScript.front());
        }
        if (!first)
            first = FileNames{families.front(), postScript.front()};
    }
    return first;
}

void FontTables::indexPlaces()
{
    if (m_indexed)
        return;
    std::vector<std::string> files;
    for (const std::string& place : m_places)
        listFiles(place, files, 0);
    // The result is ignored, so a file that cannot be read does not stop the others from being
    // indexed.
    for (const std::string& file : files)
        indexFile(file);
    m_indexed = true;
}

// The length counts UTF-16 units, not bytes. Null comes back for an empty or malformed name, an
// unknown one, or a file that can no longer be read.
PlatformFont* FontTables::createFont(const uint16_t* name, int32_t length)
{
    std::string text;
    if (!name || length <= 0 || !utf16ToUtf8(name, static_cast<size_t>(length), text))
        return nullptr;
    std::lock_guard<std::mutex> hold(m_lock);
    indexPlaces();
    auto found = m_faces.find(aliasOf(text));
    if (found == m_faces.end())
        return nullptr;
    FontFile file(found->second.path);
    if (!file.isOpen())
        return nullptr;
    std::vector<uint32_t> offsets = faceOffsets(file);
    std::vector<FontTableRecord> tables;
    // The file may have changed since it was indexed, so the stored index is checked against the
    // new list before it is used.
    if (found->second.index >= offsets.size() || !readDirectory(file, offsets[found->second.index], tables))
        return nullptr;
    return new PlatformFont(found->second.path, std::move(tables));
}

FontTagList* FontTables::copyTableTags(PlatformFont* font)
{
    if (!font)
        return nullptr;
    std::vector<uint32_t> tags;
    for (const FontTableRecord& record : font->tables())
        tags.push_back(record.tag);
    return new FontTagList(std::move(tags));
}

// The file is opened again for each request, so the font's path must still lead to it. Null stands
// both for a tag the font does not have and for a failed read.
FontTableData* FontTables::copyTableForTag(PlatformFont* font, uint32_t tag)
{
    if (!font)
        return nullptr;
    for (const FontTableRecord& record : font->tables()) {
        if (record.tag != tag)
            continue;
        FontFile file(font->path());
        std::vector<uint8_t> bytes;
        if (!file.isOpen() || !file.read(record.offset, record.length, bytes))
            return nullptr;
        return new FontTableData(std::move(bytes));
    }
    return nullptr;
}

FontTables& FontTables::current()
{
    // The acquire pairs with the release in install, so a thread that sees the pointer also sees
    // what was written to the object before it was installed.
    FontTables* tables = g_installed.load(std::memory_order_acquire);
    return tables ? *tables : g_processTables;
}

// The pointer is stored without taking ownership, so the object must outlive its use through
// current(). Passing null brings the process-wide tables back.
void FontTables::install(FontTables* tables)
{
    g_installed.store(tables, std::memory_order_release);
}

} // namespace host

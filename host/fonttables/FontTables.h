#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace host {

// Objects handed out by the font tables are counted: each create or copy is
// one count, given back with release.
class FontTablesObject {
public:
    void retain() { m_count.fetch_add(1, std::memory_order_relaxed); }
    void release();

protected:
    virtual ~FontTablesObject() = default;

private:
    std::atomic<int32_t> m_count{1};
};

// A table's bytes as they are in the font file.
class FontTableData final : public FontTablesObject {
public:
    explicit FontTableData(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    const uint8_t* bytes() const { return m_bytes.data(); }
    int64_t length() const { return static_cast<int64_t>(m_bytes.size()); }

private:
    std::vector<uint8_t> m_bytes;
};

class FontTagList final : public FontTablesObject {
public:
    explicit FontTagList(std::vector<uint32_t> tags) : m_tags(std::move(tags)) {}
    int64_t count() const { return static_cast<int64_t>(m_tags.size()); }
    uint32_t at(int64_t index) const { return m_tags[static_cast<size_t>(index)]; }

private:
    std::vector<uint32_t> m_tags;
};

struct FontTableRecord {
    uint32_t tag;
    uint32_t offset;
    uint32_t length;
};

// One face of an installed font file.
class PlatformFont final : public FontTablesObject {
public:
    PlatformFont(std::string path, std::vector<FontTableRecord> tables)
        : m_path(std::move(path)), m_tables(std::move(tables))
    {
    }
    const std::string& path() const { return m_path; }
    const std::vector<FontTableRecord>& tables() const { return m_tables; }

private:
    std::string m_path;
    std::vector<FontTableRecord> m_tables;
};

// The installed fonts. Names are matched exactly against the PostScript and
// full names of the fonts' 'name' tables, after the alias map has turned the
// device's own PostScript names into those of the fonts installed here; a
// name never serves as a path.
class FontTables {
public:
    virtual ~FontTables() = default;

    // The face called so (UTF-16), or null.
    virtual PlatformFont* createFont(const uint16_t* name, int32_t length);
    // The face's table tags, or null.
    virtual FontTagList* copyTableTags(PlatformFont* font);
    // The table's bytes, or null when the face has no such table.
    virtual FontTableData* copyTableForTag(PlatformFont* font, uint32_t tag);

    // Where the fonts are: files or folders (searched with their
    // sub-folders). Unset, /usr/share/fonts.
    void configure(std::vector<std::string> places);
    // The installed name a device name stands for, or the name itself.
    static std::string aliasOf(const std::string& name);
    // The family names the installed faces give in their 'name' tables,
    // each once, in byte order.
    std::vector<std::string> familyNames();
    // The PostScript names of the installed faces of a family, in the order
    // of their files.
    std::vector<std::string> faceNamesOfFamily(const std::string& family);

    // The family and PostScript names of a font file's first face.
    struct FileNames {
        std::string family;
        std::string face;
    };
    // A font file the application brings: its faces are found by name from
    // then on, like the installed ones. None when it holds no named face.
    std::optional<FileNames> addFontFile(const std::string& path);

    static FontTables& current();
    // Tables that outlive their use; null brings the process's own back.
    static void install(FontTables* tables);

private:
    struct Face {
        std::string path;
        uint32_t index;
    };
    void indexPlaces();
    // The names of the file's first face, when it has any.
    std::optional<FileNames> indexFile(const std::string& path);

    std::mutex m_lock;
    std::vector<std::string> m_places{"/usr/share/fonts"};
    bool m_indexed = false;
    std::map<std::string, Face> m_faces;
    std::set<std::string> m_families;
    std::map<std::string, std::vector<std::string>> m_familyFaces;
};

} // namespace host

#pragma once

#include <map>
#include <optional>
#include <string>

namespace host {

// A localised strings table of a bundle: a file of UTF-16 text (a byte
// order mark tells the order; big-endian without one) holding entries
// "key" = "value"; with comments between them. Keys and values are quoted
// strings with backslash escapes (\n, \t, \", \\, \U and four hex digits,
// octal digits) or bare words; an entry without "= value" maps its key to
// itself. Text is kept as UTF-8.
class StringsTable {
public:
    // None when the file cannot be read or is not such a table.
    static std::optional<StringsTable> readFile(const std::string& path);
    static std::optional<StringsTable> parse(const std::u16string& text);

    const std::string* find(const std::string& key) const;
    size_t size() const { return m_entries.size(); }

private:
    std::map<std::string, std::string> m_entries;
};

} // namespace host

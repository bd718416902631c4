#pragma once

// The runtime's own interface texts (the labels of editing commands), read
// from the "ContentUIText.xml" resource on the first lookup. A load that
// fails leaves the table unloaded, so the next lookup tries again. The file
// operations are the platform's.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>


namespace razuvez {
class String;
}

namespace coreplayer {

class CorePlayer;

class UITextTable {
public:
    // The process's table, made on first use with the player that asked;
    // the runtime's destruction deletes it.
    static UITextTable* instance(CorePlayer* player);

    virtual ~UITextTable() = default;
    UITextTable(const UITextTable&) = delete;
    UITextTable& operator=(const UITextTable&) = delete;

    // The text of the name; empty for a name the file does not give.
    std::string_view lookup(razuvez::String* name);
    std::string_view lookup(const std::string& name);
    bool isLoaded() const { return m_loaded; }

protected:
    explicit UITextTable(CorePlayer* player) : m_player(player) {}

    CorePlayer* player() const { return m_player; }
    // The resource's path; false when there is none.
    virtual bool locateFile(std::string& path) = 0;
    // The file's size; false when it cannot be had.
    virtual bool fileSize(const std::string& path, int64_t& size) = 0;
    // The bytes read into the buffer; 0 when the capacity is below the
    // file's size or the read fails.
    virtual int64_t readFile(const std::string& path, uint8_t* buffer, int64_t capacity) = 0;

private:
    bool load();
    bool parse(const std::string& utf8);

    CorePlayer* m_player;
    std::map<std::string, std::string> m_texts;
    bool m_loaded = false;
};

} // namespace coreplayer

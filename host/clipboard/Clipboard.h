#pragma once

// The system clipboard as the player sees it. The phone's keeps nothing:
// its writes are dropped, its reads find no text. A process that wants
// copy and paste between its own fields installs an InProcessClipboard.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace host {

class Clipboard {
public:
    // The first content version whose text is UTF-8.
    static constexpr int32_t kUnicodeVersion = 6;

    virtual ~Clipboard() = default;

    virtual void clear() {}
    // Narrow text of content of that version: bytes before 6, UTF-8 from 6.
    // It replaces all the board held, rich text too.
    virtual void setPlainText(const std::string& text, int32_t swfVersion) {}
    virtual void setRichAndPlainText(const std::string& richUtf8, const std::string& plain, int32_t swfVersion) {}
    // The plain text as content of the version reads it; none when empty.
    virtual std::optional<std::string> plainText(int32_t swfVersion) const { return std::nullopt; }
    virtual std::optional<std::string> richText() const { return std::nullopt; }
    virtual bool hasText() const { return false; }
    // Whether text given to it can be read back.
    virtual bool storesText() const { return false; }

    static Clipboard& current();
    // A clipboard that outlives its use; null brings the phone's back.
    static void install(Clipboard* clipboard);
    // A board of its own that no other program sees, gone with its owner
    // (what a drag carries).
    static std::unique_ptr<Clipboard> makePrivate();

protected:
    // Content's text as a board keeps it, UTF-8, and back.
    static std::string toBoardText(const std::string& text, int32_t swfVersion);
    static std::string fromBoardText(const std::string& text, int32_t swfVersion);
};

// Keeps the last text it was given, as UTF-8 (old content's bytes read in
// the system code page), for every reader of the
// process.
class InProcessClipboard final : public Clipboard {
public:
    void clear() override;
    void setPlainText(const std::string& text, int32_t swfVersion) override;
    void setRichAndPlainText(const std::string& richUtf8, const std::string& plain, int32_t swfVersion) override;
    std::optional<std::string> plainText(int32_t swfVersion) const override;
    std::optional<std::string> richText() const override;
    bool hasText() const override { return m_plain && !m_plain->empty(); }
    bool storesText() const override { return true; }

private:
    std::optional<std::string> m_plain;
    std::optional<std::string> m_rich;
};

} // namespace host

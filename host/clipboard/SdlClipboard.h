#pragma once

// The desktop's system clipboard (the X11 clipboard selection) through
// SDL's video subsystem: what another program copied is what a field
// pastes and script reads, and what they put there the other program
// pastes. Text from another program is outside data: only valid UTF-8 of
// at most the set number of bytes is taken; anything else reads as no
// text. Rich text never leaves the process: it is kept beside the text it
// was copied with, and dropped once the board holds another text.
//
// The selection is answered while SDL's events are pumped (the shell's
// window loop does it), as X11 makes its owner serve every paste.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "host/clipboard/Clipboard.h"

namespace host {

class SdlUse;

class SdlClipboard final : public Clipboard {
public:
    static constexpr size_t kDefaultMaxTextBytes = size_t(16) << 20;

    // None, with SDL's reason in error, when its video would not start.
    static std::unique_ptr<SdlClipboard> open(std::string* error, size_t maxTextBytes = kDefaultMaxTextBytes);
    ~SdlClipboard() override;

    void clear() override;
    void setPlainText(const std::string& text, int32_t swfVersion) override;
    void setRichAndPlainText(const std::string& richUtf8, const std::string& plain, int32_t swfVersion) override;
    std::optional<std::string> plainText(int32_t swfVersion) const override;
    std::optional<std::string> richText() const override;
    bool hasText() const override { return boardText().has_value(); }
    bool storesText() const override { return true; }

    // Whether the bytes are UTF-8 that a reader may take.
    static bool isValidUtf8(const std::string& bytes);

private:
    SdlClipboard(std::unique_ptr<SdlUse> use, size_t maxTextBytes);
    // The board's text when it is one to take; none when empty, too long
    // or not UTF-8.
    std::optional<std::string> boardText() const;
    void putBoardText(const std::string& utf8);

    std::unique_ptr<SdlUse> m_use;
    size_t m_maxTextBytes;
    // The rich text of the last copy and the text copied with it.
    std::optional<std::string> m_rich;
    std::string m_richPlain;
};

} // namespace host

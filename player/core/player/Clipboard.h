#pragma once

// The platform side of a script clipboard: the general one is the system's
// board, a private one (what a drag carries) a board of its own. Of all
// formats only text reaches a board: it is stored, read, listed and
// cleared under "vyr:text"; every other format finds nothing.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace host {
class Clipboard;
}

namespace coreplayer {

class Clipboard {
public:
    static constexpr std::string_view kTextFormat = "vyr:text";

    explicit Clipboard(bool isPrivate);
    virtual ~Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    bool isPrivate() const { return m_private != nullptr; }
    // False once the drag that carried the clipboard ended.
    bool alive() const { return m_alive; }
    void markDead() { m_alive = false; }
    bool canReadContents() const { return m_canReadContents; }
    bool canWriteContents() const { return m_canWriteContents; }
    // Set while the owner's deferred handler runs or the owner goes away:
    // clearing then does nothing.
    bool handlerRunning() const { return m_handlerRunning; }
    void setHandlerRunning(bool running) { m_handlerRunning = running; }

    bool supportsFilePromise() const { return false; }
    bool hasText() const;
    void clear();
    void clearData(std::string_view format);
    // Whether a deferred handler of the format is kept: only text's is.
    bool keepsHandlerFor(std::string_view format) const { return isTextFormat(format); }
    // The board's text; empty when it holds none.
    std::string text() const;
    void putText(const std::string& text);

    // Whether the format names text ("vyr:text" and anything it begins).
    static bool isTextFormat(std::string_view format) { return format.substr(0, kTextFormat.size()) == kTextFormat; }

private:
    host::Clipboard& board() const;

    // Null for the general clipboard, whose board is the system's.
    std::unique_ptr<host::Clipboard> m_private;
    bool m_alive = true;
    bool m_canReadContents = true;
    bool m_canWriteContents = true;
    bool m_handlerRunning = false;
};

} // namespace coreplayer

/*
 * Chooses the process's clipboard and implements the one that keeps text in memory. Text is
 * converted on the way in and out by the version of the content that writes or reads it, so old
 * and new content can exchange it.
 */
#include "host/clipboard/Clipboard.h"

#include <atomic>

#include "host/codepage/CodePage.h"

namespace host {

namespace {

// The player's encoding id of the system code page.
constexpr int kSystemCodePage = 6;

Clipboard g_phoneClipboard;
std::atomic<Clipboard*> g_installed{nullptr};

} // namespace

Clipboard& Clipboard::current()
{
    Clipboard* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : g_phoneClipboard;
}

// Not owned: the clipboard must stay alive until another, or null, is installed.
void Clipboard::install(Clipboard* clipboard) { g_installed.store(clipboard, std::memory_order_release); }

std::unique_ptr<Clipboard> Clipboard::makePrivate() { return std::make_unique<InProcessClipboard>(); }

std::string Clipboard::toBoardText(const std::string& text, int32_t swfVersion)
{
    // Version 6 text passes unchanged; version 5 text is turned from the code page into UTF-8.
    return swfVersion >= kUnicodeVersion ? text : codePageToUtf8(text.c_str(), kSystemCodePage, false);
}

std::string Clipboard::fromBoardText(const std::string& text, int32_t swfVersion)
{
    return swfVersion >= kUnicodeVersion ? text : utf8ToSystemCodePage(text.c_str());
}

void InProcessClipboard::clear()
{
    m_plain.reset();
    m_rich.reset();
}

void InProcessClipboard::setPlainText(const std::string& text, int32_t swfVersion)
{
    m_plain = toBoardText(text, swfVersion);
    // Otherwise rich text of an earlier copy would stand beside the new plain text.
    m_rich.reset();
}

void InProcessClipboard::setRichAndPlainText(const std::string& richUtf8, const std::string& plain, int32_t swfVersion)
{
    // Has to come first, because it drops the rich text.
    setPlainText(plain, swfVersion);
    m_rich = richUtf8;
}

std::optional<std::string> InProcessClipboard::plainText(int32_t swfVersion) const
{
    // Empty text counts as none, in agreement with hasText().
    if (!m_plain || m_plain->empty())
        return std::nullopt;
    return fromBoardText(*m_plain, swfVersion);
}

std::optional<std::string> InProcessClipboard::richText() const { return m_rich; }

} // namespace host

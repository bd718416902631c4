/*
 * Moves text between the player and the desktop clipboard through SDL. A write is turned into
 * board form by toBoardText and handed to SDL; a read passes boardText's checks and then
 * fromBoardText. Rich text stays in this object beside the board text it was copied with, and
 * richText gives it out only while the board still holds that text.
 */
#include "host/clipboard/SdlClipboard.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <cstdio>

#include "host/sdl/SdlSubsystems.h"

namespace host {

std::unique_ptr<SdlClipboard> SdlClipboard::open(std::string* error, size_t maxTextBytes)
{
    auto use = std::make_unique<SdlUse>(SdlSubsystems::User::kWindow, error);
    if (!use->started())
        return nullptr;
    return std::unique_ptr<SdlClipboard>(new SdlClipboard(std::move(use), maxTextBytes));
}

SdlClipboard::SdlClipboard(std::unique_ptr<SdlUse> use, size_t maxTextBytes)
    : m_use(std::move(use)), m_maxTextBytes(maxTextBytes)
{
}

SdlClipboard::~SdlClipboard() = default;

// Bytes E2 82 AC take two followers: the point grows from 2 to 0x82 to 0x20AC, above the least
// 0x800, and pass. C0 80 comes to 0, under 0x80, and fails.
bool SdlClipboard::isValidUtf8(const std::string& bytes)
{
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = at + bytes.size();
    while (at < end) {
        const unsigned char lead = *at;
        int follow = 0;
        uint32_t point = lead;
        uint32_t least = 0;
        if (lead < 0x80) {
            ++at;
            continue;
        } else if ((lead & 0xe0) == 0xc0) {
            follow = 1, point = lead & 0x1f, least = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            follow = 2, point = lead & 0x0f, least = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            follow = 3, point = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // A character cut off by the end of the text fails here, before at[i] could read past it.
        if (end - at <= follow)
            return false;
        for (int i = 1; i <= follow; ++i) {
            if ((at[i] & 0xc0) != 0x80)
                return false;
            point = (point << 6) | (at[i] & 0x3f);
        }
        // Overlong forms, surrogates and points past the last are no text.
        if (point < least || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
            return false;
        at += follow + 1;
    }
    return true;
}

std::optional<std::string> SdlClipboard::boardText() const
{
    char* held = SDL_GetClipboardText();
    if (!held)
        return std::nullopt;
    const size_t length = std::strlen(held);
    std::optional<std::string> text;
    // SDL reports a failed read as an empty string, so that too becomes no text.
    if (length != 0 && length <= m_maxTextBytes)
        text.emplace(held, length);
    SDL_free(held);
    if (text && !isValidUtf8(*text))
        text.reset();
    return text;
}

void SdlClipboard::putBoardText(const std::string& utf8)
{
    if (SDL_SetClipboardText(utf8.c_str()) != 0)
        std::fprintf(stderr, "vyr: the clipboard kept no text: %s\n", SDL_GetError());
}

void SdlClipboard::clear()
{
    m_rich.reset();
    putBoardText("");
}

void SdlClipboard::setPlainText(const std::string& text, int32_t swfVersion)
{
    m_rich.reset();
    putBoardText(toBoardText(text, swfVersion));
}

void SdlClipboard::setRichAndPlainText(const std::string& richUtf8, const std::string& plain, int32_t swfVersion)
{
    // Kept in board form, because richText compares it with what boardText reads back.
    m_richPlain = toBoardText(plain, swfVersion);
    putBoardText(m_richPlain);
    m_rich = richUtf8;
}

std::optional<std::string> SdlClipboard::plainText(int32_t swfVersion) const
{
    const std::optional<std::string> text = boardText();
    if (!text)
        return std::nullopt;
    return fromBoardText(*text, swfVersion);
}

std::optional<std::string> SdlClipboard::richText() const
{
    // An empty optional equals no string, so a board without usable text never brings the rich
    // text out.
    if (!m_rich || boardText() != m_richPlain)
        return std::nullopt;
    return m_rich;
}

} // namespace host

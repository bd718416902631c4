/*
 * Replaces a field's whole content with HTML or plain text and answers small questions about how
 * the text ends. importHtmlText settles how the text is to be read and whether anything changed,
 * clears the old characters, then runs HtmlTextImporter or passes the bytes through
 * insertNarrowText and narrowToUnits to insertText. The flags m_importingHtml and
 * m_settingPlainText are raised around that step because insertText reads them. finishImport must
 * come last, as it fits the saved selection and the scroll position to the new length.
 */
#include <cstring>
#include <optional>

#include "player/core/net/ActiveMovieScope.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/TextEncodings.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/field/HtmlTextImporter.h"
#include "player/text/field/RichEditField.h"
#include "player/text/field/TextBreakRules.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

namespace {

bool isWhitespaceUnit(uint16_t code) { return code == '\t' || code == '\n' || code == '\r' || code == ' '; }

// Byte by byte, a CR equal to an LF.
bool sameIgnoringBreakKind(const std::string& a, const char* b)
{
    const size_t length = std::strlen(b);
    // A CR LF pair still counts as two bytes, so "a\rb" matches "a\nb" but "a\r\nb" does not.
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const char x = a[i] == '\r' ? '\n' : a[i];
        const char y = b[i] == '\r' ? '\n' : b[i];
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

bool RichEditField::hasRecordData() const
{
    const SCharacter* record = m_owner ? m_owner->character() : nullptr;
    return record && record->data;
}

const EChar* RichEditField::lastChar() const
{
    // Empty lines at the end are passed over, so after "a\n" the LF is found although an empty
    // line may follow it; null means no line holds a character.
    for (int32_t i = m_lineCount - 1; i >= 0; --i) {
        if (m_lines[i]->charCount() > 0)
            return &m_lines[i]->chars()[m_lines[i]->charCount() - 1];
    }
    return nullptr;
}

bool RichEditField::endsWithLineBreak() const
{
    const EChar* last = lastChar();
    return last && isParagraphEnd(last->code);
}

bool RichEditField::endsInWhitespaceOrIsEmpty() const
{
    // Only the last line counts here, unlike in lastChar: an empty one answers true whatever the
    // lines above it hold.
    if (m_lineCount == 0 || m_lines[m_lineCount - 1]->charCount() == 0)
        return true;
    const ELine& line = *m_lines[m_lineCount - 1];
    return isWhitespaceUnit(line.chars()[line.charCount() - 1].code);
}

std::u16string RichEditField::narrowToUnits(const char* bytes, int32_t length)
{
    if (contentSwfVersion() < 6) {
        const std::vector<uint16_t> codes = TextBreakRules::legacyBytesToCodes(reinterpret_cast<const uint8_t*>(bytes), 0, length);
        return std::u16string(codes.begin(), codes.end());
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes);
    // The first pass has no output buffer and only yields the count that sizes the string; the
    // second one fills it.
    const int32_t count = decodeUtf8(data, length, nullptr, 0);
    std::u16string units(size_t(count), u'\0');
    if (count > 0)
        decodeUtf8(data, length, units.data(), count);
    return units;
}

void RichEditField::insertNarrowText(const char* bytes, int32_t length, bool typed)
{
    // Callers cast a size_t down to int32_t, so a huge length can arrive negative. Exactly -1 is
    // let through and inserts nothing, like 0.
    if (length < -1)
        TVgc::GCHeap::failTooLarge();
    if (length <= 0)
        return;
    insertText(narrowToUnits(bytes, length), typed, true);
}

void RichEditField::setPlainText(const char* text)
{
    // Nothing is compared or saved here, and m_settingPlainText is not raised, so insertText is
    // free to move the caret behind the new text.
    deleteRange(0, m_textLength);
    insertNarrowText(text, int32_t(std::strlen(text)), false);
}

bool RichEditField::importHtmlText(const char* text, bool asHtml)
{
    TVgc::TelemetrySpan span(".rend.text.set", m_player ? m_player->telemetry() : nullptr);
    bool layoutUpdated = false;
    bool html = asHtml;
    if (asHtml) {
        // A nested set would delete characters while the outer importer is still inserting them.
        if ((m_flags & kHtml) && m_importingHtml)
            return false;
        // asHtml is only the request; without the flag or a style sheet the text goes in as plain
        // text.
        html = (m_flags & kHtml) || m_styleSheet;
        const std::string current = getHtmlOrPlainText();
        const bool equal = html ? current == text : sameIgnoringBreakKind(current, text);
        if (contentSwfVersion() >= 9 && m_formatFromSelection && m_variablePath.empty()) {
            charFormat = savedCharFormat;
            paraFormat = savedParaFormat;
            m_formatFromSelection = false;
        } else {
            // Otherwise the new text would inherit the link of the current format.
            charFormat.setUrl(std::string(), false);
        }
        if (equal) {
            // Equal text is still rebuilt when the device matrix changed or no text was ever set.
            // layoutUpdated then keeps updateDeviceMatrix from running a second time below.
            if (!updateDeviceMatrix() && !m_textNeverSet)
                return false;
            layoutUpdated = true;
        }
    } else if (m_styleSheet) {
        html = true;
    }
    // The cheap length test comes before getTextRange copies the text. It sets bytes against
    // characters, so a UTF-8 "é", two bytes for one character, fails it and is set anew.
    if (!asHtml && m_selStart == 0 && m_selEnd == 0 && int64_t(std::strlen(text)) == m_textLength
               && getTextRange(0, m_textLength, "\r") == text) {
        if (!updateDeviceMatrix() && !m_textNeverSet)
            return false;
        layoutUpdated = true;
    }
    m_textNeverSet = false;
    if (m_styleSheet) {
        m_htmlSource = text;
        resetAnchorStyle();
    }
    if (!layoutUpdated)
        updateDeviceMatrix();
    const int64_t savedStart = m_selStart;
    const int64_t savedEnd = m_selEnd;
    if (m_textLength > 0) {
        setSelection(0, m_textLength, true);
        deleteRange(0, m_textLength);
        // insertText writes at m_selEnd, so the caret has to stand at 0 before the new text
        // arrives.
        setSelection(0, 0, true);
    }
    // Only the insertion format is still in use once the text is gone.
    if (m_charFormats.size() > 1)
        m_charFormats.resize(1);
    if (html) {
        m_importingHtml = true;
        // What the HTML makes (classes of its images, their loads) is the
        // field's movie's doing, whoever set the text.
        std::optional<ActiveMovieScope> scope;
        if (m_player)
            scope.emplace(*m_player, m_movie ? m_movie->securityContext() : nullptr);
        HtmlTextImporter(*this).run(text);
        m_importingHtml = false;
    } else {
        // Keeps insertText from moving the selection, which finishImport restores; finishImport
        // also lowers the flag.
        m_settingPlainText = true;
        std::string plain = text;
        for (char& c : plain)
            c = c == '\r' ? '\n' : c;
        insertNarrowText(plain.data(), int32_t(plain.size()), false);
    }
    finishImport(savedStart, savedEnd);
    return true;
}

void RichEditField::finishImport(int64_t savedStart, int64_t savedEnd)
{
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    m_scrollV = std::clamp(m_scrollV, 0, std::max(0, maxScroll()));
    m_scrollH = std::clamp(m_scrollH, 0, std::max(0, maxScrollH()));
    // A selection of 8 to 12 becomes 8 to 10 when the new text has 10 characters.
    m_selStart = std::clamp<int64_t>(savedStart, 0, m_textLength);
    m_selEnd = std::clamp<int64_t>(savedEnd, 0, m_textLength);
    if (m_scriptEvents) {
        m_lastSelStart = std::clamp<int64_t>(m_lastSelStart, 0, m_textLength);
        m_lastSelEnd = std::clamp<int64_t>(m_lastSelEnd, 0, m_textLength);
    }
    m_settingPlainText = false;
}

} // namespace coreplayer

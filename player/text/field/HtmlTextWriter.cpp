/*
 * Walks the field's cells line by line and turns them into HTML in one pass. A paragraph opens at
 * its first cell, a change of format index closes the old styles and opens the new ones, and a
 * paragraph end closes all but the TEXTFORMAT. The output, the font stack, the current format and
 * the open-element flags are members that these steps share and write does not reset, so one
 * object serves one range.
 */
#include "player/text/field/HtmlTextWriter.h"

#include <algorithm>
#include <cstdio>

#include "player/core/util/CStrings.h"
#include "player/core/util/NumberText15.h"
#include "player/core/util/TextEncodings.h"
#include "player/text/field/RichEditField.h"

namespace coreplayer {

namespace {

constexpr const char* kAlignNames[] = {"LEFT", "RIGHT", "CENTER", "JUSTIFY"};

const char* entityOf(uint16_t code)
{
    switch (code) {
    case '&': return "&amp;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return nullptr;
    }
}

// Twips are 20 to a point and the division drops the rest: 720 gives 36, 50 gives 2. Zero writes
// no attribute.
void appendPoints(std::string& out, const char* name, int32_t twips)
{
    if (twips != 0)
        out += std::string(" ") + name + "=\"" + std::to_string(twips / 20) + "\"";
}

} // namespace

HtmlTextWriter::HtmlTextWriter(RichEditField& field) : m_field(field), m_version(field.contentSwfVersion()) {}

void HtmlTextWriter::appendEscaped(std::string& out, const std::string& text)
{
    for (const char c : text) {
        // The bytes of a multi-byte UTF-8 character are all 0x80 or more, so none is mistaken for
        // one of the five.
        const char* entity = entityOf(uint8_t(c));
        if (entity)
            out += entity;
        else
            out += c;
    }
}

// Mirrors the order of writeLinkAndStyles, which opens the link, then bold, italic and underline,
// so the elements nest.
void HtmlTextWriter::writeCloseTags(std::string& out, const ECharFormat& format)
{
    if (format.styleFlags & ECharFormat::kUnderline)
        out += "</U>";
    if (format.styleFlags & ECharFormat::kItalic)
        out += "</I>";
    if (format.styleFlags & ECharFormat::kBold)
        out += "</B>";
    if (!format.url().empty())
        out += "</A>";
}

std::string HtmlTextWriter::write(int64_t first, int64_t end)
{
    end = std::min(end, m_field.textLength());
    if (first < 0)
        first = 0;
    if (first >= end)
        return {};
    m_out.reserve(size_t(end - first) + 2);
    int32_t lineIndex = 0, offset = 0;
    m_field.locateChar(first, lineIndex, offset);
    int64_t index = first;
    for (; index < end && lineIndex < m_field.lineCount(); ++lineIndex, offset = 0) {
        const ELine& line = m_field.line(lineIndex);
        // The limit is an offset in this line: at offset 3 of 8 cells, 10 cells still wanted give
        // 8, and 2 still wanted give 5.
        const int32_t available = int32_t(std::min<int64_t>(line.charCount(), offset + (end - index)));
        while (offset < available) {
            const EChar& cell = line.chars()[offset];
            // Opened at a cell rather than after a paragraph end, so a range that stops right
            // after one leaves no empty paragraph behind.
            if (!m_paragraphOpen)
                openParagraph(m_field.paraFormatAt(cell.paraFormat));
            if (cell.charFormat != m_current)
                changeFormat(cell.charFormat);
            const int32_t taken = writeCharacter(line.chars(), offset, available);
            offset += taken;
            index += taken;
        }
    }
    // A paragraph end has set the index back to -1; any other value means the range stopped inside
    // a paragraph whose styles are still open.
    if (m_current >= 0)
        writeCloseTags(m_out, m_field.charFormatAt(m_current));
    closeFonts(0);
    if (m_paragraphOpen)
        m_out += m_listItem ? "</LI>" : "</P>";
    if (m_textFormatOpen)
        m_out += "</TEXTFORMAT>";
    return m_out;
}

void HtmlTextWriter::openParagraph(const EParaFormat& para)
{
    m_paragraphOpen = true;
    m_listItem = false;
    if (m_version >= 6) {
        // The previous paragraph's TEXTFORMAT ends here and not in closeParagraph, because it
        // encloses the P or LI.
        if (m_textFormatOpen)
            m_out += "</TEXTFORMAT>";
        m_textFormatOpen = !para.isDefault();
        if (m_textFormatOpen) {
            m_out += "<TEXTFORMAT";
            appendPoints(m_out, "LEFTMARGIN", para.leftMargin);
            appendPoints(m_out, "RIGHTMARGIN", para.rightMargin);
            appendPoints(m_out, "INDENT", para.indent);
            appendPoints(m_out, "LEADING", para.leading);
            appendPoints(m_out, "BLOCKINDENT", para.blockIndent);
            if (!para.tabStops.empty())
                m_out += " TABSTOPS=\"" + para.writeTabStops() + "\"";
            m_out += ">";
        }
        // A list item takes no P, so its alignment is not written.
        if (para.bullet) {
            m_out += "<LI>";
            m_listItem = true;
            return;
        }
    }
    m_out += "<P ALIGN=\"";
    if (para.align >= 0 && para.align <= 3)
        m_out += kAlignNames[para.align];
    m_out += "\">";
}

void HtmlTextWriter::closeParagraph()
{
    if (m_current >= 0)
        writeCloseTags(m_out, m_field.charFormatAt(m_current));
    closeFonts(0);
    m_out += m_listItem ? "</LI>" : "</P>";
    // With no current format the next paragraph's first FONT gets every attribute, as there is no
    // open FONT left to inherit from.
    m_current = -1;
    m_paragraphOpen = false;
}

void HtmlTextWriter::closeFonts(size_t keep)
{
    while (m_fontStack.size() > keep) {
        m_out += "</FONT>";
        m_fontStack.pop_back();
    }
}

HtmlTextWriter::FontAttributes HtmlTextWriter::differences(const ECharFormat& from, const ECharFormat& to) const
{
    FontAttributes attributes;
    attributes.face = !equalsNoCase(from.font().nameForVersion(m_version).c_str(), to.font().nameForVersion(m_version).c_str());
    attributes.color = from.color != to.color;
    attributes.size = from.size != to.size;
    attributes.letterSpacing = from.letterSpacing != to.letterSpacing;
    // The XOR leaves the flags that differ and the mask keeps kerning alone, so a change of bold
    // by itself needs no new FONT.
    attributes.kerning = (from.styleFlags ^ to.styleFlags) & ECharFormat::kKerning;
    return attributes;
}

void HtmlTextWriter::changeFormat(int32_t index)
{
    const ECharFormat& format = m_field.charFormatAt(index);
    FontAttributes attributes{true, true, true, true, true};
    if (m_current >= 0) {
        const ECharFormat& current = m_field.charFormatAt(m_current);
        // Styles and link sit inside the FONT, so they end before it changes and are opened again
        // below even when both formats share them: from bold red to bold blue, the bold ends, the
        // new FONT opens and the bold begins again.
        writeCloseTags(m_out, current);
        attributes = differences(current, format);
    }
    if (attributes.any())
        writeFont(index, attributes);
    m_current = index;
    writeLinkAndStyles(format);
}

void HtmlTextWriter::writeFont(int32_t index, const FontAttributes& attributes)
{
    const auto found = std::find(m_fontStack.rbegin(), m_fontStack.rend(), index);
    if (found != m_fontStack.rend()) {
        // The distance to the end is the entry's position counted from the bottom, starting at 1:
        // with 4, 7, 9 on the stack and 7 wanted it is 2, so one FONT closes and 7 is innermost
        // again without a new element.
        closeFonts(size_t(m_fontStack.rend() - found));
        return;
    }
    if (m_fontStack.size() < kFontStackLimit)
        m_fontStack.push_back(index);
    const ECharFormat& format = m_field.charFormatAt(index);
    m_out += "<FONT";
    if (attributes.face) {
        m_out += " FACE=\"";
        appendEscaped(m_out, format.font().nameForVersion(m_version));
        m_out += "\"";
    }
    // The sign selects the unit: -240 and 120 both give 12.
    if (attributes.size)
        m_out += " SIZE=\"" + std::to_string(format.size < 0 ? format.size / -20 : format.size / 10) + "\"";
    if (attributes.color) {
        char hex[8];
        // The masks hold each part to two digits, so six digits and the terminator fit the buffer;
        // a top byte is dropped, 0xFF3366CC giving 3366CC.
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", (format.color >> 16) & 0xff, (format.color >> 8) & 0xff, format.color & 0xff);
        m_out += std::string(" COLOR=\"#") + hex + "\"";
    }
    if (attributes.letterSpacing) {
        char number[kNumberText15Size];
        m_out += std::string(" LETTERSPACING=\"") + formatNumber15(format.letterSpacing / 20.0, number) + "\"";
    }
    // Off is written out too, since an enclosing FONT may have turned kerning on.
    if (attributes.kerning)
        m_out += (format.styleFlags & ECharFormat::kKerning) ? " KERNING=\"1\"" : " KERNING=\"0\"";
    m_out += ">";
}

// Link targets and addresses were decoded on the way in: written back
// unescaped they would become markup on the next import.
void HtmlTextWriter::writeLinkAndStyles(const ECharFormat& format)
{
    // The image markup goes in as stored, ahead of the link before version 8 and inside it from 8
    // on.
    if (m_version < 8)
        m_out += format.imageHtml;
    if (!format.url().empty()) {
        m_out += "<A HREF=\"";
        appendEscaped(m_out, format.url());
        m_out += "\" TARGET=\"";
        appendEscaped(m_out, format.target());
        m_out += "\">";
    }
    if (m_version >= 8)
        m_out += format.imageHtml;
    if (format.styleFlags & ECharFormat::kBold)
        m_out += "<B>";
    if (format.styleFlags & ECharFormat::kItalic)
        m_out += "<I>";
    if (format.styleFlags & ECharFormat::kUnderline)
        m_out += "<U>";
}

int32_t HtmlTextWriter::writeCharacter(const EChar* cells, int32_t at, int32_t available)
{
    const uint16_t code = cells[at].code;
    if (isParagraphEnd(code)) {
        closeParagraph();
        return 1;
    }
    if (const char* entity = entityOf(code)) {
        m_out += entity;
        return 1;
    }
    if (m_version < 6) {
        // A code of 256 or more goes out as two bytes, high byte first: 0x82A0 becomes 82, then
        // A0.
        if (code >= 256)
            m_out += char(code >> 8);
        m_out += char(code & 0xff);
        return 1;
    }
    // Zero at the limit, so no cell beyond the range or the line is read to complete a pair.
    const char16_t next = at + 1 < available ? cells[at + 1].code : 0;
    uint8_t bytes[4];
    const int32_t length = encodeUtf8Char(code, next, bytes, bytes + sizeof bytes);
    m_out.append(reinterpret_cast<const char*>(bytes), size_t(length));
    return length == 4 ? 2 : 1;
}

} // namespace coreplayer

/*
 * Turns markup into formatted text in a field. The scanner's tokens are read in order: text is
 * inserted in the field's current formats, and elements change those formats. An opening element
 * first pushes a frame with the formats in force, then alters them, so popping the frame brings
 * the old ones back. Three members carry state from an opening tag to its end: whether a style
 * applied, whether a block is open, and the format for the paragraph's closing break. The
 * content's version decides many of the details.
 */
#include "player/text/field/HtmlTextImporter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/CStrings.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/field/HtmlTextWriter.h"
#include "player/text/field/ImageTag.h"
#include "player/text/field/RichEditField.h"
#include "vm/core/CompatibilityFlags.h"

namespace coreplayer {

namespace {

constexpr uint16_t kLargeFontSizes = 0x100;
constexpr int32_t kRuntimeSandbox = 4;
constexpr int32_t kApplicationSandbox = 5;
// The order follows EParaFormat::Align, because alignOfName returns the index as the alignment.
constexpr const char* kAlignNames[] = {"left", "right", "center", "justify"};
// Looked for anywhere in the source, not just at its end, so "a.jpg?x=1" counts as a file.
constexpr const char* kFileKinds[] = {".jpg", ".swf", ".JPG", ".SWF", ".png", ".PNG", ".gif", ".GIF"};

bool isWhitespaceByte(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

bool named(const std::string& name, const char* expected) { return equalsNoCase(name.c_str(), expected); }

int32_t alignOfName(const std::string& value)
{
    for (int32_t i = 0; i < 4; ++i) {
        if (named(value, kAlignNames[i]))
            return i;
    }
    // An unknown name means left, not the alignment that was in force.
    return EParaFormat::kLeft;
}

// Points as twips, held to what the format's fields can carry: markup may
// name any size, and a wrapped size would turn a huge margin negative.
int32_t twipsOf(double points)
{
    // 12.5 points become 250 twips. NaN has to be caught before the clamp, which would let it
    // through to an integer conversion that is undefined for it.
    const double twips = std::round(points * 20);
    if (std::isnan(twips))
        return 0;
    return int32_t(std::clamp<double>(twips, INT32_MIN, INT32_MAX));
}

} // namespace

HtmlTextImporter::HtmlTextImporter(RichEditField& field) : m_field(field), m_version(field.contentSwfVersion()) {}

void HtmlTextImporter::run(const char* text)
{
    XmlScanner scanner;
    const CorePlayer* player = m_field.corePlayer();
    scanner.start(text, m_version, player && player->versions().useCodePage, m_version == 6 || m_version == 7);
    scanner.setCondenseWhitespace(m_field.condenseWhite);
    if (m_field.hasOwner() && (m_field.hasRecordData() || m_version <= 7)) {
        // Imported text starts from the formats of the field's record, not from whatever was set
        // last. Up to version 7 the record's alignment is then dropped in favour of left.
        m_field.applyRecordFormats(m_field.charFormat, &m_field.paraFormat);
        if (m_version <= 7)
            m_field.paraFormat.align = EParaFormat::kLeft;
    }
    // The base frame has no name, so no end tag can match and pop it, however many stray ones the
    // markup has.
    push(std::nullopt);
    // Gives a closing break a valid format even when no font or span has ended before it.
    m_paragraphEndFormat = m_field.charFormat;
    readTokens(scanner);
    if (m_version >= 8)
        m_field.reflow(0, 0);
    // Images are placed after the reflow, since their vertical position depends on the lines it
    // lays out.
    m_field.placeImagesVertically();
    // The frames are dropped with pop_back, not pop, so no saved format is restored and the field
    // keeps those the markup left in force.
    while (!m_stack.empty())
        m_stack.pop_back();
}

void HtmlTextImporter::readTokens(XmlScanner& scanner)
{
    XmlToken token;
    // Any result but a token ends the loop, the end of the text and an error alike; what was
    // inserted up to then stays.
    while (scanner.nextToken(token, playerEntityTable()) == XmlScanner::kToken) {
        if (token.kind == XmlToken::kText)
            insertTextToken(token.text);
        else
            handleElement(token);
    }
}

void HtmlTextImporter::insertTextToken(const std::string& text)
{
    if (innermostDisplay() != kDisplayNone) {
        size_t from = 0;
        // Whitespace is also condensed across tokens: after text ending in "a ", a token " b" adds
        // just "b". A token of nothing but whitespace then adds no characters.
        if (m_version >= 8 && m_field.condenseWhite && m_field.endsInWhitespaceOrIsEmpty()) {
            while (from < text.size() && isWhitespaceByte(text[from]))
                ++from;
        }
        m_field.insertNarrowText(text.data() + from, int32_t(text.size() - from), false);
    }
    // Cleared for hidden text too, so an image after it no longer counts as first in the text.
    m_nothingPlaced = false;
}

void HtmlTextImporter::handleElement(const XmlToken& token)
{
    // Names are compared without regard to case, and the lower-case spelling from this list is
    // passed on, which lets handleKnownElement compare with ==. A name added here needs a branch
    // there, or its element is silently ignored.
    static const char* const known[] = {"p",  "/p", "br", "sbr",   "a",  "font", "b",          "i",           "u",   "/b",   "/i",
                                        "/a", "/u", "/font", "li", "/li", "textformat", "/textformat", "tab", "img", "span", "/span"};
    if (token.kind == XmlToken::kElement) {
        for (const char* name : known) {
            if (named(token.text, name)) {
                handleKnownElement(name, token);
                return;
            }
        }
    }
    handleUnknownElement(token.text);
}

void HtmlTextImporter::handleKnownElement(const std::string& name, const XmlToken& token)
{
    RichEditField& field = m_field;
    if (name == "p") {
        openParagraph(token);
    } else if (name == "/p") {
        closeParagraph();
    } else if (name == "br") {
        insertBreak();
    } else if (name == "sbr") {
        insertUnitShown(u'\r');
    } else if (name == "tab") {
        insertUnitShown(u'\t');
    } else if (name == "a") {
        openLink(token);
    } else if (name == "font") {
        openFont(token);
    } else if (name == "b" || name == "i" || name == "u") {
        // The frame must be pushed before the flag is set; otherwise it would save the new style
        // and the end tag could not take it off.
        push(name);
        field.charFormat.styleFlags |= name == "b" ? ECharFormat::kBold : name == "i" ? ECharFormat::kItalic : ECharFormat::kUnderline;
    } else if (name == "/b" || name == "/i" || name == "/a" || name == "/u" || name == "/textformat") {
        popIfInnermost(name.c_str() + 1);
    } else if (name == "/font" || name == "/span") {
        // Saves the format inside the element before the pop discards it. When a paragraph without
        // a style ends right after a font of 20 points, its closing break is thus 20 points high
        // too, not the size around the font.
        m_paragraphEndFormat = field.charFormat;
        popIfInnermost(name.c_str() + 1);
    } else if (name == "li") {
        openListItem(token);
    } else if (name == "/li") {
        closeListItem();
    } else if (name == "textformat") {
        openTextFormat(token);
    } else if (name == "img") {
        openImage(token);
    } else if (name == "span") {
        push(name);
        applyClassStyle(token);
    }
}

// Without a style of their own, unknown elements, declarations and CDATA
// sections leave no trace.
void HtmlTextImporter::handleUnknownElement(const std::string& name)
{
    // The end tag of an element known just by its style. It has to match the innermost frame; the
    // display stored there then decides whether the element ends like a paragraph, with a break,
    // or like a span.
    if (!name.empty() && name[0] == '/' && !m_stack.empty() && m_stack.back().name && named(*m_stack.back().name, name.c_str() + 1)) {
        const int32_t display = m_stack.back().display;
        if (display == kDisplayInline) {
            m_paragraphEndFormat = m_field.charFormat;
        } else if (display != kDisplayUnset) {
            if (m_styleApplied)
                m_paragraphEndFormat = m_field.charFormat;
            if (m_blockOpen) {
                m_field.charFormat = m_paragraphEndFormat;
                push(std::nullopt);
                insertUnit(u'\n');
                pop();
            }
            m_styleApplied = m_blockOpen = false;
        }
        pop();
        return;
    }
    // applyStyle is handed the new frame, so the frame has to exist before the style is tried.
    // When there is no such style, the pop below takes it off again.
    push(name);
    if (m_field.applyStyle(name.c_str(), true, &m_stack.back())) {
        m_styleApplied = m_blockOpen = true;
        return;
    }
    pop();
}

bool HtmlTextImporter::applyClassStyle(const XmlToken& token)
{
    const std::string* style = token.findAttribute("class");
    return style && m_field.applyStyle(style->c_str(), false, &m_stack.back());
}

void HtmlTextImporter::openParagraph(const XmlToken& token)
{
    push(std::string("p"));
    // The body style is a fallback, tried when there is no style for p.
    bool applied = m_field.applyStyle("p", true, &m_stack.back()) || m_field.applyStyle("body", true, &m_stack.back());
    // The call stands to the left of the || on purpose: the other way round, a paragraph style
    // that applied would keep the class style from being tried.
    applied = applyClassStyle(token) || applied;
    m_styleApplied = applied;
    // Read after the styles, so the attribute wins over them.
    if (const std::string* align = token.findAttribute("align"))
        m_field.paraFormat.align = alignOfName(*align);
    m_blockOpen = true;
}

void HtmlTextImporter::closeParagraph()
{
    // A styled paragraph ends in its own format; one without a style ends in the format the last
    // font or span left behind.
    if (m_styleApplied)
        m_paragraphEndFormat = m_field.charFormat;
    // The flag is cleared below, so a second end tag in a row adds no second break.
    if (m_blockOpen) {
        // Set before the nameless frame is pushed, so that frame's pop returns to this format. The
        // pop of the p frame then goes back to the one from before the paragraph.
        m_field.charFormat = m_paragraphEndFormat;
        push(std::nullopt);
        insertBreak();
        pop();
    }
    popIfInnermost("p");
    m_styleApplied = m_blockOpen = false;
}

void HtmlTextImporter::openLink(const XmlToken& token)
{
    push(std::string("a"));
    m_field.applyStyle("a", true, &m_stack.back());
    // The link style is a fallback for links without a class attribute; a class that names no
    // style still rules it out.
    if (!applyClassStyle(token) && !token.findAttribute("class"))
        m_field.applyStyle("A:link", true, &m_stack.back());
    if (const std::string* href = token.findAttribute("href"))
        m_field.charFormat.setUrl(*href, m_version > 7);
    if (const std::string* target = token.findAttribute("target"))
        m_field.charFormat.setTarget(*target);
}

// Content may lift the 127-point limit through its code's compatibility
// flags; without a script core, content from 12 on has no limit.
int32_t HtmlTextImporter::fontSizeLimit() const
{
    const CorePlayer* player = m_field.corePlayer();
    PlayerVmCore* core = player ? player->vmCore() : nullptr;
    if (core) {
        // Where a script core exists its flags decide and the version is not consulted; having no
        // flags at all keeps the limit.
        const razuvez::CompatibilityFlags* flags = core->currentContextFlags();
        return flags && (flags->word() & kLargeFontSizes) ? INT32_MAX : kMaxFontSize;
    }
    return m_version <= 11 ? kMaxFontSize : INT32_MAX;
}

void HtmlTextImporter::openFont(const XmlToken& token)
{
    push(std::string("font"));
    ECharFormat& format = m_field.charFormat;
    if (const std::string* face = token.findAttribute("face"))
        format.setFont(face->c_str(), m_version);
    if (const std::string* color = token.findAttribute("color")) {
        int32_t value = 0;
        // Without the leading # the color is ignored. The alpha byte is forced to full, so #00FF00
        // becomes 0xff00ff00.
        if (!color->empty() && (*color)[0] == '#' && parseIntegerRadix(color->c_str() + 1, 16, false, value))
            format.color = uint32_t(value) | 0xff000000u;
    }
    if (const std::string* size = token.findAttribute("size")) {
        int32_t points = 0;
        if (parseIntegerRadix(size->c_str(), 10, false, points)) {
            // Sizes are kept as negative twips. A leading sign makes the value relative: with -240
            // in force, "-2" gives -40 + 240 = 200, stored as -200. The sum is done in 64 bits so
            // that a huge number cannot overflow before the clamp.
            int64_t twips = int64_t(points) * 20;
            if ((*size)[0] == '+' || (*size)[0] == '-')
                twips += std::llabs(int64_t(format.size));
            twips = std::clamp<int64_t>(twips, kMinFontSize, fontSizeLimit());
            format.size = -int32_t(twips);
            format.invalidateMetrics();
        }
    }
    if (m_version < 8)
        return;
    double spacing = 0;
    if (token.getNumberAttribute("letterspacing", spacing))
        format.letterSpacing = twipsOf(spacing);
    if (const std::string* kerning = token.findAttribute("kerning")) {
        int32_t value = 0;
        if (named(*kerning, "true"))
            format.styleFlags |= ECharFormat::kKerning;
        else if (parseIntegerRadix(kerning->c_str(), 10, false, value))
            format.styleFlags = value ? format.styleFlags | ECharFormat::kKerning : format.styleFlags & ~uint32_t(ECharFormat::kKerning);
    }
}

void HtmlTextImporter::openListItem(const XmlToken& token)
{
    // An item starts on a new line, but no break is added at the start of the text or after an
    // existing one. It goes in before the push, so it has the surrounding format, not the item's.
    if (m_field.textLength() > 0 && !m_field.endsWithLineBreak())
        insertBreak();
    push(std::string("li"));
    bool applied = m_field.applyStyle("li", true, &m_stack.back());
    applied = applyClassStyle(token) || applied;
    m_styleApplied = applied;
    m_field.paraFormat.bullet = true;
}

void HtmlTextImporter::closeListItem()
{
    if (m_styleApplied)
        m_paragraphEndFormat = m_field.charFormat;
    // Break and pop go together: with another element still open inside the item, neither happens.
    if (!m_stack.empty() && m_stack.back().name && named(*m_stack.back().name, "li")) {
        insertBreak();
        pop();
    }
    m_styleApplied = false;
}

void HtmlTextImporter::openTextFormat(const XmlToken& token)
{
    push(std::string("textformat"));
    EParaFormat& para = m_field.paraFormat;
    // One variable serves all attributes, as it is used just after a successful read. An attribute
    // that is not given leaves the value of the surrounding element; a leftmargin of 10 becomes
    // 200 twips.
    int32_t value = 0;
    if (token.getIntAttribute("leftmargin", value))
        para.leftMargin = twipsOf(value);
    if (token.getIntAttribute("rightmargin", value))
        para.rightMargin = twipsOf(value);
    if (token.getIntAttribute("indent", value))
        para.indent = twipsOf(value);
    if (token.getIntAttribute("blockindent", value))
        para.blockIndent = twipsOf(value);
    if (const std::string* stops = token.findAttribute("tabstops"))
        para.parseTabStops(*stops);
    if (token.getIntAttribute("leading", value))
        para.leading = twipsOf(value);
}

bool HtmlTextImporter::imagesAllowed() const
{
    if (m_version < 7)
        return false;
    const ScriptPlayer* movie = m_field.ownerMovie();
    const SecurityContext* context = movie ? movie->securityContext() : nullptr;
    // With no movie or no context the value is -1, which equals neither sandbox, so images are
    // allowed.
    const int32_t sandbox = context ? context->sandboxType() : -1;
    return sandbox != kRuntimeSandbox && sandbox != kApplicationSandbox;
}

// The element's HTML is kept on the image's space and written back as it
// is, so its values go in escaped: a decoded quote or bracket must not
// become markup on the next import.
void HtmlTextImporter::openImage(const XmlToken& token)
{
    const std::string* source = token.findAttribute("src");
    // A refused image leaves no frame, no space and no tag behind.
    if (!source || !imagesAllowed())
        return;
    ImageTag image;
    // Taken before the space is inserted below, so it marks the place where that space goes.
    image.anchor = m_field.selEnd();
    image.source = *source;
    image.firstInText = m_nothingPlaced;
    for (const char* kind : kFileKinds)
        image.isFile = image.isFile || source->find(kind) != std::string::npos;
    image.url = m_field.charFormat.url();
    image.target = m_field.charFormat.target();
    std::string html = "<IMG SRC=\"";
    HtmlTextWriter::appendEscaped(html, *source);
    // Each piece begins with the quote that closes the value before it, so attributes can be left
    // out freely and the ending added last closes whichever came last.
    auto appendNumber = [&](const char* attribute, const char* piece, int32_t& out) {
        if (token.getIntAttribute(attribute, out))
            html += piece + std::to_string(out);
    };
    appendNumber("width", "\" WIDTH=\"", image.width);
    appendNumber("height", "\" HEIGHT=\"", image.height);
    if (const std::string* alt = token.findAttribute("alt")) {
        image.alt = *alt;
        html += "\" ALT=\"";
        HtmlTextWriter::appendEscaped(html, *alt);
    }
    if (const std::string* id = token.findAttribute("id")) {
        image.id = *id;
        html += "\" ID=\"";
        HtmlTextWriter::appendEscaped(html, *id);
    }
    if (const std::string* align = token.findAttribute("align")) {
        image.align = *align == "right" ? 1 : 0;
        html += image.align ? "\" ALIGN=\"right" : "\" ALIGN=\"left";
    }
    appendNumber("vspace", "\" VSPACE=\"", image.vspace);
    appendNumber("hspace", "\" HSPACE=\"", image.hspace);
    if (const std::string* policy = token.findAttribute("checkPolicyFile"); policy && named(*policy, "true")) {
        image.checkPolicyFile = true;
        html += "\" CHECKPOLICYFILE=\"true";
    }
    html += "\">";
    // The frame confines the image's HTML and the tiny size to a single space; after the pop,
    // later text has neither. A size of -40 is 40 twips, or 2 points.
    push(token.text);
    m_field.charFormat.imageHtml = html;
    m_field.charFormat.size = -40;
    m_field.charFormat.invalidateMetrics();
    insertUnit(u' ');
    pop();
    m_field.imageTags.push_back(std::move(image));
    m_nothingPlaced = false;
}

void HtmlTextImporter::push(std::optional<std::string> name)
{
    // Saves the formats as they are now, so it has to run before the element changes them. Display
    // starts out as block for each new frame.
    m_stack.push_back({std::move(name), m_field.charFormat, m_field.paraFormat, kDisplayBlock});
}

void HtmlTextImporter::pop()
{
    if (m_stack.empty())
        return;
    m_field.charFormat = m_stack.back().charFormat;
    m_field.paraFormat = m_stack.back().paraFormat;
    m_stack.pop_back();
}

// Frames are closed strictly from the inside. With b and then i open, the end of b pops nothing,
// and both styles stay on until i is closed.
void HtmlTextImporter::popIfInnermost(const char* name)
{
    if (!m_stack.empty() && m_stack.back().name && named(*m_stack.back().name, name))
        pop();
}

void HtmlTextImporter::insertBreak()
{
    // From version 7 on a single-line field drops breaks; older content gets them whatever the
    // flag says.
    if (innermostDisplay() != kDisplayNone && (m_version <= 6 || (m_field.flags() & RichEditField::kMultiline)))
        insertUnit(u'\n');
}

// Used for sbr and tab, which go into single-line fields as well, since the multiline flag is not
// asked.
void HtmlTextImporter::insertUnitShown(char16_t unit)
{
    if (innermostDisplay() != kDisplayNone)
        insertUnit(unit);
}

void HtmlTextImporter::insertUnit(char16_t unit) { m_field.insertText(std::u16string_view(&unit, 1), false, true); }

} // namespace coreplayer

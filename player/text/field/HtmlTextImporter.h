#pragma once

// Reads the HTML subset of text fields into a field: each element pushes
// the field's formats, changes them and pops them at its end, text goes in
// at the selection in the formats of the moment, and paragraphs end in LF
// only where the field and the version take one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/core/util/XmlScanner.h"
#include "player/text/device/ECharFormat.h"
#include "player/text/field/EParaFormat.h"

namespace coreplayer {

class RichEditField;

// The formats of an open element, to be put back at its end, and the
// display its style gave it: 0 block, 1 inline, 2 none, 3 unset.
struct HtmlFormatNode {
    std::optional<std::string> name;
    ECharFormat charFormat;
    EParaFormat paraFormat;
    int32_t display = 0;
};

class HtmlTextImporter {
public:
    static constexpr int32_t kDisplayBlock = 0;
    static constexpr int32_t kDisplayInline = 1;
    static constexpr int32_t kDisplayNone = 2;
    static constexpr int32_t kDisplayUnset = 3;
    static constexpr int32_t kMinFontSize = 20;
    static constexpr int32_t kMaxFontSize = 2540;

    explicit HtmlTextImporter(RichEditField& field);
    // Reads the whole text; a scanner error keeps what was built.
    void run(const char* text);

private:
    void readTokens(XmlScanner& scanner);
    void insertTextToken(const std::string& text);
    void handleElement(const XmlToken& token);
    void handleKnownElement(const std::string& name, const XmlToken& token);
    void handleUnknownElement(const std::string& name);
    void openParagraph(const XmlToken& token);
    void closeParagraph();
    void openLink(const XmlToken& token);
    void openFont(const XmlToken& token);
    void openListItem(const XmlToken& token);
    void closeListItem();
    void openTextFormat(const XmlToken& token);
    void openImage(const XmlToken& token);
    bool imagesAllowed() const;
    int32_t fontSizeLimit() const;
    // Applies "." + class when the token has one.
    bool applyClassStyle(const XmlToken& token);

    void push(std::optional<std::string> name);
    void pop();
    void popIfInnermost(const char* name);
    int32_t innermostDisplay() const { return m_stack.empty() ? kDisplayBlock : m_stack.back().display; }
    void insertBreak();
    void insertUnit(char16_t unit);
    // Unless the innermost element hides its content.
    void insertUnitShown(char16_t unit);

    RichEditField& m_field;
    int32_t m_version;
    std::vector<HtmlFormatNode> m_stack;
    ECharFormat m_paragraphEndFormat;
    bool m_styleApplied = false;
    bool m_blockOpen = false;
    bool m_nothingPlaced = true;
};

} // namespace coreplayer

#pragma once

// Writes a range of a text field as the field's HTML subset: P or LI per
// paragraph, a TEXTFORMAT for paragraphs with margins, FONT elements kept
// on a stack so that a run returning to an earlier format closes the ones
// opened after it, then links, images and styles.

#include <cstdint>
#include <string>
#include <vector>

namespace coreplayer {

class ECharFormat;
class EParaFormat;
class RichEditField;
struct EChar;

class HtmlTextWriter {
public:
    static constexpr size_t kFontStackLimit = 256;

    explicit HtmlTextWriter(RichEditField& field);
    // The HTML of the characters first..end-1: UTF-8 from version 6,
    // bytes before.
    std::string write(int64_t first, int64_t end);

    // The end tags of the format's styles and link.
    static void writeCloseTags(std::string& out, const ECharFormat& format);
    // &, ", ', < and > as entities, every other byte as it is.
    static void appendEscaped(std::string& out, const std::string& text);

private:
    struct FontAttributes {
        bool face = false, size = false, color = false, letterSpacing = false, kerning = false;
        bool any() const { return face || size || color || letterSpacing || kerning; }
    };

    void openParagraph(const EParaFormat& para);
    void closeParagraph();
    void changeFormat(int32_t index);
    FontAttributes differences(const ECharFormat& from, const ECharFormat& to) const;
    void writeFont(int32_t index, const FontAttributes& attributes);
    void writeLinkAndStyles(const ECharFormat& format);
    void closeFonts(size_t keep);
    // Answers the cells the character took: 2 for a surrogate pair.
    int32_t writeCharacter(const EChar* cells, int32_t at, int32_t available);

    RichEditField& m_field;
    int32_t m_version;
    std::string m_out;
    std::vector<int32_t> m_fontStack;
    int32_t m_current = -1;
    bool m_paragraphOpen = false;
    bool m_listItem = false;
    bool m_textFormatOpen = false;
};

} // namespace coreplayer

#pragma once

// The engine of a classic text field: its text as lines of UTF-16 cells,
// the interned character and paragraph formats the cells point into, the
// field's flags, rectangles, selection and scroll state, and the device it
// measures with. Made for a display object from its DefineEditText record,
// or for script without one.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/geom/Matrix.h"
#include "player/display/RichEdit.h"
#include "player/geom/SRect.h"
#include "player/text/device/DeviceField.h"
#include "player/text/device/ECharFormat.h"
#include "player/text/device/EDevice.h"
#include "player/text/field/ELine.h"
#include "player/text/field/EParaFormat.h"
#include "player/text/field/ImageTag.h"
#include "player/text/field/FieldPointerState.h"
#include "player/text/field/StyleSheetImpl.h"

namespace coreplayer {

class CGBitmapSurface;
class DrawingContext;
class CorePlayer;
class SBitmapCore;
class SGlyphfieldRenderer;
class FieldImageHost;
class FieldInputHost;
struct SCharacter;
class FieldScriptEvents;
class FieldOwnerNotices;
class LegacyVariables;
struct HtmlFormatNode;
class TextInputController;
class TextRenderSettings;
struct ZephylKey;
class RestrictSet;
class SObject;
class ScriptPlayer;
struct EEdgeList;

class RichEditField final : public RichEdit, public DeviceField {
public:
    // The low 16 bits are the record's two flag bytes.
    enum Flag : uint32_t {
        kHasFont = 0x1,
        kHasMaxLength = 0x2,
        kHasTextColor = 0x4,
        kReadOnly = 0x8,
        kPassword = 0x10,
        kMultiline = 0x20,
        kWordWrap = 0x40,
        kHasText = 0x80,
        kUseOutlines = 0x100,
        kHtml = 0x200,
        kWasStatic = 0x400,
        kBorder = 0x800,
        kNoSelect = 0x1000,
        kHasLayout = 0x2000,
        kAutoSize = 0x4000,
        kHasFontClass = 0x8000,
        kNoRedrawOnEdit = 0x20000,
        kScrollHSet = 0x80000,
        kRichTextClipboard = 0x100000,
        kBackground = 0x200000,
    };
    enum AutoSize : int32_t { kAutoSizeNone = 0, kAutoSizeLeft = 1, kAutoSizeCenter = 2, kAutoSizeRight = 3 };
    // Content whose version is not known follows the newest rules.
    static constexpr int32_t kNewestRules = 38;
    static constexpr int32_t kMinLineGrowth = 8;
    static constexpr int32_t kMaxLineGrowth = 256;
    static constexpr int32_t kGutter = 40;

    // The field of a display object, read from its DefineEditText record.
    explicit RichEditField(SObject* owner);
    // A field without a display object in the movie, with a first format.
    RichEditField(ScriptPlayer* movie, const ECharFormat& format);
    ~RichEditField() override;
    RichEditField(const RichEditField&) = delete;
    RichEditField& operator=(const RichEditField&) = delete;

    // ---- The display object's view (RichEditFieldDisplay.cpp) -----------------

    // The field of a placed edit-text node: the factory the platform
    // installs for the display layer.
    static RichEdit* createFor(SObject* owner);
    SRECT box() const override { return m_fieldBounds; }
    void setBox(const SRECT& box) override;
    SRECT fittedBox() override { return calcAutoSizeBounds(); }
    void requestLayout() override;
    void buildEdges(RasterContext* context, REdge*& edges, RColor*& fills) override;
    void drawWithGpu(RasterContext* context, GpuDrawing& gpu) override;
    bool drawsDeviceText() const override { return !usesOutlines() && !ownerIsClipLayer(); }
    void drawDirect(CGBitmapSurface& target, const SRECT& clip) override;
    void setDrawColorTransform(const ColorTransform& transform) override { m_device->setDrawColorTransform(transform); }
    int32_t softKeyboardType() const override { return m_softKeyboardType; }
    void setSoftKeyboardType(int32_t type) override { m_softKeyboardType = type; }
    const void* styleSheetObject() const override { return m_styleSheet ? m_styleSheet->scriptObject() : nullptr; }
    void reapplyStyleSheet() override { refreshStyleSheet(); }
    // Links and carets under a point are the display layer's questions the
    // field does not answer yet.
    bool handlePointer(int32_t x, int32_t y, int32_t mode, int32_t clickCount) override;
    void followPointerOverLinks(int32_t x, int32_t y, bool buttonDown) override;
    bool isReadOnly() const override { return m_flags & kReadOnly; }
    // An HTML field with a format that links somewhere.
    bool hasLinks() const override;
    int32_t linkAt(int32_t, int32_t) const override { return -1; }
    bool hasLinkAt(int32_t, int32_t) const override { return false; }
    int32_t caretIndex() const override { return int32_t(m_selEnd); }
    bool caretRect(int32_t, SRECT&) const override { return false; }
    bool suppressesTextCursor() const override { return m_flags & kNoSelect; }
    bool retainsFocus() const override { return false; }
    void onImageLoaded(SObject* object, SObject* contentRoot, int32_t contentWidth, int32_t contentHeight) override;
    void leaveWithFocus(DisplayList* list) override;

    // ---- Variable binding (RichEditFieldVariables.cpp) -------------------------

    // Binds again under the new name; empty unbinds and keeps the text.
    void setVariableName(const std::string& name);
    // Leaves the old path, and binds under the path the older engine gives
    // the name from the owner's movie; a field of a script VM movie never
    // binds. Pulls when it was bound before.
    void bindVariable();
    // The variable's value (or the initial text) into the field when the
    // variable changed, and the editing state a focused field of the same
    // place left.
    void updateFromVariable();
    // The variable read anew and shown.
    void pullVariable();
    // The field's text (HTML in an HTML field) into its variable; false
    // when the field is bound to none.
    bool writeVariable();
    const std::string& variablePath() const { return m_variablePath; }
    // The older engine changed the variable.
    void markVariableDirty() { m_variableDirty = true; }
    std::optional<std::string> readVariable() override;
    void showVariableText(const std::optional<std::string>& text) override;
    void clearVariableText() override { importFromVariable(""); }

    // ---- Lines and formats (RichEditFieldLines.cpp) ----------------------------

    // A new empty line at index (clamped); false, nothing changed, when
    // memory runs out.
    bool insertLine(int32_t index);
    void removeLines(int32_t first, int32_t last);
    int32_t internCharFormat(const ECharFormat& format);
    int32_t internParaFormat(const EParaFormat& format);
    void invalidateFormats();
    // (line, offset) of a text index: past the end, the last line's end,
    // or (lineCount, 0) after a final CR or LF.
    void locateChar(int64_t index, int32_t& line, int32_t& offset) const;
    int64_t charIndexOf(int32_t line, int32_t offset) const;
    const EChar* charAt(int64_t index) const;
    // -1 selects the caret's line; -1 for a line out of range.
    int32_t lineLength(int32_t line) const;
    int32_t getLineOffset(int32_t line) const;
    // The line's text with its trailing run of CR and LF as one CR.
    std::u16string getLineText(int32_t line) const;
    void adjustTextLength(int64_t delta) { m_textLength += delta; }

    int32_t lineCount() const { return m_lineCount; }
    int32_t lineCapacity() const { return m_lineCapacity; }
    ELine& line(int32_t index) { return *m_lines[size_t(index)]; }
    const ELine& line(int32_t index) const { return *m_lines[size_t(index)]; }
    int64_t textLength() const { return m_textLength; }
    int32_t charFormatCount() const { return int32_t(m_charFormats.size()); }
    int32_t paraFormatCount() const { return int32_t(m_paraFormats.size()); }
    ECharFormat& charFormatAt(int32_t index) { return *m_charFormats[size_t(index)]; }
    const EParaFormat& paraFormatAt(int32_t index) const { return *m_paraFormats[size_t(index)]; }
    // Null for an index out of the table.
    ECharFormat* findCharFormat(int32_t index) { return index >= 0 && index < charFormatCount() ? m_charFormats[size_t(index)].get() : nullptr; }
    const EParaFormat* findParaFormat(int32_t index) const { return index >= 0 && index < paraFormatCount() ? m_paraFormats[size_t(index)].get() : nullptr; }

    // ---- Text out (RichEditFieldText.cpp) ---------------------------------------

    // The HTML of first..end-1 (HtmlTextWriter).
    std::string exportHtmlText(int64_t first, int64_t end);
    // HTML with the Html flag, else the plain text with CR between paragraphs.
    std::string getHtmlOrPlainText();
    // CR left out, LF written as the separator; UTF-8 from version 6, bytes
    // before.
    std::string getTextRange(int64_t first, int64_t end, const char* separator);
    // The units with CR left out and LF replaced when a replacement is given.
    std::u16string copyText(int64_t first, int64_t end, std::optional<char16_t> lineFeed) const;
    struct FormatRun {
        int64_t start = 0;
        int64_t end = 0;
    };
    // Runs end where the character or the paragraph format changes.
    std::vector<FormatRun> getFormatRuns(int64_t first, int64_t end) const;

    // ---- Break rules (RichEditFieldBreaks.cpp) ----------------------------------

    // A soft break may follow the cell at the text index.
    bool canBreakAfter(int64_t index);
    bool isWordBreakAt(int64_t index);
    // 0 legacy rules, else the language of the record's font (1 Latin, 2
    // Japanese, 3 Korean, 4 simplified, 5 traditional Chinese).
    int32_t fontBreakMode() override;

    // ---- Measuring (RichEditFieldMeasure.cpp) -----------------------------------

    // Opens a bracket of the device for its lifetime.
    class DeviceBracket {
    public:
        explicit DeviceBracket(EDevice& device);
        ~DeviceBracket();
        DeviceBracket(const DeviceBracket&) = delete;
        DeviceBracket& operator=(const DeviceBracket&) = delete;

    private:
        EDevice& m_device;
    };
    struct LinePixels {
        double x = 0, width = 0, ascent = 0, descent = 0, height = 0, leading = 0;
    };

    void getLineMetrics(int32_t line);
    const LineRuns& getLineRuns(int32_t line);
    // The cell's position in layout units, aligned unless noAlign; the
    // line's right edge, aligned, to rightEdge when given.
    double charX(int32_t line, int32_t index, int32_t* rightEdge, bool noAlign);
    // The offset at x, else the first whose position lies beyond it.
    int32_t charAtX(int32_t line, double x, bool noAlign);
    int32_t textWidth();
    int32_t textHeight();
    // The height of line 0 when one character and one paragraph format
    // serve every line; else 0.
    int32_t uniformLineHeight();
    double twipsToPixels(int32_t value);
    // False, out untouched, for a line out of range.
    bool lineMetricsPixels(int32_t line, LinePixels& out);
    const EParaFormat& paraFormatOfLine(int32_t line) const;
    bool beginsParagraph(int32_t line) const;

    // ---- Wrapping (RichEditFieldWrap.cpp) ---------------------------------------

    // The x after cells first..end-1 (with widthOnly, the width from the
    // line's start), aligned unless noAlign; the aligned pen to rightEdge.
    // The cells are measured as if the pen stood penX further on.
    double segmentWidth(int32_t line, int32_t first, int32_t end, int32_t* rightEdge, bool widthOnly, bool noAlign,
                        double penX = 0);
    // Content of version 8 and later: wraps the paragraph from the line on
    // and answers its last line. The estimate is an average cell width, or
    // below 1 for none.
    int32_t wrapParagraph(int32_t line, int32_t estimate);
    // Older content: wraps at most one line.
    void wrapParagraphLegacy(int32_t line, int32_t estimate);
    // The rule of version 6 editing for the paragraph from the line on.
    void reflowLegacy(int32_t line);

    // ---- Device matrix and auto-size (RichEditFieldAutoSize.cpp) ----------------

    // True when the owner's transform moved or scaled the field; a scale
    // drops every metric and lays the text out again.
    bool updateDeviceMatrix();
    // The field's bounds after fitting them to the text.
    SRECT calcAutoSizeBounds();
    bool boundsChanged() const { return m_boundsChanged; }
    void setAutoSize(int32_t mode)
    {
        m_autoSize = mode;
        m_autoSizeValid = false;
        invalidateFormats();
    }
    void setFieldBounds(const SRECT& bounds) { m_fieldBounds = bounds; m_boundsChanged = true; }
    void markBoundsChanged() { m_boundsChanged = true; }
    // Whether the device matrix could be inverted, and its inverse.
    bool useDeviceMatrix() const { return m_useDeviceMatrix; }
    const MATRIX& inverseDeviceMatrix() const { return m_inverseDeviceMatrix; }
    // The anti-alias type, grid fit, thickness and sharpness its glyphs are
    // drawn with: the definition's render settings until script changes
    // them; null when they cannot be made.
    TextRenderSettings* renderSettings();
    // Whether the distance-field renderer draws the field's embedded glyphs:
    // outlines from version 8 with advanced anti-aliasing in effect, nothing
    // up the owner's chain masking or clipping with it, a device matrix
    // without skew and no line from the first shown taller than the glyph
    // images go. Left as it was while the player stops or aborts.
    void updateGlyphfield() override;
    bool useGlyphfield() const { return m_useGlyphfield; }
    // The tallest line from the first shown in twips at the renderer's
    // device scale, -1 until a decision measured it; the layout's changes
    // forget it.
    int32_t maxLinePixels() const { return m_cachedMaxLinePixels; }
    // The surface device fonts were drawn into last; null before.
    const CGBitmapSurface* bitmapCache() const { return m_bitmapCache.get(); }
    // Lets the cached device-text surface go; the owner's drawing, which
    // fills from it, is dropped and drawn again at the next render.
    void releaseBitmapCache();

    // ---- Reflow and scrolling (RichEditFieldReflow.cpp) -------------------------

    // Rebuilds the lines from firstLine on, leaving the last keepTail lines.
    void reflow(int32_t firstLine, int32_t keepTail);
    // True when the lines were rebuilt.
    bool setLayoutRect(const SRECT& rect);
    int32_t maxScroll();
    void setScrollV(int32_t v);
    // Answers maxScroll.
    int32_t scrollBy(int32_t delta);
    // At least 1.
    int32_t visibleLineCount();
    int32_t heightAboveScroll();
    int32_t maxScrollH();
    void setScrollH(int32_t h);
    void scrollCaretIntoView();

    // ---- Selection and hit testing (RichEditFieldSelection.cpp) ----------------

    // Each end clamped on its own, their order kept; false when nothing
    // changed. With takeFormats the caret's cell gives the current formats.
    bool setSelection(int64_t start, int64_t end, bool noScroll = false, bool force = false, bool takeFormats = false,
                      bool evenIfUnchanged = false);
    // Granularity 0 characters, 1 words, 2 paragraphs.
    void selectRange(int32_t granularity, int64_t from, int64_t to);
    void selectWordAt(int32_t x, int32_t y);
    bool isSelectable() const { return !(m_flags & kNoSelect); }
    // A style sheet's field shows its HTML as the sheet formats it: nothing
    // may edit the text under it.
    bool isEditable() const { return !isReadOnly() && !m_styleSheet; }
    // 0 normal, 1 selection: moves always extend.
    void setTextInteractionMode(int32_t mode);
    int32_t textInteractionMode() const { return m_textInteractionMode; }
    // (line, offset) under a layout point; (-1, -1) for an exact test
    // outside the lines.
    void hitTest(int32_t x, int32_t y, bool snap, bool exact, int32_t& line, int32_t& offset);
    int64_t charIndexAt(int32_t x, int32_t y);
    // Script points in pixels; -1 outside.
    int64_t getCharIndexAtPoint(double x, double y);
    int64_t getCharIndexNearestPoint(double x, double y);
    int32_t getLineIndexAtPoint(double x, double y);
    int32_t getLineIndexOfChar(int64_t index) const;
    int64_t getFirstCharInParagraph(int64_t index) const;
    // The paragraph's CR or LF, or the text's length.
    int64_t paragraphEndOf(int64_t index) const;
    int64_t getParagraphLength(int64_t index) const;
    // The cell's rectangle in the owner's twips; false for a cell out of
    // view or of no width. In caret mode the rectangle is the caret's.
    bool getCharBoundaries(int64_t index, SRECT& out, bool caretMode);

    // ---- Pointer input (RichEditFieldPointer.cpp) ------------------------------

    void setInputHost(FieldInputHost* host) { m_inputHost = host; }
    FieldInputHost* inputHost() const { return m_inputHost; }
    void setScriptEvents(FieldScriptEvents* events) { m_scriptEvents = events; }
    FieldScriptEvents* scriptEvents() const { return m_scriptEvents; }
    // A point in the field's twips; true when taken.
    bool onMouse(int32_t x, int32_t y, int32_t kind, int32_t clickCount);
    // One step of scrolling while a selecting pointer is held outside.
    void autoScrollTick();
    // The link's URL under a layout point of an HTML field; false for none.
    // The target is empty when the link names none.
    bool linkUrlAt(int32_t x, int32_t y, std::string& url, std::string& target, bool transform);
    void openLink(const std::string& url, const std::string& target);
    const FieldPointerState& pointer() const { return m_pointer; }
    bool needsRedraw() const { return m_needsRedraw; }

    // ---- Insertion and restriction (RichEditFieldInsert.cpp) --------------------

    // A key's character; false when the script refused it.
    bool typeChar(uint16_t code);
    // Replaces the selection; typed input meets the restrict set, the
    // embedded font's glyphs by case and maxChars.
    void insertText(const uint16_t* units, int32_t count, bool typed, bool noScroll);
    void insertText(std::u16string_view text, bool typed, bool noScroll = false)
    {
        insertText(reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()), typed, noScroll);
    }
    // Null for an absent pattern; clearRestrict lifts the restriction.
    void setRestrict(const std::u16string* pattern);
    void clearRestrict() { m_restrict.clear(); m_hasRestrict = false; }
    const std::u16string& getRestrict() const { return m_restrict; }
    bool hasRestrict() const { return m_hasRestrict; }
    bool isTextAllowed(const uint16_t* units, int32_t count, bool check);
    void setMaxChars(int32_t count) { m_maxChars = count; }

    // ---- Deletion and caret movement (RichEditFieldEditing.cpp) ----------------

    void deleteRange(int64_t first, int64_t end);
    void deleteSelection(bool noScroll);
    void forwardDelete();
    void backwardDelete();
    void deleteWordForward();
    void deleteWordBackward();
    void moveLeft(bool byWord, bool extend);
    void moveRight(bool byWord, bool extend);
    void moveUp(bool extend);
    void moveDown(bool extend);
    void pageUp(bool extend);
    void pageDown(bool extend);
    void moveToLineStart(bool extend);
    void moveToLineEnd(bool extend);
    void moveToParagraphStart();
    void extendToParagraphStart();
    void moveToParagraphEnd();
    void extendToParagraphEnd();
    int64_t wordStartBefore(int64_t index);
    int64_t wordEndAfter(int64_t index);
    int64_t prevWordBoundary(int64_t index);
    int64_t nextWordBoundary(int64_t index);
    int32_t offsetAtX(int32_t line, int32_t x, bool noAlign);

    // ---- Composition and focus (RichEditFieldComposition.cpp) -------------------

    void selectComposition();
    void getComposition(int64_t& start, int64_t& end) const { start = m_imeStart; end = m_imeEnd; }
    void setComposition(std::u16string_view text, int64_t selectionStart, int64_t selectionEnd);
    void endComposition(std::u16string_view text);
    void commitComposition(std::u16string_view text);
    void setFocus(bool gained) override;
    void selectOnFocus(bool restoreLast) override;
    bool selectingWithPointer() const override { return m_pointer.dragSelecting; }
    void tellControllerOfFocus(bool gained, const DisplayList* list);
    void onFocusLost();
    void saveSelection();
    void restoreSelection();
    void revealCaret();
    bool isNotPassword() const { return !(m_flags & kPassword); }
    void setAlwaysShowSelection(bool on) { m_alwaysShowSelection = on; }
    bool alwaysShowSelection() const { return m_alwaysShowSelection; }
    int64_t lastSelStart() const { return m_lastSelStart; }
    int64_t lastSelEnd() const { return m_lastSelEnd; }
    bool formatFromSelection() const { return m_formatFromSelection; }
    // An HTML import lays the text out once at its end; plain text set by
    // script leaves the selection where it is.
    void setImportingHtml(bool on) { m_importingHtml = on; }
    bool importingHtml() const { return m_importingHtml; }
    void setSettingPlainText(bool on) { m_settingPlainText = on; }

    // ---- HTML and plain text in (RichEditFieldImport.cpp, HtmlTextImporter) ----

    // The whole text from narrow text: HTML for an HTML field asked for
    // HTML, else plain. False, nothing done, for the text the field already
    // shows (unless its device matrix changed or it never had text) and
    // for an HTML import nested in another.
    bool importHtmlText(const char* text, bool asHtml);
    // Bytes before version 6, UTF-8 from 6, at the selection.
    void insertNarrowText(const char* bytes, int32_t length, bool typed);
    std::u16string narrowToUnits(const char* bytes, int32_t length);
    // Untyped: neither the restrict set nor maxChars apply.
    void setPlainText(const char* text);

    // ---- Style sheets (RichEditFieldStyleSheet.cpp) -----------------------------

    // Null detaches; the field keeps the formats the sheet gave until its
    // text next changes.
    void setStyleSheet(std::unique_ptr<StyleSheetImpl> sheet);
    StyleSheetImpl* styleSheet() const { return m_styleSheet.get(); }
    // The kept HTML (or, without one, the field's own) read again, so that
    // the sheet's current styles format it.
    void refreshStyleSheet();
    // True when the sheet has the style and it went into the formats.
    bool applyStyle(const char* name, bool elementName, HtmlFormatNode* innermost);
    // The HTML as last set, kept while a style sheet is attached.
    const std::optional<std::string>& htmlSource() const { return m_htmlSource; }
    // The link under the mouse takes the sheet's "a:hover" style, or
    // "a:active" while the button is down, and gives it back when the mouse
    // leaves it. The point is in surface pixels for device fonts, in the
    // rasterizer's sub-pixels for outlines.
    void updateLinkHover(int32_t x, int32_t y, bool buttonDown);
    // Cells kept from the system allocator, so that keeping them can fail.
    struct SavedCells {
        struct Free {
            void operator()(EChar* cells) const;
        };
        std::unique_ptr<EChar[], Free> cells;
        int64_t count = 0;
    };
    struct AnchorStyle {
        enum State : int32_t { kNone = 0, kHover = 1, kActive = 2 };
        int32_t state = kNone;
        int64_t start = -1;
        int64_t end = -1;
        // The link's cells before the style changed them; none when they
        // could not be kept.
        std::optional<SavedCells> savedChars;
    };
    const AnchorStyle& anchorStyle() const { return m_anchorStyle; }
    // The cells of first..end-1; none when memory runs out or the range is
    // empty.
    std::optional<SavedCells> saveLinkChars(int64_t first, int64_t end) const;
    void restoreLinkChars(int64_t first, const SavedCells& saved);
    bool hasOwner() const { return m_owner != nullptr; }
    // The edit-text node that shows the field; null for a field of its own.
    SObject* owner() const { return m_owner; }
    bool hasRecordData() const;
    const EChar* lastChar() const;
    bool endsWithLineBreak() const;
    // No lines, an empty last line, or a last cell of TAB, CR, LF or space.
    bool endsInWhitespaceOrIsEmpty() const;
    bool condenseWhite = false;
    std::vector<ImageTag> imageTags;

    // ---- Inline images (RichEditFieldImages.cpp) --------------------------------

    // The movie's empty sprite that file images load into and holders use;
    // null when the id holds a character of another kind.
    static constexpr uint16_t kImagePlaceholderId = 0xfffa;
    // The script object that makes images in movies of the script VM.
    void setImageHost(FieldImageHost* host) { m_imageHost = host; }
    // Running text height and character count up to the line.
    void resetImageFlow(int32_t line);
    // The image anchored first in the text flows beside line 0.
    void flowFirstImage();
    // The line of count cells was laid out: its images take their places
    // and narrow the next line while they reach below it.
    void flowImages(int32_t count, int32_t line);
    // Every paragraph format's insets back to one zero entry, no image
    // flowing.
    void resetImageInsets();
    // Images anchored in the last line go below the text.
    void placeImagesVertically();
    // Pixels through the player; above 0 is the height above the scroll.
    void setImageY(ImageTag& image, int32_t above);
    void setImageX(ImageTag& image);
    void repositionImages();
    // After the layout rectangle changed: places, positions and new holders.
    void refreshImagesAfterLayout();
    // The image's display object; line -1 when it is not flowing in one.
    void loadImage(ImageTag& image, int32_t line);
    SCharacter* imagePlaceholderCharacter();
    // Before the cells of first..end-1 go.
    void removeImagesInRange(int64_t first, int64_t end);
    // The image whose box holds the layout point; null for none.
    const ImageTag* imageAt(int32_t x, int32_t y);
    bool hasImages() const { return !imageTags.empty(); }

    // ---- Notices and small services (RichEditFieldNotices.cpp) -----------------

    // The reason of a change of layout only.
    static constexpr uint32_t kScrollReasonLayout = 0x100000;
    // The colour of the insertion format and of every format in use; no
    // layout, no redraw.
    void setTextColorAll(uint32_t color);
    // Tells the owner when a scroll value changed since it was last told;
    // checked, when given, says whether the values were compared.
    bool checkScrollChanged(uint32_t reason, bool* checked) override;
    // The owner's older engine ran its scroll handler.
    void clearScrollEventQueued() { m_scrollEventQueued = false; }
    void setOwnerNotices(FieldOwnerNotices* notices) { m_ownerNotices = notices; }
    void setTextInputController(TextInputController* controller) { m_textInputController = controller; }
    // Keeps the native editor over the field while it edits it.
    void updateTextInputBounds();
    const SRECT& drawnRect() const { return m_drawnRect; }

    // ---- Keys, edit commands and the clipboard (RichEditFieldCommands.cpp) ------

    bool handleKeyDown(const ZephylKey& key);
    // False for an unknown name or a refused test.
    bool performEditCommand(const char* name);
    void copy();
    void cut();
    // False only when script cancelled the pasted text.
    bool paste();
    bool selectAll(bool keepScroll);
    // True when the script field took the clipboard's rich text.
    bool pasteRichTextThroughScript();
    bool selectionIsEmpty() const;
    bool canCopy() const;
    bool canCut() const;
    bool canClear() const;
    bool canPaste() const;

    // ---- The record and the content (RichEditField.cpp) ------------------------

    // Resets the formats from the display object's DefineEditText record;
    // none for the paragraph format leaves it.
    void applyRecordFormats(ECharFormat& format, EParaFormat* paraFormat);
    int32_t contentSwfVersion() override;
    int32_t twipsToDevice(int32_t value, bool vertical) override;
    bool usesOutlines() const override { return m_flags & kUseOutlines; }
    ScriptPlayer* ownerMovie() const override;
    CorePlayer* corePlayer() const override { return m_player; }

    uint32_t flags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }
    int32_t autoSize() const { return m_autoSize; }
    int32_t maxChars() const { return m_maxChars; }
    const std::string& variableName() const { return m_variableName; }
    // Null when the record had none.
    const char* initialText() const { return m_hasInitialText ? m_initialText.c_str() : nullptr; }
    const SRECT& layoutRect() const { return m_layoutRect; }
    const SRECT& fieldBounds() const { return m_fieldBounds; }
    int32_t scrollV() const { return m_scrollV; }
    int32_t scrollH() const { return m_scrollH; }
    int64_t selStart() const { return m_selStart; }
    int64_t selEnd() const { return m_selEnd; }
    bool textNeverSet() const { return m_textNeverSet; }
    const MATRIX& deviceMatrix() const override { return m_deviceMatrix; }
    SRECT recordBounds() const override;
    DisplayList* displayList() const override;
    bool ownerIsClipLayer() const override;
    EDevice& device() { return *m_device; }
    ECharFormat charFormat;
    ECharFormat savedCharFormat;
    EParaFormat paraFormat;
    EParaFormat savedParaFormat;
    uint32_t borderColor = 0xff000000;
    uint32_t backgroundColor = 0xffffffff;

private:
    void selectCharFormat(uint16_t index);
    // Editing (RichEditFieldSelection.cpp, RichEditFieldPointer.cpp,
    // RichEditFieldInsert.cpp, RichEditFieldEditing.cpp).
    int32_t walkToLine(int32_t y, bool exact);
    int32_t offsetUnder(int32_t line, int32_t x, bool snap);
    void scriptPointToLayout(double x, double y, int32_t& outX, int32_t& outY);
    void devicePixelsToOwner(SRECT& rect) const;
    int64_t outsideSurrogatePair(int64_t index, bool forward) const;
    bool onMouseDown(const FieldPointerEvent& event);
    bool onSingleClick(const FieldPointerEvent& event);
    void onDoubleClick(const FieldPointerEvent& event);
    void onTripleClick(const FieldPointerEvent& event);
    void onMouseDrag(const FieldPointerEvent& event);
    void extendSelectionTo(const FieldPointerEvent& event);
    void dragScroll(const FieldPointerEvent& event);
    void moveCaretByLines(int32_t lines);
    void onMouseUp(const FieldPointerEvent& event);
    bool restrictAllows(const RestrictSet& set, uint16_t& unit);
    bool embeddedGlyphFor(uint16_t& unit, bool typed);
    std::vector<EChar> cellsToInsert(const uint16_t* units, int32_t count, bool typed, uint16_t charIndex, uint16_t paraIndex);
    void moveVertically(int32_t direction, bool extend);
    // Drawing (RichEditFieldDraw.cpp).
    // The distance-field decision (RichEditFieldGlyphfield.cpp).
    bool glyphfieldAllowed(int32_t antialiasFactor);
    // The owner's settings ask for advanced anti-aliasing, or its node is
    // marked to draw with the glyph renderer.
    bool ownerUsesAdvancedAntiAliasing(int32_t antialiasFactor);
    int32_t tallestShownLine(int32_t antialiasFactor);
    bool prepareGlyphfield(int32_t antialiasFactor);
    int32_t ownerMovieVersion();
    // The field's renderer with a new run, or null when the field draws
    // outlines only.
    SGlyphfieldRenderer* glyphRunForDrawing();
    // Drawn by the renderer with its glyphs fitted to the pixel grid, which
    // the wrap and a scale's re-layout account for.
    bool glyphfieldFitsPixels() const;
    void addGlyphRunFill(SGlyphfieldRenderer& run, EEdgeList& text, RasterContext* context, int32_t antialiasFactor);
    void drawVisibleLines();
    // Device fonts: the field drawn into its cached surface, which fills the
    // drawn area (RichEditFieldDeviceText.cpp).
    void buildDeviceTextEdges(RasterContext* context, REdge*& edges, RColor*& fills);
    SRECT deviceTextArea(SRECT& frame) const;
    bool prepareBitmapCache(int32_t width, int32_t height);
    void drawIntoBitmapCache(const SRECT& area, const SRECT& frame);
    // The frame and the visible lines through a drawing context.
    void drawThrough(DrawingContext& drawing, const SRECT& frame);
    // The GPU's routes (RichEditFieldGpu.cpp): outlines as glyph meshes or
    // glyph images, device fonts through the device's run textures, which
    // the cached surface serves as scratch.
    void drawOutlinesWithGpu(RasterContext* context, GpuDrawing& gpu);
    // Marks the owner to draw with the glyph renderer unless its settings
    // already do, and decides again; true when it marked it.
    bool markForGlyphRenderer();
    void unmarkForGlyphRenderer();
    void drawDeviceTextWithGpu();
    bool cullsLinesAboveTarget() const;
    // A layout y on the surface the field is drawn onto.
    int64_t targetY(int64_t y) const;
    void drawLineRuns(int32_t index, int32_t baseline, bool drawsText);
    void drawRun(int32_t index, int32_t first, int32_t count, const EChar* next, int32_t baseline, bool password,
                 bool drawsText);
    void drawBullet(int32_t index, int32_t baseline);
    // The cell's format, the field's own when its index is stale.
    ECharFormat& formatOfCell(const EChar& cell);
    double measureCells(int32_t lineIndex, int32_t first, int32_t count, double penX = 0);
    // A password run as it is shown: the view's masking, else "*" per cell.
    std::vector<EChar> maskedPasswordRun(int32_t lineIndex, int32_t first, int32_t count);
    void layoutEdges(int32_t& left, int32_t& right);
    double tabWidth(const EParaFormat& para, int32_t leftOffset, uint16_t formatIndex, double pen);
    double lineStart(const LineRuns& runs);
    void lineOffsets(int32_t line, LineRuns& out);
    void trailingSpaces(int32_t line, double& width, int32_t& count, bool& lastOfParagraph);
    double alignmentShift(int32_t line, const EParaFormat& para, const LineRuns& runs, double pen, double trailing,
                          int32_t trailingCount, bool lastOfParagraph, bool lastRunTab, int32_t index);
    struct WrapLimits {
        int64_t left = 0, right = 0, available = 0;
    };
    enum class HardBreak { kNone, kSplit, kStop };
    WrapLimits wrapLimits(int32_t line);
    static int32_t paragraphEnd(const ELine& line);
    static double segmentShift(const ELine& line, const EParaFormat& para, double available, double w, int32_t trailingCount,
                               bool lastOfParagraph, int32_t end, int32_t version);
    int32_t currentWrapSplit(int32_t line, int32_t estimate, int32_t mode);
    template<typename BreakAfter>
    int32_t extendFittingLine(int32_t line, int32_t h, double x, bool found, const WrapLimits& limits, int32_t paraEnd,
                              const BreakAfter& breakAfter);
    // Moves the cells from split on to a new line after this one; false,
    // nothing moved, when memory runs out.
    bool moveTailToNewLine(int32_t line, int32_t split);
    HardBreak handleHardBreaks(int32_t line);
    bool pullNextLine(int32_t line);
    bool legacyBreakBetween(const ELine& line, int32_t prev, int32_t mode);
    int32_t legacyWrapSplit(int32_t line, int32_t estimate, int32_t mode);
    int32_t averageCellWidth(int32_t line);
    int32_t legacyReflowSplit(int32_t line, int32_t mode);
    void computeDeviceMatrix(MATRIX& out);
    // The field's bounds inside the gutter, in layout units.
    SRECT layoutRectOfBounds() const;
    int32_t widestLineInsets();
    void fitHorizontally(int32_t width);
    void coverImages();
    int32_t scrollStep() const;
    // Lines whose height counts: a read-only field's trailing empty line
    // does not.
    int32_t countedLines() const;

    void finishImport(int64_t savedStart, int64_t savedEnd);
    // Images (RichEditFieldImages.cpp).
    int32_t occupiedHeight(const ImageTag& image);
    void takeMarginAsInset(ImageTag& image, const EParaFormat& para);
    void narrowLine(int32_t line, const ImageTag& image);
    EParaFormat& mutableParaFormatOfLine(int32_t line);
    void anchorImageInLine(size_t index, int32_t line, bool stacking);
    int32_t lastTextLine() const;
    bool imageIsPlaceable(const ImageTag& image) const;
    SRECT imageFrame() const;
    double layoutToPixels();
    bool usesImageHost() const;
    SObject* createImageThroughHost(ImageTag& image, int32_t line);
    int32_t freeChildDepth() const;
    SObject* placeImageChild(ImageTag& image);
    void fitSymbolToImage(ImageTag& image);
    void detachHolder(ImageTag& image);
    void rebuildHolder(ImageTag& image);
    SObject* createImageHolder(int32_t imageDepth);
    void drawHolderRectangle(SObject& holder, int32_t width, int32_t height);
    void removeImageObject(SObject* object);
    ImageTag* findLoadingImage(SObject* object);
    void outlineArrivedContent(const ImageTag& image, SObject* contentRoot, int32_t contentWidth, int32_t contentHeight);
    // Forgets the hovered link without writing its cells back.
    void resetAnchorStyle() { m_anchorStyle = AnchorStyle(); }
    int64_t linkRunStart(int64_t index, const ECharFormat& format) const;
    int64_t linkRunEnd(int64_t index, const ECharFormat& format) const;
    AnchorStyle linkUnder(int32_t x, int32_t y, bool buttonDown);
    struct ScrollState {
        int32_t v = 0, maxV = 0, h = 0, maxH = 0;
        bool operator==(const ScrollState&) const = default;
    };

    void init(SObject* owner, ScriptPlayer* movie, const ECharFormat* format);
    void initDeviceMatrices(const ECharFormat* format);
    void readRecord();
    bool recordData(const uint8_t*& data, int32_t& length) const;
    void applyRecordFont(ECharFormat& format, const SCharacter* font);
    // The font the record names by its id, or in a script 3 movie by its
    // class, resolved through the movie's script domain; null for none.
    const SCharacter* recordFont();
    const SCharacter* fontOfClass(const std::string& className) const;
    // The engine's variables; made only when create is set, so that only a
    // binding brings the older engine's state into a player.
    LegacyVariables* variables(bool create) const;
    void unbindVariable(LegacyVariables& table);
    void importFromVariable(const std::string& text);
    // The value read (none: no variable), or the initial text, shown.
    void showVariable(const std::optional<std::string>& value);
    void restoreSavedEditing(LegacyVariables& table);

    SObject* m_owner = nullptr;
    FieldOwnerNotices* m_ownerNotices = nullptr;
    TextInputController* m_textInputController = nullptr;
    ScrollState m_lastScroll;
    bool m_scrollEventQueued = false;
    CorePlayer* m_player = nullptr;
    ScriptPlayer* m_movie = nullptr;
    std::unique_ptr<EDevice> m_device;
    std::unique_ptr<TextRenderSettings> m_renderSettings;
    // Set up for the device matrix and anti-aliasing factor of the last
    // decision that chose it.
    std::unique_ptr<SGlyphfieldRenderer> m_glyphfield;
    int32_t m_glyphfieldFactor = 0;
    bool m_useGlyphfield = false;
    // The surface device fonts were last drawn into, kept while the drawn
    // area keeps its size, and the bitmap view the rasterizer fills from.
    std::unique_ptr<CGBitmapSurface> m_bitmapCache;
    std::unique_ptr<SBitmapCore> m_bitmapCore;
    uint32_t m_flags = 0;
    bool m_textNeverSet = true;
    SRECT m_layoutRect;
    SRECT m_fieldBounds;
    SRECT m_drawnRect;
    bool m_boundsChanged = false;
    int32_t m_scrollV = 0;
    int32_t m_scrollH = 0;
    bool m_layoutWordWrap = false;
    bool m_autoSizeValid = false;
    bool m_useDeviceMatrix = true;
    int32_t m_cachedTextWidth = -1;
    int32_t m_cachedMaxLinePixels = -1;
    // Owned, from the system allocator so that growth can fail.
    ELine** m_lines = nullptr;
    int32_t m_lineCount = 0;
    int32_t m_lineCapacity = 0;
    std::vector<std::unique_ptr<ECharFormat>> m_charFormats;
    std::vector<std::unique_ptr<EParaFormat>> m_paraFormats;
    int64_t m_textLength = 0;
    int32_t m_autoSize = kAutoSizeNone;
    int64_t m_selStart = 0;
    int64_t m_selEnd = 0;
    int32_t m_maxChars = 0;
    bool m_hasInitialText = false;
    std::string m_initialText;
    std::string m_variableName;
    // Registered with the older engine's table; empty when unbound.
    std::string m_variablePath;
    bool m_variableDirty = true;
    bool m_pullingVariable = false;
    int32_t m_swfVersion = 0;
    int32_t m_softKeyboardType = 0;
    // Editing state.
    FieldInputHost* m_inputHost = nullptr;
    FieldScriptEvents* m_scriptEvents = nullptr;
    FieldPointerState m_pointer;
    int64_t m_lastSelStart = 0;
    int64_t m_lastSelEnd = 0;
    int32_t m_caretX = 0;
    bool m_caretXValid = false;
    bool m_formatFromSelection = false;
    int32_t m_textInteractionMode = 0;
    bool m_needsRedraw = true;
    std::u16string m_restrict;
    bool m_hasRestrict = false;
    int64_t m_imeStart = 0;
    int64_t m_imeEnd = 0;
    bool m_imeComposing = false;
    bool m_alwaysShowSelection = false;
    bool m_importingHtml = false;
    bool m_settingPlainText = false;
    MATRIX m_deviceMatrix;
    MATRIX m_inverseDeviceMatrix;
    FieldImageHost* m_imageHost = nullptr;
    int64_t m_flowHeight = 0;
    int64_t m_flowChars = 0;
    std::unique_ptr<StyleSheetImpl> m_styleSheet;
    std::optional<std::string> m_htmlSource;
    AnchorStyle m_anchorStyle;
};

} // namespace coreplayer

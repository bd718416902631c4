#pragma once

// What the display object asks of the text field of an edit-text node: its
// box, a new layout, the soft keyboard it wants and the style sheet it
// formats its HTML text with. The text engine's field implements it and is
// set on the node when the node is placed.

#include <cstdint>
#include <optional>
#include <string>

#include "player/geom/ColorTransform.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class CGBitmapSurface;
class CorePlayer;

class DisplayList;
class GpuDrawing;
class RColor;
class RasterContext;
class SObject;
struct REdge;

class RichEdit {
public:
    virtual ~RichEdit() = default;

    // The text engine's maker of the field of a placed edit-text node; null
    // leaves such nodes without a field.
    using Factory = RichEdit* (*)(SObject* owner);
    static void installFactory(Factory factory);
    // Null when no factory is installed.
    static RichEdit* create(SObject* owner);

    // Every text field of the subtree whose style sheet is the given script
    // object (either engine's) applies it again and is marked changed,
    // children before their parent; a tree as deep as script likes does not
    // deepen the machine stack.
    static void reapplyStyleSheetIn(SObject* root, const void* styleSheet);
    // The same for the tree of each of the player's display lists.
    static void reapplyStyleSheetEverywhere(CorePlayer& player, const void* styleSheet);

    // The field's box in the node's own space, twips.
    virtual SRECT box() const = 0;
    virtual void setBox(const SRECT& box) = 0;
    // The box once the field has fitted it to its text, when it sizes
    // itself by its text.
    virtual SRECT fittedBox() { return box(); }
    // The text is laid out again before the field is next drawn.
    virtual void requestLayout() = 0;
    // The field drawn for the software renderer under its owner's current
    // transform: the edges, and the fills they name, newest first, the
    // frame's under the text's. The fills are prepared for the context when
    // there is one. Both become the caller's.
    virtual void buildEdges(RasterContext* context, REdge*& edges, RColor*& fills) = 0;
    // The field drawn straight through the GPU renderer under its owner's
    // current transform; nothing is kept for the software renderer.
    virtual void drawWithGpu(RasterContext* context, GpuDrawing& gpu) = 0;
    // The field draws its text in the platform's device fonts, not in
    // embedded outlines, and so can draw itself straight into a surface.
    virtual bool drawsDeviceText() const = 0;
    // The field drawn straight into the target under its owner's current
    // transform, clipped to clip (device pixels of the target), over what
    // the target holds; nothing is kept for the software renderer.
    virtual void drawDirect(CGBitmapSurface& target, const SRECT& clip) = 0;
    // The colour transform the next drawing applies to every colour: the
    // one its node is drawn under.
    virtual void setDrawColorTransform(const ColorTransform& transform) = 0;
    // The keys the soft keyboard shows for the field: 0 default,
    // 1 punctuation, 2 URL, 3 number, 4 contact, 5 e-mail.
    virtual int32_t softKeyboardType() const = 0;
    virtual void setSoftKeyboardType(int32_t type) = 0;
    // A field bound to an older-engine variable: the variable changed, and
    // the field shows its value anew, read once as text for every field
    // bound under the same path (none: no such variable); the variable
    // went, and the field shows no text.
    virtual std::optional<std::string> readVariable() = 0;
    virtual void showVariableText(const std::optional<std::string>& text) = 0;
    virtual void clearVariableText() = 0;
    // The script StyleSheet attached to the field; null when none.
    virtual const void* styleSheetObject() const = 0;
    // The field's HTML text is set again, so that its style sheet's current
    // styles format it and it is laid out anew.
    virtual void reapplyStyleSheet() = 0;

    // The pointer in the field's surface pixels: selection, links and word
    // selection; a press or release of count 0 is a move with the button
    // held or not. True when the field took it.
    enum PointerMode : int32_t { kDoubleClick = 0, kPress = 1, kRelease = 2 };
    virtual bool handlePointer(int32_t x, int32_t y, int32_t mode, int32_t clickCount) = 0;
    // The link under the pointer, in the field's surface pixels, takes its
    // style sheet's hover style, or its active style while the button is
    // down, and gives it back once the pointer leaves it.
    virtual void followPointerOverLinks(int32_t x, int32_t y, bool buttonDown) = 0;
    virtual bool isReadOnly() const = 0;
    virtual bool hasLinks() const = 0;
    // The link run at the point; -1 for none.
    virtual int32_t linkAt(int32_t x, int32_t y) const = 0;
    virtual bool hasLinkAt(int32_t x, int32_t y) const = 0;
    virtual int32_t caretIndex() const = 0;
    // The caret's rectangle at the index, in the field's own space; false
    // when it has none.
    virtual bool caretRect(int32_t index, SRECT& out) const = 0;
    // The field shows no text beam over itself.
    virtual bool suppressesTextCursor() const = 0;
    // The field keeps the focus when the pointer goes elsewhere, and so
    // holds off panning.
    virtual bool retainsFocus() const = 0;
    // A change marked on the node (its change flags): the field tells its
    // owner when that scrolled it; checked, when given, says whether the
    // scroll values were compared. A field without owner events compares
    // nothing.
    virtual bool checkScrollChanged(uint32_t reason, bool* checked)
    {
        if (checked)
            *checked = false;
        return false;
    }
    // After a change marked on the node: a field in embedded outlines
    // decides again whether the distance-field renderer draws its glyphs.
    // Fields that draw no such glyphs have nothing to decide.
    virtual void updateGlyphfield() {}

    // A loader's content arrived in object, a child of the field's node:
    // the field's image named like object takes the content's size
    // (pixels); contentRoot is the content's root node.
    virtual void onImageLoaded(SObject* object, SObject* contentRoot, int32_t contentWidth, int32_t contentHeight) = 0;
    // The field gains the text focus (its caret shows) or loses it.
    virtual void setFocus(bool gained) = 0;
    // The focus came to the field: its last selection comes back (the whole
    // text when it never had one), or the whole text is selected.
    virtual void selectOnFocus(bool restoreLast) = 0;
    // A selection is being made by dragging the pointer.
    virtual bool selectingWithPointer() const = 0;
    // The node leaves the list while it has the focus: a field bound to a
    // variable leaves its selection and scroll for the field that takes
    // its place.
    virtual void leaveWithFocus(DisplayList* list) = 0;
};

} // namespace coreplayer

#pragma once

// The native part of a script TextLine: one line of a text block, a display
// container whose own drawing comes from its engine line (the font engine's
// recording of the laid-out units) and whose children are the holders of
// the inline graphics it shows. The line keeps its place in the block, its
// metrics and validity, the box of the last atom asked about, and the
// mirror regions through which mouse events over mirrored elements reach
// their event mirrors. Positions and lengths named "units" are 1/2048 pixel.

#include <array>
#include <cstdint>
#include <vector>

#include "api/display/DisplayObjectContainerObject.h"
#include "api/text/engine/TextLineValidity.h"
#include "player/geom/SRect.h"
#include "player/text/engine/TextEngineDump.h"
#include "player/text/engine/TextLineDrawingState.h"
#include "vm/core/Atom.h"
#include "vm/gc/RCList.h"

namespace fontengine {
class LayoutBuffer;
struct FontEngineClientCallbacks;
struct LineRecording;
} // namespace fontengine

namespace razuvez {
class ObjectVectorObject;
}

namespace coreplayer {
struct SCharacter;
class TextLineDisplayObject;
}

namespace coreplayer::api {

class ContentElementObject;
class ContentOwner;
class EventObject;
class GraphicElementObject;
class MouseEventObject;
class TextLineMirrorRegionObject;

// The data of one atom, as the last query found it.
struct AtomData {
    int32_t index = -1;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t center = 0;
    int32_t begin = 0;
    int32_t end = 0;
    int32_t rotation = 0;
    int32_t bidiLevel = 0;
    bool wordBoundaryOnLeft = false;
    GraphicElementObject* graphic = nullptr;
};

class TextLineObject final : public DisplayObjectContainerObject {
public:
    static constexpr int32_t kMaxLineWidth = 1000000;
    // The movie's character that every text line of the movie shows.
    static constexpr uint16_t kLineCharacterId = 0xFFF1;
    enum class AtomQuery { kPoint, kCharacter, kIndex };

    TextLineObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~TextLineObject() override;

    // Scripts cannot make lines: ArgumentError 2012.
    [[noreturn]] static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // A block's new line, VALID and empty until initLine.
    static TextLineObject* create(razuvez::MethodEnv* env);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    // The container's size and its display object's.
    size_t approximateSize() override;

    // ---- What the block calls --------------------------------------------------------

    // Under the text-engine lock: fields, links to the neighbours, display
    // node, engine line, mirror regions. Nothing here dispatches display
    // events. Baselines: the six from the block's baselineZero, then the
    // line's ascent and its descent (negative), in units. Mirror regions
    // cover [beginChar, mirrorEndChar).
    void initLine(ContentOwner* block, TextLineObject* previous, TextLineObject* next, int32_t startUnit,
                  int32_t beginChar, int32_t mirrorEndChar, int32_t nextChar, double width, const int32_t baselines[8],
                  const LineCreationRecord& record, bool fitSomething, bool reused, LineSwitches switches,
                  razuvez::MethodEnv* env);
    // After the lock is released, as "removed" and "added" listeners may
    // make lines: a reused line drops its old children, then the inline
    // graphics are placed.
    void finishLine(bool reused, razuvez::MethodEnv* env);
    // STATIC drops the block and places the graphics again; notify tells
    // the block to look for its first invalid line again.
    void setValidityInternal(LineValidity validity, bool notify, razuvez::MethodEnv* env);

    ContentOwner* textBlock() const { return m_textBlock; }
    void setTextBlock(ContentOwner* block);
    TextLineObject* nextLine() const { return m_nextLine; }
    void setNextLine(TextLineObject* line);
    TextLineObject* previousLine() const { return m_previousLine; }
    void setPreviousLine(TextLineObject* line);
    LineValidity validity() const { return m_validity; }
    int32_t textBlockBeginIndex() const { return m_textBlockBeginIndex; }
    int32_t rawTextLength() const { return m_rawTextLength; }
    void setRawTextLength(int32_t length) { m_rawTextLength = length; }
    double specifiedWidth() const { return m_specifiedWidth; }
    int32_t startUnit() const { return m_startUnit; }
    int32_t endUnit() const { return m_endUnit; }
    int32_t nextLineStartUnit() const { return m_nextLineStartUnit; }
    bool carryFlag() const { return m_carryFlag; }
    bool fitSomething() const { return m_fitSomething; }
    void setUserData(razuvez::Atom value);

    // ---- What the display node and the dump read ------------------------------------

    const TextLineDrawingState& drawingState() const { return m_state; }
    const SRECT& inkBounds() const { return m_state.inkBounds; }
    const SRECT& logicalBounds() const { return m_state.logicalBounds; }
    int32_t deviceGlyphCount() const { return m_state.deviceGlyphCount; }
    int32_t outlineGlyphCount() const { return m_state.outlineGlyphCount; }
    const fontengine::LineRecording* engineLine() const { return m_engineLine; }
    int32_t lineRotation() const { return m_lineRotation; }
    // The engine line as the dump writes it; graphics by their holders'
    // places among the children.
    TextLineDumpSource dumpSource(razuvez::MethodEnv* env);
    const int32_t* baselines() const { return m_baselines; }
    const std::vector<const SCharacter*>& usedFonts() const { return m_usedFonts; }
    int32_t atomCount() const { return m_atomCount; }

    // ---- Atoms and graphics ---------------------------------------------------------

    // Fills the atom cache with the first atom that matches; false leaves it.
    bool findAtom(AtomQuery query, int32_t x, int32_t y, int32_t character, int32_t index);
    // RangeError 2006 outside [0, atomCount).
    void loadAtom(int32_t index, razuvez::MethodEnv* env);
    const AtomData& cachedAtom() const { return m_atom; }
    struct PixelBox {
        double left, top, right, bottom;
    };
    // The cached atom's box in pixels, each edge cut to a twip with snap.
    PixelBox atomBounds(bool snap) const;
    // The holders of the inline graphics, placed as the engine line shows
    // them, become children of the container.
    void placeInlineGraphics(DisplayObjectContainerObject* container, double dx, double dy, razuvez::MethodEnv* env);

    // ---- Mirror regions (TextLineMirrorRegions.cpp) ---------------------------------

    razuvez::ObjectVectorObject* mirrorRegions() const { return m_mirrorRegions; }
    bool hasListenersFor(razuvez::String* type, bool checkAccess) override;
    void invokeListeners(EventObject* event, bool currentTargetIsStage) override;

    // ---- Natives --------------------------------------------------------------------

    static razuvez::Atom getUserData(TextLineObject* self, razuvez::MethodEnv* env);
    static void setUserDataNative(TextLineObject* self, razuvez::Atom value, razuvez::MethodEnv* env);
    static razuvez::Atom getTextBlock(TextLineObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getNextLine(TextLineObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getPreviousLine(TextLineObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getValidity(TextLineObject* self, razuvez::MethodEnv* env);
    static void setValidity(TextLineObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::VmObject* getMirrorRegions(TextLineObject* self, razuvez::MethodEnv* env);
    static bool getHasGraphicElement(TextLineObject* self, razuvez::MethodEnv* env);
    static bool getHasTabs(TextLineObject* self, razuvez::MethodEnv* env);
    static int32_t getTextBlockBeginIndex(TextLineObject* self, razuvez::MethodEnv* env);
    static int32_t getRawTextLength(TextLineObject* self, razuvez::MethodEnv* env);
    static double getSpecifiedWidth(TextLineObject* self, razuvez::MethodEnv* env);
    static double getUnjustifiedTextWidth(TextLineObject* self, razuvez::MethodEnv* env);
    static double getTextWidth(TextLineObject* self, razuvez::MethodEnv* env);
    static int32_t getAtomCount(TextLineObject* self, razuvez::MethodEnv* env);
    static double getAscent(TextLineObject* self, razuvez::MethodEnv* env);
    static double getDescent(TextLineObject* self, razuvez::MethodEnv* env);
    static double getTextHeight(TextLineObject* self, razuvez::MethodEnv* env);
    static double getTotalAscent(TextLineObject* self, razuvez::MethodEnv* env);
    static double getTotalDescent(TextLineObject* self, razuvez::MethodEnv* env);
    static double getTotalHeight(TextLineObject* self, razuvez::MethodEnv* env);
    static int32_t getAtomIndexAtPoint(TextLineObject* self, double stageX, double stageY, razuvez::MethodEnv* env);
    static int32_t getAtomIndexAtCharIndex(TextLineObject* self, int32_t charIndex, razuvez::MethodEnv* env);
    static razuvez::VmObject* getAtomBounds(TextLineObject* self, int32_t atomIndex, razuvez::MethodEnv* env);
    static int32_t getAtomBidiLevel(TextLineObject* self, int32_t atomIndex, razuvez::MethodEnv* env);
    static int32_t getAtomTextBlockBeginIndex(TextLineObject* self, int32_t atomIndex, razuvez::MethodEnv* env);
    static int32_t getAtomTextBlockEndIndex(TextLineObject* self, int32_t atomIndex, razuvez::MethodEnv* env);
    static razuvez::String* getAtomTextRotation(TextLineObject* self, int32_t atomIndex, razuvez::MethodEnv* env);
    static double getAtomCenter(TextLineObject* self, int32_t atomIndex, razuvez::MethodEnv* env);
    static bool getAtomWordBoundaryOnLeft(TextLineObject* self, int32_t atomIndex, razuvez::MethodEnv* env);
    static razuvez::VmObject* getAtomGraphic(TextLineObject* self, int32_t atomIndex, razuvez::MethodEnv* env);
    static double getBaselinePosition(TextLineObject* self, razuvez::String* baseline, razuvez::MethodEnv* env);
    // Null unless the line is VALID.
    static razuvez::String* dump(TextLineObject* self, razuvez::MethodEnv* env);

private:
    friend class TextLineEngineWalk;
    friend class MirrorRegionCollector;

    void linkNeighbours(TextLineObject* previous, TextLineObject* next);
    void takeCreationRecord(const LineCreationRecord& record);
    void computeLogicalBounds();
    void attachDisplayNode(razuvez::MethodEnv* env);
    void resetReusedLine(razuvez::MethodEnv* env);
    void removeAllChildren(razuvez::MethodEnv* env);
    void colourFallbackGlyphs(fontengine::LayoutBuffer* paragraph, razuvez::MethodEnv* env) const;
    void buildEngineLine(fontengine::LayoutBuffer* paragraph, razuvez::MethodEnv* env);
    void destroyEngineLine();
    void clearGraphics();
    // Mirror regions of [begin, end) over the content tree.
    // Every atom of the line, found by one walk on the first query.
    const std::vector<AtomData>& atomTable();
    static razuvez::VmObject* newRectangle(razuvez::MethodEnv* env, double x, double y, double width, double height);
    void collectMirrorRegions(int32_t begin, int32_t end, TextLineObject* previous, razuvez::MethodEnv* env);
    void dispatchMirroredEvent(EventObject* event);
    void sendCrossing(const std::vector<TextLineMirrorRegionObject*>& regions, razuvez::String* type,
                      const MouseEventObject& cause);

    ContentOwner* m_textBlock = nullptr;
    TextLineObject* m_nextLine = nullptr;
    TextLineObject* m_previousLine = nullptr;
    LineValidity m_validity = LineValidity::kValid;
    int32_t m_startUnit = 0;
    int32_t m_endUnit = 0;
    razuvez::ObjectVectorObject* m_mirrorRegions = nullptr;
    bool m_carryFlag = false;
    bool m_fitSomething = false;
    razuvez::String* m_lineText = nullptr;
    int32_t m_rawTextLength = 0;
    double m_specifiedWidth = 0;
    double m_unjustifiedTextWidth = 0;
    int32_t m_textBlockBeginIndex = 0;
    double m_textWidth = 0;
    int32_t m_nextLineStartUnit = 0;
    bool m_hasTabs = false;
    // What the display object draws; it reads it through its address.
    TextLineDrawingState m_state;
    TextLineDisplayObject* m_display = nullptr;
    int32_t m_atomCount = 0;
    TVgc::RCList<GraphicElementObject> m_graphics;
    std::vector<const SCharacter*> m_usedFonts;
    AtomData m_atom;
    std::vector<AtomData> m_atoms;
    int32_t m_walkDepth = 0;
    fontengine::LineRecording* m_engineLine = nullptr;
    int32_t m_baselines[8] = {};
    int32_t m_lineRotation = 0;
    int32_t m_extraAscent = 0;
    int32_t m_extraDescent = 0;
    razuvez::Atom m_userData = razuvez::nullObjectAtom;
};

} // namespace coreplayer::api

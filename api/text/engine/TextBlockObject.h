#pragma once

// The native part of a script TextBlock: the content tree, the settings
// the line layout reads, the copies of the justifier and tab stops it lays
// out with, and the list of the lines made from it, which cover the content
// in order. Any change that can move a line break leaves the block without
// line-creation data, so that the next line rebuilds it.

#include <cstddef>
#include <cstdint>

#include "api/text/engine/ContentOwner.h"
#include "api/text/engine/TextBlockParagraph.h"
#include "api/text/engine/TextLineValidity.h"
#include "vm/core/Atom.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class ObjectVectorObject;
class String;
} // namespace razuvez

namespace TVgc {
class GCWeakRef;
}

namespace coreplayer::api {

class ContentElementObject;
class FontDescriptionObject;
class TextJustifierObject;
class TextLineObject;

class TextBlockObject final : public ContentOwner {
public:
    TextBlockObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~TextBlockObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    ContentElementObject* content() const override { return m_content; }
    void invalidateCharRange(int32_t first, int32_t count) override;
    void invalidateFrom(int32_t position) override;
    void invalidateAllLines() override;
    fontengine::LayoutBuffer* paragraph() const override { return m_paragraph.buffer(); }
    int32_t lineRotation() const override { return m_lineRotation; }
    bool hasEventMirrors() const override { return m_paragraph.hasEventMirrors(); }
    void markFirstInvalidLineStale() override;

    int32_t baselineZero() const { return m_baselineZero; }
    int32_t bidiLevel() const { return m_bidiLevel; }
    FontDescriptionObject* baselineFontDescription() const { return m_baselineFontDescription; }
    double baselineFontSize() const { return m_baselineFontSize; }
    TextJustifierObject* textJustifier() const { return m_textJustifier; }
    razuvez::ObjectVectorObject* tabStops() const { return m_tabStops; }
    TextLineObject* firstLine() const { return m_firstLine; }
    TextLineObject* lastLine() const { return m_lastLine; }

    // Each line from from (or, for a setter, the line before it) on becomes
    // INVALID through to, later ones at best POSSIBLY_INVALID. A setter also
    // drops the line-creation data, with or without the lines.
    void invalidateLines(TextLineObject* from, TextLineObject* to, bool bySetter);
    void invalidateCharRange(int32_t first, int32_t count, bool bySetter);
    // The line holding the character; null outside the content or past the
    // last line.
    TextLineObject* lineAtCharIndex(int32_t index) const;
    // Takes the lines from first to last (either order) out of the list;
    // the lines after them become INVALID. Quiet, it refuses nothing.
    void releaseLines(TextLineObject* first, TextLineObject* last, bool quiet, razuvez::MethodEnv* env);
    TextLineObject* createLine(TextLineObject* previous, double width, double lineOffset, bool fitSomething,
                               TextLineObject* reused, razuvez::MethodEnv* env);

    // ---- Natives -------------------------------------------------------------------

    static razuvez::Atom getUserData(TextBlockObject* self, razuvez::MethodEnv* env);
    static void setUserData(TextBlockObject* self, razuvez::Atom value, razuvez::MethodEnv* env);
    static bool getApplyNonLinearFontScaling(TextBlockObject* self, razuvez::MethodEnv* env);
    static void setApplyNonLinearFontScaling(TextBlockObject* self, bool value, razuvez::MethodEnv* env);
    static razuvez::VmObject* getBaselineFontDescription(TextBlockObject* self, razuvez::MethodEnv* env);
    static void setBaselineFontDescription(TextBlockObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env);
    static double getBaselineFontSize(TextBlockObject* self, razuvez::MethodEnv* env);
    static void setBaselineFontSize(TextBlockObject* self, double value, razuvez::MethodEnv* env);
    static razuvez::String* getBaselineZero(TextBlockObject* self, razuvez::MethodEnv* env);
    static void setBaselineZero(TextBlockObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::VmObject* getContent(TextBlockObject* self, razuvez::MethodEnv* env);
    static void setContent(TextBlockObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env);
    static int32_t getBidiLevel(TextBlockObject* self, razuvez::MethodEnv* env);
    static void setBidiLevel(TextBlockObject* self, int32_t value, razuvez::MethodEnv* env);
    static razuvez::String* getLineRotation(TextBlockObject* self, razuvez::MethodEnv* env);
    static void setLineRotation(TextBlockObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* getTextLineCreationResult(TextBlockObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getTextJustifier(TextBlockObject* self, razuvez::MethodEnv* env);
    static void setTextJustifier(TextBlockObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env);
    static razuvez::ObjectVectorObject* getTabStops(TextBlockObject* self, razuvez::MethodEnv* env);
    static void setTabStops(TextBlockObject* self, razuvez::ObjectVectorObject* value, razuvez::MethodEnv* env);
    static void releaseLineCreationData(TextBlockObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getFirstInvalidLine(TextBlockObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getFirstLine(TextBlockObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getLastLine(TextBlockObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getTextLineAtCharIndex(TextBlockObject* self, int32_t index, razuvez::MethodEnv* env);
    static void releaseLinesOf(TextBlockObject* self, razuvez::VmObject* firstLine, razuvez::VmObject* lastLine,
                               razuvez::MethodEnv* env);
    static razuvez::VmObject* doCreateTextLine(TextBlockObject* self, razuvez::VmObject* previousLine, double width,
                                               double lineOffset, bool fitSomething, razuvez::VmObject* reusedLine,
                                               razuvez::MethodEnv* env);
    static razuvez::String* dump(TextBlockObject* self, razuvez::MethodEnv* env);
    template <bool Next, bool Words>
    static int32_t findBoundary(TextBlockObject* self, int32_t index, razuvez::MethodEnv* env)
    {
        return self->boundaryFrom(index, Next, Words, env);
    }

private:
    // What one pass of line creation made, for the work left after the
    // text-engine lock is released.
    struct MadeLine {
        TextLineObject* line = nullptr;
        TextLineObject* shown = nullptr;
    };

    TextBlockSettings settings() const;
    void invalidateAll(bool bySetter) { invalidateLines(m_firstLine, m_lastLine, bySetter); }
    void setFirstLine(TextLineObject* line);
    void setLastLine(TextLineObject* line);
    void setCreationResult(const char* result);
    int32_t boundaryFrom(int32_t index, bool next, bool words, razuvez::MethodEnv* env);
    void prepareForQueries(razuvez::MethodEnv* env);

    // Line creation's steps under the text-engine lock; script errors leave
    // by a long jump.
    MadeLine makeLine(TextLineObject* previous, double width, double lineOffset, bool fitSomething,
                      TextLineObject* reused, razuvez::MethodEnv* env);
    int32_t readyParagraph(razuvez::MethodEnv* env);
    void replayLinesThrough(TextLineObject* previous, TextBlockLineClients& clients, int32_t end,
                            razuvez::MethodEnv* env);
    MadeLine linkLine(TextLineObject* previous, double width, bool fitSomething, TextLineObject* reused,
                      int32_t startUnit, const fontengine::LineBreakResult& broken, const int32_t baselines[8],
                      LineSwitches switches, razuvez::MethodEnv* env);
    MadeLine emptyLine(TextLineObject* reused, double width, bool fitSomething, LineSwitches switches,
                       razuvez::MethodEnv* env);
    LineSwitches lineSwitches(razuvez::MethodEnv* env) const;
    bool nonLinearScalingInEffect(razuvez::MethodEnv* env) const;
    void showLine(TextLineObject* line, bool reused, razuvez::MethodEnv* env);

    int32_t m_lineRotation = 0;
    int32_t m_baselineZero = 3;
    TextBlockParagraph m_paragraph;
    bool m_applyNonLinearFontScaling = false;
    // No operation changes it after construction.
    int32_t m_scalingMode = 0;
    FontDescriptionObject* m_baselineFontDescription = nullptr;
    double m_baselineFontSize = 12;
    ContentElementObject* m_content = nullptr;
    int32_t m_bidiLevel = 0;
    TextLineObject* m_firstInvalidLine = nullptr;
    bool m_firstInvalidLineStale = false;
    TextLineObject* m_firstLine = nullptr;
    TextLineObject* m_lastLine = nullptr;
    TextJustifierObject* m_textJustifier = nullptr;
    razuvez::ObjectVectorObject* m_tabStops = nullptr;
    // 0 no line-creation data, 1 paragraph built, 2 built and shaped.
    int32_t m_paragraphState = 0;
    razuvez::String* m_textLineCreationResult = nullptr;
    // The line made last, for the replay: a line the collector frees stops
    // counting.
    TVgc::GCWeakRef* m_lastCreatedLine = nullptr;
    // Script's own value; a native class has no room for declared slots.
    razuvez::Atom m_userData = razuvez::undefinedAtom;
};

} // namespace coreplayer::api

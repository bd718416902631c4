#pragma once

// The native part of a script TextBlock: the content tree, the settings
// the line layout reads, and the copies of the justifier and tab stops it
// lays out with. Any change that can move a line break leaves the block
// without line-creation data, so that the next line rebuilds it.

#include <cstddef>
#include <cstdint>

#include "api/text/engine/ContentOwner.h"
#include "vm/core/Atom.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class ObjectVectorObject;
class String;
} // namespace razuvez

namespace coreplayer::api {

class ContentElementObject;
class FontDescriptionObject;
class TextJustifierObject;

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

    int32_t lineRotation() const { return m_lineRotation; }
    int32_t baselineZero() const { return m_baselineZero; }
    int32_t bidiLevel() const { return m_bidiLevel; }
    FontDescriptionObject* baselineFontDescription() const { return m_baselineFontDescription; }
    double baselineFontSize() const { return m_baselineFontSize; }
    TextJustifierObject* textJustifier() const { return m_textJustifier; }
    razuvez::ObjectVectorObject* tabStops() const { return m_tabStops; }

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

private:
    // Every line from the one before from (a change at a line's start may
    // move the previous break) on; a setter also drops the line-creation data.
    void invalidateLines(bool bySetter);

    int32_t m_lineRotation = 0;
    int32_t m_baselineZero = 3;
    bool m_applyNonLinearFontScaling = false;
    FontDescriptionObject* m_baselineFontDescription = nullptr;
    double m_baselineFontSize = 12;
    ContentElementObject* m_content = nullptr;
    int32_t m_bidiLevel = 0;
    TextJustifierObject* m_textJustifier = nullptr;
    razuvez::ObjectVectorObject* m_tabStops = nullptr;
    // 0 no line-creation data, 1 paragraph built, 2 built and shaped.
    int32_t m_paragraphState = 0;
    razuvez::String* m_textLineCreationResult = nullptr;
    // Script's own value; a native class has no room for declared slots.
    razuvez::Atom m_userData = razuvez::undefinedAtom;
};

} // namespace coreplayer::api

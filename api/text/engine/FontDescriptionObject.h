/*
 * Stores a font description as integer codes plus one string, the font name. The coded properties
 * share two templates, each instance tied at compile time to a field and its name table, while
 * fontName and locked have functions of their own. Native code such as the font resolver reads
 * through the plain accessors, which need no environment and raise nothing.
 */
#pragma once

// The native part of a script FontDescription: which font a run asks for
// and how to render it. Once locked, by script or by being given to an
// ElementFormat, it never changes again.

#include <cstddef>
#include <cstdint>

#include "api/text/engine/EngineNames.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer::api {

class FontDescriptionObject final : public razuvez::VmObject {
public:
    // The values must agree with the codes in kRenderingModeNames and kFontLookupNames, because
    // the setters store table codes and the resolver compares the stored lookup with kEmbeddedCff.
    enum RenderingMode : int32_t { kCff = 0, kNormal = 1 };
    enum FontLookup : int32_t { kDevice = 0, kEmbeddedCff = 1 };

    FontDescriptionObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~FontDescriptionObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    bool locked() const { return m_locked; }
    // Unlike setLocked it makes no check, so it can be called on a description that is already
    // locked.
    void lock() { m_locked = true; }
    razuvez::String* fontName() const { return m_fontName; }
    int32_t fontLookup() const { return m_fontLookup; }
    bool bold() const { return m_fontWeight != 0; }
    bool italic() const { return m_fontPosture != 0; }

    // ---- Natives -------------------------------------------------------------------

    template <int32_t FontDescriptionObject::*Field, const EngineNameProperty& Property>
    static razuvez::String* getName(FontDescriptionObject* self, razuvez::MethodEnv* env)
    {
        return engineNameOf(self->*Field, Property, env);
    }
    // The field is written only after engineCodeOf returns, so a locked description or a refused
    // text leaves the old code in place. "bold" with kFontWeight stores 1, which bold() then reads
    // as true.
    template <int32_t FontDescriptionObject::*Field, const EngineNameProperty& Property>
    static void setName(FontDescriptionObject* self, razuvez::String* value, razuvez::MethodEnv* env)
    {
        self->checkUnlocked(env);
        self->*Field = engineCodeOf(value, Property, env);
    }
    static razuvez::String* getFontName(FontDescriptionObject* self, razuvez::MethodEnv* env);
    static void setFontName(FontDescriptionObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static bool getLocked(FontDescriptionObject* self, razuvez::MethodEnv* env);
    static void setLocked(FontDescriptionObject* self, bool value, razuvez::MethodEnv* env);
    static bool isFontCompatible(razuvez::VmObject* descriptionClass, razuvez::String* fontName,
                                 razuvez::String* fontWeight, razuvez::String* fontPosture, razuvez::MethodEnv* env);
    static bool isDeviceFontCompatible(razuvez::VmObject* descriptionClass, razuvez::String* fontName,
                                       razuvez::String* fontWeight, razuvez::String* fontPosture,
                                       razuvez::MethodEnv* env);

    // A new description reads back as "cff", "device", "normal", "normal" and "horizontalStem".
    int32_t m_renderingMode = kCff;
    int32_t m_fontLookup = kDevice;
    int32_t m_fontPosture = 0;
    int32_t m_fontWeight = 0;
    int32_t m_cffHinting = 1;

private:
    // IllegalOperationError 2185 once locked.
    void checkUnlocked(razuvez::MethodEnv* env) const;

    // Null until script first sets a name; setFontName refuses null, so it does not become null
    // again while the object lives.
    razuvez::String* m_fontName = nullptr;
    bool m_locked = false;
};

} // namespace coreplayer::api

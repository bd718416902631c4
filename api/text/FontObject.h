#pragma once

// The native part of a script Font: one embedded font of a movie, a font
// class script registered, or a device font. Its texts are filled once, on
// construction by enumerateFonts and registerFont, or by the first getter
// from the font character bound to its class.

#include <cstddef>
#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
class Toplevel;
} // namespace razuvez

namespace coreplayer {
class PlayerToplevel;
struct SCharacter;
} // namespace coreplayer

namespace coreplayer::api {

class FontObject final : public razuvez::VmObject {
public:
    FontObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~FontObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Nothing for a character that is not a font, or whose name cannot be
    // read; the key is the name, a space and the style name.
    void fillFromCharacter(const SCharacter* font, razuvez::MethodEnv* env);
    bool isNamed() const { return m_fontName != nullptr; }

    // ---- Natives -------------------------------------------------------------------

    static razuvez::VmObject* enumerateFonts(razuvez::VmObject* fontClass, bool deviceFonts, razuvez::MethodEnv* env);
    static void registerFont(razuvez::VmObject* fontClass, razuvez::VmObject* font, razuvez::MethodEnv* env);
    static razuvez::String* getFontName(FontObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getFontStyle(FontObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getFontType(FontObject* self, razuvez::MethodEnv* env);
    static bool hasGlyphs(FontObject* self, razuvez::String* text, razuvez::MethodEnv* env);

private:
    static FontObject* construct(razuvez::Toplevel* toplevel);
    void fillFromClass(razuvez::MethodEnv* env);
    // The font character bound to the object's class, else the one its key
    // names in the calling movie; null for none.
    const SCharacter* fontCharacter(razuvez::MethodEnv* env);
    void setText(razuvez::String** slot, razuvez::String* value);

    razuvez::String* m_key = nullptr;
    razuvez::String* m_fontName = nullptr;
    razuvez::String* m_fontType = nullptr;
    razuvez::String* m_fontStyle = nullptr;
};

} // namespace coreplayer::api

#pragma once

// The native part of a script TextFormat: a format record whose every
// property may be left unset, which reads as null. A format read from a
// range leaves unset what the range disagrees on; one applied to a range
// changes only what it sets.

#include <cstddef>
#include <cstdint>

#include "player/text/TextFormatRecord.h"
#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
class Toplevel;
}

namespace coreplayer::api {

class TextFormatObject final : public razuvez::VmObject {
public:
    TextFormatObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate, CorePlayer* player);

    // The instance factory of TextFormat.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // A new format with nothing set, made through the class's constructor.
    static TextFormatObject* construct(razuvez::Toplevel* toplevel);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    TextFormatRecord& record() { return m_record; }

    // ---- Natives -------------------------------------------------------------------

    static razuvez::String* getAlign(TextFormatObject* self, razuvez::MethodEnv* env);
    static void setAlign(TextFormatObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* getDisplay(TextFormatObject* self, razuvez::MethodEnv* env);
    static void setDisplay(TextFormatObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* getFont(TextFormatObject* self, razuvez::MethodEnv* env);
    static void setFont(TextFormatObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* getUrl(TextFormatObject* self, razuvez::MethodEnv* env);
    static void setUrl(TextFormatObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* getTarget(TextFormatObject* self, razuvez::MethodEnv* env);
    static void setTarget(TextFormatObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::Atom getColor(TextFormatObject* self, razuvez::MethodEnv* env);
    static void setColor(TextFormatObject* self, razuvez::Atom value, razuvez::MethodEnv* env);
    static razuvez::Atom getLetterSpacing(TextFormatObject* self, razuvez::MethodEnv* env);
    static void setLetterSpacing(TextFormatObject* self, razuvez::Atom value, razuvez::MethodEnv* env);
    static razuvez::VmObject* getTabStops(TextFormatObject* self, razuvez::MethodEnv* env);
    static void setTabStops(TextFormatObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env);

    // The integer properties of points: size, margins, indents and leading.
    template <int32_t TextFormatRecord::*Field, uint32_t Bit>
    static razuvez::Atom getInt(TextFormatObject* self, razuvez::MethodEnv*)
    {
        return self->isSet(Bit) ? razuvez::intAtom(self->m_record.*Field) : razuvez::nullObjectAtom;
    }
    template <int32_t TextFormatRecord::*Field, uint32_t Bit>
    static void setInt(TextFormatObject* self, razuvez::Atom value, razuvez::MethodEnv* env)
    {
        if (self->clearsOnNull(value, Bit))
            return;
        self->m_record.*Field = TextFormatRecord::roundedInt(toNumber(value, env));
        self->m_record.setMask |= Bit;
    }
    template <bool TextFormatRecord::*Field, uint32_t Bit>
    static razuvez::Atom getFlag(TextFormatObject* self, razuvez::MethodEnv*)
    {
        if (!self->isSet(Bit))
            return razuvez::nullObjectAtom;
        return self->m_record.*Field ? razuvez::trueAtom : razuvez::falseAtom;
    }
    template <bool TextFormatRecord::*Field, uint32_t Bit>
    static void setFlag(TextFormatObject* self, razuvez::Atom value, razuvez::MethodEnv* env)
    {
        if (self->clearsOnNull(value, Bit))
            return;
        self->m_record.*Field = toBoolean(value, env);
        self->m_record.setMask |= Bit;
    }

private:
    bool isSet(uint32_t bit) const { return (m_record.setMask & bit) != 0; }
    // Null and undefined leave the property unset.
    bool clearsOnNull(razuvez::Atom value, uint32_t bit);
    razuvez::String* text(StringRep16* rep, uint32_t bit, razuvez::MethodEnv* env) const;
    StringRep16* rep(razuvez::String* value, uint32_t keptUnits) const;
    static double toNumber(razuvez::Atom value, razuvez::MethodEnv* env);
    static bool toBoolean(razuvez::Atom value, razuvez::MethodEnv* env);

    TextFormatRecord m_record;
};

} // namespace coreplayer::api

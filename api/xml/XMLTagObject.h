/*
 * Holds one token as a kind number, an empty flag, a text and an attributes value, with static
 * accessors that take the object as their first argument. write replaces all four together, so a
 * tag that is reused for the next token keeps nothing of the last one.
 */
#pragma once

// The native part of an XMLTag: the token a parser's getNext last wrote,
// four plain fields.

#include <cstddef>
#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer::api {

class XMLTagObject final : public razuvez::VmObject {
public:
    XMLTagObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
        : VmObject(dispatchTable, delegate)
    {
    }
    ~XMLTagObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Kept as written; the token kinds of the tokenizer.
    void write(uint32_t type, bool empty, razuvez::String* value, razuvez::Atom attrs);

    static uint32_t type(XMLTagObject* self, razuvez::MethodEnv* env) { return self->m_type; }
    // A plain number needs no write barrier, and it is stored unchecked.
    static void setType(XMLTagObject* self, uint32_t value, razuvez::MethodEnv* env) { self->m_type = value; }
    static bool empty(XMLTagObject* self, razuvez::MethodEnv* env) { return self->m_empty; }
    static void setEmpty(XMLTagObject* self, bool value, razuvez::MethodEnv* env) { self->m_empty = value; }
    static razuvez::String* value(XMLTagObject* self, razuvez::MethodEnv* env) { return self->m_value; }
    static void setValue(XMLTagObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::Atom attrs(XMLTagObject* self, razuvez::MethodEnv* env) { return self->m_attrs; }
    static void setAttrs(XMLTagObject* self, razuvez::Atom value, razuvez::MethodEnv* env);

private:
    uint32_t m_type = 0;
    bool m_empty = false;
    // A counted reference: assign it through setValue, since a bare store would bypass the
    // barrier.
    razuvez::String* m_value = nullptr;
    // Null before the first write and also after a token without attributes, so null alone does
    // not tell the two apart.
    razuvez::Atom m_attrs = razuvez::nullObjectAtom;
};

} // namespace coreplayer::api

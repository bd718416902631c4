#pragma once

// The natives of an event property kept in a field of the event's native
// part: a getter and a setter per field, references stored counted.

#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {
class MethodEnv;
class String;
}

namespace coreplayer::api {

template <typename Object, bool Object::*Field>
bool getFlag(Object* self, razuvez::MethodEnv*)
{
    return self->*Field;
}

template <typename Object, bool Object::*Field>
void setFlag(Object* self, bool value, razuvez::MethodEnv*)
{
    self->*Field = value;
}

template <typename Object, int32_t Object::*Field>
int32_t getInt(Object* self, razuvez::MethodEnv*)
{
    return self->*Field;
}

template <typename Object, int32_t Object::*Field>
void setInt(Object* self, int32_t value, razuvez::MethodEnv*)
{
    self->*Field = value;
}

template <typename Object, uint32_t Object::*Field>
uint32_t getUint(Object* self, razuvez::MethodEnv*)
{
    return self->*Field;
}

template <typename Object, uint32_t Object::*Field>
void setUint(Object* self, uint32_t value, razuvez::MethodEnv*)
{
    self->*Field = value;
}

template <typename Object, double Object::*Field>
double getNumber(Object* self, razuvez::MethodEnv*)
{
    return self->*Field;
}

template <typename Object, double Object::*Field>
void setNumber(Object* self, double value, razuvez::MethodEnv*)
{
    self->*Field = value;
}

template <typename Object, razuvez::VmObject* Object::*Field>
razuvez::Atom getObject(Object* self, razuvez::MethodEnv*)
{
    razuvez::VmObject* value = self->*Field;
    return value ? value->toAtom() : razuvez::nullObjectAtom;
}

template <typename Object, razuvez::VmObject* Object::*Field>
void setObject(Object* self, razuvez::VmObject* value, razuvez::MethodEnv*)
{
    TVgc::GC::writeBarrierRC(self->gc(), self, &(self->*Field), value);
}

template <typename Object, razuvez::String* Object::*Field>
razuvez::String* getText(Object* self, razuvez::MethodEnv*)
{
    return self->*Field;
}

template <typename Object, razuvez::String* Object::*Field>
void setText(Object* self, razuvez::String* value, razuvez::MethodEnv*)
{
    TVgc::GC::writeBarrierRC(self->gc(), self, &(self->*Field), value);
}

} // namespace coreplayer::api

#include "player/core/telemetry/Amf3Value.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "player/core/telemetry/Amf3RefObject.h"
#include "player/core/telemetry/Amf3Hashing.h"

namespace coreplayer {
namespace {

char* copyText(const char* text)
{
    const size_t length = std::strlen(text);
    char* copied = static_cast<char*>(std::malloc(length + 1));
    if (!copied)
        std::abort();
    std::memcpy(copied, text, length + 1);
    return copied;
}

} // namespace

void Amf3Value::init()
{
    destroy();
}

void Amf3Value::setNothing(int32_t nothingType)
{
    destroy();
    type = nothingType;
}

void Amf3Value::setBoolean(bool value)
{
    destroy();
    type = value ? kAmf3True : kAmf3False;
    payload.boolean = value;
}

void Amf3Value::setInteger(int32_t value)
{
    destroy();
    type = kAmf3Integer;
    payload.integer = value;
}

void Amf3Value::setDouble(double value)
{
    destroy();
    type = kAmf3Double;
    payload.number = value;
}

void Amf3Value::setText(const char* text, bool copy)
{
    destroy();
    type = kAmf3String;
    payload.text = copy ? copyText(text ? text : "") : const_cast<char*>(text);
}

void Amf3Value::setObject(int32_t objectType, Amf3RefObject* object, bool retain)
{
    if (retain && object)
        object->retain();
    destroy();
    type = objectType;
    payload.object = object;
}

void Amf3Value::copy(Amf3Value& destination, const Amf3Value& source)
{
    if (&destination == &source)
        return;
    switch (source.type) {
    case kAmf3False:
    case kAmf3True:
        destination.setBoolean(source.type == kAmf3True);
        return;
    case kAmf3Integer:
        destination.setInteger(source.payload.integer);
        return;
    case kAmf3Double:
        destination.setDouble(source.payload.number);
        return;
    case kAmf3String:
        destination.setText(source.payload.text, true);
        return;
    default:
        if (isAmf3ObjectType(source.type))
            destination.setObject(source.type, source.payload.object, true);
        else
            destination.setNothing(source.type);
    }
}

void Amf3Value::destroy()
{
    if (type == kAmf3String)
        std::free(payload.text);
    else if (isAmf3ObjectType(type) && payload.object)
        payload.object->release();
    type = kAmf3Empty;
    payload = {};
}

uint32_t Amf3Value::hash() const
{
    char text[512];
    switch (type) {
    case kAmf3Undefined:
    case kAmf3Null:
    case kAmf3False:
        return amf3StringHash("0");
    case kAmf3True:
        return amf3StringHash("1");
    case kAmf3Integer:
        std::snprintf(text, sizeof text, "%d", payload.integer);
        return amf3StringHash(text);
    case kAmf3Double:
        std::snprintf(text, sizeof text, "%f", payload.number);
        return amf3StringHash(text);
    case kAmf3String:
        return amf3StringHash(payload.text);
    default:
        return amf3IdentityHash(payload.object);
    }
}

bool Amf3Value::equals(const Amf3Value* a, const Amf3Value* b)
{
    if (!a || !b)
        return !a && !b;
    const auto nullish = [](int32_t t) { return t == kAmf3Undefined || t == kAmf3Null; };
    if (a->type != b->type)
        return nullish(a->type) && nullish(b->type);
    switch (a->type) {
    case kAmf3Integer:
        return a->payload.integer == b->payload.integer;
    case kAmf3Double:
        return a->payload.number == b->payload.number;
    case kAmf3String:
        return std::strcmp(a->payload.text, b->payload.text) == 0;
    default:
        return !isAmf3ObjectType(a->type) || a->payload.object == b->payload.object;
    }
}

} // namespace coreplayer

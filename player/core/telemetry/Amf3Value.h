#pragma once

// One value of the telemetry stream: its AMF3 marker as its type and a
// payload word. Texts are owned by the value; objects are held by one
// reference. The values are counted by their own rules, never by the
// script VM's collector.

#include <cstdint>

namespace coreplayer {

class Amf3RefObject;

enum Amf3Type : int32_t {
    kAmf3Undefined = 0,
    kAmf3Null = 1,
    kAmf3False = 2,
    kAmf3True = 3,
    kAmf3Integer = 4,
    kAmf3Double = 5,
    kAmf3String = 6,
    kAmf3XmlDocument = 7,
    kAmf3Date = 8,
    kAmf3Array = 9,
    kAmf3Object = 10,
    kAmf3Xml = 11,
    kAmf3ByteArray = 12,
    kAmf3IntVector = 13,
    kAmf3UIntVector = 14,
    kAmf3DoubleVector = 15,
    kAmf3ObjectVector = 16,
    kAmf3Dictionary = 17,
    kAmf3Empty = 255,
};

// Whether values of the type are objects held by reference.
constexpr bool isAmf3ObjectType(int32_t type) { return type >= kAmf3XmlDocument && type <= kAmf3Dictionary; }

struct Amf3Value {
    union {
        bool boolean;
        int32_t integer;
        double number;
        char* text;
        Amf3RefObject* object;
    } payload{};
    int32_t type = kAmf3Empty;

    Amf3Value() = default;
    ~Amf3Value() { destroy(); }
    Amf3Value(const Amf3Value&) = delete;
    Amf3Value& operator=(const Amf3Value&) = delete;

    void init();
    // Types 2 and 3 hold false and true whatever the source; 4 and 5 take
    // the number; 6 the text (copied when owned is set, else taken over);
    // 7 to 17 the object (with a new reference when retain is set).
    void setNothing(int32_t type);
    void setBoolean(bool value);
    void setInteger(int32_t value);
    void setDouble(double value);
    void setText(const char* text, bool copy);
    void setObject(int32_t type, Amf3RefObject* object, bool retain);
    // The type and payload of the source, with a copy of its text and a new
    // reference on its object.
    static void copy(Amf3Value& destination, const Amf3Value& source);
    // Frees the text, releases the object; the value becomes empty.
    void destroy();

    bool isEmpty() const { return type == kAmf3Empty; }

    // Dictionary keys: undefined and null are one key; other types never
    // meet, so 1 and true, or 1 and 1.0, are different keys.
    uint32_t hash() const;
    static bool equals(const Amf3Value* a, const Amf3Value* b);
};

} // namespace coreplayer

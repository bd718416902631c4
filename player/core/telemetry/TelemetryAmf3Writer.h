#pragma once

// The encoder of the telemetry stream: AMF3 values, each operation writing
// one whole value, with strings and traits referenced for the session and
// objects for one top-level value. Records stay out of the object table
// but take an index, so the writer's numbering keeps in step with a reader
// that numbers every object it meets.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace coreplayer {

class Amf3Array;
class Amf3CodecContext;
class Amf3Date;
class Amf3Dictionary;
class Amf3MemoryStream;
class Amf3Object;
class Amf3ObjectVector;
class Amf3RefObject;
class Amf3Xml;
struct Amf3Value;
template <typename Element, int32_t Marker>
class Amf3NumberVector;

class TelemetryAmf3Writer {
public:
    // Deeper values are written as null: a graph the writer is handed
    // cannot take it down the machine stack.
    static constexpr int32_t kMaxDepth = 1024;
    // Past either, new strings are written inline and take an index
    // without entering the table, so that a session's distinct texts cannot
    // grow it without end.
    static constexpr int32_t kMaxTableStrings = 65536;
    static constexpr size_t kMaxTableStringBytes = 8u << 20;

    explicit TelemetryAmf3Writer(Amf3CodecContext& context) : m_context(context) {}
    virtual ~TelemetryAmf3Writer() = default;
    TelemetryAmf3Writer(const TelemetryAmf3Writer&) = delete;
    TelemetryAmf3Writer& operator=(const TelemetryAmf3Writer&) = delete;

    // A write that fits the window a subclass opened goes straight into
    // it, without a call: records are made of writes of a few bytes.
    void writeBytes(const uint8_t* bytes, size_t length)
    {
        if (length < size_t(m_windowEnd - m_cursor)) {
            std::memcpy(m_cursor, bytes, length);
            m_cursor += length;
            return;
        }
        writeBeyondWindow(bytes, length);
    }
    virtual void endTopLevelValue() {}

    void writeBoolean(bool value);
    void writeInt(int32_t value);
    void writeUInt(uint32_t value);
    void writeUInt64(uint64_t value);
    void writeInt64(int64_t value);
    void writeDouble(double value);
    void writeString(const char* text);
    void writeStringBody(const char* text);
    void writeStringBody(const char* bytes, size_t length);
    void writeU29(uint32_t value);
    void writeObject(Amf3Object* object);
    void writeDate(Amf3Date* date);
    void writeArray(Amf3Array* array);
    void writeXml(Amf3Xml* xml);
    void writeByteArray(Amf3MemoryStream* bytes);
    void writeIntVector(Amf3NumberVector<int32_t, 13>* vector);
    void writeUIntVector(Amf3NumberVector<uint32_t, 14>* vector);
    void writeDoubleVector(Amf3NumberVector<double, 15>* vector);
    void writeObjectVector(Amf3ObjectVector* vector);
    void writeDictionary(Amf3Dictionary* dictionary);
    void writeValue(const Amf3Value& value);

    Amf3CodecContext& context() const { return m_context; }
    int32_t depth() const { return m_depth; }
    int32_t topLevelCount() const { return m_topLevelCount; }
    void resetTopLevelCount() { m_topLevelCount = 0; }

protected:
    // The writes that do not fit the window, and every write while none is open.
    virtual void writeBeyondWindow(const uint8_t* bytes, size_t length) = 0;
    // The free part of the subclass's buffer, [cursor, end).
    void setWindow(uint8_t* cursor, uint8_t* end)
    {
        m_cursor = cursor;
        m_windowEnd = end;
    }
    uint8_t* cursor() const { return m_cursor; }

private:
    void writeByte(uint8_t byte) { writeBytes(&byte, 1); }
    void writeDoubleBits(double value);
    void writeIntegerOrDouble(bool fits, uint32_t u29, double otherwise);
    void endScalar();
    // A container's start: true when its body is to be written (not null,
    // not a reference, not past the depth limit).
    bool beginContainer(uint8_t marker, Amf3RefObject* value, bool stored);
    void endContainer();
    void writeTraits(Amf3Object& object);
    template <typename Vector>
    void writeNumberVector(Vector* vector, uint8_t marker);

    Amf3CodecContext& m_context;
    int32_t m_depth = 0;
    int32_t m_topLevelCount = 0;
    uint8_t* m_cursor = nullptr;
    uint8_t* m_windowEnd = nullptr;
};

} // namespace coreplayer

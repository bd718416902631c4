#pragma once

// The decoder of the telemetry stream: the peer's commands, and the AMF3
// bytes that arrays and object vectors keep of their elements. Failures
// are a sticky state, so a failure anywhere inside a nested value unwinds
// the whole value. Objects met again while they are still being read make
// a cycle group, which lives as long as references from outside it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace coreplayer {

class Amf3Array;
class Amf3CodecContext;
class Amf3Date;
class Amf3Dictionary;
class Amf3MemoryStream;
class Amf3Object;
class Amf3ObjectVector;
class Amf3RefObject;
class Amf3UIntVector;
class Amf3Xml;
class TelemetryAmf3Writer;
struct Amf3CycleGroup;
struct Amf3Value;
template <typename Element, int32_t Marker>
class Amf3NumberVector;

class TelemetryAmf3Reader {
public:
    enum State : int32_t { kGood = 0, kBadData = 1, kShortOfData = 2, kNoObject = 3 };
    static constexpr uint8_t kNoMarker = 255;
    // Deeper values are bad data: a peer's nesting cannot take the reader
    // down the machine stack.
    static constexpr int32_t kMaxDepth = 1024;
    static constexpr uint32_t kMaxObjectVectorLength = 65536;

    explicit TelemetryAmf3Reader(Amf3CodecContext& context) : m_context(context) {}
    virtual ~TelemetryAmf3Reader() = default;
    TelemetryAmf3Reader(const TelemetryAmf3Reader&) = delete;
    TelemetryAmf3Reader& operator=(const TelemetryAmf3Reader&) = delete;

    // Copies up to count bytes from the source; the number copied.
    virtual size_t readBytes(uint8_t* destination, size_t count) = 0;
    virtual size_t available() const = 0;

    int32_t state() const { return m_state; }
    void clearState()
    {
        m_state = kGood;
        m_hasCachedMarker = false;
    }
    Amf3CodecContext& context() const { return m_context; }

    uint8_t peekMarker();
    uint8_t readRawByte();
    uint32_t readU29();
    // A new text, or null.
    bool readStringBody(std::string& text);

    bool readBoolean(bool& value);
    bool readInt(int32_t& value);
    bool readUInt(uint32_t& value);
    bool readDouble(double& value);
    // null is a null text.
    bool readString(std::string& text, bool& isNull);
    // The containers give a new reference on success (null for markers 0
    // and 1), which the caller releases.
    bool readDate(Amf3Date*& date);
    bool readArray(Amf3Array*& array);
    bool readObject(Amf3Object*& object);
    bool readByteArray(Amf3MemoryStream*& bytes);
    bool readXml(Amf3Xml*& xml);
    bool readIntVector(Amf3NumberVector<int32_t, 13>*& vector);
    bool readUIntVector(Amf3NumberVector<uint32_t, 14>*& vector);
    bool readDoubleVector(Amf3NumberVector<double, 15>*& vector);
    bool readObjectVector(Amf3ObjectVector*& vector);
    bool readDictionary(Amf3Dictionary*& dictionary);

    bool readValue(Amf3Value& value);
    // A new value, or null (what was read of it destroyed) on failure.
    Amf3Value* readNewValue();
    bool skipValue();
    // The number of values copied whole, at most count.
    static int32_t copyValues(TelemetryAmf3Reader& reader, TelemetryAmf3Writer& writer, int32_t count);

    // Leaves the state at its first failure.
    void fail(State state)
    {
        if (m_state == kGood)
            m_state = state;
    }

private:
    bool expectMarker(std::initializer_list<uint8_t> accepted, uint8_t& marker);
    bool expectMarker(const uint8_t* accepted, size_t count, uint8_t& marker);
    enum class Opening { kFailed, kDone, kBody };
    // The start every container's read shares: one of the markers (null
    // and undefined, always accepted, give null), then a reference to an
    // object of the kind, which is the result, or the U29 of a body to read.
    template <typename Object>
    Opening openContainer(std::initializer_list<uint8_t> markers, int32_t kind, Object*& result, uint8_t& marker,
                          uint32_t& header);
    // The end of a container's read: the caller's reference on success.
    template <typename Object>
    bool finishObjectRead(Object* made, Object*& result);
    double readDoubleBits();
    uint32_t readInt32BE();
    // After a container's marker: its U29, or the referenced object (with
    // a new reference) when it is one. Whether the body is to be read.
    bool readContainerHeader(uint32_t& header, Amf3RefObject*& referenced, int32_t kind);
    Amf3RefObject* referencedObject(uint32_t header, int32_t kind);
    void noteReference(Amf3RefObject* object);
    // The container whose members are read now; false past the depth limit.
    bool beginObjectRead(Amf3RefObject* object);
    void endObjectRead();
    // Enters a new object into the table; the caller's reference follows.
    void enterObject(Amf3RefObject* object);
    void joinOpenGroup(Amf3RefObject* object);
    bool readTraits(uint32_t header, const class Amf3Traits*& traits);
    template <typename Vector, typename Element>
    bool readNumberVector(std::initializer_list<uint8_t> markers, Vector*& vector, size_t elementBytes);

    int32_t m_state = kGood;
    // A marker read and not consumed; any byte, 0xFF too.
    uint8_t m_cachedMarker = kNoMarker;
    bool m_hasCachedMarker = false;
    Amf3CodecContext& m_context;
    std::vector<Amf3RefObject*> m_beingRead;
    Amf3CycleGroup* m_openGroup = nullptr;
};

} // namespace coreplayer

/*
 * Writes the members of the telemetry records in the order their traits list the names. A record's
 * traits() gives the class name and member names built here, and its writeSealedMembers() passes
 * the fields one by one to writeRecordMember(), where the C++ type of the field picks the writer
 * call. Values carry no names of their own, so a change to a name table needs the matching change
 * in the record's writeSealedMembers().
 */
#include "player/core/telemetry/TelemetryRecords.h"

#include "player/core/telemetry/Amf3Containers.h"
#include "player/core/telemetry/Amf3MemoryStream.h"
#include "player/core/telemetry/Amf3Value.h"
#include "player/core/telemetry/TelemetryAmf3Writer.h"

namespace coreplayer {
namespace {

constexpr const char* kValueMembers[] = {"name", "value"};
constexpr const char* kTimeMembers[] = {"name", "delta"};
constexpr const char* kSpanMembers[] = {"name", "span", "delta"};
constexpr const char* kSpanValueMembers[] = {"name", "span", "delta", "value"};
constexpr const char* kResponseMembers[] = {"result", "error", "id"};
constexpr const char* kErrorMembers[] = {"code", "message", "data"};
constexpr const char* kRectMembers[] = {"xmin", "xmax", "ymin", "ymax"};

// Takes the array by reference so that N is known at compile time; a plain pointer does not
// compile here. For kSpanMembers it gives 3.
template <size_t N>
constexpr int32_t countOf(const char* const (&)[N])
{
    return int32_t(N);
}

} // namespace

const StaticTraits kValueRecordTraits(".value", kValueMembers, countOf(kValueMembers));
const StaticTraits kTimeRecordTraits(".time", kTimeMembers, countOf(kTimeMembers));
const StaticTraits kSpanRecordTraits(".span", kSpanMembers, countOf(kSpanMembers));
const StaticTraits kSpanValueRecordTraits(".spanValue", kSpanValueMembers, countOf(kSpanValueMembers));
const StaticTraits kResponseRecordTraits(".response", kResponseMembers, countOf(kResponseMembers));
const StaticTraits kErrorRecordTraits(".error", kErrorMembers, countOf(kErrorMembers));
const StaticTraits kRectRecordTraits(".rect", kRectMembers, countOf(kRectMembers));

void writeRecordMember(TelemetryAmf3Writer& writer, bool value) { writer.writeBoolean(value); }
void writeRecordMember(TelemetryAmf3Writer& writer, int32_t value) { writer.writeInt(value); }
void writeRecordMember(TelemetryAmf3Writer& writer, uint32_t value) { writer.writeUInt(value); }
void writeRecordMember(TelemetryAmf3Writer& writer, uint64_t value) { writer.writeUInt64(value); }
void writeRecordMember(TelemetryAmf3Writer& writer, int64_t value) { writer.writeInt64(value); }
void writeRecordMember(TelemetryAmf3Writer& writer, double value) { writer.writeDouble(value); }
void writeRecordMember(TelemetryAmf3Writer& writer, const char* value) { writer.writeString(value); }
void writeRecordMember(TelemetryAmf3Writer& writer, Amf3MemoryStream* value) { writer.writeByteArray(value); }

void writeRecordMember(TelemetryAmf3Writer& writer, TelemetryBytes value)
{
    // The view sits on this stack and borrows the caller's bytes, so it ends with the call. Null
    // data counts as length 0 whatever length says: {nullptr, 5} gives an empty view.
    Amf3MemoryStream view(static_cast<const uint8_t*>(value.data), value.data ? value.length : 0);
    writer.writeByteArray(&view);
}
void writeRecordMember(TelemetryAmf3Writer& writer, Amf3UIntVector* value) { writer.writeUIntVector(value); }
void writeRecordMember(TelemetryAmf3Writer& writer, Amf3DoubleVector* value) { writer.writeDoubleVector(value); }
void writeRecordMember(TelemetryAmf3Writer& writer, Amf3Object* value) { writer.writeObject(value); }

void writeRecordMember(TelemetryAmf3Writer& writer, const Amf3Value* value)
{
    if (value) {
        writer.writeValue(*value);
        return;
    }
    // A missing value still has to fill its position, so a null is written in its place; writing
    // nothing would shift the members after it.
    Amf3Value nothing;
    nothing.setNothing(kAmf3Null);
    writer.writeValue(nothing);
}

void TimeRecord::writeSealedMembers(TelemetryAmf3Writer& writer)
{
    writeRecordMember(writer, m_name);
    writeRecordMember(writer, m_delta);
}

void SpanRecord::writeSealedMembers(TelemetryAmf3Writer& writer)
{
    writeRecordMember(writer, m_name);
    writeRecordMember(writer, m_span);
    writeRecordMember(writer, m_delta);
}

void ErrorRecord::writeSealedMembers(TelemetryAmf3Writer& writer)
{
    writeRecordMember(writer, m_code);
    writeRecordMember(writer, m_message);
    writeRecordMember(writer, m_data);
}

void RectRecord::writeSealedMembers(TelemetryAmf3Writer& writer)
{
    // Relies on m_bounds holding xmin, xmax, ymin, ymax, which is the order of kRectMembers.
    for (int32_t bound : m_bounds)
        writeRecordMember(writer, bound);
}

} // namespace coreplayer

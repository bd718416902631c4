#pragma once

// The records of the telemetry stream: the top-level ones the player
// writes (a named value, instant, span, span with a value, a command's
// response) and the nested ones sent as values. Each lives on its
// sender's stack for the one write.

#include <cstddef>
#include <cstdint>

#include "player/core/telemetry/Amf3Containers.h"
#include "player/core/telemetry/Amf3Object.h"

namespace coreplayer {

class Amf3MemoryStream;
struct Amf3Value;

// Bytes a record member carries that its caller owns: written as a byte
// array through a view over them, never copied, for the one write.
struct TelemetryBytes {
    const void* data;
    size_t length;
};

extern const StaticTraits kValueRecordTraits;
extern const StaticTraits kTimeRecordTraits;
extern const StaticTraits kSpanRecordTraits;
extern const StaticTraits kSpanValueRecordTraits;
extern const StaticTraits kResponseRecordTraits;
extern const StaticTraits kErrorRecordTraits;
extern const StaticTraits kRectRecordTraits;

// How a record writes a member of each kind.
void writeRecordMember(TelemetryAmf3Writer& writer, bool value);
void writeRecordMember(TelemetryAmf3Writer& writer, int32_t value);
void writeRecordMember(TelemetryAmf3Writer& writer, uint32_t value);
void writeRecordMember(TelemetryAmf3Writer& writer, uint64_t value);
void writeRecordMember(TelemetryAmf3Writer& writer, int64_t value);
void writeRecordMember(TelemetryAmf3Writer& writer, double value);
void writeRecordMember(TelemetryAmf3Writer& writer, const char* value);
void writeRecordMember(TelemetryAmf3Writer& writer, Amf3MemoryStream* value);
void writeRecordMember(TelemetryAmf3Writer& writer, TelemetryBytes value);
void writeRecordMember(TelemetryAmf3Writer& writer, Amf3UIntVector* value);
void writeRecordMember(TelemetryAmf3Writer& writer, Amf3DoubleVector* value);
void writeRecordMember(TelemetryAmf3Writer& writer, Amf3Object* value);
void writeRecordMember(TelemetryAmf3Writer& writer, const Amf3Value* value);

// ".value": a name and a value of one kind; every kind shares the traits.
template <typename Value>
class ValueRecord : public TelemetryRecord {
public:
    ValueRecord(const char* name, Value value) : m_name(name), m_value(value) {}
    const Amf3Traits& traits() const override { return kValueRecordTraits; }
    void writeSealedMembers(TelemetryAmf3Writer& writer) override
    {
        writeRecordMember(writer, m_name);
        writeRecordMember(writer, m_value);
    }

private:
    const char* m_name;
    Value m_value;
};

// ".time": a named instant, delta the microseconds since the last mark.
class TimeRecord : public TelemetryRecord {
public:
    TimeRecord(const char* name, uint64_t delta) : m_name(name), m_delta(delta) {}
    const Amf3Traits& traits() const override { return kTimeRecordTraits; }
    void writeSealedMembers(TelemetryAmf3Writer& writer) override;

private:
    const char* m_name;
    uint64_t m_delta;
};

// ".span": a finished span's duration and the time since the last mark.
class SpanRecord : public TelemetryRecord {
public:
    SpanRecord(const char* name, uint64_t span, uint64_t delta) : m_name(name), m_span(span), m_delta(delta) {}
    const Amf3Traits& traits() const override { return kSpanRecordTraits; }
    void writeSealedMembers(TelemetryAmf3Writer& writer) override;

private:
    const char* m_name;
    uint64_t m_span;
    uint64_t m_delta;
};

// ".spanValue": a span with a value of one kind.
template <typename Value>
class SpanValueRecord : public TelemetryRecord {
public:
    SpanValueRecord(const char* name, uint64_t span, uint64_t delta, Value value)
        : m_name(name), m_span(span), m_delta(delta), m_value(value)
    {
    }
    const Amf3Traits& traits() const override { return kSpanValueRecordTraits; }
    void writeSealedMembers(TelemetryAmf3Writer& writer) override
    {
        writeRecordMember(writer, m_name);
        writeRecordMember(writer, m_span);
        writeRecordMember(writer, m_delta);
        writeRecordMember(writer, m_value);
    }

private:
    const char* m_name;
    uint64_t m_span;
    uint64_t m_delta;
    Value m_value;
};

// ".error", inside a response.
class ErrorRecord : public TelemetryRecord {
public:
    ErrorRecord(int32_t code, const char* message, const char* data) : m_code(code), m_message(message), m_data(data)
    {
    }
    const Amf3Traits& traits() const override { return kErrorRecordTraits; }
    void writeSealedMembers(TelemetryAmf3Writer& writer) override;

private:
    int32_t m_code;
    const char* m_message;
    const char* m_data;
};

// ".response": a command's result, its error or null, and the request's id.
template <typename Result>
class ResponseRecord : public TelemetryRecord {
public:
    ResponseRecord(Result result, ErrorRecord* error, int32_t id) : m_result(result), m_error(error), m_id(id) {}
    const Amf3Traits& traits() const override { return kResponseRecordTraits; }
    void writeSealedMembers(TelemetryAmf3Writer& writer) override
    {
        writeRecordMember(writer, m_result);
        writeRecordMember(writer, static_cast<Amf3Object*>(m_error));
        writeRecordMember(writer, m_id);
    }

private:
    Result m_result;
    ErrorRecord* m_error;
    int32_t m_id;
};

// ".rect": a rectangle of the player's metrics.
class RectRecord : public TelemetryRecord {
public:
    RectRecord(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) : m_bounds{xmin, xmax, ymin, ymax} {}
    const Amf3Traits& traits() const override { return kRectRecordTraits; }
    void writeSealedMembers(TelemetryAmf3Writer& writer) override;

private:
    int32_t m_bounds[4];
};

} // namespace coreplayer

#pragma once

// The telemetry stream as text: each top-level record as
// "class{member=value,...}", read back with the stream's own reader over
// tables of its own, as a peer keeps them.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "player/core/telemetry/Amf3Array.h"
#include "player/core/telemetry/Amf3CodecContext.h"
#include "player/core/telemetry/Amf3Containers.h"
#include "player/core/telemetry/Amf3GenericObject.h"
#include "player/core/telemetry/Amf3MemoryStream.h"
#include "player/core/telemetry/Amf3ReadTables.h"
#include "player/core/telemetry/Amf3Value.h"
#include "player/core/telemetry/Amf3WriteTables.h"
#include "player/core/telemetry/TelemetryAmf3Reader.h"

namespace coreplayer::telemetry_test {

inline std::string valueText(const Amf3Value& value);

inline std::string objectText(const Amf3GenericObject& object)
{
    std::string text = std::string(object.traits().className()) + "{";
    for (int32_t i = 0; i < object.traits().memberCount(); ++i) {
        const Amf3Value* member = object.sealedValue(i);
        text += std::string(i ? "," : "") + object.traits().memberName(i) + "=" +
                (member ? valueText(*member) : std::string("-"));
    }
    return text + "}";
}

inline std::string valueText(const Amf3Value& value)
{
    char number[64];
    switch (value.type) {
    case kAmf3Undefined:
    case kAmf3Null:
        return "null";
    case kAmf3False:
        return "false";
    case kAmf3True:
        return "true";
    case kAmf3Integer:
        return std::to_string(value.payload.integer);
    case kAmf3Double:
        std::snprintf(number, sizeof number, "%.17g", value.payload.number);
        return std::string(number) + "d";
    case kAmf3String:
        return "\"" + std::string(value.payload.text) + "\"";
    case kAmf3Object:
        return objectText(*static_cast<const Amf3GenericObject*>(value.payload.object));
    case kAmf3ByteArray:
        return "bytes[" + std::to_string(static_cast<const Amf3MemoryStream*>(value.payload.object)->length()) + "]";
    case kAmf3Array: {
        auto* array = static_cast<Amf3Array*>(value.payload.object);
        std::string text = "[";
        array->dense().rewind(0);
        for (int32_t i = 0; i < array->denseCount(); ++i) {
            Amf3Value element;
            array->denseReader().readValue(element);
            text += (i ? "," : "") + valueText(element);
        }
        return text + "]";
    }
    case kAmf3UIntVector: {
        const auto* vector = static_cast<const Amf3UIntVector*>(value.payload.object);
        std::string text = "uints[";
        for (uint32_t i = 0; i < vector->length(); ++i)
            text += (i ? "," : "") + std::to_string(vector->get(i));
        return text + "]";
    }
    default:
        return "type" + std::to_string(value.type);
    }
}

class StreamText {
public:
    StreamText() : m_context(&m_write, &m_read, &m_registry), m_stream(&m_context) {}

    // The records of the bytes that follow what was read before; a value
    // cut short ends the list and is read again with the next bytes.
    std::vector<std::string> read(const std::vector<uint8_t>& more)
    {
        std::vector<std::string> records;
        eachValue(more, [&](Amf3Value& value) { records.push_back(valueText(value)); });
        return records;
    }

    // The same, the record values themselves, for values no text shows
    // (references between objects).
    std::vector<std::unique_ptr<Amf3Value>> values(const std::vector<uint8_t>& more)
    {
        std::vector<std::unique_ptr<Amf3Value>> records;
        eachValue(more, [&](Amf3Value& value) {
            records.push_back(std::make_unique<Amf3Value>());
            Amf3Value::copy(*records.back(), value);
        });
        return records;
    }

private:
    template <typename Take>
    void eachValue(const std::vector<uint8_t>& more, Take take)
    {
        m_pending.insert(m_pending.end(), more.begin(), more.end());
        for (;;) {
            m_stream.reset();
            m_stream.write(m_pending.data(), m_pending.size());
            m_stream.rewind(0);
            if (m_pending.empty())
                break;
            m_read.mark();
            Amf3Value value;
            if (!m_stream.reader().readValue(value)) {
                m_read.rollback();
                m_read.clearObjects();
                break;
            }
            take(value);
            value.destroy();
            m_read.clearObjects();
            m_pending.erase(m_pending.begin(), m_pending.begin() + long(m_stream.readPosition()));
        }
    }

    Amf3WriteTables m_write;
    Amf3ReadTables m_read;
    Amf3ClassRegistry m_registry;
    Amf3CodecContext m_context;
    Amf3MemoryStream m_stream;
    std::vector<uint8_t> m_pending;
};

} // namespace coreplayer::telemetry_test

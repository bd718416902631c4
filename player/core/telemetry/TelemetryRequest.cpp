/*
 * Builds a TelemetryRequest from an incoming ".request" object. The traits make an empty request,
 * and readMember() then fills one field per member name, in whatever order the names come. A name
 * it knows answers true even when its value could not be read.
 */
#include "player/core/telemetry/TelemetryRequest.h"

#include <cstring>

#include "player/core/telemetry/Amf3Array.h"
#include "player/core/telemetry/Amf3Value.h"
#include "player/core/telemetry/TelemetryAmf3Reader.h"

namespace coreplayer {
namespace {
constexpr const char* kRequestMembers[] = {"method", "params", "id"};
}

RequestTraits::RequestTraits() : StaticTraits(".request", kRequestMembers, 3) {}

Amf3Object* RequestTraits::createInstance(Amf3CodecContext&) const
{
    return new TelemetryRequest;
}

const RequestTraits kRequestTraits;

TelemetryRequest::~TelemetryRequest()
{
    if (m_params)
        m_params->release();
}

bool TelemetryRequest::readMember(TelemetryAmf3Reader& reader, const char* name)
{
    if (std::strcmp(name, "method") == 0) {
        std::string text;
        bool isNull = false;
        // Emptied first, so that a null or unreadable method leaves no earlier text behind.
        m_method.reset();
        if (reader.readString(text, isNull) && !isNull)
            m_method = std::move(text);
        return true;
    }
    if (std::strcmp(name, "params") == 0) {
        Amf3Array* params = nullptr;
        if (reader.readArray(params)) {
            // The earlier array is let go only once a new one has been read. The reference stored
            // here is the one the destructor releases.
            if (m_params)
                m_params->release();
            m_params = params;
        }
        return true;
    }
    if (std::strcmp(name, "id") == 0) {
        // A null id is read as a plain value to move the reader past it, and means that no reply
        // is wanted.
        if (reader.peekMarker() == kAmf3Null) {
            Amf3Value nothing;
            reader.readValue(nothing);
            m_id = -1;
            m_replyWanted = false;
        } else if (reader.readInt(m_id)) {
            m_replyWanted = true;
        }
        return true;
    }
    return false;
}

} // namespace coreplayer

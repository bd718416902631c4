#pragma once

// The peer's requests and their answers: a call carries the request and
// the channel its reply goes to; a handler serves the methods it was
// registered for; a reply is a ".response" record, with an ".error" on
// failure, made only when the request wants one.

#include <cstdint>
#include <string>

#include "player/core/telemetry/TelemetryRecords.h"

namespace coreplayer {

class TelemetryRequest;

class TelemetryReplyChannel {
public:
    virtual ~TelemetryReplyChannel() = default;
    // Writes the record when it is a response.
    virtual void reply(Amf3Object& record) = 0;
};

struct TelemetryCommandCall {
    TelemetryRequest& request;
    TelemetryReplyChannel& channel;
    int32_t unused = -1;
};

class TelemetryCommandHandler {
public:
    virtual ~TelemetryCommandHandler() = default;
    // Whether the handler dealt with the call.
    virtual bool handle(TelemetryCommandCall& call) = 0;
};

constexpr int32_t kInvalidMethodCode = -2;
constexpr int32_t kInvalidParametersCode = -3;
inline constexpr const char* kInvalidMethodMessage = "Invalid method";
inline constexpr const char* kInvalidParametersMessage = "Invalid parameters";

// Replies with the result, when the request wants a reply.
void replyBoolean(TelemetryCommandCall& call, bool result);
void replyUInt(TelemetryCommandCall& call, uint32_t result);
void replyString(TelemetryCommandCall& call, const char* result);
void replyValue(TelemetryCommandCall& call, const Amf3Value& result);
void replyError(TelemetryCommandCall& call, int32_t code, const char* message);

// The request's first argument as a string; false for none, null,
// undefined or another kind.
bool firstStringArgument(TelemetryRequest& request, std::string& text);
// The request's first argument when it came as an integer (marker 4).
bool firstIntegerArgument(TelemetryRequest& request, uint32_t& value);

} // namespace coreplayer

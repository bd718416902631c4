/*
 * Answers the peer's requests and fetches their first argument. The reply functions drop the
 * answer unless the request wants one, then build a record under the request's id on the stack and
 * hand it to the call's channel. The argument functions share one reader, which belongs to the
 * request's parameters.
 */
#include "player/core/telemetry/TelemetryCommands.h"

#include <string>

#include "player/core/telemetry/Amf3Array.h"
#include "player/core/telemetry/Amf3Value.h"
#include "player/core/telemetry/TelemetryAmf3Reader.h"
#include "player/core/telemetry/TelemetryRequest.h"

namespace coreplayer {
namespace {

template <typename Result>
void replyWith(TelemetryCommandCall& call, Result result)
{
    if (!call.request.replyWanted())
        return;
    ResponseRecord<Result> record(result, nullptr, call.request.id());
    call.channel.reply(record);
}

// The reader of the request's arguments, from the first.
TelemetryAmf3Reader* argumentReader(TelemetryRequest& request)
{
    Amf3Array* params = request.params();
    if (!params)
        return nullptr;
    // Without this, a second try at the argument, say as an integer after a string, would start
    // wherever an earlier read stopped.
    params->dense().rewind(0);
    return &params->denseReader();
}

} // namespace

void replyBoolean(TelemetryCommandCall& call, bool result)
{
    replyWith(call, result);
}

void replyUInt(TelemetryCommandCall& call, uint32_t result)
{
    replyWith(call, result);
}

void replyString(TelemetryCommandCall& call, const char* result)
{
    replyWith(call, result);
}

void replyValue(TelemetryCommandCall& call, const Amf3Value& result)
{
    // The address makes Result a const Amf3Value*, the record type replyError uses too.
    replyWith(call, &result);
}

void replyError(TelemetryCommandCall& call, int32_t code, const char* message)
{
    if (!call.request.replyWanted())
        return;
    // The record points at this local, so the channel must be done with both when reply returns.
    ErrorRecord error(code, message, nullptr);
    ResponseRecord<const Amf3Value*> record(nullptr, &error, call.request.id());
    call.channel.reply(record);
}

bool firstStringArgument(TelemetryRequest& request, std::string& text)
{
    TelemetryAmf3Reader* reader = argumentReader(request);
    bool isNull = true;
    return reader && reader->peekMarker() == kAmf3String && reader->readString(text, isNull) && !isNull;
}

bool firstIntegerArgument(TelemetryRequest& request, uint32_t& value)
{
    TelemetryAmf3Reader* reader = argumentReader(request);
    // A whole number sent as a double, such as 3.0, fails the marker test.
    return reader && reader->peekMarker() == kAmf3Integer && reader->readUInt(value);
}

} // namespace coreplayer

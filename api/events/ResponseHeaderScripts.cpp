/*
 * Builds an HTTP status event from a response's raw header text and dispatches it on the receiver.
 * The text is split at CR LF, and each piece with a colon becomes a header object, its value
 * trimmed, that is pushed onto the Array the event already has. Errors up to the split reach the
 * caller; those from reading the headers or from the dispatch end in the guarded part.
 */
#include "api/events/ResponseHeaderScripts.h"

#include <csetjmp>

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledTry.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;

bool isBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

} // namespace

// Only spaces and tabs: a CR or another white space stays.
razuvez::String* ResponseHeaderScripts::trimHeaderValue(razuvez::VmObject*, razuvez::String* value,
                                                        razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (!value)
        razuvez::aotThrowNullReference(env);
    const int32_t length = value->length();
    int32_t start = 0;
    while (start < length && isBlank(value->charCodeAtIndex(start)))
        ++start;
    int32_t end = length;
    // Testing against start keeps a value of blanks alone from being walked twice: two spaces give
    // start 2 and end 2, and so an empty string. For " a b " the bounds are 1 and 4, which leaves
    // "a b" with its inner space.
    while (end > start && isBlank(value->charCodeAtIndex(end - 1)))
        --end;
    return value->substring(start, end);
}

namespace {

Atom apiClassAtom(razuvez::CompiledFrame& frame, uint32_t classId)
{
    return PlayerToplevel::from(frame.toplevel())->apiClass(classId)->toAtom();
}

// Each line "name:value" of the pieces becomes a header of the event: the
// name as it stands before the first colon, the value trimmed.
void appendHeaders(razuvez::CompiledFrame& frame, Atom event, Atom pieces)
{
    // The Array is fetched once and filled in place, so it must exist by now; the event's
    // constructor makes it.
    const Atom headers = frame.getProperty(frame.publicName("responseHeaders"), event);
    const Atom colon = frame.core()->internCString(":")->toAtom();
    razuvez::VmObject* lines = razuvez::atomObject(pieces);
    const uint32_t count = lines->getLengthProperty();
    for (uint32_t i = 0; i < count; ++i) {
        razuvez::String* piece = frame.toString(lines->getByIndex(i));
        const int32_t at = frame.toInt32(frame.callProperty(frame.publicName("indexOf"), piece->toAtom(), colon));
        // A piece without a colon is skipped, such as a status line "HTTP/1.1 200 OK" or the empty
        // piece after a final CR LF.
        if (at < 0)
            continue;
        // For "Host: a:80" the colon is found at 4, so the name is "Host" and the value " a:80" is
        // trimmed to "a:80". A colon at 0 gives an empty name, and that header is still added.
        razuvez::String* name = piece->substring(0, at);
        razuvez::String* value = ResponseHeaderScripts::trimHeaderValue(nullptr, piece->substring(at + 1, piece->length()), frame.env());
        const Atom header = frame.construct(apiClassAtom(frame, classes::zephyl_net_URLRequestHeader), name->toAtom(),
                                            value->toAtom());
        frame.callProperty(frame.publicName("push"), headers, header);
    }
}

} // namespace

Atom ResponseHeaderScripts::dispatchHttpStatusEvent(razuvez::VmObject* self, uint32_t status, bool redirected,
                                                    razuvez::String* responseUrl, razuvez::String* headers,
                                                    razuvez::MethodEnv* env)
{
    static const razuvez::AotHandlerRecord kHandlers[] = {{0, 2, 0, 0, 0}};
    static razuvez::Traits* const kTypes[] = {nullptr};
    razuvez::CompiledFrame frame(env);
    const Atom eventClass = apiClassAtom(frame, classes::zephyl_events_HTTPStatusEvent);
    const Atom type = frame.getProperty(frame.publicName("HTTP_RESPONSE_STATUS"), eventClass);
    const Atom event = frame.construct(eventClass, type, razuvez::falseAtom, razuvez::falseAtom,
                                       razuvez::VmCore::atomFromUint32(status), razuvez::booleanAtom(redirected));
    frame.setProperty(frame.publicName("responseURL"), event,
                      responseUrl ? responseUrl->toAtom() : razuvez::nullObjectAtom);
    // The check stands after the event is built, so an error from the constructor or from setting
    // responseURL comes before the one for a null text.
    if (!headers)
        razuvez::aotThrowNullReference(env);
    const Atom pieces = frame.callProperty(frame.publicName("split"), headers->toAtom(),
                                           frame.core()->internCString("\r\n")->toAtom());
    razuvez::CompiledTry guard(frame, kHandlers, kTypes);
    // _setjmp returns 0 when first called and another value when a throw jumps back to it, so the
    // block below is the normal path.
    if (_setjmp(guard.jmpbuf()) == 0) {
        guard.at(0);
        // If this throws, the jump passes over the dispatch, so an event with half its headers is
        // not sent.
        appendHeaders(frame, event, pieces);
        guard.at(1);
        frame.callProperty(frame.publicName("dispatchEvent"), self->toAtom(), event);
        guard.leave();
        return razuvez::undefinedAtom;
    }
    // Reached only by a throw from the guarded steps. The guard is left here as it is on the
    // normal path, and the script gets undefined in both cases.
    guard.matchHandler();
    guard.leave();
    return razuvez::undefinedAtom;
}

namespace {

const ApiBindings kResponseHeaderBindings{
    {},
    {
        compiled<&ResponseHeaderScripts::dispatchHttpStatusEvent>(
            methods::zephyl_events_EventDispatcher_private_dispatchHttpStatusEvent),
        compiled<&ResponseHeaderScripts::trimHeaderValue>(
            methods::zephyl_events_EventDispatcher_static_private_trimHeaderValue),
    }};

} // namespace

} // namespace coreplayer::api

#pragma once

// The private pair of EventDispatcher's script half that sends the status of
// an HTTP response with its headers (ResponseHeaderScripts.cpp).

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {
class MethodEnv;
class String;
class VmObject;
}

namespace coreplayer::api {

class ResponseHeaderScripts {
public:
    // The compiled method: an HTTPStatusEvent of type "httpResponseStatus"
    // with the headers of the raw text, dispatched on the receiver. A null
    // text raises TypeError 1009; a failure while the headers are read or
    // the event is dispatched is dropped, and an event whose headers could
    // not be read is not sent.
    static razuvez::Atom dispatchHttpStatusEvent(razuvez::VmObject* self, uint32_t status, bool redirected,
                                                 razuvez::String* responseUrl, razuvez::String* headers,
                                                 razuvez::MethodEnv* env);
    // The value without leading and trailing spaces and tabs.
    static razuvez::String* trimHeaderValue(razuvez::VmObject* classObject, razuvez::String* value,
                                            razuvez::MethodEnv* env);
};

} // namespace coreplayer::api

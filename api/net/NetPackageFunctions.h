#pragma once

// The natives of the zephyl.net functions outside any class: a request
// handed to the system's browser, and a request sent whose answer nobody
// reads. Both only queue work for the player's URL machinery.

#include "vm/core/Atom.h"

namespace razuvez {
class MethodEnv;
class String;
class VmObject;
} // namespace razuvez

namespace coreplayer::api {

class URLRequestObject;

class NetPackageFunctions {
public:
    // SecurityError 2000 outside a movie's code, then TypeError 2007 for no
    // request, then the navigation's checks in order; window null is "_blank".
    static void navigateToURL(razuvez::VmObject* global, URLRequestObject* request, razuvez::String* window,
                              razuvez::MethodEnv* env);
    // TypeError 2007 for no request, IOError 2042 for a digest, then
    // SecurityError 2000 outside a movie's code and the send's checks.
    static void sendToURL(razuvez::VmObject* global, URLRequestObject* request, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api

#pragma once

// What a connection core asks of the script object it serves: its VM and
// encoding, the movie it belongs to, its status events, the calls a server
// makes to it and the answers to its responders. Everything runs on the
// player thread; a core whose client is gone (toplevel null) reports
// nothing.

#include <cstdint>
#include <string>

#include "player/net/rtmp/RtmpConnectionCore.h"
#include "vm/core/Atom.h"

namespace razuvez {
class String;
}

namespace coreplayer {

class PlayerToplevel;
class SecurityContext;

struct NetConnectionStatus {
    const char* code = nullptr;
    const char* level = nullptr;
    const char* description = nullptr;
    // The server's own information object, undefined when the event is
    // built from code, level and description.
    razuvez::Atom info = razuvez::undefinedAtom;
};

class NetConnectionClient {
public:
    virtual ~NetConnectionClient() = default;

    // Null once the client can run no script.
    virtual PlayerToplevel* clientToplevel() = 0;
    // 0 (AMF0) or 3 (AMF3).
    virtual uint32_t clientObjectEncoding() = 0;
    // The SWF version of the client's content.
    virtual int32_t clientContentVersion() = 0;
    // The URL of the movie that owns the client, and of the page that shows
    // the player ("" when the platform knows none).
    virtual std::string clientMovieUrl() = 0;
    virtual std::string clientPageUrl() = 0;
    virtual std::string clientPlayerVersion() = 0;
    // A connection setting of the client ("proxyType", "zqadZone", ...).
    virtual RtmpSetting clientSetting(const char* name) = 0;
    // The sandbox of the code that connected, whose requests the remoting
    // packets are; null when none is known.
    virtual SecurityContext* clientSecurityContext() = 0;

    // A "netStatus" event; true when a handler answered true.
    virtual bool dispatchNetStatus(const NetConnectionStatus& status) = 0;
    // A server's call of a client method; result receives its answer
    // (undefined for none). False when no method ran.
    virtual bool callClientMethod(razuvez::String* name, const razuvez::Atom* arguments, int32_t count,
                                  razuvez::Atom& result) = 0;
    // Whether the object that takes the client's calls has a property of
    // the name (a remoting header reaches only a method it has).
    virtual bool clientHasProperty(razuvez::String* name) = 0;
    // The answer of a call: onResult (isResult) or onStatus of the
    // responder. False when no handler ran.
    virtual bool callResponder(razuvez::Atom responder, bool isResult, razuvez::Atom value) = 0;

    // A shared-object message of the connection (type 19, or 16 for AMF3)
    // with its body; the bytes live only for the call.
    virtual void receiveSharedObjectMessage(uint8_t type, const uint8_t* body, uint32_t length) = 0;
    // The transport went (closed here, ended by the peer, or the core
    // replaced): the shared objects connected through it forget it.
    virtual void connectionRetired() = 0;
};

} // namespace coreplayer

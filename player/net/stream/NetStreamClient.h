#pragma once

// What a stream core asks of the script NetStream it serves: its VM and
// content version, its status events, the calls of its client (data
// messages and the server's calls), its data events and the info caches
// that must forget the stream's metadata. Everything runs on the player
// thread; a core whose client is gone (toplevel null) reports nothing.

#include <cstdint>
#include <string>

#include "vm/core/Atom.h"

namespace razuvez {
class String;
}

namespace coreplayer {

class PlayerToplevel;
struct NetConnectionStatus;

class NetStreamClient {
public:
    virtual ~NetStreamClient() = default;

    virtual PlayerToplevel* streamToplevel() = 0;
    // The SWF version that governs the stream's status codes and data events.
    virtual int32_t streamContentVersion() = 0;
    // A "netStatus" event on the NetStream.
    virtual bool dispatchStreamStatus(const NetConnectionStatus& status) = 0;
    // A method of the client (the NetStream itself when it has none); false
    // when none ran.
    virtual bool callStreamClient(razuvez::String* name, const razuvez::Atom* arguments, int32_t count,
                                  razuvez::Atom& result) = 0;
    // A "mediaTypeData" NetDataEvent with the info object {handler, args}.
    virtual void dispatchDataEvent(razuvez::String* handler, const razuvez::Atom* arguments, int32_t count,
                                   double timestampSeconds) = 0;
    // The player's heap in bytes.
    virtual double heapBytes() = 0;
    // Whether the player writes the statistics line to its log, and the
    // writing of it.
    virtual bool logsStatistics() = 0;
    virtual void writeStatistics(const std::string& line) = 0;
    // The connection went first: the stream is no longer listed on it.
    virtual void connectionGone() = 0;
    // The object of a play's completion: {level "status", code "NetStream.Play.Complete"}.
    virtual razuvez::Atom playCompleteInfo() = 0;
    // The kept metadata went: the next info reads it again.
    virtual void clearInfoCaches() = 0;
};

} // namespace coreplayer

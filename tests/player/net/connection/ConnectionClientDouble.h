/*
 * Answers a connection core's questions from public fields and appends what the core reports to
 * public vectors in the order of arrival, so a test can compare whole sequences. The methods map
 * drives both the property query and the method call, which keeps the two answers consistent. A
 * status event is stored before the hook runs, so the hook can call back into the core and find
 * its own event in the list. The vectors have no lock: the core's reports and the test's reads
 * have to happen on one thread.
 */
#pragma once

// A connection core's client for tests: the VM core of PlayerVmCoreFixture,
// an encoding and a movie the test sets, every status event, server call,
// responder answer and shared-object message recorded, the transport's
// retirements counted, and a hook run inside each status event.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "player/core/vm/PlayerToplevel.h"
#include "player/net/connection/NetConnectionClient.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"

namespace rtmptest {

class ConnectionClientDouble : public coreplayer::NetConnectionClient {
public:
    struct Status {
        std::string code;
        std::string level;
        std::string description;
    };
    struct Answer {
        razuvez::Atom responder;
        bool isResult;
        std::string code;
    };

    explicit ConnectionClientDouble(coreplayer::PlayerToplevel* toplevel) : toplevel(toplevel) {}

    // Setting gone makes the core see a client whose toplevel is no longer there, while the
    // double's own member() goes on using the pointer.
    coreplayer::PlayerToplevel* clientToplevel() override { return gone ? nullptr : toplevel; }
    uint32_t clientObjectEncoding() override { return encoding; }
    int32_t clientContentVersion() override { return 10; }
    std::string clientMovieUrl() override { return movieUrl; }
    std::string clientPageUrl() override { return pageUrl; }
    std::string clientPlayerVersion() override { return "LNX 11,0,0,0"; }
    coreplayer::RtmpSetting clientSetting(const char*) override { return {}; }
    coreplayer::SecurityContext* clientSecurityContext() override { return nullptr; }
    bool clientHasProperty(razuvez::String* name) override
    {
        return methods.count(razuvez::StringUtf8View(name).c_str()) != 0;
    }

    bool dispatchNetStatus(const coreplayer::NetConnectionStatus& status) override
    {
        Status seen;
        // An event brings either plain strings or an info object. A null code means the object
        // form, whose three members are read as text; in the plain form level and description may
        // be null and become "".
        if (status.code) {
            seen = {status.code, status.level ? status.level : "", status.description ? status.description : ""};
        } else {
            seen = {member(status.info, "code"), member(status.info, "level"), member(status.info, "description")};
        }
        statuses.push_back(seen);
        // Runs with the event already recorded, so a nested event would land behind it in the
        // list.
        if (duringStatus)
            duringStatus(seen);
        return false;
    }

    bool callClientMethod(razuvez::String* name, const razuvez::Atom* arguments, int32_t count,
                          razuvez::Atom& result) override
    {
        const std::string method = razuvez::StringUtf8View(name).c_str();
        // Recorded before the lookup, so a call to a method the client lacks still shows up, as
        // "missing/0". The number is the argument count.
        calls.push_back(method + "/" + std::to_string(count));
        auto it = methods.find(method);
        if (it == methods.end())
            return false;
        result = it->second(arguments, count);
        return true;
    }

    bool callResponder(razuvez::Atom responder, bool isResult, razuvez::Atom value) override
    {
        answers.push_back({responder, isResult, member(value, "code")});
        // A result is taken as handled. An error is handled only while the responder is said to
        // have onStatus; false sends it on to the connection.
        return isResult || responderHasOnStatus;
    }

    void receiveSharedObjectMessage(uint8_t type, const uint8_t* body, uint32_t length) override
    {
        // The length is passed on because a body may hold zero bytes. Type 19 with the body "a" is
        // stored as "19:a".
        sharedObjectMessages.push_back(std::to_string(type) + ":" + std::string(reinterpret_cast<const char*>(body), length));
    }
    void connectionRetired() override { ++retirements; }

    std::string member(razuvez::Atom object, const char* name)
    {
        // The null object also carries the object tag, so it needs its own test before a property
        // is read. Info that is no object gives "".
        if (!razuvez::isObjectAtom(object) || razuvez::isNull(object))
            return "";
        const razuvez::Atom value = toplevel->getPublicProperty(object, toplevel->core()->internLatin1(name));
        if (value == razuvez::undefinedAtom)
            return "";
        return razuvez::StringUtf8View(toplevel->core()->convertToString(value)).c_str();
    }

    std::vector<std::string> codes() const
    {
        std::vector<std::string> all;
        for (const Status& status : statuses)
            all.push_back(status.code);
        return all;
    }

    // Not owned; the VM fixture has to outlive the double.
    coreplayer::PlayerToplevel* toplevel;
    uint32_t encoding = 3;
    std::string movieUrl = "http://movies.example/games/m.swf";
    std::string pageUrl;
    bool gone = false;
    bool responderHasOnStatus = true;
    std::vector<Status> statuses;
    std::vector<std::string> calls;
    std::vector<Answer> answers;
    std::vector<std::string> sharedObjectMessages;
    int retirements = 0;
    std::map<std::string, std::function<razuvez::Atom(const razuvez::Atom*, int32_t)>> methods;
    std::function<void(const Status&)> duringStatus;
};

} // namespace rtmptest

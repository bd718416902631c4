#pragma once

// A stream core's client for tests: the VM core of PlayerVmCoreFixture, a
// content version the test sets, every status event, client call and data
// event recorded, the info caches' clearings counted, and a hook run inside
// each status event.

#include <functional>
#include <string>
#include <vector>

#include "player/core/vm/PlayerToplevel.h"
#include "player/net/connection/NetConnectionClient.h"
#include "player/net/stream/NetStreamClient.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace rtmptest {

class StreamClientDouble : public coreplayer::NetStreamClient {
public:
    explicit StreamClientDouble(coreplayer::PlayerToplevel* toplevel) : toplevel(toplevel) {}

    coreplayer::PlayerToplevel* streamToplevel() override { return toplevel; }
    int32_t streamContentVersion() override { return version; }

    bool dispatchStreamStatus(const coreplayer::NetConnectionStatus& status) override
    {
        std::string seen;
        if (status.code)
            seen = std::string(status.code) + "/" + status.level + "/" + (status.description ? status.description : "");
        else
            seen = member(status.info, "code") + "/" + member(status.info, "level") + "/"
                   + member(status.info, "description");
        statuses.push_back(seen);
        if (duringStatus)
            duringStatus();
        return false;
    }

    bool callStreamClient(razuvez::String* name, const razuvez::Atom* arguments, int32_t count,
                          razuvez::Atom& result) override
    {
        std::string call = razuvez::StringUtf8View(name).c_str();
        for (int32_t i = 0; i < count; ++i)
            call += (i == 0 ? " " : ",") + textOf(arguments[i]);
        calls.push_back(call);
        result = razuvez::undefinedAtom;
        return true;
    }

    void dispatchDataEvent(razuvez::String* handler, const razuvez::Atom*, int32_t count, double timestamp) override
    {
        dataEvents.push_back(std::string(razuvez::StringUtf8View(handler).c_str()) + "/" + std::to_string(count) + "@"
                             + std::to_string(timestamp));
    }

    razuvez::Atom playCompleteInfo() override
    {
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        razuvez::Atom argv[1] = {objectClass->toAtom()};
        const razuvez::Atom info = objectClass->construct(0, argv);
        toplevel->setPublicProperty(info, toplevel->core()->internLatin1("code"),
                                    toplevel->core()->internLatin1("NetStream.Play.Complete")->toAtom());
        return info;
    }

    void clearInfoCaches() override { ++cacheClearings; }
    double heapBytes() override { return 4096; }
    bool logsStatistics() override { return logging; }
    void writeStatistics(const std::string& line) override { logLines.push_back(line); }
    void connectionGone() override { ++connectionsGone; }

    std::string textOf(razuvez::Atom value)
    {
        if (razuvez::isObjectAtom(value) && !razuvez::isNull(value)) {
            const std::string code = member(value, "code");
            return code.empty() ? "[object]" : code;
        }
        return razuvez::StringUtf8View(toplevel->core()->convertToString(value)).c_str();
    }

    std::string member(razuvez::Atom object, const char* name)
    {
        if (!razuvez::isObjectAtom(object) || razuvez::isNull(object))
            return "";
        const razuvez::Atom value = toplevel->getPublicProperty(object, toplevel->core()->internLatin1(name));
        if (value == razuvez::undefinedAtom)
            return "";
        return razuvez::StringUtf8View(toplevel->core()->convertToString(value)).c_str();
    }

    coreplayer::PlayerToplevel* toplevel;
    int32_t version = 12;
    bool logging = false;
    std::vector<std::string> statuses;
    std::vector<std::string> calls;
    std::vector<std::string> dataEvents;
    std::vector<std::string> logLines;
    int cacheClearings = 0;
    int connectionsGone = 0;
    std::function<void()> duringStatus;
};

} // namespace rtmptest

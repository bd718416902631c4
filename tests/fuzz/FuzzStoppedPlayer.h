#pragma once

// A main player in debugger mode, started once for the process: its script
// core holds a small interpreted block with debug lines (the function
// "probe" of file f.as, its argument "item" named), and its debugger
// session is connected over the loopback address to a peer thread of the
// fuzzer that answers every stop with continue. Each input's frames are
// served while "probe" is stopped on entry, the way a debugger's requests
// reach the script VM's handler; what the stop leaves is served after it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#include <sanitizer/lsan_interface.h>
#define VYR_FUZZ_STOPPED_LEAK_CHECK 1
#endif

#include "FuzzPlayerHost.h"
#include "FuzzedApiCore.h"
#include "player/core/debugger/CorePlayerDebuggerLink.h"
#include "player/core/debugger/DebuggerMessages.h"
#include "player/core/debugger/PlayerDebuggerAgent.h"
#include "player/core/player/DebuggerSettings.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/PlayerVmDebugger.h"
#include "player/swf/InstalledCompiledBlock.h"
#include "tools/abc/AbcBuilder.h"
#include "tools/abc/CodeBuilder.h"
#include "vm/abc/AbcByteSource.h"
#include "vm/abc/PoolObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/Multiname.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"

namespace coreplayer {

class FuzzStoppedPlayer {
public:
    struct Request {
        uint32_t type = 0;
        std::vector<uint8_t> payload;
    };
    // Eight bytes of a payload that stand for the id of "item", which the
    // stop has shown the debugger, so that inputs reach the requests about
    // a held object.
    static constexpr uint64_t kItemIdMark = 0xa5a5a5a5a5a5a5a5ull;

    static void serve(const std::vector<Request>& requests)
    {
        Started& started = startOnce();
        TVgc::HeapEntryFrame entry;
        TVgc::GCThreadScope scope(started.gc);
        PlayerDebugger& session = started.link->session();
        if (!session.isConnected())
            return;
        const uint64_t item = uint64_t(started.held.item->toAtom());
        post(session, 25, itemRequest());
        for (const Request& request : requests) {
            // Ending the session would end the fuzzing with it.
            if (request.type == debugger::kExitDebugging)
                continue;
            std::vector<uint8_t> payload = request.payload;
            for (size_t at = 0; at + 8 <= payload.size(); ++at) {
                uint64_t word;
                std::memcpy(&word, payload.data() + at, 8);
                if (word == kItemIdMark)
                    std::memcpy(payload.data() + at, &item, 8);
            }
            post(session, request.type, std::move(payload));
        }
        // The stop on entry ends once the input is served; any later stop
        // (a breakpoint or step the input asked for) ends with the peer's
        // continue.
        post(session, debugger::kContinue, {});
        started.player->requestDebuggerStop();
#ifdef VYR_FUZZ_STOPPED_LEAK_CHECK
        // What the script VM allocates for the stop hangs off collector
        // objects, which the leak check cannot see into.
        __lsan_disable();
#endif
        razuvez::TryFrame frame;
        frame.enter(started.core);
        if (setjmp(frame.jmpbuf()) == 0) {
            razuvez::Atom argv[2] = {started.held.global->toAtom(), started.held.item->toAtom()};
            razuvez::atomObject(started.held.probe)->call(1, argv);
        } else {
            frame.resumeInCatch();
        }
        frame.leave();
        session.processEvents();
        // Breakpoints an input set would stop every later input's call on
        // its way through; they go with the input.
        for (int32_t line : {3, 4})
            started.core->vmDebugger()->clearBreakpoint(1, line);
#ifdef VYR_FUZZ_STOPPED_LEAK_CHECK
        __lsan_enable();
#endif
        // What the inputs made goes now and then, so memory stays flat.
        static uint32_t served = 0;
        if (++served % 512 == 0)
            started.gc->collect(false);
    }

private:
    struct Held {
        razuvez::Toplevel* toplevel = nullptr;
        razuvez::DomainEnv* domainEnv = nullptr;
        razuvez::VmObject* global = nullptr;
        razuvez::VmObject* item = nullptr;
        razuvez::Atom probe = razuvez::undefinedAtom;
    };
    struct Started {
        TVgc::GC* gc = nullptr;
        FuzzPlayerGlobals* globals = nullptr;
        CorePlayer* player = nullptr;
        PlayerVmCore* core = nullptr;
        CorePlayerDebuggerLink* link = nullptr;
        Held held;
        TVgc::GCRoot* root = nullptr;
        std::vector<uint8_t> block;
        std::vector<uint8_t> stub;
        razuvez::CompiledAbcRecord record{};
        const razuvez::CompiledAbcRecord* recordList = nullptr;
    };

    static std::vector<uint8_t> itemRequest()
    {
        std::vector<uint8_t> payload(8, 0);
        for (char c : std::string("item"))
            payload.push_back(uint8_t(c));
        payload.insert(payload.end(), {0, 0, 0, 0, 0});
        return payload;
    }

    static void post(PlayerDebugger& session, uint32_t type, std::vector<uint8_t> payload)
    {
        session.eventQueue().post({DebuggerSocketEvent::kMessage, 0, type, std::move(payload)});
    }

    // The debugger's side: reads what the player sends and answers each
    // stop's call stack (27) with continue (15).
    static void answerStops(int socket)
    {
        std::vector<uint8_t> received;
        uint8_t buffer[4096];
        for (;;) {
            const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
            if (count <= 0)
                return;
            received.insert(received.end(), buffer, buffer + count);
            while (received.size() >= 8) {
                uint32_t length;
                uint32_t type;
                std::memcpy(&length, received.data(), 4);
                std::memcpy(&type, received.data() + 4, 4);
                if (received.size() < 8 + size_t(length))
                    break;
                received.erase(received.begin(), received.begin() + 8 + length);
                if (type == debugger::kStack) {
                    const uint8_t resume[8] = {0, 0, 0, 0, uint8_t(debugger::kContinue), 0, 0, 0};
                    if (::send(socket, resume, sizeof resume, MSG_NOSIGNAL) != ssize_t(sizeof resume))
                        return;
                }
            }
        }
    }

    static int listenOnLoopback(uint16_t& port)
    {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(socket, 1) != 0 || ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            std::abort();
        port = ntohs(address.sin_port);
        return socket;
    }

    // function probe(item) { file f.as; line 3: var copy = item; line 4 }
    static void loadBlock(Started& made)
    {
        using namespace razuvez;
        abcasm::AbcBuilder abc;
        const uint32_t ns = abc.ns(abcasm::NamespaceKind::Package, "");
        abcasm::CodeBuilder probe;
        probe.op(OP_debugfile, {abc.string("f.as")}).debug(1, abc.string("item"), 1, 0).debug(1, abc.string("copy"), 2, 0);
        probe.op(OP_debugline, {3}).op(OP_getlocal1).op(OP_setlocal2);
        probe.op(OP_debugline, {4}).op(OP_returnvoid);
        abcasm::MethodSpec probeSpec;
        probeSpec.name = "probe";
        probeSpec.params.push_back({});
        const uint32_t probeIndex = abc.addMethod(probeSpec);
        abcasm::BodyLimits limits;
        limits.argumentLocals = 2;
        abc.addBody(probe.finish(probeIndex, limits));
        abcasm::CodeBuilder init;
        init.op(OP_getlocal0).op(OP_pushscope).op(OP_returnvoid);
        const uint32_t initIndex = abc.addMethod(abcasm::MethodSpec{});
        abc.addBody(init.finish(initIndex, {}));
        abc.addScript(initIndex, {abcasm::Trait::method(abc.qname(ns, "probe"), probeIndex)});
        made.block = abc.bytes();
        made.stub = test::installCompiledBlock(made.block, made.record, made.recordList);
        PlayerVmCore* core = made.core;
        razuvez::DomainEnv* parent = made.held.toplevel->abcEnv()->domainEnv();
        made.held.domainEnv = razuvez::DomainEnv::create(core, razuvez::Domain::create(core, parent->domain()), parent);
        made.held.domainEnv->setToplevel(made.held.toplevel);
        razuvez::AbcByteSource* source =
            razuvez::AbcByteSource::create(made.gc, made.stub.data(), uint32_t(made.stub.size()));
        razuvez::ScriptEnv* script = core->loadAbcAndInitEntryScript(source, made.held.toplevel, made.held.domainEnv,
                                                                    razuvez::PoolObject::kNativeApiVersion);
        made.held.global = script->initGlobal();
        const razuvez::Multiname name(core->publicNamespaces(), core->internLatin1("probe"));
        made.held.probe = made.held.toplevel->readProperty(made.held.global->toAtom(), &name,
                                                           made.held.global->dispatchTable());
        made.held.item = static_cast<ClassClosure*>(
                             made.held.toplevel->builtinClasses()->getOrCreateClass(Toplevel::kObjectClassId))
                             ->constructObject();
        // A root does not stop the zero-count reap: what the fuzzer keeps
        // is counted once more, for good.
        made.held.item->incrementRef();
        atomObject(made.held.probe)->incrementRef();
        made.held.global->incrementRef();
        made.held.item->setByAtom(core->internLatin1("count")->toAtom(), razuvez::intAtom(3));
        made.held.item->setByAtom(core->internLatin1("self")->toAtom(), made.held.item->toAtom());
    }

    static Started& startOnce()
    {
        static Started* started = [] {
#ifdef VYR_FUZZ_STOPPED_LEAK_CHECK
            __lsan_disable();
#endif
            startFuzzHeapOnce();
            auto* made = new Started;
            TVgc::HeapEntryFrame entry;
            FuzzedApiCore::Started base;
            FuzzedApiCore::makePlayerCore(base, true);
            made->gc = base.gc;
            made->globals = base.globals;
            made->player = base.player;
            made->core = base.core;
            TVgc::GCThreadScope scope(made->gc);
            made->root = new TVgc::GCRoot(made->gc, &made->held, sizeof made->held);
            DebuggerSettings settings;
            settings.localHostOnly = true;
            settings.doNotShow = true;
            made->player->writeDebuggerSettings(settings);
            made->link = made->player->openDebuggerSession();
            if (!made->link)
                std::abort();
            razuvez::TryFrame frame;
            frame.enter(made->core);
            if (setjmp(frame.jmpbuf()) != 0)
                std::abort();
            made->held.toplevel = made->core->initPlayerToplevel();
            loadBlock(*made);
            frame.leave();
            made->player->legacy();
            uint16_t port = 0;
            const int listening = listenOnLoopback(port);
            made->link->session().agent()->setConnectPortForTesting(port);
            made->link->session().agent()->setAuthenticated(true);
            made->link->grantDebugging("$1$salty$hashhash", "file:///fuzz/stopped.swf", 10);
            const int peer = ::accept(listening, nullptr, nullptr);
            ::close(listening);
            if (peer < 0 || !made->link->session().isConnected())
                std::abort();
            std::thread(answerStops, peer).detach();
#ifdef VYR_FUZZ_STOPPED_LEAK_CHECK
            __lsan_enable();
#endif
            return made;
        }();
        return *started;
    }
};

} // namespace coreplayer

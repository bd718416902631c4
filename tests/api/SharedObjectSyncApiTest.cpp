// Remote shared objects over a recording connection: the messages getRemote
// objects send (use, change requests, handler calls, release), what the
// server's events do to their data and their sync lists, and the pacing,
// reconnection and refusal rules around them.

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "Eventually.h"
#include "ScopeExit.h"
#include "api/net/NetConnectionObject.h"
#include "platform/ios/system/CFStreamRtmpConnector.h"
#include "host/container/ApplicationContainer.h"
#include "platform/ios/CTFileManager.h"
#include "player/core/legacy/SharedObjectList.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/storage/shared/SharedObjectConnection.h"
#include "player/storage/shared/SharedObjectCore.h"
#include "player/storage/shared/SharedObjectStore.h"
#include "player/net/rtmp/RtmpTransport.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/player/net/connection/ScriptedRtmpServer.h"
#include "tests/player/net/rtmp/Amf0Bytes.h"
#include "tests/vm/builtins/CompiledBlock.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/VmObject.h"

namespace coreplayer::api {
namespace {

namespace fs = std::filesystem;
using razuvez::Atom;

// What the server side of a test sees and says.
class RecordingConnection final : public SharedObjectConnection {
public:
    // One captured send. The time is whatever the caller passed, in milliseconds; the pacing test
    // subtracts one send's time from the next, so it must stay unrounded.
    struct Message {
        uint8_t type;
        std::string body;
        double time;
    };

    std::string uri() const override { return uriText; }
    uint32_t objectEncoding() const override { return encoding; }
    const SecurityContext* securityContext() const override { return context; }
    // Records without answering. No reply comes by itself, so a test that needs an acknowledgement
    // has to hand it in through deliver.
    void send(uint8_t messageType, const std::string& body, double timeMilliseconds) override
    {
        sent.push_back({messageType, body, timeMilliseconds});
    }
    // Holds plain pointers, not ownership. A core is listed from its connect until a close or a
    // disconnect takes it out again, and the tests read the length of this list to tell whether an
    // object is still attached.
    void registerObject(SharedObjectCore& core) override { registered.push_back(&core); }
    void forgetObject(SharedObjectCore& core) override { std::erase(registered, &core); }
    void receiveStatus(const std::string& code, const std::string& level) override
    {
        statuses.push_back(code + " " + level);
    }

    // Equal to the default URI of remote(). Connect compares the object's URI with this one, so
    // changing it after getRemote is how a test brings about a mismatch.
    std::string uriText = "rtmp://www.host.example/app";
    uint32_t encoding = 0;
    const SecurityContext* context = nullptr;
    std::vector<Message> sent;
    std::vector<SharedObjectCore*> registered;
    std::vector<std::string> statuses;
};

// Builds a byte string from ints, which avoids escape sequences that would end at or swallow
// neighbouring characters. Each int is cut to its low byte, so callers split larger numbers
// themselves.
std::string octets(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// Four bytes, highest first: word(2) gives 00 00 00 02. The top byte needs no mask because the
// shift of an unsigned 32-bit value leaves just eight bits.
std::string word(uint32_t value)
{
    return octets({int(value >> 24), int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF)});
}

// A text behind its 16-bit length, highest byte first: "a" becomes 00 01 61. There is no
// terminator, so the length is what a reader has to go by, and it must fit in 16 bits.
std::string text16(const std::string& text)
{
    return octets({int(text.size() >> 8), int(text.size() & 0xFF)}) + text;
}

// The frame around every event in a message body: type byte, 32-bit body length, body. event(1) is
// 01 00 00 00 00. Events are simply put one after another, and the length lets a reader step over
// a type it does not handle.
std::string event(uint8_t type, const std::string& body = "")
{
    return std::string(1, static_cast<char>(type)) + word(uint32_t(body.size())) + body;
}

// The start of a message, before its events. Bit value 2 in flags marks an object that is kept on
// the server and takes part in finding the object, so an answer needs the same flags as the object
// it is meant for. A message of the AMF3 kind has one more 0 byte in front, which callers add.
std::string header(const std::string& name, uint32_t version = 0, uint32_t flags = 0, uint32_t serverWord = 0)
{
    return text16(name) + word(version) + word(flags) + word(serverWord);
}

// AMF0 values as the tests write them.
std::string amfNumber(double value)
{
    // The double's bit pattern is copied rather than converted, since AMF0 carries the IEEE 754
    // bits themselves.
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Marker 0 says number, and the eight bytes follow, highest first. For 1 the bits are
    // 3FF0000000000000, so the result is 00 3F F0 and six more zero bytes.
    std::string out(1, '\0');
    for (int shift = 56; shift >= 0; shift -= 8)
        out += static_cast<char>((bits >> shift) & 0xFF);
    return out;
}

// Marker 2 says string, with a 16-bit length after it: "b" becomes 02 00 01 62.
std::string amfString(const std::string& value)
{
    return std::string(1, '\2') + text16(value);
}

// What the server says when a variable has a new value. The value has no length of its own; it
// takes up what is left of the event after the name.
std::string change(const std::string& name, const std::string& value)
{
    return event(4, text16(name) + value);
}

// What the object asks of the server for a local change. It has the same layout as change and
// differs in the type byte, 3 instead of 4, so mixing up the two directions fails a comparison.
std::string changeRequest(const std::string& name, const std::string& value)
{
    return event(3, text16(name) + value);
}

// The answer to a use message. Until it has been delivered, the object disregards the data events
// sent to it.
const std::string kUseSuccess = event(11);

// Where the recorder's listener puts every event it hears.
razuvez::ArrayObject* syncHeardList = nullptr;

// The native body of SyncRecorder.on. It keeps the event object itself, so its properties are read
// later, when heardTexts runs, and not at the moment of dispatch.
Atom syncRecorderOn(razuvez::VmObject*, razuvez::VmObject* heardEvent, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom kept = heardEvent->toAtom();
    syncHeardList->push(&kept, 1);
    return razuvez::undefinedAtom;
}

// The block's script initializer: with the global object on the scope stack, it defines each class
// in the pool there, which is what lets SetUp read SyncRecorder off the global.
Atom syncRecorderScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        defineClass(frame, global->toAtom(), uint32_t(i));
    return razuvez::undefinedAtom;
}

// Gives signatures without bodies. The bodies come from the map in SetUp, matched by names such as
// SyncRecorder_on, so renaming a method here means renaming its entry there.
constexpr const char* kSyncRecorderBlock = R"(
import zephyl.events.Event;
package {
    public class SyncRecorder {
        public function SyncRecorder();
        public function on(e:Event):void;
    }
}
)";

// Gives each test a storage folder of its own. The path holds the test's name and the process id,
// so tests running in parallel processes do not read each other's shared objects.
class SyncFolder : public host::ApplicationContainer {
public:
    SyncFolder()
        : root(fs::temp_directory_path() /
               (std::string("so-sync-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                   std::to_string(getpid())))
    {
        // A folder left by an aborted run could have the same name, and its saved objects would
        // show up as data in a test that expects none.
        fs::remove_all(root);
        fs::create_directories(root);
        host::ApplicationContainer::install(this);
    }
    ~SyncFolder() override
    {
        // Taken out before the folder is deleted, because the installed pointer refers to this
        // object, which is about to end.
        host::ApplicationContainer::install(nullptr);
        fs::remove_all(root);
    }
    bool rootFolder(std::string& path) const override
    {
        path = root.string();
        return true;
    }

    fs::path root;
};

// Supplies a file manager that works on real files, which the test of a local copy needs: its data
// has to survive the destruction of all objects.
class SyncGlobals : public TestGlobals {
public:
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<vyr::CTFileManager>(); }
};

class SharedObjectSyncApiTest : public SandboxCallerFixture {
protected:
    CorePlayer* makePlayer() override { return hostPlayer = new HostPagePlayer(&syncGlobals, gc, nullptr); }

    void SetUp() override
    {
        // The base class comes first, since everything below uses the player, the toplevel and the
        // core it sets up.
        SandboxCallerFixture::SetUp();
        web = sandbox("http://www.host.example/dir/m.swf", kSandboxRemote);
        // The recorder reports the same security context that the scripts here call from. A second
        // connection made by a test has to be given it as well.
        server.context = web;
        connectionObject = newNetConnection();
        heard = razuvez::ArrayClass::of(toplevel)->newArray(0);
        // The list is reached through plain pointers for the whole test, so it is held against
        // collection.
        hold(heard);
        // The listener's native body is a free function with no way to the fixture, so it finds
        // the list through this file-level pointer.
        syncHeardList = heard;
        // Keys are the class name and the part it plays: init for the script, cinit for the class,
        // iinit for the instance, and otherwise the method's name.
        const std::map<std::string, const void*> code = {
            {"SyncRecorder_init", reinterpret_cast<const void*>(&syncRecorderScript)},
            {"SyncRecorder_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"SyncRecorder_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
            {"SyncRecorder_on", reinterpret_cast<const void*>(&syncRecorderOn)},
        };
        razuvez::VmObject* global = nullptr;
        const RaisedError loaded = raised([&] {
            global = recorderBlock.load(toplevel, "SyncRecorder.decl", kSyncRecorderBlock, code, 0, core->apiDomainEnv());
        });
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // missing recorder.
        ASSERT_FALSE(loaded.raised) << loaded.text;
        const Atom recorderClass = get(global->toAtom(), "SyncRecorder");
        // Slot 0 of an argument array is the receiver and is not counted, hence construct(0, argv)
        // with one slot filled. The other call and construct sites follow the same rule.
        Atom argv[1] = {recorderClass};
        const Atom recorder = hold(razuvez::atomObject(razuvez::atomObject(recorderClass)->construct(0, argv)))->toAtom();
        // Reading the method off the instance gives a function value that can be passed as a
        // listener. It is read once and held, so every object is given the same one.
        listener = get(recorder, "on");
        hold(razuvez::atomObject(listener));
    }

    void TearDown() override
    {
        // Both links are cut before the base class tears down, while connectionObject can still be
        // resolved. The script connection would otherwise keep the address of server, a member of
        // this fixture.
        syncHeardList = nullptr;
        NetConnectionObject::fromAtom(connectionObject)->linkConnection(nullptr);
        SandboxCallerFixture::TearDown();
    }

    Atom soClass() { return apiClassAtom(classes::zephyl_net_SharedObject); }
    Atom str(const std::string& value) { return core->internUtf8(value.data(), int32_t(value.size()))->toAtom(); }
    Atom number(double value) { return core->atomFromDouble(value); }
    Atom newObject()
    {
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        Atom argv[1] = {objectClass->toAtom()};
        return hold(razuvez::atomObject(objectClass->construct(0, argv)))->toAtom();
    }
    // An unchecked cast: the list that the player hands out is taken to be a SharedObjectStore,
    // whose deliverMessage and disconnectAll play the server's part in the tests.
    SharedObjectStore* store() { return static_cast<SharedObjectStore*>(player->sharedObjects()); }
    Atom netConnectionClass() { return apiClassAtom(classes::zephyl_net_NetConnection); }
    Atom newNetConnection()
    {
        Atom argv[1] = {netConnectionClass()};
        return hold(razuvez::atomObject(razuvez::atomObject(netConnectionClass())->construct(0, argv)))->toAtom();
    }
    // The streaming layer's part: the script connection stands for the server's.
    void linkServer() { NetConnectionObject::fromAtom(connectionObject)->linkConnection(&server); }

    // getRemote as the web movie; the object, held, or the error's text in last.
    Atom remote(const char* name, Atom persistence = razuvez::falseAtom, const char* uri = "rtmp://www.host.example/app")
    {
        // The lambda writes the object to made because asCallerIn hands back text. If getRemote
        // throws, made stays null and the error is in last.
        Atom made = razuvez::nullObjectAtom;
        last = asCallerIn(web, [&] {
            Atom argv[4] = {soClass(), str(name), str(uri), persistence};
            made = razuvez::atomObject(get(soClass(), "getRemote"))->call(3, argv);
            return made;
        });
        // Asking again for the same name can give back an object already seen. That one is held
        // and has its listeners, so it is returned as it is. An event raised during the first
        // getRemote of an object comes before its listeners and is not heard.
        if (!razuvez::isObjectAtom(made) || std::find(listened.begin(), listened.end(), made) != listened.end())
            return made;
        hold(razuvez::atomObject(made));
        listened.push_back(made);
        // Every sync and netStatus event lands in heard.
        call(made, "addEventListener", {str("sync"), listener});
        call(made, "addEventListener", {str("netStatus"), listener});
        return made;
    }

    // The object connected through the recording connection, its use
    // confirmed and the messages so far forgotten.
    Atom connected(const char* name, Atom persistence = razuvez::falseAtom)
    {
        const Atom so = remote(name, persistence);
        linkServer();
        EXPECT_EQ(callAs(web, so, "connect", {connectionObject}), "undefined");
        // The flags are 0 here, which fits an object made with false persistence. Objects made
        // with true or "/" need flags of 2 in the answer, as the local copy test writes out.
        deliver(header(name) + kUseSuccess);
        // Drops the use message and any event so far, so a test's first comparison sees just what
        // it caused itself.
        server.sent.clear();
        heard->setLengthProperty(0);
        return so;
    }

    // Hands the store a raw body as if it had come in over server. The object is not named in the
    // call: the store finds it from the header and the connection.
    void deliver(const std::string& body, uint8_t type = SharedObjectConnection::kAmf0Message)
    {
        store()->deliverMessage(server, type, body);
    }

    // One frame's walk after the clock moved on.
    void walk(uint64_t milliseconds = 1000)
    {
        // The clock moves first, because the flush decides by elapsed time whether a change may go
        // out. The default of one second is longer than the usual wait between sends, so pacing
        // does not interfere unless a test sets fps.
        clock.advanceMs(milliseconds);
        player->sharedObjects()->flush(SharedObjectList::kFlushFrame);
    }

    // Goes through the script method, so the value counts as a local change to be sent, unlike a
    // value that arrives by deliver.
    void setProperty(Atom so, const char* name, Atom value)
    {
        EXPECT_EQ(callAs(web, so, "setProperty", {str(name), value}), "undefined");
    }

    // The events heard, as text: a sync event lists its entries as
    // code:name=oldValue; a status event its code and level.
    std::vector<std::string> heardTexts()
    {
        // Reading also empties the list, so each call reports what came since the last one, and a
        // call whose result is dropped serves to clear it. The entry {mine, reject, old value
        // local} reads "sync reject:mine=local".
        std::vector<std::string> texts;
        for (uint32_t i = 0; i < heard->getLength(); ++i) {
            const Atom e = heard->getByIndex(i);
            if (text(get(e, "type")) == "netStatus") {
                const Atom info = get(e, "info");
                texts.push_back("status " + text(get(info, "code")) + " " + text(get(info, "level")));
                continue;
            }
            std::string line = "sync";
            auto* list = static_cast<razuvez::ArrayObject*>(razuvez::atomObject(get(e, "changeList")));
            for (uint32_t j = 0; j < list->getLength(); ++j) {
                const Atom entry = list->getByIndex(j);
                line += " " + text(get(entry, "code"));
                // An entry for a clear concerns no single variable and has no name, so its text is
                // just the code.
                if (get(entry, "name") != razuvez::undefinedAtom)
                    line += ":" + text(get(entry, "name"));
                // Asks whether the property exists instead of looking at its value, so an entry
                // without oldValue differs in text from one whose oldValue is undefined.
                if (razuvez::atomObject(entry)->hasByAtom(str("oldValue")))
                    line += "=" + text(get(entry, "oldValue"));
            }
            texts.push_back(line);
        }
        heard->setLengthProperty(0);
        return texts;
    }

    // Takes the bodies and empties the record. Types and times are lost here, so a test that
    // checks them reads server.sent beforehand.
    std::vector<std::string> sentBodies()
    {
        std::vector<std::string> bodies;
        for (const auto& message : server.sent)
            bodies.push_back(message.body);
        server.sent.clear();
        return bodies;
    }

    // Declared first, so the folder is installed before the members below are built and removed
    // after they are destroyed.
    SyncFolder folder;
    SyncGlobals syncGlobals;
    RecordingConnection server;
    SecurityContext* web = nullptr;
    Atom connectionObject = razuvez::nullObjectAtom;
    razuvez::ArrayObject* heard = nullptr;
    // Objects that already have the listener. Adding one twice is avoided by looking here.
    std::vector<Atom> listened;
    razuvez::CompiledBlock recorderBlock;
    // The one function value registered for both sync and netStatus events.
    Atom listener = razuvez::nullObjectAtom;
    // The text of the latest getRemote made through remote(), shown when a test did not get its
    // object.
    std::string last;
};

TEST_F(SharedObjectSyncApiTest, ConnectSendsTheUseMessageOfTheObjectsKind)
{
    // Encoding 3 changes the message type to 16 and puts a 0 byte in front. Connect's parameters
    // join the name after a question mark, so "b" with "k=v" is sent under the five-byte name
    // "b?k=v". Both true and "/" set flag 2: where a local copy is kept does not show in the
    // message.
    const struct {
        const char* name;
        uint32_t encoding;
        Atom persistence;
        Atom parameters;
        uint8_t type;
        std::string body;
    } cases[] = {
        {"a", 0, razuvez::falseAtom, razuvez::nullStringAtom, 19, header("a") + event(1)},
        {"b", 3, razuvez::falseAtom, str("k=v"), 16, octets({0}) + header("b?k=v") + event(1)},
        {"c", 0, razuvez::trueAtom, razuvez::nullStringAtom, 19, header("c", 0, 2) + event(1)},
        {"d", 0, str("/"), razuvez::nullStringAtom, 19, header("d", 0, 2) + event(1)},
    };
    for (const auto& c : cases) {
        const char* label = c.name;
        // Set before connect, since the use message is sent during that call and takes its type
        // from the connection's encoding.
        server.encoding = c.encoding;
        const Atom so = remote(c.name, c.persistence);
        ASSERT_TRUE(razuvez::isObjectAtom(so)) << label << ": " << last;
        linkServer();
        EXPECT_EQ(callAs(web, so, "connect", {connectionObject, c.parameters}), "undefined") << label;
        ASSERT_EQ(server.sent.size(), 1u) << label;
        EXPECT_EQ(server.sent[0].type, c.type) << label;
        EXPECT_EQ(server.sent[0].body, c.body) << label;
        server.sent.clear();
    }
    // All four objects stay registered on the one connection; a later connect does not push out an
    // earlier object.
    EXPECT_EQ(server.registered.size(), 4u);
}

TEST_F(SharedObjectSyncApiTest, ChangesWaitForTheAcknowledgementThenGoTogether)
{
    const Atom so = connected("room");
    setProperty(so, "x", number(1));
    walk();
    // The walk sends x and starts the wait for its success.
    EXPECT_EQ(sentBodies(), std::vector<std::string>{header("room") + changeRequest("x", amfNumber(1))});
    // An acknowledgement is awaited: these wait, x now changed again since sent.
    setProperty(so, "y", number(2));
    setProperty(so, "x", number(5));
    walk();
    EXPECT_TRUE(server.sent.empty());
    // The success of x's first value lists nothing: its newer value is unsent.
    deliver(header("room", 1) + event(5, text16("x")));
    EXPECT_TRUE(heardTexts().empty());
    walk();
    // Both changes share one message, x ahead of y although y was set first. The version is now 1,
    // taken over from the header of the success before it.
    EXPECT_EQ(sentBodies(), std::vector<std::string>{header("room", 1) + changeRequest("x", amfNumber(5)) +
                                                     changeRequest("y", amfNumber(2))});
    // One success event can confirm several variables: the names follow each other, each behind
    // its own length, and they end up in a single sync event.
    deliver(header("room", 2) + event(5, text16("x") + text16("y")));
    EXPECT_EQ(heardTexts(), std::vector<std::string>{"sync success:x success:y"});
    // An empty success still tells the script.
    deliver(header("room", 2) + event(5));
    EXPECT_EQ(heardTexts(), std::vector<std::string>{"sync"});
    walk();
    EXPECT_TRUE(server.sent.empty());
}

TEST_F(SharedObjectSyncApiTest, ServerEventsChangeTheDataAndListWhatHappened)
{
    const Atom so = connected("room");
    // No walk follows, so this change is still unsent when the first row brings the server's value
    // for the same name.
    setProperty(so, "mine", str("local"));
    // Puts a variable in place for the delete row to remove.
    deliver(header("room") + change("gone", amfNumber(3)));
    heardTexts();
    // Kept to show later that a clear replaces the data object and does not just empty it.
    const Atom data = get(so, "data");
    // The rows run in order on one object and build on each other: fresh is created with 4, so its
    // next change lists 4 as the old value and leaves 6, which the later rows still find.
    const struct {
        const char* label;
        std::string events;
        std::vector<std::string> heard;
        const char* dataAfter;
    } cases[] = {
        {"a local unsent change loses", change("mine", amfString("server")), {"sync reject:mine=local"}, "mine=server"},
        {"a new variable", change("fresh", amfNumber(4)), {"sync change:fresh"}, "fresh=4"},
        {"a change of a known one", change("fresh", amfNumber(6)), {"sync change:fresh=4"}, "fresh=6"},
        {"a delete", event(9, text16("gone")), {"sync delete:gone"}, "gone=undefined"},
        {"a delete of nothing", event(9, text16("nothing")), {}, "nothing=undefined"},
        {"a status", event(7, text16("SharedObject.Custom") + text16("status")), {"status SharedObject.Custom status"},
            "fresh=6"},
        {"other events are skipped", event(10, "zz") + event(12), {}, "fresh=6"},
    };
    for (const auto& c : cases) {
        deliver(header("room") + c.events);
        EXPECT_EQ(heardTexts(), c.heard) << c.label;
        const std::string expected = c.dataAfter;
        // Splits "fresh=6" at the sign, so one text gives both the variable to read and the value
        // to expect.
        const std::string name = expected.substr(0, expected.find('='));
        EXPECT_EQ(name + "=" + text(get(data, name.c_str())), expected) << c.label;
    }
    // The server's value won: the lost local change is never sent.
    walk();
    EXPECT_TRUE(server.sent.empty());
    deliver(header("room") + event(8));
    EXPECT_EQ(heardTexts(), std::vector<std::string>{"sync clear"});
    // A script that kept the old data object would hold a stale one after a clear and has to read
    // data again.
    EXPECT_NE(get(so, "data"), data);
    EXPECT_EQ(text(get(get(so, "data"), "fresh")), "undefined");
}

TEST_F(SharedObjectSyncApiTest, EventsBeforeTheUseSuccessAreIgnored)
{
    const Atom so = remote("early");
    linkServer();
    EXPECT_EQ(callAs(web, so, "connect", {connectionObject}), "undefined");
    // A change and a clear in one message: neither touches the data nor reaches the script.
    deliver(header("early") + change("x", amfNumber(1)) + event(8));
    EXPECT_TRUE(heardTexts().empty());
    EXPECT_EQ(text(get(get(so, "data"), "x")), "undefined");
    // Events are handled in the order they stand in the body, so the success takes effect in time
    // for the change right behind it.
    deliver(header("early") + kUseSuccess + change("x", amfNumber(2)));
    EXPECT_EQ(heardTexts(), std::vector<std::string>{"sync change:x"});
    EXPECT_EQ(text(get(get(so, "data"), "x")), "2");
}

TEST_F(SharedObjectSyncApiTest, ADisconnectSendsUnacknowledgedChangesAgainAfterReconnecting)
{
    const Atom so = connected("room");
    setProperty(so, "x", number(1));
    walk();
    EXPECT_EQ(sentBodies().size(), 1u);
    // The change to x has been sent but not confirmed. Losing the connection makes it pending
    // again, and the core is dropped from the connection's list.
    store()->disconnectAll(server);
    EXPECT_TRUE(server.registered.empty());
    walk();
    EXPECT_TRUE(server.sent.empty());
    // Reconnecting sends the use message alone. The change waits for the use success and the next
    // walk, and then goes out in full once more.
    EXPECT_EQ(callAs(web, so, "connect", {connectionObject}), "undefined");
    EXPECT_EQ(sentBodies(), std::vector<std::string>{header("room") + event(1)});
    deliver(header("room") + kUseSuccess);
    walk();
    EXPECT_EQ(sentBodies(), std::vector<std::string>{header("room") + changeRequest("x", amfNumber(1))});
}

TEST_F(SharedObjectSyncApiTest, FpsPacesSendsOnThePlayersClock)
{
    const Atom so = connected("paced");
    // Ten sends a second means at least 100 ms between two of them.
    EXPECT_EQ(setAs(web, so, "fps", number(10)), "undefined");
    setProperty(so, "x", number(1));
    walk(100);
    ASSERT_EQ(server.sent.size(), 1u);
    const double firstSend = server.sent[0].time;
    server.sent.clear();
    // Without this success the next change would be held back by the missing acknowledgement, and
    // the test would say nothing about pacing.
    deliver(header("paced") + event(5, text16("x")));
    setProperty(so, "x", number(2));
    // 60 ms after the first send is too early; the 40 ms that follow complete the 100. The message
    // time is then exactly 100 later because it comes from the same clock that the test moves.
    walk(60);
    EXPECT_TRUE(server.sent.empty());
    walk(40);
    ASSERT_EQ(server.sent.size(), 1u);
    EXPECT_EQ(server.sent[0].time, firstSend + 100);
    server.sent.clear();
    deliver(header("paced") + event(5, text16("x")));
    // 0 sends what is pending at once, then nothing by itself.
    setProperty(so, "x", number(3));
    // The send happens inside the assignment, with no walk in between.
    EXPECT_EQ(setAs(web, so, "fps", number(0)), "undefined");
    EXPECT_EQ(server.sent.size(), 1u);
    server.sent.clear();
    deliver(header("paced") + event(5, text16("x")));
    setProperty(so, "x", number(4));
    // Even 100 seconds bring no send at rate 0, so the change is still pending when the rate is
    // next set.
    walk(100000);
    EXPECT_TRUE(server.sent.empty());
    // -1 brings back the frame interval; the change goes with it.
    EXPECT_EQ(setAs(web, so, "fps", number(-1)), "undefined");
    EXPECT_EQ(server.sent.size(), 1u);
}

TEST_F(SharedObjectSyncApiTest, RefusalsOfConnectAndGetRemote)
{
    const Atom so = remote("room");
    linkServer();
    // Changed after getRemote, so the object still carries the /app address and the two differ.
    server.uriText = "rtmp://www.host.example/other";
    // A mismatch is told twice, as a thrown error and as a status event, and no use message goes
    // out.
    EXPECT_EQ(callAs(web, so, "connect", {connectionObject}), "Error: Error #2139: SharedObject could not connect.");
    EXPECT_EQ(heardTexts(), std::vector<std::string>{"status SharedObject.UriMismatch error"});
    EXPECT_TRUE(server.sent.empty());
    EXPECT_EQ(callAs(web, so, "connect", {newObject()}), "Error: Error #2139: SharedObject could not connect.");
    Atom local = razuvez::nullObjectAtom;
    asCallerIn(web, [&] {
        // An object from getLocal has the connect method too but may not use it, whatever
        // connection it is given.
        Atom argv[2] = {soClass(), str("local")};
        local = razuvez::atomObject(get(soClass(), "getLocal"))->call(1, argv);
        return local;
    });
    ASSERT_TRUE(razuvez::isObjectAtom(local));
    hold(razuvez::atomObject(local));
    EXPECT_EQ(callAs(web, local, "connect", {connectionObject}), "Error: Error #2139: SharedObject could not connect.");
    EXPECT_EQ(setAs(web, so, "objectEncoding", razuvez::VmCore::atomFromInt32(0)),
        "ReferenceError: Error #1074: Illegal write to read-only property objectEncoding on zephyl.net.SharedObject.");
    // Each row is a full argument list for getRemote. The last one asks for a secure object from a
    // movie whose own address is http.
    const struct {
        const char* label;
        std::vector<Atom> arguments;
        std::string answer;
    } cases[] = {
        {"number persistence", {str("n"), str("rtmp://www.host.example/app"), number(1)},
            "ArgumentError: Error #2005: Parameter 2 is of the incorrect type. Should be type String or Boolean."},
        {"null name", {razuvez::nullStringAtom}, "TypeError: Error #2007: Parameter name must be non-null."},
        {"not a streaming URI", {str("n"), str("http://www.host.example/app")},
            "Error: Error #2134: Cannot create SharedObject."},
        {"secure over http", {str("n"), str("rtmp://www.host.example/app"), razuvez::trueAtom, razuvez::trueAtom},
            "Error: Error #2134: Cannot create SharedObject."},
    };
    for (const auto& c : cases) {
        const std::string answer = asCallerIn(web, [&] {
            // Room for the receiver and up to four arguments, which is why the copy below starts
            // at index 1.
            Atom argv[5] = {soClass()};
            for (size_t i = 0; i < c.arguments.size(); ++i)
                argv[i + 1] = c.arguments[i];
            return razuvez::atomObject(get(soClass(), "getRemote"))->call(int32_t(c.arguments.size()), argv);
        });
        EXPECT_EQ(answer, c.answer) << c.label;
    }
}

TEST_F(SharedObjectSyncApiTest, AnotherLocalPersistenceFindsTheObjectWithBadPersistence)
{
    const Atom first = remote("kept", razuvez::trueAtom);
    // The same name, URI and persistence give back the very same object, without any event.
    EXPECT_EQ(remote("kept", razuvez::trueAtom), first);
    EXPECT_TRUE(heardTexts().empty());
    // True and "/" both mean kept on the server, so the lookup finds the first object, and the
    // difference in local path is reported to it as a status. With false persistence, in the last
    // line, it is a separate object.
    EXPECT_EQ(remote("kept", str("/")), first);
    EXPECT_EQ(heardTexts(), std::vector<std::string>{"status SharedObject.BadPersistence error"});
    EXPECT_NE(remote("kept"), first);
}

TEST_F(SharedObjectSyncApiTest, MessagesOfTheWrongKindOrConnectionAreDropped)
{
    // Set before connecting, since messages of type 16 are taken by an object whose connection
    // uses AMF3.
    server.encoding = 3;
    const Atom so = connected("room");
    RecordingConnection other;
    other.context = web;
    // Good for the connected object in a message of type 19 over server. Each row alters one thing
    // about it: the type, the connection, the name or the flags.
    const std::string body = header("room") + change("x", amfNumber(1));
    const struct {
        const char* label;
        SharedObjectConnection* connection;
        uint8_t type;
        std::string bytes;
    } dropped[] = {
        {"AMF3 kind without its 0", &server, 16, body},
        {"another connection", &other, 19, body},
        {"another object", &server, 19, header("hall") + change("x", amfNumber(1))},
        {"kept on the server", &server, 19, header("room", 0, 2) + change("x", amfNumber(1))},
    };
    for (const auto& c : dropped) {
        store()->deliverMessage(*c.connection, c.type, c.bytes);
        EXPECT_TRUE(heardTexts().empty()) << c.label;
    }
    // An AMF3 value behind its switch marker, in a message of the AMF3 kind.
    deliver(octets({0}) + header("room") + change("x", octets({0x11, 0x06, 0x07}) + "abc"), 16);
    EXPECT_EQ(heardTexts(), std::vector<std::string>{"sync change:x"});
    EXPECT_EQ(text(get(get(so, "data"), "x")), "abc");
    // The same over a connection of AMF0 values.
    other.encoding = 0;
    store()->deliverMessage(other, 16, octets({0}) + body);
    EXPECT_TRUE(heardTexts().empty());
    // A value that cannot be read drops its event.
    deliver(header("room") + change("x", octets({0x00, 0x01})));
    EXPECT_TRUE(heardTexts().empty());
    EXPECT_EQ(text(get(get(so, "data"), "x")), "abc");
}

TEST_F(SharedObjectSyncApiTest, HandlerCallsTravelBothWays)
{
    const Atom so = connected("chat");
    // Goes out during the call, without a walk, and is laid out as the handler's name followed by
    // the arguments, each an AMF0 value with no count in front.
    EXPECT_EQ(callAs(web, so, "send", {str("hello"), number(1)}), "undefined");
    EXPECT_EQ(sentBodies(), std::vector<std::string>{header("chat") + event(6, amfString("hello") + amfNumber(1))});
    // The server's call reaches the client: an array whose push takes the arguments.
    razuvez::ArrayObject* client = razuvez::ArrayClass::of(toplevel)->newArray(0);
    hold(client);
    EXPECT_EQ(setAs(web, so, "client", client->toAtom()), "undefined");
    deliver(header("chat") + event(6, amfString("push") + amfNumber(7) + amfString("b")));
    ASSERT_EQ(client->getLength(), 2u);
    EXPECT_EQ(text(client->getByIndex(0)), "7");
    EXPECT_EQ(text(client->getByIndex(1)), "b");
    // A name the client does not have leaves the client untouched, and the test goes on.
    deliver(header("chat") + event(6, amfString("noSuchHandler")));
    EXPECT_EQ(client->getLength(), 2u);
}

TEST_F(SharedObjectSyncApiTest, CloseSendsWhatIsPendingThenReleases)
{
    const Atom so = connected("room");
    // An empty success that serves to give the object a version of 4 and a server word of 9,
    // values that can be recognized when they come back.
    deliver(header("room", 4, 0, 9) + event(5));
    heardTexts();
    // With rate 0 nothing leaves by itself, so the change that is sent below must have been sent
    // by close.
    EXPECT_EQ(setAs(web, so, "fps", number(0)), "undefined");
    setProperty(so, "x", number(1));
    EXPECT_EQ(callAs(web, so, "close", {}), "undefined");
    // The version and the server word of the last message go back.
    EXPECT_EQ(sentBodies(), (std::vector<std::string>{header("room", 4, 0, 9) + changeRequest("x", amfNumber(1)),
                                header("room", 4, 0, 9) + event(2)}));
    // After the release the object is off the connection, and a message for its name finds nobody.
    EXPECT_TRUE(server.registered.empty());
    deliver(header("room") + change("x", amfNumber(2)));
    EXPECT_TRUE(heardTexts().empty());
}

TEST_F(SharedObjectSyncApiTest, ALocalCopyKeepsUnsentChangesAcrossRuns)
{
    Atom so = remote("copy", str("/"));
    ASSERT_TRUE(razuvez::isObjectAtom(so)) << last;
    setProperty(so, "x", number(1));
    // Writes the local copy now, with x stored as a change the server has not yet confirmed.
    EXPECT_EQ(callAs(web, so, "flush", {}), "flushed");
    // Stands for the end of a run: the next getRemote has to build the object from the file.
    player->sharedObjects()->destroyAll();
    so = remote("copy", str("/"));
    EXPECT_EQ(text(get(get(so, "data"), "x")), "1");
    linkServer();
    EXPECT_EQ(callAs(web, so, "connect", {connectionObject}), "undefined");
    deliver(header("copy", 0, 2) + kUseSuccess);
    server.sent.clear();
    walk();
    // Nothing set x in this second run, so the request shows that the file keeps the pending state
    // along with the value.
    EXPECT_EQ(sentBodies(), std::vector<std::string>{header("copy", 0, 2) + changeRequest("x", amfNumber(1))});
}

TEST_F(SharedObjectSyncApiTest, NetConnectionEncodingsAndTheirReaders)
{
    EXPECT_EQ(getAs(web, netConnectionClass(), "defaultObjectEncoding"), "3");
    EXPECT_EQ(getAs(web, connectionObject, "objectEncoding"), "3");
    const Atom so = remote("encoded");
    // Without a connection a remote object reads the connections' default,
    // which takes any number.
    EXPECT_EQ(setAs(web, netConnectionClass(), "defaultObjectEncoding", razuvez::VmCore::atomFromInt32(7)), "undefined");
    EXPECT_EQ(getAs(web, so, "objectEncoding"), "7");
    // The default is read when a connection is made: a new one starts with 7, while
    // connectionObject keeps the 3 it began with.
    EXPECT_EQ(getAs(web, newNetConnection(), "objectEncoding"), "7");
    EXPECT_EQ(setAs(web, netConnectionClass(), "defaultObjectEncoding", razuvez::VmCore::atomFromInt32(0)), "undefined");
    EXPECT_EQ(getAs(web, so, "objectEncoding"), "0");
    // Rows build on each other. The refused 1 leaves the 0 of the row before, and the write to a
    // linked connection leaves the 3.
    const struct {
        bool linked;
        int32_t encoding;
        std::string answer;
        const char* reads;
    } cases[] = {
        {false, 0, "undefined", "0"},
        {false, 1, "ArgumentError: Error #2008: Parameter objectEncoding must be one of the accepted values.", "0"},
        {false, 3, "undefined", "3"},
        {true, 0,
            "ReferenceError: Error #1074: Illegal write to read-only property objectEncoding on zephyl.net.NetConnection.",
            "3"},
    };
    for (const auto& c : cases) {
        NetConnectionObject::fromAtom(connectionObject)->linkConnection(c.linked ? &server : nullptr);
        EXPECT_EQ(setAs(web, connectionObject, "objectEncoding", razuvez::VmCore::atomFromInt32(c.encoding)), c.answer)
            << c.encoding;
        EXPECT_EQ(getAs(web, connectionObject, "objectEncoding"), c.reads) << c.encoding;
    }
    // Connected, the object reads its connection's.
    server.encoding = 3;
    // The last row left the connection linked, so connect works here. The object now reads 3 from
    // its connection and no longer the default, which stands at 0.
    EXPECT_EQ(callAs(web, so, "connect", {connectionObject}), "undefined");
    EXPECT_EQ(getAs(web, so, "objectEncoding"), "3");
}

TEST_F(SharedObjectSyncApiTest, AnErrorNobodyHeardGoesToTheConnection)
{
    const Atom heardSo = connected("heard");
    Atom unheardSo = razuvez::nullObjectAtom;
    // Calls getRemote directly because remote() would add a netStatus listener, and the test needs
    // an object without one.
    asCallerIn(web, [&] {
        Atom argv[4] = {soClass(), str("unheard"), str("rtmp://www.host.example/app"), razuvez::trueAtom};
        unheardSo = razuvez::atomObject(get(soClass(), "getRemote"))->call(3, argv);
        return unheardSo;
    });
    ASSERT_TRUE(razuvez::isObjectAtom(unheardSo));
    hold(razuvez::atomObject(unheardSo));
    EXPECT_EQ(callAs(web, unheardSo, "connect", {connectionObject}), "undefined");
    // Kept on the server: the header's persistence bit finds it.
    const uint32_t onServer = 2;
    deliver(header("unheard", 0, onServer) + kUseSuccess);
    // A status goes on to the connection when its level is error and the object has no listener
    // for it; changing either one, as the other rows do, keeps it from getting there.
    const struct {
        const char* name;
        uint32_t flags;
        const char* level;
        std::vector<std::string> reported;
    } cases[] = {
        {"unheard", onServer, "error", {"SharedObject.Custom error"}},
        {"unheard", onServer, "status", {}},
        {"heard", 0, "error", {}},
    };
    for (const auto& c : cases) {
        server.statuses.clear();
        deliver(header(c.name, 0, c.flags) + event(7, text16("SharedObject.Custom") + text16(c.level)));
        EXPECT_EQ(server.statuses, c.reported) << c.name << " " << c.level;
    }
    // A getRemote with another persistence reports on the connection too.
    server.statuses.clear();
    // The object exists with true persistence, so asking with "/" raises the same status as in the
    // persistence test, here with no listener to take it.
    asCallerIn(web, [&] {
        Atom argv[4] = {soClass(), str("unheard"), str("rtmp://www.host.example/app"), str("/")};
        return razuvez::atomObject(get(soClass(), "getRemote"))->call(3, argv);
    });
    EXPECT_EQ(server.statuses, std::vector<std::string>{"SharedObject.BadPersistence error"});
    EXPECT_TRUE(razuvez::isObjectAtom(heardSo));
}

// A getRemote object connected through a script NetConnection talks to a
// scripted RTMP server over loopback: its use message goes out as a
// shared-object message behind the connect command, the server's answer
// changes its data, and once the connection closes it is connected to
// nothing, so connecting it again through the closed connection fails.
TEST_F(SharedObjectSyncApiTest, ARemoteObjectTalksToAServerThroughItsNetConnection)
{
    using rtmptest::ScriptedRtmpServer;
    auto bytesOf = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    ScriptedRtmpServer rtmp([&](const ScriptedRtmpServer::Message& received) {
        std::vector<ScriptedRtmpServer::Message> replies;
        // Type 20 is RTMP's command message in AMF0. The reply carries transaction number 1, which
        // is how the client matches it to its connect.
        if (received.type == 20 && rtmptest::readAmf0CommandHead(received.payload.data(), received.payload.size()).name == "connect")
            replies.push_back({20, rtmptest::Amf0Bytes()
                                       .string("_result")
                                       .number(1)
                                       .object({}, {{"capabilities", 31}})
                                       .object({{"level", "status"}, {"code", "NetConnection.Connect.Success"}},
                                               {{"objectEncoding", 0}})
                                       .bytes()});
        // Compares the whole body, so the change to k is sent back only if the use message is
        // right to the last byte.
        if (received.type == SharedObjectConnection::kAmf0Message && received.payload == bytesOf(header("room") + event(1)))
            replies.push_back({SharedObjectConnection::kAmf0Message,
                               bytesOf(header("room") + kUseSuccess + change("k", amfNumber(5)))});
        return replies;
    });
    RtmpConnector::install(&vyr::CFStreamRtmpConnector::instance());
    // The connector is installed for the whole process; the scope guard takes it out even when an
    // assertion leaves the test early.
    const vyr::ScopeExit uninstall([] { RtmpConnector::install(nullptr); });
    // Network events are handled when the player polls, so each try polls first and then looks at
    // the condition.
    auto frameUntil = [&](const std::function<bool()>& condition) {
        return eventually([&] {
            raised([&] { player->networkHandlers().pollAll(); });
            return condition();
        });
    };

    const Atom nc = newNetConnection();
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(rtmp.port()) + "/app";
    // Has to come before connect, as a connected NetConnection refuses the write. With 0 the use
    // message is of the AMF0 kind that the scripted server answers.
    ASSERT_FALSE(raised([&] { toplevel->setPublicProperty(nc, core->internLatin1("objectEncoding"), razuvez::intAtom(0)); }).raised);
    EXPECT_EQ(callAs(web, nc, "connect", {str(url)}), "undefined");
    const Atom so = remote("room", razuvez::falseAtom, url.c_str());
    ASSERT_TRUE(razuvez::isObjectAtom(so)) << last;
    // No frame has been polled yet, so the RTMP handshake is still open. The call succeeds all the
    // same, and the use message goes out after the connect command.
    EXPECT_EQ(callAs(web, so, "connect", {nc}), "undefined");
    ASSERT_TRUE(frameUntil([&] { return text(get(get(so, "data"), "k")) == "5"; }));
    EXPECT_EQ(heardTexts(), (std::vector<std::string>{"sync change:k"}));
    const std::vector<ScriptedRtmpServer::Message> received = rtmp.received();
    // The first message is the connect command and the second the use message, which is the order
    // checked next.
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[1].type, SharedObjectConnection::kAmf0Message);

    EXPECT_EQ(callAs(web, nc, "close", {}), "undefined");
    // Closing drops the connection behind the script object, so the connect below has nothing to
    // attach to and reports an error.
    EXPECT_EQ(NetConnectionObject::fromAtom(nc)->connection(), nullptr);
    EXPECT_NE(callAs(web, so, "connect", {nc}), "undefined");
}

} // namespace
} // namespace coreplayer::api

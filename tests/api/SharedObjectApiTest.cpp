// SharedObject as script sees it: the object getLocal opens or finds again,
// the file its flush writes (the format's own example byte for byte, AMF3
// references across properties), what a collection and a reset write, the
// refusals, and the choices of the player that depend on the caller.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/ApiIndices.h"
#include "api/net/SharedObjectClass.h"
#include "host/container/ApplicationContainer.h"
#include "platform/ios/CTFileManager.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariable.h"
#include "player/core/legacy/SharedObjectList.h"
#include "player/core/legacy/amf/AmfZeroStream.h"
#include "player/core/util/ZephylString16.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/storage/settings/LocalStoragePermission.h"
#include "player/storage/settings/SettingsManager.h"
#include "player/storage/shared/SharedObjectFile.h"
#include "player/storage/shared/SharedObjectRoots.h"
#include "player/storage/shared/SharedObjectStore.h"
#include "tests/StreamBytes.h"
#include "tests/api/SandboxCallerFixture.h"
#include "player/core/net/ActiveMovieScope.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "tests/player/core/KeptValues.h"
#include "tests/player/core/PlayerFixture.h"
#include "vm/gc/SystemAlloc.h"
#include "vm/core/VmObject.h"

namespace coreplayer::api {
namespace {

namespace fs = std::filesystem;
using razuvez::Atom;

// Gives one test a root folder of its own, named from the running test and the process id, so that
// parallel test processes do not meet in the same files. It installs a bare pointer to itself, so
// anything that asks for the container's folder has to do so within this object's lifetime.
class SharedObjectContainer : public host::ApplicationContainer {
public:
    SharedObjectContainer()
        : root(fs::temp_directory_path() /
               (std::string("so-api-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                   std::to_string(getpid())))
    {
        // A process id comes round again, so a run that died could have left files under this very
        // name. The tests that expect a file to be absent need an empty folder to start from.
        fs::remove_all(root);
        fs::create_directories(root);
        host::ApplicationContainer::install(this);
    }
    ~SharedObjectContainer() override
    {
        // The installed pointer is taken back first, because it would point at a destroyed object
        // once this destructor is done.
        host::ApplicationContainer::install(nullptr);
        fs::remove_all(root);
    }
    // Answers with the folder the constructor made, so a caller gets a path that already exists
    // and no failure to handle.
    bool rootFolder(std::string& path) const override
    {
        path = root.string();
        return true;
    }

    fs::path root;
};

// Replaces only the question about the volume's space and leaves the other file operations to
// CTFileManager, so the tests work on real files while the volume seems as full as they choose.
class RoomyFiles : public vyr::CTFileManager {
public:
    // The pointer is borrowed: the number belongs to FileGlobals, which therefore has to live
    // longer than this manager.
    explicit RoomyFiles(double* room) : m_room(room) {}
    bool volumeSpace(const std::string&, double& freeBytes, double& totalBytes) override
    {
        // Read afresh at each call, so a test can fill or empty the volume long after the player
        // has got its file manager.
        freeBytes = *m_room;
        totalBytes = 1e12;
        return true;
    }

private:
    double* m_room;
};

// Globals whose players get the shell's file manager on a volume whose
// free room the test sets.
class FileGlobals : public TestGlobals {
public:
    // The manager gets the address of room and not its value, which is what lets a later
    // assignment to room reach a manager already handed out.
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<RoomyFiles>(&room); }
    // Starts at 1e12 bytes, the same as the total that RoomyFiles reports, so a test that never
    // sets it sees an entirely free volume.
    double room = 1e12;
};

// Binary mode hands the bytes over unchanged, which the byte for byte comparisons below depend on.
std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return vyr::test::streamBytes<std::string>(in);
}

// What the outside reader of shared-object files (a Python script written
// from the file format, over the AMF0 decoder beside it) prints of a file.
std::string judgedFile(const fs::path& path)
{
    const std::string command = std::string(VYR_API_PYTHON) + " " + VYR_SOL_JUDGE + " " + path.string();
    std::string out;
    // When the command cannot be started the answer stays empty, and an empty text equals none of
    // the expected ones, so the calling test fails instead of passing unnoticed.
    if (FILE* judge = popen(command.c_str(), "r")) {
        char chunk[4096];
        // Goes on until fread gives 0, so output longer than the 4096 byte chunk is joined from
        // several reads.
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, judge)) > 0;)
            out.append(chunk, n);
        // The mark is put after whatever the script had already printed. The case that expects
        // exactly this text therefore also shows that the refusing script printed nothing to its
        // standard output.
        if (pclose(judge) != 0)
            out += "(the judge failed)";
    }
    return out;
}

// Takes int values because a braced list of char would reject constants such as 0xBF where char is
// signed. Each value is cut to its low byte, and zero bytes are kept because the string grows by
// single characters and not from a C string.
std::string bytesOf(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// What the older engine's onStatus heard: code, level and description.
std::vector<std::string> g_statuses;

// Reads one member as text. A null object and a member that does not exist both give "(missing)",
// so a status object lacking a field shows up in the comparison and does not crash the test.
std::string memberText(CorePlayer& player, ScriptObject* object, const char* name)
{
    ScriptVariable* record = object ? object->getVariableByName(name) : nullptr;
    if (!record)
        return "(missing)";
    // The text returned here has to be given back with systemFree, so it is copied into a
    // std::string before that. A null result becomes an empty text.
    char* text = LegacyConversions::valueToCString(player, record->value.seen());
    std::string copy = text ? text : "";
    TVgc::systemFree(text);
    return copy;
}

// Runs as the call handler of a plain script object, so it has no fixture to write to and adds to
// the global g_statuses. That list outlives a single test, which is why a test clears it before it
// counts.
void recordStatus(NativeCallInfo* call)
{
    // A call without arguments leaves info null, and the entry then reads "(missing)" three times
    // over instead of reading past the arguments.
    ScriptObject* info = call->argc > 0 ? call->args[0].asObject() : nullptr;
    CorePlayer& player = *call->player;
    g_statuses.push_back(memberText(player, info, "code") + "|" + memberText(player, info, "level") + "|"
                         + memberText(player, info, "description"));
}

// Runs SharedObject calls in the name of a chosen caller, against a player whose files lie in the
// container's folder and whose settings and free space the test can change at any moment through
// fileGlobals.
class SharedObjectApiTest : public SandboxCallerFixture {
protected:
    // The player is given the address of this fixture's own globals, so a setting changed on
    // fileGlobals in the middle of a test is the one the player reads next.
    CorePlayer* makePlayer() override { return hostPlayer = new HostPagePlayer(&fileGlobals, gc, nullptr); }

    void SetUp() override
    {
        // The base comes first because sandbox() below needs what it sets up.
        SandboxCallerFixture::SetUp();
        web = sandbox("http://www.host.example/dir/m.swf", kSandboxRemote);
        // Same host as web but over https, for the cases where the secure argument makes the
        // scheme decide.
        secureWeb = sandbox("https://www.host.example/dir/s.swf", kSandboxRemote);
    }

    Atom soClass() { return apiClassAtom(classes::zephyl_net_SharedObject); }

    // getLocal as the caller; the object is held.
    Atom open(SecurityContext* caller, const char* name, std::initializer_list<Atom> more = {})
    {
        // Stays null when getLocal throws, since the assignment inside the call is then not
        // reached. Callers test for that with isObjectAtom.
        Atom made = razuvez::nullObjectAtom;
        // Keeps the text of the outcome, an error's included, so that a failing assertion can
        // print why no object came back.
        last = asCallerIn(caller, [&] {
            // The receiver takes the first place and is not counted in argc. With the name at
            // argv[1] and argc at 1, the first extra argument goes to argv[2], so there is room
            // for two extras and no more.
            Atom argv[4] = {soClass(), str(name)};
            int32_t argc = 1;
            for (Atom extra : more)
                argv[++argc] = extra;
            made = razuvez::atomObject(get(soClass(), "getLocal"))->call(argc, argv);
            return made;
        });
        // Only a real object is held against collection. The test about collected objects cannot
        // use this helper for that reason and calls getLocal itself.
        return razuvez::isObjectAtom(made) ? hold(razuvez::atomObject(made))->toAtom() : made;
    }

    Atom data(Atom so) { return get(so, "data"); }
    // Writes straight to the data object, past setProperty and setDirty, so the tests using it
    // also show that flush finds such a change by itself.
    void setData(Atom so, const char* name, Atom value)
    {
        toplevel->setPublicProperty(data(so), core->internCString(name), value);
    }
    // Asks SharedObjectRoots through the player's file manager instead of building the folder by
    // hand, so it can only be called once SetUp has made the player.
    fs::path pathOf(const char* relative)
    {
        const std::string second = SharedObjectRoots(*player->fileManager()).root(SharedObjectRoots::kInstallation);
        return fs::path(second) / relative;
    }

    SharedObjectContainer container;
    FileGlobals fileGlobals;
    // Another name for fileGlobals.room, the number each RoomyFiles reads; assigning to it changes
    // the free space at once.
    double& room = fileGlobals.room;
    SecurityContext* web = nullptr;
    SecurityContext* secureWeb = nullptr;
    std::string last;
};

// Checks the whole file, header included, for one Boolean member written as AMF0, and that size
// reports the length of that file.
TEST_F(SharedObjectApiTest, TheFormatsExampleIsWrittenByteForByte)
{
    const Atom so = open(web, "options");
    ASSERT_TRUE(razuvez::isObjectAtom(so)) << last;
    EXPECT_EQ(getAs(web, so, "size"), "0");
    // Must come before the flush: an object left at its default encoding is written as AMF3, as
    // the test on shared references shows.
    EXPECT_EQ(setAs(web, so, "objectEncoding", razuvez::VmCore::atomFromInt32(0)), "undefined");
    setData(so, "sound", razuvez::trueAtom);
    EXPECT_EQ(callAs(web, so, "flush", {}), "flushed");
    // The length 0x21 is 33 and counts what follows it: 4 for "TCSO", 2 for the version, 4 for the
    // server word, 2 and 7 for the name, 4 for the encoding and 10 for the member with its closing
    // zero. The 6 bytes up to and including the length make the file 39 bytes long.
    const std::string expected = bytesOf({0x00, 0xBF, 0, 0, 0, 0x21}) + "TCSO" + bytesOf({0, 4, 0, 0, 0, 0, 0, 7}) +
                                 "options" + bytesOf({0, 0, 0, 0, 0, 5}) + "sound" + bytesOf({1, 1, 0});
    const fs::path file = pathOf("www.host.example/dir/m.swf/options.sol");
    EXPECT_EQ(fileText(file), expected);
    EXPECT_EQ(getAs(web, so, "size"), std::to_string(expected.size()));
}

// The outside reader itself, on files made by hand: the server word is in
// version 4 alone, and a section whose values are not AMF0 is refused.
TEST_F(SharedObjectApiTest, TheOutsideReaderReadsEachVersionsBody)
{
    // One AMF0 member: a two byte name length of 5, the name, the Boolean marker 1 with the value
    // 1, and the zero byte that closes the member.
    const std::string sound = bytesOf({0, 5}) + "sound" + bytesOf({1, 1, 0});
    const struct {
        int version;
        std::string server;
        int encoding;
        const char* judged;
    } cases[] = {
        {4, bytesOf({0, 0, 0, 7}), 0, "options v4 server 7\no#0{sound=t}\n"},
        {3, "", 0, "options v3 server 0\no#0{sound=t}\n"},
        {2, "", 0, "options v2 server 0\no#0{sound=t}\n"},
        {4, bytesOf({0, 0, 0, 0}), 3, "(the judge failed)"},
    };
    for (const auto& c : cases) {
        // The server text is empty for versions 2 and 3, so the name length follows the version
        // directly and the body is 29 bytes instead of 33.
        const std::string body = "TCSO" + bytesOf({0, c.version}) + c.server + bytesOf({0, 7}) + "options" +
                                 bytesOf({0, 0, 0, c.encoding}) + sound;
        const size_t length = body.size();
        // Only the lowest of the four length bytes is filled in, which is enough as long as the
        // body stays below 256 bytes.
        const std::string file = bytesOf({0, 0xbf, 0, 0, 0, int(length)}) + body;
        const fs::path path = pathOf("judge/options.sol");
        fs::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the script started
        // next finds the file complete. Opening it also empties what the previous case left under
        // the same path.
        std::ofstream(path, std::ios::binary) << file;
        EXPECT_EQ(judgedFile(path), c.judged) << "version " << c.version << ", encoding " << c.encoding;
    }
}

// Leaves objectEncoding at its default and compares only the section at the end of the file, where
// the AMF3 members stand.
TEST_F(SharedObjectApiTest, AmfThreeSharesReferencesAndSkipsFunctions)
{
    const Atom so = open(web, "refs");
    razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    Atom argv[1] = {objectClass->toAtom()};
    const Atom shared = objectClass->construct(0, argv);
    setData(so, "a", shared);
    setData(so, "b", shared);
    // A function as a value: it is left out of the file and the flush still succeeds.
    setData(so, "f", get(soClass(), "getLocal"));
    EXPECT_EQ(callAs(web, so, "flush", {}), "flushed");
    // In the section below a name is led by its length times two plus one, so a single letter
    // gives 3. After the object marker 0x0A, an even number is a reference to index number / 2, so
    // 0x00 means object 0; 0x0B starts a dynamic object written in full.
    const std::string file = fileText(pathOf("www.host.example/dir/m.swf/refs.sol"));
    // Encoding 3; "a" and an empty dynamic object; "b" and a reference to
    // object 0; no "f".
    const std::string section = bytesOf({0, 0, 0, 3, 0x03}) + "a" + bytesOf({0x0A, 0x0B, 0x01, 0x01, 0x00, 0x03}) + "b" +
                                bytesOf({0x0A, 0x00, 0x00});
    // Has to stop the test on a shorter file, because the subtraction below would wrap round and
    // substr would throw.
    ASSERT_GE(file.size(), section.size());
    EXPECT_EQ(file.substr(file.size() - section.size()), section);
}

// Follows one name through its life: the same object while it is open, whatever the letter case,
// then a new object that reads the written file once the store has let go of the first.
TEST_F(SharedObjectApiTest, OneObjectPerNameUntilCollectedThenReloaded)
{
    Atom first = open(web, "prefs");
    EXPECT_EQ(open(web, "prefs"), first);
    EXPECT_EQ(open(web, "Prefs"), first);
    setData(first, "level", razuvez::VmCore::atomFromInt32(7));
    EXPECT_FALSE(fs::exists(pathOf("www.host.example/dir/m.swf/prefs.sol")));
    // The frame's walk writes nothing; a reset does.
    player->sharedObjects()->flush(SharedObjectList::kFlushFrame);
    EXPECT_FALSE(fs::exists(pathOf("www.host.example/dir/m.swf/prefs.sol")));
    // Writing comes before destroyAll, and the next open can then take its data only from the
    // file.
    player->flushSharedObjectsProtected();
    player->sharedObjects()->destroyAll();
    EXPECT_TRUE(fs::exists(pathOf("www.host.example/dir/m.swf/prefs.sol")));
    const Atom again = open(web, "prefs");
    // The first object is still held, so its address cannot have been reused and a different atom
    // really means a different object.
    EXPECT_NE(again, first);
    EXPECT_EQ(text(get(data(again), "level")), "7");
}

// Shows that letting go of an object without a flush loses nothing, because closing it on
// collection writes its data.
TEST_F(SharedObjectApiTest, ACollectedObjectIsWrittenThenReadByTheNextOpen)
{
    const fs::path file = pathOf("www.host.example/dir/m.swf/dropped.sol");
    // The lambda is kept out of line so that its atoms live in a stack frame that is gone before
    // the collection. A leftover pointer on the stack could otherwise keep the object alive.
    [&]() __attribute__((noinline)) {
        Atom made = razuvez::nullObjectAtom;
        asCallerIn(web, [&] {
            Atom argv[2] = {soClass(), str("dropped")};
            made = razuvez::atomObject(get(soClass(), "getLocal"))->call(1, argv);
            return made;
        });
        ASSERT_TRUE(razuvez::isObjectAtom(made));
        setData(made, "level", razuvez::VmCore::atomFromInt32(9));
    }();
    auto* store = static_cast<SharedObjectStore*>(player->sharedObjects());
    // One open object and still no file: whatever is on disk later can only come from the
    // collection.
    ASSERT_EQ(store->count(), 1u);
    EXPECT_FALSE(fs::exists(file));
    gc->collect(false);
    gc->collect(false);
    // The collection closed the object, which wrote its data.
    EXPECT_EQ(store->count(), 0u);
    EXPECT_TRUE(fs::exists(file));
    const Atom again = open(web, "dropped");
    EXPECT_EQ(text(get(data(again), "level")), "9");
}

// A SWF 8 movie's shared data, written by the older engine's AMF0 codec into
// a file of the store's format, is what the script VM's SharedObject reads:
// numbers, texts, a truth value, an array and a nested object, which a
// second member names again, and a member naming the data themselves.
TEST_F(SharedObjectApiTest, AnOlderMoviesFileIsReadByTheScriptVm)
{
    movie.version = 8;
    movie.undefinedAsText = true;
    std::vector<ScriptAtom> slots;
    // Puts a value into a slot that counts as a reference, so the object survives until the slots
    // are cleared, and gives back its object for the lines that fill it.
    const auto held = [&](ScriptAtom value) {
        slots.emplace_back(ScriptAtom::undefined());
        slots.back().assign(value);
        return value.asObject();
    };
    const auto legacyText = [&](const char* units) {
        return ScriptAtom::fromStringChars(ZephylString16::fromCString(*player, units, 8));
    };
    ScriptObject* holder = held(ScriptAtom::newObject(*player));
    ScriptObject* shared = held(ScriptAtom::newObject(*player));
    // The codec is given the holder and not the data: it takes the object under the name "data"
    // and writes that one's members.
    holder->setVariable(player->internAtom("data"), shared->toAtom(), 0);
    ScriptObject* nested = held(ScriptAtom::newObject(*player));
    nested->setVariable(player->internAtom("x"), ScriptAtom::fromDouble(*player, 1.5), 0);
    ScriptObject* list = held(ScriptAtom::newArray(*player));
    list->push(ScriptAtom::fromInt(1), 0);
    list->push(legacyText("two"), 0);
    shared->setVariable(player->internAtom("level"), ScriptAtom::fromInt(9), 0);
    shared->setVariable(player->internAtom("name"), legacyText("Zo\xc3\xab"), 0);
    shared->setVariable(player->internAtom("on"), ScriptAtom::fromBool(true), 0);
    shared->setVariable(player->internAtom("list"), list->toAtom(), 0);
    shared->setVariable(player->internAtom("nested"), nested->toAtom(), 0);
    shared->setVariable(player->internAtom("again"), nested->toAtom(), 0);
    shared->setVariable(player->internAtom("self"), shared->toAtom(), 0);

    AmfZeroStream writer(*player, false);
    AmfSharedObjectFields fields;
    fields.object = holder;
    fields.flags = AmfSharedObjectFields::kNoSyncBytes;
    ASSERT_TRUE(writer.writeSharedObjectData(fields, true));
    ASSERT_FALSE(writer.error());
    // The stream's position is the number of bytes written so far, so exactly the finished section
    // is copied.
    const std::string section(reinterpret_cast<const char*>(writer.stream().data()), size_t(writer.stream().position()));
    std::string file;
    // Puts the file's header, name and encoding 0 in front of the bare section; the older codec
    // produced only the members.
    ASSERT_TRUE(SharedObjectFile::compose("older", 0, section, "", file));
    const fs::path path = pathOf("www.host.example/dir/m.swf/older.sol");
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << file;
    // Releases the older engine's objects. What the script VM reads afterwards comes from the file
    // alone.
    for (ScriptAtom& slot : slots)
        slot.clear();

    // The store's own reading of the file's body, and the outside reader's.
    SharedObjectFile::Body body;
    ASSERT_TRUE(SharedObjectFile::parse(fileText(path), body));
    EXPECT_EQ(body.name, "older");
    // Objects are numbered in the order they are met: the data are 0, the list 1 and the nested
    // object 2, so "again" reads @2 and "self" reads @0. The name counts 4 because its last letter
    // takes two bytes in UTF-8.
    EXPECT_EQ(judgedFile(path), "older v4 server 0\n"
                                "o#0{level=n9,name=s4:Zo\xc3\xab,on=t,list=a#1[2;0=n1,1=s3:two],"
                                "nested=o#2{x=n1.5},again=@2,self=@0}\n");

    // The file was put where this caller's object of that name is looked for, and before the name
    // was first opened, so getLocal loads it instead of starting empty.
    const Atom so = open(web, "older");
    ASSERT_TRUE(razuvez::isObjectAtom(so)) << last;
    const Atom read = data(so);
    EXPECT_EQ(text(get(read, "level")), "9");
    EXPECT_EQ(text(get(read, "name")), "Zo\xc3\xab");
    EXPECT_EQ(text(get(read, "on")), "true");
    EXPECT_EQ(text(get(get(read, "list"), "length")), "2");
    EXPECT_EQ(text(get(read, "list")), "1,two");
    EXPECT_EQ(text(get(get(read, "nested"), "x")), "1.5");
    // Compares the atoms themselves: a reference in the file has to become the same object again,
    // not an equal copy.
    EXPECT_EQ(get(read, "again"), get(read, "nested"));
    EXPECT_EQ(get(read, "self"), read);
}

// The other way: a file the script VM wrote with objectEncoding 0, one
// object under two names and a member naming the data, is read whole by
// the older engine's codec.
TEST_F(SharedObjectApiTest, TheScriptVmsFileIsReadByTheOlderEngine)
{
    const Atom so = open(web, "newer");
    ASSERT_TRUE(razuvez::isObjectAtom(so)) << last;
    // The older engine's reader used below is an AMF0 codec, so the default encoding would not do
    // here.
    EXPECT_EQ(setAs(web, so, "objectEncoding", razuvez::VmCore::atomFromInt32(0)), "undefined");
    razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    Atom argv[1] = {objectClass->toAtom()};
    const Atom twice = objectClass->construct(0, argv);
    toplevel->setPublicProperty(twice, core->internCString("x"), razuvez::VmCore::atomFromInt32(4));
    setData(so, "a", twice);
    setData(so, "b", twice);
    setData(so, "self", data(so));
    EXPECT_EQ(callAs(web, so, "flush", {}), "flushed");
    const std::string file = fileText(pathOf("www.host.example/dir/m.swf/newer.sol"));
    SharedObjectFile::Body body;
    ASSERT_TRUE(SharedObjectFile::parse(file, body));
    // The script VM lists its members in no fixed order: the first of "a"
    // and "b" carries the object, the second refers to it.
    std::vector<std::string> orders;
    std::vector<std::string> names = {"a", "b", "self"};
    // The names start out sorted, which next_permutation needs in order to pass through all 6
    // orders before it returns false.
    do {
        std::string line = "newer v4 server 0\no#0{";
        // Set again for each order, since the object is written in full once per file. The order
        // b, self, a gives "b=o#1{x=n4},self=@0,a=@1".
        bool objectWritten = false;
        for (const std::string& name : names) {
            line += name + "=";
            if (name == "self")
                line += "@0";
            else
                line += std::exchange(objectWritten, true) ? "@1" : "o#1{x=n4}";
            line += name == names.back() ? "}\n" : ",";
        }
        orders.push_back(line);
    } while (std::next_permutation(names.begin(), names.end()));
    const std::string judged = judgedFile(pathOf("www.host.example/dir/m.swf/newer.sol"));
    EXPECT_NE(std::find(orders.begin(), orders.end(), judged), orders.end()) << judged;

    movie.version = 8;
    std::vector<ScriptAtom> slots(2, ScriptAtom::undefined());
    slots[0].assign(ScriptAtom::newObject(*player));
    slots[1].assign(ScriptAtom::newObject(*player));
    ScriptObject* holder = slots[0].asObject();
    ScriptObject* shared = slots[1].asObject();
    // The empty data object is hung on the holder before reading, and the checks below look at
    // this same object, so the codec has to fill it and not put another in its place.
    holder->setVariable(player->internAtom("data"), shared->toAtom(), 0);
    // Points into the text of the file without copying it, so that text has to outlive the reader.
    // The bounds found by parse cut off the header and what follows the data.
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data()) + body.dataStart;
    const int32_t length = int32_t(body.dataEnd - body.dataStart);
    AmfZeroStream reader(*player, bytes, length, false);
    AmfSharedObjectFields fields;
    fields.object = holder;
    reader.readSharedObjectData(fields, length, true);
    EXPECT_FALSE(reader.error());
    const auto member = [&](ScriptObject* object, const char* name) {
        ScriptVariable* variable = object->getVariableByName(name);
        // A missing member gives undefined, so a wrong file ends in a failed comparison and not in
        // a null pointer.
        return variable ? variable->value : ScriptAtom::undefined();
    };
    ScriptObject* a = member(shared, "a").asObject();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(member(shared, "b").asObject(), a);
    EXPECT_EQ(member(a, "x").asInt(), 4);
    // Reference 0 has to lead back to the object that was being filled, which closes the cycle.
    EXPECT_EQ(member(shared, "self").asObject(), shared);
    for (ScriptAtom& slot : slots)
        slot.clear();
}

// Takes one object through a successful flush, a refused one on a short volume, and a clear, after
// which the same object can be filled and written again.
TEST_F(SharedObjectApiTest, FlushClearAndFullVolumes)
{
    const Atom so = open(web, "state");
    setData(so, "x", str("1"));
    EXPECT_EQ(callAs(web, so, "flush", {razuvez::VmCore::atomFromInt32(1000000)}), "flushed");
    const fs::path file = pathOf("www.host.example/dir/m.swf/state.sol");
    const std::string written = fileText(file);
    setData(so, "x", str("2"));
    // 100 MiB, or 104857600 bytes, already counts as too little room for a flush of a few bytes.
    room = 100.0 * 1024 * 1024;
    EXPECT_EQ(callAs(web, so, "flush", {}), "Error: Error #2130: Unable to flush SharedObject.");
    // The refused flush leaves the earlier file as it was, so the last data that could be saved
    // are not lost.
    EXPECT_EQ(fileText(file), written);
    room = 1e12;
    EXPECT_EQ(callAs(web, so, "clear", {}), "undefined");
    // clear removes the file at once, without waiting for a flush.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(getAs(web, so, "size"), "0");
    setData(so, "y", str("3"));
    EXPECT_EQ(callAs(web, so, "flush", {}), "flushed");
    EXPECT_TRUE(fs::exists(file));
}

// Each row holds its call as a function, so that it runs inside the loop and a failure is reported
// under the row's label.
TEST_F(SharedObjectApiTest, RefusalsAndArgumentChecks)
{
    const Atom so = open(web, "checks");
    const struct {
        const char* label;
        std::function<std::string()> body;
        std::string answer;
    } cases[] = {
        {"null name", [&] { return callAs(web, soClass(), "getLocal", {razuvez::nullStringAtom}); },
            "TypeError: Error #2007: Parameter name must be non-null."},
        {"bad name", [&] { return callAs(web, soClass(), "getLocal", {str("a b")}); },
            "Error: Error #2134: Cannot create SharedObject."},
        {"secure over http", [&] { return callAs(web, soClass(), "getLocal", {str("s"), razuvez::nullStringAtom, razuvez::trueAtom}); },
            "Error: Error #2134: Cannot create SharedObject."},
        {"secure over https", [&] {
             const std::string answer = callAs(secureWeb, soClass(), "getLocal", {str("s"), razuvez::nullStringAtom, razuvez::trueAtom});
             // Only the start of the text is compared, which tells a created object from an error
             // message.
             return answer.substr(0, 8);
         }, "[object "},
        {"encoding 1", [&] { return setAs(web, so, "objectEncoding", razuvez::VmCore::atomFromInt32(1)); },
            "ArgumentError: Error #2008: Parameter objectEncoding must be one of the accepted values."},
        {"setDirty null", [&] { return callAs(web, so, "setDirty", {razuvez::nullStringAtom}); },
            "TypeError: Error #2007: Parameter propertyName must be non-null."},
        {"client null", [&] { return setAs(web, so, "client", razuvez::nullObjectAtom); },
            "TypeError: Error #2004: One of the parameters is invalid."},
        {"deleteAll untrusted", [&] { return callAs(web, soClass(), "deleteAll", {str("http://www.host.example/")}); },
            "Error: Error #2014: Feature is not available at this time."},
        {"getDiskUsage untrusted", [&] { return callAs(web, soClass(), "getDiskUsage", {str("http://www.host.example/")}); },
            "Error: Error #2014: Feature is not available at this time."},
        {"deleteAll null", [&] { return callAs(web, soClass(), "deleteAll", {razuvez::nullStringAtom}); },
            "TypeError: Error #2007: Parameter url must be non-null."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.body(), c.answer) << c.label;
    // Comes last because the setting holds for the whole player and would turn the getLocal rows
    // above into this security error.
    ASSERT_TRUE(player->setAllowNetworking(2));
    EXPECT_EQ(callAs(web, soClass(), "getLocal", {str("n")}),
        "SecurityError: Error #2146: Security sandbox violation: http://www.host.example/dir/m.swf cannot call "
        "SharedObject.getLocal because the HTML/container parameter allowNetworking has the value none.");
}

// A refused creation tells "SharedObject.Failed" to the older engine's
// System object of the caller's domain (to its global when System is
// gone) before script sees error 2134; a domain whose content never made
// an older global gets none for it.
TEST_F(SharedObjectApiTest, ARefusedCreationTellsTheOlderSystemObjectBeforeTheError)
{
    // Holds the older engine's objects for the length of the test, since the C++ pointers taken
    // from them below do not.
    KeptValues kept(gc);
    ScriptObject* global = nullptr;
    {
        // Makes web the running content, so current() answers with the global of its domain. The
        // scope ends before any script call, which then enters the caller in its own way.
        ActiveMovieScope running(*player, web);
        global = LegacyGlobalObject::current(*player);
    }
    ASSERT_NE(global, nullptr);
    ScriptVariable* systemRecord = global->getVariableByName("System");
    ASSERT_NE(systemRecord, nullptr);
    ScriptObject* system = kept.keep(systemRecord->value.seen()).asObject();
    ScriptObject* listener = kept.keep(ScriptAtom::newObject(*player)).asObject();
    listener->setCallHandler(recordStatus);
    // The listener is set on System and on the global alike. Two refusals must leave two entries;
    // if both places were told, there would be four.
    system->setVariable(player->internAtom("onStatus"), ScriptAtom::fromObject(listener), 0);
    global->setVariable(player->internAtom("onStatus"), ScriptAtom::fromObject(listener), 0);
    const std::string refused = "Error: Error #2134: Cannot create SharedObject.";
    const std::string failed = "SharedObject.Failed|error|Could not create shared object.";

    g_statuses.clear();
    EXPECT_EQ(callAs(web, soClass(), "getLocal", {str("a b")}), refused);
    // The address is not a secure one and the last argument asks for a secure object, so this
    // creation is refused as well.
    EXPECT_EQ(callAs(web, soClass(), "getRemote", {str("r"), str("rtmp://media.example/app"), razuvez::trueAtom,
                                                   razuvez::trueAtom}),
              refused)
        << "secure over http";
    EXPECT_EQ(g_statuses, std::vector<std::string>(2, failed));

    // Without System the global itself hears it.
    global->deleteVariable(player->internAtom("System"));
    // The System object is still held by the test and still has its handler, so that is taken away
    // too; the one entry expected below can then only come from the global.
    system->setVariable(player->internAtom("onStatus"), ScriptAtom::undefined(), 0);
    g_statuses.clear();
    EXPECT_EQ(callAs(web, soClass(), "getLocal", {str("a b")}), refused);
    EXPECT_EQ(g_statuses, std::vector<std::string>{failed});

    // A created object tells nothing.
    g_statuses.clear();
    EXPECT_EQ(callAs(web, soClass(), "getLocal", {str("fine")}).substr(0, 8), "[object ");
    EXPECT_TRUE(g_statuses.empty());

    // A different host means a domain for which nothing here has asked for an older global.
    SecurityContext* other = sandbox("http://other.example/o.swf", kSandboxRemote);
    EXPECT_EQ(callAs(other, soClass(), "getLocal", {str("a b")}), refused);
    EXPECT_EQ(other->effectiveRecord()->legacyGlobal(), nullptr) << "newer content never pays for the older global";
    EXPECT_TRUE(g_statuses.empty());
}

// Tells a flush that writes from one that only answers "flushed", since both return the same text.
TEST_F(SharedObjectApiTest, SetPropertyAndSetDirtyMakeTheNextFlushWrite)
{
    const Atom so = open(web, "dirty");
    setData(so, "x", str("1"));
    EXPECT_EQ(callAs(web, so, "flush", {}), "flushed");
    const fs::path file = pathOf("www.host.example/dir/m.swf/dirty.sol");
    // The file is removed without the object knowing, so whether it is there after a flush shows
    // whether that flush wrote.
    fs::remove(file);
    // Unchanged data write nothing, unless marked dirty.
    EXPECT_EQ(callAs(web, so, "flush", {}), "flushed");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(callAs(web, so, "setDirty", {str("x")}), "undefined");
    EXPECT_EQ(callAs(web, so, "flush", {}), "flushed");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(callAs(web, so, "setProperty", {str("y"), str("2")}), "undefined");
    EXPECT_EQ(text(get(data(so), "y")), "2");
    // A value left out is stored as null and not as undefined.
    EXPECT_EQ(callAs(web, so, "setProperty", {str("z")}), "undefined");
    EXPECT_EQ(text(get(data(so), "z")), "null");
    // Until script sets a client, the object is its own.
    EXPECT_EQ(getAs(web, so, "client"), text(so));
}

// The application and local file callers are allowed with everything off. For the web caller,
// setting 0 allows when either the user's choice or the player's default does, 1 allows with both
// off, and 2 follows the default even though the user said yes.
TEST_F(SharedObjectApiTest, ThirdPartyStorageByCaller)
{
    SecurityContext* application = sandbox("app:/main.swf", kSandboxApplication);
    SecurityContext* local = sandbox("file:///m/local.swf", kSandboxLocalWithFile);
    const struct {
        SecurityContext* caller;
        int32_t adminSetting;
        bool userSetting;
        bool playerDefault;
        bool allowed;
    } cases[] = {
        {application, 0, false, false, true},
        {local, 0, false, false, true},
        {web, 0, false, false, false},
        {web, 0, false, true, true},
        {web, 0, true, false, true},
        {web, 1, false, false, true},
        {web, 2, true, false, false},
        {web, 2, true, true, true},
    };
    for (const auto& c : cases) {
        // Both settings are written before each question because they belong to the one player and
        // would carry over from the row before.
        fileGlobals.settings.thirdPartyStorage = c.adminSetting;
        SettingsManager::of(*player).setBool("allowThirdPartyLSOAccess", c.userSetting);
        bool allowed = false;
        asCallerIn(c.caller, [&] {
            // Asked from inside the call, so that the current security context is the row's
            // caller. The returned undefined only serves asCallerIn, and the answer leaves through
            // allowed.
            allowed = allowThirdPartyLsoAccess(*player, toplevel->currentSecurityContext(), c.playerDefault);
            return razuvez::undefinedAtom;
        });
        EXPECT_EQ(allowed, c.allowed) << c.caller->url().url().text() << " " << c.adminSetting << " " << c.userSetting
                                      << " " << c.playerDefault;
    }
}

// Asks the same rules through real getLocal and getRemote calls. For the web caller setting 0
// leaves it to the user, 1 allows and 2 refuses whatever the user chose, while the local file
// caller is let through even at 2.
TEST_F(SharedObjectApiTest, LocalStorageByCallerAdministratorAndUser)
{
    SecurityContext* application = sandbox("app:/main.swf", kSandboxApplication);
    SecurityContext* local = sandbox("file:///m/local.swf", kSandboxLocalWithFile);
    const std::string refused = "Error: Error #2134: Cannot create SharedObject.";
    const struct {
        SecurityContext* caller;
        int32_t adminSetting;
        bool userSetting;
        bool allowed;
    } cases[] = {
        {web, 0, true, true},
        {web, 0, false, false},
        {web, 1, false, true},
        {web, 2, true, false},
        {local, 2, false, true},
    };
    // Gives each row a name of its own, so an object opened by an earlier, allowed row cannot be
    // found again and hide a refusal.
    int row = 0;
    for (const auto& c : cases) {
        fileGlobals.settings.thirdPartyStorage = c.adminSetting;
        SettingsManager::of(*player).setBool("allowThirdPartyLSOAccess", c.userSetting);
        const std::string name = "row" + std::to_string(row++);
        const std::string label = std::string(c.caller->url().url().text()) + " " + std::to_string(c.adminSetting) +
                                  " " + std::to_string(c.userSetting);
        const std::string local = callAs(c.caller, soClass(), "getLocal", {str(name.c_str())});
        // The third argument is a path, which asks for a copy on this device, so the same
        // permission applies as for getLocal. The call further down passes true there instead.
        const std::string remote = callAs(c.caller, soClass(), "getRemote",
            {str(name.c_str()), str("rtmp://media.example/app"), str("/")});
        EXPECT_EQ(local == refused, !c.allowed) << label << ": " << local;
        EXPECT_EQ(remote == refused, !c.allowed) << label << ": " << remote;
        // Kept only on the server, a remote object needs no local storage.
        EXPECT_EQ(callAs(c.caller, soClass(), "getRemote",
                      {str(name.c_str()), str("rtmp://media.example/app"), razuvez::trueAtom})
                      .substr(0, 8),
            "[object ")
            << label;
    }
    // The application's own content keeps its objects whatever the settings.
    EXPECT_TRUE(localStorageAllowed(*player, application, false));
    // A user setting that holds no Boolean leaves the answer to the platform.
    fileGlobals.settings.thirdPartyStorage = 0;
    // A text under a key that is otherwise Boolean. The two checks below differ only in the last
    // argument, and the answer follows it.
    SettingsManager::of(*player).setValue("allowThirdPartyLSOAccess", SettingValue::of("yes"));
    EXPECT_TRUE(localStorageAllowed(*player, web, true));
    EXPECT_FALSE(localStorageAllowed(*player, web, false));
}

// Measures and deletes by the domain of an address, and shows that the objects of the other domain
// are left alone.
TEST_F(SharedObjectApiTest, TrustedCallersMeasureAndDeleteADomainsObjects)
{
    SecurityContext* trusted = player->securityContexts().settingsContext();
    ASSERT_TRUE(trusted->isTrustedDomain());
    SecurityContext* local = sandbox("file:///m/local.swf", kSandboxLocalWithFile);
    const Atom so = open(web, "kept");
    const Atom localSo = open(local, "kept");
    // Both flushes run as web, yet the local object is written under its own domain: the place was
    // settled by whoever opened it, not by the caller of flush.
    for (Atom each : {so, localSo}) {
        setData(each, "x", str("1"));
        EXPECT_EQ(callAs(web, each, "flush", {}), "flushed");
    }
    const fs::path file = pathOf("www.host.example/dir/m.swf/kept.sol");
    ASSERT_TRUE(fs::exists(file));
    // The path in the address does not narrow the search, and a host one level below still counts
    // the object of the host above it. A host that shares nothing with it gets 0.
    const struct {
        const char* url;
        const char* usage;
    } measured[] = {
        // A file counts 1024 bytes at least.
        {"http://www.host.example/dir/m.swf", "1024"},
        {"http://a.www.host.example/other.swf", "1024"},
        {"http://elsewhere.example/m.swf", "0"},
        {"file:///", "1024"},
    };
    for (const auto& c : measured)
        EXPECT_EQ(callAs(trusted, soClass(), "getDiskUsage", {str(c.url)}), c.usage) << c.url;
    EXPECT_EQ(callAs(trusted, soClass(), "deleteAll", {str("http://www.host.example/")}), "0");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(callAs(trusted, soClass(), "getDiskUsage", {str("file:///")}), "1024") << "another domain stays";
    EXPECT_EQ(callAs(trusted, soClass(), "deleteAll", {str("file:///")}), "0");
    // Unchanged as they are, the open objects write themselves again.
    for (Atom each : {so, localSo})
        EXPECT_EQ(callAs(web, each, "flush", {}), "flushed");
    // Unlike a file removed behind the object's back, one removed through deleteAll is written
    // again by the next flush even though the data have not changed.
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(callAs(trusted, soClass(), "getDiskUsage", {str("file:///")}), "1024");
}

// Follows the exclusion mark from a choice made with no folder to mark, through the folder's
// making and remaking, to content one API version too old for it.
TEST_F(SharedObjectApiTest, PreventBackupMarksTheFoldersFromItsApiVersionOn)
{
    std::string documents;
    ASSERT_TRUE(player->fileManager()->documentsFolder(documents));
    const std::string folder = documents + "/" + SharedObjectRoots::kSharedObjectsFolder;
    player->versions().apiVersion = SharedObjectClass::kBackupApiVersion;
    // Needed for the next step to mean anything: with a folder already there, the setter could
    // mark it directly and the remembered choice would go untested.
    ASSERT_FALSE(fs::exists(folder));
    // Chosen before the folder exists, the choice reaches the folder the
    // opening makes and the one a flush makes again.
    EXPECT_EQ(setAs(web, soClass(), "preventBackup", razuvez::trueAtom), "undefined");
    EXPECT_EQ(getAs(web, soClass(), "preventBackup"), "true");
    const Atom so = open(web, "backup");
    // Opening alone makes the folder, before anything has been flushed.
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(host::isExcludedFromBackup(folder));
    // The mark goes with the folder, so the one seen after the next flush must have been set anew
    // on the folder made then.
    fs::remove_all(folder);
    setData(so, "x", str("1"));
    EXPECT_EQ(callAs(web, so, "flush", {}), "flushed");
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(host::isExcludedFromBackup(folder));
    // The rows build on each other. The third clears the mark so that the last, one version too
    // old, starts from an unmarked folder; its true then has to change nothing and read back as
    // false.
    const struct {
        int32_t apiVersion;
        Atom prevent;
        bool excluded;
        const char* reads;
    } cases[] = {
        {SharedObjectClass::kBackupApiVersion, razuvez::falseAtom, false, "false"},
        {SharedObjectClass::kBackupApiVersion, razuvez::trueAtom, true, "true"},
        {SharedObjectClass::kBackupApiVersion, razuvez::falseAtom, false, "false"},
        // Older content neither marks the folders nor reads their mark.
        {SharedObjectClass::kBackupApiVersion - 1, razuvez::trueAtom, false, "false"},
    };
    for (const auto& c : cases) {
        player->versions().apiVersion = c.apiVersion;
        EXPECT_EQ(setAs(web, soClass(), "preventBackup", c.prevent), "undefined");
        EXPECT_EQ(host::isExcludedFromBackup(folder), c.excluded) << c.apiVersion;
        EXPECT_EQ(getAs(web, soClass(), "preventBackup"), c.reads) << c.apiVersion;
    }
}

} // namespace
} // namespace coreplayer::api

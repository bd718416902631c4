// FileReference, FileReferenceList and FileFilter for scripts: dialogs
// answered by a scripted user, the checks before each operation with their
// errors, loads and saves through the chosen files, and the events in the
// order script hears them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"
#include "host/dialogs/FileDialogs.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/net/file/FileReferenceManager.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "tests/api/FileApiFixture.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// 2 to the 53rd is 9007199254740992. A double holds the integers up to it exactly, but
// 9007199254740993 already has no double of its own.
constexpr uint64_t kExactLimit = uint64_t(1) << 53;
// The embedding's networking mode that allows no network at all.
constexpr int32_t kNetworkingNone = 2;

// The device's files, where a file named "huge.bin" claims a size no
// test disk holds.
class HugeFileManager : public vyr::CTFileManager {
public:
    // Only a path ending in /huge.bin gets the claimed size, whatever the file on disk holds.
    // Other paths take the device's real answer, so ordinary files in the same test keep their
    // true sizes.
    bool fileSize(const std::string& path, uint64_t& size) override
    {
        if (path.ends_with("/huge.bin")) {
            size = claimed;
            return true;
        }
        return CTFileManager::fileSize(path, size);
    }
    // Public and read on each call, so a test can change the size after the file was chosen.
    uint64_t claimed = kExactLimit;
};

// A player whose platform may have no file dialogs, as a phone's.
class BrowsingPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    // Answers from a flag that a test can turn off while the player runs.
    bool supportsBrowseDialogs() override { return browses; }
    bool browses = true;
};

// With both factories overridden, tests may cast the player to BrowsingPlayer and its file manager
// to HugeFileManager. The null third argument makes an ordinary player; WorkerFileReferenceTest
// passes another player there.
class HugeFileGlobals : public TestGlobals {
public:
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<HugeFileManager>(); }
    CorePlayer* constructPlatformPlayer(TVgc::GC* gc) override { return new BrowsingPlayer(this, gc, nullptr); }
};

// The calling movie's loaded side: the application's sandbox.
class ApplicationMovie : public PlayerMovie {
public:
    bool isLoaded() const override { return true; }
    void unload() override {}
    const char* url() const override { return "app:/files.swf"; }
    SecurityContext* securityContext() const override { return context; }
    void release() override {}

    // securityContext answers whatever this holds at that moment. A test moves the calling code
    // into another sandbox by assigning it, and has to put the old context back itself.
    SecurityContext* context = nullptr;
};

class FileReferenceTest : public FileJobsTest {
protected:
    void SetUp() override
    {
        // The base runs first because it makes the player whose context table is used next.
        FileJobsTest::SetUp();
        application.context = hold(player->securityContexts().createContext(
            UrlResolution::fromString("app:/files.swf", nullptr), kSandboxApplication, 30, true,
            false));
        // Calls made through asMovie run as this movie, so they get the application's context from
        // here on.
        movie.player = &application;
        host::FileDialogs::install(&dialogs);
    }
    void TearDown() override
    {
        // dialogs is a member of the fixture, so the installed pointer is taken back before the
        // fixture goes away.
        host::FileDialogs::install(nullptr);
        FileJobsTest::TearDown();
    }

    // Replaces the base's player, which is made from fileGlobals and has the plain device file
    // manager.
    CorePlayer* makePlayer() override { return hugeGlobals.createPlatformPlayer(gc); }

    // An existing file of that name is replaced. Binary mode keeps the bytes as given, so sizes
    // and contents can be compared exactly.
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (root / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    Atom construct(uint32_t classId, std::initializer_list<Atom> arguments)
    {
        // The class goes in slot 0 and the arguments follow it. The count passed to construct
        // leaves the class out, so it is one less than the vector's size.
        std::vector<Atom> argv{toplevel->apiClass(classId)->toAtom()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const Atom made = razuvez::atomObject(argv[0])->construct(int32_t(arguments.size()), argv.data());
        return hold(razuvez::atomObject(made))->toAtom();
    }

    // A FileReference (or list), held, that records its events.
    Atom listenedTo(uint32_t classId)
    {
        const Atom made = construct(classId, {});
        // Events of other types are not recorded, so a new type has to be added here before a test
        // can wait for it.
        for (const char* type : {"select", "cancel", "open", "progress", "complete", "ioError", "securityError",
                                 "httpStatus", "uploadCompleteData", "permissionStatus"})
            call(made, "addEventListener", {str(type), recorder()});
        return made;
    }
    Atom reference() { return listenedTo(classes::zephyl_net_FileReference); }

    // Without a macType the constructor gets null and not an empty string. The filter rules tell
    // filters with a mac type from those without.
    Atom filter(const char* description, const char* extension, const char* macType = nullptr)
    {
        return construct(classes::zephyl_net_FileFilter,
                         {str(description), str(extension), macType ? str(macType) : razuvez::nullObjectAtom});
    }
    Atom array(std::initializer_list<Atom> items)
    {
        std::vector<Atom> values(items);
        return razuvez::ArrayClass::of(toplevel)->newArrayFromValues(values.data(), uint32_t(values.size()))->toAtom();
    }
    Atom byteArray()
    {
        Atom argv[1] = {toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray)->toAtom()};
        return razuvez::atomObject(argv[0])->construct(0, argv);
    }
    Atom request(const char* url)
    {
        return construct(classes::zephyl_net_URLRequest, {str(url)});
    }

    // The manager's idle steps the dialogs and transfers too.
    void tick() override
    {
        // Servicing the player alone is not enough here, so heardAfter relies on both calls to
        // bring the events along.
        player->serviceAsync(10);
        player->fileReferenceManager()->idle();
    }

    // The idle steps until the open dialog ended.
    void settleDialog()
    {
        // Ten steps at most, so a dialog that never ends lets the test fail instead of hanging it.
        // The events it causes stay in heard.
        for (int step = 0; step < 10 && player->fileReferenceManager()->browse(); ++step)
            player->fileReferenceManager()->idle();
    }

    // A reference whose file the scripted user chose.
    Atom chosen(const std::string& path)
    {
        // The answer is queued before the browse that uses it up.
        dialogs.answerOpen({path});
        Atom made = razuvez::undefinedAtom;
        EXPECT_EQ(asMovie([&] {
                      made = reference();
                      return call(made, "browse", {});
                  }),
                  "true");
        // The whole of heard is compared, so it must be empty when chosen is called.
        EXPECT_EQ(heardAfter(1), std::vector<std::string>{"select"});
        // Cleared so that the caller's own count of events starts at zero.
        heard.clear();
        return made;
    }

    host::ScriptedFileDialogs dialogs;
    HugeFileGlobals hugeGlobals;
    ApplicationMovie application;
};

TEST_F(FileReferenceTest, ABrowseTakesTheFirstChosenFileAndOneDialogIsOpenAtATime)
{
    const std::string first = write("report.final.txt", "twelve bytes");
    // Two files are offered to a browse that takes one; the second must leave no trace in the
    // object.
    dialogs.answerOpen({first, write("other.txt", "x")});
    Atom made = razuvez::undefinedAtom;
    EXPECT_EQ(asMovie([&] {
                  made = reference();
                  return call(made, "browse", {});
              }),
              "true");
    // The dialog is the player's, whichever object asks next.
    EXPECT_EQ(asMovie([&] { return call(reference(), "browse", {}); }), "Error: Error #2041");
    EXPECT_EQ(asMovie([&] { return call(listenedTo(classes::zephyl_net_FileReferenceList), "browse", {}); }),
              "Error: Error #2041");
    // One select in all: the refused reference and list hear nothing, as their refusal was raised
    // to the caller.
    EXPECT_EQ(heardAfter(1), std::vector<std::string>{"select"});
    EXPECT_EQ(asMovie([&] { return get(made, "name"); }), "report.final.txt");
    EXPECT_EQ(asMovie([&] { return get(made, "size"); }), "12");
    // type is the text from the last dot on, with the dot, while extension leaves the dot out. The
    // size of 12 is the length of "twelve bytes".
    EXPECT_EQ(asMovie([&] { return get(made, "type"); }), ".txt");
    EXPECT_EQ(asMovie([&] { return get(made, "extension"); }), "txt");
    EXPECT_EQ(asMovie([&] { return get(made, "creator"); }), "null");
    // The date changes from run to run, so the check is merely that some text is answered.
    EXPECT_EQ(asMovie([&] { return get(made, "modificationDate"); }).empty(), false);
    // The phone's own answer: nothing chosen, the dialog ends cancelled.
    EXPECT_EQ(asMovie([&] { return call(made, "browse", {}); }), "true");
    // Still counts the earlier select, as heard was not cleared.
    EXPECT_EQ(heardAfter(2), (std::vector<std::string>{"select", "cancel"}));
}

TEST_F(FileReferenceTest, PropertiesNeedAChosenFile)
{
    // A new reference for each property, so that no read can depend on one before it.
    for (const char* property : {"name", "size", "type", "creator", "creationDate", "modificationDate"})
        EXPECT_EQ(asMovie([&] { return get(reference(), property); }), "Error: Error #2037") << property;
}

TEST_F(FileReferenceTest, SizesBeyondExactNumbersAreIOErrors)
{
    // The file on disk is empty; the size is the claimed one, exactly 2 to the 53rd, and that is
    // already refused.
    const Atom made = chosen(write("huge.bin", ""));
    // An IOError, which prints as its base class does.
    EXPECT_EQ(asMovie([&] { return get(made, "size"); }), "Error: Error #2038");
    // The same reference now answers, without another browse: the size is asked of the file
    // manager at each read. One less than the limit is the largest size accepted.
    static_cast<HugeFileManager*>(player->fileManager())->claimed = kExactLimit - 1;
    EXPECT_EQ(asMovie([&] { return get(made, "size"); }), "9007199254740991");
}

TEST_F(FileReferenceTest, FilterTablesEndAtTheFirstUnusableFilter)
{
    struct Case {
        const char* name;
        // A function and not a value, so that the filters are built inside the body, as the
        // calling movie's code.
        std::function<Atom()> filters;
        std::string answer;
        size_t rows;
    };
    // The table is cut at the first entry that is no filter or lacks a description, and the rows
    // before it are kept. If the very first is unusable nothing is left and the call raises,
    // though an array that was empty to begin with is accepted. Mac types must be given for all
    // filters or for none.
    const Case cases[] = {
        {"a third that is no filter keeps two",
         [&] { return array({filter("Text", "*.txt"), filter("Images", "*.png;*.jpg"), str("*.gif")}); }, "true", 2},
        {"an empty description ends the table",
         [&] { return array({filter("Text", "*.txt"), filter("", "*.png")}); }, "true", 1},
        {"an empty array passes no table", [&] { return array({}); }, "true", 0},
        {"none usable", [&] { return array({str("*.txt")}); }, "ArgumentError: Error #2097", 0},
        {"only the second with a mac type",
         [&] { return array({filter("Text", "*.txt"), filter("Images", "*.png", "PNGf")}); },
         "ArgumentError: Error #2097", 0},
        {"only the first with a mac type",
         [&] { return array({filter("Text", "*.txt", "TEXT"), filter("Images", "*.png")}); },
         "ArgumentError: Error #2097", 0},
        {"every one with a mac type",
         [&] { return array({filter("Text", "*.txt", "TEXT"), filter("Images", "*.png", "PNGf")}); }, "true", 2},
    };
    for (const Case& c : cases) {
        // shown grows over the whole test, so each row compares with the count before its own
        // call.
        const size_t shownBefore = dialogs.shown().size();
        EXPECT_EQ(asMovie([&] { return call(reference(), "browse", {c.filters()}); }), c.answer) << c.name;
        const std::vector<host::ScriptedFileDialogs::Shown> shown = dialogs.shown();
        if (c.answer == "true") {
            // ASSERT, because back is read next and needs at least one entry.
            ASSERT_EQ(shown.size(), shownBefore + 1) << c.name;
            EXPECT_EQ(shown.back().filters.size(), c.rows) << c.name;
        } else {
            EXPECT_EQ(shown.size(), shownBefore) << c.name;
        }
        // A dialog left open would make the next row's browse fail with #2041. After a refused row
        // there is none, and this returns at once.
        settleDialog();
    }
    // The rows as the dialog receives them.
    EXPECT_EQ(asMovie([&] {
                  return call(reference(), "browse", {array({filter("Images", "*.png;*.jpg", "PNGf")})});
              }),
              "true");
    const host::DialogFilter row = dialogs.shown().back().filters.at(0);
    // Joined into one text so that a single comparison covers the three fields. The extension list
    // arrives unsplit, as script wrote it.
    EXPECT_EQ(row.description + "|" + row.extension + "|" + row.macType, "Images|*.png;*.jpg|PNGf");
}

TEST_F(FileReferenceTest, ARefusedUploadLeavesTheObjectFree)
{
    struct Case {
        const char* name;
        std::function<Atom(Atom)> body;
        std::string answer;
    };
    // Nothing is chosen in any row, yet only the first reports that. The others raise their own
    // error first, so the arguments are checked before the choice. The unencoded row fails because
    // its request's method was never set.
    const Case beforeAChoice[] = {
        {"upload before a choice", [&](Atom made) { return call(made, "upload", {request("http://127.0.0.1/u")}); },
         "Error: Error #2037"},
        {"null request", [&](Atom made) { return call(made, "upload", {razuvez::nullObjectAtom}); },
         "TypeError: Error #2007"},
        {"null field name",
         [&](Atom made) {
             return call(made, "upload", {request("http://127.0.0.1/u"), razuvez::nullObjectAtom});
         },
         "TypeError: Error #2007"},
        {"empty field name", [&](Atom made) { return call(made, "upload", {request("http://127.0.0.1/u"), str("")}); },
         "ArgumentError: Error #2085"},
        {"unencoded GET", [&](Atom made) { return call(made, "uploadUnencoded", {request("http://127.0.0.1/u")}); },
         "ArgumentError: Error #2004"},
        {"ByteArray data",
         [&](Atom made) {
             // Built inside the body because the request's data has to be set before the upload
             // reads it.
             const Atom asked = request("http://127.0.0.1/u");
             set(asked, "data", byteArray());
             return call(made, "upload", {asked});
         },
         "ArgumentError: Error #2127"},
    };
    for (const Case& c : beforeAChoice) {
        Atom made = razuvez::undefinedAtom;
        EXPECT_EQ(asMovie([&] {
                      made = reference();
                      return c.body(made);
                  }),
                  c.answer)
            << c.name;
        // Nothing stays marked: a browse is taken.
        dialogs.cancelNext();
        // An object still marked as busy by the refused upload would not take this browse.
        EXPECT_EQ(asMovie([&] { return call(made, "browse", {}); }), "true") << c.name;
        settleDialog();
    }
}

TEST_F(FileReferenceTest, AnUploadToAFileUrlIsAnIOErrorEvent)
{
    const Atom made = chosen(write("a.txt", "abc"));
    // The call itself succeeds; the refusal of the URL comes later, as an event. Code that watches
    // for raised errors alone would miss it.
    EXPECT_EQ(asMovie([&] { return call(made, "upload", {request("file:///tmp/x")}); }), "undefined");
    EXPECT_EQ(heardAfter(1), std::vector<std::string>{"ioError 2039"});
    // The object is free again.
    heard.clear();
    // The cancel is queued first so that the dialog ends by itself and the object hears exactly
    // one event.
    dialogs.cancelNext();
    EXPECT_EQ(asMovie([&] { return call(made, "browse", {}); }), "true");
    EXPECT_EQ(heardAfter(1), std::vector<std::string>{"cancel"});
}

// The chosen file goes to the server as a form's part, with the request's
// variables before it; the server's answer comes back as the object's data.
TEST_F(FileReferenceTest, AChosenFileIsUploadedWithTheRequestsVariables)
{
    vyr::LoopbackHttpServer server;
    // Queued before the upload starts, so that the server has its answer ready when the request
    // arrives.
    server.respond(vyr::LoopbackHttpServer::response(200, "thanks"));
    // The explicit length keeps the string from ending at the zero inside it. It counts 40 written
    // characters and the literal's own terminating zero. The line breaks and the dashes resemble a
    // form's boundary, and the receiver must not split the file there.
    const std::string bytes = std::string("the file's bytes\r\n--not a boundary\r\n\0end", 41);
    const Atom made = chosen(write("photo \"one\".jpg", bytes));
    // Kept outside the body as a named string, since c_str has to stay valid while the request is
    // built.
    const std::string target = server.url("/up?x=1");
    EXPECT_EQ(asMovie([&] {
                  const Atom asked = construct(classes::zephyl_net_URLRequest,
                                               {core->newStringFromUtf8CString(target.c_str())->toAtom()});
                  set(asked, "method", str("POST"));
                  set(asked, "data", str("a=1&b=&c=x+y"));
                  return call(made, "upload", {asked, str("Filedata")});
              }),
              "undefined");
    const std::vector<std::string> events = heardAfter(4);
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front(), "open");
    // The events between open and these three are left open. The count of 41/41 is that of the
    // file's bytes alone, without the form around them.
    EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()),
              (std::vector<std::string>{"progress 41/41", "complete", "uploadCompleteData"}));
    EXPECT_EQ(asMovie([&] { return get(heard.back()->toAtom(), "data"); }), "thanks");
    const std::vector<vyr::RecordedHttpRequest> sent = server.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].target, "/up?x=1");
    // The optional is checked before it is dereferenced, and the number of parts before they are
    // indexed.
    ASSERT_TRUE(sent[0].parts.has_value());
    const std::vector<vyr::ReceivedPart>& parts = *sent[0].parts;
    // Five parts, in order: the file's name, a, c, the file itself and a closing Upload. The
    // variable b, being empty, gets no part of its own.
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[0].name + "=" + parts[0].data, "Filename=photo \"one\".jpg");
    EXPECT_EQ(parts[1].name + "=" + parts[1].data, "a=1");
    // The plus sign of c=x+y was decoded to a space before the part was written.
    EXPECT_EQ(parts[2].name + "=" + parts[2].data, "c=x y");
    EXPECT_EQ(parts[3].name, "Filedata");
    // In the part's header the quotes are written as %22, since the name stands between quotes
    // there. The Filename part above carries the name unchanged in its body.
    EXPECT_EQ(parts[3].fileName.value_or(""), "photo %22one%22.jpg");
    // All 41 bytes must arrive, with the zeros and the lines that look like a boundary.
    EXPECT_EQ(parts[3].data, bytes);
    EXPECT_EQ(parts[4].name, "Upload");
}

TEST_F(FileReferenceTest, DownloadsCheckTheirNames)
{
    // Each name has one forbidden character, and the percent sign, the backslash and the tab count
    // among them. The references are new and nothing is chosen, as a download needs no chosen
    // file.
    for (const char* name : {"a/b.txt", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a%b", "a|b", "a\\b", "a\tb"})
        EXPECT_EQ(asMovie([&] { return call(reference(), "download", {request("http://127.0.0.1/f"), str(name)}); }),
                  "Error: Error #2087")
            << name;
    EXPECT_EQ(asMovie([&] { return call(reference(), "download", {razuvez::nullObjectAtom}); }),
              "TypeError: Error #2007");
}

TEST_F(FileReferenceTest, LoadsFillTheArrayWhichIsNullUntilComplete)
{
    const Atom made = chosen(write("twelve.bin", "twelve bytes"));
    // data is read in the same body as the load, before any tick, so the load can't have finished.
    EXPECT_EQ(asMovie([&] {
                  call(made, "load", {});
                  return get(made, "data");
              }),
              "null");
    // A second operation while the load runs.
    EXPECT_EQ(asMovie([&] { return call(made, "load", {}); }), "Error: Error #2174");
    // A first progress with zero bytes comes before the full one, even for a file this small.
    EXPECT_EQ(heardAfter(4), (std::vector<std::string>{"open", "progress 0/12", "progress 12/12", "complete"}));
    EXPECT_EQ(asMovie([&] { return get(get(made, "data"), "length"); }), "12");
    // readUTFBytes reads from the array's position. The full text comes back only because the
    // position is at the start after a load.
    EXPECT_EQ(asMovie([&] { return call(get(made, "data"), "readUTFBytes", {razuvez::intAtom(12)}); }),
              "twelve bytes");
}

TEST_F(FileReferenceTest, SavesWriteTheBytesOfTheirData)
{
    struct Case {
        const char* name;
        std::function<Atom()> data;
        std::string bytes;
    };
    // The data decides the form written. Text is saved as UTF-8, so the accented letter takes two
    // bytes, and XML is laid out with line breaks and two-space indents. The ByteArray stands at
    // position 3, yet abcdef is saved and not def.
    const Case cases[] = {
        {"a String as UTF-8", [&] { return core->newStringFromUtf8CString("h\xc3\xa9llo")->toAtom(); }, "h\xc3\xa9llo"},
        {"XML as its XML text",
         [&] {
             Atom argv[2] = {toplevel->builtinClass(razuvez::builtin::classes::XML)->toAtom(), str("<a><b>1</b></a>")};
             return razuvez::atomObject(argv[0])->construct(1, argv);
         },
         "<a>\n  <b>1</b>\n</a>"},
        {"a ByteArray whole, whatever its position",
         [&] {
             const Atom made = byteArray();
             call(made, "writeUTFBytes", {str("abcdef")});
             set(made, "position", razuvez::intAtom(3));
             return made;
         },
         "abcdef"},
        {"a number as its text", [&] { return razuvez::intAtom(42); }, "42"},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Without this the four events of the row before would satisfy the wait at once.
        heard.clear();
        // A new path for each row, so that no row can pass on the bytes an earlier one left
        // behind.
        const std::string path = (root / ("saved" + std::to_string(index++) + ".txt")).string();
        dialogs.answerSave(path);
        // name.txt is merely the name proposed to the dialog; the bytes go to the path the
        // scripted user answers with.
        EXPECT_EQ(asMovie([&] { return call(reference(), "save", {c.data(), str("name.txt")}); }), "undefined")
            << c.name;
        const std::vector<std::string> events = heardAfter(4);
        ASSERT_FALSE(events.empty()) << c.name;
        // Only the last event is fixed, since the same steps serve data of several kinds and
        // sizes.
        EXPECT_EQ(events.back(), "complete") << c.name;
        std::ifstream saved(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), c.bytes) << c.name;
    }
    // Null data and a name with a forbidden character are raised to the caller, with no answer
    // queued for a dialog.
    EXPECT_EQ(asMovie([&] { return call(reference(), "save", {razuvez::nullObjectAtom}); }),
              "TypeError: Error #2007");
    EXPECT_EQ(asMovie([&] { return call(reference(), "save", {str("x"), str("a/b")}); }), "Error: Error #2087");
}

TEST_F(FileReferenceTest, AListMakesAReferenceForEachChosenFile)
{
    const std::vector<std::string> paths = {write("one.txt", "1"), write("two.txt", "22"), write("three.txt", "333")};
    dialogs.answerOpen(paths);
    Atom list = razuvez::undefinedAtom;
    EXPECT_EQ(asMovie([&] {
                  list = listenedTo(classes::zephyl_net_FileReferenceList);
                  return call(list, "browse", {array({filter("Text", "*.txt")})});
              }),
              "true");
    // The list asks for its own kind of dialog, the one that lets several files be chosen.
    EXPECT_EQ(dialogs.shown().back().kind, "openMultiple");
    EXPECT_EQ(heardAfter(1), std::vector<std::string>{"select"});
    EXPECT_EQ(asMovie([&] { return get(get(list, "fileList"), "length"); }), "3");
    // The references keep the order of the choice, and each one already knows its file's name and
    // size.
    EXPECT_EQ(asMovie([&] { return get(get(get(list, "fileList"), "2"), "name"); }), "three.txt");
    EXPECT_EQ(asMovie([&] { return get(get(get(list, "fileList"), "1"), "size"); }), "2");
    // The phone's answer ends the next one cancelled, with an empty list.
    EXPECT_EQ(asMovie([&] { return call(list, "browse", {}); }), "true");
    EXPECT_EQ(heardAfter(2), (std::vector<std::string>{"select", "cancel"}));
    // A cancelled browse does not keep the earlier choice: the list is now empty and not null.
    EXPECT_EQ(asMovie([&] { return get(get(list, "fileList"), "length"); }), "0");
}

TEST_F(FileReferenceTest, TheStoragePermissionIsGranted)
{
    // permissionStatus is read from the class itself, so no reference is needed for it.
    EXPECT_EQ(asMovie([&] { return get(toplevel->apiClass(classes::zephyl_net_FileReference)->toAtom(),
                                       "permissionStatus"); }),
              "granted");
    // The call answers nothing; the status arrives with an event, also when it is granted already.
    EXPECT_EQ(asMovie([&] { return call(reference(), "requestPermission", {}); }), "undefined");
    EXPECT_EQ(heardAfter(1), std::vector<std::string>{"permissionStatus granted"});
}

TEST_F(FileReferenceTest, FiltersKeepWhatTheyAreGiven)
{
    EXPECT_EQ(asMovie([&] {
                  // Built without a mac type, so the TEXT read back can only have come from the
                  // setter.
                  const Atom made = filter("Text", "*.txt");
                  set(made, "macType", str("TEXT"));
                  return str((text(get(made, "description")) + "|" + text(get(made, "extension")) + "|" +
                              text(get(made, "macType")))
                                 .c_str());
              }),
              "Text|*.txt|TEXT");
}

// Web content whose administrator settings or embedding refuse a file
// operation, or that runs without a user's action: each check raises its
// error before any dialog is shown.
TEST_F(FileReferenceTest, SettingsNetworkingAndUserActionsRefuseBeforeTheDialog)
{
    SecurityContext* web = hold(player->securityContexts().createContext(
        UrlResolution::fromString("http://www.host.example/files.swf", nullptr), kSandboxRemote, 30, true, false));
    PlatformGlobals& globals = *player->globals();
    const std::string path = write("a.txt", "abc");
    // The two browses make a new object and ignore the chosen one. The other operations act on the
    // reference passed in, which already has its file.
    const auto browse = [&](Atom) { return call(reference(), "browse", {}); };
    const auto listBrowse = [&](Atom) { return call(listenedTo(classes::zephyl_net_FileReferenceList), "browse", {}); };
    const auto upload = [&](Atom made) { return call(made, "upload", {request("http://www.host.example/u")}); };
    const auto download = [&](Atom made) { return call(made, "download", {request("http://www.host.example/d")}); };
    const auto load = [&](Atom made) { return call(made, "load", {}); };
    const auto save = [&](Atom made) { return call(made, "save", {str("text")}); };
    struct Case {
        const char* name;
        std::function<void()> refuse;
        std::function<Atom(Atom)> body;
        std::string answer;
    };
    const auto networkingNone = [&] { player->security().allowNetworking = kNetworkingNone; };
    const auto readDisabled = [&] { globals.localFileReadDisable = true; };
    const auto uploadDisabled = [&] { globals.settings.fileUploadDisable = true; };
    const auto downloadDisabled = [&] { globals.settings.fileDownloadDisable = true; };
    // The disabling stays on and the domain is added as an exception to it, so such a row tests
    // the list and not a missing setting.
    const auto uploadListed = [&] {
        uploadDisabled();
        globals.settings.uploadDomains = {"host.example"};
    };
    const auto downloadListed = [&] {
        downloadDisabled();
        globals.settings.downloadDomains = {"host.example"};
    };
    const auto nothing = [] {};
    // The error tells which check stopped the call. A listed domain turns #2086 into #2176: the
    // settings check was passed, and the lack of a user's action refused next. Where the listing
    // doesn't help, as for load and save, #2086 stays.
    const Case cases[] = {
        {"browse, networking none", networkingNone, browse, "SecurityError: Error #2146"},
        {"list browse, networking none", networkingNone, listBrowse, "SecurityError: Error #2146"},
        {"browse, reading disabled", readDisabled, browse, "Error: Error #2086"},
        {"upload, reading disabled", readDisabled, upload, "Error: Error #2086"},
        {"download, reading disabled", readDisabled, download, "Error: Error #2086"},
        {"load, reading disabled", readDisabled, load, "Error: Error #2086"},
        {"save, reading disabled", readDisabled, save, "Error: Error #2086"},
        {"browse, uploads disabled", uploadDisabled, browse, "Error: Error #2086"},
        {"list browse, uploads disabled", uploadDisabled, listBrowse, "Error: Error #2086"},
        {"upload, uploads disabled", uploadDisabled, upload, "Error: Error #2086"},
        {"load, uploads disabled", uploadDisabled, load, "Error: Error #2086"},
        // A listed domain passes the browse's settings check, not the load's.
        {"browse, uploads disabled but the domain listed", uploadListed, browse, "Error: Error #2176"},
        {"load, uploads disabled but the domain listed", uploadListed, load, "Error: Error #2086"},
        {"download, downloads disabled", downloadDisabled, download, "Error: Error #2086"},
        {"save, downloads disabled", downloadDisabled, save, "Error: Error #2086"},
        {"download, downloads disabled but the domain listed", downloadListed, download, "Error: Error #2176"},
        {"save, downloads disabled but the domain listed", downloadListed, save, "Error: Error #2086"},
        {"browse without a user's action", nothing, browse, "Error: Error #2176"},
        {"list browse without a user's action", nothing, listBrowse, "Error: Error #2176"},
        {"download without a user's action", nothing, download, "Error: Error #2176"},
        {"save without a user's action", nothing, save, "Error: Error #2176"},
    };
    for (const Case& c : cases) {
        SecurityContext* own = application.context;
        // Choosing is a browse itself, so it runs under the application's context and before the
        // row's refusal is switched on.
        const Atom made = chosen(path);
        c.refuse();
        // Only the caller changes: the chosen reference is the application's, and the operation is
        // now asked for by web content.
        application.context = web;
        const size_t shownBefore = dialogs.shown().size();
        EXPECT_EQ(asMovie([&] { return c.body(made); }), c.answer) << c.name;
        // An error alone would not be enough; the user must not have seen a dialog either.
        EXPECT_EQ(dialogs.shown().size(), shownBefore) << c.name;
        // The context and each setting a row may have touched go back by hand, because the rows
        // share one player. A setting added to the rows needs its reset here as well, or it leaks
        // into the rows after it.
        application.context = own;
        player->security().allowNetworking = 0;
        globals.localFileReadDisable = false;
        globals.settings.fileUploadDisable = false;
        globals.settings.fileDownloadDisable = false;
        globals.settings.uploadDomains.clear();
        globals.settings.downloadDomains.clear();
        // Nothing stays marked: the application's browse is taken.
        dialogs.cancelNext();
        EXPECT_EQ(asMovie([&] { return call(made, "browse", {}); }), "true") << c.name;
        EXPECT_EQ(heardAfter(1), std::vector<std::string>{"cancel"}) << c.name;
        // chosen expects an empty record at the start of the next row.
        heard.clear();
    }
}

// A worker's player shows no dialogs: its browses answer false and its
// downloads are refused.
class WorkerFileReferenceTest : public FileReferenceTest {
protected:
    CorePlayer* makePlayer() override
    {
        // The first player is made only to be passed as the second one's third argument, which
        // makes that one a worker's player. The tests run on the second.
        primordial = hugeGlobals.createPlatformPlayer(gc);
        return new BrowsingPlayer(&hugeGlobals, gc, primordial);
    }
    void TearDown() override
    {
        // The fixture knows the returned player alone; this one is reachable through the field
        // here and has to be deleted by hand.
        delete primordial;
        FileReferenceTest::TearDown();
    }

    CorePlayer* primordial = nullptr;
};

TEST_F(WorkerFileReferenceTest, BrowsesAnswerFalseAndDownloadsAreRefused)
{
    // The premise of the test: with an ordinary player the expectations below would mean nothing.
    ASSERT_TRUE(player->isWorkerPlayer());
    // No dialog is a plain false here and not a raised error, whereas the download raises #3731.
    EXPECT_EQ(asMovie([&] { return call(reference(), "browse", {}); }), "false");
    EXPECT_EQ(asMovie([&] { return call(listenedTo(classes::zephyl_net_FileReferenceList), "browse", {}); }),
              "false");
    EXPECT_EQ(asMovie([&] { return call(reference(), "download", {request("http://127.0.0.1/d")}); }),
              "Error: Error #3731");
    EXPECT_TRUE(dialogs.shown().empty());
}

class FileBrowseTest : public FileReferenceTest {
protected:
    // A File has further browse events, selectMultiple among them, so it gets its own set of
    // listeners and not the one from listenedTo.
    Atom browsingFile(const std::string& path)
    {
        const Atom made = hold(razuvez::atomObject(file(path.c_str())))->toAtom();
        for (const char* type : {"select", "cancel", "selectMultiple", "ioError"})
            call(made, "addEventListener", {str(type), recorder()});
        return made;
    }
    // The event's line, with the paths it brought.
    std::string outcomeOf(Atom made)
    {
        // If no event came in time the line reads "none", and the caller's comparison fails with
        // that word.
        std::vector<std::string> lines = heardAfter(1);
        std::string line = lines.empty() ? "none" : lines.front();
        // After a single choice the File itself has moved to the chosen path, so the path is read
        // from it. Several choices come as new Files in the event's files array, and made stays
        // out of it.
        if (line == "select")
            line += " " + asMovie([&] { return get(made, "nativePath"); });
        if (line == "selectMultiple") {
            const Atom files = get(heard.front()->toAtom(), "files");
            for (uint32_t i = 0; i < uint32_t(razuvez::atomInt(get(files, "length"))); ++i) {
                // Made outside the body: a raise leaves by a long jump, past a temporary's destructor.
                const std::string index = std::to_string(i);
                line += " " + asMovie([&] { return get(get(files, index.c_str()), "nativePath"); });
            }
        }
        // Leaves the record empty, so the next call waits for its own event and not an old one.
        heard.clear();
        return line;
    }
};

TEST_F(FileBrowseTest, EachBrowseEndsInItsEvent)
{
    const std::string a = write("a.txt", "a");
    const std::string b = write("b.txt", "b");
    struct Case {
        const char* name;
        std::function<void()> answer;
        const char* method;
        std::string heard;
    };
    // The first two rows queue the same two files: browseForOpen takes a, and
    // browseForOpenMultiple brings both in order. The row without a folder queues no answer at
    // all, and that ends as a cancel too.
    const Case cases[] = {
        {"open one of two", [&] { dialogs.answerOpen({a, b}); }, "browseForOpen", "select " + a},
        {"open several", [&] { dialogs.answerOpen({a, b}); }, "browseForOpenMultiple", "selectMultiple " + a + " " + b},
        {"a folder", [&] { dialogs.answerDirectory(root.string()); }, "browseForDirectory", "select " + root.string()},
        {"a place to save", [&] { dialogs.answerSave((root / "new.txt").string()); }, "browseForSave",
         "select " + (root / "new.txt").string()},
        {"open cancelled", [&] { dialogs.cancelNext(); }, "browseForOpen", "cancel"},
        {"several cancelled", [&] { dialogs.cancelNext(); }, "browseForOpenMultiple", "cancel"},
        {"no folder", [&] {}, "browseForDirectory", "cancel"},
        {"no place to save", [&] { dialogs.cancelNext(); }, "browseForSave", "cancel"},
    };
    for (const Case& c : cases) {
        c.answer();
        Atom made = razuvez::undefinedAtom;
        EXPECT_EQ(asMovie([&] {
                      // The File begins at start.txt, so a select that left it unchanged would
                      // show that path in the outcome.
                      made = browsingFile((root / "start.txt").string());
                      return call(made, c.method, {str("Choose")});
                  }),
                  "undefined")
            << c.name;
        EXPECT_EQ(outcomeOf(made), c.heard) << c.name;
        // A save dialog gets the File's own name, start.txt, where the others get the title passed
        // by script. The method is compared as a std::string, since comparing two char pointers
        // would compare addresses.
        EXPECT_EQ(dialogs.shown().back().name, c.method == std::string("browseForSave") ? "start.txt" : "Choose")
            << c.name;
    }
}

TEST_F(FileBrowseTest, BrowsesAreRefusedBeforeTheirDialog)
{
    // Made outside the bodies: a raise leaves by a long jump, past a temporary's destructor.
    const std::string place = root.string();
    // A null title raises while the player has dialogs; the same call is accepted further down,
    // once it has none.
    EXPECT_EQ(asMovie([&] { return call(browsingFile(place), "browseForOpen", {razuvez::nullObjectAtom}); }),
              "ArgumentError: Error #2007");
    dialogs.cancelNext();
    // A FileReference opens the one dialog of the player and no tick follows, so it is still open
    // when the Files ask.
    EXPECT_EQ(asMovie([&] { return call(reference(), "browse", {}); }), "true");
    for (const char* method : {"browseForOpen", "browseForOpenMultiple", "browseForSave", "browseForDirectory"})
        EXPECT_EQ(asMovie([&] { return call(browsingFile(place), method, {str("t")}); }),
                  "Error: Error #2041")
            << method;
    settleDialog();
    // A phone has no dialogs: the File hears so, whatever its arguments.
    static_cast<BrowsingPlayer*>(player)->browses = false;
    // Drops the cancel that the settled dialog sent to the reference, which outcomeOf would
    // otherwise take for the File's event.
    heard.clear();
    Atom made = razuvez::undefinedAtom;
    EXPECT_EQ(asMovie([&] {
                  made = browsingFile(place);
                  // The title is null again, yet nothing is raised: whether dialogs exist is
                  // decided before the arguments are looked at, and the File hears ioError 3230.
                  return call(made, "browseForOpen", {razuvez::nullObjectAtom});
              }),
              "undefined");
    EXPECT_EQ(outcomeOf(made), "ioError 3230");
    // The one dialog shown in this test is the reference's; none of the refused File browses got
    // that far.
    EXPECT_TRUE(dialogs.shown().size() == 1u);
}

} // namespace
} // namespace coreplayer::api

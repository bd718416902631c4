// Loader and LoaderInfo as a movie's code uses them: the state before any
// load, the refusals of loadBytes, images loaded from bytes and over the
// loopback server with their events in order, judged against PIL's
// decoding of the same files, and the failures that arrive as events.

#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Eventually.h"
#include "LoopbackHttpServer.h"
#include "api/events/EventRaising.h"
#include "api/loading/ApplicationDomainObject.h"
#include "api/loading/LoaderMovie.h"
#include "api/loading/LoaderObject.h"
#include "api/system/SecurityDomainObject.h"
#include "platform/ios/CTFileManager.h"
#include "platform/ios/player/CTLoaderHost.h"
#include "player/net/policy/PolicyFileManager.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerSoundMixer.h"
#include "player/core/player/RootMovieInfo.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/display/PerspectiveProjection.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/media/sound/SoundMix.h"
#include "player/media/sound/SoundMixPlayerLink.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/bitmap/JpegXrEncoder.h"
#include "player/swf/LoaderLink.h"
#include "player/swf/ScriptThread.h"
#include "tests/StreamBytes.h"
#include "vm/gc/CollectionPolicy.h"
#include "player/net/security/AccessRuleOverride.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "tests/api/MessageTexts.h"
#include "tests/player/media/sound/SoundOutputDouble.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/api/ScriptProbeFixture.h"
#include "tests/api/TestFilePromise.h"
#include "tests/vm/builtins/CompiledBlock.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/abc/Traits.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {
namespace {

using vyr::LoopbackHttpServer;
using Journal = std::vector<std::string>;

// newLoader puts a listener for each of these names on the LoaderInfo and another on the Loader
// itself. The tests compare whole journals, so an event type that isn't listed here would pass
// unheard even if it were sent.
constexpr const char* kLoadEventTypes[] = {"open",     "progress", "init",          "httpStatus",
                                           "complete", "unload",   "ioError",       "securityError",
                                           "asyncError"};

std::string imageFile(const std::string& name)
{
    // Binary mode keeps the bytes exactly as they are on disk. Nothing here checks that the file
    // opened; a test that must not run on empty data checks the result itself, as ImagesFromBytes
    // does.
    std::ifstream in(std::string(VYR_RENDER_TEST_IMAGES) + "/" + name, std::ios::binary);
    return vyr::test::streamBytes<std::string>(in);
}

// PIL's straight RGBA pixels of an image: width and height, then the pixels.
struct JudgedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    // Holds the entire file, including the two header words, and not just the pixels. That is why
    // straightArgb starts eight bytes in.
    std::string rgba;

    uint32_t straightArgb(uint32_t x, uint32_t y) const
    {
        // Skips the eight header bytes, then goes to row y and column x at four bytes a pixel:
        // with width 20, the pixel (3, 2) lies at 8 + 4 * (2 * 20 + 3) = 180. There is no range
        // check, so x and y must lie inside the image. The size_t cast makes the multiplication
        // happen in the wider type.
        const auto* p = reinterpret_cast<const uint8_t*>(rgba.data()) + 8 + 4 * (size_t(y) * width + x);
        // The file stores red, green, blue, alpha, while getPixel32 answers with alpha on top. The
        // bytes 10 20 30 ff (hex) become 0xff102030 and can be compared channel by channel with
        // the bitmap's answer.
        return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

JudgedImage judged(const std::string& name)
{
    JudgedImage image;
    image.rgba = imageFile(name + ".rgba");
    // A file too short for the header leaves width and height at 0. ImagesFromBytes asserts a
    // width above 0 for this reason, because its pixel loops would otherwise run zero times and
    // pass.
    if (image.rgba.size() >= 8) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(image.rgba.data());
        // Both sizes are stored lowest byte first: 2c 01 00 00 gives 0x2c + 0x100 = 300. The top
        // byte is cast before its shift, since a value of 0x80 or more shifted by 24 would not fit
        // a signed int.
        image.width = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
        image.height = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24;
    }
    return image;
}

// The policy files' answers: at once as set, or kept until the test gives one.
class LoaderPolicyChecks : public PolicyFileChecks {
public:
    // Balances the retain of checkPolicyAccess for requests the test never answered. They are
    // released without complete being called, so a load that was still waiting hears no answer
    // from here.
    ~LoaderPolicyChecks() override
    {
        for (PolicyCheckRequest* check : held)
            check->release();
    }
    void checkPolicyAccess(PolicyCheckRequest& request) override
    {
        // text() may be null, and a std::string must not be built from a null pointer, so such a
        // target is recorded as an empty string. Recording comes before the hold test, so targets
        // counts requests in both modes.
        targets.push_back(request.targetUrl().text() ? request.targetUrl().text() : "");
        // Without hold the answer is given inside this call, before the caller that asked gets
        // control back. With hold the load has to wait until answerHeld is called.
        if (!hold)
            return request.complete(allow);
        // The request is used after this call returns, so it needs a reference of its own.
        // answerHeld gives it back after completing the request, the destructor if no answer ever
        // came.
        request.retain();
        held.push_back(&request);
    }
    void loadPolicyFile(const char*, SecurityContext*) override {}
    void answerHeld(bool allowed)
    {
        // The list is emptied before the first answer goes out. If completing one request leads to
        // another being asked for, that one joins the fresh list without disturbing this loop and
        // waits for the next answerHeld.
        for (PolicyCheckRequest* check : std::exchange(held, {})) {
            check->complete(allowed);
            check->release();
        }
    }

    // Used for immediate answers alone. Held requests get the value passed to answerHeld, whatever
    // this says.
    bool allow = false;
    bool hold = false;
    std::vector<PolicyCheckRequest*> held;
    std::vector<std::string> targets;
};

// Stands for the movie whose code makes the calls. swfVersion reads the field anew each time, so a
// test can change version between two calls and the next one is judged as coming from a movie of
// that version.
class LoaderRootMovie : public RootMovieInfo {
public:
    int32_t version = 10;
    int32_t swfVersion() const override { return version; }
    bool namesUndefinedAsText() const override { return true; }
};

// The id of a raised error, without its class and text; anything else as it is.
std::string errorOf(const std::string& answer)
{
    // For "ArgumentError: Error #2007: some text" the search passes over "ArgumentError:", which
    // lacks the space and number sign, and finds the second "Error". Plain answers such as "null"
    // or "0" come back whole, so tables can mix values and errors.
    const size_t at = answer.find("Error #");
    if (at == std::string::npos)
        return answer;
    // The seven characters of "Error #" are skipped so the search for the end starts at the first
    // digit. If the text ends with the number, end is npos, and substr then simply takes all that
    // is left.
    const size_t end = answer.find_first_not_of("0123456789", at + 7);
    return answer.substr(at, end - at);
}

// Gives the player a real CTLoaderHost and a real loopback server, while the policy answers and
// the calling movie's version come from doubles that the tests set. Tests act through asMovie, so
// errors raised by a call come back as text, and what happens later is read from the events
// journal.
class LoaderApiTest : public FilePromiseFixture<ScriptProbeFixture> {
protected:
    void SetUp() override
    {
        ScriptProbeFixture::SetUp();
        // Has to follow the base SetUp, since the host is built on the player that must exist by
        // then. The unique_ptr keeps ownership; the player is handed a plain pointer.
        loaderHost = std::make_unique<vyr::CTLoaderHost>(*player);
        player->loading().loaderHost = loaderHost.get();
        player->seams().policyFileChecks = &policyChecks;
        player->setRootMovie(&rootMovie);
        movie->setSecurityContext(hold(player->securityContexts().createContext(
            UrlResolution::fromString(server.url("/m.swf").c_str(), nullptr), kSandboxRemote, 10, true, false)));
    }

    void TearDown() override
    {
        // The player was given plain pointers to members of this fixture. They are taken back
        // before the base TearDown, so whatever that does with the player cannot reach the doubles
        // or the loader host through it.
        player->setRootMovie(nullptr);
        player->seams().policyFileChecks = nullptr;
        player->loading().loaderHost = nullptr;
        ScriptProbeFixture::TearDown();
    }

    razuvez::Atom newApiObject(uint32_t classId, std::initializer_list<razuvez::Atom> arguments = {})
    {
        razuvez::VmObject* madeClass = toplevel->apiClass(classId);
        // Slot 0 carries the class as receiver and argc does not count it, so up to three
        // arguments fit. For a BitmapData made with 4 and 4, argv is class, 4, 4 and argc is 2.
        razuvez::Atom argv[4] = {madeClass->toAtom()};
        int32_t argc = 0;
        for (razuvez::Atom argument : arguments)
            argv[++argc] = argument;
        razuvez::Atom made = razuvez::undefinedAtom;
        const std::string answer = asMovie([&] { return made = madeClass->construct(argc, argv); });
        // Any "Error" in the answer's text fails the test, not just a raised error. An object
        // whose own text holds that word, such as an error event, can't be made through this
        // helper.
        EXPECT_EQ(answer.find("Error"), std::string::npos) << answer;
        // When the constructor raises, made was never assigned and is still undefined. It is
        // returned as it stands, and the expectation above has already reported the failure.
        return razuvez::isObjectAtom(made) ? hold(razuvez::atomObject(made))->toAtom() : made;
    }

    // Turns a string into an atom, the reverse of the inherited text. Declaring it here would hide
    // the inherited one, so the using declaration below brings that back. The conversion goes
    // through a C string and stops at the first zero byte.
    razuvez::Atom text(const std::string& value) { return core->newStringFromUtf8CString(value.c_str())->toAtom(); }
    using ScriptProbeFixture::text;

    razuvez::Atom bytesOf(const std::string& data)
    {
        auto* byteArrayClass = static_cast<razuvez::ClassClosure*>(
            toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray));
        auto* made = static_cast<razuvez::ByteArrayObject*>(hold(byteArrayClass->constructObject()));
        razuvez::ByteArray& array = made->byteArray();
        // The length is set first so that the array has room when its pointer is taken for the
        // copy. Empty data skips the copy, as there is then no byte to write and the pointer need
        // not be usable.
        array.setLength(uint32_t(data.size()));
        if (!data.empty())
            std::memcpy(array.dataPointer(), data.data(), data.size());
        return made->toAtom();
    }

    void set(razuvez::Atom object, const char* name, razuvez::Atom value)
    {
        // The assignment runs as the movie's code and the body answers undefined. An error raised
        // by a setter takes the place of that answer, so the expectation reports it together with
        // the property's name.
        const std::string answer = asMovie([&] {
            toplevel->setPublicProperty(object, core->internCString(name), value);
            return razuvez::undefinedAtom;
        });
        EXPECT_EQ(answer, "undefined") << name;
    }

    // A Loader whose contentLoaderInfo's events are journalled ("progress"
    // once for a run of them).
    razuvez::Atom newLoader()
    {
        const razuvez::Atom made = newApiObject(classes::zephyl_display_Loader);
        const razuvez::Atom info = get(made, "contentLoaderInfo");
        for (const char* type : kLoadEventTypes) {
            // The LoaderInfo's events go through note. The Loader's own are journalled with
            // "loader " in front, and since no expected journal holds such a line, an event that
            // reached the Loader itself would fail the comparison.
            add(info, type, listener(type, [this, type](EventObject* event) { note(type, event); }));
            add(made, type, listener(type, [this, type](EventObject*) { events.push_back(std::string("loader ") + type); }));
        }
        return made;
    }

    void note(const char* type, EventObject* event)
    {
        const razuvez::Atom e = event->toAtom();
        std::string line = type;
        // Appends the id, so a failed load reads "ioError 2036" in the journal. asyncError passes
        // through here too and is rewritten by the next step.
        if (line == "ioError" || line == "securityError" || line == "asyncError")
            line += " " + text(get(e, "errorID"));
        // By now the line already has an id appended, hence the test of its beginning. It is
        // replaced by the error in the event's text and the id of the error it carries, for
        // example "asyncError Error #2195 carrying 2025".
        if (line.starts_with("asyncError"))
            line = "asyncError " + errorOf(text(get(e, "text"))) + " carrying " + text(get(get(e, "error"), "errorID"));
        if (line == "httpStatus")
            line += " " + text(get(e, "status"));
        // The numbers of every progress event are kept before the next step folds runs together.
        // Three in a row leave a single "progress" in events but three entries in progress and in
        // progressTotals.
        if (line == "progress") {
            progress.push_back(text(get(e, "bytesLoaded")));
            progressTotals.push_back(text(get(e, "bytesTotal")));
        }
        // How many blocks a transfer arrives in varies from run to run. Folding a run into one
        // entry keeps the expected journals exact. A progress after some other event starts a new
        // entry.
        if (line == "progress" && !events.empty() && events.back() == "progress")
            return;
        events.push_back(line);
    }

    razuvez::Atom currentSecurityDomain()
    {
        // asMovie answers with text only, so the atom is carried out through a captured variable.
        // The same pattern appears throughout the tests. If the read raises, the variable is still
        // undefined.
        razuvez::Atom domain = razuvez::undefinedAtom;
        asMovie([&] {
            return domain = get(toplevel->apiClass(classes::zephyl_system_SecurityDomain)->toAtom(), "currentDomain");
        });
        return domain;
    }

    razuvez::Atom plainObject(std::initializer_list<std::pair<const char*, razuvez::Atom>> values)
    {
        // Object is a builtin and not one of the API classes, so it is looked up through
        // builtinClass and constructed directly, not through newApiObject.
        auto* objectClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::Toplevel::kObjectClassId));
        const razuvez::Atom made = hold(objectClass->constructObject())->toAtom();
        for (const auto& [name, value] : values)
            set(made, name, value);
        return made;
    }

    razuvez::Atom context(std::initializer_list<std::pair<const char*, razuvez::Atom>> values)
    {
        // Properties that are not named keep what the LoaderContext constructor gave them, so each
        // test row differs from a default context in just the values it lists.
        const razuvez::Atom made = newApiObject(classes::zephyl_system_LoaderContext);
        for (const auto& [name, value] : values)
            set(made, name, value);
        return made;
    }

    // The call as the movie's code: "" or the error raised.
    std::string loadBytes(razuvez::Atom loader, razuvez::Atom bytes, razuvez::Atom madeContext = razuvez::nullObjectAtom)
    {
        const std::string answer = asMovie([&] { return call(loader, "loadBytes", {bytes, madeContext}); });
        return answer == "undefined" ? "" : answer;
    }

    std::string load(razuvez::Atom loader, const std::string& url, razuvez::Atom madeContext = razuvez::nullObjectAtom)
    {
        // An empty answer only says that the call raised nothing. What goes wrong afterwards
        // arrives as events during later turns, so tests follow this with loadEnds. loadBytes
        // differs: the tests read its journal straight after the call.
        const razuvez::Atom request = newApiObject(classes::zephyl_net_URLRequest, {text(url)});
        const std::string answer = asMovie([&] { return call(loader, "load", {request, madeContext}); });
        return answer == "undefined" ? "" : answer;
    }

    // The property as the movie's code reads it.
    razuvez::Atom value(razuvez::Atom object, const char* name)
    {
        // Stays undefined when the read raises, so this helper hides the error. Where the error
        // itself is the expected answer, tests use read, which gives the text of either outcome.
        razuvez::Atom answer = razuvez::undefinedAtom;
        asMovie([&] { return answer = get(object, name); });
        return answer;
    }

    std::string read(razuvez::Atom object, const char* name)
    {
        return asMovie([&] { return get(object, name); });
    }

    void turn()
    {
        // One turn of the player done by hand: the URL streams deliver what has arrived, then the
        // asynchronous work is serviced, then the policy files. A URL load moves forward only when
        // a test calls this, which lets tests look at the state between turns.
        player->urlStreams().drain(*player, globals->asyncTasks(), false, nullptr);
        player->serviceAsync(20);
        // The manager may be null, as it exists just where it was installed.
        // TransfersTheTargetRefuses installs it and depends on this step to get its policy files
        // fetched.
        if (PolicyFileManager* files = player->policyFiles())
            files->service();
    }

    bool loadEnds()
    {
        // Looks at the last journal entry alone. Events have to be cleared before a second load,
        // or the "complete" of the first would end the wait after one turn. True means that the
        // load ended, not that it succeeded, so tests compare the journal afterwards.
        return eventually([&] {
            turn();
            if (events.empty())
                return false;
            const std::string& last = events.back();
            return last == "complete" || last.starts_with("ioError") || last.starts_with("securityError");
        });
    }

    static std::string swf(int32_t version, const std::string& signature = "FWS", const std::string& tags = "")
    {
        // The tags are pasted between the movie line and the final frame, so a non-empty value
        // must end with a newline. The frame added here also counts: a description with two frames
        // of its own yields a movie of three.
        const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("l.swfd", "movie version " + std::to_string(version) + "\n" + tags
                                                            + "frame\n", ".")
                .movie);
        std::string movieBytes(bytes.begin(), bytes.end());
        // Only the three signature bytes change. With "CWS" or "ZWS" the rest stays in the plain
        // form the writer made, which is enough for DomainChecks, where the refusal comes from the
        // signature before any content is read.
        movieBytes.replace(0, 3, signature);
        return movieBytes;
    }

    // The body as code of the sandbox's movie: its answer as text, or its error's.
    std::string asCodeOf(SecurityContext* context, const std::function<razuvez::Atom()>& body)
    {
        // The caller movie is a local object that the code context points to, so both serve this
        // one call. The context given here decides which sandbox the body acts for.
        CallerMovie caller(context);
        PlayerCodeContext* code = PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                            PlayerCompatibilityFlags::create(gc, 29), &caller);
        razuvez::Atom answer = razuvez::undefinedAtom;
        // The scope covers just the body. The answer is turned into text after it, by the fixture
        // and not as the sandbox's code. A raised error leaves answer undefined, and its text is
        // returned in place of the answer's.
        const RaisedError error = raised([&] {
            CodeContextScope scope(core, code);
            answer = body();
        });
        return error.raised ? error.text : text(answer);
    }

    // Security.allowDomain of the domain, called by the sandbox's code.
    void allowDomain(SecurityContext* granting, const char* domain)
    {
        // A grant belongs to the sandbox whose code makes the call. Running it as the granting
        // context, and not through asMovie, is what lets a test grant from the content's side as
        // well as from the loading movie's.
        const razuvez::Atom security = toplevel->apiClass(classes::zephyl_system_Security)->toAtom();
        EXPECT_EQ(asCodeOf(granting, [&] { return call(security, "allowDomain", {text(domain)}); }), "undefined");
    }

    // More bytes at the end of the promise's source, its position kept.
    void append(const std::string& more)
    {
        razuvez::ByteArray& array = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(filePromisePlan.source))->byteArray();
        const uint32_t at = array.length();
        // The old length is taken first, because it is where the new bytes go. The data pointer is
        // fetched only after the array has grown, since growing may move the storage.
        array.setLength(at + uint32_t(more.size()));
        std::memcpy(array.dataPointer() + at, more.data(), more.size());
    }

    void dispatch(razuvez::Atom target, razuvez::Atom event)
    {
        // Requires the plain answer "true", so an error raised by dispatchEvent fails here and not
        // in some later comparison.
        EXPECT_EQ(asMovie([&] { return call(target, "dispatchEvent", {event}); }), "true");
    }

    std::string loadFilePromise(razuvez::Atom loader, razuvez::Atom promise)
    {
        const std::string answer = asMovie([&] { return call(loader, "loadFilePromise", {promise}); });
        return answer == "undefined" ? "" : answer;
    }

    // Shared by all the cases of a test, because they run on one fixture. Each case clears it
    // before its load, and loadEnds relies on that.
    Journal events;
    // The uncaught-error listeners prevent the default.
    bool preventing = false;
    // The bytesLoaded of each progress event as text, with no folding. It grows over the whole
    // test, so those that compare it clear it for each case.
    std::vector<std::string> progress;
    std::vector<std::string> progressTotals;
    LoopbackHttpServer server;
    LoaderPolicyChecks policyChecks;
    LoaderRootMovie rootMovie;
    std::unique_ptr<vyr::CTLoaderHost> loaderHost;
};

// Before any load the LoaderInfo answers what needs no content and refuses
// the rest; the Loader refuses the child-list methods and a close.
TEST_F(LoaderApiTest, BeforeAnyLoad)
{
    const razuvez::Atom loader = newLoader();
    const razuvez::Atom info = get(loader, "contentLoaderInfo");
    EXPECT_EQ(get(loader, "contentLoaderInfo"), info) << "one LoaderInfo for the Loader's life";
    const razuvez::Atom child = newApiObject(classes::zephyl_display_Sprite);
    // The bodies are functions so that they run inside asMovie in the loop, not while the table is
    // built. That way a refusal becomes a text to compare instead of an error raised in the test
    // itself.
    struct Case {
        const char* what;
        std::function<razuvez::Atom()> body;
        std::string answer;
    } const cases[] = {
        {"width", [&] { return get(info, "width"); }, "Error #2099"},
        {"swfVersion", [&] { return get(info, "swfVersion"); }, "Error #2099"},
        {"sameDomain", [&] { return get(info, "sameDomain"); }, "Error #2099"},
        {"contentType", [&] { return get(info, "contentType"); }, "null"},
        {"bytesTotal", [&] { return get(info, "bytesTotal"); }, "0"},
        {"bytes", [&] { return get(info, "bytes"); }, "null"},
        {"content", [&] { return value(loader, "content"); }, "null"},
        {"dispatchEvent", [&] { return call(info, "dispatchEvent", {newEvent("x")}); },
         "Error #2118"},
        {"close", [&] { return call(loader, "close", {}); }, "Error #2029"},
        {"addChild", [&] { return call(loader, "addChild", {child}); }, "Error #2069"},
        {"addChildAt", [&] { return call(loader, "addChildAt", {child, razuvez::intAtom(0)}); },
         "Error #2069"},
        {"removeChild", [&] { return call(loader, "removeChild", {child}); }, "Error #2069"},
        {"removeChildAt", [&] { return call(loader, "removeChildAt", {razuvez::intAtom(0)}); },
         "Error #2069"},
        {"setChildIndex", [&] { return call(loader, "setChildIndex", {child, razuvez::intAtom(0)}); },
         "Error #2069"},
    };
    // errorOf leaves anything without an error number alone, so "null" and "0" can stand in the
    // same column as the refusals. EXPECT lets the remaining rows run after a mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(asMovie(c.body)), c.answer) << c.what;
    EXPECT_EQ(text(get(info, "sharedEvents")), "[object EventDispatcher]");
    // Both reads are kept so that the objects themselves can be compared. Atoms of two objects
    // differ even if their contents are alike, which is what the next check looks for.
    razuvez::Atom parameters[2] = {};
    for (razuvez::Atom& read : parameters)
        asMovie([&] { return read = get(info, "parameters"); });
    EXPECT_NE(parameters[0], parameters[1]) << "never the same object twice";
    // Here the opposite holds from parameters: two reads give the identical object, so listeners
    // added to it through one read are found through the next.
    EXPECT_EQ(get(loader, "uncaughtErrorEvents"), get(loader, "uncaughtErrorEvents"));
    EXPECT_TRUE(events.empty());
}

// The script halves always hand loadBytes and file promises a domain (a
// child of the caller's when the context names none), so only the private
// native start of a promise, called without one, meets 1507.
TEST_F(LoaderApiTest, APromisesNativeStartRefusesANullDomain)
{
    // The method is private, so it can't be called by name as the other tests do. It is bound to
    // the Loader through its class and method ids.
    const razuvez::Atom loader = newLoader();
    razuvez::VmObject* start = hold(boundMethod(
        toplevel, classes::zephyl_display_Loader, methods::zephyl_display_Loader_private__loadFilePromiseStart, loader));
    razuvez::Atom argv[8] = {loader,
                             razuvez::falseAtom,
                             razuvez::nullObjectAtom,
                             razuvez::nullObjectAtom,
                             razuvez::nullObjectAtom,
                             razuvez::nullObjectAtom,
                             razuvez::intAtom(0),
                             razuvez::trueAtom};
    // The count of 7 leaves out the receiver in slot 0, so it matches an array of eight. The
    // answer is compared without errorOf, which checks the error's class as well as its number.
    EXPECT_EQ(asMovie([&] { return start->call(7, argv); }),
              "ArgumentError: Error #1507");
    EXPECT_TRUE(events.empty());
}

// loadBytes refuses its arguments in order, each with its own error.
TEST_F(LoaderApiTest, LoadBytesRefusals)
{
    // Parameter values are checked only for callers of SWF 11 and later, as
    // ContextParametersAreKeptOnlyFromSwf11 shows. Under the fixture's default of 10 the "number
    // parameters" row would be accepted.
    rootMovie.version = 11;
    const std::string png = imageFile("png_rgb.png");
    const razuvez::Atom parent = newApiObject(classes::zephyl_display_Loader);
    struct Case {
        const char* what;
        std::function<razuvez::Atom()> bytes;
        std::function<razuvez::Atom()> context;
        std::string answer;
    } const cases[] = {
        {"null bytes", [&] { return razuvez::nullObjectAtom; }, [&] { return razuvez::nullObjectAtom; },
         "Error #2007"},
        {"empty bytes", [&] { return bytesOf(""); }, [&] { return razuvez::nullObjectAtom; },
         "Error #2100"},
        {"shared bytes",
         [&] {
             // The bytes are a valid image, so the refusal can come only from the shareable flag
             // set on the array.
             const razuvez::Atom shared = bytesOf(png);
             set(shared, "shareable", razuvez::trueAtom);
             return shared;
         },
         [&] { return razuvez::nullObjectAtom; }, "Error #3735"},
        {"security domain", [&] { return bytesOf(png); },
         [&] { return context({{"securityDomain", currentSecurityDomain()}}); },
         "Error #2114"},
        {"policy file", [&] { return bytesOf(png); }, [&] { return context({{"checkPolicyFile", razuvez::trueAtom}}); },
         "Error #2115"},
        {"a Loader as parent", [&] { return bytesOf(png); },
         [&] { return context({{"requestedContentParent", parent}}); }, "Error #2194"},
        {"decoding policy", [&] { return bytesOf(png); },
         [&] { return context({{"imageDecodingPolicy", text("later")}}); }, "Error #2008"},
        {"number parameters", [&] { return bytesOf(png); },
         [&] { return context({{"parameters", plainObject({{"a", razuvez::intAtom(1)}})}}); },
         "Error #2196"},
        {"SWF without code import", [&] { return bytesOf(swf(10)); },
         [&] { return context({{"allowCodeImport", razuvez::falseAtom}}); }, "Error #3226"},
    };
    for (const Case& c : cases) {
        // A fresh Loader for each row keeps one refusal from affecting the next. The context is
        // made in its own statement, so a failure while building it is reported apart from the
        // call under test.
        const razuvez::Atom loader = newLoader();
        const razuvez::Atom madeContext = c.context();
        EXPECT_EQ(errorOf(loadBytes(loader, c.bytes(), madeContext)), c.answer) << c.what;
    }
}

// An image from bytes becomes a Bitmap child of the Loader with the file's
// pixels as PIL decodes them; "init" and "complete" follow the progress,
// and the LoaderInfo tells the image's size and type but no SWF values.
TEST_F(LoaderApiTest, ImagesFromBytes)
{
    struct Case {
        const char* name;
        const char* contentType;
        // The largest difference allowed in a channel. PNG and GIF decode to exact values, so they
        // get 0. JPEG decoders may round differently, so two steps are accepted there.
        int32_t tolerance;
    } const cases[] = {
        {"png_rgb.png", "image/png", 0},
        {"png_palette8.png", "image/png", 0},
        {"gif_plain.gif", "image/gif", 0},
        {"jpeg_444.jpg", "image/jpeg", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        const std::string file = imageFile(c.name);
        ASSERT_FALSE(file.empty());
        // Cuts the extension to find the judge's file: "jpeg_444.jpg" gives "jpeg_444", and judged
        // then reads "jpeg_444.rgba".
        const std::string base = std::string(c.name).substr(0, std::string(c.name).rfind('.'));
        const JudgedImage image = judged(base);
        ASSERT_GT(image.width, 0u);
        const razuvez::Atom loader = newLoader();
        ASSERT_EQ(loadBytes(loader, bytesOf(file)), "");
        // No turn is run between the call and this check. An image loaded from bytes under the
        // default policy has told all its events by the time loadBytes returns.
        EXPECT_EQ(events, (Journal{"progress", "init", "complete"}));
        const razuvez::Atom info = get(loader, "contentLoaderInfo");
        EXPECT_EQ(read(info, "contentType"), c.contentType);
        EXPECT_EQ(read(info, "width"), std::to_string(image.width));
        EXPECT_EQ(read(info, "height"), std::to_string(image.height));
        // The number differs from the 2099 that the same property gives before any load. The
        // LoaderInfo thus tells apart content that isn't a SWF from no content at all.
        EXPECT_EQ(errorOf(read(info, "swfVersion")), "Error #2098");
        EXPECT_EQ(read(info, "bytesTotal"), std::to_string(file.size()));
        const razuvez::Atom content = value(loader, "content");
        EXPECT_EQ(text(content), "[object Bitmap]");
        EXPECT_EQ(read(loader, "numChildren"), "1");
        EXPECT_EQ(asMovie([&] { return call(loader, "getChildAt", {razuvez::intAtom(0)}); }), "[object Bitmap]");
        const razuvez::Atom data = get(content, "bitmapData");
        // Samples every third row and every fifth column, starting at the top left corner. This
        // spreads the checks over the image without a script call for each pixel.
        for (uint32_t y = 0; y < image.height; y += 3) {
            for (uint32_t x = 0; x < image.width; x += 5) {
                // A colour with alpha ff is above the largest signed 32-bit value, so the answer
                // is read as a number and then narrowed to unsigned. The uint32_t result keeps all
                // four channels.
                const uint32_t got = uint32_t(core->convertToNumber(
                    call(data, "getPixel32", {razuvez::intAtom(int32_t(x)), razuvez::intAtom(int32_t(y))})));
                const uint32_t want = image.straightArgb(x, y);
                // Compares the four bytes one at a time. 0xff102030 against 0xff112030 differs by
                // 1 in red alone, which passes with tolerance 2 and fails with 0. The assertion
                // stops at the first bad pixel, so a wrong image doesn't print thousands of lines.
                for (int shift : {0, 8, 16, 24})
                    ASSERT_LE(std::abs(int32_t(got >> shift & 0xff) - int32_t(want >> shift & 0xff)), c.tolerance)
                        << x << "," << y;
            }
        }
    }
}

// JPEG XR files (written by the player's own lossless writer) and ATF
// textures load from bytes as bitmaps: the decoded pixels, and the preview
// of the texture's three block decodings side by side.
TEST_F(LoaderApiTest, JpegXrAndAtfImagesFromBytes)
{
    std::vector<uint32_t> argb(20 * 9);
    // Gives each channel its own pattern so that swapped channels or shifted rows would show.
    // Pixel 67 is column 7 of row 3, as 3 * 20 + 7 = 67, and holds red 469 % 256 = 213, green 201
    // and blue 67. Alpha is full everywhere.
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = 0xff000000u | uint32_t(i * 7 % 256) << 16 | uint32_t(i * 3 % 256) << 8 | uint32_t(i % 256);
    PixelRows rows{argb.data(), 20, 9, 20, false};
    JpegXrSettings lossless;
    // With quantization 0 the writer loses nothing, so the decoded pixels can be compared for
    // equality and need no tolerance.
    lossless.quantization = 0;
    const std::vector<uint8_t> jxr = JpegXrEncoder::encode(rows, lossless);
    ASSERT_FALSE(jxr.empty());

    // A 4 x 4 texture of raw blocks: one red DXT1 block, no PVRTC or ETC1 data.
    const std::vector<uint8_t> atf = {'A', 'T', 'F', 0, 0, 21, 3, 2, 2, 1, 0, 0, 8, 0x00, 0xf8, 0, 0, 0, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0};
    struct Case {
        std::string file;
        const char* contentType;
        int32_t width, height;
        // Pairs of a position, x before y, and the colour expected there. The JPEG XR rows take
        // their colours from argb itself: (19, 8) is the last pixel, 8 * 20 + 19 = 179. For the
        // texture, columns 0 to 3 belong to the red block and column 4 already to its white
        // neighbour.
        std::vector<std::pair<std::pair<int32_t, int32_t>, uint32_t>> pixels;
    } const cases[] = {
        {std::string(jxr.begin(), jxr.end()), "image/jpegxr", 20, 9,
         {{{0, 0}, argb[0]}, {{19, 8}, argb[179]}, {{7, 3}, argb[67]}}},
        {std::string(atf.begin(), atf.end()), "image/atf", 12, 6,
         {{{0, 0}, 0xffff0000u}, {{3, 3}, 0xffff0000u}, {{4, 0}, 0xffffffffu}, {{0, 4}, 0xffffffffu}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType);
        events.clear();
        const razuvez::Atom loader = newLoader();
        ASSERT_EQ(loadBytes(loader, bytesOf(c.file)), "");
        EXPECT_EQ(events, (Journal{"progress", "init", "complete"}));
        const razuvez::Atom info = get(loader, "contentLoaderInfo");
        EXPECT_EQ(read(info, "contentType"), c.contentType);
        EXPECT_EQ(read(info, "width"), std::to_string(c.width));
        EXPECT_EQ(read(info, "height"), std::to_string(c.height));
        const razuvez::Atom content = value(loader, "content");
        ASSERT_EQ(text(content), "[object Bitmap]");
        const razuvez::Atom data = get(content, "bitmapData");
        for (const auto& [at, want] : c.pixels) {
            // The same way round the sign problem as in ImagesFromBytes: opaque colours are too
            // large for a signed integer, so they are read as a number first.
            const uint32_t got = uint32_t(core->convertToNumber(
                call(data, "getPixel32", {razuvez::intAtom(at.first), razuvez::intAtom(at.second)})));
            EXPECT_EQ(got, want) << at.first << "," << at.second;
        }
    }
}

// A second load sends "unload" for the content shown before it starts; the
// old content leaves the Loader.
TEST_F(LoaderApiTest, ASecondLoadUnloadsTheFirstContent)
{
    const razuvez::Atom loader = newLoader();
    ASSERT_EQ(loadBytes(loader, bytesOf(imageFile("png_rgb.png"))), "");
    // Kept so that the old content can be looked at after the Loader has dropped it. The checks
    // below see that it lost its parent and that the Loader shows a different object.
    const razuvez::Atom first = value(loader, "content");
    events.clear();
    ASSERT_EQ(loadBytes(loader, bytesOf(imageFile("gif_plain.gif"))), "");
    // "unload" comes before the progress of the new load, so a listener can still tell that it
    // belongs to the old content. Nothing comes between the two loads.
    EXPECT_EQ(events, (Journal{"unload", "progress", "init", "complete"}));
    EXPECT_NE(value(loader, "content"), first);
    EXPECT_EQ(text(get(first, "parent")), "null");
    EXPECT_EQ(read(loader, "numChildren"), "1");
    events.clear();
    ASSERT_EQ(asMovie([&] { return call(loader, "unload", {}); }), "undefined");
    EXPECT_EQ(events, (Journal{"unload"}));
    EXPECT_EQ(read(loader, "numChildren"), "0");
    // After an explicit unload the LoaderInfo answers as in BeforeAnyLoad, with the same error for
    // width, although content had been loaded twice.
    EXPECT_EQ(errorOf(read(get(loader, "contentLoaderInfo"), "width")), "Error #2099");
}

// A second load while the first is still arriving: the first's stream is
// let go, and nothing of the first movie reaches the LoaderInfo any more,
// neither the rest of its bytes nor its end.
TEST_F(LoaderApiTest, ASecondLoadSilencesAFirstStillArriving)
{
    // The 8000 hex digits are 4000 bytes of data, so the movie is well over the 1000 bytes that
    // the server sends before it stalls, and the load can't end by itself.
    const std::string first = swf(10, "FWS", "file_attributes 8\nbinary 1 hex:" + std::string(8000, '0') + "\n");
    // The length announced is the whole file's, while only a part of the body follows. The player
    // must therefore treat the first load as unfinished for as long as the server stalls.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(first.size()) + "\r\n\r\n";
    server.respondAndStall(head + first.substr(0, 1000));
    const razuvez::Atom loader = newLoader();
    ASSERT_EQ(load(loader, server.url("/first.swf")), "");
    // Waits until the LoaderInfo has reported exactly the bytes that were sent. From here on the
    // first load is really under way, with "open" and a progress told, and not merely requested.
    ASSERT_TRUE(eventually([&] {
        turn();
        return !progress.empty() && progress.back() == "1000";
    }));
    EXPECT_EQ(events, (Journal{"open", "progress"}));
    // Taken before the second load gives the Loader another movie, because the test calls this
    // object afterwards. Passing it through hold is what lets it be used once the Loader has let
    // go of it.
    LoaderMovie* firstMovie = hold(static_cast<LoaderObject*>(razuvez::atomObject(loader))->movie());
    ASSERT_NE(firstMovie, nullptr);

    events.clear();
    server.respond(LoopbackHttpServer::response(200, imageFile("png_rgb.png")));
    ASSERT_EQ(load(loader, server.url("/second.png")), "");
    // The stalled answer is let go only after the second load has been started. Whatever the first
    // connection still brings then meets a Loader that has moved on.
    server.release();
    ASSERT_TRUE(loadEnds());
    // Extra turns after the end give late events of the first load a chance to show up in the
    // journal, where the comparison below would catch them.
    for (int i = 0; i < 5; ++i)
        turn();
    // Bytes still on their way to the first movie change nothing.
    const std::string rest = first.substr(1000);
    // The rest of the bytes, the end of the stream and the completion are handed to the old movie
    // directly. This makes the late arrival certain instead of leaving it to the timing of the
    // network.
    firstMovie->receiveBytes(reinterpret_cast<const uint8_t*>(rest.data()), int32_t(rest.size()), true);
    firstMovie->endOfStream();
    firstMovie->loadComplete(true, 10);
    turn();
    EXPECT_EQ(events, (Journal{"open", "progress", "init", "httpStatus 200", "complete"}));
    // The journal alone can't tell whose events were counted. The URL and the Bitmap show that the
    // LoaderInfo describes the second load and the image.
    EXPECT_EQ(read(get(loader, "contentLoaderInfo"), "url"), server.url("/second.png"));
    EXPECT_EQ(text(value(loader, "content")), "[object Bitmap]");
}

// Loads over the loopback server: the events of an image in their order,
// only on the LoaderInfo; failures as their events, each after the status.
TEST_F(LoaderApiTest, LoadsByUrl)
{
    const std::string png = imageFile("png_rgb.png");
    struct Case {
        const char* what;
        std::string answer;
        Journal events;
    } const cases[] = {
        {"an image", LoopbackHttpServer::response(200, png), {"open", "progress", "init", "httpStatus 200", "complete"}},
        {"not found", LoopbackHttpServer::response(404, "gone"), {"open", "progress", "httpStatus 404", "ioError 2036"}},
        {"unknown kind", LoopbackHttpServer::response(200, "plain text, no image"),
         {"open", "progress", "httpStatus 200", "ioError 2124"}},
        {"SWF as attachment",
         LoopbackHttpServer::response(200, swf(10), "Content-Disposition: attachment; filename=m.swf\r\n"),
         {"open", "progress", "httpStatus 200", "securityError 2190"}},
    };
    for (const Case& c : cases) {
        events.clear();
        server.respond(c.answer);
        const razuvez::Atom loader = newLoader();
        // All the rows ask for the same ".png" address, even the one answered with a movie. The
        // outcome therefore follows from what the server sends and not from the name.
        ASSERT_EQ(load(loader, server.url("/i.png")), "") << c.what;
        EXPECT_TRUE(events.empty()) << c.what << ": nothing before the player's next turn";
        ASSERT_TRUE(loadEnds()) << c.what;
        EXPECT_EQ(events, c.events) << c.what;
        // The refusal is the one that BeforeAnyLoad gets from a Loader that never loaded. It holds
        // after success and after failure alike.
        EXPECT_EQ(errorOf(asMovie([&] { return call(loader, "close", {}); })), "Error #2029")
            << c.what << ": an ended load leaves nothing to close";
    }
}

// The total comes first with nothing loaded yet, then a "progress" for
// each block as it arrives; meanwhile bytes is the one object it always
// is, refreshed as the length grows, and ends as the whole file.
TEST_F(LoaderApiTest, ProgressAndBytesFollowTheBlocksAsTheyArrive)
{
    struct Case {
        const char* what;
        std::string file;
        // How many bytes the server sends at a time. The movie carries 24000 hex digits, 12000
        // bytes, so it needs more than eight pieces of 1500.
        size_t piece;
    } const cases[] = {
        {"a movie", swf(10, "FWS", "binary 1 hex:" + std::string(24000, '0') + "\n"), 1500},
        {"an image", imageFile("png_rgb.png"), 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With more than four pieces there is time to read the bytes property while the transfer
        // still runs. A smaller file would make the test depend on luck.
        ASSERT_GT(c.file.size(), 4 * c.piece);
        const std::string size = std::to_string(c.file.size());
        events.clear();
        progress.clear();
        progressTotals.clear();
        server.respondDribbled(LoopbackHttpServer::response(200, c.file), c.piece, 40);
        const razuvez::Atom loader = newLoader();
        const razuvez::Atom info = get(loader, "contentLoaderInfo");
        ASSERT_EQ(load(loader, server.url("/dribbled")), "");
        // The first progress reports 0 loaded, so the loop waits for one that reports real data.
        // At that point bytes holds a part of the file.
        ASSERT_TRUE(eventually([&] {
            turn();
            return !progress.empty() && progress.back() != "0";
        }));
        ASSERT_NE(progress.back(), size) << "the test reads bytes before the last block";
        // Read now and again after the end. The later comparison is of the atoms, so it checks
        // that the script sees the very same object grow and not a new copy.
        const razuvez::Atom early = value(info, "bytes");
        ASSERT_TRUE(razuvez::isObjectAtom(early));
        ASSERT_TRUE(loadEnds());
        ASSERT_EQ(events.back(), "complete");
        EXPECT_EQ(progress.front(), "0");
        // The least possible run: the 0 at the start, a partial count seen while waiting, and the
        // full size at the end.
        EXPECT_GE(progress.size(), 3u);
        // The counts are stored as text, so they are compared as numbers. As text "12000" would
        // sort before "9000", and a correct sequence would look unsorted.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end(),
                                   [](const std::string& a, const std::string& b) { return std::stoul(a) < std::stoul(b); }));
        EXPECT_EQ(progress.back(), size);
        // Builds a list of the same length filled with the file's size. Every progress event must
        // therefore give the full total, including the first, which comes with nothing loaded.
        EXPECT_EQ(progressTotals, std::vector<std::string>(progressTotals.size(), size));
        const razuvez::Atom late = value(info, "bytes");
        EXPECT_EQ(late, early) << "one object for the load";
        auto* copy = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(late));
        // The length is asserted before the contents, because the string below reads that many
        // bytes from the array's pointer.
        ASSERT_EQ(copy->byteArray().length(), c.file.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy->byteArray().dataPointer()), c.file.size()), c.file);
    }
}

// An I/O error names the URL it failed on only when a debugger is there
// to read it.
TEST_F(LoaderApiTest, AnIoErrorNamesItsUrlOnlyUnderADebugger)
{
    for (const bool debugging : {false, true}) {
        SCOPED_TRACE(debugging ? "debugger" : "no debugger");
        events.clear();
        // Lives until the end of the round. Whether it exists is the sole difference between the
        // two rounds, and with it the message gains its words and the URL. Without it the text is
        // the bare number.
        std::unique_ptr<MessageTexts> texts = debugging ? std::make_unique<MessageTexts>(core) : nullptr;
        server.respond(LoopbackHttpServer::response(404, "gone"));
        const razuvez::Atom loader = newLoader();
        std::string seen;
        // A second listener beside the journalling one of newLoader. loadEnds still works from the
        // journal, while this one keeps the event's text, which note does not record for ioError.
        add(get(loader, "contentLoaderInfo"), "ioError",
            listener("text", [&](EventObject* event) { seen = text(get(event->toAtom(), "text")); }));
        ASSERT_EQ(load(loader, server.url("/gone.png")), "");
        ASSERT_TRUE(loadEnds());
        EXPECT_EQ(seen, debugging ? "Error #2036: Load Never Completed. URL: " + server.url("/gone.png") : "Error #2036");
    }
}

// From SWF 13 on, a movie that ends before its header is whole is of no
// kind the player knows.
TEST_F(LoaderApiTest, AMovieEndingInsideItsHeaderIsOfUnknownKind)
{
    rootMovie.version = 13;
    // The length is given explicitly because the literal contains a zero byte. Without the 6 the
    // string would end before that byte.
    server.respond(LoopbackHttpServer::response(200, std::string("FWS\x0d\x40\x00", 6)));
    const razuvez::Atom loader = newLoader();
    ASSERT_EQ(load(loader, server.url("/cut.swf")), "");
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(events, (Journal{"open", "progress", "httpStatus 200", "ioError 2124"}));
    EXPECT_EQ(text(value(loader, "content")), "null");
}

// The context's parameters reach the loaded movie only for callers of SWF
// 11 and later, which must give strings alone; for SWF 10 any values
// pass and the movie sees its own parameters.
TEST_F(LoaderApiTest, ContextParametersAreKeptOnlyFromSwf11)
{
    // The value is tried under both caller versions. For 10 even a number passes and the loaded
    // movie finds no "a" among its parameters; for 11 a string arrives and a number is refused by
    // the call.
    struct Case {
        int32_t callerVersion;
        razuvez::Atom value;
        const char* answer;
        const char* seen;
    } const cases[] = {
        {10, razuvez::intAtom(1), "", "undefined"},
        {10, text("x"), "", "undefined"},
        {11, text("x"), "", "x"},
        {11, razuvez::intAtom(1), "Error #2196", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.callerVersion) + " " + text(c.value));
        rootMovie.version = c.callerVersion;
        const razuvez::Atom loader = newLoader();
        ASSERT_EQ(errorOf(loadBytes(loader, bytesOf(swf(10)), context({{"parameters", plainObject({{"a", c.value}})}}))),
                  c.answer);
        // The refused row has no loaded movie whose parameters could be read, so it carries a null
        // here. The others read "a" through the LoaderInfo, where a missing name gives
        // "undefined".
        if (c.seen)
            EXPECT_EQ(read(value(get(loader, "contentLoaderInfo"), "parameters"), "a"), c.seen);
    }
}

// A load refused before its stream opened is 2035; close stops a running
// load and, after it, a second close has nothing to close.
TEST_F(LoaderApiTest, UnreachableAndClosedLoads)
{
    const razuvez::Atom loader = newLoader();
    // The call raises nothing although no connection can be made. The failure comes during a later
    // turn, and the journal has no "open" before it because no stream was ever opened.
    ASSERT_EQ(load(loader, "http://127.0.0.1:65531/none.png"), "");
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(events, (Journal{"ioError 2035"}));

    events.clear();
    server.respondAndStall(LoopbackHttpServer::response(200, imageFile("png_rgb.png")));
    ASSERT_EQ(load(loader, server.url("/slow.png")), "");
    // Called before any turn, so the load is running although it has told no event. The first
    // close is accepted, while the second finds nothing and is refused.
    EXPECT_EQ(asMovie([&] { return call(loader, "close", {}); }), "undefined");
    EXPECT_EQ(errorOf(asMovie([&] { return call(loader, "close", {}); })), "Error #2029");
    // The server is let go after the close, and then some turns pass. An answer that still arrives
    // for the closed load would have to show in the journal here.
    server.release();
    for (int i = 0; i < 5; ++i)
        turn();
    EXPECT_TRUE(events.empty()) << "a closed load tells nothing";
}

// A SWF refused for its code ends a URL load with 3226 too, when the
// caller asked for no code import without a security domain.
TEST_F(LoaderApiTest, CodeImportRefusedForUrlLoads)
{
    server.respond(LoopbackHttpServer::response(200, swf(10)));
    const razuvez::Atom loader = newLoader();
    ASSERT_EQ(load(loader, server.url("/m2.swf"), context({{"allowCodeImport", razuvez::falseAtom}})), "");
    ASSERT_TRUE(loadEnds());
    // For a URL the kind of the data is known only once bytes have come, so the refusal follows
    // "open", "progress" and the status as an event. loadBytes has the bytes in hand and raises
    // the same number from the call, as LoadBytesRefusals shows.
    EXPECT_EQ(events, (Journal{"open", "progress", "httpStatus 200", "securityError 3226"}));
}

// An image loaded with the "onLoad" policy shows nothing until its
// decode's turn comes: content null, no child, no "init"; then "init" and
// "complete" together. Close (which then has no stream: 2029) and unload
// drop the decode, and nothing more is told.
TEST_F(LoaderApiTest, OnLoadImagesShowOnceDecoded)
{
    const std::string png = imageFile("png_rgb.png");
    struct Case {
        const char* what;
        // The method called between the load and the decode, or null to let the decode happen. The
        // answer column differs because unload has something to drop, while close finds no stream.
        const char* meanwhile;
        const char* answer;
        Journal events;
        const char* content;
    } const cases[] = {
        {"left to decode", nullptr, "", {"progress", "init", "complete"}, "[object Bitmap]"},
        {"unloaded", "unload", "undefined", {"progress"}, "null"},
        {"closed", "close", "Error #2029", {"progress"}, "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        const razuvez::Atom loader = newLoader();
        ASSERT_EQ(loadBytes(loader, bytesOf(png), context({{"imageDecodingPolicy", text("onLoad")}})), "");
        // The bytes are counted as arrived when the call returns, but the decode hasn't run. This
        // is the window in which content is null and the decode can still be dropped.
        EXPECT_EQ(events, Journal{"progress"});
        EXPECT_EQ(text(value(loader, "content")), "null");
        EXPECT_EQ(read(loader, "numChildren"), "0");
        if (c.meanwhile)
            EXPECT_EQ(errorOf(asMovie([&] { return call(loader, c.meanwhile, {}); })), c.answer);
        // The turns serve both kinds of row. They give the untouched decode its chance to finish,
        // and for the dropped ones they show that nothing follows.
        for (int i = 0; i < 3; ++i)
            turn();
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(text(value(loader, "content")), c.content);
    }
    events.clear();
    server.respond(LoopbackHttpServer::response(200, png));
    const razuvez::Atom loader = newLoader();
    ASSERT_EQ(load(loader, server.url("/i.png"), context({{"imageDecodingPolicy", text("onLoad")}})), "");
    ASSERT_TRUE(loadEnds());
    // Over a URL the deferred decode does not change the order seen in LoadsByUrl: "init" still
    // comes before the status and "complete" after it.
    EXPECT_EQ(events, (Journal{"open", "progress", "init", "httpStatus 200", "complete"}));
    EXPECT_EQ(text(value(loader, "content")), "[object Bitmap]");
}

// A movie from bytes or a URL: its root becomes the content at its first
// frame, and the LoaderInfo reads its header; a frame 11 twips wide is 0
// pixels, 19999 twips 999.
TEST_F(LoaderApiTest, MoviesBecomeContent)
{
    struct Case {
        const char* what;
        int32_t version;
        // The frame's width and height in twips, twenty to a pixel. 400 by 300 gives 20 by 15, and
        // 2000 by 1000 gives 100 by 50. The LoaderInfo drops the fraction: 19999 / 20 is 999.95
        // and reads as 999.
        const char* size;
        bool byUrl;
        const char* width;
        const char* height;
    } const cases[] = {
        {"bytes", 10, "11 19999", false, "0", "999"},
        {"bytes, SWF 13", 13, "400 300", false, "20", "15"},
        {"URL", 9, "2000 1000", true, "100", "50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        // The movie is described here because swf has no way to set the frame size or the rate.
        // The tag line with 8 is the one the other tests use for movies that show as a MovieClip.
        const std::vector<uint8_t> built = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("l.swfd",
                                              "movie version " + std::to_string(c.version) + " size " + c.size
                                                  + " rate 24\nfile_attributes 8\nframe\n",
                                              ".")
                .movie);
        const std::string file(built.begin(), built.end());
        const razuvez::Atom loader = newLoader();
        if (c.byUrl) {
            server.respond(LoopbackHttpServer::response(200, file));
            ASSERT_EQ(load(loader, server.url("/c.swf")), "");
            ASSERT_TRUE(loadEnds());
            EXPECT_EQ(events, (Journal{"open", "progress", "init", "httpStatus 200", "complete"}));
        } else {
            // As with images, a movie from bytes has told its events when the call returns, so
            // this branch needs no turn. The URL branch has to wait for the end.
            ASSERT_EQ(loadBytes(loader, bytesOf(file)), "");
            EXPECT_EQ(events, (Journal{"progress", "init", "complete"}));
        }
        const razuvez::Atom info = get(loader, "contentLoaderInfo");
        EXPECT_EQ(read(info, "swfVersion"), std::to_string(c.version));
        EXPECT_EQ(read(info, "width"), c.width);
        EXPECT_EQ(read(info, "height"), c.height);
        EXPECT_EQ(read(info, "frameRate"), "24");
        EXPECT_EQ(read(info, "contentType"), "application/x-kolbrix-zephyl");
        EXPECT_EQ(read(info, "scriptVersion"), "3");
        EXPECT_EQ(text(value(loader, "content")), "[object MovieClip]");
        EXPECT_EQ(read(loader, "numChildren"), "1");
        // The placed root looks at the middle of its own stage.
        auto* made = static_cast<LoaderObject*>(razuvez::atomObject(loader));
        ASSERT_NE(made->movie(), nullptr);
        // The stage is taken from the header the movie brought, in twips. Using the difference of
        // the edges makes the check hold even for a frame that doesn't start at 0.
        const SRECT& stage = made->movie()->frameRect();
        const PerspectiveProjection* projection = made->contentObject()->displayNode()->aux().perspective;
        ASSERT_NE(projection, nullptr);
        // Half the size, converted to pixels, is a division by 2 * 20 = 40. A frame 2000 twips
        // wide has its centre at 50. Unlike the LoaderInfo's width the fraction is kept: 11 twips
        // give 0.275.
        EXPECT_FLOAT_EQ(projection->centerX(), float(stage.xmax - stage.xmin) / 40);
        EXPECT_FLOAT_EQ(projection->centerY(), float(stage.ymax - stage.ymin) / 40);
    }
}

// A block a loaded movie brings: the class loaded.Marker, which only the
// domain the movie's code goes into defines.
constexpr const char* kLoadedMarkerClasses = R"(
    script loaded {
        package loaded {
            public class Marker {
                public function Marker();
            }
        }
    })";

razuvez::Atom loadedMarkerScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    // The script's native body. The global object goes on the scope stack first, and then class 0
    // of the block, the only one declared, is defined on it. The global is whichever one the
    // script was started with, so the definition lands in the domain the code was loaded into.
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    defineClass(frame, global->toAtom(), 0);
    return razuvez::undefinedAtom;
}

// Adds what the domain tests need: a movie that brings a class of its own and a second sandbox on
// another host. With the class it can be seen which domain received the code.
class LoaderDomainTest : public LoaderApiTest {
protected:
    void SetUp() override
    {
        LoaderApiTest::SetUp();
        // The global list is replaced by one that holds the probe's block and the marker's, so the
        // compiled code of both is known when their data is loaded. The list must outlive this
        // call, as the global keeps a pointer to it, so it is a member.
        records[0] = &probeBlock.record;
        records[1] = &markerBlock.record;
        razuvez::kCompiledAbcRecords = {records, 2};
        other = hold(player->securityContexts().createContext(
            UrlResolution::fromString("http://127.0.0.2/other.swf", nullptr), kSandboxRemote, 10, true, false));
    }

    // A movie whose code defines loaded.Marker.
    std::string markerMovie(int32_t version = 10)
    {
        // The marker block's stub is written into the movie as hex text after "abc data". Loading
        // this movie thus runs loadedMarkerScript in whatever domain the context chose.
        const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("marker.swfd",
                                              "movie version " + std::to_string(version) + "\nabc data "
                                                  + swfbuild::hexOperand(markerBlock.stub()) + "\nframe\n",
                                              ".")
                .movie);
        return std::string(bytes.begin(), bytes.end());
    }

    razuvez::Atom currentDomain()
    {
        razuvez::Atom domain = razuvez::undefinedAtom;
        // Read as the movie's code because the answer depends on who asks. The same property read
        // by other code would name that code's domain.
        asMovie([&] {
            return domain = get(toplevel->apiClass(classes::zephyl_system_ApplicationDomain)->toAtom(), "currentDomain");
        });
        return hold(razuvez::atomObject(domain))->toAtom();
    }

    // The current domain's environment, named for the other sandbox.
    razuvez::Atom otherSandboxDomain()
    {
        auto* domainClass =
            static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_system_ApplicationDomain));
        auto* current = static_cast<ApplicationDomainObject*>(razuvez::atomObject(currentDomain()));
        // The environment is the caller's own, so the definitions give no reason to refuse it. The
        // object differs from currentDomain in its security context alone, which is what the
        // checks must notice.
        return hold(ApplicationDomainObject::forContext(domainClass, other, current->domainEnv()))->toAtom();
    }

    razuvez::Atom otherSecurityDomain()
    {
        auto* domainClass = static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_system_SecurityDomain));
        razuvez::DispatchTable* table = domainClass->instanceTable();
        const razuvez::Traits* traits = table->traits();
        // The object is built natively for the other context's record. The extra size passed to
        // new is the part of the instance that the native class does not cover: the total from the
        // traits less the native share.
        auto* made = new (gc, traits->totalSize() - traits->nativeSize())
            SecurityDomainObject(table, domainClass->prototype(), other->effectiveRecord());
        return hold(made)->toAtom();
    }

    // The names the domain itself defines, as the movie's code reads them,
    // in alphabetical order: the domain's table keeps none.
    std::string definitions(razuvez::Atom domain)
    {
        // The names come back as one comma-separated text and are split, sorted and joined again.
        // "loaded::Marker,Listeners" becomes "Listeners,loaded::Marker", since capitals sort
        // before small letters. An empty answer gives an empty string.
        std::stringstream listed(asMovie([&] { return call(domain, "getQualifiedDefinitionNames", {}); }));
        std::vector<std::string> names;
        for (std::string name; std::getline(listed, name, ',');)
            names.push_back(name);
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& name : names)
            joined += (joined.empty() ? "" : ",") + name;
        return joined;
    }

    test::DeclaredBlock markerBlock{kLoadedMarkerClasses, &loadedMarkerScript};
    const razuvez::CompiledAbcRecord* records[2] = {};
    SecurityContext* other = nullptr;
};

// A context without a domain loads a movie's code into a child of the
// caller's domain, which sees the caller's definitions and keeps its own
// from the caller; the caller's current domain takes them itself. An
// image's domain is one of its own, which sees none of the caller's.
TEST_F(LoaderDomainTest, LoadedCodeGoesIntoTheContextsDomain)
{
    struct Case {
        const char* what;
        bool image;
        bool currentDomainInContext;
        // What the LoaderInfo's domain defines itself, apart from what it can see. The child
        // domain defines the marker alone and yet sees the caller's class, while the image's
        // domain has neither.
        const char* infoDefines;
        const char* infoSeesCallersClass;
        const char* callerDefines;
    } const cases[] = {
        {"an image", true, false, "", "false", "Listeners"},
        {"a movie into a child domain", false, false, "loaded::Marker", "true", "Listeners"},
        {"a movie into the current domain", false, true, "Listeners,loaded::Marker", "true",
         "Listeners,loaded::Marker"},
    };
    // The order of the rows matters. The last one defines loaded.Marker in the caller's own
    // domain, where it stays for the rest of the test, so the rows that expect "Listeners" alone
    // have to run before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        const razuvez::Atom loader = newLoader();
        const razuvez::Atom made =
            c.currentDomainInContext ? context({{"applicationDomain", currentDomain()}}) : razuvez::nullObjectAtom;
        ASSERT_EQ(loadBytes(loader, bytesOf(c.image ? imageFile("png_rgb.png") : markerMovie()), made), "");
        EXPECT_EQ(events, (Journal{"progress", "init", "complete"}));
        const razuvez::Atom domain = value(get(loader, "contentLoaderInfo"), "applicationDomain");
        ASSERT_EQ(text(domain), "[object ApplicationDomain]");
        EXPECT_EQ(definitions(domain), c.infoDefines);
        // hasDefinition counts what a domain inherits and definitions does not. Asking both
        // separates a child of the caller's domain from a domain with no link to it.
        EXPECT_EQ(asMovie([&] { return call(domain, "hasDefinition", {text("Listeners")}); }), c.infoSeesCallersClass);
        EXPECT_EQ(definitions(currentDomain()), c.callerDefines);
    }
}

// The domain checks of both loads, in their order: a domain or security
// domain of another sandbox, a value that is no domain, and, for callers
// of SWF 19 and later, a movie into any domain but the current one, found
// by the URL's ending or by the bytes' signature.
TEST_F(LoaderDomainTest, DomainChecks)
{
    server.respond(LoopbackHttpServer::response(200, imageFile("png_rgb.png")));
    struct Case {
        const char* what;
        int32_t callerVersion;
        // Makes the whole request on the Loader it is given, so rows for bytes and for URLs share
        // a loop. The contexts are made inside too, after the caller's version has been set.
        std::function<std::string(razuvez::Atom loader)> request;
        std::string answer;
    } const cases[] = {
        {"bytes, a domain of another sandbox", 10,
         [&](razuvez::Atom l) { return loadBytes(l, bytesOf(markerMovie()), context({{"applicationDomain", otherSandboxDomain()}})); },
         "Error #2112"},
        {"URL, a domain of another sandbox", 10,
         [&](razuvez::Atom l) { return load(l, server.url("/a.png"), context({{"applicationDomain", otherSandboxDomain()}})); },
         "Error #2112"},
        {"URL, a security domain of another sandbox", 10,
         [&](razuvez::Atom l) { return load(l, server.url("/a.png"), context({{"securityDomain", otherSecurityDomain()}})); },
         "Error #2113"},
        {"bytes, a plain object as domain", 10,
         [&](razuvez::Atom l) { return loadBytes(l, bytesOf(markerMovie()), context({{"applicationDomain", plainObject({})}})); },
         "Error #1034"},
        {"SWF 19, bytes of a movie into a child domain", 19,
         [&](razuvez::Atom l) { return loadBytes(l, bytesOf(markerMovie())); }, "Error #3747"},
        {"SWF 19, bytes signed CWS", 19, [&](razuvez::Atom l) { return loadBytes(l, bytesOf(swf(10, "CWS"))); },
         "Error #3747"},
        {"SWF 19, bytes signed ZWS", 19, [&](razuvez::Atom l) { return loadBytes(l, bytesOf(swf(10, "ZWS"))); },
         "Error #3747"},
        {"SWF 19, a URL ending in .SWF", 19, [&](razuvez::Atom l) { return load(l, server.url("/m.SWF")); },
         "Error #3747"},
        {"SWF 19, bytes of a movie into the current domain", 19,
         [&](razuvez::Atom l) { return loadBytes(l, bytesOf(markerMovie()), context({{"applicationDomain", currentDomain()}})); },
         ""},
        {"SWF 19, an image into a child domain", 19,
         [&](razuvez::Atom l) { return loadBytes(l, bytesOf(imageFile("png_rgb.png"))); }, ""},
        {"SWF 19, a URL of an image", 19, [&](razuvez::Atom l) { return load(l, server.url("/a.png")); }, ""},
        {"SWF 19, three bytes skip the test", 19, [&](razuvez::Atom l) { return loadBytes(l, bytesOf("FWS")); }, ""},
        {"SWF 19, version 0 is no movie", 19,
         [&](razuvez::Atom l) { return loadBytes(l, bytesOf(std::string("FWS\0", 4) + swf(10).substr(4))); }, ""},
    };
    for (const Case& c : cases) {
        // Set before the request because the movie check depends on the caller's version and not
        // on that of the loaded file, which is 10 in these rows.
        rootMovie.version = c.callerVersion;
        // Compares only what the call itself raises, and an empty answer means that the request
        // was accepted. Events that follow an accepted load, such as the one with three bytes, are
        // not looked at here.
        EXPECT_EQ(errorOf(c.request(newLoader())), c.answer) << c.what;
    }
}

// SWF data refused for its code is SecurityError 3015 to a player whose
// configured SWF version limit is 7 or lower, 3226 above.
TEST_F(LoaderApiTest, CodeImportRefusalByVersionLimit)
{
    EXPECT_EQ(player->versions().swfVersionLimit, 38) << "the descriptor's default";
    const struct {
        int32_t limit;
        // 7 and 8 are the two sides of the boundary, and 38 is the default checked above. The
        // caller's version stays at 10 throughout, so the limit alone decides the number.
        const char* answer;
    } cases[] = {{7, "Error #3015"}, {8, "Error #3226"}, {38, "Error #3226"}};
    for (const auto& c : cases) {
        player->versions().swfVersionLimit = c.limit;
        EXPECT_EQ(errorOf(loadBytes(newLoader(), bytesOf(swf(10)), context({{"allowCodeImport", razuvez::falseAtom}}))),
                  c.answer)
            << c.limit;
    }
}

// A movie root not loaded by a Loader makes its LoaderInfo on first use and
// keeps it; every object under the root answers with it, and a Loader's
// content with the Loader's.
TEST_F(LoaderApiTest, ARootMakesItsLoaderInfoOnDemand)
{
    const razuvez::Atom rootObject = atomOf(root);
    // The first read creates the object and the next one must give the identical atom. A
    // LoaderInfo made anew on each read would lose the listeners added to the former one.
    const razuvez::Atom info = value(rootObject, "loaderInfo");
    ASSERT_EQ(text(info), "[object LoaderInfo]");
    EXPECT_EQ(value(rootObject, "loaderInfo"), info);
    EXPECT_EQ(read(info, "swfVersion"), "10");
    EXPECT_EQ(value(info, "content"), rootObject);
    EXPECT_EQ(read(info, "loader"), "null");

    const razuvez::Atom child = newApiObject(classes::zephyl_display_Sprite);
    // The child is asked before and after it joins the root. Its answer follows from where it
    // hangs on the display list and is not fixed when it is made.
    EXPECT_EQ(read(child, "loaderInfo"), "null") << "no root, no LoaderInfo";
    asMovie([&] { return call(rootObject, "addChild", {child}); });
    EXPECT_EQ(value(child, "loaderInfo"), info);

    const razuvez::Atom loader = newLoader();
    ASSERT_EQ(loadBytes(loader, bytesOf(swf(10))), "");
    // The content's loaderInfo and the Loader's contentLoaderInfo are one object. Without a
    // Loader, as for the root above, the loader property is null instead.
    EXPECT_EQ(value(value(loader, "content"), "loaderInfo"), get(loader, "contentLoaderInfo"));
}

// An error event nobody heard in loaded content travels as uncaughtError
// through its LoaderInfo, its Loader and the LoaderInfo of the root the
// Loader is shown under: captured from the outside in, at the content's
// LoaderInfo, bubbling back out. A listener that prevents the default
// takes the console's report over.
TEST_F(LoaderApiTest, UncaughtErrorsOfLoadedContentReachTheLoadersOutward)
{
    const razuvez::Atom loader = newLoader();
    // Puts the Loader under the root, so that the error's way outward goes on to the root's
    // LoaderInfo. The owners below are listed from the inside out.
    asMovie([&] { return call(atomOf(root), "addChild", {loader}); });
    ASSERT_EQ(loadBytes(loader, bytesOf(swf(10))), "");
    const razuvez::Atom content = value(loader, "content");
    const razuvez::Atom owners[] = {get(loader, "contentLoaderInfo"), loader, value(atomOf(root), "loaderInfo")};
    const char* ownerNames[] = {"info", "loader", "rootInfo"};
    for (int i = 0; i < 3; ++i) {
        const razuvez::Atom dispatcher = value(owners[i], "uncaughtErrorEvents");
        // The names let the journal say at whose dispatcher a listener ran, as in
        // "capture:1@rootInfo". Otherwise it would show a question mark, as in the unload test.
        names[razuvez::atomObject(owners[i])] = ownerNames[i];
        add(dispatcher, "uncaughtError", listener("capture"), true);
        // Reads preventing at the time of the event, so the listeners added once serve both runs:
        // the first leaves the default alone, the second prevents it.
        add(dispatcher, "uncaughtError", listener("bubble", [&](EventObject* event) {
                if (preventing)
                    call(event->toAtom(), "preventDefault", {});
            }));
    }
    const auto raiseUnheard = [&] {
        journal.clear();
        console.clear();
        const RaisedError error = raised([&] {
            // Dispatches the error event natively on the content, to which the test added no error
            // listener. That makes it unheard and starts the uncaughtError. The dispatch itself
            // must not raise anything.
            EventRaising::dispatchErrorEvent(EventDispatcherObject::fromObject(razuvez::atomObject(content)),
                                             core->internCString("error"), false, false, core->internCString("lost"), 7);
        });
        EXPECT_FALSE(error.raised) << error.text;
    };
    raiseUnheard();
    // The digits are the event's phase: 1 capture, 2 target, 3 bubbling. Three owners with two
    // listeners each give five entries and not six, because the capture listener at the target's
    // own dispatcher is not called.
    EXPECT_EQ(journal, (std::vector<std::string>{"capture:1@rootInfo", "capture:1@loader", "bubble:2@info",
                                                 "bubble:3@loader", "bubble:3@rootInfo"}));
    EXPECT_NE(console.find("Error #2044"), std::string::npos) << console;
    preventing = true;
    // The second run still reaches all five listeners. Preventing the default doesn't stop the
    // event's way; it only keeps the report from the console.
    raiseUnheard();
    EXPECT_EQ(journal.size(), 5u);
    EXPECT_EQ(console.find("Error #2044"), std::string::npos) << console;
}

// unloadAndStop ends what the loaded movie's code left running: its timers,
// its broadcast listeners and its listeners on the stage, and requests a
// collection only when asked; unload leaves them.
TEST_F(LoaderApiTest, UnloadAndStopEndsWhatTheLoadedMovieLeftRunning)
{
    // Creates a stage only if the fixture has none yet. The same stage serves all the cases, so
    // listeners added to it have to be removed at the end of each.
    if (!core->stage()) {
        const RaisedError made = raised([&] { core->createStageObject(movieCode, movie->displayList()); });
        ASSERT_FALSE(made.raised) << made.text;
    }
    ASSERT_NE(core->stage(), nullptr);
    const razuvez::Atom stage = core->stage()->toAtom();
    struct Case {
        const char* call;
        std::vector<razuvez::Atom> arguments;
        bool stops;
        bool collects;
    } const cases[] = {
        {"unload", {}, false, false},
        {"unloadAndStop", {razuvez::falseAtom}, true, false},
        {"unloadAndStop", {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + (c.collects ? " collecting" : ""));
        const razuvez::Atom loader = newLoader();
        ASSERT_EQ(loadBytes(loader, bytesOf(swf(10))), "");
        LoaderMovie* loaded = static_cast<LoaderObject*>(razuvez::atomObject(loader))->movie();
        ASSERT_NE(loaded, nullptr);
        // The code context of the loaded movie. The listeners and the timer below are made under
        // it and so belong to the loaded movie; what unloadAndStop ends is decided by that and not
        // by what they are attached to.
        PlayerCodeContext* loadedCode = core->findMovieScriptEnv(&loaded->scriptSide())->codeContext();
        const razuvez::Atom stageListener = listener("stage");
        const razuvez::Atom frameListener = listener("frame");
        razuvez::Atom sprite = razuvez::undefinedAtom;
        razuvez::Atom timer = razuvez::undefinedAtom;
        const RaisedError made = raised([&] {
            CodeContextScope scope(core, loadedCode);
            // An undefined argument means a constructor call without arguments: argc is then 0 and
            // the second slot is ignored. The Sprite is made this way, the Timer with its delay.
            const auto construct = [&](uint32_t classId, razuvez::Atom argument) {
                razuvez::VmObject* madeClass = toplevel->apiClass(classId);
                razuvez::Atom argv[2] = {madeClass->toAtom(), argument};
                return hold(razuvez::atomObject(madeClass->construct(argument == razuvez::undefinedAtom ? 0 : 1, argv)))
                    ->toAtom();
            };
            call(stage, "addEventListener", {text("custom"), stageListener});
            sprite = construct(classes::zephyl_display_Sprite, razuvez::undefinedAtom);
            // "activate" is sent to all its listeners by broadcast, so the sprite hears it without
            // being on the display list. It stands for the listeners that keep a movie's code
            // running after its content is gone.
            call(sprite, "addEventListener", {text("activate"), frameListener});
            timer = construct(classes::zephyl_utils_Timer, core->atomFromDouble(1000));
            call(timer, "start", {});
        });
        ASSERT_FALSE(made.raised) << made.text;
        EXPECT_EQ(read(timer, "running"), "true");
        // Loading may itself have queued a collection. Clearing the mark here means that what is
        // read after the call was queued by the call.
        core->gc()->policy().clearFullCollectionQueued();
        events.clear();
        // Calling unloadAndStop with no argument differs from passing false: the default asks for
        // a collection. So the row without arguments must really pass none.
        EXPECT_EQ(asMovie([&] {
                      return c.arguments.empty() ? call(loader, c.call, {}) : call(loader, c.call, {c.arguments[0]});
                  }),
                  "undefined");
        EXPECT_EQ(events, (Journal{"unload"}));
        EXPECT_EQ(core->gc()->policy().fullCollectionQueued(), c.collects);
        EXPECT_EQ(read(timer, "running"), c.stops ? "false" : "true");
        journal.clear();
        dispatch(stage, newEvent("custom"));
        player->broadcasts().broadcastActivation(true);
        // Both sources are triggered by hand. After a plain unload both listeners still answer, in
        // phase 2, with a question mark for owners that have no name. After unloadAndStop the
        // journal stays empty.
        EXPECT_EQ(journal, c.stops ? Journal{} : (Journal{"stage:2@?", "frame:2@?"}));
        // After a plain unload the listeners and the timer are still alive. If they were left, the
        // stage listener would be heard again in the next case's journal.
        remove(stage, "custom", stageListener);
        remove(sprite, "activate", frameListener);
        call(timer, "stop", {});
    }
}

// The process's mixer hears the test's recording output while it lives.
class RecordingSoundOutput {
public:
    RecordingSoundOutput()
    {
        // The current mixer is shut down before the factory is installed, so that the mixer made
        // next gets its output from the double and not from the device.
        PlayerSoundMixer::install(&SoundMixPlayerLink::instance());
        SoundMix::shutdownProcessMixer();
        SoundMix::installOutputFactory(soundtest::SoundOutputDouble::make);
    }
    ~RecordingSoundOutput()
    {
        // Undoes the installation. The mixer that uses the double is shut down before the factory
        // is taken away, so later tests start with neither.
        PlayerSoundMixer::install(nullptr);
        SoundMix::shutdownProcessMixer();
        SoundMix::installOutputFactory(nullptr);
    }
    // The constructor and destructor change state that belongs to the whole process. A copy would
    // undo it a second time when it died.
    RecordingSoundOutput(const RecordingSoundOutput&) = delete;
    RecordingSoundOutput& operator=(const RecordingSoundOutput&) = delete;
};

// A loaded movie of three frames with a clip of three frames: a plain
// unload leaves both timelines and the sound its code plays running;
// unloadAndStop stops every timeline below the content and the sound.
TEST_F(LoaderApiTest, UnloadAndStopStopsTheContentsTimelinesAndSounds)
{
    const RecordingSoundOutput output;
    // A clip of three frames is placed as "inner" on a root with two frames, and swf adds the
    // third. Both timelines need more than one frame, as a single frame gives them nothing to
    // play.
    const std::string movieBytes = swf(10, "FWS",
                                       "file_attributes 8\nsprite 2 frames 3\n  frame\n  frame\n  frame\nend\n"
                                       "place 2 depth 1 name \"inner\"\nframe\nframe\n");
    struct Case {
        const char* call;
        bool stops;
    } const cases[] = {{"unload", false}, {"unloadAndStop", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const razuvez::Atom loader = newLoader();
        ASSERT_EQ(loadBytes(loader, bytesOf(movieBytes)), "");
        LoaderMovie* loaded = static_cast<LoaderObject*>(razuvez::atomObject(loader))->movie();
        ASSERT_NE(loaded, nullptr);
        // The nodes and their threads are fetched before the unload, when they can still be found
        // through the Loader. Afterwards the test asks the same timelines whether they play.
        SObject* root = static_cast<LoaderObject*>(razuvez::atomObject(loader))->contentObject()->displayNode();
        ASSERT_NE(root, nullptr);
        SObject* inner = root->firstChild();
        ASSERT_NE(inner, nullptr);
        ASSERT_NE(inner->thread(), nullptr);
        const std::vector<ScriptThread*> timelines = {root->thread(), inner->thread()};
        for (ScriptThread* timeline : timelines)
            EXPECT_TRUE(timeline->isPlaying());

        PlayerCodeContext* loadedCode = core->findMovieScriptEnv(&loaded->scriptSide())->codeContext();
        const RaisedError played = raised([&] {
            // The sound is started under the loaded movie's code, so it counts as that movie's. A
            // sound started by the test's own movie would be no business of unloadAndStop.
            CodeContextScope scope(core, loadedCode);
            razuvez::VmObject* soundClass = toplevel->apiClass(classes::zephyl_media_Sound);
            razuvez::Atom argv[1] = {soundClass->toAtom()};
            const razuvez::Atom sound = hold(razuvez::atomObject(soundClass->construct(0, argv)))->toAtom();
            // 4410 samples of two channels at two bytes each need 4410 * 4 bytes. At 44100 samples
            // a second the silence lasts a tenth of a second.
            call(sound, "loadPCMFromByteArray", {bytesOf(std::string(4410 * 4, '\0')), core->atomFromDouble(4410),
                                                 text("short"), razuvez::trueAtom, core->atomFromDouble(44100)});
            hold(razuvez::atomObject(call(sound, "play", {})));
        });
        ASSERT_FALSE(played.raised) << played.text;
        // A list that isn't empty shows that the sound was playing before the call. Without this
        // check the row that expects silence could pass for a sound that never started.
        ASSERT_NE(SoundMix::processMixer()->channels(), nullptr);

        EXPECT_EQ(asMovie([&] { return call(loader, c.call, {}); }), "undefined");
        for (ScriptThread* timeline : timelines)
            EXPECT_EQ(timeline->isPlaying(), !c.stops);
        EXPECT_EQ(SoundMix::processMixer()->channels() == nullptr, c.stops);
        // Ends the sound that the plain unload left running, so the next case begins with an empty
        // list and can tell its own sound apart.
        player->stopSounds();
    }
}

// The relations between the loading movie (on 127.0.0.1) and what it
// loaded: one domain is the same domain; across hosts each side's grants
// decide its own direction; content without the script engine's attribute
// and images grant nothing either way. The content's domain is the loading
// code's to read only where the content lets it in.
TEST_F(LoaderApiTest, RelationsAcrossTwoHosts)
{
    LoopbackHttpServer other(nullptr, "127.0.0.2");
    const std::string script3 = swf(10, "FWS", "file_attributes 8\n");
    const std::string png = imageFile("png_rgb.png");
    SecurityContext* home = movie->securityContext();
    struct Case {
        const char* what;
        LoopbackHttpServer* host;
        std::string file;
        const char* path;
        // Run after the load has ended, with the context that made the content, because that
        // sandbox doesn't exist earlier. Null means that neither side grants anything.
        std::function<void(SecurityContext* content)> grants;
        const char* sameDomain;
        const char* parentAllowsChild;
        const char* childAllowsParent;
        const char* applicationDomain;
    } const cases[] = {
        {"one host", &server, script3, "/c.swf", nullptr, "true", "true", "true", "[object ApplicationDomain]"},
        {"another host", &other, script3, "/c.swf", nullptr, "false", "false", "false", "Error #2119"},
        {"without the script attribute", &server, swf(10), "/v.swf", nullptr, "true", "false", "false",
         "[object ApplicationDomain]"},
        {"an image of another host", &other, png, "/i.png", nullptr, "false", "false", "false",
         "[object ApplicationDomain]"},
        {"the loader grants the host", &other, script3, "/c.swf",
         [&](SecurityContext*) { allowDomain(home, "127.0.0.2"); }, "false", "true", "false", "Error #2119"},
        {"the content grants back", &other, script3, "/c.swf",
         [&](SecurityContext* content) {
             allowDomain(content, "127.0.0.1");
         },
         "false", "true", "true", "[object ApplicationDomain]"},
    };
    // The rows build on each other. The grant that the loading movie gives in the fifth row stays
    // on its context, which is why the sixth, where just the content grants, expects "true" in
    // both directions. Putting it earlier would change the answers of the rows for another host.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        c.host->respond(LoopbackHttpServer::response(200, c.file));
        const razuvez::Atom loader = newLoader();
        ASSERT_EQ(load(loader, c.host->url(c.path)), "");
        ASSERT_TRUE(loadEnds());
        ASSERT_EQ(events.back(), "complete");
        const razuvez::Atom info = get(loader, "contentLoaderInfo");
        // Taken from the Loader natively, not through the content property, because script of
        // another host may be refused there. The test needs the object in every row.
        DisplayObjectObject* content = static_cast<LoaderObject*>(razuvez::atomObject(loader))->contentObject();
        ASSERT_NE(content, nullptr);
        ASSERT_NE(content->creatorContext(), nullptr);
        if (c.grants)
            c.grants(content->creatorContext());
        EXPECT_EQ(read(info, "sameDomain"), c.sameDomain);
        EXPECT_EQ(read(info, "parentAllowsChild"), c.parentAllowsChild);
        EXPECT_EQ(read(info, "childAllowsParent"), c.childAllowsParent);
        // Either the object's text or the bare error number, so one column can state both
        // outcomes.
        EXPECT_EQ(errorOf(read(info, "applicationDomain")), c.applicationDomain);
    }
}

// Drawing what a Loader loaded: content of the loading movie's host draws;
// content of another host raises the security error naming the content's
// URL, unless the content grants the loading movie's host. The content's
// root is judged by what its Loader recorded of the load.
TEST_F(LoaderApiTest, DrawingLoadedContentNeedsItsOriginsConsent)
{
    LoopbackHttpServer other(nullptr, "127.0.0.2");
    const std::string script3 = swf(10, "FWS", "file_attributes 8\n");
    struct Case {
        const char* what;
        LoopbackHttpServer* host;
        bool contentGrants;
        const char* error;
    } const cases[] = {
        {"one host", &server, false, nullptr},
        {"another host", &other, false, "SecurityError: Error #2193"},
        {"another host that grants the loader's", &other, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        c.host->respond(LoopbackHttpServer::response(200, script3));
        const razuvez::Atom loader = newLoader();
        ASSERT_EQ(load(loader, c.host->url("/c.swf")), "");
        ASSERT_TRUE(loadEnds());
        ASSERT_EQ(events.back(), "complete");
        DisplayObjectObject* content = static_cast<LoaderObject*>(razuvez::atomObject(loader))->contentObject();
        ASSERT_NE(content, nullptr);
        // The grant is given by the content's sandbox to the host of the movie that draws. It must
        // come before the draw call, since the access is judged at that moment.
        if (c.contentGrants)
            allowDomain(content->creatorContext(), "127.0.0.1");
        const razuvez::Atom bitmap =
            newApiObject(classes::zephyl_display_BitmapData, {razuvez::intAtom(4), razuvez::intAtom(4)});
        const std::string answer = asMovie([&] { return call(bitmap, "draw", {content->toAtom()}); });
        BitmapDataCore::DrawRefusal refusal;
        // Asks the same question a second time below the script API. The script error shows only
        // its number here, while the refusal also gives the URL that the message would name.
        const int64_t drawable = BitmapDataCore::checkDrawAccess(movie->securityContext(), *content->displayNode(),
                                                                 refusal);
        // The content's root answers to the Loader's record of its load.
        const ScriptPlayer* loaded = content->displayNode()->thread()->movie();
        LoaderLink::LoadRecord record;
        ASSERT_NE(loaded->loaderLink(), nullptr);
        // The Loader's link must decide for this root and fill in the record. The context and the
        // URL checked below come from there, so they show that the load was recorded.
        ASSERT_EQ(loaded->loaderLink()->accessQuery(*content->displayNode(), record), LoaderLink::kRecordDecides);
        EXPECT_EQ(record.context, loaded->securityContext());
        EXPECT_STREQ(record.url, c.host->url("/c.swf").c_str());
        EXPECT_EQ(record.contentAccessGranted, c.host == &server) << "another host sent no policy for its bytes";
        if (c.error) {
            EXPECT_EQ(answer, c.error);
            EXPECT_EQ(drawable, -1);
            EXPECT_STREQ(refusal.url, c.host->url("/c.swf").c_str()) << "the message names the content";
        } else {
            // In the row with the grant this holds even though the record says that access to the
            // bytes wasn't granted. The content's own allowDomain is enough for drawing.
            EXPECT_EQ(answer, "undefined");
            EXPECT_GT(drawable, 0);
        }
    }
}

// What the loading code may read of the bytes: the sandbox's answer at
// once, or with checkPolicyFile the policy's answer, which the transfer
// waits for. Refused, bytes is null and a securityError 2121 tells why.
TEST_F(LoaderApiTest, CheckPolicyFileDecidesWhatTheLoaderReads)
{
    LoopbackHttpServer other(nullptr, "127.0.0.2");
    const std::string png = imageFile("png_rgb.png");
    struct Case {
        const char* what;
        LoopbackHttpServer* host;
        bool checkPolicyFile;
        bool policyAllows;
        // How often the policy checks are expected to be asked. The same host needs no policy at
        // all, so its row expects none, and the other rows one each.
        size_t checksAsked;
        std::string bytesLength;
    } const cases[] = {
        {"same host", &server, false, false, 0, std::to_string(png.size())},
        {"another host, refused at once", &other, false, false, 1, "null"},
        {"another host, allowed at once", &other, false, true, 1, std::to_string(png.size())},
        {"policy asked, refused", &other, true, false, 1, "null"},
        {"policy asked, allowed", &other, true, true, 1, std::to_string(png.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        policyChecks.targets.clear();
        // Holding the answer is tied to checkPolicyFile, the case where the transfer has to wait.
        // In the other rows the double answers at once with allow.
        policyChecks.hold = c.checkPolicyFile;
        policyChecks.allow = c.policyAllows;
        c.host->respond(LoopbackHttpServer::response(200, png));
        // The servers serve several rows, so their request lists grow. The count before the load
        // is what shows that this row has sent nothing yet.
        const size_t requestsBefore = c.host->requests().size();
        const razuvez::Atom loader = newLoader();
        ASSERT_EQ(load(loader, c.host->url("/i.png"),
                       context({{"checkPolicyFile", c.checkPolicyFile ? razuvez::trueAtom : razuvez::falseAtom}})),
                  "");
        if (c.checkPolicyFile) {
            for (int i = 0; i < 3; ++i)
                turn();
            EXPECT_EQ(c.host->requests().size(), requestsBefore) << "nothing is sent before the policy answers";
            EXPECT_TRUE(events.empty());
            // The turns before this have shown that the load neither sends nor tells anything
            // while it waits. This answer is what starts the transfer, whether it allows or
            // refuses, because the policy governs reading and not showing.
            policyChecks.answerHeld(c.policyAllows);
        }
        ASSERT_TRUE(loadEnds());
        ASSERT_EQ(events.back(), "complete");
        EXPECT_EQ(policyChecks.targets.size(), c.checksAsked);
        // The load has ended with "complete" even where reading is refused. The journal is emptied
        // so that the securityError below can come only from the read of bytes.
        events.clear();
        const razuvez::Atom bytes = value(get(loader, "contentLoaderInfo"), "bytes");
        // A refused read gives null, whose text is compared as it is. Otherwise the array's length
        // must be the size of the whole image.
        EXPECT_EQ(razuvez::isObjectAtom(bytes) ? read(bytes, "length") : text(bytes), c.bytesLength);
        EXPECT_EQ(events, c.bytesLength == "null" ? Journal{"securityError 2121"} : Journal{});
    }
}

// A promise's source is read in chunks of 200,000 bytes, then the rest,
// and its file becomes the content as bytes would; a promise without a
// source ends in ioError 2032 and leaves nothing to close.
TEST_F(LoaderApiTest, SynchronousFilePromises)
{
    // 900,000 hex digits are 450,000 bytes, and the movie's own header and tags come on top. Two
    // full chunks of 200,000 and a smaller rest are therefore needed.
    const std::string big = swf(10, "FWS", "binary 1 hex:" + std::string(900000, '0') + "\n");
    struct Case {
        const char* what;
        std::string file;
        bool noSource;
        Journal events;
        // The bytesLoaded expected after each step: 200000, 400000 and the full size as the rest
        // is read, then the full size once more at the end. An empty list means that the row does
        // not compare them.
        std::vector<std::string> progress;
        const char* closeAfter;
    } const cases[] = {
        {"a movie of 450,000 bytes", big, false, {"open", "progress", "init", "complete"},
         {"200000", "400000", std::to_string(big.size()), std::to_string(big.size())}, "Error #2029"},
        {"an image", imageFile("png_rgb.png"), false, {"open", "progress", "init", "complete"}, {}, "Error #2029"},
        {"no source", "", true, {"open", "ioError 2032"}, {}, "Error #2029"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        progress.clear();
        // The plan is shared with the promise made next, so the source has to be in place before
        // newPromise and the load. A null source plays a promise that can't deliver.
        filePromisePlan.source = c.noSource ? razuvez::nullObjectAtom : bytesOf(c.file);
        const razuvez::Atom loader = newLoader();
        ASSERT_EQ(loadFilePromise(loader, newPromise()), "");
        EXPECT_EQ(events, c.events);
        if (!c.progress.empty())
            EXPECT_EQ(progress, c.progress);
        if (!c.noSource)
            EXPECT_EQ(read(loader, "numChildren"), "1");
        EXPECT_EQ(errorOf(asMovie([&] { return call(loader, "close", {}); })), c.closeAfter);
    }
    // A missing promise is refused by the call itself, unlike a promise without a source, which is
    // accepted and fails through an event.
    EXPECT_EQ(errorOf(loadFilePromise(newLoader(), razuvez::nullObjectAtom)), "Error #2007");
}

// An asynchronous promise is read as its events come: "progress" reads what
// arrived, "complete" ends the load, "ioError" ends it with the promise's
// id; close while it loads closes the promise and hears no more of it.
TEST_F(LoaderApiTest, AsynchronousFilePromises)
{
    const std::string png = imageFile("png_rgb.png");
    const size_t half = png.size() / 2;
    filePromisePlan.isAsync = true;
    struct Case {
        const char* what;
        // What happens once the first half has been read. It gets the promise, to send its events,
        // and the Loader, for the row that closes it.
        std::function<void(razuvez::Atom promise, razuvez::Atom loader)> after;
        Journal events;
        int32_t closes;
    } const cases[] = {
        {"complete",
         [&](razuvez::Atom promise, razuvez::Atom) {
             // The second half is added before "complete" is sent, with no progress event for it.
             // Ending the load must therefore read what is left, or the image would be cut in the
             // middle.
             append(png.substr(half));
             dispatch(promise, newEvent("complete"));
         },
         {"open", "progress", "init", "complete"}, 0},
        {"ioError",
         [&](razuvez::Atom promise, razuvez::Atom) {
             razuvez::VmObject* errorClass = toplevel->apiClass(classes::zephyl_events_IOErrorEvent);
             // The event takes five arguments, more than the array in newApiObject holds, so it is
             // constructed directly. The last one is the id that must come back as "ioError 2038".
             razuvez::Atom argv[6] = {errorClass->toAtom(), text("ioError"), razuvez::falseAtom,
                                      razuvez::falseAtom, text("gone"), razuvez::intAtom(2038)};
             razuvez::Atom error = razuvez::undefinedAtom;
             asMovie([&] { return error = errorClass->construct(5, argv); });
             dispatch(promise, error);
         },
         {"open", "progress", "ioError 2038"}, 0},
        {"closed by the loader",
         [&](razuvez::Atom promise, razuvez::Atom loader) {
             // After the close the rest of the data and "complete" still arrive, as they may from
             // a source that was already reading. The journal must not grow, which shows that the
             // Loader no longer listens.
             EXPECT_EQ(asMovie([&] { return call(loader, "close", {}); }), "undefined");
             append(png.substr(half));
             dispatch(promise, newEvent("complete"));
         },
         {"open", "progress"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        // The count belongs to the plan that all rows share, so it starts again for each. Just the
        // row closed by the Loader expects one close; the loads that end by an event expect none.
        filePromisePlan.closes = 0;
        filePromisePlan.source = bytesOf(png.substr(0, half));
        const razuvez::Atom loader = newLoader();
        const razuvez::Atom promise = newPromise();
        ASSERT_EQ(loadFilePromise(loader, promise), "");
        EXPECT_EQ(events, (Journal{"open"})) << "nothing is read before the promise tells";
        // The first progress event is sent for every row, so each starts its own step from a load
        // that has read half the image.
        dispatch(promise, newEvent("progress"));
        c.after(promise, loader);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(filePromisePlan.closes, c.closes);
    }
}

// A container whose addChild always refuses, as a parent for loaded content.
constexpr const char* kRefusingParentDecl = R"(
import zephyl.display.DisplayObject;
import zephyl.display.Sprite;
package {
    public class RefusingParent extends Sprite {
        public function RefusingParent();
        public override function addChild(child:DisplayObject):DisplayObject;
    }
}
)";

// Has to match the "carrying 2025" in RequestedContentParent. Through this number the test knows
// that the asyncError holds the very error that addChild raised.
constexpr int32_t kRefusedChildError = 2025;

razuvez::VmObject* refuseChild(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    // Throws in every case and has no return statement. The container therefore never takes a
    // child, whatever it is given.
    env->toplevel()->throwArgumentError(kRefusedChildError);
}

razuvez::Atom refusingParentScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    // The same steps as loadedMarkerScript: the global goes on the scope stack, then the block's
    // one class is defined on it, from where newRefusingParent reads it by name.
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    defineClass(frame, global->toAtom(), 0);
    return razuvez::undefinedAtom;
}

class LoaderSandboxTest : public LoaderApiTest {
protected:
    void SetUp() override
    {
        LoaderApiTest::SetUp();
        // The caller is a SWF 11 movie here, the version that the contexts of this class are made
        // with as well.
        rootMovie.version = 11;
        other = hold(player->securityContexts().createContext(
            UrlResolution::fromString("http://127.0.0.2/other.swf", nullptr), kSandboxRemote, 11, true, false));
    }

    // A Sprite made by the code of the sandbox.
    razuvez::Atom spriteOf(SecurityContext* context)
    {
        // The Sprite is constructed as the given sandbox's code, because an object belongs to the
        // sandbox of the code that made it. Made through newApiObject it would belong to the
        // movie.
        razuvez::Atom made = razuvez::undefinedAtom;
        asCodeOf(context, [&] {
            razuvez::VmObject* spriteClass = toplevel->apiClass(classes::zephyl_display_Sprite);
            razuvez::Atom argv[1] = {spriteClass->toAtom()};
            return made = hold(razuvez::atomObject(spriteClass->construct(0, argv)))->toAtom();
        });
        return made;
    }

    razuvez::Atom newRefusingParent()
    {
        // The class is loaded on first use and kept, and each call then makes a new instance. A
        // second load would define the same class in the same domain again.
        if (!refusingClass) {
            // Connects the declaration's methods to native code by name, class first and method
            // second. Each method in the declaration needs its entry, and so do the class and
            // script initialisers.
            const std::map<std::string, const void*> code = {
                {"RefusingParent_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
                {"RefusingParent_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
                {"RefusingParent_addChild", reinterpret_cast<const void*>(&refuseChild)},
                {"RefusingParent_init", reinterpret_cast<const void*>(&refusingParentScript)},
            };
            razuvez::VmObject* global = nullptr;
            const RaisedError error = raised([&] {
                global = parentBlock.load(toplevel, "RefusingParent.decl", kRefusingParentDecl, code, 0,
                                          core->apiDomainEnv());
            });
            EXPECT_FALSE(error.raised) << error.text;
            // Without a global there is no class to fetch. The null returned then fails the
            // caller's check that the parent is an object, so the test ends before it loads
            // anything.
            if (!global)
                return razuvez::nullObjectAtom;
            refusingClass = hold(razuvez::atomObject(get(hold(global)->toAtom(), "RefusingParent")));
        }
        razuvez::Atom made = razuvez::undefinedAtom;
        asMovie([&] {
            razuvez::Atom argv[1] = {refusingClass->toAtom()};
            return made = hold(razuvez::atomObject(refusingClass->construct(0, argv)))->toAtom();
        });
        return made;
    }

    static int32_t childCount(razuvez::Atom container)
    {
        int32_t count = 0;
        // Counts the nodes of the display list natively, so the answer doesn't depend on whether
        // the movie may read a container of another sandbox. A container without a node counts as
        // empty.
        SObject* node = static_cast<DisplayObjectObject*>(razuvez::atomObject(container))->displayNode();
        for (SObject* child = node ? node->firstChild() : nullptr; child; child = child->nextSibling())
            ++count;
        return count;
    }

    SecurityContext* other = nullptr;
    razuvez::CompiledBlock parentBlock;
    razuvez::VmObject* refusingClass = nullptr;
};

// The requested parent takes the content when the loading code may put it
// there; a parent of a sandbox it cannot reach (2047) or an addChild that
// throws (2195, carrying the error) leaves the content in the Loader.
TEST_F(LoaderSandboxTest, RequestedContentParent)
{
    const std::string png = imageFile("png_rgb.png");
    struct Case {
        const char* what;
        // Made inside the loop, one parent for each row, so the children counted afterwards come
        // from this row's load alone.
        std::function<razuvez::Atom()> parent;
        Journal events;
        int32_t inParent;
    } const cases[] = {
        {"a Sprite of the loading code", [&] { return newApiObject(classes::zephyl_display_Sprite); },
         {"progress", "init", "complete"}, 1},
        {"a Sprite of another sandbox", [&] { return spriteOf(other); },
         {"progress", "securityError 2047", "init", "complete"}, 0},
        {"an addChild that throws", [&] { return newRefusingParent(); },
         {"progress", "asyncError Error #2195 carrying 2025", "init", "complete"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        const razuvez::Atom loader = newLoader();
        const razuvez::Atom parent = c.parent();
        ASSERT_TRUE(razuvez::isObjectAtom(parent));
        ASSERT_EQ(loadBytes(loader, bytesOf(png), context({{"requestedContentParent", parent}})), "");
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(childCount(parent), c.inParent);
        // The content is in exactly one place. If the parent took it the Loader has none, and if
        // the parent failed it is still with the Loader, so the two counts add up to 1.
        EXPECT_EQ(childCount(loader), 1 - c.inParent);
    }
}

// A movie without the script 3 attribute shows as a VM1Movie, and its
// LoaderInfo tells script version 2. Such content stays in its Loader:
// the requested parent's addChild is not called (the asyncError carries
// 2180), and any container's addChild refuses it with 2180 itself.
TEST_F(LoaderSandboxTest, OlderEngineContentStaysInItsLoader)
{
    struct Case {
        const char* what;
        std::string tags;
        const char* content;
        const char* scriptVersion;
        Journal events;
        int32_t inParent;
        // The answer of a later addChild on an unrelated Sprite. addChild returns the child, so
        // success reads "[object MovieClip]", while older content is refused with its number.
        const char* movedElsewhere;
    } const cases[] = {
        {"script 3", "file_attributes 8\n", "[object MovieClip]", "3", {"progress", "init", "complete"}, 1,
         "[object MovieClip]"},
        {"older engine", "", "[object VM1Movie]", "2",
         {"progress", "asyncError Error #2195 carrying 2180", "init", "complete"}, 0, "Error #2180"},
        {"older engine using the network", "file_attributes 1\n", "[object VM1Movie]", "2",
         {"progress", "asyncError Error #2195 carrying 2180", "init", "complete"}, 0, "Error #2180"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        const razuvez::Atom loader = newLoader();
        const razuvez::Atom parent = newApiObject(classes::zephyl_display_Sprite);
        ASSERT_EQ(loadBytes(loader, bytesOf(swf(10, "FWS", c.tags)), context({{"requestedContentParent", parent}})),
                  "");
        EXPECT_EQ(events, c.events);
        const razuvez::Atom content = value(loader, "content");
        EXPECT_EQ(text(content), c.content);
        EXPECT_EQ(read(get(loader, "contentLoaderInfo"), "scriptVersion"), c.scriptVersion);
        EXPECT_EQ(childCount(parent), c.inParent);
        EXPECT_EQ(childCount(loader), 1 - c.inParent);
        // Tried after the children have been counted, because a successful addChild moves the
        // content out of the place it had. The refused rows show that the rule isn't tied to the
        // load's own context.
        const razuvez::Atom elsewhere = newApiObject(classes::zephyl_display_Sprite);
        EXPECT_EQ(errorOf(asMovie([&] { return call(elsewhere, "addChild", {content}); })), c.movedElsewhere);
    }
}

// The stream rules of an administrator: the targets asked about, each
// allowed or refused as set.
class StreamRules : public AccessRuleOverride {
public:
    // Writes into a vector owned by the caller, which must therefore live for as long as checks
    // can arrive at this object.
    explicit StreamRules(bool allows, std::vector<std::string>& asked) : m_allows(allows), m_asked(asked) {}
    // Takes no side on plain URL checks, so the normal rules decide them. Only stream checks are
    // answered and recorded.
    int32_t checkUrl(const UrlResolution&, const SecurityContext&, CorePlayer&, int32_t) override { return kGoOn; }
    int32_t checkStream(const PolicyCheckRequest& request) override
    {
        m_asked.push_back(request.targetUrl().text() ? request.targetUrl().text() : "");
        return m_allows ? kAllow : kRefused;
    }

private:
    static constexpr int32_t kRefused = 2;
    bool m_allows;
    std::vector<std::string>& m_asked;
};

// A target on a network share (named from local content: from the web
// the same text is a path of the web host) is authorised before a byte is
// asked for: refused, the load ends with 2048; allowed, the transfer goes
// on, and finds no such server.
TEST_F(LoaderSandboxTest, ATargetOnANetworkShareIsAuthorisedFirst)
{
    // The doubled backslashes stand for single ones: the target is a path that begins with two
    // backslashes, then the server, the share and the file.
    const std::string share = "\\\\files.example\\share\\c.swf";
    SecurityContext* web = movie->securityContext();
    SecurityContext* local = hold(player->securityContexts().createContext(
        UrlResolution::fromString("file:///tmp/local.swf", nullptr), kSandboxLocalWithNetwork, 11, true, false));
    // The movie becomes local for this test, because for a web movie the same text would be
    // resolved against its own host. The former context is put back at the end.
    movie->setSecurityContext(local);
    for (const bool allows : {false, true}) {
        SCOPED_TRACE(allows ? "allowed" : "refused");
        events.clear();
        std::vector<std::string> asked;
        // Installed again in each round, since the object carries that round's answer and writes
        // to that round's list.
        local->effectiveRecord()->installAccessOverride(new StreamRules(allows, asked));
        const razuvez::Atom loader = newLoader();
        ASSERT_EQ(load(loader, share), "");
        ASSERT_TRUE(loadEnds());
        // In neither outcome does "open" appear. The refusal comes before any transfer, and the
        // allowed one fails before a stream opens, with the number that UnreachableAndClosedLoads
        // also gets.
        EXPECT_EQ(events, allows ? Journal{"ioError 2035"} : Journal{"securityError 2048"});
        // Once for what the loading code may read of the content, once
        // before the transfer.
        EXPECT_EQ(asked, (std::vector<std::string>{share, share}));
    }
    local->effectiveRecord()->installAccessOverride(nullptr);
    movie->setSecurityContext(web);
}

// Checks the target's policy file, served by the target, before the
// transfer: the request's own headers (2170) and an upload (2049); a
// redirect to script is refused with 2170 too. Each ends the load with its
// event alone.
TEST_F(LoaderSandboxTest, TransfersTheTargetRefuses)
{
    // Brings in the manager that fetches policy files, so that the files served by the target
    // below decide. turn services it, so loadEnds also drives the policy requests.
    player->installPolicyFiles();
    LoopbackHttpServer target(nullptr, "127.0.0.2");
    // Wraps the given grants in a policy document and sends it as text/xml. The rows differ only
    // in what stands inside the outer element.
    const auto policy = [](const std::string& grants) {
        return LoopbackHttpServer::response(200, "<cross-domain-policy>" + grants + "</cross-domain-policy>",
                                            "Content-Type: text/xml\r\n");
    };
    const std::string readsOnly = policy("<allow-access-from domain=\"127.0.0.1\"/>");
    // Reading and sending one's own headers are separate grants. The file above allows just the
    // first, which is enough for an ordinary load but not for one with an X-Own header.
    const std::string readsAndHeader =
        policy("<allow-access-from domain=\"127.0.0.1\"/><allow-http-request-headers-from domain=\"127.0.0.1\" headers=\"X-Own\"/>");
    const std::string nothing = policy("<allow-access-from domain=\"other.example\"/>");
    const std::string png = imageFile("png_rgb.png");
    // Builds an array with one header and sets it on the request. The array is filled before it is
    // assigned, so the request gets the finished list.
    const auto withHeader = [&](razuvez::Atom request) {
        const razuvez::Atom header = newApiObject(classes::zephyl_net_URLRequestHeader, {text("X-Own"), text("1")});
        razuvez::Atom headers = razuvez::undefinedAtom;
        asMovie([&] { return headers = razuvez::ArrayClass::of(toplevel)->newArray(0)->toAtom(); });
        call(headers, "push", {header});
        set(request, "requestHeaders", headers);
    };
    const auto asUpload = [&](razuvez::Atom request) {
        set(request, "method", text("POST"));
        set(request, "contentType", text("multipart/form-data"));
        set(request, "data", text("file"));
    };
    struct Case {
        const char* what;
        // Changes the request before it is used. The redirect row leaves it null, because there
        // the server's answer is what gets refused.
        std::function<void(razuvez::Atom request)> shape;
        // Only during a user event may code send an upload at all.
        bool duringUserEvent;
        std::string policyFile;
        std::string response;
        Journal events;
    } const cases[] = {
        {"own headers, refused", withHeader, false, readsOnly, "", {"securityError 2170"}},
        {"own headers, allowed", withHeader, false, readsAndHeader, LoopbackHttpServer::response(200, png),
         {"open", "progress", "init", "httpStatus 200", "complete"}},
        {"an upload, refused", asUpload, true, nothing, "", {"securityError 2049"}},
        {"a redirect to script", nullptr, false, readsOnly,
         LoopbackHttpServer::response(302, "", "Location: javascript:void(0)\r\n"), {"securityError 2170"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        // All rows use one host, and its policy file would be remembered from the row before.
        // Clearing makes the player fetch the file that this row serves.
        player->policyFiles()->clear();
        target.respondAt("/crossdomain.xml", c.policyFile);
        // A refused transfer never reaches the server.
        if (!c.response.empty())
            target.respond(c.response);
        const razuvez::Atom loader = newLoader();
        const razuvez::Atom request = newApiObject(classes::zephyl_net_URLRequest, {text(target.url("/i.png"))});
        if (c.shape)
            c.shape(request);
        // The flag is raised only around the call to load, where the upload is tested for it, and
        // lowered again at once so the turns that follow run without it.
        player->userActions().userEventActive = c.duringUserEvent;
        // Calls load directly, not through the fixture's helper, because that makes its own
        // request from a URL and would lose the headers or the upload data.
        const std::string answer = asMovie([&] { return call(loader, "load", {request}); });
        player->userActions().userEventActive = false;
        ASSERT_EQ(answer, "undefined");
        ASSERT_TRUE(loadEnds());
        EXPECT_EQ(events, c.events);
    }
}

// The content's URL, to code that may not reach the content, is cut to its
// scheme and authority once a redirect moved the load.
TEST_F(LoaderSandboxTest, AnInaccessibleUrlIsCutAfterARedirect)
{
    LoopbackHttpServer target(nullptr, "127.0.0.2");
    const std::string script3 = swf(10, "FWS", "file_attributes 8\n");
    // The new location has no host, so the redirect stays on the target. What makes the URL
    // inaccessible is therefore the redirect itself and not a change of host.
    const std::string moved = LoopbackHttpServer::response(302, "", "Location: /final.swf\r\n");
    struct Case {
        const char* what;
        bool redirected;
        bool contentGrants;
        // With no access after a redirect just the scheme and authority remain, which is
        // target.url of an empty path. With the grant the URL is the requested "/c.swf", not the
        // "/final.swf" it moved to.
        std::string url;
        const char* inaccessible;
    } const cases[] = {
        {"not redirected", false, false, target.url("/c.swf"), "false"},
        {"redirected", true, false, target.url(""), "true"},
        {"redirected, the content grants", true, true, target.url("/c.swf"), "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        // The redirect is queued before the movie, so it answers the first request and the movie
        // the one that follows. Without a redirect the movie answers directly.
        if (c.redirected)
            target.respond(moved);
        target.respond(LoopbackHttpServer::response(200, script3));
        const razuvez::Atom loader = newLoader();
        ASSERT_EQ(load(loader, target.url("/c.swf")), "");
        ASSERT_TRUE(loadEnds());
        ASSERT_EQ(events.back(), "complete");
        // Granted after the load and before the reads. Access is judged when the property is read,
        // so a later grant opens the URL of a load that has already ended.
        if (c.contentGrants)
            allowDomain(static_cast<LoaderObject*>(razuvez::atomObject(loader))->contentObject()->creatorContext(),
                        "127.0.0.1");
        const razuvez::Atom info = get(loader, "contentLoaderInfo");
        EXPECT_EQ(read(info, "isURLInaccessible"), c.inaccessible);
        EXPECT_EQ(read(info, "url"), c.url);
    }
}

// getLoaderInfoByDefinition answers only local-trusted code, with the
// LoaderInfo of the movie whose code made the object.
TEST_F(LoaderSandboxTest, LoaderInfoByDefinition)
{
    SecurityContext* trusted = hold(player->securityContexts().createContext(
        UrlResolution::fromString("file:///trusted.swf", nullptr), kSandboxLocalTrusted, 11, true, false));
    LoopbackHttpServer target(nullptr, "127.0.0.2");
    target.respond(LoopbackHttpServer::response(200, swf(10, "FWS", "file_attributes 8\n")));
    const razuvez::Atom loader = newLoader();
    ASSERT_EQ(load(loader, target.url("/c.swf")), "");
    ASSERT_TRUE(loadEnds());
    ASSERT_EQ(events.back(), "complete");
    const razuvez::Atom content = static_cast<LoaderObject*>(razuvez::atomObject(loader))->contentObject()->toAtom();
    const razuvez::Atom rootObject = atomOf(root);
    // This toplevel belongs to the main movie's script side. An object made with its Object class
    // counts as made by that movie's code, which is what the lookup goes by.
    PlayerToplevel* mainToplevel = core->makePlayerToplevel(&movie->scriptSide(), 29);
    razuvez::VmObject* objectClass = mainToplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    razuvez::Atom argv[1] = {objectClass->toAtom()};
    const razuvez::Atom mainObject = hold(razuvez::atomObject(objectClass->construct(0, argv)))->toAtom();
    const razuvez::Atom infoClass = toplevel->apiClass(classes::zephyl_display_LoaderInfo)->toAtom();
    struct Case {
        const char* what;
        SecurityContext* caller;
        razuvez::Atom object;
        std::string answer;
        // The LoaderInfo expected, compared as an object and not only by its text, since both
        // successful rows read "[object LoaderInfo]". Undefined marks the rows that expect an
        // error.
        razuvez::Atom info;
    } const cases[] = {
        {"a number", trusted, razuvez::intAtom(3), "Error #1508", razuvez::undefinedAtom},
        {"a remote caller", movie->securityContext(), mainObject, "Error #2119", razuvez::undefinedAtom},
        {"the main movie's object", trusted, mainObject, "[object LoaderInfo]", value(rootObject, "loaderInfo")},
        {"loaded content", trusted, content, "[object LoaderInfo]", get(loader, "contentLoaderInfo")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stays undefined if the call raises, and the rows with an error don't look at it.
        razuvez::Atom found = razuvez::undefinedAtom;
        EXPECT_EQ(errorOf(asCodeOf(c.caller, [&] {
                      return found = call(infoClass, "getLoaderInfoByDefinition", {c.object});
                  })),
                  c.answer);
        if (c.info != razuvez::undefinedAtom)
            EXPECT_EQ(found, c.info);
    }
}

// A sandbox bridge is set only by code that may script its side (3206)
// and only to an object or null (2004); another sandbox reads null.
TEST_F(LoaderSandboxTest, SandboxBridges)
{
    const razuvez::Atom loader = newLoader();
    ASSERT_EQ(loadBytes(loader, bytesOf(swf(10))), "");
    const razuvez::Atom info = get(loader, "contentLoaderInfo");
    const razuvez::Atom door = plainObject({});
    SecurityContext* home = movie->securityContext();
    struct Case {
        const char* what;
        SecurityContext* caller;
        const char* bridge;
        razuvez::Atom value;
        std::string answer;
    } const cases[] = {
        {"parent, from another sandbox", other, "parentSandboxBridge", door, "Error #3206"},
        {"child, from another sandbox", other, "childSandboxBridge", door, "Error #3206"},
        {"parent, a number", home, "parentSandboxBridge", razuvez::intAtom(3), "Error #2004"},
        {"child, a string", home, "childSandboxBridge", text("door"), "Error #2004"},
        {"parent, null", home, "parentSandboxBridge", razuvez::nullObjectAtom, "undefined"},
        {"child, an object", home, "childSandboxBridge", door, "undefined"},
    };
    // The rows share one LoaderInfo, and the reads after the loop depend on what they leave: the
    // refused ones change nothing, and the last two set the parent's bridge to null and the
    // child's to door.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(asCodeOf(c.caller, [&] {
                      toplevel->setPublicProperty(info, core->internCString(c.bridge), c.value);
                      return razuvez::undefinedAtom;
                  })),
                  c.answer);
    }
    // Reads as the code of a given sandbox and brings the object itself out, because the checks
    // below are about identity and not about text.
    const auto readAs = [&](SecurityContext* caller, const char* bridge) {
        razuvez::Atom found = razuvez::undefinedAtom;
        asCodeOf(caller, [&] { return found = get(info, bridge); });
        return found;
    };
    EXPECT_EQ(readAs(home, "parentSandboxBridge"), razuvez::nullObjectAtom);
    EXPECT_EQ(readAs(home, "childSandboxBridge"), door);
    const razuvez::Atom seen = readAs(other, "childSandboxBridge");
    // The owner's sandbox gets door itself, while the other gets some object that is not door. Two
    // reads by the other sandbox also differ from each other, so a proxy can't be recognised by
    // comparing it with an earlier one.
    ASSERT_TRUE(razuvez::isObjectAtom(seen));
    EXPECT_NE(seen, door) << "another sandbox sees a proxy";
    EXPECT_NE(readAs(other, "childSandboxBridge"), seen) << "a new proxy for every read";
}

// What another sandbox does through the proxy of a bridge: reads and calls
// reach the bridge, values cross as copies, functions as functions of
// the reading side, errors are raised on it; writes and deletes do
// nothing.
TEST_F(LoaderSandboxTest, ABridgeSeenFromAnotherSandboxLetsOnlyCopiesCross)
{
    const razuvez::Atom loader = newLoader();
    ASSERT_EQ(loadBytes(loader, bytesOf(swf(10))), "");
    const razuvez::Atom info = get(loader, "contentLoaderInfo");
    // Math.max serves as the function on the bridge. It is a builtin with a result that is easy to
    // check and needs no extra class.
    const razuvez::Atom math = toplevel->builtinClass(razuvez::builtin::classes::Math)->toAtom();
    const razuvez::Atom inner = plainObject({{"a", razuvez::intAtom(1)}});
    const razuvez::Atom door =
        plainObject({{"n", razuvez::intAtom(3)}, {"o", inner}, {"max", get(math, "max")}});
    set(info, "childSandboxBridge", door);
    razuvez::Atom proxy = razuvez::undefinedAtom;
    asCodeOf(other, [&] { return proxy = get(info, "childSandboxBridge"); });
    ASSERT_TRUE(razuvez::isObjectAtom(proxy));
    // Kept for the whole test, because all the steps below go through this one proxy.
    hold(razuvez::atomObject(proxy));
    const auto asOther = [&](const std::function<razuvez::Atom()>& body) { return asCodeOf(other, body); };
    // A call of the proxy's property, as a call expression makes it.
    const auto callOnProxy = [&](const char* name, std::initializer_list<razuvez::Atom> arguments) {
        // The receiver in slot 0 is the proxy itself, followed by up to three arguments, with argc
        // counting only those. The name is looked up in the public namespace, as for an ordinary
        // property.
        razuvez::Atom argv[4] = {proxy};
        int32_t argc = 0;
        for (razuvez::Atom argument : arguments)
            argv[++argc] = argument;
        const razuvez::Multiname multiname(core->publicNamespaceForCurrentApi(), core->internCString(name));
        return razuvez::atomObject(proxy)->callByName(&multiname, argc, argv);
    };

    EXPECT_EQ(asOther([&] { return get(proxy, "n"); }), "3");
    razuvez::Atom copied = razuvez::undefinedAtom;
    // The property of the copy is read in the same step, so the answer "1" shows that the contents
    // came along. The next line shows that it is nevertheless not the original object.
    EXPECT_EQ(asOther([&] { return get(copied = get(proxy, "o"), "a"); }), "1");
    EXPECT_NE(copied, inner) << "an object crosses as a copy";
    EXPECT_EQ(asOther([&] { return callOnProxy("max", {razuvez::intAtom(1), razuvez::intAtom(7)}); }), "7");
    razuvez::Atom function = razuvez::undefinedAtom;
    EXPECT_EQ(asOther([&] {
                  // The function is first read as a value and then called with a null receiver.
                  // This is a different path from callOnProxy, where name and call go through the
                  // proxy together.
                  function = get(proxy, "max");
                  razuvez::Atom argv[3] = {razuvez::nullObjectAtom, razuvez::intAtom(2), razuvez::intAtom(5)};
                  return razuvez::atomObject(function)->call(2, argv);
              }),
              "5");
    EXPECT_NE(function, get(door, "max")) << "a function crosses as a function of the reading side";
    // More arguments than the machine stack's area takes.
    EXPECT_EQ(asOther([&] {
                  std::vector<razuvez::Atom> argv = {proxy};
                  // The numbers rise from 1 to 600, so the maximum is the last argument. The
                  // answer "600" therefore shows that the end of the long list arrived and not
                  // only its beginning.
                  for (int32_t i = 1; i <= 600; ++i)
                      argv.push_back(razuvez::intAtom(i));
                  const razuvez::Multiname max(core->publicNamespaceForCurrentApi(), core->internCString("max"));
                  return razuvez::atomObject(proxy)->callByName(&max, 600, argv.data());
              }),
              "600");
    // The far side's TypeError, rebuilt here from what it lists.
    EXPECT_EQ(asOther([&] { return callOnProxy("missing", {}); }), "TypeError: Error #1006");

    // The write answers without an error, so the writing side doesn't learn that it had no effect.
    // Reading n from door itself is what shows the value unchanged.
    EXPECT_EQ(asOther([&] {
                  toplevel->setPublicProperty(proxy, core->internCString("n"), razuvez::intAtom(9));
                  return razuvez::undefinedAtom;
              }),
              "undefined");
    EXPECT_EQ(text(get(door, "n")), "3");
    razuvez::VmObject* seen = razuvez::atomObject(proxy);
    // Asking for a name reaches the bridge, so n is found and m, which door doesn't have, is not.
    // Deleting n is answered with false, and the property is still there.
    EXPECT_TRUE(seen->hasByAtom(text("n")));
    EXPECT_FALSE(seen->hasByAtom(text("m")));
    EXPECT_FALSE(seen->deleteByAtom(text("n")));
    EXPECT_EQ(text(get(door, "n")), "3");
}

// Code of another sandbox learns of a LoaderInfo's target-phase listeners
// only those its code may reach; capture listeners always count.
TEST_F(LoaderSandboxTest, ListenerCountsSeenFromAnotherSandbox)
{
    // The Loader comes from newApiObject and not newLoader, so the LoaderInfo has no journalling
    // listeners and the two added here are the ones being asked about.
    const razuvez::Atom info = get(newApiObject(classes::zephyl_display_Loader), "contentLoaderInfo");
    SecurityContext* home = movie->securityContext();
    const razuvez::Atom heard = listener("heard");
    asMovie([&] {
        // The two registrations differ in type and in the third argument, true for capture. Both
        // are made as the movie's code, so they belong to the home sandbox.
        call5(info, "addEventListener", text("targeted"), heard, razuvez::falseAtom, razuvez::intAtom(0),
              razuvez::falseAtom);
        return call5(info, "addEventListener", text("captured"), heard, razuvez::trueAtom, razuvez::intAtom(0),
                     razuvez::falseAtom);
    });
    const auto hasAs = [&](SecurityContext* caller, const char* type) {
        return asCodeOf(caller, [&] { return call(info, "hasEventListener", {text(type)}); });
    };
    struct Case {
        const char* what;
        SecurityContext* caller;
        const char* type;
        const char* answer;
    } const cases[] = {
        {"the registering sandbox", home, "targeted", "true"},
        {"another sandbox, target phase", other, "targeted", "false"},
        {"another sandbox, capture phase", other, "captured", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasAs(c.caller, c.type), c.answer) << c.what;
    // The grant goes to the host of the other sandbox. The same question as in the table now gets
    // "true", so the count is judged at each call and not when the listener is added.
    allowDomain(home, "127.0.0.2");
    EXPECT_EQ(hasAs(other, "targeted"), "true") << "granted";
}

// Players of these globals read local files through the device's file
// manager, as the shell's players do.
class LoaderFileGlobals : public TestGlobals {
public:
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<vyr::CTFileManager>(); }
};

class LoaderLocalFileTest : public LoaderApiTest {
protected:
    CorePlayer* makePlayer() override
    {
        // The globals must be in place first, since the player is made by them and gets its file
        // manager from them. Overriding here makes the change before the rest of SetUp uses the
        // player.
        globals = std::make_unique<LoaderFileGlobals>();
        return globals->createPlatformPlayer(gc);
    }

    void TearDown() override
    {
        // Removes the files this test wrote. It goes by the list that localFile keeps, so it also
        // works after an assertion has ended the test early.
        for (const std::string& path : written)
            std::remove(path.c_str());
        LoaderApiTest::TearDown();
    }

    // A file under /tmp holding the bytes; its file URL.
    std::string localFile(const char* name, const std::string& bytes)
    {
        const std::string path = "/tmp/LoaderLocalFileTest_" + std::to_string(getpid()) + "_" + name;
        // The stream is a temporary and is closed at the end of this statement, so the bytes are
        // written before the URL is handed out and a load can read the file.
        std::ofstream(path, std::ios::binary) << bytes;
        written.push_back(path);
        return "file://" + path;
    }

    std::vector<std::string> written;
};

// A local movie that reads files may load another that reads files; one
// that asks for the network takes the local-with-network sandbox when its
// first tag arrives, and the two may not meet: the load ends with 2140
// naming both URLs and leaves the Loader empty.
TEST_F(LoaderLocalFileTest, LocalMoviesOfTheTwoLocalSandboxesDoNotMeet)
{
    const std::string home = localFile("home.swf", swf(10, "FWS", "file_attributes 8\n"));
    // The calling movie is given the sandbox that reads local files, at the address of a real
    // file. Its URL must turn up in the refusal's text.
    movie->setSecurityContext(hold(player->securityContexts().createContext(
        UrlResolution::fromString(home.c_str(), nullptr), kSandboxLocalWithFile, 10, true, false)));
    struct Case {
        const char* what;
        const char* file;
        // 9 is the 8 of the other movies plus 1, the bit that asks for the network. The two files
        // differ in that alone, and no journal of a local load has an httpStatus.
        const char* attributes;
        Journal events;
        int32_t sandbox;
    } const cases[] = {
        {"reads files", "files.swf", "file_attributes 8\n", {"open", "progress", "init", "complete"},
         kSandboxLocalWithFile},
        {"asks for the network", "network.swf", "file_attributes 9\n", {"open", "progress", "securityError 2140"}, -1},
    };
    // The texts name the URLs.
    const MessageTexts texts(core);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        const std::string loaded = localFile(c.file, swf(10, "FWS", c.attributes));
        const razuvez::Atom loader = newLoader();
        std::string refusal;
        // Catches the text of the securityError, which note leaves out of the journal. In the row
        // that succeeds it is never called and refusal stays empty.
        add(get(loader, "contentLoaderInfo"), "securityError",
            listener("refusal", [&](EventObject* event) { refusal = text(get(event->toAtom(), "text")); }));
        ASSERT_EQ(load(loader, loaded), "");
        ASSERT_TRUE(loadEnds());
        EXPECT_EQ(events, c.events);
        // -1 marks the row where no content is expected, and only that one has a message to check.
        // It must name the calling movie and the file it wanted to load.
        if (c.sandbox < 0) {
            EXPECT_THAT(refusal, ::testing::HasSubstr(home));
            EXPECT_THAT(refusal, ::testing::HasSubstr(loaded));
        }
        const auto* content = static_cast<LoaderObject*>(razuvez::atomObject(loader))->contentObject();
        EXPECT_EQ(read(loader, "numChildren"), content ? "1" : "0");
        // Without content there is no context to ask, so the null is carried through and turned
        // into -1. The same comparison then covers the loaded movie's sandbox and the empty
        // Loader.
        const SecurityContext* sandbox = content ? content->creatorContext() : nullptr;
        EXPECT_EQ(sandbox ? sandbox->sandboxType() : -1, c.sandbox);
    }
}

} // namespace
} // namespace coreplayer::api

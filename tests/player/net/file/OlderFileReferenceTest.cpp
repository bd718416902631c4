// The older engine's FileReference objects: the constructor's property
// table and core, the getters of an object with and without a file, the
// postData setter, the type-list rules of browse, a browse whose choice
// reaches the object's "onSelect", a download fetched from the URL its
// access check passed, an object whose core goes with the manager, and the
// FileReferenceList's browse with the files it makes and its refusals.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FileReferenceFixture.h"
#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/ObjectAccess.h"
#include "player/net/security/SecurityContext.h"
#include "player/core/player/RootMovieInfo.h"
#include "player/core/legacy/date/DateNatives.h"
#include "player/net/file/FileTransferRules.h"
#include "player/net/file/OlderFileReferenceListNatives.h"
#include "player/net/file/OlderFileReferenceNatives.h"
#include "player/net/file/OlderFileReferenceOwner.h"
#include "player/net/security/SecurityContext.h"
#include "tests/vm/gc/HeldObjects.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

using Natives = OlderFileReferenceNatives;

// What the object's listeners heard, each with its argument count.
std::vector<std::string> g_heard;

// The first argument the last listener heard.
ScriptAtom g_firstArgument = ScriptAtom::undefined();

// Stands in for a script function: a test puts it on a plain object with setCallHandler. The count
// is stored as text, so one comparison of the whole vector checks both how many calls came and
// what each carried: {"1 arguments"} means a single call with one argument.
void recordListener(NativeCallInfo* call)
{
    g_heard.push_back(std::to_string(call->argc) + " arguments");
    // args is read only when the count says there is something in it; a call without arguments
    // records undefined.
    g_firstArgument = call->argc > 0 ? call->args[0] : ScriptAtom::undefined();
}

// A root movie of SWF 7, whose undefined reads as the text "undefined".
class NewerRootMovie : public RootMovieInfo {
public:
    int32_t swfVersion() const override { return 7; }
    bool namesUndefinedAsText() const override { return true; }
};

// Script of one sandbox running: the objects it makes belong to it.
class SandboxScope : public ExecutionScope {
public:
    // The context is borrowed, so it has to outlive the scope, and the player has to be given
    // another scope or none before this one goes.
    explicit SandboxScope(const SecurityContext* context) : m_context(context) {}
    int32_t actionSwfVersion() const override { return 8; }
    const AccessContext* currentContext() const override { return m_context; }

private:
    const SecurityContext* m_context;
};

// Calls the natives straight through their dispatchers, on objects that newObject() and list()
// keep alive until TearDown. That is why tests can hold plain ScriptObject pointers across a
// collection; an object made in another way needs a holder of its own.
class OlderFileReferenceTest : public FileReferenceFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the lines after it already use its collector and
        // player.
        FileReferenceFixture::SetUp();
        roots.emplace(gc);
        // The record is global and would carry over from the test before. g_firstArgument is not
        // reset here, so read it only after a listener has run in the same test.
        g_heard.clear();
        // Each test starts in the player's default sandbox; one that needs another sandbox swaps
        // this pointer.
        player->security().currentContext = player->defaultSecurityContext();
    }
    // The order matters: the counts are dropped, then the roots, and then a collection runs while
    // the player still exists, so that the test's objects go before the base fixture takes down
    // what they belong to.
    void TearDown() override
    {
        for (ScriptAtom& slot : kept)
            slot.clear();
        kept.clear();
        roots.reset();
        collectNow();
        player->security().currentContext = nullptr;
        FileReferenceFixture::TearDown();
    }
    ScriptObject* newObject()
    {
        // The object is rooted in the expression that creates it and counted right after, so no
        // later step of a test finds it without a holder.
        ScriptObject* object = roots->hold(ScriptObject::create(*player, 0));
        kept.emplace_back(ScriptAtom::undefined());
        kept.back().setObject(object);
        return object;
    }
    ScriptAtom text(const char* value) { return ScriptAtom::fromUtf8(*player, value, 8); }
    // A value's text, for comparison; "(undefined)" for undefined.
    std::string shown(ScriptAtom value)
    {
        // Undefined is answered before any conversion, since a converted undefined could read as
        // ordinary text, as it does under a SWF 7 root movie. A getter that gives nothing thus
        // stays distinct from one that gives the word.
        if (value.isUndefined())
            return "(undefined)";
        // The converted text belongs to the caller: it is copied into the string and then given
        // back with systemFree. A null result shows as empty text.
        char* copy = LegacyConversions::valueToCString(*player, value);
        std::string out = copy ? copy : "";
        TVgc::systemFree(copy);
        return out;
    }
    // Runs one method on an object without any property lookup. The arguments are taken by value,
    // so the storage that info.args points into lasts for the whole dispatch. The result starts as
    // undefined, which is what a method that sets no answer returns.
    ScriptAtom call(ScriptObject* self, uint32_t method, std::vector<ScriptAtom> arguments = {})
    {
        NativeCallInfo info{};
        info.player = player;
        info.argc = int32_t(arguments.size());
        info.args = arguments.data();
        info.result = ScriptAtom::undefined();
        info.thisValue = ScriptAtom::fromObject(self);
        info.methodIndex = method;
        Natives::dispatch(&info);
        return info.result;
    }
    // The same call through the list class's dispatcher. Method numbers belong to their class, so
    // a number from Natives must not be passed here.
    ScriptAtom callList(ScriptObject* self, uint32_t method, std::vector<ScriptAtom> arguments = {})
    {
        NativeCallInfo info{};
        info.player = player;
        info.argc = int32_t(arguments.size());
        info.args = arguments.data();
        info.result = ScriptAtom::undefined();
        info.thisValue = ScriptAtom::fromObject(self);
        info.methodIndex = method;
        OlderFileReferenceListNatives::dispatch(&info);
        return info.result;
    }
    // A member that does not exist and one that holds undefined give the same answer, so a test
    // that must tell them apart has to look at the variable's record itself.
    ScriptAtom member(ScriptObject* object, const char* name)
    {
        ScriptVariable* record = object->findVariableByMovie(player->internAtom(name));
        return record ? record->value.seen() : ScriptAtom::undefined();
    }
    // "zephyl.net.FileReference" on the global, the constructor of class
    // 2204 as a movie's class definitions install it (the shell installs the
    // class's dispatcher at start).
    void installFileConstructor()
    {
        // Builds the chain from the inside of the global object outwards to the constructor:
        // global, "zephyl", "net", "FileReference". A list browse needs it in place before its
        // dialog is answered, because the chosen files are made through it.
        Natives::install();
        ScriptObject* global = LegacyGlobalObject::current(*player);
        ASSERT_NE(global, nullptr);
        ScriptObject* zephyl = newObject();
        ScriptObject* net = newObject();
        global->setVariable(player->internAtom("zephyl"), zephyl->toAtom(), 0);
        zephyl->setVariable(player->internAtom("net"), net->toAtom(), 0);
        ScriptAtom constructor = ScriptAtom::undefined();
        NativeClassIdTable::newNativeFunction(*player, Natives::kClassId, Natives::kConstruct, true, constructor);
        // A failed ASSERT leaves only this helper; the test that called it runs on.
        ASSERT_NE(constructor.asObject(), nullptr);
        net->setVariable(player->internAtom("FileReference"), constructor, 0);
    }
    // A new FileReference, as its constructor makes it.
    ScriptObject* newFileReference()
    {
        // The object starts out plain; the constructor method turns this same object into a
        // FileReference and does not return another one.
        ScriptObject* object = newObject();
        call(object, Natives::kConstruct);
        return object;
    }
    // A filter element with the texts given (null leaves a member out).
    ScriptAtom filter(const char* description, const char* extension, const char* macType)
    {
        ScriptObject* element = newObject();
        const std::pair<const char*, const char*> members[] = {
            {"description", description}, {"extension", extension}, {"macType", macType}};
        // A null text sets no member at all, while "" sets an empty one. filter("A", "*.a",
        // nullptr) has two members and filter("A", "*.a", "") has three, and the type-list rules
        // are tested with both.
        for (const auto& [name, value] : members) {
            if (value)
                element->setVariable(player->internAtom(name), text(value), 0);
        }
        return ScriptAtom::fromObject(element);
    }
    ScriptAtom list(const std::vector<ScriptAtom>& elements)
    {
        const ScriptAtom array = ScriptAtom::newArray(*player);
        // The array gets both kinds of holder before the elements go in, so it is already kept
        // while it grows.
        roots->hold(array.asObject());
        kept.push_back(ScriptAtom::undefined());
        kept.back().setObject(array.asObject());
        for (const ScriptAtom& element : elements)
            array.asObject()->push(element, 0);
        return array;
    }

    // Counted, and where the collector sees them: a collection mid-test
    // sweeps what only a count holds.
    std::vector<ScriptAtom> kept;
    // Optional so that SetUp can build it and TearDown can end it ahead of the last collection; a
    // plain member would go on rooting the objects until the fixture's destructor.
    std::optional<TVgc::HeldObjects> roots;
};

TEST_F(OlderFileReferenceTest, TheConstructorInstallsThePropertiesAndMakesTheCore)
{
    ScriptObject* reference = newFileReference();
    EXPECT_EQ(reference->kind(), OlderFileReferenceOwner::kFileReferenceKind);
    FileReferenceCore* made = OlderFileReferenceOwner::coreOf(reference);
    ASSERT_NE(made, nullptr);
    // The core is the object's native data itself, so the pointer seen through coreOf and the one
    // in the object must be equal.
    EXPECT_EQ(reference->nativeData(), made);
    // Every property has to be found on the object with an accessor behind it, not as a stored
    // value, since its answer depends on the core at the moment of reading.
    for (const char* name : {"name", "type", "size", "modificationDate", "creationDate", "creator", "postData"}) {
        ScriptVariable* record = reference->getVariableByName(name);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_TRUE(record->flags() & ScriptVariable::kHasAccessor) << name;
    }
    call(reference, Natives::kConstruct);
    EXPECT_EQ(OlderFileReferenceOwner::coreOf(reference), made) << "a second construction keeps the core";

    EXPECT_EQ(call(newObject(), Natives::kName), ScriptAtom::undefined()) << "no FileReference";
}

TEST_F(OlderFileReferenceTest, GettersAnswerUndefinedWithoutAFileAndTheFilesValuesWithOne)
{
    ScriptObject* reference = newFileReference();
    // The core exists here but has no path yet, so this covers a constructed object before any
    // choice, not a plain object.
    for (const uint32_t getter : {Natives::kName, Natives::kType, Natives::kSize, Natives::kModificationDate,
                                  Natives::kCreationDate, Natives::kCreator, Natives::kPostData})
        EXPECT_EQ(call(reference, getter), ScriptAtom::undefined()) << getter;

    // The content is its own measure: "twelve bytes" is 6 + 1 + 5 = 12 characters, the size
    // expected below.
    const std::string path = folder.file("notes.txt", "twelve bytes");
    // The path is set on the core directly, so the getters are tested without a dialog or the
    // events of a browse.
    OlderFileReferenceOwner::coreOf(reference)->setPath(path);
    EXPECT_EQ(shown(call(reference, Natives::kName)), "notes.txt");
    EXPECT_EQ(shown(call(reference, Natives::kType)), ".txt");
    EXPECT_EQ(call(reference, Natives::kSize), ScriptAtom::fromInt(12));
    EXPECT_EQ(call(reference, Natives::kCreator), ScriptAtom::undefined()) << "no creator codes here";
    for (const uint32_t getter : {Natives::kModificationDate, Natives::kCreationDate}) {
        const ScriptAtom date = call(reference, getter);
        ScriptObject* object = date.asObject();
        ASSERT_NE(object, nullptr) << getter;
        EXPECT_EQ(object->kind(), ScriptObject::kDateKind);
        // A Date object's native data is read as a double. The file's times differ from run to
        // run, so the check asks only for a value above zero.
        EXPECT_GT(*static_cast<const double*>(object->nativeData()), 0) << "milliseconds of the file's time";
    }
    // Read through the property, as script reads it.
    ScriptAtom read = ScriptAtom::undefined();
    // This goes by the property's name and its accessor, where the calls above went to the method
    // by number; both ways must give the same name.
    EXPECT_TRUE(LegacyCalls::getVariable(*player, reference, player->internAtom("name"), read, 0));
    EXPECT_EQ(shown(read), "notes.txt");
}

TEST_F(OlderFileReferenceTest, PostDataIgnoresNullAndEmptyTexts)
{
    ScriptObject* reference = newFileReference();
    // The rows run in order on one object, so an ignored value shows as the text set before it:
    // "a=1" survives the text "null", the empty text and the null value, and then "b=2" replaces
    // it. Reordering the rows changes what they expect.
    const struct {
        ScriptAtom value;
        const char* expected;
    } cases[] = {
        {text("a=1"), "a=1"}, {text("null"), "a=1"},           {text(""), "a=1"},
        {ScriptAtom::null(), "a=1"}, {text("b=2"), "b=2"},
    };
    for (const auto& c : cases) {
        call(reference, Natives::kSetPostData, {c.value});
        EXPECT_EQ(shown(call(reference, Natives::kPostData)), c.expected);
    }
    // Through the property's setter.
    reference->setVariable(player->internAtom("postData"), text("c=3"), 0);
    // Read from the core's upload settings, which shows that the property's setter reaches the
    // data of an upload and not just the getter's answer.
    EXPECT_EQ(OlderFileReferenceOwner::coreOf(reference)->upload().postData, "c=3");
}

TEST_F(OlderFileReferenceTest, TypeListsMustBeWholeAndAgreeOnMacTypes)
{
    std::vector<ScriptAtom> many;
    // The limit itself is already too many. This list has kMaxFilters elements, 1024, and must be
    // refused; the copy below drops the last one, and its 1023 must pass.
    for (int i = 0; i < Natives::kMaxFilters; ++i)
        many.push_back(filter("Text", "*.txt", nullptr));
    const std::vector<ScriptAtom> longest(many.begin(), many.end() - 1);
    // Two rules are crossed here. Each element needs a description and an extension that are not
    // empty, and macType must be on all elements or on none: "AAAA" followed by an element without
    // one fails just as the reverse does. One bad element refuses the whole list, wherever it
    // stands.
    const struct {
        const char* what;
        ScriptAtom types;
        bool valid;
    } cases[] = {
        {"one element", list({filter("Images", "*.jpg;*.png", nullptr)}), true},
        {"macTypes on all", list({filter("A", "*.a", "AAAA"), filter("B", "*.b", "BBBB")}), true},
        {"1023 elements", list(longest), true},
        {"1024 elements", list(many), false},
        {"empty list", list({}), false},
        {"not an object", text("*.txt"), false},
        {"an element that is no object", list({filter("A", "*.a", nullptr), text("B")}), false},
        {"second without extension", list({filter("A", "*.a", nullptr), filter("B", nullptr, nullptr)}), false},
        {"without description", list({filter(nullptr, "*.a", nullptr)}), false},
        {"empty description", list({filter("", "*.a", nullptr)}), false},
        {"macType after one without", list({filter("A", "*.a", nullptr), filter("B", "*.b", "BBBB")}), false},
        {"macType missing after one with", list({filter("A", "*.a", "AAAA"), filter("B", "*.b", nullptr)}), false},
        {"empty macType", list({filter("A", "*.a", "")}), false},
    };
    // A newer movie reads a missing member as "undefined": still missing.
    NewerRootMovie newer;
    // The casts give both entries one pointer type, which the loop's braced list needs. The first
    // round runs without a root movie, the second with SWF 7.
    for (RootMovieInfo* root : {static_cast<RootMovieInfo*>(nullptr), static_cast<RootMovieInfo*>(&newer)}) {
        player->setRootMovie(root);
        for (const auto& c : cases) {
            std::vector<host::DialogFilter> rows;
            EXPECT_EQ(Natives::readFilters(*player, c.types, rows), c.valid) << c.what << (root ? " (SWF 7)" : "");
        }
    }
    // The newer root movie is a local of this test, so the player has to let go of it before the
    // test returns.
    player->setRootMovie(nullptr);
    std::vector<host::DialogFilter> rows;
    // The table above checks only the verdict; here the rows themselves must come out in the
    // list's order, each with its three texts.
    ASSERT_TRUE(Natives::readFilters(*player, list({filter("A", "*.a", "AAAA"), filter("B", "*.b", "BBBB")}), rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].description, "B");
    EXPECT_EQ(rows[1].extension, "*.b");
    EXPECT_EQ(rows[1].macType, "BBBB");
}

TEST_F(OlderFileReferenceTest, ABrowsesChoiceReachesTheObjectsOnSelect)
{
    ScriptObject* reference = newFileReference();
    ScriptObject* listener = newObject();
    // A plain object with a call handler is enough to be called as a listener.
    listener->setCallHandler(recordListener);
    reference->setVariable(player->internAtom("onSelect"), ScriptAtom::fromObject(listener), 0);

    EXPECT_EQ(call(reference, Natives::kBrowse, {list({filter("A", nullptr, nullptr)})}), ScriptAtom::fromBool(false))
        << "a bad type list opens no dialog";
    EXPECT_TRUE(dialogs.shown().empty());

    const std::string path = folder.file("picked.txt", "x");
    // The answer is laid ready before the browse that will use it; the refused browse above came
    // first and used none.
    dialogs.answerOpen({path});
    // The number of values on the player's stack before the event. The same number afterwards
    // shows that calling the listener left no result behind.
    const int32_t before = player->actionLists().contexts.values().used();
    EXPECT_EQ(call(reference, Natives::kBrowse, {list({filter("Text", "*.txt", nullptr)})}),
              ScriptAtom::fromBool(true));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].filters.size(), 1u);
    // Browse has returned by now; the choice and the listener's call are looked for after the
    // player has had its idle rounds.
    idle(2);
    EXPECT_EQ(g_heard, std::vector<std::string>{"1 arguments"}) << "the object alone";
    EXPECT_EQ(player->actionLists().contexts.values().used(), before) << "the call's value taken off";
    EXPECT_EQ(shown(call(reference, Natives::kName)), "picked.txt");

    player->security().allowNetworking = FileTransferRules::kNetworkingNone;
    EXPECT_EQ(call(reference, Natives::kBrowse), ScriptAtom::fromBool(false)) << "networking none";
    player->security().allowNetworking = 0;
}

TEST_F(OlderFileReferenceTest, UploadsNeedAChosenFileAFieldNameAndAnHttpTarget)
{
    ScriptObject* reference = newFileReference();
    ScriptObject* listener = newObject();
    listener->setCallHandler(recordListener);
    reference->setVariable(player->internAtom("onIOError"), ScriptAtom::fromObject(listener), 0);
    const ScriptAtom target = text("http://127.0.0.1:9/upload");
    // The target is a good one, so the missing file alone causes this refusal.
    EXPECT_EQ(call(reference, Natives::kUpload, {target}), ScriptAtom::fromBool(false)) << "no file chosen";

    FileReferenceCore* file = OlderFileReferenceOwner::coreOf(reference);
    // Does by hand what a dialog's choice leaves on the core: the path, and the flag that the file
    // was chosen to be opened. From here on a refusal comes from the arguments.
    file->setPath(folder.file("up.txt", "x"));
    file->setAccessFlags(FileReferenceCore::kChosenToOpen);
    const struct {
        const char* what;
        std::vector<ScriptAtom> arguments;
    } refused[] = {
        {"no argument", {}},
        {"field name \"null\"", {target, text("null")}},
        {"empty field name", {target, text("")}},
    };
    for (const auto& c : refused)
        EXPECT_EQ(call(reference, Natives::kUpload, c.arguments), ScriptAtom::fromBool(false)) << c.what;
    // There are two sorts of refusal. The ones above just answer false, while the target with
    // another scheme below answers false and also calls onIOError.
    EXPECT_TRUE(g_heard.empty()) << "refused before any listener";

    EXPECT_EQ(call(reference, Natives::kUpload, {text("ftp://127.0.0.1/up")}), ScriptAtom::fromBool(false));
    EXPECT_EQ(g_heard, std::vector<std::string>{"1 arguments"}) << "onIOError with the object";
    // A refused upload must not leave the core marked as busy.
    EXPECT_EQ(file->activeOperation(), FileReferenceCore::kNoOperation);

    // The URL is well formed here, so it is the slash in the second argument, the default file
    // name, that refuses the download.
    EXPECT_EQ(call(reference, Natives::kDownload, {text("http://127.0.0.1:9/f.txt"), text("a/b")}),
              ScriptAtom::fromBool(false))
        << "a default name with a separator";
    EXPECT_EQ(call(reference, Natives::kDownload, {text("")}), ScriptAtom::fromBool(false)) << "no URL";
}

// A relative URL is fetched from where the running movie's access check
// resolved it, not from the object's own sandbox.
TEST_F(OlderFileReferenceTest, ADownloadFetchesTheUrlItsAccessCheckPassed)
{
    SecurityContext* own = context("http://b.test/own/movie.swf");
    SandboxScope making(own);
    // The scope covers the construction alone: the object comes to belong to b.test, and the
    // download below runs under the current context instead.
    player->setExecutionScope(&making);
    ScriptObject* reference = newFileReference();
    player->setExecutionScope(nullptr);
    ASSERT_EQ(reference->securityContext(), own);
    player->security().currentContext = context("http://a.test/run/movie.swf");
    // The download is called as if from within a user's event, and the flag is taken back at once
    // so that it covers this one call.
    player->userActions().userEventActive = true;
    EXPECT_EQ(call(reference, Natives::kDownload, {text("f.txt")}), ScriptAtom::fromBool(true));
    player->userActions().userEventActive = false;
    const FileReferenceCore* file = OlderFileReferenceOwner::coreOf(reference);
    ASSERT_NE(file->url().url().text(), nullptr);
    EXPECT_STREQ(file->url().url().text(), "http://a.test/run/f.txt");
}

// The manager deletes the cores of the older engine's objects with it; an
// object that lives on forgets its core first and answers as a plain one.
TEST_F(OlderFileReferenceTest, AnObjectWhoseCoreWentWithTheManagerFindsNoCore)
{
    ScriptObject* reference = newObject();
    call(reference, Natives::kConstruct);
    // A second manager beside the player's own, so that one can go while the player and its
    // objects live on. The object constructed above stays with the player's manager as the
    // comparison.
    auto own = std::make_unique<FileReferenceManager>(*player);
    ScriptObject* separate = newObject();
    // attachNewCore is called directly, without the constructor method, so the one property this
    // test reads is added by hand.
    separate->addNativeProperty(player->internAtom("name"), Natives::dispatch, Natives::kName, Natives::kNoSetter, 0);
    FileReferenceCore* made = OlderFileReferenceOwner::attachNewCore(*own, *separate);
    made->setPath("/tmp/kept.txt");
    own->activate(made);
    // The core goes with its manager here; the pointer in "made" must not be used after this line.
    own.reset();
    EXPECT_EQ(separate->kind(), ScriptObject::kObjectKind);
    EXPECT_EQ(separate->nativeData(), nullptr);
    EXPECT_EQ(OlderFileReferenceOwner::coreOf(separate), nullptr);
    EXPECT_EQ(call(separate, Natives::kName), ScriptAtom::undefined());
    // Undefined, not false: false is a FileReference's refusal, while an object without a core is
    // no FileReference at all.
    EXPECT_EQ(call(separate, Natives::kBrowse), ScriptAtom::undefined());
    // Starts with a text so that the undefined expected below must have been written by the read,
    // and is not just the variable's first value.
    ScriptAtom read = text("unchanged");
    EXPECT_TRUE(LegacyCalls::getVariable(*player, separate, player->internAtom("name"), read, 0));
    EXPECT_EQ(read, ScriptAtom::undefined());
    // Taking down the object after its core must work too, with no core left to give back.
    separate->teardown();
    EXPECT_NE(OlderFileReferenceOwner::coreOf(reference), nullptr) << "the player's manager keeps its own";
}


// Each chosen file becomes a FileReference made by the global constructor,
// in the list's new "fileList", before "onSelect" hears the list; a
// cancelled dialog leaves the list empty and tells "onCancel".
TEST_F(OlderFileReferenceTest, AListBrowseMakesAFileReferenceForEachChosenFileThenTellsTheList)
{
    installFileConstructor();
    ScriptObject* files = newObject();
    ScriptObject* listener = newObject();
    listener->setCallHandler(recordListener);
    files->setVariable(player->internAtom("onSelect"), ScriptAtom::fromObject(listener), 0);
    files->setVariable(player->internAtom("onCancel"), ScriptAtom::fromObject(listener), 0);
    // The old value is a text, so finding an array there after the browse proves that the member
    // was replaced.
    files->setVariable(player->internAtom("fileList"), text("before"), 0);
    const std::string a = folder.file("a.txt", "abc");
    const std::string b = folder.file("b.log", "hello");
    dialogs.answerOpen({a, b});
    const int32_t before = player->actionLists().contexts.values().used();

    EXPECT_EQ(callList(files, OlderFileReferenceListNatives::kBrowse, {list({filter("Logs", "*.txt;*.log", nullptr)})}),
              ScriptAtom::fromBool(true));
    // Taken before the choice arrives. The same array is empty now and has two elements after the
    // idle rounds, so the browse fills the array it has already put on the list.
    ScriptObject* chosen = member(files, "fileList").asObject();
    ASSERT_NE(chosen, nullptr) << "a new array at once";
    EXPECT_EQ(chosen->getLength(), 0);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, "openMultiple");
    EXPECT_EQ(dialogs.shown()[0].filters.size(), 1u);
    idle(2);

    EXPECT_EQ(g_heard, std::vector<std::string>{"1 arguments"});
    EXPECT_EQ(g_firstArgument, files->toAtom()) << "onSelect hears the list";
    ASSERT_EQ(chosen->getLength(), 2);
    const struct {
        const char* name;
        const char* size;
    } expected[] = {{"a.txt", "3"}, {"b.log", "5"}};
    // The order of the chosen paths is kept. The sizes are those of the contents: "abc" has 3
    // bytes and "hello" has 5.
    for (int32_t i = 0; i < 2; ++i) {
        ScriptObject* file = chosen->getAt(i).seen().asObject();
        ASSERT_NE(file, nullptr) << i;
        const FileReferenceCore* fileCore = OlderFileReferenceOwner::coreOf(file);
        ASSERT_NE(fileCore, nullptr) << "a FileReference with its core";
        // Compared for equality, so the flags must be these two together and no others.
        EXPECT_EQ(fileCore->accessFlags(), FileReferenceCore::kChosenToOpen | FileReferenceCore::kLoadable);
        EXPECT_EQ(shown(call(file, Natives::kName)), expected[i].name);
        EXPECT_EQ(shown(call(file, Natives::kSize)), expected[i].size);
        EXPECT_NE(file->getVariableByName("postData"), nullptr) << "the property table";
    }
    EXPECT_EQ(player->actionLists().contexts.values().used(), before) << "the constructions' values taken off";

    g_heard.clear();
    dialogs.cancelNext();
    // No type list is passed at all, which is allowed; only a list that is given has to be valid.
    EXPECT_EQ(callList(files, OlderFileReferenceListNatives::kBrowse), ScriptAtom::fromBool(true));
    idle(2);
    EXPECT_EQ(g_heard, std::vector<std::string>{"1 arguments"});
    EXPECT_EQ(g_firstArgument, files->toAtom());
    // Read from the list again, because "chosen" still points at the array of the first browse.
    EXPECT_EQ(member(files, "fileList").asObject()->getLength(), 0);
}

TEST_F(OlderFileReferenceTest, AListBrowseIsRefusedByTheSettingsTheTypeListAndAnOpenDialog)
{
    ScriptObject* files = newObject();
    const ScriptAtom noTypes = ScriptAtom::undefined();
    std::vector<ScriptAtom> many;
    for (int i = 0; i < Natives::kMaxFilters; ++i)
        many.push_back(filter("Text", "*.txt", nullptr));
    const ScriptAtom tooMany = list(many);
    const ScriptAtom missingExtension = list({filter("A", "*.a", nullptr), filter("B", nullptr, nullptr)});
    SecurityContext* remote = context("http://c.test/movie.swf");
    // A null "running" means the default sandbox, and a null "setting" means that no switch is
    // turned. The first three rows use a number that is not the browse: it answers undefined when
    // nothing stands in its way, but false once a setting refuses the remote movie, so the
    // settings are checked before the method is looked at.
    const struct {
        const char* what;
        SecurityContext* running;
        bool* setting;
        uint32_t method;
        ScriptAtom types;
        ScriptAtom answer;
    } cases[] = {
        {"another method", nullptr, nullptr, 5, noTypes, ScriptAtom::undefined()},
        {"reading refused", remote, &globals->localFileReadDisable, 5, noTypes, ScriptAtom::fromBool(false)},
        {"uploads refused", remote, &globals->settings.fileUploadDisable, 5, noTypes,
         ScriptAtom::fromBool(false)},
        {"untrusted without a user's action", remote, nullptr, OlderFileReferenceListNatives::kBrowse,
         noTypes, ScriptAtom::fromBool(false)},
        {"1024 types", nullptr, nullptr, OlderFileReferenceListNatives::kBrowse, tooMany, ScriptAtom::fromBool(false)},
        {"a type without extension", nullptr, nullptr, OlderFileReferenceListNatives::kBrowse, missingExtension,
         ScriptAtom::fromBool(false)},
    };
    SecurityContext* trusted = player->security().currentContext;
    for (const auto& c : cases) {
        player->security().currentContext = c.running ? c.running : trusted;
        // The switch is on for its own row only; left on, it could refuse the rows after it for
        // the wrong reason.
        if (c.setting)
            *c.setting = true;
        std::vector<ScriptAtom> arguments;
        // An undefined type list stands for a call without arguments, not for one with an
        // undefined argument.
        if (!c.types.isUndefined())
            arguments.push_back(c.types);
        EXPECT_EQ(callList(files, c.method, arguments), c.answer) << c.what;
        if (c.setting)
            *c.setting = false;
    }
    player->security().currentContext = trusted;
    player->security().allowNetworking = FileTransferRules::kNetworkingNone;
    EXPECT_EQ(callList(files, OlderFileReferenceListNatives::kBrowse), ScriptAtom::fromBool(false)) << "networking none";
    player->security().allowNetworking = 0;
    // Checked once for all the refusals above: none of them may have opened a dialog.
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(member(files, "fileList"), ScriptAtom::undefined()) << "a refusal leaves the list alone";

    // One dialog at a time: a File reference's browse holds it.
    ScriptObject* reference = newFileReference();
    EXPECT_EQ(call(reference, Natives::kBrowse), ScriptAtom::fromBool(true));
    EXPECT_EQ(callList(files, OlderFileReferenceListNatives::kBrowse), ScriptAtom::fromBool(false));
    EXPECT_EQ(dialogs.shown().size(), 1u);
    // Ends the dialog the reference opened and lets the idle rounds deal with it before the test
    // is over.
    dialogs.cancelNext();
    idle(2);
}


// While its dialog is open the list needs no other holder.
TEST_F(OlderFileReferenceTest, TheDialogKeepsAListNothingElseHolds)
{
    installFileConstructor();
    ScriptObject* listener = newObject();
    listener->setCallHandler(recordListener);
    const std::string a = folder.file("a.txt", "abc");
    dialogs.answerOpen({a});
    {
        // newObject() is avoided on purpose, since the fixture would hold the list until TearDown.
        // These roots end with the block, and after it the test has no hold on the list.
        TVgc::HeldObjects making(gc);
        ScriptObject* files = making.hold(ScriptObject::create(*player, 0));
        files->setVariable(player->internAtom("onSelect"), ScriptAtom::fromObject(listener), 0);
        ASSERT_EQ(callList(files, OlderFileReferenceListNatives::kBrowse), ScriptAtom::fromBool(true));
    }
    // The collection falls between the browse and its answer, the one moment when the open dialog
    // alone has to keep the list alive.
    collectNow();
    idle(2);
    ASSERT_EQ(g_heard, std::vector<std::string>{"1 arguments"});
    // The list can be reached only through what the listener heard, because the pointer to it went
    // with the block.
    ScriptObject* heard = g_firstArgument.asObject();
    ASSERT_NE(heard, nullptr);
    ScriptObject* chosen = member(heard, "fileList").asObject();
    ASSERT_NE(chosen, nullptr);
    ASSERT_EQ(chosen->getLength(), 1);
    EXPECT_EQ(shown(call(chosen->getAt(0).seen().asObject(), Natives::kName)), "a.txt");
}

} // namespace
} // namespace coreplayer

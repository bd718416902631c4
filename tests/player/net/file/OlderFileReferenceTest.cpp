// The older engine's FileReference objects: the constructor's property
// table and core, the getters of an object with and without a file, the
// postData setter, the type-list rules of browse, a browse whose choice
// reaches the object's "onSelect", a download fetched from the URL its
// access check passed, and an object whose core goes with the manager.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileReferenceFixture.h"
#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/ObjectAccess.h"
#include "player/net/security/SecurityContext.h"
#include "player/core/player/RootMovieInfo.h"
#include "player/core/legacy/date/DateNatives.h"
#include "player/net/file/FileTransferRules.h"
#include "player/net/file/OlderFileReferenceNatives.h"
#include "player/net/file/OlderFileReferenceOwner.h"
#include "player/net/security/SecurityContext.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

using Natives = OlderFileReferenceNatives;

// What the object's listeners heard, each with its argument count.
std::vector<std::string> g_heard;

void recordListener(NativeCallInfo* call)
{
    g_heard.push_back(std::to_string(call->argc) + " arguments");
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
    explicit SandboxScope(const SecurityContext* context) : m_context(context) {}
    int32_t actionSwfVersion() const override { return 8; }
    const AccessContext* currentContext() const override { return m_context; }

private:
    const SecurityContext* m_context;
};

class OlderFileReferenceTest : public FileReferenceFixture {
protected:
    void SetUp() override
    {
        FileReferenceFixture::SetUp();
        g_heard.clear();
        player->security().currentContext = player->defaultSecurityContext();
    }
    void TearDown() override
    {
        for (ScriptAtom& slot : kept)
            slot.clear();
        kept.clear();
        collectNow();
        player->security().currentContext = nullptr;
        FileReferenceFixture::TearDown();
    }
    ScriptObject* newObject()
    {
        ScriptObject* object = ScriptObject::create(*player, 0);
        kept.emplace_back(ScriptAtom::undefined());
        kept.back().setObject(object);
        return object;
    }
    ScriptAtom text(const char* value) { return ScriptAtom::fromUtf8(*player, value, 8); }
    // A value's text, for comparison; "(undefined)" for undefined.
    std::string shown(ScriptAtom value)
    {
        if (value.isUndefined())
            return "(undefined)";
        char* copy = LegacyConversions::valueToCString(*player, value);
        std::string out = copy ? copy : "";
        TVgc::systemFree(copy);
        return out;
    }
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
    // A new FileReference, as its constructor makes it.
    ScriptObject* newFileReference()
    {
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
        for (const auto& [name, value] : members) {
            if (value)
                element->setVariable(player->internAtom(name), text(value), 0);
        }
        return ScriptAtom::fromObject(element);
    }
    ScriptAtom list(const std::vector<ScriptAtom>& elements)
    {
        const ScriptAtom array = ScriptAtom::newArray(*player);
        kept.push_back(ScriptAtom::undefined());
        kept.back().setObject(array.asObject());
        for (const ScriptAtom& element : elements)
            array.asObject()->push(element, 0);
        return array;
    }

    std::vector<ScriptAtom> kept;
};

TEST_F(OlderFileReferenceTest, TheConstructorInstallsThePropertiesAndMakesTheCore)
{
    ScriptObject* reference = newFileReference();
    EXPECT_EQ(reference->kind(), OlderFileReferenceOwner::kFileReferenceKind);
    FileReferenceCore* made = OlderFileReferenceOwner::coreOf(reference);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(reference->nativeData(), made);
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
    for (const uint32_t getter : {Natives::kName, Natives::kType, Natives::kSize, Natives::kModificationDate,
                                  Natives::kCreationDate, Natives::kCreator, Natives::kPostData})
        EXPECT_EQ(call(reference, getter), ScriptAtom::undefined()) << getter;

    const std::string path = folder.file("notes.txt", "twelve bytes");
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
        EXPECT_GT(*static_cast<const double*>(object->nativeData()), 0) << "milliseconds of the file's time";
    }
    // Read through the property, as script reads it.
    ScriptAtom read = ScriptAtom::undefined();
    EXPECT_TRUE(LegacyCalls::getVariable(*player, reference, player->internAtom("name"), read, 0));
    EXPECT_EQ(shown(read), "notes.txt");
}

TEST_F(OlderFileReferenceTest, PostDataIgnoresNullAndEmptyTexts)
{
    ScriptObject* reference = newFileReference();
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
    EXPECT_EQ(OlderFileReferenceOwner::coreOf(reference)->upload().postData, "c=3");
}

TEST_F(OlderFileReferenceTest, TypeListsMustBeWholeAndAgreeOnMacTypes)
{
    std::vector<ScriptAtom> many;
    for (int i = 0; i < Natives::kMaxFilters; ++i)
        many.push_back(filter("Text", "*.txt", nullptr));
    const std::vector<ScriptAtom> longest(many.begin(), many.end() - 1);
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
    for (RootMovieInfo* root : {static_cast<RootMovieInfo*>(nullptr), static_cast<RootMovieInfo*>(&newer)}) {
        player->setRootMovie(root);
        for (const auto& c : cases) {
            std::vector<host::DialogFilter> rows;
            EXPECT_EQ(Natives::readFilters(*player, c.types, rows), c.valid) << c.what << (root ? " (SWF 7)" : "");
        }
    }
    player->setRootMovie(nullptr);
    std::vector<host::DialogFilter> rows;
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
    listener->setCallHandler(recordListener);
    reference->setVariable(player->internAtom("onSelect"), ScriptAtom::fromObject(listener), 0);

    EXPECT_EQ(call(reference, Natives::kBrowse, {list({filter("A", nullptr, nullptr)})}), ScriptAtom::fromBool(false))
        << "a bad type list opens no dialog";
    EXPECT_TRUE(dialogs.shown().empty());

    const std::string path = folder.file("picked.txt", "x");
    dialogs.answerOpen({path});
    const int32_t before = player->actionLists().contexts.values().used();
    EXPECT_EQ(call(reference, Natives::kBrowse, {list({filter("Text", "*.txt", nullptr)})}),
              ScriptAtom::fromBool(true));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].filters.size(), 1u);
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
    EXPECT_EQ(call(reference, Natives::kUpload, {target}), ScriptAtom::fromBool(false)) << "no file chosen";

    FileReferenceCore* file = OlderFileReferenceOwner::coreOf(reference);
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
    EXPECT_TRUE(g_heard.empty()) << "refused before any listener";

    EXPECT_EQ(call(reference, Natives::kUpload, {text("ftp://127.0.0.1/up")}), ScriptAtom::fromBool(false));
    EXPECT_EQ(g_heard, std::vector<std::string>{"1 arguments"}) << "onIOError with the object";
    EXPECT_EQ(file->activeOperation(), FileReferenceCore::kNoOperation);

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
    player->setExecutionScope(&making);
    ScriptObject* reference = newFileReference();
    player->setExecutionScope(nullptr);
    ASSERT_EQ(reference->securityContext(), own);
    player->security().currentContext = context("http://a.test/run/movie.swf");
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
    auto own = std::make_unique<FileReferenceManager>(*player);
    ScriptObject* separate = newObject();
    separate->addNativeProperty(player->internAtom("name"), Natives::dispatch, Natives::kName, Natives::kNoSetter, 0);
    FileReferenceCore* made = OlderFileReferenceOwner::attachNewCore(*own, *separate);
    made->setPath("/tmp/kept.txt");
    own->activate(made);
    own.reset();
    EXPECT_EQ(separate->kind(), ScriptObject::kObjectKind);
    EXPECT_EQ(separate->nativeData(), nullptr);
    EXPECT_EQ(OlderFileReferenceOwner::coreOf(separate), nullptr);
    EXPECT_EQ(call(separate, Natives::kName), ScriptAtom::undefined());
    EXPECT_EQ(call(separate, Natives::kBrowse), ScriptAtom::undefined());
    ScriptAtom read = text("unchanged");
    EXPECT_TRUE(LegacyCalls::getVariable(*player, separate, player->internAtom("name"), read, 0));
    EXPECT_EQ(read, ScriptAtom::undefined());
    separate->teardown();
    EXPECT_NE(OlderFileReferenceOwner::coreOf(reference), nullptr) << "the player's manager keeps its own";
}

} // namespace
} // namespace coreplayer

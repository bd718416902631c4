/*
 * Checks how a movie's script blocks are loaded, run and tied to its characters, and how movies
 * share script environments. Each declared block supplies stub bytes and a record with a native
 * script; the core matches the stub against the published record list, queues the script, and runs
 * it when the entry scripts are run. The scripts define classes, which are then bound to
 * characters by id, and new display objects or byte arrays look that binding up. Scripts note
 * their runs in one global log, and reported errors are collected as console text in the fixture.
 * The movie itself is a double whose answers the tests set through its fields.
 */
#include <array>
#include <map>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/SpriteObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/core/vm/ScriptDomainSlots.h"
#include "player/core/vm/ScriptMovie.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/CharacterPlacer.h"
#include "player/swf/PlaceInfo.h"
#include "player/swf/ScriptThread.h"
#include "tests/player/core/DeclaredBlock.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "tools/abc/IndexHeaderWriter.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/PoolObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/TextSink.h"
#include "vm/exec/CodeContextQueries.h"
#include "vm/exec/VmDebugger.h"
#include "tests/vm/core/StringConsole.h"

namespace coreplayer {
namespace {

// What the blocks' scripts did, in order.
std::vector<std::string> bindingScriptLog;

// A script that defines the classes of its block and notes that it ran.
razuvez::Atom bindingClassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The global goes on the scope stack before the classes are defined, so that they are created
    // with it in scope.
    frame.pushScope(global->toAtom());
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        api::defineClass(frame, global->toAtom(), uint32_t(i));
    bindingScriptLog.push_back("classes");
    return razuvez::undefinedAtom;
}

razuvez::Atom bindingThrowingScript(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The note is written before the raise, so the log shows that the script was started even
    // though it never returns normally.
    bindingScriptLog.push_back("throws");
    frame.throwValue(frame.core()->internCString("script failed")->toAtom());
}

// Raises on its first run only.
razuvez::Atom bindingFlakyScript(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    bindingScriptLog.push_back("flaky");
    // The log doubles as the run counter: its size is 1 only when this script's first note is also
    // the first of the test. A test that runs another script before this one would make it succeed
    // at once.
    if (bindingScriptLog.size() == 1)
        frame.throwValue(frame.core()->internCString("first run failed")->toAtom());
    return razuvez::undefinedAtom;
}

razuvez::Atom bindingNotingScript(razuvez::VmObject*, razuvez::MethodEnv*)
{
    bindingScriptLog.push_back("notes");
    return razuvez::undefinedAtom;
}

using test::DeclaredBlock;

// Document and Clip descend from Sprite through MovieClip and can stand for the root, while
// Outline is a Shape and cannot. The method act gives a test a function object that belongs to the
// movie's code.
constexpr const char* kBindingClasses = R"(
    script movie {
        import zephyl.display.MovieClip;
        import zephyl.display.Shape;
        package {
            public class Document extends MovieClip { public function Document(); public function act():void; }
            public class Outline extends Shape { public function Outline(); }
            public class Clip extends MovieClip { public function Clip(); }
        }
    })";

// The global object of the embedded classes' script, which its domain keeps.
razuvez::VmObject* embeddedGlobal = nullptr;

// Defines Embedded over the builtin ByteArray class and Deeper over Embedded.
razuvez::Atom embeddedClassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    embeddedGlobal = global;
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    const razuvez::Atom byteArrayClass =
        frame.toplevel()->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray)->toAtom();
    razuvez::Atom base = byteArrayClass;
    // Each class becomes the base of the next, so the order of declaration matters: Embedded is
    // built over ByteArray in the first round, and Deeper over Embedded in the second.
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i) {
        razuvez::Traits* traits = frame.pool()->classAt(i)->instanceTraits();
        base = frame.newClass(i, base);
        // Stores the class on the global under its own name. Looking up Deeper as a public
        // property of the global depends on this.
        frame.initProperty(razuvez::Multiname(traits->ns(), traits->name()), global->toAtom(), base);
    }
    return razuvez::undefinedAtom;
}

constexpr const char* kEmbeddedClasses = R"(
    script embedded {
        import zephyl.utils.ByteArray;
        package {
            public class Embedded extends ByteArray { public function Embedded(); }
            public class Deeper extends Embedded { public function Deeper(); }
        }
    })";

constexpr const char* kBindingScriptOnly = "script other { package { public var x; } }";

// Stands in for a loaded movie without any movie of the player behind it, which is why its player
// movie is null. Records taken from it cannot give a sprite a timeline, and several tests rely on
// the refusal that follows.
class BindingMovie : public ScriptMovie {
public:
    PlayerMovie* playerMovie() override { return nullptr; }
    const char* url() const override { return "http://example.invalid/game.swf"; }
    int32_t apiVersion() const override { return razuvez::PoolObject::kNativeApiVersion; }
    int32_t swfVersion() const override { return version; }
    bool isRootMovie() const override { return root; }
    const char* sandboxType() const override { return sandbox; }
    bool inApplicationDefaultRecord() const override { return false; }
    ScriptDomainSlots* scriptDomain() override { return domain; }
    DisplayList* displayList() override { return list; }
    // Gives null for an id that was never added. The script sprite and script shape lookups go
    // through here too, so a movie has neither until a test adds their ids.
    SCharacter* findCharacter(uint16_t id) override
    {
        auto it = characters.find(id);
        return it == characters.end() ? nullptr : &it->second;
    }
    SCharacter* rootCharacter() override { return &rootRecord; }
    SCharacter* scriptSpriteCharacter() override { return findCharacter(SCharacter::kScriptSpriteId); }
    SCharacter* scriptShapeCharacter() override { return findCharacter(SCharacter::kScriptShapeId); }
    SCharacter* newScriptBitmapRecord() override { return nullptr; }

    void add(uint16_t id, uint8_t kind)
    {
        characters[id].id = id;
        characters[id].kind = kind;
    }

    // Tests and the core keep pointers to these records. Elements of a std::map stay where they
    // are when others are inserted, so adding characters later does not move a bound one.
    std::map<uint16_t, SCharacter> characters;
    SCharacter rootRecord;
    int32_t version = 30;
    bool root = true;
    const char* sandbox = "application";
    // Null means a movie without a security context, which is served by the application's own
    // toplevel. Set it before the first call that makes the movie's environment.
    ScriptDomainSlots* domain = nullptr;
    DisplayList* list = nullptr;
};

// Attached where a test checks the full wording of an error: reports then carry the message and
// not just the error number. It declines each exception it is asked about.
class BindingTextsDebugger : public razuvez::VmDebugger {
public:
    using razuvez::VmDebugger::VmDebugger;

    bool filterException(razuvez::ExceptionRecord*, bool) override { return false; }
};

// Collects the pools it is told about, so a test can count how many blocks got as far as being
// parsed.
class BindingPoolDebugger : public razuvez::VmDebugger {
public:
    using razuvez::VmDebugger::VmDebugger;

    bool filterException(razuvez::ExceptionRecord*, bool) override { return false; }
    void onPoolParsed(razuvez::PoolObject* pool) override { pools.push_back(pool); }

    std::vector<razuvez::PoolObject*> pools;
};

class MovieBindingTest : public PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        // The log is a global and outlives the fixture, so notes of an earlier test have to go
        // before a script can add its own.
        bindingScriptLog.clear();
        core->setConsoleStream(new (gc) razuvez::StringConsole(&lines));
        // The order puts the class block first and the noting script second, so finding the latter
        // takes a real search of the list. The embedded, flaky and empty records are left out, and
        // tests that use them publish a list of their own.
        records = {&classes.record, &scripts.record, &throwing.record};
        razuvez::kCompiledAbcRecords = {records.data(), records.size()};
    }

    void TearDown() override
    {
        // The published list only points at storage owned by the fixture or a test, so it is
        // emptied before that storage goes away. The console is detached for the same reason, as
        // it writes into a member string.
        razuvez::kCompiledAbcRecords = {};
        core->setConsoleStream(nullptr);
        PlayerVmCoreFixture::TearDown();
    }

    // With runNow the block's script is queued and runs at the next runEntryScripts. Without it
    // the block is lazy, and its script waits until a lookup needs one of its definitions.
    void load(const std::vector<uint8_t>& block, bool runNow = true)
    {
        core->handleAbcBlock(&movie, block.data(), uint32_t(block.size()), runNow);
    }

    DeclaredBlock classes{kBindingClasses, &bindingClassesScript};
    DeclaredBlock scripts{kBindingScriptOnly, &bindingNotingScript};
    DeclaredBlock throwing{"script failing { package { public var y; } }", &bindingThrowingScript};
    DeclaredBlock embedded{kEmbeddedClasses, &embeddedClassesScript};
    DeclaredBlock flaky{"script flaky { package { public var z; } }", &bindingFlakyScript};
    // Pools made from a record note themselves in it until they die.
    DeclaredBlock empty;
    std::array<const razuvez::CompiledAbcRecord*, 3> records{};
    BindingMovie movie;
    std::string lines;
};

TEST_F(MovieBindingTest, AStubNamingTheSecondRecordLoadsItsBlockAndQueuesItsScript)
{
    load(scripts.stub());
    EXPECT_EQ(lines, "");
    // Loading only queues: the script has not run at this point, and the queue is empty again
    // after the run.
    EXPECT_EQ(core->queuedEntryScripts(), 1u);
    core->runEntryScripts();
    EXPECT_EQ(bindingScriptLog, std::vector<std::string>{"notes"});
    EXPECT_EQ(core->queuedEntryScripts(), 0u);
}

TEST_F(MovieBindingTest, BlocksThatNameNoRecordAreRefused)
{
    std::vector<uint8_t> changed = scripts.stub();
    changed[23] ^= 1;
    std::vector<uint8_t> otherVersion = scripts.stub();
    otherVersion[0] = 0x11;
    otherVersion[2] = 0x10;
    std::vector<uint8_t> noScripts = empty.stub();
    // Its record is not listed: a block with no scripts needs one that is.
    const razuvez::CompiledAbcRecord* withEmpty[] = {&empty.record};
    const struct {
        const char* name;
        std::vector<uint8_t> block;
        const char* report;
    } cases[] = {
        {"an identity byte changed", changed, "VerifyError: Error #1107\n"},
        {"shorter than a version word", {0, 0, 0}, "VerifyError: Error #1107\n"},
        {"real bytecode", scripts.bytes, "VerifyError: Error #1107\n"},
        {"another version word", otherVersion, "VerifyError: Error #1042\n"},
    };
    for (const auto& entry : cases) {
        lines.clear();
        // A refusal sets the aborting flag. It is lowered for each case, so that the check below
        // sees what this block did and not what the one before left.
        player->setAborting(false);
        load(entry.block);
        EXPECT_EQ(lines, entry.report) << entry.name;
        EXPECT_TRUE(core->verifyErrorSeen()) << entry.name;
        EXPECT_TRUE(player->life().aborting) << entry.name;
        EXPECT_EQ(core->queuedEntryScripts(), 0u) << entry.name;
    }
    lines.clear();
    // With its record listed, the empty block is found and gets as far as the check for scripts,
    // which gives a different error from those above.
    razuvez::kCompiledAbcRecords = {withEmpty, 1};
    load(noScripts);
    EXPECT_EQ(lines, "VerifyError: Error #1047\n");
}

TEST_F(MovieBindingTest, AnAttachedDebuggerHearsOfEachBlockParsed)
{
    BindingPoolDebugger debugger(core);
    core->setDebugger(&debugger);
    load(scripts.stub());
    // This block is too short and is refused before a pool exists, so the debugger must have heard
    // of one pool only.
    load({0, 0, 0});
    // The debugger lives on the stack, so it is detached before the test ends.
    core->setDebugger(nullptr);
    ASSERT_EQ(debugger.pools.size(), 1u);
    EXPECT_EQ(debugger.pools[0]->scriptCount(), 1);
}

TEST_F(MovieBindingTest, ALazyBlockQueuesNothing)
{
    load(scripts.stub(), false);
    EXPECT_EQ(core->queuedEntryScripts(), 0u);
    core->runEntryScripts();
    EXPECT_TRUE(bindingScriptLog.empty());
}

TEST_F(MovieBindingTest, AThrowingEntryScriptIsReportedAndTheNextOneRuns)
{
    load(throwing.stub());
    load(scripts.stub());
    // The first script's error is written to the console and does not leave this call, so the
    // second script still gets its turn.
    core->runEntryScripts();
    EXPECT_EQ(bindingScriptLog, (std::vector<std::string>{"throws", "notes"}));
    EXPECT_EQ(lines, "script failed\n");
}

// A lookup runs a lazy block's script; when its initialiser raised, the
// next lookup runs it again rather than reading a half-made global.
TEST_F(MovieBindingTest, ADefinitionWhoseScriptFailedRunsItsScriptAgainOnTheNextLookup)
{
    const std::array<const razuvez::CompiledAbcRecord*, 1> only{&flaky.record};
    // The flaky record is not in the fixture's list, so a list holding just that one replaces it
    // until the tear-down.
    razuvez::kCompiledAbcRecords = {only.data(), only.size()};
    load(flaky.stub(), false);
    PlayerCodeContext* context = core->movieScriptEnv(&movie)->codeContext();
    razuvez::String* name = core->internCString("z");
    std::vector<std::string> outcomes;
    // The first lookup runs the script, which raises. The second runs it again and succeeds, and
    // the third finds the finished global, so three lookups leave two notes in the log.
    for (int i = 0; i < 3; ++i) {
        razuvez::Atom found = razuvez::nullObjectAtom;
        const RaisedError error = raised([&] { found = toplevel->getDefinition(context, name); });
        outcomes.push_back(error.raised ? error.text
                                        : razuvez::StringUtf8View(core->convertToString(found)).c_str());
    }
    EXPECT_EQ(outcomes, (std::vector<std::string>{"first run failed", "null", "null"}));
    EXPECT_EQ(bindingScriptLog, (std::vector<std::string>{"flaky", "flaky"})) << "run again once, then kept";
}

TEST_F(MovieBindingTest, TheDocumentClassBindsTheRootWhenItIsASprite)
{
    load(classes.stub());
    core->runEntryScripts();
    // Character id 0 stands for the movie's root, so the class is bound to the root record and not
    // to an entry of the character map.
    ASSERT_TRUE(core->bindSymbolClass(&movie, 0, "Document")) << lines;
    MovieScriptEnv* env = core->movieScriptEnv(&movie);
    razuvez::VmObject* documentClass = env->classOfCharacter(&movie.rootRecord);
    ASSERT_NE(documentClass, nullptr);
    // The binding is kept in both directions: from the character to its class, and from the
    // class's instance traits back to the character.
    EXPECT_EQ(env->characterOfClass(static_cast<razuvez::ClassClosure*>(documentClass)->instanceTraits()), &movie.rootRecord);
    EXPECT_FALSE(player->life().aborting);

    // A second binding of the same character reports success but changes nothing, so a caller
    // cannot take true to mean that its class is the one in place.
    EXPECT_TRUE(core->bindSymbolClass(&movie, 0, "Clip"));
    EXPECT_EQ(env->classOfCharacter(&movie.rootRecord), documentClass) << "the first class stays";
}

TEST_F(MovieBindingTest, ADocumentClassThatIsNoSpriteAbortsThePlayer)
{
    load(classes.stub());
    core->runEntryScripts();
    BindingTextsDebugger debugger(core);
    core->setDebugger(&debugger);
    EXPECT_FALSE(core->bindSymbolClass(&movie, 0, "Outline"));
    core->setDebugger(nullptr);
    // With a debugger attached more text may follow the message, so just the first line is
    // compared.
    EXPECT_EQ(lines.substr(0, lines.find('\n')),
              "TypeError: Error #2023: Class Outline must inherit from Sprite to link to the root.");
    EXPECT_TRUE(player->life().aborting);
    // The failed binding must not leave the class behind on the root.
    EXPECT_EQ(core->movieScriptEnv(&movie)->classOfCharacter(&movie.rootRecord), nullptr);
}

TEST_F(MovieBindingTest, CharactersTakeClassesOfTheKindsThatHaveThem)
{
    load(classes.stub());
    core->runEntryScripts();
    movie.add(5, SCharacter::kSound);
    movie.add(8, 8);
    movie.add(6, SCharacter::kSprite);
    MovieScriptEnv* env = core->movieScriptEnv(&movie);

    // The class is a MovieClip and the character a sound, yet the binding is accepted: unlike for
    // the root, no fitting base class is demanded here.
    EXPECT_TRUE(core->bindSymbolClass(&movie, 5, "Clip"));
    EXPECT_NE(env->classOfCharacter(&movie.characters[5]), nullptr);
    EXPECT_FALSE(player->life().aborting);

    BindingTextsDebugger debugger(core);
    core->setDebugger(&debugger);
    // A character of this kind can have no class at all. The movie counts as invalid data, which
    // aborts the player, and nothing is bound.
    EXPECT_FALSE(core->bindSymbolClass(&movie, 8, "Clip"));
    core->setDebugger(nullptr);
    EXPECT_EQ(lines.substr(0, lines.find('\n')),
              "InvalidSWFError: Error #2136: The SWF file http://example.invalid/game.swf contains invalid data.");
    EXPECT_TRUE(player->life().aborting);
    EXPECT_EQ(env->classOfCharacter(&movie.characters[8]), nullptr);
}

TEST_F(MovieBindingTest, AnIdThatNamesNoCharacterBindsNothing)
{
    load(classes.stub());
    core->runEntryScripts();
    // An unknown id is no error: the call succeeds, reports nothing and leaves the player running.
    // In particular it does not fall back to the root.
    EXPECT_TRUE(core->bindSymbolClass(&movie, 77, "Outline"));
    EXPECT_EQ(lines, "");
    EXPECT_FALSE(player->life().aborting);
    EXPECT_EQ(core->movieScriptEnv(&movie)->classOfCharacter(&movie.rootRecord), nullptr);
}

TEST_F(MovieBindingTest, CallbacksAnswerTheCodeContextOfTheMovieThatDefinedThem)
{
    load(classes.stub());
    core->runEntryScripts();
    ASSERT_TRUE(core->bindSymbolClass(&movie, 0, "Document"));
    razuvez::CodeContext* context = core->movieScriptEnv(&movie)->codeContext();
    auto* documentClass = static_cast<razuvez::ClassClosure*>(core->movieScriptEnv(&movie)->classOfCharacter(&movie.rootRecord));
    razuvez::VmObject* document = documentClass->createInstance();
    // Reading a method as a property yields a function object, which is what the function queries
    // below are asked about.
    const razuvez::Atom act = toplevel->getPublicProperty(document->toAtom(), core->internCString("act"));
    razuvez::VmObject* method = razuvez::atomObject(act);
    razuvez::Atom noArguments[1] = {razuvez::nullObjectAtom};
    razuvez::VmObject* shape = razuvez::atomObject(toplevel->apiClass(482)->construct(0, noArguments));

    // The two queries divide the objects between them. The function query answers for the method
    // and gives null for the instance, the object query does the reverse, and both the type test
    // and the object query accept null.
    EXPECT_TRUE(razuvez::isFunctionObject(core, method));
    EXPECT_FALSE(razuvez::isFunctionObject(core, document));
    EXPECT_FALSE(razuvez::isFunctionObject(core, nullptr));
    EXPECT_EQ(razuvez::functionCodeContext(core, method), context);
    EXPECT_EQ(razuvez::functionCodeContext(core, document), nullptr);
    EXPECT_EQ(razuvez::objectCodeContext(core, document), context);
    EXPECT_EQ(razuvez::objectCodeContext(core, method), nullptr);
    EXPECT_EQ(razuvez::objectCodeContext(core, shape), nullptr) << "library classes run for their caller";
    EXPECT_EQ(razuvez::objectCodeContext(core, nullptr), nullptr);
}

TEST_F(MovieBindingTest, BuiltinObjectsAnswerTheBuiltinContextOfTheirToplevel)
{
    // The domain is set before the toplevel is asked for; with none, the movie would get the
    // application's toplevel and the loop below would visit the same one twice.
    movie.domain = ScriptDomainSlots::create(gc);
    PlayerToplevel* domainToplevel = core->toplevelForMovie(&movie);
    ASSERT_NE(domainToplevel, toplevel);
    razuvez::CodeContext* seen = nullptr;
    for (PlayerToplevel* owner : {toplevel, domainToplevel}) {
        // The first slot is the receiver and is not counted, so the argument count passed with
        // this array is 1.
        razuvez::Atom argv[2] = {razuvez::nullObjectAtom, core->internCString("built in")->toAtom()};
        razuvez::VmObject* error = razuvez::atomObject(owner->builtinClass(razuvez::Toplevel::kErrorClass)->construct(1, argv));
        razuvez::VmObject* method =
            razuvez::atomObject(owner->getPublicProperty(error->toAtom(), core->internCString("toString")));
        razuvez::CodeContext* context = razuvez::objectCodeContext(core, error);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(razuvez::functionCodeContext(core, method), context);
        EXPECT_EQ(context->domainEnv(), owner->abcEnv()->domainEnv()) << "the builtin domain's environment";
        EXPECT_EQ(PlayerCodeContext::from(context)->movie(), owner->ownerMovie());
        EXPECT_EQ(PlayerCodeContext::from(context)->playerFlags()->playerMask(), PlayerCompatibilityFlags::playerMaskFor(29));
        EXPECT_NE(context, owner->codeContext());
        // In the first round the remembered context is still null. In the second it is the
        // application's, so the comparison then shows that the domain's toplevel did not reuse it.
        EXPECT_NE(context, seen) << "each toplevel has a builtin block of its own";
        seen = context;
    }
}

TEST_F(MovieBindingTest, AMissingClassIsAReferenceError)
{
    load(classes.stub());
    core->runEntryScripts();
    // The failed lookup does not raise into the caller: it is written to the console, and the
    // result is false.
    EXPECT_FALSE(core->bindSymbolClass(&movie, 0, "game.Missing"));
    EXPECT_EQ(lines, "ReferenceError: Error #1014\n");
}

TEST_F(MovieBindingTest, TheRootMoviesBlockNotesWhetherItIsOfSwf10OrLater)
{
    struct Case {
        int32_t version;
        bool root;
        bool noted;
    };
    // A later movie's blocks leave what the root movie noted.
    for (const Case& step : {Case{9, true, false}, Case{10, true, true}, Case{9, false, true}, Case{38, true, true}}) {
        movie.version = step.version;
        movie.root = step.root;
        load(scripts.stub(), false);
        EXPECT_EQ(core->rootMovieSwf10OrLater(), step.noted) << "version " << step.version;
    }
}

TEST_F(MovieBindingTest, SandboxPermissionsFollowTheCallingMoviesSandbox)
{
    RuntimeHost host("/app", "");
    core->setAppHost(&host);
    struct Case {
        const char* sandbox;
        const char* permission;
        const char* raised;
    };
    // An empty expectation means that nothing is raised. The application sandbox may read files
    // but not use the clipboard, the runtime sandbox may use the clipboard, and the remote one may
    // not read files.
    for (const Case& check : {Case{"application", "fileRead", ""}, Case{"application", "clipboard", "SecurityError: clipboard"},
                              Case{"runtime", "clipboard", ""}, Case{"remote", "fileRead", "SecurityError: fileRead"}}) {
        movie.sandbox = check.sandbox;
        const RaisedError error = raised([&] {
            // Makes the movie's code the running code for this call, since the permission is
            // judged by the movie that is calling.
            CodeContextScope scope(core, core->movieScriptEnv(&movie)->codeContext());
            core->checkSandboxPermission(core->internCString(check.permission));
        });
        EXPECT_EQ(error.text, check.raised) << check.sandbox << " " << check.permission;
    }
    // No scope is open here, so there is no calling movie to judge by, and the check raises a
    // general error that names no permission.
    const RaisedError outside = raised([&] { core->checkSandboxPermission(core->internCString("fileRead")); });
    EXPECT_EQ(outside.text, "SecurityError: Error #2000");
    // The host is a local object, so the core has to let go of it before the test returns.
    core->setAppHost(nullptr);
}

TEST_F(MovieBindingTest, EachDisplayListGetsAStageAndTheFirstIsTheCores)
{
    DisplayList* first = DisplayList::create(player);
    DisplayList* second = DisplayList::create(player);
    razuvez::VmObject* stages[2] = {};
    const RaisedError error = raised([&] {
        PlayerCodeContext* context = core->movieScriptEnv(&movie)->codeContext();
        stages[0] = core->createStageObject(context, first);
        stages[1] = core->createStageObject(context, second);
    });
    ASSERT_FALSE(error.raised) << error.text;
    razuvez::VmObject* stageClass = toplevel->apiClass(api::classes::zephyl_display_Stage);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(toplevel->instanceOf(stages[i]->toAtom(), stageClass->toAtom()), razuvez::trueAtom);
    EXPECT_NE(stages[0], stages[1]);
    EXPECT_EQ(first->rootNode()->getScriptObject(), stages[0]);
    EXPECT_EQ(second->rootNode()->getScriptObject(), stages[1]);
    // Making the second stage does not replace the first as the core's own, although each display
    // list's root node has its own stage object.
    EXPECT_EQ(core->stage(), stages[0]);
}

TEST_F(MovieBindingTest, PlacementMetadataIsTheObjectThatEndsTheTagAndANewNodeKeepsIt)
{
    // An anonymous dynamic object {a: 1}; the integer 5; an object marker cut short.
    const std::vector<uint8_t> object = {0x0a, 0x0b, 0x01, 0x03, 'a', 0x04, 0x01, 0x01};
    const std::vector<uint8_t> integer = {0x04, 0x05};
    const std::vector<uint8_t> cut = {0x0a};
    PlaceInfo info;
    core->decodePlacementMetadata(&movie, info, object.data(), uint32_t(object.size()));
    auto* metadata = static_cast<razuvez::VmObject*>(info.metadata);
    ASSERT_NE(metadata, nullptr);
    // Reads the decoded property back through script, which shows that the metadata is a usable
    // object and not merely a non-null pointer.
    EXPECT_EQ(toplevel->getPublicProperty(metadata->toAtom(), core->internCString("a")), core->atomFromInt32(1));
    movie.add(3, SCharacter::kShape);
    MATRIX::setIdentity(info.matrix, player);
    info.character = movie.findCharacter(3);
    SObject* node = CharacterPlacer::placeCharacter(player, nullptr, info);
    ASSERT_NE(node, nullptr);
    // The node holds the very object that was decoded, not a copy of it.
    EXPECT_EQ(node->aux().placementMetadata, metadata);
    // Neither input leaves metadata behind: the first holds a value that is no object, and the
    // second ends too early. The decoding failure goes to the console and does not reach the
    // caller.
    for (const std::vector<uint8_t>* bytes : {&integer, &cut}) {
        PlaceInfo other;
        core->decodePlacementMetadata(&movie, other, bytes->data(), uint32_t(bytes->size()));
        EXPECT_EQ(other.metadata, nullptr);
    }
    EXPECT_NE(lines.find("Error #2030"), std::string::npos) << lines;
}

TEST_F(MovieBindingTest, ScriptMadeDisplayObjectsGetPlacedNodes)
{
    auto* spriteClass = static_cast<razuvez::ClassClosure*>(toplevel->apiClass(api::classes::zephyl_display_Sprite));
    razuvez::VmObject* sprite = spriteClass->createInstance();
    movie.add(3, SCharacter::kShape);
    SObject* parent = SObject::create(player);
    // Called before any scope is open, so no movie can be found to supply a record, and the result
    // is null and not an error.
    SObject* outside = core->createDisplayObjectForClass(sprite, nullptr, nullptr);
    SObject* noSprite = nullptr;
    SObject* shape = nullptr;
    SObject* timelineLess = nullptr;
    {
        CodeContextScope scope(core, core->movieScriptEnv(&movie)->codeContext());
        noSprite = core->createDisplayObjectForClass(sprite, nullptr, nullptr);
        // With a record given, the script sprite is not needed. The node takes the parent passed
        // in, the script object, and the depth that marks nodes inserted by script.
        shape = core->createDisplayObjectForClass(sprite, movie.findCharacter(3), parent);
        // Has to be checked before the next step, because placing a sprite without a timeline
        // raises the aborting flag that the end of the test expects.
        EXPECT_FALSE(player->life().aborting);
        movie.add(SCharacter::kScriptSpriteId, SCharacter::kSprite);
        timelineLess = core->createDisplayObjectForClass(sprite, nullptr, nullptr);
    }
    EXPECT_EQ(outside, nullptr) << "no movie's code runs";
    EXPECT_EQ(noSprite, nullptr) << "the movie has no script sprite";
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->parent(), parent);
    EXPECT_EQ(shape->getScriptObject(), sprite);
    EXPECT_EQ(shape->depth(), SObject::kInsertedByScriptDepth);
    // The double's records belong to no movie: the sprite gets no timeline.
    ASSERT_NE(timelineLess, nullptr);
    EXPECT_EQ(timelineLess->character(), movie.findCharacter(SCharacter::kScriptSpriteId));
    EXPECT_TRUE(player->life().aborting);
}

// A sprite class finds the sprite bound to it, or none, and its node shows
// that or the movie's script sprite. The double's records belong to no
// movie, so the nodes get no timeline: new of the class then refuses them.
TEST_F(MovieBindingTest, NewOfASpriteClassPlacesANodeOfItsBoundSpriteOrOfTheMoviesScriptSprite)
{
    load(classes.stub());
    core->runEntryScripts();
    movie.add(5, SCharacter::kSprite);
    movie.add(SCharacter::kScriptSpriteId, SCharacter::kSprite);
    ASSERT_TRUE(core->bindSymbolClass(&movie, 5, "Clip")) << lines;
    // From here on this array hides the fixture's block of the same name, so the block has to be
    // loaded first. Its entries pair up with the records below: Clip shows character 5, and
    // Sprite, which is bound to nothing, shows the script sprite.
    razuvez::VmObject* classes[2] = {core->movieScriptEnv(&movie)->classOfCharacter(&movie.characters[5]),
                                     toplevel->apiClass(api::classes::zephyl_display_Sprite)};
    const SCharacter* shown[2] = {&movie.characters[5], &movie.characters[SCharacter::kScriptSpriteId]};
    for (int i = 0; i < 2; ++i) {
        auto* classObject = static_cast<razuvez::ClassClosure*>(classes[i]);
        razuvez::VmObject* made = classObject->createInstance();
        SObject* node = nullptr;
        const RaisedError error = raised([&] {
            CodeContextScope scope(core, core->movieScriptEnv(&movie)->codeContext());
            // Finds character 5 for Clip and null for Sprite. Passing the null on is what makes
            // the core fall back to the movie's script sprite.
            SCharacter* bound = toplevel->findSymbolForClass(classObject->instanceTraits(), SCharacter::kSprite);
            node = core->createDisplayObjectForClass(made, bound, nullptr);
        });
        ASSERT_FALSE(error.raised) << error.text;
        ASSERT_NE(node, nullptr) << i;
        EXPECT_EQ(node->character(), shown[i]) << i;
        EXPECT_EQ(node->getScriptObject(), made) << i;
        // Placing the node has already raised the flag for want of a timeline. It is lowered here,
        // so that the last check is about the construct call alone.
        player->setAborting(false);
        const RaisedError refused = raised([&] {
            CodeContextScope scope(core, core->movieScriptEnv(&movie)->codeContext());
            razuvez::Atom argv[1] = {classes[i]->toAtom()};
            // Takes the whole path of a script's new, unlike the separate steps above, so the
            // missing timeline comes back as an error raised to the caller.
            classes[i]->construct(0, argv);
        });
        EXPECT_EQ(refused.text, "InvalidSWFError: Error #2136") << i;
        EXPECT_TRUE(player->life().aborting) << i;
    }
}

TEST_F(MovieBindingTest, InstancesOfAClassBoundToBinaryDataStartWithACopyOfItsBytes)
{
    const std::array<const razuvez::CompiledAbcRecord*, 1> only{&embedded.record};
    razuvez::kCompiledAbcRecords = {only.data(), only.size()};
    load(embedded.stub());
    // Has to run before the binding and the lookup of Deeper: the script defines both classes and
    // sets the global pointer used below.
    core->runEntryScripts();
    static const uint8_t kBytes[] = {1, 2, 3, 250};
    movie.add(9, SCharacter::kBinaryData);
    // The record takes a bare pointer and a length, so the bytes are static and outlive the
    // movie's use of them.
    movie.characters[9].data = kBytes;
    movie.characters[9].dataLength = sizeof kBytes;
    ASSERT_TRUE(core->bindSymbolClass(&movie, 9, "Embedded")) << lines;
    MovieScriptEnv* env = core->movieScriptEnv(&movie);

    std::vector<std::vector<uint8_t>> contents;
    const RaisedError error = raised([&] {
        razuvez::VmObject* bound = env->classOfCharacter(&movie.characters[9]);
        // Deeper has no binding of its own. Its instances get the bytes because the search goes on
        // to the class it extends.
        razuvez::VmObject* deeper =
            razuvez::atomObject(toplevel->getPublicProperty(embeddedGlobal->toAtom(), core->internLatin1("Deeper")));
        razuvez::VmObject* plain = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
        for (razuvez::VmObject* classObject : {bound, deeper, plain}) {
            razuvez::Atom argv[1] = {classObject->toAtom()};
            auto* made = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(classObject->construct(0, argv)));
            razuvez::ByteArray& array = made->byteArray();
            const uint8_t* data = array.dataPointer();
            // Copies the contents out at once, so the comparisons after the error check do not
            // touch the script objects.
            contents.emplace_back(data, data + array.length());
        }
    });
    ASSERT_FALSE(error.raised) << error.text;
    const std::vector<uint8_t> expected(std::begin(kBytes), std::end(kBytes));
    ASSERT_EQ(contents.size(), 3u);
    EXPECT_EQ(contents[0], expected) << "the bound class";
    EXPECT_EQ(contents[1], expected) << "a subclass of it";
    EXPECT_TRUE(contents[2].empty()) << "ByteArray itself";
}

// ---- Security domains ---------------------------------------------------------------------

TEST_F(MovieBindingTest, TheMoviesOfOneSecurityDomainShareItsToplevelAndDomain)
{
    ScriptDomainSlots* first = ScriptDomainSlots::create(gc);
    ScriptDomainSlots* second = ScriptDomainSlots::create(gc);
    BindingMovie sibling;
    BindingMovie stranger;
    BindingMovie unplaced;
    // Two movies share the first domain, one has the second, and the last has none. These are the
    // three situations in which a toplevel is chosen below.
    movie.domain = sibling.domain = first;
    stranger.domain = second;
    sibling.root = stranger.root = unplaced.root = false;

    PlayerToplevel* shared = core->toplevelForMovie(&movie);
    PlayerToplevel* other = core->toplevelForMovie(&stranger);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(core->toplevelForMovie(&sibling), shared);
    EXPECT_EQ(first->toplevel(), shared);
    EXPECT_NE(other, shared);
    EXPECT_NE(shared, toplevel) << "the application's toplevel serves no domain";
    EXPECT_EQ(core->toplevelForMovie(&unplaced), toplevel) << "a movie without a security context";

    MovieScriptEnv* movieEnv = core->movieScriptEnv(&movie);
    MovieScriptEnv* siblingEnv = core->movieScriptEnv(&sibling);
    EXPECT_EQ(movieEnv->domainEnv(), first->domainEnv());
    EXPECT_EQ(siblingEnv->domainEnv(), first->domainEnv());
    // Sharing goes as far as the domain environment. Each movie still has its own code context, by
    // which running code can be traced to its movie.
    EXPECT_NE(siblingEnv->codeContext(), movieEnv->codeContext());
    EXPECT_NE(core->movieScriptEnv(&stranger)->domainEnv(), first->domainEnv());
    EXPECT_EQ(first->domainEnv()->toplevel(), shared);
    // Each toplevel has classes of its own.
    EXPECT_NE(shared->apiClass(api::classes::zephyl_display_Sprite), other->apiClass(api::classes::zephyl_display_Sprite));
    EXPECT_NE(shared->builtinClass(razuvez::Toplevel::kErrorClass), toplevel->builtinClass(razuvez::Toplevel::kErrorClass));
}

TEST_F(MovieBindingTest, AMoviesCodeRunsInItsDomainsToplevel)
{
    ScriptDomainSlots* first = ScriptDomainSlots::create(gc);
    ScriptDomainSlots* second = ScriptDomainSlots::create(gc);
    BindingMovie stranger;
    movie.domain = first;
    stranger.domain = second;
    stranger.root = false;
    load(classes.stub());
    const std::vector<uint8_t> block = classes.stub();
    // The load helper serves the fixture's movie only, so the same block is passed to the core
    // directly for the second movie. Both scripts are queued and run together below.
    core->handleAbcBlock(&stranger, block.data(), uint32_t(block.size()), true);
    core->runEntryScripts();
    ASSERT_TRUE(core->bindSymbolClass(&movie, 0, "Document")) << lines;
    ASSERT_TRUE(core->bindSymbolClass(&stranger, 0, "Document")) << lines;
    razuvez::VmObject* mine = core->movieScriptEnv(&movie)->classOfCharacter(&movie.rootRecord);
    razuvez::VmObject* theirs = core->movieScriptEnv(&stranger)->classOfCharacter(&stranger.rootRecord);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    // One block and one class name give two separate classes, each belonging to the toplevel of
    // the domain whose movie loaded it.
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(mine->toplevel(), first->toplevel());
    EXPECT_EQ(theirs->toplevel(), second->toplevel());
}

TEST_F(MovieBindingTest, TheFirstMovieOfADomainOnADisplayListMakesTheCoresStage)
{
    DisplayList* shown = DisplayList::create(player);
    BindingMovie outside;
    outside.list = shown;
    movie.domain = ScriptDomainSlots::create(gc);
    PlayerToplevel* domainToplevel = nullptr;
    const RaisedError error = raised([&] {
        // Asking for a toplevel can also make the stage, but only for a movie with both a domain
        // and a display list. This one has a list and no domain; the next has a domain and no
        // list.
        core->toplevelForMovie(&outside);
        EXPECT_EQ(core->stage(), nullptr) << "a movie without a security context";
        domainToplevel = core->toplevelForMovie(&movie);
        EXPECT_EQ(core->stage(), nullptr) << "a movie on no display list";
        movie.list = shown;
        // The toplevel already exists and is returned unchanged, yet the call still makes the
        // stage now that the movie is on a list.
        EXPECT_EQ(core->toplevelForMovie(&movie), domainToplevel);
    });
    ASSERT_FALSE(error.raised) << error.text;
    ASSERT_NE(core->stage(), nullptr) << "a movie of a domain whose toplevel exists";
    EXPECT_EQ(shown->rootNode()->getScriptObject(), core->stage());
    razuvez::VmObject* stageClass = domainToplevel->apiClass(api::classes::zephyl_display_Stage);
    EXPECT_EQ(domainToplevel->instanceOf(core->stage()->toAtom(), stageClass->toAtom()), razuvez::trueAtom);
}

TEST_F(MovieBindingTest, AStageIsMadeWithTheDomainsToplevelAndOnlyWhileTheCoreHasNone)
{
    DisplayList* first = DisplayList::create(player);
    DisplayList* second = DisplayList::create(player);
    BindingMovie stranger;
    movie.domain = ScriptDomainSlots::create(gc);
    stranger.domain = ScriptDomainSlots::create(gc);
    movie.list = first;
    stranger.list = second;
    stranger.root = false;
    PlayerToplevel* domainToplevel = nullptr;
    const RaisedError error = raised([&] {
        domainToplevel = core->toplevelForMovie(&movie);
        // The core has a stage by now, so this call makes a toplevel but no second stage, and the
        // other list's root node stays without a script object.
        core->toplevelForMovie(&stranger);
    });
    ASSERT_FALSE(error.raised) << error.text;
    ASSERT_NE(core->stage(), nullptr);
    EXPECT_EQ(first->rootNode()->getScriptObject(), core->stage());
    EXPECT_EQ(core->stage()->toplevel(), domainToplevel);
    EXPECT_EQ(second->rootNode()->getScriptObject(), nullptr);
}

TEST_F(MovieBindingTest, AResetDropsTheScriptEnvironmentOfDomainsNotMarkedToKeepIt)
{
    ScriptDomainSlots* kept = ScriptDomainSlots::create(gc);
    ScriptDomainSlots* dropped = ScriptDomainSlots::create(gc);
    // The mark protects a domain from the full reset below, while the other domain is emptied by
    // it.
    kept->setKeptOverReset(true);
    BindingMovie keeper;
    keeper.domain = kept;
    movie.domain = dropped;
    PlayerToplevel* keptToplevel = core->toplevelForMovie(&keeper);
    PlayerToplevel* droppedToplevel = core->toplevelForMovie(&movie);

    // Run first, with both domains filled, to show that this form of reset spares even the
    // unmarked domain.
    player->resetPlayer(false);
    EXPECT_EQ(dropped->toplevel(), droppedToplevel) << "a reset that keeps the security state";
    player->resetPlayer(true);
    EXPECT_EQ(kept->toplevel(), keptToplevel);
    EXPECT_EQ(dropped->toplevel(), nullptr);
    EXPECT_EQ(dropped->domainEnv(), nullptr);

    BindingMovie next;
    next.domain = dropped;
    // The emptied domain remains usable: the next movie placed in it fills it with a new toplevel.
    PlayerToplevel* fresh = core->toplevelForMovie(&next);
    EXPECT_NE(fresh, nullptr);
    EXPECT_NE(fresh, droppedToplevel);
}

TEST_F(MovieBindingTest, ADestroyedCoreLeavesNothingOfItsOwnInTheDomains)
{
    ScriptDomainSlots* domain = ScriptDomainSlots::create(gc);
    // With the mark set, the reset rule would spare this domain, so the empty slots at the end
    // come from the core's destruction.
    domain->setKeptOverReset(true);
    movie.domain = domain;
    ASSERT_NE(core->toplevelForMovie(&movie), nullptr);
    core->setConsoleStream(nullptr);
    // The player lets go of the core before it is deleted, so it does not hold a dead pointer in
    // between.
    player->setVmCore(nullptr);
    delete core;
    // Puts a working core, toplevel and console back, because the tear-down still uses the core
    // after the test body.
    core = new PlayerVmCore(player, false);
    player->setVmCore(core);
    toplevel = startToplevel();
    core->setConsoleStream(new (gc) razuvez::StringConsole(&lines));
    EXPECT_EQ(domain->toplevel(), nullptr);
    EXPECT_EQ(domain->domainEnv(), nullptr);
}

// A loaded movie's root record is shown through a copy that the node owns:
// a new instance of its document class does not take the record itself.
TEST_F(MovieBindingTest, NewOfTheDocumentClassOfALoadedMoviePlacesAPrivateCopyOfItsRoot)
{
    load(classes.stub());
    core->runEntryScripts();
    // Kind and id are changed before the binding and turn the plain root into that of a loaded
    // movie, the case in which the record is copied.
    movie.rootRecord.kind = SCharacter::kMovieRoot;
    movie.rootRecord.id = SCharacter::kLoadedRootId;
    ASSERT_TRUE(core->bindSymbolClass(&movie, 0, "Document")) << lines;
    MovieScriptEnv* env = core->movieScriptEnv(&movie);
    razuvez::VmObject* clipClass = env->classOfCharacter(&movie.rootRecord);
    ASSERT_NE(clipClass, nullptr);
    auto* classObject = static_cast<razuvez::ClassClosure*>(clipClass);
    SObject* node = nullptr;
    const RaisedError error = raised([&] {
        CodeContextScope scope(core, env->codeContext());
        SCharacter* bound = toplevel->findSymbolForClass(classObject->instanceTraits(), SCharacter::kSprite);
        node = core->createDisplayObjectForClass(classObject->createInstance(), bound, nullptr);
    });
    ASSERT_FALSE(error.raised) << error.text;
    ASSERT_NE(node, nullptr);
    const SCharacter* shown = node->character();
    // The lookup has found the movie's own record, so a different address here means that the copy
    // was made while the node was placed.
    EXPECT_NE(shown, &movie.rootRecord);
    EXPECT_EQ(shown->kind, SCharacter::kMovieRoot);
    EXPECT_EQ(shown->id, SCharacter::kLoadedRootId);
    EXPECT_TRUE(shown->charFlags & SCharacter::kOwnedByNode);
    // Ownership is marked on both sides, on the copied record and on the node.
    EXPECT_TRUE(node->hasFlags(SObject::kOwnsCharacter));
    // The environment knows the class by the original record. The copy is not entered there, so
    // asking about it finds no class.
    EXPECT_FALSE(env->characterHasClass(shown));
    EXPECT_FALSE(movie.rootRecord.charFlags & SCharacter::kOwnedByNode) << "the movie's record is untouched";
}

} // namespace
} // namespace coreplayer

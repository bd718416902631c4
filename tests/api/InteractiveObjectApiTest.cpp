// An interactive object's switches and soft keyboard as script sees them,
// and the input-method bridge driving a script client of the test's block:
// a sprite placed on a shown display list whose input-method state the
// test sets.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/InteractiveObjectObject.h"
#include "api/display/MenuItemObject.h"
#include "api/events/EventObject.h"
#include "host/ime/ImeState.h"
#include "host/ime/SoftKeyboardController.h"
#include "host/menu/Menu.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/QueuedActions.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/EventTestSupport.h"
#include "tests/player/core/DeclaredBlock.h"
#include "tests/player/display/NodeLookup.h"
#include "tests/player/display/RecordingRichEdit.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api::interactive_object_test {
namespace {

using razuvez::Atom;

// What one client of the test answers, and what it was asked.
struct ClientScript {
    // Calls in the order they arrived, each with its arguments as text, so that a test can compare
    // the whole conversation at once.
    std::vector<std::string> calls;
    // Makes the members of the input-method protocol raise instead of answering. The listener
    // function does not look at it.
    bool raises = false;
    Atom textInRange = razuvez::nullObjectAtom;
    Atom bounds = razuvez::nullObjectAtom;
    // Kept as atoms so that a test can answer with values of the wrong type too. The default is
    // true, so a false answer has to come from the test or from a failed call.
    Atom vertical = razuvez::trueAtom;
    int32_t anchor = 0;
    int32_t active = 0;
    int32_t compositionStart = 0;
    int32_t compositionEnd = 0;
    // A listener's work, given the event.
    std::function<void(EventObject*)> onEvent;
};

class InteractiveObjectApiTest;
// The client's members are plain functions that receive no test, so they reach the scripts through
// this pointer. It is set from SetUp until TearDown.
InteractiveObjectApiTest* runningInteractiveTest = nullptr;
// Filled in when the block's script runs and reset for every test, because the class belongs to
// that test's core.
Atom imeClientClassAtom = razuvez::undefinedAtom;

// The declaration gives script the names and signatures only; ImeClientBlock binds the bodies by
// name. A member renamed here without its entry in that table is no longer bound to its function.
constexpr const char* kImeClientClass = R"(
    script movie {
        import zephyl.events.Event;
        package {
            public class ImeClient {
                public function ImeClient();
                public function updateComposition(text:Object, attributes:Object, start:Object, end:Object):Object;
                public function confirmComposition(text:Object, preserveSelection:Object):Object;
                public function getTextBounds(start:Object, end:Object):Object;
                public function selectRange(anchor:Object, active:Object):Object;
                public function getTextInRange(start:Object, end:Object):Object;
                public function get compositionStartIndex():Object;
                public function get compositionEndIndex():Object;
                public function get selectionAnchorIndex():Object;
                public function get selectionActiveIndex():Object;
                public function get verticalTextLayout():Object;
                public function on(e:Event):Object;
            }
        }
    })";

// Runs as the block's script. It defines class 0 with the global object on the scope stack and
// keeps the class, which newClient constructs later.
Atom defineImeClientClass(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    imeClientClassAtom = defineClass(frame, global->toAtom(), 0);
    return razuvez::undefinedAtom;
}

// Declared ahead because the members below need them, while their bodies need the complete
// fixture.
ClientScript& scriptOf(razuvez::VmObject* self);
std::string textOf(razuvez::VmCore* core, Atom value);

// A raising client raises before anything of its own needs freeing: the
// error leaves by a long jump.
void raiseIfAsked(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    // Runs before the call is recorded, so a raising client leaves no trace in calls.
    if (scriptOf(self).raises)
        env->toplevel()->throwError(2004);
}

// The member's call is recorded with its arguments.
Atom answer(razuvez::VmObject* self, const std::string& call, Atom value)
{
    // Every answer of the protocol comes through here, which keeps the log in the order of the
    // questions.
    scriptOf(self).calls.push_back(call);
    return value;
}

Atom updateComposition(razuvez::VmObject* self, Atom text, Atom ranges, Atom start, Atom end, razuvez::MethodEnv* env)
{
    // Has to come before the strings below are built: the long jump of a raised error would skip
    // their destructors.
    raiseIfAsked(self, env);
    razuvez::VmCore* core = env->core();
    // "none" tells missing ranges from an empty array, which is described as an empty text.
    std::string described = "none";
    if (!razuvez::isNullOrUndefined(ranges)) {
        described.clear();
        razuvez::Toplevel* toplevel = env->toplevel();
        const int32_t count = int32_t(core->convertToUint32(toplevel->getPublicProperty(ranges, core->internCString("length"))));
        // Each range becomes its four fields with a comma after each and a semicolon at the end: a
        // selected clause from 0 to 2 reads "0,2,true,false,;".
        for (int32_t i = 0; i < count; ++i) {
            const Atom range = razuvez::atomObject(ranges)->getByAtom(razuvez::intAtom(i));
            for (const char* field : {"relativeStart", "relativeEnd", "selected", "converted"})
                described += textOf(core, toplevel->getPublicProperty(range, core->internCString(field))) + ",";
            described += ";";
        }
    }
    // The full record of text "ka" with that one range and the positions 0 and 2 is "update ka
    // 0,2,true,false,; 0-2".
    return answer(self,
                  "update " + textOf(core, text) + " " + described + " " + textOf(core, start) + "-" + textOf(core, end),
                  razuvez::undefinedAtom);
}

Atom confirmComposition(razuvez::VmObject* self, Atom text, Atom preserve, razuvez::MethodEnv* env)
{
    raiseIfAsked(self, env);
    return answer(self, "confirm " + textOf(env->core(), text) + " " + textOf(env->core(), preserve),
                  razuvez::undefinedAtom);
}

Atom getTextBounds(razuvez::VmObject* self, Atom, Atom, razuvez::MethodEnv* env)
{
    raiseIfAsked(self, env);
    // The range asked for is ignored. The default answer is null, which is how a client without a
    // rectangle is played.
    return answer(self, "bounds", scriptOf(self).bounds);
}

Atom selectRange(razuvez::VmObject* self, Atom anchor, Atom active, razuvez::MethodEnv* env)
{
    raiseIfAsked(self, env);
    return answer(self, "select " + textOf(env->core(), anchor) + "-" + textOf(env->core(), active),
                  razuvez::undefinedAtom);
}

Atom getTextInRange(razuvez::VmObject* self, Atom, Atom, razuvez::MethodEnv* env)
{
    raiseIfAsked(self, env);
    // The asked range is ignored here as well: the test sets the text, or a value that is no text
    // at all, in advance.
    return answer(self, "text", scriptOf(self).textInRange);
}

Atom compositionStartIndex(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    raiseIfAsked(self, env);
    // The start and end are answered just as the test set them, even when the end is the smaller,
    // so putting them in order is left to the bridge.
    return answer(self, "compositionStart", razuvez::intAtom(scriptOf(self).compositionStart));
}

Atom compositionEndIndex(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    raiseIfAsked(self, env);
    return answer(self, "compositionEnd", razuvez::intAtom(scriptOf(self).compositionEnd));
}

Atom selectionAnchorIndex(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    raiseIfAsked(self, env);
    return answer(self, "anchor", razuvez::intAtom(scriptOf(self).anchor));
}

Atom selectionActiveIndex(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    raiseIfAsked(self, env);
    return answer(self, "active", razuvez::intAtom(scriptOf(self).active));
}

Atom verticalTextLayout(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    raiseIfAsked(self, env);
    return answer(self, "vertical", scriptOf(self).vertical);
}

Atom onEvent(razuvez::VmObject* self, razuvez::VmObject* event, razuvez::MethodEnv*)
{
    ClientScript& script = scriptOf(self);
    // Recorded before the listener's work runs, so an event counts even if that work raises or is
    // absent.
    script.calls.push_back("event");
    // The function may be empty: a test that only needs a listener to exist passes none.
    if (script.onEvent)
        script.onEvent(static_cast<EventObject*>(event));
    return razuvez::undefinedAtom;
}

struct ImeClientBlock : test::DeclaredBlock {
    ImeClientBlock() : DeclaredBlock(kImeClientClass, &defineImeClientClass)
    {
        // The pointers lose their types here, so nothing checks them against the declaration. Each
        // function must take the parameters declared for its member, with self first and the
        // method's environment last.
        const std::map<std::string, const void*> members = {
            {"updateComposition", reinterpret_cast<const void*>(&updateComposition)},
            {"confirmComposition", reinterpret_cast<const void*>(&confirmComposition)},
            {"getTextBounds", reinterpret_cast<const void*>(&getTextBounds)},
            {"selectRange", reinterpret_cast<const void*>(&selectRange)},
            {"getTextInRange", reinterpret_cast<const void*>(&getTextInRange)},
            {"compositionStartIndex", reinterpret_cast<const void*>(&compositionStartIndex)},
            {"compositionEndIndex", reinterpret_cast<const void*>(&compositionEndIndex)},
            {"selectionAnchorIndex", reinterpret_cast<const void*>(&selectionAnchorIndex)},
            {"selectionActiveIndex", reinterpret_cast<const void*>(&selectionActiveIndex)},
            {"verticalTextLayout", reinterpret_cast<const void*>(&verticalTextLayout)},
            {"on", reinterpret_cast<const void*>(&onEvent)},
        };
        // The declaration is assembled here as well, only to learn which index each method was
        // given.
        const abcasm::Assembly assembly =
            abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("movie.decl", kImeClientClass)});
        // Only method symbols carry an index that is valid for compiled; other kinds are passed
        // over.
        for (const abcasm::BlockSymbol& symbol : assembly.symbols) {
            if (symbol.kind != abcasm::BlockSymbol::Kind::Method)
                continue;
            // A whole part of the name has to match, so "on" is not found inside
            // "confirmComposition". The constructor has no entry in the table and is left as the
            // base set it.
            for (const std::string& part : symbol.nameParts) {
                if (const auto found = members.find(part); found != members.end())
                    compiled[symbol.index] = found->second;
            }
        }
    }
};

class InteractiveObjectApiTest : public ApiCallFixture {
public:
    // Public because scriptOf is a free function. A map keeps its elements in place, so a
    // reference to one client's script stays valid when a listener adds another client.
    std::map<razuvez::VmObject*, ClientScript> scripts;

protected:
    void SetUp() override
    {
        ApiCallFixture::SetUp();
        // Set before the movie is shown, so that it is already in place when the first client's
        // member is called.
        runningInteractiveTest = this;
        imeClientClassAtom = razuvez::undefinedAtom;
        // The record has to be published before showSprite, because the movie carries the block's
        // stub and its script is looked up while the movie starts. recordList is a member since
        // the published list points at it.
        recordList = &block.record;
        razuvez::kCompiledAbcRecords = {&recordList, 1};
        host = std::make_unique<ScriptCoreTagHost>(player);
        showSprite();
    }

    void TearDown() override
    {
        // Withdrawn first, as the list points into this fixture. The host goes before the base
        // TearDown, which ends the player it was made with.
        razuvez::kCompiledAbcRecords = {};
        runningInteractiveTest = nullptr;
        host.reset();
        ApiCallFixture::TearDown();
    }

    // Sprite "a" placed at the movie's second frame, its script object made.
    void showSprite()
    {
        // The block stands in the first frame and the sprite is placed in the second, so the
        // block's script comes before the sprite needs its object.
        const std::string tags = "sprite 3\n  frame\nend\nabc data " + swfbuild::hexOperand(block.stub())
                                 + "\nframe\nplace 3 depth 1 name \"a\"\nframe\n";
        list = hold(DisplayList::create(player));
        movie = startScriptMovie(hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player)), *host, tags, list);
        // Frames count from 0, so 1 is the second frame, the one that places the sprite.
        ASSERT_FALSE(raised([&] { movie->seekToFrame(1, false); }).raised);
        // The seek leaves work in the player's queue. It is carried out before the script object
        // is asked for.
        ASSERT_FALSE(raised([&] { player->queuedActions().executeQueuedActions(); }).raised);
        node = childNamed(movie->displayNode(), "a");
        ASSERT_NE(node, nullptr);
        sprite = static_cast<InteractiveObjectObject*>(static_cast<razuvez::VmObject*>(node->getScriptObject()));
        ASSERT_NE(sprite, nullptr);
        // The list keeps the address of the test's own state, so a test changes clients, clauses
        // and the keyboard controller directly on ime.
        list->setImeState(&ime);
    }

    razuvez::VmObject* newClient()
    {
        razuvez::VmObject* clientClass = razuvez::atomObject(imeClientClassAtom);
        Atom argv[1] = {imeClientClassAtom};
        razuvez::VmObject* client = hold(razuvez::atomObject(clientClass->construct(0, argv)));
        // Naming the key is enough to create a script with its defaults, so a client that no test
        // configures still answers.
        scripts[client];
        return client;
    }

    // A client attached as the platform attaches its own.
    razuvez::VmObject* attachedClient()
    {
        razuvez::VmObject* client = newClient();
        // Attached without any event, unlike the client that a composition's start takes from a
        // listener.
        ime.setClient(client);
        return client;
    }

    // What script reads or the error's text.
    std::string read(const char* property)
    {
        Atom value = razuvez::undefinedAtom;
        // The read itself may raise, so the value is only turned into text when no error came;
        // otherwise the error's text is the answer.
        const RaisedError error = raised([&] { value = get(sprite->toAtom(), property); });
        return error.raised ? error.text : text(value);
    }

    // The error's text, or "" when the write went through.
    std::string write(const char* property, Atom value)
    {
        return raised([&] { toplevel->setPublicProperty(sprite->toAtom(), core->internCString(property), value); })
            .text;
    }

    Atom str(const char* s) { return core->internLatin1(s)->toAtom(); }

    // A listener of the sprite that runs act.
    void listen(const char* type, std::function<void(EventObject*)> act, razuvez::VmObject** hearer = nullptr)
    {
        // Every listener gets a client of its own, so several can listen at once and each runs
        // only its own act.
        razuvez::VmObject* client = newClient();
        scripts[client].onEvent = std::move(act);
        // Reading the method from the instance gives a function bound to it. That is how onEvent
        // finds the right script although the sprite dispatches the event.
        const Atom function = get(client->toAtom(), "on");
        const RaisedError error = raised([&] {
            call(sprite->toAtom(), "addEventListener", {str(type), function});
        });
        ASSERT_FALSE(error.raised) << error.text;
        if (hearer)
            *hearer = client;
    }

    std::unique_ptr<ScriptCoreTagHost> host;
    const ImeClientBlock block;
    const razuvez::CompiledAbcRecord* recordList = nullptr;
    ScriptPlayer* movie = nullptr;
    DisplayList* list = nullptr;
    SObject* node = nullptr;
    InteractiveObjectObject* sprite = nullptr;
    host::ImeState ime;
};

// Works only between SetUp and TearDown, while the pointer is set. An object that is not in the
// map yet gets a script of defaults.
ClientScript& scriptOf(razuvez::VmObject* self) { return runningInteractiveTest->scripts[self]; }

std::string textOf(razuvez::VmCore* core, Atom value)
{
    // The converted string is copied into a std::string, so the result does not depend on the view
    // that ends with this statement. A null reads as "null".
    return razuvez::StringUtf8View(core->convertToString(value)).c_str();
}

TEST_F(InteractiveObjectApiTest, SwitchesReadTheirDefaultsAndTakeWhatIsWritten)
{
    struct Case {
        const char* property;
        const char* fresh;
        Atom written;
        const char* after;
    };
    // The rows run on one sprite and build on each other: where a property comes twice, its fresh
    // value is what the row before left. Writing -1 to tabIndex therefore has to leave -1 for the
    // next row.
    const Case cases[] = {
        {"mouseEnabled", "true", razuvez::falseAtom, "false"},
        {"doubleClickEnabled", "false", razuvez::trueAtom, "true"},
        {"needsSoftKeyboard", "false", razuvez::trueAtom, "true"},
        {"tabEnabled", "false", razuvez::trueAtom, "true"},
        {"tabIndex", "-1", razuvez::intAtom(-1), "-1"},
        {"tabIndex", "-1", razuvez::intAtom(4), "4"},
        {"focusRect", "null", razuvez::intAtom(1), "false"},
        {"focusRect", "false", razuvez::trueAtom, "true"},
        {"focusRect", "true", razuvez::nullObjectAtom, "null"},
        {"accessibilityImplementation", "null", razuvez::trueAtom, "true"},
    };
    // Any error of a write shows as a text other than the empty one. focusRect answers "false" for
    // the number 1: only a real true counts as true, and null stays null.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(read(c.property), c.fresh);
        EXPECT_EQ(write(c.property, c.written), "");
        EXPECT_EQ(read(c.property), c.after);
    }
    // The switch must reach the display node as well, not only the value that script reads back.
    EXPECT_TRUE(node->doubleClickEnabled()) << "the pointer's double clicks follow the switch";
}

TEST_F(InteractiveObjectApiTest, TabIndexBelowMinusOneIsARangeErrorNamingItsValue)
{
    // -1 is the lowest value accepted, so -2 is the first one refused. The refused write leaves
    // the old index in place.
    EXPECT_EQ(write("tabIndex", razuvez::intAtom(-2)), "RangeError: Error #2027");
    EXPECT_EQ(read("tabIndex"), "-1");
}

TEST_F(InteractiveObjectApiTest, TabChangesAreAnnouncedOnlyWhenTheValueChanges)
{
    std::vector<std::string> heard;
    for (const char* type : {"tabIndexChange", "tabEnabledChange"})
        listen(type, [&heard](EventObject* e) { heard.push_back(razuvez::StringUtf8View(e->type()).c_str()); });
    // Only two of the five writes change a value: tabIndex from -1 to 3, and tabEnabled from false
    // to true. Repeating 3, writing the false it already had and repeating true all stay silent.
    for (const auto& [property, value] : std::vector<std::pair<const char*, Atom>>{
             {"tabIndex", razuvez::intAtom(3)}, {"tabIndex", razuvez::intAtom(3)}, {"tabEnabled", razuvez::falseAtom},
             {"tabEnabled", razuvez::trueAtom}, {"tabEnabled", razuvez::trueAtom}})
        EXPECT_EQ(write(property, value), "") << property;
    EXPECT_EQ(heard, (std::vector<std::string>{"tabIndexChange", "tabEnabledChange"}));
}

TEST_F(InteractiveObjectApiTest, MouseEnabledChangesForgetTheButtonsTheListTracked)
{
    list->trackButton(DisplayList::kTrackedA, node, 3);
    // The switch is already true, so this write must not reset the tracked button. Only a real
    // change does, as the next write shows.
    EXPECT_EQ(write("mouseEnabled", razuvez::trueAtom), "");
    EXPECT_EQ(list->trackedButton(DisplayList::kTrackedA), node) << "the same value changes nothing";
    EXPECT_EQ(write("mouseEnabled", razuvez::falseAtom), "");
    EXPECT_EQ(list->trackedButton(DisplayList::kTrackedA), nullptr);
}

TEST_F(InteractiveObjectApiTest, RequestingTheSoftKeyboardFocusesAndAnswersWhatTheControllerDid)
{
    struct Case {
        bool needs;
        bool controller;
        bool supported;
        const char* answer;
        bool focused;
        int32_t shows;
    };
    // The rows switch on one condition after another. Without need or without a controller nothing
    // happens at all; with a controller that lacks support the sprite takes the focus but the
    // answer is false; only the last row shows the keyboard.
    const Case cases[] = {{false, true, true, "false", false, 0},
                          {true, false, false, "false", false, 0},
                          {true, true, false, "false", true, 0},
                          {true, true, true, "true", true, 1}};
    int32_t focusIns = 0;
    listen("focusIn", [&focusIns](EventObject*) { ++focusIns; });
    for (const Case& c : cases) {
        // The listener stays for all rows, so its count starts again in each one.
        focusIns = 0;
        SCOPED_TRACE(testing::Message() << c.needs << c.controller << c.supported);
        host::SoftKeyboardController keyboard(c.supported);
        ime.setKeyboardController(c.controller ? &keyboard : nullptr);
        // Without this the focus taken in one row would still be there in the next, and no
        // "focusIn" would be sent.
        list->setFocusNode(nullptr);
        EXPECT_EQ(write("needsSoftKeyboard", razuvez::booleanAtom(c.needs)), "");
        Atom result = razuvez::undefinedAtom;
        ASSERT_FALSE(raised([&] { result = call(sprite->toAtom(), "requestSoftKeyboard", {}); }).raised);
        EXPECT_EQ(text(result), c.answer);
        // The focus is checked apart from the answer because the third row takes the focus and
        // still answers false.
        EXPECT_EQ(list->focusNode() == node, c.focused);
        EXPECT_EQ(focusIns, c.focused ? 1 : 0) << "the object hears its focus come once";
        EXPECT_EQ(keyboard.showRequests(), c.shows);
    }
    ime.setKeyboardController(nullptr);
}

TEST_F(InteractiveObjectApiTest, SoftKeyboardNamesTheFieldsKeysWhereTheDeviceHasAKeyboard)
{
    // This test needs the list to be the player's main one and puts null back at the end.
    player->setMainDisplayList(list);
    EXPECT_EQ(read("softKeyboard"), "null") << "no controller";
    host::SoftKeyboardController keyboard(false);
    ime.setKeyboardController(&keyboard);
    EXPECT_EQ(read("softKeyboard"), "default");
    // The write raises nothing, but it is not kept either: once support is switched on, the
    // property still reads "default".
    EXPECT_EQ(write("softKeyboard", str("number")), "") << "ignored without support";
    keyboard.setSupported(true);
    EXPECT_EQ(read("softKeyboard"), "default") << "no text field";
    test::RecordingRichEdit field(SRECT{0, 100, 0, 100});
    // From here on the sprite has a field that can carry a keyboard type; before, even a supported
    // keyboard read "default".
    node->setTextField(&field);
    EXPECT_EQ(write("softKeyboard", str("email")), "");
    // One write reaches both sides: the field remembers the type and the controller is told the
    // same number.
    EXPECT_EQ(field.keyboardType, 5);
    EXPECT_EQ(keyboard.keyboardType(), 5);
    EXPECT_EQ(read("softKeyboard"), "email");
    // "numbers" is close to the accepted "number", which shows that names have to match exactly.
    // Neither this nor the null disturbs the "email" set before.
    EXPECT_EQ(write("softKeyboard", str("numbers")), "ArgumentError: Error #2008");
    EXPECT_EQ(write("softKeyboard", razuvez::nullObjectAtom), "ArgumentError: Error #2008");
    EXPECT_EQ(read("softKeyboard"), "email");
    // The field and the keyboard are locals of this test, so the node and ime let them go before
    // they end.
    node->setTextField(nullptr);
    ime.setKeyboardController(nullptr);
    player->setMainDisplayList(nullptr);
}

TEST_F(InteractiveObjectApiTest, TheKeyboardKeepsTheAreaOfInterestInViewInWholePixels)
{
    SRECT area;
    EXPECT_FALSE(sprite->softKeyboardAreaInPixels(area)) << "an empty sprite and no area";
    razuvez::VmObject* rectangleClass = toplevel->apiClass(classes::zephyl_geom_Rectangle);
    // argv[0] is the class and the four values after it are x, y, width and height, hence the
    // count of 4 in construct.
    Atom argv[5] = {rectangleClass->toAtom(), core->atomFromDouble(1.4), core->atomFromDouble(2.6), razuvez::intAtom(10),
                    core->atomFromDouble(5.0)};
    const Atom rectangle = rectangleClass->construct(4, argv);
    EXPECT_EQ(write("softKeyboardInputAreaOfInterest", rectangle), "");
    EXPECT_EQ(get(sprite->toAtom(), "softKeyboardInputAreaOfInterest"), rectangle);
    ASSERT_TRUE(sprite->softKeyboardAreaInPixels(area));
    // The edges are rounded, not the size: 1.4 gives 1 and 1.4 + 10 gives 11, while 2.6 gives 3
    // and 2.6 + 5 gives 8. Cutting off the fraction would put the top at 2.
    EXPECT_EQ(std::tuple(area.xmin, area.xmax, area.ymin, area.ymax), std::tuple(1, 11, 3, 8));
}

TEST_F(InteractiveObjectApiTest, EachBridgeOperationAsksTheClientByName)
{
    razuvez::VmObject* client = attachedClient();
    ClientScript& script = scripts[client];
    script.anchor = 2;
    script.active = 5;
    // The start is deliberately larger than the end, so the range has to come back as 3 to 7.
    script.compositionStart = 7;
    script.compositionEnd = 3;
    script.vertical = razuvez::falseAtom;
    script.textInRange = str("abc");
    // The recorded update shows the first clause as selected and the second as converted, each
    // with its own bounds.
    ime.setClauses({{0, 2, 0x0001}, {2, 4, 0x0100}});

    sprite->imeUpdateComposition(u"ka", 0, 2);
    // The mark of a running call has to be gone once the operation returns, or later operations
    // would look nested.
    EXPECT_FALSE(ime.callInProgress());
    sprite->imeConfirmComposition(u"ok", true);
    EXPECT_EQ(ime.client(), nullptr) << "a confirmed composition lets its client go";
    // The confirmation detached the client, so it is attached again for the questions that follow.
    ime.setClient(client);
    int32_t anchor = 0;
    int32_t active = 0;
    EXPECT_TRUE(sprite->imeGetSelection(anchor, active));
    EXPECT_EQ(std::pair(anchor, active), std::pair(2, 5));
    EXPECT_FALSE(sprite->imeIsVerticalLayout());
    int32_t start = 0;
    int32_t end = 0;
    bool attached = false;
    EXPECT_TRUE(sprite->imeGetCompositionRange(start, end, attached));
    EXPECT_EQ(std::tuple(start, end, attached), std::tuple(3, 7, true)) << "the smaller end comes first";
    sprite->imeSelectRange(1, 4);
    std::u16string range;
    EXPECT_TRUE(sprite->imeGetTextInRange(0, 3, range));
    EXPECT_EQ(range, u"abc");
    SRECT bounds;
    // The client is still asked, as "bounds" in the log shows; its null answer is what makes the
    // operation fail.
    EXPECT_FALSE(sprite->imeGetTextBounds(0, 1, bounds)) << "a client without a Rectangle";
    // The exact list also fixes the order of the questions, such as the anchor before the active
    // end, and shows that none is asked twice.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"update ka 0,2,true,false,;2,4,false,true,; 0-2",
                                                      "confirm ok true", "anchor", "active", "vertical",
                                                      "compositionStart", "compositionEnd", "select 1-4", "text",
                                                      "bounds"}));
    EXPECT_FALSE(sprite->hasImeCompositionListener());
    // An empty function will do, because only the presence of a listener counts here.
    listen("imeStartComposition", {});
    EXPECT_TRUE(sprite->hasImeCompositionListener());
}

TEST_F(InteractiveObjectApiTest, AClientsErrorsAreDroppedAndAnsweredAsNoClient)
{
    razuvez::VmObject* client = attachedClient();
    scripts[client].raises = true;
    // These differ from the -1 expected below, so a bridge that used the client's values in spite
    // of the error would be noticed.
    scripts[client].anchor = 0;
    scripts[client].active = 3;
    int32_t anchor = 0;
    int32_t active = 0;
    EXPECT_FALSE(sprite->imeGetSelection(anchor, active));
    // A failed question also writes its results: both ends become -1 and do not keep the 0 they
    // started with.
    EXPECT_EQ(std::pair(anchor, active), std::pair(-1, -1));
    // The script's default is true, so false can only be the answer for a client that failed.
    EXPECT_FALSE(sprite->imeIsVerticalLayout());
    int32_t start = 0;
    int32_t end = 0;
    bool attached = false;
    EXPECT_FALSE(sprite->imeGetCompositionRange(start, end, attached));
    EXPECT_EQ(std::pair(start, end), std::pair(-1, -1));
    std::vector<std::string> heard;
    listen("textInput", [&heard](EventObject*) { heard.push_back("textInput"); });
    sprite->imeConfirmComposition(u"x", false);
    EXPECT_TRUE(heard.empty()) << "a failed confirmation sends no text";
    // A confirmation lets its client go only when it succeeds. The failed text question below does
    // detach the client, so the two paths must not be treated alike.
    EXPECT_EQ(ime.client(), client);
    std::u16string range;
    EXPECT_FALSE(sprite->imeGetTextInRange(0, 1, range));
    EXPECT_EQ(ime.client(), nullptr) << "an error there lets the client go too";
}

TEST_F(InteractiveObjectApiTest, ATextInRangeThatIsEmptyDetachesTheClient)
{
    // An empty text, null and a number are treated the same: none of them gives the bridge any
    // text, and each ends the client's attachment. Each round attaches a new client.
    for (Atom answer : {str(""), razuvez::nullObjectAtom, razuvez::intAtom(5)}) {
        razuvez::VmObject* client = attachedClient();
        scripts[client].textInRange = answer;
        // Starting with a text of its own makes sure that the false answer is what tells the
        // failure, whatever the string holds.
        std::u16string range = u"stale";
        EXPECT_FALSE(sprite->imeGetTextInRange(0, 1, range)) << text(answer);
        EXPECT_EQ(ime.client(), nullptr) << text(answer);
        ASSERT_FALSE(ime.clientChanges().empty());
        // The detaching has to be the latest recorded change, coming after the attachment made at
        // the top of the round.
        EXPECT_EQ(ime.clientChanges().back().kind, host::ImeState::ClientChange::kDetach);
    }
}

TEST_F(InteractiveObjectApiTest, ATextListenerConfirmingAgainDoesNotReenterTheConfirmation)
{
    razuvez::VmObject* client = attachedClient();
    std::vector<std::string> heard;
    listen("textInput", [&](EventObject* e) {
        heard.push_back(text(get(e->toAtom(), "text")));
        // Runs while the outer confirmation is still sending its "textInput". If it were carried
        // out, "again" would be confirmed too and the listener would call itself over and over.
        sprite->imeConfirmComposition(u"again", false);
    });
    sprite->imeConfirmComposition(u"first", false);
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
    // The client was asked once, for the outer text only, so the nested call never reached it.
    EXPECT_EQ(scripts[client].calls, (std::vector<std::string>{"confirm first false"}));
    // The answer tells whether a listener prevented the text. This listener only records it, so
    // the answer is false.
    EXPECT_FALSE(sprite->imeDispatchTextInput(u"typed")) << "nobody prevented it";
}

TEST_F(InteractiveObjectApiTest, ACompositionStartTakesTheClientAListenerStoredInTheEvent)
{
    razuvez::VmObject* offered = newClient();
    bool offer = false;
    // One listener plays both cases: it stays silent first and offers the client once offer is
    // set.
    listen("imeStartComposition", [&](EventObject* e) {
        if (offer)
            toplevel->setPublicProperty(e->toAtom(), core->internCString("imeClient"), offered->toAtom());
    });
    sprite->imeUpdateComposition(u"a", 0, 1);
    // With no client stored in the event there is nobody to update, so the composition is
    // cancelled, which the count shows.
    EXPECT_EQ(ime.client(), nullptr);
    EXPECT_EQ(ime.cancelledCompositions(), 1) << "no client came forward";
    offer = true;
    sprite->imeUpdateComposition(u"a", 0, 1);
    EXPECT_EQ(ime.client(), offered);
    // The start and the update happen in one call: the client taken from the event gets the same
    // "a" at once. No clauses are set, so the ranges are "none".
    EXPECT_EQ(scripts[offered].calls, (std::vector<std::string>{"update a none 0-1"}));
    ime.setCompositionSuppressed(true);
    // The client stays attached but is not asked; the single call in its log is still the one from
    // before.
    sprite->imeUpdateComposition(u"b", 0, 1);
    EXPECT_EQ(scripts[offered].calls.size(), 1u) << "suppressed";
}

TEST_F(InteractiveObjectApiTest, AContextMenuBringsItsListenerWhichAListenerBeforeItCanStop)
{
    // Asked as script would ask it, before and after the menu is set, so the change can only come
    // from the menu.
    const auto listens = [&] { return call(sprite->toAtom(), "hasEventListener", {str("contextMenu")}); };
    EXPECT_EQ(listens(), razuvez::falseAtom) << "a container listens only once it has a menu";
    // Any object will do as the menu here, and a client keeps a log that would show whether one of
    // its members was called.
    razuvez::VmObject* menu = newClient();
    EXPECT_EQ(write("contextMenu", menu->toAtom()), "");
    EXPECT_EQ(get(sprite->toAtom(), "contextMenu"), menu->toAtom());
    EXPECT_EQ(listens(), razuvez::trueAtom);
    // Added after the menu was set, yet its preventDefault still decides whether the menu is
    // shown.
    listen("contextMenu", [this](EventObject* e) { call(e->toAtom(), "preventDefault", {}); });
    razuvez::VmObject* eventClass = toplevel->apiClass(classes::zephyl_events_Event);
    // The event does not bubble but is cancelable. Without the last argument preventDefault would
    // have no effect and the test would prove nothing.
    Atom argv[4] = {eventClass->toAtom(), str("contextMenu"), razuvez::falseAtom, razuvez::trueAtom};
    const Atom event = eventClass->construct(3, argv);
    Atom answer = razuvez::undefinedAtom;
    const RaisedError error = raised([&] { answer = call(sprite->toAtom(), "dispatchEvent", {event}); });
    EXPECT_FALSE(error.raised) << error.text;
    // dispatchEvent answers false when a listener prevented the event, so this is the expected
    // outcome and no failed dispatch.
    EXPECT_EQ(answer, razuvez::falseAtom);
    EXPECT_TRUE(scripts[menu].calls.empty()) << "the prevented menu is not shown";
}

// The object whose menu comes up is recorded as the menu's owner, which a
// chosen item of it names, and the request goes no further; a request a
// listener prevented records nothing and travels on.
TEST_F(InteractiveObjectApiTest, AContextMenuThatComesUpMakesItsObjectTheOwner)
{
    razuvez::VmObject* menuClass = toplevel->apiClass(classes::zephyl_ui_ContextMenu);
    Atom menuArgv[1] = {menuClass->toAtom()};
    EXPECT_EQ(write("contextMenu", menuClass->construct(0, menuArgv)), "");
    bool prevents = true;
    // The same listener stays for both requests; the flag decides whether it stops the menu.
    listen("contextMenu", [&](EventObject* e) {
        if (prevents)
            call(e->toAtom(), "preventDefault", {});
    });
    razuvez::VmObject* eventClass = toplevel->apiClass(classes::zephyl_events_MouseEvent);
    const auto request = [&] {
        Atom argv[4] = {eventClass->toAtom(), str("contextMenu"), razuvez::falseAtom, razuvez::trueAtom};
        // Held because its stopped state is read after the dispatch, when script no longer needs
        // the event.
        auto* event = static_cast<EventObject*>(hold(razuvez::atomObject(eventClass->construct(3, argv))));
        const RaisedError error = raised([&] { call(sprite->toAtom(), "dispatchEvent", {event->toAtom()}); });
        EXPECT_FALSE(error.raised) << error.text;
        return event->stopped();
    };
    // The request must not be stopped and must leave no owner; checking one without the other
    // would miss half of the rule.
    EXPECT_FALSE(request()) << "prevented";
    EXPECT_EQ(player->pointerInput().contextMenuOwner(), nullptr) << "prevented";
    prevents = false;
    EXPECT_TRUE(request()) << "the menu came up";
    // The owner is recorded as a display node, so the sprite's node is cast to that type for the
    // comparison.
    EXPECT_EQ(player->pointerInput().contextMenuOwner(), static_cast<DisplayNode*>(node));

    // What a chosen item's "menuItemSelect" names: the owner, then the
    // object under the pointer, which no request of the pointer records here.
    razuvez::VmObject* itemClass = toplevel->apiClass(classes::zephyl_ui_ContextMenuItem);
    Atom itemArgv[2] = {itemClass->toAtom(), str("Go")};
    auto* item = static_cast<MenuItemObject*>(hold(razuvez::atomObject(itemClass->construct(1, itemArgv))));
    std::vector<Atom> named;
    razuvez::VmObject* hearer = newClient();
    scripts[hearer].onEvent = [&](EventObject* e) {
        // Replaced at each event, so it holds what the latest choice named and nothing of the one
        // before.
        named = {get(e->toAtom(), "contextMenuOwner"), get(e->toAtom(), "mouseTarget")};
    };
    const RaisedError listening = raised(
        [&] { call(item->toAtom(), "addEventListener", {str("menuItemSelect"), get(hearer->toAtom(), "on")}); });
    ASSERT_FALSE(listening.raised) << listening.text;
    // Chosen through the platform's item, the way a real menu reports a choice, so the event is
    // made by the code under test.
    item->platformItem()->choose();
    EXPECT_EQ(named, (std::vector<Atom>{sprite->toAtom(), razuvez::nullObjectAtom}));
    // Makes the pointer's input drop the node as it would when the object goes. The same item then
    // has to name null, not the former owner.
    player->pointerInput().forget(node);
    item->platformItem()->choose();
    EXPECT_EQ(named, (std::vector<Atom>{razuvez::nullObjectAtom, razuvez::nullObjectAtom})) << "the owner gone";
}

} // namespace
} // namespace coreplayer::api::interactive_object_test

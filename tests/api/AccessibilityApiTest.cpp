// The accessibility classes without a screen reader: descriptions start
// empty, an implementation answers nothing until a subclass overrides it,
// and accessibility is never active.

#include <functional>
#include <map>
#include <string>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/vm/builtins/CompiledBlock.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

constexpr const char* kAccessibleComponents = R"(
import zephyl.accessibility.AccessibilityImplementation;
import zephyl.accessibility.ISimpleTextSelection;
package {
    public class Labelled extends AccessibilityImplementation {
        public function Labelled();
        public override function get_accRole(childID:uint):uint;
    }
    public class Selecting extends AccessibilityImplementation implements ISimpleTextSelection {
        public function Selecting();
        public function get selectionAnchorIndex():int;
        public function get selectionActiveIndex():int;
    }
}
)";

Atom accessibleComponentsScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    // Classes are defined in the order of their index in the pool, each on the global object,
    // where the tests later look them up by name.
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        defineClass(frame, global->toAtom(), uint32_t(i));
    return razuvez::undefinedAtom;
}

// Bodies for the declared members, given as plain typed functions. The three numbers differ from
// each other and from the defaults expected of a plain implementation, so an answer from the wrong
// member shows.
uint32_t labelledRole(razuvez::VmObject*, uint32_t, razuvez::MethodEnv*) { return 7; }
int32_t selectionAnchor(razuvez::VmObject*, razuvez::MethodEnv*) { return 5; }
int32_t selectionActive(razuvez::VmObject*, razuvez::MethodEnv*) { return 9; }

class AccessibilityApiTest : public ApiCallFixture {
protected:
    // Called only by the test that needs the subclasses; the others work on the API's own classes
    // and leave global null.
    void loadComponents()
    {
        // Ties each declared member to its native body by name. A property getter takes a trailing
        // _get, as in Selecting_selectionAnchorIndex_get, while get_accRole is an ordinary method
        // whose own name begins that way.
        const std::map<std::string, const void*> code = {
            {"Accessible_init", reinterpret_cast<const void*>(&accessibleComponentsScript)},
            {"Labelled_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"Labelled_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
            {"Labelled_get_accRole", reinterpret_cast<const void*>(&labelledRole)},
            {"Selecting_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"Selecting_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
            {"Selecting_selectionAnchorIndex_get", reinterpret_cast<const void*>(&selectionAnchor)},
            {"Selecting_selectionActiveIndex_get", reinterpret_cast<const void*>(&selectionActive)},
        };
        // Loading runs under raised, so a script error is reported with its text as a test
        // failure.
        const RaisedError error = raised([&] {
            global = block.load(toplevel, "Accessible.decl", kAccessibleComponents, code, 0, core->apiDomainEnv());
        });
        ASSERT_FALSE(error.raised) << error.text;
        ASSERT_NE(global, nullptr);
    }

    Atom make(Atom classValue)
    {
        // Slot 0 holds the class itself and isn't counted, hence an argument count of 0 with an
        // array of one.
        Atom argv[1] = {classValue};
        return razuvez::atomObject(classValue)->construct(0, argv);
    }

    Atom apiClassAtom(uint32_t classId) { return toplevel->apiClass(classId)->toAtom(); }

    razuvez::CompiledBlock block;
    // Set by loadComponents; the subclasses are read from it as properties.
    razuvez::VmObject* global = nullptr;
};

TEST_F(AccessibilityApiTest, NewPropertiesAreEmptyTextsAndFalseFlags)
{
    Atom properties = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        properties = make(apiClassAtom(classes::zephyl_accessibility_AccessibilityProperties));
    }).raised);
    for (const char* name : {"name", "description", "shortcut"}) {
        // Checked apart from the text, so that a null property is told from an empty string.
        EXPECT_NE(get(properties, name), razuvez::nullObjectAtom) << name;
        EXPECT_EQ(text(get(properties, name)), "") << name;
    }
    for (const char* name : {"silent", "forceSimple", "noAutoLabeling"})
        EXPECT_EQ(text(get(properties, name)), "false") << name;
}

TEST_F(AccessibilityApiTest, APlainImplementationAnswersNothingAndAsksForItsRoleAndState)
{
    Atom implementation = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        implementation = make(apiClassAtom(classes::zephyl_accessibility_AccessibilityImplementation));
    }).raised);
    const Atom child = razuvez::intAtom(0);
    struct Case {
        const char* what;
        // Deferred so that outcome runs the call itself and can turn either a result or a raised
        // error into text to compare.
        std::function<Atom()> body;
        const char* answer;
    };
    // Role and state are the two questions that raise an error of their own, 2143 and 2144. The
    // rest answer a default: null, false, 0, or undefined for accSelect. The last case calls a
    // method that the base class does have, but which reads a selectionAnchorIndex property this
    // object lacks, hence the ReferenceError.
    const Case cases[] = {
        {"stub", [&] { return get(implementation, "stub"); }, "false"},
        {"errno", [&] { return get(implementation, "errno"); }, "0"},
        {"get_accRole", [&] { return call(implementation, "get_accRole", {child}); }, "Error: Error #2143"},
        {"get_accState", [&] { return call(implementation, "get_accState", {child}); }, "Error: Error #2144"},
        {"get_accName", [&] { return call(implementation, "get_accName", {child}); }, "null"},
        {"get_accDefaultAction", [&] { return call(implementation, "get_accDefaultAction", {child}); }, "null"},
        {"isLabeledBy", [&] { return call(implementation, "isLabeledBy", {razuvez::nullObjectAtom}); }, "false"},
        {"getChildIDArray", [&] { return call(implementation, "getChildIDArray", {}); }, "null"},
        {"accLocation", [&] { return call(implementation, "accLocation", {child}); }, "null"},
        {"get_accFocus", [&] { return call(implementation, "get_accFocus", {}); }, "0"},
        {"accSelect", [&] { return call(implementation, "accSelect", {child, child}); }, "undefined"},
        {"get_selectionAnchorIndex without the property",
         [&] { return call(implementation, "get_selectionAnchorIndex", {}); }, "ReferenceError: Error #1069"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(c.body), c.answer) << c.what;
}

TEST_F(AccessibilityApiTest, ASubclassAnswersThroughItsOwnMembers)
{
    loadComponents();
    const Atom child = razuvez::intAtom(0);
    // The override answers 7 in place of error 2143.
    EXPECT_EQ(outcome([&] { return call(make(get(global->toAtom(), "Labelled")), "get_accRole", {child}); }), "7");
    // Labelled overrides the role alone, so the state still raises the base class's error.
    EXPECT_EQ(outcome([&] { return call(make(get(global->toAtom(), "Labelled")), "get_accState", {child}); }),
              "Error: Error #2144");
    // Selecting declares only the selectionAnchorIndex getter, not this method. The inherited
    // method finds the getter on the object and passes on its 5, where a plain implementation
    // raised error 1069.
    EXPECT_EQ(outcome([&] { return call(make(get(global->toAtom(), "Selecting")), "get_selectionAnchorIndex", {}); }),
              "5");
    // The same path for the other end of the selection; 9 rather than 5 shows that the two
    // properties aren't swapped.
    EXPECT_EQ(outcome([&] { return call(make(get(global->toAtom(), "Selecting")), "get_selectionActiveIndex", {}); }),
              "9");
}

TEST_F(AccessibilityApiTest, AccessibilityIsNeverActive)
{
    // The class object itself, not an instance: active, sendEvent and updateProperties are reached
    // as static members.
    const Atom accessibility = apiClassAtom(classes::zephyl_accessibility_Accessibility);
    const Atom zero = razuvez::intAtom(0);
    EXPECT_EQ(outcome([&] { return get(accessibility, "active"); }), "false");
    // With accessibility inactive, both calls raise error 2014 rather than quietly doing nothing.
    // The null and the zeros only fill sendEvent's parameters.
    EXPECT_EQ(outcome([&] { return call(accessibility, "sendEvent", {razuvez::nullObjectAtom, zero, zero}); }),
              "Error: Error #2014");
    EXPECT_EQ(outcome([&] { return call(accessibility, "updateProperties", {}); }), "Error: Error #2014");
}

} // namespace
} // namespace coreplayer::api

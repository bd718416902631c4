// The product installer's interface with no installer: its answers, and the
// path a download would hand on, seen by a subclass that records it.

#include <map>
#include <string>
#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/vm/builtins/CompiledBlock.h"
#include "vm/core/StringUtf8View.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Scripts ask a ProductManager for its answers and the tests compare them as text. Two tests
// construct the class itself; the third loads a script subclass whose doDownload override is
// native code that records the title and path it receives. That native code reaches the fixture's
// list through a file-level pointer, set in SetUp and cleared in TearDown, so the override may
// only run between the two. Each row of the download test clears the list first, then compares it
// with the one entry it expects, or with none.
constexpr const char* kRecordingManager = R"(
import kelvane.utils.ProductManager;
package {
    public class Recording extends ProductManager {
        public function Recording();
        public override function doDownload(title:String, path:String):Boolean;
    }
}
)";

// recordDownload has no way to be handed the fixture, so it finds the running test's list here. It
// writes through the pointer without a check, so SetUp must have run first.
std::vector<std::string>* recordedDownloads = nullptr;

// The view is a temporary that lives until the return value is built, so the std::string copies
// the characters in time. A null string gives "(null)" instead of reaching the view.
std::string textOrNull(razuvez::String* value) { return value ? razuvez::StringUtf8View(value).c_str() : "(null)"; }

// Runs as the block's script body. The global goes on the scope stack before class 0 is defined on
// it, and recordingManager later reads "Recording" from that same global.
Atom recordingScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    defineClass(frame, global->toAtom(), 0);
    return razuvez::undefinedAtom;
}

bool recordDownload(razuvez::VmObject*, razuvez::String* title, razuvez::String* path, razuvez::MethodEnv*)
{
    // Title and path are joined by one space, so "title" and "a/b-c/tool" are recorded as "title
    // a/b-c/tool".
    recordedDownloads->push_back(textOrNull(title) + " " + textOrNull(path));
    return false;
}

class ProductManagerApiTest : public SandboxCallerFixture {
protected:
    void SetUp() override
    {
        // The base goes first so that sandbox() runs on a fixture that is already set up; TearDown
        // goes the other way and drops the pointer before the base is torn down.
        SandboxCallerFixture::SetUp();
        recordedDownloads = &downloads;
        caller = sandbox("http://a.example/a.swf", kSandboxRemote);
    }

    void TearDown() override
    {
        recordedDownloads = nullptr;
        SandboxCallerFixture::TearDown();
    }

    // Loads the subclass, reads its class object from the block's global and constructs it as the
    // caller. After a failed load it returns null, which the test's ASSERT_TRUE turns into a stop.
    Atom recordingManager()
    {
        // The keys are the class name, an underscore and the method. The functions are cast to
        // untyped pointers, so the compiler cannot notice a signature that does not fit the
        // declaration.
        const std::map<std::string, const void*> code = {
            {"Recording_init", reinterpret_cast<const void*>(&recordingScript)},
            {"Recording_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"Recording_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
            {"Recording_doDownload", reinterpret_cast<const void*>(&recordDownload)},
        };
        razuvez::VmObject* global = nullptr;
        const RaisedError error = raised([&] {
            global = block.load(toplevel, "Recording.decl", kRecordingManager, code, 0, core->apiDomainEnv());
        });
        EXPECT_FALSE(error.raised) << error.text;
        if (!global)
            return razuvez::nullObjectAtom;
        const Atom recordingClass = get(global->toAtom(), "Recording");
        // Slot 0 carries the class itself and is not counted, hence the argument count of 0 in the
        // construct call.
        Atom argv[1] = {recordingClass};
        Atom made = razuvez::nullObjectAtom;
        // The lambda also stores the object in made, because the result of asCallerIn is not used
        // here.
        asCallerIn(caller, [&] { return made = razuvez::atomObject(recordingClass)->construct(0, argv); });
        return made;
    }

    // Null elements stay null.
    Atom array(const std::vector<const char*>& values)
    {
        razuvez::ArrayObject* made = razuvez::ArrayClass::of(toplevel)->newArray(0);
        uint32_t i = 0;
        for (const char* value : values)
            made->setByIndex(i++, value ? str(value) : razuvez::nullObjectAtom);
        return made->toAtom();
    }

    razuvez::CompiledBlock block;
    SecurityContext* caller = nullptr;
    std::vector<std::string> downloads;
};

TEST_F(ProductManagerApiTest, NothingIsInstalledRunningOrLaunchable)
{
    const Atom manager = constructAs(caller, classes::kelvane_utils_ProductManager, {str("tool"), razuvez::trueAtom});
    ASSERT_TRUE(razuvez::isObjectAtom(manager));
    // Read from the class, while the getters below are read from an instance.
    EXPECT_EQ(getAs(caller, apiClassAtom(classes::kelvane_utils_ProductManager), "isAllowed"), "true");
    const std::pair<const char*, const char*> getters[] = {
        {"running", "false"}, {"installed", "false"}, {"installedVersion", "null"}};
    for (const auto& [name, answer] : getters)
        EXPECT_EQ(getAs(caller, manager, name), answer) << name;
    EXPECT_EQ(callAs(caller, manager, "launch", {str("-x")}), "false");
    EXPECT_EQ(callAs(caller, manager, "doDownload", {str("tool"), str("a/tool")}), "false");
    EXPECT_EQ(callAs(caller, manager, "doSelfUpgrade", {str("os")}), "false");
    EXPECT_EQ(callAs(caller, manager, "download", {str("t"), str("tool"), array({"a"})}), "false");
}

TEST_F(ProductManagerApiTest, ValidateLetsThroughOnlyNameCharacters)
{
    const Atom manager = constructAs(caller, classes::kelvane_utils_ProductManager, {});
    ASSERT_TRUE(razuvez::isObjectAtom(manager));
    struct Case {
        Atom value;
        const char* answer;
    };
    // The integer 42 comes back as the text "42", and an empty string passes because it holds no
    // character to refuse. Null and undefined raise different errors. The last row is an accented
    // letter in two UTF-8 bytes, so being a letter is not enough.
    const Case cases[] = {
        {str("Az09-_"), "Az09-_"},
        {razuvez::intAtom(42), "42"},
        {str(""), ""},
        {razuvez::nullObjectAtom, "TypeError: Error #1009: Cannot access a property or method of a null object reference."},
        {razuvez::undefinedAtom, "TypeError: Error #1010: A term is undefined and has no properties."},
        {str("bad name"), "ArgumentError"},
        {str(".."), "ArgumentError"},
        {str("a/b"), "ArgumentError"},
        {str("caf\xc3\xa9"), "ArgumentError"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callAs(caller, manager, "validate", {c.value}), c.answer) << text(c.value);
}

TEST_F(ProductManagerApiTest, DownloadJoinsValidatedElementsIntoThePathItHandsOn)
{
    const Atom manager = recordingManager();
    ASSERT_TRUE(razuvez::isObjectAtom(manager));
    struct Case {
        const char* file; // null: no file
        std::vector<const char*> parts; // empty: no path parts
        const char* answer;
        const char* handedOn; // null: doDownload not called
    };
    // The parts come first and the file last, joined by slashes. Without a file the path handed on
    // is null, even though the part "a" was given. A refused name or a null part raises before
    // doDownload is reached.
    const Case cases[] = {
        {"tool", {"a", "b-c"}, "false", "title a/b-c/tool"},
        {"tool", {}, "false", "title tool"},
        {nullptr, {"a"}, "false", "title (null)"},
        {"bad name", {}, "ArgumentError", nullptr},
        {"tool", {"a", ".."}, "ArgumentError", nullptr},
        {"tool", {"a", nullptr}, "TypeError: Error #1009: Cannot access a property or method of a null object reference.",
         nullptr},
    };
    for (const Case& c : cases) {
        downloads.clear();
        // A row without parts passes null rather than an empty array.
        const Atom parts = c.parts.empty() ? razuvez::nullObjectAtom : array(c.parts);
        EXPECT_EQ(callAs(caller, manager, "download", {str("title"), c.file ? str(c.file) : razuvez::nullObjectAtom, parts}),
                  c.answer)
            << (c.file ? c.file : "(null)");
        EXPECT_EQ(downloads, c.handedOn ? std::vector<std::string>{c.handedOn} : std::vector<std::string>{});
    }
}

} // namespace
} // namespace coreplayer::api

// The application object's key equivalents: every key-down reaches its two
// listeners of the lowest priority, the first trying a menu, the last the
// platform, which may take the key and prevent its default.

#include <memory>
#include <string>

#include "api/ApiIndices.h"
#include "api/desktop/NativeApplicationObject.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformApplication.h"
#include "player/core/vm/PlayerVmCore.h"
#include "tests/api/ScriptProbeFixture.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// What the platform was asked, and what it answers.
struct PlatformKeys {
    int made = 0;
    int asked = 0;
    razuvez::VmObject* event = nullptr;
    razuvez::VmObject* application = nullptr;
    bool takes = false;
};

class RecordingPlatformApplication : public PlatformApplication {
public:
    explicit RecordingPlatformApplication(PlatformKeys& keys) : m_keys(keys) {}
    bool performKeyEquivalent(razuvez::VmObject* keyboardEvent, razuvez::VmObject* application) override
    {
        ++m_keys.asked;
        m_keys.event = keyboardEvent;
        m_keys.application = application;
        return m_keys.takes;
    }

private:
    PlatformKeys& m_keys;
};

class KeysFactory : public ComponentFactory {
public:
    explicit KeysFactory(PlatformKeys& keys) : m_keys(keys) {}
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    std::unique_ptr<PlatformApplication> createPlatformApplication(CorePlayer&) override
    {
        ++m_keys.made;
        return std::make_unique<RecordingPlatformApplication>(m_keys);
    }

private:
    PlatformKeys& m_keys;
};

class NativeApplicationKeysApiTest : public ScriptProbeFixture {
protected:
    void SetUp() override
    {
        ScriptProbeFixture::SetUp();
        Atom argv[1] = {classAtom(classes::zephyl_desktop_NativeApplication)};
        app = static_cast<NativeApplicationObject*>(
            hold(razuvez::atomObject(razuvez::atomObject(argv[0])->construct(0, argv))));
        names[app] = "app";
        names[objectOf(root)] = "root";
        core->setApplicationObject(app);
    }

    void TearDown() override
    {
        core->setApplicationObject(nullptr);
        ScriptProbeFixture::TearDown();
    }

    Atom classAtom(uint32_t id) { return toplevel->apiClass(id)->toAtom(); }

    Atom keyEvent(const char* type, bool cancelable)
    {
        razuvez::VmObject* keyboardClass = toplevel->apiClass(classes::zephyl_events_KeyboardEvent);
        Atom argv[4] = {keyboardClass->toAtom(), str(type), razuvez::trueAtom, razuvez::booleanAtom(cancelable)};
        return hold(razuvez::atomObject(keyboardClass->construct(3, argv)))->toAtom();
    }

    // An instance of the class, made by the movie's code.
    Atom made(Atom classObject)
    {
        Atom instance = razuvez::undefinedAtom;
        asMovie([&] {
            Atom argv[1] = {classObject};
            return instance = hold(razuvez::atomObject(razuvez::atomObject(classObject)->construct(0, argv)))->toAtom();
        });
        return instance;
    }

    // A plain object whose property of that name is the function.
    Atom objectWith(const char* name, Atom function)
    {
        const Atom object = made(toplevel->builtinClass(razuvez::Toplevel::kObjectClassId)->toAtom());
        toplevel->setPublicProperty(object, core->internCString(name), function);
        return object;
    }

    razuvez::MethodEnv* applicationEnv()
    {
        auto* classObject = static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_desktop_NativeApplication));
        return classObject->instanceTable()->initEnv();
    }

    bool prevented(Atom event) { return static_cast<EventObject*>(razuvez::atomObject(event))->defaultPrevented(); }

    NativeApplicationObject* app = nullptr;
    PlatformKeys keys;
};

// The platform hears a key-down last, with the application, unless a
// listener on the way prevented its default; what it takes has its default
// prevented when it may be. Other keys' events pass it by.
TEST_F(NativeApplicationKeysApiTest, ThePlatformHearsAKeyDownLastAndMayTakeIt)
{
    const struct {
        const char* what;
        const char* type;
        bool cancelable;
        bool takes;
        const char* preventedBy;  // "root", "app" (its own listener) or none
        int asked;
        bool prevented;
    } cases[] = {
        {"a key the platform leaves", "keyDown", true, false, nullptr, 1, false},
        {"a key the platform takes", "keyDown", true, true, nullptr, 1, true},
        {"taken but not cancelable", "keyDown", false, true, nullptr, 1, false},
        {"prevented at the target", "keyDown", true, true, "root", 0, true},
        {"prevented by the application's own listener", "keyDown", true, true, "app", 0, true},
        {"a key-up", "keyUp", true, true, nullptr, 0, false},
    };
    player->setComponentFactory(new KeysFactory(keys));
    for (const auto& c : cases) {
        keys.asked = 0;
        keys.takes = c.takes;
        const Atom preventer = listener("prevent", [this](EventObject* e) { call(e->toAtom(), "preventDefault", {}); });
        if (c.preventedBy)
            add(std::string(c.preventedBy) == "app" ? app->toAtom() : atomOf(root), c.type, preventer);
        const Atom event = keyEvent(c.type, c.cancelable);
        EXPECT_EQ(dispatch(atomOf(root), event), c.prevented ? "false" : "true") << c.what;
        EXPECT_EQ(keys.asked, c.asked) << c.what;
        EXPECT_EQ(prevented(event), c.prevented) << c.what;
        if (c.asked) {
            EXPECT_EQ(keys.event, razuvez::atomObject(event)) << c.what;
            EXPECT_EQ(keys.application, app) << c.what;
        }
        if (c.preventedBy)
            remove(std::string(c.preventedBy) == "app" ? app->toAtom() : atomOf(root), c.type, preventer);
    }
    EXPECT_EQ(keys.made, 1) << "the platform's side is made once, when a key first asks";
}

// Where the platform takes no keys (no side of its own, and no menus of
// the application or a window) a key-down goes through untouched.
TEST_F(NativeApplicationKeysApiTest, WithoutThePlatformsSideAKeyDownGoesThroughUntouched)
{
    player->setComponentFactory(nullptr);
    const Atom heard = listener("root");
    add(atomOf(root), "keyDown", heard);
    const Atom event = keyEvent("keyDown", true);
    EXPECT_EQ(dispatch(atomOf(root), event), "true");
    EXPECT_EQ(journal, (std::vector<std::string>{"root:2@root"}));
    EXPECT_FALSE(prevented(event));
}

// A menu takes a key when its performKeyEquivalent(event, -1) answers
// anything but false; one that raises takes none.
TEST_F(NativeApplicationKeysApiTest, AMenuTakesAKeyUnlessItAnswersFalseOrRaises)
{
    const Atom event = keyEvent("keyDown", true);
    const Atom listeners = probe();
    const struct {
        const char* what;
        Atom menu;
        bool taken;
    } cases[] = {
        {"a native menu answers false", made(classAtom(classes::zephyl_display_NativeMenu)), false},
        {"a method answering nothing", objectWith("performKeyEquivalent", get(listeners, "called")), true},
        {"a method that raises", objectWith("performKeyEquivalent", get(listeners, "fails")), false},
        {"no such method", objectWith("other", get(listeners, "called")), false},
        {"no menu", razuvez::nullObjectAtom, false},
    };
    journal.clear();
    for (const auto& c : cases) {
        bool taken = !c.taken;
        const std::string outcome = asMovie([&] {
            taken = NativeApplicationObject::menuPerformKeyEquivalent(
                app, razuvez::isNull(c.menu) ? nullptr : razuvez::atomObject(c.menu),
                static_cast<EventObject*>(razuvez::atomObject(event)), applicationEnv());
            return razuvez::undefinedAtom;
        });
        EXPECT_EQ(outcome, "undefined") << c.what << ": nothing escapes";
        EXPECT_EQ(taken, c.taken) << c.what;
    }
    ASSERT_EQ(journal.size(), 2u) << "each method is asked once";
    EXPECT_EQ(journal[0].rfind("called([KeyboardEvent type=\"keyDown\"", 0), 0u) << journal[0];
    EXPECT_TRUE(journal[0].ends_with("],-1)")) << "with the event and the whole menu's index: " << journal[0];
    EXPECT_EQ(journal[1], "fails");
    EXPECT_FALSE(prevented(event));
}

} // namespace
} // namespace coreplayer::api

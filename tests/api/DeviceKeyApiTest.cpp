// The device's back key as the shell sends it: a keyboard event to the
// focused object (else the display list's root) that the application object
// hears first and last, whose default a listener may prevent.

#include <string>
#include <vector>

#include "api/events/InputEventRaising.h"
#include "player/core/vm/PlayerVmCore.h"
#include "tests/api/EventTestSupport.h"

namespace coreplayer::api {
namespace {

// Sends the key's down and up through InputEventRaising::dispatchDeviceKey and checks two results:
// the journal of listeners that ran, in order, and the returned flag that tells whether the
// default was prevented. The fixture makes an application object for each test and registers it
// with the core before any key is sent. A journal entry reads label, event phase, then the name of
// the object heard on, so an object has to be entered in names before it is expected there.
constexpr uint32_t kBack = 16777238;

class DeviceKeyApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        showTree();
        razuvez::VmObject* applicationClass = toplevel->apiClass(classes::zephyl_desktop_NativeApplication);
        // Slot 0 holds the class itself and is not counted, so the argument count passed to
        // construct is 0.
        razuvez::Atom argv[1] = {applicationClass->toAtom()};
        application = hold(razuvez::atomObject(applicationClass->construct(0, argv)));
        names[application] = "app";
        core->setApplicationObject(application);
    }

    void TearDown() override
    {
        // Unregistered before the base tear-down, so the core does not go on pointing at this
        // test's object.
        core->setApplicationObject(nullptr);
        EventApiFixture::TearDown();
    }

    // Each listener notes the event's type and key code.
    razuvez::Atom keyListener(const char* label)
    {
        // The entry is already in the journal when this body runs, so the type and code are
        // appended to it: "c:2@c" becomes "c:2@c keyDown 16777238".
        return listener(label, [this](EventObject* e) {
            journal.back() += " " + text(get(e->toAtom(), "type")) + " " + text(get(e->toAtom(), "keyCode"));
        });
    }

    bool send(bool down)
    {
        // Stays false if the dispatch raises, so the error check below is what tells a failure
        // from a key nobody prevented.
        bool prevented = false;
        const RaisedError error = raised([&] { prevented = InputEventRaising::dispatchDeviceKey(*movie->displayList(), down, kBack); });
        EXPECT_FALSE(error.raised) << error.text;
        return prevented;
    }

    razuvez::VmObject* application = nullptr;
};

TEST_F(DeviceKeyApiTest, TheBackKeyReachesTheApplicationFirstAndLastThroughTheFocusedObject)
{
    movie->displayList()->setFocusNode(c);
    for (const char* type : {"keyDown", "keyUp"}) {
        // The last argument makes this a capture listener, heard in phase 1; the plain one below
        // is heard in phase 3, after the root.
        add(application->toAtom(), type, keyListener("app capture"), true);
        add(application->toAtom(), type, keyListener("app"));
        add(atomOf(root), type, keyListener("root"));
        add(atomOf(c), type, keyListener("c"));
    }
    EXPECT_FALSE(send(true));
    EXPECT_EQ(journal, (std::vector<std::string>{"app capture:1@app keyDown 16777238", "c:2@c keyDown 16777238",
                                                 "root:3@root keyDown 16777238", "app:3@app keyDown 16777238"}));
    journal.clear();
    EXPECT_FALSE(send(false));
    EXPECT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal.back(), "app:3@app keyUp 16777238");
}

// Without a focus the key goes to the list's root, the stage.
TEST_F(DeviceKeyApiTest, AListenerOfTheApplicationPreventsTheKeysDefaultAndStopsIt)
{
    razuvez::VmObject* stage = nullptr;
    const RaisedError made = raised([&] { stage = core->createStageObject(toplevel->codeContext(), movie->displayList()); });
    ASSERT_FALSE(made.raised) << made.text;
    ASSERT_NE(stage, nullptr);
    names[stage] = "stage";
    add(stage->toAtom(), "keyDown", keyListener("stage"));
    // A plain listener rather than keyListener, so its entry is just "app:1@app", without type and
    // code.
    add(application->toAtom(), "keyDown", listener("app", [this](EventObject* e) {
            call(e->toAtom(), "preventDefault", {});
            call(e->toAtom(), "stopImmediatePropagation", {});
        }), true);
    add(atomOf(root), "keyDown", keyListener("root"));
    EXPECT_TRUE(send(true));
    EXPECT_EQ(journal, (std::vector<std::string>{"app:1@app"})) << "the stage never hears it";
    journal.clear();
    EXPECT_FALSE(send(false)) << "no listener of key ups";
    EXPECT_TRUE(journal.empty());
}

} // namespace
} // namespace coreplayer::api

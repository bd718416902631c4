// The button state machine driven as pointer input drives it: the states a
// button shows, the events its transitions send (condition actions and
// handlers queued for the older engine, state sounds on the mixer), the
// two tracked slots, and the cached mouse target search.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TagTestSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/display/SObject.h"
#include "player/media/sound/SoundMix.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ActionList.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TimelineScriptObject.h"
#include "tests/player/display/NodeLookup.h"
#include "tests/player/media/sound/SoundOutputDouble.h"
#include "vm/gc/GC.h"

namespace coreplayer::test {
namespace {

// Numbers of the four button states. The slot's trackedButtonState and the node's buttonState are
// both compared with them, so the two must number the states alike.
constexpr int32_t kUp = 1;
constexpr int32_t kOverUp = 2;
constexpr int32_t kOverDown = 3;
constexpr int32_t kOutDown = 4;
constexpr int32_t kMouse = 0;
constexpr int32_t kTouch = DisplayList::kSecondPointer;

// Three 20 px squares told apart by their ids; sound 10 is a short tone.
const std::string kParts = "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 20px\n"
                           "  to 0 20px\n  to 0 0\nend\n"
                           "shape 2\n  fill solid #00ff00\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 20px\n"
                           "  to 0 20px\n  to 0 0\nend\n"
                           "shape 3\n  fill solid #0000ff\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 20px\n"
                           "  to 0 20px\n  to 0 0\nend\n"
                           "sound 10 pcm wave sine freq 440 rate 22050 samples 220\n"
                           "sound 11 pcm wave sine freq 880 rate 22050 samples 220\n"
                           "sound 12 pcm wave sine freq 220 rate 22050 samples 220\n"
                           "sound 13 pcm wave sine freq 660 rate 22050 samples 220\n";

// A DefineButton2 showing shape 1 up, 2 over and 3 down, whose condition
// records each queue one action byte naming their bit (0x80 | bit), and
// whose four sound entries are sounds 10 to 13.
std::string button2(const std::string& options = "")
{
    // The hit record uses shape 1 again at depth 4 but names no visible state, so an up button
    // lists its children as "1" and not "1 1".
    std::string text = "button 5 version 2" + options + "\n  record 1 depth 1 up\n  record 2 depth 2 over\n"
                       "  record 3 depth 3 down\n  record 1 depth 4 hit\n";
    // The byte is written in decimal digits that the movie text reads as hex: bit 3 gives "83",
    // the byte 0x83. This holds only while the last digit stays below ten; a bit 10 would come out
    // as "90" and not 8a.
    for (int bit = 0; bit <= 8; ++bit)
        text += "  on " + std::to_string(1 << bit) + " hex:" + std::to_string(80 + bit) + "00\n";
    return text + "end\nbutton_sound 5 10 11 12 13\n";
}

// Gives the display list a view to be attached to. It offers no bitmap, since these tests look at
// nodes, queues and channels and not at pixels.
class AnyView : public PlatformView {
public:
    PlatformBitmap* platformBitmap() override { return nullptr; }
};

// A script object whose answers are plain fields. With events left at 0 it handles nothing, so a
// test that wants handler calls sets the mask before it starts its movie.
class ButtonHearing : public TimelineScriptObject {
public:
    SecurityContext* securityContext() const override { return context; }
    uint32_t handledEvents() const override { return events; }
    SecurityContext* context = nullptr;
    uint32_t events = 0;
};

class ButtonHost : public RecordingTagHost {
public:
    using RecordingTagHost::RecordingTagHost;
    // Whichever thread asks gets the same object, so one events mask serves the sprites and the
    // button alike. The object is a member of the host and lives exactly as long as it does.
    TimelineScriptObject* newTimelineScriptObject(ScriptThread&) override { return &object; }
    ButtonHearing object;
};

// Each test starts a movie with placeButton or startOn, moves a pointer with feed, and then drains
// the action queue and the mixer with takeQueued and takeSounds. The draining matters: it makes
// what a step is compared with its own output and not that of the steps before it.
class ButtonStateMachineTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        // The host pointer owns the object after reset; buttonHost is only a typed view of the
        // same object, kept so that tests can reach its script object.
        auto* made = new ButtonHost(player);
        host.reset(made);
        buttonHost = made;
        buttonHost->object.context =
            hold(new (gc, SecurityContext::kAllocFlags) SecurityContext(nullptr, UrlResolution(), 10, false, false, nullptr, nullptr));
        list = hold(DisplayList::create(player));
        list->attachView(&view);
        // Agrees with the default version of placeButton. The slot test changes this value and the
        // version in the movie text together.
        movie.version = 10;
        // The mixer is shared by the whole process, so one left from an earlier test is shut down
        // before the factory is exchanged. TearDown does the same in the same order to leave the
        // next test no mixer with this output.
        SoundMix::shutdownProcessMixer();
        SoundMix::installOutputFactory(soundtest::SoundOutputDouble::make);
    }
    void TearDown() override
    {
        // Blocks a test did not take still point at the script threads they target, so they are
        // dropped while the player and its movies exist.
        player->actionLists().frame->clear();
        SoundMix::shutdownProcessMixer();
        SoundMix::installOutputFactory(nullptr);
        // The view is a member of the fixture and the list is not, so the list is made to forget
        // it before the base class takes the rest down.
        list->attachView(nullptr);
        TagFixture::TearDown();
    }

    // The button inside a sprite, whose timeline its actions run on.
    SObject* placeButton(const std::string& button, int32_t version = 10, const std::string& placement = "")
    {
        // The sprite places character 5, so the button text passed in has to define id 5. The
        // placement text is added to that place line. The last argument, false, starts the movie
        // on the older script engine, whose action queue takeQueued reads.
        shown = startOn(list, "movie version " + std::to_string(version) + "\n" + kParts + button + "sprite 7\n  place 5 depth 1"
                                  + placement + "\n  frame\nend\nplace 7 depth 1\nframe\n",
                        false);
        // The root's first child is sprite 7 and its first child is the button. A movie that
        // failed to place either gives null, which is why callers assert on the result before
        // using it.
        SObject* holder = shown->displayNode()->firstChild();
        return holder ? holder->firstChild() : nullptr;
    }
    // Tracking takes weak references, not nodes. A null node becomes a null reference, which
    // stands for nothing under the pointer.
    TVgc::GCWeakRef* ref(SObject* node) { return node ? gc->weakRefFor(node) : nullptr; }
    // One pointer step. The result is true when the step concerned a button, which includes a step
    // with nothing under the pointer while a button is still tracked, and false when there was
    // nothing to do.
    bool feed(SObject* under, bool down, int32_t pointer = kMouse)
    {
        return list->updateButtonTracking(ref(under), down, pointer);
    }
    // The ids of the button's children, in depth order.
    static std::string children(const SObject* button)
    {
        std::string out;
        for (const SObject* child = button->firstChild(); child; child = child->nextSibling())
            out += (out.empty() ? "" : " ") + std::to_string(child->character()->id);
        return out;
    }
    // The queued blocks since the last call: a condition action block as
    // "bit N", a handler call as "handler N".
    std::string takeQueued()
    {
        std::string out;
        // The walk follows the queue from its head, so the text checks the order of the blocks as
        // well as which ones were queued.
        for (const ActionBlock* block = player->actionLists().frame->head(); block; block = block->next) {
            out += out.empty() ? "" : " ";
            // A condition block carries action bytes and its first byte names the bit: 0x84 - 0x80
            // gives "bit 4". A handler call carries no actions, and its event index is printed
            // instead.
            out += block->actions ? "bit " + std::to_string(block->actions[0] - 0x80)
                                  : "handler " + std::to_string(block->eventIndex);
        }
        player->actionLists().frame->clear();
        return out;
    }
    // The sounds the mixer plays, by their character ids.
    std::string takeSounds()
    {
        std::string out;
        // A null mixer counts as silence, so a step that plays nothing gives an empty string
        // whether or not a mixer was made.
        SoundMix* mixer = SoundMix::processMixer();
        for (const CSoundChannel* c = mixer ? mixer->channels() : nullptr; c; c = c->next) {
            for (uint16_t id = 10; id <= 13; ++id) {
                // A channel is recognised by the address of its sound record. The characters are
                // looked up without a null check, so shown must be a movie that starts with
                // kParts, which defines all of 10 to 13.
                if (shown->findCharacter(id)->definedSound() == c->sound)
                    out += (out.empty() ? "" : " ") + std::to_string(id);
            }
        }
        // Without this a tone still playing from one step would be counted again in the next.
        if (mixer)
            mixer->stopAll();
        return out;
    }

    ButtonHost* buttonHost = nullptr;
    DisplayList* list = nullptr;
    AnyView view;
    ScriptPlayer* shown = nullptr;
};

// Every step of a press, drag out, back in, and release elsewhere: the
// state, the children it shows, the condition actions and the sound.
TEST_F(ButtonStateMachineTest, PointerStepsLeadTheButtonThroughItsStates)
{
    SObject* button = placeButton(button2());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(children(button), "1") << "placed up";
    // The fields over and down are the input of a step, the rest is what it must leave behind. The
    // rows depend on their order, as each starts from the state the row before it reached.
    struct Step {
        const char* name;
        bool over, down;
        int32_t state;
        const char* children;
        const char* queued;
        const char* sound;
    };
    // The two releases differ by where they start. From kOverDown a release leads to kOverUp with
    // bit 3 and sound 13; from kOutDown it leads to kUp with bit 6 and sound 10. The kOutDown
    // state has no record of its own and shows shape 2, that of the over state, and the two drags
    // across the edge are silent.
    const Step steps[] = {
        {"roll over", true, false, kOverUp, "2", "bit 0", "11"},
        {"press", true, true, kOverDown, "3", "bit 2", "12"},
        {"drag out shows over", false, true, kOutDown, "2", "bit 4", ""},
        {"drag back in", true, true, kOverDown, "3", "bit 5", ""},
        {"release", true, false, kOverUp, "2", "bit 3", "13"},
        {"press again", true, true, kOverDown, "3", "bit 2", "12"},
        {"drag out", false, true, kOutDown, "2", "bit 4", ""},
        {"release outside", false, false, kUp, "1", "bit 6", "10"},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(feed(s.over ? button : nullptr, s.down)) << s.name;
        // The state is kept twice, in the list's slot and on the node that picks its children from
        // it. With one pointer the two must agree after each step.
        EXPECT_EQ(list->trackedButtonState(DisplayList::kTrackedA), s.state) << s.name;
        EXPECT_EQ(button->buttonState(), s.state) << s.name;
        EXPECT_EQ(children(button), s.children) << s.name;
        EXPECT_EQ(takeQueued(), s.queued) << s.name;
        EXPECT_EQ(takeSounds(), s.sound) << s.name;
    }
    EXPECT_EQ(list->trackedButton(DisplayList::kTrackedA), nullptr) << "up forgets the button";
    // The same input was accepted a moment ago as the release outside. It is refused now because
    // that step emptied the slot.
    EXPECT_FALSE(feed(nullptr, false)) << "nothing tracked and nothing under the pointer";
    EXPECT_FALSE(feed(button, true)) << "a press dragged onto a plain button is not taken";
}

TEST_F(ButtonStateMachineTest, AMenuButtonTakesAPressDraggedOntoItAndLetsItGoWhenLeft)
{
    SObject* button = placeButton(button2(" menu"));
    ASSERT_NE(button, nullptr);
    // The pointer arrives already pressed, with no roll over before it. A menu button goes
    // straight from up to kOverDown, with bit 7 and the sound of entry 1, which is the roll over's
    // and not the press's.
    EXPECT_TRUE(feed(button, true));
    EXPECT_EQ(button->buttonState(), kOverDown);
    EXPECT_EQ(takeQueued(), "bit 7");
    EXPECT_EQ(takeSounds(), "11");
    // Leaving with the pointer still down leads straight to kUp and empties the slot. A plain
    // button would stay tracked in kOutDown and queue bit 4.
    EXPECT_TRUE(feed(nullptr, true));
    EXPECT_EQ(button->buttonState(), kUp);
    EXPECT_EQ(children(button), "1");
    EXPECT_EQ(takeQueued(), "bit 8");
    EXPECT_EQ(takeSounds(), "10");
    EXPECT_EQ(list->trackedButton(DisplayList::kTrackedA), nullptr);
}

TEST_F(ButtonStateMachineTest, ADisabledButtonStaysUpWithoutEvents)
{
    SObject* button = placeButton(button2());
    button->setScriptBoolProperty(SObject::ScriptBool::kEnabled, false);
    // The step is reported as taken although nothing changes and the slot stays empty, so a true
    // result alone does not mean that a button is being tracked.
    EXPECT_TRUE(feed(button, false));
    EXPECT_EQ(button->buttonState(), kUp);
    EXPECT_EQ(children(button), "1");
    EXPECT_EQ(takeQueued(), "");
    EXPECT_EQ(takeSounds(), "");
    EXPECT_EQ(list->trackedButton(DisplayList::kTrackedA), nullptr);
}

// The second pointer's slot is B only for newer content.
TEST_F(ButtonStateMachineTest, ThePointerKindAndTheVersionChooseTheSlot)
{
    struct Case {
        int32_t version;
        int32_t pointer;
        int32_t slot;
    };
    // At version 10 the two pointers get different slots, so the pointer decides. The touch
    // pointer moves from slot A at version 8 to slot B at version 9, so the version decides as
    // well.
    const Case cases[] = {{10, kTouch, DisplayList::kTrackedB}, {10, kMouse, DisplayList::kTrackedA},
                          {9, kTouch, DisplayList::kTrackedB},  {8, kTouch, DisplayList::kTrackedA}};
    for (const Case& c : cases) {
        movie.version = c.version;
        SObject* button = placeButton(button2(), c.version);
        EXPECT_TRUE(feed(button, false, c.pointer)) << c.version;
        EXPECT_EQ(list->trackedButton(c.slot), button) << c.version << " " << c.pointer;
        // Subtracting from 1 names the other slot, which works only while the two slot constants
        // are 0 and 1.
        EXPECT_EQ(list->trackedButton(1 - c.slot), nullptr) << c.version << " " << c.pointer;
        // The slot still names this round's button. It is reset, and the queue and mixer are
        // drained, so that the next version starts with nothing tracked.
        list->resetMouseState();
        takeQueued();
        takeSounds();
    }
}

// From SWF 9 a button held down in one slot ignores what the other slot's
// pointer does to it, and comes up when that pointer leaves.
TEST_F(ButtonStateMachineTest, ABothSlotsButtonFollowsThePressOfTheOther)
{
    SObject* button = placeButton(button2());
    EXPECT_TRUE(feed(button, false, kMouse));
    EXPECT_TRUE(feed(button, true, kMouse));
    ASSERT_EQ(list->trackedButtonState(DisplayList::kTrackedA), kOverDown);
    takeQueued();
    takeSounds();

    // Slot B now says kOverUp while the node stays at kOverDown because slot A holds it pressed.
    // With two pointers the node's state is therefore not simply the one last written to a slot.
    EXPECT_TRUE(feed(button, false, kTouch)) << "rolled over by the second pointer";
    EXPECT_EQ(list->trackedButtonState(DisplayList::kTrackedB), kOverUp);
    EXPECT_EQ(button->buttonState(), kOverDown) << "the press of the first pointer still shows";
    EXPECT_EQ(takeQueued(), "");
    EXPECT_TRUE(feed(button, true, kTouch));
    EXPECT_EQ(takeQueued(), "") << "pressed again while down elsewhere: nothing";

    // The pointer has left and is up, but the slot moves by one state for each step: kOverDown
    // first becomes kOutDown, and the second identical call handles the release. That second call
    // would queue bit 6 if slot B did not hold the button.
    EXPECT_TRUE(feed(nullptr, false, kMouse)) << "the first pointer lets go outside";
    EXPECT_EQ(list->trackedButtonState(DisplayList::kTrackedA), kOutDown);
    takeQueued();
    EXPECT_TRUE(feed(nullptr, false, kMouse));
    EXPECT_EQ(takeQueued(), "") << "release outside while the other slot holds it: quiet";
}

TEST_F(ButtonStateMachineTest, AGoneButtonResetsItsSlotAndAGoneObjectIsNoStep)
{
    SObject* button = placeButton(button2());
    EXPECT_TRUE(feed(button, false));
    // The weak reference is itself held, so it can still be asked about the button after the
    // button has been collected.
    TVgc::GCWeakRef* watch = hold(ref(button));
    shown->displayNode()->destroyChildren();
    // The test drops its own pointer before collecting. The assertion after the collection guards
    // the rest, which means nothing unless the button is really gone.
    button = nullptr;
    collectNow();
    ASSERT_EQ(watch->peek(), nullptr);
    EXPECT_EQ(list->trackedButton(DisplayList::kTrackedA), nullptr);
    // The reference passed here is not null, but its object is gone. It has to count as nothing
    // under the pointer, and the call also returns the slot to kUp.
    EXPECT_FALSE(list->updateButtonTracking(watch, false, kMouse)) << "a dead reference under the pointer";
    EXPECT_EQ(list->trackedButtonState(DisplayList::kTrackedA), kUp) << "the dead slot was reset";
}

// A timeline placing the button again hands it the slot and shows the
// slot's state at once.
TEST_F(ButtonStateMachineTest, AButtonPlacedAgainShowsTheStateOfItsSlot)
{
    // The button sits directly on the root this time. The second frame moves it by 1px, so going
    // back to the first frame finds a placement that differs and makes a new node instead of
    // keeping the old one.
    shown = startOn(list, "movie version 5\n" + kParts + button2()
                              + "place 5 depth 1\nframe\nplace depth 1 move matrix translate 1px 0\nframe\n",
                    false);
    SObject* button = shown->displayNode()->firstChild();
    EXPECT_TRUE(feed(button, false));
    EXPECT_TRUE(feed(button, true));
    shown->gotoFrame(1);
    shown->gotoFrame(0);
    SObject* again = shown->displayNode()->firstChild();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, button);
    // No pointer step has been fed since the new node was made, so its pressed state and shape 3
    // can only have come from the slot.
    EXPECT_EQ(again->buttonState(), kOverDown);
    EXPECT_EQ(children(again), "3");
    EXPECT_EQ(list->trackedButton(DisplayList::kTrackedA), again);
}

// ---- What a state shows --------------------------------------------------------------

TEST_F(ButtonStateMachineTest, OlderButtonsTakeTheirColourTransformsFromTheirOwnTag)
{
    // The colour transforms come in the order of the records: the one that adds 10 20 30 goes to
    // shape 1 and the one that multiplies by 128 to shape 2.
    SObject* button = placeButton("button 5 version 1\n  record 1 depth 1 up\n  record 2 depth 2 up\n"
                                  "  record 3 depth 3 over\nend\n"
                                  "button_cxform 5 cxform add 10 20 30 cxform mult 128 128 128\n");
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(children(button), "1 2");
    const ColorTransform& first = button->firstChild()->aux().colorTransform;
    const ColorTransform& second = button->firstChild()->nextSibling()->aux().colorTransform;
    EXPECT_EQ(first.red.offset, 10);
    EXPECT_EQ(first.blue.offset, 30);
    EXPECT_EQ(second.red.multiplier, 128);
    // An offset of 0 shows that the second record took nothing over from the transform before it.
    EXPECT_EQ(second.red.offset, 0);
}

TEST_F(ButtonStateMachineTest, FiltersAndBlendModesOfRecordsCountFromVersion8)
{
    const std::string button = "button 5 version 2\n  record 1 depth 1 up blend 3 filter blur blur_xy 4 4 passes 1\nend\n";
    for (const int32_t version : {7, 8}) {
        SObject* node = placeButton(button, version);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->firstChild(), nullptr) << version;
        // At version 7 the shape is still placed, with blend mode 1 (normal) in place of the 3 its
        // record asks for.
        EXPECT_EQ(node->firstChild()->aux().blendMode, version >= 8 ? 3 : 1) << version;
        const RenderTarget* cache = node->firstChild()->aux().cacheTarget;
        // The cache target may be null at version 7. The left side is then false, which is what
        // the comparison expects below version 8.
        EXPECT_EQ(cache && cache->filters().count() == 1, version >= 8) << version << ": the filters reach the node";
    }
}

// A filter id outside the kinds is its byte alone: the record after it is
// read and the button shows both.
TEST_F(ButtonStateMachineTest, AnUnknownFilterIdLeavesTheRecordsStanding)
{
    SObject* node = placeButton("button 5 version 2\n  record 2 depth 2 up\n  record 1 depth 1 up filter raw 9 hex:00\nend\n");
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(player->life().aborting);
    // Shape 1 comes first because children are listed by depth, although its record is written
    // second.
    EXPECT_EQ(children(node), "1 2");
}

// ---- Events ---------------------------------------------------------------------------

TEST_F(ButtonStateMachineTest, WithoutConditionActionsTheSoundsStillPlay)
{
    // There are no condition lines, so the action part of the dispatch finds nothing to queue.
    // Rolling over must still reach entry 1, sound 11.
    SObject* button = placeButton("button 5 version 2\n  record 1 depth 1 up over down hit\nend\n"
                                  "button_sound 5 10 11 12 13\n");
    EXPECT_TRUE(feed(button, false));
    EXPECT_EQ(takeQueued(), "");
    EXPECT_EQ(takeSounds(), "11");
}

// DefineButton's actions follow its records and run on release only.
TEST_F(ButtonStateMachineTest, OlderButtonActionsRunOnReleaseOnly)
{
    // A version 1 button stores no conditions with its actions. The byte 0x83 is the test's own
    // label, chosen so that takeQueued prints the bit a release has in the newer buttons.
    SObject* button = placeButton("button 5 version 1\n  record 1 depth 1 up over down hit\n  action hex:8300\nend\n");
    const char* expected[] = {"", "", "bit 3"};
    int i = 0;
    for (const bool down : {false, true, false}) {
        EXPECT_TRUE(feed(button, down));
        EXPECT_EQ(takeQueued(), expected[i]) << i;
        ++i;
    }
}

// Condition records that run past the data end the dispatch: no handler
// and no sound follow.
TEST_F(ButtonStateMachineTest, ConditionRecordsPastTheDataEndTheDispatch)
{
    // The mask has bits 10 to 17 set, so the roll over handler would be queued if the dispatch got
    // as far as the handlers. With a mask of 0 the empty queue would prove nothing.
    buttonHost->object.events = 0x3fc00;
    // DefineButton2 5 whose action offset (64) lies past its data, with one
    // up record of shape 1 at depth 1.
    SObject* node = placeButton("tag 34 hex:050000400001010001000000\n"
                                "button_sound 5 10 11 12 13\n",
                                10, " raw");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(feed(node, false));
    EXPECT_EQ(takeQueued(), "");
    EXPECT_EQ(takeSounds(), "");
}

TEST_F(ButtonStateMachineTest, HandlersOfTheButtonsScriptObjectAreQueuedAfterItsActions)
{
    // A handler's index is the position of its bit: 0x2000 is 1 << 13, the roll over, and 0x400 is
    // 1 << 10, the press. Drag out is index 16 and is not in the mask, so the last step queues
    // only its condition action.
    buttonHost->object.events = 0x2000 | 0x400;
    SObject* button = placeButton(button2());
    EXPECT_TRUE(feed(button, false));
    EXPECT_EQ(takeQueued(), "bit 0 handler 13");
    EXPECT_TRUE(feed(button, true));
    EXPECT_EQ(takeQueued(), "bit 2 handler 10");
    EXPECT_TRUE(feed(nullptr, true));
    EXPECT_EQ(takeQueued(), "bit 4") << "dragOut is not handled";
}

// A sound entry or sound info cut short by the tag's end plays nothing.
TEST_F(ButtonStateMachineTest, ASoundEntryCutShortPlaysNothing)
{
    // Entry 0 without a sound, then entry 1 (sound 11) cut short in its id,
    // its in point, its envelope.
    const char* const tails[] = {"00000b", "00000b0001", "00000b00080200000000"};
    for (const char* tail : tails) {
        SObject* button = placeButton(std::string("button 5 version 2\n  record 1 depth 1 up over down hit\nend\n")
                                      + "tag 17 hex:0500" + tail + "\n");
        // Rolling over asks for entry 1, the one that is cut short, so the reader first has to
        // pass the empty entry 0.
        EXPECT_TRUE(feed(button, false)) << tail;
        EXPECT_EQ(takeSounds(), "") << tail;
        list->resetMouseState();
    }
    // The control case: with entry 1 complete the same button plays sound 11, so the silence above
    // is due to the cut and not to how the movie is built.
    SObject* whole = placeButton("button 5 version 2\n  record 1 depth 1 up over down hit\nend\n"
                                 "tag 17 hex:050000000b0000\n");
    EXPECT_TRUE(feed(whole, false));
    EXPECT_EQ(takeSounds(), "11") << "the same entry whole";
}

// An older sprite that hears button events gets them as clip events.
TEST_F(ButtonStateMachineTest, ASpriteActingAsAButtonHearsItsEvents)
{
    // The mask of events is what makes the list treat a plain sprite as a button; the movie
    // defines no button at all.
    buttonHost->object.events = SObject::kMouseAndButtonEvents;
    shown = startOn(list, "movie version 10\n" + kParts + "sprite 6\n  place 1 depth 1\n  frame\nend\n"
                              "place 6 depth 1\nframe\n", false);
    SObject* sprite = shown->displayNode()->firstChild();
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(feed(sprite, false));
    EXPECT_TRUE(feed(sprite, true));
    // Drops what the roll over and the press queued, so that only the drag out is compared.
    takeQueued();
    EXPECT_TRUE(feed(nullptr, true));
    EXPECT_EQ(list->trackedButtonState(DisplayList::kTrackedA), kOutDown);
    EXPECT_EQ(takeQueued(), "handler 16") << "dragOut";
}

// ---- The mouse target cache ---------------------------------------------------------------

TEST_F(ButtonStateMachineTest, TheMouseTargetIsKeptForTheSamePointUntilTheListChanges)
{
    shown = startOn(list, "movie version 10\n" + kParts + "sprite 6\n  place 1 depth 1\n  frame\nend\n"
                              "place 6 depth 1\nframe\n", true);
    SObject* sprite = shown->displayNode()->firstChild();
    // Settles the list first. An answer found while the list still waits for its pass is not kept,
    // and the next checks need a kept one.
    list->calculate();
    // The clip is in antialiased units and the points are not, so its right edge is divided by the
    // factor before one is added. With a factor of 4 and an xmax of 400 the point would lie at x
    // 101.
    const int32_t factor = list->stageTarget()->antialiasFactor();
    const SRECT clip = list->stageTarget()->clipRect();
    ASSERT_EQ(list->findMouseTarget(SPOINT{10, 10}, false), sprite);
    // Clearing the flag alone does not tell the list that anything changed. A new search would
    // miss the sprite, so getting it back shows that the answer came from the cache.
    sprite->clearFlags(SObject::kVisible);
    EXPECT_EQ(list->findMouseTarget(SPOINT{10, 10}, false), sprite) << "the same point: the kept answer";
    EXPECT_EQ(list->findMouseTarget(SPOINT{clip.xmax / factor + 1, 10}, false), nullptr) << "one unit outside the clip";
    EXPECT_EQ(list->findMouseTarget(SPOINT{10, 10}, false), sprite) << "the outside point left the cache alone";
    EXPECT_EQ(list->findMouseTarget(SPOINT{11, 10}, false), nullptr) << "another point searches";
    sprite->setFlags(SObject::kVisible);
    // Marking the sprite changed puts the list back into waiting for its pass. The sprite is
    // found, but the answer is not stored, so hiding it shows at once at the same point.
    sprite->setDirty(SObject::kChanged);
    EXPECT_EQ(list->findMouseTarget(SPOINT{10, 10}, false), sprite);
    sprite->clearFlags(SObject::kVisible);
    EXPECT_EQ(list->findMouseTarget(SPOINT{10, 10}, false), nullptr) << "found while the list waits for its pass: not kept";
}

// From version 17 a near object takes over a hit one only when it comes
// after the hit's branch at the top of the tree: under a movie's root it
// never does.
TEST_F(ButtonStateMachineTest, TheNearMissOrderTestStartsWithVersion17)
{
    const std::string big = "shape 20\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 200px 0\n  to 200px 200px\n"
                            "  to 0 200px\n  to 0 0\nend\nsprite 21\n  place 20 depth 1\n  frame\nend\n";
    const std::string small = "shape 22\n  fill solid #00ff00\n  move 0 0\n  fill0 1\n  to 2px 0\n  to 2px 2px\n"
                              "  to 0 2px\n  to 0 0\nend\nsprite 23\n  place 22 depth 1\n  frame\nend\n";
    for (const int32_t version : {16, 17}) {
        // The version is set before the list is created. The movie text says version 10 in both
        // rounds, so it is this value that the two results depend on.
        movie.version = version;
        // One view serves both rounds, so the old list lets go of it before the new one takes it.
        list->attachView(nullptr);
        list = hold(DisplayList::create(player));
        list->attachView(&view);
        shown = startOn(list, "movie version 10\n" + big + small + "place 21 depth 1\nplace 23 depth 2 matrix translate 50px 50px\nframe\n", true);
        SObject* bigNode = shown->displayNode()->firstChild();
        SObject* smallNode = bigNode->nextSibling();
        // 7 device units off the small square's corner at 1040, 1040.
        EXPECT_EQ(list->findMouseTarget(SPOINT{1045, 1045}, false), version == 16 ? smallNode : bigNode) << version;
    }
}

} // namespace
} // namespace coreplayer::test

// What the weapon clips listen to, read from the dispatchers' own lists:
// every registration the clip's first frame makes is heard in the target
// and bubbling phases at priority 0, never in the capture phase, and holds
// the clip only weakly.

#include "api/events/EventDispatcherObject.h"
#include "api/events/ListenerEntry.h"
#include "api/events/ListenerList.h"
#include "tests/game/GameFixture.h"
#include "vm/builtins/MethodClosure.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

constexpr const char* kTypes[] = {"touchBegin", "touchMove", "touchEnd", "touchRollOut", "touchTap",
                                  "mouseDown",  "mouseUp",   "click",    "enterFrame",   "update",
                                  "timer"};

class WeaponListenersTest : public GameFixture {
protected:
    // The clip and every display object under it.
    std::vector<Atom> dispatchersOf(Atom clip)
    {
        std::vector<Atom> found{clip};
        for (size_t next = 0; next < found.size(); ++next) {
            const Atom object = found[next];
            // A shape has no children to count.
            double children = 0;
            if (!inCore([&] { children = core->convertToNumber(read(object, "numChildren")); }))
                continue;
            EXPECT_TRUE(inCore([&] {
                Atom argv[] = {object, razuvez::intAtom(0)};
                for (int32_t index = 0; index < int32_t(children); ++index) {
                    argv[1] = razuvez::intAtom(index);
                    found.push_back(razuvez::atomObject(read(object, "getChildAt"))->call(1, argv));
                }
            })) << raisedText;
        }
        return found;
    }

    // The registrations of the type on the target in one phase at priority
    // 0 whose receiver is the clip (any, for undefined), each told whether
    // it is weak.
    std::vector<bool> registrations(Atom target, const char* type, bool capture, Atom clip)
    {
        std::vector<bool> weak;
        auto* object = coreplayer::api::EventDispatcherObject::fromObject(razuvez::atomObject(target));
        if (!object)
            return weak;
        coreplayer::api::ListenerList* list =
            object->findListenerList(core->internCString(type), capture, 0, false, false);
        for (uint32_t index = 0; list && index < list->length(); ++index) {
            razuvez::VmObject* listener = list->at(index)->liveListener();
            const razuvez::MethodClosure* closure = listener ? listener->asMethodClosure() : nullptr;
            if (listener && (clip == razuvez::undefinedAtom || (closure && closure->effectiveReceiver() == clip)))
                weak.push_back(closure && closure->isWeak());
        }
        return weak;
    }

    bool hasListener(Atom target, const char* type)
    {
        return invoke(target, "hasEventListener", {string(type)}) == "true";
    }
};

TEST_F(WeaponListenersTest, EveryClipListensWeaklyAtPriorityZeroAndNeverInCapture)
{
    const struct {
        const char* label;
        const char* field;
        std::vector<const char*> sensors;  // dispatchers the clip holds besides its children
    } weapons[] = {
        {"weapon06", "stage_CoachGun", {"main_Accelerometer", "constants_Accelerometer"}},
        {"weapon05", "stage_Flintlock", {}},
        {"weapon04", "stage_M1873", {"boltTimer"}},
        {"weapon01", "stage_blunderbuss", {}},
    };
    for (const auto& w : weapons) {
        SCOPED_TRACE(w.label);
        ASSERT_NO_FATAL_FAILURE(startGame());
        runFrames(2);
        set("delayFunctionActive", razuvez::falseAtom);
        EXPECT_EQ(call("gotoAndStop", {string(w.label)}), "undefined");
        runFrames(30);
        const Atom clip = value(w.field);
        std::vector<Atom> dispatchers = dispatchersOf(clip);
        for (const char* sensor : w.sensors)
            dispatchers.push_back(propertyOf(clip, sensor));
        size_t heard = 0;
        for (const Atom target : dispatchers) {
            for (const char* type : kTypes) {
                SCOPED_TRACE(text(target) + " " + type);
                EXPECT_TRUE(registrations(target, type, true, clip).empty()) << "no capture";
                if (hasListener(target, type))
                    EXPECT_FALSE(registrations(target, type, false, razuvez::undefinedAtom).empty()
                                 && registrations(target, type, true, razuvez::undefinedAtom).empty())
                        << "heard at another priority";
                const std::vector<bool> weak = registrations(target, type, false, clip);
                for (const bool each : weak)
                    EXPECT_TRUE(each);
                heard += weak.size();
            }
        }
        EXPECT_GT(heard, 5u) << "the clip's touch areas are heard";
        // What the clip's first frame added, its leaving takes off.
        EXPECT_EQ(invoke(clip, "killAllEventMonitors"), "undefined");
        for (const Atom target : dispatchers)
            for (const char* type : kTypes)
                EXPECT_TRUE(registrations(target, type, false, clip).empty()) << text(target) << " " << type;
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace vyr::game::test

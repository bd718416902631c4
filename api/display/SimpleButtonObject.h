#pragma once

// The native part of a script SimpleButton: the four state objects (up,
// over, down, hit test) that the player's button logic shows one of by the
// mouse, made from the button character's records for a button a movie
// placed, or given by script. The button variables live on the node, and
// the sound transform of every button is one value of the player.

#include <cstdint>

#include "api/display/InteractiveObjectObject.h"
#include "player/core/player/ScriptButton.h"
#include "vm/gc/GCList.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
}

namespace coreplayer::api {

class DisplayObjectObject;

class SimpleButtonObject : public InteractiveObjectObject, public ScriptButton {
public:
    enum StateIndex : int32_t { kUp = 0, kOver = 1, kDown = 2, kHitTest = 3 };
    // Buttons nested deeper inside each other than this build no states, so
    // that characters holding each other end.
    static constexpr int32_t kMostNestedButtons = 32;

    using InteractiveObjectObject::InteractiveObjectObject;
    ~SimpleButtonObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The construction before the script's own: the node a movie placed
    // must show a button, and one script makes gets a node of the button
    // its class is bound to (the calling movie's button of no records
    // when none is); then the states are built from the records.
    void bindButtonNode(razuvez::MethodEnv* env);

    // A button takes part in the tab order until script says otherwise.
    bool defaultTabEnabled() const override { return true; }
    ScriptButton* scriptButton() override { return this; }
    SObject* stateNode(int32_t index) const override;
    void showState(int32_t state) override;

    // ---- Natives -------------------------------------------------------------------

    // State 1 unless the button shows it already.
    static void updateButton(SimpleButtonObject* self, razuvez::MethodEnv* env);
    template <int32_t Index>
    static DisplayObjectObject* getState(SimpleButtonObject* self, razuvez::MethodEnv*)
    {
        return self->m_states[Index];
    }
    // Shown again at once when it is the state the button shows; the hit
    // test state never shows.
    template <int32_t Index>
    static void setState(SimpleButtonObject* self, DisplayObjectObject* value, razuvez::MethodEnv*)
    {
        self->storeState(Index, value);
    }
    static bool getUseHandCursor(SimpleButtonObject* self, razuvez::MethodEnv* env);
    static void setUseHandCursor(SimpleButtonObject* self, bool value, razuvez::MethodEnv* env);
    static bool getEnabled(SimpleButtonObject* self, razuvez::MethodEnv* env);
    static void setEnabled(SimpleButtonObject* self, bool value, razuvez::MethodEnv* env);
    // True by default only for a character that tracks as a menu.
    static bool getTrackAsMenu(SimpleButtonObject* self, razuvez::MethodEnv* env);
    static void setTrackAsMenu(SimpleButtonObject* self, bool value, razuvez::MethodEnv* env);
    // A new SoundTransform of the player's button transform, which every
    // button shares; null raises TypeError 2007.
    static razuvez::Atom getSoundTransform(SimpleButtonObject* self, razuvez::MethodEnv* env);
    static void setSoundTransform(SimpleButtonObject* self, razuvez::VmObject* transform, razuvez::MethodEnv* env);

private:
    void buildStates(razuvez::MethodEnv* env);
    // The records shown in the state are placed under the button and made
    // script objects; false when the list is cut short.
    bool placeStateRecords(int32_t index, TVgc::GCList<SObject>& placed, razuvez::MethodEnv* env);
    DisplayObjectObject* stateObjectOf(const TVgc::GCList<SObject>& objects, razuvez::MethodEnv* env);
    void storeState(int32_t index, DisplayObjectObject* object);
    // The object of the button state (1 to 4); over shows for 2 and 4.
    DisplayObjectObject* objectOfState(int32_t state) const;
    static int32_t stateIndexOf(int32_t state);

    // Counted.
    DisplayObjectObject* m_states[kStateCount] = {};
};

} // namespace coreplayer::api

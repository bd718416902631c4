#pragma once

// The native part of a script InteractiveObject, the level of display
// objects that take part in input: the mouse and keyboard-focus switches,
// the soft keyboard, the context menu's listener, and the bridge through
// which the stage's input method talks to the script object that edits
// text (an IIMEClient, reached by its members' names). Text fields answer
// the bridge natively; containers, sprites and the stage keep this level's.

#include <cstdint>
#include <string>

#include "api/display/DisplayObjectObject.h"
#include "player/geom/SRect.h"
#include "vm/core/Atom.h"

namespace host {
class ImeState;
}

namespace coreplayer::api {

class InteractiveObjectObject : public DisplayObjectObject {
public:
    // The older engine's button booleans, by the number the button code
    // names them with.
    enum ButtonVariable : int32_t { kUseHandCursor = 0, kEnabled = 1, kTrackAsMenu = 2, kTabEnabled = 3 };

    InteractiveObjectObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    void setButtonVariable(ButtonVariable which, bool value);
    // The node's "trackAsMenu", true by default only for a button character
    // that tracks as a menu; false without a node.
    bool trackAsMenuVariable() const;
    // What tabEnabled reads while script never set it.
    virtual bool defaultTabEnabled() const { return false; }
    // What the platform's keyboard logic keeps in view, whole pixels: the
    // script's area of interest, else the object's stage bounds.
    bool softKeyboardAreaInPixels(SRECT& out) const;
    // The script's area of interest alone, pixels of the object's own
    // space; false, out untouched, when script set none.
    bool softKeyboardAreaOfInterest(SRECT& out) const;

    // ---- The input-method bridge ---------------------------------------------------
    // Each finds the stage's input-method state and its client; without
    // them it does nothing and answers false (-1 for positions). An error a
    // client raises is dropped, and the answer is as without a client.

    virtual bool imeDispatchTextInput(const std::u16string& text);
    virtual void imeUpdateComposition(const std::u16string& text, int32_t start, int32_t end);
    virtual void imeConfirmComposition(const std::u16string& text, bool preserveSelection);
    virtual bool imeGetTextBounds(int32_t start, int32_t end, SRECT& rect);
    virtual bool imeGetSelection(int32_t& anchor, int32_t& active);
    virtual bool imeIsVerticalLayout();
    virtual bool imeGetCompositionRange(int32_t& start, int32_t& end, bool& attached);
    virtual void imeSelectRange(int32_t anchor, int32_t active);
    virtual bool imeGetTextInRange(int32_t start, int32_t end, std::u16string& text);
    virtual bool hasImeCompositionListener();

    // ---- Natives -------------------------------------------------------------------

    static bool getMouseEnabled(InteractiveObjectObject* self, razuvez::MethodEnv* env);
    static void setMouseEnabled(InteractiveObjectObject* self, bool value, razuvez::MethodEnv* env);
    static bool getDoubleClickEnabled(InteractiveObjectObject* self, razuvez::MethodEnv* env);
    static void setDoubleClickEnabled(InteractiveObjectObject* self, bool value, razuvez::MethodEnv* env);
    static bool getTabEnabled(InteractiveObjectObject* self, razuvez::MethodEnv* env);
    static void setTabEnabled(InteractiveObjectObject* self, bool value, razuvez::MethodEnv* env);
    static int32_t getTabIndex(InteractiveObjectObject* self, razuvez::MethodEnv* env);
    static void setTabIndex(InteractiveObjectObject* self, int32_t value, razuvez::MethodEnv* env);
    static razuvez::Atom getFocusRect(InteractiveObjectObject* self, razuvez::MethodEnv* env);
    static void setFocusRect(InteractiveObjectObject* self, razuvez::Atom value, razuvez::MethodEnv* env);
    static razuvez::Atom getAccessibilityImplementation(InteractiveObjectObject* self, razuvez::MethodEnv* env);
    static void setAccessibilityImplementation(InteractiveObjectObject* self, razuvez::Atom value,
                                               razuvez::MethodEnv* env);
    static razuvez::Atom getSoftKeyboardInputAreaOfInterest(InteractiveObjectObject* self, razuvez::MethodEnv* env);
    static void setSoftKeyboardInputAreaOfInterest(InteractiveObjectObject* self, razuvez::VmObject* value,
                                                   razuvez::MethodEnv* env);
    static bool getNeedsSoftKeyboard(InteractiveObjectObject* self, razuvez::MethodEnv* env);
    static void setNeedsSoftKeyboard(InteractiveObjectObject* self, bool value, razuvez::MethodEnv* env);
    static bool requestSoftKeyboard(InteractiveObjectObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom getSoftKeyboard(InteractiveObjectObject* self, razuvez::MethodEnv* env);
    static void setSoftKeyboard(InteractiveObjectObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    // The object becomes the one whose context menu was asked for: an item
    // of the menu chosen later names it as the menu's owner.
    void becomeContextMenuOwner();
    // The menu the contextMenu property keeps; null when none was given.
    razuvez::Atom contextMenu() const { return m_contextMenu; }
    void setContextMenu(razuvez::Atom menu);

private:
    // The stage's input-method state, when the node is on a list that has one.
    host::ImeState* imeState() const;
    // The state's client as a script object; null when either is missing.
    razuvez::VmObject* imeClient() const;
    void attachImeClient(razuvez::VmObject* client);
    // The client's member called with the arguments inside a try frame;
    // false when it raised (its error dropped).
    bool callClient(razuvez::VmObject* client, const char* member, std::initializer_list<razuvez::Atom> arguments,
                    razuvez::Atom& result);
    bool readClient(razuvez::VmObject* client, const char* member, razuvez::Atom& result);
    // A composition starts: "imeStartComposition" goes through this object's
    // flow, and a client a listener stored in the event is attached. The
    // client after it, or null.
    razuvez::VmObject* startComposition(host::ImeState* state);
    // The state's clauses as a Vector of CompositionAttributeRange; null without clauses.
    razuvez::Atom compositionRanges(const host::ImeState& state);
    razuvez::String* newString(const std::u16string& text);
    bool dispatchTextInput(razuvez::String* text);

    razuvez::Atom m_accessibilityImplementation = razuvez::nullObjectAtom;
    razuvez::VmObject* m_softKeyboardArea = nullptr;
    razuvez::Atom m_contextMenu = razuvez::nullObjectAtom;
};

} // namespace coreplayer::api

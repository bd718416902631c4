#pragma once

// Where the view's keys go besides the view itself: the script keyboard and
// text events of display objects, the older engine's key clip events and Key
// listeners, the key-press handlers of clips and buttons and the edit
// commands. The display hierarchy and the older engine implement it; until
// a view has one, keys reach nothing of them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace coreplayer {

class SecurityContext;
class SObject;
struct ZephylKey;

class KeyEventRoutes {
public:
    virtual ~KeyEventRoutes() = default;

    // A script keyboard event ("keyDown", "keyUp") that bubbles from the
    // target's script object; true when a listener prevented its default.
    virtual bool dispatchKeyboardEvent(SObject* target, const char* type, bool cancelable, uint32_t charCode,
                                       int32_t keyCode, uint32_t modifiers) = 0;
    // The security context of the object's movie; null when it has none.
    virtual SecurityContext* securityContextOf(SObject* object) = 0;
    // The older engine's clip event of the mask to every clip; true when a
    // handler ran.
    virtual bool broadcastClipEvent(uint32_t mask) = 0;
    // The method ("onKeyDown", "onKeyUp") of every Key listener; true when one ran.
    virtual bool broadcastKeyListeners(const char* method) = 0;

    // The display list's focusable objects in tab order, through children
    // unless "tabChildren" reads false.
    virtual std::vector<SObject*> tabOrderObjects() = 0;
    // The object's clip runs its key-press handler for the code; true when
    // one ran. Only objects that take mouse events are asked.
    virtual bool wantsMouseEvents(SObject* object) = 0;
    virtual bool runKeyPressHandler(SObject* object, int32_t keyCode) = 0;
    // The action data of a button defined by DefineButton2; empty for
    // anything else.
    virtual std::span<const uint8_t> buttonActionData(SObject* object) = 0;
    virtual void queueButtonActions(SObject* button, std::span<const uint8_t> actions) = 0;

    // The older engine's pending edit target, taken (so cleared); null when none.
    virtual SObject* takeEditTarget() = 0;
    virtual bool hasTextField(SObject* object) = 0;
    // "cut", "copy" and the like, bubbling and cancelable; true when prevented.
    virtual bool dispatchEditCommand(SObject* target, const char* type) = 0;
    // "textInput" with the text; true when a listener took it.
    virtual bool dispatchTextInput(SObject* target, const std::u16string& text, const ZephylKey& key) = 0;
    // The composed text and the argument go to the object's script object's
    // composition commit; nothing when it has no script object.
    virtual void commitComposition(SObject* target, const std::u16string& text, int32_t argument) = 0;
};

} // namespace coreplayer

// The view's keys: key down, key up and key press routed in a fixed order,
// the tab and arrow focus keys, and the input method's composition.

#include <optional>
#include <string>

#include "host/ime/ImeState.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/UserEventScope.h"
#include "player/core/player/ZephylKey.h"
#include "player/display/DisplayList.h"
#include "player/view/ButtonKeyConditions.h"
#include "player/view/FocusMoves.h"
#include "player/view/KeyEventRoutes.h"
#include "player/view/TextEditController.h"
#include "player/view/View.h"

namespace coreplayer {

namespace {

// Special keys by their player codes.
constexpr uint32_t kLeft = 1;
constexpr uint32_t kRight = 2;
constexpr uint32_t kDelete = 6;
constexpr uint32_t kClear = 7;
constexpr uint32_t kBackspace = 8;
constexpr uint32_t kCut = 9;
constexpr uint32_t kCopy = 10;
constexpr uint32_t kPaste = 11;
constexpr uint32_t kSelectAll = 12;
constexpr uint32_t kEnter = 13;
constexpr uint32_t kUp = 14;
constexpr uint32_t kDown = 15;
constexpr uint32_t kTab = 18;
constexpr uint32_t kEscape = 19;
constexpr uint32_t kSpace = 32;
constexpr uint32_t kMenu = 77;
constexpr uint32_t kBack = 81;

// The older engine's clip events of keys.
constexpr uint32_t kKeyDownClipEvent = 64;
constexpr uint32_t kKeyUpClipEvent = 128;

constexpr int32_t kFirstVersionDroppingStrayKeyUps = 8;
constexpr int32_t kFirstVersionNotifyingEnter = 9;
constexpr int32_t kFirstVersionWithEditCommands = 10;

bool isSpecial(const ZephylKey& key, uint32_t code) { return key.flag(ZephylKey::kSpecial) && key.code == code; }

// The character script events report: special keys have one only for
// delete, backspace, Enter, tab, escape and space.
uint32_t scriptCharCode(const ZephylKey& key)
{
    if (!key.flag(ZephylKey::kSpecial))
        return key.code;
    switch (key.code) {
    case kDelete:
        return 127;
    case kBackspace:
    case kEnter:
    case kSpace:
        return key.code;
    case kTab:
        return 9;
    case kEscape:
        return 27;
    default:
        return 0;
    }
}

const char* editCommandOf(uint32_t code)
{
    switch (code) {
    case kClear:
        return "clear";
    case kCut:
        return "cut";
    case kCopy:
        return "copy";
    case kPaste:
        return "paste";
    case kSelectAll:
        return "selectAll";
    default:
        return nullptr;
    }
}

} // namespace

bool View::playerTakesKeys()
{
    return m_player && m_displayList && !m_player->frameTimer().paused && !m_player->inputState().viewInput.inputBlocked
           && !m_player->checkQuitRequested();
}

SObject* View::keyTarget() const
{
    return m_displayList->focusNode() ? m_displayList->focusNode() : m_displayList->rootNode();
}

void View::recordKey(const ZephylKey& key, bool down)
{
    ZephylKey& state = m_player->inputState().keyState;
    state = key;
    SObject* focus = m_displayList->focusNode();
    if (focus && m_keyRoutes) {
        if (SecurityContext* context = m_keyRoutes->securityContextOf(focus))
            state.securityContext = context;
    }
    state.flags[ZephylKey::kDown] = down;
}

bool View::routeKeyEvent(const char* type, bool cancelable, uint32_t clipMask, const char* listenerMethod,
                         ZephylKey& key)
{
    if (!m_keyRoutes)
        return false;
    if (SObject* target = keyTarget()) {
        const bool prevented = m_keyRoutes->dispatchKeyboardEvent(
            target, type, cancelable, scriptCharCode(key), keyEventToKeyCode(key), m_player->inputState().keyState.modifiers);
        if (cancelable)
            m_swallowNextKeyPress = prevented;
    }
    ViewInputState& input = m_player->inputState().viewInput;
    input.inKeyClipEvent = true;
    bool handled = m_keyRoutes->broadcastClipEvent(clipMask);
    input.inKeyClipEvent = false;
    handled |= m_keyRoutes->broadcastKeyListeners(listenerMethod);
    return handled;
}

bool View::handleKeyDown(ZephylKey& key, bool* outPrevented)
{
    if (outPrevented)
        *outPrevented = true;
    m_swallowNextKeyPress = false;
    // Enter acts for the user, as a click would.
    std::optional<UserEventScope> userAction;
    if (key.code == kEnter)
        userAction.emplace(m_player);
    ++m_keysDown;
    if (!playerTakesKeys())
        return false;
    recordKey(key, true);
    m_savedKeyModifiers = m_player->inputState().keyState.modifiers;
    const bool handled = routeKeyEvent("keyDown", true, kKeyDownClipEvent, "onKeyDown", key);
    if (outPrevented)
        *outPrevented = m_swallowNextKeyPress;
    return handled;
}

bool View::handleKeyUp(ZephylKey& key)
{
    if (!m_player || !m_displayList)
        return false;
    if (m_player->swfVersion() >= kFirstVersionDroppingStrayKeyUps && m_keysDown == 0)
        return false;
    --m_keysDown;
    if (!playerTakesKeys())
        return false;
    recordKey(key, false);
    m_player->inputState().keyState.modifiers = m_savedKeyModifiers;
    return routeKeyEvent("keyUp", false, kKeyUpClipEvent, "onKeyUp", key);
}

bool View::runKeyPressHandlers(int32_t keyCode)
{
    if (!m_keyRoutes)
        return false;
    for (SObject* object : m_keyRoutes->tabOrderObjects()) {
        if (m_keyRoutes->wantsMouseEvents(object) && m_keyRoutes->runKeyPressHandler(object, keyCode))
            return true;
        const std::span<const uint8_t> actions =
            ButtonKeyConditions::actionsForKey(m_keyRoutes->buttonActionData(object), keyCode);
        if (!actions.empty()) {
            m_keyRoutes->queueButtonActions(object, actions);
            return true;
        }
    }
    return false;
}

int32_t View::runEditCommand(const ZephylKey& key)
{
    constexpr int32_t kNoCommand = 0;
    constexpr int32_t kPrevented = 1;
    constexpr int32_t kConsumed = 2;
    if (!m_keyRoutes || m_player->swfVersion() < kFirstVersionWithEditCommands || !key.flag(ZephylKey::kSpecial))
        return kNoCommand;
    SObject* target = m_keyRoutes->takeEditTarget();
    if (!target)
        target = m_displayList->focusNode();
    const char* command = editCommandOf(key.code);
    if (!target || m_keyRoutes->hasTextField(target) || !command)
        return kNoCommand;
    ViewInputState& input = m_player->inputState().viewInput;
    const bool paste = key.code == kPaste;
    if (paste)
        input.openPasteWindow();
    const bool prevented = m_keyRoutes->dispatchEditCommand(target, command);
    if (paste)
        input.closePasteWindow();
    return prevented ? kPrevented : kConsumed;
}

bool View::offerToTextField(SObject* field, ZephylKey& key)
{
    const std::optional<std::u16string> before = m_textEdit->text(field);
    if (!m_textEdit->handleKeyPress(field, key))
        return false;
    const std::u16string after = m_textEdit->text(field).value_or(u"");
    const bool changed = after != before.value_or(u"");
    const std::u16string variable = m_textEdit->variableName(field);
    if (!variable.empty() && changed && m_textEdit->setVariableText(field, after)
        && m_textEdit->callChangedHandler(field, variable + u"_changed"))
        m_player->debuggerSafePoint(CorePlayer::kSafePointAfterOlderEngineCall);
    if (changed || (m_player->swfVersion() >= kFirstVersionNotifyingEnter && key.code == kEnter))
        m_textEdit->notifyChange(field, changed);
    return true;
}

bool View::sendTextInput(ZephylKey& key, bool consumed)
{
    SObject* object = m_displayList->focusNode();
    if (!m_keyRoutes || !object || m_player->swfVersion() < kFirstVersionWithEditCommands || consumed)
        return false;
    const bool special = key.flag(ZephylKey::kSpecial);
    const bool secondModifier = key.flag(ZephylKey::kSecondModifier);
    if ((special || secondModifier) && key.code != kEnter && key.code != kSpace)
        return !secondModifier && !(special && (key.code == kMenu || key.code == kBack));
    if (key.code == 0)
        return false;
    const char16_t character = char16_t(key.code == kTab ? 9 : key.code);
    return m_keyRoutes->dispatchTextInput(object, std::u16string(1, character), key);
}

bool View::handleKeyPress(ZephylKey& key, bool forced, int32_t* outCode)
{
    if (m_swallowNextKeyPress) {
        m_swallowNextKeyPress = false;
        if (!forced)
            return false;
    }
    if (m_player && m_player->keyLeavesFullScreen(key) && m_client->isFullScreen()) {
        setFullScreen(false, false);
        return true;
    }
    if (outCode)
        *outCode = 0;
    if (!m_player || !m_displayList || m_player->frameTimer().paused || m_player->inputState().viewInput.inputBlocked)
        return false;
    SObject* focus = m_displayList->textFocusNode();
    if (runKeyPressHandlers(keyEventToKeyCode(key))) {
        m_player->debuggerSafePoint(0);
        return true;
    }
    constexpr int32_t kPrevented = 1;
    constexpr int32_t kConsumed = 2;
    const int32_t command = runEditCommand(key);
    if (command == kPrevented)
        return true;
    if (handleFocusKey(key, outCode) || m_client->handleKey(key))
        return true;
    bool result = false;
    if (focus) {
        if (m_textEdit && m_textEdit->isTextField(focus)) {
            result = command != kConsumed && offerToTextField(focus, key);
            if (m_displayList->textFocusNode() == focus)
                m_textEdit->markDirty(focus);
        }
    } else {
        result = sendTextInput(key, command == kConsumed);
    }
    if (m_textEdit)
        m_textEdit->keepCaretVisible();
    return result;
}

bool View::handleFocusKey(ZephylKey& key, int32_t* outCode)
{
    if (outCode)
        *outCode = 0;
    ViewInputState& input = m_player->inputState().viewInput;
    if (input.keyEventFlags & ViewInputState::kKeyEventUsed) {
        input.keyEventFlags = 0;
        return true;
    }
    if (!m_focusMoves || !m_displayList)
        return false;
    DisplayList& list = *m_displayList;
    if (isSpecial(key, kTab)) {
        if (!list.focusRectNode() && list.focusToRestore())
            list.showFocusRect(list.focusToRestore(), list.focusRectToRestore());
        m_focusMoves->rememberTabFocus();
        m_focusMoves->moveTabFocus(key.flag(ZephylKey::kShift));
        return list.focusRectNode() != nullptr;
    }
    if (!list.focusRectNode() || list.textFocusNode() || list.focusRect().isEmpty())
        return false;
    if (isSpecial(key, kMenu) || isSpecial(key, kBack))
        return false;
    m_focusMoves->rememberTabFocus();
    if (!key.flag(ZephylKey::kSpecial))
        return list.focusRectNode() != nullptr;
    switch (key.code) {
    case kLeft:
        m_focusMoves->moveInDirection(FocusMoves::kLeft);
        break;
    case kRight:
        m_focusMoves->moveInDirection(FocusMoves::kRight);
        break;
    case kUp:
        m_focusMoves->moveInDirection(FocusMoves::kUp);
        break;
    case kDown:
        m_focusMoves->moveInDirection(FocusMoves::kDown);
        break;
    case kEnter:
    case kSpace: {
        constexpr int32_t kFirstVersionActivatingTabFocusOnly = 9;
        const int32_t version = m_player->swfVersion();
        // A focused object the highlight is not on takes the key as text.
        if (version >= kFirstVersionWithEditCommands && !m_focusMoves->hasFocusRectHandler() && list.focusNode()
            && list.focusNode() != list.focusRectNode())
            return false;
        if (version < kFirstVersionActivatingTabFocusOnly || m_focusMoves->canTakeTabFocus(list.focusRectNode()))
            m_focusMoves->activateTabFocus();
        return true;
    }
    default:
        break;
    }
    return list.focusRectNode() != nullptr;
}

void* View::imeClient() const
{
    host::ImeState* state = m_displayList ? m_displayList->imeState() : nullptr;
    return state ? state->client() : nullptr;
}

void View::setImeClient(void* client)
{
    if (m_displayList)
        m_displayList->attachImeClient(client);
}

std::u16string& View::compositionText()
{
    if (!m_compositionText)
        m_compositionText.emplace();
    return *m_compositionText;
}

SObject* View::focusedTextField() const
{
    SObject* focus = m_displayList ? m_displayList->textFocusNode() : nullptr;
    return focus && m_textEdit && m_textEdit->isTextField(focus) ? focus : nullptr;
}

void View::finishImeComposition(int32_t argument)
{
    if (m_imeKeysDisabled)
        return;
    if (m_client->isImeComposing(argument)) {
        m_client->cancelImeComposition();
        return;
    }
    if (!m_client->imeAcceptsKey(argument) || imeClient())
        commitImeComposition(argument);
}

void View::commitImeComposition(int32_t argument)
{
    if (!m_displayList)
        return;
    const std::u16string& text = compositionText();
    if (SObject* field = focusedTextField()) {
        m_textEdit->insertComposition(field, text);
        m_textEdit->markDirty(field);
    } else if (SObject* focus = m_displayList->focusNode(); focus && m_keyRoutes) {
        m_keyRoutes->commitComposition(focus, text, argument);
    }
    if (host::ImeState* state = m_displayList->imeState())
        state->setClauses({});
    m_compositionText.reset();
}

} // namespace coreplayer

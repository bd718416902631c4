// The script halves of the keyboard, mouse and multitouch classes: their
// classes, the constants their class initialisers store, empty
// constructors, and the bindings of their natives.

#include <cstdint>
#include <string>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/events/EventShape.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/ui/KeyboardClass.h"
#include "api/ui/MouseClass.h"
#include "api/ui/MultitouchClass.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

struct KeyName {
    const char* suffix;
    const char* text;
};

// The names of the keys that type no character, in the order of the
// private-use characters that stand for them; the last has no character.
constexpr KeyName kKeyNames[] = {
    {"UPARROW", "Up"},       {"DOWNARROW", "Down"},   {"LEFTARROW", "Left"},     {"RIGHTARROW", "Right"},
    {"F1", "F1"},            {"F2", "F2"},            {"F3", "F3"},              {"F4", "F4"},
    {"F5", "F5"},            {"F6", "F6"},            {"F7", "F7"},              {"F8", "F8"},
    {"F9", "F9"},            {"F10", "F10"},          {"F11", "F11"},            {"F12", "F12"},
    {"F13", "F13"},          {"F14", "F14"},          {"F15", "F15"},            {"F16", "F16"},
    {"F17", "F17"},          {"F18", "F18"},          {"F19", "F19"},            {"F20", "F20"},
    {"F21", "F21"},          {"F22", "F22"},          {"F23", "F23"},            {"F24", "F24"},
    {"F25", "F25"},          {"F26", "F26"},          {"F27", "F27"},            {"F28", "F28"},
    {"F29", "F29"},          {"F30", "F30"},          {"F31", "F31"},            {"F32", "F32"},
    {"F33", "F33"},          {"F34", "F34"},          {"F35", "F35"},            {"INSERT", "Insert"},
    {"DELETE", "Delete"},    {"HOME", "Home"},        {"BEGIN", "Begin"},        {"END", "End"},
    {"PAGEUP", "PgUp"},      {"PAGEDOWN", "PgDn"},    {"PRINTSCREEN", "PrntScrn"}, {"SCROLLLOCK", "ScrlLck"},
    {"PAUSE", "Pause"},      {"SYSREQ", "SysReq"},    {"BREAK", "Break"},        {"RESET", "Reset"},
    {"STOP", "Stop"},        {"MENU", "Menu"},        {"USER", "User"},          {"SYSTEM", "Sys"},
    {"PRINT", "Print"},      {"CLEARLINE", "ClrLn"},  {"CLEARDISPLAY", "ClrDsp"}, {"INSERTLINE", "InsLn"},
    {"DELETELINE", "DelLn"}, {"INSERTCHAR", "InsChr"}, {"DELETECHAR", "DelChr"}, {"PREV", "Prev"},
    {"NEXT", "Next"},        {"SELECT", "Select"},    {"EXECUTE", "Exec"},       {"UNDO", "Undo"},
    {"REDO", "Redo"},        {"FIND", "Find"},        {"HELP", "Help"},          {"MODESWITCH", "ModeSw"},
    {"PLAYPAUSE", "PlayPause"},
};
constexpr char16_t kFirstKeyCharacter = 0xF700;

struct KeyCode {
    const char* name;
    uint32_t code;
};

constexpr KeyCode kKeyCodes[] = {
    {"SEMICOLON", 186}, {"EQUAL", 187},     {"COMMA", 188},         {"MINUS", 189},          {"PERIOD", 190},
    {"SLASH", 191},     {"BACKQUOTE", 192}, {"LEFTBRACKET", 219},   {"BACKSLASH", 220},      {"RIGHTBRACKET", 221},
    {"QUOTE", 222},     {"ALTERNATE", 18},  {"BACKSPACE", 8},       {"CAPS_LOCK", 20},       {"COMMAND", 15},
    {"CONTROL", 17},    {"DELETE", 46},     {"DOWN", 40},           {"END", 35},             {"ENTER", 13},
    {"ESCAPE", 27},     {"HOME", 36},       {"INSERT", 45},         {"LEFT", 37},            {"NUMPAD", 21},
    {"NUMPAD_ADD", 107}, {"NUMPAD_DECIMAL", 110}, {"NUMPAD_DIVIDE", 111}, {"NUMPAD_ENTER", 108},
    {"NUMPAD_MULTIPLY", 106}, {"NUMPAD_SUBTRACT", 109}, {"PAGE_DOWN", 34}, {"PAGE_UP", 33}, {"RIGHT", 39},
    {"SHIFT", 16},      {"SPACE", 32},      {"TAB", 9},             {"UP", 38},
};

// The media and remote-control keys, numbered upward from kFirstMediaKey.
constexpr const char* kMediaKeys[] = {
    "RED",  "GREEN",    "YELLOW", "BLUE",  "CHANNEL_UP", "CHANNEL_DOWN", "RECORD",   "PLAY",         "PAUSE",
    "STOP", "FAST_FORWARD", "REWIND", "SKIP_FORWARD", "SKIP_BACKWARD", "NEXT", "PREVIOUS", "LIVE", "LAST",
    "MENU", "INFO",     "GUIDE",  "EXIT",  "BACK",       "AUDIO",        "SUBTITLE", "DVR",          "VOD",
    "INPUT", "SETUP",   "HELP",   "MASTER_SHELL", "SEARCH", "PLAY_PAUSE",
};
constexpr uint32_t kFirstMediaKey = 16777216;

void storeCode(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const std::string& name, uint32_t code)
{
    frame.initProperty(frame.publicName(name.c_str()), self->toAtom(), valueAtom(frame, code));
}

// Codes that run over a range of keys: NUMBER_0 ... NUMBER_9 and the like.
void storeCodeRun(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const char* prefix, uint32_t first,
                  uint32_t last, uint32_t firstCode)
{
    for (uint32_t i = first; i <= last; ++i)
        storeCode(frame, self, prefix + std::to_string(i), firstCode + i - first);
}

void storeKeyCodes(razuvez::CompiledFrame& frame, razuvez::VmObject* self)
{
    storeCodeRun(frame, self, "NUMBER_", 0, 9, 48);
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        storeCode(frame, self, std::string(1, letter), uint32_t(letter));
    storeCodeRun(frame, self, "F", 1, 15, 112);
    storeCodeRun(frame, self, "NUMPAD_", 0, 9, 96);
    for (const KeyCode& key : kKeyCodes)
        storeCode(frame, self, key.name, key.code);
    for (uint32_t i = 0; i < std::size(kMediaKeys); ++i)
        storeCode(frame, self, kMediaKeys[i], kFirstMediaKey + i);
}

void storeKeyStrings(razuvez::CompiledFrame& frame, razuvez::VmObject* self)
{
    razuvez::VmCore* core = frame.core();
    razuvez::ArrayObject* charCodeStrings = razuvez::ArrayClass::of(frame.toplevel())->newArray(std::size(kKeyNames));
    for (uint32_t i = 0; i < std::size(kKeyNames); ++i) {
        const Atom name = core->internCString(kKeyNames[i].text)->toAtom();
        frame.initProperty(frame.publicName((std::string("KEYNAME_") + kKeyNames[i].suffix).c_str()), self->toAtom(),
                           name);
        charCodeStrings->push(&name, 1);
        if (i + 1 < std::size(kKeyNames)) {
            const char16_t character = char16_t(kFirstKeyCharacter + i);
            frame.initProperty(frame.publicName((std::string("STRING_") + kKeyNames[i].suffix).c_str()),
                               self->toAtom(), core->internUtf16(&character, 1)->toAtom());
        }
    }
    frame.initProperty(frame.publicName("CharCodeStrings"), self->toAtom(), charCodeStrings->toAtom());
}

Atom keyboardClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeKeyStrings(frame, self);
    storeKeyCodes(frame, self);
    return razuvez::undefinedAtom;
}

Atom keyLocationClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const char* names[] = {"STANDARD", "LEFT", "RIGHT", "NUM_PAD", "D_PAD"};
    for (uint32_t i = 0; i < std::size(names); ++i)
        storeCode(frame, self, names[i], i);
    return razuvez::undefinedAtom;
}

constexpr TypeConstant kKeyboardTypes[] = {{"ALPHANUMERIC"}, {"KEYPAD"}, {"NONE"}};
constexpr TypeConstant kMouseCursors[] = {{"AUTO"}, {"ARROW"}, {"BUTTON"}, {"HAND"}, {"IBEAM"}};
constexpr TypeConstant kInputModes[] = {{"NONE"}, {"GESTURE"}, {"TOUCH_POINT", "touchPoint"}};

const ApiBindings kUiBindings{
    {
        native<&KeyboardClass::getCapsLock>(methods::zephyl_ui_Keyboard_static_capsLock_get),
        native<&KeyboardClass::getNumLock>(methods::zephyl_ui_Keyboard_static_numLock_get),
        native<&KeyboardClass::getHasVirtualKeyboard>(methods::zephyl_ui_Keyboard_static_hasVirtualKeyboard_get),
        native<&KeyboardClass::getPhysicalKeyboardType>(methods::zephyl_ui_Keyboard_static_physicalKeyboardType_get),
        native<&KeyboardClass::isAccessible>(methods::zephyl_ui_Keyboard_static_isAccessible),
        native<&MouseClass::hide>(methods::zephyl_ui_Mouse_static_hide),
        native<&MouseClass::show>(methods::zephyl_ui_Mouse_static_show),
        native<&MouseClass::getSupportsCursor>(methods::zephyl_ui_Mouse_static_supportsCursor_get),
        native<&MouseClass::getCursor>(methods::zephyl_ui_Mouse_static_cursor_get),
        native<&MouseClass::setCursor>(methods::zephyl_ui_Mouse_static_cursor_set),
        native<&MouseClass::registerCursor>(methods::zephyl_ui_Mouse_static_registerCursor),
        native<&MouseClass::unregisterCursor>(methods::zephyl_ui_Mouse_static_unregisterCursor),
        native<&MouseClass::getSupportsNativeCursor>(methods::zephyl_ui_Mouse_static_supportsNativeCursor_get),
        native<&MultitouchClass::getInputMode>(methods::zephyl_ui_Multitouch_static_inputMode_get),
        native<&MultitouchClass::setInputMode>(methods::zephyl_ui_Multitouch_static_inputMode_set),
        native<&MultitouchClass::getSupportsTouchEvents>(methods::zephyl_ui_Multitouch_static_supportsTouchEvents_get),
        native<&MultitouchClass::getSupportsGestureEvents>(
            methods::zephyl_ui_Multitouch_static_supportsGestureEvents_get),
        native<&MultitouchClass::getSupportedGestures>(methods::zephyl_ui_Multitouch_static_supportedGestures_get),
        native<&MultitouchClass::getMaxTouchPoints>(methods::zephyl_ui_Multitouch_static_maxTouchPoints_get),
        native<&MultitouchClass::getMapTouchToMouse>(methods::zephyl_ui_Multitouch_static_mapTouchToMouse_get),
        native<&MultitouchClass::setMapTouchToMouse>(methods::zephyl_ui_Multitouch_static_mapTouchToMouse_set),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_ui_Keyboard>>(methods::Keyboard_as_init),
        compiled<&keyboardClassInit>(methods::zephyl_ui_Keyboard_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_ui_Keyboard_iinit),
        compiled<&classesScriptInit<classes::zephyl_ui_KeyLocation>>(methods::KeyLocation_as_init),
        compiled<&keyLocationClassInit>(methods::zephyl_ui_KeyLocation_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_ui_KeyLocation_iinit),
        compiled<&classesScriptInit<classes::zephyl_ui_KeyboardType>>(methods::KeyboardType_as_init),
        compiled<&constantsClassInit<kKeyboardTypes, std::size(kKeyboardTypes)>>(methods::zephyl_ui_KeyboardType_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_ui_KeyboardType_iinit),
        compiled<&classesScriptInit<classes::zephyl_ui_Mouse>>(methods::Mouse_as_init),
        compiled<&emptyClassInit>(methods::zephyl_ui_Mouse_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_ui_Mouse_iinit),
        compiled<&classesScriptInit<classes::zephyl_ui_MouseCursor>>(methods::MouseCursor_as_init),
        compiled<&constantsClassInit<kMouseCursors, std::size(kMouseCursors)>>(methods::zephyl_ui_MouseCursor_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_ui_MouseCursor_iinit),
        compiled<&classesScriptInit<classes::zephyl_ui_Multitouch>>(methods::Multitouch_as_init),
        compiled<&emptyClassInit>(methods::zephyl_ui_Multitouch_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_ui_Multitouch_iinit),
        compiled<&classesScriptInit<classes::zephyl_ui_MultitouchInputMode>>(methods::MultitouchInputMode_as_init),
        compiled<&constantsClassInit<kInputModes, std::size(kInputModes)>>(
            methods::zephyl_ui_MultitouchInputMode_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_ui_MultitouchInputMode_iinit),
    }};

} // namespace

} // namespace coreplayer::api

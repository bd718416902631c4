/*
 * Turns a text script into a time-ordered list of touch and key events and plays it into a
 * window's input by the clock. parse reads line by line, checks that the sequence could happen and
 * gives up at the first bad line. deliverDue then walks the list with m_next, joining neighbouring
 * touch events into one call and sending keys singly. m_touches keeps one touch object per id from
 * its beginning to its end, so the receiver meets the same object throughout.
 */
#include "platform/ios/stage/TouchScript.h"

#include <sstream>

#include "host/foundation/InputFile.h"

namespace vyr {

namespace {

struct KeyName {
    const char* name;
    uint32_t code;
};

// The special keys' numbers the key records carry; Menu and Search are the
// device's keys.
constexpr KeyName kSpecialKeyNames[] = {
    {"Left", 1},      {"Right", 2},     {"Home", 3},        {"End", 4},        {"Insert", 5},
    {"Delete", 6},    {"Clear", 7},     {"Backspace", 8},   {"Enter", 13},     {"Up", 14},
    {"Down", 15},     {"PageUp", 16},   {"PageDown", 17},   {"Tab", 18},       {"Escape", 19},
    {"Pause", 22},    {"CapsLock", 23}, {"NumLock", 24},    {"ScrollLock", 25}, {"Space", 32},
    {"Menu", 77},     {"Back", 81},     {"Search", 90},     {"Shift", 101},   {"Control", 102},   {"Command", 103},  {"Alt", 104},
};
constexpr uint32_t kFirstFunctionKey = 41;
constexpr uint32_t kFunctionKeys = 15;

// The match is exact, capitals included. The stationary phase has no word here, so a script cannot
// ask for it.
bool phaseForName(const std::string& name, host::UITouch::Phase& phase)
{
    static const std::pair<const char*, host::UITouch::Phase> kPhases[] = {
        {"began", host::UITouch::kBegan},
        {"moved", host::UITouch::kMoved},
        {"ended", host::UITouch::kEnded},
        {"cancelled", host::UITouch::kCancelled},
    };
    for (const auto& [text, value] : kPhases) {
        if (name == text) {
            phase = value;
            return true;
        }
    }
    return false;
}

bool parseKeyLine(std::istringstream& words, TouchScript::Event& event)
{
    std::string action;
    std::string name;
    std::string rest;
    if (!(words >> action >> name) || (words >> rest))
        return false;
    if (action == "down")
        event.kind = TouchScript::Kind::KeyDown;
    else if (action == "up")
        event.kind = TouchScript::Kind::KeyUp;
    else if (action == "press")
        event.kind = TouchScript::Kind::KeyPress;
    else
        return false;
    // A word cannot hold a space, so Space names the character it types.
    if (event.kind == TouchScript::Kind::KeyPress && name == "Space") {
        // keyForName would find Space among the special keys, which a press may not carry, so the
        // typed space is settled first. "key press Space" gives code 32 with special false, "key
        // down Space" gives 32 with special true.
        event.keyCode = ' ';
        event.special = false;
        return true;
    }
    // Only characters are typed.
    return TouchScript::keyForName(name, event.keyCode, event.special) &&
           !(event.special && event.kind == TouchScript::Kind::KeyPress);
}

bool parseTouchLine(const std::string& phaseName, std::istringstream& words, TouchScript::Event& event)
{
    if (!phaseForName(phaseName, event.phase) || !(words >> event.touchId >> event.x >> event.y))
        return false;
    // The tap count is optional and stays 1 when left out. Reading it through a stream of its own
    // and asking for the end refuses a word such as "2x"; 0 passes, a negative count does not.
    std::string rest;
    if (words >> rest) {
        std::istringstream taps(rest);
        if (!(taps >> event.tapCount) || !taps.eof() || event.tapCount < 0)
            return false;
    }
    // Without a tap count the stream has already failed, so this read fails too and the line is
    // good; with one, a further word refuses the line.
    return !(words >> rest);
}

// The ids down after the event, or why the event cannot follow the ones
// before it.
const char* followTouch(const TouchScript::Event& event, std::set<int32_t>& down)
{
    // down follows the script as it is checked, so deliverTouches can count on an id having begun
    // before it moves or ends.
    const bool isDown = down.count(event.touchId) != 0;
    switch (event.phase) {
    case host::UITouch::kBegan:
        if (isDown)
            return "the touch is already down";
        down.insert(event.touchId);
        return nullptr;
    case host::UITouch::kEnded:
    case host::UITouch::kCancelled:
        if (!isDown)
            return "the touch is not down";
        down.erase(event.touchId);
        return nullptr;
    case host::UITouch::kMoved:
    case host::UITouch::kStationary:
        break;
    }
    return isDown ? nullptr : "the touch is not down";
}

} // namespace

bool TouchScript::keyForName(const std::string& name, uint32_t& code, bool& special)
{
    for (const KeyName& key : kSpecialKeyNames) {
        if (name == key.name) {
            code = key.code;
            special = true;
            return true;
        }
    }
    // F1 to F15 have consecutive numbers: F3 gives 41 + 3 - 1 = 43. A lone F is too short for this
    // branch and counts as a character, while F0 and F16 fall through to false.
    if (name.size() >= 2 && name[0] == 'F') {
        const std::string digits = name.substr(1);
        // At least one and at most two digits reach stoul, so it can neither throw nor overflow.
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() <= 2) {
            const auto number = static_cast<uint32_t>(std::stoul(digits));
            if (number >= 1 && number <= kFunctionKeys) {
                code = kFirstFunctionKey + number - 1;
                special = true;
                return true;
            }
        }
    }
    if (name.size() == 1 && name[0] > ' ' && name[0] <= '~') {
        code = static_cast<uint8_t>(name[0]);
        special = false;
        return true;
    }
    return false;
}

std::unique_ptr<TouchScript> TouchScript::parse(const std::string& text, std::string* error)
{
    auto script = std::make_unique<TouchScript>();
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    uint64_t lastTime = 0;
    std::set<int32_t> down;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#')
            continue;
        Event event;
        std::istringstream time(first);
        std::string word;
        // Reading an unsigned number accepts a minus sign and wraps, so the sign is refused by
        // hand; eof refuses a time with a tail, such as "12ms".
        const bool timed = (time >> event.timeMs) && time.eof() && first[0] != '-';
        const bool parsed = timed && (words >> word) &&
                            (word == "key" ? parseKeyLine(words, event) : parseTouchLine(word, words, event));
        // Equal times are allowed, which is what lets several touches share one call.
        const char* fault = !parsed ? "not an event" : event.timeMs < lastTime ? "time goes back" : nullptr;
        if (!fault && event.kind == Kind::Touch)
            fault = followTouch(event, down);
        if (fault) {
            if (error)
                *error = "line " + std::to_string(number) + ": " + fault + ": " + line;
            return nullptr;
        }
        lastTime = event.timeMs;
        script->m_events.push_back(event);
    }
    return script;
}

std::unique_ptr<TouchScript> TouchScript::load(const std::string& path, std::string* error)
{
    return host::loadInputScript<TouchScript>(path, error);
}

void TouchScript::deliverDue(uint64_t nowMs, host::WindowInput& input)
{
    while (m_next < m_events.size() && m_events[m_next].timeMs <= nowMs) {
        const Event& event = m_events[m_next];
        if (event.kind != Kind::Touch) {
            deliverKey(event, input);
            ++m_next;
            continue;
        }
        // The group ends at a key, another time or another phase: began 1, began 2 and moved 1 at
        // one time make two calls, the first with two touches.
        size_t end = m_next + 1;
        while (end < m_events.size() && m_events[end].kind == Kind::Touch &&
               m_events[end].timeMs == event.timeMs && m_events[end].phase == event.phase)
            ++end;
        deliverTouches(m_next, end, input);
        m_next = end;
    }
}

void TouchScript::deliverTouches(size_t first, size_t end, host::WindowInput& input)
{
    host::UITouchList call;
    const host::UITouch::Phase phase = m_events[first].phase;
    for (size_t i = first; i < end; ++i) {
        const Event& event = m_events[i];
        // The entry is made when the id begins; later events update the same object in place.
        std::shared_ptr<host::UITouch>& touch = m_touches[event.touchId];
        if (!touch)
            touch = std::make_shared<host::UITouch>();
        touch->phase = phase;
        touch->timestamp = static_cast<double>(event.timeMs) / 1000;
        touch->tapCount = event.tapCount;
        touch->x = event.x;
        touch->y = event.y;
        call.push_back(touch);
    }
    switch (phase) {
    case host::UITouch::kBegan:
        // The new touches are already in the map, so the count covers the ones held as well: a
        // second finger joining a first passes 2.
        input.touchesBegan(call, m_touches.size());
        return;
    case host::UITouch::kMoved:
    case host::UITouch::kStationary:
        input.touchesMoved(call);
        return;
    case host::UITouch::kEnded:
    case host::UITouch::kCancelled:
        if (phase == host::UITouch::kEnded)
            input.touchesEnded(call);
        else
            input.touchesCancelled(call);
        // Dropped only after the call; if the id begins again later, it gets a new touch object.
        for (size_t i = first; i < end; ++i)
            m_touches.erase(m_events[i].touchId);
        return;
    }
}

void TouchScript::deliverKey(const Event& event, host::WindowInput& input)
{
    switch (event.kind) {
    case Kind::KeyDown:
        input.keyDown(event.keyCode, event.special);
        return;
    case Kind::KeyUp:
        input.keyUp(event.keyCode, event.special);
        return;
    case Kind::KeyPress:
        // No special flag goes along, because parseKeyLine refuses the press of a special key.
        input.keyPress(event.keyCode);
        return;
    case Kind::Touch:
        return;
    }
}

} // namespace vyr

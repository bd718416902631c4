/*
 * Parses a text of timed pad actions into entries and plays them on an SDL virtual joystick.
 * Parsing checks the whole sequence first, so playback can rely on ordered times and on an attach
 * before each button or detach. The caller then passes the time to deliverDue repeatedly, and
 * m_next marks the first action not yet run.
 */
#include "host/gamecontroller/PadScript.h"

#include <SDL2/SDL.h>

#include <charconv>
#include <sstream>

#include "host/foundation/InputFile.h"

namespace host {

namespace {

// The standard buttons, A to the d-pad, in SDL's order.
constexpr uint32_t kStandardButtons = (1u << 15) - 1;

// The whole word must be an unsigned decimal number that fits: "12x", "-5" and a value past 64
// bits are all refused.
bool readTime(const std::string& word, uint64_t& timeMs)
{
    const char* end = word.data() + word.size();
    const auto [stop, fault] = std::from_chars(word.data(), end, timeMs);
    return fault == std::errc() && stop == end;
}

// The reason the line is no action, else null.
const char* parseAction(const std::string& line, PadScript::Entry& entry)
{
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || !readTime(word, entry.timeMs) || !(words >> word))
        return "not an action";
    if (word == "attach") {
        entry.kind = PadScript::Kind::kAttach;
        // The name is the rest of the line, inner spaces included: "0 attach My Pad" names it "My
        // Pad". With nothing after the word, the name stays empty.
        std::getline(words >> std::ws, entry.name);
        return entry.name.empty() ? "a pad needs a name" : nullptr;
    }
    if (word == "detach") {
        entry.kind = PadScript::Kind::kDetach;
        return words >> word ? "not an action" : nullptr;
    }
    if (word != "down" && word != "up")
        return "not an action";
    entry.kind = word == "down" ? PadScript::Kind::kDown : PadScript::Kind::kUp;
    if (!(words >> word))
        return "not an action";
    entry.button = SDL_GameControllerGetButtonFromString(word.c_str());
    // SDL numbers the buttons from MISC1 on after the d-pad, outside the mask the virtual pad is
    // created with.
    if (entry.button == SDL_CONTROLLER_BUTTON_INVALID || entry.button >= SDL_CONTROLLER_BUTTON_MISC1)
        return "no such button";
    return words >> word ? "not an action" : nullptr;
}

} // namespace

std::unique_ptr<PadScript> PadScript::parse(const std::string& text, std::string* error)
{
    auto script = std::make_unique<PadScript>();
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    uint64_t lastTime = 0;
    bool attached = false;
    while (std::getline(lines, line)) {
        // Skipped lines count too, so the number in an error matches the text.
        ++number;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#')
            continue;
        Entry entry;
        const char* fault = parseAction(line, entry);
        // Equal times are allowed and run in file order. The first fault found is the one
        // reported.
        if (!fault && entry.timeMs < lastTime)
            fault = "time goes back";
        if (!fault && entry.kind == Kind::kAttach && attached)
            fault = "a pad is attached already";
        if (!fault && entry.kind != Kind::kAttach && !attached)
            fault = "no pad is attached";
        if (fault) {
            if (error)
                *error = "line " + std::to_string(number) + ": " + fault + ": " + line;
            return nullptr;
        }
        // Follows what playback will do, so a new attach is accepted after a detach. A text may
        // end with the pad attached; the destructor then detaches it.
        if (entry.kind == Kind::kAttach || entry.kind == Kind::kDetach)
            attached = entry.kind == Kind::kAttach;
        lastTime = entry.timeMs;
        script->m_entries.push_back(entry);
    }
    return script;
}

std::unique_ptr<PadScript> PadScript::load(const std::string& path, std::string* error)
{
    return host::loadInputScript<PadScript>(path, error);
}

PadScript::~PadScript() { detach(); }

bool PadScript::deliverDue(uint64_t nowMs, std::string* error)
{
    // With actions at 0, 100, 100 and 200, a call at 150 runs the first three and leaves the last.
    while (m_next < m_entries.size() && m_entries[m_next].timeMs <= nowMs) {
        // Advanced before the action runs, so one that fails isn't tried again.
        const Entry& entry = m_entries[m_next++];
        switch (entry.kind) {
        case Kind::kAttach:
            if (!attach(entry.name, error))
                return false;
            break;
        case Kind::kDown:
        case Kind::kUp:
            // This only sets the virtual state; SDL applies it at its next joystick update.
            if (SDL_JoystickSetVirtualButton(m_pad, entry.button, entry.kind == Kind::kDown ? 1 : 0) != 0) {
                *error = SDL_GetError();
                return false;
            }
            break;
        case Kind::kDetach:
            detach();
            break;
        }
    }
    return true;
}

bool PadScript::attach(const std::string& name, std::string* error)
{
    // Created at the first attach and kept after a detach, so later attaches reuse it.
    if (!m_use) {
        auto use = std::make_unique<SdlUse>(SdlSubsystems::User::kGameController, error);
        if (!use->started())
            return false;
        m_use = std::move(use);
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // The count matches the mask: 15 bits set, 15 buttons.
    desc.nbuttons = static_cast<Uint16>(__builtin_popcount(kStandardButtons));
    desc.button_mask = kStandardButtons;
    desc.name = name.c_str();
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0 || !(m_pad = SDL_JoystickOpen(index))) {
        *error = SDL_GetError();
        return false;
    }
    return true;
}

// Does nothing without a pad, so the destructor may call it after a scripted detach.
void PadScript::detach()
{
    if (!m_pad)
        return;
    // Read before the close, which ends the use of the handle. Detaching needs a device index,
    // which may have shifted since the attach, so the loop finds it by this id.
    const SDL_JoystickID id = SDL_JoystickInstanceID(m_pad);
    SDL_JoystickClose(m_pad);
    m_pad = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            SDL_JoystickDetachVirtual(i);
    }
}

} // namespace host

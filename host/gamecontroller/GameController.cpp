/*
 * Wraps one open SDL controller and turns its buttons and axes into float values per element. The
 * constructor takes a first reading, and each poll compares a new one with the stored values and
 * calls the handlers of the elements that differ. The table of sources drives both the readings
 * and the choice of profile.
 */
#include "host/gamecontroller/GameController.h"

#include <SDL2/SDL.h>

namespace host {

namespace {

// SDL's source of each element: a button, else an axis.
struct Source {
    SDL_GameControllerButton button;
    SDL_GameControllerAxis axis;
};

// Indexed by Element, so the rows must stay in the order of that enum. The unused half of a row is
// INVALID, which is how the readers tell a button from an axis.
constexpr Source kSources[GameController::kElementCount] = {
    {SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_AXIS_INVALID},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_AXIS_INVALID},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_AXIS_INVALID},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_AXIS_INVALID},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_AXIS_INVALID},
    {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_AXIS_INVALID},
    {SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_AXIS_INVALID},
    {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_AXIS_INVALID},
    {SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_AXIS_INVALID},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_AXIS_INVALID},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_AXIS_INVALID},
    {SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_LEFTX},
    {SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_LEFTY},
    {SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_RIGHTX},
    {SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_RIGHTY},
    {SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
};

bool isYAxis(GameController::Element element)
{
    return element == GameController::kLeftThumbstickY || element == GameController::kRightThumbstickY;
}

// The extended profile has both sticks and both triggers; the standard one
// the d-pad, the four face buttons and the shoulders.
GameController::Profile profileOf(SDL_GameController* controller)
{
    // Both ends are included, and the ranges passed below rely on the order of the enum: kDpadUp
    // to kRightShoulder covers the ten standard elements.
    auto hasAll = [controller](int32_t first, int32_t last) {
        for (int32_t i = first; i <= last; ++i) {
            const Source& source = kSources[i];
            const bool has = source.button != SDL_CONTROLLER_BUTTON_INVALID
                                 ? SDL_GameControllerHasButton(controller, source.button)
                                 : SDL_GameControllerHasAxis(controller, source.axis);
            if (!has)
                return false;
        }
        return true;
    };
    // A missing standard element gives kMicro even when the sticks and triggers are there. The
    // pause element plays no part.
    if (!hasAll(GameController::kDpadUp, GameController::kRightShoulder))
        return GameController::Profile::kMicro;
    return hasAll(GameController::kLeftThumbstickX, GameController::kRightTrigger) ? GameController::Profile::kExtended
                                                                                  : GameController::Profile::kStandard;
}

} // namespace

// Takes over the open handle, which the destructor closes. Because the values are read here, a
// button already held causes no call until it changes.
GameController::GameController(_SDL_GameController* controller, int32_t instanceId)
    : m_controller(controller), m_instanceId(instanceId), m_profile(profileOf(controller))
{
    if (const char* name = SDL_GameControllerName(controller))
        m_vendorName = name;
    for (int32_t i = 0; i < kElementCount; ++i)
        m_values[i] = read(static_cast<Element>(i));
}

GameController::~GameController() { SDL_GameControllerClose(m_controller); }

bool GameController::attached() const { return SDL_GameControllerGetAttached(m_controller) == SDL_TRUE; }

void GameController::setValueChangedHandler(Element element, ValueHandler handler)
{
    // The element indexes the array directly, so it must be below kElementCount.
    m_handlers[element] = std::move(handler);
}

float GameController::read(Element element) const
{
    const Source& source = kSources[element];
    if (source.button != SDL_CONTROLLER_BUTTON_INVALID)
        return SDL_GameControllerGetButton(m_controller, source.button) ? 1.0f : 0.0f;
    // SDL's axes run from -32768 to 32767, so the lowest gives about -1.00003 and is raised to -1.
    // A stick pushed fully up reads -32768 and comes out as 1 after the sign change.
    const float value = static_cast<float>(SDL_GameControllerGetAxis(m_controller, source.axis)) / 32767.0f;
    const float clamped = value < -1 ? -1 : value;
    // SDL's y axes grow downwards.
    return isYAxis(element) ? -clamped : clamped;
}

void GameController::poll()
{
    for (int32_t i = 0; i < kElementCount; ++i) {
        const Element element = static_cast<Element>(i);
        const float value = read(element);
        // Exact comparison is enough, as the same raw reading gives the same float.
        if (value == m_values[i])
            continue;
        // Stored before the pause check, so a release is remembered and the next press counts as a
        // change.
        m_values[i] = value;
        // The pause element tells presses only.
        if (element == kPause && value == 0)
            continue;
        if (m_handlers[i])
            m_handlers[i](value);
    }
}

} // namespace host

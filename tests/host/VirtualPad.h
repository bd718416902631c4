#pragma once

// Pads of SDL's virtual joystick driver for the game controller tests.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace hosttest {

inline constexpr uint32_t kFaceAndShoulders = (1u << 11) - 1; // A to the right shoulder
inline constexpr uint32_t kStandardButtons = (1u << 15) - 1;  // and the d-pad

// A pad of SDL's virtual driver, its buttons and axes those of the masks in
// SDL's order.
struct VirtualPad {
    VirtualPad(const char* name, uint32_t buttons, uint32_t axes)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.nbuttons = static_cast<Uint16>(__builtin_popcount(buttons));
        desc.naxes = static_cast<Uint16>(__builtin_popcount(axes));
        desc.button_mask = buttons;
        desc.axis_mask = axes;
        desc.name = name;
        index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(index);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
    }
    ~VirtualPad() { detach(); }
    void detach()
    {
        if (!joystick)
            return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
        }
    }

    int index = -1;
    SDL_Joystick* joystick = nullptr;
};

} // namespace hosttest

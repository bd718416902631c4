#pragma once

// The tutorial page clips as one table: for each class its constructor, its
// frame scripts (frame number, method, steps) and the tween callbacks its
// own tweens name, each a method of the game's block.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/timeline/tutorial/PageStep.h"

namespace vyr::game::tutorial {

struct FrameScript {
    FrameScript(int32_t frameNumber, uint32_t method, Steps steps)
        : frameNumber(frameNumber), method(method), steps(std::move(steps)), name("frame" + std::to_string(frameNumber))
    {
    }
    int32_t frameNumber;
    uint32_t method;
    Steps steps;
    // The method's name, kept for as long as the VM interns it.
    std::string name;
};

struct PageCallback {
    uint32_t method;
    Steps steps;
};

struct TutorialPage {
    uint32_t constructor;
    // In increasing frame order, as the constructor registers them.
    std::vector<FrameScript> frames;
    std::vector<PageCallback> callbacks;
};

// The 37 weapon pages and the two menu pages.
const std::vector<TutorialPage>& tutorialPages();

} // namespace vyr::game::tutorial

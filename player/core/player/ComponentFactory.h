#pragma once

// The factory of the platform's components, installed by the platform
// player; the player owns it and the components it makes.

namespace coreplayer {

class CorePlayer;

// The platform's drag feedback of one player.
class DragManager {
public:
    virtual ~DragManager() = default;
};

class ComponentFactory {
public:
    virtual ~ComponentFactory() = default;
    virtual DragManager* createDragManager(CorePlayer& player) = 0;
};

} // namespace coreplayer

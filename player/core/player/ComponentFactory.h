#pragma once

// The factory of the platform's components, installed by the platform
// player; the player owns it and the components it makes. The components of
// subsystems not built yet (views, windows, host objects, the system glue,
// certificate, worker and camera helpers) join it with those subsystems.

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

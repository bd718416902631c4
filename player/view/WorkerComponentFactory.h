#pragma once

// The component factory of a background worker's player: its windows are
// worker windows, its stages answer as a desktop window's, a worker drags
// nothing, and it holds no permission.

#include "player/core/player/ComponentFactory.h"
#include "player/view/WorkerSurfaceSettings.h"

namespace coreplayer {

class WorkerComponentFactory final : public ComponentFactory {
public:
    explicit WorkerComponentFactory(const WorkerSurfaceSettings& settings) : m_settings(settings) {}

    DragManager* createDragManager(CorePlayer& player) override { return nullptr; }
    bool makesWindowStages() const override { return true; }
    Window* createNativeWindow(CorePlayer& player, View* view, WindowClosedCallback onClose) override;
    std::unique_ptr<PermissionService> createPermissionService() override;

private:
    WorkerSurfaceSettings m_settings;
};

} // namespace coreplayer

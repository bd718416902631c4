#include "player/core/legacy/CoreObjectModel.h"

namespace coreplayer {

namespace {

CoreObjectModel* g_installedModel = nullptr;

} // namespace

CoreObjectModel* CoreObjectModel::installed() { return g_installedModel; }

void CoreObjectModel::install(CoreObjectModel* model) { g_installedModel = model; }

CoreObject* CoreObject::fromAtom(ScriptAtom value)
{
    return g_installedModel ? g_installedModel->objectOf(value) : nullptr;
}

} // namespace coreplayer

#include "api/filesystem/FileStreamEngine.h"

#include "api/filesystem/FileStreamObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"

namespace coreplayer::api {

FileStreamEngine::FileStreamEngine(CorePlayer* player, FileStreamObject* owner)
    : PlayerAsyncTask(player->globals()->asyncTasks(), player), m_owner(owner)
{
}

FileStreamEngine::~FileStreamEngine() = default;

razuvez::Toplevel* FileStreamEngine::streamToplevel() const { return m_owner ? m_owner->toplevel() : nullptr; }

void FileStreamEngine::detach()
{
    FileStreamObject* owner = m_owner;
    m_owner = nullptr;
    if (owner && owner->engine() == this)
        owner->forgetEngine();
}

void FileStreamEngine::release() { cancel(); }

// The task list cancels the tasks of a player that goes, and deletes them:
// the script object may outlive the engine, so it lets go here.
void FileStreamEngine::onCancel()
{
    detach();
    closeQuietly();
}

void FileStreamEngine::onPlayerGone() { release(); }

} // namespace coreplayer::api

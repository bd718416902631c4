/*
 * Makes the older engine's per-player state the first time it is needed and leads text fields to
 * the variables they are bound to. A caller that only looks, or only applies changes, leaves an
 * absent state absent.
 */
#include "player/core/legacy/LegacyPlayerState.h"

#include "player/core/legacy/ArgumentsProperty.h"
#include "player/core/legacy/LegacyBoundFields.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/LegacyLoadTargets.h"
#include "player/core/net/NetworkHandlerList.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer {

namespace {
constexpr int32_t kOverlongWalkWarning = 3;
}

LegacyPlayerState::LegacyPlayerState(CorePlayer& player) : m_boundFields(std::make_unique<LegacyBoundFields>(player)) {}

LegacyPlayerState::~LegacyPlayerState()
{
    m_placeholder.clear();
}

ScriptObject* LegacyPlayerState::scopePlaceholder(CorePlayer& player)
{
    if (ScriptObject* made = m_placeholder.asObject())
        return made;
    // The root covers the field before the object is created, so the collector already scans the
    // slot when the new object is stored there.
    if (!m_placeholderRoot)
        m_placeholderRoot = std::make_unique<TVgc::GCRoot>(player.gc(), &m_placeholder, sizeof m_placeholder);
    m_placeholder.setObject(ScriptObject::create(player, 0));
    return m_placeholder.asObject();
}

void LegacyPlayerState::setSocketDeadlines(std::unique_ptr<NetworkHandler> deadlines)
{
    // A list held before is destroyed here.
    m_socketDeadlines = std::move(deadlines);
}

void LegacyPlayerState::stopOverlongWalk()
{
    if (m_debuggerHook)
        m_debuggerHook->warning(kOverlongWalkWarning);
    // Raised with or without a debugger, and it stays up until clearStop.
    m_stopRequested = true;
}

LegacyPlayerState& CorePlayer::legacy()
{
    if (!m_legacy) {
        m_legacy = std::make_unique<LegacyPlayerState>(*this);
        m_legacy->setGlobalLookup(LegacyGlobalObject::current);
        m_legacy->setArgumentsAccessor(argumentsPropertyNative);
    }
    return *m_legacy;
}

LegacyVariables* CorePlayer::legacyVariables(bool create)
{
    // An engine lent to the loads answers alone, even with null, and create then has no effect.
    if (LegacyLoadTargets* engine = loading().legacyTargets)
        return engine->variables();
    if (!create && !m_legacy)
        return nullptr;
    return &legacy().boundFields();
}

void CorePlayer::applyTextFieldChanges()
{
    if (m_legacy)
        m_legacy->boundFields().applyChanges();
}

} // namespace coreplayer

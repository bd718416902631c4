#include "player/core/external/ExternalInterfaceGlobalData.h"

#include "player/core/external/ExternalContainer.h"
#include "player/core/external/ExternalInterfaceCallback.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer {

namespace {

// The networking mode that cuts the player off from its host.
constexpr int32_t kNoNetworking = 2;

} // namespace

ExternalInterfaceGlobalData::~ExternalInterfaceGlobalData()
{
    destroyList(m_callbacks);
    destroyList(m_replaced);
}

void ExternalInterfaceGlobalData::destroyList(ExternalInterfaceCallback*& list)
{
    while (list) {
        ExternalInterfaceCallback* next = list->next();
        delete list;
        list = next;
    }
}

bool ExternalInterfaceGlobalData::isAvailable() const
{
    if (m_player.security().allowNetworking == kNoNetworking || m_player.isWorkerPlayer())
        return false;
    return m_player.externalContainer() != nullptr;
}

std::optional<std::string> ExternalInterfaceGlobalData::objectID() const
{
    ExternalContainer* container = m_player.externalContainer();
    if (!container || m_player.isWorkerPlayer())
        return std::nullopt;
    return container->objectID();
}

bool ExternalInterfaceGlobalData::isActiveX() const
{
    ExternalContainer* container = m_player.externalContainer();
    return container && container->isActiveX();
}

void ExternalInterfaceGlobalData::installLibrary(SecurityContext* caller, const AccessCheck& check,
                                                 std::string_view library)
{
    if (m_installed)
        return;
    evaluate(caller, library, check);
    m_installed = true;
}

std::optional<std::string> ExternalInterfaceGlobalData::evaluate(SecurityContext* caller, std::string_view expression,
                                                                 const AccessCheck& check)
{
    ExternalContainer* container = m_player.externalContainer();
    if (expression.empty() || !container || !check(m_player, caller))
        return std::nullopt;
    // Restored however the evaluation ends.
    struct InsideCall {
        bool& flag;
        const bool was;
        ~InsideCall() { flag = was; }
    } inside{m_insideCall, m_insideCall};
    m_insideCall = true;
    return container->evaluate(expression);
}

std::optional<std::string> ExternalInterfaceGlobalData::callOut(SecurityContext* caller, std::string_view request,
                                                                const AccessCheck& check)
{
    ExternalContainer* container = m_player.externalContainer();
    if (request.empty() || !container || !check(m_player, caller))
        return std::nullopt;
    return container->callOut(request);
}

ExternalInterfaceGlobalData::Registration ExternalInterfaceGlobalData::addCallback(ExternalInterfaceCallback* record)
{
    ExternalInterfaceCallback** link = &m_callbacks;
    while (*link && (*link)->name() != record->name())
        link = &(*link)->nextLink();
    ExternalInterfaceCallback* existing = *link;
    if (!existing) {
        record->setNext(m_callbacks);
        m_callbacks = record;
    } else if (record->context() && existing->context() &&
               (record->context() == existing->context() || record->context()->canAccess(existing->context(), false))) {
        record->setNext(existing->next());
        *link = record;
        existing->setNext(m_replaced);
        m_replaced = existing;
    } else {
        SecurityContext* owner = existing->context();
        delete record;
        return {false, owner};
    }
    if (ExternalContainer* container = m_player.externalContainer())
        container->announceCallback(record->name());
    return {true, nullptr};
}

ExternalInterfaceCallback* ExternalInterfaceGlobalData::findCallback(std::string_view name) const
{
    for (ExternalInterfaceCallback* record = m_callbacks; record; record = record->next()) {
        if (record->name() == name)
            return record;
    }
    return nullptr;
}

} // namespace coreplayer

/*
 * Passes script's expressions and requests to the player's container and keeps the callbacks
 * registered for it by name. Outgoing text needs to be nonempty, a container to be present and the
 * caller's check to agree, or there is no answer. Callback records are chained through their own
 * next pointers in two lists: the live ones, which lookups search, and the replaced ones, which
 * stay allocated until destruction. A record handed to addCallback belongs to this object from
 * then on, even when it is refused.
 */
#include "player/core/external/ExternalInterfaceGlobalData.h"

#include "player/core/external/ExternalCallback.h"
#include "player/core/external/ExternalContainer.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer {

namespace {

// The networking mode that cuts the player off from its host.
constexpr int32_t kNoNetworking = 2;

// What the container defines once, so that it answers in the vocabulary
// the script half reads: each value as an XML element.
constexpr char kContainerLibrary[] =
    "try { __zephyl__arrayToXML = function(obj) { var s = \"<array>\"; "
    "for (var i = 0; i < obj.length; i++) { s += \"<property id=\\\"\" + i + \"\\\">\" + "
    "__zephyl__toXML(obj[i]) + \"</property>\"; } return s + \"</array>\"; }; "
    "__zephyl__argumentsToXML = function(obj, index) { var s = \"<arguments>\"; "
    "for (var i = index; i < obj.length; i++) { s += __zephyl__toXML(obj[i]); } return s + \"</arguments>\"; }; "
    "__zephyl__objectToXML = function(obj) { var s = \"<object>\"; "
    "for (var prop in obj) { s += \"<property id=\\\"\" + prop + \"\\\">\" + __zephyl__toXML(obj[prop]) + "
    "\"</property>\"; } return s + \"</object>\"; }; "
    "__zephyl__escapeXML = function(s) { return s.replace(/&/g, \"&amp;\").replace(/</g, \"&lt;\")"
    ".replace(/>/g, \"&gt;\").replace(/\"/g, \"&quot;\").replace(/'/g, \"&apos;\"); }; "
    "__zephyl__toXML = function(value) { var type = typeof value; "
    "if (type == \"string\") { return \"<string>\" + __zephyl__escapeXML(value) + \"</string>\"; } "
    "else if (type == \"undefined\") { return \"<undefined/>\"; } "
    "else if (type == \"number\") { return \"<number>\" + value + \"</number>\"; } "
    "else if (value == null) { return \"<null/>\"; } "
    "else if (type == \"boolean\") { return value ? \"<true/>\" : \"<false/>\"; } "
    "else if (value instanceof Date) { return \"<date>\" + value.getTime() + \"</date>\"; } "
    "else if (value instanceof Array) { return __zephyl__arrayToXML(value); } "
    "else if (type == \"object\") { return __zephyl__objectToXML(value); } "
    "else { return \"<null/>\"; } }; } catch (e) { }";

} // namespace

ExternalInterfaceGlobalData::~ExternalInterfaceGlobalData()
{
    destroyList(m_callbacks);
    destroyList(m_replaced);
}

void ExternalInterfaceGlobalData::destroyList(ExternalCallback*& list)
{
    while (list) {
        // The successor is read before the delete, since the link lives inside the record.
        ExternalCallback* next = list->next();
        delete list;
        list = next;
    }
}

bool ExternalInterfaceGlobalData::isAvailable() const
{
    // Either condition rules the interface out even when a container is installed.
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

void ExternalInterfaceGlobalData::installLibrary(SecurityContext* caller, const AccessCheck& check)
{
    if (m_installed)
        return;
    // The flag is set only once evaluate returns: a check that raises leaves it unset and a later
    // call tries again, while an evaluation without an answer still sets it.
    evaluate(caller, kContainerLibrary, check);
    m_installed = true;
}

std::optional<std::string> ExternalInterfaceGlobalData::evaluate(SecurityContext* caller, std::string_view expression,
                                                                 const AccessCheck& check)
{
    ExternalContainer* container = m_player.externalContainer();
    // The check comes last, so an empty expression or an absent container gives no answer without
    // running it, and thus without a raise from it.
    if (expression.empty() || !container || !check(m_player, caller))
        return std::nullopt;
    // Restored however the evaluation ends.
    struct InsideCall {
        bool& flag;
        const bool was;
        // The earlier value is put back rather than false, so an evaluation nested in another
        // leaves the flag true for the outer one.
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

ExternalInterfaceGlobalData::Registration ExternalInterfaceGlobalData::addCallback(ExternalCallback* record)
{
    // link addresses the pointer that leads to a record, either the list head or a next field, so
    // a record can be swapped without tracking its predecessor. Without a match it ends at the
    // final null link.
    ExternalCallback** link = &m_callbacks;
    while (*link && (*link)->name() != record->name())
        link = &(*link)->nextLink();
    ExternalCallback* existing = *link;
    if (!existing) {
        // A new name goes to the front: registering a and then b gives the list b, a.
        record->setNext(m_callbacks);
        m_callbacks = record;
    } else if (record->context() && existing->context() &&
               (record->context() == existing->context() || record->context()->canAccess(existing->context(), false))) {
        // The newcomer takes over the old record's position: with c, b, a and a new b, the list
        // becomes c, new b, a, and the old b heads m_replaced. The old record's successor has to
        // be copied before its next pointer is redirected.
        record->setNext(existing->next());
        *link = record;
        existing->setNext(m_replaced);
        m_replaced = existing;
    } else {
        // This branch is also taken when either record lacks a context. The existing record stays
        // live, and the caller's pointer is dead after the delete. The context handed back is the
        // existing record's and may be null.
        SecurityContext* owner = existing->context();
        delete record;
        return {false, owner};
    }
    // The record is already linked when its name is announced, so a lookup made during the
    // announcement finds it. A replacement is announced again.
    if (ExternalContainer* container = m_player.externalContainer())
        container->announceCallback(record->name());
    return {true, nullptr};
}

ExternalCallback* ExternalInterfaceGlobalData::findCallback(std::string_view name) const
{
    for (ExternalCallback* record = m_callbacks; record; record = record->next()) {
        if (record->name() == name)
            return record;
    }
    return nullptr;
}

void ExternalInterfaceGlobalData::removeMovieCallbacks(const ScriptPlayer* movie)
{
    for (ExternalCallback** link = &m_callbacks; *link;) {
        ExternalCallback* record = *link;
        // Script VM records answer null from movie(), so the kind test keeps them even if movie is
        // null.
        if (record->kind() != ExternalCallback::kOlderEngineKind || record->movie() != movie) {
            link = &record->nextLink();
            continue;
        }
        *link = record->next();
        // link stays put after a removal, as it already leads to the successor. With x, m, m, y
        // and both m records going, the same link is rewritten twice and x, y remain.
        delete record;
    }
}

} // namespace coreplayer

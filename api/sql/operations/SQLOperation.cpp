#include "api/sql/operations/SQLOperation.h"

#include "api/library/CallerSupport.h"
#include "api/sql/SQLConnectionObject.h"
#include "api/sql/SQLDelivery.h"
#include "player/storage/sql/SQLWorkManager.h"

namespace coreplayer::api {

SQLOperation::SQLOperation(SQLConnectionObject* connection, ResponderObject* responder, const char* operationName)
    : TVgc::GCRoot(connection->gc()),
      m_connection(connection),
      m_responder(responder),
      m_operationName(operationName)
{
    const SecurityContext* caller = callerContext(connection->toplevel()->core());
    m_swfVersion = caller ? caller->swfVersion() : 0;
}

SQLOperation::~SQLOperation() = default;

void SQLOperation::run(BackgroundJobContext&)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    workOnConnection();
}

void SQLOperation::runNow() { workOnConnection(); }

void SQLOperation::workOnConnection()
{
    if (!m_connection)
        return;
    beginWork();
    m_working = true;
    work(m_connection->databaseSlot());
    m_working = false;
    endWork();
}

void SQLOperation::completed(CorePlayer*) { finish(); }

void SQLOperation::finish()
{
    // A script error of the delivery (a synchronous failure thrown to the
    // caller) leaves after the release.
    if (!m_connection) {
        release();
        return;
    }
    deliver();
    release();
}

void SQLOperation::cancel()
{
    // The worker holds the operation's lock for the whole of the work, which
    // for an endless select ends only when asked. SQLite's interrupt may be
    // called from any thread and ends a long single step; it is asked only
    // of statements the worker is stepping now, whose handle no other work
    // can open or close meanwhile (the stopping manager holds its queue).
    m_abandoned = true;
    if (m_working && stepsStatements())
        if (sqlite3* db = m_connection ? m_connection->database() : nullptr)
            sqlite3_interrupt(db);
    detach();
}

void SQLOperation::detach()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    release();
}

bool SQLOperation::isCancelled()
{
    if (m_abandoned)
        return true;
    if (!m_cancelSeen && m_manager)
        m_cancelSeen = m_manager->isCancelled();
    return m_cancelSeen;
}

void SQLOperation::deliver()
{
    if (m_outcome.resultCode != SQLITE_OK) {
        SQLDelivery::deliverError(m_connection, m_outcome, m_operationName, m_connection->synchronous(), m_responder);
        return;
    }
    SQLDelivery::deliverEvent(m_connection, m_operationName, m_responder);
}

void SQLOperation::beginWork() { m_connection->setCurrentOperation(this); }

void SQLOperation::endWork() { m_connection->setCurrentOperation(nullptr); }

void SQLOperation::release()
{
    if (m_connection && m_connection->currentOperation() == this)
        m_connection->setCurrentOperation(nullptr);
    m_connection = nullptr;
    m_responder = nullptr;
}

} // namespace coreplayer::api

#include "player/storage/sql/SQLWorkManager.h"

#include "player/core/util/ScopedLock.h"
#include "player/storage/sql/SqlWork.h"
#include "player/storage/sql/SqliteLayer.h"

namespace coreplayer {

void SQLWorkManager::CancelNotice::deliver(PlayerAsyncTask& task)
{
    static_cast<SQLWorkManager&>(task).cancelDelivered(*this);
}

SQLWorkManager::SQLWorkManager(CorePlayer* owner) : BackgroundWorkManager(owner) {}

SQLWorkManager::~SQLWorkManager()
{
    // The thread uses this part of the manager until it ends; a manager
    // whose thread never ran still closes its handle.
    waitForThread();
    if (!m_endedIdle)
        closeOpenDatabase();
}

void SQLWorkManager::requestCancel(std::unique_ptr<CancelNotice> notice)
{
    {
        ScopedLock hold(m_sqlLock);
        if (!m_cancelRequested && !m_cancelNotice)
            m_cancelNotice = std::move(notice);
        m_cancelRequested = true;
    }
    if (isQueueEmpty())
        wake();
}

bool SQLWorkManager::isCancelled()
{
    ScopedLock hold(m_sqlLock);
    return m_cancelRequested;
}

void SQLWorkManager::setOpenDatabase(sqlite3* db)
{
    ScopedLock hold(m_sqlLock);
    m_openDatabase = db;
}

sqlite3* SQLWorkManager::openDatabase()
{
    ScopedLock hold(m_sqlLock);
    return m_openDatabase;
}

void SQLWorkManager::beforeWait()
{
    std::unique_ptr<CancelNotice> notice;
    {
        // The queue is read again under the SQL lock, which a cancel request
        // takes: an operation submitted before the cancel that reached the
        // queue after the worker last found it empty runs first.
        ScopedLock hold(m_sqlLock);
        if (!m_cancelNotice || !isQueueEmpty())
            return;
        notice = std::move(m_cancelNotice);
        notice->releaseStatements();
        if (m_openDatabase && SqliteLayer::hasOpenTransaction(m_openDatabase))
            SqlWork::runText(m_openDatabase, "rollback;");
    }
    post(notice.release());
}

void SQLWorkManager::cancelDelivered(CancelNotice& notice)
{
    {
        ScopedLock hold(m_sqlLock);
        m_cancelRequested = false;
    }
    notice.deliverCancel();
}

void SQLWorkManager::threadExiting()
{
    // Closing here rather than in shutdown: the thread is past its last
    // operation, and the player's thread, which shuts managers down under
    // the task list's lock, never waits for it.
    bool endedIdle = false;
    {
        ScopedLock hold(m_sqlLock);
        endedIdle = m_endedIdle;
    }
    if (!endedIdle)
        closeOpenDatabase();
}

void SQLWorkManager::closeOpenDatabase()
{
    sqlite3* db = nullptr;
    {
        ScopedLock hold(m_sqlLock);
        db = m_openDatabase;
        m_openDatabase = nullptr;
    }
    if (db)
        sqlite3_close_v2(db);
}

void SQLWorkManager::idleTimedOut()
{
    // An idle manager ends without closing the database: the connection is
    // still open on it.
    {
        ScopedLock hold(m_sqlLock);
        m_endedIdle = true;
    }
    BackgroundWorkManager::idleTimedOut();
}

} // namespace coreplayer

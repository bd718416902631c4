#pragma once

// One call of the SQL API that touches the database. The operation works
// on whichever thread runs it (the player's in synchronous mode, the
// connection's manager thread in asynchronous mode), keeps what the work
// ended with, and delivers it on the player's thread. It is a collector
// root, so that the connection and the responder it names live while it
// waits; a connection that goes away first detaches it, and it then
// neither works nor delivers.

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "player/core/player/BackgroundJob.h"
#include "player/storage/sql/SqlOutcome.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer {
class SQLWorkManager;
}

namespace coreplayer::api {

class ResponderObject;
class SQLConnectionObject;

class SQLOperation : public BackgroundJob, public TVgc::GCRoot {
public:
    using TVgc::GCRoot::operator new;
    using TVgc::GCRoot::operator delete;

    // operationName names the SQLEvent and SQLErrorOperation constants of
    // its outcome ("BEGIN", "OPEN").
    SQLOperation(SQLConnectionObject* connection, ResponderObject* responder, const char* operationName);
    ~SQLOperation() override;

    void setManager(SQLWorkManager* manager) { m_manager = manager; }
    void setSynchronous() { m_synchronous = true; }

    // The background job: the work under the operation's lock on the
    // manager's thread, the delivery on the player's.
    void run(BackgroundJobContext& context) override;
    void completed(CorePlayer* player) override;
    // The manager is stopping (its player goes): the work in hand is told
    // to stop, then the operation waits for it and detaches.
    void cancel() override;

    // Synchronous mode: the work on the calling thread, then the delivery.
    void runNow();
    void finish();
    // Drops the connection and the responder; the work in hand ends first.
    void detach();
    // Whether a cancel was asked for since the operation was queued.
    virtual bool isCancelled();

protected:
    virtual void work(sqlite3** db) = 0;
    // Whether the work steps statements of the script's, which a stopping
    // player may interrupt; opening, closing, keys and transactions are let
    // finish.
    virtual bool stepsStatements() const { return false; }
    // The plain delivery: the error, or the operation's event.
    virtual void deliver();
    virtual void beginWork();
    virtual void endWork();
    virtual void release();

    SQLConnectionObject* connection() const { return m_connection; }
    ResponderObject* responder() const { return m_responder; }
    SQLWorkManager* manager() const { return m_manager; }
    bool synchronous() const { return m_synchronous; }
    const char* operationName() const { return m_operationName; }
    int32_t swfVersion() const { return m_swfVersion; }

    SqlOutcome m_outcome;

private:
    void workOnConnection();

    SQLConnectionObject* m_connection;
    ResponderObject* m_responder;
    SQLWorkManager* m_manager = nullptr;
    const char* m_operationName;
    int32_t m_swfVersion = 0;
    bool m_synchronous = false;
    bool m_cancelSeen = false;
    std::atomic<bool> m_abandoned{false};
    // On the worker, from the work's start to its end.
    std::atomic<bool> m_working{false};
    std::mutex m_lock;
};

} // namespace coreplayer::api

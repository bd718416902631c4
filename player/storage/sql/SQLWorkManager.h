#pragma once

// The private background manager of one asynchronous SQL connection: its
// operations run on its thread in call order. Beside the base's queue it
// keeps the connection's pending cancel and the database handle the open
// operation registered, which outlives the connection's script object and
// is closed as the thread ends, but never by an idle shutdown.

#include <sqlite3.h>

#include <memory>

#include "player/core/player/BackgroundWorkManager.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {

class SQLWorkManager final : public BackgroundWorkManager {
public:
    // A cancel's notice, made by the connection with the cancel's responder.
    // Once the operations queued before the cancel have run, the work thread
    // has the connection give up its prepared statements, rolls back an open
    // transaction and posts the notice; on the player's thread the request is
    // cleared and the cancel's outcome delivered.
    class CancelNotice : public NetworkASyncMessageImpl {
    public:
        // On the work thread, under the SQL lock, with the queue empty.
        virtual void releaseStatements() = 0;
        // On the player's thread, once the request is cleared.
        virtual void deliverCancel() = 0;

    private:
        void deliver(PlayerAsyncTask& task) final;
    };

    explicit SQLWorkManager(CorePlayer* owner);
    ~SQLWorkManager() override;

    // A second cancel before the first was delivered joins it: its notice
    // is dropped and only the first responder hears.
    void requestCancel(std::unique_ptr<CancelNotice> notice);
    // What a running operation asks to stop early.
    bool isCancelled();
    // Registered by the open operation, cleared (null) by the close.
    void setOpenDatabase(sqlite3* db);
    sqlite3* openDatabase();
    // An operation's notice (a page of rows, a row change) to the player's
    // thread, from the work thread.
    void postNotice(NetworkASyncMessageImpl* notice) { post(notice); }

protected:
    // Takes the SQL lock, then the base's: nothing may take them the other
    // way round (the base cancels and disposes jobs under its own).
    void beforeWait() override;
    void idleTimedOut() override;
    // Closes the registered handle after the last operation on it, unless
    // the manager ended idle.
    void threadExiting() override;

private:
    void cancelDelivered(CancelNotice& notice);
    void closeOpenDatabase();

    TVgc::TMutex m_sqlLock;
    std::unique_ptr<CancelNotice> m_cancelNotice;
    bool m_cancelRequested = false;
    sqlite3* m_openDatabase = nullptr;
    bool m_endedIdle = false;
};

} // namespace coreplayer

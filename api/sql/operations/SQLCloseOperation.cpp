#include "api/sql/operations/SQLCloseOperation.h"

#include "api/sql/SQLConnectionObject.h"
#include "player/storage/sql/SQLWorkManager.h"
#include "player/storage/sql/SqlWork.h"

namespace coreplayer::api {

SQLCloseOperation::SQLCloseOperation(SQLConnectionObject* connection, ResponderObject* responder)
    : SQLOperation(connection, responder, "CLOSE")
{
}

// Runs where the handle is used (the manager's thread for an asynchronous
// connection), so nothing queued before the close loses it.
void SQLCloseOperation::work(sqlite3** db)
{
    sqlite3* closing = *db;
    if (!closing)
        return;
    *db = nullptr;
    if (manager())
        manager()->setOpenDatabase(nullptr);
    connection()->releaseStatements();
    m_outcome = SqlWork::close(closing, swfVersion());
}

void SQLCloseOperation::deliver()
{
    connection()->closeCompleted();
    SQLOperation::deliver();
}

} // namespace coreplayer::api

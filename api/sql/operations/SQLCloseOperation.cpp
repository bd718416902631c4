#include "api/sql/operations/SQLCloseOperation.h"

#include "api/sql/SQLConnectionObject.h"
#include "player/storage/sql/SQLWorkManager.h"
#include "player/storage/sql/SqlWork.h"

namespace coreplayer::api {

SQLCloseOperation::SQLCloseOperation(SQLConnectionObject* connection, ResponderObject* responder, sqlite3* db)
    : SQLOperation(connection, responder, "CLOSE"), m_closeDb(db)
{
}

void SQLCloseOperation::work(sqlite3**)
{
    if (!m_closeDb)
        return;
    if (manager())
        manager()->setOpenDatabase(nullptr);
    m_outcome = SqlWork::close(m_closeDb, swfVersion());
    m_closeDb = nullptr;
}

void SQLCloseOperation::deliver()
{
    connection()->closeCompleted();
    SQLOperation::deliver();
}

} // namespace coreplayer::api

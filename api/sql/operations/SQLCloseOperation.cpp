#include "api/sql/operations/SQLCloseOperation.h"

#include "api/sql/SQLConnectionObject.h"
#include "player/storage/sql/SQLWorkManager.h"
#include "player/storage/sql/SqlWork.h"

namespace coreplayer::api {

SQLCloseOperation::SQLCloseOperation(SQLConnectionObject* connection, ResponderObject* responder, sqlite3* db,
                                     std::vector<sqlite3_stmt*> prepared)
    : SQLOperation(connection, responder, "CLOSE"), m_closeDb(db), m_prepared(std::move(prepared))
{
}

void SQLCloseOperation::work(sqlite3**)
{
    if (!m_closeDb)
        return;
    if (manager())
        manager()->setOpenDatabase(nullptr);
    for (sqlite3_stmt* statement : m_prepared)
        sqlite3_finalize(statement);
    m_prepared.clear();
    m_outcome = SqlWork::close(m_closeDb, swfVersion());
    m_closeDb = nullptr;
}

void SQLCloseOperation::deliver()
{
    connection()->closeCompleted();
    SQLOperation::deliver();
}

} // namespace coreplayer::api

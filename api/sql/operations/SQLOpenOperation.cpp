#include "api/sql/operations/SQLOpenOperation.h"

#include "player/storage/sql/SQLWorkManager.h"

namespace coreplayer::api {

SQLOpenOperation::SQLOpenOperation(SQLConnectionObject* connection, ResponderObject* responder,
                                   SqlWork::OpenRequest request)
    : SQLFileOperation(connection, responder, "OPEN", request.path, request.fileExisted), m_request(std::move(request))
{
}

void SQLOpenOperation::work(sqlite3** db)
{
    m_outcome = SqlWork::open(m_request, db);
    if (*db && manager())
        manager()->setOpenDatabase(*db);
    // The key is not kept past the open.
    m_request.key.reset();
}

} // namespace coreplayer::api

/*
 * Runs the open request through SqlWork::open and keeps its outcome for the base class to deliver,
 * wiping each copy of the key as soon as it has served.
 */
#include "api/sql/operations/SQLOpenOperation.h"

#include "player/storage/sql/SQLWorkManager.h"

namespace coreplayer::api {

// The base is built before m_request, so it reads request.path and request.fileExisted before the
// request is moved from.
SQLOpenOperation::SQLOpenOperation(SQLConnectionObject* connection, ResponderObject* responder,
                                   SqlWork::OpenRequest&& request)
    : SQLFileOperation(connection, responder, "OPEN", request.path, request.fileExisted), m_request(std::move(request))
{
    PageCipher::wipe(request.key);
}

// Covers an operation that is dropped before its work ran, when work() had no chance to wipe the
// key.
SQLOpenOperation::~SQLOpenOperation() { PageCipher::wipe(m_request.key); }

void SQLOpenOperation::work(sqlite3** db)
{
    m_outcome = SqlWork::open(m_request, db);
    if (*db && manager())
        manager()->setOpenDatabase(*db);
    // The key is not kept past the open.
    PageCipher::wipe(m_request.key);
}

} // namespace coreplayer::api

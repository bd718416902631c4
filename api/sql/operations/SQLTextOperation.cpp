/*
 * Runs one stored SQL text on the connection's handle and leaves the outcome to the base's
 * delivery.
 */
#include "api/sql/operations/SQLTextOperation.h"

#include "player/storage/sql/SqlWork.h"

namespace coreplayer::api {

// The operation owns its text, since a queued operation runs after the call that made it has
// returned.
SQLTextOperation::SQLTextOperation(SQLConnectionObject* connection, ResponderObject* responder,
                                   const char* operationName, std::string sql, bool collectDetails)
    : SQLOperation(connection, responder, operationName), m_sql(std::move(sql)), m_collectDetails(collectDetails)
{
}

void SQLTextOperation::work(sqlite3** db) { m_outcome = SqlWork::runText(*db, m_sql, m_collectDetails); }

} // namespace coreplayer::api

#pragma once

// One SQL text run on the connection's handle: begin, commit, rollback, the
// savepoints, analyze, deanalyze, detach and compact. The texts come from
// the connection's natives, with every name from script quoted.

#include <string>

#include "api/sql/operations/SQLOperation.h"

namespace coreplayer::api {

class SQLTextOperation : public SQLOperation {
public:
    // Compact's failure carries no details of SQLite's.
    SQLTextOperation(SQLConnectionObject* connection, ResponderObject* responder, const char* operationName,
                     std::string sql, bool collectDetails = true);

protected:
    void work(sqlite3** db) override;

private:
    std::string m_sql;
    bool m_collectDetails;
};

} // namespace coreplayer::api

#pragma once

// Closes the handle the connection gave up: a transaction left open is
// rolled back for content of SWF version 10 and later and committed for
// older content; the statements bound to the connection were released
// before. Its delivery ends the connection's closing state.

#include <vector>

#include "api/sql/operations/SQLOperation.h"

namespace coreplayer::api {

class SQLCloseOperation final : public SQLOperation {
public:
    // The prepared statements the bound statements gave up.
    SQLCloseOperation(SQLConnectionObject* connection, ResponderObject* responder, sqlite3* db,
                      std::vector<sqlite3_stmt*> prepared);

protected:
    void work(sqlite3** db) override;
    void deliver() override;

private:
    sqlite3* m_closeDb;
    std::vector<sqlite3_stmt*> m_prepared;
};

} // namespace coreplayer::api

#pragma once

// Closes the connection's handle once the operations queued before it have
// run: the statements bound to the connection give up their prepared
// statements first, then a transaction left open is rolled back for content
// of SWF version 10 and later and committed for older content. Its delivery
// ends the connection's closing state.

#include "api/sql/operations/SQLOperation.h"

namespace coreplayer::api {

class SQLCloseOperation final : public SQLOperation {
public:
    SQLCloseOperation(SQLConnectionObject* connection, ResponderObject* responder);

protected:
    void work(sqlite3** db) override;
    void deliver() override;
};

} // namespace coreplayer::api

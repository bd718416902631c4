#pragma once

// Opens the connection's database: the file (or ":memory:"), the mode's
// flags, the key, auto-compact and the page size; a new file is stamped
// with the format version. In asynchronous mode the handle is registered
// with the manager, which closes it when it stops.

#include <optional>

#include "api/sql/operations/SQLFileOperation.h"
#include "player/storage/sql/SqlWork.h"

namespace coreplayer::api {

class SQLOpenOperation final : public SQLFileOperation {
public:
    // The request's key is wiped once copied.
    SQLOpenOperation(SQLConnectionObject* connection, ResponderObject* responder, SqlWork::OpenRequest&& request);
    ~SQLOpenOperation() override;

protected:
    void work(sqlite3** db) override;

private:
    SqlWork::OpenRequest m_request;
};

} // namespace coreplayer::api

#pragma once

// A schema load: the rows of the database's schema table of the asked type
// and name, each table and view with its columns when asked, handed to the
// connection's pending SQLSchemaResult live in synchronous mode and in
// pages in asynchronous mode; the result or the "not found" detail ends it.

#include <optional>
#include <string>

#include "api/sql/operations/SQLOperation.h"

namespace coreplayer::api {

class SQLSchemaOperation final : public SQLOperation {
public:
    SQLSchemaOperation(SQLConnectionObject* connection, ResponderObject* responder, std::string database,
                       std::optional<std::string> type, std::optional<std::string> name, bool includeColumns);

protected:
    void work(sqlite3** db) override;
    bool stepsStatements() const override { return true; }
    void deliver() override;

private:
    std::string m_database;
    std::optional<std::string> m_type;
    std::optional<std::string> m_name;
    bool m_includeColumns;
};

} // namespace coreplayer::api

#pragma once

// A statement's execute (with its text and parameters) or next (without):
// prepares the text when the statement holds no prepared statement, binds
// the parameters, steps up to the prefetch count of rows and brings them to
// the player's thread, live in synchronous mode and in pages of copies in
// asynchronous mode. Row changes are reported while it runs when the
// connection has update listeners.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/sql/operations/SQLOperation.h"
#include "player/storage/sql/ColumnNameList.h"
#include "player/storage/sql/SQLParameterValue.h"

namespace coreplayer::api {

class SQLStatementObject;

class SQLExecuteOperation final : public SQLOperation {
public:
    SQLExecuteOperation(SQLConnectionObject* connection, SQLStatementObject* statement, ResponderObject* responder,
                        std::optional<std::u16string> text, std::vector<SQLParameterValue> parameters,
                        bool finalizeFirst, int32_t prefetch);

    bool isCancelled() override;

protected:
    void work(sqlite3** db) override;
    bool stepsStatements() const override { return true; }
    void deliver() override;
    void beginWork() override;
    void endWork() override;
    void release() override;

private:
    // False when the prepare failed.
    bool prepare(sqlite3* db);
    void fetchRows();
    void releasePrepared();
    static void updateHook(void* self, int action, const char* database, const char* table, sqlite3_int64 rowId);

    SQLStatementObject* m_statement;
    std::optional<std::u16string> m_text;
    std::vector<SQLParameterValue> m_parameters;
    bool m_finalizeFirst;
    int32_t m_prefetch;
    bool m_reportsUpdates = false;
    double m_rowsAffected = 0;
    double m_lastInsertRowId = 0;
    std::shared_ptr<const ColumnNameList> m_columns;
};

} // namespace coreplayer::api

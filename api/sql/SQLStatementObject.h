#pragma once

// The native part of the script SQLStatement: the connection it is bound
// to, its text and parameters, the prepared SQLite statement it keeps for
// the next execution (or for next after a prefetch stop), the execution
// state, the rows collected for the next SQLResult and the results waiting
// for getResult.

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ArrayObject;
}

namespace coreplayer {
class RowValues;
}

namespace coreplayer::api {

class ResponderObject;
class SQLConnectionObject;
class SQLExecuteOperation;

class SQLStatementObject final : public EventDispatcherObject {
public:
    SQLStatementObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~SQLStatementObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // ---- What the execute operation and the connection use --------------------------

    sqlite3_stmt* preparedStatement() const { return m_prepared; }
    void setPreparedStatement(sqlite3_stmt* statement) { m_prepared = statement; }
    // Finalizes the prepared statement; the next execution prepares anew.
    void releasePrepared();
    bool needsReset() const { return m_needsReset; }
    void setNeedsReset(bool needed) { m_needsReset = needed; }
    int32_t statementKind() const { return m_statementKind; }
    void setStatementKind(int32_t kind) { m_statementKind = kind; }
    bool cancelRequested() const { return m_cancelRequested.load(); }
    void setRunningOperation(SQLExecuteOperation* operation) { m_runningOperation = operation; }
    // Whether an execution is stepping on the connection's thread just now.
    bool hasRunningOperation() const { return m_runningOperation.load() != nullptr; }
    SQLConnectionObject* connection() const { return m_connection; }
    void executionEnded() { m_executing = false; m_cancelRequested = false; }
    void setComplete(bool complete) { m_complete = complete; }
    void requirePreparing() { m_finalize = true; }

    // The statement-level cancel: in synchronous mode, or with nothing of
    // the statement queued on an asynchronous connection, the prepared
    // statement goes at once; an execution queued, running or paged is told
    // to stop.
    void cancelExecution();
    // The rows of a page, or one live row, become objects of the item class.
    void appendRows(const std::vector<RowValues>& rows);
    void appendRow(const RowValues& row);
    // An SQLResult of the rows collected, to the responder or queued with a
    // "result" event.
    void deliverResult(int32_t resultCode, ResponderObject* responder, double rowsAffected, double lastInsertRowId);
    // The connection forgets the statement (it goes, or is rebound).
    void unbind() { m_connection = nullptr; }

    // ---- Natives and the script half ---------------------------------------------------

    static razuvez::String* text(SQLStatementObject* self, razuvez::MethodEnv* env);
    static void setText(SQLStatementObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::Atom parameters(SQLStatementObject* self, razuvez::MethodEnv* env);
    static void clearParameters(SQLStatementObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* sqlConnection(SQLStatementObject* self, razuvez::MethodEnv* env);
    static void setSqlConnection(SQLStatementObject* self, razuvez::VmObject* connection, razuvez::MethodEnv* env);
    static razuvez::VmObject* itemClass(SQLStatementObject* self, razuvez::MethodEnv* env);
    static void setItemClass(SQLStatementObject* self, razuvez::VmObject* itemClass, razuvez::MethodEnv* env);
    static bool executing(SQLStatementObject* self, razuvez::MethodEnv* env);
    static bool prepared(SQLStatementObject* self, razuvez::MethodEnv* env);
    static void execute(SQLStatementObject* self, int32_t prefetch, ResponderObject* responder,
                        razuvez::MethodEnv* env);
    static void next(SQLStatementObject* self, int32_t prefetch, ResponderObject* responder, razuvez::MethodEnv* env);
    static void cancel(SQLStatementObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getResult(SQLStatementObject* self, razuvez::MethodEnv* env);

private:
    void startExecute(bool withText, int32_t prefetch, ResponderObject* responder, razuvez::MethodEnv* env);
    // The item class's instance with the row's columns as its properties.
    razuvez::Atom rowObject(const RowValues& row);

    SQLConnectionObject* m_connection = nullptr;
    razuvez::VmObject* m_itemClass = nullptr;
    razuvez::String* m_sql = nullptr;
    razuvez::VmObject* m_parameters = nullptr;
    razuvez::ArrayObject* m_results = nullptr;
    razuvez::ArrayObject* m_data = nullptr;
    sqlite3_stmt* m_prepared = nullptr;
    // Set and cleared where the operation runs.
    std::atomic<SQLExecuteOperation*> m_runningOperation{nullptr};
    int32_t m_statementKind = -1;
    bool m_complete = true;
    bool m_executing = false;
    bool m_finalize = false;
    bool m_needsReset = false;
    std::atomic<bool> m_cancelRequested{false};
};

} // namespace coreplayer::api

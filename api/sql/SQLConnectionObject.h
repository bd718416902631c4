#pragma once

// The native part of the script SQLConnection: the database handle, the
// mode the last open chose, the connection's own background manager in
// asynchronous mode, the schema results waiting for getSchemaResult and
// the statements bound to it. Its natives each make one operation and hand
// it to queueOrRun, which runs it inside the call in synchronous mode and
// queues it on the manager's thread in asynchronous mode.

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "api/events/EventDispatcherObject.h"
#include "player/storage/sql/SqlOutcome.h"

namespace razuvez {
class ArrayObject;
class ByteArrayObject;
}

namespace coreplayer {
class SQLWorkManager;
struct SchemaRowValues;
}

namespace coreplayer::api {

class ResponderObject;
class SQLOperation;
class SQLStatementObject;

class SQLConnectionObject final : public EventDispatcherObject {
public:
    enum ColumnNameStyle : int32_t { kDefaultStyle = 0, kShortStyle = 1, kLongStyle = 2 };

    SQLConnectionObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~SQLConnectionObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // ---- What the operations and statements use ----------------------------------

    // Runs the operation inside the call (synchronous mode, or while the VM
    // core goes away), or queues it on the manager. A script error its
    // delivery throws leaves through here once the operation is destroyed.
    void queueOrRun(SQLOperation* operation);
    // The live manager of an asynchronous connection, made when asked.
    SQLWorkManager* workManager(bool create);

    sqlite3** databaseSlot() { return &m_db; }
    sqlite3* database() const { return m_db; }
    bool synchronous() const { return m_synchronous; }
    void setCurrentOperation(SQLOperation* operation) { m_currentOperation = operation; }
    SQLOperation* currentOperation() const { return m_currentOperation; }
    bool closePending() const { return m_closePending; }
    void closeCompleted() { m_closePending = false; }
    int32_t updateListenerCount() const { return m_updateListenerCount; }
    // The content version the database was opened for, which decides how a
    // transaction left open at the end is ended.
    int32_t swfVersion() const { return m_swfVersion; }

    // What the script half keeps: whether commit and rollback are allowed
    // before SQLite reports a transaction, and the unnamed savepoints made.
    bool allowCommitRollback() const { return m_allowCommitRollback; }
    void setAllowCommitRollback(bool allow) { m_allowCommitRollback = allow; }
    // Made empty on first use.
    razuvez::ArrayObject* savepoints();

    // A schema load's rows join the pending SQLSchemaResult, made and queued
    // with the first of them; the last page, or the end of the load, ends it.
    void addSchemaRows(const std::string& database, std::span<const SchemaRowValues> rows, bool last);
    void schemaFinished(const SqlOutcome& outcome, ResponderObject* responder);

    // The statements bound to the connection.
    void bindStatement(SQLStatementObject* statement);
    void unbindStatement(SQLStatementObject* statement);
    // Every bound statement gives up its prepared statement.
    void releaseStatements();
    // Every bound statement prepares anew on its next execute.
    void requirePreparing();

    // ---- Natives -----------------------------------------------------------------

    static bool connected(SQLConnectionObject* self, razuvez::MethodEnv* env);
    static bool inTransaction(SQLConnectionObject* self, razuvez::MethodEnv* env);
    static bool autoCompact(SQLConnectionObject* self, razuvez::MethodEnv* env);
    static uint32_t cacheSize(SQLConnectionObject* self, razuvez::MethodEnv* env);
    static uint32_t pageSize(SQLConnectionObject* self, razuvez::MethodEnv* env);
    static double totalChanges(SQLConnectionObject* self, razuvez::MethodEnv* env);
    static double lastInsertRowId(SQLConnectionObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getSchemaResult(SQLConnectionObject* self, razuvez::MethodEnv* env);
    // The type is "table", "view", "index", "trigger" or null for all.

    static void internalOpen(SQLConnectionObject* self, razuvez::Atom reference, razuvez::String* mode,
                             bool autoCompact, int32_t pageSize, razuvez::ByteArrayObject* key,
                             razuvez::MethodEnv* env);
    static void internalOpenAsync(SQLConnectionObject* self, razuvez::Atom reference, razuvez::String* mode,
                                  ResponderObject* responder, bool autoCompact, int32_t pageSize,
                                  razuvez::ByteArrayObject* key, razuvez::MethodEnv* env);
    static void internalClose(SQLConnectionObject* self, ResponderObject* responder, razuvez::MethodEnv* env);
    // The texts of begin and the savepoints come from the script half.
    static void internalBegin(SQLConnectionObject* self, razuvez::String* text, ResponderObject* responder,
                              razuvez::MethodEnv* env);
    static void internalCommit(SQLConnectionObject* self, ResponderObject* responder, razuvez::MethodEnv* env);
    static void internalRollback(SQLConnectionObject* self, ResponderObject* responder, razuvez::MethodEnv* env);
    static void internalSetSavepoint(SQLConnectionObject* self, razuvez::String* text, ResponderObject* responder,
                                     razuvez::MethodEnv* env);
    static void internalReleaseSavepoint(SQLConnectionObject* self, razuvez::String* text,
                                         ResponderObject* responder, razuvez::MethodEnv* env);
    static void internalRollbackSavepoint(SQLConnectionObject* self, razuvez::String* text,
                                          ResponderObject* responder, razuvez::MethodEnv* env);
    static void internalAnalyze(SQLConnectionObject* self, razuvez::String* resourceName, ResponderObject* responder,
                                razuvez::MethodEnv* env);
    static void internalDeanalyze(SQLConnectionObject* self, ResponderObject* responder, razuvez::MethodEnv* env);
    static void internalClean(SQLConnectionObject* self, ResponderObject* responder, razuvez::MethodEnv* env);
    static void internalAttach(SQLConnectionObject* self, razuvez::String* name, razuvez::Atom reference,
                               ResponderObject* responder, razuvez::ByteArrayObject* key, razuvez::MethodEnv* env);
    static void internalDetach(SQLConnectionObject* self, razuvez::String* name, ResponderObject* responder,
                               razuvez::MethodEnv* env);
    static void internalRekey(SQLConnectionObject* self, razuvez::ByteArrayObject* key, ResponderObject* responder,
                              razuvez::MethodEnv* env);
    static void internalLoadSchema(SQLConnectionObject* self, razuvez::String* type, razuvez::String* name,
                                   razuvez::String* database, bool includeColumns, ResponderObject* responder,
                                   razuvez::MethodEnv* env);
    static void internalCancel(SQLConnectionObject* self, ResponderObject* responder, razuvez::MethodEnv* env);
    static void internalSetCacheSize(SQLConnectionObject* self, uint32_t value, razuvez::MethodEnv* env);
    static razuvez::String* internalGetColumnNameStyle(SQLConnectionObject* self, razuvez::MethodEnv* env);
    static void internalSetColumnNameStyle(SQLConnectionObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static double internalGetLastInsertRowID(SQLConnectionObject* self, razuvez::MethodEnv* env);
    static void registerUpdateNotification(SQLConnectionObject* self, razuvez::MethodEnv* env);
    static void unregisterUpdateNotification(SQLConnectionObject* self, razuvez::MethodEnv* env);

private:
    struct Target {
        std::string path;
        bool existed = false;
    };
    // ":memory:" for null; else a File's native path, checked for reading
    // (read mode) or writing.
    static Target targetPath(razuvez::Atom reference, bool forWriting, razuvez::MethodEnv* env);
    static void openCommon(SQLConnectionObject* self, razuvez::Atom reference, razuvez::String* mode,
                           ResponderObject* responder, bool autoCompact, int32_t pageSize,
                           razuvez::ByteArrayObject* key, razuvez::MethodEnv* env);
    static void queueText(SQLConnectionObject* self, const char* operationName, std::string sql,
                          ResponderObject* responder, razuvez::MethodEnv* env);
    void ensureSchemaResult();
    void addSchemaRow(const std::string& database, const SchemaRowValues& row);
    // A pragma's value read at once on the handle; 0 without one or when it fails.
    int64_t pragmaValue(const char* name) const;
    // The handle the collector found the connection's last holder gone from.
    void closeAsCollected();

    sqlite3* m_db = nullptr;
    bool m_closePending = false;
    bool m_synchronous = false;
    int32_t m_updateListenerCount = 0;
    int32_t m_columnNameStyle = kDefaultStyle;
    int32_t m_swfVersion = 0;
    uint64_t m_workManagerId = 0;
    SQLOperation* m_currentOperation = nullptr;
    razuvez::ArrayObject* m_schemaResults = nullptr;
    razuvez::VmObject* m_pendingSchemaResult = nullptr;
    razuvez::ArrayObject* m_savepoints = nullptr;
    // Not counted: a statement that goes leaves the list.
    std::vector<SQLStatementObject*> m_statements;
    // Held while the list changes and while a close on the manager's
    // thread releases the statements in it.
    std::mutex m_statementsLock;
    bool m_allowCommitRollback = false;
};

} // namespace coreplayer::api

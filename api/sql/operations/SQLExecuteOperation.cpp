/*
 * Runs one execute or next against the prepared statement that the statement object keeps between
 * operations. Work resets or prepares it, binds the parameters and fetches rows, leaving the
 * outcome, the change count and the row id in members; deliver then hands these to script. In
 * asynchronous mode rows and row changes travel ahead as notices posted through the work manager.
 * A released operation has no statement, which isCancelled and deliver both test before using it.
 */
#include "api/sql/operations/SQLExecuteOperation.h"

#include "api/sql/SQLConnectionObject.h"
#include "api/sql/SQLDelivery.h"
#include "api/sql/SQLStatementObject.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/storage/sql/RowFetch.h"
#include "player/storage/sql/SQLWorkManager.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer::api {

namespace {

// SQLite's authorizer and update actions that decide what is reported.
constexpr int kDelete = 9;
constexpr int kInsert = 18;
constexpr int kSelect = 21;
constexpr int kUpdate = 23;

// A page of copied rows for the statement, on its way to the player's
// thread; a root, so that the statement lives until it arrives.
class RowPageNotice final : public NetworkASyncMessageImpl, public TVgc::GCRoot {
public:
    using TVgc::GCRoot::operator new;
    using TVgc::GCRoot::operator delete;

    RowPageNotice(SQLStatementObject* statement, std::vector<RowValues>&& rows)
        : TVgc::GCRoot(statement->gc()), m_statement(statement), m_rows(std::move(rows))
    {
    }
    void deliver(PlayerAsyncTask&) override { m_statement->appendRows(m_rows); }

private:
    SQLStatementObject* m_statement;
    std::vector<RowValues> m_rows;
};

// A row change seen by an asynchronous execution.
class SQLUpdateNotice final : public NetworkASyncMessageImpl, public TVgc::GCRoot {
public:
    using TVgc::GCRoot::operator new;
    using TVgc::GCRoot::operator delete;

    SQLUpdateNotice(SQLConnectionObject* connection, int action, std::string table, double rowId)
        : TVgc::GCRoot(connection->gc()), m_connection(connection), m_action(action), m_table(std::move(table)),
          m_rowId(rowId)
    {
    }
    void deliver(PlayerAsyncTask&) override
    {
        // The VM string is made here, on arrival, from the copied std::string; the hook that posts
        // the notice may run on the manager's thread.
        razuvez::String* table = m_connection->toplevel()->core()->newStringFromUtf8(m_table.c_str(), -1);
        SQLDelivery::deliverUpdate(m_connection, m_action, table, m_rowId);
    }

private:
    SQLConnectionObject* m_connection;
    int m_action;
    std::string m_table;
    double m_rowId;
};

// Called by SQLite for each action while it compiles the text. Only the first is kept: if 21
// (select) comes first and a column read follows, the kind stays 21. Returning SQLITE_OK permits
// every action.
int firstAction(void* statement, int action, const char*, const char*, const char*, const char*)
{
    auto* owner = static_cast<SQLStatementObject*>(statement);
    if (owner->statementKind() == -1)
        owner->setStatementKind(action);
    return SQLITE_OK;
}

} // namespace

// Whether updates are reported is settled here, when the operation is made; a listener added while
// it waits in the queue does not change it.
SQLExecuteOperation::SQLExecuteOperation(SQLConnectionObject* connection, SQLStatementObject* statement,
                                         ResponderObject* responder, std::optional<std::u16string> text,
                                         std::vector<SQLParameterValue> parameters, bool finalizeFirst,
                                         int32_t prefetch)
    : SQLOperation(connection, responder, "EXECUTE"),
      m_statement(statement),
      m_text(std::move(text)),
      m_parameters(std::move(parameters)),
      m_finalizeFirst(finalizeFirst),
      m_prefetch(prefetch),
      m_reportsUpdates(connection->database() && connection->updateListenerCount() > 0)
{
}

// A missing statement counts as cancelled, so work can use m_statement freely once this has
// returned false.
bool SQLExecuteOperation::isCancelled()
{
    return !m_statement || m_statement->cancelRequested() || SQLOperation::isCancelled();
}

void SQLExecuteOperation::beginWork()
{
    SQLOperation::beginWork();
    if (m_statement)
        m_statement->setRunningOperation(this);
}

void SQLExecuteOperation::endWork()
{
    if (m_statement)
        m_statement->setRunningOperation(nullptr);
    SQLOperation::endWork();
}

// Clears the statement's pointer to this operation before forgetting the statement, so that it
// does not keep a pointer to a released operation.
void SQLExecuteOperation::release()
{
    if (m_statement)
        m_statement->setRunningOperation(nullptr);
    m_statement = nullptr;
    SQLOperation::release();
}

void SQLExecuteOperation::releasePrepared()
{
    if (m_statement)
        m_statement->releasePrepared();
    m_parameters.clear();
}

void SQLExecuteOperation::updateHook(void* self, int action, const char*, const char* table, sqlite3_int64 rowId)
{
    auto* operation = static_cast<SQLExecuteOperation*>(self);
    SQLConnectionObject* connection = operation->connection();
    if (!connection)
        return;
    // In synchronous mode the event is delivered at once, while SQLite is still inside the step
    // that changed the row.
    if (operation->synchronous()) {
        razuvez::String* name = connection->toplevel()->core()->newStringFromUtf8(table, -1);
        SQLDelivery::deliverUpdate(connection, action, name, double(rowId));
        return;
    }
    if (SQLWorkManager* manager = operation->manager())
        manager->postNotice(new SQLUpdateNotice(connection, action, table, double(rowId)));
}

// The update hook holds a pointer to this operation, so it must be removed before work ends. No
// branch returns early, which ensures that the removal at the bottom is reached.
void SQLExecuteOperation::work(sqlite3** slot)
{
    sqlite3* db = *slot;
    if (m_reportsUpdates && db)
        sqlite3_update_hook(db, &updateHook, this);
    if (isCancelled() || !db) {
        m_outcome.resultCode = SQLITE_ABORT;
        releasePrepared();
    } else {
        if (m_finalizeFirst)
            m_statement->releasePrepared();
        // A statement that ran to its end keeps its compiled form with this flag set, so a
        // repeated execute rewinds it here and skips the prepare.
        if (m_statement->needsReset() && m_statement->preparedStatement()) {
            m_outcome.resultCode = sqlite3_reset(m_statement->preparedStatement());
            m_statement->setNeedsReset(m_outcome.resultCode != SQLITE_OK);
        }
        if (m_statement->preparedStatement() || prepare(db)) {
            // Only an execute has text. A next continues a statement already being stepped, and
            // SQLite refuses to bind to one that has not been reset.
            if (m_text)
                m_outcome = SQLParameterValue::bindAll(m_statement->preparedStatement(), m_parameters);
            m_parameters.clear();
            if (m_outcome.resultCode == SQLITE_OK)
                fetchRows();
            else
                releasePrepared();
        }
    }
    if (m_reportsUpdates && db)
        sqlite3_update_hook(db, nullptr, nullptr);
}

bool SQLExecuteOperation::prepare(sqlite3* db)
{
    // A next finds no prepared statement to continue and has no text to make one from.
    if (!m_text) {
        m_outcome.resultCode = SQLITE_MISUSE;
        return false;
    }
    // The kind must be -1 before the prepare, or firstAction would keep that of the previous text.
    // The authorizer is installed for this one call only, as it holds a raw pointer to the
    // statement.
    m_statement->setStatementKind(-1);
    sqlite3_set_authorizer(db, &firstAction, m_statement);
    sqlite3_stmt* prepared = nullptr;
    m_outcome.resultCode = sqlite3_prepare16_v2(db, m_text->c_str(), -1, &prepared, nullptr);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    if (m_outcome.resultCode != SQLITE_OK) {
        sqlite3_finalize(prepared);
        // The details are read before the release, since later SQLite calls on the handle can
        // replace its last error.
        m_outcome.recordSqliteDetails(db);
        releasePrepared();
        return false;
    }
    m_statement->setPreparedStatement(prepared);
    m_statement->setNeedsReset(false);
    return true;
}

void SQLExecuteOperation::fetchRows()
{
    sqlite3_stmt* prepared = m_statement->preparedStatement();
    RowFetch::Options options;
    options.prefetch = m_prefetch;
    options.synchronous = synchronous();
    RowFetch::Sinks sinks;
    sinks.cancelled = [this] { return isCancelled(); };
    sinks.liveRow = [this](const RowValues& row) { m_statement->appendRow(row); };
    sinks.page = [this](std::vector<RowValues>&& rows) {
        if (SQLWorkManager* manager = this->manager())
            manager->postNotice(new RowPageNotice(m_statement, std::move(rows)));
    };
    const int result = RowFetch::run(prepared, options, sinks, m_columns);
    // Tested again because a cancel may have stopped the run partway; its result code then no
    // longer matters.
    if (isCancelled()) {
        releasePrepared();
        m_outcome.resultCode = SQLITE_ABORT;
        return;
    }
    // With a prefetch of 10, a run that returns SQLITE_OK becomes SQLITE_DONE and is marked for
    // reset below. With 0 or -2 it ends as SQLITE_OK, so the statement stays as it is.
    m_outcome.resultCode = result == SQLITE_OK ? SQLITE_DONE : result;
    if (options.prefetch == 0 || options.prefetch < -1)
        m_outcome.resultCode = SQLITE_OK;
    sqlite3* db = sqlite3_db_handle(prepared);
    m_outcome.recordSqliteDetails(db);
    const int kind = m_statement->statementKind();
    // SQLite keeps the count of the last change on the connection, so after a select it would
    // still give that of an earlier statement. The row id below is limited to inserts for the same
    // reason.
    if (kind == kDelete || kind == kInsert || kind == kUpdate)
        m_rowsAffected = sqlite3_changes(db);
    if (kind == kInsert)
        m_lastInsertRowId = double(sqlite3_last_insert_rowid(db));
    if (m_outcome.resultCode != SQLITE_ROW && m_outcome.resultCode != SQLITE_DONE && m_outcome.resultCode != SQLITE_OK) {
        releasePrepared();
        return;
    }
    if (m_outcome.resultCode == SQLITE_DONE) {
        m_statement->setNeedsReset(true);
        // Only the four common kinds stay prepared for another execute; others, including kind -1
        // where no action was seen, are released at once.
        if (kind != kDelete && kind != kInsert && kind != kSelect && kind != kUpdate)
            m_statement->releasePrepared();
    }
}

void SQLExecuteOperation::deliver()
{
    SQLStatementObject* statement = m_statement;
    if (!statement)
        return;
    // Comes before the branches, so the execution ends for results, errors and cancels alike.
    statement->executionEnded();
    if (m_outcome.resultCode == SQLITE_INTERRUPT || m_outcome.resultCode == SQLITE_ABORT) {
        // An interrupt and an abort are reported alike: the fresh outcome drops whatever details
        // SQLite had left.
        m_outcome = SqlOutcome();
        m_outcome.resultCode = SQLITE_ABORT;
    }
    const int32_t code = m_outcome.resultCode;
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) {
        statement->deliverResult(code, responder(), m_rowsAffected, m_lastInsertRowId);
        return;
    }
    statement->setComplete(true);
    SQLDelivery::deliverError(statement, m_outcome, "EXECUTE", connection()->synchronous(), responder());
}

} // namespace coreplayer::api

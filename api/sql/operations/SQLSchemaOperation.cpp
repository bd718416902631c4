/*
 * Runs a schema query on the connection's handle and feeds its rows to the connection by one of
 * two routes. The live route adds each row directly during the work, while the paged route posts
 * notices through the manager, to be added when they are delivered. The final outcome travels
 * separately, through deliver().
 */
#include "api/sql/operations/SQLSchemaOperation.h"

#include <vector>

#include "api/sql/SQLConnectionObject.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/storage/sql/SQLWorkManager.h"
#include "player/storage/sql/SchemaFetch.h"
#include "player/storage/sql/SqlWork.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer::api {

namespace {

// A page of schema rows for the connection's pending result.
class SchemaPageNotice final : public NetworkASyncMessageImpl, public TVgc::GCRoot {
public:
    using TVgc::GCRoot::operator new;
    using TVgc::GCRoot::operator delete;

    // Being a collector root, the notice keeps the connection alive until it has been delivered,
    // even if the operation has ended by then.
    SchemaPageNotice(SQLConnectionObject* connection, std::string database, std::vector<SchemaRowValues>&& rows,
                     bool last)
        : TVgc::GCRoot(connection->gc()), m_connection(connection), m_database(std::move(database)),
          m_rows(std::move(rows)), m_last(last)
    {
    }
    void deliver(PlayerAsyncTask&) override { m_connection->addSchemaRows(m_database, m_rows, m_last); }

private:
    SQLConnectionObject* m_connection;
    std::string m_database;
    std::vector<SchemaRowValues> m_rows;
    bool m_last;
};

} // namespace

SQLSchemaOperation::SQLSchemaOperation(SQLConnectionObject* connection, ResponderObject* responder,
                                       std::string database, std::optional<std::string> type,
                                       std::optional<std::string> name, bool includeColumns)
    : SQLOperation(connection, responder, "SCHEMA"),
      m_database(std::move(database)),
      m_type(std::move(type)),
      m_name(std::move(name)),
      m_includeColumns(includeColumns)
{
}

void SQLSchemaOperation::work(sqlite3** db)
{
    // With no open handle no query is built and no row is sent; the outcome is what runText gives
    // for a null handle.
    if (!*db) {
        m_outcome = SqlWork::runText(nullptr, "");
        return;
    }
    // The sinks capture this and are used during the work. On the manager's thread run() holds the
    // operation's lock throughout, so detach() cannot clear connection() under them.
    SchemaFetch::Sinks sinks;
    sinks.cancelled = [this] { return isCancelled(); };
    // The row is lent as a span of one and is never the last: the end of a live load is told by
    // schemaFinished.
    sinks.liveRow = [this](const SchemaRowValues& row) { connection()->addSchemaRows(m_database, {&row, 1}, false); };
    // The rows are moved into the notice, so a page stays whole while the worker goes on to fill
    // the next one.
    sinks.page = [this](std::vector<SchemaRowValues>&& rows, bool last) {
        if (SQLWorkManager* owner = manager())
            owner->postNotice(new SchemaPageNotice(connection(), m_database, std::move(rows), last));
    };
    m_outcome = SchemaFetch::run(*db, SchemaQuery::build(m_database, m_type, m_name), m_database, m_includeColumns,
                                 synchronous(), sinks);
}

// Success and failure both go to the connection, unlike in the base's deliver(), because the
// pending result has to be closed either way.
void SQLSchemaOperation::deliver() { connection()->schemaFinished(m_outcome, responder()); }

} // namespace coreplayer::api

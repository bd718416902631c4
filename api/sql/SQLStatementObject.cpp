/*
 * Holds the state of one script SQL statement and hands its executions to the connection. execute
 * and next both go through startExecute, which queues or runs an SQLExecuteOperation. Rows come
 * back through appendRow into m_data, and deliverResult wraps them in an SQLResult for the
 * responder or for getResult. Two flags describe progress: m_executing covers an execution that
 * was started and not yet ended, and m_complete is false while a result has more to give. With an
 * asynchronous connection the prepared statement may be in use on another thread, so
 * cancelExecution releases it only when no worker can hold it.
 */
#include "api/sql/SQLStatementObject.h"

#include <string>

#include "api/ApiIndices.h"
#include "api/events/EventRaising.h"
#include "api/library/ApiScriptSupport.h"
#include "api/library/CallerSupport.h"
#include "api/sql/SQLConnectionObject.h"
#include "api/sql/SQLScriptValues.h"
#include "api/sql/operations/SQLExecuteOperation.h"
#include "api/system/ResponderObject.h"
#include "player/storage/sql/RowValues.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::MethodEnv;
using razuvez::String;

constexpr int32_t kErrChangedWhileExecuting = 3106;

razuvez::ArrayObject* newArray(razuvez::Toplevel* toplevel) { return razuvez::ArrayClass::of(toplevel)->newArray(0); }

razuvez::VmObject* newPlainObject(razuvez::Toplevel* toplevel)
{
    razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    Atom argv[1] = {objectClass->toAtom()};
    return razuvez::atomObject(objectClass->construct(0, argv));
}

} // namespace

// Text, parameters and results get real objects here because the accessors use them without a null
// test. m_data and m_itemClass start null, and their users handle that.
SQLStatementObject::SQLStatementObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
    razuvez::VmCore* core = toplevel()->core();
    TVgc::GC::writeBarrierRC(gc(), this, &m_results, newArray(toplevel()));
    TVgc::GC::writeBarrierRC(gc(), this, &m_sql, core->emptyString());
    TVgc::GC::writeBarrierRC(gc(), this, &m_parameters, newPlainObject(toplevel()));
}

SQLStatementObject::~SQLStatementObject()
{
    // The pointer is loaded once, so the operation tested is the one detached. The cancel request
    // is set before the detach.
    if (SQLExecuteOperation* running = m_runningOperation.load()) {
        m_cancelRequested = true;
        running->detach();
    }
    if (m_connection)
        m_connection->unbindStatement(this);
    // SQLite memory is outside the collector, so the statement must be finalized by hand.
    if (m_prepared)
        sqlite3_finalize(m_prepared);
    m_prepared = nullptr;
    m_connection = nullptr;
    m_itemClass = nullptr;
    m_sql = nullptr;
    m_parameters = nullptr;
    m_results = nullptr;
    m_data = nullptr;
}

// The size handed to new is what the class needs beyond the native part: a total of 200 with a
// native size of 152 asks for 48 extra bytes.
razuvez::VmObject* SQLStatementObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        SQLStatementObject(table, classObject->prototype());
}

// A new field that refers to a collected object must be marked here too, or the object could be
// collected while still in use.
bool SQLStatementObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_connection);
    gc->markReference(m_itemClass);
    gc->markReference(m_sql);
    gc->markReference(m_parameters);
    gc->markReference(m_results);
    gc->markReference(m_data);
    return false;
}

// Besides finalizing, this forgets what was known about the old statement, its kind included. It
// also clears m_cancelRequested, which is why cancelExecution sets that flag only after calling
// it. m_executing and m_complete are left alone.
void SQLStatementObject::releasePrepared()
{
    if (m_prepared)
        sqlite3_finalize(m_prepared);
    m_prepared = nullptr;
    m_finalize = false;
    m_needsReset = false;
    m_statementKind = -1;
    m_cancelRequested = false;
}

void SQLStatementObject::cancelExecution()
{
    // On an asynchronous connection an execution queued or running, or a
    // pending close, may use the prepared statement on the manager's thread:
    // it is only told to stop and gives the statement up there.
    const bool workerMayHold =
        m_connection && !m_connection->synchronous() && (m_executing || m_connection->closePending());
    if (!workerMayHold) {
        releasePrepared();
        m_complete = true;
    }
    // After an immediate release m_complete is true, so only an execution not yet ended still gets
    // the request. On the worker path a result paged part way, with m_complete false, gets it as
    // well.
    if (m_executing || !m_complete)
        m_cancelRequested = true;
}

// ---- Rows and results -------------------------------------------------------------------

Atom SQLStatementObject::rowObject(const RowValues& row)
{
    razuvez::Toplevel* top = toplevel();
    razuvez::VmCore* core = top->core();
    razuvez::VmObject* rowClass = m_itemClass ? m_itemClass : top->builtinClass(razuvez::Toplevel::kObjectClassId);
    Atom argv[1] = {rowClass->toAtom()};
    const Atom made = rowClass->construct(0, argv);
    const ColumnNameList& columns = row.columns();
    for (int column = 0; column < columns.count(); ++column) {
        // Each column on its own: a setter that raises is reported, and the
        // next column is still set.
        EventRaising::reported(this, [&] {
            // Name and value are both made inside the reported call, so a conversion that raises
            // costs this one property and not the row.
            String* name = core->internLatin1(columns.name(column).c_str());
            top->setPublicProperty(made, name, SQLScriptValues::columnValue(top, row, column));
        });
    }
    return made;
}

// The array is created with the first row, so a result without rows carries null as its data and
// not an empty array.
void SQLStatementObject::appendRow(const RowValues& row)
{
    if (!m_data)
        TVgc::GC::writeBarrierRC(gc(), this, &m_data, newArray(toplevel()));
    const Atom made = rowObject(row);
    m_data->setByIndex(m_data->getLength(), made);
}

void SQLStatementObject::appendRows(const std::vector<RowValues>& rows)
{
    for (const RowValues& row : rows)
        appendRow(row);
}

void SQLStatementObject::deliverResult(int32_t resultCode, ResponderObject* responder, double rowsAffected,
                                       double lastInsertRowId)
{
    // Any other code, such as SQLITE_ROW after a prefetch stop, leaves the statement incomplete.
    // executing then stays true and next can carry on.
    m_complete = resultCode == SQLITE_DONE || resultCode == SQLITE_OK;
    razuvez::Toplevel* top = toplevel();
    razuvez::VmCore* core = top->core();
    EventRaising::reported(this, [&] {
        razuvez::VmObject* resultClass = PlayerToplevel::from(top)->apiClass(classes::zephyl_data_SQLResult);
        Atom argv[5] = {resultClass->toAtom(), m_data ? m_data->toAtom() : razuvez::nullObjectAtom,
                        core->atomFromDouble(rowsAffected), razuvez::booleanAtom(m_complete),
                        core->atomFromDouble(lastInsertRowId)};
        // The count of 4 leaves out slot 0, the class itself: data, rows affected, completeness
        // and last row id follow it.
        const Atom result = resultClass->construct(4, argv);
        // A responder takes the result directly. It is then not queued for getResult, and no event
        // is raised.
        if (responder) {
            ResponderObject::invokeResponderCallback(responder, responder->resultFunction(), result);
            return;
        }
        // Queued before the event is raised, so a listener that calls getResult finds it.
        m_results->push(&result, 1);
        EventRaising::raise(this, classes::zephyl_events_SQLEvent, core->internCString("result"), false, false, {});
    });
    // Cleared outside the reported call, so the rows are dropped even when a callback raises and
    // the next page starts a new array.
    TVgc::GC::writeBarrierRC(gc(), this, &m_data, static_cast<razuvez::ArrayObject*>(nullptr));
}

// ---- Natives --------------------------------------------------------------------------

String* SQLStatementObject::text(SQLStatementObject* self, MethodEnv*) { return self->m_sql; }

// CR LF is one line break: it becomes one LF before any lone CR does.
void SQLStatementObject::setText(SQLStatementObject* self, String* value, MethodEnv* env)
{
    // Setting the same text again returns before the executing test, so it is allowed during an
    // execution and keeps the prepared statement.
    if (value && value->equals(self->m_sql))
        return;
    if (executing(self, env))
        env->toplevel()->throwIllegalOperationError(kErrChangedWhileExecuting);
    if (!value)
        env->toplevel()->throwTypeError(razuvez::kErrNullObjectReference);
    // A statement prepared from the old text must not run for the new one. It is only flagged
    // here; startExecute passes the flag on to the operation.
    self->m_finalize = self->m_prepared != nullptr;
    std::u16string units;
    for (int32_t i = 0; i < value->length(); ++i) {
        const char16_t unit = value->charCodeAtIndex(i);
        // The CR of a pair is skipped and its LF is copied on the next turn, so "a\r\nb\rc"
        // becomes "a\nb\nc". The length test keeps a final CR from reading past the end.
        if (unit == u'\r' && i + 1 < value->length() && value->charCodeAtIndex(i + 1) == u'\n')
            continue;
        units.push_back(unit == u'\r' ? u'\n' : unit);
    }
    String* normalised = env->core()->newStringFromUtf16(units.data(), int32_t(units.size()));
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_sql, normalised);
}

Atom SQLStatementObject::parameters(SQLStatementObject* self, MethodEnv*) { return self->m_parameters->toAtom(); }

// Puts a new object in place and does not empty the old one, so a reference a script took earlier
// no longer affects the statement.
void SQLStatementObject::clearParameters(SQLStatementObject* self, MethodEnv* env)
{
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_parameters, newPlainObject(env->toplevel()));
}

razuvez::VmObject* SQLStatementObject::sqlConnection(SQLStatementObject* self, MethodEnv*) { return self->m_connection; }

// Setting the same connection changes nothing. Otherwise the old one lets go of the statement
// before the new one binds it, and null leaves it unbound.
void SQLStatementObject::setSqlConnection(SQLStatementObject* self, razuvez::VmObject* connection, MethodEnv*)
{
    auto* next = static_cast<SQLConnectionObject*>(connection);
    if (next == self->m_connection)
        return;
    if (self->m_connection)
        self->m_connection->unbindStatement(self);
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_connection, next);
    if (next)
        next->bindStatement(self);
}

razuvez::VmObject* SQLStatementObject::itemClass(SQLStatementObject* self, MethodEnv* env)
{
    return self->m_itemClass ? self->m_itemClass : env->toplevel()->builtinClass(razuvez::Toplevel::kObjectClassId);
}

// rowObject reads the class for each row, so a change applies from the next row made. Null means
// Object.
void SQLStatementObject::setItemClass(SQLStatementObject* self, razuvez::VmObject* itemClass, MethodEnv*)
{
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_itemClass, itemClass);
}

// Both flags are needed: a result paged part way has no execution under way but is still not
// complete, and its text must not change.
bool SQLStatementObject::executing(SQLStatementObject* self, MethodEnv*) { return self->m_executing || !self->m_complete; }

bool SQLStatementObject::prepared(SQLStatementObject* self, MethodEnv*) { return self->m_prepared != nullptr; }

// Text and parameters are copied now, so what a script changes after this call does not reach an
// operation still in the queue. For next there is no text, and the operation goes on with the
// prepared statement.
void SQLStatementObject::startExecute(bool withText, int32_t prefetch, ResponderObject* responder, MethodEnv* env)
{
    // Set before anything is queued, so executing is true as soon as the call returns.
    m_executing = true;
    if (!m_connection)
        return;
    std::optional<std::u16string> text;
    std::vector<SQLParameterValue> captured;
    if (withText) {
        // A text changed since it was prepared is completed with ";" when
        // SQLite does not see a whole statement in it.
        std::u16string units = SQLScriptValues::unitsOf(m_sql);
        // "SELECT 1" is not complete for SQLite and becomes "SELECT 1;". Both m_sql and the copy
        // get the semicolon, so the text a script reads back matches what is run.
        if (m_finalize && !sqlite3_complete16(units.c_str())) {
            String* completed = toplevel()->core()->concatStrings(m_sql, toplevel()->core()->internCString(";"));
            TVgc::GC::writeBarrierRC(gc(), this, &m_sql, completed);
            units.push_back(u';');
        }
        text = std::move(units);
        captured = SQLScriptValues::captureParameters(env->toplevel(), m_parameters);
    }
    // Read before the flag is cleared below. Without text it is false, since next needs the
    // statement it is stepping through.
    const bool finalizeFirst = withText && m_finalize;
    m_finalize = false;
    m_connection->queueOrRun(new SQLExecuteOperation(m_connection, this, responder, std::move(text),
                                                     std::move(captured), finalizeFirst, prefetch));
}

void SQLStatementObject::execute(SQLStatementObject* self, int32_t prefetch, ResponderObject* responder, MethodEnv* env)
{
    self->startExecute(true, prefetch, responder, env);
}

void SQLStatementObject::next(SQLStatementObject* self, int32_t prefetch, ResponderObject* responder, MethodEnv* env)
{
    self->startExecute(false, prefetch, responder, env);
}

// Does nothing on an idle statement, which therefore keeps its prepared statement for the next
// execution.
void SQLStatementObject::cancel(SQLStatementObject* self, MethodEnv* env)
{
    if (executing(self, env))
        self->cancelExecution();
}

// Removes the result it returns, so each one is handed out once. With nothing waiting the answer
// is null.
razuvez::VmObject* SQLStatementObject::getResult(SQLStatementObject* self, MethodEnv*)
{
    if (self->m_results->getLength() == 0)
        return nullptr;
    const Atom last = self->m_results->pop();
    return razuvez::isNullOrUndefined(last) ? nullptr : razuvez::atomObject(last);
}

} // namespace coreplayer::api

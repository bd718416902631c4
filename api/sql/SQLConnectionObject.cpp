#include "api/sql/SQLConnectionObject.h"

#include <algorithm>

#include "api/ApiIndices.h"
#include "api/filesystem/FileReferenceObject.h"
#include "api/events/EventRaising.h"
#include "api/library/ApiScriptSupport.h"
#include "api/library/CallerSupport.h"
#include "api/sql/SQLDelivery.h"
#include "api/sql/SQLStatementObject.h"
#include "api/sql/operations/SQLAttachOperation.h"
#include "api/sql/operations/SQLCloseOperation.h"
#include "api/sql/operations/SQLOpenOperation.h"
#include "api/sql/operations/SQLReencryptOperation.h"
#include "api/sql/operations/SQLSchemaOperation.h"
#include "api/sql/operations/SQLTextOperation.h"
#include "api/system/ResponderObject.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/storage/sql/SQLWorkManager.h"
#include "player/storage/sql/SchemaFetch.h"
#include "player/storage/sql/SqlWork.h"
#include "player/storage/sql/SqliteLayer.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::MethodEnv;
using razuvez::String;

// Error ids handed to the toplevel's throw helpers. kErrIncorrectSequence is raised as an illegal
// operation error, the others as argument errors.
constexpr int32_t kErrNotFile = 3113;
constexpr int32_t kErrOpenMode = 3114;
constexpr int32_t kErrPageSize = 3139;
constexpr int32_t kErrSharedByteArray = 3735;
constexpr int32_t kErrIncorrectSequence = 2037;
constexpr int32_t kErrInvalidParameter = 2004;

// Null and empty text both come out as an empty string, so a caller that must tell them apart
// tests the pointer first, as internalAnalyze and internalLoadSchema do. The copy is needed
// because the view is a temporary that ends with the expression.
std::string utf8(String* text) { return text ? std::string(razuvez::StringUtf8View(text).c_str()) : std::string(); }

// Copied straight into its holder, so that no temporary copy is left
// unwiped.
void copyKey(razuvez::ByteArrayObject* key, PageCipher::Key& into)
{
    // The fill settles the tail for a byte array shorter than the holder, and the min below cuts a
    // longer one. With 5 bytes given, the first 5 entries come from the script and the rest are 0.
    into.fill(0);
    std::copy_n(key->byteArray().dataPointer(), std::min<size_t>(into.size(), key->byteArray().length()), into.begin());
}

// The value of SQLMode's or SQLColumnNameStyle's constant of that name.
bool equalsConstant(MethodEnv* env, String* value, uint32_t classId, const char* name)
{
    // The comparison is with the value the script class holds under that name, read at run time,
    // not with the name itself. The script class therefore stays the single place where the value
    // is defined.
    razuvez::Toplevel* toplevel = env->toplevel();
    const Atom constant = toplevel->getPublicProperty(PlayerToplevel::from(toplevel)->apiClass(classId)->toAtom(),
                                                      env->core()->internCString(name));
    // A null value or a constant that is not a string gives false instead of an error, so a null
    // open mode falls through to kErrOpenMode in openCommon.
    return value && razuvez::isStringAtom(constant) && value->equals(razuvez::atomString(constant));
}

// The cancel of an asynchronous connection, delivered once the operations
// queued before it have run. A root, so that the connection and the
// responder live until then.
class SQLCancelNotice final : public SQLWorkManager::CancelNotice, public TVgc::GCRoot {
public:
    using TVgc::GCRoot::operator new;
    using TVgc::GCRoot::operator delete;

    SQLCancelNotice(SQLConnectionObject* connection, ResponderObject* responder)
        : TVgc::GCRoot(connection->gc()), m_connection(connection), m_responder(responder)
    {
    }

    // Empty because this notice has no statement work to do: internalCancel already calls
    // cancelExecution on the bound statements before it hands the notice over.
    void releaseStatements() override {}
    void deliverCancel() override { SQLDelivery::deliverEvent(m_connection, "CANCEL", m_responder); }

private:
    SQLConnectionObject* m_connection;
    ResponderObject* m_responder;
};

} // namespace

SQLConnectionObject::SQLConnectionObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
    // Created up front so that ensureSchemaResult can push without a null check.
    TVgc::GC::writeBarrierRC(gc(), this, &m_schemaResults, razuvez::ArrayClass::of(toplevel())->newArray(0));
}

// The order matters: the running operation is detached while this object is still whole, then
// prepared statements go, then the handle.
SQLConnectionObject::~SQLConnectionObject()
{
    if (m_currentOperation)
        m_currentOperation->detach();
    // SQLite cannot fully close a connection while prepared statements on it remain, so they are
    // released before closeAsCollected. In asynchronous mode the handle is not closed here, and
    // this step is skipped with it.
    if (m_synchronous && m_db)
        releaseStatements();
    if (m_synchronous)
        closeAsCollected();
    // Statements still bound here have their execution cancelled first and are then unbound, so
    // that they do not carry on with a connection that is gone.
    for (SQLStatementObject* statement : m_statements) {
        statement->cancelExecution();
        statement->unbind();
    }
    m_statements.clear();
    m_db = nullptr;
    m_schemaResults = nullptr;
    m_pendingSchemaResult = nullptr;
    m_savepoints = nullptr;
}

// A synchronous connection nobody holds any more ends as a close does: a
// transaction left open is rolled back for content of SWF version 10 and
// later, committed for older content. An asynchronous one leaves its
// handle to its manager, which closes it when it stops.
void SQLConnectionObject::closeAsCollected()
{
    if (!m_db)
        return;
    // m_swfVersion is what openCommon noted. It is 0 when the open had no caller context, which
    // counts as older content under the rule above, so an open transaction is committed.
    SqlWork::close(m_db, m_swfVersion);
    m_db = nullptr;
}

razuvez::VmObject* SQLConnectionObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra size is the room the script class needs beyond the native object. With a total of
    // 200 bytes and a native size of 152, 48 bytes are added behind the C++ part.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        SQLConnectionObject(table, classObject->prototype());
}

// Marks the three script objects the connection owns. m_statements is left out on purpose of its
// contract: being bound does not keep a statement alive, so a statement has to leave through
// unbindStatement.
bool SQLConnectionObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_schemaResults);
    gc->markReference(m_pendingSchemaResult);
    gc->markReference(m_savepoints);
    return false;
}

razuvez::ArrayObject* SQLConnectionObject::savepoints()
{
    if (!m_savepoints)
        TVgc::GC::writeBarrierRC(gc(), this, &m_savepoints, razuvez::ArrayClass::of(toplevel())->newArray(0));
    return m_savepoints;
}

// ---- Statements -------------------------------------------------------------------------

void SQLConnectionObject::bindStatement(SQLStatementObject* statement)
{
    // The lock covers both the search and the insertion, and a second bind of the same statement
    // changes nothing.
    const std::lock_guard<std::mutex> hold(m_statementsLock);
    if (std::find(m_statements.begin(), m_statements.end(), statement) == m_statements.end())
        m_statements.push_back(statement);
}

void SQLConnectionObject::unbindStatement(SQLStatementObject* statement)
{
    const std::lock_guard<std::mutex> hold(m_statementsLock);
    // Does nothing when the statement is not in the list, so unbinding twice is harmless.
    std::erase(m_statements, statement);
}

void SQLConnectionObject::releaseStatements()
{
    // The mutex is not recursive and stays held during the calls below, so releasePrepared and
    // setComplete must not come back into bindStatement or unbindStatement on this thread.
    const std::lock_guard<std::mutex> hold(m_statementsLock);
    for (SQLStatementObject* statement : m_statements) {
        statement->releasePrepared();
        statement->setComplete(true);
    }
}

void SQLConnectionObject::requirePreparing()
{
    for (SQLStatementObject* statement : m_statements)
        statement->requirePreparing();
}

// ---- Running operations ---------------------------------------------------------------

SQLWorkManager* SQLConnectionObject::workManager(bool create)
{
    if (m_synchronous)
        return nullptr;
    CorePlayer* player = playerOf(toplevel());
    PlayerAsyncTaskList& tasks = player->globals()->asyncTasks();
    // The id is kept rather than a pointer because the task list may have dropped the manager
    // since. A stale id then finds nothing and, if create is set, a new manager takes its place.
    // The cast is sound because the id is only ever taken from an SQLWorkManager.
    if (m_workManagerId != 0) {
        if (PlayerAsyncTask* task = tasks.find(m_workManagerId))
            return static_cast<SQLWorkManager*>(task);
    }
    if (!create)
        return nullptr;
    auto* manager = new SQLWorkManager(player);
    // A manager that cannot start disposes its jobs unrun.
    if (!manager->start())
        manager->cancel();
    // Recorded even for a manager that failed to start. It is still returned, so the caller
    // submits to it as usual and the job is disposed of there.
    m_workManagerId = manager->id();
    return manager;
}

// Takes over the operation on both paths, so callers pass a fresh object and do not touch it
// afterwards.
void SQLConnectionObject::queueOrRun(SQLOperation* operation)
{
    if (SQLWorkManager* manager = workManager(true)) {
        // Set before submit, because from then on the manager's thread may already be running the
        // operation.
        operation->setManager(manager);
        manager->submit(operation);
        return;
    }
    operation->setSynchronous();
    // finish can deliver to script and so throw. Putting dispose in the clean-up step makes sure
    // the operation is destroyed before such an error travels on.
    runThenCleanUp(
        toplevel()->core(),
        [&] {
            operation->runNow();
            operation->finish();
            return razuvez::undefinedAtom;
        },
        [&] { operation->dispose(); });
}

// Reads the first column of the first row. The name is joined into the SQL text unescaped, which
// suits the fixed names the getters below pass.
int64_t SQLConnectionObject::pragmaValue(const char* name) const
{
    if (!m_db)
        return 0;
    sqlite3_stmt* statement = nullptr;
    const std::string text = std::string("PRAGMA ") + name;
    int64_t value = 0;
    if (sqlite3_prepare_v2(m_db, text.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    // Finalizing a null statement does nothing in SQLite, so this also fits the case where the
    // prepare failed.
    sqlite3_finalize(statement);
    return value;
}

// ---- Properties -------------------------------------------------------------------------

bool SQLConnectionObject::connected(SQLConnectionObject* self, MethodEnv*)
{
    // The second test keeps the connection reported as connected from internalClose until
    // closeCompleted clears the flag.
    return self->m_db || self->m_closePending;
}

bool SQLConnectionObject::inTransaction(SQLConnectionObject* self, MethodEnv*)
{
    return self->m_db && SqliteLayer::hasOpenTransaction(self->m_db);
}

bool SQLConnectionObject::autoCompact(SQLConnectionObject* self, MethodEnv*)
{
    // SQLite reports 0 for none, 1 for full and 2 for incremental auto-vacuum; only full counts as
    // true here.
    return self->pragmaValue("auto_vacuum") == 1;
}

uint32_t SQLConnectionObject::cacheSize(SQLConnectionObject* self, MethodEnv*)
{
    // SQLite uses negative cache sizes for a limit in KiB, and the cast wraps them: -2000 is
    // returned as 4294965296. internalSetCacheSize reverses this, so a value read here can be
    // written back unchanged.
    return uint32_t(self->pragmaValue("cache_size"));
}

uint32_t SQLConnectionObject::pageSize(SQLConnectionObject* self, MethodEnv*)
{
    return uint32_t(self->pragmaValue("page_size"));
}

double SQLConnectionObject::totalChanges(SQLConnectionObject* self, MethodEnv*)
{
    return self->m_db ? double(int32_t(sqlite3_total_changes(self->m_db))) : 0.0;
}

double SQLConnectionObject::internalGetLastInsertRowID(SQLConnectionObject* self, MethodEnv*)
{
    // Row ids are 64-bit integers, so ids beyond 2^53 are rounded to the nearest value a double
    // can hold.
    return self->m_db ? double(sqlite3_last_insert_rowid(self->m_db)) : 0.0;
}

razuvez::VmObject* SQLConnectionObject::getSchemaResult(SQLConnectionObject* self, MethodEnv*)
{
    // Takes the newest result first and removes it. After two loads, the first call gives the
    // second load's result, the next call the first load's, and a third call null. The environment
    // argument is unused, which lets schemaFinished pass null for it.
    razuvez::ArrayObject* results = self->m_schemaResults;
    if (!results || results->getLength() == 0)
        return nullptr;
    const Atom last = results->pop();
    return razuvez::isNullOrUndefined(last) ? nullptr : razuvez::atomObject(last);
}

razuvez::String* SQLConnectionObject::internalGetColumnNameStyle(SQLConnectionObject* self, MethodEnv* env)
{
    // Indexed by m_columnNameStyle, so the order must match the values 0, 1 and 2 of
    // ColumnNameStyle.
    static constexpr const char* kNames[] = {"DEFAULT", "SHORT", "LONG"};
    razuvez::Toplevel* toplevel = env->toplevel();
    const Atom classObject = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_data_SQLColumnNameStyle)->toAtom();
    return env->core()->convertToString(
        toplevel->getPublicProperty(classObject, env->core()->internCString(kNames[self->m_columnNameStyle])));
}

void SQLConnectionObject::internalSetColumnNameStyle(SQLConnectionObject* self, String* value, MethodEnv* env)
{
    requireArgument(value, "columnNameStyle", env);
    self->m_columnNameStyle = kDefaultStyle;
    int shortNames = 0;
    int fullNames = 0;
    if (equalsConstant(env, value, classes::zephyl_data_SQLColumnNameStyle, "SHORT")) {
        self->m_columnNameStyle = kShortStyle;
        shortNames = 1;
    } else if (equalsConstant(env, value, classes::zephyl_data_SQLColumnNameStyle, "LONG")) {
        self->m_columnNameStyle = kLongStyle;
        fullNames = 1;
    }
    const std::string first = "PRAGMA short_column_names = " + std::to_string(shortNames);
    const std::string second = "PRAGMA full_column_names = " + std::to_string(fullNames);
    if (sqlite3_exec(self->m_db, first.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(self->m_db, second.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        env->toplevel()->throwArgumentError(kErrInvalidParameter);
    // Statements prepared so far were made under the old naming, so they have to be prepared again
    // to pick up the new one.
    self->requirePreparing();
}

void SQLConnectionObject::internalSetCacheSize(SQLConnectionObject* self, uint32_t value, MethodEnv*)
{
    const std::string text = "PRAGMA cache_size = " + std::to_string(int32_t(value));
    sqlite3_exec(self->m_db, text.c_str(), nullptr, nullptr, nullptr);
}

void SQLConnectionObject::registerUpdateNotification(SQLConnectionObject* self, MethodEnv*)
{
    ++self->m_updateListenerCount;
}

void SQLConnectionObject::unregisterUpdateNotification(SQLConnectionObject* self, MethodEnv*)
{
    // The guard keeps an unmatched unregister from taking the count below zero.
    if (self->m_updateListenerCount > 0)
        --self->m_updateListenerCount;
}

// ---- Opening and closing ----------------------------------------------------------------

SQLConnectionObject::Target SQLConnectionObject::targetPath(Atom reference, bool forWriting, MethodEnv* env)
{
    // An in-memory database involves no file, so it skips the checks below and counts as not
    // having existed.
    if (razuvez::isNullOrUndefined(reference))
        return {":memory:", false};
    if (!isApiInstance(reference, classes::zephyl_filesystem_File, env->toplevel()))
        env->toplevel()->throwArgumentError(kErrNotFile);
    auto* file = static_cast<FileReferenceObject*>(razuvez::atomObject(reference));
    if (!file->nativePath())
        env->toplevel()->throwIllegalOperationError(kErrIncorrectSequence);
    // The file checks run here, in the script call, so a refusal is raised to the caller and no
    // operation is created.
    if (forWriting)
        file->checkUpdate(env);
    else
        file->checkRead(env);
    // Existence is sampled now, not when the operation runs, so a queued open or attach works with
    // the state at the time of the call.
    return {utf8(file->nativePath()), FileReferenceObject::exists(file, env)};
}

// Checks every argument before an operation exists, so bad arguments throw out of the call itself
// even in asynchronous mode.
void SQLConnectionObject::openCommon(SQLConnectionObject* self, Atom reference, String* mode,
                                     ResponderObject* responder, bool autoCompact, int32_t pageSize,
                                     razuvez::ByteArrayObject* key, MethodEnv* env)
{
    int flags = 0;
    if (equalsConstant(env, mode, classes::zephyl_data_SQLMode, "READ"))
        flags = SqlWork::kOpenRead;
    else if (equalsConstant(env, mode, classes::zephyl_data_SQLMode, "UPDATE"))
        flags = SqlWork::kOpenUpdate;
    else if (equalsConstant(env, mode, classes::zephyl_data_SQLMode, "CREATE"))
        flags = SqlWork::kOpenCreate;
    else
        env->toplevel()->throwArgumentError(kErrOpenMode);
    // A multiple of 8 that is not a power of two passes, as it always has;
    // SQLite then keeps its own default page size.
    const bool sizeInRange = pageSize % 8 == 0 && pageSize >= 512 && pageSize <= 32768;
    // For example, 1024 and 1000 pass the range test, 1004 fails it as no multiple of 8, and 65536
    // fails it as too large. Read mode accepts only the default value, since a page size applies
    // to a database being created and reading creates none.
    if (!sizeInRange || (flags == SqlWork::kOpenRead && pageSize != SqlWork::kDefaultPageSize))
        env->toplevel()->throwArgumentError(kErrPageSize);
    // Shared memory can change while it is being read, so such a key is refused before copyKey
    // touches it.
    if (key && key->byteArray().isShared())
        env->toplevel()->throwArgumentError(kErrSharedByteArray);
    // Both update and create count as writing for the file check.
    Target target = targetPath(reference, flags != SqlWork::kOpenRead, env);
    SqlWork::OpenRequest request;
    request.path = std::move(target.path);
    request.fileExisted = target.existed;
    request.openFlags = flags;
    request.autoCompact = autoCompact;
    request.pageSize = pageSize;
    if (key)
        copyKey(key, request.key.emplace());
    const SecurityContext* caller = callerContext(env->core());
    // Noted before the operation is queued, since a synchronous open runs inside the call below.
    self->m_swfVersion = caller ? caller->swfVersion() : 0;
    self->queueOrRun(new SQLOpenOperation(self, responder, std::move(request)));
}

void SQLConnectionObject::internalOpen(SQLConnectionObject* self, Atom reference, String* mode, bool autoCompact,
                                       int32_t pageSize, razuvez::ByteArrayObject* key, MethodEnv* env)
{
    // Must come before openCommon, because queueOrRun looks at the mode to decide where the open
    // runs.
    self->m_synchronous = true;
    openCommon(self, reference, mode, nullptr, autoCompact, pageSize, key, env);
}

void SQLConnectionObject::internalOpenAsync(SQLConnectionObject* self, Atom reference, String* mode,
                                            ResponderObject* responder, bool autoCompact, int32_t pageSize,
                                            razuvez::ByteArrayObject* key, MethodEnv* env)
{
    // Likewise set first: workManager returns null while the connection counts as synchronous, and
    // the open would then run inside the call.
    self->m_synchronous = false;
    openCommon(self, reference, mode, responder, autoCompact, pageSize, key, env);
}

void SQLConnectionObject::internalClose(SQLConnectionObject* self, ResponderObject* responder, MethodEnv*)
{
    // Results nobody fetched are dropped. The field gets a new empty array rather than null, so
    // later schema loads can still push to it.
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_schemaResults,
                             razuvez::ArrayClass::of(self->toplevel())->newArray(0));
    // The handle and what the statements hold stay until the operations
    // queued before the close have run; the close takes them when it runs.
    self->m_closePending = true;
    // The flag above is set before this call because a synchronous close runs inside it. Set
    // afterwards, it would miss that close's closeCompleted and connected would go on returning
    // true.
    self->queueOrRun(new SQLCloseOperation(self, responder));
}

// ---- Operations of one SQL text -------------------------------------------------------

void SQLConnectionObject::queueText(SQLConnectionObject* self, const char* operationName, std::string sql,
                                    ResponderObject* responder, MethodEnv*)
{
    self->queueOrRun(new SQLTextOperation(self, responder, operationName, std::move(sql)));
}

void SQLConnectionObject::internalBegin(SQLConnectionObject* self, String* text, ResponderObject* responder,
                                        MethodEnv* env)
{
    queueText(self, "BEGIN", utf8(text), responder, env);
}

void SQLConnectionObject::internalCommit(SQLConnectionObject* self, ResponderObject* responder, MethodEnv* env)
{
    queueText(self, "COMMIT", "commit;", responder, env);
}

void SQLConnectionObject::internalRollback(SQLConnectionObject* self, ResponderObject* responder, MethodEnv* env)
{
    queueText(self, "ROLLBACK", "rollback;", responder, env);
}

void SQLConnectionObject::internalSetSavepoint(SQLConnectionObject* self, String* text, ResponderObject* responder,
                                               MethodEnv* env)
{
    queueText(self, "SET_SAVEPOINT", utf8(text), responder, env);
}

void SQLConnectionObject::internalReleaseSavepoint(SQLConnectionObject* self, String* text,
                                                   ResponderObject* responder, MethodEnv* env)
{
    queueText(self, "RELEASE_SAVEPOINT", utf8(text), responder, env);
}

void SQLConnectionObject::internalRollbackSavepoint(SQLConnectionObject* self, String* text,
                                                    ResponderObject* responder, MethodEnv* env)
{
    queueText(self, "ROLLBACK_TO_SAVEPOINT", utf8(text), responder, env);
}

void SQLConnectionObject::internalAnalyze(SQLConnectionObject* self, String* resourceName, ResponderObject* responder,
                                          MethodEnv* env)
{
    // A null name stays distinct from an empty one, which utf8 alone would merge, so analyzeText
    // can tell that no resource was named.
    const std::optional<std::string> name = resourceName ? std::optional(utf8(resourceName)) : std::nullopt;
    queueText(self, "ANALYZE", SqliteLayer::analyzeText(name), responder, env);
}

void SQLConnectionObject::internalDeanalyze(SQLConnectionObject* self, ResponderObject* responder, MethodEnv* env)
{
    // SQLite's ANALYZE keeps its statistics in sqlite_stat1, so emptying that table takes the
    // analysis back. SQLite creates the table on the first ANALYZE.
    queueText(self, "DEANALYZE", "delete from sqlite_stat1;", responder, env);
}

void SQLConnectionObject::internalClean(SQLConnectionObject* self, ResponderObject* responder, MethodEnv*)
{
    // Built directly because it passes one more constructor argument than queueText does. SQLite
    // refuses VACUUM while a transaction is open.
    self->queueOrRun(new SQLTextOperation(self, responder, "COMPACT", "vacuum;", false));
}

void SQLConnectionObject::internalDetach(SQLConnectionObject* self, String* name, ResponderObject* responder,
                                         MethodEnv* env)
{
    queueText(self, "DETACH", SqliteLayer::detachText(utf8(name)), responder, env);
}

void SQLConnectionObject::internalAttach(SQLConnectionObject* self, String* name, Atom reference,
                                         ResponderObject* responder, razuvez::ByteArrayObject* key, MethodEnv* env)
{
    // Checked for writing whatever mode the main database was opened in. A null reference attaches
    // an in-memory database.
    Target target = targetPath(reference, true, env);
    std::optional<PageCipher::Key> bytes;
    if (key)
        copyKey(key, bytes.emplace());
    self->queueOrRun(new SQLAttachOperation(self, responder, std::move(target.path), target.existed, utf8(name),
                                            std::move(bytes)));
}

void SQLConnectionObject::internalRekey(SQLConnectionObject* self, razuvez::ByteArrayObject* key,
                                        ResponderObject* responder, MethodEnv*)
{
    PageCipher::Key bytes;
    // The key is required here, not optional as in open and attach: its bytes are read at once.
    copyKey(key, bytes);
    self->queueOrRun(new SQLReencryptOperation(self, responder, std::move(bytes)));
}

// ---- Schemas ------------------------------------------------------------------------------

void SQLConnectionObject::internalLoadSchema(SQLConnectionObject* self, String* type, String* name,
                                             String* database, bool includeColumns, ResponderObject* responder,
                                             MethodEnv*)
{
    // A null type or name is passed on as absent, while a null database becomes an empty string.
    const auto optional = [](String* text) { return text ? std::optional(utf8(text)) : std::nullopt; };
    self->queueOrRun(new SQLSchemaOperation(self, responder, utf8(database), optional(type), optional(name),
                                            includeColumns));
}

void SQLConnectionObject::ensureSchemaResult()
{
    // All pages of one load share the pending object, so only the first page makes one.
    if (m_pendingSchemaResult)
        return;
    razuvez::VmObject* resultClass = PlayerToplevel::from(toplevel())->apiClass(classes::zephyl_data_SQLSchemaResult);
    // The first entry is the class itself and is not counted, which is why five entries go with a
    // count of 4.
    Atom argv[5] = {resultClass->toAtom(), razuvez::nullObjectAtom, razuvez::nullObjectAtom, razuvez::nullObjectAtom,
                    razuvez::nullObjectAtom};
    const Atom made = resultClass->construct(4, argv);
    TVgc::GC::writeBarrierRC(gc(), this, &m_pendingSchemaResult, razuvez::atomObject(made));
    // The same object is queued and pending at once: it sits in m_schemaResults while rows are
    // still being added to it.
    m_schemaResults->push(&made, 1);
}

void SQLConnectionObject::addSchemaRows(const std::string& database, std::span<const SchemaRowValues> rows, bool last)
{
    EventRaising::reported(
        this,
        [&] {
            // Called before the loop, so a page without rows still produces a result object.
            ensureSchemaResult();
            for (const SchemaRowValues& row : rows)
                addSchemaRow(database, row);
        },
        false);
    // Only the pending reference goes; the finished object stays in m_schemaResults. The next load
    // then starts a result of its own instead of adding to this one.
    if (last)
        TVgc::GC::writeBarrierRC(gc(), this, &m_pendingSchemaResult, static_cast<razuvez::VmObject*>(nullptr));
}

// A row of name, sql, tbl_name and type: a table or view with its columns
// when they were asked for, an index or a trigger with its table.
void SQLConnectionObject::addSchemaRow(const std::string& database, const SchemaRowValues& row)
{
    razuvez::Toplevel* top = toplevel();
    razuvez::VmCore* core = top->core();
    // A column that is not text becomes null. This happens in practice with the sql column, which
    // SQLite leaves null for the indexes it creates itself.
    const auto textOf = [&](int column) {
        if (row.row.kind(column) != RowValues::Text)
            return razuvez::nullObjectAtom;
        const std::u16string_view units = row.row.text(column);
        return core->newStringFromUtf16(units.data(), int32_t(units.size()))->toAtom();
    };
    // An empty type matches none of the kinds below, so a row without a text type adds nothing.
    const std::u16string_view type = row.row.kind(3) == RowValues::Text ? row.row.text(3) : std::u16string_view();
    // One kind of schema entry: the start of its type text, the result's list it joins, the class
    // to construct, and whether the last constructor argument is a column array instead of the
    // table name.
    struct Kind {
        std::u16string_view word;
        const char* list;
        uint32_t classId;
        bool withColumns;
    };
    static constexpr Kind kKinds[] = {
        {u"table", "tables", classes::zephyl_data_SQLTableSchema, true},
        {u"trigger", "triggers", classes::zephyl_data_SQLTriggerSchema, false},
        {u"index", "indices", classes::zephyl_data_SQLIndexSchema, false},
        {u"view", "views", classes::zephyl_data_SQLViewSchema, true},
    };
    for (const Kind& kind : kKinds) {
        // Compares only as many characters as the word has. For "trigger", the test against
        // "table" compares "trigg" and fails, and the next entry matches.
        if (type.substr(0, kind.word.size()) != kind.word)
            continue;
        Atom last = textOf(2);
        if (kind.withColumns) {
            last = razuvez::nullObjectAtom;
            // Without column information the argument stays null, which keeps "not asked for"
            // apart from an empty array.
            if (row.columnInfos) {
                razuvez::ArrayObject* columns = razuvez::ArrayClass::of(top)->newArray(0);
                razuvez::VmObject* columnClass = PlayerToplevel::from(top)->apiClass(classes::zephyl_data_SQLColumnSchema);
                uint32_t index = 0;
                for (const SQLColumnInfo& info : *row.columnInfos) {
                    // The order is fixed by the constructor: name, primary key, null allowed,
                    // auto-increment, data type, collation. A column declared without a type
                    // passes null.
                    Atom argv[7] = {columnClass->toAtom(),
                                    core->newStringFromUtf8(info.name.c_str(), -1)->toAtom(),
                                    razuvez::booleanAtom(info.primaryKey),
                                    razuvez::booleanAtom(info.allowNull),
                                    razuvez::booleanAtom(info.autoIncrement),
                                    info.dataType ? core->newStringFromUtf8(info.dataType->c_str(), -1)->toAtom()
                                                  : razuvez::nullObjectAtom,
                                    core->internCString(info.defaultCollationType.c_str())->toAtom()};
                    columns->setByIndex(index++, columnClass->construct(6, argv));
                }
                last = columns->toAtom();
            }
        }
        razuvez::VmObject* schemaClass = PlayerToplevel::from(top)->apiClass(kind.classId);
        // Columns 0 and 1 are name and sql. An index idx on table t in database main is
        // constructed with main, idx, its sql and t, then pushed to "indices".
        Atom argv[5] = {schemaClass->toAtom(), core->newStringFromUtf8(database.c_str(), -1)->toAtom(), textOf(0),
                        textOf(1), last};
        const Atom schema = schemaClass->construct(4, argv);
        // Reads the list from the pending result, so ensureSchemaResult must have run before any
        // row is added.
        const Atom list = top->getPublicProperty(m_pendingSchemaResult->toAtom(), core->internCString(kind.list));
        static_cast<razuvez::ArrayObject*>(razuvez::atomObject(list))->push(&schema, 1);
        return;
    }
}

void SQLConnectionObject::schemaFinished(const SqlOutcome& outcome, ResponderObject* responder)
{
    // Cleared here as well, because a load that fails may end without a page marked as last, and
    // the next load must not add to its object.
    TVgc::GC::writeBarrierRC(gc(), this, &m_pendingSchemaResult, static_cast<razuvez::VmObject*>(nullptr));
    // Success is SQLITE_DONE, the code for a statement stepped to its end; any other code,
    // SQLITE_OK included, is delivered as an error.
    if (outcome.resultCode != SQLITE_DONE) {
        SQLDelivery::deliverError(this, outcome, "SCHEMA", m_synchronous, responder);
        return;
    }
    if (responder) {
        // Popping the newest entry gives the responder the result pushed last and leaves older
        // unfetched ones in place.
        razuvez::VmObject* result = getSchemaResult(this, nullptr);
        SQLDelivery::deliverEvent(this, "SCHEMA", responder, result ? result->toAtom() : razuvez::nullObjectAtom);
        return;
    }
    // Without a responder the event carries no result; script collects it through getSchemaResult.
    SQLDelivery::deliverEvent(this, "SCHEMA", nullptr);
}

// ---- Cancel ------------------------------------------------------------------------------

void SQLConnectionObject::internalCancel(SQLConnectionObject* self, ResponderObject* responder, MethodEnv*)
{
    // SQLite allows this call from another thread than the one running the query, which then ends
    // early with SQLITE_INTERRUPT. It therefore acts at once, ahead of anything queued.
    if (self->m_db)
        sqlite3_interrupt(self->m_db);
    // Asks for an existing manager only, since starting one just to cancel would serve nothing.
    if (SQLWorkManager* manager = self->workManager(false)) {
        for (SQLStatementObject* statement : self->m_statements)
            statement->cancelExecution();
        manager->requestCancel(std::unique_ptr<SQLWorkManager::CancelNotice>(new
                                                                                 SQLCancelNotice(self, responder)));
        return;
    }
    // Reached in synchronous mode or when no manager is alive. Prepared statements are given up
    // first, so no half-stepped query is left when the rollback runs.
    self->releaseStatements();
    // With no transaction open there is nothing to undo, and no operation is made.
    if (self->m_db && SqliteLayer::hasOpenTransaction(self->m_db))
        self->queueOrRun(new SQLTextOperation(self, responder, "ROLLBACK", "rollback;"));
}

} // namespace coreplayer::api

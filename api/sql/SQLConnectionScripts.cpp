// The script half of SQLConnection: the argument and state checks before
// any operation is made, the small SQL texts of begin and the savepoints,
// and the count of update listeners the execute operation asks for.

#include <string>

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/sql/SQLConnectionObject.h"
#include "api/system/ResponderObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/storage/sql/SqliteLayer.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::ByteArrayObject;
using razuvez::MethodEnv;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Connection = SQLConnectionObject;

// Error ids thrown by the checks below, one for each kind of refusal. They reach script as the
// error's id, so changing a value changes what scripts see.
constexpr int32_t kErrNotConnected = 3104;
constexpr int32_t kErrInTransaction = 3103;
constexpr int32_t kErrNoTransaction = 3105;
constexpr int32_t kErrAlreadyOpen = 3101;
constexpr int32_t kErrInvalidName = 3102;
constexpr int32_t kErrLockType = 3112;
constexpr int32_t kErrSchemaType = 3111;
constexpr int32_t kErrKeySize = 3140;
constexpr int32_t kErrUnsupportedConfiguration = 3141;
constexpr int32_t kErrNullParameter = 2007;
// Key length in bytes, compared exactly: 15 or 17 bytes are refused just like an empty array.
constexpr uint32_t kKeyBytes = 16;

// Shared by savepointName, which builds the generated names, and connectionClassInit, which
// publishes it to script as SAVEPOINT_PREFIX, so the two cannot drift apart.
constexpr const char* kSavepointPrefix = "$vyr_sp$";
// Names of constants on SQLUpdateEvent, not event type strings; isUpdateType reads each constant's
// value and compares with that.
constexpr const char* kUpdateTypes[] = {"UPDATE", "INSERT", "DELETE"};


// The callers carry on straight after this call, so they rely on the throw leaving the whole
// operation. The same holds for the other check functions.
void checkConnected(Connection* self, MethodEnv* env)
{
    if (!Connection::connected(self, env))
        env->toplevel()->throwIllegalOperationError(kErrNotConnected);
}

void checkNotInTransaction(Connection* self, MethodEnv* env)
{
    if (Connection::inTransaction(self, env))
        env->toplevel()->throwIllegalOperationError(kErrInTransaction);
}

// Passes when either source says so: the flag that begin and setSavepoint set, or the connection's
// own report. The flag lets a commit follow a begin even while inTransaction still answers false.
// It is cleared by commit, rollback and close.
void checkTransactionActive(Connection* self, MethodEnv* env)
{
    if (!self->allowCommitRollback() && !Connection::inTransaction(self, env))
        env->toplevel()->throwIllegalOperationError(kErrNoTransaction);
}

// A key is exactly 16 bytes, and an in-memory database is never encrypted.
void checkKey(ByteArrayObject* key, Atom reference, MethodEnv* env)
{
    // A null key means no encryption and skips both checks, so callers can pass an optional key
    // straight through.
    if (key && key->byteArray().length() != kKeyBytes)
        env->toplevel()->throwArgumentError(kErrKeySize);
    // A null or undefined reference stands for the in-memory database, so it is accepted only
    // without a key.
    if (key && razuvez::isNullOrUndefined(reference))
        env->toplevel()->throwArgumentError(kErrUnsupportedConfiguration);
}

// Null and the empty string are refused alike, unlike in savepointName, where null asks for a
// generated name.
void checkName(String* name, MethodEnv* env)
{
    if (!name || name->length() == 0)
        env->toplevel()->throwArgumentError(kErrInvalidName);
}

// Joins the parts in the order given, starting from the empty string, so an empty list gives an
// empty string.
String* concat(razuvez::CompiledFrame& frame, std::initializer_list<String*> parts)
{
    String* text = frame.core()->emptyString();
    for (String* part : parts)
        text = frame.core()->concatStrings(text, part);
    return text;
}

String* literal(razuvez::CompiledFrame& frame, const char* text) { return frame.core()->internCString(text); }

// The savepoint's name quoted as an identifier (quotes inside doubled), so
// that no name changes the statement: the next "$vyr_sp$<n>" when
// creating without a name, the last one made when releasing or rolling
// back without one (the empty name when none is left).
String* savepointName(razuvez::CompiledFrame& frame, Connection* self, String* name, bool creating, MethodEnv* env)
{
    razuvez::ArrayObject* savepoints = self->savepoints();
    String* chosen = name;
    // The number is the count of generated names still on the list: an empty list gives
    // "$vyr_sp$0", and with two names there the next is "$vyr_sp$2". Names passed by the caller
    // never enter the list.
    if (!name && creating) {
        chosen = concat(frame, {literal(frame, kSavepointPrefix), frame.core()->internInt(int32_t(savepoints->getLength()))});
        const Atom pushed = chosen->toAtom();
        // The bare name is kept, not the quoted one, because a popped name goes through the
        // quoting below again.
        savepoints->push(&pushed, 1);
    } else if (!name) {
        // Last in, first out: after two unnamed savepoints the first call here takes "$vyr_sp$1"
        // and the next "$vyr_sp$0". The length is tested first, so pop is not called on an empty
        // list.
        chosen = savepoints->getLength() == 0 ? frame.core()->emptyString() : frame.toString(savepoints->pop());
    } else if (name->length() == 0) {
        // Only an explicit empty name gets here, whether creating or not; a null name was dealt
        // with above.
        env->toplevel()->throwArgumentError(kErrUnsupportedConfiguration);
    }
    // %w is SQLite's own format for identifiers: it doubles each double quote but adds no outer
    // ones, which the format text supplies. The name a"b becomes "a""b". The UTF-8 view is a
    // temporary that lives until the end of this statement, long enough for the call.
    const std::string quoted = SqliteLayer::formatted("\"%w\"", razuvez::StringUtf8View(chosen).c_str());
    return frame.core()->newStringFromUtf8(quoted.c_str(), -1);
}

bool isSupported(razuvez::ClassClosure*, MethodEnv*) { return true; }

Atom open(Connection* self, Atom reference, String* mode, bool autoCompact, int32_t pageSize, ByteArrayObject* key,
          MethodEnv* env)
{
    // Tested before the key, so a second open reports the open connection even when its key is bad
    // too.
    if (Connection::connected(self, env))
        env->toplevel()->throwIllegalOperationError(kErrAlreadyOpen);
    checkKey(key, reference, env);
    Connection::internalOpen(self, reference, mode, autoCompact, pageSize, key, env);
    return razuvez::undefinedAtom;
}

// The asynchronous twin of open: the same checks in the same order, still thrown directly to the
// caller and not sent to the responder. Only the native call differs, and it takes the responder
// along.
Atom openAsync(Connection* self, Atom reference, String* mode, ResponderObject* responder, bool autoCompact,
               int32_t pageSize, ByteArrayObject* key, MethodEnv* env)
{
    if (Connection::connected(self, env))
        env->toplevel()->throwIllegalOperationError(kErrAlreadyOpen);
    checkKey(key, reference, env);
    Connection::internalOpenAsync(self, reference, mode, responder, autoCompact, pageSize, key, env);
    return razuvez::undefinedAtom;
}

// There is no connected check, so closing a connection that is not open raises nothing here. The
// flag is dropped before the native call, so a transaction begun earlier does not count as active
// after a later open.
Atom close(Connection* self, ResponderObject* responder, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    self->setAllowCommitRollback(false);
    Connection::internalClose(self, responder, env);
    return razuvez::undefinedAtom;
}

// The option must not be null; begin tests that first. It is compared with the values of the
// SQLTransactionLockType constants, read through script, and not with the constant names listed
// here.
bool isLockType(razuvez::CompiledFrame& frame, String* option)
{
    const Atom lockTypes = frame.getLex(frame.packageName("zephyl.data", "SQLTransactionLockType"));
    for (const char* name : {"DEFERRED", "EXCLUSIVE", "IMMEDIATE"}) {
        if (option->equals(frame.toString(frame.getProperty(frame.publicName(name), lockTypes))))
            return true;
    }
    return false;
}

// Inside a transaction SQLite already holds, nothing is sent; commit and
// rollback are allowed either way.
Atom begin(Connection* self, String* option, ResponderObject* responder, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    checkConnected(self, env);
    // The lock type is looked at only when a begin will really be sent; inside a transaction the
    // option is ignored, whatever it holds.
    if (!Connection::inTransaction(self, env)) {
        // The option goes into the statement unquoted, so it has to match one of the lock types
        // before the text is built. Null is allowed and gives "begin ;", which leaves the lock
        // type to SQLite's default.
        if (option && !isLockType(frame, option))
            env->toplevel()->throwArgumentError(kErrLockType);
        String* text = concat(frame, {literal(frame, "begin "), option ? option : frame.core()->emptyString(),
                                      literal(frame, ";")});
        Connection::internalBegin(self, text, responder, env);
    }
    // Set after the native call, so if that call throws the flag keeps its earlier value.
    self->setAllowCommitRollback(true);
    return razuvez::undefinedAtom;
}

// Commit and rollback differ only in the native function, given as the template argument. The flag
// is cleared before that call, so a second commit passes checkTransactionActive only if
// inTransaction itself reports true.
template <void (*Native)(Connection*, ResponderObject*, MethodEnv*)>
Atom endTransaction(Connection* self, ResponderObject* responder, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    checkConnected(self, env);
    checkTransactionActive(self, env);
    self->setAllowCommitRollback(false);
    Native(self, responder, env);
    return razuvez::undefinedAtom;
}

// No transaction is required, since in SQLite a savepoint outside one starts a transaction. That
// is why the flag is set here as in begin, so that a commit or rollback may follow.
Atom setSavepoint(Connection* self, String* name, ResponderObject* responder, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    checkConnected(self, env);
    // The name "a" gives savepoint "a"; with the quotes as part of the statement. A generated name
    // joins the list while this text is built, before the native call.
    String* text = concat(frame, {literal(frame, "savepoint "), savepointName(frame, self, name, true, env),
                                  literal(frame, ";")});
    Connection::internalSetSavepoint(self, text, responder, env);
    self->setAllowCommitRollback(true);
    return razuvez::undefinedAtom;
}

Atom releaseSavepoint(Connection* self, String* name, ResponderObject* responder, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    checkConnected(self, env);
    // Both checks come before savepointName, because that call may pop a name: a refused release
    // leaves the list as it was.
    checkTransactionActive(self, env);
    String* text = concat(frame, {literal(frame, "release savepoint "), savepointName(frame, self, name, false, env),
                                  literal(frame, ";")});
    Connection::internalReleaseSavepoint(self, text, responder, env);
    return razuvez::undefinedAtom;
}

// Follows the same steps as releaseSavepoint, with the checks again ahead of the name being
// popped. In SQLite's grammar the word savepoint is optional after "rollback to".
Atom rollbackToSavepoint(Connection* self, String* name, ResponderObject* responder, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    checkConnected(self, env);
    checkTransactionActive(self, env);
    String* text = concat(frame, {literal(frame, "rollback to "), savepointName(frame, self, name, false, env),
                                  literal(frame, ";")});
    Connection::internalRollbackSavepoint(self, text, responder, env);
    return razuvez::undefinedAtom;
}

Atom attach(Connection* self, String* name, Atom reference, ResponderObject* responder, ByteArrayObject* key,
            MethodEnv* env)
{
    // The argument is checked before the state, so a null name on a closed connection reports the
    // name and not the connection. The name is handed on as it is, without the quoting that
    // savepoint names get.
    checkName(name, env);
    checkConnected(self, env);
    checkNotInTransaction(self, env);
    // The reference takes part in this check: a key together with a null reference is refused, as
    // in open.
    checkKey(key, reference, env);
    Connection::internalAttach(self, name, reference, responder, key, env);
    return razuvez::undefinedAtom;
}

// The checks of attach without the key, in the same order.
Atom detach(Connection* self, String* name, ResponderObject* responder, MethodEnv* env)
{
    checkName(name, env);
    checkConnected(self, env);
    checkNotInTransaction(self, env);
    Connection::internalDetach(self, name, responder, env);
    return razuvez::undefinedAtom;
}

// Unlike deanalyze, this is allowed inside a transaction. The resource name is passed on
// unchecked, null included.
Atom analyze(Connection* self, String* resourceName, ResponderObject* responder, MethodEnv* env)
{
    checkConnected(self, env);
    Connection::internalAnalyze(self, resourceName, responder, env);
    return razuvez::undefinedAtom;
}

// Deanalyze and compact: outside a transaction only.
template <void (*Native)(Connection*, ResponderObject*, MethodEnv*)>
Atom outsideTransaction(Connection* self, ResponderObject* responder, MethodEnv* env)
{
    checkConnected(self, env);
    checkNotInTransaction(self, env);
    Native(self, responder, env);
    return razuvez::undefinedAtom;
}

Atom reencrypt(Connection* self, ByteArrayObject* key, ResponderObject* responder, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    checkConnected(self, env);
    checkNotInTransaction(self, env);
    // There is no reference here, so a new empty object takes its place; being neither null nor
    // undefined, it leaves the key length as the only thing that can fail.
    checkKey(key, frame.newObject({}), env);
    // checkKey lets a null key through, but here the key is required, so null is refused
    // separately with the parameter's name in the message.
    if (!key)
        env->toplevel()->throwArgumentErrorCString(kErrNullParameter, "newEncryptionKey");
    Connection::internalRekey(self, key, responder, env);
    return razuvez::undefinedAtom;
}

// Needs only an open connection; it may be called inside a transaction as well.
Atom cancel(Connection* self, ResponderObject* responder, MethodEnv* env)
{
    checkConnected(self, env);
    Connection::internalCancel(self, responder, env);
    return razuvez::undefinedAtom;
}

// The schema class passed, by identity: a view is a table by type, so the
// class itself tells them apart.
Atom loadSchema(Connection* self, VmObject* type, String* name, String* database, bool includeColumns,
                ResponderObject* responder, MethodEnv* env)
{
    checkConnected(self, env);
    // Pairs a schema class with the text handed to the native call for it.
    struct Kind {
        uint32_t classId;
        const char* text;
    };
    static constexpr Kind kKinds[] = {{classes::zephyl_data_SQLIndexSchema, "index"},
                                      {classes::zephyl_data_SQLTableSchema, "table"},
                                      {classes::zephyl_data_SQLTriggerSchema, "trigger"},
                                      {classes::zephyl_data_SQLViewSchema, "view"}};
    String* typeText = nullptr;
    // A null type is valid and leaves typeText null, so the native call gets no type at all.
    if (type) {
        for (const Kind& kind : kKinds) {
            // The comparison is on the class object itself, so a class derived from SQLTableSchema
            // matches no row and ends in the error below. The four classes are distinct, so at
            // most one row matches and the loop needs no break.
            if (type == PlayerToplevel::from(env->toplevel())->apiClass(kind.classId))
                typeText = env->core()->internCString(kind.text);
        }
        if (!typeText)
            env->toplevel()->throwArgumentError(kErrSchemaType);
    }
    Connection::internalLoadSchema(self, typeText, name, database, includeColumns, responder, env);
    return razuvez::undefinedAtom;
}

// Behind the script's cacheSize setter, so a plain assignment throws when the connection is closed
// or in a transaction. The value itself is not checked here.
Atom setCacheSize(Connection* self, uint32_t value, MethodEnv* env)
{
    checkConnected(self, env);
    checkNotInTransaction(self, env);
    Connection::internalSetCacheSize(self, value, env);
    return razuvez::undefinedAtom;
}

// Gives 0 on a closed connection instead of throwing. The result is a double, so row ids above
// 2^53 may not be exact.
double lastInsertRowId(Connection* self, MethodEnv* env)
{
    return Connection::connected(self, env) ? Connection::internalGetLastInsertRowID(self, env) : 0.0;
}

String* columnNameStyle(Connection* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Reading never throws for a closed connection: it answers with the value of
    // SQLColumnNameStyle.DEFAULT, while the setter below does insist on an open one.
    if (Connection::connected(self, env))
        return Connection::internalGetColumnNameStyle(self, env);
    const Atom styles = frame.getLex(frame.packageName("zephyl.data", "SQLColumnNameStyle"));
    return frame.toString(frame.getProperty(frame.publicName("DEFAULT"), styles));
}

Atom setColumnNameStyle(Connection* self, String* value, MethodEnv* env)
{
    checkConnected(self, env);
    Connection::internalSetColumnNameStyle(self, value, env);
    return razuvez::undefinedAtom;
}

bool isUpdateType(razuvez::CompiledFrame& frame, String* type)
{
    // A null type is simply not an update type, so neither listener method registers anything for
    // it, and equals is not called on null.
    if (!type)
        return false;
    const Atom updateEvents = frame.getLex(frame.packageName("zephyl.events", "SQLUpdateEvent"));
    for (const char* name : kUpdateTypes) {
        if (type->equals(frame.toString(frame.getProperty(frame.publicName(name), updateEvents))))
            return true;
    }
    return false;
}

Atom addEventListener(Connection* self, String* type, VmObject* listener, bool useCapture, int32_t priority,
                      bool useWeakReference, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The listener is added first, so if the dispatcher throws, no notification is registered. The
    // test that follows then sees the new listener.
    EventDispatcherObject::addEventListener(self, type, listener, useCapture, priority, useWeakReference, env);
    if (isUpdateType(frame, type) && EventDispatcherObject::hasEventListener(self, type, env))
        Connection::registerUpdateNotification(self, env);
    return razuvez::undefinedAtom;
}

Atom removeEventListener(Connection* self, String* type, VmObject* listener, bool useCapture, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // This must run before the removal. With a single update listener, hasEventListener is still
    // true here and the registration is given back; asked afterwards it would be false, and the
    // registration made by addEventListener would stay. The question is about the type, not about
    // this particular listener.
    if (isUpdateType(frame, type) && EventDispatcherObject::hasEventListener(self, type, env))
        Connection::unregisterUpdateNotification(self, env);
    EventDispatcherObject::removeEventListener(self, type, listener, useCapture, env);
    return razuvez::undefinedAtom;
}

// Runs once for the class and puts the prefix on the class object, where script reads it as a
// static constant.
Atom connectionClassInit(VmObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.initProperty(frame.publicName("SAVEPOINT_PREFIX"), self->toAtom(),
                       frame.core()->internCString(kSavepointPrefix)->toAtom());
    return razuvez::undefinedAtom;
}

namespace m = methods;

// Ties the script methods to their functions in three lists: natives bound directly to
// SQLConnectionObject, the functions of this namespace, and the class itself. Commit and rollback
// share one template, deanalyze and compact another, so a change to either template affects both.
// Each function's parameters have to agree with the script method it is bound to.
const ApiBindings kSqlConnectionBindings{
    {
        native<&Connection::connected>(m::zephyl_data_SQLConnection_connected_get),
        native<&Connection::inTransaction>(m::zephyl_data_SQLConnection_inTransaction_get),
        native<&Connection::autoCompact>(m::zephyl_data_SQLConnection_autoCompact_get),
        native<&Connection::cacheSize>(m::zephyl_data_SQLConnection_cacheSize_get),
        native<&Connection::pageSize>(m::zephyl_data_SQLConnection_pageSize_get),
        native<&Connection::totalChanges>(m::zephyl_data_SQLConnection_totalChanges_get),
        native<&Connection::getSchemaResult>(m::zephyl_data_SQLConnection_getSchemaResult),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_data_SQLConnection>>(m::SQLConnection_as_init),
        compiled<&connectionClassInit>(m::zephyl_data_SQLConnection_cinit),
        compiled<&superOnlyInstanceInit>(m::zephyl_data_SQLConnection_iinit),
        compiled<&isSupported>(m::zephyl_data_SQLConnection_static_isSupported_get),
        compiled<&open>(m::zephyl_data_SQLConnection_open),
        compiled<&openAsync>(m::zephyl_data_SQLConnection_openAsync),
        compiled<&close>(m::zephyl_data_SQLConnection_close),
        compiled<&begin>(m::zephyl_data_SQLConnection_begin),
        compiled<&endTransaction<&Connection::internalCommit>>(m::zephyl_data_SQLConnection_commit),
        compiled<&endTransaction<&Connection::internalRollback>>(m::zephyl_data_SQLConnection_rollback),
        compiled<&setSavepoint>(m::zephyl_data_SQLConnection_setSavepoint),
        compiled<&releaseSavepoint>(m::zephyl_data_SQLConnection_releaseSavepoint),
        compiled<&rollbackToSavepoint>(m::zephyl_data_SQLConnection_rollbackToSavepoint),
        compiled<&attach>(m::zephyl_data_SQLConnection_attach),
        compiled<&detach>(m::zephyl_data_SQLConnection_detach),
        compiled<&analyze>(m::zephyl_data_SQLConnection_analyze),
        compiled<&outsideTransaction<&Connection::internalDeanalyze>>(m::zephyl_data_SQLConnection_deanalyze),
        compiled<&outsideTransaction<&Connection::internalClean>>(m::zephyl_data_SQLConnection_compact),
        compiled<&reencrypt>(m::zephyl_data_SQLConnection_reencrypt),
        compiled<&cancel>(m::zephyl_data_SQLConnection_cancel),
        compiled<&loadSchema>(m::zephyl_data_SQLConnection_loadSchema),
        compiled<&setCacheSize>(m::zephyl_data_SQLConnection_cacheSize_set),
        compiled<&lastInsertRowId>(m::zephyl_data_SQLConnection_lastInsertRowID_get),
        compiled<&columnNameStyle>(m::zephyl_data_SQLConnection_columnNameStyle_get),
        compiled<&setColumnNameStyle>(m::zephyl_data_SQLConnection_columnNameStyle_set),
        compiled<&addEventListener>(m::zephyl_data_SQLConnection_addEventListener),
        compiled<&removeEventListener>(m::zephyl_data_SQLConnection_removeEventListener),
    },
    {
        classBinding<&createClassWithInstances<&Connection::createInstance>, razuvez::ClassClosure, Connection>(
            classes::zephyl_data_SQLConnection),
    }};

} // namespace

} // namespace coreplayer::api

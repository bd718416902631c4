// The script half of SQLStatement: the state checks of execute and next
// before the operation is made.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/sql/SQLConnectionObject.h"
#include "api/sql/SQLStatementObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::MethodEnv;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Statement = SQLStatementObject;

constexpr int32_t kErrNotConnected = 3104;
constexpr int32_t kErrNotPaged = 3107;
constexpr int32_t kErrNoText = 3108;
constexpr int32_t kErrNoConnection = 3109;
constexpr int32_t kErrExecuting = 3110;

// The order of the tests decides which error script sees when several apply: a statement with
// neither text nor connection reports 3108, not 3109. Each test relies on the throws before it
// leaving the function, since there is no else or return between them.
void checkReady(Statement* self, MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    if (Statement::executing(self, env))
        toplevel->throwIllegalOperationError(kErrExecuting);
    razuvez::String* text = Statement::text(self, env);
    // Null and empty text count alike. Text of spaces alone has a length above 0 and passes here.
    if (!text || text->length() == 0)
        toplevel->throwIllegalOperationError(kErrNoText);
    if (!self->connection())
        toplevel->throwIllegalOperationError(kErrNoConnection);
    // Comes last because it needs the connection that the test before has shown to be non-null.
    if (!SQLConnectionObject::connected(self->connection(), env))
        toplevel->throwIllegalOperationError(kErrNotConnected);
}

Atom execute(Statement* self, int32_t prefetch, ResponderObject* responder, MethodEnv* env)
{
    checkReady(self, env);
    Statement::execute(self, prefetch, responder, env);
    return razuvez::undefinedAtom;
}

// Needs the opposite state to execute: there a statement that is executing is refused, here one
// that is not.
Atom next(Statement* self, int32_t prefetch, ResponderObject* responder, MethodEnv* env)
{
    if (!Statement::executing(self, env)) {
        auto* errorClass = env->toplevel()->builtinClass(razuvez::Toplevel::kIllegalOperationErrorClass);
        // Thrown through the core, not the shorter helper used in checkReady, because this error
        // also carries the method's name as an argument.
        env->core()->throwErrorWithClass(errorClass, kErrNotPaged, env->core()->internCString("SQLStatement.next"));
    }
    Statement::next(self, prefetch, responder, env);
    return razuvez::undefinedAtom;
}

// Makes no state check, so script may call it on an idle statement without an error from this
// layer.
Atom cancel(Statement* self, MethodEnv* env)
{
    Statement::cancel(self, env);
    return razuvez::undefinedAtom;
}

namespace m = methods;

// Methods that need no check go straight to the statement object in the first list. Those in the
// second run the wrappers above, so a state check added to a wrapper takes effect without touching
// this table.
const ApiBindings kSqlStatementBindings{
    {
        native<&Statement::text>(m::zephyl_data_SQLStatement_text_get),
        native<&Statement::setText>(m::zephyl_data_SQLStatement_text_set),
        native<&Statement::parameters>(m::zephyl_data_SQLStatement_parameters_get),
        native<&Statement::clearParameters>(m::zephyl_data_SQLStatement_clearParameters),
        native<&Statement::sqlConnection>(m::zephyl_data_SQLStatement_sqlConnection_get),
        native<&Statement::setSqlConnection>(m::zephyl_data_SQLStatement_sqlConnection_set),
        native<&Statement::itemClass>(m::zephyl_data_SQLStatement_itemClass_get),
        native<&Statement::setItemClass>(m::zephyl_data_SQLStatement_itemClass_set),
        native<&Statement::executing>(m::zephyl_data_SQLStatement_executing_get),
        native<&Statement::prepared>(m::zephyl_data_SQLStatement_prepared_get),
        native<&Statement::getResult>(m::zephyl_data_SQLStatement_getResult),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_data_SQLStatement>>(m::SQLStatement_as_init),
        compiled<&emptyClassInit>(m::zephyl_data_SQLStatement_cinit),
        compiled<&superOnlyInstanceInit>(m::zephyl_data_SQLStatement_iinit),
        compiled<&execute>(m::zephyl_data_SQLStatement_execute),
        compiled<&next>(m::zephyl_data_SQLStatement_next),
        compiled<&cancel>(m::zephyl_data_SQLStatement_cancel),
    },
    {
        classBinding<&createClassWithInstances<&Statement::createInstance>, razuvez::ClassClosure, Statement>(
            classes::zephyl_data_SQLStatement),
    }};

} // namespace

} // namespace coreplayer::api

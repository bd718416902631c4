// The script halves of the values the SQL classes hand to script (SQLResult,
// SQLSchemaResult and the schema classes) and of the names script passes to
// them (SQLMode, SQLColumnNameStyle, SQLTransactionLockType,
// SQLCollationType). Each keeps its constructor's arguments in its own
// slots and answers them through read-only getters.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/library/ScriptSlots.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::MethodEnv;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

// These arrays are passed to constantsClassInit as template arguments, which is why they are
// constexpr at namespace scope. Their lengths come from std::size in the binding table, so a new
// entry is counted without a second edit.
constexpr TypeConstant kModes[] = {{"CREATE"}, {"READ"}, {"UPDATE"}};
constexpr TypeConstant kColumnNameStyles[] = {{"DEFAULT"}, {"LONG"}, {"SHORT"}};
constexpr TypeConstant kLockTypes[] = {{"DEFERRED"}, {"EXCLUSIVE"}, {"IMMEDIATE"}};
constexpr TypeConstant kCollationTypes[] = {{"BINARY"}, {"NO_CASE"}};

// A null pointer is stored as script's null, which objectSlot and textSlot turn back into a null
// pointer when the value is read.
Atom atomOf(VmObject* value) { return value ? value->toAtom() : razuvez::nullObjectAtom; }
Atom atomOf(String* value) { return value ? value->toAtom() : razuvez::nullObjectAtom; }

// An Array argument that converts to false becomes a new empty Array.
Atom arrayOrEmpty(MethodEnv* env, VmObject* value)
{
    // The array is made anew for each call, so two objects built without a list do not share one
    // that script could fill.
    return value ? value->toAtom() : razuvez::ArrayClass::of(env->toplevel())->newArray(0)->toAtom();
}

// Runs the superclass constructor first, then fills slots 0 to 3. The rowsAffected, complete and
// other getters in the binding table find their values by these numbers alone.
Atom sqlResultInit(VmObject* self, VmObject* data, double rowsAffected, bool complete, double rowId, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // The 4 is the number of slots used for this class. The getters repeat it as their second
    // template argument, and the two must agree.
    const ScriptSlots slots(frame, classes::zephyl_data_SQLResult, 4);
    // The count is kept as a uint: 2^32 + 5 reads back as 5, NaN as 0.
    const auto wrapped = uint32_t(razuvez::VmCore::doubleToInt32(rowsAffected));
    slots.write(self, 0, atomOf(data));
    // Goes through double because a uint may exceed the int32 range: a count of -1 wraps to
    // 4294967295 and is read back as that number.
    slots.write(self, 1, frame.core()->atomFromDouble(double(wrapped)));
    slots.write(self, 2, frame.toAtom(complete));
    // Unlike the count, the row id is not wrapped to 32 bits. As a double it is exact for whole
    // numbers up to 2^53.
    slots.write(self, 3, frame.core()->atomFromDouble(rowId));
    return razuvez::undefinedAtom;
}

// All four lists go through arrayOrEmpty, so a schema without views, for example, gives script an
// array of length 0 to loop over and not null.
Atom schemaResultInit(VmObject* self, VmObject* tables, VmObject* views, VmObject* indices, VmObject* triggers,
                      MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    const ScriptSlots slots(frame, classes::zephyl_data_SQLSchemaResult, 4);
    slots.write(self, 0, arrayOrEmpty(env, tables));
    slots.write(self, 1, arrayOrEmpty(env, views));
    slots.write(self, 2, arrayOrEmpty(env, indices));
    slots.write(self, 3, arrayOrEmpty(env, triggers));
    return razuvez::undefinedAtom;
}

// Stores the three texts that the table, index and trigger schemas also have. Their constructors
// do not write these slots themselves but pass the values up through constructSuper, so the layout
// is known only here and to the kSchema getters.
Atom schemaInit(VmObject* self, String* database, String* name, String* sql, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    const ScriptSlots slots(frame, classes::zephyl_data_SQLSchema, 3);
    slots.write(self, 0, atomOf(database));
    slots.write(self, 1, atomOf(name));
    slots.write(self, 2, atomOf(sql));
    return razuvez::undefinedAtom;
}

// Slot numbers start again at 0 for each class: the columns are slot 0 of SQLTableSchema, while
// slot 0 of SQLSchema holds the database name. The class id given to ScriptSlots keeps the two
// apart.
Atom tableSchemaInit(VmObject* self, String* database, String* name, String* sql, VmObject* columns, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {atomOf(database), atomOf(name), atomOf(sql)});
    ScriptSlots(frame, classes::zephyl_data_SQLTableSchema, 1).write(self, 0, arrayOrEmpty(env, columns));
    return razuvez::undefinedAtom;
}

// Adds no slot of its own, so it needs no frame and only passes on four arguments, in the order
// tableSchemaInit takes them. Null columns go up as null; replacing them with an empty array is
// left to that constructor.
Atom viewSchemaInit(VmObject* self, String* database, String* name, String* sql, VmObject* columns, MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {atomOf(database), atomOf(name), atomOf(sql), atomOf(columns)});
    return razuvez::undefinedAtom;
}

// An index or a trigger: the schema's three, then the table it belongs to.
template <uint32_t ClassId>
Atom tableObjectSchemaInit(VmObject* self, String* database, String* name, String* sql, String* table, MethodEnv* env)
{
    // The class id is the only difference between the two instantiations; it selects whose slot 0
    // receives the table name. A null table stays null, unlike a null list of columns.
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {atomOf(database), atomOf(name), atomOf(sql)});
    ScriptSlots(frame, ClassId, 1).write(self, 0, atomOf(table));
    return razuvez::undefinedAtom;
}

// Slots 1, 2 and 3 are all flags, and 0, 4 and 5 are all strings. Swapping two of a kind would
// still compile and would only show as a getter answering with its neighbour's value, so keep this
// order in step with the kColumn getters.
Atom columnSchemaInit(VmObject* self, String* name, bool primaryKey, bool allowNull, bool autoIncrement,
                      String* dataType, String* collation, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    const ScriptSlots slots(frame, classes::zephyl_data_SQLColumnSchema, 6);
    slots.write(self, 0, atomOf(name));
    slots.write(self, 1, frame.toAtom(primaryKey));
    slots.write(self, 2, frame.toAtom(allowNull));
    slots.write(self, 3, frame.toAtom(autoIncrement));
    slots.write(self, 4, atomOf(dataType));
    slots.write(self, 5, atomOf(collation));
    return razuvez::undefinedAtom;
}

// One instantiation serves as one getter: the class, its slot count and the slot index are fixed
// at compile time, so the bound function needs no arguments from script. Null and undefined are
// sorted out before atomObject, which is meant for an atom that holds an object.
template <uint32_t ClassId, uint32_t OwnSlots, uint32_t Slot>
VmObject* objectSlot(VmObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom value = ScriptSlots(frame, ClassId, OwnSlots).read(self, Slot);
    return razuvez::isNullOrUndefined(value) ? nullptr : razuvez::atomObject(value);
}

// The same read as objectSlot for slots that hold a String; it must be bound only to slots that a
// constructor filled from a String.
template <uint32_t ClassId, uint32_t OwnSlots, uint32_t Slot>
String* textSlot(VmObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom value = ScriptSlots(frame, ClassId, OwnSlots).read(self, Slot);
    return razuvez::isNullOrUndefined(value) ? nullptr : razuvez::atomString(value);
}

// Compares with the true atom and converts nothing, so a slot holding anything else, undefined
// included, reads as false. That suffices because the constructors store flags through
// frame.toAtom(bool).
template <uint32_t ClassId, uint32_t OwnSlots, uint32_t Slot>
bool flagSlot(VmObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return ScriptSlots(frame, ClassId, OwnSlots).read(self, Slot) == razuvez::trueAtom;
}

// Converts through the frame and does not unpack the atom directly, so the getter does not depend
// on how atomFromDouble chose to represent the number.
template <uint32_t ClassId, uint32_t OwnSlots, uint32_t Slot>
double numberSlot(VmObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return frame.toNumber(ScriptSlots(frame, ClassId, OwnSlots).read(self, Slot));
}

namespace c = classes;
namespace m = methods;

// Shorter names for the classes with several getters below; the classes with a single getter are
// written out in full.
constexpr uint32_t kResult = c::zephyl_data_SQLResult;
constexpr uint32_t kSchemaResult = c::zephyl_data_SQLSchemaResult;
constexpr uint32_t kSchema = c::zephyl_data_SQLSchema;
constexpr uint32_t kColumn = c::zephyl_data_SQLColumnSchema;

// The first list is empty because every method here is a compiled one. The numbers in a getter
// must match its constructor: numberSlot<kResult, 4, 3> reads what sqlResultInit wrote to slot 3,
// the row id. SQLViewSchema has a constructor but no columns getter, as its columns are stored by
// the table schema. When adding a slot, change the count in the constructor and in all getters of
// that class together.
const ApiBindings kSqlValueBindings{
    {},
    {
        compiled<&classesScriptInit<c::zephyl_data_SQLResult, c::zephyl_data_SQLSchemaResult, c::zephyl_data_SQLSchema,
                                    c::zephyl_data_SQLTableSchema, c::zephyl_data_SQLViewSchema,
                                    c::zephyl_data_SQLIndexSchema, c::zephyl_data_SQLTriggerSchema,
                                    c::zephyl_data_SQLColumnSchema, c::zephyl_data_SQLMode,
                                    c::zephyl_data_SQLColumnNameStyle, c::zephyl_data_SQLTransactionLockType,
                                    c::zephyl_data_SQLCollationType>>(m::SQLResults_as_init),
        compiled<&emptyClassInit>(m::zephyl_data_SQLResult_cinit),
        compiled<&sqlResultInit>(m::zephyl_data_SQLResult_iinit),
        compiled<&objectSlot<kResult, 4, 0>>(m::zephyl_data_SQLResult_data_get),
        compiled<&numberSlot<kResult, 4, 1>>(m::zephyl_data_SQLResult_rowsAffected_get),
        compiled<&flagSlot<kResult, 4, 2>>(m::zephyl_data_SQLResult_complete_get),
        compiled<&numberSlot<kResult, 4, 3>>(m::zephyl_data_SQLResult_lastInsertRowID_get),
        compiled<&emptyClassInit>(m::zephyl_data_SQLSchemaResult_cinit),
        compiled<&schemaResultInit>(m::zephyl_data_SQLSchemaResult_iinit),
        compiled<&objectSlot<kSchemaResult, 4, 0>>(m::zephyl_data_SQLSchemaResult_tables_get),
        compiled<&objectSlot<kSchemaResult, 4, 1>>(m::zephyl_data_SQLSchemaResult_views_get),
        compiled<&objectSlot<kSchemaResult, 4, 2>>(m::zephyl_data_SQLSchemaResult_indices_get),
        compiled<&objectSlot<kSchemaResult, 4, 3>>(m::zephyl_data_SQLSchemaResult_triggers_get),
        compiled<&emptyClassInit>(m::zephyl_data_SQLSchema_cinit),
        compiled<&schemaInit>(m::zephyl_data_SQLSchema_iinit),
        compiled<&textSlot<kSchema, 3, 0>>(m::zephyl_data_SQLSchema_database_get),
        compiled<&textSlot<kSchema, 3, 1>>(m::zephyl_data_SQLSchema_name_get),
        compiled<&textSlot<kSchema, 3, 2>>(m::zephyl_data_SQLSchema_sql_get),
        compiled<&emptyClassInit>(m::zephyl_data_SQLTableSchema_cinit),
        compiled<&tableSchemaInit>(m::zephyl_data_SQLTableSchema_iinit),
        compiled<&objectSlot<c::zephyl_data_SQLTableSchema, 1, 0>>(m::zephyl_data_SQLTableSchema_columns_get),
        compiled<&emptyClassInit>(m::zephyl_data_SQLViewSchema_cinit),
        compiled<&viewSchemaInit>(m::zephyl_data_SQLViewSchema_iinit),
        compiled<&emptyClassInit>(m::zephyl_data_SQLIndexSchema_cinit),
        compiled<&tableObjectSchemaInit<c::zephyl_data_SQLIndexSchema>>(m::zephyl_data_SQLIndexSchema_iinit),
        compiled<&textSlot<c::zephyl_data_SQLIndexSchema, 1, 0>>(m::zephyl_data_SQLIndexSchema_table_get),
        compiled<&emptyClassInit>(m::zephyl_data_SQLTriggerSchema_cinit),
        compiled<&tableObjectSchemaInit<c::zephyl_data_SQLTriggerSchema>>(m::zephyl_data_SQLTriggerSchema_iinit),
        compiled<&textSlot<c::zephyl_data_SQLTriggerSchema, 1, 0>>(m::zephyl_data_SQLTriggerSchema_table_get),
        compiled<&emptyClassInit>(m::zephyl_data_SQLColumnSchema_cinit),
        compiled<&columnSchemaInit>(m::zephyl_data_SQLColumnSchema_iinit),
        compiled<&textSlot<kColumn, 6, 0>>(m::zephyl_data_SQLColumnSchema_name_get),
        compiled<&flagSlot<kColumn, 6, 1>>(m::zephyl_data_SQLColumnSchema_primaryKey_get),
        compiled<&flagSlot<kColumn, 6, 2>>(m::zephyl_data_SQLColumnSchema_allowNull_get),
        compiled<&flagSlot<kColumn, 6, 3>>(m::zephyl_data_SQLColumnSchema_autoIncrement_get),
        compiled<&textSlot<kColumn, 6, 4>>(m::zephyl_data_SQLColumnSchema_dataType_get),
        compiled<&textSlot<kColumn, 6, 5>>(m::zephyl_data_SQLColumnSchema_defaultCollationType_get),
        compiled<&constantsClassInit<kModes, std::size(kModes)>>(m::zephyl_data_SQLMode_cinit),
        compiled<&superOnlyInstanceInit>(m::zephyl_data_SQLMode_iinit),
        compiled<&constantsClassInit<kColumnNameStyles, std::size(kColumnNameStyles)>>(
            m::zephyl_data_SQLColumnNameStyle_cinit),
        compiled<&superOnlyInstanceInit>(m::zephyl_data_SQLColumnNameStyle_iinit),
        compiled<&constantsClassInit<kLockTypes, std::size(kLockTypes)>>(m::zephyl_data_SQLTransactionLockType_cinit),
        compiled<&superOnlyInstanceInit>(m::zephyl_data_SQLTransactionLockType_iinit),
        compiled<&constantsClassInit<kCollationTypes, std::size(kCollationTypes)>>(
            m::zephyl_data_SQLCollationType_cinit),
        compiled<&superOnlyInstanceInit>(m::zephyl_data_SQLCollationType_iinit),
    }};

} // namespace

} // namespace coreplayer::api

#pragma once

// How an SQL operation's outcome reaches script, on the player's thread: a
// failure as an SQLError given to the responder, thrown to a synchronous
// caller, or sent as an SQLErrorEvent (to the uncaught-error path and the
// trace when nobody listens); a success as the operation's SQLEvent or the
// value given to the responder; a row change as an SQLUpdateEvent.

#include <cstdint>

#include "player/storage/sql/SqlOutcome.h"
#include "vm/core/Atom.h"

namespace razuvez {
class String;
}

namespace coreplayer::api {

class EventDispatcherObject;
class ResponderObject;

class SQLDelivery {
public:
    // The id of SQLite's result code (102 is the rekey of a database that is
    // not encrypted); -1 for codes without one.
    static int32_t errorIdForResultCode(int32_t code);

    // The outcome's code, details, detail id and arguments as an SQLError of
    // the operation (an SQLEvent constant's name, "OPEN", "EXECUTE"). Only
    // the throw of a synchronous failure without a responder leaves.
    static void deliverError(EventDispatcherObject* target, const SqlOutcome& outcome, const char* operationName,
                             bool throwError, ResponderObject* responder);
    // With a responder and a value, the value goes to its result function;
    // else the operation's SQLEvent goes to the responder or the target.
    static void deliverEvent(EventDispatcherObject* target, const char* operationName, ResponderObject* responder,
                             razuvez::Atom value = razuvez::undefinedAtom);
    // SQLite's action code 9, 18 or 23 as "delete", "insert" or "update"
    // ("unknown" for any other) on the connection.
    static void deliverUpdate(EventDispatcherObject* connection, int32_t actionCode, razuvez::String* table,
                              double rowId);
};

} // namespace coreplayer::api

#pragma once

// The native classes of the older engine by class id: each row names the
// dispatcher that runs every method of its class, a method being the pair
// (class id, method index). Rows whose classes other parts of the player
// bring have a dispatcher that leaves the result undefined until then; a
// class from a library above the player core (the text engine's TextFormat)
// is installed into its row where the program is assembled, before any
// player runs.

#include <cstdint>

#include "player/core/legacy/ScriptObjectAux.h"

namespace coreplayer {

class CorePlayer;
class ScriptObject;
struct ScriptAtom;

struct NativeClassIdEntry {
    uint32_t classId;
    uint32_t flags;
    NativeDispatcher dispatcher;
};

class NativeClassIdTable {
public:
    static constexpr int32_t kRowCount = 68;

    static const NativeClassIdEntry& row(int32_t index);
    // The dispatcher native functions of the row get: the installed one,
    // else the row's own.
    static NativeDispatcher dispatcherOf(int32_t index);
    // Gives a row still waiting for its class that class's dispatcher (null
    // takes it back). False, and nothing changed, for an unknown id or a row
    // whose class the player core brings itself.
    static bool installDispatcher(uint32_t classId, NativeDispatcher dispatcher);
    // The row of a class id through the player's cache; -1 for none. The
    // table is scanned once per id and player, misses included.
    static int32_t rowOf(CorePlayer& player, uint32_t classId);
    // The linear scan itself.
    static int32_t scan(uint32_t classId);
    static int32_t scanCount();

    // A native function object for (classId, methodIndex) into result, with
    // a fresh prototype when asked; result is left alone for an unknown id.
    static void newNativeFunction(CorePlayer& player, uint32_t classId, uint32_t methodIndex, bool withPrototype,
                                  ScriptAtom& result);
    // A function object's own "prototype" (an Object whose "constructor" is
    // the function) when asked, and its link to the global "Function".
    static void linkFunction(CorePlayer& player, ScriptObject* function, bool withPrototype);
    // The object's "constructor" becomes the global class named name and
    // its "__proto__" that class's "prototype" (visible from SWF 6 when
    // asked); nothing when the global holds no such class.
    static void linkToGlobalClass(CorePlayer& player, ScriptObject* global, ScriptObject* object, const char* name,
                                  bool visibleFrom6);
    // A class id or method index from script: truncated to 32 bits without
    // sign, NaN and negatives 0.
    static uint32_t toUint32(CorePlayer& player, ScriptAtom value);
    // The call handler of "ASnative" (native data 0) and "ASconstructor" (1).
    static void asNativeDispatcher(NativeCallInfo* call);
};

} // namespace coreplayer

#pragma once

// How the older engine calls a function value: the caller pushes the
// arguments last one first, so the first lies on top of the player's value
// stack, and every call that runs, fails or is refused leaves exactly one
// value there unless the player is aborting. Calls nest up to 256 deep in
// the main player and 175 in any other; passing the limit aborts the
// player for good. Variables are read along the prototype chain with the
// version rules of the running code.

#include <cstdint>

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class CorePlayer;
class ScriptFunction;
class ScriptObject;
class ScriptThread;

class LegacyCalls {
public:
    static constexpr int32_t kPrimordialDepthLimit = 256;
    static constexpr int32_t kSecondaryDepthLimit = 175;
    // Lookup flag: ask the first object's "__resolve" for a missing name.
    static constexpr uint32_t kUseResolve = 1;
    // Debugger warnings of the recursion and prototype-chain guards.
    static constexpr int32_t kRecursionWarning = 7;
    static constexpr int32_t kPrototypeChainWarning = 9;
    // Prototype steps a lookup takes before it gives up.
    static constexpr int32_t kMaxLookupSteps = 256;
    // Nested entries of one getter in SWF 7 code.
    static constexpr int32_t kMaxGetterDepth = 64;

    static int32_t depthLimit(CorePlayer& player);

    // The function object itself, the method name on thisObject, or
    // without one the name as a variable path along the scope chain of the
    // clip given (none: the global's alone). False: no script body was
    // queued (natives run at once).
    static bool callFunction(CorePlayer& player, ScriptObject* thisObject, ScriptAtom name, int32_t count,
                             bool construct, ScriptObject* function, ScriptThread* scope = nullptr);
    static bool callMethodByName(CorePlayer& player, ScriptObject* thisObject, const char* name, int32_t count);

    // True when found; foundIn, when given, receives the object on whose
    // chain the variable was found.
    static bool getVariable(CorePlayer& player, ScriptObject* object, ScriptAtom name, ScriptAtom& out,
                            uint32_t flags, ScriptObject** foundIn = nullptr);

    // Whether code of the current context may use the object; flags 0, 1 or 2.
    static bool canAccessObject(CorePlayer& player, ScriptObject* object, int32_t flags);

    // The executing code's SWF version; 0 when no action runs.
    static int32_t runningVersion(CorePlayer& player);
    // Whether the executing code runs under the legacy rules.
    static bool legacyRulesRun(CorePlayer& player);
    // The flag by which names compare with case, and undefined reads "undefined".
    static bool caseSensitiveNames(CorePlayer& player);
    // The debugger hears the warning and the player aborts for good.
    static void abortWithWarning(CorePlayer& player, int32_t warning);

private:
    // A call of a function the movie's actions defined.
    struct Call {
        ScriptFunction* function;
        ScriptAtom thisValue;
        ScriptObject* foundIn;
        ScriptThread* movie;
        int32_t count;
        bool construct;
        bool superCall;
    };
    // A context of its own for the body, its arguments, registers and
    // activation object set up, and the body queued on its list; false
    // (undefined pushed) when the header no longer reads. A construction
    // leaves its this object at once.
    static bool queueBody(CorePlayer& player, const Call& call);
    // Pops count arguments and pushes undefined.
    static void dropAndPushUndefined(CorePlayer& player, int32_t count);
    // True when the call was kept for later (or dropped, the list full) and
    // undefined pushed.
    static bool deferWhileHeld(CorePlayer& player, ScriptObject* thisObject, ScriptAtom name, int32_t count,
                               bool construct, ScriptObject* function);
    static bool visibleToRunningCode(CorePlayer& player, uint32_t attributes);
    static ScriptAtom runGetter(CorePlayer& player, ScriptObject* holder, ScriptObject* self, ScriptAtom name);
    static void callNative(CorePlayer& player, ScriptObject* function, ScriptAtom thisValue, int32_t count,
                           bool construct);
};

} // namespace coreplayer

#pragma once

// The older engine's global object, one per security domain, made the first
// time code of the domain looks a global up (a native made, a node or a
// value read given its class, a path through "_global"): content of the
// newer engine never pays for it. It holds "ASnative" and
// "ASconstructor", "Object" and "Function" linked to each other's
// prototypes, "NaN", "Infinity", "Date", "System" with its "capabilities"
// and "privateBytes", "NetConnection" and "SharedObject", all hidden from
// enumeration. The other built-in classes link themselves to it.

namespace coreplayer {

class CorePlayer;
class ScriptObject;
class SecurityContext;

class LegacyGlobalObject {
public:
    // A reserved level: a clip there never takes the place of a scope's own
    // target clip in a scope chain.
    static constexpr int32_t kHolderLevel = 15999;
    // Native kind of a NetConnection object.
    static constexpr int kNetConnectionKind = 15;

    // The global of the player's current context, made on first use; null
    // while no context is current.
    static ScriptObject* current(CorePlayer& player);
    // The same without making one.
    static ScriptObject* existing(CorePlayer& player);
    // "System.capabilities" of the current global, made on first use; null
    // without a context or once content replaced either object.
    static ScriptObject* currentCapabilities(CorePlayer& player);
    // Builds the context's global and keeps it in the context's domain
    // record; false without a context or a domain record.
    static bool createGlobalObject(CorePlayer& player, SecurityContext* context);
    // The object becomes an instance of the global class by name: its
    // prototype link and, for an object of a movie, its "constructor",
    // hidden from enumeration when asked. False when the class has no
    // prototype (no global, or no such class yet).
    static bool makeInstanceOf(CorePlayer& player, ScriptObject* object, const char* className, bool hidden);
    // "onStatus" of the context's "System" object (of the global itself
    // when it holds none) hears an object of code, level and description,
    // inside the context. Nothing while the context's domain has no older
    // global: only this engine's content makes one.
    static void tellSystemStatus(CorePlayer& player, SecurityContext* context, const char* code, const char* level,
                                 const char* description);

private:
    static void defineObjectAndFunction(CorePlayer& player, ScriptObject* global);
    static void defineSystem(CorePlayer& player, ScriptObject* global);
    static void defineNetConnection(CorePlayer& player, ScriptObject* global);
    static void hideEverything(ScriptObject* global);
    static void nameMembers(ScriptObject* global);
};

} // namespace coreplayer

#pragma once

// The older engine's global object, one per security domain, made the first
// time code of the domain looks a global up. It holds "ASnative" and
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
    // Native kind of a NetConnection object.
    static constexpr int kNetConnectionKind = 15;

    // The global of the player's current context, made on first use; null
    // while no context is current.
    static ScriptObject* current(CorePlayer& player);
    // The same without making one: the engine's global lookup, which
    // answers the global from the start of its building.
    static ScriptObject* existing(CorePlayer& player);
    // Builds the context's global and keeps it in the context's domain
    // record; false without a context or a domain record.
    static bool createGlobalObject(CorePlayer& player, SecurityContext* context);

private:
    static void defineObjectAndFunction(CorePlayer& player, ScriptObject* global);
    static void defineSystem(CorePlayer& player, ScriptObject* global);
    static void defineNetConnection(CorePlayer& player, ScriptObject* global);
    static void hideEverything(ScriptObject* global);
};

} // namespace coreplayer

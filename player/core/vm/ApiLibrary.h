#pragma once

// What the runtime API library hands the player core: its compiled-code
// record, its counts, the packages whose public names it versions and its
// binding tables. The library registers itself from a module initialiser
// before any core exists; every player core then loads it (loadApiAbc).

#include <cstdint>

namespace razuvez {
struct CompiledAbcRecord;
struct NativeClassBinding;
struct NativeMethodBinding;
}

namespace coreplayer {

class PlayerHostServices;

struct ApiLibrary {
    const razuvez::CompiledAbcRecord* record;
    uint32_t methodCount;
    uint32_t classCount;
    // Null-terminated.
    const char* const* versionedUris;
    // Each ended by an entry of index -1.
    const razuvez::NativeMethodBinding* (*methodBindings)();
    const razuvez::NativeClassBinding* (*classBindings)();
    // The player's default answers to what the native classes ask the host.
    PlayerHostServices* (*hostServices)();
};

// A second registration stops the process: one library serves the process.
void registerApiLibrary(const ApiLibrary* library);
// Stops the process when nothing registered: the library is linked whole
// with the player core, so its absence is a broken build.
const ApiLibrary& registeredApiLibrary();

} // namespace coreplayer

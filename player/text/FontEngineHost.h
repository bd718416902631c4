#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "player/core/player/TextEngineLockState.h"
#include "player/text/fontengine/font/FontEngineClientCallbacks.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/fallback/FallbackFontRegistry.h"
#include "vm/gc/OOMListener.h"

namespace fontengine {
class FontLibraryContext;
class FontSource;
} // namespace fontengine

namespace razuvez {
class Toplevel;
}

namespace coreplayer {

class PlatformGlobals;
struct SCharacter;

// The font engine's host, one for the process: its memory (FixedMalloc),
// its device fonts and fallback fonts, its built-in fallback font, and the
// script errors it reports. The fallback registry resolves its descriptors
// through the host's address, so the resolution hook is the first base.
class FontEngineHost final : public fontengine::FallbackFontResolver,
                             public TVgc::OOMListener,
                             public PlatformTextEngine {
public:
    static constexpr int32_t kOptionCount = 4;
    static constexpr int32_t kOutOfMemoryError = 1000;
    static constexpr int32_t kFontEngineError = 2161;

    // The process's host, kept by the globals; the first caller makes it,
    // once however many threads ask together. A failed start is raised on
    // the caller's toplevel and leaves no host, so the next use tries again.
    static FontEngineHost* instance(PlatformGlobals& globals, razuvez::Toplevel* toplevel);

    explicit FontEngineHost(TextEngineLockState& lock);
    ~FontEngineHost() override;
    FontEngineHost(const FontEngineHost&) = delete;
    FontEngineHost& operator=(const FontEngineHost&) = delete;
    int32_t startError() const { return m_startError; }

    fontengine::FontEngineClientCallbacks* client() { return &m_client; }
    // The same memory and options for engine objects that the collector
    // owns: a sweep may destroy them after the last player took the host.
    static fontengine::FontEngineClientCallbacks* lastingClient();
    fontengine::FontLibraryContext* libraryContext() const { return m_context; }
    fontengine::FallbackFontRegistry* fallbackRegistry() const { return m_fallbacks; }
    TextEngineLockState& textEngineLock() const { return m_lock; }

    // The built-in font "NotDef", made on first use; a failure is raised on
    // the caller's toplevel. Its client data is the font's character record
    // (fallbackFontCharacter), through which text drawing treats it as an
    // embedded font.
    fontengine::FontObject* fallbackFont(razuvez::Toplevel* toplevel);
    SCharacter* fallbackFontCharacter() const { return m_fallbackCharacter; }

    // The script error of an engine status: only its low byte tells the kind.
    static void raiseEngineError(int32_t status, razuvez::Toplevel* toplevel);

    // Keeps the character record of an embedded font used by a line;
    // device fonts need no keeping.
    static void addFontOnce(std::vector<const SCharacter*>& list, const fontengine::FontObject* font);

    // A memory recovery purges the font caches, unless line layout holds
    // the text-engine lock and may be reading them.
    void memoryStatusChange(uint32_t from, uint32_t to) override;

private:
    static void* allocate(fontengine::FontEngineClientCallbacks* client, uint64_t size);
    static void* reallocate(fontengine::FontEngineClientCallbacks* client, void* block, uint64_t size);
    static void free(fontengine::FontEngineClientCallbacks* client, void* block);
    static int32_t queryOption(fontengine::FontEngineClientCallbacks* client, int32_t option);
    static int32_t queryLastingOption(fontengine::FontEngineClientCallbacks* client, int32_t option);
    static fontengine::FontObject* resolve(fontengine::FallbackFontResolver* resolver,
                                           fontengine::FontEngineClientCallbacks* client, int32_t* error,
                                           const fontengine::FontStyleRequest* descriptor,
                                           const fontengine::FontStyleRequest* extra);
    int32_t makeFallbackFont();

    // The callbacks find their host again from the table's address.
    struct HostClient : fontengine::FontEngineClientCallbacks {
        FontEngineHost* host;
    };

    TextEngineLockState& m_lock;
    fontengine::FontLibraryContext* m_context = nullptr;
    HostClient m_client;
    fontengine::FallbackFontRegistry* m_fallbacks = nullptr;
    // Made once by whichever thread asks first.
    std::mutex m_fallbackLock;
    fontengine::FontSource* m_fallbackSource = nullptr;
    fontengine::FontObject* m_fallbackFont = nullptr;
    SCharacter* m_fallbackCharacter = nullptr;
    int32_t m_options[kOptionCount];
    int32_t m_startError = 0;
};

// Maps (x, y) of a run turned by quarter turns onto its origin in the line.
void rotateByQuarterTurns(int32_t originX, int32_t originY, int32_t rotation, int32_t x, int32_t y, int32_t* outX,
                          int32_t* outY);

} // namespace coreplayer

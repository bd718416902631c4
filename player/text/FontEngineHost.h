#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/fallback/FallbackFontRegistry.h"
#include "vm/gc/OOMListener.h"

namespace fontengine {
class FontLibraryContext;
class FontSource;
} // namespace fontengine

namespace coreplayer {

class CorePlayer;

// The font engine's host: its memory (FixedMalloc), its device fonts and
// fallback fonts, its built-in font, and the script errors it reports. The
// fallback registry resolves its descriptors through the host's address, so
// the resolution hook is the first base.
class FontEngineHost : public fontengine::FallbackFontResolver, public TVgc::OOMListener {
public:
    static constexpr int32_t kOptionCount = 4;
    static constexpr int32_t kOutOfMemoryError = 1000;
    static constexpr int32_t kFontEngineError = 2161;

    // A host for the player; a failure of its start is raised as a script
    // error once the host is stored in slot, which then owns it.
    static void create(CorePlayer* player, FontEngineHost** slot);
    explicit FontEngineHost(CorePlayer* player);
    ~FontEngineHost() override;
    int32_t startError() const { return m_startError; }
    FontEngineHost(const FontEngineHost&) = delete;
    FontEngineHost& operator=(const FontEngineHost&) = delete;

    fontengine::FontEngineClientCallbacks* client() { return &m_client; }
    CorePlayer* player() const { return m_player; }
    fontengine::FontLibraryContext* libraryContext() const { return m_context; }
    fontengine::FallbackFontRegistry* fallbackRegistry() const { return m_fallbacks; }

    // The built-in font, made on first use; null when it cannot be made.
    fontengine::FontObject* builtinFont();
    // Raises the script error of a non-zero error word.
    void reportError(int32_t error);

    // Asked to free memory: device fonts give their tables back.
    void memoryStatusChange(uint32_t from, uint32_t to) override;

    // What the glyph renderer of the text fields attaches to the built-in
    // font once it exists; none until then.
    using BuiltinFontHook = void (*)(fontengine::FontObject* font, void* context);
    void setBuiltinFontHook(BuiltinFontHook hook, void* context);

private:
    static void* allocate(fontengine::FontEngineClientCallbacks* client, uint64_t size);
    static void* reallocate(fontengine::FontEngineClientCallbacks* client, void* block, uint64_t size);
    static void free(fontengine::FontEngineClientCallbacks* client, void* block);
    static int32_t queryOption(fontengine::FontEngineClientCallbacks* client, int32_t option);
    static fontengine::FontObject* resolve(fontengine::FallbackFontResolver* resolver,
                                           fontengine::FontEngineClientCallbacks* client, int32_t* error,
                                           const fontengine::FontStyleRequest* descriptor,
                                           const fontengine::FontStyleRequest* extra);

    // The callbacks find their host again from the table's address.
    struct HostClient : fontengine::FontEngineClientCallbacks {
        FontEngineHost* host;
    };

    fontengine::FontLibraryContext* m_context = nullptr;
    HostClient m_client;
    fontengine::FallbackFontRegistry* m_fallbacks = nullptr;
    fontengine::FontSource* m_builtinSource = nullptr;
    fontengine::FontObject* m_builtinFont = nullptr;
    CorePlayer* m_player;
    int32_t m_options[kOptionCount];
    int32_t m_startError = 0;
    bool m_releasing = false;
    BuiltinFontHook m_builtinHook = nullptr;
    void* m_builtinHookContext = nullptr;
};

} // namespace coreplayer

#include "player/text/FontEngineHost.h"

#include <algorithm>
#include <cstring>

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/text/fontengine/font/BuiltinFont.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontSource.h"
#include "player/text/fontengine/font/device/FontLibraryContext.h"
#include "vm/core/Toplevel.h"
#include "vm/gc/FixedMalloc.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

using namespace fontengine;

FontEngineHost::FontEngineHost(CorePlayer* player)
    : FallbackFontResolver{&FontEngineHost::resolve}, m_player(player)
{
    std::fill(std::begin(m_options), std::end(m_options), 1);
    m_client.allocate = &FontEngineHost::allocate;
    m_client.reallocate = &FontEngineHost::reallocate;
    m_client.free = &FontEngineHost::free;
    m_client.queryOption = &FontEngineHost::queryOption;
    m_client.host = this;
    m_context = createFontLibraryContext(&m_client, &m_startError);
    TVgc::GCHeap::instance()->addOOMListener(this);
    m_fallbacks = createFallbackFontRegistry(&m_client, &m_startError, this);
    if (m_fallbacks)
        installDefaultFallbacks(m_fallbacks);
}

FontEngineHost::~FontEngineHost()
{
    destroyFontLibraryContext(m_context);
    destroyFallbackFontRegistry(m_fallbacks, nullptr);
    destroyFontObject(m_builtinFont);
    destroyFontSource(m_builtinSource);
    TVgc::GCHeap::instance()->removeOOMListener(this);
}

void FontEngineHost::create(CorePlayer* player, FontEngineHost** slot)
{
    *slot = new FontEngineHost(player);
    (*slot)->reportError((*slot)->startError());
}

void* FontEngineHost::allocate(FontEngineClientCallbacks*, uint64_t size)
{
    return TVgc::FixedMalloc::instance()->alloc(size);
}

void* FontEngineHost::reallocate(FontEngineClientCallbacks* client, void* block, uint64_t size)
{
    TVgc::FixedMalloc* memory = TVgc::FixedMalloc::instance();
    void* moved = memory->alloc(size);
    if (block && moved) {
        std::memcpy(moved, block, std::min<uint64_t>(memory->size(block), size));
        free(client, block);
    }
    return moved;
}

void FontEngineHost::free(FontEngineClientCallbacks*, void* block)
{
    TVgc::FixedMalloc::instance()->free(block);
}

int32_t FontEngineHost::queryOption(FontEngineClientCallbacks* client, int32_t option)
{
    FontEngineHost* host = static_cast<HostClient*>(client)->host;
    return option >= 0 && option < kOptionCount ? host->m_options[option] : 0;
}

FontObject* FontEngineHost::resolve(FallbackFontResolver* resolver, FontEngineClientCallbacks*, int32_t* error,
                                    const FontStyleRequest* descriptor, const FontStyleRequest* extra)
{
    FontEngineHost* host = static_cast<FontEngineHost*>(resolver);
    FontStyleRequest request{descriptor->name, descriptor->nameLength, extra ? extra->bold : 0,
                             extra ? extra->italic : 0};
    return resolveDeviceFont(error, host->m_context, request);
}

void FontEngineHost::reportError(int32_t error)
{
    if (error == 0)
        return;
    int32_t id = errorKindOf(error) == ErrorKind::kAllocation ? kOutOfMemoryError : kFontEngineError;
    PlayerVmCore* core = m_player->vmCore();
    razuvez::Toplevel* toplevel = core->playerToplevel();
    core->throwErrorWithClass(toplevel->builtinClass(razuvez::Toplevel::kErrorClass), id);
}

FontObject* FontEngineHost::builtinFont()
{
    if (m_builtinFont)
        return m_builtinFont;
    int32_t error = 0;
    if (!m_builtinSource)
        m_builtinSource = createBuiltinFontSource(&m_client, &error);
    m_builtinFont = m_builtinSource ? openFontObject(&m_client, &error, m_builtinSource, 0) : nullptr;
    if (m_builtinFont && m_builtinHook)
        m_builtinHook(m_builtinFont, m_builtinHookContext);
    reportError(error);
    return m_builtinFont;
}

void FontEngineHost::setBuiltinFontHook(BuiltinFontHook hook, void* context)
{
    m_builtinHook = hook;
    m_builtinHookContext = context;
}

void FontEngineHost::memoryStatusChange(uint32_t, uint32_t to)
{
    if (to != TVgc::kFreeMemoryIfPossible || m_releasing)
        return;
    m_releasing = true;
    releaseCachedTables(m_context);
    m_releasing = false;
}

} // namespace coreplayer

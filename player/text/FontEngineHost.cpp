/*
 * Starts the font engine, lends it memory, options and device font lookup through static
 * callbacks, and turns its failing statuses into script errors. The callbacks receive a table's or
 * resolver's address and recover the host from it by a cast, so the tables have to be filled
 * before the engine gets them. A status is collected while a mutex is held and raised after its
 * release. The built-in fallback font is made on demand and carries a character record, which
 * addFontOnce later finds through the font's client data.
 */
#include "player/text/FontEngineHost.h"

#include <algorithm>
#include <cstring>

#include "player/core/player/PlatformGlobals.h"
#include "player/display/SCharacter.h"
#include "player/text/TextEngineLock.h"
#include "player/text/fontengine/font/BuiltinFont.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontSource.h"
#include "player/text/fontengine/font/device/FontLibraryContext.h"
#include "vm/core/Toplevel.h"
#include "vm/gc/FixedMalloc.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

using namespace fontengine;

namespace {

constexpr uint16_t kDefineFont4 = 91;
// A DefineFont4 body: font data present, no style, an empty name.
constexpr uint8_t kFontDataPresent = 0x04;
constexpr uint8_t kFallbackBody[] = {kFontDataPresent, 0};

// Workers start text code on their own threads; one of them makes the host.
std::mutex& creationLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

FontEngineHost* FontEngineHost::instance(PlatformGlobals& globals, razuvez::Toplevel* toplevel)
{
    if (auto* host = static_cast<FontEngineHost*>(globals.fontEngine()))
        return host;
    int32_t status = 0;
    FontEngineHost* host = nullptr;
    {
        std::lock_guard<std::mutex> hold(creationLock());
        // Looked up again under the lock: another thread may have registered its host since the
        // first look, and without this second look that host would be replaced by a new one.
        host = static_cast<FontEngineHost*>(globals.fontEngine());
        if (!host) {
            host = new FontEngineHost(globals.textEngineLock());
            status = host->startError();
            if (status == 0) {
                globals.setFontEngine(host);
            } else {
                delete host;
                host = nullptr;
            }
        }
    }
    // Outside the lock's scope, so the script error does not go out with the creation lock held.
    // When a host was found or made the status is 0 and nothing is raised.
    raiseEngineError(status, toplevel);
    return host;
}

FontEngineHost::FontEngineHost(TextEngineLockState& lock)
    : FallbackFontResolver{&FontEngineHost::resolve}, m_lock(lock)
{
    // Options 0 to 3 all answer 1. They and the callbacks are set before createFontLibraryContext
    // gets the table's address, so a query made during start finds them ready.
    std::fill(std::begin(m_options), std::end(m_options), 1);
    m_client.allocate = &FontEngineHost::allocate;
    m_client.reallocate = &FontEngineHost::reallocate;
    m_client.free = &FontEngineHost::free;
    m_client.queryOption = &FontEngineHost::queryOption;
    m_client.host = this;
    m_context = createFontLibraryContext(&m_client, &m_startError);
    TVgc::GCHeap::instance()->addOOMListener(this);
    // Reports into the same word as the context's creation, so startError() speaks for both steps.
    // Passing the host as resolver is what leads the registry's lookups to resolve().
    m_fallbacks = createFallbackFontRegistry(&m_client, &m_startError, this);
    if (m_fallbacks)
        installDefaultFallbacks(m_fallbacks);
}

FontEngineHost::~FontEngineHost()
{
    destroyFontLibraryContext(m_context);
    destroyFallbackFontRegistry(m_fallbacks, nullptr);
    destroyFontObject(m_fallbackFont);
    destroyFontSource(m_fallbackSource);
    // Pairs with addOOMListener in the constructor; a heap still holding this address would call
    // memoryStatusChange on a destroyed host.
    TVgc::GCHeap::instance()->removeOOMListener(this);
    if (m_fallbackCharacter)
        SCharacter::destroy(m_fallbackCharacter);
}

void* FontEngineHost::allocate(FontEngineClientCallbacks*, uint64_t size)
{
    return TVgc::FixedMalloc::instance()->alloc(size);
}

// Moves the content to a new block each time, even when shrinking. The smaller of the two sizes is
// copied, so growing does not read past the old block and shrinking does not write past the new
// one. If the allocation yields null, the old block stays valid and still belongs to the caller; a
// null block makes this a plain allocation.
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

// The cast holds for m_client alone, the one table that is a HostClient. A plain table such as
// lastingClient's has no host behind it and needs queryLastingOption instead.
int32_t FontEngineHost::queryOption(FontEngineClientCallbacks* client, int32_t option)
{
    FontEngineHost* host = static_cast<HostClient*>(client)->host;
    return option >= 0 && option < kOptionCount ? host->m_options[option] : 0;
}

int32_t FontEngineHost::queryLastingOption(FontEngineClientCallbacks*, int32_t option)
{
    return option >= 0 && option < kOptionCount ? 1 : 0;
}

FontEngineClientCallbacks* FontEngineHost::lastingClient()
{
    // Belongs to no host, so engine objects that keep its address can still free their memory
    // after a host is deleted.
    static FontEngineClientCallbacks client{&FontEngineHost::allocate, &FontEngineHost::reallocate,
                                            &FontEngineHost::free, &FontEngineHost::queryLastingOption};
    return &client;
}

// Takes the name from the descriptor but the style from extra: a bold descriptor without extra is
// looked up as regular.
FontObject* FontEngineHost::resolve(FallbackFontResolver* resolver, FontEngineClientCallbacks*, int32_t* error,
                                    const FontStyleRequest* descriptor, const FontStyleRequest* extra)
{
    FontEngineHost* host = static_cast<FontEngineHost*>(resolver);
    FontStyleRequest request{descriptor->name, descriptor->nameLength, extra ? extra->bold : 0,
                             extra ? extra->italic : 0};
    return resolveDeviceFont(error, host->m_context, request);
}

// The toplevel is used just for a status with a nonzero kind. An allocation failure becomes error
// 1000, every other kind 2161.
void FontEngineHost::raiseEngineError(int32_t status, razuvez::Toplevel* toplevel)
{
    const ErrorKind kind = errorKindOf(status);
    if (int32_t(kind) == 0)
        return;
    toplevel->throwError(kind == ErrorKind::kAllocation ? kOutOfMemoryError : kFontEngineError);
}

FontObject* FontEngineHost::fallbackFont(razuvez::Toplevel* toplevel)
{
    int32_t status = 0;
    {
        std::lock_guard<std::mutex> hold(m_fallbackLock);
        if (!m_fallbackFont)
            status = makeFallbackFont();
    }
    raiseEngineError(status, toplevel);
    return m_fallbackFont;
}

// Runs with m_fallbackLock held. The source is kept when opening the font fails, so the next call
// reuses it and repeats just the opening.
int32_t FontEngineHost::makeFallbackFont()
{
    int32_t status = 0;
    if (!m_fallbackSource)
        m_fallbackSource = createBuiltinFontSource(&m_client, &status);
    if (!m_fallbackSource)
        return status;
    m_fallbackFont = openFontObject(&m_client, &status, m_fallbackSource, 0);
    if (!m_fallbackFont)
        return status;
    SCharacter* record = SCharacter::createRuntimeRecord(nullptr, 0, SCharacter::kFont, kDefineFont4);
    // The record points at the built-in data and at kFallbackBody without copying them, so both
    // arrays have to last as long as the record.
    record->data = kBuiltinFontData;
    record->dataLength = int32_t(kBuiltinFontLength);
    record->font.body = kFallbackBody;
    record->font.bodyLength = int32_t(sizeof kFallbackBody);
    record->font.fontFlags = kFontDataPresent;
    m_fallbackCharacter = record;
    m_fallbackFont->clientData = record;
    return status;
}

// Records are compared by address: fonts with records A, B, A leave A and B in the list, in order
// of first use. A font without a record is passed over.
void FontEngineHost::addFontOnce(std::vector<const SCharacter*>& list, const FontObject* font)
{
    if (!font || (font->source && font->source->kind() == FontSource::kDevice))
        return;
    const auto* record = static_cast<const SCharacter*>(font->clientData);
    if (record && std::find(list.begin(), list.end(), record) == list.end())
        list.push_back(record);
}

void FontEngineHost::memoryStatusChange(uint32_t, uint32_t to)
{
    if (to != TVgc::kFreeMemoryIfPossible)
        return;
    // If the lock is not acquired, this purge is dropped, not postponed; the caches then wait for
    // another status change.
    TextEngineLock hold(m_lock);
    if (hold.acquire(true))
        releaseCachedTables(m_context);
}

// The mask takes the turn modulo four, so 5 acts as 1 and -1 as 3. With origin (100, 50), rotation
// 1 takes the point (10, 0) to (100, 60), and rotation 3 takes it to (100, 40).
void rotateByQuarterTurns(int32_t originX, int32_t originY, int32_t rotation, int32_t x, int32_t y, int32_t* outX,
                          int32_t* outY)
{
    switch (rotation & 3) {
    case 0:
        *outX = originX + x;
        *outY = originY + y;
        break;
    case 1:
        *outX = originX - y;
        *outY = originY + x;
        break;
    case 2:
        *outX = originX - x;
        *outY = originY - y;
        break;
    default:
        *outX = originX + y;
        *outY = originY - x;
        break;
    }
}

} // namespace coreplayer

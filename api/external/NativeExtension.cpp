#include "api/external/NativeExtension.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/HashTable.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kExtensionBuckets = 64;

// Keyed by a copy of the id; the table owns both the copies and the records.
class ExtensionTable final : public HashTable {
public:
    ExtensionTable() : HashTable(kExtensionBuckets) {}
    ~ExtensionTable() override { removeAll(); }

protected:
    uint64_t hash(const void* key) const override
    {
        return std::hash<std::string_view>()(static_cast<const char*>(key));
    }
    bool keysEqual(const void* entryKey, const void* key) const override
    {
        return std::strcmp(static_cast<const char*>(entryKey), static_cast<const char*>(key)) == 0;
    }
    void releaseEntry(const void* key, void* value) override
    {
        delete[] static_cast<const char*>(key);
        delete static_cast<NativeExtension*>(value);
    }
};

char* copyOf(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

NativeExtension::NativeExtension(NativeExtensionNames names) : m_names(std::move(names)) {}

void NativeExtension::initializeContext(const char* contextType, ZREContext context, uint32_t* count,
                                        const ZREFunctionEntry** functions)
{
    if (m_contextInitializer)
        m_contextInitializer(m_extensionData, reinterpret_cast<const uint8_t*>(contextType), context, count,
                             functions);
}

void NativeExtension::finalizeContext(ZREContext context)
{
    if (m_contextFinalizer)
        m_contextFinalizer(context);
}

bool NativeExtension::initialize()
{
    if (ZREInitializer initializer = resolveInitializer())
        initializer(&m_extensionData, &m_contextInitializer, &m_contextFinalizer);
    return true;
}

bool NativeExtension::finalize()
{
    if (ZREFinalizer finalizer = resolveFinalizer())
        finalizer(m_extensionData);
    return true;
}

void NativeExtension::ensureInitialized()
{
    if (m_state != kNotInitialized)
        return;
    m_state = initialize() ? kInitialized : kInitializationFailed;
}

bool NativeExtensionRegistry::add(PlatformGlobals& globals, NativeExtension* extension)
{
    if (!globals.extensionTable()) {
        auto* table = new ExtensionTable();
        if (!globals.setExtensionTable(table))
            delete table;
    }
    HashTable* table = globals.extensionTable();
    void* existing = nullptr;
    if (table->lookup(extension->id().c_str(), &existing)) {
        delete extension;
        return false;
    }
    char* key = copyOf(extension->id());
    if (table->insert(key, extension))
        return true;
    delete[] key;
    delete extension;
    return false;
}

NativeExtension* NativeExtensionRegistry::find(PlatformGlobals& globals, const char* id)
{
    HashTable* table = globals.extensionTable();
    void* found = nullptr;
    if (!id || !table || !table->lookup(id, &found))
        return nullptr;
    return static_cast<NativeExtension*>(found);
}

} // namespace coreplayer::api

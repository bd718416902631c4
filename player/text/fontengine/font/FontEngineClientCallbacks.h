#pragma once

#include <cstdint>
#include <new>
#include <utility>

namespace fontengine {

// The host's table of memory and option services. Every callback receives the
// table's own address, so that a host embedding the table in a larger object
// finds that object again; the library never looks behind the four slots.
struct FontEngineClientCallbacks {
    void* (*allocate)(FontEngineClientCallbacks* client, uint64_t size);
    void* (*reallocate)(FontEngineClientCallbacks* client, void* block, uint64_t size);
    void (*free)(FontEngineClientCallbacks* client, void* block);
    int32_t (*queryOption)(FontEngineClientCallbacks* client, int32_t option); // may be null
};

// A null option slot means every option is off.
int32_t queryClientOption(FontEngineClientCallbacks* client, int32_t option);

// Objects are built in client memory and torn down through the same table.
template <class T, class... Args>
T* constructInClientMemory(FontEngineClientCallbacks* client, Args&&... args)
{
    void* memory = client->allocate(client, sizeof(T));
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void destroyInClientMemory(FontEngineClientCallbacks* client, T* object)
{
    if (!object)
        return;
    object->~T();
    client->free(client, object);
}

} // namespace fontengine

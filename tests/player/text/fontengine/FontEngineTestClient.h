/*
 * Static callbacks cast the client pointer they receive back to its TestClient, so the counters
 * and the map of live blocks belong to one object. Allocation and reallocation pass one shared
 * counter before they touch the heap, while freeing is not counted. Blocks still in the map at the
 * end are released by the destructor.
 */
#pragma once

// A client callback table for tests: counts what it hands out, can refuse
// the n-th request, and tells whether everything came back.

#include <cstdint>
#include <cstdlib>
#include <map>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"

namespace fontengine::test {

class TestClient : public FontEngineClientCallbacks {
public:
    TestClient()
        : FontEngineClientCallbacks{&TestClient::allocateBlock, &TestClient::reallocateBlock, &TestClient::freeBlock,
                                    nullptr}
    {
    }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;
    ~TestClient()
    {
        for (auto& [block, size] : m_live)
            std::free(block);
    }

    // Requests are numbered from 1; request n and no other fails.
    void failRequest(int64_t n) { m_failAt = n; }
    int64_t requests() const { return m_requests; }
    size_t liveBlocks() const { return m_live.size(); }

private:
    static TestClient* self(FontEngineClientCallbacks* client) { return static_cast<TestClient*>(client); }

    // Refused requests count too, and m_failAt at 0 matches nothing. After failRequest(2), request
    // 1 passes, 2 fails and 3 passes.
    bool refuses() { return ++m_requests == m_failAt; }

    static void* allocateBlock(FontEngineClientCallbacks* client, uint64_t size)
    {
        TestClient* c = self(client);
        if (c->refuses())
            return nullptr;
        // malloc(0) may return null, which would look like a refusal, so size 0 takes one byte.
        void* block = std::malloc(size ? size : 1);
        c->m_live[block] = size;
        return block;
    }

    static void* reallocateBlock(FontEngineClientCallbacks* client, void* old, uint64_t size)
    {
        TestClient* c = self(client);
        // A refusal leaves the old block live, so the caller must still free it.
        if (c->refuses())
            return nullptr;
        if (old)
            c->m_live.erase(old);
        void* block = std::realloc(old, size ? size : 1);
        c->m_live[block] = size;
        return block;
    }

    static void freeBlock(FontEngineClientCallbacks* client, void* block)
    {
        if (!block)
            return;
        self(client)->m_live.erase(block);
        std::free(block);
    }

    int64_t m_failAt = 0;
    int64_t m_requests = 0;
    std::map<void*, uint64_t> m_live;
};

} // namespace fontengine::test

#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/DomainMemoryProvider.h"
#include "vm/core/VmCoreFixture.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/RCObject.h"

namespace razuvez {

// A byte array as the domain memory sees one: a buffer that refuses
// subscribers while it is shorter than the minimum and tells its
// subscribers whenever the buffer changes.
class FakeByteArray final : public TVgc::RCObject, public DomainMemoryProvider {
public:
    static FakeByteArray* create(TVgc::GC* gc, size_t length) { return new (gc) FakeByteArray(length); }

    bool addSubscriber(DomainEnv* env) override
    {
        if (bytes.size() < DomainEnv::kMinimumMemorySize)
            return false;
        if (std::find(subscribers.begin(), subscribers.end(), env) == subscribers.end())
            subscribers.push_back(env);
        env->setDomainMemory(bytes.data(), uint32_t(bytes.size()));
        return true;
    }

    void removeSubscriber(DomainEnv* env) override
    {
        subscribers.erase(std::remove(subscribers.begin(), subscribers.end(), env), subscribers.end());
    }

    TVgc::RCObject* bufferOwner() override { return this; }

    void refreshSubscribers() override
    {
        for (DomainEnv* env : subscribers)
            env->setDomainMemory(bytes.data(), uint32_t(bytes.size()));
    }

    void resize(size_t length)
    {
        bytes.resize(length);
        refreshSubscribers();
    }

    std::vector<uint8_t> bytes;
    std::vector<DomainEnv*> subscribers;

private:
    explicit FakeByteArray(size_t length) : bytes(length) {}
};

// One domain environment on a root domain, rooted for the test.
class DomainMemoryFixture : public VmCoreFixture {
protected:
    void SetUp() override
    {
        VmCoreFixture::SetUp();
        root.emplace(gc, &held, sizeof held);
        held.env = DomainEnv::create(core, Domain::create(core, nullptr), nullptr);
        env = held.env;
    }

    void TearDown() override
    {
        root.reset();
        VmCoreFixture::TearDown();
    }

    FakeByteArray* byteArray(size_t length)
    {
        FakeByteArray* array = FakeByteArray::create(gc, length);
        held.arrays[held.arrayCount++] = array;
        return array;
    }

    // Rooted, so that nothing the test made is collected under it.
    struct Held {
        DomainEnv* env = nullptr;
        FakeByteArray* arrays[4] = {};
        size_t arrayCount = 0;
    };
    Held held;
    std::optional<TVgc::GCRoot> root;
    DomainEnv* env = nullptr;
};

} // namespace razuvez

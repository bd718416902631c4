#pragma once

// Base of every buffer, program and texture a device creates: identity,
// counted references with deletion deferred while a framebuffer holds the
// resource, and the kind that indexes the device's budgets. A resource
// outlives its device as an orphan when the device goes first.

#include <cstdint>

namespace coreplayer {

class Context3DDevice;

namespace device3d {

enum ResourceKind : int32_t {
    kKindNone = 0,
    kKindTexture = 1,
    kKindCubeTexture = 2,
    kKindProgram = 4,
    kKindIndexBuffer = 5,
    kKindVertexBuffer = 6,
    kKindRectangleTexture = 7,
    kKindVideoTexture = 8,
};

constexpr int32_t kResourceKinds = 9;

} // namespace device3d

class DeviceResource {
public:
    // Registers with the device, which gives the id.
    explicit DeviceResource(Context3DDevice* device);
    DeviceResource(const DeviceResource&) = delete;
    DeviceResource& operator=(const DeviceResource&) = delete;

    virtual void detach() { m_device = nullptr; }
    // Unregisters from the device.
    virtual ~DeviceResource();
    virtual int32_t kind() const { return device3d::kKindNone; }
    virtual bool isValid() const = 0;

    uint32_t id() const { return m_id; }
    uint32_t refCount() const { return m_refCount; }
    Context3DDevice* device() const { return m_device; }
    bool belongsTo(const Context3DDevice* device) const { return device && m_device == device; }

    void addRef() { ++m_refCount; }
    // The last release deletes the resource, or hands it to the device's
    // deferred deletions while a framebuffer still uses it.
    void release();
    // A new id before each upload (0 once detached).
    void restamp();

    // The budget its creator charged for a buffer, given back to the device
    // when the buffer goes (programs and textures keep their own charges).
    void setBudgetCharge(int32_t kind, uint64_t bytes)
    {
        m_chargedKind = kind;
        m_chargedBytes = bytes;
    }

    int32_t framebufferUses() const { return m_framebufferUses; }
    void addFramebufferUse() { ++m_framebufferUses; }
    void dropFramebufferUse() { --m_framebufferUses; }

private:
    uint32_t m_id = 0;
    uint32_t m_refCount = 1;
    Context3DDevice* m_device;
    int32_t m_framebufferUses = 0;
    int32_t m_chargedKind = device3d::kKindNone;
    uint64_t m_chargedBytes = 0;
};

// Swaps a counted slot to a new value; nothing changes for the same value.
template <typename Slot, typename Value>
void assignCounted(Slot*& slot, Value* value)
{
    if (slot == value)
        return;
    if (value)
        value->addRef();
    Slot* old = slot;
    slot = value;
    if (old)
        old->release();
}

template <typename Slot>
void releaseCounted(Slot*& slot)
{
    assignCounted(slot, static_cast<Slot*>(nullptr));
}

} // namespace coreplayer

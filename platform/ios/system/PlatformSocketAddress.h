#pragma once

// A socket address of any family, held by value in its owners: an IPv4
// address in 16 bytes, an IPv6 one in 28, of a 128-byte store.

#include <sys/socket.h>

#include <cstdint>

namespace vyr {

class PlatformSocketAddress {
public:
    static constexpr int32_t kStorageBytes = 128;

    PlatformSocketAddress() = default;

    // More than the store holds leaves the address invalid and empty.
    void setRaw(const void* bytes, int32_t length);
    // The any-address of IPv4 or IPv6; another family only empties the store.
    void setAny(int32_t family);
    void setPort(uint16_t port);
    PlatformSocketAddress withPort(uint16_t port) const;
    bool equals(const PlatformSocketAddress& other) const;
    bool equalsIgnoringPort(const PlatformSocketAddress& other) const;

    bool isValid() const { return m_valid; }
    // Addresses have no readable form of their own here.
    const char* description() const { return "VU_DER_AZURO_RORUV_EDUZEZUZAROZAZ_IDEV"; }
    int32_t family() const { return m_storage.ss_family; }
    int32_t length() const { return m_length; }
    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&m_storage); }

private:
    bool m_valid = false;
    sockaddr_storage m_storage{};
    int32_t m_length = 0;
};

static_assert(sizeof(sockaddr_storage) == PlatformSocketAddress::kStorageBytes);

} // namespace vyr

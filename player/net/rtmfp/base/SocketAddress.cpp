/*
 * Stores an IPv4 or IPv6 address as a sockaddr image in m_storage and converts it to and from
 * system sockaddrs, the compact wire form and text. Byte 0 of the image holds the length, byte 1
 * the class's own family number and bytes 2 and 3 the port in network order; the address starts at
 * byte 4 for IPv4 and byte 8 for IPv6. Equality and both hashes use just the family, port and
 * address, so other sockaddr fields do not tell two addresses apart. The key comparator at the end
 * lets addresses serve as map keys by content.
 */
#include "player/net/rtmfp/base/SocketAddress.h"

#include <netinet/in.h>

#include <cstdio>
#include <cstring>

#include "player/net/rtmfp/base/ByteBuffer.h"

namespace coreplayer::rtmfp {
namespace {

// The 12 bytes in front of an IPv4 address in its IPv4-mapped IPv6 form, as in ::ffff:1.2.3.4.
constexpr uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

// The sizes of sockaddr_in and sockaddr_in6; 0 marks a family that is not handled.
uint8_t lengthOf(uint8_t family) { return family == SocketAddress::kFamilyIPv4 ? 16 : family == SocketAddress::kFamilyIPv6 ? 28 : 0; }

const SocketAddress* addressOf(const void* key)
{
    // Keys travel as RefObject pointers, so the void pointer must go back through that type before
    // the downcast.
    return static_cast<const SocketAddress*>(static_cast<const RefObject*>(key));
}

// "::" in place of the longest run of zero groups (the first of equal ones;
// one group alone is no run), the rest in lower-case hexadecimal; the
// mapped and the old compatible forms end in dotted decimal.
int formatIPv6(char* out, const uint8_t* address)
{
    uint16_t groups[8];
    for (int i = 0; i < 8; ++i)
        groups[i] = uint16_t(address[2 * i] << 8 | address[2 * i + 1]);
    int runStart = -1, runLength = 0;
    for (int i = 0; i < 8;) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && groups[j] == 0)
            ++j;
        // The strict comparison keeps the first of equally long runs. In 1:0:0:2:3:0:0:4 the zeros
        // after the 1 are shortened and the later pair is written out.
        if (j - i > runLength && j - i > 1) {
            runStart = i;
            runLength = j - i;
        }
        i = j;
    }
    // A run of exactly 6 leaves a nonzero group 6, which gives the compatible form, such as
    // ::1.2.3.4. The address ::1 has a run of 7 and stays hexadecimal.
    const bool dotted = runStart == 0 && (runLength == 6 || (runLength == 5 && groups[5] == 0xFFFF));
    const int hexGroups = dotted ? 6 : 8;
    int written = 0;
    for (int i = 0; i < hexGroups; ++i) {
        if (i == runStart) {
            written += std::sprintf(out + written, "::");
            // Together with the loop's own increment, this moves to the first group after the run.
            i += runLength - 1;
            continue;
        }
        // No colon is written right after the run, because "::" already separates the groups
        // there.
        if (i > 0 && i != runStart + runLength)
            out[written++] = ':';
        written += std::sprintf(out + written, "%x", groups[i]);
    }
    if (dotted) {
        // In the mapped form the group ffff comes between the run and the decimal part and needs a
        // colon after it; in the compatible form "::" has just been written.
        if (runStart + runLength < 6)
            out[written++] = ':';
        written += std::sprintf(out + written, "%u.%u.%u.%u", address[12], address[13], address[14], address[15]);
    }
    out[written] = 0;
    return written;
}

} // namespace

uint32_t SocketAddress::sockaddrLength() const { return lengthOf(family()); }

uint32_t SocketAddress::addressLength() const
{
    return family() == kFamilyIPv4 ? 4 : family() == kFamilyIPv6 ? 16 : 0;
}

const uint8_t* SocketAddress::addressBytes() const
{
    return family() == kFamilyIPv4 ? m_storage + 4 : family() == kFamilyIPv6 ? m_storage + 8 : nullptr;
}

// The port is put together byte by byte from network order, so the result does not depend on the
// host's byte order.
uint16_t SocketAddress::port() const { return supported() ? uint16_t(m_storage[2] << 8 | m_storage[3]) : 0; }

bool SocketAddress::setPort(uint16_t port)
{
    if (!supported())
        return false;
    m_storage[2] = uint8_t(port >> 8);
    m_storage[3] = uint8_t(port);
    return true;
}

// Wipes the whole image, port and address included, so callers that want to keep either must save
// it first.
void SocketAddress::clearFor(uint8_t family)
{
    std::memset(m_storage, 0, sizeof m_storage);
    m_storage[0] = lengthOf(family);
    m_storage[1] = family;
}

bool SocketAddress::setFromSockaddr(const sockaddr* address)
{
    if (!address)
        return false;
    const sa_family_t systemFamily = address->sa_family;
    const uint8_t family = systemFamily == AF_INET ? kFamilyIPv4 : systemFamily == AF_INET6 ? kFamilyIPv6 : 0;
    if (!family)
        return false;
    // The copy brings the system's family field with it, whose number and layout differ between
    // platforms. Bytes 0 and 1 are then overwritten with the length and the class's own family
    // number.
    std::memcpy(m_storage, address, lengthOf(family));
    m_storage[0] = lengthOf(family);
    m_storage[1] = family;
    return true;
}

bool SocketAddress::copySockaddr(sockaddr* destination, socklen_t* length) const
{
    const uint32_t size = sockaddrLength();
    // Fails without writing anything when the buffer is too small. A null destination still
    // reports the required size, provided that *length is large enough.
    if (!size || !length || *length < size)
        return false;
    if (destination) {
        std::memcpy(destination, m_storage, size);
        // The stored family number is replaced by the one this platform uses.
        destination->sa_family = family() == kFamilyIPv4 ? AF_INET : AF_INET6;
    }
    *length = socklen_t(size);
    return true;
}

bool SocketAddress::copyFrom(const SocketAddress* other)
{
    if (!other || !other->supported())
        return false;
    std::memcpy(m_storage, other->m_storage, sizeof m_storage);
    return true;
}

bool SocketAddress::setFamily(uint8_t family, bool convert)
{
    if (family != kFamilyIPv4 && family != kFamilyIPv6)
        return false;
    if (family == this->family())
        return true;
    // Port and address are saved before clearFor erases them.
    const uint16_t keptPort = port();
    uint8_t address[16] = {};
    if (convert) {
        if (family == kFamilyIPv6 && this->family() == kFamilyIPv4) {
            std::memcpy(address, kMappedPrefix, 12);
            std::memcpy(address + 12, addressBytes(), 4);
        } else if (family == kFamilyIPv4 && this->family() == kFamilyIPv6 &&
                   std::memcmp(addressBytes(), kMappedPrefix, 12) == 0) {
            std::memcpy(address, addressBytes() + 12, 4);
        } else {
            return false;
        }
    }
    clearFor(family);
    std::memcpy(const_cast<uint8_t*>(addressBytes()), address, addressLength());
    setPort(keptPort);
    return true;
}

uint32_t SocketAddress::toWire(uint8_t* destination) const
{
    if (!supported()) {
        std::memset(destination, 0, 7);
        return 7;
    }
    const uint32_t length = addressLength();
    // The top bit of the first byte tells IPv6 from IPv4, and the low two bits carry the origin.
    // Address and port follow, making 7 or 19 bytes in all.
    destination[0] = uint8_t((family() == kFamilyIPv6 ? 0x80 : 0) | (m_origin & 3));
    std::memcpy(destination + 1, addressBytes(), length);
    destination[1 + length] = m_storage[2];
    destination[2 + length] = m_storage[3];
    return 3 + length;
}

uint32_t SocketAddress::fromWire(const uint8_t* start, const uint8_t* end)
{
    // Without an end pointer no real bound is known, so the caller must guarantee that the whole
    // entry can be read.
    const uint64_t available = end ? uint64_t(end - start) : kMaxWireLength;
    if (!start || available < 1)
        return 0;
    const bool ipv6 = start[0] & 0x80;
    const uint32_t length = ipv6 ? 19 : 7;
    // The length is checked before anything is stored, so a truncated entry returns 0 and leaves
    // the address unchanged.
    if (available < length)
        return 0;
    clearFor(ipv6 ? kFamilyIPv6 : kFamilyIPv4);
    m_origin = start[0] & 3;
    // The entry length less the flag byte and the two port bytes is the address length, 4 or 16.
    std::memcpy(const_cast<uint8_t*>(addressBytes()), start + 1, length - 3);
    m_storage[2] = start[length - 2];
    m_storage[3] = start[length - 1];
    return length;
}

uint32_t SocketAddress::toText(char* buffer, uint32_t options) const
{
    if (!buffer || !supported())
        return 0;
    const uint8_t* address = addressBytes();
    const bool withPort = !(options & kAddressOnly);
    int written = 0;
    if (family() == kFamilyIPv4) {
        written = std::sprintf(buffer, "%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
    } else {
        // The brackets keep the port's colon apart from those of the address, so they are left out
        // along with the port.
        if (withPort)
            buffer[written++] = '[';
        written += formatIPv6(buffer + written, address);
        if (withPort)
            buffer[written++] = ']';
    }
    if (withPort)
        written += std::sprintf(buffer + written, ":%u", port());
    buffer[written] = 0;
    return uint32_t(written);
}

// Builds the input for both hashes. The length byte stays zero, and so do the IPv6 flow and scope
// fields, because equals ignores them and equal addresses must hash alike.
uint32_t SocketAddress::canonicalImage(uint8_t image[28]) const
{
    std::memset(image, 0, 28);
    if (!supported())
        return 0;
    image[1] = family();
    image[2] = m_storage[2];
    image[3] = m_storage[3];
    if (family() == kFamilyIPv4) {
        std::memcpy(image + 4, addressBytes(), 4);
        return 16;
    }
    std::memcpy(image + 8, addressBytes(), 16);
    return 28;
}

uint32_t SocketAddress::hash() const
{
    uint8_t image[28];
    return contentHash(image, canonicalImage(image));
}

bool SocketAddress::equals(const SocketAddress* other) const
{
    // An unsupported address equals nothing, not even itself. Once the families match, both
    // addresses have the same length to compare.
    return other && supported() && family() == other->family() && port() == other->port() &&
           std::memcmp(addressBytes(), other->addressBytes(), addressLength()) == 0;
}

// Returns a new list that the caller must release, or null for a missing array with a nonzero
// count. Null entries and unsupported families are skipped, so the list can be shorter than count.
SlotList* addressListFromSockaddrs(const sockaddr* const* addresses, uint32_t count)
{
    if (!addresses && count > 0)
        return nullptr;
    auto* list = new SlotList(&retainIfSet, &releaseSlotValue);
    for (uint32_t i = 0; i < count; ++i) {
        auto* address = new SocketAddress;
        if (address->setFromSockaddr(addresses[i]))
            list->append(address);
        // The list has retained the address for itself, so this drops the creation reference; for
        // a skipped entry it is the last one.
        address->release();
    }
    return list;
}

bool SocketAddressKeyComparator::equal(const void* a, const void* b) const { return addressOf(a)->equals(addressOf(b)); }

uint64_t SocketAddressKeyComparator::keyedHash(const void* key) const
{
    uint8_t image[28];
    // Hashes the same image as hash() does, so keys that compare equal also hash equal here.
    return hashBytes(image, addressOf(key)->canonicalImage(image));
}

} // namespace coreplayer::rtmfp

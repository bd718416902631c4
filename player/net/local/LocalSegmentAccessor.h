#pragma once

// The layout of the local connections' shared segment and the operations
// on it: one message slot and a table of registered listener names. Every
// operation takes the segment's lock around its work and does nothing when
// the lock cannot be had; the lock, recursive per thread, and the tick
// clock it reads belong to the segment's owner.
//
// Layout (32-bit words in the machine's order): valid marker, a word
// written as 1, the pending message's time in ticks, its length (0 = the
// slot is free), 40960 message bytes, then the name table to the end: NUL-
// terminated strings closed by an empty one, each registration the name,
// "::" and a version character, "::" and the character '1' + sandbox type.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace coreplayer {

class LocalSegmentLock {
public:
    virtual ~LocalSegmentLock() = default;
    // False when the lock could not be had.
    virtual bool lock() = 0;
    virtual void unlock() = 0;
    // The tick count (1/60 s) read at the outermost lock.
    virtual uint32_t now() = 0;
};

class LocalSegmentAccessor {
public:
    static constexpr size_t kSegmentBytes = 64528;
    static constexpr size_t kMessageOffset = 16;
    static constexpr size_t kMessageBytes = 40960;
    static constexpr size_t kTableOffset = kMessageOffset + kMessageBytes;
    static constexpr size_t kTableBytes = kSegmentBytes - kTableOffset;
    static constexpr uint32_t kTimeoutTicks = 300;
    // Sender kinds: 3 matches every registration.
    static constexpr int32_t kAnyKind = 3;

    enum PostResult : int32_t { kNotPosted = 0, kPosted = 1, kRefused = 2 };

    explicit LocalSegmentAccessor(LocalSegmentLock& lock) : m_lock(lock) {}

    // With initialise: marker 1, the next word 1, no message, no names.
    void attach(uint8_t* memory, bool initialise);
    bool isValid() const;

    // 0 without a registration for that sender kind; 1 for a name without
    // its "::" strings.
    int32_t listenerVersion(const std::string& name, int32_t kind);
    bool addName(const std::string& name, int32_t kind, int32_t sandboxType, char version);
    bool removeName(const std::string& name, int32_t kind);
    // Registered names beginning and ending so, ignoring case.
    std::vector<std::string> listNames(const std::string& prefix, const std::string& suffix);

    std::optional<std::string> readTargetName(size_t bufferSize = 1024);
    PostResult postMessage(const uint8_t* bytes, size_t length, int32_t senderSwfVersion, int32_t expectedVersion,
                           int32_t senderKind);
    void clearMessage();
    bool expireMessage();
    std::optional<std::vector<uint8_t>> peekMessage();

private:
    class Held;
    uint32_t word(size_t offset) const;
    void setWord(size_t offset, uint32_t value);
    char* table() const { return reinterpret_cast<char*>(m_memory + kTableOffset); }
    // The offset in the table of the matching name, else of the terminator.
    size_t find(const std::string& name, int32_t kind) const;
    size_t tableEnd() const;
    // The slot's length when it holds a message; a length out of range
    // (written by something else) frees the slot.
    uint32_t pendingLength();
    int32_t versionAt(size_t at) const;
    std::optional<std::string> targetName(size_t bufferSize);
    bool removeLocked(const std::string& name, int32_t kind);

    LocalSegmentLock& m_lock;
    uint8_t* m_memory = nullptr;
};

} // namespace coreplayer

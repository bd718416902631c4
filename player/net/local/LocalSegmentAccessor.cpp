#include "player/net/local/LocalSegmentAccessor.h"

#include <strings.h>

#include <cstring>

namespace coreplayer {

namespace {

constexpr size_t kTimeOffset = 8;
constexpr size_t kLengthOffset = 12;

bool isMarkerString(const char* text)
{
    return text[0] == ':' && text[1] == ':';
}

bool hasEndNoCase(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && strcasecmp(text.c_str() + text.size() - tail.size(), tail.c_str()) == 0;
}

} // namespace

// The lock for one operation's scope.
class LocalSegmentAccessor::Held {
public:
    explicit Held(LocalSegmentAccessor& accessor) : m_lock(accessor.m_lock)
    {
        m_held = accessor.m_memory && m_lock.lock();
    }
    ~Held()
    {
        if (m_held)
            m_lock.unlock();
    }
    explicit operator bool() const { return m_held; }

private:
    LocalSegmentLock& m_lock;
    bool m_held = false;
};

void LocalSegmentAccessor::attach(uint8_t* memory, bool initialise)
{
    m_memory = memory;
    if (!memory || !initialise)
        return;
    setWord(0, 1);
    setWord(4, 1);
    setWord(kTimeOffset, 0);
    setWord(kLengthOffset, 0);
    table()[0] = '\0';
}

bool LocalSegmentAccessor::isValid() const
{
    return m_memory && word(0) == 1;
}

uint32_t LocalSegmentAccessor::word(size_t offset) const
{
    uint32_t value;
    std::memcpy(&value, m_memory + offset, sizeof value);
    return value;
}

void LocalSegmentAccessor::setWord(size_t offset, uint32_t value)
{
    std::memcpy(m_memory + offset, &value, sizeof value);
}

// Each string is bounded by the table: one another program left without
// its NUL ends at the table's end.
size_t LocalSegmentAccessor::tableEnd() const
{
    size_t at = 0;
    while (at < kTableBytes && table()[at])
        at += strnlen(table() + at, kTableBytes - at) + 1;
    return at < kTableBytes ? at : kTableBytes - 1;
}

size_t LocalSegmentAccessor::find(const std::string& name, int32_t kind) const
{
    const char* names = table();
    size_t at = 0;
    while (at < kTableBytes && names[at]) {
        const size_t length = strnlen(names + at, kTableBytes - at);
        const size_t next = at + length + 1;
        if (length == name.size() && strncasecmp(names + at, name.c_str(), length) == 0) {
            const size_t third = next < kTableBytes ? next + strnlen(names + next, kTableBytes - next) + 1 : kTableBytes;
            if (next + 2 >= kTableBytes || !isMarkerString(names + next) || third + 2 >= kTableBytes
                || !isMarkerString(names + third))
                return at;
            const char sandbox = names[third + 2];
            const bool skipped = (kind == 1 && (sandbox == '1' || sandbox == '3')) || ((kind == 0 || kind == 2) && sandbox == '2');
            if (!skipped)
                return at;
        }
        at = next;
    }
    return at < kTableBytes ? at : kTableBytes - 1;
}

int32_t LocalSegmentAccessor::versionAt(size_t at) const
{
    const char* names = table();
    if (!names[at])
        return 0;
    const size_t next = at + strnlen(names + at, kTableBytes - at) + 1;
    if (next + 2 < kTableBytes && isMarkerString(names + next))
        return names[next + 2] - '0';
    return 1;
}

int32_t LocalSegmentAccessor::listenerVersion(const std::string& name, int32_t kind)
{
    Held held(*this);
    return held ? versionAt(find(name, kind)) : 0;
}

bool LocalSegmentAccessor::addName(const std::string& name, int32_t kind, int32_t sandboxType, char version)
{
    Held held(*this);
    if (!held || name.empty())
        return false;
    if (table()[find(name, kind)])
        return false;
    const size_t at = tableEnd();
    if (at + name.size() + 10 > kTableBytes)
        return false;
    char* out = table() + at;
    std::memcpy(out, name.c_str(), name.size() + 1);
    out += name.size() + 1;
    const char entry[] = {':', ':', version, '\0', ':', ':', char('1' + sandboxType), '\0', '\0'};
    std::memcpy(out, entry, sizeof entry);
    return true;
}

bool LocalSegmentAccessor::removeLocked(const std::string& name, int32_t kind)
{
    char* names = table();
    const size_t at = find(name, kind);
    if (!names[at])
        return false;
    size_t end = at + strnlen(names + at, kTableBytes - at) + 1;
    for (int marker = 0; marker < 2 && end + 2 < kTableBytes && isMarkerString(names + end); ++marker)
        end += strnlen(names + end, kTableBytes - end) + 1;
    const size_t last = tableEnd() + 1;
    std::memmove(names + at, names + end, last > end ? last - end : 1);
    if (last <= end)
        names[at] = '\0';
    return true;
}

bool LocalSegmentAccessor::removeName(const std::string& name, int32_t kind)
{
    Held held(*this);
    return held && removeLocked(name, kind);
}

std::vector<std::string> LocalSegmentAccessor::listNames(const std::string& prefix, const std::string& suffix)
{
    std::vector<std::string> names;
    Held held(*this);
    if (!held)
        return names;
    const char* table = this->table();
    for (size_t at = 0; at < kTableBytes && table[at];) {
        const std::string text(table + at, strnlen(table + at, kTableBytes - at));
        at += text.size() + 1;
        if (text[0] == ':' || (text.size() > 1 && text[1] == ':'))
            continue;
        if (strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0 && hasEndNoCase(text, suffix))
            names.push_back(text);
    }
    return names;
}

uint32_t LocalSegmentAccessor::pendingLength()
{
    const uint32_t length = word(kLengthOffset);
    if (length > kMessageBytes) {
        // Not a length this system writes: the slot is taken as corrupt.
        setWord(kTimeOffset, 0);
        setWord(kLengthOffset, 0);
        return 0;
    }
    return length;
}

std::optional<std::string> LocalSegmentAccessor::targetName(size_t bufferSize)
{
    const uint32_t length = pendingLength();
    const uint8_t* message = m_memory + kMessageOffset;
    if (length <= 1 || (message[0] != 0x02 && message[0] != 0x0C))
        return std::nullopt;
    const size_t header = message[0] == 0x02 ? 3 : 5;
    if (length < header)
        return std::nullopt;
    uint64_t size = 0;
    for (size_t i = 1; i < header; ++i)
        size = size << 8 | message[i];
    if (size + header > length || size + 1 > bufferSize)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(message + header), size_t(size));
}

std::optional<std::string> LocalSegmentAccessor::readTargetName(size_t bufferSize)
{
    Held held(*this);
    if (!held)
        return std::nullopt;
    return targetName(bufferSize);
}

LocalSegmentAccessor::PostResult LocalSegmentAccessor::postMessage(const uint8_t* bytes, size_t length,
                                                                   int32_t senderSwfVersion, int32_t expectedVersion,
                                                                   int32_t senderKind)
{
    Held held(*this);
    if (!held || pendingLength() != 0 || length == 0 || length > kMessageBytes)
        return kNotPosted;
    setWord(kTimeOffset, m_lock.now());
    setWord(kLengthOffset, uint32_t(length));
    std::memcpy(m_memory + kMessageOffset, bytes, length);
    const std::optional<std::string> target = targetName(1024);
    if (!target)
        return kPosted;
    const int32_t version = versionAt(find(*target, senderKind));
    if (version == 0) {
        clearMessage();
        return kRefused;
    }
    if (senderSwfVersion >= 9 && version != expectedVersion) {
        if (senderSwfVersion >= 11)
            clearMessage();
        return kRefused;
    }
    return kPosted;
}

void LocalSegmentAccessor::clearMessage()
{
    Held held(*this);
    if (!held)
        return;
    setWord(kTimeOffset, 0);
    setWord(kLengthOffset, 0);
}

bool LocalSegmentAccessor::expireMessage()
{
    Held held(*this);
    if (!held || pendingLength() == 0)
        return false;
    if (int32_t(m_lock.now() - word(kTimeOffset)) <= int32_t(kTimeoutTicks))
        return false;
    if (const std::optional<std::string> target = targetName(1024)) {
        while (removeLocked(*target, kAnyKind)) {
        }
    }
    clearMessage();
    return true;
}

std::optional<std::vector<uint8_t>> LocalSegmentAccessor::peekMessage()
{
    Held held(*this);
    if (!held)
        return std::nullopt;
    const uint32_t length = pendingLength();
    if (length == 0)
        return std::nullopt;
    const uint8_t* message = m_memory + kMessageOffset;
    return std::vector<uint8_t>(message, message + length);
}

} // namespace coreplayer

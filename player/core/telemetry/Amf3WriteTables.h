#pragma once

// The writer's view of the stream's references: the index each string,
// traits description and object got when it was first written. The
// string and traits tables last the session; the object table one
// top-level value.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace coreplayer {

class Amf3RefObject;
class Amf3Traits;

class Amf3WriteTables {
public:
    Amf3WriteTables();
    virtual ~Amf3WriteTables();
    Amf3WriteTables(const Amf3WriteTables&) = delete;
    Amf3WriteTables& operator=(const Amf3WriteTables&) = delete;

    virtual void addString(const char* text);
    virtual void addStringN(const char* bytes, size_t length);
    virtual void addTraits(const Amf3Traits* traits);
    virtual void addObject(Amf3RefObject* object);
    void skipString() { ++m_nextString; }
    void skipTraits() { ++m_nextTraits; }
    void skipObject() { ++m_nextObject; }
    // The stored index, or -1.
    virtual int32_t findString(std::string_view text);
    virtual int32_t findTraits(const Amf3Traits* traits);
    virtual int32_t findObject(Amf3RefObject* object);
    void clearStrings();
    void clearTraits();
    virtual void clearObjects();
    void clearAll();
    size_t memorySize() const;

    int32_t stringCount() const { return int32_t(m_strings.size()); }
    size_t stringBytes() const { return m_stringBytes; }

protected:
    // Transparent, so that a lookup hashes the caller's text without a copy.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const;
    };
    struct IdentityHash {
        size_t operator()(const void* key) const;
    };
    int32_t storeString(std::string text);
    int32_t storeObject(Amf3RefObject* object);

    std::unordered_map<std::string, int32_t, TextHash, std::equal_to<>> m_strings;
    std::unordered_map<const void*, int32_t, IdentityHash> m_traits;
    std::unordered_map<const void*, int32_t, IdentityHash> m_objects;
    int32_t m_nextString = 0;
    int32_t m_nextTraits = 0;
    int32_t m_nextObject = 0;
    size_t m_stringBytes = 0;
};

} // namespace coreplayer

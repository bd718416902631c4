#pragma once

// The reader's view of the stream's references: what each index it has
// read stands for. Marks and rollback make reading a top-level value all
// or nothing: what a value cut short taught the tables is forgotten.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/core/telemetry/Amf3Object.h"

namespace coreplayer {

class Amf3ReadTables {
public:
    Amf3ReadTables() = default;
    virtual ~Amf3ReadTables();
    Amf3ReadTables(const Amf3ReadTables&) = delete;
    Amf3ReadTables& operator=(const Amf3ReadTables&) = delete;

    void addString(const char* text) { m_strings.emplace_back(text); }
    void addStringN(const char* bytes, size_t length) { m_strings.emplace_back(bytes, length); }
    void addTraits(std::unique_ptr<Amf3Traits> traits);
    // The table holds a reference on the object.
    virtual void addObject(Amf3RefObject* object);
    // The string's text, valid until the table changes, or null outside.
    const std::string* getString(int32_t index) const;
    const Amf3Traits* getTraits(int32_t index) const;
    Amf3RefObject* getObject(int32_t index) const;

    void mark();
    void rollback();
    void clearObjects();
    void clearStrings() { m_strings.clear(); }
    void clearTraits() { m_traits.clear(); }
    void clearAll();
    size_t memorySize() const;

    int32_t objectCount() const { return int32_t(m_objects.size()); }

protected:
    // Appends an object on which a reference is already taken.
    void appendObject(Amf3RefObject* object) { m_objects.push_back(object); }

private:
    void releaseObjectsFrom(size_t first);

    std::vector<std::string> m_strings;
    std::vector<std::unique_ptr<Amf3Traits>> m_traits;
    std::vector<Amf3RefObject*> m_objects;
    size_t m_stringMark = 0;
    size_t m_traitsMark = 0;
    size_t m_objectMark = 0;
};

// The read side of an array's tables: what its writer stores, with the
// inline kind of reference.
class Amf3LinkedReadTables : public Amf3ReadTables {
public:
    void addObject(Amf3RefObject* object) override;
};

} // namespace coreplayer

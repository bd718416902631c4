#pragma once

// The write side of an array's tables: every string and object it is asked
// for is found, added when new, and handed to the linked read side, so
// that the array's own reader resolves the references its writer made to
// the same texts and the same live objects.

#include "player/core/telemetry/Amf3WriteTables.h"

namespace coreplayer {

class Amf3LinkedReadTables;

class Amf3LinkedWriteTables : public Amf3WriteTables {
public:
    explicit Amf3LinkedWriteTables(Amf3LinkedReadTables& readTables) : m_read(readTables) {}
    ~Amf3LinkedWriteTables() override;

    void addString(const char* text) override;
    void addStringN(const char* bytes, size_t length) override;
    // Holds a reference on the object.
    void addObject(Amf3RefObject* object) override;
    // Never -1: an absent key is added and its new index given.
    int32_t findString(std::string_view text) override;
    int32_t findObject(Amf3RefObject* object) override;
    void clearObjects() override;

private:
    void releaseObjects();

    Amf3LinkedReadTables& m_read;
};

} // namespace coreplayer

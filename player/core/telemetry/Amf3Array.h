#pragma once

// An array value of the telemetry stream, kept encoded: a dense stream of
// its elements and an associative stream of name and value pairs, over a
// private context whose linked tables make every string and object stored
// a reference that the array's own reader resolves to the same text and
// the same live object. Copying an array out re-encodes it without a tree
// of values. An array that is not flagged as one holds a single value (an
// element of an object vector, or a non-array value read as an array).

#include <cstdint>
#include <string>

#include "player/core/telemetry/Amf3CodecContext.h"
#include "player/core/telemetry/Amf3LinkedWriteTables.h"
#include "player/core/telemetry/Amf3MemoryStream.h"
#include "player/core/telemetry/Amf3ReadTables.h"

namespace coreplayer {

class Amf3DynamicSource;

class Amf3Array : public Amf3RefObject {
public:
    // The private context shares the given one's registry and dictionary
    // factory (none: an empty context).
    Amf3Array(const Amf3CodecContext* context, bool isArray);
    ~Amf3Array() override;
    int32_t kind() const override { return 9; }

    bool isArray() const { return m_isArray; }
    int32_t denseCount() const;
    uint32_t associativeCount() const { return m_associativeCount; }
    Amf3MemoryStream& dense() { return m_dense; }
    Amf3MemoryStream& associative() { return m_associative; }
    TelemetryAmf3Reader& denseReader() { return m_dense.reader(); }
    TelemetryAmf3Writer& denseWriter() { return m_dense.writer(); }
    TelemetryAmf3Reader& associativeReader() { return m_associative.reader(); }
    TelemetryAmf3Writer& associativeWriter() { return m_associative.writer(); }

    // The next associative name, or null after the last (the next call
    // starts from the first again).
    const char* nextAssociativeName();
    void appendAssociative(Amf3DynamicSource& source);

private:
    Amf3LinkedReadTables m_readTables;
    Amf3LinkedWriteTables m_writeTables{m_readTables};
    Amf3ClassRegistry m_ownRegistry;
    Amf3CodecContext m_context;
    Amf3MemoryStream m_dense{&m_context};
    Amf3MemoryStream m_associative{&m_context};
    uint32_t m_associativeCount = 0;
    bool m_isArray;
    std::string m_currentName;
};

} // namespace coreplayer

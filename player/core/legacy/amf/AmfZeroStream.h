#pragma once

// AMF0 over older-engine values: one object either writes (its stream
// grows a buffer) or reads (its stream wraps the caller's bytes). Numbers,
// booleans, strings (a 32-bit length from 65536 UTF-8 bytes), null,
// undefined, objects, ECMA and strict arrays, dates with their time-zone
// word, XML documents and references to objects met before in the same
// message; shared-object data with its sync bytes and the dirty records of
// remote shared objects.
//
// References are 16 bits: objects past the 65536th of a message are written
// whole each time. Nesting deeper than 1024 objects sets the stream's error
// both ways, so that neither a hostile file nor a script's chain can run
// the stack out; a writer with an error has produced nothing to keep.

#include <cstdint>
#include <string>

#include "player/core/legacy/amf/AmfDataStream.h"
#include "player/core/player/ScriptAtom.h"
#include "vm/gc/GCList.h"

namespace coreplayer {

class CorePlayer;
class ScriptObject;
class StringRep16;

// What the codec reads and writes of a shared object: the object whose
// "data" variable holds the shared data, its counter, its flag byte (bit 2
// leaves the sync bytes out) and its mark of unsynchronised changes.
struct AmfSharedObjectFields {
    static constexpr uint8_t kNoSyncBytes = 4;

    ScriptObject* object = nullptr;
    uint32_t counter = 0;
    uint8_t flags = 0;
    bool hasUnsyncedChanges = false;
};

class AmfZeroStream {
public:
    static constexpr int32_t kMaxDepth = 1024;
    static constexpr uint32_t kMaxReferences = 65536;
    // The record markers of dirty records.
    static constexpr uint8_t kChangeRecord = 3;
    static constexpr uint8_t kRemovalRecord = 10;

    // A writer.
    AmfZeroStream(CorePlayer& player, bool strictArrays);
    // A reader over bytes that outlive it.
    AmfZeroStream(CorePlayer& player, const uint8_t* bytes, int32_t length, bool strictArrays);
    virtual ~AmfZeroStream();
    AmfZeroStream(const AmfZeroStream&) = delete;
    AmfZeroStream& operator=(const AmfZeroStream&) = delete;

    AmfDataStream& stream() { return m_stream; }
    bool error() const { return m_stream.error(); }
    // Every object numbered in this message forgets its number.
    void flushReferences();

    // The marker written.
    uint8_t writeValue(ScriptAtom value, bool flush);
    uint8_t writeNamedValue(StringRep16* name, ScriptAtom value, bool flush);
    // The marker read; value is a counted slot the caller clears. A marker
    // above 17 is answered without reading a value.
    uint8_t readValue(ScriptAtom& value);
    // name: the interned name read (undefined for the empty one).
    uint8_t readNamedValue(ScriptAtom& name, ScriptAtom& value);

    bool writeSharedObjectData(AmfSharedObjectFields& shared, bool flush);
    void readSharedObjectData(AmfSharedObjectFields& shared, int32_t end, bool flush);
    bool writeDirtyRecords(AmfSharedObjectFields& shared, bool flush);

protected:
    // Marker 17: script-VM objects travel in AMF3, which a subclass speaks.
    virtual void transferVmObject(ScriptObject*) {}

private:
    uint8_t markerOf(ScriptAtom value);
    ScriptObject* registeredClassOf(ScriptObject* object);
    void writeName(StringRep16* name);
    void writeMarked(ScriptAtom value, uint8_t marker);
    void writeObject(ScriptObject* object, uint8_t marker);
    void writeMembers(ScriptObject* object);
    void writeDate(ScriptObject* date);
    void writeXml(ScriptObject* document);
    void numberObject(ScriptObject* object);
    std::string textOf(ScriptAtom value);

    ScriptAtom readName();
    uint8_t readMarked(uint8_t marker, ScriptAtom& value);
    void readObject(uint8_t marker, ScriptAtom& value);
    void readMembers(ScriptObject* object);
    ScriptObject* classOfReadObject(ScriptObject* object, uint8_t marker, const std::string& className);
    void construct(ScriptObject* object, ScriptObject* classObject);
    void readDate(ScriptAtom& value);
    void readXml(ScriptAtom& value);
    ScriptAtom stringOf(const std::string& bytes);
    static void store(ScriptAtom& slot, ScriptAtom value);

    CorePlayer& m_player;
    AmfDataStream m_stream;
    bool m_strictArrays;
    int32_t m_depth = 0;
    // The objects numbered in this message, by number; the codec lives on
    // the player thread's stack, where the collector finds the list.
    TVgc::GCList<ScriptObject> m_references;
};

} // namespace coreplayer

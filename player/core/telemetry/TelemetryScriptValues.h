#pragma once

// Script values as values of the telemetry stream and back: a custom
// metric's value and a script command's result go out, a command's
// parameters come in. Shared and cyclic references stay intact: an object
// met twice in one top-level value becomes one stream object (written the
// second time as a reference), and a stream object read twice one script
// object. A script object goes out as a record that reads its members
// while it is written, with its class alias, the members the AMF3
// serialiser lists for its class and its dynamic properties (those the
// ObjectEncoding's dynamic-property writer chooses when one is set).

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>

#include "vm/core/Atom.h"
#include "vm/gc/GCRoot.h"

namespace razuvez {
class VmObject;
}

namespace coreplayer {

class Amf3RefObject;
class PlayerToplevel;
class TelemetryAmf3Writer;
struct Amf3Value;

// Script values held for as long as the holder lives: objects, texts,
// boxed numbers and namespaces traced and counted, so that neither a mark
// nor the zero-count reap frees them meanwhile.
class HeldScriptValues : public TVgc::GCRoot {
public:
    explicit HeldScriptValues(TVgc::GC* gc) : GCRoot(gc, Tracing::Exact) {}
    ~HeldScriptValues() override;
    void hold(razuvez::Atom value);
    void hold(razuvez::VmObject* object);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

private:
    // A deque: its slots stay where they are as it grows.
    std::deque<razuvez::Atom> m_slots;
};

// The stream objects made for script objects during one top-level
// conversion, each with a reference of the table's own.
class ScriptToStreamTable {
public:
    ScriptToStreamTable() { m_objects.reserve(127); }
    ~ScriptToStreamTable();
    ScriptToStreamTable(const ScriptToStreamTable&) = delete;
    ScriptToStreamTable& operator=(const ScriptToStreamTable&) = delete;

    Amf3RefObject* find(razuvez::Atom atom) const;
    // counted: false for the object that owns the table, which a reference
    // of its own would keep alive for ever.
    void enter(razuvez::Atom atom, Amf3RefObject* object, bool counted = true);

    // The first value a getter raised while the conversion's objects were
    // written, kept alive (whatever its kind) until the table goes: the
    // member goes out as null, so that no script
    // error leaves the writer (and the session's lock) halfway, and whoever
    // converted raises it afterwards.
    void noteRaised(TVgc::GC* gc, razuvez::Atom thrown);
    bool hasRaised() const { return m_raised; }
    razuvez::Atom raisedValue() const { return m_raisedValue; }

private:
    struct Entry {
        Amf3RefObject* object;
        bool counted;
    };
    std::unordered_map<razuvez::Atom, Entry> m_objects;
    bool m_raised = false;
    razuvez::Atom m_raisedValue = 0;
    std::unique_ptr<HeldScriptValues> m_raisedHeld;
};

// The script objects made for stream objects during one conversion.
class StreamToScriptTable {
public:
    explicit StreamToScriptTable(TVgc::GC* gc) : m_held(gc) {}
    ~StreamToScriptTable();
    StreamToScriptTable(const StreamToScriptTable&) = delete;
    StreamToScriptTable& operator=(const StreamToScriptTable&) = delete;

    razuvez::Atom find(const Amf3RefObject* object) const;
    void enter(Amf3RefObject* object, razuvez::Atom atom);

private:
    std::unordered_map<const Amf3RefObject*, razuvez::Atom> m_atoms;
    HeldScriptValues m_held;
};

// Fills an empty value. Functions, movie clips, undefined and the other
// values without a stream form become null. Without a table, a new one
// lives as long as the value made. An object of a class that writes itself
// and has no alias goes as null, with ArgumentError 2004 noted in the table
// as raised; without a table given, the conversion raises it in the calling
// script once what it made is let go, the value left empty.
void toAmf3Value(PlayerToplevel* toplevel, razuvez::Atom atom, Amf3Value& value, ScriptToStreamTable* table = nullptr);
// Converts, writes and lets the value go.
void writeScriptValue(TelemetryAmf3Writer& writer, PlayerToplevel* toplevel, razuvez::Atom atom,
                      ScriptToStreamTable* table = nullptr);
razuvez::Atom fromAmf3Value(const Amf3Value& value, PlayerToplevel* toplevel, StreamToScriptTable* table = nullptr);

} // namespace coreplayer

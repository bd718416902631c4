#pragma once

// A script value as a stream value read back from its own bytes: every
// member is read (a script object's getters run) while the snapshot is
// taken, so that no script runs later, when the session writes the value
// under its lock. A getter that raised there would leave the lock held and
// the session busy for good; here its member is written as null and the
// error is the snapshot's answer.

#include "player/core/telemetry/Amf3CodecContext.h"
#include "player/core/telemetry/Amf3MemoryStream.h"
#include "player/core/telemetry/Amf3ReadTables.h"
#include "player/core/telemetry/Amf3Value.h"
#include "player/core/telemetry/Amf3WriteTables.h"
#include "player/core/telemetry/TelemetryScriptValues.h"
#include "vm/core/Atom.h"

namespace coreplayer {

class PlayerToplevel;

class ScriptValueSnapshot {
public:
    ScriptValueSnapshot() : m_context(&m_write, &m_read, &m_registry), m_stream(&m_context) {}
    ScriptValueSnapshot(const ScriptValueSnapshot&) = delete;
    ScriptValueSnapshot& operator=(const ScriptValueSnapshot&) = delete;

    // False, with what the script raised in thrown, when the conversion or
    // a getter raised; the value is then empty.
    bool take(PlayerToplevel* toplevel, razuvez::Atom atom, razuvez::Atom& thrown);
    // Lives as long as the snapshot.
    const Amf3Value& value() const { return m_value; }

private:
    Amf3WriteTables m_write;
    Amf3ReadTables m_read;
    Amf3ClassRegistry m_registry;
    Amf3CodecContext m_context;
    Amf3MemoryStream m_stream;
    ScriptToStreamTable m_table;
    Amf3Value m_value;
};

} // namespace coreplayer

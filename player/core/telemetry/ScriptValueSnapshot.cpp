/*
 * Converts a script value by writing it to a memory stream and reading it back into m_value.
 * Errors reach the caller by two ways: a jump out of the write, or an error noted in m_table while
 * writing went on.
 */
#include "player/core/telemetry/ScriptValueSnapshot.h"

#include <csetjmp>

#include "player/core/telemetry/TelemetryAmf3Reader.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"

namespace coreplayer {

bool ScriptValueSnapshot::take(PlayerToplevel* toplevel, razuvez::Atom atom, razuvez::Atom& thrown)
{
    razuvez::VmCore* core = toplevel->core();
    razuvez::TryFrame frame;
    frame.enter(core);
    // Returns a second time, with a nonzero result, when script raises during the write; both
    // paths must leave the frame.
    if (setjmp(frame.jmpbuf()) != 0) {
        razuvez::ExceptionRecord* record = core->currentException();
        frame.resumeInCatch();
        frame.leave();
        thrown = record ? record->value() : razuvez::undefinedAtom;
        return false;
    }
    writeScriptValue(m_stream.writer(), toplevel, atom, &m_table);
    frame.leave();
    if (m_table.hasRaised()) {
        thrown = m_table.raisedValue();
        return false;
    }
    m_stream.rewind(0);
    // The bytes were written just now: a value that does not read back is null.
    if (!m_stream.reader().readValue(m_value))
        m_value.setNothing(kAmf3Null);
    return true;
}

} // namespace coreplayer

#include "player/core/vm/ScriptAmfWriter.h"

#include <csetjmp>
#include <string>

#include "player/core/vm/Amf0Marker.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/builtins/bytes/Amf3Writer.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"

namespace coreplayer {

ScriptAmfWriter::ByteOutput::ByteOutput(razuvez::Toplevel* toplevel) : m_toplevel(toplevel)
{
    setEndian(Endian::Big);
}

void ScriptAmfWriter::ByteOutput::write(const void* source, uint32_t count)
{
    const auto* from = static_cast<const uint8_t*>(source);
    bytes.insert(bytes.end(), from, from + count);
}

ScriptAmfWriter::ScriptAmfWriter(PlayerToplevel* toplevel, uint32_t ownerEncoding, bool remoting,
                                 int32_t contentVersion)
    : m_toplevel(toplevel),
      m_ownerEncoding(ownerEncoding),
      m_remoting(remoting),
      m_output(toplevel),
      m_hooks(toplevel, contentVersion),
      m_amf0(toplevel, m_output, remoting)
{
    m_amf0.limitNesting(kMaximumNesting);
}

void ScriptAmfWriter::writeU8(uint8_t value)
{
    if (!m_spoiled)
        m_output.writeU8(value);
}

bool ScriptAmfWriter::writeValue(razuvez::Atom value) { return writeGuarded(value, Form::Owner); }

bool ScriptAmfWriter::writeAmf0Value(razuvez::Atom value) { return writeGuarded(value, Form::Amf0); }

bool ScriptAmfWriter::writeAmf0Object(const Member* members, int32_t count)
{
    writeU8(Amf0Marker::kObject);
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t length = uint16_t(std::char_traits<char>::length(members[i].name));
        writeU8(uint8_t(length >> 8));
        writeU8(uint8_t(length));
        if (!m_spoiled)
            m_output.write(members[i].name, length);
        writeAmf0Value(members[i].value);
    }
    writeU8(0);
    writeU8(0);
    writeU8(Amf0Marker::kObjectEnd);
    return !m_spoiled;
}

void ScriptAmfWriter::writeUnguarded(razuvez::Atom value, Form form)
{
    const bool isObject = razuvez::isObjectAtom(value) && !razuvez::isNull(value);
    if (form == Form::Amf0 || !isObject || !writesAmf3())
        return m_amf0.writeValue(value);
    m_output.writeU8(Amf0Marker::kVmSwitch);
    if (!m_amf3Session) {
        m_amf3Session.emplace(m_toplevel, &m_hooks);
        m_amf3Session->limitNesting(kMaximumNesting);
    }
    razuvez::Amf3Writer writer(*m_amf3Session, m_output);
    writer.writeValue(value);
}

bool ScriptAmfWriter::writeGuarded(razuvez::Atom value, Form form)
{
    if (m_spoiled)
        return false;
    PlayerVmCore* core = m_toplevel->playerCore();
    const size_t start = m_output.bytes.size();
    razuvez::TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        writeUnguarded(value, form);
        frame.leave();
        return true;
    }
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    core->reportUncaughtError(record, m_toplevel);
    m_output.bytes.resize(start);
    m_spoiled = true;
    return false;
}

} // namespace coreplayer

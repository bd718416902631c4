#include "player/core/vm/ScriptAmfReader.h"

#include <csetjmp>
#include <cstring>

#include "player/core/vm/Amf0Marker.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/ScriptAmfWriter.h"
#include "vm/builtins/bytes/Amf3ReadSession.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"

namespace coreplayer {

ScriptAmfReader::ByteInput::ByteInput(razuvez::Toplevel* toplevel, const uint8_t* bytes, uint32_t length)
    : m_toplevel(toplevel), m_bytes(bytes), m_length(length)
{
    setEndian(Endian::Big);
}

void ScriptAmfReader::ByteInput::read(void* destination, uint32_t count)
{
    checkAvailable(count);
    std::memcpy(destination, m_bytes + m_position, count);
    m_position += count;
}

ScriptAmfReader::ScriptAmfReader(PlayerToplevel* toplevel, const uint8_t* bytes, uint32_t length,
                                 uint32_t ownerEncoding, int32_t contentVersion)
    : m_toplevel(toplevel),
      m_ownerEncoding(ownerEncoding),
      m_input(toplevel, bytes, length),
      m_hooks(toplevel, contentVersion),
      m_amf0(toplevel, m_input)
{
    m_amf0.limitNesting(kMaximumNesting);
}

razuvez::Atom ScriptAmfReader::readUnguarded()
{
    if (m_input.peek() != Amf0Marker::kVmSwitch)
        return m_amf0.readValue();
    m_input.skip();
    if (m_ownerEncoding < ScriptAmfWriter::kFirstAmf3Encoding)
        return m_amf0.readValue();
    if (!m_amf3Session) {
        m_amf3Session.emplace(m_toplevel, &m_hooks);
        m_amf3Session->initForReading();
        m_amf3Session->limitNesting(kMaximumNesting);
    }
    razuvez::Amf3ReadSession reader(*m_amf3Session, m_input);
    return reader.readValue();
}

bool ScriptAmfReader::readValue(razuvez::Atom& value)
{
    value = razuvez::undefinedAtom;
    if (m_failed || m_input.remaining() == 0)
        return false;
    PlayerVmCore* core = m_toplevel->playerCore();
    razuvez::TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        value = readUnguarded();
        frame.leave();
        return true;
    }
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    core->reportUncaughtError(record, m_toplevel);
    value = razuvez::undefinedAtom;
    m_failed = true;
    return false;
}

} // namespace coreplayer

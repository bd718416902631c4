#include "api/net/ScriptSharedObjectCore.h"

#include <csetjmp>

#include "api/net/SharedObjectObject.h"
#include "api/net/StringDataInput.h"
#include "api/net/StringDataOutput.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/Amf0Marker.h"
#include "player/core/vm/PlayerAmf0Reader.h"
#include "player/core/vm/PlayerAmf0Writer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/bytes/Amf3ReadSession.h"
#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/bytes/Amf3Writer.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;

bool isFunction(Atom value)
{
    if (!razuvez::isObjectAtom(value) || razuvez::isNull(value))
        return false;
    for (const razuvez::Traits* t = razuvez::atomObject(value)->traits(); t; t = t->base()) {
        if (t->builtinType() == razuvez::BuiltinType::Function || t->builtinType() == razuvez::BuiltinType::MethodClosure)
            return true;
    }
    return false;
}

bool isMarked(const void* object)
{
    return (*TVgc::GC::bitsOf(object) & TVgc::ObjectBits::Mark) != 0;
}

// Enumerated names may be integer atoms: the file holds their text.
razuvez::String* nameOf(razuvez::Toplevel* toplevel, Atom name)
{
    razuvez::VmCore* core = toplevel->core();
    return core->internStringObject(core->convertToString(name));
}

} // namespace

std::string ScriptSharedObjectCore::utf8Of(razuvez::String* text)
{
    const razuvez::StringUtf8View view(text);
    return std::string(view.c_str(), size_t(view.length()));
}

ScriptSharedObjectCore::ScriptSharedObjectCore(SharedObjectStore& store, FileManager& files, SharedObjectObject* owner,
    CorePlayer& player)
    : SharedObjectCore(store, files), m_owner(owner), m_player(player)
{
}

razuvez::Toplevel* ScriptSharedObjectCore::liveToplevel() const
{
    return m_owner && m_player.vmCore() ? m_owner->toplevel() : nullptr;
}

ScriptSharedObjectCore::~ScriptSharedObjectCore()
{
    abandon();
}

uint8_t ScriptSharedObjectCore::flagByteOf(razuvez::Toplevel* toplevel, Atom name) const
{
    // Local objects keep no pending changes: their flag bytes are 0.
    if (isLocal())
        return 0;
    return changeFlag(utf8Of(nameOf(toplevel, name))) & kChanged;
}

void ScriptSharedObjectCore::writeProperties(razuvez::Toplevel* toplevel, razuvez::VmObject* data, uint8_t encoding,
    std::string& section, bool& wrote)
{
    StringDataOutput output(toplevel, section);
    output.writeU32(encoding);
    if (!data)
        return;
    if (encoding == razuvez::DataIOBase::kAmf3) {
        razuvez::Amf3Session session(toplevel);
        razuvez::Amf3Writer writer(session, output);
        for (int32_t i = data->nextIndex(0); i > 0; i = data->nextIndex(i)) {
            const Atom value = data->valueAtIndex(i);
            if (isFunction(value))
                continue;
            writer.writeStringBody(nameOf(toplevel, data->nameAtIndex(i)));
            writer.writeValue(value);
            output.writeU8(flagByteOf(toplevel, data->nameAtIndex(i)));
            wrote = true;
        }
        return;
    }
    PlayerAmf0Writer writer(toplevel, output);
    writer.numberHolder(data);
    for (int32_t i = data->nextIndex(0); i > 0; i = data->nextIndex(i)) {
        const Atom value = data->valueAtIndex(i);
        if (isFunction(value))
            continue;
        writer.writeDynamicProperty(nameOf(toplevel, data->nameAtIndex(i)), value);
        output.writeU8(flagByteOf(toplevel, data->nameAtIndex(i)));
        wrote = true;
    }
}

bool ScriptSharedObjectCore::writeData(std::string& section)
{
    razuvez::Toplevel* toplevel = liveToplevel();
    // Without its VM the data cannot be read: nothing may replace the file.
    m_writeFailed = !toplevel;
    if (!toplevel)
        return false;
    razuvez::VmObject* data = m_owner->dataObject();
    const uint8_t encoding = static_cast<uint8_t>(m_owner->encoding());
    volatile bool wrote = false;
    razuvez::TryFrame frame;
    frame.enter(toplevel->core());
    if (setjmp(frame.jmpbuf()) == 0) {
        bool any = false;
        writeProperties(toplevel, data, encoding, section, any);
        wrote = any;
        frame.leave();
        return wrote;
    }
    // A value the encoding cannot hold: no file is made of these data.
    frame.resumeInCatch();
    frame.leave();
    m_writeFailed = true;
    return false;
}

void ScriptSharedObjectCore::readProperties(razuvez::Toplevel* toplevel, razuvez::VmObject* data, const std::string& file,
    size_t start, size_t end)
{
    StringDataInput input(toplevel, file, start, end);
    const uint32_t encoding = input.readU32();
    if (encoding == razuvez::DataIOBase::kAmf3) {
        razuvez::Amf3Session session(toplevel);
        session.initForReading();
        razuvez::Amf3ReadSession reader(session, input);
        while (!input.atEnd()) {
            razuvez::String* name = reader.readStringBody();
            const Atom value = reader.readValue();
            restoreChangeFlag(utf8Of(name), input.readU8());
            data->setByAtom(name->toAtom(), value);
        }
        return;
    }
    PlayerAmf0Reader reader(toplevel, input);
    reader.numberHolder(data);
    while (!input.atEnd()) {
        razuvez::String* name = input.readUTF();
        if (input.atEnd() || input.peek() == Amf0Marker::kObjectEnd)
            return;
        const Atom value = reader.readValue();
        restoreChangeFlag(utf8Of(name), input.readU8());
        data->setByAtom(name->toAtom(), value);
    }
}

bool ScriptSharedObjectCore::readData(const std::string& file, size_t start, size_t end)
{
    razuvez::Toplevel* toplevel = liveToplevel();
    if (!toplevel)
        return true;
    razuvez::TryFrame frame;
    frame.enter(toplevel->core());
    if (setjmp(frame.jmpbuf()) == 0) {
        if (razuvez::VmObject* data = m_owner->dataObject())
            readProperties(toplevel, data, file, start, end);
        frame.leave();
        return true;
    }
    // Damaged bytes load nothing at all rather than a part.
    frame.resumeInCatch();
    frame.leave();
    createData(true);
    return false;
}

void ScriptSharedObjectCore::logLine(const std::string& line)
{
    m_player.logLine((line + "\n").c_str());
}

void ScriptSharedObjectCore::createData(bool replace)
{
    if (replace && liveToplevel())
        m_owner->replaceData();
}

bool ScriptSharedObjectCore::forgetOwner()
{
    if (!m_owner)
        return false;
    m_owner->forgetCore();
    m_owner = nullptr;
    return true;
}

bool ScriptSharedObjectCore::ownerReachable() const
{
    if (!m_owner || !isMarked(m_owner))
        return false;
    const Atom data = m_owner->data();
    return !razuvez::isObjectAtom(data) || razuvez::isNull(data) || isMarked(razuvez::atomObject(data));
}

bool ScriptSharedObjectCore::playerGoingAway() const
{
    const TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    if (heap && heap->status() == TVgc::kMemoryAbort)
        return true;
    return m_player.life().tearingDown;
}

} // namespace coreplayer::api

/*
 * Keeps a counted reference to a shader's byte code array and passes its bytes to the player's
 * shader service when a program is wanted. The array itself is kept, so later changes to its bytes
 * show in the next build.
 */
#include "api/filters/shader/ShaderDataObject.h"

#include <span>

#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

ShaderDataObject::ShaderDataObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : razuvez::VmObject(dispatchTable, delegate)
{
}

ShaderDataObject::~ShaderDataObject() { TVgc::GC::clearRCSlot(&m_byteCode); }

razuvez::VmObject* ShaderDataObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<ShaderDataObject>(classObject);
}

bool ShaderDataObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    // Keeps the array alive while this object is reachable.
    gc->markReference(m_byteCode);
    return false;
}

ShaderBuild ShaderDataObject::buildProgram(ShaderUse use) const
{
    // A ShaderData whose construction raised was never given byte code.
    if (!m_byteCode)
        return {};
    razuvez::ByteArray& bytes = m_byteCode->byteArray();
    // A view of the array's memory, not a copy, so it holds only until the array is resized.
    const std::span<const uint8_t> code(bytes.dataPointer(), bytes.length());
    return PlayerToplevel::from(toplevel())->playerCore()->player()->shaderService().buildProgram(code, use);
}

void ShaderDataObject::setByteCode(ShaderDataObject* self, razuvez::ByteArrayObject* code, razuvez::MethodEnv* env)
{
    // Runs before the store, so a refused argument leaves the earlier array in place.
    requireArgument(code, "byteCode", env);
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(self), self, &self->m_byteCode, code);
}

} // namespace coreplayer::api

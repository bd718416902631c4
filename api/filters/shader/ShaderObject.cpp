/*
 * Keeps a shader's data and precision behind accessors for script and builds programs from that
 * data. The data slot holds a counted reference: setData stores it through the write barrier,
 * gcTrace marks it and the destructor releases it, so the three have to agree on how the slot is
 * treated. Blends, filters and jobs go through buildProgramOf, which yields an empty build for a
 * value that is no shader or has no data yet.
 */
#include "api/filters/shader/ShaderObject.h"

#include "api/ApiIndices.h"
#include "api/filters/shader/ShaderDataObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrInvalidParameter = 2004;
// The player's interned "full" and "fast".
constexpr int32_t kFullName = 339;
constexpr int32_t kFastName = 340;

} // namespace

ShaderObject::ShaderObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : razuvez::VmObject(dispatchTable, delegate)
{
}

ShaderObject::~ShaderObject() { TVgc::GC::clearRCSlot(&m_data); }

razuvez::VmObject* ShaderObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<ShaderObject>(classObject);
}

bool ShaderObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    gc->markReference(m_data);
    return false;
}

ShaderBuild ShaderObject::buildProgramOf(razuvez::Atom value, ShaderUse use, razuvez::Toplevel* toplevel)
{
    if (!isApiInstance(value, classes::zephyl_display_Shader, toplevel))
        return {};
    // The cast holds because isApiInstance has just vouched for the class.
    const ShaderDataObject* data = static_cast<ShaderObject*>(razuvez::atomObject(value))->data();
    return data ? data->buildProgram(use) : ShaderBuild{};
}

ShaderDataObject* ShaderObject::getData(ShaderObject* self, razuvez::MethodEnv*) { return self->m_data; }

void ShaderObject::setData(ShaderObject* self, ShaderDataObject* data, razuvez::MethodEnv*)
{
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(self), self, &self->m_data, data);
}

razuvez::String* ShaderObject::getPrecisionHint(ShaderObject* self, razuvez::MethodEnv* env)
{
    PlayerVmCore* core = PlayerToplevel::from(env->toplevel())->playerCore();
    // Anything but kPrecisionFast reads as "full", so the getter returns one of the two constants.
    return core->constantString(self->m_precision == kPrecisionFast ? kFastName : kFullName);
}

void ShaderObject::setPrecisionHint(ShaderObject* self, razuvez::String* hint, razuvez::MethodEnv* env)
{
    PlayerVmCore* core = PlayerToplevel::from(env->toplevel())->playerCore();
    // A null hint is not interned and fails both tests below, so it ends in the throw with
    // m_precision unchanged.
    razuvez::String* interned = hint ? env->core()->internStringObject(hint) : nullptr;
    if (interned && interned == core->constantString(kFullName))
        self->m_precision = kPrecisionFull;
    else if (interned && interned == core->constantString(kFastName))
        self->m_precision = kPrecisionFast;
    else
        env->toplevel()->throwArgumentError(kErrInvalidParameter);
}

} // namespace coreplayer::api

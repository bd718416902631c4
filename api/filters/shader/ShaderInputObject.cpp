/*
 * Keeps the image object that script assigns to a shader input and hands the same object back on
 * reading. setInput checks the kind first and stores the reference through the collector's
 * barrier; gcTrace reports that reference and the destructor gives it up.
 */
#include "api/filters/shader/ShaderInputObject.h"

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrInvalidParameter = 2004;

} // namespace

ShaderInputObject::ShaderInputObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : razuvez::VmObject(dispatchTable, delegate)
{
}

ShaderInputObject::~ShaderInputObject() { TVgc::GC::clearRCSlot(&m_input); }

razuvez::VmObject* ShaderInputObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<ShaderInputObject>(classObject);
}

bool ShaderInputObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    gc->markReference(m_input);
    return false;
}

razuvez::Atom ShaderInputObject::getInput(ShaderInputObject* self, razuvez::MethodEnv*)
{
    // An unset input reads as script null, but setInput refuses null, so script cannot bring that
    // state back.
    return self->m_input ? self->m_input->toAtom() : razuvez::nullObjectAtom;
}

void ShaderInputObject::setInput(ShaderInputObject* self, razuvez::Atom input, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    // These tests are the only gate: past them the atom holds an object of a known kind, so it is
    // unwrapped and stored without another check.
    if (!isApiInstance(input, classes::zephyl_display_BitmapData, toplevel) &&
        !isBuiltinInstance(input, razuvez::builtin::classes::zephyl_utils_ByteArray, toplevel) &&
        !isBuiltinInstance(input, razuvez::builtin::classes::__AS3___vec_Vector_double, toplevel))
        toplevel->throwArgumentError(kErrInvalidParameter);
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(self), self, &self->m_input, razuvez::atomObject(input));
}

} // namespace coreplayer::api

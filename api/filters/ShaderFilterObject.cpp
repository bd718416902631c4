/*
 * Checks and keeps a filter's shader, and turns it into a program when the filter is about to be
 * used. A script's set only tests that the object has data; prepareForUse tests again, builds the
 * program and puts it with the shader into the base class's record. The extension edges live in
 * that record alone and cross to script as rectangles, made anew on each read and checked before
 * each store.
 */
#include "api/filters/ShaderFilterObject.h"

#include "api/ApiIndices.h"
#include "api/filters/shader/ShaderObject.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrInvalidParameter = 2004;
constexpr int32_t kErrNullArgument = 2007;
constexpr int32_t kErrIndexOutOfBounds = 2006;
constexpr int32_t kErrNoByteCode = 2171;

} // namespace

// The data is read as a public property by name, so an object of another class with a data
// property passes too; whether a program comes of it is settled in prepareForUse. The read may run
// a script getter.
bool ShaderFilterObject::hasByteCode(razuvez::Atom shader, razuvez::MethodEnv* env)
{
    const razuvez::Atom data = env->toplevel()->getPublicProperty(shader, env->core()->internCString("data"));
    return !razuvez::isNullOrUndefined(data);
}

ShaderFilterObject::ShaderFilterObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : BitmapFilterObject(dispatchTable, delegate, FilterRecord::kShader)
{
}

// Gives back the count that setShader's barrier took on the shader.
ShaderFilterObject::~ShaderFilterObject() { TVgc::GC::clearRCSlot(&m_shader); }

razuvez::VmObject* ShaderFilterObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra bytes make room behind the C++ object for the slots that the class's traits add to
    // the native size.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        ShaderFilterObject(table, classObject->prototype());
}

bool ShaderFilterObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    BitmapFilterObject::gcTrace(gc, cursor);
    // The shader is held by this raw pointer, so the collector must be told of it here or could
    // free it while the filter still uses it.
    gc->markReference(m_shader);
    return false;
}

// The program is built at every use from the shader's data as it is then;
// only a Shader's data gives one, and only when a test supplies it.
void ShaderFilterObject::prepareForUse(razuvez::MethodEnv* env)
{
    // The data can be set to null after the shader was accepted, so the setter's check is not
    // enough here.
    if (!m_shader || !hasByteCode(m_shader->toAtom(), env))
        env->toplevel()->throwArgumentError(kErrNoByteCode);
    ShaderBuild build = ShaderObject::buildProgramOf(m_shader->toAtom(), ShaderUse::kFilterOrJob, env->toplevel());
    if (!build.program)
        env->toplevel()->throwArgumentError(kErrInvalidParameter);
    // The record is touched only after a program exists, so a failed build leaves the earlier
    // shader and program in place as a pair.
    FilterRecord& r = record();
    r.shader = m_shader;
    r.program = std::move(build.program);
}

razuvez::Atom ShaderFilterObject::getShader(ShaderFilterObject* self, razuvez::MethodEnv*)
{
    return self->m_shader ? self->m_shader->toAtom() : razuvez::nullObjectAtom;
}

// Only an object can carry byte code.
void ShaderFilterObject::setShader(ShaderFilterObject* self, razuvez::Atom value, razuvez::MethodEnv* env)
{
    if (razuvez::isNullOrUndefined(value))
        env->toplevel()->throwTypeErrorArg(kErrNullArgument, env->core()->newStringLatin1CString("shader"));
    // The object test comes first so that the property read is not tried on a number or string.
    if (!razuvez::isObjectAtom(value) || !hasByteCode(value, env))
        env->toplevel()->throwArgumentError(kErrNoByteCode);
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(self), self, &self->m_shader, razuvez::atomObject(value));
}

razuvez::VmObject* ShaderFilterObject::getExtendBy(ShaderFilterObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const FilterRecord& r = self->record();
    // A rectangle takes sizes, not edges: left 2 and right 5 give width 3. Subtracting as doubles
    // keeps far apart edges from overflowing an integer.
    return razuvez::atomObject(RectangleObject::construct(frame, r.leftExtension, r.topExtension,
                                                          double(r.rightExtension) - r.leftExtension,
                                                          double(r.bottomExtension) - r.topExtension));
}

void ShaderFilterObject::setExtendBy(ShaderFilterObject* self, RectangleObject* value, razuvez::MethodEnv* env)
{
    const SRECT edges = value ? value->toIntegerRect() : SRECT{0, 0, 0, 0};
    // The four edges are tested together before the first store, so a refused rectangle changes
    // none of them.
    if (edges.xmin < 0 || edges.xmax < 0 || edges.ymin < 0 || edges.ymax < 0)
        env->toplevel()->throwRangeError(kErrIndexOutOfBounds);
    FilterRecord& r = self->record();
    r.leftExtension = edges.xmin;
    r.rightExtension = edges.xmax;
    r.topExtension = edges.ymin;
    r.bottomExtension = edges.ymax;
}

} // namespace coreplayer::api

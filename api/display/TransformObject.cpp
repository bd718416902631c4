#include "api/display/TransformObject.h"

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectObject.h"
#include "api/geom/ColorTransformObject.h"
#include "api/geom/MatrixObject.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

// The last version whose content may not hand the matrix null.
constexpr int32_t kLastVersionRefusingNullMatrix = 9;

razuvez::VmObject* newMatrix(razuvez::MethodEnv* env, const MatrixObject::Values& values)
{
    razuvez::CompiledFrame frame(env);
    return razuvez::atomObject(MatrixObject::construct(frame, values));
}

razuvez::VmObject* newColorTransform(razuvez::MethodEnv* env, const ColorTransform& transform)
{
    razuvez::CompiledFrame frame(env);
    return razuvez::atomObject(ColorTransformObject::construct(frame, ColorTransformObject::valuesOf(transform)));
}

// A write by script: the timeline no longer places the object.
void markScriptTransform(SObject& node)
{
    node.setDirty(SObject::kChanged);
    node.setFlags(SObject::kScriptControlled);
}

} // namespace

TransformObject::TransformObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

TransformObject::~TransformObject() = default;

razuvez::VmObject* TransformObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        TransformObject(table, classObject->prototype());
}

bool TransformObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    gc->markReference(m_displayObject);
    return false;
}

razuvez::Atom TransformObject::construct(razuvez::MethodEnv* env, DisplayObjectObject* displayObject)
{
    razuvez::VmObject* transformClass =
        PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_geom_Transform);
    razuvez::Atom argv[2] = {transformClass->toAtom(), displayObject->toAtom()};
    return transformClass->construct(1, argv);
}

SObject* TransformObject::displayObjectNode() const
{
    return m_displayObject ? m_displayObject->displayNode() : nullptr;
}

SObject* TransformObject::requireNode(razuvez::MethodEnv* env) const
{
    requireArgument(m_displayObject, "displayObject", env);
    return m_displayObject->displayNode();
}

void TransformObject::ctor(TransformObject* self, DisplayObjectObject* displayObject, razuvez::MethodEnv* env)
{
    requireArgument(displayObject, "displayObject", env);
    TVgc::GC::writeBarrier(TVgc::GC::collectorOf(self), self, &self->m_displayObject, displayObject);
}

razuvez::VmObject* TransformObject::getMatrix(TransformObject* self, razuvez::MethodEnv* env)
{
    const SObject* node = self->requireNode(env);
    return node ? newMatrix(env, MatrixObject::valuesOf(node->matrix())) : nullptr;
}

// Null leaves the object as it is: the player keeps no object in depth
// for it to enter.
void TransformObject::setMatrix(TransformObject* self, MatrixObject* value, razuvez::MethodEnv* env)
{
    SObject* node = self->requireNode(env);
    if (!value) {
        if (node && node->player()->currentSwfVersion() <= kLastVersionRefusingNullMatrix)
            requireArgument(value, "matrix", env);
        return;
    }
    if (!node)
        return;
    node->setMatrix(value->toNative(node->player()));
    markScriptTransform(*node);
}

razuvez::VmObject* TransformObject::getColorTransform(TransformObject* self, razuvez::MethodEnv* env)
{
    const SObject* node = self->requireNode(env);
    return node ? newColorTransform(env, node->aux().colorTransform) : nullptr;
}

void TransformObject::setColorTransform(TransformObject* self, ColorTransformObject* value, razuvez::MethodEnv* env)
{
    SObject* node = self->requireNode(env);
    requireArgument(value, "colorTransform", env);
    if (!node)
        return;
    node->setColorTransform(value->toNative());
    markScriptTransform(*node);
}

razuvez::VmObject* TransformObject::getConcatenatedMatrix(TransformObject* self, razuvez::MethodEnv* env)
{
    const SObject* node = self->requireNode(env);
    ScriptMatrix matrix;
    if (!node || !node->concatenatedMatrix(matrix))
        return nullptr;
    return newMatrix(env, {matrix.a, matrix.b, matrix.c, matrix.d, double(matrix.tx) / 20, double(matrix.ty) / 20});
}

razuvez::VmObject* TransformObject::getConcatenatedColorTransform(TransformObject* self, razuvez::MethodEnv* env)
{
    const SObject* node = self->requireNode(env);
    return node ? newColorTransform(env, node->concatenatedColorTransform()) : nullptr;
}

razuvez::VmObject* TransformObject::getPixelBounds(TransformObject* self, razuvez::MethodEnv* env)
{
    const SObject* node = self->requireNode(env);
    if (!node)
        return nullptr;
    const PixelRect bounds = node->pixelBounds();
    razuvez::CompiledFrame frame(env);
    return razuvez::atomObject(RectangleObject::construct(frame, bounds.x, bounds.y, bounds.width, bounds.height));
}

razuvez::Atom TransformObject::getMatrix3D(TransformObject* self, razuvez::MethodEnv* env)
{
    self->requireNode(env);
    return razuvez::nullObjectAtom;
}

// An object in the plane has no matrix in depth relative to anything.
razuvez::Atom TransformObject::getRelativeMatrix3D(TransformObject* self, DisplayObjectObject* relativeTo,
                                                   razuvez::MethodEnv* env)
{
    self->requireNode(env);
    requireArgument(relativeTo, "relativeTo", env);
    return razuvez::nullObjectAtom;
}

razuvez::Atom TransformObject::getPerspectiveProjection(TransformObject* self, razuvez::MethodEnv* env)
{
    self->requireNode(env);
    return razuvez::nullObjectAtom;
}

} // namespace coreplayer::api

#include "api/display/TransformObject.h"

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectObject.h"
#include "api/geom/ColorTransformObject.h"
#include "api/geom/Matrix3DObject.h"
#include "api/geom/MatrixObject.h"
#include "api/geom/PerspectiveProjectionObject.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/display/PerspectiveProjection.h"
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

constexpr int32_t kErrSingularRawMatrix = 2188;
constexpr int32_t kErrMatrix3DShared = 2189;
constexpr float kPixelsPerTwip = 0.05f;

// A write by script: the timeline no longer places the object.
void markScriptTransform(SObject& node)
{
    node.setDirty(SObject::kChanged);
    node.setFlags(SObject::kScriptControlled);
}

Matrix3DObject* boundMatrixOf(const SObject& node)
{
    return static_cast<Matrix3DObject*>(static_cast<razuvez::VmObject*>(node.boundMatrix3D()));
}

// The matrix live on the node, any other one unlinked first.
void bindLive(SObject& node, Matrix3DObject* matrix)
{
    Matrix3DObject* old = boundMatrixOf(node);
    if (old && old != matrix)
        old->setDisplayObject(nullptr);
    if (matrix)
        matrix->setDisplayObject(&node);
    node.bindMatrix3D(matrix);
}

// Back to the flat matrix: the live Matrix3D keeps the last values.
void leaveDepth(SObject& node)
{
    bindLive(node, nullptr);
    node.leave3D();
}

Matrix4x4 inPixels(Matrix4x4 m)
{
    for (int32_t i = 12; i < 15; ++i)
        m.m[i] *= kPixelsPerTwip;
    return m;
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
    return node && !node->is3D() ? newMatrix(env, MatrixObject::valuesOf(node->matrix())) : nullptr;
}

// Null puts the object into 3-D mode from version 10 on; a matrix takes a
// 3-D object back to the flat one.
void TransformObject::setMatrix(TransformObject* self, MatrixObject* value, razuvez::MethodEnv* env)
{
    SObject* node = self->requireNode(env);
    if (!value) {
        if (node && node->player()->currentSwfVersion() <= kLastVersionRefusingNullMatrix)
            requireArgument(value, "matrix", env);
        if (!node)
            return;
        node->ensure3DTransform();
        markScriptTransform(*node);
        return;
    }
    if (!node)
        return;
    if (node->is3D())
        leaveDepth(*node);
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
    if (!node || node->is3D() || !node->concatenatedMatrix(matrix))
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
    SObject* node = self->requireNode(env);
    if (!node)
        return razuvez::nullObjectAtom;
    if (Matrix3DObject* bound = boundMatrixOf(*node))
        return bound->toAtom();
    if (!node->is3D())
        return razuvez::nullObjectAtom;
    Matrix3DObject* made = Matrix3DObject::create(env, Matrix4x4{});
    bindLive(*node, made);
    made->pullFromDisplayObject();
    return made->toAtom();
}

void TransformObject::setMatrix3D(TransformObject* self, Matrix3DObject* value, razuvez::MethodEnv* env)
{
    SObject* node = self->requireNode(env);
    if (!node)
        return;
    if (value) {
        if (boundMatrixOf(*node) == value)
            return;
        if (value->displayObject())
            env->toplevel()->throwArgumentError(kErrMatrix3DShared);
        if (Matrix3DObject::determinantOf(value->matrix(), env->core()) == 0)
            env->toplevel()->throwArgumentError(kErrSingularRawMatrix);
        node->ensure3DTransform();
        bindLive(*node, value);
        value->pushToDisplayObject();
    } else if (node->is3D()) {
        leaveDepth(*node);
    }
    markScriptTransform(*node);
}

razuvez::Atom TransformObject::getRelativeMatrix3D(TransformObject* self, DisplayObjectObject* relativeTo,
                                                   razuvez::MethodEnv* env)
{
    const SObject* node = self->requireNode(env);
    requireArgument(relativeTo, "relativeTo", env);
    const SObject* other = relativeTo->displayNode();
    if (!node || !node->is3D() || !other)
        return razuvez::nullObjectAtom;
    Matrix4x4 inverse = inPixels(other->concatenated3DMatrix());
    if (!Matrix4x4::invert(inverse))
        return razuvez::nullObjectAtom;
    Matrix4x4 relative;
    Matrix4x4::multiply(relative, inPixels(node->concatenated3DMatrix()), inverse);
    return Matrix3DObject::create(env, relative)->toAtom();
}

razuvez::Atom TransformObject::getPerspectiveProjection(TransformObject* self, razuvez::MethodEnv* env)
{
    SObject* node = self->requireNode(env);
    if (!node)
        return razuvez::nullObjectAtom;
    if (!node->perspective()) {
        if (DisplayObjectObject::getRoot(self->m_displayObject, env) != self->m_displayObject)
            return razuvez::nullObjectAtom;
        node->createDefaultPerspective();
        if (!node->perspective())
            return razuvez::nullObjectAtom;
    }
    razuvez::CompiledFrame frame(env);
    const razuvez::Atom projectionClass =
        PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_geom_PerspectiveProjection)->toAtom();
    auto* made = static_cast<PerspectiveProjectionObject*>(razuvez::atomObject(frame.construct(projectionClass)));
    made->setDisplayObject(node);
    return made->toAtom();
}

void TransformObject::setPerspectiveProjection(TransformObject* self, PerspectiveProjectionObject* value,
                                               razuvez::MethodEnv* env)
{
    SObject* node = self->requireNode(env);
    if (!node)
        return;
    const PerspectiveProjection* source = value ? &value->recordInEffect() : nullptr;
    if (PerspectiveProjection* own = node->perspective()) {
        if (!source)
            node->setPerspective(nullptr);
        else if (source != own) {
            *own = *source;
            own->invalidate();
        }
    } else if (source) {
        node->setPerspective(new PerspectiveProjection(source));
    }
    node->setDirty(SObject::kChanged);
}

} // namespace coreplayer::api

#pragma once

// The native part of a script Graphics object: the display object it draws
// into, a counted reference set by the owner that made it, and the natives
// that turn each drawing call into records of the owner's node's drawing
// list. Script pixels become twips there, rounded to the nearest with ties
// to even and held to the 32-bit range.

#include <cstddef>
#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ArrayObject;
class ClassClosure;
class DoubleVectorObject;
class IntVectorObject;
class MethodEnv;
class String;
}

namespace coreplayer {
class GraphicsCommandList;
class SObject;
}

namespace coreplayer::api {

class BitmapDataObject;
class MatrixObject;

class GraphicsObject final : public razuvez::VmObject {
public:
    GraphicsObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~GraphicsObject() override;

    // The instance factory of the Graphics class.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // The drawing object in the owner's slot, made and owned on first demand.
    static GraphicsObject* ofOwner(razuvez::VmObject* owner, GraphicsObject** slot, razuvez::MethodEnv* env);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Null until an owner takes the object.
    razuvez::VmObject* owner() const { return m_owner; }
    void setOwner(razuvez::VmObject* owner);
    // The owner's node; null when the owner has none.
    SObject* ownerNode() const;

    // ---- Natives (GraphicsObject.cpp) ----
    static void clear(GraphicsObject* self, razuvez::MethodEnv* env);
    static void copyFrom(GraphicsObject* self, GraphicsObject* source, razuvez::MethodEnv* env);

    // ---- Natives (GraphicsPaths.cpp) ----
    static void moveTo(GraphicsObject* self, double x, double y, razuvez::MethodEnv* env);
    static void lineTo(GraphicsObject* self, double x, double y, razuvez::MethodEnv* env);
    static void curveTo(GraphicsObject* self, double controlX, double controlY, double anchorX, double anchorY,
                        razuvez::MethodEnv* env);
    static void cubicCurveTo(GraphicsObject* self, double control1X, double control1Y, double control2X,
                             double control2Y, double anchorX, double anchorY, razuvez::MethodEnv* env);
    static void drawRect(GraphicsObject* self, double x, double y, double width, double height,
                         razuvez::MethodEnv* env);
    static void drawRoundRect(GraphicsObject* self, double x, double y, double width, double height,
                              double ellipseWidth, double ellipseHeight, razuvez::MethodEnv* env);
    static void drawRoundRectComplex(GraphicsObject* self, double x, double y, double width, double height,
                                     double topLeft, double topRight, double bottomLeft, double bottomRight,
                                     razuvez::MethodEnv* env);
    static void drawPath(GraphicsObject* self, razuvez::IntVectorObject* commands, razuvez::DoubleVectorObject* data,
                         razuvez::String* winding, razuvez::MethodEnv* env);
    static void drawTriangles(GraphicsObject* self, razuvez::DoubleVectorObject* vertices,
                              razuvez::IntVectorObject* indices, razuvez::DoubleVectorObject* uvtData,
                              razuvez::String* culling, razuvez::MethodEnv* env);

    // ---- Natives (GraphicsStyles.cpp) ----
    static void beginFill(GraphicsObject* self, uint32_t color, double alpha, razuvez::MethodEnv* env);
    static void endFill(GraphicsObject* self, razuvez::MethodEnv* env);
    static void lineStyle(GraphicsObject* self, double thickness, uint32_t color, double alpha, bool pixelHinting,
                          razuvez::String* scaleMode, razuvez::String* caps, razuvez::String* joints,
                          double miterLimit, razuvez::MethodEnv* env);
    static void beginGradientFill(GraphicsObject* self, razuvez::String* type, razuvez::ArrayObject* colors,
                                  razuvez::ArrayObject* alphas, razuvez::ArrayObject* ratios, MatrixObject* matrix,
                                  razuvez::String* spreadMethod, razuvez::String* interpolationMethod,
                                  double focalPointRatio, razuvez::MethodEnv* env);
    static void lineGradientStyle(GraphicsObject* self, razuvez::String* type, razuvez::ArrayObject* colors,
                                  razuvez::ArrayObject* alphas, razuvez::ArrayObject* ratios, MatrixObject* matrix,
                                  razuvez::String* spreadMethod, razuvez::String* interpolationMethod,
                                  double focalPointRatio, razuvez::MethodEnv* env);
    // The fill binds the bitmap's pixels to the owner: TypeError 2007 for
    // null, ArgumentError 2015 for a bitmap without pixels.
    static void beginBitmapFill(GraphicsObject* self, BitmapDataObject* bitmap, MatrixObject* matrix, bool repeat,
                                bool smooth, razuvez::MethodEnv* env);
    static void lineBitmapStyle(GraphicsObject* self, BitmapDataObject* bitmap, MatrixObject* matrix, bool repeat,
                                bool smooth, razuvez::MethodEnv* env);
    // Shaders are not run on this platform: these record nothing at all.
    static void beginShaderFill(GraphicsObject* self, razuvez::Atom shader, MatrixObject* matrix,
                                razuvez::MethodEnv* env);
    static void lineShaderStyle(GraphicsObject* self, razuvez::Atom shader, MatrixObject* matrix,
                                razuvez::MethodEnv* env);

private:
    // The owner's drawing list, made on first demand; null without a node.
    GraphicsCommandList* ensureDrawing() const;
    static void gradient(GraphicsObject* self, razuvez::String* type, razuvez::ArrayObject* colors,
                         razuvez::ArrayObject* alphas, razuvez::ArrayObject* ratios, MatrixObject* matrix,
                         razuvez::String* spreadMethod, razuvez::String* interpolationMethod, double focalPointRatio,
                         bool lineFill, razuvez::MethodEnv* env);
    static void bitmapFill(GraphicsObject* self, BitmapDataObject* bitmap, MatrixObject* matrix, bool repeat,
                           bool smooth, bool lineFill, razuvez::MethodEnv* env);

    razuvez::VmObject* m_owner = nullptr;
};

} // namespace coreplayer::api

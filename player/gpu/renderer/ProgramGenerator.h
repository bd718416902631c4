#pragma once

// GLSL ES 1.00 sources for a program key, assembled from fixed pieces: the
// fill programs (solid, bitmap, gradient, with scale-9, strokes and video
// planes), the textured rectangles and the coloured glyphs. The colour
// transform and blend pieces are shared with the filter programs.

#include <cstdint>

#include "player/gpu/renderer/ProgramKey.h"
#include "player/gpu/renderer/ShaderSourceBase.h"

namespace coreplayer {

class GLPlatform;

class ProgramGenerator {
public:
    struct Options {
        // The fragment stage may read the framebuffer (gl_LastFragColor) and
        // blend in the shader.
        bool framebufferFetch = false;
        // texture2DProj may be used; else the shader divides itself.
        bool projectiveLookups = true;
    };

    explicit ProgramGenerator(Options options) : m_options(options) {}
    static Options optionsOf(const GLPlatform& platform);

    // The key's stages and bindings into the builder; false for a family
    // the generator has no program for.
    bool assemble(const ProgramKey& key, ShaderSourceBase& builder) const;

    static void appendColorTransform(ShaderSourceBase& builder, bool hasTransform, bool alphaOnly,
                                     bool premultiplied);
    void appendBlend(ShaderSourceBase& builder, int32_t mode) const;

    const Options& options() const { return m_options; }

private:
    void assembleFill(const ProgramKey& key, ShaderSourceBase& builder) const;
    static void appendFillVertex(const ProgramKey& key, ShaderSourceBase& builder);
    static void appendStrokeVertex(const ProgramKey& key, ShaderSourceBase& builder);
    static void appendTextureCoordinates(const ProgramKey& key, ShaderSourceBase& builder);
    void appendBitmapFragment(const ProgramKey& key, ShaderSourceBase& builder) const;
    static void appendGradientFragment(const ProgramKey& key, ShaderSourceBase& builder);
    void assembleTextureRect(const ProgramKey& key, ShaderSourceBase& builder) const;
    void assembleColouredGlyph(const ProgramKey& key, ShaderSourceBase& builder) const;

    Options m_options;
};

} // namespace coreplayer

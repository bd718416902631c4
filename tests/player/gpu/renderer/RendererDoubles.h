#pragma once

// Doubles of what the GL renderer talks to: a display context that records
// the lock, the clears and the levels it is asked for; a screen layer of a
// given size; and renderer halves that record what the frame asks of them.

#include <memory>
#include <string>
#include <vector>

#include "player/gpu/GLRendererHost.h"
#include "player/gpu/GLTextureTarget.h"
#include "player/gpu/renderer/GLRendererParts.h"
#include "player/gpu/renderer/RenderLayer.h"

namespace coreplayer {

inline std::string rectText(const SRECT& r)
{
    return std::to_string(r.xmin) + " " + std::to_string(r.xmax) + " " + std::to_string(r.ymin) + " " +
           std::to_string(r.ymax);
}

class RecordingLayer : public RenderLayer {
public:
    RecordingLayer(int32_t width, int32_t height, std::vector<std::string>& log)
        : m_width(width), m_height(height), m_log(log)
    {
    }
    bool attach(int32_t kind) override
    {
        m_log.push_back("attach " + std::to_string(kind));
        resetClips();
        return true;
    }
    bool finish() override
    {
        m_log.push_back("finish");
        return true;
    }
    bool bind() override { return true; }
    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    bool clearsDirectly() const override { return direct; }

    bool direct = false;

private:
    int32_t m_width;
    int32_t m_height;
    std::vector<std::string>& m_log;
};

class RecordingRendererHost : public GLRendererHost {
public:
    RecordingRendererHost(GlTableSource& source, std::vector<std::string>& log) : m_source(source), m_log(log) {}

    const host::GlApi& gl() override { return m_source.gl(); }
    Capabilities rendererCapabilities() override { return capabilities; }
    bool makeCurrent() override { return true; }
    void lockGpu(int32_t reason) override { m_log.push_back("lock " + std::to_string(reason)); }
    void unlockGpu() override { m_log.push_back("unlock"); }
    RenderLayer* screenLayer() override { return layer; }
    void clearBuffers(bool clearDepth, bool clearStencil, int32_t stencilValue, float red, float green, float blue,
                      float alpha, float depthValue) override
    {
        m_log.push_back("clearBuffers " + std::to_string(clearDepth) + std::to_string(clearStencil) + " " +
                        std::to_string(stencilValue) + " " + std::to_string(red) + " " + std::to_string(green) + " " +
                        std::to_string(blue) + " " + std::to_string(alpha) + " " + std::to_string(depthValue));
    }
    void setScissor(const SRECT* rect) override
    {
        m_scissorOn = rect != nullptr;
        if (rect)
            m_scissor = *rect;
    }
    void setScissorReference(int32_t, int32_t, bool) override {}
    bool scissorEnabled() const override { return m_scissorOn; }
    const SRECT& scissor() const override { return m_scissor; }
    bool scissorEmpty() const override { return false; }
    void setAntiAliasLevel(int32_t factor) override { m_log.push_back("antiAlias " + std::to_string(factor)); }
    void markStateDirty() override { m_log.push_back("dirty"); }
    uint32_t checkGLErrors() override { return 0; }
    CorePlayer* player() override { return nullptr; }
    std::unique_ptr<GLTextureTarget> makeTextureTarget() override { return nullptr; }

    Capabilities capabilities;
    RenderLayer* layer = nullptr;

private:
    GlTableSource& m_source;
    std::vector<std::string>& m_log;
    bool m_scissorOn = false;
    SRECT m_scissor;
};

class RecordingRendererParts : public GLRendererParts {
public:
    explicit RecordingRendererParts(std::vector<std::string>& log) : m_log(log) {}

    bool pushLayer(RenderLayer& layer) override
    {
        m_log.push_back("push");
        if (!bindable)
            return false;
        m_layers.push_back(&layer);
        return true;
    }
    void popLayer() override
    {
        m_log.push_back("pop");
        m_layers.pop_back();
    }
    RenderLayer* currentLayer() const override { return m_layers.empty() ? nullptr : m_layers.back(); }
    int32_t layerCount() const override { return int32_t(m_layers.size()); }
    void pushScissorClip(const SRECT& rect) override { m_log.push_back("scissor " + rectText(rect)); }
    void requestDepthClear(bool belowFar) override { m_log.push_back("depthClear " + std::to_string(belowFar)); }
    void requestStencilClear(uint32_t bits) override { m_log.push_back("stencilClear " + std::to_string(bits)); }
    void clear(uint32_t argb, const SRECT* rect) override
    {
        m_log.push_back("clear " + std::to_string(argb) + (rect ? " " + rectText(*rect) : ""));
    }
    void pushClip(const SRECT& rect) override { m_log.push_back("pushClip " + rectText(rect)); }
    void popClip() override { m_log.push_back("popClip"); }
    void beginUniqueDepth() override {}
    void endUniqueDepth() override {}
    bool isBuildingMask() const override { return false; }
    int32_t maskCount() const override { return 0; }
    void beginMask(const SRECT& bounds) override { m_log.push_back("beginMask " + rectText(bounds)); }
    void setMaskColorWrite(bool write) override { m_log.push_back("maskColorWrite " + std::to_string(write)); }
    void endMaskShape() override { m_log.push_back("endMaskShape"); }
    void beginRectMask(const SRECT&, const MATRIX*) override {}
    void endMask() override { m_log.push_back("endMask"); }
    void beginStencilClear(int32_t) override {}
    void beginStencilShape() override {}
    void beginStencilContent() override {}
    void endStencil() override {}
    int32_t stencilMode() const override { return 0; }
    bool stencilEvenOdd() const override { return false; }
    bool uniqueDepthActive() const override { return false; }
    void forgetDrawState() override { m_log.push_back("forgetDrawState"); }
    bool fillScratchRects(uint32_t argb, const SRECT* rects, int32_t count) override
    {
        std::string text = "fill " + std::to_string(argb);
        for (int32_t i = 0; i < count; ++i)
            text += " [" + rectText(rects[i]) + "]";
        m_log.push_back(text);
        return fillable;
    }
    bool drawTextureRect(GPUTextureSource&, const SRECT& sourceRect, const SRECT& destRect, int32_t blendMode) override
    {
        m_log.push_back("drawTextureRect " + rectText(sourceRect) + " / " + rectText(destRect) + " " +
                        std::to_string(blendMode));
        return true;
    }

    bool bindable = true;
    bool fillable = true;

private:
    std::vector<std::string>& m_log;
    std::vector<RenderLayer*> m_layers;
};

} // namespace coreplayer

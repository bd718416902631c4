#pragma once

// A stream's video output as the streaming classes will give it, made of
// generated pictures: each decode step makes one 4:2:0 picture whose four
// quadrants are flat YUV colours and hands it to the texture it feeds, as a
// NetStream's decoder does, then reports the render state and the new
// picture. The dispatcher double offers it as a NetStream (or, for a
// camera, a Camera) does.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/events/EventDispatcherObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/media/component/VideoOutputTargets.h"
#include "player/media/video/VideoFeed.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api::testing_video {

struct YuvSample {
    uint8_t y, u, v;
};

class SyntheticVideoFeed final : public VideoFeed {
public:
    explicit SyntheticVideoFeed(bool stream = true) : m_stream(stream) {}
    // Going away, it detaches its consumers as every feed does.
    ~SyntheticVideoFeed()
    {
        for (VideoConsumer* consumer : consumers)
            consumer->source = nullptr;
    }

    bool isStream() const override { return m_stream; }
    void attachConsumer(VideoConsumer& consumer) override
    {
        ++attaches;
        attached = &consumer;
        consumers.push_back(&consumer);
    }
    void detachConsumer(VideoConsumer& consumer) override
    {
        if (attached == &consumer)
            attached = nullptr;
        std::erase(consumers, &consumer);
        consumer.source = nullptr;
    }
    // A stream that decoded nothing yet runs its decode step once.
    bool decodedSize(int32_t& w, int32_t& h) override
    {
        if (decoded == 0) {
            ++pumps;
            if (decodesWhenPumped)
                decodePicture();
        }
        w = decoded ? width : 0;
        h = decoded ? height : 0;
        return decoded > 0;
    }
    bool componentInfo(std::string& text) override
    {
        text = codecInfo;
        return !codecInfo.empty();
    }
    void setVideoTexture(VideoTextureTarget* target) override { texture = target; }
    VideoTextureTarget* videoTexture() const override { return texture; }

    // The picture's quadrants: top left, top right, bottom left, bottom right.
    YuvSample quadrant(int32_t x, int32_t y) const { return quadrants[(y >= height / 2) * 2 + (x >= width / 2)]; }

    // One picture into the texture fed, if it takes pictures; the render
    // state, naming the pictures' colour space, goes before the first.
    void decodePicture()
    {
        ++decoded;
        std::vector<uint8_t> luma(size_t(width) * height);
        std::vector<uint8_t> cb(size_t(width / 2) * (height / 2));
        std::vector<uint8_t> cr(cb.size());
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                luma[size_t(y) * width + x] = quadrant(x, y).y;
                if (x % 2 == 0 && y % 2 == 0) {
                    cb[size_t(y / 2) * (width / 2) + x / 2] = quadrant(x, y).u;
                    cr[size_t(y / 2) * (width / 2) + x / 2] = quadrant(x, y).v;
                }
            }
        }
        if (!texture)
            return;
        if (decoded == 1)
            texture->dispatchRenderState(renderStatus, colorSpaceIndex);
        YuvPlanes planes;
        planes.y = luma.data();
        planes.u = cb.data();
        planes.v = cr.data();
        planes.yStride = width;
        planes.uvStride = width / 2;
        VideoUploadTarget* target = texture->frameTarget();
        if (target && target->lock(nullptr)) {
            target->uploadPlanes(planes, height, width, height);
            target->commit();
        }
        texture->dispatchTextureReady();
    }

    bool m_stream;
    // The last consumer attached, and all that are.
    VideoConsumer* attached = nullptr;
    std::vector<VideoConsumer*> consumers;
    VideoTextureTarget* texture = nullptr;
    int32_t attaches = 0;
    int32_t pumps = 0;
    int32_t decoded = 0;
    bool decodesWhenPumped = false;
    int32_t width = 64;
    int32_t height = 32;
    std::array<YuvSample, 4> quadrants{{{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {180, 128, 128}}};
    int32_t renderStatus = 1;
    int32_t colorSpaceIndex = 0;
    std::string codecInfo;
};

// A dispatcher whose native part offers a feed, as a NetStream or Camera does.
class FeedSource final : public EventDispatcherObject {
public:
    FeedSource(razuvez::DispatchTable* table, razuvez::VmObject* prototype, VideoFeed* feed)
        : EventDispatcherObject(table, prototype), m_feed(feed)
    {
    }
    VideoFeed* videoFeed() override { return m_feed; }

    static FeedSource* make(PlayerToplevel* toplevel, VideoFeed* feed)
    {
        auto* dispatcherClass =
            static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_events_EventDispatcher));
        razuvez::DispatchTable* table = dispatcherClass->instanceTable();
        const razuvez::Traits* traits = table->traits();
        return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
            FeedSource(table, dispatcherClass->prototype(), feed);
    }

private:
    VideoFeed* m_feed;
};

} // namespace coreplayer::api::testing_video

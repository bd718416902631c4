/*
 * Commands append one text each to a list the test owns, so comparing that list checks both which
 * calls came and in what order; resumeDisplayLink is the command that leaves no entry. Queries
 * answer fixed numbers or measure the frame stored here. The list is borrowed through a plain
 * pointer and must outlive the controller.
 */
#pragma once

// A movie player for the video texture tests that notes what it is told
// and hands out the frame the test sets.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/videotexture/PixelBuffer.h"
#include "host/videotexture/VideoTextureController.h"

namespace vyr {

class RecordingController : public host::VideoTextureController {
public:
    explicit RecordingController(std::vector<std::string>* calls) : m_calls(calls) {}
    void setVideoTexture(void*) override { m_calls->push_back("setVideoTexture"); }
    void initAndPlayMovie(const std::string& url) override { m_calls->push_back("play " + url); }
    void urlError() override { m_calls->push_back("urlError"); }
    void resumeDisplayLink() override {}
    std::shared_ptr<host::PixelBuffer> pixelBuffer() override { return frame; }
    double duration() override { return 2.5; }
    double time() override { return 0.5; }
    // With no frame set the size reads 0 by 0 instead of following a null pointer.
    double width() override { return frame ? frame->width() : 0; }
    double height() override { return frame ? frame->height() : 0; }
    uint32_t bytesTotal() override { return 1000; }
    void pause(bool paused) override { m_calls->push_back(paused ? "pause" : "resume"); }
    void seek(int64_t ms) override { m_calls->push_back("seek " + std::to_string(ms)); }
    void setStartInitialization(bool on) override { m_calls->push_back(on ? "start on" : "start off"); }
    void stop() override { m_calls->push_back("stop"); }
    void playComplete() override { m_calls->push_back("playComplete"); }

    // Null means that no picture has come yet; a test assigns a buffer to deliver one.
    std::shared_ptr<host::PixelBuffer> frame;

private:
    std::vector<std::string>* m_calls;
};

} // namespace vyr

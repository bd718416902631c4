#pragma once

// What a stream's video output attached to a stage video's placeholder
// stands for in the stage video tests: the plane the decoding component
// attaches goes to the stage video, and the placeholder's view makes its
// planes through the player's view. Plane is the kind of plane the view
// hands out: both a stage video plane and a component's plane.

#include "api/display/StageVideoObject.h"
#include "player/gpu/planes/IVideoPlane.h"
#include "player/media/component/VideoOutputTargets.h"
#include "player/view/View.h"
#include "tests/player/media/component/ComponentDoubles.h"

namespace coreplayer::api {

template <class Plane>
class StageVideoOutput : public StageVideoEntry {
public:
    explicit StageVideoOutput(StageVideoObject& video) : m_video(video) {}
    VideoPlane* plane() const override { return m_plane; }
    void attachPlane(VideoPlane* plane) override
    {
        m_plane = static_cast<Plane*>(plane);
        m_video.setPlane(m_plane);
        if (m_video.view)
            m_video.view->requestRedraw(false);
    }
    void detachPlane() override
    {
        m_plane = nullptr;
        m_video.setPlane(nullptr);
    }
    void dispatchRenderState(const char*, const char*, const char*) override {}

private:
    StageVideoObject& m_video;
    Plane* m_plane = nullptr;
};

template <class Plane>
class PlaceholderView : public RecordingView {
public:
    PlaceholderView(OutputLog& log, View& view, StageVideoEntry& output) : RecordingView(log), m_view(view)
    {
        entries.push_back(&output);
    }
    VideoPlane* createPlane() override { return static_cast<Plane*>(m_view.createVideoPlane()); }

private:
    View& m_view;
};

} // namespace coreplayer::api

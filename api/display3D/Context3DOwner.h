#pragma once

// What a Context3D asks of the Dudud3A that made it: the layer's refresh
// after a new back buffer, the compositing after a present, the display
// state of its view and the stage's scale, and the news that the context
// was disposed. The Dudud3A implements it and outlives its binding.

#include <cstdint>

namespace coreplayer {
class Context3DDevice;
}

namespace coreplayer::api {

class Context3DObject;

class Context3DOwner {
public:
    virtual void refreshLayer() = 0;
    virtual void afterPresent(Context3DDevice& device, bool recomposite) = 0;
    // The view's display state (0-5), -1 without a view.
    virtual int32_t displayState() const = 0;
    // Content scale, zoom and their product; false without a display list.
    virtual bool stageScale(float scale[3]) const = 0;
    // Asks for a new context when recreate is set and someone listens.
    virtual void contextDisposed(Context3DObject& context, bool recreate) = 0;

protected:
    ~Context3DOwner() = default;
};

// Upload work of a texture that outlives the native call that started it:
// asynchronous uploads and video notices.
class Context3DTextureWork {
public:
    virtual void stopUploads() = 0;
    // Runs what finished; true while work remains.
    virtual bool completeUploads() = 0;

protected:
    ~Context3DTextureWork() = default;
};

} // namespace coreplayer::api

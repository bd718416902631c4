#pragma once

// What a Context3D asks of the Dudud3A that made it: the layer's refresh
// after a new back buffer, the compositing after a present, the display
// state of its view and the stage's scale, and the news that the context
// was disposed. The Dudud3A implements it.
//
// Both sides are collector objects finalised in no set order, so each link
// is undone from both ends: a context unlists itself from its owner and its
// work when it is disposed or goes, and an owner or a piece of work that
// goes first unlists itself from its context.

#include <cstdint>
#include <vector>

namespace razuvez {
class MethodEnv;
}

namespace coreplayer {
class Context3DDevice;
}

namespace coreplayer::api {

class Context3DObject;

class Context3DOwner {
public:
    // A raise goes through the env of the native that asked.
    virtual void refreshLayer(razuvez::MethodEnv* env) = 0;
    // The device lives until the context is disposed: an owner that
    // disposes it here uses the device before, never after.
    virtual void afterPresent(Context3DDevice& device, bool recomposite) = 0;
    // The view's display state (0-5), -1 without a view.
    virtual int32_t displayState() const = 0;
    // Content scale, zoom and their product; false without a display list.
    virtual bool stageScale(float scale[3]) const = 0;
    // Asks for a new context when recreate is set and someone listens.
    virtual void contextDisposed(Context3DObject& context, bool recreate) = 0;

protected:
    Context3DOwner() = default;
    Context3DOwner(const Context3DOwner&) = delete;
    Context3DOwner& operator=(const Context3DOwner&) = delete;
    // Unbinds every context still bound to it.
    ~Context3DOwner();

private:
    friend class Context3DObject;
    std::vector<Context3DObject*> m_boundContexts;
};

// Upload work of a texture that outlives the native call that started it:
// asynchronous uploads and video notices.
class Context3DTextureWork {
public:
    virtual void stopUploads() = 0;
    // Runs what finished; true while work remains.
    virtual bool completeUploads() = 0;

    // The context it is listed with, null when none.
    Context3DObject* listedWith() const { return m_context; }

protected:
    Context3DTextureWork() = default;
    Context3DTextureWork(const Context3DTextureWork&) = delete;
    Context3DTextureWork& operator=(const Context3DTextureWork&) = delete;
    // Leaves its context's list.
    ~Context3DTextureWork();

private:
    friend class Context3DObject;
    Context3DObject* m_context = nullptr;
};

} // namespace coreplayer::api

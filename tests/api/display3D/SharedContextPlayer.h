#pragma once

// A player whose texture upload workers each get a Mesa context in the
// share group of a context of the caller's, finished and unbound at
// release: the tests and the programs measuring asynchronous uploads.

#include <memory>

#include "host/eagl/EaglContext.h"
#include "host/eagl/GraphicsError.h"
#include "player/core/player/CorePlayer.h"

namespace coreplayer::api {

class SharedContextPlayer final : public CorePlayer {
public:
    SharedContextPlayer(PlatformGlobals* globals, TVgc::GC* gc, const std::shared_ptr<host::EaglContext>& main)
        : CorePlayer(globals, gc, nullptr), m_main(main)
    {
    }

    bool makeBackgroundGpuContextCurrent() override
    {
        host::GraphicsError error;
        t_context = m_main ? host::EaglContext::create(m_main->api(), &error, m_main.get()) : nullptr;
        return t_context && host::EaglContext::setCurrent(t_context.get(), &error);
    }
    void releaseBackgroundGpuContext() override
    {
        t_context->gl().glFinish();
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
        t_context.reset();
    }

private:
    static inline thread_local std::shared_ptr<host::EaglContext> t_context;
    const std::shared_ptr<host::EaglContext>& m_main;
};

} // namespace coreplayer::api

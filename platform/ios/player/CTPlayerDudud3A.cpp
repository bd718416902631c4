// The iOS player's 3D devices: a Dudud3A layer draws with the stage view's
// own GL context, through a plane of its GL display context. Movies its
// video textures play are read by the machine's movie player.

#include "host/avplayer/AvMoviePlayer.h"
#include "platform/ios/GLDisplayContext.h"
#include "platform/ios/GLDudud3APlane.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/player/GLContext3DDevice.h"
#include "player/view/View.h"

namespace vyr {

namespace {

constexpr int32_t kRenderModeAuto = 0;
constexpr int32_t kRenderModeOpenGL = 2;
constexpr int32_t kRenderModeOpenGLES2 = 4;
// The display states of the GL display contexts (the GPU renderer's and
// the direct one's); every other context draws in software.
constexpr int32_t kGpuState = 2;
constexpr int32_t kDirectState = 3;

} // namespace

coreplayer::Context3DDevice* CTPlayer::createContext3DDevice(coreplayer::View* view, int32_t renderMode,
                                                             int32_t profile, bool& tryAgain, int32_t layerIndex)
{
    tryAgain = view == nullptr;
    if (!view)
        return nullptr;
    if (renderMode != kRenderModeAuto && renderMode != kRenderModeOpenGL && renderMode != kRenderModeOpenGLES2)
        return nullptr;
    const int32_t state = view->displayState();
    if (state != kGpuState && state != kDirectState)
        return nullptr;
    auto* display = static_cast<GLDisplayContext*>(view->displayContext());
    if (!display->platformContext())
        return nullptr;
    // The device owns the plane from here: its teardown detaches it.
    return newGLContext3DDevice(new GLDudud3APlane(*display, layerIndex), profile, glContext(), [] {
        return std::make_unique<host::AvMoviePlayer>(nullptr);
    });
}

} // namespace vyr

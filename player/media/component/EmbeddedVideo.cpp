/*
 * Maps a display's codec number to a new decoder component and makes it the pixel source of the
 * display's bitmap, if there is one.
 */
#include "player/media/component/EmbeddedVideo.h"

#include "player/media/component/ScreenVideoComponent.h"
#include "player/media/component/SorensonComponent.h"
#include "player/media/component/Vp6Component.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

MediaComponent* createEmbeddedVideoComponent(VideoDisplay& display, CorePlayer* player) {
    MediaComponent* component = nullptr;
    switch (display.codecId()) {
    case 2: component = new SorensonComponent(player); break;
    case 3: component = new ScreenVideoComponent(player); break;
    case 4:
    case 5: component = new Vp6Component(player); break;
    // An unknown codec returns before the bitmap is touched, so its pixel source stays as it was.
    default: return nullptr;
    }
    if (SBitmapCore* bitmap = display.bitmap())
        bitmap->setPixelSource(component);
    return component;
}

} // namespace coreplayer

#pragma once

// The decoder component of a video character placed on the display list,
// chosen by the character's codec.

namespace coreplayer {

class CorePlayer;
class MediaComponent;
class VideoDisplay;

// Codecs 4 and 5 VP6, 2 Sorenson, 3 screen video; null for any other. The
// component becomes the display object's pixel source, which then holds it.
MediaComponent* createEmbeddedVideoComponent(VideoDisplay& display, CorePlayer* player);

} // namespace coreplayer

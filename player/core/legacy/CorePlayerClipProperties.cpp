// The older engine's read of a clip's display properties by index: the
// numbers come from the property model both engines share, the frames, the
// texts and the player-wide settings from the clip, its movie and the
// player.

#include <algorithm>
#include <string>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

namespace {

// The quality level the high-quality switch reads.
constexpr int32_t kHighQualityLevel = 2;
// Movies before this version read the focus-rectangle switch as a number.
constexpr int32_t kFirstBooleanFocusRectVersion = 6;

} // namespace

bool CorePlayer::getPropertyByIndex(ScriptThread& clip, int32_t index, ScriptAtom& out)
{
    SObject* node = clip.displayNode();
    ScriptPlayer* movie = clip.movie();
    if (index < 0 || index > kPropertyMouseY || !node || !movie)
        return false;
    const int32_t version = movie->swfVersion();
    const auto text = [&](const std::string& value) { out = ScriptAtom::fromUtf8(*this, value.c_str(), version); };
    switch (index) {
    case kPropertyCurrentFrame:
        out = ScriptAtom::fromInt(clip.currentFrame() + 1, *this);
        break;
    case kPropertyTotalFrames:
        out = ScriptAtom::fromInt(clip.frameCount(), *this);
        break;
    case kPropertyVisible:
        out = ScriptAtom::fromBool(node->hasFlags(SObject::kVisible));
        break;
    case kPropertyTarget:
        text(targetPathOf(node, '/'));
        break;
    case kPropertyFramesLoaded: {
        // A movie's own timeline counts what has arrived of it.
        const bool ownTimeline = static_cast<ScriptThread*>(movie) == &clip;
        out = ScriptAtom::fromInt(ownTimeline ? std::min(movie->framesLoaded(), clip.frameCount()) : clip.frameCount(),
                                  *this);
        break;
    }
    case kPropertyName:
        out = node->name().isText() ? node->name() : ScriptAtom::fromUtf8(*this, "", version);
        break;
    case kPropertyDropTarget: {
        DisplayNode* target = pointerInput().dropTargetOf(node);
        text(target ? targetPathOf(static_cast<SObject*>(target), '/') : std::string());
        break;
    }
    case kPropertyUrl:
        text(movie->url() ? movie->url() : "");
        break;
    case kPropertyHighQuality:
        out = ScriptAtom::fromInt(m_renderQuality.quality != kHighQualityLevel ? 0 : m_renderQuality.bestQuality ? 2 : 1);
        break;
    case kPropertyFocusRect: {
        const DisplayList* list = node->getTargetDisplayList();
        const bool shown = list && list->showsFocusRect();
        out = version < kFirstBooleanFocusRectVersion ? ScriptAtom::fromInt(shown ? 1 : 0) : ScriptAtom::fromBool(shown);
        break;
    }
    case kPropertySoundBufferTime:
        out = ScriptAtom::fromInt(sound().bufferTime, *this);
        break;
    case kPropertyQuality: {
        const char* name = m_renderQuality.name();
        out = name ? ScriptAtom::fromUtf8(*this, name, version) : ScriptAtom::undefined();
        break;
    }
    default:
        out = ScriptAtom::fromDouble(*this, getNumericProperty(node, index));
    }
    return true;
}

} // namespace coreplayer

#pragma once

// A stage for loads into levels and clips: a display list whose root movie, an empty
// frame the movie builder wrote, plays in the given sandbox, so that target paths start from
// its clip, with a tag host that the levels loaded beside it share, which
// registers their timelines (the movies here carry no script blocks). It
// leaves the player as it goes.

#include <string>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "tests/vm/gc/HeldObjects.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace coreplayer {

class LevelStage {
public:
    // One empty frame of SWF 8: the header, a frame of no size, ShowFrame and End.
    static std::string oneFrameMovie() { return std::string("FWS\x08\x11\0\0\0\x00\x00\x0c\x01\x00\x40\x00\x00\x00", 17); }

    // The root's description by the movie builder; one empty frame by default.
    LevelStage(CorePlayer& player, TVgc::HeldObjects& held, SecurityContext* rootContext,
               const char* rootDescription = "movie version 8\nframe\n")
        : m_player(player), m_tags(&player)
    {
        ScriptPlayer* root = held.hold(new (player.gc(), ScriptPlayer::kAllocFlags) ScriptPlayer(&player));
        root->setSecurityContext(rootContext);
        root->setTagHost(&m_tags);
        m_tags.setRootMovie(root);
        m_list = held.hold(DisplayList::create(&player));
        const std::vector<uint8_t> frame =
            swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("root.swfd", rootDescription, ".").movie);
        root->receiveBytes(frame.data(), int32_t(frame.size()), true);
        root->setDisplayList(m_list);
        root->seekToFrame(0, false);
        m_list->setRootMovie(root);
        player.setMainDisplayList(m_list);
    }
    ~LevelStage()
    {
        m_player.setMainDisplayList(nullptr);
        m_list->setRootMovie(nullptr);
    }
    ScriptPlayer* root() const { return m_list->rootMovie(); }
    LevelStage(const LevelStage&) = delete;
    LevelStage& operator=(const LevelStage&) = delete;

private:
    class PlainTagHost : public TagDispatchHost {
    public:
        explicit PlainTagHost(CorePlayer* player) : TagDispatchHost(player) {}
        void handleAbcBlock(const uint8_t*, int32_t, ScriptPlayer*, bool) override {}
        bool bindSymbolClass(ScriptPlayer*, uint16_t, const char*) override { return true; }
        void runPendingScripts() override {}
    };

    CorePlayer& m_player;
    PlainTagHost m_tags;
    DisplayList* m_list = nullptr;
};

} // namespace coreplayer

#pragma once

// A movie played on the main player's stage in the headless window: the
// player loads it as its main movie through its URL layer (a path, taken
// from the working folder, or a URL its provider reads: "file:", "app:",
// "app-storage:", http and https), and once the load ended the movie is the
// root movie on the player's main display list, shown by a stage view over
// the window at the movie's frame size, which paints the software frames
// into the window's memory and shows each frame once (the GL render modes
// draw on its layer with the player's context). The player's frame clock runs at
// the movie's rate; the player's ticks render its frames through a player
// view whose display context draws into the stage view, and each movie
// frame they reach (the player's frame steps the timelines) is, when asked,
// written as a PNG file. The stage's window is a plain window of the
// player's, shown; given the application's stage view, whose root view
// controller turns the stage, script's turns of the stage go through that
// controller as a phone's rotation does. Stands in for the root movie's
// start until the player starts its content itself.

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "host/ime/SoftKeyboardController.h"
#include "host/view/HeadlessView.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer {
class DisplayList;
class View;
class ScriptPlayer;
class TagDispatchHost;
}

namespace vyr {

class CTPlayer;
class CTStageView;
class CTStageViewSide;
class PlayerTextEditHost;
class StageMovie;
class TextEditController;

class MovieStage {
public:
    // window: resized to the movie's frame; it, the tag host (the one of
    // the player's script core, or one without scripts) and the
    // application's stage view (null for none) must outlive the stage.
    MovieStage(CTPlayer& player, host::HeadlessView& window, coreplayer::TagDispatchHost& tagHost,
               CTStageViewSide* applicationView = nullptr);
    ~MovieStage();
    MovieStage(const MovieStage&) = delete;
    MovieStage& operator=(const MovieStage&) = delete;

    // Loads the movie and shows its first frame, turning the main run loop
    // while the load runs; false with the reason, the player's own message
    // (its error id and text, and the URL) when the load failed.
    bool load(const std::string& content, std::string& error);
    // PNG files frame-NNNN.png go to the folder (made when missing) from
    // the first frame on, NNNN the display-link tick that showed the frame,
    // the first frame's counted as 1: on the clock of the touch files and
    // of the WAV sink, whatever the movie's frame rate. Given ticks, only
    // the frames shown at those ticks are painted, each whole, and written:
    // what a run painting every frame shows at them. False with the reason
    // when the folder cannot be made.
    bool writeFramesTo(const std::string& folder, const std::set<int64_t>& ticks, std::string& error);
    // Writes the movie frames the player's clock advanced since the last
    // call, as its ticks rendered them; false with the reason when a frame
    // could not be written.
    bool catchUp(std::string& error);
    // On unless turned off. Off, the stage's software frames run (script,
    // render events, sounds) but are neither painted nor presented, for a
    // stage whose window nothing reads; on again, the next frame paints the
    // whole stage. False with the reason when the player could not be asked
    // for that.
    bool setPaintsFrames(bool on, std::string& error);

    int32_t framesShown() const { return m_framesShown; }
    // The tick, counted as the PNG files' names count it, at which the
    // frame now shown was shown.
    int64_t frameShownAtTick() const { return m_frameTick; }
    coreplayer::DisplayList* displayList() const { return m_held.list; }
    // Null until a movie is loaded.
    CTStageView* view() const { return m_view.get(); }
    host::SoftKeyboardController& keyboard() { return m_keyboard; }
    // The native editor of the focused input field; null until a movie is
    // loaded, and without the application's stage view.
    TextEditController* textEditor() const { return m_textEditor.get(); }

private:
    bool startLoad(const std::string& url, std::string& error);
    bool loadEnded();
    bool awaitLoad(std::string& error);
    // The loaded movie on the stage at its first frame.
    bool stageMovie(const std::string& url, std::string& error);
    bool showFirstFrame(std::string& error);
    bool repaintAfterFailedPresent(std::string& error);
    bool repaintWholeStage(std::string& error);
    // The window's picture is the next frame shown (a PNG file when asked).
    bool writeFrame(std::string& error);
    // Whether the next tick paints, when only some ticks' frames are written.
    bool paintOnlyFramesAsked(std::string& error);

    CTPlayer& m_player;
    host::HeadlessView& m_window;
    coreplayer::TagDispatchHost& m_tagHost;
    CTStageViewSide* m_applicationView;
    std::unique_ptr<CTStageView> m_view;
    // Draws into the stage view: it goes first.
    std::unique_ptr<coreplayer::View> m_playerView;
    // The device's soft keyboard, which the stage view brings up for the
    // focused input field, and the native editor of that field, lying in
    // the application's stage view (none without one).
    host::SoftKeyboardController m_keyboard{true};
    std::unique_ptr<PlayerTextEditHost> m_textEditHost;
    std::unique_ptr<TextEditController> m_textEditor;
    // Collector objects held from this heap object.
    struct Held {
        StageMovie* movie = nullptr;
        coreplayer::DisplayList* list = nullptr;
    } m_held;
    TVgc::GCRoot m_heldRoot;
    // The task of the movie's load, cancelled when the stage goes first.
    uint64_t m_streamId = 0;
    std::string m_folder;
    // Empty for every frame.
    std::set<int64_t> m_folderTicks;
    bool m_paintsFrames = true;
    int32_t m_framesShown = 0;
    int32_t m_clockFrames = 0;
    // The display link's count when the first frame was shown, and the
    // tick of the frame shown last.
    uint64_t m_firstTick = 0;
    int64_t m_frameTick = 0;
};

} // namespace vyr

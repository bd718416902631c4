#pragma once

// The process's sound mixer as a view reaches it before it draws: the
// mixer's output made sure of, then the player's sound streams fed, so that
// a slow frame does not starve them. The mixer's side installs it once the
// process has a mixer; without one the view asks nothing.

namespace coreplayer {

class CorePlayer;

class ViewSoundMixer {
public:
    // Null uninstalls; the installed mixer outlives its installation.
    static void install(ViewSoundMixer* mixer);
    static ViewSoundMixer* installed();

    virtual void ensureAudioOutput() = 0;
    virtual void serviceStreams(CorePlayer* player) = 0;

protected:
    ~ViewSoundMixer() = default;
};

} // namespace coreplayer

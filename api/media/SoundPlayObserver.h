#pragma once

// Told of every sound a script starts playing, by the name of the sound's
// class: a headless run lists what it played and tests check what a game
// played when.

#include <string>

namespace coreplayer::api {

class SoundPlayObserver {
public:
    virtual void soundStarted(const std::string& className) = 0;

    // Null: nobody is told.
    static void install(SoundPlayObserver* observer);
    static SoundPlayObserver* current();

protected:
    ~SoundPlayObserver() = default;
};

} // namespace coreplayer::api

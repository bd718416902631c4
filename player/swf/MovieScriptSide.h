#pragma once

// A movie as the script core binds its code and as the player's lifecycle
// reaches it: what the core asks of the movie through ScriptMovie and
// PlayerMovie, answered from the movie object. Each movie owns its one
// side, so that the core finds the same script environment for every block
// and binding of the movie, and its code contexts, timers and listeners
// name the movie the player unloads.

#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/ScriptMovie.h"

namespace coreplayer {

class ScriptPlayer;

class MovieScriptSide : public ScriptMovie, public PlayerMovie {
public:
    explicit MovieScriptSide(ScriptPlayer* movie) : m_movie(movie) {}

    ScriptPlayer* movie() const { return m_movie; }

    PlayerMovie* playerMovie() override { return this; }
    ScriptPlayer* loadedMovie() override { return m_movie; }
    const char* url() const override;
    SecurityContext* securityContext() const override;
    // Loaded while its header has arrived; unloading resets the movie to a
    // new one's state, releasing it lets go of all it holds, once.
    bool isLoaded() const override;
    void unload() override;
    void release() override;
    // The player's: a movie's code sees the names of the version its player runs.
    int32_t apiVersion() const override;
    int32_t swfVersion() const override;
    bool isRootMovie() const override;
    SCharacter* findCharacter(uint16_t id) override;
    SCharacter* rootCharacter() override;
    SCharacter* scriptSpriteCharacter() override;
    SCharacter* scriptShapeCharacter() override;
    SCharacter* scriptTextCharacter() override;
    SCharacter* scriptButtonCharacter() override;
    SCharacter* scriptVideoCharacter(int32_t width, int32_t height) override;
    SCharacter* scriptTextLineCharacter() override;
    SCharacter* newScriptBitmapRecord() override;
    // Of the movie's security context; a movie without one reads as remote content.
    const char* sandboxType() const override;
    bool inApplicationDefaultRecord() const override { return false; }
    ScriptDomainSlots* scriptDomain() override;
    razuvez::DomainEnv* chosenDomainEnv() override;
    DisplayList* displayList() override;

private:
    ScriptPlayer* m_movie;
};

} // namespace coreplayer

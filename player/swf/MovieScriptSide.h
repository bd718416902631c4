#pragma once

// A movie as the script core binds its code: what the core asks of the
// movie through ScriptMovie, answered from the movie object. Each movie
// owns its one side, so that the core finds the same script environment
// for every block and binding of the movie.

#include "player/core/vm/ScriptMovie.h"

namespace coreplayer {

class ScriptPlayer;

class MovieScriptSide : public ScriptMovie {
public:
    explicit MovieScriptSide(ScriptPlayer* movie) : m_movie(movie) {}

    ScriptPlayer* movie() const { return m_movie; }

    // Movies are not the player's lifecycle movies yet: their code contexts
    // name none.
    PlayerMovie* playerMovie() override { return nullptr; }
    const char* url() const override;
    // The player's: a movie's code sees the names of the version its player runs.
    int32_t apiVersion() const override;
    int32_t swfVersion() const override;
    bool isRootMovie() const override;
    SCharacter* findCharacter(uint16_t id) override;
    SCharacter* rootCharacter() override;
    SCharacter* scriptSpriteCharacter() override;
    // Of the movie's security context; a movie without one reads as remote content.
    const char* sandboxType() const override;
    bool inApplicationDefaultRecord() const override { return false; }
    ScriptDomainSlots* scriptDomain() override;
    DisplayList* displayList() override;

private:
    ScriptPlayer* m_movie;
};

} // namespace coreplayer

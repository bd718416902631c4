#pragma once

// The script side of one movie: the toplevel its code runs in, the domain
// environment its blocks load into, the code context its code runs in, and its
// symbol-class table: which character each bound class's instances show and
// which class each bound character is made as. The first binding of either
// side wins.

#include <cstddef>
#include <vector>

#include "vm/gc/GCList.h"
#include "vm/gc/GCTraceableObject.h"

namespace razuvez {
class DomainEnv;
class Traits;
class VmObject;
}

namespace coreplayer {

class PlayerCodeContext;
class PlayerToplevel;
class ScriptMovie;
struct SCharacter;

class MovieScriptEnv : public TVgc::GCTraceableObject {
public:
    static MovieScriptEnv* create(TVgc::GC* gc, ScriptMovie* movie, PlayerToplevel* toplevel,
                                  razuvez::DomainEnv* domainEnv, PlayerCodeContext* codeContext);
    ~MovieScriptEnv() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The movie keeps its script side for its life; it is not traced here.
    ScriptMovie* movie() const { return m_movie; }
    PlayerToplevel* toplevel() const { return m_toplevel; }
    razuvez::DomainEnv* domainEnv() const { return m_domainEnv; }
    PlayerCodeContext* codeContext() const { return m_codeContext; }

    // Null while the class is bound to no character.
    SCharacter* characterOfClass(razuvez::Traits* instanceTraits) const;
    // Null while the character has no class.
    razuvez::VmObject* classOfCharacter(const SCharacter* character) const;
    bool characterHasClass(const SCharacter* character) const { return classOfCharacter(character) != nullptr; }
    // Enters each side that is not bound yet; the toplevel then searches
    // this movie's bindings.
    void bind(razuvez::Traits* instanceTraits, SCharacter* character, razuvez::VmObject* classObject);

private:
    MovieScriptEnv(TVgc::GC* gc, ScriptMovie* movie, PlayerToplevel* toplevel, razuvez::DomainEnv* domainEnv,
                   PlayerCodeContext* codeContext);

    ScriptMovie* m_movie;
    PlayerToplevel* m_toplevel = nullptr;
    razuvez::DomainEnv* m_domainEnv = nullptr;
    PlayerCodeContext* m_codeContext = nullptr;
    // Two maps as parallel lists: classes' traits to characters, and
    // characters to class objects.
    TVgc::GCList<razuvez::Traits> m_boundTraits;
    std::vector<SCharacter*> m_traitsCharacters;
    std::vector<const SCharacter*> m_classedCharacters;
    TVgc::GCList<razuvez::VmObject> m_characterClasses;
};

} // namespace coreplayer

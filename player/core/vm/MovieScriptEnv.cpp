/*
 * Ties a movie to its VM objects and records which classes and characters belong together. Two
 * independent maps, each a pair of parallel lists matched by index, are filled by bind and
 * searched from either side. Traits and class objects sit in collector lists, while characters are
 * plain pointers that gcTrace does not mark.
 */
#include "player/core/vm/MovieScriptEnv.h"

#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

MovieScriptEnv* MovieScriptEnv::create(TVgc::GC* gc, ScriptMovie* movie, PlayerToplevel* toplevel,
                                       razuvez::DomainEnv* domainEnv, PlayerCodeContext* codeContext)
{
    // Finalize has the destructor run, which the std::vector members need to free their storage.
    return new (gc, TVgc::GC::Zero | TVgc::GC::Finalize) MovieScriptEnv(gc, movie, toplevel, domainEnv, codeContext);
}

MovieScriptEnv::MovieScriptEnv(TVgc::GC* gc, ScriptMovie* movie, PlayerToplevel* toplevel,
                               razuvez::DomainEnv* domainEnv, PlayerCodeContext* codeContext)
    : m_movie(movie), m_boundTraits(gc, 0), m_characterClasses(gc, 0)
{
    // Pointers to collected objects are stored through the write barrier so that a collection
    // under way does not miss them. Each field set here is also marked in gcTrace, and a new one
    // needs both.
    TVgc::GC::writeBarrier(gc, this, &m_toplevel, toplevel);
    TVgc::GC::writeBarrier(gc, this, &m_domainEnv, domainEnv);
    TVgc::GC::writeBarrier(gc, this, &m_codeContext, codeContext);
}

MovieScriptEnv::~MovieScriptEnv() = default;

bool MovieScriptEnv::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_toplevel);
    gc->markReference(m_domainEnv);
    gc->markReference(m_codeContext);
    m_boundTraits.gcTrace(gc);
    m_characterClasses.gcTrace(gc);
    return false;
}

SCharacter* MovieScriptEnv::characterOfClass(razuvez::Traits* instanceTraits) const
{
    const int32_t index = m_boundTraits.indexOf(instanceTraits);
    return index < 0 ? nullptr : m_traitsCharacters[size_t(index)];
}

razuvez::VmObject* MovieScriptEnv::classOfCharacter(const SCharacter* character) const
{
    // Searches from the front, so the cost grows with the number of classed characters.
    for (size_t i = 0; i < m_classedCharacters.size(); ++i) {
        if (m_classedCharacters[i] == character)
            return m_characterClasses.get(uint32_t(i));
    }
    return nullptr;
}

void MovieScriptEnv::bind(razuvez::Traits* instanceTraits, SCharacter* character, razuvez::VmObject* classObject)
{
    // The sides are tested separately. After bind(A, 1), bind(B, 1) adds B to character 1, but 1
    // keeps its first class; bind(A, 2) then gives 2 a class, while A still shows 1. A null
    // character or class object would read as unbound.
    if (!characterOfClass(instanceTraits)) {
        m_boundTraits.add(instanceTraits);
        m_traitsCharacters.push_back(character);
    }
    if (!characterHasClass(character)) {
        m_classedCharacters.push_back(character);
        m_characterClasses.add(classObject);
    }
    // Runs on every call, also when both sides were already bound.
    m_toplevel->addSymbolMovie(this);
}

} // namespace coreplayer

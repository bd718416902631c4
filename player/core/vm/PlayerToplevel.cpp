/*
 * Gives native code its per-movie runtime state and finds the movie whose script is calling it.
 * The caller lookups start from the code context the core finds on its frames; the ones that need
 * a caller raise SecurityError 2000 without one, while the sampler check and the alias domain have
 * an answer of their own. API classes come from a table that setApiClasses must install before
 * apiClass is used. Symbol bindings are searched through a weak list of movies, which is pruned
 * before it is read. References to collector objects are stored through write barriers and marked
 * in gcTrace.
 */
#include "player/core/vm/PlayerToplevel.h"

#include "vm/core/MethodEnv.h"

#include <cstring>

#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PinnedApiClasses.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SCharacter.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/NativeClassTable.h"
#include "vm/gc/WriteBarrier.h"
#include "vm/platform/VmTime.h"

namespace coreplayer {

namespace {

constexpr int32_t kErrNoSecurityContext = 2000;
constexpr uint32_t kSymbolMovieCapacity = 128;

} // namespace

PlayerToplevel* PlayerToplevel::create(PlayerVmCore* core)
{
    // Finalize makes the collector run the destructor, which has counted references to drop.
    return new (core->gc(), TVgc::GC::Zero | TVgc::GC::Finalize) PlayerToplevel(core);
}

// The start time is taken here, so startTime() dates from the making of the toplevel, not from its
// first script.
PlayerToplevel::PlayerToplevel(PlayerVmCore* core)
    : Toplevel(core), m_startTime(razuvez::currentTimeMillisAsDouble()), m_symbolMovies(core->gc(), kSymbolMovieCapacity)
{
}

PlayerToplevel::~PlayerToplevel()
{
    // These three slots are the ones filled through writeBarrierRC, so they hold a count that must
    // be given back. The fields stored with the plain writeBarrier hold none and need no clearing.
    TVgc::GC::clearRCSlot(&m_imeObject);
    TVgc::GC::clearRCSlot(&m_registeredFonts[0]);
    TVgc::GC::clearRCSlot(&m_registeredFonts[1]);
}

bool PlayerToplevel::gcTrace(TVgc::GC* gc, size_t cursor)
{
    // A collector object held by a strong field has to be marked here, or it could be collected
    // while the toplevel still points at it. A new field of that sort needs its line here as well
    // as a write barrier where it is set.
    gc->markReference(m_apiClasses);
    gc->markReference(m_imeObject);
    gc->markReference(m_registeredFonts[0]);
    gc->markReference(m_registeredFonts[1]);
    gc->markReference(m_codeContext);
    gc->markReference(m_memberNameIteratorTable);
    m_symbolMovies.gcTrace(gc);
    return Toplevel::gcTrace(gc, cursor);
}

// The cast holds because the constructor accepts nothing but a PlayerVmCore.
PlayerVmCore* PlayerToplevel::playerCore() const { return static_cast<PlayerVmCore*>(core()); }

// The table is used without a test, so callers that may run before setApiClasses check for it
// first, as newXmlDocument does.
razuvez::VmObject* PlayerToplevel::apiClass(uint32_t classId) { return m_apiClasses->getOrCreateClass(classId); }

bool PlayerToplevel::isApiInstance(razuvez::VmObject* object, uint32_t classId)
{
    // Looked up, never made: no instance exists of a class not made yet.
    auto* classObject = m_apiClasses ? static_cast<razuvez::ClassClosure*>(m_apiClasses->classAt(classId)) : nullptr;
    // The comparison is with the traits of the class's instances, not those of the class object
    // itself, and a subclass passes too. The object must not be null.
    return classObject && object->traits()->isSubtypeOf(classObject->instanceTraits());
}

razuvez::Atom PlayerToplevel::newXmlDocument(razuvez::String* text)
{
    if (!m_apiClasses)
        return razuvez::undefinedAtom;
    razuvez::VmObject* documentClass = apiClass(pinnedApi::zephyl_xml_XMLDocument);
    // Slot 0 carries the class as receiver and is not counted, hence an argument count of 1 for
    // two atoms.
    razuvez::Atom argv[2] = {documentClass->toAtom(), text->toAtom()};
    return documentClass->construct(1, argv);
}

razuvez::VmObject* PlayerToplevel::registeredFonts(bool cff, razuvez::MethodEnv* env)
{
    // A reference to the slot rather than a copy of its value, so that the barrier below stores
    // into the member itself. Slot 1 is for CFF fonts, slot 0 for the others; env matters only on
    // the call that makes the table.
    razuvez::VmObject*& table = m_registeredFonts[cff ? 1 : 0];
    if (!table) {
        razuvez::Atom none = razuvez::undefinedAtom;
        TVgc::GC::writeBarrierRC(core()->gc(), this, &table, env->newObject(&none, 0));
    }
    return table;
}

void PlayerToplevel::setApiClasses(razuvez::NativeClassTable* table)
{
    TVgc::GC::writeBarrier(core()->gc(), this, &m_apiClasses, table);
}

void PlayerToplevel::registerImeObject(razuvez::VmObject* ime)
{
    TVgc::GC::writeBarrierRC(core()->gc(), this, &m_imeObject, ime);
}

razuvez::VmObject* PlayerToplevel::workerClass() { return apiClass(pinnedApi::zephyl_system_Worker); }

// Copied rather than borrowed: the bytes live in the movie's image, which
// goes when the movie unloads, and the array may outlive the movie.
void PlayerToplevel::byteArrayCreated(razuvez::ByteArrayObject* object)
{
    // Asking for binary data is also a check: a class bound to a character of another kind aborts
    // inside the search, while an unbound class gives null and leaves the array as it was.
    const SCharacter* character = findSymbolForClass(object->traits(), SCharacter::kBinaryData);
    if (!character || !character->data || character->dataLength <= 0)
        return;
    razuvez::ByteArray& array = object->byteArray();
    // The length is set first because growing the array may move its storage; the pointer is
    // fetched afterwards and has room for dataLength bytes.
    array.setLength(uint32_t(character->dataLength));
    std::memcpy(array.dataPointer(), character->data, size_t(character->dataLength));
}

bool PlayerToplevel::addSymbolMovie(MovieScriptEnv* movie)
{
    // Dead entries go first. A movie already listed keeps its place, which matters because
    // findSymbolForClass lets earlier movies win.
    m_symbolMovies.removeCollected();
    if (m_symbolMovies.indexOf(movie) >= 0)
        return false;
    m_symbolMovies.add(movie);
    return true;
}

bool PlayerToplevel::hasLiveSymbolMovie()
{
    m_symbolMovies.removeCollected();
    return !m_symbolMovies.isEmpty();
}

SCharacter* PlayerToplevel::findSymbolForClass(razuvez::Traits* traits, int32_t wantedKind)
{
    // Pruning first is what lets the loop use get(i) without a null test.
    m_symbolMovies.removeCollected();
    for (uint32_t i = 0; i < m_symbolMovies.length(); ++i) {
        // The walk up the base classes is finished for one movie before the next is tried. If B
        // extends A, the first movie binds A and the second binds B, a search for B returns the
        // first movie's character for A.
        for (razuvez::Traits* bound = traits; bound; bound = bound->base()) {
            SCharacter* character = m_symbolMovies.get(i)->characterOfClass(bound);
            if (!character)
                continue;
            // A movie root is compared as a sprite, so a document class passes where a sprite is
            // wanted. With kAnyKind the kind is not compared at all.
            const int32_t kind =
                character->kind == SCharacter::kMovieRoot ? int32_t(SCharacter::kSprite) : int32_t(character->kind);
            if (wantedKind != kAnyKind && kind != wantedKind)
                playerCore()->abortOnInvalidSwf(this);
            return character;
        }
    }
    return nullptr;
}

razuvez::ClassClosure* PlayerToplevel::classForSymbol(const SCharacter* symbol) const
{
    // Goes through the core and not through m_symbolMovies, so the symbol's movie need not be
    // listed here.
    return playerCore()->classBoundTo(symbol);
}

razuvez::VmObject* PlayerToplevel::workerDomainClass() { return apiClass(pinnedApi::zephyl_system_WorkerDomain); }

void PlayerToplevel::setCodeContext(PlayerCodeContext* context)
{
    TVgc::GC::writeBarrier(core()->gc(), this, &m_codeContext, context);
}

void PlayerToplevel::setMemberNameIteratorTable(razuvez::DispatchTable* table)
{
    TVgc::GC::writeBarrier(core()->gc(), this, &m_memberNameIteratorTable, table);
}

PlayerCodeContext* PlayerToplevel::currentCodeContext()
{
    // The conversion after the test relies on the throw not returning, so callers get a context
    // without having to test for null.
    razuvez::CodeContext* context = core()->findCodeContext();
    if (!context)
        core()->throwErrorWithClass(builtinClass(kSecurityErrorClass), kErrNoSecurityContext);
    return PlayerCodeContext::from(context);
}

PlayerMovie* PlayerToplevel::currentMovie() { return currentCodeContext()->movie(); }

razuvez::DomainEnv* PlayerToplevel::currentDomainEnv() { return currentCodeContext()->domainEnv(); }

razuvez::DomainEnv* PlayerToplevel::runningDomainEnv()
{
    // Bytes decoded outside script, with no caller to name, take the
    // toplevel's own aliases rather than failing.
    if (razuvez::CodeContext* context = core()->findCodeContext())
        return context->domainEnv();
    return Toplevel::runningDomainEnv();
}

SecurityContext* PlayerToplevel::currentSecurityContext()
{
    // Two refusals share one error: no running code raises in currentCodeContext, and code whose
    // context has no security context yet raises here.
    SecurityContext* context = currentCodeContext()->securityContext();
    if (!context)
        core()->throwErrorWithClass(builtinClass(kSecurityErrorClass), kErrNoSecurityContext);
    return context;
}

PlayerHostServices* PlayerToplevel::hostServices()
{
    return m_hostServices ? m_hostServices : playerCore()->defaultHostServices();
}

bool PlayerToplevel::isSamplerTrusted()
{
    // Uses findCodeContext directly because currentCodeContext would raise; a missing caller or a
    // missing security context simply answers false.
    razuvez::CodeContext* code = core()->findCodeContext();
    SecurityContext* context = code ? PlayerCodeContext::from(code)->securityContext() : nullptr;
    if (!context)
        return false;
    const int32_t sandbox = context->sandboxType();
    return sandbox == kSandboxLocalTrusted || sandbox == kSandboxRuntime || sandbox == kSandboxApplication;
}

ScriptPlayer* PlayerToplevel::currentScriptPlayer()
{
    PlayerMovie* movie = currentMovie();
    // A context may be running and still have no movie, so the movie is tested before it is asked
    // for its player.
    ScriptPlayer* loaded = movie ? movie->loadedMovie() : nullptr;
    if (!loaded)
        core()->throwErrorWithClass(builtinClass(kSecurityErrorClass), kErrNoSecurityContext);
    return loaded;
}

} // namespace coreplayer

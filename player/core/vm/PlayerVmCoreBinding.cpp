// Binding a movie's scripts: its DoABC blocks (24-byte references to the
// application's compiled-code records), the queue of their entry scripts,
// and its SymbolClass entries. Every error ends inside, reported as uncaught.

#include <csetjmp>
#include <cstdint>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PinnedApiClasses.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/ScriptDomainSlots.h"
#include "player/core/vm/ScriptMovie.h"
#include "player/core/vm/ScriptTimeoutGuard.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/CharacterPlacer.h"
#include "player/swf/PlaceInfo.h"
#include "player/swf/ScriptThread.h"
#include "vm/abc/AbcByteSource.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/bytes/SpanInput.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/TryFrame.h"
#include "vm/exec/DomainLookup.h"
#include "vm/exec/ScopeChain.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

namespace {

constexpr int32_t kErrClassNotFound = 1014;
constexpr int32_t kErrNoSecurityContext = 2000;
constexpr int32_t kFirstSwfVersionOfTen = 10;
constexpr int32_t kErrNotASpriteSubclass = 2023;
constexpr int32_t kErrInvalidSwf = 2136;
constexpr uint32_t kReferenceErrorClass = 21;
constexpr uint32_t kTypeErrorClass = 24;
// Kinds a symbol class may be made of: 0 to 7, 9, 10, 12 and 13.
constexpr uint32_t kClassableKinds = 0x36ff;
constexpr uint8_t kLastClassableKind = 13;

bool isClassableKind(uint8_t kind) { return kind <= kLastClassableKind && ((kClassableKinds >> kind) & 1) != 0; }

} // namespace

template <typename Body>
bool PlayerVmCore::runReportingErrors(razuvez::Toplevel* toplevel, Body body)
{
    razuvez::TryFrame frame;
    frame.enter(this);
    if (setjmp(frame.jmpbuf()) == 0) {
        body();
        frame.leave();
        return true;
    }
    razuvez::ExceptionRecord* record = currentException();
    frame.resumeInCatch();
    frame.leave();
    reportUncaughtError(record, toplevel);
    return false;
}

template <typename Body>
bool PlayerVmCore::runDroppingErrors(Body body)
{
    razuvez::TryFrame frame;
    frame.enter(this);
    if (setjmp(frame.jmpbuf()) == 0) {
        body();
        frame.leave();
        return true;
    }
    frame.resumeInCatch();
    frame.leave();
    return false;
}

MovieScriptEnv* PlayerVmCore::findMovieScriptEnv(const ScriptMovie* movie) const
{
    for (uint32_t i = 0; i < m_movieEnvs.length(); ++i) {
        if (m_movieEnvs.get(i)->movie() == movie)
            return m_movieEnvs.get(i);
    }
    return nullptr;
}

void PlayerVmCore::forgetMovieScriptEnv(const ScriptMovie* movie)
{
    for (uint32_t i = 0; i < m_movieEnvs.length(); ++i) {
        if (m_movieEnvs.get(i)->movie() == movie) {
            m_movieEnvs.removeAt(i);
            return;
        }
    }
}

PlayerToplevel* PlayerVmCore::toplevelForMovie(ScriptMovie* movie)
{
    ScriptDomainSlots* domain = movie->scriptDomain();
    if (!domain) {
        if (!m_playerToplevel)
            initPlayerToplevel();
        return m_playerToplevel;
    }
    // The core's stage is the first display list's that a security
    // domain's movie shows on.
    DisplayList* list = m_stage ? nullptr : movie->displayList();
    if (PlayerToplevel* toplevel = domain->toplevel()) {
        if (list)
            createStageObject(newMovieCodeContext(movie, domain->domainEnv()), list);
        return toplevel;
    }
    PlayerToplevel* toplevel = makePlayerToplevel(movie->playerMovie(), movie->apiVersion());
    razuvez::DomainEnv* domainEnv = razuvez::DomainEnv::create(this, razuvez::Domain::create(this, m_apiDomain),
                                                               toplevel->codeContext()->domainEnv());
    domainEnv->setToplevel(toplevel);
    domain->store(toplevel, domainEnv);
    if (m_scriptDomains.indexOf(domain) < 0)
        m_scriptDomains.add(domain);
    if (list)
        createStageObject(toplevel->codeContext(), list);
    return toplevel;
}

PlayerCodeContext* PlayerVmCore::newMovieCodeContext(ScriptMovie* movie, razuvez::DomainEnv* domainEnv)
{
    const int32_t version = movie->apiVersion();
    return PlayerCodeContext::create(gc(), domainEnv, version, PlayerCompatibilityFlags::create(gc(), version),
                                     movie->playerMovie());
}

void PlayerVmCore::dropScriptDomainsOnReset()
{
    for (uint32_t i = 0; i < m_scriptDomains.length(); ++i) {
        if (!m_scriptDomains.get(i)->keptOverReset())
            m_scriptDomains.get(i)->drop();
    }
}

MovieScriptEnv* PlayerVmCore::movieScriptEnv(ScriptMovie* movie)
{
    if (MovieScriptEnv* env = findMovieScriptEnv(movie))
        return env;
    // A Loader's chosen domain runs its code in the toplevel of the domain
    // it descends from.
    razuvez::DomainEnv* chosen = movie->chosenDomainEnv();
    razuvez::Toplevel* chosenToplevel = chosen ? chosen->findToplevel() : nullptr;
    if (chosenToplevel) {
        PlayerToplevel* toplevel = PlayerToplevel::from(chosenToplevel);
        if (!chosen->toplevel())
            chosen->setToplevel(toplevel);
        MovieScriptEnv* env = MovieScriptEnv::create(gc(), movie, toplevel, chosen, newMovieCodeContext(movie, chosen));
        m_movieEnvs.add(env);
        return env;
    }
    PlayerToplevel* toplevel = toplevelForMovie(movie);
    // Movies of one security domain load into its one domain; a movie
    // without one into a domain of its own.
    ScriptDomainSlots* domain = movie->scriptDomain();
    razuvez::DomainEnv* domainEnv = domain ? domain->domainEnv() : nullptr;
    if (!domainEnv) {
        domainEnv = razuvez::DomainEnv::create(this, razuvez::Domain::create(this, m_apiDomain), m_apiDomainEnv);
        domainEnv->setToplevel(toplevel);
    }
    MovieScriptEnv* env = MovieScriptEnv::create(gc(), movie, toplevel, domainEnv, newMovieCodeContext(movie, domainEnv));
    m_movieEnvs.add(env);
    return env;
}

// ---- Stage ------------------------------------------------------------------------------

razuvez::VmObject* PlayerVmCore::createStageObject(PlayerCodeContext* context, DisplayList* list)
{
    if (!m_playerToplevel)
        initPlayerToplevel();
    // The Stage class of the toplevel whose code the context runs.
    razuvez::Toplevel* owner = context->domainEnv()->toplevel();
    PlayerToplevel* toplevel = owner ? PlayerToplevel::from(owner) : m_playerToplevel;
    CodeContextScope scope(this, context);
    auto* stageClass = static_cast<razuvez::ClassClosure*>(toplevel->apiClass(pinnedApi::zephyl_display_Stage));
    // The constructor binds the new object to the list's root node.
    razuvez::VmObject* stage = constructBinding(list->rootNode(), stageClass);
    if (!m_stage)
        TVgc::GC::writeBarrierRCAtSlot(&m_stage, stage);
    return stage;
}

void PlayerVmCore::decodePlacementMetadata(ScriptMovie* movie, PlaceInfo& info, const uint8_t* bytes, uint32_t length)
{
    MovieScriptEnv* env = movieScriptEnv(movie);
    PlayerToplevel* toplevel = env->toplevel();
    runReportingErrors(toplevel, [&] {
        CodeContextScope scope(this, env->codeContext());
        razuvez::SpanInput input(toplevel, bytes, length);
        const razuvez::Atom value = toplevel->readAmfObject(razuvez::DataIOBase::kAmf3, input);
        if (razuvez::isObjectAtom(value))
            info.metadata = razuvez::atomObject(value);
    });
}

// ---- Display objects made by script ------------------------------------------------------

SObject* PlayerVmCore::takeConstructingObject()
{
    SObject* node = m_constructingObject;
    m_constructingObject = nullptr;
    return node;
}

SObject* PlayerVmCore::createDisplayObjectForClass(razuvez::VmObject* object, SCharacter* character, SObject* parent)
{
    MovieScriptEnv* env = innermostMovieEnv();
    if (!character && env)
        character = env->movie()->scriptSpriteCharacter();
    if (!character)
        return nullptr;
    PlaceInfo info;
    MATRIX::setIdentity(info.matrix, m_player);
    info.flags = PlaceInfo::kHasCharacter | PlaceInfo::kHasMatrix;
    info.character = character;
    info.depth = SObject::kInsertedByScriptDepth;
    info.scriptControlled = true;
    SObject* node = CharacterPlacer::placeCharacter(m_player, parent, info);
    if (!node)
        return nullptr;
    node->setFlags(SObject::kCreatedByScript);
    node->setScriptObject(object);
    if (character->kind == SCharacter::kSprite || character->kind == SCharacter::kMovieRoot)
        startScriptTimeline(node, object, env);
    return node;
}

SCharacter* PlayerVmCore::callingMovieScriptShape()
{
    MovieScriptEnv* env = innermostMovieEnv();
    return env ? env->movie()->scriptShapeCharacter() : nullptr;
}

SCharacter* PlayerVmCore::callingMovieScriptText()
{
    MovieScriptEnv* env = innermostMovieEnv();
    return env ? env->movie()->scriptTextCharacter() : nullptr;
}

SCharacter* PlayerVmCore::callingMovieScriptButton()
{
    MovieScriptEnv* env = innermostMovieEnv();
    return env ? env->movie()->scriptButtonCharacter() : nullptr;
}

SCharacter* PlayerVmCore::callingMovieScriptVideo(int32_t width, int32_t height)
{
    MovieScriptEnv* env = innermostMovieEnv();
    return env ? env->movie()->scriptVideoCharacter(width, height) : nullptr;
}

ScriptMovie* PlayerVmCore::callingScriptMovie()
{
    MovieScriptEnv* env = innermostMovieEnv();
    return env ? env->movie() : nullptr;
}

SCharacter* PlayerVmCore::newCallingMovieBitmapRecord()
{
    MovieScriptEnv* env = innermostMovieEnv();
    return env ? env->movie()->newScriptBitmapRecord() : nullptr;
}

namespace {

bool ownsTimeline(const SObject* node) { return node->thread() && node->thread()->displayNode() == node; }

void skipNextAdvance(ScriptThread* thread) { thread->setFlags(thread->flags() | ScriptThread::kSkipNextAdvance); }

void skipChildrensNextAdvance(SObject* node)
{
    for (SObject* child = node->firstChild(); child; child = child->nextSibling()) {
        if (ownsTimeline(child))
            skipNextAdvance(child->thread());
        skipChildrensNextAdvance(child);
    }
}

} // namespace

// Placing built the first frame; the frame loop's next advance must not
// move past it before the object's constructor has run.
void PlayerVmCore::startScriptTimeline(SObject* node, razuvez::VmObject* object, MovieScriptEnv* env)
{
    if (!ownsTimeline(node)) {
        m_player->abortExecution();
        return;
    }
    node->updateTransformCache();
    skipNextAdvance(node->thread());
    if (env && env->movie()->swfVersion() >= kFirstSwfVersionOfTen)
        skipChildrensNextAdvance(node);
    PlayerToplevel* toplevel = PlayerToplevel::from(object->toplevel());
    auto* movieClip = static_cast<razuvez::ClassClosure*>(toplevel->apiClass(pinnedApi::zephyl_display_MovieClip));
    if (!object->traits()->isSubtypeOf(movieClip->instanceTraits()))
        node->thread()->stop();
}

// ---- DoABC --------------------------------------------------------------------------

void PlayerVmCore::handleAbcBlock(ScriptMovie* movie, const uint8_t* bytes, uint32_t length, bool runNow)
{
    MovieScriptEnv* env = movieScriptEnv(movie);
    runReportingErrors(env->toplevel(), [&] {
        CodeContextScope scope(this, env->codeContext());
        if (movie->isRootMovie())
            m_rootMovieSwf10OrLater = movie->swfVersion() >= kFirstSwfVersionOfTen;
        razuvez::AbcByteSource* source = razuvez::AbcByteSource::create(gc(), bytes, length);
        razuvez::ScriptEnv* entry =
            loadAbcAndInitEntryScript(source, env->toplevel(), env->domainEnv(), env->codeContext()->apiVersion());
        // The block's code runs on behalf of the movie.
        entry->scope()->abcEnv()->setCodeContext(env->codeContext());
        if (runNow) {
            m_entryContexts.add(env->codeContext());
            m_entryScripts.add(entry);
        }
    });
}

void PlayerVmCore::runEntryScripts()
{
    // The queue is taken whole: scripts that run may queue more. What it
    // held stays reachable through the movies' domain environments.
    std::vector<razuvez::ScriptEnv*> scripts;
    std::vector<PlayerCodeContext*> contexts;
    for (uint32_t i = 0; i < m_entryScripts.length(); ++i) {
        scripts.push_back(m_entryScripts.get(i));
        contexts.push_back(PlayerCodeContext::from(m_entryContexts.get(i)));
    }
    m_entryScripts.clear();
    m_entryContexts.clear();
    for (size_t i = 0; i < scripts.size(); ++i) {
        if (scripts[i]->global())
            continue;
        ScriptTimeoutGuard run(this);
        if (!runReportingErrors(PlayerToplevel::from(scripts[i]->toplevel()), [&] {
                CodeContextScope scope(this, contexts[i]);
                scripts[i]->initGlobal();
            }))
            m_entryScriptRaised = true;
    }
}

// ---- Sandbox permissions ----------------------------------------------------------------

// The movie whose context it is; else, as movies of one security domain
// share their domain, the first movie of the context's domain.
MovieScriptEnv* PlayerVmCore::innermostMovieEnv()
{
    razuvez::CodeContext* context = findCodeContext();
    if (!context)
        return nullptr;
    MovieScriptEnv* sameDomain = nullptr;
    for (uint32_t i = 0; i < m_movieEnvs.length(); ++i) {
        MovieScriptEnv* env = m_movieEnvs.get(i);
        if (env->codeContext() == context)
            return env;
        if (!sameDomain && env->domainEnv() == context->domainEnv())
            sameDomain = env;
    }
    return sameDomain;
}

MovieScriptEnv* PlayerVmCore::callingMovieEnv()
{
    if (MovieScriptEnv* env = innermostMovieEnv())
        return env;
    throwFormattedError(m_playerToplevel->builtinClass(PlayerToplevel::kSecurityErrorClass), kErrNoSecurityContext,
                        {});
}

void PlayerVmCore::checkSandboxPermission(razuvez::String* permission)
{
    if (!m_playerToplevel)
        initPlayerToplevel();
    MovieScriptEnv* env = callingMovieEnv();
    ScriptMovie* movie = env->movie();
    // Without the runtime's host nothing can grant the permission.
    if (!m_appHost)
        throwFormattedError(env->toplevel()->builtinClass(PlayerToplevel::kSecurityErrorClass),
                            kErrNoSecurityContext, {});
    const razuvez::Atom refusal =
        m_appHost->checkPermission(env->toplevel(), permission, movie->sandboxType(), movie->inApplicationDefaultRecord());
    if (refusal != razuvez::nullObjectAtom)
        throwValue(refusal);
}

// ---- SymbolClass ------------------------------------------------------------------------

bool PlayerVmCore::bindSymbolClass(ScriptMovie* movie, uint16_t characterId, const char* className)
{
    MovieScriptEnv* env = movieScriptEnv(movie);
    // Only id 0 names the document class; another id that names no
    // character binds nothing.
    SCharacter* character = characterId == 0 ? nullptr : movie->findCharacter(characterId);
    if (characterId != 0 && !character)
        return true;
    return runReportingErrors(env->toplevel(), [&] {
        CodeContextScope scope(this, env->codeContext());
        razuvez::ClassClosure* classObject = classOrThrow(env, className);
        if (character)
            bindCharacterClass(env, character, classObject);
        else
            bindDocumentClass(env, classObject);
    });
}

void PlayerVmCore::bindCharacterClass(MovieScriptEnv* env, SCharacter* character, razuvez::ClassClosure* classObject)
{
    if (!isClassableKind(character->kind)) {
        m_player->setAborting(true);
        const char* url = env->movie()->url();
        throwFormattedError(env->toplevel()->apiClass(pinnedApi::zephyl_errors_InvalidSWFError), kErrInvalidSwf,
                            {newStringFromUtf8CString(url ? url : "")});
    }
    env->bind(classObject->instanceTraits(), character, classObject);
}

void PlayerVmCore::bindDocumentClass(MovieScriptEnv* env, razuvez::ClassClosure* classObject)
{
    razuvez::Traits* traits = classObject->instanceTraits();
    auto* sprite = static_cast<razuvez::ClassClosure*>(env->toplevel()->apiClass(pinnedApi::zephyl_display_Sprite));
    if (!traits->isSubtypeOf(sprite->instanceTraits())) {
        m_player->setAborting(true);
        throwFormattedError(env->toplevel()->builtinClass(kTypeErrorClass), kErrNotASpriteSubclass,
                            {formatTraitsName(traits)});
    }
    SCharacter* root = env->movie()->rootCharacter();
    if (!env->characterHasClass(root))
        env->bind(traits, root, classObject);
}

SCharacter* PlayerVmCore::characterForClassName(ScriptMovie* movie, const char* className)
{
    MovieScriptEnv* env = movieScriptEnv(movie);
    SCharacter* character = nullptr;
    runReportingErrors(env->toplevel(), [&] {
        CodeContextScope scope(this, env->codeContext());
        character = env->toplevel()->findSymbolForClass(classOrThrow(env, className)->instanceTraits(),
                                                        PlayerToplevel::kAnyKind);
    });
    return character;
}

SCharacter* PlayerVmCore::fontForClassName(ScriptMovie* movie, const char* className)
{
    MovieScriptEnv* env = movieScriptEnv(movie);
    SCharacter* character = nullptr;
    runDroppingErrors([&] {
        CodeContextScope scope(this, env->codeContext());
        character = env->toplevel()->findSymbolForClass(classOrThrow(env, className)->instanceTraits(), SCharacter::kFont);
    });
    return character;
}

void PlayerVmCore::abortOnInvalidSwf(razuvez::Toplevel* toplevel)
{
    m_player->setAborting(true);
    throwInvalidSwf(toplevel);
}

void PlayerVmCore::throwInvalidSwf(razuvez::Toplevel* toplevel)
{
    MovieScriptEnv* env = innermostMovieEnv();
    const char* url = env ? env->movie()->url() : nullptr;
    throwFormattedError(PlayerToplevel::from(toplevel)->apiClass(pinnedApi::zephyl_errors_InvalidSWFError),
                        kErrInvalidSwf, {newStringFromUtf8CString(url ? url : "")});
}

// The class a SymbolClass entry names ("package.Name" or "Name"), as the
// movie's code would find it. ReferenceError 1014 when there is none.
razuvez::ClassClosure* PlayerVmCore::classOrThrow(MovieScriptEnv* env, const char* qualifiedName)
{
    const char* dot = std::strrchr(qualifiedName, '.');
    razuvez::String* package = dot ? internLatin1(qualifiedName, int32_t(dot - qualifiedName)) : emptyString();
    razuvez::String* name = internStringObject(newStringFromUtf8CString(dot ? dot + 1 : qualifiedName));
    // A movie's block gives every package it defines the version it was
    // loaded at, the API's own packages or not.
    razuvez::Namespace* ns =
        internNamespace(newNamespace(package, razuvez::Namespace::kPublic, env->codeContext()->apiVersion()));
    const razuvez::Multiname multiname(ns, name);
    razuvez::MethodInfo* script = razuvez::DomainLookup::lookupScriptInDomains(env->domainEnv()->domain(), name, ns, false);
    razuvez::ScriptEnv* scriptEnv = script && script != razuvez::DomainLookup::ambiguousScript()
                                        ? env->domainEnv()->findScriptEnv(script)
                                        : nullptr;
    if (scriptEnv) {
        razuvez::VmObject* global = scriptEnv->initGlobal();
        PlayerToplevel* toplevel = env->toplevel();
        const razuvez::Atom value =
            toplevel->readProperty(global->toAtom(), &multiname, toplevel->toDispatchTable(global->toAtom()));
        if (razuvez::Toplevel::isClassOrFunction(value)
            && razuvez::atomObject(value)->traits()->kind() == razuvez::TraitsPosType::Class)
            return static_cast<razuvez::ClassClosure*>(razuvez::atomObject(value));
    }
    throwFormattedError(env->toplevel()->builtinClass(kReferenceErrorClass), kErrClassNotFound,
                        {newStringFromUtf8CString(qualifiedName)});
}

} // namespace coreplayer

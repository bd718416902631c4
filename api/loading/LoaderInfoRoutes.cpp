#include "api/loading/LoaderInfoRoutes.h"

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/loading/ApplicationDomainObject.h"
#include "api/loading/LoaderInfoObject.h"
#include "api/loading/LoaderObject.h"
#include "api/loading/LoadingSupport.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/swf/LoaderLink.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptPlayerHandle.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/DomainEnv.h"

namespace coreplayer::api {

using namespace loading;

namespace {

const LoaderInfoRoutes kLoaderInfoRoutes;

// The movie whose timeline the root shows; null for the stage.
ScriptPlayer* movieOfRoot(const DisplayObjectObject* root)
{
    const SObject* node = root ? root->displayNode() : nullptr;
    const ScriptThread* thread = node ? node->thread() : nullptr;
    return thread ? thread->movie() : nullptr;
}

SecurityContext* contextOfRoot(const DisplayObjectObject* root)
{
    const ScriptPlayer* movie = movieOfRoot(root);
    SecurityContext* own = movie ? movie->securityContext() : nullptr;
    return own ? own : root->creatorContext();
}

DisplayObjectObject* rootOf(DisplayObjectObject* object)
{
    return static_cast<DisplayObjectObject*>(DisplayObjectObject::getRoot(object, nullptr));
}

bool isInstanceOf(razuvez::VmObject* object, uint32_t classId)
{
    return isApiInstance(object->toAtom(), classId, object->toplevel());
}

// The failing code's sandbox may reach what the holder's sandbox owns.
bool reaches(const SecurityContext* holder, const SecurityContext* failing)
{
    return holder && failing && holder->canAccess(failing, false);
}

} // namespace

LoaderInfoRoutes::LoaderInfoRoutes()
{
    LoaderInfoSource::install(this);
    setUncaughtErrorRoute(this);
}

razuvez::VmObject* LoaderInfoRoutes::loaderInfoOfRoot(DisplayObjectObject* root)
{
    ScriptPlayer* movie = movieOfRoot(root);
    if (!movie)
        return nullptr;
    LoaderLink* link = movie->loaderLink();
    if (razuvez::VmObject* loaders = link ? link->loaderInfo() : nullptr)
        return loaders;
    if (razuvez::VmObject* own = root->rootLoaderInfo())
        return own;
    return makeRootLoaderInfo(root, *movie);
}

// Made as the root's movie's code, with that code's current domain.
razuvez::VmObject* LoaderInfoRoutes::makeRootLoaderInfo(DisplayObjectObject* root, ScriptPlayer& movie)
{
    auto* vm = static_cast<PlayerVmCore*>(root->core());
    MovieScriptEnv* env = vm->findMovieScriptEnv(&movie.scriptSide());
    PlayerCodeContext* code = env ? env->codeContext() : root->codeContext();
    if (!code)
        return nullptr;
    CodeContextScope scope(vm, code);
    PlayerToplevel* toplevel = PlayerToplevel::from(code->domainEnv()->findToplevel());
    auto* domainClass =
        static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_system_ApplicationDomain));
    ApplicationDomainObject* domain =
        ApplicationDomainObject::forContext(domainClass, code->securityContext(), code->domainEnv());
    LoaderInfoObject* info = LoaderInfoObject::create(toplevel);
    info->bind(movie.getHandle(), nullptr, nullptr, domain, true);
    root->setRootLoaderInfo(info);
    return info;
}

razuvez::VmObject* LoaderInfoRoutes::rootLoaderInfo(PlayerMovie* movie)
{
    ScriptPlayer* loaded = movie ? movie->loadedMovie() : nullptr;
    DisplayObjectObject* root = loaded ? scriptDisplayObjectOf(loaded->displayNode()) : nullptr;
    return root ? root->findLoaderInfo() : nullptr;
}

// From the movie's own LoaderInfo outward: each pair's LoaderInfo and its
// Loader, each kept only where its sandbox reaches the failing movie's; the
// way goes on past a kept Loader to the root it is shown under.
void LoaderInfoRoutes::appendPath(PlayerMovie* movie, TVgc::GCList<razuvez::VmObject>& pairs)
{
    SecurityContext* failing = movie ? movie->securityContext() : nullptr;
    ScriptPlayer* loaded = movie ? movie->loadedMovie() : nullptr;
    DisplayObjectObject* root = loaded ? scriptDisplayObjectOf(loaded->displayNode()) : nullptr;
    razuvez::VmObject* info = root ? root->findLoaderInfo() : nullptr;
    for (bool first = true; info; first = false) {
        LoaderObject* loader = isInstanceOf(info, classes::zephyl_display_LoaderInfo)
                                   ? static_cast<LoaderInfoObject*>(info)->loader()
                                   : nullptr;
        const bool keepLoader = loader && reaches(loader->creatorContext(), failing);
        const bool keepInfo = !first && reaches(contextOfRoot(root), failing);
        pairs.add(keepInfo ? info : nullptr);
        pairs.add(keepLoader ? loader : nullptr);
        if (!keepLoader)
            return;
        root = rootOf(loader);
        info = root ? root->findLoaderInfo() : nullptr;
    }
}

EventDispatcherObject* LoaderInfoRoutes::uncaughtErrorEvents(razuvez::VmObject* owner)
{
    if (!owner)
        return nullptr;
    if (isInstanceOf(owner, classes::zephyl_display_LoaderInfo))
        return static_cast<LoaderInfoObject*>(owner)->uncaughtErrorEventsObject();
    if (isInstanceOf(owner, classes::zephyl_display_Loader))
        return static_cast<LoaderObject*>(owner)->uncaughtErrorEventsObject();
    return nullptr;
}

} // namespace coreplayer::api

/*
 * Answers what script asks about a load: addresses, sizes, header values, content, bytes and
 * sandbox bridges. bind ties the object to a movie handle, a Loader and its content;
 * markInitialised later stores the header values and raises "init", and reset empties the object
 * again. Header getters read those stored values, while the byte counts ask the movie through
 * movie(), which can let go of the handle and the Loader on the way. Getters that cross sandboxes
 * weigh the caller's SecurityContext against the ones loadingContext and contentContext find.
 */
#include "api/loading/LoaderInfoObject.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "api/ApiIndices.h"
#include "api/events/EventRaising.h"
#include "api/display/LoaderInfoSource.h"
#include "api/library/ApiScriptSupport.h"
#include "api/loading/ApplicationDomainObject.h"
#include "api/loading/LoaderMovie.h"
#include "api/loading/LoaderObject.h"
#include "api/loading/LoadingSupport.h"
#include "api/system/SandboxBridgeProxy.h"
#include "player/core/player/PlayerMovie.h"
#include "player/display/SCharacter.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/swf/LoaderLink.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptPlayerHandle.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"

namespace coreplayer::api {

using namespace loading;

namespace {

constexpr uint32_t kScript3Attribute = 0x8;
constexpr int32_t kTwipsPerPixel = 20;
// Callers below this version get undefined from getArgs even when parameters are stored.
constexpr int32_t kFirstVersionWithStoredParameters = 11;
// Callers up to this version get an error from the loader and content getters until the load is
// initialised. From 10 on that test is skipped.
constexpr int32_t kLastVersionTestingLoaderReadiness = 9;

struct KindType {
    int32_t kind;
    const char* contentType;
};

constexpr KindType kContentTypes[] = {
    {LoaderInfoObject::kKindMovie, "application/x-kolbrix-zephyl"},
    {LoaderInfoObject::kKindJpeg, "image/jpeg"},
    {LoaderInfoObject::kKindPng, "image/png"},
    {LoaderInfoObject::kKindGif, "image/gif"},
    {LoaderInfoObject::kKindJpegXr, "image/jpegxr"},
    {LoaderInfoObject::kKindAtf, "image/atf"},
};

// Null for a kind outside the table. fillHeader relies on that to leave the fields alone for
// payloads it does not know.
const char* contentTypeOf(int32_t kind)
{
    for (const KindType& row : kContentTypes) {
        if (row.kind == kind)
            return row.contentType;
    }
    return nullptr;
}

// The part of a URL an inaccessible one shows: scheme, "://" and authority.
size_t authorityPrefixLength(const char* url)
{
    const char* scheme = std::strstr(url, "://");
    // Without a scheme the length is 0, so getUrl shows nothing of an inaccessible URL of that
    // form.
    if (!scheme || scheme == url)
        return 0;
    // A separator further along, in a path or query say, has a character such as '/' or '?' before
    // it that no scheme can hold, so it is not taken for the start of an authority.
    for (const char* p = url; p < scheme; ++p) {
        // isalnum is undefined for negative values, which a char above 127 can be, hence the cast.
        if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '+' && *p != '-' && *p != '.')
            return 0;
    }
    // Skips the three characters of the separator. A scheme of 4 characters and an authority of 11
    // give 4 + 3 + 11 = 18.
    const char* authority = scheme + 3;
    const size_t length = std::strcspn(authority, "/?#");
    return size_t(authority - url) + length;
}

} // namespace

LoaderInfoObject::LoaderInfoObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

// Gives back the reference on the handle and clears the counted slots so that their targets lose
// this object's count. The two setters are held without a count, so setting them to null is
// enough.
LoaderInfoObject::~LoaderInfoObject()
{
    if (m_movieHandle)
        m_movieHandle->release();
    m_movieHandle = nullptr;
    for (razuvez::VmObject** slot : {reinterpret_cast<razuvez::VmObject**>(&m_loader), &m_content, &m_applicationDomain,
                                     &m_sharedEvents, &m_uncaughtErrorEvents, &m_parameters, &m_parentBridge,
                                     &m_childBridge,
                                     reinterpret_cast<razuvez::VmObject**>(&m_bytesCopy)})
        TVgc::GC::clearRCSlot(slot);
    TVgc::GC::clearRCSlot(&m_contentType);
    m_parentBridgeSetter = nullptr;
    m_childBridgeSetter = nullptr;
}

razuvez::VmObject* LoaderInfoObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The native size is already part of the C++ object, so only the rest of the size the traits
    // ask for is added to the allocation.
    auto* made = new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        LoaderInfoObject(table, classObject->prototype());
    razuvez::Toplevel* toplevel = classObject->toplevel();
    razuvez::VmObject* dispatcherClass = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_events_EventDispatcher);
    // The first entry is the receiver and is not counted, so construct(1, argv) passes one
    // argument, null.
    razuvez::Atom argv[2] = {dispatcherClass->toAtom(), razuvez::nullObjectAtom};
    made->setReference(&made->m_sharedEvents, razuvez::atomObject(dispatcherClass->construct(1, argv)));
    return made;
}

LoaderInfoObject* LoaderInfoObject::create(razuvez::Toplevel* toplevel)
{
    razuvez::VmObject* infoClass = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_display_LoaderInfo);
    razuvez::Atom argv[1] = {infoClass->toAtom()};
    return static_cast<LoaderInfoObject*>(razuvez::atomObject(infoClass->construct(0, argv)));
}

// Collected pointers held by this object are marked here; one left out could have its target freed
// while still in use, so a new member of that kind needs a line too. m_movieHandle is absent
// because it lives by addRef and release.
bool LoaderInfoObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_loader);
    gc->markReference(m_content);
    gc->markReference(m_applicationDomain);
    gc->markReference(m_contentType);
    gc->markReference(m_sharedEvents);
    gc->markReference(m_uncaughtErrorEvents);
    gc->markReference(m_parameters);
    gc->markReference(m_parentBridge);
    gc->markReference(m_parentBridgeSetter);
    gc->markReference(m_childBridge);
    gc->markReference(m_childBridgeSetter);
    gc->markReference(m_bytesCopy);
    return false;
}

// Stores to counted slots go through the barrier, which tells the collector of the new reference
// and keeps the counts right. A plain assignment would do neither.
void LoaderInfoObject::setReference(razuvez::VmObject** slot, razuvez::VmObject* value)
{
    TVgc::GC::writeBarrierRC(gc(), this, slot, value);
}

// A null C string stays null and does not become an empty string, so script can tell a missing
// value from an empty one.
razuvez::String* LoaderInfoObject::text(const char* value) const
{
    return value ? core()->newStringFromUtf8CString(value) : nullptr;
}

// ---- What the Loader and the player use ---------------------------------------------

void LoaderInfoObject::bind(ScriptPlayerHandle* handle, LoaderObject* loader, DisplayObjectObject* content,
                            razuvez::VmObject* applicationDomain, bool initialiseNow)
{
    setMovieHandle(handle);
    setReference(reinterpret_cast<razuvez::VmObject**>(&m_loader), loader);
    setReference(&m_content, content);
    setReference(&m_applicationDomain, applicationDomain);
    m_initialised = initialiseNow;
    // Error events, bridges and the copied bytes of a former load must not show up in this one.
    // The shared events and the parameters are left as they are.
    for (razuvez::VmObject** slot : {&m_uncaughtErrorEvents, &m_parentBridge, &m_childBridge,
                                     reinterpret_cast<razuvez::VmObject**>(&m_bytesCopy)})
        setReference(slot, nullptr);
    // A setter has meaning only beside its bridge, so the two are cleared together.
    TVgc::GC::writeBarrier(gc(), this, &m_parentBridgeSetter, static_cast<SecurityContext*>(nullptr));
    TVgc::GC::writeBarrier(gc(), this, &m_childBridgeSetter, static_cast<SecurityContext*>(nullptr));
    // fillHeader needs the handle and the Loader stored above. Here it runs without an event;
    // otherwise the header waits for markInitialised, which also raises "init".
    if (initialiseNow)
        fillHeader();
}

// The object owns one reference on the handle it holds. Setting the same handle again returns
// early and leaves the count alone; null just gives up the present one.
void LoaderInfoObject::setMovieHandle(ScriptPlayerHandle* handle)
{
    if (handle == m_movieHandle)
        return;
    if (handle)
        handle->addRef();
    if (m_movieHandle)
        m_movieHandle->release();
    m_movieHandle = handle;
}

void LoaderInfoObject::setApplicationDomain(razuvez::VmObject* domain) { setReference(&m_applicationDomain, domain); }

void LoaderInfoObject::setParameters(razuvez::VmObject* parameters) { setReference(&m_parameters, parameters); }

void LoaderInfoObject::setContent(DisplayObjectObject* content) { setReference(&m_content, content); }

// Clears what came from the loaded content. The Loader, the parent bridge with its setter, the
// shared events and the uncaught error events belong to the loading side and stay.
void LoaderInfoObject::reset()
{
    m_width = m_height = 0;
    m_swfVersion = m_scriptVersion = 0;
    m_frameRate = 0;
    TVgc::GC::writeBarrierRC(gc(), this, &m_contentType, static_cast<razuvez::String*>(nullptr));
    for (razuvez::VmObject** slot : {&m_applicationDomain, &m_content, &m_parameters,
                                     &m_childBridge,
                                     reinterpret_cast<razuvez::VmObject**>(&m_bytesCopy)})
        setReference(slot, nullptr);
    m_initialised = false;
    m_isSwf = false;
    setMovieHandle(nullptr);
}

void LoaderInfoObject::fillHeader()
{
    // Called before m_loader is tested below, because movie() can clear that member.
    ScriptPlayer* loaded = movie();
    if (!loaded)
        return;
    const int32_t kind = loaded->payloadKind();
    // A movie describes itself. An image needs the Loader, whose content supplies the size, so
    // without one the fields stay as they were.
    if (kind == kKindMovie)
        fillMovieHeader(*loaded);
    else if (contentTypeOf(kind) && m_loader)
        fillImageHeader(kind);
}

void LoaderInfoObject::fillMovieHeader(ScriptPlayer& loaded)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_contentType, text(contentTypeOf(kKindMovie)));
    m_isSwf = true;
    // The header's version wins unless it is 0, in which case swfVersion stands in.
    m_swfVersion = loaded.headerVersion() ? loaded.headerVersion() : loaded.swfVersion();
    // Attributes 0x9 include the bit 0x8 and give 3; attributes 0x1 do not and give 2.
    m_scriptVersion = (loaded.fileAttributes() & kScript3Attribute) ? 3 : 2;
    // The frame's far edges serve as the size, turned from twips into pixels: an xmax of 11000
    // gives a width of 550.
    m_width = double(loaded.frameRect().xmax / kTwipsPerPixel);
    m_height = double(loaded.frameRect().ymax / kTwipsPerPixel);
    m_frameRate = loaded.frameRate();
}

// An image has no frame rectangle to read, so its size comes from the width and height properties
// of the content object. With no content the size keeps its earlier value, but the content type is
// still set.
void LoaderInfoObject::fillImageHeader(int32_t kind)
{
    DisplayObjectObject* content = m_loader->contentObject();
    setReference(&m_content, content);
    if (content) {
        m_width = DisplayObjectObject::getNumber<CorePlayer::kPropertyWidth>(content, nullptr);
        m_height = DisplayObjectObject::getNumber<CorePlayer::kPropertyHeight>(content, nullptr);
    }
    TVgc::GC::writeBarrierRC(gc(), this, &m_contentType, text(contentTypeOf(kind)));
    m_isSwf = false;
}

void LoaderInfoObject::markInitialised()
{
    // Set before the event goes out, because listeners of "init" may call getters that pass
    // through requireInitialised. The header is filled before it for the same reason. Without a
    // handle only the flag changes and no event is raised.
    m_initialised = true;
    if (!m_movieHandle)
        return;
    fillHeader();
    EventRaising::dispatchSimpleEvent(this, core()->internCString("init"), false, false);
}

// More than a getter. While the handle still has its movie, that is the answer. Once the handle
// has lost it, the handle is released, the Loader is let go and the movie is looked for through
// the content's display node. After that there is no handle, and calls answer null at once until
// setMovieHandle supplies another.
ScriptPlayer* LoaderInfoObject::movie()
{
    if (!m_movieHandle)
        return nullptr;
    if (ScriptPlayer* loaded = m_movieHandle->movie())
        return loaded;
    setMovieHandle(nullptr);
    if (m_loader) {
        // Saved first, since the content is reached through m_loader, which the next step clears.
        setReference(&m_content, m_loader->contentObject());
        setReference(reinterpret_cast<razuvez::VmObject**>(&m_loader), nullptr);
    }
    auto* content = static_cast<DisplayObjectObject*>(m_content);
    SObject* node = content ? content->displayNode() : nullptr;
    const SCharacter* character = node ? node->character() : nullptr;
    return character ? character->movie : nullptr;
}

EventDispatcherObject* LoaderInfoObject::uncaughtErrorEventsObject() const
{
    return m_uncaughtErrorEvents ? EventDispatcherObject::fromObject(m_uncaughtErrorEvents) : nullptr;
}

// ---- Sides of the load ------------------------------------------------------------------

SecurityContext* LoaderInfoObject::loadingContext(razuvez::MethodEnv* env)
{
    // The context that created the Loader stands for the loading side, whatever the movie's own
    // context is.
    if (m_loader)
        return m_loader->creatorContext();
    // Without a Loader the movie's context is used, and without a movie the caller's. The handle
    // is asked directly and not through movie(), so this lookup changes no members.
    return m_movieHandle && m_movieHandle->movie() ? m_movieHandle->movie()->securityContext() : callerContext(env->core());
}

SecurityContext* LoaderInfoObject::contentContext(razuvez::MethodEnv* env)
{
    if (m_loader) {
        DisplayObjectObject* content = m_loader->contentObject();
        // Null here means that the Loader has no content at present. Callers handle that case
        // themselves; getUrl, for one, turns to the movie's address.
        return content ? content->creatorContext() : nullptr;
    }
    // Without a Loader there is only one side, so tests between loading and content compare a
    // context with itself.
    return loadingContext(env);
}

// The throw leaves the native, so code after a call can count on the flag being set.
void LoaderInfoObject::requireInitialised(razuvez::MethodEnv* env) const
{
    if (!m_initialised)
        env->toplevel()->throwError(kErrNotLoaded);
}

void LoaderInfoObject::requireSwf(razuvez::MethodEnv* env) const
{
    // Tested first because m_isSwf says nothing before the header is filled: an unfinished load
    // reports "not loaded" and only a finished image "not SWF".
    requireInitialised(env);
    if (!m_isSwf)
        env->toplevel()->throwError(kErrNotSwf);
}

// ---- Natives ----------------------------------------------------------------------------

razuvez::String* LoaderInfoObject::getLoaderURL(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    SecurityContext* context = self->loadingContext(env);
    return context ? self->text(urlText(context)) : nullptr;
}

razuvez::String* LoaderInfoObject::getUrl(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    SecurityContext* context = self->contentContext(env);
    if (!context) {
        ScriptPlayer* loaded = self->movie();
        return loaded && loaded->url() ? self->text(loaded->url()) : nullptr;
    }
    const char* url = urlText(context);
    if (!getIsURLInaccessible(self, env))
        return self->text(url);
    // Passing the length cuts the string after the authority, which hides the path and query from
    // a caller that may not see them.
    return self->core()->newStringFromUtf8(url, int32_t(authorityPrefixLength(url)));
}

bool LoaderInfoObject::getIsURLInaccessible(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    ScriptPlayer* loaded = self->movie();
    SecurityContext* caller = callerContext(env->core());
    SecurityContext* content = self->contentContext(env);
    // With any side unknown the URL counts as inaccessible, so getUrl shows less rather than more.
    if (!loaded || !caller || !content)
        return true;
    if (caller == content || caller->accessLevel(content) == SecurityContext::kAccessAllowed)
        return false;
    // A caller without access still sees the full URL unless the Loader was redirected, when the
    // final address can differ from the one asked for.
    return self->m_loader && self->m_loader->redirected();
}

uint32_t LoaderInfoObject::getBytesLoaded(LoaderInfoObject* self, razuvez::MethodEnv*)
{
    ScriptPlayer* loaded = self->movie();
    // Negative counts are raised to 0 before the cast, which would turn -1 into 4294967295.
    return loaded ? uint32_t(std::max(loaded->totalReceived(), 0)) : 0;
}

uint32_t LoaderInfoObject::getBytesTotal(LoaderInfoObject* self, razuvez::MethodEnv*)
{
    ScriptPlayer* loaded = self->movie();
    return loaded ? uint32_t(std::max(loaded->bytesTotal(), 0)) : 0;
}

// Another sandbox's domain would hand out its definitions.
razuvez::Atom LoaderInfoObject::getApplicationDomain(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    auto* domain = static_cast<ApplicationDomainObject*>(self->m_applicationDomain);
    SecurityContext* caller = callerContext(env->core());
    SecurityContext* owner = domain ? domain->securityContext() : nullptr;
    // A domain object with no owning context yet answers null, not an error.
    if (!caller || !owner)
        return razuvez::nullObjectAtom;
    // The same context passes without asking canAccess. A refusal names the caller's address first
    // and the owner's second.
    if (caller != owner && !caller->canAccess(owner, false)) {
        razuvez::VmCore* core = env->core();
        throwErrorOf(env, PlayerToplevel::kSecurityErrorClass, kErrDomainRefused,
                     core->newStringFromUtf8CString(urlText(caller)), core->newStringFromUtf8CString(urlText(owner)));
    }
    return domain->toAtom();
}

uint32_t LoaderInfoObject::getSwfVersion(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    self->requireSwf(env);
    return uint32_t(self->m_swfVersion);
}

uint32_t LoaderInfoObject::getScriptVersion(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    self->requireSwf(env);
    return uint32_t(self->m_scriptVersion);
}

double LoaderInfoObject::getFrameRate(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    self->requireSwf(env);
    return self->m_frameRate;
}

int32_t LoaderInfoObject::getWidth(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    self->requireInitialised(env);
    // The cast drops the fraction: a stored 99.5 reads as 99.
    return int32_t(self->m_width);
}

int32_t LoaderInfoObject::getHeight(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    self->requireInitialised(env);
    return int32_t(self->m_height);
}

razuvez::String* LoaderInfoObject::getContentType(LoaderInfoObject* self, razuvez::MethodEnv*)
{
    // No readiness test here: the answer is null until fillHeader stores a type, and null again
    // after reset.
    return self->m_contentType;
}

razuvez::VmObject* LoaderInfoObject::getSharedEvents(LoaderInfoObject* self, razuvez::MethodEnv*)
{
    return self->m_sharedEvents;
}

bool LoaderInfoObject::getSameDomain(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    self->requireInitialised(env);
    SecurityContext* loading = self->loadingContext(env);
    SecurityContext* content = self->contentContext(env);
    if (!loading || !content)
        return false;
    // Different contexts can share a domain, so their effective records are compared, not the
    // contexts themselves.
    return loading->domainFor(SecurityContext::kEffectiveRecord) == content->domainFor(SecurityContext::kEffectiveRecord);
}

// Only content of the script engine grants anything to the side that
// loaded it, or is granted anything by it.
bool LoaderInfoObject::getParentAllowsChild(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    self->requireInitialised(env);
    SecurityContext* loading = self->loadingContext(env);
    SecurityContext* content = self->contentContext(env);
    // The content acts on the loading side here; getChildAllowsParent asks about the opposite
    // direction. In both the script version tested is the content's.
    return loading && content && content->canAccess(loading, false) && content->isScriptVersion3();
}

bool LoaderInfoObject::getChildAllowsParent(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    self->requireInitialised(env);
    SecurityContext* loading = self->loadingContext(env);
    SecurityContext* content = self->contentContext(env);
    return loading && content && mayScript(loading, content) && content->isScriptVersion3();
}

razuvez::VmObject* LoaderInfoObject::getLoader(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    // Before "init" a caller of version 9 gets the "not loaded" error, while one of version 10
    // goes on to the access test.
    if (callerSwfVersion(env) <= kLastVersionTestingLoaderReadiness)
        self->requireInitialised(env);
    SecurityContext* caller = callerContext(env->core());
    SecurityContext* loading = self->loadingContext(env);
    if (!caller || !loading)
        return nullptr;
    // Equal contexts need no lookup. For any other verdict the throw leaves the method, so the
    // return below is reached only with access allowed.
    const int32_t verdict = caller == loading ? int32_t(SecurityContext::kAccessAllowed) : caller->accessLevel(loading);
    if (verdict != SecurityContext::kAccessAllowed)
        toplevelOf(env)->throwSecurityError(verdict, "LoaderInfo.loader", urlText(caller), urlText(loading));
    return self->m_loader;
}

razuvez::VmObject* LoaderInfoObject::getContent(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    if (callerSwfVersion(env) <= kLastVersionTestingLoaderReadiness)
        self->requireInitialised(env);
    SecurityContext* caller = callerContext(env->core());
    SecurityContext* content = self->contentContext(env);
    if (!caller || !content)
        return nullptr;
    const int32_t verdict = caller == content ? int32_t(SecurityContext::kAccessAllowed) : caller->accessLevel(content);
    if (verdict != SecurityContext::kAccessAllowed)
        toplevelOf(env)->throwSecurityError(verdict, "LoaderInfo.content", urlText(caller), urlText(content));
    // The Loader is asked for its present content, not m_content, which is a stored reference.
    // Without a Loader the movie's own display object is the answer.
    if (self->m_loader)
        return self->m_loader->contentObject();
    ScriptPlayer* loaded = self->movie();
    return loaded ? scriptDisplayObjectOf(loaded->displayNode()) : nullptr;
}

// An image's file as its Loader's movie kept it; null for another movie.
const uint8_t* LoaderInfoObject::imageBytesOf(const ScriptPlayer* loaded) const
{
    const LoaderMovie* own = m_loader ? m_loader->movie() : nullptr;
    // The argument must not be null: own is null without a Loader, and only the failed comparison
    // with a real movie keeps it from being read.
    return own == loaded && !own->imageBytes().empty() ? own->imageBytes().data() : nullptr;
}

razuvez::ByteArrayObject* LoaderInfoObject::getBytes(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    ScriptPlayer* loaded = self->movie();
    if (!loaded)
        return nullptr;
    // A refusal is told as a security error event on this object and a null result, not as an
    // exception, so script has to listen for it.
    if (self->m_loader && self->m_loader->contentAccess() != LoaderObject::kContentAccessAllowed) {
        EventRaising::dispatchSecurityErrorEvent(
            self, kErrBytesRefused, {getLoaderURL(self, env), getUrl(self, env), self->core()->emptyString()});
        return nullptr;
    }
    // The copy is made once and handed out on later calls too, so changes script makes to it show
    // up for other readers until bind or reset drops it.
    if (!self->m_bytesCopy)
        self->setReference(reinterpret_cast<razuvez::VmObject**>(&self->m_bytesCopy), newByteArray(env->toplevel()));
    // With a negative total nothing is copied yet, and the array goes out as it stands.
    if (loaded->bytesTotal() < 0)
        return self->m_bytesCopy;
    razuvez::ByteArray& copy = self->m_bytesCopy->byteArray();
    const bool isMovie = loaded->payloadKind() == kKindMovie;
    // A movie's image is only filled as far as its bytes arrived: the copy
    // takes that much, and grows with it.
    const uint32_t length = uint32_t(std::max(isMovie ? loaded->bytesLoaded() : loaded->totalReceived(), 0));
    const uint8_t* source = isMovie ? loaded->image() : self->imageBytesOf(loaded);
    // Only a change of length starts a copy, and then from the start: with 1000 bytes held and
    // 1500 arrived, all 1500 are copied. Without a source the array keeps what it has.
    if (copy.length() != length && source) {
        // The length is set before dataPointer is asked, since growing can move the storage.
        copy.setLength(length);
        std::memcpy(copy.dataPointer(), source, length);
    }
    return self->m_bytesCopy;
}

razuvez::Atom LoaderInfoObject::getArgs(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    if (self->m_parameters && callerSwfVersion(env) >= kFirstVersionWithStoredParameters)
        return self->m_parameters->toAtom();
    return razuvez::undefinedAtom;
}

razuvez::VmObject* LoaderInfoObject::getUncaughtErrorEvents(LoaderInfoObject* self, razuvez::MethodEnv*)
{
    return self->m_uncaughtErrorEvents;
}

void LoaderInfoObject::setUncaughtErrorEvents(LoaderInfoObject* self, razuvez::VmObject* value, razuvez::MethodEnv*)
{
    self->setReference(&self->m_uncaughtErrorEvents, value);
}

// ---- Sandbox bridges --------------------------------------------------------------------

// The side that set a bridge reads it as it is; any other side only
// through a proxy of its own, which lets nothing but copies cross.
razuvez::Atom LoaderInfoObject::readBridge(razuvez::VmObject* bridge, SecurityContext* setter, razuvez::MethodEnv* env)
{
    // Tested before the setter, so an unset bridge reads as null for all sides and is not wrapped
    // in a proxy.
    if (!bridge)
        return razuvez::nullObjectAtom;
    if (callerContext(env->core()) == setter)
        return bridge->toAtom();
    return SandboxBridgeProxy::make(env->toplevel(), bridge)->toAtom();
}

// Each bridge belongs to one side. The parent's may be set by the Loader's creator or a context
// that can access it, the child's by the content's creator or a context that can access that.
// Where the side cannot be found, the answer is no.
bool LoaderInfoObject::maySetBridge(bool parent, SecurityContext* caller) const
{
    if (!caller)
        return false;
    if (parent) {
        SecurityContext* loading = m_loader ? m_loader->creatorContext() : nullptr;
        return loading && (loading == caller || caller->canAccess(loading, false));
    }
    auto* content = static_cast<DisplayObjectObject*>(m_content);
    // The stored content can still be unset while the Loader already has some, so the Loader is
    // asked next.
    if (!content && m_loader)
        content = m_loader->contentObject();
    SecurityContext* contentSide = content ? content->creatorContext() : nullptr;
    return contentSide && (contentSide == caller || caller->canAccess(contentSide, false));
}

void LoaderInfoObject::writeBridge(bool parent, razuvez::Atom door, razuvez::MethodEnv* env)
{
    SecurityContext* caller = callerContext(env->core());
    // Permission comes before any look at the value, so a caller without it gets the security
    // error even when the argument is bad as well.
    if (!maySetBridge(parent, caller)) {
        throwErrorOf(env, PlayerToplevel::kSecurityErrorClass, kErrBridgeRefused,
                                           text(urlText(caller)),
                                           text(parent ? "parentSandboxBridge" : "childSandboxBridge"));
    }
    razuvez::VmObject* stored = nullptr;
    // Null and undefined both clear the bridge. A plain value such as a number is an argument
    // error, because a bridge has to be an object.
    if (!razuvez::isNullOrUndefined(door)) {
        if (!razuvez::isObjectAtom(door))
            env->toplevel()->throwArgumentError(kErrInvalidParameter);
        stored = razuvez::atomObject(door);
    }
    setReference(parent ? &m_parentBridge : &m_childBridge, stored);
    // Recorded with each write, clearing included, because readBridge compares the reader with
    // this context to choose between the object and a proxy.
    TVgc::GC::writeBarrier(gc(), this, parent ? &m_parentBridgeSetter : &m_childBridgeSetter, caller);
}

razuvez::Atom LoaderInfoObject::getParentSandboxBridge(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    return self->readBridge(self->m_parentBridge, self->m_parentBridgeSetter, env);
}

void LoaderInfoObject::setParentSandboxBridge(LoaderInfoObject* self, razuvez::Atom door, razuvez::MethodEnv* env)
{
    self->writeBridge(true, door, env);
}

razuvez::Atom LoaderInfoObject::getChildSandboxBridge(LoaderInfoObject* self, razuvez::MethodEnv* env)
{
    return self->readBridge(self->m_childBridge, self->m_childBridgeSetter, env);
}

void LoaderInfoObject::setChildSandboxBridge(LoaderInfoObject* self, razuvez::Atom door, razuvez::MethodEnv* env)
{
    self->writeBridge(false, door, env);
}

razuvez::VmObject* LoaderInfoObject::getLoaderInfoByDefinition(razuvez::VmObject*, razuvez::Atom object,
                                                               razuvez::MethodEnv* env)
{
    // Without running script there is no caller to judge, so the answer is null and not an error.
    if (!env->core()->findCodeContext())
        return nullptr;
    if (!razuvez::isObjectAtom(object))
        env->toplevel()->throwArgumentErrorCString(kErrInvalidArgument, "object");
    // The movie whose toplevel made the object.
    PlayerMovie* owner = PlayerToplevel::from(razuvez::atomObject(object)->toplevel())->ownerMovie();
    ScriptPlayer* loaded = owner ? owner->loadedMovie() : nullptr;
    SecurityContext* caller = callerContext(env->core());
    // Only code in the local trusted sandbox may ask. The test comes before the one for a missing
    // movie, so other callers get the same error whether or not the object has one, with an empty
    // owner address if it has none.
    if (!caller || caller->sandboxType() != kSandboxLocalTrusted) {
        razuvez::VmCore* core = env->core();
        const char* ownerUrl = loaded && loaded->url() ? loaded->url() : "";
        throwErrorOf(env, PlayerToplevel::kSecurityErrorClass, kErrDomainRefused,
                     core->newStringFromUtf8CString(urlText(caller)), core->newStringFromUtf8CString(ownerUrl));
    }
    if (!loaded)
        return nullptr;
    // The info on the movie's loader link comes first. A movie without one is looked up by its
    // root display object, and null is left when the root or the source is missing.
    if (razuvez::VmObject* info = loaded->loaderLink() ? loaded->loaderLink()->loaderInfo() : nullptr)
        return info;
    DisplayObjectObject* root = scriptDisplayObjectOf(loaded->displayNode());
    LoaderInfoSource* source = LoaderInfoSource::current();
    return root && source ? source->loaderInfoOfRoot(root) : nullptr;
}

} // namespace coreplayer::api

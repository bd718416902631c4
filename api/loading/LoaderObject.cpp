/*
 * Turns what a Loader has loaded into its content and raises the events script sees on its
 * LoaderInfo. An image enters by imageArrived(), which decodes it at once or in a task, and a
 * movie by movieArrived(); both then pass through contentReady(), streamCompleted() and
 * contentInitialized(). m_loadState joins the end of the bytes and the initialising of the
 * content, which may come in either order, so that "complete" waits for both. takeNetworkStatus()
 * copies the status and URLs out of the network stream and releases it, so they outlive it.
 * Failures go through finishLoad(), which also drops the movie and the requested parent.
 */
#include "api/loading/LoaderObject.h"

#include "api/ApiIndices.h"
#include "api/display/BitmapObject.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/events/EventRaising.h"
#include "api/loading/ImageDecodeTask.h"
#include "api/loading/ApplicationDomainObject.h"
#include "api/loading/LoadedImage.h"
#include "api/loading/LoaderInfoObject.h"
#include "api/loading/LoaderMovie.h"
#include "api/loading/LoaderNetworkLoader.h"
#include "api/loading/LoadingSupport.h"
#include "api/loading/Vm1MovieObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/media/sound/SoundMix.h"
#include "player/display/RichEdit.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/swf/ChildRemoval.h"
#include "player/swf/ScriptPlayerHandle.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/PseudoFrame.h"
#include "vm/core/TryFrame.h"
#include "vm/gc/CollectionPolicy.h"

#include <csetjmp>
#include <functional>

namespace coreplayer::api {

using namespace loading;

LoaderObject::LoaderObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : DisplayObjectContainerObject(dispatchTable, delegate)
{
}

LoaderObject::~LoaderObject()
{
    // The task, the stream and the movie can call back into this Loader, so they are cut off
    // before the references are cleared. cancelDecode() may already have released the movie;
    // releaseMovie() then finds null and does nothing.
    cancelDecode();
    cancelNetworkLoad();
    releaseMovie();
    for (razuvez::VmObject** slot : {reinterpret_cast<razuvez::VmObject**>(&m_content), &m_uncaughtErrorEvents,
                                     &m_applicationDomain, &m_requestedContentParent, &m_promiseDispatcher,
                                     &m_promiseSource, &m_promiseChunk,
                                     reinterpret_cast<razuvez::VmObject**>(&m_contentLoaderInfo)})
        TVgc::GC::clearRCSlot(slot);
    TVgc::GC::clearRCSlot(&m_requestUrl);
}

razuvez::VmObject* LoaderObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The C++ object covers the native size, so only the remainder, the room for the script
    // class's own slots, is asked for as extra.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        LoaderObject(table, classObject->prototype());
}

bool LoaderObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    DisplayObjectContainerObject::gcTrace(gc, cursor);
    // A new collected field has to be marked here, and a counted one cleared in the destructor as
    // well. m_movie is marked but not cleared there, because releaseMovie() lets it go.
    gc->markReference(m_content);
    gc->markReference(m_uncaughtErrorEvents);
    gc->markReference(m_applicationDomain);
    gc->markReference(m_requestedContentParent);
    gc->markReference(m_contentLoaderInfo);
    gc->markReference(m_requestUrl);
    gc->markReference(m_movie);
    gc->markReference(m_promiseDispatcher);
    gc->markReference(m_promiseSource);
    gc->markReference(m_promiseChunk);
    return false;
}

void LoaderObject::setReference(razuvez::VmObject** slot, razuvez::VmObject* value)
{
    // Storing into a counted slot directly would bypass the collector's barrier and the reference
    // count.
    TVgc::GC::writeBarrierRC(gc(), this, slot, value);
}

razuvez::String* LoaderObject::intern(const char* text) const { return core()->internCString(text); }

void LoaderObject::bindLoaderNode(razuvez::MethodEnv* env)
{
    // A node that is already bound is kept, while the LoaderInfo is made anew on each call.
    if (!displayNode()) {
        SObject* node = coreOf(env)->createDisplayObjectForClass(this, nullptr, nullptr);
        if (node)
            bindDisplayNode(node);
    }
    LoaderInfoObject* info = LoaderInfoObject::create(env->toplevel());
    setReference(reinterpret_cast<razuvez::VmObject**>(&m_contentLoaderInfo), info);
    // There is no movie yet, so the handle is null; failWithIOError() binds the same object again
    // with the movie's handle if there is one.
    info->bind(nullptr, this, nullptr, nullptr, false);
}

bool LoaderObject::redirected() const
{
    // Both texts are filled from the network stream, so until its status has been taken, or when
    // there was no stream, the answer is false.
    return !m_requestedUrlText.empty() && !m_responseUrlText.empty() && m_requestedUrlText != m_responseUrlText;
}

EventDispatcherObject* LoaderObject::uncaughtErrorEventsObject() const
{
    return m_uncaughtErrorEvents ? EventDispatcherObject::fromObject(m_uncaughtErrorEvents) : nullptr;
}

// ---- The loading events -------------------------------------------------------------

void LoaderObject::dispatchOpenEvent()
{
    razuvez::PseudoFrame frame(core(), "[openEvent]");
    EventRaising::dispatchSimpleEvent(m_contentLoaderInfo, intern("open"), false, false);
}

void LoaderObject::setBytesTotal(int32_t total)
{
    // A negative total counts as 0. The progress event goes out even though no new bytes came,
    // with the loaded count as it stands.
    m_bytesTotal = uint32_t(total < 0 ? 0 : total);
    razuvez::PseudoFrame frame(core(), "[progressEvent]");
    EventRaising::dispatchProgressEvent(m_contentLoaderInfo, intern("progress"), false, false, m_bytesLoaded,
                                        m_bytesTotal);
}

void LoaderObject::addBytesLoaded(int32_t count)
{
    // The count replaces the earlier one and is not added to it: calls with 100 and then 250 leave
    // 250.
    m_bytesLoaded = uint32_t(count < 0 ? 0 : count);
    razuvez::PseudoFrame frame(core(), "[progressEvent]");
    EventRaising::dispatchProgressEvent(m_contentLoaderInfo, intern("progress"), false, false, m_bytesLoaded,
                                        m_bytesTotal);
}

void LoaderObject::imageArrived(LoaderMovie& movie)
{
    // Content loaded from bytes does not take a sandbox here.
    if (!m_fromBytes)
        movie.takeDataSandbox();
    if (m_imageDecodingPolicy == kDecodeOnLoad) {
        // The stream is no longer needed once the file is in. Its status is kept here until
        // "complete" or an error sends it.
        takeNetworkStatus();
        // In this state contentInitialized() does nothing, which holds back "complete" until the
        // decode is over. m_movie has to stay until then, because decodeFinished() shows the image
        // from it.
        m_loadState = kDecoding;
        m_decodeTask = ImageDecodeTask::start(*movie.player(), *this);
        return;
    }
    showImage(movie);
}

// The decode's turn: the bytes came in full before it, so "init" and
// "complete" follow the content at once.
void LoaderObject::decodeFinished(ImageDecodeTask* task)
{
    // A task that was cancelled or replaced no longer matches, and its result is dropped.
    if (task != m_decodeTask)
        return;
    m_decodeTask = nullptr;
    // The decoding state has to end before showImage(), or contentInitialized() would return at
    // once and "complete" would not be raised.
    m_loadState = kBytesComplete;
    if (LoaderMovie* movie = m_movie)
        showImage(*movie);
}

void LoaderObject::forgetDecodeTask(ImageDecodeTask* task)
{
    if (task != m_decodeTask)
        return;
    // The task ended without a result. The state falls back only if the load was still waiting for
    // it.
    m_decodeTask = nullptr;
    if (m_loadState == kDecoding)
        m_loadState = kIdle;
}

// A decode that no longer has a Loader to show it leaves nothing behind:
// the load is over.
void LoaderObject::cancelDecode()
{
    ImageDecodeTask* task = m_decodeTask;
    if (!task)
        return;
    // Cleared before abandon(), so a call to decodeFinished() or forgetDecodeTask() from inside it
    // no longer matches and returns. The state is then still kDecoding below, and the movie is
    // released.
    m_decodeTask = nullptr;
    task->abandon();
    if (m_loadState == kDecoding) {
        m_loadState = kIdle;
        releaseMovie();
    }
}

void LoaderObject::showImage(LoaderMovie& movie)
{
    const std::vector<uint8_t>& file = movie.imageBytes();
    BitmapDataCore* pixels =
        LoadedImage::decode(*movie.player(), movie.payloadKind(), file.data(), int32_t(file.size()));
    if (!pixels) {
        failWithIOError(kErrUnknownType);
        return;
    }
    DisplayObjectObject* content = nullptr;
    EventRaising::reported(m_contentLoaderInfo, [&] {
        CodeContextScope scope(core(), codeContext());
        BitmapDataObject* data = BitmapDataObject::createForCore(toplevel(), pixels);
        // The bitmap data object has the pixels now; null tells the code after the block not to
        // release them.
        pixels = nullptr;
        razuvez::VmObject* bitmapClass = PlayerToplevel::from(toplevel())->apiClass(classes::zephyl_display_Bitmap);
        // The first entry is the receiver and is not counted, so construct() is told of one
        // argument, the bitmap data.
        razuvez::Atom argv[2] = {bitmapClass->toAtom(), data->toAtom()};
        content = static_cast<DisplayObjectObject*>(razuvez::atomObject(bitmapClass->construct(1, argv)));
        content->setCreatorContext(movie.securityContext() ? movie.securityContext() : creatorContext());
    });
    // Still set only when the block ended before the handover, so the binding is given back here.
    if (pixels)
        pixels->removeBinding(nullptr);
    if (!content) {
        failWithIOError(kErrUnknownType);
        return;
    }
    giveImageItsDomain(movie);
    contentReady(content);
    // The state is kBytesComplete after this call, whose first pass only records that the bytes
    // are in. contentInitialized() then sets kInitialised and calls streamCompleted() again, and
    // that second pass returns to kIdle and raises "complete".
    streamCompleted();
    contentInitialized();
}

// An image brings no code: its domain is a fresh one of its own.
void LoaderObject::giveImageItsDomain(LoaderMovie& movie)
{
    CodeContextScope scope(core(), codeContext());
    ApplicationDomainObject* domain =
        ApplicationDomainObject::forMovie(domainClass(), &movie.scriptSide());
    // A movie without a security context of its own falls back to the one that created the Loader.
    domain->bindToMovie(domain->playerToplevel(), movie.securityContext() ? movie.securityContext() : creatorContext());
    storeApplicationDomain(domain);
}

// The movie's code environment is made in the domain the load chose, which
// then names it; content whose code goes elsewhere names that domain instead.
void LoaderObject::bindApplicationDomain(LoaderMovie& movie)
{
    MovieScriptEnv* env = static_cast<PlayerVmCore*>(core())->movieScriptEnv(&movie.scriptSide());
    auto* domain = static_cast<ApplicationDomainObject*>(m_applicationDomain);
    if (domain && domain->domainEnv() == env->domainEnv()) {
        // A domain that already has a security context keeps it, so a load into an existing domain
        // does not rebind it.
        if (!domain->securityContext())
            domain->bindToMovie(env->toplevel(), movie.securityContext());
        return;
    }
    storeApplicationDomain(ApplicationDomainObject::forContext(domainClass(), movie.securityContext(), env->domainEnv()));
}

razuvez::ClassClosure* LoaderObject::domainClass() const
{
    return static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(toplevel())->apiClass(classes::zephyl_system_ApplicationDomain));
}

void LoaderObject::movieArrived(LoaderMovie& movie)
{
    if (!m_fromBytes)
        movie.takeOwnSandbox();
    SObject* loaderNode = displayNode();
    // A Loader without a display node has no display list to place the root in, and the load fails
    // like one of an unknown type.
    SObject* root = loaderNode ? movie.placeRoot(loaderNode->getTargetDisplayList()) : nullptr;
    if (!root) {
        failWithIOError(kErrUnknownType);
        return;
    }
    EventRaising::reported(m_contentLoaderInfo, [&] {
        // The movie's code has its domain before its first frame's blocks load.
        bindApplicationDomain(movie);
        movie.seekToFrame(0, false);
        constructRootObject(movie, root);
    });
    // Errors raised in the block are handled by reported(), so a root that got no script object is
    // how a failed construction shows here.
    DisplayObjectObject* content = scriptDisplayObjectOf(root);
    if (!content) {
        failWithIOError(kErrUnknownType);
        return;
    }
    // Has to come before contentReady(), because installInRequestedParent() compares this context
    // with the parent's.
    content->setCreatorContext(movie.securityContext() ? movie.securityContext() : creatorContext());
    contentReady(content);
    streamCompleted();
    contentInitialized();
}

// Script 3 content gets its timeline's class; an older-engine movie only a
// VM1Movie standing for its root, made in the movie's own code context.
void LoaderObject::constructRootObject(LoaderMovie& movie, SObject* root)
{
    auto* vm = static_cast<PlayerVmCore*>(core());
    if (!movie.olderEngineContent()) {
        vm->constructTimelineObject(root, nullptr);
        return;
    }
    MovieScriptEnv* env = vm->movieScriptEnv(&movie.scriptSide());
    CodeContextScope scope(vm, env->codeContext());
    Vm1MovieObject::createForNode(env->toplevel(), root);
}

void LoaderObject::contentReady(DisplayObjectObject* content)
{
    // The content is placed before the text field is told, so its size is measured where it
    // stands.
    installContent(content);
    tellFieldOfContent(content);
}

// A Loader a text field made for an inline image: the field lays its text
// out around the content's size.
void LoaderObject::tellFieldOfContent(DisplayObjectObject* content)
{
    SObject* node = displayNode();
    SObject* field = node ? node->parent() : nullptr;
    SObject* contentNode = content ? content->displayNode() : nullptr;
    // Goes on only when the Loader sits directly in an edit text node that has a text field; other
    // Loaders leave here.
    if (!field || !contentNode || field->kind() != SCharacter::kEditText || !field->aux().textField)
        return;
    CorePlayer* player = node->player();
    const double width = player->getNumericProperty(contentNode, CorePlayer::kPropertyWidth);
    const double height = player->getNumericProperty(contentNode, CorePlayer::kPropertyHeight);
    // The conversion cuts fractions: 120.75 by 80.5 is passed on as 120 by 80.
    field->aux().textField->onImageLoaded(node, contentNode, int32_t(width), int32_t(height));
}

void LoaderObject::contentInitialized()
{
    if (m_loadState == kDecoding)
        return;
    m_contentLoaderInfo->markInitialised();
    // With the bytes already in, this was the last thing missing, and streamCompleted() finishes
    // the load. In kLoading the state only notes that the content is ready, and the later end of
    // the bytes finishes it.
    if (m_loadState == kBytesComplete) {
        m_loadState = kInitialised;
        streamCompleted();
    } else if (m_loadState == kLoading) {
        m_loadState = kInitialised;
    }
}

void LoaderObject::streamCompleted()
{
    if (m_loadState != kInitialised) {
        // The bytes came first: the stream's status is saved now, and its event waits until the
        // content is initialised.
        takeNetworkStatus();
        m_loadState = kBytesComplete;
        return;
    }
    // The load counts as over before handlers run, so one that starts another load does not find
    // this one still in progress. Unlike finishLoad(), this path keeps m_movie.
    m_loadState = kIdle;
    dispatchHttpStatus();
    setReference(&m_requestedContentParent, nullptr);
    EventRaising::dispatchSimpleEvent(m_contentLoaderInfo, intern("complete"), false, false);
}

void LoaderObject::failWithIOError(int32_t errorId)
{
    m_loadState = kIdle;
    // A refusal or attachment error has already been reported, so the failure that follows it
    // raises no second event. The flags are cleared below and silence just one such failure.
    if (!m_securityErrorRaised && !m_attachmentErrorRaised) {
        ScriptPlayerHandle* handle = m_movie ? m_movie->getHandle() : nullptr;
        // The info is bound to the movie's handle, or to null without a movie, before the events,
        // so handlers see it in that state.
        m_contentLoaderInfo->bind(handle, this, nullptr, m_applicationDomain, false);
        dispatchHttpStatus();
        dispatchIOError(errorId);
    }
    m_securityErrorRaised = false;
    m_attachmentErrorRaised = false;
    finishLoad();
}

void LoaderObject::dispatchIOError(int32_t errorId)
{
    EventRaising::dispatchIOErrorEventWithUrl(m_contentLoaderInfo, intern("ioError"), false, false, errorId,
                                              m_requestUrl);
}

void LoaderObject::failWithSecurityError(int32_t errorId, const char* first, const char* second)
{
    m_loadState = kIdle;
    // Sends "httpStatus" ahead of the security error and releases the network stream. The two
    // texts are converted only after this, so the caller's pointers must stay valid through that
    // release and the event's handlers.
    dispatchHttpStatus();
    razuvez::VmCore* vm = core();
    EventRaising::dispatchSecurityErrorEvent(m_contentLoaderInfo, errorId,
                                             {vm->newStringFromUtf8CString(first), vm->newStringFromUtf8CString(second)});
    finishLoad();
}

void LoaderObject::contentAccessDenied(bool headersOnly, const char* target)
{
    // Set before the failure is reported, so that a failWithIOError() coming later, even from
    // within a handler, stays silent.
    m_securityErrorRaised = true;
    failWithSecurityError(headersOnly ? kErrHeadersRefused : kErrLoadRefused, urlText(creatorContext()), target);
}

void LoaderObject::attachmentRefused(const char* url)
{
    m_attachmentErrorRaised = true;
    failWithSecurityError(kErrAttachment, url, "");
}

void LoaderObject::importRefused(const char* importerUrl, const char* exporterUrl)
{
    razuvez::VmCore* vm = core();
    // Only the event is raised: the state, the movie and the content stay as they are, and the
    // load goes on.
    EventRaising::dispatchSecurityErrorEvent(
        m_contentLoaderInfo, kErrImportRefused,
        {vm->newStringFromUtf8CString(importerUrl), vm->newStringFromUtf8CString(exporterUrl)});
}

void LoaderObject::refuseCodeImport()
{
    removeContent(false, false);
    // A load from bytes loses its content but raises no security error and does not pass through
    // finishLoad().
    if (m_fromBytes)
        return;
    m_securityErrorRaised = true;
    failWithSecurityError(kErrCodeImport, "", "");
}

void LoaderObject::refuseAdmission(int32_t errorId, const char* requestingUrl, const char* loadedUrl)
{
    removeContent(false, false);
    m_securityErrorRaised = true;
    failWithSecurityError(errorId, requestingUrl, loadedUrl);
}

// The load is over: its movie and requested parent go.
void LoaderObject::finishLoad()
{
    // The status and URLs are fetched even if no event asked for them, so redirected() can answer
    // after the load has ended.
    takeNetworkStatus();
    releaseMovie();
    setReference(&m_requestedContentParent, nullptr);
}

void LoaderObject::takeNetworkStatus()
{
    LoaderNetworkLoader* loader = m_networkLoader;
    if (!loader)
        return;
    // Cleared first, so a nested call made during the release finds no stream and returns.
    m_networkLoader = nullptr;
    m_httpStatus = loader->httpStatus();
    m_requestedUrlText = loader->requestedUrlText();
    // Must be read before release(), which cancels the stream that holds the final URL.
    m_responseUrlText = loader->responseUrlText();
    loader->release();
}

void LoaderObject::dispatchHttpStatus()
{
    takeNetworkStatus();
    // -1 means there was no status or it has been sent. The reset below keeps the event from going
    // out twice when a failure or completion path comes through here again.
    if (m_httpStatus == -1)
        return;
    razuvez::VmCore* vm = core();
    EventRaising::dispatchHTTPStatusEvent(m_contentLoaderInfo, intern("httpStatus"), false, false, m_httpStatus,
                                          vm->newStringFromUtf8CString(m_requestedUrlText.c_str()),
                                          vm->newStringFromUtf8CString(m_responseUrlText.c_str()));
    m_httpStatus = -1;
}

void LoaderObject::forgetNetworkLoader(LoaderNetworkLoader* loader)
{
    // Compared first, so an old stream that ends late does not clear the pointer to a newer one.
    if (m_networkLoader == loader)
        m_networkLoader = nullptr;
}

void LoaderObject::cancelNetworkLoad()
{
    LoaderNetworkLoader* loader = m_networkLoader;
    // Unlike takeNetworkStatus(), this keeps neither the status nor the URLs of the cancelled
    // load.
    m_networkLoader = nullptr;
    if (loader)
        loader->release();
}

void LoaderObject::releaseMovie()
{
    LoaderMovie* movie = m_movie;
    // Cleared before dropLoader(), so code called from there no longer finds a movie here.
    m_movie = nullptr;
    if (movie)
        movie->dropLoader();
}

// ---- Content ----------------------------------------------------------------------------

void LoaderObject::setContent(DisplayObjectObject* content)
{
    setReference(reinterpret_cast<razuvez::VmObject**>(&m_content), content);
}

void LoaderObject::installContent(DisplayObjectObject* content)
{
    // Content from an earlier load leaves first, with its "unload" event, but its timelines are
    // not stopped.
    removeContent(false, false);
    setContent(content);
    if (installInRequestedParent(content))
        return;
    SObject* container = displayNode();
    SObject* node = content->displayNode();
    // Reached when no other parent took the content; it becomes the Loader's child at index 0.
    if (container && node)
        ChildRemoval::addChildAt(node, container, 0, true);
}

// The content goes to the requested parent when the loading code may put
// it there; older-engine content, a refusal or an error leaves it in the
// Loader, with an event.
bool LoaderObject::installInRequestedParent(DisplayObjectObject* content)
{
    auto* parent = static_cast<DisplayObjectObject*>(m_requestedContentParent);
    if (!parent)
        return false;
    SecurityContext* parentContext = parent->creatorContext();
    SecurityContext* contentContext = content->creatorContext();
    if (!parentContext || !contentContext)
        return true;
    razuvez::Atom caught = razuvez::undefinedAtom;
    // The test throws for older-engine content. The guard turns that into an "asyncError" event,
    // and the content then goes into the Loader.
    if (!runGuarded([&] { refuseOlderEngineContent(content); }, caught)) {
        dispatchAddChildError(caught);
        return false;
    }
    // Equal contexts need no access test. Otherwise the parent's side must have full access to the
    // content's.
    if (parentContext != contentContext && parentContext->accessLevel(contentContext) != SecurityContext::kAccessAllowed) {
        razuvez::VmCore* vm = core();
        EventRaising::dispatchSecurityErrorEvent(m_contentLoaderInfo, kErrParentRefused,
                                                 {intern("LoaderContext.requestedContentParent"),
                                                  vm->newStringFromUtf8CString(urlText(parentContext)),
                                                  vm->newStringFromUtf8CString(urlText(contentContext))});
        return false;
    }
    // addChild may run script that throws, hence the guard here too.
    if (runGuarded([&] { callAddChildAsCreator(parent, content); }, caught))
        return true;
    dispatchAddChildError(caught);
    return false;
}

void LoaderObject::refuseOlderEngineContent(DisplayObjectObject* content)
{
    if (isApiInstance(content->toAtom(), classes::zephyl_display_VM1Movie, toplevel()))
        toplevel()->throwArgumentError(kErrOlderEngineContentMoved);
}

void LoaderObject::dispatchAddChildError(razuvez::Atom caught)
{
    EventRaising::dispatchAsyncErrorEvent(m_contentLoaderInfo, intern("asyncError"), false, false, kErrAddChildThrew,
                                          intern("addChild"), caught);
}

// The body inside the VM's exception frame; false, with what it raised,
// when it failed.
bool LoaderObject::runGuarded(const std::function<void()>& body, razuvez::Atom& caught)
{
    auto* vm = static_cast<PlayerVmCore*>(core());
    razuvez::TryFrame frame;
    frame.enter(vm);
    // setjmp() returns 0 on the first pass. An error raised in the body jumps back here with
    // another value, and execution goes on below the block.
    if (setjmp(frame.jmpbuf()) == 0) {
        body();
        frame.leave();
        return true;
    }
    // Picked up before the frame is left; without a record the caller gets undefined.
    razuvez::ExceptionRecord* record = vm->currentException();
    frame.resumeInCatch();
    frame.leave();
    caught = record ? record->value() : razuvez::undefinedAtom;
    return false;
}

void LoaderObject::callAddChildAsCreator(DisplayObjectObject* parent, DisplayObjectObject* content)
{
    CodeContextScope scope(core(), codeContext());
    // Looked up by name as script would do it, so an addChild overridden by the parent's class is
    // the one that runs.
    razuvez::Atom method = toplevel()->getPublicProperty(parent->toAtom(), intern("addChild"));
    razuvez::Atom argv[2] = {parent->toAtom(), content->toAtom()};
    if (razuvez::isObjectAtom(method))
        razuvez::atomObject(method)->call(1, argv);
}

void LoaderObject::removeContent(bool stop, bool gc)
{
    DisplayObjectObject* content = m_content;
    if (!content)
        return;
    // Held while the events run: the field lets go first.
    razuvez::Atom held = content->toAtom();
    // With the field already null, an "unload" handler that removes the content again finds none,
    // and the event is not repeated.
    setContent(nullptr);
    EventRaising::dispatchSimpleEvent(m_contentLoaderInfo, intern("unload"), false, false);
    SObject* node = content->displayNode();
    if (stop && node)
        stopSubtree(node, nullptr);
    if (gc)
        core()->gc()->policy().queueFullCollection();
    // Content that sits under another parent, such as a requested one, is left in place there.
    if (node && displayNode() && node->parent() == displayNode())
        ChildRemoval::removeDisplayObject(node, true);
    (void)held;
}

// Depth first: every timeline stops, and each movie met below another
// loses what it left running.
void LoaderObject::stopSubtree(SObject* node, ScriptPlayer* parentMovie)
{
    ScriptThread* thread = node->thread();
    // thread() can name a timeline the node merely belongs to; only the node that owns it stops
    // it.
    const bool ownsTimeline = thread && thread->displayNode() == node;
    // The movie changes only at the root of a main timeline; nodes below pass on the one they were
    // given.
    ScriptPlayer* movie = ownsTimeline && thread->isMainTimeline() ? thread->movie() : parentMovie;
    for (SObject* child = node->firstChild(); child; child = child->nextSibling())
        stopSubtree(child, movie);
    if (ownsTimeline)
        thread->stop();
    // Holds only at a movie's own root, so its activity is stopped once. For movie A holding a
    // clip with movie B inside, B is dealt with at B's root, the clip is skipped because its movie
    // equals its parent's, and A follows last.
    if (movie && movie != parentMovie)
        stopMovieActivity(*movie);
}

// Its timers, its broadcast registrations, its sounds and what its code
// registered on the stage.
void LoaderObject::stopMovieActivity(ScriptPlayer& movie)
{
    // The timers, broadcasts, sounds and stage listeners are all looked up by this one owner.
    PlayerMovie* owner = &movie.scriptSide();
    CorePlayer* player = movie.player();
    player->intervals().removeMovieTimers(owner);
    player->broadcasts().forgetMovie(owner);
    if (SoundMix* mixer = SoundMix::processMixer())
        mixer->stopChannelsOfObject(owner, nullptr);
    // Without a stage object there are no listeners to take back, and the last step is skipped.
    razuvez::VmObject* stage = static_cast<PlayerVmCore*>(core())->stage();
    if (EventDispatcherObject* stageEvents = stage ? EventDispatcherObject::fromObject(stage) : nullptr)
        stageEvents->removeListenersOfMovie(owner);
}

} // namespace coreplayer::api

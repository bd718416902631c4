// The requests of a script Loader: load from a URL, load from bytes, close
// and unload, each with its checks in their order, and the movie that takes
// the bytes.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/loading/ApplicationDomainObject.h"
#include "api/events/EventRaising.h"
#include "api/loading/LoaderInfoObject.h"
#include "api/loading/LoaderMovie.h"
#include "api/loading/LoaderNetworkLoader.h"
#include "api/loading/LoaderObject.h"
#include "api/loading/LoadingSupport.h"
#include "api/net/RequestErrors.h"
#include "api/net/URLRequestDefaultsClass.h"
#include "api/net/URLRequestObject.h"
#include "api/system/SecurityDomainObject.h"
#include "player/net/security/LoadedContentContext.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/swf/ScriptPlayerHandle.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayInUseScope.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/ErrorIds.h"

namespace coreplayer::api {

using namespace loading;

namespace {

// Turns script requests into a LoaderMovie, fed by a network stream or by bytes handed in. load,
// loadBytes and loadFilePromiseStart detach the old content and run checks that may throw; then
// resetLoad releases the previous movie and createMovie puts a new one in m_movie. URL data comes
// through m_networkLoader, loadBytes pushes its whole array through deliverBytes before it
// returns, and a file promise feeds blocks to promiseLoadProgress until promiseLoadCompleted.
// m_applicationDomain must be stored before createMovie, which reads it to choose where the code
// runs.
constexpr int32_t kFirstVersionCheckingParameters = 11;
// From this version a movie loads only into its caller's own domain.
constexpr int32_t kFirstVersionWithOneDomain = 19;

// The lookup result goes straight into m_imageDecodingPolicy, so these numbers must stay equal to
// kDecodeOnDemand and kDecodeOnLoad.
constexpr PlayerToplevel::EnumName kImageDecodingPolicies[] = {{"onDemand", 0}, {"onLoad", 1}};

// The URL's last four characters are ".swf" in any case.
bool namesSwfFile(const char* url)
{
    // A null URL counts as length 0 and so gives false; the length test also keeps the tail
    // pointer from starting before the text.
    const size_t length = url ? std::strlen(url) : 0;
    if (length < 4)
        return false;
    const char* tail = url + length - 4;
    // The uint8_t casts matter where char is signed: std::tolower is undefined for negative values
    // other than EOF, and a URL may hold bytes above 127.
    return tail[0] == '.' && std::tolower(uint8_t(tail[1])) == 's' && std::tolower(uint8_t(tail[2])) == 'w'
           && std::tolower(uint8_t(tail[3])) == 'f';
}

// A movie's signature and a version: three bytes or fewer are never one.
bool sniffsAsSwf(razuvez::ByteArray& array)
{
    // This guard also keeps the reads of head[0] to head[3] below inside the array.
    if (array.length() <= 3)
        return false;
    const uint8_t* head = array.dataPointer();
    // The bytes 'F', 'W', 'S', 10 pass, as do the 'C' and 'Z' forms of compressed movies; 'F',
    // 'W', 'S', 0 fails because a version of zero is not accepted.
    return (head[0] == 'F' || head[0] == 'C' || head[0] == 'Z') && head[1] == 'W' && head[2] == 'S' && head[3] != 0;
}

// A null context gives a null record instead of a dereference. Callers compare the records by
// pointer, so two different contexts with the same effective record count as one security domain.
SecurityDomainRecord* effectiveRecordOf(const SecurityContext* context)
{
    return context ? context->domainFor(SecurityContext::kEffectiveRecord) : nullptr;
}

} // namespace

// ---- Getters ----------------------------------------------------------------------------

razuvez::VmObject* LoaderObject::getContent(LoaderObject* self, razuvez::MethodEnv* env)
{
    DisplayObjectObject* content = self->m_content;
    SecurityContext* caller = callerContext(env->core());
    if (!content || !caller || !content->creatorContext())
        return nullptr;
    SecurityContext* owner = content->creatorContext();
    // Identical contexts skip the rule lookup. Otherwise the verdict serves twice: as the answer,
    // and, when it is not kAccessAllowed, as the error id that is thrown.
    const int32_t verdict = caller == owner ? int32_t(SecurityContext::kAccessAllowed) : caller->accessLevel(owner);
    if (verdict != SecurityContext::kAccessAllowed)
        toplevelOf(env)->throwSecurityError(verdict, "Loader.content", urlText(caller), urlText(owner));
    // While an image is being decoded the content is withheld as null even though m_content is
    // set. The access check has already run by then, so a refused caller gets its error in this
    // state too.
    return self->m_loadState == kDecoding ? nullptr : content;
}

razuvez::VmObject* LoaderObject::getContentLoaderInfo(LoaderObject* self, razuvez::MethodEnv*)
{
    return self->m_contentLoaderInfo;
}

razuvez::VmObject* LoaderObject::getUncaughtErrorEvents(LoaderObject* self, razuvez::MethodEnv*)
{
    return self->m_uncaughtErrorEvents;
}

void LoaderObject::setUncaughtErrorEvents(LoaderObject* self, razuvez::VmObject* value, razuvez::MethodEnv*)
{
    self->setReference(&self->m_uncaughtErrorEvents, value);
}

double LoaderObject::jpegDeblockingFilter(LoaderObject*, razuvez::Atom context, razuvez::MethodEnv* env)
{
    constexpr int32_t kFirstVersionWithDeblocking = 10;
    // Both an older caller and a context of another class get 0 without the property being read,
    // so a SWF 9 caller gets 0 even with a JPEGLoaderContext.
    if (callerSwfVersion(env) < kFirstVersionWithDeblocking
        || !isApiInstance(context, classes::zephyl_system_JPEGLoaderContext, env->toplevel()))
        return 0;
    razuvez::Atom value = env->toplevel()->getPublicProperty(context, env->core()->internCString("deblockingFilter"));
    return env->core()->convertToNumber(value);
}

// ---- The checks the requests share ---------------------------------------------------------

void LoaderObject::checkRequestedContentParent(razuvez::VmObject* parent, razuvez::MethodEnv* env)
{
    // Callers below SWF 11 pass unchecked, which is harmless to the stored state because
    // storeRequestedContentParent drops their parent. The two version tests must stay in step.
    if (parent && callerSwfVersion(env) >= kFirstVersionCheckingParameters
        && isApiInstance(parent->toAtom(), classes::zephyl_display_Loader, env->toplevel()))
        throwErrorOf(env, razuvez::Toplevel::kIllegalOperationErrorClass, kErrParentIsLoader,
                                           intern("LoaderContext.requestedContentParent"));
}

void LoaderObject::checkParameters(razuvez::Atom parameters, razuvez::MethodEnv* env)
{
    // Returning here is not a failure: a non-object value or an older caller just leaves the
    // LoaderInfo's parameters as they are.
    if (!razuvez::isObjectAtom(parameters) || callerSwfVersion(env) < kFirstVersionCheckingParameters)
        return;
    razuvez::VmObject* object = razuvez::atomObject(parameters);
    // nextIndex takes 0 to start and returns 0 at the end. Every value is tested before
    // setParameters is called, so {a: "1", b: 2} throws because of b and stores neither entry.
    for (int32_t index = object->nextIndex(0); index != 0; index = object->nextIndex(index)) {
        if (!razuvez::isStringAtom(object->valueAtIndex(index)))
            throwErrorOf(env, razuvez::Toplevel::kIllegalOperationErrorClass, kErrStringParameters,
                                               intern("LoaderContext.parameters"));
    }
    m_contentLoaderInfo->setParameters(object);
}

void LoaderObject::takeImageDecodingPolicy(razuvez::String* policy, razuvez::MethodEnv* env)
{
    // A null policy keeps the one from the previous request, which is kDecodeOnDemand on a new
    // Loader; resetLoad does not touch it.
    if (policy)
        m_imageDecodingPolicy = toplevelOf(env)->lookupEnumString(kImageDecodingPolicies, "imageDecodingPolicy", policy);
}

void LoaderObject::storeRequestedContentParent(razuvez::VmObject* parent, razuvez::MethodEnv* env)
{
    // The null given for callers below SWF 11 is still stored, so that a parent left from an
    // earlier load does not receive this content.
    setReference(&m_requestedContentParent,
                 callerSwfVersion(env) >= kFirstVersionCheckingParameters ? parent : nullptr);
}

void LoaderObject::applyBytesContext(bool checkPolicyFile, razuvez::Atom applicationDomain,
                                     razuvez::VmObject* securityDomain, double deblockingFilter, bool allowCodeImport,
                                     razuvez::MethodEnv* env)
{
    // Shared by loadBytes and file promises. These three fields are set before the checks, so they
    // hold the new values even when one of the checks below throws.
    m_fromBytes = true;
    m_allowCodeImport = allowCodeImport;
    m_deblockingFilter = deblockingFilter;
    // Bytes take neither a security domain nor a policy file check, so asking for either is an
    // error here, while load accepts both.
    if (securityDomain)
        throwErrorOf(env, razuvez::Toplevel::kIllegalOperationErrorClass, kErrMustBeNull,
                               intern("LoaderContext.securityDomain"));
    if (checkPolicyFile)
        throwErrorOf(env, razuvez::Toplevel::kIllegalOperationErrorClass, kErrMustBeFalse,
                               intern("LoaderContext.checkPolicyFile"));
    // Unlike load, which accepts a null domain, loading from bytes requires one.
    ApplicationDomainObject* domain = applicationDomainOf(applicationDomain, env);
    if (!domain)
        throwErrorOf(env, razuvez::Toplevel::kArgumentErrorClass, kErrNullDomain, intern("applicationDomain"));
    SecurityContext* caller = toplevelOf(env)->currentSecurityContext();
    // The effective records are compared, not the contexts, so a domain whose context differs from
    // the caller's is accepted if both belong to the same record.
    if (domain->securityContext() && effectiveRecordOf(domain->securityContext()) != effectiveRecordOf(caller))
        throwErrorOf(env, PlayerToplevel::kSecurityErrorClass, kErrDisallowedDomain);
    // Stored last: a throw from any check above leaves the previously stored domain in place.
    storeApplicationDomain(domain);
}

// The context's domain as its class: null stays null, another kind of
// value is refused as the typed parameter refuses it.
ApplicationDomainObject* LoaderObject::applicationDomainOf(razuvez::Atom value, razuvez::MethodEnv* env)
{
    if (razuvez::isNullOrUndefined(value))
        return nullptr;
    razuvez::ClassClosure* domainClass = ApplicationDomainObject::domainClass(env);
    // The static_cast below is valid only because this class check comes first and its throw
    // leaves the function.
    if (!isApiInstance(value, classes::zephyl_system_ApplicationDomain, env->toplevel()))
        env->toplevel()->throwTypeErrorArgs(razuvez::kErrTypeCoercion, env->core()->describeAtom(value),
                                            env->core()->formatTraitsName(domainClass->instanceTraits()));
    return static_cast<ApplicationDomainObject*>(razuvez::atomObject(value));
}

void LoaderObject::storeApplicationDomain(razuvez::VmObject* domain)
{
    // The domain is held both here and in the LoaderInfo, and this keeps the two in step. unload
    // clears the member by itself, after it has reset the LoaderInfo.
    setReference(&m_applicationDomain, domain);
    m_contentLoaderInfo->setApplicationDomain(domain);
}

// A SWF 19 caller may load a movie only into its own current domain.
void LoaderObject::checkOneDomain(ApplicationDomainObject* domain, razuvez::MethodEnv* env)
{
    // A missing domain fails as well: a SWF 19 caller that passes null gets 3747, while a SWF 18
    // caller is never tested.
    if (callerSwfVersion(env) >= kFirstVersionWithOneDomain && !(domain && domain->isCurrentDomain(env)))
        throwErrorOf(env, razuvez::Toplevel::kIllegalOperationErrorClass, kErrOneDomainOnly);
}

// ---- Requests ---------------------------------------------------------------------------

LoaderMovie* LoaderObject::createMovie(const char* url, SecurityContext* sandbox, razuvez::MethodEnv* env)
{
    CorePlayer* player = playerOf(env);
    auto* made = new (player->gc(), ScriptPlayer::kAllocFlags) LoaderMovie(player, this);
    made->setUrl(url);
    made->setRunsScript3(true);
    made->setSecurityContext(sandbox);
    // The calling movie's tag host is passed on; without a calling movie the new one keeps its
    // default.
    if (ScriptPlayer* caller = toplevelOf(env)->currentScriptPlayer())
        made->setTagHost(caller->tagHost());
    // Content of the caller's security domain runs its code in the domain
    // the load chose; other content gets one of its own when it arrives.
    auto* domain = static_cast<ApplicationDomainObject*>(m_applicationDomain);
    SecurityContext* caller = toplevelOf(env)->currentSecurityContext();
    // The chosen domain is used only if all three conditions hold: there is one, the sandbox rules
    // do not demand a separate one, and the sandbox's effective record is the domain's own. For
    // bytes the sandbox is the caller's context, so the last condition compares the domain with
    // the caller itself.
    if (domain && !LoadedContentContext::needsOwnApplicationDomain(sandbox, caller)
        && effectiveRecordOf(sandbox) == domain->securityDomainRecord())
        made->chooseDomainEnv(domain->domainEnv());
    m_movie = made;
    m_contentLoaderInfo->setMovieHandle(made->getHandle());
    return made;
}

void LoaderObject::resetLoad()
{
    // This must run before createMovie, because it releases whatever m_movie holds. The domain and
    // m_contentAccess are left alone; the requests set those themselves.
    releaseMovie();
    m_bytesLoaded = m_bytesTotal = 0;
    m_securityErrorRaised = m_attachmentErrorRaised = false;
    // -1 stands for no HTTP status received yet, as on a new Loader.
    m_httpStatus = -1;
    m_requestedUrlText.clear();
    m_responseUrlText.clear();
}

void LoaderObject::load(LoaderObject* self, URLRequestObject* request, bool checkPolicyFile,
                        razuvez::Atom applicationDomain, razuvez::VmObject* securityDomain,
                        razuvez::VmObject* requestedContentParent, razuvez::Atom parameters, double deblockingFilter,
                        bool allowCodeImport, razuvez::String* imageDecodingPolicy, razuvez::MethodEnv* env)
{
    PlayerToplevel* top = toplevelOf(env);
    top->checkNotNull(request, "request");
    // The null check above must come first, since this call goes through the request. Nothing of
    // the current load has been touched yet, so a request with a digest throws 2042 and leaves the
    // running load and its content alone.
    URLRequestState& state = request->stateForLoad(env);
    if (state.digest())
        env->toplevel()->throwIOError(kErrDigest);
    self->cancelDecode();
    self->takeImageDecodingPolicy(imageDecodingPolicy, env);
    self->checkRequestedContentParent(requestedContentParent, env);
    // From here on the old load is being taken down, and a later refusal does not bring it back.
    // The reset comes before checkParameters because that stores the new parameters in this same
    // LoaderInfo.
    self->m_contentLoaderInfo->reset();
    self->checkParameters(parameters, env);
    self->removeContent(false, false);
    self->cancelNetworkLoad();

    // Starting from an empty request keeps fields of the previous one from mixing with those that
    // fromState fills in.
    self->m_loadRequest = URLStreamLoadRequest();
    RequestErrors::raiseIf(env, RequestErrors::failure(env, URLStreamLoadRequest::fromState(state, self->m_loadRequest)));
    SecurityContext* caller = top->currentSecurityContext();
    CorePlayer* player = playerOf(env);
    player->resolveUrl(self->m_loadRequest.url.c_str(), caller, self->m_loadUrl);
    // This points into m_loadUrl, so it is valid only until startNetworkLoad clears that member;
    // later uses need the targetText copy. A URL without text becomes an empty string.
    const char* target = self->m_loadUrl.url().text() ? self->m_loadUrl.url().text() : "";
    // The check sees the URL as resolved against the caller, not the text the script gave, and the
    // verdict doubles as the error id when access is not allowed.
    const int32_t verdict =
        player->checkUrlAccess(target, caller, CorePlayer::kAccessMovie, self->m_loadRequest.isUploadPost());
    if (verdict != CorePlayer::kUrlAccessAllowed)
        top->throwSecurityError(verdict, "Loader.load", urlText(caller), target);

    self->m_fromBytes = false;
    // The caller's refusal of code holds for every load, with a security
    // domain or without one.
    self->m_allowCodeImport = allowCodeImport;
    // Cleared before the domain checks so that a refusal below leaves no domain rather than the
    // one of the previous load. The accepted domain is stored once all checks have passed.
    self->storeApplicationDomain(nullptr);
    self->m_securityErrorRaised = false;
    ApplicationDomainObject* domain = applicationDomainOf(applicationDomain, env);
    // A null domain is allowed here; a given one must belong to the caller's own security domain.
    if (domain && domain->securityDomainRecord() != effectiveRecordOf(caller))
        throwErrorOf(env, PlayerToplevel::kSecurityErrorClass, kErrDisallowedDomain);
    if (securityDomain) {
        // Only a caller in the remote sandbox may name a security domain; a local one gets 2142
        // whichever object it passes.
        if (caller->sandboxType() != kSandboxRemote)
            throwErrorOf(env, PlayerToplevel::kSecurityErrorClass, kErrLocalSecurityDomain,
                         self->core()->newStringFromUtf8CString(urlText(caller)),
                         self->core()->newStringFromUtf8CString(target));
        // The class test comes first in the || so that the static_cast is reached only for a real
        // SecurityDomain. Even then, only the caller's own record is accepted.
        if (!isApiInstance(securityDomain->toAtom(), classes::zephyl_system_SecurityDomain, env->toplevel())
            || static_cast<SecurityDomainObject*>(securityDomain)->record() != effectiveRecordOf(caller))
            throwErrorOf(env, PlayerToplevel::kSecurityErrorClass, kErrDisallowedSecurityDomain);
    }
    // The data has not arrived yet, so the ending of the resolved URL decides, where loadBytes can
    // look at the bytes themselves.
    if (namesSwfFile(target))
        self->checkOneDomain(domain, env);
    self->storeApplicationDomain(domain);

    self->resetLoad();
    // The content's sandbox waits for its header; until then it is the
    // URL's, at the caller's version.
    self->createMovie(target,
                      player->securityContexts().findOrCreateContext(self->m_loadUrl, caller->swfVersion(), false, true,
                                                                     SecurityContextTable::kLocalWithFile, false),
                      env);
    self->storeRequestedContentParent(requestedContentParent, env);
    // setReference takes a VmObject** slot and cannot take this String* member, so the write
    // barrier is called directly to keep the collector informed of the pointer.
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_requestUrl, self->core()->newStringFromUtf8CString(target));
    // The resolved URL goes with the request the stream takes.
    const std::string targetText = target;
    self->startNetworkLoad(env);
    // Set only after startNetworkLoad returns, because that throws 2029 when no stream opens. The
    // stream is queued last, with the state and the deblocking filter already in place.
    self->m_loadState = kLoading;
    self->m_deblockingFilter = deblockingFilter;
    self->queueNetworkLoad(checkPolicyFile, targetText.c_str(), env);
}

void LoaderObject::startNetworkLoad(razuvez::MethodEnv* env)
{
    SecurityContext* caller = toplevelOf(env)->currentSecurityContext();
    // The stream is opened on the new movie, so createMovie must have run before this.
    m_networkLoader = LoaderNetworkLoader::open(*playerOf(env), *this, *m_movie, caller, m_loadUrl, m_loadRequest,
                                                URLRequestDefaultsClass::of(env->toplevel())->state().loginFinder());
    // Both members are emptied before the null test, so they are dropped on failure as well as on
    // success.
    m_loadRequest = URLStreamLoadRequest();
    m_loadUrl.clear();
    // Without a stream nothing would ever feed the new movie, so it is released before the error
    // goes to the caller.
    if (!m_networkLoader) {
        releaseMovie();
        env->toplevel()->throwIOError(kErrNoStream);
    }
}

// Without a policy check asked for, the content's bytes are readable when
// the sandbox rules decide so at once.
void LoaderObject::queueNetworkLoad(bool checkPolicyFile, const char* target, razuvez::MethodEnv* env)
{
    // The stream waits for the policy check, and access stays pending until then. The return keeps
    // the load from being queued a second time below.
    if (checkPolicyFile) {
        m_contentAccess = kContentAccessPending;
        m_networkLoader->queueAfterPolicyCheck();
        return;
    }
    // The answer decides only whether the content's bytes are readable. The stream is queued in
    // all three cases, so a refused probe does not stop the load itself.
    switch (playerOf(env)->checkUrlAccessSync(toplevelOf(env)->currentSecurityContext(), target)) {
    case PolicyCheckRequest::kProbeAllowed:
        m_contentAccess = kContentAccessAllowed;
        break;
    case PolicyCheckRequest::kProbeRefused:
        m_contentAccess = kContentAccessRefused;
        break;
    default:
        m_contentAccess = kContentAccessPending;
        break;
    }
    m_networkLoader->queue();
}

void LoaderObject::loadBytes(LoaderObject* self, razuvez::ByteArrayObject* bytes, bool checkPolicyFile,
                             razuvez::Atom applicationDomain, razuvez::VmObject* securityDomain,
                             razuvez::VmObject* requestedContentParent, razuvez::Atom parameters,
                             double deblockingFilter, bool allowCodeImport, razuvez::String* imageDecodingPolicy,
                             razuvez::MethodEnv* env)
{
    // The LoaderInfo, the parameters and the byte counts are renewed before bytes is tested for
    // null. A null argument therefore throws with those already reset, but with the old content
    // still attached, since removeContent runs only inside the scope below.
    self->m_contentLoaderInfo->reset();
    self->checkParameters(parameters, env);
    self->m_bytesLoaded = self->m_bytesTotal = 0;
    toplevelOf(env)->checkNotNull(bytes, "bytes");
    // deliverBytes hands the movie a raw pointer into this array, so the checks and the whole
    // delivery run inside the in-use scope.
    razuvez::ByteArrayInUseScope::run(bytes->byteArray(), [&] {
        self->cancelDecode();
        self->takeImageDecodingPolicy(imageDecodingPolicy, env);
        self->removeContent(false, false);
        razuvez::ByteArray& array = bytes->byteArray();
        // Tested after removeContent: an empty array takes the old content away and then throws
        // 2100.
        if (array.length() == 0)
            env->toplevel()->throwArgumentError(kErrEmptyBytes);
        self->checkRequestedContentParent(requestedContentParent, env);
        // This comes before applyBytesContext, so a SWF 19 caller that gives a movie's bytes and
        // no domain gets 3747, while for other data the same call reaches the null test there and
        // gets 1507.
        if (sniffsAsSwf(array))
            self->checkOneDomain(applicationDomainOf(applicationDomain, env), env);
        self->applyBytesContext(checkPolicyFile, applicationDomain, securityDomain, deblockingFilter, allowCodeImport,
                                env);
        self->resetLoad();
        SecurityContext* caller = toplevelOf(env)->currentSecurityContext();
        // Bytes have no URL or sandbox of their own, so the movie takes the caller's.
        self->createMovie(urlText(caller), caller, env);
        // The caller supplied these bytes itself, so reading them needs no policy check.
        self->m_contentAccess = kContentAccessAllowed;
        // Delivery happens within this call, so everything that the arriving content may need,
        // such as the requested parent, must be stored before deliverBytes.
        self->storeRequestedContentParent(requestedContentParent, env);
        self->deliverBytes(bytes, env);
    });
}

// The bytes reach the movie as one stream: its total, one block, its end
// and completion. SWF data refused for its code is the caller's error.
void LoaderObject::deliverBytes(razuvez::ByteArrayObject* bytes, razuvez::MethodEnv* env)
{
    razuvez::ByteArray& array = bytes->byteArray();
    LoaderMovie* movie = m_movie;
    // The movie counts in int32_t. A length of 3,000,000,000 would turn negative in a plain cast;
    // here it becomes 2,147,483,647.
    const int32_t length = int32_t(std::min<uint32_t>(array.length(), INT32_MAX));
    movie->setBytesTotal(length);
    movie->receiveBytes(array.dataPointer(), length, false);
    // Placed between the data and the end of the stream: when the movie has refused the code, this
    // throws, and neither endOfStream nor loadComplete is reached.
    refuseRefusedCode(env);
    movie->endOfStream();
    movie->loadComplete(true, callerSwfVersion(env));
}

// Under a configured version limit this low, loaded code never runs at all,
// which its own error tells apart from the caller's refusal.
void LoaderObject::refuseRefusedCode(razuvez::MethodEnv* env)
{
    // Without a movie, or with one that refused nothing, this simply returns, so it can be called
    // after every block.
    if (!m_movie || !m_movie->codeImportRefused())
        return;
    constexpr int32_t kLastLimitWithoutCodeImport = 7;
    // A limit of 7 gives kErrCodeExecution (3015) and a limit of 8 gives kErrCodeImport (3226).
    const bool oldLimit = playerOf(env)->versions().swfVersionLimit <= kLastLimitWithoutCodeImport;
    throwErrorOf(env, PlayerToplevel::kSecurityErrorClass, oldLimit ? kErrCodeExecution : kErrCodeImport);
}

// ---- File promises ------------------------------------------------------------------------

// A promise's bytes load as bytes do, a block at a time as its stream
// gives them; "open" tells that the first may come.
void LoaderObject::loadFilePromiseStart(LoaderObject* self, bool checkPolicyFile, razuvez::Atom applicationDomain,
                                        razuvez::VmObject* securityDomain, razuvez::VmObject* requestedContentParent,
                                        razuvez::Atom parameters, double deblockingFilter, bool allowCodeImport,
                                        razuvez::MethodEnv* env)
{
    self->m_contentLoaderInfo->reset();
    self->checkParameters(parameters, env);
    self->m_bytesLoaded = self->m_bytesTotal = 0;
    self->removeContent(false, false);
    self->checkRequestedContentParent(requestedContentParent, env);
    // Kept false while the checks can still throw, so that after a refusal promiseLoadProgress and
    // promiseLoadCompleted ignore what the promise sends. It becomes true once the new movie
    // exists.
    self->m_promiseLoading = false;
    self->applyBytesContext(checkPolicyFile, applicationDomain, securityDomain, deblockingFilter, allowCodeImport, env);
    self->resetLoad();
    SecurityContext* caller = toplevelOf(env)->currentSecurityContext();
    self->createMovie(urlText(caller), caller, env);
    self->m_contentAccess = kContentAccessAllowed;
    self->m_promiseLoading = true;
    self->storeRequestedContentParent(requestedContentParent, env);
    // Last, because listeners run during the dispatch: one that calls close finds the promise
    // marked as loading and does not get 2029.
    self->dispatchOpenEvent();
}

void LoaderObject::promiseLoadProgress(LoaderObject* self, razuvez::ByteArrayObject* bytes, razuvez::MethodEnv* env)
{
    toplevelOf(env)->checkNotNull(bytes, "bytes");
    razuvez::ByteArray& array = bytes->byteArray();
    // Blocks that come after close, unload or an error are dropped silently, and an empty block is
    // no error either.
    if (!self->m_promiseLoading || !self->m_movie || array.length() == 0)
        return;
    const int32_t length = int32_t(std::min<uint32_t>(array.length(), INT32_MAX));
    self->m_movie->receiveBytes(array.dataPointer(), length, false);
    // Emptied so that the same array can carry the next block: after 1000 bytes, another 500
    // written to it arrive as 500, not as 1500. It happens before the refusal test, so the array
    // is empty even when that throws.
    array.clear();
    self->refuseRefusedCode(env);
}

// The promise's stream ended or closed: what arrived is the whole file.
void LoaderObject::promiseLoadCompleted(LoaderObject* self, razuvez::MethodEnv* env)
{
    if (!self->m_promiseLoading)
        return;
    // Cleared before the movie is completed, so a second call, even one made by a listener during
    // loadComplete, returns at the test above.
    self->m_promiseLoading = false;
    LoaderMovie* movie = self->m_movie;
    if (!movie)
        return;
    movie->endOfStream();
    // The size of a promise is known only at its end, so the total is set here from what was
    // received, whereas deliverBytes sets it first. A negative count becomes 0.
    movie->setBytesTotal(std::max(movie->totalReceived(), 0));
    movie->loadComplete(true, callerSwfVersion(env));
}

void LoaderObject::dispatchPromiseIOError(LoaderObject* self, int32_t errorId, razuvez::MethodEnv*)
{
    // The event goes out before the flag is cleared, so a listener still sees the promise as
    // loading and may call close without an error.
    EventRaising::dispatchIOErrorEventWithUrl(self->m_contentLoaderInfo, self->intern("ioError"), false, false,
                                              errorId, nullptr);
    self->m_promiseLoading = false;
}

void LoaderObject::close(LoaderObject* self, razuvez::MethodEnv* env)
{
    // A waiting decode is cancelled even when the next test throws because there is no stream or
    // promise to close.
    self->cancelDecode();
    if (!self->m_networkLoader && !self->m_promiseLoading)
        env->toplevel()->throwIOError(kErrNoStream);
    if (self->m_networkLoader) {
        // The status and URLs must be taken while the stream still exists; cancelling comes after.
        self->takeNetworkStatus();
        self->cancelNetworkLoad();
    }
    self->m_promiseLoading = false;
}

void LoaderObject::unload(LoaderObject* self, bool stop, bool gc, razuvez::MethodEnv*)
{
    // Unlike close, this needs no load in progress and raises no error of its own when there is
    // nothing to unload.
    self->m_contentLoaderInfo->reset();
    // The content is removed before its movie is released below. stop and gc come from the caller
    // here, while the load requests pass false for both.
    self->removeContent(stop, gc);
    self->cancelDecode();
    self->m_loadState = kIdle;
    self->setReference(&self->m_applicationDomain, nullptr);
    self->releaseMovie();
    // Later blocks of a file promise are then ignored rather than sent to a movie that has been
    // released.
    self->m_promiseLoading = false;
}

} // namespace coreplayer::api

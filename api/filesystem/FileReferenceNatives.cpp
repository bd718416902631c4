/*
 * Implements the script-callable natives of FileReference: permission queries, file properties,
 * browsing, upload, download, load and save. Each native takes the calling player and security
 * context from the method environment, runs its refusals in a fixed order, and only then hands the
 * work to the object's FileReferenceCore or the player's FileReferenceManager. Operations of newer
 * content first put a mark on the core, and a refusal after that point has to clear it before the
 * error leaves. Helpers tend to return a Refusal value instead of throwing, so that the native can
 * raise it once their local data is gone. The browseFor functions at the end have their own checks
 * and use no mark.
 */
#include "api/filesystem/FileReferenceNatives.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>

#include "api/ApiIndices.h"
#include "api/events/EventRaising.h"
#include "api/filesystem/FileFilterObject.h"
#include "api/filesystem/FileReferenceObject.h"
#include "api/filesystem/ScriptFileBytes.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/RequestErrors.h"
#include "api/net/URLRequestObject.h"
#include "api/net/URLStreamLoadRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/sensors/PermissionManager.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/UrlResolution.h"
#include "player/net/file/FileReferenceCore.h"
#include "player/net/file/FileReferenceManager.h"
#include "player/net/file/FileTransferRules.h"
#include "player/net/file/UploadBodyWriter.h"
#include "player/net/security/SecurityContext.h"
#include "player/storage/FileManager.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/date/DateClass.h"
#include "vm/builtins/date/DateMath.h"
#include "vm/builtins/date/DateObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Toplevel;
using Refusal = RequestErrors::Refusal;

constexpr int32_t kErrInvalidParam = 2004;
constexpr int32_t kErrNullArgument = 2007;
constexpr int32_t kErrUnavailable = 2014;
constexpr int32_t kErrCallOrder = 2037;
constexpr int32_t kErrFileIO = 2038;
constexpr int32_t kErrRemoteProtocol = 2039;
constexpr int32_t kErrBrowsing = 2041;
constexpr int32_t kErrEmptyArgument = 2085;
constexpr int32_t kErrSettingsRefuse = 2086;
constexpr int32_t kErrBadFileName = 2087;
constexpr int32_t kErrPostBytes = 2127;
constexpr int32_t kErrNetworkingNone = 2146;
constexpr int32_t kErrOneOperation = 2174;
constexpr int32_t kErrUserAction = 2176;
constexpr int32_t kErrNotInContext = 3731;
constexpr int32_t kErrPermission = 3800;
constexpr int32_t kNetworkingNone = FileTransferRules::kNetworkingNone;
// Content below this SWF version neither marks operations nor gets data, load and save; see
// marksOperations.
constexpr int32_t kFirstMarkingVersion = 10;
// Numbers hold every integer below this exactly.
constexpr uint64_t kLargestExactSize = uint64_t(1) << 53;

Refusal refusalOf(int32_t id, uint32_t errorClass)
{
    Refusal made;
    made.id = id;
    made.errorClass = errorClass;
    return made;
}

Refusal illegal(int32_t id)
{
    return refusalOf(id, Toplevel::kIllegalOperationErrorClass);
}

// The name goes into the first text slot, from which the error message is filled.
Refusal naming(int32_t id, uint32_t errorClass, const char* name, razuvez::MethodEnv* env)
{
    Refusal made = refusalOf(id, errorClass);
    made.texts[0] = env->core()->internCString(name);
    return made;
}

// The refusal goes out; a native that marked its core clears the mark first.
[[noreturn]] void raise(razuvez::MethodEnv* env, const Refusal& refusal, FileReferenceCore* marked = nullptr)
{
    // The mark has to go before the throw, because nothing after it runs. A leftover mark would
    // make the object's next marked operation fail with 2174.
    if (marked)
        marked->endOperation();
    // PermissionError is an API class looked up through the player toplevel, so the refusal's
    // errorClass is not read on this path and callers pass 0 for it.
    if (refusal.id == kErrPermission) {
        PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
        env->core()->throwErrorWithClass(toplevel->apiClass(classes::zephyl_errors_PermissionError), refusal.id,
                                         refusal.texts[0]);
    }
    RequestErrors::raise(env, refusal);
}

// Who is calling, as read from the method environment. It can differ from the context stored on
// the core, which is the one set by an earlier operation.
struct Caller {
    CorePlayer* player;
    SecurityContext* context;
};

Caller callerOf(razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    return {toplevel->playerCore()->player(), toplevel->currentSecurityContext()};
}

// Turns a missing context or a missing URL text into "", so the result can go straight into error
// texts.
const char* urlTextOf(const SecurityContext* context)
{
    const char* url = context ? context->url().url().text() : nullptr;
    return url ? url : "";
}

// This and the next two bind the shared transfer rules to the caller, so that the natives below
// apply the same settings tests.
bool readingRefused(const Caller& caller)
{
    return FileTransferRules::readingRefused(*caller.player, caller.context);
}

bool uploadRefused(const Caller& caller)
{
    return FileTransferRules::uploadRefused(*caller.player, caller.context);
}

bool downloadRefused(const Caller& caller)
{
    return FileTransferRules::downloadRefused(*caller.player, caller.context);
}

// The storage permission as the calling player's platform answers it.
int32_t storageStatus(CorePlayer& player) { return player.permissions().authorizationStatus(PermissionManager::kFileSystem); }

bool storageGranted(CorePlayer& player) { return storageStatus(player) == PermissionManager::kGrantedString; }

// A call without a security context counts as older content and marks nothing.
bool marksOperations(const Caller& caller)
{
    return caller.context && caller.context->swfVersion() >= kFirstMarkingVersion;
}

// For content that marks its operations: the core's mark, or 2174 while
// another operation has it. The marked core, null when nothing was marked.
FileReferenceCore* markOperation(FileReferenceCore& core, int32_t operation, const Caller& caller,
                                 razuvez::MethodEnv* env)
{
    if (!marksOperations(caller))
        return nullptr;
    if (!core.tryBeginOperation(operation))
        raise(env, illegal(kErrOneOperation));
    return &core;
}

// The access rule of the core's target for the caller: its SecurityError,
// the core's mark cleared.
void checkTargetAccess(FileReferenceCore& core, const Caller& caller, const char* operation, razuvez::MethodEnv* env)
{
    // A verdict other than allowed doubles as the id of the SecurityError thrown below.
    const int32_t verdict =
        caller.player->checkUrlAccess(core.url().url().text(), caller.context, CorePlayer::kAccessData, false);
    if (verdict == CorePlayer::kUrlAccessAllowed)
        return;
    core.endOperation();
    PlayerToplevel::from(env->toplevel())
        ->throwSecurityError(verdict, operation, urlTextOf(caller.context), core.url().url().text());
}

// The checks every browse of a FileReference or FileReferenceList passes
// before its dialog; id 0 when none refuses.
Refusal browseRefusal(const Caller& caller, const char* operation, razuvez::MethodEnv* env)
{
    // The order decides which error a script sees when several apply: the networking setting
    // first, then the file settings, then the context, and a browse already under way last.
    if (caller.player->security().allowNetworking == kNetworkingNone) {
        Refusal made = refusalOf(kErrNetworkingNone, PlayerToplevel::kSecurityErrorClass);
        razuvez::VmCore* core = env->core();
        // The message texts are, in order, the caller's URL, the operation's name and the name of
        // the networking setting.
        made.texts[0] = core->newStringFromUtf8CString(urlTextOf(caller.context));
        made.texts[1] = core->internCString(operation);
        made.texts[2] = core->internCString(caller.player->allowNetworkingName());
        return made;
    }
    if (readingRefused(caller) || uploadRefused(caller))
        return illegal(kErrSettingsRefuse);
    if (!caller.player->isContextTrusted(caller.context))
        return illegal(kErrUserAction);
    if (caller.player->fileReferenceManager()->browse())
        return illegal(kErrBrowsing);
    return {};
}

// The read check of the file's properties: a file must be known; one the
// user chose needs no privilege.
void checkRead(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    FileReferenceCore& core = self->core();
    // A reference without a path has no file yet, so its properties raise 2037 whatever the
    // caller's privileges are.
    if (core.path().empty())
        raise(env, illegal(kErrCallOrder));
    if (core.accessFlags() & FileReferenceCore::kChosenToOpen)
        return;
    self->checkRead(env);
}

// Raises 2014 when the core has no player or the player has no file manager, so callers may use
// the reference without a test.
FileManager& filesOf(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    FileManager* files = self->core().player() ? self->core().player()->fileManager() : nullptr;
    if (!files)
        raise(env, illegal(kErrUnavailable));
    return *files;
}

// The file manager's failure as an IOError of its id.
[[noreturn]] void raiseFileError(FileManager& files, razuvez::MethodEnv* env)
{
    // A failure for which the manager recorded no id is reported as 2038, so that the error never
    // carries id 0.
    raise(env, refusalOf(files.lastError() ? files.lastError() : kErrFileIO, Toplevel::kIOErrorClass));
}

razuvez::VmObject* dateOf(double milliseconds, razuvez::MethodEnv* env)
{
    // timeClip is ECMAScript's range rule: a time beyond 8.64e15 milliseconds from the epoch
    // becomes NaN, and the script gets an invalid date.
    return razuvez::DateClass::of(env->toplevel())->newDate(razuvez::DateMath::timeClip(milliseconds));
}

razuvez::VmObject* fileDate(FileReferenceObject* self, bool created, razuvez::MethodEnv* env)
{
    checkRead(self, env);
    FileManager& files = filesOf(self, env);
    double createdMs = 0;
    double modifiedMs = 0;
    // One query delivers both times; the flag only selects which of them becomes the Date.
    if (!files.fileTimes(self->core().path(), createdMs, modifiedMs))
        raiseFileError(files, env);
    return dateOf(created ? createdMs : modifiedMs, env);
}

// Null and empty script texts both come out empty, so callers that must tell them apart test the
// pointer first. The copy goes through a C string and therefore stops at an embedded NUL.
std::string textOf(razuvez::String* text)
{
    return text ? std::string(razuvez::StringUtf8View(text).c_str()) : std::string();
}

// False has two meanings: with an id in refused the filters were rejected, without one the manager
// did not start the browse. Reporting through refused lets the filter rows be destroyed before
// browse raises.
bool startBrowse(FileReferenceObject* self, razuvez::ArrayObject* typeFilter, Refusal& refused,
                 razuvez::MethodEnv* env)
{
    std::vector<host::DialogFilter> filters;
    if (typeFilter && typeFilter->getLength() > 0) {
        if (!FileReferenceNatives::readFilters(typeFilter, filters, env)) {
            refused = refusalOf(FileReferenceNatives::kErrFilterFormat, Toplevel::kArgumentErrorClass);
            return false;
        }
    }
    FileReferenceCore& core = self->core();
    // The context is stored only once the filters are accepted, so a rejected call leaves the
    // core's previous one in place.
    core.setSecurityContext(callerOf(env).context);
    return core.player()->fileReferenceManager()->browse(core, std::move(filters));
}

// ---- Uploads ----

enum class UploadForm { kMultipart, kUnencoded };

// What the request asks, read into the core; a refusal when the request
// cannot be sent this way. Script values were converted before this runs.
Refusal fillUpload(FileReferenceCore& core, const URLRequestState& state, UploadForm form, razuvez::String* fieldName,
                   bool testUpload, const Caller& caller)
{
    URLStreamLoadRequest loadRequest;
    if (URLRequestState::Failure failure = URLStreamLoadRequest::fromState(state, loadRequest))
        return refusalOf(failure.id, RequestErrors::errorClassOf(failure.id));
    UploadRequest& upload = core.upload();
    // Starts from an empty request, so that no field from an earlier transfer on the same core is
    // carried into this one.
    upload = UploadRequest{};
    const bool isGet = URLRequestState::isGetMethod(state.method());
    // A multipart GET drops the script's data. An unencoded upload keeps it whatever the method,
    // though uploadArgumentsRefusal has already turned GET away for that form.
    if (state.data() && (!isGet || form == UploadForm::kUnencoded))
        upload.postData = state.data()->text;
    upload.fieldName = textOf(fieldName);
    upload.unencoded = form == UploadForm::kUnencoded;
    // The multipart form leaves the method at the value a fresh UploadRequest has.
    if (upload.unencoded)
        upload.method = state.method();
    upload.userAgent = loadRequest.userAgent;
    upload.manageCookies = loadRequest.options[URLStreamRequest::kManageCookies];
    std::string headers = loadRequest.headerBlock;
    // The block's first line is the content type: its own for an unencoded
    // upload whose script gave one, else the body's framing decides it.
    const size_t lineEnd = headers.find_first_of("\r\n");
    // "Content-Type: text/plain", CRLF, "X-A: 1" splits into the first line and "X-A: 1". Without
    // a line end the whole block is the first line and no header lines remain.
    std::string firstLine = headers.substr(0, lineEnd);
    headers = lineEnd == std::string::npos ? std::string() : headers.substr(lineEnd);
    // Removes just the one line break that ended the first line.
    if (headers.rfind("\r\n", 0) == 0)
        headers.erase(0, 2);
    if (upload.unencoded && loadRequest.contentTypeGiven) {
        const size_t colon = firstLine.find(':');
        upload.contentType = colon == std::string::npos ? firstLine : firstLine.substr(colon + 1);
        // The example above leaves "text/plain". A value of blanks alone becomes empty, because
        // the search then gives npos and the whole text is erased.
        upload.contentType.erase(0, upload.contentType.find_first_not_of(' '));
    }
    upload.headerLines = headers;
    upload.filePath = core.path();
    upload.fileName = core.name();
    upload.swfVersion = caller.context ? caller.context->swfVersion() : 0;
    upload.testUpload = testUpload;
    return {};
}

} // namespace

razuvez::String* FileReferenceNatives::permissionStatus(razuvez::ClassClosure* classObject, razuvez::MethodEnv*)
{
    PlayerVmCore* core = PlayerToplevel::from(classObject->toplevel())->playerCore();
    return core->constantString(storageStatus(*core->player()));
}

void FileReferenceNatives::requestPermission(FileReferenceObject* self, razuvez::MethodEnv*)
{
    // The storage permission is decided on this platform, granted to the
    // application and denied to its workers: the answer comes at once.
    PlayerVmCore* core = PlayerToplevel::from(self->toplevel())->playerCore();
    // Read in the same way as permissionStatus does, so the event and the property agree for the
    // same player.
    razuvez::String* status = core->constantString(storageStatus(*core->player()));
    EventRaising::dispatchPermissionEvent(self, core->internCString("permissionStatus"), false, false, status);
}

double FileReferenceNatives::size(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    checkRead(self, env);
    FileManager& files = filesOf(self, env);
    uint64_t size = 0;
    if (!files.fileSize(self->core().path(), size))
        raiseFileError(files, env);
    // 2^53 - 1 is the largest size returned; a file of exactly 2^53 bytes already raises 2038,
    // since beyond that point a Number could silently give a neighbouring size.
    if (size >= kLargestExactSize)
        raise(env, refusalOf(kErrFileIO, Toplevel::kIOErrorClass));
    return double(size);
}

razuvez::String* FileReferenceNatives::type(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    checkRead(self, env);
    razuvez::String* made = nullptr;
    {
        // An unknown type is null for the script, not an empty text.
        const std::string type = self->core().fileType();
        if (!type.empty())
            made = env->core()->newStringFromUtf8(type.data(), int32_t(type.size()));
    }
    return made;
}

razuvez::String* FileReferenceNatives::creator(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    // The value is always null, but the check still runs, so an unchosen or unreadable file raises
    // here just as the other properties do.
    checkRead(self, env);
    return nullptr;
}

razuvez::VmObject* FileReferenceNatives::creationDate(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    return fileDate(self, true, env);
}

razuvez::VmObject* FileReferenceNatives::modificationDate(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    return fileDate(self, false, env);
}

bool FileReferenceNatives::browse(FileReferenceObject* self, razuvez::ArrayObject* typeFilter, razuvez::MethodEnv* env)
{
    // A worker's player gets false without an error; the other refusals raise inside checkBrowse
    // and do not come back here.
    if (!checkBrowse("FileReference.browse", env))
        return false;
    const Caller caller = callerOf(env);
    FileReferenceCore& core = self->core();
    // From here to the end each raise passes the marked core. It is null for older content, and
    // raise then leaves the core alone.
    FileReferenceCore* marked = markOperation(core, FileReferenceCore::kBrowseOrUploadOperation, caller, env);
    if (!storageGranted(*caller.player))
        raise(env, naming(kErrPermission, 0, "Storage", env), marked);
    Refusal refused;
    const bool started = startBrowse(self, typeFilter, refused, env);
    if (refused.id)
        raise(env, refused, marked);
    return started;
}

// Shared with FileReferenceList, which passes its own operation name for the error text. It
// touches no core, so it can run before any mark is set.
bool FileReferenceNatives::checkBrowse(const char* operation, razuvez::MethodEnv* env)
{
    const Caller caller = callerOf(env);
    if (caller.player->isWorkerPlayer())
        return false;
    RequestErrors::raiseIf(env, browseRefusal(caller, operation, env));
    return true;
}

bool FileReferenceNatives::readFilters(razuvez::ArrayObject* typeFilter, std::vector<host::DialogFilter>& rows,
                                       razuvez::MethodEnv* env)
{
    constexpr uint32_t kMostFilters = 1048576;
    // The script controls the array's length, so the number of entries read is capped.
    const uint32_t count = std::min(typeFilter->getLength(), kMostFilters);
    for (uint32_t i = 0; i < count; ++i) {
        const razuvez::Atom item = typeFilter->getByIndex(i);
        // An entry of another class, or one lacking a description or extension, ends the reading
        // without an error. The rows before it count; entries after it are ignored even if they
        // are valid.
        if (!isApiInstance(item, classes::zephyl_net_FileFilter, env->toplevel()))
            break;
        auto* filter = static_cast<FileFilterObject*>(razuvez::atomObject(item));
        const std::string description = textOf(filter->descriptionText());
        const std::string extension = textOf(filter->extensionText());
        if (description.empty() || extension.empty())
            break;
        const std::string macType = textOf(filter->macTypeText());
        // Mac types go with every filter or with none.
        if (!rows.empty() && rows.front().macType.empty() != macType.empty())
            return false;
        rows.push_back({description, extension, macType});
    }
    // A list whose very first entry is unusable yields no rows and is refused like a malformed
    // one.
    return !rows.empty();
}

namespace {

// The request's values, once converted; null for no URLRequest.
URLRequestState* requestStateOf(razuvez::VmObject* request, razuvez::MethodEnv* env)
{
    // Null stands both for a null request and for an object that is not a URLRequest. The state
    // belongs to the request object, so the pointer is good only while that object lives.
    URLRequestObject* object = request ? URLRequestObject::fromAtom(request->toAtom(), env->toplevel()) : nullptr;
    return object ? &object->stateForLoad(env) : nullptr;
}

// The method as compared, in upper case.
bool methodIs(const URLRequestState& state, const char* upper)
{
    // Works on a copy: the state keeps the method in the script's spelling, and "get" still
    // matches "GET".
    std::string method = state.method();
    for (char& c : method)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return method == upper;
}

Refusal uploadArgumentsRefusal(const URLRequestState& state, UploadForm form, razuvez::String* fieldName,
                               razuvez::MethodEnv* env)
{
    // The unencoded form refuses GET and needs no field name. The multipart form checks the name
    // for null, then for empty, and only then the method, which may be POST or GET in any letter
    // case.
    if (form == UploadForm::kUnencoded) {
        if (methodIs(state, "GET"))
            return refusalOf(kErrInvalidParam, Toplevel::kArgumentErrorClass);
    } else {
        if (!fieldName)
            return naming(kErrNullArgument, Toplevel::kTypeErrorClass, "uploadDataFieldName", env);
        if (fieldName->length() == 0)
            return naming(kErrEmptyArgument, Toplevel::kArgumentErrorClass, "uploadDataFieldName", env);
        if (!methodIs(state, "POST") && !methodIs(state, "GET"))
            return refusalOf(kErrInvalidParam, Toplevel::kArgumentErrorClass);
    }
    // Both forms refuse a byte array as the request's data.
    if (state.data() && state.data()->isBytes)
        return refusalOf(kErrPostBytes, Toplevel::kArgumentErrorClass);
    return {};
}

// The target resolved for the caller, kept on the core so that its text
// outlives a raise.
void resolveTarget(FileReferenceCore& core, const Caller& caller, const URLRequestState& state)
{
    UrlResolution resolved;
    // A request without a URL is resolved as an empty text.
    caller.player->resolveUrl(state.url().value_or("").c_str(), caller.context, resolved);
    core.setUrl(resolved);
}

// Common path of both upload forms. Settings and arguments are checked first, then the mark is
// set, then come the checks on the file and the target, and the transfer is authorized last.
// Refusals up to the mark raise without a core; later ones must clear the mark.
void startUpload(FileReferenceObject* self, razuvez::VmObject* request, UploadForm form, razuvez::String* fieldName,
                 bool testUpload, razuvez::MethodEnv* env)
{
    const Caller caller = callerOf(env);
    if (readingRefused(caller) || uploadRefused(caller))
        raise(env, illegal(kErrSettingsRefuse));
    if (!request)
        raise(env, naming(kErrNullArgument, Toplevel::kTypeErrorClass, "request", env));
    // The script values are converted before the mark is set, so an error during conversion cannot
    // leave the core marked.
    URLRequestState* state = requestStateOf(request, env);
    if (!state)
        raise(env, naming(kErrNullArgument, Toplevel::kTypeErrorClass, "request", env));
    RequestErrors::raiseIf(env, uploadArgumentsRefusal(*state, form, fieldName, env));
    FileReferenceCore& core = self->core();
    FileReferenceCore* marked = markOperation(core, FileReferenceCore::kBrowseOrUploadOperation, caller, env);
    // Having a path is not enough: the file must carry the flag that a choice in an open dialog
    // gives, otherwise 2037 is raised.
    if (!(core.accessFlags() & FileReferenceCore::kChosenToOpen))
        raise(env, illegal(kErrCallOrder), marked);
    // The access check reads the target from the core, so it has to be resolved first.
    resolveTarget(core, caller, *state);
    checkTargetAccess(core, caller, "FileReference.upload", env);
    // A target that is not HTTP is reported by an "ioError" event with 2039 instead of a throw.
    // The script call returns normally, so the mark is cleared here by hand.
    if (core.url().kind() != kUrlHttp) {
        core.endOperation();
        razuvez::VmCore* vm = env->core();
        EventRaising::dispatchIOErrorEventWithUrl(self, vm->internCString("ioError"), false, false, kErrRemoteProtocol,
                                                  vm->newStringFromUtf8CString(core.url().url().text()));
        return;
    }
    const Refusal refused = fillUpload(core, *state, form, fieldName, testUpload, caller);
    if (refused.id)
        raise(env, refused, marked);
    core.setSecurityContext(caller.context);
    // Comes after the request and the context are stored on the core. On this path nothing here
    // clears the mark, so the operation is still under way when the script call returns.
    core.authorizeUpload();
}

} // namespace

void FileReferenceNatives::upload(FileReferenceObject* self, razuvez::VmObject* request, razuvez::String* fieldName,
                                  bool testUpload, razuvez::MethodEnv* env)
{
    startUpload(self, request, UploadForm::kMultipart, fieldName, testUpload, env);
}

void FileReferenceNatives::uploadUnencoded(FileReferenceObject* self, razuvez::VmObject* request,
                                           razuvez::MethodEnv* env)
{
    // The null field name is harmless because the unencoded branch of uploadArgumentsRefusal does
    // not look at it.
    startUpload(self, request, UploadForm::kUnencoded, nullptr, false, env);
}

namespace {

// The manager's answer to a download as the script's error; 0 for none.
int32_t downloadErrorOf(int32_t code)
{
    // A missing file name and a target that is not HTTP share 2039. A code not listed gives 0,
    // which download takes as an end without an error.
    switch (code) {
    case FileReferenceManager::kBadFileName:
        return kErrBadFileName;
    case FileReferenceManager::kNoFileName:
    case FileReferenceManager::kNotHttp:
        return kErrRemoteProtocol;
    case FileReferenceManager::kDialogOpen:
        return kErrBrowsing;
    default:
        return 0;
    }
}

int32_t startDownload(FileReferenceCore& core, const URLRequestState& state, razuvez::String* defaultName)
{
    if (state.data())
        core.upload().postData = state.data()->text;
    return core.player()->fileReferenceManager()->download(core, state.url().value_or(""), textOf(defaultName));
}

void startSaveDialog(FileReferenceCore& core, razuvez::String* defaultName)
{
    core.player()->fileReferenceManager()->save(core, textOf(defaultName));
}

// Callers test for null first, because null means that no default name was given, while textOf
// would turn it into an empty name.
bool validName(razuvez::String* name)
{
    return isValidFileName(textOf(name));
}

} // namespace

void FileReferenceNatives::download(FileReferenceObject* self, razuvez::VmObject* request,
                                    razuvez::String* defaultName, razuvez::MethodEnv* env)
{
    const Caller caller = callerOf(env);
    // Unlike browse, which quietly returns false, a worker's download raises 3731.
    if (caller.player->isWorkerPlayer())
        raise(env, illegal(kErrNotInContext));
    if (readingRefused(caller) || downloadRefused(caller))
        raise(env, illegal(kErrSettingsRefuse));
    if (!request)
        raise(env, naming(kErrNullArgument, Toplevel::kTypeErrorClass, "request", env));
    if (!caller.player->isContextTrusted(caller.context))
        raise(env, illegal(kErrUserAction));
    URLRequestState* state = requestStateOf(request, env);
    if (!state)
        raise(env, naming(kErrNullArgument, Toplevel::kTypeErrorClass, "request", env));
    // Tested before the mark, as is the browse already under way below, so these raises have no
    // mark to clear.
    if (state->data() && state->data()->isBytes)
        raise(env, refusalOf(kErrPostBytes, Toplevel::kArgumentErrorClass));
    if (caller.player->fileReferenceManager()->browse())
        raise(env, illegal(kErrBrowsing));
    FileReferenceCore& core = self->core();
    FileReferenceCore* marked = markOperation(core, FileReferenceCore::kDownloadOperation, caller, env);
    if (!storageGranted(*caller.player))
        raise(env, naming(kErrPermission, 0, "Storage", env), marked);
    // A null default name is allowed; only a name that was given has to be valid.
    if (defaultName && !validName(defaultName))
        raise(env, illegal(kErrBadFileName), marked);
    resolveTarget(core, caller, *state);
    checkTargetAccess(core, caller, "FileReference.download", env);
    core.setSecurityContext(caller.context);
    const int32_t code = startDownload(core, *state, defaultName);
    // Three outcomes: a started download keeps its mark, a code with a script error raises and
    // clears it, and any other code just clears it and returns.
    if (code == FileReferenceManager::kDownloadStarted)
        return;
    if (const int32_t id = downloadErrorOf(code))
        raise(env, illegal(id), marked);
    core.endOperation();
}

void FileReferenceNatives::cancel(FileReferenceObject* self, razuvez::MethodEnv*)
{
    self->core().cancel();
}

razuvez::ByteArrayObject* FileReferenceNatives::data(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    const Caller caller = callerOf(env);
    if (!marksOperations(caller))
        raise(env, illegal(kErrUnavailable));
    // The cast relies on load handing the core a ScriptFileBytes. Before there is loaded data the
    // property is null, not an error.
    auto* loaded = static_cast<ScriptFileBytes*>(self->core().loadedData());
    return loaded ? loaded->array() : nullptr;
}

void FileReferenceNatives::load(FileReferenceObject* self, razuvez::ByteArrayObject* target, razuvez::MethodEnv* env)
{
    const Caller caller = callerOf(env);
    if (!marksOperations(caller))
        raise(env, illegal(kErrUnavailable));
    if (readingRefused(caller) || caller.player->globals()->isFileUploadDisabled(caller.context))
        raise(env, illegal(kErrSettingsRefuse));
    FileReferenceCore& core = self->core();
    // Marked directly rather than through markOperation: the version test above has already ruled
    // out callers that do not mark. That is also why the raises below can pass the core itself.
    if (!core.tryBeginOperation(FileReferenceCore::kLoadOperation))
        raise(env, illegal(kErrOneOperation));
    // The file must have been flagged as loadable, and a read still in progress must not be
    // replaced; either case raises 2037.
    if (!(core.accessFlags() & FileReferenceCore::kLoadable) || core.loadState() == FileLoad::kReading)
        raise(env, illegal(kErrCallOrder), &core);
    core.setSecurityContext(caller.context);
    // The core takes ownership of the byte holder. If it declines to start, the mark is cleared
    // again and the script gets 2037.
    if (!core.startLoad(std::make_unique<ScriptFileBytes>(self, target)))
        raise(env, illegal(kErrCallOrder), &core);
}

void FileReferenceNatives::save(FileReferenceObject* self, razuvez::ByteArrayObject* source,
                                razuvez::String* defaultName, razuvez::MethodEnv* env)
{
    const Caller caller = callerOf(env);
    if (!marksOperations(caller))
        raise(env, illegal(kErrUnavailable));
    if (readingRefused(caller) || caller.player->globals()->isFileDownloadDisabled(caller.context))
        raise(env, illegal(kErrSettingsRefuse));
    if (!caller.player->isContextTrusted(caller.context))
        raise(env, illegal(kErrUserAction));
    FileReferenceManager* manager = caller.player->fileReferenceManager();
    // Tested before the mark is set, so an open dialog refuses the save without touching the core.
    if (manager->browse())
        raise(env, illegal(kErrBrowsing));
    FileReferenceCore& core = self->core();
    if (!core.tryBeginOperation(FileReferenceCore::kSaveOperation))
        raise(env, illegal(kErrOneOperation));
    if (defaultName && !validName(defaultName))
        raise(env, illegal(kErrBadFileName), &core);
    core.setSecurityContext(caller.context);
    // The bytes are given to the core before the dialog is requested, so they are already in place
    // when the user's answer arrives.
    core.startSave(std::make_unique<ScriptFileBytes>(self, source));
    startSaveDialog(core, defaultName);
}

} // namespace coreplayer::api

namespace coreplayer::api {

namespace {

constexpr int32_t kErrBrowseUnavailable = 3230;

// False when the browse ends before its checks: another player than the
// main one, or a platform without dialogs (told as "ioError" 3230).
bool fileBrowseAvailable(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    CorePlayer* player = callerOf(env).player;
    if (player->isWorkerPlayer())
        return false;
    if (player->supportsBrowseDialogs())
        return true;
    // There is no URL to report, so the event carries null for it. The script sees no throw and
    // learns of the failure only by listening.
    EventRaising::dispatchIOErrorEventWithUrl(self, env->core()->internCString("ioError"), false, false,
                                              kErrBrowseUnavailable, nullptr);
    return false;
}

void checkFileBrowse(int32_t kind, razuvez::String* title, razuvez::MethodEnv* env)
{
    using Manager = FileReferenceManager;
    // No core is passed to raise here or below, since these browses set no mark.
    if ((kind == Manager::kBrowseOpen || kind == Manager::kBrowseSave) && !storageGranted(*callerOf(env).player))
        raise(env, naming(kErrPermission, 0, "Storage", env));
    // Only the save dialog asks for the write privilege; opening one file, several files or a
    // folder asks for read.
    FileReferenceObject::requirePrivilege(kind == Manager::kBrowseSave ? "fileWrite" : "fileRead", env);
    // A null title is an ArgumentError, whereas a null upload or download request is a TypeError.
    // An empty title passes.
    if (!title)
        raise(env, naming(kErrNullArgument, Toplevel::kArgumentErrorClass, "title", env));
    if (callerOf(env).player->fileReferenceManager()->browse())
        raise(env, illegal(kErrBrowsing));
}

// The filters when they are accepted, else none.
void startFileBrowse(FileReferenceObject* self, int32_t kind, razuvez::String* title,
                     razuvez::ArrayObject* typeFilter, razuvez::MethodEnv* env)
{
    std::vector<host::DialogFilter> filters;
    // Refused filters do not stop this browse, unlike FileReference.browse. Clearing matters
    // because readFilters may return false after adding rows, and the dialog would otherwise show
    // part of the list.
    if (typeFilter && typeFilter->getLength() > 0 && !FileReferenceNatives::readFilters(typeFilter, filters, env))
        filters.clear();
    FileReferenceCore& core = self->core();
    core.setSecurityContext(callerOf(env).context);
    // Only a multiple selection needs a receiver for a list of files. The other kinds pass null
    // and leave the manager with the core alone.
    FileListReceiver* receiver =
        kind == FileReferenceManager::kBrowseOpenMultiple ? &self->selectionReceiver() : nullptr;
    core.player()->fileReferenceManager()->browseForFile(kind, core, textOf(title), std::move(filters), receiver);
}

void fileBrowse(FileReferenceObject* self, int32_t kind, razuvez::String* title, razuvez::ArrayObject* typeFilter,
                razuvez::MethodEnv* env)
{
    // Availability comes first, so a worker's player or a platform without dialogs never gets to
    // the permission, privilege or title errors.
    if (!fileBrowseAvailable(self, env))
        return;
    checkFileBrowse(kind, title, env);
    startFileBrowse(self, kind, title, typeFilter, env);
}

} // namespace

void FileReferenceNatives::browseForOpen(FileReferenceObject* self, razuvez::String* title,
                                         razuvez::ArrayObject* typeFilter, razuvez::MethodEnv* env)
{
    fileBrowse(self, FileReferenceManager::kBrowseOpen, title, typeFilter, env);
}

void FileReferenceNatives::browseForOpenMultiple(FileReferenceObject* self, razuvez::String* title,
                                                 razuvez::ArrayObject* typeFilter, razuvez::MethodEnv* env)
{
    fileBrowse(self, FileReferenceManager::kBrowseOpenMultiple, title, typeFilter, env);
}

void FileReferenceNatives::browseForSave(FileReferenceObject* self, razuvez::String* title, razuvez::MethodEnv* env)
{
    // A save or folder dialog takes no filters from the script; the null array leaves the rows
    // empty.
    fileBrowse(self, FileReferenceManager::kBrowseSave, title, nullptr, env);
}

void FileReferenceNatives::browseForDirectory(FileReferenceObject* self, razuvez::String* title,
                                              razuvez::MethodEnv* env)
{
    fileBrowse(self, FileReferenceManager::kBrowseDirectory, title, nullptr, env);
}

} // namespace coreplayer::api

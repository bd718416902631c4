/*
 * Answers the older engine's native calls on a file reference object, all through one dispatcher
 * that switches on the method number. The constructor installs the property table and attaches a
 * core; a later call first finds that core through the object, then passes the settings-file
 * check, and only then reaches its own helper. The helpers turn script values into plain strings
 * and filter rows, apply the checks particular to the action, and hand the work to the core or to
 * the player's file reference manager. A boolean answer tells whether the action was accepted,
 * while events reach the script through the owner's listener calls.
 */
#include "player/net/file/OlderFileReferenceNatives.h"

#include <cstring>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/date/DateNatives.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/net/UrlResolution.h"
#include "player/net/file/FileReferenceCore.h"
#include "player/net/file/FileReferenceManager.h"
#include "player/net/file/FileTransferRules.h"
#include "player/net/file/OlderFileReferenceOwner.h"
#include "player/net/file/UploadBodyWriter.h"
#include "player/storage/FileManager.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

using Natives = OlderFileReferenceNatives;

// One script property with the method numbers that read and write it. Both numbers come back
// through dispatch, so a property access passes the same core and settings checks as a method
// call.
struct PropertyRow {
    const char* name;
    uint32_t getter;
    uint32_t setter;
};
constexpr PropertyRow kProperties[] = {
    {"name", Natives::kName, Natives::kNoSetter},
    {"type", Natives::kType, Natives::kNoSetter},
    {"size", Natives::kSize, Natives::kNoSetter},
    {"modificationDate", Natives::kModificationDate, Natives::kNoSetter},
    {"creationDate", Natives::kCreationDate, Natives::kNoSetter},
    {"creator", Natives::kCreator, Natives::kNoSetter},
    {"postData", Natives::kPostData, Natives::kSetPostData},
};

// The engine's text of a value; empty for none.
std::string textOf(CorePlayer& player, ScriptAtom value)
{
    // The converted text is this function's to free, so it is copied before systemFree takes the
    // buffer back; a null result becomes an empty string.
    char* text = LegacyConversions::valueToCString(player, value);
    std::string copy = text ? text : "";
    TVgc::systemFree(text);
    return copy;
}

ScriptAtom textValue(CorePlayer& player, const std::string& text)
{
    // The text goes over as a C string, so a zero byte inside it would end the value there.
    return ScriptAtom::fromUtf8(player, text.c_str(), player.currentSwfVersion());
}

ScriptAtom memberOf(CorePlayer& player, ScriptObject* object, const char* name)
{
    ScriptVariable* record = object->findVariableByMovie(player.internAtom(name));
    return record ? record->value.seen() : ScriptAtom::undefined();
}

// A member's text, empty when the member is missing: newer movies would
// read a missing one as the text "undefined".
std::string memberText(CorePlayer& player, ScriptObject* object, const char* name)
{
    const ScriptAtom value = memberOf(player, object, name);
    return value.isUndefined() ? std::string() : textOf(player, value);
}

void construct(CorePlayer& player, ScriptObject* self)
{
    // The properties are added on every constructor call, but a core only when the object has no
    // native data yet. Running the constructor twice therefore keeps the first core, where a
    // second attach would overwrite the object's pointer to it.
    for (const PropertyRow& row : kProperties)
        self->addNativeProperty(player.internAtom(row.name), Natives::dispatch, row.getter, row.setter, 0);
    FileReferenceManager* manager = self->nativeData() ? nullptr : player.fileReferenceManager();
    if (manager)
        OlderFileReferenceOwner::attachNewCore(*manager, *self);
}

// The settings files refuse reading, or both kinds of transfer.
bool transfersRefused(CorePlayer& player, const SecurityContext* context)
{
    // Refusing one direction alone does not stop the call here: with reading and downloads allowed
    // but uploads refused this answers false, and upload then refuses by its own check.
    return FileTransferRules::readingRefused(player, context)
           || (FileTransferRules::uploadRefused(player, context)
               && FileTransferRules::downloadRefused(player, context));
}

// A new Date of the engine at the time, with the global Date's prototype.
ScriptAtom dateValue(CorePlayer& player, double time)
{
    const ScriptAtom date = ScriptAtom::newObject(player);
    DateNatives::bindTimeValue(date.asObject(), time);
    LegacyGlobalObject::makeInstanceOf(player, date.asObject(), "Date", true);
    return date;
}

ScriptAtom fileDate(CorePlayer& player, const FileReferenceCore& core, bool created)
{
    FileManager* files = player.fileManager();
    double createdMs = 0;
    double modifiedMs = 0;
    // One query fills both times and the flag picks one afterwards; a file whose times cannot be
    // had reads as undefined instead of as the date of time 0.
    if (!files || !files->fileTimes(core.path(), createdMs, modifiedMs))
        return ScriptAtom::undefined();
    return dateValue(player, created ? createdMs : modifiedMs);
}

ScriptAtom property(CorePlayer& player, FileReferenceCore& core, uint32_t getter)
{
    // The name is held by the core and can be read without a path, while type, size and dates need
    // one.
    const bool hasPath = !core.path().empty();
    switch (getter) {
    case Natives::kName:
        return core.name().empty() ? ScriptAtom::undefined() : textValue(player, core.name());
    case Natives::kType: {
        const std::string type = hasPath ? core.fileType() : std::string();
        return type.empty() ? ScriptAtom::undefined() : textValue(player, type);
    }
    case Natives::kSize: {
        uint64_t size = 0;
        FileManager* files = player.fileManager();
        if (!hasPath || !files || !files->fileSize(core.path(), size))
            return ScriptAtom::undefined();
        // A script number is a double, which holds sizes exactly up to 2^53 bytes.
        return ScriptAtom::fromDouble(player, double(size));
    }
    case Natives::kModificationDate:
    case Natives::kCreationDate:
        return hasPath ? fileDate(player, core, getter == Natives::kCreationDate) : ScriptAtom::undefined();
    case Natives::kPostData:
        return core.upload().postData.empty() ? ScriptAtom::undefined() : textValue(player, core.upload().postData);
    default:
        // This platform keeps no creator codes.
        return ScriptAtom::undefined();
    }
}

bool browse(CorePlayer& player, NativeCallInfo& call, FileReferenceCore& core, const SecurityContext* context)
{
    if (player.security().allowNetworking == FileTransferRules::kNetworkingNone
        || FileTransferRules::uploadRefused(player, context) || !player.isContextTrusted(context))
        return false;
    std::vector<host::DialogFilter> filters;
    // Leaving the argument out gives an empty filter list, but an argument that readFilters turns
    // down, such as an empty array, refuses the whole browse instead of opening an unfiltered
    // dialog.
    if (call.argc > 0 && !Natives::readFilters(player, call.args[0], filters))
        return false;
    FileReferenceManager* manager = player.fileReferenceManager();
    return manager && manager->browse(core, std::move(filters));
}

bool dataAccessAllowed(CorePlayer& player, const UrlResolution& url, const SecurityContext* context)
{
    return player.checkUrlAccess(url.url().text(), context, CorePlayer::kAccessData, false)
           == CorePlayer::kUrlAccessAllowed;
}

// The object's own sandbox asks for the transfer, else the running one.
SecurityContext* requesterOf(CorePlayer& player, const ScriptObject* self)
{
    SecurityContext* own = self->securityContext();
    return own ? own : player.security().currentContext;
}

// Upload refuses in two ways. A settings refusal, a file not chosen for opening, a missing URL
// argument or a bad field name just answers false; a URL that is empty, not HTTP or denied access
// also dispatches an upload failure. True means only that the request was filled and authorized.
bool upload(CorePlayer& player, NativeCallInfo& call, ScriptObject* self, FileReferenceCore& core,
            const SecurityContext* context)
{
    if (FileTransferRules::uploadRefused(player, context) || !(core.accessFlags() & FileReferenceCore::kChosenToOpen)
        || call.argc < 1)
        return false;
    std::string fieldName = "Filedata";
    if (call.argc > 1) {
        fieldName = textOf(player, call.args[1]);
        // A script null converts to the text "null", so it is refused together with an empty name;
        // a string spelling "null" is refused as well.
        if (fieldName.empty() || fieldName == "null")
            return false;
    }
    const bool testUpload = call.argc > 2 && LegacyConversions::valueToBoolean(player, call.args[2]);
    const std::string url = textOf(player, call.args[0]);
    UrlResolution resolved;
    player.resolveUrl(url.c_str(), context, resolved);
    core.setUrl(resolved);
    // The owner runs listener calls in the core's security context, so it must be set before
    // either failure below is dispatched.
    core.setSecurityContext(requesterOf(player, self));
    if (url.empty() || resolved.kind() != kUrlHttp) {
        core.dispatchEvent(FileReferenceCore::kUploadFailed, FileReferenceCore::kIOFailure);
        return false;
    }
    if (!dataAccessAllowed(player, resolved, context)) {
        core.dispatchEvent(FileReferenceCore::kUploadFailed, FileReferenceCore::kSecurityFailure);
        return false;
    }
    // The request is written only after the last check, so a refused call leaves the field name,
    // flag and URL of an earlier one in place. It must be complete before authorizeUpload.
    UploadRequest& request = core.upload();
    request.fieldName = fieldName;
    request.testUpload = testUpload;
    request.url = resolved.url().text() ? resolved.url().text() : "";
    core.authorizeUpload();
    return true;
}

// Bad arguments answer false without an event, an empty URL included, unlike in upload; of the
// checks made here, only the denied access check dispatches a failure.
bool download(CorePlayer& player, NativeCallInfo& call, ScriptObject* self, FileReferenceCore& core,
              const SecurityContext* context)
{
    if (FileTransferRules::downloadRefused(player, context) || !player.isContextTrusted(context) || call.argc < 1)
        return false;
    const std::string url = textOf(player, call.args[0]);
    if (url.empty())
        return false;
    const std::string name = call.argc > 1 ? textOf(player, call.args[1]) : std::string();
    // A name that was passed must satisfy isValidFileName; one left out skips the check and
    // reaches the manager as an empty string.
    if (call.argc > 1 && !isValidFileName(name))
        return false;
    core.setSecurityContext(requesterOf(player, self));
    UrlResolution resolved;
    player.resolveUrl(url.c_str(), context, resolved);
    if (!dataAccessAllowed(player, resolved, context)) {
        core.setUrl(resolved);
        core.dispatchEvent(FileReferenceCore::kDownloadFailed, FileReferenceCore::kSecurityFailure);
        return false;
    }
    // The URL the access check passed is the one fetched: the manager would
    // resolve a relative text against the object's own sandbox instead.
    const char* checked = resolved.url().text();
    FileReferenceManager* manager = player.fileReferenceManager();
    return checked && manager && manager->download(core, checked, name) == FileReferenceManager::kDownloadStarted;
}

void setPostData(CorePlayer& player, NativeCallInfo& call, FileReferenceCore& core)
{
    if (call.argc < 1)
        return;
    const std::string text = textOf(player, call.args[0]);
    // Empty text or "null" changes nothing, so this setter cannot clear the data: after "a=1",
    // assigning null leaves "a=1".
    if (!text.empty() && text != "null")
        core.upload().postData = text;
}

} // namespace

bool OlderFileReferenceNatives::install()
{
    return NativeClassIdTable::installDispatcher(kClassId, dispatch);
}

void OlderFileReferenceNatives::dispatch(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    ScriptObject* self = call->thisValue.toObject();
    if (!self)
        return;
    // Construction comes before the core lookup because it is what gives the object its core.
    if (call->methodIndex == kConstruct) {
        construct(player, self);
        return;
    }
    FileReferenceCore* core = OlderFileReferenceOwner::coreOf(self);
    // An object of another kind, or one whose core has gone, leaves call->result as it came in.
    if (!core)
        return;
    const SecurityContext* context = player.security().currentContext;
    // This gate covers cancel and the getters too, so under a full refusal reading a property
    // gives false, not undefined.
    if (transfersRefused(player, context)) {
        call->result = ScriptAtom::fromBool(false);
        return;
    }
    switch (call->methodIndex) {
    case kBrowse:
        call->result = ScriptAtom::fromBool(browse(player, *call, *core, context));
        break;
    case kUpload:
        call->result = ScriptAtom::fromBool(upload(player, *call, self, *core, context));
        break;
    case kDownload:
        call->result = ScriptAtom::fromBool(download(player, *call, self, *core, context));
        break;
    case kCancel:
        core->cancel();
        break;
    case kSetPostData:
        setPostData(player, *call, *core);
        break;
    default:
        // Numbers without a case of their own land here: the getters, and unknown numbers, which
        // property answers with undefined.
        call->result = property(player, *core, uint32_t(call->methodIndex));
        break;
    }
}

bool OlderFileReferenceNatives::readFilters(CorePlayer& player, ScriptAtom list, std::vector<host::DialogFilter>& rows)
{
    ScriptObject* array = list.asObject();
    if (!array)
        return false;
    const int32_t count = LegacyConversions::valueToInteger(player, memberOf(player, array, "length"));
    // With kMaxFilters at 1024, lists of 1 to 1023 elements pass and an empty one is refused.
    if (count < 1 || count >= kMaxFilters)
        return false;
    // The rows are cleared only once the count is accepted and then filled element by element, so
    // after a false answer they may hold old or partial rows and must not be used.
    rows.clear();
    bool withMacTypes = false;
    for (int32_t i = 0; i < count; ++i) {
        ScriptObject* element = array->getAt(i).seen().asObject();
        if (!element)
            return false;
        host::DialogFilter row;
        row.description = memberText(player, element, "description");
        row.extension = memberText(player, element, "extension");
        const ScriptAtom macType = memberOf(player, element, "macType");
        const bool hasMacType = !macType.isUndefined();
        if (hasMacType)
            row.macType = textOf(player, macType);
        // The first element decides for the whole list: when it has a macType and the second has
        // none, the second fails the comparison below and the list is refused.
        if (i == 0)
            withMacTypes = hasMacType;
        if (row.description.empty() || row.extension.empty() || hasMacType != withMacTypes
            || (hasMacType && row.macType.empty()))
            return false;
        rows.push_back(std::move(row));
    }
    return true;
}

} // namespace coreplayer

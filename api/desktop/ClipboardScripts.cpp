// The script halves of ClipboardFormats, ClipboardTransferMode and
// Clipboard: the format and transfer-mode constants, the lifetime and
// access checks, and the conversion of script values to the formats the
// natives store and back. The seven system formats map to their transfers
// by name; any other format travels as an object reference and, unless it
// is not serializable, as a serialized copy.

#include <string>
#include <string_view>

#include "api/ApiIndices.h"
#include "api/desktop/ClipboardClass.h"
#include "api/desktop/ClipboardFormatNames.h"
#include "api/desktop/ClipboardObject.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

constexpr int32_t kErrNullArgument = 2007;

// The first two prefixes mark a format as the system's. The next two begin with "vyr:" themselves,
// so script cannot store under them directly: setData takes "vyr:reference:x" for a system format,
// finds no mapping and answers false.
constexpr const char* kZephylPrefix = "zephyl:";
constexpr const char* kVyrPrefix = "vyr:";
constexpr const char* kReferencePrefix = "vyr:reference:";
constexpr const char* kSerializationPrefix = "vyr:serialization:";
constexpr const char* kTextFormat = clipboardformat::kText;
constexpr const char* kHtmlFormat = clipboardformat::kHtml;
constexpr const char* kRichTextFormat = clipboardformat::kRichText;
constexpr const char* kUrlFormat = clipboardformat::kUrl;
constexpr const char* kFileListFormat = clipboardformat::kFileList;
constexpr const char* kBitmapFormat = clipboardformat::kBitmap;
constexpr const char* kFilePromiseListFormat = clipboardformat::kFilePromiseList;

constexpr const char* kLifetimeError = "Attempt to access a dead clipboard";
constexpr const char* kReadAccessError = "Reading from clipboard not permitted in this context";
constexpr const char* kWriteAccessError = "Writing to clipboard not permitted in this context";
// Ends in a space because getData appends the rejected mode to it.
constexpr const char* kIllegalTransferMode = "Illegal value for transferMode: ";
constexpr const char* kFileListError = "Data for file list format must be an array of Files";
constexpr const char* kFilePromiseListError = "Data for file promise list format must be an array of IFilePromises";
constexpr const char* kFilePromiseReadError =
    "An unexpected error occurred while retrieving file promise clipboard data.";
constexpr const char* kInvalidRelativePath = "Invalid relativePath";

constexpr TypeConstant kFormatConstants[] = {
    {"ZEPHYL_PREFIX", kZephylPrefix},
    {"VYR_PREFIX", kVyrPrefix},
    {"REFERENCE_PREFIX", kReferencePrefix},
    {"SERIALIZATION_PREFIX", kSerializationPrefix},
    {"TEXT_FORMAT", kTextFormat},
    {"HTML_FORMAT", kHtmlFormat},
    {"RICH_TEXT_FORMAT", kRichTextFormat},
    {"URL_FORMAT", kUrlFormat},
    {"FILE_LIST_FORMAT", kFileListFormat},
    {"BITMAP_FORMAT", kBitmapFormat},
    {"FILE_PROMISE_LIST_FORMAT", kFilePromiseListFormat},
};

constexpr const char* kOriginalPreferred = "originalPreferred";
constexpr const char* kOriginalOnly = "originalOnly";
constexpr const char* kClonePreferred = "clonePreferred";
constexpr const char* kCloneOnly = "cloneOnly";

constexpr TypeConstant kTransferModeConstants[] = {
    {"ORIGINAL_PREFERRED", kOriginalPreferred},
    {"ORIGINAL_ONLY", kOriginalOnly},
    {"CLONE_PREFERRED", kClonePreferred},
    {"CLONE_ONLY", kCloneOnly},
};

// The system formats the script half converts, each to and from one
// transfer of the natives.
enum class SystemFormat { kNone, kText, kHtml, kRichText, kUrl, kBitmap, kFileList, kFilePromiseList };

struct FormatMapping {
    const char* format;
    SystemFormat kind;
};

// The lookup compares whole names, so a format missing from this table maps to kNone even if it
// carries a system prefix.
constexpr FormatMapping kFormatMap[] = {
    {kTextFormat, SystemFormat::kText},         {kHtmlFormat, SystemFormat::kHtml},
    {kRichTextFormat, SystemFormat::kRichText}, {kUrlFormat, SystemFormat::kUrl},
    {kBitmapFormat, SystemFormat::kBitmap},     {kFileListFormat, SystemFormat::kFileList},
    {kFilePromiseListFormat, SystemFormat::kFilePromiseList},
};

// The cast is unchecked and relies on the receiver being a Clipboard, the class these functions
// are bound to.
ClipboardObject* nativeOf(VmObject* self) { return static_cast<ClipboardObject*>(self); }

// Gives a C++ null its script counterpart, since toAtom cannot be called on a null pointer.
Atom atomOf(String* value) { return value ? value->toAtom() : razuvez::nullObjectAtom; }

// Copies into a std::string because the view is a temporary that ends with the statement. The
// callers in these functions rule out null text first.
std::string utf8(String* text) { return razuvez::StringUtf8View(text).c_str(); }

String* text(razuvez::CompiledFrame& frame, const char* value) { return frame.core()->internCString(value); }

// Builds the name a custom format travels under: "vyr:reference:" and "myapp:item" give
// "vyr:reference:myapp:item". The paths that lead here have already thrown on a null format.
String* prefixed(razuvez::CompiledFrame& frame, const char* prefix, String* format)
{
    return frame.core()->concatStrings(text(frame, prefix), format);
}

// With start position 0, rfind can match at the beginning alone, so it does not search the rest of
// the name: "vyr:url" matches "vyr:", while "my-vyr:url" does not.
bool startsWith(String* format, const char* prefix) { return utf8(format).rfind(prefix, 0) == 0; }

// What script's member access on a null format raises.
void requireFormatObject(razuvez::CompiledFrame& frame, String* format)
{
    if (!format)
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, razuvez::kErrNullObjectReference);
}

// Null maps to kNone instead of raising, which lets setData and setDataHandler ask for the kind
// before null has been dealt with. Case counts: "vyr:HTML" is kNone.
SystemFormat mappingOf(String* format)
{
    if (!format)
        return SystemFormat::kNone;
    const std::string name = utf8(format);
    for (const FormatMapping& mapping : kFormatMap) {
        if (name == mapping.format)
            return mapping.kind;
    }
    return SystemFormat::kNone;
}

// Raises on null rather than answering false, so code after a call to it may use the format
// freely.
bool isSystemFormat(razuvez::CompiledFrame& frame, String* format)
{
    requireFormatObject(frame, format);
    return startsWith(format, kZephylPrefix) || startsWith(format, kVyrPrefix);
}

[[noreturn]] void throwWithMessage(razuvez::CompiledFrame& frame, razuvez::VmObject* errorClass, const char* message)
{
    frame.throwValue(frame.construct(errorClass->toAtom(), text(frame, message)->toAtom()));
}

[[noreturn]] void throwBuiltinError(razuvez::CompiledFrame& frame, uint32_t classId, const char* message)
{
    throwWithMessage(frame, frame.toplevel()->builtinClass(classId), message);
}

// Converts against the instance traits of a class from the built-in table. coerceToApi does the
// same with the player's API classes; the two kinds of class ID are not interchangeable.
Atom coerceToBuiltin(razuvez::CompiledFrame& frame, Atom value, uint32_t classId)
{
    auto* type = static_cast<razuvez::ClassClosure*>(frame.toplevel()->builtinClass(classId));
    return razuvez::ClassClosure::coerceTo(frame.toplevel(), value, type->instanceTraits());
}

Atom coerceToApi(razuvez::CompiledFrame& frame, Atom value, uint32_t classId)
{
    auto* type = static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(frame.toplevel())->apiClass(classId));
    return razuvez::ClassClosure::coerceTo(frame.toplevel(), value, type->instanceTraits());
}

razuvez::ArrayObject* newArray(razuvez::CompiledFrame& frame)
{
    return razuvez::ArrayClass::of(frame.toplevel())->newArray(0);
}

// A null or primitive value gives nullptr, which the list functions treat as an empty list. The
// cast is unchecked, so the value must have been coerced to Array before, as writeSystemFormat
// does.
razuvez::ArrayObject* arrayOf(Atom value)
{
    return razuvez::isObjectAtom(value) ? static_cast<razuvez::ArrayObject*>(razuvez::atomObject(value)) : nullptr;
}

// Writing at the index equal to the length appends.
void push(razuvez::ArrayObject* array, Atom value) { array->setByIndex(array->getLengthProperty(), value); }

// Asks the board itself, while ClipboardObject's checkRead and checkWrite ask about the caller; a
// transfer has to pass both. The lifetime test runs even with both flags false, and a dead board
// is reported ahead of a denied access.
void checkAccess(razuvez::CompiledFrame& frame, ClipboardObject* self, bool reading, bool writing)
{
    const Clipboard& platform = self->platform();
    if (!platform.alive())
        throwBuiltinError(frame, razuvez::Toplevel::kIllegalOperationErrorClass, kLifetimeError);
    if (reading && !platform.canReadContents())
        throwBuiltinError(frame, PlayerToplevel::kSecurityErrorClass, kReadAccessError);
    if (writing && !platform.canWriteContents())
        throwBuiltinError(frame, PlayerToplevel::kSecurityErrorClass, kWriteAccessError);
}

// ---- File lists and file promises ----------------------------------------------------

void putFileList(VmObject* self, razuvez::ArrayObject* list, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::ArrayObject* paths = newArray(frame);
    // A null list counts as empty and still goes through the write check below.
    const uint32_t count = list ? list->getLengthProperty() : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const Atom element = list->getByIndex(i);
        // Tested before nativePath is read from the element. A wrong element at index 2 throws
        // there, and the write check is not reached.
        if (!isApiInstance(element, classes::zephyl_filesystem_File, frame.toplevel()))
            throwBuiltinError(frame, razuvez::Toplevel::kTypeErrorClass, kFileListError);
        push(paths, frame.getProperty(frame.publicName("nativePath"), element));
    }
    // The boards keep no file lists: the paths pass the checks and go no further.
    nativeOf(self)->writeNothing(paths->toAtom(), "osPaths", env);
}

// Checks and wraps the whole list before the clipboard is touched, so one bad promise throws
// without a partial result.
void putFilePromiseList(VmObject* self, razuvez::ArrayObject* list, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::ArrayObject* wrappers = newArray(frame);
    const Atom wrapperClass = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_desktop_FilePromiseWrapper)->toAtom();
    const uint32_t count = list ? list->getLengthProperty() : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const Atom promise = list->getByIndex(i);
        if (!isApiInstance(promise, classes::zephyl_desktop_IFilePromise, frame.toplevel()))
            throwBuiltinError(frame, razuvez::Toplevel::kTypeErrorClass, kFilePromiseListError);
        String* path = frame.coerceToString(frame.getProperty(frame.publicName("relativePath"), promise));
        // A plain substring search: "a/../b" is refused, and so is "notes..txt". A null path is
        // refused in the same way.
        if (!path || utf8(path).find("..") != std::string::npos)
            throwBuiltinError(frame, razuvez::Toplevel::kArgumentErrorClass, kInvalidRelativePath);
        push(wrappers, frame.construct(wrapperClass, promise));
    }
    ClipboardObject* clipboard = nativeOf(self);
    // On the general clipboard the list is validated and then dropped without a write check.
    // setData does not get that far, because supportsFilePromise has already made it answer false.
    if (clipboard->platform().isPrivate())
        clipboard->writeNothing(wrappers->toAtom(), "filePromises", env);
}

// The boards keep no file promises, so the list is always empty.
razuvez::ArrayObject* getFilePromiseList(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    ClipboardObject* clipboard = nativeOf(self);
    // The general clipboard skips the read check here and simply answers an empty array.
    if (clipboard->platform().isPrivate())
        clipboard->readNothing(env);
    return newArray(frame);
}

// ---- Conversions ------------------------------------------------------------------------

// The value of a system format, read through its transfer.
Atom readSystemFormat(razuvez::CompiledFrame& frame, VmObject* self, SystemFormat kind)
{
    ClipboardObject* clipboard = nativeOf(self);
    switch (kind) {
    case SystemFormat::kText:
        return clipboard->getString(frame.env())->toAtom();
    case SystemFormat::kFilePromiseList:
        return getFilePromiseList(self, frame.env())->toAtom();
    default:
        clipboard->readNothing(frame.env());
        return razuvez::nullObjectAtom;
    }
}

// Stores the value of a system format through its transfer, typed as the
// transfer's parameter.
void writeSystemFormat(razuvez::CompiledFrame& frame, VmObject* self, SystemFormat kind, Atom data)
{
    ClipboardObject* clipboard = nativeOf(self);
    razuvez::MethodEnv* env = frame.env();
    switch (kind) {
    case SystemFormat::kText:
        // A null string is left to putString, which refuses it after its write check.
        clipboard->putString(frame.coerceToString(data), env);
        return;
    case SystemFormat::kHtml:
        // atomOf turns a null string into script null, which writeNothing refuses under the name
        // given here; the URL case works the same way.
        clipboard->writeNothing(atomOf(frame.coerceToString(data)), "html", env);
        return;
    case SystemFormat::kUrl:
        clipboard->writeNothing(atomOf(frame.coerceToString(data)), "url", env);
        return;
    case SystemFormat::kRichText:
        clipboard->writeNothing(coerceToBuiltin(frame, data, razuvez::builtin::classes::zephyl_utils_ByteArray),
                                "rtf", env);
        return;
    case SystemFormat::kBitmap: {
        const Atom bitmap = coerceToApi(frame, data, classes::zephyl_display_BitmapData);
        clipboard->writeNothing(bitmap, "bitmapData", env);
        // Comes after writeNothing, which has turned a null bitmap away, so the object can be used
        // here.
        static_cast<BitmapDataObject*>(razuvez::atomObject(bitmap))->validCore(env);
        return;
    }
    case SystemFormat::kFileList:
        putFileList(self, arrayOf(coerceToBuiltin(frame, data, razuvez::ArrayClass::kArrayClassId)), env);
        return;
    case SystemFormat::kFilePromiseList:
        putFilePromiseList(self, arrayOf(coerceToBuiltin(frame, data, razuvez::ArrayClass::kArrayClassId)), env);
        return;
    // convertZephylFormat answers false for kNone before it calls this function.
    case SystemFormat::kNone:
        return;
    }
}

// The boards keep neither references nor serialized copies: the transfers
// pass their checks and find or store nothing.
Atom getDeserialization(razuvez::CompiledFrame& frame, VmObject* self, String* format)
{
    nativeOf(self)->readNothingOf(format, frame.env());
    return razuvez::nullObjectAtom;
}

void putSerialization(razuvez::CompiledFrame& frame, VmObject* self, String* format, Atom value)
{
    razuvez::ByteArrayObject* bytes = newByteArray(frame.toplevel());
    // The value is really serialized although the bytes are stored nowhere, so an error raised by
    // writeObject still reaches script.
    frame.callProperty(frame.publicName("writeObject"), bytes->toAtom(), value);
    nativeOf(self)->writeNothingOf(format, bytes->toAtom(), "bytes", frame.env());
}

// Resolves a full format name in a fixed order: system formats, then reference names, then
// serialized ones, and null for the rest. Null must wait until after the mapping, which tolerates
// it, and is refused before the prefixes are compared.
Atom convertNativeFormat(razuvez::CompiledFrame& frame, VmObject* self, String* format)
{
    const SystemFormat kind = mappingOf(format);
    if (kind != SystemFormat::kNone) {
        const Atom value = readSystemFormat(frame, self, kind);
        return value == razuvez::undefinedAtom ? razuvez::nullObjectAtom : value;
    }
    requireFormatObject(frame, format);
    if (startsWith(format, kReferencePrefix)) {
        // References answer undefined while serialized copies answer null. getData treats both as
        // missing, but the difference shows through: originalOnly on a custom format gives
        // undefined and cloneOnly gives null.
        nativeOf(self)->readNothingOf(format, frame.env());
        return razuvez::undefinedAtom;
    }
    if (startsWith(format, kSerializationPrefix))
        return getDeserialization(frame, self, format);
    return razuvez::nullObjectAtom;
}

// Sorts a format three ways. "vyr:url" goes to its system transfer and answers true; "vyr:other"
// has a system prefix but no mapping and answers false; "myapp:item" goes out as
// "vyr:reference:myapp:item" and, if serializable, also as "vyr:serialization:myapp:item". True
// means the checks were passed, not that a board kept the data.
bool convertZephylFormat(razuvez::CompiledFrame& frame, VmObject* self, String* format, Atom data, bool serializable)
{
    if (isSystemFormat(frame, format)) {
        const SystemFormat kind = mappingOf(format);
        if (kind == SystemFormat::kNone)
            return false;
        writeSystemFormat(frame, self, kind, data);
        return true;
    }
    // The null argument name switches off the test of data. Missing data gets this far for content
    // of version 9 or lower, since setData throws above that.
    nativeOf(self)->writeNothingOf(prefixed(frame, kReferencePrefix, format), data, nullptr, frame.env());
    if (serializable)
        putSerialization(frame, self, prefixed(frame, kSerializationPrefix, format), data);
    return true;
}

// ---- Members ----------------------------------------------------------------------------

bool hasFormat(VmObject* self, String* format, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    checkAccess(frame, nativeOf(self), false, false);
    const Atom formats = frame.getProperty(frame.publicName("formats"), self->toAtom());
    const Atom index = frame.callProperty(frame.publicName("indexOf"), formats, atomOf(format));
    // An absent format gives -1; index 0 is a hit.
    return frame.toNumber(index) != -1;
}

Atom getOriginal(razuvez::CompiledFrame& frame, VmObject* self, String* format)
{
    // The prefix goes on whatever the format is: "vyr:url" is looked up as
    // "vyr:reference:vyr:url", which matches no system format and so takes the reference path.
    return convertNativeFormat(frame, self, prefixed(frame, kReferencePrefix, format));
}

Atom getClone(razuvez::CompiledFrame& frame, VmObject* self, String* format)
{
    return convertNativeFormat(frame, self, prefixed(frame, kSerializationPrefix, format));
}

enum class TransferMode { kOriginalPreferred, kOriginalOnly, kClonePreferred, kCloneOnly, kIllegal };

// Compares whole names with case. Null and unknown modes both become kIllegal, leaving it to the
// caller to raise the error.
TransferMode transferModeOf(String* mode)
{
    if (!mode)
        return TransferMode::kIllegal;
    const std::string name = utf8(mode);
    if (name == kOriginalPreferred)
        return TransferMode::kOriginalPreferred;
    if (name == kOriginalOnly)
        return TransferMode::kOriginalOnly;
    if (name == kClonePreferred)
        return TransferMode::kClonePreferred;
    return name == kCloneOnly ? TransferMode::kCloneOnly : TransferMode::kIllegal;
}

// Tries the format under its own name first and turns to the transfer mode when that yields
// nothing usable. A null format does not reach the mode, since convertNativeFormat throws on it.
Atom getData(VmObject* self, String* format, String* transferMode, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    checkAccess(frame, nativeOf(self), true, false);
    const Atom value = convertNativeFormat(frame, self, format);
    // Tests for truth, not for null, so empty text falls through to the modes and ends as null or
    // undefined instead of an empty string. An illegal mode likewise goes unreported as long as
    // this value is returned. The empty array of a file promise list is an object, counts as true
    // and is returned here.
    if (frame.toBoolean(value))
        return value;
    switch (transferModeOf(transferMode)) {
    // The preferred form is read first, and the other is read when the first is null or undefined,
    // so a read can pass through the access checks twice.
    case TransferMode::kOriginalPreferred: {
        const Atom original = getOriginal(frame, self, format);
        return razuvez::isNullOrUndefined(original) ? getClone(frame, self, format) : original;
    }
    case TransferMode::kOriginalOnly:
        return getOriginal(frame, self, format);
    case TransferMode::kClonePreferred: {
        const Atom clone = getClone(frame, self, format);
        return razuvez::isNullOrUndefined(clone) ? getOriginal(frame, self, format) : clone;
    }
    case TransferMode::kCloneOnly:
        return getClone(frame, self, format);
    case TransferMode::kIllegal:
        break;
    }
    // Reached for kIllegal alone, as the other cases return. The mode "copy" gives "Illegal value
    // for transferMode: copy", raised as a plain Error.
    String* message = frame.core()->concatStrings(text(frame, kIllegalTransferMode),
                                                  frame.core()->convertToString(atomOf(transferMode)));
    frame.throwValue(frame.construct(frame.toplevel()->builtinClass(razuvez::Toplevel::kErrorClass)->toAtom(),
                                     message->toAtom()));
}

// Settles missing arguments, then file promise support, then access, and hands the rest to
// convertZephylFormat. The order decides what script sees when several of these apply at once.
bool setData(VmObject* self, String* format, Atom data, bool serializable, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    ClipboardObject* clipboard = nativeOf(self);
    const bool dataMissing = razuvez::isNullOrUndefined(data);
    if (!format || dataMissing) {
        // Above version 9 a missing argument throws, and format is the one named when both are
        // missing. For older content a missing format answers false, while missing data goes on
        // and is left to the transfer, so text with null data is still refused by putString.
        if (clipboard->swfVersion() > 9)
            frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullArgument, text(frame, format ? "data" : "format"));
        if (!format)
            return false;
    }
    // Comes before checkAccess, so a file promise on the general clipboard answers false rather
    // than raising an access error.
    if (mappingOf(format) == SystemFormat::kFilePromiseList && !ClipboardObject::supportsFilePromise(clipboard, env))
        return false;
    checkAccess(frame, clipboard, false, true);
    return convertZephylFormat(frame, self, format, data, serializable);
}

// Takes the same route as setData but registers a handler instead of storing a value, with the
// same names for custom formats.
bool setDataHandler(VmObject* self, String* format, VmObject* handler, bool serializable, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    ClipboardObject* clipboard = nativeOf(self);
    // For older content the nulls are caught later: a null format throws in isSystemFormat, and a
    // null handler is refused in setHandler.
    if (clipboard->swfVersion() > 9) {
        if (!format)
            frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullArgument, text(frame, "format"));
        if (!handler)
            frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullArgument, text(frame, "handler"));
    }
    if (mappingOf(format) == SystemFormat::kFilePromiseList && !ClipboardObject::supportsFilePromise(clipboard, env))
        return false;
    checkAccess(frame, clipboard, false, true);
    if (isSystemFormat(frame, format)) {
        if (mappingOf(format) == SystemFormat::kNone)
            return false;
        // The answer of setHandler is not used. True says that the format is a known one, not that
        // the board keeps a handler for it.
        clipboard->setHandler(format, handler, serializable, env);
        return true;
    }
    // A custom format is offered under the names convertZephylFormat would write. If the board
    // accepted both, the second call would replace the first, since the object has one handler
    // slot.
    clipboard->setHandler(prefixed(frame, kReferencePrefix, format), handler, serializable, env);
    if (serializable)
        clipboard->setHandler(prefixed(frame, kSerializationPrefix, format), handler, serializable, env);
    return true;
}

// Joins Clipboard to its code: natives, script-level functions and the class binding that names
// createClass and the two C++ types behind class and instance. The private list functions are
// bound for script and are also called directly by the conversions above.
const ApiBindings kClipboardBindings{
    {
        native<&ClipboardClass::generalClipboard>(methods::zephyl_desktop_Clipboard_static_generalClipboard_get),
        native<&ClipboardObject::formats>(methods::zephyl_desktop_Clipboard_formats_get),
        native<&ClipboardObject::clear>(methods::zephyl_desktop_Clipboard_clear),
        native<&ClipboardObject::clearData>(methods::zephyl_desktop_Clipboard_clearData),
        native<&ClipboardObject::supportsFilePromise>(methods::zephyl_desktop_Clipboard_supportsFilePromise_get),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_desktop_ClipboardFormats, classes::zephyl_desktop_ClipboardTransferMode,
                                    classes::zephyl_desktop_Clipboard, classes::zephyl_desktop_FilePromiseWrapper>>(
            methods::Clipboard_as_init),
        compiled<&constantsClassInit<kFormatConstants, std::size(kFormatConstants)>>(
            methods::zephyl_desktop_ClipboardFormats_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_desktop_ClipboardFormats_iinit),
        compiled<&constantsClassInit<kTransferModeConstants, std::size(kTransferModeConstants)>>(
            methods::zephyl_desktop_ClipboardTransferMode_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_desktop_ClipboardTransferMode_iinit),
        compiled<&emptyClassInit>(methods::zephyl_desktop_Clipboard_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_desktop_Clipboard_iinit),
        compiled<&hasFormat>(methods::zephyl_desktop_Clipboard_hasFormat),
        compiled<&getData>(methods::zephyl_desktop_Clipboard_getData),
        compiled<&setData>(methods::zephyl_desktop_Clipboard_setData),
        compiled<&setDataHandler>(methods::zephyl_desktop_Clipboard_setDataHandler),
        compiled<&putFileList>(methods::zephyl_desktop_Clipboard_private_putFileList),
        compiled<&putFilePromiseList>(methods::zephyl_desktop_Clipboard_private_putFilePromiseList),
        compiled<&getFilePromiseList>(methods::zephyl_desktop_Clipboard_private_getFilePromiseList),
    },
    {
        razuvez::builtin::classBinding<&ClipboardClass::createClass, ClipboardClass, ClipboardObject>(
            classes::zephyl_desktop_Clipboard),
    }};

} // namespace

} // namespace coreplayer::api

// The script halves of the drag classes: NativeDragActions' names,
// NativeDragOptions' three permissions, NativeDragManager's natives, and
// JSClipboard, a view of a Clipboard that speaks MIME types and keeps a
// drag's permissions and drop effect.

#include <string>
#include <utility>

#include "api/ApiIndices.h"
#include "api/desktop/ClipboardFormatNames.h"
#include "api/desktop/ClipboardObject.h"
#include "api/desktop/NativeDragManagerClass.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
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

using Manager = NativeDragManagerClass;

constexpr const char* kTextType = "text/plain";
constexpr const char* kHtmlType = "text/html";
constexpr const char* kUriListType = "text/uri-list";
constexpr const char* kBitmapType = "image/x-vnd.kelvane.vyr.bitmap";
constexpr const char* kFileListType = "application/x-vnd.kelvane.vyr.file-list";

// JSClipboard's constants name the types.
constexpr TypeConstant kTypeConstants[] = {
    {"TEXT_TYPE", kTextType},         {"HTML_TYPE", kHtmlType},         {"URI_LIST_TYPE", kUriListType},
    {"BITMAP_TYPE", kBitmapType},     {"FILE_LIST_TYPE", kFileListType},
};

struct TypeFormat {
    const char* type;
    const char* format;
};

constexpr TypeFormat kTypeFormats[] = {
    {kTextType, clipboardformat::kText},       {kHtmlType, clipboardformat::kHtml},
    {kUriListType, clipboardformat::kUrl},     {kBitmapType, clipboardformat::kBitmap},
    {kFileListType, clipboardformat::kFileList},
};

// The position of a name is the bit set of its actions: 1 copy, 2 move, 4 link.
constexpr const char* kDropEffectNames[] = {"none", "copy", "move", "copyMove", "link", "copyLink", "linkMove", "all"};

// JSClipboard's own slots, in declaration order.
enum Slot : uint32_t { kWritable, kForDragging, kClipboard, kDragOptions, kDropAction, kPropagationStopped, kSlots };

const char* const kPermissions[] = {"allowCopy", "allowMove", "allowLink"};

std::string utf8(String* text) { return text ? razuvez::StringUtf8View(text).c_str() : std::string(); }

// Interned texts are kept by pointer: only for the literals of this file.
Atom textAtom(razuvez::CompiledFrame& frame, const char* text) { return frame.core()->internCString(text)->toAtom(); }



Atom apiClassAtom(razuvez::CompiledFrame& frame, uint32_t classId)
{
    return PlayerToplevel::from(frame.toplevel())->apiClass(classId)->toAtom();
}

uint32_t slotIndex(razuvez::CompiledFrame& frame, Slot slot)
{
    auto* jsClipboard = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_desktop_JSClipboard));
    return jsClipboard->instanceTraits()->getBindings()->slotCount() - kSlots + slot;
}

Atom readSlot(razuvez::CompiledFrame& frame, VmObject* self, Slot slot)
{
    return self->readSlot(slotIndex(frame, slot));
}

void writeSlot(razuvez::CompiledFrame& frame, VmObject* self, Slot slot, Atom value)
{
    self->writeSlot(slotIndex(frame, slot), value);
}

VmObject* objectOrNull(Atom value) { return razuvez::isObjectAtom(value) ? razuvez::atomObject(value) : nullptr; }

// The clipboard's format of a MIME type, and back; other names unchanged.
Atom formatOf(razuvez::CompiledFrame& frame, String* type)
{
    const std::string name = utf8(type);
    for (const TypeFormat& entry : kTypeFormats) {
        if (type && name == entry.type)
            return textAtom(frame, entry.format);
    }
    return type ? type->toAtom() : razuvez::nullObjectAtom;
}

Atom typeOf(razuvez::CompiledFrame& frame, Atom format)
{
    if (razuvez::isStringAtom(format)) {
        const std::string name = utf8(razuvez::atomString(format));
        for (const TypeFormat& entry : kTypeFormats) {
            if (name == entry.format)
                return textAtom(frame, entry.type);
        }
    }
    return format;
}

// The view's clipboard; error 1009 when it has none.
Atom clipboardOf(razuvez::CompiledFrame& frame, VmObject* self)
{
    const Atom clipboard = readSlot(frame, self, kClipboard);
    if (razuvez::isNullOrUndefined(clipboard))
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, razuvez::kErrNullObjectReference);
    return clipboard;
}

Atom storeInClipboard(razuvez::CompiledFrame& frame, VmObject* self, Atom format, Atom data)
{
    return frame.callProperty(frame.publicName("setData"), clipboardOf(frame, self), format, data, razuvez::trueAtom);
}

// Built of script strings: a script error leaves this frame without
// running destructors.
[[noreturn]] void throwDataError(razuvez::CompiledFrame& frame, String* type, const char* requirement)
{
    razuvez::VmCore* core = frame.core();
    String* message = core->concatStrings(core->concatStrings(core->internCString("Data for "), type),
                                          core->internCString(requirement));
    const Atom typeError = frame.toplevel()->builtinClass(razuvez::Toplevel::kTypeErrorClass)->toAtom();
    frame.throwValue(frame.construct(typeError, message->toAtom()));
}

bool isWordUnit(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') ||
           unit == u'_';
}

// ---- NativeDragActions and NativeDragOptions ------------------------------------------

constexpr TypeConstant kDragActions[] = {
    {"COPY", Manager::kCopy}, {"MOVE", Manager::kMove}, {"LINK", Manager::kLink}, {"NONE", Manager::kNone}};

Atom dragOptionsInstanceInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    for (const char* permission : kPermissions)
        frame.setProperty(frame.publicName(permission), self->toAtom(), razuvez::trueAtom);
    return superOnlyInstanceInit(self, env);
}

String* dragOptionsText(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::VmCore* core = frame.core();
    const char* const labels[] = {" allowCopy=", ",allowMove=", ",allowLink="};
    String* text = core->internCString("[NativeDragOptions");
    for (uint32_t i = 0; i < 3; ++i) {
        const bool allowed = frame.toBoolean(frame.getProperty(frame.publicName(kPermissions[i]), self->toAtom()));
        text = core->concatStrings(core->concatStrings(text, core->internCString(labels[i])),
                                   core->internCString(allowed ? "true" : "false"));
    }
    return core->concatStrings(text, core->internCString("]"));
}

// ---- JSClipboard --------------------------------------------------------------------------

Atom jsClipboardInstanceInit(VmObject* self, bool writable, bool forDragging, VmObject* clipboard, VmObject* dragOptions,
                             razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    writeSlot(frame, self, kWritable, razuvez::booleanAtom(writable));
    writeSlot(frame, self, kForDragging, razuvez::booleanAtom(forDragging));
    const Atom board = clipboard ? clipboard->toAtom() : frame.construct(apiClassAtom(frame, classes::zephyl_desktop_Clipboard));
    writeSlot(frame, self, kClipboard, board);
    if (forDragging) {
        const Atom options =
            dragOptions ? dragOptions->toAtom() : frame.construct(apiClassAtom(frame, classes::zephyl_desktop_NativeDragOptions));
        writeSlot(frame, self, kDragOptions, options);
        writeSlot(frame, self, kDropAction, textAtom(frame, Manager::kNone));
    }
    return razuvez::undefinedAtom;
}

VmObject* jsClipboard(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return objectOrNull(readSlot(frame, self, kClipboard));
}

VmObject* dragOptions(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return objectOrNull(readSlot(frame, self, kDragOptions));
}

void setDragOptions(VmObject* self, VmObject* value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    writeSlot(frame, self, kDragOptions, value ? value->toAtom() : razuvez::nullObjectAtom);
}

bool propagationStopped(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return readSlot(frame, self, kPropagationStopped) == razuvez::trueAtom;
}

void setPropagationStopped(VmObject* self, bool value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    writeSlot(frame, self, kPropagationStopped, razuvez::booleanAtom(value));
}

String* dropEffect(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom value = readSlot(frame, self, kDropAction);
    return razuvez::isStringAtom(value) ? razuvez::atomString(value) : nullptr;
}

// Only a drag's view takes one of the four action names.
void setDropEffect(VmObject* self, String* value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (readSlot(frame, self, kForDragging) != razuvez::trueAtom || !value)
        return;
    const std::string name = utf8(value);
    for (const char* action : {Manager::kCopy, Manager::kMove, Manager::kLink, Manager::kNone}) {
        if (name == action)
            writeSlot(frame, self, kDropAction, value->toAtom());
    }
}

String* effectAllowed(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom options = readSlot(frame, self, kDragOptions);
    uint32_t position = 7;
    if (!razuvez::isNullOrUndefined(options)) {
        position = 0;
        for (uint32_t bit = 0; bit < 3; ++bit) {
            if (frame.toBoolean(frame.getProperty(frame.publicName(kPermissions[bit]), options)))
                position |= 1u << bit;
        }
    }
    return frame.core()->internCString(kDropEffectNames[position]);
}

// The position of the name in the list of drop effects; -1 for another.
int32_t dropEffectPosition(String* value)
{
    const std::string name = utf8(value);
    for (uint32_t position = 0; position < std::size(kDropEffectNames); ++position) {
        if (name == kDropEffectNames[position])
            return int32_t(position);
    }
    return -1;
}

// A writable view takes a name of the list; the drag options take its bits.
void setEffectAllowed(VmObject* self, String* value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (readSlot(frame, self, kWritable) != razuvez::trueAtom || !value)
        return;
    const int32_t position = dropEffectPosition(value);
    if (position < 0)
        return;
    const Atom options = readSlot(frame, self, kDragOptions);
    if (razuvez::isNullOrUndefined(options))
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, razuvez::kErrNullObjectReference);
    for (uint32_t bit = 0; bit < 3; ++bit)
        frame.setProperty(frame.publicName(kPermissions[bit]), options, razuvez::booleanAtom(position & (1 << bit)));
}

razuvez::ArrayObject* types(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom formats = frame.getProperty(frame.publicName("formats"), clipboardOf(frame, self));
    razuvez::ArrayObject* answer = razuvez::ArrayClass::of(frame.toplevel())->newArray(0);
    if (razuvez::isObjectAtom(formats)) {
        auto* list = static_cast<razuvez::ArrayObject*>(razuvez::atomObject(formats));
        const uint32_t count = list->getLengthProperty();
        for (uint32_t i = 0; i < count; ++i)
            answer->setByIndex(i, typeOf(frame, list->getByIndex(i)));
    }
    return answer;
}

Atom jsGetData(VmObject* self, String* type, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return frame.callProperty(frame.publicName("getData"), clipboardOf(frame, self), formatOf(frame, type),
                              textAtom(frame, "originalPreferred"));
}

razuvez::ArrayObject* urisFromURIList(VmObject*, String* list, razuvez::MethodEnv* env);

// A File list from an Array, or from any object with its own "length".
Atom fileListOf(razuvez::CompiledFrame& frame, String* type, Atom data)
{
    constexpr const char* kRequirement = " must be an array containing objects of type zephyl.filesystem.File";
    if (razuvez::isNullOrUndefined(data))
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, data == razuvez::undefinedAtom
                                                                 ? razuvez::kErrUndefinedTerm
                                                                 : razuvez::kErrNullObjectReference);
    const bool isArray = isBuiltinInstance(data, razuvez::ArrayClass::kArrayClassId, frame.toplevel());
    if (!isArray && !frame.toBoolean(frame.callProperty(frame.publicName("hasOwnProperty"), data, textAtom(frame, "length"))))
        throwDataError(frame, type, kRequirement);
    razuvez::ArrayObject* list = isArray ? static_cast<razuvez::ArrayObject*>(razuvez::atomObject(data))
                                         : razuvez::ArrayClass::of(frame.toplevel())->newArray(0);
    if (!isArray) {
        const uint32_t count = frame.toUint32(frame.getProperty(frame.publicName("length"), data));
        for (uint32_t i = 0; i < count; ++i)
            list->setByIndex(i, frame.getProperty(frame.runtimeName(std::to_string(i).c_str()), data));
    }
    const uint32_t count = list->getLengthProperty();
    for (uint32_t i = 0; i < count; ++i) {
        if (!isApiInstance(list->getByIndex(i), classes::zephyl_filesystem_File, frame.toplevel()))
            throwDataError(frame, type, kRequirement);
    }
    return list->toAtom();
}

enum class MimeKind { kString, kUriList, kBitmap, kFileList, kOther };

MimeKind mimeKindOf(String* type)
{
    if (!type)
        return MimeKind::kOther;
    const std::string name = utf8(type);
    if (name == kTextType || name == kHtmlType)
        return MimeKind::kString;
    if (name == kUriListType)
        return MimeKind::kUriList;
    if (name == kBitmapType)
        return MimeKind::kBitmap;
    return name == kFileListType ? MimeKind::kFileList : MimeKind::kOther;
}

bool jsSetData(VmObject* self, String* type, Atom data, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (readSlot(frame, self, kWritable) != razuvez::trueAtom)
        return false;
    constexpr const char* kStringRequirement = " must be of type String";
    const MimeKind kind = mimeKindOf(type);
    if ((kind == MimeKind::kString || kind == MimeKind::kUriList) && !razuvez::isStringAtom(data))
        throwDataError(frame, type, kStringRequirement);
    Atom answer;
    switch (kind) {
    case MimeKind::kString:
        answer = storeInClipboard(frame, self, formatOf(frame, type), data);
        break;
    case MimeKind::kUriList: {
        razuvez::ArrayObject* uris = urisFromURIList(nullptr, razuvez::atomString(data), env);
        if (uris->getLengthProperty() != 1)
            return false;
        answer = storeInClipboard(frame, self, formatOf(frame, type), uris->getByIndex(0));
        break;
    }
    case MimeKind::kBitmap:
        if (!isApiInstance(data, classes::zephyl_display_BitmapData, frame.toplevel()))
            throwDataError(frame, type, " must be of type zephyl.display.BitmapData");
        answer = storeInClipboard(frame, self, formatOf(frame, type), data);
        break;
    case MimeKind::kFileList:
        answer = storeInClipboard(frame, self, formatOf(frame, type), fileListOf(frame, type, data));
        break;
    case MimeKind::kOther:
        answer = storeInClipboard(frame, self, type ? type->toAtom() : razuvez::nullObjectAtom, data);
        break;
    }
    return frame.toBoolean(answer);
}

void jsClearData(VmObject* self, String* type, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (readSlot(frame, self, kWritable) == razuvez::trueAtom)
        frame.callProperty(frame.publicName("clearData"), clipboardOf(frame, self), formatOf(frame, type));
}

void clearAllData(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.callProperty(frame.publicName("clear"), clipboardOf(frame, self));
}

// The list split at each line break between two word characters (what the
// pattern \b\r?\n\b finds), a leading comment line dropped.
razuvez::ArrayObject* urisFromURIList(VmObject*, String* list, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (!list)
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, razuvez::kErrNullObjectReference);
    const razuvez::StringUtf16View units(list);
    const char16_t* text = units.c_str();
    const int32_t length = units.length();
    razuvez::ArrayObject* parts = razuvez::ArrayClass::of(frame.toplevel())->newArray(0);
    auto add = [&](int32_t from, int32_t to) {
        parts->setByIndex(parts->getLengthProperty(), frame.core()->newStringFromUtf16(text + from, to - from)->toAtom());
    };
    int32_t start = 0;
    for (int32_t i = 1; i < length; ++i) {
        const int32_t breakEnd = text[i] == u'\r' && i + 1 < length && text[i + 1] == u'\n' ? i + 2
                                 : text[i] == u'\n'                                        ? i + 1
                                                                                           : -1;
        if (breakEnd < 0 || breakEnd >= length || !isWordUnit(text[i - 1]) || !isWordUnit(text[breakEnd]))
            continue;
        add(start, i);
        start = breakEnd;
        i = breakEnd - 1;
    }
    add(start, length);
    if (length == 0 || text[0] != u'#')
        return parts;
    razuvez::ArrayObject* rest = razuvez::ArrayClass::of(frame.toplevel())->newArray(0);
    for (uint32_t i = 1; i < parts->getLengthProperty(); ++i)
        rest->setByIndex(i - 1, parts->getByIndex(i));
    return rest;
}

const ApiBindings kNativeDragBindings{
    {
        native<&Manager::isSupported>(methods::zephyl_desktop_NativeDragManager_static_isSupported_get),
        native<&Manager::dropAction>(methods::zephyl_desktop_NativeDragManager_static_dropAction_get),
        native<&Manager::setDropAction>(methods::zephyl_desktop_NativeDragManager_static_dropAction_set),
        native<&Manager::acceptDragDrop>(methods::zephyl_desktop_NativeDragManager_static_acceptDragDrop),
        native<&Manager::isDragging>(methods::zephyl_desktop_NativeDragManager_static_isDragging_get),
        native<&Manager::dragInitiator>(methods::zephyl_desktop_NativeDragManager_static_dragInitiator_get),
        native<&Manager::doDrag>(methods::zephyl_desktop_NativeDragManager_static_doDrag),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_desktop_NativeDragActions, classes::zephyl_desktop_NativeDragOptions>>(
            methods::NativeDragOptions_as_init),
        compiled<&constantsClassInit<kDragActions, std::size(kDragActions)>>(
            methods::zephyl_desktop_NativeDragActions_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_desktop_NativeDragActions_iinit),
        compiled<&emptyClassInit>(methods::zephyl_desktop_NativeDragOptions_cinit),
        compiled<&dragOptionsInstanceInit>(methods::zephyl_desktop_NativeDragOptions_iinit),
        compiled<&dragOptionsText>(methods::zephyl_desktop_NativeDragOptions_toString),
        compiled<&classesScriptInit<classes::zephyl_desktop_JSClipboard, classes::zephyl_desktop_NativeDragManager>>(
            methods::NativeDragManager_as_init),
        compiled<&emptyClassInit>(methods::zephyl_desktop_NativeDragManager_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_desktop_NativeDragManager_iinit),
        compiled<&constantsClassInit<kTypeConstants, std::size(kTypeConstants)>>(
            methods::zephyl_desktop_JSClipboard_cinit),
        compiled<&jsClipboardInstanceInit>(methods::zephyl_desktop_JSClipboard_iinit),
        compiled<&jsClipboard>(methods::zephyl_desktop_JSClipboard_clipboard_get),
        compiled<&dragOptions>(methods::zephyl_desktop_JSClipboard_dragOptions_get),
        compiled<&setDragOptions>(methods::zephyl_desktop_JSClipboard_dragOptions_set),
        compiled<&propagationStopped>(methods::zephyl_desktop_JSClipboard_propagationStopped_get),
        compiled<&setPropagationStopped>(methods::zephyl_desktop_JSClipboard_propagationStopped_set),
        compiled<&dropEffect>(methods::zephyl_desktop_JSClipboard_dropEffect_get),
        compiled<&setDropEffect>(methods::zephyl_desktop_JSClipboard_dropEffect_set),
        compiled<&effectAllowed>(methods::zephyl_desktop_JSClipboard_effectAllowed_get),
        compiled<&setEffectAllowed>(methods::zephyl_desktop_JSClipboard_effectAllowed_set),
        compiled<&types>(methods::zephyl_desktop_JSClipboard_types_get),
        compiled<&jsGetData>(methods::zephyl_desktop_JSClipboard_getData),
        compiled<&jsSetData>(methods::zephyl_desktop_JSClipboard_setData),
        compiled<&jsClearData>(methods::zephyl_desktop_JSClipboard_clearData),
        compiled<&clearAllData>(methods::zephyl_desktop_JSClipboard_clearAllData),
        compiled<&urisFromURIList>(methods::zephyl_desktop_JSClipboard_static_urisFromURIList),
    },
    {}};

} // namespace

} // namespace coreplayer::api

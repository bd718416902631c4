// The natives and compiled halves of FileReference's dialogs, transfers,
// loads and saves, of FileFilter and of FileReferenceList: load hands a new
// ByteArray to the native, save turns its data into one.

#include <csetjmp>

#include "api/ApiIndices.h"
#include "api/filesystem/FileFilterObject.h"
#include "api/filesystem/FileReferenceListObject.h"
#include "api/filesystem/FileReferenceNatives.h"
#include "api/filesystem/FileReferenceObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArray.h"
#include "vm/builtins/bytes/ByteArrayClass.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::MethodEnv;
using razuvez::String;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Natives = FileReferenceNatives;

constexpr int32_t kErrNullArgument = 2007;

// Any other value as its String; a conversion that raises gives the null
// data's error instead.
String* convertedText(Atom data, MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    String* converted = nullptr;
    razuvez::TryFrame guard;
    guard.enter(core);
    guard.setKind(razuvez::TryFrame::kCatchesAll);
    if (setjmp(guard.jmpbuf()) == 0)
        converted = core->convertToString(data);
    else
        guard.resumeInCatch();
    guard.leave();
    if (!converted)
        env->toplevel()->throwTypeErrorName(kErrNullArgument, "data");
    return converted;
}

Atom load(FileReferenceObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    Natives::load(self, newByteArray(env->toplevel()), env);
    return razuvez::undefinedAtom;
}

// The bytes of a String or XML value in UTF-8, a ByteArray's as they are.
Atom save(FileReferenceObject* self, Atom data, String* defaultFileName, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (razuvez::isNullOrUndefined(data))
        env->toplevel()->throwTypeErrorName(kErrNullArgument, "data");
    razuvez::ByteArrayObject* bytes = newByteArray(env->toplevel());
    razuvez::Toplevel* toplevel = env->toplevel();
    if (razuvez::isStringAtom(data)) {
        razuvez::ByteArrayClass::writeUTFBytes(bytes, razuvez::atomString(data), env);
    } else if (isBuiltinInstance(data, razuvez::builtin::classes::XML, toplevel)) {
        razuvez::ByteArrayClass::writeUTFBytes(bytes, env->core()->toXMLString(data), env);
    } else if (isBuiltinInstance(data, razuvez::builtin::classes::zephyl_utils_ByteArray, toplevel)) {
        auto* source = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(data));
        razuvez::ByteArrayClass::writeBytes(bytes, source, 0, source->byteArray().length(), env);
    } else {
        razuvez::ByteArrayClass::writeUTFBytes(bytes, convertedText(data, env), env);
    }
    bytes->byteArray().setPosition(0);
    Natives::save(self, bytes, defaultFileName ? defaultFileName : env->core()->internCString(""), env);
    return razuvez::undefinedAtom;
}

Atom fileFilterInstanceInit(FileFilterObject* self, String* description, String* extension, String* macType,
                            MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    FileFilterObject::setDescription(self, description, env);
    FileFilterObject::setExtension(self, extension, env);
    FileFilterObject::setMacType(self, macType, env);
    return razuvez::undefinedAtom;
}

const ApiBindings kFileReferenceBindings{
    {
        native<&Natives::permissionStatus>(methods::zephyl_net_FileReference_static_permissionStatus_get),
        native<&Natives::requestPermission>(methods::zephyl_net_FileReference_requestPermission),
        native<&Natives::size>(methods::zephyl_net_FileReference_size_get),
        native<&Natives::type>(methods::zephyl_net_FileReference_type_get),
        native<&Natives::creator>(methods::zephyl_net_FileReference_creator_get),
        native<&Natives::creationDate>(methods::zephyl_net_FileReference_creationDate_get),
        native<&Natives::modificationDate>(methods::zephyl_net_FileReference_modificationDate_get),
        native<&Natives::data>(methods::zephyl_net_FileReference_data_get),
        native<&Natives::browse>(methods::zephyl_net_FileReference_browse),
        native<&Natives::upload>(methods::zephyl_net_FileReference_upload),
        native<&Natives::uploadUnencoded>(methods::zephyl_net_FileReference_uploadUnencoded),
        native<&Natives::download>(methods::zephyl_net_FileReference_download),
        native<&Natives::cancel>(methods::zephyl_net_FileReference_cancel),
        native<&Natives::load>(methods::zephyl_net_FileReference_private__load),
        native<&Natives::save>(methods::zephyl_net_FileReference_private__save),
        native<&Natives::browseForOpen>(methods::zephyl_filesystem_File_browseForOpen),
        native<&Natives::browseForOpenMultiple>(methods::zephyl_filesystem_File_browseForOpenMultiple),
        native<&Natives::browseForSave>(methods::zephyl_filesystem_File_browseForSave),
        native<&Natives::browseForDirectory>(methods::zephyl_filesystem_File_browseForDirectory),
        native<&FileFilterObject::description>(methods::zephyl_net_FileFilter_description_get),
        native<&FileFilterObject::setDescription>(methods::zephyl_net_FileFilter_description_set),
        native<&FileFilterObject::extension>(methods::zephyl_net_FileFilter_extension_get),
        native<&FileFilterObject::setExtension>(methods::zephyl_net_FileFilter_extension_set),
        native<&FileFilterObject::macType>(methods::zephyl_net_FileFilter_macType_get),
        native<&FileFilterObject::setMacType>(methods::zephyl_net_FileFilter_macType_set),
        native<&FileReferenceListObject::fileList>(methods::zephyl_net_FileReferenceList_fileList_get),
        native<&FileReferenceListObject::browse>(methods::zephyl_net_FileReferenceList_browse),
    },
    {
        compiled<&load>(methods::zephyl_net_FileReference_load),
        compiled<&save>(methods::zephyl_net_FileReference_save),
        compiled<&classesScriptInit<classes::zephyl_net_FileFilter>>(methods::FileFilter_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_FileFilter_cinit),
        compiled<&fileFilterInstanceInit>(methods::zephyl_net_FileFilter_iinit),
        compiled<&classesScriptInit<classes::zephyl_net_FileReferenceList>>(methods::FileReferenceList_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_FileReferenceList_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_net_FileReferenceList_iinit),
    },
    {
        classBinding<&createClassWithInstances<&FileFilterObject::createInstance>, razuvez::ClassClosure,
                     FileFilterObject>(classes::zephyl_net_FileFilter),
        classBinding<&createClassWithInstances<&FileReferenceListObject::createInstance>, razuvez::ClassClosure,
                     FileReferenceListObject>(classes::zephyl_net_FileReferenceList),
    }};

} // namespace

} // namespace coreplayer::api

// The script halves of the file streams' classes: FileMode's names,
// StorageVolume's values, the volume listing this device does not offer,
// and FileStream's constructor with the bindings of its natives.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/events/EventShape.h"
#include "api/filesystem/FileReferenceObject.h"
#include "api/filesystem/FileStreamObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::MethodEnv;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Stream = FileStreamObject;

constexpr TypeConstant kFileModes[] = {{"READ", "read"}, {"WRITE", "write"}, {"UPDATE", "update"}, {"APPEND", "append"}};

// StorageVolume's slots, in declaration order.
enum VolumeSlot : uint32_t { kRootDir, kName, kWritable, kRemovable, kFileSystemType, kDrive };

Atom fileModeClassInit(VmObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeTypeConstants(frame, self, kFileModes, std::size(kFileModes));
    return razuvez::undefinedAtom;
}

Atom storageVolumeInstanceInit(VmObject* self, VmObject* rootDir, String* name, bool writable, bool removable,
                               String* fileSystemType, String* drive, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    self->writeSlot(kRootDir, valueAtom(frame, rootDir));
    self->writeSlot(kName, valueAtom(frame, name));
    self->writeSlot(kWritable, valueAtom(frame, writable));
    self->writeSlot(kRemovable, valueAtom(frame, removable));
    self->writeSlot(kFileSystemType, valueAtom(frame, fileSystemType));
    self->writeSlot(kDrive, valueAtom(frame, drive));
    return razuvez::undefinedAtom;
}

VmObject* volumeRootDirectory(VmObject* self, MethodEnv*) { return razuvez::atomObject(self->readSlot(kRootDir)); }

template <VolumeSlot Slot>
String* volumeText(VmObject* self, MethodEnv*)
{
    return razuvez::atomString(self->readSlot(Slot));
}

template <VolumeSlot Slot>
bool volumeFlag(VmObject* self, MethodEnv*)
{
    return self->readSlot(Slot) == razuvez::trueAtom;
}

bool volumeInfoSupported(razuvez::ClassClosure*, MethodEnv*) { return false; }

VmObject* noVolumeInfo(razuvez::ClassClosure*, MethodEnv*) { return nullptr; }

VmObject* noVolumes(VmObject*, MethodEnv*) { return nullptr; }

// Making a stream asks for the File API's privilege first.
Atom fileStreamInstanceInit(Stream* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    FileReferenceObject::requirePrivilege("file", env);
    constructSuper(env, self->toAtom(), {});
    return razuvez::undefinedAtom;
}

const ApiBindings kFileStreamBindings{
    {
        native<&Stream::open>(methods::zephyl_filesystem_FileStream_open),
        native<&Stream::openAsync>(methods::zephyl_filesystem_FileStream_openAsync),
        native<&Stream::close>(methods::zephyl_filesystem_FileStream_close),
        native<&Stream::position>(methods::zephyl_filesystem_FileStream_position_get),
        native<&Stream::setPosition>(methods::zephyl_filesystem_FileStream_position_set),
        native<&Stream::readAhead>(methods::zephyl_filesystem_FileStream_readAhead_get),
        native<&Stream::setReadAhead>(methods::zephyl_filesystem_FileStream_readAhead_set),
        native<&Stream::bytesAvailable>(methods::zephyl_filesystem_FileStream_bytesAvailable_get),
        native<&Stream::truncate>(methods::zephyl_filesystem_FileStream_truncate),
        native<&Stream::endianGet>(methods::zephyl_filesystem_FileStream_endian_get),
        native<&Stream::endianSet>(methods::zephyl_filesystem_FileStream_endian_set),
        native<&Stream::objectEncodingGet>(methods::zephyl_filesystem_FileStream_objectEncoding_get),
        native<&Stream::objectEncodingSet>(methods::zephyl_filesystem_FileStream_objectEncoding_set),
        native<&Stream::readBytes>(methods::zephyl_filesystem_FileStream_readBytes),
        native<&Stream::readBoolean>(methods::zephyl_filesystem_FileStream_readBoolean),
        native<&Stream::readByte>(methods::zephyl_filesystem_FileStream_readByte),
        native<&Stream::readUnsignedByte>(methods::zephyl_filesystem_FileStream_readUnsignedByte),
        native<&Stream::readShort>(methods::zephyl_filesystem_FileStream_readShort),
        native<&Stream::readUnsignedShort>(methods::zephyl_filesystem_FileStream_readUnsignedShort),
        native<&Stream::readInt>(methods::zephyl_filesystem_FileStream_readInt),
        native<&Stream::readUnsignedInt>(methods::zephyl_filesystem_FileStream_readUnsignedInt),
        native<&Stream::readFloat>(methods::zephyl_filesystem_FileStream_readFloat),
        native<&Stream::readDouble>(methods::zephyl_filesystem_FileStream_readDouble),
        native<&Stream::readMultiByte>(methods::zephyl_filesystem_FileStream_readMultiByte),
        native<&Stream::readUTF>(methods::zephyl_filesystem_FileStream_readUTF),
        native<&Stream::readUTFBytes>(methods::zephyl_filesystem_FileStream_readUTFBytes),
        native<&Stream::readObject>(methods::zephyl_filesystem_FileStream_readObject),
        native<&Stream::writeBytes>(methods::zephyl_filesystem_FileStream_writeBytes),
        native<&Stream::writeBoolean>(methods::zephyl_filesystem_FileStream_writeBoolean),
        native<&Stream::writeByte>(methods::zephyl_filesystem_FileStream_writeByte),
        native<&Stream::writeShort>(methods::zephyl_filesystem_FileStream_writeShort),
        native<&Stream::writeInt>(methods::zephyl_filesystem_FileStream_writeInt),
        native<&Stream::writeUnsignedInt>(methods::zephyl_filesystem_FileStream_writeUnsignedInt),
        native<&Stream::writeFloat>(methods::zephyl_filesystem_FileStream_writeFloat),
        native<&Stream::writeDouble>(methods::zephyl_filesystem_FileStream_writeDouble),
        native<&Stream::writeMultiByte>(methods::zephyl_filesystem_FileStream_writeMultiByte),
        native<&Stream::writeUTF>(methods::zephyl_filesystem_FileStream_writeUTF),
        native<&Stream::writeUTFBytes>(methods::zephyl_filesystem_FileStream_writeUTFBytes),
        native<&Stream::writeObject>(methods::zephyl_filesystem_FileStream_writeObject),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_filesystem_FileMode>>(methods::FileMode_as_init),
        compiled<&fileModeClassInit>(methods::zephyl_filesystem_FileMode_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_filesystem_FileMode_iinit),
        compiled<&classesScriptInit<classes::zephyl_filesystem_StorageVolume>>(methods::StorageVolume_as_init),
        compiled<&emptyClassInit>(methods::zephyl_filesystem_StorageVolume_cinit),
        compiled<&storageVolumeInstanceInit>(methods::zephyl_filesystem_StorageVolume_iinit),
        compiled<&volumeRootDirectory>(methods::zephyl_filesystem_StorageVolume_rootDirectory_get),
        compiled<&volumeText<kName>>(methods::zephyl_filesystem_StorageVolume_name_get),
        compiled<&volumeText<kDrive>>(methods::zephyl_filesystem_StorageVolume_drive_get),
        compiled<&volumeFlag<kWritable>>(methods::zephyl_filesystem_StorageVolume_isWritable_get),
        compiled<&volumeFlag<kRemovable>>(methods::zephyl_filesystem_StorageVolume_isRemovable_get),
        compiled<&volumeText<kFileSystemType>>(methods::zephyl_filesystem_StorageVolume_fileSystemType_get),
        compiled<&classesScriptInit<classes::zephyl_filesystem_StorageVolumeInfo>>(methods::StorageVolumeInfo_as_init),
        compiled<&emptyClassInit>(methods::zephyl_filesystem_StorageVolumeInfo_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_filesystem_StorageVolumeInfo_iinit),
        compiled<&volumeInfoSupported>(methods::zephyl_filesystem_StorageVolumeInfo_static_isSupported_get),
        compiled<&noVolumeInfo>(methods::zephyl_filesystem_StorageVolumeInfo_static_storageVolumeInfo_get),
        compiled<&noVolumes>(methods::zephyl_filesystem_StorageVolumeInfo_getStorageVolumes),
        compiled<&classesScriptInit<classes::zephyl_filesystem_FileStream>>(methods::FileStream_as_init),
        compiled<&emptyClassInit>(methods::zephyl_filesystem_FileStream_cinit),
        compiled<&fileStreamInstanceInit>(methods::zephyl_filesystem_FileStream_iinit),
    },
    {
        classBinding<&createClassWithInstances<&Stream::createInstance>, razuvez::ClassClosure, Stream>(
            classes::zephyl_filesystem_FileStream),
    }};

} // namespace

} // namespace coreplayer::api

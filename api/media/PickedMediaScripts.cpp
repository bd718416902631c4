// The script halves of the picked-media classes: InputMediaStream is a plain
// EventDispatcher whose members are its native part's.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/media/InputMediaStreamObject.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Stream = InputMediaStreamObject;

const ApiBindings kPickedMediaBindings{
    {
        native<&Stream::open>(methods::zephyl_media_InputMediaStream_open),
        native<&Stream::close>(methods::zephyl_media_InputMediaStream_close),
        native<&Stream::readBytes>(methods::zephyl_media_InputMediaStream_readBytes),
        native<&Stream::readBoolean>(methods::zephyl_media_InputMediaStream_readBoolean),
        native<&Stream::readByte>(methods::zephyl_media_InputMediaStream_readByte),
        native<&Stream::readUnsignedByte>(methods::zephyl_media_InputMediaStream_readUnsignedByte),
        native<&Stream::readShort>(methods::zephyl_media_InputMediaStream_readShort),
        native<&Stream::readUnsignedShort>(methods::zephyl_media_InputMediaStream_readUnsignedShort),
        native<&Stream::readInt>(methods::zephyl_media_InputMediaStream_readInt),
        native<&Stream::readUnsignedInt>(methods::zephyl_media_InputMediaStream_readUnsignedInt),
        native<&Stream::readFloat>(methods::zephyl_media_InputMediaStream_readFloat),
        native<&Stream::readDouble>(methods::zephyl_media_InputMediaStream_readDouble),
        native<&Stream::readMultiByte>(methods::zephyl_media_InputMediaStream_readMultiByte),
        native<&Stream::readUTF>(methods::zephyl_media_InputMediaStream_readUTF),
        native<&Stream::readUTFBytes>(methods::zephyl_media_InputMediaStream_readUTFBytes),
        native<&Stream::bytesAvailable>(methods::zephyl_media_InputMediaStream_bytesAvailable_get),
        native<&Stream::readObject>(methods::zephyl_media_InputMediaStream_readObject),
        native<&Stream::objectEncodingGet>(methods::zephyl_media_InputMediaStream_objectEncoding_get),
        native<&Stream::objectEncodingSet>(methods::zephyl_media_InputMediaStream_objectEncoding_set),
        native<&Stream::endianGet>(methods::zephyl_media_InputMediaStream_endian_get),
        native<&Stream::endianSet>(methods::zephyl_media_InputMediaStream_endian_set),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_media_InputMediaStream>>(methods::InputMediaStream_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_InputMediaStream_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_InputMediaStream_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&Stream::createInstance>, razuvez::ClassClosure,
                                       Stream>(classes::zephyl_media_InputMediaStream),
    }};

} // namespace

} // namespace coreplayer::api

// The script half of ByteArray and CompressionAlgorithm: the initialisers,
// the compression forwarders, toString; and the registration of the classes.

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/builtins/bytes/ByteArrayClass.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

Atom byteArrayConstructor(ByteArrayObject* self, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    return undefinedAtom;
}

Atom byteArrayClassInit(ClassClosure* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    PrototypeFunctions prototype(frame, self);
    prototype.store("toJSON", builtin::methods::zephyl_utils_ByteArray_closure_toJSON);
    prototype.hideAll();
    return undefinedAtom;
}

Atom prototypeToJSON(Atom, String*, MethodEnv* env)
{
    CompiledFrame frame(env);
    return frame.toAtom(frame.core()->internLatin1("ByteArray"));
}

void compress(ByteArrayObject* self, String* algorithm, MethodEnv* env)
{
    ByteArrayClass::compress(self, algorithm, env);
}

void uncompress(ByteArrayObject* self, String* algorithm, MethodEnv* env)
{
    ByteArrayClass::uncompress(self, algorithm, env);
}

void deflate(ByteArrayObject* self, MethodEnv* env)
{
    ByteArrayClass::compress(self, env->core()->internLatin1("deflate"), env);
}

void inflate(ByteArrayObject* self, MethodEnv* env)
{
    ByteArrayClass::uncompress(self, env->core()->internLatin1("deflate"), env);
}

String* toString(ByteArrayObject* self, MethodEnv* env) { return ByteArrayClass::toString(self, env); }

Atom compressionAlgorithmConstructor(VmObject* self, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    return undefinedAtom;
}

Atom compressionAlgorithmClassInit(ClassClosure* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.initProperty(frame.publicName("ZLIB"), self->toAtom(), frame.toAtom(frame.core()->internLatin1("zlib")));
    frame.initProperty(frame.publicName("DEFLATE"), self->toAtom(),
                       frame.toAtom(frame.core()->internLatin1("deflate")));
    frame.initProperty(frame.publicName("LZMA"), self->toAtom(), frame.toAtom(frame.core()->internLatin1("lzma")));
    return undefinedAtom;
}

namespace methods = builtin::methods;

const builtin::BuiltinBindings kByteArrayBindings{
    {
        builtin::native<&ByteArrayClass::getDefaultObjectEncoding>(
            methods::zephyl_utils_ByteArray_static_defaultObjectEncoding_get),
        builtin::native<&ByteArrayClass::setDefaultObjectEncoding>(
            methods::zephyl_utils_ByteArray_static_defaultObjectEncoding_set),
        builtin::native<&ByteArrayClass::readBytes>(methods::zephyl_utils_ByteArray_readBytes),
        builtin::native<&ByteArrayClass::writeBytes>(methods::zephyl_utils_ByteArray_writeBytes),
        builtin::native<&ByteArrayClass::writeBoolean>(methods::zephyl_utils_ByteArray_writeBoolean),
        builtin::native<&ByteArrayClass::writeByte>(methods::zephyl_utils_ByteArray_writeByte),
        builtin::native<&ByteArrayClass::writeShort>(methods::zephyl_utils_ByteArray_writeShort),
        builtin::native<&ByteArrayClass::writeInt>(methods::zephyl_utils_ByteArray_writeInt),
        builtin::native<&ByteArrayClass::writeUnsignedInt>(methods::zephyl_utils_ByteArray_writeUnsignedInt),
        builtin::native<&ByteArrayClass::writeFloat>(methods::zephyl_utils_ByteArray_writeFloat),
        builtin::native<&ByteArrayClass::writeDouble>(methods::zephyl_utils_ByteArray_writeDouble),
        builtin::native<&ByteArrayClass::writeMultiByte>(methods::zephyl_utils_ByteArray_writeMultiByte),
        builtin::native<&ByteArrayClass::writeUTF>(methods::zephyl_utils_ByteArray_writeUTF),
        builtin::native<&ByteArrayClass::writeUTFBytes>(methods::zephyl_utils_ByteArray_writeUTFBytes),
        builtin::native<&ByteArrayClass::readBoolean>(methods::zephyl_utils_ByteArray_readBoolean),
        builtin::native<&ByteArrayClass::readByte>(methods::zephyl_utils_ByteArray_readByte),
        builtin::native<&ByteArrayClass::readUnsignedByte>(methods::zephyl_utils_ByteArray_readUnsignedByte),
        builtin::native<&ByteArrayClass::readShort>(methods::zephyl_utils_ByteArray_readShort),
        builtin::native<&ByteArrayClass::readUnsignedShort>(methods::zephyl_utils_ByteArray_readUnsignedShort),
        builtin::native<&ByteArrayClass::readInt>(methods::zephyl_utils_ByteArray_readInt),
        builtin::native<&ByteArrayClass::readUnsignedInt>(methods::zephyl_utils_ByteArray_readUnsignedInt),
        builtin::native<&ByteArrayClass::readFloat>(methods::zephyl_utils_ByteArray_readFloat),
        builtin::native<&ByteArrayClass::readDouble>(methods::zephyl_utils_ByteArray_readDouble),
        builtin::native<&ByteArrayClass::readMultiByte>(methods::zephyl_utils_ByteArray_readMultiByte),
        builtin::native<&ByteArrayClass::readUTF>(methods::zephyl_utils_ByteArray_readUTF),
        builtin::native<&ByteArrayClass::readUTFBytes>(methods::zephyl_utils_ByteArray_readUTFBytes),
        builtin::native<&ByteArrayClass::getLength>(methods::zephyl_utils_ByteArray_length_get),
        builtin::native<&ByteArrayClass::setLength>(methods::zephyl_utils_ByteArray_length_set),
        builtin::native<&ByteArrayClass::writeObject>(methods::zephyl_utils_ByteArray_writeObject),
        builtin::native<&ByteArrayClass::readObject>(methods::zephyl_utils_ByteArray_readObject),
        builtin::native<&ByteArrayClass::compress>(methods::zephyl_utils_ByteArray_private__compress),
        builtin::native<&ByteArrayClass::uncompress>(methods::zephyl_utils_ByteArray_private__uncompress),
        builtin::native<&ByteArrayClass::getBytesAvailable>(methods::zephyl_utils_ByteArray_bytesAvailable_get),
        builtin::native<&ByteArrayClass::getPosition>(methods::zephyl_utils_ByteArray_position_get),
        builtin::native<&ByteArrayClass::setPosition>(methods::zephyl_utils_ByteArray_position_set),
        builtin::native<&ByteArrayClass::getObjectEncoding>(methods::zephyl_utils_ByteArray_objectEncoding_get),
        builtin::native<&ByteArrayClass::setObjectEncoding>(methods::zephyl_utils_ByteArray_objectEncoding_set),
        builtin::native<&ByteArrayClass::getEndian>(methods::zephyl_utils_ByteArray_endian_get),
        builtin::native<&ByteArrayClass::setEndian>(methods::zephyl_utils_ByteArray_endian_set),
        builtin::native<&ByteArrayClass::clear>(methods::zephyl_utils_ByteArray_clear),
        builtin::native<&ByteArrayClass::toString>(methods::zephyl_utils_ByteArray_private__toString),
        builtin::native<&ByteArrayClass::getShareable>(methods::zephyl_utils_ByteArray_shareable_get),
        builtin::native<&ByteArrayClass::setShareable>(methods::zephyl_utils_ByteArray_shareable_set),
        builtin::native<&ByteArrayClass::atomicCompareAndSwapIntAt>(
            methods::zephyl_utils_ByteArray_atomicCompareAndSwapIntAt),
        builtin::native<&ByteArrayClass::atomicCompareAndSwapLength>(
            methods::zephyl_utils_ByteArray_atomicCompareAndSwapLength),
    },
    {
        builtin::compiled<&byteArrayConstructor>(methods::zephyl_utils_ByteArray_iinit),
        builtin::compiled<&byteArrayClassInit>(methods::zephyl_utils_ByteArray_cinit),
        builtin::compiled<&compress>(methods::zephyl_utils_ByteArray_compress),
        builtin::compiled<&uncompress>(methods::zephyl_utils_ByteArray_uncompress),
        builtin::compiled<&deflate>(methods::zephyl_utils_ByteArray_deflate),
        builtin::compiled<&inflate>(methods::zephyl_utils_ByteArray_inflate),
        builtin::compiled<&toString>(methods::zephyl_utils_ByteArray_toString),
        builtin::compiled<&prototypeToJSON>(methods::zephyl_utils_ByteArray_closure_toJSON),
        builtin::compiled<&compressionAlgorithmConstructor>(methods::zephyl_utils_CompressionAlgorithm_iinit),
        builtin::compiled<&compressionAlgorithmClassInit>(methods::zephyl_utils_CompressionAlgorithm_cinit),
    },
    {builtin::classBinding<&ByteArrayClass::createClass, ByteArrayClass, ByteArrayObject>(
        builtin::classes::zephyl_utils_ByteArray)},
};

} // namespace

} // namespace razuvez

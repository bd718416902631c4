// The script half of the object streams and of ObjectEncoding: their
// initialisers; and the registration of their natives and classes.

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ObjectEncodingClass.h"
#include "vm/builtins/bytes/ObjectStreamClass.h"
#include "vm/builtins/bytes/ObjectStreamObject.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

// Serves as the instance initialiser of ObjectInput, ObjectOutput, DynamicPropertyOutput and
// ObjectEncoding alike, because none of them has anything to set up beyond its base. It takes a
// plain VmObject for that reason: the native fields of a stream object start as null and are
// filled by its bind methods, not here. State added to just one of the four classes would need an
// initialiser of its own.
Atom objectConstructor(VmObject* self, MethodEnv* env)
{
    // The method environment is passed along with the object, so the base is chosen by the
    // initialiser that is running and not by the object alone.
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    return undefinedAtom;
}

// Runs with the class object itself as self, so the three constants become properties of the class
// and not of its instances. DEFAULT is stored as its own integer, 3, and not as a link to AMF3, so
// a change to one leaves the other as it was.
Atom objectEncodingClassInit(ClassClosure* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Every name is looked up through the frame, which therefore has to be built from the
    // environment first. The numbers go in as integer atoms, the form in which script reads them
    // back.
    frame.initProperty(frame.publicName("AMF0"), self->toAtom(), intAtom(0));
    frame.initProperty(frame.publicName("AMF3"), self->toAtom(), intAtom(3));
    frame.initProperty(frame.publicName("DEFAULT"), self->toAtom(), intAtom(3));
    return undefinedAtom;
}

// Starts from the usual class binding and then enlarges it, since the class object of
// ObjectEncoding needs kSlotAreaSize more than classBinding accounts for. This is done in a
// function because the table below takes finished bindings.
NativeClassBinding objectEncodingClassBinding()
{
    // No instance type is named, unlike for the stream classes in the table, which pass
    // ObjectStreamObject as a third argument.
    NativeClassBinding binding = builtin::classBinding<&ObjectEncodingClass::createClass, ObjectEncodingClass>(
        builtin::classes::zephyl_net_ObjectEncoding);
    // The cast brings the sum back to 16 bits, so the class size and the slot area together must
    // stay within 65535; a sum of 65540 would be stored as 4. The growth is applied to a local
    // copy, once for each call.
    binding.classSize = uint16_t(binding.classSize + ObjectEncodingClass::kSlotAreaSize);
    return binding;
}

namespace methods = builtin::methods;
namespace classes = builtin::classes;

// Holds three lists in a fixed order: natives, compiled initialisers, then class bindings. Each
// entry carries its own index constant, so a function must stand beside the constant of the script
// method it implements. The encoding and endian accessors come in separate input and output
// versions, as both classes have properties of those names. The three stream classes share one
// class type, one instance type and one createClass, and differ only in class index. The table is
// built during static initialisation, which is also when objectEncodingClassBinding runs.
const builtin::BuiltinBindings kObjectStreamBindings{
    {
        builtin::native<&ObjectStreamClass::readBytes>(methods::zephyl_utils_ObjectInput_readBytes),
        builtin::native<&ObjectStreamClass::readBoolean>(methods::zephyl_utils_ObjectInput_readBoolean),
        builtin::native<&ObjectStreamClass::readByte>(methods::zephyl_utils_ObjectInput_readByte),
        builtin::native<&ObjectStreamClass::readUnsignedByte>(methods::zephyl_utils_ObjectInput_readUnsignedByte),
        builtin::native<&ObjectStreamClass::readShort>(methods::zephyl_utils_ObjectInput_readShort),
        builtin::native<&ObjectStreamClass::readUnsignedShort>(methods::zephyl_utils_ObjectInput_readUnsignedShort),
        builtin::native<&ObjectStreamClass::readInt>(methods::zephyl_utils_ObjectInput_readInt),
        builtin::native<&ObjectStreamClass::readUnsignedInt>(methods::zephyl_utils_ObjectInput_readUnsignedInt),
        builtin::native<&ObjectStreamClass::readFloat>(methods::zephyl_utils_ObjectInput_readFloat),
        builtin::native<&ObjectStreamClass::readDouble>(methods::zephyl_utils_ObjectInput_readDouble),
        builtin::native<&ObjectStreamClass::readMultiByte>(methods::zephyl_utils_ObjectInput_readMultiByte),
        builtin::native<&ObjectStreamClass::readUTF>(methods::zephyl_utils_ObjectInput_readUTF),
        builtin::native<&ObjectStreamClass::readUTFBytes>(methods::zephyl_utils_ObjectInput_readUTFBytes),
        builtin::native<&ObjectStreamClass::getBytesAvailable>(methods::zephyl_utils_ObjectInput_bytesAvailable_get),
        builtin::native<&ObjectStreamClass::readObject>(methods::zephyl_utils_ObjectInput_readObject),
        builtin::native<&ObjectStreamClass::getInputObjectEncoding>(methods::zephyl_utils_ObjectInput_objectEncoding_get),
        builtin::native<&ObjectStreamClass::setInputObjectEncoding>(methods::zephyl_utils_ObjectInput_objectEncoding_set),
        builtin::native<&ObjectStreamClass::getInputEndian>(methods::zephyl_utils_ObjectInput_endian_get),
        builtin::native<&ObjectStreamClass::setInputEndian>(methods::zephyl_utils_ObjectInput_endian_set),
        builtin::native<&ObjectStreamClass::writeBytes>(methods::zephyl_utils_ObjectOutput_writeBytes),
        builtin::native<&ObjectStreamClass::writeBoolean>(methods::zephyl_utils_ObjectOutput_writeBoolean),
        builtin::native<&ObjectStreamClass::writeByte>(methods::zephyl_utils_ObjectOutput_writeByte),
        builtin::native<&ObjectStreamClass::writeShort>(methods::zephyl_utils_ObjectOutput_writeShort),
        builtin::native<&ObjectStreamClass::writeInt>(methods::zephyl_utils_ObjectOutput_writeInt),
        builtin::native<&ObjectStreamClass::writeUnsignedInt>(methods::zephyl_utils_ObjectOutput_writeUnsignedInt),
        builtin::native<&ObjectStreamClass::writeFloat>(methods::zephyl_utils_ObjectOutput_writeFloat),
        builtin::native<&ObjectStreamClass::writeDouble>(methods::zephyl_utils_ObjectOutput_writeDouble),
        builtin::native<&ObjectStreamClass::writeMultiByte>(methods::zephyl_utils_ObjectOutput_writeMultiByte),
        builtin::native<&ObjectStreamClass::writeUTF>(methods::zephyl_utils_ObjectOutput_writeUTF),
        builtin::native<&ObjectStreamClass::writeUTFBytes>(methods::zephyl_utils_ObjectOutput_writeUTFBytes),
        builtin::native<&ObjectStreamClass::writeObject>(methods::zephyl_utils_ObjectOutput_writeObject),
        builtin::native<&ObjectStreamClass::getOutputObjectEncoding>(methods::zephyl_utils_ObjectOutput_objectEncoding_get),
        builtin::native<&ObjectStreamClass::setOutputObjectEncoding>(methods::zephyl_utils_ObjectOutput_objectEncoding_set),
        builtin::native<&ObjectStreamClass::getOutputEndian>(methods::zephyl_utils_ObjectOutput_endian_get),
        builtin::native<&ObjectStreamClass::setOutputEndian>(methods::zephyl_utils_ObjectOutput_endian_set),
        builtin::native<&ObjectStreamClass::writeDynamicProperty>(
            methods::zephyl_net_DynamicPropertyOutput_writeDynamicProperty),
        builtin::native<&ObjectEncodingClass::getDynamicPropertyWriter>(
            methods::zephyl_net_ObjectEncoding_static_dynamicPropertyWriter_get),
        builtin::native<&ObjectEncodingClass::setDynamicPropertyWriter>(
            methods::zephyl_net_ObjectEncoding_static_dynamicPropertyWriter_set),
    },
    {
        builtin::compiled<&objectConstructor>(methods::zephyl_utils_ObjectInput_iinit),
        builtin::compiled<&objectConstructor>(methods::zephyl_utils_ObjectOutput_iinit),
        builtin::compiled<&objectConstructor>(methods::zephyl_net_DynamicPropertyOutput_iinit),
        builtin::compiled<&objectConstructor>(methods::zephyl_net_ObjectEncoding_iinit),
        builtin::compiled<&objectEncodingClassInit>(methods::zephyl_net_ObjectEncoding_cinit),
    },
    {
        builtin::classBinding<&ObjectStreamClass::createClass, ObjectStreamClass, ObjectStreamObject>(
            classes::zephyl_utils_ObjectInput),
        builtin::classBinding<&ObjectStreamClass::createClass, ObjectStreamClass, ObjectStreamObject>(
            classes::zephyl_utils_ObjectOutput),
        builtin::classBinding<&ObjectStreamClass::createClass, ObjectStreamClass, ObjectStreamObject>(
            classes::zephyl_net_DynamicPropertyOutput),
        objectEncodingClassBinding(),
    },
};

} // namespace

} // namespace razuvez

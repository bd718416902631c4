// The script half of URLStream: its constructor and the bindings of its
// natives, which read the load's bytes through the native part's reader.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/URLStreamObject.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// Script's constructor takes no arguments and sets nothing in the native part. The native object
// exists before this runs, because the class binding at the end of the table creates it through
// createInstance, so self is already a URLStreamObject here.
Atom urlStreamInstanceInit(URLStreamObject* self, razuvez::MethodEnv* env)
{
    // The empty braces are the argument list: the superclass constructor is run with none.
    constructSuper(env, self->toAtom(), {});
    return razuvez::undefinedAtom;
}

// The table has three groups: natives that go straight to URLStreamObject members, functions that
// stand in for script method bodies, and the class binding. Each entry pairs a function with a
// method index, so a wrong pairing such as readShort under the readUnsignedShort index would give
// script the wrong reader. A property has one entry for each accessor: position, endian and
// objectEncoding have a getter and a setter, while bytesAvailable, connected, diskCacheEnabled and
// length have a getter alone. The class binding makes new instances URLStreamObjects, which the
// self parameter of these functions relies on.
const ApiBindings kURLStreamBindings{
    {
        native<&URLStreamObject::loadRequest>(methods::zephyl_net_URLStream_load),
        native<&URLStreamObject::readBytes>(methods::zephyl_net_URLStream_readBytes),
        native<&URLStreamObject::readBoolean>(methods::zephyl_net_URLStream_readBoolean),
        native<&URLStreamObject::readByte>(methods::zephyl_net_URLStream_readByte),
        native<&URLStreamObject::readUnsignedByte>(methods::zephyl_net_URLStream_readUnsignedByte),
        native<&URLStreamObject::readShort>(methods::zephyl_net_URLStream_readShort),
        native<&URLStreamObject::readUnsignedShort>(methods::zephyl_net_URLStream_readUnsignedShort),
        native<&URLStreamObject::readInt>(methods::zephyl_net_URLStream_readInt),
        native<&URLStreamObject::readUnsignedInt>(methods::zephyl_net_URLStream_readUnsignedInt),
        native<&URLStreamObject::readFloat>(methods::zephyl_net_URLStream_readFloat),
        native<&URLStreamObject::readDouble>(methods::zephyl_net_URLStream_readDouble),
        native<&URLStreamObject::readMultiByte>(methods::zephyl_net_URLStream_readMultiByte),
        native<&URLStreamObject::readUTF>(methods::zephyl_net_URLStream_readUTF),
        native<&URLStreamObject::readUTFBytes>(methods::zephyl_net_URLStream_readUTFBytes),
        native<&URLStreamObject::bytesAvailable>(methods::zephyl_net_URLStream_bytesAvailable_get),
        native<&URLStreamObject::readObject>(methods::zephyl_net_URLStream_readObject),
        native<&URLStreamObject::objectEncodingGet>(methods::zephyl_net_URLStream_objectEncoding_get),
        native<&URLStreamObject::objectEncodingSet>(methods::zephyl_net_URLStream_objectEncoding_set),
        native<&URLStreamObject::endianGet>(methods::zephyl_net_URLStream_endian_get),
        native<&URLStreamObject::endianSet>(methods::zephyl_net_URLStream_endian_set),
        native<&URLStreamObject::connected>(methods::zephyl_net_URLStream_connected_get),
        native<&URLStreamObject::close>(methods::zephyl_net_URLStream_close),
        native<&URLStreamObject::diskCacheEnabled>(methods::zephyl_net_URLStream_diskCacheEnabled_get),
        native<&URLStreamObject::position>(methods::zephyl_net_URLStream_position_get),
        native<&URLStreamObject::setPosition>(methods::zephyl_net_URLStream_position_set),
        native<&URLStreamObject::length>(methods::zephyl_net_URLStream_length_get),
        native<&URLStreamObject::stop>(methods::zephyl_net_URLStream_stop),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_net_URLStream>>(methods::URLStream_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_URLStream_cinit),
        compiled<&urlStreamInstanceInit>(methods::zephyl_net_URLStream_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&URLStreamObject::createInstance>,
                                       razuvez::ClassClosure, URLStreamObject>(classes::zephyl_net_URLStream),
    }};

} // namespace

} // namespace coreplayer::api

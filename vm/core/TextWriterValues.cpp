// The writer's forms of atoms, objects, traits and methods.

#include "vm/abc/Traits.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/core/TextWriter.h"
#include "vm/core/VmObject.h"

namespace razuvez {

TextWriter& TextWriter::writeValue(Atom value)
{
    // Comes before the switch because a null can also carry the string or namespace kind, and the
    // string case calls through its pointer without a test of its own.
    if (isNull(value))
        return writeString("null");
    switch (atomKind(value)) {
    case kObjectType:
        return writeObject(atomObject(value));
    case kStringType:
        writeChar('"');
        atomString(value)->writeTo(*this);
        return writeChar('"');
    case kNamespaceType:
        return writeNamespace(atomNamespace(value));
    // The kind alone decides here: the atom's value is not looked at.
    case kSpecialType:
        return writeString("undefined");
    case kBooleanType:
        return writeString(atomBoolean(value) ? "true" : "false");
    case kIntptrType:
        return writeInt64(atomInt(value));
    // What no case above has claimed is read as a double.
    default:
        return writeDouble(atomDouble(value));
    }
}

TextWriter& TextWriter::writeObject(const VmObject* object)
{
    if (!object)
        return writeString("null");
    // The object writes straight into this writer, so what it prints lands between the caller's
    // earlier and later output.
    object->debugFormat(*this);
    return *this;
}

TextWriter& TextWriter::writeTraitsName(const Traits* traits)
{
    if (!traits)
        return writeString("*");
    traits->print(*this);
    return *this;
}

TextWriter& TextWriter::writeMethod(MethodInfo* method)
{
    if (!method)
        return writeString("null");
    method->print(*this);
    return *this;
}

} // namespace razuvez

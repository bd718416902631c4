// The display strings that error messages take as arguments: a value, a
// multiname and a class name, each written into a string buffer and made into
// one String.

#include "vm/abc/Traits.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace razuvez {

namespace {

void writeAtom(TextWriter& writer, Atom a)
{
    // Null words may have a pointer tag, so they are written before the switch follows one.
    if (isNull(a)) {
        writer.writeString("null");
        return;
    }
    switch (atomKind(a)) {
    case kObjectType:
        atomObject(a)->debugFormat(writer);
        return;
    case kStringType:
        // The quotes tell the string "1" from the number 1 in a message.
        writer.writeChar('"');
        atomString(a)->writeTo(writer);
        writer.writeChar('"');
        return;
    case kNamespaceType:
        writer.writeNamespace(atomNamespace(a));
        return;
    case kSpecialType:
        writer.writeString("undefined");
        return;
    case kBooleanType:
        writer.writeString(atomBoolean(a) ? "true" : "false");
        return;
    case kIntptrType:
        writer.writeInt64(atomInt(a));
        return;
    default:
        writer.writeDouble(atomDouble(a));
        return;
    }
}

// Looks at the direct base only: the traits of a class object derive straight from the builtin
// Class.
bool isClassObjectTraits(const Traits* t) { return t->base() && t->base()->builtinType() == BuiltinType::Class; }

void writeTraitsName(TextWriter& writer, const Traits* t)
{
    // The name is taken from the traits of the instances, with "class " in front to tell the class
    // object from an instance of it.
    if (isClassObjectTraits(t) && t->instanceTraits()) {
        writer.writeString("class ");
        t = t->instanceTraits();
    }
    const Namespace* ns = t->ns();
    // A missing or empty namespace URI is left out along with its dot, so a class without a
    // package shows as a bare name.
    if (ns && ns->uri() && !ns->uri()->isEmpty()) {
        ns->uri()->writeTo(writer);
        writer.writeChar('.');
    }
    writer.writeStringOrNull(t->name());
}

} // namespace

String* VmCore::describeAtom(Atom a)
{
    StringOutputBuffer buffer(m_gc);
    TextWriter writer(&buffer);
    writeAtom(writer, a);
    return newStringFromUtf8(buffer.text(), buffer.length());
}

String* VmCore::formatMultiname(const Multiname* name)
{
    // A missing name gives an empty string, so the result can go straight into a message.
    if (!name)
        return emptyString();
    StringOutputBuffer buffer(m_gc);
    TextWriter writer(&buffer);
    name->print(writer, Multiname::kPrintShort);
    return newStringFromUtf8(buffer.text(), buffer.length());
}

String* VmCore::formatTraitsName(const Traits* traits)
{
    // Null traits stand for the untyped case, which atomIsOfType treats as accepting every value.
    if (!traits)
        return internCString("*");
    StringOutputBuffer buffer(m_gc);
    TextWriter writer(&buffer);
    writeTraitsName(writer, traits);
    return newStringFromUtf8(buffer.text(), buffer.length());
}

} // namespace razuvez

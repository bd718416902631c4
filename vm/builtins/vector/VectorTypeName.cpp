/*
 * Prints the element's name into one buffer, trims it and wraps it in a second buffer whose text
 * is interned, so asking twice for one element type gives the same string.
 */
#include "vm/builtins/vector/VectorTypeName.h"

#include "vm/abc/Traits.h"
#include "vm/core/Namespace.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"
#include "vm/core/VmCore.h"

namespace razuvez {

String* makeVectorTypeName(VmCore* core, Traits* elementTraits)
{
    // Class traits print with a trailing "$"; the type is named after its instances.
    StringOutputBuffer element(core->gc());
    TextWriter elementWriter(&element);
    elementTraits->print(elementWriter);
    int32_t elementLength = element.length();
    // Only the length shrinks, the buffer keeps its text: "Foo$" has length 4 and is copied as 3
    // characters, giving "Vector.<Foo>".
    if (elementLength > 0 && element.text()[elementLength - 1] == '$')
        --elementLength;

    StringOutputBuffer buffer(core->gc());
    TextWriter writer(&buffer);
    writer.writeString("Vector.<");
    const Namespace* ns = elementTraits->ns();
    if (ns && ns->isPrivate())
        writer.writeString("_PrivateNS_").writeInt(elementTraits->namespaceIndex());
    writer.writeChars(element.text(), size_t(elementLength)).writeChar('>');
    return core->internUtf8(buffer.text(), buffer.length());
}

} // namespace razuvez

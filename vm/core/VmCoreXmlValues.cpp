// The VM's view of XML values: their markup and their nodes.

#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace razuvez {

String* VmCore::toXMLString(Atom a)
{
    if (isNull(a))
        return coreStrings().nullText();
    if (a == undefinedAtom)
        return coreStrings().undefinedText();
    // These values skip the escaping below, since their text holds no markup characters.
    if (isBooleanAtom(a) || isNumberAtom(a))
        return convertToString(a);
    if (XmlObject* xml = XmlObject::fromAtom(a))
        return xml->toXMLString();
    if (XmlListObject* list = XmlListObject::fromAtom(a))
        return list->toXMLString();
    // Whatever is left is treated as plain text, so a string such as "a<b" has its markup
    // characters escaped.
    return escapeElementValue(convertToString(a), true);
}

XmlNode* VmCore::atomToXMLNode(Atom a)
{
    // Only XmlObject is tried, so a null result means that the value did not yield one.
    const XmlObject* xml = XmlObject::fromAtom(a);
    return xml ? xml->getNode() : nullptr;
}

} // namespace razuvez

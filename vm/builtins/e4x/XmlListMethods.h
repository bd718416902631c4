#pragma once

// The native methods of XMLList. The methods that need exactly one item
// apply the XML method to it (TypeError 1086 naming the method otherwise);
// the others work on the whole list, gathering the element items' results.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class ArrayObject;
class MethodEnv;
class String;
class XmlListObject;
class XmlObject;

class XmlListMethods {
public:
    // ---- One item -------------------------------------------------------------------
    static XmlObject* addNamespace(XmlListObject* self, Atom ns, MethodEnv* env);
    static XmlObject* appendChild(XmlListObject* self, Atom child, MethodEnv* env);
    static int32_t childIndex(XmlListObject* self, MethodEnv* env);
    static ArrayObject* inScopeNamespaces(XmlListObject* self, MethodEnv* env);
    static Atom insertChildAfter(XmlListObject* self, Atom child1, Atom child2, MethodEnv* env);
    static Atom insertChildBefore(XmlListObject* self, Atom child1, Atom child2, MethodEnv* env);
    static Atom name(XmlListObject* self, MethodEnv* env);
    static Atom _namespace(XmlListObject* self, Atom prefix, int32_t argc, MethodEnv* env);
    static Atom localName(XmlListObject* self, MethodEnv* env);
    static ArrayObject* namespaceDeclarations(XmlListObject* self, MethodEnv* env);
    static String* nodeKind(XmlListObject* self, MethodEnv* env);
    static XmlObject* prependChild(XmlListObject* self, Atom value, MethodEnv* env);
    static XmlObject* removeNamespace(XmlListObject* self, Atom ns, MethodEnv* env);
    static XmlObject* replace(XmlListObject* self, Atom name, Atom value, MethodEnv* env);
    static XmlObject* setChildren(XmlListObject* self, Atom value, MethodEnv* env);
    static void setLocalName(XmlListObject* self, Atom name, MethodEnv* env);
    static void setName(XmlListObject* self, Atom name, MethodEnv* env);
    static void setNamespace(XmlListObject* self, Atom ns, MethodEnv* env);

    // ---- The whole list -----------------------------------------------------------------
    static String* toString(XmlListObject* self, MethodEnv* env);
    // The items' markups one line apart, whatever the settings.
    static String* toXMLString(XmlListObject* self, MethodEnv* env);
    static bool hasOwnProperty(XmlListObject* self, Atom name, MethodEnv* env);
    // Any number from 0 up to the length, fractions included.
    static bool propertyIsEnumerable(XmlListObject* self, Atom name, MethodEnv* env);
    static XmlListObject* attribute(XmlListObject* self, Atom name, MethodEnv* env);
    static XmlListObject* attributes(XmlListObject* self, MethodEnv* env);
    static XmlListObject* child(XmlListObject* self, Atom name, MethodEnv* env);
    static XmlListObject* children(XmlListObject* self, MethodEnv* env);
    static XmlListObject* comments(XmlListObject* self, MethodEnv* env);
    static bool contains(XmlListObject* self, Atom value, MethodEnv* env);
    static XmlListObject* copy(XmlListObject* self, MethodEnv* env);
    static XmlListObject* descendants(XmlListObject* self, Atom name, MethodEnv* env);
    static XmlListObject* elements(XmlListObject* self, Atom name, MethodEnv* env);
    static bool hasComplexContent(XmlListObject* self, MethodEnv* env);
    static bool hasSimpleContent(XmlListObject* self, MethodEnv* env);
    static int32_t length(XmlListObject* self, MethodEnv* env);
    // Adjacent texts merge; empty texts leave the list (and their parent).
    static XmlListObject* normalize(XmlListObject* self, MethodEnv* env);
    // The parent all items share; undefined for none or several.
    static Atom parent(XmlListObject* self, MethodEnv* env);
    static XmlListObject* processingInstructions(XmlListObject* self, Atom name, MethodEnv* env);
    static XmlListObject* text(XmlListObject* self, MethodEnv* env);
};

} // namespace razuvez

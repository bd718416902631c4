#pragma once

// The native methods of XML: what scripts call on XML values, each working
// on the node the receiving object stands for, and the static accessors of
// the XML settings.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class ArrayObject;
class MethodEnv;
class String;
class VmObject;
class XmlClass;
class XmlListObject;
class XmlObject;

class XmlMethods {
public:
    // ---- Settings -------------------------------------------------------------------
    static bool getIgnoreComments(XmlClass* self, MethodEnv* env);
    static void setIgnoreComments(XmlClass* self, bool on, MethodEnv* env);
    static bool getIgnoreProcessingInstructions(XmlClass* self, MethodEnv* env);
    static void setIgnoreProcessingInstructions(XmlClass* self, bool on, MethodEnv* env);
    static bool getIgnoreWhitespace(XmlClass* self, MethodEnv* env);
    static void setIgnoreWhitespace(XmlClass* self, bool on, MethodEnv* env);
    static bool getPrettyPrinting(XmlClass* self, MethodEnv* env);
    static void setPrettyPrinting(XmlClass* self, bool on, MethodEnv* env);
    static int32_t getPrettyIndent(XmlClass* self, MethodEnv* env);
    static void setPrettyIndent(XmlClass* self, int32_t indent, MethodEnv* env);

    // ---- Instance methods -----------------------------------------------------------
    static String* toString(XmlObject* self, MethodEnv* env);
    // TypeError 1010 for null and undefined.
    static bool hasOwnProperty(XmlObject* self, Atom name, MethodEnv* env);
    // Only "0" is enumerable.
    static bool propertyIsEnumerable(XmlObject* self, Atom name, MethodEnv* env);
    static XmlObject* addNamespace(XmlObject* self, Atom ns, MethodEnv* env);
    static XmlObject* appendChild(XmlObject* self, Atom child, MethodEnv* env);
    static XmlListObject* attribute(XmlObject* self, Atom name, MethodEnv* env);
    static XmlListObject* attributes(XmlObject* self, MethodEnv* env);
    // An index picks one child; any other name reads the children of that name.
    static XmlListObject* child(XmlObject* self, Atom name, MethodEnv* env);
    static int32_t childIndex(XmlObject* self, MethodEnv* env);
    static XmlListObject* children(XmlObject* self, MethodEnv* env);
    static XmlListObject* comments(XmlObject* self, MethodEnv* env);
    static bool contains(XmlObject* self, Atom value, MethodEnv* env);
    static XmlObject* copy(XmlObject* self, MethodEnv* env);
    static XmlListObject* descendants(XmlObject* self, Atom name, MethodEnv* env);
    static XmlListObject* elements(XmlObject* self, Atom name, MethodEnv* env);
    static bool hasComplexContent(XmlObject* self, MethodEnv* env);
    static bool hasSimpleContent(XmlObject* self, MethodEnv* env);
    static ArrayObject* inScopeNamespaces(XmlObject* self, MethodEnv* env);
    // Undefined when nothing was inserted.
    static Atom insertChildAfter(XmlObject* self, Atom child1, Atom child2, MethodEnv* env);
    static Atom insertChildBefore(XmlObject* self, Atom child1, Atom child2, MethodEnv* env);
    static Atom localName(XmlObject* self, MethodEnv* env);
    static Atom name(XmlObject* self, MethodEnv* env);
    // argc 0: the namespace of the node's own name; else the in-scope
    // namespace of the prefix, undefined when none.
    static Atom _namespace(XmlObject* self, Atom prefix, int32_t argc, MethodEnv* env);
    static ArrayObject* namespaceDeclarations(XmlObject* self, MethodEnv* env);
    static String* nodeKind(XmlObject* self, MethodEnv* env);
    static XmlObject* normalize(XmlObject* self, MethodEnv* env);
    static Atom parent(XmlObject* self, MethodEnv* env);
    static XmlListObject* processingInstructions(XmlObject* self, Atom name, MethodEnv* env);
    static XmlObject* prependChild(XmlObject* self, Atom value, MethodEnv* env);
    static XmlObject* removeNamespace(XmlObject* self, Atom ns, MethodEnv* env);
    static XmlObject* replace(XmlObject* self, Atom name, Atom value, MethodEnv* env);
    static XmlObject* setChildren(XmlObject* self, Atom value, MethodEnv* env);
    // TypeError 1117 for a name that is not an XML name.
    static void setLocalName(XmlObject* self, Atom name, MethodEnv* env);
    static void setName(XmlObject* self, Atom name, MethodEnv* env);
    static void setNamespace(XmlObject* self, Atom ns, MethodEnv* env);
    static XmlListObject* text(XmlObject* self, MethodEnv* env);
    static String* toXMLString(XmlObject* self, MethodEnv* env);
    static VmObject* notification(XmlObject* self, MethodEnv* env);
    // ArgumentError 1508 naming "f" for a value that is neither null nor a function.
    static Atom setNotification(XmlObject* self, Atom f, MethodEnv* env);

    // What appendChild and the insertions take: markup and text become XML
    // unless the running code's bit 0 keeps values as they are.
    static Atom prepareChildValue(XmlObject* self, Atom value);
};

} // namespace razuvez

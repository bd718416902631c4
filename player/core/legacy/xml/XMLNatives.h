#pragma once

// The dispatchers of class 253 ("XMLNode" and "XML"): the node methods
// (0 to 8), the document methods (9 to 12) and the LoadVars constructor
// (13), and the accessor dispatchers of node and document objects, whose
// getters have even indexes and setters odd ones.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;
class ScriptObject;

class XMLNatives {
public:
    enum Method : int {
        kNodeConstructor = 0,
        kCloneNode = 1,
        kRemoveNode = 2,
        kInsertBefore = 3,
        kAppendChild = 4,
        kHasChildNodes = 5,
        kToString = 6,
        kGetNamespaceForPrefix = 7,
        kGetPrefixForNamespace = 8,
        kDocumentConstructor = 9,
        kCreateElement = 10,
        kCreateTextNode = 11,
        kParseXML = 12,
        kLoadVarsConstructor = 13,
    };
    static constexpr uint8_t kLoadVarsKind = 25;

    static void dispatch(NativeCallInfo* call);
    static void nodeAccessor(NativeCallInfo* call);
    static void documentAccessor(NativeCallInfo* call);
    // The accessor lists on the object's prototype, once per prototype.
    static void installNodeMembers(ScriptObject* object);
    static void installDocumentMembers(ScriptObject* object);
};

} // namespace coreplayer

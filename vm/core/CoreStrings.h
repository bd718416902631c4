#pragma once

// The interned strings that the VM compares names with and that the string
// operations and conversions answer with instead of allocating: the constant
// names, the worker-state names, the empty string and the 128 one-character
// strings of the codes below 128. A member of the core, so the core's root
// keeps them reachable; the intern table's counted references keep them out
// of the zero-count table ("<anonymous>", which is not interned, holds a
// count of its own).

#include <cstdint>

namespace TVgc {
class GC;
}

namespace razuvez {

class String;
class StringInternTable;

class CoreStrings {
public:
    static constexpr char16_t kOneCharLimit = 128;

    // In the order of interning.
    enum Name : int32_t {
        kConstructor, // "constructor"
        kUndefined, // "undefined"
        kNull, // "null"
        kTrue, // "true"
        kFalse, // "false"
        kToString, // "toString"
        kToLocaleString, // "toLocaleString"
        kValueOf, // "valueOf"
        kValue, // "value"
        kLength, // "length"
        kObject, // "object"
        kBoolean, // "boolean"
        kVoid, // "void"
        kNumber, // "number"
        kString, // "string"
        kXml, // "xml"
        kFunction, // "function"
        kGlobal, // "global"
        kCallee, // "callee"
        kUri, // "uri"
        kPrefix, // "prefix"
        kNeedsDxns, // "NeedsDxns"
        kVersion, // "Version"
        kAnonymous, // "<anonymous>"
        kLittleEndian, // "littleEndian"
        kBigEndian, // "bigEndian"
        kParent, // "parent"
        kAttribute, // "attribute"
        kComment, // "comment"
        kProcessingInstruction, // "processing-instruction"
        kElement, // "element"
        kText, // "text"
        kAttributeAdded, // "attributeAdded"
        kAttributeRemoved, // "attributeRemoved"
        kAttributeChanged, // "attributeChanged"
        kNodeAdded, // "nodeAdded"
        kNodeRemoved, // "nodeRemoved"
        kNodeChanged, // "nodeChanged"
        kNamespaceAdded, // "namespaceAdded"
        kNamespaceRemoved, // "namespaceRemoved"
        kNamespaceSet, // "namespaceSet"
        kNameSet, // "nameSet"
        kTextSet, // "textSet"
        kLocalName, // "localName"
        kIndex, // "index"
        kInput, // "input"
        kEmptyCtor, // "emptyCtor"
        kMath, // "Math"
        kNumberClass, // "Number"
        kAsterisk, // "*"
        kColon, // ":"
        kUnderscore, // "_"
        kXmlNamespaceUri, // "http://www.w3.org/XML/1998/namespace"
        kZero, // "0"
        kClassSuffix, // "Class$"
        kVectorNumber, // "Vector.<Number>"
        kVectorInt, // "Vector.<int>"
        kVectorUint, // "Vector.<uint>"
        kVectorAny, // "Vector.<*>"
        kExecPolicy, // "ExecPolicy"
        kOsr, // "OSR"
        // The worker states.
        kWorkerNone, // "none"
        kWorkerNew, // "new"
        kWorkerCanStart, // "canstart"
        kWorkerStarting, // "starting"
        kWorkerRunning, // "running"
        kWorkerFinishing, // "finishing"
        kWorkerTerminated, // "terminated"
        kWorkerFailed, // "failed"
        kWorkerAborted, // "aborted"
        kWorkerException, // "exception"
        kCount
    };

    CoreStrings(TVgc::GC* gc, StringInternTable& table);
    ~CoreStrings();
    CoreStrings(const CoreStrings&) = delete;
    CoreStrings& operator=(const CoreStrings&) = delete;

    String* get(Name name) const { return m_names[name]; }
    String* empty() const { return m_empty; }
    // Null for units of 128 and above.
    String* oneChar(char16_t unit) const { return unit < kOneCharLimit ? m_oneChar[unit] : nullptr; }
    String* nullText() const { return m_names[kNull]; }
    String* undefinedText() const { return m_names[kUndefined]; }
    String* booleanText(bool value) const { return m_names[value ? kTrue : kFalse]; }

private:
    String* m_names[kCount];
    String* m_oneChar[kOneCharLimit];
    String* m_empty;
};

} // namespace razuvez

#pragma once

// The name record that every property operation takes: a local name (or any
// name) and one namespace or a set of namespaces, with flags for attribute
// names, names and namespaces supplied at run time, and the parameter of a
// type name. A plain record: it holds its name and namespaces uncounted, so
// one that outlives the code using it lives inside a HeapMultiname.

#include <cstdint>

namespace razuvez {

class HeapMultiname;
class Namespace;
class NamespaceSet;
class String;
class TextWriter;

class Multiname {
public:
    // Flag bits: plain words, so that decoders can combine them freely.
    static constexpr uint32_t kAttribute = 0x01;
    static constexpr uint32_t kQualified = 0x02;
    static constexpr uint32_t kRuntimeNamespace = 0x04;
    static constexpr uint32_t kRuntimeName = 0x08;
    static constexpr uint32_t kNamespaceSet = 0x10;
    static constexpr uint32_t kTypeParameter = 0x20;

    enum PrintMode : int32_t {
        kPrintFull = 0,
        kPrintShort = 1,
        kPrintNamespacesOnly = 2,
    };

    Multiname() = default;
    // A qualified name.
    Multiname(Namespace* ns, String* name) : m_name(name), m_namespace(ns), m_flags(kQualified) {}
    // A name looked up in each namespace of the set.
    Multiname(NamespaceSet* set, String* name) : m_name(name), m_namespace(set), m_flags(kNamespaceSet) {}

    // Null for any name.
    String* name() const { return m_name; }
    void setName(String* name) { m_name = name; }

    uint32_t flags() const { return m_flags; }
    // For decoders that build the record from its flags.
    void setFlags(uint32_t flags) { m_flags = flags; }
    bool isAttribute() const { return m_flags & kAttribute; }
    void setAttribute(bool on) { setFlag(kAttribute, on); }
    bool isQualified() const { return m_flags & kQualified; }
    void setQualified(bool on) { setFlag(kQualified, on); }
    bool isRuntimeNamespace() const { return m_flags & kRuntimeNamespace; }
    bool isRuntimeName() const { return m_flags & kRuntimeName; }
    bool isRuntime() const { return m_flags & (kRuntimeNamespace | kRuntimeName); }
    bool hasNamespaceSet() const { return m_flags & kNamespaceSet; }
    bool isParameterized() const { return m_flags & kTypeParameter; }
    // No name and none to come at run time.
    bool isAnyName() const { return !isRuntimeName() && !m_name; }
    // No namespace and none to come at run time.
    bool isAnyNamespace() const { return !(m_flags & (kRuntimeNamespace | kNamespaceSet)) && !m_namespace; }

    // Null when the record holds a set.
    Namespace* singleNamespace() const { return hasNamespaceSet() ? nullptr : static_cast<Namespace*>(m_namespace); }
    // Null when the record holds a single namespace.
    NamespaceSet* namespaceSet() const { return hasNamespaceSet() ? static_cast<NamespaceSet*>(m_namespace) : nullptr; }
    // Clears the set flag.
    void setNamespace(Namespace* ns);
    // Sets the set flag.
    void setNamespaceSet(NamespaceSet* set);
    // The set's member count, or 1 for the single namespace.
    int32_t namespaceCount() const;
    // The single namespace, or member i of the set (null without a set).
    Namespace* namespaceAt(int32_t index = 0) const;
    // The namespace, or the set's public bit.
    bool containsAnyPublicNamespace() const;

    // The index of the type parameter's multiname; sets the flag.
    uint32_t typeParameter() const { return m_typeParameter; }
    void setTypeParameter(uint32_t index);

    // Whether the qualified name q (which may be null) is one of the names
    // this multiname stands for. Names compare by pointer, namespaces by URI
    // and kind, whatever their API versions.
    bool matches(const Multiname* q) const;

    void print(TextWriter& writer, PrintMode mode = kPrintFull) const;

private:
    friend class HeapMultiname;

    void setFlag(uint32_t flag, bool on) { m_flags = on ? m_flags | flag : m_flags & ~flag; }
    void printNameWithAttribute(TextWriter& writer) const;
    void printName(TextWriter& writer) const;
    void printMembers(TextWriter& writer) const;

    String* m_name = nullptr;
    // A Namespace, or a NamespaceSet with kNamespaceSet.
    void* m_namespace = nullptr;
    uint32_t m_flags = 0;
    uint32_t m_typeParameter = 0;
};

} // namespace razuvez

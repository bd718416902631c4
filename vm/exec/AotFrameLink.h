#pragma once

// One record per running compiled (or interpreted) method, on the machine
// stack, chained from the core's head: the VM finds the running method
// environment, the code context and the default XML namespace by walking it.
// A catch cuts the chain back to where its try frame found it, so frames that
// were unwound never pop their links.

#include <cstdint>

namespace razuvez {

class CodeContext;
class MethodEnv;
class Namespace;

class AotFrameLink {
public:
    // Bit 0 of the word: a code context instead of a method environment.
    static constexpr uintptr_t kCodeContextBit = 1;
    // Bit 1: defaultXmlNamespace holds the namespace in force.
    static constexpr uintptr_t kDefaultXmlNamespaceBit = 2;
    static constexpr uintptr_t kTagBits = kCodeContextBit | kDefaultXmlNamespaceBit;

    AotFrameLink* previous = nullptr;
    uintptr_t envOrContext = 0;
    Namespace* defaultXmlNamespace = nullptr;

    static uintptr_t envWord(MethodEnv* env) { return reinterpret_cast<uintptr_t>(env); }
    // A native entry point's link: its context and the namespace in force.
    static uintptr_t contextWord(CodeContext* context)
    {
        return reinterpret_cast<uintptr_t>(context) | kCodeContextBit | kDefaultXmlNamespaceBit;
    }

    // Null for a code-context link.
    MethodEnv* env() const
    {
        return (envOrContext & kCodeContextBit) ? nullptr
                                                : reinterpret_cast<MethodEnv*>(envOrContext & ~kTagBits);
    }
    // Null for a method-environment link.
    CodeContext* codeContext() const
    {
        return (envOrContext & kCodeContextBit) ? reinterpret_cast<CodeContext*>(envOrContext & ~kTagBits)
                                                : nullptr;
    }
    bool hasDefaultXmlNamespace() const { return (envOrContext & kDefaultXmlNamespaceBit) != 0; }
    // What the interpreter's dxns instructions do to their frame's link.
    void setDefaultXmlNamespace(Namespace* ns)
    {
        defaultXmlNamespace = ns;
        envOrContext |= kDefaultXmlNamespaceBit;
    }
};

} // namespace razuvez

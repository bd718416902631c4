#pragma once

// The frame of a compiled method written in C++, so that its body reads like
// the script it stands for:
//
//     Atom exampleMethod(Atom receiver, Atom value, MethodEnv* env)
//     {
//         CompiledFrame frame(env);
//         Atom prototype = frame.getProperty(frame.publicName("prototype"), receiver);
//         return frame.callProperty(frame.name(3), prototype, value);
//     }
//
// The constructor pushes the frame's link on the core's list and the
// destructor pops it. A script exception long-jumps past the destructor: the
// catching try frame cuts the list back, so nothing is left to pop. Values
// that must survive a catch live in the frame's memory (see CompiledTry).
// The scope stack holds what the method pushed with pushScope; newFunction
// and newClass capture it.

#include <cstdint>
#include <initializer_list>

#include "vm/core/Atom.h"
#include "vm/core/Multiname.h"
#include "vm/exec/AotFrameLink.h"
#include "vm/exec/AotHelpers.h"

namespace razuvez {

class MethodEnv;
class PoolObject;
class String;
class Toplevel;
class VmCore;

class CompiledFrame {
public:
    // Enough for the scopes script code pushes: the global object, the
    // bases of a class being defined, a few with and catch scopes.
    static constexpr int32_t kMaxScopes = 16;

    struct Property {
        const char* name;
        Atom value;
    };

    explicit CompiledFrame(MethodEnv* env);
    ~CompiledFrame();
    CompiledFrame(const CompiledFrame&) = delete;
    CompiledFrame& operator=(const CompiledFrame&) = delete;

    AotFrameLink* link() { return &m_link; }
    MethodEnv* env() const { return m_env; }
    VmCore* core() const { return m_core; }
    Toplevel* toplevel() const;
    PoolObject* pool() const;

    // ---- Pool constants and names ----------------------------------------------

    String* string(uint32_t poolIndex) const;
    // The precomputed multiname of the index.
    const Multiname& name(uint32_t multinameIndex) const;
    // The name in the public namespace that the block's own unmarked public
    // names have (every API version's in the builtin and API blocks), as a
    // name of its constant pool would. The interned name points into the
    // text, which must live as long as the core: a literal or a constant table.
    Multiname publicName(const char* text) const;
    // The same name for text made at run time: the interned name keeps a copy.
    Multiname runtimeName(const char* text, int32_t length = -1) const;
    // The name in a package's public namespace as the block's constant pool
    // marks it, e.g. an imported class; both texts must outlive the frame's use.
    Multiname packageName(const char* package, const char* text) const;

    // ---- Scopes --------------------------------------------------------------------

    void pushScope(Atom value);
    void popScope();
    int32_t scopeDepth() const { return m_scopeDepth; }
    Atom scope(int32_t index) const { return m_scopes[index]; }

    // ---- Properties and definitions ------------------------------------------------

    Atom getProperty(const Multiname& name, Atom object) { return aotGetProperty(&m_link, &name, object); }
    void setProperty(const Multiname& name, Atom object, Atom value) { aotSetProperty(&m_link, &name, object, value); }
    // The store of a definition: constant slots take it from their initialiser.
    void initProperty(const Multiname& name, Atom object, Atom value)
    {
        aotInitProperty(&m_link, &name, object, value);
    }

    // The global object of the script that defines the name.
    Atom findDefinition(const Multiname& name);
    // findDefinition, then the property of that name on it.
    Atom getLex(const Multiname& name);

    // ---- Creation ----------------------------------------------------------------

    Atom newObject(std::initializer_list<Property> properties);
    // A closure of the block's method over the current scopes.
    Atom newFunction(int32_t methodIndex);
    // The class object of the block's class over the current scopes with the
    // base class (null atom: none) as the innermost one, as a class
    // definition leaves it for the class initialiser.
    Atom newClass(int32_t classIndex, Atom baseClass);

    // ---- Calls -------------------------------------------------------------------

    template <typename... Args>
    Atom callProperty(const Multiname& name, Atom receiver, Args... args)
    {
        Atom argv[] = {receiver, Atom(args)...};
        return aotCallProperty(&m_link, &name, int32_t(sizeof...(Args) + 1), argv);
    }
    template <typename... Args>
    Atom call(Atom function, Atom receiver, Args... args)
    {
        Atom argv[] = {receiver, Atom(args)...};
        return aotCall(&m_link, function, int32_t(sizeof...(Args) + 1), argv);
    }
    template <typename... Args>
    Atom construct(Atom classValue, Args... args)
    {
        Atom argv[] = {nullObjectAtom, Atom(args)...};
        return aotConstruct(&m_link, classValue, int32_t(sizeof...(Args) + 1), argv);
    }

    // ---- Errors ------------------------------------------------------------------

    [[noreturn]] void throwValue(Atom value);
    // An error of the builtin error class (Toplevel::ErrorClassId) with the
    // id's message.
    [[noreturn]] void throwError(int32_t errorClassId, int32_t id, String* arg1 = nullptr, String* arg2 = nullptr);

    // ---- Conversions -------------------------------------------------------------

    double toNumber(Atom value) { return aotToNumber(&m_link, value); }
    int32_t toInt32(Atom value) { return aotToInt32(&m_link, value); }
    uint32_t toUint32(Atom value) { return aotToUint32(&m_link, value); }
    bool toBoolean(Atom value) { return aotToBoolean(&m_link, value) != 0; }
    String* toString(Atom value) { return aotToString(&m_link, value); }
    String* coerceToString(Atom value) { return aotCoerceToString(&m_link, value); }
    Atom toAtom(int32_t value) const { return intAtom(value); }
    Atom toAtom(double value) const { return aotBoxDouble(m_core, value); }
    Atom toAtom(bool value) const { return booleanAtom(value); }
    Atom toAtom(String* value) const;

private:
    // The API version the block's public names carry.
    int32_t blockApiIndex() const;

    AotFrameLink m_link;
    MethodEnv* const m_env;
    VmCore* const m_core;
    int32_t m_scopeDepth = 0;
    Atom m_scopes[kMaxScopes];
};

} // namespace razuvez

#pragma once

// An instance of RegExp (or of a subclass): a script object around the
// native pattern state, whose tracing keeps the pattern's counted source
// and compiled pattern reachable.

#include <cstdint>

#include "vm/core/RegExpPattern.h"
#include "vm/core/VmObject.h"

namespace razuvez {

class ArrayObject;
class MethodEnv;
class Toplevel;

class RegExpObject : public VmObject {
public:
    RegExpObject(DispatchTable* dispatchTable, VmObject* delegate, String* source, String* flags);
    // A copy of the other's pattern, lastIndex 0.
    RegExpObject(DispatchTable* dispatchTable, VmObject* delegate, const RegExpObject& other);

    // The value as a RegExp, or null.
    static RegExpObject* fromAtom(Atom value);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    RegExpPattern& pattern() { return m_pattern; }

    // exec's answer: the match Array with "index", "input" and the named
    // groups, or null. A null subject reads as "null".
    ArrayObject* exec(String* subject);
    // The Array a match answers.
    static ArrayObject* matchArray(Toplevel* toplevel, const RegExpMatch& match);

    // ---- Natives -----------------------------------------------------------------

    static String* source(RegExpObject* self, MethodEnv* env);
    static bool global(RegExpObject* self, MethodEnv* env);
    static bool ignoreCase(RegExpObject* self, MethodEnv* env);
    static bool multiline(RegExpObject* self, MethodEnv* env);
    static bool dotall(RegExpObject* self, MethodEnv* env);
    static bool extended(RegExpObject* self, MethodEnv* env);
    static int32_t lastIndex(RegExpObject* self, MethodEnv* env);
    static void setLastIndex(RegExpObject* self, int32_t index, MethodEnv* env);
    static Atom execNative(RegExpObject* self, String* subject, MethodEnv* env);

private:
    RegExpPattern m_pattern;
};

} // namespace razuvez

#pragma once

// The native global functions of the builtin library that transform text or
// answer questions about the running code.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class DomainEnv;
class String;
class Toplevel;
class VmObject;

class GlobalFunctions {
public:
    // A null string argument reads as the text "null".
    static String* encodeURI(Toplevel* toplevel, String* s);
    static String* encodeURIComponent(Toplevel* toplevel, String* s);
    static String* decodeURI(Toplevel* toplevel, String* s);
    static String* decodeURIComponent(Toplevel* toplevel, String* s);
    static String* escape(Toplevel* toplevel, String* s);
    static String* unescape(Toplevel* toplevel, String* s);
    static bool isXMLName(Toplevel* toplevel, Atom value);
    // Whether the numbered fix is on for the running code; false for a number
    // that names none.
    static bool compatSwitch(Toplevel* toplevel, int32_t fix);

    // env: the domain environment of the code that calls, whose chain the
    // alias is registered for and looked up in.
    static void registerClassAlias(Toplevel* toplevel, String* alias, VmObject* classObject, DomainEnv* env);
    static Atom getClassByAlias(Toplevel* toplevel, String* alias, DomainEnv* env);
};

} // namespace razuvez

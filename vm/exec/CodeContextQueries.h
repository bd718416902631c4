#pragma once

// Which code a script callback must run as: the player asks these before it
// calls a function or an object's method from outside script code.

namespace razuvez {

class CodeContext;
class VmCore;
class VmObject;

// Not null and of the core's Function type.
bool isFunctionObject(VmCore* core, VmObject* object);
// A Function object's code context; null for anything else.
CodeContext* functionCodeContext(VmCore* core, VmObject* object);
// The code context of the code that defined the object's class; null for
// null, Function objects, catch and activation scopes, and classes without
// an initialiser environment.
CodeContext* objectCodeContext(VmCore* core, VmObject* object);

} // namespace razuvez

#pragma once

// The name of an instantiated vector type, by which its traits are named and
// found again: "Vector.<" and the element type's qualified name and ">".

namespace razuvez {

class String;
class Traits;
class VmCore;

// Interned. An element type in a private namespace is told apart from
// same-named ones by "_PrivateNS_" and that namespace's position in its pool.
String* makeVectorTypeName(VmCore* core, Traits* elementTraits);

} // namespace razuvez

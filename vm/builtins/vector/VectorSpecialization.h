#pragma once

// The run-time types of Vector.<C> for an element class C other than int,
// uint and Number: Object-kind vectors whose instance type is a subtype of
// Vector.<*>, sharing its methods, constructor and class initialiser scopes.

namespace razuvez {

class DispatchTable;
class Namespace;
class String;
class Traits;

// The class table of Vector.<C> with its instance table, both resolved. The
// traits are made once per pool and name and found again by name (class
// traits "<fullName>$", instance traits "<fullName>").
DispatchTable* specializeVectorDispatchTable(DispatchTable* genericClassTable, Traits* elementTraits, String* fullName);

// The instance traits of Vector.<C> as a declared type names them, made
// without class objects when no block has named or instantiated the type
// yet; the same traits as the class that instantiating the type makes. Null
// when the generic's pool holds no Vector.<*>.
Traits* vectorInstanceTraitsOf(Traits* genericInstanceTraits, Traits* elementTraits);

// The instance traits of Vector.<T> when they have been made, else null;
// nothing is instantiated here.
Traits* aotVectorClassOf(Traits* elementTraits, Namespace* ns);

} // namespace razuvez

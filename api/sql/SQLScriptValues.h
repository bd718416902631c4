#pragma once

// Script values to and from the SQLite layer: a statement's parameters
// captured on the player's thread, and a result column read as the script
// value its storage class and its column's type code give.

#include <string>
#include <vector>

#include "player/storage/sql/RowValues.h"
#include "player/storage/sql/SQLParameterValue.h"
#include "vm/core/Atom.h"

namespace razuvez {
class String;
class Toplevel;
class VmObject;
}

namespace coreplayer::api {

class SQLScriptValues {
public:
    // The parameters object's own enumerable properties in enumeration
    // order: a String name binds by name, any other by its position.
    static std::vector<SQLParameterValue> captureParameters(razuvez::Toplevel* toplevel, razuvez::VmObject* parameters);
    static std::u16string unitsOf(razuvez::String* text);
    static razuvez::Atom columnValue(razuvez::Toplevel* toplevel, const RowValues& row, int column);
};

} // namespace coreplayer::api

#pragma once

// The texts of the player's own error ids (2000 and up), in the form of the
// VM's table so that one lookup serves both.

#include <initializer_list>

#include "vm/core/VmCore.h"

namespace razuvez {
class TextWriter;
}

namespace coreplayer {

const razuvez::VmCore::ErrorTable& playerErrorTable();
// The English text of one of the player's own ids; null when it has none.
const char* playerErrorText(int32_t id);

// "%1" to "%8" become the arguments (nothing for an absent one); a "%" before
// any other character drops both; a "%" that ends the text stays.
void writeFormattedMessage(razuvez::TextWriter& writer, const char* pattern,
                           std::initializer_list<razuvez::String*> arguments);

} // namespace coreplayer

/*
 * Turns constant names such as ADDED_TO_STAGE into event type strings and stores them on a class
 * object: storeTypeConstants calls lowerCamelCase for each entry that brings no text of its own.
 */
#include "api/events/EventScriptSupport.h"

#include <cctype>

#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

std::string lowerCamelCase(const char* name)
{
    std::string text;
    bool wordStart = false;
    for (const char* p = name; *p; ++p) {
        if (*p == '_') {
            wordStart = true;
            continue;
        }
        const char lower = char(std::tolower(static_cast<unsigned char>(*p)));
        // The test for empty text keeps the first letter small even after a leading underscore:
        // "_A_B" gives "aB", while "A_B" gives "aB" as well.
        text += wordStart && !text.empty() ? char(std::toupper(static_cast<unsigned char>(lower))) : lower;
        wordStart = false;
    }
    return text;
}

void storeTypeConstants(razuvez::CompiledFrame& frame, razuvez::VmObject* classObject, const TypeConstant* constants,
                        size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const std::string text = constants[i].text ? constants[i].text : lowerCamelCase(constants[i].name);
        frame.initProperty(frame.publicName(constants[i].name), classObject->toAtom(),
                           frame.core()->internUtf8(text.data(), int32_t(text.size()))->toAtom());
    }
}

} // namespace coreplayer::api

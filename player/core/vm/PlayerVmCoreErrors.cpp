#include "player/core/vm/PlayerErrorTexts.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/TextWriter.h"
#include "vm/core/VmObject.h"

namespace coreplayer {

razuvez::String* PlayerVmCore::getErrorMessage(int32_t id)
{
    if (!keepsMessageTexts())
        return VmCore::getErrorMessage(id);
    razuvez::String* text = lookupErrorText(id, playerErrorTable());
    if (!text)
        return VmCore::getErrorMessage(id);
    razuvez::String* prefix = concatStrings(newStringLatin1CString("Error #"), internInt(id));
    return concatStrings(concatStrings(prefix, newStringLatin1CString(": ")), text);
}

razuvez::String* PlayerVmCore::formatErrorMessage(int32_t id, std::initializer_list<razuvez::String*> arguments)
{
    razuvez::String* message = getErrorMessage(id);
    if (!message)
        return emptyString();
    if (!keepsMessageTexts())
        return message;
    const razuvez::StringUtf8View pattern(message);
    razuvez::StringOutputBuffer buffer(gc());
    razuvez::TextWriter writer(&buffer);
    writeFormattedMessage(writer, pattern.c_str(), arguments);
    return newStringFromUtf8(buffer.text(), buffer.length());
}

void PlayerVmCore::throwFormattedError(razuvez::VmObject* errorClass, int32_t id,
                                       std::initializer_list<razuvez::String*> arguments)
{
    razuvez::Atom argv[3] = {razuvez::nullObjectAtom, formatErrorMessage(id, arguments)->toAtom(), atomFromInt32(id)};
    throwValue(errorClass->construct(2, argv));
}

void PlayerVmCore::trace(razuvez::String* text)
{
    console().writeStringOrNull(text).writeChar('\n');
}

} // namespace coreplayer

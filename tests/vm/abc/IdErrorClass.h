#pragma once

#include <string>

#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmObject.h"

namespace razuvez {

// A VerifyError class whose constructor answers the error's id, so that the
// id of a refusal can be read straight from the raised value; it keeps the
// last message it was given.
class IdErrorClass : public VmObject {
public:
    IdErrorClass() : VmObject(nullptr, nullptr, 0) {}

    Atom construct(int32_t, Atom* argv) override
    {
        lastMessage() = StringUtf8View(atomString(argv[1])).c_str();
        return argv[2];
    }

    // Outside collector memory, so that it outlives the collector.
    static std::string& lastMessage()
    {
        static std::string message;
        return message;
    }
};

} // namespace razuvez

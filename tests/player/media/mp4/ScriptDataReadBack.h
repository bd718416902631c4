#pragma once

// Script-data bodies read back by the player's AMF0 reader, each as its
// handler name and a text of the value read: objects and arrays as
// {name:value,...} sorted by name, numbers as script text, strings in
// quotes.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "player/core/vm/PlayerAmf0Reader.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/builtins/bytes/SpanInput.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmObject.h"

namespace coreplayer {

class ScriptDataReadBackTest : public PlayerVmCoreFixture {
protected:
    struct ReadBody {
        std::string handler;
        std::string value;
        uint32_t left = 0;
        std::string error;
    };

    ReadBody readBack(const std::vector<uint8_t>& body, size_t skip = 0)
    {
        ReadBody read;
        const RaisedError error = raised([&] {
            razuvez::SpanInput input(toplevel, body.data() + skip, uint32_t(body.size() - skip));
            PlayerAmf0Reader reader(toplevel, input);
            read.handler = text(reader.readValue());
            read.value = show(reader.readValue());
            read.left = input.available();
        });
        read.error = error.text;
        return read;
    }

    std::string text(razuvez::Atom value)
    {
        return razuvez::StringUtf8View(core->convertToString(value)).c_str();
    }

    std::string show(razuvez::Atom value)
    {
        if (razuvez::isStringAtom(value))
            return "\"" + text(value) + "\"";
        if (!razuvez::isObjectAtom(value) || razuvez::atomObject(value) == nullptr)
            return text(value);
        razuvez::VmObject* object = razuvez::atomObject(value);
        std::vector<std::pair<std::string, std::string>> members;
        for (int32_t index = object->nextIndex(0); index != 0; index = object->nextIndex(index))
            members.push_back({text(object->nameAtIndex(index)), show(object->valueAtIndex(index))});
        // The reader keeps members by hash: the text lists them by name.
        std::sort(members.begin(), members.end());
        std::string out = "{";
        for (const auto& [name, member] : members)
            out += (out.size() > 1 ? "," : "") + name + ":" + member;
        return out + "}";
    }
};

} // namespace coreplayer

#pragma once

#include <string>
#include <string_view>

#include "VmCoreFixture.h"
#include "vm/core/String.h"

namespace razuvez {

// A core with its shared strings, and makers of test strings of either width.
class StringFixture : public VmCoreFixture {
protected:
    // A dynamic 8-bit copy.
    String* narrow(std::string_view text) { return core->newStringLatin1(text.data(), int32_t(text.size())); }
    // A dynamic 16-bit copy, whatever the units.
    String* wide(std::u16string_view text)
    {
        return String::createUtf16(gc, text.data(), int32_t(text.size()), 1, false, false);
    }
    String* utf8(std::string_view bytes, bool strict, int32_t widthRequest = String::kWidthAny)
    {
        return String::createUtf8(gc, reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()),
                                  widthRequest, false, strict);
    }

    static std::u16string unitsOf(const String* s)
    {
        std::u16string units;
        for (int32_t i = 0; i < s->length(); ++i)
            units.push_back(s->charCodeAtIndex(i));
        return units;
    }
};

} // namespace razuvez

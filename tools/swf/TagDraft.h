/*
 * Names every value written to a tag body: the typed writers hand a lambda to field, which keeps a
 * RecordSink::Element of that name in scope while the lambda writes to out.
 */
#pragma once

// The body of one tag while MovieBuilder encodes it: a sink that records the
// layout of the body's fields.

#include <cstdint>
#include <span>
#include <string_view>

#include "tools/swf/MovieLayout.h"
#include "tools/swf/RecordSink.h"

namespace swfbuild {

struct TagDraft {
    MovieLayout layout;
    RecordSink out{&layout};

    TagDraft() = default;
    // out holds the address of this object's layout, so a copy would go on recording into the
    // original. Deleting the copies rules out moves too.
    TagDraft(const TagDraft&) = delete;
    TagDraft& operator=(const TagDraft&) = delete;

    void u8(std::string_view name, uint8_t value) { field(name, [&] { out.u8(value); }); }
    void u16(std::string_view name, uint16_t value) { field(name, [&] { out.u16(value); }); }
    void u32(std::string_view name, uint32_t value) { field(name, [&] { out.u32(value); }); }
    void string(std::string_view name, std::string_view text) { field(name, [&] { out.string(text); }); }
    void bytes(std::string_view name, std::span<const uint8_t> data) { field(name, [&] { out.bytes(data); }); }

    template <typename Write>
    void field(std::string_view name, Write write)
    {
        RecordSink::Element element(out, name);
        write();
    }
};

}

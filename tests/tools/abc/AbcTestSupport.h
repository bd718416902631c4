/*
 * Shared helpers for the assembler tests: they cut named elements out of an image, assemble
 * declaration text in one step, and resolve multiname indices to readable names.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/abc/AbcImage.h"
#include "tools/abc/DeclAssembler.h"
#include "tools/abc/DeclParser.h"

namespace abcasm::test {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(const AbcImage& image, std::string_view name)
{
    const Span span = image.span(name);
    const auto first = image.bytes().begin() + static_cast<std::ptrdiff_t>(span.offset);
    // Returns a copy, so it stays valid when the image passed in was a temporary.
    return Bytes(first, first + static_cast<std::ptrdiff_t>(span.length));
}

inline Assembly assembleText(std::string_view text, std::string_view path = "t.decl")
{
    return DeclAssembler::assemble({DeclParser::parse(path, text)});
}

// The namespace kind and URI of a multiname's namespace.
inline std::pair<uint8_t, std::string> namespaceOf(const AbcBlock& block, uint32_t multiname)
{
    // Pool indices count from 1 and the vectors from 0. Index 0 wraps around on the subtraction,
    // and at() then throws.
    const NamespaceEntry& ns = block.pools.namespaces.at(block.pools.multinames.at(multiname - 1).ns - 1);
    return {ns.kind, block.pools.strings.at(ns.uri - 1)};
}

inline std::string localNameOf(const AbcBlock& block, uint32_t multiname)
{
    // Takes the same two steps down by one, from multiname to name string.
    return block.pools.strings.at(block.pools.multinames.at(multiname - 1).name - 1);
}

}

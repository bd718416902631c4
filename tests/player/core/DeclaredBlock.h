#pragma once

// A block assembled from declarations with the compiled-code record that
// binds it: every script initialiser is the given function, every class
// initialiser and constructor does nothing beyond the base's.

#include <algorithm>
#include <string>
#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "tools/abc/AbcWriter.h"
#include "tools/abc/CompiledCodeStub.h"
#include "tools/abc/DeclAssembler.h"
#include "tools/abc/DeclParser.h"
#include "vm/abc/CompiledAbcRecord.h"

namespace coreplayer::test {

struct DeclaredBlock {
    using ScriptInit = razuvez::Atom (*)(razuvez::VmObject*, razuvez::MethodEnv*);

    std::vector<uint8_t> bytes;
    std::vector<const void*> compiled;
    razuvez::CompiledAbcRecord record{};

    // A block without a single script.
    DeclaredBlock() : DeclaredBlock(abcasm::Assembly{}, nullptr) {}

    DeclaredBlock(const char* declarations, ScriptInit scriptInit)
        : DeclaredBlock(abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("movie.decl", declarations)}),
                        scriptInit)
    {
    }

    DeclaredBlock(const abcasm::Assembly& assembly, ScriptInit scriptInit)
    {
        bytes = abcasm::AbcWriter::write(assembly.block);
        compiled.assign(assembly.block.methods.size(), nullptr);
        for (const abcasm::BlockSymbol& symbol : assembly.symbols) {
            if (symbol.kind != abcasm::BlockSymbol::Kind::Method || symbol.nameParts.empty())
                continue;
            const std::string& last = symbol.nameParts.back();
            if (last == "init")
                compiled[symbol.index] = reinterpret_cast<const void*>(scriptInit);
            else if (last == "cinit")
                compiled[symbol.index] = reinterpret_cast<const void*>(&api::emptyClassInit);
            else if (last == "iinit")
                compiled[symbol.index] = reinterpret_cast<const void*>(&api::superOnlyInstanceInit);
        }
        const auto identity = abcasm::CompiledCodeStub::identityOf(bytes);
        std::copy(identity.begin(), identity.end(), record.identity);
        record.abcBytes = bytes.data();
        record.abcLength = bytes.size();
        record.compiledMethods = compiled.data();
        record.methodCount = compiled.size();
    }

    // The record is found through the block's identity, so the block's
    // bytes are pointed at, never moved.
    DeclaredBlock(const DeclaredBlock&) = delete;
    DeclaredBlock& operator=(const DeclaredBlock&) = delete;

    std::vector<uint8_t> stub() const
    {
        const auto made = abcasm::CompiledCodeStub::forBlock(bytes);
        return {made.begin(), made.end()};
    }
};

} // namespace coreplayer::test

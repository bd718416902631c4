// Usage: make_debug_record_source <output.cpp>
// The block: a package function "traced" whose register 1 is named "total"
// and whose code spans lines 7 and 8 of "generated.as", and the script.

#include <cstdio>
#include <fstream>
#include <vector>

#include "tools/abc/AbcBuilder.h"
#include "tools/abc/CodeBuilder.h"
#include "tools/abc/RecordSourceWriter.h"
#include "vm/core/Opcodes.h"

// Builds an ABC block in memory and writes C++ source made from its bytes and a per-method debug
// table to the path given as the sole argument. The ids returned by addMethod tie the bodies, the
// script trait and the debug entries together. The exit status is 2 for a wrong argument count and
// 1 when the output stream has failed after the write.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    abcasm::AbcBuilder abc;
    const uint32_t publicNs = abc.ns(abcasm::NamespaceKind::Package, "");

    abcasm::MethodSpec tracedSpec;
    tracedSpec.name = "traced";
    const uint32_t traced = abc.addMethod(tracedSpec);
    abcasm::CodeBuilder tracedCode;
    tracedCode.pushbyte(3).op(razuvez::OP_setlocal1).op(razuvez::OP_returnvoid);
    abcasm::BodyLimits tracedLimits;
    tracedLimits.argumentLocals = 1;
    abc.addBody(tracedCode.finish(traced, tracedLimits));

    const uint32_t init = abc.addMethod(abcasm::MethodSpec{});
    abcasm::CodeBuilder initCode;
    initCode.op(razuvez::OP_getlocal0).op(razuvez::OP_pushscope).op(razuvez::OP_returnvoid);
    abcasm::BodyLimits initLimits;
    initLimits.argumentLocals = 1;
    abc.addBody(initCode.finish(init, initLimits));
    abc.addScript(init, {abcasm::Trait::method(abc.qname(publicNs, "traced"), traced)});

    std::vector<abcasm::DebugEntry> table(abc.block().methods.size());
    // The table holds string indices, so both strings are added before bytes() serializes the
    // block they refer to.
    table[traced].fileName = int32_t(abc.string("generated.as"));
    // Register 0 gets index 0 in place of a name; the second entry names register 1, which
    // setlocal1 writes.
    table[traced].localNames = {0, int32_t(abc.string("total"))};
    table[traced].lines = {7, 8};
    const std::vector<uint8_t> block = abc.bytes();
    const std::string source =
        abcasm::RecordSourceWriter::write(block, uint32_t(table.size()), "razuvez::debugrecord", "kDebugRecord", table);
    std::ofstream out(argv[1], std::ios::binary);
    out << source;
    return out ? 0 : 1;
}

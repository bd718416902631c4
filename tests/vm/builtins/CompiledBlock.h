#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/abc/AbcWriter.h"
#include "tools/abc/CompiledCodeStub.h"
#include "tools/abc/DeclAssembler.h"
#include "tools/abc/DeclParser.h"
#include "vm/abc/AbcByteSource.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

// A movie's block for a test: declarations assembled by the project's
// assembler, each method bound to the C++ code named "<Class>_<method>"
// (`<script>_init` for the script), loaded from its DoABC stub into a child
// domain of the builtin one. By default at the core's default API version,
// the version of the C++ callers' public names; a test of what differs for
// modern content names the builtin blocks' version. Lives as long as the test.
class CompiledBlock {
public:
    ~CompiledBlock() { kCompiledAbcRecords = {}; }

    // The block's global object, or null after a failure the test reports.
    // Its domain is a child of the parent's, by default the toplevel's.
    VmObject* load(Toplevel* toplevel, const char* file, const char* declarations,
                   const std::map<std::string, const void*>& code, int32_t apiVersion = 0,
                   DomainEnv* parentDomainEnv = nullptr)
    {
        const abcasm::Assembly assembly =
            abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse(file, declarations)});
        m_bytes = abcasm::AbcWriter::write(assembly.block);
        m_code.assign(assembly.block.methods.size(), nullptr);
        for (const abcasm::BlockSymbol& symbol : assembly.symbols) {
            if (symbol.kind != abcasm::BlockSymbol::Kind::Method)
                continue;
            std::string joined;
            for (const std::string& part : symbol.nameParts)
                joined += (joined.empty() ? "" : "_") + part;
            const auto found = code.find(joined);
            EXPECT_NE(found, code.end()) << "no code for " << joined;
            if (found == code.end())
                return nullptr;
            m_code.at(symbol.index) = found->second;
        }
        const auto identity = abcasm::CompiledCodeStub::identityOf(m_bytes);
        std::copy(identity.begin(), identity.end(), m_record.identity);
        m_record.abcBytes = m_bytes.data();
        m_record.abcLength = m_bytes.size();
        m_record.compiledMethods = m_code.data();
        m_record.methodCount = m_code.size();
        m_recordList = &m_record;
        kCompiledAbcRecords = {&m_recordList, 1};
        const auto stub = abcasm::CompiledCodeStub::forBlock(m_bytes);
        m_stub.assign(stub.begin(), stub.end());

        VmCore* core = toplevel->core();
        DomainEnv* parent = parentDomainEnv ? parentDomainEnv : toplevel->abcEnv()->domainEnv();
        DomainEnv* domainEnv = DomainEnv::create(core, Domain::create(core, parent->domain()), parent);
        domainEnv->setToplevel(toplevel);
        AbcByteSource* source = AbcByteSource::create(core->gc(), m_stub.data(), uint32_t(m_stub.size()));
        return core->loadAbcAndInitEntryScript(source, toplevel, domainEnv, apiVersion)->initGlobal();
    }

private:
    std::vector<uint8_t> m_bytes;
    std::vector<uint8_t> m_stub;
    std::vector<const void*> m_code;
    CompiledAbcRecord m_record{};
    const CompiledAbcRecord* m_recordList = nullptr;
};

} // namespace razuvez

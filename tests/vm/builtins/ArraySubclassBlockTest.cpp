#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/abc/AbcWriter.h"
#include "tools/abc/CompiledCodeStub.h"
#include "tools/abc/DeclAssembler.h"
#include "tools/abc/DeclParser.h"
#include "vm/abc/AbcByteSource.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/SealedArrayObject.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
namespace {

// A movie's block of subclasses of Array: a sealed one, and a dynamic one
// whose length getter answers ten more than the length field.
constexpr const char* kListsDecl = R"(
package {
    public class SealedList extends Array {
        public function SealedList(...rest);
    }
    public dynamic class CountedList extends Array {
        public function CountedList(...rest);
        override public function get length():uint;
    }
}
)";

Atom listConstructor(ArrayObject*, const Atom*, int32_t, MethodEnv*) { return undefinedAtom; }

Atom listClassInit(VmObject*, MethodEnv*) { return undefinedAtom; }

uint32_t countedLength(ArrayObject* self, MethodEnv*) { return self->getLength() + 10; }

Multiname publicMember(CompiledFrame& frame, const char* text)
{
    return Multiname(frame.core()->publicNamespaces(), frame.core()->internCString(text));
}

Atom listsScriptInit(VmObject* global, MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    const Atom array = frame.getLex(publicMember(frame, "Array"));
    frame.initProperty(publicMember(frame, "SealedList"), global->toAtom(), frame.newClass(0, array));
    frame.initProperty(publicMember(frame, "CountedList"), global->toAtom(), frame.newClass(1, array));
    return undefinedAtom;
}

class ArraySubclassBlockTest : public BuiltinCoreFixture {
protected:
    void TearDown() override
    {
        kCompiledAbcRecords = {};
        BuiltinCoreFixture::TearDown();
    }

    // Loads the block as a movie's DoABC stub into a child domain and runs
    // its script.
    void loadLists()
    {
        const abcasm::Assembly assembly =
            abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("Lists.decl", kListsDecl)});
        m_bytes = abcasm::AbcWriter::write(assembly.block);
        std::map<std::string, const void*> code = {
            {"SealedList_iinit", reinterpret_cast<const void*>(&listConstructor)},
            {"SealedList_cinit", reinterpret_cast<const void*>(&listClassInit)},
            {"CountedList_iinit", reinterpret_cast<const void*>(&listConstructor)},
            {"CountedList_cinit", reinterpret_cast<const void*>(&listClassInit)},
            {"CountedList_length_get", reinterpret_cast<const void*>(&countedLength)},
            {"Lists_init", reinterpret_cast<const void*>(&listsScriptInit)},
        };
        m_code.assign(assembly.block.methods.size(), nullptr);
        for (const abcasm::BlockSymbol& symbol : assembly.symbols) {
            if (symbol.kind != abcasm::BlockSymbol::Kind::Method)
                continue;
            std::string joined;
            for (const std::string& part : symbol.nameParts)
                joined += (joined.empty() ? "" : "_") + part;
            const auto found = code.find(joined);
            ASSERT_NE(found, code.end()) << joined;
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

        DomainEnv* parent = toplevel->abcEnv()->domainEnv();
        DomainEnv* domainEnv = DomainEnv::create(core, Domain::create(core, parent->domain()), parent);
        domainEnv->setToplevel(toplevel);
        const std::string failure = raisedText([&] {
            AbcByteSource* source = AbcByteSource::create(gc, m_stub.data(), uint32_t(m_stub.size()));
            m_global = core->loadAbcAndInitEntryScript(source, toplevel, domainEnv, PoolObject::kNativeApiVersion)
                           ->initGlobal();
        });
        ASSERT_EQ(failure, "");
    }

    ClassClosure* listClass(const char* name)
    {
        const Multiname multiname = publicName(name);
        const Atom value = toplevel->readProperty(m_global->toAtom(), &multiname, m_global->dispatchTable());
        return static_cast<ClassClosure*>(atomObject(value));
    }

    ArrayObject* newList(const char* name)
    {
        Atom argv[] = {nullObjectAtom};
        return atomObject(listClass(name)->construct(0, argv))->asArrayObject();
    }

    bool raises(const char* id, const std::function<void()>& body)
    {
        return raisedText(body).find(id) != std::string::npos;
    }

    static Atom n(int64_t value) { return intAtom(value); }

private:
    std::vector<uint8_t> m_bytes;
    std::vector<uint8_t> m_stub;
    std::vector<const void*> m_code;
    CompiledAbcRecord m_record{};
    const CompiledAbcRecord* m_recordList = nullptr;
    VmObject* m_global = nullptr;
};

TEST_F(ArraySubclassBlockTest, ASealedSubclassOfModernContentHoldsNoElements)
{
    loadLists();
    ArrayObject* list = newList("SealedList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->listBase(), ArrayObject::kNoElements);
    const Atom value = n(1);
    EXPECT_TRUE(raises("1056", [&] { list->push(&value, 1); }));
    EXPECT_TRUE(raises("1056", [&] { list->setByIndex(0, value); }));
}

TEST_F(ArraySubclassBlockTest, AnOverridingLengthIsSeenByInsertAtButNotByPush)
{
    loadLists();
    ArrayObject* list = newList("CountedList");
    ASSERT_NE(list, nullptr);
    const Atom values[] = {n(1), n(2)};
    EXPECT_EQ(list->push(values, 2), 2u);
    EXPECT_EQ(list->getLengthProperty(), 12u);
    list->insertAt(-1, n(7));
    EXPECT_EQ(list->getByIndex(11), n(7)) << "one before the getter's length";
    const uint32_t field = list->getLength();
    const Atom last = n(9);
    list->push(&last, 1);
    EXPECT_EQ(list->getByIndex(field), last) << "push appends at the length field";
}

// Content old enough to give sealed subclasses the legacy instances.
class LegacyArraySubclassBlockTest : public ArraySubclassBlockTest {
protected:
    void configure() override { core->defaultContentVersion = 3; }
};

TEST_F(LegacyArraySubclassBlockTest, ASealedSubclassKeepsItsRunButHidesItsElements)
{
    loadLists();
    ArrayObject* list = newList("SealedList");
    ASSERT_NE(list, nullptr);
    const Atom values[] = {n(1), n(2)};
    EXPECT_EQ(list->push(values, 2), 2u);
    EXPECT_EQ(list->listLength(), 2u);
    EXPECT_TRUE(raises("1069", [&] { list->getByIndex(0); }));
    EXPECT_TRUE(raises("1056", [&] { list->setByIndex(0, n(3)); }));
}

TEST_F(ArraySubclassBlockTest, ASubclassOfARestrictedBaseOfAnotherBlockCannotBeInstantiated)
{
    builtinClass(builtin::classes::Array)->instanceTraits()->setFlag(Traits::kRestrictedInheritance);
    loadLists();
    EXPECT_TRUE(raises("2012", [&] { newList("CountedList"); }));
}

} // namespace
} // namespace razuvez

/*
 * Checks that damaged ABC blocks are refused with the expected error id, one table row per kind of
 * damage. A row's make function starts from SampleBlock and edits either the model before it is
 * written or the bytes afterwards. The test then loads the result along the row's path and
 * compares the id caught by verifyErrorOf. A row should carry a single fault, since the first
 * refusal ends the load and would hide a later one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AbcLoadFixture.h"
#include "SampleBlock.h"

// Every malformed form the reader refuses, with the VerifyError id it
// raises. Each case makes its block from the well-formed sample with the
// assembler's model or byte edits.

namespace razuvez {
namespace {

using namespace abcasm;

enum class Path {
    // Through a loader over the block's compiled-code record.
    Loader,
    // As a movie's DoABC data, with the sample's record installed as a stub target.
    Movie,
};

struct RefusalCase {
    const char* name;
    int32_t id;
    // Stored as a function, so a block is built when its test runs and not while the table is
    // initialized.
    std::function<Bytes()> make;
    Path path = Path::Loader;
};

// GoogleTest finds this through the namespace of RefusalCase and prints the row's name in failure
// messages instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const RefusalCase& c)
{
    return out << c.name;
}

// The change happens before the block is written, so this suits faults of meaning, such as a wrong
// index or flag. It takes a plain function pointer, so the lambdas passed in cannot capture
// anything.
Bytes withBlock(void (*change)(SampleBlock&))
{
    SampleBlock s;
    change(s);
    return s.bytes();
}

// The change happens on the written bytes, so a count or length can be made to disagree with the
// data that follows it, which the model alone would not produce.
Bytes withImage(void (*change)(AbcImage&))
{
    AbcImage image = SampleBlock().image();
    change(image);
    return image.bytes();
}

// The stub names a block by its identity and carries none of its code, so loading it depends on an
// installed record with the same identity.
Bytes stubFor(const Bytes& block)
{
    const auto stub = CompiledCodeStub::forBlock(block);
    return Bytes(stub.begin(), stub.end());
}

// An interface with one method, implemented by nothing.
Bytes interfaceWithMethodBody()
{
    SampleBlock s;
    const uint32_t name = s.b.qname(s.gameNs, "Runner");
    const uint32_t init = s.b.addMethod({});
    const uint32_t classInit = s.b.addMethod({});
    const uint32_t method = s.b.addMethod({});
    // The base is 0 because an interface with a base is refused with 1110, as in
    // InterfaceWithBase, which would get in the way of the 1122 wanted here.
    s.b.addClass(instanceInfo(name, 0, InstanceFlag::Interface, init, {Trait::method(s.runName, method)}),
                 classInfo(classInit));
    s.b.addBody(classInit);
    // This body is the fault: a method declared by an interface must not have one.
    s.b.addBody(method);
    return s.bytes();
}

// The names become parts of test names, so they must be unique and hold only letters, digits and
// underscores.
const RefusalCase kCases[] = {
    // ---- Version word and stubs
    {"ThreeByteBlock", 1107, [] { return withImage([](AbcImage& i) { i.truncate(3); }); }},
    {"UnknownVersion", 1042, [] { return withBlock([](SampleBlock& s) { s.block().minorVersion = 15; }); }},
    {"StubOf25Bytes", 1107,
     [] {
         // A stub is 24 bytes long. This one still begins with the identity of the installed
         // sample, so the extra byte is its only fault.
         Bytes stub = stubFor(SampleBlock().bytes());
         stub.push_back(0);
         return stub;
     },
     Path::Movie},
    {"StubNamingNoRecord", 1107,
     [] { return stubFor(withBlock([](SampleBlock& s) { s.b.string("not the sample"); })); }, Path::Movie},
    {"BytecodeWithoutLoader", 1107, [] { return SampleBlock().bytes(); }, Path::Movie},

    // ---- Reads past the end and impossible counts
    {"StringCountBeyondBytesLeft", 1107,
     [] { return withImage([](AbcImage& i) { i.patchU30("string_pool.count", 100000); }); }},
    {"U30Of2To30", 1107, [] { return withImage([](AbcImage& i) { i.patchU30("instance[1].super", 1u << 30); }); }},
    {"U30RunningPastTheEnd", 1107,
     [] {
         // 300 is encoded as AC 02. Cutting one byte after the field's start leaves AC, whose top
         // bit promises a byte that is gone.
         return withImage([](AbcImage& i) {
             i.patchU30("bodies.count", 300);
             i.truncate(i.span("bodies.count").offset + 1);
         });
     }},
    {"DoubleRunningPastTheEnd", 1107,
     [] { return withImage([](AbcImage& i) { i.truncate(i.span("double[1]").offset + 7); }); }},
    {"StringRunningPastTheEnd", 1107,
     [] { return withImage([](AbcImage& i) { i.truncate(i.span("string[1]").end() - 1); }); }},
    {"CodeRunningPastTheEnd", 1107,
     [] {
         // Counts the bytes after the length field, so the result holds however many bytes the
         // patched length takes. With 20 bytes left, the code would claim 21.
         return withImage([](AbcImage& i) {
             const size_t rest = i.bytes().size() - i.span("body[5].code_length").end();
             i.patchU30("body[5].code_length", uint32_t(rest + 1));
         });
     }},
    {"NamespaceSetSizeBeyondBytesLeft", 1107,
     [] {
         // The patched count, 2^28 - 1, is a valid u30, so the refusal has to come from comparing
         // it with the bytes left.
         SampleBlock s;
         s.b.appendNsSet({s.gameNs});
         AbcImage image = s.image();
         image.patchU30("nsset[1].count", 0x0FFFFFFF);
         return image.bytes();
     }},
    {"InterfaceCountAboveLimit", 1107,
     [] { return withImage([](AbcImage& i) { i.patchU30("instance[1].interface_count", 0x10000000); }); }},

    // ---- Type names
    {"CyclicTypeName", 1107,
     [] {
         // Pool indices start at 1, so the next free one is size + 1. With 10 entries, entry 11
         // takes 12 as its parameter and entry 12 takes 11, which closes the cycle.
         return withBlock([](SampleBlock& s) {
             const auto first = uint32_t(s.block().pools.multinames.size() + 1);
             s.b.appendMultiname(typeNameEntry(s.objectName, {first + 1}));
             s.b.appendMultiname(typeNameEntry(s.objectName, {first}));
         });
     }},
    {"TypeNameOverTypeName", 1107,
     [] {
         // The inner type name is well formed; the fault is using it as the generic base of
         // another one.
         return withBlock([](SampleBlock& s) {
             const uint32_t inner = s.b.typeName(s.objectName, s.heroName);
             s.b.appendMultiname(typeNameEntry(inner, {s.heroName}));
         });
     }},
    {"TypeNameWithTwoParameters", 1107,
     [] {
         return withBlock([](SampleBlock& s) {
             s.b.appendMultiname(typeNameEntry(s.objectName, {s.heroName, s.heroName}));
         });
     }},

    // ---- Method infos
    {"ZeroOptionCount", 1107,
     [] {
         // The flag announces defaults while the options list stays empty, so a count of 0 is
         // written. The one parameter leaves room for a default, so the zero itself is at fault.
         return withBlock([](SampleBlock& s) {
             s.block().methods[s.run].paramTypes = {0};
             s.block().methods[s.run].flags |= MethodFlag::HasOptional;
         });
     }},
    {"OptionCountAboveParameterCount", 1107,
     [] {
         // One default value is already too many here, because the sample's method has no
         // parameters.
         return withBlock([](SampleBlock& s) {
             s.block().methods[s.run].options = {s.b.intValue(1)};
             s.block().methods[s.run].flags |= MethodFlag::HasOptional;
         });
     }},
    {"NativeMethodWithoutBinding", 1079,
     [] { return withBlock([](SampleBlock& s) { s.block().methods[s.run].flags |= MethodFlag::Native; }); }},

    // ---- Pool entries
    {"IndexBeyondItsPool", 1032,
     [] {
         // The vector element is index - 1, as entry 0 of a pool is not stored. With 5 strings,
         // indices 1 to 5 exist and this one is 6.
         return withBlock([](SampleBlock& s) {
             s.block().pools.multinames[s.hpName - 1].name = uint32_t(s.block().pools.strings.size() + 1);
         });
     }},
    {"UnknownNamespaceKind", 1033,
     [] { return withBlock([](SampleBlock& s) { s.b.appendNamespace({0x42, s.b.string("x")}); }); }},
    {"UnknownMultinameKind", 1033, [] { return withBlock([](SampleBlock& s) { s.b.appendMultiname(multinameEntry(0x42)); }); }},
    {"ClassNamedByANamespaceSet", 1033,
     [] {
         // A Multiname carries a set of namespaces, whereas a class needs a name in exactly one.
         return withBlock([](SampleBlock& s) {
             const uint32_t set = s.b.nsSet({s.gameNs});
             s.instance(s.hero).name = s.b.multiname(multinameEntry(MultinameKind::Multiname, s.b.string("Hero"), set));
         });
     }},
    {"NamespaceSetMemberZero", 1080, [] { return withBlock([](SampleBlock& s) { s.b.appendNsSet({0}); }); }},

    // ---- Classes
    {"ExtendsFinalClass", 1103,
     [] { return withBlock([](SampleBlock& s) { s.instance(s.object).flags |= InstanceFlag::Final; }); }},
    {"ExtendsInterface", 1110,
     [] { return withBlock([](SampleBlock& s) { s.instance(s.object).flags |= InstanceFlag::Interface; }); }},
    {"InterfaceWithBase", 1110,
     [] { return withBlock([](SampleBlock& s) { s.instance(s.hero).flags |= InstanceFlag::Interface; }); }},
    {"ImplementsClass", 1111,
     [] { return withBlock([](SampleBlock& s) { s.instance(s.hero).interfaces = {s.objectName}; }); }},
    {"InitializerBeyondMethodCount", 1027, [] { return withBlock([](SampleBlock& s) { s.instance(s.hero).iinit = 99; }); }},
    {"InitializerOfTwoClasses", 1071,
     [] { return withBlock([](SampleBlock& s) { s.instance(s.hero).iinit = s.objectInit; }); }},

    // ---- Traits
    {"FunctionTrait", 1045,
     [] { return withBlock([](SampleBlock& s) { s.instance(s.hero).traits.push_back(Trait::function(s.hpName, s.run)); }); }},
    {"TraitKindSeven", 1045,
     [] {
         // Starts as a valid slot under a fresh name, so it clashes with no other trait; 7 is the
         // first value past the defined kinds 0 to 6.
         return withBlock([](SampleBlock& s) {
             Trait trait = Trait::slot(s.b.qname(s.gameNs, "odd"), 0);
             trait.kind = 7;
             s.instance(s.hero).traits.push_back(trait);
         });
     }},
    {"ClassTraitBeforeItsClass", 1059,
     [] {
         // The trait sits on the base class, which is read before the class that the trait refers
         // to.
         return withBlock([](SampleBlock& s) { s.instance(s.object).traits.push_back(Trait::classSlot(s.heroName, s.hero)); });
     }},
    {"ClassTraitBeyondClassCount", 1060,
     [] { return withBlock([](SampleBlock& s) { s.block().scripts[0].traits[1].index = 5; }); }},
    {"TraitMetadataBeyondMetadata", 1107,
     [] { return withBlock([](SampleBlock& s) { s.instance(s.hero).traits[2].withMetadata({5}); }); }},
    {"MethodInTwoTraitsLists", 1107,
     [] { return withBlock([](SampleBlock& s) { s.block().scripts[0].traits.push_back(Trait::method(s.runName, s.run)); }); }},

    // ---- Method bodies
    {"DuplicateBody", 1121, [] { return withBlock([](SampleBlock& s) { s.b.addBody(s.run); }); }},
    {"InterfaceMethodBody", 1122, [] { return interfaceWithMethodBody(); }},
};

// The fixture already brings the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring a second one.
class AbcReaderRefusalTest : public AbcLoadFixture, public testing::WithParamInterface<RefusalCase> {};

TEST_P(AbcReaderRefusalTest, RaisesItsVerifyError)
{
    const RefusalCase& c = GetParam();
    // Made outside verifyErrorOf, so only the load can supply the id. A block that loads yields 0,
    // which no row expects.
    const Bytes bytes = c.make();
    if (c.path == Path::Movie) {
        // Must precede the load, which looks stubs up among the installed records. The pointer
        // stays valid because the fixture keeps its records in a list.
        installStubTargets({&recordFor(SampleBlock().bytes())});
        EXPECT_EQ(verifyErrorOf([&] { loadMovieData(bytes); }), c.id);
    } else {
        // Here the record is made over the malformed bytes themselves, so the loader and the data
        // agree on the block.
        EXPECT_EQ(loadError(bytes), c.id);
    }
}

// Names each test after its row, as in
// MalformedBlocks/AbcReaderRefusalTest.RaisesItsVerifyError/ThreeByteBlock, so a single row can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(MalformedBlocks, AbcReaderRefusalTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace razuvez

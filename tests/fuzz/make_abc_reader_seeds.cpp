// Writes the seed corpus of the ABC reader's fuzzer: well-formed blocks made
// by the assembler that between them use every section, pool entry kind and
// trait kind the reader knows, so that mutations start from deep inside it.

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/abc/AbcBuilder.h"
#include "vm/abc/SampleBlock.h"

namespace {

using namespace abcasm;
using razuvez::SampleBlock;

SampleBlock withPoolEntriesOfEveryKind()
{
    SampleBlock s;
    s.b.intConstant(-7);
    // Larger than a signed 32-bit integer can hold (2147483647), so the value needs the full
    // unsigned range.
    s.b.uintConstant(4000000000u);
    s.b.doubleConstant(-0.0);
    const uint32_t privateNs = s.b.ns(NamespaceKind::Private, "Hero");
    // All five share the name "game", so these entries differ in nothing but their kind byte.
    for (uint8_t kind : {NamespaceKind::Namespace, NamespaceKind::PackageInternal, NamespaceKind::Protected,
                         NamespaceKind::Explicit, NamespaceKind::StaticProtected})
        s.b.ns(kind, "game");
    const uint32_t set = s.b.nsSet({s.publicNs, s.gameNs, privateNs});
    const uint32_t name = s.b.string("x");
    // A QName carries its namespace in the entry itself, which is why this one needs ns filled in.
    // The RTQName kinds below take theirs from the stack at run time.
    MultinameEntry attribute = razuvez::multinameEntry(MultinameKind::QNameA, name);
    attribute.ns = s.gameNs;
    s.b.multiname(attribute);
    s.b.multiname(razuvez::multinameEntry(MultinameKind::RTQName, name));
    s.b.multiname(razuvez::multinameEntry(MultinameKind::RTQNameA, name));
    // The kinds ending in L take the name at run time too, so these two entries carry no index at
    // all, while MultinameL and MultinameLA further down keep only their namespace set.
    s.b.multiname(razuvez::multinameEntry(MultinameKind::RTQNameL));
    s.b.multiname(razuvez::multinameEntry(MultinameKind::RTQNameLA));
    s.b.multiname(razuvez::multinameEntry(MultinameKind::Multiname, name, set));
    s.b.multiname(razuvez::multinameEntry(MultinameKind::MultinameA, name, set));
    s.b.multiname(razuvez::multinameEntry(MultinameKind::MultinameL, 0, set));
    s.b.multiname(razuvez::multinameEntry(MultinameKind::MultinameLA, 0, set));
    s.b.typeName(s.objectName, s.heroName);
    return s;
}

SampleBlock withMethodsOfEveryShape()
{
    SampleBlock s;
    const uint32_t getter = s.b.addMethod({.params = {}, .returnType = s.objectName, .name = "power"});
    const uint32_t setter = s.b.addMethod({.params = {Parameter{s.objectName, "value", {}}}, .name = "power"});
    // Optional parameters have to be the last ones: "a" has no default, then "b" defaults to 3 and
    // "c" to null.
    const uint32_t optional = s.b.addMethod(
        {.params = {Parameter{0, "a", {}}, Parameter{0, "b", s.b.intValue(3)}, Parameter{0, "c", AbcBuilder::nullValue()}},
         .name = "jump",
         .flags = MethodFlag::NeedRest | MethodFlag::NeedActivation});
    const uint32_t policy = s.b.addMetadata("ExecPolicy", {{"OSR", "20"}});
    const uint32_t dxns = s.b.addMetadata("NeedsDxns", {});
    const uint32_t power = s.b.qname(s.gameNs, "power");
    // A reference into the hero's instance, so the traits pushed below land in the block directly.
    // Getter and setter share one name and form a single accessor pair.
    auto& traits = s.instance(s.hero).traits;
    traits.push_back(Trait::getter(power, getter).withAttributes(TraitAttr::Final));
    traits.push_back(Trait::setter(power, setter).withMetadata({dxns}));
    traits.push_back(Trait::method(s.b.qname(s.gameNs, "jump"), optional).withMetadata({policy}));
    for (uint32_t m : {getter, setter})
        s.b.addBody(m);
    MethodBody body;
    body.method = optional;
    // Five registers are the least this method can have: one for the receiver, three for a, b and
    // c, and one for the rest array that NeedRest asks for.
    body.localCount = 5;
    body.code = {0x47};
    // The code is one byte long, so the range from 0 to 1 covers all of it.
    body.exceptions = {{0, 1, 1, s.heroName, s.b.qname(s.gameNs, "e")}};
    // Traits of a body belong to its activation object, hence NeedActivation on the method.
    body.traits = {Trait::slot(s.b.qname(s.gameNs, "local"), 0)};
    s.b.addBody(body);
    return s;
}

SampleBlock withAnInterface()
{
    SampleBlock s;
    const uint32_t name = s.b.qname(s.gameNs, "Runner");
    const uint32_t init = s.b.addMethod({});
    const uint32_t classInit = s.b.addMethod({});
    const uint32_t method = s.b.addMethod({});
    const uint32_t runner = s.b.addClass(
        razuvez::instanceInfo(name, 0, InstanceFlag::Interface, init, {Trait::method(s.runName, method)}),
        razuvez::classInfo(classInit));
    // Only the class initialiser gets a body; the interface's own initialiser and method are
    // declarations without code.
    s.b.addBody(classInit);
    // Interfaces are listed by name index, whereas the class slot added to the script below takes
    // the class index.
    s.instance(s.hero).interfaces = {name};
    // The flag announces that a protected namespace follows in the instance record, so it and
    // protectedNs must be set together.
    s.instance(s.hero).flags |= InstanceFlag::ProtectedNs | InstanceFlag::Final;
    s.instance(s.hero).protectedNs = s.b.ns(NamespaceKind::Protected, "game:Hero");
    s.block().classes[s.hero].traits.push_back(Trait::constant(s.b.qname(s.gameNs, "LIMIT"), 0, s.b.uintValue(9)));
    s.block().scripts[0].traits.push_back(Trait::classSlot(name, runner));
    s.block().scripts[0].traits.push_back(Trait::slot(s.b.qname(s.gameNs, "level"), 0, s.b.stringValue("one")));
    return s;
}

void write(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Checked after the write, so one test catches both a file that did not open and bytes that
    // did not go out. Nothing catches the exception, so a failure ends the program.
    if (!out)
        throw std::runtime_error("cannot write the seed " + folder + "/" + name);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // Each seed starts from a fresh SampleBlock, so additions made for one never show up in
    // another.
    write(folder, "sample.abc", SampleBlock().bytes());
    write(folder, "pool-entries.abc", withPoolEntriesOfEveryKind().bytes());
    write(folder, "method-shapes.abc", withMethodsOfEveryShape().bytes());
    write(folder, "interface.abc", withAnInterface().bytes());
    return 0;
}

#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tools/abc/AbcBuilder.h"

namespace razuvez {

// Model records with only the fields a test cares about.
inline abcasm::InstanceInfo instanceInfo(uint32_t name, uint32_t superName, uint8_t flags, uint32_t init,
                                         std::vector<abcasm::Trait> traits = {})
{
    abcasm::InstanceInfo instance;
    instance.name = name;
    instance.superName = superName;
    instance.flags = flags;
    instance.iinit = init;
    instance.traits = std::move(traits);
    return instance;
}

inline abcasm::ClassInfo classInfo(uint32_t init)
{
    abcasm::ClassInfo info;
    info.cinit = init;
    return info;
}

inline abcasm::MultinameEntry multinameEntry(uint8_t kind, uint32_t name = 0, uint32_t nsSet = 0)
{
    abcasm::MultinameEntry entry;
    entry.kind = kind;
    entry.name = name;
    entry.nsSet = nsSet;
    return entry;
}

inline abcasm::MultinameEntry typeNameEntry(uint32_t generic, std::vector<uint32_t> params)
{
    abcasm::MultinameEntry entry;
    entry.kind = abcasm::MultinameKind::TypeName;
    entry.generic = generic;
    entry.params = std::move(params);
    return entry;
}

// A block in the shape the compiler gives a game block: the base class
// Object, a class game.Hero extending it with a slot, a constant and a method,
// and a script that defines both classes; every method has an empty body.
// Tests change the model or the written bytes to get the block they need.
struct SampleBlock {
    SampleBlock()
    {
        using namespace abcasm;
        publicNs = b.ns(NamespaceKind::Package, "");
        gameNs = b.ns(NamespaceKind::Package, "game");
        objectName = b.qname(publicNs, "Object");
        heroName = b.qname(gameNs, "Hero");
        hpName = b.qname(gameNs, "hp");
        speedName = b.qname(gameNs, "speed");
        runName = b.qname(gameNs, "run");

        objectInit = b.addMethod({});
        objectClassInit = b.addMethod({});
        heroInit = b.addMethod({});
        heroClassInit = b.addMethod({});
        run = b.addMethod({.params = {}, .returnType = 0, .name = "run", .flags = 0});
        scriptInit = b.addMethod({});

        object = b.addClass(instanceInfo(objectName, 0, 0, objectInit), classInfo(objectClassInit));
        hero = b.addClass(instanceInfo(heroName, objectName, InstanceFlag::Sealed, heroInit,
                                       {Trait::slot(hpName, 0), Trait::constant(speedName, 0, b.doubleValue(2.5)),
                                        Trait::method(runName, run)}),
                          classInfo(heroClassInit));
        b.addScript(scriptInit, {Trait::classSlot(objectName, object), Trait::classSlot(heroName, hero)});
        for (uint32_t m : {objectInit, objectClassInit, heroInit, heroClassInit, run, scriptInit})
            b.addBody(m);
    }

    std::vector<uint8_t> bytes() const { return b.bytes(); }
    abcasm::AbcImage image() const { return b.image(); }
    abcasm::AbcBlock& block() { return b.block(); }
    abcasm::InstanceInfo& instance(uint32_t index) { return b.block().instances.at(index); }

    abcasm::AbcBuilder b;
    uint32_t publicNs, gameNs;
    uint32_t objectName, heroName, hpName, speedName, runName;
    uint32_t objectInit, objectClassInit, heroInit, heroClassInit, run, scriptInit;
    uint32_t object, hero;
};

} // namespace razuvez

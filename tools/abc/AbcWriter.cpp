#include "tools/abc/AbcWriter.h"

#include "tools/abc/AbcBlock.h"

namespace abcasm {

namespace {

std::string indexed(const std::string& base, size_t index)
{
    return base + "[" + std::to_string(index) + "]";
}

uint32_t count(size_t size)
{
    return static_cast<uint32_t>(size);
}

}

// Records the span of a whole entry or section when it goes out of scope.
class AbcWriter::Element {
public:
    Element(AbcWriter& writer, std::string name) : m_writer(writer), m_name(std::move(name)), m_start(writer.m_out.size()) {}
    ~Element() { m_writer.note(m_name, m_start); }
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

private:
    AbcWriter& m_writer;
    std::string m_name;
    size_t m_start;
};

std::vector<uint8_t> AbcWriter::write(const AbcBlock& block)
{
    AbcWriter writer(nullptr);
    writer.writeBlock(block);
    return writer.m_out.take();
}

AbcImage AbcWriter::writeImage(const AbcBlock& block)
{
    AbcLayout layout;
    AbcWriter writer(&layout);
    writer.writeBlock(block);
    return AbcImage(writer.m_out.take(), std::move(layout));
}

void AbcWriter::writeBlock(const AbcBlock& block)
{
    writeVersion(block);
    writePools(block.pools);
    writeMethods(block.methods);
    writeMetadata(block.metadata);
    writeClassesAndScripts(block);
    writeBodies(block.bodies);
}

void AbcWriter::writeVersion(const AbcBlock& block)
{
    Element version(*this, "version");
    size_t start = m_out.size();
    m_out.u16(block.minorVersion);
    note("version.minor", start);
    start = m_out.size();
    m_out.u16(block.majorVersion);
    note("version.major", start);
}

void AbcWriter::writePools(const ConstantPools& pools)
{
    {
        Element section(*this, "int_pool");
        poolCount("int_pool.count", pools.ints.size());
        for (size_t i = 0; i < pools.ints.size(); ++i) {
            const size_t start = m_out.size();
            m_out.varS32(pools.ints[i]);
            note(indexed("int", i + 1), start);
        }
    }
    {
        Element section(*this, "uint_pool");
        poolCount("uint_pool.count", pools.uints.size());
        for (size_t i = 0; i < pools.uints.size(); ++i)
            u30(indexed("uint", i + 1), pools.uints[i]);
    }
    {
        Element section(*this, "double_pool");
        poolCount("double_pool.count", pools.doubles.size());
        for (size_t i = 0; i < pools.doubles.size(); ++i) {
            const size_t start = m_out.size();
            m_out.d64(pools.doubles[i]);
            note(indexed("double", i + 1), start);
        }
    }
    {
        Element section(*this, "string_pool");
        poolCount("string_pool.count", pools.strings.size());
        for (size_t i = 0; i < pools.strings.size(); ++i) {
            const std::string name = indexed("string", i + 1);
            Element entry(*this, name);
            u30(name + ".length", count(pools.strings[i].size()));
            const size_t start = m_out.size();
            m_out.bytes(std::string_view(pools.strings[i]));
            note(name + ".bytes", start);
        }
    }
    {
        Element section(*this, "namespace_pool");
        poolCount("namespace_pool.count", pools.namespaces.size());
        for (size_t i = 0; i < pools.namespaces.size(); ++i) {
            const std::string name = indexed("namespace", i + 1);
            Element entry(*this, name);
            u8(name + ".kind", pools.namespaces[i].kind);
            u30(name + ".uri", pools.namespaces[i].uri);
        }
    }
    {
        Element section(*this, "nsset_pool");
        poolCount("nsset_pool.count", pools.nsSets.size());
        for (size_t i = 0; i < pools.nsSets.size(); ++i) {
            const std::string name = indexed("nsset", i + 1);
            Element entry(*this, name);
            u30(name + ".count", count(pools.nsSets[i].size()));
            for (size_t j = 0; j < pools.nsSets[i].size(); ++j)
                u30(indexed(name + ".ns", j), pools.nsSets[i][j]);
        }
    }
    {
        Element section(*this, "multiname_pool");
        poolCount("multiname_pool.count", pools.multinames.size());
        for (size_t i = 0; i < pools.multinames.size(); ++i)
            writeMultiname(indexed("multiname", i + 1), pools.multinames[i]);
    }
}

void AbcWriter::writeMultiname(const std::string& name, const MultinameEntry& entry)
{
    Element element(*this, name);
    u8(name + ".kind", entry.kind);
    switch (entry.kind) {
    case MultinameKind::QName:
    case MultinameKind::QNameA:
        u30(name + ".ns", entry.ns);
        u30(name + ".name", entry.name);
        break;
    case MultinameKind::RTQName:
    case MultinameKind::RTQNameA:
        u30(name + ".name", entry.name);
        break;
    case MultinameKind::Multiname:
    case MultinameKind::MultinameA:
        u30(name + ".name", entry.name);
        u30(name + ".nsset", entry.nsSet);
        break;
    case MultinameKind::MultinameL:
    case MultinameKind::MultinameLA:
        u30(name + ".nsset", entry.nsSet);
        break;
    case MultinameKind::TypeName:
        u30(name + ".generic", entry.generic);
        u30(name + ".param_count", count(entry.params.size()));
        for (size_t j = 0; j < entry.params.size(); ++j)
            u30(indexed(name + ".param", j), entry.params[j]);
        break;
    default:
        break;
    }
}

void AbcWriter::writeMethods(const std::vector<MethodInfo>& methods)
{
    Element section(*this, "methods");
    u30("methods.count", count(methods.size()));
    for (size_t i = 0; i < methods.size(); ++i)
        writeMethod(indexed("method", i), methods[i]);
}

void AbcWriter::writeMethod(const std::string& name, const MethodInfo& method)
{
    Element element(*this, name);
    u30(name + ".param_count", count(method.paramTypes.size()));
    u30(name + ".return_type", method.returnType);
    for (size_t j = 0; j < method.paramTypes.size(); ++j)
        u30(indexed(name + ".param", j), method.paramTypes[j]);
    u30(name + ".name", method.name);
    u8(name + ".flags", method.flags);
    if (method.flags & MethodFlag::HasOptional) {
        u30(name + ".option_count", count(method.options.size()));
        for (size_t j = 0; j < method.options.size(); ++j) {
            const std::string option = indexed(name + ".option", j);
            Element pair(*this, option);
            u30(option + ".value", method.options[j].index);
            u8(option + ".kind", method.options[j].kind);
        }
    }
    if (method.flags & MethodFlag::HasParamNames) {
        for (size_t j = 0; j < method.paramNames.size(); ++j)
            u30(indexed(name + ".param_name", j), method.paramNames[j]);
    }
}

void AbcWriter::writeMetadata(const std::vector<MetadataEntry>& entries)
{
    Element section(*this, "metadata");
    u30("metadata.count", count(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string name = indexed("metadata", i);
        Element element(*this, name);
        u30(name + ".name", entries[i].name);
        u30(name + ".item_count", count(entries[i].keys.size()));
        for (size_t j = 0; j < entries[i].keys.size(); ++j)
            u30(indexed(name + ".key", j), entries[i].keys[j]);
        for (size_t j = 0; j < entries[i].values.size(); ++j)
            u30(indexed(name + ".value", j), entries[i].values[j]);
    }
}

void AbcWriter::writeInstance(const std::string& name, const InstanceInfo& instance)
{
    Element element(*this, name);
    u30(name + ".name", instance.name);
    u30(name + ".super", instance.superName);
    u8(name + ".flags", instance.flags);
    if (instance.flags & InstanceFlag::ProtectedNs)
        u30(name + ".protected_ns", instance.protectedNs);
    u30(name + ".interface_count", count(instance.interfaces.size()));
    for (size_t j = 0; j < instance.interfaces.size(); ++j)
        u30(indexed(name + ".interface", j), instance.interfaces[j]);
    u30(name + ".iinit", instance.iinit);
    writeTraits(name, instance.traits);
}

void AbcWriter::writeClassesAndScripts(const AbcBlock& block)
{
    {
        Element section(*this, "instances");
        u30("instances.count", count(block.instances.size()));
        for (size_t i = 0; i < block.instances.size(); ++i)
            writeInstance(indexed("instance", i), block.instances[i]);
    }
    {
        Element section(*this, "classes");
        for (size_t i = 0; i < block.classes.size(); ++i) {
            const std::string name = indexed("class", i);
            Element element(*this, name);
            u30(name + ".cinit", block.classes[i].cinit);
            writeTraits(name, block.classes[i].traits);
        }
    }
    Element section(*this, "scripts");
    u30("scripts.count", count(block.scripts.size()));
    for (size_t i = 0; i < block.scripts.size(); ++i) {
        const std::string name = indexed("script", i);
        Element element(*this, name);
        u30(name + ".init", block.scripts[i].init);
        writeTraits(name, block.scripts[i].traits);
    }
}

void AbcWriter::writeBodies(const std::vector<MethodBody>& bodies)
{
    Element section(*this, "bodies");
    u30("bodies.count", count(bodies.size()));
    for (size_t i = 0; i < bodies.size(); ++i)
        writeBody(indexed("body", i), bodies[i]);
}

void AbcWriter::writeBody(const std::string& name, const MethodBody& body)
{
    Element element(*this, name);
    u30(name + ".method", body.method);
    u30(name + ".max_stack", body.maxStack);
    u30(name + ".local_count", body.localCount);
    u30(name + ".init_scope_depth", body.initScopeDepth);
    u30(name + ".max_scope_depth", body.maxScopeDepth);
    u30(name + ".code_length", count(body.code.size()));
    const size_t start = m_out.size();
    m_out.bytes(body.code);
    note(name + ".code", start);
    u30(name + ".exception_count", count(body.exceptions.size()));
    for (size_t j = 0; j < body.exceptions.size(); ++j) {
        const std::string entry = indexed(name + ".exception", j);
        const ExceptionEntry& e = body.exceptions[j];
        Element handler(*this, entry);
        u30(entry + ".from", e.from);
        u30(entry + ".to", e.to);
        u30(entry + ".target", e.target);
        u30(entry + ".type", e.type);
        u30(entry + ".var_name", e.varName);
    }
    writeTraits(name, body.traits);
}

void AbcWriter::writeTraits(const std::string& owner, const std::vector<Trait>& traits)
{
    Element list(*this, owner + ".traits");
    u30(owner + ".trait_count", count(traits.size()));
    for (size_t j = 0; j < traits.size(); ++j)
        writeTrait(indexed(owner + ".trait", j), traits[j]);
}

void AbcWriter::writeTrait(const std::string& name, const Trait& trait)
{
    Element element(*this, name);
    u30(name + ".name", trait.name);
    u8(name + ".tag", static_cast<uint8_t>((trait.kind & 0x0F) | (trait.attributes & 0xF0)));
    switch (trait.kind) {
    case TraitKind::Slot:
    case TraitKind::Const:
        u30(name + ".slot_id", trait.id);
        u30(name + ".type", trait.typeName);
        writeSlotValue(name, trait.value);
        break;
    case TraitKind::Method:
    case TraitKind::Getter:
    case TraitKind::Setter:
        u30(name + ".disp_id", trait.id);
        u30(name + ".method", trait.index);
        break;
    case TraitKind::Class:
        u30(name + ".slot_id", trait.id);
        u30(name + ".class", trait.index);
        break;
    case TraitKind::Function:
        u30(name + ".slot_id", trait.id);
        u30(name + ".function", trait.index);
        break;
    default:
        break;
    }
    if (trait.attributes & TraitAttr::Metadata) {
        u30(name + ".metadata_count", count(trait.metadata.size()));
        for (size_t k = 0; k < trait.metadata.size(); ++k)
            u30(indexed(name + ".metadata", k), trait.metadata[k]);
    }
}

void AbcWriter::writeSlotValue(const std::string& name, const ConstantValue& value)
{
    u30(name + ".value", value.index);
    if (value.index != 0)
        u8(name + ".value_kind", value.kind);
}

void AbcWriter::u8(const std::string& name, uint8_t value)
{
    const size_t start = m_out.size();
    m_out.u8(value);
    note(name, start);
}

void AbcWriter::u30(const std::string& name, uint32_t value)
{
    const size_t start = m_out.size();
    m_out.varU32(value);
    note(name, start);
}

void AbcWriter::poolCount(const std::string& name, size_t entries)
{
    u30(name, entries == 0 ? 0 : count(entries + 1));
}

void AbcWriter::note(const std::string& name, size_t start)
{
    if (m_layout)
        m_layout->record(name, Span{start, m_out.size() - start});
}

}

#include "tools/abc/AbcBuilder.h"

#include <bit>
#include <stdexcept>

#include "tools/abc/AbcWriter.h"

namespace abcasm {

namespace {

uint32_t nextIndex(size_t entries)
{
    return static_cast<uint32_t>(entries + 1);
}

template <typename Key, typename Value, typename Compare, typename Make>
uint32_t intern(std::map<Key, uint32_t, Compare>& table, const Key& key, std::vector<Value>& pool, Make make)
{
    auto it = table.find(key);
    if (it != table.end())
        return it->second;
    pool.push_back(make());
    const uint32_t index = nextIndex(pool.size() - 1);
    table.emplace(key, index);
    return index;
}

std::vector<uint32_t> multinameKey(const MultinameEntry& entry)
{
    std::vector<uint32_t> key{entry.kind, entry.ns, entry.name, entry.nsSet, entry.generic};
    key.insert(key.end(), entry.params.begin(), entry.params.end());
    return key;
}

}

AbcBuilder::AbcBuilder(AbcVersion version)
{
    const auto word = static_cast<uint32_t>(version);
    m_block.minorVersion = static_cast<uint16_t>(word);
    m_block.majorVersion = static_cast<uint16_t>(word >> 16);
}

uint32_t AbcBuilder::intConstant(int32_t value)
{
    return intern(m_ints, value, m_block.pools.ints, [&] { return value; });
}

uint32_t AbcBuilder::uintConstant(uint32_t value)
{
    return intern(m_uints, value, m_block.pools.uints, [&] { return value; });
}

uint32_t AbcBuilder::doubleConstant(double value)
{
    return intern(m_doubles, std::bit_cast<uint64_t>(value), m_block.pools.doubles, [&] { return value; });
}

uint32_t AbcBuilder::string(std::string_view text)
{
    auto it = m_strings.find(text);
    if (it != m_strings.end())
        return it->second;
    m_block.pools.strings.emplace_back(text);
    const uint32_t index = nextIndex(m_block.pools.strings.size() - 1);
    m_strings.emplace(std::string(text), index);
    return index;
}

uint32_t AbcBuilder::ns(uint8_t kind, std::string_view uri)
{
    const uint32_t uriIndex = string(uri);
    return intern(m_namespaces, std::pair(kind, uriIndex), m_block.pools.namespaces, [&] { return NamespaceEntry{kind, uriIndex}; });
}

uint32_t AbcBuilder::nsSet(const std::vector<uint32_t>& members)
{
    return intern(m_nsSets, members, m_block.pools.nsSets, [&] { return members; });
}

uint32_t AbcBuilder::qname(uint32_t ns, std::string_view name)
{
    MultinameEntry entry;
    entry.kind = MultinameKind::QName;
    entry.ns = ns;
    entry.name = string(name);
    return multiname(entry);
}

uint32_t AbcBuilder::multiname(const MultinameEntry& entry)
{
    return intern(m_multinames, multinameKey(entry), m_block.pools.multinames, [&] { return entry; });
}

uint32_t AbcBuilder::typeName(uint32_t generic, uint32_t param)
{
    MultinameEntry entry;
    entry.kind = MultinameKind::TypeName;
    entry.generic = generic;
    entry.params = {param};
    return multiname(entry);
}

uint32_t AbcBuilder::appendNamespace(NamespaceEntry entry)
{
    m_block.pools.namespaces.push_back(entry);
    return nextIndex(m_block.pools.namespaces.size() - 1);
}

uint32_t AbcBuilder::appendNsSet(std::vector<uint32_t> members)
{
    m_block.pools.nsSets.push_back(std::move(members));
    return nextIndex(m_block.pools.nsSets.size() - 1);
}

uint32_t AbcBuilder::appendMultiname(MultinameEntry entry)
{
    m_block.pools.multinames.push_back(std::move(entry));
    return nextIndex(m_block.pools.multinames.size() - 1);
}

ConstantValue AbcBuilder::namespaceValue(uint32_t ns) const
{
    if (ns == 0 || ns > m_block.pools.namespaces.size())
        throw std::out_of_range("no namespace at index " + std::to_string(ns));
    return {ns, m_block.pools.namespaces[ns - 1].kind};
}

uint32_t AbcBuilder::addMethod(const MethodSpec& spec)
{
    MethodInfo method;
    method.returnType = spec.returnType;
    method.name = spec.name.empty() ? 0 : string(spec.name);
    method.flags = spec.flags & ~(MethodFlag::HasOptional | MethodFlag::HasParamNames);
    bool named = false;
    for (const Parameter& param : spec.params) {
        method.paramTypes.push_back(param.type);
        if (param.defaultValue)
            method.options.push_back(*param.defaultValue);
        else if (!method.options.empty())
            throw std::invalid_argument("parameter " + std::to_string(method.paramTypes.size()) + " of method " + spec.name + " needs a default value");
        named = named || !param.name.empty();
    }
    if (!method.options.empty())
        method.flags |= MethodFlag::HasOptional;
    if (named) {
        method.flags |= MethodFlag::HasParamNames;
        for (const Parameter& param : spec.params)
            method.paramNames.push_back(param.name.empty() ? 0 : string(param.name));
    }
    return addMethodInfo(std::move(method));
}

uint32_t AbcBuilder::addMethodInfo(MethodInfo method)
{
    m_block.methods.push_back(std::move(method));
    return static_cast<uint32_t>(m_block.methods.size() - 1);
}

uint32_t AbcBuilder::addBody(uint32_t method)
{
    const MethodInfo& info = m_block.methods.at(method);
    const bool extraLocal = info.flags & (MethodFlag::NeedRest | MethodFlag::NeedArguments);
    MethodBody body;
    body.method = method;
    body.localCount = static_cast<uint32_t>(1 + info.paramTypes.size() + (extraLocal ? 1 : 0));
    return addBody(std::move(body));
}

uint32_t AbcBuilder::addBody(MethodBody body)
{
    m_block.bodies.push_back(std::move(body));
    return static_cast<uint32_t>(m_block.bodies.size() - 1);
}

uint32_t AbcBuilder::addMetadata(std::string_view name, const std::vector<std::pair<std::string, std::string>>& items)
{
    MetadataEntry entry;
    entry.name = string(name);
    for (const auto& [key, value] : items) {
        entry.keys.push_back(key.empty() ? 0 : string(key));
        entry.values.push_back(string(value));
    }
    for (size_t i = 0; i < m_block.metadata.size(); ++i) {
        if (m_block.metadata[i] == entry)
            return static_cast<uint32_t>(i);
    }
    m_block.metadata.push_back(std::move(entry));
    return static_cast<uint32_t>(m_block.metadata.size() - 1);
}

uint32_t AbcBuilder::addClass(InstanceInfo instance, ClassInfo classInfo)
{
    m_block.instances.push_back(std::move(instance));
    m_block.classes.push_back(std::move(classInfo));
    return static_cast<uint32_t>(m_block.instances.size() - 1);
}

uint32_t AbcBuilder::addScript(uint32_t init, std::vector<Trait> traits)
{
    m_block.scripts.push_back(ScriptInfo{init, std::move(traits)});
    return static_cast<uint32_t>(m_block.scripts.size() - 1);
}

std::vector<uint8_t> AbcBuilder::bytes() const
{
    return AbcWriter::write(m_block);
}

AbcImage AbcBuilder::image() const
{
    return AbcWriter::writeImage(m_block);
}

}

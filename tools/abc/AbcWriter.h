#pragma once

// Serialises an AbcBlock exactly as its fields say, in the order of the block
// format: version, the seven constant pools, method infos, metadata, instance
// infos, class infos, script infos and method bodies. Counts are taken from the
// sizes of the lists; nothing is checked, so a malformed model gives the
// matching malformed block.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/abc/AbcImage.h"
#include "tools/abc/ByteWriter.h"

namespace abcasm {

struct AbcBlock;
struct ConstantPools;
struct ConstantValue;
struct MethodInfo;
struct MetadataEntry;
struct MultinameEntry;
struct InstanceInfo;
struct MethodBody;
struct Trait;

class AbcWriter {
public:
    static std::vector<uint8_t> write(const AbcBlock& block);
    // The bytes and the layout of every named element (see AbcLayout).
    static AbcImage writeImage(const AbcBlock& block);

private:
    class Element;

    explicit AbcWriter(AbcLayout* layout) : m_layout(layout) {}

    void writeBlock(const AbcBlock& block);
    void writeVersion(const AbcBlock& block);
    void writePools(const ConstantPools& pools);
    void writeMultiname(const std::string& name, const MultinameEntry& entry);
    void writeMethods(const std::vector<MethodInfo>& methods);
    void writeMethod(const std::string& name, const MethodInfo& method);
    void writeMetadata(const std::vector<MetadataEntry>& entries);
    void writeInstance(const std::string& name, const InstanceInfo& instance);
    void writeClassesAndScripts(const AbcBlock& block);
    void writeBodies(const std::vector<MethodBody>& bodies);
    void writeBody(const std::string& name, const MethodBody& body);
    void writeTraits(const std::string& owner, const std::vector<Trait>& traits);
    void writeTrait(const std::string& name, const Trait& trait);
    void writeSlotValue(const std::string& name, const ConstantValue& value);

    void u8(const std::string& name, uint8_t value);
    void u30(const std::string& name, uint32_t value);
    // Pool counts: 0 for an empty pool, else the entry count plus entry 0.
    void poolCount(const std::string& name, size_t entries);
    void note(const std::string& name, size_t start);

    ByteWriter m_out;
    AbcLayout* m_layout;
};

}

#pragma once

// A vector of object values: a fixed number of elements, each held encoded
// in a single-value holder, with the element type's name.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/core/telemetry/Amf3RefObject.h"

namespace coreplayer {

class Amf3Array;
class Amf3CodecContext;

class Amf3ObjectVector : public Amf3RefObject {
public:
    Amf3ObjectVector(const Amf3CodecContext* context, uint32_t length, bool fixedLength);
    ~Amf3ObjectVector() override;
    int32_t kind() const override { return 16; }

    uint32_t length() const { return uint32_t(m_elements.size()); }
    bool fixedLength() const { return m_fixedLength; }
    Amf3Array& element(uint32_t index) { return *m_elements.at(index); }
    // None is written as "*".
    const std::optional<std::string>& typeName() const { return m_typeName; }
    void setTypeName(std::optional<std::string> name) { m_typeName = std::move(name); }

private:
    std::vector<Amf3Array*> m_elements;
    std::optional<std::string> m_typeName;
    bool m_fixedLength;
};

} // namespace coreplayer

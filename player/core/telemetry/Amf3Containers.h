#pragma once

// The plain container values of the telemetry stream: dates, XML texts and
// the three vectors of numbers.

#include <cstdint>
#include <string>
#include <vector>

#include "player/core/telemetry/Amf3RefObject.h"

namespace coreplayer {

class Amf3Date : public Amf3RefObject {
public:
    explicit Amf3Date(double milliseconds) : m_milliseconds(milliseconds) {}
    int32_t kind() const override { return 8; }
    double milliseconds() const { return m_milliseconds; }

private:
    double m_milliseconds;
};

class Amf3Xml : public Amf3RefObject {
public:
    // asDocument: it came, and goes, as an XML document rather than XML.
    Amf3Xml(std::string text, bool asDocument) : m_text(std::move(text)), m_asDocument(asDocument) {}
    int32_t kind() const override { return 11; }
    const std::string& text() const { return m_text; }
    bool asDocument() const { return m_asDocument; }

private:
    std::string m_text;
    bool m_asDocument;
};

// The elements are left for the creator to fill (the reader fills them
// from the stream).
template <typename Element, int32_t Marker>
class Amf3NumberVector : public Amf3RefObject {
public:
    static constexpr int32_t kMarker = Marker;

    Amf3NumberVector(uint32_t length, bool fixedLength);
    int32_t kind() const override { return Marker; }
    uint32_t length() const { return uint32_t(m_elements.size()); }
    bool fixedLength() const { return m_fixedLength; }
    Element get(uint32_t index) const { return m_elements.at(index); }
    void set(uint32_t index, Element value) { m_elements.at(index) = value; }

private:
    std::vector<Element> m_elements;
    bool m_fixedLength;
};

using Amf3IntVector = Amf3NumberVector<int32_t, 13>;
using Amf3DoubleVector = Amf3NumberVector<double, 15>;

class Amf3UIntVector : public Amf3NumberVector<uint32_t, 14> {
public:
    using Amf3NumberVector::Amf3NumberVector;
    // A copy of the source's values.
    Amf3UIntVector(const int32_t* source, uint32_t length);
};

extern template class Amf3NumberVector<int32_t, 13>;
extern template class Amf3NumberVector<uint32_t, 14>;
extern template class Amf3NumberVector<double, 15>;

} // namespace coreplayer

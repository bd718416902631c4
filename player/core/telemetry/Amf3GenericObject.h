#pragma once

// What the reader makes of an object's traits and of an object of a class
// it does not know: the traits of a registered class with the member names
// the stream gave, the traits of any other class, and the generic object
// that holds the sealed and dynamic members of the latter.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/core/telemetry/Amf3Object.h"
#include "player/core/telemetry/Amf3Value.h"

namespace coreplayer {

// Traits read from the stream: the member names as they come.
class ReadTraits : public Amf3Traits {
public:
    ReadTraits(int32_t room, bool dynamic) : m_dynamic(dynamic) { m_names.reserve(size_t(room)); }
    int32_t memberCount() const override { return int32_t(m_names.size()); }
    const char* memberName(int32_t index) const override
    {
        return index >= 0 && size_t(index) < m_names.size() ? m_names[size_t(index)].c_str() : nullptr;
    }
    bool isDynamic() const override { return m_dynamic; }
    void appendMemberName(std::string name) { m_names.push_back(std::move(name)); }

private:
    std::vector<std::string> m_names;
    bool m_dynamic;
};

// A class name the registry knows: its traits make the instances.
class RegisteredTraits : public ReadTraits {
public:
    RegisteredTraits(const Amf3Traits& registered, int32_t room, bool dynamic)
        : ReadTraits(room, dynamic), m_registered(registered)
    {
    }
    Amf3Object* createInstance(Amf3CodecContext& context) const override
    {
        return m_registered.createInstance(context);
    }
    const char* className() const override { return m_registered.className(); }

private:
    const Amf3Traits& m_registered;
};

// Any other class name: its instances are generic objects.
class AnonymousTraits : public ReadTraits {
public:
    AnonymousTraits(std::string name, int32_t room, bool dynamic) : ReadTraits(room, dynamic), m_name(std::move(name))
    {
    }
    Amf3Object* createInstance(Amf3CodecContext& context) const override;
    const char* className() const override { return m_name.c_str(); }

private:
    std::string m_name;
};

class Amf3GenericObject : public Amf3Object {
public:
    explicit Amf3GenericObject(const Amf3Traits& traits);
    ~Amf3GenericObject() override;

    const Amf3Traits& traits() const override { return m_traits; }
    void writeSealedMembers(TelemetryAmf3Writer& writer) override;
    bool readMember(TelemetryAmf3Reader& reader, const char* name) override;
    bool readDynamicMember(TelemetryAmf3Reader& reader, const char* name) override;
    const char* nextDynamicName() override;
    void writeDynamicValue(TelemetryAmf3Writer& writer) override;

    // The sealed member's value, or null when it has none.
    const Amf3Value* sealedValue(int32_t index) const { return m_sealed.at(size_t(index)).get(); }
    size_t dynamicCount() const { return m_dynamicNames.size(); }

private:
    const Amf3Traits& m_traits;
    std::vector<std::unique_ptr<Amf3Value>> m_sealed;
    std::vector<std::string> m_dynamicNames;
    std::vector<std::unique_ptr<Amf3Value>> m_dynamicValues;
    int32_t m_position = -1;
};

} // namespace coreplayer

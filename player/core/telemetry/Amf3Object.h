#pragma once

// Object values that have a class: their traits (class name, sealed member
// names, dynamic flag) and how the writer and the reader reach their
// members. Records of the telemetry stream are objects of this kind that
// live on the sender's stack and are never counted.

#include <cstdint>

#include "player/core/telemetry/Amf3RefObject.h"

namespace coreplayer {

class Amf3CodecContext;
class Amf3Object;
class TelemetryAmf3Reader;
class TelemetryAmf3Writer;

class Amf3Traits {
public:
    virtual ~Amf3Traits() = default;
    // A new object of the class for the reader, or null.
    virtual Amf3Object* createInstance(Amf3CodecContext& context) const;
    virtual const char* className() const = 0;
    virtual int32_t memberCount() const = 0;
    // The sealed member's name, or null outside the members.
    virtual const char* memberName(int32_t index) const = 0;
    virtual bool isDynamic() const { return false; }
    virtual bool isExternalizable() const { return false; }
    virtual bool keepOutOfTraitsTable() const { return false; }
};

// The fixed description of a record class.
class StaticTraits : public Amf3Traits {
public:
    constexpr StaticTraits(const char* name, const char* const* members, int32_t count)
        : m_name(name), m_members(members), m_count(count)
    {
    }
    const char* className() const override { return m_name; }
    int32_t memberCount() const override { return m_count; }
    const char* memberName(int32_t index) const override
    {
        return index >= 0 && index < m_count ? m_members[index] : nullptr;
    }

private:
    const char* m_name;
    const char* const* m_members;
    int32_t m_count;
};

// The source of named values that an array's associative part takes.
class Amf3DynamicSource {
public:
    virtual ~Amf3DynamicSource() = default;
    // The next member name, or null after the last (the walk then starts over).
    virtual const char* nextDynamicName() = 0;
    // Writes the value of the name last given.
    virtual void writeDynamicValue(TelemetryAmf3Writer& writer) = 0;
};

class Amf3Object : public Amf3RefObject, public Amf3DynamicSource {
public:
    int32_t kind() const override { return 10; }
    virtual const Amf3Traits& traits() const = 0;
    virtual void writeSealedMembers(TelemetryAmf3Writer& writer) = 0;
    // Whether the object took the value of the sealed member (the reader
    // skips it otherwise).
    virtual bool readMember(TelemetryAmf3Reader& reader, const char* name);
    virtual bool readDynamicMember(TelemetryAmf3Reader& reader, const char* name);
    const char* nextDynamicName() override { return nullptr; }
    void writeDynamicValue(TelemetryAmf3Writer&) override {}
    virtual bool keepOutOfObjectTable() const { return false; }
};

// A record of the stream: static traits, its members written in order,
// nothing read, never in the object table.
class TelemetryRecord : public Amf3Object {
public:
    bool keepOutOfObjectTable() const override { return true; }
};

} // namespace coreplayer

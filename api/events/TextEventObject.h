#pragma once

// The native part of a script TextEvent and of its subclasses: the text,
// and the key-press record of the text input the event reports when the
// player's text input made it. Nothing reads the record's bytes; the event
// owns them, and its copies carry copies of them.

#include <array>
#include <cstdint>
#include <memory>

#include "api/events/EventObject.h"

namespace razuvez {
class String;
}

namespace coreplayer::api {

class TextEventObject : public EventObject {
public:
    // The bytes of a key-press record that an event keeps.
    static constexpr size_t kCopiedRecordSize = 24;
    using NativeRecord = std::array<uint8_t, 32>;

    using EventObject::EventObject;
    ~TextEventObject() override;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The instance factory of TextEvent and its subclasses.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // The record's first bytes, the rest of the event's copy cleared;
    // replaces the record the event had.
    void setNativeData(const uint8_t* record);
    const NativeRecord* nativeData() const { return m_nativeData.get(); }

    // The source's record copied over the receiver's; a source without
    // one leaves the receiver's as it is.
    static void copyNativeData(TextEventObject* self, TextEventObject* source, razuvez::MethodEnv*);

    razuvez::String* text = nullptr;

private:
    std::unique_ptr<NativeRecord> m_nativeData;
};

} // namespace coreplayer::api

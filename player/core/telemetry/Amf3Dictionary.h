#pragma once

// A dictionary value of the telemetry stream: keys and values of any type,
// with the key rules of Amf3Value (undefined and null one key; 1, 1.0 and
// true three keys).

#include <cstdint>
#include <memory>
#include <vector>

#include "player/core/telemetry/Amf3RefObject.h"
#include "player/core/telemetry/Amf3Value.h"

namespace coreplayer {

class TelemetryAmf3Reader;
class TelemetryAmf3Writer;

class Amf3Dictionary : public Amf3RefObject {
public:
    // announced: the entry count the stream gave (what a reader expects).
    Amf3Dictionary(uint32_t announced, bool weakKeys);
    ~Amf3Dictionary() override;
    int32_t kind() const override { return 17; }

    virtual uint32_t entryCount() const { return m_count; }
    virtual bool weakKeys() const { return m_weakKeys; }
    uint32_t announcedCount() const { return m_announced; }
    // The announced entries from the stream, until one cannot be read.
    virtual void readEntries(TelemetryAmf3Reader& reader);
    virtual void writeEntries(TelemetryAmf3Writer& writer) const;
    // An equal key's entry goes first; the dictionary keeps copies.
    virtual void set(const Amf3Value& key, const Amf3Value& value);
    virtual bool remove(const Amf3Value& key);
    virtual bool has(const Amf3Value& key) const;
    // The value, or null when the key is absent.
    virtual const Amf3Value* get(const Amf3Value& key) const;

protected:
    struct Entry {
        Amf3Value key;
        Amf3Value value;
    };
    // Takes the entry whose key and value a reader has filled in.
    void insert(std::unique_ptr<Entry> entry);

private:
    std::vector<std::unique_ptr<Entry>>& bucketOf(const Amf3Value& key);
    const std::vector<std::unique_ptr<Entry>>& bucketOf(const Amf3Value& key) const;
    void grow();

    std::vector<std::vector<std::unique_ptr<Entry>>> m_buckets;
    uint32_t m_count = 0;
    uint32_t m_announced;
    bool m_weakKeys;
};

} // namespace coreplayer

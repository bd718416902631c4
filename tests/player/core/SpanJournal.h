#pragma once

// A telemetry session that writes each span it is told of as its name,
// with " kind N" for a span of another kind than the first.

#include <string>
#include <vector>

#include "vm/gc/TelemetryTarget.h"

namespace coreplayer {

class SpanJournal : public TVgc::TelemetryTarget {
public:
    bool isActive() const override { return active; }
    uint64_t clock() override { return ++now; }
    void reportSpan(const char* name, uint64_t, uint8_t flags, uint64_t) override
    {
        spans.push_back(flags ? std::string(name) + " kind " + std::to_string(flags) : std::string(name));
    }

    bool active = true;
    uint64_t now = 0;
    std::vector<std::string> spans;
};

} // namespace coreplayer

#pragma once

// The player's own telemetry writing through a kept socket to a peer that
// reads the 3D call records with the stream's reader. The settings allow
// the 3D category and an allocation category, so that records name
// objects by their addresses; the main movie's tag starts them with
// startCapture.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/TelemetrySettings.h"
#include "player/core/telemetry/PlayerTelemetry.h"
#include "player/core/telemetry/Telemetry.h"
#include "tests/player/core/telemetry/KeptTelemetrySocket.h"
#include "tests/player/core/telemetry/TelemetryStreamText.h"

namespace coreplayer::testing3d {

class CallRecordPeer {
public:
    explicit CallRecordPeer(CorePlayer& player) : m_player(player)
    {
        TelemetrySettings& settings = TelemetrySettings::companion();
        settings.host = "peer.example";
        settings.gpuCapture = true;
        settings.scriptObjectAllocationTraces = true;
        m_factory = new telemetry_test::KeptSocketFactory;
        player.setComponentFactory(m_factory);
        TelemetrySettings::companion() = TelemetrySettings();
        EXPECT_NE(player.playerTelemetry(), nullptr);
    }

    void startCapture() { m_player.playerTelemetry()->startDetailedMetrics(nullptr); }

    // The call records sent since the last call, as text.
    std::vector<std::string> records()
    {
        std::vector<std::string> calls;
        for (const std::string& record : fresh()) {
            if (record.rfind(".value{name=\".3d.as.", 0) == 0)
                calls.push_back(record);
        }
        return calls;
    }

    // Every record the session wrote from its start, read by a reader of
    // its own.
    std::vector<std::string> everything()
    {
        m_player.telemetrySession()->flush();
        telemetry_test::StreamText fromTheStart;
        return fromTheStart.read(m_factory->socket->sent);
    }

    // What a record carries for the object: its address, which lies above
    // the integers' range and goes as a double.
    static std::string id(const void* object)
    {
        const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(object));
        EXPECT_GT(address, 0xfffffffu);
        char text[40];
        std::snprintf(text, sizeof text, "%.17gd", double(address));
        return text;
    }

    // A record as the peer reads it, sent under ".3d.as." and the metric.
    static std::string record(const std::string& metric, const std::string& className, const std::string& members)
    {
        return ".value{name=\".3d.as." + metric + "\",value=" + className + "{" + members + "}}";
    }
    // A Context3D call's: the class is "Context3D_" and the method.
    static std::string context3D(const std::string& method, const std::string& members)
    {
        return record("Context3D." + method, "Context3D_" + method, members);
    }

private:
    std::vector<std::string> fresh()
    {
        m_player.telemetrySession()->flush();
        const std::vector<uint8_t>& sent = m_factory->socket->sent;
        const std::vector<uint8_t> bytes(sent.begin() + long(m_seen), sent.end());
        m_seen = sent.size();
        return m_stream.read(bytes);
    }

    CorePlayer& m_player;
    telemetry_test::KeptSocketFactory* m_factory = nullptr;
    telemetry_test::StreamText m_stream;
    size_t m_seen = 0;
};

} // namespace coreplayer::testing3d

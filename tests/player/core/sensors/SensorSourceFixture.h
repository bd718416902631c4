/*
 * Turns what a sensor source asks of its platform into short lines of text, so a test can compare
 * a whole sequence at once. The device services make the recording source when an accelerometer is
 * first needed, and the source writes its steps to the journal that the test owns. Services and
 * source hold that journal by reference, so it has to outlive both. The fake object is the other
 * side: it names an interval and a player, and keeps what it is told.
 */
#pragma once

// Sensor sources that record what the shared rules ask of the platform,
// made by device services of the test's, and objects that list with them.

#include <string>
#include <vector>

#include "player/core/sensors/DeviceServices.h"
#include "player/core/sensors/SensorEventSource.h"
#include "player/core/sensors/SensorSubscriber.h"

namespace coreplayer {

struct SensorJournal {
    std::vector<std::string> lines;
    int32_t made = 0;
    int32_t deleted = 0;

    // Joins the lines with spaces and empties them, so "rate 100" and "start" become "rate 100
    // start" and the next call reports only later steps. The two counters keep running.
    std::string take()
    {
        std::string all;
        for (const std::string& line : lines)
            all += (all.empty() ? "" : " ") + line;
        lines.clear();
        return all;
    }
};

class RecordingSensorSource : public SensorEventSource {
public:
    RecordingSensorSource(DeviceServices& services, SensorJournal& journal)
        : SensorEventSource(services, SensorEventInfo::kAccelCount), m_journal(journal)
    {
        ++m_journal.made;
    }
    ~RecordingSensorSource() override { ++m_journal.deleted; }

    void start() override { m_journal.lines.push_back("start"); }
    void stop() override { m_journal.lines.push_back("stop"); }
    // The cast drops the fraction, giving "rate 100" where a double would print its decimals.
    void applyInterval() override { m_journal.lines.push_back("rate " + std::to_string(int64_t(interval()))); }

private:
    SensorJournal& m_journal;
};

class RecordingDeviceServices : public DeviceServices {
public:
    explicit RecordingDeviceServices(SensorJournal& journal) : m_journal(journal) {}

protected:
    SensorEventSource* createAccelerometerSource() override { return new RecordingSensorSource(*this, m_journal); }

private:
    SensorJournal& m_journal;
};

class FakeSensorObject final : public SensorSubscriber {
public:
    explicit FakeSensorObject(double interval, CorePlayer* player = nullptr) : interval(interval), player(player) {}

    double requestedInterval() const override { return interval; }
    CorePlayer* sensorPlayer() const override { return player; }
    void dispatchStatus(bool muted) override { statuses.push_back(muted ? "muted" : "unmuted"); }
    void sourceForgotten() override { forgotten = true; }
    bool permissionRequested() const override { return requested; }
    void deliverPermissionResult(bool granted) override
    {
        // Cleared with the answer, so the object no longer counts as asking.
        requested = false;
        permissions.push_back(granted ? "granted" : "denied");
    }

    double interval;
    CorePlayer* player;
    std::vector<std::string> statuses;
    std::vector<std::string> permissions;
    bool forgotten = false;
    bool requested = false;
};

} // namespace coreplayer

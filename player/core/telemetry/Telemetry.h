#pragma once

// One telemetry session of one player: every report of the player goes
// through it as one record of the stream, written under the session's
// lock through the metric filter; the buffered bytes go to the transport
// once a second (each tick after the peer asked for a small buffer), and
// the peer's requests are read and handed to the registered handlers. A
// session is used once: after it stops, every report is dropped.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "player/core/telemetry/Amf3RingReader.h"
#include "player/core/telemetry/BufferedAmf3Writer.h"
#include "player/core/telemetry/TelemetryCommands.h"
#include "player/core/telemetry/TelemetryTransport.h"
#include "vm/gc/TMutex.h"
#include "vm/gc/TelemetryTarget.h"

namespace coreplayer {

class Amf3ClassRegistry;
class Amf3CodecContext;
class Amf3ReadTables;
class Amf3WriteTables;
class MetricFilter;
struct Amf3Value;

class Telemetry : public TVgc::TelemetryTarget,
                  private TransportListener,
                  private TelemetryCommandHandler,
                  private Amf3ByteSink,
                  private CommandInputListener,
                  public TelemetryReplyChannel {
public:
    static constexpr uint32_t kDefaultSpanThreshold = 5;
    static constexpr uint32_t kFlushIntervalMs = 1000;
    static constexpr uint32_t kInitialBufferLength = 1024;
    // While the connection holds this much unsent, records are dropped
    // whole (and counted) rather than queued without end for a peer that
    // does not read.
    static constexpr size_t kMaxQueuedBytes = 8u << 20;
    // The span flag that writes a span whatever its length.
    static constexpr uint8_t kForcedSpan = 1;

    // The wall clock in milliseconds since the epoch; tests set their own.
    using WallClock = uint64_t (*)();

    explicit Telemetry(TelemetryTransport& transport, WallClock wallClock = nullptr);
    ~Telemetry();
    Telemetry(const Telemetry&) = delete;
    Telemetry& operator=(const Telemetry&) = delete;

    void start();
    void stop();
    bool connected() const { return m_connected; }
    // Whether the transport's connection is up; the session may accept
    // reports before it is.
    bool transportConnected() const { return m_transport.isConnected(); }
    // Microseconds since the session started.
    uint64_t now() const;
    void tick();
    void flush();
    void processCommands();

    void sendBoolean(const char* name, bool value);
    void sendUInt(const char* name, uint32_t value);
    void sendInt(const char* name, int32_t value);
    void sendDouble(const char* name, double value);
    void sendString(const char* name, const char* value);
    void sendUInt64(const char* name, uint64_t value);
    void sendInt64(const char* name, int64_t value);
    // The bytes are written before the call returns.
    void sendBytes(const char* name, const uint8_t* bytes, int32_t length);
    void sendUIntVector(const char* name, const uint32_t* values, int32_t count);
    void sendValue(const char* name, Amf3Object* object, bool transientName = false);
    void sendAmf3Value(const char* name, const Amf3Value& value, bool transientName = false);
    void sendTime(const char* name);
    void endSpan(const char* name, uint64_t start, bool force, bool transientName = false);
    void endSpanWithObject(const char* name, uint64_t start, Amf3Object* value, bool force, bool transientName = false);
    void endSpanWithAmf3Value(const char* name, uint64_t start, const Amf3Value& value, bool force,
                              bool transientName = false);
    void endSpanWithUInt(const char* name, uint64_t start, uint32_t value, bool force, bool transientName = false);
    void endSpanWithInt(const char* name, uint64_t start, int32_t value, bool force, bool transientName = false);
    void endSpanWithString(const char* name, uint64_t start, const char* value, bool force,
                           bool transientName = false);

    // Writes a ".response" record; any other record is ignored.
    void reply(Amf3Object& record) override;

    // The command table: the first registration of a method stays.
    bool registerCommand(const char* method, TelemetryCommandHandler& handler);
    void unregisterCommand(const char* method);
    void dispatchRequest(TelemetryCommandCall& call);

    uint32_t bufferLength();
    void setBufferLength(uint32_t length);
    void setMetricEnabled(const char* pattern, bool enabled);
    bool isMetricEnabled(const char* name, bool useCache);
    uint32_t spanThreshold() const { return m_spanThreshold; }
    uint64_t droppedRecords() const { return m_droppedRecords; }
    size_t memoryOverhead(size_t* transportBytes = nullptr);

    // The span seam of the collector and the player.
    bool isActive() const override { return m_connected; }
    uint64_t clock() override { return now(); }
    void reportSpan(const char* name, uint64_t startTime, uint8_t flags, uint64_t value) override;

private:
    class Lock;

    void onConnected() override {}
    void onDisconnected() override { stop(); }
    void onData(const uint8_t* bytes, size_t length) override;
    bool handle(TelemetryCommandCall& call) override;
    void write(const uint8_t* bytes, size_t length) override;
    void inputReady() override { processCommands(); }

    // The send rule: the record is written when the session is connected,
    // writes nothing else now, and the filter lets the name pass.
    bool mayWrite(const char* name, bool transientName);
    template <typename Record>
    void writeRecord(Record&& record);
    template <typename Value>
    void sendValueRecord(const char* name, Value value, bool transientName);
    template <typename Value>
    void endSpanWith(const char* name, uint64_t start, Value value, bool force, bool transientName);
    void stopLocked();
    void flushLocked();
    void reportTransmitTime();
    uint64_t wallMillis() const;

    bool m_connected = false;
    TVgc::TMutex m_lock;
    uint64_t m_sessionStart = 0;
    std::unique_ptr<Amf3WriteTables> m_writeTables;
    std::unique_ptr<Amf3ReadTables> m_readTables;
    std::unique_ptr<Amf3ClassRegistry> m_registry;
    std::unique_ptr<Amf3CodecContext> m_codec;
    std::unique_ptr<BufferedAmf3Writer> m_writer;
    std::unique_ptr<Amf3RingReader> m_reader;
    std::unique_ptr<MetricFilter> m_filter;
    uint32_t m_spanThreshold = kDefaultSpanThreshold;
    uint64_t m_lastRecordTime = 0;
    bool m_writing = false;
    uint64_t m_droppedRecords = 0;
    std::map<std::string, TelemetryCommandHandler*, std::less<>> m_commands;
    TelemetryTransport& m_transport;
    uint64_t m_lastFlushTime = 0;
    WallClock m_wallClock;
    // The filter's size estimate, recomputed when the filter changes.
    size_t m_filterBytes = 0;
    int32_t m_filterBytesGeneration = -1;
};

} // namespace coreplayer

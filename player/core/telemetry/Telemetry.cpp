/*
 * Turns the player's reports into AMF3 records and answers the peer's requests for one session. A
 * report takes m_lock, asks mayWrite, and has m_writer encode it; flushLocked hands the gathered
 * bytes to the transport, from tick, flush or the end of the session. Input goes the other way:
 * onData feeds m_reader, processCommands parses requests and dispatchRequest finds the handler,
 * which may be the session itself. The codec, writer, reader and filter exist only between start
 * and stopLocked, so m_connected has to be checked before they are used, and again after calls
 * into the transport or a handler.
 */
#include "player/core/telemetry/Telemetry.h"

#include <sys/time.h>

#include <cmath>
#include <vector>

#include "host/mach/MachClock.h"
#include "player/core/telemetry/Amf3CodecContext.h"
#include "player/core/telemetry/Amf3Containers.h"
#include "player/core/telemetry/Amf3MemoryStream.h"
#include "player/core/telemetry/Amf3ReadTables.h"
#include "player/core/telemetry/Amf3Value.h"
#include "player/core/telemetry/Amf3WriteTables.h"
#include "player/core/telemetry/MetricFilter.h"
#include "player/core/telemetry/TelemetryRecords.h"
#include "player/core/telemetry/TelemetryRequest.h"

namespace coreplayer {
namespace {

constexpr const char* kMetricEnable = ".metric.enable";
constexpr const char* kMetricDisable = ".metric.disable";
constexpr const char* kMetricIsEnabled = ".metric.isEnabled";
constexpr const char* kBufferLengthGet = ".bufferLength.get";
constexpr const char* kBufferLengthSet = ".bufferLength.set";
constexpr const char* kSpanThresholdSet = ".spanThreshold.set";
constexpr uint32_t kRingLength = 1024;
constexpr size_t kSessionObjectBytes = 456;
constexpr size_t kFilterBaseBytes = 80;
constexpr size_t kFilterCacheEntryBytes = 8;
constexpr size_t kCommandEntryBytes = 18;

uint64_t systemWallMillis()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_usec) / 1000;
}

// Ticks of the absolute clock a second, read once for the process.
double ticksPerSecond()
{
    static const double perSecond = [] {
        const host::MachTimebase base = host::MachClock::current().timebase();
        // The timebase turns ticks into nanoseconds as numer / denom, so 125 / 3 means about 41.67
        // ns a tick and 24,000,000 ticks a second.
        return 1e9 / (double(base.numer) / double(base.denom));
    }();
    return perSecond;
}

} // namespace

// The session's recursive lock, held for a scope.
class Telemetry::Lock {
public:
    explicit Lock(TVgc::TMutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~Lock() { m_mutex.unlock(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    TVgc::TMutex& m_mutex;
};

Telemetry::Telemetry(TelemetryTransport& transport, WallClock wallClock)
    : m_transport(transport), m_wallClock(wallClock ? wallClock : &systemWallMillis)
{
    for (const char* method :
         {kMetricEnable, kMetricDisable, kMetricIsEnabled, kBufferLengthGet, kBufferLengthSet, kSpanThresholdSet})
        registerCommand(method, *this);
    m_transport.setListener(this);
}

Telemetry::~Telemetry()
{
    // Detached first, so that the stop below cannot bring the transport to call back into an
    // object being destroyed.
    m_transport.setListener(nullptr);
    stop();
}

uint64_t Telemetry::wallMillis() const
{
    return m_wallClock();
}

uint64_t Telemetry::now() const
{
    const uint64_t ticks = host::MachClock::current().absoluteTime() - m_sessionStart;
    return uint64_t(double(ticks) * 1000000.0 / ticksPerSecond());
}

void Telemetry::start()
{
    Lock hold(m_lock);
    if (m_connected)
        stopLocked();
    m_writeTables = std::make_unique<Amf3WriteTables>();
    m_readTables = std::make_unique<Amf3ReadTables>();
    m_registry = std::make_unique<Amf3ClassRegistry>();
    m_codec = std::make_unique<Amf3CodecContext>(m_writeTables.get(), m_readTables.get(), m_registry.get());
    Amf3ByteSink& sink = *this;
    CommandInputListener& input = *this;
    m_writer = std::make_unique<BufferedAmf3Writer>(*m_codec, sink, kInitialBufferLength);
    m_reader = std::make_unique<Amf3RingReader>(*m_codec, input, kRingLength);
    m_filter = std::make_unique<MetricFilter>();
    m_sessionStart = host::MachClock::current().absoluteTime();
    m_spanThreshold = kDefaultSpanThreshold;
    m_lastRecordTime = 0;
    m_lastFlushTime = wallMillis();
    m_registry->registerTraits(kRequestTraits);
    m_writing = false;
    // Set before connect, because a connection that fails inside the call may report it through
    // onDisconnected, and stopLocked does nothing while this is false. The test after connect sees
    // whether the session survived.
    m_connected = true;
    m_transport.connect();
    if (m_connected) {
        sendString(".tlm.version", "3,2");
        sendDouble(".tlm.meta", 0);
        sendDouble(".tlm.date", double(wallMillis()));
    }
}

void Telemetry::stop()
{
    Lock hold(m_lock);
    stopLocked();
}

void Telemetry::stopLocked()
{
    if (!m_connected)
        return;
    // Flushed while still connected, since flushLocked does nothing afterwards and the buffered
    // records would be lost with the writer.
    flushLocked();
    m_transport.disconnect();
    m_connected = false;
    // Torn down from the users to the used: writer and reader work on the codec, and the codec on
    // the registry and the two tables.
    m_writer.reset();
    m_reader.reset();
    m_codec.reset();
    m_registry.reset();
    m_readTables.reset();
    m_writeTables.reset();
    m_filter.reset();
    m_writing = false;
}

void Telemetry::flush()
{
    Lock hold(m_lock);
    flushLocked();
}

void Telemetry::flushLocked()
{
    if (!m_connected)
        return;
    if (m_writer->pending() > 0) {
        // While the transport reads the writer's buffer, m_writing makes mayWrite turn reports
        // away, so a report made from inside the write cannot change the bytes being sent. The old
        // value comes back afterwards because a flush may itself be called while a record is being
        // written.
        const bool wasWriting = m_writing;
        m_writing = true;
        m_transport.write(m_writer->buffer(), m_writer->pending());
        // A transport that ended the session from inside its write took
        // the writer with it.
        if (!m_connected)
            return;
        m_writer->clearPending();
        m_writing = wasWriting;
    }
    m_transport.flush();
    m_lastFlushTime = wallMillis();
}

void Telemetry::reportTransmitTime()
{
    Lock hold(m_lock);
    // Returns before taking the time, so a filtered metric does not use up the transport's count.
    if (!m_connected || (m_filter->generation() != 0 && !m_filter->isEnabled(".tlm.txtime")))
        return;
    if (const uint64_t spent = m_transport.takeTransmitTime())
        sendUInt64(".tlm.txtime", spent);
}

void Telemetry::tick()
{
    if (!m_connected)
        return;
    processCommands();
    if (!m_connected)
        return;
    // After the peer asks for a buffer no longer than kMinBufferLength, each tick with bytes
    // waiting flushes; otherwise a second must have passed. If the wall clock is set back, the
    // unsigned difference wraps to a huge number and the flush happens at once.
    const bool smallBuffer =
        m_writer->pending() > 0 && m_writer->requestedLength() <= BufferedAmf3Writer::kMinBufferLength;
    if (smallBuffer || wallMillis() - m_lastFlushTime >= kFlushIntervalMs) {
        reportTransmitTime();
        flush();
    }
}

void Telemetry::processCommands()
{
    if (!m_connected)
        return;
    const uint64_t start = now();
    // The conditions are asked again each round, because a request's handler can stop the session
    // and so reset m_reader.
    while (m_connected && m_reader && m_reader->available() > 0 && !m_reader->broken()) {
        Amf3Object* object = nullptr;
        if (!m_reader->parseNext(object) || !object)
            break;
        // Requests are told by the address of their traits, which is also what the cast relies on;
        // any other object is read and dropped.
        if (&object->traits() == &kRequestTraits) {
            TelemetryCommandCall call{static_cast<TelemetryRequest&>(*object), *this};
            dispatchRequest(call);
        }
        object->release();
    }
    if (m_connected)
        endSpan(".tlm.commandtime", start, false);
}

// Called with the lock held, before anything is encoded. The order counts: only a record that is
// connected, not nested in another write and passed by the filter can reach the queue limit and be
// counted as dropped.
bool Telemetry::mayWrite(const char* name, bool transientName)
{
    if (!m_connected || m_writing)
        return false;
    // At generation 0 every name passes without a look at the filter. A transient name goes
    // through lookup rather than isEnabled, the cached check.
    if (m_filter->generation() != 0 && !(transientName ? m_filter->lookup(name) : m_filter->isEnabled(name)))
        return false;
    // Both what the transport still holds and what the writer has not handed over count. The new
    // record's own size does not, so the total can pass the 8,388,608 bytes by that record.
    if (m_transport.queuedBytes() + m_writer->pending() >= kMaxQueuedBytes) {
        ++m_droppedRecords;
        return false;
    }
    return true;
}

template <typename Record>
void Telemetry::writeRecord(Record&& record)
{
    // An object's own encoding may call back and report something; with m_writing set that report
    // is dropped, where otherwise its bytes would land in the middle of this record.
    m_writing = true;
    m_writer->writeObject(&record);
    m_writing = false;
}

template <typename Value>
void Telemetry::sendValueRecord(const char* name, Value value, bool transientName)
{
    // Taken before mayWrite and held through the write, so that no other thread can stop the
    // session or start a record between the two.
    Lock hold(m_lock);
    if (!mayWrite(name, transientName))
        return;
    writeRecord(ValueRecord<Value>(name, value));
}

void Telemetry::sendBoolean(const char* name, bool value) { sendValueRecord(name, value, false); }
void Telemetry::sendUInt(const char* name, uint32_t value) { sendValueRecord(name, value, false); }
void Telemetry::sendInt(const char* name, int32_t value) { sendValueRecord(name, value, false); }
void Telemetry::sendDouble(const char* name, double value) { sendValueRecord(name, value, false); }
void Telemetry::sendString(const char* name, const char* value) { sendValueRecord(name, value, false); }
void Telemetry::sendUInt64(const char* name, uint64_t value) { sendValueRecord(name, value, false); }
void Telemetry::sendInt64(const char* name, int64_t value) { sendValueRecord(name, value, false); }

void Telemetry::sendValue(const char* name, Amf3Object* object, bool transientName)
{
    sendValueRecord(name, object, transientName);
}

void Telemetry::sendAmf3Value(const char* name, const Amf3Value& value, bool transientName)
{
    sendValueRecord(name, &value, transientName);
}

void Telemetry::sendBytes(const char* name, const uint8_t* bytes, int32_t length)
{
    Lock hold(m_lock);
    if (!mayWrite(name, false))
        return;
    // A wrapper of the caller's bytes for the one write.
    Amf3MemoryStream wrapped(bytes, size_t(length > 0 ? length : 0));
    writeRecord(ValueRecord<Amf3MemoryStream*>(name, &wrapped));
}

void Telemetry::sendUIntVector(const char* name, const uint32_t* values, int32_t count)
{
    Lock hold(m_lock);
    if (!mayWrite(name, false))
        return;
    Amf3UIntVector copy(uint32_t(count > 0 ? count : 0), true);
    for (int32_t i = 0; i < count; ++i)
        copy.set(uint32_t(i), values[i]);
    writeRecord(ValueRecord<Amf3UIntVector*>(name, &copy));
}

void Telemetry::sendTime(const char* name)
{
    Lock hold(m_lock);
    if (!mayWrite(name, false))
        return;
    const uint64_t t = now();
    // Times go out as the distance from the last timed record: after a record at 100, one at 140
    // sends 40.
    writeRecord(TimeRecord(name, t - m_lastRecordTime));
    m_lastRecordTime = t;
}

void Telemetry::endSpan(const char* name, uint64_t start, bool force, bool transientName)
{
    Lock hold(m_lock);
    if (!mayWrite(name, transientName))
        return;
    const uint64_t t = now();
    // A span dropped as too short leaves m_lastRecordTime alone, so the next timed record still
    // counts from the last one sent. A span from 100 to 140 after a record at 120 is sent as
    // length 40 and distance 20.
    if (!force && t - start < m_spanThreshold)
        return;
    writeRecord(SpanRecord(name, t - start, t - m_lastRecordTime));
    m_lastRecordTime = t;
}

template <typename Value>
void Telemetry::endSpanWith(const char* name, uint64_t start, Value value, bool force, bool transientName)
{
    Lock hold(m_lock);
    if (!mayWrite(name, transientName))
        return;
    const uint64_t t = now();
    if (!force && t - start < m_spanThreshold)
        return;
    writeRecord(SpanValueRecord<Value>(name, t - start, t - m_lastRecordTime, value));
    m_lastRecordTime = t;
}

void Telemetry::endSpanWithObject(const char* name, uint64_t start, Amf3Object* value, bool force, bool transientName)
{
    endSpanWith(name, start, value, force, transientName);
}

void Telemetry::endSpanWithAmf3Value(const char* name, uint64_t start, const Amf3Value& value, bool force,
                                     bool transientName)
{
    endSpanWith(name, start, &value, force, transientName);
}

void Telemetry::endSpanWithUInt(const char* name, uint64_t start, uint32_t value, bool force, bool transientName)
{
    endSpanWith(name, start, value, force, transientName);
}

void Telemetry::endSpanWithInt(const char* name, uint64_t start, int32_t value, bool force, bool transientName)
{
    endSpanWith(name, start, value, force, transientName);
}

void Telemetry::endSpanWithString(const char* name, uint64_t start, const char* value, bool force,
                                  bool transientName)
{
    endSpanWith(name, start, value, force, transientName);
}

void Telemetry::reportSpan(const char* name, uint64_t startTime, uint8_t flags, uint64_t value)
{
    const bool force = (flags & kForcedSpan) != 0;
    // A span that carries a figure (bytes received, a task's number) sends it.
    if (value != 0)
        endSpanWith(name, startTime, value, force, false);
    else
        endSpan(name, startTime, force);
}

void Telemetry::reply(Amf3Object& record)
{
    // Replies pass by the metric filter, so a peer that turned metrics off still gets its answers;
    // connection, nesting and the queue limit hold as in mayWrite.
    if (&record.traits() != &kResponseRecordTraits)
        return;
    Lock hold(m_lock);
    if (!m_connected || m_writing)
        return;
    if (m_transport.queuedBytes() + m_writer->pending() >= kMaxQueuedBytes) {
        ++m_droppedRecords;
        return;
    }
    m_writing = true;
    m_writer->writeObject(&record);
    m_writing = false;
}

void Telemetry::write(const uint8_t* bytes, size_t length)
{
    // The writer holds the session as its byte sink: bytes it pushes out on its own come through
    // here and leave m_lastFlushTime as it was, so the timed flush keeps its pace.
    m_transport.write(bytes, length);
}

void Telemetry::onData(const uint8_t* bytes, size_t length)
{
    if (m_reader)
        m_reader->feed(bytes, length);
}

bool Telemetry::registerCommand(const char* method, TelemetryCommandHandler& handler)
{
    // Only the handler's address is kept, so it must stay alive until unregisterCommand. False
    // means the method was already taken and its first handler remains.
    return m_commands.try_emplace(method, &handler).second;
}

void Telemetry::unregisterCommand(const char* method)
{
    const auto found = m_commands.find(std::string_view(method));
    if (found != m_commands.end())
        m_commands.erase(found);
}

void Telemetry::dispatchRequest(TelemetryCommandCall& call)
{
    const std::optional<std::string>& method = call.request.method();
    if (method) {
        const auto found = m_commands.find(*method);
        // A handler that returns false has not answered; the peer then gets the same error as for
        // an unknown or absent method.
        if (found != m_commands.end() && found->second->handle(call))
            return;
    }
    replyError(call, kInvalidMethodCode, kInvalidMethodMessage);
}

bool Telemetry::handle(TelemetryCommandCall& call)
{
    // dispatchRequest calls a handler only when the method is set, which this dereference relies
    // on.
    const std::string& method = *call.request.method();
    if (method == kMetricEnable || method == kMetricDisable || method == kMetricIsEnabled) {
        std::string pattern;
        // Bad arguments count as handled: the error has been sent, and returning false would make
        // dispatchRequest send a second one.
        if (!firstStringArgument(call.request, pattern)) {
            replyError(call, kInvalidParametersCode, kInvalidParametersMessage);
            return true;
        }
        if (method == kMetricIsEnabled) {
            replyBoolean(call, isMetricEnabled(pattern.c_str(), false));
            return true;
        }
        setMetricEnabled(pattern.c_str(), method == kMetricEnable);
        replyBoolean(call, true);
        return true;
    }
    if (method == kBufferLengthGet) {
        replyUInt(call, bufferLength());
        return true;
    }
    if (method == kBufferLengthSet || method == kSpanThresholdSet) {
        uint32_t value = 0;
        if (!firstIntegerArgument(call.request, value)) {
            replyError(call, kInvalidParametersCode, kInvalidParametersMessage);
            return true;
        }
        if (method == kBufferLengthSet)
            setBufferLength(value);
        else
            m_spanThreshold = value;
        replyBoolean(call, true);
        return true;
    }
    return false;
}

uint32_t Telemetry::bufferLength()
{
    Lock hold(m_lock);
    return m_connected ? m_writer->capacity() : 0;
}

void Telemetry::setBufferLength(uint32_t length)
{
    Lock hold(m_lock);
    if (m_connected)
        m_writer->setBufferLength(length);
}

void Telemetry::setMetricEnabled(const char* pattern, bool enabled)
{
    Lock hold(m_lock);
    if (m_connected)
        m_filter->set(pattern, enabled);
}

bool Telemetry::isMetricEnabled(const char* name, bool useCache)
{
    Lock hold(m_lock);
    if (!m_connected)
        return false;
    if (m_filter->generation() == 0)
        return true;
    return useCache ? m_filter->isEnabled(name) : m_filter->lookup(name);
}

size_t Telemetry::memoryOverhead(size_t* transportBytes)
{
    Lock hold(m_lock);
    size_t bytes = kSessionObjectBytes;
    if (m_connected) {
        bytes += m_writer->capacity() + m_reader->capacity();
        // treeSize is asked only when the filter's generation has moved. m_filterBytesGeneration
        // starts at -1, so the first call computes it even at generation 0.
        if (m_filterBytesGeneration != m_filter->generation()) {
            m_filterBytes = m_filter->treeSize();
            m_filterBytesGeneration = m_filter->generation();
        }
        bytes += m_filterBytes + kFilterCacheEntryBytes * size_t(m_filter->cacheEntries()) + kFilterBaseBytes;
        bytes += m_writeTables->memorySize() + m_readTables->memorySize();
    }
    const size_t transport = m_transport.memorySize();
    if (transportBytes)
        *transportBytes = transport;
    return bytes + transport + kCommandEntryBytes * m_commands.size();
}

} // namespace coreplayer

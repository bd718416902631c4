#pragma once

// A script NetStream: the stream core it made on its connection's core (its
// status events become "netStatus" events, its data messages calls of its
// client and "mediaTypeData" events), the natives of the class and the
// selectors of invoke the script half reaches the core through. While the
// core is listed on a connection the object is held by a root of its own,
// so that a stream that plays is not collected under its connection; dispose
// and the connection's end let it go.

#include <cstdint>
#include <memory>

#include "api/events/EventDispatcherObject.h"
#include "player/net/stream/NetStreamClient.h"
#include "vm/gc/GCRoot.h"

namespace razuvez {
class Toplevel;
class ArrayObject;
class ByteArrayObject;
class ClassClosure;
class MethodEnv;
} // namespace razuvez

namespace coreplayer {
class NetStreamCore;
}

namespace coreplayer::api {

class NetConnectionObject;

class NetStreamObject final : public EventDispatcherObject, public NetStreamClient {
public:
    static constexpr int32_t kErrTooFewArguments = 2001;   // ArgumentError
    static constexpr int32_t kErrInvalidParameter = 2004;  // TypeError
    static constexpr int32_t kErrNullParameter = 2007;     // TypeError
    static constexpr int32_t kErrWrongSequence = 2037;     // Error
    static constexpr int32_t kErrNotConnected = 2126;      // ArgumentError
    static constexpr int32_t kErrConnectFailed = 2129;     // ArgumentError
    static constexpr int32_t kErrInvalidStream = 2154;     // Error, ArgumentError
    static constexpr int32_t kErrAsFunction = 2157;        // SecurityError
    static constexpr int32_t kPlayOptionsVersion = 10;

    NetStreamObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~NetStreamObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // {level: "status", code: "NetStream.Play.Complete"}
    static razuvez::Atom newPlayCompleteInfo(razuvez::Toplevel* toplevel);
    // Null before the constructor made it.
    NetStreamCore* core() const { return m_core.get(); }

    // ---- Natives ----------------------------------------------------------------------

    static void ctor(NetStreamObject* self, razuvez::VmObject* connection, razuvez::String* peerId,
                     razuvez::MethodEnv* env);
    static void dispose(NetStreamObject* self, razuvez::MethodEnv* env);
    static void play(NetStreamObject* self, const razuvez::Atom* arguments, int32_t count, razuvez::MethodEnv* env);
    static void play2(NetStreamObject* self, razuvez::VmObject* options, razuvez::MethodEnv* env);
    static void preloadEmbeddedData(NetStreamObject* self, razuvez::VmObject* options, razuvez::MethodEnv* env);
    static razuvez::Atom infoGet(NetStreamObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom soundTransformGet(NetStreamObject* self, razuvez::MethodEnv* env);
    static void soundTransformSet(NetStreamObject* self, razuvez::VmObject* transform, razuvez::MethodEnv* env);
    static bool checkPolicyFileGet(NetStreamObject* self, razuvez::MethodEnv* env);
    static void checkPolicyFileSet(NetStreamObject* self, bool state, razuvez::MethodEnv* env);
    static uint32_t objectEncodingGet(NetStreamObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom clientGet(NetStreamObject* self, razuvez::MethodEnv* env);
    static void clientSet(NetStreamObject* self, razuvez::Atom client, razuvez::MethodEnv* env);
    static bool audioReliableGet(NetStreamObject* self, razuvez::MethodEnv* env);
    static void audioReliableSet(NetStreamObject* self, bool reliable, razuvez::MethodEnv* env);
    static bool videoReliableGet(NetStreamObject* self, razuvez::MethodEnv* env);
    static void videoReliableSet(NetStreamObject* self, bool reliable, razuvez::MethodEnv* env);
    static bool dataReliableGet(NetStreamObject* self, razuvez::MethodEnv* env);
    static void dataReliableSet(NetStreamObject* self, bool reliable, razuvez::MethodEnv* env);
    static bool useHardwareDecoderGet(NetStreamObject* self, razuvez::MethodEnv* env);
    static void useHardwareDecoderSet(NetStreamObject* self, bool value, razuvez::MethodEnv* env);
    static bool useJitterBufferGet(NetStreamObject* self, razuvez::MethodEnv* env);
    static void useJitterBufferSet(NetStreamObject* self, bool value, razuvez::MethodEnv* env);
    static razuvez::Atom farIDGet(NetStreamObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom nearNonceGet(NetStreamObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom farNonceGet(NetStreamObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom peerStreamsGet(NetStreamObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom videoStreamSettingsGet(NetStreamObject* self, razuvez::MethodEnv* env);
    static void videoStreamSettingsSet(NetStreamObject* self, razuvez::VmObject* settings, razuvez::MethodEnv* env);
    static void appendBytesAction(NetStreamObject* self, razuvez::String* action, razuvez::MethodEnv* env);
    static void appendBytes(NetStreamObject* self, razuvez::ByteArrayObject* bytes, razuvez::MethodEnv* env);
    static razuvez::Atom invoke(NetStreamObject* self, uint32_t index, const razuvez::Atom* arguments, int32_t count,
                                razuvez::MethodEnv* env);
    static razuvez::Atom invokeWithArgsArray(NetStreamObject* self, uint32_t index, razuvez::ArrayObject* arguments,
                                             razuvez::MethodEnv* env);

    // ---- NetStreamClient ---------------------------------------------------------------

    PlayerToplevel* streamToplevel() override;
    int32_t streamContentVersion() override;
    bool dispatchStreamStatus(const NetConnectionStatus& status) override;
    bool callStreamClient(razuvez::String* name, const razuvez::Atom* arguments, int32_t count,
                          razuvez::Atom& result) override;
    void dispatchDataEvent(razuvez::String* handler, const razuvez::Atom* arguments, int32_t count,
                           double timestampSeconds) override;
    razuvez::Atom playCompleteInfo() override;
    void clearInfoCaches() override;
    double heapBytes() override;
    bool logsStatistics() override;
    void writeStatistics(const std::string& line) override;
    void connectionGone() override { m_hold.reset(); }

private:
    // The object, held while its core is listed on a connection.
    class Hold final : public TVgc::GCRoot {
    public:
        explicit Hold(NetStreamObject& object);
        bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    private:
        NetStreamObject& m_object;
    };

    // Error 2154 without a core.
    NetStreamCore& requireStream(razuvez::MethodEnv* env) const;
    // The stream in data generation; errors 2154 and 2004 for any other.
    NetStreamCore& generatingStream(razuvez::MethodEnv* env);
    razuvez::Atom dispatch(uint32_t index, const razuvez::Atom* arguments, int32_t count);
    razuvez::Atom clientOrSelf() const;
    // The refusal of a name to play from a connection to null.
    void checkLocalName(razuvez::String* name, bool asFunctionCheck, razuvez::MethodEnv* env);

    std::unique_ptr<NetStreamCore> m_core;
    std::unique_ptr<Hold> m_hold;
    // Counted; null stands for the object itself.
    razuvez::VmObject* m_client = nullptr;
    razuvez::VmObject* m_peerStreams = nullptr;
    razuvez::Atom m_metaData = razuvez::undefinedAtom;
    razuvez::Atom m_xmpData = razuvez::undefinedAtom;
    int64_t m_serial = 0;
    bool m_disposed = false;
};

} // namespace coreplayer::api

#pragma once

// The native part of a script SecureSocket: a Socket whose connections are
// secured with TLS under the "tlssocket://" policy, the certificates script
// gave for building chains (kept as DER for the object's life, trusted and
// untrusted apart), and the result of the last handshake, which the script
// half turns into the server certificate's status; the verified server's
// certificate is read from the connection while it holds one.

#include <cstdint>
#include <optional>
#include <vector>

#include "api/net/SocketObject.h"
#include "host/securetransport/CertificateRecord.h"

namespace razuvez {
class ByteArrayObject;
}

namespace coreplayer::api {

class SecureSocketObject final : public SocketObject {
public:
    // TLS sockets came with this API version's successor.
    static constexpr int32_t kLastApiVersionWithoutTls = 50;
    static constexpr int32_t kErrFeatureUnavailable = 2014;
    static constexpr int32_t kErrInvalidParameter = 2004;

    using SocketObject::SocketObject;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // A new attempt has no result until its handshake ends.
    void connectToHost(const char* host, int32_t port, bool retry) override;
    void recordResult(int32_t result);
    const std::vector<std::vector<uint8_t>>& chainCertificates() const { return m_chainCertificates; }
    const std::vector<std::vector<uint8_t>>& untrustedCertificates() const { return m_untrustedCertificates; }
    // The verified peer's certificate while the connection holds one.
    std::optional<host::CertificateRecord> serverCertificateRecord() const;

    // IllegalOperationError 2014 where TLS sockets are not supported; the
    // constructor's check.
    static void checkSupported(razuvez::MethodEnv* env);

    // ---- Natives ---------------------------------------------------------------------

    static bool isSupported(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);
    static bool getConnectionResultSet(SecureSocketObject* self, razuvez::MethodEnv* env);
    static uint32_t getConnectionResult(SecureSocketObject* self, razuvez::MethodEnv* env);
    // Null unless the connection holds a verified peer's certificate.
    static razuvez::VmObject* serverCertificate(SecureSocketObject* self, razuvez::MethodEnv* env);
    // ArgumentError 2004 for null or for bytes that are no DER certificate.
    static void addBinaryChainBuildingCertificate(SecureSocketObject* self, razuvez::ByteArrayObject* certificate,
                                                  bool trusted, razuvez::MethodEnv* env);

protected:
    SocketCore* newCore(int acceptedFd) override;

private:
    std::vector<std::vector<uint8_t>> m_chainCertificates;
    std::vector<std::vector<uint8_t>> m_untrustedCertificates;
    uint32_t m_connectionResult = 0;
    bool m_resultRecorded = false;
};

} // namespace coreplayer::api

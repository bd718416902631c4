#pragma once

// The native part of a script X509Certificate: the SecureSocket whose
// verified peer's certificate it describes. Every getter reads the
// certificate the socket's connection holds now, so a certificate of a
// closed socket, or one script made (bound to no socket), answers its
// empty values: null, and 0 for the version.

#include <cstdint>
#include <optional>

#include "host/securetransport/CertificateRecord.h"
#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ByteArrayObject;
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer::api {

class SecureSocketObject;

class X509CertificateObject final : public razuvez::VmObject {
public:
    X509CertificateObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~X509CertificateObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // A new certificate bound to the socket's peer.
    static X509CertificateObject* boundTo(SecureSocketObject* socket, razuvez::MethodEnv* env);

    // ---- Natives ---------------------------------------------------------------------

    static uint32_t version(X509CertificateObject* self, razuvez::MethodEnv* env);
    static razuvez::String* serialNumber(X509CertificateObject* self, razuvez::MethodEnv* env);
    static razuvez::String* signatureAlgorithmOID(X509CertificateObject* self, razuvez::MethodEnv* env);
    static razuvez::ByteArrayObject* signatureAlgorithmParams(X509CertificateObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* issuer(X509CertificateObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* subject(X509CertificateObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* validNotBefore(X509CertificateObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* validNotAfter(X509CertificateObject* self, razuvez::MethodEnv* env);
    static razuvez::String* subjectPublicKeyAlgorithmOID(X509CertificateObject* self, razuvez::MethodEnv* env);
    static razuvez::String* subjectPublicKey(X509CertificateObject* self, razuvez::MethodEnv* env);
    static razuvez::String* issuerUniqueID(X509CertificateObject* self, razuvez::MethodEnv* env);
    static razuvez::String* subjectUniqueID(X509CertificateObject* self, razuvez::MethodEnv* env);
    static razuvez::ByteArrayObject* encoded(X509CertificateObject* self, razuvez::MethodEnv* env);

private:
    std::optional<host::CertificateRecord> record() const;
    void bind(SecureSocketObject* socket);

    SecureSocketObject* m_socket = nullptr;
};

} // namespace coreplayer::api

#pragma once

// The native part of a script X500DistinguishedName: the SecureSocket
// whose peer's certificate holds the name, and which name it is (the
// issuer's or the subject's). Like the certificate, it reads the name the
// socket's connection holds now; unbound, every member answers null.

#include <cstdint>
#include <optional>
#include <string>

#include "host/securetransport/CertificateRecord.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer::api {

class SecureSocketObject;

class X500DistinguishedNameObject final : public razuvez::VmObject {
public:
    enum Selector : int32_t { kIssuer = 0, kSubject = 1 };

    X500DistinguishedNameObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~X500DistinguishedNameObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // A new name bound to the socket's peer certificate's issuer or subject.
    static X500DistinguishedNameObject* boundTo(SecureSocketObject* socket, Selector selector,
                                                razuvez::MethodEnv* env);

    // ---- Natives ---------------------------------------------------------------------

    static razuvez::String* commonName(X500DistinguishedNameObject* self, razuvez::MethodEnv* env);
    static razuvez::String* organizationName(X500DistinguishedNameObject* self, razuvez::MethodEnv* env);
    static razuvez::String* organizationalUnitName(X500DistinguishedNameObject* self, razuvez::MethodEnv* env);
    static razuvez::String* localityName(X500DistinguishedNameObject* self, razuvez::MethodEnv* env);
    static razuvez::String* stateOrProvinceName(X500DistinguishedNameObject* self, razuvez::MethodEnv* env);
    static razuvez::String* countryName(X500DistinguishedNameObject* self, razuvez::MethodEnv* env);
    static razuvez::String* toString(X500DistinguishedNameObject* self, razuvez::MethodEnv* env);

private:
    std::optional<host::DistinguishedName> name() const;
    // The attribute's value as a script string; null without the name or
    // the attribute.
    razuvez::String* attribute(std::optional<std::string> host::DistinguishedName::*field,
                               razuvez::MethodEnv* env) const;

    SecureSocketObject* m_socket = nullptr;
    Selector m_selector = kIssuer;
};

} // namespace coreplayer::api

/*
 * Backs the script's secure socket by choosing a secured core for its connections and keeping the
 * state that outlasts a single attempt. Certificates are checked and stored here, then read by
 * each new SecureSocketCore; that core calls recordResult when its handshake ends. The getters
 * return the stored result, while the server's certificate is fetched from the live connection
 * each time.
 */
#include "api/net/SecureSocketObject.h"

#include "api/net/SecureSocketCore.h"
#include "api/net/X509CertificateObject.h"
#include "player/core/player/BufferedConnection.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/SecureConnection.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

CorePlayer& playerOf(razuvez::MethodEnv* env) { return *PlayerToplevel::from(env->toplevel())->playerCore()->player(); }

} // namespace

razuvez::VmObject* SecureSocketObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra bytes are the part of the instance beyond the native object: a total of 200 with a
    // native size of 160 asks for 40 more.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        SecureSocketObject(table, classObject->prototype());
}

SocketCore* SecureSocketObject::newCore(int)
{
    return new SecureSocketCore(this, *PlayerToplevel::from(toplevel())->playerCore()->player());
}

void SecureSocketObject::connectToHost(const char* host, int32_t port, bool retry)
{
    // Cleared before the base class starts connecting, so the new attempt's result cannot be
    // wiped. m_connectionResult keeps its old value, which means nothing while the flag is false.
    m_resultRecorded = false;
    SocketObject::connectToHost(host, port, retry);
}

void SecureSocketObject::recordResult(int32_t result)
{
    // A negative result wraps to a large number: -1 becomes 4294967295, which the script half's
    // table lookup treats as INVALID.
    m_connectionResult = uint32_t(result);
    m_resultRecorded = true;
}

void SecureSocketObject::checkSupported(razuvez::MethodEnv* env)
{
    if (!isSupported(nullptr, env))
        env->toplevel()->throwIllegalOperationError(kErrFeatureUnavailable);
}

bool SecureSocketObject::isSupported(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    // API version 50 gives false and 51 gives true.
    return playerOf(env).versions().apiVersion > kLastApiVersionWithoutTls;
}

std::optional<host::CertificateRecord> SecureSocketObject::serverCertificateRecord() const
{
    BufferedConnection* connection = core() ? core()->connection() : nullptr;
    SecureConnection* secured = connection ? connection->secured() : nullptr;
    if (!secured)
        return std::nullopt;
    const std::vector<uint8_t> der = secured->serverCertificate();
    return host::CertificateRecord::read(der.data(), der.size());
}

razuvez::VmObject* SecureSocketObject::serverCertificate(SecureSocketObject* self, razuvez::MethodEnv* env)
{
    // The record is parsed only to decide between null and an object; the object itself is bound
    // to this socket.
    return self->serverCertificateRecord() ? X509CertificateObject::boundTo(self, env) : nullptr;
}

bool SecureSocketObject::getConnectionResultSet(SecureSocketObject* self, razuvez::MethodEnv*)
{
    return self->m_resultRecorded;
}

uint32_t SecureSocketObject::getConnectionResult(SecureSocketObject* self, razuvez::MethodEnv*)
{
    return self->m_connectionResult;
}

void SecureSocketObject::addBinaryChainBuildingCertificate(SecureSocketObject* self,
                                                           razuvez::ByteArrayObject* certificate, bool trusted,
                                                           razuvez::MethodEnv* env)
{
    bool valid = false;
    if (certificate) {
        razuvez::ByteArray& bytes = certificate->byteArray();
        const uint32_t length = bytes.length();
        const uint8_t* data = length ? bytes.dataPointer() : nullptr;
        valid = host::CertificateRecord::read(data, length).has_value();
        // The bytes are copied, so script may change or reuse its ByteArray afterwards.
        if (valid)
            (trusted ? self->m_chainCertificates : self->m_untrustedCertificates).emplace_back(data, data + length);
    }
    // Null and undecodable input both end here, with neither list changed.
    if (!valid)
        env->toplevel()->throwArgumentError(kErrInvalidParameter);
}

} // namespace coreplayer::api

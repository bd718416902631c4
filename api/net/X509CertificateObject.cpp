/*
 * Turns the fields of a socket's peer certificate into script values: hexadecimal text, strings,
 * ByteArrays, Dates and name objects. boundTo makes the instance and ties it to a socket; after
 * that the natives call record(), which fetches the record anew, and convert one field with the
 * helpers at the top. Issuer and subject differ: they hand the socket itself on to a name object,
 * which does its own lookups later. The socket slot is counted and traced, so bind, gcTrace and
 * the destructor belong together.
 */
#include "api/net/X509CertificateObject.h"

#include <cstring>
#include <vector>

#include "api/ApiIndices.h"
#include "api/net/SecureSocketObject.h"
#include "api/net/X500DistinguishedNameObject.h"
#include "player/core/util/HexText.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/date/DateClass.h"
#include "vm/builtins/date/DateMath.h"
#include "vm/builtins/date/DateObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

using Record = std::optional<host::CertificateRecord>;

// Two lower-case hexadecimal digits a byte, in order; null for no bytes.
razuvez::String* hexText(const std::vector<uint8_t>& bytes, razuvez::MethodEnv* env)
{
    // The bytes 0A FF become "0aff": leading zeros are kept, so the text has twice as many digits
    // as there are bytes.
    if (bytes.empty())
        return nullptr;
    return env->core()->newStringFromUtf8CString(lowerHex(bytes.data(), bytes.size()).c_str());
}

// An empty string in the record stands for a missing field and becomes null for script.
razuvez::String* textOrNull(const std::string& text, razuvez::MethodEnv* env)
{
    return text.empty() ? nullptr : env->core()->newStringFromUtf8CString(text.c_str());
}

// A new ByteArray of the bytes; null for none.
razuvez::ByteArrayObject* bytesOrNull(const std::vector<uint8_t>& bytes, razuvez::MethodEnv* env)
{
    if (bytes.empty())
        return nullptr;
    // The class comes from the toplevel of the calling method, so the ByteArray belongs to the
    // caller's own set of builtin classes.
    auto* bytesClass = static_cast<razuvez::ClassClosure*>(
        env->toplevel()->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray));
    auto* made = static_cast<razuvez::ByteArrayObject*>(bytesClass->constructObject());
    // The length is set first so that the buffer is large enough, and the data pointer is fetched
    // only afterwards, since growing may move the buffer.
    made->byteArray().setLength(uint32_t(bytes.size()));
    std::memcpy(made->byteArray().dataPointer(), bytes.data(), bytes.size());
    // Script starts reading at the first byte.
    made->byteArray().setPosition(0);
    return made;
}

// A new Date of the broken-down UTC time, at whole seconds.
razuvez::VmObject* dateOf(const std::tm& time, razuvez::MethodEnv* env)
{
    using razuvez::DateMath;
    // std::tm counts years from 1900 but months from 0, as makeDay does, so only the year is
    // adjusted. 1 March 2024 arrives as 124, 2, 1 and becomes day 19783 since 1970.
    const double day = DateMath::makeDay(double(time.tm_year) + 1900, time.tm_mon, time.tm_mday);
    // Milliseconds within the day: 12:30:00 gives 45000000.
    const double clock = DateMath::makeTime(time.tm_hour, time.tm_min, time.tm_sec, 0);
    // Day 19783 with that clock gives 1709296200000 milliseconds. No local time offset is applied,
    // because the fields are already UTC. timeClip turns a time outside the range a Date can hold
    // into NaN.
    return razuvez::DateClass::of(env->toplevel())->newDate(DateMath::timeClip(DateMath::makeDate(day, clock)));
}

} // namespace

X509CertificateObject::X509CertificateObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : razuvez::VmObject(dispatchTable, delegate)
{
}

// Gives up the counted reference taken in bind.
X509CertificateObject::~X509CertificateObject() { TVgc::GC::clearRCSlot(&m_socket); }

razuvez::VmObject* X509CertificateObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // Asks for the bytes the script class needs beyond the native part, from the collector that
    // owns the dispatch table.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        X509CertificateObject(table, classObject->prototype());
}

bool X509CertificateObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    // Keeps the socket reachable for as long as this certificate is.
    gc->markReference(m_socket);
    return false;
}

// The only place that sets m_socket to a socket. The barrier keeps the reference count and the
// collector's view right, which a plain assignment would not.
void X509CertificateObject::bind(SecureSocketObject* socket) { TVgc::GC::writeBarrierRC(gc(), this, &m_socket, socket); }

// Constructs through the script class, so the script constructor runs while the object is still
// unbound; the socket is bound only after it returns.
X509CertificateObject* X509CertificateObject::boundTo(SecureSocketObject* socket, razuvez::MethodEnv* env)
{
    razuvez::VmObject* certificateClass =
        PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_security_X509Certificate);
    // Slot 0 is the receiver, which the argument count of 0 leaves out.
    razuvez::Atom argv[1] = {certificateClass->toAtom()};
    auto* made = static_cast<X509CertificateObject*>(razuvez::atomObject(certificateClass->construct(0, argv)));
    made->bind(socket);
    return made;
}

// Returns the record by value, so a getter works on its own copy. No socket and a socket without a
// record look the same to callers.
std::optional<host::CertificateRecord> X509CertificateObject::record() const
{
    return m_socket ? m_socket->serverCertificateRecord() : std::nullopt;
}

uint32_t X509CertificateObject::version(X509CertificateObject* self, razuvez::MethodEnv*)
{
    const Record record = self->record();
    // Script reads a number here and cannot be given null, so 0 stands for no certificate.
    return record ? record->version : 0;
}

razuvez::String* X509CertificateObject::serialNumber(X509CertificateObject* self, razuvez::MethodEnv* env)
{
    const Record record = self->record();
    return record ? hexText(record->serialNumber, env) : nullptr;
}

razuvez::String* X509CertificateObject::signatureAlgorithmOID(X509CertificateObject* self, razuvez::MethodEnv* env)
{
    const Record record = self->record();
    return record ? textOrNull(record->signatureAlgorithmOid, env) : nullptr;
}

razuvez::ByteArrayObject* X509CertificateObject::signatureAlgorithmParams(X509CertificateObject* self,
                                                                          razuvez::MethodEnv* env)
{
    const Record record = self->record();
    return record ? bytesOrNull(record->signatureAlgorithmParameters, env) : nullptr;
}

// The record is fetched only to see that one exists. The name object gets the socket, not the
// record, and a new one is made on each read, so two reads of issuer give different objects.
razuvez::VmObject* X509CertificateObject::issuer(X509CertificateObject* self, razuvez::MethodEnv* env)
{
    return self->record() ? X500DistinguishedNameObject::boundTo(self->m_socket, X500DistinguishedNameObject::kIssuer, env)
                          : nullptr;
}

// Works as issuer does, with the selector set to the subject.
razuvez::VmObject* X509CertificateObject::subject(X509CertificateObject* self, razuvez::MethodEnv* env)
{
    return self->record() ? X500DistinguishedNameObject::boundTo(self->m_socket, X500DistinguishedNameObject::kSubject, env)
                          : nullptr;
}

// A new Date on each read, so a script that changes the one it got does not affect later reads.
razuvez::VmObject* X509CertificateObject::validNotBefore(X509CertificateObject* self, razuvez::MethodEnv* env)
{
    const Record record = self->record();
    return record ? dateOf(record->notBefore, env) : nullptr;
}

razuvez::VmObject* X509CertificateObject::validNotAfter(X509CertificateObject* self, razuvez::MethodEnv* env)
{
    const Record record = self->record();
    return record ? dateOf(record->notAfter, env) : nullptr;
}

razuvez::String* X509CertificateObject::subjectPublicKeyAlgorithmOID(X509CertificateObject* self,
                                                                     razuvez::MethodEnv* env)
{
    const Record record = self->record();
    return record ? textOrNull(record->publicKeyAlgorithmOid, env) : nullptr;
}

razuvez::String* X509CertificateObject::subjectPublicKey(X509CertificateObject* self, razuvez::MethodEnv* env)
{
    const Record record = self->record();
    return record ? hexText(record->publicKey, env) : nullptr;
}

razuvez::String* X509CertificateObject::issuerUniqueID(X509CertificateObject* self, razuvez::MethodEnv* env)
{
    const Record record = self->record();
    return record ? hexText(record->issuerUniqueId, env) : nullptr;
}

razuvez::String* X509CertificateObject::subjectUniqueID(X509CertificateObject* self, razuvez::MethodEnv* env)
{
    const Record record = self->record();
    return record ? hexText(record->subjectUniqueId, env) : nullptr;
}

// The bytes are copied into a new ByteArray, so script can alter the result without touching the
// record.
razuvez::ByteArrayObject* X509CertificateObject::encoded(X509CertificateObject* self, razuvez::MethodEnv* env)
{
    const Record record = self->record();
    return record ? bytesOrNull(record->encoded, env) : nullptr;
}

} // namespace coreplayer::api

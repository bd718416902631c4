/*
 * Answers script's questions about a certificate's issuer or subject by looking the name up afresh
 * on each call. boundTo creates an instance through the script class and stores a socket and a
 * selector in it; the natives then go through name(), which asks that socket for its certificate
 * record and picks one of the two names. No text is cached, so answers can change when the
 * socket's record does. The socket is a counted reference that the collector also traces, so the
 * destructor, gcTrace and the store in boundTo must stay in step.
 */
#include "api/net/X500DistinguishedNameObject.h"

#include "api/ApiIndices.h"
#include "api/net/SecureSocketObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

using Name = host::DistinguishedName;

X500DistinguishedNameObject::X500DistinguishedNameObject(razuvez::DispatchTable* dispatchTable,
                                                         razuvez::VmObject* delegate)
    : razuvez::VmObject(dispatchTable, delegate)
{
}

// Gives up the counted reference that boundTo stored.
X500DistinguishedNameObject::~X500DistinguishedNameObject() { TVgc::GC::clearRCSlot(&m_socket); }

razuvez::VmObject* X500DistinguishedNameObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra size is room beyond the C++ object: with a total of 96 bytes and a native part of
    // 64, 32 more are requested. The memory comes from the collector that owns the dispatch table.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        X500DistinguishedNameObject(table, classObject->prototype());
}

bool X500DistinguishedNameObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    // Without this mark the collector would not see that this object still uses the socket.
    gc->markReference(m_socket);
    return false;
}

X500DistinguishedNameObject* X500DistinguishedNameObject::boundTo(SecureSocketObject* socket, Selector selector,
                                                                  razuvez::MethodEnv* env)
{
    razuvez::VmObject* nameClass =
        PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_security_X500DistinguishedName);
    // Slot 0 holds the receiver and is not counted, hence a count of 0 with an array of one.
    razuvez::Atom argv[1] = {nameClass->toAtom()};
    auto* made = static_cast<X500DistinguishedNameObject*>(razuvez::atomObject(nameClass->construct(0, argv)));
    // The slot is counted and traced, so it has to be written through the barrier; the selector is
    // a plain value and needs none.
    TVgc::GC::writeBarrierRC(made->gc(), made, &made->m_socket, socket);
    made->m_selector = selector;
    return made;
}

// Empty when no socket is bound or the socket has no certificate record.
std::optional<Name> X500DistinguishedNameObject::name() const
{
    const std::optional<host::CertificateRecord> record = m_socket ? m_socket->serverCertificateRecord() : std::nullopt;
    if (!record)
        return std::nullopt;
    // Anything but kSubject reads as the issuer, which is also the selector's default.
    return m_selector == kSubject ? record->subject : record->issuer;
}

// The pointer to member chooses the field, so the six attribute natives share this one path and
// its null rules.
razuvez::String* X500DistinguishedNameObject::attribute(std::optional<std::string> Name::*field,
                                                        razuvez::MethodEnv* env) const
{
    const std::optional<Name> held = name();
    // A missing name and a missing attribute both give null, while an attribute that is present
    // but empty gives an empty string.
    if (!held || !((*held).*field))
        return nullptr;
    return env->core()->newStringFromUtf8CString(((*held).*field)->c_str());
}

razuvez::String* X500DistinguishedNameObject::commonName(X500DistinguishedNameObject* self, razuvez::MethodEnv* env)
{
    return self->attribute(&Name::commonName, env);
}

razuvez::String* X500DistinguishedNameObject::organizationName(X500DistinguishedNameObject* self,
                                                               razuvez::MethodEnv* env)
{
    return self->attribute(&Name::organizationName, env);
}

razuvez::String* X500DistinguishedNameObject::organizationalUnitName(X500DistinguishedNameObject* self,
                                                                     razuvez::MethodEnv* env)
{
    return self->attribute(&Name::organizationalUnitName, env);
}

razuvez::String* X500DistinguishedNameObject::localityName(X500DistinguishedNameObject* self, razuvez::MethodEnv* env)
{
    return self->attribute(&Name::localityName, env);
}

razuvez::String* X500DistinguishedNameObject::stateOrProvinceName(X500DistinguishedNameObject* self,
                                                                  razuvez::MethodEnv* env)
{
    return self->attribute(&Name::stateOrProvinceName, env);
}

razuvez::String* X500DistinguishedNameObject::countryName(X500DistinguishedNameObject* self, razuvez::MethodEnv* env)
{
    return self->attribute(&Name::countryName, env);
}

// The record's full text is not optional, so null here means only that there is no name at all.
razuvez::String* X500DistinguishedNameObject::toString(X500DistinguishedNameObject* self, razuvez::MethodEnv* env)
{
    const std::optional<Name> held = self->name();
    return held ? env->core()->newStringFromUtf8CString(held->text.c_str()) : nullptr;
}

} // namespace coreplayer::api

#pragma once

// The native part of a script ApplicationDomain: a name for one of the VM's
// domain environments, the toplevel its names resolve in and the sandbox
// that owns it. Objects are made on every request, so two objects naming the
// same environment are equal only field by field. One the constructor made
// answers nothing until a Loader binds it to its movie's sandbox.

#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ByteArrayObject;
class ClassClosure;
class DomainEnv;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer {
class PlayerMovie;
class PlayerToplevel;
class SecurityContext;
class SecurityDomainRecord;
} // namespace coreplayer

namespace coreplayer::api {

class ApplicationDomainObject final : public razuvez::VmObject {
public:
    // A domain's memory is never shorter.
    static constexpr uint32_t kMinDomainMemoryLength = 1024;

    ApplicationDomainObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // A new object of the class naming the environment for the context,
    // its names resolved in the class's toplevel; no constructor runs.
    static ApplicationDomainObject* forContext(razuvez::ClassClosure* classObject, SecurityContext* context,
                                               razuvez::DomainEnv* domainEnv);
    // A new object as the constructor without a parent makes it for the movie.
    static ApplicationDomainObject* forMovie(razuvez::ClassClosure* classObject, PlayerMovie* movie);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    razuvez::DomainEnv* domainEnv() const { return m_domainEnv; }
    PlayerToplevel* playerToplevel() const { return m_toplevel; }
    SecurityContext* securityContext() const { return m_securityContext; }
    SecurityDomainRecord* securityDomainRecord() const { return m_securityDomainRecord; }
    // A Loader gives the object to the movie it loads.
    void bindToMovie(PlayerToplevel* toplevel, SecurityContext* context);
    // Names what currentDomain names for the calling code: the same
    // security domain, environment and toplevel.
    bool isCurrentDomain(razuvez::MethodEnv* env) const;
    // The class's own ApplicationDomain object, made for the calling code's toplevel.
    static razuvez::ClassClosure* domainClass(razuvez::MethodEnv* env);

    // ---- Natives ------------------------------------------------------------------

    static razuvez::VmObject* currentDomain(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    static void construct(ApplicationDomainObject* self, ApplicationDomainObject* parent, razuvez::MethodEnv* env);
    static razuvez::VmObject* parentDomain(ApplicationDomainObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom getDefinition(ApplicationDomainObject* self, razuvez::String* name, razuvez::MethodEnv* env);
    static bool hasDefinition(ApplicationDomainObject* self, razuvez::String* name, razuvez::MethodEnv* env);
    static razuvez::VmObject* getQualifiedDefinitionNames(ApplicationDomainObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getDomainMemory(ApplicationDomainObject* self, razuvez::MethodEnv* env);
    static void setDomainMemory(ApplicationDomainObject* self, razuvez::ByteArrayObject* bytes, razuvez::MethodEnv* env);

private:
    // Without a parent the domain gets a toplevel of its own for the
    // calling code's movie.
    void initWithParent(ApplicationDomainObject* parent, SecurityContext* caller);
    void initForMovie(PlayerMovie* movie, PlayerToplevel* caller, int32_t apiVersion);
    void chainNewDomain(razuvez::DomainEnv* parentEnv, SecurityContext* owner);
    // The toplevel, the caller and the owning sandbox are all known.
    bool answers(SecurityContext* caller) const;
    // SecurityError 2047 naming the operation unless the caller may script
    // the owning sandbox.
    void requireAccess(SecurityContext* caller, const char* operation, razuvez::MethodEnv* env) const;
    bool isToplevelsOwnDomain() const;

    void setDomainEnv(razuvez::DomainEnv* env);
    void setToplevel(PlayerToplevel* toplevel);
    void setSecurityContext(SecurityContext* context);
    void setSecurityDomainRecord(SecurityDomainRecord* record);

    razuvez::DomainEnv* m_domainEnv = nullptr;
    PlayerToplevel* m_toplevel = nullptr;
    SecurityContext* m_securityContext = nullptr;
    SecurityDomainRecord* m_securityDomainRecord = nullptr;
};

} // namespace coreplayer::api

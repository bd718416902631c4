/*
 * Gives script an object that stands for a domain of definitions, and answers its lookups, its
 * listing of names and its access to domain memory. Each object ties together a domain
 * environment, a toplevel, a security context and a security domain record. It either wraps an
 * existing environment, as currentDomain and parentDomain do, or chains a new one below a parent's
 * or a new toplevel's. A newly chained domain has no security context, so its lookup and memory
 * natives give empty answers until bindToMovie supplies one. After that they check the caller's
 * access before touching the environment.
 */
#include "api/loading/ApplicationDomainObject.h"

#include <vector>

#include "api/ApiIndices.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrSandboxViolation = 2047;
constexpr int32_t kErrEndOfFile = 1504;

// Null when no code context is found, for example when no script is running; callers then fall
// back to the toplevel's own environment or to a null security context.
PlayerCodeContext* callingCode(razuvez::MethodEnv* env)
{
    razuvez::CodeContext* code = env->core()->findCodeContext();
    return code ? PlayerCodeContext::from(code) : nullptr;
}

SecurityContext* callerContext(razuvez::MethodEnv* env)
{
    PlayerCodeContext* code = callingCode(env);
    return code ? code->securityContext() : nullptr;
}

// A null context or a null URL text still yields a string, so the access error can be formatted
// with all three of its texts.
razuvez::String* urlText(razuvez::VmCore* core, const SecurityContext* context)
{
    const char* text = context ? context->url().url().text() : nullptr;
    return core->newStringFromUtf8CString(text ? text : "");
}

PlayerToplevel* toplevelOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel()); }

razuvez::DomainEnv* ownDomainEnv(PlayerToplevel* toplevel) { return toplevel->codeContext()->domainEnv(); }

} // namespace

ApplicationDomainObject::ApplicationDomainObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : razuvez::VmObject(dispatchTable, delegate)
{
}

// The extra size passed to new is what the instance needs beyond its native part, namely room for
// the slots of the script class. Allocating without it would let slot writes run past the object.
razuvez::VmObject* ApplicationDomainObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        ApplicationDomainObject(table, classObject->prototype());
}

// Wraps an environment that already exists and creates no domain. The record is derived from the
// context here, so that isCurrentDomain can later compare it; a null context gives a null record.
ApplicationDomainObject* ApplicationDomainObject::forContext(razuvez::ClassClosure* classObject, SecurityContext* context,
                                                             razuvez::DomainEnv* domainEnv)
{
    auto* made = static_cast<ApplicationDomainObject*>(createInstance(classObject));
    made->setDomainEnv(domainEnv);
    made->setToplevel(PlayerToplevel::from(classObject->toplevel()));
    made->setSecurityDomainRecord(context ? context->domainFor(SecurityContext::kEffectiveRecord) : nullptr);
    made->setSecurityContext(context);
    return made;
}

ApplicationDomainObject* ApplicationDomainObject::forMovie(razuvez::ClassClosure* classObject, PlayerMovie* movie)
{
    auto* made = static_cast<ApplicationDomainObject*>(createInstance(classObject));
    PlayerToplevel* toplevel = PlayerToplevel::from(classObject->toplevel());
    made->initForMovie(movie, toplevel, toplevel->playerCore()->currentApiVersion());
    return made;
}

// Marks the four references this class adds to those of its base. A new collected field needs a
// mark here and a setter with a write barrier like those below, or the collector may free what it
// points to.
bool ApplicationDomainObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    gc->markReference(m_domainEnv);
    gc->markReference(m_toplevel);
    gc->markReference(m_securityContext);
    gc->markReference(m_securityDomainRecord);
    return false;
}

// Completes a domain made by chainNewDomain: with the context set, answers can become true. The
// domain environment and the record stay as they are.
void ApplicationDomainObject::bindToMovie(PlayerToplevel* toplevel, SecurityContext* context)
{
    setToplevel(toplevel);
    setSecurityContext(context);
}

// Compares the parts and not the object, since currentDomain makes a new object on each call.
// Records are compared instead of contexts, so two contexts with the same effective record count
// as equal.
bool ApplicationDomainObject::isCurrentDomain(razuvez::MethodEnv* env) const
{
    PlayerToplevel* toplevel = PlayerToplevel::from(domainClass(env)->toplevel());
    SecurityContext* caller = toplevel->currentSecurityContext();
    PlayerCodeContext* code = callingCode(env);
    razuvez::DomainEnv* current = code ? code->domainEnv() : ownDomainEnv(toplevel);
    SecurityDomainRecord* record = caller ? caller->domainFor(SecurityContext::kEffectiveRecord) : nullptr;
    return m_securityDomainRecord == record && m_domainEnv == current && m_toplevel == toplevel;
}

razuvez::ClassClosure* ApplicationDomainObject::domainClass(razuvez::MethodEnv* env)
{
    return static_cast<razuvez::ClassClosure*>(toplevelOf(env)->apiClass(classes::zephyl_system_ApplicationDomain));
}

// The child shares its parent's toplevel, but takes its record from the caller and not from the
// parent.
void ApplicationDomainObject::initWithParent(ApplicationDomainObject* parent, SecurityContext* caller)
{
    setToplevel(parent->m_toplevel);
    chainNewDomain(parent->m_domainEnv, caller);
}

// Without a parent object, the domain gets a toplevel of its own, and the new domain is chained
// below that toplevel's environment. The owner movie is carried over from the calling toplevel,
// while the record comes from the movie passed in.
void ApplicationDomainObject::initForMovie(PlayerMovie* movie, PlayerToplevel* caller, int32_t apiVersion)
{
    PlayerToplevel* own = caller->playerCore()->makePlayerToplevel(movie, apiVersion);
    own->setOwnerMovie(caller->ownerMovie());
    setToplevel(own);
    chainNewDomain(ownDomainEnv(own), movie ? movie->securityContext() : nullptr);
}

void ApplicationDomainObject::chainNewDomain(razuvez::DomainEnv* parentEnv, SecurityContext* owner)
{
    setSecurityDomainRecord(owner ? owner->domainFor(SecurityContext::kEffectiveRecord) : nullptr);
    razuvez::VmCore* core = parentEnv->core();
    // Both chains grow together: the new Domain has the parent's Domain as its base, and the new
    // DomainEnv has the parent's DomainEnv.
    setDomainEnv(razuvez::DomainEnv::create(core, razuvez::Domain::create(core, parentEnv->domain()), parentEnv));
    setSecurityContext(nullptr);
}

// False for a domain not yet bound to a movie and for a call from outside any code context. The
// natives then return null or false, or do nothing, and raise no error.
bool ApplicationDomainObject::answers(SecurityContext* caller) const
{
    return m_toplevel && caller && m_securityContext;
}

// Returns when the caller may access this domain's context; otherwise raises the security error
// with the operation, the caller's URL and the domain's URL. Callers test answers first, which
// rules out a null caller.
void ApplicationDomainObject::requireAccess(SecurityContext* caller, const char* operation, razuvez::MethodEnv* env) const
{
    if (caller->canAccess(m_securityContext, false))
        return;
    PlayerVmCore* core = toplevelOf(env)->playerCore();
    core->throwFormattedError(env->toplevel()->builtinClass(PlayerToplevel::kSecurityErrorClass), kErrSandboxViolation,
                              {core->newStringFromUtf8CString(operation), urlText(core, caller),
                               urlText(core, m_securityContext)});
}

// Reads through the toplevel, so it must be non-null; parentDomain tests that itself, and
// getQualifiedDefinitionNames gets it from answers.
bool ApplicationDomainObject::isToplevelsOwnDomain() const { return m_domainEnv == ownDomainEnv(m_toplevel); }

void ApplicationDomainObject::setDomainEnv(razuvez::DomainEnv* env)
{
    TVgc::GC::writeBarrier(gc(), this, &m_domainEnv, env);
}

void ApplicationDomainObject::setToplevel(PlayerToplevel* toplevel)
{
    TVgc::GC::writeBarrier(gc(), this, &m_toplevel, toplevel);
}

void ApplicationDomainObject::setSecurityContext(SecurityContext* context)
{
    TVgc::GC::writeBarrier(gc(), this, &m_securityContext, context);
}

void ApplicationDomainObject::setSecurityDomainRecord(SecurityDomainRecord* record)
{
    TVgc::GC::writeBarrier(gc(), this, &m_securityDomainRecord, record);
}

// ---- Natives ----------------------------------------------------------------------------

razuvez::VmObject* ApplicationDomainObject::currentDomain(razuvez::ClassClosure* self, razuvez::MethodEnv* env)
{
    // The calling code's own definitions are what script looks up here.
    PlayerToplevel* toplevel = PlayerToplevel::from(self->toplevel());
    SecurityContext* caller = toplevel->currentSecurityContext();
    PlayerCodeContext* code = callingCode(env);
    return forContext(self, caller, code ? code->domainEnv() : ownDomainEnv(toplevel));
}

void ApplicationDomainObject::construct(ApplicationDomainObject* self, ApplicationDomainObject* parent,
                                        razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = toplevelOf(env);
    if (parent) {
        self->initWithParent(parent, toplevel->currentSecurityContext());
        return;
    }
    PlayerCodeContext* code = toplevel->currentCodeContext();
    self->initForMovie(code->movie(), toplevel, code->apiVersion());
}

razuvez::VmObject* ApplicationDomainObject::parentDomain(ApplicationDomainObject* self, razuvez::MethodEnv* env)
{
    // The toplevel's own domain reports no parent, and neither does an environment with fewer than
    // three bases. A count of 2 gives null; with 3, base(1) is wrapped below.
    if (!self->m_toplevel || self->isToplevelsOwnDomain() || self->m_domainEnv->baseCount() < 3)
        return nullptr;
    auto* made = static_cast<ApplicationDomainObject*>(createInstance(domainClass(env)));
    made->setDomainEnv(self->m_domainEnv->base(1));
    made->setToplevel(self->m_toplevel);
    // The parent object takes over this object's context, so the access checks on it give the same
    // outcome as on the child.
    made->setSecurityContext(self->m_securityContext);
    return made;
}

razuvez::Atom ApplicationDomainObject::getDefinition(ApplicationDomainObject* self, razuvez::String* name,
                                                     razuvez::MethodEnv* env)
{
    SecurityContext* caller = callerContext(env);
    if (!self->answers(caller))
        return razuvez::nullObjectAtom;
    self->requireAccess(caller, "getDefinition", env);
    // Checked after access, so a caller without access gets the security error even when the name
    // is null.
    toplevelOf(env)->checkNotNull(name, "definitionName");
    return self->m_toplevel->getDomainDefinition(self->m_domainEnv, name);
}

bool ApplicationDomainObject::hasDefinition(ApplicationDomainObject* self, razuvez::String* name, razuvez::MethodEnv* env)
{
    SecurityContext* caller = callerContext(env);
    // Unlike getDefinition, a null name or a refused access is answered with false and raises
    // nothing.
    if (!self->answers(caller) || !name || !caller->canAccess(self->m_securityContext, false))
        return false;
    return self->m_toplevel->hasDefinition(self->m_domainEnv, name);
}

razuvez::VmObject* ApplicationDomainObject::getQualifiedDefinitionNames(ApplicationDomainObject* self,
                                                                        razuvez::MethodEnv* env)
{
    SecurityContext* caller = callerContext(env);
    if (!self->answers(caller))
        return nullptr;
    // The operation's name is the one script content has always seen.
    self->requireAccess(caller, "getQualifidDefinitionNames", env);
    std::vector<razuvez::Multiname> definitions;
    // For the toplevel's own domain the list stays empty. For others, index 0 both starts the walk
    // and marks its end, and each entry contributes its namespace and name.
    if (!self->isToplevelsOwnDomain()) {
        const razuvez::MultinameHashtable* own = self->m_domainEnv->domain()->namedScripts();
        for (int32_t i = own->next(0); i != 0; i = own->next(i)) {
            const razuvez::MultinameHashtable::Quad& quad = own->quadAt(i);
            definitions.emplace_back(quad.ns, quad.name);
        }
    }
    return self->m_toplevel->definitionNames(definitions);
}

razuvez::VmObject* ApplicationDomainObject::getDomainMemory(ApplicationDomainObject* self, razuvez::MethodEnv* env)
{
    SecurityContext* caller = callerContext(env);
    if (!self->answers(caller))
        return nullptr;
    self->requireAccess(caller, "globalMemory", env);
    razuvez::DomainMemoryProvider* provider = self->m_domainEnv->provider();
    // The cast relies on the provider being a ByteArrayObject, which is the type setDomainMemory
    // installs.
    return provider ? static_cast<razuvez::ByteArrayObject*>(provider) : nullptr;
}

void ApplicationDomainObject::setDomainMemory(ApplicationDomainObject* self, razuvez::ByteArrayObject* bytes,
                                              razuvez::MethodEnv* env)
{
    SecurityContext* caller = callerContext(env);
    if (!self->answers(caller))
        return;
    self->requireAccess(caller, "globalMemory", env);
    // A false result means the environment did not accept the bytes as its memory, and script sees
    // that as an error.
    if (!self->m_domainEnv->setProvider(bytes))
        env->toplevel()->throwError(kErrEndOfFile);
}

} // namespace coreplayer::api

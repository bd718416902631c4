// The script halves of the certificate statuses and of the XML signature
// validator with its constant classes. The platform has no engine that
// verifies signatures, so the validator is not supported: its settings
// live in a property bag of its own, read back as their types, verify and
// addCertificate do nothing, and every status reads "unknown".

#include <cstdint>
#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/events/EventShape.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/RuntimeHelpers.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

// These entries give the name alone and leave the text to TypeConstant, unlike the pairs in the
// tables of Security.
constexpr TypeConstant kCertificateStatuses[] = {{"TRUSTED"},
                                                 {"UNKNOWN"},
                                                 {"INVALID"},
                                                 {"EXPIRED"},
                                                 {"NOT_YET_VALID"},
                                                 {"PRINCIPAL_MISMATCH"},
                                                 {"UNTRUSTED_SIGNERS"},
                                                 {"REVOKED"},
                                                 {"INVALID_CHAIN"}};
// The validator's status getters do not read this table. unknownStatus carries its own literal, so
// a change to the text of UNKNOWN has to be made there as well.
constexpr TypeConstant kSignatureStatuses[] = {{"VALID"}, {"INVALID"}, {"UNKNOWN"}};
constexpr TypeConstant kSignerTrustSettings[] = {{"SIGNING"}, {"CODE_SIGNING"}, {"PLAYLIST_SIGNING"}};
// REQUIRED_IF_AVAILABLE brings its own text because that text has the word Info, which the name
// lacks.
constexpr TypeConstant kRevocationCheckSettings[] = {
    {"NEVER"}, {"BEST_EFFORT"}, {"REQUIRED_IF_AVAILABLE", "requiredIfInfoAvailable"}, {"ALWAYS_REQUIRED"}};
constexpr TypeConstant kReferencesValidationSettings[] = {
    {"VALID_IDENTITY"}, {"VALID_OR_UNKNOWN_IDENTITY"}, {"NEVER"}};

// The validator's one own slot holds its property bag.
constexpr EventShape kValidator{classes::zephyl_security_XMLSignatureValidator, "XMLSignatureValidator", {}, 1};

// The keys of the validator's settings in its bag. They share the bag with whatever script stores
// through setStubProperty, so getStubProperty("uriDereferencer") reads the same value as the
// property. They are named arrays rather than literals because textSetting and setTextSetting take
// their key as a template argument, which a string literal cannot be.
constexpr char kUriDereferencer[] = "uriDereferencer";
constexpr char kUseSystemTrustStore[] = "useSystemTrustStore";
constexpr char kRevocationCheckSetting[] = "revocationCheckSetting";
constexpr char kReferencesValidationSetting[] = "referencesValidationSetting";

// The slot holds null until initStubProperties has run, so settings can be used only after that
// point of the constructor.
Atom stubProperties(razuvez::CompiledFrame& frame, VmObject* self) { return readOwnSlot(frame, self, kValidator, 0); }

// The bag's key for a name; a null name is the text "null", as in script.
String* keyOf(razuvez::CompiledFrame& frame, String* name)
{
    // A null pointer has no atom of its own to convert, so the null atom stands in and becomes the
    // text. A value stored under a null name is therefore found again under the name "null".
    return frame.toString(name ? name->toAtom() : razuvez::nullObjectAtom);
}

// Puts a new empty object in the slot, so whatever an earlier bag held is dropped. validatorInit
// calls it directly, and it is also bound as the script class's private method.
void initStubProperties(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    self->writeSlot(firstOwnSlot(frame, kValidator), frame.newObject({}));
}

// Takes a value of any type under any name and checks neither. This is why the typed getters below
// convert what they read instead of relying on their own setters.
void setStubProperty(VmObject* self, String* name, Atom value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.toplevel()->setPublicProperty(stubProperties(frame, self), keyOf(frame, name), value);
}

// Gives the value back as it was stored; conversion is left to the getter that asks.
Atom getStubProperty(VmObject* self, String* name, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return frame.toplevel()->getPublicProperty(stubProperties(frame, self), keyOf(frame, name));
}

// Settings go through the public methods, as script reaches them.
void setSetting(razuvez::CompiledFrame& frame, VmObject* self, const char* name, Atom value)
{
    // The call is resolved by name on the object itself, so a subclass that overrides
    // setStubProperty also receives the settings, including the defaults written during
    // construction.
    frame.callProperty(frame.publicName("setStubProperty"), self->toAtom(), frame.core()->internCString(name)->toAtom(),
                       value);
}

// The counterpart of setSetting, with the same lookup by name. The result is an untyped atom that
// each caller must convert to its property's type.
Atom setting(razuvez::CompiledFrame& frame, VmObject* self, const char* name)
{
    return frame.callProperty(frame.publicName("getStubProperty"), self->toAtom(),
                              frame.core()->internCString(name)->toAtom());
}

// The order matters: the slot is cleared, the base constructor runs, the bag is made, and only
// then are the defaults stored in it. A new validator thus reads null for the dereferencer and
// both texts, and false for useSystemTrustStore.
Atom validatorInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // While the base constructor runs, the slot holds a proper null and not a bag.
    self->writeSlot(firstOwnSlot(frame, kValidator), razuvez::nullObjectAtom);
    constructSuper(env, self->toAtom(), {});
    // Has to come before the first setSetting, which writes into the bag made here.
    initStubProperties(self, env);
    setSetting(frame, self, kUriDereferencer, razuvez::nullObjectAtom);
    setSetting(frame, self, kUseSystemTrustStore, razuvez::falseAtom);
    setSetting(frame, self, kRevocationCheckSetting, razuvez::nullObjectAtom);
    setSetting(frame, self, kReferencesValidationSetting, razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

VmObject* uriDereferencer(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The type wanted is that of the interface's instances, not that of the class object which
    // apiClass returns.
    razuvez::Traits* type =
        static_cast<razuvez::ClassClosure*>(
            PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_security_IURIDereferencer))
            ->instanceTraits();
    // The bag may hold anything under this key, since script can write it through setStubProperty.
    // The coercion to the interface type must therefore come before machineValue turns the atom
    // into a bare object pointer.
    return machineValue<VmObject*>(frame, razuvez::coerceToType(frame.toplevel(), setting(frame, self, kUriDereferencer), type));
}

void setUriDereferencer(VmObject* self, VmObject* dereferencer, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Null is a legal value and clears the setting; it needs its own atom because toAtom cannot be
    // called on a null pointer.
    setSetting(frame, self, kUriDereferencer, dereferencer ? dereferencer->toAtom() : razuvez::nullObjectAtom);
}

bool useSystemTrustStore(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Follows script's rules for truth, which matters for values put in by setStubProperty: the
    // number 0 reads as false, but the text "false" reads as true because it is not empty.
    return frame.toBoolean(setting(frame, self, kUseSystemTrustStore));
}

void setUseSystemTrustStore(VmObject* self, bool trusted, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Stored as a Boolean atom, so a plain set and get returns the same value without any
    // conversion.
    setSetting(frame, self, kUseSystemTrustStore, razuvez::booleanAtom(trusted));
}

// Any text is kept; null stays null.
template <const char* Name>
String* textSetting(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // coerceToString and not the toString used by keyOf, which would turn a null setting into the
    // text "null". A number 5 stored through setStubProperty is read as "5".
    return frame.coerceToString(setting(frame, self, Name));
}

// One body is made for each key, so the key is fixed at compile time and the method bound to
// script needs only the text. The text is not compared with the constant classes, so "abc" is
// stored and read back like a listed value.
template <const char* Name>
void setTextSetting(VmObject* self, String* text, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    setSetting(frame, self, Name, text ? text->toAtom() : razuvez::nullObjectAtom);
}

// The arguments are not looked at, so a null certificate raises no error and nothing is kept for a
// later verify.
Atom addCertificate(VmObject*, VmObject*, bool, razuvez::MethodEnv*) { return razuvez::undefinedAtom; }

// Returns at once, sends no event and changes no status, so script that waits for an event after
// this call gets none from it.
void verify(VmObject*, VmObject*, razuvez::MethodEnv*) {}

// Serves all four status getters, which answer the same before and after verify. The string is
// interned, so repeated reads do not build new ones.
String* unknownStatus(VmObject*, razuvez::MethodEnv* env) { return env->core()->internCString("unknown"); }

// The answer is null and not an empty array, so script has to test it before reading a length.
VmObject* noArray(VmObject*, razuvez::MethodEnv*) { return nullptr; }

// Serves both signerCN and signerDN.
String* noText(VmObject*, razuvez::MethodEnv*) { return nullptr; }

// A static getter, so its receiver is the class object and script can ask before making a
// validator. The constructor does not consult it: an instance can be made and its settings used
// all the same.
bool notSupported(razuvez::ClassClosure*, razuvez::MethodEnv*) { return false; }

// Everything here is a script body, so the lists of natives and of instance factories are empty.
// The two text properties share one template pair, each with its own key. IURIDereferencer is an
// interface and has no instance initialiser to bind.
const ApiBindings kSignatureValidationBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_security_CertificateStatus>>(methods::CertificateStatus_as_init),
        compiled<&constantsClassInit<kCertificateStatuses, std::size(kCertificateStatuses)>>(
            methods::zephyl_security_CertificateStatus_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_security_CertificateStatus_iinit),

        compiled<&classesScriptInit<classes::zephyl_security_IURIDereferencer>>(methods::IURIDereferencer_as_init),
        compiled<&emptyClassInit>(methods::zephyl_security_IURIDereferencer_cinit),

        compiled<&classesScriptInit<classes::zephyl_security_XMLSignatureValidator>>(
            methods::XMLSignatureValidator_as_init),
        compiled<&emptyClassInit>(methods::zephyl_security_XMLSignatureValidator_cinit),
        compiled<&validatorInit>(methods::zephyl_security_XMLSignatureValidator_iinit),
        compiled<&initStubProperties>(methods::zephyl_security_XMLSignatureValidator_private_initStubProperties),
        compiled<&setStubProperty>(methods::zephyl_security_XMLSignatureValidator_setStubProperty),
        compiled<&getStubProperty>(methods::zephyl_security_XMLSignatureValidator_getStubProperty),
        compiled<&uriDereferencer>(methods::zephyl_security_XMLSignatureValidator_uriDereferencer_get),
        compiled<&setUriDereferencer>(methods::zephyl_security_XMLSignatureValidator_uriDereferencer_set),
        compiled<&useSystemTrustStore>(methods::zephyl_security_XMLSignatureValidator_useSystemTrustStore_get),
        compiled<&setUseSystemTrustStore>(methods::zephyl_security_XMLSignatureValidator_useSystemTrustStore_set),
        compiled<&textSetting<kRevocationCheckSetting>>(
            methods::zephyl_security_XMLSignatureValidator_revocationCheckSetting_get),
        compiled<&setTextSetting<kRevocationCheckSetting>>(
            methods::zephyl_security_XMLSignatureValidator_revocationCheckSetting_set),
        compiled<&textSetting<kReferencesValidationSetting>>(
            methods::zephyl_security_XMLSignatureValidator_referencesValidationSetting_get),
        compiled<&setTextSetting<kReferencesValidationSetting>>(
            methods::zephyl_security_XMLSignatureValidator_referencesValidationSetting_set),
        compiled<&addCertificate>(methods::zephyl_security_XMLSignatureValidator_addCertificate),
        compiled<&verify>(methods::zephyl_security_XMLSignatureValidator_verify),
        compiled<&unknownStatus>(methods::zephyl_security_XMLSignatureValidator_validityStatus_get),
        compiled<&unknownStatus>(methods::zephyl_security_XMLSignatureValidator_identityStatus_get),
        compiled<&unknownStatus>(methods::zephyl_security_XMLSignatureValidator_digestStatus_get),
        compiled<&unknownStatus>(methods::zephyl_security_XMLSignatureValidator_referencesStatus_get),
        compiled<&noArray>(methods::zephyl_security_XMLSignatureValidator_signerTrustSettings_get),
        compiled<&noArray>(methods::zephyl_security_XMLSignatureValidator_signerExtendedKeyUsages_get),
        compiled<&noText>(methods::zephyl_security_XMLSignatureValidator_signerCN_get),
        compiled<&noText>(methods::zephyl_security_XMLSignatureValidator_signerDN_get),
        compiled<&notSupported>(methods::zephyl_security_XMLSignatureValidator_static_isSupported_get),

        compiled<&classesScriptInit<classes::zephyl_security_SignatureStatus>>(methods::SignatureStatus_as_init),
        compiled<&constantsClassInit<kSignatureStatuses, std::size(kSignatureStatuses)>>(
            methods::zephyl_security_SignatureStatus_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_security_SignatureStatus_iinit),
        compiled<&classesScriptInit<classes::zephyl_security_SignerTrustSettings>>(
            methods::SignerTrustSettings_as_init),
        compiled<&constantsClassInit<kSignerTrustSettings, std::size(kSignerTrustSettings)>>(
            methods::zephyl_security_SignerTrustSettings_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_security_SignerTrustSettings_iinit),
        compiled<&classesScriptInit<classes::zephyl_security_RevocationCheckSettings>>(
            methods::RevocationCheckSettings_as_init),
        compiled<&constantsClassInit<kRevocationCheckSettings, std::size(kRevocationCheckSettings)>>(
            methods::zephyl_security_RevocationCheckSettings_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_security_RevocationCheckSettings_iinit),
        compiled<&classesScriptInit<classes::zephyl_security_ReferencesValidationSetting>>(
            methods::ReferencesValidationSetting_as_init),
        compiled<&constantsClassInit<kReferencesValidationSettings, std::size(kReferencesValidationSettings)>>(
            methods::zephyl_security_ReferencesValidationSetting_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_security_ReferencesValidationSetting_iinit),
    },
    {}};

} // namespace

} // namespace coreplayer::api

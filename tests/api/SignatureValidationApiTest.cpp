// The certificate statuses and the XML signature validator as script meets
// them on a platform that verifies no signature: the constants' texts, the
// settings kept in the validator's property bag, and statuses that stay
// unknown whatever is verified.

#include <string>

#include "api/ApiIndices.h"
#include "tests/api/ApiCallFixture.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Adds helpers over ApiCallFixture that build objects and write properties the way script would.
// The tests need nothing but a toplevel and its classes, so no movie is loaded here.
class SignatureValidationApiTest : public ApiCallFixture {
protected:
    // Constructs an instance with no argument or one. Undefined stands for "no argument", so this
    // helper can't pass an explicit undefined to a constructor.
    Atom make(razuvez::VmObject* classObject, Atom argument = razuvez::undefinedAtom)
    {
        // Slot 0 carries the class object itself and real arguments start at slot 1. The count
        // leaves slot 0 out: make(bytesClass) passes 0, and make(xmlClass, string) passes 1.
        Atom argv[2] = {classObject->toAtom(), argument};
        const int32_t count = argument == razuvez::undefinedAtom ? 0 : 1;
        return hold(razuvez::atomObject(classObject->construct(count, argv)))->toAtom();
    }

    Atom validator() { return make(toplevel->apiClass(classes::zephyl_security_XMLSignatureValidator)); }

    // Writes through the public property, so a setter runs as it would for script. That differs
    // from calling setStubProperty, which stores under a name without passing the typed setter.
    void set(Atom object, const char* name, Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }

    Atom string(const char* value) { return core->internLatin1(value)->toAtom(); }
};

TEST_F(SignatureValidationApiTest, TheConstantClassesNameTheirTexts)
{
    // One row is one constant: the class that holds it, its name, and the exact, case-sensitive
    // text it must give.
    struct Constant {
        uint32_t classId;
        const char* name;
        const char* text;
    };
    const Constant constants[] = {
        {classes::zephyl_security_CertificateStatus, "TRUSTED", "trusted"},
        {classes::zephyl_security_CertificateStatus, "UNKNOWN", "unknown"},
        {classes::zephyl_security_CertificateStatus, "INVALID", "invalid"},
        {classes::zephyl_security_CertificateStatus, "EXPIRED", "expired"},
        {classes::zephyl_security_CertificateStatus, "NOT_YET_VALID", "notYetValid"},
        {classes::zephyl_security_CertificateStatus, "PRINCIPAL_MISMATCH", "principalMismatch"},
        {classes::zephyl_security_CertificateStatus, "UNTRUSTED_SIGNERS", "untrustedSigners"},
        {classes::zephyl_security_CertificateStatus, "REVOKED", "revoked"},
        {classes::zephyl_security_CertificateStatus, "INVALID_CHAIN", "invalidChain"},
        {classes::zephyl_security_SignatureStatus, "VALID", "valid"},
        {classes::zephyl_security_SignatureStatus, "INVALID", "invalid"},
        {classes::zephyl_security_SignatureStatus, "UNKNOWN", "unknown"},
        {classes::zephyl_security_SignerTrustSettings, "SIGNING", "signing"},
        {classes::zephyl_security_SignerTrustSettings, "CODE_SIGNING", "codeSigning"},
        {classes::zephyl_security_SignerTrustSettings, "PLAYLIST_SIGNING", "playlistSigning"},
        {classes::zephyl_security_RevocationCheckSettings, "NEVER", "never"},
        {classes::zephyl_security_RevocationCheckSettings, "BEST_EFFORT", "bestEffort"},
        {classes::zephyl_security_RevocationCheckSettings, "REQUIRED_IF_AVAILABLE", "requiredIfInfoAvailable"},
        {classes::zephyl_security_RevocationCheckSettings, "ALWAYS_REQUIRED", "alwaysRequired"},
        {classes::zephyl_security_ReferencesValidationSetting, "VALID_IDENTITY", "validIdentity"},
        {classes::zephyl_security_ReferencesValidationSetting, "VALID_OR_UNKNOWN_IDENTITY", "validOrUnknownIdentity"},
        {classes::zephyl_security_ReferencesValidationSetting, "NEVER", "never"},
    };
    for (const Constant& constant : constants) {
        // EXPECT_EQ lets the loop run on after a mismatch, so the trace is what ties each failure
        // to its constant.
        SCOPED_TRACE(constant.name);
        // The read is from the class object and no instance is made, so the constants must be
        // static. For the first row, TRUSTED on CertificateStatus must read "trusted".
        EXPECT_EQ(text(get(toplevel->apiClass(constant.classId)->toAtom(), constant.name)), constant.text);
    }
}

TEST_F(SignatureValidationApiTest, ANewValidatorIsUnsupportedWithItsDefaultSettingsAndNoSigner)
{
    // Support is asked of the class, before any validator exists. Comparing atoms demands the
    // Boolean false, not merely something that prints as "false".
    EXPECT_EQ(get(toplevel->apiClass(classes::zephyl_security_XMLSignatureValidator)->toAtom(), "isSupported"),
              razuvez::falseAtom);
    const Atom made = validator();
    const char* const nulls[] = {"uriDereferencer", "revocationCheckSetting", "referencesValidationSetting",
                                 "signerTrustSettings", "signerExtendedKeyUsages", "signerCN", "signerDN"};
    // Undefined would print as "undefined", so this also proves that the unset settings are null.
    for (const char* property : nulls)
        EXPECT_EQ(text(get(made, property)), "null") << property;
    EXPECT_EQ(get(made, "useSystemTrustStore"), razuvez::falseAtom);
    // A new validator already answers false for this name, where a name never stored gives
    // undefined.
    EXPECT_EQ(text(call(made, "getStubProperty", {string("useSystemTrustStore")})), "false");
}

TEST_F(SignatureValidationApiTest, SettingsGoThroughThePropertyBagAndReadBackAsTheirTypes)
{
    const Atom made = validator();
    set(made, "revocationCheckSetting", string("not one of the constants"));
    // The setter takes any string; it doesn't check the text against the RevocationCheckSettings
    // constants.
    EXPECT_EQ(text(get(made, "revocationCheckSetting")), "not one of the constants");
    set(made, "referencesValidationSetting", string("never"));
    EXPECT_EQ(text(call(made, "getStubProperty", {string("referencesValidationSetting")})), "never");
    set(made, "useSystemTrustStore", razuvez::trueAtom);
    EXPECT_EQ(get(made, "useSystemTrustStore"), razuvez::trueAtom);

    // The getters convert what the bag holds, however it was stored.
    call(made, "setStubProperty", {string("useSystemTrustStore"), string("yes")});
    EXPECT_EQ(get(made, "useSystemTrustStore"), razuvez::trueAtom);
    // The number 0 turns the setting from true to false, so the getter reads the bag each time and
    // keeps no earlier result.
    call(made, "setStubProperty", {string("useSystemTrustStore"), razuvez::intAtom(0)});
    EXPECT_EQ(get(made, "useSystemTrustStore"), razuvez::falseAtom);
    call(made, "setStubProperty", {string("revocationCheckSetting"), razuvez::intAtom(7)});
    EXPECT_EQ(text(get(made, "revocationCheckSetting")), "7");
    call(made, "setStubProperty", {string("uriDereferencer"), string("no dereferencer")});
    // A string can't become a dereferencer object, so the error comes from reading the property,
    // not from storing the value. Finding the text at position 0 with rfind makes this a prefix
    // test, which leaves the rest of the message open.
    EXPECT_EQ(outcome([&] { return get(made, "uriDereferencer"); }).rfind("TypeError: Error #1034", 0), 0u);
    // A name that matches no declared property is stored too, and comes back as it went in.
    call(made, "setStubProperty", {string("any name"), razuvez::intAtom(3)});
    EXPECT_EQ(text(call(made, "getStubProperty", {string("any name")})), "3");
    // Each validator has a bag of its own.
    EXPECT_EQ(text(call(validator(), "getStubProperty", {string("any name")})), "undefined");
}

TEST_F(SignatureValidationApiTest, VerifyingChangesNoStatusAndAddingACertificateDoesNothing)
{
    const Atom made = validator();
    // XML and ByteArray are looked up with builtinClass, while the validator's class comes from
    // apiClass.
    const Atom signature = make(toplevel->builtinClass(razuvez::builtin::classes::XML),
                                string("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/>"));
    razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
    // An empty byte array is accepted as a certificate without an error, and the call returns
    // undefined.
    EXPECT_EQ(call(made, "addCertificate", {make(bytesClass), razuvez::trueAtom}), razuvez::undefinedAtom);
    // Capturing the error lets the assertion print its text, and a failure ends the test before
    // the statuses are read.
    const RaisedError error = raised([&] { call(made, "verify", {signature}); });
    ASSERT_FALSE(error.raised) << error.text;
    // The statuses are read after both calls on the same validator, so neither the certificate nor
    // the verification may have moved them from "unknown".
    for (const char* status : {"validityStatus", "identityStatus", "digestStatus", "referencesStatus"})
        EXPECT_EQ(text(get(made, status)), "unknown") << status;
}

} // namespace
} // namespace coreplayer::api

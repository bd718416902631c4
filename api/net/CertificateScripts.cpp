// The script halves of X509Certificate and X500DistinguishedName: plain
// constructors over native getters, whose objects hold what their native
// parts read from a SecureSocket's peer.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/X500DistinguishedNameObject.h"
#include "api/net/X509CertificateObject.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Certificate = X509CertificateObject;
using Name = X500DistinguishedNameObject;

const ApiBindings kCertificateBindings{
    {
        native<&Certificate::version>(methods::zephyl_security_X509Certificate_version_get),
        native<&Certificate::serialNumber>(methods::zephyl_security_X509Certificate_serialNumber_get),
        native<&Certificate::signatureAlgorithmOID>(methods::zephyl_security_X509Certificate_signatureAlgorithmOID_get),
        native<&Certificate::signatureAlgorithmParams>(
            methods::zephyl_security_X509Certificate_signatureAlgorithmParams_get),
        native<&Certificate::issuer>(methods::zephyl_security_X509Certificate_issuer_get),
        native<&Certificate::validNotBefore>(methods::zephyl_security_X509Certificate_validNotBefore_get),
        native<&Certificate::validNotAfter>(methods::zephyl_security_X509Certificate_validNotAfter_get),
        native<&Certificate::subject>(methods::zephyl_security_X509Certificate_subject_get),
        native<&Certificate::subjectPublicKeyAlgorithmOID>(
            methods::zephyl_security_X509Certificate_subjectPublicKeyAlgorithmOID_get),
        native<&Certificate::subjectPublicKey>(methods::zephyl_security_X509Certificate_subjectPublicKey_get),
        native<&Certificate::issuerUniqueID>(methods::zephyl_security_X509Certificate_issuerUniqueID_get),
        native<&Certificate::subjectUniqueID>(methods::zephyl_security_X509Certificate_subjectUniqueID_get),
        native<&Certificate::encoded>(methods::zephyl_security_X509Certificate_encoded_get),
        native<&Name::commonName>(methods::zephyl_security_X500DistinguishedName_commonName_get),
        native<&Name::organizationName>(methods::zephyl_security_X500DistinguishedName_organizationName_get),
        native<&Name::organizationalUnitName>(
            methods::zephyl_security_X500DistinguishedName_organizationalUnitName_get),
        native<&Name::localityName>(methods::zephyl_security_X500DistinguishedName_localityName_get),
        native<&Name::stateOrProvinceName>(methods::zephyl_security_X500DistinguishedName_stateOrProvinceName_get),
        native<&Name::countryName>(methods::zephyl_security_X500DistinguishedName_countryName_get),
        native<&Name::toString>(methods::zephyl_security_X500DistinguishedName_toString),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_security_X509Certificate>>(methods::X509Certificate_as_init),
        compiled<&emptyClassInit>(methods::zephyl_security_X509Certificate_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_security_X509Certificate_iinit),
        compiled<&classesScriptInit<classes::zephyl_security_X500DistinguishedName>>(
            methods::X500DistinguishedName_as_init),
        compiled<&emptyClassInit>(methods::zephyl_security_X500DistinguishedName_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_security_X500DistinguishedName_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&Certificate::createInstance>, razuvez::ClassClosure,
                                       Certificate>(classes::zephyl_security_X509Certificate),
        razuvez::builtin::classBinding<&createClassWithInstances<&Name::createInstance>, razuvez::ClassClosure, Name>(
            classes::zephyl_security_X500DistinguishedName),
    }};

} // namespace

} // namespace coreplayer::api

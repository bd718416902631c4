// The script half of SecureSocket: the connection results' constants, a
// constructor that runs Socket's without arguments after the support
// check, and the server certificate's status made from the last
// handshake's result ("unknown" before there is one).

#include <cstdint>
#include <iterator>

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/SecureSocketObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Secure = SecureSocketObject;

// In the order of their values, 0 to 12.
constexpr const char* kResultNames[] = {
    "SSL_OK",           "SSL_NOT_AVAILABLE",          "SSL_NO_CONNECTION",
    "SSL_HANDSHAKE_FAILED", "SSL_API_FAILURE",        "SSL_CERT_EXPIRED",
    "SSL_CERT_PRINCIPAL_MISMATCH", "SSL_CERT_UNTRUSTED_SIGNERS", "SSL_CERT_REVOKED",
    "SSL_CERT_INVALID", "SSL_CERT_INVALID_CHAIN",     "SSL_CERT_NOT_YET_VALID",
    "SSL_CERT_API_ERROR"};

// The CertificateStatus constant of each result; the others are INVALID.
constexpr const char* kStatusOfResult[] = {"TRUSTED", "INVALID", "INVALID", "INVALID", "INVALID",
                                           "EXPIRED", "PRINCIPAL_MISMATCH", "UNTRUSTED_SIGNERS", "REVOKED",
                                           "INVALID", "INVALID_CHAIN", "NOT_YET_VALID", "INVALID"};

// Defines each name on the class object with its index as the value, so SSL_OK is 0 and
// SSL_CERT_EXPIRED is 5. Moving a name in the table would change the number script sees and break
// the match with kStatusOfResult, which uses the same index.
Atom secureSocketClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    for (int32_t value = 0; value < int32_t(std::size(kResultNames)); ++value)
        frame.initProperty(frame.publicName(kResultNames[value]), self->toAtom(), razuvez::intAtom(value));
    return razuvez::undefinedAtom;
}

Atom secureSocketInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    // Comes first so that, where the check throws, Socket's constructor has not run.
    Secure::checkSupported(env);
    constructSuper(env, self->toAtom(), {});
    return razuvez::undefinedAtom;
}

// Reads the constant from the CertificateStatus class at run time, so the text script gets is
// whatever that class defines; the names in kStatusOfResult are only property names.
Atom certificateStatus(razuvez::CompiledFrame& frame, const char* name)
{
    const Atom statusClass = frame.getLex(frame.packageName("zephyl.security", "CertificateStatus"));
    return frame.getProperty(frame.publicName(name), statusClass);
}

// Result 0 gives TRUSTED, 7 gives UNTRUSTED_SIGNERS, and 13 or above falls outside the table and
// gives INVALID. Since result is unsigned, this one comparison also catches results that were
// negative when recorded.
razuvez::String* connectionResultToCertStatus(razuvez::VmObject*, uint32_t result, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const char* name = result < std::size(kStatusOfResult) ? kStatusOfResult[result] : "INVALID";
    return frame.coerceToString(certificateStatus(frame, name));
}

// The flag has to be asked before the number: the stored result starts at 0, which the table would
// turn into TRUSTED for a socket that never finished a handshake.
razuvez::String* serverCertificateStatus(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The cast relies on instances of this class being made by SecureSocketObject::createInstance,
    // as the class binding below arranges.
    auto* socket = static_cast<Secure*>(self);
    if (!Secure::getConnectionResultSet(socket, env))
        return frame.coerceToString(certificateStatus(frame, "UNKNOWN"));
    return connectionResultToCertStatus(self, Secure::getConnectionResult(socket, env), env);
}

// Three groups: methods implemented natively, script bodies written as C++ functions, and the
// class binding that ties the script class to its native instance type. The two result getters are
// bound for script and are also called directly by serverCertificateStatus.
const ApiBindings kSecureSocketBindings{
    {
        native<&Secure::isSupported>(methods::zephyl_net_SecureSocket_static_isSupported_get),
        native<&Secure::addBinaryChainBuildingCertificate>(
            methods::zephyl_net_SecureSocket_addBinaryChainBuildingCertificate),
        native<&Secure::getConnectionResultSet>(methods::zephyl_net_SecureSocket_private_getConnectionResultSet),
        native<&Secure::getConnectionResult>(methods::zephyl_net_SecureSocket_private_getConnectionResult),
        native<&Secure::serverCertificate>(methods::zephyl_net_SecureSocket_serverCertificate_get),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_net_SecureSocket>>(methods::SecureSocket_as_init),
        compiled<&secureSocketClassInit>(methods::zephyl_net_SecureSocket_cinit),
        compiled<&secureSocketInit>(methods::zephyl_net_SecureSocket_iinit),
        compiled<&serverCertificateStatus>(methods::zephyl_net_SecureSocket_serverCertificateStatus_get),
        compiled<&connectionResultToCertStatus>(methods::zephyl_net_SecureSocket_private_connectionResultToCertStatus),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&Secure::createInstance>, razuvez::ClassClosure, Secure>(
            classes::zephyl_net_SecureSocket),
    }};

} // namespace

} // namespace coreplayer::api

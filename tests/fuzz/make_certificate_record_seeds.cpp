// Writes the seed corpus of the certificate reader's fuzzer: the DER
// encodings of the tests' certificates, the authority's and each server's,
// the fully named one among them.

#include <openssl/x509.h>

#include <string>

#include "SeedFolder.h"
#include "TestCertificates.h"

namespace {

std::string derOf(X509* certificate)
{
    const int length = i2d_X509(certificate, nullptr);
    if (length <= 0)
        return {};
    std::string der(size_t(length), '\0');
    auto* out = reinterpret_cast<unsigned char*>(der.data());
    i2d_X509(certificate, &out);
    return der;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    vyr::TestCertificates certificates("certificate-seeds");
    int index = 0;
    for (const auto server : {vyr::TestCertificates::kLoopbackServer, vyr::TestCertificates::kOtherNameServer,
                              vyr::TestCertificates::kExpiredServer, vyr::TestCertificates::kNotYetValidServer,
                              vyr::TestCertificates::kNamedServer}) {
        if (!fuzzseeds::writeSeed(folder, index++, derOf(certificates.certificate(server))))
            return 1;
    }
    return 0;
}

// Feeds arbitrary bytes, as a peer's certificate or script's chain
// certificate brings them, to the certificate reader. Beyond memory safety
// it keeps its promises: a record is made only of one whole DER
// certificate, whose encoding it keeps as given, with a version from 1 to
// 3, and reading that encoding again gives the same fields.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "host/securetransport/CertificateRecord.h"

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool sameName(const host::DistinguishedName& a, const host::DistinguishedName& b)
{
    return a.commonName == b.commonName && a.organizationName == b.organizationName &&
           a.organizationalUnitName == b.organizationalUnitName && a.localityName == b.localityName &&
           a.stateOrProvinceName == b.stateOrProvinceName && a.countryName == b.countryName && a.text == b.text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<host::CertificateRecord> record = host::CertificateRecord::read(data, size);
    if (!record)
        return 0;
    require(record->encoded.size() == size && std::memcmp(record->encoded.data(), data, size) == 0);
    require(record->version >= 1 && record->version <= 3);
    const std::optional<host::CertificateRecord> again =
        host::CertificateRecord::read(record->encoded.data(), record->encoded.size());
    require(again.has_value());
    require(again->serialNumber == record->serialNumber && again->publicKey == record->publicKey &&
            again->signatureAlgorithmOid == record->signatureAlgorithmOid &&
            again->signatureAlgorithmParameters == record->signatureAlgorithmParameters);
    require(sameName(again->issuer, record->issuer) && sameName(again->subject, record->subject));
    return 0;
}

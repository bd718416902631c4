#pragma once

// What a peer's certificate tells, read from its DER encoding: the fields
// a TLS session's certificate accessors answer. Byte fields hold their
// bytes most significant first; a field the certificate lacks is empty.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace host {

// One distinguished name: the first value of each attribute asked for (as
// UTF-8), and the whole name in the RFC 2253 form with UTF-8 kept as it is.
struct DistinguishedName {
    std::optional<std::string> commonName;
    std::optional<std::string> organizationName;
    std::optional<std::string> organizationalUnitName;
    std::optional<std::string> localityName;
    std::optional<std::string> stateOrProvinceName;
    std::optional<std::string> countryName;
    std::string text;
};

struct CertificateRecord {
    // Empty unless the bytes are one whole DER certificate of version 1 to 3
    // and nothing more.
    static std::optional<CertificateRecord> read(const uint8_t* der, size_t length);

    // 1 to 3.
    uint32_t version = 0;
    // The serial number's magnitude.
    std::vector<uint8_t> serialNumber;
    // Object identifiers in dotted form.
    std::string signatureAlgorithmOid;
    // The DER encoding of the signature algorithm's parameters.
    std::vector<uint8_t> signatureAlgorithmParameters;
    DistinguishedName issuer;
    DistinguishedName subject;
    // In UTC: tm_year counts from 1900, tm_mon from 0.
    std::tm notBefore{};
    std::tm notAfter{};
    std::string publicKeyAlgorithmOid;
    // The subject public key's bit string.
    std::vector<uint8_t> publicKey;
    std::vector<uint8_t> issuerUniqueId;
    std::vector<uint8_t> subjectUniqueId;
    std::vector<uint8_t> encoded;
};

} // namespace host

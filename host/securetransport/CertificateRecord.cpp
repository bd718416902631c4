/*
 * Parses one DER certificate with OpenSSL and copies its fields into a plain record. read() owns
 * the parsed certificate, and the helpers borrow pointers into it and return copies, so the record
 * stays valid after the certificate is freed. Input that does not parse as a whole gives no
 * record, while an absent optional field is left empty.
 */
#include "host/securetransport/CertificateRecord.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <climits>
#include <memory>

namespace host {

namespace {

using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

// The content bytes without tag and length; an absent value gives an empty vector.
std::vector<uint8_t> bytesOf(const ASN1_STRING* value)
{
    if (!value)
        return {};
    const uint8_t* data = ASN1_STRING_get0_data(value);
    return std::vector<uint8_t>(data, data + ASN1_STRING_length(value));
}

std::string dottedOid(const ASN1_OBJECT* object)
{
    char text[128];
    // The final 1 asks for digits instead of a name, as in 1.2.840.113549.1.1.11. The returned
    // length is that of the full text even when it was cut to fit, so 128 or more gives an empty
    // string and not a shortened identifier.
    const int length = OBJ_obj2txt(text, sizeof text, object, 1);
    return length > 0 && size_t(length) < sizeof text ? std::string(text, size_t(length)) : std::string();
}

// The DER of an algorithm's parameters; empty when it has none.
std::vector<uint8_t> parametersOf(const X509_ALGOR* algorithm)
{
    const ASN1_OBJECT* object = nullptr;
    int type = V_ASN1_UNDEF;
    const void* value = nullptr;
    X509_ALGOR_get0(&object, &type, &value, algorithm);
    if (type == V_ASN1_UNDEF)
        return {};
    ASN1_TYPE* parameters = ASN1_TYPE_new();
    // ASN1_TYPE_set1 copies the value, so freeing parameters leaves the certificate's own intact.
    // The free also accepts null.
    if (!parameters || !ASN1_TYPE_set1(parameters, type, value)) {
        ASN1_TYPE_free(parameters);
        return {};
    }
    // A null pointer makes i2d_ASN1_TYPE allocate the output, which is released below. Parameters
    // of ASN.1 NULL come out as the two bytes 05 00.
    unsigned char* der = nullptr;
    const int length = i2d_ASN1_TYPE(parameters, &der);
    std::vector<uint8_t> bytes;
    if (length > 0)
        bytes.assign(der, der + length);
    OPENSSL_free(der);
    ASN1_TYPE_free(parameters);
    return bytes;
}

std::optional<std::string> firstValue(const X509_NAME* name, int nid)
{
    // Starting at -1 searches from the first entry; when an attribute is repeated, the first one
    // counts. A missing attribute gives nullopt, a present but empty one an empty string.
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0)
        return std::nullopt;
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
    if (length < 0)
        return std::nullopt;
    std::string value(reinterpret_cast<const char*>(utf8), size_t(length));
    OPENSSL_free(utf8);
    return value;
}

std::string rfc2253Text(const X509_NAME* name)
{
    BIO* out = BIO_new(BIO_s_mem());
    if (!out)
        return {};
    std::string text;
    // With ASN1_STRFLGS_ESC_MSB removed, bytes above 127 are written as UTF-8 and not as backslash
    // escapes.
    if (X509_NAME_print_ex(out, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) >= 0) {
        char* data = nullptr;
        // The bytes belong to the BIO, so they are copied before it is freed.
        const long length = BIO_get_mem_data(out, &data);
        text.assign(data, size_t(length));
    }
    BIO_free(out);
    return text;
}

DistinguishedName nameOf(const X509_NAME* name)
{
    return {firstValue(name, NID_commonName),
            firstValue(name, NID_organizationName),
            firstValue(name, NID_organizationalUnitName),
            firstValue(name, NID_localityName),
            firstValue(name, NID_stateOrProvinceName),
            firstValue(name, NID_countryName),
            rfc2253Text(name)};
}

std::tm brokenDown(const ASN1_TIME* time)
{
    std::tm fields{};
    // ASN1_TIME_to_tm takes null to mean the current time, so null is turned away first. A time
    // that cannot be read gives an all-zero tm.
    if (!time || !ASN1_TIME_to_tm(time, &fields))
        return std::tm{};
    return fields;
}

} // namespace

std::optional<CertificateRecord> CertificateRecord::read(const uint8_t* der, size_t length)
{
    // d2i_X509 takes its length as a long, so a larger size is refused before the cast.
    if (!der || length == 0 || length > size_t(LONG_MAX))
        return std::nullopt;
    const unsigned char* cursor = der;
    Certificate certificate(d2i_X509(nullptr, &cursor, long(length)), &X509_free);
    // Parsing moves the cursor past the certificate; bytes left over after it refuse the whole
    // input.
    if (!certificate || cursor != der + length)
        return std::nullopt;
    X509* x = certificate.get();
    // The library reads any version number; only 1 to 3 exist.
    const long version = X509_get_version(x);
    if (version < X509_VERSION_1 || version > X509_VERSION_3)
        return std::nullopt;
    CertificateRecord record;
    // The encoding counts from zero: a stored 2 is version 3.
    record.version = uint32_t(version + 1);
    record.serialNumber = bytesOf(X509_get0_serialNumber(x));
    const X509_ALGOR* signature = nullptr;
    X509_get0_signature(nullptr, &signature, x);
    const ASN1_OBJECT* signatureObject = nullptr;
    X509_ALGOR_get0(&signatureObject, nullptr, nullptr, signature);
    record.signatureAlgorithmOid = dottedOid(signatureObject);
    record.signatureAlgorithmParameters = parametersOf(signature);
    record.issuer = nameOf(X509_get_issuer_name(x));
    record.subject = nameOf(X509_get_subject_name(x));
    record.notBefore = brokenDown(X509_get0_notBefore(x));
    record.notAfter = brokenDown(X509_get0_notAfter(x));
    ASN1_OBJECT* keyObject = nullptr;
    const unsigned char* key = nullptr;
    int keyLength = 0;
    // The key pointer leads into the certificate, hence the copy. If the parts cannot be had, both
    // key fields stay empty and the record is still returned.
    if (X509_PUBKEY_get0_param(&keyObject, &key, &keyLength, nullptr, X509_get_X509_PUBKEY(x))) {
        record.publicKeyAlgorithmOid = dottedOid(keyObject);
        record.publicKey.assign(key, key + keyLength);
    }
    const ASN1_BIT_STRING* issuerId = nullptr;
    const ASN1_BIT_STRING* subjectId = nullptr;
    // Certificates without these optional identifiers leave the pointers null, which bytesOf turns
    // into empty vectors.
    X509_get0_uids(x, &issuerId, &subjectId);
    record.issuerUniqueId = bytesOf(issuerId);
    record.subjectUniqueId = bytesOf(subjectId);
    record.encoded.assign(der, der + length);
    return record;
}

} // namespace host

#pragma once

// Certificates made at test time through the OpenSSL API: an authority of
// the test's own, a server certificate it signs for the loopback names
// (127.0.0.1 and localhost unless the test names others), one it signs
// for another name, and a loopback one whose subject names every
// attribute a certificate's reader answers (one of them not ASCII) under a
// serial of eight bytes whose first has its top bit set. The authority is written to a PEM file for clients to
// trust, and answered as PEM text.

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace vyr {

class TestCertificates {
public:
    enum Server { kLoopbackServer, kOtherNameServer, kExpiredServer, kNotYetValidServer, kNamedServer };

    // fileTag names the authority's file, with the process id beside it;
    // loopbackNames are the loopback certificate's alternative names.
    explicit TestCertificates(const char* fileTag, const char* loopbackNames = "IP:127.0.0.1,DNS:localhost")
    {
        static int made = 0;
        const std::string serial = std::to_string(getpid()) + "-" + std::to_string(++made);
        m_authorityKey = EVP_EC_gen("P-256");
        // Each authority a name of its own, so a stranger is not mistaken for it.
        m_authority = makeCertificate(("Vyr Test Authority " + serial).c_str(), m_authorityKey, nullptr, nullptr);
        m_serverKey = EVP_EC_gen("P-256");
        m_loopback = makeCertificate("localhost", m_serverKey, m_authority, loopbackNames);
        m_otherName = makeCertificate("other.invalid", m_serverKey, m_authority, "DNS:other.invalid");
        constexpr long kDay = 24 * 3600;
        m_expired = makeCertificate("localhost", m_serverKey, m_authority, loopbackNames, -2 * kDay, -kDay);
        m_notYetValid = makeCertificate("localhost", m_serverKey, m_authority, loopbackNames, kDay, 2 * kDay);
        m_named = makeCertificate("localhost", m_serverKey, m_authority, loopbackNames);
        nameFully(m_named);
        m_authorityFile = "/tmp/vyr-" + std::string(fileTag) + "-" + serial + ".pem";
        FILE* file = std::fopen(m_authorityFile.c_str(), "w");
        if (file) {
            PEM_write_X509(file, m_authority);
            std::fclose(file);
        }
    }
    ~TestCertificates()
    {
        for (const std::string& file : m_serverFiles)
            std::remove(file.c_str());
        std::remove(m_authorityFile.c_str());
        X509_free(m_named);
        X509_free(m_notYetValid);
        X509_free(m_expired);
        X509_free(m_otherName);
        X509_free(m_loopback);
        X509_free(m_authority);
        EVP_PKEY_free(m_serverKey);
        EVP_PKEY_free(m_authorityKey);
    }
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    const std::string& authorityFile() const { return m_authorityFile; }

    std::string authorityPem() const
    {
        BIO* out = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(out, m_authority);
        char* data = nullptr;
        const long length = BIO_get_mem_data(out, &data);
        std::string pem(data, size_t(length));
        BIO_free(out);
        return pem;
    }

    // The server's certificate and key as PEM files, for a server of
    // another process; removed with this object. The certificate's file
    // first.
    std::pair<std::string, std::string> serverFiles(Server server)
    {
        const std::string stem = m_authorityFile.substr(0, m_authorityFile.size() - 4) + "-server" + std::to_string(server);
        const std::string certificateFile = stem + ".crt";
        const std::string keyFile = stem + ".key";
        FILE* file = std::fopen(certificateFile.c_str(), "w");
        if (file) {
            PEM_write_X509(file, certificate(server));
            std::fclose(file);
        }
        file = std::fopen(keyFile.c_str(), "w");
        if (file) {
            PEM_write_PrivateKey(file, m_serverKey, nullptr, nullptr, 0, nullptr, nullptr);
            std::fclose(file);
        }
        m_serverFiles.push_back(certificateFile);
        m_serverFiles.push_back(keyFile);
        return {certificateFile, keyFile};
    }

    X509* certificate(Server server) const
    {
        X509* certificates[] = {m_loopback, m_otherName, m_expired, m_notYetValid, m_named};
        return certificates[server];
    }

    // The caller frees it.
    SSL_CTX* serverContext(Server server) const
    {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(context, certificate(server));
        SSL_CTX_use_PrivateKey(context, m_serverKey);
        return context;
    }

private:
    // Valid from notBefore to notAfter seconds from now.
    X509* makeCertificate(const char* commonName, EVP_PKEY* key, X509* issuer, const char* subjectNames,
                          long notBefore = -3600, long notAfter = 3600L * 24)
    {
        X509* certificate = X509_new();
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), ++m_serials);
        X509_gmtime_adj(X509_getm_notBefore(certificate), notBefore);
        X509_gmtime_adj(X509_getm_notAfter(certificate), notAfter);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
        X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
        X509V3_CTX context;
        X509V3_set_ctx(&context, issuer ? issuer : certificate, certificate, nullptr, nullptr, 0);
        addExtension(certificate, &context, NID_basic_constraints, issuer ? "CA:FALSE" : "critical,CA:TRUE");
        if (!issuer)
            addExtension(certificate, &context, NID_key_usage, "critical,keyCertSign,cRLSign");
        if (subjectNames)
            addExtension(certificate, &context, NID_subject_alt_name, subjectNames);
        X509_sign(certificate, issuer ? m_authorityKey : key, EVP_sha256());
        return certificate;
    }

    // The full subject and the long serial, signed again.
    void nameFully(X509* certificate)
    {
        X509_NAME* name = X509_NAME_new();
        const std::pair<const char*, const char*> entries[] = {
            {"C", "FR"},          {"ST", "Auvergne-Rh\xC3\xB4ne-Alpes"}, {"L", "Lyon"},
            {"O", "Vyr Tests"},   {"OU", "Sockets"},                       {"CN", "localhost"}};
        for (const auto& [field, value] : entries)
            X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value), -1, -1, 0);
        X509_set_subject_name(certificate, name);
        X509_NAME_free(name);
        BIGNUM* serial = nullptr;
        BN_hex2bn(&serial, "C3A5F10000000042");
        BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(certificate));
        BN_free(serial);
        X509_sign(certificate, m_authorityKey, EVP_sha256());
    }

    static void addExtension(X509* certificate, X509V3_CTX* context, int nid, const char* value)
    {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, context, nid, value);
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }

    long m_serials = 0;
    EVP_PKEY* m_authorityKey = nullptr;
    X509* m_authority = nullptr;
    EVP_PKEY* m_serverKey = nullptr;
    X509* m_loopback = nullptr;
    X509* m_otherName = nullptr;
    X509* m_expired = nullptr;
    X509* m_notYetValid = nullptr;
    X509* m_named = nullptr;
    std::string m_authorityFile;
    std::vector<std::string> m_serverFiles;
};

} // namespace vyr

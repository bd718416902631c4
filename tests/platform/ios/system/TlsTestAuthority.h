/*
 * Makes a self-signed authority and a server certificate signed by it, all in memory, and runs a
 * TLS server for one connection with them. The authority gives out its certificate as PEM text for
 * a client to trust, and a new SSL_CTX for each server. The server takes that context, serves on
 * its own thread, and leaves the outcome in plain members that are to be read after the thread was
 * joined.
 */
#pragma once

// A certificate authority of the test's own, made through the OpenSSL API,
// and a server certificate it signs for given names; a TLS server that
// answers one connection on a loopback peer.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/platform/ios/system/LoopbackPeer.h"

namespace vyr {

class TlsTestAuthority {
public:
    // subjectNames: the server's alternative names, "DNS:localhost,IP:::1".
    explicit TlsTestAuthority(const char* subjectNames)
    {
        m_authorityKey = EVP_EC_gen("P-256");
        // Each authority a name of its own, so a stranger is not mistaken for it.
        static int made = 0;
        const std::string name = "Vyr Test Authority " + std::to_string(++made);
        // Without an issuer the certificate is signed with its own key. It has to exist before the
        // server's certificate, which takes its issuer name and signature from it.
        m_authority = makeCertificate(name.c_str(), m_authorityKey, nullptr, nullptr, nullptr);
        m_serverKey = EVP_EC_gen("P-256");
        m_server = makeCertificate("localhost", m_serverKey, m_authority, m_authorityKey, subjectNames);
    }
    ~TlsTestAuthority()
    {
        X509_free(m_server);
        X509_free(m_authority);
        EVP_PKEY_free(m_serverKey);
        EVP_PKEY_free(m_authorityKey);
    }
    // The destructor frees raw OpenSSL pointers, so a copy would free them twice.
    TlsTestAuthority(const TlsTestAuthority&) = delete;
    TlsTestAuthority& operator=(const TlsTestAuthority&) = delete;

    std::string authorityPem() const
    {
        BIO* out = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(out, m_authority);
        char* data = nullptr;
        const long length = BIO_get_mem_data(out, &data);
        // The data still belongs to the BIO, so it is copied before the BIO is freed.
        std::string pem(data, size_t(length));
        BIO_free(out);
        return pem;
    }

    // The caller owns the context and frees it. The context holds its own references to the
    // certificate and key, so it may outlive this object.
    SSL_CTX* serverContext() const
    {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(context, m_server);
        SSL_CTX_use_PrivateKey(context, m_serverKey);
        return context;
    }

private:
    static X509* makeCertificate(const char* commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                                 const char* subjectNames)
    {
        X509* certificate = X509_new();
        // Versions count from zero: 2 means X.509 version 3, which extensions need.
        X509_set_version(certificate, 2);
        // Both certificates carry the authority's name as issuer, so their serial numbers must
        // differ.
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), issuer ? 2 : 1);
        // Valid from an hour ago until a day from now, so it already holds when the client checks
        // it.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600L * 24);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
        // The name entry must be filled in before this, because a self-signed certificate copies
        // its own subject as issuer.
        X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
        X509V3_CTX context;
        X509V3_set_ctx(&context, issuer ? issuer : certificate, certificate, nullptr, nullptr, 0);
        addExtension(certificate, &context, NID_basic_constraints, issuer ? "CA:FALSE" : "critical,CA:TRUE");
        if (!issuer)
            addExtension(certificate, &context, NID_key_usage, "critical,keyCertSign,cRLSign");
        if (subjectNames)
            addExtension(certificate, &context, NID_subject_alt_name, subjectNames);
        // Signed last, as the signature covers the fields and extensions set above; a later change
        // would make it invalid.
        X509_sign(certificate, issuer ? issuerKey : key, EVP_sha256());
        return certificate;
    }

    static void addExtension(X509* certificate, X509V3_CTX* context, int nid, const char* value)
    {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, context, nid, value);
        // Adds a copy at the end, so the extension made here is still freed below.
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }

    EVP_PKEY* m_authorityKey = nullptr;
    X509* m_authority = nullptr;
    EVP_PKEY* m_serverKey = nullptr;
    X509* m_server = nullptr;
};

// Accepts one connection on its own thread, waits the given time, shakes
// hands, sends its greeting and keeps what the client sends first.
class TlsTestServer {
public:
    TlsTestServer(const TlsTestAuthority& authority, int family, int delayMs, std::string greeting)
        : m_peer(family), m_context(authority.serverContext())
    {
        // Started in the body, when the peer, the context and the result members are ready for the
        // thread. The greeting is captured by value and outlives the constructor's argument.
        m_thread = std::thread([this, delayMs, greeting] { serve(delayMs, greeting); });
    }
    ~TlsTestServer()
    {
        // finish() puts an empty thread in place of the one it joined, so there is a thread to
        // join here in either case. The context is freed afterwards, since the session uses it.
        m_thread.join();
        SSL_CTX_free(m_context);
    }

    int32_t port() const { return m_peer.port(); }
    // After the thread ended (the server's destruction or finish()).
    void finish() { m_thread.join(); m_thread = std::thread([] {}); }
    bool handshakeSucceeded() const { return m_handshake; }
    const std::string& received() const { return m_received; }

private:
    void serve(int delayMs, const std::string& greeting)
    {
        const int fd = m_peer.accept();
        // The client is already connected at this point, so the delay falls into its handshake.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        SSL* session = SSL_new(m_context);
        SSL_set_fd(session, fd);
        m_handshake = SSL_accept(session) == 1;
        if (m_handshake) {
            // The server speaks first and then reads once, keeping at most 64 bytes.
            SSL_write(session, greeting.data(), int(greeting.size()));
            char buffer[64];
            const int got = SSL_read(session, buffer, sizeof buffer);
            if (got > 0)
                m_received.assign(buffer, size_t(got));
            SSL_shutdown(session);
        }
        SSL_free(session);
        m_peer.closeAccepted();
    }

    LoopbackPeer m_peer;
    SSL_CTX* m_context;
    std::thread m_thread;
    bool m_handshake = false;
    std::string m_received;
};

} // namespace vyr

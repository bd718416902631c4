/*
 * Owns the TLS client context that the socket pairs share and picks the factory the process uses.
 * The constructor keeps a context only when each step of its setup worked, so m_tls is either
 * complete or null, which ready() reports.
 */
#include "host/cfnetwork/SocketStreams.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>

#include "host/cfnetwork/TcpStreamPair.h"

namespace host {

namespace {

std::atomic<SocketStreams*> g_installed{nullptr};

bool trustAuthorities(SSL_CTX* tls, const std::string& pem)
{
    BIO* source = BIO_new_mem_buf(pem.data(), int(pem.size()));
    if (!source)
        return false;
    X509_STORE* store = SSL_CTX_get_cert_store(tls);
    int added = 0;
    // Reading ends at the first block that gives no certificate; those before it stay added.
    while (X509* authority = PEM_read_bio_X509(source, nullptr, nullptr, nullptr)) {
        added += X509_STORE_add_cert(store, authority) == 1;
        // The store holds its own reference, so this one must be released.
        X509_free(authority);
    }
    BIO_free(source);
    return added > 0;
}

} // namespace

SocketStreams::SocketStreams(const std::string& extraAuthoritiesPem)
{
    SSL_CTX* tls = SSL_CTX_new(TLS_client_method());
    if (!tls)
        return;
    const bool trusted = SSL_CTX_set_default_verify_paths(tls) == 1
                         && SSL_CTX_set_min_proto_version(tls, TLS1_2_VERSION) == 1
                         && (extraAuthoritiesPem.empty() || trustAuthorities(tls, extraAuthoritiesPem));
    if (!trusted) {
        SSL_CTX_free(tls);
        return;
    }
    // Makes a client handshake fail when the server's chain does not verify.
    SSL_CTX_set_verify(tls, SSL_VERIFY_PEER, nullptr);
    m_tls = tls;
}

SocketStreams::~SocketStreams()
{
    SSL_CTX_free(m_tls);
}

std::unique_ptr<SocketStreamPair> SocketStreams::createPair(const char* host, int32_t port)
{
    // The pair borrows the context, so this object must outlive the pair's use of it.
    return std::make_unique<TcpStreamPair>(host ? host : "", port, m_tls);
}

SocketStreams& SocketStreams::current()
{
    static SocketStreams system;
    SocketStreams* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : system;
}

void SocketStreams::install(SocketStreams* streams)
{
    // Only the pointer is kept; ownership stays with the caller.
    g_installed.store(streams, std::memory_order_release);
}

} // namespace host

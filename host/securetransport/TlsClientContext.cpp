#include "host/securetransport/TlsClientContext.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <mutex>

namespace host {

// The session's bytes go through its owner's functions.
struct TlsTransport {
    static int write(BIO* bio, const char* data, int length)
    {
        auto* context = static_cast<TlsClientContext*>(BIO_get_data(bio));
        return move(bio, context->m_write, context->m_connection, const_cast<char*>(data), length, false);
    }

    static int read(BIO* bio, char* buffer, int size)
    {
        auto* context = static_cast<TlsClientContext*>(BIO_get_data(bio));
        return move(bio, context->m_read, context->m_connection, buffer, size, true);
    }

    static int move(BIO* bio, TlsIoFunction function, void* connection, char* bytes, int length, bool reading)
    {
        BIO_clear_retry_flags(bio);
        if (!function)
            return -1;
        size_t moved = size_t(length);
        const TlsStatus status = function(connection, bytes, &moved);
        if (moved > 0)
            return int(moved);
        if (status == kTlsWouldBlock) {
            if (reading)
                BIO_set_retry_read(bio);
            else
                BIO_set_retry_write(bio);
            return -1;
        }
        return status == kTlsClosedGraceful ? 0 : -1;
    }

    static long control(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

    static int create(BIO* bio)
    {
        BIO_set_init(bio, 1);
        return 1;
    }

    static const BIO_METHOD* method()
    {
        static BIO_METHOD* made = [] {
            BIO_METHOD* method = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "owner's socket");
            if (method) {
                BIO_meth_set_write(method, write);
                BIO_meth_set_read(method, read);
                BIO_meth_set_ctrl(method, control);
                BIO_meth_set_create(method, create);
            }
            return method;
        }();
        return made;
    }
};

namespace {

// One library context for every session, made again when the trusted
// authorities change; sessions keep the one they were made from.
class TrustedContext {
public:
    SSL_CTX* acquire()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_context)
            m_context = makeContext(m_extraPem);
        if (m_context)
            SSL_CTX_up_ref(m_context);
        return m_context;
    }

    bool replace(const std::string& pem)
    {
        SSL_CTX* made = makeContext(pem);
        if (!made)
            return false;
        std::lock_guard<std::mutex> hold(m_lock);
        SSL_CTX_free(m_context);
        m_context = made;
        m_extraPem = pem;
        return true;
    }

private:
    static bool trust(SSL_CTX* context, const std::string& pem)
    {
        BIO* in = BIO_new_mem_buf(pem.data(), int(pem.size()));
        X509_STORE* store = SSL_CTX_get_cert_store(context);
        int added = 0;
        while (X509* certificate = in ? PEM_read_bio_X509(in, nullptr, nullptr, nullptr) : nullptr) {
            added += X509_STORE_add_cert(store, certificate);
            X509_free(certificate);
        }
        ERR_clear_error();
        BIO_free(in);
        return added > 0;
    }

    // The library's own security level stays: it refuses weak keys and
    // signatures whatever the protocol.
    static SSL_CTX* makeContext(const std::string& pem)
    {
        SSL_CTX* context = SSL_CTX_new(TLS_client_method());
        if (!context)
            return nullptr;
        const bool ready = SSL_CTX_set_default_verify_paths(context) == 1
                           && SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) == 1
                           && (pem.empty() || trust(context, pem));
        if (!ready) {
            SSL_CTX_free(context);
            ERR_clear_error();
            return nullptr;
        }
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        return context;
    }

    std::mutex m_lock;
    SSL_CTX* m_context = nullptr;
    std::string m_extraPem;
};

TrustedContext& trustedContext()
{
    static TrustedContext* context = new TrustedContext;
    return *context;
}

TlsStatus verificationFailure(long result)
{
    switch (result) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return kTlsCertificateExpired;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return kTlsCertificateNotYetValid;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return kTlsHostNameMismatch;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_CERT_UNTRUSTED:
        return kTlsUnknownRoot;
    case X509_V_ERR_CERT_REVOKED:
        return kTlsPeerCertificateRevoked;
    case X509_V_ERR_CERT_CHAIN_TOO_LONG:
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
    case X509_V_ERR_INVALID_CA:
        return kTlsChainInvalid;
    default:
        return kTlsBadCertificate;
    }
}

bool isTls13Suite(const SSL_CIPHER* cipher)
{
    return SSL_CIPHER_get_protocol_id(cipher) >> 8 == 0x13;
}

} // namespace

bool TlsClientContext::installAuthorities(const std::string& pem)
{
    return trustedContext().replace(pem);
}

std::unique_ptr<TlsClientContext> TlsClientContext::create()
{
    SSL_CTX* context = trustedContext().acquire();
    SSL* session = context ? SSL_new(context) : nullptr;
    SSL_CTX_free(context);
    BIO* transport = session ? BIO_new(TlsTransport::method()) : nullptr;
    if (!transport) {
        SSL_free(session);
        ERR_clear_error();
        return nullptr;
    }
    std::unique_ptr<TlsClientContext> made(new TlsClientContext(session));
    BIO_set_data(transport, made.get());
    SSL_set_bio(session, transport, transport);
    SSL_set_connect_state(session);
    return made;
}

TlsClientContext::TlsClientContext(ssl_st* session) : m_session(session) {}

TlsClientContext::~TlsClientContext()
{
    SSL_free(m_session);
}

void TlsClientContext::setIoFunctions(TlsIoFunction read, TlsIoFunction write, void* connection)
{
    m_read = read;
    m_write = write;
    m_connection = connection;
}

TlsStatus TlsClientContext::setMinimumProtocol(TlsProtocol protocol)
{
    const int version = protocol == TlsProtocol::kTls13 ? TLS1_3_VERSION : TLS1_2_VERSION;
    return SSL_set_min_proto_version(m_session, version) == 1 ? kTlsOk : kTlsParameterError;
}

std::vector<uint16_t> TlsClientContext::supportedCipherSuites() const
{
    std::vector<uint16_t> suites;
    STACK_OF(SSL_CIPHER)* ciphers = SSL_get_ciphers(m_session);
    for (int i = 0; i < sk_SSL_CIPHER_num(ciphers); ++i)
        suites.push_back(SSL_CIPHER_get_protocol_id(sk_SSL_CIPHER_value(ciphers, i)));
    return suites;
}

TlsStatus TlsClientContext::setEnabledCipherSuites(const std::vector<uint16_t>& suites)
{
    std::string older;
    std::string newest;
    for (const uint16_t suite : suites) {
        const unsigned char number[2] = {uint8_t(suite >> 8), uint8_t(suite)};
        const SSL_CIPHER* cipher = SSL_CIPHER_find(m_session, number);
        if (!cipher)
            continue;
        std::string& list = isTls13Suite(cipher) ? newest : older;
        list += (list.empty() ? "" : ":") + std::string(SSL_CIPHER_get_name(cipher));
    }
    // An empty list of one kind leaves that protocol without suites.
    const bool set = SSL_set_ciphersuites(m_session, newest.c_str()) == 1
                     && (older.empty() ? !newest.empty() : SSL_set_cipher_list(m_session, older.c_str()) == 1);
    ERR_clear_error();
    return set ? kTlsOk : kTlsParameterError;
}

TlsStatus TlsClientContext::setPeerDomainName(const std::string& name)
{
    std::string host = name;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    in6_addr scratch{};
    const bool literal = inet_pton(AF_INET, host.c_str(), &scratch) == 1 || inet_pton(AF_INET6, host.c_str(), &scratch) == 1;
    const bool set = literal ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_session), host.c_str()) == 1
                             : SSL_set_tlsext_host_name(m_session, host.c_str()) == 1
                                   && SSL_set1_host(m_session, host.c_str()) == 1;
    ERR_clear_error();
    return set ? kTlsOk : kTlsParameterError;
}

TlsStatus TlsClientContext::failureOf(int result) const
{
    const int reason = SSL_get_error(m_session, result);
    TlsStatus status = kTlsProtocolError;
    if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE)
        status = kTlsWouldBlock;
    else if (reason == SSL_ERROR_ZERO_RETURN)
        status = kTlsClosedGraceful;
    else if (reason == SSL_ERROR_SYSCALL)
        status = kTlsClosedAbort;
    // The error queue belongs to the thread: nothing of it may stay for the next call.
    ERR_clear_error();
    return status;
}

TlsStatus TlsClientContext::handshake()
{
    const int result = SSL_do_handshake(m_session);
    if (result == 1)
        return kTlsOk;
    const long verified = SSL_get_verify_result(m_session);
    const TlsStatus status = failureOf(result);
    if (status != kTlsWouldBlock && verified != X509_V_OK)
        return verificationFailure(verified);
    return status;
}

TlsStatus TlsClientContext::read(void* buffer, size_t size, size_t* processed)
{
    *processed = 0;
    if (size == 0)
        return kTlsOk;
    const int result = SSL_read_ex(m_session, buffer, size, processed);
    return result == 1 ? kTlsOk : failureOf(result);
}

TlsStatus TlsClientContext::write(const void* bytes, size_t length, size_t* processed)
{
    *processed = 0;
    if (length == 0)
        return kTlsOk;
    const int result = SSL_write_ex(m_session, bytes, length, processed);
    return result == 1 ? kTlsOk : failureOf(result);
}

size_t TlsClientContext::bufferedReadSize() const
{
    return size_t(SSL_pending(m_session));
}

TlsStatus TlsClientContext::close()
{
    if (!SSL_is_init_finished(m_session))
        return kTlsOk;
    const int result = SSL_shutdown(m_session);
    return result >= 0 ? kTlsOk : failureOf(result);
}

std::vector<uint8_t> TlsClientContext::peerCertificate() const
{
    X509* certificate = SSL_get1_peer_certificate(m_session);
    std::vector<uint8_t> der;
    const int length = certificate ? i2d_X509(certificate, nullptr) : 0;
    if (length > 0) {
        der.resize(size_t(length));
        unsigned char* out = der.data();
        i2d_X509(certificate, &out);
    }
    X509_free(certificate);
    return der;
}

} // namespace host

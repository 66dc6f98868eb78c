/*
 * Makes throwaway TLS identities in memory and lists how a certificate, a host and the client's
 * trust can combine. MakeTestIdentity fills one X509 object, signs it with its own key and returns
 * both as PEM text; each row of TrustCases says which certificate to make, which host to dial and
 * whether that should connect.
 */
#pragma once

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "devserver/http_server.h"

namespace Brask {

/// A new self-signed certificate for a name such as "DNS:localhost" or "IP:127.0.0.1".
inline DevServer::TlsIdentity MakeTestIdentity(const char* alternativeName) {
    const std::shared_ptr<EVP_PKEY> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    const std::shared_ptr<X509> certificate(X509_new(), X509_free);
    X509* x509 = certificate.get();
    X509_set_version(x509, X509_VERSION_3);
    // Valid from an hour ago to an hour ahead, which leaves room for clocks that differ a little.
    X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
    X509_set_pubkey(x509, key.get());
    X509_NAME* name = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Test"), -1, -1, 0);
    X509_set_issuer_name(x509, name);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, alternativeName);
    X509_add_ext(x509, extension, -1);
    // X509_add_ext stores a copy, so the original is still owned here.
    X509_EXTENSION_free(extension);
    // Signing comes last because the signature covers the fields set above.
    X509_sign(x509, key.get(), EVP_sha256());

    const auto toPem = [](auto write) {
        const std::shared_ptr<BIO> memory(BIO_new(BIO_s_mem()), BIO_free);
        write(memory.get());
        char* text = nullptr;
        const long size = BIO_get_mem_data(memory.get(), &text);
        // `text` points into the BIO's own buffer, so it is copied before `memory` frees it.
        return std::string(text, size);
    };
    return {toPem([&](BIO* out) { PEM_write_bio_X509(out, x509); }),
            toPem([&](BIO* out) { PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr); })};
}

/// One way for a server's certificate and the client's trust to fit or not.
struct TrustCase {
    const char* CertificateFor;
    const char* Host;
    bool IsTrusted;
    bool Connects;
};

inline constexpr TrustCase TrustCases[] = {
    {"IP:127.0.0.1", "127.0.0.1", true, true},   {"DNS:localhost", "localhost", true, true},
    {"IP:127.0.0.1", "127.0.0.1", false, false}, {"DNS:other.example", "localhost", true, false},
    {"DNS:localhost", "127.0.0.1", true, false},
};

}  // namespace Brask

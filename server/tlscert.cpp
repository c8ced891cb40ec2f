/*
 * Makes a fresh P-256 key with an X.509 certificate for it, self-signed or signed by a given
 * issuer, and checks whether a PEM key and certificate belong together. Make() checks the request,
 * reads the issuer if there is one, creates the key, lets build() fill in and sign the
 * certificate, and writes both as PEM. Failures end in fail(), which adds what OpenSSL left in the
 * thread's error queue. Both public functions empty that queue first, so that a message does not
 * carry reasons from earlier calls.
 */
#include "tlscert.h"

#include <QtEndian>
#include <QUrl>

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace tlscert {
namespace {

// Turns an OpenSSL free function into a deleter type. The function is part of the type, so the
// smart pointers below need not store it and cannot be paired with a wrong one at run time.
template <auto Free>
struct Freer {
    template <typename T>
    void operator()(T* object) const {
        Free(object);
    }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Freer<X509_free>>;
using BioPtr = std::unique_ptr<BIO, Freer<BIO_free_all>>;
using BignumPtr = std::unique_ptr<BIGNUM, Freer<BN_free>>;
using NamesPtr = std::unique_ptr<GENERAL_NAMES, Freer<GENERAL_NAMES_free>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION_free>>;

// What OpenSSL left in this thread's error queue, which is emptied on the way.
QString openSslReason() {
    QStringList reasons;
    // ERR_get_error() removes the oldest entry and gives 0 once the queue is empty, so the reasons
    // appear in the order they arose.
    while (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        reasons << QString::fromLatin1(text);
    }
    return reasons.join(QStringLiteral("; "));
}

bool fail(QString* error, const QString& what) {
    // The queue is emptied even when the caller wants no text, so nothing stays behind for a later
    // message. The constant false lets bool functions end with "return fail(...)".
    const QString reason = openSslReason();
    if (error != nullptr) {
        *error = reason.isEmpty() ? what : what + QStringLiteral(" (") + reason + u')';
    }
    return false;
}

// A key file that turns out to be encrypted must fail, not stop the server at a prompt on
// its terminal.
int refusePassphrase(char*, int, int, void*) {
    // A negative length tells OpenSSL that there is no passphrase, so reading ends with an error.
    return -1;
}

// The BIO reads the bytes in place and does not copy them, so the array has to outlive it. In
// readKey() and readCert() it does, as the caller owns the array.
BioPtr readerOf(const QByteArray& bytes) {
    return BioPtr(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

KeyPtr readKey(const QByteArray& pem) {
    const BioPtr bio = readerOf(pem);
    return KeyPtr(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, refusePassphrase, nullptr)
                      : nullptr);
}

// Takes the first certificate in the text; further ones, such as the rest of a chain, are not
// looked at.
CertPtr readCert(const QByteArray& pem) {
    const BioPtr bio = readerOf(pem);
    return CertPtr(bio ? PEM_read_bio_X509(bio.get(), nullptr, refusePassphrase, nullptr)
                       : nullptr);
}

// Expects a writer that returns 1 on success, as the PEM_write_bio functions do. An empty result
// means failure.
template <typename Write>
QByteArray pemOf(Write write) {
    const BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1) {
        return {};
    }
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // The data belongs to the BIO, which is freed on return, so it is copied here.
    return QByteArray(data, qsizetype(size));
}

struct Issuer {
    KeyPtr key;
    CertPtr cert;
};

// An empty result always comes with an error text, if the caller gave a place for one, so Make()
// adds none.
std::optional<Issuer> readIssuer(const Pair& pair, QString* error) {
    Issuer issuer{readKey(pair.keyPem), readCert(pair.certPem)};
    if (!issuer.key) {
        fail(error, QStringLiteral("the issuer's private key cannot be read"));
        return std::nullopt;
    }
    if (!issuer.cert) {
        fail(error, QStringLiteral("the issuer's certificate cannot be read"));
        return std::nullopt;
    }
    // With a key that does not fit, signing would still work, but nobody could verify the result
    // against the issuer's certificate.
    if (X509_check_private_key(issuer.cert.get(), issuer.key.get()) != 1) {
        fail(error, QStringLiteral("the issuer's private key does not belong to its certificate"));
        return std::nullopt;
    }
    return issuer;
}

bool checkRequest(const Request& request, QString* error) {
    if (request.commonName.isEmpty()) {
        return fail(error, QStringLiteral("a certificate needs a common name"));
    }
    if (!request.notBefore.isValid() || !request.notAfter.isValid() ||
        request.notAfter <= request.notBefore) {
        return fail(error, QStringLiteral("the validity must end after it begins"));
    }
    return true;
}

// Positive and with the top byte in use: 126 random bits, never zero, always 16 bytes long.
bool setRandomSerial(X509* cert) {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        return false;
    }
    // Clearing the top bit keeps the number positive without an extra zero byte in DER, and
    // setting the next one rules out zero: 0x00 becomes 0x40 and 0xff becomes 0x7f.
    bytes[0] = (bytes[0] & 0x7f) | 0x40;
    const BignumPtr number(BN_bin2bn(bytes, sizeof bytes, nullptr));
    // Writes straight into the serial number inside the certificate, so there is nothing to hand
    // over or free.
    return number && BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert)) != nullptr;
}

bool setValidity(X509* cert, const Request& request) {
    // ASN1_TIME_set() returns null on failure. Times go in as whole UTC seconds; milliseconds are
    // lost.
    return ASN1_TIME_set(X509_getm_notBefore(cert), time_t(request.notBefore.toSecsSinceEpoch())) &&
           ASN1_TIME_set(X509_getm_notAfter(cert), time_t(request.notAfter.toSecsSinceEpoch()));
}

bool addNameEntry(X509_NAME* name, const char* field, const QString& value) {
    if (value.isEmpty()) {
        // An empty value, such as a missing organization, leaves the field out and counts as
        // success.
        return true;
    }
    const QByteArray utf8 = value.toUtf8();
    return X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char*>(utf8.constData()),
                                      int(utf8.size()), -1, 0) == 1;
}

bool setSubject(X509* cert, const Request& request) {
    // This pointer leads into the certificate itself, so adding entries changes its subject
    // directly.
    X509_NAME* name = X509_get_subject_name(cert);
    return addNameEntry(name, "O", request.organization) &&
           addNameEntry(name, "CN", request.commonName);
}

// Takes `value` over, also when it fails.
bool pushAltName(GENERAL_NAMES* names, int type, ASN1_STRING* value) {
    GENERAL_NAME* name = value != nullptr ? GENERAL_NAME_new() : nullptr;
    if (name == nullptr) {
        ASN1_STRING_free(value);
        return false;
    }
    // From here on name owns value, so freeing name frees both. After the push the list owns name,
    // and GENERAL_NAMES_free() releases everything together.
    GENERAL_NAME_set0_value(name, type, value);
    if (sk_GENERAL_NAME_push(names, name) == 0) {
        GENERAL_NAME_free(name);
        return false;
    }
    return true;
}

// ASN1_STRING_set() copies the bytes, so the array may go afterwards. Null means failure, which
// pushAltName() accepts and reports as false.
ASN1_STRING* asn1String(int type, const QByteArray& bytes) {
    ASN1_STRING* text = ASN1_STRING_type_new(type);
    if (text != nullptr && ASN1_STRING_set(text, bytes.constData(), int(bytes.size())) != 1) {
        ASN1_STRING_free(text);
        return nullptr;
    }
    return text;
}

// DNS names are ASCII on the wire; names in other scripts go in their ACE form.
QByteArray dnsBytes(const QString& name) {
    for (const QChar c : name) {
        if (c.unicode() > 0x7f) {
            // For example "bücher" becomes "xn--bcher-kva". toAce() gives an empty result for a
            // name it cannot convert, which addAltNames() reports as not being a DNS name.
            return QUrl::toAce(name);
        }
    }
    return name.toLatin1();
}

QByteArray addressBytes(const QHostAddress& address) {
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        QByteArray bytes(4, '\0');
        // The certificate holds addresses in network byte order, 4 bytes for IPv4 and 16 for IPv6,
        // while toIPv4Address() gives a number in host order. IPv4 loopback, 0x7f000001, is stored
        // as 7f 00 00 01.
        qToBigEndian(address.toIPv4Address(), bytes.data());
        return bytes;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR v6 = address.toIPv6Address();
        return QByteArray(reinterpret_cast<const char*>(v6.c), 16);
    }
    // Reached by an address without a protocol, such as a default-constructed one; the empty
    // result makes addAltNames() fail.
    return {};
}

bool addAltNames(X509* cert, const Request& request, QString* error) {
    // Without names the extension is left out altogether, since the standard does not allow an
    // empty list in it.
    if (request.dnsNames.isEmpty() && request.addresses.isEmpty()) {
        return true;
    }
    const NamesPtr names(sk_GENERAL_NAME_new_null());
    for (const QString& dns : request.dnsNames) {
        const QByteArray bytes = dnsBytes(dns);
        if (bytes.isEmpty()) {
            return fail(error, QStringLiteral("not a DNS name: \"%1\"").arg(dns));
        }
        if (!pushAltName(names.get(), GEN_DNS, asn1String(V_ASN1_IA5STRING, bytes))) {
            return fail(error, QStringLiteral("the DNS name cannot be stored"));
        }
    }
    for (const QHostAddress& address : request.addresses) {
        const QByteArray bytes = addressBytes(address);
        if (bytes.isEmpty()) {
            return fail(error, QStringLiteral("not an IP address: \"%1\"").arg(address.toString()));
        }
        if (!pushAltName(names.get(), GEN_IPADD, asn1String(V_ASN1_OCTET_STRING, bytes))) {
            return fail(error, QStringLiteral("the IP address cannot be stored"));
        }
    }
    // Stores an encoded copy, so names stays ours and is freed on return. The 0 marks the
    // extension as not critical.
    if (X509_add1_ext_i2d(cert, NID_subject_alt_name, names.get(), 0, X509V3_ADD_DEFAULT) != 1) {
        return fail(error, QStringLiteral("the alternative names cannot be stored"));
    }
    return true;
}

// The value uses the syntax of OpenSSL's configuration files. X509_add_ext() copies the extension
// and, with -1, puts it at the end.
bool addExtension(X509* cert, X509V3_CTX* context, int nid, const char* value) {
    const ExtensionPtr extension(X509V3_EXT_nconf_nid(nullptr, context, nid, value));
    return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

// A self-signed leaf has no key usage: restricted to signatures, its key could not have signed
// the certificate itself, and OpenSSL (so Qt's isSelfSigned) would not take it for self-signed.
// The authority key identifier comes last: for a self-signed certificate it is read from the
// subject key identifier added before it ("always": OpenSSL leaves it empty there otherwise).
bool addExtensions(X509* cert, X509* issuerCert, bool isCa) {
    X509V3_CTX context;
    // Without an issuer the certificate stands in as its own. The "hash" and "keyid" values below
    // are worked out from this context, so the public key has to be set in the certificate before.
    X509V3_set_ctx(&context, issuerCert != nullptr ? issuerCert : cert, cert, nullptr, nullptr, 0);
    // Three cases: an authority signs certificates and revocation lists, whether self-signed or
    // issued; an issued server certificate makes signatures only; a self-signed server certificate
    // gets null, and the extension is skipped.
    const char* keyUsage = isCa                    ? "critical,keyCertSign,cRLSign"
                           : issuerCert != nullptr ? "critical,digitalSignature"
                                                   : nullptr;
    // The && chain keeps the order and stops at the first failure. "keyid:always" also makes it
    // fail for an issuer whose certificate has no subject key identifier.
    return addExtension(cert, &context, NID_basic_constraints,
                        isCa ? "critical,CA:TRUE" : "critical,CA:FALSE") &&
           (keyUsage == nullptr || addExtension(cert, &context, NID_key_usage, keyUsage)) &&
           (isCa || addExtension(cert, &context, NID_ext_key_usage, "serverAuth")) &&
           addExtension(cert, &context, NID_subject_key_identifier, "hash") &&
           addExtension(cert, &context, NID_authority_key_identifier, "keyid:always");
}

bool build(X509* cert, EVP_PKEY* key, const Request& request, const Issuer* issuer,
           QString* error) {
    X509* issuerCert = issuer != nullptr ? issuer->cert.get() : nullptr;
    // The order matters: with no issuer, the issuer name is copied from the certificate's own
    // subject, which setSubject() must have filled in by then.
    if (X509_set_version(cert, X509_VERSION_3) != 1 || !setRandomSerial(cert) ||
        !setValidity(cert, request) || !setSubject(cert, request) ||
        X509_set_issuer_name(
            cert, X509_get_subject_name(issuerCert != nullptr ? issuerCert : cert)) != 1 ||
        X509_set_pubkey(cert, key) != 1) {
        return fail(error, QStringLiteral("the certificate's fields cannot be set"));
    }
    if (!addAltNames(cert, request, error)) {
        // addAltNames() has already written a more exact message, which another fail() would
        // replace.
        return false;
    }
    if (!addExtensions(cert, issuerCert, request.isCa)) {
        return fail(error, QStringLiteral("the certificate's extensions cannot be set"));
    }
    EVP_PKEY* signer = issuer != nullptr ? issuer->key.get() : key;
    // Comes last because the signature covers all fields and extensions; a change made afterwards
    // would invalidate it. X509_sign() returns the signature's size, so 0 or less means failure.
    if (X509_sign(cert, signer, EVP_sha256()) <= 0) {
        return fail(error, QStringLiteral("the certificate cannot be signed"));
    }
    return true;
}

}  // namespace

std::optional<Pair> Make(const Request& request, QString* error) {
    ERR_clear_error();
    if (!checkRequest(request, error)) {
        return std::nullopt;
    }
    std::optional<Issuer> issuer;
    // The assignment inside the condition runs only when an issuer is given. Otherwise issuer
    // stays empty, and build() takes that as a request for a self-signed certificate.
    if (request.issuer != nullptr && !(issuer = readIssuer(*request.issuer, error))) {
        return std::nullopt;
    }
    const KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    const CertPtr cert(X509_new());
    if (!key || !cert) {
        fail(error, QStringLiteral("no key could be made"));
        return std::nullopt;
    }
    if (!build(cert.get(), key.get(), request, issuer ? &*issuer : nullptr, error)) {
        return std::nullopt;
    }
    Pair pair;
    pair.keyPem = pemOf([&key](BIO* bio) {
        // The null cipher writes the private key unencrypted, the form that readKey() can read
        // back, since it refuses passphrases.
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    pair.certPem = pemOf([&cert](BIO* bio) { return PEM_write_bio_X509(bio, cert.get()); });
    if (pair.keyPem.isEmpty() || pair.certPem.isEmpty()) {
        fail(error, QStringLiteral("the key or the certificate cannot be written as PEM"));
        return std::nullopt;
    }
    return pair;
}

// Compares the public key in the certificate with that of the private key. Validity dates, names
// and the signature play no part in the answer.
bool KeyMatches(const Pair& pair, QString* error) {
    ERR_clear_error();
    const CertPtr cert = readCert(pair.certPem);
    if (!cert) {
        return fail(error, QStringLiteral("no PEM certificate can be read"));
    }
    const KeyPtr key = readKey(pair.keyPem);
    if (!key) {
        return fail(error, QStringLiteral("no unencrypted PEM private key can be read"));
    }
    if (X509_check_private_key(cert.get(), key.get()) != 1) {
        return fail(error, QStringLiteral("the private key does not belong to the certificate"));
    }
    return true;
}

}  // namespace tlscert

// OpenSSL behind the few operations the exchange needs; see crypto.h.
#include "ksef_sender/crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <stdexcept>

namespace ksef {

namespace {

// Works on whole byte strings held in memory, for encoding, hashing, symmetric encryption and
// encryption to a certificate's RSA key. The two small context holders free their OpenSSL object
// on every way out, so a chain of calls can throw or return at the first failure. Hashing, random
// bytes and encryption throw when they fail, while decoding, decryption and reading a certificate
// hand back an empty result. A PublicKey has to come from a certificate before it can encrypt.
struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

struct PkeyCtx {
    EVP_PKEY_CTX* ctx;
    explicit PkeyCtx(EVP_PKEY* key) : ctx(EVP_PKEY_CTX_new(key, nullptr)) {}
    ~PkeyCtx() { EVP_PKEY_CTX_free(ctx); }
};

const unsigned char* bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

std::string base64_encode(std::string_view in) {
    // Each started group of three bytes takes four characters: 4 bytes give 4 * ((4 + 2) / 3) = 8.
    // EVP_EncodeBlock also writes a closing NUL, which falls on the string's own terminator.
    std::string out(4 * ((in.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes(in),
                            static_cast<int>(in.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t') clean += c;
    if (clean.size() % 4 != 0) return std::nullopt;
    // Text of nothing but blanks ends here as a valid empty result, and back() below needs at
    // least one character.
    if (clean.empty()) return std::string();
    std::string out(clean.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes(clean),
                            static_cast<int>(clean.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as decoded zero bytes, so they are cut off here: "QQ==" gives
    // n = 3 and pad = 2, leaving the one byte "A".
    size_t pad = 0;
    if (clean.back() == '=') ++pad;
    if (clean.size() >= 2 && clean[clean.size() - 2] == '=') ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

std::string sha256(std::string_view in) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(in.data(), in.size(), md, &len, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return std::string(reinterpret_cast<char*>(md), len);
}

std::string sha256_base64(std::string_view in) {
    return base64_encode(sha256(in));
}

std::string random_bytes(size_t n) {
    std::string out(n, '\0');
    // Without this check a failed source could hand back the zero-filled buffer as if it were
    // random.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
        throw std::runtime_error("no random bytes");
    return out;
}

std::string aes256_cbc_encrypt(std::string_view plain, std::string_view key, std::string_view iv) {
    if (key.size() != 32 || iv.size() != 16) throw std::runtime_error("AES key or IV size");
    CipherCtx c;
    // The padding adds 1 to 16 bytes, a whole block when the text already ends on one: 20 bytes
    // become 32, and 32 become 48.
    std::string out(plain.size() + 16, '\0');
    int n1 = 0, n2 = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (!c.ctx ||
        EVP_EncryptInit_ex(c.ctx, EVP_aes_256_cbc(), nullptr, bytes(key), bytes(iv)) != 1 ||
        EVP_EncryptUpdate(c.ctx, o, &n1, bytes(plain), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(c.ctx, o + n1, &n2) != 1)
        throw std::runtime_error("AES encryption failed");
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

// A wrong key or damaged text shows, if at all, in the padding check of the final step, so nothing
// is returned before that step has passed.
std::optional<std::string> aes256_cbc_decrypt(std::string_view cipher, std::string_view key,
                                              std::string_view iv) {
    if (key.size() != 32 || iv.size() != 16) return std::nullopt;
    CipherCtx c;
    std::string out(cipher.size() + 16, '\0');
    int n1 = 0, n2 = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (!c.ctx ||
        EVP_DecryptInit_ex(c.ctx, EVP_aes_256_cbc(), nullptr, bytes(key), bytes(iv)) != 1 ||
        EVP_DecryptUpdate(c.ctx, o, &n1, bytes(cipher), static_cast<int>(cipher.size())) != 1 ||
        EVP_DecryptFinal_ex(c.ctx, o + n1, &n2) != 1)
        return std::nullopt;
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

// Owns one reference to the OpenSSL key. Copies of a PublicKey share this object, and the last one
// to go frees it.
struct PublicKey::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

std::string public_key_id(std::string_view der) {
    // d2i_X509 moves the pointer it is given past what it read, hence a local one.
    const unsigned char* p = bytes(der);
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (!cert) return {};
    unsigned char* info = nullptr;
    // The key is only borrowed from the certificate, so it is encoded before X509_free. As info is
    // null, OpenSSL allocates the buffer, which OPENSSL_free releases below.
    int n = i2d_PUBKEY(X509_get0_pubkey(cert), &info);
    X509_free(cert);
    if (n <= 0) return {};
    std::string id =
        sha256_base64(std::string_view(reinterpret_cast<char*>(info), static_cast<size_t>(n)));
    OPENSSL_free(info);
    return id;
}

std::optional<PublicKey> PublicKey::from_certificate(std::string_view der) {
    const unsigned char* p = bytes(der);
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (!cert) return std::nullopt;
    // This call takes a reference of its own, so the certificate can go at once, but every later
    // refusal must free the key.
    EVP_PKEY* pkey = X509_get_pubkey(cert);
    X509_free(cert);
    if (!pkey) return std::nullopt;
    if (EVP_PKEY_base_id(pkey) != EVP_PKEY_RSA) {
        EVP_PKEY_free(pkey);
        return std::nullopt;
    }
    PublicKey k;
    k.key_ = std::make_shared<Key>();
    k.key_->pkey = pkey;
    return k;
}

std::string PublicKey::encrypt(std::string_view plain) const {
    // RSA-OAEP with SHA-256 takes at most the key's size less 66 bytes.
    const int key_bytes = EVP_PKEY_get_size(key_->pkey);
    // A 2048-bit key has 256 bytes and so takes at most 190. A key of 66 bytes or fewer gives 0
    // instead of wrapping round to a huge size.
    const size_t most = key_bytes > 66 ? static_cast<size_t>(key_bytes - 66) : 0;
    if (plain.size() > most)
        throw std::runtime_error("dane do zaszyfrowania kluczem publicznym KSeF za dlugie (" +
                                 std::to_string(plain.size()) + " bajtow, klucz przyjmuje " +
                                 std::to_string(most) + "); sprawdz token KSeF");
    PkeyCtx c(key_->pkey);
    size_t len = 0;
    // The order matters: OpenSSL takes the OAEP digest only once OAEP padding is set. Both digests
    // are named because its default is SHA-1. The last call, with no output buffer, only asks for
    // the size needed.
    if (!c.ctx || EVP_PKEY_encrypt_init(c.ctx) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(c.ctx, RSA_PKCS1_OAEP_PADDING) != 1 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(c.ctx, EVP_sha256()) != 1 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(c.ctx, EVP_sha256()) != 1 ||
        EVP_PKEY_encrypt(c.ctx, nullptr, &len, bytes(plain), plain.size()) != 1)
        throw std::runtime_error("szyfrowanie kluczem publicznym KSeF (RSA-OAEP) nie powiodlo sie");
    std::string out(len, '\0');
    if (EVP_PKEY_encrypt(c.ctx, reinterpret_cast<unsigned char*>(out.data()), &len, bytes(plain),
                         plain.size()) != 1)
        throw std::runtime_error("szyfrowanie kluczem publicznym KSeF (RSA-OAEP) nie powiodlo sie");
    out.resize(len);
    return out;
}

}  // namespace ksef

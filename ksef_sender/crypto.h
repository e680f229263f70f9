// Cryptography of the exchange with the national e-invoice system: Base64, SHA-256, random
// keys, RSA-OAEP (SHA-256, MGF1 SHA-256) with the system's public key taken from its
// certificate, and AES-256-CBC with PKCS#7 padding. Everything is OpenSSL's; keys and texts
// are byte strings.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ksef {

std::string base64_encode(std::string_view bytes);
// nullopt when the text is not Base64 (blanks and line ends are ignored).
std::optional<std::string> base64_decode(std::string_view text);

std::string sha256(std::string_view bytes);  // 32 raw bytes
std::string sha256_base64(std::string_view bytes);

// Bytes from the system's cryptographic random source; throws when it fails.
std::string random_bytes(size_t n);

// AES-256-CBC with PKCS#7 padding; key 32 bytes, iv 16 bytes.
std::string aes256_cbc_encrypt(std::string_view plain, std::string_view key, std::string_view iv);
std::optional<std::string> aes256_cbc_decrypt(std::string_view cipher, std::string_view key,
                                              std::string_view iv);

// The public key of an X.509 certificate (DER), for RSA-OAEP with SHA-256 and MGF1 SHA-256.
// The documented identifier of the public key of an X.509 certificate (DER): the SHA-256 of
// the key's SubjectPublicKeyInfo, in Base64; "" when the bytes are no certificate.
std::string public_key_id(std::string_view certificate_der);

class PublicKey {
  public:
    // nullopt when the bytes are no certificate or its key is not RSA.
    static std::optional<PublicKey> from_certificate(std::string_view der);
    std::string encrypt(std::string_view plain) const;  // throws on failure

  private:
    struct Key;
    std::shared_ptr<Key> key_;
};

}  // namespace ksef

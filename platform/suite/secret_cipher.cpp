// ZASZYFRB64 / B64SZYFR: AES-256-GCM under the configuration folder's key (see secret_cipher.h).
#include "platform/suite/secret_cipher.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <memory>
#include <vector>

#include "platform/core/file_io.h"
#include "platform/core/value.h"
#include "platform/expr/registry.h"
#include "platform/suite/folders.h"

namespace platform::suite {
namespace {

constexpr size_t kKey = 32, kNonce = 12, kTag = 16;
constexpr std::string_view kMark = "Z1";

using Key = std::array<unsigned char, kKey>;

// The key of the configuration folder as stored: false when there is no key file; a file that
// does not hold a whole key is an error (it is never left so by the making below).
bool read_key(const std::string& path, Key& key) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return false;
        throw RuntimeError("ZASZYFRB64", "nie mozna odczytac klucza " + path);
    }
    const ssize_t n = ::read(fd, key.data(), kKey);
    ::close(fd);
    if (n != static_cast<ssize_t>(kKey))
        throw RuntimeError("ZASZYFRB64", "nie mozna odczytac klucza " + path);
    return true;
}

// The key of the configuration folder, made (mode 0600) when there is none: written whole and
// forced under a name of this process's own, then given the key's name only where no other
// station made one meanwhile (a link, which never replaces a file), so the key file is always
// whole and every station uses the one key.
Key folder_key() {
    const std::string folder = config_folder_native();
    const std::string path = folder + "/ZELKLUCZ.KEY";
    Key key{};
    if (read_key(path, key)) return key;
    const std::string made = path + "." + std::to_string(::getpid()) + ".tmp";
    fileio::remove_file(made);
    const int fd = fileio::create_file(made, O_WRONLY | O_EXCL, 0600);
    if (fd < 0) throw RuntimeError("ZASZYFRB64", "nie mozna zapisac klucza " + path);
    const bool written = RAND_bytes(key.data(), kKey) == 1 &&
                         fileio::write_whole_file_bytes(fd, key.data(), kKey) == 0 &&
                         ::fsync(fd) == 0;
    ::close(fd);
    const bool named = written && (::link(made.c_str(), path.c_str()) == 0 || errno == EEXIST);
    fileio::remove_file(made);
    if (!named) throw RuntimeError("ZASZYFRB64", "nie mozna zapisac klucza " + path);
    fileio::sync_folder(folder);
    // Another station's key, when it named one first.
    if (!read_key(path, key)) throw RuntimeError("ZASZYFRB64", "nie mozna odczytac klucza " + path);
    return key;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::string b64(const std::vector<unsigned char>& in) {
    std::string out(4 * ((in.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), in.data(),
                                  static_cast<int>(in.size()));
    out.resize(n);
    return out;
}

bool unb64(std::string_view in, std::vector<unsigned char>& out) {
    if (in.empty() || in.size() % 4) return false;
    out.assign(3 * in.size() / 4, 0);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(in.data()),
                                  static_cast<int>(in.size()));
    if (n < 0) return false;
    size_t len = static_cast<size_t>(n);
    if (in.size() >= 1 && in.back() == '=') --len;
    if (in.size() >= 2 && in[in.size() - 2] == '=') --len;
    out.resize(len);
    return true;
}

}  // namespace

std::string zaszyfrb64(std::string_view password) {
    const Key key = folder_key();
    std::vector<unsigned char> buf(kNonce + password.size() + kTag);
    if (RAND_bytes(buf.data(), kNonce) != 1) throw RuntimeError("ZASZYFRB64", "brak losowosci");
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), buf.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), buf.data() + kNonce, &len,
                          reinterpret_cast<const unsigned char*>(password.data()),
                          static_cast<int>(password.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), buf.data() + kNonce + len, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag,
                            buf.data() + kNonce + password.size()) != 1)
        throw RuntimeError("ZASZYFRB64", "szyfrowanie nieudane");
    return std::string(kMark) + b64(buf);
}

std::string b64szyfr(std::string_view stored) {
    while (!stored.empty() && stored.back() == ' ') stored.remove_suffix(1);
    if (stored.substr(0, kMark.size()) != kMark) return "";
    std::vector<unsigned char> buf;
    if (!unb64(stored.substr(kMark.size()), buf) || buf.size() < kNonce + kTag) return "";
    const Key key = folder_key();
    const size_t n = buf.size() - kNonce - kTag;
    std::string out(n, '\0');
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), buf.data()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                          buf.data() + kNonce, static_cast<int>(n)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, buf.data() + kNonce + n) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &len) !=
            1)
        return "";
    return out;
}

namespace {

const expr::Registrar reg_zaszyfrb64("ZASZYFRB64", [](expr::Args& a) {
    return Value(zaszyfrb64(a[0].as_str()));
});
const expr::Registrar reg_b64szyfr("B64SZYFR",
                                   [](expr::Args& a) { return Value(b64szyfr(a[0].as_str())); });

}  // namespace
}  // namespace platform::suite

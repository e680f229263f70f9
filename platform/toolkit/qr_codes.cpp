// The verification QR codes of printed e-invoices (see qr_codes.h).
#include "platform/toolkit/qr_codes.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <qrencode.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/fs/files.h"
#include "platform/fs/ini.h"

namespace platform::tk {

namespace {

// Makes the addresses of both codes from a settings record, draws them as lines of block
// characters and writes those over the marks of a printout. place_qr_codes cuts the printout into
// lines; place_at_next_mark then handles one mark at a time, building and drawing both codes
// before it changes a line, and moves a start index below the finished block for the next search.
// Failures travel up as false, an empty string or an empty list, with a message in `why` where the
// caller gave one. No state is kept between calls.
constexpr const char* kMark = "%%QRKody";
constexpr const char* kLineEnd = "\r\n";
constexpr int kQuiet = 4;  // modules of light margin around a symbol
// Block characters of code page 852.
constexpr char kFull = '\xDB', kUpper = '\xDF', kLower = '\xDC';

// EVP_EncodeBlock writes four characters for every three bytes begun and a closing NUL, hence the
// extra byte that the resize cuts off. A 32-byte hash needs a buffer of 45, gives 44 characters
// and, once its one '=' is dropped, 43.
std::string base64url(const unsigned char* data, size_t n) {
    std::string out(4 * ((n + 2) / 3) + 1, '\0');
    int len =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(n));
    out.resize(static_cast<size_t>(std::max(len, 0)));
    // A '/' separates the parts of the address, so it must not occur inside a hash or signature.
    for (char& c : out) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    while (!out.empty() && out.back() == '=') out.pop_back();
    return out;
}

bool file_hash(const std::string& path, std::string& hash, std::string* why) {
    std::string data;
    if (!fs::readfile(path, data)) {
        if (why) *why = "Brak pliku XML: " + path;
        return false;
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr)) {
        if (why) *why = "Nie mox`na obliczyc` skro`tu pliku XML";
        return false;
    }
    hash = base64url(md, len);
    return true;
}

// A NIP written 123-456-78-90 goes into the address as 1234567890; text without digits gives an
// empty string.
std::string digits_of(const std::string& s) {
    std::string d;
    for (char c : s)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

// These deleters let unique_ptr release the OpenSSL objects on each early return of
// qr_code2_address.
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
struct CtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

bool read_qr_settings(const std::string& path, QrSettings& s, std::string* why) {
    // This read only tests that the file is readable, so a failure returns before `s` is touched;
    // the values come from the IniFile.
    std::string text;
    if (!fs::readfile(path, text)) {
        if (why) *why = "Nie mox`na odczytac` pliku ustawien` kodo`w QR: " + path;
        return false;
    }
    fs::IniFile ini(path);
    s.srodowisko = ini.get_string("DaneGlowne", "Srodowisko");
    s.plik_xml = ini.get_string("DaneGlowne", "PlikXML");
    s.nip = ini.get_string("DaneGlowne", "NIPSprz");
    s.nr_ksef = ini.get_string("QR1", "NrKSeF");
    s.data_wyst = ini.get_string("QR1", "DataWyst");
    s.typ_ident = ini.get_string("QR2", "TypIdentKontekstu");
    s.ident = ini.get_string("QR2", "IdentKontekstu");
    s.nr_ser_cert = ini.get_string("QR2", "NrSerCertKSeF");
    s.priv_key = ini.get_string("QR2", "PrivKey");
    s.haslo = ini.get_string("QR2", "Haslo");
    return true;
}

// Names are compared exactly, and any other text gets the test address.
std::string qr_base_address(const std::string& srodowisko) {
    if (srodowisko == "Produkcyjne") return "https://qr.ksef.mf.gov.pl";
    if (srodowisko == "Demo") return "https://qr-demo.ksef.mf.gov.pl";
    return "https://qr-test.ksef.mf.gov.pl";
}

std::string qr_code1_address(const QrSettings& s, std::string* why) {
    std::string hash;
    if (!file_hash(s.plik_xml, hash, why)) return "";
    return qr_base_address(s.srodowisko) + "/invoice/" + digits_of(s.nip) + "/" + s.data_wyst +
           "/" + hash;
}

// The address is first built without its signature, then signed, and the signature is added as its
// last part. The hash, the key and the serial number must all be there before signing starts.
std::string qr_code2_address(const QrSettings& s, std::string* why) {
    std::string hash;
    if (!file_hash(s.plik_xml, hash, why)) return "";
    std::string key_pem;
    if (!fs::readfile(s.priv_key, key_pem)) {
        if (why) *why = "Brak pliku klucza certyfikatu: " + s.priv_key;
        return "";
    }
    // The BIO reads key_pem's memory in place, so key_pem must stay unchanged and outlive it.
    std::unique_ptr<BIO, BioFree> bio(
        BIO_new_mem_buf(key_pem.data(), static_cast<int>(key_pem.size())));
    // With no callback given, OpenSSL takes the last argument as a NUL-terminated passphrase
    // through a non-const pointer, which this copy provides.
    std::string pass = s.haslo;
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, pass.empty() ? nullptr : pass.data()));
    if (!key) {
        if (why) *why = "Nie mox`na odczytac` klucza certyfikatu: " + s.priv_key;
        return "";
    }
    std::string serial = s.nr_ser_cert;
    // Without a serial number in the settings it is taken from a certificate in the key's own PEM
    // file. A second BIO starts again at the top, as the first has been read past the key and the
    // certificate may stand before it.
    if (serial.empty()) {
        std::unique_ptr<BIO, BioFree> b2(
            BIO_new_mem_buf(key_pem.data(), static_cast<int>(key_pem.size())));
        std::unique_ptr<X509, CertFree> cert(
            PEM_read_bio_X509(b2.get(), nullptr, nullptr, nullptr));
        if (cert) {
            BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get_serialNumber(cert.get()), nullptr);
            if (bn) {
                // The hexadecimal string belongs to the caller and is copied into `serial` before
                // OPENSSL_free releases it.
                char* hex = BN_bn2hex(bn);
                serial = hex ? hex : "";
                OPENSSL_free(hex);
                BN_free(bn);
            }
        }
    }
    if (serial.empty()) {
        if (why) *why = "Brak numeru seryjnego certyfikatu KSeF";
        return "";
    }
    const std::string base = qr_base_address(s.srodowisko);
    const std::string url = base + "/certificate/" + s.typ_ident + "/" + digits_of(s.ident) + "/" +
                            digits_of(s.nip) + "/" + serial + "/" + hash;
    // Adding 3 skips "://", so the signed bytes begin with the host name; a change to how `url` is
    // put together changes what is signed.
    const std::string signed_text = url.substr(url.find("://") + 3);
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
    size_t len = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &len,
                       reinterpret_cast<const unsigned char*>(signed_text.data()),
                       signed_text.size()) != 1) {
        if (why) *why = "Nie mox`na podpisac` kodu QR II";
        return "";
    }
    // The call without a buffer gave the largest possible size. The second call sets `len` to the
    // bytes really written, which can be fewer for ECDSA, so the encoding below goes by `len` and
    // not by sig.size().
    std::vector<unsigned char> sig(len);
    if (EVP_DigestSign(ctx.get(), sig.data(), &len,
                       reinterpret_cast<const unsigned char*>(signed_text.data()),
                       signed_text.size()) != 1) {
        if (why) *why = "Nie mox`na podpisac` kodu QR II";
        return "";
    }
    return url + "/" + base64url(sig.data(), len);
}

std::vector<std::string> qr_block_lines(const std::string& text) {
    std::vector<std::string> lines;
    // Version 0 lets the library pick the smallest symbol that holds the text at the lowest error
    // correction level.
    QRcode* q = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_L);
    if (!q) return lines;
    // A symbol 21 modules wide becomes 29 with its margins, which gives 15 lines of 29 characters.
    const int w = q->width, size = w + 2 * kQuiet;
    auto dark = [&](int x, int y) {
        x -= kQuiet;
        y -= kQuiet;
        // Anything outside the symbol counts as light. That draws the margin and also the missing
        // lower half of the last line when `size` is odd. Bit 0 of a module's byte is its colour.
        return x >= 0 && y >= 0 && x < w && y < w && (q->data[y * w + x] & 1);
    };
    for (int y = 0; y < size; y += 2) {
        std::string l;
        for (int x = 0; x < size; ++x) {
            bool top = dark(x, y), bottom = dark(x, y + 1);
            l += top && bottom ? kFull : top ? kUpper : bottom ? kLower : ' ';
        }
        lines.push_back(std::move(l));
    }
    QRcode_free(q);
    return lines;
}

namespace {

// Puts code I and code II of the settings at the mark that stands first from line `from` on;
// the line after the block it filled goes to `from`. False (and why) when there is no mark or
// the codes cannot be made.
bool place_at_next_mark(std::vector<std::string>& lines, size_t& from, const QrSettings& s,
                        std::string* why) {
    // Both codes are made before the mark is looked for, so a failure here leaves `lines`
    // unchanged.
    std::string a1 = qr_code1_address(s, why);
    if (a1.empty()) return false;
    std::string a2 = qr_code2_address(s, why);
    if (a2.empty()) return false;
    std::vector<std::string> c1 = qr_block_lines(a1), c2 = qr_block_lines(a2);
    if (c1.empty() || c2.empty()) {
        if (why) *why = "Nie mox`na utworzyc` kodu QR";
        return false;
    }
    size_t at = lines.size();
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(kMark) != std::string::npos) {
            at = i;
            break;
        }
    if (at == lines.size()) {
        if (why) *why = "Brak miejsca na kody QR w wydruku";
        return false;
    }
    const size_t col = lines[at].find(kMark);
    const size_t close = lines[at].find(')', col);
    // For "%%QRKody(1)" at column 0 the bracket is at 10 and columns 0 to 10 are blanked; without
    // a closing bracket just the 8 characters of the mark are.
    const size_t mark_end = close == std::string::npos ? col + 8 : close + 1;
    std::fill(lines[at].begin() + static_cast<long>(col),
              lines[at].begin() + static_cast<long>(mark_end), ' ');
    const size_t w1 = c1[0].size();
    // The codes can differ in height, so the shorter one is filled up with blank rows; this keeps
    // code II in its column.
    const size_t rows = std::max(c1.size(), c2.size());
    for (size_t r = 0; r < rows; ++r) {
        size_t li = at + r;
        if (r > 0) {
            // A reserved line holds only blanks (and the frame); past them lines are added.
            bool reserved =
                li < lines.size() && lines[li].find_first_not_of(" \xB3|") == std::string::npos;
            // Inserting an empty line pushes the following text down, so the block does not
            // overwrite it.
            if (!reserved) lines.insert(lines.begin() + static_cast<long>(li), std::string());
        }
        std::string& l = lines[li];
        std::string row = (r < c1.size() ? c1[r] : std::string(w1, ' ')) +
                          (r < c2.size() ? c2[r] : std::string(c2[0].size(), ' '));
        // replace() needs `col` to lie within the line, and an added line is still empty here.
        if (l.size() < col + row.size()) l.resize(col + row.size(), ' ');
        l.replace(col, row.size(), row);
    }
    from = at + rows;
    return true;
}

// Counts lines holding a mark, so two marks on one line count once, just as place_at_next_mark
// fills one per line.
size_t count_marks(const std::vector<std::string>& lines) {
    size_t n = 0;
    for (const std::string& l : lines)
        if (l.find(kMark) != std::string::npos) ++n;
    return n;
}

}  // namespace

bool place_qr_codes(std::string& printout, const std::vector<QrSettings>& per_mark,
                    const std::string& settings_file, std::string* why) {
    // The printout's lines.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t p; (p = printout.find(kLineEnd, start)) != std::string::npos; start = p + 2)
        lines.push_back(printout.substr(start, p - start));
    // Text after the last line end is kept apart, so it goes back without gaining a line end:
    // "a\r\nb" gives one line "a" and the tail "b".
    const std::string tail = printout.substr(start);
    // With a settings file at least one pass is made, so a printout without a mark fails with a
    // message instead of passing unnoticed.
    const size_t marks = std::max<size_t>(count_marks(lines), settings_file.empty() ? 0 : 1);
    bool ok = true;
    size_t from = 0;
    std::optional<QrSettings> from_file;
    for (size_t m = 0; m < marks && ok; ++m) {
        if (m < per_mark.size()) {
            ok = place_at_next_mark(lines, from, per_mark[m], why);
            continue;
        }
        // Marks beyond `per_mark` stay as they are when there is no settings file, and the result
        // is still true.
        if (settings_file.empty()) break;
        // The settings file is read at the first mark that needs it and reused for later ones.
        if (!from_file) {
            QrSettings s;
            if (!read_qr_settings(settings_file, s, why)) {
                ok = false;
                break;
            }
            from_file = s;
        }
        ok = place_at_next_mark(lines, from, *from_file, why);
    }
    std::string out;
    for (const std::string& l : lines) out += l + kLineEnd;
    printout = out + tail;
    return ok;
}

bool place_qr_codes(std::string& printout, const std::string& settings_file, std::string* why) {
    // Works on a copy, because the other overload also writes back a partly filled printout when
    // it fails.
    std::string placed = printout;
    if (!place_qr_codes(placed, {}, settings_file, why)) return false;
    printout = std::move(placed);
    return true;
}

}  // namespace platform::tk

// The e-invoice verification codes: the "%%QRKody" line writes the QR settings file and keeps
// its lines; the print device puts both codes there. The printed blocks are turned into an
// image and decoded by an independent decoder; code II's signature is verified with the
// certificate.
#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <stdio.h>

#include "desk/register/register.h"
#include "platform/fs/identity.h"
#include "platform/fs/ini.h"
#include "platform/term/backend.h"
#include "platform/term/keys.h"
#include "platform/toolkit/qr_codes.h"
#include "print/picker/picker.h"
#include "sales/sales.h"
#include "tests/print/engine/print_fixture.h"

using namespace platform;

namespace print_testing {
namespace {

// Prints invoices whose form has a QR mark, draws the printed block characters as a bitmap, reads
// it with the zbarimg tool and compares the links with values worked out here through OpenSSL.
// `qr_document` has to run before a print: it puts the key and certificate, the e-invoice XML, the
// form and the invoice in place. Printing then writes a settings file, and closing the device with
// that file replaces the mark with the codes. The tests run with the data folder as current
// directory, since the KSEF paths are relative. Tests that go through menus queue all their keys
// before the call and check afterwards that none is left.
struct KeyAndCert {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    KeyAndCert() {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 0x1234);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        // Valid from now for 3600 seconds, one hour.
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        // This pointer belongs to the certificate and is not freed separately. Using the same name
        // as issuer makes the certificate self-signed.
        X509_NAME* n = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("Test"), -1, -1, 0);
        X509_set_issuer_name(cert, n);
        // Signing comes last because the signature covers every field set above; a later change
        // would invalidate it.
        X509_sign(cert, key, EVP_sha256());
    }
    // The certificate holds its own reference to the public key, so both objects are freed. The
    // struct must not be copied, as two copies would free the same pointers.
    ~KeyAndCert() {
        EVP_PKEY_free(key);
        X509_free(cert);
    }
    std::string pem() const {
        BIO* b = BIO_new(BIO_s_mem());
        // The null cipher writes the private key unencrypted; the certificate follows it in the
        // same text.
        PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr);
        PEM_write_bio_X509(b, cert);
        char* data = nullptr;
        // `data` points into the BIO's own memory, so the text is copied before the BIO is freed.
        long n = BIO_get_mem_data(b, &data);
        std::string s(data, static_cast<size_t>(n));
        BIO_free(b);
        return s;
    }
    bool verify(const std::string& text, const std::string& sig_b64url) const {
        std::string b64 = sig_b64url;
        // Turns the URL alphabet back into standard base64 and then restores the padding, as the
        // decoder takes only whole groups of four: 6 characters get "==" and become 8.
        for (char& c : b64) c = c == '-' ? '+' : c == '_' ? '/' : c;
        while (b64.size() % 4) b64 += '=';
        std::vector<unsigned char> sig(b64.size());
        int n = EVP_DecodeBlock(sig.data(), reinterpret_cast<const unsigned char*>(b64.data()),
                                static_cast<int>(b64.size()));
        if (n < 0) return false;
        // `EVP_DecodeBlock` counts padding as decoded zero bytes. For 8 characters ending in "=="
        // it returns 6, and taking off the 2 leaves the 4 real bytes.
        size_t pad = 0;
        for (size_t i = b64.size(); i > 0 && b64[i - 1] == '='; --i) ++pad;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // The key comes from the certificate, not from `key`, so a match also ties the signature
        // to the certificate. The call returns a new reference, freed below.
        EVP_PKEY* pub = X509_get_pubkey(cert);
        // For an EC key OpenSSL expects the signature in DER form. Only a result of 1 is a match;
        // 0 and negative values both count as failure.
        bool ok =
            EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, pub) == 1 &&
            EVP_DigestVerify(ctx, sig.data(), static_cast<size_t>(n) - pad,
                             reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1;
        EVP_PKEY_free(pub);
        EVP_MD_CTX_free(ctx);
        return ok;
    }
};

std::string sha256_b64url(const std::string& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    // Room for the padded text and the NUL that `EVP_EncodeBlock` adds. A 32-byte digest needs 4 *
    // 11 + 1 = 45; the call returns 44, and 43 characters remain once the single "=" is cut.
    std::string out(4 * ((len + 2) / 3) + 1, '\0');
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), md, static_cast<int>(len));
    out.resize(static_cast<size_t>(n));
    for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (!out.empty() && out.back() == '=') out.pop_back();
    return out;
}

// The printed block characters as a black-and-white image, 4 pixels a module.
void write_pbm(const std::vector<std::string>& lines, const std::string& path) {
    size_t w = 0;
    for (const std::string& l : lines) w = std::max(w, l.size());
    const int scale = 4;
    std::ofstream out(path);
    // Each printed line is two modules high, hence the factor 2. The 40 is a margin of 20 pixels
    // on both sides, which is 5 modules, more than the 4 a QR code needs around it. Thirty lines
    // give a height of 30 * 2 * 4 + 40 = 280.
    out << "P1\n" << w * scale + 40 << " " << lines.size() * 2 * scale + 40 << "\n";
    // Writes one row of modules, repeating the pixel row `scale` times so that modules come out
    // square.
    auto row = [&](const std::function<bool(size_t)>& dark) {
        for (int s = 0; s < scale; ++s) {
            for (int m = 0; m < 20; ++m) out << "0 ";
            for (size_t x = 0; x < w; ++x)
                for (int k = 0; k < scale; ++k) out << (dark(x) ? "1 " : "0 ");
            for (int m = 0; m < 20; ++m) out << "0 ";
            out << "\n";
        }
    };
    auto blank_rows = [&] {
        for (int r = 0; r < 20; ++r) {
            for (size_t x = 0; x < w * scale + 40; ++x) out << "0 ";
            out << "\n";
        }
    };
    blank_rows();
    for (const std::string& l : lines) {
        // Lines shorter than the widest count as blank up to its width, which keeps every row as
        // long as the header says.
        auto at = [&](size_t x) { return x < l.size() ? l[x] : ' '; };
        // In code page 852 DB is the full block, DF the upper half and DC the lower half. The
        // first row takes the upper modules and the second the lower ones; ordinary text falls in
        // neither set and stays white.
        row([&](size_t x) { return at(x) == '\xDB' || at(x) == '\xDF'; });
        row([&](size_t x) { return at(x) == '\xDB' || at(x) == '\xDC'; });
    }
    blank_rows();
}

// The QR codes the image holds. Only QR codes are looked for: the modules of a code whose
// signature differs on every run can now and then read as a one-dimensional code as well.
std::vector<std::string> zbar(const std::string& image) {
    std::vector<std::string> out;
    FILE* p = ::popen(
        ("zbarimg --raw -q -Sdisable -Sqrcode.enable " + image + " 2>/dev/null").c_str(), "r");
    // An empty list also results when zbarimg is not installed, as its messages are discarded; the
    // callers then see a wrong number of codes.
    if (!p) return out;
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) {
        std::string l(buf);
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        if (!l.empty()) out.push_back(l);
    }
    ::pclose(p);
    // The order in which the decoder finds the codes does not matter to the callers.
    std::sort(out.begin(), out.end());
    return out;
}

class PrintengineQr : public PrintTest {
  protected:
    void SetUp() override {
        PrintTest::SetUp();
        // Remembered before the change, so that `TearDown` can leave the data folder before the
        // base class removes it.
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        std::filesystem::create_directories("KSEF/WYDRINI");
        std::filesystem::create_directories("KSEF/QRCERTY");
        // Needs the enterprise that the base `SetUp` selected.
        std::filesystem::create_directories(db::przeds_path() + "/KSEF_XML/EKSPORT");
    }
    void TearDown() override {
        std::filesystem::current_path(old_cwd);
        PrintTest::TearDown();
    }
    void environment(const char* srod) {
        // The base fixture does not open this table, and `area` would throw without it.
        ASSERT_TRUE(db::_open_set("PRZEDS", ""));
        db::WorkArea& p = area("przeds");
        db::AreaGuard g(p.number());
        p.set_order(1);
        ASSERT_TRUE(p.seek(Value("0001")));
        ASSERT_TRUE(db::_rec_lock());
        p.put(p.field_index("ksef_srod"), Value(srod));
        p.table().flush_record();
        db::_db_unlock(0);
    }
    // The invoice 000007 of the test environment with its e-invoice XML file, printed by the
    // form "Q" whose closing section reserves 30 lines for the codes.
    const KeyAndCert& qr_document() {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything reads it. The path is relative and relies on the directory set in `SetUp`.
        std::ofstream("KSEF/QRCERTY/qrtest.pem") << kc.pem();
        std::ofstream(db::przeds_path() + "/KSEF_XML/EKSPORT/FA7.xml", std::ios::binary) << kXml;
        environment("T");
        // The final `true` asks for a framed printout, which is why the first test expects the
        // mark's line to begin with "|".
        form("Q", "QRWZOR", "FAKTURA #11\n~~Razem: #36\nKody: %%QRKody( 30 )\nKoniec\n~@\n", 80,
             true);
        customer("000001", "Odbiorca", "5260001246");
        invoice("000007", "FV 7/2024", "FA7.xml");
        return kc;
    }
    // An invoice of 5 March 2024 printed by the form "Q", with its e-invoice XML file's name.
    void invoice(const char* odnosnik, const char* nr, const char* plik_ksef) {
        // `rodzaj_fa` selects form "Q" and `kontrahent` the customer, both written by
        // `qr_document`; `plik_ksef` is a bare file name in KSEF_XML/EKSPORT.
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odnosnik)},
                         {"dokument", Value("Fa ")},
                         {"nr_dowodu", Value(nr)},
                         {"data_dok", Value(make_date(2024, 3, 5))},
                         {"kontrahent", Value("000001")},
                         {"rodzaj_fa", Value("Q")},
                         {"plik_ksef", Value(plik_ksef)},
                         {"aktualny", Value(true)}});
    }
    // Written to the file byte for byte with no line end, so hashing this string gives the digest
    // of the file.
    static constexpr const char* kXml = "<Faktura><P_2>FV 7/2024</P_2></Faktura>";
    // Made once per test object, so it stays the same when a test calls `TearDown` and `SetUp`
    // itself.
    KeyAndCert kc;
    platform::term::VirtualBackend& keys() {
        // The cast is valid only while the run uses the virtual terminal. Keys queued on it answer
        // the prompts of the code under test.
        return static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    }
    std::filesystem::path old_cwd;
};

TEST_F(PrintengineQr, ReservedLinesAndSettingsFileThenBothCodesDecodeAndVerify) {
    const KeyAndCert& kc = qr_document();
    // The print leaves the path of its settings file in `QRPlikIni`, so the variable is declared
    // here, in a scope that outlives the call.
    memvar::PrivateScope caller;
    caller.declare("QRPlikIni", Value(""));
    tk::choose_device(tk::Device::File, "qr.txt");
    ASSERT_TRUE(tk::dev_open());
    ASSERT_TRUE(print::druk_fakt(Value("000007"), Value(1), Value("sprzedaz"), Value(1)));
    const std::string ini = memvar::text("QRPlikIni");
    EXPECT_EQ(ini,
              (std::filesystem::current_path() / "KSEF/WYDRINI" / (fs::nazwa_procesu() + "q.ini"))
                  .string());
    fs::IniFile settings(ini);
    EXPECT_EQ(settings.get_string("DaneGlowne", "Srodowisko"), "Testowe");
    EXPECT_EQ(settings.get_string("QR1", "DataWyst"), "05-03-2024");
    EXPECT_EQ(settings.get_string("QR2", "IdentKontekstu"), "1234567890");
    // The key must be absent altogether, not present with an empty value.
    EXPECT_EQ(settings.get(("QR2"), "Haslo"), std::nullopt);
    // Before the device closes: the mark line and 29 blank framed lines.
    {
        std::string o = tk::dev_output();
        size_t m = o.find("%%QRKody");
        ASSERT_NE(m, std::string::npos);
        // Steps back to the start of the mark's line. The frame and blanks there show that the
        // "Kody: " of the template is not printed.
        EXPECT_EQ(o.substr(o.rfind("\r\n", m) + 2, 7), "|     %");
    }
    // The codes replace the mark during this call, so the file is read only after it.
    ASSERT_TRUE(tk::dev_close("DRUK", ini));
    std::string out;
    ASSERT_TRUE(fs::readfile(dir + "/qr.txt", out));
    EXPECT_EQ(out.find("%%QRKody"), std::string::npos);
    std::vector<std::string> lines;
    // The bytes are kept in code page 852, because `write_pbm` looks for the block characters by
    // their codes.
    for (size_t s = 0, p; (p = out.find("\r\n", s)) != std::string::npos; s = p + 2)
        lines.push_back(out.substr(s, p - s));
    EXPECT_NE(out.find("Koniec"), std::string::npos);
    write_pbm(lines, dir + "/qr.pbm");
    std::vector<std::string> codes = zbar(dir + "/qr.pbm");
    ASSERT_EQ(codes.size(), 2u) << out;
    const std::string nip = settings.get_string("DaneGlowne", "NIPSprz");
    // The link carries the tax number as digits only, whatever separators the settings file holds.
    std::string digits;
    for (char c : nip)
        if (isdigit(static_cast<unsigned char>(c))) digits += c;
    const std::string hash = sha256_b64url(kXml);
    const std::string base = "https://qr-test.ksef.mf.gov.pl/";
    const std::string want1 = base + "invoice/" + digits + "/05-03-2024/" + hash;
    const std::string want2_prefix =
        base + "certificate/NIP/1234567890/" + digits + "/0123456789ABCDEF/" + hash + "/";
    // Sorting alone does not say which code is which, so the one containing "/invoice/" is taken
    // as code I.
    const std::string& c1 = codes[1].find("/invoice/") != std::string::npos ? codes[1] : codes[0];
    const std::string& c2 = codes[1].find("/invoice/") != std::string::npos ? codes[0] : codes[1];
    EXPECT_EQ(c1, want1);
    // Only the part before the signature can be compared with a fixed text, as the signature
    // differs on every run.
    ASSERT_EQ(c2.rfind(want2_prefix, 0), 0u) << c2;
    const std::string sig = c2.substr(want2_prefix.size());
    // The signed text leaves out the 8 characters of the scheme at the front and the slash that
    // precedes the signature.
    const std::string signed_text = c2.substr(8, want2_prefix.size() - 1 - 8);
    EXPECT_TRUE(kc.verify(signed_text, sig));
    // One added character must break the match, which shows that `verify` does not accept just
    // anything.
    EXPECT_FALSE(kc.verify(signed_text + "x", sig));
}

// The print after save, the register's print and the batch print each close the device with
// the QR settings file the print wrote: the printed file holds both codes in place of the mark,
// and the settings file is gone.
TEST_F(PrintengineQr, EveryPrintPathPutsTheCodesIntoItsPrintout) {
    auto device_file = [this](const char* name) {
        keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type(name).key(term::K_ENTER);
    };
    struct Case {
        const char* name;
        std::function<void()> print;
    } cases[] = {
        {"after save",
         [&] {
             // Stands in for the document editor, whose variables name the form and the invoice to
             // print; the scope has to last through the call.
             memvar::PrivateScope editor;
             editor.declare("_rodzaj_fa", Value("Q"));
             editor.declare("_odnosnik", Value("000007"));
             keys().key(term::K_ENTER);  // one copy
             device_file("qr.txt");
             sales::generuj_wyd();
         }},
        {"register",
         [&] {
             // The register prints the document its area stands on, here the only header in the
             // table.
             db::WorkArea& n = area("naglowek");
             db::areas().select_area(n.number());
             n.set_order(1);
             n.go_top();
             keys().key(term::K_ENTER).type("0").key(term::K_ENTER);  // 1 and 0 copies
             device_file("qr.txt");
             bool wylot = false;
             EXPECT_TRUE(documents::_dr_dok(wylot));
             EXPECT_FALSE(wylot);
         }},
        {"batch",
         [&] {
             for (int i = 0; i < 6; ++i) keys().key(term::K_DOWN);
             keys().key(term::K_ENTER);                     // WYDRUKI
             keys().key(term::K_ENTER).key(term::K_ENTER);  // 1 and 1 copies
             device_file("qr.txt");
             // Leaves the menu, which would otherwise go on waiting for keys after the batch is
             // printed.
             keys().key(term::K_ESC);
             print::emisja();
         }},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each further path starts from a fresh folder, so it cannot pass on the qr.txt of the
        // path before. The framework has already made the first `SetUp` call and makes the last
        // `TearDown` call.
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        qr_document();
        memvar::declare_public("sp_kopii") = Value(1);
        memvar::declare_public("sp_lmargin") = Value(0);
        memvar::declare_public("sp_dwa") = Value(false);
        memvar::declare_public("czy_pelu") = Value(false);
        c.print();
        // Zero shows that the path asked for exactly as many answers as were queued.
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_FALSE(tk::dev_is_open());
        std::string out;
        ASSERT_TRUE(fs::readfile(dir + "/qr.txt", out));
        // The number is stored as "FV 7/2024" but printed without its blank.
        EXPECT_NE(out.find("FAKTURA FV7/2024"), std::string::npos) << out;
        EXPECT_EQ(out.find("%%QRKody"), std::string::npos) << out;
        std::vector<std::string> lines;
        for (size_t s = 0, p; (p = out.find("\r\n", s)) != std::string::npos; s = p + 2)
            lines.push_back(out.substr(s, p - s));
        write_pbm(lines, dir + "/qr.pbm");
        const std::vector<std::string> codes = zbar(dir + "/qr.pbm");
        EXPECT_EQ(codes.size(), 2u) << out;
        for (const std::string& code : codes)
            EXPECT_TRUE(code.find("/invoice/") != std::string::npos ||
                        code.find("/certificate/") != std::string::npos)
                << code;
        EXPECT_FALSE(std::filesystem::exists("KSEF/WYDRINI/" + fs::nazwa_procesu() + "q.ini"));
    }
}

// A batch of two e-invoices: each printed invoice carries the codes of its own e-invoice (its
// own XML file's digest in code I), not both those of the last one printed, and no mark is left
// in the printout.
TEST_F(PrintengineQr, EveryDocumentOfABatchCarriesItsOwnCodes) {
    qr_document();
    const std::string xml8 = "<Faktura><P_2>FV 8/2024</P_2></Faktura>";
    std::ofstream(db::przeds_path() + "/KSEF_XML/EKSPORT/FA8.xml", std::ios::binary) << xml8;
    // Shares the form and customer with the first invoice; only the number and the XML file
    // differ, so the digests differ too.
    invoice("000008", "FV 8/2024", "FA8.xml");
    memvar::declare_public("sp_kopii") = Value(1);
    memvar::declare_public("sp_lmargin") = Value(0);
    memvar::declare_public("sp_dwa") = Value(false);
    memvar::declare_public("czy_pelu") = Value(false);
    for (int i = 0; i < 6; ++i) keys().key(term::K_DOWN);
    keys().key(term::K_ENTER);                     // WYDRUKI
    keys().key(term::K_ENTER).key(term::K_ENTER);  // 1 and 1 copies
    keys()
        .key(term::K_DOWN)
        .key(term::K_DOWN)
        .key(term::K_ENTER)
        .type("qr2.txt")
        .key(term::K_ENTER);
    keys().key(term::K_ESC);
    print::emisja();
    EXPECT_EQ(keys().pending(), 0u);
    std::string out;
    ASSERT_TRUE(fs::readfile(dir + "/qr2.txt", out));
    EXPECT_EQ(out.find("%%QRKody"), std::string::npos) << out;
    const size_t second = out.find("FAKTURA FV8/2024");
    ASSERT_NE(second, std::string::npos) << out;
    ASSERT_NE(out.find("FAKTURA FV7/2024"), std::string::npos) << out;
    // The printout is cut in two at the second heading, which works only if invoice 7 comes first.
    ASSERT_LT(out.find("FAKTURA FV7/2024"), second);
    struct Part {
        std::string text, hash;
    } parts[] = {{out.substr(0, second), sha256_b64url(kXml)},
                 {out.substr(second), sha256_b64url(xml8)}};
    for (const Part& part : parts) {
        std::vector<std::string> lines;
        for (size_t s = 0, p; (p = part.text.find("\r\n", s)) != std::string::npos; s = p + 2)
            lines.push_back(part.text.substr(s, p - s));
        write_pbm(lines, dir + "/part.pbm");
        const std::vector<std::string> codes = zbar(dir + "/part.pbm");
        ASSERT_EQ(codes.size(), 2u) << part.text;
        for (const std::string& code : codes)
            EXPECT_NE(code.find("/" + part.hash), std::string::npos) << code;
    }
}

// Empty brackets, a blank or letters in them all count as no number. Blanks around a real number
// are allowed, and the mark need not begin the line.
TEST_F(PrintengineQr, MarkWithoutACountReservesNothing) {
    for (const char* l : {"%%QRKody", "%%QRKody()", "%%QRKody( )", "x %%QRKody(abc)"})
        EXPECT_EQ(print::ileqrlinii(l), 0) << l;
    EXPECT_EQ(print::ileqrlinii("a %%QRKody( 4 )"), 4);
}

// The block of codes never splits across a page: it starts on the next page, after the page
// footer and heading, only when the lines left above the page footer are fewer than it needs.
TEST_F(PrintengineQr, TheBlockOfCodesStartsANewPageOnlyWhenItDoesNotFit) {
    qr_document();
    // The two sides of the limit: after 16 lines only 20 - 1 - 16 = 3 are left, one fewer than the
    // block needs.
    for (int printed : {15, 16}) {
        SCOPED_TRACE(printed);
        memvar::PrivateScope scope;
        scope.declare("p_licz_wie", Value(20));
        scope.declare("dev_stopka", Value::array({Value("STOPKA")}));
        scope.declare("dev_tytul", Value::array({Value("TYTUL")}));
        tk::choose_device(tk::Device::File, "room.txt");
        ASSERT_TRUE(tk::dev_open());
        for (int i = 0; i < printed; ++i) tk::dev_linia(Value("x"));
        ASSERT_EQ(memvar::num("dev_ll"), printed);
        Value ini;
        // 20 lines a page less one footer line: 15 printed leave 4, as many as reserved.
        ASSERT_TRUE(print::qrlinie("Kody: %%QRKody(4)", "000007", ini));
        const std::string o = tk::dev_output();
        const bool new_page = printed == 16;
        EXPECT_EQ(o.find("STOPKA") != std::string::npos, new_page) << o;
        EXPECT_EQ(o.find("TYTUL") != std::string::npos, new_page) << o;
        // A new page starts the count again, with one heading line and then the 4 reserved ones.
        // Without a new page it reaches 15 + 4 = 19, the last line above the footer.
        EXPECT_EQ(memvar::num("dev_ll"), new_page ? 1 + 4 : printed + 4);
        ASSERT_TRUE(tk::dev_close());
    }
}

// Numbered pages: the page that the block of codes starts, after the closing section has run
// over a page already, carries its own number.
TEST_F(PrintengineQr, TheBlockOfCodesOnAPageOfItsOwnCarriesThatPagesNumber) {
    qr_document();
    set("sp_str", Value(true));
    set("p_licz_wie", Value(40));
    std::string tpl = "FAKTURA #11\n~~";
    // At least 20 of these lines fall on page 2, which leaves at most 20 free, too few for the 30
    // reserved.
    for (int i = 1; i <= 60; ++i) tpl += "w" + std::to_string(i) + "\n";
    // Replaces the template that `qr_document` wrote; the form record still points to it by name.
    write_template("QRWZOR.txt", tpl + "Kody: %%QRKody( 30 )\nKoniec\n~@\n");
    bool ok = false;
    const std::vector<std::string> l = print("000007", 1, "sprzedaz", &ok);
    ASSERT_TRUE(ok);
    const std::vector<std::string> pages = lines_beginning(l, "str. ");
    // 40 lines a page: the 60 lines take pages 1 and 2, the 30 lines of codes page 3.
    EXPECT_EQ(pages, (std::vector<std::string>{"str. 1", "str. 2", "str. 3"}));
}

}  // namespace
}  // namespace print_testing

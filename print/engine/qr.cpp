// E-invoice verification QR lines. A closing-section line holding "%%QRKody(n)" reserves n
// printed lines for the two verification codes. For it the print writes a small INI file with
// what the codes need (environment, e-invoice XML file, seller's NIP, KSeF number and issue
// date, context identifier, certificate key file and password) and prints the mark line with
// n - 1 blank lines, never split by a page break. The print device replaces the mark with the
// codes when it is closed with that file (platform/toolkit/qr_codes.h); the caller deletes the
// file afterwards. The program runs no outside program for the signature.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/ini.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/nip.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "print/engine/engine.h"
#include "print/engine/state.h"
#include "tax/ksef_shared.h"

using namespace platform;

namespace print {

namespace {

// The test identity of the national system's test environment.
constexpr const char* kTestContextNip = "1234567890";
// These two values go into the file for every environment other than "D" and "P", where no
// certificate is looked up.
constexpr const char* kTestCertSerial = "0123456789ABCDEF";
constexpr const char* kTestKeyFile = "qrtest.pem";

// No area, an area at its end and an unknown field all read as an empty text, so callers can test
// the value alone.
std::string fstr(db::WorkArea* w, const char* name) {
    if (!w || w->eof() || w->field_index(name) < 0) return "";
    return w->get(w->field_index(name)).as_str();
}
// Depends on the process's current directory at the moment of the call and does not check that the
// folder exists.
std::string abs_folder(const std::string& rel) {
    return (std::filesystem::current_path() / rel).string();
}

// A table of the run, opened for the call when it is not open; closed again by the guard.
class Opened {
  public:
    // A table that is already open is borrowed and mine_ stays false, so the destructor leaves it
    // open. When opening fails with a RuntimeError, get() gives null and the caller must test it.
    explicit Opened(const char* alias, const char* name) {
        w_ = db::areas().find(alias);
        if (w_) return;
        try {
            if (db::_open_set(name, "S")) {
                w_ = db::areas().find(alias);
                mine_ = true;
            }
        } catch (const RuntimeError&) {
            w_ = nullptr;
        }
    }
    ~Opened() {
        if (mine_ && w_) db::areas().close(w_->number());
    }
    // A copy would close the same area a second time.
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    db::WorkArea* get() const { return w_; }

  private:
    db::WorkArea* w_ = nullptr;
    bool mine_ = false;
};

}  // namespace

// Reads the number between the brackets behind the mark: "%%QRKody( 5 )" gives 5. A missing mark,
// bracket or number and a negative value all give 0, which callers take as "no QR line".
int ileqrlinii(const std::string& linia) {
    size_t m = linia.find("%%QRKody");
    if (m == std::string::npos) return 0;
    size_t a = linia.find('(', m);
    if (a == std::string::npos) return 0;
    size_t b = linia.find(')', a);
    if (b == std::string::npos) return 0;
    std::string n = alltrim(linia.substr(a + 1, b - a - 1));
    if (n.empty()) return 0;
    return std::max(0, static_cast<int>(val(n)));
}

// Gathers and checks all the data first, then writes the file, then makes room on the page, and
// prints last. A failure up to the writing of the file therefore leaves the page untouched. True
// is returned only when all n lines are out.
bool qrlinie(const std::string& linia, const std::string& odnosnik, Value& plik_ini) {
    plik_ini = Value(std::string());
    const int n = ileqrlinii(linia);
    if (n == 0) return false;
    // The position is valid here, because a count above 0 means that the mark was found.
    const std::string lin_przed = linia.substr(0, linia.find("%%QRKody"));
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    Opened prz("przeds", "PRZEDS");
    db::WorkArea* pw = prz.get();
    std::string srod;
    {
        if (!pw) {
            tk::kom3(
                Value("Brak przedsie`biorstwa: " + alltrim(przeds) + " w bazie przedsie`biorstw"),
                0, 0, 4);
            return false;
        }
        // The guard is declared after prz, so it ends before prz closes the table. The field must
        // be read inside this block, while the area still stands on the found record.
        db::KeepArea keep(pw, db::KeepArea::kOrderRecord);
        pw->set_order(1);
        if (!pw->seek(Value(przeds))) {
            tk::kom3(
                Value("Brak przedsie`biorstwa: " + alltrim(przeds) + " w bazie przedsie`biorstw"),
                0, 0, 4);
            return false;
        }
        srod = alltrim(fstr(pw, "ksef_srod"));
    }
    if (srod.empty()) {
        tk::kom3(Value("Nie okres`lono s`rodowiska KSeF dla przedsie`biorstwa."), 0, 0, 4);
        return false;
    }
    db::WorkArea* z = db::areas().find("zaklad");
    std::string nip_raw = fstr(z, "nip");
    // A blank number is not passed to daj_nip; it counts as missing and ends in the message below.
    std::string nip = blank(nip_raw) ? std::string() : suite::daj_nip(nip_raw);
    if (nip.empty()) {
        tk::kom3(Value("Brak NIP przedsie`biorstwa " + alltrim(przeds)), 0, 0, 4);
        return false;
    }
    db::WorkArea* nag = db::areas().find("naglowek");
    db::WorkArea* dok = db::areas().find("dokument");
    if (!nag || !dok) return false;
    // Both guards last to the end of the function, since the fields of these two records are read
    // much further down.
    db::KeepArea keep_n(nag, db::KeepArea::kOrderRecord), keep_d(dok, db::KeepArea::kOrderRecord);
    nag->set_order(3);
    if (!nag->seek(Value(przeds + zaklad + odnosnik))) {
        tk::kom3(Value("Brak w zakl`adzie nr " + zaklad +
                       " dokumentu o odnos`niku: " + alltrim(odnosnik)),
                 0, 0, 3);
        return false;
    }
    dok->set_order(1);
    if (!dok->seek(Value(przeds + zaklad + fstr(nag, "dokument")))) {
        tk::kom3(Value("Brak w zakl`adzie nr " + zaklad +
                       " dokumentu o symbolu: " + alltrim(fstr(nag, "dokument"))),
                 0, 0, 3);
        return false;
    }
    const std::string ini_name = abs_folder("KSEF/WYDRINI/" + fs::nazwa_procesu() + "q.ini");
    // The name is handed out before the file exists, so a false result from here on can come with
    // the name of a file that was never written.
    plik_ini = Value(ini_name);
    fs::IniFile ini;
    // An unknown letter does not stop the work: it is written as "Brak" and takes the test values
    // further down.
    const std::string env = srod == "T"   ? "Testowe"
                            : srod == "D" ? "Demo"
                            : srod == "P" ? "Produkcyjne"
                                          : "Brak";
    ini.set("DaneGlowne", "Srodowisko", env);
    // The e-invoice XML file, where the program keeps it: taken into the queue (and sent), the
    // copy in the read folder of its month; moved into the month, its export folder; not yet
    // moved, where the writer saved it.
    const std::string nr_ksef = alltrim(fstr(nag, "nr_ksef"));
    Value dd = nag->get(nag->field_index("data_dok"));
    int y = 0, m = 0, d = 0;
    if (dd.is_date()) split_date(dd.date(), y, m, d);
    const std::string plik = alltrim(fstr(nag, "plik_ksef"));
    // The month found from the file's name goes first; the document's date is used only when the
    // name gives none.
    std::string month = tax::ksef_files::file_month_folder(plik);
    if (month.empty() && y > 0) month = tax::ksef_files::month_folder(y, m);
    std::vector<std::string> folders;
    if (!month.empty()) {
        folders.push_back(tax::ksef_files::find_or_join(month, "EOdczyt"));
        folders.push_back(tax::ksef_files::find_or_join(month, "Eksport"));
    }
    folders.push_back(
        tax::ksef_files::find_or_join(tax::ksef_files::enterprise_ksef_folder(), "Eksport"));
    std::string xml;
    // The order of the folders decides: the first one that holds the file wins, so a copy in
    // EOdczyt is preferred to one in Eksport. An empty file name matches nowhere and leads to the
    // message.
    for (const std::string& folder : folders) {
        const auto p = plik.empty() ? std::nullopt : fs::safe_join(folder, plik);
        if (p && fs::file(*p)) {
            xml = *p;
            break;
        }
    }
    if (xml.empty()) {
        std::vector<std::string> lines = {"Brak pliku XML: " + plik};
        for (size_t i = 0; i < folders.size(); ++i) {
            lines.push_back(i == 0 ? "w katalogu:" : "lub w katalogu:");
            lines.push_back(fs::shown_path(folders[i]));
        }
        tk::kom3(lines_value(lines), 0, 0, static_cast<int>(lines.size()) + 1);
        return false;
    }
    ini.set("DaneGlowne", "PlikXML", xml);
    ini.set("DaneGlowne", "NIPSprz", nip);
    ini.set("QR1", "NrKSeF", nr_ksef);
    // Day, month, year with leading zeros, such as 07-03-2025. Without a date in the document all
    // three parts are still 0.
    ini.set("QR1", "DataWyst", strzero(d, 2) + "-" + strzero(m, 2) + "-" + strzero(y, 4));
    const std::string certs = abs_folder("KSEF/QRCERTY/");
    // srod cannot be empty here, and must not be: find would report an empty text as present and
    // lead to the certificate branch.
    if (std::string("D,P").find(srod) == std::string::npos) {
        ini.set("QR2", "TypIdentKontekstu", "NIP");
        ini.set("QR2", "IdentKontekstu", kTestContextNip);
        ini.set("QR2", "NrSerCertKSeF", kTestCertSerial);
        ini.set("QR2", "PrivKey", certs + kTestKeyFile);
    } else {
        std::string ident = nip;
        // When the customer is not found, the message is shown and the identifier is emptied, but
        // the work goes on and the file is still written.
        if (fstr(dok, "oper_kier") != "s") {
            db::WorkArea* k = db::areas().find("kontrahe");
            bool found = false;
            if (k) {
                db::KeepArea keep_k(k, db::KeepArea::kOrderRecord);
                k->set_order(1);
                found = k->seek(Value(przeds + fstr(nag, "kontrahent")));
            }
            if (!found) {
                tk::kom3(
                    lines_value({"Brak w bazie kontrahenta " + alltrim(fstr(nag, "kontrahent")),
                                 "Kod QR II nie be`dzie utworzony na dokumencie",
                                 "dla przypadku samofakturowania."}),
                    0, 0, 5);
                ident.clear();
            }
        }
        // Declared before the guard on its area, so the order and record are dealt with before the
        // table is closed.
        Opened cq("certyqr", "CERTYQR");
        db::WorkArea* c = cq.get();
        bool ok = false;
        std::string key, haslo;
        if (c) {
            db::KeepArea keep_c(c, db::KeepArea::kOrderRecord);
            c->set_order(2);
            const std::string oper = memvar::text("pikoperator");
            // The key is the operator padded to 20 characters, the environment letter and a star,
            // 22 characters in all; the padding must match the index or the seek finds nothing.
            if (c->seek(Value(padr(oper, 20) + srod + "*"))) {
                key = certs + (srod == "D" ? "DEMO/" : "PROD/") + alltrim(fstr(c, "cert")) + ".pem";
                haslo = alltrim(fstr(c, "haslo"));
                ok = true;
            } else {
                tk::kom3(lines_value({"Operator: " + alltrim(oper) + ", s`rodowisko: " +
                                          (srod == "P" ? "produkcyjne" : "demo"),
                                      "Nie ustawiono domys`lnego certyfikatu."}),
                         0, 0, 5);
            }
        }
        // Without a default certificate nothing is printed, not even the first code, which does
        // not need one.
        if (!ok) return false;
        ini.set("QR2", "TypIdentKontekstu", "NIP");
        ini.set("QR2", "IdentKontekstu", ident);
        ini.set("QR2", "PrivKey", key);
        ini.set("QR2", "Haslo", haslo);
        ini.set("QR2", "SciezkaOpenSSL", abs_folder("EXE/OpenSSL.exe"));
    }
    // Copies the entries collected in memory to the file on disk; if the update fails, the routine
    // ends before it touches the page.
    fs::TINIFILE file(ini_name);
    for (const std::string& sec : ini.sections())
        for (const std::string& k : ini.keys(sec))
            file.writeinistring(sec, k, ini.get_string(sec, k));
    if (!file.updateinifile()) return false;
    file.destroy();
    // Room on the page for the whole block.
    const int footer = static_cast<int>(value_lines(memvar::value("dev_stopka")).size());
    if (memvar::num("dev_ll") + n > memvar::num("p_licz_wie", 60) - footer) {
        tk::dev_stopka();
        tk::dev_eject();
        // The heading of the new page with that page's number.
        if (PrintState* ps = current_print(); ps && ps->page_block.is_block())
            expr::eval_block(ps->page_block);
        tk::dev_tytul();
    }
    // The text before the mark is not printed; only its printed width matters. Its codes are
    // replaced just to learn their length: 6 characters with 2 of control string leave 4 blanks in
    // front of the mark.
    std::string przed = lin_przed;
    int codes = 0;
    if (!ile_kodow(przed, codes, memvar::value("nSeryjny"))) return false;
    std::vector<std::string> sterki(static_cast<size_t>(codes));
    std::vector<int> poz(static_cast<size_t>(codes), 0);
    int minus = zamien_stery(sterki, poz, przed);
    const int dlugosc = static_cast<int>(form_field("dlugosc").as_num(80));
    std::string first =
        std::string(static_cast<size_t>(std::max(0, static_cast<int>(przed.size()) - minus)), ' ') +
        linia.substr(linia.find("%%QRKody"));
    // Cuts as well as pads, so the line never exceeds the form's width.
    first = padr(first, dlugosc);
    std::string other(static_cast<size_t>(std::max(0, dlugosc)), ' ');
    // The frame overwrites the outer columns instead of widening the line. At least two columns
    // are needed, as front() and back() are not allowed on an empty string.
    if (form_log("czy_otocz") && dlugosc >= 2) {
        const std::string zn = frame_side();
        if (zn.size() == 1) {
            first.front() = first.back() = zn[0];
            other.front() = other.back() = zn[0];
        }
    }
    tk::dev_linia(Value(first));
    // The device keeps this document's settings for its mark: the file is written anew by the
    // next document of the same printout.
    tk::dev_qr_mark(ini_name);
    // Starts at 1 because the mark line is the first of the n reserved lines.
    for (int i = 1; i < n; ++i) tk::dev_linia(Value(other));
    return true;
}

}  // namespace print

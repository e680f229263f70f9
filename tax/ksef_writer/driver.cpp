// The FA(3) e-invoice run: the entries from the sales save and the document register, the
// driver that checks the document, gathers every value of the file and writes the tree in the
// schema's order, and the header mark.
//
// Invariants: the header is written only under its record lock and only in plik_ksef; a file is
// marked only when it was saved and passed the schema check; every table the run opens for
// itself is closed again and every table it moves is put back on its order and record, on every
// exit, an exception included (guards, not releases at each return).
#include <unistd.h>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "documents/vat_oss.h"
#include "documents/vat_structure.h"
#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/records.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/folders.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/rate_services.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "platform/xml/xml.h"
#include "tax/hooks.h"
#include "tax/ksef_shared.h"
#include "tax/ksef_writer/ksef_writer.h"
#include "tax/tax.h"
#include "tax/vat/vat.h"

using namespace platform;

namespace tax::ksef {
namespace {

std::string g_last_file;

const char* const kTitle = "Tworzenie pliku XML.";

void kom(std::vector<std::string> lines, int seconds = 0) {
    Array a;
    for (std::string& l : lines) a.push_back(Value(std::move(l)));
    tk::kom3(Value::array(std::move(a)), 0, 0, seconds);
}

bool empty_value(const Value& v) {
    if (v.is_nil()) return true;
    if (v.is_char()) return alltrim(v.str()).empty();
    if (v.is_num()) return v.num() == 0;
    if (v.is_date()) return v.date().empty();
    if (v.is_log()) return !v.log();
    if (v.is_array()) return v.arr().empty();
    return false;
}

bool blank_text(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

Value money(double v) {
    return Value(v, 16, 2);
}

// A work area the run needs; opened (shared) when its caller has not, and closed at the end.
class Tables {
  public:
    // False when a required table cannot be opened.
    bool need(const char* name, bool required) {
        if (db::areas().find(name)) return true;
        if (db::_open_set(name, "S")) {
            opened_.push_back(name);
            return true;
        }
        return !required;
    }
    ~Tables() {
        for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) db::_close_set(*it);
    }

  private:
    std::vector<std::string> opened_;
};

struct Party {
    std::string nazwa, adr1, adr2, kraj, nip, prefix, kod_ue, nr_vat_ue, nr_id;
    std::string kor_kk, kor1, kor2;
    std::array<std::string, 3> email, tel;
    std::string gln, nr_klienta, id_wew, rola;
};

struct Row {
    std::string p7, indeks, pkwiu, p8a, gtin, p12, p12xii, gtu, procedura, stan_przed;
    Value p8b;
    double p9a = 0, p9b = 0, p10 = 0, p11 = 0, p11a = 0, p11vat = 0, kurs = 0, nr = 0;
    bool net = true;
};

struct Advance {
    std::string odnosnik, numer, nr_ksef;
};

// Every value of one run.
struct Run {
    bool ok = true;
    std::string odnosnik;
    std::string rodzaj, przyczyna, nr_fa_kor, nr_ksef_kor, temp;
    Value data_fa_kor;
    bool kor_czy_br = false;
    Party p1, p2, p3;
    bool p16 = false;
    std::vector<std::array<std::string, 4>> rejestry;
    std::vector<std::array<std::string, 3>> rach;
    std::string kod_waluty, p2_numer;
    Value p1_date, p6;
    std::vector<std::string> wzki;
    int fp = 0, tp = 0;
    // Totals per rate group.
    double p13_1 = 0, p14_1 = 0, p14_1w = 0, p13_2 = 0, p14_2 = 0, p14_2w = 0, p13_3 = 0, p14_3 = 0,
           p14_3w = 0, p13_4 = 0, p14_4 = 0, p13_5 = 0, p14_5 = 0, p13_6_1 = 0, p13_6_2 = 0,
           p13_6_3 = 0, p13_7 = 0, p13_8 = 0, p13_9 = 0, p13_10 = 0, p13_11 = 0, p15 = 0;
    double kurs = 0, wkurs = 0;
    int p17 = 2, p18 = 2, p18a = 2, p19 = 0, p19n = 0, p23 = 2;
    std::string p19a, p19b, p19c;
    int pmarzy = 0, pmar_2 = 0, pmar_3_1 = 0, pmar_3_2 = 0, pmar_3_3 = 0, pmarzyn = 0;
    std::vector<Row> rows;
    Value termin;
    std::string forma, inna, opis;
    std::vector<Advance> zaliczki;
    std::string informacje;
    bool odwr_obc = false;
    // The correction data (DAJ_DAN_KOR): the header's parameter string, the type code, the
    // invoice's right number, the amount and rate of an advance correction, and the seller,
    // buyer and payer as on the corrected invoice.
    std::string kor_param, typ_kor, nr_fa_kor_popr;
    double kw_zal = 0, wal_kor = 0;
    Party p1k, p2k, p21k;
    // Returnable packaging settled beside the total: {reason, gross amount} charged and
    // deducted, with their sums.
    std::vector<std::pair<std::string, double>> obciazenia, odliczenia;
    double suma_obc = 0, suma_odl = 0;
};

db::WorkArea& A(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError("KSEF_RAP_FA", std::string("table not open: ") + alias);
    return *w;
}

std::string T(db::WorkArea& w, const char* f) {
    return db::field_text(w, f);
}
double N(db::WorkArea& w, const char* f) {
    return db::field_num(w, f);
}
Value F(db::WorkArea& w, const char* f) {
    return db::field_value(w, f);
}

// An invoice's number as its e-invoice gives it (P_2): the number the document holds, as its
// screens and printouts show it and the buyer reads it ("FV 3/12/2026"), without the program's
// own kind code before it. A correction and an advance chain name their invoices by the same text.
std::string invoice_number(db::WorkArea& header) {
    return alltrim(T(header, "nr_dowodu"));
}

std::string item(const Value& set, const char* name) {
    const Value v = a_daj_dana(set, name);
    if (v.is_char()) return alltrim(v.str());
    if (v.is_num()) return alltrim(str(v.num(), 20, v.decimals()));
    return "";
}

std::string doc_line(db::WorkArea& n) {
    return "Dokument " + alltrim(T(n, "dokument")) + " nr " + alltrim(T(n, "nr_dowodu")) +
           " z dnia " + dtoc(F(n, "data_dok").date());
}

// ---- The parties ---------------------------------------------------------------------------

// KSEF_ADRESP / KSEF_KNTADR: the one-line address; false (with *blad) when the town is missing.
bool address_line(const Value& set, const char* kod, const char* miasto, const char* ulica,
                  const char* nr_d, const char* nr_m, const char* poczta, const std::string& error,
                  std::string& out) {
    out.clear();
    const std::string k = item(set, kod);
    // A postal code kept as five digits gets its hyphen; one kept with it stays as it is.
    if (!k.empty())
        out = k.find('-') != std::string::npos
                  ? k
                  : k.substr(0, 2) + "-" + (k.size() > 2 ? k.substr(2, 3) : "");
    const std::string m = item(set, miasto);
    if (m.empty()) return false;
    out += (out.empty() ? "" : " ") + m;
    const std::string u = item(set, ulica), d = item(set, nr_d), l = item(set, nr_m);
    // A street kept with its "ul." is not given a second one.
    if (!u.empty()) out += (upper_ascii(u.substr(0, 3)) == "UL." ? ", " : ", ul. ") + u;
    if (!d.empty()) {
        out += " " + d;
        if (!l.empty()) out += "/" + l;
    }
    (void)error;
    if (poczta) {
        const Value pv = a_daj_dana(set, poczta), mv = a_daj_dana(set, miasto);
        const std::string p = pv.as_str();
        if (!alltrim(p).empty() && text::_upper(p) != text::_upper(mv.as_str()))
            out += std::string(out.empty() ? "" : ", ") + "Poczta: " + alltrim(p);
    }
    return true;
}

void split_tax_number(const std::string& raw, std::string& nip, std::string& prefix,
                      std::string& kod_ue, std::string& nr_vat_ue) {
    prefix = suite::customers::nip_kod_kraju(raw);
    nip = ksef_nip(raw);
    // The prefix is the number's first two letters, in whatever case they were typed; the same
    // letters further on belong to the number (a French number's key may be "FR").
    if (!prefix.empty() && upper_ascii(nip.substr(0, 2)) == prefix) nip = nip.substr(2);
    if (prefix.empty()) prefix = "PL";
    kod_ue.clear();
    nr_vat_ue.clear();
    if (prefix != "PL") {
        kod_ue = prefix;
        nr_vat_ue = nip;
        nip.clear();
    }
}

std::string country(const std::string& kod_ue, const std::string& kod_kraju) {
    std::string c = !kod_ue.empty() ? kod_ue : kod_kraju;
    return c == "EL" ? "GR" : c;
}

// KSEF_PODM: the own enterprise (or its branch when it has several) as archived at the date.
bool ksef_podm(Run& r, Party& p, const Value& date, bool with_register, bool& kasowa) {
    db::WorkArea& pr = A("przeds");
    db::KeepArea keep_p(&pr, db::KeepArea::kOrderRecord);
    pr.set_order(1);
    if (!pr.seek(Value(suite::przeds()))) {
        kom({kTitle, "Brak przedsie`biorstwa podatnika w bazie PRZEDS.dbf."});
        return false;
    }
    Value data = suite::customers::dane_arch("PRZEDS", date);
    kasowa = a_daj_dana(data, "KASOWA").as_num() == 3;
    db::WorkArea& za = A("zaklad");
    db::KeepArea keep_z(&za, db::KeepArea::kOrderRecord);
    za.set_order(1);
    int branches = 0;
    for (za.seek(Value(suite::przeds())); !za.eof() && T(za, "przeds") == suite::przeds();
         za.skip(1))
        ++branches;
    if (branches == 0) {
        kom({kTitle, "Brak zakl`ado`w dla przedsie`biorstwa!"});
        return false;
    }
    if (!za.seek(Value(suite::przeds() + suite::zaklad()))) {
        kom({kTitle, "Brak zakl`adu podatnika w bazie ZAKLAD.dbf."});
        return false;
    }
    const Value branch = suite::customers::dane_arch("ZAKLAD", date);
    // With several branches the branch's data stand for the seller; with one, the enterprise's,
    // the items the enterprise record does not keep (address, contacts, accounts) taken from
    // its only branch.
    if (branches > 1) {
        data = branch;
    } else {
        Value merged = branch;
        for (const Value& it : data.arr()) {
            if (!it.is_array() || it.arr().size() < 2) continue;
            if (empty_value(it.at(2)) && !a_daj_dana(branch, it.at(1).as_str()).is_nil()) continue;
            if (!m_ascan(merged, it.at(1).as_str(), Value(), it.at(2))) merged.arr().push_back(it);
        }
        data = merged;
    }
    const std::string raw_nip = item(data, "NIP");
    if (raw_nip.empty()) {
        const std::string name = item(data, "NAZWA");
        const int w = std::max<int>(35, static_cast<int>(name.size()));
        kom({kTitle, padr(text::_p("Przedsie`biorstwo:"), w), padc(name, w),
             padc(text::_p("Brak NIP przedsie`biorstwa podmiotu."), w)});
        return false;
    }
    // An EU VAT number goes with its country code: the buyer of a self-invoiced purchase is
    // identified by them (the seller writes its prefix and NIP only).
    split_tax_number(raw_nip, p.nip, p.prefix, p.kod_ue, p.nr_vat_ue);
    p.kraj = country(p.kod_ue, item(data, "KOD_KRAJU"));
    p.nazwa = alltrim(item(data, "NAZWA") + item(data, "NAZWA2"));
    if (p.nazwa.empty()) {
        kom({kTitle, "Brak nazwy przedsie`biorstwa podmiotu."});
        return false;
    }
    if (!address_line(data, "KOD", "MIASTO", "ULICA", "NR_D", "NR_M", "POCZTA", "", p.adr1)) {
        kom({kTitle, "Brak nazwy miejscowos`ci w adresie wl`asnego przedsie`biorstwa!"});
        return false;
    }
    p.tel[0] = item(data, "TEL");
    p.email[0] = item(data, "EMAIL");
    if (with_register)
        r.rejestry.push_back(
            {p.nazwa, item(data, "KRS"), item(data, "REGON"), item(data, "NR_BDO")});
    const int bank = static_cast<int>(N(A("naglowek"), "bank"));
    if (bank >= 1 && bank <= 9) {
        // Account slots of a branch: konto, then konto1 ... konto5.
        const std::string slot = bank == 1 ? "KONTO" : "KONTO" + std::to_string(bank - 1);
        const std::string konto = item(data, slot.c_str());
        if (!konto.empty())
            r.rach.push_back({konto, item(data, "NAZWA_BANK"), item(data, "SWIFT")});
    }
    p.gln = item(data, "ILN");
    return true;
}

// KSEF_KONTR: the counterparty on which KONTRAHE stands, as archived at the date. A party of
// the document (podmiot) gets its correspondence address, contacts and register row too; a
// party as on a corrected invoice only its name, identification and address.
bool ksef_kontr(const Value& date, int rola, Party& p, bool export_kind,
                std::vector<std::array<std::string, 4>>* rejestry,
                std::vector<std::array<std::string, 3>>* rach, bool podmiot = true) {
    db::WorkArea& k = A("kontrahe");
    const Value data = suite::customers::dane_arch("KONTRAHE", date);
    const std::string word = rola == 0 ? "Kontrahent" : "Pl`atnik";
    std::string pelna = item(data, "NAZWAPELNA");
    if (!pelna.empty()) {
        pelna = strtran(pelna, std::string("\x8d\n"), " ");
        pelna = strtran(pelna, "\r\n", " ");
        pelna = strtran(pelna, "\n", " ");
        p.nazwa = alltrim(pelna);
    } else {
        p.nazwa = item(data, "NAZWA");
    }
    if (p.nazwa.empty()) {
        kom({kTitle,
             text::_p(word + " nr: " + item(data, "KONTRAHENT") +
                      " skro`t: " + item(data, "SKROT")),
             std::string("Brak nazwy ") + (rola == 0 ? "kontrahenta." : "pl`atnika.")});
        return false;
    }
    auto address_message = [&](const std::string& err) {
        if (item(data, "NAZWA").empty())
            kom({kTitle,
                 text::_p(word + " nr: " + item(data, "KONTRAHENT") +
                          " skro`t: " + item(data, "SKROT")),
                 err});
        else
            kom({kTitle,
                 text::_p(word + " skro`t: " + a_daj_dana(data, "SKROT").as_str() + ", nazwa: "),
                 item(data, "NAZWA"), err});
    };
    const std::string no_town = "Kontrahent: " + item(data, "SKROT") + ". Brak miejscowos`ci!";
    if (!address_line(data, "KOD", "MIASTO", "ULICA", "NR_D", "NR_M", "POCZTA", no_town, p.adr1) &&
        rola == 6) {
        address_message(no_town);
        return false;
    }
    const std::string raw = item(data, "NIP");
    std::string prefix;
    if (!raw.empty()) split_tax_number(raw, p.nip, prefix, p.kod_ue, p.nr_vat_ue);
    p.prefix = prefix;
    if (podmiot && !item(data, "KORKOD").empty()) {
        const std::string err =
            "Kontrahent: " + item(data, "SKROT") + ". Brak miejscowos`ci korespondencyjnej!";
        if (!address_line(data, "KORKOD", "KORMIASTO", "KORULICA", "KORNR_D", "KORNR_M", nullptr,
                          err, p.kor1)) {
            address_message(err);
            return false;
        }
    }
    if (podmiot) {
        p.email[0] = item(data, "EMAIL");
        p.tel[0] = item(data, "TEL");
        p.tel[1] = item(data, "KORTEL");
        p.tel[2] = item(data, "OSOBA_TEL");
    }
    if (export_kind) p.nr_id = alltrim(T(k, "nip"));
    p.kraj = country(p.kod_ue, item(data, "KOD_KRAJU"));
    if (podmiot && rejestry && (!item(data, "NAZWAPELNA").empty() || !item(data, "REGON").empty()))
        rejestry->push_back({item(data, "NAZWAPELNA"), " ", item(data, "REGON"), " "});
    if (rach && !item(data, "KONTO").empty())
        rach->push_back({item(data, "KONTO"), item(data, "BANK"), ""});
    p.gln = item(data, "ILN");
    p.nr_klienta = item(data, "NR_KLIENTA");
    p.id_wew = item(data, "ID_WEW");
    return true;
}

void split_lines(std::string& l1, std::string& l2) {
    if (l1.size() > 512) {
        l2 = l1.substr(512, 1024);
        l1.resize(512);
    }
}

bool parties(Run& r) {
    db::WorkArea& n = A("naglowek");
    db::WorkArea& d = A("dokument");
    db::WorkArea& k = A("kontrahe");
    const std::string kontr = T(n, "kontrahent");
    if (alltrim(kontr).empty()) {
        kom({kTitle, doc_line(n) + " - brak kontrahenta."});
        return false;
    }
    if (platform::val(T(d, "fiskalny")) > 0) {
        kom({kTitle, doc_line(n), "jest dokumentem powia`zanym z urza`dzeniem fiskalnym."});
        return false;
    }
    k.set_order(1);
    if (!k.seek(Value(suite::przeds() + kontr))) {
        kom({kTitle, doc_line(n) + " - brak kontrahenta w bazie kontrahento`w."});
        return false;
    }
    const bool export_kind = T(d, "oper_kier") == "s" && alltrim(T(d, "rodz_ewid")) == "EX";
    if (T(d, "oper_kier") == "z") {
        if (!F(n, "samofaktur").as_log()) {
            kom({kTitle, doc_line(n) + ".",
                 "Dokument nie zostal` oznaczony jako samofakturowanie!"});
            return false;
        }
        r.p16 = false;
        if (!ksef_kontr(F(n, "data_kontr"), 0, r.p1, false, &r.rejestry, &r.rach)) return false;
        r.p1.nr_klienta.clear();
        r.p1.id_wew.clear();
        r.p1.nr_id.clear();
        bool kasowa = false;
        Run tmp;
        if (!ksef_podm(tmp, r.p2, F(n, "data_zakld"), false, kasowa)) return false;
    } else {
        if (!ksef_podm(r, r.p1, F(n, "data_zakld"), true, r.p16)) return false;
        if (!ksef_kontr(F(n, "data_kontr"), 0, r.p2, export_kind, nullptr, nullptr)) return false;
    }
    split_lines(r.p1.adr1, r.p1.adr2);
    split_lines(r.p1.kor1, r.p1.kor2);
    split_lines(r.p2.adr1, r.p2.adr2);
    split_lines(r.p2.kor1, r.p2.kor2);
    const std::string platnik = T(n, "platnik");
    if (!alltrim(platnik).empty() && platform::val(platnik) > 0) {
        if (!k.seek(Value(suite::przeds() + platnik))) {
            kom({kTitle, doc_line(n) + " - brak pl`atnika w bazie kontrahento`w."});
            return false;
        }
        if (!ksef_kontr(F(n, "data_kontr"), 6, r.p3, export_kind, nullptr, nullptr)) return false;
        split_lines(r.p3.adr1, r.p3.adr2);
        split_lines(r.p3.kor1, r.p3.kor2);
        const double rola = N(n, "rola_plat");
        r.p3.rola = rola > 0 ? alltrim(str(rola, 2)) : "";
    }
    return true;
}

// ---- Invoice kind and the corrected invoice ------------------------------------------------

bool daj_rodz_fakt(Run& r) {
    db::WorkArea& n = A("naglowek");
    db::WorkArea& d = A("dokument");
    auto chain_kind = [](db::WorkArea& h, const char* closing, const char* advance,
                         const char* plain) {
        const bool chained =
            !alltrim(T(h, "odn_poprz")).empty() || !alltrim(T(h, "odn_nast")).empty();
        if (!chained) return std::string(plain);
        return std::string(upper_ascii(alltrim(T(h, "odn_nast"))) == "ZAMK" ? closing : advance);
    };
    const bool correction = T(d, "magazyn") == "4" || T(d, "vat") == "1";
    if (!correction) {
        r.rodzaj = chain_kind(n, "ROZ", "ZAL", "VAT");
        return true;
    }
    const std::string head = "Korekta " + alltrim(T(n, "dokument")) + " nr " +
                             alltrim(T(n, "nr_dowodu")) + " z dnia " +
                             dtoc(F(n, "data_dok").date()) + ".";
    if (alltrim(T(n, "uwagi")).empty()) {
        kom({kTitle, head, "Brak przyczyny korekty (uwag) do dokumentu."});
        return false;
    }
    r.przyczyna = text::_p(alltrim(T(n, "uwagi")));
    const std::string nr_obcego = T(n, "nr_obcego");
    r.temp = nr_obcego.size() >= 15 ? nr_obcego.substr(9, 6) : "";
    db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
    n.set_order(3);
    if (r.temp.empty() || !n.seek(Value(suite::branch_key() + r.temp))) {
        keep.restore();
        kom({kTitle, head, "Brak dokumentu korygowanego."});
        return false;
    }
    r.nr_fa_kor = text::_p(invoice_number(n));
    r.data_fa_kor = F(n, "data_dok");
    r.kor_czy_br = F(n, "od_brutta").as_log();
    r.nr_ksef_kor = T(n, "nr_ksef");
    r.rodzaj = chain_kind(n, "KOR_ROZ", "KOR_ZAL", "KOR");
    return true;
}

// DAJ_DAN_KOR: the correction parameters of the correction's header and the parties as they
// stood on the corrected invoice; P_6 becomes the corrected invoice's date of delivery.
bool daj_dan_kor(Run& r) {
    db::WorkArea& n = A("naglowek");
    db::WorkArea& d = A("dokument");
    db::WorkArea& k = A("kontrahe");
    r.kor_param = padr(db::field_text(n, "kor_param"), 100);
    const std::string kind = alltrim(T(n, "dokument")), number = alltrim(T(n, "nr_dowodu"));
    const std::string date = dtoc(F(n, "data_dok").date());
    const std::string kontr = T(n, "kontrahent");
    const std::string nr_obcego = T(n, "nr_obcego");
    db::KeepArea keep_d(&d, db::KeepArea::kOrderRecord);
    db::KeepArea keep_n(&n, db::KeepArea::kOrderRecord);
    db::KeepArea keep_k(&k, db::KeepArea::kOrderRecord);
    d.set_order(1);
    if (!d.seek(Value(suite::branch_key() + T(n, "dokument")))) {
        kom({kTitle, "Dokument korekty " + kind + " nr " + number + " z dnia " + date + ".",
             "Nie znaleziono dokumentu w bazie DOKUMENT.dbf!"});
        return false;
    }
    const bool purchase = T(d, "oper_kier") == "z";
    const bool export_kind = T(d, "oper_kier") == "s" && alltrim(T(d, "rodz_ewid")) == "EX";
    const std::string ref = nr_obcego.size() >= 15 ? nr_obcego.substr(9, 6) : "";
    n.set_order(3);
    if (ref.empty() || !n.seek(Value(suite::branch_key() + ref))) {
        kom({kTitle, "Dokument korekty " + kind + " nr " + number + " z dnia " + date + ".",
             "Nie znaleziono dokumentu korygowanego o odnos`niku " + ref + "!"});
        return false;
    }
    // From here NAGLOWEK stands on the corrected header.
    const std::string corr = "Korekta " + kind + " nr " + number + " z dnia " + date + ".";
    const std::string corrected = "Dokument korygowany " + alltrim(T(n, "dokument")) + " nr " +
                                  alltrim(T(n, "nr_dowodu")) + " z dnia " +
                                  dtoc(F(n, "data_dok").date());
    bool result = true;
    const std::string& kp = r.kor_param;
    auto not_self_invoiced = [&]() {
        kom({kTitle, corr, corrected + ".",
             "Dokument nie zostal` oznaczony jako samofakturowanie!"});
        return false;
    };
    auto own = [&](Party& p) {
        Run scratch;
        bool kasowa = false;
        return ksef_podm(scratch, p, F(n, "data_zakld"), false, kasowa);
    };
    auto counterparty = [&](Party& p) {
        k.set_order(1);
        k.seek(Value(suite::przeds() + kontr));
        return ksef_kontr(F(n, "data_kontr"), 0, p, export_kind, nullptr, nullptr, false);
    };
    if (!blank_text(kp)) {
        r.typ_kor = typ_korekty(kp);
        r.nr_fa_kor_popr = text::_p(alltrim(kp.substr(1, 50)));
        if (!blank_text(kp.substr(51, 3))) {
            if (kp[51] == '1') {
                if (purchase)
                    result =
                        F(n, "samofaktur").as_log() ? counterparty(r.p1k) : not_self_invoiced();
                else
                    result = own(r.p1k);
                if (result) split_lines(r.p1k.adr1, r.p1k.adr2);
            }
            if (result && kp[52] == '1') {
                if (purchase)
                    result = F(n, "samofaktur").as_log() ? own(r.p2k) : not_self_invoiced();
                else
                    result = counterparty(r.p2k);
                if (result) split_lines(r.p2k.adr1, r.p2k.adr2);
            }
            const std::string platnik = T(n, "platnik");
            if (result && kp[53] == '1' && !alltrim(platnik).empty() &&
                platform::val(platnik) > 0) {
                k.set_order(1);
                if (!k.seek(Value(suite::przeds() + platnik))) {
                    kom({kTitle, corr, corrected + " - brak pl`atnika w bazie kontrahento`w."});
                    result = false;
                } else {
                    result = ksef_kontr(F(n, "data_kontr"), 6, r.p21k, export_kind, nullptr,
                                        nullptr, false);
                    if (result) split_lines(r.p21k.adr1, r.p21k.adr2);
                }
            }
        }
        const KorParam decoded = decode_kor_param(kp);
        r.kw_zal = decoded.kwzal;
        r.wal_kor = decoded.walkor;
    }
    const Date dost = F(n, "data_dost").date();
    r.p6 = dost.empty() ? F(n, "data_dok") : Value(dost);
    return result;
}

// ---- The body opening, payment and rate ----------------------------------------------------

Date earliest_payment(db::WorkArea& n) {
    Date best;
    db::WorkArea* roz = db::areas().find("rozrach");
    db::WorkArea* pl = db::areas().find("platnosc");
    if (!roz || !pl || !memvar::log("_wrk_rozrach", true)) return best;
    db::KeepArea k1(roz, db::KeepArea::kOrderRecord), k2(pl, db::KeepArea::kOrderRecord);
    roz->set_order(3);
    if (!roz->seek(Value(suite::branch_key() + "s" + dtos(F(n, "data_dok").date()) +
                         T(n, "dokument") + T(n, "nr_dowodu"))))
        return best;
    // An entry under the invoice's data that is another's (what a deleted document's settlement
    // kept) holds none of its payments; its entry holding what a deletion kept too, those naming
    // it.
    const suite::EntryPayments which =
        suite::entry_payments(T(*roz, "oper_kier"), T(*roz, "dokument"), T(*roz, "nr_dowodu"),
                              T(*roz, "kontrahent"), T(n, "odnosnik"));
    if (which == suite::EntryPayments::none) return best;
    const std::string odn = T(*roz, "rozr_odn");
    pl->set_order(1);
    for (pl->seek(Value(suite::branch_key() + odn));
         !pl->eof() && T(*pl, "rozr_odn") == odn && T(*pl, "zaklad") == suite::zaklad() &&
         T(*pl, "przeds") == suite::przeds();
         pl->skip(1)) {
        if (!suite::payment_counted(which, *pl, T(n, "odnosnik"))) continue;
        const Date z = F(*pl, "data_zapl").date();
        if (z.empty()) continue;
        if (best.empty() || z < best) best = z;
    }
    return best;
}

// DAJ_FORMPL: the schema's payment-form code of a payment-form name through the map file.
void daj_formpl(const std::string& name, std::string& forma, std::string& inna, std::string& opis) {
    forma.clear();
    inna.clear();
    opis.clear();
    const auto names = ksef_files::payment_form_names();
    if (!names) return;
    const std::string wanted = alltrim(name);
    for (size_t i = 0; i < names->size(); ++i) {
        if (!wanted.empty() && (*names)[i] == wanted) {
            forma = std::to_string(i + 1);
            return;
        }
    }
    opis = wanted;
    if (!opis.empty()) inna = "1";
}

bool daj_kurs_wal(const std::string& id_kurs, double ktory, double& kurs) {
    kurs = 0;
    if (alltrim(id_kurs).empty()) return true;
    db::WorkArea* w = db::areas().find("waluty");
    if (!w) {
        kom({"Brak waluty w bazie WALUTY.dbf o ID = " + id_kurs + "!"});
        return false;
    }
    db::KeepArea keep(w, db::KeepArea::kOrderRecord);
    w->set_order(3);
    if (!w->seek(Value(id_kurs))) {
        keep.restore();
        kom({"Brak waluty w bazie WALUTY.dbf o ID = " + id_kurs + "!"});
        return false;
    }
    kurs = ktory == 1   ? N(*w, "kurs_wal_z")
           : ktory == 2 ? N(*w, "kurs_wal_s")
           : ktory == 3 ? N(*w, "kurs_sred")
                        : 0;
    return true;
}

// The rate a currency document was turned at: its rate record's, as the header's rate kind
// picks it; without a record, its złoty gross against its currency gross; 0 when it holds no
// złoty amounts to tell it by.
double document_rate(const Run& r) {
    if (r.kurs > 0) return r.kurs;
    if (r.wkurs > 0) return r.wkurs;
    db::WorkArea& n = A("naglowek");
    const double pln = N(n, "wartosc") + N(n, "kw_podatku");
    const double cur = N(n, "wal_wart") + N(n, "wal_vat");
    return pln != 0 && cur != 0 ? pln / cur : 0;
}

// A currency document whose złoty amounts cannot be told (no rate record and no złoty
// amounts of its own) gets no file: its VAT in złoty and its packaging in the currency would
// be guesses. One with nothing in the currency (a correction changing no amount) needs a rate
// only to turn its packaging (packaging).
bool refuse_without_rate(const Run& r, bool packaging) {
    if (document_rate(r) > 0) return false;
    db::WorkArea& n = A("naglowek");
    if (!packaging && N(n, "wal_wart") == 0 && N(n, "wal_vat") == 0) return false;
    kom({kTitle, doc_line(n),
         "Dokument w walucie " + alltrim(T(n, "waluta")) + " nie ma kursu waluty",
         "ani kwot w zl`otych. Plik XML nie be`dzie utworzony."});
    return true;
}

// KSEF_ZALICZKI(odnosnik, 2, nil, true): the earlier documents of the advance chain, each with
// its corrections.
std::vector<Advance> ksef_zaliczki(const std::string& odnosnik) {
    std::vector<Advance> tab;
    const std::string first = tax::above::zal_pierwszy(Value(odnosnik));
    if (alltrim(first).empty()) return tab;
    db::WorkArea& n = A("naglowek");
    db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
    n.set_order(3);
    if (!n.seek(Value(suite::branch_key() + first))) return tab;
    while (T(n, "odnosnik") != odnosnik) {
        tab.push_back({T(n, "odnosnik"), invoice_number(n), T(n, "nr_ksef")});
        // Its corrections, right after it.
        {
            db::KeepArea k2(&n, db::KeepArea::kOrderRecord);
            const std::string key = padl(T(n, "odnosnik"), 15);
            n.set_order(6);
            const int width = db::field_width(n, "nr_obcego");
            for (n.seek(Value(suite::branch_key() + "   " + key));
                 !n.eof() && T(n, "nr_obcego") == padr(key, width) && T(n, "dok_obcego") == "   " &&
                 T(n, "zaklad") == suite::zaklad() && T(n, "przeds") == suite::przeds();
                 n.skip(1))
                tab.push_back({T(n, "odnosnik"), invoice_number(n), alltrim(T(n, "nr_ksef"))});
        }
        const std::string next = T(n, "odn_nast");
        if (alltrim(next).empty()) break;
        if (!n.seek(Value(suite::branch_key() + next))) {
            kom({"Brak faktury zaliczkowej o odnos`niku: \"" + alltrim(next) + "\"!"}, 3);
            break;
        }
    }
    return tab;
}

// ---- The lines -------------------------------------------------------------------------------

std::string nazwa_tow(db::WorkArea& s) {
    auto no_breaks = [](std::string t) {
        t = strtran(t, "\r\n", " ");
        return strtran(t, std::string("\x8d\n"), " ");
    };
    const int mode = static_cast<int>(memvar::num("sp_ks_naz", 0));
    const std::string nazwa = T(s, "nazwa_mat");
    const std::string opis = alltrim(no_breaks(alltrim(T(s, "opis"))));
    if (mode == 0) return alltrim(nazwa);
    if (mode == 1) return alltrim(opis.empty() ? nazwa : opis);
    return alltrim(alltrim(nazwa) + (opis.empty() ? "" : ", " + opis));
}

std::string daj_procedure(db::WorkArea& n) {
    std::string s = alltrim(T(n, "oz_sw_mpp"));
    if (s.empty()) return "";
    for (const char* m : {"TP|", "TT_WNT|", "MR_T|", "MR_UZ|"}) s = strtran(s, m, "");
    return strtran(s, "|", " ");
}

bool danezmag(Run& r, db::WorkArea& p, Row& row) {
    db::WorkArea& s = A("stan_mag");
    const bool ceny = memvar::log("sp_ceny", true);
    const std::string key = suite::branch_key() + "11" + T(p, "material");
    const std::string mag = str(N(p, "magazyn"), 3);
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    s.set_order(2);
    bool found = s.seek(Value(text::_pl(key + str(ceny ? N(p, "cena") : 0.0, 13, 2) + mag)));
    // With one card per purchase price a card of the goods in the warehouse at another price
    // serves; with price history the goods have their one card at price 0 or none.
    if (!found && ceny) {
        s.set_order(4);
        found = s.seek(Value(text::_pl(key + mag)));
    }
    if (!found) {
        db::WorkArea& n = A("naglowek");
        kom({kTitle, doc_line(n),
             "Pozycja " + alltrim(T(p, "nr_poz")) + " material` " + alltrim(T(p, "material")),
             "Brak towaru w magazynie."});
        return false;
    }
    row.p7 = text::_p(nazwa_tow(s));
    row.pkwiu = alltrim(T(s, "pkwiu"));
    row.indeks = text::_p(alltrim(T(s, "material")));
    row.gtu = alltrim(T(s, "oz_tow_gtu"));
    row.gtin = alltrim(T(s, "kodpaskowy"));
    const std::string jm = T(s, "jm");
    if (!alltrim(jm).empty()) row.p8a = text::_p(alltrim(suite::jm_nazwa(Value(jm))));
    (void)r;
    return true;
}

// One row from the line record in hand.
bool build_row(Run& r, db::WorkArea& p, bool gross, bool before, bool own_sign_change, Row& row) {
    db::WorkArea& n = A("naglowek");
    db::WorkArea& d = A("dokument");
    row = Row{};
    row.kurs = r.wkurs;
    if (!danezmag(r, p, row)) return false;
    const Value il = F(p, "ilosc");
    double ilosc = il.num();
    const bool waluta = memvar::log("jest_waluta");
    const double cena = N(p, waluta ? "wcena_sp" : "cena_sp");
    const double bonifik = N(p, waluta ? "wbonifik_p" : "bonifik_p");
    const double wart = N(p, waluta ? "wwartosc_p" : "wartosc_p");
    const double vat = N(p, waluta ? "wkw_podatk" : "kw_podatku");
    row.net = !gross;
    if (!gross) {
        row.p9a = cena;
        row.p10 = bonifik;
        row.p11 = wart;
    } else {
        row.p9b = cena;
        row.p10 = N(p, "bon_proc") > 0 ? e_round(cena * ilosc, 2) - wart - vat : 0;
        row.p11a = wart + vat;
    }
    row.p11vat = vat;
    row.procedura = daj_procedure(n);
    if (alltrim(T(d, "rodz_ewid")) == "OS") {
        const double id = N(p, "id_st_oss");
        if (id <= 0) {
            kom({kTitle, doc_line(n), "Transakcja w procedurze unijnej (OSS).",
                 "Nie okres`lono stawki VAT w pozycji " + alltrim(T(p, "nr_poz")) + "."});
            return false;
        }
        // The OSS rates of the country were loaded by the totals' step.
        row.p12xii = alltrim(str(suite::getprocptu(suite::oss_rate_key(Value(id))), 6, 2));
    } else {
        const std::string sym = T(p, "vat_symbol");
        row.p12 = daj_p12(sym, Value(r.odwr_obc), alltrim(T(d, "rodz_ewid")), N(n, "status_vat"));
        if (sym == "B") r.p19 = 1;
    }
    // Quantity as stored, in the field's decimals.
    int qdec = il.decimals() > 0 ? il.decimals() : 3;
    if (own_sign_change) {
        ilosc = -ilosc;
        row.p10 = -row.p10;
        row.p11 = -row.p11;
        row.p11a = -row.p11a;
        row.p11vat = -row.p11vat;
    }
    row.p8b = Value(ilosc, 13, qdec);
    row.stan_przed = before ? "1" : "";
    row.nr = platform::val(T(p, "nr_poz"));
    return true;
}

// OPAKZMAG: the reason text of the packaging item POZYCJE stands on: its name, quantity and
// gross unit price, in UTF-8; false (with the message) when its goods card is missing.
// A currency document's packaging, kept in złoty, is given in the document's currency, turned at
// its rate (kurs, 0 for a złoty document).
bool opakzmag(std::string& opak, double kurs) {
    db::WorkArea& p = A("pozycje");
    db::WorkArea& s = A("stan_mag");
    double price = N(p, "cena_sp");
    if (!F(A("naglowek"), "od_brutta").as_log())
        price += e_round(price * suite::getprocptu(Value(T(p, "vat_symbol"))) / 100, 2);
    if (kurs > 0) price = e_round(price / kurs, 2);
    opak.clear();
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    s.set_order(4);
    const std::string mag = str(N(p, "magazyn"), 3);
    if (!s.seek(Value(text::_pl(suite::branch_key() + "11" + T(p, "material") + mag)))) {
        kom({"Brak w magazynie " + alltrim(mag) + " opakowania " + alltrim(T(p, "material")) + ".",
             "Plik XML nie be`dzie utworzony."},
            5);
        return false;
    }
    const int dec = static_cast<int>(memvar::num("sp_ilosc", 3));
    opak = konwstd2utf(alltrim(T(s, "nazwa_mat")) + " (" +
                       alltrim(str(std::fabs(N(p, "il_analit")), 13, dec)) + " * " +
                       alltrim(str(price, 15, 2)) + ")");
    return true;
}

// The packaging items of the document (item number 0) as the setting sp_ks_opak asks: given
// out is charged and taken back deducted, the other way round on a kind of stock effect "4";
// on a currency document in its currency, as its total is.
bool packaging_loop(Run& r) {
    const int mode = static_cast<int>(memvar::num("sp_ks_opak", 0));
    if (mode >= 3) return true;
    db::WorkArea& p = A("pozycje");
    db::WorkArea& d = A("dokument");
    db::KeepArea keep(&p, db::KeepArea::kOrderRecord);
    p.set_order(1);
    const std::string key = suite::branch_key() + r.odnosnik;
    if (!p.seek(Value(key + "    0"))) return true;
    const bool swapped = T(d, "magazyn") == "4";
    double kurs = 0;
    if (memvar::log("jest_waluta")) {
        if (refuse_without_rate(r, true)) return false;
        kurs = document_rate(r);
    }
    for (; !p.eof() && T(p, "przeds") + T(p, "zaklad") + T(p, "odnosnik") == key &&
           T(p, "nr_poz") == "    0";
         p.skip(1)) {
        const bool kauc = F(p, "dok_kauc").as_log();
        if (T(p, "grupa") != "o" || (mode == 1 && kauc) || (mode == 2 && !kauc)) continue;
        const double il = N(p, "il_analit");
        if (il == 0) continue;
        std::string opak;
        if (!opakzmag(opak, kurs)) return false;
        double amount = std::fabs(N(p, "wartosc_p") + N(p, "kw_podatku"));
        if (kurs > 0) amount = e_round(amount / kurs, 2);
        if ((il > 0) != swapped) {
            r.obciazenia.emplace_back(opak, amount);
            r.suma_obc += amount;
        } else {
            r.odliczenia.emplace_back(opak, amount);
            r.suma_odl += amount;
        }
    }
    return true;
}

bool line_loop(Run& r) {
    db::WorkArea& n = A("naglowek");
    db::WorkArea& d = A("dokument");
    db::WorkArea& p = A("pozycje");
    const bool sign4 = T(d, "magazyn") == "4";
    const bool pairs = r.rodzaj.rfind("KOR", 0) == 0 && !sign4 && !alltrim(r.temp).empty();
    const bool own_gross = F(n, "od_brutta").as_log();
    for (; r.ok && !p.eof() && T(p, "odnosnik") == r.odnosnik &&
           T(p, "zaklad") == suite::zaklad() && T(p, "przeds") == suite::przeds();) {
        if (pairs) {
            const std::string nr = T(p, "nr_poz");
            db::KeepArea keep(&p, db::KeepArea::kOrderRecord);
            p.set_order(1);
            if (p.seek(Value(suite::branch_key() + r.temp + nr))) {
                Row row;
                r.ok = build_row(r, p, r.kor_czy_br, true, false, row);
                if (r.ok) r.rows.push_back(row);
            } else {
                keep.restore();
                kom({kTitle,
                     "Korekta " + alltrim(T(n, "dokument")) + " nr " + alltrim(T(n, "nr_dowodu")) +
                         " z dnia " + dtoc(F(n, "data_dok").date()),
                     "Nie znaleziono pozycji nr " + alltrim(nr) + " dokumentu korygowanego."},
                    10);
                r.ok = false;
            }
        }
        if (r.ok) {
            Row row;
            r.ok = build_row(r, p, own_gross, false, sign4, row);
            if (r.ok) r.rows.push_back(row);
        }
        if (r.ok) p.skip(1);
    }
    return r.ok;
}

// ---- Totals ---------------------------------------------------------------------------------

double cell(const char* sym, int col) {
    return suite::getsetptu_get(Value(sym), col).value_or(0);
}

void domestic_totals(Run& r, bool pln_pass) {
    db::WorkArea& n = A("naglowek");
    db::WorkArea& d = A("dokument");
    tax::vat::Structure s;
    // A return's lines are the returned amounts, stored positive (their old values are the
    // corrected lines'); a value correction's rates are the difference against the old values.
    const bool returned = T(d, "magazyn") == "4" && r.rodzaj != "KOR_ZAL";
    const std::string kind = r.rodzaj.rfind("KOR", 0) == 0 && !returned ? "sp_kor" : "sp";
    const std::string last3 =
        r.rodzaj.size() >= 3 ? r.rodzaj.substr(r.rodzaj.size() - 3) : r.rodzaj;
    // Without a rate record the VAT in złoty is the lines' own (the document turned them at
    // its rate when it was saved).
    const double kurs = r.kurs > 0 ? r.kurs : r.wkurs;
    if (pln_pass && kurs <= 0) memvar::assign("jest_waluta", Value(false));
    // An advance invoice's structure is scaled to its gross in the currency the structure is
    // summed in.
    const bool in_currency = memvar::log("jest_waluta");
    const Value zal = last3 == "ZAL" || last3 == "ROZ"
                          ? Value(in_currency ? N(n, "wal_wart") + N(n, "wal_vat")
                                              : N(n, "wartosc") + N(n, "kw_podatku"))
                          : Value();
    tax::vat::strstawkowa("POZYCJE", kind, Value(suite::zaklad()), r.odnosnik, s,
                          memvar::value("sp_stawki"), Value(!F(n, "od_brutta").as_log()), zal);
    const double sign = returned ? -1 : 1;
    if (pln_pass) {
        // The VAT in złoty: each rate's VAT in the currency turned at the rate, as the
        // document, its VAT register entry and its book hold it.
        if (kurs > 0) documents::przel_stawki(kurs, Value("*"), !F(n, "od_brutta").as_log());
        r.p14_1w = sign * (cell("S", 2) + cell("C", 2));
        r.p14_2w = sign * (cell("T", 2) + cell("D", 2));
        r.p14_3w = sign * cell("O", 2);
        return;
    }
    const std::string ewid = alltrim(T(d, "rodz_ewid"));
    r.p13_1 = sign * (cell("S", 1) + cell("C", 1));
    r.p14_1 = sign * (cell("S", 2) + cell("C", 2));
    r.p13_2 = sign * (cell("T", 1) + cell("D", 1));
    r.p14_2 = sign * (cell("T", 2) + cell("D", 2));
    r.p13_3 = sign * cell("O", 1);
    r.p14_3 = sign * cell("O", 2);
    if (ewid == "TR") {
        r.p13_4 = sign * cell("I", 1);
        r.p14_4 = sign * cell("I", 2);
    }
    (ewid == "WD" ? r.p13_6_2 : r.p13_6_1) = sign * cell("E", 1);
    r.p13_6_3 = sign * cell("J", 1);
    r.p13_7 = sign * cell("B", 1);
    (N(n, "status_vat") == 4 ? r.p13_8 : r.p13_9) =
        sign * (cell("K", 1) + cell("P", 1) + cell("Q", 1));
    r.p13_10 = sign * cell("F", 1);
}

// ---- Annotations ------------------------------------------------------------------------------

bool exemption(Run& r) {
    db::WorkArea& n = A("naglowek");
    const std::string code = T(n, "prz_zwol");
    if (!alltrim(code).empty()) {
        Tables t;
        if (t.need("PRZ_ZWOL", true) && db::areas().find("prz_zwol")) {
            db::WorkArea& z = A("prz_zwol");
            db::KeepArea keep(&z, db::KeepArea::kOrderRecord);
            z.set_order(1);
            if (z.seek(Value(code))) {
                static const char* const kBasis[] = {
                    "", "Ze wzgle`du na zakres wykonywanych czynnos`ci (art. 43 ust. 1)",
                    "Ze wzgle`du na szczego`l`owe przepisy (art. 82 ust. 3)",
                    ("Ze wzgle`du na nieprzekroczenie limitu wartos`ci sprzedaz`y w ubiegl`ym roku "
                     "podatkowym (art. 113 ust. 1 i 9)")};
                const int przepis = static_cast<int>(N(z, "przepis"));
                r.p19a = konwstd2utf(
                    alltrim(text::_p(przepis >= 0 && przepis <= 3 ? kBasis[przepis] : "")));
                r.p19b = konwstd2utf(alltrim(T(z, "dyrektywa")));
                r.p19c = konwstd2utf(alltrim(T(z, "inna_pods")));
            } else {
                keep.restore();
                kom({kTitle, doc_line(n), "Wprowadzono na dokument stawke` \"ZW\" i nie znaleziono",
                     "w bazie PRZ_ZWOL.dbf przepisu, na podstawie kto`rego",
                     "stosuje sie` zwolnienie."});
                return false;
            }
        }
    }
    // An exempt line needs its legal basis on the invoice (P_19 goes with one of P_19A/B/C):
    // without one, no reason or a reason that names none, the file is not written and the
    // operator is told what to fill in, instead of a file the schema check would refuse.
    if (r.p19 == 1 && r.p19a.empty() && r.p19b.empty() && r.p19c.empty()) {
        kom({kTitle, doc_line(n), "Dokument ma pozycje` ze stawka` \"ZW\", a jego przyczyna",
             "zwolnienia nie podaje podstawy prawnej: przepisu ustawy,",
             "przepisu dyrektywy ani innej podstawy. Wybierz lub dopisz (Ins)",
             "przyczyne` z podstawa` prawna` klawiszem Ctrl+Z w rejestrze",
             "dokumento`w i utwo`rz plik ponownie."});
        return false;
    }
    if (r.p19 != 1) r.p19n = 1;
    const double marza = N(n, "marza");
    if (marza > 0) {
        r.pmarzy = 1;
        if (marza == 1) r.pmar_3_1 = 1;
        if (marza == 2) r.pmar_3_2 = 1;
        if (marza == 3) r.pmar_3_3 = 1;
        if (marza == 4) r.pmar_2 = 1;
        // The margin sales value is typed as the amount of the sale; a return's (a kind taking
        // stock back) goes into the file with the return's sign, as its other totals do.
        r.p13_11 = N(n, "vat_marza");
        if (T(A("dokument"), "magazyn") == "4") r.p13_11 = -std::fabs(r.p13_11);
    } else {
        r.pmarzyn = 1;
    }
    return true;
}

// ---- The data of the run ----------------------------------------------------------------------

// DAJ_WZKI: the goods-issue documents a secondary invoice was issued for, listed in its
// description (lines of 65 characters: kind, number, date; a line beginning "/" ends them).
std::vector<std::string> daj_wzki() {
    db::WorkArea& n = A("naglowek");
    db::WorkArea& d = A("dokument");
    std::vector<std::string> out;
    std::string opis = alltrim(db::field_text(n, "opis"));
    if (opis.empty() || N(n, "wtorny") != 1 || !F(n, "czy_nic").as_log()) return out;
    db::KeepArea keep_d(&d, db::KeepArea::kOrderRecord);
    db::KeepArea keep_n(&n, db::KeepArea::kOrderRecord);
    d.set_order(1);
    if (!d.seek(Value(suite::branch_key() + T(n, "dokument")))) return out;
    bool list = false;
    if (T(d, "fiskalny") == "1") {
        list = !alltrim(T(n, "nip_parag")).empty();
    } else {
        const std::string first = padr(opis, 65);
        const std::string kind = first.substr(0, 3), nr = first.substr(4, 50);
        const std::string day = first.substr(55, 10);
        const std::string date = day.substr(6, 4) + day.substr(3, 2) + day.substr(0, 2);
        n.set_order(1);
        if (n.seek(Value(suite::branch_key() + kind + date + nr)) &&
            d.seek(Value(suite::branch_key() + kind)))
            list = T(d, "fiskalny") != "1" && T(d, "magazyn") != "7";
    }
    if (!list) return out;
    const size_t end = opis.find("\r\n/");
    if (end != std::string::npos) opis.resize(end);
    while (!opis.empty()) {
        const std::string line = padr(opis.substr(0, 54), 54);
        out.push_back(alltrim(line.substr(0, 3)) + " " + alltrim(line.substr(4, 50)));
        opis = opis.find("\r\n") != std::string::npos && opis.size() > 67 ? opis.substr(67)
                                                                          : std::string();
    }
    return out;
}

bool gather(Run& r) {
    db::WorkArea& n = A("naglowek");
    db::WorkArea& d = A("dokument");
    r.odwr_obc = alltrim(T(d, "rodz_ewid")) == "DN";
    r.ok = daj_rodz_fakt(r);
    if (r.ok) r.ok = parties(r);
    if (!r.ok) return false;
    // First stretch.
    {
        db::WorkArea* v = db::areas().find("vat");
        bool from_register = false;
        if (v && memvar::log("p_vat", true) && memvar::log("_wrk_vat", true)) {
            db::KeepArea keep(v, db::KeepArea::kRecord);
            if (v->seek(Value(suite::branch_key() + r.odnosnik))) {
                from_register = true;
                r.p23 = N(*v, "str3") == 2 ? 1 : 2;
            }
        }
        if (!from_register) r.p23 = F(n, "trojstr2").as_log() ? 1 : 2;
    }
    const Date d_plat = earliest_payment(n);
    r.p1_date = F(n, "data_dok");
    r.p2_numer = invoice_number(n);
    r.wzki = daj_wzki();
    const Date dost = F(n, "data_dost").date();
    Date p6 = F(n, "data_dok").date();
    if (!d_plat.empty() && !dost.empty())
        p6 = std::min(d_plat, dost);
    else if (!d_plat.empty())
        p6 = d_plat;
    else if (!dost.empty())
        p6 = dost;
    r.p6 = Value(p6);
    const std::string waluta = T(n, "waluta");
    // The header's totals carry the document's sign as the save stores them: a return's are
    // negative (its lines hold the returned amounts positive, turned for its rates and rows).
    r.p15 = alltrim(waluta).empty() || alltrim(waluta) == "PLN" || alltrim(waluta) == "PLZ"
                ? N(n, "wartosc") + N(n, "kw_podatku")
                : N(n, "wal_wart") + N(n, "wal_vat");
    r.p17 = F(n, "samofaktur").as_log() ? 1 : 2;
    r.p18 = F(n, "odwr_obc").as_log() ? 1 : 2;
    r.fp = contains("FP", T(n, "oz_dow_dok")) ? 1 : 0;
    r.tp = contains("TP", T(n, "oz_sw_mpp")) ? 1 : 0;
    db::WorkArea& p = A("pozycje");
    p.set_order(1);
    if (!p.seek(Value(suite::branch_key() + r.odnosnik + str(1, 5)))) {
        kom({kTitle, doc_line(n) + " - brak pozycji dokumentu."});
        r.informacje = text::_p(alltrim(T(n, "uwagi")));
        return false;
    }
    const std::string ewid = alltrim(T(d, "rodz_ewid"));
    if (memvar::log("p_vat", true) && ewid == "OS") {
        const std::string cur = T(n, "waluta");
        std::string failure;
        if (cur != "EUR") failure = "Bl`e`dny symbol waluty. Powinno byc`\"EUR\".";
        r.kod_waluty = "EUR";
        if (failure.empty()) {
            const std::string c = documents::os_panstwo(Value(), Value(T(n, "dokument")));
            memvar::assign("os_panstwo", Value(c));
            if (alltrim(c).empty())
                failure = "Bl`a`d okres`lenia pan`stwa kontrahenta.";
            else if (!suite::ini_stawki(1, c))
                failure = "Bl`a`d inicjacji stawek.";
            else
                memvar::assign("bylo_ini_oss", Value(true));
        }
        if (!failure.empty()) {
            kom({kTitle, doc_line(n), "Transakcja w procedurze unijnej (OSS).", failure});
            return false;
        }
        // In euro, as the file's currency, its lines and its amount due are.
        r.p13_5 = N(n, "wal_wart");
        r.p14_5 = N(n, "wal_vat");
    }
    // The correction data once the document is known to have lines (and to be a sound OSS
    // sale); they give the corrected invoice's date of delivery.
    if (r.rodzaj.rfind("KOR", 0) == 0 && !daj_dan_kor(r)) return false;
    if (contains("ZAL", r.rodzaj) || contains("ROZ", r.rodzaj))
        r.zaliczki = ksef_zaliczki(r.odnosnik);
    r.termin = F(n, "data_plat");
    daj_formpl(T(n, "forma_plat"), r.forma, r.inna, r.opis);
    const std::string w = upper_ascii(alltrim(waluta));
    memvar::assign("jest_waluta", Value(!w.empty() && w != "PLN" && w != "PLZ"));
    if (!alltrim(waluta).empty() && waluta != "PLN" && !alltrim(T(n, "id_kurs")).empty()) {
        double kurs = 0;
        if (!daj_kurs_wal(T(n, "id_kurs"), N(n, "kurs_walut"), kurs)) return false;
        if (r.rodzaj == "ZAL" || r.rodzaj == "KOR_ZAL")
            r.kurs = kurs;
        else
            r.wkurs = kurs;
    }
    if (!line_loop(r)) return false;
    if (!packaging_loop(r)) return false;
    // Second stretch.
    memvar::assign("jest_waluta", Value(!w.empty() && w != "PLN" && w != "PLZ"));
    if (ewid != "OS" && ewid != "RN" && !ewid.empty()) domestic_totals(r, false);
    if (!exemption(r)) return false;
    if (ewid != "OS") {
        r.kod_waluty =
            alltrim(waluta).empty() || alltrim(waluta) == "PLZ" ? "PLN" : alltrim(waluta);
        if (memvar::log("jest_waluta") && memvar::log("p_vat", true) && ewid != "RN" &&
            !ewid.empty()) {
            if (refuse_without_rate(r, false)) return false;
            domestic_totals(r, true);
            memvar::assign("jest_waluta", Value(false));
        }
    }
    r.p18a = F(n, "split_pay").as_log() ? 1 : 2;
    r.informacje = text::_p(alltrim(T(n, "uwagi")));
    return true;
}

// The header's record lock of the mark, given back however the mark ends. A mark the disk
// refused is dropped from the record first, so that giving the lock back does not write it after
// the run has failed (nor throw a second time on the way out).
class HeaderLock {
  public:
    explicit HeaderLock(db::WorkArea& n) : n_(n) {}
    ~HeaderLock() {
        if (!held_) return;
        db::AreaGuard g(n_.number());
        try {
            n_.table().read_afresh();
        } catch (...) {
        }
        try {
            db::_db_unlock(1);
        } catch (...) {
        }
    }
    HeaderLock(const HeaderLock&) = delete;
    HeaderLock& operator=(const HeaderLock&) = delete;
    void release() {
        held_ = false;
        db::_db_unlock(1);
    }

  private:
    db::WorkArea& n_;
    bool held_ = true;
};

// ---- Writing ------------------------------------------------------------------------------------

struct Writer {
    xml::TXML& x;
    bool ok = true;
    void node(const char* name) {
        if (ok) ok = x.AddNode(name);
    }
    void up() {
        if (ok) ok = x.ParentNode();
    }
    void field(const char* name, const Value& v) {
        if (ok) ok = x.AddField(name, v);
    }
    void text(const char* name, const std::string& s) { field(name, Value(konwstd2utf(s))); }
    void raw(const char* name, const std::string& s) { field(name, Value(s)); }
    void amount(const char* name, double v) { field(name, money(v)); }
};

bool xml_naglowek(Writer& w) {
    std::string now = d2ksfd(Value(today())) + "T" + time_hhmmss() + "Z";
    if (fs::file("test_ksef")) now = "2026-04-" + now.substr(8);
    w.node("Naglowek");
    if (w.ok)
        w.ok = w.x.AddField("KodFormularza", Value("FA"),
                            {{"kodSystemowy", kSystemCode}, {"wersjaSchemy", kSchemaVersion}});
    w.raw("WariantFormularza", kVariant);
    w.raw("DataWytworzeniaFa", now);
    const std::string head = memvar::text("pikheader");
    const size_t at = head.find("/wer.");
    const std::string version = at == std::string::npos ? "" : alltrim(head.substr(at + 5));
    w.text("SystemInfo", "System VORNA - program ZELMORAN " + version);
    w.up();
    return w.ok;
}

void xml_adres(Writer& w, const char* element, std::string kraj, const std::string& l1,
               const std::string& l2, const std::string* gln) {
    w.node(element);
    if (!w.ok) return;
    if (alltrim(l1).empty()) {
        kom({kTitle, "Brak wymaganej danej: Adres#AdresL1 dla bloku <Podmiot1>!"});
        w.ok = false;
        return;
    }
    w.raw("KodKraju", kraj.empty() ? "PL" : kraj);
    w.text("AdresL1", l1);
    if (!l2.empty()) w.text("AdresL2", l2);
    if (gln && !alltrim(*gln).empty()) w.raw("GLN", *gln);
    w.up();
}

void xml_dankont(Writer& w, const Party& p) {
    bool any = false;
    for (int i = 0; i < 3; ++i) any = any || !p.email[i].empty() || !p.tel[i].empty();
    if (!any) return;
    w.node("DaneKontaktowe");
    static const char* const kMail[] = {"Email", "Email2", "Email3"};
    static const char* const kTel[] = {"Telefon", "Telefon2", "Telefon3"};
    for (int i = 0; i < 3; ++i) {
        if (!p.email[i].empty()) w.text(kMail[i], p.email[i]);
        if (!p.tel[i].empty()) w.text(kTel[i], p.tel[i]);
    }
    w.up();
}

void podmiot1(Writer& w, const Party& p) {
    db::WorkArea& d = A("dokument");
    w.node("Podmiot1");
    const std::string ewid = alltrim(T(d, "rodz_ewid"));
    if (w.ok && !ewid.empty() && contains(ewid, "WD,NO")) {
        if (!p.prefix.empty())
            w.raw("PrefiksPodatnika", p.prefix);
        else
            kom({"Tworzenie pliku XML", "Nie okres`lono prefiksu dla", "pierwszego podmiotu"}, 4);
    }
    w.node("DaneIdentyfikacyjne");
    if (w.ok) {
        if (p.nip.empty()) {
            kom({kTitle, "Brak wymaganej danej: NIP dla bloku <Podmiot1>!"});
            w.ok = false;
            if (p.nazwa.empty()) kom({kTitle, "Brak wymaganej danej: Nazwa dla bloku <Podmiot1>!"});
        } else if (p.nazwa.empty()) {
            kom({kTitle, "Brak wymaganej danej: Nazwa dla bloku <Podmiot1>!"});
            w.ok = false;
        }
    }
    w.raw("NIP", p.nip);
    w.text("Nazwa", p.nazwa);
    w.up();
    xml_adres(w, "Adres", p.kraj, p.adr1, p.adr2, &p.gln);
    if (w.ok && !p.kor1.empty()) xml_adres(w, "AdresKoresp", p.kor_kk, p.kor1, p.kor2, nullptr);
    if (w.ok) xml_dankont(w, p);
    if (w.ok) w.x.ParentNode();
}

// The identification of a buyer or third party, the first that applies: none (BrakID), an EU
// code with its VAT number, a NIP, another identifier; an EU code or number alone is refused
// with its message.
void identification(Writer& w, const Party& p, const std::string& no_vat_number,
                    const std::string& no_eu_code) {
    const bool no_nip = p.nip.empty() || upper_ascii(alltrim(p.nip)) == "BRAK";
    if (no_nip && p.kod_ue.empty() && p.nr_vat_ue.empty() && p.nr_id.empty()) {
        w.raw("BrakID", "1");
    } else if (!p.kod_ue.empty() && !p.nr_vat_ue.empty() && p.nr_id.empty()) {
        w.raw("KodUE", p.kod_ue);
        w.raw("NrVatUE", p.nr_vat_ue);
    } else if (!p.nip.empty() && p.nr_id.empty()) {
        w.raw("NIP", p.nip);
    } else if (!p.nr_id.empty()) {
        w.raw("NrID", p.nr_id);
    } else {
        kom({kTitle, p.kod_ue.empty() ? no_eu_code : no_vat_number});
        w.ok = false;
    }
}

// XML_DIDENT2.
void dident2(Writer& w, int which, const Party& p) {
    w.node("DaneIdentyfikacyjne");
    if (!w.ok) return;
    const std::string id_wew = alltrim(p.id_wew);
    const std::string whose = which == 2 ? "nabywcy." : "podatnika innego.";
    if (which == 3 && !id_wew.empty() && id_wew != "-")
        w.raw("IDWew", p.id_wew);
    else
        identification(w, p, "Brak numeru identyfikacyjnego VAT " + whose,
                       "Brak kodu VAT UE " + whose);
    if (w.ok && p.nazwa.empty()) {
        kom({"Brak nazwy podmiotu " + std::to_string(which)});
        w.ok = false;
    }
    w.text("Nazwa", p.nazwa);
    w.up();
}

std::string jst_podrz() {
    db::WorkArea& n = A("naglowek");
    db::WorkArea& k = A("kontrahe");
    db::KeepArea keep(&k, db::KeepArea::kOrderRecord);
    k.set_order(1);
    return k.seek(Value(suite::przeds() + T(n, "kontrahent"))) && F(k, "jst").as_log() &&
                   !alltrim(T(n, "platnik")).empty() && N(n, "rola_plat") == 8
               ? "1"
               : "2";
}

void podmiot2(Writer& w, const Party& p) {
    w.node("Podmiot2");
    dident2(w, 2, p);
    const std::string kraj = p.kraj.empty() ? "PL" : p.kraj;
    if (w.ok && !p.adr1.empty()) xml_adres(w, "Adres", kraj, p.adr1, p.adr2, &p.gln);
    if (w.ok && !p.kor_kk.empty() && !p.kor1.empty())
        xml_adres(w, "AdresKoresp", kraj, p.kor1, p.kor2, nullptr);
    if (w.ok && memvar::log("sp_ks_dkontk2")) xml_dankont(w, p);
    if (!p.nr_klienta.empty()) w.raw("NrKlienta", p.nr_klienta);
    w.raw("JST", jst_podrz());
    w.raw("GV", "2");
    w.up();
}

void podmiot3(Writer& w, const Party& p) {
    w.node("Podmiot3");
    dident2(w, 3, p);
    if (w.ok && !p.adr1.empty()) xml_adres(w, "Adres", p.kraj, p.adr1, p.adr2, &p.gln);
    if (w.ok && !p.kor1.empty()) xml_adres(w, "AdresKoresp", p.kor_kk, p.kor1, p.kor2, nullptr);
    if (w.ok) xml_dankont(w, p);
    if (w.ok) {
        if (p.rola.empty()) {
            kom({kTitle, "Brak okres`lenia roli podatnika 3."});
            w.ok = false;
        }
        w.raw("Rola", p.rola);
    }
    if (!p.nr_klienta.empty()) w.raw("NrKlienta", p.nr_klienta);
    w.up();
}

void xml_fa_pocz(Writer& w, const Run& r) {
    auto missing = [&](const char* what) {
        kom({kTitle, std::string("Brak w bloku <Fa> wymaganej danej: ") + what});
        w.ok = false;
    };
    if (r.kod_waluty.empty()) return missing("<KodWaluty> !");
    w.raw("KodWaluty", r.kod_waluty);
    if (w.ok && r.p1_date.date().empty()) return missing("<P_1> !");
    w.raw("P_1", d2ksfd(r.p1_date));
    if (w.ok && r.p2_numer.empty()) return missing("<P_2> !");
    w.text("P_2", r.p2_numer);
    for (const std::string& wz : r.wzki) w.text("WZ", wz);
    if (w.ok && r.p6.date().empty()) return missing("<P_6>!");
    w.raw("P_6", d2ksfd(r.p6));
}

void xml_p13_15(Writer& w, const Run& r) {
    if (r.p13_1 != 0 || r.p14_1 != 0) {
        w.amount("P_13_1", r.p13_1);
        w.amount("P_14_1", r.p14_1);
        if (r.p14_1w != 0) w.amount("P_14_1W", r.p14_1w);
    }
    if (r.p13_2 != 0 || r.p14_2 != 0) {
        w.amount("P_13_2", r.p13_2);
        w.amount("P_14_2", r.p14_2);
        if (r.p14_2w != 0) w.amount("P_14_2W", r.p14_2w);
    }
    if (r.p13_3 != 0 || r.p14_3 != 0) {
        w.amount("P_13_3", r.p13_3);
        w.amount("P_14_3", r.p14_3);
        if (r.p14_3w != 0) w.amount("P_14_3W", r.p14_3w);
    }
    if (r.p13_4 != 0 || r.p14_4 != 0) {
        w.amount("P_13_4", r.p13_4);
        w.amount("P_14_4", r.p14_4);
    }
    if (r.p13_5 != 0 || r.p14_5 != 0) {
        w.amount("P_13_5", r.p13_5);
        w.amount("P_14_5", r.p14_5);
    }
    const std::pair<const char*, double> single[] = {
        {"P_13_6_1", r.p13_6_1}, {"P_13_6_2", r.p13_6_2}, {"P_13_6_3", r.p13_6_3},
        {"P_13_7", r.p13_7},     {"P_13_8", r.p13_8},     {"P_13_9", r.p13_9},
        {"P_13_10", r.p13_10},   {"P_13_11", r.p13_11}};
    for (const auto& [name, v] : single)
        if (v != 0) w.amount(name, v);
    w.amount("P_15", r.p15);
}

void xml_adnotacje(Writer& w, const Run& r) {
    w.node("Adnotacje");
    w.raw("P_16", r.p16 ? "1" : "2");
    w.raw("P_17", std::to_string(r.p17));
    w.raw("P_18", std::to_string(r.p18));
    w.raw("P_18A", std::to_string(r.p18a));
    w.node("Zwolnienie");
    if (r.p19n == 0 && r.p19 > 0) {
        w.raw("P_19", std::to_string(r.p19));
        if (!r.p19a.empty())
            w.raw("P_19A", r.p19a);
        else if (!r.p19b.empty())
            w.raw("P_19B", r.p19b);
        else if (!r.p19c.empty())
            w.raw("P_19C", r.p19c);
    } else {
        w.raw("P_19N", std::to_string(r.p19n));
    }
    w.up();
    w.node("NoweSrodkiTransportu");
    w.raw("P_22N", "1");
    w.up();
    w.raw("P_23", std::to_string(r.p23));
    w.node("PMarzy");
    if (r.pmarzyn == 0 && r.pmarzy > 0) {
        w.raw("P_PMarzy", "1");
        if (r.pmar_2)
            w.raw("P_PMarzy_2", "1");
        else if (r.pmar_3_1)
            w.raw("P_PMarzy_3_1", "1");
        else if (r.pmar_3_2)
            w.raw("P_PMarzy_3_2", "1");
        else if (r.pmar_3_3)
            w.raw("P_PMarzy_3_3", "1");
    } else {
        w.raw("P_PMarzyN", "1");
    }
    w.up();
    w.up();
}

void xml_korekta(Writer& w, const Run& r) {
    if (r.przyczyna.empty()) {
        kom({"Tworzenie dokumentu XML.", "Brak przyczyny korekty."}, 4);
        w.ok = false;
        return;
    }
    w.text("PrzyczynaKorekty", r.przyczyna);
    if (!r.typ_kor.empty()) w.raw("TypKorekty", r.typ_kor);
    if (w.ok && (!r.nr_fa_kor.empty() || !alltrim(r.nr_ksef_kor).empty())) {
        w.node("DaneFaKorygowanej");
        if (w.ok && r.data_fa_kor.date().empty()) {
            kom({"Tworzenie dokumentu XML.", "Brak daty wystawienia dokumentu korygowanego."}, 4);
            w.ok = false;
        }
        w.raw("DataWystFaKorygowanej", d2ksfd(r.data_fa_kor));
        // A missing number is said also after a missing date: the operator learns both gaps.
        if (r.nr_fa_kor.empty()) {
            kom({"Tworzenie dokumentu XML.", "Brak numeru dokumentu korygowanego."}, 4);
            w.ok = false;
        }
        w.text("NrFaKorygowanej", r.nr_fa_kor);
        if (!alltrim(r.nr_ksef_kor).empty()) {
            w.raw("NrKSeF", "1");
            w.raw("NrKSeFFaKorygowanej", r.nr_ksef_kor);
        } else {
            w.raw("NrKSeFN", "1");
        }
        w.up();
    }
    if (!r.nr_fa_kor_popr.empty()) w.text("NrFaKorygowany", r.nr_fa_kor_popr);
    const std::string kp = padr(r.kor_param, 100);
    if (w.ok && kp[51] == '1') {
        w.node("Podmiot1K");
        w.node("DaneIdentyfikacyjne");
        if (w.ok && r.p1.nip.empty()) {
            kom({kTitle, "Brak w bloku [Podmiot1K] wymaganej danej: NIP !"});
            w.ok = false;
        }
        if (r.p1k.nazwa.empty()) {
            kom({kTitle, "Brak w bloku [Podmiot1] wymaganej danej: Nazwa !"});
            w.ok = false;
        }
        w.raw("NIP", r.p1.nip);
        w.text("Nazwa", r.p1k.nazwa);
        w.up();
        if (w.ok && alltrim(r.p1k.adr1).empty()) {
            kom({kTitle, "Brak w bloku <Podmiot1K> wymaganej danej : Adres#AdresL1 !"});
            w.ok = false;
        }
        w.node("Adres");
        w.raw("KodKraju", r.p1k.kraj.empty() ? "PL" : r.p1k.kraj);
        w.text("AdresL1", r.p1k.adr1);
        if (!r.p1k.adr2.empty()) w.text("AdresL2", r.p1k.adr2);
        w.up();
        w.up();
    }
    if (w.ok && kp[52] == '1') {
        const Party& p = r.p2k;
        w.node("Podmiot2K");
        w.node("DaneIdentyfikacyjne");
        if (w.ok)
            identification(w, p, "Brak w bloku [Podmiot2K] numeru identyfikacyjnego VAT nabywcy.",
                           "Brak w bloku [Podmiot2K] kodu nabywcy VAT UE.");
        if (w.ok && p.nazwa.empty()) {
            kom({"Tworzenie dokumentu XML.", "Brak nazwy podatnka 2 na dokumencie korygowanym."},
                4);
            w.ok = false;
        }
        w.text("Nazwa", p.nazwa);
        w.up();
        // The address is optional here and an empty one would not be a valid element: it is
        // written only with its first line.
        if (w.ok && !alltrim(p.adr1).empty()) {
            w.node("Adres");
            w.raw("KodKraju", p.kraj.empty() ? "PL" : p.kraj);
            w.text("AdresL1", p.adr1);
            if (!p.adr2.empty()) w.text("AdresL2", p.adr2);
            w.up();
        }
        w.up();
    }
    // The rate belongs to the amount paid before the correction (the schema has it only there).
    if (w.ok && r.kw_zal != 0) {
        w.amount("P_15ZK", r.kw_zal);
        if (r.wal_kor > 0) w.field("KursWalutyZK", Value(r.wal_kor, 8, 4));
    }
}

void xml_wiersze(Writer& w, const std::vector<Row>& rows) {
    const bool indeks = memvar::log("sp_ks_ind");
    for (const Row& row : rows) {
        if (!w.ok) return;
        w.node("FaWiersz");
        w.field("NrWierszaFa", Value(row.nr, 5, 0));
        if (!row.p7.empty()) w.text("P_7", row.p7);
        if (indeks && !row.indeks.empty()) w.text("Indeks", row.indeks);
        if (!row.gtin.empty()) w.text("GTIN", row.gtin);
        if (!row.pkwiu.empty()) w.raw("PKWiU", row.pkwiu);
        if (!row.p8a.empty()) w.text("P_8A", row.p8a);
        w.field("P_8B", row.p8b);
        if (row.net) w.amount("P_9A", row.p9a);
        if (!row.net) w.amount("P_9B", row.p9b);
        if (row.p10 != 0) w.amount("P_10", row.p10);
        if (row.net) w.amount("P_11", row.p11);
        if (!row.net) w.amount("P_11A", row.p11a);
        w.amount("P_11Vat", row.p11vat);
        if (!row.p12.empty()) w.raw("P_12", row.p12);
        if (!row.p12xii.empty()) w.raw("P_12_XII", row.p12xii);
        if (!row.gtu.empty()) w.raw("GTU", "GTU_" + strzero(platform::val(row.gtu), 2));
        if (!row.procedura.empty()) w.raw("Procedura", row.procedura);
        if (row.kurs > 0) w.field("KursWaluty", Value(row.kurs, 12, 6));
        if (!row.stan_przed.empty()) w.raw("StanPrzed", row.stan_przed);
        w.up();
    }
}

void xml_platnosc(Writer& w, const Run& r) {
    if (r.termin.date().empty() && r.forma.empty() && r.inna.empty() && r.opis.empty() &&
        r.rach.empty())
        return;
    w.node("Platnosc");
    // Payment status from the settlement of the document.
    db::WorkArea* roz = db::areas().find("rozrach");
    db::WorkArea* pl = db::areas().find("platnosc");
    if (w.ok && roz && pl && memvar::log("_wrk_rozrach", true)) {
        db::WorkArea& n = A("naglowek");
        db::WorkArea& d = A("dokument");
        db::KeepArea k1(roz, db::KeepArea::kOrderRecord), k2(pl, db::KeepArea::kOrderRecord);
        roz->set_order(3);
        pl->set_order(7);
        // An entry under the invoice's data that is another's (what a deleted document's
        // settlement kept) holds none of its payments; its entry holding what a deletion kept
        // too, those naming it.
        const suite::EntryPayments which =
            roz->seek(Value(suite::branch_key() + T(d, "oper_kier") +
                            dtos(F(n, "data_dok").date()) + T(n, "dokument") + T(n, "nr_dowodu")))
                ? suite::entry_payments(T(*roz, "oper_kier"), T(*roz, "dokument"),
                                        T(*roz, "nr_dowodu"), T(*roz, "kontrahent"),
                                        T(n, "odnosnik"))
                : suite::EntryPayments::none;
        if (which != suite::EntryPayments::none) {
            const std::string odn = T(*roz, "rozr_odn");
            const std::string own = T(n, "odnosnik");
            // On the next payment of the entry counted as the invoice's, or past the entry's.
            auto same = [&] {
                while (!pl->eof() && T(*pl, "rozr_odn") == odn &&
                       T(*pl, "zaklad") == suite::zaklad() && T(*pl, "przeds") == suite::przeds()) {
                    if (suite::payment_counted(which, *pl, own)) return true;
                    pl->skip(1);
                }
                return false;
            };
            if (pl->seek(Value(suite::branch_key() + odn)) && same()) {
                const uint32_t first = pl->recno();
                // What the invoice is to pay and still owes: the entry's, or on its entry
                // holding what a deletion kept too, its own payments and what it still owes of
                // its own share.
                double whole = N(*roz, "wartosc"), left = N(*roz, "do_zaplaty");
                if (which == suite::EntryPayments::naming) {
                    const auto standing = suite::entry_of_document(T(*roz, "oper_kier"), own);
                    left = standing ? standing->do_zaplaty : left;
                    whole = left;
                    for (; same(); pl->skip(1)) whole += N(*pl, "kwota");
                    pl->go_to(first);
                }
                pl->skip(1);
                const bool partial = same();
                pl->go_to(first);
                const Date ref = F(n, "data_wst").date().empty() ? F(n, "data_dok").date()
                                                                 : F(n, "data_wst").date();
                if (!partial) {
                    const Date z = F(*pl, "data_zapl").date();
                    if (N(*pl, "kwota") >= whole && !z.empty() && z <= ref && left == 0) {
                        w.raw("Zaplacono", "1");
                        w.field("DataZaplaty", Value(z));
                    }
                } else {
                    struct Part {
                        std::string forma, inna, opis;
                        double kwota;
                        Date data;
                    };
                    std::vector<Part> parts;
                    double suma = 0;
                    for (; same(); pl->skip(1)) {
                        const Date z = F(*pl, "data_zapl").date();
                        if (z.empty() || z > ref) continue;
                        Part part{"", "", "", N(*pl, "kwota"), z};
                        daj_formpl(T(*pl, "forma_zapl"), part.forma, part.inna, part.opis);
                        suma += part.kwota;
                        parts.push_back(part);
                    }
                    if (!parts.empty()) {
                        w.raw("ZnacznikZaplatyCzesciowej", suma < whole ? "1" : "2");
                        for (const Part& part : parts) {
                            w.node("ZaplataCzesciowa");
                            w.amount("KwotaZaplatyCzesciowej", part.kwota);
                            w.field("DataZaplatyCzesciowej", Value(part.data));
                            if (!part.forma.empty()) {
                                w.raw("FormaPlatnosci", part.forma);
                            } else if (part.inna == "1") {
                                w.raw("PlatnoscInna", "1");
                                w.text("OpisPlatnosci", part.opis);
                            }
                            w.up();
                        }
                    }
                }
            }
        }
    }
    if (!r.termin.date().empty()) {
        w.node("TerminPlatnosci");
        w.field("Termin", r.termin);
        w.up();
    }
    if (!r.forma.empty()) {
        w.raw("FormaPlatnosci", r.forma);
    } else if (r.inna == "1") {
        w.raw("PlatnoscInna", "1");
        w.text("OpisPlatnosci", r.opis);
    }
    for (const auto& acc : r.rach) {
        w.node("RachunekBankowy");
        w.raw("NrRB", strtran(acc[0], " ", ""));
        if (!alltrim(acc[2]).empty()) w.raw("SWIFT", strtran(acc[2], " ", ""));
        if (!alltrim(acc[1]).empty()) w.text("NazwaBanku", alltrim(acc[1]));
        w.up();
    }
    w.up();
}

void xml_stopka(Writer& w, const Run& r) {
    if (r.informacje.empty() && r.rejestry.empty()) return;
    w.node("Stopka");
    if (!r.informacje.empty()) {
        w.node("Informacje");
        w.text("StopkaFaktury", r.informacje);
        w.up();
    }
    for (const auto& row : r.rejestry) {
        if (!w.ok) break;
        w.node("Rejestry");
        if (!alltrim(row[0]).empty()) w.text("PelnaNazwa", alltrim(row[0]));
        if (!alltrim(row[1]).empty()) w.raw("KRS", row[1]);
        if (!alltrim(row[2]).empty()) w.raw("REGON", row[2]);
        if (!alltrim(row[3]).empty()) w.raw("BDO", row[3]);
        w.up();
    }
    w.up();
}

// XML_ROZLICZENIE: the packaging charged and deducted, their sums and the balance.
void xml_rozliczenie(Writer& w, const Run& r) {
    auto amount = [](double v) { return alltrim(str(v, 15, 2)); };
    w.node("Rozliczenie");
    for (const auto& [powod, kwota] : r.obciazenia) {
        w.node("Obciazenia");
        w.raw("Kwota", amount(kwota));
        w.raw("Powod", powod);
        w.up();
    }
    if (r.suma_obc > 0) w.raw("SumaObciazen", amount(r.suma_obc));
    for (const auto& [powod, kwota] : r.odliczenia) {
        w.node("Odliczenia");
        w.raw("Kwota", amount(kwota));
        w.raw("Powod", powod);
        w.up();
    }
    if (r.suma_odl > 0) w.raw("SumaOdliczen", amount(r.suma_odl));
    // What the buyer is to pay: the amount due with the document's sign (a return's, the
    // amount given back, below 0), charges added and deductions taken off; below 0 the buyer
    // is owed it, which is settled as an amount, never a negative one.
    const double balance = e_round(r.p15 + r.suma_obc - r.suma_odl, 2);
    if (balance > 0) w.raw("DoZaplaty", amount(balance));
    if (balance < 0) w.raw("DoRozliczenia", amount(-balance));
    w.up();
}

// The variables of a settings file by name (canonical), read without touching the run's.
class SettingsFile {
  public:
    explicit SettingsFile(const std::string& path) {
        for (auto& [name, value] : read_memvars(fs::map_path(path))) vars_.emplace(name, value);
    }
    Value get(const std::string& name) const {
        auto it = vars_.find(memvar::canonical(name));
        return it == vars_.end() ? Value() : it->second;
    }

  private:
    std::map<std::string, Value> vars_;
};

// DAJ_FX(code): the value of a document additional field of the header NAGLOWEK stands on, as
// text (a date as day.month.year); empty when the header has no such column.
std::string daj_fx(const std::string& code) {
    db::WorkArea& n = A("naglowek");
    std::string column = "F" + code;
    if (code > "99" && !code.empty())
        column = "F" + str(100 + (static_cast<unsigned char>(code.back()) - 65), 3);
    if (!db::has_field(n, column)) return "";
    const Value v = db::field_value(n, column);
    if (v.is_char()) return v.str();
    if (v.is_num())
        return str(v.num(), v.width() > 0 ? v.width() : 10, v.decimals() > 0 ? v.decimals() : 0);
    if (v.is_date()) {
        if (v.date().empty()) return "  .  .    ";
        int y = 0, m = 0, d = 0;
        split_date(v.date(), y, m, d);
        char out[16];
        std::snprintf(out, sizeof out, "%02d.%02d.%04d", d, m, y);
        return out;
    }
    return "";
}

// WARTRANS: the transaction conditions from the document's additional fields that the
// e-invoice settings (ksf_*) name.
void wartrans(Writer& w) {
    static const char* const kNames[] = {"ksf_dumowy", "ksf_nrumowy", "ksf_dzam",
                                         "ksf_nrzam",  "ksf_nrpart",  "ksf_warum"};
    const SettingsFile ksf(suite::settings_file("KSF", suite::przeds(), suite::zaklad()));
    std::array<std::string, 6> setting;
    bool any = false;
    for (size_t i = 0; i < 6; ++i) {
        const Value v = ksf.get(kNames[i]);
        setting[i] = v.is_char() ? v.str() : "";
        const std::string t = lower_ascii(alltrim(setting[i]));
        if (!t.empty() && t != "brak") any = true;
    }
    if (!any) return;
    const SettingsFile formats(suite::przeds_path() + fmemorxpf("faktury.mem"));
    const int count = static_cast<int>(e_int(formats.get("fx_ilosc").as_num(0)));
    std::vector<std::string> codes;  // the rows' codes, 4 wide, in field order
    for (int k = 1; k <= count; ++k) {
        const Value hash = formats.get("fx_hash" + std::to_string(k));
        codes.push_back(hash.is_num() ? str(hash.num(), 4) : padl(hash.as_str(), 4));
    }
    auto without_dots = [](std::string t) { return alltrim(strtran(t, ".", "")); };
    // A field holds a value when it is more than blanks (a date more than its dots): a blank
    // field of the header gives the document no conditions.
    bool has_value = false;
    for (const std::string& c : codes)
        has_value = has_value || !without_dots(daj_fx(alltrim(c))).empty();
    if (!has_value) return;
    auto value_of = [&](size_t i) {
        const std::string want = alltrim(setting[i]);
        if (want.empty()) return std::string();
        for (const std::string& c : codes)
            if (alltrim(c) == want) return alltrim(daj_fx(want));
        return std::string();
    };
    w.node("WarunkiTransakcji");
    auto pair = [&](size_t date_i, size_t nr_i, const char* node, const char* date_el,
                    const char* nr_el) {
        const std::string date = value_of(date_i), nr = value_of(nr_i);
        if (without_dots(date).empty() && nr.empty()) return;
        w.node(node);
        if (!without_dots(date).empty()) w.raw(date_el, d2ksfd(Value(date)));
        if (!nr.empty()) w.text(nr_el, nr);
        w.up();
    };
    pair(0, 1, "Umowy", "DataUmowy", "NrUmowy");
    pair(2, 3, "Zamowienia", "DataZamowienia", "NrZamowienia");
    if (const std::string t = value_of(4); !t.empty()) w.text("NrPartiiTowaru", t);
    if (const std::string t = value_of(5); !t.empty()) w.text("WarunkiDostawy", t);
    w.up();
}

// ZAMWIERSZE: the order's lines under Zamowienie; NAGLOWEK stands on the order, DOKUMENT on
// its kind. Each line gives its net unit price (a gross-priced order's price without its VAT
// share) and its net value, in the order's currency when the invoice is in it (currency).
bool zamwiersze(Writer& w, bool currency) {
    db::WorkArea& n = A("naglowek");
    db::WorkArea& d = A("dokument");
    db::WorkArea& p = A("pozycje");
    db::WorkArea& s = A("stan_mag");
    db::KeepArea keep_p(&p, db::KeepArea::kOrderRecord);
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    p.set_order(1);
    s.set_order(4);
    const std::string key = suite::branch_key() + T(n, "odnosnik");
    if (!p.seek(Value(key))) return true;  // looked for before the element was opened
    const std::string ewid = alltrim(T(d, "rodz_ewid"));
    const bool gross = F(n, "od_brutta").as_log();
    auto amount = [](double v, int dec) { return alltrim(str(v, 15, dec)); };
    for (; w.ok && !p.eof() && T(p, "przeds") + T(p, "zaklad") + T(p, "odnosnik") == key;
         p.skip(1)) {
        const std::string mag = str(N(p, "magazyn"), 3);
        if (!s.seek(Value(text::_pl(suite::branch_key() + "11" + T(p, "material") + mag)))) {
            kom({"Brak w magazynie nr " + alltrim(mag) + " towaru " +
                 text::_p(alltrim(T(p, "material")))},
                5);
            return false;
        }
        w.node("ZamowienieWiersz");
        w.raw("NrWierszaZam", alltrim(T(p, "nr_poz")));
        const std::string name = konwstd2utf(text::_p(nazwa_tow(s)));
        if (w.ok && name.size() > 512) {
            kom({"Towar: " + alltrim(T(s, "material")) +
                     " w magazynie: " + alltrim(str(N(s, "magazyn"), 3)),
                 "Dl`ugos`c nazwy utworzonej zgodnie z parametrami",
                 "przekracza 512 znako`w. Przejdz` do edycji nazwy",
                 "lub zmien` parametr dotycza`cy nazwy towaru w KSeF."},
                7);
            return false;
        }
        w.raw("P_7Z", name);
        w.text("IndeksZ", text::_p(alltrim(T(p, "material"))));
        const std::string pkwiu = alltrim(T(s, "pkwiu"));
        if (!pkwiu.empty()) w.raw("PKWiUZ", pkwiu);
        const std::string jm = T(s, "jm");
        const std::string unit =
            alltrim(jm).empty() ? std::string() : alltrim(suite::jm_nazwa(Value(jm)));
        if (!unit.empty()) w.text("P_8AZ", unit);
        w.raw("P_8BZ", amount(N(p, "ilosc"), 5));
        double price = N(p, currency ? "wcena_sp" : "cena_sp");
        if (gross)
            price = e_round(
                price - price *
                            suite::stbr(Value(T(p, "vat_symbol")), memvar::log("sp_stawki", true)) /
                            100,
                2);
        w.raw("P_9AZ", amount(price, 2));
        w.raw("P_11NettoZ", amount(N(p, currency ? "wwartosc_p" : "wartosc_p"), 2));
        w.raw("P_11VatZ", amount(N(p, currency ? "wkw_podatk" : "kw_podatku"), 2));
        if (ewid != "OS") {
            w.raw("P_12Z",
                  daj_p12(T(p, "vat_symbol"), Value(ewid == "DN"), ewid, N(n, "status_vat")));
        } else if (N(p, "id_st_oss") > 0) {
            w.raw("P_12Z_XII",
                  alltrim(
                      str(suite::getprocptu(suite::oss_rate_key(Value(N(p, "id_st_oss")))), 6, 2)));
        } else if (w.ok) {
            kom({kTitle, doc_line(n), "Transakcja w procedurze unijnej (OSS).",
                 "Nie okres`lono stawki VAT w pozycji " + alltrim(T(p, "nr_poz")) + "."});
            return false;
        }
        const std::string gtu = alltrim(T(s, "oz_tow_gtu"));
        if (!gtu.empty()) w.raw("GTUZ", "GTU_" + strzero(platform::val(gtu), 2));
        w.up();
    }
    return w.ok;
}

// XML_ZAMOW: the order of an advance-invoice chain (named in the first line of the chain's
// first document's description) with its value and lines, in the invoice's currency: a
// currency invoice takes its order's amounts in that currency, and an order in another
// currency is told and gets no file.
void xml_zamow(Writer& w, const Run& r) {
    db::WorkArea& n = A("naglowek");
    db::WorkArea& d = A("dokument");
    db::KeepArea keep_n(&n, db::KeepArea::kOrderRecord);
    db::KeepArea keep_d(&d, db::KeepArea::kOrderRecord);
    n.set_order(3);
    // A chain is as long as the advance invoices a settlement may have (bounded all the same,
    // so a reference loop in damaged headers cannot hold the writer).
    for (int step = 0; w.ok && step < 10000; ++step) {
        if (platform::val(T(n, "odn_poprz")) != -1) {
            const std::string prev = T(n, "odn_poprz");
            if (!n.seek(Value(suite::branch_key() + prev))) {
                kom({kTitle,
                     "Nie znaleziono faktury zaliczkowej o odnos`niku: " + alltrim(prev) + "."},
                    5);
                w.ok = false;
            }
            continue;
        }
        const std::string opis = padr(db::field_text(n, "opis"), 65);
        const std::string dok = opis.substr(0, 3), nr = opis.substr(4, 50),
                          day = opis.substr(55, 10);
        const std::string sdata = day.substr(6, 4) + day.substr(3, 2) + day.substr(0, 2);
        // A chain paid for no order names none: there is no order to look up or to tell missing.
        if (alltrim(dok).empty()) return;
        d.set_order(1);
        if (!d.seek(Value(suite::branch_key() + dok))) {
            kom({"Brak dokumentu \"" + dok + "\" w vazie dokumento`w."}, 4);
            return;
        }
        if (T(d, "magazyn") != "7") {
            kom({"Dokument \"" + dok + "\" nie jest zamo`wieniem.",
                 "Plik XML do zaliczki nie mox`e byc` utworzony."},
                5);
            w.ok = false;
            return;
        }
        n.set_order(2);
        if (!n.seek(Value(suite::branch_key() + sdata + dok + nr))) {
            kom({"Brak w bazie zamo`wienia:",
                 alltrim(dok) + " " + alltrim(nr) + " " + dtoc(platform::stod(sdata))},
                5);
            return;
        }
        {
            // An order without lines gets no element (the schema wants at least one line).
            db::WorkArea& p = A("pozycje");
            db::KeepArea keep_p(&p, db::KeepArea::kOrderRecord);
            p.set_order(1);
            if (!p.seek(Value(suite::branch_key() + T(n, "odnosnik")))) {
                kom({"Brak pozycji zamo`wienia:", alltrim(T(n, "dokument")) + " " +
                                                      alltrim(T(n, "nr_dowodu")) + " " +
                                                      dtoc(F(n, "data_dok").date())},
                    5);
                return;
            }
        }
        const bool currency = r.kod_waluty != "PLN";
        if (currency) {
            const std::string own = upper_ascii(alltrim(T(n, "waluta")));
            if (own != r.kod_waluty) {
                kom({kTitle,
                     "Zamo`wienie " + alltrim(T(n, "dokument")) + " " + alltrim(T(n, "nr_dowodu")) +
                         " z dnia " + dtoc(F(n, "data_dok").date()),
                     "jest w walucie " + (own.empty() ? std::string("PLN") : own) +
                         ", a faktura w walucie " + r.kod_waluty + "."},
                    5);
                w.ok = false;
                return;
            }
        }
        w.node("Zamowienie");
        w.amount("WartoscZamowienia", currency ? N(n, "wal_wart") + N(n, "wal_vat")
                                               : N(n, "wartosc") + N(n, "kw_podatku"));
        if (w.ok) w.ok = zamwiersze(w, currency);
        w.up();
        return;
    }
}

bool write_tree(xml::TXML& x, Run& r) {
    Writer w{x};
    w.ok = x.CreateDocument("Faktura", "1.0", "UTF-8");
    if (w.ok)
        w.ok = x.AddAttributes(
            "Faktura",
            {{"xmlns", kNamespace},
             {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
             {"xmlns:tns", kNamespace},
             {"xsi:schemaLocation", std::string(kNamespace) + " " + kNamespace + "schemat.xsd"}});
    if (!w.ok || !x.ChildNode("Faktura")) return false;
    w.ok = xml_naglowek(w);
    if (w.ok) podmiot1(w, r.p1);
    if (w.ok) podmiot2(w, r.p2);
    if (w.ok && !r.p3.nazwa.empty()) podmiot3(w, r.p3);
    w.node("Fa");
    if (w.ok) xml_fa_pocz(w, r);
    if (w.ok) xml_p13_15(w, r);
    if (w.ok && (r.rodzaj == "ZAL" || r.rodzaj == "KOR_ZAL") && r.kurs > 0)
        w.field("KursWalutyZ", Value(r.kurs, 12, 6));
    if (w.ok) xml_adnotacje(w, r);
    w.raw("RodzajFaktury", r.rodzaj);
    if (w.ok && contains("KOR", r.rodzaj)) xml_korekta(w, r);
    if (r.fp == 1) w.raw("FP", "1");
    if (r.tp == 1) w.raw("TP", "1");
    for (const Advance& a : r.zaliczki) {
        w.node("FakturaZaliczkowa");
        if (alltrim(a.nr_ksef).empty()) {
            w.raw("NrKSeFZN", "1");
            w.text("NrFaZaliczkowej", a.numer);
        } else {
            w.raw("NrKSeFFaZaliczkowej", a.nr_ksef);
        }
        w.up();
    }
    if (w.ok && !r.rows.empty()) xml_wiersze(w, r.rows);
    if (w.ok && (!r.obciazenia.empty() || !r.odliczenia.empty())) xml_rozliczenie(w, r);
    if (w.ok) xml_platnosc(w, r);
    if (w.ok) wartrans(w);
    if (w.ok && (r.rodzaj == "ZAL" || r.rodzaj == "ROZ")) xml_zamow(w, r);
    if (w.ok) x.ParentNode();
    if (w.ok) xml_stopka(w, r);
    return w.ok;
}

}  // namespace

const std::string& last_written_file() {
    return g_last_file;
}

bool fb_fa_ksef(const std::string& odnosnik) {
    db::WorkArea& n = A("naglowek");
    db::WorkArea& d = A("dokument");
    const Value lin_23 = tk::savestatline();
    memvar::PrivateScope scope;
    scope.declare("os_panstwo", Value("  "));
    scope.declare("bylo_ini_oss", Value(false));
    n.set_order(3);
    if (!n.seek(Value(suite::branch_key() + odnosnik))) {
        kom({kTitle,
             "Brak dokumentu o odnos`niku " + alltrim(odnosnik) + " w bazie NAGLOWEK.dbf!"});
        tk::reststatline(lin_23);
        return false;
    }
    if (!F(n, "aktualny").as_log()) {
        kom({kTitle, doc_line(n), "Nie zostal` utworzony w module ZELMORAN!"});
        tk::reststatline(lin_23);
        return false;
    }
    d.set_order(1);
    if (!d.seek(Value(suite::branch_key() + T(n, "dokument")))) {
        kom({kTitle, "Brak dokumentu " + alltrim(T(n, "dokument")) + " w bazie DOKUMENT.dbf"});
        tk::reststatline(lin_23);
        return false;
    }
    const Value ok4 = tk::kom4(Value("tworzenie pliku XML..."));
    Run r;
    r.odnosnik = odnosnik;
    try {
        r.ok = gather(r);
        std::string short_name;
        if (r.ok) {
            db::WorkArea& pr = A("przeds");
            db::KeepArea keep(&pr, db::KeepArea::kOrderRecord);
            pr.set_order(1);
            if (pr.seek(Value(suite::przeds()))) {
                short_name = alltrim(T(pr, "skrot"));
            } else {
                kom({kTitle, "Nie znaleziono w bazie przedsie`biorstwa " + suite::przeds() + "!"});
                r.ok = false;
            }
        }
        // The run's name in the branch's e-invoice folder, "KS" + the time as hhmmss + ".INI",
        // one that no file there holds yet; the message of a header that cannot be marked
        // gives it.
        std::string plik_ini;
        if (r.ok) {
            const std::string katalog =
                fs::map_path(suite::przeds_path() + "KSEF_" + suite::zaklad());
            for (;;) {
                plik_ini = "KS" + strtran(time_hhmmss(), ":", "") + ".INI";
                if (!fs::file(fs::join(katalog, plik_ini))) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        std::string file, draft;
        if (r.ok) {
            const std::string folder = fs::map_path(suite::przeds_path() + "KSEF_XML\\Eksport");
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            // The file keeps the name it has always had (the kind code before the number), so
            // that a document's e-invoice written again replaces its earlier file in the folder.
            std::string name =
                kf_plik(short_name, r.p1_date, alltrim(T(n, "dokument")) + " " + r.p2_numer,
                        suite::zaklad(), odnosnik);
            // The header keeps the name whole (the printout and the deletion find the file by
            // it): a longer one, of a long document number, loses the end of its number; the
            // reference before the number keeps it the document's own.
            const size_t width = static_cast<size_t>(db::field_width(n, "plik_ksef"));
            if (name.size() > width) name = name.substr(0, width - 4) + ".xml";
            // The new file is written beside the document's file under a name of its own (one
            // the queue does not take) and checked there: only a file that passed takes the
            // document's name, in one step, so a refused one never stands in the good one's
            // place, and the header keeps naming the file that passed.
            xml::TXML x(folder, name + "." + std::to_string(::getpid()) + ".tmp");
            x.escape_ampersand_twice(true);
            r.ok = write_tree(x, r);
            if (r.ok) {
                draft = x.SciezkaPliku + x.NazwaPliku;
                file = x.SciezkaPliku + name;
                if (x.SaveFile()) {
                    obsl_spec(x.SciezkaPliku, x.NazwaPliku);
                } else {
                    kom({kTitle, "Nie zostal` zapisany plik XML:", name});
                    r.ok = false;
                }
            }
        }
        // The draft goes on every way out.
        struct DropDraft {
            const std::string& path;
            ~DropDraft() {
                if (!path.empty() && fs::file(path)) fs::e_filedelete(path);
            }
        } drop_draft{draft};
        if (r.ok && !draft.empty() && fs::file(draft)) {
            std::string where, plain;
            fs::split_path(file, where, plain);
            const int check = static_cast<int>(memvar::num("ksf_sprxsd", 2));
            if (check == 2 ||
                (check == 1 && tk::decyzja(true, Value("Sprawdzic` poprawnos`c` pliku XML?"), 0, 0,
                                           Value::array({Value("Plik: " + plain)}))))
                r.ok = ksef_xsd_runlink(draft);
            if (r.ok) {
                std::string data;
                r.ok = fs::readfile(draft, data) && fs::write_file_forced(file, data);
                if (!r.ok) kom({kTitle, "Nie zostal` zapisany plik XML:", plain});
            }
            if (r.ok) {
                if (db::AreaGuard g(n.number()); db::_rec_lock()) {
                    HeaderLock lock(n);
                    db::put_field(n, "plik_ksef", Value(plain));
                    n.table().flush_record();
                    lock.release();
                    g_last_file = file;
                    if (memvar::num("p_query", 3) == 3)
                        kom({"Zostal` utworzony plik XML:", plain,
                             "Plik jest gotowy do przesl`ania do KSeF."},
                            4);
                } else {
                    kom({"Plik " + plik_ini + " nie zostal` utworzony.",
                         "Informacja o jego utworzeniu nie zostal`a zapisana do bazy.",
                         "Nalex`y powto`rzyc` tworzenie pliku XML."});
                }
            }
        }
    } catch (...) {
        if (memvar::log("bylo_ini_oss")) suite::ini_stawki(1);
        tk::zwin(ok4);
        tk::reststatline(lin_23);
        throw;
    }
    if (memvar::log("bylo_ini_oss") && !suite::ini_stawki(1)) {
        kom({kTitle, doc_line(n), "Transakcja w procedurze unijnej (OSS).",
             "Bl`a`d powto`rnej inicjacji polskich stawekVAT."});
        r.ok = false;
    }
    tk::zwin(ok4);
    tk::reststatline(lin_23);
    return r.ok;
}

}  // namespace tax::ksef

namespace tax {

bool ks_rap_worek_real(const std::string& odnosnik);

bool ksef_rap_fa_built() {
    return true;
}

bool ksef_rap_fa(const std::string& cOdn) {
    const int area = db::areas().current_area();
    memvar::PrivateScope scope;
    scope.declare("jest_waluta", Value(false));
    const std::string folder = fs::map_path(suite::przeds_path() + "KSEF_" + suite::zaklad());
    if (!fs::isdir(folder)) fs::makedir(folder);
    if (!fs::isdir(folder)) {
        std::string shown = folder + "/";
        if (shown.size() > 70) shown = "..." + shown.substr(shown.size() - 67);
        ksef::kom({ksef::kTitle, "Nie utworzony katalog", shown,
                   "Dalsze dzial`anie programu niemox`liwe!"},
                  5);
        db::areas().select_area(area);
        return false;
    }
    bool result = true;
    {
        ksef::Tables t;
        const bool ready =
            t.need("NAGLOWEK", true) && t.need("POZYCJE", true) && t.need("DOKUMENT", true) &&
            t.need("STAN_MAG", true) && t.need("KONTRAHE", true) && t.need("PRZEDS", true) &&
            t.need("ZAKLAD", true) && t.need("ROZRACH", false) && t.need("PLATNOSC", false) &&
            t.need("WALUTY", false) && t.need("VAT", false);
        if (ready) {
            std::vector<std::unique_ptr<db::KeepArea>> keep;
            for (const char* alias :
                 {"naglowek", "vat", "pozycje", "dokument", "stan_mag", "kontrahe"})
                if (db::WorkArea* w = db::areas().find(alias))
                    keep.push_back(std::make_unique<db::KeepArea>(w, db::KeepArea::kOrderRecord));
            result = ksef::fb_fa_ksef(cOdn);
        } else {
            ksef::kom(
                {ksef::kTitle, "Nie mox`na otworzyc` baz potrzebnych do utworzenia pliku XML."});
            result = false;
        }
    }
    db::areas().select_area(area);
    return result;
}

// KS_RAP_WOREK: the entry from the document register, which keeps the customer table open and
// has not opened the settlement, currency and VAT tables; the run opens what is missing.
bool ks_rap_worek_real(const std::string& odnosnik) {
    return ksef_rap_fa(odnosnik);
}

namespace {
void ks_rap_worek_entry(const std::string& odnosnik) {
    ks_rap_worek_real(odnosnik);
}
}  // namespace

Seam<void(const std::string&)> ks_rap_worek{&ks_rap_worek_entry};

namespace {

const expr::Registrar reg_ksef_rap_fa("KSEF_RAP_FA", [](expr::Args& a) {
    return Value(ksef_rap_fa(a[0].as_str()));
});
const expr::Registrar reg_ks_rap_worek("KS_RAP_WOREK", [](expr::Args& a) {
    return Value(ks_rap_worek_real(a[0].as_str()));
});
const expr::Registrar reg_kf_vat_symb("KF_VAT_SYMB", [](expr::Args& a) {
    bool odwr = false;
    const std::string s = ksef::kf_vat_symb(a[0].as_str(), &odwr);
    if (a.size() > 1) a[1] = Value(odwr);
    return Value(s);
});

}  // namespace
}  // namespace tax

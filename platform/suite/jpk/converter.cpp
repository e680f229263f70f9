// JPK_RUNLINK: the converter from the closed work tables of a JPK run to the XML file of the
// official schema (JPK_FA(4), JPK_FA_RR(1), JPK_MAG(1)).
//
// The file is written as a stream, record by record, and checked against its schema as a
// stream too, so that neither the tables nor the file are ever held in memory whole. Only a
// file that conforms stays: any failure (a table that cannot be read, nothing to report, a
// header of another form variant, a file the schema refuses) is an entry of the run's error
// log naming what failed (for the schema, the element), the file is removed and the answer is
// false. The control sums of a file are the sums of the records written into it.
#include <cmath>
#include <cstdio>
#include <functional>
#include <unordered_map>

#include <unistd.h>

#include "platform/core/numfmt.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "platform/suite/jpk/jpk.h"
#include "platform/suite/ksef_schema.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/messages.h"
#include "platform/xml/xml.h"

namespace platform::suite::jpk {

namespace {

constexpr const char* kEtd2018 =
    "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2018/08/24/eD/DefinicjeTypy/";
constexpr const char* kEtd2016 =
    "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/";

std::string g_last_file;

// A closed work table read record by record; field positions are looked up once per name.
class Reader {
  public:
    Reader(const std::string& folder, const std::string& name) : name_(name) {
        const std::string path = fs::find_in_folder(folder, name + ".dbf");
        if (path.empty()) return;
        try {
            area_ = db::areas().open(path, "jpkc_" + name, {.exclusive = true, .read_only = true},
                                     0, false);
        } catch (const std::exception&) {
            area_ = 0;
        }
    }
    ~Reader() {
        if (area_) db::areas().close(area_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool open() const { return area_ != 0; }
    const std::string& name() const { return name_; }
    // Steps to the next record that is not deleted; false at the end.
    bool next() {
        db::WorkArea* w = db::areas().area(area_);
        if (!w) return false;
        const uint32_t n = w->table().record_count();
        while (++rec_ <= n) {
            w->go_to(rec_);
            if (!w->table().deleted()) return true;
        }
        return false;
    }
    Value get(const char* field) {
        db::WorkArea* w = db::areas().area(area_);
        auto it = index_.find(field);
        if (it == index_.end()) it = index_.emplace(field, db::field_at(*w, field)).first;
        return w->get(it->second);
    }
    std::string text(const char* field) {
        return text::to_utf8(alltrim(get(field).as_str()), text::data_codepage());
    }
    double num(const char* field) { return get(field).as_num(); }
    bool log(const char* field) { return get(field).as_log(false); }
    Date date(const char* field) {
        const Value v = get(field);
        return v.is_date() ? v.date() : Date{};
    }

  private:
    std::string name_;
    int area_ = 0;
    uint32_t rec_ = 0;
    std::unordered_map<const char*, int> index_;
};

std::string amount(double v) {
    std::string s = printf_number(std::round(v * 100) / 100, 'f', 2);
    if (s == "-0.00") s = "0.00";
    return s;
}

std::string quantity(double v) {
    std::string s = printf_number(v, 'f', 6);
    if (s.find_first_not_of("-0.") == std::string::npos) s = "0.000000";
    return s;
}

std::string date_text(Date d) {
    if (d.empty()) return "";
    const std::string s = dtos(d);
    return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2);
}

std::string flag(bool b) {
    return b ? "true" : "false";
}

// The writer of one file with the helpers the forms share.
class Out {
  public:
    explicit Out(const std::string& path) : w_(path) {}
    xml::StreamWriter& w() { return w_; }
    void start(const std::string& n) { w_.start(n); }
    void end() { w_.end(); }
    void field(const std::string& n, const std::string& t) { w_.field(n, t); }
    // Written only when not empty (the schemas' texts have at least one character).
    void opt(const std::string& n, const std::string& t) {
        if (!t.empty()) w_.field(n, t);
    }
    void money(const std::string& n, double v) { w_.field(n, amount(v)); }
    void opt_money(const std::string& n, double v) {
        if (std::round(v * 100) != 0) w_.field(n, amount(v));
    }
    bool close() { return w_.close(); }

  private:
    xml::StreamWriter w_;
};

struct Header {
    int celzloz = 1, wariant = 0;
    Date od, do_;
    std::string kodurz, datawytw, kodwal;
};

struct SubjectRec {
    std::string nip, nazwa, woj, powiat, gmina, ulica, nrdomu, nrlokalu, miejsc, kodpoczt;
};

bool read_header(const std::string& folder, Header& h, SubjectRec& s) {
    Reader n(folder, "JPKNAGL"), p(folder, "JPKPODM");
    if (!n.open() || !p.open() || !n.next() || !p.next()) return false;
    h.celzloz = static_cast<int>(n.num("CELZLOZ"));
    h.wariant = static_cast<int>(n.num("WARIANT"));
    h.od = n.date("DATAOD");
    h.do_ = n.date("DATADO");
    h.kodurz = n.text("KODUS");
    h.datawytw = n.text("DATAWYTW");
    h.kodwal = n.text("KODWAL");
    s.nip = p.text("NIP");
    s.nazwa = p.text("NAZWA");
    s.woj = p.text("WOJ");
    s.powiat = p.text("POWIAT");
    s.gmina = p.text("GMINA");
    s.ulica = p.text("ULICA");
    s.nrdomu = p.text("NRDOMU");
    s.nrlokalu = p.text("NRLOKALU");
    s.miejsc = p.text("MIEJSC");
    s.kodpoczt = p.text("KODPOCZT");
    return true;
}

// The address of the subject in the base types' namespace (prefix etd).
// The address of the subject; the forms of the 2016 definitions also name the post office,
// which is the town (the subject's data hold no other).
void adres(Out& o, const SubjectRec& s, bool poczta) {
    o.start("AdresPodmiotu");
    o.field("etd:KodKraju", "PL");
    o.field("etd:Wojewodztwo", s.woj);
    o.field("etd:Powiat", s.powiat);
    o.field("etd:Gmina", s.gmina);
    o.opt("etd:Ulica", s.ulica);
    o.field("etd:NrDomu", s.nrdomu);
    o.opt("etd:NrLokalu", s.nrlokalu);
    o.field("etd:Miejscowosc", s.miejsc);
    o.field("etd:KodPocztowy", s.kodpoczt);
    if (poczta) o.field("etd:Poczta", s.miejsc);
    o.end();
}

// The common head of every form: the root with its namespaces, the header and the subject.
// The parts in which the forms' heads differ: the default currency in the header, the
// subject's identity in the base types' namespace and the post office in its address.
struct HeadForm {
    bool waluta = false, etd_identity = false, poczta = false;
};

void head(Out& o, const char* ns, const char* etd, const Header& h, const SubjectRec& s,
          const char* kod, const char* system, const char* wersja, const std::string& wariant,
          HeadForm form) {
    o.start("JPK");
    o.w().attribute("xmlns", ns);
    o.w().attribute("xmlns:etd", etd);
    o.start("Naglowek");
    o.start("KodFormularza");
    o.w().attribute("kodSystemowy", system);
    o.w().attribute("wersjaSchemy", wersja);
    o.w().text(kod);
    o.end();
    o.field("WariantFormularza", wariant);
    o.field("CelZlozenia", std::to_string(h.celzloz));
    o.field("DataWytworzeniaJPK", h.datawytw);
    o.field("DataOd", date_text(h.od));
    o.field("DataDo", date_text(h.do_));
    if (form.waluta) o.field("DomyslnyKodWaluty", h.kodwal.empty() ? "PLN" : h.kodwal);
    o.field("KodUrzedu", h.kodurz);
    o.end();
    o.start("Podmiot1");
    o.start("IdentyfikatorPodmiotu");
    const std::string p = form.etd_identity ? "etd:" : "";
    o.field(p + "NIP", s.nip);
    o.field(p + "PelnaNazwa", s.nazwa);
    o.end();
    adres(o, s, form.poczta);
    o.end();
}

// ---- JPK_FA(4) -------------------------------------------------------------------------------

constexpr const char* kFaNs = "http://jpk.mf.gov.pl/wzor/2022/02/17/02171/";

// One invoice record of FAFAKTUR; its gross amount.
double fa_invoice(Out& o, Reader& f) {
    o.start("Faktura");
    const std::string waluta = f.text("KODWALUTY");
    o.field("KodWaluty", waluta.empty() ? "PLN" : waluta);
    o.field("P_1", date_text(f.date("P_1")));
    o.field("P_2A", f.text("P_2A"));
    o.opt("P_3A", f.text("P_3A"));
    o.opt("P_3B", f.text("P_3B"));
    o.field("P_3C", f.text("P_3C"));
    o.field("P_3D", f.text("P_3D"));
    o.opt("P_4A", f.text("P_4A"));
    o.opt("P_4B", f.text("P_4B"));
    o.opt("P_5A", f.text("P_5A"));
    o.opt("P_5B", f.text("P_5B"));
    o.opt("P_6", date_text(f.date("P_6")));
    // A rate group is written when it holds an amount; the VAT in PLN only with it.
    const char* groups[][3] = {{"P_13_1", "P_14_1", "P_14_1W"},
                               {"P_13_2", "P_14_2", "P_14_2W"},
                               {"P_13_3", "P_14_3", "P_14_3W"},
                               {"P_13_4", "P_14_4", "P_14_4W"}};
    for (const auto& g : groups) {
        const double net = f.num(g[0]), vat = f.num(g[1]);
        if (std::round(net * 100) == 0 && std::round(vat * 100) == 0) continue;
        o.money(g[0], net);
        o.money(g[1], vat);
        o.opt_money(g[2], f.num(g[2]));
    }
    if (std::round(f.num("P_13_5") * 100) != 0 || std::round(f.num("P_14_5") * 100) != 0) {
        o.money("P_13_5", f.num("P_13_5"));
        o.money("P_14_5", f.num("P_14_5"));
    }
    o.opt_money("P_13_6", f.num("P_13_6"));
    o.opt_money("P_13_7", f.num("P_13_7"));
    const double gross = f.num("P_15");
    o.money("P_15", gross);
    o.field("P_16", flag(f.log("P_16")));
    o.field("P_17", flag(f.log("P_17")));
    o.field("P_18", flag(f.log("P_18")));
    o.field("P_18A", flag(f.log("P_18A")));
    o.field("P_19", flag(f.log("P_19")));
    o.opt("P_19A", f.text("P_19A"));
    o.opt("P_19B", f.text("P_19B"));
    o.opt("P_19C", f.text("P_19C"));
    o.field("P_20", "false");
    o.field("P_21", "false");
    o.field("P_22", flag(f.log("P_22")));
    o.field("P_23", flag(f.log("P_23")));
    o.field("P_106E_2", flag(f.log("P_106E_2")));
    o.field("P_106E_3", flag(f.log("P_106E_3")));
    o.opt("P_106E_3A", f.text("P_106E_3A"));
    const std::string rodzaj = f.text("RODZAJFAKT");
    o.field("RodzajFaktury", rodzaj);
    if (rodzaj == "KOREKTA") {
        o.opt("PrzyczynaKorekty", f.text("PRZYCZKOR"));
        o.field("NrFaKorygowanej", f.text("NRFAKTKOR"));
        o.opt("OkresFaKorygowanej", f.text("OKRESFAKOR"));
    }
    o.opt("NrFaZaliczkowej", f.text("NRFAZAL"));
    o.end();
    return gross;
}

// One line record of FAWIERSZ; its net value.
double fa_line(Out& o, Reader& l) {
    o.start("FakturaWiersz");
    o.field("P_2B", l.text("P_2B"));
    o.opt("P_7", l.text("P_7"));
    o.opt("P_8A", l.text("P_8A"));
    o.field("P_8B", quantity(l.num("P_8B")));
    o.money("P_9A", l.num("P_9A"));
    o.money("P_9B", l.num("P_9B"));
    o.opt_money("P_10", l.num("P_10"));
    const double net = l.num("P_11");
    o.money("P_11", net);
    o.money("P_11A", l.num("P_11A"));
    o.opt("P_12", l.text("P_12"));
    o.opt("P_12_XII", l.text("P_12_XII"));
    o.end();
    return net;
}

// The orders behind advance invoices (ZAMOW and its lines ZAMWIER by record number).
void fa_orders(Out& o, const std::string& folder) {
    Reader z(folder, "ZAMOW");
    if (!z.open()) return;
    std::vector<std::pair<std::string, double>> orders;
    while (z.next()) orders.push_back({z.text("P_2AZ"), z.num("WART_ZAM")});
    if (orders.empty()) return;
    Reader w(folder, "ZAMWIER");
    struct Line {
        std::string p7, p8a, p12, p12xii;
        double p8b, p9a, netto, vat;
    };
    std::vector<std::vector<Line>> by_order(orders.size());
    while (w.open() && w.next()) {
        const size_t k = static_cast<size_t>(w.num("NR_REK_ZAM"));
        if (k < 1 || k > orders.size()) continue;
        by_order[k - 1].push_back({w.text("P_7Z"), w.text("P_8AZ"), w.text("P_12Z"),
                                   w.text("P_12Z_XII"), w.num("P_8BZ"), w.num("P_9AZ"),
                                   w.num("P_11NettoZ"), w.num("P_11VatZ")});
    }
    double sum = 0;
    for (size_t i = 0; i < orders.size(); ++i) {
        o.start("Zamowienie");
        o.field("P_2AZ", orders[i].first);
        o.money("WartoscZamowienia", orders[i].second);
        sum += orders[i].second;
        for (const Line& l : by_order[i]) {
            o.start("ZamowienieWiersz");
            o.opt("P_7Z", l.p7);
            o.opt("P_8AZ", l.p8a);
            o.field("P_8BZ", quantity(l.p8b));
            o.money("P_9AZ", l.p9a);
            o.money("P_11NettoZ", l.netto);
            o.money("P_11VatZ", l.vat);
            o.opt("P_12Z", l.p12);
            o.opt("P_12Z_XII", l.p12xii);
            o.end();
        }
        o.end();
    }
    o.start("ZamowienieCtrl");
    o.field("LiczbaZamowien", std::to_string(orders.size()));
    o.money("WartoscZamowien", sum);
    o.end();
}

// Writes the file; "" when done, else what failed.
std::string write_fa(const std::string& folder, const std::string& path,
                     const std::string& shown, const Header& h,
                     const SubjectRec& s) {
    if (h.wariant != 4)
        return "Wariant formularza " + std::to_string(h.wariant) +
               " nie jest obsl`ugiwany; plik JPK_FA jest tworzony w wariancie 4 (JPK_FA(4)).";
    Reader f(folder, "FAFAKTUR"), l(folder, "FAWIERSZ");
    if (!f.open()) return "Bl`a`d otwarcia bazy FAFAKTUR.";
    if (!l.open()) return "Bl`a`d otwarcia bazy FAWIERSZ.";
    Out o(path);
    head(o, kFaNs, kEtd2018, h, s, "JPK_FA", "JPK_FA (4)", "1-0", "4", {});
    long invoices = 0;
    double gross = 0;
    while (f.next()) {
        gross += fa_invoice(o, f);
        ++invoices;
    }
    if (invoices == 0) return "";
    o.start("FakturaCtrl");
    o.field("LiczbaFaktur", std::to_string(invoices));
    o.money("WartoscFaktur", gross);
    o.end();
    long lines = 0;
    double net = 0;
    while (l.next()) {
        net += fa_line(o, l);
        ++lines;
    }
    o.start("FakturaWierszCtrl");
    o.field("LiczbaWierszyFaktur", std::to_string(lines));
    o.money("WartoscWierszyFaktur", net);
    o.end();
    fa_orders(o, folder);
    if (!o.close()) return "Bl`a`d zapisu pliku " + shown;
    return "";
}

// ---- JPK_FA_RR(1) -----------------------------------------------------------------------------

constexpr const char* kRrNs = "http://jpk.mf.gov.pl/wzor/2019/08/12/08121/";

// A qualified electronic signature as the memo of an invoice record holds it: three lines, the
// certificate's serial number, its issuer and its holder. False when any of them is missing.
bool rr_signature(Out& o, const std::string& element, const std::string& memo) {
    std::vector<std::string> parts;
    std::string line;
    for (char c : memo + "\n") {
        if (c == '\r') continue;
        if (c == '\n') {
            line = alltrim(line);
            if (!line.empty()) parts.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (parts.size() < 3) return false;
    o.start(element);
    o.field("NumerSeryjny", parts[0]);
    o.field("Wystawca", parts[1]);
    o.field("Posiadacz", parts[2]);
    o.end();
    return true;
}

// One invoice record of RRFAKTUR; its amount due. `unsigned_nr` gets the invoice's number when
// it carries no signature data (the file cannot go without them).
double rr_invoice(Out& o, Reader& f, std::string& unsigned_nr) {
    o.start("FakturaRR");
    o.w().attribute("typ", "G");
    o.field("P_1A", f.text("P_1A"));
    o.field("P_1B", f.text("P_1B"));
    o.field("P_1C", f.text("P_1C"));
    o.field("P_1D", f.text("P_1D"));
    o.field("P_2A", f.text("P_2A"));
    o.field("P_2B", f.text("P_2B"));
    const std::string number = f.text("P_4C1");
    const bool signed_a = rr_signature(o, "P_3A", f.text("P_3A"));
    const bool signed_b = signed_a && rr_signature(o, "P_3B", f.text("P_3B"));
    if (!signed_b && unsigned_nr.empty()) unsigned_nr = number;
    // A purchase saved without its day was made on the document's date.
    const Date bought = f.date("P_4A").empty() ? f.date("P_4B") : f.date("P_4A");
    o.field("P_4A", date_text(bought));
    o.field("P_4B", date_text(f.date("P_4B")));
    o.field("P_4C1", number);
    o.money("P_11_1", f.num("P_11_1"));
    o.money("P_11_2", f.num("P_11_2"));
    const double due = f.num("P_12_1");
    o.money("P_12_1", due);
    o.field("P_12_2", f.text("P_12_2"));
    o.field("P_116_3", flag(f.log("P_116_3")));
    const std::string rodzaj = f.text("RODZFA");
    o.field("RodzajFaktury", rodzaj);
    if (rodzaj == "KOREKTA_RR") {
        o.field("PrzyczynaKorekty", f.text("PRZYCZKOR"));
        o.field("NrFaKorygowanej", f.text("NRKORYG"));
    }
    o.end();
    return due;
}

// One line record of RRWIERSZ; its net value.
double rr_line(Out& o, Reader& l) {
    o.start("FakturaRRWiersz");
    o.w().attribute("typ", "G");
    o.field("P_4C2", l.text("P_4C2"));
    o.field("P_5", l.text("P_5"));
    o.field("P_6A", l.text("P_6A"));
    o.field("P_6B", quantity(l.num("P_6B")));
    o.field("P_6C", l.text("P_6C"));
    o.money("P_7", l.num("P_7"));
    const double net = l.num("P_8");
    o.money("P_8", net);
    o.money("P_9", l.num("P_9"));
    o.money("P_10", l.num("P_10"));
    o.end();
    return net;
}

std::string write_rr(const std::string& folder, const std::string& path,
                     const std::string& shown, const Header& h,
                     const SubjectRec& s) {
    Reader f(folder, "RRFAKTUR"), l(folder, "RRWIERSZ");
    if (!f.open()) return "Bl`a`d otwarcia bazy RRFAKTUR.";
    if (!l.open()) return "Bl`a`d otwarcia bazy RRWIERSZ.";
    Out o(path);
    head(o, kRrNs, kEtd2018, h, s, "JPK_FA_RR", "JPK_FA_RR (1)", "1-0", "1", {true, true, false});
    long invoices = 0;
    double due = 0;
    std::string unsigned_nr;
    while (f.next()) {
        due += rr_invoice(o, f, unsigned_nr);
        ++invoices;
    }
    if (invoices == 0) return "";
    o.start("FakturaRRCtrl");
    o.field("LiczbaFakturRR", std::to_string(invoices));
    o.money("WartoscFakturRR", due);
    o.end();
    long lines = 0;
    double net = 0;
    while (l.next()) {
        net += rr_line(o, l);
        ++lines;
    }
    o.start("FakturaRRWierszCtrl");
    o.field("LiczbaWierszyFakturRR", std::to_string(lines));
    o.money("WartoscWierszyFakturRR", net);
    o.end();
    if (!o.close()) return "Bl`a`d zapisu pliku " + shown;
    if (!unsigned_nr.empty())
        return "Faktura RR " + text::from_utf8(unsigned_nr, text::data_codepage()) +
               ": brak danych kwalifikowanego podpisu elektronicznego dostawcy i nabywcy "
               "(P_3A, P_3B), kto`rych wymaga plik JPK_FA_RR.";
    return "";
}

// ---- JPK_MAG(1) ------------------------------------------------------------------------------

constexpr const char* kMagNs = "http://jpk.mf.gov.pl/wzor/2016/03/09/03093/";

// One kind of warehouse documents (PZ, WZ, RW or MM): its value records, each followed by its lines
// (linked by the document number), and the control sums of the values written.
struct MagKind {
    const char* kind;                  // "PZ", "WZ", "RW"
    const char *vals, *lines;          // work tables
    const char* number;                // number field in both tables
    const char *date, *value, *date2;  // value record fields
    const char *who, *who_el;          // counterparty field and element (none for RW)
    const char *fa_nr, *fa_date;       // foreign document (PZ, WZ)
    const char *from, *to;             // RW
    const char *qty, *qty_el, *price, *line_value;
};

std::string mag_kind(Out& o, const std::string& folder, const MagKind& k) {
    Reader v(folder, k.vals), l(folder, k.lines);
    if (!v.open()) return std::string("Bl`a`d otwarcia bazy ") + k.vals + ".";
    if (!l.open()) return std::string("Bl`a`d otwarcia bazy ") + k.lines + ".";
    const std::string K = k.kind;
    long count = 0;
    double sum = 0;
    bool started = false;
    // The schema lists every document's values first, then every line.
    while (v.next()) {
        if (!started) {
            o.start(K);
            started = true;
        }
        o.start(K + "Wartosc");
        o.field("Numer" + K, v.text(k.number));
        o.field("Data" + K, date_text(v.date(k.date)));
        o.money("Wartosc" + K, v.num(k.value));
        o.field(std::string(K == "PZ" ? "DataOtrzymania" : "DataWydania") + K,
                date_text(v.date(k.date2)));
        if (k.who) o.field(k.who_el, v.text(k.who));
        if (k.fa_nr) {
            o.opt("NumerFa" + K, v.text(k.fa_nr));
            o.opt("DataFa" + K, date_text(v.date(k.fa_date)));
        }
        if (k.from) {
            o.opt("Skad" + K, v.text(k.from));
            o.opt("Dokad" + K, v.text(k.to));
        }
        o.end();
        ++count;
        sum += v.num(k.value);
    }
    while (started && l.next()) {
        o.start(K + "Wiersz");
        o.field("Numer2" + K, l.text(k.number));
        o.opt("KodTowaru" + K, l.text("KODTOWARU"));
        o.field("NazwaTowaru" + K, l.text("NAZWATOWAR"));
        o.field(std::string(k.qty_el) + K, quantity(l.num(k.qty)));
        o.field("JednostkaMiary" + K, l.text("JEDNMIARY"));
        o.field("CenaJedn" + K, amount(l.num(k.price)));
        o.field("WartoscPozycji" + K, amount(l.num(k.line_value)));
        o.end();
    }
    if (!started) return "";
    o.start(K + "Ctrl");
    o.field("Liczba" + K, std::to_string(count));
    o.money("Suma" + K, sum);
    o.end();
    o.end();
    return "";
}

std::string write_mag(const std::string& folder, const std::string& path,
                     const std::string& shown, const Header& h,
                      const SubjectRec& s) {
    Reader m(folder, "MAMAGAZ");
    if (!m.open()) return "Bl`a`d otwarcia bazy MAMAGAZ.";
    Out o(path);
    head(o, kMagNs, kEtd2016, h, s, "JPK_MAG", "JPK_MAG (1)", "1-0", "1", {true, true, true});
    o.field("Magazyn", m.next() ? m.text("MAGAZYN") : std::string());
    const MagKind kinds[] = {
        {"PZ", "MAPZWART", "MAPZWIER", "NUMERPZ", "DATAPZ", "WARTOSCPZ", "DATAOTRZPZ", "DOSTAWCA",
         "Dostawca", "NUMERFAPZ", "DATAFAPZ", nullptr, nullptr, "ILOSCPRPZ", "IloscPrzyjeta",
         "CENAJEDNPZ", "WARTPOZPZ"},
        {"WZ", "MAWZWART", "MAWZWIER", "NUMERWZ", "DATAWZ", "WARTOSCWZ", "DATAWYDWZ", "ODBIORCAWZ",
         "OdbiorcaWZ", "NUMERFAWZ", "DATAFAWZ", nullptr, nullptr, "ILOSCWYD", "IloscWydana",
         "CENAJEDNWZ", "WARTPOZWZ"},
        {"RW", "MARWWART", "MARWWIER", "NUMERRW", "DATARW", "WARTOSCRW", "DATAWYDRW", nullptr,
         nullptr, nullptr, nullptr, "SKADRW", "DOKADRW", "ILOSCWYD", "IloscWydana", "CENAJEDNRW",
         "WARTPOZRW"},
        {"MM", "MAMMWART", "MAMMWIER", "NUMERMM", "DATAMM", "WARTOSCMM", "DATAWYDMM", nullptr,
         nullptr, nullptr, nullptr, "SKADMM", "DOKADMM", "ILOSCWYD", "IloscWydana", "CENAJEDNMM",
         "WARTPOZMM"},
    };
    for (const MagKind& k : kinds) {
        const std::string why = mag_kind(o, folder, k);
        if (!why.empty()) {
            o.close();
            return why;
        }
    }
    if (!o.close()) return "Bl`a`d zapisu pliku " + shown;
    return "";
}

// libxml2's messages name an element as '{namespace}Name': the name alone is said.
std::string plain_error(std::string e) {
    for (size_t a; (a = e.find('{')) != std::string::npos;) {
        const size_t b = e.find('}', a);
        if (b == std::string::npos) break;
        e.erase(a, b - a + 1);
    }
    return e;
}

}  // namespace

std::string schema_source() {
    return ksef_schema_source();
}

const std::string& last_jpk_file() {
    return g_last_file;
}

bool jpk_runlink(const std::string& name, const std::vector<std::string>& params) {
    g_last_file.clear();
    const std::string folder = fs::map_path(params.empty() ? std::string() : params[0]);
    const std::string label = params.size() > 5 ? alltrim(params[5]) : std::string();
    const std::string log_file = fs::join(folder, name + ".err");
    auto fail = [&](const std::vector<std::string>& lines) {
        append_to_log(log_file, lines);
        tk::kom3(Value::array({Value("Plik " + name + " nie zostal` utworzony."),
                               Value("Przyczyna w raporcie bl`e`do`w " + name + ".err")}),
                 0, 0, 5);
        return false;
    };
    Header h;
    SubjectRec s;
    if (!read_header(folder, h, s))
        return fail({"Bl`a`d odczytu nagl`o`wka lub danych podmiotu (JPKNAGL, JPKPODM)."});
    // The work folder is the branch's own; a folder named in p_jpkkat may collect the files of
    // every enterprise and branch, so there the name carries both codes and one branch's run
    // never replaces another's file of the period.
    const std::string named = alltrim(memvar::text("p_jpkkat"));
    const std::string out_folder = named.empty() ? folder : fs::map_path(named);
    const std::string owner =
        named.empty() ? std::string()
                      : code_for_file(przeds()) + "_" + code_for_file(zaklad()) + "_";
    const std::string path = fs::join(out_folder, name + "_" + owner + label + ".xml");
    // The file is made beside its name and takes the name only whole, checked and forced to
    // the disk: a refused or broken run leaves the file an earlier run made of the period as
    // it was.
    struct Scratch {
        std::string path;
        ~Scratch() {
            if (fs::file(path)) fs::ferase(path);
        }
    } scratch{path + "." + std::to_string(::getpid()) + ".tmp"};
    const std::string& work = scratch.path;
    std::string schema;
    std::string why;
    bool empty = false;
    if (name == "JPK_FA") {
        schema = "Schemat_JPK_FA(4)_v1-0.xsd";
        why = write_fa(folder, work, fs::shown_path(path), h, s);
        if (why.empty()) {
            Reader f(folder, "FAFAKTUR");
            empty = !f.next();
        }
    } else if (name == "JPK_RR") {
        schema = "Schemat_JPK_FA_RR(1)_v1-0.xsd";
        why = write_rr(folder, work, fs::shown_path(path), h, s);
        if (why.empty()) {
            Reader f(folder, "RRFAKTUR");
            empty = !f.next();
        }
    } else if (name == "JPK_MAG") {
        schema = "Schemat_JPK_MAG(1)_v1-0.xsd";
        why = write_mag(folder, work, fs::shown_path(path), h, s);
    } else {
        why = "Konwersja pliku " + name + " nie jest doste`pna.";
    }
    if (empty) {
        append_to_log(log_file, {"Brak dokumento`w do wykazania w okresie."});
        tk::kom3(Value("Brak dokumento`w do wykazania w podanym okresie."), 0, 0, 5);
        return false;
    }
    if (!why.empty()) return fail({why});
    const std::string source = schema_source();
    const xml::Validation v = xml::validate_file_streamed(
        work, fs::join(fs::join(source, "jpk"), schema), fs::join(source, "catalog.xml"));
    if (!v.valid) {
        std::vector<std::string> lines{
            v.schema_loaded ? "Plik " + name + " niezgodny ze schematem " + schema + ":"
                            : "Brak schematu " + schema + ":"};
        const size_t shown = std::min<size_t>(v.errors.size(), 20);
        for (size_t i = 0; i < shown; ++i)
            lines.push_back(" " + text::from_utf8(plain_error(v.errors[i]), text::data_codepage()));
        if (v.errors.size() > shown)
            lines.push_back(" ... i " + std::to_string(v.errors.size() - shown) + " dalszych");
        return fail(lines);
    }
    if (fs::copyfile(work, path) != 0) return fail({"Bl`a`d zapisu pliku " + fs::shown_path(path)});
    g_last_file = path;
    tk::kom3(Value::array({Value("Utworzono plik " + name + ":"), Value(fs::shown_path(path))}), 0,
             0, 5);
    return true;
}

}  // namespace platform::suite::jpk

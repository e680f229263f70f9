// The lines of a received e-invoice taken into a goods receipt (TPOZYKSEF): the station's own
// work table "<process>ksf" (POZYKSEF) filled from the FaWiersz elements of the file in the
// import folder, the browse in which the operator assigns goods to every line, and the copy of
// the lines into the editor's TYMCZAS with a stock lot (analytic record) for each goods, price
// and warehouse that lacks one.
//
// The work table exists only between ZrobTmp and Destroy; Destroy runs on every way out of the
// editor's call (tpozyksef_shpozy), an exception included.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>

#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/operators.h"
#include "platform/suite/schema.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "platform/xml/xml.h"
#include "tax/ksef_shared.h"
#include "tax/ksef_viewer.h"
#include "tax/ksef_writer/ksef_writer.h"
#include "tax/pozyksef/pozyksef.h"
#include "tax/tax.h"

using namespace platform;
using namespace platform::term;

namespace tax::pozyksef {

std::string invoice_symbol(const std::string& stawka) {
    const std::string code = alltrim(stawka);
    // The codes the program's own e-invoices carry besides the short ones: the zero rates
    // ("0 KR", "0 WDT", "0 EX") are the zero rate, and the not-taxable "np I" and "np II"
    // (written for K, P and Q) are K, the not-taxable rate.
    if (code.rfind("0 ", 0) == 0) return ksef::kf_vat_symb("0");
    if (code == "np I" || code == "np II") return ksef::kf_vat_symb("np");
    return ksef::kf_vat_symb(code);
}

double line_net(db::WorkArea& p) {
    if (const int i = p.field_index("wartosc"); i >= 0 && p.get(i).as_num() != 0)
        return p.get(i).as_num();
    return e_round(db::field_num(p, "cena") * db::field_num(p, "ilosc"), 2);
}

namespace {

std::string pm(const std::string& t) {
    return text::_p(t);
}

db::WorkArea* lines_area() {
    return db::areas().find("pozyksef");
}

double line_vat(db::WorkArea& p) {
    const std::string symbol = invoice_symbol(db::field_text(p, "stawka"));
    return e_round(line_net(p) * suite::getprocptu(Value(symbol)) / 100, 2);
}

// The lots (analytic records of STAN_MAG) the last copy added, by record number: given back
// when the document they were made for is not saved.
std::vector<uint32_t>& added_lots() {
    static std::vector<uint32_t> lots;
    return lots;
}

}  // namespace

double stpod(const std::string& cStawka) {
    const std::string s = alltrim(cStawka);
    if (s.empty() || std::string("23,22,8,7,5,4,3,").find(s + ",") == std::string::npos) return 0;
    return val(s);
}

TPOZYKSEF::TPOZYKSEF(const std::string& cPlik) : Plik(cPlik) {}

TPOZYKSEF::~TPOZYKSEF() {
    try {
        Destroy();
    } catch (...) {
        // The work table is the station's own; a leftover is removed by the next ZrobTmp.
    }
}

bool TPOZYKSEF::ZrobTmp() {
    const int current = db::areas().current_area();
    NazwaBazy = fs::nazwa_procesu() + "ksf";
    bool result = false;
    const std::string folder = std::filesystem::current_path().string();
    const suite::TableSchema* s = suite::find_schema("POZYKSEF");
    const std::string dbf = fs::join(folder, NazwaBazy + ".dbf");
    const std::string cdx = fs::join(folder, NazwaBazy + ".cdx");
    fs::e_filedelete(dbf);
    fs::e_filedelete(cdx);
    bool created = false;
    if (s) {
        // Made as POZYKSEF (its key names that alias) in a folder of its own, then given the
        // process's name.
        const std::string tmp = fs::join(folder, NazwaBazy + ".tmp");
        std::error_code ec;
        std::filesystem::remove_all(tmp, ec);
        try {
            std::filesystem::create_directory(tmp);
            suite::create_table(tmp, *s);
            std::filesystem::rename(fs::join(tmp, "POZYKSEF.dbf"), dbf);
            std::filesystem::rename(fs::join(tmp, "POZYKSEF.cdx"), cdx);
            created = true;
        } catch (const std::exception&) {
            fs::e_filedelete(dbf);
            fs::e_filedelete(cdx);
            created = false;
        }
        std::filesystem::remove_all(tmp, ec);
    }
    if (created) {
        if (!db::_open_local(folder, NazwaBazy + ".dbf", "POZYKSEF", "E")) {
            tk::kom3(
                Value::array({Value(pm("Bl`a`d otwarcia bazy pozycji dokumentu KSeF: POZYKSEF.")),
                              Value(pm("Wprowadzanie pozycji dokumentu jest niemox`liwe"))}),
                0, 0, 5);
        } else if (db::WorkArea* p = lines_area(); p && p->set_order(1)) {
            result = true;
        } else {
            tk::kom3(
                Value::array({Value(pm("Bl`a`d tworzenia indeksu bazy pozycji dokumentu KSeF")),
                              Value(pm("Wprowadzanie pozycji dokumentu jest niemox`liwe!"))}),
                0, 0, 5);
            db::_close_local("POZYKSEF");
        }
        if (!result) {
            fs::e_filedelete(dbf);
            fs::e_filedelete(cdx);
        }
    }
    db::areas().select_area(current);
    if (!result) NazwaBazy.clear();
    return result;
}

bool TPOZYKSEF::Destroy() {
    if (!NazwaBazy.empty()) {
        if (lines_area()) db::_close_local("POZYKSEF");
        const std::string folder = std::filesystem::current_path().string();
        fs::e_filedelete(fs::join(folder, NazwaBazy + ".dbf"));
        fs::e_filedelete(fs::join(folder, NazwaBazy + ".cdx"));
    }
    Plik.clear();
    return true;
}

bool TPOZYKSEF::OdczytajXML(const std::string& cPlik) {
    if (!cPlik.empty()) Plik = cPlik;
    suma_wart = 0;
    _kw_podatku = 0;
    if (NazwaBazy.empty() || !lines_area()) {
        tk::kom3(Value::array({Value("Nieotwarta baza POZYKSEF.dbf"),
                               Value(pm("Pozycje dokumentu nie be`da` skopiowane."))}),
                 0, 0, 5);
        return false;
    }
    db::WorkArea* sm = db::areas().find("stan_mag");
    Value saved;
    if (sm) db::zap_obszar(saved, "STAN_MAG", 9);
    struct Restore {
        Value& s;
        ~Restore() {
            if (!s.is_nil()) db::odtw_obszar(s);
        }
    } restore{saved};
    // A file refused is named with the reason; none of its lines is taken.
    auto refuse = [&](const std::string& why, const std::string& detail = {}) {
        Array lines;
        lines.reserve(3);
        lines.emplace_back(pm("Pozycji pliku " + Plik + " nie odczytano:"));
        lines.emplace_back(pm(why));
        if (!detail.empty()) lines.emplace_back(pm(detail));
        tk::kom3(Value::array(std::move(lines)), 0, 0, 7);
        return false;
    };
    std::string reason, detail;
    auto doc = ksef_files::read_fa3_file(ksef_files::import_folder() + Plik, reason, &detail);
    if (!doc) return refuse(reason, detail);
    const xml::Node fa = doc->root().child("Fa");
    if (doc->root().name() != "Faktura" || !fa) return refuse("to nie jest e-faktura.");
    const std::vector<xml::Node> rows = fa.children("FaWiersz");
    if (rows.empty()) return true;
    // A foreign-currency invoice is taken in złoty: each price and value at the line's rate
    // (KursWaluty), else the invoice's (KursWalutyZ); without a rate nothing is copied.
    const std::string waluta = upper_ascii(alltrim(fa.child_text("KodWaluty").value_or("PLN")));
    const bool foreign = !waluta.empty() && waluta != "PLN";
    const double kurs_z = val(fa.child_text("KursWalutyZ").value_or(""));
    db::WorkArea& p = *lines_area();
    // Every line is checked before the first is written: its texts whole in the data code page,
    // its quantity within its field. A text longer than its field is kept cut to it.
    {
        const int quantity_places =
            p.table().fields()[static_cast<size_t>(db::field_at(p, "ilosc"))].decimals;
        int n = 0;
        for (const xml::Node& w : rows) {
            ++n;
            const std::string at = " w pozycji " + std::to_string(n);
            const auto nr = w.child_text("NrWierszaFa");
            if (!nr) return refuse("brak elementu NrWierszaFa" + at + ".");
            if (alltrim(*nr).size() > 5) return refuse("numer wiersza " + *nr + at + " za dux`y.");
            const struct {
                const char* element;
                const char* field;
            } texts[] = {{"P_7", "nazwa"},   {"Indeks", "indeks"}, {"GTIN", "gtin"},
                         {"PKWiU", "pkwiu"}, {"P_8A", "miara"},    {"P_12", "stawka"},
                         {"GTU", "gtu"}};
            for (const auto& t : texts) {
                const auto whole = ksef_files::received_text(w.child_text(t.element).value_or(""));
                if (!whole)
                    return refuse("znak spoza strony kodowej danych w " + std::string(t.element) +
                                  at + ".");
            }
            const std::string q = alltrim(w.child_text("P_8B").value_or(""));
            if (q.substr(0, q.find('.')).size() > 7)
                return refuse("ilos`c` " + q + at + " za dux`a dla pozycji.");
            // The quantity, prices and values are plain decimals, never below zero, with no more
            // places than the line's fields keep (a value of 0.000001 would be a line of 0.00):
            // a receipt takes no line that the invoice does not give as an amount.
            const struct {
                const char* element;
                const char* what;
                size_t places;
            } numbers[] = {{"P_8B", "ilos`c`", static_cast<size_t>(quantity_places)},
                           {"P_9A", "cena netto", 8},
                           {"P_9B", "cena brutto", 8},
                           {"P_10", "upust", 2},
                           {"P_11", "wartos`c` netto", 2},
                           {"P_11A", "wartos`c` brutto", 2}};
            for (const auto& e : numbers) {
                const std::optional<std::string> raw = w.child_text(e.element);
                if (!raw) continue;
                const std::string v = alltrim(*raw);
                double x = 0;
                const size_t point = v.find('.');
                const bool number = parse_plain_decimal(v, x) && std::isfinite(x);
                if (!number)
                    return refuse(std::string(e.what) + " " + e.element + " \"" + v + "\"" + at +
                                  " nie jest liczba`.");
                if (x < 0)
                    return refuse(std::string(e.what) + " " + e.element + " " + v + at +
                                  " ponix`ej zera.");
                // A price of some value that the line's two places turn into nothing.
                if (x > 0 && e.places == 8 && e_round(x, 2) == 0)
                    return refuse(std::string(e.what) + " " + e.element + " " + v + at +
                                  " mniejsza nix` grosz.");
                if (point != std::string::npos && v.size() - point - 1 > e.places)
                    return refuse(std::string(e.what) + " " + e.element + " " + v + at +
                                  " ma wie`cej nix` " + std::to_string(e.places) +
                                  " miejsc po kropce.");
            }
        }
    }
    tk::WindowGuard note(tk::kom4(Value(pm("kopiowanie pozycji dokumentu do bazy..."))));
    tk::WindowGuard bar(tk::initprogres());
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    int i = 0;
    for (const xml::Node& w : rows) {
        tk::goprogres(++i, static_cast<double>(rows.size()));
        const auto nr = w.child_text("NrWierszaFa");
        if (!nr) {
            tk::kom3(Value(pm("Brak elementu NrWierszaFa w pozycji ") + std::to_string(i)), 0, 0,
                     7);
            return false;
        }
        auto text = [&](const char* e) { return w.child_text(e).value_or(""); };
        double kurs = 1;
        if (foreign) {
            kurs = val(text("KursWaluty"));
            if (kurs <= 0) kurs = kurs_z;
            if (kurs <= 0) {
                tk::kom3(Value::array(
                             {Value(pm("Faktura w walucie " + waluta +
                                       " nie podaje kursu waluty (pozycja " + alltrim(*nr) + ").")),
                              Value(pm("Pozycje dokumentu nie be`da` skopiowane."))}),
                         0, 0, 5);
                return false;
            }
        }
        db::AreaGuard g(p.number());
        if (!p.append_blank()) return false;
        // A text is kept cut to its field.
        auto put_text = [&](const char* field, const std::string& v) {
            const int at = db::field_at(p, field);
            const size_t width =
                static_cast<size_t>(p.table().fields()[static_cast<size_t>(at)].length);
            db::put_field(p, field, Value(v.substr(0, width)));
        };
        db::put_field(p, "nr_wiersza", Value(val(*nr), 5, 0));
        put_text("nazwa", ksef::konwutf2std(text("P_7")));
        put_text("indeks", ksef::konwutf2std(text("Indeks")));
        put_text("gtin", text("GTIN"));
        put_text("pkwiu", text("PKWiU"));
        put_text("miara", ksef::konwutf2std(text("P_8A")));
        const std::string q = text("P_8B");
        const double ilosc = q.empty() ? 0 : val(q);
        db::put_field(p, "ilosc", Value(ilosc, 13, 5));
        put_text("stawka", text("P_12"));
        // Price: by the discount rule first, then the unit prices.
        const double qs = db::field_num(p, "ilosc");
        const double r = stpod(text("P_12"));
        const bool has_rate = !alltrim(text("P_12")).empty();
        auto net_of = [r](double g) { return g - e_round(g * r / (100 + r), 2); };
        std::optional<double> cena;
        if (val(text("P_10")) > 0) {
            const double p11 = val(text("P_11")), p11a = val(text("P_11A"));
            if (p11 != 0 && qs != 0) {
                cena = e_round(p11 / qs, 2);
            } else if (p11a != 0 && qs != 0 && has_rate) {
                cena = net_of(e_round(p11a / qs, 2));
            } else if (qs != 0 && e_round(val(text("P_9A")) * qs, 2) != 0) {
                cena = e_round(e_round(val(text("P_9A")) * qs, 2) / qs, 2);
            } else if (qs != 0 && e_round(val(text("P_9B")) * qs, 2) != 0 && has_rate) {
                cena = net_of(e_round(e_round(val(text("P_9B")) * qs, 2) / qs, 2));
            }
        }
        if (!cena) {
            if (!alltrim(text("P_9A")).empty())
                cena = val(text("P_9A"));
            else if (!alltrim(text("P_9B")).empty())
                cena = net_of(val(text("P_9B")));
        }
        // A line that gives its value but no unit price is priced from its value as under a
        // discount: at 0 its stock lot would be valued at nothing while the receipt carries
        // the value.
        if (!cena && qs != 0) {
            const double p11 = val(text("P_11")), p11a = val(text("P_11A"));
            if (p11 != 0)
                cena = e_round(p11 / qs, 2);
            else if (p11a != 0 && has_rate)
                cena = net_of(e_round(p11a / qs, 2));
        }
        db::put_field(p, "cena", Value(e_round(cena.value_or(0) * kurs, 2), 13, 2));
        // The line's value is the invoice's (its net value, else its price as given times the
        // quantity), not the price rounded to the grosz times the quantity: 1000 at 0.045 is
        // 45.00, in złoty as in a currency.
        if (p.field_index("wartosc") >= 0) {
            const double p11 = val(text("P_11"));
            const double net = p11 != 0 ? p11 : e_round(cena.value_or(0) * qs, 2);
            db::put_field(p, "wartosc", Value(e_round(net * kurs, 2), 15, 2));
        }
        if (!alltrim(text("GTU")).empty()) put_text("gtu", text("GTU"));
        // The goods of the line's whole GTIN: sought as the field holds it, padded, so that a
        // GTIN that only begins a card's barcode finds none; one longer than the barcodes are
        // kept finds none either.
        const std::string gtin = alltrim(text("GTIN"));
        if (sm && !gtin.empty() &&
            sm->seek(Value(text::_pl(przeds + zaklad + "11" + db::field_text(p, "gtin")))) &&
            alltrim(db::field_text(*sm, "kodpaskowy")) == gtin) {
            db::put_field(p, "material", db::field_value(*sm, "material"));
            db::put_field(p, "magazyn", db::field_value(*sm, "magazyn"));
        }
        p.table().flush_record();
        suma_wart += line_net(p);
        _kw_podatku += line_vat(p);
    }
    return true;
}

// ---- the copy into TYMCZAS -------------------------------------------------------------------

bool TPOZYKSEF::Weryfikuj() {
    db::WorkArea& p = *lines_area();
    tk::WindowGuard note(tk::kom4(Value(pm("weryfikacja przypisania towaro`w do pozycji..."))));
    tk::WindowGuard bar(tk::initprogres());
    int i = 0;
    const double total = p.table().record_count();
    for (p.go_top(); !p.eof(); p.skip(1)) {
        tk::goprogres(++i, total);
        if (alltrim(db::field_text(p, "material")).empty()) {
            tk::kom3(Value::array({Value(pm("Przegla`dany dokument posiada pozycje niepowia`zane")),
                                   Value("z przedmiotami obrotu programu VORNA."),
                                   Value(pm("Dokument przyje`cia zewne`trznego nie mox`e")),
                                   Value(pm("byc` utworzony."))}),
                     0, 0, 5);
            return false;
        }
        const std::string stawka = alltrim(db::field_text(p, "stawka"));
        if (!stawka.empty() && invoice_symbol(stawka).empty()) {
            tk::kom3(Value::array({Value(pm("Stawka VAT \"" + stawka + "\" pozycji " +
                                            alltrim(str(db::field_num(p, "nr_wiersza"), 5)) +
                                            " nie ma odpowiednika w programie.")),
                                   Value(pm("Dokument przyje`cia zewne`trznego nie mox`e")),
                                   Value(pm("byc` utworzony."))}),
                     0, 0, 5);
            return false;
        }
    }
    return true;
}

bool TPOZYKSEF::Kopiuj() {
    db::WorkArea& p = *lines_area();
    db::WorkArea* sm = db::areas().find("stan_mag");
    db::WorkArea* t = db::areas().find("tymczas");
    if (!sm || !t) return false;
    tk::WindowGuard note(tk::kom4(Value(pm("kopiowanie pozycji do wl`as`ciwego dokumentu..."))));
    tk::WindowGuard bar(tk::initprogres());
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 4);
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const bool vat = memvar::log("p_vat", true);
    int i = 0;
    const double total = p.table().record_count();
    for (p.go_top(); !p.eof(); p.skip(1)) {
        tk::goprogres(++i, total);
        const std::string material = db::field_text(p, "material");
        const double magazyn = db::field_num(p, "magazyn");
        const double cena = db::field_num(p, "cena");
        const double ilosc = db::field_num(p, "ilosc");
        sm->set_order(4);
        if (!sm->seek(Value(text::_pl(przeds + zaklad + "11" + material + str(magazyn, 3))))) {
            tk::kom3(Value("Nie znaleziono w bazie towaru " + alltrim(material) + " z mag. " +
                           alltrim(str(magazyn, 3))),
                     0, 0, 3);
            return false;
        }
        const Value cena1 = db::field_value(*sm, "cena1"), cena2 = db::field_value(*sm, "cena2"),
                    cena3 = db::field_value(*sm, "cena3"),
                    nazwa = db::field_value(*sm, "nazwa_mat");
        const std::string jm = db::field_text(*sm, "jm"),
                          card_symbol = db::field_text(*sm, "vat_symbol"),
                          grupa = db::field_text(*sm, "grupa");
        // The purchase bears the VAT the invoice charged, whatever the card's selling rate.
        const std::string stawka = db::field_text(p, "stawka");
        const std::string symbol = alltrim(stawka).empty() ? card_symbol : invoice_symbol(stawka);
        {
            db::AreaGuard g(t->number());
            if (!db::_appe_blan()) return false;
            const double wart = line_net(p);
            const double podatek = e_round(wart * suite::getprocptu(Value(symbol)) / 100, 2);
            db::put_field(*t, "magazyn", Value(magazyn, 3, 0));
            db::put_field(*t, "material", Value(material));
            db::put_field(*t, "jm", Value(jm));
            db::put_field(*t, "ilosc", Value(ilosc, 13, 3));
            db::put_field(*t, "cena", Value(cena, 13, 2));
            db::put_field(*t, "old_cena", Value(cena, 13, 2));
            db::put_field(*t, "vat_symbol", Value(symbol));
            db::put_field(*t, "old_vat", Value(symbol));
            db::put_field(*t, "grupa", Value(grupa));
            db::put_field(*t, "wartosc_p", Value(wart, 15, 2));
            db::put_field(*t, "kw_podatku", Value(podatek, 15, 2));
            db::put_field(*t, "wart_brut", Value(wart + podatek, 15, 2));
            const std::string s = alltrim(symbol);
            db::put_field(*t, "odl_vat",
                          Value(!vat                                 ? "Z"
                                : (s == "B" || s == "E" || s == "K") ? "N"
                                                                     : "P"));
            t->table().flush_record();
        }
        sm->set_order(2);
        if (!sm->seek(Value(text::_pl(przeds + zaklad + "0 " + material + str(cena, 13, 2) +
                                      str(magazyn, 3))))) {
            db::AreaGuard g(sm->number());
            // The lot is made whole in memory and appended in one write: a station killed
            // meanwhile leaves no blank stock record.
            db::NewRecord lot(sm->table());
            lot.put("przeds", Value(przeds));
            lot.put("zaklad", Value(zaklad));
            lot.put("filt", Value("0 "));
            lot.put("material", Value(material));
            lot.put("cena", Value(cena, 13, 2));
            lot.put("magazyn", Value(magazyn, 3, 0));
            lot.put("grupa", Value(grupa));
            lot.put("nazwa_mat", nazwa);
            lot.put("cena1", cena1);
            lot.put("cena2", cena2);
            lot.put("cena3", cena3);
            lot.put("vat_symbol", Value(card_symbol));
            lot.put("jm", Value(jm));
            if (!db::_appe_image(lot.image())) {
                tk::kom3(Value::array({Value("Nie dodano nowej analityki dla towaru:"),
                                       Value(alltrim(material) +
                                             " w magazynie: " + alltrim(str(magazyn, 3)))}),
                         0, 0, 6);
                return false;
            }
            sm->table().flush_record();
            added_lots().push_back(sm->recno());
            // The lot's lock is not kept for the editor's whole session.
            db::_db_unlock(1);
        }
    }
    return true;
}

void forget_added_lots() {
    added_lots().clear();
}

int drop_added_lots() {
    std::vector<uint32_t> lots;
    lots.swap(added_lots());
    db::WorkArea* sm = db::areas().find("stan_mag");
    if (!sm || lots.empty()) return 0;
    db::KeepArea keep(sm, db::KeepArea::kOrderRecord);
    db::AreaGuard g(sm->number());
    int dropped = 0;
    for (const uint32_t rec : lots) {
        sm->go_to(rec);
        if (sm->eof() || sm->table().deleted() || db::field_text(*sm, "filt") != "0 ") continue;
        auto empty = [&] {
            for (const char* f : {"ilosc", "zdjety", "rezerwacja", "il_blok"})
                if (db::field_num(*sm, f) != 0) return false;
            return true;
        };
        // Another station may have taken goods into the lot meanwhile: it stays then.
        if (!empty() || !db::_rec_lock(rec)) continue;
        if (empty()) {
            sm->delete_record();
            sm->table().flush_record();
            ++dropped;
        }
        db::_db_unlock(1);
    }
    return dropped;
}

}  // namespace tax::pozyksef

namespace tax {

bool tpozyksef_shpozy(const Value& DaneKSeF) {
    if (!DaneKSeF.is_array() || DaneKSeF.arr().size() < 2) return false;
    const Array& d = DaneKSeF.arr();
    pozyksef::TPOZYKSEF o(d[0].as_str());
    bool result = false;
    if (o.ZrobTmp() && o.OdczytajXML())
        result = o.ShPozy(9, 2, 17, 77, d[1].is_char() ? d[1].as_str() : std::string());
    o.Destroy();
    return result;
}

}  // namespace tax

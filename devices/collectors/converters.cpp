// The collected records of the work table TYM_KOL turned into lines of the document under
// edit: each record's goods found in STAN_MAG by goods code or barcode (in mode 1 checked
// against the collector's lookup lists first; a missing card may be added through the goods
// list), priced (the collected price, else the operator's price choice), given a lot at that
// price (appended when the warehouse has none) and written into TYMCZAS; every record leaves
// its lines in the copy report. A receipt or purchase gets one item per record; a stocktaking
// may instead correct the quantities of lines already on it, or spread the count over the
// goods' lots per FIFO.
//
// The record kinds are told apart exactly as the loader stored them: the work table's orders
// fold letter case, under which "KOD:" and the lookup kind "Kod:" would meet.
#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "documents/prices_conversions.h"
#include "goods/list/list.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/lowio.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "stock/hooks.h"

using namespace platform;

namespace devices::collectors {
namespace {

constexpr int kOrderLot = 2, kOrderCard = 4, kOrderBarcode = 9;

std::string mag3(double mag) {
    return str(mag, 3, 0);
}

int def_cols() {
    return term::maxcol() + 1;
}

// What the frame needs to know of the document it fills.
struct Target {
    bool stocktaking = false;
    // Stocktaking: 0 no question (empty document), 1 new lines, 2 correct existing lines.
    int jak_wpisac = 0;
    bool dod_analit = true;
    double* sum_netto = nullptr;
};

class Run {
  public:
    Run(int nMag, int nCo, Target target)
        : mag_(nMag), co_(nCo), target_(target), t_(*db::areas().find("tymczas")),
          s_(*db::areas().find("stan_mag")), k_(*db::areas().find("tym_kol")) {}

    bool go();

  private:
    bool write(const std::string& line) {
        const std::string l = line + "\r\n";
        return fs::fwrite(h_, l) == static_cast<long>(l.size());
    }
    bool find_lookup(const char* kind, const std::string& code);
    bool card_by_code(const std::string& material) {
        s_.set_order(kOrderCard);
        return s_.seek(Value(text::_pl(suite::branch_key() + "11" + material + mag3(mag_))));
    }
    bool card_by_barcode(const std::string& kod) {
        s_.set_order(kOrderBarcode);
        const bool f = s_.seek(Value(text::_pl(suite::branch_key() + "11" + kod)));
        s_.set_order(kOrderCard);
        return f;
    }
    void take_card() {
        grupa_ = db::field_value(s_, "grupa");
        jm_ = db::field_value(s_, "jm");
        vat_ = db::field_value(s_, "vat_symbol");
        nazwa_ = db::field_text(s_, "nazwa_mat");
    }
    void add_card();
    std::string identify_towar();
    std::string identify_kod();
    bool price_and_item();
    void fill_item(double cena);

    int mag_, co_;
    Target target_;
    db::WorkArea &t_, &s_, &k_;
    int h_ = -1;
    int nKtoraCena_ = 0;
    std::string material_, nazwa_, kod_;
    Value grupa_, jm_, vat_;
    bool found_ = false;
    bool jest_analityka_ = false;
};

bool Run::find_lookup(const char* kind, const std::string& code) {
    const std::string wyroznik = padr(kind, 8);
    k_.set_order(3);
    for (bool f = k_.seek(Value(text::_pl(wyroznik + code))); f && !k_.eof(); k_.skip(1)) {
        if (text::_pl(db::field_text(k_, "wyroznik") + db::field_text(k_, "identyf1"))
                .compare(0, wyroznik.size() + code.size(), text::_pl(wyroznik + code)) != 0)
            break;
        if (db::field_text(k_, "wyroznik") == wyroznik && db::field_text(k_, "identyf1") == code)
            return true;
    }
    return false;
}

// A missing goods card offered to the operator in the goods list, pre-filled; true when the
// caller looks the card up again afterwards.
void Run::add_card() {
    goods::ViewMaterArgs a;
    a.wybr_m = material_;
    a.aNewTowar = Value::array({Value(material_), Value(static_cast<double>(mag_)), Value(nazwa_),
                                Value(kod_)});
    {
        db::KeepArea keep(&s_, db::KeepArea::kOrderRecord);
        db::AreaGuard sel(db::areas().current_area());
        goods::view_mater("wybor", a);
    }
}

std::string Run::identify_towar() {
    material_ = db::field_text(k_, "identyf1");
    std::string line = "towar: " + material_;
    const uint32_t rec = k_.recno();
    if (co_ == 1 && !find_lookup("Towar:", material_)) {
        k_.go_to(rec);
        return line + std::string(20, ' ') + ": brak towaru z pliku Lookup2";
    }
    if (co_ != 1) k_.go_to(rec);
    kod_ = db::field_text(k_, "identyf2");
    nazwa_ = db::field_text(k_, "nazwa");
    line += ", kod: " + kod_ + ": ";
    if (card_by_code(material_)) {
        take_card();
        found_ = true;
        return line + "istnieje w magazynie";
    }
    if (alltrim(material_).empty()) return line + "brak skrotu towaru";
    if (target_.stocktaking && !target_.dod_analit) return line + "brak towaru w magazynie";
    add_card();
    if (card_by_code(material_)) {
        take_card();
        found_ = true;
        return line + "dodany do magazynu";
    }
    return line + "nie dodany do magazynu";
}

std::string Run::identify_kod() {
    kod_ = db::field_text(k_, "identyf1");
    std::string line = "kod: " + kod_;
    const uint32_t rec = k_.recno();
    if (co_ == 1 && !find_lookup("Kod:", kod_)) {
        k_.go_to(rec);
        return line + std::string(22, ' ') + ": brak towaru z pliku Lookup1";
    }
    if (co_ != 1) k_.go_to(rec);
    const std::string from_lookup = db::field_text(k_, "identyf2");
    material_ = padr(from_lookup, 13);
    nazwa_ = db::field_text(k_, "nazwa");
    line += ", towar: " + from_lookup + ": ";
    if (card_by_barcode(kod_)) {
        if (co_ == 1 && db::field_text(s_, "material") != material_)
            return line + "bledny skrot towaru";
        found_ = true;
        take_card();
        if (co_ != 1) material_ = db::field_text(s_, "material");
        // The card by barcode stands; the lot and item steps use its code and warehouse.
        return line + "towar istnieje w magazynie";
    }
    if (co_ == 1 && alltrim(material_).empty()) return line + "brak nazwy lub skrotu";
    if (target_.stocktaking && !target_.dod_analit) return line + "brak towaru w magazynie";
    add_card();
    const bool again = co_ == 1 ? card_by_code(material_) : card_by_barcode(kod_);
    if (again) {
        if (co_ != 1) material_ = db::field_text(s_, "material");
        take_card();
        found_ = true;
        return line + "dodany do magaznyu";
    }
    return line + "nie dodany do magazynu";
}

void Run::fill_item(double cena) {
    auto put = [&](const char* f, const Value& v) {
        if (db::has_field(t_, f)) db::put_field(t_, f, v);
    };
    const double ilosc = db::field_num(k_, "ilosc");
    for (const char* f : {"magazyn", "material", "nazwa_mat", "grupa"}) put(f, db::field_value(s_, f));
    put("ilosc", Value(ilosc));
    put("jm", jm_);
    put("cena", Value(e_round(cena, 2)));
    const double wartosc = e_round(ilosc * cena, 2);
    put("wartosc_p", Value(wartosc));
    put("vat_symbol", vat_);
    if (target_.stocktaking) {
        put("old_cena", Value(e_round(cena, 2)));
        *target_.sum_netto += wartosc;
        return;
    }
    const std::string operacja = alltrim(memvar::text("operacja"));
    const bool purchase =
        !operacja.empty() && std::string("4_5a_5b_5c_5").find(operacja) != std::string::npos;
    if (!purchase) return;
    if (memvar::log("p_vat")) {
        put("old_vat", vat_);
        const double kw = wartosc * suite::getprocptu(vat_) / 100;
        put("kw_podatku", Value(kw));
        put("wart_brut", Value(wartosc + kw));
    }
    put("odl_vat", Value("P"));
}

// The price, the lot and the item of a found record, and its price line; false when the line
// could not be written.
bool Run::price_and_item() {
    double cena = 0;
    const double zebrana = db::field_num(k_, "cena");
    if (zebrana != 0) {
        const Value gross = db::areas().find("kole_urz")
                                ? db::field_value(*db::areas().find("kole_urz"), "czy_brutto")
                                : Value(false);
        cena = documents::csp_obl(zebrana, Value("n"), Value(true), gross);
    } else {
        cena = kl_wyb_cene(material_, mag_, nazwa_, kod_, nKtoraCena_,
                           target_.stocktaking && target_.jak_wpisac == 1);
    }
    std::string line = padr("   Cena: " + str(cena, 13, 2) + ": ", def_cols() - 38);
    const bool fifo_kind = target_.stocktaking && (nKtoraCena_ == 10 || nKtoraCena_ == 11);
    const double cena2 = e_round(cena, 2);
    if (!fifo_kind) {
        s_.set_order(kOrderLot);
        jest_analityka_ = s_.seek(Value(text::_pl(suite::branch_key() + "0 " + material_ +
                                                  str(cena2, 13, 2) + mag3(mag_))));
        if (!jest_analityka_) {
            if (target_.stocktaking && !target_.dod_analit) {
                line += "brak analityki w magazynie";
            } else {
                const Value card_grupa = grupa_, card_vat = vat_;
                db::AreaGuard sel(s_.number());
                if (db::_appe_blan()) {
                    db::put_field(s_, "przeds", Value(suite::przeds()));
                    db::put_field(s_, "zaklad", Value(suite::zaklad()));
                    db::put_field(s_, "filt", Value("0 "));
                    db::put_field(s_, "magazyn", Value(static_cast<double>(mag_)));
                    db::put_field(s_, "material", Value(material_));
                    db::put_field(s_, "nazwa_mat", Value(nazwa_));
                    db::put_field(s_, "cena", Value(cena2));
                    db::put_field(s_, "grupa", card_grupa);
                    db::put_field(s_, "vat_symbol", card_vat);
                    s_.table().flush_record();
                    db::_db_unlock(0);
                    jest_analityka_ = true;
                } else {
                    line += "brak analityki";
                }
            }
        }
        s_.set_order(kOrderCard);
    }
    bool add = true;
    if (target_.stocktaking && target_.jak_wpisac == 2 && jest_analityka_ && !fifo_kind) {
        // The first line of the goods in the warehouse at the price (rounded) is corrected.
        db::KeepArea keep(&t_, db::KeepArea::kOrderRecord);
        t_.set_order(0);
        const std::string mat = db::field_text(s_, "material");
        const double mag = db::field_num(s_, "magazyn");
        for (t_.go_top(); !t_.eof(); t_.skip(1)) {
            if (t_.table().deleted()) continue;
            if (db::field_text(t_, "material") != mat || db::field_num(t_, "magazyn") != mag ||
                str(db::field_num(t_, "cena"), 13, 2) != str(e_round(cena, 3), 13, 2))
                continue;
            const double ilosc = db::field_num(k_, "ilosc");
            const double nowa = e_round(ilosc * cena, 2);
            *target_.sum_netto += nowa - db::field_num(t_, "wartosc_p");
            db::put_field(t_, "ilosc", Value(ilosc));
            db::put_field(t_, "wartosc_p", Value(nowa));
            t_.table().flush_record();
            line += "pozycja skorygowana";
            add = false;
            break;
        }
    }
    if (add && fifo_kind && target_.jak_wpisac == 1) {
        // The count spread over the goods' lots, one line per lot; the total follows them.
        std::string cLine1;
        card_by_code(material_);
        const double before = memvar::num("suma_wart");
        stock::above::kl_fifo_in(db::field_num(k_, "ilosc"), cLine1);
        *target_.sum_netto += memvar::num("suma_wart") - before;
        memvar::assign("suma_wart", Value(before));
        line += cLine1;
    } else if (add && jest_analityka_ && !fifo_kind) {
        db::AreaGuard sel(t_.number());
        if (db::_appe_blan()) {
            fill_item(cena);
            t_.table().flush_record();
            line += "dodany do dokumentu";
        } else {
            line += "nie dodany do dokumentu";
        }
    }
    return write(line);
}

bool Run::go() {
    const std::string path = kl_rap_plik();
    h_ = fs::fcreate(path);
    if (h_ < 0) {
        tk::kom3(Value::array({Value("Plik raportu kopiowania towaro`w na"),
                               Value("dokument nie zostal` utworzony."),
                               Value("Przetwarzanie nie be`dzie kontynuowane!")}),
                 0, 0, 0);
        return false;
    }
    fs::HandleCloser close{h_};
    if (!write(padc("Raport z przebiegu kopiowania towaro`w z kolektora", def_cols() - 2)) ||
        !write(std::string(static_cast<size_t>(def_cols() - 2), ' '))) {
        tk::kom3(Value("Nie udana pro`ba zapisania informacji do raportu!"), 0, 0, 3);
        return false;
    }
    tk::WindowGuard note(tk::kom4(Value("kopiowanie towaro`w na dokument...")));
    tk::ProgressBar bar;
    db::KeepArea keep_k(&k_, db::KeepArea::kOrderRecord);
    db::KeepArea keep_s(&s_, db::KeepArea::kOrderRecord);
    db::KeepArea keep_t(&t_, db::KeepArea::kOrderRecord);
    // The collected records, in the order of the file.
    std::vector<uint32_t> collected;
    k_.set_order(0);
    for (k_.go_top(); !k_.eof(); k_.skip(1)) {
        if (k_.table().deleted()) continue;
        const std::string w = alltrim(db::field_text(k_, "wyroznik"));
        if (w == "KOD:" || w == "TOWAR:") collected.push_back(k_.recno());
    }
    if (collected.empty()) {
        tk::kom3(Value("Brak danych w bazie tymczasowej kolektora!"), 0, 0, 3);
        return true;
    }
    s_.set_order(kOrderCard);
    const std::string blank_mat(13, ' '), blank_name(40, ' '), blank_code(13, ' ');
    for (size_t i = 0; i < collected.size(); ++i) {
        bar.step(static_cast<double>(i + 1), static_cast<double>(collected.size()));
        k_.go_to(collected[i]);
        found_ = false;
        material_ = blank_mat;
        nazwa_ = blank_name;
        kod_ = blank_code;
        const bool towar = alltrim(db::field_text(k_, "wyroznik")) == "TOWAR:";
        const std::string line = towar ? identify_towar() : identify_kod();
        if (!write(line)) {
            tk::kom3(Value::array({Value("Bl`a`d w trakcie zapisu raportu o kopiowaniu"),
                                   Value("towaro`w z kolektora."), Value("Koniec przetwarzania!")}),
                     0, 0, 3);
            return false;
        }
        k_.go_to(collected[i]);
        if (found_ && !price_and_item()) {
            tk::kom3(Value::array({Value("Bl`a`d w trakcie zapisu raportu o kopiowaniu"),
                                   Value("towaro`w z kolektora."), Value("Koniec przetwarzania!")}),
                     0, 0, 3);
            return false;
        }
    }
    return true;
}

}  // namespace

bool kl_tym2tym(int nMag, int nCo) {
    return Run(nMag, nCo, Target{}).go();
}

bool kl_tym2inw(int nMag, int nCo, double& sum_netto, const Value& lDodAnalit) {
    Target target;
    target.stocktaking = true;
    target.dod_analit = !lDodAnalit.is_log() || lDodAnalit.log();
    target.sum_netto = &sum_netto;
    db::WorkArea& t = *db::areas().find("tymczas");
    bool has_lines = false;
    {
        db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
        t.set_order(0);
        for (t.go_top(); !t.eof() && !has_lines; t.skip(1))
            has_lines = !t.table().deleted();
    }
    if (has_lines)
        target.jak_wpisac = tk::_alert(
            Value("Wybierz sposo`b zapisu towaro`w na dokument:"),
            Value::array({Value("Nowe pozycje"), Value("Korekta istnieja`cych")}), 1, Value(),
            Value::array({Value("Dokument posiada jux` wprowadzone pozycje"),
                          Value("Dane z kolektora mox`na wprowadzic` na 2 sposoby:"),
                          Value("Nowe pozycje - towary  be`da` wprowadzone  jako nowe  pozycje"),
                          Value("Korekta istnieja`cych - dla towaro`w z kolektora istnieja`cych"),
                          Value("    na dokumencie zostana` zmodyfikowane ilos`ci, a pozostal`e"),
                          Value("    wprowadzone jako nowe pozycje                          ")}));
    return Run(nMag, nCo, target).go();
}

}  // namespace devices::collectors

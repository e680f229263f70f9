// A substitute put into the current line of a new purchase document of the warehouse editor
// (TYMCZAS): WPR_ZAM_ZAK (Ctrl+Y on the item browse) with its form "Wybo`r zamiennika towaru",
// the substitute field's picker (SLOW_ZAM) and checks (OK_ZAM_ZAK, OK_CEN_ZAM, OK_IL_ZAM), and
// the list of the substitute's purchase prices (CENY_ZAK, F2 in the price field). A missing lot
// of the substitute at the chosen price is created under the stock table's semaphore and the
// goods card's lock; the stock quantities change later, when the document is saved.
#include <string>
#include <vector>

#include "goods/goods.h"
#include "goods/substitutes/substitutes.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {

namespace {

constexpr int kOrderFiltPriceWh = 2;  // STAN_MAG: przeds zaklad filt material cena magazyn
constexpr int kOrderFiltWh = 4;       // STAN_MAG: przeds zaklad filt material magazyn

bool sp_ceny() {
    return memvar::log("sp_ceny", false);
}

db::WorkArea& table(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError(alias, std::string("the table ") + alias + " is not open");
    return *w;
}

// Same layout as zam::key_of. With price 0 the 13 price places hold 0.00, which is how the card
// search in wpr_zam_zak uses it.
std::string key_of(const std::string& code, double cena, double mag) {
    return padr(code, 13) + str(cena, 13, 2) + str(mag, 3, 0);
}

// Two decimals match the str(cena, 13, 2) part of the stock key, so a rounded price finds the lot
// stored under it.
double price2(double v) {
    return e_round(v, 2);
}

// A hot key bound for the time of one field; the former binding comes back.
class HotKey {
  public:
    // The callbacks used below refer to locals of wpr_zam_zak, so the binding must end with the
    // block of its field. Copying is barred because a second restore could overwrite a later
    // binding.
    HotKey(int code, std::function<void()> fn) : code_(code) {
        old_ = term::setkey(code, term::make_block([fn = std::move(fn)](std::span<Value>) {
                                fn();
                                return Value();
                            }));
    }
    ~HotKey() { term::setkey(code_, old_); }
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

  private:
    int code_;
    Value old_;
};

// A hot key cleared for the time of a scope.
class NoHotKey {
  public:
    // setkey hands back the old binding while it clears the key, and the destructor sets it again.
    // This keeps F2 or F3 from opening the same picker from inside itself.
    explicit NoHotKey(int code) : code_(code), old_(term::setkey(code, Value())) {}
    ~NoHotKey() { term::setkey(code_, old_); }
    NoHotKey(const NoHotKey&) = delete;
    NoHotKey& operator=(const NoHotKey&) = delete;

  private:
    int code_;
    Value old_;
};

// The lot of the substitute at the chosen price made from its goods card (the current record);
// true when it was appended.
bool create_lot(db::WorkArea& m, double cena) {
    // The stock area must be the selected one, because the lock, append and record copy are given
    // no area; the caller selects it and holds the semaphore. Whatever the outcome, m stands on
    // the card again at the end.
    const uint32_t card = m.recno();
    bool made = false;
    if (db::_rec_lock(card)) {
        // The whole card is copied first and then overwritten field by field, so a field not named
        // below keeps the card's value in the lot.
        const Value fields = db::read_rekord();
        if (db::_appe_blan(false)) {
            db::write_rekord(fields);
            // This part of the key tells the two kinds of record apart: 0 and a space for a lot,
            // 11 for the goods card.
            db::put_field(m, "filt", Value("0 "));
            for (const char* f : {"jm", "waluta", "sww", "pkwiu", "skladniki", "uwagi", "opis"})
                if (m.field_index(f) >= 0)
                    db::put_field(m, f, Value(std::string(db::field_text(m, f).size(), ' ')));
            db::put_field(m, "narzut", Value(0.0));
            db::put_field(m, "vat_symbol", Value(" "));
            db::put_field(m, "czy_brut", Value(false));
            for (const char* f : {"ryczalt", "cena1", "cena2", "cena3", "marza1", "marza2",
                                  "marza3", "ilosc", "zdjety", "rezerwacja"})
                if (m.field_index(f) >= 0) db::put_field(m, f, Value(0.0));
            db::put_field(m, "cena", Value(cena, 13, 2));
            // A new lot carries the change marks every lot is made with, not the card's.
            db::put_field(m, "imp_status", Value(0.0));
            db::put_field(m, "stat_kwar", Value(""));
            m.table().flush_record();
            m.go_to(card);
            db::put_field(m, "imp_status", Value(db::get_import(false)));
            db::put_field(m, "stat_kwar", Value(""));
            m.table().flush_record();
            made = true;
        }
    }
    db::_db_unlock(0);
    m.go_to(card);
    return made;
}

// The line valued again at its new goods, price and quantity: the save and the editor's totals
// take a purchase line's stored value, which would otherwise stay the first goods' value.
void revalue_line(db::WorkArea& t) {
    // Price 2.50 and quantity 4 give net 10.00; at a rate of 23 the tax is 2.30 and the gross
    // 12.30. The tax is worked out from the rounded net, so the stored net and tax add up to the
    // gross. The inputs are the line's stored fields, which must be written before the call.
    const double net = e_round(db::field_num(t, "cena") * db::field_num(t, "ilosc"), 2);
    db::put_field(t, "wartosc_p", Value(net, 15, 2));
    if (!memvar::log("p_vat", false)) return;
    const double vat =
        db::field_text(t, "odl_vat") == "Z"
            ? 0.0
            : e_round(net * suite::getprocptu(db::field_value(t, "vat_symbol")) / 100, 2);
    db::put_field(t, "kw_podatku", Value(vat, 15, 2));
    db::put_field(t, "wart_brut", Value(net + vat, 15, 2));
}

}  // namespace

// Lists the lots of one item in one warehouse and gives back the price picked. The result 0 stands
// for no price: sp_ceny is on, the code is empty, no lot has a price, or the choice was given up.
// A single lot is returned without asking. The F2 key stores the result as it comes, and
// ok_cen_zam refuses a 0.
double ceny_zak(const std::string& mat, double mag) {
    const NoHotKey no_f2(term::K_F2);
    if (sp_ceny()) return 0;
    if (alltrim(mat).empty()) {
        tk::kom3(Value::array({Value("Nie okres`lono zamiennika."),
                               Value("Ceny zakupu nie moga` byc` wys`wietlone!")}),
                 0, 0, 3);
        return 0;
    }
    std::vector<std::string> rows;
    std::vector<double> prices;
    {
        db::WorkArea& m = table("stan_mag");
        db::KeepArea keep(&m, db::KeepArea::kOrderRecord);
        db::AreaGuard g(m.number());
        m.set_order(kOrderFiltWh);
        tk::WindowGuard note(tk::kom4(Value("wyszukiwanie danych ...")));
        const std::string code = padr(mat, 13);
        const int wh = static_cast<int>(mag);
        // This order keeps the lots of one item and warehouse together. The parts of the key are
        // compared again at each step, because skip would run on into the next item, warehouse or
        // branch.
        for (m.seek(
                 Value(text::_pl(suite::przeds() + suite::zaklad() + "0 " + code + str(wh, 3, 0))));
             !m.eof() && db::field_text(m, "przeds") == suite::przeds() &&
             db::field_text(m, "zaklad") == suite::zaklad() && db::field_text(m, "filt") == "0 " &&
             db::field_text(m, "material") == code &&
             static_cast<int>(db::field_num(m, "magazyn")) == wh;
             m.skip()) {
            const double cena = price2(db::field_num(m, "cena"));
            // Lots without a price are left out before either list is filled, which keeps rows and
            // prices in step: menu line n is prices[n - 1].
            if (cena == 0) continue;
            rows.push_back(transform(Value(db::field_num(m, "ilosc")), "9 999 999.99999") +
                           " \xB3 " + transform(Value(cena), " 99 999 999 999.99 "));
            prices.push_back(cena);
        }
    }
    if (rows.empty()) {
        tk::kom3(Value("Brak analityki dla wybranego towaru !"), 0, 0, 3);
        return 0;
    }
    if (rows.size() == 1) return prices[0];
    Value kolor = term::k_set_zestaw(Value(36));
    int chosen = 0;
    {
        tk::WindowGuard w(
            tk::_rozwin(-2, 4, 22, 8, 60, "Wybierz cene` zakupu dla towaru", Value(36)));
        term::devpos(6, 25);
        term::devout(text::_p("Towar: " + mat + " magazyn: " + str(mag, 3, 0)));
        for (;;) {
            Value list;
            tk::MenuOptions o;
            o.top = 9;
            o.left = 22;
            o.keep = &list;
            o.title = "  Ilos`c` towaru       Cena zakupu  ";
            chosen = tk::menu(rows, o);
            // Leaving the menu without a choice needs a confirmation, and a refusal shows the list
            // again. The window kept in list is closed on both ways.
            if (chosen > 0 || tk::decyzja(false, Value("Chcesz zrezygnowac` z wyboru ceny ?"), 0, 0,
                                          Value("Nie wybrano x`adnej ceny zakupu !"))) {
                tk::zwin(list);
                break;
            }
            tk::zwin(list);
        }
    }
    term::k_set_zestaw(kolor);
    term::k_norm();
    return chosen > 0 ? prices[static_cast<size_t>(chosen - 1)] : 0;
}

// The picker's answer is a 29-character key; code and warehouse are cut from it and the price
// between them is ignored. When nothing is picked the caller's values stay. The result is true
// either way.
bool slow_zam(const std::string& klucz, std::string& zamiennik, double& zam_mag) {
    const NoHotKey no_f3(term::K_F3);
    std::string chosen;
    if (daj_zamiennik(klucz, chosen)) {
        // The padding matters: substr(26, 3) throws on a string shorter than 26 characters.
        zamiennik = padr(chosen, 29).substr(0, 13);
        zam_mag = val(padr(chosen, 29).substr(26, 3));
    }
    return true;
}

// Accepts the goods themselves or a pair recorded in ZAMIEN. For another code, lValid true opens
// the picker and puts its choice into zamiennik and zam_mag, as the field check needs; lValid
// false shows a message and returns false, as the last check before the write needs.
bool ok_zam_zak(const std::string& klucz, std::string& zamiennik, double& zam_mag,
                const Value& lValid, int wiersz_mag, int kol_mag) {
    const bool valid = lValid.is_log() && lValid.log();
    db::SavedAreas saved;
    saved.save("ZAMIEN", 1);
    const std::string own = key_of(zamiennik, 0, zam_mag);
    if (klucz == own) return true;
    db::WorkArea* z = db::areas().find("zamien");
    if (z && z->seek(Value(text::_pl(suite::zaklad() + klucz + own)))) return true;
    if (valid) {
        std::string chosen;
        if (!daj_zamiennik(klucz, chosen)) return false;
        zamiennik = padr(chosen, 29).substr(0, 13);
        zam_mag = val(padr(chosen, 29).substr(26, 3));
        // The substitute's warehouse is not an input field of the form, so its new value has to be
        // drawn here.
        term::devpos(wiersz_mag, kol_mag);
        term::devout(str(zam_mag, 3, 0), term::k_bold(Value(0), Value(38)));
        return true;
    }
    tk::kom3(Value::array({Value("Towar: " + alltrim(zamiennik) +
                                 " w magazynie: " + alltrim(str(zam_mag, 3, 0))),
                           Value("nie jest zamiennikiem towaru: " + alltrim(klucz.substr(0, 13)) +
                                 " w magazynie: " + alltrim(padr(klucz, 29).substr(26, 3)))}),
             0, 0, 3);
    return false;
}

bool ok_cen_zam(double cena) {
    if (cena > 0) return true;
    tk::kom3(Value("Cena musi byc` wie`ksza od ZERA!"), 0, 0, 3);
    return false;
}

bool ok_il_zam(double ilosc) {
    if (ilosc > 0) return true;
    tk::kom3(Value("Ilos`c` musi byc` wie`ksza od ZERA!"), 0, 0, 3);
    return false;
}

// Runs a form of three fields and writes the substitute into the current TYMCZAS line. Returns
// true when the line was rewritten or the first goods were chosen again, false when the form was
// not opened or was given up. Failed checks and refused locks lead back to the form with the
// entries kept.
bool wpr_zam_zak() {
    db::WorkArea& t = table("tymczas");
    std::string zamiennik = padr(db::field_text(t, "material"), 13);
    double zam_mag = db::field_num(t, "magazyn");
    Value zam_cena(price2(db::field_num(t, "cena")), 13, 2);
    Value zam_ilosc(db::field_num(t, "ilosc"), 13, 5);
    const int dec = static_cast<int>(memvar::num("sp_ilosc"));
    const std::string pict_ilosc =
        "9 999 999" + (dec > 0 ? "." + std::string(static_cast<size_t>(dec), '9') : "");
    const std::string first = padr(db::field_text(t, "tzam_mat"), 13);
    const double first_mag = db::field_num(t, "tzam_mag");
    const double first_cena = db::field_num(t, "tzam_cena");
    const bool ask = memvar::num("p_query") >= 2;
    if (memvar::log("czy_edycja", false) || memvar::num("sp_zamien") != 2 || alltrim(first).empty())
        return false;
    if (ask && !tk::decyzja(true, Value("Chcesz wybrac` zamiennik dla towaru?"), 0, 0,
                            Value("Towar: " + text::_p(alltrim(first)) +
                                  " mag: " + alltrim(str(first_mag, 3, 0)) +
                                  " cena: " + alltrim(str(first_cena, 13, 2)))))
        return false;
    // The price takes part in the pair's key when sp_ceny is on; otherwise its place holds 0.00.
    const std::string klucz = key_of(first, sp_ceny() ? first_cena : 0, first_mag);
    db::SavedAreas saved_t;
    saved_t.save("TYMCZAS", t.order_number());
    const int wiersz = 10, kolumna = 13;
    Value kolor = term::k_set_zestaw(Value(38));
    term::k_norm();
    bool zwrot = false;
    {
        tk::WindowGuard w(tk::_rozwin(-2, wiersz, kolumna, wiersz + 7, 79 - kolumna,
                                      "Wybo`r zamiennika towaru", Value(38)));
        const std::string bold = term::k_bold(Value(0), Value(38));
        auto at = [&](int r, int c, const std::string& s, const std::string& colour = {}) {
            term::devpos(wiersz + r, kolumna + c);
            if (colour.empty())
                term::devout(s);
            else
                term::devout(s, colour);
        };
        at(2, 3, "Towar:");
        at(2, 10, text::_p(first), bold);
        at(2, 25, "Magazyn:");
        at(2, 34, str(first_mag, 3, 0), bold);
        at(3, 3, "Cena:");
        at(3, 9, str(first_cena, 13, 2), bold);
        at(3, 24, text::_p("Ilos`c`:"));
        at(3, 34, transform(Value(db::field_num(t, "ilosc")), pict_ilosc), bold);
        std::string rule;
        for (int i = 0; i < 80 - 2 * kolumna - 6; ++i) rule += '\xC4';
        at(4, 3, rule);
        at(5, 3, "Zamiennik:");
        at(5, 29, "Magazyn:");
        at(6, 3, "Cena:");
        at(6, 27, text::_p("Ilos`c`:"));
        tk::StatlineGuard help(tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji,F2-Ceny zakupu" +
                               ",F3-Sl`ownik zamienniko`w,Ctrl_W/Esc-Wyjs`cie");
        Value v_zam(zamiennik);
        int opcja = 1;
        for (;;) {
            if (opcja == 1) {
                // F3 works in this field alone, as the binding ends with the block. The value goes
                // through a plain string, since slow_zam takes one, and is padded back to 13 for
                // the field.
                const HotKey f3(term::K_F3, [&] {
                    std::string z = v_zam.as_str();
                    slow_zam(klucz, z, zam_mag);
                    v_zam = Value(padr(z, 13));
                });
                const Value check = term::make_block([&](std::span<Value>) {
                    std::string z = v_zam.as_str();
                    const bool ok = ok_zam_zak(klucz, z, zam_mag, Value(true), wiersz + 5, 49);
                    v_zam = Value(padr(z, 13));
                    return Value(ok);
                });
                tk::read_par(wiersz + 5, kolumna + 14, v_zam, Value(memvar::text("sp_pict")),
                             check);
            } else if (opcja == 2) {
                const HotKey f2(term::K_F2, [&] {
                    zam_cena = Value(ceny_zak(v_zam.as_str(), zam_mag), 13, 2);
                });
                const Value check = term::make_block(
                    [&](std::span<Value>) { return Value(ok_cen_zam(zam_cena.as_num())); });
                tk::read_par(wiersz + 6, kolumna + 9, zam_cena, Value("9 999 999 999.99"), check);
            } else {
                const Value check = term::make_block(
                    [&](std::span<Value>) { return Value(ok_il_zam(zam_ilosc.as_num())); });
                tk::read_par(wiersz + 6, kolumna + 34, zam_ilosc, Value(pict_ilosc), check);
            }
            if (!tk::inc_opcje(opcja, 3, 3)) continue;
            if (term::lastkey() == 27) {
                if (!ask || tk::decyzja(true, Value("Chcesz zrezygnowac` z wyboru zamiennika?")))
                    break;
                continue;
            }
            if (ask && !tk::decyzja(true, Value("Chcesz zapisac` zamiennik?"))) continue;
            // the write
            zamiennik = padr(v_zam.as_str(), 13);
            // Declared inside the loop, so a continue below puts STAN_MAG back before the form is
            // shown again.
            db::SavedAreas saved_m;
            saved_m.save("STAN_MAG", kOrderFiltPriceWh);
            // The three values are checked together once more, because the form may be left
            // without a visit to each field. The picker is off here, so a wrong code gives a
            // message instead.
            if (!ok_zam_zak(klucz, zamiennik, zam_mag, Value(false), 0, 0) ||
                !ok_cen_zam(zam_cena.as_num()) || !ok_il_zam(zam_ilosc.as_num()))
                continue;
            v_zam = Value(zamiennik);
            const std::string klucz_zam = key_of(zamiennik, 0, zam_mag);
            if (key_of(first, 0, first_mag) == klucz_zam) {
                zwrot = true;
                break;
            }
            db::WorkArea& m = table("stan_mag");
            // The card's key holds price 0.00, so 11 and klucz_zam fit the same order that finds
            // lots by price.
            if (!m.seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + klucz_zam)))) {
                std::string line1 = "Nie znaleziono zamienika: " + alltrim(klucz_zam.substr(0, 13));
                if (sp_ceny()) line1 += " o cenie: " + alltrim(klucz_zam.substr(13, 13));
                tk::kom3(Value::array(
                             {Value(line1),
                              Value("w magazynie: " + alltrim(klucz_zam.substr(26, 3)) + " !")}),
                         0, 0, 3);
                continue;
            }
            db::AreaGuard g(m.number());
            // The search for the lot and its creation stay under one semaphore, so two stations
            // asking for the same new price do not both append it.
            const db::SemaphoreHold sem(true);
            if (!sem) continue;
            const uint32_t rek_zam_synt = m.recno();
            const double cena = price2(zam_cena.as_num());
            // For code AB at 12.50 in warehouse 5 the key ends with AB and 11 spaces, 12.50 after
            // 8 spaces and 5 after 2 spaces.
            bool jest_an =
                m.seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "0 " + zamiennik +
                                       str(cena, 13, 2) + str(zam_mag, 3, 0))));
            // Found or not, m goes back to the card: create_lot copies from it, and the line's
            // fields are read from it.
            m.go_to(rek_zam_synt);
            if (!jest_an) jest_an = create_lot(m, cena);
            if (jest_an) {
                // The values come from the card, because create_lot blanks jm and vat_symbol in a
                // new lot.
                db::put_field(t, "material", db::field_value(m, "material"));
                db::put_field(t, "grupa", db::field_value(m, "grupa"));
                db::put_field(t, "cena", Value(cena, 13, 2));
                db::put_field(t, "ilosc", Value(zam_ilosc.as_num(), 13, 5));
                db::put_field(t, "magazyn", db::field_value(m, "magazyn"));
                db::put_field(t, "vat_symbol", db::field_value(m, "vat_symbol"));
                db::put_field(t, "jm", db::field_value(m, "jm"));
                db::put_field(t, "czy_recep", Value(false));
                // Price, quantity and VAT symbol must be in the line by now, as the values are
                // computed from them.
                revalue_line(t);
                t.table().flush_record();
                zwrot = true;
                break;
            }
        }
    }
    term::k_set_zestaw(kolor);
    term::k_norm();
    return zwrot;
}

}  // namespace goods

// Goods read by the scanner onto an internal issue or a move, spread over their lots: INS_POZ1
// walks the goods' lot records in the warehouse (STAN_MAG order 4) and makes one item per lot
// with free stock (or tops up the item of that lot already on the document), each completed at
// once by EDYC_POZ1 without the item form: the goods card's name, type and VAT, the quantity
// check, which takes the quantity off stock for the time of editing, and the row written.
//
// STAN_MAG is left as found on every exit; a blank row whose completion was refused is deleted.
#include <algorithm>
#include <string>
#include <vector>

#include "documents/documents.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"
#include "warehouse/save/save_state.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
using namespace save_detail;

namespace {

// Compared with >= before a row is added: a count of 99998 still lets an insertion start, 99999
// does not.
constexpr double kItemLimit = 99999;

// Builds the key of STAN_MAG's order 4. filt is "11" for the goods card and "0 " for its lots. The
// widths are fixed: material ABC in warehouse 7 ends the key with ABC, ten blanks and the 7
// right-aligned in three places. A part of another width would make the seek miss.
std::string card_key(const char* filt, const std::string& mat, int mag) {
    return platform::text::_pl(T("p_przds") + T("p_zkld") + filt + platform::padr(mat, 13) +
                               platform::str(mag, 3));
}

std::string shown(const std::string& mat) {
    return std::string("\"").append(platform::alltrim(mat)) + "\"";
}

// The goods is a service, which no lot-wise item may be.
void say_service(const std::string& mat, const std::string& mag_txt) {
    platform::tk::kom3(Value::array({Value("Towar " + shown(mat) + " w magazynie nr: " + mag_txt +
                                           " jest usl`uga`."),
                                     Value("Usl`uga nie mox`e byc` skl`adowa` tego dokumentu !")}),
                       0, 0, 3);
}

// The document holds as many items as one may.
void say_item_limit() {
    platform::tk::kom3(
        Value::array({Value("Brak mox`liwos`ci wprowadzenia wie`cej nix` 99 999 pozycji."),
                      Value("Wprowadz` kolejne pozycje na drugim dokumencie !")}),
        0, 0, 3);
}

}  // namespace

// True when the goods card has a fiscal name or a PLU other than zero; one of the two is enough. A
// missing card counts as neither. STAN_MAG goes back to its order and record, so edyc_poz1 can ask
// in the middle of its own work on the card.
bool fiskinold(const std::string& material, double magazyn) {
    db::WorkArea& s = area("stan_mag");
    db::KeepArea keep(&s, db::KeepArea::kOrder | db::KeepArea::kRecord);
    s.set_order(4);
    if (!s.seek(Value(card_key("11", material, static_cast<int>(magazyn))))) return false;
    return !platform::alltrim(db::field_text(s, "nazwa_fis")).empty() ||
           platform::val(db::field_text(s, "plu")) != 0;
}

bool ok_ilosc(double nIlosc) {
    if (nIlosc > 0) return true;
    platform::tk::kom3(Value("Ilos`c` musi byc` wie`ksza od ZERA !"), 0, 0, 3);
    return false;
}

// Returns the quantity to place. A positive sp_mm_ile is taken without asking; 0 means that the
// operator left the window, which ins_poz1 treats as a refusal.
double daj_ile_wprow(const std::string& cMat, double nMag) {
    if (N("sp_mm_ile") > 0) return N("sp_mm_ile");
    // The call returns the previous colour set, put back at the end, after the block has closed
    // the window.
    const Value colours = platform::term::k_set_zestaw(Value(38));
    Value ilosc(0.0);
    {
        platform::tk::WindowGuard window(
            platform::tk::_rozwin(-2, 9, 20, 13, 60, "Wprowadz` ilos`c` dla towaru", Value(38)));
        platform::term::devpos(11, 23);
        platform::term::devout(platform::text::_p("Towar:"));
        platform::term::devpos(11, 30);
        platform::term::devout(cMat);
        platform::term::devpos(11, 45);
        platform::term::devout("magazyn:");
        platform::term::devpos(11, 54);
        platform::term::devout(platform::str(nMag, 3));
        std::string picture = "9 999 999 999";
        // The picture gets as many decimals as sp_ilosc says: 3 gives 9 999 999 999.999, while 0
        // leaves whole numbers without a point.
        if (N("sp_ilosc") > 0)
            picture += "." + std::string(static_cast<size_t>(N("sp_ilosc")), '9');
        for (;;) {
            platform::term::devpos(12, 23);
            // Converted before it is measured, because the entry field is placed by the length of
            // the text as shown.
            const std::string label = platform::text::_p("Ilos`c`:");
            platform::term::devout(label);
            // A new list for each pass, over the same ilosc: after a "no" to the question below,
            // the field opens with the quantity typed before.
            platform::tk::GetList gets;
            auto g = platform::tk::Get::ref(12, 23 + static_cast<int>(label.size()) + 1, ilosc, "",
                                            picture);
            g->valid([](platform::tk::Get& get) { return ok_ilosc(get.var_get().as_num()); });
            gets.push_back(g);
            platform::tk::readmodal(gets);
            // 27 is Esc. With p_query below 2 neither question is asked: Esc leaves at once and
            // any other ending accepts the quantity.
            if (platform::term::lastkey() == 27) {
                if (N("p_query") < 2 ||
                    platform::tk::decyzja(
                        false, Value("Chcesz wyjs`c` bez wprowadzenia ilos`ci ?"), 0, 0,
                        Value::array(
                            {Value("Nie wprowadzenie ilos`ci spowoduje pominie`cie pozycji"),
                             Value("na dokumencie !")}))) {
                    // The field may already have stored a number in ilosc, so leaving sets it back
                    // to zero.
                    ilosc = Value(0.0);
                    break;
                }
                continue;
            }
            if (N("p_query") < 2 ||
                platform::tk::decyzja(true, Value("Wprowadzona ilos`c` jest poprawna ?")))
                break;
        }
    }
    platform::term::k_set_zestaw(colours);
    return ilosc.as_num();
}

// Completes the TYMCZAS row the work area stands on; the caller finds or appends it first.
// zn_Ilosc is the whole new quantity of the row, not the increase. With lNewPoz false only the
// quantity and the value are rewritten. The fields are put after z_ok_ilosc has agreed, so a
// refusal leaves them as they were.
bool edyc_poz1(bool lNewPoz, const std::string& zn_Mat, double zn_Mag, double zn_Cena,
               double zn_Ilosc) {
    db::WorkArea& tym = area("tymczas");
    db::WorkArea& s = area("stan_mag");
    // Step 1.
    db::KeepArea keep_stan(&s, db::KeepArea::kOrder | db::KeepArea::kRecord);
    // Step 2.
    mv::PrivateScope scope;
    // These live until the function returns. Names set below but not listed here, such as
    // _material, _ilosc and _cena, are not bound to this scope and may keep their new values
    // afterwards.
    for (const char* n : {"ind_", "stara_wart", "_odl_vat", "nowa_wart", "_cena_bez", "_pr_narz",
                          "old_il", "_cena_ksieg", "_cena_tabu", "byla_tabu"})
        scope.declare(n);
    set("byla_tabu", Value(false));
    // Step 3.
    if (tym.eof()) return false;
    select(tym);
    // Step 4.
    set("znam_cene", Value(false));
    set("nowa_wart", Value(0));
    set("_odl_vat", db::field_value(tym, "odl_vat"));
    set("_mag_new", db::field_value(tym, "mag_new"));
    set("_material", Value(zn_Mat));
    set("_magazyn", Value(zn_Mag, 3, 0));
    set("_ilosc", db::field_value(tym, "ilosc"));
    set("_cena", db::field_value(tym, "cena"));
    set("_cena_bez", db::field_value(tym, "old_cena"));
    set("_pr_narz", db::field_value(tym, "podat_obr"));
    set("_cena_ksieg", db::field_value(tym, "r_netto"));
    set("_cena_tabu", db::field_value(tym, "cena"));
    set("_grupa", db::field_value(tym, "grupa"));
    set("_nazwa_mat", db::field_value(tym, "nazwa_mat"));
    bool recipe = db::field_value(tym, "czy_recep").log();
    const int rec_rzecz = static_cast<int>(db::field_num(tym, "rec_rzecz"));
    int czyfiski = 0;
    // Tells step 7 whether the recipe question is still open; step 6 may change it through nowy.
    bool first = true;
    // Step 5: the goods card.
    set("ind_", Value(s.order_number()));
    // The later steps read the name, group and VAT symbol from this card, not from the lot the
    // caller was on. The guard of step 1 takes STAN_MAG back to the lot.
    s.set_order(4);
    s.seek(Value(card_key("11", zn_Mat, static_cast<int>(zn_Mag))));
    const Value kod = db::field_value(s, "kodpaskowy");
    // Step 6.
    if (lNewPoz && ok_recepta("RecWew", T("operacja"))) {
        // czy_rec_pw works on a Value, so the flag goes in and comes back through this one.
        Value nowy(first);
        recipe = czy_rec_pw(nowy, recipe);
        first = nowy.log();
    }
    // Step 7: a move.
    if (T("operacja") == "8") {
        // Without ob_mm_magi there is no receiving warehouse, and the move is refused before any
        // field of the row is written.
        if (!L("ob_mm_magi")) {
            platform::tk::kom3(Value::array({Value("Nie okres`lono magazynu przyje`cia dla"),
                                             Value("przesunie`cia mie`dzymagazynowego")}),
                               0, 0, 3);
            select(tym);
            return false;
        }
        set("_mag_new", V("mag_przyj"));
        // Stricter than fiskinold: here both the name and a PLU above zero are needed to open the
        // questions.
        const bool fiscal = !platform::alltrim(db::field_text(s, "nazwa_fis")).empty() &&
                            platform::val(db::field_text(s, "plu")) > 0;
        const bool is_recipe = db::field_num(s, "typ_rec") != 0;
        if (first && lNewPoz && (is_recipe || fiscal)) {
            // The next seek leaves this card for the one in the receiving warehouse, so its record
            // number is kept for the way back.
            const uint32_t card = s.recno();
            // The questions are asked only when the receiving warehouse has no card of the goods.
            // If it has one, recipe and czyfiski are cleared in the branch below.
            if (!s.seek(Value(card_key("11", zn_Mat, static_cast<int>(N("_mag_new")))))) {
                if (is_recipe)
                    recipe = platform::tk::decyzja(
                        true, Value("Czy towar w nowym magazynie tex` ma byc` receptura` ?"), 0, 0,
                        Value("Wybrany towar jest receptura` !"));
                if (fiskinold(zn_Mat, zn_Mag)) {
                    if (L("p_unik_plu")) {
                        czyfiski = platform::tk::_alert(
                            Value(platform::text::_p("Wybierz sposo`b dzial`ania")),
                            Value::array({Value(platform::text::_p(" Nadac` nowe ")),
                                          Value(platform::text::_p(" Przenies`c`  ")),
                                          Value(platform::text::_p(" Puste      "))}),
                            1, Value(),
                            Value::array({Value("Nadanie numeru PLU i nazwy fiskalnej towarowi "
                                                "w nowym magazynie")}));
                        // 1 stands for a new number and 2 for a transfer; the third entry, or a
                        // negative answer, becomes 0.
                        if (czyfiski > 2 || czyfiski < 0) czyfiski = 0;
                    } else {
                        czyfiski = platform::tk::decyzja(true, Value("Nadac` numer PLU i nazwe` "
                                                                     "fiskalna` towarowi w nowym "
                                                                     "magazynie ?"))
                                       ? 1
                                       : 0;
                    }
                }
            } else {
                recipe = false;
                czyfiski = 0;
            }
            // Back to the issuing warehouse's card, or step 8 would read the other warehouse's
            // card, or the end of the table when the seek missed.
            s.go_to(card);
            first = false;
        }
    }
    // Step 8.
    const Value vat = db::field_value(s, "vat_symbol");
    set("_nazwa_mat", db::field_value(s, "nazwa_mat"));
    set("_grupa", db::field_value(s, "grupa"));
    set("_cena", Value(zn_Cena));
    set("old_il", V("_ilosc"));
    set("_ilosc", Value(zn_Ilosc));
    // Step 9: the check runs as after an Enter.
    platform::term::set_lastkey(13);
    // Step 10.
    ZOkIloscArgs a;
    // The quantity the row had before this call, saved in old_il before _ilosc got the new one: an
    // item going from 5 to 8 passes 5 here while _ilosc holds 8.
    a.old_il = N("old_il");
    a.spr_cenka = N("_cena");
    a.tym_czyrec = recipe;
    a.czy_new = true;
    a.rec_rzecz = rec_rzecz;
    a.czyfiski = czyfiski;
    a.kodNewTow = kod;
    a.lValid = false;
    select(tym);
    // Runs before the row is written. A false result goes up to ins_poz1, which deletes the row if
    // it was a new one.
    if (!z_ok_ilosc(a)) {
        select(tym);
        return false;
    }
    // Steps 11 to 13.
    select(tym);
    // The quantity is read again after the check. The price is rounded before the multiplication:
    // 1000 pieces at 1.234 are worth 1230.00, not 1234.00.
    const double nowa = platform::e_round(N("_ilosc") * platform::e_round(N("_cena"), 2), 2);
    set("nowa_wart", Value(nowa));
    set("_cena_tabu", V("_cena"));
    // An item being topped up keeps its goods, price, VAT symbol and recipe flag.
    if (lNewPoz) {
        put(tym, "magazyn", V("_magazyn"));
        put(tym, "material", V("_material"));
        put(tym, "nazwa_mat", V("_nazwa_mat"));
        put(tym, "grupa", V("_grupa"));
        put(tym, "cena", V("_cena_tabu"));
        // The same price in cena and old_cena goes with the discount of 0 set below.
        put(tym, "old_cena", V("_cena_tabu"));
        put(tym, "mag_new", Value(N("_mag_new")));
        put(tym, "vat_symbol", vat);
        put(tym, "bonifik_p", Value(0));
        put(tym, "czy_recep", Value(recipe));
    }
    put(tym, "ilosc", V("_ilosc"));
    put(tym, "wartosc_p", Value(nowa));
    tym.table().flush_record();
    // Step 14.
    wysw_sumy(true);
    select(tym);
    return true;
}

// With a number in nIloscPoz the quantity comes from there, and what could not be placed is
// written back to it; otherwise the operator is asked and told of a shortage. True means that no
// step failed, not that everything was placed. BladPozycji, when given, gets the reason for a
// refusal before the lot walk; a failure during the walk sets no text.
bool ins_poz1(const std::string& zn_Mat, double zn_Mag, Value* nIloscPoz, Value* BladPozycji,
              bool UstawSyntetyke) {
    db::WorkArea& tym = area("tymczas");
    db::WorkArea& s = area("stan_mag");
    auto reason = [&](const char* text) {
        if (BladPozycji) *BladPozycji = Value(text);
    };
    const std::string mag_txt = platform::alltrim(platform::str(zn_Mag, 3));
    // Step 2.
    if (documents::moj_eof() >= kItemLimit) {
        say_item_limit();
        reason("Przekroczona dozwolona ilos`c` pozycji");
        return false;
    }
    // Step 3: STAN_MAG's state, back on every exit.
    uint32_t poz_synt = 0;
    bool zapis_ok = true;
    // The record of the item last added or topped up; 0 while there is none.
    uint32_t ost_poz = 0;
    {
        db::KeepArea keep(&s, db::KeepArea::kOrder | db::KeepArea::kRecord);
        s.set_order(4);
        // Step 4.
        if (!s.seek(Value(card_key("11", zn_Mat, static_cast<int>(zn_Mag))))) {
            platform::tk::kom3(Value("Nie znaleziono towaru " + shown(zn_Mat) +
                                     " w magazynie nr: " + mag_txt + " !"),
                               0, 0, 3);
            reason("Brak towaru w magazynie");
            return false;
        }
        // Step 5.
        poz_synt = s.recno();
        // Step 6.
        if (db::field_text(s, "grupa") == "u") {
            say_service(zn_Mat, mag_txt);
            reason("Usl`uga - nie mox`e wyste`powac` na dokumencie");
            return false;
        }
        // Step 7.
        double nIleWprow =
            nIloscPoz && nIloscPoz->is_num()
                ? nIloscPoz->num()
                : daj_ile_wprow(db::field_text(s, "material"), db::field_num(s, "magazyn"));
        // Step 8.
        if (nIleWprow <= 0) {
            // Zero comes here too, for instance when the quantity window was left with Esc.
            reason("Ujemna ilos`c` dla pozycji");
            return false;
        }
        // Step 9.
        select(tym);
        // Step 10.
        if (!s.seek(Value(card_key("0 ", zn_Mat, static_cast<int>(zn_Mag))))) {
            platform::tk::kom3(
                Value("Brak analityki towaru " + shown(zn_Mat) + " w magazynie: " + mag_txt + " !"),
                0, 0, 3);
            reason("Brak analityk dla towaru");
            return false;
        }
        // Step 11: the lot walk.
        const bool free_only = L("sp_kontrol") && !L("sp_uj_stan");
        // Padded to the field's 13 characters, since the loop compares it with the whole field
        // text.
        const std::string mat13 = platform::padr(zn_Mat, 13);
        // Order 4 keeps the lots of one material and warehouse together, so the first record that
        // differs in one of these fields ends the walk. It also ends once nothing is left to place
        // or a row has failed.
        while (!s.eof() && nIleWprow > 0 && zapis_ok && db::field_num(s, "magazyn") == zn_Mag &&
               db::field_text(s, "material") == mat13 && db::field_text(s, "filt") == "0 " &&
               db::field_text(s, "zaklad") == T("p_zkld") &&
               db::field_text(s, "przeds") == T("p_przds")) {
            // Free stock and what is still to place are kept to the quantities' 5 decimals, so
            // that a lot holding just what is asked leaves no hair of it for the next lot.
            const double wolne =
                platform::e_round(db::field_num(s, "ilosc") - db::field_num(s, "zdjety"), 5);
            // With free_only, asking for 10 from lots with 4, 0 and 8 free makes items of 4 and 6
            // and passes over the empty lot. Without it the first lot takes the whole 10, whatever
            // it holds.
            if (wolne > 0 || !free_only) {
                const double nilosc = free_only ? std::min(nIleWprow, wolne) : nIleWprow;
                const double cena = db::field_num(s, "cena");
                // Noted before the calls below, which move STAN_MAG to the card and may move it
                // elsewhere.
                const uint32_t lot = s.recno();
                bool jest = false;
                double nowa = nilosc;
                // The item is matched by material, warehouse and price. The next lines read its
                // quantity from TYMCZAS, so they depend on towwtym leaving that area on the item
                // found.
                if (L("sp_cz_dop") &&
                    documents::towwtym(Value(zn_Mat), Value(zn_Mag), Value(cena))) {
                    jest = true;
                    // edyc_poz1 expects the row's total: 2 already on the document and 3 from this
                    // lot give 5.
                    nowa = db::field_num(tym, "ilosc") + nilosc;
                } else {
                    select(tym);
                    // When no row can be appended the walk stops, and items made from earlier lots
                    // stay on the document.
                    if (!db::_appe_blan()) {
                        zapis_ok = false;
                        break;
                    }
                }
                // Taken before edyc_poz1, so that a refused new row can be found again and
                // deleted.
                ost_poz = tym.recno();
                select(tym);
                if (!edyc_poz1(!jest, zn_Mat, zn_Mag, cena, nowa)) {
                    // An item that was already on the document is never deleted here; the refusal
                    // came before its fields were rewritten.
                    if (!jest) {
                        tym.go_to(ost_poz);
                        tym.delete_record();
                        tym.table().flush_record();
                    }
                    zapis_ok = false;
                    break;
                }
                // Order and record are both set again, so that the skip below goes to the lot
                // after this one.
                s.set_order(4);
                s.go_to(lot);
                // Reduced by this lot's share, not by nowa, which may include what the item held
                // before.
                nIleWprow = platform::e_round(nIleWprow - nilosc, 5);
                // Without the free stock limit one lot has taken everything.
                if (!free_only) break;
            }
            s.skip();
        }
        // Step 12.
        if (nIloscPoz && nIloscPoz->is_num())
            *nIloscPoz = Value(nIleWprow);
        else if (nIleWprow > 0)
            platform::tk::kom3(Value::array({Value("Z powodu braku towaru na magazynie"),
                                             Value("nie wprowadzono cal`ej ilos`ci towaru !")}),
                               0, 0, 3);
        // Step 13.
        select(tym);
        db::_db_unlock(0);
    }
    // Step 15.
    if (UstawSyntetyke) s.go_to(poz_synt);
    // Step 16.
    if (zapis_ok) {
        // TYMCZAS ends on the last item made or topped up, which the caller can then show.
        if (ost_poz > 0)
            tym.go_to(ost_poz);
        else {
            // No item was touched: one step past the last record leaves the area at its end, on no
            // item.
            tym.go_bottom();
            tym.skip();
        }
    }
    select(tym);
    return zapis_ok;
}

// The form for a caller without a quantity: it is taken from sp_mm_ile or asked for, a shortage is
// shown on the screen, and STAN_MAG goes back to where it was.
bool ins_poz1(const std::string& zn_Mat, double zn_Mag) {
    return ins_poz1(zn_Mat, zn_Mag, nullptr, nullptr, false);
}

// The purchase lots of the goods card STAN_MAG stands on, for the two price pickers below: one
// line per lot of a price other than zero (quantity, a vertical line, the price), the price and
// whether the lot may be chosen on the item form. STAN_MAG's order and record and the selected
// work area are given back before anything is shown.
namespace {

// The three vectors run in parallel: one index is one lot. Menu positions count from 1, so
// position n is index n - 1.
struct LotList {
    std::vector<std::string> lines;
    std::vector<double> prices;
    std::vector<bool> choosable;
    bool any_choosable = false;
};

const char* const kLotTitle = "  Ilos`c` towaru       Cena zakupu  ";
const char* const kNoLots = "Brak analityki dla wybranego towaru !";

// Returns an empty list when STAN_MAG is not open or stands at its end. Both callers treat that as
// goods without lots.
LotList lot_list() {
    LotList out;
    db::WorkArea* sp = db::areas().find("stan_mag");
    if (!sp || sp->eof()) return out;
    db::WorkArea& s = *sp;
    db::KeepArea keep_sel(&s, db::KeepArea::kSelection);
    db::KeepArea keep(&s, db::KeepArea::kOrder | db::KeepArea::kRecord);
    // Read from the current record before the order changes and the seek leaves it.
    const std::string mat = db::field_text(s, "material");
    const int mag = static_cast<int>(db::field_num(s, "magazyn"));
    const bool service = db::field_text(s, "grupa") == "u";
    // The order comes from the stock area and must accept the key card_key builds, as the seek
    // below uses it.
    s.set_order(stock::lot_order());
    platform::tk::WindowGuard note(platform::tk::kom4(Value("wyszukiwanie danych ...")));
    const std::string op = platform::alltrim(T("operacja"));
    // The test for an empty op is needed because find reports an empty text at position 0. "5"
    // matches, while "5a" and "5b" do not.
    const bool issue = !op.empty() && std::string_view("1|5|8").find(op) != std::string::npos;
    // Lots without stock are barred only on these operations, with stock control on and sp_uj_stan
    // off, and never for a service.
    const bool guarded = issue && L("sp_kontrol") && !L("sp_uj_stan") && !service;
    const std::string przeds = T("p_przds"), zaklad = T("p_zkld");
    s.seek(Value(card_key("0 ", mat, mag)));
    while (!s.eof() && db::field_text(s, "przeds") == przeds &&
           db::field_text(s, "zaklad") == zaklad && db::field_text(s, "filt") == "0 " &&
           db::field_text(s, "material") == mat && db::field_num(s, "magazyn") == mag) {
        if (db::field_num(s, "cena") != 0) {
            const double cena = stock::stanmag_cena();
            // The line is laid out by position: 15 characters of quantity, 3 for the divider, then
            // a blank, 17 characters of price and a blank. line_price cuts from index 18 and
            // ceny_zak compares from index 19, so a change of either picture must be made there
            // too.
            out.lines.push_back(
                platform::transform(db::field_value(s, "ilosc"), "9 999 999.99999") + " \xB3 " +
                platform::transform(Value(cena, 17, 2), " 99 999 999 999.99 "));
            out.prices.push_back(cena);
            // A barred lot stays in the list so that it is seen, but cannot be taken.
            const bool ok = !(guarded && db::field_num(s, "ilosc") <= 0);
            out.choosable.push_back(ok);
            out.any_choosable = out.any_choosable || ok;
        }
        s.skip();
    }
    return out;
}

// The price part of a list line (from its 19th character), its blanks taken out.
double line_price(const std::string& line) {
    std::string digits;
    // The blanks separate thousands and would get in the way of reading the number: " 1 234.50 "
    // becomes 1234.50. The min keeps substr from throwing on a line shorter than 18 characters.
    for (char c : line.substr(std::min<size_t>(18, line.size())))
        if (c != ' ') digits += c;
    return platform::val(digits);
}

// The insertion's picker: the chosen lot price of the card's goods, 0 when none was chosen (a
// single lot is taken without asking).
double ceny_zak_pw() {
    // With sp_ceny on no lot is offered, and the 0 makes ins_poz_pw stop without adding anything.
    if (L("sp_ceny")) return 0;
    const LotList lots = lot_list();
    if (lots.lines.empty()) {
        platform::tk::kom3(Value(kNoLots), 0, 0, 3);
        return 0;
    }
    if (lots.lines.size() == 1) return lots.prices.front();
    db::WorkArea& s = area("stan_mag");
    // lot_list has put STAN_MAG back, so this is the card again and not the last lot read.
    const std::string mat = db::field_text(s, "material");
    const double mag = db::field_num(s, "magazyn");
    const Value colours = platform::term::k_set_zestaw(Value(36));
    int chosen = 0;
    {
        platform::tk::WindowGuard frame(
            platform::tk::_rozwin(-2, 4, 22, 8, 60, "Wybierz cene` zakupu dla towaru", Value(36)));
        platform::term::devpos(6, 25);
        platform::term::devout("Towar: " + mat + " magazyn: " + platform::str(mag, 3));
        for (;;) {
            // The menu hands its window over in kept, and the guard below closes it at the end of
            // each pass, before the list is opened again.
            Value kept;
            platform::tk::MenuOptions o;
            o.top = 9;
            o.left = 22;
            o.current = 0;
            o.title = kLotTitle;
            o.keep = &kept;
            chosen = platform::tk::menu(lots.lines, o);
            platform::tk::WindowGuard list(kept);
            if (chosen > 0) break;
            // Only a confirmed wish to give up ends the loop without a price; otherwise the list
            // comes back.
            if (platform::tk::decyzja(false, Value("Chcesz zrezygnowac` z wyboru ceny ?"), 0, 0,
                                      Value::array({Value("Nie wybrano x`adnej ceny zakupu !")})))
                break;
        }
    }
    platform::term::k_set_zestaw(colours);
    return chosen > 0 ? lots.prices[static_cast<size_t>(chosen - 1)] : 0;
}

}  // namespace

// Puts a lot price into the active entry field and returns true only when it has done so. It acts
// only in the two price fields, recognised by name in either letter case.
bool ceny_zak() {
    if (L("sp_ceny")) return false;
    platform::tk::GetPtr g = platform::tk::getactive();
    if (!g) return false;
    const std::string name = platform::upper_ascii(g->name());
    if (name != "_CENA_BEZ" && name != "_CENA") return false;
    // F2 inside the list must not start the list again; it is given back on every exit.
    const Value f2_before = platform::term::setkey(platform::term::K_F2, Value());
    struct F2Back {
        Value v;
        ~F2Back() { platform::term::setkey(platform::term::K_F2, v); }
    } f2_back{f2_before};
    const Value current = g->var_get();
    const LotList lots = lot_list();
    if (lots.lines.empty()) {
        platform::tk::kom3(Value(kNoLots), 0, 0, 3);
        return false;
    }
    // Lots exist but none may be taken, which calls for another message than having no lots.
    if (!lots.any_choosable) {
        platform::tk::kom3(Value("Brak towaru w magazynie !"), 0, 0, 3);
        return false;
    }
    // Formatted to the same 17 characters as the price in a list line, so the two can be compared
    // as text.
    const std::string want = platform::transform(
        Value(current.is_num() ? current.num() : 0.0, 17, 2), "99 999 999 999.99");
    // The list opens on the first lot whose price equals the field's, or on the first line when
    // none does.
    int pre = 1;
    for (size_t i = 0; i < lots.lines.size(); ++i)
        if (lots.lines[i].size() >= 36 && lots.lines[i].substr(19, 17) == want) {
            pre = static_cast<int>(i) + 1;
            break;
        }
    platform::tk::MenuOptions o;
    o.top = 3;
    o.left = 37;
    o.current = pre;
    o.selectable = lots.choosable;
    o.title = kLotTitle;
    // A digit or a decimal point typed while the list is open begins a price of the operator's
    // own: the list closes choosing nothing and the key goes to the field, so the price typed
    // is the one its Enter takes (and the quantity typed next goes to the quantity).
    for (int k = '0'; k <= '9'; ++k) o.extra_keys.push_back(k);
    o.extra_keys.push_back('.');
    o.extra_keys.push_back(',');
    // The field's production cost (Ctrl+F2) pressed while the list is open closes the list first
    // and goes to the field: the cost chosen then is what the field holds when its Enter takes
    // it, not put back by a lot chosen afterwards in the list still open over it.
    const Value cost_key = platform::term::setkey(platform::term::K_CTRL_F2);
    struct CostKeyBack {
        Value v;
        // Stays false when the key had no handler: there is nothing to take over or give back.
        bool taken = false;
        ~CostKeyBack() {
            if (taken) platform::term::setkey(platform::term::K_CTRL_F2, v);
        }
    } cost_back{cost_key};
    if (!cost_key.is_nil()) {
        platform::term::setkey(platform::term::K_CTRL_F2, Value());
        cost_back.taken = true;
        o.extra_keys.push_back(platform::term::K_CTRL_F2);
    }
    const int chosen = platform::tk::menu(lots.lines, o);
    const int ended_by = platform::term::lastkey();
    // A positive result alone does not prove a choice, as one of the extra keys can also close the
    // menu with it. The closing key therefore decides, and it is returned to the input so that the
    // field receives it.
    if (chosen > 0 &&
        std::find(o.extra_keys.begin(), o.extra_keys.end(), ended_by) != o.extra_keys.end()) {
        platform::term::give_back(ended_by);
        return false;
    }
    if (chosen <= 0) return false;
    // Read back from the line, so the field gets the price exactly as shown, with 2 decimals.
    const double cena = line_price(lots.lines[static_cast<size_t>(chosen - 1)]);
    g->var_put(Value(cena, 16, 2));
    // var_put changes the variable; the text being edited in the field has to be refreshed
    // separately.
    g->update_buffer();
    return true;
}

// Adds sp_pw_ile of the goods as one item at a price picked from its lots. Unlike ins_poz1 it
// neither spreads the quantity over lots nor calls z_ok_ilosc, and it writes the row itself.
// Without a positive sp_pw_ile it does nothing.
bool ins_poz_pw(const std::string& zn_Mat, double zn_Mag) {
    if (N("sp_pw_ile") <= 0) return false;
    double nIlosc = N("sp_pw_ile");
    if (documents::moj_eof() >= kItemLimit) {
        say_item_limit();
        return false;
    }
    db::WorkArea& tym = area("tymczas");
    db::WorkArea& s = area("stan_mag");
    const std::string mag_txt = platform::alltrim(platform::str(zn_Mag, 3));
    db::KeepArea keep(&s, db::KeepArea::kOrder | db::KeepArea::kRecord);
    s.set_order(4);
    if (!s.seek(Value(card_key("11", zn_Mat, static_cast<int>(zn_Mag))))) {
        platform::tk::kom3(
            Value("Nie znaleziono towaru " + shown(zn_Mat) + " w magazynie nr: " + mag_txt + " !"),
            0, 0, 3);
        return false;
    }
    if (db::field_text(s, "grupa") == "u") {
        say_service(zn_Mat, mag_txt);
        return false;
    }
    // STAN_MAG must still be on the goods card afterwards, since the fields of a new row are
    // copied from it below.
    const double nCena = ceny_zak_pw();
    select(tym);
    // Zero means no price was chosen. Leaving here, before the append, keeps a blank row off the
    // document.
    if (nCena == 0) return false;
    bool lJestPoz = false;
    if (L("sp_cz_dop") && documents::towwtym(Value(zn_Mat), Value(zn_Mag), Value(nCena))) {
        lJestPoz = true;
        // The quantity already on the item is added, and the value below is computed from the
        // total: 2 present and 3 read at 4.10 give 5 and 20.50.
        nIlosc += db::field_num(tym, "ilosc");
    } else {
        select(tym);
        if (!db::_appe_blan()) return false;
    }
    const double nowa_wart = platform::e_round(nIlosc * platform::e_round(nCena, 2), 2);
    // A matched item has the same material, warehouse and price, so only its quantity and value
    // change.
    if (!lJestPoz) {
        for (const char* f : {"magazyn", "material", "nazwa_mat", "grupa", "vat_symbol"})
            put(tym, f, db::field_value(s, f));
        put(tym, "cena", Value(nCena));
        for (const char* f : {"old_cena", "mag_new", "bonifik_p", "kol_ks"}) put(tym, f, Value(0));
    }
    put(tym, "ilosc", Value(nIlosc));
    put(tym, "wartosc_p", Value(nowa_wart));
    tym.table().flush_record();
    select(tym);
    wysw_sumy(true);
    return true;
}

}  // namespace warehouse

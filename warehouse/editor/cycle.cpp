// The document cycle of a warehouse run: each pass makes a fresh item work table, sets the
// per-document state for the operation code, loads the stored header (and the items) of an
// edited document, runs the header form, draws the totals panel and opens the item browse; a new
// purchase-side document then offers a further one. The outcome of a document is read from
// zwrot_obr and czy_koniec, which the browse sets.
#include <algorithm>
#include <string>

#include "documents/checks_documents.h"
#include "documents/dates_period.h"
#include "documents/device_hooks.h"
#include "documents/documents.h"
#include "documents/userfields.h"
#include "goods/goods.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/raport.h"
#include "platform/suite/posting/posting.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"
#include "tax/edit_guard.h"
#include "tax/tax.h"
#include "warehouse/editor/editor.h"
#include "warehouse/hooks.h"
#include "warehouse/vars.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::alltrim;
using platform::rtrim;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;
namespace term = platform::term;

namespace {

using vars::set;
using vars::T;

// The beginning shared by the keys sought here in naglowek, pozycje and stan_mag; the counterparty
// key starts with p_przds alone.
std::string branch() {
    return T("p_przds") + T("p_zkld");
}
Value fieldv(db::WorkArea& w, const char* f) {
    return db::field_value(w, f);
}

// The values of the stored header NAGLOWEK stands on, read into the editor state.
void load_stored_header(const std::string& code) {
    db::WorkArea* n = db::areas().find("naglowek");
    // With no header to read, the state stays as reset_document_state left it.
    if (!n || n->eof()) return;
    set("_odnosnik", fieldv(*n, "odnosnik"));
    set("_dokument", fieldv(*n, "dokument"));
    set("ed_dokum", fieldv(*n, "dokument"));
    set("ed_txt_dow", fieldv(*n, "nr_dowodu"));
    set("_data_dok", fieldv(*n, "data_dok"));
    set("_old_d_dok", fieldv(*n, "data_dok"));
    set("_data_dost", fieldv(*n, "data_dost"));
    set("_nr_dowodu", Value(platform::val(alltrim(db::field_text(*n, "numer"))), 10, 0));
    set("text_dowodu", fieldv(*n, "nr_dowodu"));
    set("OldNettoSp", Value(!db::field_value(*n, "od_brutta").as_log()));
    // A move is stored as two documents, and codndok2 identifies the second one. The guard brings
    // naglowek back to the first header after the look-up; without it all the reads below would
    // come from the second.
    if (code == "8" && mv::value("codndok2").is_char()) {
        db::KeepArea keep(n, db::KeepArea::kOrderRecord);
        n->set_order(3);
        if (n->seek(Value(branch() + T("codndok2")))) {
            set("_dok_2", fieldv(*n, "dokument"));
            set("text_d_2", fieldv(*n, "nr_dowodu"));
            set("_nr_d_2", Value(platform::val(alltrim(db::field_text(*n, "numer"))), 10, 0));
        }
    }
    if (code == "4") {
        set("_kontr_old", fieldv(*n, "kontrahent"));
        set("_kontrahent", fieldv(*n, "kontrahent"));
        if (db::WorkArea* k = db::areas().find("kontrahe")) {
            // Puts the order and record of the counterparty table back once the short name has
            // been read.
            db::KeepArea keep(k, db::KeepArea::kOrderRecord);
            k->set_order(1);
            if (k->seek(Value(T("p_przds") + db::field_text(*n, "kontrahent"))))
                set("_skrot", fieldv(*k, "skrot"));
        }
        set("cOdnLustrz", Value(odnlustrz()));
    }
    // Assigned only where the variable already exists, unlike its neighbours.
    if (mv::find("_osoba")) set("_osoba", fieldv(*n, "osoba"));
    set("_rodzaj_fa", fieldv(*n, "rodzaj_fa"));
    set("_data_sprz", fieldv(*n, "data_sp"));
    set("_data_zpl", fieldv(*n, "data_zapl"));
    set("_data_potw", fieldv(*n, "data_potw"));
    set("_stat_dok", fieldv(*n, "stat_dok"));
    set("_data_kont", fieldv(*n, "data_kontr"));
    set("_data_zakl", fieldv(*n, "data_zakld"));
    set("_czas", fieldv(*n, "czas"));
    set("_operator", fieldv(*n, "operator"));
    set("_uwagi_fk", fieldv(*n, "uwagi_fk"));
    if (code_in(code, "4|5|5a|5b|5c|8")) {
        const std::string w = db::field_text(*n, "waluta");
        // PLN, PLZ and a blank currency all become "PLN", because foreign_line compares with
        // exactly that text. The rate and its identifier are read only for another currency.
        if (w == "PLN" || w == "PLZ" || alltrim(w).empty()) {
            set("_waluta", Value("PLN"));
        } else {
            set("_waluta", Value(w));
            set("_id_kurs", fieldv(*n, "id_kurs"));
            set("kurs_wal", fieldv(*n, "kurs_walut"));
        }
    }
    documents::zap_dod_dane(false);
    if (code_in(code, "45a5b5c")) {
        set("_oz_dow_dok", Value(alltrim(db::field_text(*n, "oz_dow_dok"))));
        set("_oz_sw_mpp", Value(alltrim(db::field_text(*n, "oz_sw_mpp"))));
        set("_znacz_ksef", fieldv(*n, "znacz_ksef"));
    }
    set("jpk_samo", Value(db::field_value(*n, "samofaktur").as_log()));
    set("_nr_ksef", fieldv(*n, "nr_ksef"));
    set("_data_ksef", fieldv(*n, "data_ksef"));
    set("_plik_ksef", fieldv(*n, "plik_ksef"));
}

// The goods name of a loaded item from its card in STAN_MAG.
std::string card_name(const std::string& material, double magazyn) {
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s) return "";
    // With sp_ceny on, the name comes from the record STAN_MAG already stands on, with no search;
    // the position of that table is then a precondition.
    if (mv::log("sp_ceny")) return s->eof() ? "" : db::field_text(*s, "nazwa_mat");
    // The card is sought under the branch, "11", the goods and the warehouse right-aligned to
    // three places, so warehouse 7 is sought as two spaces and a 7. The guard returns the table to
    // its former order and record, and a missing card gives an empty name.
    db::KeepArea keep(s, db::KeepArea::kOrderRecord);
    s->set_order(4);
    if (!s->seek(
            Value(platform::text::_pl(branch() + "11" + material + platform::str(magazyn, 3)))))
        return "";
    return db::field_text(*s, "nazwa_mat");
}

// The stored items of the edited document into TYMCZAS; false when the run must end.
bool load_stored_items(const std::string& code) {
    if (mv::log("czy_opak") && !packaging::przep_opak(T("_odnosnik"), true, true, true))
        return false;
    db::WorkArea* n = db::areas().find("naglowek");
    if (n && !n->eof()) set("_nr_zamow", fieldv(*n, "nr_zamow"));
    db::WorkArea* p = db::areas().find("pozycje");
    db::WorkArea& t = tymczas();
    if (!p) return false;
    tk::WindowGuard note(tk::kom4(Value("odczyt danych ...")));
    const std::string key = branch() + T("_odnosnik");
    // Both passes below move through POZYCJE; its order and record come back on each return.
    db::KeepArea keep_p(p, db::KeepArea::kOrderRecord);
    p->set_order(1);
    double last = 0;
    for (p->seek(Value(key), true);
         !p->eof() && db::field_text(*p, "przeds") + db::field_text(*p, "zaklad") +
                              db::field_text(*p, "odnosnik") ==
                          key;
         p->skip(1))
        last = std::max(last, platform::val(alltrim(db::field_text(*p, "nr_poz"))));
    set("ostat_stary", Value(last, 10, 0));
    const bool zamow = mv::log("lZamow");
    const bool move = code == "8";
    const bool recipes = !mv::log("sp_ceny") && (code == "1" || code == "3");
    // The second pass starts at line number 1, written right-aligned in five places. That
    // alignment lets the loop compare numbers as text, and lines numbered 0 or blank are left out.
    p->seek(Value(key + platform::str(1, 5, 0)), true);
    while (!p->eof() &&
           db::field_text(*p, "przeds") + db::field_text(*p, "zaklad") +
                   db::field_text(*p, "odnosnik") ==
               key &&
           db::field_text(*p, "nr_poz") > platform::str(0, 5, 0)) {
        // The append names no table and works on the selected area, so TYMCZAS is selected afresh
        // for each line.
        db::areas().select_area(t.number());
        if (!db::_appe_blan()) return false;
        const std::string material = db::field_text(*p, "material");
        const double magazyn = db::field_num(*p, "magazyn");
        db::put_field(t, "magazyn", Value(magazyn));
        if (move) {
            // The line with the same number in the second document supplies the target warehouse.
            // The guard returns POZYCJE to the first document's line, from which the rest of the
            // fields are read and the loop steps on. A line without its counterpart ends the load
            // with false.
            db::KeepArea keep2(p, db::KeepArea::kOrderRecord);
            p->set_order(1);
            if (!p->seek(Value(branch() + T("codndok2") + db::field_text(*p, "nr_poz"))))
                return false;
            db::put_field(t, "mag_new", fieldv(*p, "magazyn"));
        }
        db::put_field(t, "material", Value(material));
        const double il_analit = db::field_num(*p, "il_analit");
        // A price correction keeps the quantity it values and, apart, the part its lots moved.
        const bool correction = code == "5a" || code == "5b";
        // Orders and price corrections take the quantity from ilosc, the others from il_analit.
        db::put_field(t, "ilosc", zamow || correction ? fieldv(*p, "ilosc") : Value(il_analit));
        // The old quantity is il_analit in each case, so the two can differ from the start: an
        // order line with ilosc 10 and il_analit 0 loads as 10 with an old quantity of 0.
        db::put_field(t, "old_ilosc", Value(il_analit));
        if (correction) db::put_field(t, "il_analit", Value(il_analit));
        const double cena = db::field_num(*p, "cena");
        db::put_field(t, "cena", Value(cena));
        // For a purchase the old price has the discount added back: cena 9.50 with bonifik_p 0.50
        // gives 10.00. For other codes it equals cena.
        db::put_field(t, "old_cena",
                      Value(cena + (code == "4" ? db::field_num(*p, "bonifik_p") : 0.0)));
        for (const char* f : {"kw_podatku", "vat_symbol", "odl_vat", "grupa", "wartosc_p", "kol_ks",
                              "wcena", "wbonifik_p"})
            db::put_field(t, f, fieldv(*p, f));
        // The gross value is built from the stored net value and tax, as in 100.00 + 23.00 =
        // 123.00.
        db::put_field(t, "wart_brut",
                      Value(db::field_num(*p, "wartosc_p") + db::field_num(*p, "kw_podatku")));
        db::put_field(t, "nazwa_mat", Value(card_name(material, magazyn)));
        db::put_field(t, "papierosy", Value(documents::czypapieros(material)));
        if (mv::log("czy_opak")) packaging::op_zap_przyw();
        if (recipes) {
            // The recipe flag passes through a local that the check may change. It is stored
            // before the result is tested, so a failed check still leaves the flag up to date.
            bool jest = mv::log("jest_tym_rec");
            const bool ok = spr_rec_poz(jest, code == "1" ? "przychod" : "rozchod_wew");
            set("jest_tym_rec", Value(jest));
            if (!ok) return false;
        }
        // The unlock also works on the selected area, so TYMCZAS is selected again whatever the
        // calls above left selected.
        db::areas().select_area(t.number());
        db::_db_unlock(0);
        p->skip(1);
    }
    db::areas().select_area(t.number());
    return true;
}

// The header window of the document with its NOWY / EDYCJA mark.
void header_window() {
    // On a screen of 25 rows and 80 columns the window reaches row 22 and column 79, which leaves
    // the two bottom rows free.
    tk::_rozwin(1, 0, 0, def_rows() - 3, def_cols() - 1, T("nagl_tekst"), Value(32));
    term::devpos(0, 1);
    term::devout(mv::log("czy_edycja") ? " EDYCJA" : " NOWY", term::k_set_kolor(0, Value(32), 11));
}

// Decides whether the totals panel gets its extra row in the document's currency; the register
// kind "IM" does without it even when the currency is not PLN.
bool foreign_line() {
    return T("_waluta") != "PLN" && T("_rodz_ewid") != "IM";
}

// The totals panel with its captions and 0 in every place of an amount.
void totals_panel() {
    const int rows = def_rows();
    const bool foreign = foreign_line();
    // With 25 rows the panel covers rows 19 to 21, or 18 to 21 when the currency row is added.
    tk::_rozwin(1, rows - (foreign ? 7 : 6), 1, rows - 4, def_cols() - 2, "", Value(38));
    const std::string b = term::k_bold(Value(0), Value(38));
    const std::string pict = mv::text("pt_wart_s", "999 999 999 999.99");
    const std::string code = operation();
    const bool p_vat = mv::log("p_vat");
    // Rows are counted upwards from the bottom of the screen: r = 5 on 25 rows is row 20, and r =
    // 6 is the currency row above it.
    auto put = [&](int r, int c, const char* label) {
        term::devpos(rows - r, c);
        term::devout(platform::text::_p(label));
    };
    auto zero = [&](int r, int c) {
        term::devpos(rows - r, c);
        term::devoutpict(Value(0.0), pict, b);
    };
    // The right-hand caption and amount appear only where p_vat is on, so a document without VAT
    // shows the left half alone.
    auto pair = [&](int r, const char* l1, const char* l2) {
        put(r, 2, l1);
        zero(r, 19);
        if (p_vat) {
            put(r, 38, l2);
            zero(r, 55);
        }
    };
    if (code == "5a" || code == "5b" || code == "5c") {
        if (foreign) {
            pair(6, "RO`X`NICA WARTOS`CI:", "RO`X`NICA PODATKU:");
            // The currency symbol follows the second amount; without VAT that half is empty and
            // the symbol moves to column 38, where its caption would begin.
            term::devpos(rows - 6, p_vat ? 74 : 38);
            term::devout(T("_waluta"));
        }
        pair(5, "RO`X`NICA WARTOS`CI:", "RO`X`NICA PODATKU:");
    } else if ((code == "4" || code == "5") && p_vat) {
        if (foreign) {
            pair(6, "WARTOS`C` NETTO:", "WARTOS`C` BRUTTO:");
            // This branch already requires p_vat, so the symbol's column is fixed here.
            term::devpos(rows - 6, 74);
            term::devout(T("_waluta"));
        }
        pair(5, "WARTOS`C` NETTO:", "WARTOS`C` BRUTTO:");
    } else {
        put(5, 37, "RAZEM WARTOS`C`:");
        zero(5, 52);
    }
}

// The VAT mode of a purchase or return: asked, taken from the parameters or from the stored
// document.
void settle_vat_mode(const std::string& code) {
    // A mode of "0" set earlier is final: nothing is asked and the tax is not worked out here.
    if ((code != "4" && code != "5") || T("_o_p_vat") == "0") return;
    const int sp = static_cast<int>(mv::num("sp_vat_zk"));
    // An edited document keeps the mode it was stored with. The parameter is put into _o_p_vat
    // just for the comparison: with the parameter 1 and a stored "2" the user is told that VAT was
    // counted per line, and "2" is then put back. A parameter of 3 gives no message, and "1" is
    // assumed when there is no header record.
    if (mv::log("czy_edycja")) {
        db::WorkArea* n = db::areas().find("naglowek");
        const std::string stored = n && !n->eof() ? db::field_text(*n, "o_p_vat") : "1";
        set("_o_p_vat", Value(platform::str(sp, 1)));
        if (T("_o_p_vat") != stored && sp != 3 && n) {
            tk::kom3(
                Value::array({Value("Dla dokumentu \"" + db::field_text(*n, "dokument") + "-" +
                                    alltrim(db::field_text(*n, "nr_dowodu")) + "\" naliczono VAT "),
                              Value(stored == "2" ? "od kax`dej pozycji osobno."
                                                  : "od sumy NETTO wg stawek.")}),
                0, 0, 4);
        }
        set("_o_p_vat", Value(stored));
    } else if (sp == 1) {
        set("_o_p_vat", Value("1"));
    } else if (sp == 2) {
        set("_o_p_vat", Value("2"));
    } else {
        set("_o_p_vat",
            Value(tk::decyzja(true, Value("Czy podatek liczyc` od sumy NETTO wg stawek ?")) ? "1"
                                                                                            : "2"));
    }
    // Runs once the mode is settled, since the mode is its argument; orders do without it.
    if (!mv::log("lZamow")) wyswliczpodat(T("_o_p_vat"));
}

}  // namespace

db::WorkArea& tymczas() {
    db::WorkArea* t = db::areas().find("tymczas");
    // Throws instead of returning null, so callers can use the reference without a test; it may be
    // called only while the table is open.
    if (!t) throw platform::RuntimeError("OBROTY", "the work table TYMCZAS is not open");
    return *t;
}

int def_rows() {
    // Without _DefRows the size comes from the terminal, whose last row number counts from 0: a
    // maxrow of 24 gives 25 rows.
    return static_cast<int>(mv::num("_DefRows", term::maxrow() + 1));
}
int def_cols() {
    return static_cast<int>(mv::num("_DefCols", term::maxcol() + 1));
}

// Returns failed when a preparation step refuses, and normal both after the browse and when the
// header form is abandoned. The loop comes round again only through the continue at its end.
CycleEnd document_cycle(const std::string& text_close) {
    const std::string code = operation();
    const bool zamow = mv::log("lZamow");
    const bool ksef = mv::value("DaneKSeF").is_array();
    db::WorkArea* nag = db::areas().find("naglowek");
    // 0 stands for no header, since record numbers start at 1. The number is taken once, before
    // the loop, so that each pass can return to the same header.
    const uint32_t header_record = nag && !nag->eof() ? nag->recno() : 0;
    for (;;) {
        set("s_doki", Value(""));
        term::k_set_zestaw(Value(38));
        set("cOdnLustrz", Value(""));
        // Must come before any use of tymczas(), which throws while the table is missing.
        if (!sales::przep_tymczas()) {
            set("opisbledu", Value("Nie utworzona baza tymczasowa"));
            return CycleEnd::failed;
        }
        const int kolektor = static_cast<int>(mv::num("nKolektor"));
        if (kolektor > 0 && !documents::above::kl_daj_tow(kolektor, code, nullptr, {}))
            return CycleEnd::failed;
        reset_document_state();
        {
            db::WorkArea* n = db::areas().find("naglowek");
            if (n) {
                // dziendata may move in the header table, so its order and record are guarded
                // during the call. The go_to below then puts the table on the caller's header,
                // from which load_stored_header reads.
                db::KeepArea keep(n, db::KeepArea::kOrderRecord);
                documents::dziendata(Value(false));
            }
            if (n && header_record) n->go_to(header_record);
        }
        header_window();
        if (mv::log("czy_edycja")) {
            load_stored_header(code);
            // A stored document whose shares in settlements cannot be trusted is refused before
            // its header or lines are edited, as its save would refuse it: the item check takes
            // an edit's changes off stock while the document is edited.
            if (mv::log("_wrk_rozrach") && mv::num("sp_rozr") != 3 &&
                !platform::suite::stored_shares_hold(T("_odnosnik"))) {
                set("opisbledu", Value("Bl`e`dny udzial` dokumentu w rozrachunku"));
                return CycleEnd::failed;
            }
        } else {
            set("_data_kont", mv::value("_data_dok"));
            set("_data_zakl", mv::value("_data_dok"));
        }
        // The stored document passed every check of its opening: only now is it taken back
        // from the e-invoice queue and sender its edit's caller holds it in.
        if (!tax::editor_opens()) {
            set("opisbledu", Value("Dokument nie zwolniony z KSeF"));
            return CycleEnd::failed;
        }
        db::areas().select_area(tymczas().number());
        if (!nagl_mag()) {
            set("opisbledu", Value("Wyjs`cie z edycji nagl`o`wka dokumentu"));
            return CycleEnd::normal;
        }
        // Drawn after the header form, because the panel's height and captions follow _waluta,
        // _rodz_ewid and p_vat as they stand at this moment.
        totals_panel();
        if (mv::value("cStcNrZlec").is_char()) {
            Value opis = mv::value("opisbledu");
            above::stc_pozww(opis);
            set("opisbledu", opis);
        }
        if (code == "8" && mv::log("ob_mm_magi")) {
            set("sp_mag_szu", mv::value("mag_wyd"));
            set("_mag_new", mv::value("mag_przyj"));
        }
        // The mode is settled before the lines are loaded and the browse is opened; for an edited
        // document it is read from the header NAGLOWEK stands on.
        settle_vat_mode(code);
        // The stored lines are read only after the header form has been accepted, so abandoning
        // the form loads none of them.
        if (mv::log("czy_edycja") && code_in(code, "1|2|3|4|8") && code != "10") {
            if (!load_stored_items(code)) return CycleEnd::failed;
            wysw_sumy(true);
        } else if (kolektor > 0) {
            wysw_sumy(true);
        }
        // The lines of a received invoice go into its purchase; a correction's lines are the
        // differences the operator enters (the correcting invoice stays in view).
        if (ksef && code == "4") {
            const Value dane = mv::value("DaneKSeF");
            if (!tax::tpozyksef_shpozy(dane)) return CycleEnd::failed;
        }
        // The loaders above work in several tables; the sums and the browse start with TYMCZAS
        // selected.
        db::areas().select_area(tymczas().number());
        wysw_sumy(true);
        tk::statline(browse_help_line());
        platform::fs::raport(mv::log("czy_edycja") ? 6007 : 6006,
                             T("_dokument") + " Nr " + alltrim(T("text_dowodu")) +
                                 " | Data dok.:" + platform::dtoc(mv::value("_data_dok").date()));
        // Loading leaves the table on the last line added, so it is taken back to the top for the
        // browse to open on the first item.
        tymczas().go_top();
        set("czy_koniec", Value(false));
        const int kres = static_cast<int>(mv::num("sp_cz_kres"));
        if ((kres == 1 || kres == 4) && mv::num("p_query") > 1)
            tk::kom3(Value::array({Value("Ustawiono szukanie towaro`w za pomoca`"),
                                   Value("czytnika kodo`w kreskowych !")}),
                     0, 0, 3);
        const bool positive = code == "1" || code == "5" || code == "8";
        Value before;
        // The call returns a value that is handed back to it after the browse, so the setting made
        // for this document does not outlast it. Both calls depend on the same flag and must stay
        // paired.
        if (positive) before = goods::s_flt_plus(mv::value("sp_st_plus"));
        term::k_set_zestaw(Value(35));
        obrbrowse(zamow, text_close);
        if (positive) goods::s_flt_plus(before);
        // The question stands last in the condition, so it is asked only after a new document of
        // these codes that is neither an order nor taken from an e-invoice.
        if (!mv::log("czy_edycja") && code_in(code, "45a5b5c") && !zamow && !ksef &&
            tk::decyzja(false, Value("Czy wprowadzanie nowego dokumentu ?"))) {
            set("kol_", Value(0));
            // The item table is closed here because the next pass creates a fresh one.
            sales::zamknij_tymczas();
            continue;
        }
        return CycleEnd::normal;
    }
}

}  // namespace warehouse

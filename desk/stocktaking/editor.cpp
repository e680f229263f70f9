// The stocktaking editor INWENTAR: the header form NAGL_INW (kind, date, number, opening
// balance, or the choice of a stocktaking to continue), the item browse with its key handler
// ED_INW on the work table TYMCZAS, and the save through the warehouse save (operation "9").
// The item form, the deletion of an item and the save are the warehouse document's; they read
// the editor's state from the private variables declared here.
#include "documents/szukanko.h"
#include "devices/devices.h"
#include "documents/adddata_window.h"
#include "documents/dates_period.h"
#include "documents/kinds_choice.h"
#include "documents/documents.h"
#include "goods/goods.h"
#include <functional>
#include <span>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/identity.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/dbedit.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"
#include "stock/records/fields.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"
#include "desk/stocktaking/stocktaking_internal.h"
#include "warehouse/warehouse.h"

using namespace platform;

namespace stock {

namespace inw = stocktaking_detail;

namespace {

namespace mv = memvar;

// The private variables are looked up by name at run time, so a misspelt name passes the compiler.
std::string T(const char* n) { return mv::text(n); }
bool L(const char* n) { return mv::log(n); }
double N(const char* n) { return mv::num(n); }
void set(const char* n, Value v) { mv::assign(n, std::move(v)); }

// Literals in this file mark Polish letters with a backtick after the letter, as in "Ilos`c`", and
// go through text::_p before they are written. Text printed by any other route needs the same
// call.
void say(int row, int col, const std::string& text, const std::string& colour = {}) {
    term::devpos(row, col);
    term::devout(text::_p(text), colour);
}

// Rows count from 0, so the screen size is the last row plus one: a maxrow() of 24 gives 25. The
// console's own size serves as the default for _DefRows.
int def_rows() { return static_cast<int>(mv::num("_DefRows", term::maxrow() + 1)); }
int def_cols() { return static_cast<int>(mv::num("_DefCols", term::maxcol() + 1)); }

// The binding of a key before comes back when the scope ends.
class HotKey {
  public:
    // term::setkey hands back the binding it replaces, and before_ keeps it for the destructor.
    // The wrapper returns an empty Value because a key block has to yield one, while fn yields
    // nothing.
    HotKey(int code, std::function<void()> fn)
        : code_(code), before_(term::setkey(code, term::make_block([fn](std::span<Value>) {
                                              fn();
                                              return Value();
                                          }))) {}
    ~HotKey() { term::setkey(code_, before_); }
    // A copy would put the old binding back a second time, perhaps over a newer one, so the guard
    // stays in the scope that made it.
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

  private:
    int code_;
    Value before_;
};

// The private variables of the editor, with their starting values.
void declare_state(mv::PrivateScope& scope, int nKol) {
    const Value no(false), yes(true), zero(0), empty("");
    const Value no_date{Date()};
    const Value today(platform::today());
    const Value netto(mv::log("sp_net_zak", true));
    // The setting may be missing, so it is looked up by pointer. end_zerowe becomes true only when
    // the variable exists, is logical and holds true.
    const Value* end = mv::find("sp_end_zer");
    // The whole list is evaluated before the first name is declared, so a starting value that
    // reads another variable, such as p_vat, sees what the caller had set.
    const std::initializer_list<std::pair<const char*, Value>> vars = {
        {"_dokument", Value("In ")},
        {"_nr_dowodu", zero},
        {"text_dowodu", empty},
        {"_data_dok", today},
        {"_odnosnik", Value(str(0, 6))},
        {"_magazyn", zero},
        {"_material", Value(std::string(13, ' '))},
        {"_cena", zero},
        {"_ilosc", zero},
        {"_typ", Value("nic")},
        {"_waluta", Value("PLN")},
        {"_grupa", empty},
        {"_kontrahent", Value(str(0, 6))},
        {"jaki_n", Value(1)},
        {"czy_dalej", no},
        {"czy_inw", yes},
        {"suma_wart", zero},
        {"_dok_obcy", empty},
        {"_nr_obcy", empty},
        {"_uwagi", Value(std::string(25, ' '))},
        {"__uwagi", Value(std::string(25, ' '))},
        {"_uwagi_fk", Value(std::string(40, ' '))},
        {"_kw_podatku", zero},
        {"operacja", Value("9")},
        {"_rodzaj_fa", empty},
        {"fx_ilosc", zero},
        {"_szablon", empty},
        {"bylo_f10", no},
        {"_data_wyst", Value()},
        {"_data_wpl", no_date},
        {"_data_wst", no_date},
        {"_data_obow", no_date},
        {"_rodz_ewid", empty},
        {"_bon_proc", zero},
        {"_czy_bilans", no},
        {"kol_", zero},
        {"bylo_sum_poz", no},
        {"czy_edycja", no},
        {"_nr_zamow", empty},
        {"_data_bazowa", today},
        {"lNettoSp", netto},
        {"lNettoSp2", netto},
        {"OldNettoSp", netto},
        {"end_zerowe", Value(end && end->is_log() && end->log())},
        {"czy_opak", no},
        {"zwrot_obr", no},
        {"lZamow", no},
        {"nKolektor", Value(static_cast<double>(nKol))},
        {"ps_opak_zw", zero},
        {"ob_mm_magi", no},
        {"spr_upr_08", yes},
        {"spr_upr_09", yes},
        {"jest_semaf", no},
        {"cOdnLustrz", empty},
        {"_data_dost", no_date},
        {"_dostawa", zero},
        {"KntDstrPap", no},
        {"jpk_samo", no},
        {"_oz_dow_dok", empty},
        {"_oz_sw_mpp", empty},
        {"_nr_ksef", empty},
        {"_data_ksef", no_date},
        {"_plik_ksef", empty},
        {"_znacz_ksef", Value("   ")},
        {"_data_kont", today},
        {"_data_zakl", today},
        {"urzadzenie", zero},
        {"czy_koniec", no},
        // Read by the shared item form and save of warehouse documents.
        {"_nazwa_mat", empty},
        {"_mag_new", zero},
        {"_o_p_vat", Value(mv::log("p_vat") ? "1" : "0")},
        {"_id_kurs", Value(std::string(6, ' '))},
        {"kurs_wal", zero},
        {"_wart_kursu", zero},
        {"wal_cena", zero},
        {"wal_cena_bez", zero},
        {"dodaj_p", zero},
        {"s_r_netto", zero},
        {"s_r_podat", zero},
        {"wart_import", zero},
        {"suma_brut", zero},
        {"s_doki", empty},
        {"zmien_p", no},
        {"nagl_tekst", Value("Inwentaryzacja")},
        {"_dok_2", Value("   ")},
        {"_nr_d_2", zero},
        {"text_d_2", empty},
        {"codndok2", empty},
        {"_kontr_old", empty},
        {"_skrot", Value(std::string(10, ' '))},
        {"_kzp_dokum", Value("   ")},
        {"_kzp_numer", Value(std::string(50, ' '))},
        {"_kzp_data", no_date},
        {"_stat_dok", Value("    ")},
        {"_czas", empty},
        {"_operator", empty},
        {"_data_sprz", today},
        {"_data_zpl", today},
        {"_data_potw", no_date},
        {"_data_plat", no_date},
        {"_forma_plat", Value(std::string(20, ' '))},
        {"mag_wyd", zero},
        {"mag_przyj", zero},
        {"PlikOpak", empty},
        {"jest_tym_rec", no},
        {"naz_tym_rec", Value(fs::nazwa_procesu() + "y")},
        {"zm_d_arc_k", yes},
        {"zm_d_arc_z", yes},
        {"_old_d_dok", no_date},
        {"ed_dokum", empty},
        {"ed_txt_dow", empty},
        {"DaneKSeF", Value()},
    };
    // The names are declared in the scope passed in, not in one of this function, so they live on
    // until inwentar returns.
    for (const auto& [name, v] : vars) scope.declare(name, v);
}

// A continued stocktaking whose header has a nonzero lp may be looked at but not changed. The
// answer depends on the row naglowek stands on, so code that moves that table has to bring it
// back.
bool read_only() {
    db::WorkArea& n = inw::table("naglowek");
    return L("czy_dalej") && db::field_num(n, "lp") != 0;
}

// Shared by the help line and the key handler, so that Ctrl+Z is shown exactly when it works.
// sp_cz_kres has to be 1 or 4, and sp_ceny switches the reader off in either case.
bool reader_condition() {
    const int k = static_cast<int>(N("sp_cz_kres"));
    return (k == 1 || k == 4) && !L("sp_ceny");
}
bool collector_condition() { return N("nKolektor") > 0 && !L("sp_ceny"); }

// The text is built once, before the browse opens, and does not follow later changes of state. A
// key added to ed_inw or taken from it has to be changed here by hand.
std::string help_line() {
    std::string s;
    if (!read_only()) {
        s = "Ctrl+F1-Informacja,Enter-Edycja,F3-Sumowanie,F4-Material`,F6-Porza`dek,F7-Kopiuj,"
            "Del-Kasuj,Ins-Dodaj,F10-Format,Alt+W-Szukanie,";
        // Ctrl+P depends on order 4 of the work table, which inwentar sets only under end_zerowe.
        if (L("end_zerowe")) s += "Ctrl+P-Pierwszy z zerowa` ilos`cia,";
        s += "F9-Kopiowanie dokumento`w inwentaryzacji";
    } else {
        s = "F4-Material`,F10-Format";
    }
    if (reader_condition()) s += ",Ctrl+Z-Magazyn przeszukiwania";
    if (collector_condition()) s += ",Ctrl+K-Raport kopiowania towaro`w z kolektora";
    return s + ",Ctrl_W/Esc-Koniec";
}

// The event log tells of a sheet given up only once the operator has confirmed it.
bool abandon() {
    // With p_query at 1 or less nothing is asked and the sheet is given up at once. With more, a
    // refusal returns false before the log is touched, and the caller goes on with the input.
    if (N("p_query") > 1 && !tk::decyzja(true, Value("Czy anulowac` dane ?"))) return false;
    sales::rap_anul();
    return true;
}

}  // namespace

// _OK_INW(): the kind field's check; the picker of stocktaking kinds when the kind is not one.
bool _ok_inw() {
    // The check passes on every path: an unknown kind is replaced through the picker instead of
    // being refused, and without an open baza_dok there is nothing to compare with.
    db::WorkArea* b = db::areas().find("baza_dok");
    if (!b) return true;
    // The active field is taken before the picker can open, because the picker may run input of
    // its own.
    tk::GetPtr g = tk::getactive();
    {
        // cmfilter takes no table and works on the current area, so baza_dok has to be current
        // both when the filter is set and when it is lifted. The block ends only after the second
        // call.
        db::AreaGuard guard(b->number());
        db::cmfilter(std::string_view(inw::kKindFilter));
        b->go_top();
        // The key is the branch followed by the kind. On a miss the picker's answer overwrites
        // _dokument, and the name printed below comes from the row baza_dok is left on.
        if (!b->seek(Value(suite::branch_key() + T("_dokument"))))
            set("_dokument", Value(suite::daj_dokum(10, 30, T("_dokument"))));
        db::cmfilter(std::nullopt);
    }
    if (g) {
        // The field edits a buffer of its own. Without the refresh the kind chosen in the picker
        // would stay in the variable and the old text would remain in the field.
        g->update_buffer();
        say(g->row(), g->col(), T("_dokument"), term::k_set_kolor(0, Value(38), 3));
        // The name stops before the header's "Data:" at column 48, one column kept blank.
        const int room = 48 - (g->col() + 4) - 1;
        // With the kind field at column 22 the name starts at 26 and has 48 - 26 - 1 = 21
        // characters, columns 26 to 46. Padding to the full room wipes the rest of a longer name
        // shown before.
        term::devpos(g->row(), g->col() + 4);
        term::devout(
            padr(text::_p(b->eof() ? std::string() : db::field_text(*b, "nazwa_dok")), room));
    }
    return true;
}

// NAGL_INW(nCzyWorek): the header form; false when the operator gave it up.
bool nagl_inw(int nCzyWorek) {
    // The colour set in force before is kept in a guard, so each return below, given up or
    // accepted, puts it back.
    const Value old_kol = term::k_set_zestaw(Value(38));
    struct Back {
        Value k;
        ~Back() { term::k_set_zestaw(k); }
    } back{old_kol};
    const std::string kol_bold = term::k_bold(Value(0), Value(38));
    const int pocz_x = 2;
    const Value box = tk::_rozwin(1, pocz_x, 1, pocz_x + 4, def_cols() - 2, "", 38);
    (void)box;
    // Ctrl+W cannot end the header's input; it is unbound again whenever the form ends, so the
    // screens opened from the items (the stock copy's parameter among them) are left by it.
    sales::bind_ctrl_w_inert();
    struct UnbindCtrlW {
        // Unlike HotKey, this clears the binding instead of bringing an earlier one back.
        ~UnbindCtrlW() { term::setkey(term::K_CTRL_W, Value()); }
    } unbind_ctrl_w;
    // Each pass asks for everything from the kind onwards. A continue in the outer loop is
    // therefore the way back to the first field, and it is also what follows when the operator
    // presses Esc but then declines to give up.
    for (;;) {
        // Step 2: the kind.
        say(pocz_x + 1, 12, "Dokument:");
        {
            auto kind = tk::Get::memvar(pocz_x + 1, 22, "_dokument", "XXX");
            kind->valid([](tk::Get&) { return _ok_inw(); });
            // F2 is bound for this one field only: the guard ends with the block, before the date
            // and the number are asked.
            HotKey f2(term::K_F2, [] {
                set("_dokument", Value("   "));
                // The kind was blanked just before, so the check looks for a blank kind instead of
                // the one typed, which is how F2 reaches the picker.
                _ok_inw();
            });
            tk::GetList list{kind};
            tk::myread(list, Value(), {term::K_F2});
        }
        // The key that ended the input is read at once, since any later input would replace it.
        int k = term::lastkey();
        if (k == term::K_PGUP) continue;
        if (k == term::K_ESC) {
            if (abandon()) return false;
            continue;
        }
        // Step 3: a new document or one to continue.
        bool dalej = false;
        // 1 forces a new document and 2 continues the one naglowek already stands on. Any other
        // value lets the operator choose through jaka_inw, where an answer of 1 means continue.
        if (nCzyWorek == 1) {
            dalej = false;
        } else if (nCzyWorek == 2) {
            dalej = true;
        } else {
            // The choice is offered again until the chosen header's semaphore is taken or the
            // operator settles for a new document. The continued path below asks for no input and
            // cannot loop back, so a semaphore taken here is never left behind by a second choice.
            for (;;) {
                dalej = jaka_inw(T("_dokument"), false, 1) == 1;
                if (!dalej) break;
                db::WorkArea& n = inw::table("naglowek");
                // semaf_t names no table and acts on the current area, so naglowek is made current
                // for the call. The jest_semaf flag set on success tells inwentar's guard to
                // release it.
                db::AreaGuard g(n.number());
                if (db::semaf_t(true)) {
                    set("jest_semaf", Value(true));
                    break;
                }
            }
        }
        set("czy_dalej", Value(dalej));
        // The stored header fills the same variables that the input fills for a new document, so
        // the save and the item form need not know where the values came from. lNettoSp is the
        // reverse of the stored od_brutta.
        if (dalej) {
            db::WorkArea& n = inw::table("naglowek");
            set("_data_dok", db::field_value(n, "data_dok"));
            set("_data_bazowa", db::field_value(n, "data_dok"));
            set("_nr_dowodu", Value(val(db::field_text(n, "numer"))));
            set("text_dowodu", db::field_value(n, "nr_dowodu"));
            set("_odnosnik", db::field_value(n, "odnosnik"));
            set("_rodzaj_fa", db::field_value(n, "rodzaj_fa"));
            set("lNettoSp", Value(!db::field_value(n, "od_brutta").as_log()));
            set("_czy_bilans", Value(db::field_value(n, "eksport").as_log()));
            say(pocz_x + 1, 48, "Data:");
            say(pocz_x + 2, 12, "Nr ");
            if (db::field_num(n, "lp") != 0) {
                say(pocz_x + 2, 40, "Pozycja ksie`gi:");
                say(pocz_x + 2, 56, transform(db::field_value(n, "lp"), "9999"), kol_bold);
            }
            // bilans is a local copy that is shown and not written back, so a continued
            // stocktaking keeps the opening balance mark it was saved with.
            Value bilans = mv::value("_czy_bilans");
            tk::taknie(pocz_x + 3, 12, "Bilans otwarcia:", bilans, false);
        } else {
            // Steps 5 to 8.
            set("lNettoSp", Value(documents::ldoknetto(T("_dokument"), mv::value("lNettoSp"),
                                                        Value(), Value(false))));
            say(pocz_x + 1, 48, "Data:");
            {
                auto date = tk::Get::memvar(pocz_x + 1, 54, "_data_dok");
                date->valid([](tk::Get&) { return sales::ok_data_nagl(true); });
                tk::GetList list{date};
                tk::readmodal(list);
            }
            k = term::lastkey();
            // PgUp at the date goes back to the kind, because this continue belongs to the outer
            // loop.
            if (k == term::K_PGUP) continue;
            if (k == term::K_ESC) {
                if (abandon()) return false;
                continue;
            }
            set("_data_bazowa", mv::value("_data_dok"));
            db::WorkArea* b = db::areas().find("baza_dok");
            if (b) {
                // The order has to be set before the seek, which searches by the current order's
                // key. The row found here supplies the number template and the document format
                // read below.
                b->set_order(1);
                b->seek(Value(suite::branch_key() + T("_dokument")));
            }
            // Gives an empty string when baza_dok is not open or the kind was not found, so the
            // fields below fall back to their empty case without a check of their own.
            auto bf = [&](const char* f) {
                return b && !b->eof() ? alltrim(db::field_text(*b, f)) : std::string();
            };
            set("_szablon", Value(bf("szablon")));
            set("jaki_n", Value(documents::_numer_d(T("_dokument"))));
            // With sp_num equal to 1 the number field starts from what _nr_dowodu already holds;
            // otherwise it starts from the number _numer_d gave for this kind.
            if (N("sp_num") != 1) set("_nr_dowodu", mv::value("jaki_n"));
            std::string fa = bf("rodz_fa");
            // A kind without a format of its own takes the one for operation "9". The second part,
            // rodz_fa_2, is appended in both cases.
            if (fa.empty()) fa = warehouse::daj_format("9");
            set("_rodzaj_fa", Value(fa + bf("rodz_fa_2")));
            say(pocz_x + 2, 12, "Nr: ");
            bool back_to_kind = false;
            for (;;) {
                // szabl_get leaves its fields in the private getList. A new scope on each pass
                // starts with an empty list, so the fields of a refused number do not pile up.
                mv::PrivateScope scope;
                scope.declare("getList", Value::array());
                suite::szabl_get(T("_szablon"), pocz_x + 2, 16, mv::value("_nr_dowodu"),
                                 mv::value("_data_dok").date());
                tk::GetList list = tk::getlist_from(mv::value("getList"));
                tk::readmodal(list);
                k = term::lastkey();
                // This continue belongs to the inner loop: at the number, PgUp and a declined Esc
                // ask for the number again and do not return to the kind.
                if (k == term::K_PGUP) continue;
                if (k == term::K_ESC) {
                    if (abandon()) return false;
                    continue;
                }
                // The text is put together from the template's fields after the input. The numeric
                // part is then drawn from that same text, so text_dowodu and _nr_dowodu cannot
                // drift apart.
                const std::string text = suite::szabl_read(T("_szablon"), mv::value("_data_dok").date());
                set("text_dowodu", Value(padr(text, 50)));
                set("_nr_dowodu", Value(suite::szabl_num(T("_szablon"), text)));
                // A number that ok_nr refuses is asked for again; the loop is left only with an
                // accepted number or by giving the form up.
                if (!warehouse::ok_nr(T("text_dowodu"), mv::value("_nr_dowodu"), Value(), Value(),
                                      Value(false)))
                    continue;
                break;
            }
            Value bilans = mv::value("_czy_bilans");
            tk::taknie_pytanie(pocz_x + 3, 12, "Bilans otwarcia:", bilans, true);
            set("_czy_bilans", bilans);
            // The answer is stored before the key is looked at, so after PgUp or a declined Esc
            // the next pass offers it again.
            k = term::lastkey();
            if (k == term::K_PGUP) back_to_kind = true;
            if (k == term::K_ESC) {
                if (abandon()) return false;
                back_to_kind = true;
            }
            if (back_to_kind) continue;
        }
        // Step 9.
        say(pocz_x + 1, 22, T("_dokument"), kol_bold);
        say(pocz_x + 1, 54, dtoc(mv::value("_data_dok").date()), kol_bold);
        // The number keeps clear of the ledger position shown from column 40.
        const bool lp_shown = dalej && db::field_num(inw::table("naglowek"), "lp") != 0;
        say(pocz_x + 2, 16, padr(alltrim(T("text_dowodu")), lp_shown ? 23 : 30), kol_bold);
        say(pocz_x + 3, 28, L("_czy_bilans") ? " Tak" : " Nie", kol_bold);
        return true;
    }
}

// SUM_POZ(): repeated items (same goods, warehouse and price) merged into the first of them.
void sum_poz() {
    // One pass in an order that puts equal goods, warehouse and price side by side. Quantities of
    // 3, 4 and 5 in such a group turn the first row into 7 and then 12, and the other two rows are
    // deleted.
    inw::Note note("sumowanie powtarzaja`cych sie` pozycji ...");
    db::WorkArea& t = inw::table("tymczas");
    db::AreaGuard g(t.number());
    db::KeepArea keep(&t, db::KeepArea::kOrder);
    // The merging compares a row only with the group just before it, so it depends on order 2
    // keeping repeats together. The order used before comes back through keep.
    t.set_order(2);
    std::string last;
    // Record number of the row that collects the current group; 0 means no group has been opened
    // yet.
    uint32_t first = 0;
    tk::ProgressBar bar;
    const double total = inw::key_count(t, "");
    double done = 0;
    for (t.go_top(); !t.eof();) {
        const double cena = db::field_num(t, "cena");
        // Number parts have a fixed width so that neighbouring parts cannot run together:
        // warehouse 1 is "  1", and a price of 12.5 becomes "12.50" right-aligned in 13 places.
        const std::string key = text::_pl(db::field_text(t, "material")) +
                                str(db::field_num(t, "magazyn"), 3) + str(cena, 13, 2);
        if (key != last || first == 0) {
            last = key;
            first = t.recno();
            t.skip(1);
        } else {
            const double il = db::field_num(t, "ilosc");
            const uint32_t repeat = t.recno();
            t.skip(1);
            // The following row is noted before the pointer goes back to the first one and before
            // the repeat is deleted, since neither place can be relied on to lead onwards. 0
            // stands for the end of the table.
            const uint32_t next = t.eof() ? 0 : t.recno();
            t.go_to(first);
            const double sum = db::field_num(t, "ilosc") + il;
            db::put_field(t, "ilosc", Value(sum));
            // The value is worked out again from the summed quantity instead of adding the two
            // stored values, so it is rounded once and always agrees with quantity and price.
            db::put_field(t, "wartosc_p", Value(e_round(sum * stanmag_cena(cena), 2)));
            // The changed row is written out before the pointer leaves it for the repeat.
            t.table().flush_record();
            t.go_to(repeat);
            t.delete_record();
            // With no row left, the pointer is put past the last one, so that the loop's eof test
            // ends it.
            if (next)
                t.go_to(next);
            else
                t.go_bottom(), t.skip(1);
        }
        // Deleted repeats count as steps too, because the total was taken before anything was
        // removed.
        bar.step(++done, total);
    }
    t.go_top();
}

// _CENY_OK(): true unless an item has price 0 and the operator refuses to save it.
bool _ceny_ok() {
    db::WorkArea& t = inw::table("tymczas");
    db::AreaGuard g(t.number());
    const uint32_t rec = t.recno();
    const int order = t.order_number();
    t.set_order(3);
    // Order 3 is searched by the price as text, 13 wide with two decimals, so zero has to be
    // written as "0.00" with nine blanks before it.
    const bool zero = t.seek(Value(str(0.0, 13, 2)));
    // The browse's order comes back before the position is counted, so the number in the question
    // is the place the operator sees.
    t.set_order(order);
    if (zero) {
        const std::string pos = std::to_string(db::cmx_key_no(t));
        // A refusal returns without going back to rec, which leaves the browse on the item without
        // a price. The question names the first such item only, and agreeing lets all of them
        // through.
        if (!tk::decyzja(false, Value("Czy dokonac` zapisu pozycji z zerowa` cena` ?"), 0, 0,
                         Value::array({Value("W pozycji nr " + pos +
                                             " pole 'CENA' nie jest wypel`nione !")})))
            return false;
    }
    t.go_to(rec);
    return true;
}

// DAJ_LP_DOD(): the highest additional item number of the work table (order 4 current).
double daj_lp_dod() {
    // The order is not set here: the caller has to have order 4 current, or the row read is not
    // the last additional one.
    db::WorkArea& t = inw::table("tymczas");
    const uint32_t rec = t.recno();
    // Both calls after the comma belong to the if, while the step back below runs in either case.
    // The pointer lands on the row just before the place found, or on the last row when nothing
    // was found.
    if (!t.seek(Value("aaaaaa"))) t.go_bottom(), t.skip(1);
    t.skip(-1);
    // With no row before that place the answer is 0, so the numbering can start from nothing.
    const double lp = t.bof() ? 0.0 : db::field_num(t, "lp_dodat");
    t.go_to(rec);
    return lp;
}

namespace {

// The save sequence of the browse (Ctrl+W or a closing key); 0 when saved, 1 to stay.
int save_sequence() {
    // The questions run from cheap to costly, and a refusal of either of the first two goes back
    // to the browse with nothing written.
    if (N("p_query") > 1 && !tk::decyzja(true, Value("Czy zapisac` dane ?"))) return 1;
    if (!_ceny_ok()) return 1;
    // Asked only when F3 has not merged the items already. A merge done here leaves the flag as it
    // was, so if the save then fails, the question comes again at the next try.
    if (!L("bylo_sum_poz") &&
        tk::decyzja(true, Value("Czy dokonac` sumowania powtarzaja`cych sie` pozycji ?")))
        sum_poz();
    const bool pomijac = tk::decyzja(true, Value("Czy pomijac` przy zapisie zerowe pozycje ?"));
    if (!warehouse::zapis_dan(L("czy_dalej"), pomijac, "ROZRACH")) {
        // The save may leave another table current, and the browse that goes on needs the work
        // table.
        db::areas().select_area(inw::table("tymczas").number());
        return 1;
    }
    // The collector's data file the lines came from goes once they are saved.
    if (N("nKolektor") > 0) devices::collector_stocktaking_saved();
    db::WorkArea& n = inw::table("naglowek");
    // With czy_nic set, the save does not bring the stock levels up to date, so the operator is
    // pointed to the option that does.
    if (db::field_value(n, "czy_nic").as_log())
        tk::kom3(Value::array({Value("Aktualizacja stano`w magazynowych realizowana jest"),
                               Value("w opcji \"Emisja ro`x`nic inwentaryzacyjnych\" !")}),
                 0, 0, 0);
    set("czy_koniec", Value(true));
    return 0;
}

}  // namespace

// ED_INW(mode, num_pol): the browse's key handler.
int ed_inw() {
    // Returns 0 to end the browse, 1 to go on as it is, and 2 after work that may have changed or
    // moved the rows. czy_koniec is set on both ways that lead to 0.
    const int key = term::lastkey();
    const bool editable = !read_only();
    // moj_eof gives 0 for an empty work table; the keys that need a current row are ignored then.
    const bool has_items = documents::moj_eof() != 0;
    db::WorkArea& t = inw::table("tymczas");
    if (reader_condition()) {
        std::string kod;
        // The reader is asked before the key is interpreted, since its input arrives as key
        // strokes too. Once a code was read the call ends with 2, even if no goods were settled
        // for it.
        if (goods::kod_z_czyt(kod)) {
            Value mat, mag, cena;
            if (goods::ustaw_towar(kod, mat, mag, cena, "z")) {
                if (L("sp_inkrefi"))
                    ins_fifo(mat.as_str(), static_cast<int>(mag.as_num()));
                else
                    warehouse::ins_poz(mat.as_str(), mag.as_num());
            }
            return 2;
        }
        if (key == term::K_CTRL_Z) {
            goods::set_mag_szuk();
            return 1;
        }
    }
    // Closing keys and Ctrl+W pass over the switch to the save at the end; every key that gets
    // into the switch returns from there.
    if (!tk::k_close(key) && key != term::K_CTRL_W) {
        switch (key) {
            case term::K_INS:
                if (!editable) return 1;
                if (N("p_query") > 1 && !tk::decyzja(true, Value("Czy dodac` nowa` pozycje` ?")))
                    return 1;
                warehouse::ins_poz("", 0);
                return 2;
            case term::K_DEL:
                if (!editable || !has_items) return 1;
                // Deleting is confirmed whatever p_query says, unlike adding an item.
                if (!tk::decyzja(false, Value("Czy skasowac` pozycje` ?"))) return 1;
                return warehouse::_del_poz() ? 2 : 1;
            case term::K_ALT_W:
                if (!has_items) return 1;
                app::szukanko();
                term::clear_keyboard();
                return 2;
            case term::K_CTRL_P:
                if (!L("end_zerowe") || !has_items) return 1;
                // This search works only in order 4, hence the end_zerowe condition. It moves the
                // pointer and changes no rows.
                t.seek(Value("aaaaaa"));
                return 1;
            case term::K_F4:
                if (!has_items) return 1;
                term::clear_keyboard();
                pisz_okno(db::field_text(t, "material"), db::field_num(t, "cena"),
                          static_cast<int>(db::field_num(t, "magazyn")), false, true);
                return 1;
            case term::K_F3:
                if (!editable || !has_items) return 1;
                if (!tk::decyzja(false, Value("Czy przeprowadzic` sumowanie ?"), 0, 0,
                                 Value::array({Value("Sumowanie powtarzaja`cych sie` pozycji na "
                                                     "dokumencie."),
                                               Value("Operacja mox`e byc` dl`ugotrwal`a !")})))
                    return 1;
                // The flag set next keeps the save from offering the same merge again.
                sum_poz();
                set("bylo_sum_poz", Value(true));
                return 2;
            case term::K_F6:
                if (!editable || !has_items) return 1;
                // A new document passes this test whatever the header row holds, because czy_dalej
                // is false. For a continued one czy_nic has to be still set.
                if (L("czy_dalej") && !db::field_value(inw::table("naglowek"), "czy_nic").as_log()) {
                    // The save of an emitted stocktaking pairs each row with its stored item
                    // by the row's place in the work table, which the ordering would change.
                    tk::kom3(Value("Po emisji ro`x`nic porza`dkowanie pozycji jest niedoste`pne."),
                             0, 0, 3);
                    return 1;
                }
                if (!tk::decyzja(false, Value("Czy przeprowadzic` porza`dkowanie ?"), 0, 0,
                                 Value::array({Value("Alfabetyczne porza`dkowanie pozycji na "
                                                     "dokumencie."),
                                               Value("Operacja mox`e byc` dl`ugotrwal`a !")})))
                    return 1;
                alfa_inw("i");
                term::clear_keyboard();
                return 2;
            case term::K_F7:
                if (!editable) return 1;
                if (!tk::decyzja(false,
                                 Value("Czy kopiowac` towary z aktualnej listy towarowej ?"), 0, 0,
                                 Value::array({Value("Kopiowanie towaro`w z listy przedmioto`w "
                                                     "obrotu."),
                                               Value("Operacja mox`e byc` dl`ugotrwal`a !")})))
                    return 1;
                kopia_gen(L("_czy_bilans"));
                return 2;
            case term::K_F9:
                if (!editable) return 1;
                // The chosen document goes straight from the picker into the copying, and the
                // result decides whether the footer is worked out anew.
                if (kopiuj_inw(wyb_dok_inw())) {
                    // The browse shown again from its first item when it stood past the end
                    // (an empty stocktaking), and the footer's total with the copied items.
                    if (t.eof()) t.go_top();
                    warehouse::wysw_sumy(true);
                }
                return 2;
            case term::K_CTRL_K:
                // The condition is tested again because the key arrives even when the help line
                // does not offer it.
                if (collector_condition()) devices::kl_rap_kop();
                return 1;
            case term::K_ENTER:
                if (!editable || !has_items) return 1;
                warehouse::edyc_poz();
                return 2;
            case term::K_F10:
                // Open in read-only mode too, as the help line shows.
                documents::add_info(Value(""), Value("2"));
                set("bylo_f10", Value(true));
                return 1;
            case term::K_ESC:
                // Esc leaves without saving, and a declined question keeps the browse open.
                if (!abandon()) return 1;
                set("czy_koniec", Value(true));
                return 0;
            default:
                return 1;
        }
    }
    // An empty sheet cannot be saved, so the closing keys do nothing here and Esc is the way out.
    if (!has_items) return 1;
    return save_sequence();
}

void inwentar(int nCzyWorek, int nKol) {
    // The run goes through private variables, tables, header form, stored or collected items and
    // the browse. Each stage sets its guard once it has succeeded, so a plain return at any point
    // undoes just what was done, in reverse order.
    const int area0 = db::areas().current_area();
    struct Restore {
        int area;
        ~Restore() { db::areas().select_area(area); }
    } restore{area0};
    Value kom = tk::kom4(Value("przygotowanie danych ..."));
    // The notice has to go on every early exit, and also before the screen is saved further down,
    // or it would come back with the saved picture.
    auto close_kom = [&] {
        tk::zwin(kom);
        kom = Value();
    };
    if (suite::blokada_kom(0) || !documents::czy_sa_doki()) {
        close_kom();
        return;
    }
    // Declared ahead of the table and semaphore guards so that it outlives them; the semaphore
    // guard still reads jest_semaf when it runs.
    mv::PrivateScope scope;
    declare_state(scope, nKol);
    std::string text_open = "ROZRACH | WALUTY | PLATNOSC | ";
    // One letter for each table named in text_open, in the same order, so the two strings have to
    // grow together. With both ledgers on that is 3 + 10 + 2 = 15 tables, with neither 3 + 4 + 2 =
    // 9.
    std::string key_open = "SSS";
    // Each ledger counts only when both its _wrk_ and its p_ switch are on.
    const bool ksiega = L("_wrk_ksiega") && L("p_ksiega"), fk = L("_wrk_fk") && L("p_fk");
    if (ksiega) {
        text_open += fk ? "KSIEGA | ZAKLAD_S | KONTRAHE | KNT_OPAK | OPIS | ZAKLAD | GRUPY | "
                          "GRKONTA | MATGRUPY | MATKONTA"
                        : "KSIEGA | ZAKLAD_S | KONTRAHE | KNT_OPAK | OPIS | ZAKLAD | GRUPY | "
                          "MATGRUPY";
        key_open += fk ? "SSSSSSSSSS" : "SSSSSSSS";
    } else {
        text_open += fk ? "KONTRAHE | KNT_OPAK | OPIS | ZAKLAD | GRUPY | GRKONTA | MATGRUPY | "
                          "MATKONTA"
                        : "KNT_OPAK | ZAKLAD | GRUPY | MATGRUPY";
        key_open += fk ? "SSSSSSSS" : "SSSS";
    }
    text_open += " | CENNIK | CEN_TOW";
    key_open += "SS";
    if (!db::_open_set(text_open, key_open)) {
        close_kom();
        return;
    }
    // Set up only after the opening succeeded, so a failed opening is not followed by a close.
    struct CloseSet {
        ~CloseSet() { db::_close_set("ROZRACH"); }
    } close_set;
    if (!sales::przep_tymczas(Value(true), Value(), Value(), Value(true))) {
        close_kom();
        return;
    }
    struct CloseTable {
        ~CloseTable() { sales::zamknij_tymczas(); }
    } close_table;
    db::WorkArea& t = inw::table("tymczas");
    // Needed by Ctrl+P and by daj_lp_dod, which both search in this order.
    if (L("end_zerowe")) t.set_order(4);
    db::WorkArea& n = inw::table("naglowek");
    {
        // The row matters: when nCzyWorek is 2, the header naglowek stands on is the stocktaking
        // to continue, and dziendata may move the pointer.
        const uint32_t rek = n.recno();
        documents::dziendata(Value(false));
        n.go_to(rek);
    }
    if (nCzyWorek == 2) set("_dokument", db::field_value(n, "dokument"));
    close_kom();
    tk::WindowGuard screen_back(tk::save_window(0, 0, term::maxrow(), term::maxcol()));
    tk::_rozwin(2, 0, 0, def_rows() - 3, def_cols() - 1, "Inwentaryzacja", 32);
    struct Semaphore {
        ~Semaphore() {
            // Released only when the form took it. This guard is declared after those of the
            // tables, so it runs first, while naglowek is still open.
            if (mv::log("jest_semaf")) {
                db::WorkArea* h = db::areas().find("naglowek");
                if (h) {
                    db::AreaGuard g(h->number());
                    db::semaf_f();
                }
            }
        }
    } semaphore;
    if (!nagl_inw(nCzyWorek)) return;
    // Not earlier: the text depends on czy_dalej and on the header row, which the form has just
    // settled.
    const std::string help = help_line();
    db::WorkArea& p = inw::table("pozycje");
    p.set_order(1);
    if (L("czy_dalej")) {
        inw::Note note("odczyt danych inwentaryzacyjnych ...");
        detail::DeletedHidden hidden;
        const std::string key = suite::branch_key() + T("_odnosnik");
        const double ile_rek = inw::key_count(p, key);
        tk::ProgressBar bar;
        double done = 0;
        Value nLpDod(0);
        // Order 1 runs by branch, odnosnik and item number in five places, so the walk starts at
        // item "    1" of this document. It ends at the first row whose first three fields give
        // another key.
        for (bool f = p.seek(Value(key + str(1, 5))); f && !p.eof(); p.skip(1)) {
            if (db::field_text(p, "przeds") + db::field_text(p, "zaklad") +
                    db::field_text(p, "odnosnik") !=
                key)
                break;
            // nLpDod is handed over by address and carries its value from one added row to the
            // next.
            if (val(db::field_text(p, "nr_poz")) > 0) add_rek_tymczas("pozycje", true, Value(), &nLpDod);
            bar.step(++done, ile_rek);
        }
    }
    db::areas().select_area(t.number());
    t.go_top();
    // Columns, pictures and headings are matched by position, so a column added to one array needs
    // its entry in the other two.
    const Value columns = Value::array({Value("tymczas->material"), Value("tymczas->magazyn"),
                                        Value("tymczas->cena"), Value("tymczas->ilosc"),
                                        Value("tymczas->wartosc_p")});
    const int dec = static_cast<int>(N("sp_ilosc"));
    // The decimals follow sp_ilosc: 3 gives "9 999 999.999", while 0 gives "9 999 999" without a
    // point.
    const std::string pict_il =
        "9 999 999" + (dec >= 1 ? "." + std::string(static_cast<size_t>(dec), '9') : std::string());
    const Value pictures = Value::array({mv::value("sp_pict"), Value("999"), Value("9 999 999 999.99"),
                                         Value(pict_il), mv::value("pt_wart_s")});
    const Value headings = Value::array({Value("Towar"), Value("Magazyn"), Value("Cena zakupu"),
                                         Value(text::_p("Ilos`c`")), Value(text::_p("Wartos`c`"))});
    // The log number tells a continued stocktaking, 6007, from a new one, 6006.
    fs::raport(L("czy_dalej") ? 6007 : 6006,
               T("_dokument") + " Nr " + alltrim(T("text_dowodu")) + " | Data dok.:" +
                   dtoc(mv::value("_data_dok").date()));
    if (N("nKolektor") > 0) {
        // The collector's reading starts from the total so far and adds to it through the pointer.
        // The rounded result is stored before the footer is drawn from suma_wart.
        double suma = N("suma_wart");
        const bool taken = devices::kl_daj_tow(static_cast<int>(N("nKolektor")), "9", &suma,
                                               mv::value("_czy_bilans"));
        set("suma_wart", Value(e_round(suma, 2)));
        db::areas().select_area(t.number());
        // When the collector gave nothing to take over, the editor closes without showing the
        // browse.
        if (!taken) return;
        t.go_top();
    }
    term::clear_keyboard();
    // On an empty sheet a waiting Ins opens the item form as soon as the browse starts. It has to
    // be pushed after the keyboard is cleared, or it would be lost.
    if (documents::moj_eof() == 0) term::push_key(term::K_INS);
    tk::_rozwin(1, def_rows() - 6, 1, def_rows() - 4, def_cols() - 2, "", 38);
    say(def_rows() - 5, 37, "RAZEM WARTOS`C`:", term::k_set_kolor(0, Value(38), 1));
    say(def_rows() - 5, 52, transform(mv::value("suma_wart"), T("pt_wart_s")),
        term::k_bold(Value(0), Value(38)));
    tk::statline(help);
    const Value old_kol = term::k_set_zestaw(Value(35));
    tk::_rozwin(1, 7, 1, def_rows() - 7, def_cols() - 2, "", 35);
    db::areas().select_area(t.number());
    // The handler is given by name and found through the registration at the end of the file, so
    // renaming one means renaming the other.
    tk::e_dbedit(8, 2, def_rows() - 8, def_cols() - 3, columns, "ed_inw", pictures,
                 headings, "\xC4\xC2\xC4", " \xB3 ");
    tk::statline(-1);
    term::k_set_zestaw(old_kol);
}

namespace {
// The registrars are constructed at program start, which makes the functions callable by name from
// expressions.
const expr::Registrar reg_ed_inw("ED_INW", [](expr::Args&) { return Value(ed_inw()); });
const expr::Registrar reg_inwentar("INWENTAR", [](expr::Args& a) {
    // A missing or non-numeric argument counts as 0: INWENTAR() without arguments lets the
    // operator choose between new and continued, and uses no collector.
    inwentar(a.size() > 0 && a[0].is_num() ? static_cast<int>(a[0].num()) : 0,
             a.size() > 1 && a[1].is_num() ? static_cast<int>(a[1].num()) : 0);
    return Value();
});
const expr::Registrar reg_jaka_inw("JAKA_INW", [](expr::Args& a) {
    return Value(jaka_inw(a[0].as_str(), a[1].as_log(), static_cast<int>(a[2].as_num())));
});
const expr::Registrar reg_sum_poz("SUM_POZ", [](expr::Args&) {
    sum_poz();
    return Value();
});
}  // namespace

}  // namespace stock

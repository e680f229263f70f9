// FISKOPAK: the packaging-return receipt editor started by the receipt issue. It declares the
// sales editor's variables for one new deposit document, opens its tables and work table, reads
// the header (kind, date, number, price mode), lets the operator enter packaging lines and ends
// in the save or the cancellation; the reference of a saved document goes back to the caller,
// which prints it as the fiscal receipt.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "desk/packaging_return/packaging_return.h"
#include "documents/choose_returns.h"
#include "documents/dates_period.h"
#include "documents/doc_kinds.h"
#include "documents/documents.h"
#include "documents/kinds_choice.h"
#include "documents/numbering.h"
#include "documents/szukanko.h"
#include "fiscal/fiscal.h"
#include "fiscal/scale.h"
#include "goods/goods.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/expr/error.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/achoice.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"
#include "sales/header/header.h"
#include "sales/items/goods_reader.h"
#include "sales/items/items.h"
#include "sales/sales.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"

using namespace platform;

namespace fiscal {

namespace mv = platform::memvar;
namespace pr = packaging_return;
namespace pdev = platform::devices;

namespace {

Value pr_block(std::function<Value()> fn) {
    return Value(expr::make_block([fn](std::span<Value>) { return fn(); }));
}

void pr_say(int row, int col, const std::string& text) {
    term::devpos(row, col);
    term::devout(text::_p(text));
}

bool is_deposit_kind(db::WorkArea& d) {
    return db::field_text(d, "fiskalny") == "3" && db::field_text(d, "oper_kier") == "s" &&
           db::field_text(d, "magazyn") == "3";
}

// The deposit kinds of the branch in kind-symbol order: symbol and name; DOKUMENT is left as it
// was.
std::vector<std::pair<std::string, std::string>> deposit_kinds() {
    db::WorkArea& d = pr::open_area("dokument");
    db::KeepArea keep(&d, db::KeepArea::kAll);
    d.set_order(1);
    d.seek(Value(suite::branch_key()), true);
    std::vector<std::pair<std::string, std::string>> out;
    for (; !d.eof() &&
           db::field_text(d, "przeds") + db::field_text(d, "zaklad") == suite::branch_key();
         d.skip(1))
        if (is_deposit_kind(d))
            out.emplace_back(db::field_text(d, "dokument"), db::field_text(d, "nazwa_dok"));
    return out;
}

// The deposit kinds of the branch to choose from; true with _dokument on the chosen one.
bool pick_deposit_kind() {
    const auto kinds = deposit_kinds();
    if (kinds.empty()) return false;
    std::vector<std::string> rows;
    for (const auto& [kind, name] : kinds) rows.push_back(" " + kind + " " + left(name, 30) + " ");
    tk::WindowGuard w(tk::_rozwin(2, 6, 10, 8 + static_cast<int>(rows.size()), 46,
                                  text::_p("Dokumenty kaucyjne"), Value(38)));
    const int c = tk::achoice(7, 11, 6 + static_cast<int>(rows.size()), 45, rows);
    if (c <= 0) return false;
    mv::assign("_dokument", Value(kinds[static_cast<size_t>(c - 1)].first));
    return true;
}

// The kind check of the header: a deposit kind of the branch; F2 or an unknown kind offers the
// list. DOKUMENT is left on the kind.
bool ok_kind() {
    db::WorkArea& d = pr::open_area("dokument");
    d.set_order(1);
    const std::string dok = padr(mv::text("_dokument"), 3);
    if (dok != "???" && d.seek(Value(suite::branch_key() + dok)) && is_deposit_kind(d)) {
        pr_say(3, 16, left(db::field_text(d, "nazwa_dok"), 18));
        return true;
    }
    if (!pick_deposit_kind()) return false;
    d.seek(Value(suite::branch_key() + mv::text("_dokument")));
    pr_say(3, 16, left(db::field_text(d, "nazwa_dok"), 18));
    return true;
}

}  // namespace

// GETLASTPR(@nr): the number of the last receipt of the branch's fiscal printer; nr unchanged
// when the printer cannot be initialised or does not answer.
void getlastpr(Value& nr) {
    if (!_dfinit(false)) return;
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    int last = 0;
    if (d && d->last_receipt(last) == 0) nr = Value(static_cast<double>(last));
}

namespace packaging_return {

bool daj_d_kauc(std::string& dok) {
    const auto kinds = deposit_kinds();
    if (kinds.empty()) return false;
    dok = kinds.front().first;
    return true;
}

bool quantity_from_scale(double weight) {
    db::WorkArea& t = open_area("tymczas");
    const double old = db::field_num(t, "ilosc");
    db::put_field(t, "ilosc", Value(weight));
    if (!s_ok_ilosc(old, false)) {
        db::put_field(t, "ilosc", Value(old));
        return false;
    }
    // The quantity the check let stand (the maximum where the operator took it), valued from
    // the line's values before it for the totals.
    const Value now = db::field_value(t, "ilosc");
    db::put_field(t, "ilosc", Value(old));
    mv::assign("tab_fast",
               Value::array({db::field_value(t, "wartosc_p"), db::field_value(t, "kw_podatku"),
                             db::field_value(t, "vat_symbol"), Value(0.0)}));
    db::put_field(t, "ilosc", now);
    value_line(5);
    sum_lines();
    return true;
}

void declare_state(mv::PrivateScope& scope, bool czy_parag) {
    const Value caller_magazyn = mv::value("czy_magazyn");
    if (!mv::find("otwier_szuf")) scope.declare("otwier_szuf", Value(true));
    if (mv::type_of("kw_zaplaty") != 'N') scope.declare("kw_zaplaty", Value(0.0));
    const std::pair<const char*, Value> state[] = {
        {"_faktura", Value(2.0)},
        {"czy_parag", Value(czy_parag)},
        {"czy_fakt", Value(false)},
        {"czy_kasa", Value(false)},
        {"czy_edycja", Value(false)},
        {"czy_oferta", Value(false)},
        {"czy_zamowienie", Value(false)},
        {"czy_zam_wtorne", Value(false)},
        {"f_zalicz", Value(false)},
        {"czy_magazyn", Value(caller_magazyn.is_log() && caller_magazyn.log())},
        {"no_stany", Value(false)},
        {"nSeryjny", Value(0.0)},
        {"ujemna_sprz", Value(1.0)},
        {"_typ", Value("rozchod")},
        {"czy_opak", Value(true)},
        {"ps_opak_zw", Value(0.0)},
        {"cena_sprzedazy", Value(2.0)},
        {"jest_waluta", Value(false)},
        {"jeden_kurs", Value(false)},
        {"byl_zapis", Value(false)},
        {"pierw_raz", Value(true)},
        {"bylo_porz", Value(false)},
        {"mozna_zmienic", Value(true)},
        {"nie_pytaj", Value(false)},
        {"rek_num", Value(0.0)},
        {"wart_zal_ed", Value(0.0)},
        {"kontr", Value()},
        {"aLustrzane", Value()},
        {"korygowany", Value("   ")},
        {"os_panstwo", Value("  ")},
        {"_kol", Value(7.0)},
        {"_data_korekty", Value()},
        {"_dokument", Value("   ")},
        {"_nr_dowodu", Value(0.0)},
        {"text_dowodu", Value("")},
        {"_szablon", Value("")},
        {"_rodzaj_fa", Value("")},
        {"_odnosnik", Value(str(0.0, 6))},
        {"_kontrahent", Value(str(0.0, 6))},
        {"_skrot", Value(std::string(10, ' '))},
        {"_osoba", Value("")},
        {"_platnik", Value(str(0.0, 6))},
        {"_skr_plat", Value(std::string(10, ' '))},
        {"_gr_kontr", Value("1")},
        {"_uwagi", Value(std::string(40, ' '))},
        {"_uwagi_fk", Value(std::string(40, ' '))},
        {"__uwagi", Value(std::string(25, ' '))},  // as the book keeps it
        {"_nr_zamow", Value(std::string(15, ' '))},
        {"_forma_plat", Value("")},
        {"_stat_dok", Value(std::string(4, ' '))},
        {"_bon_proc", Value(0.0)},
        {"_bonifik_n", Value(0.0)},
        {"_czy_jest", Value(false)},
        {"_czy_vat", Value(mv::log("sp_netto"))},
        {"_czy_narzut", Value(false)},
        {"_czy_export", Value("N")},
        {"_old_export", Value("N")},
        {"_waluta", Value("PLN")},
        {"_id_kurs", Value(std::string(6, ' '))},
        {"_dok_obcy", Value("   ")},
        {"_nr_obcy", Value(std::string(15, ' '))},
        {"_rek_nagl", Value(0.0)},
        {"global_wart", Value(0.0)},
        {"global_podat", Value(0.0)},
        {"old_stawki", Value::array()},
        {"new_stawki", Value::array()},
        {"tab_fast", Value::array({Value(0.0), Value(0.0), Value(""), Value(0.0)})},
        {"text_cz_kres", Value("")},
        {"zn_Mat", Value()},
        {"zn_Mag", Value()},
        {"nCena", Value()},
    };
    for (const auto& [name, v] : state) scope.declare(name, v);
    if (db::WorkArea* n = db::areas().find("naglowek"); n && !n->eof())
        mv::assign("korygowany", db::field_value(*n, "dokument"));
    const Date today = platform::today();
    for (const char* n : {"_data_dok", "_data_obow", "_data_kont", "_data_zakl", "_data_zpl"})
        scope.declare(n, Value(today));
    for (const char* n : {"_data_wst", "_data_wpl", "_data_plat", "_data_potw"})
        scope.declare(n, Value(Date{}));
}

bool anulowanko(bool pytac) {
    if (pytac && !tk::decyzja(true, Value("Czy anulowac` dane ?"))) return false;
    {
        db::AreaGuard g(pr::open_area("naglowek").number());
        db::semaf_f();
    }
    if (documents::moj_eof() != 0) {
        sales::rap_anul();
        db::AreaGuard g(pr::open_area("stan_mag").number());
        if (!db::_file_lock()) return false;
        const bool ok = stock::anuluj_stany(mv::text("_typ"), false, mv::text("_odnosnik"),
                                            Value(false), false);
        db::_db_unlock(0);
        if (!ok) return false;
    }
    return true;
}

}  // namespace packaging_return

namespace {

constexpr const char* kNarzut = "Czy podpowiedz` ceny z narzutem ?";
constexpr const char* kBonifik = "Czy wpisac` podpowiedz` bonifikaty indywidualnej ?";

// A yes/no flag of the header shown without being asked, with its question or alone.
void show_hint(int row, int col, const char* var, bool with_prompt) {
    Value v = mv::value(var);
    const std::string_view prompt = !with_prompt                             ? ""
                                    : std::string_view(var) == "_czy_narzut" ? kNarzut
                                                                             : kBonifik;
    tk::taknie_pytanie(row, col, prompt, v, false);
}

enum class Answer { Accepted, Again, Abandoned };

// One yes/no hint of the header edited into its variable; PgUp asks for the form again, Esc
// offers the cancellation.
Answer ask_hint(int row, int col, const char* prompt, const char* var) {
    Value v = mv::value(var);
    tk::taknie_pytanie(row, col, prompt, v, true);
    mv::assign(var, Value(v.is_log() && v.log()));
    if (term::lastkey() == term::K_PGUP) return Answer::Again;
    if (term::lastkey() == term::K_ESC) return pr::anulowanko() ? Answer::Abandoned : Answer::Again;
    return Answer::Accepted;
}

// The markup and individual-discount hints, then the document discount window.
Answer hint_questions() {
    for (const auto& [row, col, prompt, var] :
         {std::tuple{4, 40, kNarzut, "_czy_narzut"}, std::tuple{5, 2, kBonifik, "_czy_jest"}})
        if (const Answer a = ask_hint(row, col, prompt, var); a != Answer::Accepted) return a;
    if (!sales::show_bonifik(mv::log("_czy_jest"), 38))
        return pr::anulowanko() ? Answer::Abandoned : Answer::Again;
    return Answer::Accepted;
}

// O_EDIT_NAGL(czy_naglowek): the header form; false when the document is abandoned.
bool o_edit_nagl(bool czy_naglowek) {
    const Value gets = tk::savegets();
    const Value old_set = term::k_set_zestaw(Value(38));
    struct Back {
        Value gets, set;
        ~Back() {
            tk::restgets(gets);
            term::k_set_zestaw(set);
        }
    } back{gets, old_set};
    bool old_czy_vat = mv::log("_czy_vat");
    tk::statline("Enter-Potwierdzenie,Esc-Rezygnacja");
    for (;;) {
        if (!mv::value("_czy_narzut").is_log()) mv::assign("_czy_narzut", Value(false));
        pr_say(3, 2, "Dokument");
        pr_say(3, 36, "Data");
        tk::GetList form{tk::Get::memvar(3, 11, "_dokument", "XXX"),
                         tk::Get::memvar(3, 41, "_data_dok")};
        // Edited again from the item browse, a change of the kind is confirmed first.
        const std::string old_dok = mv::text("_dokument");
        form[0]->valid([&](tk::Get& g) {
            g.assign();  // the kind as typed, for the check
            if (!ok_kind()) return false;
            if (czy_naglowek || mv::text("_dokument") == old_dok || mv::log("nie_pytaj"))
                return true;
            if (tk::decyzja(false, Value("Czy na pewno chcesz zmienic` rodzaj dokumentu ?")))
                return true;
            g.var_put(Value(old_dok));
            g.update_buffer();
            g.display(true);
            return false;
        });
        form[1]->valid([](tk::Get&) { return sales::ok_data_nagl(true, true); });
        const Value f2 = term::setkey(term::K_F2, pr_block([] {
                                          tk::GetPtr g = tk::getactive();
                                          if (g && upper_ascii(g->name()) == "_DOKUMENT") {
                                              const Value saved = mv::value("_dokument");
                                              mv::assign("_dokument", Value("???"));
                                              if (!ok_kind()) mv::assign("_dokument", saved);
                                              g->update_buffer();
                                              g->display(true);
                                          }
                                          return Value();
                                      }));
        tk::myread(form, Value(), {term::K_F2});
        term::setkey(term::K_F2, f2);
        if (term::lastkey() == term::K_ESC) {
            if (pr::anulowanko()) return false;
            continue;
        }
        mv::assign("_data_obow", mv::value("_data_dok"));
        if (mv::num("_nr_dowodu") == 0)
            mv::assign("_nr_dowodu",
                       Value(documents::_numer_d(mv::text("_dokument"), Value(true))));
        if (mv::num("_nr_dowodu") == 0) return false;
        if (mv::log("p_vat")) {
            mv::assign("_czy_vat",
                       Value(documents::ldoknetto(mv::text("_dokument"), Value(false))));
            if (mv::log("pierw_raz")) {
                old_czy_vat = mv::log("_czy_vat");
                mv::assign("pierw_raz", Value(false));
            }
            if (mv::log("_czy_vat") &&
                tk::decyzja(true, Value("Chcesz zmienic` sposo`b obliczania cen na dokumencie ?"),
                            0, 0,
                            Value("Dokument fiskalny powinien byc` wystawiany w cenach BRUTTO !")))
                mv::assign("_czy_vat", Value(false));
            if (mv::log("_czy_vat") != old_czy_vat && documents::moj_eof() != 0) {
                if (tk::decyzja(false, Value("Chcesz zmienic` sposo`b obliczania cen ?"), 0, 0,
                                Value::array({Value(std::string("Wybrano sposo`b obliczania cen "
                                                                "sprzedax`y jako: ") +
                                                    (mv::log("_czy_vat") ? "NETTO" : "BRUTTO")),
                                              Value("spowoduje to koniecznos`c` przeliczenia cen"),
                                              Value("w dotychczas wprowadzonych pozycjach "
                                                    "dokumentu !")})))
                    sales::przel_netto_br(mv::log("_czy_vat"), Value(false));
                else
                    mv::assign("_czy_vat", Value(old_czy_vat));
            }
        }
        documents::wysw_brunet(Value(mv::log("_czy_vat")));
        old_czy_vat = mv::log("_czy_vat");
        db::WorkArea& d = pr::open_area("dokument");
        d.set_order(1);
        d.seek(Value(suite::branch_key() + mv::text("_dokument")));
        mv::assign("_szablon", db::field_value(d, "szablon"));
        pr_say(4, 2, "Nr:");
        // The number of the kind's template: its sequence number, F2 the printer's next receipt.
        bool leave = false;
        for (;;) {
            // The number's fields as the kind's template lays them out, over the number shown.
            term::devpos(4, 6);
            term::devout(std::string(30, ' '));
            mv::PrivateScope fields;
            fields.declare("getList", Value::array());
            suite::szabl_get(mv::text("_szablon"), 4, 6, mv::value("_nr_dowodu"),
                             mv::value("_data_dok").date());
            tk::GetList nr = tk::getlist_from(mv::value("getList"));
            const Value f2n = term::setkey(term::K_F2, pr_block([] {
                                               tk::GetPtr g = tk::getactive();
                                               if (g && upper_ascii(g->name()) == "_SZABL_NUM") {
                                                   Value counter(0.0);
                                                   getlastpr(counter);
                                                   if (counter.is_num()) {
                                                       g->var_put(Value(counter.num() + 1, 6, 0));
                                                       g->update_buffer();
                                                       g->display(true);
                                                   }
                                               }
                                               return Value();
                                           }));
            tk::statline("F2-Nr paragonu wg drukarki,Enter-Potwierdzenie,Esc-Rezygnacja");
            tk::myread(nr, Value(), {term::K_F2});
            tk::statline("Enter-Potwierdzenie,Esc-Rezygnacja");
            term::setkey(term::K_F2, f2n);
            if (term::lastkey() == term::K_PGUP) continue;
            if (term::lastkey() == term::K_ESC) {
                if (pr::anulowanko()) return false;
                continue;
            }
            const Date data = mv::value("_data_dok").date();
            mv::assign("text_dowodu", Value(suite::szabl_read(mv::text("_szablon"), data)));
            mv::assign("_nr_dowodu",
                       Value(suite::szabl_num(mv::text("_szablon"), mv::text("text_dowodu"))));
            if (sales::ok_numer(mv::text("text_dowodu"), mv::num("_nr_dowodu"),
                                mv::text("_dokument"))) {
                leave = true;
                break;
            }
        }
        if (!leave) continue;
        for (const char* n : {"_data_wpl", "_data_plat", "_data_wst"})
            mv::assign(n, mv::value("_data_dok"));
        mv::assign("_rodzaj_fa", db::field_value(d, "rodz_fa"));
        if (!mv::log("sp_prosto")) {
            // The two hints, then the document discount; PgUp goes back to the kind and date.
            const Answer a = hint_questions();
            if (a == Answer::Again) continue;
            if (a == Answer::Abandoned) return false;
        } else {
            const bool parag = mv::log("czy_parag");
            show_hint(parag ? 4 : 3, parag ? 40 : 35, "_czy_narzut", true);
            if (parag) show_hint(5, 2, "_czy_jest", true);
        }
        // Stale keys go; a code typed after the last answer is the first line's and stays.
        term::clear_keyboard_to_typing();
        break;
    }
    term::devpos(3, 11);
    term::devout(mv::text("_dokument"), term::k_bold(Value(-1), Value(38)));
    term::devpos(3, 41);
    term::devout(dtoc(mv::value("_data_dok").date()), term::k_bold(Value(-1), Value(38)));
    term::devpos(4, 6);
    term::devout(padr(mv::text("text_dowodu"), 30), term::k_bold(Value(-1), Value(38)));
    const bool parag = mv::log("czy_parag");
    show_hint(parag ? 4 : 3, parag ? 72 : 67, "_czy_narzut", false);
    if ((!parag || (mv::num("_bon_proc") == 0 && mv::num("_bonifik_n") == 0)) ||
        !mv::log("_czy_jest"))
        show_hint(5, 50, "_czy_jest", false);
    return true;
}

// The browse's columns the line editor tells apart.
constexpr int kGoodsColumn = 2, kQuantityColumn = 5, kPriceColumn = 6, kDiscountColumn = 8,
              kDiscountPriceColumn = 9, kValueColumn = 10, kVatColumn = 11, kGrossColumn = 13;

std::string quantity_picture() {
    const int d = static_cast<int>(mv::num("sp_ilosc"));
    return d >= 1 ? "9 999 999." + std::string(static_cast<size_t>(d), '9') : "9 999 999";
}

// The second quantity column of fuel trade (0 without fuel trade).
int second_quantity_column() {
    if (!mv::log("sp_paliwa")) return 0;
    return mv::log("p_vat") ? 14 : 11;
}

// The picture of a column of the browse, which its cell's field takes as well.
std::string column_picture(int col) {
    const std::string wart = mv::text("pt_wart_s", "999 999 999.99");
    if (col == second_quantity_column()) return "9 999 999";
    switch (col) {
        case 1:
        case 3:
            return "999";
        case 2:
            return mv::text("sp_pict", "XXXXXXXXXXXXX");
        case 4:
        case 11:
            return "XXXXXXXXXX";
        case 5:
            return quantity_picture();
        case 6:
        case 9:
            return "9 999 999 999.99";
        case 8:
            return "999.99";
        case 12:
            return mv::text("pt_podat_s", "999 999 999.99");
        default:
            return wart;
    }
}

// The field of the line a column shows (empty for the ordinal and the unit name).
std::string column_field(int col) {
    if (col == second_quantity_column()) return "ilosc";
    static const char* const fields[] = {"",          "",        "material",  "magazyn",
                                         "",          "ilosc",   "cena_sp",   "wart_obl",
                                         "bon_proc",  "cena_pobon", "wartosc_p", "vat_symbol",
                                         "kw_podatku", "wart_brut"};
    return col >= 1 && col <= 13 ? fields[col] : "";
}

void refuse(const char* a, const char* b = nullptr) {
    tk::kom3(b ? Value::array({Value(a), Value(b)}) : Value(a), 0, 0, 3);
}

// The cells of the current line that may not be edited, in the order they are told: true when
// the cell is refused (any message shown).
bool cell_refused(db::WorkArea& t, int col) {
    const bool p_vat = mv::log("p_vat"), fuel = mv::log("sp_paliwa");
    if (col == 1) return true;
    if ((col == kPriceColumn || col == kDiscountPriceColumn) &&
        !suite::spr_upraw("0412", "f", "Edycja ceny sprzedax`y"))
        return true;
    if (col == kDiscountColumn && !suite::spr_upraw("052", "f", "Edycja bonifikaty")) return true;
    if (col == kDiscountPriceColumn && !t.eof() && db::field_num(t, "bon_proc") > 0) {
        refuse("Wprowadzenie bonifikaty kwotowej dla pozycji niemox`liwe !",
               "Wprowadzono jux` bonifikate` procentowa`.");
        return true;
    }
    const bool goods = !t.eof() && !alltrim(db::field_text(t, "material")).empty();
    if (col > kGoodsColumn && !goods) {
        refuse("Pole \"Towar\" musi byc` wypel`nione !");
        term::push_key(term::K_CTRL_HOME);
        return true;
    }
    if (col == 7 || (col == kValueColumn && (p_vat || !fuel)) || col == 12 ||
        (col == kGrossColumn && !fuel) || (col == kGoodsColumn && goods) || col == 3)
        return true;
    if (mv::log("sp_bon") && (col == kDiscountColumn || col == kDiscountPriceColumn)) {
        refuse("Edycja bonifikaty indywidualnej zablokowana",
               "poprzez odpowiednie ustawienie parametru !");
        return true;
    }
    return col == 4;
}

// The current line's values before a change, for the document's VAT totals (on a one-stop-shop
// document its rate identifier and whether it is a service).
void record_line(db::WorkArea& t) {
    const Value oss = mv::value("os_panstwo");
    const bool is_oss = oss.is_char() && !alltrim(oss.str()).empty();
    mv::assign("tab_fast",
               Value::array({db::field_value(t, "wartosc_p"), db::field_value(t, "kw_podatku"),
                             db::field_value(t, is_oss ? "id_st_oss" : "vat_symbol"),
                             is_oss ? Value(db::field_text(t, "grupa") == "u" ? "U" : "D")
                                    : Value(0.0)}));
}

// ED_POZ: one cell of the current line edited in a field over it, with the check of its column,
// and the line valued again from that column (also after Esc). A new line (wprow) is appended
// first; one left with Esc without goods goes again, unless it is the first line. A key typed on
// the browse (ten_klawisz, 9999 for none) is the field's first character. False when the
// quantity or the price was left with Up or Down: the cursor has gone one line down.
bool ed_poz(tk::TBrowse& przeglad, int ten_klawisz, const Value& cMat = {},
            const Value& nMag = {}, const Value& nCena = {}, const Value& nIlosc = {}) {
    db::WorkArea& t = pr::open_area("tymczas");
    db::areas().select_area(t.number());
    const int col = przeglad.col_pos();
    if (cell_refused(t, col)) return true;
    const bool p_vat = mv::log("p_vat"), fuel = mv::log("sp_paliwa");
    const int num_il2 = second_quantity_column();

    if (mv::log("wprow")) {
        db::_appe_blan();
        sales::after1(tk::browse_value(przeglad));
    }
    Value mater_pole = cMat.is_char() ? cMat : db::field_value(t, "material");
    mater_pole = Value(padr(mater_pole.as_str(), 13));
    record_line(t);
    przeglad.force_stable();
    const int wier = std::min(przeglad.cursor_screen_row(), 19);
    int kolumna = przeglad.column_screen_col(col);
    if (kolumna < 0) kolumna = przeglad.n_left;
    mv::PrivateScope scope;
    scope.declare("wier", Value(wier));
    scope.declare("pole", Value(column_field(col)));
    scope.declare("st_vat", Value());
    scope.declare("nIlosc", nIlosc);
    // The keys the scanner's check read after the typed one and gave back, and the keys still
    // waiting on the keyboard, were typed for this cell: they follow the typed one, none dropped.
    const std::vector<int> typed_after = term::take_buffer();
    const Value kolor = term::k_set_zestaw(Value(38));
    if (nIlosc.is_num()) term::push_key(term::K_ENTER);

    const std::string picture = column_picture(col);
    const double old_il = db::field_num(t, "ilosc");
    Value ZnanaCena = nCena, st_vat;
    tk::GetPtr g;
    std::pair<std::string, Value> before;  // a field of the line edited in place, as it was
    auto table_field = [&](const char* name) {
        before = {name, db::field_value(t, name)};
        const std::string field = name;
        return std::make_shared<tk::Get>(
            wier, kolumna, [&t, field] { return db::field_value(t, field); },
            [&t, field](const Value& v) { db::put_field(t, field, v); },
            "TYMCZAS->" + upper_ascii(field), picture);
    };
    if (col == kGoodsColumn) {
        g = tk::Get::ref(wier, kolumna, mater_pole, "MATER_POLE", picture);
        g->valid([&](tk::Get&) {
            return pr::ok_opak(padr(mater_pole.as_str(), 13),
                               nMag.is_num() ? std::optional<int>(static_cast<int>(nMag.num()))
                                             : std::nullopt,
                               nIlosc.is_num() ? std::optional<double>(nIlosc.num())
                                               : std::nullopt);
        });
    } else if (col == kQuantityColumn || col == num_il2) {
        g = table_field("ilosc");
        g->valid([old_il](tk::Get&) { return pr::s_ok_ilosc(old_il, false); });
    } else if (col == kPriceColumn) {
        g = table_field("cena_sp");
        g->valid([](tk::Get&) { return sales::_ok_cena(1); });
    } else if (col == kDiscountColumn) {
        const double old_pole = db::field_num(t, "bon_proc");
        g = table_field("bon_proc");
        g->valid([old_pole](tk::Get&) { return sales::ok_bon(1, old_pole); });
    } else if (col == kDiscountPriceColumn) {
        const double old_pole = db::field_num(t, "cena_pobon");
        g = table_field("cena_pobon");
        g->valid([old_pole](tk::Get&) { return sales::_ok_cena(2, old_pole); });
    } else if (col == kVatColumn && p_vat) {
        st_vat = Value(padr(suite::getopsptu(db::field_value(t, "vat_symbol")), 10));
        mv::assign("st_vat", st_vat);
        g = tk::Get::ref(wier, kolumna, st_vat, "ST_VAT", picture);
        g->valid([](tk::Get&) { return sales::ok_kor_vat(); });
    } else {
        // The value (without a VAT register) or the gross value of fuel trade.
        g = table_field(col == kGrossColumn ? "wart_brut" : "wartosc_p");
        g->valid([](tk::Get&) { return sales::ok_br(); });
    }
    g->display(true);
    if (term::lastkey() != term::K_ESC && ten_klawisz != 9999) term::push_key(ten_klawisz);
    for (int k : typed_after) term::push_key(k);

    // F2: the rate list in the rate field; Ctrl+Q: the weight from the scale into the quantity.
    const Value f2 = term::setkey(term::K_F2, pr_block([&t, &st_vat] {
                                      tk::GetPtr active = tk::getactive();
                                      if (!active || upper_ascii(active->name()) != "ST_VAT")
                                          return Value();
                                      Value symbol(db::field_text(t, "vat_symbol"));
                                      if (suite::dobry_vat(symbol, true, Value(false))) {
                                          st_vat = Value(padr(suite::getopsptu(symbol), 10));
                                          active->cargo = symbol;
                                          active->update_buffer();
                                      }
                                      return Value();
                                  }));
    const Value ctrl_q = term::setkey(term::K_CTRL_Q, pr_block([] {
                                          tk::GetPtr active = tk::getactive();
                                          if (active &&
                                              upper_ascii(active->name()) == "TYMCZAS->ILOSC" &&
                                              mv::num("sp_axiscom") != 0)
                                              ::devices::il_z_wagi();
                                          return Value();
                                      }));
    tk::GetList form{g};
    tk::ReadOptions options;
    options.exit_at_edges = true;  // Up and Down end the field
    options.routine = "MYREAD";
    tk::readmodal(form, 1, options);
    term::setkey(term::K_F2, f2);
    term::setkey(term::K_CTRL_Q, ctrl_q);
    const int last = term::lastkey();
    // Esc does not take the typed value: a quantity the check refused was never booked, so the
    // line keeps what it had.
    if (last == term::K_ESC && !before.first.empty() && !t.eof()) {
        db::put_field(t, before.first, before.second);
        t.table().flush_record();
    }

    bool przesuwaj = true;
    if (!t.eof() && t.table().deleted()) {
        // The goods check dropped the new line (its packaging added to an earlier line, or the
        // receipt full).
        mv::assign("odswiezyc", Value(true));
        t.go_bottom();
        sales::after1(tk::browse_value(przeglad));
    } else {
        if (!t.eof()) {
            const int n =
                (col == num_il2 || col == kGrossColumn || (col == kValueColumn && !p_vat && fuel))
                    ? kQuantityColumn
                    : col;
            sales::_oblicz(Value(n), Value(), Value(false), ZnanaCena);
            t.table().flush_record();
        }
        if (last == term::K_ESC && !t.eof() && alltrim(db::field_text(t, "material")).empty() &&
            sales::l_p() != 1) {
            mv::assign("odswiezyc", Value(true));
            t.delete_record();
            t.table().flush_record();
            t.go_bottom();
            sales::after1(tk::browse_value(przeglad));
        }
    }
    pr::sum_lines();
    if ((col == kQuantityColumn || col == kPriceColumn) &&
        (last == term::K_DOWN || last == term::K_UP)) {
        przesuwaj = false;
        // Down itself is carried on by the browse (its next pass handles the key again); Up
        // becomes the same one-line move here.
        if (last == term::K_UP) {
            przeglad.down();
            przeglad.force_stable();
            sales::after1(tk::browse_value(przeglad));
        }
    }
    term::k_set_zestaw(kolor);
    return przesuwaj;
}

bool scanner_mode() {
    const double m = mv::num("sp_cz_kres");
    return !mv::log("sp_ceny") && (m == 1 || m == 4);
}

void forget_scan() {
    for (const char* n : {"zn_Mat", "zn_Mag", "nCena"}) mv::assign(n, Value());
}

// The current line's values before a change of its price or quantity, for the totals.
void old_values() {
    db::WorkArea& t = pr::open_area("tymczas");
    mv::assign("tab_fast",
               Value::array({db::field_value(t, "wartosc_p"), db::field_value(t, "kw_podatku"),
                             db::field_value(t, "vat_symbol"), Value(0.0)}));
}

// The goods card of the branch for the goods and warehouse is returnable packaging.
bool returnable_packaging(const std::string& material, int magazyn) {
    db::WorkArea& m = stock::stan_mag();
    db::KeepArea keep(&m, db::KeepArea::kOrderRecord);
    m.set_order(stock::kOrderGoodsWh);
    return m.seek(Value(stock::goods_wh_key(stock::kCardFilt, padr(material, 13), magazyn))) &&
           db::field_text(m, "grupa") == "o";
}

// A code read from the scanner: the packaging goes onto the line of the same packaging
// (sp_cz_dop), the only blank line or a new one. False when the key began no scan.
bool scanned_code(tk::TBrowse& b) {
    if (!scanner_mode() || !mv::text("text_cz_kres").empty()) return false;
    std::string code;
    if (!goods::kod_z_czyt(code)) return false;
    mv::assign("text_cz_kres", Value(code));
    Value mat, mag, cena;
    const bool found = goods::ustaw_towar(code, mat, mag, cena, "s");
    mv::assign("zn_Mat", mat);
    mv::assign("zn_Mag", mag);
    mv::assign("nCena", cena);
    if (found) {
        db::WorkArea& t = pr::open_area("tymczas");
        db::areas().select_area(t.number());
        // Only returnable packaging stands on the receipt: goods of another type are refused as
        // their typed code is, the receipt unchanged.
        const bool packaging = returnable_packaging(mat.as_str(), static_cast<int>(mag.as_num()));
        const bool same = packaging && mv::log("sp_cz_dop") && documents::towwtym(mat, mag);
        bool line = packaging;
        if (packaging && !same && !(documents::moj_eof() == 1 && sales::pusty_tymr1()))
            line = db::_appe_blan();
        if (line) {
            Value gtu;
            if (!documents::tow2tymcz(mat, mag, cena, gtu)) t.go_bottom();
            pr::sum_lines();
            tk::after(b);
        } else {
            tk::kom3(
                Value::array({Value("Towar: \"" + text::_p(alltrim(mat.as_str())) +
                                    "\" z magazynu: \"" + alltrim(str(mag.as_num(), 3)) + "\""),
                              Value("Nie zostal` dodany do dokumentu !")}),
                0, 0, 4);
        }
    }
    mv::assign("text_cz_kres", Value(""));
    forget_scan();
    return true;
}

// The keys of the lines beyond entry and deletion: the scanner's warehouse, the line search,
// the alphabetical order, the price windows and the VAT structure. True when the key was one
// of them.
bool line_keys(int key, tk::TBrowse& b, int price_col) {
    db::WorkArea& t = pr::open_area("tymczas");
    const bool any = documents::moj_eof() != 0;
    const bool has_goods = !t.eof() && !alltrim(db::field_text(t, "material")).empty();
    if (key == term::K_CTRL_Z && scanner_mode()) {
        goods::set_mag_szuk();
    } else if (key == term::K_CTRL_F3) {
        const Value blocks =
            Value::array({pr_block([&t] {
                              db::areas().select_area(t.number());
                              return Value(str(sales::l_p(), 3));
                          }),
                          pr_block([&t] { return db::field_value(t, "material"); })});
        db::areas().select_area(t.number());
        if (tk::szuk_lin(blocks, Value::array({Value(" Lp "), Value(" Towar ")}), "")) {
            forget_scan();
            tk::after(b);
        }
    } else if (key == term::K_CTRL_P && any) {
        if (tk::decyzja(false, Value("Czy przeprowadzic` porza`dkowanie ?"), 0, 0,
                        Value::array({Value("Alfabetyczne porza`dkowanie pozycji na dokumencie."),
                                      Value("Operacja mox`e byc` dl`ugotrwal`a !")}))) {
            stock::alfa_inw("s");
            db::areas().select_area(t.number());
            forget_scan();
            b.refresh_all();
        }
    } else if (key == term::K_F8 && any && b.col_pos() == price_col) {
        if (sales::ceny_sp()) {
            old_values();
            pr::value_line(6);
            pr::sum_lines();
            forget_scan();
            b.refresh_all();
        }
    } else if (key == term::K_CTRL_F8 && mv::log("p_vat")) {
        sales::daj_st_vat();
        db::areas().select_area(t.number());
        forget_scan();
        b.refresh_all();
    } else if (key == term::K_ALT_W) {
        app::szukanko();
        db::areas().select_area(t.number());
        tk::after(b);
    } else if (key == term::K_F4 && any && has_goods) {
        stock::pisz_okno(db::field_text(t, "material"), db::field_num(t, "cena"),
                         static_cast<int>(db::field_num(t, "magazyn")), true, true);
        db::areas().select_area(t.number());
    } else if (key == term::K_F7 && any && mv::log("czy_parag")) {
        if (pr::spr_pole(&b)) {
            if (mv::log("p_vat") || !sales::bon_nie_pr())
                sales::przel_proc_bon();
            else
                sales::przel_kwot_bon();
            pr::sum_lines();
            term::devpos(5, 58);
            term::devoutpict(mv::value("_bonifik_n"), mv::text("pt_wart_s"),
                             term::k_bold(Value(0), Value(38)));
            forget_scan();
        }
        db::areas().select_area(t.number());
        b.refresh_all();
    } else if (key == term::K_CTRL_Q && any && has_goods && mv::num("sp_axiscom") != 0) {
        Value ciezar(0.0);
        if (::devices::ciezarzwagi(ciezar, db::field_text(t, "material"),
                                   static_cast<int>(db::field_num(t, "magazyn")),
                                   db::field_num(t, "cena"))) {
            pr::quantity_from_scale(ciezar.as_num());
        }
        db::areas().select_area(t.number());
        b.refresh_all();
    } else if (key == term::K_CTRL_N && any && has_goods && !mv::log("czy_parag") &&
               suite::spr_upraw("0412", "f", "Edycja ceny sprzedax`y")) {
        Value cena(0.0);
        if (sales::daj_ost_cene(mv::text("_kontrahent"), db::field_text(t, "material"),
                                db::field_num(t, "magazyn"), mv::log("_czy_vat"), cena)) {
            old_values();
            db::put_field(t, "cena_sp", cena);
            pr::value_line(6);
            pr::sum_lines();
            b.refresh_all();
        }
    } else {
        return false;
    }
    return true;
}

// The column moves: Right and End while the cursor is before the last column, Left and Home
// while it is after the first. True for the four keys.
bool column_keys(int key, tk::TBrowse& b) {
    const bool before_last = b.col_pos()<b.col_count(), after_first = b.col_pos()> 1;
    switch (key) {
        case term::K_RIGHT:
            if (before_last) b.right();
            return true;
        case term::K_END:
            if (before_last) b.pan_end();
            return true;
        case term::K_LEFT:
            if (after_first) b.left();
            return true;
        case term::K_HOME:
            if (after_first) b.pan_home();
            return true;
        default:
            return false;
    }
}

void totals_line() {
    const Value s = term::k_set_zestaw(Value(38));
    const int row = term::maxrow() - 5 + 1;
    const double net = mv::num("global_wart"), vat = mv::num("global_podat");
    term::devpos(row, 3);
    term::devout("NETTO:" + transform(Value(net), " 999 999 999.99") +
                     "      VAT:" + transform(Value(vat), " 999 999 999.99") +
                     "      BRUTTO:" + transform(Value(net + vat), " 999 999 999.99"),
                 term::k_bold(Value(0), Value(38)));
    term::k_set_zestaw(s);
}

// Before a save: a header discount changed but not applied to the lines. Yes (the default)
// goes back to the lines; no clears the discount amount and the save goes on.
bool discount_settled() {
    if (sales::przel_bon() ||
        (mv::num("_bon_proc") == 0 && !(sales::bon_nie_pr() && mv::num("_bonifik_n") != 0)))
        return true;
    if (tk::decyzja(
            true, Value("Czy wro`cic` do dokumentu celem dokonania obliczen` ?"), 0, 0,
            Value::array({Value("W nagl`o`wku dokumentu zmieniono podpowiedz` bonifikaty."),
                          Value("Przeliczenie bonifikaty mox`na przeprowadzic` po powrocie"),
                          Value("do edycji dokumentu.")}))) {
        forget_scan();
        return false;
    }
    mv::assign("_bonifik_n", Value(0.0));
    return true;
}

// ED_FAKT: the item browse; ends when the document was saved, cancelled or abandoned.

void ed_fakt(int top, int left_col, int bottom, int right_col) {
    db::WorkArea& t = pr::open_area("tymczas");
    db::areas().select_area(t.number());
    tk::TBrowsePtr b = tk::tbrowsedb(top, left_col, bottom, right_col);
    b->col_sep = std::string(1, static_cast<char>(179)) + " ";
    b->head_sep = std::string(1, static_cast<char>(194)) + static_cast<char>(196);
    auto col = [&](const char* head, std::function<Value()> fn) {
        b->add_column(std::make_shared<tk::TBColumn>(text::_p(head), pr_block(std::move(fn))));
    };
    // The ordinal numbers of the lines, counted again before every pass.
    std::vector<uint32_t> lines;
    auto count_lines = [&t, &lines] {
        lines.clear();
        db::KeepArea keep(&t, db::KeepArea::kRecord);
        for (t.go_top(); !t.eof(); t.skip(1)) lines.push_back(t.recno());
    };
    col("Lp.", [&t, &lines, &count_lines] {
        if (t.eof()) return Value("   ");
        auto it = std::find(lines.begin(), lines.end(), t.recno());
        if (it == lines.end()) {
            // A line added since the pass began (the line editor's new line).
            count_lines();
            it = std::find(lines.begin(), lines.end(), t.recno());
        }
        return Value(str(it == lines.end() ? 0.0 : static_cast<double>(it - lines.begin() + 1), 3));
    });
    // The columns of the document's lines, each shown with its picture.
    auto shown = [&t](const char* field, std::string picture) {
        return
            [&t, field, picture] { return Value(transform(db::field_value(t, field), picture)); };
    };
    const std::string wart = mv::text("pt_wart_s", "999 999 999.99");
    col("Towar", [&t] { return db::field_value(t, "material"); });
    col("M", [&t] { return Value(str(db::field_num(t, "magazyn"), 3)); });
    col("Jm", [&t] { return Value(padr(suite::jm_nazwa(db::field_value(t, "jm")), 10)); });
    col("Ilos`c`", shown("ilosc", quantity_picture()));
    col("Cena", shown("cena_sp", "9 999 999 999.99"));
    col("Wartos`c` bez bon.", shown("wart_obl", wart));
    col("% bon.", shown("bon_proc", "999.99"));
    col("Cena po bonifik.", shown("cena_pobon", "9 999 999 999.99"));
    col(mv::log("p_vat") ? "Wart.NETTO" : "Wartos`c`", shown("wartosc_p", wart));
    if (mv::log("p_vat")) {
        col("VAT",
            [&t] { return Value(padr(suite::getopsptu(db::field_value(t, "vat_symbol")), 10)); });
        col("Kw.podatku", shown("kw_podatku", mv::text("pt_podat_s", "999 999 999.99")));
        col("Wart.BRUTTO", shown("wart_brut", wart));
    }
    if (mv::log("sp_paliwa")) col("Ilos`c`", shown("ilosc", "9 999 999"));
    std::string help = "Enter-Edycja," + std::string(1, static_cast<char>(25)) +
                       "/Ins-Dodaj,Del-Usun`,Ctrl+W/Esc-Wyjs`cie,Ctrl+F8-Struktura stawkowa,"
                       "F6-Nagl`o`wek,F4-Informacja o przedm. obr.,F8-Ceny sprzedax`y,"
                       "F7-Przeliczenie bonifikaty,Alt+W-Szukanie przedm. obr.,"
                       "Ctrl+F3-Szukanie liniowe,Ctrl+P-Porza`dek alfabetyczny";
    if (mv::num("sp_axiscom") != 0) help += ",Ctrl+Q-Odczyt z wagi";
    if (!mv::log("sp_ceny") && (mv::num("sp_cz_kres") == 1 || mv::num("sp_cz_kres") == 4))
        help += ",Ctrl+Z-Magazyn przeszukiwania";
    tk::statline(text::_p(help));
    b->set_col_pos(2);  // the goods
    b->refresh_all();
    // The browse's own state, read by the line editor and the line rules by name.
    mv::PrivateScope state;
    for (const char* n : {"wprow", "return2", "return3", "odswiezyc", "czy_przekroczony"})
        state.declare(n, Value(false));
    state.declare("_odn", Value(""));
    state.declare("num_pol", Value(0.0));
    state.declare("_co_zrobic", Value(0.0));
    // The cursor to the goods column, from where the column it stands on is.
    auto to_goods_column = [&b] {
        const int num_pol = b->col_pos();
        mv::assign("num_pol", Value(num_pol));
        if (num_pol > 1)
            for (int i = 0; i < num_pol - 2; ++i) b->left();
        else
            b->right();
    };
    bool first = true, again = false;
    int key = 0;
    // After the line editor: left with Down or PgDn the same key is handled again at once;
    // otherwise, where the cursor may move on, it goes to the column where entry continues.
    auto after_editor = [&](bool moved_on, bool typed) {
        const int last = term::lastkey();
        if (last == term::K_DOWN || last == term::K_PGDN) {
            again = true;
            key = last;
        } else if (moved_on) {
            sales::gdzie_(*b);
        }
        mv::assign("wprow", Value(false));
        forget_scan();
        mv::assign("text_cz_kres", Value(""));
        tk::statline(text::_p(help));
        if (!typed)
            tk::after(*b);
        else if (mv::log("odswiezyc"))
            b->refresh_all();
        else
            b->refresh_current();
    };
    // The line editor over the current line (a new one when wprow), given the goods of a scan.
    auto line_editor = [&] {
        const bool scanned13 = mv::text("text_cz_kres").size() == 13;
        const bool moved_on =
            ed_poz(*b, 9999, mv::value("zn_Mat"), mv::value("zn_Mag"), mv::value("nCena"),
                   scanned13 ? Value(1.0) : Value());
        after_editor(moved_on, false);
    };
    for (;;) {
        totals_line();
        count_lines();
        const bool stable = tk::dbstabilize(*b);
        if (stable && !t.eof()) {
            // The current line's goods name (and lump-sum rate) in the search-pattern line.
            std::string about = "Naz. " + db::field_text(t, "nazwa_mat");
            if (mv::log("_wrk_ryczalt")) {
                const Value rate = documents::ry_staw1(db::field_num(t, "ryczalt"), 0);
                about += "   " + str(rate.as_num(), 4, 1) + " % ryczal`tu";
            } else {
                about += std::string(16, ' ');
            }
            tk::daj_wzorzec(Value(), Value(about));
        }
        mv::assign("_odn", Value(""));
        mv::assign("czy_przekroczony", Value(false));
        mv::assign("odswiezyc", Value(false));
        mv::assign("tab_fast", Value::array({Value(0.0), Value(0.0), Value(""), Value(0.0)}));
        const bool return2 = mv::log("return2"), return3 = mv::log("return3");
        if (!first && !return2 && !return3 && !again) key = term::e_inkey(0);
        first = false;
        again = false;
        if (tk::ifdelfresh(*b)) continue;
        // Down on the last line goes past the end of the lines.
        const bool past_end =
            t.eof() || (key == term::K_DOWN && !lines.empty() && t.recno() == lines.back());
        if (!return3 && !past_end && tk::obs_obiekt(key, *b)) continue;
        if (!return3 && scanned_code(*b)) continue;
        if (key == term::K_CTRL_Z && scanner_mode()) {
            goods::set_mag_szuk();
            continue;
        }
        if (!return3 && column_keys(key, *b)) continue;
        if (return3 || lines.empty()) {
            // A new line: appended by the line editor, at the end of the lines.
            mv::assign("return3", Value(false));
            mv::assign("wprow", Value(true));
            to_goods_column();
            if (!t.eof()) {
                t.go_bottom();
                t.skip(1);
            }
            line_editor();
            continue;
        }
        if (key == term::K_ENTER || (b->col_pos() == 2 && return2)) {
            mv::assign("wprow", Value(false));
            mv::assign("return2", Value(false));
            line_editor();
            continue;
        }
        if (key == term::K_F6) {
            const Value ctrl_w = term::setkey(term::K_CTRL_W, pr_block([] { return Value(); }));
            const bool kept = o_edit_nagl(false);
            term::setkey(term::K_CTRL_W, ctrl_w);
            db::areas().select_area(t.number());
            tk::statline(text::_p(help));
            forget_scan();
            if (!kept) return;
            b->refresh_all();
            continue;
        }
        if (line_keys(key, *b, kPriceColumn)) {
            tk::statline(text::_p(help));
            continue;
        }
        const int col = b->col_pos();
        const bool digit = key >= '0' && key <= '9';
        const bool letter = (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
        if (digit || (letter && (col == 3 || col == 4))) {
            // The typed character starts the edit of the cell under the cursor.
            mv::assign("wprow", Value(false));
            const bool moved_on = ed_poz(*b, key);
            after_editor(moved_on, true);
            continue;
        }
        if (key == term::K_DEL) {
            if (tk::decyzja(false, Value("Czy skasowac` pozycje` ?"))) {
                sales::del_poz_sp(false, false);
                pr::sum_lines();
                forget_scan();
                t.skip(1);
                if (t.eof()) t.go_bottom();
                tk::after(*b);
            }
            continue;
        }
        if (key == term::K_INS) {
            if (mv::num("p_query") > 1 && !tk::decyzja(true, Value("Czy dodac` nowa` pozycje` ?")))
                continue;
            // To the last line, whose Down then reaches the end of the lines.
            t.go_bottom();
            tk::after(*b);
            term::push_key(term::K_DOWN);
            forget_scan();
            continue;
        }
        if (key == term::K_ESC || key == term::K_CTRL_W || tk::k_close(key)) {
            const int co = sales::_rzuc_menu(key == term::K_ESC ? 4 : 1, false);
            mv::assign("_co_zrobic", Value(co));
            if (co == 1 || co == 2) {
                if (!pr::spr_pole(b.get())) {
                    b->refresh_all();
                    db::areas().select_area(t.number());
                    continue;
                }
                if (!discount_settled()) {
                    b->refresh_all();
                    continue;
                }
                if (pr::write_all()) {
                    forget_scan();
                    return;
                }
                db::areas().select_area(t.number());
                b->refresh_all();
            } else if (co == 4) {
                if (pr::anulowanko(false)) {
                    forget_scan();
                    return;
                }
            }
            tk::statline(text::_p(help));
            continue;
        }
        if (past_end) {
            // Past the last line: the only line, still without goods, is edited in place;
            // otherwise the next pass starts a new line.
            to_goods_column();
            if (documents::moj_eof() == 1 && sales::pusty_tymr1()) {
                mv::assign("return2", Value(true));
                key = 9999;
                tk::after(*b);
            } else {
                mv::assign("return3", Value(true));
            }
        }
    }
}

}  // namespace

bool fiskopak(Value& odn_fisk) {
    db::AreaGuard selected(db::areas().current_area());
    const bool czy_parag = odn_fisk.is_char();
    mv::PrivateScope scope;
    pr::declare_state(scope, czy_parag);
    // Without a scale for this workstation the scale port is switched off for the run.
    if (mv::find("sp_axiscom") && !is_waga()) mv::assign("sp_axiscom", Value(0));
    if (!stock::old_trans(mv::value("p_przds"), Value(true))) return false;
    if (!documents::czy_sa_doki()) return false;
    if (czy_parag) {
        mv::assign("_wtorny_pr", mv::value("sp_podp_ru"));
        odn_fisk = Value("0");
    }
    const bool czy_ksieg =
        mv::log("_wrk_ksiega") && mv::log("p_ksiega") && (mv::log("czy_fakt") || czy_parag);
    std::string list = "ZAMIEN | ROZRACH | WALUTY | PLATNOSC | ";
    if (mv::log("_wrk_vat")) list += "SUMY_VAT | VAT | ";
    list += czy_ksieg ? "KSIEGA | ZAKLAD_S | KONTRAHE" : "KONTRAHE";
    list += " | KNT_OPAK";
    list += czy_ksieg || (mv::log("_wrk_fk") && mv::log("p_fk")) ? " | OPIS | ZAKLAD" : " | ZAKLAD";
    if (!mv::log("sp_ceny")) list += " | SKLADNIK";
    list += mv::log("_wrk_fk") && mv::log("p_fk") ? " | GRUPY | GRKONTA | MATGRUPY | MATKONTA"
                                                  : " | GRUPY | MATGRUPY";
    tk::WindowGuard screen(tk::save_window(0, 0, term::maxrow(), term::maxcol()));
    tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
    sales::declare_additional_data(scope);
    if (!db::_open_set(list, std::string(64, 'S'))) return false;
    struct CloseSet {
        ~CloseSet() { db::_close_set("ZAMIEN"); }
    } close_set;
    for (const char* n : {"CENNIK", "CEN_TOW"})
        if (!db::_test_open(n) && !db::_open_set(n, "S")) return false;
    std::string dok;
    if (!pr::daj_d_kauc(dok)) {
        note.close();
        tk::kom3(Value::array({Value("Brak zdefiniowanych w systemie dokumento`w kaucyjnych."),
                               Value("Przejdz` do modul`u BRELSTAN i zdefiniuj dokument"),
                               Value("o znaczeniu fiskalnym: \"kaucja\".")}),
                 0, 0, 4);
        return false;
    }
    mv::assign("_dokument", Value(dok));
    sales::TymczasScope work_table;
    if (!sales::przep_tymczas(Value(), Value(), Value(), Value(),
                              Value(std::filesystem::exists("DEBUG"))))
        return false;
    suite::getsetptu_set(Value("ALL"), 3, 0);
    mv::assign("new_stawki", suite::allnettovat_get());
    suite::reset_szabl();
    if (mv::num("sp_j_data") == 1) documents::dziendata(Value(false));
    // The header's further dates go with the document date.
    for (const char* n : {"_data_obow", "_data_kont", "_data_zakl"})
        mv::assign(n, mv::value("_data_dok"));
    note.close();
    tk::_rozwin(2, 0, 0, term::maxrow() - 2, term::maxcol(),
                text::_p("Obro`t opakowaniami dla drukarki fiskalnej"), Value(32));
    term::devpos(0, 0);
    term::devout(" NOWY   ", term::k_set_kolor(0, Value(32), 11));
    db::areas().select_area(pr::open_area("tymczas").number());
    const Value ctrl_w = term::setkey(term::K_CTRL_W, pr_block([] { return Value(); }));
    const bool header = o_edit_nagl(true);
    term::setkey(term::K_CTRL_W, ctrl_w);
    if (header) {
        mv::assign("ps_opak_zw", Value(static_cast<double>(packaging::co_opakpow())));
        fs::raport(6006, mv::text("_dokument") + "  Nr " + alltrim(mv::text("text_dowodu")) +
                             " | Data dok.:" + dtoc(mv::value("_data_dok").date()));
        const Value old_set = term::k_set_zestaw(Value(35));
        const int top = 8, left_col = 2, bottom = term::maxrow() - 8,
                  right_col = term::maxcol() - 2;
        tk::_rozwin(1, top - 1, left_col - 1, bottom + 1, right_col + 1, {}, Value(35));
        tk::_rozwin(1, bottom + 2, left_col - 1, term::maxrow() - 3, right_col + 1, {}, Value(38));
        // The goods list offered while the lines are edited shows the goods in stock only when
        // the parameter asks it; the switch is the caller's again afterwards.
        const Value flt = goods::s_flt_plus(mv::value("sp_st_plus"));
        ed_fakt(top, left_col, bottom, right_col);
        goods::s_flt_plus(flt);
        term::k_set_zestaw(old_set);
    }
    if (czy_parag) odn_fisk = mv::value("_odnosnik");
    return mv::log("byl_zapis");
}

}  // namespace fiscal

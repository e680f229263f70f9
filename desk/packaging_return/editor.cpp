// FISKOPAK: the packaging-return receipt editor started by the receipt issue. It declares the
// sales editor's variables for one new deposit document, opens its tables and work table, reads
// the header (kind, date, number, price mode), lets the operator enter packaging lines and ends
// in the save or the cancellation; the reference of a saved document goes back to the caller,
// which prints it as the fiscal receipt.
#include <algorithm>
#include <filesystem>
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
#include "sales/items/goods_reader.h"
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
        {"__uwagi", Value(std::string(50, ' '))},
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
        term::clear_keyboard();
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

// The browse's columns the line editors tell apart.
constexpr int kQuantityColumn = 5, kPriceColumn = 6, kDiscountColumn = 8, kDiscountPriceColumn = 9,
              kVatColumn = 11;

std::string quantity_picture() {
    const int d = static_cast<int>(mv::num("sp_ilosc"));
    return d >= 1 ? "9 999 999." + std::string(static_cast<size_t>(d), '9') : "9 999 999";
}

// ED_POZ: the goods, quantity and price of the current line in a small form. A new line left
// without goods is removed. True when the line stands. A key typed on the browse starts the
// read of an existing line's quantity (field 1) or price (field 2) with that key.
bool ed_poz(bool nowa, int first_key = 0, int start_field = 1) {
    db::WorkArea& t = pr::open_area("tymczas");
    db::areas().select_area(t.number());
    const Value old_set = term::k_set_zestaw(Value(38));
    tk::WindowGuard window(
        tk::_rozwin(-2, 9, 10, 15, 70, text::_p("Pozycja dokumentu"), Value(38)));
    Value kod(padr(db::field_text(t, "material"), 13));
    Value il(db::field_num(t, "ilosc"), 13, 3), cena(db::field_num(t, "cena_sp"), 13, 2);
    double old_il = db::field_num(t, "ilosc");
    pr_say(11, 12, "Opakowanie:");
    pr_say(12, 12, "Ilos`c`    :");
    pr_say(13, 12, "Cena       :");
    tk::GetList form;
    if (nowa) form.push_back(tk::Get::ref(11, 25, kod, "material", "@!"));
    form.push_back(tk::Get::ref(12, 25, il, "ilosc", quantity_picture()));
    form.push_back(tk::Get::ref(13, 25, cena, "cena_sp", "9 999 999 999.99"));
    if (nowa)
        form[0]->valid([&](tk::Get&) {
            if (alltrim(kod.str()).empty()) return true;
            if (!pr::ok_opak(padr(kod.str(), 13))) return false;
            if (t.recno() == 0 || alltrim(db::field_text(t, "material")).empty()) return true;
            pr::value_line(2);
            kod = Value(db::field_text(t, "material"));
            cena = Value(db::field_num(t, "cena_sp"), 13, 2);
            term::devpos(11, 40);
            term::devout(left(db::field_text(t, "nazwa_mat"), 28));
            return true;
        });
    form[nowa ? 1 : 0]->valid([&](tk::Get&) {
        if (alltrim(db::field_text(t, "material")).empty()) return true;
        db::put_field(t, "ilosc", il);
        if (!pr::s_ok_ilosc(old_il, false)) {
            db::put_field(t, "ilosc", Value(old_il));
            return false;
        }
        il = Value(db::field_num(t, "ilosc"), 13, 3);
        old_il = il.as_num();
        pr::value_line(5);
        return true;
    });
    // The sale price is the operator's to change only with the price right, and passes the
    // line price check (a negative price would turn a payout into a sale).
    const bool price_right = suite::spr_upraw("0412", "f");
    form[nowa ? 2 : 1]->when([price_right](tk::Get&) { return price_right; });
    form[nowa ? 2 : 1]->valid([&](tk::Get&) {
        if (alltrim(db::field_text(t, "material")).empty()) return true;
        const Value before = db::field_value(t, "cena_sp");
        if (cena.as_num() == before.as_num()) return true;  // walked over, not edited
        db::put_field(t, "cena_sp", cena);
        if (!sales::_ok_cena(1)) {
            db::put_field(t, "cena_sp", before);
            return false;
        }
        pr::value_line(6);
        return true;
    });
    if (!nowa && start_field == 2 && !price_right) {
        suite::spr_upraw("0412", "f", "Edycja ceny sprzedax`y");
        term::k_set_zestaw(old_set);
        return true;
    }
    tk::statline("Enter-Potwierdzenie,F2-Lista opakowan`,Esc-Rezygnacja");
    const Value f2 = term::setkey(term::K_F2, pr_block([&] {
                                      tk::GetPtr g = tk::getactive();
                                      if (g && g->name() == "material") {
                                          g->var_put(Value("???"));
                                          g->update_buffer();
                                          g->display(true);
                                          term::push_key(term::K_ENTER);
                                      }
                                      return Value();
                                  }));
    // With a scale, Ctrl+Q reads the quantity from it into the quantity field.
    const bool scale = mv::num("sp_axiscom") != 0;
    Value ctrl_q;
    if (scale)
        ctrl_q = term::setkey(term::K_CTRL_Q, pr_block([] {
                                  tk::GetPtr g = tk::getactive();
                                  if (g && upper_ascii(g->name()) == "ILOSC") ::devices::il_z_wagi();
                                  return Value();
                              }));
    if (first_key != 0) term::push_key(first_key);
    tk::myread(form, Value(), {term::K_F2, term::K_CTRL_Q}, nowa ? 1 : start_field);
    term::setkey(term::K_F2, f2);
    if (scale) term::setkey(term::K_CTRL_Q, ctrl_q);
    window.close();
    term::k_set_zestaw(old_set);
    pr::sum_lines();
    if (t.eof() || t.recno() == 0) return false;
    if (alltrim(db::field_text(t, "material")).empty() ||
        (db::field_num(t, "ilosc") == 0 && nowa)) {
        // An abandoned new line (nothing of it was booked).
        t.delete_record();
        t.table().flush_record();
        pr::sum_lines();
        return false;
    }
    return true;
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

// The discount, the price after discount and the VAT rate of the current line, each edited in
// one field over its cell of the browse and checked by the line rules; the line is computed
// again after the field (also when it is left with Esc). A cell the operator may not change is
// refused as the line editor refuses it: for want of the price or discount right, a price after
// discount where the line has a discount percent, a line without goods, discounts locked.
void ed_cell(tk::TBrowse& b, int col, int first_key) {
    db::WorkArea& t = pr::open_area("tymczas");
    db::areas().select_area(t.number());
    if (col == kDiscountPriceColumn && !suite::spr_upraw("0412", "f", "Edycja ceny sprzedax`y"))
        return;
    if (col == kDiscountColumn && !suite::spr_upraw("052", "f", "Edycja bonifikaty")) return;
    if (col == kDiscountPriceColumn && db::field_num(t, "bon_proc") > 0) {
        tk::kom3(Value::array({Value("Wprowadzenie bonifikaty kwotowej dla pozycji niemox`liwe !"),
                               Value("Wprowadzono jux` bonifikate` procentowa`.")}),
                 0, 0, 3);
        return;
    }
    if (t.eof() || alltrim(db::field_text(t, "material")).empty()) {
        tk::kom3(Value("Pole \"Towar\" musi byc` wypel`nione !"), 0, 0, 3);
        return;
    }
    if (mv::log("sp_bon") && col != kVatColumn) {
        tk::kom3(Value::array({Value("Edycja bonifikaty indywidualnej zablokowana"),
                               Value("poprzez odpowiednie ustawienie parametru !")}),
                 0, 0, 3);
        return;
    }
    old_values();
    b.force_stable();
    const int row = std::min(b.cursor_screen_row(), 19);
    int column = b.column_screen_col(col);
    if (column < 0) column = b.n_left;
    auto cell = [&t, row, column](const char* field, const char* picture) {
        return std::make_shared<tk::Get>(
            row, column, [&t, field] { return db::field_value(t, field); },
            [&t, field](const Value& v) { db::put_field(t, field, v); },
            "TYMCZAS->" + upper_ascii(field), picture);
    };
    const Value old_set = term::k_set_zestaw(Value(38));
    tk::GetPtr g;
    Value st_vat;
    if (col == kDiscountColumn) {
        const double old_pole = db::field_num(t, "bon_proc");
        g = cell("bon_proc", "999.99");
        g->valid([old_pole](tk::Get&) { return sales::ok_bon(1, old_pole); });
    } else if (col == kDiscountPriceColumn) {
        const double old_pole = db::field_num(t, "cena_pobon");
        g = cell("cena_pobon", "9 999 999 999.99");
        g->valid([old_pole](tk::Get&) { return sales::_ok_cena(2, old_pole); });
    } else {
        st_vat = Value(padr(suite::getopsptu(db::field_value(t, "vat_symbol")), 10));
        g = tk::Get::ref(row, column, st_vat, "ST_VAT", "XXXXXXXXXX");
        g->valid([](tk::Get&) { return sales::ok_kor_vat(); });
    }
    // F2 in the rate field: the rate list; the field keeps the picked rate's symbol.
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
    if (first_key != 0) term::push_key(first_key);
    tk::GetList form{g};
    tk::myread(form, Value(), {term::K_F2});
    term::setkey(term::K_F2, f2);
    term::k_set_zestaw(old_set);
    pr::value_line(col);
    pr::sum_lines();
}

// A code read from the scanner: the goods go onto the line of the same goods (sp_cz_dop), the
// only blank line or a new one. False when the key began no scan.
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
        const bool same = mv::log("sp_cz_dop") && documents::towwtym(mat, mag);
        bool line = true;
        if (!same && !(documents::moj_eof() == 1 && sales::pusty_tymr1())) line = db::_appe_blan();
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

// The columns edited in a field over their cell: the discount, the price after discount and,
// with a VAT register, the rate.
bool cell_of(int col) {
    return col == kDiscountColumn || col == kDiscountPriceColumn ||
           (col == kVatColumn && mv::log("p_vat"));
}

// A cell of the current line that may not be edited: the ordinal, the warehouse, the unit and
// the computed values, the goods of a line that has them, the price without the price right;
// a line without goods is to get them first. True when refused (any message shown).
bool refused(db::WorkArea& t, int col) {
    const bool fuel = mv::log("sp_paliwa"), vat = mv::log("p_vat");
    if (col == 1) return true;
    if (col == kPriceColumn && !suite::spr_upraw("0412", "f", "Edycja ceny sprzedax`y"))
        return true;
    const bool no_goods = alltrim(db::field_text(t, "material")).empty();
    if (col > 2 && no_goods) {
        tk::kom3(Value("Pole \"Towar\" musi byc` wypel`nione !"), 0, 0, 3);
        term::push_key(term::K_CTRL_HOME);
        return true;
    }
    if (col == 7 || (col == 10 && (vat || !fuel)) || (col == 12 && vat) ||
        (col == 13 && vat && !fuel) || (col == 2 && !no_goods) || col == 3 || col == 4)
        return true;
    return false;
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
    col("Lp.", [&t, &lines] {
        if (t.eof()) return Value("   ");
        const auto it = std::find(lines.begin(), lines.end(), t.recno());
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
    bool first = true;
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
        int key;
        bool asked = false;
        if (first && stable && lines.empty()) {
            key = term::K_INS;
            asked = true;
        } else {
            key = term::e_inkey(0);
            if (tk::ifdelfresh(*b)) continue;
        }
        first = false;
        if (scanned_code(*b)) continue;
        // Without lines a key starts the first one, but for the scanner's warehouse, the column
        // moves and the keys that end the document.
        const bool starts_line =
            lines.empty() && key != term::K_CTRL_Z && key != term::K_RIGHT &&
            key != term::K_LEFT && key != term::K_HOME && key != term::K_END &&
            key != term::K_ESC && key != term::K_CTRL_W && !tk::k_close(key);
        if (key == term::K_INS || starts_line ||
            (key == term::K_DOWN && (lines.empty() || t.eof() || t.recno() == lines.back()))) {
            if (key == term::K_INS && !asked && mv::num("p_query") > 1 &&
                !tk::decyzja(true, Value("Czy dodac` nowa` pozycje` ?")))
                continue;
            t.append_blank();
            t.table().flush_record();
            db::put_field(t, "magazyn", Value(1.0));
            ed_poz(true);
            tk::statline(text::_p(help));
            t.go_bottom();
            tk::after_added(*b);  // the new line under the earlier ones
            continue;
        }
        if (tk::obs_obiekt(key, *b) || column_keys(key, *b)) continue;
        if (line_keys(key, *b, kPriceColumn)) {
            tk::statline(text::_p(help));
            continue;
        }
        const int col = b->col_pos();
        const bool digit = key >= '0' && key <= '9';
        if ((digit || key == term::K_ENTER) && !t.eof() && !cell_of(col) && refused(t, col))
            continue;
        if (digit && !t.eof() && (col == kQuantityColumn || col == kPriceColumn)) {
            // A digit on the quantity or the price starts editing that field with it.
            ed_poz(false, key, col == kPriceColumn ? 2 : 1);
            tk::statline(text::_p(help));
            b->refresh_all();
            continue;
        }
        const bool cell = cell_of(col);
        if (cell && !t.eof() && (key == term::K_ENTER || (key >= '0' && key <= '9'))) {
            ed_cell(*b, col, key == term::K_ENTER ? 0 : key);
            tk::statline(text::_p(help));
            b->refresh_all();
            continue;
        }
        if (key == term::K_ENTER && !t.eof()) {
            // The goods of a line without goods, else its quantity or (on the price) its price.
            if (alltrim(db::field_text(t, "material")).empty())
                ed_poz(true);
            else
                ed_poz(false, 0, col == kPriceColumn ? 2 : 1);
            tk::statline(text::_p(help));
            b->refresh_all();
        } else if (key == term::K_DEL && !t.eof()) {
            if (tk::decyzja(false, Value("Czy skasowac` pozycje` ?"))) {
                sales::del_poz_sp(false, false);
                pr::sum_lines();
                b->refresh_all();
            }
        } else if (key == term::K_F6) {
            if (!o_edit_nagl(false)) return;
            tk::statline(text::_p(help));
            b->refresh_all();
        } else if (key == term::K_ESC || key == term::K_CTRL_W || tk::k_close(key)) {
            const int co = sales::_rzuc_menu(key == term::K_ESC ? 4 : 1, false);
            if (co == 1 || co == 2) {
                if (!pr::spr_pole(b.get())) {
                    b->refresh_all();
                    continue;
                }
                if (documents::moj_eof() == 0) continue;
                if (!discount_settled()) {
                    b->refresh_all();
                    continue;
                }
                if (pr::write_all()) return;
                db::areas().select_area(t.number());
                b->refresh_all();
            } else if (co == 4) {
                if (pr::anulowanko(false)) return;
            }
            tk::statline(text::_p(help));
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
        ed_fakt(top, left_col, bottom, right_col);
        term::k_set_zestaw(old_set);
    }
    if (czy_parag) odn_fisk = mv::value("_odnosnik");
    return mv::log("byl_zapis");
}

}  // namespace fiscal

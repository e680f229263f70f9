// The whole-document checks of a sales document before it is saved or recomputed as a whole
// (SPR_POLE), the choice of the document's VAT status for services not taxed in the country
// (WYB_STAT_V), and the transfer marks written into a saved header (PISZ_ZNACZNIKI). A refusal
// of SPR_POLE leaves TYMCZAS on the offending line with the browse's column on the field in
// error; success puts back the line that was current on entry.
#include <cmath>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "documents/prices_checks.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"
#include "sales/rules/rules.h"

using namespace platform;

namespace sales {

namespace {

constexpr double kSmallNet = 6.0;
const char* const kOtherServices = "S`wiadczenie usl`. innych nix` w art.100 ust.1 pkt 4 ust.  ";
const char* const kArt100Services = "S`wiadczenie usl`ug zgodnie z art. 100 ust.1 pkt. 4 ustawy";

bool refuse(const Value& text) {
    tk::kom3(text, 0, 0, 3);
    return false;
}

Value two(const std::string& a, const std::string& b) {
    return Value::array({Value(a), Value(b)});
}

// The browse's column set on the field in error (the quantity or price column).
void point_column(const Value& przeglad, int column) {
    int col = column;
    if (memvar::log("sp_paliwa")) col = memvar::log("p_vat") ? 14 : 11;
    if (!przeglad.is_object()) return;
    if (auto* browse = dynamic_cast<tk::TBrowse*>(przeglad.object().get()))
        browse->set_col_pos(col);
}

bool customer_pays_vat() {
    db::WorkArea* k = db::areas().find("kontrahe");
    return k && !k->eof() && db::field_value(*k, "czy_vat").as_log();
}

// The small net values at 7 % ("D") and 22 % ("C") on an invoice for a VAT payer; false when
// the operator wants to go back.
bool small_values_ok() {
    db::WorkArea* b = db::areas().find("baza_dok");
    const std::string ewid = b ? db::field_text(*b, "rodz_ewid") : std::string();
    if (!memvar::log("p_vat") || !customer_pays_vat() ||
        std::string_view("FV|WD|EX|NO|SW|ND|WT|IS|DN").find(ewid) == std::string_view::npos ||
        ewid.size() != 2 || memvar::num("_faktura") != 1)
        return true;
    db::WorkArea& t = *db::areas().find("tymczas");
    t.go_top();
    const double n7 = suite::getsetptu_get(Value("D"), 1).value_or(0);
    const double n22 = suite::getsetptu_get(Value("C"), 1).value_or(0);
    const bool c7 = n7 > 0 && n7<kSmallNet, c22 = n22> 0 && n22 < kSmallNet;
    const std::string limit = alltrim(str(kSmallNet, 10, 1));
    const bool only_these = e_round(n7 + n22, 2) == e_round(memvar::num("global_wart"), 2);
    if (c7 != c22 || (c7 && c22 && !only_these)) {
        const std::string st = c7 && c22 ? "7 % i 22 %" : c7 ? "7 %" : "22 %";
        if (tk::decyzja(true, Value("Czy chcesz zmienic` zawartos`c` dokumentu ?"), 0, 0,
                        Value::array({Value("Wartos`c` NETTO wg stawki " + st +
                                            " jest mniejsza nix` " + limit + " PLN.")})))
            return false;
    } else if (c7 && c22) {
        if (tk::decyzja(true, Value("Czy chcesz zmienic` rodzaj dokumentu ?"), 0, 0,
                        Value::array({Value("Wartos`ci NETTO wg stawek 7 % i 22 % sa` mniejsze "
                                            "nix` " +
                                            limit + " PLN.")}))) {
            memvar::assign("nie_pytaj", Value(true));
            term::push_key(-5);
            return false;
        }
    }
    return true;
}

}  // namespace

bool spr_pole(const Value& przeglad) {
    db::WorkArea* found = db::areas().find("tymczas");
    if (!found) throw RuntimeError("SPR_POLE", "the work table TYMCZAS is not open");
    db::WorkArea& t = *found;
    db::areas().select_area(t.number());
    const uint32_t akt_rekord = t.recno();
    memvar::assign("sa_zwol", Value(0.0, 5, 0));
    const double faktura = memvar::num("_faktura");
    const bool fakt = memvar::log("czy_fakt"), parag = memvar::log("czy_parag");
    const Value* kraj = memvar::find("os_panstwo");
    const bool oss = kraj && kraj->is_char() && !alltrim(kraj->str()).empty();
    bool jest_np = false;
    for (t.go_top(); !t.eof(); t.skip(1)) {
        const std::string nr = std::to_string(db::cmx_key_no(t));
        const std::string symbol = db::field_text(t, "vat_symbol");
        const double ilosc = db::field_num(t, "ilosc");
        if (symbol == "A" && fakt)
            return refuse(
                two("Na fakture` nie mox`na wprowadzac` towaru", "o nieokres`lonej stawce VAT !"));
        if (symbol == "A" && parag)
            return refuse(
                two("Na paragon nie mox`na wprowadzac` towaru", "o nieokres`lonej stawce VAT !"));
        if (ilosc == 0 && faktura != 15) {
            point_column(przeglad, 5);
            return refuse(Value("W pozycji nr " + nr + " pole ILOS`C` jest puste !"));
        }
        if (ilosc < 0) {
            point_column(przeglad, 5);
            return refuse(
                Value("W pozycji nr " + nr + " pole ILOS`C` ma wartos`c` mniejsza` od zera !"));
        }
        if (db::field_num(t, "cena_sp") == 0 && (fakt || parag)) {
            point_column(przeglad, 6);
            return refuse(Value("Nie wypel`niono pola CENA w pozycji nr " + nr + " !"));
        }
        const double cena_sp = db::field_num(t, "cena_sp");
        const Value pobon = db::field_value(t, "cena_pobon");
        const bool brutto = !memvar::log("_czy_vat");
        if (memvar::num("sp_speqzak") > 1 && faktura != 11) {
            const Value odn = memvar::log("czy_edycja") ? memvar::value("_odnosnik") : Value();
            if (!documents::sp_eq_maxzak(cena_sp, pobon, brutto, true, {}, {}, {}, odn))
                return false;
        }
        if (memvar::num("sp_speqmin") > 1 && faktura != 11 &&
            !documents::sp_eq_minsp(cena_sp, pobon, brutto, true))
            return false;
        if (symbol == "B") memvar::assign("sa_zwol", Value(memvar::num("sa_zwol") + 1, 5, 0));
        if (oss && db::field_num(t, "id_st_oss") == 0)
            return refuse(Value("W pozycji nr " + nr + " nie zdefiniowano stawki VAT!"));
        if (symbol == "K" || symbol == "P" || symbol == "Q") jest_np = true;
    }
    if (!small_values_ok()) return false;
    t.go_to(akt_rekord);
    if (jest_np) {
        db::WorkArea* d = db::areas().find("dokument");
        if (d) {
            db::KeepArea keep(d, db::KeepArea::kOrderRecord);
            d->set_order(1);
            if (d->seek(Value(suite::branch_key() + memvar::text("_dokument")))) wyb_stat_v();
        }
        db::areas().select_area(t.number());
    }
    return true;
}

bool wyb_stat_v() {
    const Value colours = term::k_set_zestaw(Value(38));
    Value choice(memvar::num("_status_vat") == 7 ? 2.0 : 1.0, 1, 0);
    const int top = 9, left = 8, fields = 1;
    const Value window =
        tk::_rozwin(-2, top, left, top + fields + 3, 79 - left, "Wybierz status dokumentu");
    term::put_text(11, 11, text::_p("Status dokumentu:"), term::standard_attr());
    const Value status = tk::savestatline();
    tk::statline(std::string("F2-Lista,") + char(24) + char(25) + "-Wybo`r pozycji," + char(27) +
                 char(26) + "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
    const Value texts = Value::array({Value(kOtherServices), Value(kArt100Services)});
    int field = 1;
    do {
        tk::wybor_op(12, 13, choice, texts);
    } while (!tk::inc_opcje(field, fields, 3));
    tk::reststatline(status);
    tk::zwin(window);
    if (term::lastkey() != 27)
        memvar::assign("_status_vat", Value(choice.as_num(1) == 2 ? 7.0 : 4.0, 2, 0));
    term::k_set_zestaw(colours);
    return true;
}

void pisz_znaczniki(const Value& tab_znacz) {
    auto el = [&](size_t i) {
        return tab_znacz.is_array() && tab_znacz.arr().size() >= i ? tab_znacz.at(i) : Value();
    };
    const bool lp = el(1).as_num(0) != 0, rozrach = el(2).as_log(false);
    const bool do_vat = el(3).as_num(0) != 0, do_fk = el(4).as_num(0) != 0,
               do_kasy = el(5).as_num(0) != 0;
    if (!lp && !rozrach && !do_vat && !do_fk && !do_kasy) return;
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) throw RuntimeError("PISZ_ZNACZNIKI", "the headers table NAGLOWEK is not open");
    db::AreaGuard g(n->number());
    for (;;) {
        if (db::_rec_lock()) {
            if (lp) db::put_field(*n, "lp", el(1));
            if (rozrach) db::put_field(*n, "rozrach", Value(true));
            if (do_vat) db::put_field(*n, "do_vat", el(3));
            if (do_fk) db::put_field(*n, "do_fk", el(4));
            if (do_kasy) db::put_field(*n, "do_kasy", el(5));
            // The marks stand for postings already on the disk, and the save that writes them
            // ends with them: forced before it does (a loss of power would else leave the
            // postings with a header saying none of them is made, and the document posted
            // twice by the next save).
            n->table().flush(true);
            db::_db_unlock(0);
            return;
        }
        if (!tk::decyzja(true, Value("Czy powto`rzyc` operacje` blokowania rekordu ?"), 0, 0,
                         Value::array({Value("Nie zablokowanie rekordu bazy \"NAGLOWEK\" "
                                             "spowoduje brak zaznaczenia"),
                                       Value("faktu dokonania przesyl`u. Mox`e to spowodowac` "
                                             "niepoprawna` prace` programu !")})))
            return;
    }
}

Value header_marks(const std::string& odnosnik) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return Value();
    db::KeepArea keep(n, db::KeepArea::kOrderRecord);
    n->set_order(3);
    if (!n->seek(Value(suite::przeds() + suite::zaklad() + odnosnik))) return Value();
    return Value::array({db::field_value(*n, "lp"), db::field_value(*n, "rozrach"),
                         db::field_value(*n, "do_vat"), db::field_value(*n, "do_fk"),
                         db::field_value(*n, "do_kasy")});
}

namespace {
// A posting mark that says its posting is made: a logical true or a number not 0.
bool mark_set(const Value& v) {
    return v.is_log() ? v.log() : v.as_num(0) != 0;
}
}  // namespace

void keep_marks(Value& tab_znacz, const Value& stored) {
    if (!tab_znacz.is_array() || !stored.is_array()) return;
    Array& marks = tab_znacz.arr();
    const Array& kept = stored.arr();
    for (size_t i = 0; i < marks.size() && i < kept.size(); ++i)
        if (!marks[i].is_nil() && !mark_set(marks[i]) && mark_set(kept[i])) marks[i] = kept[i];
}

void carry_marks(db::WorkArea& jn, const Value& stored) {
    if (!stored.is_array()) return;
    static const char* const kMarks[] = {"lp", "rozrach", "do_vat", "do_fk", "do_kasy"};
    const Array& kept = stored.arr();
    // A mark not set leaves the journal's field as a new header has it.
    for (size_t i = 0; i < kept.size() && i < std::size(kMarks); ++i)
        if (!kept[i].is_nil() && mark_set(kept[i]) && jn.field_index(kMarks[i]) >= 0)
            db::put_field(jn, kMarks[i], kept[i]);
}

namespace {
// The fields of the saved document's header written under a posting's undo, forced by its
// commit with the posting's records.
void mark_header(suite::PostingUndo& undo, const std::function<void(db::WorkArea&)>& put) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return;
    db::KeepArea keep(n, db::KeepArea::kOrderRecord);
    n->set_order(3);
    if (!n->seek(Value(suite::przeds() + suite::zaklad() + memvar::text("_odnosnik")))) return;
    db::AreaGuard g(n->number());
    // The lock is retried as long as the operator asks; given up, the posting is not made
    // (its undo takes it back, and its failure is said): a posting standing without its mark is
    // one a statement would post again.
    if (!db::_rec_lock())
        throw RuntimeError("MARK", "Nagl`owek dokumentu jest zablokowany na innym stanowisku.");
    undo.before_change(*n);
    put(*n);
    n->table().flush_record();
    db::_db_unlock(0);
}
}  // namespace

void mark_payment(suite::PostingUndo& undo, const Date& paid_on, bool cash) {
    mark_header(undo, [&](db::WorkArea& n) {
        db::put_field(n, "data_zapl", Value(paid_on));
        if (cash) db::put_field(n, "do_kasy", Value(1));
    });
}

void mark_settlement(suite::PostingUndo& undo, bool in_settlements) {
    mark_header(undo, [&](db::WorkArea& n) {
        if (db::field_value(n, "rozrach").as_log(!in_settlements) != in_settlements)
            db::put_field(n, "rozrach", Value(in_settlements));
    });
}

bool settlement_left_under_other_data(std::string_view kier, std::string_view dokument,
                                      std::string_view numer, std::string_view kontrahent,
                                      const std::vector<double>& owed) {
    const std::string odnosnik = memvar::text("_odnosnik");
    const auto as_owed = [&] {
        const std::optional<double> posted = suite::posted_amount(kier, odnosnik, true);
        if (!posted) return true;
        for (double o : owed)
            if (std::fabs(*posted - o) < 0.005) return true;
        return false;
    };
    // What the operator kept under the document's old data stays his: only what its last save
    // posted tells whether it stands as its header owes.
    if (!suite::posted_under_other_data(kier, dokument, numer, kontrahent, odnosnik, true) &&
        as_owed())
        return false;
    try {
        suite::PostingUndo undo;
        mark_settlement(undo, false);
        undo.commit();
    } catch (const std::exception& ex) {
        tk::kom3(Value::array(
                     {Value("Nie zapisano znacznika rozrachunku !"), Value(tk::failure_text(ex))}),
                 0, 0, 3);
        return false;
    }
    return true;
}

namespace {
const expr::Registrar reg_spr_pole("SPR_POLE", [](expr::Args& a) { return Value(spr_pole(a[0])); });
const expr::Registrar reg_wyb_stat_v("WYB_STAT_V", [](expr::Args&) { return Value(wyb_stat_v()); });
const expr::Registrar reg_pisz_znaczniki("PISZ_ZNACZNIKI", [](expr::Args& a) {
    pisz_znaczniki(a[0]);
    return Value();
});
}  // namespace

}  // namespace sales

// The goods list's filter on STAN_MAG: its state in the private memory variables filt_o_mag
// (marked warehouses), filt_o_st (stock state), flt_m_oper (the operator's warehouses),
// flt_mag_tow, tekst_f, flt_fakt and the optional flt_m_fis (a fiscal device's warehouse),
// and the positive-stock switch of the whole run. ZROB_FILTR turns the state into a filter
// text, puts it on the table and brings the list's cursor back onto a record the filter lets
// through; NALOZ_FILTR is the dialog that changes the state.
//
// The filter texts name the memory variables, so their values at the moment a record is
// tested count. The main branch also narrows the scope of the current order to the enterprise
// and branch, so that records of other branches are never tested.
#include <algorithm>
#include <cctype>
#include <span>

#include "goods/goods.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {

namespace {

bool g_flt_plus = false;

constexpr const char* kPositive = "(grupa == 'u' .OR. typ_rec == 2 .OR. ilosc > 0)";
constexpr const char* kFiscal = "str( magazyn, 3) == flt_m_fis";

// The stock-state condition of a code; "" for 1 and codes outside 1 to 6.
std::string stock_condition(int code) {
    switch (code) {
        case 2:
            return "ilosc > 0";
        case 3:
            return "ilosc == 0";
        case 4:
            return "ilosc < 0";
        case 5:
            return "ilosc # 0";
        case 6:
            return "(grupa == 'u' .OR. ilosc > 0)";
        default:
            return "";
    }
}

bool fiscal_set() {
    const Value* v = memvar::find("flt_m_fis");
    return v && v->is_char() && !alltrim(v->str()).empty();
}

bool operator_restricted() {
    const std::string op = memvar::text("flt_m_oper");
    return !alltrim(op).empty() && op != "wszystkie";
}

void indicator(bool on) {
    tk::frame_top_text(0, 0, on ? "Filtr" : "     ", term::k_set_kolor(0, Value(32), 11), 0,
                       term::maxcol());
}

void set_filter(const std::string& text) {
    db::cmfilter(std::string_view(text));
}
void clear_filter() {
    db::cmfilter(std::string_view());
}

// One row of the list through the browse's own skip, which keeps to the records the list
// shows (the goods cards of the branch): a step of the table itself could stop on a lot
// between the cards or on a card of another branch. The number of rows moved.
long browse_skip(tk::TBrowse& b, long n) {
    Value arg(static_cast<double>(n));
    return static_cast<long>(expr::eval_block(b.skip_block, std::span<Value>(&arg, 1)).as_num(0));
}

// From a row the filter hides, to the next row it lets through, or to the last one when no
// later row passes.
void step_past_end(db::WorkArea& w, tk::TBrowse& b) {
    const uint32_t from = w.recno();
    // A skip that finds no later row either stays or has already stepped back past the hidden
    // row onto the one before it.
    if (browse_skip(b, 1) == 0 && w.recno() == from) browse_skip(b, -1);
}

// Brings the browse back onto a record the filter text lets through.
void reposition(tk::TBrowse& b, const std::string& text) {
    db::WorkArea& w = db::areas().current_or_throw("ZROB_FILTR");
    if (text.empty()) {
        b.refresh_all();
        return;
    }
    if (!w.eof() && !expr::eval_text(text).as_log()) step_past_end(w, b);
    const uint32_t r = w.recno();
    b.refresh_all();
    b.force_stable();
    if (w.recno() == r) return;
    while (w.recno() != r) {
        if (browse_skip(b, -1) == 0) break;
        b.up();
    }
    b.refresh_all();
}

void maybe_reposition(const Value& przeglad, const std::string& text) {
    if (tk::TBrowse* b = tk::as_browse(przeglad)) reposition(*b, text);
}

std::string append(const std::string& base, const std::string& joiner, const std::string& part) {
    return base.empty() ? part : base + joiner + part;
}

}  // namespace

namespace {

// A text constant of the expression language holding v: pieces in double quotes, a double
// quote of the value itself in single quotes, so that no value can end the constant early.
std::string text_constant(const std::string& v) {
    std::string out, piece;
    auto flush = [&] {
        if (!out.empty()) out += " + ";
        out += "\"" + piece + "\"";
        piece.clear();
    };
    for (char c : v) {
        if (c != '"') {
            piece += c;
            continue;
        }
        flush();
        out += " + '\"'";
    }
    flush();
    return out;
}

}  // namespace

std::string filter_standing_alone(const std::string& text) {
    std::string out = text;
    for (const char* name : {"flt_mag_tow", "flt_m_oper", "flt_m_fis"}) {
        const std::string n(name);
        const Value* v = memvar::find(n);
        if (!v || !v->is_char()) continue;
        const std::string constant = "(" + text_constant(v->str()) + ")";
        for (size_t at = out.find(n); at != std::string::npos; at = out.find(n, at)) {
            const bool whole =
                (at == 0 ||
                 !(std::isalnum(static_cast<unsigned char>(out[at - 1])) || out[at - 1] == '_')) &&
                (at + n.size() == out.size() ||
                 !(std::isalnum(static_cast<unsigned char>(out[at + n.size()])) ||
                   out[at + n.size()] == '_'));
            if (!whole) {
                at += n.size();
                continue;
            }
            out.replace(at, n.size(), constant);
            at += constant.size();
        }
    }
    return out;
}

std::string filter_warehouses(const std::string& filt_o_mag, const std::string& oper) {
    if (filt_o_mag == "wszystkie" || oper == "wszystkie" || oper.empty()) return filt_o_mag;
    std::string kept;
    for (size_t i = 0; i + 4 <= filt_o_mag.size(); i += 4) {
        const std::string piece = filt_o_mag.substr(i, 4);
        if (oper.find(piece) != std::string::npos) kept += piece;
    }
    return kept.empty() ? "wszystkie" : kept;
}

bool restore_saved_filter() {
    bool restored = false;
    for (const auto& [name, value] : read_memvars(fs::map_path(suite::filt_mem()))) {
        const std::string n = upper_ascii(name);
        if (n == "FILT_O_ST" && value.is_num()) {
            memvar::assign("filt_o_st", value);
            restored = true;
        } else if (n == "FILT_O_MAG" && value.is_char()) {
            memvar::assign("filt_o_mag", value);
            restored = true;
        }
    }
    return restored;
}

std::string recipe_mark(const std::string& skladniki, int typ_rec) {
    if (alltrim(skladniki).empty()) return std::string(22, ' ');
    switch (typ_rec) {
        case 2:
            return "Receptura (" + text::_p("sprzedax`)  ");
        case 1:
            return "Receptura (przyj.wew.)";
        case 3:
            return "Receptura (wyd.wew.)  ";
        default:
            return "Receptura ()" + std::string(10, ' ');
    }
}

bool s_flt_plus(const Value& flag) {
    const bool old = g_flt_plus;
    if (flag.is_log()) g_flt_plus = flag.log();
    return old;
}

bool flt_plus() {
    return g_flt_plus;
}

std::string filter_of_limits() {
    std::string f;
    if (operator_restricted()) {
        f = "str( magazyn, 3 ) $ flt_m_oper";
        if (g_flt_plus) f += std::string(" .AND. ") + kPositive;
        if (fiscal_set()) f += std::string(" .and. ") + kFiscal;
    } else if (g_flt_plus) {
        f = kPositive;
        if (fiscal_set()) f += std::string(" .and. ") + kFiscal;
    } else if (fiscal_set()) {
        f = kFiscal;
    }
    return f;
}

bool zrob_filtr(bool czy_set, const Value& przeglad, bool filtr_z_mema) {
    db::WorkArea& w = db::areas().current_or_throw("ZROB_FILTR");
    const std::string filt_o_mag = memvar::text("filt_o_mag");
    const int filt_o_st = static_cast<int>(memvar::num("filt_o_st", 1));
    if (czy_set) {
        if (g_flt_plus) {
            clear_filter();
            // The warehouse comes from the operator's settings file: it stands in the filter
            // only as the number it must be, never as a text that could be read as code.
            const std::string mag = alltrim(filt_o_mag);
            const bool number = !mag.empty() && std::all_of(mag.begin(), mag.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c)) != 0;
            });
            if (!number && mag != "wszystkie")
                tk::kom3(Value::array({Value("Zapamie`tany filtr magazynu jest uszkodzony,"),
                                       Value("nie jest numerem magazynu:"),
                                       Value("\"" + mag.substr(0, 60) + "\"")}),
                         0, 0, 3);
            const std::string positive = "( grupa == 'u' .OR. typ_rec == 2 .OR. ilosc > 0 )";
            const std::string f =
                number ? "magazyn = " + filt_o_mag + " .AND. " + positive : positive;
            memvar::assign("flt_fakt", Value(f));
            set_filter(f);
        }
        maybe_reposition(przeglad, memvar::text("flt_fakt"));
        indicator(true);
        return true;
    }
    if ((filtr_z_mema && filt_o_mag != "wszystkie" && !filt_o_mag.empty()) || filt_o_st != 1) {
        tk::WindowGuard note(tk::kom4(Value("filtrowanie danych ...")));
        clear_filter();
        db::db_set_scope(w, 255, Value(text::_pl(suite::przeds() + suite::zaklad())));
        const std::string mag_tow = filter_warehouses(filt_o_mag, memvar::text("flt_m_oper"));
        memvar::assign("flt_mag_tow", Value(mag_tow));
        std::string t;
        const std::string cond = stock_condition(filt_o_st);
        if (mag_tow != "wszystkie") {
            t = "str( magazyn, 3 ) $ flt_mag_tow";
            if (!cond.empty()) t += " .AND. " + cond;
        } else {
            t = cond;
        }
        if (operator_restricted()) t = append(t, ".and. ", "str( magazyn, 3 ) $ flt_m_oper");
        if (g_flt_plus && filt_o_st != 6) t = append(t, " .AND. ", kPositive);
        if (fiscal_set()) t = append(t, " .and. ", kFiscal);
        memvar::assign("tekst_f", Value(t));
        set_filter(t);
        note.close();
        if (tk::as_browse(przeglad))
            maybe_reposition(przeglad, t);
        else
            w.go_top();
        indicator(true);
        return true;
    }
    const std::string f = filter_of_limits();
    if (!f.empty()) {
        clear_filter();
        memvar::assign("flt_fakt", Value(f));
        set_filter(f);
        maybe_reposition(przeglad, f);
        indicator(true);
        return true;
    }
    clear_filter();
    db::db_set_scope(w, 255, Value());
    if (tk::TBrowse* b = tk::as_browse(przeglad)) b->refresh_all();
    indicator(false);
    return true;
}

namespace {

// The warehouse marking of the dialog, limited to the operator's warehouses.
void mark_warehouses() {
    db::WorkArea* mag = db::areas().find("id_magaz");
    const std::string oper = memvar::text("flt_m_oper");
    std::string old_filter;
    if (mag && !oper.empty()) {
        db::AreaGuard g(mag->number());
        old_filter = mag->filter_text();
        memvar::assign("filt_mag", Value("str( id_magaz->magazyn, 3, 0 ) $ flt_m_oper"));
        mag->set_filter("str( id_magaz->magazyn, 3, 0 ) $ flt_m_oper");
    }
    memvar::assign("filt_o_mag", Value(suite::wyb_mag_oznacz()));
    if (mag) {
        db::AreaGuard g(mag->number());
        mag->set_filter("");
    }
}

}  // namespace

bool naloz_filtr(bool only_mag, const Value& przeglad) {
    memvar::PrivateScope scope;
    scope.declare("filt_mag", Value(""));
    const int area = db::areas().current_area();
    if (only_mag) {
        mark_warehouses();
        if (memvar::text("filt_o_mag") != "wszystkie")
            memvar::assign("filt_o_mag", Value(memvar::text("filt_o_mag") + "|"));
    } else {
        int item = 1;
        for (;;) {
            Value kept;
            tk::MenuOptions o;
            o.title = text::_p(" Wskax` warunki ");
            o.current = item;
            o.keep = &kept;
            const int chosen = tk::menu({"        Magazyn        ", "   Stany magazynowe    "}, o);
            if (chosen == 0) {
                tk::zwin(kept);
                break;
            }
            item = chosen;
            if (chosen == 1) {
                mark_warehouses();
            } else {
                tk::MenuOptions s;
                s.left = 50;
                s.current = static_cast<int>(memvar::num("filt_o_st", 1));
                const int st = tk::menu({" Wszystkie         ", " Dodatnie          ",
                                         " Zerowe            ", " Ujemne            ",
                                         " Niezerowe         ", text::_p(" Usl`ugi + dodatnie ")},
                                        s);
                memvar::assign("filt_o_st", Value(st == 0 ? 1 : st));
            }
            tk::zwin(kept);
        }
    }
    db::areas().select_area(area);
    zrob_filtr(false, przeglad);
    return true;
}

const expr::Registrar reg_zrob_filtr("ZROB_FILTR", [](expr::Args& a) {
    return Value(zrob_filtr(a[0].as_log(false), a[1], a[2].is_log() ? a[2].log() : true));
});
const expr::Registrar reg_naloz_filtr("NALOZ_FILTR", [](expr::Args& a) {
    return Value(naloz_filtr(a[0].as_log(false), a[1]));
});
const expr::Registrar reg_s_flt_plus("S_FLT_PLUS",
                                     [](expr::Args& a) { return Value(s_flt_plus(a[0])); });
const expr::Registrar reg_flt_plus("FLT_PLUS", [](expr::Args&) { return Value(flt_plus()); });

}  // namespace goods

// The item browse of a sales document (ED_FAKT): the browse over TYMCZAS in the columns the
// driver's tables describe, and the key loop that hands each key first to the browse's
// navigation and then to the key cases in their fixed order; the first case that applies wins.
//
// A pass reads at most one key; the flags return2, return3, nowa_poz and wejscie make the next
// pass handle the previous key again without waiting. Moving and editing touch only the rows
// shown: the browse reads the rows of its window, a changed line ends with AFTER, and the VAT
// totals follow the changed line through tab_fast.
#include <array>
#include <cmath>

#include "documents/documents.h"
#include "documents/item_services.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/operators.h"
#include "platform/suite/rate_services.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/table_messages.h"
#include "sales/items/editor.h"
#include "sales/items/items.h"
#include "sales/items/others.h"

using namespace platform;
using platform::expr::make_block;
using platform::text::_p;

namespace sales {
namespace items {

bool flag(std::string_view name) {
    return memvar::log(name);
}
double num(std::string_view name) {
    return memvar::num(name);
}
std::string text(std::string_view name) {
    return memvar::text(name);
}
void set(std::string_view name, Value v) {
    memvar::assign(name, std::move(v));
}
bool mirror() {
    return memvar::type_of("aLustrzane") == 'A';
}
int kind() {
    return static_cast<int>(memvar::num("_faktura"));
}
int lines() {
    return static_cast<int>(documents::moj_eof());
}
int goods_lines() {
    db::WorkArea& t = tymczas();
    db::KeepArea keep(&t, db::KeepArea::kRecord);
    int n = 0;
    for (t.go_top(); !t.eof(); t.skip())
        if (!t.table().deleted() && !alltrim(db::field_text(t, "material")).empty()) ++n;
    return n;
}
db::WorkArea& tymczas() {
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) throw RuntimeError("ED_FAKT", "the work table TYMCZAS is not open");
    return *t;
}
void select_tymczas() {
    db::areas().select_area(tymczas().number());
}
bool has_goods() {
    db::WorkArea& t = tymczas();
    return !t.eof() && !alltrim(db::field_text(t, "material")).empty();
}
void forget_goods() {
    set("zn_Mat", Value());
    set("zn_Mag", Value());
    set("nCena", Value());
}
bool oss() {
    const Value* v = memvar::find("os_panstwo");
    return v && v->is_char() && !alltrim(v->str()).empty();
}
void record_line() {
    db::WorkArea& t = tymczas();
    Value& fast = memvar::get("tab_fast");
    if (!fast.is_array()) fast = Value::array({Value(0), Value(0), Value(""), Value(0)});
    Array& a = fast.arr();
    a.resize(4);
    a[0] = db::field_value(t, "wartosc_p");
    a[1] = db::field_value(t, "kw_podatku");
    if (oss()) {
        a[2] = db::field_value(t, "id_st_oss");
        a[3] = Value(db::field_text(t, "grupa") == "u" ? "U" : "D");
    } else {
        a[2] = db::field_value(t, "vat_symbol");
    }
}
std::string totals_kind() {
    const int k = kind();
    if (k >= 12) return "sp_kor";
    if ((k == 2 || k == 4) && !flag("czy_kasa") && !flag("czy_parag")) return "sp_sn";
    return "sp";
}
bool right_granted(const char* code, const char* operation) {
    return suite::spr_upraw(code, "f", operation);  // a refusal names the operation
}
void to_goods_column(tk::TBrowse& b) {
    const int num_pol = b.col_pos();
    set("num_pol", Value(num_pol));
    if (num_pol > 1)
        for (int i = 0; i < num_pol - 2; ++i) b.left();
    else
        b.right();
}
void after_line_edit(Editor& e) {
    const int last = term::lastkey();
    if (last == term::K_DOWN || last == term::K_PGDN) {
        e.nowa_poz = true;
        e.key = last;
    } else if (e.lPrzesuwaj) {
        gdzie_(*e.przeglad);
    }
}

Value& tab_tymczas() {
    static Value list = Value::array();
    return list;
}
bool& czy_sum() {
    static bool sum = false;
    return sum;
}

namespace {

// A column whose value is formatted with the driver's picture of its column number.
tk::TBColumnPtr column(std::string heading, int n, std::function<Value()> value) {
    const std::string picture = tab2(Value(n)).as_str();
    return tk::tbcolumn(std::move(heading), [value = std::move(value), picture] {
        return Value(transform(value(), picture));
    });
}

Value field(const char* name) {
    return db::field_value(tymczas(), name);
}

tk::TBrowsePtr build_browse(Editor& e, int x1, int y1, int x2, int y2) {
    auto b = tk::tbrowsedb(x1, y1, x2, y2);
    b->head_sep = "\xC2\xC4";
    b->col_sep = "\xB3 ";
    b->colour_spec = term::set_colours(35, {1, 3, 7, 13, 15, 17});
    const bool p_vat = flag("p_vat");
    b->add_column(column("Lp.", 1, [] { return Value(l_p(), 3, 0); }));
    b->add_column(column(_p("Towar"), 2, [] { return field("material"); }));
    b->add_column(column("M", 3, [] { return field("magazyn"); }));
    b->add_column(column("Jm", 4, [] { return Value(suite::jm_nazwa(field("jm"))); }));
    b->add_column(column(_p("Ilos`c`"), 5, [] { return field("ilosc"); }));
    b->add_column(column("Cena", 6, [] { return field("cena_sp"); }));
    b->add_column(column(_p("Wartos`c` bez bon."), 7, [] { return field("wart_obl"); }));
    b->add_column(column("% bon.", 8, [] { return field("bon_proc"); }));
    b->add_column(column("Cena po bonifik.", 9, [] { return field("cena_pobon"); }));
    b->add_column(column(p_vat ? std::string("Wart.NETTO") : _p("Wartos`c`"), 10,
                         [] { return field("wartosc_p"); }));
    int n = 10;
    if (p_vat) {
        b->add_column(column("VAT", 11, [] {
            // An OSS line's rate is a position of the country's rates loaded for the document,
            // as the line's value computation reads it.
            return Value(suite::getopsptu(oss() ? suite::oss_rate_key(field("id_st_oss"))
                                                : field("vat_symbol")));
        }));
        b->add_column(column("Kw.podatku", 12, [] { return field("kw_podatku"); }));
        b->add_column(column("Wart.BRUTTO", 13, [] { return field("wart_brut"); }));
        n = 13;
    }
    e.kol_paliwa = p_vat ? 14 : 11;
    e.kol_dost = e.kol_paliwa;
    if (flag("sp_paliwa")) {
        ++n;
        b->add_column(column(_p("Ilos`c`"), n, [] { return field("ilosc"); }));
        ++e.kol_dost;
    }
    const Value* data_dost = memvar::find("_data_dost");
    const bool no_date =
        !data_dost || data_dost->is_nil() || (data_dost->is_date() && data_dost->date().empty());
    if (num("_dostawa") > 0 && no_date) {
        ++n;
        b->add_column(column(_p("Data dostawy"), n, [] { return field("data_dost"); }));
    }
    b->go_top_block = make_block([](std::span<Value>) {
        select_tymczas();
        tk::na_gore("");
        return Value();
    });
    b->go_bottom_block = make_block([](std::span<Value>) {
        select_tymczas();
        tk::na_dol("");
        return Value();
    });
    b->skip_block = make_block([](std::span<Value> a) {
        select_tymczas();
        const long n = a.empty() ? 1 : static_cast<long>(a[0].as_num());
        return Value(static_cast<double>(tk::do_rekordu(n, "")));
    });
    if (e.wejscie) b->set_col_pos(2);
    return b;
}

// The information line of the current item.
void information_line() {
    const int r = term::row(), c = term::col();
    db::WorkArea& t = tymczas();
    std::string line = "Naz. " + (t.eof() ? std::string() : db::field_text(t, "nazwa_mat"));
    if (flag("_wrk_ryczalt")) {
        const Value rate = t.eof() ? Value(0) : documents::ry_staw1(db::field_num(t, "ryczalt"), 0);
        line += "   " + str(rate.as_num(), 4, 1) + _p(" % ryczal`tu");
    } else {
        line += std::string(16, ' ');
    }
    tk::daj_wzorzec(Value(), Value(line));
    term::devpos(r, c);
    term::devout("");
}

// The key cases in their fixed order; the first that applies wins.
constexpr std::array<Case (*)(Editor&), 17> kCases = {
    line_keys, header_keys_1,     value_keys_1,  header_key_f4,    value_keys_2, header_keys_2,
    copy_keys, header_key_ctrl_t, document_keys, typed_and_del,    order_keys_1, line_data_keys_1,
    ins_key,   line_data_keys_2,  ctrl_p,        line_data_keys_3, end_keys};

// One case, with a routine that is not available reported to the operator instead of ending the
// editor: the document stays as it is on screen.
Case run_case(Case (*fn)(Editor&), Editor& e) {
    try {
        return fn(e);
    } catch (const RuntimeError& err) {
        tk::kom3(Value(tk::failure_text(err)), 0, 0, 3);
        select_tymczas();
        forget_goods();
        tk::after(*e.przeglad);
        return Case::Loop;
    }
}

}  // namespace

namespace {
bool write_document(const std::string& czy_przesyly, bool czy_dr_dok, const Value& wart_zal_ed) {
    return sales::write_all(Value(czy_przesyly), Value(czy_dr_dok), wart_zal_ed);
}
}  // namespace

Seam<bool(const std::string&, bool, const Value&)> save_document{&write_document};

}  // namespace items

bool ed_fakt(int x1, int y1, int x2, int y2) {
    using namespace items;
    memvar::PrivateScope scope;
    for (const char* name : {"_co_zrobic", "_ind"}) scope.declare(name);
    scope.declare("odswiezyc", Value(false));
    scope.declare("czy_przekroczony", Value(false));
    scope.declare("wroc_2", Value(false));
    scope.declare("_odn", Value(""));
    scope.declare("num_pol", Value(0));

    Editor e;
    const int k = kind();
    e.wejscie = k == 1 || k == 2 || k == 11;
    e.we_zal_1 = !flag("czy_edycja") && flag("f_zalicz") && num("rek_num") == 0;
    e.ost_ddost = Value(Date());
    const Value kolor = term::k_set_zestaw(Value(35));
    e.przeglad = build_browse(e, x1, y1, x2, y2);
    tk::TBrowse& b = *e.przeglad;
    // An empty new document opens its first line at once; the order for the rest opens on the
    // lines it was given, drawn, and waits for the operator's key.
    if (flag("czy_zam_wtorne") && flag("czy_zamowienie")) e.wejscie = false;

    while (!e.leave) {
        e.ten_klawisz = 9999;
        if (tk::dbstabilize(b)) information_line();
        set("_odn", Value(""));
        set("wroc_2", Value(false));
        set("czy_przekroczony", Value(false));
        set("odswiezyc", Value(false));
        set("tab_fast", Value::array({Value(0), Value(0), Value(""), Value(0)}));
        if (start_steps(e)) continue;
        if (!(e.wejscie || flag("return3") || flag("return2") || e.nowa_poz))
            e.key = term::e_inkey(0);
        e.wejscie = false;
        e.nowa_poz = false;
        if (tk::ifdelfresh(b)) continue;
        e.past_end = false;
        if (tk::obs_obiekt(e.key, b)) {
            // The move is carried out now: Down or PgDn on the last line leaves the browse past
            // the end, where a new line begins.
            b.force_stable();
            e.past_end = tymczas().eof() ||
                         ((e.key == term::K_DOWN || e.key == term::K_PGDN) && b.hit_bottom());
            if (!(e.past_end && flag("mozna_zmienic"))) continue;
        }
        if (scan_and_header(e)) continue;
        bool handled = false;
        for (auto fn : kCases) {
            if (run_case(fn, e) == Case::Loop) {
                handled = true;
                break;
            }
        }
        if (!handled) no_case(e);
    }
    forget_goods();
    term::k_set_zestaw(kolor);
    return true;
}

namespace {

const expr::Registrar reg_ed_fakt("ED_FAKT", [](expr::Args& a) {
    return Value(ed_fakt(static_cast<int>(a[0].as_num()), static_cast<int>(a[1].as_num()),
                         static_cast<int>(a[2].as_num()), static_cast<int>(a[3].as_num())));
});

}  // namespace
void record_line_values() {
    items::record_line();
}

}  // namespace sales

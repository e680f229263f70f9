// The summary of the customers' packaging balances (table sum_opak, filled by the report of
// packaging_balances.cpp): a browse window of its lines (DAJ_KONC_WYDRUK with the key callback
// ACH_OPAK), the printed statement on F6 (DR_SUM_OP), and the removal of the work table and its
// index when the window closes, so the next run starts from a new table.
//
// The statement's ruled lines are 110 characters: seven fields (7, 13, 3, 40, 13, 13, 13)
// edged by line characters, box-drawing characters of code page 852 or plain ones by p_graf.
// Its running numbers start from 1 in every print; it has no totals line.
#include <array>
#include <vector>

#include "customers/customers.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/dbedit.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace customers {

using namespace platform;

namespace {

constexpr int kWidths[7] = {7, 13, 3, 40, 13, 13, 13};

// The line characters: horizontal, vertical, then the corners and junctions from the top-left
// one row by row (top-left, top, top-right, left, cross, right, bottom-left, bottom,
// bottom-right).
struct LineChars {
    char h, v, tl, t, tr, l, x, r, bl, b, br;
};
LineChars line_chars(bool graphic) {
    if (graphic)
        return {'\xC4', '\xB3', '\xDA', '\xC2', '\xBF', '\xC3',
                '\xC5', '\xB4', '\xC0', '\xC1', '\xD9'};
    return {'-', '|', '/', '-', '\\', '|', '+', '|', '\\', '-', '/'};
}

std::string rule(const LineChars& c, char first, char between, char last) {
    std::string s(1, first);
    for (int i = 0; i < 7; ++i) {
        if (i) s += between;
        s += std::string(static_cast<size_t>(kWidths[i]), c.h);
    }
    return s + last;
}

// PADC: an odd blank goes to the right.
std::string centred(const std::string& text, int width) {
    if (static_cast<int>(text.size()) >= width) return text.substr(0, static_cast<size_t>(width));
    const size_t left_pad = static_cast<size_t>(width - static_cast<int>(text.size())) / 2;
    return padr(std::string(left_pad, ' ') + text, static_cast<size_t>(width));
}

// The goods name of a packaging code in a warehouse, blanks of the name's width without a card.
std::string goods_name(const std::string& code, double mag) {
    db::WorkArea* m = db::areas().find("stan_mag");
    if (!m) return std::string(40, ' ');
    const size_t width = static_cast<size_t>(db::field_width(*m, "nazwa_mat"));
    if (m->seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + code + str(mag, 3, 0)))))
        return db::field_text(*m, "nazwa_mat");
    return std::string(width, ' ');
}

}  // namespace

bool dr_sum_op() {
    const LineChars c = line_chars(memvar::log("p_graf", true));
    memvar::PrivateScope scope;
    for (const char* name : {"dev_ss", "dev_ll", "dev_lp", "dev_druk_lp"}) scope.declare(name);
    scope.declare("urzadzenie", Value(0));
    scope.declare("rap_file", Value(""));
    Value& tytul = scope.declare("dev_tytul", Value::array(5));
    Value& stopka = scope.declare("dev_stopka", Value::array(3));
    Value& left_margin = scope.declare("dev_left", Value(0));
    scope.declare("dev_top", Value(0));
    scope.declare("dac_stronke", Value(false));
    db::WorkArea* s = db::areas().find("sum_opak");
    if (!s || s->table().record_count() == 0) return true;
    const uint32_t remembered = s->recno();
    s->go_top();
    left_margin = Value(memvar::num("sp_lmargin"));
    const std::string v(1, c.v);
    tytul.arr()[0] = Value(text::_p("Wykaz salda rozliczenia opakowan` z kontrahentami."));
    tytul.arr()[1] = Value("");
    tytul.arr()[2] = Value(rule(c, c.tl, c.t, c.tr));
    tytul.arr()[3] = Value(v + centred("L.p", 7) + v + centred("Opakowanie", 13) + v + "Mag" + v +
                           centred("Nazwa", 40) + v + centred(text::_p("Ilos`c`"), 13) + v +
                           centred("Wart. zakup.", 13) + v + centred("Wart. sprx.", 13) + v);
    tytul.arr()[4] = Value(rule(c, c.l, c.x, c.r));
    stopka.arr()[0] = Value(rule(c, c.bl, c.b, c.br));
    stopka.arr()[1] = Value("");
    stopka.arr()[2] = Value(tk::txt_reklama());
    if (tk::wyb_urz("Wykaz salda rozliczenia opakowan` z kontrahentami") != tk::Device::None &&
        tk::dev_open(9)) {
        tk::dev_tytul();
        int lp = 0;
        for (; !s->eof(); s->skip(1)) {
            const std::string code = db::field_text(*s, "opakowanie");
            const double mag = db::field_num(*s, "magazyn");
            const std::string name = padr(left(goods_name(code, mag), 40), 40);
            tk::dev_linia(Value(v + padl(std::to_string(++lp), 7) + v + padr(text::_p(code), 13) +
                                v + str(mag, 3, 0) + v + name + v +
                                str(db::field_num(*s, "ilosc"), 13, 5) + v +
                                str(db::field_num(*s, "wartosc"), 13, 2) + v +
                                str(db::field_num(*s, "wartosc_sp"), 13, 2) + v));
        }
        tk::dev_stopka(false);
    }
    if (tk::dev_is_open()) tk::dev_close();
    s->go_to(remembered);
    return true;
}

int ach_opak(int tryb) {
    // Every answer first empties the type-ahead (the no-op key of the original idiom would only
    // come back to this callback as one more key).
    auto give = [](int r) {
        term::keyboard("");
        return r;
    };
    if (tryb == tk::kDbeEmpty) return give(0);
    const int k = term::lastkey();
    if (k == term::K_ESC || k == term::K_CTRL_W || tk::k_close(k)) {
        if (memvar::num("p_query") > 1)
            return give(tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")) ? 1 : 0);
        return give(0);
    }
    if (tryb == tk::kDbeKey && k == term::K_F6 &&
        tk::decyzja(true, Value("Chcesz wydrukowac` zestawienie opakowan` ?"))) {
        dr_sum_op();
        return give(2);
    }
    return give(1);
}

bool daj_konc_wydruk(const std::string& plik) {
    const int remembered = db::areas().current_area();
    db::WorkArea* s = db::areas().find("sum_opak");
    if (s && s->table().record_count() > 0) {
        db::areas().select_area(s->number());
        s->set_order(1);
        s->go_top();
        tk::WindowGuard outer(tk::_rozwin(
            2, 0, 0, 22, 79, "Podsumowanie salda opakowan` dla kontrahento`w", Value(32)));
        const Value previous = term::k_set_zestaw(Value(35));
        {
            tk::WindowGuard inner(tk::_rozwin(1, 1, 2, 21, 78, "", Value(35)));
            tk::StatlineGuard help("F6-Wydruk,Esc/Ctrl_W-Koniec przegla`dania");
            const Value columns = Value::array(
                {Value("sum_opak->opakowanie"), Value("e_transfor( sum_opak->magazyn, \"999\" )"),
                 Value("e_transfor( sum_opak->Ilosc, \"9999999.99999\" )"),
                 Value("e_transfor( sum_opak->wartosc, \"9999999999.99\" )"),
                 Value("e_transfor( sum_opak->wartosc_sp, \"9999999999.99\" )")});
            const Value headings =
                Value::array({Value("Opakowanie"), Value("Mag"), Value(text::_p("Ilos`c`")),
                              Value(text::_p("Wartos`c` wg; cen zak.")),
                              Value(text::_p("Wartos`c` wg; cen sprzed."))});
            tk::e_dbedit(3, 2, 20, 77, columns, "ach_opak", Value(true), headings,
                         std::string("\xC4\xC2\xC4"), std::string(" \xB3 "));
        }
        term::k_set_zestaw(previous);
    }
    db::areas().select_area(remembered);
    if (db::_test_open("sum_opak")) db::_close_only("sum_opak");
    fs::ferase(plik + ".cdx");
    fs::ferase(plik + ".dbf");
    return true;
}

namespace {

const expr::Registrar reg_ach_opak("ACH_OPAK", [](expr::Args& a) -> Value {
    return Value(ach_opak(static_cast<int>(a[0].as_num())));
});
const expr::Registrar reg_daj_konc_wydruk("DAJ_KONC_WYDRUK", [](expr::Args& a) -> Value {
    return Value(daj_konc_wydruk(a[0].as_str()));
});
const expr::Registrar reg_dr_sum_op("DR_SUM_OP",
                                    [](expr::Args&) -> Value { return Value(dr_sum_op()); });

}  // namespace

}  // namespace customers

// The header discount of a sales document spread over its lines: a percent given to every line
// (or to the lines without a discount of their own), or an amount turned into one uniform
// percent with two decimals. Each line is valued by itself, so no line takes a rounding
// remainder: afterwards the header amount _bonifik_n is the sum of the lines' discount
// amounts, which may differ by rounding from an amount that was typed. DEL_BON_POZ keeps the
// header amount in step when a line is deleted.
#include <functional>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "sales/rules/others.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"

using namespace platform;

namespace sales {

namespace {

db::WorkArea& work_table() {
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) throw RuntimeError("TYMCZAS", "the work table of the document is not open");
    return *t;
}

// Every line of TYMCZAS (only those with goods when asked) gets a percent when chosen and is
// valued again from its price; the current line and the totals come back afterwards.
void revalue_lines(db::WorkArea& t, bool goods_only, const std::function<void()>& on_line) {
    const uint32_t rec = t.recno();
    for (t.go_top(); !t.eof(); t.skip(1)) {
        if (goods_only && alltrim(db::field_text(t, "material")).empty()) continue;
        on_line();
        _oblicz(Value(6), Value(true));
    }
    t.go_to(rec);
    daj_wart_vat(totals_kind(), true);
    przel_bon(true);
}

}  // namespace

bool ok_bon_proc(int rodzaj, const Value& czego) {
    const std::string co = czego.is_char() ? czego.str() : "bonifikaty";
    if (rodzaj == 1) {
        const double proc = memvar::num("_bon_proc");
        if (proc > 100) {
            tk::kom3(Value("Procent " + co + " nie mox`e byc` wie`kszy nix` 100 !"), 0, 0, 3);
            return false;
        }
        if (proc < 0) {
            tk::kom3(Value("Procent " + co + " nie mox`e byc` mniejszy od zera !"), 0, 0, 3);
            return false;
        }
        return true;
    }
    if (memvar::num("_bonifik_n") < 0) {
        tk::kom3(Value("Kwota " + co + " nie mox`e byc` mniejsza od zera !"), 0, 0, 3);
        return false;
    }
    return true;
}

bool show_bonifik(bool input, int kol_zest, const Value& czego_arg, const Value& dodat_arg) {
    const bool parag = memvar::log("czy_parag");
    const int y = parag ? 5 : 6;
    std::string czego = "bonifikaty", dodat;
    if (czego_arg.is_char()) {
        czego = text::_p(czego_arg.str());
        dodat = text::_p(dodat_arg.as_str());
    }
    const std::string row = term::savescreen(y, 0, y, term::maxcol());
    const Value colours = term::k_set_zestaw(Value(static_cast<double>(kol_zest)));
    auto restore_row = [&] { term::restscreen(y, 0, y, term::maxcol(), row); };
    auto blank = [&](int width) {
        term::devpos(y, 2);
        term::devout(std::string(static_cast<size_t>(width), ' '));
    };
    auto say = [&](int col, const std::string& t) {
        term::devpos(y, col);
        term::devout(t);
    };
    if (input) {
        blank(parag ? 55 : 40);
        const double old_proc = memvar::num("_bon_proc"), old_kwota = memvar::num("_bonifik_n");
        const bool may = suite::spr_upraw("051", "f", "");
        if (may) {
            const std::string label = "% " + czego + dodat + ":";
            say(2, label);
            tk::GetList list;
            list.push_back(
                tk::Get::memvar(y, 2 + static_cast<int>(label.size()), "_bon_proc", "999.99"));
            list.back()->valid([](tk::Get&) { return ok_bon_proc(1); });
            tk::readmodal(list);
            if (term::lastkey() == 27) {
                if (parag) restore_row();
                term::k_set_zestaw(colours);
                return false;
            }
        }
        if (parag) {
            say(39, "Kwota " + czego + ":");
        } else {
            blank(40);
            say(2, "% " + padr(czego, 10) + ":");
        }
        if (memvar::num("_bon_proc") == 0 && !memvar::log("p_vat") && may) {
            tk::GetList list;
            list.push_back(tk::Get::memvar(y, parag ? 58 : 16, "_bonifik_n",
                                           parag ? memvar::text("pt_wart_s") : "9999999999.99"));
            const Value c(czego);
            list.back()->valid([c](tk::Get&) { return ok_bon_proc(2, c); });
            tk::readmodal(list);
            if (term::lastkey() == 27) {
                restore_row();
                term::k_set_zestaw(colours);
                return false;
            }
        }
        if (memvar::num("_bon_proc") != old_proc) {
            przel_bon(false);
            bon_nie_pr(false);
        }
        if (memvar::num("_bonifik_n") != old_kwota && !memvar::log("p_vat")) {
            przel_bon(false);
            bon_nie_pr(true);
        }
    }
    const double proc = memvar::num("_bon_proc"), kwota = memvar::num("_bonifik_n");
    if (!memvar::log("_czy_jest") || (proc == 0 && kwota == 0)) {
        restore_row();
    } else {
        const std::string bold = term::k_bold(Value(0.0), Value(static_cast<double>(kol_zest)));
        auto value = [&](int col, double v, const std::string& picture) {
            term::devpos(y, col);
            term::devoutpict(Value(v, 15, 2), picture, bold);
        };
        if (parag) {
            blank(55);
            say(2, "% " + czego + dodat + ":");
            value(25, proc, "999.99");
            say(39, "Kwota " + czego + ":");
            value(58, kwota, memvar::text("pt_wart_s"));
        } else {
            blank(40);
            say(2, "% " + padr(czego, 10) + ":" + std::string(8, ' ') + "kwota:");
            value(16, proc, "999.99");
            value(30, kwota, "9999999999.99");
        }
    }
    term::k_set_zestaw(colours);
    return true;
}

bool przel_proc_bon() {
    const int choice = tk::_alert(
        Value("w nagl`o`wku dla pozycji dokumentu:"),
        Value::array({Value("Wszystkich"), Value("Z zerowa` bonifikata`"), Value("Rezygnacja")}), 0,
        Value(), Value::array({Value("Przeliczenie bonifikaty zgodnie z podpowiedzia`")}));
    if (choice != 1 && choice != 2) return false;
    const Value okno = tk::kom4(Value("przetwarzanie ..."));
    memvar::assign("_bonifik_n", Value(0.0, 15, 2));
    db::WorkArea& t = work_table();
    const double proc = memvar::num("_bon_proc");
    revalue_lines(t, true, [&] {
        if (choice == 1 || db::field_num(t, "bon_proc") == 0)
            db::put_field(t, "bon_proc", Value(proc, 6, 2));
    });
    tk::zwin(okno);
    return true;
}

bool przel_kwot_bon() {
    if (!tk::decyzja(true, Value("Czy dokonac` przeliczenia ?"), 0, 0,
                     Value::array({Value("Bonifikata kwotowa musi byc` przeliczona na "
                                         "bonifikaty indywidualne."),
                                   Value("Jes`li przeliczenie nie nasta`pi, bonifikata nie "
                                         "be`dzie uwzgle`dniona !")})))
        return false;
    const Value okno = tk::kom4(Value("przetwarzanie ..."));
    db::WorkArea& t = work_table();
    double sum = 0;
    {
        db::KeepArea keep(&t, db::KeepArea::kRecord);
        for (t.go_top(); !t.eof(); t.skip(1))
            sum += db::field_num(t, "ilosc") * db::field_num(t, "cena_sp");
    }
    const double kwota = memvar::num("_bonifik_n");
    bool result = false;
    // A document without value has no percent to spread an amount by: refused like an
    // amount above the document's value.
    if ((kwota > sum && memvar::num("_faktura") != 13) || sum == 0) {
        tk::kom3(Value::array({Value("Kwota bonifikaty jest wie`ksza od wartos`ci dokumentu."),
                               Value("Bonifkata nie be`dzie przeliczona !")}),
                 0, 0, 3);
    } else {
        const double proc = e_round(kwota / sum * 100, 2);
        memvar::assign("_bonifik_n", Value(0.0, 15, 2));
        revalue_lines(t, false, [&] { db::put_field(t, "bon_proc", Value(proc, 6, 2)); });
        result = true;
    }
    tk::zwin(okno);
    return result;
}

void show_header_amount() {
    if (!memvar::log("_czy_jest") || memvar::num("_faktura") >= 12) return;
    // The amount goes where and as the header's discount line itself shows it (further left it
    // would write over the percent and the word before the amount). A header whose row still
    // holds the discount question (the header had no percent or amount, the lines' own
    // discounts made the sum) gets the whole line drawn: an amount alone would stand over the
    // question's words.
    const bool parag = memvar::log("czy_parag");
    const int row = parag ? 5 : 6;
    const bool line_shown =
        parag ? term::text_at(row, 39, 6) == "Kwota " : term::text_at(row, 23, 6) == "kwota:";
    if (!line_shown) {
        show_bonifik(false, 38);
        return;
    }
    term::devpos(row, parag ? 58 : 30);
    term::devoutpict(memvar::value("_bonifik_n"),
                     parag ? memvar::text("pt_wart_s") : "9999999999.99",
                     term::k_bold(Value(0.0), Value(38.0)));
}

void del_bon_poz() {
    db::WorkArea& t = work_table();
    const double bonifik = db::field_num(t, "bonifik_p");
    if (!memvar::log("p_vat") && przel_bon() && bon_nie_pr() && bonifik != 0)
        tk::kom3(Value("Skasowanie pozycji spowoduje zmiane` bonifikaty !"), 0, 0, 3);
    double minus = bonifik;
    if (!memvar::log("_czy_vat"))
        minus += e_round(suite::getprocptu(db::field_value(t, "vat_symbol")) * bonifik / 100, 2);
    memvar::assign("_bonifik_n", Value(memvar::num("_bonifik_n") - minus, 15, 2));
    show_header_amount();
}

namespace {
const expr::Registrar reg_ok_bon_proc("OK_BON_PROC", [](expr::Args& a) {
    return Value(ok_bon_proc(static_cast<int>(a[0].as_num(1)), a[1]));
});
const expr::Registrar reg_show_bonifik("SHOW_BONIFIK", [](expr::Args& a) {
    return Value(show_bonifik(a[0].as_log(false), static_cast<int>(a[1].as_num(38)), a[2], a[3]));
});
const expr::Registrar reg_przel_proc_bon("PRZEL_PROC_BON",
                                         [](expr::Args&) { return Value(przel_proc_bon()); });
const expr::Registrar reg_przel_kwot_bon("PRZEL_KWOT_BON",
                                         [](expr::Args&) { return Value(przel_kwot_bon()); });
const expr::Registrar reg_del_bon_poz("DEL_BON_POZ", [](expr::Args&) {
    del_bon_poz();
    return Value();
});
}  // namespace

}  // namespace sales

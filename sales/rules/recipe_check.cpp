// The quantity check of a recipe product sold by its components: its availability is that of
// the components of its recipe (SKLADNIK), each measured on its own goods card under the stock
// semaphore. A line that grows is refused, kept, or cut after a question to the largest
// quantity every component allows. Nothing is booked here: the components leave stock when
// the document is saved. The caller holds the product's card and releases every semaphore; a
// message or the question waits for the operator with every goods card given back, and after
// the question the product's card is taken again and the quantity cut to is measured again.
#include <algorithm>
#include <string>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "stock/stock.h"

using namespace platform;

namespace sales {

namespace {
constexpr int kWidth = 47;
const std::string kQuote = "\"";

// The task of the serial run whose document is being made, as its error log names it.
Value recipe_log_task() {
    db::WorkArea* f = db::areas().find("fakt_ser");
    return Value(f && !f->eof() ? db::field_text(*f, "zadanie") : std::string());
}
}  // namespace

namespace {
// Every stock semaphore of this station given back: no other station's save waits while a
// message or question stands.
void give_cards_back(db::WorkArea& m) {
    db::AreaGuard g(m.number());
    db::semaf_f(true);
}
}  // namespace

bool recipe_components_ok(bool import, bool serial, std::string* opisbledu) {
    db::WorkArea& t = *db::areas().find("tymczas");
    db::WorkArea& m = stock::stan_mag();
    const double ilosc = db::field_num(t, "ilosc"), old_ilosc = db::field_num(t, "old_ilosc");
    if (ilosc <= old_ilosc) return true;
    const std::string recipe = db::field_text(m, "skladniki");
    const uint32_t product_rec = m.recno();
    const std::string product = alltrim(db::field_text(m, "material"));
    const std::string product_wh = str(db::field_num(m, "magazyn"), 3);
    const std::string line_code = alltrim(db::field_text(t, "material"));
    const std::string place =
        "Receptura " + kQuote + product + kQuote + " mag: " + kQuote + product_wh;
    const std::string rule(kWidth, static_cast<char>(196));
    std::vector<std::string> table = {
        padc("Receptura: " + product + ", mag: " + alltrim(product_wh), kWidth),
        "",
        padr("Przekroczony stan magazynowy skl`adniko`w:", kWidth),
        rule,
        " " + padc(text::_p("Skl`adnik"), 13) + "   Mag  " + padc("Il.na magaz.", 13) + "  " +
            padc(text::_p("Brak.ilos`c`"), 13) + " ",
        rule};
    const size_t head = table.size();
    double allowed = ilosc;

    db::WorkArea* s = db::areas().find("skladnik");
    if (!s) throw RuntimeError("S_OK_ILOSC", "the recipe table SKLADNIK is not open");
    db::KeepArea keep_s(s, db::KeepArea::kOrderRecord);
    const std::string key = suite::branch_key() + recipe;
    s->seek(Value(key));
    for (; !s->eof() && db::field_text(*s, "przeds") == suite::przeds() &&
           db::field_text(*s, "zaklad") == suite::zaklad() &&
           db::field_text(*s, "skladniki") == recipe;
         s->skip(1)) {
        const std::string comp = db::field_text(*s, "material");
        const int comp_wh = static_cast<int>(db::field_num(*s, "magazyn"));
        const double per_unit = db::field_num(*s, "ilosc");
        m.set_order(stock::kOrderGoodsWh);
        if (!m.seek(Value(stock::goods_wh_key("11", comp, comp_wh)))) {
            const std::string why = "Recepta: " + line_code + " brak skl`adnika w magazynie";
            if (import) {
                if (opisbledu) *opisbledu = why;
            } else if (serial) {
                add_blad(recipe_log_task(), place, text::_p("Brak skl`adnika: ") + alltrim(comp), 1,
                         false);
            } else {
                Value w = Value::array();
                w.arr().push_back(Value(padc("Receptura " + kQuote + product + kQuote + " mag: " +
                                                 kQuote + alltrim(product_wh) + kQuote + ".",
                                             kWidth)));
                w.arr().push_back(Value("Brak skl`adnika: " + padr(comp, 13) +
                                        " receptury w magazynie: " + str(comp_wh, 3) + " !"));
                give_cards_back(m);
                tk::kom3(w, 0, 0, 3);
            }
            return false;
        }
        if (db::field_text(m, "grupa") == "u") continue;
        {
            db::AreaGuard g(m.number());
            if (!stock::bezp_sem_t(true, true, true)) return false;
        }
        const double a = stock::il_mat_dost();
        const double old_c = e_round(old_ilosc * per_unit, 5);
        const double new_c = e_round(ilosc * per_unit, 5);
        if (a >= new_c - old_c) continue;
        if (import) {
            if (opisbledu) *opisbledu = "Recepta: " + line_code + " brak skl`adnika w magazynie";
            return false;
        }
        if (serial) {
            add_blad(recipe_log_task(), place, "Za mal`o skl`adnika: " + alltrim(comp), 1, false);
            return false;
        }
        if (per_unit != 0) allowed = std::min(allowed, e_round((a + old_c) / per_unit, 5));
        if (table.size() < 12)
            table.push_back(" " + padr(comp, 13) + " " + str(comp_wh, 3) + " " + str(a, 13, 5) +
                            " " + str(new_c - old_c - a, 13, 5) + " ");
        else if (table.size() == 12)
            table.push_back(padc("...", kWidth));
    }
    if (table.size() > head) {
        table.push_back("");
        table.push_back(
            padr(" " + text::_p("Dozwolona ilos`c` receptury: ") + alltrim(str(allowed, 13, 5)),
                 kWidth));
        Value w = Value::array();
        for (const std::string& l : table) w.arr().push_back(Value(l));
        give_cards_back(m);
        if (!tk::decyzja(true, Value("Wpisac` maksymalna` dozwolona` ilos`c` ?"), 0, 0, w))
            return false;
        if (allowed <= 0) {
            tk::kom3(Value("Nie mox`na wprowadzic` ilos`ci: " + str(allowed, 13, 5) + " !"), 0, 0,
                     3);
            return false;
        }
        {
            db::AreaGuard g(m.number());
            m.go_to(product_rec);
            if (!stock::bezp_sem_t(true, true, true)) return false;
        }
        // Another station may have taken of the components while the question stood: the
        // quantity offered is measured again on the cards as they now stand (and asked about
        // again when they no longer allow it); refused, the line keeps what was typed.
        db::put_field(t, "ilosc", Value(allowed, 13, 5));
        if (recipe_components_ok(import, serial, opisbledu)) return true;
        db::put_field(t, "ilosc", Value(ilosc, 13, 5));
        return false;
    }
    return true;
}

}  // namespace sales

// The printout of a counterparty's returnable-packaging balance (DR_SAL_OPA, F6 in the
// balance pane): a title with the enterprise, the branch and the counterparty with their
// addresses, a table with one line per packaging, warehouse and sale price (the balance with
// its sign reversed), the table's total, the balance line and two places for signatures. The
// device is the operator's choice; it is opened only after the early refusals and always
// closed. L_OP_SALDA counts the table's lines beforehand.
#include <string>
#include <utility>
#include <vector>

#include "packaging/balances/table_print.h"
#include "stock/column_screens.h"
#include "stock/records/records.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/table_messages.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;

namespace {

// Prints what a counterparty holds in returnable packaging. dr_sal_opa first lets l_op_salda count
// the lines, so an empty balance is refused before a device is chosen; then it lays out the
// columns, opens the device, prints the title, has balance_lines collect the rows and prints the
// table and the closing lines. Both walks over knt_opak start from balance_key and run while
// balance_row holds, and they group rows alike, so a change to the grouping must be made in both.
// Areas are saved before the walks and put back afterwards.
constexpr size_t kMaxPrices = 4096;

// Builds the order 2 key: a blank transakcja as wide as the field, the branch, the counterparty
// padded to 6 and six blanks for an empty odnosnik. knt_opak must be open, since the pointer is
// used untested.
std::string balance_key(const std::string& kontr) {
    db::WorkArea& k = *db::areas().find("knt_opak");
    return std::string(static_cast<size_t>(db::field_width(k, "transakcja")), ' ') +
           platform::text::_pl(mv::text("p_zkld") + platform::padr(kontr, 6) + std::string(6, ' '));
}

// Tells whether the walk still stands on a balance row, by the same four parts that balance_key is
// made of. The first row that differs ends the walk, so it relies on order 2 keeping these rows
// together.
bool balance_row(db::WorkArea& k, const std::string& kontr) {
    return !k.eof() && platform::alltrim(db::field_text(k, "transakcja")).empty() &&
           db::field_text(k, "zaklad") == mv::text("p_zkld") &&
           db::field_text(k, "kontrahent") == platform::padr(kontr, 6) &&
           platform::alltrim(db::field_text(k, "odnosnik")).empty();
}

void too_many_prices(const std::string& code, double mag) {
    tk::kom3(Value::array({Value("Towar: " + platform::text::_p(platform::alltrim(code)) +
                                 ", magazyn: " + platform::alltrim(platform::str(mag, 3))),
                           Value("Ilos`c` cen sprzedax`y dla towaru osia`gne`l`a 4096"),
                           Value("Dalsze przetwarzanie jest niemox`liwe !")}),
             0, 0, 6);
}

// The table's lines of the counterparty's balance rows (KNT_OPAK on order 2); false when a
// packaging reached more sale prices than can be held (told; the lines so far are kept).
bool balance_lines(const std::string& kontr, std::vector<tables::Row>& rows) {
    db::WorkArea& k = *db::areas().find("knt_opak");
    db::WorkArea* s = db::areas().find("stan_mag");
    // No balance rows is not a failure: the result is true and rows stays as it was.
    if (!k.seek(Value(balance_key(kontr)))) return true;
    while (balance_row(k, kontr)) {
        const std::string opak = db::field_text(k, "opakowanie");
        const double mag = db::field_num(k, "magazyn");
        tables::Row card;
        tables::take_card(card, s && s->seek(Value(stock::goods_wh_key(
                                         stock::kCardFilt, opak, static_cast<int>(mag)))));
        // The rows of one packaging and warehouse; a row whose packaging has no card forms a
        // group of its own code and warehouse, printed with the cells of an empty card.
        std::vector<std::pair<double, double>> prices;
        // This loop also moves the outer one forward: opak and mag come from the current row, so
        // at least one row is consumed. Only neighbouring rows are gathered; the same packaging
        // met again later would open a new group.
        while (balance_row(k, kontr) && db::field_text(k, "opakowanie") == opak &&
               db::field_num(k, "magazyn") == mag) {
            const double sp = db::field_num(k, "cena_sp");
            size_t i = 0;
            while (i < prices.size() && prices[i].first != sp) ++i;
            if (i == prices.size()) {
                // The limit matters only when a new price needs a place; rows at a known price are
                // still added. On refusal the group in progress is dropped, as its prices have not
                // reached rows yet.
                if (prices.size() == kMaxPrices) {
                    too_many_prices(card.card ? card.material : opak, mag);
                    return false;
                }
                prices.emplace_back(sp, 0);
            }
            // Subtracting reverses the sign: quantities 5 and -2 at one price give -3.
            prices[i].second -= db::field_num(k, "ilosc");
            k.skip(1);
        }
        // Each price becomes a line of its own with the same card cells. A price whose quantities
        // cancel out keeps its line, with quantity 0, which matches the count of l_op_salda.
        for (const auto& [sp, il] : prices) {
            tables::Row r = card;
            r.cena = sp;
            r.ilosc = il;
            r.wart = platform::e_round(sp * il, 2);
            rows.push_back(r);
        }
    }
    return true;
}

std::string street(db::WorkArea& a) {
    const std::string ulica = platform::alltrim(db::field_text(a, "ulica"));
    if (ulica.empty()) return "";
    std::string s = "ul. " + ulica;
    const std::string nr_d = platform::alltrim(db::field_text(a, "nr_d"));
    const std::string nr_m = platform::alltrim(db::field_text(a, "nr_m"));
    // House 12 with flat 4 gives "12/4"; a flat without a house number follows the street after a
    // blank. Without a street the function has already returned an empty text and both numbers are
    // left out.
    if (!nr_d.empty()) {
        s += " " + nr_d;
        if (!nr_m.empty()) s += "/" + nr_m;
    } else if (!nr_m.empty()) {
        s += " " + nr_m;
    }
    return s;
}

std::string town(db::WorkArea& a) {
    const std::string miasto = platform::alltrim(db::field_text(a, "miasto"));
    if (miasto.empty()) return "";
    std::string s;
    const std::string kod = db::field_text(a, "kod");
    // The @R picture inserts the dash between the digits, so 12345 is shown as 12-345.
    if (!platform::alltrim(kod).empty()) s = platform::transform(Value(kod), "@R 99-999 ") + " ";
    return s + miasto;
}

// The counterparty's record (the register stands on it) and the branch's.
db::WorkArea* on_record(const char* alias, const std::string& key, const char* field,
                        const std::string& value) {
    db::WorkArea* a = db::areas().find(alias);
    if (!a) return nullptr;
    // A register already standing on the wanted record is used without a seek. value is compared
    // with the field alone, while key is the whole key of order 1, so the two must name the same
    // record.
    if (!a->eof() && db::field_text(*a, field) == value) return a;
    db::AreaGuard g(a->number());
    a->set_order(1);
    return a->seek(Value(key)) ? a : nullptr;
}

}  // namespace

// Returns the number of lines balance_lines would make, or 0 if there are none, knt_opak is not
// open or one packaging has too many prices.
int l_op_salda(const std::string& kontr) {
    if (!db::areas().find("knt_opak")) return 0;
    Value saved;
    db::zap_obszar(saved, "KNT_OPAK", 2);
    db::WorkArea& k = *db::areas().find("knt_opak");
    int lines = 0;
    if (k.seek(Value(balance_key(kontr)))) {
        std::string code;
        double mag = 0;
        std::vector<double> prices;
        bool stopped = false;
        while (balance_row(k, kontr)) {
            const std::string opak = db::field_text(k, "opakowanie");
            const double m = db::field_num(k, "magazyn");
            const double sp = db::field_num(k, "cena_sp");
            // A new packaging or warehouse closes the previous group. On the first row prices is
            // still empty and adds 0. Rows A at 10, A at 10, A at 12 and B at 10, all in one
            // warehouse, count 2 + 1 = 3 lines.
            if (opak != code || m != mag) {
                lines += static_cast<int>(prices.size());
                prices.assign(1, sp);
                code = opak;
                mag = m;
            } else if (std::find(prices.begin(), prices.end(), sp) == prices.end()) {
                if (prices.size() == kMaxPrices) {
                    too_many_prices(code, mag);
                    // Turns the whole count into 0, so dr_sal_opa stops before a device is chosen.
                    stopped = true;
                    break;
                }
                prices.push_back(sp);
            }
            k.skip(1);
        }
        // The last group has no following row to close it, so its prices are added here.
        lines = stopped ? 0 : lines + static_cast<int>(prices.size());
    }
    db::odtw_obszar(saved);
    return lines;
}

void dr_sal_opa(const std::string& kontrahent) {
    const std::string kontr = platform::padr(kontrahent, 6);
    Value saved;
    db::zap_obszar(saved, "KNT_OPAK", 2);
    db::zap_obszar(saved, "ZAKLAD", 1);
    // The destructor puts the saved areas back on every way out, the early returns included.
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};
    // The order of the tests matters: l_op_salda walks the whole balance, so it comes last, and
    // past this point knt_opak is known to be open.
    if (mv::log("sp_ceny") || !db::areas().find("knt_opak") || l_op_salda(kontr) == 0) {
        tk::kom3(Value("Brak opakowan` w rozliczeniu z kontrahentem !"), 0, 0, 3);
        return;
    }
    db::areas().select_area(db::areas().find("knt_opak")->number());
    tables::Table t;
    t.standalone = true;
    t.form.suma = true;
    if (!tables::layout(t, "sp_szer_ok", daj_dom_3(), "sp_nazw_ko", daj_dom_4(),
                        "Tabelka salda opakowan` be`dzie wydrukowana")) {
        tk::kom3(Value("Nie zdefiniowano x`adnych kolumn do wydruku !"), 0, 0, 3);
        return;
    }
    if (tk::dev("Saldo opakowan` " + platform::alltrim(kontr)) == tk::Device::None) return;
    const int lmargin = static_cast<int>(mv::num("sp_lmargin", 0));
    // A negative margin counts as none, because a negative length converted to size_t would be
    // enormous.
    const std::string margin(static_cast<size_t>(std::max(0, lmargin)), ' ');
    t.lin_przed = margin;
    t.lin_przed_w = static_cast<int>(margin.size());
    // The 5 is the length of "str. ", the text standing before the page number in the title.
    t.page_prefix = static_cast<int>(margin.size()) + 5;
    mv::PrivateScope scope;
    scope.declare("dev_stopka", Value::array({Value(""), Value(tk::txt_reklama())}));
    scope.declare("ile_znakow", Value(92));
    try {
        if (!tk::dev_open()) return;
        const bool sp_str = mv::log("sp_str");
        // The width of the lines: the table's top edge, at least 92 characters.
        int width = 1;
        // A shown column takes its width plus 3, and the table 1 more: widths 10 and 20 give 1 +
        // 13 + 23 = 37, which the minimum then raises to 92.
        for (int w : t.widths)
            if (w > 0) width += w + 3;
        width = std::max(width + lmargin, 92);
        const std::string today = platform::dtoc(platform::today());
        std::vector<std::string> title;
        // The page line must stay first in the title, because its copy for later pages replaces
        // element 0.
        if (sp_str) title.push_back(margin + "str. 1");
        title.push_back(platform::padl("Data: " + today, width));
        title.push_back(margin + platform::text::_p("Przedsie`biorstwo: ") + mv::text("p_nazwa_p"));
        title.push_back(margin + "          Zaklad: " + mv::text("p_nazwa_z"));
        const std::string branch = platform::suite::branch_key();
        if (db::WorkArea* z = on_record("zaklad", branch, "zaklad", platform::suite::zaklad())) {
            // Lines that street or town return empty are left out. The 18 blanks put the address
            // under the branch name, after the 18 characters of its label.
            for (const std::string& l : {street(*z), town(*z)})
                if (!l.empty()) title.push_back(margin + std::string(18, ' ') + platform::text::_p(l));
        }
        title.push_back("");
        title.push_back(platform::padc(
            margin +
                platform::text::_p(
                    "Saldo rozliczenia opakowan` zwrotnych z kontrahentem na dzien`: ") +
                today,
            width));
        title.push_back("");
        if (db::WorkArea* k =
                on_record("kontrahe", platform::suite::przeds() + kontr, "kontrahent", kontr)) {
            title.push_back(margin + "Kontrahent: " +
                            platform::text::_p(platform::alltrim(db::field_text(*k, "skrot"))) +
                            ", " +
                            platform::text::_p(platform::alltrim(db::field_text(*k, "nazwa"))));
            for (const std::string& l : {street(*k), town(*k)})
                if (!l.empty()) title.push_back(margin + std::string(12, ' ') + platform::text::_p(l));
        }
        title.push_back("");
        for (const std::string& l : title) tk::dev_linia(Value(l));

        std::vector<tables::Row> rows;
        {
            Value walk;
            db::zap_obszar(walk, "KNT_OPAK", 2);
            // A packaging's card by its code and warehouse, whatever price its key holds.
            db::zap_obszar(walk, "STAN_MAG", stock::kOrderGoodsWh);
            // The result is not looked at: if the price limit stops the walk, the lines collected
            // so far are printed.
            balance_lines(kontr, rows);
            db::odtw_obszar(walk);
        }
        if (rows.empty())
            tk::kom3(Value("Nie znaleziono opakowan` do roziczenia z kontrahentem !"), 0, 0, 3);
        // The title already carries page 1, so the next page is number 2.
        int nr_str = 2;
        double total = 0;
        bool kom = false;
        const tables::Printed p = tables::print(t, title, rows, nr_str, total, kom);
        std::vector<std::string> copy = title;
        // Only with page numbers on is element 0 the page line; otherwise it is the date, which
        // must stay. The number is the one nr_str holds after the table.
        if (sp_str && !copy.empty()) copy[0] = margin + "str. " + std::to_string(nr_str);
        Value tytul = Value::array();
        for (const std::string& l : copy) tytul.arr().push_back(Value(l));
        mv::assign("dev_tytul", tytul);
        mv::assign("dev_stopka", Value::array({Value(""), Value(tk::txt_reklama())}));
        // The table's closing edge and total line are added here only if tables::print reports no
        // page eject.
        if (!p.byl_eject) {
            tk::dev_linia(Value(p.ostat));
            tk::dev_linia(Value(tables::op_raz_ro(p.dl_, total, p.value_width, p.ile_znakow)));
        }
        // The balance line is free text, no column: its amount is given whole however many
        // digits the rows' values add up to (13 places would print a wide balance as stars).
        tk::dev_linia(Value(margin + platform::text::_p("Saldo rozliczenia opakowan`: ") +
                            platform::alltrim(platform::str(total, 24, 2))));
        tk::dev_linia(Value(""));
        tk::dev_linia(Value(margin + std::string(7, ' ') + "Podpis wystawcy" +
                            std::string(50, ' ') + "Czytelny podpis odbiorcy"));
        tk::dev_linia(Value(""));
        // The dots stand under the two captions: 7 blanks, 16 characters of dots and 49 blanks
        // reach column 72, as do 7 blanks, the 15 letters and blank of "Podpis wystawcy" and 50
        // blanks above.
        std::string dots = margin + std::string(7, ' ');
        for (int i = 0; i < 8; ++i) dots += ". ";
        dots += std::string(49, ' ');
        for (int i = 0; i < 12; ++i) dots += ". ";
        tk::dev_linia(Value(dots));
        tk::dev_linia(Value(""));
    } catch (const platform::RuntimeError& e) {
        // The error goes no further, so control reaches the close below even after a print broken
        // off halfway.
        tk::kom3(Value::array({Value("Wydruk nie zostal` wykonany:"), Value(tk::failure_text(e))}),
                 0, 0, 3);
    }
    if (tk::dev_is_open()) tk::dev_close();
}

namespace {

// Makes the printout callable from expressions as DR_SAL_OPA. Without an argument the code is
// empty, which dr_sal_opa pads to six blanks. The result is true even when nothing was printed.
const platform::expr::Registrar reg_dr_sal_opa("DR_SAL_OPA", [](platform::expr::Args& a) {
    dr_sal_opa(a.size() > 0 ? a[0].as_str() : std::string());
    return Value(true);
});

}  // namespace

}  // namespace packaging

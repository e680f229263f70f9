// The return of an advance: what the returned amount concerns (the chosen document, the whole
// advance, or the return's own items) and whether the return puts goods back through the chain's
// stock-moving document. Outside a chain the stock-moving document is found through the primary
// documents of the chosen one, without asking.
//
// NAGLOWEK's order and record are put back on every path.
#include <string>
#include <vector>

#include "documents/currency.h"
#include "platform/core/fitting.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"

using namespace platform;

namespace sales {

namespace {

// The NAGLOWEK order keyed by the branch key followed by the reference padded to six characters.
// The seeks in ust_dokakt build exactly that key, so they depend on this order being set first.
constexpr int kOrderReference = 3;
constexpr int kRowAmount = 7, kRowStock = 8, kColumn = 7;
const char* const kAmountLabel = "Kwota zwrotu dotyczy: ";
const char* const kStockLabel = "Aktualizacja stano`w magazynowych: ";

struct Option {
    int code;
    std::string text;
};

// The return window's state: the offered options, the chosen code and the stock switch.
struct ReturnChoice {
    std::vector<Option> options;
    // Kept apart from options because it is offered only while the stock switch is on.
    Option items{3, centr("Wartos`ci pozycji dokumentu", 40)};
    int code = 1;
    bool stock = false;
    bool chain_moves = false;

    // The list editor and draw work with 1-based positions, the rest with codes, and the two
    // differ when an option is absent: with codes 1 and 3 offered, code 3 is position 2. A code
    // that is not offered falls back to position 1.
    int position() const {
        for (size_t i = 0; i < options.size(); ++i)
            if (options[i].code == code) return static_cast<int>(i) + 1;
        return 1;
    }
    bool amount_editable() const { return options.size() > 1; }
    Value texts() const {
        Value t = Value::array();
        for (const Option& o : options) t.arr().push_back(Value(o.text));
        return t;
    }
    // The fields that can be edited, in screen order: 1 the amount, 2 the stock switch.
    std::vector<int> fields() const {
        // The result can be {1, 2}, {1}, {2} or empty; edit indexes into it, so it must not be
        // entered with the empty one.
        std::vector<int> f;
        if (amount_editable()) f.push_back(1);
        if (chain_moves) f.push_back(2);
        return f;
    }
    // Call this only when the switch really changes. A second "on" would offer the items twice,
    // and a second "off" would remove one of the other options.
    void switch_stock(bool on) {
        stock = on;
        if (on) {
            options.push_back(items);
            return;
        }
        // The items option is the last one whenever the stock is on, so removing the last element
        // removes exactly that one.
        options.pop_back();
        // The chosen code has just lost its option, so the operator is told and the choice moves
        // to the first option, the selected document.
        if (code == items.code) {
            tk::kom3(Value::array({Value("Pozycja \"Kwota zwrotu dotyczy\","),
                                   Value("zostanie zmieniona na:"),
                                   Value("\"" + options.front().text + "\"")}),
                     0, 0, 3);
            code = options.front().code;
        }
    }
};

// Measured on the converted label, the same text that is put on the screen, so the value starts
// right behind it even if the conversion changes the length.
int amount_column() {
    return kColumn + static_cast<int>(text::_p(kAmountLabel).size());
}
int stock_column() {
    return kColumn + static_cast<int>(text::_p(kStockLabel).size());
}

void draw(const ReturnChoice& c) {
    // Needs at least one option; ust_dokakt adds the selected document before anything is drawn.
    const std::string amount = c.options[static_cast<size_t>(c.position() - 1)].text;
    term::put_text(kRowAmount, amount_column(), padr(text::_p(amount), 42),
                   c.amount_editable() ? term::standard_attr() : term::enhanced_attr());
    term::put_text(kRowStock, stock_column(), c.stock ? "Tak" : "Nie", term::enhanced_attr());
}

// Edits the window's fields until the operator leaves; false after Esc.
bool edit(ReturnChoice& c) {
    const std::vector<int> start = c.fields();
    int field = 1;
    tk::pikedycja(false);
    for (;;) {
        const std::vector<int> f = c.fields();
        if (field > static_cast<int>(f.size())) field = static_cast<int>(f.size());
        // The list cannot run empty while editing: with chain_moves set field 2 stays in it, and
        // without it the options do not change.
        const int which = f[static_cast<size_t>(field - 1)];
        if (which == 1) {
            Value choice(static_cast<double>(c.position()), 1, 0);
            tk::wybor_op(kRowAmount, amount_column(), choice, c.texts());
            const int pos = static_cast<int>(choice.as_num());
            // A position outside the list leaves the previous code in force.
            if (pos >= 1 && pos <= static_cast<int>(c.options.size()))
                c.code = c.options[static_cast<size_t>(pos - 1)].code;
        } else {
            Value on(c.stock);
            tk::wybor_op(kRowStock, stock_column(), on);
            if (on.as_log() != c.stock) {
                c.switch_stock(on.as_log());
                // The switch can add or remove the amount field and so shift its own place. With
                // one option the list is {2}; switching on makes it {1, 2}, and field must go from
                // 1 to 2 to stay on the switch.
                const std::vector<int> now = c.fields();
                for (size_t i = 0; i < now.size(); ++i)
                    if (now[i] == 2) field = static_cast<int>(i) + 1;
            }
        }
        draw(c);
        if (term::lastkey() == 27) return false;
        if (tk::inc_opcje(field, static_cast<int>(c.fields().size()), 3)) break;
    }
    (void)start;
    return term::lastkey() != 27;
}

}  // namespace

bool ust_dokakt(const Value& f_odn_zal, Value& odn_list, Value& f_kw_zwrotu) {
    db::WorkArea* np = db::areas().find("naglowek");
    if (!np) return false;
    db::WorkArea& n = *np;
    db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
    n.set_order(kOrderReference);
    // A reference "12" becomes four spaces and "12", the form used in the key; a value that is not
    // text becomes six spaces.
    const std::string odn = padl(alltrim(f_odn_zal.is_char() ? f_odn_zal.str() : ""), 6);
    const int in_code = static_cast<int>(f_kw_zwrotu.is_num() ? f_kw_zwrotu.num() : 0);
    const Value in_list = odn_list;

    ReturnChoice c;
    c.stock = odn_list.is_char() && !alltrim(odn_list.str()).empty();
    std::string odn_akt;
    const Value rows = zal_doki(Value(odn), Value(0), &odn_akt);
    // No chain rows: the stock-moving reference goes straight into odn_list, f_kw_zwrotu keeps its
    // value, and a blank reference makes the result false.
    if (rows.arr().empty()) {
        const std::string ref = daj_odn_akt(Value(odn), false);
        odn_list = Value(ref);
        return !alltrim(ref).empty();
    }
    if (!n.seek(Value(suite::branch_key() + odn))) {
        tk::kom3(Value("Brak dokumentu o odnos`niku: \"" + odn + "\"!"), 0, 0, 3);
        f_kw_zwrotu = Value(0);
        odn_list = Value("");
        return false;
    }
    const bool waluta = documents::jestwaluta();
    const double gross = db::field_num(n, waluta ? "wal_wart" : "wartosc") +
                         db::field_num(n, waluta ? "wal_vat" : "kw_podatku");
    c.options.push_back({1, " Wybranego dokumentu: (" + str(gross, 15, 2) + ") "});
    // The whole advance is offered when a next document exists or the previous reference is
    // anything but -1.
    if (!alltrim(db::field_text(n, "odn_nast")).empty() ||
        val(db::field_text(n, "odn_poprz")) != -1)
        c.options.push_back(
            {2,
             " Cal`ej zaliczki:      (" +
                 str(f_zal_zapl(Value(odn), Value(false), Value(), Value(0), Value(true)), 15, 2) +
                 ") "});
    c.chain_moves = !alltrim(odn_akt).empty();
    // The items option has to be added last, since switch_stock takes it off the end. Without a
    // stock-moving document in the chain the switch is forced off.
    if (c.chain_moves && c.stock)
        c.options.push_back(c.items);
    else
        c.stock = false;
    if ((in_code == 1 || in_code == 2) && static_cast<int>(c.options.size()) >= in_code)
        c.code = in_code;
    if (!c.amount_editable()) c.code = 1;

    bool left_with_esc = false;
    {
        // Both guards end with this block, so the checks and the message below run after the
        // window is done with.
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard window(tk::_rozwin(-2, 5, 5, 9, 72, " Zwrot zaliczki "));
        term::put_text(kRowAmount, kColumn, text::_p(kAmountLabel), term::standard_attr());
        term::put_text(kRowStock, kColumn, text::_p(kStockLabel), term::standard_attr());
        draw(c);
        // With one option and no stock switch the window only informs. Whatever key ends the wait,
        // the choice counts as accepted.
        if (c.fields().empty()) {
            tk::statline("Nacis`nij dowolny klawisz...");
            term::inkey(0);
        } else {
            tk::statline(std::string("F2-Lista,") + char(24) + char(25) + "-Wybo`r pozycji," +
                         char(27) + char(26) + "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
            left_with_esc = !edit(c);
        }
        tk::statline(-1);
    }
    // Esc drops the edits made in c. f_kw_zwrotu has not been written yet, so an earlier non-zero
    // choice stays valid and gives true.
    if (left_with_esc) {
        odn_list = in_list;
        return in_code != 0;
    }
    // The stock-moving document must exist before its reference is handed out; if it does not, the
    // code becomes 0 and the call ends with false. The inner guard returns NAGLOWEK to the
    // selected document after this seek.
    if (c.stock) {
        db::KeepArea keep_check(&n, db::KeepArea::kOrderRecord);
        if (!n.seek(Value(suite::branch_key() + padl(alltrim(odn_akt), 6)))) {
            tk::kom3(Value("Brak dokumentu o odnos`niku: \"" + alltrim(odn_akt) + "\"!"), 0, 0, 3);
            c.code = 0;
            c.stock = false;
        }
    }
    f_kw_zwrotu = Value(static_cast<double>(c.code), 1, 0);
    odn_list = Value(c.stock ? odn_akt : std::string());
    return c.code != 0;
}

}  // namespace sales

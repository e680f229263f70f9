// Text dictionaries: event descriptions (table OPIS), the detailed description of the osp_
// settings, the book's description dictionary, payment forms and the names of
// finance-accounting operations and amount kinds.
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/dict/dict.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace platform::suite {
namespace {

// The descriptions of OPIS (opened for the call when it is not open; an open table keeps its
// order and record).
std::vector<std::string> descriptions() {
    std::vector<std::string> out;
    const bool was_open = db::_test_open("OPIS");
    if (!was_open && !db::_open_set("OPIS", "S")) return out;
    db::WorkArea* w = db::areas().find("opis");
    if (w) {
        const int order = w->order_number();
        const uint32_t rec = w->recno();
        const int fi = w->field_index("opis");
        if (fi >= 0)
            for (w->go_top(); !w->eof(); w->skip(1)) out.push_back(rtrim(w->get(fi).as_str()));
        w->set_order(order);
        w->go_to(rec);
    }
    if (!was_open) db::_close_set("OPIS");
    return out;
}

// A window in which the operator types a text; nullopt on Esc.
std::optional<std::string> type_text(const std::string& current, const std::string& title) {
    tk::WindowGuard okno(tk::_rozwin(-2, 10, 4, 12, 75, title, Value(38)));
    tk::StatlineGuard help("Enter-Akceptacja,Esc-Rezygnacja");
    Value v(padr(current, 80));
    const bool display_pass = tk::pikedycja(false);
    const bool typed = tk::read_par(11, 6, v, Value("@S68"));
    tk::pikedycja(display_pass);
    if (!typed) return std::nullopt;
    return rtrim(v.as_str());
}

// A pick list of texts with an entry for typing another one; the chosen or typed text,
// nullopt on Esc.
std::optional<std::string> pick_text(const std::vector<std::string>& texts,
                                     const std::string& current, const std::string& title, int top,
                                     int left) {
    std::vector<std::string> rows;
    tk::MenuOptions o;
    o.title = title;
    o.top = top;
    o.left = left;
    for (const std::string& t : texts) {
        if (t == rtrim(current)) o.current = static_cast<int>(rows.size()) + 1;
        rows.push_back(" " + platform::left(t, 60) + " ");
    }
    rows.push_back(" <Inny opis> ");
    const int k = tk::menu(rows, o);
    if (k == 0) return std::nullopt;
    if (static_cast<size_t>(k) <= texts.size()) return texts[static_cast<size_t>(k - 1)];
    return type_text(current, title);
}

struct AmountKind {
    char op;
    int kind;
    const char* name;
};

const AmountKind kAmountKinds[] = {
    {'s', 1, "Wartos`c` netto sprzedax`y"},
    {'s', 2, "Podatek VAT nalex`ny"},
    {'s', 3, "Wartos`c` brutto sprzedax`y"},
    {'s', 4, "Wartos`c` w cenach zakupu"},
    {'s', 5, "Marx`a"},
    {'z', 1, "Wartos`c` netto zakupu"},
    {'z', 2, "Podatek VAT naliczony"},
    {'z', 3, "Wartos`c` brutto zakupu"},
    {'z', 4, "Wartos`c` w cenach ewidencyjnych"},
    {'w', 1, "Wartos`c` w cenach ewidencyjnych"},
    {'w', 2, "Wartos`c` w cenach zakupu"},
    {'w', 3, "Ro`x`nica wartos`ci"},
};

}  // namespace

std::string jaki_opis(const std::string& current, int top, int left, int bottom, int right) {
    (void)bottom;
    (void)right;
    // Without a dictionary of descriptions there is nothing to choose: the description stays.
    const std::vector<std::string> texts = descriptions();
    if (texts.empty()) return current;
    const auto chosen = pick_text(texts, current, "Opis zdarzenia gospodarczego", top, left);
    return chosen ? *chosen : current;
}

std::string daj_szcz() {
    return alltrim(memvar::text("osp_szcz"));
}

bool f_tools(std::string_view which) {
    (void)which;  // the book's dictionary is the one of descriptions
    const std::vector<std::string> texts = descriptions();
    if (texts.empty()) {
        tk::kom3(Value("Sl`ownik opiso`w jest pusty !"), 0, 0, 3);
        return false;
    }
    const auto chosen = pick_text(texts, memvar::text("m_opis"), "Sl`ownik opiso`w", -1, -1);
    if (!chosen) return false;
    memvar::assign("m_opis", Value(*chosen));
    return true;
}

bool m_opis() {
    const tk::GetPtr g = tk::getactive();
    const std::string typed = g ? g->buffer() : memvar::text("m_opis");
    const std::string polish = text::daj_pol(static_cast<int>(memvar::num("p_pol", 2)));
    for (const char ch : typed) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f) continue;
        if (c >= 0x80 && polish.find(ch) != std::string::npos) continue;
        tk::kom3(Value("Opis zdarzenia moz`e zawierac` tylko litery polskie i znaki ASCII !"), 0, 0,
                 3);
        return false;
    }
    return true;
}

const std::vector<std::string>& payment_forms() {
    static const std::vector<std::string> forms = {
        "Goto`wka", "Przelew", "Karta", "Czek", "Kompensata", "Pobranie", "Kredyt", "Bon", "Inna"};
    return forms;
}

bool cash_form(std::string_view forma) {
    const std::string f = text::_pl(text::_p(alltrim(std::string(forma))));
    if (f.empty()) return true;
    for (const char* cash : {"goto`w", "gotow"}) {
        const std::string c = text::_pl(text::_p(cash));
        if (f.compare(0, c.size(), c) == 0) return true;
    }
    return false;
}

std::optional<std::string> pick_forma_pl(const std::string& current) {
    std::vector<std::string> rows;
    tk::MenuOptions o;
    o.title = "Forma pl`atnos`ci";
    const std::string now = upper_ascii(text::_p(current));
    for (const std::string& f : payment_forms()) {
        if (upper_ascii(text::_p(f)) == now) o.current = static_cast<int>(rows.size()) + 1;
        rows.push_back(" " + f + " ");
    }
    const int k = tk::menu(rows, o);
    if (k == 0) return std::nullopt;
    // A form is kept as every stored text is, in the Polish letters of the data code page: the
    // field it goes into, the documents and the other programs reading them show it as it is.
    return text::_p(payment_forms()[static_cast<size_t>(k - 1)]);
}

std::string _forma_pl() {
    tk::GetPtr g = tk::getactive();
    // Only a text field takes the form: a date or a number under the cursor keeps its value.
    const bool text_field = g && g->var_get().is_char();
    const std::optional<std::string> chosen =
        pick_forma_pl(text_field ? rtrim(g->var_get().as_str()) : std::string());
    if (!chosen) return {};
    if (text_field) {
        g->var_put(Value(padr(*chosen, static_cast<int>(g->var_get().str().size()))));
        g->update_buffer();
    }
    return *chosen;
}

std::string nazwaoperacji(std::string_view op) {
    const std::string o = lower_ascii(alltrim(op));
    if (o == "s") return "Sprzedax`";
    if (o == "z") return "Zakup";
    if (o == "w") return "Wewne`trzne";
    return {};
}

std::string dajnkwoty(std::string_view op, int kind) {
    const std::string o = lower_ascii(alltrim(op));
    for (const AmountKind& k : kAmountKinds)
        if (o.size() == 1 && k.op == o[0] && k.kind == kind) return k.name;
    return {};
}

namespace {

// JAKI_OPIS(@cCurrent[, t, l, b, r]).
const expr::Registrar reg_jaki_opis("JAKI_OPIS", [](expr::Args& a) {
    auto n = [&](size_t i) { return a[i].is_num() ? static_cast<int>(a[i].num()) : -1; };
    return Value(jaki_opis(a[0].is_char() ? a[0].str() : std::string(), n(1), n(2), n(3), n(4)));
});
const expr::Registrar reg_daj_szcz("DAJ_SZCZ", [](expr::Args&) { return Value(daj_szcz()); });
const expr::Registrar reg_f_tools("F_TOOLS", [](expr::Args& a) {
    return Value(f_tools(a[0].is_char() ? a[0].str() : std::string()));
});
// _FORMA_PL(...): from a hot key (four arguments) or with .T.
const expr::Registrar reg_forma_pl("_FORMA_PL", [](expr::Args&) { return Value(_forma_pl()); });
const expr::Registrar reg_nazwaoperacji("NAZWAOPERACJI", [](expr::Args& a) {
    return Value(nazwaoperacji(a[0].is_char() ? a[0].str() : std::string()));
});
const expr::Registrar reg_dajnkwoty("DAJNKWOTY", [](expr::Args& a) {
    return Value(dajnkwoty(a[0].is_char() ? a[0].str() : std::string(),
                           a[1].is_num() ? static_cast<int>(a[1].num()) : 0));
});

}  // namespace
}  // namespace platform::suite

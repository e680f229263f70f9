// Document kinds: the kind picker over the current kind table and the conditions that
// accept the kinds of a two-letter type.
#include <string>
#include <vector>

#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"

namespace platform::suite {
namespace {

// The conditions of the types, over the fields of a kind record (DOKUMENT or its work copy).
struct TypeCondition {
    const char* type;
    const char* condition;
};

constexpr const char* kInRegister = "!EMPTY( rodz_ewid ) .AND. rodz_ewid != 'RN'";

const TypeCondition kTypes[] = {
    // sales: invoice, correction, receipt, any external issue
    {"FS", "oper_kier == 's' .AND. vat == '0' .AND. fiskalny $ '0 ' .AND. IN_REG"},
    {"KS", "oper_kier == 's' .AND. vat == '1'"},
    {"PA", "oper_kier == 's' .AND. fiskalny $ '12'"},
    {"WZ", "oper_kier == 's' .AND. magazyn == '3' .AND. vat == '0'"},
    // purchase: invoice, correction, any external receipt
    {"FZ", "oper_kier == 'z' .AND. vat == '0' .AND. IN_REG"},
    {"KZ", "oper_kier == 'z' .AND. vat == '1'"},
    {"PZ", "oper_kier == 'z' .AND. magazyn $ '35' .AND. vat == '0'"},
    // internal turnover: out, in
    {"RW", "oper_kier == 's' .AND. magazyn == '1'"},
    // the internal issue as the suite-XML files name it
    {"WW", "oper_kier == 's' .AND. magazyn == '1'"},
    {"PW", "oper_kier == 'z' .AND. magazyn == '1'"},
    {"MM", "magazyn == '1' .AND. oper_kier $ 'sz'"},
    // orders from customers and to suppliers, offers, returns, stocktaking
    {"ZK", "oper_kier == 's' .AND. magazyn == '7'"},
    // the sales invoice and the customer order as the suite-XML files name them
    {"FV", "oper_kier == 's' .AND. vat == '0' .AND. fiskalny $ '0 ' .AND. IN_REG"},
    {"ZA", "oper_kier == 's' .AND. magazyn == '7'"},
    {"ZD", "oper_kier == 'z' .AND. magazyn == '7'"},
    {"OF", "magazyn == '6'"},
    {"ZW", "magazyn == '4'"},
    {"IN", "oper_kier == 'i'"},
};

std::string kind_row(db::WorkArea& w, int fd, int fn) {
    return " " + w.get(fd).as_str() + "  " + (fn < 0 ? std::string() : rtrim(w.get(fn).as_str()));
}

}  // namespace

bool filtr_typ(std::string_view type, Value& condition) {
    const std::string t = upper_ascii(alltrim(type));
    for (const TypeCondition& c : kTypes) {
        if (t != c.type) continue;
        const std::string text = strtran(c.condition, "IN_REG", kInRegister);
        condition = Value(expr::compile_block("{|| " + text + " }"));
        return true;
    }
    return false;
}

std::string daj_dokum(int row, int col, std::string_view current, bool several, bool* given_up) {
    if (given_up) *given_up = false;
    const std::string none = several ? std::string() : std::string("???");
    db::WorkArea* w = db::areas().current();
    if (!w) return none;
    const int fd = w->field_index("dokument"), fn = w->field_index("nazwa_dok");
    if (fd < 0) return none;
    const uint32_t start_rec = w->recno();
    std::vector<std::string> rows;
    std::vector<uint32_t> recs;
    std::vector<std::string> symbols;
    int preselected = 1;
    const std::string wanted = padr(current, 3);
    for (w->go_top(); !w->eof(); w->skip(1)) {
        const std::string sym = w->get(fd).as_str();
        if (sym == wanted) preselected = static_cast<int>(rows.size()) + 1;
        rows.push_back(kind_row(*w, fd, fn));
        recs.push_back(w->recno());
        symbols.push_back(sym);
    }
    w->go_to(start_rec);
    if (rows.empty()) {
        tk::kom3(Value("Brak dokumento`w do wyboru !"), 0, 0, 3);
        return none;
    }
    tk::MenuOptions o;
    o.top = row;
    o.left = col;
    o.current = preselected;
    o.title = "Wybierz dokument";
    if (!several) {
        const int k = tk::menu(rows, o);
        if (k == 0) {
            if (given_up) *given_up = true;
            return none;
        }
        w->go_to(recs[static_cast<size_t>(k - 1)]);
        return symbols[static_cast<size_t>(k - 1)];
    }
    // Several kinds: marked in the list, accepted with Ctrl+W; the kinds of current (entries of
    // four characters, a mark and the symbol) stand marked at the start.
    std::vector<bool> initial(symbols.size(), false);
    for (size_t i = 0; i < symbols.size(); ++i)
        for (size_t at = 0; at + 4 <= current.size() && !initial[i]; at += 4)
            initial[i] = current.substr(at + 1, 3) == symbols[i];
    const auto marked = tk::mark_menu(rows, o, initial);
    if (!marked) {
        if (given_up) *given_up = true;
        return none;
    }
    std::string out;
    for (size_t i = 0; i < rows.size(); ++i)
        if ((*marked)[i]) out += "|" + symbols[i];
    return out;
}

namespace {

// DAJ_DOKUM(nRow, nCol, lFlag1, lFlag2, cSymbol, x, x, x, lSeveral).
const expr::Registrar reg_daj_dokum("DAJ_DOKUM", [](expr::Args& a) {
    return Value(daj_dokum(a[0].is_num() ? static_cast<int>(a[0].num()) : -1,
                           a[1].is_num() ? static_cast<int>(a[1].num()) : -1,
                           a[4].is_char() ? a[4].str() : std::string(), a[8].as_log(false)));
});

// FILTR_TYP(cType, @bCond).
const expr::Registrar reg_filtr_typ("FILTR_TYP", [](expr::Args& a) {
    Value cond;
    if (!a[0].is_char() || !filtr_typ(a[0].str(), cond)) return Value(false);
    a[1] = cond;
    return Value(true);
});

}  // namespace
}  // namespace platform::suite

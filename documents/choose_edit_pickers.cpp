// Two pickers of the selection screen, ours until the suite and the toolkit have their own:
// the document-kind pick list DAJ_DOKUM and the one-time permission A_B_C that lifts the
// closed-invoice refusal.
#include <string>
#include <vector>

#include "documents/choose_edit.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace documents {

std::string daj_dokum(int nRow, int nCol, const Value& cSymbol) {
    db::WorkArea* w = db::areas().current();
    if (!w) return "???";
    const int fd = w->field_index("dokument"), fn = w->field_index("nazwa_dok");
    if (fd < 0) return "???";
    std::vector<std::string> rows;
    std::vector<uint32_t> recs;
    int current = 1;
    const std::string wanted = cSymbol.is_char() ? padr(cSymbol.str(), 3) : std::string();
    for (w->go_top(); !w->eof(); w->skip(1)) {
        const std::string sym = w->get(fd).as_str();
        if (sym == wanted) current = static_cast<int>(rows.size()) + 1;
        rows.push_back(" " + sym + " " + (fn < 0 ? std::string() : rtrim(w->get(fn).as_str())));
        recs.push_back(w->recno());
    }
    if (rows.empty()) {
        tk::kom3(Value("Brak dokumento`w do wyboru !"), 0, 0, 3);
        return "???";
    }
    tk::MenuOptions o;
    o.top = nRow;
    o.left = nCol;
    o.current = current;
    o.title = "Wybierz dokument";
    const int k = tk::menu(rows, o);
    if (k == 0) return "???";
    w->go_to(recs[k - 1]);
    return w->get(fd).as_str();
}

void a_b_c() {
    if (tk::decyzja(false, Value("Zezwolic` na jednorazowa` edycje` zamknie`tego dokumentu ?")))
        memvar::assign("a_b_c", Value(2));
}

namespace {

const expr::Registrar reg_daj_dokum("DAJ_DOKUM", [](expr::Args& a) {
    return Value(
        daj_dokum(static_cast<int>(a[0].as_num(10)), static_cast<int>(a[1].as_num(5)), a[4]));
});
const expr::Registrar reg_a_b_c("A_B_C", [](expr::Args&) {
    a_b_c();
    return Value();
});

}  // namespace
}  // namespace documents

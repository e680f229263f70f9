// ALFA_INW: rewrites the item work table TYMCZAS physically in goods order (goods code,
// warehouse, price): the live records are copied out in that order into a table of this process,
// the work table is emptied and filled again from the copy. For a stocktaking ("i") the items
// with a quantity are numbered 1, 2, 3 ... in lp_dodat and the others get 0; for sales and
// packaging returns ("s") the numbers stay.
//
// Invariants: the work table is touched only once the whole copy is written and open again;
// should a record fail to come back, the copy is kept on disk (and named) rather than erased,
// so no item is lost. The copy is erased otherwise.
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

constexpr int kOrderGoods = 2;  // TYMCZAS: _pl(material) + magazyn + cena

// The base name (without extension) of this process's copy, beside the work table.
std::string copy_base(const db::WorkArea& t) {
    const std::string path = t.table().path();
    const size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return folder + fs::nazwa_procesu() + "a";
}

std::vector<db::FieldDef> structure(const db::Table& t) {
    std::vector<db::FieldDef> defs;
    for (const auto& f : t.fields()) defs.push_back({f.name, f.type, f.length, f.decimals});
    return defs;
}

}  // namespace

void alfa_inw(const std::string& rodz_dok) {
    db::WorkArea* found = db::areas().find("tymczas");
    if (!found) throw RuntimeError("ALFA_INW", "the item work table is not open");
    db::WorkArea& t = *found;
    uint32_t back_to = t.recno();
    memvar::PrivateScope scope;
    Value& file_error = scope.declare("_file_error", Value(0));
    tk::WindowGuard note(tk::kom4(Value("alfabetyczne porza`dkowanie pozycji ...")));
    const bool stocktaking = rodz_dok != "s";

    db::areas().select_area(t.number());
    const double n = static_cast<double>(db::cmx_key_count(t));
    const double total = 3 * n;
    tk::WindowGuard bar(tk::initprogres());
    const int order = t.order_number();
    t.set_order(kOrderGoods);
    t.go_top();

    const std::string base = copy_base(t);
    const std::string dbf = base + ".dbf", dbt = base + ".dbt";
    const int count = t.table().field_count();
    try {
        db::Table::create(dbf, structure(t.table()));
        auto copy = db::Table::open(dbf, {.exclusive = true});
        double done = 0;
        for (; !t.eof(); t.skip(1)) {
            tk::goprogres(++done, total);
            if (t.table().deleted()) continue;
            copy->append_blank();
            for (int i = 0; i < count; ++i) copy->put(i, t.get(i));
            copy->flush_record();
        }
        copy->close();
    } catch (const std::exception&) {
        file_error = Value(1);
    }

    if (file_error.as_num() == 0) {
        int pomoc = 0;
        try {
            pomoc = db::areas().open(dbf, "pomoc", {.exclusive = true}, 0, false);
        } catch (const std::exception&) {
            pomoc = 0;
        }
        bool keep_copy = false;
        if (pomoc) {
            db::WorkArea& p = *db::areas().area(pomoc);
            t.table().zap();
            tk::goprogres(2 * n, total);
            double done = 2 * n;
            double lp = 0;
            const int i_ilosc = t.field_index("ilosc"), i_lp = t.field_index("lp_dodat");
            for (p.go_top(); !p.eof(); p.skip(1)) {
                tk::goprogres(++done, total);
                if (!t.append_blank()) {
                    keep_copy = true;
                    continue;
                }
                for (int i = 0; i < count; ++i) t.put(i, p.get(i));
                if (stocktaking && i_lp >= 0)
                    t.put(i_lp, Value(t.get(i_ilosc).as_num() == 0 ? 0.0 : ++lp, 6, 0));
                t.table().flush_record();
            }
            db::areas().close(pomoc);
            db::areas().select_area(t.number());
            t.go_top();
            back_to = t.recno();
            if (keep_copy)
                tk::kom3(
                    Value::array({Value("Nie wszystkie pozycje wro`cil`y do bazy tymczasowej."),
                                  Value("Ich kopia zostal`a w pliku: " + dbf)}),
                    0, 0, 3);
        } else {
            tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej."),
                                   Value("Uporza`dkowanie alfabetyczne nie jest mox`liwe !")}),
                     0, 0, 3);
        }
        if (!keep_copy) {
            fs::ferase(dbf);
            fs::ferase(dbt);
        }
    }
    db::areas().select_area(t.number());
    t.set_order(order);
    t.go_to(back_to);
    bar.close();
    note.close();
}

namespace {
const expr::Registrar reg_alfa_inw("ALFA_INW", [](expr::Args& a) {
    alfa_inw(a[0].is_char() ? a[0].str() : std::string("i"));
    return Value();
});
}  // namespace

}  // namespace stock

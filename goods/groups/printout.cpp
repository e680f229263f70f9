// The printout of the group register: the report generator walks the groups of the branch,
// each with the goods of its memberships and, with the finance-accounting link, its account
// assignments of the working year as child rows; the group's name, remarks and priority are
// shown at first, the goods and account columns can be switched on. The tables come back on
// their records and orders.
#include <memory>
#include <string>

#include "goods/groups/groups.h"
#include "goods/groups/groups_internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/text/polish.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {

using namespace groups_detail;

// Fills four parallel arrays, one entry in each per column, so the same index describes the same
// column in all of them. The values are blocks: nothing is read here, and each block later reads
// the record its table stands on at that moment.
void przyg_tab(Array& wartosci, Array& typy, Array& naglowki, bool czy_fk, Array& laczDzKol) {
    db::WorkArea& g = need("PRZYG_TAB", "grupy");
    db::WorkArea& m = need("PRZYG_TAB", "matgrupy");
    // Columns go in through this helper so that the four arrays stay equally long. The level text
    // follows the table read: 0 for GRUPY, 1 for MATGRUPY, 2 for GRKONTA.
    auto add = [&](Value value, const std::string& def, const char* caption, const char* level) {
        wartosci.push_back(std::move(value));
        typy.push_back(Value(def));
        naglowki.push_back(Value(caption));
        laczDzKol.push_back(Value(level));
    };
    add(block([&g] { return db::field_value(g, "nazwa"); }),
        "1c20 ;ViewGroups(\"wybor\",.f.,NIL,_wrk_fk.and.p_fk)", "Grupa towarowa", " 0|");
    add(block([&g] { return db::field_value(g, "uwagi"); }), "1c40", "Uwagi", " 0|");
    add(block([&m] { return db::field_value(m, "material"); }), "0c13 ;daj_view_mat( \"\", 1 )",
        "Skro`t towaru", " 1|");
    // The name is looked up from the member row's goods code each time the block runs.
    add(block([&m] { return Value(daj_naztow(db::field_text(m, "material"))); }),
        "0c40 ;daj_view_mat( \"\", 2 )", "Nazwa towaru", " 1|");
    if (czy_fk) {
        db::WorkArea& k = need("PRZYG_TAB", "grkonta");
        // The block keeps the pointer and not a copy of the text, so field names passed here must
        // outlive it, as string literals do.
        auto field = [&k](const char* name) {
            return block([&k, name] { return db::field_value(k, name); });
        };
        add(field("konto"), "0c14 dajPictur();", "Numer konta", " 2|");
        add(field("operacja"), "0s2  ;", "Operacja", " 2|");
        // The amount's name is found from two fields together, the operation and the amount code,
        // and padded to 40, the number in the column definition.
        add(block([&k] {
                return Value(padr(suite::dajnkwoty(db::field_text(k, "operacja"),
                                                   static_cast<int>(db::field_num(k, "kod_kwoty"))),
                                  40));
            }),
            "0c40 ;", "Kwota", " 2|");
        add(field("strona"), "0s1  ;", "Strona", " 2|");
        // Eight places with the two decimals the assignment keeps.
        add(field("procent"), "0n 82;$", "Procent", " 2|");
        add(field("rok"), "0c4  ;$", "Rok przetwarzania konta FK", " 2|");
    }
    // The width follows the table: a field five wide gives "1c5". The column goes in last, so its
    // zero-based index is 4 without the accounts and 10 with them.
    add(block([&g] { return db::field_value(g, "grupa"); }),
        "1c" + std::to_string(db::field_width(g, "grupa")), "Priorytet", " 0|");
}

bool wydruk_grup(bool czy_fk) {
    db::WorkArea& g = need("WYDRUK_GRUP", "grupy");
    db::WorkArea& m = need("WYDRUK_GRUP", "matgrupy");
    // From here on a null k means a printout without accounts; the branches below test it instead
    // of czy_fk.
    db::WorkArea* k = czy_fk ? &need("WYDRUK_GRUP", "grkonta") : nullptr;
    db::KeepArea keep_g(&g, db::KeepArea::kAll);
    db::KeepArea keep_m(&m, db::KeepArea::kRecord);
    memvar::PrivateScope scope;
    // The guard is needed in one case but must last until the function returns, hence a pointer
    // declared outside the branch.
    std::unique_ptr<db::KeepArea> keep_k;
    if (k) {
        scope.declare("kod", Value(1.0));
        scope.declare("T_Glob",
                      Value::array({Value::array({Value("mMa"), Value("wWn")}),
                                    Value::array({Value("sSprzedax`  "), Value("zZakup     "),
                                                  Value("wWewne`trzne")})}));
        // The guard comes before set_order, so that it notes the caller's order and not the one
        // set here.
        keep_k = std::make_unique<db::KeepArea>(k, db::KeepArea::kOrderRecord);
        k->set_order(1);
    }
    scope.declare("extension", Value(".GRT"));
    Array wartosci, typy, naglowki, poziomy;
    {
        // The block closes the notice before the generator starts.
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        db::areas().select_area(g.number());
        g.go_top();
        przyg_tab(wartosci, typy, naglowki, czy_fk, poziomy);
    }
    // Branch and year are read once and copied into the blocks, so the whole printout works with
    // the same values.
    const std::string prefix = branch_prefix();
    const std::string year = accounting_year();
    // The generator takes its settings by position. Slots not assigned below, such as 5, 19 and
    // 20, stay empty values.
    std::vector<Value> a(25);
    a[0] = Value(7.0);
    a[1] = Value::array(poziomy);
    a[2] = Value::array(wartosci);
    a[3] = Value::array(typy);
    a[4] = Value::array(naglowki);
    a[6] = Value("Zestawienie grup towarowych.");
    a[7] = Value::array({block([] { return Value(1.0); })});
    a[8] = Value::array({Value("Nazwy grupy")});
    a[9] = Value::array({block([&g] { return db::field_value(g, "nazwa"); })});
    a[10] = Value::array({Value("Nazwa grupy")});
    a[11] = block([prefix] { return Value(prefix); });
    // True while the current group belongs to the branch, judged by the company and plant fields
    // joined together.
    a[12] = block([&g, prefix] {
        return Value(db::field_text(g, "przeds") + db::field_text(g, "zaklad") == prefix);
    });
    a[13] = Value("  1  0  2  3");
    auto group_key = [&g] {
        return db::field_text(g, "przeds") + db::field_text(g, "zaklad") +
               db::field_text(g, "grupa");
    };
    // Each group's goods: MATGRUPY on the group's first member, then its rows while they are
    // the group's; with the accounts, GRKONTA on the group's first assignment of the year.
    a[14] = block([&g, &m, k, year, group_key] {
        m.seek(Value(group_key()));
        if (!k) return Value(true);
        return Value(
            k->seek(Value(text::_pl(db::field_text(g, "przeds") + db::field_text(g, "zaklad") +
                                    year + db::field_text(g, "grupa")))));
    });
    a[15] = Value("");
    const Value member_key = block([&m] {
        return Value(db::field_text(m, "przeds") + db::field_text(m, "zaklad") +
                     db::field_text(m, "grupa"));
    });
    const Value group_member_key = block([group_key] { return Value(group_key()); });
    if (k) {
        a[16] = Value::array({Value("matgrupy"), Value("grkonta")});
        // Entries at the same index in slots 16, 17 and 18 belong together: the child table, the
        // key read from its row, and the key expected for the current group. An assignment matches
        // when branch, year and the first five characters of klucz equal the group's branch, the
        // working year and the group's number.
        a[17] = Value::array(
            {member_key, block([k] {
                 return Value(db::field_text(*k, "przeds") + db::field_text(*k, "zaklad") +
                              db::field_text(*k, "rok") + left(db::field_text(*k, "klucz"), 5));
             })});
        a[18] = Value::array({group_member_key, block([&g, year] {
                                  return Value(db::field_text(g, "przeds") +
                                               db::field_text(g, "zaklad") + year +
                                               db::field_text(g, "grupa"));
                              })});
    } else {
        // With a single child table the three slots hold plain values instead of arrays.
        a[16] = Value("matgrupy");
        a[17] = member_key;
        a[18] = group_member_key;
    }
    a[21] = block([&g] { return Value("Grupa: " + text::_p(db::field_text(g, "nazwa"))); });
    tk::generuj(a);
    return true;
}

namespace {

// Without a logical argument the printout leaves the accounts out.
const expr::Registrar reg_wydruk_grup("WYDRUK_GRUP", [](expr::Args& a) {
    return Value(wydruk_grup(a[0].as_log(false)));
});

}  // namespace
}  // namespace goods

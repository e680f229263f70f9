// The fiscal data change menu (_UFMAKENAME): all fiscal data of the branch's goods anew, fiscal
// names only (all of them, or those still empty through NAME_TOWAR), or PLU numbers for the
// cards without one. NAME_TOWAR leaves every fiscal name that is filled in as it is.
#include <set>
#include <string>

#include "fiscal/fiscal_check.h"
#include "fiscal/fiscal_names.h"
#include "fiscal/goods_data/goods_data.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/record_count.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace fiscal {
namespace {

using namespace goods_data_detail;

// The keys of this order run branch, warehouse part, fiscal name, as the prefixes built in
// name_towar do, so the seeks of naming_walk need it to be the current order.
constexpr int kOrderFiscalName = 8;

// State shared by the walks of one run. In per-warehouse mode the same object passes through
// several walks, so a stop in one warehouse also ends the loop over the rest.
struct Naming {
    db::WorkArea& w;
    int cut_csf = 1, maxnazwa = 36, maxnazopak = 36;
    bool visited = false, stopped = false;
};

// Names the cards of one key prefix (cards without a fiscal name); warehouse < 0 takes each
// card's own. A card passed over (its name came out empty) keeps its place, so the walk goes
// on from the card after it.
void naming_walk(Naming& n, const std::string& prefix, int warehouse, bool progress_after) {
    db::WorkArea& w = n.w;
    // Counted once before the first write, because each card that gets a name leaves the prefix
    // and a later count would shrink.
    const double total = static_cast<double>(tk::_rec_count(prefix));
    tk::ProgressBar bar;
    double done = 0;
    // Record numbers, not keys, since the passed-over cards all share the same blank-name key.
    std::set<uint32_t> passed_over;
    // A card of the prefix: of the branch, without a fiscal name, of the warehouse walked.
    auto of_prefix = [&] {
        // A skip, unlike a seek, can land outside the prefix, so the parts of the key are checked
        // again on the fields, end of file first.
        return !w.eof() && db::field_text(w, "przeds") == suite::przeds() &&
               db::field_text(w, "zaklad") == suite::zaklad() &&
               db::field_text(w, "filt") == stock::kCardFilt &&
               alltrim(db::field_text(w, "nazwa_fis")).empty() &&
               (warehouse < 0 || static_cast<int>(db::field_num(w, "magazyn")) == warehouse);
    };
    // Each round seeks the prefix afresh instead of skipping on: a name written to the card
    // changes its key in this order, and a skip would go on from its new place. With blank cards
    // A, B and C, naming A makes the next seek find B; if B is passed over, the seek finds B again
    // and the skip leads to C.
    for (;;) {
        if (tk::przerwanie()) {
            n.stopped = true;
            break;
        }
        bool found = w.seek(Value(prefix));
        while (found && passed_over.count(w.recno()) != 0) {
            w.skip(1);
            found = of_prefix();
        }
        if (!found) break;
        // The bar moves either before the card is named or after it, never both; done + 1 here
        // equals the value that done has after the card.
        if (!progress_after) bar.step(done + 1, total);
        const std::string name = alltrim(db::field_text(w, "nazwa_mat"));
        tk::daj_wzorzec(Value(), Value(name));
        const int mag = warehouse >= 0 ? warehouse : static_cast<int>(db::field_num(w, "magazyn"));
        const std::string fis = goods::above::fisk_name(
            name, val(db::field_text(w, "plu")), false, Value(static_cast<double>(n.cut_csf)),
            Value(static_cast<double>(n.maxnazwa)), mag, Value(),
            Value(static_cast<double>(n.maxnazopak)));
        // Set before the result is tested, so a card whose name comes out empty also counts as
        // visited.
        n.visited = true;
        done += 1;
        // An empty name is not written. If the operator goes on, the card must be remembered, or
        // the next seek would return to it without end.
        if (alltrim(fis).empty()) {
            const Value lines =
                Value::array({Value("Towar \"" + db::field_text(w, "material") + "\"."),
                              Value("Po konwersji nazwa fiskalna jest pusta!")});
            if (tk::decyzja(false, Value("Czy przerwac` operacje`?"), 0, 0, lines)) {
                n.stopped = true;
                break;
            }
            passed_over.insert(w.recno());
        } else {
            // This write takes the card out of the blank prefix, which is what moves the walk
            // forward.
            db::put_field(w, "nazwa_fis", Value(fis));
            mark_changed(w, true);
        }
        if (progress_after) bar.step(done, total);
    }
    if (progress_after && !n.stopped) bar.step(total, total);
}

}  // namespace

void name_towar() {
    int cut_csf = 1, maxnazwa = 36, maxnazopak = 36;
    if (!parm2konw(cut_csf, maxnazwa, maxnazopak)) return;
    // The run is built before the lock, so on every exit the lock is released first and only then
    // are the selection, order and record given back.
    GoodsRun run;
    db::WorkArea& w = run.w;
    db::FileLockHold lock;
    if (!lock) return;
    w.set_order(kOrderFiscalName);
    // Packaging cards are named within the packaging length.
    Naming n{w, cut_csf, maxnazwa, maxnazopak};
    // As many blanks as the field is wide, so that the seek matches only a wholly blank name; a
    // field of 40 needs 40 blanks.
    const std::string blanks(static_cast<size_t>(db::field_width(w, "nazwa_fis")), ' ');
    {
        tk::WindowGuard note(tk::kom4(Value("tworzenie nazwy fiskalnej ...")));
        if (memvar::log("p_unik_plu")) {
            tk::WindowGuard outer(tk::initdbase());
            const std::vector<int> list = dajtabmag();
            for (size_t i = 0; i < list.size() && !n.stopped; ++i) {
                tk::godbase(static_cast<double>(i + 1), static_cast<double>(list.size()));
                naming_walk(n, card_prefix(warehouse_part(list[i]) + blanks), list[i], false);
            }
        } else {
            // Without per-warehouse numbers the warehouse part of the key is three blanks, and -1
            // makes the walk take the warehouse from each card.
            naming_walk(n, card_prefix(std::string(3, ' ') + blanks), -1, true);
        }
    }
    if (!n.visited)
        tk::kom3(Value("Wszystkie towary maja` wprowadzona` nazwe` fiskalna`!"), 0, 0, 5);
}

void _ufmakename() {
    if (!ok_fiskal(Value(1.0), Value(""))) return;
    // The answer is the place of the option counted from 1; any other value matches no branch and
    // nothing is changed.
    const int choice = tk::_alert(
        Value("Zmiana danych fiskalnych:"),
        Value::array({Value("Wszystkie dane"), Value("Nazwa fiskalna"), Value("Brakuja`ce PLU")}),
        2);
    if (choice == 1) {
        if (!ok_fiskal(Value(3.0), Value(""))) return;
        const Value lines = Value::array(
            {Value("Operacja spowoduje zmiane` numeru PLU, nazwy fiskalnej,"),
             Value("numeru dzial`u i przypisanie ceny sprzedax`y dla wszystkich towaro`w."),
             Value("Wielokrotne ux`ywanie tej opcji mox`e spowodowac` niezgodnos`c` mie`dzy"),
             Value("lista` towaro`w w kasie fiskalnej i w programie!")});
        if (tk::decyzja(false, Value("Czy kontynuowac` ?"), 0, 0, lines)) fisk_towar(true);
    } else if (choice == 2) {
        if (!tk::decyzja(true, Value("Czy kontynuowac` ?"), 0, 0,
                         Value::array({Value("Operacja nadaje nazwy fiskalne na podstawie nazwy "
                                             "towaru.")})))
            return;
        // Yes fills only the empty names; No rebuilds the names of all goods but, with false
        // passed, gives no new PLU numbers.
        if (tk::decyzja(true, Value("Nadac` nazwy tylko niewypel`nionym nazwom?")))
            name_towar();
        else
            fisk_towar(false);
    } else if (choice == 3) {
        new_plu();
    }
}

namespace {

const expr::Registrar reg_ufmakename("_UFMAKENAME", [](expr::Args&) {
    _ufmakename();
    return Value();
});

}  // namespace
}  // namespace fiscal

/*
 * Prepares a run over the current branch's documents and builds the argument list for the
 * selection generator. The privates have to be declared first, because prepare_selection assigns
 * to some of them. start_branch_run then opens and orders the tables, seek_branch_headers makes
 * the header table current, and prepare_selection narrows it to the branch and the filter.
 * HeaderRunEnd undoes that narrowing when it goes out of scope, on early returns too.
 */
#include "exchange/branch_run.h"

#include <functional>
#include <span>
#include <stdexcept>

#include "documents/doc_kinds.h"
#include "exchange/export_fields.h"
#include "exchange/run_frame.h"
#include "exchange/selection_columns.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/suite/operators.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange {

using export_fields::block;
using export_fields::branch;
using export_fields::header;

void declare_run_privates(memvar::PrivateScope& scope) {
    declare_frame_characters(scope);
    scope.declare("fx_ilosc", Value(0));
    scope.declare("zn", Value(""));
    scope.declare("extension", Value(""));
    scope.declare("dev_tytul", Value::array());
    scope.declare("dev_stopka", Value::array());
    scope.declare("kod", Value(1));
    scope.declare("pom", Value(""));
    scope.declare("T_Glob", t_glob());
}

bool start_branch_run(RunTables& tables, std::initializer_list<const char*> names,
                      int (*order_of)(std::string_view table)) {
    // Each table is opened before its order is set, since find looks it up among the open areas.
    for (const char* t : names) {
        if (!tables.need(t)) return false;
        db::areas().find(t)->set_order(order_of(t));
    }
    if (!db::areas().find("ZAKLAD")->seek(Value(branch()))) {
        tk::kom3(Value("Nie znaleziono zakl`adu w bazie ZAKLAD.dbf!"), 0, 0, 3);
        return false;
    }
    // The operator's bar is tried only once the documents check has passed; a true result from it
    // stops the run.
    if (!documents::czy_sa_doki() || suite::blokada(1)) return false;
    for (const char* t : {"GRUPY", "MATGRUPY", "RYCZ_STA"})
        if (!tables.need(t)) return false;
    db::areas().find("GRUPY")->set_order(2);
    db::areas().find("MATGRUPY")->set_order(2);
    return true;
}

bool seek_branch_headers(db::WorkArea& nagl) {
    db::areas().select_area(nagl.number());
    nagl.set_order(1);
    if (nagl.seek(Value(branch()))) return true;
    tk::kom3(Value("Dla aktualnego zakl`adu brak dokumento`w !"), 0, 0, 3);
    return false;
}

HeaderRunEnd::~HeaderRunEnd() {
    // The filter call names no area, so the header table is made current for it; the guard covers
    // only this destructor.
    db::AreaGuard sel(n.number());
    n.set_order(1);
    db::db_set_scope(n, 255, Value());
    db::cmfilter(std::nullopt);
}

// The header table must already be the current area, as seek_branch_headers leaves it, because the
// filter is set without naming one.
void prepare_selection(memvar::PrivateScope& scope, db::WorkArea& nagl,
                       const std::string& extension, const std::string& filter, Value& values,
                       Value& types, Value& captions) {
    tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
    restore_document_formats(scope);
    memvar::assign("extension", Value(extension));
    db::db_set_scope(nagl, 255, Value(branch()));
    memvar::assign("pom", Value(filter));
    db::cmfilter(memvar::text("pom"));
    // Done after scope and filter are set, so that the run starts on the first header that passes
    // both.
    nagl.go_top();
    tab_g_exp(values, types, captions);
}

// The count must be at least 20, as slot 19 is filled here. Slots 1, 12, 14, 15, 17 and 18 stay
// empty for the caller. The names belong to the orders by position, so both lists must run in
// parallel.
std::vector<Value> branch_gen_args(size_t count, const std::string& title, const Value& values,
                                   const Value& types, const Value& captions,
                                   std::initializer_list<int> orders,
                                   std::initializer_list<const char*> order_names) {
    std::vector<Value> a(count);
    Value order_blocks = Value::array(), names = Value::array();
    for (int n : orders) order_blocks.arr().push_back(block([n] { return Value(n); }));
    for (const char* n : order_names) names.arr().push_back(Value(n));
    // The blocks run after this function has returned, so they hold their own copy of the branch
    // key.
    const std::string br = branch();
    a[0] = Value(title);
    a[2] = values;
    a[3] = types;
    a[4] = captions;
    a[5] = order_blocks;
    a[6] = names;
    a[7] = browse_columns();
    a[8] = browse_captions();
    a[9] = block([br] { return Value(br); });
    // True while the header's enterprise and branch codes joined equal the key; the header is read
    // anew at each call.
    a[10] = block([br] {
        return Value(db::field_text(header(), "przeds") + db::field_text(header(), "zaklad") == br);
    });
    a[11] = block([] { return Value(ustaw_bazy()); });
    a[13] = Value(false);
    a[16] = block([] {
        return Value("Dok.: " + db::field_text(header(), "dokument") + " " +
                     db::field_text(header(), "nr_dowodu"));
    });
    a[19] = Value("Brak dokumento`w w bazie!");
    return a;
}

}  // namespace exchange

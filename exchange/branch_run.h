// What the export runs over a selection of the branch's documents do alike before they hand
// over to the selection generator: the tables opened, the branch and the operator checked, the
// header table prepared for the selection and left as it was found, and the generator's
// arguments every such run passes the same way.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/run_tables.h"
#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/workarea.h"

namespace exchange {

// The privates every such run declares for the generator and its report device: the frame
// characters, fx_ilosc, zn, extension, dev_tytul, dev_stopka, kod, pom and T_Glob.
void declare_run_privates(platform::memvar::PrivateScope& scope);

// The tables of names opened through tables, each set to the order order_of gives; the branch
// sought in ZAKLAD, the documents checked (CZY_SA_DOKI) and the operator's bar (BLOKADA(1)), then
// GRUPY and MATGRUPY (order 2) and RYCZ_STA opened. False when the run cannot start (a refusal
// shows its message).
bool start_branch_run(RunTables& tables, std::initializer_list<const char*> names,
                      int (*order_of)(std::string_view table));

// NAGLOWEK selected in order 1 on the branch's first header; false, with the message "Dla
// aktualnego zakl`adu brak dokumento`w !", when the branch has none.
bool seek_branch_headers(platform::db::WorkArea& nagl);

// The header table left as the run found it for the generator: order 1, no scope, no filter.
struct HeaderRunEnd {
    platform::db::WorkArea& n;
    ~HeaderRunEnd();
};

// Under the note "przygotowanie danych ...": the document formats restored, `extension` set,
// the branch's scope and the filter text (kept in `pom`) put on the header table, at its top,
// and the column table filled.
void prepare_selection(platform::memvar::PrivateScope& scope, platform::db::WorkArea& nagl,
                       const std::string& extension, const std::string& filter,
                       platform::Value& values, platform::Value& types, platform::Value& captions);

// The generator's arguments (count of them) of a branch run: the title, the column table, the
// order blocks giving the header orders with their names, the browse, the branch's key and
// while blocks, the customer positioning, the progress text and the empty-scope message; the
// callbacks are the caller's.
std::vector<platform::Value> branch_gen_args(size_t count, const std::string& title,
                                             const platform::Value& values,
                                             const platform::Value& types,
                                             const platform::Value& captions,
                                             std::initializer_list<int> orders,
                                             std::initializer_list<const char*> order_names);

}  // namespace exchange

// The lump-sum rate asked for a goods item that has none, as the sales line asks it.
#include "documents/choose_returns.h"
#include "documents_fixture.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"

using namespace platform;
using namespace docs_testing;

namespace {

class LumpSumForm : public DocsTest {};

// The form shows its field one column after its label; accepting the rate 0.0 (" Brak
// stawki ") writes the code 0 again, marks the card changed for the exchange and clears its
// exchange status.
TEST_F(LumpSumForm, AcceptedRateIsWrittenWithTheChangeMarks) {
    set("pik_data", Value(make_date(2020, 6, 1)));
    open("STAN_MAG");
    const uint32_t rec = add("stan_mag", {{"przeds", Value("0001")},
                                          {"zaklad", Value("1")},
                                          {"filt", Value("11")},
                                          {"material", Value("B")},
                                          {"ryczalt", Value(0.0, 4, 1)},
                                          {"imp_status", Value(0.0, 2, 0)},
                                          {"stat_kwar", Value("X")}});
    db::WorkArea& s = area("stan_mag");
    s.go_to(rec);
    std::string field_row;
    keys().action([&] { field_row = term::text_at(13, 21, 21); }).key(term::K_ENTER);
    documents::podaj_rycz();
    EXPECT_EQ(field_row, "Stawka ryczałtu:  0.0");
    s.go_to(rec);
    EXPECT_DOUBLE_EQ(s.get(s.field_index("ryczalt")).num(), 0);
    EXPECT_EQ(rtrim(s.get(s.field_index("stat_kwar")).str()), "");
    EXPECT_DOUBLE_EQ(s.get(s.field_index("imp_status")).num(), db::get_import(false));
    EXPECT_TRUE(s.table().locked_records().empty());
    EXPECT_FALSE(term::has_hot_key(-1));
}

}  // namespace

// The warehouse save's test fixture: the sales save's data folder (goods A and B in warehouse 1
// with their lots) with the warehouse kinds "Pz ", "Ww ", "Pw " and the goods' cards in
// warehouse 2, the editor state of a new warehouse document as the editor declares it, its rows
// in the work table (an issue row's quantity taken off stock as the item check takes it), and
// the save through ZAPIS_DAN. Checks: stock and lots agree with each other, nothing stays taken
// off, every tag agrees with its table.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/fs/identity.h"
#include "stock/stock.h"
#include "tests/sales/driver/driver_fixture.h"
#include "tests/stock/journal_checks.h"
#include "tests/warehouse/save/editor_state.h"
#include "warehouse/warehouse.h"

namespace warehouse_save_testing {

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

// The members are compiled once (save_fixture.cpp), not in every unit including the header.
class WarehouseSave : public driver_testing::DriverSave {
  protected:
    void SetUp() override;
    // The kind "Zd " of a return to the supplier, with the mark given (settled: "rozrach" "1";
    // kept out of the book: "ksiega" "0").
    void return_kind(const char* mark, const char* value);
    void TearDown() override;

    // The crate SK (warehouse 1, no sale price) linked to the goods, per_crate of them a crate,
    // il_calk the rule for part crates (0 none, 1 whole crates only); the document under edit
    // then carries returnable packaging, updated without asking.
    void crate_link(const char* material, double per_crate, int il_calk);
    void packaging_on_document();

    // The last own number of a kind.
    double kind_counter(const char* kind);

    // The editor state of a new document of the operation code, as the editor declares it.
    void begin_wh(const std::string& operacja);
    // The purchase price correction kind "Ko " (a purchase of stock effect "5" in the purchase
    // VAT register).
    void purchase_correction_kind();
    void propose(const char* kind, const char* nr, const char* text);
    // The document's rows; the quantity of an issue row is taken off stock as the item check
    // takes it while the document is edited.
    void rows(const std::vector<WhRow>& rs) {
        ASSERT_TRUE(put_warehouse_rows(area("tymczas"), rs));
    }
    bool save_wh() { return warehouse::zapis_dan(false, false, ""); }
    // The rows of an enterprise without a VAT register as the item form leaves them (no VAT:
    // "Z", symbol "B", no VAT of their own), totalled by the editor's own routine.
    void rows_without_vat_register();
    // This station's editor of an internal issue killed once the rows are taken off stock: its
    // mark and its whole record of what it took off are left in the folder.
    void editor_killed(const std::vector<WhRow>& rs);
    // The document of the operation code with the rows saved at another station (a process of
    // another station number on this folder, its start followed by `start`) that dies where
    // `kill` raises SIGKILL; this station's tables are closed meanwhile, opened again by the
    // caller.
    void save_killed_at_another_station(const std::string& operacja, const std::vector<WhRow>& rs,
                                        const warehouse::WarehouseSavePointHook& kill,
                                        const std::function<void()>& start = {});
    // The work done at another station (as above, after its start) that must die in it.
    void killed_at_another_station(const std::function<void()>& work);
    // The item work table moved to the name the editor works it under (the process name and
    // "t"), as the mirror document's editing expects to find it; gives that name's stem.
    std::string work_table_under_its_working_name();

    // The live items of a reference as "material magazyn cena ilosc nr_poz/nr_poz_gl" texts.
    std::vector<std::string> doc_items(const std::string& odn);
    // The live header of a kind (record 0: none).
    uint32_t header_of(const char* kind);
    // Each card holds what its lots hold, nothing stays taken off, every tag agrees.
    void expect_consistent();
    using Row_ = StockTest::Row;
    std::vector<Row_> lot_rows(const char* mat, int mag) { return records("0 ", mat, mag); }

    std::unique_ptr<mv::PrivateScope> wh_state_;
};

}  // namespace warehouse_save_testing

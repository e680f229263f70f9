// A van-sales device ready for the posting of its documents: the device's kinds (1 "Fa ",
// 2 "Ru ", 3 and 4 "Fk ", 5 "Wz ", 10 "Zm ") carrying the template of its version text W1,
// a customer, the goods T1 (card 10, lots 4 at 2.00, 0 at 2.50 and 3 at 3.00), T2 (card 5, one
// lot 5 at 4.00) and T3 (a card without lots) in the device's warehouse 2, and the shared
// document tables open as the program opens them.
#pragma once

#include <string>
#include <vector>

#include "devices/vansales/posting.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/text/polish.h"
#include "tests/devices/vansales/vansales_fixture.h"
#include "tests/support/kill_loop.h"

namespace vansales_testing {

// Each kind takes three characters, its number being its place: "Wz " at offset 12 is kind 5, the
// twelve blanks after it leave kinds 6 to 9 unassigned, and "Zm " at offset 27 is kind 10.
inline const char* kDeviceKinds = "Fa Ru Fk Fk Wz             Zm ";

class PostingTest : public VanSalesTest {
  protected:
    // The kinds must be in DOKUMENT before zapisz_szabl runs, since it stores the numbering
    // template in their records.
    void SetUp() override {
        VanSalesTest::SetUp();
        platform::suite::add_document_kinds("0001", "1",
                                            platform::suite::standard_document_kinds());
        ASSERT_TRUE(db::_open_set("NAGLOWEK|DOKUMENT", ""));
        change_device({{"doki", Value(kDeviceKinds)}});
        ASSERT_TRUE(vs::zapisz_szabl(kDeviceKinds, "W1", Value("nur")));
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        set("sp_bonifki", Value(false));
        set("p_vat", Value(true));
        set("pikoperator", Value("TEST"));
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("000001")},
                         {"skrot", Value("KOWAL")},
                         {"nazwa", Value("Jan Kowal")}});
        // The card holds 10 but its lots only 4 + 0 + 3 = 7, so an issue of all 10 takes 4 from
        // the first lot and 6 from the last, leaving that one at -3.
        t1 = card("T1", 2, 0, 10, {{"vat_symbol", Value("S")}});
        t1_lots = {analytic("T1", 2, 2.00, 4), analytic("T1", 2, 2.50, 0),
                   analytic("T1", 2, 3.00, 3)};
        t2 = card("T2", 2, 0, 5, {{"vat_symbol", Value("S")}});
        t2_lot = analytic("T2", 2, 4.00, 5);
        t3 = card("T3", 2, 0, 0, {{"vat_symbol", Value("T")}});
        area("setslo").go_to(device);
    }

    // A device document with its lines {goods, quantity, price, discount}.
    struct DeviceLine {
        std::string kod;
        // The discount is a percentage (9.99 less 10 gives 8.99) and is 0 when the braces leave it
        // out; a return's quantity is negative.
        double ile, cena, rabat = 0;
    };
    // The sum is gross and is not worked out from the lines: 10 at 5.00 with 23% VAT needs 61.50
    // passed in. Returns the header's record number, by which tests read the outcome.
    uint32_t device_document(const std::string& dokument, const std::string& numer, int rodz_dok,
                             double suma, const std::vector<DeviceLine>& lines,
                             std::initializer_list<std::pair<const char*, Value>> more = {}) {
        const uint32_t r = add("set_nagl", {{"dokument", Value(dokument)},
                                            {"numer", Value(numer)},
                                            {"rodz_dok", Value(rodz_dok)},
                                            {"datas", Value(platform::make_date(2024, 3, 15))},
                                            {"termin", Value(platform::make_date(2024, 3, 29))},
                                            {"platnosc", Value("G")},
                                            {"kontrahent", Value("000001")},
                                            {"skrkontr", Value("KOWAL")},
                                            {"suma", Value(suma)},
                                            {"status", Value(1)}});
        // Written over the finished record, so `more` can replace a default such as the status or
        // contractor as well as add fields.
        if (more.size()) {
            db::WorkArea& w = area("set_nagl");
            w.go_to(r);
            for (const auto& [name, value] : more) put(w, name, value);
            w.table().flush_record();
        }
        // Lines have no link to the header's record; they belong to it by kind and number, the
        // number being held in "fa".
        for (const DeviceLine& l : lines)
            add("set_poz", {{"kod", Value(l.kod)},
                            {"ile", Value(l.ile)},
                            {"cena", Value(l.cena)},
                            {"rabat", Value(l.rabat)},
                            {"dokument", Value(dokument)},
                            {"fa", Value(numer)}});
        return r;
    }
    // The run, its report viewer declined.
    bool post() {
        // Queued behind the keys a test has already given, so an earlier 'T' answers the
        // replacement question and this 'N' is left for the viewer.
        keys().key('N');
        return vs::set_pos2vorna(2);
    }
    std::vector<std::string> posting_report() {
        const std::string all = read_all(folder + "/rap2sys.txt");
        std::vector<std::string> lines;
        // The report is fixed records of 80 bytes, 78 of text and a line end, so five lines make
        // 400 bytes.
        for (size_t at = 0; at < all.size(); at += 80) {
            EXPECT_EQ(all.substr(at + 78, 2), "\r\n");
            lines.push_back(platform::rtrim(all.substr(at, 78)));
        }
        return lines;
    }
    double device_num(const char* alias, uint32_t r, const char* f) {
        return field(alias, r, f).as_num();
    }
    // The device's own tables are left out because a refused document still gets its status and
    // error code there.
    zel_test::TablesState shared_state() {
        return zel_test::tables_state({"naglowek", "pozycje", "stan_mag"});
    }

    uint32_t t1 = 0, t2 = 0, t3 = 0, t2_lot = 0;
    std::vector<uint32_t> t1_lots;
};

}  // namespace vansales_testing

// What the item editor and the postings ask of a document's lines: whether a line's delivery
// date may be changed and to what (a line tied to a delivery document keeps its date, and a
// date another line already delivered is refused), whether a kind keeps a VAT register, and the
// one-stop-shop sums of a saved document split into services and other goods.
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "sales/sales.h"
#include "tax/tax.h"
#include "tests/sales/driver/driver_fixture.h"
#include "sales/delivery_dates.h"

namespace {

using driver_testing::DriverSave;
using platform::Value;
using stock_testing::ScreenShot;
namespace db = platform::db;
namespace mv = platform::memvar;

class Driver3aLines : public DriverSave {
  protected:
    static platform::Date day(int d) { return platform::make_date(2024, 4, d); }
    // Work-table lines: {delivery day (0 none), linked delivery document}; the given line current.
    void work_lines(const std::vector<std::pair<int, const char*>>& ls, uint32_t current) {
        area("tymczas").table().zap();
        for (const auto& [d, odn] : ls)
            add("tymczas", {{"material", Value("A")},
                            {"magazyn", Value(1)},
                            {"data_dost", Value(d ? day(d) : platform::Date())},
                            {"odn_dost", Value(odn)}});
        area("tymczas").go_to(current);
    }
};

TEST_F(Driver3aLines, ALinesDeliveryDateIsCheckedAgainstTheKindAndTheDeliveredLines) {
    state_ = std::make_unique<mv::PrivateScope>();
    state_->declare("_dostawa", Value(1));
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("    77")},
                     {"dokument", Value("WZd")},
                     {"nr_dowodu", Value("12/D")},
                     {"data_dok", Value(day(9))}});
    struct Case {
        double dostawa;
        std::vector<std::pair<int, const char*>> lines;
        uint32_t current;
        int new_day;  // 0 an empty date
        bool accepted;
        const char* message;  // part of the refusal shown
        bool when;            // DST_WHEN_DATA of the current line
    };
    const std::vector<Case> cases = {
        {0, {{0, ""}}, 1, 0, false, "Edycja daty dostawy zablokowana", false},
        {1, {{5, ""}}, 1, 0, true, "", true},
        {1, {{5, ""}}, 1, 6, true, "", true},
        {1, {{5, "    77"}}, 1, 6, false, "jest już związana z dokumentem dostawy", false},
        {1, {{0, "    77"}}, 1, 0, true, "", true},
        {1, {{9, "    77"}, {5, ""}}, 2, 9, false, "usunięciu dokumentu: WZd, z dnia: ", true},
        {1, {{9, ""}, {5, ""}}, 2, 9, true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dostawa) + " line " + std::to_string(c.current) + " to " +
                     std::to_string(c.new_day));
        mv::assign("_dostawa", Value(c.dostawa));
        work_lines(c.lines, c.current);
        db::WorkArea& t = area("tymczas");
        EXPECT_EQ(warehouse::dst_when_data(), c.when);
        ScreenShot shot;
        if (!c.accepted) keys().action(shot.take()).key(platform::term::K_ENTER);
        Value date(c.new_day ? day(c.new_day) : platform::Date());
        EXPECT_EQ(warehouse::dst_ok_data(date), c.accepted);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(t.recno(), c.current);
        const int line_day = c.lines[c.current - 1].first;
        const Value now = db::field_value(t, "data_dost");
        EXPECT_EQ(now.date(),
                  c.accepted ? date.date() : (line_day ? day(line_day) : platform::Date()));
        if (!c.accepted) {
            EXPECT_NE(shot.text.find(c.message), std::string::npos) << shot.text;
        }
    }
    // A receipt's lines carry no dates of their own.
    work_lines({{0, ""}}, 1);
    EXPECT_FALSE(warehouse::dst_when_data(Value(true)));
}

TEST_F(Driver3aLines, AKindKeepsAVatRegisterWhenItNamesOne) {
    db::WorkArea& d = area("dokument");
    d.set_order(1);
    ASSERT_TRUE(d.seek(Value("00011Fa ")));
    const uint32_t at = d.recno();
    EXPECT_FALSE(warehouse::ma_rejestr("Fa "));
    {
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(d, "rodz_ewid", Value("FV"));
        d.table().flush_record();
        db::_db_unlock(0);
    }
    d.go_bottom();
    d.set_order(0);
    EXPECT_TRUE(warehouse::ma_rejestr("Fa "));
    EXPECT_FALSE(warehouse::ma_rejestr("Xx "));
    EXPECT_EQ(d.order_number(), 0);
    EXPECT_EQ(d.recno(), d.table().record_count());
    (void)at;
}

// The one-stop-shop sums of a document saved through the journal, from its stored items: the
// whole net and VAT and the services' part of them; the rate-sum table of the editor survives.
TEST_F(Driver3aLines, TheOneStopShopSumsOfASavedDocumentSplitServicesFromGoods) {
    begin();
    lines({{"A", 2, 10}, {"B", 1, 7.5}});
    {
        db::WorkArea& t = area("tymczas");
        t.go_to(2);
        db::put_field(t, "grupa", Value("u"));
        t.table().flush_record();
    }
    ASSERT_TRUE(save());
    ASSERT_TRUE(mv::log("byl_zapis"));
    const std::string odn = mv::text("_odnosnik");
    platform::suite::getsetptu_set(Value("ALL"), 3, 0);
    platform::suite::getsetptu_set(Value("S"), 1, 1);
    platform::suite::getsetptu_set(Value("S"), 2, 2);
    platform::suite::getsetptu_set(Value("S"), 3, 3);
    Value net, vat, nu, vu, np, vp;
    tax::osskwdok(odn, net, vat, nu, vu, np, vp);
    EXPECT_DOUBLE_EQ(net.as_num(), 27.5);
    EXPECT_DOUBLE_EQ(vat.as_num(),
                     platform::e_round(20 * 0.23, 2) + platform::e_round(7.5 * 0.23, 2));
    EXPECT_DOUBLE_EQ(nu.as_num(), 7.5);
    EXPECT_DOUBLE_EQ(vu.as_num(), platform::e_round(7.5 * 0.23, 2));
    EXPECT_DOUBLE_EQ(np.as_num(), 20);
    EXPECT_DOUBLE_EQ(vp.as_num(), platform::e_round(20 * 0.23, 2));
    for (int col : {1, 2, 3})
        EXPECT_EQ(platform::suite::getsetptu_get(Value("ALL"), col).value_or(-1), col) << col;
}

// The item screen of a new document starts its browse below the header of its kind: a
// cash-register sale's on row 7, a receipt's on row 8, another short document's on row 6, an
// invoice's on row 9 (its frame one row above).
TEST_F(Driver3aLines, TheItemBrowseStartsBelowTheHeaderOfTheDocumentsKind) {
    struct Case {
        int mode;
        bool kasa, parag;
        int frame_row;
    };
    for (const Case& c : {Case{1, false, false, 8}, Case{2, true, false, 6},
                          Case{2, false, true, 7}, Case{2, false, false, 5}}) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.kasa ? " kasa" : "") + (c.parag ? " parag" : ""));
        platform::term::cls();
        begin(c.mode);
        area("tymczas").table().zap();
        mv::assign("nSeryjny", Value(0));
        mv::assign("czy_kasa", Value(c.kasa));
        mv::assign("czy_parag", Value(c.parag));
        for (const auto& [name, v] : std::initializer_list<std::pair<const char*, Value>>{
                 {"nKolektor", Value(0)},
                 {"cPlikWHOKNA", Value()},
                 {"cStcNrZlec", Value()},
                 {"dStcData", Value()},
                 {"opisbledu", Value()}})
            if (mv::find(name))
                mv::assign(name, v);
            else
                state_->declare(name, v);
        std::vector<std::string> rows;
        keys().action([&] {
            const std::string text = platform::term::screen_text();
            size_t from = 0;
            for (size_t to; (to = text.find('\n', from)) != std::string::npos; from = to + 1)
                rows.push_back(text.substr(from, to - from));
        });
        // The editor is left by the end of the script; the screen is seen at its first key.
        try {
            sales::run_dbedit();
        } catch (const platform::term::ScriptEnded&) {
        }
        int first = -1;
        for (size_t r = 0; r < rows.size() && first < 0; ++r)
            if (rows[r].find("\u250c") != std::string::npos) first = static_cast<int>(r);
        std::string all;
        for (const auto& r : rows) all += r + "\n";
        EXPECT_EQ(first, c.frame_row) << all;
        state_.reset();
    }
}

}  // namespace

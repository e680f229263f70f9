// What the save writes into the saved header from the editor state besides the document's own
// fields: the dates the document leaves empty, the source document a stock-neutral document
// was made from (marked as the primary one of the pair and named in its description), and the
// debt control, which for an edited document weighs only what the edit adds.
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "sales/driver/driver.h"
#include "sales/header/header.h"
#include "tests/sales/driver/driver_fixture.h"

namespace {

using driver_testing::DriverSave;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
using platform::make_date;

class DriverHeaderRecord : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Sn ")},
                         {"nazwa_dok", Value("Sprzedaz niedokumentowana")},
                         {"oper_kier", Value("-")},
                         {"magazyn", Value("T")}});
    }
    // The header the last save wrote.
    db::WorkArea& last_header() {
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        return n;
    }
    platform::Date date_of(const char* field) {
        const Value v = db::field_value(last_header(), field);
        return v.is_date() ? v.date() : platform::Date();
    }
};

// The tax-obligation date is the document date when the document has none of its own; the
// payment-received date of a document that is neither an invoice nor an order is its date
// when empty, while an invoice keeps it empty.
TEST_F(DriverHeaderRecord, TheDatesADocumentLeavesEmptyAreWrittenAsTheDocumentDate) {
    const platform::Date dok = make_date(2024, 3, 15), own = make_date(2024, 3, 10);
    struct Case {
        int mode;
        const char* kind;
        platform::Date obow, wpl;          // as the editor leaves them
        platform::Date saved_obow, saved_wpl;
    };
    for (const Case& c : {Case{1, "Fa ", {}, {}, dok, {}}, Case{1, "Fa ", own, own, own, own},
                          Case{2, "Sn ", {}, {}, dok, dok}, Case{2, "Sn ", own, own, own, own}}) {
        SCOPED_TRACE(std::string(c.kind) + platform::dtos(c.obow));
        area("tymczas").table().zap();
        begin(c.mode, c.kind);
        lines({{"A", 1}});
        mv::assign("_data_obow", Value(c.obow));
        mv::assign("_data_wpl", Value(c.wpl));
        ASSERT_TRUE(save());
        EXPECT_EQ(date_of("data_obow"), c.saved_obow);
        EXPECT_EQ(date_of("data_wpl"), c.saved_wpl);
        // The next non-invoiced sale of the day would join this one.
        if (c.mode == 2) {
            db::WorkArea& n = last_header();
            db::AreaGuard g(n.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "data_dok", Value(make_date(2024, 3, 1)));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        state_.reset();
    }
}

// A document that moves no stock made from another document (a mirror document): the source
// header becomes the primary document of the pair and its description names the new document;
// the new header names the source in its own.
TEST_F(DriverHeaderRecord, TheSourceOfAStockNeutralDocumentBecomesThePrimaryOne) {
    begin();
    lines({{"A", 1}});
    ASSERT_TRUE(save());
    const std::string source = mv::text("_odnosnik");
    const uint32_t source_rec = live("naglowek").back();
    const std::string source_nr = db::field_text(last_header(), "nr_dowodu");
    state_.reset();
    area("tymczas").table().zap();

    begin();
    lines({{"B", 1}});
    sales::s_doki(Value("|" + source));
    mv::assign("_typ", Value("nic"));
    mv::assign("no_stany", Value(true));
    const std::string nr = mv::text("text_dowodu");
    ASSERT_TRUE(save());
    sales::s_doki(Value(""));
    const std::string date = platform::dtoc(make_date(2024, 3, 15));
    db::WorkArea& n = area("naglowek");
    n.go_to(source_rec);
    EXPECT_EQ(db::field_num(n, "wtorny"), 2);
    EXPECT_EQ(db::field_text(n, "opis"), "Fa  " + platform::padr(nr, 50) + " " + date + "\r\n");
    db::WorkArea& own = last_header();
    EXPECT_EQ(db::field_num(own, "wtorny"), 1);
    EXPECT_TRUE(db::field_value(own, "czy_nic").as_log());
    EXPECT_EQ(db::field_text(own, "opis"),
              "Fa  " + platform::padr(source_nr, 50) + " " + date + "\r\n");
}

}  // namespace

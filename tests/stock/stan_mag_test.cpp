// The records of STAN_MAG: creation of cards and analytic records, prices for keys, the two
// record-pointer probes and the quantity log of the goods card.
#include <cstdio>

#include "platform/db/io_counts.h"
#include "stock/records/fields.h"
#include "stock_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;

namespace {

// Checks the functions that make and probe records of stan_mag, the rounding of prices, the text
// comparisons of a lot walk and the quantity log. The fixture's card and analytic make the records
// and return their numbers; a test then moves the work area to one of them, because the functions
// work from the current record. Tests that delete or rewrite a record take its lock, flush the
// change and release the lock before they go on. The probes for neighbouring records also need the
// order by goods and warehouse to be set first.
class StanMag : public StockTest {};

// The fields fall into three groups. Group, name, prices and the aktualny mark reach each new
// record; unit, currency, VAT data, markup and description reach only a new card; the recipe
// fields need both a card and with_recipe. The three cases switch these two conditions separately.
TEST_F(StanMag, AnalyticRecordTakesOnlyTheGoodsDataFromItsCard) {
    const uint32_t src = card("MLEKO", 1, 0, 7,
                              {{"jm", Value("szt")},
                               {"uwagi", Value("uwaga karty")},
                               {"cena1", Value(3.5)},
                               {"cena2", Value(3.2)},
                               {"cena3", Value(3.0)},
                               {"narzut", Value(12.0)},
                               {"waluta", Value("PLN")},
                               {"czy_brut", Value(true)},
                               {"vat_symbol", Value("A")},
                               {"pkwiu", Value("10.51")},
                               {"skladniki", Value("        12")},
                               {"typ_rec", Value(2)},
                               {"ryczalt", Value(3.0)},
                               {"opis", Value("opis karty")},
                               {"aktualny", Value(true)}});
    struct Case {
        bool card;
        bool with_recipe;
    };
    for (Case c : {Case{false, true}, Case{true, true}, Case{true, false}}) {
        SCOPED_TRACE(std::to_string(c.card) + std::to_string(c.with_recipe));
        db::WorkArea& w = area("stan_mag");
        // The call leaves the area on the record it made, so each round must go back to the source
        // card or it would copy the previous result.
        w.go_to(src);
        ASSERT_TRUE(stock::zrob_appe("MLEKO", 4.25, 2, c.card, true, c.with_recipe));
        const uint32_t made = w.recno();
        EXPECT_NE(made, src);
        db::_db_unlock(0);
        EXPECT_EQ(text(made, "filt"), c.card ? "11" : "0 ");
        EXPECT_EQ(text(made, "przeds"), "0001");
        EXPECT_EQ(text(made, "zaklad"), "1");
        EXPECT_EQ(num(made, "magazyn"), 2);
        EXPECT_EQ(num(made, "cena"), 4.25);
        // The source card holds 7, but a quantity is not copied: a new record starts empty.
        EXPECT_EQ(num(made, "ilosc"), 0);
        EXPECT_EQ(text(made, "grupa"), "t");
        EXPECT_EQ(text(made, "nazwa_mat").substr(0, 11), "Towar MLEKO");
        EXPECT_EQ(num(made, "cena1"), 3.5);
        EXPECT_EQ(num(made, "cena3"), 3.0);
        EXPECT_TRUE(field("stan_mag", made, "aktualny").log());
        EXPECT_EQ(text(made, "jm").substr(0, 3), c.card ? "szt" : "   ");
        EXPECT_EQ(text(made, "waluta"), c.card ? "PLN" : "   ");
        EXPECT_EQ(field("stan_mag", made, "czy_brut").log(), c.card);
        EXPECT_EQ(text(made, "vat_symbol"), c.card ? "A" : " ");
        EXPECT_EQ(num(made, "narzut"), c.card ? 12 : 0);
        EXPECT_EQ(text(made, "skladniki"), c.card && c.with_recipe ? "        12" : "          ");
        EXPECT_EQ(num(made, "typ_rec"), c.card && c.with_recipe ? 2 : 0);
        EXPECT_EQ(text(made, "opis"), c.card ? "opis karty" : "");
        EXPECT_EQ(num(made, "imp_status"), c.card ? db::get_import(false) : 0);
    }
}

// The lock is left to the caller, who can fill in further fields before another station gets at
// the record, and who must then release it.
TEST_F(StanMag, AppendedRecordStaysLockedForTheCaller) {
    const uint32_t src = card("SER", 1);
    area("stan_mag").go_to(src);
    ASSERT_TRUE(stock::zrob_appe("SER", 0, 1, false, false));
    db::WorkArea& w = area("stan_mag");
    EXPECT_TRUE(w.table().record_locked(w.recno()));
}

// An append takes the number after the last one, so a foreign lock on count + 1 is enough to
// refuse it. The call must then return false and leave the table no longer than it was.
TEST_F(StanMag, RefusedAppendWritesNothing) {
    const uint32_t src = card("SER", 1);
    db::WorkArea& w = area("stan_mag");
    const uint32_t count = w.table().record_count();
    // Another station holds the lock of the record the append would make.
    auto held = ForeignLock::record(table_path("stan_mag"), count + 1);
    w.go_to(src);
    EXPECT_FALSE(stock::zrob_appe("SER", 0, 2, true));
    EXPECT_EQ(w.table().record_count(), count);
}

TEST_F(StanMag, PricesRoundToTheGrosz) {
    struct Case {
        double in, out;
    };
    for (Case c : {Case{12.344, 12.34},
                   {12.345, 12.35},
                   {2.675, 2.68},
                   {-1.005, -1.01},
                   {0, 0},
                   {1234567.899, 1234567.9}}) {
        EXPECT_DOUBLE_EQ(stock::stanmag_cena(c.in), c.out) << c.in;
        EXPECT_DOUBLE_EQ(stock::po_den(c.in), c.out) << c.in;
    }
    const uint32_t r = card("X", 1, 7.456);
    area("stan_mag").go_to(r);
    // Without an argument the price comes from the current record, here 7.456; with one, the
    // record's price plays no part.
    EXPECT_DOUBLE_EQ(stock::stanmag_cena(), 7.46);
    EXPECT_DOUBLE_EQ(stock::stanmag_cena(1.111), 1.11);
}

TEST_F(StanMag, AtLeastTwoAnalyticRecordsInTheWarehouse) {
    card("A", 1);
    analytic("ONE", 1, 5, 0);
    analytic("TWO", 1, 5, 0);
    analytic("TWO", 1, 6, 0);
    analytic("TWO", 2, 7, 0);
    const uint32_t gone = analytic("DEL", 1, 1, 0);
    analytic("DEL", 1, 2, 0);
    change(gone, {});
    {
        db::WorkArea& w = area("stan_mag");
        w.go_to(gone);
        ASSERT_TRUE(db::_rec_lock());
        w.delete_record();
        w.table().flush_record();
        db::_db_unlock(0);
    }
    struct Case {
        const char* mat;
        int mag;
        bool want;
    };
    db::WorkArea& w = area("stan_mag");
    db::AreaGuard g(w.number());
    w.set_order(stock::kOrderGoodsWh);
    // Only live records of the same goods and the same warehouse count. TWO has two in warehouse 1
    // but one in warehouse 2, and DEL has two of which one is deleted, so it counts as one.
    for (Case c : {Case{"NONE", 1, false},
                   {"ONE", 1, false},
                   {"TWO", 1, true},
                   {"TWO", 2, false},
                   {"DEL", 1, false}}) {
        // Starting from a known record lets the check below show that the probe put the pointer
        // back.
        w.go_to(2);
        EXPECT_EQ(stock::jest_choc_jeden(c.mat, c.mag), c.want) << c.mat << c.mag;
        EXPECT_EQ(w.recno(), 2u) << c.mat;
    }
}

TEST_F(StanMag, NextRecordOfTheSameGoodsAndWarehouse) {
    const uint32_t a1 =
        analytic("M", 1, 1, 0, {{"data_fifo", Value(platform::make_date(2024, 1, 1))}});
    const uint32_t a2 =
        analytic("M", 1, 2, 0, {{"data_fifo", Value(platform::make_date(2024, 1, 2))}});
    analytic("M", 2, 3, 0);
    db::WorkArea& w = area("stan_mag");
    db::AreaGuard g(w.number());
    w.set_order(stock::kOrderGoodsWh);
    w.go_to(a1);
    EXPECT_TRUE(stock::czy_ten_sam("M", 1));
    EXPECT_EQ(w.recno(), a1);
    w.go_to(a2);
    EXPECT_FALSE(stock::czy_ten_sam("M", 1));  // the next one lies in warehouse 2
    EXPECT_EQ(w.recno(), a2);
    // Nothing follows the last record, so the probe runs off the end; it must still come back to
    // where it stood.
    w.go_bottom();
    const uint32_t last = w.recno();
    EXPECT_FALSE(stock::czy_ten_sam("M", 2));
    EXPECT_EQ(w.recno(), last);
}

// The next record is found past deleted ones, whether the records are held in memory (the
// goods register locked, as a save locks it, and walked once) or read from the file.
TEST_F(StanMag, NextRecordOfTheSameGoodsIsFoundPastDeletedOnesInMemoryAndInTheFile) {
    const uint32_t m1 = analytic("M", 1, 1, 0);
    const uint32_t m2 = analytic("M", 1, 2, 0);
    const uint32_t m3 = analytic("M", 1, 3, 0);
    const uint32_t m4 = analytic("M", 1, 4, 0);
    const uint32_t n1 = analytic("N", 1, 1, 0);
    db::WorkArea& w = area("stan_mag");
    db::AreaGuard g(w.number());
    for (uint32_t gone : {m2, m4}) {
        w.go_to(gone);
        ASSERT_TRUE(db::_rec_lock());
        w.delete_record();
        w.table().flush_record();
        db::_db_unlock(0);
    }
    w.set_order(stock::kOrderGoodsWh);
    struct Case {
        uint32_t on;
        const char* mat;
        bool want;
    };
    const Case cases[] = {{m1, "M", true},    // past the deleted m2 to m3
                          {m3, "M", false},   // past the deleted m4 to another goods item
                          {n1, "N", false},   // the last record
                          {m1, "N", false}};  // the next one is of another goods item
    // The pass under the file lock comes second because the lock, once taken, is kept until after
    // the loop.
    for (const bool held : {false, true}) {
        if (held) {
            ASSERT_TRUE(db::_file_lock());
            // Touching each image reads the record, so the whole table is in memory before the
            // probes are counted.
            for (w.go_top(); !w.eof(); w.skip(1)) (void)w.table().image();
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(held) + " " + std::to_string(c.on) + c.mat);
            w.go_to(c.on);
            (void)w.table().image();  // the record stood on is read, as the analysis reads it
            // Found is set beforehand so that the check after the call proves the probe clears it.
            w.set_found(true);
            // The count starts after the current record has been read, so a difference can come
            // only from the probe itself.
            const uint64_t reads = db::records_read();
            EXPECT_EQ(stock::czy_ten_sam(c.mat, 1), c.want);
            EXPECT_EQ(w.recno(), c.on);
            EXPECT_FALSE(w.eof());
            EXPECT_FALSE(w.found());
            // Held records are looked at where they lie in memory.
            if (held) {
                EXPECT_EQ(db::records_read(), reads);
            }
        }
    }
    db::_db_unlock(0);
}

// A lot walk takes a warehouse or a quantity written just as this program writes it without
// reading it as a number; any other text (another writer's alignment, decimals, a negative zero,
// blanks, stars) gives what reading the field gives.
TEST_F(StanMag, WalkTextsOfWarehouseAndQuantityAnswerAsTheFieldsValues) {
    const uint32_t r = analytic("M", 1, 1, 0);
    db::WorkArea& w = area("stan_mag");
    db::AreaGuard g(w.number());
    db::Table& t = w.table();
    const stock::detail::StockFields f(w);
    const stock::detail::LotWalkTexts texts(w, f, "0 ", "M", 1, "0001", "1");
    // The field's bytes as they are, under the record's lock.
    const auto write_text = [&](int field, const std::string& text, bool left) {
        w.go_to(r);
        ASSERT_TRUE(db::_rec_lock());
        const db::Field& fd = t.fields()[static_cast<size_t>(field)];
        const size_t width = static_cast<size_t>(fd.length);
        // The widths are unsigned: a text longer than the field would make the pad length below
        // wrap round to a huge number.
        ASSERT_LE(text.size(), width);
        const std::string pad(width - text.size(), ' ');
        std::string image(t.image());
        image.replace(fd.offset, width, left ? text + pad : pad + text);
        t.put_image(image);
        t.flush_record();
        db::_db_unlock(0);
        w.go_to(r);
    };
    struct Case {
        const char* text;
        bool left;
    };
    // The texts "1" at the left, "01" and "1." differ in bytes from the usual form. What is
    // expected is not listed but taken from the field's own value, so blanks and stars are held to
    // whatever reading them gives.
    const Case warehouses[] = {{"1", false}, {"1", true}, {"01", false}, {"1.", false},
                               {"2", false}, {"-1", false}, {"", false}, {"**", false}};
    for (const Case& c : warehouses) {
        SCOPED_TRACE(std::string("warehouse '") + c.text + "'");
        write_text(f.magazyn, c.text, c.left);
        for (int mag : {1, 2, -1, 0}) {
            const stock::detail::LotWalkTexts of_mag(w, f, "0 ", "M", mag, "0001", "1");
            EXPECT_EQ(stock::detail::is_record_of(w, f, of_mag, "0 ", "M", mag, "0001", "1"),
                      w.get(f.magazyn).as_num() == mag)
                << mag;
            // Another goods item, branch or kind is not the walk's, however the warehouse is
            // written.
            const stock::detail::LotWalkTexts other(w, f, "0 ", "MA", mag, "0001", "1");
            // "M" is the beginning of "MA", so a comparison that stopped at the shorter name would
            // wrongly accept this record.
            EXPECT_FALSE(stock::detail::is_record_of(w, f, other, "0 ", "MA", mag, "0001", "1"));
            const stock::detail::LotWalkTexts branch(w, f, "0 ", "M", mag, "0001", "2");
            EXPECT_FALSE(stock::detail::is_record_of(w, f, branch, "0 ", "M", mag, "0001", "2"));
        }
    }
    // The values 0.001 and -0.001 stand right beside zero and must not pass for an empty lot,
    // while zeros written in other ways must. The warehouse field still holds the stars written
    // last above, so the answer has to rest on the quantity alone.
    const Case quantities[] = {{"0", false},    {"0.000", false}, {"-0.0", false},
                               {"0", true},     {"", false},      {"0.001", false},
                               {"-0.001", false}, {"5", false},   {"*****", false}};
    for (const Case& c : quantities) {
        SCOPED_TRACE(std::string("quantity '") + c.text + "'");
        write_text(f.ilosc, c.text, c.left);
        EXPECT_EQ(stock::detail::no_quantity(w, f, texts), w.get(f.ilosc).as_num() == 0);
    }
    // The quantity as this program writes nothing is taken as it is.
    write_text(f.ilosc, "", false);
    {
        // The zero goes through put over a blank field, so the bytes compared below are those put
        // writes. This ties texts.zero to the program's real output.
        w.go_to(r);
        ASSERT_TRUE(db::_rec_lock());
        w.put(f.ilosc, Value(0.0));
        t.flush_record();
        db::_db_unlock(0);
    }
    w.go_to(r);
    EXPECT_EQ(t.raw(f.ilosc), texts.zero);
    EXPECT_TRUE(stock::detail::no_quantity(w, f, texts));
}

// The logged figure is the card's present quantity less old_il: 12.5 - 10 gives 2.50000 and 1.25 -
// 4 gives -2.75000. Equal quantities log nothing, and the call returns true in either case.
TEST_F(StanMag, QuantityChangeOfTheGoodsCardIsLogged) {
    struct Case {
        double old_il, now;
        const char* line;  // "" for none
    };
    for (Case c : {Case{10, 12.5, "\"MLEKO        \" il.2.50000"},
                   {10, 10, ""},
                   {4, 1.25, "\"MLEKO        \" il.-2.75000"}}) {
        // Each case starts without a log, or the line of an earlier case would be counted again.
        std::remove(platform::fs::event_log_path().c_str());
        const uint32_t r = card("MLEKO", 1, 0, c.now);
        set("get_mater", Value("MLEKO"));
        set("old_il", Value(c.old_il));
        area("stan_mag").go_to(r);
        EXPECT_TRUE(stock::zap_il());
        const auto lines = log_lines(6000);
        if (*c.line) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], c.line);
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

TEST_F(StanMag, RecordsMadeHereAreReadByAnOutsideReader) {
    const uint32_t src = card("WITNESS", 1, 0, 0, {{"cena1", Value(9.99)}});
    area("stan_mag").go_to(src);
    ASSERT_TRUE(stock::zrob_appe("WITNESS", 12.5, 2, false));
    db::_db_unlock(0);
    const std::string path = table_path("stan_mag");
    // The tables are closed before the other process opens the file, so it reads what was really
    // stored and not what this process holds.
    db::areas().close_all();
    const std::string cmd =
        "/usr/bin/python3 -c \"import dbf,sys\n"
        "t=dbf.Table(sys.argv[1],codepage='cp852');t.open()\n"
        "for r in t:\n"
        "  if r.material.strip()=='WITNESS': "
        "print(r.filt+'|'+str(r.magazyn)+'|'+str(r.cena)+'|'+str(r.cena1))\n"
        "\" " +
        path;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // A failing script gives a nonzero status here, which is told apart from wrong contents and
    // shown with what it printed.
    ASSERT_EQ(::pclose(p), 0) << out;
    // The card comes first, with its own price 0, then the analytic record with the price 12.5
    // passed to the call; cena1 is 9.99 in both because it was copied.
    EXPECT_EQ(out, "11|1|0.0|9.99\n0 |2|12.5|9.99\n");
}

}  // namespace

// A stocktaking made from a collector's data file: INWENTAR started for a collector (as the
// download run starts it) reads the file the collector left in "KOLEKTOR" into the new
// stocktaking's lines, writes the copy report and shows it on Ctrl+K; a missing or malformed
// file is a message, the stocktaking given up with nothing changed.
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "catalog/list/list.h"
#include "devices/devices.h"
#include "goods/hooks.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/desk/stocktaking/stocktaking_fixture.h"
#include "tests/support/process_place.h"

using namespace stocktaking_testing;

namespace {

namespace k = platform::term;

class StocktakingCollector : public Stocktaking {
  protected:
    void SetUp() override {
        Stocktaking::SetUp();
        ASSERT_TRUE(documents::przep_dok());
        set("p_query", Value(1));
        // The test's folder goes with it: the process goes back to where it stood.
        place = std::make_unique<zel_test::KeepProcessPlace>();
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        ASSERT_TRUE(db::_open_set("KOLE_URZ", "S"));
        add("kole_urz", {{"zaklad", Value("1")},
                         {"kodurz", Value(" 5")},
                         {"nazwa", Value("Kolektor")},
                         {"aplikacja", Value(3.0)},
                         {"czy_brutto", Value(false)}});
        bool have_1 = false;
        db::WorkArea& m = area("id_magaz");
        for (uint32_t r : live("id_magaz")) {
            m.go_to(r);
            have_1 =
                have_1 || (db::field_num(m, "magazyn") == 1 && db::field_text(m, "zaklad") == "1");
        }
        if (!have_1)
            add("id_magaz", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"magazyn", Value(1.0)},
                             {"nazwa_mag", Value("Glowny")}});
        change(card_of("B"), {{"kodpaskowy", Value("5900000000022")}});
        platform::fs::makedir("KOLEKTOR");
        data_file = "KOLEKTOR/" + devices::kl_plik(3, 1);
    }
    uint32_t card_of(const char* material) {
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r : live("stan_mag")) {
            s.go_to(r);
            if (platform::alltrim(db::field_text(s, "material")) == material &&
                db::field_text(s, "filt") == "11" && db::field_num(s, "magazyn") == 1)
                return r;
        }
        return 0;
    }
    // The saved stocktaking continued from the collector's file, asked how to write the counts
    // and answered (K a correction, N new lines), given up at its lines: those lines and the
    // total as they stood there.
    struct Continued {
        std::vector<std::string> rows;
        double suma = -1;
    };
    Continued continue_count(int answer) {
        Continued seen;
        area("naglowek").go_to(header_of("In "));
        keys().key(k::K_ENTER);  // the kind
        keys().key(k::K_ENTER);  // warehouse 1
        keys().key(answer);
        // New lines take their lots by the collected price; the first layout asks nothing more.
        keys().action([&] {
            seen.rows = rows();
            seen.suma = mv::num("suma_wart");
        });
        keys().key(k::K_ESC);  // given up
        stock::inwentar(2, 2);
        EXPECT_EQ(keys().pending(), 0u);
        return seen;
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        db::WorkArea& t = area("tymczas");
        db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
        t.set_order(0);
        for (t.go_top(); !t.eof(); t.skip(1)) {
            if (t.table().deleted()) continue;
            out.push_back(platform::alltrim(db::field_text(t, "material")) + " " +
                          platform::alltrim(platform::str(db::field_num(t, "magazyn"), 3)) + " " +
                          platform::alltrim(platform::str(db::field_num(t, "cena"), 13, 2)) + " " +
                          qty(db::field_num(t, "ilosc")));
        }
        return out;
    }
    // The lots of the branch as "material warehouse price".
    std::vector<std::string> lots() {
        std::vector<std::string> out;
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r : live("stan_mag")) {
            s.go_to(r);
            if (db::field_text(s, "filt") != "0 ") continue;
            out.push_back(platform::alltrim(db::field_text(s, "material")) + " " +
                          platform::alltrim(platform::str(db::field_num(s, "magazyn"), 3)) + " " +
                          platform::alltrim(platform::str(db::field_num(s, "cena"), 13, 2)));
        }
        return out;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The report's lines after its title and blank line, trailing blanks trimmed.
    std::vector<std::string> report() {
        std::vector<std::string> out;
        std::stringstream ss(read(devices::kl_rap_plik()));
        std::string line;
        int n = 0;
        while (std::getline(ss, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (n++ >= 2) out.push_back(platform::rtrim(line));
        }
        return out;
    }
    void write(const std::string& text) { std::ofstream(data_file, std::ios::binary) << text; }
    // The new stocktaking's header as proposed, the opening balance as asked; then the
    // collector's warehouse picked and, for an empty stocktaking, the lots' way answered ('F'
    // per FIFO, 'W' by the collected price; 0 when the copy stops before asking).
    void header(bool balance, int analytics = 'W') {
        for (int i = 0; i < 3; ++i) keys().key(k::K_ENTER);  // kind, date, number
        keys().key(balance ? ' ' : k::K_ENTER);
        keys().key(k::K_ENTER);  // warehouse 1
        if (analytics) keys().key(analytics);
    }
    bool work_tables_left() {
        const std::string name = platform::fs::claimed_process_name() + "h";
        return platform::fs::file(name + ".dbf") || platform::fs::file(name + ".cdx");
    }
    // The collector's application number.
    void application(double aplikacja) {
        db::WorkArea& u = area("kole_urz");
        db::areas().select_area(u.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(u, "aplikacja", Value(aplikacja));
        db::_db_unlock(0);
        data_file = "KOLEKTOR/" + devices::kl_plik(3, 1);
    }
    // The items saved after record `before` of POZYCJE as "material price quantity".
    std::vector<std::string> saved_items(uint32_t before) {
        db::WorkArea& p = area("pozycje");
        std::vector<std::string> out;
        for (uint32_t rec = before + 1; rec <= p.table().record_count(); ++rec) {
            p.go_to(rec);
            if (p.table().deleted()) continue;
            out.push_back(platform::alltrim(db::field_text(p, "material")) + " " +
                          platform::alltrim(platform::str(db::field_num(p, "cena"), 13, 2)) + " " +
                          qty(db::field_num(p, "ilosc")));
        }
        return out;
    }
    void TearDown() override {
        place.reset();
        Stocktaking::TearDown();
    }
    std::unique_ptr<zel_test::KeepProcessPlace> place;
    std::string data_file;
};

// The data file's lines become the stocktaking's lines, in the warehouse picked, the values
// into the running total; each record leaves its lines in the report that Ctrl+K shows.
TEST_F(StocktakingCollector, TheCollectedCountsBecomeTheLinesOfTheStocktaking) {
    struct Case {
        const char* name;
        int mode;  // the receive choice: 1 with the lookup lists, 2 the data file alone
        bool balance;
        int analytics;  // the lots' question answered (the first layout asks none: 0)
        std::string file;
        std::vector<std::string> rows;
        double suma;
        std::vector<std::string> report;
        std::vector<std::string> lots;  // after the copy
    };
    const std::vector<std::string> no_new_lots = {"A 1 2.00", "A 1 3.00", "B 1 5.00"};
    const std::string A = "A            ", B = "B            ", BC = "5900000000022";
    const std::string none(13, ' ');
    auto price = [](double cena, const char* outcome) {
        return platform::padr("   Cena: " + platform::str(cena, 13, 2) + ": ", 42) + outcome;
    };
    const Case cases[] = {
        {"a goods code and a barcode, at the prices of their lots",
         2,
         false,
         0,
         "TOWAR:,A,2.00,3\r\nKOD:," + BC + ",5.00,4\r\n",
         {"A 1 2.00 3", "B 1 5.00 4"},
         26,
         {"towar: " + A + ", kod: " + none + ": istnieje w magazynie",
          price(2.00, "dodany do dokumentu"),
          "kod: " + BC + ", towar: " + none + ": towar istnieje w magazynie",
          price(5.00, "dodany do dokumentu")},
         no_new_lots},
        {"a price without a lot, lots not to be added",
         2,
         false,
         0,
         "TOWAR:,A,7.00,1\n\nTOWAR:,B,5.00,2\n",
         {"B 1 5.00 2"},
         10,
         {"towar: " + A + ", kod: " + none + ": istnieje w magazynie",
          price(7.00, "brak analityki w magazynie"),
          "towar: " + B + ", kod: " + none + ": istnieje w magazynie",
          price(5.00, "dodany do dokumentu")},
         no_new_lots},
        {"an opening balance adds the lot",
         2,
         true,
         0,
         "TOWAR:,A,7.00,1\r\n",
         {"A 1 7.00 1"},
         7,
         {"towar: " + A + ", kod: " + none + ": istnieje w magazynie",
          price(7.00, "dodany do dokumentu")},
         {"A 1 2.00", "A 1 3.00", "B 1 5.00", "A 1 7.00"}},
        // The lookup lists follow the collected records; a goods code missing from them is
        // refused, and the lookup records themselves are no counted lines.
        {"checked against the lookup lists",
         1,
         false,
         0,
         "TOWAR:,A,3.00,2\r\nTOWAR:,Z,1.00,1\r\nKOD:," + BC + ",5.00,1\r\nTowar:,A," + BC +
             ",Towar A\r\nKod:," + BC + ",B,Towar B\r\n",
         {"A 1 3.00 2", "B 1 5.00 1"},
         11,
         {"towar: " + A + ", kod: " + BC + ": istnieje w magazynie",
          price(3.00, "dodany do dokumentu"),
          "towar: Z" + std::string(12 + 20, ' ') + ": brak towaru z pliku Lookup2",
          "kod: " + BC + ", towar: " + B + ": towar istnieje w magazynie",
          price(5.00, "dodany do dokumentu")},
         {"A 1 2.00", "A 1 3.00", "B 1 5.00", "A 1 7.00"}},  // the lot the case above added
        // Lookup records whose kind field is blank: a goods record when the line's first comma
        // is its 7th character, a barcode record otherwise.
        {"lookup records of a blank kind",
         1,
         false,
         0,
         "TOWAR:,A,3.00,2\r\nKOD:," + BC + ",5.00,1\r\n      ,A," + BC + ",Towar A\r\n   ," + BC +
             ",B,Towar B\r\n",
         {"A 1 3.00 2", "B 1 5.00 1"},
         11,
         {"towar: " + A + ", kod: " + BC + ": istnieje w magazynie",
          price(3.00, "dodany do dokumentu"),
          "kod: " + BC + ", towar: " + B + ": towar istnieje w magazynie",
          price(5.00, "dodany do dokumentu")},
         {"A 1 2.00", "A 1 3.00", "B 1 5.00", "A 1 7.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.file);
        std::vector<std::string> seen;
        double suma = -1;
        ScreenShot viewer;
        header(c.balance, c.analytics);
        // A count that did not become a line is told on screen at the end of the copy.
        size_t left_out = 0;
        for (const std::string& l : c.report)
            if (l.find("brak analityki") != std::string::npos) ++left_out;
        ScreenShot notice;
        if (left_out) keys().action(notice.take()).key(k::K_ENTER);
        keys().key(k::K_CTRL_K).action(viewer.take()).key(k::K_ESC);
        keys().action([&] {
            seen = rows();
            suma = mv::num("suma_wart");
        });
        keys().key(k::K_ESC);  // given up
        stock::inwentar(1, c.mode);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(seen, c.rows);
        EXPECT_DOUBLE_EQ(suma, c.suma);
        EXPECT_EQ(report(), c.report);
        if (left_out) {
            EXPECT_NE(notice.text.find("Nie przeniesiono na dokument " +
                                       std::to_string(left_out) + " pozycji z kolektora"),
                      std::string::npos)
                << notice.text;
        }
        EXPECT_NE(viewer.text.find("Raport z przebiegu kopiowania"), std::string::npos)
            << viewer.text;
        EXPECT_EQ(lots(), c.lots);
        EXPECT_FALSE(work_tables_left());
        // The data file stays where the loader left it (the download run removes it).
        EXPECT_TRUE(platform::fs::file(data_file));
    }
}

// A data file that is missing, empty or holds no collected record: its message, and the
// stocktaking given up with nothing written, the report of the last copy kept.
TEST_F(StocktakingCollector, AMissingOrMalformedDataFileIsAMessageAndChangesNothing) {
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        const char* message;
    };
    const Case cases[] = {
        {"no file", nullptr, "otwarcia pliku: DANE11_5.TXT"},
        {"an empty file", "", "Brak danych w pliku: DANE11_5.TXT!"},
        {"lookup lines only", "Towar:,A,5900000000011,Towar A\r\nKod:,5900000000011,A,Towar A\r\n",
         "Brak danych z kolektora !"},
        {"no collected kind", "garbage without commas\r\nX,Y\r\n", "Brak danych z kolektora !"},
    };
    std::ofstream(devices::kl_rap_plik(), std::ios::binary) << "earlier\r\n";
    const std::vector<std::string> before = lots();
    const uint32_t headers = static_cast<uint32_t>(live("naglowek").size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::fs::ferase(data_file);
        if (c.file) write(c.file);
        ScreenShot message;
        header(false, 0);
        keys().action(message.take()).key(k::K_ENTER);
        stock::inwentar(1, 2);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(message.text.find(c.message), std::string::npos) << message.text;
        EXPECT_EQ(lots(), before);
        EXPECT_EQ(live("naglowek").size(), headers);
        EXPECT_EQ(read(devices::kl_rap_plik()), "earlier\r\n");
        EXPECT_FALSE(work_tables_left());
        EXPECT_EQ(platform::fs::file(data_file), c.file != nullptr);
    }
}

// A saved stocktaking continued from a collector: asked how to write, "Korekta istnieja`cych"
// sets the quantity of the line of the goods, warehouse and price and keeps the total current,
// a goods without such a line is added; "Nowe pozycje" adds every record as a new line.
TEST_F(StocktakingCollector, ASavedStocktakingIsCorrectedOrGetsNewLinesAsChosen) {
    ASSERT_TRUE(save_count({{"A", 4, 2.0}, {"B", 5, 5.0}}));
    write("TOWAR:,A,2.00,9\r\nTOWAR:,A,3.00,1\r\n");
    struct Case {
        const char* name;
        int answer;
        std::vector<std::string> rows;
        double suma;
        const char* first_outcome;
    };
    const Case cases[] = {
        {"correction", 'K', {"A 1 2.00 9", "B 1 5.00 5", "A 1 3.00 1"}, 46, "pozycja skorygowana"},
        {"new lines",
         'N',
         {"A 1 2.00 4", "B 1 5.00 5", "A 1 2.00 9", "A 1 3.00 1"},
         54,
         "dodany do dokumentu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Continued seen = continue_count(c.answer);
        EXPECT_EQ(seen.rows, c.rows);
        EXPECT_DOUBLE_EQ(seen.suma, c.suma);
        const std::vector<std::string> r = report();
        ASSERT_EQ(r.size(), 4u);
        EXPECT_NE(r[1].find(c.first_outcome), std::string::npos) << r[1];
    }
}

// In "Korekta istnieja`cych" a count replaces what the line held before the run, and the
// records of one run of the same goods and price add up: A at 2.00 counted 3 and 2 holds 5 in
// place of its 4 (total 5 x 2.00 + 25.00 = 35.00), and the line the run adds for A at 3.00,
// counted 1 and then 6, holds 7 (35.00 + 21.00 = 56.00). Alike in both data layouts.
TEST_F(StocktakingCollector, CountsOfOneRunForTheSameLineAddUpInACorrection) {
    ASSERT_TRUE(save_count({{"A", 4, 2.0}, {"B", 5, 5.0}}));
    const std::string counts =
        "TOWAR:,A,2.00,3\r\nTOWAR:,A,2.00,2\r\nTOWAR:,A,3.00,1\r\nTOWAR:,A,3.00,6\r\n";
    for (double app : {3.0, 7.0}) {
        SCOPED_TRACE(app);
        application(app);
        write(counts + (app > 5 ? "Towar:,A,1,Towar A,2.00\r\n" : ""));
        const Continued seen = continue_count('K');
        EXPECT_EQ(seen.rows, (std::vector<std::string>{"A 1 2.00 5", "B 1 5.00 5", "A 1 3.00 7"}));
        EXPECT_DOUBLE_EQ(seen.suma, 56);
    }
}

// A saved stocktaking with two lines of A at 2.00 (4 and 3): a correction sets the first of
// them alone to the count, the second keeps its 3 (total 9 x 2.00 + 3 x 2.00 + 25.00 = 49.00).
TEST_F(StocktakingCollector, ACorrectionSetsOnlyTheFirstLineOfTheGoodsAndPrice) {
    ASSERT_TRUE(save_count({{"A", 4, 2.0}, {"A", 3, 2.0}, {"B", 5, 5.0}}));
    write("TOWAR:,A,2.00,9\r\n");
    const Continued seen = continue_count('K');
    EXPECT_EQ(seen.rows, (std::vector<std::string>{"A 1 2.00 9", "A 1 2.00 3", "B 1 5.00 5"}));
    EXPECT_DOUBLE_EQ(seen.suma, 49);
}

// The same data file into a warehouse receipt under edit: a purchase gets "P" as its VAT origin
// and, for a VAT payer, the item's VAT from the card's rate; an internal receipt gets neither.
TEST_F(StocktakingCollector, AReceiptGetsItsLinesWithTheVatOfAPurchase) {
    change(card_of("A"), {{"vat_symbol", Value("S")}});
    const double rate = platform::suite::getprocptu(Value("S"));
    ASSERT_GT(rate, 0);
    struct Case {
        const char* name;
        const char* operacja;
        bool p_vat;
        double kw_podatku;
        const char* odl_vat;
        double wart_brut;     // the net value and its VAT, for a VAT payer's purchase only
        const char* old_vat;  // the card's symbol, likewise
    };
    const Case cases[] = {
        {"a purchase of a VAT payer", "4", true, 4.0 * rate / 100, "P", 4.0 + 4.0 * rate / 100,
         "S"},
        {"a purchase of a non-payer", "4", false, 0, "P", 0, ""},
        {"an internal receipt", "3", true, 0, "", 0, ""},
    };
    write("TOWAR:,A,2.00,2\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin_wh(c.operacja);
        set("p_vat", Value(c.p_vat));
        keys().key(k::K_ENTER);  // warehouse 1
        ASSERT_TRUE(devices::kl_daj_tow(2, c.operacja));
        EXPECT_EQ(keys().pending(), 0u);
        db::WorkArea& t = area("tymczas");
        t.go_bottom();
        EXPECT_EQ(platform::alltrim(db::field_text(t, "material")), "A");
        EXPECT_DOUBLE_EQ(db::field_num(t, "wartosc_p"), 4.0);
        EXPECT_NEAR(db::field_num(t, "kw_podatku"), c.kw_podatku, 1e-9);
        EXPECT_EQ(platform::alltrim(db::field_text(t, "odl_vat")), c.odl_vat);
        EXPECT_NEAR(db::field_num(t, "wart_brut"), c.wart_brut, 1e-9);
        EXPECT_EQ(platform::alltrim(db::field_text(t, "old_vat")), c.old_vat);
        EXPECT_EQ(platform::alltrim(db::field_text(t, "vat_symbol")), "S");
        // The editor's item price is left at the last record's.
        EXPECT_DOUBLE_EQ(mv::num("_cena"), 2.0);
        EXPECT_FALSE(work_tables_left());
    }
}

// A collected record whose line would be too wide for the document's line (2 000 000 of B at
// 600 000.00: a value of 1 200 000 000 000.00, thirteen places before the point where the line
// holds twelve) is refused by name before its lot or line is written; the records before and
// after it are copied, the operator is told, and the run leaves no work table behind.
TEST_F(StocktakingCollector, ARecordTooWideForTheDocumentsLineIsRefusedAlone) {
    write("TOWAR:,A,2.00,2\r\nTOWAR:,B,600000.00,2000000\r\nTOWAR:,A,3.00,1\r\n");
    begin_wh("4");
    set("p_vat", Value(false));
    std::string shown;
    keys().key(k::K_ENTER);                                                         // warehouse 1
    keys().action([&] { shown = platform::term::screen_text(); }).key(k::K_ENTER);  // told
    EXPECT_TRUE(devices::kl_daj_tow(2, "4"));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(rows(), (std::vector<std::string>{"A 1 2.00 2", "A 1 3.00 1"}));
    const std::vector<std::string> r = report();
    ASSERT_EQ(r.size(), 6u) << testing::PrintToString(r);
    EXPECT_NE(r[3].find("wartos`c` pozycji za dux`a"), std::string::npos) << r[3];
    EXPECT_NE(shown.find("wartość pozycji za duża dla dokumentu."), std::string::npos) << shown;
    for (const std::string& l : lots()) EXPECT_EQ(l.find("600000"), std::string::npos) << l;
    EXPECT_FALSE(work_tables_left());
}

// A purchase with VAT: a collected record whose net value fits the document's line but whose
// gross does not (999 000 of B at 1 000 000.00: a net of 999 000 000 000.00, twelve places
// before the point as the line holds, its gross with the card's VAT thirteen) is refused as the
// record whose value does not fit; the record beside it is copied.
TEST_F(StocktakingCollector, APurchaseRecordWhoseGrossDoesNotFitIsRefused) {
    change(card_of("B"), {{"vat_symbol", Value("S")}});
    ASSERT_GT(platform::suite::getprocptu(Value("S")), 0);
    write("TOWAR:,A,2.00,2\r\nTOWAR:,B,1000000.00,999000\r\n");
    begin_wh("4");
    set("p_vat", Value(true));
    keys().key(k::K_ENTER);                // warehouse 1
    keys().action([] {}).key(k::K_ENTER);  // told
    EXPECT_TRUE(devices::kl_daj_tow(2, "4"));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(rows(), (std::vector<std::string>{"A 1 2.00 2"}));
    const std::vector<std::string> r = report();
    bool refused = false;
    for (const std::string& l : r)
        refused = refused || l.find("wartos`c` pozycji za dux`a") != std::string::npos;
    EXPECT_TRUE(refused) << testing::PrintToString(r);
    EXPECT_FALSE(work_tables_left());
}

// A damaged record of the data file (too few fields, a price or quantity that is no number, a
// kind no collector writes, a line past the 98 characters of the format) refuses the whole file:
// the message names the first damaged line, the copy report names every one, the receipt gets
// no line (not even the sound records: the file goes once the document is saved, and a count
// of it would be lost), no stock moves and the file stays for the operator to mend.
TEST_F(StocktakingCollector, ADamagedRecordRefusesTheWholeFile) {
    const std::string BC = "5900000000022";
    const std::string long_line = "TOWAR:,A,3.00,1," + std::string(90, 'x');
    write(
        "TOWAR:,A,2.00,2\r\n"
        "TOWAR:,B,5.00\r\n"
        "KOD:," +
        BC +
        ",x.5,1\r\n"
        "KOD,A,2.00,1\r\n" +
        long_line +
        "\r\n"
        "TOWAR:,B,5.00,4\r\n" +
        std::string("TOWAR:,A\0B,2.00,1\r\n", 19) +
        "KOD:,59\x1b"
        "00,2.00,1\r\n"
        "TOWAR:,A\x1a,2.00,1\r\n"
        "TOWAR:,A,2.00,12345678901234\r\n"
        "TOWAR:,A,123456789012345,1\r\n"
        "TOWAR:,A,2.00,2,5\r\n"
        "TOWAR:,A,-2.00,1\r\n"
        "TOWAR:,A,2.00,-1\r\n");
    db::WorkArea& s = area("stan_mag");
    auto stock = [&](const char* m) {
        s.go_to(card_of(m));
        return db::field_num(s, "ilosc");
    };
    const double a_before = stock("A"), b_before = stock("B");
    const uint32_t items_before = area("pozycje").table().record_count();
    begin_wh("3");
    ScreenShot message;
    keys().key(k::K_ENTER);  // warehouse 1
    keys().action(message.take()).key(k::K_ENTER);
    EXPECT_FALSE(devices::kl_daj_tow(2, "3"));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(message.text.find("z kolektora jest b"), std::string::npos) << message.text;
    EXPECT_NE(message.text.find("wiersz 2 - za ma"), std::string::npos) << message.text;
    EXPECT_NE(message.text.find("Odrzucone wiersze (12)"), std::string::npos) << message.text;
    EXPECT_TRUE(rows().empty());
    const std::vector<std::string> r = report();
    EXPECT_EQ(
        r,
        (std::vector<std::string>{
            "Wiersz 2 pliku pominie`ty (za mal`o pol`): TOWAR:,B,5.00",
            "Wiersz 3 pliku pominie`ty (cena lub ilos`c` nie jest liczba`): KOD:," + BC + ",x.5,1",
            "Wiersz 4 pliku pominie`ty (nieznany rodzaj rekordu): KOD,A,2.00,1",
            "Wiersz 5 pliku pominie`ty (wiersz dl`ux`szy nix` 98 znako`w): " +
                long_line.substr(0, 100),
            "Wiersz 7 pliku pominie`ty (znak steruja`cy w polu): " +
                std::string("TOWAR:,A\0B,2.00,1", 17),
            "Wiersz 8 pliku pominie`ty (znak steruja`cy w polu): KOD:,59\x1b"
            "00,2.00,1",
            "Wiersz 9 pliku pominie`ty (znak steruja`cy w polu): TOWAR:,A\x1a,2.00,1",
            "Wiersz 10 pliku pominie`ty (ilos`c` spoza zakresu): TOWAR:,A,2.00,12345678901234",
            "Wiersz 11 pliku pominie`ty (cena spoza zakresu): TOWAR:,A,123456789012345,1",
            "Wiersz 12 pliku pominie`ty (ilos`c` z przecinkiem dziesie`tnym): TOWAR:,A,2.00,2,5",
            "Wiersz 13 pliku pominie`ty (cena ujemna): TOWAR:,A,-2.00,1",
            "Wiersz 14 pliku pominie`ty (ilos`c` ujemna): TOWAR:,A,2.00,-1"}));
    EXPECT_EQ(area("pozycje").table().record_count(), items_before);
    EXPECT_DOUBLE_EQ(stock("A"), a_before);
    EXPECT_DOUBLE_EQ(stock("B"), b_before);
    EXPECT_FALSE(work_tables_left());
    EXPECT_TRUE(platform::fs::file(data_file));
}

// A code longer than the 13 characters of the work table is no goods code or barcode the
// register holds: cut to 13 it would name another goods item (a 14-digit carton code whose first
// 13 digits are B's barcode, a code that begins with A and blanks). The whole file is refused,
// as for any damaged record; no line goes on the receipt and the file stays.
TEST_F(StocktakingCollector, ACodeLongerThanItsFieldRefusesTheWholeFile) {
    write(
        "TOWAR:,A,2.00,2\r\n"
        "KOD:,59000000000221,5.00,3\r\n"
        "TOWAR:,A            Z,2.00,1\r\n");
    const uint32_t items_before = area("pozycje").table().record_count();
    begin_wh("3");
    keys().key(k::K_ENTER);  // warehouse 1
    keys().key(k::K_ENTER);  // the refusal
    EXPECT_FALSE(devices::kl_daj_tow(2, "3"));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(report(), (std::vector<std::string>{
                            "Wiersz 2 pliku pominie`ty (kod dl`ux`szy nix` 13 znako`w): "
                            "KOD:,59000000000221,5.00,3",
                            "Wiersz 3 pliku pominie`ty (kod dl`ux`szy nix` 13 znako`w): "
                            "TOWAR:,A            Z,2.00,1"}));
    EXPECT_EQ(area("pozycje").table().record_count(), items_before);
    EXPECT_FALSE(work_tables_left());
    EXPECT_TRUE(platform::fs::file(data_file));
}

// Esc on the warehouse choice gives the copy up: no line, no lot, no report, the file kept for
// the next reading (before, the run went on with warehouse 0).
TEST_F(StocktakingCollector, EscOnTheWarehouseChoiceCopiesNothing) {
    write("TOWAR:,B,5.00,4\r\nTOWAR:,A,7.00,1\r\n");
    std::ofstream(devices::kl_rap_plik(), std::ios::binary) << "earlier\r\n";
    const std::vector<std::string> before = lots();
    begin_wh("3");
    keys().key(k::K_ESC);  // the warehouse choice
    EXPECT_FALSE(devices::kl_daj_tow(2, "3"));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(lots(), before);
    EXPECT_EQ(read(devices::kl_rap_plik()), "earlier\r\n");
    EXPECT_FALSE(work_tables_left());
    EXPECT_TRUE(platform::fs::file(data_file));
}

// The second layout (application 6): a barcode known only as an additional barcode, an unknown
// barcode (its message, then no line), a record without a price (the price typed), a sound
// record, a record whose price field is blank (as without a price); the saved receipt holds
// the four lines and books them, the typed prices with lots of their own.
TEST_F(StocktakingCollector, TheSecondLayoutGoesIntoAReceipt) {
    application(6.0);
    ASSERT_TRUE(db::_open_set("KODYKRES", "S"));
    add("kodykres", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"material", Value("A")},
                     {"magazyn", Value(1.0)},
                     {"kodpaskowy", Value("5900000000099")}});
    write(
        "KOD:,5900000000099,2.00,1\r\n"
        "KOD:,5999999999999,1.00,1\r\n"
        "TOWAR:,B,0,3\r\n"
        "TOWAR:,A,3.00,2\r\n"
        "TOWAR:,B, ,1\r\n");
    db::WorkArea& s = area("stan_mag");
    auto stock = [&](const char* m) {
        s.go_to(card_of(m));
        return db::field_num(s, "ilosc");
    };
    const double a_before = stock("A"), b_before = stock("B");
    const uint32_t items_before = area("pozycje").table().record_count();
    begin_wh("3");
    keys().key(k::K_ENTER);                             // warehouse 1
    keys().key(k::K_ENTER);                             // the unknown barcode's message
    keys().key(k::K_ESC).type("4.50").key(k::K_ENTER);  // no price kind: the price typed
    keys().key(k::K_ESC).type("4.60").key(k::K_ENTER);  // a blank price: as none
    ASSERT_TRUE(devices::kl_daj_tow(2, "3")) << platform::term::screen_text();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"A 1 2.00 1", "B 1 4.50 3", "A 1 3.00 2", "B 1 4.60 1"}));
    const std::vector<std::string> r = report();
    const std::string none(13, ' ');
    ASSERT_EQ(r.size(), 9u) << testing::PrintToString(r);
    EXPECT_EQ(r[0], "kod: 5900000000099, towar: " + none + ":");
    EXPECT_EQ(r[2], "kod: 5999999999999, towar: " + none + ": brak skrotu towaru");
    ASSERT_TRUE(save_wh());
    const std::vector<std::string> saved = saved_items(items_before);
    EXPECT_EQ(saved, (std::vector<std::string>{"A 2.00 1", "B 4.50 3", "A 3.00 2", "B 4.60 1"}));
    EXPECT_DOUBLE_EQ(stock("A"), a_before + 3);
    EXPECT_DOUBLE_EQ(stock("B"), b_before + 4);
    const std::vector<std::string> l = lots();
    EXPECT_NE(std::find(l.begin(), l.end(), "B 1 4.50"), l.end());
    EXPECT_FALSE(work_tables_left());
}

// Onto a receipt in the second layout a barcode found at once (an additional barcode of A) at a
// price A has no lot of: the new lot at 2.50 and the document's line carry the card's name.
TEST_F(StocktakingCollector, ABarcodeFoundAtOnceGivesItsNewLotTheCardsName) {
    application(6.0);
    ASSERT_TRUE(db::_open_set("KODYKRES", "S"));
    add("kodykres", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"material", Value("A")},
                     {"magazyn", Value(1.0)},
                     {"kodpaskowy", Value("5900000000099")}});
    write("KOD:,5900000000099,2.50,1\r\n");
    begin_wh("3");
    keys().key(k::K_ENTER);  // warehouse 1
    ASSERT_TRUE(devices::kl_daj_tow(2, "3")) << platform::term::screen_text();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(rows(), (std::vector<std::string>{"A 1 2.50 1"}));
    db::WorkArea& t = area("tymczas");
    t.go_top();
    ASSERT_FALSE(t.eof());
    EXPECT_EQ(platform::alltrim(db::field_text(t, "nazwa_mat")), "Towar A");
    int found = 0;
    db::WorkArea& s = area("stan_mag");
    for (uint32_t r : live("stan_mag")) {
        s.go_to(r);
        if (db::field_text(s, "filt") != "0 " ||
            platform::alltrim(db::field_text(s, "material")) != "A" ||
            db::field_num(s, "cena") != 2.5)
            continue;
        ++found;
        EXPECT_EQ(platform::alltrim(db::field_text(s, "nazwa_mat")), "Towar A");
    }
    EXPECT_EQ(found, 1);
}

// A collected barcode whose lookup record names goods whose card is in the warehouse without
// that barcode: the goods list is opened on that card with the proposal to complete it (the
// fifth element true), the barcode joins the card and the count becomes a line.
namespace card_completion {
std::vector<Value> proposals;
bool stand_in(std::string_view, const goods::ViewMaterArgs& a) {
    proposals.push_back(a.aNewTowar);
    // What the card editor does with the proposal: the barcode onto the card.
    db::WorkArea& s = *db::areas().find("stan_mag");
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    db::AreaGuard sel(s.number());
    for (s.go_top(); !s.eof(); s.skip(1))
        if (platform::alltrim(db::field_text(s, "material")) == a.aNewTowar.at(1).as_str() &&
            db::field_text(s, "filt") == "11" && db::field_num(s, "magazyn") == 1 &&
            db::_rec_lock()) {
            db::put_field(s, "kodpaskowy", a.aNewTowar.at(4));
            db::_db_unlock(0);
        }
    return true;
}
}  // namespace card_completion

TEST_F(StocktakingCollector, ABarcodeOfAnExistingCardIsAddedToThatCard) {
    application(7.0);
    write("KOD:,5900000000033,2.00,3\r\nKod:,5900000000033,A,1,2.00\r\n");
    card_completion::proposals.clear();
    goods::above::view_mater.install(&card_completion::stand_in);
    struct Back {
        ~Back() { goods::above::view_mater.install(&goods::view_mater); }
    } back;
    begin_wh("3");
    keys().key(k::K_ENTER);  // warehouse 1
    ASSERT_TRUE(devices::kl_daj_tow(1, "3")) << platform::term::screen_text();
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_EQ(card_completion::proposals.size(), 1u) << testing::PrintToString(report());
    const Value& p = card_completion::proposals[0];
    ASSERT_EQ(p.arr().size(), 5u);
    EXPECT_EQ(platform::alltrim(p.at(1).as_str()), "A");
    EXPECT_EQ(p.at(2).as_num(), 1);
    EXPECT_EQ(platform::alltrim(p.at(4).as_str()), "5900000000033");
    EXPECT_TRUE(p.at(5).as_log());
    EXPECT_EQ(rows(), (std::vector<std::string>{"A 1 2.00 3"}));
    const std::vector<std::string> r = report();
    ASSERT_FALSE(r.empty());
    EXPECT_NE(r[0].find("dodany do magaznyu"), std::string::npos) << r[0];
    EXPECT_FALSE(work_tables_left());
}

// An internal issue from a collector: a record without a price takes the FIFO price kind, and
// its quantity is spread over the goods' lots oldest first (STAN_MAG order 13), one line per
// lot; a record at a price without a lot gets none; after the save each lot and the card hold
// exactly what was issued from them.
TEST_F(StocktakingCollector, AnInternalIssueSpreadsTheQuantityOverTheLotsInFifoOrder) {
    // A's lots in FIFO order with what they hold.
    std::vector<std::pair<double, double>> fifo;
    {
        db::WorkArea& s = area("stan_mag");
        db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
        s.set_order(13);
        for (s.go_top(); !s.eof(); s.skip(1))
            if (db::field_text(s, "filt") == "0 " &&
                platform::alltrim(db::field_text(s, "material")) == "A" &&
                db::field_num(s, "magazyn") == 1 && !s.table().deleted())
                fifo.emplace_back(db::field_num(s, "cena"), db::field_num(s, "ilosc"));
    }
    ASSERT_GE(fifo.size(), 2u);
    ASSERT_GT(fifo[0].second, 0);
    const double first = fifo[0].second;
    const double wanted = first + 0.5;  // the first lot and half a unit of the second
    const double card_before = card_quantity("A", 1);
    write("TOWAR:,A,0," + platform::alltrim(platform::str(wanted, 13, 3)) +
          "\r\nTOWAR:,A,9.99,1\r\n");
    const uint32_t items_before = area("pozycje").table().record_count();
    begin_wh("1");
    keys().key(k::K_ENTER);                // warehouse 1
    keys().key(k::K_END).key(k::K_ENTER);  // the price kinds: "Ceny wg FIFO"
    keys().key('N');                       // not for every item
    ASSERT_TRUE(devices::kl_daj_tow(2, "1")) << platform::term::screen_text();
    EXPECT_EQ(keys().pending(), 0u);
    auto line = [](double cena, double ilosc) {
        return "A 1 " + platform::alltrim(platform::str(cena, 13, 2)) + " " + qty(ilosc);
    };
    EXPECT_EQ(rows(),
              (std::vector<std::string>{line(fifo[0].first, first), line(fifo[1].first, 0.5)}));
    const std::vector<std::string> r = report();
    ASSERT_EQ(r.size(), 4u) << testing::PrintToString(r);
    EXPECT_NE(r[1].find("Liczba dodanych pozycji 2"), std::string::npos) << r[1];
    EXPECT_NE(r[3].find("brak analityki"), std::string::npos) << r[3];
    ASSERT_TRUE(save_wh());
    db::WorkArea& p = area("pozycje");
    std::vector<std::string> saved;
    for (uint32_t rec = items_before + 1; rec <= p.table().record_count(); ++rec) {
        p.go_to(rec);
        if (!p.table().deleted())
            saved.push_back(line(db::field_num(p, "cena"), db::field_num(p, "ilosc")));
    }
    EXPECT_EQ(saved,
              (std::vector<std::string>{line(fifo[0].first, first), line(fifo[1].first, 0.5)}));
    EXPECT_NEAR(card_quantity("A", 1), card_before - wanted, 1e-9);
    for (const Row_& lot : lot_rows("A", 1)) {
        if (lot.cena == fifo[0].first) {
            EXPECT_NEAR(lot.ilosc, 0, 1e-9);
        }
        if (lot.cena == fifo[1].first) {
            EXPECT_NEAR(lot.ilosc, fifo[1].second - 0.5, 1e-9);
        }
    }
    expect_consistent();
    EXPECT_FALSE(work_tables_left());
}

// A lot partly taken off by a document still under edit gives an internal issue per FIFO only
// what it has left: a count of 2 takes the 1 left on the oldest lot and 1 of the next.
TEST_F(StocktakingCollector, AnInternalIssuePerFifoTakesOnlyWhatALotHasLeft) {
    db::WorkArea& s = area("stan_mag");
    uint32_t oldest = 0;
    double price0 = 0, price1 = 0, held = 0;
    {
        db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
        s.set_order(13);
        for (s.go_top(); !s.eof(); s.skip(1)) {
            if (s.table().deleted() || db::field_text(s, "filt") != "0 " ||
                platform::alltrim(db::field_text(s, "material")) != "A" ||
                db::field_num(s, "magazyn") != 1)
                continue;
            if (oldest == 0) {
                oldest = s.recno();
                price0 = db::field_num(s, "cena");
                held = db::field_num(s, "ilosc");
            } else if (price1 == 0) {
                price1 = db::field_num(s, "cena");
            }
        }
    }
    ASSERT_NE(oldest, 0u);
    ASSERT_GT(price1, 0);
    ASSERT_GE(held, 2);
    change(oldest, {{"zdjety", Value(held - 1)}});  // 1 left on the oldest lot
    write("TOWAR:,A,0,2\r\n");
    begin_wh("1");
    keys().key(k::K_ENTER);                // warehouse 1
    keys().key(k::K_END).key(k::K_ENTER);  // the price kinds: "Ceny wg FIFO"
    keys().key('N');                       // not for every item
    ASSERT_TRUE(devices::kl_daj_tow(2, "1")) << platform::term::screen_text();
    EXPECT_EQ(keys().pending(), 0u);
    auto line = [](double cena, double ilosc) {
        return "A 1 " + platform::alltrim(platform::str(cena, 13, 2)) + " " + qty(ilosc);
    };
    EXPECT_EQ(rows(), (std::vector<std::string>{line(price0, 1), line(price1, 1)}));
    s.go_to(oldest);
    EXPECT_DOUBLE_EQ(db::field_num(s, "zdjety"), held);  // the lot's last unit taken off too
    EXPECT_FALSE(work_tables_left());
}

// A purchase of the second layout from a collector that gives gross prices: each price is made
// net by the card's VAT rate (23%: 12.30 gross is 12.30 - 2.30 = 10.00 net, 4.92 is 4.00), the
// line valued to the grosz (1.234 x 10.00 = 12.34), and a goods item whose only card is in
// another warehouse than the one picked takes its line and its new lot in that card's warehouse.
TEST_F(StocktakingCollector, AGrossCollectorsPurchaseIsNettedAndLotsGoToTheCardsWarehouse) {
    application(6.0);
    ASSERT_DOUBLE_EQ(platform::suite::getprocptu(Value("S")), 23);
    change(card_of("A"), {{"vat_symbol", Value("S")}});
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"material", Value("C")},
                     {"magazyn", Value(2.0)},
                     {"nazwa_mat", Value("Towar C")},
                     {"grupa", Value("t")},
                     {"jm", Value("szt")},
                     {"vat_symbol", Value("S")}});
    db::WorkArea& u = area("kole_urz");
    db::areas().select_area(u.number());
    ASSERT_TRUE(db::_rec_lock());
    db::put_field(u, "czy_brutto", Value(true));
    db::_db_unlock(0);
    write("TOWAR:,A,12.30,1.234\r\nTOWAR:,C,4.92,2\r\n");
    begin_wh("4");
    set("p_vat", Value(true));
    keys().key(k::K_ENTER);  // warehouse 1
    ASSERT_TRUE(devices::kl_daj_tow(2, "4")) << platform::term::screen_text();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(rows(), (std::vector<std::string>{"A 1 10.00 1.234", "C 2 4.00 2"}));
    std::vector<double> values;
    db::WorkArea& t = area("tymczas");
    for (uint32_t r : live("tymczas")) {
        t.go_to(r);
        values.push_back(db::field_num(t, "wartosc_p"));
    }
    EXPECT_EQ(values, (std::vector<double>{12.34, 8.00}));
    const std::vector<std::string> l = lots();
    EXPECT_NE(std::find(l.begin(), l.end(), "A 1 10.00"), l.end()) << testing::PrintToString(l);
    EXPECT_NE(std::find(l.begin(), l.end(), "C 2 4.00"), l.end()) << testing::PrintToString(l);
    EXPECT_EQ(std::find(l.begin(), l.end(), "C 1 4.00"), l.end()) << testing::PrintToString(l);
    EXPECT_FALSE(work_tables_left());
}

// The second layout (application 7) into a stocktaking: the lookup records, received with the
// data, give the goods' warehouse; a goods code missing from them is refused. No stock changes
// until the stocktaking's differences are emitted.
TEST_F(StocktakingCollector, TheSecondLayoutGoesIntoAStocktaking) {
    application(7.0);
    write(
        "TOWAR:,A,3.00,2\r\nTOWAR:,Z,1.00,1\r\nKOD:,5900000000022,5.00,4\r\n"
        "Towar:,A,1,Towar A,3.00\r\nKod:,5900000000022,B,1,5.00\r\n");
    const double a_before = card_quantity("A", 1), b_before = card_quantity("B", 1);
    std::vector<std::string> seen;
    header(false);
    keys().action([&] { seen = rows(); }).key(k::K_ESC);
    stock::inwentar(1, 1);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"A 1 3.00 2", "B 1 5.00 4"}));
    const std::vector<std::string> r = report();
    ASSERT_EQ(r.size(), 5u) << testing::PrintToString(r);
    EXPECT_NE(r[2].find("brak towaru z pliku Lookup2"), std::string::npos) << r[2];
    EXPECT_DOUBLE_EQ(card_quantity("A", 1), a_before);
    EXPECT_DOUBLE_EQ(card_quantity("B", 1), b_before);
    EXPECT_FALSE(work_tables_left());
}

// The second layout asks an empty stocktaking how its lots are entered. Per FIFO the collected
// prices are not used: each count spreads over the goods' lots from the newest back, what they
// cannot take joining the first share; the running total takes the lines' values.
TEST_F(StocktakingCollector, TheSecondLayoutSpreadsTheCountsPerFifo) {
    application(7.0);
    const std::string A = "A            ", BC = "5900000000022", none(13, ' ');
    write("TOWAR:,A,9.00,12\r\nKOD:," + BC + ",1.00,4\r\n");
    const std::vector<std::string> before = lots();
    std::vector<std::string> seen;
    double suma = -1;
    header(false, 'F');
    keys().action([&] {
        seen = rows();
        suma = mv::num("suma_wart");
    });
    keys().key(k::K_ESC);  // given up
    stock::inwentar(1, 2);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"A 1 3.00 8", "A 1 2.00 4", "B 1 5.00 4"}));
    EXPECT_DOUBLE_EQ(suma, 52);
    const std::string price0 = platform::padr("   Cena: " + platform::str(0, 13, 2) + ": ", 42);
    EXPECT_EQ(report(),
              (std::vector<std::string>{"towar: " + A + ", kod: " + none + ": istnieje w magazynie",
                                        price0 + "Liczba dodanych pozycji 2",
                                        "kod: " + BC + ", towar: " + none + ":",
                                        price0 + "Liczba dodanych pozycji 1"}));
    EXPECT_EQ(lots(), before);
}

// The download run of a stocktaking collector (its loader stood in for by the test marker):
// the stocktaking made from the data file and saved removes the file, so that a second reading
// cannot take the same counts again; one given up keeps it for the next.
TEST_F(StocktakingCollector, TheDownloadRunRemovesTheDataFileOnceItsStocktakingIsSaved) {
    {
        // A CipherLab CPT 711, whose application 1 is "Inwentaryzacja".
        db::WorkArea& u = area("kole_urz");
        db::areas().select_area(u.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(u, "kodslo", Value(" 10  3"));
        db::_db_unlock(0);
        // The collector library's dictionary stands on the device's kind, as the collector
        // menu leaves it.
        ASSERT_TRUE(db::_open_set("KOLE_SLO", "S"));
        area("kole_slo")
            .go_to(add("kole_slo",
                       {{"kodslo", Value(" 10  3")}, {"nazwa", Value("CipherLab CPT 711")}}));
    }
    application(1.0);
    std::ofstream("DEBUGWIN") << "";
    struct Case {
        const char* name;
        bool save;
    };
    for (const Case c : {Case{"given up", false}, Case{"saved", true}}) {
        SCOPED_TRACE(c.name);
        write("TOWAR:,B,5.00,2\r\n");
        const size_t headers = live("naglowek").size();
        std::vector<std::string> shots;
        auto shot = [&] { shots.push_back(platform::term::screen_text()); };
        keys().key(k::K_ENTER);               // the data file alone
        keys().action(shot).key(k::K_ENTER);  // the instructions
        keys().action(shot).key(k::K_ENTER);  // the test marker's message
        header(false);
        if (c.save) {
            keys().action(shot).key(k::K_CTRL_W);
            keys().action(shot).key('N');         // the repeated lines not summed
            keys().action(shot).key('T');         // zero lines left out
            keys().action(shot).key(k::K_ENTER);  // the book's entry
            keys().action(shot).key(k::K_ENTER);  // the stock moves at the emission
        } else {
            keys().action(shot).key(k::K_ESC);
        }
        EXPECT_TRUE(devices::kl_z_c8());
        EXPECT_EQ(keys().pending(), 0u);
        std::string all;
        for (const std::string& s : shots) all += s;
        EXPECT_EQ(platform::fs::file(data_file), !c.save) << all;
        EXPECT_EQ(live("naglowek").size(), headers + (c.save ? 1 : 0)) << all;
    }
    platform::fs::ferase("DEBUGWIN");
}

// Ctrl+K with no report yet says so and the editor goes on.
TEST_F(StocktakingCollector, CtrlKWithoutAReportSaysSo) {
    write("TOWAR:,B,5.00,1\r\n");
    ScreenShot message;
    std::vector<std::string> seen;
    header(false);
    keys().action([&] { platform::fs::ferase(devices::kl_rap_plik()); });
    keys().key(k::K_CTRL_K).action(message.take()).key(k::K_ENTER);
    keys().action([&] { seen = rows(); }).key(k::K_ESC);
    stock::inwentar(1, 2);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(message.text.find("Brak raportu z przebiegu kopiowania"), std::string::npos)
        << message.text;
    EXPECT_EQ(seen, (std::vector<std::string>{"B 1 5.00 1"}));
}

// The FIFO kind picked for one record without a price (answered No for the others) stands for
// that record alone: the next record, which carries its own price, is valued at that price and,
// with no lot at it on a stocktaking that is no opening balance, is not added. The price window
// carries its own title.
TEST_F(StocktakingCollector, TheFifoKindPickedForOneRecordDoesNotPriceTheNextOne) {
    application(7.0);  // the layout that offers lot-by-lot placement
    write("TOWAR:,A,0,2\r\nTOWAR:,A,7.00,1\r\n");
    ScreenShot window;
    std::vector<std::string> seen;
    header(false, 'W');
    // The kinds' list left at once: the window with the price field, which left at 0 is
    // offered again with the list.
    keys().key(k::K_ESC).action(window.take()).key(k::K_ENTER);
    keys().key(k::K_END).key(k::K_ENTER);  // the price kinds: "Ceny wg FIFO"
    keys().key('N');                       // for this record only
    ScreenShot notice;
    keys().action(notice.take()).key(k::K_ENTER);  // the count at 7.00 not copied: said so
    keys().action([&] { seen = rows(); }).key(k::K_ESC);
    stock::inwentar(1, 2);
    EXPECT_EQ(keys().pending(), 0u);
    // 2 from A's newest lot (3.00 x 6); nothing at 7.00.
    EXPECT_EQ(seen, (std::vector<std::string>{"A 1 3.00 2"}));
    auto price = [](double cena, const char* outcome) {
        return platform::padr("   Cena: " + platform::str(cena, 13, 2) + ": ", 42) + outcome;
    };
    const std::vector<std::string> r = report();
    ASSERT_EQ(r.size(), 4u) << testing::PrintToString(r);
    EXPECT_EQ(r[1], price(0, "Liczba dodanych pozycji 1"));
    EXPECT_EQ(r[3], price(7.00, "brak analityki w magazynie"));
    EXPECT_NE(window.text.find("Wprowadź cenę zakupu towaru"), std::string::npos) << window.text;
    EXPECT_NE(notice.text.find("Nie przeniesiono na dokument 1 pozycji z kolektora"),
              std::string::npos)
        << notice.text;
}

// The copy report's lines have their own widths, whatever the screen's: the title centred in
// 78 characters, a line of 78 blanks, the price part of a line padded to 42.
TEST_F(StocktakingCollector, TheCopyReportKeepsItsWidthsOnAWideScreen) {
    const int rows_before = platform::term::maxrow() + 1,
              cols_before = platform::term::maxcol() + 1;
    struct ScreenBack {
        int r, c;
        ~ScreenBack() { platform::term::reset_screen(r, c); }
    } back{rows_before, cols_before};
    platform::term::reset_screen(30, 120);
    write("TOWAR:,B,5.00,1\r\n");
    header(false);
    keys().key(k::K_ESC);
    stock::inwentar(1, 2);
    EXPECT_EQ(keys().pending(), 0u);
    const std::string title =
        platform::text::_p("Raport z przebiegu kopiowania towaro`w z kolektora");  // 49
    const std::string B = "B            ", none(13, ' ');
    EXPECT_EQ(read(devices::kl_rap_plik()),
              std::string(14, ' ') + title + std::string(15, ' ') + "\r\n" + std::string(78, ' ') +
                  "\r\n" + "towar: " + B + ", kod: " + none + ": istnieje w magazynie\r\n" +
                  "   Cena:          5.00: " + std::string(18, ' ') + "dodany do dokumentu\r\n");
}

// An opening balance in the second layout creates the lot of a price the goods lack, with the
// card's name whether the goods came by their code or by a barcode found at once, each with
// quantity 0; the lines take their name from the lot.
TEST_F(StocktakingCollector, AnOpeningBalanceCreatesTheLotsOfItsPrices) {
    application(6.0);
    write("TOWAR:,A,7.00,1\r\nKOD:,5900000000022,8.00,2\r\n");
    std::vector<std::string> seen, names;
    header(true);
    keys().action([&] {
        seen = rows();
        db::WorkArea& t = area("tymczas");
        for (t.go_top(); !t.eof(); t.skip(1))
            names.push_back(platform::alltrim(db::field_text(t, "nazwa_mat")));
    });
    keys().key(k::K_ESC);
    stock::inwentar(1, 2);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"A 1 7.00 1", "B 1 8.00 2"}));
    EXPECT_EQ(names, (std::vector<std::string>{"Towar A", "Towar B"}));
    struct Lot {
        const char* material;
        double cena;
        const char* nazwa;
    };
    for (const Lot& want : {Lot{"A", 7.0, "Towar A"}, Lot{"B", 8.0, "Towar B"}}) {
        SCOPED_TRACE(want.material);
        int found = 0;
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r : live("stan_mag")) {
            s.go_to(r);
            if (db::field_text(s, "filt") != "0 " ||
                platform::alltrim(db::field_text(s, "material")) != want.material ||
                db::field_num(s, "cena") != want.cena)
                continue;
            ++found;
            EXPECT_EQ(platform::alltrim(db::field_text(s, "nazwa_mat")), want.nazwa);
            EXPECT_EQ(db::field_num(s, "ilosc"), 0);
            EXPECT_EQ(db::field_num(s, "magazyn"), 1);
            EXPECT_EQ(db::field_text(s, "przeds") + db::field_text(s, "zaklad"),
                      platform::suite::branch_key());
        }
        EXPECT_EQ(found, 1);
    }
}

// An internal issue per FIFO under the stock parameters: with stock control the quantity is
// first cut to what leaves the minimum stock, or to what is on hand when negative stock is not
// allowed; else the lots give what they hold and the rest goes onto the last lot used. A's lots
// (oldest first) hold 4 at 2.00 and 6 at 3.00; the lots and the card take off what was issued.
TEST_F(StocktakingCollector, AnInternalIssuePerFifoKeepsToTheStockParameters) {
    struct Case {
        const char* name;
        bool kontrol, minim, uj_stan;
        double minimum, wanted;
        std::vector<std::string> rows;
        double off_2, off_3;  // taken off the lots at 2.00 and 3.00
    };
    const Case cases[] = {
        {"down to the minimum", true, true, false, 4, 8, {"A 1 2.00 4", "A 1 3.00 2"}, 4, 2},
        {"down to the stock", true, false, false, 0, 12, {"A 1 2.00 4", "A 1 3.00 6"}, 4, 6},
        {"negative stock allowed", true, false, true, 0, 12, {"A 1 2.00 4", "A 1 3.00 8"}, 4, 8},
        {"no stock control", false, true, false, 4, 12, {"A 1 2.00 4", "A 1 3.00 8"}, 4, 8},
    };
    const uint32_t card = card_of("A");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        area("tymczas").table().zap();
        for (uint32_t r : live("stan_mag")) {
            db::WorkArea& s = area("stan_mag");
            s.go_to(r);
            if (platform::alltrim(db::field_text(s, "material")) == "A")
                change(r, {{"zdjety", Value(0.0)}});
        }
        change(card, {{"minimum", Value(c.minimum)}});
        set("sp_kontrol", Value(c.kontrol));
        set("sp_minim", Value(c.minim));
        set("sp_uj_stan", Value(c.uj_stan));
        write("TOWAR:,A,0," + platform::alltrim(platform::str(c.wanted, 13, 0)) + "\r\n");
        begin_wh("1");
        keys().key(k::K_ENTER);                // warehouse 1
        keys().key(k::K_END).key(k::K_ENTER);  // the price kinds: "Ceny wg FIFO"
        keys().key('N');                       // not for every item
        ASSERT_TRUE(devices::kl_daj_tow(2, "1")) << platform::term::screen_text();
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(rows(), c.rows);
        const std::vector<std::string> r = report();
        ASSERT_EQ(r.size(), 2u) << testing::PrintToString(r);
        EXPECT_NE(r[1].find("Liczba dodanych pozycji 2"), std::string::npos) << r[1];
        double off_2 = -1, off_3 = -1, off_card = -1;
        db::WorkArea& s = area("stan_mag");
        for (uint32_t rec : live("stan_mag")) {
            s.go_to(rec);
            if (platform::alltrim(db::field_text(s, "material")) != "A") continue;
            const double off = db::field_num(s, "zdjety");
            if (rec == card)
                off_card = off;
            else if (db::field_num(s, "cena") == 2.0)
                off_2 = off;
            else if (db::field_num(s, "cena") == 3.0)
                off_3 = off;
        }
        EXPECT_DOUBLE_EQ(off_2, c.off_2);
        EXPECT_DOUBLE_EQ(off_3, c.off_3);
        EXPECT_DOUBLE_EQ(off_card, c.off_2 + c.off_3);
    }
}

// A price kind picked for a record without a price and applied to all (Yes) prices every later
// record without a price by that kind of its own goods, without a window; No asks again at each
// record. "Ostatnia cena zakupu" is A's 3.00 and B's 5.00.
TEST_F(StocktakingCollector, APriceKindAppliedToAllPricesTheFollowingRecords) {
    application(6.0);
    write("TOWAR:,A,0,1\r\nTOWAR:,B,0,2\r\nTOWAR:,A,0,3\r\n");
    auto last_price = [&](char answer) {
        keys().key(k::K_DOWN).key(k::K_ENTER);  // the price kinds: "Ostatnia cena zakupu"
        keys().key(k::K_ENTER).key(answer);     // the price taken, and for every item?
    };
    for (char answer : {'T', 'N'}) {
        SCOPED_TRACE(answer);
        area("tymczas").table().zap();
        begin_wh("3");
        keys().key(k::K_ENTER);  // warehouse 1
        last_price(answer);
        if (answer == 'N') {
            last_price('N');
            last_price('N');
        }
        ASSERT_TRUE(devices::kl_daj_tow(2, "3")) << platform::term::screen_text();
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(rows(), (std::vector<std::string>{"A 1 3.00 1", "B 1 5.00 2", "A 1 3.00 3"}));
    }
}

// A mean of the purchase prices is a price of two decimals before it reaches the line: the
// line's price, its value and its lot all take the same price. A's lots 2.00 x 4, 3.00 x 6 and
// 3.02 x 1: the arithmetic mean 8.02 / 3 = 2.6733 is 2.67 (3 of them 8.01, not 8.02), the
// weighted one 29.02 / 11 = 2.6382 is 2.64 (7.92, not 7.91).
TEST_F(StocktakingCollector, AChosenMeanPricesTheLineAndItsValueAlike) {
    application(6.0);
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("0 ")},
                     {"material", Value("A")},
                     {"magazyn", Value(1.0)},
                     {"cena", Value(3.02)},
                     {"ilosc", Value(1.0)}});
    write("TOWAR:,A,0,3\r\n");
    const struct {
        int downs;  // from " Cena indywidualna" to the kind
        const char* row;
        double wartosc;
        const char* lot;
    } cases[] = {{2, "A 1 2.67 3", 8.01, "A 1 2.67"}, {3, "A 1 2.64 3", 7.92, "A 1 2.64"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        area("tymczas").table().zap();
        begin_wh("3");
        keys().key(k::K_ENTER);  // warehouse 1
        for (int i = 0; i < c.downs; ++i) keys().key(k::K_DOWN);
        keys().key(k::K_ENTER).key(k::K_ENTER).key('N');  // the kind, its price, for one item
        ASSERT_TRUE(devices::kl_daj_tow(2, "3")) << platform::term::screen_text();
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(rows(), (std::vector<std::string>{c.row}));
        db::WorkArea& t = area("tymczas");
        t.go_top();
        EXPECT_DOUBLE_EQ(db::field_num(t, "wartosc_p"), c.wartosc);
        const std::vector<std::string> l = lots();
        EXPECT_NE(std::find(l.begin(), l.end(), c.lot), l.end()) << testing::PrintToString(l);
    }
}

// The FIFO kind applied to all (Yes) splits every later record per FIFO without a window, also
// one that carries its price; the price line shows the price it carried.
TEST_F(StocktakingCollector, TheFifoKindAppliedToAllSplitsEveryLaterRecord) {
    application(7.0);  // the layout that offers lot-by-lot placement
    write("TOWAR:,A,0,2\r\nTOWAR:,B,0,1\r\nTOWAR:,A,7.00,1\r\n");
    std::vector<std::string> seen;
    header(false, 'W');
    keys().key(k::K_END).key(k::K_ENTER);  // the price kinds: "Ceny wg FIFO"
    keys().key('T');                       // for every item
    keys().action([&] { seen = rows(); }).key(k::K_ESC);
    stock::inwentar(1, 2);
    EXPECT_EQ(keys().pending(), 0u);
    // A's newest lot 3.00 x 6 takes 2 and then 1; B's lot 5.00 takes 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"A 1 3.00 2", "B 1 5.00 1", "A 1 3.00 1"}));
    auto price = [](double cena, const char* outcome) {
        return platform::padr("   Cena: " + platform::str(cena, 13, 2) + ": ", 42) + outcome;
    };
    const std::vector<std::string> r = report();
    ASSERT_EQ(r.size(), 6u) << testing::PrintToString(r);
    EXPECT_EQ(r[1], price(0, "Liczba dodanych pozycji 1"));
    EXPECT_EQ(r[3], price(0, "Liczba dodanych pozycji 1"));
    EXPECT_EQ(r[5], price(7.00, "Liczba dodanych pozycji 1"));
}

// A copy report that cannot be made stops the copy before any question of how to write it: its
// message, and the stocktaking given up with nothing written.
TEST_F(StocktakingCollector, AReportThatCannotBeMadeStopsTheCopyBeforeItsQuestions) {
    write("TOWAR:,B,5.00,1\r\n");
    // A folder under the report's name: no file can be made there.
    platform::fs::ferase(devices::kl_rap_plik());
    ASSERT_TRUE(platform::fs::makedir(devices::kl_rap_plik()));
    struct Back {
        std::string path;
        ~Back() { ::rmdir(platform::fs::map_path(path).c_str()); }
    } back{devices::kl_rap_plik()};
    const uint32_t headers = static_cast<uint32_t>(live("naglowek").size());
    ScreenShot message;
    header(false, 0);  // no question of the lots' way
    keys().action(message.take()).key(k::K_ENTER);
    stock::inwentar(1, 2);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(message.text.find("Plik raportu kopiowania towarów na"), std::string::npos)
        << message.text;
    EXPECT_EQ(live("naglowek").size(), headers);
    EXPECT_FALSE(work_tables_left());
}

}  // namespace

// A stocktaking made from a collector's data file: INWENTAR started for a collector (as the
// download run starts it) reads the file the collector left in "KOLEKTOR" into the new
// stocktaking's lines, writes the copy report and shows it on Ctrl+K; a missing or malformed
// file is a message, the stocktaking given up with nothing changed.
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "devices/devices.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/keys.h"
#include "tests/desk/stocktaking/stocktaking_fixture.h"

using namespace stocktaking_testing;

namespace {

namespace k = platform::term;

class StocktakingCollector : public Stocktaking {
  protected:
    void SetUp() override {
        Stocktaking::SetUp();
        ASSERT_TRUE(documents::przep_dok());
        set("p_query", Value(1));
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
            have_1 = have_1 || (db::field_num(m, "magazyn") == 1 &&
                                db::field_text(m, "zaklad") == "1");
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
    void write(const std::string& text) {
        std::ofstream(data_file, std::ios::binary) << text;
    }
    // The new stocktaking's header as proposed, the opening balance as asked; then the
    // collector's warehouse picked.
    void header(bool balance) {
        for (int i = 0; i < 3; ++i) keys().key(k::K_ENTER);  // kind, date, number
        keys().key(balance ? ' ' : k::K_ENTER);
        keys().key(k::K_ENTER);  // warehouse 1
    }
    bool work_tables_left() {
        const std::string name = platform::fs::claimed_process_name() + "h";
        return platform::fs::file(name + ".dbf") || platform::fs::file(name + ".cdx");
    }
    std::string data_file;
};

// The data file's lines become the stocktaking's lines, in the warehouse picked, the values
// into the running total; each record leaves its lines in the report that Ctrl+K shows.
TEST_F(StocktakingCollector, TheCollectedCountsBecomeTheLinesOfTheStocktaking) {
    struct Case {
        const char* name;
        int mode;  // the receive choice: 1 with the lookup lists, 2 the data file alone
        bool balance;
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
        {"a goods code and a barcode, at the prices of their lots", 2, false,
         "TOWAR:,A,2.00,3\r\nKOD:," + BC + ",5.00,4\r\n",
         {"A 1 2.00 3", "B 1 5.00 4"},
         26,
         {"towar: " + A + ", kod: " + none + ": istnieje w magazynie",
          price(2.00, "dodany do dokumentu"),
          "kod: " + BC + ", towar: " + none + ": towar istnieje w magazynie",
          price(5.00, "dodany do dokumentu")},
         no_new_lots},
        {"a price without a lot, lots not to be added", 2, false,
         "TOWAR:,A,7.00,1\n\nTOWAR:,B,5.00,2\n",
         {"B 1 5.00 2"},
         10,
         {"towar: " + A + ", kod: " + none + ": istnieje w magazynie",
          price(7.00, "brak analityki w magazynie"),
          "towar: " + B + ", kod: " + none + ": istnieje w magazynie",
          price(5.00, "dodany do dokumentu")},
         no_new_lots},
        {"an opening balance adds the lot", 2, true, "TOWAR:,A,7.00,1\r\n",
         {"A 1 7.00 1"},
         7,
         {"towar: " + A + ", kod: " + none + ": istnieje w magazynie",
          price(7.00, "dodany do dokumentu")},
         {"A 1 2.00", "A 1 3.00", "B 1 5.00", "A 1 7.00"}},
        // The lookup lists follow the collected records; a goods code missing from them is
        // refused, and the lookup records themselves are no counted lines.
        {"checked against the lookup lists", 1, false,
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.file);
        std::vector<std::string> seen;
        double suma = -1;
        ScreenShot viewer;
        header(c.balance);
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
        header(false);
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
        {"correction", 'K', {"A 1 2.00 9", "B 1 5.00 5", "A 1 3.00 1"}, 46,
         "pozycja skorygowana"},
        {"new lines", 'N', {"A 1 2.00 4", "B 1 5.00 5", "A 1 2.00 9", "A 1 3.00 1"}, 54,
         "dodany do dokumentu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        double suma = -1;
        area("naglowek").go_to(header_of("In "));
        keys().key(k::K_ENTER);  // the kind
        keys().key(k::K_ENTER);  // warehouse 1
        keys().key(c.answer);
        keys().action([&] {
            seen = rows();
            suma = mv::num("suma_wart");
        });
        keys().key(k::K_ESC);  // given up
        stock::inwentar(2, 2);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(seen, c.rows);
        EXPECT_DOUBLE_EQ(suma, c.suma);
        const std::vector<std::string> r = report();
        ASSERT_EQ(r.size(), 4u);
        EXPECT_NE(r[1].find(c.first_outcome), std::string::npos) << r[1];
    }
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
    };
    const Case cases[] = {
        {"a purchase of a VAT payer", "4", true, 4.0 * rate / 100, "P"},
        {"a purchase of a non-payer", "4", false, 0, "P"},
        {"an internal receipt", "3", true, 0, ""},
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
        EXPECT_FALSE(work_tables_left());
    }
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

}  // namespace

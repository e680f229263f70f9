#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "devices/devices.h"
#include "platform/db/table.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/schema.h"
#include "platform/term/keys.h"
#include "tests/sales/rules/rules_fixture.h"
#include "tests/support/process_place.h"

using namespace rules_testing;
namespace db = platform::db;
namespace fs = platform::fs;
namespace term = platform::term;

namespace {

// A net-priced invoice under edit whose collector (application 7, gross prices) has goods A
// and B on its goods list.
class Dev3CollectorSale : public RulesTest {
  protected:
    void SetUp() override {
        RulesTest::SetUp();
        // The test's folder goes with it: the process goes back to where it stood.
        place = std::make_unique<zel_test::KeepProcessPlace>();
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        set("_czy_export", Value(" "));
        set("_bon_proc", Value(0.0));
        set("_oz_tow_gtu", Value(""));
        set("czy_kasa", Value(false));
        set("sp_bonifki", Value(true));
        // The sale's stock check.
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        set("sp_minim", Value(false));
        set("sp_zamien", Value(1.0, 1, 0));
        set("ujemna_sprz", Value(1.0, 2, 0));
        set("_typ", Value("rozchod"));
        set("sp_ilosc", Value(3.0, 1, 0));
        ASSERT_TRUE(db::_open_set("KOLE_URZ", "S"));
        add("kole_urz", {{"zaklad", Value("1")},
                         {"kodurz", Value(" 5")},
                         {"nazwa", Value("Kolektor")},
                         {"aplikacja", Value(7.0)},
                         {"czy_brutto", Value(true)}});
        // The device's goods list in its working folder, where the register keeps it.
        set("p_query", Value(1.0));
        ASSERT_TRUE(devices::kl_kat_rob(true, false));
        ASSERT_TRUE(
            db::_open_local(fs::map_path(devices::kl_katalog()), "KOLE_TOW", "kole_tow", "E"));
        listed("A", "5900000000011", 12.30);
        listed("B", "5900000000022", 5.00);
        db::_close_local("kole_tow");
        // A register with price history: the goods card's key holds no purchase price.
        set("sp_ceny", Value(false));
        for (const char* m : {"A", "B"}) area_card(m);
        fs::makedir("KOLEKTOR");
        name = devices::kl_plik(3, 1);
    }
    void listed(const char* material, const char* kod, double cena) {
        add("kole_tow", {{"zaklad", Value("1")},
                         {"material", Value(material)},
                         {"kod", Value(kod)},
                         {"nazwa", Value(std::string("Towar ") + material)},
                         {"magazyn", Value(1.0)},
                         {"cena", Value(cena)}});
    }
    void area_card(const char* material) {
        const uint32_t r = card(material, "S");
        db::WorkArea& s = area("stan_mag");
        db::AreaGuard sel(s.number());
        s.go_to(r);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(s, "cena", Value(0.0, 13, 2));
        db::_db_unlock(0);
    }
    std::string path() const { return "KOLEKTOR/" + name; }
    int lines() {
        db::WorkArea& t = area("tymczas");
        db::KeepArea keep(&t);
        int n = 0;
        for (t.go_top(); !t.eof(); t.skip()) ++n;
        return n;
    }
    // Runs the reading with Enter queued for each message; the screen at the first one.
    bool read(int messages, std::string* shot = nullptr) {
        ScreenShot s;
        for (int i = 0; i < messages; ++i) {
            if (i == 0) keys().action(s.take());
            keys().key(term::K_ENTER);
        }
        const bool r = devices::kl_pl2sp();
        EXPECT_EQ(keys().pending(), 0u);
        if (shot) *shot = s.text;
        return r;
    }
    void TearDown() override {
        place.reset();
        RulesTest::TearDown();
    }
    std::unique_ptr<zel_test::KeepProcessPlace> place;
    std::string name;
};

TEST_F(Dev3CollectorSale, TheDataFileName) {
    EXPECT_EQ(name, "DANE11_5.txt");
}

TEST_F(Dev3CollectorSale, CodeLinesBecomeLinesUntilAnotherKindOfLine) {
    ASSERT_TRUE(fs::writefile(path(),
                              "KOD:,5900000000011,2\r\n"
                              "\r\n"
                              "KOD,5900000000011,1\r\n"    // without the colon still a code line
                              "KOD:,5900000000022,0\r\n"   // no quantity: a message, no line
                              "ILOSC,5900000000011,9\r\n"  // ends the reading
                              "KOD:,5900000000022,4\r\n"));
    std::string shot;
    EXPECT_TRUE(read(1, &shot));
    EXPECT_NE(shot.find("Towar o kodzie kreskowym 5900000000022."), std::string::npos);
    EXPECT_EQ(lines(), 2);
    db::WorkArea& t = area("tymczas");
    t.go_top();
    // Gross collector price 12.30 at 23 % on a net document.
    EXPECT_EQ(text("material"), "A            ");
    EXPECT_DOUBLE_EQ(num("ilosc"), 2);
    EXPECT_DOUBLE_EQ(num("cena_sp"), 10);
    EXPECT_DOUBLE_EQ(num("old_cena"), 10);
    EXPECT_DOUBLE_EQ(num("wartosc_p"), 20);
    EXPECT_NEAR(num("kw_podatku"), 4.6, 1e-9);
    EXPECT_NEAR(num("wart_brut"), 24.6, 1e-9);
    EXPECT_DOUBLE_EQ(num("wart_obl"), 20);
    EXPECT_EQ(text("vat_symbol"), "S");
    // Kept until the document is saved; removed with the save, kept when it is left unsaved.
    EXPECT_TRUE(fs::file(path()));
    devices::collector_file_done(false);
    EXPECT_TRUE(fs::file(path()));
    EXPECT_TRUE(read(1));
    devices::collector_file_done(true);
    EXPECT_FALSE(fs::file(path()));
}

// The goods list read is the device's own in its working folder: a table of that name in the
// data folder, pricing A otherwise, is not looked at.
TEST_F(Dev3CollectorSale, TheGoodsListIsTheDevicesOwn) {
    const platform::suite::TableSchema* s = platform::suite::find_schema("KOLE_TOW");
    ASSERT_NE(s, nullptr);
    platform::suite::create_table(db::table_folder("KOLE_TOW"), *s);
    ASSERT_TRUE(db::_open_set("KOLE_TOW", "E"));
    listed("A", "5900000000011", 99.00);
    db::_close_set("KOLE_TOW");
    ASSERT_TRUE(fs::writefile(path(), "KOD:,5900000000011,1\r\n"));
    EXPECT_TRUE(read(0));
    ASSERT_EQ(lines(), 1);
    db::WorkArea& t = area("tymczas");
    t.go_top();
    EXPECT_DOUBLE_EQ(num("cena_sp"), 10);
}

// The copy report's lines after its title and blank line, trailing blanks trimmed.
std::vector<std::string> copy_report() {
    std::string text;
    if (!fs::readfile(devices::kl_rap_plik(), text)) return {};
    std::vector<std::string> out;
    size_t n = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        if (n++ >= 2) out.push_back(platform::rtrim(text.substr(at, end - at)));
        at = end + 2;
    }
    return out;
}

TEST_F(Dev3CollectorSale, AnUnknownCodeRefusesTheWholeFileAndKeepsIt) {
    const std::string data = "KOD:,5900000000011,1\r\nKOD:,123,1\r\nKOD:,5900000000022,1\r\n";
    ASSERT_TRUE(fs::writefile(path(), data));
    std::string shot;
    EXPECT_FALSE(read(1, &shot));
    EXPECT_NE(shot.find("nie znaleziono pozycji o kodzie 123"), std::string::npos) << shot;
    EXPECT_NE(shot.find("DANE11_5.TXT"), std::string::npos) << shot;
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(copy_report(), (std::vector<std::string>{
                                 "Wiersz 2 pliku pominie`ty (nie znaleziono pozycji o kodzie "
                                 "123 w bazie pozycji przesyl`anych do kolektora): "
                                 "KOD:,123,1"}));
    devices::collector_file_done(true);  // no reading took it
    std::string kept;
    ASSERT_TRUE(fs::readfile(path(), kept));
    EXPECT_EQ(kept, data);
}

// A scanned code is the whole code of a listed goods item or none: the beginning of a listed
// code (5900000000011) is refused by name as an unknown code, the file gives no line.
TEST_F(Dev3CollectorSale, TheBeginningOfAListedCodeIsAnUnknownCode) {
    for (const char* code : {"590000000001", "59000000", "5900000000"}) {
        SCOPED_TRACE(code);
        const std::string data = std::string("KOD:,") + code + ",1\r\n";
        ASSERT_TRUE(fs::writefile(path(), data));
        EXPECT_FALSE(read(1));
        EXPECT_EQ(lines(), 0);
        EXPECT_EQ(copy_report(),
                  (std::vector<std::string>{"Wiersz 1 pliku pominie`ty (nie znaleziono pozycji o "
                                            "kodzie " +
                                            std::string(code) +
                                            " w bazie pozycji przesyl`anych do kolektora): " +
                                            data.substr(0, data.size() - 2)}));
        devices::collector_file_done(true);
    }
}

// A collector with no goods assigned has no goods list to price its codes: every code line
// is refused, named in the copy report, and the operator is told where the report is; the
// file stays and gives the document no line.
TEST_F(Dev3CollectorSale, WithoutItsGoodsListEveryRecordIsNamedInTheCopyReport) {
    const std::string table =
        platform::db::find_file_nocase(fs::map_path(devices::kl_katalog()), "KOLE_TOW.DBF");
    ASSERT_FALSE(table.empty());
    ASSERT_TRUE(std::filesystem::remove(table));
    fs::ferase(devices::kl_rap_plik());
    const std::string data = "KOD:,5900000000011,2\r\nKOD:,5900000000022,1\r\n";
    ASSERT_TRUE(fs::writefile(path(), data));
    std::string shot;
    EXPECT_FALSE(read(1, &shot));
    EXPECT_NE(shot.find("DANE11_5.TXT z kolektora jest błędny"), std::string::npos) << shot;
    EXPECT_NE(shot.find("wiersz 1 - brak listy towarów kolektora."), std::string::npos) << shot;
    EXPECT_NE(shot.find("Odrzucone wiersze (2) wymieniono w raporcie KOLEKTOR\\KOLRAP1_5.TXT"),
              std::string::npos)
        << shot;
    EXPECT_EQ(
        copy_report(),
        (std::vector<std::string>{
            "Wiersz 1 pliku pominie`ty (brak listy towaro`w kolektora): KOD:,5900000000011,2",
            "Wiersz 2 pliku pominie`ty (brak listy towaro`w kolektora): KOD:,5900000000022,1"}));
    EXPECT_EQ(lines(), 0);
    std::string kept;
    ASSERT_TRUE(fs::readfile(path(), kept));
    EXPECT_EQ(kept, data);
}

// Damaged quantities and lines: the file is refused whole with its name and line, before any
// line is added, and kept as it was.
TEST_F(Dev3CollectorSale, DamagedQuantitiesRefuseTheFileBeforeAnyLine) {
    const struct {
        const char* line;
        const char* said;
    } cases[] = {
        {"KOD:,5900000000022,1e300", "1e300"},
        {"KOD:,5900000000022,1X00", "1X00"},
        {"KOD:,5900000000022,--3", "--3"},
        {"KOD:,5900000000022,-", "\"-\""},
        {"KOD:,5900000000022,1.", "1."},
        {"KOD:,5900000000022,1.23456789", "1.23456789"},
        {"KOD:,5900000000022,123456789012345678901234", "123456789012345678901234"},
        {"KOD:,5900000000022", "trzech"},
        // A quantity written with a decimal comma, refused as the work table refuses it.
        {"KOD:,5900000000022,2,5", "przecinkiem dziesiętnym \"2\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string data = std::string("KOD:,5900000000011,2\r\n") + c.line + "\r\n";
        ASSERT_TRUE(fs::writefile(path(), data));
        std::string shot;
        EXPECT_FALSE(read(1, &shot));
        EXPECT_NE(shot.find("DANE11_5.TXT z kolektora jest błędny"), std::string::npos) << shot;
        EXPECT_NE(shot.find(c.said), std::string::npos) << shot;
        EXPECT_EQ(lines(), 0);
        std::string kept;
        ASSERT_TRUE(fs::readfile(path(), kept));
        EXPECT_EQ(kept, data);
    }
    // A sound quantity with decimals is taken as written.
    ASSERT_TRUE(fs::writefile(path(), "KOD:,5900000000022,2.5\r\n"));
    EXPECT_TRUE(read(0));
    area("tymczas").go_top();
    EXPECT_DOUBLE_EQ(num("ilosc"), 2.5);
}

// A discount of the document: the price after it and every value of the line, for a net and a
// gross document, with the discount's amount rounded before it is taken off (sp_bonifki) or the
// price after it rounded.
TEST_F(Dev3CollectorSale, DiscountedLinesCarryTheirValues) {
    struct Case {
        const char* name;
        bool net_document, rounded_amount;
        double bon;
        double cena_sp, cena_pobon, wartosc_p, kw_podatku, wart_brut, wart_obl, bonifik_p;
    };
    const Case cases[] = {
        {"net, the amount rounded", true, true, 12.25, 10, 8.77, 17.54, 4.03, 21.57, 20, 1.23},
        {"net, the price rounded", true, false, 12.25, 10, 8.78, 17.56, 4.04, 21.60, 20, 1.22},
        {"gross", false, true, 10, 12.30, 11.07, 18.00, 4.14, 22.14, 20, 1.23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        area("tymczas").table().zap();
        set("_czy_vat", Value(c.net_document));
        set("sp_bonifki", Value(c.rounded_amount));
        set("_bon_proc", Value(c.bon));
        ASSERT_TRUE(fs::writefile(path(), "KOD:,5900000000011,2\r\n"));
        EXPECT_TRUE(read(0));
        ASSERT_EQ(lines(), 1);
        area("tymczas").go_top();
        EXPECT_NEAR(num("bon_proc"), c.bon, 1e-9);
        EXPECT_NEAR(num("cena_sp"), c.cena_sp, 1e-9);
        EXPECT_NEAR(num("cena_pobon"), c.cena_pobon, 1e-9);
        EXPECT_NEAR(num("wartosc_p"), c.wartosc_p, 1e-9);
        EXPECT_NEAR(num("old_cw"), c.wartosc_p, 1e-9);
        EXPECT_NEAR(num("kw_podatku"), c.kw_podatku, 1e-9);
        EXPECT_NEAR(num("wart_brut"), c.wart_brut, 1e-9);
        EXPECT_NEAR(num("wart_obl"), c.wart_obl, 1e-9);
        EXPECT_NEAR(num("bonifik_p"), c.bonifik_p, 1e-9);
        devices::collector_file_done(false);
    }
}

// An export document, gross-priced: the line's VAT symbol is the export one ("J" for "T", "E"
// for "W"), the sales price the collector's price made net, and no VAT is charged; the card's
// symbol stays the old one and the old price is gross, as the document is.
TEST_F(Dev3CollectorSale, AnExportLineIsSoldNetWithoutVat) {
    struct Case {
        const char* mark;
        const char* vat_symbol;
    };
    for (const Case& c : {Case{"T", "J"}, Case{"W", "E"}}) {
        SCOPED_TRACE(c.mark);
        area("tymczas").table().zap();
        set("_czy_vat", Value(false));
        set("_czy_export", Value(c.mark));
        ASSERT_TRUE(fs::writefile(path(), "KOD:,5900000000011,2\r\n"));
        EXPECT_TRUE(read(0));
        ASSERT_EQ(lines(), 1);
        db::WorkArea& t = area("tymczas");
        t.go_top();
        EXPECT_EQ(platform::alltrim(db::field_text(t, "vat_symbol")), c.vat_symbol);
        EXPECT_EQ(platform::alltrim(db::field_text(t, "old_vat")), "S");
        EXPECT_NEAR(num("cena_sp"), 10.00, 1e-9);  // 12.30 less its 23 %
        EXPECT_NEAR(num("cena_pobon"), 10.00, 1e-9);
        EXPECT_NEAR(num("old_cena"), 12.30, 1e-9);
        EXPECT_NEAR(num("wartosc_p"), 20.00, 1e-9);
        EXPECT_NEAR(num("kw_podatku"), 0, 1e-9);
        EXPECT_NEAR(num("wart_brut"), 20.00, 1e-9);
        devices::collector_file_done(false);
    }
}

// Fields after the quantity are not read (the file's price is not the sale's), and a negative
// quantity goes on to the stock check, which refuses it with its message: the line stays with
// quantity and values 0, the other lines are read.
TEST_F(Dev3CollectorSale, FurtherFieldsAreIgnoredAndANegativeQuantityIsChecked) {
    ASSERT_TRUE(fs::writefile(path(),
                              "KOD:,5900000000011,2,99.99\r\n"
                              "KOD:,5900000000022,-3,1.00,x\r\n"));
    std::string shot;
    EXPECT_TRUE(read(1, &shot));
    EXPECT_NE(shot.find("nie może być ujemne"), std::string::npos) << shot;
    ASSERT_EQ(lines(), 2);
    db::WorkArea& t = area("tymczas");
    t.go_top();
    EXPECT_EQ(text("material"), "A            ");
    EXPECT_DOUBLE_EQ(num("ilosc"), 2);
    EXPECT_DOUBLE_EQ(num("cena_sp"), 10);  // 12.30 gross from the collector's list
    EXPECT_DOUBLE_EQ(num("wartosc_p"), 20);
    t.skip(1);
    EXPECT_EQ(text("material"), "B            ");
    EXPECT_DOUBLE_EQ(num("ilosc"), 0);
    EXPECT_DOUBLE_EQ(num("wartosc_p"), 0);
}

// A station that stops after the sale's save and before the file is removed: the note written
// beside the file at the commit names the document; the next reading finds that document
// standing and the file unchanged, removes the file and adds no line. A note whose document
// never came to stand (its journal thrown away) or whose file was replaced by a new download is
// stale: the file is read.
TEST_F(Dev3CollectorSale, AFileSoldBeforeTheStationStoppedIsNotSoldAgain) {
    const std::string data = "KOD:,5900000000011,2\r\n";
    const std::string note = path() + ".dok";
    struct Case {
        const char* name;
        bool document_stands;
        const char* czas;        // of the document standing
        std::string downloaded;  // the file at the next reading
        bool read_again;
    };
    const Case cases[] = {
        {"sold: the file goes", true, "10:11:12", data, false},
        {"the journal was thrown away", false, "10:11:12", data, true},
        {"another document of that reference", true, "09:00:00", data, true},
        {"a new download", true, "10:11:12", "KOD:,5900000000011,3\r\n", true},
    };
    int reference = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string odn = std::to_string(++reference);
        ASSERT_TRUE(fs::writefile(path(), data));
        EXPECT_TRUE(read(0));
        ASSERT_TRUE(devices::collector_file_commit(odn, "10:11:12"));
        EXPECT_TRUE(fs::file(note));
        // The station stops here: the save's journal replayed at the next start, or not.
        if (c.document_stands)
            add("naglowek", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"odnosnik", Value(platform::padl(odn, 6))},
                             {"dokument", Value("FV ")},
                             {"nr_dowodu", Value("7/2026")},
                             {"czas", Value(c.czas)}});
        ASSERT_TRUE(fs::writefile(path(), c.downloaded));
        const int before = lines();
        std::string shot;
        EXPECT_EQ(read(c.read_again ? 0 : 1, &shot), c.read_again);
        EXPECT_EQ(lines(), before + (c.read_again ? 1 : 0));
        EXPECT_EQ(fs::file(path()), c.read_again);
        EXPECT_FALSE(fs::file(note));
        if (!c.read_again) {
            EXPECT_NE(shot.find("wczytany"), std::string::npos) << shot;
            EXPECT_NE(shot.find("FV 7/2026"), std::string::npos) << shot;
        }
        devices::collector_file_done(false);
    }
}

TEST_F(Dev3CollectorSale, NothingToRead) {
    std::string shot;
    // No file: left alone.
    EXPECT_FALSE(read(1, &shot));
    EXPECT_NE(shot.find("Błąd otwarcia pliku: DANE11_5.TXT"), std::string::npos);
    // No code line: kept.
    ASSERT_TRUE(fs::writefile(path(), "NAGLOWEK,1,1\r\nKOD:,5900000000011,1\r\n"));
    EXPECT_FALSE(read(1, &shot));
    EXPECT_NE(shot.find("Brak danych z kolektora !"), std::string::npos);
    EXPECT_TRUE(fs::file(path()));
    // An empty file.
    ASSERT_TRUE(fs::writefile(path(), ""));
    EXPECT_FALSE(read(1, &shot));
    EXPECT_NE(shot.find("Brak danych w pliku: DANE11_5.TXT!"), std::string::npos);
    EXPECT_EQ(lines(), 0);
    // The test marker keeps the file.
    ASSERT_TRUE(fs::writefile("DEBUGWIN", ""));
    ASSERT_TRUE(fs::writefile(path(), "KOD:,5900000000022,1\r\n"));
    EXPECT_TRUE(read(0));
    devices::collector_file_done(true);
    EXPECT_TRUE(fs::file(path()));
}

}  // namespace

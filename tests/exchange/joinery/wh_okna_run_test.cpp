// The WH OKNA import run with the sales driver stood in for: the customer found by tax number or
// by an exact name and address, the order number, realization date and file name handed over;
// and the order files whose item lines are damaged, refused before any goods card or document.
#include <filesystem>
#include <fstream>
#include <string>

#include "exchange/exchange.h"
#include "exchange/joinery/joinery.h"
#include "platform/core/dates.h"
#include "platform/core/seam.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/browse_db.h"
#include "sales/driver.h"
#include "tests/orders/reservations/reservations_fixture.h"

using namespace platform;
using namespace reservations_testing;

namespace {

class Joinery3WhOknaRun : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        wh_dir = dir + "/whokna";
        std::filesystem::create_directories(wh_dir);
        for (const char* t : {"ROZRACH", "WALUTY", "KNT_OPAK", "JM"}) {
            const platform::suite::TableSchema* s = platform::suite::find_schema(t);
            ASSERT_NE(s, nullptr) << t;
            if (!std::filesystem::exists(platform::suite::table_file(dir, t)))
                platform::suite::create_table(dir, *s);
        }
        set("wh_init", Value(true));
        set("wh_fcat", Value(wh_dir));
        set("wh_magazyn", Value(1, 3, 0));
        set("wh_cenasp", Value(1));
        set("wh_brutto", Value(false));
        set("wh_jm", Value("szt"));
        ASSERT_TRUE(exchange::joinery::save_set(".who", "wh_*"));
        memvar::release_publics("wh_*");
        set("p_query", Value(1));
        driver = std::make_unique<Seam<bool(expr::Args&)>::StandIn>(
            sales::faktura, [this](expr::Args& a) {
                ++calls;
                customer = a[3].as_str();
                number = a[7].as_str();
                date = a[8].is_date() ? a[8].date() : Date{};
                file = a[12].as_str();
                settings_there = memvar::type_of("wh_jm") == 'C';
                return true;
            });
    }
    void order_file(const char* line6, const char* line8,
                    std::initializer_list<const char*> items) {
        std::ofstream f(wh_dir + "/z7.txt", std::ios::binary);
        const char* header[19] = {"WH OKNA",
                                  "Z7;;",
                                  "",
                                  "",
                                  "",
                                  line6,
                                  ";ul. Dluga 1",
                                  line8,
                                  ";Tel: 1;Fax: 2",
                                  ";Emial: a@b.pl Data realizacji: 15.06.2011;WWW: x",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  ""};
        for (const char* l : header) f << l << "\r\n";
        for (const char* l : items) f << l << "\r\n";
    }
    void customer_record(const char* kod, const char* nazwa, const char* nip, const char* kod_p,
                         const char* ulica = "ul. Dluga 1",
                         const std::string& miasto = "Warszawa") {
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value(kod)},
                         {"skrot", Value(kod)},
                         {"nazwa", Value(nazwa)},
                         {"nip", Value(nip)},
                         {"miasto", Value(miasto)},
                         {"kod", Value(kod_p)},
                         {"ulica", Value(ulica)}});
    }
    term::VirtualBackend& keys() { return static_cast<term::VirtualBackend&>(term::backend()); }
    std::unique_ptr<Seam<bool(expr::Args&)>::StandIn> driver;
    std::string wh_dir, customer, number, file, shown;
    Date date;
    int calls = 0;
    bool settings_there = false;
};

TEST_F(Joinery3WhOknaRun, TheOrderGoesToTheDriverWithTheCustomerFound) {
    struct Case {
        const char* name;
        const char* line6;
        const char* answers;  // to the association question
        const char* customer;
    };
    const Case cases[] = {
        {"by tax number", ";Okna Sp. z o.o.;NIP: 526-000-12-46", "", "    21"},
        {"by name and address, the postcode written with a dash", ";Okna Biale;", "T", "    22"},
    };
    customer_record("    21", "Okna Sp. z o.o.", "5260001246", "00950");
    customer_record("    22", "Okna Biale", "", "00950");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        order_file(c.line6, ";00-950 Warszawa", {"1;Profil A;1200;1500;bialy;x;y;2;200,00;246,00"});
        keys().key(term::K_ENTER).type("T").type(c.answers);
        EXPECT_TRUE(exchange::wh_import());
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(customer, c.customer);
        EXPECT_EQ(number, "Z7;");
        EXPECT_EQ(date, make_date(2011, 6, 15));
        EXPECT_EQ(file, "z7.txt");
        EXPECT_TRUE(settings_there);
        EXPECT_EQ(keys().pending(), 0u);
    }
    // The settings are released at the end of the run.
    EXPECT_EQ(memvar::type_of("wh_jm"), 'U');
}

// A customer added from a file whose town was longer than the register's field holds it cut:
// the next order of the same address finds it and offers it for association.
TEST_F(Joinery3WhOknaRun, ACustomerWhoseTownWasStoredCutIsFoundByItsAddress) {
    const size_t width = static_cast<size_t>(db::field_width(area("kontrahe"), "miasto"));
    const std::string town = "Warszawa" + std::string(width, 'x');
    customer_record("    41", "Okna Szare", "", "00950", "ul. Dluga 1", town.substr(0, width));
    order_file(";Okna Szare;", (";00-950 " + town).c_str(),
               {"1;Profil A;1200;1500;bialy;x;y;2;200,00;246,00"});
    std::string asked;
    keys().key(term::K_ENTER).type("T");
    keys().action([&] { asked = term::screen_text(); }).type("T");
    EXPECT_TRUE(exchange::wh_import());
    EXPECT_NE(asked.find("skojarzyć"), std::string::npos) << asked;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(customer, "    41");
    EXPECT_EQ(keys().pending(), 0u);
}

// Without a tax number only one customer of the very name, town, postcode and street is offered
// for association: two such customers, or one in another street, are not taken on the
// operator's yes to a question that shows the file's address; the list is offered instead.
TEST_F(Joinery3WhOknaRun, OnlyOneCustomerOfTheExactAddressIsOfferedForAssociation) {
    struct Case {
        const char* name;
        const char* line6;
    };
    const Case cases[] = {
        {"two customers of the same name and address", ";Okna Czarne;"},
        {"the same name, town and postcode in another street", ";Okna Zielone;"},
    };
    customer_record("    31", "Okna Czarne", "", "00950");
    customer_record("    32", "Okna Czarne", "", "00950");
    customer_record("    33", "Okna Zielone", "", "00950", "ul. Krotka 5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        std::string asked, then, said;
        order_file(c.line6, ";00-950 Warszawa", {"1;Profil A;1200;1500;bialy;x;y;2;200,00;246,00"});
        keys().key(term::K_ENTER).type("T");
        keys().action([&] { asked = term::screen_text(); }).type("N");
        keys().action([&] { then = term::screen_text(); }).type("N");
        keys().action([&] { said = term::screen_text(); }).key(term::K_ENTER);
        EXPECT_FALSE(exchange::wh_import());
        EXPECT_EQ(calls, 0);
        EXPECT_NE(asked.find("Chcesz wybrać kontrahenta z listy?"), std::string::npos) << asked;
        EXPECT_EQ(asked.find("skojarzyć"), std::string::npos) << asked;
        EXPECT_NE(then.find("Chcesz dodać kontrahenta do bazy?"), std::string::npos) << then;
        EXPECT_NE(said.find("Brak kontrahenta w bazie!"), std::string::npos) << said;
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A whole order file: the header with its order number line and date line, then the items.
std::string wh_file(const std::string& line2, const std::string& line10, const std::string& item) {
    std::string f = "WH OKNA\r\n" + line2 + "\r\n\r\n\r\n\r\n;Okna Sp. z o.o.;NIP: 5260001246\r\n" +
                    ";ul. Dluga 1\r\n;00-950 Warszawa\r\n;Tel: 1;Fax: 2\r\n" + line10 + "\r\n";
    for (int i = 11; i <= 19; ++i) f += "\r\n";
    return f + item + "\r\n";
}

const std::string kSoundItem = "1;Profil A;1200;1500;bialy;x;y;2;200,00;246,00";
const std::string kSoundDate = ";Emial: a@b.pl Data realizacji: 15.06.2011;WWW: x";

TEST_F(Joinery3WhOknaRun, DamagedItemLinesAreSaidWithTheirLineAndMakeNothing) {
    struct Case {
        const char* name;
        const char* item;  // nullptr: the file below
        const char* said;
        std::string file = {};
    };
    const Case cases[] = {
        {"cut short", "1;Profil A;1200;1500;bialy", "linia 21: niepełna pozycja zamówienia"},
        {"a quantity that is no number", "1;Profil A;1200;1500;bialy;x;y;dwa;200,00;246,00",
         "linia 21: pole 8 nie jest liczbą"},
        {"a value that is no number", "1;Profil A;1200;1500;bialy;x;y;2;200 zl;246,00",
         "linia 21: pole 9 nie jest liczbą"},
        {"a quantity of nothing", "1;Profil A;1200;1500;bialy;x;y;0;200,00;246,00",
         "linia 21: ilość musi być większa od zera"},
        {"a quantity out of range", "1;Profil A;1200;1500;bialy;x;y;99999999999;200,00;246,00",
         "linia 21: ilość spoza zakresu: 99999999999"},
        {"a negative net value", "1;Profil A;1200;1500;bialy;x;y;2;-200,00;246,00",
         "linia 21: ujemna wartość pozycji"},
        {"a gross value of 1 000 times the net",
         "1;Profil A;1200;1500;bialy;x;y;2;200,00;200000,00",
         "linia 21: wartość brutto 200000,00 nie odpowiada"},
        {"a gross value below the net", "1;Profil A;1200;1500;bialy;x;y;2;200,00;100,00",
         "linia 21: wartość brutto 100,00 nie odpowiada"},
        // Files that hold no whole header.
        {"4 096 NUL bytes", nullptr, "linia 1: znak sterujący w wierszu", std::string(4096, '\0')},
        {"a header of six lines", nullptr, "z7.txt: niepełny nagłówek zamówienia (6 z 19 linii)",
         "Z7;;\r\n\r\n\r\n\r\n\r\n;Okna Sp. z o.o.;NIP: 5260001246\r\n"},
        {"two lines", nullptr, "z7.txt: niepełny nagłówek zamówienia (2 z 19 linii)",
         "WH OKNA\r\nZ7;;\r\n"},
        // A NUL in an item's profile, an order number its field cannot hold, a day that is
        // none.
        {"a NUL in an item name", nullptr, "linia 20: znak sterujący w wierszu",
         wh_file("Z7;;", kSoundDate,
                 std::string("1;Profil") + '\0' + "A;1200;1500;bialy;x;y;2;200,00;246,00")},
        {"an order number of 21 characters", nullptr, "linia 2: numer zlecenia dłuższy niż 20",
         wh_file(std::string(21, 'Z') + ";;", kSoundDate, kSoundItem)},
        {"the 45th day of the 13th month", nullptr,
         "linia 10: nieprawidłowa data realizacji \"45.13.2011\"",
         wh_file("Z7;;", ";Emial: a@b.pl Data realizacji: 45.13.2011;WWW: x", kSoundItem)},
    };
    customer_record("    21", "Okna Sp. z o.o.", "5260001246", "00950");
    const uint32_t cards_before = area("stan_mag").table().record_count();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        if (c.item)
            order_file(";Okna Sp. z o.o.;NIP: 5260001246", ";00-950 Warszawa",
                       {"1;Profil A;1200;1500;bialy;x;y;2;200,00;246,00", c.item});
        else
            std::ofstream(wh_dir + "/z7.txt", std::ios::binary) << c.file;
        keys().key(term::K_ENTER).type("T");
        keys().action([this] { shown = term::screen_text(); }).key(term::K_ENTER);
        EXPECT_FALSE(exchange::wh_import());
        EXPECT_EQ(calls, 0);
        EXPECT_NE(shown.find(c.said), std::string::npos) << shown;
        EXPECT_EQ(area("stan_mag").table().record_count(), cards_before);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The import's menu opens over a clean status row, offers its two entries and goes to the
// import once the settings were opened.
TEST_F(Joinery3WhOknaRun, TheMenuClearsTheStatusRowAndOffersItsTwoEntries) {
    tk::daj_wzorzec(Value(), Value("STARY WZORZEC"));
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ESC);
    ASSERT_TRUE(exchange::impwhokna());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Opcje importu zamówień"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Parametry"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Import zamówień"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Enter-Potwierdzenie,Esc-Rezygnacja"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("STARY WZORZEC"), std::string::npos) << shown;
    // Back from the settings the menu stands on the import: Enter runs it (the folder holds
    // no file).
    if (!db::areas().find("dokument")) {
        ASSERT_TRUE(db::_open_set("DOKUMENT", ""));
    }
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Zm ")},
                     {"nazwa_dok", Value("Zamówienie")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("7")}});
    std::string said;
    keys().key(term::K_ENTER).key(term::K_ESC).key(term::K_ENTER);
    keys().action([&] { said = term::screen_text(); }).key(term::K_ENTER).key(term::K_ESC);
    ASSERT_TRUE(exchange::impwhokna());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(said.find("Brak plików w katalogu:"), std::string::npos) << said;
}

// A whole header without items, whatever its first line holds, opens the order for its
// customer: its lines are the operator's to add.
TEST_F(Joinery3WhOknaRun, AHeaderWithoutItemsOpensTheOrder) {
    customer_record("    21", "Okna Sp. z o.o.", "5260001246", "00950");
    for (const char* first : {"WH OKNA", "Zamowienie okien"}) {
        SCOPED_TRACE(first);
        std::string f =
            std::string(first) + "\r\nZ7;;\r\n\r\n\r\n\r\n;Okna Sp. z o.o.;NIP: 5260001246\r\n" +
            ";ul. Dluga 1\r\n;00-950 Warszawa\r\n;Tel: 1;Fax: 2\r\n" + kSoundDate + "\r\n";
        for (int i = 11; i <= 19; ++i) f += "\r\n";
        std::ofstream(wh_dir + "/z7.txt", std::ios::binary) << f;
        calls = 0;
        keys().key(term::K_ENTER).type("T");
        EXPECT_TRUE(exchange::wh_import());
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(customer, "    21");
        EXPECT_EQ(number, "Z7;");
        EXPECT_EQ(keys().pending(), 0u);
    }
}

}  // namespace

// Two customers answer the file's name and address and the operator asks for the list: the
// register opens and only the customer chosen there is taken; leaving it takes none (the
// register's first customer is not taken for an empty short name).
TEST_F(Joinery3WhOknaRun, TheListOfferedForTwoMatchesTakesOnlyTheOperatorsChoice) {
    customer_record("    31", "Okna Czarne", "", "00950");
    customer_record("    32", "Okna Czarne", "", "00950");
    order_file(";Okna Czarne;", ";00-950 Warszawa",
               {"1;Profil A;1200;1500;bialy;x;y;2;200,00;246,00"});
    std::string listed, said;
    keys().key(term::K_ENTER).type("T").type("T");
    keys().action([&] { listed = term::screen_text(); }).key(term::K_ESC);
    keys().type("N");
    keys().action([&] { said = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_FALSE(exchange::wh_import());
    EXPECT_EQ(calls, 0);
    EXPECT_NE(listed.find("Kontrahenci wszyscy"), std::string::npos) << listed;
    EXPECT_NE(said.find("Brak kontrahenta w bazie!"), std::string::npos) << said;
    EXPECT_EQ(keys().pending(), 0u);
}

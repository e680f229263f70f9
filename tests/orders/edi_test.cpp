// EDI delivery orders: the importer's tables laid as fixtures in the branch's exchange folder
// (as the outside importer writes them, without index files), then the module driven through
// its entries as the menu reaches them: the checks and the lock shared with the importer, the
// index files built on entry, the orders browse (deleting an order, deleting realised orders,
// issuing the document an order asks for), the settings screen, and the browse columns.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "fiscal/fiscal.h"
#include "orders/edi/edi.h"
#include "orders/orders.h"
#include "platform/core/memfile.h"
#include "platform/db/cdx_routines.h"
#include "platform/fs/paths.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "sales/driver.h"
#include "tests/orders/reservations/reservations_fixture.h"
#include "tests/support/folder_tree.h"
#include "tests/support/other_station.h"

using namespace platform;
using namespace reservations_testing;
namespace edi = orders::edi;

namespace {

class DeliveryOrders : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        set("sp_ceny", Value(false));
        set("p_query", Value(1.0));
        folder = fs::map_path(edi::exchange_folder());
    }
    // The importer's two tables (the order number 80 wide) with its memo file.
    void lay_tables() {
        std::filesystem::create_directories(folder);
        for (const char* name : {"DELNAGL", "DELPOZ"}) {
            std::vector<db::FieldDef> fields;
            for (const suite::FieldDef& f : suite::find_schema(name)->fields) {
                const std::string up = upper_ascii(f.name);
                fields.push_back(
                    {f.name, f.type, up == "HDO_ONBR" || up == "ONBR" ? 80 : f.len, f.dec});
            }
            db::Table::create(folder + "/" + name + ".dbf", fields);
        }
    }
    // Appends a record to one of the laid tables (opened for the time of the call).
    void lay(const char* name, std::initializer_list<std::pair<const char*, Value>> fields) {
        const int n =
            db::areas().open(folder + "/" + name + ".dbf", "LAYING", {.exclusive = true}, 0, false);
        db::WorkArea& w = *db::areas().area(n);
        w.append_blank();
        for (const auto& [f, v] : fields) db::put_field(w, f, v);
        w.table().flush_record();
        db::areas().close(n);
    }
    void order(const std::string& onbr, const std::string& odnosnik = "",
               const std::string& ibil = "I", const std::string& locid = "K1") {
        lay("DELNAGL", {{"hdo_onbr", Value(onbr)},
                        {"hdo_odate", Value(make_date(2026, 12, 1))},
                        {"hdo_ibil", Value(ibil)},
                        {"pay_locid", Value(locid)},
                        {"odnosnik", Value(odnosnik)}});
    }
    void item(const std::string& onbr, double nbr) {
        lay("DELPOZ", {{"onbr", Value(onbr)}, {"nbr", Value(nbr, 5, 0)}, {"qty", Value(1.0)}});
    }
    std::vector<std::string> column(const char* table, const char* field) {
        const int n = db::areas().open(folder + "/" + table + ".dbf", "READING", {}, 0, false);
        db::WorkArea& w = *db::areas().area(n);
        std::vector<std::string> out;
        for (w.go_top(); !w.eof(); w.skip())
            if (!w.table().deleted()) out.push_back(alltrim(db::field_text(w, field)));
        db::areas().close(n);
        return out;
    }
    bool lock_file() { return std::filesystem::exists(folder + "/DELORD.blk"); }
    void write_lock(const std::string& contents) {
        std::ofstream(folder + "/DELORD.blk", std::ios::binary) << contents;
    }
    void look() {
        keys().action([this] { screen += term::screen_text(); });
    }
    // The header's code-page mark (byte 29) as another writer sets it.
    static void mark_codepage(const std::string& path, char mark) {
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(29);
        f.write(&mark, 1);
    }
    std::string folder, screen;
};

// What the entry of the orders browse finds decides whether it opens: the importer's tables
// and memo file, and the lock file's first line. A lock of this program's own is taken over and
// given back at the end; the importer's is left alone, as is a file of another content.
TEST_F(DeliveryOrders, TheEntryJudgesTheTablesAndTheLockFile) {
    struct Case {
        const char* name;
        bool tables, memo;
        const char* lock;  // nullptr: no lock file
        const char* message;
        bool lock_after;
    } cases[] = {
        {"no tables", false, false, nullptr, "Brak bazy ze zleceniami z ECOD Platformy.", false},
        {"no memo file", true, false, nullptr, "WrkEcod.exe!", false},
        {"importer at work", true, true, "Program=WRKECOD\r\nstart\r\n", "Trwa import zlece", true},
        {"empty lock file", true, true, "", "Niepoprawna struktura pliku blokady", true},
        {"unknown holder", true, true, "Program=INNY\r\n", "Niepoprawna struktura pliku blokady",
         true},
        {"own lock left behind", true, true, "Program=VORNA\r\n", "Brak zlece", false},
        {"no lock file", true, true, nullptr, "Brak zlece", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zel_test::remove_tree(folder);
        std::filesystem::create_directories(folder);
        if (c.tables) lay_tables();
        if (!c.memo) std::filesystem::remove(folder + "/DELNAGL.dbt");
        if (c.lock) write_lock(c.lock);
        screen.clear();
        look();
        keys().key(term::K_ESC);
        edi::dlr_przeglad();
        EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
        EXPECT_EQ(lock_file(), c.lock_after);
        if (c.lock && c.lock_after) {
            std::ifstream in(folder + "/DELORD.blk", std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            EXPECT_EQ(s.str(), c.lock);
        }
        EXPECT_FALSE(db::areas().find("delnagl"));
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A damaged header table is a message: nothing opens, and the lock this entry wrote stays with
// this program's line for the next entry to take over.
TEST_F(DeliveryOrders, ADamagedTableIsAMessage) {
    lay_tables();
    {
        std::ofstream bad(folder + "/DELNAGL.dbf", std::ios::binary | std::ios::trunc);
        bad << "not a table at all";
    }
    look();
    keys().key(term::K_ESC);
    edi::dlr_przeglad();
    EXPECT_NE(screen.find("DELNAGL.dbf"), std::string::npos) << screen;
    EXPECT_FALSE(db::areas().find("delnagl"));
    EXPECT_FALSE(db::areas().find("delpoz"));
    std::ifstream in(folder + "/DELORD.blk", std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "Program=VORNA\r");
    EXPECT_EQ(keys().pending(), 0u);
}

// Fields the importer filled with what is no value of their type, a deletion mark that is neither
// blank nor "*", a table of another code page: each said as a damaged table, none shown as data.
TEST_F(DeliveryOrders, FieldsThatHoldNoValueOfTheirTypeAreSaidAsDamage) {
    const struct {
        const char* what;
        const char* table;
        const char* field;  // nullptr: the deletion mark, "" : the code-page byte
        std::string bytes;
    } cases[] = {
        {"an exponent in a quantity", "DELPOZ", "qty", "        1e300"},
        {"letters as a quantity", "DELPOZ", "qty", "          abc"},
        {"letters as a number", "DELPOZ", "nbr", "XXXXX"},
        {"a day of no calendar", "DELNAGL", "hdo_odate", "20261399"},
        {"a deletion mark of neither kind", "DELPOZ", nullptr, "X"},
        {"another code page", "DELNAGL", "", "\xC8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lay_tables();
        order("Z1");
        item("Z1", 1);
        const std::string path = folder + "/" + c.table + ".dbf";
        {
            auto t = db::Table::open(path, {.exclusive = true});
            if (c.field && !*c.field) {
                t->close();
                mark_codepage(path, c.bytes[0]);
            } else {
                t->go_to(1);
                std::string image(t->image());
                size_t at = 0, len = 1;
                if (c.field) {
                    const int i = t->field_index(c.field);
                    ASSERT_GE(i, 0);
                    at = t->fields()[static_cast<size_t>(i)].offset;
                    len = t->fields()[static_cast<size_t>(i)].length;
                }
                ASSERT_EQ(c.bytes.size(), len);
                image.replace(at, len, c.bytes);
                t->put_image(image);
                t->flush_record();
                t->close();
            }
        }
        screen.clear();
        look();
        keys().key(term::K_ESC);
        edi::dlr_przeglad();
        EXPECT_NE(screen.find(std::string(c.table) + ".dbf"), std::string::npos) << screen;
        EXPECT_NE(screen.find("uszkodzony"), std::string::npos) << screen;
        EXPECT_FALSE(db::areas().find("delnagl"));
        EXPECT_FALSE(db::areas().find("delpoz"));
        EXPECT_EQ(keys().pending(), 0u);
        for (const char* n : {"DELNAGL", "DELPOZ"})
            for (const char* ext : {".dbf", ".dbt", ".cdx", ".DBF", ".CDX"})
                std::filesystem::remove(folder + "/" + n + ext);
    }
}

// An order number the program cannot show (a control byte, an escape, a character of another
// code such as an emoji in UTF-8) and an item of no order in the header table: said with the
// table and record, and no browse opens.
TEST_F(DeliveryOrders, OrderNumbersAndItemsThatDoNotAgreeAreSaid) {
    const struct {
        const char* what;
        std::string onbr, item_onbr;
        const char* said;
    } cases[] = {
        {"a NUL in the number", std::string("ZL\0/1", 5), "", "DELNAGL.dbf"},
        {"an escape in the number", "ZL\x1b[2J", "", "DELNAGL.dbf"},
        {"an emoji in the number", "ZL/\xF0\x9F\x98\x80", "", "DELNAGL.dbf"},
        {"a blank number", " ", "", "DELNAGL.dbf"},
        {"an item of no order", "ZL/1", "ZL/9", "DELPOZ.dbf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lay_tables();
        order(c.onbr);
        item(c.item_onbr.empty() ? c.onbr : c.item_onbr, 1);
        screen.clear();
        look();
        keys().key(term::K_ESC);
        edi::dlr_przeglad();
        EXPECT_EQ(screen.find("Przegląd i edycja zleceń dostawy"), std::string::npos) << screen;
        EXPECT_NE(screen.find(std::string("Nie można otworzyć bazy ") + c.said), std::string::npos)
            << screen;
        EXPECT_NE(screen.find("Rekord 1:"), std::string::npos) << screen;
        EXPECT_FALSE(db::areas().find("delnagl"));
        EXPECT_FALSE(db::areas().find("delpoz"));
        term::clear_keyboard();
        for (const char* n : {"DELNAGL", "DELPOZ"})
            for (const char* ext : {".dbf", ".dbt", ".cdx", ".DBF", ".CDX"})
                std::filesystem::remove(folder + "/" + n + ext);
    }
}

// Writers name code page 852 by several marks (python3-dbf writes 0x1F): each of them opens as
// the data's code page, as does a table with no mark; a mark of another code page does not.
TEST_F(DeliveryOrders, EachMarkOfTheDatasCodePageOpensAndNoOther) {
    const struct {
        char mark;
        bool opens;
    } cases[] = {{'\x00', true}, {'\x64', true},  {'\x1F', true},  {'\x23', true},
                 {'\x87', true}, {'\x69', false}, {'\xC9', false}, {'\x03', false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.mark)));
        zel_test::remove_tree(folder);
        lay_tables();
        order("Z1");
        item("Z1", 1);
        for (const char* n : {"DELNAGL", "DELPOZ"})
            mark_codepage(folder + "/" + n + ".dbf", c.mark);
        screen.clear();
        look();
        keys().key(term::K_ESC);
        edi::dlr_przeglad();
        EXPECT_EQ(screen.find("uszkodzony") == std::string::npos, c.opens) << screen;
        EXPECT_EQ(screen.find("Z1") != std::string::npos, c.opens) << screen;
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// Another station holding the items table: the exclusive opening fails with a message and the
// header table opened before it is closed again.
TEST_F(DeliveryOrders, ATableHeldByAnotherStationIsAMessage) {
    lay_tables();
    order("ZL/1");
    zel_test::StationHoldingTable other(folder + "/DELPOZ.dbf");
    ASSERT_TRUE(other.locked());
    look();
    keys().key(term::K_ESC);
    edi::dlr_przeglad();
    EXPECT_NE(screen.find("DELPOZ.dbf"), std::string::npos) << screen;
    EXPECT_FALSE(db::areas().find("delnagl"));
    EXPECT_FALSE(db::areas().find("delpoz"));
    EXPECT_EQ(keys().pending(), 0u);
}

// With the register without price history the module does not open and makes no folder.
TEST_F(DeliveryOrders, TheModuleNeedsTheRegisterWithPriceHistory) {
    set("sp_ceny", Value(true));
    look();
    keys().key(term::K_ESC);
    EXPECT_FALSE(edi::delord());
    EXPECT_NE(screen.find("Opcja dost"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder));
    set("sp_ceny", Value(false));
    keys().key(term::K_ESC).type("T");
    EXPECT_TRUE(edi::delord());
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    // After the settings screen the browse row is preselected: Enter enters the browse, which
    // finds no tables; Esc then No keeps the menu, Esc then Yes leaves it.
    screen.clear();
    keys().key(term::K_ENTER).key(term::K_CTRL_W).key(term::K_ENTER);
    look();
    keys().key(term::K_ESC).key(term::K_ESC).type("N").key(term::K_ESC).type("T");
    EXPECT_TRUE(edi::delord());
    EXPECT_NE(screen.find("Brak bazy ze zleceniami z ECOD Platformy."), std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_FALSE(memvar::find("dlr_nrzlec"));
}

// The index files are built on entry: items in number order (1 before 10), an order marked
// deleted found through no tag. Del deletes the current order with its items; Ctrl+Del
// deletes every realised order; the browse ends when no order is left.
TEST_F(DeliveryOrders, TheBrowseDeletesOrdersWithTheirItems) {
    lay_tables();
    order("ZL/1");
    order("ZL/2", "000123");
    order("ZL/3");
    order("ZL/4", "000124");
    order("ZL/5");
    for (double n : {10, 1, 2}) item("ZL/1", n);
    item("ZL/2", 1);
    item("ZL/3", 1);
    item("ZL/4", 1);
    {
        const int n = db::areas().open(folder + "/DELNAGL.dbf", "X", {.exclusive = true}, 0, false);
        db::WorkArea& w = *db::areas().area(n);
        w.go_to(5);
        w.table().set_deleted(true);
        w.table().flush_record();
        db::areas().close(n);
    }
    write_lock("Program=VORNA\r\n");
    std::vector<double> numbers;
    bool deleted_found = true;
    keys().action([&] {
        db::WorkArea& p = *db::areas().find("delpoz");
        db::KeepArea keep(&p);
        p.set_order(1);
        for (p.seek(Value(padr("ZL/1", 80)), true);
             !p.eof() && alltrim(db::field_text(p, "onbr")) == "ZL/1"; p.skip())
            numbers.push_back(db::field_num(p, "nbr"));
        db::WorkArea& n = *db::areas().find("delnagl");
        db::KeepArea keep_n(&n);
        deleted_found = false;
        for (int o = 1; o <= 4; ++o) {
            n.set_order(o);
            for (n.go_top(); !n.eof(); n.skip())
                if (alltrim(db::field_text(n, "hdo_onbr")) == "ZL/5") deleted_found = true;
        }
    });
    set("p_query", Value(1.0));
    operator_level(5);
    // Del on ZL/1 (first by date and number), then Ctrl+Del answered Yes, then Esc.
    keys().key(term::K_DEL).key(term::K_CTRL_DEL).type("T").key(term::K_ESC);
    edi::dlr_przeglad();
    EXPECT_EQ(numbers, (std::vector<double>{1, 2, 10}));
    EXPECT_FALSE(deleted_found);
    EXPECT_EQ(column("DELNAGL", "hdo_onbr"), (std::vector<std::string>{"ZL/3"}));
    EXPECT_EQ(column("DELPOZ", "onbr"), (std::vector<std::string>{"ZL/3"}));
    EXPECT_FALSE(lock_file());
    EXPECT_TRUE(std::filesystem::exists(folder + "/DELNAGL.cdx"));
    EXPECT_EQ(keys().pending(), 0u);

    // Del on the only order left ends the browse with its message.
    screen.clear();
    keys().key(term::K_DEL);
    look();
    keys().key(term::K_ESC);
    edi::dlr_przeglad();
    EXPECT_TRUE(column("DELNAGL", "hdo_onbr").empty());
    EXPECT_NE(screen.find("Ecod Distribution"), std::string::npos);
}

// A screen that lets a test look at every picture the program presents.
class WatchedScreen : public term::VirtualBackend {
  public:
    using VirtualBackend::VirtualBackend;
    void present(const std::vector<term::Cell>& cells, int rows, int cols, int cur_row, int cur_col,
                 int cursor) override {
        VirtualBackend::present(cells, rows, cols, cur_row, cur_col, cursor);
        if (watch) watch();
    }
    std::function<void()> watch;
};

// Deleting the realised orders advances its bar once per order: each step's share is the
// orders visited of all of them, so the bar comes to 100 % at the last order, when the realised
// ones are gone, never while one still waits. Two of five realised (ZL/3, ZL/4): 20, 40, 60 with
// five orders in the table, 80 with four (ZL/3 gone), 100 with three.
TEST_F(DeliveryOrders, DeletingRealisedOrdersAdvancesItsBarOncePerOrder) {
    lay_tables();
    for (const char* o : {"ZL/1", "ZL/2", "ZL/3", "ZL/4", "ZL/5"})
        order(o, std::string(o) == "ZL/3" ? "000123" : std::string(o) == "ZL/4" ? "000124" : "");
    for (const char* o : {"ZL/1", "ZL/3", "ZL/4"}) item(o, 1);
    write_lock("Program=VORNA\r\n");
    std::vector<std::pair<int, uint32_t>> steps;  // percent shown, orders in the table
    auto watched = std::make_unique<WatchedScreen>(25, 80);
    WatchedScreen& screen_ = *watched;
    term::install_backend(std::move(watched));
    struct Restore {
        ~Restore() { term::install_virtual(); }
    } restore;
    screen_.watch = [&] {
        const std::string text = term::screen_text();
        const size_t pct = text.find('%');
        db::WorkArea* n = db::areas().find("delnagl");
        if (pct == std::string::npos || pct < 3 || !n) return;
        const int shown = std::atoi(text.substr(pct - 3, 3).c_str());
        if (steps.empty() || steps.back().first != shown)
            steps.push_back({shown, n->table().record_count()});
    };
    set("p_query", Value(1.0));
    operator_level(5);
    screen_.key(term::K_CTRL_DEL).type("T").action([&] { screen_.watch = nullptr; });
    screen_.key(term::K_ESC);
    edi::dlr_przeglad();
    screen_.watch = nullptr;
    EXPECT_EQ(steps, (std::vector<std::pair<int, uint32_t>>{
                         {20, 5}, {40, 5}, {60, 5}, {80, 4}, {100, 3}}));
    EXPECT_EQ(column("DELNAGL", "hdo_onbr"), (std::vector<std::string>{"ZL/1", "ZL/2", "ZL/5"}));
    EXPECT_EQ(column("DELPOZ", "onbr"), (std::vector<std::string>{"ZL/1"}));
    EXPECT_EQ(screen_.pending(), 0u);
}

// Enter issues the document the order asks for while DELNAGL stands on it: "I" an invoice (the
// driver in mode 1), "R" a fiscal receipt, anything else a message. A payer that is no customer
// is picked from the list only when the operator wants; declined, nothing is issued.
TEST_F(DeliveryOrders, EnterIssuesTheDocumentTheOrderAsksFor) {
    // A payer's location id of two digits finds the customer of that code right-aligned.
    add("kontrahe",
        {{"przeds", Value("0001")}, {"kontrahent", Value("    77")}, {"skrot", Value("Hurt")}});
    // A location number longer than a customer code names none, not the customer its first six
    // characters would name.
    add("kontrahe",
        {{"przeds", Value("0001")}, {"kontrahent", Value("590123")}, {"skrot", Value("Inny")}});
    struct Case {
        const char* name;
        const char* ibil;
        const char* locid;
        std::vector<int> keys;
        int invoices, receipts;
        const char* message;
    } cases[] = {
        {"invoice", "I", "77", {}, 1, 0, nullptr},
        {"receipt", "R", "77", {}, 0, 1, nullptr},
        {"lower-case kind", "i", "77", {term::K_ESC}, 0, 0, "Nie okre"},
        {"lower-case receipt kind", "r", "77", {term::K_ESC}, 0, 0, "Nie okre"},
        {"blank kind", " ", "77", {term::K_ESC}, 0, 0, "Nie okre"},
        {"payer unknown, picker declined", "I", "78", {'N'}, 0, 0, nullptr},
        {"location number of 13 digits, picker declined",
         "I",
         "5901234567890",
         {'N'},
         0,
         0,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zel_test::remove_tree(folder);
        lay_tables();
        order("ZL/9", "", c.ibil, c.locid);
        int invoices = 0, receipts = 0;
        std::string onbr;
        bool in_order = false;
        Seam<bool(expr::Args&)>::StandIn inv(sales::faktura, [&](expr::Args& a) {
            invoices += a[0].num() == 1 ? 1 : 100;
            in_order = orders::czy_delord();
            onbr = alltrim(db::field_text(*db::areas().find("delnagl"), "hdo_onbr"));
            return false;
        });
        Seam<void()>::StandIn rec(fiscal::_dfparag, [&] { ++receipts; });
        screen.clear();
        keys().key(term::K_ENTER);
        if (c.message) look();
        for (int k : c.keys) keys().key(k);
        keys().key(term::K_ESC);
        edi::dlr_przeglad();
        EXPECT_EQ(invoices, c.invoices);
        EXPECT_EQ(receipts, c.receipts);
        if (c.invoices) {
            EXPECT_TRUE(in_order);
            EXPECT_EQ(onbr, "ZL/9");
        }
        if (c.message) {
            EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
        }
        EXPECT_FALSE(orders::czy_delord());
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The settings screen offers the enterprise's additional document data; the setting of an item
// still defined is kept, one no longer defined is saved as "brak", and Esc saves nothing.
TEST_F(DeliveryOrders, TheSettingsNameTheAdditionalDataItems) {
    std::filesystem::create_directories(folder);
    memvar::declare_public("fx_ilosc") = Value(3.0);
    for (auto [n, hash, name] :
         {std::tuple{1, 5.0, "Numer umowy"}, {2, 12.0, "Zlecenie"}, {3, 7.0, "Handlowiec"}}) {
        memvar::declare_public("fx_hash" + std::to_string(n)) = Value(hash);
        memvar::declare_public("fx_n" + std::to_string(n)) = Value(name);
    }
    ASSERT_TRUE(save_memvars(fs::map_path(suite::przeds_path() + "faktury" + memorxpf()), "fx_*"));
    memvar::release_publics("fx_*");
    const Value list = edi::additional_data_list();
    ASSERT_EQ(list.arr().size(), 4u);
    EXPECT_EQ(list.at(3).as_str(), "  12: " + padr("Zlecenie", 30));

    edi::dlr_ini();
    Value a("  12"), b("  99"), c("brak"), d("");
    keys().key(term::K_CTRL_W);
    edi::dlr_par(a, b, c, d);
    EXPECT_EQ(a.as_str(), "  12");
    EXPECT_EQ(b.as_str(), "brak");
    EXPECT_EQ(d.as_str(), "brak");
    edi::dlr_release();
    edi::dlr_ini();
    EXPECT_EQ(memvar::text("dlr_nrzlec"), "  12");
    EXPECT_EQ(memvar::text("dlr_prz_na"), "brak");

    // Esc after moving the first setting to the next item keeps the file as it was.
    Value e("  12"), f(""), g(""), h("");
    keys().key(' ').key(term::K_ESC);
    edi::dlr_par(e, f, g, h);
    edi::dlr_release();
    edi::dlr_ini();
    EXPECT_EQ(memvar::text("dlr_nrzlec"), "  12");
    edi::dlr_release();
    EXPECT_EQ(keys().pending(), 0u);
}

// The browse columns and the preview's texts.
TEST_F(DeliveryOrders, ColumnsAndFittedTexts) {
    lay_tables();
    const std::string n25(25, 'N'), n26 = std::string(26, 'N');
    lay("DELNAGL", {{"hdo_onbr", Value(n25)}});
    lay("DELNAGL", {{"hdo_onbr", Value(n26)},
                    {"hdo_dldate", Value(make_date(2026, 12, 24))},
                    {"hdo_dltime", Value("0930")}});
    lay("DELNAGL", {{"hdo_dldate", Value(make_date(2026, 12, 24))}});
    lay("DELNAGL", {{"hdo_dltime", Value("0930")}});
    ASSERT_TRUE(db::_open_local(folder, "DELNAGL.dbf", "DELNAGL", "E"));
    db::WorkArea& w = *db::areas().find("delnagl");
    w.go_to(1);
    EXPECT_EQ(edi::pokaz_nr_zlec(), n25);
    EXPECT_EQ(edi::daj_term_dost(), std::string(16, ' '));
    w.go_to(2);
    EXPECT_EQ(edi::pokaz_nr_zlec(), std::string(22, 'N') + "...");
    EXPECT_EQ(edi::daj_term_dost(), dtoc(make_date(2026, 12, 24)) + " 09:30");
    w.go_to(3);
    EXPECT_EQ(edi::daj_term_dost(), dtoc(make_date(2026, 12, 24)) + std::string(6, ' '));
    w.go_to(4);
    EXPECT_EQ(edi::daj_term_dost(), std::string(16, ' '));
    db::_close_local("DELNAGL");

    EXPECT_EQ(edi::preview_title(std::string(62, 'x')).size(), 72u);
    EXPECT_EQ(edi::preview_title(std::string(62, 'x')).substr(69), "xxx");
    EXPECT_EQ(edi::preview_title(std::string(63, 'x')).substr(69), "...");
    EXPECT_EQ(edi::fit(std::string(48, 'a'), 48), std::string(48, 'a'));
    EXPECT_EQ(edi::fit(std::string(49, 'a'), 48), std::string(45, 'a') + "...");
    struct Addr {
        const char *pcode, *city, *street, *no, *expected;
    } addresses[] = {
        {"", "Opole", "Long", "7", "Opole ul. Long 7"},
        {"", "", "", "7", ""},
        {"45-001", "", "", "7", "45-001"},
        {" 45-001 ", "Opole", "", "", "45-001 Opole"},
        {"", "", "Rynek", "", "ul. Rynek"},
    };
    for (const Addr& a : addresses)
        EXPECT_EQ(edi::address(a.pcode, a.city, a.street, a.no), a.expected) << a.expected;
}

// The full order number: up to 40 characters on one line of a window ending at row 13; a longer
// number on two lines, the second beginning with the 41st character.
TEST_F(DeliveryOrders, TheFullNumberWindowTakesASecondLineAbove40Characters) {
    lay_tables();
    const std::string n40 = std::string(39, 'A') + "B", n41 = n40 + "C";
    lay("DELNAGL", {{"hdo_onbr", Value(n40)}});
    lay("DELNAGL", {{"hdo_onbr", Value(n41)}});
    ASSERT_TRUE(db::_open_local(folder, "DELNAGL.dbf", "DELNAGL", "E"));
    db::WorkArea& w = *db::areas().find("delnagl");
    auto row = [](const std::string& shot, int r) {
        size_t at = 0;
        for (int i = 0; i < r && at != std::string::npos; ++i) at = shot.find('\n', at) + 1;
        return shot.substr(at, shot.find('\n', at) - at);
    };
    auto blank = [](const std::string& line) {
        return line.find_first_not_of(' ') == std::string::npos;
    };
    for (uint32_t rec : {1u, 2u}) {
        SCOPED_TRACE(rec);
        w.go_to(rec);
        db::areas().select_area(w.number());
        screen.clear();
        look();
        keys().key(term::K_ENTER);
        EXPECT_TRUE(edi::daj_nr_zlec());
        EXPECT_NE(row(screen, 12).find(n40), std::string::npos) << screen;
        if (rec == 1) {
            // The frame's bottom at row 13, nothing below it.
            EXPECT_EQ(row(screen, 13).find('C'), std::string::npos) << screen;
            EXPECT_TRUE(blank(row(screen, 14))) << screen;
        } else {
            EXPECT_EQ(row(screen, 12).find('C'), std::string::npos) << screen;
            // Column 20: the frame at 17, two blanks, then the 41st character.
            EXPECT_EQ(row(screen, 13).find("\xE2\x95\x91  C"), 17u) << screen;
            EXPECT_FALSE(blank(row(screen, 14))) << screen;
        }
        EXPECT_EQ(keys().pending(), 0u);
    }
    db::_close_local("DELNAGL");
}

// The items window of the order: Tab makes it active; the search by item number is typed as the
// key holds it (right-aligned in 5), so "1" runs past the last item and stands on item 12, four
// blanks and "1" stand on item 1; the next order's items never show.
TEST_F(DeliveryOrders, TheItemsWindowSearchesByItemNumber) {
    lay_tables();
    order("ZL/1");
    order("ZL/2");
    for (double n = 1; n <= 12; ++n) item("ZL/1", n);
    item("ZL/2", 1);
    std::vector<std::string> stood;
    auto note = [&] {
        keys().action([&] {
            db::WorkArea& p = *db::areas().find("delpoz");
            stood.push_back(alltrim(db::field_text(p, "onbr")) + "#" +
                            std::to_string(static_cast<int>(db::field_num(p, "nbr"))));
        });
    };
    keys().key(term::K_TAB).type("1");
    note();
    keys().key(term::K_F10).type("    1");
    note();
    keys().key(term::K_ESC);
    note();
    keys().key(term::K_ESC);
    edi::dlr_przeglad();
    EXPECT_EQ(stood, (std::vector<std::string>{"ZL/1#12", "ZL/1#1", "ZL/1#1"}));
    EXPECT_FALSE(lock_file());
    EXPECT_EQ(keys().pending(), 0u);
}

// In the orders browse the cursor moved to the number column switches to the order by number,
// where the typed number finds the order; Left back to the date column switches back.
TEST_F(DeliveryOrders, TheOrdersBrowseSearchesInTheOrderOfTheColumn) {
    lay_tables();
    order("ZL/1");
    order("AB/7");
    order("ZL/2");
    std::vector<std::string> stood;
    auto note = [&] {
        keys().action([&] {
            db::WorkArea& n = *db::areas().find("delnagl");
            stood.push_back(alltrim(db::field_text(n, "hdo_onbr")) + "@" +
                            std::to_string(n.order_number()));
        });
    };
    keys().key(term::K_RIGHT).type("ZL/2");
    note();
    keys().key(term::K_LEFT);
    note();
    keys().key(term::K_ESC);
    edi::dlr_przeglad();
    EXPECT_EQ(stood, (std::vector<std::string>{"ZL/2@2", "ZL/2@1"}));
    EXPECT_EQ(keys().pending(), 0u);
}

// Realised orders in their own colour only with sp_kolory 1, and the colour legend offered then.
TEST_F(DeliveryOrders, RealisedOrdersShowInTheirColourWhenColoursAreOn) {
    lay_tables();
    order("ZL/1", "000123");
    order("ZL/2");
    ASSERT_TRUE(db::_open_local(folder, "DELNAGL.dbf", "DELNAGL", "E"));
    db::WorkArea& w = *db::areas().find("delnagl");
    struct Case {
        double kolory;
        uint32_t rec;
        int colour;
    } cases[] = {{1, 1, 7}, {1, 2, 1}, {2, 1, 1}, {0, 2, 1}};
    for (const Case& c : cases) {
        set("sp_kolory", Value(c.kolory));
        w.go_to(c.rec);
        const Value pair = edi::row_color();
        EXPECT_EQ(pair.at(1).num(), c.colour) << c.kolory << " " << c.rec;
        EXPECT_EQ(pair.at(2).num(), 2);
        EXPECT_EQ(edi::orders_key_help().find("Ctrl+K") != std::string::npos, c.kolory == 1);
    }
    db::_close_local("DELNAGL");
}

// Esc asks whether to go on only at a question level above 1; Yes keeps the browse.
TEST_F(DeliveryOrders, EscAsksWhetherToGoOnAboveTheFirstQuestionLevel) {
    lay_tables();
    order("ZL/1");
    set("p_query", Value(2.0));
    keys().key(term::K_ESC).type("T").key(term::K_ESC).type("N");
    edi::dlr_przeglad();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_FALSE(lock_file());
}

// F6 shows the order's preview (payment, document kind, representative, payer's address) and
// F4 in the items window the item's remarks in pieces of 51 characters on five rows.
TEST_F(DeliveryOrders, ThePreviewAndTheItemsRemarks) {
    lay_tables();
    lay("DELNAGL", {{"hdo_onbr", Value("ZL/77")},
                    {"hdo_ipmt", Value("T")},
                    {"hdo_ibil", Value("I")},
                    {"hdo_san", Value("Nowak")},
                    {"pay_sname", Value("Hurt")},
                    {"pay_city", Value("Opole")},
                    {"pay_str", Value("Long")},
                    {"pay_no", Value("7")},
                    {"del_pcode", Value("45-001")},
                    {"del_no", Value("9")}});
    std::string remarks;
    for (int i = 0; i < 6; ++i) remarks += std::string(50, static_cast<char>('a' + i));
    lay("DELPOZ", {{"onbr", Value("ZL/77")},
                   {"nbr", Value(1.0, 5, 0)},
                   {"psuid", Value("P-1")},
                   {"txt", Value(remarks.substr(0, 254))}});
    std::string preview, item;
    keys().key(term::K_F6).action([&] { preview = term::screen_text(); }).key(term::K_ESC);
    keys().key(term::K_TAB).key(term::K_F4).action([&] { item = term::screen_text(); });
    keys().key(term::K_ESC).key(term::K_ESC).key(term::K_ESC);
    edi::dlr_przeglad();
    for (const char* want :
         {"Zlecenie: ZL/77", "przelew", "faktura", "Nowak", "Opole ul. Long 7", "45-001 "})
        EXPECT_NE(preview.find(want), std::string::npos) << want << "\n" << preview;
    EXPECT_EQ(preview.find("45-001 9"), std::string::npos);  // no number without a street
    EXPECT_NE(item.find("Uwagi do pozycji: P-1"), std::string::npos) << item;
    EXPECT_NE(item.find(std::string(50, 'a') + "b"), std::string::npos) << item;
    // The fifth row holds characters 205 to 255 of the remarks (the field's last ones here).
    EXPECT_NE(item.find("  " + std::string(46, 'e') + "ffff   "), std::string::npos) << item;
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

// A receipt issued from an order realises it when it is saved; a receipt given up after its
// printing failed is deleted again, header and all. The order it had realised is then not
// realised: nothing was issued for it, and the deletion of realised orders must not take it.
TEST_F(DeliveryOrders, AReceiptGivenUpAfterItsSaveLeavesTheOrderNotRealised) {
    add("kontrahe",
        {{"przeds", Value("0001")}, {"kontrahent", Value("    77")}, {"skrot", Value("Hurt")}});
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "receipt kept" : "receipt given up");
        zel_test::remove_tree(folder);
        lay_tables();
        order("ZL/9", "", "R", "77");
        Seam<void()>::StandIn rec(fiscal::_dfparag, [&] {
            // The receipt's save writes its reference into the order; the one kept keeps its
            // header, the one given up is deleted with it.
            db::WorkArea& d = *db::areas().find("delnagl");
            db::put_field(d, "odnosnik", Value("    12"));
            d.table().flush_record();
            const uint32_t h = add("naglowek", {{"przeds", Value("0001")},
                                                {"zaklad", Value("1")},
                                                {"odnosnik", Value("    12")},
                                                {"dokument", Value("Pr ")}});
            if (!kept) {
                db::WorkArea& n = area("naglowek");
                db::AreaGuard g(n.number());
                n.go_to(h);
                ASSERT_TRUE(db::_rec_lock());
                n.delete_record();
                n.table().flush_record();
                db::_db_unlock(0);
            }
        });
        keys().key(term::K_ENTER).key(term::K_ESC);
        edi::dlr_przeglad();
        EXPECT_EQ(column("DELNAGL", "odnosnik"), std::vector<std::string>{kept ? "12" : ""});
        EXPECT_EQ(keys().pending(), 0u);
    }
}

}  // namespace

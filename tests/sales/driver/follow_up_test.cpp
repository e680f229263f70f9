// What follows the save of an invoice: the deposit document made from the invoice's deposit
// packaging (its lines, values, number and the link both ways; made again in place; removed
// when nothing qualifies) and the secondary receipt document recorded once the save has given
// its locks back (anonymous customer, the pair marked, the lines copied without purchase
// values).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "packaging/packaging.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/term/keys.h"
#include "posting/posting.h"
#include "print/print.h"
#include "sales/driver/driver.h"
#include "tests/sales/driver/driver_fixture.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"
#include "tests/support/quiet_deletion.h"

namespace {

using driver_testing::DriverSave;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace term = platform::term;
using stock_testing::ScreenShot;

struct Packaging {
    const char* material;
    double il_analit;
    double cena_sp;
    bool dok_kauc;
    const char* nr_poz_gl = "    0";
};

// In a station: its build stands after the number it agreed, before its locks, until the
// test's word.
void stand_at_the_number(zel_test::StationAtQuestion& st) {
    print::set_build_point_hook([&st](std::string_view point) {
        if (point == "number" && !st.stand()) _exit(8);
    });
}

class Driver3bFollowUp : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("     1")},
                         {"skrot", Value("KLIENT")}});
        kind("Kau", {{"vat", "2"}, {"oper_kier", "s"}, {"magazyn", "3"}, {"waluta", "PLN"}});
        set("sp_psk_dok", Value("Kau"));
        set("sp_num", Value(2));
        set("_wrk_rozrach", Value(false));
        for (const char* m : {"OP1", "OP2", "OP3"}) card(m, 1, 0, 100);
    }
    void kind(const char* symbol, std::initializer_list<std::pair<const char*, const char*>> f) {
        const uint32_t r = add("dokument", {{"przeds", Value("0001")},
                                            {"zaklad", Value("1")},
                                            {"dokument", Value(symbol)},
                                            {"fiskalny", Value("0")},
                                            {"nazwa_dok", Value(symbol)}});
        db::WorkArea& d = area("dokument");
        d.go_to(r);
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_rec_lock());
        for (const auto& [name, v] : f) db::put_field(d, name, Value(v));
        d.table().flush_record();
        db::_db_unlock(0);
    }
    // The packaging lines of the saved document, as the packaging step writes them, put in
    // when the save reaches its follow-up.
    void packaging_at_follow_up(std::vector<Packaging> lines) {
        sales::set_save_point_hook([this, lines](std::string_view p) {
            if (p != "follow-up") return true;
            for (const Packaging& l : lines)
                add("pozycje", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"odnosnik", mv::value("_odnosnik")},
                                {"nr_poz", Value("    0")},
                                {"nr_poz_gl", Value(l.nr_poz_gl)},
                                {"grupa", Value("o")},
                                {"material", Value(l.material)},
                                {"magazyn", Value(1)},
                                {"il_analit", Value(l.il_analit)},
                                {"ilosc", Value(l.il_analit)},
                                {"cena_sp", Value(l.cena_sp)},
                                {"vat_symbol", Value("S")},
                                {"dok_kauc", Value(l.dok_kauc)}});
            return true;
        });
    }
    // A station's run on the folder (its work folder `work`), with the settings of the deposit
    // documents made without a question.
    bool deposit_station(const std::string& work) {
        restart(work);
        if (!db::_open_set("KONTRAHE", "")) return false;
        set("sp_psk_dok", Value("Kau"));
        set("sp_num", Value(2));
        set("_wrk_rozrach", Value(false));
        set("sp_reszta", Value(false));
        set("sp_psk_wys", Value(2));  // without a question
        return true;
    }
    // The keys of a deposit document's number window: the kind and 1 as proposed, then one
    // more Enter (a number asked again, counted in `asked`, or a message closed).
    void number_keys(int& asked) {
        keys()
            .key(term::K_ENTER)
            .key(term::K_ENTER)
            .action([&asked] {
                asked +=
                    term::screen_text().find("Wprowadź nowy numer dokumentu") != std::string::npos;
            })
            .key(term::K_ENTER);
    }
    bool save_with_deposit(double psk_ile_ok) {
        area("tymczas").table().zap();  // a new document's work table holds only its own lines
        begin();
        lines({{"A", 2}});
        mv::assign("psk_ile_ok", Value(psk_ile_ok));
        return save();
    }
    // A sale of A with the crates given, its deposit document made without a question (the
    // kind and the number as proposed); then the sale priced gross and its deposit document
    // made again: the deposit document's reference.
    std::string gross_sale_with_deposit(std::vector<Packaging> crates, double psk_ile_ok) {
        packaging_at_follow_up(std::move(crates));
        keys().key(term::K_ENTER).key(term::K_ENTER);
        EXPECT_TRUE(save_with_deposit(psk_ile_ok));
        const std::string sale = mv::text("_odnosnik");
        {
            db::WorkArea& n = header(sale);
            db::AreaGuard g(n.number());
            EXPECT_TRUE(db::_rec_lock());
            db::put_field(n, "od_brutta", Value(true));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        EXPECT_TRUE(sales::dok_kaucyjne(sale));
        return db::field_text(header(sale), "odn_kauc");
    }
    // A sale of A with 4 deposit crates OP1 at 0.50, its deposit document made without a
    // question (the kind and the number as proposed): the sale's reference.
    std::string sale_with_deposit_document() {
        set("sp_psk_wys", Value(2));
        packaging_at_follow_up({{"OP1", 4, 0.5, true}});
        keys().key(term::K_ENTER).key(term::K_ENTER);
        EXPECT_TRUE(save_with_deposit(1));
        EXPECT_FALSE(
            platform::alltrim(db::field_text(header(mv::text("_odnosnik")), "odn_kauc")).empty());
        return mv::text("_odnosnik");
    }
    // Settlements kept (tables open as the save has them), asked nothing and filled in without
    // a window.
    void settlements_kept(const char* tables = "ROZRACH") {
        ASSERT_TRUE(db::_open_set(tables, ""));
        set("_wrk_rozrach", Value(true));
        set("czy_fakt", Value(true));
        set("sp_rozr", Value(1));
        set("sp_kontr", Value(1));
        set("sp_rr_dane", Value(1));
        mv::assign("_forma_plat", Value("Przelew"));
        mv::assign("_data_plat", Value(platform::make_date(2030, 1, 31)));
    }
    // The sale's header as an edit that moved it to the customer "     2" wrote it.
    void sale_moved_to_second_customer(const std::string& sale) {
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("     2")},
                         {"skrot", Value("DRUGI")}});
        db::WorkArea& n = header(sale);
        db::AreaGuard g(n.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "kontrahent", Value("     2"));
        db::put_field(n, "skrot", Value("DRUGI"));
        n.table().flush_record();
        db::_db_unlock(0);
        mv::assign("_kontrahent", Value("     2"));
    }
    db::WorkArea& header(const std::string& odn) {
        db::WorkArea& n = area("naglowek");
        for (uint32_t r : live("naglowek")) {
            n.go_to(r);
            if (db::field_text(n, "odnosnik") == odn) return n;
        }
        throw std::runtime_error("no header " + odn);
    }
    // Lines of a document: "nr_poz material ilosc wart_obl kw_podatku".
    std::vector<std::string> lines_of(const std::string& odn) {
        std::vector<std::string> out;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != odn) continue;
            out.push_back(db::field_text(p, "nr_poz") + " " +
                          platform::rtrim(db::field_text(p, "material")) + " " +
                          platform::str(db::field_num(p, "ilosc"), 4, 1) + " " +
                          platform::str(db::field_num(p, "wart_obl"), 5, 2) + " " +
                          platform::str(db::field_num(p, "kw_podatku"), 5, 2));
        }
        return out;
    }
    double kind_counter(const char* symbol) {
        db::WorkArea& d = area("dokument");
        for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
            d.go_to(r);
            if (db::field_text(d, "dokument") == symbol) return db::field_num(d, "nr_dow_os");
        }
        return -1;
    }
};

TEST_F(Driver3bFollowUp, DepositPackagingBecomesADocumentOfItsOwnLinkedBothWays) {
    set("sp_psk_wys", Value(2));  // without a question
    packaging_at_follow_up({{"OP1", 4, 0.5, true},
                            {"OP2", 2, 1.0, true},
                            {"OP3", 3, 1.0, false},
                            {"OP3", 1, 1.0, true, "    1"},
                            {"OP3", 0, 1.0, true}});
    // The kind is confirmed as proposed, then the proposed number.
    keys().key(term::K_ENTER).key(term::K_ENTER);
    ASSERT_TRUE(save_with_deposit(2));
    EXPECT_EQ(keys().pending(), 0u);
    const std::string sale = mv::text("_odnosnik");
    const std::string deposit = db::field_text(header(sale), "odn_kauc");
    ASSERT_FALSE(platform::alltrim(deposit).empty());
    db::WorkArea& d = header(deposit);
    EXPECT_EQ(db::field_text(d, "dokument"), "Kau");
    EXPECT_EQ(db::field_text(d, "odn_kauc"), sale);
    EXPECT_EQ(platform::alltrim(db::field_text(d, "nr_dowodu")), "1");
    EXPECT_FALSE(db::field_value(d, "rozrach").log());
    EXPECT_DOUBLE_EQ(db::field_num(d, "wartosc"), 4.0);
    EXPECT_DOUBLE_EQ(db::field_num(d, "kw_podatku"), 0.92);
    EXPECT_EQ(lines_of(deposit), (std::vector<std::string>{"    1 OP1  4.0  2.00  0.46",
                                                           "    2 OP2  2.0  2.00  0.46"}))
        << ::testing::PrintToString(lines_of(deposit));
    EXPECT_EQ(kind_counter("Kau"), 1);
    // Made again for the same sale: the same document, number and counter, its lines anew.
    ASSERT_TRUE(sales::dok_kaucyjne(sale));
    EXPECT_EQ(db::field_text(header(sale), "odn_kauc"), deposit);
    EXPECT_EQ(platform::alltrim(db::field_text(header(deposit), "nr_dowodu")), "1");
    EXPECT_EQ(lines_of(deposit).size(), 2u);
    EXPECT_EQ(kind_counter("Kau"), 1);
    EXPECT_EQ(keys().pending(), 0u);
}

// The deposit document's printout is its own: asked to print to a file, it proposes the file
// named by the deposit document's number (KP 1/03/2024), not the sale's (FV 7/03/2024).
TEST_F(Driver3bFollowUp, TheDepositPrintoutProposesTheDepositDocumentsFileName) {
    set("sp_psk_wys", Value(2));
    set("sp_kopii", Value(1));
    db::WorkArea& d = area("dokument");
    for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
        d.go_to(r);
        if (db::field_text(d, "dokument") != "Kau") continue;
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(d, "szablon", Value("KP ****/@@/!!!!"));
        db::put_field(d, "rodz_fa", Value("A"));
        d.table().flush_record();
        db::_db_unlock(0);
    }
    packaging_at_follow_up({{"OP1", 4, 0.5, true}});
    ScreenShot file;
    keys()
        .key(term::K_ENTER)  // the kind as proposed
        .key(term::K_ENTER)  // the number as proposed
        .key(term::K_ENTER)  // the note that the deposit document was made
        .key(term::K_ENTER)  // one copy
        .key(term::K_DOWN)
        .key(term::K_DOWN)
        .key(term::K_ENTER)  // to a file
        .action(file.take())
        .key(term::K_ESC);  // and then not printed
    begin();
    lines({{"A", 2}});
    mv::assign("psk_ile_ok", Value(1));
    mv::assign("text_dowodu", Value("FV 7/03/2024"));
    ASSERT_TRUE(save());
    EXPECT_EQ(keys().pending(), 0u);
    const std::string sale = mv::text("_odnosnik");
    EXPECT_EQ(platform::alltrim(db::field_text(header(sale), "nr_dowodu")), "FV 7/03/2024");
    const std::string deposit = db::field_text(header(sale), "odn_kauc");
    ASSERT_FALSE(platform::alltrim(deposit).empty());
    EXPECT_EQ(platform::alltrim(db::field_text(header(deposit), "nr_dowodu")), "KP 1/03/2024");
    EXPECT_NE(file.text.find("Wydruk do pliku"), std::string::npos) << file.text;
    EXPECT_NE(file.text.find("KP_1_03_2024.TXT"), std::string::npos) << file.text;
    EXPECT_EQ(file.text.find("FV_7_03_2024"), std::string::npos) << file.text;
    // The sale's editor keeps its own number.
    EXPECT_EQ(mv::text("text_dowodu"), "FV 7/03/2024");
}

// A sale priced gross gives deposit lines valued from the gross: 4 x 0.50 at 23 % is gross
// 2.00, of which VAT 0.37 and net 1.63.
TEST_F(Driver3bFollowUp, DepositLinesOfAGrossPricedSaleAreValuedFromTheGross) {
    set("sp_psk_wys", Value(2));
    const std::string deposit = gross_sale_with_deposit({{"OP1", 4, 0.5, true}}, 2);
    ASSERT_FALSE(platform::alltrim(deposit).empty());
    EXPECT_EQ(lines_of(deposit), (std::vector<std::string>{"    1 OP1  4.0  1.63  0.37"}))
        << ::testing::PrintToString(lines_of(deposit));
    EXPECT_DOUBLE_EQ(db::field_num(header(deposit), "kw_podatku"), 0.37);
    EXPECT_EQ(keys().pending(), 0u);
}

// A gross deposit line's VAT follows the exact-rates setting: 1 000.00 gross at 23 % carries
// 186.99 (23/123 exactly) with it on, 187.00 (the gross share rounded to 18.70 %) with it off.
TEST_F(Driver3bFollowUp, AGrossDepositLinesVatFollowsTheExactRatesSetting) {
    set("sp_psk_wys", Value(2));
    const std::pair<bool, double> cases[] = {{true, 186.99}, {false, 187.00}};
    for (const auto& [exact, vat] : cases) {
        SCOPED_TRACE(exact);
        set("sp_stawki", Value(exact));
        const std::string deposit = gross_sale_with_deposit({{"OP1", 1, 1000, true}}, 1);
        ASSERT_FALSE(platform::alltrim(deposit).empty());
        db::WorkArea& p = area("pozycje");
        bool found = false;
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != deposit) continue;
            found = true;
            EXPECT_DOUBLE_EQ(db::field_num(p, "kw_podatku"), vat);
            EXPECT_DOUBLE_EQ(db::field_num(p, "wart_obl"), platform::e_round(1000 - vat, 2));
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A deposit build that fails on its second crate (no card of it in the warehouse) leaves
// nothing of itself: the line it added for the first crate goes with its header, and the sale
// names no deposit document.
TEST_F(Driver3bFollowUp, AFailedDepositBuildLeavesNoLineOfItsOwn) {
    set("sp_psk_wys", Value(2));
    packaging_at_follow_up({{"OP1", 4, 0.5, true}, {"OPBRAK", 2, 1.0, true}});
    ScreenShot shot;
    keys().key(term::K_ENTER).key(term::K_ENTER);
    keys().action(shot.take()).key(term::K_ENTER).key(term::K_ENTER);
    save_with_deposit(2);
    const std::string sale = mv::text("_odnosnik");
    EXPECT_NE(shot.text.find("Nie znapeziono opakowania"), std::string::npos) << shot.text;
    EXPECT_TRUE(platform::alltrim(db::field_text(header(sale), "odn_kauc")).empty());
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        EXPECT_EQ(db::field_text(p, "odnosnik"), sale)
            << "a line of another document: " << db::field_text(p, "material");
    }
    db::WorkArea& n = area("naglowek");
    for (uint32_t r : live("naglowek")) {
        n.go_to(r);
        EXPECT_NE(platform::alltrim(db::field_text(n, "dokument")), "Kau");
    }
}

// A sale opened again for editing has its deposit document made again, and the deposit
// document's settlement is recorded as its own: the sale's stored customer, kind and number are
// no change of the deposit document, so nothing asks whether to remove "the old record", and the
// settlements get no entry for the sale.
TEST_F(Driver3bFollowUp, TheDepositSettlementOfAnEditedSaleLeavesTheSalesRecordAlone) {
    set("sp_psk_wys", Value(2));
    packaging_at_follow_up({{"OP1", 4, 0.5, true}});
    keys().key(term::K_ENTER).key(term::K_ENTER);
    ASSERT_TRUE(save_with_deposit(1));
    const std::string sale = mv::text("_odnosnik");
    const std::string deposit = db::field_text(header(sale), "odn_kauc");
    ASSERT_FALSE(platform::alltrim(deposit).empty());
    // The sale as the editor holds it when a stored document was opened: its stored customer,
    // kind and number; the settlements kept, asked nothing and filled in without a window.
    ASSERT_TRUE(db::_open_set("ROZRACH", ""));
    set("_wrk_rozrach", Value(true));
    set("czy_fakt", Value(true));
    set("sp_rozr", Value(1));
    set("sp_kontr", Value(1));
    set("sp_rr_dane", Value(1));
    mv::assign("czy_edycja", Value(true));
    mv::assign("_old_kont", mv::value("_kontrahent"));
    mv::assign("_old_dok", mv::value("_dokument"));
    mv::assign("_old_numer", mv::value("text_dowodu"));
    mv::assign("_old_wart", Value(10.0));
    mv::assign("_forma_plat", Value("Przelew"));
    mv::assign("_data_plat", Value(platform::make_date(2030, 1, 31)));
    const std::string sale_kind = mv::text("_dokument");
    add("rozrach", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"oper_kier", Value("s")},
                    {"kontrahent", mv::value("_kontrahent")},
                    {"dokument", Value(sale_kind)},
                    {"nr_dowodu", mv::value("text_dowodu")},
                    {"wartosc", Value(10.0)},
                    {"do_zaplaty", Value(10.0)}});
    ScreenShot after_made;
    keys()
        .key(term::K_ENTER)  // the deposit document's "made" message
        .action(after_made.take())
        .key('N');  // no payment of the deposit document now
    try {
        ASSERT_TRUE(sales::dok_kaucyjne(sale));
    } catch (const term::ScriptEnded&) {
        FAIL() << "the script ended on this screen:\n" << term::screen_text();
    }
    EXPECT_NE(after_made.text.find("Czy dokonać płatności dokumentu ?"), std::string::npos)
        << after_made.text;
    std::vector<std::string> records;
    db::WorkArea& r = area("rozrach");
    for (uint32_t rec : live("rozrach")) {
        r.go_to(rec);
        records.push_back(db::field_text(r, "dokument") + " " +
                          platform::str(db::field_num(r, "wartosc"), 6, 2) + " " +
                          platform::str(db::field_num(r, "do_zaplaty"), 6, 2));
    }
    EXPECT_EQ(records,
              (std::vector<std::string>{sale_kind + "  10.00  10.00", "Kau   2.46   2.46"}))
        << ::testing::PrintToString(records);
    EXPECT_EQ(mv::text("_dokument"), sale_kind);
    EXPECT_EQ(keys().pending(), 0u);
}

// The deposit document that cannot be made again (its customer is gone from the register)
// comes back as an empty reference: that names no document, so nothing is settled or marked
// for it; above all not the branch's first header, the sale, which would get a second
// receivable. The operator is told that the deposit document was not found.
TEST_F(Driver3bFollowUp, ADepositDocumentNotMadeGivesNoSettlementToAnyOtherDocument) {
    const std::string sale = sale_with_deposit_document();
    const std::string deposit = db::field_text(header(sale), "odn_kauc");
    settlements_kept();
    {
        db::WorkArea& k = area("kontrahe");
        db::AreaGuard g(k.number());
        for (k.go_top(); !k.eof() && db::field_text(k, "kontrahent") != "     1"; k.skip()) {
        }
        ASSERT_FALSE(k.eof());
        ASSERT_TRUE(db::_rec_lock());
        k.delete_record();
        k.table().flush_record();
        db::_db_unlock(0);
    }
    const std::vector<uint32_t> headers = live("naglowek");
    ScreenShot told;
    keys()
        .key(term::K_ENTER)  // the customer is not in the register
        .action(told.take())
        .key(term::K_ENTER);  // the deposit document is not found
    try {
        sales::dok_kaucyjne(sale);
    } catch (const term::ScriptEnded&) {
        FAIL() << "the script ended on this screen:\n" << term::screen_text();
    }
    EXPECT_NE(told.text.find("Nie znaleziono dokumentu kaucyjnego o odnośniku:"), std::string::npos)
        << told.text;
    EXPECT_TRUE(live("rozrach").empty());
    EXPECT_EQ(live("naglowek"), headers);
    EXPECT_FALSE(db::field_value(header(sale), "rozrach").log());
    EXPECT_EQ(db::field_text(header(sale), "odn_kauc"), deposit);
    EXPECT_EQ(keys().pending(), 0u);
}

// A station whose deposit document's number (Kau 1, agreed in its window) another station's
// deposit document takes before the first one's build reaches its locks: the number is found
// taken under the locks and asked again with them given back (2 proposed), so the two deposit
// documents are numbered 1 and 2, each of its own sale, and the kind's counter stands at 2.
TEST_F(Driver3bFollowUp, ADepositDocumentsNumberTakenMeanwhileIsAskedAgainWithNothingHeld) {
    db::areas().close_all();
    zel_test::StationAtQuestion station([&](zel_test::StationAtQuestion& st) {
        if (!deposit_station(dir + "/asking")) _exit(9);
        packaging_at_follow_up({{"OP1", 4, 0.5, true}});
        stand_at_the_number(st);
        int asked = 0;
        number_keys(asked);  // 2, as proposed
        return save_with_deposit(1) && asked == 1 && keys().pending() == 0 ? 0 : 6;
    });
    ASSERT_TRUE(station.started());
    const bool asked = station.asked();
    ASSERT_TRUE(deposit_station(""));
    std::string other;
    if (asked) other = sale_with_deposit_document();
    EXPECT_TRUE(station.answer());
    const int status = station.finish();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    restart();
    ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
    // number -> the deposit document and the sale it is of
    std::map<std::string, std::pair<std::string, std::string>> deposits;
    db::WorkArea& n = area("naglowek");
    for (uint32_t r : live("naglowek")) {
        n.go_to(r);
        if (db::field_text(n, "dokument") == "Kau")
            deposits[platform::alltrim(db::field_text(n, "nr_dowodu"))] = {
                db::field_text(n, "odnosnik"), db::field_text(n, "odn_kauc")};
    }
    ASSERT_EQ(deposits.size(), 2u) << ::testing::PrintToString(deposits);
    EXPECT_EQ(deposits["1"].second, other);
    EXPECT_NE(deposits["2"].second, other);
    for (const auto& [number, deposit] : deposits)
        EXPECT_EQ(db::field_text(header(deposit.second), "odn_kauc"), deposit.first) << number;
    EXPECT_EQ(kind_counter("Kau"), 2);
}

// Two stations make one sale's deposit document at once (the sale saved without one: 4 deposit
// crates OP1 at 0.50): the first stands past its number window when the second makes it (Kau 1,
// linked to the sale). Whether it is new is decided again under the first's build locks: it
// finds the second's and makes it again in place under its own number; there is one deposit
// document, Kau 1 of the sale's crates, the kind's counter at 1.
TEST_F(Driver3bFollowUp, TwoStationsMakingOneSalesDepositDocumentMakeOne) {
    set("sp_psk_wys", Value(0));  // the sale saved without its deposit document
    packaging_at_follow_up({{"OP1", 4, 0.5, true}});
    ASSERT_TRUE(save_with_deposit(1));
    sales::set_save_point_hook({});
    const std::string sale = mv::text("_odnosnik");
    ASSERT_TRUE(platform::alltrim(db::field_text(header(sale), "odn_kauc")).empty());
    db::areas().close_all();
    zel_test::StationAtQuestion station([&](zel_test::StationAtQuestion& st) {
        if (!deposit_station(dir + "/asking")) _exit(9);
        mv::assign("_odnosnik", Value(sale));
        stand_at_the_number(st);
        int asked_again = 0;
        number_keys(asked_again);  // a number asked again (none is), or a message closed
        if (!sales::dok_kaucyjne(sale)) return 6;
        return asked_again == 0 ? 0 : 5;
    });
    ASSERT_TRUE(station.started());
    const bool asked = station.asked();
    ASSERT_TRUE(deposit_station(""));
    if (asked) {
        mv::assign("_odnosnik", Value(sale));
        keys().key(term::K_ENTER).key(term::K_ENTER);
        EXPECT_TRUE(sales::dok_kaucyjne(sale));
        EXPECT_EQ(keys().pending(), 0u);
    }
    EXPECT_TRUE(station.answer());
    const int status = station.finish();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    restart();
    std::vector<std::string> deposits;  // "number reference"
    db::WorkArea& n = area("naglowek");
    for (uint32_t r : live("naglowek")) {
        n.go_to(r);
        if (db::field_text(n, "dokument") == "Kau")
            deposits.push_back(platform::alltrim(db::field_text(n, "nr_dowodu")) + " " +
                               db::field_text(n, "odnosnik"));
    }
    ASSERT_EQ(deposits.size(), 1u) << ::testing::PrintToString(deposits);
    EXPECT_EQ(deposits[0], "1 " + db::field_text(header(sale), "odn_kauc"));
    const std::string deposit = db::field_text(header(sale), "odn_kauc");
    EXPECT_EQ(lines_of(deposit), (std::vector<std::string>{"    1 OP1  4.0  2.00  0.46"}))
        << ::testing::PrintToString(lines_of(deposit));
    EXPECT_EQ(kind_counter("Kau"), 1);
}

// The deposit document's payment taken at once is its gross, 2.46 (2.00 and VAT 0.46), as the
// settlement records the deposit document.
TEST_F(Driver3bFollowUp, TheDepositDocumentsPaymentIsItsGross) {
    const std::string sale = sale_with_deposit_document();
    settlements_kept("ROZRACH|PLATNOSC");
    set("sp_zaplac", Value(1));
    set("sp_kasa", Value(0));
    keys()
        .key(term::K_ENTER)    // the deposit document's "made" message
        .type("T")             // its payment now
        .key(term::K_CTRL_W);  // as proposed
    try {
        ASSERT_TRUE(sales::dok_kaucyjne(sale));
    } catch (const term::ScriptEnded&) {
        FAIL() << "the script ended on this screen:\n" << term::screen_text();
    }
    std::vector<std::string> payments;
    db::WorkArea& p = area("platnosc");
    for (uint32_t rec : live("platnosc")) {
        p.go_to(rec);
        payments.push_back(db::field_text(p, "dokument") + " " +
                           platform::str(db::field_num(p, "kwota"), 6, 2));
    }
    EXPECT_EQ(payments, (std::vector<std::string>{"Kau   2.46"}))
        << ::testing::PrintToString(payments);
    EXPECT_EQ(keys().pending(), 0u);
}

// An edit that moved the sale to another customer makes its deposit document again for that
// customer: the deposit and its receivable follow the sale.
TEST_F(Driver3bFollowUp, TheDepositDocumentMadeAgainFollowsTheSalesCustomer) {
    const std::string sale = sale_with_deposit_document();
    const std::string deposit = db::field_text(header(sale), "odn_kauc");
    EXPECT_EQ(db::field_text(header(deposit), "kontrahent"), "     1");
    sale_moved_to_second_customer(sale);
    ASSERT_TRUE(sales::dok_kaucyjne(sale));
    EXPECT_EQ(db::field_text(header(sale), "odn_kauc"), deposit);
    EXPECT_EQ(db::field_text(header(deposit), "kontrahent"), "     2");
    EXPECT_EQ(keys().pending(), 0u);
}

// The same with settlements kept: the deposit document's receivable of the first customer goes
// when it is made again for the second (the old record is taken off, as for any document whose
// customer changed), so that only the new customer owes the deposit.
TEST_F(Driver3bFollowUp, TheDepositReceivableFollowsTheSalesCustomer) {
    const std::string sale = sale_with_deposit_document();
    settlements_kept();
    // The deposit document's receivable of the first customer.
    keys().key(term::K_ENTER).key('N');
    ASSERT_TRUE(sales::dok_kaucyjne(sale));
    // The sale as the editor holds it after the edit: its stored customer the first one.
    mv::assign("czy_edycja", Value(true));
    mv::assign("_old_kont", Value("     1"));
    mv::assign("_old_dok", mv::value("_dokument"));
    mv::assign("_old_numer", mv::value("text_dowodu"));
    mv::assign("_old_wart", Value(24.6));
    sale_moved_to_second_customer(sale);
    ScreenShot asked;
    keys()
        .key(term::K_ENTER)  // the deposit document's "made" message
        .action(asked.take())
        .key(term::K_ENTER)  // the old record taken off
        .key('N');           // no payment now
    try {
        ASSERT_TRUE(sales::dok_kaucyjne(sale));
    } catch (const term::ScriptEnded&) {
        FAIL() << "the script ended on this screen:\n" << term::screen_text();
    }
    EXPECT_NE(asked.text.find("Czy usunąć stary zapis w rozrachunkach ?"), std::string::npos)
        << asked.text;
    std::map<std::string, double> owed;
    db::WorkArea& r = area("rozrach");
    for (uint32_t rec : live("rozrach")) {
        r.go_to(rec);
        owed[db::field_text(r, "dokument") + db::field_text(r, "kontrahent")] +=
            db::field_num(r, "do_zaplaty");
    }
    EXPECT_EQ(owed, (std::map<std::string, double>{{"Kau     1", 0.0}, {"Kau     2", 2.46}}))
        << ::testing::PrintToString(owed);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Driver3bFollowUp, NoQualifyingPackagingLeavesNoDepositDocumentAndNoLink) {
    set("sp_psk_wys", Value(2));
    packaging_at_follow_up({{"OP3", 3, 1.0, false}, {"OP1", 0, 0.5, true}});
    keys().key(term::K_ENTER).key(term::K_ENTER);
    ASSERT_TRUE(save_with_deposit(1));
    const std::string sale = mv::text("_odnosnik");
    EXPECT_TRUE(platform::alltrim(db::field_text(header(sale), "odn_kauc")).empty());
    EXPECT_EQ(live("naglowek").size(), 1u);
    EXPECT_EQ(kind_counter("Kau"), 0);
}

TEST_F(Driver3bFollowUp, DepositDocumentOnlyWhenTheSettingAndThePackagingAskForIt) {
    struct Case {
        double sp_psk_wys, psk_ile_ok;
    };
    for (const Case& c : {Case{0, 2}, Case{2, 0}}) {
        SCOPED_TRACE(std::to_string(c.sp_psk_wys) + "/" + std::to_string(c.psk_ile_ok));
        area("tymczas").table().zap();
        set("sp_psk_wys", Value(c.sp_psk_wys));
        packaging_at_follow_up({{"OP1", 4, 0.5, true}});
        ASSERT_TRUE(save_with_deposit(c.psk_ile_ok));
        EXPECT_TRUE(
            platform::alltrim(db::field_text(header(mv::text("_odnosnik")), "odn_kauc")).empty());
    }
    EXPECT_EQ(kind_counter("Kau"), 0);
}

// The kind of a new deposit document: the form names the customer and proposes the program's
// deposit kind; Enter takes it, Esc gives back what the caller had. A customer missing from the
// register is said and nothing is chosen.
TEST_F(Driver3bFollowUp, TheDepositKindFormProposesTheKindForTheCustomer) {
    begin();
    std::string kind;
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_TRUE(sales::par_d_kauc("     1", kind));
    EXPECT_EQ(kind, "Kau");
    for (const char* text : {"Dane dokumentu kaucyjnego", "Kontrahent: KLIENT", "Dokument : Kau",
                             "F2-Dokument,Enter-Potwierdzenie,Esc-Rezygnacja"})
        EXPECT_NE(shot.text.find(text), std::string::npos) << text << "\n" << shot.text;

    // Esc on the proposed kind: the caller's empty kind comes back.
    kind = "";
    keys().key(term::K_ESC);
    EXPECT_FALSE(sales::par_d_kauc("     1", kind));
    EXPECT_EQ(kind, "");

    ScreenShot missing;
    keys().action(missing.take()).key(term::K_ENTER);
    kind = "";
    EXPECT_FALSE(sales::par_d_kauc("    99", kind));
    EXPECT_EQ(kind, "");
    EXPECT_NE(missing.text.find("Nie znalezion kontrahenta o ID: 99"), std::string::npos)
        << missing.text;
    EXPECT_EQ(keys().pending(), 0u);
}

// The secondary receipt of an invoice, recorded with the test marker (no fiscal printer).
// The change window of a cash sale with crates asks for what the customer pays: the goods, and
// the crates that reach no packaging balance and no deposit document. A receipt pays for all its
// crates; an invoice where the customers' balances are kept pays for its deposit crates (settled
// by the deposit document that follows it, or by nothing when none is made: deposit crates never
// go onto the balance), the rest going onto the balance; where they are not kept the customer
// pays for every crate, and so where the invoice moves no stock (its crates reach no balance
// then either), unless it is made from delivery notes: their crates reached the balance with
// the notes, which moved the goods, and are not asked for again. Crates: 2 deposit ones at 1.00 (2.46 gross), 3 others at 2.00 (7.38 gross);
// goods: 2 of A at 10.00 (24.60 gross). Deposit crates settled by their deposit document are
// asked for at the document's amount: 4 at 0.50 make 2.00 net and 0.46 VAT there, 2.46, not
// 4 x 0.62 = 2.48 at the gross unit price.
TEST_F(Driver3bFollowUp, TheChangeWindowAsksForTheCratesThatReachNoBalance) {
    ASSERT_TRUE(db::_open_set("KNT_OPAK", ""));
    struct Case {
        bool kept, receipt, deposit, document;
        double asked;
        bool moves = true;
        double deposit_crates = 2, deposit_price = 1.0;
        bool from_notes = false;
        bool from_receipts = false;
    };
    // The receipt an invoice is made from (F9 on a fiscal kind): it moved the goods and took
    // all its crates with its fiscal receipt, none onto a balance.
    kind("Par", {{"vat", "1"}, {"oper_kier", "s"}, {"magazyn", "3"}, {"fiskalny", "1"}});
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("    98")},
                     {"dokument", Value("Par")},
                     {"kontrahent", Value("     1")}});
    for (const Case& c :
         {Case{true, false, false, false, 24.60}, Case{true, false, true, true, 27.06},
          Case{true, false, true, false, 27.06}, Case{false, false, false, false, 31.98},
          Case{false, false, true, true, 34.44}, Case{false, false, true, false, 34.44},
          Case{true, true, false, false, 31.98}, Case{false, true, false, false, 31.98},
          Case{true, false, false, false, 31.98, false},
          Case{true, false, true, true, 27.06, true, 4, 0.5},
          Case{false, false, true, true, 34.44, true, 4, 0.5},
          Case{true, false, false, false, 24.60, false, 2, 1.0, true},
          Case{false, false, false, false, 31.98, false, 2, 1.0, true},
          Case{true, false, false, false, 31.98, false, 2, 1.0, false, true}}) {
        SCOPED_TRACE(
            std::string(c.kept ? "balances kept" : "balances not kept") +
            (c.receipt ? ", receipt" : ", invoice") + (c.deposit ? ", deposit crates" : "") +
            (c.document ? ", deposit document" : "") + (c.moves ? "" : ", no stock moved") +
            (c.from_notes ? " (made from a delivery note)" : "") +
            (c.from_receipts ? " (made from a receipt)" : "") + ", " +
            std::to_string(static_cast<int>(c.deposit_crates)) + " deposit crates");
        area("tymczas").table().zap();
        set("sp_kntopak", Value(c.kept));
        set("sp_psk_wys", Value(c.document ? 2 : 0));
        set("sp_reszta", Value(true));
        std::vector<Packaging> crates{{"OP3", 3, 2.0, false}};
        if (c.deposit) crates.push_back({"OP1", c.deposit_crates, c.deposit_price, true});
        packaging_at_follow_up(crates);
        begin();
        mv::assign("nSeryjny", Value(0));
        mv::assign("bylo_f10", Value(true));
        set("sp_zamfakt", Value(0));
        lines({{"A", 2}});
        ASSERT_TRUE(packaging::zrob_tymopak());
        mv::assign("czy_opak", Value(true));
        mv::assign("czy_parag", Value(c.receipt));
        mv::assign("psk_ile_ok", Value(c.deposit ? 1 : 0));
        mv::assign("no_stany", Value(!c.moves));
        if (c.from_notes || c.from_receipts) {
            mv::assign("_typ", Value("nic"));
            sales::s_doki(Value(c.from_notes ? "|    99" : "|    98"));  // saved before
        }
        ScreenShot shot;
        keys().action(shot.take()).key(term::K_ESC);
        if (c.document)
            keys()
                .key(term::K_ENTER)   // the deposit document's kind
                .key(term::K_ENTER)   // its number
                .key(term::K_ENTER)   // its "made" message
                .key(term::K_ENTER);  // no print format for it
        try {
            EXPECT_TRUE(sales::write_all(Value("nie"), Value(false), Value()));
        } catch (const term::ScriptEnded&) {
            FAIL() << "the script ended on this screen:\n" << term::screen_text();
        }
        sales::set_save_point_hook({});
        sales::s_doki(Value(""));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(shot.text.find("Do zapłaty: " + platform::str(c.asked, 18, 2)), std::string::npos)
            << shot.text;
        state_.reset();
    }
}

class Driver3bSecondaryReceipt : public Driver3bFollowUp {
  protected:
    void SetUp() override {
        Driver3bFollowUp::SetUp();
        kind("Par", {{"vat", "1"}, {"oper_kier", "s"}, {"magazyn", "3"}, {"fiskalny", "1"}});
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        std::ofstream("DEBUG") << "";
    }
    void TearDown() override {
        std::filesystem::current_path(old_cwd);
        Driver3bFollowUp::TearDown();
    }
    // The document of kind "Fw " made on the saved document `sale` for customer 1, as the
    // print menu makes it; its reference, empty when none was made.
    std::string made_fw(const std::string& sale) {
        Value odn(sale);
        print::drukru(odn, Value("Fw "), Value(""), Value(false), Value(false), Value("     1"),
                      Value(), Value(), Value());
        return odn.as_str();
    }
    // The reference of the receipt ("Par") the folder holds; empty when it holds none.
    std::string receipt_made() {
        std::string receipt;
        db::WorkArea& n = area("naglowek");
        for (uint32_t r : live("naglowek")) {
            n.go_to(r);
            if (db::field_text(n, "dokument") == "Par") receipt = db::field_text(n, "odnosnik");
        }
        return receipt;
    }
    // In the other station (`st`, on the folder's copy of this one): an invoice of 1 B whose
    // save makes its receipt ("Par"), standing at the receipt's number window until the test's
    // word, the number then taken as proposed and `notes_after` messages closed with Enter; the
    // save's result.
    bool save_standing_at_receipts_number(zel_test::StationAtQuestion& st, int notes_after) {
        restart(dir + "/asking");
        if (!db::_open_set("KONTRAHE", "")) _exit(9);
        begin();
        lines({{"B", 1}});
        mv::assign("wtorny_paragon", Value("Par"));
        keys()
            .key(term::K_ENTER)  // the test-version note
            .action([&] { st.at_question("Numer dokumentu Par"); })
            .key(term::K_ENTER);  // the receipt's number as proposed
        for (int i = 0; i < notes_after; ++i) keys().key(term::K_ENTER);
        return save();
    }
    // The kind "Fw " made, and an invoice of A, B and A saved whose third line another program
    // then numbered 4 under its lock (a gap in the invoice's lines); `sale` its reference.
    void save_with_a_gap_in_its_lines(std::string& sale) {
        kind("Fw ", {{"vat", "1"}, {"oper_kier", "s"}, {"magazyn", "3"}});
        begin();
        lines({{"A", 1}, {"B", 1}, {"A", 1}});
        ASSERT_TRUE(save());
        sale = mv::text("_odnosnik");
        db::WorkArea& poz = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            poz.go_to(r);
            if (db::field_text(poz, "odnosnik") == sale &&
                db::field_text(poz, "nr_poz") == "    3") {
                db::AreaGuard g(poz.number());
                ASSERT_TRUE(db::_rec_lock());
                db::put_field(poz, "nr_poz", Value("    4"));
                poz.table().flush_record();
                db::_db_unlock(0);
            }
        }
    }
    // The kinds "Zo " and "Zp " made, and an invoice of 7 of C (lots of 3 and then 4 at 2.00)
    // saved with its receipt; `sale` and `receipt` their references.
    void save_invoice_of_two_lots_with_receipt(std::string& sale, std::string& receipt) {
        for (const char* k : {"Zo ", "Zp "})
            kind(k, {{"vat", "1"}, {"oper_kier", "s"}, {"magazyn", "4"}});
        card("C", 1, 0, 7, {{"vat_symbol", Value("S")}});
        lot("C", 1, 2.0, 3, 1);
        lot("C", 1, 2.0, 4, 2);
        begin();
        lines({{"C", 7}});
        {
            db::WorkArea& t = area("tymczas");
            db::AreaGuard g(t.number());
            for (t.go_top(); !t.eof(); t.skip()) ASSERT_TRUE(sales::s_ok_ilosc(0));
        }
        mv::assign("wtorny_paragon", Value("Par"));
        keys().key(term::K_ENTER).key(term::K_ENTER);
        ASSERT_TRUE(save());
        sale = mv::text("_odnosnik");
        state_.reset();
        receipt = receipt_made();
        ASSERT_FALSE(receipt.empty());
    }
    // A return (kind 11) of `back` of C made of the saved document `of` on 20.03.2024 and saved.
    void save_return_of_c(const std::string& of, double back) {
        area("tymczas").table().zap();
        open_as(11, header(of).recno());
        ASSERT_EQ(sales::new_header(), sales::NewHeader::kReady) << of;
        mv::assign("_data_dok", Value(platform::make_date(2024, 3, 20)));
        propose_number(mv::text("_dokument").c_str());
        lines({{"C", back}});
        ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed"))) << of;
        state_.reset();
    }
    std::filesystem::path old_cwd;
};

TEST_F(Driver3bSecondaryReceipt, AnInvoiceGetsItsAnonymousReceiptAndThePairIsMarked) {
    begin();
    lines({{"A", 2}, {"B", 1, 7.5}});
    mv::assign("wtorny_paragon", Value("Par"));
    // The test-version note, then the receipt's number as proposed.
    keys().key(term::K_ENTER).key(term::K_ENTER);
    ASSERT_TRUE(save());
    const std::string sale = mv::text("_odnosnik");
    db::WorkArea& n = header(sale);
    EXPECT_EQ(db::field_num(n, "wtorny"), 2);
    EXPECT_EQ(db::field_text(n, "kontrahent"), "     1");  // the invoice keeps its customer
    const std::string receipt = receipt_made();
    ASSERT_FALSE(receipt.empty());
    db::WorkArea& p = header(receipt);
    EXPECT_EQ(db::field_text(p, "kontrahent"), "     0");
    EXPECT_EQ(platform::rtrim(db::field_text(p, "skrot")), "");
    EXPECT_EQ(db::field_num(p, "wtorny"), 1);
    EXPECT_TRUE(db::field_value(p, "czy_nic").log());
    EXPECT_EQ(platform::alltrim(db::field_text(p, "nr_dowodu")), "1");
    EXPECT_EQ(kind_counter("Par"), 1);
    // Each names the other in its description.
    EXPECT_NE(db::field_text(p, "opis").find("Fa "), std::string::npos);
    EXPECT_NE(db::field_text(header(sale), "opis").find("Par"), std::string::npos);
    // The lines copied with their sale values, the purchase values left out.
    EXPECT_EQ(lines_of(receipt).size(), lines_of(sale).size());
    db::WorkArea& poz = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        poz.go_to(r);
        if (db::field_text(poz, "odnosnik") != receipt) continue;
        EXPECT_EQ(db::field_num(poz, "cena"), 0);
        EXPECT_EQ(db::field_num(poz, "il_analit"), 0);
        EXPECT_GT(db::field_num(poz, "wart_obl"), 0);
    }
    ASSERT_EQ(log_lines(8510).size(), 1u);
    EXPECT_EQ(log_lines(8510)[0],
              "Zapis wtornego, paragonu\"" + receipt + "\"dla dokumentuodn.\"" + sale + "\"");
    EXPECT_EQ(keys().pending(), 0u);
}

// A secondary document whose lines do not end where the primary's end (a gap in the primary's
// numbering) is taken away again and the primary is an ordinary document again.
// The receipt of an invoice the printer does not take is deleted again, and only then does the
// invoice lose its mark: while another station holds the stock the receipt's goods would go back
// to, the receipt stays, and so do the invoice's mark and the entry naming the receipt.
TEST_F(Driver3bSecondaryReceipt, AnInvoiceStaysMarkedWhileItsUnprintedReceiptStays) {
    begin();
    lines({{"A", 2}});
    mv::assign("wtorny_paragon", Value("Par"));
    keys().key(term::K_ENTER).key(term::K_ENTER);
    ASSERT_TRUE(save());
    const std::string sale = mv::text("_odnosnik");
    const std::string receipt = receipt_made();
    ASSERT_FALSE(receipt.empty());
    const std::string opis = db::field_text(header(sale), "opis");
    ASSERT_FALSE(platform::alltrim(opis).empty());
    // The follow-up of that save as a station with a printer to be asked runs it.
    std::filesystem::remove("DEBUG");
    mv::PrivateScope scope;
    scope.declare("czy_dr_dok", Value(false));
    zel_test::StationHoldingTable other(area("stan_mag").table().path());
    ASSERT_TRUE(other.locked());
    sales::SaveTotals totals;
    ScreenShot told;
    keys()
        .key(term::K_ENTER)  // no printer to take the receipt
        .action(told.take())
        .key(term::K_ENTER);  // the receipt not deleted
    try {
        sales::follow_up(false, totals, receipt);
    } catch (const term::ScriptEnded&) {
        FAIL() << "the script ended on this screen:\n" << term::screen_text();
    }
    EXPECT_NE(told.text.find("Paragon nie został skasowany !"), std::string::npos) << told.text;
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(db::field_num(header(sale), "wtorny"), 2);
    EXPECT_EQ(db::field_text(header(sale), "opis"), opis);
    EXPECT_NO_THROW(header(receipt));
}

TEST_F(Driver3bSecondaryReceipt, ACopyWithAGapInTheLinesIsRemovedAgain) {
    std::string sale;
    ASSERT_NO_FATAL_FAILURE(save_with_a_gap_in_its_lines(sale));
    const size_t headers = live("naglowek").size(), items = live("pozycje").size();
    keys().key(term::K_ENTER);  // the number as proposed
    EXPECT_EQ(made_fw(sale), "");
    EXPECT_EQ(live("naglowek").size(), headers);
    EXPECT_EQ(live("pozycje").size(), items);
    EXPECT_EQ(db::field_num(header(sale), "wtorny"), 0);
    EXPECT_EQ(log_lines(6005).size(), 1u);
    EXPECT_EQ(log_lines(8510).size(), 1u);  // "Zapis wtornego - FAIL"
    EXPECT_EQ(kind_counter("Fw "), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

// What a build tells once it holds its locks (a deposit document made, a copy removed again for a
// gap in its lines) is shown with NAGLOWEK and POZYCJE given back: no other station's save waits
// for the operator to read it.
TEST_F(Driver3bSecondaryReceipt, ABuildsMessagesWaitWithNoTableLocked) {
    struct Case {
        const char* name;
        const char* message;
    } const cases[] = {{"deposit made", "Utworzono dokument kaucyjny"},
                       {"copy removed", "się niepowiodło"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        std::string seen;
        bool free_then = true;
        auto at_message = [&] {
            seen = term::screen_text();
            for (const char* alias : {"naglowek", "pozycje"})
                if (area(alias).table().file_locked()) free_then = false;
        };
        if (c.name == std::string("deposit made")) {
            set("sp_psk_wys", Value(2));
            packaging_at_follow_up({{"OP1", 4, 0.5, true}});
            keys()
                .key(term::K_ENTER)  // the kind as proposed
                .key(term::K_ENTER)  // the number as proposed
                .action(at_message)
                .key(term::K_ENTER);
            ASSERT_TRUE(save_with_deposit(1));
        } else {
            std::string sale;
            ASSERT_NO_FATAL_FAILURE(save_with_a_gap_in_its_lines(sale));
            keys().key(term::K_ENTER).action(at_message).key(term::K_ENTER);
            made_fw(sale);
        }
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(seen.find(c.message), std::string::npos) << seen;
        EXPECT_TRUE(free_then) << "the message stood over the build's locks";
    }
}

// A document made on a saved invoice: the invoice's role as an offer stays, its description
// keeps what it had and gains the new document's line after "/", the new document takes the
// customer, the book column 7 and the noted buyer NIP without its separators.
TEST_F(Driver3bSecondaryReceipt, ADocumentMadeOnAnOfferKeepsItsRoleAndDescription) {
    kind("Fw ", {{"vat", "1"}, {"oper_kier", "s"}, {"magazyn", "3"}});
    begin();
    lines({{"A", 1}, {"B", 1}});
    ASSERT_TRUE(save());
    const std::string sale = mv::text("_odnosnik");
    {
        db::WorkArea& n = header(sale);
        db::AreaGuard g(n.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "wtorny", Value(3, 1, 0));
        db::put_field(n, "opis", Value("OPIS  "));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    const std::string sale_no = db::field_text(header(sale), "nr_dowodu");
    mv::assign("czy_parag", Value(false));
    mv::assign("_nip_parag", Value("12-3.4/5\\6_7 8"));
    keys().key(term::K_ENTER);  // the number as proposed
    const std::string made = made_fw(sale);
    ASSERT_FALSE(platform::alltrim(made).empty());
    db::WorkArea& p = header(made);
    EXPECT_EQ(db::field_num(p, "kol_ks"), 7);
    EXPECT_EQ(platform::rtrim(db::field_text(p, "nip_parag")), "12345678");
    EXPECT_EQ(db::field_text(p, "kontrahent"), "     1");
    EXPECT_EQ(platform::rtrim(db::field_text(p, "skrot")), "KLIENT");
    EXPECT_EQ(db::field_num(p, "wtorny"), 1);
    // kind, blank, the number as stored (not trimmed), blank, the date
    EXPECT_EQ(db::field_text(p, "opis").rfind("Fa  " + sale_no + " ", 0), 0u)
        << db::field_text(p, "opis");
    db::WorkArea& s = header(sale);
    EXPECT_EQ(db::field_num(s, "wtorny"), 3);
    EXPECT_EQ(db::field_text(s, "opis").rfind("OPIS/\r\nFw  ", 0), 0u) << db::field_text(s, "opis");
    EXPECT_EQ(db::field_text(s, "kontrahent"), "     0");
    EXPECT_EQ(keys().pending(), 0u);
}

// The payer of a document made on a saved one is the customer named by the payer's short name:
// the saved document's payer when it has one, none when it has none (a receipt's payer is the
// code zero), never the first customer of the register.
TEST_F(Driver3bSecondaryReceipt, TheMadeDocumentsPayerIsTheSavedDocumentsOrNone) {
    kind("Fw ", {{"vat", "1"}, {"oper_kier", "s"}, {"magazyn", "3"}});
    for (const char* platnik : {"     1", "     0", "      "}) {
        SCOPED_TRACE(std::string("'") + platnik + "'");
        area("tymczas").table().zap();  // a new document's work table holds only its own lines
        begin();
        lines({{"A", 1}});
        ASSERT_TRUE(save());
        const std::string sale = mv::text("_odnosnik");
        {
            db::WorkArea& n = header(sale);
            db::AreaGuard g(n.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "platnik", Value(platnik));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        keys().key(term::K_ENTER);  // the number as proposed
        const std::string made = made_fw(sale);
        ASSERT_FALSE(platform::alltrim(made).empty());
        EXPECT_EQ(db::field_text(header(made), "platnik"),
                  std::string(platnik) == "     1" ? "     1" : "      ");
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The number of a document made on a saved one: the kind's next number is proposed, a number
// the kind already has is refused and offered again as typed, a number of 0 (what the window
// proposes with numbers entered by hand) is refused; the number agreed is the document's and
// the kind's counter.
TEST_F(Driver3bSecondaryReceipt, TheNumberOfTheMadeDocumentIsProposedAndRefusedWhenUsed) {
    kind("Fw ", {{"vat", "1"}, {"oper_kier", "s"}, {"magazyn", "3"}});
    begin();
    lines({{"A", 1}});
    ASSERT_TRUE(save());
    const std::string sale = mv::text("_odnosnik");
    auto number = [&](const std::string& odn) {
        return platform::alltrim(db::field_text(header(odn), "nr_dowodu"));
    };
    keys().key(term::K_ENTER);  // the proposal: the counter 0 + 1
    const std::string first = made_fw(sale);
    ASSERT_FALSE(platform::alltrim(first).empty());
    EXPECT_EQ(number(first), "1");
    EXPECT_EQ(kind_counter("Fw "), 1);

    // The counter put back: 1 is proposed again and refused, the field keeps it, 4 is taken.
    {
        db::WorkArea& d = area("dokument");
        for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
            d.go_to(r);
            if (db::field_text(d, "dokument") != "Fw ") continue;
            db::AreaGuard g(d.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(d, "nr_dow_os", Value(0, 6, 0));
            d.table().flush_record();
            db::_db_unlock(0);
        }
    }
    ScreenShot used, again;
    keys().key(term::K_ENTER).action(used.take()).key(term::K_ENTER);
    keys().action(again.take()).type("4").key(term::K_ENTER);
    const std::string second = made_fw(sale);
    EXPECT_NE(used.text.find("Dokument o takim numerze już istnieje !"), std::string::npos)
        << used.text;
    ASSERT_FALSE(platform::alltrim(second).empty());
    EXPECT_EQ(number(second), "4");
    EXPECT_EQ(kind_counter("Fw "), 4);

    // Numbers entered by hand: 0 is proposed and refused.
    set("sp_num", Value(1));
    ScreenShot zero;
    keys().key(term::K_ENTER).action(zero.take()).key(term::K_ENTER);
    keys().type("7").key(term::K_ENTER);
    const std::string third = made_fw(sale);
    EXPECT_NE(zero.text.find("Numer dokumentu nie może być zerowy !"), std::string::npos)
        << zero.text;
    EXPECT_EQ(number(third), "7");
    EXPECT_EQ(kind_counter("Fw "), 7);

    // A free number below the kind's last is taken, and the kind's last number stays 7: the
    // next document of the kind is proposed 8, not a number already used.
    keys().type("2").key(term::K_ENTER);
    const std::string fourth = made_fw(sale);
    EXPECT_EQ(number(fourth), "2");
    EXPECT_EQ(kind_counter("Fw "), 7);
    EXPECT_EQ(keys().pending(), 0u);
}

// A station whose accepted number (1) another station took before its build reached the locks
// is asked the number with nothing held: while it sits at the window (proposing 2) the other
// station makes its next document (its 2) without waiting; the 2 answered is found taken again
// under the locks and asked again (3 proposed), and the document is made as 3. Killed at the
// window instead, it leaves no header and no line of its own, and nothing locked.
TEST_F(Driver3bSecondaryReceipt, AStationAskedForANewNumberKeepsNoOtherStationsBuildWaiting) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed at the window" : "answered");
        if (killed) {
            TearDown();
            SetUp();
        }
        kind("Fw ", {{"vat", "1"}, {"oper_kier", "s"}, {"magazyn", "3"}});
        begin();
        lines({{"A", 1}, {"B", 1}});
        ASSERT_TRUE(save());
        const std::string sale = mv::text("_odnosnik");
        auto reopen = [&](const std::string& work) {
            restart(work);
            ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
        };
        db::areas().close_all();
        zel_test::StationAtQuestion station([&](zel_test::StationAtQuestion& st) {
            reopen(dir + "/asking");
            // The number accepted; the other station makes its document first.
            stand_at_the_number(st);
            int asked = 0;
            auto at_window = [&] {
                ++asked;
                if (platform::term::screen_text().find("Wprowadź nowy numer dokumentu") ==
                    std::string::npos)
                    _exit(7);
                if (asked == 1 && !st.stand()) _exit(7);
            };
            keys()
                .key(term::K_ENTER)  // 1, as proposed
                .action(at_window)
                .key(term::K_ENTER)  // 2, as proposed
                .action(at_window)
                .key(term::K_ENTER);  // 3, as proposed
            const std::string made = made_fw(sale);
            return !platform::alltrim(made).empty() && asked == 2 && keys().pending() == 0 &&
                           platform::alltrim(db::field_text(header(made), "nr_dowodu")) == "3"
                       ? 0
                       : 6;
        });
        ASSERT_TRUE(station.started());
        reopen("");
        ASSERT_TRUE(station.asked());
        keys().key(term::K_ENTER);  // 1, as proposed
        EXPECT_FALSE(platform::alltrim(made_fw(sale)).empty());
        EXPECT_TRUE(station.answer());
        const bool asked = station.asked();
        std::string second;
        if (asked && killed) {
            station.kill_station();
        } else if (asked) {
            const zel_test::ShortLockWait shorter;
            keys().key(term::K_ENTER);  // 2, as proposed
            try {
                second = made_fw(sale);
            } catch (const term::ScriptEnded&) {
                // a lock question that the script does not answer
            }
            EXPECT_TRUE(station.answer());
        }
        const int status = station.finish();
        EXPECT_TRUE(asked);
        reopen("");
        if (killed) {
            // Nothing of the killed station's build is held: the next document goes through.
            keys().key(term::K_ENTER);  // 2, as proposed
            second = made_fw(sale);
        }
        EXPECT_FALSE(platform::alltrim(second).empty())
            << "the other station's build waited for the window";
        // number -> count of its lines, for every document of the kind
        std::map<int, int> made;
        db::WorkArea& n = area("naglowek");
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("naglowek")) {
            n.go_to(r);
            if (db::field_text(n, "dokument") != "Fw ") continue;
            const std::string odn = db::field_text(n, "odnosnik");
            int count = 0;
            for (uint32_t q : live("pozycje")) {
                p.go_to(q);
                if (db::field_text(p, "odnosnik") == odn) ++count;
            }
            EXPECT_TRUE(
                made.emplace(std::stoi(platform::alltrim(db::field_text(n, "nr_dowodu"))), count)
                    .second)
                << "a number made twice";
        }
        if (killed) {
            EXPECT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(made, (std::map<int, int>{{1, 2}, {2, 2}}));
            EXPECT_EQ(kind_counter("Fw "), 2);
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_EQ(made, (std::map<int, int>{{1, 2}, {2, 2}, {3, 2}}));
            EXPECT_EQ(kind_counter("Fw "), 3);
        }
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A station sitting at the number window of the receipt its invoice's save makes holds no table:
// meanwhile another station saves an invoice of other goods without waiting. Both invoices are
// saved (numbers 1 and 2), the receipt is numbered 1.
TEST_F(Driver3bSecondaryReceipt, AStationAtItsReceiptsNumberKeepsNoOtherStationsSaveWaiting) {
    db::areas().close_all();
    zel_test::StationAtQuestion station([&](zel_test::StationAtQuestion& st) {
        return save_standing_at_receipts_number(st, 0) && keys().pending() == 0 ? 0 : 6;
    });
    ASSERT_TRUE(station.started());
    restart();
    ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
    const bool asked = station.asked();
    bool saved = false;
    if (asked) {
        const zel_test::ShortLockWait shorter;
        begin();
        lines({{"A", 1}});
        try {
            saved = save();
        } catch (const term::ScriptEnded&) {
            // a lock question that the script does not answer
        }
    }
    EXPECT_TRUE(station.answer());
    const int status = station.finish();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(saved) << "the other station's save waited for the receipt's number window";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    restart();
    std::map<std::string, std::string> numbers;  // kind and number -> goods of its lines
    db::WorkArea& n = area("naglowek");
    for (uint32_t r : live("naglowek")) {
        n.go_to(r);
        numbers[db::field_text(n, "dokument") + platform::alltrim(db::field_text(n, "numer"))] =
            goods_of(db::field_text(n, "odnosnik"));
    }
    EXPECT_EQ(numbers,
              (std::map<std::string, std::string>{{"Fa 1", "B"}, {"Fa 2", "A"}, {"Par1", "B"}}));
}

// The invoice a station's save made is deleted by another station while the first sits at its
// receipt's number window: the receipt is not made of the deleted invoice, and no header or
// line of a receipt is left behind (the window is shown with nothing held).
TEST_F(Driver3bSecondaryReceipt, AnInvoiceDeletedWhileItsReceiptsNumberIsAskedLeavesNoReceipt) {
    db::areas().close_all();
    zel_test::StationAtQuestion station([&](zel_test::StationAtQuestion& st) {
        // After the number, the message that nothing was made.
        return save_standing_at_receipts_number(st, 1) ? 0 : 6;
    });
    ASSERT_TRUE(station.started());
    const bool asked = station.asked();
    restart();
    ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
    std::string invoice;
    db::WorkArea& n = area("naglowek");
    for (uint32_t r : live("naglowek")) {
        n.go_to(r);
        if (db::field_text(n, "dokument") == "Fa ") invoice = db::field_text(n, "odnosnik");
    }
    bool deleted = false;
    if (asked && !invoice.empty()) {
        std::string why;
        deleted = zel_test::delete_quietly(invoice, why);
        EXPECT_TRUE(deleted) << why;
    }
    EXPECT_TRUE(station.answer());
    const int status = station.finish();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    restart();
    // Every header left and the count of its lines: nothing at all.
    std::map<std::string, int> left;
    db::WorkArea& h = area("naglowek");
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("naglowek")) {
        h.go_to(r);
        left[db::field_text(h, "dokument") + platform::alltrim(db::field_text(h, "nr_dowodu"))] = 0;
    }
    for (uint32_t q : live("pozycje")) {
        p.go_to(q);
        ++left["line of " + platform::alltrim(db::field_text(p, "odnosnik"))];
    }
    EXPECT_EQ(left, (std::map<std::string, int>{}));
    EXPECT_EQ(kind_counter("Par"), 0);
}

// The invoice a station's save made (1 B at 10.00) is edited by another station (B raised to 3)
// after the first agreed its receipt's number and before its build took the locks (where a
// number found taken is asked again with nothing held): the receipt is made of the invoice as it
// then stands, its header's amounts (30.00 and VAT 6.90) agreeing with its lines (3 B).
TEST_F(Driver3bSecondaryReceipt,
       AnInvoiceEditedBeforeTheReceiptsBuildLocksGivesTheReceiptItsNewHeader) {
    db::areas().close_all();
    zel_test::StationAtQuestion station([&](zel_test::StationAtQuestion& st) {
        restart(dir + "/asking");
        if (!db::_open_set("KONTRAHE", "")) _exit(9);
        begin();
        lines({{"B", 1}});
        mv::assign("wtorny_paragon", Value("Par"));
        stand_at_the_number(st);
        keys()
            .key(term::K_ENTER)   // the test-version note
            .key(term::K_ENTER);  // the receipt's number as proposed
        return save() && keys().pending() == 0 ? 0 : 6;
    });
    ASSERT_TRUE(station.started());
    const bool asked = station.asked();
    restart();
    ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
    std::string invoice;
    uint32_t rec = 0;
    db::WorkArea& n = area("naglowek");
    for (uint32_t r : live("naglowek")) {
        n.go_to(r);
        if (db::field_text(n, "dokument") == "Fa ") {
            invoice = db::field_text(n, "odnosnik");
            rec = r;
        }
    }
    bool edited = false;
    if (asked && rec) {
        open_as(3, rec);
        ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        ASSERT_TRUE(sales::load_stored_items());
        change_quantity("B", 3);
        set("sp_reszta", Value(false));
        try {
            edited = sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed"));
        } catch (const term::ScriptEnded&) {
            ADD_FAILURE() << "the edit's save ended on this screen:\n" << term::screen_text();
        }
        state_.reset();
    }
    EXPECT_TRUE(station.answer());
    const int status = station.finish();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(edited);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    restart();
    const std::string receipt = receipt_made();
    ASSERT_FALSE(receipt.empty());
    EXPECT_DOUBLE_EQ(db::field_num(header(invoice), "wartosc"), 30.0);
    EXPECT_DOUBLE_EQ(db::field_num(header(receipt), "wartosc"), 30.0);
    EXPECT_DOUBLE_EQ(db::field_num(header(receipt), "kw_podatku"), 6.9);
    std::vector<std::string> receipt_lines;
    db::WorkArea& p = area("pozycje");
    for (uint32_t q : live("pozycje")) {
        p.go_to(q);
        if (db::field_text(p, "odnosnik") == receipt)
            receipt_lines.push_back(platform::alltrim(db::field_text(p, "material")) + " " +
                                    platform::str(db::field_num(p, "ilosc"), 1, 0));
    }
    EXPECT_EQ(receipt_lines, (std::vector<std::string>{"B 3"}));
}

// The receipt of an advance invoice is made of one advance line per VAT rate of the invoice,
// not of the invoice's own lines; it is handed back, counted, and the pair is marked.
TEST_F(Driver3bSecondaryReceipt, TheReceiptOfAnAdvanceInvoiceGetsItsAdvanceLinesAndIsKept) {
    begin();
    lines({{"A", 2}});
    ASSERT_TRUE(save());
    const std::string sale = mv::text("_odnosnik");
    const size_t headers = live("naglowek").size();
    // The test-version note, the number as proposed, then the advance goods made (yes) and
    // its confirmation.
    for (int k = 0; k < 4; ++k) keys().key(term::K_ENTER);
    Value odn(sale);
    print::drukru(odn, Value("Par"), Value(""), Value(false), Value(true), Value(), Value(1, 1, 0),
                  Value(), Value());
    const std::string receipt = odn.as_str();
    ASSERT_FALSE(platform::alltrim(receipt).empty());
    EXPECT_EQ(live("naglowek").size(), headers + 1);
    db::WorkArea& p = header(receipt);
    EXPECT_EQ(db::field_text(p, "dokument"), "Par");
    EXPECT_EQ(db::field_text(p, "kontrahent"), "     0");
    EXPECT_EQ(platform::alltrim(db::field_text(p, "odn_poprz")), "");
    EXPECT_EQ(platform::alltrim(db::field_text(p, "odn_nast")), "");
    EXPECT_EQ(db::field_num(p, "wtorny"), 1);
    EXPECT_EQ(db::field_num(header(sale), "wtorny"), 2);
    EXPECT_EQ(kind_counter("Par"), 1);
    // One advance line of the invoice's single rate: quantity 1, net 20.00 (2 x 10.00).
    const std::vector<std::string> got = lines_of(receipt);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].substr(0, 5), "    1");
    EXPECT_NE(got[0].find(" 1.0 20.00 "), std::string::npos) << got[0];
    ASSERT_EQ(log_lines(8510).size(), 1u);
    EXPECT_EQ(log_lines(8510)[0],
              "Zapis wtornego, paragonu\"" + receipt + "\"dla dokumentuodn.\"" + sale + "\"");
    EXPECT_EQ(keys().pending(), 0u);
}

// The finance-accounting amounts of a saved invoice split by the goods accounts of its lines;
// a line whose goods have no account stops the split.
TEST_F(Driver3bFollowUp, ASavedInvoiceIsSplitByTheAccountsOfItsGoods) {
    ASSERT_TRUE(db::_open_set("MATKONTA", ""));
    begin();
    lines({{"A", 5}, {"B", 2, 7.5}});
    ASSERT_TRUE(save());
    const std::string sale = mv::text("_odnosnik");
    auto account = [this](const char* mat) {
        add("matkonta", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"rok", Value("2024")},
                         {"klucz", Value(platform::padr(mat, 13) + "  1")},
                         {"konto", Value("700")},
                         {"operacja", Value("s")},
                         {"strona", Value("m")},
                         {"procent", Value(100.0)},
                         {"kod_kwoty", Value(4.0)}});
    };
    account("A");
    Value kwoty = Value::array();
    header(sale);
    EXPECT_FALSE(posting::przygktow("s", kwoty));  // B has no account
    account("B");
    kwoty = Value::array();
    header(sale);
    ASSERT_TRUE(posting::przygktow("s", kwoty));
    double ma = 0;
    for (const Value& row : kwoty.arr()) ma += row.at(3).as_num();
    EXPECT_DOUBLE_EQ(ma, 65.0);
}

// Deposit crates of an invoice raised in an edit (4 to 6, the register with price history):
// the sale's own packaging item holds the value of the quantity it now holds, as the deposit
// document made again from it does. A crate at the net 101.43 with a 23 % rate: 4 are 405.72
// with VAT 93.3156 (93.32), 6 are 608.58 with VAT 139.9734 (139.97). The crates stay off the
// sale's goods totals (the goods line of 1 x 10.00 with VAT 2.30).
TEST_F(Driver3bFollowUp, AnEditRaisingTheDepositCratesRevaluesTheSalesOwnPackagingItem) {
    set("sp_psk_wys", Value(2));
    card("KR", 1, 0, 50,
         {{"grupa", Value("o")}, {"vat_symbol", Value("S")}, {"dok_kauc", Value(true)}});
    lot("KR", 1, 63.9, 50, 1);
    // Crates entered in the packaging window of the document: one new line, or the loaded
    // line changed, as the entry form books it.
    auto book = [&](bool czy_nowe, double ilosc) {
        db::WorkArea& t = area("tymopak");
        packaging::OpAktEd a;
        a.czy_nowe = czy_nowe;
        a.opakowanie = "KR";
        a.mag_opak = 1;
        a.cen_sp = 101.43;
        a.netto = true;
        a.ilosc = ilosc;
        if (!czy_nowe) {
            db::areas().select_area(t.number());
            t.go_top();
            ASSERT_FALSE(t.eof());
            a.old_il = db::field_num(t, "ilosc");
            a.il_pocz = db::field_num(t, "il_pocz");
        }
        uint32_t nr = 0;
        ASSERT_TRUE(packaging::op_akt_ed(a, nullptr, nr));
        t.go_to(nr);
        if (czy_nowe) {
            EXPECT_TRUE(db::field_value(t, "dok_kauc").as_log());
        }
    };
    auto packaging_item = [&](const std::string& odn) {
        std::vector<std::string> out;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != odn || db::field_text(p, "grupa") != "o") continue;
            out.push_back(db::field_text(p, "nr_poz") + " " +
                          platform::str(db::field_num(p, "il_analit"), 4, 1) + " " +
                          platform::str(db::field_num(p, "wart_obl"), 7, 2) + " " +
                          platform::str(db::field_num(p, "wartosc_p"), 7, 2) + " " +
                          platform::str(db::field_num(p, "kw_podatku"), 7, 2));
        }
        return out;
    };
    begin();
    lines({{"A", 1}});
    mv::assign("czy_opak", Value(true));
    ASSERT_TRUE(packaging::zrob_tymopak());
    book(true, 4);
    EXPECT_DOUBLE_EQ(mv::num("psk_ile_ok"), 1);
    keys().key(term::K_ENTER).key(term::K_ENTER);  // the deposit kind and its number
    ASSERT_TRUE(save());
    const std::string sale = mv::text("_odnosnik");
    uint32_t rec = 0;
    for (uint32_t r : live("naglowek")) {
        area("naglowek").go_to(r);
        if (db::field_text(area("naglowek"), "odnosnik") == sale) rec = r;
    }
    ASSERT_NE(rec, 0u);
    EXPECT_EQ(packaging_item(sale),
              (std::vector<std::string>{"    0  4.0  405.72  405.72   93.32"}));
    const std::string deposit = db::field_text(header(sale), "odn_kauc");
    ASSERT_FALSE(platform::alltrim(deposit).empty());
    EXPECT_DOUBLE_EQ(db::field_num(header(deposit), "wartosc"), 405.72);

    // The invoice opened again, its crates raised to 6 and saved.
    state_.reset();
    area("tymczas").table().zap();
    area("tymopak").table().zap();
    open_as(3, rec);
    mv::assign("czy_opak", Value(true));
    ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
    ASSERT_TRUE(sales::load_stored_items());
    EXPECT_DOUBLE_EQ(mv::num("psk_ile_ok"), 1);
    book(false, 6);
    // The deposit document's "made" message, then the note that its kind has no print format.
    keys().key(term::K_ENTER).key(term::K_ENTER);
    try {
        ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed")));
    } catch (const term::ScriptEnded&) {
        FAIL() << "the script ended on this screen:\n" << term::screen_text();
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_FALSE(journal_left());
    EXPECT_EQ(packaging_item(sale),
              (std::vector<std::string>{"    0  6.0  608.58  608.58  139.97"}));
    EXPECT_EQ(db::field_text(header(sale), "odn_kauc"), deposit);
    EXPECT_DOUBLE_EQ(db::field_num(header(sale), "wartosc"), 10.0);
    EXPECT_DOUBLE_EQ(db::field_num(header(sale), "kw_podatku"), 2.3);
    EXPECT_EQ(packaging_item(deposit),
              (std::vector<std::string>{"    1  6.0  608.58  608.58  139.97"}));
    EXPECT_DOUBLE_EQ(db::field_num(header(deposit), "wartosc"), 608.58);
    EXPECT_DOUBLE_EQ(db::field_num(header(deposit), "kw_podatku"), 139.97);
    // The crates leave stock with the saves, 6 in all.
    EXPECT_DOUBLE_EQ(on_hand("KR"), 44);
}

}  // namespace

namespace {

// Deposit crates KR (a card flagged for the deposit document) sold on an invoice and raised
// in an edit, as the packaging window of the document books them.
class Driver3bDepositCrates : public Driver3bFollowUp {
  protected:
    void SetUp() override {
        Driver3bFollowUp::SetUp();
        set("sp_psk_wys", Value(2));
        // Another document under edit holds 3 of the crates.
        card_rec_ = card("KR", 1, 0, 50,
                         {{"grupa", Value("o")},
                          {"vat_symbol", Value("S")},
                          {"dok_kauc", Value(true)},
                          {"zdjety", Value(3.0)}});
    }
    void book(bool czy_nowe, double ilosc, const char* code = "KR", double cen_sp = 101.43,
              bool deposit = true) {
        db::WorkArea& t = area("tymopak");
        packaging::OpAktEd a;
        a.czy_nowe = czy_nowe;
        a.opakowanie = code;
        a.mag_opak = 1;
        a.cen_sp = cen_sp;
        a.netto = true;
        a.ilosc = ilosc;
        if (!czy_nowe) {
            db::areas().select_area(t.number());
            t.go_top();
            ASSERT_FALSE(t.eof());
            a.old_il = db::field_num(t, "ilosc");
            a.il_pocz = db::field_num(t, "il_pocz");
        }
        uint32_t nr = 0;
        ASSERT_TRUE(packaging::op_akt_ed(a, nullptr, nr));
        t.go_to(nr);
        EXPECT_EQ(db::field_value(t, "dok_kauc").as_log(), deposit);
    }
    // The packaging items of a document: "nr_poz il_analit wart_obl wartosc_p kw_podatku
    // dok_kauc", sorted.
    std::vector<std::string> packaging_items(const std::string& odn) {
        std::vector<std::string> out;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != odn || db::field_text(p, "grupa") != "o") continue;
            out.push_back(db::field_text(p, "nr_poz") + " " +
                          platform::str(db::field_num(p, "il_analit"), 4, 1) + " " +
                          platform::str(db::field_num(p, "wart_obl"), 7, 2) + " " +
                          platform::str(db::field_num(p, "wartosc_p"), 7, 2) + " " +
                          platform::str(db::field_num(p, "kw_podatku"), 7, 2) + " " +
                          (db::field_value(p, "dok_kauc").as_log() ? "T" : "N"));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    double held() {
        db::WorkArea& s = area("stan_mag");
        s.go_to(card_rec_);
        return db::field_num(s, "zdjety");
    }
    // A new invoice of one goods line and 4 crates, saved; its header record.
    uint32_t sell_four() {
        begin();
        lines({{"A", 1}});
        mv::assign("czy_opak", Value(true));
        EXPECT_TRUE(packaging::zrob_tymopak());
        book(true, 4);
        keys().key(term::K_ENTER).key(term::K_ENTER);  // the deposit kind and its number
        EXPECT_TRUE(save());
        sale_ = mv::text("_odnosnik");
        for (uint32_t r : live("naglowek")) {
            area("naglowek").go_to(r);
            if (db::field_text(area("naglowek"), "odnosnik") == sale_) return r;
        }
        return 0;
    }
    // The invoice opened for an edit with its crates loaded.
    void reopen(uint32_t rec) {
        state_.reset();
        area("tymczas").table().zap();
        area("tymopak").table().zap();
        open_as(3, rec);
        mv::assign("czy_opak", Value(true));
        ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        ASSERT_TRUE(sales::load_stored_items());
    }
    bool save_edit() {
        keys().key(term::K_ENTER).key(term::K_ENTER);
        try {
            return sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed"));
        } catch (const term::ScriptEnded&) {
            ADD_FAILURE() << "the script ended on this screen:\n" << term::screen_text();
            return false;
        }
    }
    uint32_t card_rec_ = 0;
    std::string sale_;
};

// A cash invoice of 1 A (12.30) with 4 deposit crates KR at 101.43 net (124.76 gross each,
// 499.04: the deposit document's 405.72 and VAT 93.32) and 2 crates KN at 1.00 net that are no
// deposit packaging (1.23 each, 2.46; the branch keeps no packaging balances, so they reach none
// and are paid for): the change window asks the customer for 12.30 + 499.04 + 2.46 = 513.80, and
// of the 600.00 handed over the invoice keeps only its own 12.30 as paid: the deposit document
// takes its own. (Where the balances are kept, the KN go onto the balance unpaid: the follow-up's
// table of cases.)
TEST_F(Driver3bDepositCrates, TheChangeWindowAsksForTheSaleAndItsDepositDocumentOnly) {
    lot("KR", 1, 63.9, 50, 1);
    card("KN", 1, 0, 50, {{"grupa", Value("o")}, {"vat_symbol", Value("S")}});
    lot("KN", 1, 0.5, 50, 1);
    set("sp_reszta", Value(true));
    begin();
    lines({{"A", 1}});
    mv::assign("nSeryjny", Value(0));
    mv::assign("bylo_f10", Value(true));
    mv::assign("czy_opak", Value(true));
    state_->declare("kw_zaplaty", Value(0));
    ASSERT_TRUE(packaging::zrob_tymopak());
    book(true, 4);
    book(true, 2, "KN", 1.0, false);
    ScreenShot shot;
    keys()
        .action(shot.take())
        .type("600")
        .key(term::K_ENTER)
        .key(term::K_ENTER)  // the amount handed over, the change
        .key(term::K_ENTER)
        .key(term::K_ENTER)   // the deposit kind and its number
        .key(term::K_ENTER)   // the deposit document's "made" message
        .key(term::K_ENTER);  // the note that its kind has no print format
    try {
        ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), Value()));
    } catch (const term::ScriptEnded&) {
        FAIL() << "the script ended on this screen:\n" << term::screen_text();
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shot.text.find("Do zapłaty: " + platform::str(513.80, 18, 2)), std::string::npos)
        << shot.text;
    EXPECT_DOUBLE_EQ(mv::num("kw_zaplaty"), 12.30);
    const std::string deposit = db::field_text(header(mv::text("_odnosnik")), "odn_kauc");
    ASSERT_FALSE(platform::alltrim(deposit).empty());
    EXPECT_DOUBLE_EQ(db::field_num(header(deposit), "wartosc"), 405.72);
}

// Deposit crates are never held while the invoice is edited, so neither save gives anything
// back: the 3 crates held by the other document stay held through the new invoice of 4, the
// edit raising them to 6 and its save.
TEST_F(Driver3bDepositCrates, TheSavesOfADepositLineLeaveTheQuantityHeldByOthers) {
    lot("KR", 1, 63.9, 50, 1);
    const uint32_t rec = sell_four();
    ASSERT_NE(rec, 0u);
    EXPECT_DOUBLE_EQ(held(), 3);
    EXPECT_DOUBLE_EQ(on_hand("KR"), 46);
    reopen(rec);
    book(false, 6);
    EXPECT_DOUBLE_EQ(held(), 3);
    ASSERT_TRUE(save_edit());
    EXPECT_FALSE(journal_left());
    EXPECT_DOUBLE_EQ(held(), 3);
    EXPECT_DOUBLE_EQ(on_hand("KR"), 44);
}

// The crates raised from 4 to 6 in an edit when the first lot (at 63.90) held only the 4
// sold: the 2 more come from the lot at 70.00 as an item of their own, which is deposit
// packaging like the first and goes on the deposit document made again. At the sale price
// 101.43 net with 23 %: 4 are 405.72 with VAT 93.3156 (93.32), 2 are 202.86 with VAT 46.6578
// (46.66); the deposit document is worth 608.58.
TEST_F(Driver3bDepositCrates, ExtraCratesFromASecondLotGoOnTheDepositDocument) {
    lot("KR", 1, 63.9, 4, 1);
    lot("KR", 1, 70.0, 50, 2);
    const uint32_t rec = sell_four();
    ASSERT_NE(rec, 0u);
    const std::string deposit = db::field_text(header(sale_), "odn_kauc");
    ASSERT_FALSE(platform::alltrim(deposit).empty());
    reopen(rec);
    book(false, 6);
    ASSERT_TRUE(save_edit());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(packaging_items(sale_),
              (std::vector<std::string>{"    0  2.0  202.86  202.86   46.66 T",
                                        "    0  4.0  405.72  405.72   93.32 T"}));
    EXPECT_EQ(db::field_text(header(sale_), "odn_kauc"), deposit);
    EXPECT_EQ(packaging_items(deposit),
              (std::vector<std::string>{"    1  4.0  405.72  405.72   93.32 T",
                                        "    2  2.0  202.86  202.86   46.66 T"}));
    EXPECT_DOUBLE_EQ(db::field_num(header(deposit), "wartosc"), 608.58);
    EXPECT_EQ(lot_quantities("KR"), (std::vector<double>{0, 48}));
    EXPECT_DOUBLE_EQ(on_hand("KR"), 44);
    EXPECT_DOUBLE_EQ(held(), 3);
}

// A crate line added as a new line while the invoice is edited goes on the deposit document
// like the crates sold with it: counted, held nowhere while edited, written as a deposit item
// and taken onto the deposit document made again. Crates KR2 at 20.00 net, 3 of them: 60.00
// with VAT 13.80 (23 %); the deposit document then holds 405.72 + 60.00 = 465.72 net with VAT
// 93.32 + 13.80 = 107.12.
TEST_F(Driver3bDepositCrates, ACrateLineAddedInAnEditGoesOnTheDepositDocument) {
    lot("KR", 1, 63.9, 50, 1);
    const uint32_t kr2 =
        card("KR2", 1, 0, 20,
             {{"grupa", Value("o")}, {"vat_symbol", Value("S")}, {"dok_kauc", Value(true)}});
    lot("KR2", 1, 8.0, 20, 1);
    const uint32_t rec = sell_four();
    ASSERT_NE(rec, 0u);
    const std::string deposit = db::field_text(header(sale_), "odn_kauc");
    ASSERT_FALSE(platform::alltrim(deposit).empty());
    reopen(rec);
    EXPECT_DOUBLE_EQ(mv::num("psk_ile_ok"), 1);
    book(true, 3, "KR2", 20.0);
    EXPECT_DOUBLE_EQ(mv::num("psk_ile_ok"), 2);
    db::WorkArea& s = area("stan_mag");
    s.go_to(kr2);
    EXPECT_DOUBLE_EQ(db::field_num(s, "zdjety"), 0);  // nothing held for a deposit line
    ASSERT_TRUE(save_edit());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_FALSE(journal_left());
    // "material nr_poz il_analit wart_obl kw_podatku dok_kauc", sorted.
    auto items = [this](const std::string& odn) {
        std::vector<std::string> out;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != odn || db::field_text(p, "grupa") != "o") continue;
            out.push_back(platform::rtrim(db::field_text(p, "material")) + " " +
                          db::field_text(p, "nr_poz") + " " +
                          platform::str(db::field_num(p, "il_analit"), 4, 1) + " " +
                          platform::str(db::field_num(p, "wart_obl"), 7, 2) + " " +
                          platform::str(db::field_num(p, "kw_podatku"), 7, 2) + " " +
                          (db::field_value(p, "dok_kauc").as_log() ? "T" : "N"));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(items(sale_), (std::vector<std::string>{"KR     0  4.0  405.72   93.32 T",
                                                      "KR2     0  3.0   60.00   13.80 T"}));
    EXPECT_EQ(db::field_text(header(sale_), "odn_kauc"), deposit);
    EXPECT_EQ(items(deposit), (std::vector<std::string>{"KR     1  4.0  405.72   93.32 T",
                                                        "KR2     2  3.0   60.00   13.80 T"}));
    EXPECT_DOUBLE_EQ(db::field_num(header(deposit), "wartosc"), 465.72);
    EXPECT_DOUBLE_EQ(db::field_num(header(deposit), "kw_podatku"), 107.12);
    // The new crates leave stock with the save, and nothing stays held.
    EXPECT_DOUBLE_EQ(on_hand("KR2"), 17);
    s.go_to(kr2);
    EXPECT_DOUBLE_EQ(db::field_num(s, "zdjety"), 0);
    EXPECT_EQ(lot_quantities("KR2"), (std::vector<double>{17}));
}

}  // namespace

// An invoice of 7 of C (lots of 3 and then 4 at 2.00) saved with its receipt, returned twice,
// each return of the invoice or of the receipt (whose goods went with the invoice): a return of
// 2 gives the newer lot its 2; the second, of 3, gives back only what the first left of the
// invoice's shares: the newer lot its other 2, the older 1.
TEST_F(Driver3bSecondaryReceipt, ASecondReturnOfTheInvoiceOrItsReceiptGivesBackWhatTheFirstLeft) {
    const std::pair<bool, bool> cases[] = {{false, true}, {true, false}, {true, true}};
    for (const auto& [first_of_receipt, second_of_receipt] : cases) {
        SCOPED_TRACE(std::to_string(first_of_receipt) + std::to_string(second_of_receipt));
        TearDown();
        SetUp();
        std::string sale, receipt;
        ASSERT_NO_FATAL_FAILURE(save_invoice_of_two_lots_with_receipt(sale, receipt));
        ASSERT_EQ(lot_quantities("C"), (std::vector<double>{0, 0}));
        for (const auto& [of, back] : {std::pair{first_of_receipt ? receipt : sale, 2.0},
                                       std::pair{second_of_receipt ? receipt : sale, 3.0}}) {
            ASSERT_NO_FATAL_FAILURE(save_return_of_c(of, back)) << of;
        }
        EXPECT_EQ(lot_quantities("C"), (std::vector<double>{1, 4}));
        EXPECT_EQ(card_quantity("C"), 5);
        EXPECT_FALSE(journal_left());
    }
}

// An invoice of 7 of C (lots of 3 and then 4 at 2.00) saved with its receipt, the receipt (whose
// goods went with the invoice) returned by 2, given to the newer lot: the invoice holds 3 of the
// older lot and 2 of the newer. Deleted while the return stands it is refused; saved with 4 it
// gives back only what it holds, the newer lot's 2 and then 1 of the older; saved below what the
// return took back it is refused. A refusal leaves the lots, the card and the invoice as they were.
TEST_F(Driver3bSecondaryReceipt, AnInvoiceWhoseReceiptWasReturnedGivesBackOnlyWhatItHolds) {
    struct Case {
        const char* what;
        double saved_with;  // 0: deleted
        bool done;
        std::vector<double> lots;
        double card;
    } cases[] = {
        {"deleted", 0, false, {0, 2}, 2},
        {"saved with 4", 4, true, {1, 4}, 5},
        {"saved with 1", 1, false, {0, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::string sale, receipt;
        ASSERT_NO_FATAL_FAILURE(save_invoice_of_two_lots_with_receipt(sale, receipt));
        ASSERT_NO_FATAL_FAILURE(save_return_of_c(receipt, 2));
        area("tymczas").table().zap();
        ASSERT_EQ(lot_quantities("C"), (std::vector<double>{0, 2}));
        bool done = false;
        if (c.saved_with == 0) {
            std::string why;
            done = zel_test::delete_quietly(sale, why);
            if (!done) {
                EXPECT_EQ(why, "niesk.- ma korekty - zwroty");
            }
        } else {
            open_as(3, header(sale).recno());
            ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
            ASSERT_TRUE(sales::load_stored_items());
            change_quantity("C", c.saved_with);
            done = sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed"));
            state_.reset();
            area("tymczas").table().zap();
        }
        EXPECT_EQ(done, c.done);
        EXPECT_NO_THROW(header(sale));
        EXPECT_EQ(lot_quantities("C"), c.lots);
        EXPECT_EQ(card_quantity("C"), c.card);
        EXPECT_FALSE(journal_left());
    }
}

#include "groups_fixture.h"
#include "platform/fs/files.h"
#include "platform/text/polish.h"
#include "platform/toolkit/print_dev.h"

namespace {

using namespace groups_testing;
namespace term = platform::term;

class AccountGenerators : public GroupsTest {
  protected:
    void SetUp() override {
        GroupsTest::SetUp();
        add_group(0, "Napoje");
        add_group(1, "Chemia");
        add_card("A", 1);
        add_card("A", 12);
        ASSERT_TRUE(db::_open_set("FK_KONTA", "S"));
        append("fk_konta", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"rok", Value("2024")},
                            {"konto", Value("701")}});
        db::_close_set("FK_KONTA");
        ASSERT_TRUE(
            db::_open_set("KONTRAHE | GRUPY | GRKONTA | MATGRUPY | FK_STAT | FK_KONTA | FK_OBR"))
            << db::last_table_error();
        db::_close_set("KONTRAHE");
    }
    // The account form (account 701, the rest as offered), F10, consent, no report device.
    void run_keys() {
        keys().key(term::K_CTRL_Y).type("701").key(term::K_ENTER);
        for (int i = 0; i < 4; ++i) keys().key(term::K_ENTER);
        keys().key(term::K_F10).key('T').key(term::K_ESC);
        keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    }
    // GRKONTA on the live row of 2024 of the group.
    void go_account(const std::string& grupa) {
        db::WorkArea& k = area("grkonta");
        for (k.go_top(); !k.eof(); k.skip())
            if (!k.table().deleted() && db::field_text(k, "klucz") == platform::padr(grupa, 29) &&
                db::field_text(k, "rok") == "2024")
                return;
        ADD_FAILURE() << "no account of " << grupa;
    }
    std::vector<std::string> rows(const char* table) {
        std::vector<std::string> out;
        for (const std::string& k : column(table, "klucz", "konto", platform::padr("701", 14)))
            out.push_back(platform::rtrim(k));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(AccountGenerators, AGroupAccountIsGivenOnceAndRemoved) {
    run_keys();
    goods::kongrgen();
    EXPECT_EQ(rows("grkonta"), (std::vector<std::string>{nr(0), nr(1)}));
    run_keys();
    goods::kongrgen();  // already there: nothing doubled
    EXPECT_EQ(rows("grkonta").size(), 2u);
    run_keys();
    goods::kongrgen(Value(true));
    EXPECT_TRUE(rows("grkonta").empty());
    expect_tags_agree("grkonta");
}

TEST_F(AccountGenerators, AGoodsAccountPerCard) {
    ASSERT_TRUE(db::_open_set("JM", "S"));
    ASSERT_TRUE(db::_open_set(
        "WALUTY | KONTRAHE | GRUPY | MATGRUPY | MATKONTA | RYCZ_STA | FK_STAT | FK_KONTA | FK_OBR"))
        << db::last_table_error();
    db::_close_set("WALUTY");
    run_keys();
    goods::kontagen();
    EXPECT_EQ(rows("matkonta"),
              (std::vector<std::string>{padr_code("A") + "  1", padr_code("A") + " 12"}));
}

// The run to a report file: the account form (account 701, the rest as offered), F10, consent,
// the file. The report's lines, in the program's display form.
std::vector<std::string> report_lines(const std::string& path) {
    return platform::fs::file2array(path);
}
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}
// A footer line: the text and the count in 6 characters.
std::string counted(const char* text, double n) {
    return platform::text::_p(text) + platform::str(n, 6, 0);
}

// An assignment is matched by year, group, account, operation and amount kind: a row that
// differs only in side and percent counts as given and stays as it is; a removal takes it; a row
// of another year is never touched. The report names each group with its outcome and counts.
TEST_F(AccountGenerators, TheMatchLeavesSideAndPercentOutAndTheReportCounts) {
    // Deleted rows hidden, as the program runs.
    struct DeletedHidden {
        bool before = db::set_deleted(true);
        ~DeletedHidden() { db::set_deleted(before); }
    } hidden;
    set("p_graf", Value(false));
    platform::tk::set_report_folder(dir);
    add_account("grkonta", nr(1), "701", "s", 1, "2024", "w", 50);  // Chemia: other side, percent
    add_account("grkonta", nr(0), "701", "s", 1, "2023");           // Napoje: another year
    auto run_to = [&](const char* file, bool del) {
        keys().key(term::K_CTRL_Y).type("701").key(term::K_ENTER);
        for (int i = 0; i < 4; ++i) keys().key(term::K_ENTER);
        keys().key(term::K_F10).key('T');
        keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type(file).key(term::K_ENTER);
        keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
        goods::kongrgen(Value(del));
        EXPECT_EQ(keys().pending(), 0u);
        return report_lines(dir + "/" + file);
    };
    const std::vector<std::string> given = run_to("dop.txt", false);
    // Napoje got its row of 2024; Chemia's row is unchanged.
    std::vector<std::string> rows2024;
    for (const std::string& k : column("grkonta", "klucz", "rok", "2024")) rows2024.push_back(k);
    std::sort(rows2024.begin(), rows2024.end());
    EXPECT_EQ(rows2024, (std::vector<std::string>{platform::padr(nr(0), 29), platform::padr(nr(1), 29)}));
    EXPECT_EQ(column("grkonta", "strona", "klucz", platform::padr(nr(1), 29)),
              std::vector<std::string>{"w"});
    go_account(nr(1));
    EXPECT_EQ(db::field_num(area("grkonta"), "procent"), 50);
    using platform::text::_p;
    auto has = [](const std::vector<std::string>& lines, const std::string& l) {
        return std::find(lines.begin(), lines.end(), l) != lines.end();
    };
    // Groups by name: Chemia first.
    const std::string chemia_given = "|      1 | Chemia               | " +
                                     platform::padr(_p("nieprzypisane - przypisanie jux` istnieje"), 41) + "|";
    const std::string napoje_given =
        "|      2 | Napoje               | " + platform::padr("konto przypisane", 41) + "|";
    EXPECT_TRUE(has(given, chemia_given)) << joined(given);
    EXPECT_TRUE(has(given, napoje_given));
    EXPECT_EQ(chemia_given.size(), 76u);
    EXPECT_TRUE(has(given, counted("Liczba grup, do kto`rych przypisano konto:         ", 1)));
    EXPECT_TRUE(has(given, counted("bo byl`o przypisane wczes`niej:                     ", 1)));
    EXPECT_TRUE(has(given, counted("z powodu nieudanego zapisu na dysk:               ", 0)));
    EXPECT_TRUE(has(given, "/" + std::string(8, '-') + "-" + std::string(22, '-') + "-" +
                               std::string(42, '-') + "\\"));

    const std::vector<std::string> removed = run_to("usu.txt", true);
    EXPECT_TRUE(column("grkonta", "klucz", "rok", "2024").empty());
    EXPECT_EQ(column("grkonta", "klucz", "rok", "2023"),
              std::vector<std::string>{platform::padr(nr(0), 29)});
    EXPECT_TRUE(has(removed, "|      1 | Chemia               | " +
                                 platform::padr(_p("konto usunie`te"), 41) + "|"));
    EXPECT_TRUE(has(removed, counted("Liczba grup, z kto`rych usunie`to konto: ", 2)));
    EXPECT_TRUE(has(removed, counted("bo nie byl`o przypisania:               ", 0)));
    // Nothing left to remove: counted as having no assignment.
    const std::vector<std::string> none = run_to("usu2.txt", true);
    EXPECT_TRUE(has(none, "|      2 | Napoje               | " +
                              platform::padr(_p("nie usunie`te - brak przypisania"), 41) + "|"));
    EXPECT_TRUE(has(none, counted("bo nie byl`o przypisania:               ", 2))) << joined(none);
    expect_tags_agree("grkonta");
}

// Goods cards in the register without price history: one row per goods item, warehouse and
// purchase price; a removal takes only the rows of the cards chosen. STAN_MAG comes back on the
// caller's order and record.
TEST_F(AccountGenerators, GoodsRowsPerPurchasePriceWithoutPriceHistory) {
    set("sp_ceny", Value(true));
    set("p_graf", Value(false));
    platform::tk::set_report_folder(dir);
    add_card("B", 1, 2.5);
    add_card("B", 1, 3);
    ASSERT_TRUE(db::_open_set("JM", "S"));
    db::WorkArea& s = area("stan_mag");
    s.set_order(1);
    s.go_to(2);
    keys().key(term::K_CTRL_Y).type("701").key(term::K_ENTER);
    for (int i = 0; i < 4; ++i) keys().key(term::K_ENTER);
    keys().key(term::K_F10).key('T');
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type("tow.txt").key(term::K_ENTER);
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    goods::kontagen();
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::string> keys_made = rows("matkonta");
    EXPECT_EQ(keys_made, (std::vector<std::string>{
                             padr_code("A") + "  1" + platform::str(0, 13, 2),
                             padr_code("A") + " 12" + platform::str(0, 13, 2),
                             padr_code("B") + "  1" + platform::str(2.5, 13, 2),
                             padr_code("B") + "  1" + platform::str(3, 13, 2)}));
    EXPECT_EQ(s.order_number(), 1);
    EXPECT_EQ(s.recno(), 2u);
    const std::vector<std::string> lines = report_lines(dir + "/tow.txt");
    // After the running number: code, warehouse, price, status.
    const std::string b25 = " | " + padr_code("B") + " | " + platform::str(1, 7, 0) + " | " +
                            platform::str(2.5, 13, 2) + " | " +
                            platform::padr("konto przypisane", 41) + "|";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.size() == 95 && l[0] == '|' && l.substr(8) == b25;
    })) << joined(lines);
}

// Without a range and marks the run asks first, naming all the groups; with a whole range (from
// and to) it runs without asking.
TEST_F(AccountGenerators, TheQuestionOnlyWithoutARange) {
    app_testing::ScreenShot asked;
    keys().key(term::K_CTRL_Y).type("701").key(term::K_ENTER);
    for (int i = 0; i < 4; ++i) keys().key(term::K_ENTER);
    keys().key(term::K_F10).action(asked.take()).key('N');
    keys().key(term::K_ESC);  // the generator's screen, back after the refused run
    goods::kongrgen();
    EXPECT_NE(asked.text.find("Czy przypisać konto do wszystkich grup ?"), std::string::npos)
        << asked.text;
    EXPECT_NE(asked.text.find("Spowoduje to przypisanie konta do wszystkich grup !"),
              std::string::npos);
    EXPECT_TRUE(rows("grkonta").empty());  // no: nothing given
    EXPECT_EQ(keys().pending(), 0u);

    keys().key(term::K_CTRL_Y).type("701").key(term::K_ENTER);
    for (int i = 0; i < 4; ++i) keys().key(term::K_ENTER);
    keys().key(term::K_F4).type("A").key(term::K_ENTER).type("Z").key(term::K_ENTER);
    keys().key(term::K_F10).key(term::K_ESC);  // no question; no report device
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    goods::kongrgen();
    EXPECT_EQ(rows("grkonta"), (std::vector<std::string>{nr(0), nr(1)}));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(AccountGenerators, OnlyWithFullAccounting) {
    set("_wrk_fk", Value(false));
    app_testing::ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    goods::kongrgen();
    EXPECT_NE(shot.text.find("prowadzących pełną księgowość !"), std::string::npos);
}

}  // namespace

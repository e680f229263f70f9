// The linked cartons and foils of the document under edit and of the stored document: entries
// that follow the line's quantity, their packaging counts and totals, deleting a line's
// entries, loading a stored document's items into entries, and what the printout reads.
#include <gtest/gtest.h>

#include <set>

#include "packaging/hooks.h"
#include "packaging/links/links.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/params.h"
#include "print/engine/engine.h"
#include "stock/journal/journal.h"
#include "tests/packaging/links/links_fixture.h"
#include "tests/stock/stock_fixture.h"

using namespace platform;
using namespace platform::term;

namespace {

class Link3LinkedPackaging : public links_testing::LinksOn<stock_testing::StockTest> {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        ASSERT_TRUE(db::_open_set("OPAKOW|DOKUMENT", ""));
        db::set_deleted(true);  // as the program runs
        work_table("TYMCZAS", "tymczas");
        work_table("TYMOPAK", "tymopak");
        card("KARTON", 1, 0, 0,
             {{"grupa", Value("o")}, {"rodz_opak", Value("K")}, {"waga_net", Value(0.5)}});
        card("FOLIA", 1, 0, 0,
             {{"grupa", Value("o")}, {"rodz_opak", Value("F")}, {"waga_net", Value(0.02)}});
    }
    void carton_foil(const char* mat, int mag, const char* opak, double ilosc) {
        link_record(
            {.material = mat, .typ = "T", .opakowanie = opak, .ilosc = ilosc, .mag_mat = mag});
    }
    uint32_t line(const char* mat, int mag, double ilosc) {
        return add("tymczas",
                   {{"material", Value(mat)}, {"magazyn", Value(mag)}, {"ilosc", Value(ilosc)}});
    }
    // The entries written as the save writes them: into a journal begun for the document.
    void entries_into_journal(const char* odn) {
        if (!db::areas().find("naglowek")) {
            ASSERT_TRUE(db::_open_set("NAGLOWEK", ""));
        }
        ASSERT_TRUE(stock::zaloz_trans(Value(false)));
        ASSERT_TRUE(packaging::pelu2poz(odn));
    }
    // Entries of a line: kind -> {quantity, packaging count}.
    std::map<std::string, std::pair<double, double>> entries(uint32_t rec) {
        std::map<std::string, std::pair<double, double>> out;
        db::WorkArea& t = area("tymopak");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (t.table().deleted() || db::field_num(t, "rek_glowny") != rec) continue;
            out[db::field_text(t, "rodz_opak")] = {db::field_num(t, "ilosc"),
                                                   db::field_num(t, "pelu_ilop")};
        }
        return out;
    }
    stock_testing::ScreenShot shot;
};

TEST_F(Link3LinkedPackaging, EntriesFollowTheLineQuantity) {
    carton_foil("SER", 1, "KARTON", 0.25);
    carton_foil("SER", 1, "FOLIA", 0.1);
    carton_foil("MLEKO", 1, "FOLIA", 1);
    const uint32_t r = line("SER", 1, 10);
    area("tymczas").go_to(r);
    ASSERT_TRUE(packaging::pelu_op_zdj(0, 10));
    auto e = entries(r);
    EXPECT_DOUBLE_EQ(e["K"].first, 2.5);
    EXPECT_DOUBLE_EQ(e["K"].second, 2.5);
    EXPECT_DOUBLE_EQ(e["F"].first, 1);
    EXPECT_DOUBLE_EQ(e["F"].second, 0);
    double k, f, o;
    packaging::sum_tymop(k, f, o);
    EXPECT_DOUBLE_EQ(k, 2.5);
    EXPECT_DOUBLE_EQ(f, 1);
    EXPECT_DOUBLE_EQ(o, 2.5);
    area("tymczas").go_to(r);
    ASSERT_TRUE(packaging::pelu_op_zdj(10, 14));
    e = entries(r);
    EXPECT_DOUBLE_EQ(e["K"].first, 3.5);
    EXPECT_NEAR(e["F"].first, 1.4, 1e-9);
    // Lowering is refused with its message; the entries stay.
    area("tymczas").go_to(r);
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_FALSE(packaging::pelu_op_zdj(14, 8));
    EXPECT_NE(shot.text.find("Próba zapisu ujemnej ilości opakowań!"), std::string::npos)
        << shot.text;
    EXPECT_DOUBLE_EQ(entries(r)["K"].first, 3.5);
    // A second line keeps its own entries when the first is deleted.
    const uint32_t r2 = line("MLEKO", 1, 3);
    area("tymczas").go_to(r2);
    ASSERT_TRUE(packaging::pelu_op_zdj(0, 3));
    // The window's sums run over the entries of every line: cartons 3.5 + 3 x 0.125 (kept
    // to its third decimal), foils 1.4 + 3 x 1.
    carton_foil("KEFIR", 1, "KARTON", 0.125);
    const uint32_t r3 = line("KEFIR", 1, 3);
    area("tymczas").go_to(r3);
    ASSERT_TRUE(packaging::pelu_op_zdj(0, 3));
    EXPECT_DOUBLE_EQ(entries(r3)["K"].first, 0.375);
    packaging::sum_tymop(k, f, o);
    EXPECT_DOUBLE_EQ(k, 3.875);
    EXPECT_NEAR(f, 4.4, 1e-9);
    area("tymczas").go_to(r);
    packaging::pelu_op_del();
    EXPECT_TRUE(entries(r).empty());
    e = entries(r2);
    EXPECT_DOUBLE_EQ(e["F"].first, 3);
    EXPECT_DOUBLE_EQ(e["F"].second, 0);  // one entry: count 0
}

// The carton link of a line is sought at the price that names the goods card: with price
// history every card and link carries 0.00, whatever lot price the line holds (2.50); without
// it the line's own purchase price. The line of 10 with a link of 0.25 cartons gets 2.5, the
// link at the other price is never taken.
TEST_F(Link3LinkedPackaging, TheLinkIsSoughtAtThePriceOfTheRegister) {
    struct Case {
        bool sp_ceny;
        double link_at, other_at;
    } cases[] = {{false, 0, 2.5}, {true, 2.5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sp_ceny);
        set("sp_ceny", Value(c.sp_ceny));
        const std::string mat = c.sp_ceny ? "SER1" : "SER2";
        for (auto [cena, opak, ilosc] :
             {std::tuple{c.link_at, "KARTON", 0.25}, std::tuple{c.other_at, "FOLIA", 1.0}})
            add("opakow", {{"zaklad", Value("1")},
                           {"material", Value(mat)},
                           {"mag_mat", Value(1)},
                           {"cen_mat", Value(cena, 13, 2)},
                           {"typ", Value("T")},
                           {"opakowanie", Value(opak)},
                           {"mag_opak", Value(1)},
                           {"ilosc", Value(ilosc)},
                           {"nr_pow", Value("  1")}});
        const uint32_t r = add("tymczas", {{"material", Value(mat)},
                                           {"magazyn", Value(1)},
                                           {"cena", Value(2.5, 13, 2)},
                                           {"ilosc", Value(10)}});
        area("tymczas").go_to(r);
        ASSERT_TRUE(packaging::pelu_op_zdj(0, 10));
        const auto e = entries(r);
        ASSERT_EQ(e.size(), 1u);
        EXPECT_DOUBLE_EQ(e.at("K").first, 2.5);
    }
}

TEST_F(Link3LinkedPackaging, AZeroCartonCountsTheFoils) {
    carton_foil("SER", 1, "KARTON", 0);
    carton_foil("SER", 1, "FOLIA", 0.5);
    const uint32_t r = line("SER", 1, 4);
    area("tymczas").go_to(r);
    ASSERT_TRUE(packaging::pelu_op_zdj(0, 4));
    auto e = entries(r);
    EXPECT_DOUBLE_EQ(e["K"].second, 2);
    EXPECT_DOUBLE_EQ(e["F"].second, 0);
}

TEST_F(Link3LinkedPackaging, AStoredDocumentsItemsBecomeEntries) {
    auto item = [&](const char* nr, const char* mat, double ilosc, const char* pow = "",
                    const char* kind = " ") {
        return add("pozycje", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"odnosnik", Value("A00001")},
                               {"nr_poz", Value(nr)},
                               {"nr_poz_pow", Value(pow)},
                               {"material", Value(mat)},
                               {"magazyn", Value(1)},
                               {"ilosc", Value(ilosc)},
                               {"rodz_opak", Value(kind)}});
    };
    item("    1", "SER", 10);
    item("    2", "MLEKO", 5);
    item("    0", "KARTON", 3, "    2", "K");
    item("    0", "FOLIA", 2, "    2", "F");
    item("    0", "SKRZYNKA", 1);  // returnable packaging: not linked
    ASSERT_TRUE(packaging::pelu2tym("A00001"));
    auto e = entries(2);
    EXPECT_DOUBLE_EQ(e["K"].first, 3);
    EXPECT_DOUBLE_EQ(e["K"].second, 3);
    EXPECT_DOUBLE_EQ(e["F"].second, 0);
    EXPECT_TRUE(entries(1).empty());
    // What the printout reads of the stored document.
    double kart = -1, folii = -1;
    packaging::t_waga_opak("A00001", kart, folii);
    EXPECT_DOUBLE_EQ(kart, 1.5);
    EXPECT_DOUBLE_EQ(folii, 0.04);
    EXPECT_EQ(packaging::pelu_ilepoz("A00001"), 2);
    EXPECT_EQ(packaging::pelu_ilepoz("B00001"), 0);
    // An item pointing to a missing goods line stops the opening with its message.
    item("    0", "KARTON", 1, "    7", "K");
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_FALSE(packaging::pelu2tym("A00001"));
    EXPECT_NE(shot.text.find("Nie znaleziono na dokumencie towaru, do którego"), std::string::npos)
        << shot.text;
}

// A stored document's goods in warehouse 1 with their cartons kept in warehouse 2: the entry
// made of the carton item belongs to the goods' line in the goods' warehouse, the carton in its
// own, and counts by the link of those goods (3 x 0.5 = 1.5 cartons).
TEST_F(Link3LinkedPackaging, AStoredItemsEntryKeepsTheGoodsWarehouseApartFromThePackagings) {
    card("KARTON", 2, 0, 0,
         {{"grupa", Value("o")}, {"rodz_opak", Value("K")}, {"waga_net", Value(0.5)}});
    link_record(
        {.material = "MLEKO", .typ = "T", .opakowanie = "KARTON", .ilosc = 0.5, .mag_opak = 2});
    auto item = [&](const char* nr, const char* mat, double mag, double ilosc, const char* pow,
                    const char* kind) {
        return add("pozycje", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"odnosnik", Value("A00003")},
                               {"nr_poz", Value(nr)},
                               {"nr_poz_pow", Value(pow)},
                               {"material", Value(mat)},
                               {"magazyn", Value(mag)},
                               {"ilosc", Value(ilosc)},
                               {"rodz_opak", Value(kind)}});
    };
    item("    1", "MLEKO", 1, 3, "", " ");
    item("    0", "KARTON", 2, 1.5, "    1", "K");
    ASSERT_TRUE(packaging::pelu2tym("A00003"));
    db::WorkArea& t = area("tymopak");
    int seen = 0;
    for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
        t.go_to(r);
        if (t.table().deleted()) continue;
        ++seen;
        EXPECT_EQ(rtrim(db::field_text(t, "material")), "MLEKO");
        EXPECT_EQ(db::field_num(t, "mag_mat"), 1);
        EXPECT_EQ(db::field_num(t, "mag_opak"), 2);
        EXPECT_DOUBLE_EQ(db::field_num(t, "ilosc"), 1.5);
    }
    EXPECT_EQ(seen, 1);
}

TEST_F(Link3LinkedPackaging, FormLettersOfTheIssueNotePrintouts) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("WZ1")},
                     {"rodz_fa_3", Value("S")},
                     {"rodz_fa_4", Value("T")}});
    EXPECT_EQ(packaging::t_rodzaj_fa("WZ1", 3), "S");
    EXPECT_EQ(packaging::t_rodzaj_fa("WZ1", 4), "T");
    EXPECT_EQ(packaging::t_rodzaj_fa("WZ1", 5), "");
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_EQ(packaging::t_rodzaj_fa("XYZ", 3), "");
    EXPECT_NE(shot.text.find("Brak dokumentu XYZ w bazie dokumentów"), std::string::npos)
        << shot.text;
}

}  // namespace

namespace {

TEST_F(Link3LinkedPackaging, TheDocumentWindowCorrectsDeletesAndAddsEntries) {
    set("sp_ilosc", Value(2));
    carton_foil("SER", 1, "KARTON", 0.25);
    carton_foil("SER", 1, "FOLIA", 0.1);
    const uint32_t r = line("SER", 1, 10);
    area("tymczas").go_to(r);
    ASSERT_TRUE(packaging::pelu_op_zdj(0, 10));
    // The foil entry stands first; Del removes it and the totals follow; Ins offers the line
    // again; the code typed alone opens the packaging list at it, where Enter takes the foil;
    // a quantity, and Ctrl+W adds it.
    stock_testing::ScreenShot opened, deleted, added;
    keys()
        .action(opened.take())
        .key(K_DEL)
        .action(deleted.take())
        .key(K_INS)
        .key(K_ENTER)
        .type("FOLIA")
        .key(K_ENTER)
        .key(K_ENTER)
        .type("3")
        .key(K_CTRL_W)
        .action(added.take())
        .key(K_ESC);
    packaging::shtymoppow(7, 2, 16, 77);
    EXPECT_NE(opened.text.find("Opakowania powiązane"), std::string::npos) << opened.text;
    EXPECT_NE(opened.text.find("Kartony:       2.50"), std::string::npos) << opened.text;
    EXPECT_NE(opened.text.find("Folie:      1.00"), std::string::npos) << opened.text;
    EXPECT_NE(deleted.text.find("Folie:      0.00"), std::string::npos) << deleted.text;
    auto e = entries(r);
    EXPECT_DOUBLE_EQ(e["F"].first, 3);
    EXPECT_DOUBLE_EQ(e["K"].second, 2.5);
    EXPECT_NE(added.text.find("Folie:      3.00"), std::string::npos) << added.text;
}

TEST_F(Link3LinkedPackaging, IssueNotesOfASaleAreOfferedForPrinting) {
    ASSERT_TRUE(db::_open_set("NAGLOWEK", ""));
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Fa ")},
                     {"oper_kier", Value("s")}});
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("WZ1")},
                     {"oper_kier", Value("s")},
                     {"rodz_fa_3", Value("S")}});
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("A00001")},
                     {"dokument", Value("Fa ")},
                     {"wtorny", Value(1)},
                     {"opis", Value("WZ1 " + padr("12/2024", 50) + " 15.03.2024")}});
    // One note: the goods-issue list is asked, preselected yes; the note is not stored, so yes
    // ends in its message and nothing is printed.
    stock_testing::ScreenShot question, missing;
    keys().action(question.take()).key(K_ENTER).action(missing.take()).key(K_ENTER);
    packaging::t_dr_osw("A00001");
    EXPECT_NE(question.text.find("Chcesz wydrukować specyfikację wydania towaru?"),
              std::string::npos)
        << question.text;
    EXPECT_NE(question.text.find("Aktualna Wz-ka: WZ1 nr 12/2024 z dnia 15.03.2024"),
              std::string::npos)
        << question.text;
    EXPECT_NE(missing.text.find("Brak dokumentu Wz: WZ1 nr 12/2024 z dnia 15.03.2024"),
              std::string::npos)
        << missing.text;
    // Not a secondary document: nothing is offered.
    area("naglowek").go_top();
    {
        db::AreaGuard g(area("naglowek").number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(area("naglowek"), "wtorny", Value(0));
        area("naglowek").table().flush_record();
        db::_db_unlock(0);
    }
    packaging::t_dr_osw("A00001");
    EXPECT_EQ(keys().pending(), 0u);
}

// Each copy of an issue note's printout asked for is printed: the copies window proposes the
// number of copies of the print settings (2), a number typed there is taken, and Esc prints none.
TEST_F(Link3LinkedPackaging, TheCopiesTypedForAnIssueNoteArePrinted) {
    ASSERT_TRUE(db::_open_set("NAGLOWEK", ""));
    // The printouts follow the save, whose screens were left: the next field starts a display
    // pass.
    tk::pikedycja(true);
    static std::vector<std::pair<std::string, int>> printed;  // reference, copy
    printed.clear();
    packaging::above::druk_fakt.install([](const Value& odn, const Value&, const Value&,
                                           const Value& egz, Value*, const Value&, const Value&,
                                           const Value&, Value*) {
        printed.emplace_back(odn.as_str(), static_cast<int>(egz.as_num()));
        return true;
    });
    // The program's printer is put back at the end.
    struct Reinstall {
        ~Reinstall() { packaging::above::druk_fakt.install(&print::druk_fakt); }
    } reinstall;
    set("sp_kopii", Value(2.0, 1, 0));
    set("sp_dwa", Value(false));
    set("sp_lmargin", Value(0));
    set("p_licz_wie", Value(72));
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Fa ")},
                     {"oper_kier", Value("s")}});
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("WZ1")},
                     {"oper_kier", Value("s")},
                     {"rodz_fa_3", Value("S")}});
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("A00001")},
                     {"dokument", Value("Fa ")},
                     {"wtorny", Value(1)},
                     {"opis", Value("WZ1 " + padr("12/2024", 50) + " 15.03.2024")}});
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("A00002")},
                     {"dokument", Value("WZ1")},
                     {"nr_dowodu", Value("12/2024")},
                     {"data_dok", Value(make_date(2024, 3, 15))}});
    struct Case {
        const char* typed;  // nullptr: the proposed number kept
        bool esc;
        int copies;
    } cases[] = {{"3", false, 3}, {nullptr, false, 2}, {"5", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copies);
        printed.clear();
        set("urzadzenie", Value(0));  // no device chosen before
        stock_testing::ScreenShot window;
        keys().key(K_ENTER);  // the question whether to print the list: yes
        keys().action(window.take());
        if (c.typed) keys().key(K_CTRL_Y).type(c.typed);
        keys().key(c.esc ? K_ESC : K_ENTER);
        if (!c.esc) keys().key(K_DOWN).key(K_ENTER);  // the screen as the device
        packaging::t_dr_osw("A00001");
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(window.text.find("Liczba egzemplarzy: 2"), std::string::npos) << window.text;
        std::vector<std::pair<std::string, int>> expected;
        for (int i = 1; i <= c.copies; ++i) expected.emplace_back("A00002", i);
        EXPECT_EQ(printed, expected);
    }
}

// The save writes the entries as items numbered "    0" that point to the item number the save
// gives their goods line. The save numbers the written lines only, in the lines' first order: a
// line without a quantity is not written and takes no number.
TEST_F(Link3LinkedPackaging, SavedEntriesPointToTheItemNumbersOfTheirWrittenLines) {
    carton_foil("MLEKO", 1, "KARTON", 0.5);
    carton_foil("MLEKO", 1, "FOLIA", 1.5);
    carton_foil("SER", 1, "FOLIA", 1.5);
    set("_faktura", Value(2.0, 2, 0));
    line("CHLEB", 1, 0);  // not written: no item number
    const uint32_t mleko = line("MLEKO", 1, 4);
    const uint32_t ser = line("SER", 1, 2);
    area("tymczas").go_to(mleko);
    ASSERT_TRUE(packaging::pelu_op_zdj(0, 4));
    area("tymczas").go_to(ser);
    ASSERT_TRUE(packaging::pelu_op_zdj(0, 2));
    entries_into_journal("A00001");
    std::map<std::string, double> quantity;  // code + nr_poz_pow -> ilosc
    db::WorkArea& jp = area("tranpoz");
    for (uint32_t r = 1; r <= jp.table().record_count(); ++r) {
        jp.go_to(r);
        if (db::field_num(jp, "tranoper") != 7) continue;
        EXPECT_EQ(db::field_text(jp, "nr_poz"), "    0");
        quantity[rtrim(db::field_text(jp, "material")) + db::field_text(jp, "nr_poz_pow")] =
            db::field_num(jp, "ilosc");
    }
    // Each item points to its line's item number and carries its own number of packagings:
    // MLEKO 4 x 0.5 cartons and 4 x 1.5 foils, SER 2 x 1.5 foils.
    const std::map<std::string, double> expected = {
        {"KARTON    1", 2}, {"FOLIA    1", 6}, {"FOLIA    2", 3}};
    ASSERT_EQ(quantity.size(), expected.size());
    for (const auto& [k, q] : expected) EXPECT_NEAR(quantity[k], q, 1e-9) << k;
}

// On a document of kind 15 a line of quantity 0 is written too and takes its item number: the
// cartons of the line after it point to number 2.
TEST_F(Link3LinkedPackaging, OnKind15ALineOfNoQuantityTakesItsItemNumber) {
    carton_foil("MLEKO", 1, "KARTON", 0.5);
    set("_faktura", Value(15.0, 2, 0));
    line("CHLEB", 1, 0);
    const uint32_t mleko = line("MLEKO", 1, 4);
    area("tymczas").go_to(mleko);
    ASSERT_TRUE(packaging::pelu_op_zdj(0, 4));
    entries_into_journal("A00001");
    std::vector<std::string> pointers;
    db::WorkArea& jp = area("tranpoz");
    for (uint32_t r = 1; r <= jp.table().record_count(); ++r) {
        jp.go_to(r);
        if (db::field_num(jp, "tranoper") == 7) pointers.push_back(db::field_text(jp, "nr_poz_pow"));
    }
    EXPECT_EQ(pointers, (std::vector<std::string>{"    2"}));
}

// Saving an edited document puts its stored linked packaging items into the journal for
// deletion before the entries are written anew; a returnable packaging item (no goods line
// named), the goods line itself and another document's linked item stay.
TEST_F(Link3LinkedPackaging, SavingAnEditedDocumentDeletesItsOldLinkedItems) {
    const auto stored = [this](const char* odn, const char* nr, const char* mat, const char* pow) {
        return add("pozycje", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"odnosnik", Value(odn)},
                               {"nr_poz", Value(nr)},
                               {"material", Value(mat)},
                               {"magazyn", Value(1)},
                               {"ilosc", Value(2.0)},
                               {"nr_poz_pow", Value(pow)}});
    };
    const uint32_t goods = stored("A00001", "    1", "MLEKO", "     ");
    const uint32_t returnable = stored("A00001", "    0", "SKRZYNKA", "     ");
    const uint32_t carton = stored("A00001", "    0", "KARTON", "    1");
    const uint32_t foil = stored("A00001", "    0", "FOLIA", "    1");
    const uint32_t other = stored("A00002", "    0", "KARTON", "    1");
    carton_foil("MLEKO", 1, "KARTON", 0.5);
    const uint32_t mleko = line("MLEKO", 1, 4);
    area("tymczas").go_to(mleko);
    ASSERT_TRUE(packaging::pelu_op_zdj(0, 4));
    entries_into_journal("A00001");
    std::set<uint32_t> removed;
    int added = 0;
    db::WorkArea& jp = area("tranpoz");
    for (uint32_t r = 1; r <= jp.table().record_count(); ++r) {
        jp.go_to(r);
        if (db::field_num(jp, "tranoper") == 5)
            removed.insert(static_cast<uint32_t>(db::field_num(jp, "tranrecno")));
        if (db::field_num(jp, "tranoper") == 7) ++added;
    }
    EXPECT_EQ(removed, (std::set<uint32_t>{carton, foil}));
    EXPECT_EQ(removed.count(goods) + removed.count(returnable) + removed.count(other), 0u);
    EXPECT_EQ(added, 1);  // MLEKO's 4 x 0.5 cartons
}

// The same quantity confirmed again changes no quantity, but gives the line the entries of the
// links added since, with nothing in them yet.
TEST_F(Link3LinkedPackaging, TheSameQuantityAgainMakesTheEntriesOfNewLinks) {
    carton_foil("SER", 1, "KARTON", 0.25);
    const uint32_t r = line("SER", 1, 10);
    area("tymczas").go_to(r);
    ASSERT_TRUE(packaging::pelu_op_zdj(0, 10));
    carton_foil("SER", 1, "FOLIA", 0.1);
    area("tymczas").go_to(r);
    ASSERT_TRUE(packaging::pelu_op_zdj(10, 10));
    auto e = entries(r);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_DOUBLE_EQ(e["K"].first, 2.5);
    EXPECT_DOUBLE_EQ(e["F"].first, 0);
    // foil first in the line's group, the carton second: the count is the cartons'
    EXPECT_DOUBLE_EQ(e["K"].second, 2.5);
    EXPECT_DOUBLE_EQ(e["F"].second, 0);
}

}  // namespace

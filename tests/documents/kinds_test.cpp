#include "documents/doc_kinds.h"
#include "documents/kinds_choice.h"
#include "documents/numbering.h"
#include "documents_fixture.h"
#include "platform/db/cdx_routines.h"
#include "platform/expr/expr.h"
#include "platform/suite/schema.h"
#include "platform/suite/work_table.h"

using namespace platform;
using namespace docs_testing;

namespace {

class Kinds : public DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        ASSERT_TRUE(db::_open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()));
        ASSERT_TRUE(documents::przep_dok());
    }
    // The kinds of the copy, in its order.
    std::vector<std::string> copy_kinds() {
        std::vector<std::string> out;
        db::WorkArea& b = area("baza_dok");
        for (b.go_top(); !b.eof(); b.skip(1))
            out.push_back(b.get(b.field_index("przeds")).str() +
                          b.get(b.field_index("dokument")).str());
        return out;
    }
    void add_kind(const char* symbol, const char* kier, const char* mag, const char* vat,
                  const char* ewid, const char* fisk, const char* rozrach, int bru_net = 0,
                  const char* waluta = "PLN") {
        add("dokument", {{"przeds", Value("0001")},
                         {"waluta", Value(waluta)},
                         {"zaklad", Value("1")},
                         {"dokument", Value(symbol)},
                         {"nazwa_dok", Value(std::string("Rodzaj ") + symbol)},
                         {"oper_kier", Value(kier)},
                         {"magazyn", Value(mag)},
                         {"vat", Value(vat)},
                         {"rodz_ewid", Value(ewid)},
                         {"fiskalny", Value(fisk)},
                         {"rozrach", Value(rozrach)},
                         {"bru_net", Value(bru_net)}});
    }
    std::string old_folder;
};

TEST_F(Kinds, PresenceOfKindsKeepsTheOrder) {
    db::WorkArea& d = area("dokument");
    d.set_order(2);
    const int before = db::areas().current_area();
    EXPECT_TRUE(documents::czy_sa_doki());
    EXPECT_EQ(d.order_number(), 2);
    EXPECT_EQ(db::areas().current_area(), before);
    set("p_zkld", Value("2"));
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ESC);
    EXPECT_FALSE(documents::czy_sa_doki());
    EXPECT_NE(shot.text.find("Baza dokumentów dla wybranego przeds. i zakładu jest pusta."),
              std::string::npos);
    EXPECT_EQ(d.order_number(), 2);
}

TEST_F(Kinds, CorrectionKindFromTheCorrectedKind) {
    // Returns of a receipt take a fiscal sale kind with magazyn 4 (not Sn or Fd).
    add_kind("Fd ", "s", "4", "1", "FV", "1", "0");
    add_kind("Kp2", "s", "4", "1", "FV", "1", "0");
    add_kind("Zr ", "s", "4", "1", "  ", "0", "0");  // a return without a register kind
    add_kind("Zn ", "s", "4", "1", "RN", "0", "0");
    add_kind("Kw ", "s", "3", "1", "FV", "0", "2");  // a value correction with the register
    add_kind("Kr ", "s", "3", "0", "RN", "0", "2");  // outside the registers, rozrach 2
    add_kind("Kz ", "z", "3", "1", "ZV", "0", "2");  // a value correction of the purchase register
    struct Case {
        const char* corrected;
        bool zwrot;
        const char* want;
    } cases[] = {
        {"Pa ", true, "Kp2"},  // a fiscal receipt: Fd is skipped
        {"Fa ", true, "Fd "},  // FV register, vat 1, magazyn 4: the first by symbol
        {"Ru ", true, "Zn "},  // no register kind: blank or RN with magazyn 4, by symbol
        {"Sn ", true, "Zn "},  // RN counts as no register kind
        {"Fa ", false, "Kw "}, {"Ru ", false, "Kr "}, {"Xx ", false, "???"},
        {"Pz ", false, "Kz "},  // purchase register ZV: the correction kind of the register
    };
    db::WorkArea& d = area("dokument");
    d.set_order(2);
    d.go_top();
    d.skip(3);
    const uint32_t rec = d.recno();
    db::areas().select_area(area("naglowek").number());
    for (const Case& c : cases) {
        EXPECT_EQ(documents::daj_dok_kor(c.corrected, c.zwrot), c.want) << c.corrected << c.zwrot;
        EXPECT_EQ(d.order_number(), 2);
        EXPECT_EQ(d.recno(), rec);
        EXPECT_EQ(d.filter_text(), "");
        EXPECT_EQ(db::areas().current_area(), area("naglowek").number());
    }
}

TEST_F(Kinds, CorrectionKindInTheCorrectedKindsCurrency) {
    add_kind("Fd ", "s", "4", "1", "FV", "0", "2");
    add_kind("Fc ", "s", "4", "1", "FV", "0", "2", 0, "EUR");  // a return in euro, first by symbol
    add_kind("Fe ", "s", "3", "0", "FV", "0", "1", 0, "EUR");  // an invoice in euro
    add_kind("Ke ", "s", "3", "1", "FV", "0", "2", 0, "EUR");  // a value correction in euro
    add_kind("Fu ", "s", "3", "0", "FV", "0", "1", 0, "USD");
    struct Case {
        const char* corrected;
        bool zwrot;
        const char* want;
    } cases[] = {
        {"Fe ", true, "Fc "},   // the euro invoice's return in euro
        {"Fa ", true, "Fd "},   // a home-currency invoice passes the euro kind by
        {"Fe ", false, "Ke "},  // its value correction in euro
        {"Fu ", true, "???"},   // no return kind in dollars
    };
    for (const Case& c : cases)
        EXPECT_EQ(documents::daj_dok_kor(c.corrected, c.zwrot), c.want) << c.corrected << c.zwrot;
}

// A purchase correction of a purchase in a foreign currency takes a kind of that currency: the
// purchase side's return or value correction, not a sale's, never another currency's.
TEST_F(Kinds, PurchaseCorrectionKindInThePurchasesCurrency) {
    add_kind("Kc ", "s", "5", "1", "FV", "0", "2", 0, "EUR");  // a sale's kind, first by symbol
    add_kind("Ke ", "z", "5", "1", "ZV", "0", "2", 0, "EUR");  // a value correction in euro
    add_kind("Kf ", "z", "5", "0", "ZV", "0", "2", 0, "EUR");  // a supplier's document in euro
    add_kind("Ku ", "z", "5", "1", "ZV", "0", "2", 0, "USD");
    add_kind("Zu ", "z", "4", "1", "ZV", "0", "1", 0, "USD");  // a return in dollars
    struct Case {
        const char* magazyn;
        const char* currency;
        const char* want;
    } cases[] = {
        {"5", "EUR", "Ke "}, {"5", "USD", "Ku "}, {"4", "USD", "Zu "},
        {"4", "EUR", ""},  // no return kind in euro: the correction keeps its own
        {"5", "PLN", ""},    {"5", "   ", ""},    {"5", "GBP", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(documents::purchase_correction_kind(c.magazyn, c.currency), c.want)
            << c.magazyn << " " << c.currency;
}

TEST_F(Kinds, FiltersOfTheCopy) {
    struct Case {
        int filter;
        std::vector<std::string> want;
    } cases[] = {
        {5, {"Fa ", "Fz ", "Of ", "Ru ", "Wz "}},
        {6, {"Pa "}},
        {7, {"Fa ", "Fz "}},
        {9, {"Fa ", "Fz ", "Ru ", "Ww ", "Wz "}},
    };
    db::WorkArea& b = area("baza_dok");
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (b.go_top(); !b.eof(); b.skip(1))
            if (documents::dokflt(c.filter)) got.push_back(b.get(b.field_index("dokument")).str());
        std::vector<std::string> sales;
        for (const std::string& k : got)
            if (b.seek(Value("00011" + k)) && b.get(b.field_index("oper_kier")).str() == "s")
                sales.push_back(k);
        EXPECT_EQ(sales, c.want) << "dokflt" << c.filter;
    }
    // Through the filter text, as the pickers install it.
    b.set_filter("dokflt6()");
    b.go_top();
    EXPECT_EQ(b.get(b.field_index("dokument")).str(), "Pa ");
    b.set_filter("");
}

TEST_F(Kinds, NetOrGrossPrices) {
    add_kind("Ka ", "s", "3", "0", "FV", "0", "1", 1);  // ask
    add_kind("Kb ", "s", "3", "0", "FV", "0", "1", 0);  // by register kind
    add_kind("Kc ", "s", "3", "0", "RN", "0", "1", 0);
    add_kind("Wz2", "s", "3", "0", "OS", "0", "1", 0);
    db::areas().close(area("baza_dok").number());
    ASSERT_TRUE(documents::przep_dok());
    set("sp_brutto", Value(true));
    set("sp_netto", Value(false));
    struct Case {
        const char* kind;
        Value netto, mus, sprzedaz, bezkom;
        std::vector<int> keys;
        bool want;
    } cases[] = {
        {"Fa ", Value(false), Value(), Value(), Value(), {}, true},  // bru_net 2
        {"Pa ", Value(true), Value(), Value(), Value(), {}, false},  // bru_net 3
        {"Ka ", Value(true), Value(), Value(), Value(true), {}, true},
        {"Ka ", Value(false), Value(), Value(), Value(true), {}, false},
        {"Ka ", Value(true), Value(), Value(), Value(), {term::K_RIGHT, term::K_ENTER}, false},
        {"Ka ", Value(false), Value(), Value(), Value(), {term::K_ESC}, false},
        {"Kb ", Value(true), Value(), Value(), Value(), {}, false},      // FV, sp_brutto
        {"Kc ", Value(false), Value(), Value(), Value(), {}, true},      // RN
        {"Wz2", Value(true), Value(), Value(), Value(), {}, false},      // other: sp_netto
        {"Kb ", Value(true), Value(), Value(false), Value(), {}, true},  // no sales rule
        {"Xx ", Value(true), Value(), Value(), Value(true), {}, false},  // missing: gross
    };
    for (const Case& c : cases) {
        for (int k : c.keys) keys().key(k);
        EXPECT_EQ(documents::ldoknetto(c.kind, c.netto, c.mus, c.sprzedaz, c.bezkom), c.want)
            << c.kind;
        EXPECT_EQ(keys().pending(), 0u) << c.kind;
    }
    // mus_par reads the record the copy stands on.
    db::WorkArea& b = area("baza_dok");
    ASSERT_TRUE(b.seek(Value("00011Kc ")));
    EXPECT_TRUE(documents::ldoknetto("Fa ", Value(false), Value(true)));
    EXPECT_EQ(b.get(b.field_index("dokument")).str(), "Kc ");
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ESC);
    EXPECT_FALSE(documents::ldoknetto("Xx ", Value(true)));
    EXPECT_NE(shot.text.find("Nie znaleziono dokumentu o symbolu: \"Xx \" !"), std::string::npos);
}

TEST_F(Kinds, PricingLabel) {
    set("_DefCols", Value(80));
    documents::wysw_brunet(Value(true));
    EXPECT_EQ(term::text_at(0, 71, 8), " [NETTO]");
    documents::wysw_brunet(Value(false));
    EXPECT_EQ(term::text_at(0, 71, 8), "[BRUTTO]");
    documents::wysw_brunet();
    EXPECT_EQ(term::text_at(0, 71, 8), "        ");
}

TEST_F(Kinds, ReceiptSymbols) {
    add_kind("Pb ", "s", "3", "0", "FV", "1", "0");
    db::WorkArea& d = area("dokument");
    const uint32_t rec = d.recno();
    // Two receipt kinds (Pa, Pb): the list, Esc gives blanks.
    keys().key(term::K_ESC);
    EXPECT_EQ(documents::wyb_symb_par(), "   ");
    keys().key(term::K_DOWN).key(term::K_ENTER);
    EXPECT_EQ(documents::wyb_symb_par(), "Pb ");
    keys().key(term::K_ENTER);  // preselected
    EXPECT_EQ(documents::wyb_symb_par(Value("Pb ")), "Pb ");
    // One internal-issue kind: returned at once unless the list is asked for.
    Value test = Value(expr::compile_block("{|| dokument->magazyn == '1' }"));
    EXPECT_EQ(documents::wyb_symb_par(Value(), Value("s"), test,
                                      Value("Wybierz dok. wydania wewn."), Value(false)),
              "Ww ");
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_EQ(
        documents::wyb_symb_par(Value(), Value("s"), test, Value("Wybierz dok. wydania wewn.")),
        "Ww ");
    EXPECT_NE(shot.text.find("Wybierz dok. wydania wewn."), std::string::npos);
    Value none = Value(expr::compile_block("{|| .f. }"));
    EXPECT_EQ(documents::wyb_symb_par(Value(), Value("z"), none), "   ");
    EXPECT_EQ(d.recno(), rec);
}

TEST_F(Kinds, FiscalReceiptNamedInTheDescription) {
    db::WorkArea& n = area("naglowek");
    struct Case {
        std::string opis;
        bool want;
    } cases[] = {
        {"Pa 12/03/2024", true},
        {"Fa 12/03/2024", false},
        {"Xx 1", false},
        {std::string(42, 'x') + "/" + "xx" + "Pa " + std::string(40, 'y'), true},
        {std::string(42, 'x') + "/" + "xx" + "Fa " + std::string(40, 'y'), false},
        {"Pa " + std::string(39, 'x') + "/" + "xx" + "Fa ", true},  // shorter than 85
    };
    for (const Case& c : cases) {
        add("naglowek",
            {{"przeds", Value("0001")}, {"zaklad", Value("1")}, {"opis", Value::memo(c.opis)}});
        EXPECT_EQ(documents::czy_par_fisk(), c.want) << c.opis;
        (void)n;
    }
}

TEST_F(Kinds, LinesOfTheWorkTable) {
    ASSERT_TRUE(db::create_dbf(
        dir + "/tymczas", "tymczas",
        Value::array({Value::array({Value("MATERIAL"), Value("C"), Value(13), Value(0)})})));
    db::WorkArea& t = area("tymczas");
    db::ord_create(t, "", {"jeden", "str( RECNO (), 7 )", "! DELETED ()"});
    db::ord_create(t, "", {"dwa", "material", "! DELETED ()"});
    t.set_order(2);
    EXPECT_EQ(documents::moj_eof(), 0);
    EXPECT_TRUE(documents::empty_tymczas());
    uint32_t r1 = add("tymczas", {{"material", Value("")}});
    EXPECT_EQ(documents::moj_eof(), 1);
    EXPECT_TRUE(documents::empty_tymczas());
    t.go_to(r1);
    {
        db::AreaGuard g(t.number());
        t.delete_record();
        t.table().flush_record();
    }
    EXPECT_EQ(documents::moj_eof(), 0);
    add("tymczas", {{"material", Value("TOWAR")}});
    EXPECT_FALSE(documents::empty_tymczas());
    uint32_t r3 = add("tymczas", {{"material", Value("")}});
    t.go_to(r3);
    EXPECT_EQ(documents::moj_eof(), 2);
    EXPECT_FALSE(documents::empty_tymczas());
    EXPECT_EQ(t.order_number(), 2);
    EXPECT_EQ(t.recno(), r3);
}

// The change of enterprise or branch on a data folder of two enterprises.
TEST_F(Kinds, ChangeOfEnterpriseOpensTheNewEnterprisesTablesAndKinds) {
    const std::string old_copy = area("baza_dok").table().path();
    const std::string old_folder = db::przeds_path();
    db::areas().select_area(area("stan_mag").number());
    // The pairs offered: 0001/1 (current), 0002/1, 0001/2.
    keys().keys({term::K_DOWN, term::K_ENTER});
    documents::go_wyb_zakl();
    EXPECT_EQ(memvar::get("p_przds").str(), "0002");
    EXPECT_EQ(memvar::get("p_zkld").str(), "1");
    EXPECT_EQ(db::areas().current_area(), area("stan_mag").number());
    EXPECT_NE(db::przeds_path(), old_folder);
    for (const char* alias : {"dokument", "naglowek", "stan_mag", "baza_dok"})
        EXPECT_EQ(area(alias).table().path().rfind(db::przeds_path(), 0), 0u) << alias;
    for (const std::string& k : copy_kinds()) EXPECT_EQ(k.substr(0, 4), "0002");
    EXPECT_FALSE(copy_kinds().empty());
    EXPECT_FALSE(stdfs::exists(old_copy));
    EXPECT_EQ(documents::_numer_d("Fa ", Value(false)), 1);
    // The relation into dokument still works.
    db::WorkArea& b = area("baza_dok");
    ASSERT_TRUE(b.seek(Value("00021Pz ")));
    db::WorkArea& d = area("dokument");
    EXPECT_EQ(d.get(d.field_index("dokument")).str(), "Pz ");
    EXPECT_EQ(d.get(d.field_index("przeds")).str(), "0002");
    // And back again.
    keys().keys({term::K_DOWN, term::K_ENTER});
    documents::go_wyb_zakl();
    EXPECT_EQ(memvar::get("p_przds").str(), "0001");
    for (const std::string& k : copy_kinds()) EXPECT_EQ(k.substr(0, 4), "0001");
}

// A save leaves its packaging work table open; the change closes it (its owner makes it anew)
// and goes on in the new enterprise.
TEST_F(Kinds, ChangeOfEnterpriseClosesTheWorkTablesASaveLeftOpen) {
    const std::string base = db::przeds_path() + "/zel001d";
    const suite::WorkTable made =
        suite::make_work_table(*suite::find_schema("TYMOPAK"), base, "tymopak");
    ASSERT_EQ(made.step, suite::WorkTableStep::made);
    ASSERT_TRUE(stdfs::exists(base + ".dbf"));
    keys().keys({term::K_DOWN, term::K_ENTER});
    EXPECT_NO_THROW(documents::go_wyb_zakl());
    EXPECT_EQ(memvar::get("p_przds").str(), "0002");
    EXPECT_EQ(db::areas().find("tymopak"), nullptr);
    EXPECT_FALSE(stdfs::exists(base + ".dbf"));
    EXPECT_FALSE(stdfs::exists(base + ".cdx"));
    for (const std::string& k : copy_kinds()) EXPECT_EQ(k.substr(0, 4), "0002");
}

// A table the new enterprise's folder lacks: the program says which and stays in the enterprise
// it was in, its tables open from its own folder.
TEST_F(Kinds, TableTheNewEnterpriseLacksKeepsTheOldEnterprise) {
    const std::string old_folder = db::przeds_path();
    ASSERT_TRUE(db::create_dbf(
        old_folder + "/tylkotu", "tylkotu",
        Value::array({Value::array({Value("POLE"), Value("C"), Value(5), Value(0)})})));
    ASSERT_NE(db::areas().find("tylkotu"), nullptr);
    ScreenShot shot;
    keys().keys({term::K_DOWN, term::K_ENTER}).action(shot.take()).key(term::K_ESC);
    EXPECT_NO_THROW(documents::go_wyb_zakl());
    EXPECT_NE(shot.text.find("Nie udało się otworzyć baz nowego przedsiębiorstwa:"),
              std::string::npos);
    EXPECT_NE(platform::upper_ascii(shot.text).find("TYLKOTU"), std::string::npos) << shot.text;
    EXPECT_EQ(memvar::get("p_przds").str(), "0001");
    EXPECT_EQ(db::przeds_path(), old_folder);
    for (const char* alias : {"dokument", "naglowek", "stan_mag", "baza_dok", "tylkotu"})
        EXPECT_EQ(area(alias).table().path().rfind(old_folder, 0), 0u) << alias;
    EXPECT_FALSE(copy_kinds().empty());
    for (const std::string& k : copy_kinds()) EXPECT_EQ(k.substr(0, 4), "0001");
}

TEST_F(Kinds, SameChoiceChangesNothing) {
    const std::string copy = area("baza_dok").table().path();
    const int area_no = area("baza_dok").number();
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    documents::go_wyb_zakl();
    EXPECT_EQ(area("baza_dok").table().path(), copy);
    EXPECT_EQ(area("baza_dok").number(), area_no);
    keys().key(term::K_ESC);
    documents::go_wyb_zakl();
    EXPECT_EQ(memvar::get("p_przds").str(), "0001");
}

TEST_F(Kinds, BranchWithoutKindsEndsTheProgram) {
    ScreenShot shot;
    keys().keys({term::K_DOWN, term::K_DOWN, term::K_ENTER}).action(shot.take()).key(term::K_ESC);
    EXPECT_THROW(documents::go_wyb_zakl(), ProgramEnd);
    EXPECT_NE(shot.text.find("Brak dokumentów w bazie dokument.dbf dla wybranego zakładu !"),
              std::string::npos);
}

}  // namespace

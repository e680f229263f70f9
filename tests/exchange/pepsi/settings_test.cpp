// The Pepsi settings screen through its keys: the document kind per order kind chosen among the
// kinds its list allows, the values saved in the parameter file only when left without Esc.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "exchange/pepsi/output_file.h"
#include "exchange/pepsi/pepsi.h"
#include "platform/suite/operators.h"
#include "platform/suite/current.h"
#include "platform/suite/params.h"
#include "platform/term/keys.h"
#include "tests/exchange/pepsi/pepsi_fixture.h"

using namespace pepsi_testing;
namespace pepsi = exchange::pepsi;
namespace memvar = platform::memvar;

namespace {

class Settings : public PepsiTest {
  protected:
    void SetUp() override {
        PepsiTest::SetUp();
        ASSERT_TRUE(db::_open_set("DOKUMENT | ID_MAGAZ", ""));
        platform::suite::set_no_operator_control();
        const std::pair<const char*, const char*> kinds[] = {
            {"sp_ZADP_I", "Wz"}, {"sp_ZADP_D", "Fa"}, {"sp_ZASN", "Fz"},   {"sp_ZRDP", "Of"},
            {"sp_ZRDN", "Wz"},   {"sp_ZFDP_I", "Ru"}, {"sp_ZFDP_D", "  "}, {"sp_ZSDP", "Kp"}};
        for (auto [n, v] : kinds) memvar::assign(n, Value(v));
        memvar::assign("sp_psi_in1", Value("ZAMOWIENIA"));
        memvar::assign("sp_psi_pol", Value(7));
    }
    std::string text(const char* n) { return memvar::text(n); }
};

TEST_F(Settings, SavedWithTheKindsEachListAllows) {
    // A kind Fd of the kind otherwise: no list offers it, nor Sn.
    {
        db::WorkArea& d = w("dokument");
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_appe_blan());
        for (auto [f, v] : {std::pair<const char*, const char*>{"przeds", "0001"},
                            {"zaklad", "1"},
                            {"dokument", "Fd "},
                            {"oper_kier", "s"},
                            {"magazyn", "3"},
                            {"vat", "0"},
                            {"rodz_ewid", "  "},
                            {"fiskalny", "0"}})
            db::put_field(d, f, Value(v));
        db::_db_unlock(0);
    }
    memvar::assign("sp_ZFDP_D", Value("Fd"));
    memvar::assign("sp_ZSDP", Value("Sn"));
    keys().type("PEP").key(platform::term::K_CTRL_W);
    ASSERT_TRUE(pepsi::psi_param());
    // Typed over the stored value, cut to five characters.
    EXPECT_EQ(text("sp_psi_in1"), "PEPOW");
    // A kind its list does not allow is stored as none; the others keep theirs.
    const std::pair<const char*, const char*> expected[] = {
        {"sp_ZADP_I", "Wz"}, {"sp_ZADP_D", "  "}, {"sp_ZASN", "Fz"},   {"sp_ZRDP", "Of"},
        {"sp_ZRDN", "  "},   {"sp_ZFDP_I", "Ru"}, {"sp_ZFDP_D", "  "}, {"sp_ZSDP", "  "}};
    for (auto [n, v] : expected) EXPECT_EQ(text(n), v) << n;
    EXPECT_EQ(memvar::num("sp_psi_pol"), 3);
    // In the parameter file of the branch.
    memvar::assign("sp_psi_in1", Value(""));
    memvar::assign("sp_ZASN", Value(""));
    platform::suite::ini_sp("0001", "1");
    EXPECT_EQ(text("sp_psi_in1"), "PEPOW");
    EXPECT_EQ(text("sp_ZASN"), "Fz");
}

TEST_F(Settings, EscKeepsEverything) {
    keys().type("PEP").key(platform::term::K_ESC);
    ASSERT_TRUE(pepsi::psi_param());
    EXPECT_EQ(text("sp_psi_in1"), "ZAMOWIENIA");
    EXPECT_EQ(text("sp_ZADP_D"), "Fa");
    EXPECT_EQ(memvar::num("sp_psi_pol"), 7);
}

// The letter standards read " Latin2     ", " Mazovia    ", " ISO-8859-2 ", on the settings
// screen as on the form of a report file; the first is chosen with 1.
TEST_F(Settings, TheStandardsReadAsTheirList) {
    memvar::assign("sp_psi_pol", Value(1));
    app_testing::ScreenShot settings, form;
    keys().action(settings.take()).key(platform::term::K_ESC);
    ASSERT_TRUE(pepsi::psi_param());
    keys().action(form.take()).key(platform::term::K_ESC);
    std::string name;
    int co = 0;
    EXPECT_FALSE(pepsi::psi_plik(name, "s", co));
    EXPECT_NE(settings.text.find("Standard polskich znaków:  Latin2      "), std::string::npos)
        << settings.text;
    EXPECT_NE(form.text.find("Standard polskich znaków dla plików zamówień:  Latin2      "),
              std::string::npos)
        << form.text;
    EXPECT_EQ((settings.text + form.text).find("852"), std::string::npos);
}

// A folder field says why it refuses a folder and keeps what was typed; an empty report folder
// stands for the current folder, as the report runs take it.
TEST_F(Settings, AFolderFieldSaysWhyAndAnEmptyOneStandsForTheCurrentFolder) {
    memvar::assign("sp_psi_ka1", Value(dir));
    app_testing::ScreenShot said, kept;
    for (int i = 0; i < 16; ++i) keys().key(platform::term::K_DOWN);  // to the sales folder
    keys().type("brak_kat").key(platform::term::K_ENTER);
    keys().action(said.take()).key(platform::term::K_ENTER);
    keys().action(kept.take()).key(platform::term::K_HOME).key(platform::term::K_CTRL_Y);
    keys().key(platform::term::K_ENTER).key(platform::term::K_CTRL_W);
    ASSERT_TRUE(pepsi::psi_param());
    EXPECT_NE(said.text.find("Niepoprawny katalog do zapisu plików"), std::string::npos)
        << said.text;
    EXPECT_NE(said.text.find("Katalog: brak_kat"), std::string::npos) << said.text;
    EXPECT_NE(kept.text.find("brak_kat"), std::string::npos) << kept.text;
    EXPECT_EQ(platform::alltrim(text("sp_psi_ka2")), "");
    EXPECT_EQ(platform::alltrim(text("sp_psi_ka1")), dir);
}

// The choice of a document kind stays inside the window whatever the length of the kinds'
// names: the right frame stands on every row.
TEST_F(Settings, EveryFieldStaysInsideTheWindow) {
    db::WorkArea& d = w("dokument");
    for (d.go_top(); !d.eof(); d.skip())
        if (db::field_text(d, "dokument") == "Wz ") {
            db::AreaGuard g(d.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(d, "nazwa_dok", Value("Wydanie zewnetrzne z magazynu do odbiorc"));
            db::_db_unlock(0);
        }
    std::vector<std::string> rights, lefts;
    keys().action([&] {
        for (int row = 3; row <= 21; ++row) {
            rights.push_back(platform::term::text_at(row, 76, 1));
            lefts.push_back(platform::term::text_at(row, 3, 1));
        }
    });
    keys().key(platform::term::K_ESC);
    ASSERT_TRUE(pepsi::psi_param());
    ASSERT_EQ(rights.size(), 19u);
    for (size_t i = 0; i < rights.size(); ++i) EXPECT_EQ(rights[i], lefts[i]) << "row " << i + 3;
}

// An operator barred from master data sees the values and changes none.
TEST_F(Settings, BarredOperatorOnlySees) {
    platform::suite::Operator op;
    op.numer = 2;
    op.uprawn = 1;
    op.blokady = "NNNT";
    platform::suite::set_operator(op, {});
    app_testing::ScreenShot shot;
    keys().action(shot.take()).type("PEP").key(platform::term::K_CTRL_W);
    ASSERT_TRUE(pepsi::psi_param());
    EXPECT_NE(shot.text.find("ZAMOW"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Wydanie zewn"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Katalog do tworzenia raportów sprzedaży:"), std::string::npos)
        << shot.text;
    EXPECT_EQ(text("sp_psi_in1"), "ZAMOWIENIA");
}

// The three lists of kinds: a delivery note (a sale issuing goods, register blank or RN, never
// "Fd " or "Sn "), an invoice (a sale issuing goods in an invoice register) and an offer (a sale
// of stock effect 6, register blank); a fiscal receipt's kind is in none. A setting naming a kind
// its list does not offer is saved as none.
TEST_F(Settings, EachOrderKindIsOfferedTheKindsOfItsList) {
    const struct {
        const char* symbol;
        const char* ewid;
        const char* mag;
        const char* fiscal;
    } kinds[] = {{"Qd ", "  ", "3", " "}, {"Qr ", "RN", "3", " "}, {"Qf ", "FV", "3", " "},
                 {"Qo ", "  ", "6", " "}, {"Qp ", "  ", "3", "1"}, {"Fd ", "  ", "3", " "},
                 {"Sn ", "  ", "3", " "}};
    db::WorkArea& d = w("dokument");
    for (const auto& k : kinds) {
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(d, "przeds", Value("0001"));
        db::put_field(d, "zaklad", Value("1"));
        db::put_field(d, "dokument", Value(k.symbol));
        db::put_field(d, "nazwa_dok", Value(std::string("Rodzaj ") + k.symbol));
        db::put_field(d, "rodz_ewid", Value(k.ewid));
        db::put_field(d, "oper_kier", Value("s"));
        db::put_field(d, "magazyn", Value(k.mag));
        db::put_field(d, "fiskalny", Value(k.fiscal));
        db::_db_unlock(0);
    }
    const std::pair<const char*, std::pair<const char*, const char*>> rounds[][8] = {
        {{"sp_ZADP_I", {"Qd", "Qd"}},
         {"sp_ZADP_D", {"Qr", "Qr"}},
         {"sp_ZASN", {"Qf", "Qf"}},
         {"sp_ZRDP", {"Qo", "Qo"}},
         {"sp_ZRDN", {"Qp", "  "}},
         {"sp_ZFDP_I", {"Qf", "  "}},
         {"sp_ZFDP_D", {"Qo", "  "}},
         {"sp_ZSDP", {"", "  "}}},
        {{"sp_ZADP_I", {"Fd", "  "}},
         {"sp_ZADP_D", {"Sn", "  "}},
         {"sp_ZASN", {"Qd", "  "}},
         {"sp_ZRDP", {"Qd", "  "}},
         {"sp_ZRDN", {"Qo", "Qo"}},
         {"sp_ZFDP_I", {"Qd", "Qd"}},
         {"sp_ZFDP_D", {"Qr", "Qr"}},
         {"sp_ZSDP", {"Qp", "  "}}},
    };
    for (const auto& round : rounds) {
        for (const auto& [name, v] : round) memvar::assign(name, Value(v.first));
        keys().key(platform::term::K_CTRL_W);
        ASSERT_TRUE(pepsi::psi_param());
        for (const auto& [name, v] : round)
            EXPECT_EQ(text(name), v.second) << name << " " << v.first;
    }
}

}  // namespace

namespace {

// F2 on the warehouse field opens the branch's warehouses; the one picked is the field's value
// and is saved, not the number the field held before.
TEST_F(Settings, TheWarehousePickedWithF2IsSaved) {
    db::WorkArea& m = w("id_magaz");
    m.set_order(1);
    if (!m.seek(Value("00011  3"))) {
        db::AreaGuard g(m.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(m, "przeds", Value("0001"));
        db::put_field(m, "zaklad", Value("1"));
        db::put_field(m, "magazyn", Value(3));
        db::put_field(m, "nazwa_mag", Value("Magazyn 3"));
        db::_db_unlock(0);
    }
    memvar::assign("sp_psi_mag", Value(12));
    std::string picker, after;
    for (int i = 0; i < 5; ++i) keys().key(platform::term::K_DOWN);  // to the warehouse
    keys().key(platform::term::K_F2);
    keys().action([&] { picker = platform::term::screen_text(); });
    // The branch's warehouses in their numbers' order: 1, 3, 12.
    keys().key(platform::term::K_HOME).key(platform::term::K_DOWN).key(platform::term::K_ENTER);
    keys().action([&] { after = platform::term::screen_text(); });
    keys().key(platform::term::K_CTRL_W);
    ASSERT_TRUE(pepsi::psi_param());
    EXPECT_NE(picker.find("   1  "), std::string::npos) << picker;
    EXPECT_NE(picker.find("   3  Magazyn 3"), std::string::npos) << picker;
    EXPECT_NE(after.find("Numer magazynu Pepsi:   3"), std::string::npos) << after;
    EXPECT_EQ(memvar::num("sp_psi_mag"), 3);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

// A save the parameter file cannot take (its place taken by a folder) is said, so the screen's
// close is not taken for a save.
TEST_F(Settings, ASaveThatFailsIsSaid) {
    const std::string file = platform::fs::map_path(
        platform::suite::parameter_file(platform::suite::przeds(), platform::suite::zaklad()));
    std::filesystem::remove(file);
    std::filesystem::create_directories(file);
    std::string said;
    keys().type("PEP").key(platform::term::K_CTRL_W);
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    ASSERT_TRUE(pepsi::psi_param());
    std::filesystem::remove(file);
    EXPECT_NE(said.find("Nie zapisano"), std::string::npos) << said;
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

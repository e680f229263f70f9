// The suite's pickers and dictionaries, called by name as menus, keys and field checks call
// them, over a data folder made by the suite's own creation routines.
#include <gtest/gtest.h>

#include <sstream>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "platform/suite/current.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/operators.h"
#include "platform/suite/schema.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "tests/app/data_fixture.h"

using namespace platform;
using namespace platform::term;
using app_testing::ScreenShot;

namespace {

class Dict : public app_testing::DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        enter_branch();
    }
    Value eval(const std::string& text) { return expr::eval_text(text); }
    db::WorkArea& open(const char* table) {
        if (!db::_test_open(table)) {
            EXPECT_TRUE(db::_open_set(table, "S")) << table;
        }
        db::WorkArea* w = db::areas().find(lower_ascii(table));
        if (!w) throw std::runtime_error(std::string("not open: ") + table);
        return *w;
    }
    void append(db::WorkArea& w, std::initializer_list<std::pair<const char*, Value>> fields) {
        db::AreaGuard g(w.number());
        ASSERT_TRUE(w.append_blank());
        for (const auto& [name, value] : fields) w.put(w.field_index(name), value);
        w.table().flush_record();
        db::_db_unlock(0);
    }
};

// ---- Warehouses ---------------------------------------------------------------------------

TEST_F(Dict, WarehousesArePickedAndCheckedInTheBranch) {
    // the dictionary lists the branch's warehouses 1 and 12
    ScreenShot shot;
    keys().action(shot.take()).keys({K_DOWN, K_ENTER});
    EXPECT_EQ(eval("SLOW_MAG(-1)").num(), 12);
    EXPECT_NE(shot.text.find("Magazyn 12"), std::string::npos) << shot.text;
    keys().key(K_ESC);
    EXPECT_EQ(eval("SLOW_MAG(-1)").num(), -1);
    keys().key(K_ENTER);
    EXPECT_EQ(eval("WYB_MAG('wybor')").num(), 1);
    EXPECT_EQ(keys().pending(), 0u);
    // the table was opened for the calls only
    EXPECT_FALSE(db::_test_open("ID_MAGAZ"));
    // checks: a warehouse of the branch passes, another number is refused with a message
    EXPECT_TRUE(eval("OK_MAGAZYN(12, -1)").log());
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_FALSE(eval("OK_MAGAZYN(5, -1)").log());
    EXPECT_NE(shot.text.find("Nie ma magazynu nr 5"), std::string::npos) << shot.text;
    // an open table keeps its order and record
    db::WorkArea& m = open("ID_MAGAZ");
    m.go_top();
    m.skip(1);
    const uint32_t rec = m.recno();
    EXPECT_TRUE(suite::ok_magazyn(1));
    EXPECT_EQ(m.recno(), rec);
}

// The dictionary's editing mode (the menu's ED_MAGAZYN): Enter on a warehouse opens its name
// and address; Ctrl+W keeps them, Esc drops what was typed; an empty name is not taken.
TEST_F(Dict, AWarehousesNameAndAddressAreEditedInTheDictionary) {
    ScreenShot list, refused;
    keys().key(K_DOWN).key(K_ENTER);                               // warehouse 12
    keys().key(K_DOWN).type("ul. Polna 7, Poznań").key(K_CTRL_W);  // its address, kept
    keys().action(list.take()).key(K_ENTER);  // 12 again: a name typed and dropped
    keys().key(K_CTRL_Y).type("Inna").key(K_ESC);
    keys().key(K_ENTER);  // 12 again: the name emptied
    keys().key(K_CTRL_Y).key(K_ENTER);
    keys().action(refused.take()).key(K_ENTER);  // refused, said
    keys().key(K_ESC);                           // the window left, nothing kept
    keys().key(K_ESC);                           // the list left
    EXPECT_EQ(eval("WYB_MAG('edycja')").num(), -1);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(list.text.find("ul. Polna 7, Poznań"), std::string::npos) << list.text;
    EXPECT_NE(refused.text.find("Nazwa magazynu nie może być pusta !"), std::string::npos)
        << refused.text;
    db::WorkArea& m = open("ID_MAGAZ");
    m.set_order(1);
    ASSERT_TRUE(m.seek(Value(memvar::text("p_przds") + memvar::text("p_zkld") + " 12")));
    EXPECT_EQ(rtrim(db::field_text(m, "nazwa_mag")), "Magazyn 12");
    EXPECT_EQ(rtrim(db::field_text(m, "adres_mag")), "ul. Polna 7, Pozna\xe4");  // code page 852
    db::_close_set("ID_MAGAZ");
}

TEST_F(Dict, WarehousesAreMarkedWithinTheFilterOfTheDictionary) {
    // both marked: each number followed by the separator
    keys().key(K_SPACE).key(K_DOWN).key(K_ENTER).key(K_CTRL_W);
    EXPECT_EQ(eval("WYB_MAG('oznacz', 8)").str(), "  1| 12|");
    // Esc leaves every warehouse
    keys().key(K_SPACE).key(K_ESC);
    EXPECT_EQ(eval("WYB_MAG('oznacz', 8)").str(), "wszystkie");
    // a filter on the open dictionary (the operator's warehouses) leaves only 12 to mark
    db::WorkArea& m = open("ID_MAGAZ");
    m.set_filter("magazyn = 12");
    keys().key(K_SPACE).key(K_CTRL_W);
    EXPECT_EQ(suite::wyb_mag_oznacz(), " 12|");  // the first row shown is 12
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dict, OperatorsWarehousesAndTheSavedFilterFile) {
    // without operator control nobody is restricted
    EXPECT_EQ(eval("DAJ_MAG_OP()").str(), "");
    suite::Operator op;
    op.numer = 7;
    op.uprawn = 3;
    op.magazyny = "1,12";
    suite::set_operator(op, {});
    EXPECT_EQ(eval("DAJ_MAG_OP()").str(), "  1| 12|");
    const std::string f = eval("FILT_MEM()").str();
    EXPECT_NE(f.find("FM00011_7"), std::string::npos) << f;
    // the goods list's saved settings are restored from that file
    memvar::declare_public("filt_o_mag") = Value(" 12|");
    memvar::declare_public("filt_o_st") = Value(2.0);
    ASSERT_TRUE(eval("SYMSAVE(FILT_MEM(), 'filt_o_*')").as_log(true));
    memvar::declare_public("filt_o_mag") = Value("wszystkie");
    EXPECT_TRUE(eval("RESTFROM(FILT_MEM())").log());
    EXPECT_EQ(memvar::get("filt_o_mag").str(), " 12|");
}

// ---- Document kinds -----------------------------------------------------------------------

TEST_F(Dict, KindTypesAcceptTheirKinds) {
    const struct {
        const char* type;
        std::set<std::string> kinds;
    } cases[] = {
        {"FS", {"Fa ", "Fz "}}, {"KS", {"Fk ", "Pk "}}, {"PA", {"Pa ", "Pk "}},
        {"FZ", {"Pz ", "Fo "}}, {"KZ", {"Zd ", "Ko "}}, {"ZK", {"Zm "}},
        {"ZD", {"Zz "}},        {"IN", {"In "}},
        // the types as the suite-XML files name them
        {"FV", {"Fa ", "Fz "}}, {"WW", {"Ww "}}, {"ZA", {"Zm "}},
    };
    db::WorkArea& d = open("DOKUMENT");
    db::AreaGuard g(d.number());
    memvar::declare_public("b_war") = Value();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(eval(std::string("FILTR_TYP('") + c.type + "', @b_war)").log());
        std::set<std::string> got;
        for (d.go_top(); !d.eof(); d.skip(1))
            if (expr::eval_block(memvar::get("b_war")).log())
                got.insert(d.get(d.field_index("dokument")).str());
        EXPECT_EQ(got, c.kinds);
    }
    memvar::declare_public("b_war") = Value("kept");
    EXPECT_FALSE(eval("FILTR_TYP('XX', @b_war)").log());
    EXPECT_EQ(memvar::get("b_war").str(), "kept");
}

TEST_F(Dict, KindPickerGivesOneSymbolOrSeveral) {
    db::WorkArea& d = open("DOKUMENT");
    db::areas().select_area(d.number());
    d.set_filter("oper_kier == 'z'");
    // one kind: the preselected kind is the current row; the table stays on the chosen one
    keys().keys({K_DOWN, K_ENTER});
    const std::string one = eval("DAJ_DOKUM(10, 30, .F., .F., 'Pz ')").str();
    EXPECT_EQ(one, d.get(d.field_index("dokument")).str());
    EXPECT_NE(one, "Pz ");
    EXPECT_EQ(d.get(d.field_index("oper_kier")).str(), "z");
    keys().key(K_ESC);
    EXPECT_EQ(eval("DAJ_DOKUM(10, 30, .F., .F., 'Pz ')").str(), "???");
    // several kinds: Space marks, Ctrl+W accepts; four characters per kind
    keys().keys({K_SPACE, K_DOWN, K_DOWN, K_ENTER, K_CTRL_W});
    const std::string several = eval("DAJ_DOKUM(2, 45, .F., NIL, NIL, NIL, NIL, NIL, .T.)").str();
    ASSERT_EQ(several.size(), 8u) << several;
    EXPECT_EQ(several[0], '|');
    EXPECT_EQ(several[4], '|');
    keys().keys({K_SPACE, K_ESC});
    EXPECT_EQ(eval("DAJ_DOKUM(2, 45, .F., NIL, NIL, NIL, NIL, NIL, .T.)").str(), "");
    EXPECT_EQ(keys().pending(), 0u);
}

// ---- VAT rates ----------------------------------------------------------------------------

TEST_F(Dict, RateFieldsAreCheckedAndPicked) {
    ASSERT_TRUE(eval("INI_STAWKI(1)").log());
    ASSERT_GT(suite::lstawek(), 1);
    const std::string first = suite::getsymbptu(1), second = suite::getsymbptu(2);
    memvar::declare_public("v_sym") = Value(first);
    EXPECT_TRUE(eval("DOBRY_VAT(@v_sym, .T.)").log());
    memvar::declare_public("v_sym") = Value("#");
    keys().key(K_ENTER);
    EXPECT_FALSE(eval("DOBRY_VAT(@v_sym, .T., .T., .F.)").log());
    // an empty second rate is allowed
    memvar::declare_public("v_sym") = Value(" ");
    EXPECT_TRUE(eval("DOBRY_VAT(@v_sym, .T., .T., .T.)").log());
    // the picker puts the chosen symbol into the variable
    keys().keys({K_DOWN, K_ENTER});
    EXPECT_TRUE(eval("DOBRY_VAT(@v_sym, .T., .F., .F.)").log());
    EXPECT_EQ(memvar::get("v_sym").str(), second);
    keys().key(K_ESC);
    EXPECT_FALSE(eval("DOBRY_VAT(@v_sym, .T., .F., .F.)").log());
    EXPECT_EQ(memvar::get("v_sym").str(), second);
    // a new record (the edit flag false) is checked and offered the list the same way
    keys().keys({K_UP, K_ENTER});
    EXPECT_TRUE(eval("DOBRY_VAT(@v_sym, .F., .F., .F.)").log());
    EXPECT_EQ(memvar::get("v_sym").str(), first);
    memvar::declare_public("v_sym") = Value("#");
    keys().key(K_ENTER);
    EXPECT_FALSE(eval("DOBRY_VAT(@v_sym, .F., .T., .F.)").log());
    EXPECT_EQ(keys().pending(), 0u);
}

// ---- Dates and periods --------------------------------------------------------------------

TEST_F(Dict, ObligationDateFollowsTheRule) {
    const Date d1 = stod("20240305"), d2 = stod("20240320"), d3 = stod("20240301");
    const struct {
        int rule;
        Value dates;
        Date want;
    } cases[] = {
        {1, Value::array({Value(d1), Value(d2), Value(d3)}), d1},
        {2, Value::array({Value(d1), Value(d2), Value(d3)}), d3},
        {3, Value::array({Value(d1), Value(d2), Value(d3)}), d2},
        {4, Value::array({Value(d1), Value(d2), Value(d3)}), d3},
        {5, Value::array({Value(d1), Value(d2), Value(d3)}), d3},
        {0, Value::array({Value(d1), Value(d2), Value(d3)}), d1},
        // an empty date in the rule's place gives way to the first date set
        {3, Value::array({Value(d1), Value(Date{}), Value(d3)}), d1},
        {1, Value::array({Value(Date{}), Value(d2), Value(d3)}), d2},
        {1, Value::array(), Date{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        memvar::declare_public("p_obowiaz") = Value(static_cast<double>(c.rule));
        memvar::declare_public("d_tab") = c.dates;
        memvar::declare_public("kom") = Value("");
        EXPECT_EQ(eval("DAJDATOBOW('s', p_obowiaz, d_tab, @kom)").date(), c.want);
        EXPECT_EQ(memvar::get("kom").str().empty(), !c.want.empty());
    }
}

TEST_F(Dict, RegisterMonthClosedRefusesEntries) {
    db::WorkArea& s = open("SUMY_VAT");
    append(s, {{"przeds", Value("0001")},
               {"rok", Value(2024)},
               {"miesiac", Value(3)},
               {"status", Value(2)}});
    append(s, {{"przeds", Value("0001")},
               {"rok", Value(2024)},
               {"miesiac", Value(4)},
               {"status", Value(1)}});
    EXPECT_TRUE(eval("CZY_MOZNA(2024, 4, .T.)").log());
    EXPECT_TRUE(eval("CZY_MOZNA(2024, 5, .T.)").log());
    EXPECT_FALSE(eval("CZY_MOZNA(2024, 3, .F.)").log());
    ScreenShot shot;
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_FALSE(eval("CZY_MOZNA(2024, 3, .T.)").log());
    EXPECT_NE(shot.text.find("zamknięty"), std::string::npos) << shot.text;
}

TEST_F(Dict, MonthPickerKeepsTheFormOfTheVariable) {
    memvar::declare_public("pik_data") = Value(stod("20240515"));
    // a text: "YYYYMM"; PgDn moves to the next year
    memvar::declare_public("m_okr") = Value("");
    keys().keys({K_PGDN, K_DOWN, K_ENTER});
    ASSERT_TRUE(eval("WYB_OKRESU(0, 0, @m_okr, NIL, NIL, .F.)").log());
    EXPECT_EQ(memvar::get("m_okr").str(), "202506");
    EXPECT_EQ(eval("_MIESIAC(m_okr)").num(), 6);
    EXPECT_EQ(eval("_ROK(m_okr)").num(), 2025);
    // a number starts on its own month; a date gets the first day of the month
    memvar::declare_public("m_okr") = Value(202311.0);
    keys().keys({K_UP, K_ENTER});
    ASSERT_TRUE(eval("WYB_OKRESU(0, 0, @m_okr)").log());
    EXPECT_EQ(memvar::get("m_okr").num(), 202310);
    memvar::declare_public("m_okr") = Value(stod("20240210"));
    keys().key(K_ENTER);
    ASSERT_TRUE(eval("WYB_OKRESU(0, 0, @m_okr)").log());
    EXPECT_EQ(dtos(memvar::get("m_okr").date()), "20240201");
    keys().key(K_ESC);
    EXPECT_FALSE(eval("WYB_OKRESU(0, 0, @m_okr)").log());
    EXPECT_EQ(dtos(memvar::get("m_okr").date()), "20240201");
}

// The years of the month list stand in one column, after names with Polish letters too.
TEST_F(Dict, MonthPickerAlignsTheYears) {
    memvar::declare_public("m_okr") = Value(202410.0);
    std::string shown;
    keys().action([&] { shown = platform::term::screen_text(); }).key(K_ESC);
    EXPECT_FALSE(eval("WYB_OKRESU(0, 0, @m_okr)").log());
    std::vector<size_t> columns;
    std::istringstream in(shown);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("2024");
        if (at == std::string::npos) continue;
        // the place on the screen: the characters before the year, not their bytes
        size_t places = 0;
        for (size_t i = 0; i < at; ++i)
            if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++places;
        columns.push_back(places);
    }
    ASSERT_EQ(columns.size(), 12u) << shown;
    for (size_t c : columns) EXPECT_EQ(c, columns[0]) << shown;
}

// ---- Names and texts ----------------------------------------------------------------------

TEST_F(Dict, OperationAndAmountNames) {
    const struct {
        const char* text;
        const char* want;
    } cases[] = {
        {"NAZWAOPERACJI('s')", "Sprzedax`"},
        {"NAZWAOPERACJI('z')", "Zakup"},
        {"NAZWAOPERACJI('w')", "Wewne`trzne"},
        {"NAZWAOPERACJI('x')", ""},
        {"DAJNKWOTY('s', 2)", "Podatek VAT nalex`ny"},
        {"DAJNKWOTY('z', 2)", "Podatek VAT naliczony"},
        {"DAJNKWOTY('w', 1)", "Wartos`c` w cenach ewidencyjnych"},
        {"DAJNKWOTY('s', 99)", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.text).str(), c.want) << c.text;
}

TEST_F(Dict, DescriptionsArePickedOrTyped) {
    db::WorkArea& o = open("OPIS");
    append(o, {{"kod", Value("1")}, {"opis", Value("Sprzedaz towarow")}});
    append(o, {{"kod", Value("2")}, {"opis", Value("Zakup materialow")}});
    keys().keys({K_DOWN, K_ENTER});
    EXPECT_EQ(eval("JAKI_OPIS('Sprzedaz towarow')").str(), "Zakup materialow");
    keys().key(K_ESC);
    EXPECT_EQ(eval("JAKI_OPIS('stary')").str(), "stary");
    // the last line lets the operator type another description
    keys().keys({K_DOWN, K_DOWN, K_ENTER}).type("Inny").key(K_ENTER);
    EXPECT_EQ(eval("JAKI_OPIS('')").str(), "Inny");
    // the book's dictionary fills m_opis
    memvar::declare_public("m_opis") = Value("");
    keys().key(K_ENTER);
    EXPECT_TRUE(eval("F_TOOLS('ksiega')").log());
    EXPECT_EQ(memvar::get("m_opis").str(), "Sprzedaz towarow");
    memvar::declare_public("osp_szcz") = Value("  szczegoly  ");
    EXPECT_EQ(eval("DAJ_SZCZ()").str(), "szczegoly");
    EXPECT_EQ(keys().pending(), 0u);
}

// The description check takes the Polish letters of the data's standard and the printable
// ASCII characters; another alphabet's letter or a control character is refused with a message.
TEST_F(Dict, EventDescriptionsHoldOnlyWhatTheFilesCarry) {
    const std::string polish = text::daj_pol(static_cast<int>(memvar::num("p_pol", 2)));
    ASSERT_EQ(polish.size(), 18u);
    char other = '\x80';  // a byte above ASCII that is none of the Polish letters
    while (polish.find(other) != std::string::npos) ++other;
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {"Sprzedaz towarow 23% (A/1-2)", true},
        {"Zakup " + polish, true},
        {"", true},
        {std::string("Cafe") + other, false},
        {"Tab\tstop", false},
        {std::string("Zero\0", 5), false},
    };
    for (const Case& c : cases) {
        memvar::declare_public("m_opis") = Value(c.text);
        std::string shown;
        if (!c.ok) keys().action([&] { shown = platform::term::screen_text(); }).key(K_ENTER);
        EXPECT_EQ(suite::m_opis(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_NE(shown.find("Opis zdarzenia mo"), std::string::npos) << shown;
        }
    }
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dict, JpkMarkingsAreEditedThroughTheReferences) {
    memvar::declare_public("g") = Value("");
    memvar::declare_public("p") = Value("TP|");
    memvar::declare_public("d") = Value("");
    memvar::declare_public("k") = Value("");
    // GTU field: open the list, mark the first two codes, accept; then accept the window
    keys().keys({K_SPACE, K_SPACE, K_DOWN, K_SPACE, K_ENTER, K_CTRL_W});
    ASSERT_TRUE(eval("JPK_OZ_VSP(@g, @p, @d, NIL, DATE(), @k)").log());
    EXPECT_EQ(memvar::get("g").str(), "01|02|");
    EXPECT_EQ(memvar::get("p").str(), "TP|");
    // Esc leaves every mark as it was
    keys().keys({K_DOWN, K_SPACE, K_SPACE, K_ENTER, K_ESC});
    EXPECT_FALSE(eval("JPK_OZ_VZAK(@d, @p, NIL, DATE(), @k)").log());
    EXPECT_EQ(memvar::get("d").str(), "");
    EXPECT_EQ(memvar::get("p").str(), "TP|");
    // Enter on the last field, the KSeF mark, accepts the window with the mark chosen there
    std::string shown;
    keys().key(K_PGDN).key(K_SPACE).action([&] { shown = platform::term::screen_text(); });
    keys().key(K_ENTER);
    ASSERT_TRUE(eval("JPK_OZ_VZAK(@d, @p, NIL, DATE(), @k)").log());
    EXPECT_EQ(memvar::get("k").str(), "OFF");
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Tryb awaryjny (OFF)"), std::string::npos) << shown;
}

}  // namespace

namespace {

// ---- Rate-table services, counts, journal files, INI and track-and-trace objects -----------

TEST_F(Dict, FiscalLettersAreKeptPerDeviceUntilWritten) {
    EXPECT_EQ(eval("FISKI(1, 'A')").str(), " ");
    EXPECT_EQ(eval("FISKI(1, 'A', 'B')").str(), "B");
    EXPECT_EQ(eval("FISKI(2, 'A', 'D')").str(), "D");
    EXPECT_EQ(eval("FISKI(1, 'A')").str(), "B");
    ASSERT_TRUE(eval("ZAPIS_STAWEK()").log());
    // written to the table: another branch's run reads its own, this branch reads them back
    db::WorkArea& f = open("VATFISC");
    int rows = 0;
    for (f.go_top(); !f.eof(); f.skip(1)) ++rows;
    EXPECT_EQ(rows, 2);
    // a second assignment of the same rate replaces the first, no new row
    EXPECT_EQ(eval("FISKI(1, 'A', 'C')").str(), "C");
    ASSERT_TRUE(eval("ZAPIS_STAWEK()").log());
    rows = 0;
    for (f.go_top(); !f.eof(); f.skip(1)) ++rows;
    EXPECT_EQ(rows, 2);
    memvar::declare_public("p_zkld") = Value("2");
    EXPECT_EQ(eval("FISKI(1, 'A')").str(), " ");
    memvar::declare_public("p_zkld") = Value("1");
    EXPECT_EQ(eval("FISKI(1, 'A')").str(), "C");
    EXPECT_EQ(eval("FISKI(2, 'A')").str(), "D");
}

TEST_F(Dict, CountryNamesAndCountryRates) {
    EXPECT_EQ(eval("OS_NAZ_KRAJ('DE')").str(), "Niemcy");
    EXPECT_EQ(eval("OS_NAZ_KRAJ('gr')").str(), "Grecja");
    EXPECT_EQ(eval("OS_NAZ_KRAJ('US')").str(), "");
    // a country without rates: a message, nothing chosen
    memvar::declare_public("n_id") = Value(0.0);
    keys().key(K_ENTER);
    EXPECT_FALSE(eval("OSS_STAWKI('wybor', @n_id, 'ZZ')").log());
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dict, RecordCountsWithinAKeyPrefix) {
    db::WorkArea& d = open("DOKUMENT");
    db::areas().select_area(d.number());
    d.set_order(1);
    const double all = eval("_REC_COUNT()").num();
    EXPECT_GT(all, 10);
    EXPECT_EQ(eval("_REC_COUNT('00011F')").num(), 4);  // Fa, Fk, Fz, Fo
    EXPECT_EQ(eval("_REC_COUNT('9999')").num(), 0);
    // the scope and record stay as they were
    d.go_top();
    d.skip(2);
    const uint32_t rec = d.recno();
    eval("_REC_COUNT('00011P')");
    EXPECT_EQ(d.recno(), rec);
    EXPECT_EQ(eval("_REC_COUNT()").num(), all);
}

TEST_F(Dict, JournalFilesOfAnEnterprise) {
    Value v = eval("SPR_PL_TRA('0001')");
    ASSERT_TRUE(v.is_array());
    ASSERT_EQ(v.arr().size(), 7u);
    double sum = 0;
    for (const Value& x : v.arr()) sum += x.num();
    EXPECT_EQ(sum, 0);
    const std::string folder = db::przeds_path();
    std::ofstream(folder + "/TRANNAGL.DBF") << "x";
    EXPECT_EQ(eval("SPR_PL_TRA('0001')[1]").num(), 1);
    EXPECT_EQ(eval("SPR_PL_TRA('0001')[2]").num(), 0);
}

TEST_F(Dict, IniAndTrackAndTraceObjectsByName) {
    memvar::declare_public("plik") = Value(dir + "/link.ini");
    memvar::declare_public("o") = Value();
    eval("o := TINIFILE():new(plik)");
    EXPECT_TRUE(eval("o:WriteIniString('Link', 'Adres', 'host')").log());
    EXPECT_TRUE(eval("o:WriteIniNumeric('Link', 'Port', 21)").log());
    EXPECT_TRUE(eval("o:UpdateIniFile()").log());
    eval("o:Destroy()");
    std::ifstream in(dir + "/link.ini");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Adres=host"), std::string::npos) << text;
    EXPECT_NE(text.find("Port=21"), std::string::npos) << text;
    // without a configured link the report is not made and says so in the event log
    eval("o := TTRACE():new('Wz', '000123')");
    EXPECT_FALSE(eval("o:ZrobDok()").log());
    eval("o:Destroy()");
}

}  // namespace

namespace {

// ---- Ready-made table browses -------------------------------------------------------------

TEST_F(Dict, BrowseWithAUserFunctionNamedByText) {
    db::WorkArea& d = open("DOKUMENT");
    db::areas().select_area(d.number());
    d.set_order(1);
    std::vector<int> modes;
    std::string seen_on_f2;
    expr::register_routine("UF_TEST", [&](expr::Args& a) {
        const int mode = static_cast<int>(a[0].num());
        modes.push_back(mode);
        if (mode == 4 && term::lastkey() == K_F2) {
            seen_on_f2 = d.get(d.field_index("dokument")).str();
            return Value(1.0);
        }
        return Value(term::lastkey() == K_ESC ? 0.0 : 1.0);
    });
    ScreenShot shot;
    keys().action(shot.take()).keys({K_DOWN, K_DOWN, K_F2, K_UP, K_UP, K_UP, K_ESC});
    eval(
        "E_DBEDIT(3, 2, 20, 77, {'dokument', 'nazwa_dok'}, 'uf_test', .T., "
        "{'Symbol', 'Nazwa'}, '', ' | ')");
    EXPECT_NE(shot.text.find("Symbol"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Faktura VAT"), std::string::npos) << shot.text;
    // the keys the browse does not move on reach the function in mode 4; hitting the top
    // reports mode 1
    EXPECT_EQ(std::count(modes.begin(), modes.end(), 4), 2);
    EXPECT_NE(std::find(modes.begin(), modes.end(), 1), modes.end());
    d.go_top();
    d.skip(2);
    EXPECT_EQ(seen_on_f2, d.get(d.field_index("dokument")).str());
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dict, BrowseConfirmedWithEnterLeavesTheRowCurrent) {
    db::WorkArea& d = open("DOKUMENT");
    db::areas().select_area(d.number());
    d.set_order(1);
    keys().keys({K_DOWN, K_ENTER});
    EXPECT_TRUE(eval("TBDBEDIT(3, 2, 20, 77, {'Symbol'}, {{|| dokument}})").log());
    const std::string chosen = d.get(d.field_index("dokument")).str();
    d.go_top();
    d.skip(1);
    EXPECT_EQ(chosen, d.get(d.field_index("dokument")).str());
    keys().key(K_ESC);
    EXPECT_FALSE(eval("TBDBEDIT(3, 2, 20, 77, {'Symbol'}, {{|| dokument}})").log());
}

}  // namespace

namespace {

TEST_F(Dict, SnapshotTableReorganisedWithAndWithoutPacking) {
    const std::string folder = db::przeds_path() + "/STAN2DZ";
    std::filesystem::create_directories(folder);
    suite::TableSchema s = *suite::find_schema("STANDZIEN");
    s.name = "ST202401";
    suite::create_table(folder, s, [](db::WorkArea& w) {
        for (int i = 1; i <= 3; ++i) {
            suite::append(w);
            suite::put(w, "zaklad", Value("1"));
            suite::put(w, "material", Value(std::string("T").append(std::to_string(i))));
            suite::put(w, "data_st", Value(stod("20240131")));
        }
    });
    ASSERT_TRUE(db::_open_local(db::przeds_path() + "/STAN2DZ/", "ST202401.DBF", "ST_T", "E"));
    {
        db::WorkArea* w = db::areas().find("st_t");
        db::AreaGuard g(w->number());
        w->go_top();
        eval("DBDELETE()");
        w->table().flush_record();
    }
    // held open by someone: refused
    EXPECT_FALSE(eval("REIND_STDZ(.T., .F., 'ST202401.DBF', 'ST202401.DBF')").log());
    db::_close_local("ST_T");
    EXPECT_TRUE(eval("REIND_STDZ(.F., .F., 'ST202401.DBF', 'ST202401.DBF')").log());
    EXPECT_TRUE(eval("REIND_STDZ(.T., .F., 'ST202401.DBF', 'ST202401.DBF')").log());
    ASSERT_TRUE(db::_open_local(db::przeds_path() + "/STAN2DZ/", "ST202401.DBF", "ST_T", "S"));
    db::WorkArea* w = db::areas().find("st_t");
    db::areas().select_area(w->number());
    EXPECT_EQ(eval("LASTREC()").num(), 2);
    // the orders were built again and find the records
    EXPECT_EQ(eval("_REC_COUNT()").num(), 2);
    db::_close_local("ST_T");
    // names that leave the folder are refused
    EXPECT_FALSE(eval("REIND_STDZ(.T., .F., '..\\ST202401.DBF', '')").log());
}

// The print formats offered for a document are those of its kind's family: a sales document is
// not offered the formats warehouse kinds name (nor the warehouse editor's defaults), a
// warehouse document not those sales kinds name; a stocktaking is offered its own kinds'
// formats, neither the receipts' and issues' nor the sales'; a format no kind names is offered
// to all. A stocktaking whose kinds name no format is offered the warehouse documents' formats.
TEST_F(Dict, PrintFormatsOfferedAreThoseOfTheDocumentsFamily) {
    db::WorkArea& f = open("POZ_FAKT");
    const std::string br = suite::przeds(), z = suite::zaklad();
    for (const char* c : {"F", "M", "v", "Z", "i"})
        append(f, {{"przeds", Value(br)},
                   {"zaklad", Value(z)},
                   {"rodz_fa", Value(c)},
                   {"nazwa_fa", Value(std::string("Format ") + c)}});
    db::WorkArea& k = open("DOKUMENT");
    append(k, {{"przeds", Value(br)},
               {"zaklad", Value(z)},
               {"dokument", Value("Xs ")},
               {"oper_kier", Value("s")},
               {"magazyn", Value("3")},
               {"rodz_fa", Value("F")}});
    append(k, {{"przeds", Value(br)},
               {"zaklad", Value(z)},
               {"dokument", Value("Xm ")},
               {"oper_kier", Value("z")},
               {"magazyn", Value("3")},
               {"rodz_fa", Value("M")}});
    append(k, {{"przeds", Value(br)},
               {"zaklad", Value(z)},
               {"dokument", Value("In ")},
               {"oper_kier", Value("i")},
               {"magazyn", Value("1")},
               {"rodz_fa", Value("i")}});
    // A customer's order and a supplier's order, naming no format of their own.
    append(k, {{"przeds", Value(br)},
               {"zaklad", Value(z)},
               {"dokument", Value("Xo ")},
               {"oper_kier", Value("s")},
               {"magazyn", Value("7")}});
    append(k, {{"przeds", Value(br)},
               {"zaklad", Value(z)},
               {"dokument", Value("Xd ")},
               {"oper_kier", Value("z")},
               {"magazyn", Value("7")}});
    memvar::PrivateScope scope;
    scope.declare("_dokument", Value("Xs "));
    auto offers = [&](const char* kind, const std::vector<std::string>& offered,
                      const std::vector<std::string>& not_offered) {
        memvar::assign("_dokument", Value(kind));
        ScreenShot shot;
        keys().action(shot.take()).key(K_ENTER);
        EXPECT_TRUE(suite::form_dom(1, ""));
        for (const std::string& t : offered)
            EXPECT_NE(shot.text.find(t), std::string::npos) << kind << t << shot.text;
        for (const std::string& t : not_offered)
            EXPECT_EQ(shot.text.find(t), std::string::npos) << kind << t << shot.text;
    };
    offers("Xs ", {"Format F", "Format Z"}, {"Format M", "Format v", "Format i"});
    offers("Xm ", {"Format M", "Format v", "Format Z"}, {"Format F", "Format i"});
    offers("In ", {"Format i", "Format Z"}, {"Format F", "Format M", "Format v"});
    // A customer's order prints as the sales documents do, a supplier's order as the warehouse's.
    offers("Xo ", {"Format F", "Format Z"}, {"Format M", "Format v", "Format i"});
    offers("Xd ", {"Format M", "Format v", "Format Z"}, {"Format F", "Format i"});
    // The stocktaking kinds naming no format of their own.
    for (uint32_t r = 1; r <= k.table().record_count(); ++r) {
        k.go_to(r);
        if (db::field_text(k, "oper_kier") != "i") continue;
        db::AreaGuard g(k.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(k, "rodz_fa", Value(" "));
        k.table().flush_record();
        db::_db_unlock(0);
    }
    offers("In ", {"Format M", "Format v", "Format Z"}, {"Format F"});
}

}  // namespace

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

#include <cstdio>

#include <memory>
#include <span>
#include <string>

#include "fiscal/scale.h"
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/devices/scale.h"
#include "platform/expr/error.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/raport.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/operators.h"
#include "platform/term/keys.h"
#include "tests/app/data_fixture.h"

using platform::Value;
namespace db = platform::db;
namespace fs = platform::fs;
namespace memvar = platform::memvar;
namespace pdev = platform::devices;
namespace term = platform::term;
using app_testing::ScreenShot;

namespace {

class Dev3Scale : public app_testing::DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        enter_branch();
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        fs::set_event_log_folder(dir);
        memvar::declare_public("sp_ceny") = Value(false);
        memvar::declare_public("sp_axiscom") = Value(1.0);
        memvar::declare_public("sp_axisjm") = Value(1.0);
        memvar::declare_public("p_query") = Value(1.0);
        auto s = std::make_unique<pdev::ScriptedScale>();
        scale = s.get();
        pdev::install_scale_program(std::move(s));
    }
    void TearDown() override {
        pdev::install_scale_program(nullptr);
        DataFolderTest::TearDown();  // back in the folder the test started in
    }
    // Runs f with Enter queued for the messages it shows; the screen of the first one.
    std::string answered(const std::function<void()>& f, int enters = 1) {
        ScreenShot s;
        if (enters > 0) keys().action(s.take());
        for (int i = 0; i < enters; ++i) keys().key(term::K_ENTER);
        f();
        EXPECT_EQ(keys().pending(), 0u);
        return s.text;
    }
    pdev::ScriptedScale* scale = nullptr;
};

TEST_F(Dev3Scale, ReadingsOfTheResultFile) {
    struct Case {
        std::string reading;
        int result;
        double weight;
        const char* unit;  // a bad reading: what its message says
    } cases[] = {
        {pdev::scale_reading("12.345", "kg"), 0, 12.345, "kg"},
        {pdev::scale_reading("", "kg"), 0, 0, "kg"},
        {pdev::scale_reading(" 3.5 ", " g "), 0, 3.5, "g"},
        {"#ODCZYT Z WAGI#\r\n\"1\",\"kg\"", -2, 0, ""},  // the marker is case-sensitive
        {"#Odczyt z wagi#\r\n 12.5 kg", -2, 0, ""},      // no quote after the weight
        // The unit's closing quote beyond byte 100.
        {"#Odczyt z wagi#\r\n\"1\",\"" + std::string(90, 'k') + "\"", -2, 0, ""},
        // The weight found by the file's structure, whatever its line end.
        {"#Odczyt z wagi#\n\"12.345\",\"kg\"", 0, 12.345, "kg"},
        {"#Odczyt z wagi#\r\"12.345\",\"kg\"", 0, 12.345, "kg"},
        {"#Odczyt z wagi#\"12.345\",\"kg\"", 0, 12.345, "kg"},
        // Only a plain decimal of the scale's range is a weight.
        {pdev::scale_reading("abc", "kg"), -2, 0, "ciężar \"abc\" nie jest liczbą"},
        {pdev::scale_reading("NaN", "kg"), -2, 0, "ciężar \"NaN\" nie jest liczbą"},
        {pdev::scale_reading("inf", "kg"), -2, 0, "ciężar \"inf\" nie jest liczbą"},
        {pdev::scale_reading("0x10", "kg"), -2, 0, "ciężar \"0x10\" nie jest liczbą"},
        {pdev::scale_reading("1e300", "kg"), -2, 0, "ciężar \"1e300\" nie jest liczbą"},
        {pdev::scale_reading("-5", "kg"), -2, 0, "ciężar \"-5\" nie jest liczbą"},
        {pdev::scale_reading("100000000000000", "kg"), -2, 0, "spoza zakresu wagi"},
        {"#Odczyt z wagi#\r\n\"1\";\"kg\"", -2, 0, ""},  // no "," between the two
        // A unit the unit register cannot hold: control bytes, or a name of 70 characters.
        {pdev::scale_reading("1", "k\x01g"), -2, 0, "znak sterujący w jednostce miary"},
        {pdev::scale_reading("1", "k\x1bg"), -2, 0, "znak sterujący w jednostce miary"},
        {pdev::scale_reading("1", std::string(70, 'k')), -2, 0, "dłuższa niż 10 znaków"},
        {pdev::scale_reading("1", "kilogramy"), 0, 1, "kilogramy"},
    };
    for (const Case& c : cases) {
        scale->reading = c.reading;
        double w = -1;
        std::string jm = "x";
        int r = 0;
        const std::string shot = answered([&] { r = devices::getwaga(w, jm); }, c.result ? 1 : 0);
        EXPECT_EQ(r, c.result) << c.reading;
        EXPECT_DOUBLE_EQ(w, c.weight) << c.reading;
        if (c.result == 0) {
            EXPECT_EQ(jm, c.unit);
        } else {
            EXPECT_NE(shot.find("Błędny format pliku z informacją z wagi!"), std::string::npos);
            EXPECT_NE(shot.find(c.unit), std::string::npos) << shot;  // what was wrong
        }
        // The result file is consumed.
        EXPECT_FALSE(fs::file(scale->last_path)) << c.reading;
        EXPECT_EQ(scale->last_path.substr(0, 5), "FISK/");
    }
    // The format error was recorded for the device report.
    EXPECT_EQ(devices::azodova(), 1003);
    std::string group, detail;
    devices::axparmessa(0, group, detail);
    EXPECT_NE(detail.find(" - "), std::string::npos);
}

TEST_F(Dev3Scale, PortOfTheScaleProgram) {
    scale->reading = pdev::scale_reading("1", "kg");
    const Value ports[][2] = {{Value(0.0), Value(1.0)},
                              {Value(4.0), Value(1.0)},
                              {Value("2"), Value(1.0)},
                              {Value(3.0), Value(3.0)}};
    for (const auto& p : ports) {
        memvar::assign("sp_axiscom", p[0]);
        double w = 0;
        std::string jm;
        EXPECT_EQ(devices::getwaga(w, jm), 0);
        EXPECT_EQ(scale->last_port, p[1].num());
    }
}

TEST_F(Dev3Scale, NoScaleProgram) {
    pdev::install_scale_program(nullptr);
    double w = 5;
    std::string jm;
    int r = 0;
    const std::string shot = answered([&] { r = devices::getwaga(w, jm); });
    EXPECT_EQ(r, -2);
    EXPECT_NE(shot.find("Błąd odczytu pliku z informacją z wagi!."), std::string::npos);
}

TEST_F(Dev3Scale, TestModeReadsTheSharedFileAndKeepsIt) {
    ASSERT_TRUE(fs::writefile("DEBUGWIN", ""));
    fs::makedir("FISK");
    ASSERT_TRUE(fs::writefile("FISK/WAGA.AXS", pdev::scale_reading("2.5", "kg")));
    for (int i = 0; i < 2; ++i) {
        double w = 0;
        std::string jm;
        int r = -1;
        answered([&] { r = devices::getwaga(w, jm); });  // the test-mode note
        EXPECT_EQ(r, 0);
        EXPECT_DOUBLE_EQ(w, 2.5);
    }
    EXPECT_TRUE(fs::file("FISK/WAGA.AXS"));
    EXPECT_EQ(scale->runs, 0);
}

class Dev3ScaleUnits : public Dev3Scale {
  protected:
    void SetUp() override {
        Dev3Scale::SetUp();
        memvar::assign("sp_axisjm", Value(2.0));
        ASSERT_TRUE(db::_open_set("STAN_MAG|JM", ""));
        unit("     1", "kg");
        unit("     2", "g");
        unit("     3", "szt");
        card("A", 1, "     2");
        card("B", 1, "");
    }
    void append(const char* alias, const std::vector<std::pair<const char*, Value>>& fields) {
        db::WorkArea* w = db::areas().find(alias);
        db::AreaGuard sel(w->number());
        ASSERT_TRUE(db::_appe_blan());
        for (const auto& [f, v] : fields) db::put_field(*w, f, v);
        db::_db_unlock(0);
    }
    void unit(const char* code, const char* name) {
        append("jm", {{"slownik", Value(" ")}, {"jm", Value(code)}, {"nazwa", Value(name)}});
    }
    void converter(const char* from, const char* to, double m) {
        append("jm", {{"slownik", Value("P")},
                      {"jm", Value(from)},
                      {"jm1", Value(to)},
                      {"mnoznik", Value(m)}});
    }
    void card(const char* code, double mag, const char* jm) {
        append("stan_mag", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"filt", Value("11")},
                            {"material", Value(code)},
                            {"magazyn", Value(mag)},
                            {"jm", Value(jm)}});
    }
};

TEST_F(Dev3ScaleUnits, WeightInTheGoodsUnit) {
    scale->reading = pdev::scale_reading("1.5", "kg");
    // One kilogram is a thousand grams, whichever way the converter is stored.
    converter("     1", "     2", 1000);
    Value q;
    EXPECT_TRUE(devices::ciezarzwagi(q, "A", 1, 0));
    EXPECT_DOUBLE_EQ(q.num(), 1500);
    db::WorkArea* jm = db::areas().find("jm");
    db::AreaGuard sel(jm->number());
    jm->go_bottom();
    ASSERT_TRUE(db::_rec_lock());
    db::put_field(*jm, "jm", Value("     2"));
    db::put_field(*jm, "jm1", Value("     1"));
    db::put_field(*jm, "mnoznik", Value(0.001));
    db::_db_unlock(0);
    EXPECT_TRUE(devices::ciezarzwagi(q, "A", 1, 0));
    EXPECT_DOUBLE_EQ(q.num(), 1500);
    // Equal units need no converter.
    scale->reading = pdev::scale_reading("7", "g");
    EXPECT_TRUE(devices::ciezarzwagi(q, "A", 1, 0));
    EXPECT_DOUBLE_EQ(q.num(), 7);
}

// Only the setting 2 converts: any other value takes the weight as read, in the scale's unit,
// without looking at the goods card or the units (the unit "funt" is in no register).
TEST_F(Dev3ScaleUnits, OnlySettingTwoConverts) {
    scale->reading = pdev::scale_reading("2.5", "funt");
    for (double setting : {0.0, 1.0, 3.0}) {
        SCOPED_TRACE(setting);
        memvar::assign("sp_axisjm", Value(setting));
        Value q;
        EXPECT_TRUE(devices::ciezarzwagi(q, "A", 1, 0));
        EXPECT_DOUBLE_EQ(q.num(), 2.5);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The scale's unit is the register's unit of that whole name: a name that only begins a longer
// one ("k" of "kg", "sz" of "szt") is a unit the register lacks, never the longer one.
TEST_F(Dev3ScaleUnits, AUnitIsFoundByItsWholeName) {
    converter("     1", "     2", 1000);
    card("C", 1, "     3");
    const struct {
        const char* unit;
        const char* goods;
    } cases[] = {{"k", "A"}, {"sz", "C"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        scale->reading = pdev::scale_reading("1.5", c.unit);
        Value q(9.0);
        ScreenShot s;
        keys().action(s.take()).type("N");
        EXPECT_FALSE(devices::ciezarzwagi(q, c.goods, 1, 0));
        EXPECT_EQ(q.num(), 0);
        EXPECT_NE(
            s.text.find("Odczyt z wagi wykonano w jednostkach: \"" + std::string(c.unit) + "\""),
            std::string::npos)
            << s.text;
        EXPECT_EQ(keys().pending(), 0u);
    }
}

TEST_F(Dev3ScaleUnits, MissingPiecesAndTheOperatorDeclines) {
    Value q(9.0);
    // A unit the register lacks.
    scale->reading = pdev::scale_reading("1", "funt");
    ScreenShot s;
    keys().action(s.take()).type("N");
    EXPECT_FALSE(devices::ciezarzwagi(q, "A", 1, 0));
    EXPECT_EQ(q.num(), 0);
    EXPECT_NE(s.text.find("Odczyt z wagi wykonano w jednostkach: \"funt\""), std::string::npos);
    // No goods card.
    scale->reading = pdev::scale_reading("1", "kg");
    const std::string none = answered([&] { EXPECT_FALSE(devices::ciezarzwagi(q, "Z", 1, 0)); });
    EXPECT_NE(none.find("Brak towaru: \"Z\" w mag. \"1\"!"), std::string::npos);
    // The code as the item holds it, 13 characters, in its quotes.
    scale->reading = pdev::scale_reading("1", "kg");
    const std::string padded = answered(
        [&] { EXPECT_FALSE(devices::ciezarzwagi(q, std::string("Z").append(12, ' '), 1, 0)); });
    EXPECT_NE(padded.find("Brak towaru: \"Z            \" w mag. \"1\"!"), std::string::npos)
        << padded;
    // A goods card without a unit.
    keys().type("N");
    EXPECT_FALSE(devices::ciezarzwagi(q, "B", 1, 0));
    // Units without a converter.
    ScreenShot conv;
    keys().action(conv.take()).type("N");
    EXPECT_FALSE(devices::ciezarzwagi(q, "A", 1, 0));
    EXPECT_NE(conv.text.find("Brak definicji przelicznika jednostek miary!"), std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dev3Scale, AFailedReadingIsReportedAndChangesNothing) {
    scale->fail = true;
    Value q(4.0);
    ScreenShot box;
    // The reading's message, then the device report's box for the scale.
    keys().key(term::K_ENTER).action(box.take()).key(term::K_ENTER);
    EXPECT_FALSE(devices::ciezarzwagi(q, "A", 1, 0));
    EXPECT_EQ(q.num(), 0);
    EXPECT_NE(box.text.find("Informacja z wagi => "), std::string::npos);
    // The quantity given by reference stays as it was.
    Value il(3.0);
    keys().key(term::K_ENTER).key(term::K_ENTER);
    EXPECT_EQ(devices::il_z_wagi(&il, Value("A"), Value(1.0), Value(0.0)), 0);
    EXPECT_EQ(il.num(), 3);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dev3Scale, QuantityByReferenceAndKeyHandlerRestored) {
    scale->reading = pdev::scale_reading("0.75", "kg");
    const Value handler = term::setkey(
        17, Value(platform::expr::make_block([](std::span<Value>) { return Value(); })));
    Value il(0.0);
    EXPECT_DOUBLE_EQ(devices::il_z_wagi(&il, Value("A"), Value(1.0), Value(0.0)), 0.75);
    EXPECT_DOUBLE_EQ(il.num(), 0.75);
    EXPECT_FALSE(term::setkey(17).is_nil());
    term::setkey(17, handler);
}

// The maker's program in "FISK" is started there with the port digit and the bare result file
// name; a stand-in checks what it was given and answers as the real one does.
class Dev3AxisProgram : public Dev3Scale {
  protected:
    void SetUp() override {
        Dev3Scale::SetUp();
        pdev::install_scale_program(std::make_unique<pdev::AxisScaleProgram>());
        fs::makedir("FISK");
    }
    void stand_in(const std::string& body) {
        const std::string path = dir + "/FISK/AXIS.EXE";
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(("#!/bin/sh\n" + body).c_str(), f);
        std::fclose(f);
        ::chmod(path.c_str(), 0755);
    }
};

TEST_F(Dev3AxisProgram, TheProgramsReadingBecomesTheWeight) {
    memvar::assign("sp_axiscom", Value(2.0));
    // Run in FISK, with "2" and a file name without folder; it writes the reading there.
    stand_in(
        "[ \"$#\" = 2 ] && [ \"$1\" = 2 ] && [ -d ../FISK ] || exit 9\n"
        "case \"$2\" in */*|*\\\\*) exit 8;; esac\n"
        "printf '#Odczyt z wagi#\\r\\n\"1.250\",\"kg\"' > \"$2\"\n");
    double w = 0;
    std::string jm;
    EXPECT_EQ(devices::getwaga(w, jm), 0);
    EXPECT_DOUBLE_EQ(w, 1.25);
    EXPECT_EQ(jm, "kg");
}

TEST_F(Dev3AxisProgram, MissingOrFailingProgramIsAFailedReading) {
    struct Case {
        const char* body;  // nullptr: no program
        const char* said;
    } cases[] = {
        {nullptr, "Brak programu obsługi wagi: FISK\\AXIS.EXE"},
        // A reading left behind by a program that then failed is not believed.
        {"printf '#Odczyt z wagi#\\r\\n\"3\",\"kg\"' > \"$2\"\nexit 4\n",
         "Program FISK\\AXIS.EXE zakończył się błędem 4"},
    };
    for (const Case& c : cases) {
        ::unlink((dir + "/FISK/AXIS.EXE").c_str());
        if (c.body) stand_in(c.body);
        double w = 5;
        std::string jm;
        int r = 0;
        const std::string shot = answered([&] { r = devices::getwaga(w, jm); }, 2);
        EXPECT_EQ(r, -2) << c.said;
        EXPECT_DOUBLE_EQ(w, 0);
        EXPECT_NE(shot.find(c.said), std::string::npos) << shot;
    }
}

}  // namespace

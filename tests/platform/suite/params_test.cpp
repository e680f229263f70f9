#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/fs/paths.h"
#include "platform/suite/classification.h"
#include "platform/suite/folders.h"
#include "platform/suite/params.h"
#include "platform/suite/settings.h"
#include "platform/suite/ui.h"
#include "suite_fixture.h"

using namespace platform;
using namespace platform::suite;

namespace {

class Params : public ::testing::Test {
  protected:
    void SetUp() override {
        memvar::reset_all();
        _kat_ini(dir.path() + "/CFG");
        forget_enterprise_folders();
    }
    void TearDown() override { memvar::reset_all(); }

    // Every known parameter exists as a public of its own type.
    void expect_complete_set() {
        for (const ParamDef& d : param_defs()) {
            Value* v = memvar::find(d.name);
            ASSERT_NE(v, nullptr) << d.name;
            EXPECT_TRUE(memvar::is_public(d.name)) << d.name;
            EXPECT_TRUE(d.acceptable(*v)) << d.name << " of type " << v->valtype();
        }
    }

    suite_test::TempDir dir;
};

TEST_F(Params, TableHasEveryScreenParameterOnceWithItsDefaultAcceptable) {
    std::set<std::string> names;
    for (const ParamDef& d : param_defs()) {
        EXPECT_TRUE(names.insert(memvar::canonical(d.name)).second) << "twice: " << d.name;
        EXPECT_TRUE(d.acceptable(d.default_value())) << d.name;
        EXPECT_EQ(d.name.rfind("sp_", 0), 0u) << d.name;
    }
    EXPECT_GE(names.size(), 176u + 7u);
    // A few of each kind, with the type the screens rely on.
    EXPECT_EQ(find_param("sp_kontrol")->type, 'L');
    EXPECT_EQ(find_param("sp_opak_zw")->type, 'N');
    EXPECT_EQ(find_param("sp_podp_fa")->type, 'C');
    EXPECT_EQ(find_param("sp_ks_dkontk2")->type, 'L');
    EXPECT_EQ(find_param("SP_KS_DKON"), find_param("sp_ks_dkontk2"));  // ten characters count
    EXPECT_EQ(find_param("sp_nie_ma"), nullptr);
}

TEST_F(Params, FileNameWritesBlanksOfTheEnterpriseAsUnderscores) {
    std::string f = parameter_file("  12", "1");
    EXPECT_EQ(f.substr(f.size() - 12), "\\SP__121.xpf");
    EXPECT_NE(f.find("\\MEM\\"), std::string::npos);
}

TEST_F(Params, MissingFileGivesTheWholeTypedSet) {
    IniSpResult r = ini_sp("0001", "1");
    EXPECT_FALSE(r.file_read);
    EXPECT_EQ(r.defaulted.size(), param_defs().size());
    expect_complete_set();
    EXPECT_EQ(memvar::get("sp_podp_fa").str(), "Fa ");
    EXPECT_DOUBLE_EQ(memvar::get("sp_zaokr").num(), 0.01);
}

TEST_F(Params, FileWithHalfTheParametersKeepsThemAndDefaultsTheRest) {
    const auto& defs = param_defs();
    // Save every second parameter with a value other than its default.
    for (size_t i = 0; i < defs.size(); i += 2) {
        const ParamDef& d = defs[i];
        Value v = d.type == 'L'   ? Value(!d.logical)
                  : d.type == 'N' ? Value(d.lo > d.hi       ? d.number + 1
                                          : d.number < d.hi ? d.hi
                                                            : d.lo)
                                  : Value(d.text + "x");
        memvar::declare_public(d.name) = v;
    }
    ASSERT_TRUE(save_sp("0001", "1"));
    memvar::reset_all();

    IniSpResult r = ini_sp("0001", "1");
    EXPECT_TRUE(r.file_read);
    expect_complete_set();
    for (size_t i = 0; i < defs.size(); ++i) {
        const ParamDef& d = defs[i];
        const Value& v = memvar::get(d.name);
        if (i % 2 == 0) {
            EXPECT_FALSE(v.exact_equal(d.default_value())) << d.name << " lost its saved value";
        } else
            EXPECT_TRUE(v.exact_equal(d.default_value())) << d.name << " not defaulted";
    }
    EXPECT_EQ(r.defaulted.size(), defs.size() / 2);
}

// What the file holds is kept as saved, even of another type or outside the range, the barcode
// parameters of older files aside (put right, see below). Only what the file lacks gets its
// default.
TEST_F(Params, ValuesOfAnotherTypeOrRangeAreKeptAsSaved) {
    for (const ParamDef& d : param_defs()) memvar::declare_public(d.name) = d.default_value();
    memvar::declare_public("sp_kontrol") = Value(1);          // a logical held as a number
    memvar::declare_public("sp_cz_kres") = Value(false);      // an older file's logical
    memvar::declare_public("sp_kodp_un") = Value(4);          // outside 1-3
    memvar::declare_public("sp_data") = Value("14");          // a number held as a text
    memvar::declare_public("sp_zz_obcy") = Value("zostaje");  // another subsystem's own
    memvar::release_publics("sp_pict");
    memvar::release_publics("sp_nr_szer");
    ASSERT_TRUE(save_sp("0001", "1"));
    memvar::reset_all();

    IniSpResult r = ini_sp("0001", "1");
    EXPECT_TRUE(r.file_read);
    EXPECT_EQ(memvar::get("sp_kontrol").num(), 1);
    EXPECT_EQ(memvar::get("sp_cz_kres").num(), 2);
    EXPECT_EQ(memvar::get("sp_kodp_un").num(), 1);
    EXPECT_EQ(memvar::get("sp_data").str(), "14");
    EXPECT_EQ(memvar::get("sp_zz_obcy").str(), "zostaje");
    // The two the file lacks come with their defaults, and nothing else is defaulted.
    EXPECT_EQ(memvar::get("sp_pict").str(), find_param("sp_pict")->text);
    EXPECT_EQ(memvar::get("sp_nr_szer").num(), 20);
    EXPECT_EQ(r.defaulted, (std::vector<std::string>{"sp_pict", "sp_nr_szer"}));
}

// A choice is a position of its list: a fraction in the file (written by hand or by another
// program) is no option the screen can show, and the program would act on it, so it reads as
// the default; so does a fraction in a whole-number parameter (copies, a warehouse number).
// Whole values stay as saved, and amounts keep their decimals.
TEST_F(Params, AFractionalChoiceTakesItsDefaultAndAmountsKeepTheirDecimals) {
    struct Case {
        const char* name;
        Value stored;
        double read;
    } cases[] = {
        {"sp_psi_pol", Value(1.5, 5, 1), 1},    // Polish-letter standard, default 1
        {"sp_ww_skl", Value(2.5, 5, 1), 1},     // components' issue, default none
        {"sp_spr_obc", Value(0.5, 5, 1), 1},    // a choice counted from 0, default 1
        {"sp_fk", Value(2.25, 5, 2), 3},        // posting kind, default 3
        {"sp_upust", Value(4), 4},              // a whole choice in range
        {"sp_zaokr", Value(0.05, 5, 2), 0.05},  // rounding amount
        {"sp_c1", Value(12.5, 6, 2), 12.5},     // margin percent
        {"sp_cz_ocz", Value(0.07, 5, 2), 0.07},
        {"sp_mm_ile", Value(1.125, 9, 3), 1.125},
        {"sp_kopii", Value(2.5, 5, 1), 1},      // copies of a printout, default 1
        {"sp_psi_mag", Value(1.5, 5, 1), 1},    // the distributor's warehouse, default 1
        {"sp_lmargin", Value(4), 4},            // a whole number in range stays
    };
    for (const ParamDef& d : param_defs()) memvar::declare_public(d.name) = d.default_value();
    for (const Case& c : cases) memvar::declare_public(c.name) = c.stored;
    ASSERT_TRUE(save_sp("0001", "1"));
    memvar::reset_all();

    IniSpResult r = ini_sp("0001", "1");
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(memvar::get(c.name).num(), c.read) << c.name;
    EXPECT_EQ(r.defaulted,
              (std::vector<std::string>{"sp_spr_obc", "sp_ww_skl", "sp_kopii", "sp_fk",
                                        "sp_psi_mag", "sp_psi_pol"}));
    // Another station's fraction is not taken into this one either.
    EXPECT_FALSE(find_param("sp_psi_pol")->acceptable(Value(1.5, 5, 1)));
    EXPECT_FALSE(find_param("sp_kopii")->acceptable(Value(2.5, 5, 1)));
    EXPECT_TRUE(find_param("sp_kopii")->acceptable(Value(2.0)));
    EXPECT_TRUE(find_param("sp_psi_pol")->acceptable(Value(3)));
    EXPECT_TRUE(find_param("sp_c1")->acceptable(Value(12.5, 6, 2)));
}

// The suite's own settings of the enterprise likewise: a fractional choice reads as its default,
// a whole one and a number of lines stay as stored.
TEST_F(Params, TheSuitesFractionalChoicesTakeTheirDefaults) {
    ASSERT_TRUE(store_settings(enterprise_settings_file("0001"), {{"p_pol", Value(3.5, 5, 1)},
                                                                  {"p_kontrnip", Value(1.5, 5, 1)},
                                                                  {"p_kontrreg", Value(1)},
                                                                  {"p_licz_wie", Value(72)}}));
    memvar::reset_all();
    load_suite_settings("0001");  // the enterprise's file (no modules file here)
    EXPECT_EQ(memvar::get("p_pol").num(), 2);
    EXPECT_EQ(memvar::get("p_kontrnip").num(), 2);
    EXPECT_EQ(memvar::get("p_kontrreg").num(), 1);
    EXPECT_EQ(memvar::get("p_licz_wie").num(), 72);
}

// The reader's search mode and the barcode uniqueness of an older file (logicals, numbers out of
// range) come as the numbers every reader of them expects.
TEST_F(Params, BarcodeParametersOfOlderFilesArePutRight) {
    struct Case {
        Value cz_kres, kodp_un;
        double kres, kodp;
    } cases[] = {
        {Value(false), Value(true), 2, 3}, {Value(true), Value(false), 1, 1},
        {Value(0), Value(0), 2, 1},        {Value(5), Value(4), 2, 1},
        {Value(3), Value(2), 3, 2},        {Value("1"), Value("3"), 2, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(++n));
        for (const ParamDef& d : param_defs()) memvar::declare_public(d.name) = d.default_value();
        memvar::declare_public("sp_cz_kres") = c.cz_kres;
        memvar::declare_public("sp_kodp_un") = c.kodp_un;
        ASSERT_TRUE(save_sp("0001", "1"));
        memvar::reset_all();
        ini_sp("0001", "1");
        EXPECT_EQ(memvar::get("sp_cz_kres").num(), c.kres);
        EXPECT_EQ(memvar::get("sp_kodp_un").num(), c.kodp);
    }
}

TEST_F(Params, SaveAndRestoreRoundTrip) {
    ini_sp("0001", "1");
    memvar::get("sp_kontrol") = Value(false);
    memvar::get("sp_cz_ocz") = Value(1.25, 5, 2);
    memvar::get("sp_podp_fa") = Value("Fz ");
    memvar::get("sp_mag_szu") = Value(2);
    ASSERT_TRUE(save_sp("0001", "1"));
    memvar::reset_all();

    ini_sp("0001", "1");
    EXPECT_FALSE(memvar::get("sp_kontrol").log());
    EXPECT_DOUBLE_EQ(memvar::get("sp_cz_ocz").num(), 1.25);
    EXPECT_EQ(memvar::get("sp_podp_fa").str(), "Fz ");
    EXPECT_EQ(memvar::get("sp_mag_szu").num(), 2);
    // The file is the branch's own: another branch starts from the defaults.
    ini_sp("0001", "2");
    EXPECT_EQ(memvar::get("sp_podp_fa").str(), "Fa ");
}

TEST_F(Params, ChangeOfBranchLeavesNothingOfThePreviousSet) {
    ini_sp("0001", "1");
    memvar::declare_public("sp_tylko_a") = Value(7);
    ASSERT_TRUE(save_sp("0001", "1"));
    ini_sp("0002", "1");
    EXPECT_EQ(memvar::find("sp_tylko_a"), nullptr);
    ini_sp("0001", "1");
    EXPECT_EQ(memvar::get("sp_tylko_a").num(), 7);
}

TEST_F(Params, VariablesOfTheFileOtherThanParametersAreNotTaken) {
    memvar::declare_public("p_vat") = Value(true);
    memvar::declare_public("sp_kontrol") = Value(false);
    // A file carrying a p_vat of its own must not change the run's setting.
    memvar::declare_public("p_vat") = Value(false);
    std::string path = fs::map_path(parameter_file("0001", "1"));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(save_memvars(path, "*"));
    memvar::reset_all();
    memvar::declare_public("p_vat") = Value(true);
    ini_sp("0001", "1");
    EXPECT_TRUE(memvar::get("p_vat").log());
    EXPECT_FALSE(memvar::get("sp_kontrol").log());
}

// A damaged parameter file is told to the operator with its name, the defaults stand in, and
// no way of saving writes over it unless the operator agrees.
TEST_F(Params, DamagedFileIsToldAndWrittenOnlyWhenTheOperatorAgrees) {
    ini_sp("0001", "1");
    memvar::declare_public("sp_kontrol") = Value(true);
    ASSERT_TRUE(save_sp("0001", "1"));
    const std::string path = fs::map_path(parameter_file("0001", "1"));
    std::string bytes = suite_test::read_file(path);
    bytes[11] = 'X';  // the first variable of a type no memory file has
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; }
    std::vector<std::string> shown;
    std::vector<std::string> asked;
    bool agree = false;
    ui::MessageFn old_message = ui::set_message([&](const std::vector<std::string>& lines) {
        shown.insert(shown.end(), lines.begin(), lines.end());
    });
    ui::AskFn old_ask = ui::set_ask([&](bool, const std::string& q) {
        asked.push_back(q);
        return agree;
    });
    memvar::reset_all();
    IniSpResult r = ini_sp("0001", "1");
    EXPECT_FALSE(r.file_read);
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown[0].find("SP00011.XPF"), std::string::npos) << shown[0];
    expect_complete_set();

    // Every way of writing the file: refused while the operator says no.
    memvar::declare_public("sp_kontrol") = Value(false);
    const std::string file = parameter_file("0001", "1");
    EXPECT_FALSE(save_sp_changes(file));
    EXPECT_FALSE(save_sp("0001", "1"));
    EXPECT_FALSE(store_sp("0001", "1", "sp_kontrol", Value(false)));
    EXPECT_EQ(suite_test::read_file(path), bytes);
    EXPECT_EQ(asked.size(), 3u);
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked[0].find("SP00011.XPF"), std::string::npos) << asked[0];
    // Agreed: written anew, and sound again.
    agree = true;
    EXPECT_TRUE(save_sp_changes(file));
    EXPECT_TRUE(memfile_damage(path).empty());
    ui::set_message(old_message);
    ui::set_ask(old_ask);
}

}  // namespace

// The classification restored from the parameter file as the warehouse parameters screen saved
// it: its choice 1 is PKWiU, 2 SWW, and the file keeps the number; a logical (an older file, or
// the SWW window's PKWiU edit) is taken as it is. A new set starts with PKWiU.
TEST_F(Params, TheStoredChoiceNamesTheClassification) {
    ini_sp("0001", "1");
    EXPECT_TRUE(classified_by_pkwiu());
    const struct {
        Value stored;
        bool pkwiu;
    } cases[] = {
        {Value(1), true},
        {Value(2), false},
        {Value(true), true},
        {Value(false), false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(++n));
        memvar::get("sp_pkwiu") = c.stored;
        ASSERT_TRUE(save_sp("0001", "1"));
        memvar::reset_all();
        ini_sp("0001", "1");
        EXPECT_EQ(classified_by_pkwiu(), c.pkwiu);
        EXPECT_EQ(memvar::get("sp_pkwiu").valtype(), c.stored.valtype());
    }
    memvar::reset_all();
    EXPECT_FALSE(classified_by_pkwiu());
}

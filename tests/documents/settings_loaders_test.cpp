#include "documents/settings_loaders.h"
#include "platform/core/memfile.h"
#include "platform/fs/paths.h"
#include "platform/suite/settings.h"
#include "tests/app/data_fixture.h"

using namespace platform;
using namespace app_testing;

namespace {

class Loaders : public DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_TRUE(suite::set_enterprise_and_branch("0001", "1"));
    }
    Value v(const char* n) { return memvar::get(n); }
    // Writes a settings file holding the given publics (which are then released).
    void write(std::string_view tag, std::string_view mask) {
        std::string f = exchange::settings_file(tag);
        suite::ensure_folder_of(f);
        ASSERT_TRUE(save_memvars(fs::map_path(f), mask));
        memvar::release_publics(mask);
    }
};

TEST_F(Loaders, DefaultsWithoutFiles) {
    exchange::fini_xml();
    exchange::fini_imp();
    exchange::xml_ini();
    exchange::pcm_ini();
    exchange::var_ini();
    EXPECT_EQ(v("vxml_fcat").str(), ".\\");
    EXPECT_EQ(v("vxml_ifgen").num(), 2);
    EXPECT_EQ(v("vxml_werja").str(), "33.02");
    EXPECT_EQ(v("vxml_kojar").num(), 2);
    EXPECT_TRUE(v("vxml_wmag").log());
    // The default warehouse of a first import is the branch's first one, not a warehouse 0.
    EXPECT_EQ(v("vxml_mag").num(), 1);
    EXPECT_EQ(v("xml_zamow").num(), 3);
    EXPECT_EQ(v("xml_konto").num(), 1);
    EXPECT_EQ(v("xml_ddost").str(), "ddok");
    EXPECT_EQ(v("pcm_konto").num(), 2);
    EXPECT_EQ(v("pcm_cena").num(), 1);
    EXPECT_EQ(v("var_stpol").num(), 1);
    EXPECT_EQ(v("var_ifgen").num(), 2);
    EXPECT_FALSE(v("var_maly_p").log());
}

TEST_F(Loaders, FileValuesWinAndBadOnesAreRepaired) {
    memvar::declare_public("xml_ifgen") = Value(3);
    memvar::declare_public("xml_konto") = Value(7);
    memvar::declare_public("xml_fcat") = Value("C:\\EKSPORT\\");
    memvar::declare_public("xml_zamow") = Value(1.5, 5, 1);  // no position of its list
    write("\\XML", "xml_*");
    memvar::declare_public("var_cena") = Value(2);
    memvar::declare_public("var_maly_p") = Value("T");
    write("\\VAR", "var_*");
    exchange::xml_ini();
    exchange::var_ini();
    EXPECT_EQ(v("xml_ifgen").num(), 3);
    EXPECT_EQ(v("xml_konto").num(), 1);  // out of its range
    EXPECT_EQ(v("xml_zamow").num(), 3);  // a fraction: the default
    EXPECT_EQ(v("xml_fcat").str(), "C:\\EKSPORT\\");
    EXPECT_EQ(v("var_cena").num(), 2);
    EXPECT_FALSE(v("var_maly_p").log());
    // A branch without its own file works with the defaults, not with the values in force.
    memvar::declare_public("p_zkld") = Value("5");
    exchange::var_ini();
    EXPECT_EQ(v("var_cena").num(), 1);
}

// After a change of branch (the loaders run again, as the change does) a branch without its own
// files exports with the defaults: no file after a save, into the current folder; the previous
// branch's folder and after-save export do not carry over. Its own files load back on return.
TEST_F(Loaders, ABranchWithoutItsFilesDoesNotTakeAnotherBranchsSettings) {
    struct Set {
        const char *tag, *mask, *folder, *ifgen;
        void (*load)();
    } const sets[] = {{"\\XML", "xml_*", "xml_fcat", "xml_ifgen", exchange::xml_ini},
                      {"\\PCM", "pcm_*", "pcm_fcat", "pcm_ifgen", exchange::pcm_ini},
                      {"\\VAR", "var_*", "var_fcat", "var_ifgen", exchange::var_ini},
                      {"\\VML", "vxml_*", "vxml_fcat", "vxml_ifgen", exchange::fini_xml}};
    for (const Set& s : sets) {
        memvar::declare_public(s.folder) = Value("C:\\SIEC\\");
        memvar::declare_public(s.ifgen) = Value(1);
        // The suite-XML import's settings share the export's file.
        if (std::string_view(s.tag) == "\\VML") {
            memvar::declare_public("vxml_imcat") = Value("C:\\IMPORT\\");
            memvar::declare_public("vxml_mag") = Value(2);
            memvar::declare_public("vxml_wmag") = Value(false);
        }
        write(s.tag, s.mask);
    }
    exchange::load_settings();
    for (const Set& s : sets) {
        EXPECT_EQ(v(s.folder).str(), "C:\\SIEC\\") << s.mask;
        EXPECT_EQ(v(s.ifgen).num(), 1) << s.mask;
    }
    EXPECT_EQ(v("vxml_imcat").str(), "C:\\IMPORT\\");
    EXPECT_EQ(v("vxml_mag").num(), 2);
    memvar::declare_public("p_zkld") = Value("5");
    exchange::load_settings();
    for (const Set& s : sets) {
        EXPECT_EQ(v(s.folder).str(), ".\\") << s.mask;
        EXPECT_EQ(v(s.ifgen).num(), 2) << s.mask;
    }
    // The import reads the current folder into the branch's own first warehouse (branch 5 has
    // none: 0), every line forced into it.
    EXPECT_EQ(v("vxml_imcat").str(), ".\\");
    EXPECT_EQ(v("vxml_mag").num(), 0);
    EXPECT_TRUE(v("vxml_wmag").log());
    EXPECT_EQ(v("xml_zamow").num(), 3);
    EXPECT_EQ(v("pcm_konto").num(), 2);
    ASSERT_TRUE(suite::set_enterprise_and_branch("0001", "1"));
    exchange::load_settings();
    for (const Set& s : sets) EXPECT_EQ(v(s.ifgen).num(), 1) << s.mask;
    EXPECT_EQ(v("vxml_imcat").str(), "C:\\IMPORT\\");
}

// The EDI++ outside-number form is the one setting a run leaves in memory: a branch without its
// own settings file writes outside numbers with their symbol (the default), not as the branch
// used before chose; the branch's own file loads its choice back.
TEST_F(Loaders, AnEdiBranchWithoutItsFileTakesTheDefaultOutsideNumberForm) {
    exchange::edi_ini();
    memvar::declare_public("edi_nrfozdok") = Value(false);
    write("\\EDI", "edi_*");
    exchange::edi_ini();
    EXPECT_FALSE(v("edi_nrfozdok").log());
    exchange::edi_release();
    memvar::declare_public("p_zkld") = Value("5");
    exchange::edi_ini();
    EXPECT_TRUE(v("edi_nrfozdok").log());
    exchange::edi_release();
    memvar::declare_public("p_zkld") = Value("1");
    exchange::edi_ini();
    EXPECT_FALSE(v("edi_nrfozdok").log());
    exchange::edi_release();
    memvar::release_publics("edi_nrfozdok");
}

// A Varico settings file holding an empty folder and "no choice" of the after-save export loads
// as the current folder and "Nie".
TEST_F(Loaders, AVaricoFileWithAnEmptyFolderAndNoChoiceLoadsTheirDefaults) {
    memvar::declare_public("var_fcat") = Value("");
    memvar::declare_public("var_ifgen") = Value(0);
    memvar::declare_public("var_stpol") = Value(2);
    write("\\VAR", "var_*");
    exchange::var_ini();
    EXPECT_EQ(v("var_fcat").str(), ".\\");
    EXPECT_EQ(v("var_ifgen").num(), 2);
    EXPECT_EQ(v("var_stpol").num(), 2);
}

}  // namespace

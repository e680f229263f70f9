// The settings forms of the exchange formats, driven by keys as the operator fills them: the
// folder typed without its closing backslash is saved with one into the set's memory file of the
// enterprise and branch, a choice changed is saved, Esc saves nothing; the EDI++ set is released
// again after its form.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <span>

#include "documents/settings_loaders.h"
#include "exchange/edi/edi_export.h"
#include "exchange/edipp/edipp_files.h"
#include "exchange/pss/pss.h"
#include "platform/core/memfile.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "tests/exchange/edi/export_fixture.h"

namespace {

using platform::Value;
namespace mv = platform::memvar;
namespace term = platform::term;

struct Form {
    const char* name;
    const char* tag;
    const char* folder_var;
    int downs_to_folder;  // fields before the folder
    std::function<void()> run;
};

class SettingsForms : public export_test::ExportTest {
  protected:
    // The value a memory file holds, nil when it has none.
    Value saved(const char* tag, const char* name) {
        for (const auto& [n, v] :
             platform::read_memvars(platform::fs::map_path(exchange::settings_file(tag))))
            if (platform::same_ascii_nocase(n, name)) return v;
        return Value();
    }
};

}  // namespace

TEST_F(SettingsForms, AFolderIsSavedWithItsBackslashAndEscSavesNothing) {
    const std::vector<Form> forms = {
        {"PAR_XML", "\\XML", "xml_fcat", 0, [] { exchange::par_xml(); }},
        {"PAR_PCM", "\\PCM", "pcm_fcat", 1, [] { exchange::par_pcm(); }},
        {"PAR_VAR", "\\VAR", "var_fcat", 1, [] { exchange::par_var(); }},
        {"EDI_PAR", "\\EDI", "edi_fcat", 1, [] { exchange::edi_par(); }},
    };
    platform::tk::pikedycja(false);
    for (const Form& f : forms) {
        // Esc: nothing written.
        keys().key(term::K_ESC);
        f.run();
        EXPECT_TRUE(saved(f.tag, f.folder_var).is_nil()) << f.name;
        for (int i = 0; i < f.downs_to_folder; ++i) keys().key(term::K_DOWN);
        keys().key(term::K_CTRL_Y).type(out).key(term::K_ENTER).key(term::K_CTRL_W);
        f.run();
        EXPECT_EQ(saved(f.tag, f.folder_var).str(), out + "\\") << f.name;
    }
    // The EDI++ settings exist only while their form or run needs them.
    EXPECT_FALSE(mv::find("edi_fcat"));
    // The file of the set loads back: the XML folder as saved.
    mv::declare_public("xml_fcat") = Value("");
    exchange::xml_ini();
    EXPECT_EQ(mv::text("xml_fcat"), out + "\\");
}

// A folder that does not exist is not accepted: the form stays on the field until it is.
TEST_F(SettingsForms, AMissingFolderIsNotAccepted) {
    platform::tk::pikedycja(false);
    std::string screen;
    keys().key(term::K_CTRL_Y).type(out + "/none").key(term::K_ENTER).key(term::K_CTRL_W);
    keys().action([&] { screen = term::screen_text(); }).key(term::K_ENTER);
    keys().key(term::K_ESC);
    exchange::par_xml();
    EXPECT_NE(screen.find("Niepoprawny katalog do zapisu plików"), std::string::npos) << screen;
    EXPECT_TRUE(saved("\\XML", "xml_fcat").is_nil());
}

// F2 on the folder field of each form: the picker starts from the folder typed; a subfolder
// chosen in it goes into the field and is saved, Esc in the picker keeps what was typed; the
// block F2 had before the form is F2's again after it.
TEST_F(SettingsForms, F2PicksTheFolder) {
    struct Picked {
        std::function<std::string()> file;
        const char* var;
        int downs_to_folder;
        std::function<void()> run;
    };
    const std::map<std::string, Picked> forms = {
        {"PAR_XML",
         {[] { return exchange::settings_file("\\XML"); }, "xml_fcat", 0,
          [] { exchange::par_xml(); }}},
        {"PAR_PCM",
         {[] { return exchange::settings_file("\\PCM"); }, "pcm_fcat", 1,
          [] { exchange::par_pcm(); }}},
        {"PAR_VAR",
         {[] { return exchange::settings_file("\\VAR"); }, "var_fcat", 1,
          [] { exchange::par_var(); }}},
        {"EDI_PAR",
         {[] { return exchange::settings_file("\\EDI"); }, "edi_fcat", 1,
          [] { exchange::edi_par(); }}},
        {"PAR_PSS",
         {[] { return exchange::pss::pss_settings_file(); }, "pss_fcat", 1,
          [] { exchange::pss::par_pss(); }}},
        {"FPAR_XML",
         {[] { return exchange::settings_file("\\VML"); }, "vxml_fcat", 0,
          [] { platform::expr::call("FPAR_XML"); }}},
    };
    struct Pick {
        const char* what;
        std::vector<int> keys;
        std::string saved;
    };
    std::filesystem::create_directory(out + "/Nowy");
    const std::vector<Pick> picks = {
        {"a subfolder",
         {term::K_DOWN, term::K_DOWN, term::K_ENTER, term::K_ENTER},
         out + "\\Nowy\\"},
        {"Esc", {term::K_ESC}, out + "\\"},
    };
    bool own_f2 = false;
    term::setkey(term::K_F2, term::make_block([&own_f2](std::span<Value>) {
                     own_f2 = true;
                     return Value();
                 }));
    platform::tk::pikedycja(false);
    for (const auto& [name, f] : forms) {
        for (const Pick& p : picks) {
            SCOPED_TRACE(name + ": " + p.what);
            std::filesystem::remove(platform::fs::map_path(f.file()));
            for (int i = 0; i < f.downs_to_folder; ++i) keys().key(term::K_DOWN);
            keys().key(term::K_CTRL_Y).type(out).key(term::K_F2);
            for (int k : p.keys) keys().key(k);
            keys().key(term::K_ENTER).key(term::K_CTRL_W);
            f.run();
            Value saved;
            for (const auto& [n, v] : platform::read_memvars(platform::fs::map_path(f.file())))
                if (platform::same_ascii_nocase(n, f.var)) saved = v;
            EXPECT_EQ(saved.is_char() ? saved.str() : std::string("(none)"), p.saved);
            EXPECT_FALSE(own_f2);
        }
    }
    EXPECT_TRUE(term::fire_hot_key(term::K_F2));
    EXPECT_TRUE(own_f2);
    term::setkey(term::K_F2, Value());
}

// The suite-XML export's settings: the folder's 40 columns stand inside the window, whose right
// frame (column 74) stays on the folder's row whatever the folder's length.
TEST_F(SettingsForms, TheExportFolderFieldLeavesTheFrame) {
    platform::tk::pikedycja(false);
    std::vector<std::string> lines;
    keys().key(term::K_CTRL_Y).type(std::string(64, 'K'));
    keys().action([&] { lines = term::screen_lines(); }).key(term::K_ESC);
    platform::expr::call("FPAR_XML");
    ASSERT_GT(lines.size(), 8u);
    const std::string& row = lines[7];
    // The frame of the rows above and below gives the frame's character at column 74.
    const std::string frame = platform::rtrim(lines[8]);
    ASSERT_FALSE(frame.empty());
    const std::string right = frame.substr(frame.size() - 3);  // one UTF-8 box character
    EXPECT_NE(row.find("Nazwa katalogu docelowego: " + std::string(40, 'K') + right),
              std::string::npos)
        << row;
}

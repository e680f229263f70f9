// The settings forms of the exchange formats, driven by keys as the operator fills them: the
// folder typed without its closing backslash is saved with one into the set's memory file of the
// enterprise and branch, a choice changed is saved, Esc saves nothing; the EDI++ set is released
// again after its form.
#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/edi/edi_export.h"
#include "exchange/edipp/edipp_files.h"
#include "documents/settings_loaders.h"
#include "platform/core/memfile.h"
#include "platform/fs/paths.h"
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

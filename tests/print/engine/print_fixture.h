// A throw-away data folder for document printouts: the enterprise 0001 with its branch "1"
// (with an address and a bank account), the standard document kinds, customers, document
// headers and items written straight into the shared tables, print forms (POZ_FAKT, POZ_FA1)
// and their text templates in the enterprise's folder. A printout goes to a report file and
// comes back as UTF-8 lines; golden printouts are compared line by line with reviewed files
// (ZEL_UPDATE_GOLDEN=1 rewrites them for review).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/demo.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/print_dev.h"
#include "print/engine/engine.h"
#include "tests/support/config_folder.h"
#include "tests/support/data_folder.h"

namespace print_testing {

using platform::Value;

// Gives each test a data folder of its own with an invoice-printing session running in it, and
// turns what was printed back into lines that can be checked. `build_print_folder` fills the
// template; `SetUp` takes a copy of it, selects the enterprise and branch and opens the tables, so
// the record helpers work only after it has run. A test then writes a form, a customer and
// document records, calls `print`, and inspects the lines or compares them with a golden file.
// Public variables, open areas and the report folder are global state shared with the printing
// code, so `SetUp` and `TearDown` have to run as a pair.
inline void build_print_folder(const std::string& d) {
    namespace suite = platform::suite;
    zel_test::new_config_folder(d);
    zel_test::add_enterprise("0001", "Hurtownia Testowa Sp. z o.o.", "HURTTEST", 7, true);
    suite::NewBranch b;
    b.enterprise = "0001";
    b.code = "1";
    b.name = "Hurtownia Testowa Sp. z o.o.";
    b.name = platform::text::_p(b.name);
    b.skrot = "HURTTEST";
    // A backtick after a letter marks a Polish letter for `_p`, so source texts stay plain ASCII.
    b.miasto = platform::text::_p("Poznan`");
    b.kod = "60101";
    b.ulica = platform::text::_p("ul. Gl`o`wna");
    b.nr_d = "1";
    b.nip = suite::demo_nip(7);
    suite::add_branch(b);
    suite::add_warehouse("0001", "1", 1, "Magazyn 1");
    suite::add_document_kinds("0001", "1", suite::standard_document_kinds());
    // No area stays open on the template, because the fixture copies the folder and opens the
    // tables again inside the copy.
    platform::db::areas().close_all();
}

// Compares printed lines with the reviewed file golden/<name>.txt line by line
// (ZEL_UPDATE_GOLDEN=1 rewrites the file for review).
inline void expect_golden_file(const std::string& name, const std::vector<std::string>& lines) {
    const std::filesystem::path file =
        std::filesystem::path(ZEL_PRINT_TEST_DIR) / "engine" / "golden" / (name + ".txt");
    // Only the presence of the variable counts, so "0" switches the rewriting on as well. The file
    // is written first and then read back below.
    if (std::getenv("ZEL_UPDATE_GOLDEN")) {
        std::ofstream out(file, std::ios::binary);
        for (const std::string& l : lines) out << l << "\n";
    }
    // Binary mode, and `getline` removes only the LF: a CR in the golden file is part of the line
    // and shows up as a difference.
    std::ifstream in(file, std::ios::binary);
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(in) << "no golden file " << file;
    std::vector<std::string> want;
    for (std::string l; std::getline(in, l);) want.push_back(l);
    for (size_t i = 0; i < std::max(want.size(), lines.size()); ++i)
        EXPECT_EQ(i < lines.size() ? lines[i] : "<none>", i < want.size() ? want[i] : "<none>")
            << name << " line " << i + 1;
}

// A derived class that overrides `SetUp` calls this one first, and in `TearDown` calls this one
// last, because `dir` and the open tables exist only between the two.
class PrintTest : public ::testing::Test {
  public:
    void SetUp() override {
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-print-template", build_print_folder), "zel-print");
        dir = folder->path();
        zel_test::fresh_run();
        platform::tk::pikedycja(true);
        platform::suite::_kat_ini(dir);
        platform::memvar::declare_public("pikconfig") = Value("TK_RW");
        platform::memvar::declare_public("pik_data") = Value(platform::make_date(2024, 3, 15));
        // These are the codes `build_print_folder` wrote. They are selected before the tables are
        // opened and before anything asks for `przeds_path()`.
        ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
        platform::suite::ini_sp("0001", "1");
        platform::suite::set_no_operator_control();
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        set("pikoperator", Value("Jan Testowy"));
        set("p_graf", Value(false));
        set("sp_str", Value(false));
        set("pt_wart_s", Value("999 999 999 999.99"));
        set("pt_podat_s", Value("999 999 999 999.99"));
        // `print` reads the report back from `dir`, so the two must name the same folder.
        platform::tk::set_report_folder(dir);
        // These areas stay open for the test, and `area` finds them by alias. A test that needs
        // another table, such as PRZEDS, opens it first.
        ASSERT_TRUE(platform::db::_open_set(
            "NAGLOWEK|POZYCJE|STAN_MAG|DOKUMENT|POZ_FAKT|POZ_FA1|KONTRAHE|ZAKLAD", ""));
        ASSERT_TRUE(platform::db::_open_set("WALUTY|PLATNOSC|ROZRACH", ""));
        // Comes after the tables are open, since it looks up the branch record in the zaklad area.
        add("zaklad_bank", {});
    }
    // The folder copy goes last, after the report folder setting and the run that used it have
    // been ended.
    void TearDown() override {
        platform::tk::set_report_folder("");
        zel_test::end_run();
        folder.reset();
    }
    // Can be called again for a name that `SetUp` has already set, to give one test a different
    // value.
    void set(const char* name, Value v) { platform::memvar::declare_public(name) = std::move(v); }
    // The frame and table characters of the program without graphics.
    void plain_frame_characters() {
        // The strings need not be one character wide: "zn_pion" carries a blank on each side.
        for (const auto& [name, ch] :
             std::initializer_list<std::pair<const char*, const char*>>{{"zn_lg", "-"},
                                                                        {"zn_ld", "-"},
                                                                        {"zn_l1", "+"},
                                                                        {"zn_poz1", "-"},
                                                                        {"zn_pion", " | "},
                                                                        {"zn_rlg", "/"},
                                                                        {"zn_rpg", "\\"},
                                                                        {"zn_rld", "\\"},
                                                                        {"zn_rpd", "/"},
                                                                        {"zn_pocz0", "|"},
                                                                        {"zn_pocz1", "|"},
                                                                        {"zn_kon1", "|"}})
            set(name, Value(ch));
    }
    platform::db::WorkArea& area(const char* alias) {
        platform::db::WorkArea* w = platform::db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }
    // Appends a record of fields given by name (alias "zaklad_bank" puts the account on the
    // current branch record instead).
    void add(const char* alias, std::initializer_list<std::pair<const char*, Value>> fields) {
        // For this alias `fields` is ignored; the account and telephone written are fixed.
        if (std::string(alias) == "zaklad_bank") {
            platform::db::WorkArea& z = area("zaklad");
            // The lock and unlock calls below name no area, so the right one has to be selected
            // first.
            platform::db::AreaGuard g(z.number());
            z.set_order(1);
            // The key joins the enterprise and branch codes: "0001" and "1" give "00011".
            ASSERT_TRUE(z.seek(Value(std::string("00011"))));
            ASSERT_TRUE(platform::db::_rec_lock());
            z.put(z.field_index("konto"), Value("12 1020 1026 0000 1202 0000 1234"));
            z.put(z.field_index("tel"), Value("61 123 45 67"));
            // Written out while the record is still locked; the lock is released only afterwards.
            z.table().flush_record();
            platform::db::_db_unlock(0);
            return;
        }
        platform::db::WorkArea& w = area(alias);
        platform::db::AreaGuard g(w.number());
        if (!w.append_blank()) throw std::runtime_error("append refused");
        for (const auto& [name, value] : fields) {
            // A misspelt field name stops the test here instead of leaving a field silently blank.
            // The record has been appended by then.
            int i = w.field_index(name);
            if (i < 0) throw std::runtime_error(std::string("no field ") + name);
            w.put(i, value);
        }
        w.table().flush_record();
        platform::db::_db_unlock(0);
    }
    // A print form with its continuation record and its template file.
    void form(const std::string& code, const std::string& plik, const std::string& text,
              int dlugosc = 60, bool otocz = false, bool tabela = false) {
        // Both records carry the same `odnosnik`, "F" and the code, so form "Q" is "FQ" in each. A
        // document header picks the form by putting the bare code in its `rodzaj_fa`.
        add("poz_fakt", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value("F" + code)},
                         {"rodz_fa", Value(code)},
                         {"nazwa_fa", Value("Wzor " + code)},
                         {"plik", Value(plik)},
                         {"plik_cfg", Value("DRUK")},
                         {"dlugosc", Value(dlugosc)},
                         {"ramki", Value(1)},
                         {"czy_otocz", Value(otocz)},
                         {"czy_tabela", Value(tabela)}});
        add("poz_fa1",
            {{"przeds", Value("0001")}, {"zaklad", Value("1")}, {"odnosnik", Value("F" + code)}});
        // The record holds the template's name without an extension: "QRWZOR" there is QRWZOR.txt
        // on disk.
        write_template(plik + ".txt", text);
    }
    // Writes a template; "\n" in the text becomes CR LF.
    void write_template(const std::string& name, const std::string& text) {
        std::string crlf;
        for (char c : text) {
            // Callers pass bare LF only; a text that already had CR LF would end up with CR CR LF.
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        // Replaces an existing file, so a test can call `form` first and then swap in a longer
        // template. Binary mode keeps the CR LF pairs as built.
        std::ofstream(platform::db::przeds_path() + "/" + name, std::ios::binary) << crlf;
    }
    void customer(const std::string& code, const std::string& nazwa, const std::string& nip) {
        // `code` is what a document header stores in `kontrahent`. Only the name goes through
        // `_p`, so it alone may use the backtick notation.
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value(code)},
                         {"skrot", Value("K" + code)},
                         {"nazwa", Value(platform::text::_p(nazwa))},
                         {"nip", Value(nip)},
                         {"ulica", Value("ul. Polna")},
                         {"nr_d", Value("7")},
                         {"miasto", Value(platform::text::_p("Krako`w"))},
                         {"kod", Value("31000")}});
    }
    // Prints one copy to a report file; the lines of the file in UTF-8.
    std::vector<std::string> print(const std::string& odn, int ktory = 1,
                                   const std::string& jaka = "sprzedaz", bool* result = nullptr) {
        platform::tk::choose_device(platform::tk::Device::File, "out.txt");
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(platform::tk::dev_open());
        Value kom(false), cfg;
        bool r = print::druk_fakt(Value(odn), Value(ktory), Value(jaka), Value(1), &kom, Value(),
                                  Value(false), Value(0), &cfg);
        if (result) *result = r;
        // No settings file is handed over here, unlike in the tests that examine the QR codes
        // themselves.
        EXPECT_TRUE(platform::tk::dev_close());
        std::string s;
        platform::fs::readfile(dir + "/out.txt", s);
        // The report is in code page 852 and is converted whole before it is cut into lines.
        std::string u = platform::text::to_utf8(s, 852);
        std::vector<std::string> lines;
        std::istringstream in(u);
        for (std::string l; std::getline(in, l);) {
            // `getline` cuts at the LF, which leaves the CR of each pair to be dropped here.
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        return lines;
    }
    // The printed lines that begin with `prefix`, without their trailing blanks.
    static std::vector<std::string> lines_beginning(const std::vector<std::string>& lines,
                                                    const std::string& prefix) {
        // The prefix is tested on the untrimmed line, so one that ends in a blank, such as "str.
        // ", still matches.
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(platform::rtrim(l));
        return out;
    }
    // Compares with the reviewed file golden/<name>.txt line by line.
    void expect_golden(const std::string& name, const std::vector<std::string>& lines) {
        expect_golden_file(name, lines);
    }
    // Owns the copy; the path in `dir` is usable until this is reset.
    std::unique_ptr<zel_test::FolderCopy> folder;
    std::string dir;
};

}  // namespace print_testing

// The e-invoice exchange on a demo data folder: written e-invoices taken into the outgoing queue
// and handed off to the sender in the month's INI file; received FA(3) files (written by hand
// from the schema, tests/tax/ksef/received) read into the register, their lines read, priced
// and copied into the receipt's work table; the QR certificate register's default mark.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "desk/deletion/deletion.h"
#include "desk/deletion/left_deletion.h"
#include "desk/editing/choose_edit.h"
#include "desk/register/register.h"
#include "documents/deletion_options.h"
#include "documents/doc_kinds.h"
#include "documents/editors.h"
#include "goods/hooks.h"
#include "goods/list/list.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/seam.h"
#include "platform/db/locks.h"
#include "platform/db/toolkit.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/ini.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/secret_cipher.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/print_dev.h"
#include "print/engine/engine.h"
#include "sales/driver.h"
#include "sales/driver/driver.h"
#include "stock/journal/journal.h"
#include "tax/edit_guard.h"
#include "tax/ksef_exp/ksef_exp.h"
#include "tax/ksef_imp/ksef_imp.h"
#include "tax/ksef_shared.h"
#include "tax/ksef_viewer.h"
#include "tax/pozyksef/pozyksef.h"
#include "tax/qrcerty/qrcerty.h"
#include "tests/platform/fs/tmpdir.h"
#include "tests/support/file_forcing.h"
#include "tests/support/folder_tree.h"
#include "tests/support/kill_loop.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"
#include "tests/support/table_checks.h"
#include "tests/tax/ksef/ksef_fixture.h"
#include "warehouse/warehouse.h"

namespace ksef_test {

using platform::Value;
namespace db = platform::db;
namespace fs = std::filesystem;

namespace {

Item line(const char* symbol, double net, double rate) {
    Item i;
    i.symbol = symbol;
    i.cena_sp = net;
    i.net = net;
    i.vat = platform::e_round(net * rate / 100, 2);
    return i;
}

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A received file of tests/tax/ksef/received with the enterprise's NIP put in.
void lay_received(const std::string& source, const std::string& target, const std::string& nip) {
    std::string t = read_text(fs::path(ZEL_SOURCE_DIR) / "tests/tax/ksef/received" / source);
    for (const char* mark : {"@BUYER@", "@SELLER@"})
        for (size_t p; (p = t.find(mark)) != std::string::npos;)
            t.replace(p, std::string(mark).size(), nip);
    const std::string folder = tax::ksef_files::import_folder();
    fs::create_directories(folder);
    std::ofstream(fs::path(folder) / target, std::ios::binary) << t;
}

}  // namespace

class ExchangeTest : public KsefTest {
  public:
    void SetUp() override {
        KsefTest::SetUp();
        db::WorkArea& p = area("przeds");
        p.set_order(1);
        ASSERT_TRUE(p.seek(Value("0001")));
        nip = platform::alltrim(db::field_text(p, "nip"));
        std::string digits;
        for (char c : nip)
            if (isdigit(static_cast<unsigned char>(c))) digits += c;
        nip_digits = digits;
    }
    std::string nip, nip_digits;
    // The queue row of the branch-1 document with the reference, current in KSEF_EXP (0: none).
    uint32_t queue_row(const std::string& ref) {
        db::WorkArea& e = area("ksef_exp");
        e.set_order(1);
        return e.seek(Value("1" + ref)) ? e.recno() : 0;
    }
};

TEST(KsefQueue, ReferenceIsTheFourthPartOfTheFileName) {
    struct Case {
        const char* name;
        const char* ref;
    } cases[] = {{"Zbyt_1_20250305_123_Fa-1.xml", "   123"},
                 {"Zbyt_1_20250305_000123_Fa-1.xml", "000123"},
                 {"Zbyt_1_20250305_123.xml", ""},
                 {"Zbyt.xml", ""}};
    for (const Case& c : cases) {
        tax::ksef_exp::Opis o;
        EXPECT_EQ(tax::ksef_exp::TKSF_EXP::OdnZPliku(c.name, o), c.ref) << c.name;
        if (!*c.ref) {
            EXPECT_EQ(o[1], "Niepoprawny format pliku");
        }
    }
}

// Three invoices written, moved into the month, taken into the queue and handed off with the
// second one's header gone: the INI file lists the first and the third, the second row fails.
TEST_F(ExchangeTest, WrittenInvoicesGoThroughTheQueueToTheHandOffFile) {
    for (const char* ref : {"   901", "   902", "   903"}) {
        document(ref, "Fa ", std::string("F") + platform::alltrim(ref) + "/03/2025",
                 {line("S", 100, 23)});
        ASSERT_TRUE(tax::ksef_rap_fa(ref)) << ref;
    }
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    ASSERT_TRUE(q.bazy_otwarte());
    EXPECT_TRUE(q.zablokowany());
    EXPECT_EQ(q.Rozdziel(), 3);
    const std::vector<std::string> files = tax::ksef_files::xml_files(q.sciezka_exp());
    ASSERT_EQ(files.size(), 3u);
    for (const std::string& f : files) {
        tax::ksef_exp::Opis o;
        EXPECT_TRUE(q.XML2Baza(f, o)) << f << ": " << o[1];
        EXPECT_EQ(o[1], "Skopiowany.");
        EXPECT_TRUE(fs::exists(fs::path(q.sciezka_odcz()) / f));
        EXPECT_FALSE(fs::exists(fs::path(q.sciezka_exp()) / f));
    }
    db::WorkArea& k = area("ksef_exp");
    k.set_order(1);
    std::vector<uint32_t> marks;
    for (const char* ref : {"   901", "   902", "   903"}) {
        ASSERT_TRUE(k.seek(Value(std::string("1") + ref))) << ref;
        EXPECT_EQ(db::field_text(k, "oper_kier"), "s");
        EXPECT_EQ(db::field_text(k, "dokument"), "Fa ");
        EXPECT_DOUBLE_EQ(db::field_num(k, "wartosc"), 123);
        EXPECT_EQ(db::field_value(k, "data_wyst").date(), platform::make_date(2025, 3, 5));
        // The other party is the document's customer; the file is named without its folder.
        db::WorkArea& h = area("naglowek");
        h.set_order(3);
        ASSERT_TRUE(h.seek(Value(std::string("00011") + ref)));
        EXPECT_EQ(db::field_text(k, "kontrahent"), db::field_text(h, "kontrahent"));
        const std::string plik = platform::alltrim(db::field_text(k, "plik"));
        EXPECT_TRUE(std::find(files.begin(), files.end(), plik) != files.end()) << plik;
        marks.push_back(k.recno());
    }
    // The second row was handed over in an earlier run; its document's header is gone before
    // this hand-off, and the row fails.
    k.go_to(marks[1]);
    db::put_field(k, "status", Value(1));  // under the queue's lock of the visit
    k.table().flush_record();
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    ASSERT_TRUE(n.seek(Value("00011   902")));
    set(n, {{"odnosnik", Value("   999")}});
    platform::term::keyboard("\r");  // "Nie znaleziono dokumentu ..."
    std::string ini_name;
    std::vector<std::string> rap;
    int ok = 0;
    EXPECT_TRUE(q.XML2Ini(marks, ini_name, rap, ok));
    EXPECT_EQ(ok, 2);
    EXPECT_EQ(ini_name, platform::fs::nazwa_procesu() + "e.ini");
    platform::fs::IniFile ini(q.folder_miesiaca() + ini_name);
    EXPECT_EQ(ini.get_string("Przedsiebiorstwo", "NIP"), nip);
    EXPECT_EQ(ini.get_string("Przedsiebiorstwo", "Sciezka2XML"),
              tax::ksef_files::native(q.sciezka_odcz()));
    EXPECT_EQ(ini.get_number("Pliki", "LiczbaPlikow"), 3);
    k.go_to(marks[0]);
    EXPECT_EQ(ini.get_string("Pliki", "Plik_1"), platform::alltrim(db::field_text(k, "plik")));
    EXPECT_FALSE(ini.get("Pliki", "Plik_2"));
    EXPECT_TRUE(ini.get("Pliki", "Plik_3"));
    EXPECT_EQ(db::field_num(k, "status"), 1);
    k.go_to(marks[1]);
    EXPECT_EQ(db::field_num(k, "status"), 0);
    k.go_to(marks[2]);
    EXPECT_EQ(db::field_num(k, "status"), 1);

    // A later hand-off of the station writes the file afresh: no key of the earlier run stays.
    ok = 0;
    rap.clear();
    EXPECT_TRUE(q.XML2Ini({marks[0]}, ini_name, rap, ok));
    platform::fs::IniFile again(q.folder_miesiaca() + ini_name);
    EXPECT_EQ(again.get_number("Pliki", "LiczbaPlikow"), 1);
    EXPECT_FALSE(again.get("Pliki", "Plik_3"));

    q.Destroy();
}

// A seller's name or first address line longer than the register's 100 characters (the file may
// hold 512) is registered cut to 100 characters, the file left whole, and the reading's report
// says how many documents were so registered; the second reading finds them registered.
TEST_F(ExchangeTest, ALongSellersNameOrAddressIsRegisteredCutToTheRegistersWidth) {
    const std::string name = "Hurtownia Łódź " + std::string(135, 'N');  // 150 characters
    const std::string street = "ul. " + std::string(116, 'P');           // 120 characters
    const struct {
        const char* what;
        bool long_name, long_street;
    } cases[] = {
        {"a long name", true, false}, {"a long address", false, true}, {"both long", true, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string k1 = "5260250274-20260304-0102030405AB-0" + std::to_string(++n);
        zel_test::remove_tree(tax::ksef_files::import_folder());
        lay_received("purchase1.xml", k1 + ".xml", nip_digits);
        const fs::path path = fs::path(tax::ksef_files::import_folder()) / (k1 + ".xml");
        std::string t = read_text(path);
        auto replace = [&t](const std::string& from, const std::string& to) {
            const size_t at = t.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            t.replace(at, from.size(), to);
        };
        if (c.long_name)
            replace("<Nazwa>Hurtownia Łódź &amp; Syn \"Zbyt\"</Nazwa>",
                    "<Nazwa>" + name + "</Nazwa>");
        if (c.long_street)
            replace("<AdresL1>ul. Piotrkowska 12</AdresL1>", "<AdresL1>" + street + "</AdresL1>");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << t;
        tax::ksef_imp::TKSF_IMP o(true);
        ASSERT_TRUE(o.OpenSet());
        std::string said;
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        EXPECT_TRUE(o.XMLe2Baza());
        EXPECT_EQ(keys.pending(), 0u);
        EXPECT_NE(said.find("Liczba błędnie odczytanych plików:        0"), std::string::npos)
            << said;
        EXPECT_NE(said.find("Liczba zapisanych dokumentów do bazy:     1"), std::string::npos)
            << said;
        EXPECT_NE(said.find("Dokumenty ze skróconą nazwą lub adresem:  1"), std::string::npos)
            << said;
        db::WorkArea& k = area("ksef_imp");
        k.set_order(4);
        ASSERT_TRUE(k.seek(Value(k1)));
        EXPECT_EQ(platform::rtrim(db::field_text(k, "nazwa_knt")),
                  tax::ksef::konwutf2std(c.long_name ? "Hurtownia Łódź " + std::string(85, 'N')
                                                     : "Hurtownia Łódź & Syn \"Zbyt\""));
        EXPECT_EQ(platform::rtrim(db::field_text(k, "adres")),
                  c.long_street ? "ul. " + std::string(96, 'P') : "ul. Piotrkowska 12");
        EXPECT_EQ(read_text(path), t);  // the file stays whole
        // Read again: found registered, nothing cut this time.
        keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        EXPECT_TRUE(o.XMLe2Baza());
        EXPECT_NE(said.find("Liczba wcześniej zapisanych dokumentów:   1"), std::string::npos)
            << said;
        EXPECT_EQ(said.find("Dokumenty ze skróconą"), std::string::npos) << said;
        o.Destroy();
    }
}

// The enterprise's NIP kept with its country prefix, in either case, with or without a blank and
// dashes, is the seller's NIP of the file, which carries the ten digits alone: the file is taken
// in as a sale. A NIP of another enterprise is still not.
TEST_F(ExchangeTest, TheEnterprisesNipKeptWithItsPrefixMatchesTheSellersNip) {
    const struct {
        const char* ref;
        std::string kept;
        bool queued;
    } cases[] = {{"   931", "PL " + nip, true},
                 {"   932", "pl" + nip_digits, true},
                 {"   933", "PL" + nip_digits, true},
                 {"   934", "PL1234563218", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        document(c.ref, "Fa ", std::string("F") + platform::alltrim(c.ref) + "/03/2025",
                 {line("S", 100, 23)});
        ASSERT_TRUE(tax::ksef_rap_fa(c.ref));
    }
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    ASSERT_TRUE(q.bazy_otwarte());
    EXPECT_EQ(q.Rozdziel(), static_cast<int>(std::size(cases)));
    const std::vector<std::string> files = tax::ksef_files::xml_files(q.sciezka_exp());
    db::WorkArea& p = area("przeds");
    db::WorkArea& k = area("ksef_exp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        const std::string part = "_" + platform::alltrim(c.ref) + "_";
        const auto f = std::find_if(files.begin(), files.end(), [&](const std::string& n) {
            return n.find(part) != std::string::npos;
        });
        ASSERT_NE(f, files.end());
        p.set_order(1);
        ASSERT_TRUE(p.seek(Value("0001")));
        set(p, {{"nip", Value(c.kept)}});
        tax::ksef_exp::Opis o;
        EXPECT_EQ(q.XML2Baza(*f, o), c.queued) << o[1];
        k.set_order(1);
        ASSERT_EQ(k.seek(Value(std::string("1") + c.ref)), c.queued);
        if (c.queued) {
            EXPECT_EQ(db::field_text(k, "oper_kier"), "s");
        } else {
            EXPECT_EQ(o[1].rfind("Brak NIPu " + nip_digits, 0), 0u) << o[1];
        }
    }
    q.Destroy();
}

// The writer's file moved into the month's export folder (its first place then erased) and the
// copy taken into the read folder the sender reads: each forced before it takes its name and its
// folder after, so a loss of power never leaves an invoice in neither place nor a copy cut short.
TEST_F(ExchangeTest, TheFilesMovedAndTakenInAreForcedBeforeTheyTakeTheirNames) {
    document("   941", "Fa ", "F941/03/2025", {line("S", 100, 23)});
    ASSERT_TRUE(tax::ksef_rap_fa("   941"));
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    ASSERT_TRUE(q.bazy_otwarte());
    std::vector<std::string> moved, taken;
    {
        zel_test::ForcingLog forcing;
        ASSERT_EQ(q.Rozdziel(), 1);
        moved = forcing.events;
    }
    const std::vector<std::string> files = tax::ksef_files::xml_files(q.sciezka_exp());
    ASSERT_EQ(files.size(), 1u);
    const std::string f = files[0];
    {
        zel_test::ForcingLog forcing;
        tax::ksef_exp::Opis o;
        ASSERT_TRUE(q.XML2Baza(f, o)) << o[1];
        taken = forcing.events;
    }
    const struct {
        const char* what;
        const std::vector<std::string>& events;
        std::string folder;
    } cases[] = {{"moved into the month", moved, q.sciezka_exp()},
                 {"taken into the read folder", taken, q.sciezka_odcz()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zel_test::expect_forced_then_named(
            c.events, (fs::canonical(platform::fs::map_path(c.folder)) / f).string());
    }
    q.Destroy();
}

// A marked row whose file turns up anew in the export folder is taken in again before it is
// handed over; a new file that does not agree with its document fails the row and leaves the
// copy taken in before, the one the sender would read, as it was.
TEST_F(ExchangeTest, ANewFileThatIsRefusedLeavesTheCopyTakenInBefore) {
    document("   941", "Fa ", "F941/03/2025", {line("S", 100, 23)});
    ASSERT_TRUE(tax::ksef_rap_fa("   941"));
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    ASSERT_TRUE(q.bazy_otwarte());
    ASSERT_EQ(q.Rozdziel(), 1);
    const std::vector<std::string> files = tax::ksef_files::xml_files(q.sciezka_exp());
    ASSERT_EQ(files.size(), 1u);
    const std::string f = files[0];
    tax::ksef_exp::Opis o;
    ASSERT_TRUE(q.XML2Baza(f, o)) << o[1];
    const fs::path read_copy = fs::path(q.sciezka_odcz()) / f;
    const std::string taken = read_text(read_copy);
    // The file again in the export folder, its total changed.
    std::string changed = taken;
    const std::string total = "<P_15>123.00</P_15>";
    ASSERT_NE(changed.find(total), std::string::npos);
    changed.replace(changed.find(total), total.size(), "<P_15>999.00</P_15>");
    std::ofstream(fs::path(q.sciezka_exp()) / f, std::ios::binary) << changed;
    db::WorkArea& k = area("ksef_exp");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("1   941")));
    std::string ini_name;
    std::vector<std::string> rap;
    int ok = 0;
    EXPECT_TRUE(q.XML2Ini({k.recno()}, ini_name, rap, ok));
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(db::field_num(k, "status"), 0);
    EXPECT_EQ(read_text(read_copy), taken);
    EXPECT_TRUE(fs::exists(fs::path(q.sciezka_exp()) / f));
    // A new file that agrees replaces the copy and the row is handed over.
    std::string sound = taken;
    const size_t made = sound.find("<DataWytworzeniaFa>");
    ASSERT_NE(made, std::string::npos);
    sound.replace(made + 19, 20, "2026-12-31T08:00:00Z");
    std::ofstream(fs::path(q.sciezka_exp()) / f, std::ios::binary | std::ios::trunc) << sound;
    ok = 0;
    EXPECT_TRUE(q.XML2Ini({k.recno()}, ini_name, rap, ok));
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(db::field_num(k, "status"), 1);
    EXPECT_EQ(read_text(read_copy), sound);
    EXPECT_FALSE(fs::exists(fs::path(q.sciezka_exp()) / f));
    q.Destroy();
}

// The month's export folder spelled in other letters on the disk ("EKSPORT") is still the
// export folder: the intake writes its report and the hand-off writes its file.
TEST_F(ExchangeTest, AnExportFolderSpelledInCapitalsIsTheExportFolder) {
    const std::string month = tax::ksef_files::month_folder(2025, 3);
    fs::create_directories(fs::path(month) / "EKSPORT");
    document("   951", "Fa ", "F951/03/2025", {line("S", 100, 23)});
    ASSERT_TRUE(tax::ksef_rap_fa("   951"));
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    ASSERT_TRUE(q.bazy_otwarte());
    ASSERT_EQ(q.Rozdziel(), 1);
    platform::term::keyboard("N");  // the report not viewed
    EXPECT_TRUE(q.Odcz_XMLe());
    platform::term::clear_keyboard();
    EXPECT_TRUE(fs::exists(fs::path(month) / "KopXML2Baza.rap"));
    db::WorkArea& k = area("ksef_exp");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("1   951")));
    std::string ini_name;
    std::vector<std::string> rap;
    int ok = 0;
    EXPECT_TRUE(q.XML2Ini({k.recno()}, ini_name, rap, ok));
    EXPECT_EQ(ok, 1);
    EXPECT_TRUE(fs::exists(fs::path(month) / ini_name));
    q.Destroy();
}

// In the column of the file names the queue browse stands in the order by file: the search
// pattern names it, and the typed beginning of a file name finds that file's row, although by
// document its row is the last.
TEST_F(ExchangeTest, TheQueueBrowseSearchesTheFileColumnByFileName) {
    for (const char* ref : {"   961", "   962", "   963"}) {
        document(ref, "Fa ", std::string("F") + platform::alltrim(ref) + "/03/2025",
                 {line("S", 100, 23)});
        ASSERT_TRUE(tax::ksef_rap_fa(ref)) << ref;
    }
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    ASSERT_TRUE(q.bazy_otwarte());
    ASSERT_EQ(q.Rozdziel(), 3);
    platform::term::keyboard("N");  // the report not viewed
    ASSERT_TRUE(q.Odcz_XMLe());
    platform::term::clear_keyboard();
    db::WorkArea& k = area("ksef_exp");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("1   963")));
    const std::string file = platform::alltrim(db::field_text(k, "plik"));
    // The beginning that tells the third file from the other two: up to its reference.
    const size_t cut = file.find("_963_");
    ASSERT_NE(cut, std::string::npos) << file;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    std::string at_file, found;
    keys.key(platform::term::K_END);  // the last column, "Plik"
    keys.action([&] { at_file = platform::term::screen_text(); });
    for (char c : file.substr(0, cut + 5)) keys.key(static_cast<unsigned char>(c));
    keys.action([&] { found = platform::term::screen_text(); }).key(platform::term::K_ESC);
    EXPECT_TRUE(q.PokazDoki());
    const size_t left = keys.pending();
    if (left) platform::term::install_virtual();
    EXPECT_EQ(left, 0u);
    EXPECT_NE(at_file.find("[Wg pliku]"), std::string::npos) << at_file;
    EXPECT_NE(found.find("Nr: F963/03/2025"), std::string::npos) << found;
    // A text past the branch's last entry stands on that entry, not on nothing.
    std::string past;
    keys.key(platform::term::K_END);
    keys.key('z').action([&] { past = platform::term::screen_text(); });
    keys.key(platform::term::K_ESC);
    EXPECT_TRUE(q.PokazDoki());
    const size_t left_past = keys.pending();
    if (left_past) platform::term::install_virtual();
    EXPECT_EQ(left_past, 0u);
    EXPECT_NE(past.find("Nr: F963/03/2025"), std::string::npos) << past;
    q.Destroy();
}

namespace {

// The one file the writer left for the visit's branch and month, moved into the month and taken
// into the queue; its name ("" when that failed).
std::string taken_in(tax::ksef_exp::TKSF_EXP& q) {
    EXPECT_TRUE(q.bazy_otwarte());
    EXPECT_EQ(q.Rozdziel(), 1);
    const std::vector<std::string> files = tax::ksef_files::xml_files(q.sciezka_exp());
    if (files.size() != 1) {
        ADD_FAILURE() << files.size() << " files in " << q.sciezka_exp();
        return "";
    }
    tax::ksef_exp::Opis o;
    EXPECT_TRUE(q.XML2Baza(files[0], o)) << o[1];
    return files[0];
}

// The queue browse of the visit: every unsent row it shows marked (Alt+Plus) and sent (Enter,
// yes), the report not viewed, the browse left. Whatever stays of the keys is dropped.
void mark_all_and_send(tax::ksef_exp::TKSF_EXP& q) {
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.key(platform::term::K_ALT_PLUS)
        .key(platform::term::K_ENTER)
        .key('T')
        .key('N')
        .key(platform::term::K_ESC);
    EXPECT_TRUE(q.PokazDoki());
    const size_t left = keys.pending();
    if (left) platform::term::install_virtual();
    EXPECT_EQ(left, 0u);
}

}  // namespace

// The edit guard over the program's own queue and sender, the document taken there the way the
// operator takes it: its e-invoice written, taken into the queue and handed off in the queue's
// browse. What the sender holds is the hand-off file it has taken over (renamed "*.wys", as it
// does) and the KSeF number it writes into the row.
class QueueGuard : public ExchangeTest {
  public:
    struct HandedOff {
        std::string file, month, read_folder;
    };
    HandedOff hand_off(const std::string& ref, const char* kind = "Fa ", const char* nr = "F") {
        document(ref, kind, nr + platform::alltrim(ref) + "/03/2025", {line("S", 100, 23)});
        EXPECT_TRUE(tax::ksef_rap_fa(ref));
        tax::ksef_exp::TKSF_EXP q(2025, 3);
        HandedOff h{taken_in(q), q.folder_miesiaca(), q.sciezka_odcz()};
        mark_all_and_send(q);
        q.Destroy();
        return h;
    }
    // The live queue row of the document: its record (0: none).
    uint32_t row(const std::string& ref) {
        open_extra("KSEF_EXP");
        db::WorkArea& k = area("ksef_exp");
        for (uint32_t r = 1; r <= k.table().record_count(); ++r) {
            k.go_to(r);
            if (!k.table().deleted() && db::field_text(k, "zaklad") == "1" &&
                db::field_text(k, "odnosnik") == ref)
                return r;
        }
        return 0;
    }
    // A field of the row written as the sender writes it, under the row's lock.
    void sender_writes(uint32_t rec, const char* field, const Value& v) {
        db::WorkArea& k = area("ksef_exp");
        k.go_to(rec);
        ASSERT_TRUE(k.table().lock_record(rec));
        db::put_field(k, field, v);
        k.table().flush_record();
        k.table().unlock_record(rec);
    }
    // A deletion as the serial run makes it, without questions or a progress bar.
    static documents::DelDokOptions quiet_deletion() {
        documents::DelDokOptions o;
        o.czy_komy = false;
        o.belka = false;
        return o;
    }
    // The sender's taking the station's hand-off file over.
    void sender_claims(const HandedOff& h) {
        const fs::path ini = fs::path(h.month) / (platform::fs::nazwa_procesu() + "e.ini");
        ASSERT_TRUE(fs::exists(ini));
        fs::rename(
            ini, fs::path(h.month) / (platform::fs::nazwa_procesu() + "e_20250305120000_4242.wys"));
    }
    // Handed off and taken over by the sender: the hand-off and the document's row (0: none).
    HandedOff claimed(const std::string& ref, uint32_t& rec) {
        const HandedOff h = hand_off(ref);
        sender_claims(h);
        rec = row(ref);
        return h;
    }
    // The sales editor stood in for: the mode of each opening (whose checks pass, so that the
    // document is taken back from the queue as the editor takes it), the document left unsaved.
    struct EditorCalls {
        std::vector<int> modes;
        platform::Seam<bool(platform::expr::Args&)>::StandIn in{
            sales::faktura, [this](platform::expr::Args& a) {
                modes.push_back(static_cast<int>(a[0].as_num()));
                tax::editor_opens();
                return false;
            }};
    };
    // Fields of the document's header changed as the case needs.
    void change_header(const std::string& ref,
                       std::initializer_list<std::pair<const char*, Value>> fields) {
        db::WorkArea& n = area("naglowek");
        n.set_order(3);
        ASSERT_TRUE(n.seek(Value("00011" + ref)));
        set(n, fields);
    }
    // The sales editor's choice (EDYC_FAKT(3)) of the newest document: its number chosen from
    // the list (the last row), EDYCJA; `then` answers what comes next (the screen taken into
    // `said` at its first key), the choice is left and whatever keys are left over are dropped.
    void choose_newest(std::string& said, std::initializer_list<int> then) {
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        keys.key(platform::term::K_DOWN).key(platform::term::K_DOWN).key(platform::term::K_ENTER);
        keys.key(platform::term::K_ENTER);
        keys.key(platform::term::K_CTRL_PGDN).key(platform::term::K_ENTER);
        keys.key(platform::term::K_ENTER);
        keys.action([&] { said = platform::term::screen_text(); });
        for (int k : then) keys.key(k);
        keys.key(platform::term::K_ESC);
        documents::edyc_fakt(Value(3));
        if (keys.pending()) platform::term::install_virtual();
    }
    // How the editor is left: its header given up (the sales editor's "Czy anulowac` dane ?"
    // answered yes), its item editor left without saving (the sales editor's end menu on
    // "leave without saving"), or the document saved (Ctrl+W, the sales end menu on "save").
    enum class Leave { header, items, saved };
    // Where the edit starts: the register's edit (Enter on the document), the sales editor's
    // choice (EDYC_FAKT(3)) or the warehouse edit menu of internal issues (EDYC_WEW("1 E")).
    enum class From { register_, choice, warehouse_menu };
    // The editor opened on the newest document as `from` opens it (in a choice its number
    // chosen from the list, EDYCJA), every window accepted as it is offered, the zero number the
    // stored document carries typed as its reference's, the editor left as `leave` says (a next
    // document the editor offers given up at its header) and then the register or the choice
    // left. The sales editor, or the warehouse editor for an internal issue. A save refused with
    // `refusal` (as the document is being sent: "Dokument jest aktualnie wysyłany do KSeF.")
    // calls `refused` at its message and is made again from the items. What the screens showed
    // is gathered in `seen`.
    void edit_newest(From from, const std::string& ref, Leave leave, std::string& seen,
                     bool warehouse = false, const std::function<void()>& refused = {},
                     const char* refusal = "aktualnie wysyłany do KSeF") {
        using namespace platform::term;
        auto& keys = static_cast<VirtualBackend&>(backend());
        struct Screens {
            const char *shown, *header, *items;
            std::vector<int> give_up_header, give_up_items, save;
        };
        const Screens e = warehouse
                              ? Screens{"┌ EDYCJA",
                                        "F2-Lista dokumentów",
                                        "Enter-Edycja pozycji",
                                        {K_ESC},
                                        {K_ESC},
                                        {K_CTRL_W}}
                              : Screens{"fakturowanej", "F2-Kontr/dok",   "Ctrl+W/Esc-Wyjście",
                                        {K_ESC, 'T'},   {K_ESC, K_ENTER}, {K_CTRL_W, K_ENTER}};
        if (from == From::register_)
            keys.key(K_CTRL_PGDN).key(K_ENTER);
        else
            keys.keys({K_DOWN, K_DOWN, K_ENTER, K_ENTER, K_CTRL_PGDN, K_ENTER, K_ENTER});
        bool left = false, again = false;
        int steps = 0;
        std::function<void()> answer = [&] {
            const std::string s = screen_text();
            seen += s;
            // A run that never ends finds the script empty and raises.
            if (++steps > 150) return;
            const auto shows = [&s](const char* t) { return s.find(t) != std::string::npos; };
            const auto press = [&keys](const std::vector<int>& k) {
                for (int c : k) keys.key(c);
            };
            if (!shows(e.shown)) {
                keys.key(K_ESC);
            } else if (refused && left && shows(refusal)) {
                refused();
                keys.key(K_ENTER);
                again = true;
            } else if (again && shows(e.items)) {
                press(e.save);
                again = false;
            } else if (shows("nie może być zerowy")) {
                keys.key(K_ENTER).type(platform::alltrim(ref)).key(K_ENTER);
            } else if (shows(e.header) && (left || leave == Leave::header)) {
                press(e.give_up_header);
                left = true;
            } else if (!left && leave != Leave::header && shows(e.items)) {
                press(leave == Leave::saved ? e.save : e.give_up_items);
                left = true;
            } else {
                keys.key(K_ENTER);
            }
            keys.action(answer);
        };
        keys.action(answer);
        try {
            if (from == From::register_) {
                db::areas().select_area(area("naglowek").number());
                EXPECT_TRUE(documents::worekdok());
            } else if (from == From::choice) {
                documents::edyc_fakt(Value(3));
            } else {
                warehouse::edyc_wew("1 E");
            }
        } catch (const std::exception& ex) {
            ADD_FAILURE() << ex.what() << " after " << steps << " screens:\n" << screen_text();
        }
        install_virtual();
    }
    // The register the invoice kind keeps, in the kinds and in the run's copy of them.
    void oss_kind(const Value& rodz_ewid) {
        set_kind("Fa ", {{"rodz_ewid", rodz_ewid}});
        db::WorkArea& b = area("baza_dok");
        db::KeepArea keep(&b, db::KeepArea::kOrderRecord);
        b.set_order(1);
        ASSERT_TRUE(b.seek(Value("00011Fa ")));
        set(b, {{"rodz_ewid", rodz_ewid}});
    }
    // The number the document's header stands under.
    std::string number_of(const std::string& ref) {
        db::WorkArea& n = area("naglowek");
        n.set_order(3);
        EXPECT_TRUE(n.seek(Value("00011" + ref)));
        return platform::alltrim(db::field_text(n, "numer"));
    }
    // The guard asked for the document, as the register asks it before the editor; what it
    // said (the message taken at its key).
    bool guard(const std::string& ref, std::string& said) {
        db::WorkArea& n = area("naglowek");
        n.set_order(3);
        EXPECT_TRUE(n.seek(Value("00011" + ref)));
        db::areas().select_area(n.number());
        said.clear();
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        keys.action([&] { said += platform::term::screen_text(); }).key(platform::term::K_ENTER);
        const bool ok = tax::ok_ed_ksef();
        if (keys.pending()) platform::term::install_virtual();
        return ok;
    }
};

// Handed off and not yet taken by the sender: the document is taken back from the queue before
// it is edited (its row and the copy the sender would read are gone), so the e-invoice of the
// document as it stood does not go out after it has changed.
TEST_F(QueueGuard, AHandedOffDocumentIsTakenBackBeforeItIsEdited) {
    const HandedOff h = hand_off("   961");
    const uint32_t r = row("   961");
    ASSERT_NE(r, 0u);
    EXPECT_EQ(db::field_num(area("ksef_exp"), "status"), 1);
    ASSERT_TRUE(fs::exists(fs::path(h.read_folder) / h.file));
    std::string said;
    EXPECT_TRUE(guard("   961", said)) << said;
    EXPECT_EQ(row("   961"), 0u);
    EXPECT_FALSE(fs::exists(fs::path(h.read_folder) / h.file));
    // Edited, its e-invoice written again and taken in anew: a row of the queue again, waiting
    // to be handed off (deleted rows hidden, as the program runs).
    const bool hidden = db::set_deleted(true);
    ASSERT_TRUE(tax::ksef_rap_fa("   961"));
    {
        tax::ksef_exp::TKSF_EXP q(2025, 3);
        EXPECT_EQ(taken_in(q), h.file);
        q.Destroy();
    }
    const uint32_t again = row("   961");
    db::set_deleted(hidden);
    ASSERT_NE(again, 0u);
    EXPECT_NE(again, r);
    EXPECT_EQ(db::field_num(area("ksef_exp"), "status"), 0);
    EXPECT_TRUE(fs::exists(fs::path(h.read_folder) / h.file));
}

// Once the sender has taken the hand-off over, the document is being sent and refuses; once
// the sender has its KSeF number in the row (the header not yet), it is sent and refuses for
// good. Row and copy stay as the sender left them. A rejected one is taken back.
TEST_F(QueueGuard, ADocumentTheSenderHoldsIsNotEdited) {
    uint32_t r = 0;
    const HandedOff h = claimed("   962", r);
    ASSERT_NE(r, 0u);
    std::string said;
    EXPECT_FALSE(guard("   962", said));
    EXPECT_NE(said.find("Dokument jest aktualnie wysyłany do KSeF."), std::string::npos) << said;
    EXPECT_EQ(row("   962"), r);
    EXPECT_TRUE(fs::exists(fs::path(h.read_folder) / h.file));

    sender_writes(r, "nr_ksef", Value("5265877635-20250305-0100A0B1C2D3-4E"));
    EXPECT_FALSE(guard("   962", said));
    EXPECT_NE(said.find("Wybrany dokument został przesłany do KSeF."), std::string::npos) << said;
    EXPECT_EQ(row("   962"), r);
    EXPECT_TRUE(fs::exists(fs::path(h.read_folder) / h.file));

    sender_writes(r, "nr_ksef", Value(""));
    sender_writes(r, "status", Value(-1));
    EXPECT_TRUE(guard("   962", said)) << said;
    EXPECT_EQ(row("   962"), 0u);
    EXPECT_FALSE(fs::exists(fs::path(h.read_folder) / h.file));
}

// The queue open at another station (its visit holds the whole table): the row cannot be taken
// back now, so the document refuses, its row and copy kept.
TEST_F(QueueGuard, AQueueOpenAtAnotherStationKeepsTheDocumentFromEditing) {
    zel_test::ShortLockWait short_wait;
    const HandedOff h = hand_off("   963");
    ASSERT_NE(row("   963"), 0u);
    zel_test::StationHoldingTable other(area("ksef_exp").table().path());
    ASSERT_TRUE(other.locked());
    std::string said;
    EXPECT_FALSE(guard("   963", said));
    EXPECT_NE(said.find("kolejka e-faktur do KSeF jest otwarta"), std::string::npos) << said;
    other.release();
    EXPECT_NE(row("   963"), 0u);
    EXPECT_TRUE(fs::exists(fs::path(h.read_folder) / h.file));
}

// A document deleted while it waits in the queue is taken back from it first (its row and the
// sender's copy gone), so the sender never sends a document that no longer stands; one with its
// KSeF number in the row is not deleted, and says so.
TEST_F(QueueGuard, ADocumentDeletedIsTakenBackFromTheQueueAndASentOneStays) {
    const HandedOff h = hand_off("   964");
    ASSERT_NE(row("   964"), 0u);
    const documents::DelDokOptions o = quiet_deletion();
    std::string why;
    db::areas().select_area(area("naglowek").number());
    EXPECT_TRUE(documents::above::del_dok("   964", false, o, why)) << why;
    EXPECT_EQ(row("   964"), 0u);
    EXPECT_FALSE(fs::exists(fs::path(h.read_folder) / h.file));
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    EXPECT_TRUE(!n.seek(Value("00011   964")) || n.table().deleted());

    const HandedOff sent = hand_off("   965");
    const uint32_t r = row("   965");
    ASSERT_NE(r, 0u);
    sender_writes(r, "nr_ksef", Value("5265877635-20250305-0100A0B1C2D3-4F"));
    why.clear();
    db::areas().select_area(area("naglowek").number());
    EXPECT_FALSE(documents::above::del_dok("   965", false, o, why));
    EXPECT_NE(why.find("KSeF"), std::string::npos) << why;
    EXPECT_EQ(row("   965"), r);
    EXPECT_TRUE(fs::exists(fs::path(sent.read_folder) / sent.file));
    n.set_order(3);
    EXPECT_TRUE(n.seek(Value("00011   965")) && !n.table().deleted());
}

// The sender takes the hand-off over (it takes no lock) after the deletion's checks and before
// its commit: the deletion holds the document, so the sender has sent nothing of it and sends
// nothing while it is held; the commit takes the row and the sender's copy out all the same, and
// the deletion finishes with nothing left to send or to do at the next start.
TEST_F(QueueGuard, TheSendersClaimDuringADeletionLeavesNothingToSend) {
    const HandedOff h = hand_off("   969");
    ASSERT_NE(row("   969"), 0u);
    const documents::DelDokOptions o = quiet_deletion();
    bool claimed_now = false;
    documents::set_deletion_point_hook([&](std::string_view p) {
        if (p == "record" && !claimed_now) {
            claimed_now = true;
            sender_claims(h);
        }
    });
    struct Unhook {
        ~Unhook() { documents::set_deletion_point_hook({}); }
    } unhook;
    std::string why;
    db::areas().select_area(area("naglowek").number());
    EXPECT_TRUE(documents::above::del_dok("   969", false, o, why)) << why;
    EXPECT_TRUE(claimed_now);
    EXPECT_EQ(row("   969"), 0u);
    EXPECT_FALSE(fs::exists(fs::path(h.read_folder) / h.file));
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    EXPECT_TRUE(!n.seek(Value("00011   969")) || n.table().deleted());
    auto left = documents::deletion_detail::left_deletions();
    EXPECT_TRUE(left.empty());
    for (auto& l : left) documents::deletion_detail::release(l);
}

// A station killed once its deletion is committed (the journal complete) and before the replay
// leaves the document standing and held by nobody until its next start: the sender that takes
// the hand-off over meanwhile may send it. The next start finishes the deletion and keeps the
// row and the sender's copy (what may have gone out stays known) with the record of what is
// left to do; once the sender's pass is over (it sent nothing: the document stands deleted
// now), a later start takes both out and finishes.
TEST_F(QueueGuard, TheSendersClaimBeforeAKilledDeletionIsFinishedKeepsTheRow) {
    const HandedOff h = hand_off("   972");
    const uint32_t r = row("   972");
    ASSERT_NE(r, 0u);
    std::string headers;
    uint32_t header = 0;
    {
        db::WorkArea& n = area("naglowek");
        n.set_order(3);
        ASSERT_TRUE(n.seek(Value("00011   972")));
        headers = n.table().path();
        header = n.recno();
    }
    const auto reopen = [] {
        db::areas().close_all();
        for (const char* t : {"NAGLOWEK", "POZYCJE", "DOKUMENT", "KONTRAHE", "STAN_MAG", "PRZEDS",
                              "ZAKLAD", "KSEF_EXP"})
            ASSERT_TRUE(db::_open_set(t, "")) << t;
    };
    db::areas().close_all();
    const pid_t station = fork();
    if (station == 0) {
        reopen();
        stock::set_journal_point_hook([](std::string_view p) {
            static bool complete = false;
            if (complete) raise(SIGKILL);
            complete = p == "stage " + std::to_string(stock::kStageComplete);
        });
        std::string why;
        db::areas().select_area(area("naglowek").number());
        documents::above::del_dok("   972", false, quiet_deletion(), why);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(station, &status, 0), station);
    ASSERT_TRUE(WIFSIGNALED(status));
    reopen();
    // The sender takes the hand-off over and holds the document while it sends it.
    sender_claims(h);
    {
        zel_test::StationHoldingRecord sender(headers, header);
        ASSERT_TRUE(sender.held());
    }
    // The next start (deleted records hidden, as the program runs).
    struct HideDeleted {
        bool was = db::set_deleted(true);
        ~HideDeleted() { db::set_deleted(was); }
    } hide;
    documents::complete_left_deletions();
    db::WorkArea& after = area("naglowek");
    after.set_order(3);
    EXPECT_TRUE(!after.seek(Value("00011   972")) || after.table().deleted());
    EXPECT_EQ(row("   972"), r);
    EXPECT_TRUE(fs::exists(fs::path(h.read_folder) / h.file));
    {
        auto kept = documents::deletion_detail::left_deletions();
        EXPECT_EQ(kept.size(), 1u);
        for (auto& l : kept)
            if (l.fd >= 0) ::close(l.fd);  // looked at only: left for the next start
    }
    // The sender's pass over: its hand-off marked done.
    for (const auto& e : fs::directory_iterator(h.month))
        if (e.path().extension() == ".wys")
            fs::rename(e.path(), fs::path(e.path()).replace_extension(".wyk"));
    documents::complete_left_deletions();
    EXPECT_EQ(row("   972"), 0u);
    EXPECT_FALSE(fs::exists(fs::path(h.read_folder) / h.file));
    auto left = documents::deletion_detail::left_deletions();
    EXPECT_TRUE(left.empty());
    for (auto& l : left) documents::deletion_detail::release(l);
}

// The deletion's queue check, asked also before the van-sales posting replaces a document, only
// reads: a document waiting in the queue may go (its row and the sender's copy stay until the
// deletion's commit), one with its KSeF number in the row may not, and neither changes anything.
TEST_F(QueueGuard, TheDeletionsQueueCheckOnlyReads) {
    struct Case {
        const char* ref;
        bool sent;
    };
    for (const Case& c : {Case{"   967", false}, Case{"   968", true}}) {
        SCOPED_TRACE(c.ref);
        const HandedOff h = hand_off(c.ref);
        const uint32_t r = row(c.ref);
        ASSERT_NE(r, 0u);
        if (c.sent) sender_writes(r, "nr_ksef", Value("5265877635-20250305-0100A0B1C2D3-50"));
        db::WorkArea& n = area("naglowek");
        n.set_order(3);
        ASSERT_TRUE(n.seek(Value(std::string("00011") + c.ref)));
        std::string why;
        EXPECT_EQ(tax::ok_del_ksef_queue(why), !c.sent);
        EXPECT_EQ(why, c.sent ? "przesl`any do KSeF" : "");
        EXPECT_EQ(row(c.ref), r);
        EXPECT_TRUE(fs::exists(fs::path(h.read_folder) / h.file));
        EXPECT_FALSE(area("ksef_exp").table().record_locked(r));
    }
}

// A deletion refused after its checks (a table of the document held whole at another station)
// changes nothing: the document stays in the queue, its row and the copy the sender reads kept,
// so that it is still sent. The deletion that goes once the table is free takes both out.
TEST_F(QueueGuard, ADeletionRefusedAtItsLocksLeavesTheDocumentInTheQueue) {
    zel_test::ShortLockWait short_wait;
    const HandedOff h = hand_off("   966");
    const uint32_t r = row("   966");
    ASSERT_NE(r, 0u);
    const documents::DelDokOptions o = quiet_deletion();
    db::WorkArea& n = area("naglowek");
    for (const char* alias : {"naglowek", "pozycje", "stan_mag"}) {
        if (!db::areas().find(alias)) continue;
        SCOPED_TRACE(alias);
        zel_test::StationHoldingTable other(area(alias).table().path());
        ASSERT_TRUE(other.locked());
        std::string why;
        db::areas().select_area(n.number());
        EXPECT_FALSE(documents::above::del_dok("   966", false, o, why));
        EXPECT_EQ(why, "niesk.- nie udana blok. semafor.");
        other.release();
        EXPECT_EQ(row("   966"), r);
        EXPECT_TRUE(fs::exists(fs::path(h.read_folder) / h.file));
        n.set_order(3);
        EXPECT_TRUE(n.seek(Value("00011   966")) && !n.table().deleted());
    }
    std::string why;
    db::areas().select_area(n.number());
    EXPECT_TRUE(documents::above::del_dok("   966", false, o, why)) << why;
    EXPECT_EQ(row("   966"), 0u);
    EXPECT_FALSE(fs::exists(fs::path(h.read_folder) / h.file));
}

// The register's edit (Enter on the invoice) asks its own questions after the e-invoice guard:
// an edit declined there (the posted invoice's question answered no) or refused there (a
// closed invoice) opens nothing and leaves the invoice in the queue, its row and the copy the
// sender reads kept, so that it is still sent. So does the edit that opens the editor and saves
// nothing: only the editor's save takes them out.
TEST_F(QueueGuard, AnEditDeclinedInTheRegisterLeavesTheDocumentInTheQueue) {
    struct Case {
        const char* ref;
        const char* field;
        Value value;
        bool opens;
    };
    for (const Case& c :
         {Case{"   972", "lp", Value(12), false}, Case{"   973", "zam_fakt", Value(1), false},
          Case{"   974", "lp", Value(0), true}}) {
        SCOPED_TRACE(c.ref);
        const HandedOff h = hand_off(c.ref);
        const uint32_t r = row(c.ref);
        ASSERT_NE(r, 0u);
        change_header(c.ref, {{c.field, c.value}});
        db::WorkArea& n = area("naglowek");
        EditorCalls editor;
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        std::string said;
        // The newest document (the last of its kind and day), Enter to edit it, the default (No)
        // of the posted invoice's question or the closed invoice's message taken, the register
        // left.
        keys.key(platform::term::K_CTRL_PGDN).key(platform::term::K_ENTER);
        if (!c.opens)
            keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        keys.key(platform::term::K_ESC);
        db::areas().select_area(n.number());
        EXPECT_TRUE(documents::worekdok());
        if (keys.pending()) platform::term::install_virtual();
        EXPECT_EQ(editor.modes, c.opens ? std::vector<int>{3} : std::vector<int>{}) << said;
        EXPECT_EQ(row(c.ref), r) << said;
        EXPECT_TRUE(fs::exists(fs::path(h.read_folder) / h.file));
        if (c.opens) continue;
        EXPECT_NE(said.find(c.field == std::string("lp") ? "Czy dopuścić do jego edycji ?"
                                                         : "Dokument zamknięty."),
                  std::string::npos)
            << said;
    }
}

// The sales editor's choice of a document (EDYC_FAKT) asks the guard before its question about
// a primary document's secondary one: answered no, nothing is edited and the invoice stays in
// the queue, its row and the copy the sender reads kept; answered yes, the editor opens, and
// saving nothing it leaves both kept as well.
TEST_F(QueueGuard, AnEditDeclinedAtTheSecondaryDocumentsQuestionLeavesTheDocumentInTheQueue) {
    ASSERT_TRUE(documents::przep_dok());
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        const std::string ref = yes ? "   976" : "   975";
        const HandedOff h = hand_off(ref);
        const uint32_t r = row(ref);
        ASSERT_NE(r, 0u);
        change_header(ref, {{"wtorny", Value(2)}});
        EditorCalls editor;
        std::string said;
        // The question of the secondary document answered.
        choose_newest(said, {yes ? 'T' : 'N'});
        EXPECT_NE(said.find("Wybrany dokument posiada dokument wtórny"), std::string::npos) << said;
        EXPECT_EQ(editor.modes, yes ? std::vector<int>{3} : std::vector<int>{});
        EXPECT_EQ(row(ref), r);
        EXPECT_TRUE(fs::exists(fs::path(h.read_folder) / h.file));
    }
}

// An operator barred from editing (level 1) chooses a queued invoice in the sales editor's
// choice: the editor opens nothing for such an operator, so the invoice stays in the queue, its
// row and the copy the sender reads kept, and the operator is told.
TEST_F(QueueGuard, AnEditOfABarredOperatorLeavesTheDocumentInTheQueue) {
    ASSERT_TRUE(documents::przep_dok());
    const std::string ref = "   977";
    const HandedOff h = hand_off(ref);
    const uint32_t r = row(ref);
    ASSERT_NE(r, 0u);
    platform::suite::Operator op;
    op.numer = 2;
    op.uprawn = 1;
    op.blokady = "FT";  // level 1 barred
    platform::suite::set_operator(op, {});
    struct Back {
        ~Back() { platform::suite::set_no_operator_control(); }
    } back;
    std::string said;
    // What is said then taken.
    choose_newest(said, {platform::term::K_ESC});
    EXPECT_EQ(row(ref), r);
    EXPECT_TRUE(fs::exists(fs::path(h.read_folder) / h.file));
    EXPECT_NE(said.find("Brak uprawnień do wykonania tej operacji !"), std::string::npos) << said;
}

// The sales editor itself refuses an invoice as it opens it, before anything of it is edited:
// its currency has no rate in the rates table (its rate record and every rate of the currency
// gone, as another program may leave them), or its share in settlements cannot be trusted (the
// header marked passed, an entry under its data holding 123.00 and no record of its share, as
// an older program leaves it). From the register's edit and from the sales editor's choice
// alike the invoice stays in the queue, its row and the copy the sender reads kept, so that it
// is still sent. A sound invoice opens on its header, and its header given up leaves it in the
// queue as well.
TEST_F(QueueGuard, AnEditTheSalesEditorRefusesAsItOpensLeavesTheDocumentInTheQueue) {
    ASSERT_TRUE(documents::przep_dok());
    open_extra("WALUTY");
    open_extra("ROZRACH");
    struct Case {
        const char* ref;
        bool from_register;
        bool rate;  // false: the share
        const char* told;
        bool sound = false;  // nothing damaged: the editor opens on the header, given up
    };
    for (const Case& c :
         {Case{"   978", true, true, "Brak kursu waluty dla dokumentu !"},
          Case{"   979", false, true, "Brak kursu waluty dla dokumentu !"},
          Case{"   981", true, false, "brak zapisu udziału dokumentu w rozrachunku"},
          Case{"   982", false, false, "brak zapisu udziału dokumentu w rozrachunku"},
          Case{"   983", true, false, "Ewidencja sprzedaży fakturowanej", true},
          Case{"   984", false, false, "Ewidencja sprzedaży fakturowanej", true}}) {
        SCOPED_TRACE(std::string(c.ref) + (c.from_register ? " register" : " choice"));
        const std::string ref = c.ref;
        const HandedOff h = hand_off(ref);
        const uint32_t r = row(ref);
        ASSERT_NE(r, 0u);
        if (c.sound) {
        } else if (c.rate) {
            change_header(
                ref,
                {{"waluta", Value("XTS")}, {"id_kurs", Value("XTS001")}, {"kurs_walut", Value(3)}});
        } else {
            change_header(ref, {{"rozrach", Value(true)}});
            add("rozrach", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"oper_kier", Value("s")},
                            {"dokument", Value("Fa ")},
                            {"nr_dowodu", Value("F" + platform::alltrim(ref) + "/03/2025")},
                            {"kontrahent", Value(platform::padl("1", 6))},
                            {"rozr_odn", Value(platform::padl("99" + platform::alltrim(ref), 10))},
                            {"wartosc", money(123)}});
        }
        std::string said;
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        if (c.from_register) {
            // The newest document, Enter to edit it, the editor's message taken, the register
            // left.
            keys.key(platform::term::K_CTRL_PGDN).key(platform::term::K_ENTER);
            keys.action([&] { said = platform::term::screen_text(); });
            // The header given up ("Czy anulowac` dane ?" "Tak"), or the refusal's message.
            if (c.sound)
                keys.key(platform::term::K_ESC).key('T');
            else
                keys.key(platform::term::K_ENTER);
            keys.key(platform::term::K_ESC);
            db::areas().select_area(area("naglowek").number());
            EXPECT_TRUE(documents::worekdok());
            if (keys.pending()) platform::term::install_virtual();
        } else if (c.sound) {
            choose_newest(said, {platform::term::K_ESC, 'T'});
        } else {
            choose_newest(said, {platform::term::K_ENTER});
        }
        EXPECT_NE(said.find(c.told), std::string::npos) << said;
        EXPECT_EQ(row(ref), r);
        EXPECT_TRUE(fs::exists(fs::path(h.read_folder) / h.file));
    }
}

// A document waiting in the outside sender's folder (its file there, the sender's row of it)
// whose semaphore another station holds, edited from the register: the sales editor refuses it
// as it opens, and the document is left with the sender as it stood, its file and row kept and
// the sender told of no deletion.
TEST_F(QueueGuard, AnEditRefusedAsTheEditorOpensLeavesTheDocumentWithTheOutsideSender) {
    zel_test::ShortLockWait short_wait;
    const std::string ref = "   980";
    document(ref, "Fa ", "F980/03/2025", {line("S", 100, 23)},
             {{"plik_ksef", Value("FV980.xml")}});
    const fs::path ksef = fs::path(db::przeds_path()) / "KSEF_XML";
    const fs::path waiting = ksef / "EKSPORT" / "PRZETW" / "FV980.xml";
    fs::create_directories(waiting.parent_path());
    platform::suite::create_table(ksef.string(), *platform::suite::find_schema("DOKI_EXP"),
                                  [](db::WorkArea& w) {
                                      platform::suite::append(w);
                                      platform::suite::put(w, "odnosnik", Value(980.0, 6, 0));
                                  });
    std::ofstream(waiting) << "<Faktura/>";
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    ASSERT_TRUE(n.seek(Value("00011" + ref)));
    zel_test::StationHoldingRecord other(n.table().path(), n.recno());
    ASSERT_TRUE(other.held());
    std::string said;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    // The newest document, Enter to edit it, the editor's message taken, the register left.
    keys.key(platform::term::K_CTRL_PGDN).key(platform::term::K_ENTER);
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    keys.key(platform::term::K_ESC);
    db::areas().select_area(n.number());
    EXPECT_TRUE(documents::worekdok());
    if (keys.pending()) platform::term::install_virtual();
    other.release();
    EXPECT_NE(said.find("jest w tej chwili edytowany na innym stanowisku."), std::string::npos)
        << said;
    EXPECT_TRUE(fs::exists(waiting));
    EXPECT_FALSE(fs::exists(ksef / "INFO_DEL.exp"));
    EXPECT_FALSE(fs::exists(ksef / "BLOK_DOK.exp"));
    ASSERT_TRUE(db::_open_local(ksef.string(), "DOKI_EXP.dbf", "DOKI_EXP", "S"));
    db::WorkArea& q = area("doki_exp");
    int rows = 0;
    for (q.go_top(); !q.eof(); q.skip(1))
        if (!q.table().deleted()) ++rows;
    db::_close_local("DOKI_EXP");
    EXPECT_EQ(rows, 1);
}

// An edit that saves nothing leaves the invoice to be sent as it stands: opened in the sales
// editor from the register's edit or from the sales editor's choice and left at its item
// editor's end menu without saving, or refused by the editor after its header (an OSS invoice
// whose country's rates the suite does not have), the invoice keeps its queue row, handed off
// as it was and free, and the copy the sender reads. Saved, it is taken out of the queue, and
// the e-invoice file its save writes is taken in anew as a row waiting to be handed off.
TEST_F(QueueGuard, AnEditLeftWithoutSavingLeavesTheDocumentInTheQueueAndItsSaveTakesItOut) {
    ASSERT_TRUE(documents::przep_dok());
    open_extra("WALUTY");
    open_extra("ROZRACH");
    struct Case {
        const char* ref;
        bool from_register;
        Leave leave;
        bool oss = false;  // the kind keeps the OSS register and the customer is German
    };
    for (const Case& c :
         {Case{"   986", true, Leave::items}, Case{"   987", false, Leave::items},
          Case{"   988", true, Leave::saved, true}, Case{"   989", false, Leave::saved, true},
          Case{"   990", true, Leave::saved}, Case{"   991", false, Leave::saved}}) {
        const bool saved = c.leave == Leave::saved && !c.oss;
        SCOPED_TRACE(std::string(c.ref) + (c.from_register ? " register" : " choice"));
        const std::string ref = c.ref;
        const HandedOff h = hand_off(ref);
        const uint32_t r = row(ref);
        ASSERT_NE(r, 0u);
        ASSERT_EQ(db::field_num(area("ksef_exp"), "status"), 1);
        const std::string number = number_of(ref);
        std::string nip;
        if (c.oss) {
            db::WorkArea& k = area("kontrahe");
            k.set_order(1);
            ASSERT_TRUE(k.seek(Value("0001" + platform::padl("1", 6))));
            nip = db::field_text(k, "nip");
            oss_kind(Value("OS"));
            set_customer("1", {{"nip", Value("DE123456789")}});
        }
        std::string seen;
        edit_newest(c.from_register ? From::register_ : From::choice, ref, c.leave, seen);
        if (c.oss) {
            oss_kind(Value("  "));
            set_customer("1", {{"nip", Value(nip)}});
            // Refused after its header, before the items.
            EXPECT_NE(seen.find("F2-Kontr/dok"), std::string::npos);
            EXPECT_EQ(seen.find("Ctrl+W/Esc-Wyjście"), std::string::npos) << seen;
        }
        EXPECT_EQ(number_of(ref), saved ? platform::alltrim(ref) : number);
        if (!saved) {
            EXPECT_EQ(row(ref), r) << seen;
            EXPECT_EQ(db::field_num(area("ksef_exp"), "status"), 1);
            EXPECT_FALSE(area("ksef_exp").table().record_locked(r));
            EXPECT_TRUE(fs::exists(fs::path(h.read_folder) / h.file));
            continue;
        }
        EXPECT_EQ(row(ref), 0u);
        EXPECT_FALSE(fs::exists(fs::path(h.read_folder) / h.file));
        const bool hidden = db::set_deleted(true);
        {
            // Its file named by the number the save gave it ("FV <ref>/03/2025").
            const std::string n = platform::alltrim(ref);
            tax::ksef_exp::TKSF_EXP q(2025, 3);
            EXPECT_EQ(taken_in(q), "HURTDEMO_1_20250305_" + n + "_Fa-FV-" + n + "-03-2025.xml");
            q.Destroy();
        }
        const uint32_t again = row(ref);
        db::set_deleted(hidden);
        ASSERT_NE(again, 0u);
        EXPECT_NE(again, r);
        EXPECT_EQ(db::field_num(area("ksef_exp"), "status"), 0);
    }
}

// A document waiting in the outside sender's folder (its file there, the sender's row of it):
// an edit left at the item editor's end menu without saving leaves it with the sender as it
// stood (file and row kept, the sender told of no deletion, no lock marker left); the edit
// saved takes it back (file and row gone, the sender told through INFO_DEL.exp).
TEST_F(QueueGuard, AnEditLeftWithoutSavingLeavesTheDocumentWithTheOutsideSender) {
    ASSERT_TRUE(documents::przep_dok());
    open_extra("WALUTY");
    open_extra("ROZRACH");
    const fs::path ksef = fs::path(db::przeds_path()) / "KSEF_XML";
    const fs::path przetw = ksef / "EKSPORT" / "PRZETW";
    fs::create_directories(przetw);
    struct Case {
        const char* ref;
        bool from_register;
        Leave leave;
    };
    for (const Case& c : {Case{"   993", true, Leave::items}, Case{"   994", false, Leave::items},
                          Case{"   995", true, Leave::saved}}) {
        SCOPED_TRACE(std::string(c.ref) + (c.from_register ? " register" : " choice"));
        const std::string ref = c.ref, n = platform::alltrim(ref);
        const bool saved = c.leave == Leave::saved;
        document(ref, "Fa ", "F" + n + "/03/2025", {line("S", 100, 23)},
                 {{"plik_ksef", Value("FV" + n + ".xml")}});
        const fs::path waiting = przetw / ("FV" + n + ".xml");
        fs::remove(ksef / "DOKI_EXP.dbf");
        platform::suite::create_table(
            ksef.string(), *platform::suite::find_schema("DOKI_EXP"), [&](db::WorkArea& w) {
                platform::suite::append(w);
                platform::suite::put(w, "odnosnik", Value(std::stod(n), 6, 0));
            });
        std::ofstream(waiting) << "<Faktura/>";
        fs::remove(ksef / "INFO_DEL.exp");
        std::string seen;
        edit_newest(c.from_register ? From::register_ : From::choice, ref, c.leave, seen);
        EXPECT_EQ(number_of(ref), saved ? n : "");
        EXPECT_EQ(fs::exists(waiting), !saved);
        EXPECT_EQ(fs::exists(ksef / "INFO_DEL.exp"), saved);
        EXPECT_FALSE(fs::exists(ksef / "BLOK_DOK.exp"));
        ASSERT_TRUE(db::_open_local(ksef.string(), "DOKI_EXP.dbf", "DOKI_EXP", "S"));
        db::WorkArea& q = area("doki_exp");
        int rows = 0;
        for (q.go_top(); !q.eof(); q.skip(1))
            if (!q.table().deleted()) ++rows;
        db::_close_local("DOKI_EXP");
        EXPECT_EQ(rows, saved ? 0 : 1);
    }
}

// The outside sender starts sending (its lock marker BLOK_DOK.exp made) after the edit opened and
// before its save, in the sales editor and in the warehouse editor (an internal issue, a kind of
// the sales side): the save is refused, saying so, with nothing written (the file, the sender's
// row and the stored document as they were); made again once the sender is done, the save takes
// the document back and writes it.
TEST_F(QueueGuard, ASaveMetByTheOutsideSenderSendingIsRefusedWhole) {
    ASSERT_TRUE(documents::przep_dok());
    open_extra("WALUTY");
    open_extra("ROZRACH");
    const fs::path ksef = fs::path(db::przeds_path()) / "KSEF_XML";
    const fs::path marker = ksef / "BLOK_DOK.exp";
    fs::create_directories(ksef / "EKSPORT" / "PRZETW");
    // The sender starts at the first save's locks.
    bool started = false;
    const auto start = [&](std::string_view p) {
        if (p == "locks" && !started) {
            started = true;
            std::ofstream(marker) << "Blokada eksportu dokumentow do KSeF.\r\n";
        }
        return true;
    };
    sales::set_save_point_hook(start);
    warehouse::set_save_point_hook(start);
    struct Unhook {
        ~Unhook() {
            sales::set_save_point_hook({});
            warehouse::set_save_point_hook({});
        }
    } unhook;
    struct Case {
        const char* ref;
        const char* kind;
        From from;
        bool warehouse;
    };
    for (const Case& c : {Case{"   992", "Fa ", From::register_, false},
                          Case{"   993", "Ww ", From::warehouse_menu, true}}) {
        SCOPED_TRACE(c.ref);
        const std::string ref = c.ref, n = platform::alltrim(ref);
        const fs::path waiting = ksef / "EKSPORT" / "PRZETW" / ("FV" + n + ".xml");
        document(ref, c.kind, "F" + n + "/03/2025", {line("S", 100, 23)},
                 {{"plik_ksef", Value("FV" + n + ".xml")}});
        if (c.warehouse) {
            db::WorkArea& p = area("pozycje");
            for (uint32_t i = 1; i <= p.table().record_count(); ++i) {
                p.go_to(i);
                if (db::field_text(p, "odnosnik") == ref)
                    set(p, {{"il_analit", Value(1.0, 13, 3)}, {"cena", Value(80.0, 13, 2)}});
            }
        }
        fs::remove(ksef / "DOKI_EXP.dbf");
        fs::remove(ksef / "INFO_DEL.exp");
        platform::suite::create_table(
            ksef.string(), *platform::suite::find_schema("DOKI_EXP"), [&](db::WorkArea& w) {
                platform::suite::append(w);
                platform::suite::put(w, "odnosnik", Value(std::stod(n), 6, 0));
            });
        std::ofstream(waiting) << "<Faktura/>";
        const auto rows = [&] {
            EXPECT_TRUE(db::_open_local(ksef.string(), "DOKI_EXP.dbf", "DOKI_EXP", "S"));
            db::WorkArea& q = area("doki_exp");
            int left = 0;
            for (q.go_top(); !q.eof(); q.skip(1))
                if (!q.table().deleted()) ++left;
            db::_close_local("DOKI_EXP");
            return left;
        };
        started = false;
        int refusals = 0;
        std::string seen;
        edit_newest(c.from, ref, Leave::saved, seen, c.warehouse, [&] {
            ++refusals;
            EXPECT_TRUE(fs::exists(waiting));
            EXPECT_FALSE(fs::exists(ksef / "INFO_DEL.exp"));
            EXPECT_EQ(rows(), 1);
            EXPECT_EQ(number_of(ref), "");
            // The sender's pass over.
            fs::remove(marker);
        });
        EXPECT_TRUE(started);
        EXPECT_EQ(refusals, 1);
        EXPECT_EQ(number_of(ref), n);
        EXPECT_FALSE(fs::exists(waiting));
        EXPECT_TRUE(fs::exists(ksef / "INFO_DEL.exp"));
        EXPECT_FALSE(fs::exists(marker));
        EXPECT_EQ(rows(), 0);
    }
}

// A visit of the queue at another station (it holds the whole table for its intake and hand-off)
// may start while a queued invoice is edited: the edit holds the document, not the queue. The
// save then writes nothing of the queue under that visit: it is refused, saying so, with nothing
// written (row, copy and document as they were); made again once the visit is over, it takes
// the invoice out.
TEST_F(QueueGuard, ASaveWritesNothingOfTheQueueWhileAnotherStationHoldsIt) {
    zel_test::ShortLockWait short_wait;
    ASSERT_TRUE(documents::przep_dok());
    open_extra("WALUTY");
    open_extra("ROZRACH");
    const std::string ref = "   978";
    const HandedOff h = hand_off(ref);
    const uint32_t r = row(ref);
    ASSERT_NE(r, 0u);
    const std::string queue = area("ksef_exp").table().path();
    std::unique_ptr<zel_test::StationHoldingTable> other;
    sales::set_save_point_hook([&](std::string_view p) {
        // The visit at another station starts while the invoice is edited, before its save.
        if (p == "checks" && !other) {
            other = std::make_unique<zel_test::StationHoldingTable>(queue);
            EXPECT_TRUE(other->locked());
        }
        return true;
    });
    struct Unhook {
        ~Unhook() { sales::set_save_point_hook({}); }
    } unhook;
    int refusals = 0;
    std::string seen;
    edit_newest(
        From::register_, ref, Leave::saved, seen, false,
        [&] {
            ++refusals;
            EXPECT_EQ(row(ref), r);
            EXPECT_TRUE(fs::exists(fs::path(h.read_folder) / h.file));
            EXPECT_EQ(number_of(ref), "");
            other->release();
        },
        "kolejka e-faktur do KSeF jest otwarta na innym stanowisku");
    ASSERT_TRUE(other);
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(number_of(ref), "978");
    EXPECT_EQ(row(ref), 0u);
    EXPECT_FALSE(fs::exists(fs::path(h.read_folder) / h.file));
}

// The edit holds the queued invoice against the sender (its header's semaphore) up to its save's
// commit, however many times the save is made: a save refused at its commit (the queue held at
// another station) and made again still finds the document held when it takes it out, so the
// sender cannot send the stored invoice while the changed one is written.
TEST_F(QueueGuard, ASaveMadeAgainStillHoldsTheDocumentAgainstTheSender) {
    zel_test::ShortLockWait short_wait;
    ASSERT_TRUE(documents::przep_dok());
    open_extra("WALUTY");
    open_extra("ROZRACH");
    const std::string ref = "   979";
    hand_off(ref);
    ASSERT_NE(row(ref), 0u);
    const std::string queue = area("ksef_exp").table().path();
    std::unique_ptr<zel_test::StationHoldingTable> other;
    std::vector<bool> free_to_sender;
    sales::set_save_point_hook([&](std::string_view p) {
        if (p == "checks" && !other) other = std::make_unique<zel_test::StationHoldingTable>(queue);
        if (p == "stage 30") {
            // The sender, at another station, tries to hold the header it would send.
            db::WorkArea& n = area("naglowek");
            uint32_t rec = 0;
            {
                db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
                for (uint32_t r = 1; r <= n.table().record_count() && rec == 0; ++r) {
                    n.go_to(r);
                    if (!n.table().deleted() && db::field_text(n, "odnosnik") == ref) rec = r;
                }
            }
            EXPECT_NE(rec, 0u);
            zel_test::StationHoldingRecord sender(n.table().path(), rec);
            free_to_sender.push_back(sender.held());
        }
        return true;
    });
    struct Unhook {
        ~Unhook() { sales::set_save_point_hook({}); }
    } unhook;
    std::string seen;
    edit_newest(
        From::register_, ref, Leave::saved, seen, false, [&] { other->release(); },
        "kolejka e-faktur do KSeF jest otwarta na innym stanowisku");
    EXPECT_EQ(free_to_sender, (std::vector<bool>{false, false}));
    EXPECT_EQ(number_of(ref), "979");
    EXPECT_EQ(row(ref), 0u);
}

// An internal issue (a kind of the sales side, so under the e-invoice guard) waiting in the queue,
// edited in the warehouse editor from the register's edit or from the warehouse edit menu: left
// at its header or its items without saving, it keeps its queue row, handed off as it was and
// free, and the copy the sender reads; saved, both are taken out. The edit menu refuses one
// already sent (its KSeF number on the header), saying so, and opens no editor.
TEST_F(QueueGuard, AnInternalIssueEditedInTheWarehouseEditorLeavesTheQueueUnlessSaved) {
    ASSERT_TRUE(documents::przep_dok());
    struct Case {
        const char* ref;
        From from;
        Leave leave;
        bool sent = false;
    };
    for (const Case& c : {Case{"   971", From::register_, Leave::header},
                          Case{"   972", From::register_, Leave::items},
                          Case{"   973", From::warehouse_menu, Leave::header},
                          Case{"   974", From::warehouse_menu, Leave::items},
                          Case{"   975", From::warehouse_menu, Leave::saved},
                          Case{"   976", From::register_, Leave::saved},
                          Case{"   977", From::warehouse_menu, Leave::items, true}}) {
        SCOPED_TRACE(c.ref);
        const bool saved = c.leave == Leave::saved;
        const std::string ref = c.ref;
        // Numbered after those saved before it ("WW 975/03/2025"), as the newest in the lists.
        const HandedOff h = hand_off(ref, "Ww ", "WY");
        const uint32_t r = row(ref);
        ASSERT_NE(r, 0u);
        // The lines as the warehouse save leaves them: the quantity its stock took, its price.
        db::WorkArea& p = area("pozycje");
        for (uint32_t i = 1; i <= p.table().record_count(); ++i) {
            p.go_to(i);
            if (db::field_text(p, "odnosnik") == ref)
                set(p, {{"il_analit", Value(1.0, 13, 3)}, {"cena", Value(80.0, 13, 2)}});
        }
        if (c.sent) change_header(ref, {{"nr_ksef", Value("5265877635-20250305-0100A0B1C2D3-51")}});
        std::string seen;
        edit_newest(c.from, ref, c.leave, seen, true);
        if (c.sent) {
            EXPECT_NE(seen.find("Dokument jest już przesłany do KSeF."), std::string::npos);
            EXPECT_EQ(seen.find("┌ EDYCJA"), std::string::npos);
        } else {
            EXPECT_NE(seen.find("┌ EDYCJA"), std::string::npos);
        }
        EXPECT_EQ(number_of(ref), saved ? platform::alltrim(ref) : "");
        EXPECT_EQ(row(ref), saved ? 0u : r);
        EXPECT_EQ(fs::exists(fs::path(h.read_folder) / h.file), !saved);
        if (!saved) {
            EXPECT_EQ(db::field_num(area("ksef_exp"), "status"), 1);
            EXPECT_FALSE(area("ksef_exp").table().record_locked(r));
        }
    }
}

// The queue's own browse deletes no row the sender has taken over and not yet finished (listed
// in a hand-off file it claimed, no KSeF number, not rejected): while the queue is open the
// sender cannot write its number into the row, and a row deleted then would lose the number the
// system gave the document. Row and copy stay; a rejected row is deleted with its copy.
TEST_F(QueueGuard, TheQueueBrowseDeletesNoRowTheSenderIsSending) {
    uint32_t r = 0;
    const HandedOff h = claimed("   966", r);
    ASSERT_NE(r, 0u);
    auto del_in_browse = [&](std::string& said) {
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        tax::ksef_exp::TKSF_EXP q(2025, 3);
        ASSERT_TRUE(q.bazy_otwarte());
        said.clear();
        // Del, the screen taken at the next key (the message or the question, answered yes),
        // the browse left.
        keys.key(platform::term::K_DEL);
        keys.action([&] { said = platform::term::screen_text(); }).key('T');
        keys.key(platform::term::K_ESC).key(platform::term::K_ESC);
        EXPECT_TRUE(q.PokazDoki());
        if (keys.pending()) platform::term::install_virtual();
        q.Destroy();
    };
    std::string said;
    del_in_browse(said);
    EXPECT_NE(said.find("Dokument jest aktualnie wysyłany do KSeF."), std::string::npos) << said;
    EXPECT_EQ(row("   966"), r);
    EXPECT_TRUE(fs::exists(fs::path(h.read_folder) / h.file));

    sender_writes(r, "status", Value(-1));
    del_in_browse(said);
    EXPECT_EQ(row("   966"), 0u);
    EXPECT_FALSE(fs::exists(fs::path(h.read_folder) / h.file));
}

// A row the sender has taken over and not finished, marked and sent again, is not listed in a
// new hand-off file: the sender would send the document a second time while its number is not
// yet in the row. The row keeps its status and the report names it.
TEST_F(QueueGuard, ARowTheSenderIsSendingIsNotHandedOffAgain) {
    uint32_t r = 0;
    const HandedOff h = claimed("   968", r);
    ASSERT_NE(r, 0u);
    {
        tax::ksef_exp::TKSF_EXP q(2025, 3);
        ASSERT_TRUE(q.bazy_otwarte());
        mark_all_and_send(q);
        q.Destroy();
    }
    const fs::path ini = fs::path(h.month) / (platform::fs::nazwa_procesu() + "e.ini");
    ASSERT_TRUE(fs::exists(ini));
    platform::fs::IniFile f(ini.string());
    EXPECT_FALSE(f.get("Pliki", "Plik_1"));
    EXPECT_EQ(row("   968"), r);
    EXPECT_EQ(db::field_num(area("ksef_exp"), "status"), 1);
    const std::string rap =
        read_text(fs::path(h.month) / ("Eksport_" + platform::dtos(platform::today()) + ".rap"));
    const size_t named = rap.find("Plik: " + h.file);
    ASSERT_NE(named, std::string::npos) << rap;
    EXPECT_NE(rap.find(platform::text::_p("wysyl`any do KSeF"), named), std::string::npos) << rap;
}

// A document sent (its KSeF number in the row) whose e-invoice is written again: the new file does
// not replace the copy the system holds (the QR code of the printout is made of that copy), and
// the row keeps the sent file's data; the new file stays in the export folder, named.
TEST_F(QueueGuard, ANewFileOfASentDocumentLeavesTheSentCopy) {
    const HandedOff h = hand_off("   969");
    const uint32_t r = row("   969");
    ASSERT_NE(r, 0u);
    sender_writes(r, "nr_ksef", Value("5265877635-20250305-0100A0B1C2D3-4E"));
    const std::string sent = read_text(fs::path(h.read_folder) / h.file);
    ASSERT_TRUE(tax::ksef_rap_fa("   969"));
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    ASSERT_EQ(q.Rozdziel(), 1);
    const std::vector<std::string> files = tax::ksef_files::xml_files(q.sciezka_exp());
    ASSERT_EQ(files.size(), 1u);
    tax::ksef_exp::Opis o;
    EXPECT_FALSE(q.XML2Baza(files[0], o));
    EXPECT_NE(o[1].find("KSeF"), std::string::npos) << o[1];
    EXPECT_EQ(read_text(fs::path(h.read_folder) / h.file), sent);
    EXPECT_TRUE(fs::exists(fs::path(q.sciezka_exp()) / files[0]));
    q.Destroy();
}

// A total with grosze is queued to the grosz: the row's value is the invoice's P_15 (and the
// document's total), 110.45 + 25.40 = 135.85.
TEST_F(ExchangeTest, TheQueuedValueKeepsTheGrosze) {
    document("   959", "Fa ", "F959/03/2025", {line("S", 110.45, 23)});
    ASSERT_TRUE(tax::ksef_rap_fa("   959"));
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    ASSERT_FALSE(taken_in(q).empty());
    ASSERT_NE(queue_row("   959"), 0u);
    EXPECT_DOUBLE_EQ(db::field_num(area("ksef_exp"), "wartosc"), 135.85);
    q.Destroy();
}

// After the hand-off the document headers it held are free again: another station can take the
// header's semaphore (as the sender does when it sends the document).
TEST_F(QueueGuard, TheHandOffGivesTheHeadersBack) {
    hand_off("   960");
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    ASSERT_TRUE(n.seek(Value("00011   960")));
    zel_test::StationHoldingRecord other(n.table().path(), n.recno());
    EXPECT_TRUE(other.held());
}

// Alt+Plus marks only the rows without a KSeF number: of a sent row and an unsent one, the hand-off
// lists the unsent one alone (LiczbaPlikow 1).
TEST_F(QueueGuard, MarkingAllLeavesTheSentRowsUnmarked) {
    hand_off("   970");
    const uint32_t sent = row("   970");
    ASSERT_NE(sent, 0u);
    sender_writes(sent, "nr_ksef", Value("5265877635-20250305-0100A0B1C2D3-4E"));
    const HandedOff h = hand_off("   971");
    platform::fs::IniFile ini(
        (fs::path(h.month) / (platform::fs::nazwa_procesu() + "e.ini")).string());
    EXPECT_EQ(ini.get_number("Pliki", "LiczbaPlikow"), 1);
    EXPECT_EQ(ini.get_string("Pliki", "Plik_1"), h.file);
}

// The e-invoice's QR codes on the printout name the file where the program keeps it: written
// and not yet in the queue, where the writer saved it (KSEF_XML/Eksport); taken into the queue,
// and after it was sent with its KSeF number, the copy in its month's read folder (EOdczyt).
TEST_F(QueueGuard, TheQrCodesOfTheDocumentNameItsFileWhereTheProgramKeepsIt) {
    {
        db::WorkArea& p = area("przeds");
        db::AreaGuard g(p.number());
        p.set_order(1);
        ASSERT_TRUE(p.seek(Value("0001")));
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "ksef_srod", Value("T"));
        p.table().flush_record();
        db::_db_unlock(0);
    }
    fs::create_directories(fs::path(dir) / "KSEF" / "WYDRINI");
    fs::create_directories(fs::path(dir) / "KSEF" / "QRCERTY");
    // The file the codes' settings name for the document (the mark printed to a file).
    auto named = [&](const std::string& ref) {
        platform::memvar::PrivateScope scope;
        scope.declare("dev_stopka", Value::array());
        platform::tk::choose_device(platform::tk::Device::File, "qr.txt");
        EXPECT_TRUE(platform::tk::dev_open());
        Value ini;
        const bool made = print::qrlinie("Kody: %%QRKody( 3 )", ref, ini);
        platform::tk::dev_close();
        if (!made) return std::string("(no codes)");
        platform::fs::IniFile settings(ini.as_str());
        return settings.get_string("DaneGlowne", "PlikXML");
    };
    const HandedOff h = hand_off("   967");
    ASSERT_TRUE(fs::exists(fs::path(h.read_folder) / h.file));
    EXPECT_EQ(fs::path(named("   967")), fs::path(h.read_folder) / h.file);
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    ASSERT_TRUE(n.seek(Value("00011   967")));
    {
        db::AreaGuard g(n.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "nr_ksef", Value("5265877635-20250305-0100A0B1C2D3-4F"));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    EXPECT_EQ(fs::path(named("   967")), fs::path(h.read_folder) / h.file);
    // Written after the queue took the other in: it waits where the writer saved it.
    document("   966", "Fa ", "F966/03/2025", {line("S", 100, 23)});
    ASSERT_TRUE(tax::ksef_rap_fa("   966"));
    ASSERT_TRUE(n.seek(Value("00011   966")));
    const std::string plik = platform::alltrim(db::field_text(n, "plik_ksef"));
    ASSERT_FALSE(plik.empty());
    const fs::path written = fs::path(tax::ksef_files::find_or_join(
                                 tax::ksef_files::enterprise_ksef_folder(), "Eksport")) /
                             plik;
    ASSERT_TRUE(fs::exists(written));
    EXPECT_EQ(fs::path(named("   966")), written);
}

// Alt+Plus in the browse of branch 1 marks only the branch's rows: a row of branch 2 with the
// same reference, which the browse does not show, is neither listed in the hand-off file nor set
// handed over through branch 1's document.
TEST_F(ExchangeTest, MarkingAllMarksOnlyTheRowsOfTheBranch) {
    document("   971", "Fa ", "F971/03/2025", {line("S", 100, 23)});
    ASSERT_TRUE(tax::ksef_rap_fa("   971"));
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    const std::string file = taken_in(q);
    ASSERT_FALSE(file.empty());
    const std::string other = "Zbyt_2_20250305_971_F971-03-2025.xml";
    db::WorkArea& k = area("ksef_exp");
    uint32_t branch2 = 0;
    {
        // Under the queue's lock of the visit.
        db::AreaGuard g(k.number());
        ASSERT_TRUE(k.append_blank(false));
        for (const auto& [f, v] : {std::pair<const char*, Value>{"zaklad", Value("2")},
                                   {"odnosnik", Value("   971")},
                                   {"oper_kier", Value("s")},
                                   {"dokument", Value("Fa ")},
                                   {"nr_dowodu", Value("F971/03/2025")},
                                   {"data_wyst", Value(platform::make_date(2025, 3, 5))},
                                   {"plik", Value(other)},
                                   {"status", Value(0)}})
            db::put_field(k, f, v);
        k.table().flush_record();
        branch2 = k.recno();
    }
    mark_all_and_send(q);
    platform::fs::IniFile ini(q.folder_miesiaca() + platform::fs::nazwa_procesu() + "e.ini");
    EXPECT_EQ(ini.get_number("Pliki", "LiczbaPlikow"), 1);
    EXPECT_EQ(ini.get_string("Pliki", "Plik_1"), file);
    EXPECT_FALSE(ini.get("Pliki", "Plik_2"));
    k.go_to(branch2);
    EXPECT_EQ(db::field_num(k, "status"), 0);
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("1   971")));
    EXPECT_EQ(db::field_num(k, "status"), 1);
    q.Destroy();
}

// A row of February marked in March's visit is not listed under March's read folder, where its
// file does not lie: it keeps its status and the report names it; March's row is handed over.
TEST_F(ExchangeTest, ARowOfAnotherMonthIsNotHandedOverFromThisMonthsFolder) {
    document("   981", "Fa ", "F981/02/2025", {line("S", 100, 23)},
             {{"data_dok", Value(platform::make_date(2025, 2, 5))}});
    ASSERT_TRUE(tax::ksef_rap_fa("   981"));
    std::string february;
    {
        tax::ksef_exp::TKSF_EXP q(2025, 2);
        february = taken_in(q);
        ASSERT_FALSE(february.empty());
        q.Destroy();
    }
    document("   982", "Fa ", "F982/03/2025", {line("S", 100, 23)});
    ASSERT_TRUE(tax::ksef_rap_fa("   982"));
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    const std::string march = taken_in(q);
    ASSERT_FALSE(march.empty());
    db::WorkArea& k = area("ksef_exp");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("1   981")));
    const uint32_t feb_row = k.recno();
    db::put_field(k, "status", Value(-1));  // its last sending failed (under the visit's lock)
    k.table().flush_record();
    mark_all_and_send(q);
    // By document, date and number February's row is the first marked, March's the second.
    platform::fs::IniFile ini(q.folder_miesiaca() + platform::fs::nazwa_procesu() + "e.ini");
    EXPECT_EQ(ini.get_string("Przedsiebiorstwo", "Sciezka2XML"),
              tax::ksef_files::native(q.sciezka_odcz()));
    EXPECT_EQ(ini.get_number("Pliki", "LiczbaPlikow"), 2);
    EXPECT_FALSE(ini.get("Pliki", "Plik_1"));
    EXPECT_EQ(ini.get_string("Pliki", "Plik_2"), march);
    k.go_to(feb_row);
    EXPECT_EQ(db::field_num(k, "status"), -1);
    ASSERT_TRUE(k.seek(Value("1   982")));
    EXPECT_EQ(db::field_num(k, "status"), 1);
    const std::string rap = read_text(fs::path(q.folder_miesiaca()) /
                                      ("Eksport_" + platform::dtos(platform::today()) + ".rap"));
    const size_t named = rap.find("Plik: " + february);
    ASSERT_NE(named, std::string::npos) << rap;
    EXPECT_NE(rap.find("EOdczyt", named), std::string::npos) << rap;
    q.Destroy();
}

// The queue names its folders to the operator in the program's form, as its other messages do
// ("C:\...\KSEF_XML\_1\2025\04\Eksport"), not by this machine's path: the missing export
// folder, the read folder of a file left undeleted, the month folder of an INI file not written.
TEST_F(ExchangeTest, TheQueueNamesItsFoldersInTheProgramsForm) {
    const fs::path data = fs::absolute(fs::path(dir)).lexically_normal();
    const fs_test::EnvVar drive("ZEL_DRIVE_C", data.parent_path().string());
    const std::string root = "C:\\" + data.filename().string();
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    // The line of the screen that holds the label.
    auto line_of = [](const std::string& screen, const std::string& label) {
        const size_t at = screen.find(label);
        if (at == std::string::npos) return std::string();
        const size_t end = screen.find('\n', at);
        return platform::rtrim(screen.substr(at, end == std::string::npos ? end : end - at));
    };
    std::string said;
    {
        // No queue row and no export folder of April.
        tax::ksef_exp::TKSF_EXP q(2025, 4);
        ASSERT_TRUE(q.bazy_otwarte());
        ASSERT_FALSE(q.SaDoki());
        keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ESC);
        EXPECT_FALSE(q.DajDok1());
        const std::string shown = line_of(said, root);
        EXPECT_NE(said.find("Brak katalogu:"), std::string::npos) << said;
        EXPECT_TRUE(shown.starts_with(root + "\\")) << said;
        EXPECT_NE(shown.find("KSEF_XML\\_1\\2025\\04\\Eksport"), std::string::npos) << said;
        EXPECT_EQ(shown.find('/'), std::string::npos) << said;
        q.Destroy();
    }
    document("   991", "Fa ", "F991/03/2025", {line("S", 100, 23)});
    ASSERT_TRUE(tax::ksef_rap_fa("   991"));
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    const std::string file = taken_in(q);
    ASSERT_FALSE(file.empty());
    db::WorkArea& k = area("ksef_exp");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("1   991")));
    const uint32_t row = k.recno();
    // The hand-off file cannot be written where a folder of its name stands.
    const fs::path ini = fs::path(q.folder_miesiaca()) / (platform::fs::nazwa_procesu() + "e.ini");
    fs::create_directories(ini / "x");
    std::string ini_name;
    std::vector<std::string> rap;
    int ok = 0;
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ESC);
    EXPECT_FALSE(q.XML2Ini({row}, ini_name, rap, ok));
    const std::string katalog = line_of(said, "Katalog: ");
    EXPECT_NE(katalog.find("Katalog: " + root + "\\"), std::string::npos) << said;
    EXPECT_NE(katalog.find("KSEF_XML\\_1\\2025\\03\\ "), std::string::npos) << said;
    EXPECT_EQ(katalog.find('/'), std::string::npos) << said;
    // The read folder's copy cannot be erased where a folder of its name stands.
    const fs::path copy = fs::path(q.sciezka_odcz()) / file;
    fs::remove(copy);
    fs::create_directories(copy / "x");
    k.go_to(row);
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ESC);
    EXPECT_FALSE(q.Del_Poz());
    const std::string w = line_of(said, "W katalogu: ");
    EXPECT_TRUE(w.starts_with("W katalogu: " + root.substr(0, 40))) << said;
    EXPECT_EQ(w.find('/'), std::string::npos) << said;
    if (keys.pending()) platform::term::install_virtual();
    q.Destroy();
}

// Two customers of one NIP (one firm's two records, say two delivery points): an invoice of the
// second is queued with the second as its other party, not refused as another customer's and not
// named after the first one the NIP finds.
TEST_F(ExchangeTest, AnInvoiceOfASecondCustomerOfTheSameNipIsQueuedWithItsCustomer) {
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("0001" + platform::padl("1", 6))));
    const std::string image(k.table().image());
    {
        db::AreaGuard g(k.number());
        ASSERT_TRUE(k.append_image(image));
    }
    set(k, {{"kontrahent", Value(platform::padl("777", 6))}, {"skrot", Value("HURT1-B")}});
    document("   957", "Fa ", "F957/03/2025", {line("S", 100, 23)},
             {{"kontrahent", Value(platform::padl("777", 6))}});
    ASSERT_TRUE(tax::ksef_rap_fa("   957"));
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    ASSERT_FALSE(taken_in(q).empty());
    ASSERT_NE(queue_row("   957"), 0u);
    EXPECT_EQ(db::field_text(area("ksef_exp"), "kontrahent"), platform::padl("777", 6));
    q.Destroy();
}

// A marked row deleted meanwhile (the browse keeps the mark of a row whose copy could not be
// erased) is not handed over: its file is not listed, nor counted as handed over.
TEST_F(ExchangeTest, AMarkedRowDeletedMeanwhileIsNotHandedOver) {
    document("   958", "Fa ", "F958/03/2025", {line("S", 100, 23)});
    ASSERT_TRUE(tax::ksef_rap_fa("   958"));
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    ASSERT_FALSE(taken_in(q).empty());
    const uint32_t rec = queue_row("   958");
    ASSERT_NE(rec, 0u);
    db::WorkArea& k = area("ksef_exp");
    {
        db::AreaGuard g(k.number());  // under the queue's lock of the visit
        k.delete_record();
        k.table().flush_record();
    }
    std::string ini_name;
    std::vector<std::string> rap;
    int ok = 0;
    EXPECT_TRUE(q.XML2Ini({rec}, ini_name, rap, ok));
    EXPECT_EQ(ok, 0);
    platform::fs::IniFile ini(q.folder_miesiaca() + ini_name);
    EXPECT_FALSE(ini.get("Pliki", "Plik_1"));
    k.go_to(rec);
    EXPECT_EQ(db::field_num(k, "status"), 0);
    q.Destroy();
}

// A hand-off whose file cannot be written tells the sender nothing: the rows marked for it are
// failed rows, none counted as handed over.
TEST_F(ExchangeTest, AHandOffFileNotWrittenHandsNoRowOver) {
    document("   959", "Fa ", "F959/03/2025", {line("S", 100, 23)});
    ASSERT_TRUE(tax::ksef_rap_fa("   959"));
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    ASSERT_FALSE(taken_in(q).empty());
    const uint32_t rec = queue_row("   959");
    ASSERT_NE(rec, 0u);
    db::WorkArea& k = area("ksef_exp");
    {
        db::AreaGuard g(k.number());            // under the queue's lock of the visit
        db::put_field(k, "status", Value(-1));  // its sending failed before
        k.table().flush_record();
    }
    // A folder where the hand-off file goes: the file cannot take its name.
    const fs::path ini = fs::path(q.folder_miesiaca()) / (platform::fs::nazwa_procesu() + "e.ini");
    fs::create_directories(ini / "x");
    platform::term::keyboard("\r");  // "Nieudana pro`ba utworzenia pliku INI ..."
    std::string ini_name;
    std::vector<std::string> rap;
    int ok = 0;
    EXPECT_FALSE(q.XML2Ini({rec}, ini_name, rap, ok));
    EXPECT_EQ(ok, 0);
    k.go_to(rec);
    EXPECT_EQ(db::field_num(k, "status"), 0);
    zel_test::remove_tree(ini);
    q.Destroy();
}

// The queue whose table another station holds locked (its own visit to the queue) takes no file
// in and writes nothing: the file stays in the export folder for a later visit.
TEST_F(ExchangeTest, AQueueHeldByAnotherStationTakesNothingIn) {
    zel_test::ShortLockWait short_wait;  // the other station holds on throughout
    document("   931", "Fa ", "F931/03/2025", {line("S", 100, 23)});
    ASSERT_TRUE(tax::ksef_rap_fa("   931"));
    open_extra("KSEF_EXP");
    const std::string path = area("ksef_exp").table().path();
    zel_test::StationHoldingTable other(path);
    ASSERT_TRUE(other.locked());
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    ASSERT_TRUE(q.bazy_otwarte());
    EXPECT_FALSE(q.zablokowany());
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    for (int i = 0; i < 4; ++i) keys.key(platform::term::K_ESC);
    EXPECT_NO_THROW(q.DajDok1());
    if (keys.pending()) platform::term::install_virtual();
    const std::vector<std::string> files = tax::ksef_files::xml_files(q.sciezka_exp());
    EXPECT_EQ(files.size(), 1u);
    db::WorkArea& k = area("ksef_exp");
    k.set_order(1);
    EXPECT_FALSE(k.seek(Value("1   931")));
    q.Destroy();
}

// A file written anew for a queued document, met while another station holds the queue: the copy
// the sender reads is not replaced (its row cannot be written now), and the new file waits in the
// export folder for a later visit.
TEST_F(ExchangeTest, AQueueHeldByAnotherStationKeepsTheCopyOfAQueuedDocument) {
    zel_test::ShortLockWait short_wait;
    document("   932", "Fa ", "F932/03/2025", {line("S", 100, 23)});
    ASSERT_TRUE(tax::ksef_rap_fa("   932"));
    std::string f, taken, read_folder, export_folder;
    {
        tax::ksef_exp::TKSF_EXP q(2025, 3);
        f = taken_in(q);
        ASSERT_FALSE(f.empty());
        read_folder = q.sciezka_odcz();
        export_folder = q.sciezka_exp();
        q.Destroy();
    }
    taken = read_text(fs::path(read_folder) / f);
    std::string sound = taken;
    const size_t made = sound.find("<DataWytworzeniaFa>");
    ASSERT_NE(made, std::string::npos);
    sound.replace(made + 19, 20, "2026-12-31T08:00:00Z");
    std::ofstream(fs::path(export_folder) / f, std::ios::binary) << sound;
    open_extra("KSEF_EXP");
    const std::string path = area("ksef_exp").table().path();
    zel_test::StationHoldingTable other(path);
    ASSERT_TRUE(other.locked());
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    ASSERT_TRUE(q.bazy_otwarte());
    EXPECT_FALSE(q.zablokowany());
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    std::string said;
    keys.action([&] { said = platform::term::screen_text(); });
    for (int i = 0; i < 4; ++i) keys.key(platform::term::K_ESC);
    EXPECT_NO_THROW(q.DajDok1());
    if (keys.pending()) platform::term::install_virtual();
    EXPECT_NE(said.find("Kolejka e-faktur do KSeF jest otwarta na innym stanowisku."),
              std::string::npos)
        << said;
    EXPECT_EQ(read_text(fs::path(read_folder) / f), taken);
    EXPECT_TRUE(fs::exists(fs::path(export_folder) / f));
    q.Destroy();
}

// A file of the export folder is queued only as the e-invoice of its document: one whose total,
// number or namespace was changed is named and left, the others are queued, and the queue opens
// even when the refused file is read last. A file without the writer's name parts is named.
TEST_F(ExchangeTest, QueuedFilesAgreeWithTheirDocuments) {
    for (const char* ref : {"   911", "   912", "   913", "   914"}) {
        document(ref, "Fa ", std::string("F") + platform::alltrim(ref) + "/03/2025",
                 {line("S", 100, 23)});
        ASSERT_TRUE(tax::ksef_rap_fa(ref)) << ref;
    }
    const std::string eksport =
        tax::ksef_files::find_or_join(tax::ksef_files::enterprise_ksef_folder(), "Eksport");
    std::ofstream(fs::path(eksport) / "Zbyt.xml") << "<Faktura/>";
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    ASSERT_TRUE(q.bazy_otwarte());
    EXPECT_EQ(q.Rozdziel(), 4);
    EXPECT_EQ(q.zle_nazwy(), std::vector<std::string>{"Zbyt.xml"});
    const struct {
        const char* ref;
        const char* from;
        const char* to;
        const char* said;
    } damages[] = {
        {"912", "<P_15>123.00</P_15>", "<P_15>999999.99</P_15>", "kwota 999999.99"},
        {"913", "<P_2>F913/03/2025</P_2>", "<P_2>F999/03/2025</P_2>", "numer F999"},
        {"914", "xmlns=\"http://crd.gov.pl/wzor/2025/06/25/13775/\"",
         "xmlns=\"http://example.com/faktura/\"", "schematem"},
    };
    std::vector<std::string> files = tax::ksef_files::xml_files(q.sciezka_exp());
    ASSERT_EQ(files.size(), 4u);
    for (const auto& d : damages) {
        const auto f = std::find_if(files.begin(), files.end(), [&](const std::string& n) {
            return n.find(std::string("_") + d.ref + "_") != std::string::npos;
        });
        ASSERT_NE(f, files.end()) << d.ref;
        const fs::path path = fs::path(q.sciezka_exp()) / *f;
        std::string t = read_text(path);
        const size_t at = t.find(d.from);
        ASSERT_NE(at, std::string::npos) << d.ref << "\n" << t;
        t.replace(at, std::string(d.from).size(), d.to);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << t;
    }
    db::WorkArea& k = area("ksef_exp");
    k.set_order(1);
    for (const std::string& f : files) {
        tax::ksef_exp::Opis o;
        const auto d = std::find_if(std::begin(damages), std::end(damages), [&](const auto& x) {
            return f.find(std::string("_") + x.ref + "_") != std::string::npos;
        });
        if (d == std::end(damages)) {
            EXPECT_TRUE(q.XML2Baza(f, o)) << f << ": " << o[1];
            ASSERT_TRUE(k.seek(Value("1   911")));
            EXPECT_EQ(platform::alltrim(db::field_text(k, "dokument")), "Fa");
            EXPECT_EQ(platform::alltrim(db::field_text(k, "nr_dowodu")), "F911/03/2025");
            continue;
        }
        EXPECT_FALSE(q.XML2Baza(f, o)) << f;
        EXPECT_NE((o[0] + o[1]).find(d->said), std::string::npos) << o[0] << " / " << o[1];
        EXPECT_NE(o[0].find(f), std::string::npos) << o[0];
        EXPECT_TRUE(fs::exists(fs::path(q.sciezka_exp()) / f));
        EXPECT_FALSE(k.seek(Value(std::string("1   ") + d->ref))) << d->ref;
    }
    ASSERT_TRUE(k.seek(Value("1   911")));
    // A reading whose last file is refused still opens the queue.
    platform::term::keyboard("\r\r\r\r\r\r");  // each refusal (go on), the report (not viewed)
    EXPECT_TRUE(q.Odcz_XMLe());
    platform::term::clear_keyboard();
    q.Destroy();
}

// The queue knows a document's e-invoice by the number it gives in P_2: the number as the
// document holds it, as the files are written now, or the kind code, a blank and the number, as
// files written before give it. Another number, or the code of another kind, is named and left.
TEST_F(ExchangeTest, QueuedFileGivesTheNumberInEitherForm) {
    const struct {
        const char* ref;
        const char* p2;  // nullptr: as the writer gave it
        bool queued;
    } cases[] = {
        {"915", nullptr, true},
        {"916", "Fa F916/03/2025", true},
        {"918", "Fk F918/03/2025", false},
        {"919", "Fa F999/03/2025", false},
        {"920", "F999/03/2025", false},
    };
    for (const auto& c : cases) {
        const std::string ref = std::string("   ") + c.ref;
        document(ref, "Fa ", std::string("F") + c.ref + "/03/2025", {line("S", 100, 23)});
        ASSERT_TRUE(tax::ksef_rap_fa(ref)) << ref;
    }
    tax::ksef_exp::TKSF_EXP q(2025, 3);
    ASSERT_TRUE(q.bazy_otwarte());
    EXPECT_EQ(q.Rozdziel(), static_cast<int>(std::size(cases)));
    const std::vector<std::string> files = tax::ksef_files::xml_files(q.sciezka_exp());
    db::WorkArea& k = area("ksef_exp");
    k.set_order(1);
    for (const auto& c : cases) {
        const auto f = std::find_if(files.begin(), files.end(), [&](const std::string& n) {
            return n.find(std::string("_") + c.ref + "_") != std::string::npos;
        });
        ASSERT_NE(f, files.end()) << c.ref;
        const fs::path path = fs::path(q.sciezka_exp()) / *f;
        std::string t = read_text(path);
        const std::string written = std::string("<P_2>F") + c.ref + "/03/2025</P_2>";
        ASSERT_NE(t.find(written), std::string::npos) << c.ref << "\n" << t;
        if (c.p2) {
            t.replace(t.find(written), written.size(), std::string("<P_2>") + c.p2 + "</P_2>");
            std::ofstream(path, std::ios::binary | std::ios::trunc) << t;
        }
        tax::ksef_exp::Opis o;
        EXPECT_EQ(q.XML2Baza(*f, o), c.queued) << c.ref << ": " << o[0] << " / " << o[1];
        EXPECT_EQ(k.seek(Value(std::string("1   ") + c.ref)), c.queued) << c.ref;
        if (c.queued) {
            EXPECT_EQ(platform::alltrim(db::field_text(k, "dokument")), "Fa");
            EXPECT_EQ(platform::alltrim(db::field_text(k, "nr_dowodu")),
                      std::string("F") + c.ref + "/03/2025");
        } else {
            EXPECT_NE(o[1].find(std::string("numer ") + platform::alltrim(c.p2)), std::string::npos)
                << o[1];
        }
    }
    q.Destroy();
}

// Received files: two purchases and a sale (buyer without an identifier) become three rows; a
// second reading finds them registered; the receiver's lock refuses the reading; the hand-over
// table is emptied and the program's lock file is gone afterwards.
TEST_F(ExchangeTest, ReceivedFilesAreRegisteredOnce) {
    const std::string k1 = "5260250274-20260304-0102030405AB-01";
    const std::string k2 = "7740001454-20260304-0A0B0C0D0E0F-02";
    const std::string k3 = "1111111111-20260304-000000000000-03";
    lay_received("purchase1.xml", k1 + ".xml", nip_digits);
    lay_received("purchase2.xml", k2 + ".xml", nip_digits);
    lay_received("sale3.xml", k3 + ".xml", nip_digits);
    const std::string folder = tax::ksef_files::enterprise_ksef_folder();
    // The receiver's hand-over table with one row.
    {
        const platform::suite::TableSchema* s = platform::suite::find_schema("DOKI_IMP");
        ASSERT_NE(s, nullptr);
        platform::suite::create_table(folder, *s, [](db::WorkArea& w) {
            platform::suite::append(w);
            platform::suite::put(w, "plik_xml", Value("x.xml"));
        });
    }
    tax::ksef_imp::TKSF_IMP o(true);
    ASSERT_TRUE(o.OpenSet());
    // The four counts, each in three places: files found, read wrongly, saved, found registered.
    auto counts_said = [&o] {
        std::string said;
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        EXPECT_TRUE(o.XMLe2Baza());
        platform::term::clear_keyboard();
        return said;
    };
    std::string said = counts_said();
    EXPECT_NE(said.find("Liczba zaimportowanych plików:            3"), std::string::npos) << said;
    EXPECT_NE(said.find("Liczba błędnie odczytanych plików:        0"), std::string::npos) << said;
    EXPECT_NE(said.find("Liczba zapisanych dokumentów do bazy:     3"), std::string::npos) << said;
    EXPECT_NE(said.find("Liczba wcześniej zapisanych dokumentów:   0"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(fs::path(folder) / "BLOK_DOK.kop"));
    db::WorkArea& k = area("ksef_imp");
    k.set_order(4);
    ASSERT_TRUE(k.seek(Value(k1)));
    EXPECT_EQ(db::field_text(k, "oper_kier"), "z");
    EXPECT_EQ(platform::alltrim(db::field_text(k, "rodz_dok")), "VAT");
    EXPECT_EQ(platform::alltrim(db::field_text(k, "nr_dowodu")), "FV 1/03/2025");
    EXPECT_EQ(platform::alltrim(db::field_text(k, "nip")), "5260250274");
    EXPECT_DOUBLE_EQ(db::field_num(k, "wartosc"), 51.66);
    EXPECT_EQ(db::field_value(k, "data_wyst").date(), platform::make_date(2026, 3, 4));
    EXPECT_EQ(platform::alltrim(db::field_text(k, "nazwa_knt")),
              tax::ksef::konwutf2std("Hurtownia Łódź & Syn \"Zbyt\""));
    EXPECT_EQ(platform::alltrim(db::field_text(k, "plik_xml")), k1 + ".xml");
    ASSERT_TRUE(k.seek(Value(k3)));
    EXPECT_EQ(db::field_text(k, "oper_kier"), "s");
    EXPECT_EQ(platform::alltrim(db::field_text(k, "rodz_dok")), "UPR");
    EXPECT_EQ(platform::alltrim(db::field_text(k, "nip")), "");
    EXPECT_EQ(platform::alltrim(db::field_text(k, "nazwa_knt")), "Klient detaliczny");
    auto rows = [&k] {
        int n = 0;
        for (k.go_top(); !k.eof(); k.skip(1)) ++n;
        return n;
    };
    EXPECT_EQ(rows(), 3);
    // Ctrl+F3 of the browse: the seller's name searched without its blanks (7th column).
    {
        k.set_order(4);
        k.go_top();
        platform::term::clear_keyboard();
        for (int i = 0; i < 6; ++i) platform::term::push_key(platform::term::K_DOWN);
        platform::term::push_key(platform::term::K_ENTER);
        platform::term::_keyboard("syn\"zb\r");  // after the first row, k3
        EXPECT_TRUE(
            tax::ksef_files::search_columns(k, tax::ksef_imp::register_search_columns(), ""));
        EXPECT_EQ(platform::alltrim(db::field_text(k, "nr_ksef")), k1);
    }
    {
        ASSERT_TRUE(db::_open_local(folder, "DOKI_IMP.dbf", "DOKI_IMP", "S"));
        db::WorkArea* d = db::areas().find("doki_imp");
        d->go_top();
        EXPECT_TRUE(d->eof());
        db::_close_local("DOKI_IMP");
    }
    said = counts_said();
    EXPECT_NE(said.find("Liczba zapisanych dokumentów do bazy:     0"), std::string::npos) << said;
    EXPECT_NE(said.find("Liczba wcześniej zapisanych dokumentów:   3"), std::string::npos) << said;
    EXPECT_EQ(rows(), 3);
    // While the receiver imports nothing is read.
    lay_received("purchase1.xml", "5260250274-20260305-0102030405AB-09.xml", nip_digits);
    std::ofstream(fs::path(folder) / "BLOK_DOK.imp") << "x";
    platform::term::keyboard("\r");
    EXPECT_TRUE(o.XMLe2Baza());
    EXPECT_EQ(rows(), 3);
}

// F4 of the received e-invoices' browse: the note typed for the current row is written to it;
// Esc in the field leaves the note as it was.
TEST_F(ExchangeTest, TheNoteTypedInTheReceivedInvoicesBrowseIsWritten) {
    const std::string k1 = "5260250274-20260304-0102030405AB-01";
    lay_received("purchase1.xml", k1 + ".xml", nip_digits);
    tax::ksef_imp::TKSF_IMP o(true);
    ASSERT_TRUE(o.OpenSet());
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.key(platform::term::K_ENTER);  // the counts of the reading
    ASSERT_TRUE(o.XMLe2Baza());
    ASSERT_EQ(keys.pending(), 0u);
    db::WorkArea& k = area("ksef_imp");
    struct Case {
        const char* typed;
        int last_key;
        const char* note;
    } cases[] = {{"PILNE", platform::term::K_ENTER, "PILNE"},
                 {"INNA", platform::term::K_ESC, "PILNE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        keys.key(platform::term::K_F4)
            .key(platform::term::K_CTRL_Y)
            .type(c.typed)
            .key(c.last_key)
            .key(platform::term::K_ESC);  // the browse left
        EXPECT_TRUE(o.PrzeglDoki());
        EXPECT_EQ(keys.pending(), 0u);
        k.set_order(4);
        ASSERT_TRUE(k.seek(Value(k1)));
        EXPECT_EQ(platform::alltrim(db::field_text(k, "uwagi")), c.note);
    }
}

// A letter typed in the received e-invoices' browse that begins no row's key finds nothing and
// the browse stays open on its first row: it is not closed as if the register were empty.
TEST_F(ExchangeTest, ATypedSearchThatFindsNothingLeavesTheReceivedBrowseOpen) {
    const std::string k1 = "5260250274-20260304-0102030405AB-01";
    lay_received("purchase1.xml", k1 + ".xml", nip_digits);
    tax::ksef_imp::TKSF_IMP o(true);
    ASSERT_TRUE(o.OpenSet());
    platform::term::keyboard("\r");
    ASSERT_TRUE(o.XMLe2Baza());
    std::string said;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.type("Q")
        .action([&] { said = platform::term::screen_text(); })
        .key(platform::term::K_ESC);  // the browse left
    EXPECT_TRUE(o.PrzeglDoki());
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_EQ(said.find("Brak zaimportowanych dokumentów w katalogu IMPORT."), std::string::npos)
        << said;
    EXPECT_NE(said.find("FV 1/03/2025"), std::string::npos) << said;
    EXPECT_FALSE(platform::memvar::log("znaleziony"));
    o.Destroy();
}

// Ctrl+Del deletes every purchase row issued in the period chosen, its last day included,
// together with its file; the purchase issued after the period and the sale stay.
TEST_F(ExchangeTest, ThePeriodDeletionTakesThePurchasesOfThePeriodWithTheirFiles) {
    const struct {
        const char* source;
        const char* ksef;
    } files[] = {{"purchase_corrected.xml", "7740001454-20260301-0A0B0C0D0E0F-13"},
                 {"purchase_vat5.xml", "7740001454-20260302-0A0B0C0D0E0F-11"},
                 {"purchase_eur.xml", "7740001454-20260303-0A0B0C0D0E0F-12"},
                 {"sale3.xml", "1111111111-20260304-000000000000-03"}};
    for (const auto& f : files) lay_received(f.source, std::string(f.ksef) + ".xml", nip_digits);
    tax::ksef_imp::TKSF_IMP o(true);
    ASSERT_TRUE(o.OpenSet());
    platform::term::keyboard("\r");
    ASSERT_TRUE(o.XMLe2Baza());
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.key(platform::term::K_CTRL_DEL)
        .key(platform::term::K_ENTER)  // from 01.03.2026, the first purchase's date
        .key(platform::term::K_CTRL_Y)
        .type("02032026")
        .key(platform::term::K_CTRL_W)
        .key(platform::term::K_ENTER)  // "Chcesz usunąć pozycje z wybranego okresu?" yes
        .key(platform::term::K_ESC);   // the browse left
    EXPECT_TRUE(o.PrzeglDoki());
    const size_t left = keys.pending();
    if (left) platform::term::install_virtual();
    EXPECT_EQ(left, 0u);
    db::WorkArea& k = area("ksef_imp");
    k.set_order(4);
    const std::string folder = tax::ksef_files::import_folder();
    for (const auto& f : files) {
        SCOPED_TRACE(f.ksef);
        const bool gone = std::string(f.source) == "purchase_corrected.xml" ||
                          std::string(f.source) == "purchase_vat5.xml";
        EXPECT_EQ(k.seek(Value(std::string(f.ksef))) && !k.table().deleted(), !gone);
        EXPECT_EQ(fs::exists(fs::path(folder) / (std::string(f.ksef) + ".xml")), !gone);
    }
    o.Destroy();
}

// While another station copies a received e-invoice (it holds that row's lock for the whole
// editing), a reading still registers the new files: a row is appended with its own lock.
TEST_F(ExchangeTest, AReadingRegistersNewFilesWhileAnotherStationCopiesOne) {
    const std::string k1 = "5260250274-20260304-0102030405AB-01";
    const std::string k2 = "7740001454-20260304-0A0B0C0D0E0F-02";
    lay_received("purchase1.xml", k1 + ".xml", nip_digits);
    tax::ksef_imp::TKSF_IMP o(true);
    ASSERT_TRUE(o.OpenSet());
    platform::term::keyboard("\r");
    EXPECT_TRUE(o.XMLe2Baza());
    db::WorkArea& k = area("ksef_imp");
    k.set_order(4);
    ASSERT_TRUE(k.seek(Value(k1)));
    const uint32_t row = k.recno();
    const std::string path = k.table().path();
    zel_test::StationHolding copying([path, row] {
        db::areas().close_all();
        const int n = db::areas().open(path, "held", {}, 0, true);
        return db::areas().area(n)->table().lock_record(row);
    });
    ASSERT_TRUE(copying.held());
    lay_received("purchase2.xml", k2 + ".xml", nip_digits);
    std::string said;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    EXPECT_TRUE(o.XMLe2Baza());
    EXPECT_NE(said.find("Liczba błędnie odczytanych plików:        0"), std::string::npos) << said;
    EXPECT_NE(said.find("Liczba zapisanych dokumentów do bazy:     1"), std::string::npos) << said;
    EXPECT_NE(said.find("Liczba wcześniej zapisanych dokumentów:   1"), std::string::npos) << said;
    k.set_order(4);
    ASSERT_TRUE(k.seek(Value(k2)));
    EXPECT_EQ(platform::alltrim(db::field_text(k, "plik_xml")), k2 + ".xml");
    EXPECT_EQ(platform::alltrim(db::field_text(k, "oper_kier")), "z");
    // The row is not left locked by the reading.
    EXPECT_FALSE(k.table().record_locked(k.recno()));
    o.Destroy();
}

// A row another station copied while this one stood on it (its copy saved and the row marked
// since this station read it) is asked about as a copy made before: the mark is read as stored
// once the row is held, so the invoice is not received twice without a word.
TEST_F(ExchangeTest, ARowCopiedAtAnotherStationMeanwhileIsAskedAboutBeforeItIsCopiedAgain) {
    const std::string k1 = "5260250274-20260304-0102030405AB-01";
    lay_received("purchase1.xml", k1 + ".xml", nip_digits);
    tax::ksef_imp::TKSF_IMP o(true);
    ASSERT_TRUE(o.OpenSet());
    platform::term::keyboard("\r");
    ASSERT_TRUE(o.XMLe2Baza());
    db::WorkArea& k = area("ksef_imp");
    k.set_order(4);
    ASSERT_TRUE(k.seek(Value(k1)));
    ASSERT_EQ(db::field_num(k, "status"), 0);  // as the browse shows it
    const uint32_t row = k.recno();
    const std::string path = k.table().path();
    {
        zel_test::StationHolding other([path, row] {
            db::areas().close_all();
            const int n = db::areas().open(path, "other", {}, 0, true);
            db::WorkArea& w = *db::areas().area(n);
            w.go_to(row);
            if (!w.table().lock_record(row)) return false;
            db::put_field(w, "status", Value(1));
            db::put_field(w, "modul", Value("S"));
            w.table().flush_record();
            w.table().unlock_record(row);
            return true;
        });
        ASSERT_TRUE(other.held());
    }
    std::string said;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ESC);
    EXPECT_FALSE(o.Kop2Ewi());
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_NE(said.find("Mimo to chcesz go skopiować ponownie?"), std::string::npos) << said;
    k.go_to(row);
    EXPECT_EQ(db::field_num(k, "status"), 1);
    EXPECT_FALSE(k.table().record_locked(row));
    o.Destroy();
}

// Two readings at once may each register a received file (its KSeF number twice): once the
// one row is copied, the copy of the other asks as a copy made before, so the invoice is not
// received twice without a word.
TEST_F(ExchangeTest, TheSecondRowOfAKsefNumberCopiedBeforeIsAskedAbout) {
    const std::string k1 = "5260250274-20260304-0102030405AB-01";
    lay_received("purchase1.xml", k1 + ".xml", nip_digits);
    tax::ksef_imp::TKSF_IMP o(true);
    ASSERT_TRUE(o.OpenSet());
    platform::term::keyboard("\r");
    ASSERT_TRUE(o.XMLe2Baza());
    db::WorkArea& k = area("ksef_imp");
    k.set_order(4);
    ASSERT_TRUE(k.seek(Value(k1)));
    const uint32_t first = k.recno();
    // The other reading's row: the same record again, appended.
    db::AreaGuard g(k.number());
    const Value fields = db::read_rekord();
    ASSERT_TRUE(db::_appe_blan());
    ASSERT_TRUE(db::write_rekord(fields));
    k.table().flush_record();
    db::_db_unlock(1);
    const uint32_t second = k.recno();
    ASSERT_NE(first, second);
    k.go_to(first);
    db::_rec_lock();
    db::put_field(k, "status", Value(1));
    db::put_field(k, "modul", Value("S"));
    k.table().flush_record();
    db::_db_unlock(1);
    k.go_to(second);
    ASSERT_EQ(db::field_num(k, "status"), 0);
    std::string said;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ESC);
    EXPECT_FALSE(o.Kop2Ewi());
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_NE(said.find("Mimo to chcesz go skopiować ponownie?"), std::string::npos) << said;
    EXPECT_EQ(k.recno(), second);
    EXPECT_EQ(db::field_num(k, "status"), 0);
    o.Destroy();
}

// The copy hands the editor a purchase (operation "4") of the seller with the invoice's file,
// number, date and KSeF number; a document saved there marks the row copied by this program
// (status 1, module "S"), one given up leaves the row as it was.
TEST_F(ExchangeTest, AReceivedRowIsMarkedCopiedOnlyWhenItsPurchaseIsSaved) {
    const std::string k1 = "5260250274-20260304-0102030405AB-01";
    lay_received("purchase1.xml", k1 + ".xml", nip_digits);
    tax::ksef_imp::TKSF_IMP o(true);
    ASSERT_TRUE(o.OpenSet());
    platform::term::keyboard("\r");
    ASSERT_TRUE(o.XMLe2Baza());
    db::WorkArea& k = area("ksef_imp");
    k.set_order(4);
    ASSERT_TRUE(k.seek(Value(k1)));
    const uint32_t row = k.recno();
    static bool saves = false;
    static warehouse::ObrotyArgs seen;
    documents::above::obroty_run.install([](warehouse::ObrotyArgs& a) {
        seen = a;
        return saves;
    });
    struct Back {
        ~Back() { documents::above::obroty_run.install(warehouse::obroty_run); }
    } back;
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved);
        saves = saved;
        seen = {};
        k.go_to(row);
        EXPECT_EQ(o.Kop2Ewi(), saved);
        EXPECT_EQ(seen.operacja, "4");
        ASSERT_TRUE(seen.DaneKSeF.is_array());
        const platform::Array& d = seen.DaneKSeF.arr();
        ASSERT_GE(d.size(), 4u);
        EXPECT_EQ(d[0].as_str(), k1 + ".xml");
        EXPECT_EQ(platform::alltrim(d[1].as_str()), "FV 1/03/2025");
        EXPECT_EQ(d[2].date(), platform::make_date(2026, 3, 4));
        EXPECT_EQ(platform::alltrim(d[3].as_str()), k1);
        k.go_to(row);
        EXPECT_EQ(db::field_num(k, "status"), saved ? 1 : 0);
        EXPECT_EQ(platform::alltrim(db::field_text(k, "modul")), saved ? "S" : "");
        EXPECT_FALSE(k.table().record_locked(row));
    }
    o.Destroy();
}

// The seller a copied e-invoice adds to the customer register carries the status a new customer
// of the register gets, status 1 in its stored form (" 1"), which the register shows by the
// status's name; the purchase the editor is handed is that customer's.
TEST_F(ExchangeTest, TheSellerACopyAddsHasTheRegistersFirstStatus) {
    const std::string k1 = "5260250274-20260304-0102030405AB-01";
    lay_received("purchase1.xml", k1 + ".xml", nip_digits);
    auto seller_records = [this] {
        db::WorkArea& kh = area("kontrahe");
        std::vector<uint32_t> r;
        for (uint32_t i = 1; i <= kh.table().record_count(); ++i) {
            kh.go_to(i);
            if (!kh.table().deleted() &&
                platform::alltrim(db::field_text(kh, "nip")) == "5260250274")
                r.push_back(i);
        }
        return r;
    };
    ASSERT_TRUE(seller_records().empty());
    tax::ksef_imp::TKSF_IMP o(true);
    ASSERT_TRUE(o.OpenSet());
    platform::term::keyboard("\r");
    ASSERT_TRUE(o.XMLe2Baza());
    db::WorkArea& k = area("ksef_imp");
    k.set_order(4);
    ASSERT_TRUE(k.seek(Value(k1)));
    static std::string kontr;
    documents::above::obroty_run.install([](warehouse::ObrotyArgs& a) {
        kontr = a.cKontr.as_str();
        return false;
    });
    struct Back {
        ~Back() { documents::above::obroty_run.install(warehouse::obroty_run); }
    } back;
    kontr.clear();
    EXPECT_FALSE(o.Kop2Ewi());
    db::WorkArea& kt = area("kontrahe");
    const std::vector<uint32_t> added = seller_records();
    ASSERT_EQ(added.size(), 1u);
    kt.go_to(added[0]);
    EXPECT_EQ(db::field_text(kt, "kontrahent"), kontr);
    EXPECT_EQ(db::field_text(kt, "dostawca"), " 1");
    EXPECT_EQ(platform::suite::customers::shstkontr(db::field_text(kt, "dostawca")), "Podstawowy");
    o.Destroy();
}

// A received e-invoice whose purchase is in the program already (its header carries the KSeF
// number) is asked about before it is copied, though its register row says not copied: the
// row of a file the receiver left again after the copied rows were removed, or of a station
// killed between the save and the row's mark.
TEST_F(ExchangeTest, AnInvoiceWhosePurchaseIsSavedIsAskedAboutThoughItsRowIsNew) {
    const std::string k1 = "5260250274-20260304-0102030405AB-01";
    lay_received("purchase1.xml", k1 + ".xml", nip_digits);
    tax::ksef_imp::TKSF_IMP o(true);
    ASSERT_TRUE(o.OpenSet());
    platform::term::keyboard("\r");
    ASSERT_TRUE(o.XMLe2Baza());
    db::WorkArea& k = area("ksef_imp");
    k.set_order(4);
    ASSERT_TRUE(k.seek(Value(k1)));
    const uint32_t row = k.recno();
    // The editor stand-in saves the purchase's header as the editor does: the supplier and the
    // KSeF number.
    static int runs = 0;
    documents::above::obroty_run.install([](warehouse::ObrotyArgs& a) {
        ++runs;
        db::WorkArea& n = *db::areas().find("naglowek");
        db::AreaGuard g(n.number());
        db::NewRecord h(n.table());
        h.put("przeds", Value("0001"));
        h.put("zaklad", Value("1"));
        h.put("dokument", Value("Pz"));
        h.put("kontrahent", a.cKontr);
        h.put("nr_ksef", a.DaneKSeF.arr()[3]);
        if (!db::_appe_image(h.image())) return false;
        n.table().flush_record();
        db::_db_unlock(1);
        return true;
    });
    struct Back {
        ~Back() { documents::above::obroty_run.install(warehouse::obroty_run); }
    } back;
    runs = 0;
    ASSERT_TRUE(o.Kop2Ewi());
    ASSERT_EQ(runs, 1);
    // The row as a new reading of the same file makes it.
    k.go_to(row);
    {
        db::AreaGuard g(k.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(k, "status", Value(0));
        db::put_field(k, "modul", Value(""));
        k.table().flush_record();
        db::_db_unlock(1);
    }
    std::string said;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ESC);
    k.go_to(row);
    EXPECT_FALSE(o.Kop2Ewi());
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_EQ(runs, 1);
    EXPECT_NE(said.find("Mimo to chcesz go skopiować ponownie?"), std::string::npos) << said;
    k.go_to(row);
    EXPECT_EQ(db::field_num(k, "status"), 0);
    EXPECT_FALSE(k.table().record_locked(row));
    o.Destroy();
}

// A sale (the enterprise is Podmiot1) is registered with the buyer's identifier: its NIP without
// separators, its EU country code followed by its EU VAT number, its other identifier as given,
// or none; with the buyer's first address line, or none when it gives no address.
TEST_F(ExchangeTest, ASaleIsRegisteredWithTheBuyersIdentifierAndAddress) {
    const struct {
        const char* buyer;  // Podmiot2's content
        const char* nip;
        const char* adres;
    } cases[] = {
        {"<DaneIdentyfikacyjne><NIP>1234563218</NIP><Nazwa>Firma</Nazwa></DaneIdentyfikacyjne>"
         "<Adres><KodKraju>PL</KodKraju><AdresL1>ul. Długa 5</AdresL1></Adres>",
         "1234563218", "ul. Długa 5"},
        {"<DaneIdentyfikacyjne><KodUE>DE</KodUE><NrVatUE>123456789</NrVatUE><Nazwa>GmbH</Nazwa>"
         "</DaneIdentyfikacyjne>",
         "DE123456789", ""},
        {"<DaneIdentyfikacyjne><KodKraju>US</KodKraju><NrID>A-77 X</NrID><Nazwa>Inc</Nazwa>"
         "</DaneIdentyfikacyjne>",
         "A-77 X", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nip);
        const std::string k3 = "1111111111-20260304-000000000000-0" + std::to_string(++n);
        zel_test::remove_tree(tax::ksef_files::import_folder());
        lay_received("sale3.xml", k3 + ".xml", nip_digits);
        const fs::path path = fs::path(tax::ksef_files::import_folder()) / (k3 + ".xml");
        std::string t = read_text(path);
        const size_t from = t.find("<DaneIdentyfikacyjne>", t.find("<Podmiot2>"));
        const size_t to = t.find("<JST>", from);
        ASSERT_NE(from, std::string::npos);
        t.replace(from, to - from, c.buyer);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << t;
        tax::ksef_imp::TKSF_IMP o(true);
        ASSERT_TRUE(o.OpenSet());
        std::string said;
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        EXPECT_TRUE(o.XMLe2Baza());
        EXPECT_NE(said.find("Liczba zapisanych dokumentów do bazy:     1"), std::string::npos)
            << said;
        db::WorkArea& k = area("ksef_imp");
        k.set_order(4);
        ASSERT_TRUE(k.seek(Value(k3)));
        EXPECT_EQ(db::field_text(k, "oper_kier"), "s");
        EXPECT_EQ(platform::rtrim(db::field_text(k, "nip")), c.nip);
        EXPECT_EQ(platform::rtrim(db::field_text(k, "adres")), tax::ksef::konwutf2std(c.adres));
        o.Destroy();
    }
}

// The enterprise's NIP kept with its country prefix, in either case, with or without a blank and
// separators, is the seller's NIP of a received file, which carries the ten digits alone: the
// file is registered as this enterprise's sale.
TEST_F(ExchangeTest, AReceivedSaleMatchesTheEnterprisesNipKeptWithItsPrefix) {
    const std::string kept[] = {"PL " + nip, "pl" + nip_digits, "Pl " + nip_digits};
    db::WorkArea& p = area("przeds");
    int n = 0;
    for (const std::string& k : kept) {
        SCOPED_TRACE(k);
        p.set_order(1);
        ASSERT_TRUE(p.seek(Value("0001")));
        set(p, {{"nip", Value(k)}});
        const std::string k3 = "1111111111-20260304-000000000000-1" + std::to_string(++n);
        zel_test::remove_tree(tax::ksef_files::import_folder());
        lay_received("sale3.xml", k3 + ".xml", nip_digits);
        tax::ksef_imp::TKSF_IMP o(true);
        ASSERT_TRUE(o.OpenSet());
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        keys.key(platform::term::K_ENTER);
        EXPECT_TRUE(o.XMLe2Baza());
        while (keys.pending()) platform::term::inkey(0);
        db::WorkArea& r = area("ksef_imp");
        r.set_order(4);
        ASSERT_TRUE(r.seek(Value(k3)));
        EXPECT_EQ(db::field_text(r, "oper_kier"), "s");
        o.Destroy();
    }
}

// A received file that is not an FA(3) invoice of this enterprise's purchase, or whose values do
// not fit the register whole, is named and refused; the sound one beside it is registered.
TEST_F(ExchangeTest, ReceivedFilesThatAreNotSoundInvoicesOfTheBuyerAreRefusedAndNamed) {
    const std::string ns = "xmlns=\"http://crd.gov.pl/wzor/2025/06/25/13775/\"";
    const struct {
        const char* what;
        std::string from, to;
        bool stranger = false;
        bool line = false;    // the message names the line of the fault
        std::string whole{};  // the file's whole text, when it is no invoice at all
    } cases[] = {
        {"no namespace", ns, ""},
        {"a made-up namespace", ns, "xmlns=\"http://example.com/faktura/\""},
        {"the FA(2) namespace", ns, "xmlns=\"http://crd.gov.pl/wzor/2023/06/29/12648/\""},
        {"another buyer", "", "", true},
        {"a date of no calendar", "<P_1>2026-03-04</P_1>", "<P_1>2026-13-45</P_1>"},
        {"letters as an amount", "<P_15>51.66</P_15>", "<P_15>abc</P_15>", false, true},
        {"a tag left open", "<P_15>51.66</P_15>", "<P_15>51.66</P_16>", false, true},
        {"NaN as an amount", "<P_15>51.66</P_15>", "<P_15>NaN</P_15>"},
        {"an exponent in an amount", "<P_15>51.66</P_15>", "<P_15>1e15</P_15>"},
        {"an amount too wide for the register", "<P_15>51.66</P_15>",
         "<P_15>1234567890123.00</P_15>"},
        {"a negative amount of an invoice", "<P_15>51.66</P_15>", "<P_15>-51.66</P_15>"},
        {"a zero amount of an invoice", "<P_15>51.66</P_15>", "<P_15>0.00</P_15>"},
        {"a kind longer than its field", "<RodzajFaktury>VAT</RodzajFaktury>",
         "<RodzajFaktury>KOR_ZAL_EXTRA_LONG</RodzajFaktury>"},
        {"a number longer than its field", "<P_2>FV 1/03/2025</P_2>",
         "<P_2>FV 1/03/2025 " + std::string(60, 'x') + "</P_2>"},
        {"a letter outside the code page", "Syn \"Zbyt\"", "Syn \xe2\x82\xac"},
        {"entities of a document type", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE Faktura [<!ENTITY e \"x\">]>"},
        {"a required element missing", "<P_15>51.66</P_15>", ""},
        {"an acknowledgement of receipt (UPO)", "", "", false, false,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Potwierdzenie xmlns=\"http://upo.schematy.mf.gov.pl/KSeF/v4-3\">\n"
         "<NazwaPodmiotuPrzyjmujacego>KSeF</NazwaPodmiotuPrzyjmujacego>\n"
         "</Potwierdzenie>\n"},
        {"a file of another format", "", "", false, false, "FV 1/03/2025;2026-03-04;51.66;PLN\r\n"},
    };
    const std::string sound = "5260250274-20260304-0102030405AB-01";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = tax::ksef_files::import_folder();
        fs::create_directories(folder);
        for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
        lay_received("purchase1.xml", sound + ".xml", nip_digits);
        const std::string bad = "5260250274-20260304-0102030405AB-77";
        lay_received("purchase1.xml", bad + ".xml", c.stranger ? "1234563218" : nip_digits);
        std::string t = c.whole.empty() ? read_text(fs::path(folder) / (bad + ".xml")) : c.whole;
        if (!c.from.empty()) {
            const size_t at = t.find(c.from);
            ASSERT_NE(at, std::string::npos);
            t.replace(at, c.from.size(), c.to);
        }
        std::ofstream(fs::path(folder) / (bad + ".xml"), std::ios::binary | std::ios::trunc) << t;

        tax::ksef_imp::TKSF_IMP o(true);
        ASSERT_TRUE(o.OpenSet());
        // Every screen seen while the messages wait for Enter.
        std::string said;
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        for (int i = 0; i < 3; ++i)
            keys.action([&] { said += platform::term::screen_text(); })
                .key(platform::term::K_ENTER);
        EXPECT_TRUE(o.XMLe2Baza());
        platform::term::clear_keyboard();
        EXPECT_NE(said.find(bad + ".xml"), std::string::npos) << said;
        // In the program's words: the line of the fault, never the parser's or checker's text.
        if (c.line) {
            EXPECT_NE(said.find("linia"), std::string::npos) << said;
        }
        for (const char* english : {"Element '", "mismatch", "not a valid", "expected"})
            EXPECT_EQ(said.find(english), std::string::npos) << said;
        db::WorkArea& k = area("ksef_imp");
        k.set_order(4);
        EXPECT_TRUE(k.seek(Value(sound)));
        EXPECT_FALSE(k.seek(Value(bad)));
        db::AreaGuard g(k.number());
        for (k.go_top(); !k.eof(); k.skip(1)) {
            ASSERT_TRUE(db::_rec_lock());
            k.delete_record();
            k.table().flush_record();
        }
        db::_db_unlock(1);
    }
}

// A received file whose name holds a folder part or a line break is no file of the import folder
// the register can name safely: it is refused by its name, no row is written for it, and the
// sound file beside it is registered.
TEST_F(ExchangeTest, AReceivedFileNamedWithAFolderPartOrALineBreakGetsNoRow) {
    const std::string folder = tax::ksef_files::import_folder();
    const std::string sound = "5260250274-20260304-0102030405AB-01";
    for (const std::string& name : {std::string("..\\5260250274-20260304-0102030405AB-77.xml"),
                                    std::string("5260250274-20260304\n0102030405AB-77.xml")}) {
        SCOPED_TRACE(name);
        fs::create_directories(folder);
        for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
        lay_received("purchase1.xml", sound + ".xml", nip_digits);
        lay_received("purchase1.xml", name, nip_digits);
        tax::ksef_imp::TKSF_IMP o(true);
        ASSERT_TRUE(o.OpenSet());
        std::string said;
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        for (int i = 0; i < 3; ++i)
            keys.action([&] { said += platform::term::screen_text(); })
                .key(platform::term::K_ENTER);
        EXPECT_TRUE(o.XMLe2Baza());
        platform::term::clear_keyboard();
        EXPECT_NE(said.find("niepoprawna nazwa pliku."), std::string::npos) << said;
        EXPECT_NE(said.find("Liczba błędnie odczytanych plików:        1"), std::string::npos)
            << said;
        db::WorkArea& k = area("ksef_imp");
        int rows = 0;
        for (k.go_top(); !k.eof(); k.skip(1)) {
            ++rows;
            EXPECT_EQ(platform::alltrim(db::field_text(k, "plik_xml")), sound + ".xml");
        }
        EXPECT_EQ(rows, 1);
        db::AreaGuard g(k.number());
        for (k.go_top(); !k.eof(); k.skip(1)) {
            ASSERT_TRUE(db::_rec_lock());
            k.delete_record();
            k.table().flush_record();
        }
        db::_db_unlock(1);
    }
}

// A received file of one text of 50 MB (past the 10 000 000 bytes kept for a text read from
// outside) is refused by the register's import and by the lines' reader with the file, the limit
// and the line named, and the import ends with its counts; a sound file of 10 000 lines (the most
// the schema allows) is registered and its lines read whole.
TEST_F(ExchangeTest, AReceivedFilePastALimitIsNamedWithTheLimitAndALargeSoundOneIsRead) {
    const std::string big = "5260250274-20260304-0102030405AB-77.xml";
    const std::string many = "5260250274-20260304-0102030405AB-01.xml";
    const std::string folder = tax::ksef_files::import_folder();
    lay_received("purchase1.xml", big, nip_digits);
    {
        std::string t = read_text(fs::path(folder) / big);
        t.replace(t.find("Herbata czarna"), 14, std::string(50u << 20, 'x'));
        std::ofstream(fs::path(folder) / big, std::ios::binary | std::ios::trunc) << t;
    }
    lay_received("purchase1.xml", many, nip_digits);
    {
        std::string t = read_text(fs::path(folder) / many);
        const size_t from = t.find("<FaWiersz>");
        const size_t to = t.rfind("</FaWiersz>") + 11;
        std::string rows;
        for (int i = 1; i <= 10000; ++i)
            rows += "<FaWiersz><NrWierszaFa>" + std::to_string(i) +
                    "</NrWierszaFa><P_7>Herbata</P_7><P_8A>szt</P_8A><P_8B>1</P_8B>"
                    "<P_9A>4.20</P_9A><P_11>4.20</P_11><P_12>23</P_12></FaWiersz>\n";
        t.replace(from, to - from, rows);
        std::ofstream(fs::path(folder) / many, std::ios::binary | std::ios::trunc) << t;
    }
    // The message wraps after the limit's first words.
    auto names_limit = [](const std::string& screen) {
        return screen.find("tekst elementu dluzszy") != std::string::npos &&
               screen.find("niz 10 000 000 bajtow") != std::string::npos;
    };
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    {
        tax::ksef_imp::TKSF_IMP o(true);
        ASSERT_TRUE(o.OpenSet());
        std::vector<std::string> screens;
        for (int i = 0; i < 2; ++i)
            keys.action([&] { screens.push_back(platform::term::screen_text()); })
                .key(platform::term::K_ENTER);
        EXPECT_TRUE(o.XMLe2Baza());
        platform::term::clear_keyboard();
        ASSERT_EQ(screens.size(), 2u);
        const std::string& refusal = screens[0];
        EXPECT_NE(refusal.find(big), std::string::npos) << refusal;
        EXPECT_TRUE(names_limit(refusal)) << refusal;
        EXPECT_NE(refusal.find("linia 58"), std::string::npos) << refusal;
        EXPECT_EQ(refusal.find("to nie jest poprawny plik XML"), std::string::npos) << refusal;
        const std::string& counts = screens[1];
        EXPECT_NE(counts.find("Liczba zaimportowanych plików:            2"), std::string::npos)
            << counts;
        EXPECT_NE(counts.find("Liczba błędnie odczytanych plików:        1"), std::string::npos)
            << counts;
        EXPECT_NE(counts.find("Liczba zapisanych dokumentów do bazy:     1"), std::string::npos)
            << counts;
        db::WorkArea& k = area("ksef_imp");
        k.set_order(4);
        EXPECT_TRUE(k.seek(Value(many.substr(0, many.size() - 4))));
        EXPECT_FALSE(k.seek(Value(big.substr(0, big.size() - 4))));
    }
    {
        tax::pozyksef::TPOZYKSEF o(big);
        ASSERT_TRUE(o.ZrobTmp());
        std::string said;
        keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        EXPECT_FALSE(o.OdczytajXML());
        platform::term::clear_keyboard();
        EXPECT_NE(said.find(big), std::string::npos) << said;
        EXPECT_TRUE(names_limit(said)) << said;
        db::WorkArea& p = area("pozyksef");
        p.go_top();
        EXPECT_TRUE(p.eof());
        o.Destroy();
    }
    {
        tax::pozyksef::TPOZYKSEF o(many);
        ASSERT_TRUE(o.ZrobTmp());
        ASSERT_TRUE(o.OdczytajXML());
        EXPECT_NEAR(o.suma(), 42000.00, 0.001);  // 10 000 x 4.20
        db::WorkArea& p = area("pozyksef");
        int n = 0;
        for (p.go_top(); !p.eof(); p.skip(1)) ++n;
        EXPECT_EQ(n, 10000);
        o.Destroy();
    }
}

// The payment form a received invoice names reaches the purchase made from it as the program
// names it: FA(3)'s code through the enterprise's payment-form map (the one the e-invoice writer
// uses the other way), another form by its description; the form of a partial payment is not
// the invoice's.
TEST_F(ExchangeTest, TheReceivedPaymentFormIsNamedThroughThePaymentFormMap) {
    const std::string map = tax::ksef_files::enterprise_ksef_folder() + "/KSeF_PLAT.txt";
    const std::string mapped =
        "Gotowka|gotowka\r\nKarta|karta\r\nBon|\r\nCzek|czek\r\nKredyt|\r\n"
        "Przelew| przelew \r\nMobilna\r\n";
    const struct {
        const char* what;
        std::string platnosc;
        bool with_map;
        const char* forma;
    } cases[] = {
        {"a transfer with its due date",
         "<TerminPlatnosci><Termin>2026-03-18</Termin></TerminPlatnosci>"
         "<FormaPlatnosci>6</FormaPlatnosci>",
         true, "przelew"},
        {"cash", "<FormaPlatnosci>1</FormaPlatnosci>", true, "gotowka"},
        {"a cheque", "<FormaPlatnosci>4</FormaPlatnosci>", true, "czek"},
        {"a voucher the map does not name", "<FormaPlatnosci>3</FormaPlatnosci>", true, ""},
        {"a mobile payment on a line without a bar", "<FormaPlatnosci>7</FormaPlatnosci>", true,
         ""},
        {"another form", "<PlatnoscInna>1</PlatnoscInna><OpisPlatnosci>Kompensata</OpisPlatnosci>",
         true, "Kompensata"},
        {"a transfer without the map", "<FormaPlatnosci>6</FormaPlatnosci>", false, ""},
        {"paid in part by card, the rest by transfer",
         "<ZnacznikZaplatyCzesciowej>1</ZnacznikZaplatyCzesciowej><ZaplataCzesciowa>"
         "<KwotaZaplatyCzesciowej>10.00</KwotaZaplatyCzesciowej>"
         "<DataZaplatyCzesciowej>2026-03-04</DataZaplatyCzesciowej>"
         "<FormaPlatnosci>2</FormaPlatnosci></ZaplataCzesciowa>"
         "<FormaPlatnosci>6</FormaPlatnosci>",
         true, "przelew"},
        {"paid, no form named", "<Zaplacono>1</Zaplacono><DataZaplaty>2026-03-04</DataZaplaty>",
         true, ""},
        {"no payment data", "", true, ""},
    };
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    tax::ksef_imp::TKSF_IMP o(true);
    ASSERT_TRUE(o.OpenSet());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(map);
        if (c.with_map) std::ofstream(map, std::ios::binary) << mapped;
        lay_received("purchase1.xml", file, nip_digits);
        const fs::path laid = fs::path(tax::ksef_files::import_folder()) / file;
        std::string t = read_text(laid);
        if (!c.platnosc.empty()) {
            const size_t at = t.find("</Fa>");
            ASSERT_NE(at, std::string::npos);
            t.insert(at, "<Platnosc>" + c.platnosc + "</Platnosc>");
        }
        std::ofstream(laid, std::ios::binary | std::ios::trunc) << t;
        tax::ksef_imp::DaneXml d;
        ASSERT_TRUE(o.DaneZXML(file, d)) << platform::term::screen_text();
        EXPECT_EQ(d.forma_plat, c.forma);
        EXPECT_EQ(platform::alltrim(d.nr_dowodu), "FV 1/03/2025");
    }
    fs::remove(map);
}

// A register table that cannot be opened is said in Polish under its name as the program names
// it, never with this machine's path or the table layer's own words.
TEST_F(ExchangeTest, ADamagedRegisterTableIsNamedInPolish) {
    db::areas().close_all();
    std::string table;
    // The register of the enterprise in use (the demo has a second one with its own).
    for (const auto& e : fs::directory_iterator(fs::path(dir) / "P0001"))
        if (platform::upper_ascii(e.path().filename().string()) == "KSEF_IMP.DBF")
            table = e.path().string();
    ASSERT_FALSE(table.empty());
    {
        std::fstream f(table, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(0);
        f.write("B", 1);  // a version byte no table has
    }
    std::string said;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    tax::ksef_imp::TKSF_IMP o(true);
    EXPECT_FALSE(o.OpenSet());
    platform::term::clear_keyboard();
    EXPECT_NE(said.find("Plik KSEF_IMP.DBF w katalogu danych P0001 jest uszkodzony"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find(dir), std::string::npos) << said;
    EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
}

// The seller of a received invoice enters the customer register with the postal code of its
// second address line as the register keeps codes, five digits, and the town after it; a seller
// already known (matched by NIP) gets the address of the next invoice.
TEST_F(ExchangeTest, TheSellersPostalCodeIsStoredAsItsFiveDigits) {
    struct Case {
        const char* line2;
        const char* kod;
        const char* miasto;
    } cases[] = {
        {"26-600 Radom", "26600", "Radom"},           // a new seller
        {"00-950 Warszawa", "00950", "Warszawa"},     // the same seller again, updated
        {"Sopot", "00950", "Sopot"},                  // no code: the town alone, the code kept
        {"AB-CDE Gdynia", "00950", "AB-CDE Gdynia"},  // not a postal code: all of it the town
    };
    db::WorkArea& k = area("kontrahe");
    const size_t before = static_cast<size_t>(k.table().record_count());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line2);
        const std::string text =
            std::string(
                "<Faktura><Podmiot1><DaneIdentyfikacyjne><NIP>123-456-32-18</NIP>"
                "<Nazwa>Dostawca Nowy</Nazwa></DaneIdentyfikacyjne><Adres>"
                "<KodKraju>PL</KodKraju><AdresL1>ul. Polna 1</AdresL1><AdresL2>") +
            c.line2 + "</AdresL2></Adres></Podmiot1></Faktura>";
        auto doc = platform::xml::Document::load_text(text);
        ASSERT_TRUE(doc);
        std::string id, why;
        ASSERT_TRUE(tax::ksef_imp::kop_kon(doc->root(), id, 1, 1, false, "", &why)) << why;
        EXPECT_EQ(static_cast<size_t>(k.table().record_count()), before + 1);
        EXPECT_EQ(platform::rtrim(db::field_text(k, "nip")), "1234563218");
        EXPECT_EQ(platform::rtrim(db::field_text(k, "kod")), c.kod);
        EXPECT_EQ(platform::rtrim(db::field_text(k, "miasto")), c.miasto);
        EXPECT_EQ(platform::rtrim(db::field_text(k, "ulica")), "ul. Polna 1");
    }
}

// The import parameters saved for the enterprise and branch come back over the defaults; a file
// without a variable keeps that variable's default. The demo's branch has them as their screen
// saves them untouched; without the file they are the defaults, not saved.
TEST_F(ExchangeTest, ImportParametersComeBackFromTheirFile) {
    const std::string file = tax::ksef_imp::TKSF_IMP::parameter_file();
    EXPECT_EQ(fs::path(file).filename().string(), "ssi00011" + platform::memorxpf());
    {
        tax::ksef_imp::TKSF_IMP demo;
        EXPECT_TRUE(demo.si_init);
        EXPECT_EQ(demo.si_kontr_k, 1);
        EXPECT_EQ(demo.si_knt_akt, 1);
        EXPECT_FALSE(demo.si_koja_2);
        EXPECT_TRUE(demo.si_ozn_dst);
        EXPECT_EQ(demo.si_nipbrak, "");
        EXPECT_EQ(demo.si_d_obow, 1);
    }
    ASSERT_TRUE(fs::remove(file));
    tax::ksef_imp::TKSF_IMP fresh(true);
    EXPECT_FALSE(fresh.si_init);
    EXPECT_TRUE(fresh.si_ozn_dst);
    fs::create_directories(fs::path(file).parent_path());
    platform::memvar::declare_public("si_init") = Value(true);
    platform::memvar::declare_public("si_kontr_k") = Value(3);
    ASSERT_TRUE(platform::save_memvars(file, "si_*"));
    platform::memvar::release_publics("si_*");
    tax::ksef_imp::TKSF_IMP o;
    EXPECT_TRUE(o.si_init);
    EXPECT_EQ(o.si_kontr_k, 3);
    EXPECT_TRUE(o.si_ozn_dst);  // not in the file: its default
    EXPECT_EQ(platform::memvar::type_of("si_init"), 'U');
}

TEST(KsefLines, RatePercentages) {
    using tax::pozyksef::stpod;
    EXPECT_EQ(stpod(" 5 "), 5);
    EXPECT_EQ(stpod("23"), 23);
    EXPECT_EQ(stpod("2"), 2);  // found inside "22,"
    EXPECT_EQ(stpod("0 WDT"), 0);
    EXPECT_EQ(stpod("zw"), 0);
    EXPECT_EQ(stpod(""), 0);
}

// The lines of a received purchase: read in line-number order, priced by the discount rule and
// the unit price, the goods found by barcode; copied into the receipt's work table with a new
// stock lot for a price the goods had no lot at.
// The lines of a received file are all checked before the first is written: a character
// outside the data code page refuses the file with none of its lines.
TEST_F(ExchangeTest, ReceivedLinesWithACharacterOutsideTheCodePageAreRefusedBeforeAnyIsWritten) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    lay_received("purchase1.xml", file, nip_digits);
    const fs::path path = fs::path(tax::ksef_files::import_folder()) / file;
    std::string t = read_text(path);
    t.replace(t.find("Herbata czarna"), 14, std::string("Herbata \xe2\x82\xac"));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << t;
    tax::pozyksef::TPOZYKSEF o(file);
    ASSERT_TRUE(o.ZrobTmp());
    std::string said;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    EXPECT_FALSE(o.OdczytajXML());
    platform::term::clear_keyboard();
    EXPECT_NE(said.find(file), std::string::npos) << said;
    EXPECT_NE(said.find("pozycji 2"), std::string::npos) << said;
    db::WorkArea& p = area("pozyksef");
    p.go_top();
    EXPECT_TRUE(p.eof());
}

// Texts of a received line longer than the line's fields (the schema lets a name of 512
// characters through, the line keeps 150) are kept cut to their fields: the file's lines are
// read, none refused.
TEST_F(ExchangeTest, ReceivedLineTextsLongerThanTheirFieldsAreKeptCut) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    lay_received("purchase1.xml", file, nip_digits);
    const fs::path path = fs::path(tax::ksef_files::import_folder()) / file;
    std::string t = read_text(path);
    const std::string name = "Herbata czarna " + std::string(160, 'x');
    t.replace(t.find("Herbata czarna"), 14, name);
    const std::string pkwiu = "10.83.11.0 kawa palona ziarnista";
    t.replace(t.find("<P_8A>szt</P_8A>"), 16,
              "<PKWiU>" + pkwiu + "</PKWiU><P_8A>opakowanie zbiorcze</P_8A>");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << t;
    tax::pozyksef::TPOZYKSEF o(file);
    ASSERT_TRUE(o.ZrobTmp());
    std::string said;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    EXPECT_TRUE(o.OdczytajXML()) << said;
    platform::term::clear_keyboard();
    db::WorkArea& p = area("pozyksef");
    std::vector<std::string> names, pkwius, units;
    for (p.go_top(); !p.eof(); p.skip(1)) {
        names.push_back(db::field_text(p, "nazwa"));
        pkwius.push_back(platform::rtrim(db::field_text(p, "pkwiu")));
        units.push_back(platform::rtrim(db::field_text(p, "miara")));
    }
    ASSERT_EQ(names.size(), 2u);
    // In line-number order: the tea (line 1), then the coffee (line 2).
    EXPECT_EQ(names[0], name.substr(0, 150));
    EXPECT_EQ(platform::rtrim(names[1]), "Kawa ziarnista 500 g");
    EXPECT_EQ(pkwius[1], "10.83.11.0 kawa pa");
    EXPECT_EQ(units[1], "opakowanie");
}

// A quantity, price or value below zero (the schema lets a minus through), a quantity with more
// places than the line keeps or a price below a grosz (0.000001 would be a line of 0.00)
// refuses the file, naming the element and the line, with none of its lines written.
TEST_F(ExchangeTest, ReceivedLineAmountsBelowZeroOrBelowAGroszAreRefused) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    const struct {
        const char* from;
        const char* to;
        const char* said;
    } cases[] = {
        {"<P_8B>4</P_8B>", "<P_8B>-5</P_8B>", "ilość P_8B -5 w pozycji 2 poniżej zera"},
        {"<P_11>17.00</P_11>", "<P_11>-5</P_11>", "wartość netto P_11 -5 w pozycji 2 poniżej zera"},
        {"<P_9A>12.50</P_9A>", "<P_9A>0.000001</P_9A>",
         "cena netto P_9A 0.000001 w pozycji 1 mniejsza niż grosz"},
        {"<P_8B>4</P_8B>", "<P_8B>0.000001</P_8B>",
         "ilość P_8B 0.000001 w pozycji 2 ma więcej niż 5 miejsc po kropce"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        lay_received("purchase1.xml", file, nip_digits);
        const fs::path path = fs::path(tax::ksef_files::import_folder()) / file;
        std::string t = read_text(path);
        ASSERT_NE(t.find(c.from), std::string::npos);
        t.replace(t.find(c.from), std::string(c.from).size(), c.to);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << t;
        tax::pozyksef::TPOZYKSEF o(file);
        ASSERT_TRUE(o.ZrobTmp());
        std::string said;
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        EXPECT_FALSE(o.OdczytajXML());
        platform::term::clear_keyboard();
        EXPECT_NE(said.find(file), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        db::WorkArea& p = area("pozyksef");
        p.go_top();
        EXPECT_TRUE(p.eof());
        o.Destroy();
    }
}

TEST_F(ExchangeTest, ReceivedLinesAreReadPricedAndCopied) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    lay_received("purchase1.xml", file, nip_digits);
    db::WorkArea& s = area("stan_mag");
    s.set_order(4);
    ASSERT_TRUE(
        s.seek(Value(platform::text::_pl("00011"
                                         "11" +
                                         material + platform::str(magazyn, 3)))));
    set(s, {{"kodpaskowy", Value("5900000000017")},
            {"vat_symbol", Value("S")},
            {"cena1", Value(10.01, 13, 2)},
            {"cena2", Value(20.02, 13, 2)},
            {"cena3", Value(30.03, 13, 2)}});
    const std::string card_name = db::field_text(s, "nazwa_mat"), card_jm = db::field_text(s, "jm"),
                      card_group = db::field_text(s, "grupa");
    s.set_order(2);
    const std::string lot_at_425 = platform::text::_pl(
        "00011"
        "0 " +
        material + platform::str(4.25, 13, 2) + platform::str(magazyn, 3));
    ASSERT_FALSE(s.seek(Value(lot_at_425)));
    // The editor's work table of the document lines.
    const platform::suite::TableSchema* ts = platform::suite::find_schema("TYMCZAS");
    ASSERT_NE(ts, nullptr);
    platform::suite::create_table(dir, *ts);
    ASSERT_TRUE(db::_open_local(dir, "TYMCZAS.dbf", "TYMCZAS", "E"));

    tax::pozyksef::TPOZYKSEF o(file);
    ASSERT_TRUE(o.ZrobTmp());
    ASSERT_TRUE(o.OdczytajXML());
    EXPECT_DOUBLE_EQ(o.suma(), 42.00);
    EXPECT_NEAR(o.podatek(), 9.66, 0.001);
    db::WorkArea& p = area("pozyksef");
    p.go_top();
    EXPECT_EQ(db::field_num(p, "nr_wiersza"), 1);
    EXPECT_DOUBLE_EQ(db::field_num(p, "cena"), 4.25);  // P_11 17.00 / 4 under a discount
    EXPECT_EQ(db::field_text(p, "material"), material);
    p.skip(1);
    EXPECT_EQ(db::field_num(p, "nr_wiersza"), 2);
    EXPECT_DOUBLE_EQ(db::field_num(p, "cena"), 12.50);
    EXPECT_EQ(platform::alltrim(db::field_text(p, "indeks")), "KAWA-500");
    EXPECT_TRUE(platform::alltrim(db::field_text(p, "material")).empty());
    // A line without goods stops the copy before anything is written.
    platform::term::keyboard("\r");
    EXPECT_FALSE(o.Weryfikuj());
    EXPECT_EQ(db::field_num(p, "nr_wiersza"), 2);
    db::put_field(p, "material", Value(material));
    db::put_field(p, "magazyn", Value(magazyn, 3, 0));
    p.table().flush_record();
    EXPECT_TRUE(o.Weryfikuj());
    ASSERT_TRUE(o.Kopiuj());
    db::WorkArea& t = area("tymczas");
    t.go_top();
    ASSERT_FALSE(t.eof());
    EXPECT_DOUBLE_EQ(db::field_num(t, "ilosc"), 4);
    EXPECT_DOUBLE_EQ(db::field_num(t, "cena"), 4.25);
    EXPECT_DOUBLE_EQ(db::field_num(t, "wartosc_p"), 17.00);
    EXPECT_DOUBLE_EQ(db::field_num(t, "kw_podatku"), 3.91);
    EXPECT_DOUBLE_EQ(db::field_num(t, "wart_brut"), 20.91);
    EXPECT_EQ(db::field_text(t, "odl_vat"), "P");
    t.skip(1);
    EXPECT_DOUBLE_EQ(db::field_num(t, "wartosc_p"), 25.00);
    // Stock lots at both prices now exist.
    s.set_order(2);
    for (double price : {4.25, 12.50})
        EXPECT_TRUE(s.seek(Value(platform::text::_pl(
            "00011"
            "0 " +
            material + platform::str(price, 13, 2) + platform::str(magazyn, 3)))))
            << price;
    // The new lot: the card's names, unit, type, selling prices and VAT symbol, no quantity.
    ASSERT_TRUE(s.seek(Value(lot_at_425)));
    EXPECT_EQ(db::field_text(s, "nazwa_mat"), card_name);
    EXPECT_EQ(db::field_text(s, "jm"), card_jm);
    EXPECT_EQ(db::field_text(s, "grupa"), card_group);
    EXPECT_EQ(db::field_text(s, "vat_symbol"), "S");
    EXPECT_DOUBLE_EQ(db::field_num(s, "cena1"), 10.01);
    EXPECT_DOUBLE_EQ(db::field_num(s, "cena2"), 20.02);
    EXPECT_DOUBLE_EQ(db::field_num(s, "cena3"), 30.03);
    EXPECT_DOUBLE_EQ(db::field_num(s, "ilosc"), 0);
    EXPECT_TRUE(db::field_value(s, "data_fifo").date().empty());
    const std::string table = o.nazwa_bazy();
    o.Destroy();
    EXPECT_FALSE(db::areas().find("pozyksef"));
    EXPECT_FALSE(fs::exists(fs::current_path() / (table + ".dbf")));
}

// The lots a copy made are given back when its document is abandoned, but only while empty: the
// lot at 4.25 that another station's receipt has put 3 into meanwhile stays with its 3, the
// empty lot at 12.50 goes.
TEST_F(ExchangeTest, AnAbandonedCopysLotThatHoldsStockNowStays) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    lay_received("purchase1.xml", file, nip_digits);
    const platform::suite::TableSchema* ts = platform::suite::find_schema("TYMCZAS");
    ASSERT_NE(ts, nullptr);
    platform::suite::create_table(dir, *ts);
    ASSERT_TRUE(db::_open_local(dir, "TYMCZAS.dbf", "TYMCZAS", "E"));
    tax::pozyksef::forget_added_lots();
    tax::pozyksef::TPOZYKSEF o(file);
    ASSERT_TRUE(o.ZrobTmp());
    ASSERT_TRUE(o.OdczytajXML());
    db::WorkArea& p = area("pozyksef");
    for (p.go_top(); !p.eof(); p.skip(1)) {
        db::put_field(p, "material", Value(material));
        db::put_field(p, "magazyn", Value(magazyn, 3, 0));
        p.table().flush_record();
    }
    ASSERT_TRUE(o.Kopiuj());
    db::WorkArea& s = area("stan_mag");
    s.set_order(2);
    auto lot_key = [&](double price) {
        return Value(platform::text::_pl(
            "00011"
            "0 " +
            material + platform::str(price, 13, 2) + platform::str(magazyn, 3)));
    };
    ASSERT_TRUE(s.seek(lot_key(4.25)));
    const uint32_t held = s.recno();
    set(s, {{"ilosc", Value(3.0, 13, 5)}});
    ASSERT_TRUE(s.seek(lot_key(12.50)));
    EXPECT_EQ(tax::pozyksef::drop_added_lots(), 1);
    s.go_to(held);
    EXPECT_FALSE(s.table().deleted());
    EXPECT_DOUBLE_EQ(db::field_num(s, "ilosc"), 3);
    bool empty_lot_left = false;
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (!s.table().deleted() && db::field_text(s, "filt") == "0 " &&
            db::field_text(s, "material") == material && db::field_num(s, "cena") == 12.50)
            empty_lot_left = true;
    }
    EXPECT_FALSE(empty_lot_left);
    o.Destroy();
}

// A station killed before any change to a file while it copies the received lines leaves the
// stock table whole: the lot made for a line's price is there with its goods and names, or not
// at all, never a blank record.
TEST_F(ExchangeTest, KilledWhileReceivedLinesAreCopiedTheStockHoldsNoBlankRecord) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    lay_received("purchase1.xml", file, nip_digits);
    db::WorkArea& s = area("stan_mag");
    s.set_order(4);
    ASSERT_TRUE(
        s.seek(Value(platform::text::_pl("00011"
                                         "11" +
                                         material + platform::str(magazyn, 3)))));
    set(s, {{"kodpaskowy", Value("5900000000017")}});
    const std::string card_name = db::field_text(s, "nazwa_mat");
    const platform::suite::TableSchema* ts = platform::suite::find_schema("TYMCZAS");
    ASSERT_NE(ts, nullptr);
    platform::suite::create_table(dir, *ts);
    db::areas().close_all();
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.child = [&](int n) {
        if (!db::_open_set("STAN_MAG", "") || !db::_open_local(dir, "TYMCZAS.dbf", "TYMCZAS", "E"))
            return false;
        tax::pozyksef::TPOZYKSEF o(file);
        if (!o.ZrobTmp() || !o.OdczytajXML()) return false;
        db::WorkArea& p = area("pozyksef");
        for (p.go_top(); !p.eof(); p.skip(1)) {
            db::put_field(p, "material", Value(material));
            db::put_field(p, "magazyn", Value(magazyn, 3, 0));
            p.table().flush_record();
        }
        zel_test::die_at_file_change(n);
        return o.Kopiuj();
    };
    int lots_seen = 0;
    loop.check = [&](const zel_test::KillRun&) {
        ASSERT_TRUE(db::_open_set("STAN_MAG", ""));
        db::WorkArea& m = area("stan_mag");
        for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
            m.go_to(r);
            if (m.table().deleted()) continue;
            SCOPED_TRACE(r);
            EXPECT_EQ(db::field_text(m, "przeds"), "0001");
            EXPECT_FALSE(platform::alltrim(db::field_text(m, "material")).empty());
            if (db::field_text(m, "filt") == "0 " && db::field_text(m, "material") == material &&
                (db::field_num(m, "cena") == 4.25 || db::field_num(m, "cena") == 12.50)) {
                ++lots_seen;
                EXPECT_EQ(db::field_text(m, "nazwa_mat"), card_name);
                EXPECT_EQ(db::field_num(m, "magazyn"), magazyn);
            }
        }
        db::areas().close_all();
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 2);
    EXPECT_GT(lots_seen, 0);
}

// A line's goods are found by its whole GTIN among the goods cards' barcodes: a GTIN that is only
// the beginning of a card's barcode (or a barcode that is only the beginning of the GTIN) names
// no goods, and the line waits for the operator's choice.
TEST_F(ExchangeTest, AReceivedLineTakesTheGoodsOfItsWholeBarcodeOnly) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    db::WorkArea& s = area("stan_mag");
    s.set_order(4);
    ASSERT_TRUE(
        s.seek(Value(platform::text::_pl("0001111" + material + platform::str(magazyn, 3)))));
    set(s, {{"kodpaskowy", Value("5900000000017")}});
    const struct {
        const char* gtin;
        bool found;
    } cases[] = {
        {"5900000000017", true},
        {"590000000001", false},  // the card's barcode without its last digit
        {"59", false},
        {"59000000000170", false},  // the card's barcode is only the beginning of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gtin);
        lay_received("purchase1.xml", file, nip_digits);
        const fs::path path = fs::path(tax::ksef_files::import_folder()) / file;
        std::string t = read_text(path);
        const std::string from = "<GTIN>5900000000017</GTIN>";
        ASSERT_NE(t.find(from), std::string::npos);
        t.replace(t.find(from), from.size(), std::string("<GTIN>") + c.gtin + "</GTIN>");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << t;
        tax::pozyksef::TPOZYKSEF o(file);
        ASSERT_TRUE(o.ZrobTmp());
        ASSERT_TRUE(o.OdczytajXML());
        db::WorkArea& p = area("pozyksef");
        p.go_top();
        ASSERT_EQ(db::field_num(p, "nr_wiersza"), 1);
        EXPECT_EQ(platform::rtrim(db::field_text(p, "gtin")), c.gtin);
        EXPECT_EQ(db::field_text(p, "material"),
                  c.found ? material : std::string(material.size(), ' '));
        EXPECT_EQ(db::field_num(p, "magazyn"), c.found ? magazyn : 0);
        o.Destroy();
    }
}

// The price of a received line: under a discount (P_10 above 0) from the line's net value, its
// gross value, its net or its gross unit price times the quantity, in that order; else the net
// unit price or the gross one made net at the line's rate. The totals add each line's rounded
// value and its VAT at its rate.
TEST_F(ExchangeTest, AReceivedLineIsPricedByTheDiscountRuleThenTheUnitPrices) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    const struct {
        const char* what;
        const char* elements;  // after P_8A
        double ilosc, cena, suma, podatek;
    } cases[] = {
        {"no quantity: the net unit price, nothing to the totals",
         "<P_9A>12.50</P_9A>"
         "<P_12>23</P_12>",
         0, 12.50, 0, 0},
        {"a discount: the net value over the quantity, whatever the unit price",
         "<P_8B>4</P_8B><P_9A>99.00</P_9A><P_10>20.00</P_10><P_11>380.00</P_11><P_12>23</P_12>", 4,
         95.00, 380.00, 87.40},
        {"a discount without a net value: the gross value made net",
         "<P_8B>1</P_8B><P_10>5.00</P_10><P_11A>123.00</P_11A><P_12>23</P_12>", 1, 100.00, 100.00,
         23.00},
        {"a discount, a gross value and no rate: the net unit price times the quantity",
         "<P_8B>3</P_8B><P_9A>10.004</P_9A><P_10>1.00</P_10><P_11A>40.00</P_11A>", 3, 10.00, 30.00,
         0},
        {"a discount and only a gross unit price: made net at the rate",
         "<P_8B>2</P_8B><P_9B>54.00</P_9B><P_10>2.00</P_10><P_12>8</P_12>", 2, 50.00, 100.00, 8.00},
        {"no discount: the gross unit price made net at the rate",
         "<P_8B>1</P_8B><P_9B>108.00</P_9B><P_12>8</P_12>", 1, 100.00, 100.00, 8.00},
        {"an exempt rate: the gross unit price is the net one",
         "<P_8B>2</P_8B><P_9B>50.00</P_9B><P_12>zw</P_12>", 2, 50.00, 100.00, 0},
        {"a discount of nothing: the unit price, not the net value; the line's value is the "
         "invoice's net value",
         "<P_8B>4</P_8B><P_9A>5.00</P_9A><P_10>0.00</P_10><P_11>17.00</P_11><P_12>23</P_12>", 4,
         5.00, 17.00, 3.91},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lay_received("purchase1.xml", file, nip_digits);
        const fs::path path = fs::path(tax::ksef_files::import_folder()) / file;
        std::string t = read_text(path);
        // One line in place of the file's two.
        const size_t from = t.find("<FaWiersz>"), to = t.rfind("</FaWiersz>");
        ASSERT_NE(from, std::string::npos);
        t.replace(from, to + std::string("</FaWiersz>").size() - from,
                  std::string("<FaWiersz><NrWierszaFa>1</NrWierszaFa><P_7>Towar</P_7>"
                              "<P_8A>szt</P_8A>") +
                      c.elements + "</FaWiersz>");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << t;
        tax::pozyksef::TPOZYKSEF o(file);
        ASSERT_TRUE(o.ZrobTmp());
        ASSERT_TRUE(o.OdczytajXML());
        db::WorkArea& p = area("pozyksef");
        p.go_top();
        ASSERT_FALSE(p.eof());
        EXPECT_DOUBLE_EQ(db::field_num(p, "ilosc"), c.ilosc);
        EXPECT_DOUBLE_EQ(db::field_num(p, "cena"), c.cena);
        EXPECT_NEAR(o.suma(), c.suma, 0.001);
        EXPECT_NEAR(o.podatek(), c.podatek, 0.001);
        o.Destroy();
    }
}

// Enter on a line without goods asks how goods are to be assigned; the lines under the question
// stand as one block, each beginning where the first begins (the box centres them whole).
TEST_F(ExchangeTest, TheAssignmentChoiceExplainsItsButtonsInOneBlock) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    lay_received("purchase1.xml", file, nip_digits);
    tax::pozyksef::TPOZYKSEF o(file);
    ASSERT_TRUE(o.ZrobTmp());
    ASSERT_TRUE(o.OdczytajXML());
    std::vector<std::string> seen;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.key(platform::term::K_DOWN);  // line 2, without goods
    keys.key(platform::term::K_ENTER);
    keys.action([&] { seen = platform::term::screen_lines(); })
        .key(platform::term::K_ESC);  // the choice left
    keys.key(platform::term::K_ESC);  // the browse left
    EXPECT_FALSE(o.ShPozy(9, 2, 17, 77, "FV 1/03/2025"));
    const size_t left = keys.pending();
    if (left) platform::term::install_virtual();
    EXPECT_EQ(left, 0u);
    // The column of a text on the screen (cells, not bytes), -1 when it is not there.
    auto column = [&seen](const std::string& text) {
        for (const std::string& row : seen) {
            const size_t at = row.find(text);
            if (at == std::string::npos) continue;
            int cells = 0;
            for (size_t i = 0; i < at; ++i)
                if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++cells;
            return cells;
        }
        return -1;
    };
    const int first = column("Do pozycji może być przypisany:");
    ASSERT_GE(first, 0) << platform::term::screen_text();
    EXPECT_EQ(column("- przedmiot obrotu utworzony na podstawie danych"), first + 1);
    EXPECT_EQ(column("odczytanych z pozycji,"), first + 3);
    // The spelling corrected where the stored text misspells it.
    EXPECT_EQ(column("- przedmiot obrotu utworzony od nowa,"), first + 1);
    EXPECT_EQ(column("- lub istniejący przedmiot obrotu"), first + 1);
    o.Destroy();
}

// Enter on a line that has goods opens the picker on them; another card chosen asks whether to
// change the assignment, naming the line's goods and warehouse and the chosen ones; No keeps them.
TEST_F(ExchangeTest, ChangingAnAssignmentNamesTheAssignedAndTheChosenGoods) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    lay_received("purchase1.xml", file, nip_digits);
    tax::pozyksef::TPOZYKSEF o(file);
    ASSERT_TRUE(o.ZrobTmp());
    ASSERT_TRUE(o.OdczytajXML());
    db::WorkArea& p = area("pozyksef");
    p.go_top();
    db::put_field(p, "material", Value(material));
    db::put_field(p, "magazyn", Value(magazyn, 3, 0));
    p.table().flush_record();
    const std::string before = db::field_text(p, "material");
    std::vector<std::string> seen;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.key(platform::term::K_ENTER);  // line 1, given goods: the picker on them
    keys.key(platform::term::K_DOWN).key(platform::term::K_ENTER);  // the next card chosen
    keys.action([&] { seen = platform::term::screen_lines(); })
        .key(platform::term::K_ESC);  // the question answered No
    keys.key(platform::term::K_ESC);  // the browse left
    EXPECT_FALSE(o.ShPozy(9, 2, 17, 77, "FV 1/03/2025"));
    const size_t left = keys.pending();
    if (left) platform::term::install_virtual();
    EXPECT_EQ(left, 0u);
    std::string all;
    for (const std::string& row : seen) {
        all += row;
        all += '\n';
    }
    std::string assigned = "Towar przypisany do pozycji: ";
    assigned += platform::alltrim(material);
    assigned += " w mag.\" ";
    assigned += platform::alltrim(platform::str(magazyn, 3));
    EXPECT_NE(all.find(assigned), std::string::npos) << all;
    EXPECT_NE(all.find("Wybrane nowe przypisanie: "), std::string::npos) << all;
    EXPECT_NE(all.find("Chcesz zmienić przypisanie?"), std::string::npos) << all;
    p.go_top();
    EXPECT_EQ(db::field_text(p, "material"), before);
    o.Destroy();
}

// Ctrl+F6 opens the e-invoice in the outside viewer of the KSEF folder under the current one: a
// viewer missing, a file missing, and a viewer that cannot be started are each said as what
// they are (the folder is there, so no failed change of folder is told); the browse goes on.
TEST_F(ExchangeTest, TheViewerOfTheLinesSaysWhatStopsIt) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    const fs::path viewer = fs::current_path() / "KSEF" / "RAZAdezuruvezar.exe";
    struct Case {
        bool viewer, runnable, invoice;
        const char* said;
    };
    const Case cases[] = {{false, false, true, "Brak programu do wizualizacji dokumentów:"},
                          {true, true, false, "Brak pliku:"},
                          {true, false, true, "Nie można uruchomić programu"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        zel_test::remove_tree(viewer.parent_path());
        if (c.viewer) {
            fs::create_directories(viewer.parent_path());
            std::ofstream(viewer) << "#!/bin/sh\nexit 0\n";
            fs::permissions(viewer, c.runnable ? fs::perms::owner_all
                                               : fs::perms::owner_read | fs::perms::owner_write);
        }
        lay_received("purchase1.xml", file, nip_digits);
        tax::pozyksef::TPOZYKSEF o(file);
        ASSERT_TRUE(o.ZrobTmp());
        ASSERT_TRUE(o.OdczytajXML());
        // Read, then gone from the folder before it is shown.
        if (!c.invoice) fs::remove(fs::path(tax::ksef_files::import_folder()) / file);
        std::string seen;
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        keys.key(platform::term::K_CTRL_F6);
        keys.action([&] { seen = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        keys.key(platform::term::K_ESC);  // the browse left
        EXPECT_FALSE(o.ShPozy(9, 2, 17, 77, "FV 1/03/2025"));
        const size_t left = keys.pending();
        if (left) platform::term::install_virtual();
        EXPECT_EQ(left, 0u);
        EXPECT_NE(seen.find(c.said), std::string::npos) << seen;
        EXPECT_EQ(seen.find("zmiana katalogu"), std::string::npos) << seen;
        o.Destroy();
    }
    zel_test::remove_tree(viewer.parent_path());
}

namespace {

// The goods list stand-in of the line browse: it ends on the card given (none: left without a
// choice) and keeps what it was asked.
uint32_t chosen_card = 0;
goods::ViewMaterArgs asked;
bool picker(std::string_view, const goods::ViewMaterArgs& a) {
    asked = a;
    if (chosen_card == 0) return false;
    platform::db::areas().find("stan_mag")->go_to(chosen_card);
    return true;
}
struct PickerInstalled {
    PickerInstalled() { goods::above::view_mater.install(&picker); }
    ~PickerInstalled() {
        goods::above::view_mater.install(nullptr);
        chosen_card = 0;
        asked = {};
    }
};

}  // namespace

// A line number typed stands on that line; Del removes it and lowers the totals by its value
// and its VAT, each rounded: line 2 (2 x 12.50 = 25.00 at 23 %, 5.75) out of 42.00 net and 9.66
// VAT leaves 17.00 and 3.91, and line 1 alone.
// Removing the last line of a received e-invoice ends its lines' browse with "Brak pozycji dla
// dokumentu!" and gives up the document: nothing to copy, totals 0.
TEST_F(ExchangeTest, RemovingEveryReceivedLineEndsTheBrowseWithoutADocument) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    lay_received("purchase1.xml", file, nip_digits);
    tax::pozyksef::TPOZYKSEF o(file);
    ASSERT_TRUE(o.ZrobTmp());
    ASSERT_TRUE(o.OdczytajXML());
    std::string said;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.key(platform::term::K_DEL)
        .key(platform::term::K_DEL)
        .action([&] { said = platform::term::screen_text(); })
        .key(platform::term::K_ENTER);  // the note read
    EXPECT_FALSE(o.ShPozy(9, 2, 17, 77, "FV 1/03/2025"));
    const size_t left = keys.pending();
    if (left) platform::term::install_virtual();
    EXPECT_EQ(left, 0u);
    EXPECT_NE(said.find("Brak pozycji dla dokumentu!"), std::string::npos) << said;
    EXPECT_NEAR(o.suma(), 0, 0.001);
    EXPECT_NEAR(o.podatek(), 0, 0.001);
    o.Destroy();
}

TEST_F(ExchangeTest, ALineFoundByItsNumberIsRemovedWithItsValueAndVat) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    lay_received("purchase1.xml", file, nip_digits);
    tax::pozyksef::TPOZYKSEF o(file);
    ASSERT_TRUE(o.ZrobTmp());
    ASSERT_TRUE(o.OdczytajXML());
    ASSERT_NEAR(o.suma(), 42.00, 0.001);
    ASSERT_NEAR(o.podatek(), 9.66, 0.001);
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.key('2').key(platform::term::K_DEL).key(platform::term::K_ESC);
    EXPECT_FALSE(o.ShPozy(9, 2, 17, 77, "FV 1/03/2025"));
    const size_t left = keys.pending();
    if (left) platform::term::install_virtual();
    EXPECT_EQ(left, 0u);
    EXPECT_NEAR(o.suma(), 17.00, 0.001);
    EXPECT_NEAR(o.podatek(), 3.91, 0.001);
    std::string lines;
    db::WorkArea& p = area("pozyksef");
    for (p.go_top(); !p.eof(); p.skip(1))
        lines += platform::alltrim(platform::str(db::field_num(p, "nr_wiersza"), 5, 0)) + " ";
    EXPECT_EQ(lines, "1 ");
    o.Destroy();
}

// Another warehouse of the same goods chosen for a line is a change of its assignment: asked
// even at the lowest question level, No keeps the line's warehouse, Yes writes the new one.
TEST_F(ExchangeTest, AnotherWarehouseOfTheSameGoodsIsAskedAsAChange) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    lay_received("purchase1.xml", file, nip_digits);
    PickerInstalled installed;
    chosen_card = add("stan_mag", {{"przeds", Value("0001")},
                                   {"zaklad", Value("1")},
                                   {"filt", Value("11")},
                                   {"material", Value(material)},
                                   {"magazyn", Value(magazyn + 1)}});
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        tax::pozyksef::TPOZYKSEF o(file);
        ASSERT_TRUE(o.ZrobTmp());
        ASSERT_TRUE(o.OdczytajXML());
        db::WorkArea& p = area("pozyksef");
        p.go_top();
        db::put_field(p, "material", Value(material));
        db::put_field(p, "magazyn", Value(magazyn, 3, 0));
        p.table().flush_record();
        std::string seen;
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        keys.key(platform::term::K_ENTER);
        keys.action([&] { seen = platform::term::screen_text(); }).key(yes ? 'T' : 'N');
        keys.key(platform::term::K_ESC);
        EXPECT_FALSE(o.ShPozy(9, 2, 17, 77, "FV 1/03/2025"));
        const size_t left = keys.pending();
        if (left) platform::term::install_virtual();
        EXPECT_EQ(left, 0u);
        EXPECT_NE(seen.find("Chcesz zmienić przypisanie?"), std::string::npos) << seen;
        p.go_top();
        EXPECT_EQ(db::field_text(p, "material"), material);
        EXPECT_EQ(db::field_num(p, "magazyn"), yes ? magazyn + 1 : magazyn);
        o.Destroy();
    }
}

// "Odczytany z pozycji" hands the goods list a new goods item made from the line: the index cut
// to the 13 characters of a goods code, the name to 40, and the VAT symbol of the line's 23 %.
TEST_F(ExchangeTest, ANewGoodsItemFromALineTakesItsIndexAndNameCut) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    lay_received("purchase1.xml", file, nip_digits);
    const fs::path path = fs::path(tax::ksef_files::import_folder()) / file;
    std::string t = read_text(path);
    const std::string name = "Kawa ziarnista z plantacji wysokogorskich Etiopii";  // 49
    t.replace(t.find("<Indeks>KAWA-500</Indeks>"), 25, "<Indeks>KAWA-500-ZIARNO-E</Indeks>");
    t.replace(t.find("Kawa ziarnista 500 g"), 20, name);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << t;
    PickerInstalled installed;
    tax::pozyksef::TPOZYKSEF o(file);
    ASSERT_TRUE(o.ZrobTmp());
    ASSERT_TRUE(o.OdczytajXML());
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    // Line 2; the first way; the list left without a choice; the browse left.
    keys.key(platform::term::K_DOWN).key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    keys.key(platform::term::K_ESC);
    EXPECT_FALSE(o.ShPozy(9, 2, 17, 77, "FV 1/03/2025"));
    const size_t left = keys.pending();
    if (left) platform::term::install_virtual();
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(asked.wybr_m, "KAWA-500-ZIAR");
    ASSERT_TRUE(asked.aNewTowar.is_array());
    const auto& nowy = asked.aNewTowar.arr();
    ASSERT_EQ(nowy.size(), 6u);
    EXPECT_EQ(nowy[0].str(), "KAWA-500-ZIAR");
    EXPECT_EQ(nowy[2].str(), name.substr(0, 40));
    EXPECT_FALSE(platform::alltrim(nowy[5].str()).empty());
    o.Destroy();
}

// A new goods item made from a line takes the symbol of the line's rate code, the codes of the
// program's own e-invoices included ("np II" K, "0 WDT" E).
TEST_F(ExchangeTest, ANewGoodsItemFromALineTakesTheSymbolOfItsRate) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    PickerInstalled installed;
    for (const auto& [code, symbol] : {std::pair{"np II", "K"}, {"0 WDT", "E"}, {"8", "T"}}) {
        SCOPED_TRACE(code);
        lay_received("purchase1.xml", file, nip_digits);
        const fs::path path = fs::path(tax::ksef_files::import_folder()) / file;
        std::string t = read_text(path);
        const std::string rate = "<P_12>23</P_12>";  // line 2's, the first in the file
        t.replace(t.find(rate), rate.size(), std::string("<P_12>") + code + "</P_12>");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << t;
        tax::pozyksef::TPOZYKSEF o(file);
        ASSERT_TRUE(o.ZrobTmp());
        ASSERT_TRUE(o.OdczytajXML());
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        // Line 2; the first way; the list left without a choice; the browse left.
        keys.key(platform::term::K_DOWN).key(platform::term::K_ENTER).key(platform::term::K_ENTER);
        keys.key(platform::term::K_ESC);
        asked = {};
        EXPECT_FALSE(o.ShPozy(9, 2, 17, 77, "FV 1/03/2025"));
        const size_t left = keys.pending();
        if (left) platform::term::install_virtual();
        EXPECT_EQ(left, 0u);
        ASSERT_TRUE(asked.aNewTowar.is_array());
        const auto& nowy = asked.aNewTowar.arr();
        ASSERT_EQ(nowy.size(), 6u);
        EXPECT_EQ(nowy[5].str(), symbol);
        o.Destroy();
    }
}

// F2 shows the line's whole index and its name in three parts of 50 characters (rows 8 to 10
// from column 20, the index at row 7) until a key; then the key-help line of the lines is back.
TEST_F(ExchangeTest, TheFullNameWindowShowsTheNameInThreeParts) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    lay_received("purchase1.xml", file, nip_digits);
    const fs::path path = fs::path(tax::ksef_files::import_folder()) / file;
    std::string t = read_text(path);
    const std::string a(50, 'A'), b(50, 'B'), c = "Koniec nazwy";
    t.replace(t.find("Kawa ziarnista 500 g"), 20, a + b + c);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << t;
    tax::pozyksef::TPOZYKSEF o(file);
    ASSERT_TRUE(o.ZrobTmp());
    ASSERT_TRUE(o.OdczytajXML());
    std::vector<std::string> in_window, after;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.key(platform::term::K_DOWN).key(platform::term::K_F2);
    keys.action([&] { in_window = platform::term::screen_lines(); }).key('x');
    keys.action([&] { after = platform::term::screen_lines(); }).key(platform::term::K_ESC);
    EXPECT_FALSE(o.ShPozy(9, 2, 17, 77, "FV 1/03/2025"));
    const size_t left = keys.pending();
    if (left) platform::term::install_virtual();
    EXPECT_EQ(left, 0u);
    ASSERT_EQ(in_window.size(), 25u);
    // Rows in cells: the window's frame is of box characters, so compare from column 13 on.
    auto from = [](const std::string& row, int col) {
        int cells = 0;
        size_t i = 0;
        for (; i < row.size() && cells < col; ++i)
            if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++cells;
        while (i < row.size() && (static_cast<unsigned char>(row[i]) & 0xC0) == 0x80) ++i;
        return row.substr(i);
    };
    EXPECT_EQ(from(in_window[7], 13).rfind("Indeks:KAWA-500", 0), 0u) << in_window[7];
    EXPECT_EQ(from(in_window[8], 13).rfind("Nazwa: " + a, 0), 0u) << in_window[8];
    EXPECT_EQ(from(in_window[9], 20).rfind(b, 0), 0u) << in_window[9];
    EXPECT_EQ(from(in_window[10], 20).rfind(c, 0), 0u) << in_window[10];
    EXPECT_NE(in_window[24].find("Naciśnij dowolny klawisz..."), std::string::npos);
    EXPECT_NE(after[24].find("Enter-Przypisanie towaru do pozycji"), std::string::npos)
        << after[24];
    o.Destroy();
}

// Esc asks whether to give the document up when the station asks questions: No stays in the
// lines, Yes leaves them without the document.
TEST_F(ExchangeTest, EscAsksBeforeTheDocumentIsGivenUp) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    lay_received("purchase1.xml", file, nip_digits);
    platform::memvar::declare_public("p_query") = Value(3);  // SetUp gives every test 1
    tax::pozyksef::TPOZYKSEF o(file);
    ASSERT_TRUE(o.ZrobTmp());
    ASSERT_TRUE(o.OdczytajXML());
    std::string asked, stayed;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.key(platform::term::K_ESC);
    keys.action([&] { asked = platform::term::screen_text(); }).key('N');
    keys.action([&] { stayed = platform::term::screen_text(); }).key(platform::term::K_ESC);
    keys.key('T');
    EXPECT_FALSE(o.ShPozy(9, 2, 17, 77, "FV 1/03/2025"));
    const size_t left = keys.pending();
    if (left) platform::term::install_virtual();
    EXPECT_EQ(left, 0u);
    EXPECT_NE(asked.find("Chcesz opuścić tworzenie dokumentu?"), std::string::npos) << asked;
    EXPECT_EQ(stayed.find("Chcesz opuścić tworzenie dokumentu?"), std::string::npos) << stayed;
    EXPECT_NE(stayed.find("Pozycje dokumentu KSeF FV 1/03/2025"), std::string::npos) << stayed;
    o.Destroy();
}

// A received invoice in euro is taken in złoty line by line: a line's value is its value in
// euro turned at the line's rate whole (828.00 EUR x 4.2350 = 3 506.58), not its rounded złoty
// unit price times the quantity (87.66 x 40 = 3 506.40), so that the purchase equals the invoice.
TEST_F(ExchangeTest, ACurrencyLineKeepsItsValueTurnedWhole) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    lay_received("purchase1.xml", file, nip_digits);
    {
        const fs::path path = fs::path(tax::ksef_files::import_folder()) / file;
        std::string t = read_text(path);
        auto swap = [&t](const std::string& from, const std::string& to) {
            const size_t at = t.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            t.replace(at, from.size(), to);
        };
        swap("<KodWaluty>PLN</KodWaluty>", "<KodWaluty>EUR</KodWaluty>");
        swap(
            "<P_8B>2</P_8B>\n      <P_9A>12.50</P_9A>\n      <P_11>25.00</P_11>\n      "
            "<P_12>23</P_12>",
            "<P_8B>40</P_8B>\n      <P_9A>20.70</P_9A>\n      <P_11>828.00</P_11>\n      "
            "<P_12>23</P_12>\n      <KursWaluty>4.2350</KursWaluty>");
        swap("<P_11>17.00</P_11>\n      <P_12>23</P_12>",
             "<P_11>17.00</P_11>\n      <P_12>23</P_12>\n      <KursWaluty>4.2350</KursWaluty>");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << t;
    }
    const platform::suite::TableSchema* ts = platform::suite::find_schema("TYMCZAS");
    ASSERT_NE(ts, nullptr);
    platform::suite::create_table(dir, *ts);
    ASSERT_TRUE(db::_open_local(dir, "TYMCZAS.dbf", "TYMCZAS", "E"));
    tax::pozyksef::TPOZYKSEF o(file);
    ASSERT_TRUE(o.ZrobTmp());
    ASSERT_TRUE(o.OdczytajXML());
    db::WorkArea& p = area("pozyksef");
    p.go_top();
    p.skip(1);
    ASSERT_EQ(db::field_num(p, "nr_wiersza"), 2);
    EXPECT_DOUBLE_EQ(db::field_num(p, "cena"), 87.66);
    EXPECT_DOUBLE_EQ(tax::pozyksef::line_net(p), 3506.58);
    for (p.go_top(); !p.eof(); p.skip(1)) {
        db::put_field(p, "material", Value(material));
        db::put_field(p, "magazyn", Value(magazyn, 3, 0));
        p.table().flush_record();
    }
    ASSERT_TRUE(o.Kopiuj());
    db::WorkArea& t = area("tymczas");
    t.go_top();
    t.skip(1);
    ASSERT_FALSE(t.eof());
    EXPECT_DOUBLE_EQ(db::field_num(t, "ilosc"), 40);
    EXPECT_DOUBLE_EQ(db::field_num(t, "cena"), 87.66);
    EXPECT_DOUBLE_EQ(db::field_num(t, "wartosc_p"), 3506.58);
    EXPECT_DOUBLE_EQ(db::field_num(t, "kw_podatku"), 806.51);
    o.Destroy();
}

namespace {

// A received file of purchase1.xml with one line, of the given elements after P_8A, in place of
// the file's two.
void lay_one_line(const std::string& file, const std::string& nip, const std::string& elements) {
    lay_received("purchase1.xml", file, nip);
    const fs::path path = fs::path(tax::ksef_files::import_folder()) / file;
    std::string t = read_text(path);
    const size_t from = t.find("<FaWiersz>"), to = t.rfind("</FaWiersz>");
    ASSERT_NE(from, std::string::npos);
    t.replace(from, to + std::string("</FaWiersz>").size() - from,
              "<FaWiersz><NrWierszaFa>1</NrWierszaFa><P_7>Towar</P_7><P_8A>szt</P_8A>" + elements +
                  "</FaWiersz>");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << t;
}

}  // namespace

// A złoty line whose unit price has more places than the grosz comes into the receipt at the
// invoice's value, not at the rounded price times the quantity (1000 x 0.05 = 50.00, 11.50 VAT;
// 3 x 33.33 = 99.99): the purchase and its VAT equal the invoice.
TEST_F(ExchangeTest, AZlotyLineKeepsTheInvoicesValueWhateverPlacesItsPriceHas) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    const platform::suite::TableSchema* ts = platform::suite::find_schema("TYMCZAS");
    ASSERT_NE(ts, nullptr);
    platform::suite::create_table(dir, *ts);
    ASSERT_TRUE(db::_open_local(dir, "TYMCZAS.dbf", "TYMCZAS", "E"));
    const struct {
        const char* what;
        const char* elements;
        double ilosc, cena, netto, vat;
    } cases[] = {
        {"1000 at 0.045, its value 45.00",
         "<P_8B>1000</P_8B><P_9A>0.045</P_9A><P_11>45.00</P_11><P_12>23</P_12>", 1000, 0.05, 45.00,
         10.35},
        {"3 at 33.333, its value 100.00",
         "<P_8B>3</P_8B><P_9A>33.333</P_9A><P_11>100.00</P_11><P_12>23</P_12>", 3, 33.33, 100.00,
         23.00},
        {"1000 at 0.045 without a value: the price as given times the quantity",
         "<P_8B>1000</P_8B><P_9A>0.045</P_9A><P_12>23</P_12>", 1000, 0.05, 45.00, 10.35},
        {"3 at 33.333 under a discount: the line's net value",
         "<P_8B>3</P_8B><P_9A>34.00</P_9A><P_10>2.00</P_10><P_11>100.00</P_11><P_12>8</P_12>", 3,
         33.33, 100.00, 8.00},
    };
    db::WorkArea& t = area("tymczas");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lay_one_line(file, nip_digits, c.elements);
        tax::pozyksef::TPOZYKSEF o(file);
        ASSERT_TRUE(o.ZrobTmp());
        ASSERT_TRUE(o.OdczytajXML());
        EXPECT_NEAR(o.suma(), c.netto, 0.001);
        EXPECT_NEAR(o.podatek(), c.vat, 0.001);
        db::WorkArea& p = area("pozyksef");
        p.go_top();
        ASSERT_FALSE(p.eof());
        EXPECT_DOUBLE_EQ(db::field_num(p, "cena"), c.cena);
        db::put_field(p, "material", Value(material));
        db::put_field(p, "magazyn", Value(magazyn, 3, 0));
        p.table().flush_record();
        ASSERT_TRUE(o.Weryfikuj());
        ASSERT_TRUE(o.Kopiuj());
        t.go_bottom();
        ASSERT_FALSE(t.eof());
        EXPECT_DOUBLE_EQ(db::field_num(t, "ilosc"), c.ilosc);
        EXPECT_DOUBLE_EQ(db::field_num(t, "cena"), c.cena);
        EXPECT_DOUBLE_EQ(db::field_num(t, "wartosc_p"), c.netto);
        EXPECT_DOUBLE_EQ(db::field_num(t, "kw_podatku"), c.vat);
        EXPECT_DOUBLE_EQ(db::field_num(t, "wart_brut"), c.netto + c.vat);
        o.Destroy();
    }
}

// A line that gives its value but no unit price is priced from its value over its quantity, as
// under a discount (100.00 / 3 = 33.33; a gross 123.00 / 4 = 30.75, less its 23 % VAT 5.75 =
// 25.00): the receipt carries the invoice's value, and the stock lot is made at that price, not
// at 0.
TEST_F(ExchangeTest, ALineWithAValueButNoUnitPriceIsPricedFromItsValue) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    const platform::suite::TableSchema* ts = platform::suite::find_schema("TYMCZAS");
    ASSERT_NE(ts, nullptr);
    platform::suite::create_table(dir, *ts);
    ASSERT_TRUE(db::_open_local(dir, "TYMCZAS.dbf", "TYMCZAS", "E"));
    const struct {
        const char* what;
        const char* elements;
        double ilosc, cena, netto, vat;
    } cases[] = {
        {"a net value only", "<P_8B>3</P_8B><P_11>100.00</P_11><P_12>23</P_12>", 3, 33.33, 100.00,
         23.00},
        {"a gross value only", "<P_8B>4</P_8B><P_11A>123.00</P_11A><P_12>23</P_12>", 4, 25.00,
         100.00, 23.00},
    };
    db::WorkArea& t = area("tymczas");
    db::WorkArea& s = area("stan_mag");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lay_one_line(file, nip_digits, c.elements);
        tax::pozyksef::TPOZYKSEF o(file);
        ASSERT_TRUE(o.ZrobTmp());
        ASSERT_TRUE(o.OdczytajXML());
        EXPECT_NEAR(o.suma(), c.netto, 0.001);
        EXPECT_NEAR(o.podatek(), c.vat, 0.001);
        db::WorkArea& p = area("pozyksef");
        p.go_top();
        ASSERT_FALSE(p.eof());
        EXPECT_DOUBLE_EQ(db::field_num(p, "cena"), c.cena);
        db::put_field(p, "material", Value(material));
        db::put_field(p, "magazyn", Value(magazyn, 3, 0));
        p.table().flush_record();
        ASSERT_TRUE(o.Weryfikuj());
        ASSERT_TRUE(o.Kopiuj());
        t.go_bottom();
        ASSERT_FALSE(t.eof());
        EXPECT_DOUBLE_EQ(db::field_num(t, "ilosc"), c.ilosc);
        EXPECT_DOUBLE_EQ(db::field_num(t, "cena"), c.cena);
        EXPECT_DOUBLE_EQ(db::field_num(t, "wartosc_p"), c.netto);
        EXPECT_DOUBLE_EQ(db::field_num(t, "kw_podatku"), c.vat);
        // The lot the receipt takes the goods into is the one at the line's price.
        s.set_order(2);
        EXPECT_TRUE(s.seek(Value(platform::text::_pl(
            "00011"
            "0 " +
            material + platform::str(c.cena, 13, 2) + platform::str(magazyn, 3)))));
        EXPECT_FALSE(s.seek(Value(platform::text::_pl(
            "00011"
            "0 " +
            material + platform::str(0.0, 13, 2) + platform::str(magazyn, 3)))));
        o.Destroy();
    }
}

// The rate codes the program's own e-invoices carry come back as the symbols they are written
// from: the not-taxable "np I" and "np II" (of K, P and Q) as K, the zero rates as E; the
// reverse charge "oo", which a purchase of the program cannot carry, refuses the copy, saying so.
TEST_F(ExchangeTest, ReceivedRateCodesOfTheProgramsOwnInvoicesComeBackAsTheirSymbols) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    const platform::suite::TableSchema* ts = platform::suite::find_schema("TYMCZAS");
    ASSERT_NE(ts, nullptr);
    platform::suite::create_table(dir, *ts);
    ASSERT_TRUE(db::_open_local(dir, "TYMCZAS.dbf", "TYMCZAS", "E"));
    const struct {
        const char* code;
        const char* symbol;  // "" refused
        const char* odl_vat;
        double vat;
    } cases[] = {
        {"np I", "K", "N", 0}, {"np II", "K", "N", 0}, {"0 EX", "E", "N", 0},
        {"0 KR", "E", "N", 0}, {"0 WDT", "E", "N", 0}, {"23", "S", "P", 23.00},
        {"oo", "", "", 0},
    };
    db::WorkArea& t = area("tymczas");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        lay_one_line(file, nip_digits,
                     std::string("<P_8B>1</P_8B><P_9A>100.00</P_9A><P_11>100.00</P_11><P_12>") +
                         c.code + "</P_12>");
        tax::pozyksef::TPOZYKSEF o(file);
        ASSERT_TRUE(o.ZrobTmp());
        ASSERT_TRUE(o.OdczytajXML());
        EXPECT_NEAR(o.podatek(), c.vat, 0.001);
        db::WorkArea& p = area("pozyksef");
        p.go_top();
        db::put_field(p, "material", Value(material));
        db::put_field(p, "magazyn", Value(magazyn, 3, 0));
        p.table().flush_record();
        if (!*c.symbol) {
            std::string said;
            auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
            keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
            EXPECT_FALSE(o.Weryfikuj());
            platform::term::clear_keyboard();
            EXPECT_NE(said.find("Stawka VAT \"oo\" pozycji 1 nie ma odpowiednika w programie."),
                      std::string::npos)
                << said;
            o.Destroy();
            continue;
        }
        ASSERT_TRUE(o.Weryfikuj());
        ASSERT_TRUE(o.Kopiuj());
        t.go_bottom();
        ASSERT_FALSE(t.eof());
        EXPECT_EQ(db::field_text(t, "vat_symbol"), c.symbol);
        EXPECT_EQ(db::field_text(t, "odl_vat"), c.odl_vat);
        EXPECT_DOUBLE_EQ(db::field_num(t, "kw_podatku"), c.vat);
        o.Destroy();
    }
}

// The register's default mark stays unique per operator and environment; the password is
// stored only enciphered; the masked entry shows stars and gives back what was typed.
TEST_F(ExchangeTest, CertificateDefaultIsUniqueAndThePasswordEnciphered) {
    open_extra("CERTYQR");
    db::WorkArea& c = area("certyqr");
    const std::string op = platform::padr("ADAM", db::field_width(c, "oper"));
    for (const char* name : {"cert-a", "cert-b"})
        add("certyqr", {{"oper", Value(op)},
                        {"srod", Value("T")},
                        {"cert", Value(name)},
                        {"haslo", Value(platform::suite::zaszyfrb64("tajne"))},
                        {"dom", Value(std::string(name) == "cert-a" ? "*" : "")}});
    EXPECT_TRUE(tax::qrcerty::sa_certy(op, "T"));
    EXPECT_FALSE(tax::qrcerty::sa_certy(op, "P"));
    std::vector<std::string> msg;
    EXPECT_TRUE(tax::qrcerty::juz_jest(true, op, "T", "cert-b", msg));
    EXPECT_FALSE(tax::qrcerty::juz_jest(false, op, "T", "cert-b", msg));
    EXPECT_TRUE(
        tax::qrcerty::juz_jest(false, platform::padr("EWA", op.size()), "T", "cert-b", msg));
    c.set_order(3);
    ASSERT_TRUE(c.seek(Value("T" + platform::padr("cert-b", db::field_width(c, "cert")))));
    EXPECT_EQ(db::field_text(c, "haslo").find("tajne"), std::string::npos);
    EXPECT_EQ(platform::suite::b64szyfr(platform::alltrim(db::field_text(c, "haslo"))), "tajne");
    ASSERT_TRUE(tax::qrcerty::ust_dom(op, "T"));
    int marked = 0;
    for (c.go_top(); !c.eof(); c.skip(1))
        if (db::field_text(c, "dom") == "*") {
            ++marked;
            EXPECT_EQ(platform::alltrim(db::field_text(c, "cert")), "cert-b");
        }
    EXPECT_EQ(marked, 1);

    std::string typed;
    platform::term::keyboard("ab");
    platform::term::push_key(platform::term::K_BS);
    platform::term::_keyboard("cd\r");
    ASSERT_TRUE(tax::qrcerty::get_secr1(10, 10, typed, true, 30));
    EXPECT_EQ(platform::alltrim(typed), "acd");
    EXPECT_EQ(platform::term::text_at(10, 10, 4), "*** ");
}

// The register asks in its own words before it opens the editor on an entry, and an operator
// without entries in the environment is asked again to add one after leaving the editor unsaved,
// until the answer is No.
TEST_F(ExchangeTest, TheCertificateRegisterAsksAsItShould) {
    open_extra("CERTYQR");
    db::WorkArea& c = area("certyqr");
    const std::string op = platform::padr("ADAM", db::field_width(c, "oper"));
    auto on_screen = [](const char* text) {
        return platform::term::screen_text().find(text) != std::string::npos;
    };
    // A script the register left unread is dropped with its backend.
    auto script_read = [] {
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        const size_t left = keys.pending();
        if (left) platform::term::install_virtual();
        return left == 0;
    };
    int asked = 0;
    std::string said;
    {
        // An empty register, questions at level 1: Yes, the editor left with Esc, and the
        // question again; No leaves.
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        platform::memvar::assign("p_query", Value(1));
        auto count = [&] { asked += on_screen("Czy dodać nowy certyfikat ?") ? 1 : 0; };
        keys.action(count).key('T');
        keys.key(platform::term::K_ESC);
        keys.action(count).key('N');
        EXPECT_EQ(tax::qrcerty::shqrkody(Value(op), Value("T"), Value("edycja")), "");
        EXPECT_TRUE(script_read());
        EXPECT_EQ(asked, 2);
    }
    {
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        add("certyqr", {{"oper", Value(op)},
                        {"srod", Value("T")},
                        {"cert", Value("cert-a")},
                        {"haslo", Value(platform::suite::zaszyfrb64("tajne"))},
                        {"dom", Value("*")}});
        platform::memvar::assign("p_query", Value(2));
        keys.key(platform::term::K_F4);
        keys.action([&] { said = platform::term::screen_text(); }).key('N');
        keys.key(platform::term::K_ESC);
        keys.key('N');  // do not go on browsing
        EXPECT_EQ(tax::qrcerty::shqrkody(Value(op), Value("T"), Value("edycja")), "");
        EXPECT_TRUE(script_read());
        EXPECT_NE(said.find("Przeprowadzić edycję certyfikatu ?"), std::string::npos) << said;
        platform::memvar::assign("p_query", Value(1));
    }
}

// After a deletion the register stands on the entry that followed the deleted one, not on the
// first entry of the operator.
TEST_F(ExchangeTest, AfterADeletionTheRegisterStandsOnTheFollowingEntry) {
    // Deleted records hidden, as the program has them.
    struct HideDeleted {
        bool was = db::set_deleted(true);
        ~HideDeleted() { db::set_deleted(was); }
    } hide;
    open_extra("CERTYQR");
    db::WorkArea& c = area("certyqr");
    const std::string op = platform::padr("ADAM", db::field_width(c, "oper"));
    for (const char* name : {"cert-a", "cert-b", "cert-c", "cert-d"})
        add("certyqr", {{"oper", Value(op)},
                        {"srod", Value("T")},
                        {"cert", Value(name)},
                        {"haslo", Value(platform::suite::zaszyfrb64("tajne"))},
                        {"dom", Value("")}});
    platform::memvar::assign("p_query", Value(1));
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.key(platform::term::K_DOWN);
    keys.key(platform::term::K_DOWN);  // on cert-c
    keys.key(platform::term::K_DEL);
    keys.key('N');                      // keep the files
    keys.key(platform::term::K_ENTER);  // choose the entry under the cursor
    const std::string chosen = tax::qrcerty::shqrkody(Value(op), Value("T"), Value("wybor"));
    const size_t left = keys.pending();
    if (left) platform::term::install_virtual();
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(platform::alltrim(chosen), "cert-d");
    c.set_order(1);
    EXPECT_FALSE(c.seek(Value(op + "T" + platform::padr("cert-c", db::field_width(c, "cert")))));
}

// A name typed past the operator's last certificate stands on that certificate (the seek ran
// onto another operator's entry or off the table): the register is not taken for empty, so no
// new certificate is offered and Enter chooses the last one.
TEST_F(ExchangeTest, ASearchPastTheLastCertificateStandsOnIt) {
    struct HideDeleted {
        bool was = db::set_deleted(true);
        ~HideDeleted() { db::set_deleted(was); }
    } hide;
    open_extra("CERTYQR");
    db::WorkArea& c = area("certyqr");
    const std::string adam = platform::padr("ADAM", db::field_width(c, "oper"));
    const std::string ewa = platform::padr("EWA", db::field_width(c, "oper"));
    auto cert = [&](const std::string& op, const char* name) {
        add("certyqr", {{"oper", Value(op)},
                        {"srod", Value("T")},
                        {"cert", Value(name)},
                        {"haslo", Value(platform::suite::zaszyfrb64("tajne"))},
                        {"dom", Value("")}});
    };
    cert(adam, "cert-a");
    cert(adam, "cert-b");
    platform::memvar::assign("p_query", Value(1));
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    for (bool next_operator : {false, true}) {
        SCOPED_TRACE(next_operator);
        if (next_operator) cert(ewa, "cert-e");
        keys.key('z').key(platform::term::K_ENTER);
        const std::string chosen = tax::qrcerty::shqrkody(Value(adam), Value("T"), Value("wybor"));
        const size_t left = keys.pending();
        if (left) platform::term::install_virtual();
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(platform::alltrim(chosen), "cert-b");
    }
}

// A number typed past the last line of a received invoice stands on that line: the browse is
// not closed as empty ("Brak pozycji dla dokumentu!").
TEST_F(ExchangeTest, ASearchPastTheLastLineOfAReceivedInvoiceStandsOnIt) {
    const std::string file = "5260250274-20260304-0102030405AB-01.xml";
    lay_received("purchase1.xml", file, nip_digits);
    tax::pozyksef::TPOZYKSEF o(file);
    ASSERT_TRUE(o.ZrobTmp());
    ASSERT_TRUE(o.OdczytajXML());
    std::string seen;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.key('9').action([&] { seen = platform::term::screen_text(); });
    keys.key(platform::term::K_ESC);
    EXPECT_FALSE(o.ShPozy(9, 2, 17, 77, "FV 1/03/2025"));
    const size_t left = keys.pending();
    if (left) platform::term::install_virtual();
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(seen.find("Brak pozycji dla dokumentu!"), std::string::npos) << seen;
    o.Destroy();
}

// Enter on the password, the form's last field, leaves it with the save as its key help says
// ("Enter/Ctrl+W-Wyjście z zapisem"); Enter on the name only moves to the password.
TEST_F(ExchangeTest, EnterOnTheLastFieldOfTheCertificateFormSavesIt) {
    open_extra("CERTYQR");
    db::WorkArea& c = area("certyqr");
    const std::string op = platform::padr("ADAM", db::field_width(c, "oper"));
    const std::string folder = tax::qrcerty::cert_folder("T");
    fs::create_directories(folder);
    std::ofstream(folder + "cert-y.crt") << "CERT";
    std::ofstream(folder + "cert-y.pem") << "KEY";
    platform::memvar::assign("p_query", Value(1));
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.type("cert-y").key(platform::term::K_ENTER).type("pw").key(platform::term::K_ENTER);
    keys.key(platform::term::K_ESC);
    keys.key(platform::term::K_ESC);
    const bool saved = tax::qrcerty::edytcert(true, op, "T");
    EXPECT_EQ(keys.pending(), 2u);  // the two Esc are not needed
    if (keys.pending()) platform::term::install_virtual();
    EXPECT_TRUE(saved);
    int entries = 0;
    for (c.go_top(); !c.eof(); c.skip(1)) {
        ++entries;
        EXPECT_EQ(platform::alltrim(db::field_text(c, "cert")), "cert-y");
        EXPECT_EQ(db::field_text(c, "oper"), op);
        EXPECT_EQ(db::field_text(c, "dom"), "*");
        EXPECT_EQ(platform::alltrim(
                      platform::suite::b64szyfr(platform::alltrim(db::field_text(c, "haslo")))),
                  "pw");
    }
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(c.table().locked_records().empty());
    fs::remove(folder + "cert-y.crt");
    fs::remove(folder + "cert-y.pem");
}

// A station killed at any change to a file while it saves a new certificate entry leaves the
// register whole: the entry is there with its name, operator and password, or not at all, never
// a blank record; a save that is not killed leaves exactly one entry of the name.
TEST_F(ExchangeTest, KilledWhileANewCertificateIsSavedTheRegisterHoldsNoBlankEntry) {
    open_extra("CERTYQR");
    const std::string op = platform::padr("ADAM", db::field_width(area("certyqr"), "oper"));
    const std::string folder = tax::qrcerty::cert_folder("T");
    fs::create_directories(folder);
    std::ofstream(folder + "cert-k.crt") << "CERT";
    std::ofstream(folder + "cert-k.pem") << "KEY";
    db::areas().close_all();
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.child = [&](int n) {
        if (!db::_open_set("CERTYQR", "")) return false;
        platform::memvar::assign("p_query", Value(1));
        auto& keys = platform::term::install_virtual();
        keys.type("cert-k").key(platform::term::K_CTRL_W).key(platform::term::K_ESC);
        zel_test::die_at_file_change(n);
        return tax::qrcerty::edytcert(true, op, "T");
    };
    int whole = 0;
    loop.check = [&](const zel_test::KillRun& run) {
        ASSERT_TRUE(db::_open_set("CERTYQR", ""));
        db::WorkArea& c = area("certyqr");
        int named = 0;
        for (uint32_t r = 1; r <= c.table().record_count(); ++r) {
            c.go_to(r);
            if (c.table().deleted()) continue;
            SCOPED_TRACE(r);
            EXPECT_EQ(platform::alltrim(db::field_text(c, "cert")), "cert-k");
            EXPECT_EQ(db::field_text(c, "oper"), op);
            EXPECT_EQ(db::field_text(c, "srod"), "T");
            EXPECT_EQ(db::field_text(c, "dom"), "*");
            ++named;
        }
        EXPECT_LE(named, 1);
        if (!run.killed) {
            EXPECT_EQ(run.exit_code, 0);
            EXPECT_EQ(named, 1);
        }
        whole += named;
        db::areas().close_all();
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 1);
    EXPECT_GT(whole, 0);
    fs::remove(folder + "cert-k.crt");
    fs::remove(folder + "cert-k.pem");
}

// The check of a new entry's name once its record is appended passes over that record and any
// appended after it, but not an entry of the name appended before it: of two stations adding
// one name at once, the later entry gives way.
TEST_F(ExchangeTest, TheNameCheckOfAnAppendedEntryCountsOnlyTheEntriesBeforeIt) {
    open_extra("CERTYQR");
    db::WorkArea& c = area("certyqr");
    const std::string op = platform::padr("ADAM", db::field_width(c, "oper"));
    uint32_t rec[2] = {};
    for (uint32_t& r : rec)
        r = add("certyqr", {{"oper", Value(op)}, {"srod", Value("T")}, {"cert", Value("cert-a")}});
    std::vector<std::string> msg;
    EXPECT_TRUE(tax::qrcerty::juz_jest(true, op, "T", "cert-a", msg, rec[1]));
    EXPECT_EQ(msg.size(), 2u);
    EXPECT_FALSE(tax::qrcerty::juz_jest(true, op, "T", "cert-a", msg, rec[0]));
    EXPECT_TRUE(tax::qrcerty::juz_jest(true, op, "T", "cert-a", msg));
    EXPECT_FALSE(tax::qrcerty::juz_jest(true, op, "T", "cert-b", msg, rec[1]));
}

// A new entry's save checks the name and the files again once its record is appended: a
// certificate whose key file another station removed while the save waited for the register
// is not saved; the appended record is marked deleted and the editor stays open with the
// message, and Esc then leaves without an entry.
TEST_F(ExchangeTest, ANewCertificateIsCheckedAgainOnceItsRecordIsAppended) {
    struct ShowDeleted {
        bool was = db::set_deleted(false);
        ~ShowDeleted() { db::set_deleted(was); }
    } show;
    open_extra("CERTYQR");
    db::WorkArea& c = area("certyqr");
    const std::string op = platform::padr("ADAM", db::field_width(c, "oper"));
    const std::string folder = tax::qrcerty::cert_folder("T");
    fs::create_directories(folder);
    std::ofstream(folder + "cert-x.crt") << "CERT";
    std::ofstream(folder + "cert-x.pem") << "KEY";
    c.table().flush();
    auto other = std::make_unique<zel_test::StationHoldingTable>(c.table().path());
    ASSERT_TRUE(other->locked());
    int busy = 0;
    db::LockPolicy p;
    p.wait = std::chrono::milliseconds(50);
    p.on_busy = [&](const db::BusyLock&) {
        ++busy;
        fs::remove(folder + "cert-x.pem");
        other.reset();  // the other station lets the register go
        return true;
    };
    db::set_lock_policy(p);
    struct PolicyBack {
        ~PolicyBack() { db::set_lock_policy(db::LockPolicy{}); }
    } policy_back;
    platform::memvar::assign("p_query", Value(1));
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    std::string said;
    platform::term::_keyboard("cert-x");
    keys.key(platform::term::K_CTRL_W);
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    keys.key(platform::term::K_ESC);
    keys.key(platform::term::K_ESC);
    const bool saved = tax::qrcerty::edytcert(true, op, "T");
    const size_t left = keys.pending();
    if (left) platform::term::install_virtual();
    EXPECT_EQ(busy, 1);
    EXPECT_FALSE(saved);
    EXPECT_NE(said.find("Brak pliku cert-x.pem w katalogu"), std::string::npos) << said;
    int entries = 0, deleted = 0;
    for (c.go_top(); !c.eof(); c.skip(1)) {
        ++entries;
        if (c.table().deleted()) ++deleted;
    }
    EXPECT_EQ(entries, 1);  // the record appended for the entry ...
    EXPECT_EQ(deleted, 1);  // ... marked deleted
    EXPECT_TRUE(c.table().locked_records().empty());
    fs::remove(folder + "cert-x.crt");
}

// The certificate list takes a certificate file whatever the letter case of its extension, as the
// folder lists it; only the lower-case ".crt" is taken off the name shown.
TEST_F(ExchangeTest, TheCertificateListShowsAnUpperCaseExtensionWithItsName) {
    const std::string folder = tax::qrcerty::cert_folder("T");
    fs::create_directories(folder);
    std::ofstream(fs::path(folder) / "alfa.crt") << "CERT";
    std::ofstream(fs::path(folder) / "Beta.CRT") << "CERT";
    std::string said, chosen;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_DOWN);
    keys.key(platform::term::K_ENTER);
    EXPECT_TRUE(tax::qrcerty::daj_pliki("T", chosen));
    if (keys.pending()) platform::term::install_virtual();
    EXPECT_NE(said.find(" alfa "), std::string::npos) << said;
    EXPECT_NE(said.find(" Beta.CRT "), std::string::npos) << said;
    EXPECT_EQ(platform::alltrim(chosen), "alfa");  // " Beta.CRT " sorts before " alfa "
    zel_test::remove_tree(fs::path(folder).parent_path());
}

// A certificate downloaded from KSeF (.crt and .key in a folder the operator types) is copied
// into the environment's folder as .crt and .pem; the certificate list offers it by name and
// Del erases its files.
TEST_F(ExchangeTest, DownloadedCertificateIsCopiedListedAndDeleted) {
    const fs::path downloads = fs::current_path() / "pobrane";
    fs::create_directories(downloads);
    std::ofstream(downloads / "firma-2026.crt") << "CERT";
    std::ofstream(downloads / "firma-2026.key") << "KEY";
    std::ofstream(downloads / "sam-crt.crt") << "CERT";  // no key beside it
    platform::memvar::assign("p_query", Value(1));
    std::string name;
    platform::term::clear_keyboard();
    platform::term::_keyboard(downloads.string() + "\r");
    platform::term::push_key(platform::term::K_ENTER);  // the first row: firma-2026.crt
    EXPECT_TRUE(tax::qrcerty::imp_cert("T", name)) << platform::term::screen_text();
    EXPECT_EQ(name, "firma-2026");
    const std::string folder = tax::qrcerty::cert_folder("T");
    EXPECT_TRUE(fs::exists(folder + "firma-2026.crt"));
    EXPECT_TRUE(fs::exists(folder + "firma-2026.pem"));
    // Without its key nothing is copied.
    platform::term::clear_keyboard();
    platform::term::_keyboard(downloads.string() + "\r");
    platform::term::push_key(platform::term::K_DOWN);
    platform::term::push_key(platform::term::K_ENTER);
    platform::term::push_key(platform::term::K_ENTER);  // the message
    EXPECT_FALSE(tax::qrcerty::imp_cert("T", name));
    EXPECT_FALSE(fs::exists(folder + "sam-crt.crt"));
    // The list: Enter gives the name; Del (confirmed) erases the files, and with the last one
    // gone the list says so and answers false.
    std::string chosen;
    platform::term::clear_keyboard();
    platform::term::push_key(platform::term::K_ENTER);
    EXPECT_TRUE(tax::qrcerty::daj_pliki("T", chosen));
    EXPECT_EQ(chosen, platform::padr("firma-2026", 40));
    platform::term::clear_keyboard();
    platform::term::push_key(platform::term::K_DEL);
    platform::term::_keyboard("T");
    platform::term::push_key(platform::term::K_ENTER);  // "brak certyfikatow!"
    EXPECT_FALSE(tax::qrcerty::daj_pliki("T", chosen));
    EXPECT_FALSE(fs::exists(folder + "firma-2026.crt"));
    EXPECT_FALSE(fs::exists(folder + "firma-2026.pem"));
}

// A downloaded certificate is copied under its whole name, also one whose name with ".crt"
// is wider than the pick list's column (37 to 40 characters, which the register's name holds):
// never the certificate named by the cut text that stands beside it. A name the register
// cannot hold (41) is refused with a message and nothing is copied.
TEST_F(ExchangeTest, ADownloadedCertificateIsCopiedUnderItsWholeName) {
    platform::memvar::assign("p_query", Value(1));
    const std::string folder = tax::qrcerty::cert_folder("T");
    const std::string letters = "certyfikat-firmy-kowalski-2026-abcdefghijk";
    for (const size_t length : {37u, 40u, 41u}) {
        SCOPED_TRACE(length);
        const std::string wanted = letters.substr(0, length);
        // The name the list's row cut to 40 characters gives without its last four.
        const std::string other = letters.substr(0, 36);
        const fs::path downloads = fs::current_path() / ("pobrane" + std::to_string(length));
        fs::create_directories(downloads);
        std::ofstream(downloads / (wanted + ".crt")) << "WANTED";
        std::ofstream(downloads / (wanted + ".key")) << "WANTED-KEY";
        std::ofstream(downloads / (other + ".crt")) << "OTHER";
        std::ofstream(downloads / (other + ".key")) << "OTHER-KEY";
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        std::string said;
        // The folder typed; the second row is the wanted certificate (".crt" sorts first).
        keys.type(downloads.string()).key(platform::term::K_ENTER);
        keys.key(platform::term::K_DOWN).key(platform::term::K_ENTER);
        if (length > 40)
            keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        std::string name;
        const bool copied = tax::qrcerty::imp_cert("T", name);
        EXPECT_EQ(keys.pending(), 0u);
        if (keys.pending()) platform::term::install_virtual();
        EXPECT_FALSE(fs::exists(folder + other + ".crt"));
        EXPECT_FALSE(fs::exists(folder + other + ".pem"));
        if (length > 40) {
            EXPECT_FALSE(copied);
            EXPECT_NE(said.find("Nazwa certyfikatu jest dłuższa niż 40 znaków:"), std::string::npos)
                << said;
            EXPECT_FALSE(fs::exists(folder + wanted + ".crt"));
            continue;
        }
        EXPECT_TRUE(copied) << platform::term::screen_text();
        EXPECT_EQ(name, wanted);
        std::string crt, pem;
        platform::fs::readfile(folder + wanted + ".crt", crt);
        platform::fs::readfile(folder + wanted + ".pem", pem);
        EXPECT_EQ(crt, "WANTED");
        EXPECT_EQ(pem, "WANTED-KEY");
    }
}

// The certificate list gives and deletes the certificate of its row by its whole name: a row
// whose name is cut to the list's column (41 characters) neither names nor erases the
// certificate that the cut text names.
TEST_F(ExchangeTest, TheCertificateListKeepsToTheWholeNameOfItsRow) {
    platform::memvar::assign("p_query", Value(1));
    const std::string folder = tax::qrcerty::cert_folder("T");
    fs::create_directories(folder);
    const std::string whole = "certyfikat-firmy-kowalski-2026-abcdefghij";  // 41
    const std::string cut = whole.substr(0, 40);
    for (const std::string& n : {whole, cut})
        for (const char* ext : {".crt", ".pem"}) std::ofstream(folder + n + ext) << n;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    // Both rows show the cut name; the whole one sorts second. Del on it, confirmed.
    keys.key(platform::term::K_DOWN).key(platform::term::K_DEL).key('T');
    keys.key(platform::term::K_ESC);
    std::string chosen;
    EXPECT_TRUE(tax::qrcerty::daj_pliki("T", chosen));
    EXPECT_EQ(keys.pending(), 0u);
    if (keys.pending()) platform::term::install_virtual();
    EXPECT_FALSE(fs::exists(folder + whole + ".crt"));
    EXPECT_TRUE(fs::exists(folder + cut + ".crt"));
    EXPECT_TRUE(fs::exists(folder + cut + ".pem"));
    zel_test::remove_tree(fs::path(folder).parent_path());
}

// The list of downloaded files fits the screen with a certificate name of 40 characters: the
// row's name column gives way, so the file's time is shown whole, and the whole name is copied.
TEST_F(ExchangeTest, TheDownloadedFilesListShowsTheTimeWholeBesideALongName) {
    platform::memvar::assign("p_query", Value(1));
    const std::string name = "certyfikat-firmy-kowalski-2026-abcdefghi";  // 40
    ASSERT_EQ(name.size(), 40u);
    const fs::path downloads = fs::current_path() / "pobrane-dlugie";
    fs::create_directories(downloads);
    std::ofstream(downloads / (name + ".crt")) << "CERT";
    std::ofstream(downloads / (name + ".key")) << "KEY";
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 14;
    tm.tm_hour = 18;
    tm.tm_min = 48;
    tm.tm_sec = 27;
    tm.tm_isdst = -1;
    const std::time_t when = std::mktime(&tm);
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (downloads / (name + ".crt")).c_str(), times, 0), 0);
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    std::string said;
    keys.type(downloads.string()).key(platform::term::K_ENTER);
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    std::string got;
    EXPECT_TRUE(tax::qrcerty::imp_cert("T", got));
    EXPECT_EQ(keys.pending(), 0u);
    if (keys.pending()) platform::term::install_virtual();
    EXPECT_EQ(got, name);
    // The row: the name's column, the size, the date and the time, each whole.
    std::string row;
    std::istringstream lines(said);
    for (std::string l; std::getline(lines, l);)
        if (l.find("certyfikat-firmy") != std::string::npos) row = l;
    EXPECT_NE(row.find("14.03.2026 │ 18:48:27 "), std::string::npos) << said;
    EXPECT_TRUE(fs::exists(tax::qrcerty::cert_folder("T") + name + ".crt"));
    zel_test::remove_tree(downloads);
    zel_test::remove_tree(fs::path(tax::qrcerty::cert_folder("T")).parent_path());
}

}  // namespace ksef_test

namespace ksef_test {

// The certificate register and the e-invoice viewer name their folders and files in the
// program's form too: an empty certificate folder, a viewer missing from the KSEF folder.
TEST_F(ExchangeTest, TheCertificateFolderAndTheViewerAreNamedInTheProgramsForm) {
    const fs::path data = fs::absolute(fs::current_path()).lexically_normal();
    const fs_test::EnvVar drive("ZEL_DRIVE_C", data.parent_path().string());
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    std::string said;
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    std::string chosen;
    EXPECT_FALSE(tax::qrcerty::daj_pliki("T", chosen));
    EXPECT_NE(said.find("KSEF\\QRCERTY\\TEST\\"), std::string::npos) << said;
    EXPECT_EQ(said.find("KSEF/QRCERTY"), std::string::npos) << said;
    zel_test::remove_tree(data / "KSEF");
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    EXPECT_FALSE(tax::show_in_viewer((data / "faktura.xml").string(), false));
    EXPECT_NE(said.find("C:\\" + data.filename().string() + "\\KSEF\\RAZAdezuruvezar.exe"),
              std::string::npos)
        << said;
    if (keys.pending()) platform::term::install_virtual();
}

// The purchase a received correction is made to: the supplier's purchase whose KSeF number is
// the corrected invoice's, or else whose supplier's number is its number; never a sale, another
// supplier's purchase or a kind that takes no purchase correction.
TEST_F(ExchangeTest, TheCorrectedPurchaseIsTheSuppliersPurchaseOfTheCorrectedInvoice) {
    const std::string ksef = "7740001454-20260301-0A0B0C0D0E0F-13";
    document("   901", "Pz ", "PZ 1/03/2026", {line("S", 10, 23)},
             {{"nr_obcego", Value("FA/70/2025")}, {"dok_obcego", Value("Fo ")}});
    document("   902", "Pz ", "PZ 2/03/2026", {line("S", 10, 23)},
             {{"nr_obcego", Value("FA/71/2025")}, {"nr_ksef", Value(ksef)}});
    document("   903", "Fa ", "FV 1/03/2026", {line("S", 10, 23)},
             {{"nr_obcego", Value("FA/72/2025")}});
    document("   904", "Pz ", "PZ 3/03/2026", {line("S", 10, 23)},
             {{"nr_obcego", Value("FA/73/2025")}, {"kontrahent", Value(platform::padl("2", 6))}});
    document("   905", "Fo ", "FO 1/03/2026", {line("S", 10, 23)},
             {{"nr_obcego", Value("FA/74/2025")}});
    struct Case {
        const char* nr;
        std::string nr_ksef;
        const char* found;  // odnosnik, "" for none
    } cases[] = {
        {"FA/70/2025", "", "   901"},
        {"FA/99/2025", ksef, "   902"},  // by the KSeF number, whatever the number
        {"FA/70/2025", ksef, "   902"},  // the KSeF number first
        {"FA/70/2025", "7740001454-20260301-0A0B0C0D0E0F-99", "   901"},
        {"FA/72/2025", "", ""},  // a sale
        {"FA/73/2025", "", ""},  // another supplier's
        {"FA/74/2025", "", ""},  // a supplier's document kind, no purchase of goods
        {"FA/75/2025", "", ""},
    };
    db::WorkArea& n = area("naglowek");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nr) + " " + c.nr_ksef);
        tax::ksef_imp::FaKorygowana fa{c.nr, platform::make_date(2026, 3, 1), c.nr_ksef};
        const uint32_t rec = tax::ksef_imp::corrected_purchase(platform::padl("1", 6), fa);
        if (std::string(c.found).empty()) {
            EXPECT_EQ(rec, 0u);
        } else {
            ASSERT_NE(rec, 0u);
            db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
            n.go_to(rec);
            EXPECT_EQ(db::field_text(n, "odnosnik"), c.found);
        }
    }
}

// The received files' registration killed before each change it makes to a file (every third
// in CI, every one with ZEL_KILL_SWEEP=all): every row of the register left is a whole row of
// one of the files, none twice, the indexes agree, and the next reading registers the rest,
// each file once.
TEST_F(ExchangeTest, KilledAtEveryFileChangeEachReceivedFileIsRegisteredOnceAndWhole) {
    const std::vector<std::string> names = {"5260250274-20260304-0102030405AB-01",
                                            "7740001454-20260304-0A0B0C0D0E0F-02",
                                            "1111111111-20260304-000000000000-03"};
    lay_received("purchase1.xml", names[0] + ".xml", nip_digits);
    lay_received("purchase2.xml", names[1] + ".xml", nip_digits);
    lay_received("sale3.xml", names[2] + ".xml", nip_digits);
    const std::string folder = tax::ksef_files::enterprise_ksef_folder();
    // Each file's row: "file|number|value".
    auto rows = [this] {
        std::multiset<std::string> out;
        db::WorkArea& k = area("ksef_imp");
        for (uint32_t r = 1; r <= k.table().record_count(); ++r) {
            k.go_to(r);
            if (k.table().deleted()) continue;
            out.insert(platform::alltrim(db::field_text(k, "plik_xml")) + "|" +
                       platform::alltrim(db::field_text(k, "nr_ksef")) + "|" +
                       platform::alltrim(db::field_text(k, "nr_dowodu")));
        }
        return out;
    };
    // The rows a whole reading makes, then the folder back as it was.
    std::multiset<std::string> all;
    const std::string before = dir + "-before";
    db::areas().close_all();
    zel_test::remove_tree(before);
    zel_test::copy_tree(dir, before);
    {
        tax::ksef_imp::TKSF_IMP o(true);
        ASSERT_TRUE(o.OpenSet());
        platform::term::keyboard("\r");
        ASSERT_TRUE(o.XMLe2Baza());
        all = rows();
        ASSERT_EQ(all.size(), 3u);
    }
    zel_test::restore_folder(before, dir);
    zel_test::remove_tree(before);
    int in_part = 0;
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 400;
    loop.child = [&](int n) {
        tax::ksef_imp::TKSF_IMP o(true);
        if (!o.OpenSet()) return false;
        platform::term::keyboard("\r");
        zel_test::die_at_file_change(n, 3);
        return o.XMLe2Baza();
    };
    loop.check = [&](const zel_test::KillRun&) {
        tax::ksef_imp::TKSF_IMP o(true);
        ASSERT_TRUE(o.OpenSet());
        const std::multiset<std::string> left = rows();
        for (const std::string& r : left) EXPECT_EQ(all.count(r), 1u) << r;
        EXPECT_EQ(std::set<std::string>(left.begin(), left.end()).size(), left.size());
        in_part += !left.empty() && left.size() < all.size();
        zel_test::expect_open_tables_agree();
        platform::term::keyboard("\r");
        ASSERT_TRUE(o.XMLe2Baza());
        EXPECT_EQ(rows(), all);
        EXPECT_FALSE(fs::exists(fs::path(folder) / "BLOK_DOK.kop"));
        zel_test::expect_open_tables_agree();
        db::areas().close_all();
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 5);
    EXPECT_GT(in_part, 0);
}

}  // namespace ksef_test

// The dial-up modem of the SYSTEM 600/ALFA registers from the device register: the modem screen
// (Ctrl+F4) offers the modem line's password, saves the settings and rewrites the link
// configuration file; the password change (Alt+F4) sends the new password through the link
// program and stores it for every configured register of the line. The password is never on
// the screen.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fiscal/config/config.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/fiscal/receipts/receipt_fixture.h"

using namespace fiscal_testing;
namespace term = platform::term;

namespace {

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Fisc3Modem : public ReceiptTest {
  protected:
    void SetUp() override {
        ReceiptTest::SetUp();
        // Register 12 has no modem yet; 13 and 15 share the line " 555 100 " (channels 2, 3);
        // 16 has the number but no dial mode; 14 belongs to another branch.
        reg("  2", "12", "201", " ", "555 100", "");
        reg("  3", "13", "202", "T", " 555 100", "LINEPASS");
        reg("  5", "15", "203", "P", "555 100 ", "LINEPASS");
        reg("  6", "16", "204", " ", "555 100", "OWN");
        reg("  4", "14", "201", "T", "555 100", "OTHERBR", "2");
        device_record("FISK_SLO",
                      {{"kodslo", Value("  2  4")}, {"komunik", Value("sys600.exe")}});
        // The stand-in link program of the register families, under the family's program name.
        std::filesystem::create_directories(dir + "/FISK");
        const std::string link = dir + "/FISK/sys600.exe";
        std::filesystem::copy_file(ZEL_REGISTER_LINK,
                                   link, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(link, std::filesystem::perms::owner_all);
        set("p_query", Value(1));
    }
    void reg(const char* kod, const char* numer, const char* mpx, const char* dial, const char* tel,
             const char* pass, const char* zaklad = "1") {
        device_record("FISK_URZ", {{"przeds", Value("0001")},
                                   {"zaklad", Value(zaklad)},
                                   {"kodurz", Value(kod)},
                                   {"kodslo", Value("  2  4")},
                                   {"opis", Value(std::string("Kasa ") + numer)},
                                   {"numer", Value(numer)},
                                   {"port", Value("2")},
                                   {"szybkosct", Value(" 9600")},
                                   {"mplekser", Value(mpx)},
                                   {"rodz_wybie", Value(dial)},
                                   {"nrtel", Value(tel)},
                                   {"autoryz", Value(pass)},
                                   {"t1", Value(5)},
                                   {"t2", Value(30)},
                                   {"ret", Value(3)}});
    }
    // zaklad + kodurz -> dial mode | number | password.
    std::map<std::string, std::string> modems() {
        std::map<std::string, std::string> out;
        EXPECT_TRUE(db::_open_set("FISK_URZ", "S"));
        db::WorkArea& u = area("fisk_urz");
        for (u.go_top(); !u.eof(); u.skip(1))
            if (db::field_text(u, "kodslo") == "  2  4")
                out[db::field_text(u, "zaklad") + db::field_text(u, "kodurz")] =
                    db::field_text(u, "rodz_wybie") + "|" +
                    platform::rtrim(db::field_text(u, "nrtel")) + "|" +
                    platform::rtrim(db::field_text(u, "autoryz"));
        db::_close_set("FISK_URZ");
        return out;
    }
    std::string calls() { return read_all(dir + "/FISK/calls.txt"); }
    std::string stem() const { return platform::fs::nazwa_procesu().substr(2); }
    std::string shot;
    std::function<void()> take() {
        return [this] { shot += platform::term::screen_text(); };
    }
};

// A register without a modem opens with its line's password (not shown) and saves it with the
// settings; the link configuration file then gives it its modem data.
TEST_F(Fisc3Modem, TheModemScreenOffersTheLinePasswordAndSaves) {
    keys().key(term::K_DOWN).key(term::K_CTRL_F4).action(take()).key(term::K_CTRL_W);
    keys().key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shot.find("Konfiguracja modemu"), std::string::npos);
    EXPECT_NE(shot.find("********"), std::string::npos);
    EXPECT_EQ(shot.find("LINEPASS"), std::string::npos);
    EXPECT_EQ(modems().at("1  2"), "P|555 100|LINEPASS");
    const std::string konfig = read_all(dir + "/FISK/KONFIG.TXT");
    EXPECT_NE(konfig.find("$12\tCOM2:9600:MUX2:01\t"), std::string::npos) << konfig;
    EXPECT_NE(konfig.find("\tSystem 600\tP555 100:LINEPASS:5:30:3\r\n"), std::string::npos)
        << konfig;
    EXPECT_NE(konfig.find("$13\t"), std::string::npos);
    EXPECT_EQ(konfig.find("$14\t"), std::string::npos);
}

// A typed password other than the line's: the answer decides which one is stored; the saving
// goes on either way.
TEST_F(Fisc3Modem, ATypedPasswordAgainstTheLinesIsAgreed) {
    const struct {
        int answer;
        const char* stored;
    } cases[] = {{'N', "MINE"}, {'T', "LINEPASS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        keys().key(term::K_DOWN).key(term::K_CTRL_F4).key(term::K_DOWN).key(term::K_DOWN);
        keys().key(term::K_CTRL_Y).type("MINE").action(take()).key(term::K_CTRL_W);
        std::string question;
        keys().action([&] { question = term::screen_text(); });
        keys().key(c.answer).key(term::K_ESC);
        fiscal::_ufkonfig();
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(shot.find("MINE"), std::string::npos);
        EXPECT_NE(question.find("Wprowadzone hasło jest różne od hasła"), std::string::npos)
            << question;
        EXPECT_EQ(modems().at("1  2"), std::string("P|555 100|") + c.stored);
        // Back to a register without a modem for the next case.
        ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
        db::WorkArea& u = area("fisk_urz");
        for (u.go_top(); !u.eof(); u.skip(1))
            if (db::field_text(u, "kodurz") == "  2") {
                db::AreaGuard g(u.number());
                ASSERT_TRUE(db::_rec_lock());
                db::put_field(u, "rodz_wybie", Value(" "));
                db::_db_unlock(0);
            }
        db::_close_set("FISK_URZ");
    }
}

// A blank telephone number is refused and the screen stays; Esc then leaves it unchanged.
TEST_F(Fisc3Modem, ABlankNumberIsRefused) {
    keys().key(term::K_DOWN).key(term::K_CTRL_F4).key(term::K_DOWN).key(term::K_CTRL_Y);
    keys().key(term::K_CTRL_W).action(take()).key(term::K_ENTER).key(term::K_ESC);
    keys().key(term::K_ESC);
    const auto before = modems();
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shot.find("Wprowad"), std::string::npos);
    EXPECT_EQ(modems(), before);
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/KONFIG.TXT"));
}

// The new password goes to the modem through the link program (open, send, close), in a file
// only this user can read and that is gone afterwards; once accepted it is stored for every
// configured register of the line and nowhere else.
TEST_F(Fisc3Modem, ThePasswordChangeReachesEveryRegisterOfTheLine) {
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ALT_F4).key(term::K_CTRL_Y);
    keys().type("NEWPASS1").action(take()).key(term::K_CTRL_W).key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(shot.find("NEWPASS1"), std::string::npos);
    const auto m = modems();
    EXPECT_EQ(m.at("1  3"), "T| 555 100|NEWPASS1");
    EXPECT_EQ(m.at("1  5"), "P|555 100|NEWPASS1");
    EXPECT_EQ(m.at("1  6"), " |555 100|OWN");
    EXPECT_EQ(m.at("1  2"), " |555 100|");
    EXPECT_EQ(m.at("2  4"), "T|555 100|OTHERBR");
    // Connected, the password file given, disconnected: the family's command lines in turn.
    EXPECT_EQ(calls(), "sys600.exe|MS|" + stem() + "f.tmp\nsys600.exe|MH|" + stem() +
                           "f.has\nsys600.exe|MK|" + stem() + "f.tmp\n");
    // What the link read: the register number as stored, two empty lines and the password,
    // readable by this user alone.
    EXPECT_EQ(read_all(dir + "/FISK/sys600.sent"), "#13 \r\n#\r\n#\r\n$NEWPASS1\r\n600\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/" + stem() + "f.has"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/" + stem() + "f.tmp"));
    EXPECT_EQ(log_texts(8524), std::vector<std::string>{"Zmiana hasla autoryzacji - OK."});
    EXPECT_NE(read_all(dir + "/FISK/KONFIG.TXT").find(":NEWPASS1:"), std::string::npos);
}

// The new password typed straight over the stored one (the field shows only asterisks, so the
// operator cannot edit what is there): the typed text alone is sent and stored, even where the
// stored password fills the field's whole width.
TEST_F(Fisc3Modem, APasswordTypedOverTheStoredOneReplacesIt) {
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ALT_F4);
    keys().type("NOWE12").action(take()).key(term::K_CTRL_W).key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(shot.find("NOWE12"), std::string::npos);
    const auto m = modems();
    EXPECT_EQ(m.at("1  3"), "T| 555 100|NOWE12");
    EXPECT_EQ(m.at("1  5"), "P|555 100|NOWE12");
    EXPECT_EQ(m.at("1  6"), " |555 100|OWN");
    EXPECT_EQ(read_all(dir + "/FISK/sys600.sent"), "#13 \r\n#\r\n#\r\n$NOWE12\r\n600\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/" + stem() + "f.has"));
    EXPECT_NE(read_all(dir + "/FISK/KONFIG.TXT").find(":NOWE12:"), std::string::npos);
    EXPECT_EQ(read_all(dir + "/FISK/KONFIG.TXT").find("LINEPASS"), std::string::npos);
}

// The connection not opened (the link's error file, or the link ending with an error code): no
// password is sent or stored, the connection is still closed, and the failure is said.
TEST_F(Fisc3Modem, APasswordChangeFailingAtTheConnectionChangesNothing) {
    const struct {
        const char* file;  // in FISK, for the connecting run only
        const char* text;
        int answer;  // to the question or message the failure brings
        const char* logged;
    } cases[] = {{"sys600.fail.6", "", 'N', "Blad podczas uruchamiania modemu."},
                 {"exit.code.6", "2", term::K_ENTER, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::filesystem::remove(dir + "/FISK/calls.txt");
        std::filesystem::remove(dir + "/" + std::string("FISK/ERROR.WRK"));
        { std::ofstream(dir + "/FISK/" + c.file) << c.text; }
        const auto before = modems();
        const size_t logged_before = log_texts(8523).size();
        keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ALT_F4).key(term::K_CTRL_Y);
        keys().type("NEWPASS1").key(term::K_CTRL_W).key(c.answer).key(term::K_ESC);
        fiscal::_ufkonfig();
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(modems(), before);
        EXPECT_EQ(calls(), "sys600.exe|MS|" + stem() + "f.tmp\nsys600.exe|MK|" + stem() +
                               "f.tmp\n");
        EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/sys600.sent"));
        EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/SYS600.ERR"));
        std::vector<std::string> log = log_texts(8523);
        log.erase(log.begin(), log.begin() + static_cast<long>(logged_before));
        const std::vector<std::string> expected =
            c.logged ? std::vector<std::string>{"Uruchomienie modemu - OK.", c.logged,
                                                "Rozlaczenie modemu - OK"}
                     : std::vector<std::string>{"Uruchomienie modemu - FAIL.",
                                                "Rozlaczenie modemu - OK"};
        EXPECT_EQ(log, expected);
        if (!c.logged) {
            EXPECT_NE(read_all(dir + "/FISK/ERROR.WRK").find("Kod bledu 2"), std::string::npos);
        }
        std::filesystem::remove(dir + "/FISK/" + std::string(c.file));
    }
}

// A multiplexer other than 2 or a channel outside 1-5: the modem is not reached; the data given
// are checked without a look-up.
TEST_F(Fisc3Modem, TheModemCheckOfTheData) {
    const struct {
        std::array<std::string, 4> d;
        bool mplx, ok;
    } cases[] = {{{"2", "05", "T", "1"}, true, true},   {{"1", "01", "T", "1"}, true, false},
                 {{"1", "01", "T", "1"}, false, true},  {{"2", "06", "P", "1"}, true, false},
                 {{"2", "00", "P", "1"}, true, false},  {{"2", "01", "X", "1"}, false, false},
                 {{"2", "01", "P", "  "}, false, false}};
    for (const auto& c : cases)
        EXPECT_EQ(fiscal::modem_przypisany("999", Value(false), Value(c.mplx), &c.d), c.ok)
            << c.d[0] << c.d[1] << c.d[2] << c.d[3];
}

}  // namespace

namespace {

// The kind picker: Esc answers three blanks, Enter the kind under the cursor, on which FISK_SLO
// then rests when it stays open.
TEST_F(Fisc3Modem, TheKindPickerAnswersTheKindOrThreeBlanks) {
    keys().key(term::K_ESC);
    EXPECT_EQ(fiscal::obs_fisk(Value(), Value()), "   ");
    ASSERT_TRUE(db::_open_set("FISK_SLO", "S"));
    keys().key(term::K_DOWN).key(term::K_ENTER);
    EXPECT_EQ(fiscal::obs_fisk(Value(5), Value(10)), "  2  4");
    EXPECT_EQ(db::field_text(area("fisk_slo"), "kodslo"), "  2  4");
    EXPECT_EQ(keys().pending(), 0u);
    db::_close_set("FISK_SLO");
}

}  // namespace

namespace {

// The Novitus link settings: only what the method uses is examined, and only the first wrong
// setting is named.
TEST_F(Fisc3Modem, TheNovitusLinkCheckNamesTheFirstWrongSetting) {
    const struct {
        double method, port, speed, plexer, kanal;
        const char* tel;
        double plexer_vir, kanal_vir;
        const char* ip;
        double lan;
        const char* message;  // nullptr: valid
    } cases[] = {
        {1, 0, 0, 0, 0, "", 0, 0, "", 0, "numer portu"},
        {1, 1, 0, 0, 0, "", 0, 0, "", 0, "prędkość transmisji"},
        {1, 1, 300, 0, 0, "", 0, 0, "", 0, "prędkość transmisji"},
        {1, 9, 115200, 0, 0, "", 0, 0, "", 0, nullptr},
        {2, 1, 9600, 0, 1, "", 0, 0, "", 0, "typ multipleksera !"},
        {2, 1, 9600, 2, 0, "", 0, 0, "", 0, "kanał multipleksera !"},
        {5, 1, 9600, 0, 0, "12", 0, 0, "", 0, nullptr},
        {3, 1, 9600, 1, 1, "  ", 0, 0, "", 0, "numer telefonu"},
        {4, 1, 9600, 1, 1, "12", 0, 1, "", 0, "multipleksera wirtualnego"},
        {6, 1, 9600, 0, 0, "12", 3, 0, "", 0, "kanał multipleksera wirtualnego"},
        {7, 0, 0, 0, 0, "", 0, 0, "10.0.0.5", 0, nullptr},
        {7, 0, 0, 0, 0, "", 0, 0, "10.0.0.5", 65535, nullptr},
        {7, 0, 0, 0, 0, "", 0, 0, "10.0.0.5", 65536, "port LAN"},
        {7, 0, 0, 0, 0, "", 0, 0, "  ", 65536, "adres IP"},
        {0, 1, 9600, 0, 0, "", 0, 0, "", 0, "sposób komunikacji"},
        {8, 1, 9600, 0, 0, "", 0, 0, "", 0, "sposób komunikacji"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + " " + (c.message ? c.message : "valid"));
        shot.clear();
        if (c.message) keys().action(take()).key(term::K_ENTER);
        EXPECT_EQ(fiscal::ok_par_nvs(c.method, c.port, c.speed, c.plexer, c.kanal, c.tel,
                                     c.plexer_vir, c.kanal_vir, c.ip, c.lan),
                  c.message == nullptr);
        EXPECT_EQ(keys().pending(), 0u);
        if (c.message) {
            EXPECT_NE(shot.find(c.message), std::string::npos) << shot;
        }
    }
}

}  // namespace

namespace {

// The field checks of the parameter screens: a description of blanks, a number of two blanks,
// zero and nothing are not filled; a PLU count of 0 passes, -1 does not.
TEST_F(Fisc3Modem, TheFieldChecksOfTheParameterScreens) {
    const struct {
        Value v;
        bool ok;
    } cases[] = {{Value(std::string(20, ' ')), false},
                 {Value("  "), false},
                 {Value(0.0), false},
                 {Value(), false},
                 {Value(" 1"), true},
                 {Value(3.0), true}};
    for (const auto& c : cases) {
        shot.clear();
        if (!c.ok) keys().action(take()).key(term::K_ENTER);
        EXPECT_EQ(fiscal::pole_ok(c.v), c.ok);
        EXPECT_EQ(keys().pending(), 0u);
        if (!c.ok) {
            EXPECT_NE(shot.find("Pole musi być wypełnione!"), std::string::npos) << shot;
        }
    }
    EXPECT_TRUE(fiscal::ok_maxplu(0));
    keys().action(take()).key(term::K_ENTER);
    EXPECT_FALSE(fiscal::ok_maxplu(-1));
    EXPECT_NE(shot.find("Liczba PLU nie może być mniejsza od ZERA!"), std::string::npos);
}

}  // namespace

namespace {

// The view mode shows eight asterisks for the password, whatever its length, and writes nothing.
TEST_F(Fisc3Modem, TheViewModeShowsNoPassword) {
    const auto before = modems();
    ASSERT_TRUE(db::_open_set("FISK_URZ|FISK_SLO", "SS"));
    db::WorkArea& u = area("fisk_urz");
    for (u.go_top(); !u.eof() && db::field_text(u, "kodurz") != "  3";) u.skip(1);
    ASSERT_FALSE(u.eof());
    keys().action(take()).key(term::K_ENTER);
    EXPECT_FALSE(fiscal::edyt_modem(false));
    EXPECT_EQ(keys().pending(), 0u);
    db::_close_set("FISK_URZ");
    EXPECT_NE(shot.find("Hasło autoryzacji:  ********"), std::string::npos) << shot;
    EXPECT_EQ(shot.find("LINEPASS"), std::string::npos);
    EXPECT_NE(shot.find("Przypisany"), std::string::npos);
    EXPECT_EQ(modems(), before);
}

}  // namespace

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fiscal/config/config.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/holds.h"
#include "tests/fiscal/printer/printer_fixture.h"

using namespace fiscal_testing;
namespace term = platform::term;
using app_testing::ScreenShot;
using F = fiscal::DeviceField;

namespace {

// What each position of a family's screen edits, as the families' table lays them out.
TEST(Fisc3DeviceScreens, EachFamilyEditsItsOwnFieldsInItsOwnPositions) {
    const std::vector<F> head = {F::opis, F::speed, F::port, F::numer};
    struct Family {
        const char* kodslo;
        bool ok_win, fp600, unik;
    };
    struct Case {
        Family family;
        std::vector<F> rest;  // positions 5 on
    };
    const Case cases[] = {
        {{"  1  1", false, false, false}, {F::szuflady, F::portszuf, F::none}},
        {{"  1  1", false, false, true}, {F::szuflady, F::portszuf, F::magazyn, F::none}},
        {{"  1  1", true, true, false}, {F::szuflady, F::portszuf, F::sysop, F::printer_version}},
        {{"  1  1", true, true, true},
         {F::szuflady, F::portszuf, F::sysop, F::magazyn, F::printer_version}},
        {{"  1  1", true, false, false}, {F::szuflady, F::portszuf, F::sysop}},
        {{"  2  1", false, false, false}, {F::nr_nad, F::eprom, F::plekser, F::kanal}},
        {{"  2  3", false, false, true}, {F::nr_nad, F::eprom, F::plekser, F::kanal, F::magazyn}},
        {{"  2  2", false, false, false}, {F::nr_nad, F::plekser, F::kanal}},
        {{"  2  2", false, false, true}, {F::nr_nad, F::plekser, F::kanal, F::magazyn}},
        {{"  2  4", false, false, false}, {F::nr_nad, F::plekser, F::kanal, F::elzab_model}},
        {{"  2  4", false, true, true},
         {F::nr_nad, F::plekser, F::kanal, F::elzab_model, F::magazyn}},
        {{"  2  5", false, false, false}, {F::plekser, F::kanal}},
        {{"  2  5", false, false, true}, {F::plekser, F::kanal, F::magazyn}},
        {{"  2  6", false, false, false}, {F::plekser, F::kanal, F::plu, F::datecs_type, F::none}},
        {{"  2  6", true, false, false}, {F::plekser, F::kanal, F::plu, F::datecs_type, F::sysop}},
        {{"  2  6", true, true, false},
         {F::plekser, F::kanal, F::plu, F::datecs_type, F::sysop, F::none}},
        {{"  2  6", true, false, true},
         {F::plekser, F::kanal, F::plu, F::datecs_type, F::sysop, F::magazyn}},
        {{"  2  9", false, false, false}, {F::nr_nad, F::none}},
        {{"  2  9", false, false, true}, {F::nr_nad, F::none, F::none}},
    };
    for (const Case& c : cases) {
        const fiscal::DeviceFamily family{c.family.kodslo, c.family.ok_win, c.family.fp600,
                                          c.family.unik};
        std::vector<F> want = head;
        want.insert(want.end(), c.rest.begin(), c.rest.end());
        std::vector<F> got;
        for (int p = 1; p <= fiscal::device_positions(family); ++p)
            got.push_back(fiscal::device_field(p, family));
        EXPECT_EQ(got, want) << family.kodslo << " ok_win " << family.ok_win << " fp600 "
                             << family.fp600 << " unik " << family.unik;
    }
}

// The labels stand on the rows of the fields they name.
TEST(Fisc3DeviceScreens, TheLabelsStandOnTheRowsOfTheirFields) {
    const fiscal::DeviceFamily sys600{"  2  4", false, false, true};
    const auto rows = fiscal::device_labels(sys600, "SYSTEM 600/ALFA");
    const std::vector<std::pair<int, std::string>> want = {
        {0, "Opis (nazwa wl`asna) SYSTEM 600/ALFA:"},
        {1, "Pre`dkos`c` transmisji portu szeregowego:"},
        {2, "Port szeregowy:"},
        {3, "Numer kasy w sieci kasowej:"},
        {4, "Czas oczekiwania dla portu:"},
        {5, "Numer multipleksera:"},
        {6, "Kanal` multipleksera:"},
        {7, "Kasa:"},
        {8, "Magazyn kasy:"}};
    EXPECT_EQ(rows, want);
    const fiscal::DeviceFamily datecs{"  2  6", true, false, true};
    std::vector<std::string> labels;
    for (const auto& [row, text] : fiscal::device_labels(datecs, "DATECS"))
        labels.push_back(std::to_string(row) + " " + text);
    EXPECT_EQ(labels.back(), "9 Magazyn kasy:");
    EXPECT_EQ(labels[6], "6 Liczba PLU:");
    EXPECT_EQ(labels[7], "7 Typ kasy:");
    EXPECT_EQ(labels[8], "8 System operacyjny:");
}

class Fisc3DeviceEditor : public PrinterTest {
  protected:
    void SetUp() override {
        PrinterTest::SetUp();
        for (const char* k : {"  1  1", "  2  1", "  2  2", "  2  3", "  2  4", "  2  5", "  2  6",
                              "  2  7", "  2  8"})
            add_kind(k, "", 0, 0);
        platform::memvar::declare_public("p_query") = Value(2.0);
        platform::memvar::declare_public("p_unik_plu") = Value(false);
    }
    struct Row {
        std::string kodurz, kodslo, opis, port, szybkosct, numer, nr_nad, eprom, mplekser;
        double maxplu = 0, sysop = 0;
    };
    std::vector<Row> rows() {
        std::vector<Row> out;
        EXPECT_TRUE(db::_open_set("FISK_URZ", "S"));
        db::WorkArea& w = *db::areas().find("fisk_urz");
        for (w.go_top(); !w.eof(); w.skip(1)) {
            const auto t = [&w](const char* f) { return db::field_text(w, f); };
            out.push_back({t("kodurz"), t("kodslo"), platform::alltrim(t("opis")), t("port"),
                           t("szybkosct"), t("numer"), t("nr_nad"), platform::alltrim(t("eprom")),
                           t("mplekser"), db::field_num(w, "maxplu"), db::field_num(w, "sysop")});
        }
        db::_close_set("FISK_URZ");
        return out;
    }
    // A new device of the kind at that place of the kinds' list added through the register
    // (after the caller's Ins on a list that is not empty) with its description; warned: a
    // register is already on port 1 with number 1, and Enter closes the warning.
    void add_through_register(int kind_at, const std::string& opis, bool warned = false) {
        keys().type("T");  // "Czy dopisac` nowe urza`dzenie ?"
        for (int i = 1; i < kind_at; ++i) keys().key(term::K_DOWN);
        keys().key(term::K_ENTER).type(opis).key(term::K_CTRL_W);
        if (warned) keys().key(term::K_ENTER);
        keys().key(term::K_ESC);
        fiscal::_ufkonfig();
        EXPECT_EQ(keys().pending(), 0u);
    }
};

// A new register of each family edited here opens on its family's defaults and is stored with
// them; only a SYSTEM 600/ALFA register writes the link configuration file again.
TEST_F(Fisc3DeviceEditor, ANewRegisterIsStoredWithItsFamilysDefaults) {
    printer("DF301");
    std::filesystem::create_directories(dir + "/FISK");
    const std::string konfig = dir + "/FISK/KONFIG.TXT";
    struct Case {
        int kind_at;
        std::string kodslo, eprom, nr_nad;
        bool konfig;
    };
    const std::vector<Case> cases = {
        {2, "  2  1", "1.6", "  1", false},   // PS2000: the fifth EPROM version
        {4, "  2  3", "3.1", "  1", false},   // its 3.1 variant: the only one
        {5, "  2  4", "SYS60", "  1", true},  // ELZAB: the first model
        {7, "  2  6", "4", "  1", false},     // DATECS: the fifth type
        {3, "  2  2", "", "  1", false},      // ENTRY01: no model
    };
    add_device({});
    size_t devices = 1;
    for (const Case& c : cases) {
        std::filesystem::remove(konfig);
        keys().key(term::K_INS);
        add_through_register(c.kind_at, "Kasa " + c.kodslo, devices > 1);
        const std::vector<Row> all = rows();
        ASSERT_EQ(all.size(), ++devices) << c.kodslo;
        const Row& r = all.back();
        EXPECT_EQ(r.kodurz, platform::str(static_cast<double>(devices), 3));
        EXPECT_EQ(r.kodslo, c.kodslo);
        EXPECT_EQ(r.opis, "Kasa " + c.kodslo);
        EXPECT_EQ(r.port, "1");
        EXPECT_EQ(r.szybkosct, "  9600");
        EXPECT_EQ(r.numer, " 1 ");
        EXPECT_EQ(r.nr_nad, c.nr_nad) << c.kodslo;
        EXPECT_EQ(r.eprom, c.eprom) << c.kodslo;
        EXPECT_EQ(r.mplekser, "   ");
        EXPECT_EQ(std::filesystem::exists(konfig), c.konfig) << c.kodslo;
    }
}

// The register list after devices were added through it, from an empty list on: each new device
// shows below the ones before it, the list whole from its first device (rows 5 on, below the
// headings), not the new device alone on the first row.
TEST_F(Fisc3DeviceEditor, TheListShowsTheDevicesBeforeTheOneAdded) {
    printer("DF301");
    const auto names_on = [](const std::string& shot) {
        std::vector<std::string> out;
        std::istringstream in(shot);
        std::string line;
        for (int r = 0; std::getline(in, line); ++r)
            if (r >= 5 && r <= 8) {
                const size_t at = line.find("Kasa ");
                out.push_back(at == std::string::npos ? "" : line.substr(at, 6));
            }
        return out;
    };
    ScreenShot one, two, three;
    // The empty list offers the first device itself; then Ins twice, SHARP A495 each time.
    keys().type("T").key(term::K_DOWN).key(term::K_DOWN).key(term::K_DOWN).key(term::K_DOWN);
    keys().key(term::K_DOWN).key(term::K_ENTER).type("Kasa A").key(term::K_CTRL_W);
    keys().action(one.take());
    for (const char* opis : {"Kasa B", "Kasa C"}) {
        keys().key(term::K_INS).type("T");
        for (int i = 1; i < 6; ++i) keys().key(term::K_DOWN);
        // Enter closes the warning of Kasa A on the same port and number.
        keys().key(term::K_ENTER).type(opis).key(term::K_CTRL_W).key(term::K_ENTER);
        keys().action(std::string(opis) == "Kasa B" ? two.take() : three.take());
    }
    keys().key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(names_on(one.text), (std::vector<std::string>{"Kasa A", "", "", ""})) << one.text;
    EXPECT_EQ(names_on(two.text), (std::vector<std::string>{"Kasa A", "Kasa B", "", ""}))
        << two.text;
    EXPECT_EQ(names_on(three.text), (std::vector<std::string>{"Kasa A", "Kasa B", "Kasa C", ""}))
        << three.text;
    ASSERT_EQ(rows().size(), 3u);
}

// The model choice of an ELZAB register stores the model's code; a second device gets the next
// code of the branch.
TEST_F(Fisc3DeviceEditor, TheElzabModelIsStoredByItsCode) {
    printer("DF301");
    std::filesystem::create_directories(dir + "/FISK");
    add_device({});
    ScreenShot screen;
    keys().key(term::K_INS).type("T");  // "Czy dopisac` nowe urza`dzenie ?"
    for (int i = 1; i < 5; ++i) keys().key(term::K_DOWN);
    keys().key(term::K_ENTER).type("Kasa ALFA").key(term::K_PGDN);
    keys().key(term::K_LEFT).action(screen.take()).key(term::K_CTRL_W).key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(screen.text.find("Parametry SYSTEM 600/ALFA"), std::string::npos) << screen.text;
    EXPECT_NE(screen.text.find("Czas oczekiwania dla portu:"), std::string::npos);
    EXPECT_NE(screen.text.find("Elzab Online"), std::string::npos);
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].kodurz, "  2");
    EXPECT_EQ(r[1].eprom, "ONLIN");
    const auto lines = platform::fs::file2array(dir + "/FISK/KONFIG.TXT");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Elzab Online"), std::string::npos) << lines[0];
}

// A stored device opens on what it holds, values outside the lists on the defaults; Ctrl+W
// without a change writes the same model back, Esc after a change writes nothing and gives the
// device back to other stations.
TEST_F(Fisc3DeviceEditor, AStoredDeviceOpensOnItsValues) {
    printer("DF301");
    Device d;
    d.kodslo = "  2  6";
    d.opis = "Datecs";
    d.eprom = "3";
    d.szybkosc = " 1234";
    d.port = "0";
    d.numer = " 4";
    add_device(d);
    // The values the screen keeps without showing them are written back as they were.
    change_device([](db::WorkArea& w) {
        db::put_field(w, "nr_nad", Value("  7"));
        db::put_field(w, "mplekser", Value("235"));
    });
    ScreenShot screen;
    keys().key(term::K_ENTER).action(screen.take()).key(term::K_CTRL_W);
    keys().key(term::K_ENTER).type("Inna nazwa").key(term::K_ESC).key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(screen.text.find("MIDI_MALUCH"), std::string::npos) << screen.text;
    EXPECT_NE(screen.text.find("  9600"), std::string::npos);
    EXPECT_NE(screen.text.find("COM 1"), std::string::npos);
    EXPECT_NE(screen.text.find("Typ kasy:"), std::string::npos);
    EXPECT_EQ(screen.text.find("Numer kasy nadrzędnej"), std::string::npos);
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].opis, "Datecs");
    EXPECT_EQ(r[0].eprom, "3");
    EXPECT_EQ(r[0].szybkosct, "  9600");
    EXPECT_EQ(r[0].port, "1");
    EXPECT_EQ(r[0].numer, " 4 ");
    EXPECT_EQ(r[0].nr_nad, "  7");
    EXPECT_EQ(r[0].mplekser, "235");
    // The semaphore was given back.
    ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
    db::WorkArea& w = *db::areas().find("fisk_urz");
    db::AreaGuard sel(w.number());
    w.go_top();
    EXPECT_TRUE(db::SemaphoreHold(false));
    db::_close_set("FISK_URZ");
}

class Fisc3NovitusEditor : public Fisc3DeviceEditor {
  protected:
    struct Novitus {
        std::string opis, eprom, mplekser, numer, nr_nad, stopka, autoryz, rodz_wybie;
        double szuflady, ret, portszuf;
    };
    std::vector<Novitus> registers() {
        std::vector<Novitus> out;
        EXPECT_TRUE(db::_open_set("FISK_URZ", "S"));
        db::WorkArea& w = *db::areas().find("fisk_urz");
        for (w.go_top(); !w.eof(); w.skip(1)) {
            const auto t = [&w](const char* f) { return db::field_text(w, f); };
            out.push_back({platform::alltrim(t("opis")), platform::alltrim(t("eprom")),
                           t("mplekser"), t("numer"), t("nr_nad"), platform::alltrim(t("stopka")),
                           platform::alltrim(t("autoryz")), t("rodz_wybie"),
                           db::field_num(w, "szuflady"), db::field_num(w, "ret"),
                           db::field_num(w, "portszuf")});
        }
        db::_close_set("FISK_URZ");
        return out;
    }
    // Ins on the register's list, the Novitus kind, and the answer to the link program question.
    void new_novitus(bool resident) {
        keys().key(term::K_INS).type("T");
        for (int i = 1; i < 9; ++i) keys().key(term::K_DOWN);
        keys().key(term::K_ENTER).type(resident ? "T" : "N");
    }
};

// A new register for the resident program is a Frigo II on a direct serial link; the colon
// substitute it is given becomes that of every Novitus register of the branch, a Posnet keeps
// its own.
TEST_F(Fisc3NovitusEditor, ANewResidentRegisterSharesItsColonSubstitute) {
    printer("DF301");
    Device other;
    other.kodslo = "  2  8";
    other.opis = "Stara";
    add_device(other);
    Device posnet;
    posnet.kodurz = "  2";
    posnet.kodslo = "  2  7";
    posnet.opis = "Posnet";
    add_device(posnet);
    // Novitus registers of another enterprise (first) and of another branch (added before the
    // second register, where it stands between the branch's registers and the other
    // enterprise's in the kind order) keep their own.
    const auto foreign = [](const std::string& przeds, const std::string& zaklad) {
        suite::append_to_table(db::table_folder("FISK_URZ"), "FISK_URZ", [&](db::WorkArea& w) {
            suite::append(w);
            suite::put(w, "przeds", Value(przeds));
            suite::put(w, "zaklad", Value(zaklad));
            suite::put(w, "kodurz", Value("  1"));
            suite::put(w, "kodslo", Value("  2  8"));
            suite::put(w, "opis", Value("Obca " + przeds + zaklad));
            suite::put(w, "rodz_wybie", Value(":"));
        });
    };
    foreign("0002", "1");
    ScreenShot question, form;
    keys().key(term::K_INS).type("T");
    for (int i = 1; i < 9; ++i) keys().key(term::K_DOWN);
    keys().key(term::K_ENTER).action(question.take()).type("T");
    keys().type("Nowa").key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER);
    keys().type("/").action(form.take()).key(term::K_CTRL_W).key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(question.text.find("Chcesz wybrać komunikację przez program rezydentny ?"),
              std::string::npos)
        << question.text;
    EXPECT_NE(question.text.find("WAITNOVI.exe"), std::string::npos);
    EXPECT_NE(form.text.find("Parametry NOVITUS (program rezydentny)"), std::string::npos)
        << form.text;
    EXPECT_NE(form.text.find("Bezpośrednie połączenie"), std::string::npos);
    const std::vector<Novitus> r = registers();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[2].opis, "Nowa");
    EXPECT_EQ(r[2].eprom, "frg2");
    EXPECT_EQ(r[2].szuflady, 1);
    EXPECT_EQ(r[2].ret, 0);
    EXPECT_EQ(r[2].mplekser, "0  ");
    EXPECT_EQ(r[2].numer, " 0 ");
    EXPECT_EQ(r[2].nr_nad, "  1");
    EXPECT_EQ(r[2].stopka, "5001");
    EXPECT_EQ(r[2].autoryz, "NIE");
    EXPECT_EQ(r[2].rodz_wybie, "/");
    EXPECT_EQ(r[0].rodz_wybie, "/");  // the other Novitus register
    EXPECT_EQ(r[1].rodz_wybie, " ");  // the Posnet one
    foreign("0001", "2");
    keys().key(term::K_INS).type("T");
    for (int i = 1; i < 9; ++i) keys().key(term::K_DOWN);
    keys().key(term::K_ENTER).type("T");
    keys().type("Druga").key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER);
    keys().type("/").key(term::K_CTRL_W).key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    size_t foreign_seen = 0;
    for (const Novitus& n : registers())
        if (n.opis.starts_with("Obca")) {
            ++foreign_seen;
            EXPECT_EQ(n.rodz_wybie, ":") << n.opis;
        }
    EXPECT_EQ(foreign_seen, 2u);
}

// A colon substitute outside the allowed characters keeps the operator in its field; a LAN link
// without an address cannot be accepted; Esc then leaves without writing.
TEST_F(Fisc3NovitusEditor, ALanLinkWithoutAnAddressIsNotAccepted) {
    printer("DF301");
    add_device({});
    ScreenShot colon, lan, refused;
    new_novitus(true);
    keys().type("Nowa").key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER);
    keys().type(";").key(term::K_ENTER).action(colon.take()).key(term::K_ENTER);  // refused
    keys().type("/").key(term::K_ENTER).key(term::K_LEFT).action(lan.take()).key(term::K_CTRL_W);
    keys().action(refused.take()).key(term::K_ENTER).key(term::K_ESC).key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(colon.text.find("Niedozwolony znak !"), std::string::npos) << colon.text;
    EXPECT_NE(lan.text.find("Adres TCP/IP:"), std::string::npos) << lan.text;
    EXPECT_EQ(lan.text.find("Port szeregowy:"), std::string::npos);
    EXPECT_NE(refused.text.find("Niewypełniony adres IP !"), std::string::npos) << refused.text;
    EXPECT_EQ(registers().size(), 1u);
}

// A register for the direct program keeps the fields that program does not use and records the
// direct link.
TEST_F(Fisc3NovitusEditor, ADirectRegisterRecordsTheDirectLink) {
    printer("DF301");
    add_device({});
    ScreenShot form;
    new_novitus(false);
    keys().type("Bezposrednia").action(form.take()).key(term::K_CTRL_W).key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(form.text.find("(komunikacja bezpośrednia)"), std::string::npos) << form.text;
    EXPECT_NE(form.text.find("Maksymalna długość nazwy fiskalnej:"), std::string::npos);
    const std::vector<Novitus> r = registers();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].ret, 1);
    EXPECT_EQ(r[1].szuflady, 0);
    EXPECT_EQ(r[1].portszuf, 1);
    EXPECT_EQ(r[1].numer, " 1 ");
    EXPECT_EQ(r[1].nr_nad, "  1");
    EXPECT_EQ(r[1].rodz_wybie, ":");
}

// The colon substitute of Novitus registers: letters, digits and a few signs, never the colon
// or a blank.
TEST(Fisc3NovitusChars, TheColonSubstituteIsOneAllowedCharacter) {
    const std::pair<std::string, bool> cases[] = {
        {"a", true},  {"Z", true},  {"5", true}, {"/", true},    {"\\", true},   {":", false},
        {" ", false}, {"-", false}, {"", false}, {"\xA5", true}, {"\xBD", true}, {"\xFF", false}};
    for (const auto& [c, ok] : cases) EXPECT_EQ(fiscal::ok_nvs2krop(c, false), ok) << c;
    int wys = 0, ilop1 = 0;
    EXPECT_TRUE(fiscal::daj_wys_1(4, wys, ilop1));
    EXPECT_EQ(wys, 6);
    EXPECT_EQ(ilop1, 7);
    double nazwa = 0, plu = 0;
    fiscal::get_pl_nvs("ps300", nazwa, plu);
    EXPECT_GT(nazwa, 0);
    EXPECT_GT(plu, 0);
}

// The LAN address and port of a Posnet register take only their own characters.
TEST_F(Fisc3DeviceEditor, TheLanAddressAndPortTakeOnlyTheirCharacters) {
    struct Case {
        bool ip;
        std::string text;
        bool ok;
        std::string named;  // the character the message names
    } cases[] = {{true, "10.1.2.3", true, ""}, {true, "10.1.2.a", false, "a"},
                 {true, "1..2", true, ""},     {true, std::string(15, ' '), true, ""},
                 {false, "8080 ", true, ""},   {false, "80:1", false, ":"},
                 {false, "80.1", false, "."}};
    for (const Case& c : cases) {
        ScreenShot shot;
        if (!c.ok) keys().action(shot.take()).key(term::K_ENTER);
        EXPECT_EQ(c.ip ? fiscal::spr_ip(c.text) : fiscal::spr_port(c.text), c.ok) << c.text;
        EXPECT_EQ(keys().pending(), 0u);
        if (!c.ok) {
            EXPECT_NE(shot.text.find(std::string(c.ip ? "Numer IP" : "Numer portu") +
                                     " zawiera niepoprawny znak: \"" + c.named + "\"!"),
                      std::string::npos)
                << shot.text;
        }
    }
}

class Fisc3PosnetEditor : public Fisc3DeviceEditor {
  protected:
    struct Posnet {
        std::string eprom, szybkosct, naglowek, stopka, rodz_wybie;
        double portszuf, timeout, maxnazwa, maxnazopak, szuflady, ret;
    };
    Posnet posnet(size_t at) {
        Posnet p;
        EXPECT_TRUE(db::_open_set("FISK_URZ", "S"));
        db::WorkArea& w = *db::areas().find("fisk_urz");
        w.go_top();
        for (size_t i = 0; i < at; ++i) w.skip(1);
        const auto t = [&w](const char* f) { return platform::alltrim(db::field_text(w, f)); };
        const auto n = [&w](const char* f) { return db::field_num(w, f); };
        p = {t("eprom"),      db::field_text(w, "szybkosct"),
             t("naglowek"),   t("stopka"),
             t("rodz_wybie"), n("portszuf"),
             n("timeout"),    n("maxnazwa"),
             n("maxnazopak"), n("szuflady"),
             n("ret")};
        db::_close_set("FISK_URZ");
        return p;
    }
};

// A new Posnet register starts as a Perfekt on COM 1 at 57600 with every character allowed, the
// colon kept, fixed name lengths and a 5000 ms timeout; its character settings are written to
// the branch's other Posnet register as well, under the table lock the save holds.
TEST_F(Fisc3PosnetEditor, ANewRegisterStartsOnThePerfektDefaults) {
    printer("DF301");
    Device old;
    old.kodslo = "  2  7";
    old.opis = "Stara";
    add_device(old);
    ScreenShot form;
    keys().key(term::K_INS).type("T");
    for (int i = 1; i < 8; ++i) keys().key(term::K_DOWN);
    keys().key(term::K_ENTER).type("Kasa Posnet").action(form.take());
    // Saved on the port and number of the old register: the warning names it, and the new one
    // is stored all the same.
    ScreenShot warned;
    keys().key(term::K_CTRL_W).action(warned.take()).key(term::K_ENTER).key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(warned.text.find("Na porcie COM1 z numerem 1 pracuje już:"), std::string::npos)
        << warned.text;
    EXPECT_NE(warned.text.find("Stara"), std::string::npos) << warned.text;
    EXPECT_NE(warned.text.find("Dane wysłane do tej kasy trafią także tam !"), std::string::npos)
        << warned.text;
    EXPECT_NE(form.text.find("Parametry POSNET"), std::string::npos) << form.text;
    EXPECT_NE(form.text.find("Perfekt"), std::string::npos);
    EXPECT_NE(form.text.find("Wszystkie"), std::string::npos);
    EXPECT_NE(form.text.find("Port szeregowy:"), std::string::npos);
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].kodurz, "  2");
    EXPECT_EQ(r[1].kodslo, "  2  7");
    EXPECT_EQ(r[1].opis, "Kasa Posnet");
    EXPECT_EQ(r[1].port, "1");
    // The character settings reach the branch's other Posnet register too.
    EXPECT_EQ(posnet(0).ret, 2);
    EXPECT_EQ(posnet(0).rodz_wybie, ":");
    const Posnet p = posnet(1);
    EXPECT_EQ(p.eprom, "prfkt");
    EXPECT_EQ(p.szybkosct, " 57600");
    EXPECT_EQ(p.portszuf, 1);
    EXPECT_EQ(p.timeout, 5000);
    EXPECT_EQ(p.maxnazwa, 15);
    EXPECT_EQ(p.maxnazopak, 15);
    EXPECT_EQ(p.szuflady, 1);
    EXPECT_EQ(p.ret, 2);
    EXPECT_EQ(p.rodz_wybie, ":");
}

// A LAN-linked Neo changed to an Ecr of the second generation falls back to the serial link and
// the fixed name lengths, keeping its address; a Perfekt changed to a Combo gets the later
// models' fields: name lengths, timeout and a LAN link.
TEST_F(Fisc3PosnetEditor, AChangeOfModelGroupLaysTheFormOutAgain) {
    printer("DF301");
    Device d;
    d.kodslo = "  2  7";
    d.opis = "Neo";
    d.eprom = "neo";
    d.szybkosc = "9600";
    add_device(d);
    Device perfekt = d;
    perfekt.kodurz = "  2";
    perfekt.opis = "Perfekt";
    perfekt.eprom = "";
    add_device(perfekt);
    ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
    {
        db::WorkArea& w = *db::areas().find("fisk_urz");
        db::AreaGuard sel(w.number());
        w.go_top();
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(w, "portszuf", Value(2.0));
        db::put_field(w, "naglowek", Value("10.1.2.3"));
        db::put_field(w, "stopka", Value("8080"));
        db::put_field(w, "maxnazwa", Value(30.0));
        db::_db_unlock(0);
    }
    db::_close_set("FISK_URZ");
    ScreenShot lan, serial, later;
    keys().key(term::K_ENTER).action(lan.take()).key(term::K_ENTER);
    std::string lengths;
    keys().key(term::K_LEFT).key(term::K_LEFT).action(serial.take()).action([&] {
        lengths = term::text_at(13, 29, 3) + "|" + term::text_at(13 + 1, 40, 3);
    });
    keys().key(term::K_CTRL_W);
    // The Perfekt: Right three times reaches the Combo.
    keys().key(term::K_DOWN).key(term::K_ENTER).key(term::K_ENTER);
    keys().key(term::K_RIGHT).key(term::K_RIGHT).key(term::K_RIGHT).action(later.take());
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_DOWN).type("20").key(term::K_ENTER);
    keys().key(term::K_ENTER).type("3000").key(term::K_ENTER).key(term::K_RIGHT);
    keys().type("10.0.0.5").key(term::K_ENTER).type("9100").key(term::K_CTRL_W);
    keys().key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(lan.text.find("IP kasy:"), std::string::npos) << lan.text;
    EXPECT_NE(lan.text.find("10.1.2.3"), std::string::npos);
    EXPECT_NE(lan.text.find(" 1000"), std::string::npos);  // a stored timeout of 0
    EXPECT_NE(serial.text.find("Ecr (II generacja)"), std::string::npos) << serial.text;
    EXPECT_NE(serial.text.find("Port szeregowy:"), std::string::npos);
    EXPECT_EQ(serial.text.find("IP kasy:"), std::string::npos);
    EXPECT_NE(later.text.find("Combo"), std::string::npos) << later.text;
    const Posnet ecr = posnet(0);
    EXPECT_EQ(ecr.eprom, "ecr");
    EXPECT_EQ(ecr.portszuf, 1);
    EXPECT_EQ(ecr.naglowek, "10.1.2.3");
    EXPECT_EQ(ecr.stopka, "8080");
    EXPECT_EQ(lengths, " 15| 15");  // (the Combo's save then gives the group its own)
    EXPECT_EQ(ecr.timeout, 1000);
    EXPECT_EQ(ecr.szybkosct, "  9600");
    const Posnet combo = posnet(1);
    EXPECT_EQ(combo.eprom, "combo");
    EXPECT_EQ(combo.maxnazwa, 20);
    EXPECT_EQ(combo.maxnazopak, 15);
    EXPECT_EQ(combo.timeout, 3000);
    EXPECT_EQ(combo.portszuf, 2);
    EXPECT_EQ(combo.naglowek, "10.0.0.5");
    EXPECT_EQ(combo.stopka, "9100");
}

// The printer keys of the register act on a device whose kind the dictionary marks as a
// fiscal printer only: on a register F7 and F8 do nothing, on the printer F8 opens the cash box.
TEST_F(Fisc3DeviceEditor, ThePrinterKeysActOnAPrinterOnly) {
    ASSERT_TRUE(db::_open_set("FISK_SLO", "S"));
    {
        db::WorkArea& w = *db::areas().find("fisk_slo");
        db::AreaGuard sel(w.number());
        w.go_top();  // the printer kind
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(w, "co", Value("D"));
        db::_db_unlock(0);
    }
    db::_close_set("FISK_SLO");
    add_device({});
    Device kasa;
    kasa.kodurz = "  2";
    kasa.kodslo = "  2  4";
    kasa.opis = "Kasa ALFA";
    add_device(kasa);
    printer("DF301");
    ScreenShot on_register, box;
    keys().key(term::K_DOWN).key(term::K_F7).key(term::K_F8).action(on_register.take());
    keys().key(term::K_UP).key(term::K_F8).action(box.take()).key('K').key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(on_register.text.find("kasetki"), std::string::npos) << on_register.text;
    EXPECT_NE(box.text.find("Wybierz działanie dla kasetki"), std::string::npos) << box.text;
}

// Del confirmed on a device deletes it and leaves the cursor on the next device of the list, on
// which Enter then opens the settings; the devices before it stay.
TEST_F(Fisc3DeviceEditor, DeletingADeviceLeavesTheCursorOnTheNextOne) {
    // The program works with deleted records hidden.
    struct Hidden {
        bool was = db::set_deleted(true);
        ~Hidden() { db::set_deleted(was); }
    } hidden;
    add_device({});
    for (const char* code : {"  2", "  3"}) {
        Device kasa;
        kasa.kodurz = code;
        kasa.kodslo = "  2  1";
        kasa.opis = std::string("Kasa") + platform::alltrim(code);
        add_device(kasa);
    }
    ScreenShot settings, asked;
    // Down to the second device, Del, and yes to "Czy skasowac` urza`dzenie ?".
    keys().key(term::K_DOWN).key(term::K_DEL).action(asked.take()).type("T");
    keys().key(term::K_ENTER).action(settings.take()).key(term::K_ESC);
    // The last device deleted: the cursor stays on the one that is last now, and no question
    // about a new device comes while the list holds one.
    ScreenShot last;
    keys().key(term::K_DEL).type("T").key(term::K_ENTER).action(last.take());
    keys().key(term::K_ESC).key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.text.find("Czy skasować urządzenie ?"), std::string::npos) << asked.text;
    EXPECT_NE(settings.text.find("Parametry PS2000"), std::string::npos) << settings.text;
    EXPECT_NE(settings.text.find("Kasa3"), std::string::npos) << settings.text;
    EXPECT_NE(last.text.find("Parametry DRUKARKA"), std::string::npos) << last.text;
    std::vector<std::string> left;
    for (const Row& r : rows()) left.push_back(r.kodurz + " " + r.opis);
    EXPECT_EQ(left, (std::vector<std::string>{"  1 Drukarka"}));
}

// Deleting a SYSTEM 600/ALFA register writes the link configuration file again from the
// registers left; deleting any other device leaves the file alone.
TEST_F(Fisc3DeviceEditor, DeletingASystem600RegisterRewritesTheLinkConfiguration) {
    struct Hidden {
        bool was = db::set_deleted(true);
        ~Hidden() { db::set_deleted(was); }
    } hidden;
    std::filesystem::create_directories(dir + "/FISK");
    const std::string konfig = dir + "/FISK/KONFIG.TXT";
    add_device({});
    for (auto [code, numer] : {std::pair{"  2", " 5"}, std::pair{"  3", " 6"}}) {
        Device kasa;
        kasa.kodurz = code;
        kasa.kodslo = "  2  4";
        kasa.numer = numer;
        kasa.eprom = "ALFA";
        kasa.opis = std::string("Alfa") + platform::alltrim(numer);
        add_device(kasa);
    }
    // The printer first: the file is not written.
    keys().key(term::K_DEL).type("T");
    // Then the first register, which is under the cursor now.
    keys().action([&] { EXPECT_FALSE(std::filesystem::exists(konfig)); });
    keys().key(term::K_DEL).type("T").key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::string> left;
    for (const Row& r : rows()) left.push_back(r.kodurz + " " + r.opis);
    EXPECT_EQ(left, (std::vector<std::string>{"  3 Alfa6"}));
    const auto lines = platform::fs::file2array(konfig);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("$6\t", 0), 0u) << lines[0];
}

// A device added with Ins is the one the cursor stands on when the list comes back.
TEST_F(Fisc3DeviceEditor, ADeviceAddedIsUnderTheCursor) {
    add_device({});
    ScreenShot settings;
    keys().key(term::K_INS).type("T");  // "Czy dopisac` nowe urza`dzenie ?"
    keys().key(term::K_DOWN).key(term::K_ENTER).type("Nowa").key(term::K_CTRL_W);
    keys().key(term::K_ENTER).action(settings.take()).key(term::K_ESC).key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(settings.text.find("Parametry PS2000"), std::string::npos) << settings.text;
    EXPECT_NE(settings.text.find("Nowa"), std::string::npos) << settings.text;
    std::vector<std::string> codes;
    for (const Row& r : rows()) codes.push_back(r.kodurz + " " + r.kodslo);
    EXPECT_EQ(codes, (std::vector<std::string>{"  1   1  1", "  2   2  1"}));
}

// The device picker: ten printers fill the list's rows 7 to 16 at the default place, Esc gives
// three blanks; with wybor the only register is offered in the list too; the caller's table
// keeps its order and stands on the device chosen.
TEST_F(Fisc3DeviceEditor, TheDevicePickerListsTheDevicesOfThePrefix) {
    for (int i = 1; i <= 10; ++i) {
        Device d;
        d.kodurz = platform::str(static_cast<double>(i), 3);
        d.opis = "Drukarka " + std::to_string(i);
        add_device(d);
    }
    Device kasa;
    kasa.kodurz = " 11";
    kasa.kodslo = "  2  4";
    kasa.opis = "Kasa ALFA";
    add_device(kasa);
    ScreenShot list, one;
    std::string title, first, last;
    keys().action(list.take()).action([&] {
        title = term::text_at(4, 30, 29);
        first = term::text_at(7, 32, 25);
        last = term::text_at(16, 32, 25);
    });
    keys().key(term::K_ESC);
    EXPECT_EQ(fiscal::prac_fisk(Value(), Value(), Value(), Value("  1")), "   ");
    EXPECT_NE(title.find("Pracujące urządzenia"), std::string::npos) << list.text;
    EXPECT_EQ(platform::alltrim(first), "Drukarka 1") << list.text;
    EXPECT_EQ(platform::alltrim(last), "Drukarka 10") << list.text;
    EXPECT_EQ(list.text.find("Kasa ALFA"), std::string::npos);

    ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
    db::WorkArea& w = *db::areas().find("fisk_urz");
    w.set_order(1);
    keys().action(one.take()).key(term::K_ENTER);
    EXPECT_EQ(fiscal::prac_fisk(Value(), Value(), Value(true), Value("  2")), " 11");
    EXPECT_NE(one.text.find("Kasa ALFA"), std::string::npos);
    EXPECT_EQ(w.order_number(), 1);
    EXPECT_EQ(db::field_text(w, "opis"), platform::padr("Kasa ALFA", 20));
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    EXPECT_EQ(fiscal::prac_fisk(Value(), Value(), Value(), Value("  1")), "  3");
    EXPECT_EQ(w.order_number(), 1);
    db::_close_set("FISK_URZ");
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

// The fiscal printer's form stands centred on the kind's name with every choice inside its
// frame: the NIP choice on its widest row too.
TEST_F(Fisc3DeviceEditor, ThePrinterFormKeepsItsChoicesInsideItsFrame) {
    printer("DF301");
    add_device({});
    ScreenShot screen;
    keys().key(term::K_INS).type("T");  // "Czy dopisac` nowe urza`dzenie ?"
    keys().key(term::K_ENTER).type("Druk").key(term::K_PGDN);
    keys().action(screen.take()).key(term::K_ESC).key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    std::istringstream lines(screen.text);
    bool seen = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Sposób wydruku NIP-u nabywcy:") == std::string::npos) continue;
        seen = true;
        // The outer window's two sides and the form's two, the form's right one after the
        // choice.
        size_t frames = 0;
        for (size_t at = line.find("║"); at != std::string::npos; at = line.find("║", at + 1))
            ++frames;
        EXPECT_EQ(frames, 4u) << line;
        EXPECT_LT(line.find("W stopce paragonu"), line.rfind("║", line.rfind("║") - 1)) << line;
    }
    EXPECT_TRUE(seen) << screen.text;
}

// A new printer saved without coming into the operating-system field keeps it not chosen (1),
// on the "DF301" screen and on the "FP600" form alike; coming into it and leaving it as shown
// stores the system it shows (2, " Windows 98/Me      ").
TEST_F(Fisc3DeviceEditor, TheOperatingSystemIsStoredOnlyOnceItsFieldIsVisited) {
    struct Case {
        const char* family;
        bool visit;
        double sysop;
    };
    for (const Case& c : {Case{"DF301", false, 1}, Case{"FP600", false, 1}, Case{"DF301", true, 2},
                          Case{"FP600", true, 2}}) {
        SCOPED_TRACE(std::string(c.family) + (c.visit ? " visited" : " not visited"));
        printer(c.family);
        keys().type("T").key(term::K_ENTER).type("Drukarka");
        if (c.visit)
            for (int i = 0; i < 6; ++i) keys().key(term::K_DOWN);
        keys().key(term::K_CTRL_W).key(term::K_ESC);
        fiscal::_ufkonfig();
        EXPECT_EQ(keys().pending(), 0u);
        const std::vector<Row> r = rows();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].sysop, c.sysop);
        change_device([](db::WorkArea& w) { w.delete_record(); });  // the next case's list empty
    }
}

// On an "FP600" system a printer stored with the version "MER30" (in its six-character field)
// opens on " MERA TE 3.0 " and a save without a change keeps "MER30"; "FP600" opens on its own.
TEST_F(Fisc3DeviceEditor, AnFp600PrinterOpensOnItsStoredVersion) {
    printer("FP600");
    Device d;
    d.eprom = "MER30";
    d.sysop = 3;
    add_device(d);
    ScreenShot screen;
    keys().key(term::K_ENTER).action(screen.take()).key(term::K_CTRL_W).key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(screen.text.find("MERA TE 3.0"), std::string::npos) << screen.text;
    EXPECT_EQ(screen.text.find("ELZAB FP600"), std::string::npos) << screen.text;
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].eprom, "MER30");
    EXPECT_EQ(r[0].sysop, 3);
}

// The "DF301" printer's warehouse (with PLU numbers unique across devices) must be one of the
// dictionary's: 999 is refused with the dictionary's message and the field is not left; Esc
// then writes nothing.
TEST_F(Fisc3DeviceEditor, AWarehouseOutsideTheDictionaryIsNotStored) {
    printer("DF301");
    platform::memvar::declare_public("p_unik_plu") = Value(true);
    add_device({});
    ScreenShot said;
    keys().key(term::K_ENTER).key(term::K_PGDN).type("999").key(term::K_CTRL_W);
    keys().action(said.take()).key(term::K_ENTER).key(term::K_ESC).key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(said.text.find("Nie ma magazynu nr 999"), std::string::npos) << said.text;
    ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
    db::WorkArea& w = *db::areas().find("fisk_urz");
    w.go_top();
    ASSERT_FALSE(w.eof());
    EXPECT_EQ(db::field_num(w, "magazyn"), 0);
    db::_close_set("FISK_URZ");
}

// A two-digit station or register number opens as it was stored and is written back as it
// was by a save that changed nothing, for the printer and every register kind that has one;
// the link configuration of a SYSTEM 600/ALFA register names that register.
TEST_F(Fisc3DeviceEditor, ATwoDigitNumberOpensAndIsSavedAsStored) {
    printer("DF301");
    std::filesystem::create_directories(dir + "/FISK");
    const std::string konfig = dir + "/FISK/KONFIG.TXT";
    add_device({});
    for (const char* kodslo :
         {"  1  1", "  2  1", "  2  2", "  2  3", "  2  4", "  2  5", "  2  6"}) {
        SCOPED_TRACE(kodslo);
        // As the editors store the number 12 typed in (two characters, the field three wide).
        change_device([kodslo](db::WorkArea& w) {
            db::put_field(w, "kodslo", Value(kodslo));
            db::put_field(w, "numer", Value("12"));
        });
        std::filesystem::remove(konfig);
        keys().key(term::K_ENTER).key(term::K_CTRL_W).key(term::K_ESC);
        fiscal::_ufkonfig();
        EXPECT_EQ(keys().pending(), 0u);
        const std::vector<Row> r = rows();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(platform::alltrim(r[0].numer), "12") << "[" << r[0].numer << "]";
        if (std::string(kodslo) == "  2  4") {
            const auto lines = platform::fs::file2array(konfig);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind("$12\t", 0), 0u) << lines[0];
        }
    }
}

// The "DF301" printer's way of printing the buyer's NIP: by the POSNET protocol is stored as
// nip_posnet, by the NOVITUS protocol as nip_novi, in the footer as neither.
TEST_F(Fisc3DeviceEditor, ThePrintersNipChoiceIsStoredAsItsFlag) {
    printer("DF301");
    add_device({});
    struct Case {
        int rights;  // presses of Right from the footer choice
        bool posnet, novi;
    };
    for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{3, false, false}}) {
        SCOPED_TRACE(c.rights);
        change_device([](db::WorkArea& w) {
            db::put_field(w, "nip_novi", Value(false));
            db::put_field(w, "nip_posnet", Value(false));
        });
        keys().key(term::K_ENTER).key(term::K_PGDN);
        for (int i = 0; i < c.rights; ++i) keys().key(term::K_RIGHT);
        keys().key(term::K_CTRL_W).key(term::K_ESC);
        fiscal::_ufkonfig();
        EXPECT_EQ(keys().pending(), 0u);
        ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
        db::WorkArea& w = *db::areas().find("fisk_urz");
        w.go_top();
        EXPECT_EQ(db::field_value(w, "nip_posnet").as_log(), c.posnet);
        EXPECT_EQ(db::field_value(w, "nip_novi").as_log(), c.novi);
        db::_close_set("FISK_URZ");
    }
}

}  // namespace

// A device deleted from the register leaves what was last sent to it (FISK_CEN) and its closed
// shifts (FISK_ZM) under its code: a device added afterwards takes a code none of them holds,
// so it is not taken for a register already programmed with the deleted one's goods.
TEST_F(Fisc3DeviceEditor, ANewDeviceNeverTakesTheCodeOfADeletedOnesRecords) {
    struct Case {
        const char* table;
        std::string held;  // the deleted device's code, with its rows left
        std::string want;
    };
    // The rows of the first case stay for the second.
    for (const Case& c : {Case{"FISK_CEN", "  2", "  3"}, Case{"FISK_ZM", "  4", "  5"}}) {
        SCOPED_TRACE(c.table + (" " + c.held));
        ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
        {
            db::WorkArea& w = *db::areas().find("fisk_urz");
            db::AreaGuard sel(w.number());
            ASSERT_TRUE(db::_file_lock());
            for (w.go_top(); !w.eof(); w.skip(1)) w.delete_record();
            w.table().flush_record();
            db::_db_unlock(0);
        }
        db::_close_set("FISK_URZ");
        struct Hidden {
            bool was = db::set_deleted(true);
            ~Hidden() { db::set_deleted(was); }
        } hidden;
        add_device({});
        suite::append_to_table(db::table_folder(c.table), c.table, [&](db::WorkArea& w) {
            suite::append(w);
            suite::put(w, "zaklad", Value("1"));
            suite::put(w, "kodurz", Value(c.held));
            if (std::string(c.table) == "FISK_CEN")
                suite::put(w, "plu", Value("7"));
            else
                suite::put(w, "zmiana", Value("     3"));
        });
        // Another branch's rows under a higher code do not count.
        suite::append_to_table(db::table_folder(c.table), c.table, [&](db::WorkArea& w) {
            suite::append(w);
            suite::put(w, "zaklad", Value("2"));
            suite::put(w, "kodurz", Value(" 20"));
        });
        keys().key(term::K_INS);
        add_through_register(2, "Nowa");
        std::vector<std::string> codes;
        for (const Row& r : rows()) codes.push_back(r.kodurz + " " + r.opis);
        EXPECT_EQ(codes, (std::vector<std::string>{"  1 Drukarka", c.want + " Nowa"}));
    }
}

// The PLU count of a DATECS and of a Posnet register takes no more digits than the table's
// field holds (six): a seventh digit typed is refused, as in any full number field, never put
// over the sixth, and the save writes the register whole instead of failing on a number too
// wide for its field half-way through a new record.
TEST_F(Fisc3DeviceEditor, APluCountTakesNoMoreDigitsThanItsFieldHolds) {
    printer("DF301");
    add_device({});
    struct Case {
        int kind_at, downs;
        std::string kodslo;
    };
    size_t devices = 1;
    for (const Case& c : {Case{7, 6, "  2  6"}, Case{8, 2, "  2  7"}}) {
        SCOPED_TRACE(c.kodslo);
        keys().key(term::K_INS).type("T");
        for (int i = 1; i < c.kind_at; ++i) keys().key(term::K_DOWN);
        keys().key(term::K_ENTER).type("Kasa PLU");
        for (int i = 0; i < c.downs; ++i) keys().key(term::K_DOWN);
        keys().type("1234567").key(term::K_CTRL_W);
        if (devices > 1) keys().key(term::K_ENTER);  // the warning of the first one's port
        keys().key(term::K_ESC);
        fiscal::_ufkonfig();
        EXPECT_EQ(keys().pending(), 0u);
        const std::vector<Row> all = rows();
        ASSERT_EQ(all.size(), ++devices);
        EXPECT_EQ(all.back().kodslo, c.kodslo);
        EXPECT_EQ(all.back().opis, "Kasa PLU");
        EXPECT_EQ(all.back().maxplu, 123456);
    }
}

// The drawer count of a fiscal printer, on the screen of a "DF301" printer and on the editor's
// own (an "FP600" printer), takes only the digits its stored field holds (one): a second digit
// is refused, never put over the first, and the save writes the printer whole instead of
// failing on a number too wide for its field.
TEST_F(Fisc3DeviceEditor, ADrawerCountTakesNoMoreDigitsThanItsFieldHolds) {
    for (const char* family : {"DF301", "FP600"}) {
        SCOPED_TRACE(family);
        printer(family);
        keys().type("T").key(term::K_ENTER).type("Drukarka");
        // The "DF301" screen shows the speed without a field: the cursor passes it.
        for (int i = std::string(family) == "DF301" ? 1 : 0; i < 4; ++i) keys().key(term::K_DOWN);
        keys().type("12").key(term::K_CTRL_W).key(term::K_ESC);
        fiscal::_ufkonfig();
        EXPECT_EQ(keys().pending(), 0u);
        ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
        db::WorkArea& w = *db::areas().find("fisk_urz");
        w.go_top();
        ASSERT_FALSE(w.eof());
        EXPECT_EQ(platform::alltrim(db::field_text(w, "opis")), "Drukarka");
        EXPECT_EQ(db::field_num(w, "szuflady"), 1);
        {
            db::AreaGuard sel(w.number());
            ASSERT_TRUE(db::_file_lock());
            w.delete_record();
            w.table().flush_record();
            db::_db_unlock(0);
        }
        db::_close_set("FISK_URZ");
    }
}

// The units screen of an ELZAB register (F3 on the register's list) left with Ctrl+W on a slot
// that holds its stored unit takes it without a new choice in the dictionary; saved with yes,
// without sending, the sixteen slots go back to stopka six characters each, in slot order, so
// that the units stay at their numbers.
TEST_F(Fisc3DeviceEditor, TheUnitsOfAnElzabRegisterAreSavedAtTheirSlots) {
    printer("DF301");
    for (auto [jm, nazwa] : {std::pair{"     2", "kg"}, std::pair{"     3", "l"}})
        suite::append_to_table(db::table_folder("JM"), "JM",
                               [jm = jm, nazwa = nazwa](db::WorkArea& w) {
                                   suite::append(w);
                                   suite::put(w, "jm", Value(jm));
                                   suite::put(w, "nazwa", Value(nazwa));
                               });
    Device alfa;
    alfa.kodslo = "  2  4";
    alfa.opis = "Alfa";
    alfa.eprom = "ALFA";
    const std::string units = "     2" + std::string(6, ' ') + "     3" + std::string(78, ' ');
    alfa.stopka = units;
    add_device(alfa);
    ScreenShot screen;
    keys().key(term::K_F3).action(screen.take()).key(term::K_CTRL_W);
    keys().type("T").type("N").key(term::K_ESC);
    fiscal::_ufkonfig();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(screen.text.find("Jednostki miary w kasie ELZAB"), std::string::npos) << screen.text;
    ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
    db::WorkArea& w = *db::areas().find("fisk_urz");
    w.go_top();
    const std::string stopka = db::field_text(w, "stopka");
    db::_close_set("FISK_URZ");
    EXPECT_EQ(stopka.substr(0, 96), units);
    EXPECT_EQ(fiscal::register_unit("     3", stopka), " 3");
}

// The "DF301" printer's error handling: yes (the default) is stored as 0, no as 1.
TEST_F(Fisc3DeviceEditor, ThePrinterErrorHandlingIsStoredAsItsCode) {
    printer("DF301");
    for (bool handled : {true, false}) {
        SCOPED_TRACE(handled);
        keys().type("T").key(term::K_ENTER).type("Drukarka");
        for (int i = 0; i < 6; ++i) keys().key(term::K_DOWN);
        if (!handled) keys().type(" ");
        keys().key(term::K_CTRL_W).key(term::K_ESC);
        fiscal::_ufkonfig();
        EXPECT_EQ(keys().pending(), 0u);
        ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
        db::WorkArea& w = *db::areas().find("fisk_urz");
        w.go_top();
        ASSERT_FALSE(w.eof());
        EXPECT_EQ(db::field_num(w, "t1"), handled ? 0 : 1);
        {
            db::AreaGuard sel(w.number());
            ASSERT_TRUE(db::_file_lock());
            w.delete_record();
            w.table().flush_record();
            db::_db_unlock(0);
        }
        db::_close_set("FISK_URZ");
    }
}

// The chip-card reader as a keyboard wedge: card NIPs recognised by shape, keys read ahead given
// back in order, card fields read into the record array or nothing, the register finding a
// customer by a card NIP, and the reader's parameter screen.
#include <gtest/gtest.h>

#include "platform/core/memfile.h"
#include "platform/core/records.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/folders.h"
#include "platform/suite/nip.h"
#include "platform/term/layout.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/statline.h"
#include "tests/customers/customer_fixture.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"

using namespace platform;

namespace {

using customers_test::CustomerTest;
using Reader = CustomerTest;

TEST(CardNip, ShapesOfTheDashedForm) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"123-456-78-90", true},  {"123-45-67-890", true},  {"1234-56-78-90", false},
                 {"123-456-7890-", false}, {"123-456-78-9A", false}, {"1234567890", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string t = c.text;
        EXPECT_EQ(customers::czy_to_nip(t), c.ok);
        if (c.ok) {
            EXPECT_EQ(t, "1234567890");
        }
    }
    EXPECT_EQ(customers::daj_kod("00950"), "00-950");
}

// The keys waiting in the queue, taken without waiting.
std::string queued() {
    std::string s;
    while (term::nextkey() != 0) s += static_cast<char>(term::inkey());
    return s;
}

TEST_F(Reader, ACardNipIsRecognisedAndTheKeyAfterItStays) {
    term::set_lastkey('1');
    keys().type("23-456-78-90").key(term::K_ENTER);
    Value nip;
    EXPECT_TRUE(customers::nip_z_czyt(nip));
    EXPECT_EQ(nip.str(), "1234567890");
    EXPECT_EQ(term::inkey(), term::K_ENTER);
}

TEST_F(Reader, TypingThatIsNoCardNipGoesBackInOrder) {
    term::set_lastkey('1');
    keys().type("23-456-78-9");  // twelve characters, then a pause
    Value nip;
    EXPECT_FALSE(customers::nip_z_czyt(nip));
    EXPECT_EQ(queued(), "23-456-78-9");
    // A key that is not a digit reads nothing ahead.
    term::set_lastkey('K');
    keys().type("OW");
    EXPECT_FALSE(customers::nip_z_czyt(nip));
    EXPECT_EQ(keys().pending(), 2u);
}

// Keys read ahead that form no card NIP come back as the same keys, function keys included.
TEST_F(Reader, FunctionKeysReadAheadComeBackAsTheSameKeys) {
    const std::vector<int> ahead = {'2', term::K_F2, term::K_F10, term::K_ALT_F4, 'x'};
    term::set_lastkey('1');
    for (int k : ahead) keys().key(k);
    Value nip;
    EXPECT_FALSE(customers::nip_z_czyt(nip));
    std::vector<int> back;
    while (term::nextkey() != 0) back.push_back(term::inkey());
    EXPECT_EQ(back, ahead);
    // Thirteen keys of a NIP's length with a function key among them: no NIP, all given back.
    const std::vector<int> thirteen = {'2', '3', '-', '4', '5', '6', term::K_F2,
                                       '7', '8', '-', '9', '0', '1'};
    term::set_lastkey('1');
    for (int k : thirteen) keys().key(k);
    EXPECT_FALSE(customers::nip_z_czyt(nip));
    back.clear();
    while (term::nextkey() != 0) back.push_back(term::inkey());
    EXPECT_EQ(back, thirteen);
}

class Card : public CustomerTest {
  protected:
    Value record() {
        Value gety = Value::array(0);
        for (const char* k :
             {"SKROT", "NAZWA", "ULICA", "NR_D", "KOD", "MIASTO", "NIP", "TEL", "REGON", "OSOBA"})
            gety.arr().push_back(Value::array({Value(k), Value(std::string(10, '.'))}));
        return gety;
    }
    void card(int until) {
        const char* values[] = {"KARTA", "Firma z karty", "Polna", "5",         "00950",    "Radom",
                                "PL123", "481234567",     "12345", "odrzucone", "Jan Nowak"};
        for (int i = 0; i < 11 && i < until; ++i) keys().type(values[i]).key(term::K_DOWN);
    }
};

TEST_F(Card, AllElevenFieldsReachTheRecord) {
    Value gety = record();
    card(11);
    EXPECT_TRUE(customers::czyt_karte(3, gety));
    EXPECT_EQ(a_daj_dana(gety, "NAZWA").str(), "Firma z karty");
    EXPECT_EQ(a_daj_dana(gety, "KOD").str(), "00950");
    EXPECT_EQ(a_daj_dana(gety, "OSOBA").str(), "Jan Nowak");
    EXPECT_EQ(a_daj_dana(gety, "REGON").str(), "12345");
    EXPECT_EQ(term::text_at(3, 9, 5), "KARTA");
}

// A function key pressed while a card field comes in has no character: it is no part of the
// field (no byte of its code reaches the record or the screen).
TEST_F(Card, AKeyWithoutACharacterIsNoPartOfAField) {
    Value gety = record();
    keys().type("KARTA").key(term::K_DOWN);
    keys().type("Firma").key(term::K_F2).type(" z karty").key(term::K_DOWN);
    for (const char* v :
         {"Polna", "5", "00950", "Radom", "PL123", "481234567", "12345", "odrzucone", "Jan Nowak"})
        keys().type(v).key(term::K_DOWN);
    EXPECT_TRUE(customers::czyt_karte(3, gety));
    EXPECT_EQ(a_daj_dana(gety, "NAZWA").str(), "Firma z karty");
    EXPECT_EQ(term::text_at(4, 9, 13), "Firma z karty");
}

TEST_F(Card, EscInTheSeventhFieldKeepsTheRecord) {
    Value gety = record();
    card(6);
    keys().type("PL1").key(term::K_ESC);
    EXPECT_FALSE(customers::czyt_karte(3, gety));
    EXPECT_EQ(a_daj_dana(gety, "NAZWA").str(), std::string(10, '.'));
    EXPECT_EQ(term::text_at(4, 9, 10), std::string(10, '.'));  // painted again
}

TEST_F(Reader, TheRegisterFindsACustomerByACardNip) {
    ASSERT_TRUE(fs::writefile("czytkart", ""));
    customer(1, "KOWAL", "Kowalski");
    customer({2, "PODATNIK", "Podatnik", true, "123-456-32-18", "", 0, 0});
    suite_test::ScreenShot found;
    keys().type("123-456-32-18").action(found.take()).key(term::K_ESC).key(term::K_ENTER);
    customers::spf1_kontr();
    Value skrot(""), kod("");
    EXPECT_TRUE(customers::f_spkontr("", skrot, kod));
    EXPECT_EQ(kod.str(), "     2");
    EXPECT_NE(found.text.find("Kontrahent został znaleziony !"), std::string::npos) << found.text;
}

TEST_F(Reader, TheParameterScreenSavesTheSettings) {
    memvar::declare_public("p_cz_tryb") = Value(3);
    memvar::declare_public("p_cz_ocz") = Value(0);
    suite_test::ScreenShot shot;
    keys().action(shot.take()).key(term::K_SPACE).key(term::K_CTRL_W);
    customers::par_czyt_kart();
    EXPECT_EQ(memvar::num("p_cz_tryb"), 2);
    EXPECT_NEAR(memvar::num("p_cz_ocz"), 0.1, 1e-9);
    EXPECT_NE(shot.text.find("Parametry obsługi czytnika kart"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Półautomatyczny"), std::string::npos);
    memvar::assign("p_cz_tryb", Value(1));
    const std::string file = fs::join(suite::config_folder_native(), "vorna" + memorxpf());
    ASSERT_TRUE(restore_memvars(file, false).ok());
    EXPECT_EQ(memvar::num("p_cz_tryb"), 2);
    // Esc saves nothing.
    keys().key(term::K_SPACE).key(term::K_ESC);
    customers::par_czyt_kart();
    EXPECT_EQ(memvar::num("p_cz_tryb"), 2);
}

}  // namespace

namespace {

using CardEditor = customers_test::CustomerTest;

TEST_F(CardEditor, SemiAutomaticAddTypesEveryField) {
    customer(41, "STARY", "Stary");
    keys().type("KARTA").keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    keys().type("Firma kartowa").key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dan_kon_kar(11, true, false));
    ASSERT_TRUE(find(42));
    EXPECT_EQ(text("skrot"), "KARTA");
    EXPECT_EQ(text("nazwa"), "Firma kartowa");
}

// A customer confirmed in the card editor as it stood, its postal code shown with its dash,
// is no change: nothing is written or archived and its exchange mark stays. A change archives
// the earlier version as it was stored (the postal code without the dash).
TEST_F(CardEditor, AConfirmedCustomerUnchangedIsNoChange) {
    go(add("KONTRAHE", {{"przeds", Value("0001")},
                        {"kontrahent", Value("     1")},
                        {"skrot", Value("KOWAL")},
                        {"nazwa", Value("Kowalski")},
                        {"dostawca", Value(" 1")},
                        {"grupa", Value("1")},
                        {"kod", Value("00950")},
                        {"miasto", Value("Warszawa")}}));
    open("ARCHDANE");
    go(1);
    keys().key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dan_kon_kar(11, false, false));
    EXPECT_EQ(text("kod"), "00950");
    EXPECT_EQ(field("kontrahe", "imp_status").num(), 0);
    EXPECT_EQ(area("archdane").table().record_count(), 0u);
    // The name changed: the archived version holds the postal code as it was stored.
    go(1);
    keys().key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER).type("Kowalski i syn");
    keys().key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dan_kon_kar(11, false, false));
    EXPECT_EQ(text("nazwa"), "Kowalski i syn");
    EXPECT_EQ(text("kod"), "00950");
    ASSERT_EQ(area("archdane").table().record_count(), 1u);
    area("archdane").go_to(1);
    const std::string dane = field("archdane", "dane").as_str();
    EXPECT_EQ(dane.find("00-950"), std::string::npos) << dane;
    EXPECT_NE(dane.find("00950"), std::string::npos) << dane;
}

// The NIP field leaves the "Regon:" label after it whole.
TEST_F(CardEditor, TheFieldsOfTheFormLeaveTheLabelsWhole) {
    term::layout::watch(true);
    keys().type("KARTA").keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    keys().type("Firma kartowa").key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dan_kon_kar(11, true, false));
    EXPECT_EQ(term::layout::take_overlaps(), std::vector<std::string>{});
    term::layout::watch(false);
}

// Fields as wide as the data folder's scroll within their room on the form: the labels after
// them and the window's right side stay whole, and the stored values stay whole too.
TEST_F(CardEditor, WideFieldsScrollWithinTheirRoom) {
    const std::string miasto(30, 'M'), ulica(40, 'U'), skrytka(10, 'S'), fax(20, 'F'),
        uwagi(80, 'W'), poczta(30, 'P');
    go(add("KONTRAHE", {{"przeds", Value("0001")},
                        {"kontrahent", Value("     1")},
                        {"skrot", Value("KOWAL")},
                        {"nazwa", Value("Kowalski")},
                        {"dostawca", Value(" 1")},
                        {"grupa", Value("1")},
                        {"miasto", Value(miasto)},
                        {"ulica", Value(ulica)},
                        {"poczta", Value(poczta)},
                        {"skrytka", Value(skrytka)},
                        {"fax", Value(fax)},
                        {"uwagi", Value(uwagi)}}));
    std::string frame, tel, nr_domu, telex, numer, upust, fax_end;
    keys().action([&] {
        frame = term::text_at(10, 78, 1);
        tel = term::text_at(13, 53, 4);
        nr_domu = term::text_at(14, 40, 8);
        upust = term::text_at(17, 40, 6);
        telex = term::text_at(18, 18, 6);
        fax_end = term::text_at(18, 78, 1);
        numer = term::text_at(20, 41, 6);
    });
    keys().key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dan_kon_kar(11, false, false));
    EXPECT_NE(frame, " ");
    EXPECT_EQ(tel, "Tel:");
    EXPECT_EQ(nr_domu, "Nr domu:");
    EXPECT_EQ(upust, "Upust:");
    EXPECT_EQ(telex, "Telex:");
    EXPECT_EQ(fax_end, frame);
    EXPECT_EQ(numer, "Numer:");
    EXPECT_EQ(text("miasto"), miasto);
    EXPECT_EQ(text("ulica"), ulica);
    EXPECT_EQ(text("poczta"), poczta);
    EXPECT_EQ(text("skrytka"), skrytka);
    EXPECT_EQ(text("fax"), fax);
    EXPECT_EQ(text("uwagi"), uwagi);
}

// A card field wider than its room on the form is echoed only up to the room; it reaches the
// record whole.
TEST_F(CardEditor, ACardReadEchoesWithinTheRoomOfEachField) {
    go(add("KONTRAHE", {{"przeds", Value("0001")},
                        {"kontrahent", Value("     1")},
                        {"skrot", Value("KOWAL")},
                        {"nazwa", Value("Kowalski")},
                        {"dostawca", Value(" 1")},
                        {"grupa", Value("1")},
                        {"miasto", Value(std::string(30, 'M'))},
                        {"ulica", Value(std::string(40, 'U'))}}));
    const std::string town(30, 'T'), street(40, 'S');
    const char* values[] = {
        "KARTA", "Firma z karty", street.c_str(), "5", "00-950", town.c_str(), "", "481234567", "",
        "x",     "Jan Nowak"};
    std::string tel, nr_domu;
    keys().key(term::K_ALT_F4);
    for (const char* v : values) keys().type(v).key(term::K_DOWN);
    keys().action([&] {
        tel = term::text_at(13, 52, 5);
        nr_domu = term::text_at(14, 39, 9);
    });
    keys().key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dan_kon_kar(11, false, true));
    EXPECT_EQ(tel, " Tel:");
    EXPECT_EQ(nr_domu, " Nr domu:");
    EXPECT_EQ(text("miasto"), town);
    EXPECT_EQ(text("ulica"), street);
}

// The form takes no more of a short name and a name than the customer table keeps: what the
// operator sees in the field when confirming is what is stored (10 and 70 characters here).
TEST_F(CardEditor, TypedNamesAreNoLongerThanTheTableKeeps) {
    const std::string skrot = "KARTOWA-FIRMA-XY", nazwa(75, 'N');
    std::string skrot_shown, nazwa_shown;
    keys().type(skrot).action([&] { skrot_shown = rtrim(tk::getactive()->buffer()); });
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    keys().type(nazwa).action([&] { nazwa_shown = rtrim(tk::getactive()->buffer()); });
    keys().key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dan_kon_kar(11, true, false));
    ASSERT_TRUE(find(1));
    EXPECT_EQ(text("skrot"), skrot_shown);
    EXPECT_EQ(text("nazwa"), nazwa_shown);
    EXPECT_EQ(text("nazwa").size(), 70u);
}

// A card name longer than the name field keeps its whole text as the customer's full name.
TEST_F(CardEditor, ACardNameLongerThanTheFieldIsKeptWholeAsTheFullName) {
    const std::string nazwa = std::string(60, 'A') + " " + std::string(20, 'B');
    const char* values[] = {"KARTA", nazwa.c_str(), "Polna", "5",         "00-950",   "Radom",
                            "",      "481234567",   "",      "odrzucone", "Jan Nowak"};
    for (const char* v : values) keys().type(v).key(term::K_DOWN);
    keys().key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dan_kon_kar(11, true, true));
    ASSERT_TRUE(find(1));
    EXPECT_EQ(text("nazwa"), nazwa.substr(0, 70));
    EXPECT_EQ(text("nazwapelna"), nazwa);
}

TEST_F(CardEditor, AutomaticAddReadsTheCardFirst) {
    const char* values[] = {"KARTA", "Firma z karty", "Polna", "5",         "00-950",   "Radom",
                            "",      "481234567",     "",      "odrzucone", "Jan Nowak"};
    for (const char* v : values) keys().type(v).key(term::K_DOWN);
    keys().key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dan_kon_kar(11, true, true));
    ASSERT_TRUE(find(1));
    EXPECT_EQ(text("nazwa"), "Firma z karty");
    EXPECT_EQ(text("kod"), "00950");
    EXPECT_EQ(text("miasto"), "Radom");
    EXPECT_EQ(text("osoba"), "Jan Nowak");
    EXPECT_EQ(text("tel"), "481234567");
}

// A lock the operator gives up (the record's for a change, the table's for an addition) ends
// the editor with false and writes nothing; the keys after it are not the form's.
TEST_F(CardEditor, ALockGivenUpEndsTheEditorWithoutWriting) {
    zel_test::ShortLockWait short_wait;  // the other station holds on throughout
    const uint32_t kowal = customer(4, "KOWAL", "Kowalski");
    for (const bool nowy : {false, true}) {
        SCOPED_TRACE(nowy ? "addition" : "change");
        go(kowal);
        std::optional<zel_test::StationHoldingTable> other;
        other.emplace(area("kontrahe").table().path());
        ASSERT_TRUE(other->locked());
        // Semi-automatic: the short name, then the name three fields on.
        keys().type("KARTA").keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
        keys().key(term::K_CTRL_Y).type("Firma kartowa").key(term::K_CTRL_W);
        // No to trying the lock again; a confirmation after the other station let go.
        keys().key('N').action([&] { other.reset(); }).key(term::K_CTRL_W);
        EXPECT_FALSE(customers::dan_kon_kar(11, nowy, false));
        EXPECT_EQ(keys().pending(), 2u);  // the release and the confirmation
        while (keys().pending() > 0) term::inkey(0.1);
        other.reset();
        EXPECT_EQ(count(), 1u);
        go(kowal);
        EXPECT_EQ(text("skrot"), "KOWAL");
        EXPECT_EQ(text("nazwa"), "Kowalski");
    }
}

TEST_F(CardEditor, ARegonWithOtherThanDigitsIsRefused) {
    suite_test::ScreenShot message;
    keys().type("KARTA").keys({term::K_ENTER, term::K_ENTER}).type("12-345").key(term::K_ENTER);
    keys().type("Firma").key(term::K_CTRL_W).action(message.take()).key(term::K_ESC);
    keys().key(term::K_ESC);
    EXPECT_FALSE(customers::dan_kon_kar(11, true, false));
    EXPECT_NE(message.text.find("Regon powinien zawierać same cyfry !"), std::string::npos)
        << message.text;
    EXPECT_EQ(count(), 0u);
}

// The four lines of the automatic mode's key help: those that fit below the form's window
// (rows 9 to 21 from the list's row 11) stand on the rows above the key-help line, the rest
// share the key-help line a page at a time; the form's bottom frame stays whole.
TEST_F(CardEditor, AutomaticModeShowsEachOfItsFourHelpLines) {
    go(customer(3, "KOWAL", "Kowalski"));
    const std::string below = term::text_at(term::maxrow() - 2, 0, 80);
    std::string frame, upper, lower;
    std::vector<std::string> pages;
    keys().action([&] {
        frame = term::text_at(21, 2, 76);
        upper = term::text_at(22, 0, 80);
        lower = term::text_at(23, 0, 80);
        pages = tk::statline_pages();
    });
    keys().key(term::K_ESC);
    EXPECT_FALSE(customers::dan_kon_kar(11, false, true));
    EXPECT_EQ(frame.find_first_not_of("═─"), std::string::npos) << frame;
    EXPECT_NE(frame.find_first_of("═─"), std::string::npos) << frame;
    EXPECT_EQ(rtrim(upper), "Ctrl+F1-Informacja,F2-NIP/Banki,F8-Stały/Jednokrotny,");
    EXPECT_EQ(rtrim(lower), "F4-Dodatkowe dane kontrahenta,");
    EXPECT_EQ(pages, (std::vector<std::string>{
                         "Alt+F4-Czytanie danych z czytnika kart chipowych KORDEMA",
                         "F3-Pl`atnik VAT,Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja"}));
    EXPECT_EQ(term::text_at(term::maxrow() - 2, 0, 80), below);  // what the lines covered
}

TEST_F(CardEditor, AutomaticChangeKeepsTheCardFieldsOutOfTheForm) {
    go(customer(3, "KOWAL", "Kowalski"));
    // The first field of the form is the flat number.
    keys().type("12").key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dan_kon_kar(11, false, true));
    EXPECT_EQ(text("nr_m"), "12");
    EXPECT_EQ(text("skrot"), "KOWAL");
}

}  // namespace

// The services the sales-document choice reaches by name: the number entry, the corrections
// check, the picker list, the document chain, the fiscal and e-invoice guards, the driver entry,
// and the discounts of sales lines.
#include <filesystem>
#include <fstream>
#include <vector>

#include "documents/doc_kinds.h"
#include "documents_fixture.h"
#include "fiscal/fiscal_check.h"
#include "goods/discounts.h"
#include "platform/core/strings.h"
#include "platform/db/table.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/suite/schema.h"
#include "print/corrections_check.h"
#include "print/number_entry.h"
#include "sales/document_chain.h"
#include "tax/edit_guard.h"

using namespace platform;
using namespace docs_testing;

namespace {

class EditServices : public DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        ASSERT_TRUE(db::_open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()));
    }
    uint32_t header(const char* kind, const std::string& odn, const std::string& nr,
                    std::initializer_list<std::pair<const char*, Value>> more = {}) {
        uint32_t rec = add("naglowek", {{"przeds", Value("0001")},
                                        {"zaklad", Value("1")},
                                        {"odnosnik", Value(padl(odn, 6))},
                                        {"dokument", Value(kind)},
                                        {"nr_dowodu", Value(nr)},
                                        {"data_dok", Value(make_date(2024, 3, 10))},
                                        {"aktualny", Value(true)}});
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        if (!n.table().lock_record(rec)) throw std::runtime_error("record lock refused");
        for (const auto& [name, value] : more) n.put(n.field_index(name), value);
        n.table().unlock_record(rec);
        return rec;
    }
    // The reference text of a header as chains keep it in their descriptions.
    static std::string ref(const char* kind, const char* nr) {
        return std::string(kind) + " " + padr(nr, 50) + " " + dtoc(make_date(2024, 3, 10));
    }
    std::string shot_after(std::function<void()> run, std::vector<int> keys_after) {
        ScreenShot s;
        keys().action(s.take());
        for (int k : keys_after) keys().key(k);
        run();
        return s.text;
    }
};

TEST_F(EditServices, CorrectionsAlreadyIssued) {
    const uint32_t doc = header("Fa ", "1", "FV 1/03/2024");
    for (int i = 0; i < 11; ++i)
        header("Fk ", std::to_string(10 + i), "FK " + std::to_string(i + 1) + "/03/2024",
               {{"dok_obcego", Value("   ")}, {"nr_obcego", Value(padl("1", 15))}});
    header("Fk ", "40", "FK 40/03/2024",  // a correction of another document
           {{"dok_obcego", Value("   ")}, {"nr_obcego", Value(padl("2", 15))}});
    db::WorkArea& n = area("naglowek");
    n.set_order(2);
    struct {
        double sp_dbl_kor;
        int answer;  // 0: no question or message expected
        bool result;
        bool byl;
    } cases[] = {{1, 0, true, false},
                 {2, 'N', false, false},
                 {2, 'T', true, true},
                 {3, term::K_ENTER, false, false}};
    for (const auto& c : cases) {
        memvar::declare_public("sp_dbl_kor") = Value(c.sp_dbl_kor);
        n.go_to(doc);
        Value byl(true);
        ScreenShot s;
        if (c.answer) keys().action(s.take()).key(c.answer);
        EXPECT_EQ(print::spr_dok_kor(Value(false), &byl), c.result) << c.sp_dbl_kor;
        EXPECT_EQ(byl.log(), c.byl) << c.sp_dbl_kor;
        EXPECT_EQ(n.recno(), doc);
        EXPECT_EQ(n.order_number(), 2);
        if (c.sp_dbl_kor == 3) {
            // The corrections the window holds (each number wraps onto a second line), then
            // "..." in place of the rest, and the refusal inside the window's frame.
            EXPECT_NE(s.text.find("FK 8/03/2024"), std::string::npos) << s.text;
            EXPECT_EQ(s.text.find("FK 10/03/2024"), std::string::npos);
            EXPECT_NE(s.text.find("..."), std::string::npos);
            EXPECT_NE(s.text.find("Ponowne wystawienie korekty niemożliwe!"), std::string::npos);
            EXPECT_EQ(s.text.find("FK 40/03/2024"), std::string::npos);
        }
    }
    EXPECT_EQ(keys().pending(), 0u);
}

// The refusal lists every correction up to ten; from the eleventh on it lists the first nine
// and "..." in place of the rest.
TEST_F(EditServices, TheRefusalListsTenCorrectionsAtMost) {
    memvar::declare_public("sp_dbl_kor") = Value(3);
    // A screen tall enough for the whole message, each document line wrapping onto a second.
    term::install_virtual(50, 80);
    db::WorkArea& n = area("naglowek");
    struct {
        const char* odn;
        const char* kind;  // of the corrections' numbers
        int issued;
        int listed;
    } cases[] = {{"1", "KA", 10, 10}, {"2", "KB", 11, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.issued);
        const uint32_t doc = header("Fa ", c.odn, std::string("FV ") + c.odn + "/03/2024");
        for (int i = 1; i <= c.issued; ++i)
            header("Fk ", c.kind + std::to_string(i), std::string(c.kind) + " " +
                   std::to_string(i) + "/2024",
                   {{"dok_obcego", Value("   ")}, {"nr_obcego", Value(padl(c.odn, 15))}});
        n.go_to(doc);
        ScreenShot s;
        keys().action(s.take()).key(term::K_ENTER);
        Value byl(true);
        EXPECT_FALSE(print::spr_dok_kor(Value(false), &byl));
        EXPECT_FALSE(byl.log());
        for (int i = 1; i <= c.issued; ++i) {
            const std::string nr = std::string(c.kind) + " " + std::to_string(i) + "/2024";
            EXPECT_EQ(s.text.find(nr) != std::string::npos, i <= c.listed) << nr << "\n" << s.text;
        }
        EXPECT_EQ(s.text.find("...") != std::string::npos, c.issued > 10) << s.text;
        EXPECT_NE(s.text.find("Ponowne wystawienie korekty niemożliwe!"), std::string::npos)
            << s.text;
    }
    EXPECT_EQ(keys().pending(), 0u);
    term::install_virtual();
}

TEST_F(EditServices, NumberCheckAndColumnFitting) {
    const uint32_t a = header("Fa ", "1", "FV 12/03/2024");
    header("Fa ", "2", "FV 1/03/2024");
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    n.go_to(a);
    memvar::declare_public("_dokument") = Value("Fa ");
    // The whole stored number finds its header; its beginning names no document.
    EXPECT_TRUE(print::ok_numerek("Fa ", "FV 1/03/2024"));
    EXPECT_EQ(n.order_number(), 1);
    EXPECT_EQ(n.get(n.field_index("odnosnik")).str(), "     2");
    n.go_to(a);
    ScreenShot prefix;
    keys().action(prefix.take()).key(term::K_ENTER);
    EXPECT_FALSE(print::ok_numerek("Fa ", "FV 1"));
    EXPECT_NE(prefix.text.find("o takim numerze"), std::string::npos);
    EXPECT_EQ(n.recno(), a);
    n.go_to(a);
    std::string shot =
        shot_after([&] { EXPECT_FALSE(print::ok_numerek("Fa ", "FV 7/")); }, {term::K_ENTER});
    EXPECT_NE(shot.find("Nie ma dokumentu Fa  o takim numerze !"), std::string::npos);
    EXPECT_EQ(n.recno(), a);
    EXPECT_EQ(n.order_number(), 1);

    struct {
        double rows;
        std::string number, fitted;
    } fits[] = {{25, std::string(25, 'x'), std::string(25, 'x')},
                {25, std::string(26, 'x'), std::string(22, 'x') + "..."},
                {90, "  12 ", padr("12", 35)},
                {120, std::string(60, 'y'), std::string(47, 'y') + "..."},
                {25, "", std::string(25, ' ')}};
    for (const auto& f : fits) {
        memvar::declare_public("_DefRows") = Value(f.rows);
        EXPECT_EQ(print::nr_dow_dopas(f.number), f.fitted) << f.rows << " " << f.number;
    }
    EXPECT_EQ(platform::suite::szabl_zloz("FV ****/@@/!!!!", 7, "", make_date(2024, 2, 1)),
              "FV 7/02/2024");
}

TEST_F(EditServices, NumberEntryUsesTheMonthOfThePeriodAndRepeatsUntilFound) {
    header("Fa ", "1", "FV 3/02/2024");
    memvar::PrivateScope scope;
    scope.declare("_dokument", Value("Fa "));
    Value& nr = scope.declare("_nr_dow", Value(""));
    const int area_before = db::areas().current_area();
    ScreenShot refused;
    // Asked for at column 39, the window is moved left so that its right frame is on screen.
    std::string corners;
    keys().action([&] {
        corners = term::text_at(14, term::maxcol(), 1) + term::text_at(17, term::maxcol(), 1);
    });
    keys().type("3").key(term::K_ENTER);  // 3/03/2024 does not exist...
    keys().action(refused.take()).key(term::K_ENTER);
    keys().key(term::K_HOME).type("3").key(term::K_ENTER);  // ... nor does it the second time
    keys().key(term::K_ENTER).key(term::K_ESC);
    EXPECT_FALSE(print::wpis_nr(14, 39, Value(make_date(2024, 3, 10)), Value("202403"), Value(),
                                Value("M")));
    EXPECT_NE(refused.text.find("o takim numerze"), std::string::npos);
    EXPECT_TRUE(corners == "╗╝" || corners == "┐┘") << corners;
    EXPECT_EQ(db::areas().current_area(), area_before);
    keys().type("3").key(term::K_ENTER);
    EXPECT_TRUE(print::wpis_nr(14, 39, Value(make_date(2024, 3, 10)), Value("202402"), Value(),
                               Value("M")));
    EXPECT_EQ(nr.num(), 3);
    db::WorkArea& n = area("naglowek");
    EXPECT_EQ(n.get(n.field_index("nr_dowodu")).str(), padr("FV 3/02/2024", 50));
}

// A kind whose number ends with the sequence number ("FV/2024/12"): the number typed is the
// document's whole number, not the beginning of another one. Typed 1 where only 12 is stored,
// the entry refuses it and asks again; typed 12, it stands on that document.
TEST_F(EditServices, NumberEntryFindsTheWholeNumberTypedNotALongerOne) {
    {
        db::WorkArea& d = area("dokument");
        db::AreaGuard g(d.number());
        d.set_order(1);
        ASSERT_TRUE(d.seek(Value("00011Fa ")));
        ASSERT_TRUE(d.table().lock_record(d.recno()));
        d.put(d.field_index("szablon"), Value("FV/!!!!/****"));
        d.table().unlock_record(d.recno());
    }
    const uint32_t twelve = header("Fa ", "1", "FV/2024/12");
    header("Pa ", "2", "PA/2024/1");
    memvar::PrivateScope scope;
    scope.declare("_dokument", Value("Fa "));
    Value& nr = scope.declare("_nr_dow", Value(""));
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    n.go_bottom();
    const uint32_t before = n.recno();
    ScreenShot refused;
    keys().type("1").key(term::K_ENTER);  // FV/2024/1 does not exist
    keys().action(refused.take()).key(term::K_ENTER);
    keys().key(term::K_ESC);
    EXPECT_FALSE(
        print::wpis_nr(14, 39, Value(make_date(2024, 3, 10)), Value(), Value(), Value("D")));
    EXPECT_NE(refused.text.find("Nie ma dokumentu Fa  o takim numerze !"), std::string::npos)
        << refused.text;
    EXPECT_EQ(n.recno(), before);
    EXPECT_FALSE(print::ok_numerek("Fa ", "FV/2024/1"));
    keys().key(term::K_HOME).type("12").key(term::K_ENTER);
    EXPECT_TRUE(
        print::wpis_nr(14, 39, Value(make_date(2024, 3, 10)), Value(), Value(), Value("D")));
    EXPECT_EQ(n.recno(), twelve);
    EXPECT_EQ(nr.num(), 12);
}

TEST_F(EditServices, PickerListOfAKindAndMonth) {
    header("Fa ", "1", "FV 1/03/2024");
    header("Fa ", "2", "FV 2/03/2024", {{"aktualny", Value(false)}});
    header("Fa ", "3", "FV 3/03/2024", {{"odn_poprz", Value("    -1")}});
    header("Pa ", "4", "PA 1/03/2024");
    memvar::PrivateScope scope;
    scope.declare("_dokument", Value("Fa "));
    scope.declare("tekst_1", Value("M"));
    scope.declare("okres", Value("202403"));
    Value& nr = scope.declare("_nr_dow", Value(""));
    ScreenShot list;
    keys().action(list.take()).key(term::K_ENTER);
    expr::Args a;
    for (Value v :
         {Value(true), Value(true), Value(), Value(), Value(), Value(), Value(true), Value(1)})
        a.push(v);
    EXPECT_TRUE(expr::call("SPR_NR", a).as_log());
    EXPECT_NE(list.text.find("FV 1/03/2024"), std::string::npos);
    EXPECT_EQ(list.text.find("FV 2/03/2024"), std::string::npos);  // not current
    EXPECT_EQ(list.text.find("FV 3/03/2024"), std::string::npos);  // an advance invoice
    EXPECT_EQ(list.text.find("PA 1/03/2024"), std::string::npos);  // another kind
    EXPECT_EQ(nr.str(), padr("FV 1/03/2024", 50));
    memvar::assign("okres", Value("202404"));
    ScreenShot empty;
    keys().action(empty.take()).key(term::K_ENTER);
    EXPECT_FALSE(expr::call("SPR_NR", a).as_log());
    EXPECT_NE(empty.text.find("Brak dokumentów Fa  w podanym okresie!"), std::string::npos);
}

TEST_F(EditServices, ChainsOfPrimaryAndSecondaryDocuments) {
    // An ordinary invoice: its own reference, no list, counted as a register kind.
    header("Fa ", "1", "FV 1/03/2024");
    Value list, paragon(false), ile(0), count(0);
    EXPECT_EQ(sales::dajodnpierw(Value("     1"), &list, &paragon, &ile, &count), "     1");
    EXPECT_TRUE(list.arr().empty());
    EXPECT_EQ(ile.num(), 0);
    EXPECT_EQ(count.num(), 1);

    // A secondary invoice of one receipt, started from the invoice.
    header("Pa ", "2", "PA 1/03/2024",
           {{"wtorny", Value(2)},
            {"opis", Value::memo(ref("Fa ", "FV 2/03/2024"))},
            {"wartosc", Value(100.0)},
            {"kw_podatku", Value(23.0)}});
    header("Fa ", "3", "FV 2/03/2024",
           {{"wtorny", Value(1)}, {"opis", Value::memo(ref("Pa ", "PA 1/03/2024"))}});
    db::WorkArea& n = area("naglowek");
    n.set_order(1);
    n.set_filter("dokument == 'Fa '");
    EXPECT_EQ(sales::dajodnpierw(Value("     3"), &list, &paragon, &ile, &count), "     2");
    ASSERT_EQ(list.arr().size(), 2u);
    EXPECT_EQ(list.at(1).at(1).str(), "     2");
    EXPECT_EQ(list.at(1).at(4).num(), 4);  // a primary among several
    EXPECT_EQ(list.at(1).at(6).num(), 2);
    EXPECT_EQ(list.at(1).at(7).num(), 123);
    EXPECT_EQ(list.at(2).at(4).num(), 3);
    EXPECT_EQ(list.at(2).at(6).num(), 0);
    EXPECT_EQ(count.num(), 1);
    EXPECT_FALSE(paragon.log());
    EXPECT_EQ(ile.num(), 2);
    EXPECT_EQ(n.filter_text(), "dokument == 'Fa '");  // the caller's filter is back
    EXPECT_EQ(n.order_number(), 1);
    n.set_filter("");

    // Two secondary documents naming each other as primary: the climb ends with a message.
    header("Fa ", "5", "FV 5/03/2024",
           {{"wtorny", Value(1)}, {"opis", Value::memo(ref("Fa ", "FV 6/03/2024"))}});
    header("Fa ", "6", "FV 6/03/2024",
           {{"wtorny", Value(1)}, {"opis", Value::memo(ref("Fa ", "FV 5/03/2024"))}});
    std::string shot = shot_after(
        [&] { EXPECT_EQ(sales::dajodnpierw(Value("     5"), &list, &paragon, &ile, &count), ""); },
        {term::K_ENTER});
    EXPECT_NE(shot.find("Nie znaleziono w bazie dokumentu pierwotnego."), std::string::npos);
    EXPECT_TRUE(list.arr().empty());
    EXPECT_EQ(count.num(), 0);

    // A missing reference.
    shot = shot_after([&] { EXPECT_EQ(sales::dajodnpierw(Value("   999"), &list), ""); },
                      {term::K_ENTER});
    EXPECT_NE(shot.find("Brak w bazie NAGLOWEK.dbf dokumentu o odnośniku:    999 !"),
              std::string::npos);
}

TEST_F(EditServices, FiscalWorkCheck) {
    struct {
        bool sp_ceny;
        Value klucz;
        bool result;
        const char* text;
    } cases[] = {{true, Value("  1"), false, "System musi działać z historią cen !"},
                 {false, Value(), true, ""},
                 {false, Value(""), false, "żadnych urządzeń fiskalnych !"},
                 {false, Value("  1"), false, "żadnych drukarek fiskalnych !"},
                 {false, Value("  2"), false, "żadnych kas fiskalnych !"}};
    for (const auto& c : cases) {
        memvar::declare_public("sp_ceny") = Value(c.sp_ceny);
        ScreenShot s;
        if (*c.text) keys().action(s.take()).key(term::K_ENTER);
        EXPECT_EQ(fiscal::ok_fiskal(Value(0), c.klucz), c.result) << c.text;
        if (*c.text) {
            EXPECT_NE(s.text.find(c.text), std::string::npos) << c.text;
        }
    }
    EXPECT_EQ(keys().pending(), 0u);
}

class KsefGuard : public EditServices {
  protected:
    void SetUp() override {
        EditServices::SetUp();
        ksef = db::przeds_path();
        ksef = (std::filesystem::path(ksef) / "KSEF_XML").string();
        std::filesystem::create_directories(std::filesystem::path(ksef) / "EKSPORT" / "PRZETW");
        std::filesystem::create_directories(std::filesystem::path(ksef) / "EKSPORT" / "SYNCHR");
        suite::create_table(ksef, *suite::find_schema("DOKI_EXP"), [](db::WorkArea& w) {
            for (double odn : {41.0, 42.0}) {
                suite::append(w);
                suite::put(w, "odnosnik", Value(odn, 6, 0));
                suite::put(w, "nr_ksef", Value(odn == 41 ? "SENT-41" : ""));
            }
        });
    }
    std::string file(const char* folder, const char* name) {
        return (std::filesystem::path(ksef) / "EKSPORT" / folder / name).string();
    }
    void touch(const std::string& path) { std::ofstream(path) << "<Faktura/>"; }
    int rows_left() {
        EXPECT_TRUE(db::_open_local(ksef, "DOKI_EXP.dbf", "DOKI_EXP", "S"));
        db::WorkArea& q = area("doki_exp");
        int rows = 0;
        for (q.go_top(); !q.eof(); q.skip(1))
            if (!q.table().deleted()) ++rows;
        db::_close_local("DOKI_EXP");
        return rows;
    }
    std::string ksef;
};

TEST_F(KsefGuard, WaitingFileIsTakenBackSentOrBusyOnesAreRefused) {
    header("Fa ", "42", "FV 42/03/2024", {{"plik_ksef", Value("FV42.xml")}});
    touch(file("PRZETW", "FV42.xml"));
    EXPECT_TRUE(tax::ok_ed_ksef());
    EXPECT_FALSE(std::filesystem::exists(file("PRZETW", "FV42.xml")));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ksef) / "INFO_DEL.exp"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ksef) / "BLOK_DOK.exp"));
    EXPECT_EQ(rows_left(), 1);

    // Sent already: refused, the file stays and the lock marker is gone again.
    header("Fa ", "41", "FV 41/03/2024", {{"plik_ksef", Value("FV41.xml")}});
    touch(file("PRZETW", "FV41.xml"));
    std::string shot = shot_after([&] { EXPECT_FALSE(tax::ok_ed_ksef()); }, {term::K_ENTER});
    EXPECT_NE(shot.find("Wybrany dokument został przesłany do KSeF."), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(file("PRZETW", "FV41.xml")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ksef) / "BLOK_DOK.exp"));

    // Being sent: the sender's marker exists.
    std::ofstream(std::filesystem::path(ksef) / "BLOK_DOK.exp") << "x";
    shot = shot_after([&] { EXPECT_FALSE(tax::ok_ed_ksef()); }, {term::K_ENTER});
    EXPECT_NE(shot.find("Dokument jest aktualnie wysyłany do KSeF."), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ksef) / "BLOK_DOK.exp"));
    EXPECT_EQ(rows_left(), 1);
}

// A file the sender has synchronised is taken back without the lock marker (the sender's marker
// does not stop it): its row and file go when the row has no KSeF number; a sent row refuses;
// a file with no row of the document is left and the document may be edited.
TEST_F(KsefGuard, SynchronisedFileIsTakenBackWithoutTheLockMarker) {
    const auto marker = std::filesystem::path(ksef) / "BLOK_DOK.exp";
    std::ofstream(marker) << "x";
    header("Fa ", "42", "FV 42/03/2024", {{"plik_ksef", Value("FV42.xml")}});
    touch(file("SYNCHR", "FV42.xml"));
    EXPECT_TRUE(tax::ok_ed_ksef());
    EXPECT_FALSE(std::filesystem::exists(file("SYNCHR", "FV42.xml")));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ksef) / "INFO_DEL.exp"));
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_EQ(rows_left(), 1);

    header("Fa ", "41", "FV 41/03/2024", {{"plik_ksef", Value("FV41.xml")}});
    touch(file("SYNCHR", "FV41.xml"));
    std::string shot = shot_after([&] { EXPECT_FALSE(tax::ok_ed_ksef()); }, {term::K_ENTER});
    EXPECT_NE(shot.find("Wybrany dokument został przesłany do KSeF."), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(file("SYNCHR", "FV41.xml")));
    EXPECT_EQ(rows_left(), 1);

    header("Fa ", "43", "FV 43/03/2024", {{"plik_ksef", Value("FV43.xml")}});
    touch(file("SYNCHR", "FV43.xml"));
    EXPECT_TRUE(tax::ok_ed_ksef());
    EXPECT_TRUE(std::filesystem::exists(file("SYNCHR", "FV43.xml")));
    EXPECT_EQ(keys().pending(), 0u);
}

// The marker telling the sender of a deleted row cannot be written (a folder stands in its
// place): the document is refused with its message in Polish, and its row and file stay.
TEST_F(KsefGuard, AMarkerThatCannotBeWrittenRefusesTheDocument) {
    std::filesystem::create_directories(std::filesystem::path(ksef) / "INFO_DEL.exp");
    header("Fa ", "42", "FV 42/03/2024", {{"plik_ksef", Value("FV42.xml")}});
    touch(file("PRZETW", "FV42.xml"));
    std::string shot = shot_after([&] { EXPECT_FALSE(tax::ok_ed_ksef()); }, {term::K_ENTER});
    EXPECT_NE(shot.find("Wybrany dokument nie może być edytowany,"), std::string::npos) << shot;
    EXPECT_NE(shot.find("ponieważ nie został założony plik informujący"), std::string::npos)
        << shot;
    EXPECT_NE(shot.find("o usunięciu rekordu z bazy DOKI_EXP.dbf."), std::string::npos) << shot;
    EXPECT_TRUE(std::filesystem::exists(file("PRZETW", "FV42.xml")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ksef) / "BLOK_DOK.exp"));
    EXPECT_EQ(rows_left(), 2);
}

// A sender's table the guard cannot read (a layout without the KSeF number) stops the
// withdrawal with the error; the lock marker and the table are given back all the same, so the
// sender and the other stations are not left locked out.
TEST_F(KsefGuard, AnUnreadableSendersTableGivesTheLockMarkerBack) {
    suite::TableSchema other = *suite::find_schema("DOKI_EXP");
    std::erase_if(other.fields,
                  [](const suite::FieldDef& f) { return lower_ascii(f.name) == "nr_ksef"; });
    other.tags.clear();
    std::filesystem::remove(std::filesystem::path(ksef) / "DOKI_EXP.dbf");
    std::filesystem::remove(std::filesystem::path(ksef) / "DOKI_EXP.cdx");
    suite::create_table(ksef, other, [](db::WorkArea& w) {
        suite::append(w);
        suite::put(w, "odnosnik", Value(42.0, 6, 0));
    });
    header("Fa ", "42", "FV 42/03/2024", {{"plik_ksef", Value("FV42.xml")}});
    touch(file("PRZETW", "FV42.xml"));
    EXPECT_ANY_THROW(tax::ok_ed_ksef());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ksef) / "BLOK_DOK.exp"));
    EXPECT_EQ(db::areas().find("doki_exp"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(file("PRZETW", "FV42.xml")));
}

// A row of the sender's table marked deleted is no row: a withdrawn document's old row, sent
// under another file and deleted, does not refuse the document's file waiting now, which is
// taken back from its own row.
TEST_F(KsefGuard, ARowMarkedDeletedIsPassedOver) {
    std::filesystem::remove(std::filesystem::path(ksef) / "DOKI_EXP.dbf");
    std::filesystem::remove(std::filesystem::path(ksef) / "DOKI_EXP.cdx");
    suite::create_table(ksef, *suite::find_schema("DOKI_EXP"), [](db::WorkArea& w) {
        suite::append(w);
        suite::put(w, "odnosnik", Value(42.0, 6, 0));
        suite::put(w, "nr_ksef", Value("SENT-OLD"));
        w.delete_record();
        suite::append(w);
        suite::put(w, "odnosnik", Value(42.0, 6, 0));
        suite::put(w, "nr_ksef", Value(""));
    });
    header("Fa ", "42", "FV 42/03/2024", {{"plik_ksef", Value("FV42.xml")}});
    touch(file("PRZETW", "FV42.xml"));
    EXPECT_TRUE(tax::ok_ed_ksef());
    EXPECT_FALSE(std::filesystem::exists(file("PRZETW", "FV42.xml")));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ksef) / "INFO_DEL.exp"));
    EXPECT_EQ(rows_left(), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(KsefGuard, KsefNumberPurchaseKindsAndNamesLeavingTheFolder) {
    header("Fa ", "7", "FV 7/03/2024", {{"nr_ksef", Value("NR-7")}});
    std::string shot = shot_after([&] { EXPECT_FALSE(tax::ok_ed_ksef()); }, {term::K_ENTER});
    EXPECT_NE(shot.find("Nr KSeF: NR-7"), std::string::npos);
    header("Pz ", "8", "PZ 8/03/2024", {{"nr_ksef", Value("NR-8")}});
    EXPECT_TRUE(tax::ok_ed_ksef());  // a purchase kind
    header("Fa ", "9", "FV 9/03/2024", {{"plik_ksef", Value("../../INFO.txt")}});
    EXPECT_TRUE(tax::ok_ed_ksef());  // no such file of the sender
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(EditServices, DriverEntryLeavesNoEditorStateBehind) {
    Value odn("    12"), kontr("000001");
    expr::Args a;
    a.push(Value(3));
    a.push_ref(odn);
    a.push(Value());
    a.push_ref(kontr);
    // The run's editors may not all be in place: what stops it is reported as an error.
    try {
        expr::call("FAKTURA", a);
    } catch (const platform::RuntimeError&) {
    }
    EXPECT_EQ(memvar::find("_faktura"), nullptr);
}

TEST_F(EditServices, GroupAndPriceListDiscounts) {
    open("MATGRUPY|GRUPY|CEN_TOW|CENNIK|STAN_MAG");
    const std::string work = dir + "/TYMCZ_U.dbf";
    db::Table::create(work, {{"MATERIAL", 'C', 13, 0}});
    db::areas().open(work, "tymczas", {.exclusive = true}, 0, true);
    for (auto [g, name, upust] : {std::tuple{"    1", "Grupa A", 7.5},
                                  {"    2", "Grupa B", 10.0},
                                  {"    3", "Grupa C", 12.5}})
        add("grupy", {{"przeds", Value("0001")},
                      {"zaklad", Value("1")},
                      {"grupa", Value(g)},
                      {"nazwa", Value(name)},
                      {"upust", Value(upust)}});
    auto member = [&](const char* mat, const char* g) {
        add("matgrupy", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"material", Value(mat)},
                         {"grupa", Value(g)}});
    };
    member("ONE", "    1");
    member("MANY", "    3");
    member("MANY", "    2");
    member("MISSING", "    9");
    member("MISSING", "    2");
    add("tymczas", {{"material", Value("ONE")}});
    const uint32_t many = add("tymczas", {{"material", Value("MANY")}});
    const uint32_t missing = add("tymczas", {{"material", Value("MISSING")}});
    db::WorkArea& t = area("tymczas");
    t.go_top();
    memvar::declare_public("sp_upust") = Value(2);
    EXPECT_DOUBLE_EQ(goods::upust_grupy(), 7.5);  // one group: no list
    t.go_to(missing);
    EXPECT_DOUBLE_EQ(goods::upust_grupy(), 10);  // the group without a record is passed over
    t.go_to(many);
    ScreenShot groups;
    keys().action(groups.take()).key(term::K_DOWN).key(term::K_ENTER);
    EXPECT_DOUBLE_EQ(goods::upust_grupy(), 12.5);  // the second in group order
    EXPECT_NE(groups.text.find("Wybierz grupę"), std::string::npos);
    EXPECT_NE(groups.text.find("|  10.00% "), std::string::npos);
    keys().key(term::K_ESC);
    EXPECT_DOUBLE_EQ(goods::upust_grupy(), 0);
    memvar::declare_public("sp_upust") = Value(4);
    EXPECT_DOUBLE_EQ(goods::upust_grupy(), 10);  // the first group, no question
    memvar::declare_public("sp_upust") = Value(1);
    EXPECT_DOUBLE_EQ(goods::upust_grupy(), 0);

    // Price lists: the goods card's entries in lists 3 and 8, both assigned to the customer.
    const uint32_t card = add("stan_mag", {{"przeds", Value("0001")},
                                           {"zaklad", Value("1")},
                                           {"filt", Value("11")},
                                           {"material", Value("ONE")},
                                           {"magazyn", Value(1)},
                                           {"cena", Value(10.0)}});
    area("stan_mag").go_to(card);
    ASSERT_FALSE(db::_test_open("CENKONTR"));
    suite::append_to_table(db::przeds_path(), "CENKONTR", [](db::WorkArea& w) {
        for (auto [list, upust] : {std::pair{"     8", 4.0}, {"     3", 2.0}}) {
            suite::append(w);
            suite::put(w, "zaklad", Value("1"));
            suite::put(w, "cennik", Value(list));
            suite::put(w, "kontrahent", Value("000001"));
            suite::put(w, "upust", Value(upust));
        }
    });
    for (const char* list : {"     3", "     8"}) {
        add("cennik", {{"zaklad", Value("1")}, {"cennik", Value(list)}, {"nazwa", Value(list)}});
        add("cen_tow", {{"zaklad", Value("1")},
                        {"cennik", Value(list)},
                        {"czy_grupa", Value(" ")},
                        {"material", Value("ONE")},
                        {"magazyn", Value(1)},
                        {"cena", Value(10.0)}});
    }
    memvar::declare_public("sp_upust") = Value(3);
    ScreenShot lists;
    keys().action(lists.take()).key(term::K_DOWN).key(term::K_ENTER);
    EXPECT_DOUBLE_EQ(goods::upust_indyw(Value("000001")), 4);
    EXPECT_NE(lists.text.find("Wybierz cennik"), std::string::npos);
    memvar::declare_public("sp_upust") = Value(5);
    EXPECT_DOUBLE_EQ(goods::upust_indyw(Value("000001")), 2);  // the lowest list, no window
    EXPECT_DOUBLE_EQ(goods::upust_indyw(Value("000002")), 0);  // not assigned
    EXPECT_FALSE(db::_test_open("CENKONTR"));                  // closed again
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

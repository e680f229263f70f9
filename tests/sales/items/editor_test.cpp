// The item browse by key scripts on the virtual console: the first line of a new document, the
// columns, editing cell by cell, the refusals of the line editor, deleting and adding lines,
// the header keys, leaving through the end menu and what each way of leaving does.
#include "sales/items/editor.h"
#include "packaging/packaging.h"

#include <deque>
#include <filesystem>

#include "documents/doc_kinds.h"
#include "goods/barcodes/scanner.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/devices/scale.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "sales/header/header.h"
#include "sales/items/others.h"
#include "tests/sales/items/items_fixture.h"
#include "tests/support/oss_rates.h"
#include "tests/support/process_place.h"

using namespace platform;
using namespace platform::term;

namespace {

using items_testing::ItemsTest;
using items_testing::ScreenShot;

class ItemsEditor : public ItemsTest {
  protected:
    void SetUp() override {
        ItemsTest::SetUp();
        set("no_stany", Value(true));  // nothing to give back when a test abandons
    }
    std::string field(const char* name) { return alltrim(db::field_text(area("tymczas"), name)); }
    double number(const char* name) { return db::field_num(area("tymczas"), name); }
    // Right n times from the column the editor starts in.
    void right(int n) {
        for (int i = 0; i < n; ++i) keys().key(K_RIGHT);
    }

  public:
    // The customer order kind and an order of customer 1 dated today.
    void order(const char* odnosnik, const char* nr) {
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Zm ")},
                         {"nazwa_dok", Value("Zamowienie odbiorcy")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("7")}});
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odnosnik)},
                         {"dokument", Value("Zm ")},
                         {"nr_dowodu", Value(nr)},
                         {"data_dok", Value(today())},
                         {"kontrahent", Value("     1")},
                         {"status", Value(2)}});
    }
    // F9 or Ctrl+F9 taking the one document the picker offers: the kind, the period, its days as
    // proposed, those not yet in the VAT register, the document marked and confirmed, repeated
    // lines summed.
    void copy_the_document(int key) {
        keys().key(key);
        for (int i = 0; i < 5; ++i) keys().key(K_ENTER);
        keys().key(K_INS).key(K_ENTER).key(K_ENTER);
    }
    // The delivery note kind "Wz " of the branch, read into the kinds the editor knows.
    void note_kind() {
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Wz ")},
                         {"nazwa_dok", Value("Wydanie zewnetrzne")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("3")},
                         {"vat", Value("0")}});
        ASSERT_TRUE(documents::przep_dok());
    }
    // The line of a source document (3 x A at 10.00, rate S), as a station writes it.
    void source_line(const char* odnosnik) {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odnosnik)},
                        {"nr_poz", Value("    1")},
                        {"material", Value("A")},
                        {"magazyn", Value(1, 3, 0)},
                        {"ilosc", Value(3.0, 13, 5)},
                        {"cena_sp", Value(10.0, 13, 2)},
                        {"vat_symbol", Value("S")},
                        {"grupa", Value("t")}});
    }
    // A record of a shared table, as a station writes it.
    void add(const char* alias, std::initializer_list<std::pair<const char*, Value>> f) {
        db::WorkArea& w = area(alias);
        db::AreaGuard g(w.number());
        ASSERT_TRUE(w.append_blank());
        for (const auto& [name, value] : f) db::put_field(w, name, value);
        w.table().flush_record();
        db::_db_unlock(0);
    }
};

TEST_F(ItemsEditor, ANewInvoiceOpensItsFirstLineInTheGoodsColumnWithoutAKey) {
    goods("TOWAR1");
    ScreenShot field_open;
    keys().action(field_open.take()).type("TOWAR1").key(K_ENTER);
    leave_abandoning();
    edit();
    EXPECT_EQ(materials(), std::vector<std::string>{"TOWAR1       "});
    EXPECT_NE(field_open.text.find("Towar"), std::string::npos) << field_open.text;
    EXPECT_NE(field_open.text.find("Ilość"), std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(ItemsEditor, TheLastColumnFollowsTheVatRegisterFuelModeAndDeliveryDates) {
    struct Case {
        bool p_vat, paliwa;
        int dostawa;
        const char* last;       // the heading End pans to
        const char* not_shown;  // a heading that must not be there
    } cases[] = {{true, false, 0, "Wart.BRUTTO", "Data dostawy"},
                 {true, true, 0, "Ilość", "Data dostawy"},
                 {true, true, 1, "Data dostawy", nullptr},
                 {false, false, 0, "Wartość", "Kw.podatku"},
                 {false, false, 1, "Data dostawy", "Kw.podatku"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        new_invoice();
        set("no_stany", Value(true));
        set("p_vat", Value(c.p_vat));
        set("sp_paliwa", Value(c.paliwa));
        set("_dostawa", Value(c.dostawa));
        set("_faktura", Value(3));
        area("tymczas").table().zap();
        line("A");
        ScreenShot shot;
        keys().key(K_END).action(shot.take());
        leave_abandoning();
        edit();
        EXPECT_NE(shot.text.find(c.last), std::string::npos) << shot.text;
        if (c.not_shown) {
            EXPECT_EQ(shot.text.find(c.not_shown), std::string::npos) << shot.text;
        }
    }
}

TEST_F(ItemsEditor, ATypedDigitOpensThePriceFieldWithThatDigitAlreadyTyped) {
    set("_faktura", Value(3));
    line("A", 2, 10);
    right(5);  // from column 1 to the price
    keys().type("5").key(K_ENTER);
    leave_abandoning();
    edit();
    area("tymczas").go_top();
    EXPECT_DOUBLE_EQ(number("cena_sp"), 5);
    EXPECT_DOUBLE_EQ(number("ilosc"), 2);
}

// Esc from a quantity typed into its cell gives the cell up: the line shows its quantity as
// before, never the typed text.
TEST_F(ItemsEditor, EscFromATypedQuantityShowsTheLinesQuantityAgain) {
    set("_faktura", Value(3));
    line("A", 2, 10);
    right(4);  // from column 1 to the quantity
    ScreenShot typed, after;
    keys().type("17").action(typed.take()).key(K_ESC).action(after.take());
    leave_abandoning();
    edit();
    area("tymczas").go_top();
    EXPECT_DOUBLE_EQ(number("ilosc"), 2);
    EXPECT_NE(typed.text.find("17"), std::string::npos) << typed.text;
    EXPECT_EQ(after.text.find("17"), std::string::npos) << after.text;
    EXPECT_NE(after.text.find("2.000"), std::string::npos) << after.text;
}

// Enter goes on through the line and to the next one: after a discount percent (the price after
// discount cannot be typed then) and on the last column, the next line's first column follows,
// where the quantity is reached with four moves right.
TEST_F(ItemsEditor, EnterAfterTheDiscountAndOnTheLastColumnGoesOnToTheNextLine) {
    struct Case {
        const char* what;
        int right;          // from column 1
        const char* typed;  // then Enter
    } cases[] = {{"discount percent", 7, "10"},
                 {"price after discount", 8, "9"},
                 {"last column", 12, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        new_invoice();
        set("no_stany", Value(true));
        set("_faktura", Value(3));
        area("tymczas").table().zap();
        line("A", 2, 10);
        line("B", 1, 10);
        right(c.right);
        if (c.typed) keys().type(c.typed);
        keys().key(K_ENTER);
        right(4);
        keys().type("7").key(K_ENTER);
        leave_abandoning();
        edit();
        EXPECT_EQ(keys().pending(), 0u);
        db::WorkArea& t = area("tymczas");
        t.go_top();
        EXPECT_DOUBLE_EQ(number("ilosc"), 2);
        if (c.right == 7) {
            EXPECT_DOUBLE_EQ(number("bon_proc"), 10);
        }
        if (c.right == 8) {
            EXPECT_DOUBLE_EQ(number("cena_pobon"), 9);
        }
        t.skip(1);
        EXPECT_EQ(field("material"), "B");
        EXPECT_DOUBLE_EQ(number("ilosc"), 7);
    }
}

// F2 in the rate field lists the rates once: the field shows the picked rate and leaving it
// takes that rate without listing the rates again; the line keeps the card's own rate beside.
TEST_F(ItemsEditor, F2InTheRateFieldPicksTheRateOnce) {
    set("_faktura", Value(3));
    line("A", 2, 10, {{"old_vat", Value("S")}});
    right(10);  // from column 1 to the rate
    ScreenShot picked;
    keys().key(K_ENTER).key(K_F2).key(K_DOWN).key(K_ENTER).action(picked.take()).key(K_ENTER);
    leave_abandoning();
    edit();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(picked.text.find("8%"), std::string::npos) << picked.text;
    area("tymczas").go_top();
    EXPECT_EQ(db::field_text(area("tymczas"), "vat_symbol"), "T");
    EXPECT_EQ(db::field_text(area("tymczas"), "old_vat"), "S");
}

// On an OSS document a line's rate is a position of the country's rates in force, as the line
// is valued by it: the rate column shows that rate (7 % at position 2 of the German rates).
TEST_F(ItemsEditor, TheRateColumnOfAnOssLineShowsTheCountrysRateOfTheLine) {
    set("_faktura", Value(3));
    set("os_panstwo", Value("DE"));
    ASSERT_TRUE(suite::load_vat_rates(
        {{1, "DE", 1, "S", 19, "19% DE", true}, {1, "DE", 2, "T", 7, "7% DE", true}}, 1, "DE"));
    // The suite's OSS table knows DE 7 % as 5: the line names its rate so.
    zel_test::add_oss_rates({{1, "DE", 19, "P"}, {5, "DE", 7, "O"}});
    line("A", 2, 10, {{"id_st_oss", Value(5.0, 3, 0)}});
    right(10);  // the rate column in view
    ScreenShot shown;
    keys().action(shown.take());
    leave_abandoning();
    edit();
    EXPECT_NE(shown.text.find("7% DE"), std::string::npos) << shown.text;
    EXPECT_EQ(shown.text.find("19% DE"), std::string::npos) << shown.text;
}

// A typist as fast as the scanner's pause: the keys after the typed digit come within the
// reader's wait, are no code, and are given back to the keyboard.
class FastTypist final : public goods::ScannerKeys {
  public:
    explicit FastTypist(std::deque<int> after) : after_(std::move(after)) {}
    int last() override { return term::lastkey(); }
    int wait(double) override {
        if (after_.empty()) return 0;
        const int k = after_.front();
        after_.pop_front();
        return k;
    }
    int next() override { return 0; }
    int take() override { return 0; }
    void give_back(const std::vector<int>& keys) override {
        for (int k : keys) term::push_key(k);
    }
    void clear() override { term::clear_keyboard(); }

  private:
    std::deque<int> after_;
};

TEST_F(ItemsEditor, KeysTypedRightAfterTheFirstDigitReachTheLine) {
    set("_faktura", Value(3));
    set("sp_cz_kres", Value(1));  // the scanner is read in the item list
    set("sp_ceny", Value(false));
    line("A", 2, 10);
    right(5);  // the price
    FastTypist typist({'0', K_ENTER});
    goods::ScannerKeysScope scope(&typist);
    keys().type("5");
    leave_abandoning();
    edit();
    area("tymczas").go_top();
    EXPECT_DOUBLE_EQ(number("cena_sp"), 50);
}

// Keys typed ahead of the screen, through the console keyboard the program reads: with the
// scanner read in the item list (its look ahead takes the keys after the first and gives them
// back) and without it (the keys wait on the device while the cell opens), every key reaches
// the quantity once and in order; typed slowly, with a pause after each key, the same.
struct TypedAhead {
    const char* typed;
    int cz_kres;  // 1: the scanner is read in the item list
    bool slowly;
    double ilosc;
};

class ItemsTypedAhead : public ItemsEditor, public ::testing::WithParamInterface<TypedAhead> {};

TEST_P(ItemsTypedAhead, AQuantityTypedAheadReachesTheCellOnceAndInOrder) {
    const TypedAhead& c = GetParam();
    set("_faktura", Value(3));
    set("sp_cz_kres", Value(c.cz_kres));
    set("sp_cz_ocz", Value(0.05));
    set("sp_ceny", Value(false));
    line("A", 2, 10);
    right(4);  // the quantity
    keys().action([this] { keys().typed_ahead(); }).pause();
    for (const char* p = c.typed; *p; ++p) {
        keys().key(static_cast<unsigned char>(*p));
        if (c.slowly) keys().pause();
    }
    keys().key(K_ENTER).pause().action([this] { keys().typed_ahead(false); });
    leave_abandoning();
    edit();
    keys().typed_ahead(false);
    area("tymczas").go_top();
    EXPECT_DOUBLE_EQ(number("ilosc"), c.ilosc);
    EXPECT_EQ(keys().pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ItemsTypedAhead,
    ::testing::Values(TypedAhead{"12", 1, false, 12}, TypedAhead{"10", 1, false, 10},
                      TypedAhead{"105", 1, false, 105}, TypedAhead{"12", 0, false, 12},
                      TypedAhead{"10", 0, false, 10}, TypedAhead{"12", 1, true, 12},
                      TypedAhead{"12", 0, true, 12}));

// A scan in the item list puts one unit of the scanned goods on a line of its own, filled from
// the goods card, after the lines already there.
TEST_F(ItemsEditor, AScannedGoodsItemIsPutOnALineOfItsOwn) {
    set("_faktura", Value(3));
    set("sp_cz_kres", Value(1));  // the scanner is read in the item list
    set("sp_ceny", Value(false));
    set("sp_mag_szu", Value(1));
    goods("B");
    {
        db::WorkArea& s = area("stan_mag");
        db::AreaGuard g(s.number());
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            if (db::field_text(s, "filt") != "11" || alltrim(db::field_text(s, "material")) != "B")
                continue;
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(s, "kodpaskowy", Value("5901234123457"));
            s.table().flush_record();
            db::_db_unlock(0);
        }
    }
    line("A", 2, 10);
    std::deque<int> rest;
    for (char c : std::string("901234123457")) rest.push_back(c);
    FastTypist scanner(rest);
    goods::ScannerKeysScope scope(&scanner);
    ScreenShot shot;
    keys().type("5").action(shot.take());
    leave_abandoning();
    edit();
    const std::vector<std::string> lines = materials();
    ASSERT_EQ(lines.size(), 2u) << shot.text;
    EXPECT_EQ(alltrim(lines[0]), "A");
    EXPECT_EQ(alltrim(lines[1]), "B");
    db::WorkArea& t = area("tymczas");
    t.go_bottom();
    EXPECT_DOUBLE_EQ(number("ilosc"), 1);
}

// A scanned code is a whole code: an eight-digit EAN that is the beginning of another goods'
// thirteen-digit one, as its main barcode or as an additional code, is that other code only when
// it is whole. Unknown, it adds no line (the message is confirmed); on file, its own goods come.
struct ShortScan {
    const char* shown;   // the case, for the failure message
    bool extra;          // the codes are additional codes, not the cards' main barcodes
    bool short_on_file;  // goods C holds the eight-digit code itself
    const char* added;   // the goods of the line the scan adds, "" none
    friend void PrintTo(const ShortScan& c, std::ostream* os) { *os << c.shown; }
};

class ItemsShortScan : public ItemsEditor, public ::testing::WithParamInterface<ShortScan> {
  protected:
    void code_of(const char* material, const char* code, bool extra) {
        if (extra) {
            add("kodykres", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"material", Value(material)},
                             {"magazyn", Value(1, 3, 0)},
                             {"kodpaskowy", Value(code)}});
            return;
        }
        db::WorkArea& s = area("stan_mag");
        db::AreaGuard g(s.number());
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            if (db::field_text(s, "filt") != "11" ||
                alltrim(db::field_text(s, "material")) != material)
                continue;
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(s, "kodpaskowy", Value(code));
            s.table().flush_record();
            db::_db_unlock(0);
        }
    }
};

TEST_P(ItemsShortScan, AnEightDigitCodeIsNeverTheThirteenDigitCodeItBegins) {
    const ShortScan& c = GetParam();
    ASSERT_TRUE(db::_open_set("KODYKRES", ""));
    set("_faktura", Value(3));
    set("sp_cz_kres", Value(1));  // the scanner is read in the item list
    set("sp_ceny", Value(false));
    set("sp_mag_szu", Value(1));
    goods("B");
    goods("C");
    code_of("B", "5901234123457", c.extra);
    if (c.short_on_file) code_of("C", "59012341", c.extra);
    line("A", 2, 10);
    std::deque<int> rest;
    for (char ch : std::string("9012341")) rest.push_back(ch);
    FastTypist scanner(rest);
    goods::ScannerKeysScope scope(&scanner);
    ScreenShot shot;
    keys().type("5").action(shot.take());
    if (!*c.added) keys().key(K_ENTER);  // the message of an unknown code
    leave_abandoning();
    edit();
    std::vector<std::string> lines = materials();
    for (std::string& l : lines) l = alltrim(l);
    std::vector<std::string> want = {"A"};
    if (*c.added) want.push_back(c.added);
    EXPECT_EQ(lines, want) << c.shown << "\n" << shot.text;
    if (!*c.added) {
        EXPECT_NE(shot.text.find("59012341"), std::string::npos) << c.shown << "\n" << shot.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ItemsShortScan,
    ::testing::Values(ShortScan{"main barcode, the short code unknown", false, false, ""},
                      ShortScan{"main barcode, the short code on file", false, true, "C"},
                      ShortScan{"additional code, the short code unknown", true, false, ""},
                      ShortScan{"additional code, the short code on file", true, true, "C"}));

TEST_F(ItemsEditor, EnterEditsTheQuantityAndTheCursorMovesOnToThePrice) {
    set("_faktura", Value(3));
    line("A", 2, 0);
    right(4);  // quantity
    keys().key(K_ENTER).type("7").key(K_ENTER);
    // The cursor stands on the price now: a digit there changes the price.
    keys().type("3").key(K_ENTER);
    leave_abandoning();
    edit();
    area("tymczas").go_top();
    EXPECT_DOUBLE_EQ(number("ilosc"), 7);
    EXPECT_DOUBLE_EQ(number("cena_sp"), 3);
}

// On a price correction Enter on a column the correction closes moves on to the price, the
// first column it may change, never past it: a price typed next goes into the price (before, the
// cursor went from the quantity on to the discount percent, and the price typed became a
// discount).
TEST_F(ItemsEditor, OnAPriceCorrectionEnterOnAClosedColumnGoesToThePrice) {
    for (int kind : {12, 13}) {
        SCOPED_TRACE(kind);
        new_invoice();
        set("no_stany", Value(true));
        set("_faktura", Value(kind));
        area("tymczas").table().zap();
        // The corrected invoice's line: 2 at 10.00.
        line("A", 2, 10,
             {{"old_cena", Value(10.0, 13, 2)},
              {"old_cw", Value(20.0, 15, 2)},
              {"cena_pobon", Value(10.0, 13, 2)},
              {"wart_obl", Value(20.0, 15, 2)},
              {"wartosc_p", Value(20.0, 15, 2)}});
        right(4);  // the quantity, closed on a price correction
        keys().key(K_ENTER).key(K_ESC);
        keys().type(kind == 12 ? "8" : "12").key(K_ENTER);
        leave_abandoning();
        edit();
        area("tymczas").go_top();
        EXPECT_DOUBLE_EQ(number("cena_sp"), kind == 12 ? 8 : 12);
        EXPECT_DOUBLE_EQ(number("bon_proc"), 0);
        EXPECT_DOUBLE_EQ(number("ilosc"), 2);
    }
}

TEST_F(ItemsEditor, TheLineEditorRefusesColumnsTheDocumentModeCloses) {
    struct Case {
        const char* name;
        int kind;
        int column;
        std::function<void(ItemsEditor&)> state;
        const char* message;  // nullptr: refused without a message
    } cases[] = {
        {"value correction", 13, 5, nullptr,
         "Korekta wartościowa - wolno zmieniać jedynie pola Cena i Bonifikata !"},
        {"VAT correction", 14, 6, nullptr,
         "Korekta wartościowa - wolno zmieniać jedynie pola stawka vat i"},
        {"waived tax", 12, 6,
         [](ItemsEditor& t) { db::put_field(t.area("tymczas"), "vat_symbol", Value("1")); },
         "Zaniechanie na podst. art. 8."},
        {"mirror", 3, 5, [](ItemsEditor& t) { t.set("aLustrzane", Value::array(3)); },
         "Dokument lustrzany - wystawiony na podstawie innego dokumentu"},
        {"percent discount", 3, 9,
         [](ItemsEditor& t) { db::put_field(t.area("tymczas"), "bon_proc", Value(5.0, 6, 2)); },
         "Wprowadzenie bonifikaty kwotowej dla pozycji niemożliwe !"},
        {"locked discount", 3, 8, [](ItemsEditor& t) { t.set("sp_bon", Value(true)); },
         "Edycja bonifikaty indywidualnej zablokowana"},
        {"no goods", 3, 5,
         [](ItemsEditor& t) { db::put_field(t.area("tymczas"), "material", Value("")); },
         "Pole \"Towar\" musi być wypełnione !"},
        {"secondary", 3, 5, [](ItemsEditor& t) { t.set("wtor_dost", Value(true)); },
         "Dokument wtórny - wystawiony na podstawie innych dokumentów"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_invoice();
        set("no_stany", Value(true));
        set("_faktura", Value(c.kind));
        area("tymczas").table().zap();
        line("A", 2, 10);
        if (c.state) c.state(*this);
        area("tymczas").table().flush_record();
        ScreenShot shot;
        right(c.column - 1);
        keys().key(K_ENTER).action(shot.take()).key(K_ESC);
        leave_abandoning();
        edit();
        EXPECT_NE(shot.text.find(c.message), std::string::npos) << shot.text;
        memvar::release_publics("aLustrzane");
        area("tymczas").go_bottom();
        EXPECT_DOUBLE_EQ(number("cena_sp"), 10);  // nothing changed
        EXPECT_DOUBLE_EQ(number("ilosc"), 2);
    }
}

TEST_F(ItemsEditor, DelAsksAndDeletesButAValueCorrectionOrARegistersLineIsRefused) {
    struct Case {
        int kind;
        bool kasa;
        const char* answer;
        const char* message;
        size_t left;
    } cases[] = {
        {3, false, "T", nullptr, 1},
        {3, false, "N", nullptr, 2},
        {12, false, nullptr, "Korekta wartościowa - brak możliwości kasowania pozycji !", 2},
        {15, false, nullptr, "Korekta wartościowa - brak możliwości kasowania pozycji !", 2},
        {3, true, nullptr, "Odbiór sprzedaży - brak możliwości kasowania pozycji !", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.answer ? c.answer : ""));
        new_invoice();
        set("no_stany", Value(true));
        set("_faktura", Value(c.kind));
        set("czy_kasa", Value(c.kasa));
        db::WorkArea& t = area("tymczas");
        t.table().zap();
        line("A");
        line("B");
        ScreenShot shot;
        keys().key(K_DEL).action(shot.take());
        if (c.answer)
            keys().type(c.answer);
        else
            keys().key(K_ESC);
        if (c.kasa)
            keys().keys({K_ESC, K_DOWN, K_DOWN, K_DOWN, K_ENTER});  // abandon, moved down to it
        else
            leave_abandoning();
        edit();
        size_t left = 0;
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (!t.table().deleted()) ++left;
        }
        EXPECT_EQ(left, c.left);
        if (c.message) {
            EXPECT_NE(shot.text.find(c.message), std::string::npos) << shot.text;
        }
        if (c.answer) {
            EXPECT_NE(shot.text.find("Czy skasować pozycję ?"), std::string::npos);
        }
    }
}

TEST_F(ItemsEditor, InsStartsANewLineAfterTheLastOneWithoutAQuestionAtTheLowestLevel) {
    set("_faktura", Value(3));
    line("A");
    line("B");
    goods("C");
    keys().key(K_INS).type("C").key(K_ENTER);
    leave_abandoning();
    edit();
    EXPECT_EQ(materials(),
              (std::vector<std::string>{"A            ", "B            ", "C            "}));
}

TEST_F(ItemsEditor, DownOnTheLastLineContinuesWithANewLine) {
    set("_faktura", Value(3));
    line("A");
    goods("B");
    keys().key(K_DOWN).type("B").key(K_ENTER);
    leave_abandoning();
    edit();
    EXPECT_EQ(materials(), (std::vector<std::string>{"A            ", "B            "}));
}

TEST_F(ItemsEditor, DownOnTheOnlyEmptyLineEditsThatLine) {
    set("_faktura", Value(3));
    line("");
    goods("X");
    keys().key(K_DOWN).type("X").key(K_ENTER);
    leave_abandoning();
    edit();
    EXPECT_EQ(materials(), std::vector<std::string>{"X            "});
}

TEST_F(ItemsEditor, ThePriceColumnNeedsTheOperatorsRight) {
    set("_faktura", Value(3));
    line("A", 1, 10);
    suite::Operator op;
    op.numer = 2;
    op.uprawn = 1;
    suite::set_operator(op, {{"f", "052", ""}});  // discounts only
    ScreenShot refused;
    right(5);
    keys().type("5").action(refused.take()).key(K_ESC);
    // A refused column still moves the cursor on as after an edit: from the price to the value
    // before discount, then one more to the discount percent.
    right(1);
    keys().type("3").key(K_ENTER);
    leave_abandoning();
    edit();
    area("tymczas").go_top();
    EXPECT_NE(refused.text.find("Brak uprawnień do operacji:"), std::string::npos) << refused.text;
    EXPECT_NE(refused.text.find("Edycja ceny sprzedaży"), std::string::npos);
    EXPECT_DOUBLE_EQ(number("cena_sp"), 10);
    EXPECT_DOUBLE_EQ(number("bon_proc"), 3);
}

TEST_F(ItemsEditor, EscOnANewEmptyLineRemovesIt) {
    set("_faktura", Value(3));
    line("A");
    keys().key(K_INS).key(K_ESC);
    leave_abandoning();
    edit();
    EXPECT_EQ(materials(), std::vector<std::string>{"A            "});
}

TEST_F(ItemsEditor, ValueCorrectionsAddNoLinesAndRegisterDocumentsNeither) {
    for (auto [kind, kasa, message] :
         {std::tuple{13, false, "Korekta wartościowa - brak możliwości dopisania pozycji !"},
          std::tuple{3, true, "Odbiór sprzedaży - brak możliwości dopisania pozycji !"}}) {
        new_invoice();
        set("no_stany", Value(true));
        set("_faktura", Value(kind));
        set("czy_kasa", Value(kasa));
        area("tymczas").table().zap();
        line("A", 0);
        ScreenShot shot;
        keys().key(K_INS).action(shot.take()).key(K_ESC);
        leave_abandoning();
        edit();
        EXPECT_NE(shot.text.find(message), std::string::npos) << shot.text;
        EXPECT_EQ(materials().size(), 1u);
    }
}

TEST_F(ItemsEditor, TheLedgerColumnMenuOpensOnTheCurrentColumnAndEscKeepsIt) {
    set("_faktura", Value(3));
    set("p_ksiega", Value(true));
    set("_kol", Value(8));
    line("A");
    ScreenShot shot;
    keys().key(K_F3).action(shot.take()).key(K_ESC);
    leave_abandoning();
    edit();
    EXPECT_EQ(var("_kol").num(), 8);
    EXPECT_NE(shot.text.find("Wybierz kolumnę do zaksięgowania"), std::string::npos) << shot.text;
    keys().key(K_F3).key(K_UP).key(K_ENTER);
    leave_abandoning();
    edit();
    EXPECT_EQ(var("_kol").num(), 7);
}

TEST_F(ItemsEditor, CtrlF5OpensTheDocumentsPackagingAndTheDocumentStaysOpen) {
    set("_faktura", Value(3));
    set("czy_opak", Value(packaging::zrob_tymopak()));
    ASSERT_TRUE(var("czy_opak").log());
    line("A");
    ScreenShot shot;
    // The packaging window of an empty work table offers a new line at once; No closes it.
    keys().key(K_CTRL_F5).action(shot.take()).key('N');
    leave_abandoning();
    edit();
    EXPECT_NE(shot.text.find("Opakowania zwrotne"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Czy dodać nowe opakowanie ?"), std::string::npos) << shot.text;
    EXPECT_EQ(materials().size(), 1u);
}

TEST_F(ItemsEditor, CtrlQWithoutAScaleLeavesTheQuantity) {
    // The scale's reading makes its folder in the working folder: the test's own, for its time.
    zel_test::KeepProcessPlace place;
    std::filesystem::current_path(dir);
    set("_faktura", Value(3));
    line("A", 4);
    keys().key(K_CTRL_Q);
    leave_abandoning();
    edit();
    area("tymczas").go_top();
    EXPECT_DOUBLE_EQ(number("ilosc"), 4);
    set("sp_axiscom", Value(1));  // a scale that gives no weight
    // The failed reading's message and the device report's box.
    keys().key(K_CTRL_Q).key(K_ENTER).key(K_ENTER);
    leave_abandoning();
    edit();
    area("tymczas").go_top();
    EXPECT_DOUBLE_EQ(number("ilosc"), 4);
}

// A scale on port 2 weighing in the goods' unit that reads the weight, for a test's time. Its
// reading goes through a folder of the working folder: the data folder's, also for the time.
struct Scale {
    std::filesystem::path kept = std::filesystem::current_path();
    Scale(ItemsTest& t, const std::string& dir, const char* weight) {
        t.set("sp_axiscom", Value(2));
        t.set("sp_axisjm", Value(1));
        auto program = std::make_unique<platform::devices::ScriptedScale>();
        program->reading = platform::devices::scale_reading(weight, "kg");
        platform::devices::install_scale_program(std::move(program));
        std::filesystem::current_path(dir);
    }
    ~Scale() {
        platform::devices::install_scale_program(nullptr);
        std::filesystem::current_path(kept);
    }
};

// A weight above the stock, the maximum accepted: the line keeps the maximum the quantity check
// set and booked, never the weight, with negative stock not allowed.
TEST_F(ItemsEditor, CtrlQWithAWeightAboveTheStockKeepsTheMaximumTheCheckBooked) {
    set("_faktura", Value(1));
    set("_typ", Value("rozchod"));
    set("no_stany", Value(false));
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    set("sp_minim", Value(false));
    set("sp_ilosc", Value(3));
    goods("A", 3);
    // The line of 1 holds 1 of the card's 3: 2 more are free, so at most 3. It is valued at 10
    // net and 2.30 VAT, and the document's totals and VAT structure hold it.
    line("A", 1, 10,
         {{"grupa", Value("t")},
          {"wart_obl", Value(10.0, 15, 2)},
          {"cena_pobon", Value(10.0, 13, 2)},
          {"wartosc_p", Value(10.0, 15, 2)},
          {"kw_podatku", Value(2.3, 15, 2)},
          {"wart_brut", Value(12.3, 15, 2)}});
    Value stawki = Value::array();
    ASSERT_TRUE(suite::addptu(Value("S"), 10, 2.3, &stawki));
    set("new_stawki", stawki);
    suite::allnettovat_set(stawki);
    set("global_wart", Value(10.0));
    set("global_podat", Value(2.3));
    db::WorkArea& m = area("stan_mag");
    m.go_to(1);  // the card
    ASSERT_EQ(db::field_text(m, "filt"), "11");
    {
        db::AreaGuard g(m.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, "zdjety", Value(1.0, 13, 5));
        m.table().flush_record();
        db::_db_unlock(0);
    }
    Scale scale(*this, dir, "5");
    double ilosc = -1, zdjety = -1;
    keys()
        .key(K_CTRL_Q)
        .key('T')  // the maximum
        .action([&] {
            ilosc = db::field_num(area("tymczas"), "ilosc");
            m.go_to(1);
            zdjety = db::field_num(m, "zdjety");
        });
    leave_abandoning();
    edit();
    EXPECT_DOUBLE_EQ(ilosc, 3);
    EXPECT_DOUBLE_EQ(zdjety, 3);
    // 3 x 10: 30 net, 6.90 VAT, the line counted once.
    EXPECT_DOUBLE_EQ(var("global_wart").num(), 30);
    EXPECT_DOUBLE_EQ(var("global_podat").num(), 6.9);
    EXPECT_DOUBLE_EQ(suite::getsetptu_get(Value("S"), 1).value_or(0), 30);
}

// A zero weight is a quantity only where the mode allows zero quantities (15).
TEST_F(ItemsEditor, CtrlQTakesAZeroWeightOnlyWhereTheModeAllowsZero) {
    Scale scale(*this, dir, "0");
    goods("A");
    for (int mode : {3, 15}) {
        SCOPED_TRACE(mode);
        set("_faktura", Value(mode));
        area("tymczas").table().zap();
        line("A", 2, 10, {{"grupa", Value("t")}});
        double ilosc = -1;
        keys().key(K_CTRL_Q);
        if (mode != 15) keys().key(K_ENTER);  // "Pole ILOŚĆ nie może być równe zero !"
        keys().action([&] { ilosc = number("ilosc"); });
        leave_abandoning();
        edit();
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_DOUBLE_EQ(ilosc, mode == 15 ? 0 : 2);
    }
}

class ItemsLeaving : public ItemsEditor {
  protected:
    struct Save {
        int calls = 0;
        std::string przesyly;
        bool emisja = false;
    };
    // Stands in for the driver's save: records its arguments and reports `result`.
    std::unique_ptr<Seam<bool(const std::string&, bool, const Value&)>::StandIn> watch(Save& s,
                                                                                       bool result,
                                                                                       bool zapis) {
        return std::make_unique<Seam<bool(const std::string&, bool, const Value&)>::StandIn>(
            sales::items::save_document,
            [&s, result, zapis, this](const std::string& p, bool e, const Value&) {
                ++s.calls;
                s.przesyly = p;
                s.emisja = e;
                set("byl_zapis", Value(zapis));
                return result;
            });
    }
};

TEST_F(ItemsLeaving, SavingAndIssuingHandsTheDriverItsArguments) {
    set("_faktura", Value(3));
    line("A");
    Save s;
    auto w = watch(s, true, true);
    keys().key(K_CTRL_W).key(K_ENTER);  // Ctrl+W opens the menu on "save and issue"
    edit();
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(s.przesyly, "tak");
    EXPECT_TRUE(s.emisja);
}

// An invoice with an exempt line: the save asks for the exemption reason, and the reason
// chosen (the second row, after the blank one) is the one the document is saved with.
TEST_F(ItemsLeaving, TheExemptionReasonChosenAtTheSaveIsSavedWithTheDocument) {
    set("_faktura", Value(3));
    ASSERT_TRUE(db::_open_set("PRZ_ZWOL", "S"));
    add("prz_zwol", {{"prz_zwol", Value("     1")}, {"przepis", Value(1)}});
    db::_close_set("PRZ_ZWOL");
    line("A", 1, 10, {{"vat_symbol", Value("B")}});
    Save s;
    std::string at_save;
    auto w = std::make_unique<Seam<bool(const std::string&, bool, const Value&)>::StandIn>(
        sales::items::save_document, [&](const std::string&, bool, const Value&) {
            ++s.calls;
            at_save = var("_prz_zwol").as_str();
            set("byl_zapis", Value(true));
            return true;
        });
    ScreenShot window;
    keys().key(K_CTRL_W).key(K_ENTER).action(window.take()).key(K_DOWN).key(K_ENTER);
    edit();
    EXPECT_NE(window.text.find("Wybór przyczyny zwolnienia dla dokumentu"), std::string::npos)
        << window.text;
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(at_save, "     1");
}

TEST_F(ItemsLeaving, AnOrderIsSavedWithoutPassingItOnAndAFailedSaveStaysInTheItems) {
    set("_faktura", Value(3));
    set("czy_zamowienie", Value(true));
    line("A");
    Save s;
    auto w = watch(s, false, false);
    // Esc opens on "abandon": Up to "back", Up to "save".
    keys().keys({K_ESC, K_UP, K_UP, K_ENTER});
    leave_abandoning();
    edit();
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(s.przesyly, "nie");
    EXPECT_FALSE(s.emisja);
    EXPECT_FALSE(var("czy_zam_wtorne").log());
}

TEST_F(ItemsLeaving, AHeaderDiscountNotSpreadAsksToGoBackAndNoClearsItsAmount) {
    set("_faktura", Value(3));
    set("_bon_proc", Value(5));
    set("_bonifik_n", Value(12.5));
    line("A");
    sales::przel_bon(Value(false));
    Save s;
    auto w = watch(s, true, true);
    ScreenShot question;
    // Yes: back to the items, nothing saved; then No: the amount is cleared and the save runs.
    keys().keys({K_CTRL_W, K_DOWN, K_ENTER}).action(question.take()).type("T");
    keys().keys({K_CTRL_W, K_DOWN, K_ENTER}).type("N");
    edit();
    sales::przel_bon(Value(true));
    EXPECT_NE(question.text.find("Czy wrócić do dokumentu celem dokonania obliczeń ?"),
              std::string::npos)
        << question.text;
    EXPECT_NE(question.text.find("zmieniono podpowiedź bonifikaty."), std::string::npos);
    EXPECT_EQ(s.calls, 1);
    EXPECT_DOUBLE_EQ(var("_bonifik_n").num(), 0);
}

TEST_F(ItemsLeaving, AMirrorDocumentReceivesTheSavedReference) {
    set("_faktura", Value(3));
    set("_odnosnik", Value("   123"));
    set("aLustrzane", Value::array(3));
    line("A");
    for (bool zapis : {true, false}) {
        Save s;
        auto w = watch(s, true, zapis);
        keys().keys({K_CTRL_W, K_DOWN, K_ENTER});
        edit();
        EXPECT_EQ(var("aLustrzane").arr()[2].as_str(), zapis ? "   123" : "");
    }
}

TEST_F(ItemsLeaving, BackToTheItemsKeepsEditing) {
    set("_faktura", Value(3));
    line("A");
    Save s;
    auto w = watch(s, true, true);
    keys().keys({K_ESC, K_UP, K_ENTER});  // "back to the items"
    keys().keys({K_CTRL_W, K_DOWN, K_ENTER});
    edit();
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(var("_co_zrobic").is_nil(), true);  // the editor's own private is gone
}

}  // namespace

// A new advance invoice taken from an order: the order chosen in the question's dialog goes onto
// the document's list of source orders with its reference, as every other copy of an order does,
// so that the save links the order (its reservations, its realisation) and the follow-up and
// additional-data routines find it; the lines carry the order they came from.
TEST_F(ItemsEditor, AnAdvanceInvoiceFromAnOrderListsThatOrderByItsReference) {
    set("f_zalicz", Value(true));
    set("_kontrahent", Value("     1"));
    goods("A");
    order("000417", "ZM 417");
    source_line("000417");
    // Yes to the question, then the dialog: the kind, the period as proposed, the order.
    keys().key(K_ENTER).key(K_ENTER).key(K_CTRL_W).key(K_ENTER);
    leave_abandoning();
    edit();
    EXPECT_EQ(sales::s_doki(), "?000417");
    bool from_order = false;
    db::WorkArea& t = area("tymczas");
    for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
        t.go_to(r);
        if (!t.table().deleted() && db::field_text(t, "zamodn") == "000417") from_order = true;
    }
    EXPECT_TRUE(from_order);
}

// A delivery copy that copies nothing ("Nie skopiowano żadnych pozycji!") leaves the document
// made of nothing: the picked document is not kept as its source, so the save does not write
// the new document into the picked one's description. F9 passes over a document without a
// delivery date (Ctrl+F9 differs only in the deliveries flag it hands on).
TEST_F(ItemsEditor, ADeliveryCopyThatCopiesNothingKeepsNoPickedDocumentAsItsSource) {
    goods("A");
    note_kind();
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        const char* what;
        int key;
        const char* odnosnik;
        bool with_line;
        const char* kontrahent;
    } cases[] = {{"F9, no delivery date", K_F9, "000418", true, "     1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set("_kontrahent", Value(c.kontrahent));
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(c.odnosnik)},
                         {"dokument", Value("Wz ")},
                         {"nr_dowodu", Value(std::string("WZ ") + c.odnosnik)},
                         {"data_dok", Value(make_date(2024, 3, 14))},
                         {"kontrahent", Value(c.kontrahent)},
                         {"aktualny", Value(true)}});
        if (c.with_line)
            source_line(c.odnosnik);
        sales::s_doki(Value(""));
        area("tymczas").table().zap();
        line(" ", 0, 0);
        ScreenShot told;
        copy_the_document(c.key);
        keys().action(told.take()).key(K_ESC);  // the message
        // The emptied document opens a new line and waits there: the script ends on it.
        db::areas().select_area(area("tymczas").number());
        area("tymczas").go_top();
        EXPECT_THROW(sales::ed_fakt(8, 1, 20, 78), ScriptEnded);
        EXPECT_NE(told.text.find("Nie skopiowano żadnych pozycji!"), std::string::npos)
            << told.text;
        EXPECT_EQ(sales::s_doki(), "");
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The sale date of an invoice made from notes, where the setting has it only shown and following
// the delivery date (the header gave it the delivery date of 13.03): the copy sets the delivery
// date to the latest note's, and the sale date follows; a note without a delivery date (copied
// by Ctrl+F9) leaves the delivery date empty, and the sale date is then the invoice's own date,
// never empty. With the sale date edited by the operator (14.03) a copy leaves it alone.
struct SaleDateCase {
    const char* what;
    int key;
    Date note_delivery;
    bool shown_only;
    Date sale_before, delivery, sale;
};
const SaleDateCase kSaleDateCases[] = {
    {"F9, a note delivered 12.03", K_F9, make_date(2024, 3, 12), true, make_date(2024, 3, 13),
     make_date(2024, 3, 12), make_date(2024, 3, 12)},
    {"Ctrl+F9, a note without a delivery date", K_CTRL_F9, Date(), true, make_date(2024, 3, 13),
     Date(), make_date(2024, 3, 15)},
    {"Ctrl+F9, the sale date edited", K_CTRL_F9, make_date(2024, 3, 12), false,
     make_date(2024, 3, 14), make_date(2024, 3, 12), make_date(2024, 3, 14)},
};
class ItemsCopySaleDate : public ItemsEditor, public ::testing::WithParamInterface<size_t> {};

TEST_P(ItemsCopySaleDate, TheSaleDateShownOnlyFollowsTheDeliveryDateACopyGives) {
    const SaleDateCase& c = kSaleDateCases[GetParam()];
    SCOPED_TRACE(c.what);
    goods("A");
    note_kind();
    ASSERT_FALSE(HasFatalFailure());
    set("_kontrahent", Value("     1"));
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000431")},
                     {"dokument", Value("Wz ")},
                     {"nr_dowodu", Value("WZ 000431")},
                     {"data_dok", Value(make_date(2024, 3, 15))},
                     {"data_dost", Value(c.note_delivery)},
                     // Ctrl+F9 offers the documents that took nothing off stock.
                     {"czy_nic", Value(c.key == K_CTRL_F9)},
                     {"kontrahent", Value("     1")},
                     {"aktualny", Value(true)}});
    source_line("000431");
    // What the header left: its delivery date, and the sale date.
    set("sp_cspgray", Value(c.shown_only));
    set("_data_dost", Value(make_date(2024, 3, 13)));
    set("_data_wpl", Value(c.sale_before));
    sales::s_doki(Value(""));
    line(" ", 0, 0);
    copy_the_document(c.key);
    db::areas().select_area(area("tymczas").number());
    area("tymczas").go_top();
    EXPECT_THROW(sales::ed_fakt(8, 1, 20, 78), ScriptEnded);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(sales::s_doki(), "!000431");
    EXPECT_EQ(dtoc(var("_data_dost").date()), dtoc(c.delivery));
    EXPECT_EQ(dtoc(var("_data_wpl").date()), dtoc(c.sale));
}
INSTANTIATE_TEST_SUITE_P(Copies, ItemsCopySaleDate, ::testing::Range<size_t>(0, 3));

// An order chosen with Alt+F7 whose lines give the document nothing (it has none) is not made a
// source of the document: the save would link the order, its reservations and its realisation,
// to a document none of its lines came to.
TEST_F(ItemsEditor, AnOrderThatGivesNoLinesIsNotListedAsASource) {
    set("no_stany", Value(false));
    set("_kontrahent", Value("     1"));
    goods("A");
    order("000420", "ZM 420");
    sales::s_doki(Value(""));
    line("A", 2, 10);
    ScreenShot told;
    // The kind, the period as proposed, the order; the note that it has no lines.
    keys().key(K_ALT_F7).key(K_ENTER).key(K_CTRL_W).key(K_ENTER).action(told.take()).key(K_ENTER);
    // Left with nothing taken off stock to give back (the line was never booked).
    keys().action([this] { set("no_stany", Value(true)); });
    leave_abandoning();
    edit();
    EXPECT_NE(told.text.find("Brak pozycji"), std::string::npos) << told.text;
    EXPECT_EQ(sales::s_doki(), "");
    EXPECT_EQ(keys().pending(), 0u);
}

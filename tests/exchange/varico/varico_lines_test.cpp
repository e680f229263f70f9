// The Varico-Poznan` file of one saved document, field by field, as the after-save export writes
// it: the ledger's first line of a sale and of a purchase (address, tax number, payment and the
// operation marks), the purchase's operation by the enterprise's VAT register, a purchase return
// with the corrected number the operator types, a return to the supplier's deduction and rate
// sums, the documents left out with their reasons; the commercial books' classification of a
// document and its remarks; the file's name; what the hook leaves alone; the operator's windows
// (the business event's abandonment declined, the run's assignments, the corrected number's
// empty field, the customs window's chain, its Esc and its F2); a selection run whose document
// fails part-way; the blank posting group.
#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/edi/edi_export.h"
#include "exchange/varico/varico.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/xml_tree.h"
#include "tests/exchange/edi/export_fixture.h"
#include "tests/exchange/varico/varico_fixture.h"
#include "tests/support/partner_file.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace stdfs = std::filesystem;
namespace term = platform::term;

std::string ddmmyyyy(platform::Date d) {
    const std::string s = platform::dtos(d);
    return s.substr(6, 2) + s.substr(4, 2) + s.substr(0, 4);
}

// The screen's lines as letters (the screen text is UTF-8).
std::vector<std::u32string> screen_lines() {
    std::vector<std::u32string> rows(1);
    const std::string s = term::screen_text();
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\n') {
            rows.emplace_back();
            ++i;
            continue;
        }
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        for (int k = 1; k < n && i + static_cast<size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        rows.back().push_back(cp);
        i += static_cast<size_t>(n);
    }
    return rows;
}

char32_t screen_cell(int row, int col) {
    const std::vector<std::u32string> rows = screen_lines();
    const size_t r = static_cast<size_t>(row), c = static_cast<size_t>(col);
    return r < rows.size() && c < rows[r].size() ? rows[r][c] : U' ';
}

class VaricoLines : public varico_test::VaricoTest {
  protected:
    void SetUp() override {
        VaricoTest::SetUp();
        if (HasFatalFailure()) return;
        mv::declare_public("var_maly_p") = Value(false);
    }
    // A field of the kind record "Fa " of the branch.
    void kind_put(const char* field, const Value& v, const char* kind = "Fa ") {
        db::WorkArea& k = area("dokument");
        k.set_order(1);
        ASSERT_TRUE(k.seek(Value(std::string("00011") + kind))) << kind;
        put("dokument", field, v);
    }
    // A field of the customer of the document odnosnik.
    void customer_put(const std::string& odnosnik, const char* field, const Value& v) {
        stand_on(odnosnik);
        const std::string who = db::field_text(area("naglowek"), "kontrahent");
        db::WorkArea& k = area("kontrahe");
        k.set_order(1);
        ASSERT_TRUE(k.seek(Value("0001" + who))) << who;
        put("kontrahe", field, v);
    }
    // The document exported after its save (the keys answer the windows); the one file's lines,
    // none when no file was written. The screen of each key listed in `look` is kept in shown.
    std::vector<std::string> export_doc(const std::string& odnosnik) {
        stand_on(odnosnik);
        db::areas().select_area(area("naglowek").number());
        exchange::wystaw_vardok();
        for (const auto& e : stdfs::directory_iterator(out))
            return zel_test::crlf_lines(read(e.path().string()));
        return {};
    }
    // The third character of the header's stat_dok set to c.
    void stat_mark(const std::string& odnosnik, char c) {
        stand_on(odnosnik);
        std::string s = db::field_text(area("naglowek"), "stat_dok");
        ASSERT_GE(s.size(), 3u);
        s[2] = c;
        put("naglowek", "stat_dok", Value(s));
    }
    // The kind "Fa " made a purchase kind of the purchase register, not a correction.
    void fa_a_purchase() {
        kind_put("oper_kier", Value("z"));
        kind_put("rodz_ewid", Value("ZV"));
        kind_put("vat", Value("0"));
    }
    void books_keys() { keys().key(term::K_RIGHT).key(term::K_ENTER); }
    // The selection run of the Varico export as the menu starts it, the keys answering it; a
    // script that ends early is a failure showing the screen.
    void run_selection() {
        try {
            exchange::gendok2xml(Value(3));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << term::screen_text();
        }
    }
    // The names of the files in the output folder.
    std::vector<std::string> out_names() {
        std::vector<std::string> names;
        for (const auto& e : stdfs::directory_iterator(out)) names.push_back(e.path().filename());
        return names;
    }
    std::string shown;
};

}  // namespace

// The first line of a sale: the contractor's address joined from its parts, its tax number in
// the domestic form, no payment, the marks of a sale (OperB "M" for a small taxpayer, else "9"
// or "N" by the document's third status mark), the operation F of a net-priced invoice; the
// second line dated by the header's receipt date.
TEST_F(VaricoLines, TheLedgersFirstLineOfASaleFieldByField) {
    customer_put("1", "kod", Value("60123"));
    customer_put("1", "miasto", Value("Poznan"));
    customer_put("1", "ulica", Value("Glogowska"));
    customer_put("1", "nr_d", Value("5"));
    customer_put("1", "nr_m", Value("3"));
    customer_put("1", "nip", Value("1234563218"));
    customer_put("1", "nazwa", Value("Hurtownia Testowa"));
    const struct {
        bool maly;
        char stat;
        char operb;
    } cases[] = {{false, '1', '9'}, {false, '0', 'N'}, {true, '1', 'M'}, {true, '0', 'M'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.stat) + (c.maly ? " small taxpayer" : ""));
        clear_out();
        mv::assign("var_maly_p", Value(c.maly));
        stat_mark("1", c.stat);
        keys().key(term::K_ENTER).type("Sprzedaz towarow").key(term::K_ENTER).key(term::K_ENTER);
        const std::vector<std::string> l = export_doc("1");
        ASSERT_EQ(l.size(), 2u) << term::screen_text();
        const std::string& w1 = l[0];
        ASSERT_EQ(w1.size(), 200u) << w1;
        stand_on("1");
        db::WorkArea& h = area("naglowek");
        EXPECT_EQ(w1.substr(24, 40), platform::padr("Hurtownia Testowa", 40));
        EXPECT_EQ(w1.substr(64, 40), platform::padr("60-123 Poznan, Glogowska 5/ 3", 40));
        EXPECT_EQ(w1.substr(104, 15), platform::padr("123-456-32-18", 15));
        EXPECT_EQ(w1.substr(149, 12), "        0.00");
        EXPECT_EQ(w1.substr(161, 10), std::string(10, ' '));  // no payment date of a sale
        EXPECT_EQ(w1.substr(171, 15), std::string(15, ' '));  // nor its number
        EXPECT_EQ(w1.substr(186, 10), std::string(10, ' '));
        EXPECT_EQ(w1[196], ' ');
        EXPECT_EQ(w1[197], c.operb);
        EXPECT_EQ(w1.substr(198, 2), "FN");
        EXPECT_EQ(l[1].substr(0, 11),
                  platform::dtos(db::field_value(h, "data_wpl").date()) + "   ");
    }
}

// An address of a town alone, a postal code "-" left out, a house number without a flat.
TEST_F(VaricoLines, AnAddressTakesOnlyItsFilledParts) {
    const struct {
        const char *kod, *miasto, *ulica, *nr_d, *nr_m, *want;
    } cases[] = {{"", "Poznan", "", "", "", "Poznan"},
                 {"-", "Poznan", "Polna", "12", "", "Poznan, Polna 12"},
                 {"60123", "", "", "", "7", "60-123 7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        clear_out();
        customer_put("1", "kod", Value(c.kod));
        customer_put("1", "miasto", Value(c.miasto));
        customer_put("1", "ulica", Value(c.ulica));
        customer_put("1", "nr_d", Value(c.nr_d));
        customer_put("1", "nr_m", Value(c.nr_m));
        keys().key(term::K_ENTER).type("Sprzedaz towarow").key(term::K_ENTER).key(term::K_ENTER);
        const std::vector<std::string> l = export_doc("1");
        ASSERT_EQ(l.size(), 2u) << term::screen_text();
        EXPECT_EQ(l[0].substr(64, 40), platform::padr(c.want, 40));
    }
}

// A purchase that is not an import: operation Z and two lines in an enterprise without a VAT
// register, S and a third line with one; OperA and OperB by the third status mark; no payment
// booked: no amount, date nor number; the second line dated by the document's date. The small
// taxpayer's mark is a sale's only.
TEST_F(VaricoLines, APurchasesOperationFollowsTheVatRegister) {
    fa_a_purchase();
    mv::assign("var_maly_p", Value(true));
    const struct {
        bool vat;
        char stat;
        const char* marks;
        size_t lines;
    } cases[] = {{false, '1', "M9ZN", 2}, {true, '0', "NNSN", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marks);
        clear_out();
        mv::assign("p_vat", Value(c.vat));
        stat_mark("1", c.stat);
        keys().key(term::K_ENTER).type("Zakup towarow").key(term::K_ENTER).key(term::K_ENTER);
        const std::vector<std::string> l = export_doc("1");
        ASSERT_EQ(l.size(), c.lines) << term::screen_text();
        const std::string& w1 = l[0];
        ASSERT_EQ(w1.size(), 200u) << w1;
        EXPECT_EQ(w1.substr(196, 4), c.marks);
        EXPECT_EQ(w1.substr(149, 12), "        0.00");
        EXPECT_EQ(w1.substr(161, 25), std::string(25, ' '));
        stand_on("1");
        EXPECT_EQ(l[1].substr(0, 8),
                  platform::dtos(db::field_value(area("naglowek"), "data_dok").date()));
    }
}

// A purchase return (stock effect "4"): the operator types the number of the document it
// corrects; the ledger marks a correction and carries the number in its own group after the
// deduction elements, the commercial books in NrDokKor with the type FK-.
TEST_F(VaricoLines, APurchaseReturnCarriesTheNumberTyped) {
    fa_a_purchase();
    kind_put("magazyn", Value("4"));
    mv::assign("p_vat", Value(false));
    keys().key(term::K_ENTER).type("FZ 12/2026").key(term::K_ENTER);
    keys().type("Zwrot towarow").key(term::K_ENTER).key(term::K_ENTER);
    std::vector<std::string> l = export_doc("1");
    ASSERT_EQ(l.size(), 2u) << term::screen_text();
    EXPECT_EQ(l[0].substr(198, 2), "ZK");
    // Date, register, the seven deduction elements, then the corrected number.
    ASSERT_EQ(l[1].size(), 11u + 7 * 12 + 15) << l[1];
    EXPECT_EQ(l[1].substr(11 + 7 * 12), platform::padr("FZ 12/2026", 15));

    clear_out();
    put("naglowek", "dok_obcego", Value("Fo "));
    books_keys();
    keys().type("FZ 12/2026").key(term::K_ENTER).key(term::K_ENTER);
    l = export_doc("1");
    ASSERT_FALSE(l.empty()) << term::screen_text();
    EXPECT_EQ(l[0].substr(0, 5), "ZAFK-");
    EXPECT_EQ(l[0].substr(37, 16), platform::padr("FZ 12/2026", 16));
    EXPECT_EQ(l[0].substr(79, 5), "Fo   ");  // a return names the outside document's kind
}

// A return to the supplier as the warehouse save stores it: kind "Zd " (stock effect "4"), one
// line of 1 x 10.00 at 23 % deducted at once ("P"), its VAT stored negated (-2.30), its value
// before the return twice its price (20.00), the header's totals negated (-10.00 / -2.30). The
// deduction sums come out as 10.00 - 2 x 10.00 = -10.00 net and -2.30 VAT, the rate sums as
// -10.00 net, -2.30 VAT, -12.30 gross. Both variants write the sums with the header's sign,
// however the lines are stored: the ledger of an enterprise with a VAT register carries ZSSO
// -10.00 and V1 -2.30 in its second line and 23 % with -10.00 and -2.30 in its third, the
// other deduction elements 0; the commercial books the document's amount as stored (-12.30)
// and its rate sums -10.00 net and -2.30 VAT.
TEST_F(VaricoLines, AReturnToTheSupplierCarriesItsDeductionAndRateSums) {
    mv::assign("p_vat", Value(true));
    as_supplier_return("1");
    keys().key(term::K_ENTER).type("FZ 12/2026").key(term::K_ENTER);
    keys().type("Zwrot towarow").key(term::K_ENTER).key(term::K_ENTER);
    const std::vector<std::string> l = export_doc("1");
    ASSERT_EQ(l.size(), 3u) << term::screen_text();
    EXPECT_EQ(l[0].substr(198, 2), "SK");
    // Date, register, the seven deduction elements, then the corrected number.
    ASSERT_EQ(l[1].size(), 11u + 7 * 12 + 15) << l[1];
    const char* want[7] = {"      -10.00", "        0.00", "        0.00", "       -2.30",
                           "        0.00", "        0.00", "        0.00"};
    const char* name[7] = {"ZSSO", "ZSSOiN", "ZSSN", "V1", "V2", "V3", "ZZ"};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(l[1].substr(11 + 12 * i, 12), want[i]) << name[i] << ": " << l[1];
    }
    EXPECT_EQ(l[1].substr(11 + 7 * 12), platform::padr("FZ 12/2026", 15));
    EXPECT_EQ(l[2], "23,0      -10.0023,0       -2.30");

    // The commercial books: the document's amount as stored, the rate sums, net, with its sign.
    clear_out();
    put("naglowek", "dok_obcego", Value("Fo "));
    books_keys();
    keys().type("FZ 12/2026").key(term::K_ENTER).key(term::K_ENTER);
    const std::vector<std::string> b = export_doc("1");
    ASSERT_GE(b.size(), 3u) << term::screen_text();
    EXPECT_EQ(b[0].substr(0, 5), "ZAFK-");
    EXPECT_EQ(b[0].substr(59, 12), "      -12.30");
    EXPECT_EQ(b[1], "23,0      -10.00");
    EXPECT_EQ(b[2], "23,0       -2.30");
}

// A sales correction whose corrected document cannot be found writes no file in either
// variant: the closing box names the reason.
TEST_F(VaricoLines, ASalesCorrectionWithoutItsCorrectedDocumentIsNotWritten) {
    stand_on("5");
    put("naglowek", "nr_obcego", Value("999"));
    for (const int button : {1, 2}) {
        SCOPED_TRACE(button);
        clear_out();
        if (button == 2) keys().key(term::K_RIGHT);
        keys().key(term::K_ENTER);
        keys().action([this] { shown = term::screen_text(); }).key(term::K_ENTER);
        EXPECT_TRUE(export_doc("5").empty());
        EXPECT_NE(shown.find("Brak dokumentu korygowanego!"), std::string::npos) << shown;
    }
}

// The commercial books' classification of a sale by its kind and customer: an invoice to a VAT
// payer FVN, to one who is not FNV, a fiscal receipt P--, a sale of a kind without a VAT
// register a warehouse issue (MA, WZ-) without rates and posting numbers, its other date blank.
TEST_F(VaricoLines, TheBooksClassifyASale) {
    const struct {
        bool czy_vat;
        const char *fiskalny, *rodz_ewid, *head;
        bool rates;
    } cases[] = {{true, "0", "FV", "SPFVN", true},
                 {false, "0", "FV", "SPFNV", true},
                 {true, "1", "FV", "SPP--", true},
                 {true, "0", "  ", "MAWZ-", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        clear_out();
        customer_put("1", "czy_vat", Value(c.czy_vat));
        kind_put("fiskalny", Value(c.fiskalny));
        kind_put("rodz_ewid", Value(c.rodz_ewid));
        books_keys();
        keys().key(term::K_ENTER);
        const std::vector<std::string> l = export_doc("1");
        ASSERT_FALSE(l.empty()) << term::screen_text();
        EXPECT_EQ(l[0].substr(0, 5), c.head);
        stand_on("1");
        db::WorkArea& h = area("naglowek");
        EXPECT_EQ(l[0].substr(13, 8),
                  c.rates ? ddmmyyyy(db::field_value(h, "data_wpl").date()) : std::string(8, ' '));
        EXPECT_EQ(l[0].substr(79, 5), "Fa   ");
        size_t rate_lines = 0, posting = 0;
        for (const std::string& s : l) {
            if (s.size() == 16) ++rate_lines;
            if (s == std::string(10, ' ')) ++posting;
        }
        EXPECT_EQ(rate_lines > 0, c.rates);
        EXPECT_EQ(posting, c.rates ? 1u : 0u);
    }
}

// The remarks of a document make a line of their own, of the header's whole 40 characters.
TEST_F(VaricoLines, TheBooksCarryTheRemarks) {
    stand_on("1");
    put("naglowek", "uwagi", Value("Dostawa w dwu partiach, termin ustalony."));
    books_keys();
    keys().key(term::K_ENTER);
    const std::vector<std::string> l = export_doc("1");
    ASSERT_GE(l.size(), 2u);
    bool found = false;
    std::string all;
    for (const std::string& s : l) {
        found = found || s == "Dostawa w dwu partiach, termin ustalony.";
        all += s + "\n";
    }
    EXPECT_TRUE(found) << all;
}

// The business event: Esc, and the abandonment declined, shows the field again and the
// description typed then goes into the file, whether the "no" was typed as N or given with
// Enter on its preselected "Nie"; a blank description is never written.
TEST_F(VaricoLines, DecliningToAbandonTheEventShowsItsFieldAgain) {
    struct Case {
        int decline;
        const char* typed;
    };
    for (const Case& c : {Case{'N', "Sprzedaz towarow"}, Case{term::K_ENTER, "Sprzedaz uslug"}}) {
        SCOPED_TRACE(c.typed);
        clear_out();
        keys().key(term::K_ENTER).key(term::K_ESC).key(c.decline);
        keys().type(c.typed).key(term::K_ENTER).key(term::K_ENTER);
        const std::vector<std::string> l = export_doc("1");
        ASSERT_EQ(l.size(), 2u) << term::screen_text();
        EXPECT_EQ(l[0].substr(119, 30), platform::padr(c.typed, 30));
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The corrected number's field refuses Enter while blank, with its message; Esc and the
// abandonment confirmed leave the document out with its reason.
TEST_F(VaricoLines, TheCorrectedNumberCannotBeLeftBlank) {
    fa_a_purchase();
    kind_put("magazyn", Value("4"));
    std::string refused;
    keys().key(term::K_ENTER).key(term::K_ENTER);
    keys().action([&] { refused = term::screen_text(); }).key(term::K_ENTER);
    keys().key(term::K_ESC).key('T');
    keys().action([this] { shown = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_TRUE(export_doc("1").empty());
    EXPECT_NE(refused.find("Numer dokumentu korygowanego nie mo"), std::string::npos) << refused;
    EXPECT_NE(shown.find("Nie wprowadzono numeru faktury korygowanej!"), std::string::npos)
        << shown;
}

// Esc in the corrected number's field and "no" to giving the entry up show the field again: the
// return is written with the number then typed, never with a blank one.
TEST_F(VaricoLines, DecliningToAbandonTheCorrectedNumberShowsItsFieldAgain) {
    fa_a_purchase();
    kind_put("magazyn", Value("4"));
    mv::assign("p_vat", Value(false));
    keys().key(term::K_ENTER).key(term::K_ESC).key('N');
    keys().type("FZ 12/2026").key(term::K_ENTER);
    keys().type("Zwrot towarow").key(term::K_ENTER).key(term::K_ENTER);
    const std::vector<std::string> l = export_doc("1");
    ASSERT_EQ(l.size(), 2u) << term::screen_text();
    EXPECT_EQ(l[0].substr(119, 30), platform::padr("Zwrot towarow", 30));
    ASSERT_EQ(l[1].size(), 11u + 7 * 12 + 15) << l[1];
    EXPECT_EQ(l[1].substr(11 + 7 * 12), platform::padr("FZ 12/2026", 15));
    EXPECT_EQ(keys().pending(), 0u);
}

// The customs window of an import: F2 on a field other than the currency and the rate opens
// nothing; Esc with the question setting at 1 asks nothing and leaves the document out.
TEST_F(VaricoLines, TheCustomsWindowLeftWithEscLeavesTheImportOut) {
    kind_put("rodz_ewid", Value("IM"), "Fo ");
    fa_a_purchase();
    stand_on("1");
    put("naglowek", "dok_obcego", Value("Fo "));
    mv::assign("p_query", Value(1));
    std::string on_f2;
    keys().key(term::K_ENTER).type("Import towarow").key(term::K_ENTER);
    keys().key(term::K_F2);
    keys().action([&] { on_f2 = term::screen_text(); }).key(term::K_ESC);
    keys().action([this] { shown = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_TRUE(export_doc("1").empty());
    EXPECT_NE(on_f2.find("Edycja pozycji importu"), std::string::npos) << on_f2;
    EXPECT_EQ(on_f2.find("EUR"), std::string::npos) << on_f2;
    EXPECT_NE(shown.find("importu!"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Nie okre"), std::string::npos) << shown;
}

// The run's assignments of a business event: one for all documents first, then one for the
// document's direction, then one for its kind, whichever was made first; a hit shows no window.
TEST_F(VaricoLines, TheRunsAssignmentsTakeAllThenDirectionThenKind) {
    auto entry = [](const char* scope, const char* kind, const char* opis) {
        return Value::array({Value(scope), Value(kind), Value(platform::padr(opis, 30))});
    };
    const struct {
        std::vector<Value> list;
        const char* want;
    } cases[] = {
        {{entry("d", "Fa ", "Rodzaj"), entry("s", "   ", "Sprzedaz")}, "Sprzedaz"},
        {{entry("z", "   ", "Zakup"), entry("d", "Fa ", "Rodzaj")}, "Rodzaj"},
        {{entry("d", "Fa ", "Rodzaj"), entry("s", "   ", "Sprzedaz"), entry("a", "   ", "Razem")},
         "Razem"},
        {{entry("d", "Fk ", "Inny"), entry("s", "   ", "Pierwszy"), entry("s", "   ", "Drugi")},
         "Pierwszy"},
    };
    stand_on("1");
    kind_put("oper_kier", Value("s"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        mv::PrivateScope scope;
        scope.declare("aZdGosp", Value::array(c.list));
        scope.declare("m_opis", Value(std::string(30, ' ')));
        EXPECT_TRUE(exchange::varico::daj_zdgosp(0, true));
        EXPECT_EQ(mv::text("m_opis"), platform::padr(c.want, 30));
    }
}

// The windows show the document's number without its blanks: the frame on its row stays
// whole (the event window's right edge at column 72, the corrected number's at 69).
TEST_F(VaricoLines, TheWindowsFramesStayWholeOnTheNumbersRow) {
    char32_t event_edge = 0, number_edge = 0;
    keys().key(term::K_ENTER);
    keys()
        .action([&] { event_edge = screen_cell(13, 72); })
        .type("Sprzedaz towarow")
        .key(term::K_ENTER);
    keys().key(term::K_ENTER);
    EXPECT_EQ(export_doc("1").size(), 2u);
    EXPECT_EQ(event_edge, U'\u2551');

    clear_out();
    fa_a_purchase();
    kind_put("magazyn", Value("4"));
    keys().key(term::K_ENTER);
    keys().action([&] { number_edge = screen_cell(13, 69); }).type("FZ 1").key(term::K_ENTER);
    keys().type("Zwrot").key(term::K_ENTER).key(term::K_ENTER);
    EXPECT_FALSE(export_doc("1").empty()) << term::screen_text();
    EXPECT_EQ(number_edge, U'\u2551');
}

// The after-save hook asks and writes nothing for a document it does not take: a kind of stock
// effect 1, a header no longer current, the setting "Nie"; with "Po zapytaniu" answered no it
// asks its question and writes nothing.
TEST_F(VaricoLines, TheHookLeavesAloneWhatItDoesNotExport) {
    std::string asked;
    mv::assign("var_ifgen", Value(3));
    keys().action([&] { asked = term::screen_text(); }).key('N');
    EXPECT_TRUE(export_doc("1").empty());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.find("Czy zapisa"), std::string::npos) << asked;
    EXPECT_NE(asked.find("eksportu Varico-Pozna"), std::string::npos) << asked;

    const struct {
        const char* what;
        double ifgen;
        const char* magazyn;
        bool aktualny;
    } cases[] = {
        {"stock effect 1", 1, "1", true}, {"not current", 1, "3", false}, {"Nie", 2, "3", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mv::assign("var_ifgen", Value(c.ifgen));
        kind_put("magazyn", Value(c.magazyn));
        stand_on("1");
        put("naglowek", "aktualny", Value(c.aktualny));
        keys().key(term::K_ESC);
        const size_t before = keys().pending();
        EXPECT_TRUE(export_doc("1").empty());
        EXPECT_EQ(keys().pending(), before) << "a window read a key";
        kind_put("magazyn", Value("3"));
        stand_on("1");
        put("naglowek", "aktualny", Value(true));
    }
}

// The customs chain of the window carried into the import's part: a statistical value of
// 1000.00 typed over the converted one, duty 10 % (100.00), border tax 5 % of 1100.00 (55.00),
// excise 2 % of 1155.00 (23.10), handling fee 7.00; "KZ" empty before them.
TEST_F(VaricoLines, TheImportsChargesAreTheCustomsChainsSteps) {
    kind_put("rodz_ewid", Value("IM"), "Fo ");
    fa_a_purchase();
    stand_on("1");
    put("naglowek", "dok_obcego", Value("Fo "));
    mv::assign("p_vat", Value(false));
    keys().key(term::K_ENTER).type("Import towarow").key(term::K_ENTER);
    keys().type("100").key(term::K_ENTER).type("EUR").key(term::K_ENTER);
    keys().type("1000").key(term::K_ENTER);
    keys().type("10").key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER);
    keys().type("5").key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER);
    keys().type("2").key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER);
    keys().key(term::K_ENTER).key(term::K_ENTER);
    keys().type("7").key(term::K_ENTER);
    keys().key(term::K_ENTER);
    const std::vector<std::string> l = export_doc("1");
    ASSERT_EQ(l.size(), 2u) << term::screen_text();
    EXPECT_EQ(l[0][198], 'I');
    const std::string& w2 = l[1];
    ASSERT_EQ(w2.size(), 11u + 7 * 12 + 12 + 4 * 12) << w2;
    const size_t kz = 11 + 7 * 12;
    EXPECT_EQ(w2.substr(kz, 12), std::string(12, ' '));
    EXPECT_EQ(w2.substr(kz + 12), "      100.00       55.00       23.10        7.00");
}

// The file of one document is named by its kind and the first five characters of its number.
TEST_F(VaricoLines, TheFileIsNamedByKindAndNumber) {
    const struct {
        const char *numer, *name;
    } cases[] = {{"    12", "fa12.txt"}, {"123456", "fa12345.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_out();
        stand_on("1");
        put("naglowek", "numer", Value(c.numer));
        books_keys();
        keys().key(term::K_ENTER);
        EXPECT_FALSE(export_doc("1").empty());
        EXPECT_TRUE(stdfs::exists(out + "/" + c.name)) << term::screen_text();
    }
}

// A document whose customer is missing is told with the advice to put the tables in order and
// then in the closing box; no file.
TEST_F(VaricoLines, ADocumentWithoutItsCustomerIsNotWritten) {
    stand_on("1");
    put("naglowek", "kontrahent", Value("ZZZZZZ"));
    std::string missing;
    books_keys();
    keys().action([&] { missing = term::screen_text(); }).key(term::K_ENTER);
    keys().action([this] { shown = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_TRUE(export_doc("1").empty());
    EXPECT_NE(missing.find("Nie znaleziono dokumentu w bazie KONTRAHE.dbf!"), std::string::npos)
        << missing;
    EXPECT_NE(missing.find("BRELSTANA."), std::string::npos) << missing;
    EXPECT_NE(shown.find("Podczas generowania pliku:"), std::string::npos) << shown;
}

// A document without a number or without a date is not written; the closing box names the
// reason of its variant (the ledger's invoice number, the books' document number).
TEST_F(VaricoLines, ADocumentWithoutNumberOrDateIsNotWritten) {
    const struct {
        int button;
        const char* field;
        const char* why;
    } cases[] = {{1, "nr_dowodu", "dny numer faktury!"},
                 {2, "nr_dowodu", "dny numer dokumentu!"},
                 {1, "data_dok", "dna data dokumentu !"},
                 {2, "data_dok", "dna data dokumentu !"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.button));
        clear_out();
        stand_on("1");
        const Value kept = db::field_value(area("naglowek"), c.field);
        put("naglowek", c.field,
            std::string(c.field) == "data_dok" ? Value(platform::Date{}) : Value(""));
        if (c.button == 2) keys().key(term::K_RIGHT);
        keys().key(term::K_ENTER);
        // The ledger asks the event only after the date and the number.
        keys().action([this] { shown = term::screen_text(); }).key(term::K_ENTER);
        EXPECT_TRUE(export_doc("1").empty());
        EXPECT_NE(shown.find(c.why), std::string::npos) << shown;
        stand_on("1");
        put("naglowek", c.field, kept);
    }
}

// A selection run in which the first document fails part-way (its business event abandoned
// after its first line was begun): the file holds the other document whole and nothing of the
// failed one, and the report tells the failure.
TEST_F(VaricoLines, ADocumentFailingPartWayInARunLeavesNothingInTheFile) {
    using term::K_DOWN;
    using term::K_ENTER;
    platform::tk::set_report_folder(dir);
    db::areas().select_area(area("naglowek").number());
    keys().key(K_ENTER);  // "KPiR"
    keys().key(term::K_F6).key(' ').key(K_DOWN).key(' ').key(K_ENTER).key(term::K_F10);
    keys().keys({K_DOWN, K_DOWN, K_ENTER}).type("raport.txt").key(K_ENTER);
    // Fa 1: the event abandoned (the key waits for the window: typed ahead, the run's progress
    // would take the Esc for the operator stopping it); Kv 5: typed, for itself only.
    std::string screen;
    keys().action([] {}).key(term::K_ESC).key('T');
    // The assignment's lines: each option's explanation after it in 20 letters.
    std::vector<size_t> dash;
    keys().action([] {}).type("Korekta").key(K_ENTER);
    keys()
        .action([&] {
            for (const std::u32string& r : screen_lines()) {
                const size_t d = r.find(U" - do");
                if (d == std::u32string::npos) continue;
                for (const char32_t* o :
                     {U"Aktualny", U"Dokumenty Kv", U"Dokumenty SPRZEDA", U"Wszystkie"}) {
                    const size_t at = r.find(o);
                    if (at != std::u32string::npos && at < d) {
                        dash.push_back(d - at);
                        break;
                    }
                }
            }
        })
        .key(K_ENTER);
    keys().action([&] { screen = term::screen_text(); }).key(K_ENTER);
    for (int i = 0; i < 4; ++i) keys().action([] {}).key(term::K_ESC);
    run_selection();
    const std::vector<std::string> names = out_names();
    ASSERT_EQ(names, std::vector<std::string>{platform::dtos(platform::today()) + ".txt"})
        << screen;
    const std::string text = read(out + "/" + names[0]);
    const std::vector<std::string> l = zel_test::crlf_lines(text);
    stand_on("5");
    const std::string nr5 = platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    ASSERT_EQ(l.size(), 2u) << text << screen;
    ASSERT_EQ(l[0].size(), 200u) << text;
    EXPECT_EQ(l[0].substr(8, 16), platform::padr(nr5, 16));
    EXPECT_EQ(l[0].substr(119, 30), platform::padr("Korekta", 30));
    const std::string report = read(dir + "/raport.txt");
    EXPECT_NE(report.find("Nie wybrano opisu zdarzenia gospodarczego"), std::string::npos)
        << report;
    EXPECT_EQ(dash, std::vector<size_t>(4, 20));
}

// A purchase naming an outside kind that is not in the kinds' table is not written; the reason
// names the outside document's number.
TEST_F(VaricoLines, APurchaseOfAnUnknownOutsideKindIsNotWritten) {
    fa_a_purchase();
    stand_on("1");
    put("naglowek", "dok_obcego", Value("#Q#"));
    put("naglowek", "nr_obcego", Value("OBC 7/2026"));
    keys().key(term::K_ENTER).type("Zakup").key(term::K_ENTER);
    keys().action([this] { shown = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_TRUE(export_doc("1").empty());
    EXPECT_NE(shown.find("Brak dokumentu: OBC 7/2026 w bazie DOKUMENT"), std::string::npos)
        << shown;
}

// The blank posting group: its node holds the two accounts and the two amounts in blanks of
// their widths, and is closed again.
TEST(VaricoPostingGroup, ABlankGroupOfTwoAccountsAndTwoAmounts) {
    namespace tk = platform::tk;
    ASSERT_TRUE(tk::ie_init());
    std::string opis;
    ASSERT_TRUE(exchange::varico::va_addnode("Varico", opis));
    EXPECT_TRUE(exchange::varico::var_przeks(opis));
    EXPECT_EQ(opis, "");
    EXPECT_EQ(tk::ie_items(), 1u);  // the group closed: the root is current again
    EXPECT_TRUE(exchange::varico::va_parentnode(opis));
    const std::optional<tk::DefinitionFile> def =
        tk::parse_definition("layout text\nroot Varico\nlines Towary\n");
    ASSERT_TRUE(def.has_value());
    const std::optional<std::string> text = tk::ie_text(*def);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, std::string(20 + 20 + 12 + 12, ' ') + "\r\n");
    tk::ie_destroy();
}

// PgDn in the customs window does not confirm it: the entry starts again with the values typed,
// and what is confirmed with Enter at its end is written (the handling fee 7.00, not nothing).
TEST_F(VaricoLines, PgDnInTheCustomsWindowDoesNotConfirmIt) {
    kind_put("rodz_ewid", Value("IM"), "Fo ");
    fa_a_purchase();
    stand_on("1");
    put("naglowek", "dok_obcego", Value("Fo "));
    mv::assign("p_vat", Value(false));
    keys().key(term::K_ENTER).type("Import towarow").key(term::K_ENTER);
    keys().type("100").key(term::K_PGDN);
    keys().action([] {}).type("100").key(term::K_ENTER).type("EUR").key(term::K_ENTER);
    keys().key(term::K_ENTER).type("10").key(term::K_ENTER);
    for (int i = 0; i < 10; ++i) keys().key(term::K_ENTER);
    keys().type("7").key(term::K_ENTER).key(term::K_ENTER);
    const std::vector<std::string> l = export_doc("1");
    ASSERT_EQ(l.size(), 2u) << term::screen_text();
    const std::string& w2 = l[1];
    ASSERT_EQ(w2.size(), 11u + 7 * 12 + 12 + 4 * 12) << w2;
    EXPECT_EQ(w2.substr(w2.size() - 12), "        7.00");
    EXPECT_GT(platform::read_number(w2.substr(11 + 7 * 12 + 12, 12)), 0);  // the duty
}

// A file of the same name already in the folder, its replacement refused: the file stays as it
// was and the closing box tells why, with no file name.
TEST_F(VaricoLines, AnExistingFileWhoseReplacementIsRefusedStaysAsItWas) {
    {
        std::ofstream old(out + "/fa1.txt", std::ios::binary);
        old << "earlier";
    }
    std::string asked;
    books_keys();
    keys().action([&] { asked = term::screen_text(); }).key('N');
    keys().action([this] { shown = term::screen_text(); }).key(term::K_ENTER);
    stand_on("1");
    db::areas().select_area(area("naglowek").number());
    exchange::wystaw_vardok();
    EXPECT_EQ(read(out + "/fa1.txt"), "earlier");
    EXPECT_NE(asked.find("fa1.txt"), std::string::npos) << asked;
    EXPECT_NE(shown.find("Dokument istnieje na dysku. Aktualizacja anulowana."), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Podczas generowania pliku:"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("fa1.txt"), std::string::npos) << shown;
}

// A document of the kind "Sn " is numbered "SN: " and its date, its own number empty, in both
// variants.
TEST_F(VaricoLines, ASnDocumentIsNumberedByItsDate) {
    stand_on("1");
    put("naglowek", "dokument", Value("Sn "));
    put("naglowek", "nr_dowodu", Value(""));
    const std::string want = platform::padr(
        "SN: " + platform::dtoc(db::field_value(area("naglowek"), "data_dok").date()), 16);
    keys().key(term::K_ENTER).type("Sprzedaz").key(term::K_ENTER).key(term::K_ENTER);
    std::vector<std::string> l = export_doc("1");
    ASSERT_EQ(l.size(), 2u) << term::screen_text();
    EXPECT_EQ(l[0].substr(8, 16), want);
    clear_out();
    books_keys();
    keys().key(term::K_ENTER);
    l = export_doc("1");
    ASSERT_FALSE(l.empty()) << term::screen_text();
    EXPECT_EQ(l[0].substr(21, 16), want);
    EXPECT_EQ(l[0].substr(79, 5), "Sn   ");
}

// A document of a run that fails before it writes anything (a correction whose corrected
// document is missing) takes nothing of the document written before it.
TEST_F(VaricoLines, ADocumentFailingBeforeItsNodeKeepsTheOneBefore) {
    using term::K_DOWN;
    using term::K_ENTER;
    stand_on("5");
    put("naglowek", "nr_obcego", Value("999"));
    platform::tk::set_report_folder(dir);
    db::areas().select_area(area("naglowek").number());
    keys().key(K_ENTER);  // "KPiR"
    keys().key(term::K_F6).key(' ').key(K_DOWN).key(' ').key(K_ENTER).key(term::K_F10);
    keys().keys({K_DOWN, K_DOWN, K_ENTER}).type("raport.txt").key(K_ENTER);
    keys().action([] {}).type("Sprzedaz towarow").key(K_ENTER).key(K_ENTER);  // Fa 1
    keys().action([] {}).key(K_ENTER);                                        // the end of the run
    for (int i = 0; i < 4; ++i) keys().action([] {}).key(term::K_ESC);
    try {
        exchange::gendok2xml(Value(3));
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << "\n" << term::screen_text();
    }
    const std::string path = out + "/" + platform::dtos(platform::today()) + ".txt";
    const std::vector<std::string> l = zel_test::crlf_lines(read(path));
    stand_on("1");
    ASSERT_EQ(l.size(), 2u) << read(path);
    EXPECT_EQ(l[0].substr(8, 16),
              platform::padr(platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu")), 16));
    EXPECT_NE(read(dir + "/raport.txt").find("Brak dokumentu korygowanego!"), std::string::npos);
}

// A selection run whose every document fails (the one marked, a correction whose corrected
// document is missing) writes no file of the day: an earlier file of that name stays as it was,
// without the replace question, and without one no empty file is left. The closing box and the
// report say that no document was exported, never that the export succeeded.
TEST_F(VaricoLines, ARunInWhichEveryDocumentFailsWritesNoFile) {
    using term::K_DOWN;
    using term::K_ENTER;
    stand_on("5");
    put("naglowek", "nr_obcego", Value("999"));
    platform::tk::set_report_folder(dir);
    const std::string day = platform::dtos(platform::today()) + ".txt";
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "an earlier file of the day" : "no file before");
        clear_out();
        stdfs::remove(dir + "/raport.txt");
        if (earlier) std::ofstream(out + "/" + day, std::ios::binary) << "earlier";
        db::areas().select_area(area("naglowek").number());
        keys().key(K_ENTER);  // "KPiR"
        // Kv 5 alone marked.
        keys().key(term::K_F6).key(K_DOWN).key(K_DOWN).key(' ').key(K_ENTER).key(term::K_F10);
        keys().keys({K_DOWN, K_DOWN, K_ENTER}).type("raport.txt").key(K_ENTER);
        keys().key(K_ENTER);                    // the closing box
        keys().action([] {}).key(term::K_ESC);  // out of the selection
        run_selection();
        EXPECT_EQ(out_names(),
                  earlier ? std::vector<std::string>{day} : std::vector<std::string>{});
        if (earlier) {
            EXPECT_EQ(read(out + "/" + day), "earlier");
        }
        const std::string nothing =
            platform::text::_p("X`aden dokument nie zostal` wyeksportowany");
        const std::string closing = platform::tk::last_message_text();
        EXPECT_NE(closing.find(nothing), std::string::npos) << closing;
        const std::string report = read(dir + "/raport.txt");
        EXPECT_NE(report.find("Brak dokumentu korygowanego!"), std::string::npos) << report;
        EXPECT_NE(report.find(nothing), std::string::npos) << report;
        EXPECT_EQ(report.find("Eksport do pliku zako"), std::string::npos) << report;
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A run whose second document, an import, fails in its second line (the customs window left)
// after its first line was closed: nothing of it in the file, the document before it whole.
TEST_F(VaricoLines, AnImportFailingInItsSecondLineInARunLeavesNothingInTheFile) {
    using term::K_DOWN;
    using term::K_ENTER;
    kind_put("rodz_ewid", Value("IM"), "Fo ");
    kind_put("oper_kier", Value("z"), "Kv ");
    kind_put("rodz_ewid", Value("ZV"), "Kv ");
    kind_put("vat", Value("0"), "Kv ");
    stand_on("5");
    put("naglowek", "dok_obcego", Value("Fo "));
    mv::assign("p_query", Value(1));
    platform::tk::set_report_folder(dir);
    db::areas().select_area(area("naglowek").number());
    keys().key(K_ENTER);  // "KPiR"
    keys().key(term::K_F6).key(' ').key(K_DOWN).key(' ').key(K_ENTER).key(term::K_F10);
    keys().keys({K_DOWN, K_DOWN, K_ENTER}).type("raport.txt").key(K_ENTER);
    keys().action([] {}).type("Sprzedaz").key(K_ENTER).key(K_ENTER);  // Fa 1
    keys().action([] {}).type("Import").key(K_ENTER).key(K_ENTER);    // Kv 5: its event,
    keys().action([] {}).key(term::K_ESC);                            // the customs left
    keys().action([] {}).key(K_ENTER);                                // the end of the run
    for (int i = 0; i < 4; ++i) keys().action([] {}).key(term::K_ESC);
    try {
        exchange::gendok2xml(Value(3));
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << "\n" << term::screen_text();
    }
    const std::string path = out + "/" + platform::dtos(platform::today()) + ".txt";
    const std::vector<std::string> l = zel_test::crlf_lines(read(path));
    stand_on("1");
    ASSERT_EQ(l.size(), 2u) << read(path) << read(dir + "/raport.txt");
    EXPECT_EQ(l[0].substr(8, 16),
              platform::padr(platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu")), 16));
    EXPECT_EQ(l[0].substr(119, 30), platform::padr("Sprzedaz", 30));
    EXPECT_NE(read(dir + "/raport.txt").find("importu!"), std::string::npos);
}

// With the question setting above 1, Esc in the customs window asks "Czy kontynuowac` ?": yes
// takes the entry up again (the charges then confirmed are written), no leaves the import out.
TEST_F(VaricoLines, EscInTheCustomsWindowAsksWhetherToGoOn) {
    kind_put("rodz_ewid", Value("IM"), "Fo ");
    fa_a_purchase();
    stand_on("1");
    put("naglowek", "dok_obcego", Value("Fo "));
    mv::assign("p_vat", Value(false));
    mv::assign("p_query", Value(2));
    for (const char answer : {'T', 'N'}) {
        SCOPED_TRACE(answer);
        clear_out();
        std::string asked;
        keys().key(term::K_ENTER).type("Import towarow").key(term::K_ENTER);
        keys().action([] {}).key(term::K_ESC);
        keys().action([&] { asked = term::screen_text(); }).key(answer);
        if (answer == 'T') {
            keys().action([] {}).type("100").key(term::K_ENTER).type("EUR").key(term::K_ENTER);
            keys().key(term::K_ENTER).type("10").key(term::K_ENTER);
            for (int i = 0; i < 10; ++i) keys().key(term::K_ENTER);
            keys().type("7").key(term::K_ENTER);
        }
        keys().action([this] { shown = term::screen_text(); }).key(term::K_ENTER);
        const std::vector<std::string> l = export_doc("1");
        EXPECT_NE(asked.find("Czy kontynuowa"), std::string::npos) << asked;
        if (answer == 'T') {
            ASSERT_EQ(l.size(), 2u) << shown;
            EXPECT_EQ(l[1].substr(l[1].size() - 12), "        7.00");
        } else {
            EXPECT_TRUE(l.empty());
            EXPECT_NE(shown.find("importu!"), std::string::npos) << shown;
        }
    }
}

// The currency field refuses the złoty symbols, a symbol of two letters and one the currency
// dictionary does not hold: the field stays, and the currency typed over it then is taken.
TEST_F(VaricoLines, TheCustomsCurrencyRefusesZlotyAndUnknownSymbols) {
    kind_put("rodz_ewid", Value("IM"), "Fo ");
    fa_a_purchase();
    stand_on("1");
    put("naglowek", "dok_obcego", Value("Fo "));
    mv::assign("p_vat", Value(false));
    for (const char* refused : {"PLN", "PLZ", "EU", "QQQ"}) {
        SCOPED_TRACE(refused);
        clear_out();
        std::string field;
        keys().key(term::K_ENTER).type("Import towarow").key(term::K_ENTER);
        keys().action([] {}).type("100").key(term::K_ENTER).type(refused).key(term::K_ENTER);
        keys().action([] {}).key(term::K_HOME).type("EUR").key(term::K_ENTER);
        keys().key(term::K_ENTER).type("10").key(term::K_ENTER);
        for (int i = 0; i < 10; ++i) keys().key(term::K_ENTER);
        keys().type("7").key(term::K_ENTER).key(term::K_ENTER);
        const std::vector<std::string> l = export_doc("1");
        ASSERT_EQ(l.size(), 2u) << term::screen_text();
        EXPECT_EQ(l[1].substr(l[1].size() - 12), "        7.00");
        EXPECT_GT(platform::read_number(l[1].substr(11 + 7 * 12 + 12, 12)), 0);  // the duty
    }
}

// A document whose total is too wide for the file's 12-character amount field (a net value of
// 9 999 999 999.99 with its VAT) is not written in the commercial books' variant, whose
// document amount is the header's total: the closing window names the document and the amount,
// and no file is left (no amount written as stars).
TEST_F(VaricoLines, ATotalWiderThanItsFieldIsRefusedNamingTheDocument) {
    stand_on("1");
    put("naglowek", "wartosc", Value(9999999999.99));
    const std::string nr = platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    ASSERT_GT(db::field_num(area("naglowek"), "kw_podatku"), 0.01);
    books_keys();
    keys().action([this] { shown = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_TRUE(export_doc("1").empty());
    EXPECT_NE(shown.find("Dokument Fa " + nr), std::string::npos) << shown;
    const double vat = db::field_num(area("naglowek"), "kw_podatku");
    const std::string total = platform::alltrim(platform::str(9999999999.99 + vat, 30, 2));
    EXPECT_NE(shown.find("KwotaDok " + total + " nie mieści się w"), std::string::npos) << shown;
    EXPECT_TRUE(stdfs::is_empty(out));
}

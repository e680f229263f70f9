// The records of the Varico tree (a failure told in the document's error text, a success leaving
// it as it was), the payment of a purchase as the ledger's first line carries it (the first
// payment booked against the document's settlement with its cash document, or none at all), and
// the question of the variant.
#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/edi/edi_export.h"
#include "exchange/varico/varico.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/term/keys.h"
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
namespace tk = platform::tk;
namespace var = exchange::varico;

const char* const kWriteFailed = "Bl`a`d zapisu do bazy tymczasowej eksportu";
const char* const kParentFailed = "Bl`a`d przejs`cia do we`zl`a nadrze`dnego";

// A refused record or step back sets its text; a record written keeps the text there was.
TEST(VaricoRecords, AFailureSetsItsTextASuccessKeepsTheOneBefore) {
    ASSERT_TRUE(tk::ie_init());
    std::string opis = "earlier";
    EXPECT_FALSE(var::va_parentnode(opis));  // no node open
    EXPECT_EQ(opis, kParentFailed);
    opis = "earlier";
    EXPECT_TRUE(var::va_addnode("Dokumenty", opis));
    EXPECT_TRUE(var::va_addnode("Dokument", opis));
    EXPECT_TRUE(var::va_addelem("NrDok", Value(std::string(16, ' ')), 16, opis));
    EXPECT_TRUE(var::va_addelem("Kwota", Value(12.5, 15, 2), 12, opis));
    // A text longer than its width is handed over as it is.
    EXPECT_TRUE(var::va_addelem("Opis", Value("Sprzedaz towarow i uslug"), 10, opis));
    EXPECT_TRUE(var::va_parentnode(opis));
    EXPECT_EQ(opis, "earlier");
    EXPECT_FALSE(var::va_addnode("", opis));  // a node the engine refuses
    EXPECT_EQ(opis, kWriteFailed);
    opis = "earlier";
    EXPECT_FALSE(var::va_addelem("", Value("x"), 1, opis));
    EXPECT_EQ(opis, kWriteFailed);
    // Still inside "Dokumenty": one step back to the top, the next refused.
    opis.clear();
    EXPECT_TRUE(var::va_parentnode(opis));
    EXPECT_EQ(opis, "");
    EXPECT_FALSE(var::va_parentnode(opis));
    EXPECT_EQ(opis, kParentFailed);
    tk::ie_destroy();
}

class VaricoPayment : public varico_test::VaricoTest {
  protected:
    void SetUp() override {
        VaricoTest::SetUp();
        if (HasFatalFailure()) return;
        // The demo's invoice 1 made a purchase invoice of a supplier: its kind's direction.
        db::WorkArea& k = area("dokument");
        k.set_order(1);
        ASSERT_TRUE(k.seek(Value("00011Fa ")));
        put("dokument", "oper_kier", Value("z"));
        put("dokument", "rodz_ewid", Value("ZV"));
        stand_on("1");
        db::WorkArea& n = area("naglowek");
        odnosnik = db::field_text(n, "odnosnik");
        kontrahent = db::field_text(n, "kontrahent");
        day = db::field_value(n, "data_dok").date();
    }
    void append(const char* alias, std::initializer_list<std::pair<const char*, Value>> fields) {
        db::WorkArea& w = area(alias);
        db::AreaGuard sel(w.number());
        ASSERT_TRUE(db::_appe_blan());
        for (const auto& [f, v] : fields) db::put_field(w, f, v);
        w.table().flush_record();
        db::_db_unlock();
    }
    // The settlement of invoice 1 with two payments, the first of 100.00 two days after it.
    void settlement() {
        append("rozrach", {{"przeds", Value("0001")},
                           {"zaklad", Value("1")},
                           {"oper_kier", Value("z")},
                           {"kontrahent", Value(kontrahent)},
                           {"dokument", Value("Fz ")},
                           {"nr_dowodu", Value("FZ 17/2026")},
                           {"data_dok", Value(day)},
                           {"wartosc", Value(150.0)},
                           {"vat_odn", Value(odnosnik)}});
        for (const auto& [kwota, days] : {std::pair{100.0, 2}, std::pair{50.0, 5}})
            append("platnosc", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"oper_kier", Value("z")},
                                {"kontrahent", Value(kontrahent)},
                                {"dokument", Value("Fz ")},
                                {"nr_dowodu", Value("FZ 17/2026")},
                                {"data_zapl", Value(platform::Date{day.jd + days})},
                                {"kwota", Value(kwota)},
                                {"vat_odn", Value(odnosnik)}});
    }
    // The cash turnover record of the settlement, for this contractor.
    void cash(const std::string& who) {
        ASSERT_TRUE(db::_open_set("KASA_OBR", "S"));
        append("kasa_obr", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"kontrahent", Value(who)},
                            {"data_dok", Value(day)},
                            {"dokument", Value("Fz ")},
                            {"nr_dowodu", Value("FZ 17/2026")},
                            {"kwota", Value(150.0)}});
        db::_close_set("KASA_OBR");
    }
    // The ledger's first line of invoice 1 exported after its save in the KPiR variant.
    std::string first_line() {
        for (const auto& e : stdfs::directory_iterator(out)) stdfs::remove(e.path());
        stand_on("1");
        db::areas().select_area(area("naglowek").number());
        keys().key(term::K_ENTER);  // KPiR
        keys().type("Zakup towarow").key(term::K_ENTER);
        keys().key(term::K_ENTER);
        exchange::wystaw_vardok();
        for (const auto& e : stdfs::directory_iterator(out)) {
            const std::vector<std::string> l = zel_test::crlf_lines(read(e.path().string()));
            if (!l.empty()) return l[0];
        }
        return "";
    }
    std::string odnosnik, kontrahent;
    platform::Date day;
};

std::string ddmmyyyy(platform::Date d) {
    const std::string s = platform::dtos(d);
    return s.substr(6, 2) + s.substr(4, 2) + s.substr(0, 4);
}

// Paid in two instalments through the cash desk: the first payment's own amount and date, and
// the cash document's number.
TEST_F(VaricoPayment, TheFirstPaymentOfTheSettlementWithItsCashDocument) {
    settlement();
    cash(kontrahent);
    const std::string w1 = first_line();
    ASSERT_EQ(w1.size(), 200u) << w1;
    EXPECT_EQ(w1.substr(149, 12), "      100.00");
    EXPECT_EQ(w1.substr(161, 10), ddmmyyyy(platform::Date{day.jd + 2}) + "  ");
    EXPECT_EQ(w1.substr(171, 15), platform::padr("FZ 17/2026", 15));
}

// A payment without its cash turnover record (here one of another contractor), or no
// settlement at all: no payment data, although the payments are booked.
TEST_F(VaricoPayment, NoPaymentDataWithoutTheCashRecord) {
    for (const bool booked : {false, true}) {
        SCOPED_TRACE(booked);
        if (booked) {
            settlement();
            cash("999999");
        }
        const std::string w1 = first_line();
        ASSERT_EQ(w1.size(), 200u) << w1;
        EXPECT_EQ(w1.substr(149, 12), "        0.00");
        EXPECT_EQ(w1.substr(161, 10), std::string(10, ' '));
        EXPECT_EQ(w1.substr(171, 15), std::string(15, ' '));
    }
}

// The variant question with its explanation; "Rezygnacja" exports nothing.
TEST_F(VaricoPayment, TheVariantQuestionGivenUpExportsNothing) {
    stand_on("1");
    db::areas().select_area(area("naglowek").number());
    std::string screen;
    keys()
        .action([&screen] { screen = term::screen_text(); })
        .key(term::K_RIGHT)
        .key(term::K_RIGHT)
        .key(term::K_RIGHT)
        .key(term::K_ENTER);
    exchange::wystaw_vardok();
    EXPECT_TRUE(stdfs::is_empty(out));
    for (const char* line : {"Wybierz rodzaj eksportu", "Dla eksportu w formacie VARICO - Poznań",
                             "Możliwe są następujące warianty eksportu:",
                             "KPiR             - Eksport do księgi przychodów",
                             "Ks. handl. + VAT - Eksport do ksiąg handlowych",
                             "Rezygnacja       - Rezygnacja", "Ks.handl.+VAT"})
        EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
}

}  // namespace

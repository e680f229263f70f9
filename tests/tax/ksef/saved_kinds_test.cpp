// The e-invoice file of a document the program's own sales save made in the demo folder: a value
// correction in euro of a euro invoice, written by KSEF_RAP_FA (the entry the save calls),
// checked against the official schema and read back: its amounts in euro per rate as the
// document keeps them, its VAT per rate in złoty as the save turned it and the VAT register
// holds it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/numfmt.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/ksef_schema.h"
#include "platform/suite/posting/posting.h"
#include "platform/term/keys.h"
#include "platform/xml/xml.h"
#include "tax/ksef_writer/ksef_writer.h"
#include "tax/tax.h"
#include "tests/exchange/edi/export_fixture.h"
#include "tests/support/quiet_deletion.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace xml = platform::xml;

class KsefSavedKinds : public export_test::ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        if (HasFatalFailure()) return;
        std::string why;
        ASSERT_TRUE(
            platform::suite::install_ksef_schema(std::string(ZEL_SHARED_DIR) + "/schemas", &why))
            << why;
        for (const char* t : {"PRZEDS", "ZAKLAD"})
            if (!db::areas().find(t)) {
                ASSERT_TRUE(db::_open_set(t, "")) << t;
            }
        // The rate table open where the currency services keep it, as after a rate was looked up.
        Value id(platform::str(16, 6));
        ASSERT_TRUE(platform::suite::currency::dajkurs4id(id, "EUR", Value(platform::today())));
        mv::declare_public("p_query") = Value(1);
        mv::declare_public("sp_ks_ind") = Value(true);
    }
    // The number at path under node; a failure when it is not there.
    static double number_at(const xml::Node& node, const char* path) {
        const std::optional<std::string> t = node.child_text(path);
        EXPECT_TRUE(t) << path;
        return t ? platform::read_number(*t) : 0.0;
    }
    std::optional<xml::Document> written(const std::string& ref) {
        bool made = false;
        std::string seen;
        for (int i = 0; i < 3; ++i)
            keys()
                .action([&seen] { seen += platform::term::screen_text() + "\n----\n"; })
                .key(platform::term::K_ESC);
        try {
            made = tax::ksef_rap_fa(platform::padl(ref, 6));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << seen;
            return std::nullopt;
        }
        if (!made) {
            ADD_FAILURE() << "no file for " << ref << "\n" << seen;
            return std::nullopt;
        }
        const std::string path = tax::ksef::last_written_file();
        const xml::Validation v = xml::validate_file(
            path, std::string(ZEL_SHARED_DIR) + "/schemas/ksef/schemat_FA(3)_v1-0E.xsd",
            std::string(ZEL_SHARED_DIR) + "/schemas/catalog.xml");
        EXPECT_TRUE(v.valid) << (v.errors.empty() ? "" : v.errors.front());
        return xml::Document::load_file(path);
    }
};

}  // namespace

// An invoice of 12.30 saved and passed to settlements, paid in full today through the
// settlements' payment: its e-invoice says it is paid ("Zaplacono" 1). Deleted with its entry
// and payment kept ("Nie usuwac` x`adnych"), and a new invoice saved under the number so freed,
// left out of settlements: the new one's e-invoice says nothing of a payment, the entry under
// its data being what the deleted invoice left.
TEST_F(KsefSavedKinds, AnEntryADeletionKeptGivesNoPaymentToANewInvoiceOnItsNumber) {
    ASSERT_TRUE(db::_open_set("ROZRACH | PLATNOSC", ""));
    for (const char* f : {"_wrk_rozrach", "p_vat", "_wrk_vat"}) mv::declare_public(f) = Value(true);
    for (const char* f : {"sp_rozr", "sp_kontr", "sp_rr_dane"}) mv::declare_public(f) = Value(1);
    mv::declare_public("sp_zaplac") = Value(0);
    // "Chcesz utworzyc` plik XML dla dokumentu ?" "Tak".
    keys().key(platform::term::K_ENTER);
    const std::string first = save_zloty_invoice();
    EXPECT_EQ(keys().pending(), 0u);
    stand_on(first);
    db::WorkArea& n = area("naglowek");
    const double numer = db::field_num(n, "numer");
    const std::string nr = db::field_text(n, "nr_dowodu");
    platform::suite::Payment p;
    p.kontrahent = db::field_text(n, "kontrahent");
    p.data_zapl = platform::today();
    p.forma_zapl = "przelew";
    p.kwota = 12.30;
    p.waluta = "PLN";
    p.dokument = "Fa ";
    p.nr_dowodu = db::field_text(n, "nr_dowodu");
    p.oper_kier = "s";
    p.data_dok = platform::today();
    p.odnosnik = db::field_text(n, "odnosnik");
    ASSERT_TRUE(platform::suite::zaplac(p));
    // The invoice's e-invoice file made again: its mark that the invoice is paid.
    auto paid_mark = [&](const std::string& ref) {
        try {
            if (!tax::ksef_rap_fa(platform::padl(ref, 6))) return std::string("no file");
        } catch (const std::exception& e) {
            return std::string(e.what()) + "\n" + platform::term::screen_text();
        }
        std::optional<xml::Document> doc = xml::Document::load_file(tax::ksef::last_written_file());
        if (!doc) return std::string("no file");
        return doc->root().child("Fa").child("Platnosc").child_text("Zaplacono").value_or("none");
    };
    ASSERT_EQ(paid_mark(first), "1");
    std::string why;
    stand_on(first);
    ASSERT_TRUE(zel_test::delete_quietly(db::field_text(n, "odnosnik"), why, true, 4, 4)) << why;
    // The new invoice: its file "Tak", left out of settlements ("Nie" to passing it on).
    mv::declare_public("sp_rozr") = Value(2);
    keys().key(platform::term::K_ENTER).type("N");
    const std::string second = save_zloty_invoice(numer, nr);
    EXPECT_EQ(keys().pending(), 0u);
    stand_on(second);
    ASSERT_EQ(db::field_text(n, "nr_dowodu"), nr);
    ASSERT_FALSE(db::field_value(n, "rozrach").as_log(true));
    EXPECT_EQ(paid_mark(second), "none");
}

// An invoice of 12.30 passed to settlements and paid in full today, deleted with its entry and
// payment kept ("Nie usuwac` x`adnych"); a new invoice of 12.30 saved under the number so freed
// and passed on joins the entry kept (24.60, the kept payment naming no document), then is paid in
// full itself: its e-invoice says it is paid ("Zaplacono" 1, no part payments), its own payment
// alone, not the 24.60 the entry holds in two payments.
TEST_F(KsefSavedKinds, AnInvoiceJoiningAnEntryADeletionKeptIsPaidByItsOwnPayment) {
    ASSERT_TRUE(db::_open_set("ROZRACH | PLATNOSC", ""));
    for (const char* f : {"_wrk_rozrach", "p_vat", "_wrk_vat"}) mv::declare_public(f) = Value(true);
    for (const char* f : {"sp_rozr", "sp_kontr", "sp_rr_dane"}) mv::declare_public(f) = Value(1);
    mv::declare_public("sp_zaplac") = Value(0);
    db::WorkArea& n = area("naglowek");
    auto pay = [&](const std::string& ref) {
        stand_on(ref);
        platform::suite::Payment p;
        p.kontrahent = db::field_text(n, "kontrahent");
        p.data_zapl = platform::today();
        p.forma_zapl = "przelew";
        p.kwota = 12.30;
        p.waluta = "PLN";
        p.dokument = "Fa ";
        p.nr_dowodu = db::field_text(n, "nr_dowodu");
        p.oper_kier = "s";
        p.data_dok = platform::today();
        p.odnosnik = db::field_text(n, "odnosnik");
        return platform::suite::zaplac(p);
    };
    // "Chcesz utworzyc` plik XML dla dokumentu ?" "Tak".
    keys().key(platform::term::K_ENTER);
    const std::string first = save_zloty_invoice();
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(pay(first));
    stand_on(first);
    const double numer = db::field_num(n, "numer");
    const std::string nr = db::field_text(n, "nr_dowodu");
    std::string why;
    ASSERT_TRUE(zel_test::delete_quietly(db::field_text(n, "odnosnik"), why, true, 4, 4)) << why;
    // The new invoice: its file "Tak", passed on ("Tak").
    mv::declare_public("sp_rozr") = Value(2);
    keys().key(platform::term::K_ENTER).type("T");
    const std::string second = save_zloty_invoice(numer, nr);
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(pay(second));
    stand_on(second);
    ASSERT_EQ(db::field_text(n, "nr_dowodu"), nr);
    ASSERT_TRUE(db::field_value(n, "rozrach").as_log(false));
    try {
        ASSERT_TRUE(tax::ksef_rap_fa(platform::padl(second, 6)));
    } catch (const std::exception& e) {
        FAIL() << e.what() << "\n" << platform::term::screen_text();
    }
    std::optional<xml::Document> doc = xml::Document::load_file(tax::ksef::last_written_file());
    ASSERT_TRUE(doc);
    const xml::Node platnosc = doc->root().child("Fa").child("Platnosc");
    EXPECT_EQ(platnosc.child_text("Zaplacono").value_or("none"), "1");
    EXPECT_EQ(platnosc.child_text("ZnacznikZaplatyCzesciowej").value_or("none"), "none");
}

// The euro correction: a KOR naming the euro invoice, per rate its difference in euro (23 %:
// -1.00 / -0.23; 8 %: -1.00 / -0.08), its VAT in złoty turned at 4.229 (-0.97, -0.34: the
// header's -1.31), its gross -2.31 in euro.
TEST_F(KsefSavedKinds, AEuroCorrectionCarriesItsEuroAmountsAndItsZlotyVatPerRate) {
    const std::string fw = save_euro_invoice();
    const std::string kw = save_euro_correction(fw);
    stand_on(fw);
    const std::string nr_fw = platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    std::optional<xml::Document> doc = written(kw);
    ASSERT_TRUE(doc);
    const xml::Node fa = doc->root().child("Fa");
    ASSERT_TRUE(fa);
    auto num = [&](const char* path) { return number_at(fa, path); };
    EXPECT_EQ(fa.child_text("KodWaluty").value_or(""), "EUR");
    EXPECT_EQ(fa.child_text("RodzajFaktury").value_or(""), "KOR");
    EXPECT_EQ(fa.child_text("DaneFaKorygowanej/NrFaKorygowanej").value_or(""), nr_fw);
    EXPECT_NEAR(num("P_13_1"), -1.00, 1e-9);
    EXPECT_NEAR(num("P_14_1"), -0.23, 1e-9);
    EXPECT_NEAR(num("P_14_1W"), -0.97, 1e-9);
    EXPECT_NEAR(num("P_13_2"), -1.00, 1e-9);
    EXPECT_NEAR(num("P_14_2"), -0.08, 1e-9);
    EXPECT_NEAR(num("P_14_2W"), -0.34, 1e-9);
    EXPECT_NEAR(num("P_15"), -2.31, 1e-9);
    stand_on(kw);
    EXPECT_NEAR(num("P_14_1W") + num("P_14_2W"), db::field_num(area("naglowek"), "kw_podatku"),
                1e-9);
}

// An advance chain the sales save made: the advance a ZAL of what it was paid per rate (23 %:
// 100.00 / 23.00; 8 %: 50.00 / 4.00; 177.00 gross), naming no earlier advance; the
// final invoice closing the chain a ROZ of the rest per rate (the same amounts: 354.00 less the
// 177.00 paid before), naming the advance. Each file's VAT adds up to its header's.
TEST_F(KsefSavedKinds, AnAdvanceAndItsFinalInvoiceCarryWhatEachSettlesPerRate) {
    const auto [zal, fin] = save_advance_chain();
    stand_on(zal);
    const std::string nr_zal = platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    struct Case {
        std::string ref;
        const char* rodzaj;
    };
    for (const Case& c : {Case{zal, "ZAL"}, Case{fin, "ROZ"}}) {
        SCOPED_TRACE(c.rodzaj);
        std::optional<xml::Document> doc = written(c.ref);
        ASSERT_TRUE(doc);
        const xml::Node fa = doc->root().child("Fa");
        ASSERT_TRUE(fa);
        auto num = [&](const char* path) { return number_at(fa, path); };
        EXPECT_EQ(fa.child_text("RodzajFaktury").value_or(""), c.rodzaj);
        EXPECT_NEAR(num("P_13_1"), 100.00, 1e-9);
        EXPECT_NEAR(num("P_14_1"), 23.00, 1e-9);
        EXPECT_NEAR(num("P_13_2"), 50.00, 1e-9);
        EXPECT_NEAR(num("P_14_2"), 4.00, 1e-9);
        EXPECT_NEAR(num("P_15"), 177.00, 1e-9);
        stand_on(c.ref);
        db::WorkArea& n = area("naglowek");
        EXPECT_NEAR(num("P_13_1") + num("P_13_2"), db::field_num(n, "wartosc"), 1e-9);
        EXPECT_NEAR(num("P_14_1") + num("P_14_2"), db::field_num(n, "kw_podatku"), 1e-9);
        // The chain was paid for no order document: the advance names none.
        if (c.ref == zal) {
            EXPECT_FALSE(fa.child("Zamowienie"));
            EXPECT_FALSE(fa.child("FakturaZaliczkowa"));
        } else {
            EXPECT_EQ(fa.child_text("FakturaZaliczkowa/NrFaZaliczkowej").value_or(""), nr_zal);
        }
    }
}

// An advance paid for no order document names none, and its file is written without a word of
// an order: no kind of three blanks is looked up and told missing.
TEST_F(KsefSavedKinds, AnAdvanceForNoOrderSaysNothingOfAnOrder) {
    const auto chain = save_advance_chain();
    std::string seen;
    for (int i = 0; i < 3; ++i)
        keys()
            .action([&seen] { seen += platform::term::screen_text() + "\n----\n"; })
            .key(platform::term::K_ESC);
    ASSERT_TRUE(tax::ksef_rap_fa(platform::padl(chain[0], 6)));
    EXPECT_EQ(seen.find("w vazie dokument"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("zamówieni"), std::string::npos) << seen;
}

// The euro correction at 10^8 times its amounts (its złoty net -845 800 000.00 filling its
// header's 13 places): whole in its FA(3) file, per rate in euro -100 000 000.00 /
// -23 000 000.00 and -100 000 000.00 / -8 000 000.00, its złoty VAT -97 267 000.00 and
// -33 832 000.00, gross -231 000 000.00; the file valid against its schema.
TEST_F(KsefSavedKinds, AEuroCorrectionAsWideAsItsHeaderIsWrittenWhole) {
    const std::string kw = save_euro(save_euro("", 1e8), 1e8);
    std::optional<xml::Document> doc = written(kw);
    ASSERT_TRUE(doc);
    const xml::Node fa = doc->root().child("Fa");
    ASSERT_TRUE(fa);
    auto num = [&](const char* path) { return number_at(fa, path); };
    EXPECT_NEAR(num("P_13_1"), -100000000.00, 1e-5);
    EXPECT_NEAR(num("P_14_1"), -23000000.00, 1e-5);
    EXPECT_NEAR(num("P_14_1W"), -97267000.00, 1e-5);
    EXPECT_NEAR(num("P_13_2"), -100000000.00, 1e-5);
    EXPECT_NEAR(num("P_14_2"), -8000000.00, 1e-5);
    EXPECT_NEAR(num("P_14_2W"), -33832000.00, 1e-5);
    EXPECT_NEAR(num("P_15"), -231000000.00, 1e-5);
}

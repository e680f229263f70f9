// A stored invoice opened again by the run's own steps: its header loaded under the header
// semaphore, its lines copied into the work table with their stored quantities, a line changed
// as the item editor changes it (the quantity check books the change on the goods card), and
// the save through the journal replacing the stored items and moving only the difference of
// stock. Then the corrections: a return correction starts from the corrected invoice and gives
// the goods back, a price correction loads the corrected lines and moves no stock.
#include <cmath>

#include "platform/core/strings.h"
#include "platform/term/keys.h"
#include "sales/driver/driver.h"
#include "sales/header/header.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "sales/services/services.h"
#include "tests/sales/driver/driver_fixture.h"

namespace {

using driver_testing::DriverSave;
using driver_testing::Line;
using platform::Value;
using stock_testing::ScreenShot;
namespace db = platform::db;
namespace mv = platform::memvar;

class Driver2StoredDocument : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        for (const char* m : {"A", "B"}) vat_of_card(m, "S");
    }
    void vat_of_card(const char* mat, const char* vat) {
        for (const auto& r : records("11", mat, 1)) change(r.recno, {{"vat_symbol", Value(vat)}});
    }
    // A sales kind of the branch besides "Fa ".
    void kind(const char* dokument, const char* nazwa) {
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(dokument)},
                         {"nazwa_dok", Value(nazwa)},
                         {"oper_kier", Value("-")},
                         {"magazyn", Value("T")}});
    }
    // The lines of the document, each checked against stock as the item editor checks a new
    // line (which takes its quantity off the goods card until the save).
    void checked_lines(const std::vector<Line>& ls) {
        lines(ls);
        db::WorkArea& t = area("tymczas");
        db::AreaGuard g(t.number());
        for (t.go_top(); !t.eof(); t.skip()) EXPECT_TRUE(sales::s_ok_ilosc(0));
    }
    // A saved invoice of the lines; its header record.
    uint32_t invoice(const std::vector<Line>& ls) {
        begin();
        checked_lines(ls);
        EXPECT_TRUE(save());
        state_.reset();
        area("tymczas").table().zap();
        return live("naglowek").back();
    }
    bool save_edit() {
        return sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed"));
    }
    // Main items of the document as "material quantity" and the sum of the lot shares' quantities
    // per goods.
    std::vector<std::string> main_items(const std::string& odn) {
        std::vector<std::string> out;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (p.table().deleted() || db::field_text(p, "odnosnik") != odn ||
                platform::val(db::field_text(p, "nr_poz")) == 0)
                continue;
            out.push_back(platform::alltrim(db::field_text(p, "material")) + " " +
                          qty(db::field_num(p, "ilosc")));
        }
        return out;
    }
    double shares(const std::string& odn, const char* mat) {
        double sum = 0;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (!p.table().deleted() && db::field_text(p, "odnosnik") == odn &&
                platform::alltrim(db::field_text(p, "material")) == mat)
                sum += db::field_num(p, "il_analit");
        }
        return sum;
    }
    double taken_off(const char* mat) {
        auto c = records("11", mat, 1);
        return c.empty() ? -999 : num(c.front().recno, "zdjety");
    }
};

TEST_F(Driver2StoredDocument, AStoredInvoiceLoadsItsLinesWithTheirStoredQuantitiesAndTotals) {
    const uint32_t rec = invoice({{"A", 5}, {"B", 2, 7.5}});
    open_as(3, rec);
    ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
    ASSERT_TRUE(sales::load_stored_items());
    std::vector<std::string> got;
    db::WorkArea& t = area("tymczas");
    for (t.go_top(); !t.eof(); t.skip())
        got.push_back(platform::alltrim(db::field_text(t, "material")) + " " +
                      qty(db::field_num(t, "ilosc")) + "/" + qty(db::field_num(t, "old_ilosc")) +
                      " " + qty(db::field_num(t, "cena_sp")) + " " +
                      qty(db::field_num(t, "wartosc_p")) + " " + db::field_text(t, "vat_symbol") +
                      " " + qty(db::field_num(t, "old_cw")));
    EXPECT_EQ(got, (std::vector<std::string>{"A 5/5 10 50 S 50", "B 2/2 7.5 15 S 15"}));
    EXPECT_DOUBLE_EQ(mv::num("global_wart"), 65);
    EXPECT_DOUBLE_EQ(mv::num("_old_wart"), 65 + 14.95);
    // Loading an edit takes nothing off stock: the lines' quantities are already issued.
    EXPECT_EQ(taken_off("A"), 0);
    db::semaf_f(true);
}

// The header forms show the customer on which KONTRAHE stands (a correction's form shows it and
// takes the VAT-payer flag from it): the stored header leaves the table on the document's
// customer, in the order it had, wherever it stood before.
TEST_F(Driver2StoredDocument, AStoredHeaderLeavesTheCustomersOnItsCustomer) {
    ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
    for (const char* k : {"     1", "     2"})
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value(k)},
                         {"skrot", Value(std::string("KLIENT") + platform::alltrim(k))}});
    const uint32_t rec = invoice({{"A", 1}});
    for (int mode : {3, 15}) {
        SCOPED_TRACE(mode);
        db::WorkArea& k = area("kontrahe");
        k.set_order(0);
        k.go_bottom();  // customer 2
        open_as(mode, rec);
        ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        EXPECT_EQ(k.order_number(), 0);
        ASSERT_FALSE(k.eof());
        EXPECT_EQ(db::field_text(k, "skrot"), "KLIENT1   ");
        EXPECT_EQ(mv::text("_skrot"), "KLIENT1   ");
        db::semaf_f(true);
    }
}

// An edited invoice saved again: the stored items are replaced by the current ones, the stock
// moves by the difference only, the document keeps its reference and number, and nothing stays
// taken off the goods cards.
TEST_F(Driver2StoredDocument, AnEditedInvoiceSavedAgainReplacesItsItemsAndMovesTheDifference) {
    // Enough of A for every case: a third lot of 100.
    change(records("11", "A", 1).front().recno, {{"ilosc", Value(110)}});
    lot("A", 1, 4.0, 100, 3);
    for (double a : {5.0, 3.0, 7.0, 0.5, 6.0}) {
        SCOPED_TRACE(a);
        const double a_before = on_hand("A"), b_before = on_hand("B");
        area("tymczas").table().zap();
        const uint32_t rec = invoice({{"A", 5}, {"B", 1, 7.5}});
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        const std::string odn = db::field_text(n, "odnosnik");
        const std::string numer = db::field_text(n, "numer");
        open_as(3, rec);
        ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        ASSERT_TRUE(sales::load_stored_items());
        if (a != 5) change_quantity("A", a);
        ASSERT_TRUE(save_edit());
        EXPECT_TRUE(mv::log("byl_zapis"));
        state_.reset();
        EXPECT_FALSE(journal_left());
        n.go_to(rec);
        EXPECT_FALSE(n.table().deleted());
        EXPECT_EQ(db::field_text(n, "odnosnik"), odn);
        EXPECT_EQ(db::field_text(n, "numer"), numer);
        EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), a * 10 + 7.5);
        EXPECT_EQ(main_items(odn), (std::vector<std::string>{"A " + qty(a), "B 1"}));
        EXPECT_DOUBLE_EQ(shares(odn, "A"), a);
        EXPECT_DOUBLE_EQ(on_hand("A"), a_before - a);
        EXPECT_DOUBLE_EQ(on_hand("B"), b_before - 1);
        double lots = 0;
        for (double q : lot_quantities("A")) lots += q;
        EXPECT_DOUBLE_EQ(lots, on_hand("A"));
        EXPECT_EQ(taken_off("A"), 0);
        EXPECT_EQ(live("naglowek").size(), counter());
    }
}

// The day's statement of non-invoiced sales (a short document) opened again for editing, as
// the document register opens it, and saved: the stock moves by the change of its lines only,
// the goods card and its lots alike, and the statement stays one document under its reference
// and number. A of 10 on the card (lots of 4 and 6) sold 1 (9: lots 3 and 6): saved unchanged
// it stays at 9 (3 and 6); raised to 3 it is 7 (1 and 6).
TEST_F(Driver2StoredDocument, AShortDocumentEditedAndSavedAgainMovesOnlyItsChange) {
    struct Case {
        double now;
        double card;
        std::vector<double> lots;
    } cases[] = {{1, 9, {3, 6}}, {3, 7, {1, 6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        TearDown();
        SetUp();
        undocumented_sales_kind();
        begin(2, "Sn ");
        checked_lines({{"A", 1}});
        ASSERT_TRUE(save());
        state_.reset();
        area("tymczas").table().zap();
        ASSERT_EQ(live("naglowek").size(), 1u);
        const uint32_t rec = live("naglowek").front();
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        const std::string odn = db::field_text(n, "odnosnik");
        const std::string numer = db::field_text(n, "numer");
        ASSERT_EQ(on_hand("A"), 9);
        open_short_edit(rec);
        EXPECT_EQ(mv::text("_odnosnik"), odn);
        if (c.now != 1) change_quantity("A", c.now);
        ASSERT_TRUE(save_edit());
        state_.reset();
        EXPECT_FALSE(journal_left());
        EXPECT_EQ(live("naglowek"), std::vector<uint32_t>{rec});
        n.go_to(rec);
        EXPECT_EQ(db::field_text(n, "odnosnik"), odn);
        EXPECT_EQ(db::field_text(n, "numer"), numer);
        EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), c.now * 10);
        EXPECT_EQ(main_items(odn), std::vector<std::string>{"A " + qty(c.now)});
        EXPECT_DOUBLE_EQ(shares(odn, "A"), c.now);
        EXPECT_DOUBLE_EQ(on_hand("A"), c.card);
        EXPECT_EQ(lot_quantities("A"), c.lots);
        EXPECT_EQ(taken_off("A"), 0);
    }
}

// A correction is proposed a date its check takes: today, or the corrected invoice's date when
// the invoice is dated later than today; a return correction (its new header) and a price
// correction (the stored invoice's header loaded) alike.
TEST_F(Driver2StoredDocument, ACorrectionIsProposedADateNotBeforeTheInvoice) {
    sale_return_kind();
    kind("Kf ", "Faktura korygujaca");
    const platform::Date today = platform::today();
    const platform::Date later{today.jd + 5}, earlier{today.jd - 5};
    for (int mode : {11, 13})
        for (const auto& [invoice_date, proposed] :
             {std::pair{later, later}, std::pair{earlier, today}}) {
            begin();
            mv::assign("_data_dok", Value(invoice_date));
            checked_lines({{"A", 1}});
            ASSERT_TRUE(save());
            state_.reset();
            area("tymczas").table().zap();
            open_as(mode, live("naglowek").back());
            if (mode == 11) {
                ASSERT_EQ(sales::new_header(), sales::NewHeader::kReady);
            } else
                ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
            EXPECT_EQ(mv::value("_data_dok").date().jd, proposed.jd)
                << mode << " " << platform::dtoc(invoice_date);
        }
}

// An invoice that moved its stock, opened again for editing where its kind has dated items: the
// header form leaves it no delivery date of its own, so the document now moves no stock and the
// delivery documents the save offers issue its goods. The edit's save gives back what the stored
// invoice issued (to the goods cards and to the lots), so that the goods leave once. An edit whose
// header keeps a delivery date keeps the stock the invoice moved.
TEST_F(Driver2StoredDocument, AnEditThatMovesNoStockGivesBackWhatTheStoredInvoiceIssued) {
    for (const bool dated : {true, false}) {
        SCOPED_TRACE(dated ? "dated items" : "delivery date of the document");
        area("tymczas").table().zap();
        const double a_before = on_hand("A"), b_before = on_hand("B");
        const uint32_t rec = invoice({{"A", 5}, {"B", 1, 7.5}});
        ASSERT_DOUBLE_EQ(on_hand("A"), a_before - 5);
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        const std::string odn = db::field_text(n, "odnosnik");
        open_as(3, rec);
        ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        ASSERT_TRUE(sales::load_stored_items());
        // What the header form leaves for a kind of dated items: no delivery date of the
        // document's own, and no stock moved by the document.
        if (dated) {
            mv::assign("_data_dost", Value(platform::Date()));
            mv::assign("no_stany", Value(true));
        }
        ASSERT_TRUE(save_edit());
        state_.reset();
        EXPECT_FALSE(journal_left());
        n.go_to(rec);
        EXPECT_FALSE(n.table().deleted());
        EXPECT_EQ(db::field_value(n, "czy_nic").as_log(), dated);
        EXPECT_EQ(main_items(odn), (std::vector<std::string>{"A 5", "B 1"}));
        EXPECT_DOUBLE_EQ(on_hand("A"), dated ? a_before : a_before - 5);
        EXPECT_DOUBLE_EQ(on_hand("B"), dated ? b_before : b_before - 1);
        double lots = 0;
        for (double q : lot_quantities("A")) lots += q;
        EXPECT_DOUBLE_EQ(lots, on_hand("A"));
        EXPECT_EQ(taken_off("A"), 0);
    }
}

// A return correction starts from the corrected invoice (its customer, number, dates and the
// document that moved its stock) and gives the returned goods back to stock.
TEST_F(Driver2StoredDocument, AReturnCorrectionStartsFromTheInvoiceAndGivesTheGoodsBack) {
    sale_return_kind();
    const uint32_t rec = invoice({{"A", 5}});
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string odn = db::field_text(n, "odnosnik");
    const std::string nr = db::field_text(n, "nr_dowodu");
    open_as(11, rec);
    ASSERT_EQ(sales::new_header(), sales::NewHeader::kReady);
    EXPECT_EQ(mv::text("_dokument"), "Zo ");
    EXPECT_EQ(mv::text("odn_list"), odn);
    EXPECT_FALSE(mv::log("no_stany"));
    EXPECT_EQ(mv::text("_odnosnik"), odn);
    EXPECT_EQ(mv::text("_nr_obcy"), nr);
    EXPECT_EQ(mv::text("_dok_obcy"), "Fa ");
    EXPECT_EQ(mv::text("_kontrahent"), "     1");
    EXPECT_EQ(mv::text("_uwagi"), "Zwrotu od odbiorcy");
    EXPECT_EQ(mv::value("_data_wst").date().jd, platform::make_date(2024, 3, 15).jd);
    EXPECT_EQ(mv::text("_stat_dok"), " 1  ");
    EXPECT_TRUE(mv::log("_czy_vat"));
    // What the correction's header form then fills in, and the returned line.
    mv::assign("_data_dok", Value(platform::make_date(2024, 3, 20)));
    propose_number("Zo ");
    lines({{"A", 2}});
    ASSERT_TRUE(save_edit());
    EXPECT_EQ(on_hand("A"), 7);
    double lots = 0;
    for (double q : lot_quantities("A")) lots += q;
    EXPECT_EQ(lots, 7);
    ASSERT_EQ(live("naglowek").size(), 2u);
    n.go_to(live("naglowek").back());
    EXPECT_EQ(db::field_text(n, "dokument"), "Zo ");
    EXPECT_EQ(platform::alltrim(db::field_text(n, "nr_obcego")), platform::alltrim(odn));
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), -20);
    EXPECT_NE(db::field_text(n, "odnosnik"), odn);
}

// The document whose stock a return gives back: the invoice itself when it moved stock; a
// document without stock effect that is not a secondary one has none, and the return is not
// started.
TEST_F(Driver2StoredDocument, AReturnOfADocumentThatMovedNoStockIsNotStarted) {
    sale_return_kind();
    begin();
    mv::assign("no_stany", Value(true));
    lines({{"A", 1}});
    ASSERT_TRUE(save());
    state_.reset();
    EXPECT_EQ(on_hand("A"), 10);
    open_as(11, live("naglowek").back());
    ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_EQ(sales::new_header(), sales::NewHeader::kChain);
    EXPECT_NE(shot.text.find("Brak aktualizacji stanów magazynowych!"), std::string::npos)
        << shot.text;
    EXPECT_NE(shot.text.find("Wybrany dokument:   Fa "), std::string::npos) << shot.text;
}

// A price correction loads the corrected lines with their stored VAT and rate, is saved as a
// new document of its own kind pointing at the corrected one, and moves no stock.
TEST_F(Driver2StoredDocument, APriceCorrectionLoadsTheCorrectedLinesAndMovesNoStock) {
    kind("Kf ", "Faktura korygujaca");
    const uint32_t rec = invoice({{"A", 5}, {"B", 2, 7.5}});
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string odn = db::field_text(n, "odnosnik");
    open_as(13, rec);
    ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
    ASSERT_TRUE(sales::load_stored_items());
    db::WorkArea& t = work_line("A");
    EXPECT_DOUBLE_EQ(db::field_num(t, "old_kw_pod"), 11.5);
    EXPECT_EQ(db::field_text(t, "old_vat"), "S");
    EXPECT_DOUBLE_EQ(db::field_num(t, "old_ilosc"), 5);
    EXPECT_EQ(mv::text("_dokument"), "Kf ");
    propose_number("Kf ");
    db::put_field(t, "cena_sp", Value(12.0));
    sales::_oblicz(Value(6));
    sales::daj_wart_vat(sales::totals_kind());
    ASSERT_TRUE(save_edit());
    EXPECT_EQ(on_hand("A"), 5);
    EXPECT_EQ(on_hand("B"), 3);
    ASSERT_EQ(live("naglowek").size(), 2u);
    n.go_to(live("naglowek").back());
    EXPECT_EQ(db::field_text(n, "dokument"), "Kf ");
    EXPECT_EQ(platform::alltrim(db::field_text(n, "nr_obcego")), platform::alltrim(odn));
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 10);
    // The corrected invoice is as it was, and free again.
    n.go_to(rec);
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 65);
    EXPECT_TRUE(db::semaf_t());
}

// An invoice made from an order: the order's reservations are given up (the goods card's
// reservation in the journal, the order lines' reserved quantities in place), the order is
// realised and names the invoice; a save that gives up afterwards puts the reservations back.
TEST_F(Driver2StoredDocument, AnInvoiceFromAnOrderGivesUpItsReservationsAndRealisesIt) {
    const std::string order = platform::str(900, 6);
    kind("Zm ", "Zamowienie od odbiorcy");
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Zm ")},
                     {"odnosnik", Value(order)},
                     {"nr_dowodu", Value("ZAM 1")},
                     {"data_dok", Value(platform::make_date(2024, 3, 1))},
                     {"status", Value(1)}});
    ASSERT_TRUE(db::_open_set("ZAMOW", "S"));
    const uint32_t line = add("zamow", {{"zaklad", Value("1")},
                                        {"odnosnik", Value(order)},
                                        {"nr_poz", Value(platform::str(1, 5))},
                                        {"material", Value("A")},
                                        {"magazyn", Value(1)},
                                        {"cena", Value(0)},
                                        {"il_zamow", Value(3)},
                                        {"il_blok", Value(3)}});
    db::_close_set("ZAMOW");
    const uint32_t card = records("11", "A", 1).front().recno;
    change(card, {{"rezerwacja", Value(3)}});
    auto reserved = [&] {
        EXPECT_TRUE(db::_open_set("ZAMOW", "S"));
        const double q = field("zamow", line, "il_blok").as_num();
        db::_close_set("ZAMOW");
        return q;
    };
    for (const char* fail : {"header fields", ""}) {
        SCOPED_TRACE(fail);
        area("tymczas").table().zap();
        begin();
        sales::s_doki(Value("?" + order));
        lines({{"A", 3}});
        db::put_field(area("tymczas"), "zamodn", Value(order));
        sales::set_save_point_hook([&](std::string_view p) { return p != fail; });
        EXPECT_EQ(save(), *fail == 0);
        sales::set_save_point_hook({});
        sales::s_doki(Value(""));
        const bool saved = *fail == 0;
        EXPECT_EQ(reserved(), saved ? 0 : 3);
        EXPECT_EQ(num(card, "rezerwacja"), saved ? 0 : 3);
        db::WorkArea& n = area("naglowek");
        n.go_to(1);
        EXPECT_EQ(db::field_num(n, "status"), saved ? 3 : 1);
        if (saved) {
            EXPECT_EQ(db::field_value(n, "data_wpl").date().jd,
                      platform::make_date(2024, 3, 15).jd);
            EXPECT_NE(db::field_text(n, "opis").find("Fa  " +
                                                     platform::padr(mv::text("text_dowodu"), 50)),
                      std::string::npos)
                << db::field_text(n, "opis");
        }
    }
}

// An automatic serial run issues the model invoice's lines as a new document through the item
// stage: each line is checked against stock and the save follows at once. A line that does not
// fit ends the document with what the lines before it took off given back.
TEST_F(Driver2StoredDocument, AnAutomaticSerialRunIssuesTheModelsLinesOrGivesBackWhatItTook) {
    const uint32_t model = invoice({{"B", 1, 7.5}, {"A", 3}});
    ASSERT_EQ(on_hand("A"), 7);
    ASSERT_EQ(on_hand("B"), 4);
    struct Case {
        bool issued;
        double a, b;  // stock afterwards
    };
    // The third run finds B but not enough A: B's check is given back.
    for (const Case& c : {Case{true, 4, 3}, Case{true, 1, 2}, Case{false, 1, 2}}) {
        SCOPED_TRACE(c.a);
        area("tymczas").table().zap();
        open_as(1, model);
        mv::assign("nSeryjny", Value(2));
        mv::assign("czy_edycja", Value(false));
        ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        propose_number("Fa ");
        state_->declare("blad_ok", Value(0));
        EXPECT_EQ(sales::run_dbedit(), c.issued);
        EXPECT_EQ(on_hand("A"), c.a);
        EXPECT_EQ(on_hand("B"), c.b);
        EXPECT_EQ(taken_off("A"), 0);
        EXPECT_EQ(taken_off("B"), 0);
        state_.reset();
    }
    EXPECT_EQ(live("naglowek").size(), 3u);
}

}  // namespace

namespace {

// The debt control of a save weighs the customer's debt with the document's value; for an
// edited invoice only what the edit adds to its stored value: an edit that keeps the customer
// under the limit is saved while a new invoice of the same value is refused.
TEST_F(Driver2StoredDocument, AnEditIsControlledForDebtOnlyByWhatItAdds) {
    ASSERT_TRUE(db::_open_set("KONTRAHE|ROZRACH", ""));
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("     1")},
                     {"skrot", Value("KLIENT")},
                     {"limit_z", Value(70)}});
    set("sp_dlug", Value(3));
    set("sp_limit", Value(false));
    set("sp_plat", Value(false));
    set("sp_dlug_za", Value(false));
    set("_wrk_rozrach", Value(true));
    // 5 x 10 net, 61.50 gross: under the limit of 70.
    const uint32_t rec = invoice({{"A", 5}});
    ASSERT_NE(rec, 0u);
    open_as(3, rec);
    ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
    ASSERT_TRUE(sales::load_stored_items());
    EXPECT_DOUBLE_EQ(mv::num("_old_wart"), 61.5);
    // 6 x 10: 73.80 gross, 12.30 more than stored.
    change_quantity("A", 6);
    EXPECT_NEAR(mv::num("global_wart") + mv::num("global_podat"), 73.8, 0.001);
    ASSERT_TRUE(save_edit());
    EXPECT_EQ(keys().pending(), 0u);
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 60);
    state_.reset();
    area("tymczas").table().zap();
    // A new invoice of 73.80 reaches the limit (an automatic run: refused without a screen).
    const size_t headers = live("naglowek").size();
    begin();
    lines({{"A", 6}});
    EXPECT_FALSE(save());
    EXPECT_EQ(live("naglowek").size(), headers);
}

}  // namespace

namespace {

// A return correction of a fiscal receipt is of the kind "Zp ", of any other document "Zo ".
TEST_F(Driver2StoredDocument, AReturnOfAFiscalReceiptIsOfItsOwnKind) {
    sale_return_kind();
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Pa ")},
                     {"nazwa_dok", Value("Paragon")},
                     {"oper_kier", Value("-")},
                     {"magazyn", Value("T")},
                     {"fiskalny", Value("1")}});
    const uint32_t rec = invoice({{"A", 1}});
    for (const auto& [stored, expected] :
         {std::pair{"Fa ", "Zo "}, std::pair{"Pa ", "Zp "}}) {
        SCOPED_TRACE(stored);
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        {
            by_hand();
            db::AreaGuard g(n.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "dokument", Value(stored));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        open_as(11, rec);
        ASSERT_EQ(sales::new_header(), sales::NewHeader::kReady);
        EXPECT_EQ(mv::text("_dokument"), expected);
        state_.reset();
    }
}

}  // namespace
// A stored invoice whose kind now gives another export status: its lines are carried over on
// loading. A gross price gains or loses its VAT share; a net price is the same net in either
// status and stays, beside the price after discount and the net value it agrees with. The rate
// becomes "J" for export and the goods card's rate back at home, whose VAT is worked out from
// the net value; an edit turned to export has no VAT.
TEST_F(Driver2StoredDocument, AChangedExportStatusCarriesTheStoredPricesOver) {
    struct Case {
        bool net;
        const char* from;
        const char* to;
        const char* expected;  // cena_sp cena_pobon wartosc_p kw_podatku vat_symbol
    };
    const Case cases[] = {
        {true, "N", "T", "10 10 20 0 J"},
        {true, "T", "N", "10 10 20 4.6 S"},
        // 12.30 less 12.30 * 23/123 % (2.30); 12.30 plus 23 % of it (2.83).
        {false, "N", "T", "10 10 20 0 J"},
        {false, "T", "N", "15.13 15.13 20 4.6 S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.net ? "net " : "gross ") + c.from + "->" + c.to);
        begin();
        area("tymczas").table().zap();
        mv::assign("_czy_vat", Value(c.net));
        const double price = c.net ? 10 : 12.3;
        add("tymczas", {{"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(2)},
                        {"cena_sp", Value(price)},
                        {"cena_pobon", Value(price)},
                        {"wart_obl", Value(20)},
                        {"wartosc_p", Value(20)},
                        {"kw_podatku", Value(4.6)},
                        {"vat_symbol", Value("S")},
                        {"grupa", Value("t")}});
        mv::assign("global_wart", Value(20));
        mv::assign("global_podat", Value(4.6));
        {
            db::WorkArea& t = area("tymczas");
            db::AreaGuard g(t.number());
            t.go_top();
            ASSERT_TRUE(sales::s_ok_ilosc(0));
        }
        ASSERT_TRUE(save());
        state_.reset();
        area("tymczas").table().zap();
        open_as(3, live("naglowek").back());
        ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        mv::assign("_old_export", Value(c.from));
        mv::assign("_czy_export", Value(c.to));
        keys().key(platform::term::K_ENTER);  // the message of the changed export status
        ASSERT_TRUE(sales::load_stored_items());
        db::WorkArea& t = area("tymczas");
        t.go_top();
        ASSERT_FALSE(t.eof());
        EXPECT_EQ(qty(db::field_num(t, "cena_sp")) + " " + qty(db::field_num(t, "cena_pobon")) +
                      " " + qty(db::field_num(t, "wartosc_p")) + " " +
                      qty(db::field_num(t, "kw_podatku")) + " " +
                      platform::alltrim(db::field_text(t, "vat_symbol")),
                  c.expected);
        EXPECT_EQ(keys().pending(), 0u);
        db::semaf_f(true);
        state_.reset();
        area("tymczas").table().zap();
    }
}

// A general correction writes each line with what it corrects beside it: the corrected rate,
// quantity, net value and VAT; a line given another rate keeps the corrected one as its old rate,
// and so does a line whose goods card has another rate since.
TEST_F(Driver2StoredDocument, AGeneralCorrectionKeepsTheCorrectedValuesBesideItsLines) {
    kind("Kf ", "Faktura korygujaca");
    const uint32_t rec = invoice({{"A", 5}, {"B", 2, 7.5}});
    // B's goods card has another rate since: the correction compares with the invoice's.
    vat_of_card("B", "T");
    open_as(15, rec);
    ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
    ASSERT_TRUE(sales::load_stored_items());
    propose_number("Kf ");
    db::WorkArea& t = work_line("A");
    db::put_field(t, "vat_symbol", Value("T"));
    db::put_field(t, "cena_sp", Value(12.0));
    sales::_oblicz(Value(6));
    sales::daj_wart_vat(sales::totals_kind());
    ASSERT_TRUE(save_edit());
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").back());
    const std::string odn = db::field_text(n, "odnosnik");
    std::vector<std::string> got;
    db::WorkArea& p = area("pozycje");
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (p.table().deleted() || db::field_text(p, "odnosnik") != odn ||
            platform::val(db::field_text(p, "nr_poz")) == 0 ||
            db::field_text(p, "nr_poz") != db::field_text(p, "nr_poz_gl"))
            continue;
        got.push_back(platform::alltrim(db::field_text(p, "material")) + " " +
                      platform::alltrim(db::field_text(p, "vat_symbol")) + "/" +
                      platform::alltrim(db::field_text(p, "old_vat")) + " " +
                      qty(db::field_num(p, "ilosc")) + "/" + qty(db::field_num(p, "old_iloscp")) +
                      " " + qty(db::field_num(p, "old_cw")) + " " +
                      qty(db::field_num(p, "old_kw_pod")));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"A T/S 5/5 50 11.5", "B S/S 2/2 15 3.45"}));
    db::semaf_f(true);
}

// A mirror document opened again takes its lines from the purchase document it mirrors, priced
// in the document's price kind as it is now; they are not converted again as a stored
// document's lines are when the price kind changed.
TEST_F(Driver2StoredDocument, AMirrorDocumentsLinesKeepThePriceTheyWereCopiedAt) {
    const uint32_t rec = invoice({{"A", 5}});
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string odn = db::field_text(n, "odnosnik");
    // The purchase document (reference 900): A, 3 at 4.00 at 23 %.
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("   900")},
                    {"nr_poz", Value("    1")},
                    {"nr_poz_gl", Value("    1")},
                    {"material", Value("A")},
                    {"magazyn", Value(1)},
                    {"ilosc", Value(3)},
                    {"cena", Value(4.0)},
                    {"vat_symbol", Value("S")}});
    open_as(3, rec);
    ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
    mv::assign("aLustrzane", Value::array({Value("   900"), Value(), Value(odn)}));
    mv::assign("_czy_vat", Value(false));  // gross prices now, the stored invoice's were net
    ASSERT_TRUE(sales::load_stored_items());
    db::WorkArea& t = work_line("A");
    // 4.00 made gross at 23 %, once.
    EXPECT_DOUBLE_EQ(db::field_num(t, "cena_sp"), 4.92);
    EXPECT_DOUBLE_EQ(db::field_num(t, "ilosc"), 3);
    db::semaf_f(true);
}

// A general correction moves each line's stock by its own difference: a line lowered gives the
// difference back to the card and its lots, a line raised issues it, a line kept moves nothing.
TEST_F(Driver2StoredDocument, AGeneralCorrectionMovesEachLinesStockByItsOwnDifference) {
    kind("Kf ", "Faktura korygujaca");
    const uint32_t rec = invoice({{"A", 5}, {"B", 2, 7.5}});
    ASSERT_EQ(on_hand("A"), 5);
    ASSERT_EQ(on_hand("B"), 3);
    open_as(15, rec);
    ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
    ASSERT_TRUE(sales::load_stored_items());
    propose_number("Kf ");
    change_quantity("A", 3);
    change_quantity("B", 3);
    ASSERT_TRUE(save_edit());
    EXPECT_EQ(on_hand("A"), 7);
    EXPECT_EQ(on_hand("B"), 2);
    double a_lots = 0, b_lots = 0;
    for (double q : lot_quantities("A")) a_lots += q;
    for (double q : lot_quantities("B")) b_lots += q;
    EXPECT_EQ(a_lots, 7);
    EXPECT_EQ(b_lots, 2);
    EXPECT_EQ(taken_off("A"), 0);
    EXPECT_EQ(taken_off("B"), 0);
    // The correction's lot shares: 2 of A given back, 1 of B issued.
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").back());
    const std::string odn = db::field_text(n, "odnosnik");
    EXPECT_EQ(shares(odn, "A"), -2);
    EXPECT_EQ(shares(odn, "B"), 1);
    db::semaf_f(true);
}

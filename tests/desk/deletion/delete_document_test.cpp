// A document deleted through DEL_DOK on a throw-away data folder: an invoice saved by the sales
// save gives its stock and lots back and takes its settlement entry and payments with it; a
// receipt takes its goods out of stock again, refused when they are no longer there; the
// refusals change nothing; the neighbours of an advance chain lose their links; and a deletion
// killed at every point leaves the document with all its effects wholly there or wholly gone.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <tuple>

#include "desk/deletion/deletion.h"
#include "platform/core/file_io.h"
#include "platform/core/strings.h"
#include "platform/db/errors.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/expr/expr.h"
#include "platform/fs/files.h"
#include "platform/suite/docdata/docdata.h"
#include "platform/suite/posting/pending.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/print_dev.h"
#include "sales/driver/driver.h"
#include "sales/header/header.h"
#include "sales/sales.h"
#include "stock/journal/journal.h"
#include "tests/sales/driver/driver_fixture.h"
#include "tests/sales/driver/postings_fixture.h"
#include "tests/stock/journal_checks.h"
#include "tests/support/folder_tree.h"
#include "tests/support/kill_loop.h"
#include "tests/support/next_start.h"
#include "tests/support/other_station.h"
#include "tests/support/power_loss.h"
#include "tests/support/quiet_deletion.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

namespace {

// The tables a deletion changes, as its power-loss sweeps compare them.
zel_test::TablesState deletion_tables() {
    return zel_test::tables_state(
        {"naglowek", "pozycje", "stan_mag", "rozrach", "platnosc", "dokument"});
}

// A deletion's power-loss sweep: it made changes, the document stood after some losses, and no
// loss left a fault.
void sweep(const zel_test::PowerLossLoop& loop) {
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(loop);
    EXPECT_GT(r.changes, 10);
    EXPECT_GT(r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

class Deletion : public driver_testing::DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        open_ledgers();
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Pz ")},
                         {"nazwa_dok", Value("Przyjecie zewnetrzne")},
                         {"oper_kier", Value("z")},
                         {"magazyn", Value("3")}});
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        set("sp_kntopak", Value(false));
    }
    void TearDown() override {
        documents::set_deletion_point_hook({});
        DriverSave::TearDown();
    }
    void open_ledgers() { ASSERT_TRUE(db::_open_set("ROZRACH|PLATNOSC|ZAMOW", "")); }
    void again() {
        restart();
        open_ledgers();
    }
    // The same after a start of the run made already (a kill loop's prepared process makes it
    // once for every child).
    void reopen_tables() {
        open_run_tables();
        open_ledgers();
    }
    // An invoice of A 5 and B 2 saved by the sales save; its reference.
    std::string invoice() {
        area("tymczas").table().zap();  // a new document's work table holds only its own lines
        begin();
        lines({{"A", 5}, {"B", 2}});
        EXPECT_TRUE(save());
        return mv::text("_odnosnik");
    }
    // The invoice of the reference by its kind and number, as messages name it ("" none).
    std::string invoice_number(const std::string& odn) {
        db::WorkArea& n = area("naglowek");
        for (uint32_t r : live("naglowek")) {
            n.go_to(r);
            if (db::field_text(n, "odnosnik") == odn)
                return "Fa " + platform::alltrim(db::field_text(n, "nr_dowodu"));
        }
        return "";
    }
    // Its settlement entry and one payment.
    void settle(const std::string& odn) {
        add("rozrach", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"oper_kier", Value("s")},
                        {"kontrahent", Value("     1")},
                        {"dokument", Value("Fa ")},
                        {"rozr_odn", Value("R00001")},
                        {"wartosc", Value(65.0)},
                        {"do_zaplaty", Value(55.0)},  // less the payment of 10.00 below
                        {"vat_odn", Value(odn)}});
        add("platnosc", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"rozr_odn", Value("R00001")},
                         {"kwota", Value(10.0)},
                         {"vat_odn", Value(odn)}});
    }
    void clear(const char* alias) {
        db::WorkArea& w = area(alias);
        db::AreaGuard g(w.number());
        for (uint32_t r : live(alias)) {
            w.go_to(r);
            ASSERT_TRUE(db::_rec_lock());
            w.delete_record();
            w.table().flush_record();
            db::_db_unlock(0);
        }
    }
    // The link entry naming the document of reference odn, as a linked header's list holds it.
    std::string link_entry_of(const std::string& odn) {
        db::WorkArea& n = area("naglowek");
        n.set_order(3);
        EXPECT_TRUE(n.seek(Value("00011" + odn)));
        return documents::link_entry(db::field_text(n, "dokument"), db::field_text(n, "nr_dowodu"),
                                     db::field_value(n, "data_dok"));
    }
    Value header_field(const std::string& odn, const char* f) {
        db::WorkArea& n = area("naglowek");
        n.set_order(3);
        EXPECT_TRUE(n.seek(Value("00011" + odn)));
        return db::field_value(n, f);
    }
    // Another station's editor open on the document of reference odn: it holds the header's
    // semaphore while the result lives.
    std::unique_ptr<zel_test::StationHolding> held_elsewhere(const std::string& odn) {
        return std::make_unique<zel_test::StationHolding>([this, odn] {
            restart(dir + "/other");
            db::WorkArea& n = area("naglowek");
            db::areas().select_area(n.number());
            n.set_order(3);
            if (!n.seek(Value("00011" + odn))) return false;
            return db::semaf_t();
        });
    }
    void set_header(const std::string& odn, const char* field, const Value& v) {
        by_hand();
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.set_order(3);
        ASSERT_TRUE(n.seek(Value("00011" + odn)));
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, field, v);
        n.table().flush_record();
        db::_db_unlock(0);
    }
    // Deleted without messages, its settlement entry and payments as the run's standing
    // answer "Usuna`c` wszystkie" says (mode 5).
    bool del(const std::string& odn, std::string& why, bool stock = true) {
        ledger_work();
        return zel_test::delete_quietly(odn, why, stock, mode_r_, mode_p_);
    }
    // The standing answers of del() about the settlement entry and the payments ("Usuna`c`
    // wszystkie" unless a test says otherwise).
    int mode_r_ = 5, mode_p_ = 5;
    // The deletion of odn killed at each point of its journal and of its record file in turn
    // (the check is the caller's).
    zel_test::KillLoop deletion_killed_at_every_point(const std::string& odn) {
        zel_test::KillLoop loop;
        loop.folder = dir;
        loop.limit = 120;
        // The start of a run is the same at every point: made once, in the loop's prepared
        // process.
        loop.prepare = [this] { start_of_run(); };
        loop.child = [this, odn](int n) {
            reopen_tables();
            const zel_test::KillAt kill_at(n);
            stock::set_journal_point_hook(kill_at);
            documents::set_deletion_point_hook(kill_at);
            std::string why;
            return del(odn, why);
        };
        return loop;
    }
    // A receipt of 4 of A at 2.00 into the lot of that price; its reference.
    std::string receipt(double q = 4) {
        EXPECT_TRUE(EngineTest::save(0, "przychod", {DocLine("A", q, 0, 2.0)}));
        const std::string odn = platform::str(counter(), 6);
        set_header(odn, "dokument", Value("Pz "));
        // As the warehouse save writes it: the line carries its lot's quantity.
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != odn) continue;
            db::AreaGuard g(p.number());
            EXPECT_TRUE(db::_rec_lock());
            db::put_field(p, "il_analit", Value(q));
            db::put_field(p, "cena", Value(2.0));
            p.table().flush_record();
            db::_db_unlock(0);
        }
        return odn;
    }
};

// The deletion run's generator: the catalogue of selection columns over the document and its
// customer, and the text naming the document the run is at.
TEST_F(Deletion, TheDeletionRunOffersItsColumnsAndNamesTheDocumentItIsAt) {
    const std::string odn = invoice();
    std::vector<std::string> captions, defs;
    std::string label, nr;
    std::map<std::string, std::string> w;
    platform::Seam<bool(const std::vector<Value>&)>::StandIn gen(
        documents::deletion_generator, [&](const std::vector<Value>& a) {
            for (const Value& c : a[4].arr()) captions.push_back(c.str());
            for (const Value& d : a[3].arr()) defs.push_back(d.str());
            db::WorkArea& n = area("naglowek");
            n.set_order(3);
            EXPECT_TRUE(n.seek(Value("00011" + odn)));
            nr = db::field_text(n, "nr_dowodu");
            label = platform::expr::eval_block(a[16]).as_str();
            db::WorkArea& k = area("kontrahe");
            for (const char* f : {"miasto", "nr_d", "kod"})
                w[f] = platform::padr(std::to_string(db::field_width(k, f)), 3);
            return true;
        });
    EXPECT_TRUE(documents::zeruj());
    EXPECT_EQ(label, "Dok.: Fa  " + nr);
    EXPECT_EQ(captions, (std::vector<std::string>{"Symbol dok.",
                                                  "Data dok.",
                                                  "Nr dok.",
                                                  "Symbol dok. obcego",
                                                  "Nr dok. obcego",
                                                  "Bonifikata ogo`lna dla dok.",
                                                  "SUMA wartos`ci NETTO dla dok.",
                                                  "SUMA podatku VAT dla dok.",
                                                  "SUMA wartos`ci BRUTTO dla dok.",
                                                  "Typ dok. (zwykl`y, wto`rny, pierwotny, oferta)",
                                                  "Forma pl`atnos`ci dok.",
                                                  "Osoba uprawniona",
                                                  "Numer zamo`wienia",
                                                  "Skro`t kontrahenta",
                                                  "Nazwa kontrahenta",
                                                  "Nr grupy kontrahenta",
                                                  "NIP kontrahenta",
                                                  "REGON kontrahenta",
                                                  "Miasto kontrahenta",
                                                  "Ulica kontrahenta",
                                                  "Nr domu kontrahenta",
                                                  "Nr mieszkania kontrahenta",
                                                  "Kod pocztowy kontrahenta",
                                                  "Poczta kontrahenta",
                                                  "NIP UE kontrahenta"}));
    ASSERT_EQ(defs.size(), 25u);
    EXPECT_EQ(defs[16], "1c13 Daj_nip(kontrahe->nip,.t.);DajKontr(9)");
    EXPECT_EQ(defs[18], "1c" + w["miasto"] + ";DajKontr ( 3 )");
    EXPECT_EQ(defs[20], "1c" + w["nr_d"] + ";DajKontr ( 5 )");
    EXPECT_EQ(defs[22], "1c" + w["kod"] + "\"99-999\";DajKontr ( 7 )");
    EXPECT_EQ(defs[24], "1c15 Daj_nip(kontrahe->nip,.t.,.t.);DajKontr(27)");
}

// Two runs in one call of the deletion generator, each over the document marked in its list:
// each run asks its start question afresh and has its own report, the second one numbered from
// 1 and counting its own document. The second run leaves the branch without documents: the
// generator says so and ends.
TEST_F(Deletion, TwoRunsInOneCallEachReportItsOwnDocuments) {
    using platform::term::K_DOWN;
    using platform::term::K_ENTER;
    invoice();
    invoice();
    platform::tk::set_report_folder(dir);
    const bool hidden = db::set_deleted(true);
    for (const char* report : {"run1.txt", "run2.txt"}) {
        // F6: the first document of the list marked; F10; the report to a file; with stock
        // given back, no messages.
        if (std::string(report) == "run2.txt") keys().pause();
        keys().key(-5).key(' ').key(K_ENTER).key(-9);
        keys().keys({K_DOWN, K_DOWN, K_ENTER}).type(report).key(K_ENTER);
        keys().key('Z').key('N');
    }
    std::string told;
    keys().action([&] { told = platform::term::screen_text(); }).key(K_ENTER);
    EXPECT_TRUE(documents::zeruj());
    EXPECT_NE(told.find("Dla aktualnego zakładu brak dokumentów !"), std::string::npos) << told;
    db::set_deleted(hidden);
    platform::tk::set_report_folder("");
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(live("naglowek").empty());
    for (const char* report : {"run1.txt", "run2.txt"}) {
        SCOPED_TRACE(report);
        std::string got;
        ASSERT_TRUE(platform::fs::readfile(dir + "/" + report, got));
        const std::string text = platform::text::to_utf8(got, 852);
        EXPECT_NE(text.find("│      1 │"), std::string::npos) << text;
        // The result column closed as the head and the foot close it.
        EXPECT_NE(text.find("│ skasowany" + std::string(24, ' ') + "│"), std::string::npos) << text;
        EXPECT_EQ(text.find("│      2 │"), std::string::npos) << text;
        EXPECT_NE(text.find("Liczba dokumentów skasowanych    :      1"), std::string::npos)
            << text;
        EXPECT_NE(text.find("Liczba dokumentów nieskasowanych :      0"), std::string::npos)
            << text;
    }
}

// A run that deleted a document reads the customer it stands on again at its end: what another
// station changed in that customer meanwhile (its short name here) is what the run leaves shown.
TEST_F(Deletion, TheEndOfARunThatDeletedReadsTheCustomerAgain) {
    const std::string odn = invoice();
    ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
    add("kontrahe",
        {{"przeds", Value("0001")}, {"kontrahent", Value("     1")}, {"skrot", Value("STARY")}});
    std::string before, after;
    platform::Seam<bool(const std::vector<Value>&)>::StandIn gen(
        documents::deletion_generator, [&](const std::vector<Value>& a) {
            // All documents, with stock given back, without messages.
            keys().key('T').key('Z').key('N');
            if (!platform::expr::eval_block(a[14]).as_log(false)) return false;
            db::WorkArea& n = area("naglowek");
            n.set_order(3);
            EXPECT_TRUE(n.seek(Value("00011" + odn)));
            platform::expr::eval_block(a[11]);
            db::WorkArea& k = area("kontrahe");
            before = platform::alltrim(db::field_text(k, "skrot"));
            {
                zel_test::StationHolding other([this] {
                    restart(dir + "/other");
                    if (!db::_open_set("KONTRAHE", "")) return false;
                    db::WorkArea& c = area("kontrahe");
                    db::areas().select_area(c.number());
                    for (c.go_top(); !c.eof(); c.skip())
                        if (db::field_text(c, "kontrahent") == "     1") {
                            if (!db::_rec_lock()) return false;
                            db::put_field(c, "skrot", Value("NOWY"));
                            c.table().flush_record();
                            db::_db_unlock(0);
                            return true;
                        }
                    return false;
                });
                EXPECT_TRUE(other.held());
            }
            n.seek(Value("00011" + odn));
            EXPECT_TRUE(platform::expr::eval_block(a[12]).as_log(false));
            platform::expr::eval_block(a[15]);
            after = platform::alltrim(db::field_text(k, "skrot"));
            return true;
        });
    EXPECT_TRUE(documents::zeruj());
    EXPECT_EQ(before, "STARY");
    EXPECT_EQ(after, "NOWY");
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Deletion, AnInvoiceGivesItsStockLotsSettlementAndPaymentsBack) {
    const std::string odn = invoice();
    settle(odn);
    ASSERT_EQ(on_hand("A"), 5);
    std::string why;
    ASSERT_TRUE(del(odn, why)) << why;
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_TRUE(live("pozycje").empty());
    EXPECT_EQ(on_hand("A"), 10);
    EXPECT_EQ(on_hand("B"), 5);
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
    EXPECT_EQ(lot_quantities("B"), (std::vector<double>{5}));
    EXPECT_TRUE(live("rozrach").empty());
    EXPECT_TRUE(live("platnosc").empty());
    EXPECT_FALSE(journal_left());
}

// A sale over two lots of one price (C: 3 bought on 1 March and 4 on 2 March, both at 2.00),
// deleted: each lot gets back the share it gave, not the first lot of the price all of them. A
// sale edited before its deletion keeps each lot's share as the edit left it.
TEST_F(Deletion, ASaleOverTwoLotsOfOnePriceGivesEachLotBackItsShare) {
    struct Case {
        double sold, edited_to;
        std::vector<double> before;
    } cases[] = {{7, 7, {0, 0}}, {5, 5, {0, 2}}, {7, 5, {0, 2}}, {7, 2, {1, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sold << " " << c.edited_to);
        TearDown();
        SetUp();
        card("C", 1, 0, 7, {{"vat_symbol", Value("S")}});
        const uint32_t older = lot("C", 1, 2.0, 3, 1);
        const uint32_t newer = lot("C", 1, 2.0, 4, 2);
        begin();
        lines({{"C", c.sold}});
        {
            db::WorkArea& t = area("tymczas");
            db::AreaGuard g(t.number());
            for (t.go_top(); !t.eof(); t.skip()) ASSERT_TRUE(sales::s_ok_ilosc(0));
        }
        ASSERT_TRUE(save());
        const std::string odn = mv::text("_odnosnik");
        state_.reset();
        area("tymczas").table().zap();
        if (c.edited_to != c.sold) {
            open_as(3, live("naglowek").back());
            ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
            ASSERT_TRUE(sales::load_stored_items());
            change_quantity("C", c.edited_to);
            ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed")));
            state_.reset();
        }
        ASSERT_EQ(lot_quantities("C"), c.before);
        std::string why;
        ASSERT_TRUE(del(odn, why)) << why;
        EXPECT_EQ(num(older, "ilosc"), 3);
        EXPECT_EQ(num(newer, "ilosc"), 4);
        EXPECT_EQ(num(older, "zdjety"), 0);
        EXPECT_EQ(num(newer, "zdjety"), 0);
        EXPECT_EQ(card_quantity("C"), 7);
        EXPECT_FALSE(journal_left());
    }
}

// A correction returning part of a sale over two lots of one price (C: 3 bought on 1 March and 4
// on 2 March, both at 2.00, sold whole), deleted: each lot gives up again what the return gave
// it, the newer lot its share first, so both stand at 0 again as the sale left them. A return of
// 5 gave the newer lot 4 and the older 1; one of 2 gave the newer lot alone.
TEST_F(Deletion, AReturnOverTwoLotsOfOnePriceTakesBackFromEachLotItsShare) {
    struct Case {
        double returned;
        std::vector<double> before;
    } cases[] = {{5, {1, 4}}, {2, {0, 2}}, {7, {3, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returned);
        TearDown();
        SetUp();
        card("C", 1, 0, 7, {{"vat_symbol", Value("S")}});
        const uint32_t older = lot("C", 1, 2.0, 3, 1);
        const uint32_t newer = lot("C", 1, 2.0, 4, 2);
        begin();
        lines({{"C", 7}});
        {
            db::WorkArea& t = area("tymczas");
            db::AreaGuard g(t.number());
            for (t.go_top(); !t.eof(); t.skip()) ASSERT_TRUE(sales::s_ok_ilosc(0));
        }
        ASSERT_TRUE(save());
        const std::string sale = mv::text("_odnosnik");
        state_.reset();
        area("tymczas").table().zap();
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Fk ")},
                         {"nazwa_dok", Value("Faktura korygujaca")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("4")}});
        begin(11, "Fk ");
        mv::assign("czy_fakt", Value(true));
        mv::assign("_typ", Value("ujemny_rozchod"));
        mv::assign("ujemna_sprz", Value(-1));
        mv::assign("_odnosnik", Value(sale));
        mv::assign("odn_list", Value(sale + "|"));
        lines({{"C", c.returned}});
        ASSERT_TRUE(save());
        const std::string odn = mv::text("_odnosnik");
        state_.reset();
        ASSERT_EQ(lot_quantities("C"), c.before);
        std::string why;
        ASSERT_TRUE(del(odn, why)) << why;
        EXPECT_EQ(num(older, "ilosc"), 0);
        EXPECT_EQ(num(newer, "ilosc"), 0);
        EXPECT_EQ(card_quantity("C"), 0);
        EXPECT_FALSE(journal_left());
    }
}

// The settlement entry and the payments go only on the operator's word; a kept entry loses
// only its document reference. A single document is asked yes or no with "Nie" as the
// default; a run is asked with four buttons, and only "Usuna`c` wszystkie" or "Nie usuwac`
// x`adnych" stand for the next documents.
TEST_F(Deletion, SettlementAndPaymentsGoOnlyOnTheOperatorsAnswer) {
    struct Case {
        const char* name;
        bool komy;
        int mode;
        std::vector<int> keys;  // the operator's answers
        bool removed;           // settlement and payment deleted
        int mode_after;
    };
    const int enter = platform::term::K_ENTER;
    const Case cases[] = {
        {"no messages, one document", false, 0, {}, false, 0},
        {"no messages, a run", false, 1, {}, false, 1},
        {"one document, the default answer", true, 0, {enter, enter}, false, 1},
        // The payments are still asked about, and go with their entry whatever the answer.
        {"one document, yes", true, 0, {'T', 'N'}, true, 1},
        {"one document, yes to the payment only", true, 0, {'N', 'T'}, false, 1},
        {"a run, the preselected button", true, 1, {enter, enter}, false, 1},
        {"a run, delete all", true, 1, {'U'}, true, 5},
        {"a run, keep all", true, 4, {}, false, 4},
        {"a run that deletes all", true, 5, {}, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string odn = invoice();
        settle(odn);
        for (int k : c.keys) keys().key(k);
        int mode = c.mode, pay_mode = c.mode;
        documents::DelDokOptions o;
        o.czy_komy = c.komy;
        o.belka = false;
        o.nDelRozrach = &mode;
        o.nDelPlatnosc = &pay_mode;
        std::string why;
        ASSERT_TRUE(documents::del_dok(odn, true, o, why)) << why;
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(mode, c.mode_after);
        EXPECT_TRUE(live("naglowek").empty());
        const bool payment_kept = std::string(c.name).find("payment only") == std::string::npos;
        EXPECT_EQ(live("rozrach").size(), c.removed ? 0u : 1u);
        EXPECT_EQ(live("platnosc").size(), c.removed || !payment_kept ? 0u : 1u);
        for (uint32_t r : live("rozrach")) {
            area("rozrach").go_to(r);
            EXPECT_EQ(db::field_text(area("rozrach"), "vat_odn"), "      ");
        }
        for (uint32_t r : live("platnosc")) {
            area("platnosc").go_to(r);
            EXPECT_EQ(db::field_text(area("platnosc"), "vat_odn"), "      ");
        }
        clear("rozrach");
        clear("platnosc");
        area("tymczas").table().zap();
    }
}

// A document open in another station's editor holds its header's semaphore: the deletion is
// refused and nothing changes. Once the editor lets it go, the document goes with its
// taxable-item description.
TEST_F(Deletion, ADocumentHeldElsewhereIsNotDeletedAndItsDescriptionGoesWithIt) {
    const std::string odn = invoice();
    settle(odn);
    ASSERT_TRUE(platform::suite::opendoddane(true));
    ASSERT_TRUE(platform::suite::setdoddane(odn, "V  0", Value("Usluga transportowa")));
    platform::suite::closedoddane();
    {
        // Another station's editor holds the header.
        zel_test::StationHolding editor([&] {
            restart(dir + "/other");
            db::WorkArea& n = area("naglowek");
            db::areas().select_area(n.number());
            n.go_to(live("naglowek").at(0));
            return db::semaf_t();
        });
        ASSERT_TRUE(editor.held());
        std::string why;
        EXPECT_FALSE(del(odn, why));
        EXPECT_EQ(why, "niesk.- nie udana blok. semafor.");
        EXPECT_EQ(live("naglowek").size(), 1u);
        EXPECT_EQ(live("pozycje").size(), 3u);
        EXPECT_EQ(live("rozrach").size(), 1u);
        EXPECT_EQ(live("platnosc").size(), 1u);
        EXPECT_EQ(on_hand("A"), 5);
        EXPECT_FALSE(journal_left());
    }
    std::string why;
    ASSERT_TRUE(del(odn, why)) << why;
    EXPECT_TRUE(live("naglowek").empty());
    ASSERT_TRUE(platform::suite::opendoddane(true));
    Value x;
    EXPECT_FALSE(platform::suite::getdoddane(odn, "V  0", x));
    platform::suite::closedoddane();
}

TEST_F(Deletion, WithoutStockRestoreTheStockStaysAsTheDocumentLeftIt) {
    // The card keeps what a document no longer there took: the operator's choice, which the
    // movement rule cannot tell from a card changed by no document.
    ledger_skip_.push_back("movement");
    const std::string odn = invoice();
    std::string why;
    ASSERT_TRUE(del(odn, why, false)) << why;
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_EQ(on_hand("A"), 5);
}

// A secondary document and an offer moved no stock of their own: deleted with the stock
// update, the 5 of A the invoice took stay taken.
TEST_F(Deletion, ASecondaryDocumentOrAnOfferGivesNoStockBack) {
    for (const int wtorny : {1, 3}) {
        SCOPED_TRACE(wtorny);
        const std::string odn = invoice();
        set_header(odn, "wtorny", Value(wtorny));
        const double before = on_hand("A");
        std::string why;
        ASSERT_TRUE(del(odn, why)) << why;
        EXPECT_EQ(on_hand("A"), before);
    }
    EXPECT_TRUE(live("naglowek").empty());
}

TEST_F(Deletion, AReceiptTakesItsGoodsOutAgainUnlessTheyAreGone) {
    const std::string odn = receipt();
    ASSERT_EQ(on_hand("A"), 14);
    ASSERT_EQ(lot_quantities("A"), (std::vector<double>{8, 6}));
    // 12 of the lot sold meanwhile: the 4 received are no longer there to take.
    begin();
    lines({{"A", 12}});
    ASSERT_TRUE(save());
    const double before = on_hand("A");
    std::string why;
    EXPECT_FALSE(del(odn, why));
    EXPECT_EQ(why, "P: " + platform::str(1, 5) + " brak t: " + "A" + std::string(12, ' '));
    EXPECT_EQ(on_hand("A"), before);
    EXPECT_EQ(live("naglowek").size(), 2u);
    EXPECT_FALSE(journal_left());
}

// Two lines of one lot are taken out of it together: 3 and 3 of the lot at 2.00 that holds 10,
// 5 of them held by documents under edit, are more than its 5 available, although each alone
// is not; the second line is named.
TEST_F(Deletion, TheLinesOfOneLotAreCheckedTogether) {
    ASSERT_TRUE(
        EngineTest::save(0, "przychod", {DocLine("A", 3, 0, 2.0), DocLine("A", 3, 0, 2.0)}));
    const std::string odn = platform::str(counter(), 6);
    set_header(odn, "dokument", Value("Pz "));
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") != odn) continue;
        db::AreaGuard g(p.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "il_analit", Value(3.0));
        db::put_field(p, "cena", Value(2.0));
        p.table().flush_record();
        db::_db_unlock(0);
    }
    ASSERT_EQ(lot_quantities("A"), (std::vector<double>{10, 6}));
    db::WorkArea& m = area("stan_mag");
    uint32_t lot = 0;
    for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
        m.go_to(r);
        if (db::field_text(m, "filt") == "0 " &&
            platform::alltrim(db::field_text(m, "material")) == "A" &&
            db::field_num(m, "cena") == 2.0)
            lot = r;
    }
    ASSERT_NE(lot, 0u);
    auto held = [&](double zdjety) {
        db::AreaGuard g(m.number());
        m.go_to(lot);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, "zdjety", Value(zdjety));
        m.table().flush_record();
        db::_db_unlock(0);
    };
    held(5);
    std::string why;
    EXPECT_FALSE(del(odn, why));
    EXPECT_EQ(why, "P: " + platform::str(2, 5) + " brak t: " + "A" + std::string(12, ' '));
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{10, 6}));
    // With 4 held the 6 are there: the receipt goes with them.
    held(4);
    why.clear();
    EXPECT_TRUE(del(odn, why)) << why;
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
}

// A purchase price correction deleted: its quantity goes back to the lot of the price before
// the correction and out of the lot of the corrected price; the card is as it was.
TEST_F(Deletion, APurchasePriceCorrectionMovesItsQuantityBackToTheOldPrice) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kz ")},
                     {"nazwa_dok", Value("Korekta ceny zakupu")},
                     {"oper_kier", Value("z")},
                     {"magazyn", Value("5")},
                     {"rodz_ewid", Value("ZV")},
                     {"vat", Value("1")}});
    ASSERT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
    // The 4 of the lot at 2.00 now stand at 2.50.
    ASSERT_TRUE(EngineTest::save(0, "przychod", {DocLine("A", 4, 0, 2.5)}));
    const std::string odn = platform::str(counter(), 6);
    set_header(odn, "dokument", Value("Kz "));
    set_header(odn, "wartosc", Value(2.0));
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") != odn) continue;
        db::AreaGuard g(p.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "il_analit", Value(4.0));
        db::put_field(p, "cena", Value(2.5));
        db::put_field(p, "old_cw", Value(2.0));
        p.table().flush_record();
        db::_db_unlock(0);
    }
    ASSERT_EQ(lot_quantities("A"), (std::vector<double>{4, 6, 4}));
    const double card = on_hand("A");
    std::string why;
    ASSERT_TRUE(del(odn, why)) << why;
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{8, 6, 0}));
    EXPECT_EQ(on_hand("A"), card);
}

// A register without price history keeps the goods card per purchase price and books the
// item's own quantity: the receipt deleted takes its 4 out of the card at its price again.
TEST_F(Deletion, WithoutPriceHistoryAReceiptTakesItsQuantityOutOfItsCard) {
    set("sp_ceny", Value(true));
    // A card per price (no lots) in a branch whose other goods keep lots: the ledger check's
    // lots rule is left out.
    ledger_skip_.push_back("lots");
    card("C", 1, 2.0, 5);
    ASSERT_TRUE(EngineTest::save(0, "przychod", {DocLine("C", 4, 0, 2.0)}));
    const std::string odn = platform::str(counter(), 6);
    set_header(odn, "dokument", Value("Pz "));
    // As the warehouse save writes it: the line carries its purchase price, and no lot share.
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") != odn) continue;
        db::AreaGuard g(p.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "cena", Value(2.0));
        db::put_field(p, "il_analit", Value(0.0));
        p.table().flush_record();
        db::_db_unlock(0);
    }
    ASSERT_EQ(card_quantity("C"), 9);
    std::string why;
    ASSERT_TRUE(del(odn, why)) << why;
    EXPECT_EQ(card_quantity("C"), 5);
}

// An internal issue deleted: its goods go back to their lot.
TEST_F(Deletion, AnInternalIssueGivesItsGoodsBack) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Ww ")},
                     {"nazwa_dok", Value("Rozchod wewnetrzny")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("1")}});
    ASSERT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
    ASSERT_TRUE(EngineTest::save(0, "rozchod_wew", {DocLine("A", 3, 0, 2.0)}));
    const std::string odn = platform::str(counter(), 6);
    set_header(odn, "dokument", Value("Ww "));
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") != odn) continue;
        db::AreaGuard g(p.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "il_analit", Value(3.0));
        db::put_field(p, "cena", Value(2.0));
        p.table().flush_record();
        db::_db_unlock(0);
    }
    ASSERT_EQ(lot_quantities("A"), (std::vector<double>{1, 6}));
    std::string why;
    ASSERT_TRUE(del(odn, why)) << why;
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
    EXPECT_EQ(on_hand("A"), 10);
}

TEST_F(Deletion, AReceiptWhoseGoodsAreStillThereIsDeletedWithThem) {
    const std::string odn = receipt();
    std::string why;
    ASSERT_TRUE(del(odn, why)) << why;
    EXPECT_EQ(on_hand("A"), 10);
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
    EXPECT_TRUE(live("naglowek").empty());
}

// An order: its reservations are given back to the goods cards and their records go; the stock
// itself stays, an order never moved it.
TEST_F(Deletion, AnOrderReleasesItsReservationsAndLeavesTheStock) {
    const std::string odn = invoice();
    set_header(odn, "status", Value(1));
    db::WorkArea& m = area("stan_mag");
    for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
        m.go_to(r);
        if (db::field_text(m, "filt") != "11" ||
            platform::alltrim(db::field_text(m, "material")) != "A")
            continue;
        db::AreaGuard g(m.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, "rezerwacja", Value(3.0));
        m.table().flush_record();
        db::_db_unlock(0);
    }
    add("zamow", {{"zaklad", Value("1")},
                  {"odnosnik", Value(odn)},
                  {"nr_poz", Value(platform::str(1, 5))},
                  {"material", Value("A")},
                  {"magazyn", Value(1)},
                  {"il_zamow", Value(5.0)},
                  {"il_blok", Value(3.0)},
                  {"new_blok", Value(3.0)}});
    std::string why;
    ASSERT_TRUE(del(odn, why)) << why;
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_TRUE(live("zamow").empty());
    EXPECT_EQ(on_hand("A"), 5);
    for (const Row& r : records("11", "A", 1)) {
        m.go_to(r.recno);
        EXPECT_DOUBLE_EQ(db::field_num(m, "rezerwacja"), 0);
    }
}

// An order deleted from where the reservation table is not open (a caller that never opened
// it): the reservations still go back to the goods cards and their records go; a reservation
// of another order stays.
TEST_F(Deletion, AnOrderReleasesItsReservationsWithTheReservationTableClosed) {
    const std::string odn = invoice();
    set_header(odn, "status", Value(1));
    db::WorkArea& m = area("stan_mag");
    for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
        m.go_to(r);
        if (db::field_text(m, "filt") != "11" ||
            platform::alltrim(db::field_text(m, "material")) != "A")
            continue;
        db::AreaGuard g(m.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, "rezerwacja", Value(5.0));  // 3 of this order, 2 of another
        m.table().flush_record();
        db::_db_unlock(0);
    }
    for (const auto& [ref, il] : {std::pair<std::string, double>{odn, 3.0}, {"ZZZZZZ", 2.0}})
        add("zamow", {{"zaklad", Value("1")},
                      {"odnosnik", Value(ref)},
                      {"nr_poz", Value(platform::str(1, 5))},
                      {"material", Value("A")},
                      {"magazyn", Value(1)},
                      {"il_zamow", Value(5.0)},
                      {"il_blok", Value(il)},
                      {"new_blok", Value(il)}});
    ASSERT_TRUE(db::_close_only("ZAMOW"));
    ASSERT_FALSE(db::_test_open("ZAMOW"));
    std::string why;
    ASSERT_TRUE(del(odn, why)) << why;
    EXPECT_FALSE(db::_test_open("ZAMOW"));  // given back as it was found
    EXPECT_TRUE(live("naglowek").empty());
    ASSERT_TRUE(db::_open_set("ZAMOW", ""));
    const std::vector<uint32_t> left = live("zamow");
    ASSERT_EQ(left.size(), 1u);
    area("zamow").go_to(left[0]);
    EXPECT_EQ(db::field_text(area("zamow"), "odnosnik"), "ZZZZZZ");
    for (const Row& r : records("11", "A", 1)) {
        m.go_to(r.recno);
        EXPECT_DOUBLE_EQ(db::field_num(m, "rezerwacja"), 2);
    }
}

// An order deleted while another station holds the semaphore of one of its goods cards (an
// editor open on that goods item): every reservation of the order still leaves its card with
// its record, the held card's as well as the other's; none stays counted on a card after its
// record is gone.
TEST_F(Deletion, AnOrderReleasesEveryReservationWhileACardIsHeldElsewhere) {
    const std::string odn = invoice();
    set_header(odn, "status", Value(1));
    db::WorkArea& m = area("stan_mag");
    uint32_t card_a = 0;
    for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
        m.go_to(r);
        const std::string code = platform::alltrim(db::field_text(m, "material"));
        if (db::field_text(m, "filt") != "11" || (code != "A" && code != "B")) continue;
        if (code == "A") card_a = r;
        db::AreaGuard g(m.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, "rezerwacja", Value(code == "A" ? 4.0 : 2.0));  // A: 3 here, 1 other
        m.table().flush_record();
        db::_db_unlock(0);
    }
    ASSERT_NE(card_a, 0u);
    for (const auto& [nr, code, il] :
         {std::tuple<int, const char*, double>{1, "A", 3.0}, {2, "B", 2.0}})
        add("zamow", {{"zaklad", Value("1")},
                      {"odnosnik", Value(odn)},
                      {"nr_poz", Value(platform::str(nr, 5))},
                      {"material", Value(code)},
                      {"magazyn", Value(1)},
                      {"il_zamow", Value(5.0)},
                      {"il_blok", Value(il)},
                      {"new_blok", Value(il)}});
    std::string why;
    {
        zel_test::StationHoldingRecord editor(m.table().path(), card_a);
        ASSERT_TRUE(editor.held());
        ASSERT_TRUE(del(odn, why)) << why;
    }
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_TRUE(live("zamow").empty());
    for (const char* code : {"A", "B"})
        for (const Row& r : records("11", code, 1)) {
            SCOPED_TRACE(code);
            m.go_to(r.recno);
            EXPECT_DOUBLE_EQ(db::field_num(m, "rezerwacja"), std::string(code) == "A" ? 1 : 0);
        }
}

// Refusals: the document and its stock stay, the reason is the text the run reports.
TEST_F(Deletion, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        const char* folder;  // e-invoice exchange folder holding the file, or none
        const char* text;
    };
    const Case cases[] = {
        {"synchronised e-invoice", "SYNCHR", "zsynchronizowany w KSeFQx"},
        {"e-invoice being processed", "PRZETW", "przetwarzany w KSeFQx"},
        {"no such document", nullptr, "niesk.- nie znaleziono dokumentu"},
    };
    const std::string odn = invoice();
    set_header(odn, "plik_ksef", Value("FA_1.xml"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = db::przeds_path() + "/KSEF_XML/EKSPORT/";
        zel_test::remove_tree(db::przeds_path() + "/KSEF_XML");
        if (c.folder) {
            std::filesystem::create_directories(base + c.folder);
            std::ofstream(base + c.folder + "/FA_1.xml") << "<Faktura/>";
        }
        std::string why;
        EXPECT_FALSE(del(c.folder ? odn : "999999", why));
        EXPECT_EQ(why, c.text);
        EXPECT_EQ(live("naglowek").size(), 1u);
        EXPECT_EQ(live("pozycje").size(), 3u);
        EXPECT_EQ(on_hand("A"), 5);
        EXPECT_FALSE(journal_left());
    }
    // Out of the exchange the document goes, and its file with it.
    zel_test::remove_tree(db::przeds_path() + "/KSEF_XML");
    std::filesystem::create_directories(db::przeds_path() + "/KSEF_XML/2024/03");
    std::ofstream(db::przeds_path() + "/KSEF_XML/2024/03/FA_1.xml") << "<Faktura/>";
    EXPECT_TRUE(documents::ok_del_ksef());
    std::string why;
    ASSERT_TRUE(del(odn, why)) << why;
    EXPECT_FALSE(std::filesystem::exists(db::przeds_path() + "/KSEF_XML/2024/03/FA_1.xml"));
}

// A deletion refused because another station holds the settlement table tells the operator so
// with the document tables it had locked already given back: no other station's save waits for
// the message. Nothing is deleted.
TEST_F(Deletion, ALockRefusedIsToldWithTheTablesGivenBack) {
    const std::string odn = invoice();
    ASSERT_TRUE(db::_open_set("ROZRACH", ""));
    zel_test::StationHoldingTable other(area("rozrach").table().path());
    ASSERT_TRUE(other.locked());
    ledger_work();
    int mode_r = 5, mode_p = 5;
    documents::DelDokOptions o = zel_test::quiet_deletion(mode_r, mode_p);
    o.czy_komy = true;
    std::string seen;
    std::vector<std::string> locked;
    keys()
        .action([&] {
            seen = platform::term::screen_text();
            for (const char* t : {"naglowek", "pozycje", "stan_mag"})
                if (area(t).table().file_locked()) locked.push_back(t);
        })
        .key(platform::term::K_ENTER);
    std::string why;
    EXPECT_FALSE(documents::del_dok(odn, true, o, why));
    EXPECT_NE(seen.find("używana na innym stanowisku."), std::string::npos) << seen;
    EXPECT_EQ(locked, std::vector<std::string>{}) << "tables locked under the message";
    EXPECT_EQ(live("naglowek").size(), 1u);
    EXPECT_EQ(on_hand("A"), 5);
}

TEST_F(Deletion, ADepositDocumentIsToldAndAnEmptyEInvoiceNameIsNoFile) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kau")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"vat", Value("2")}});
    const std::string main_doc = invoice();
    area("tymczas").table().zap();
    const std::string deposit = invoice();
    set_header(deposit, "dokument", Value("Kau"));
    EXPECT_FALSE(documents::makauc(main_doc));
    set_header(main_doc, "odn_kauc", Value(deposit));
    EXPECT_TRUE(documents::makauc(main_doc));
    EXPECT_FALSE(documents::kaucmakor(main_doc));
    // An empty file name: the folders alone exist, no file is there.
    std::filesystem::create_directories(db::przeds_path() + "/KSEF_XML/EKSPORT/SYNCHR");
    EXPECT_TRUE(documents::ok_del_ksef());
}

// A document of an advance chain deleted: the chain closes over it. The previous document takes
// its next link (the next document, or the chain's closing mark), the next one its previous link
// (the previous document, or -1 when it was the chain's first); no document of the rest of the
// chain is left looking like one outside any chain.
TEST_F(Deletion, AnAdvanceChainClosesOverTheDeletedDocument) {
    const std::string first_mark = platform::str(-1, 6);
    struct Case {
        const char* name;
        int deleted;          // 0, 1 or 2 of a chain of three
        const char* closing;  // the last document's next link
    };
    for (const Case& c : {Case{"the middle one", 1, ""}, Case{"the first one", 0, ""},
                          Case{"the last one of a closed chain", 2, "ZAMK"}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> doc;
        for (int i = 0; i < 3; ++i) {
            area("tymczas").table().zap();
            doc.push_back(invoice());
        }
        std::string closing = c.closing;
        closing.resize(6, ' ');
        for (int i = 0; i < 3; ++i) {
            set_header(doc[i], "odn_poprz", Value(i == 0 ? first_mark : doc[i - 1]));
            set_header(doc[i], "odn_nast", Value(i == 2 ? closing : doc[i + 1]));
        }
        std::string why;
        ASSERT_TRUE(del(doc[c.deleted], why)) << why;
        std::vector<std::string> rest;
        for (int i = 0; i < 3; ++i)
            if (i != c.deleted) rest.push_back(doc[i]);
        db::WorkArea& n = area("naglowek");
        n.set_order(3);
        ASSERT_TRUE(n.seek(Value("00011" + rest[0])));
        EXPECT_EQ(db::field_text(n, "odn_poprz"), first_mark);
        EXPECT_EQ(db::field_text(n, "odn_nast"), rest[1]);
        ASSERT_TRUE(n.seek(Value("00011" + rest[1])));
        EXPECT_EQ(db::field_text(n, "odn_poprz"), rest[0]);
        EXPECT_EQ(db::field_text(n, "odn_nast"), closing);
        EXPECT_FALSE(n.seek(Value("00011" + doc[c.deleted])));
    }
}

// A document of an advance chain whose neighbour is open in another station's editor is not
// deleted: that editor would save the neighbour back with its link to the deleted document and
// break the chain. The closing mark of a closed chain and the first document's mark name no
// neighbour.
TEST_F(Deletion, AChainDocumentWhoseNeighbourIsHeldElsewhereIsNotDeleted) {
    const std::string first_mark = platform::str(-1, 6);
    std::vector<std::string> doc;
    for (int i = 0; i < 3; ++i) {
        area("tymczas").table().zap();
        doc.push_back(invoice());
    }
    for (int i = 0; i < 3; ++i) {
        set_header(doc[i], "odn_poprz", Value(i == 0 ? first_mark : doc[i - 1]));
        set_header(doc[i], "odn_nast", Value(i == 2 ? std::string("ZAMK  ") : doc[i + 1]));
    }
    const uint32_t headers = static_cast<uint32_t>(live("naglowek").size());
    for (int held : {0, 2}) {
        SCOPED_TRACE(held);
        const auto editor = held_elsewhere(doc[held]);
        ASSERT_TRUE(editor->held());
        std::string why;
        EXPECT_FALSE(del(doc[1], why));
        EXPECT_EQ(why, "niesk.- nie udana blok. semafor.");
        EXPECT_EQ(live("naglowek").size(), headers);
        EXPECT_FALSE(journal_left());
    }
    std::string why;
    // With nobody holding them, the middle and then the closed chain's last one go.
    ASSERT_TRUE(del(doc[1], why)) << why;
    ASSERT_TRUE(del(doc[2], why)) << why;
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    ASSERT_TRUE(n.seek(Value("00011" + doc[0])));
    EXPECT_EQ(db::field_text(n, "odn_poprz"), first_mark);
    EXPECT_EQ(db::field_text(n, "odn_nast"), "ZAMK  ");
}

// A document bound to its deposit document deleted: the deposit document no longer names it; a
// deposit document bound to another document keeps its link. While the deposit document is open
// in another station's editor the deletion is refused.
TEST_F(Deletion, TheDepositDocumentLosesItsLinkToTheDeletedDocument) {
    std::vector<std::string> doc;
    for (int i = 0; i < 3; ++i) {
        area("tymczas").table().zap();
        doc.push_back(invoice());
    }
    // doc[0] and doc[1] bound to each other; doc[2] names doc[1] as well.
    set_header(doc[0], "odn_kauc", Value(doc[1]));
    set_header(doc[1], "odn_kauc", Value(doc[0]));
    set_header(doc[2], "odn_kauc", Value(doc[1]));
    std::string why;
    {
        // The deposit document open in another station's editor: nothing changes.
        const auto editor = held_elsewhere(doc[1]);
        ASSERT_TRUE(editor->held());
        EXPECT_FALSE(del(doc[0], why));
        EXPECT_EQ(why, "niesk.- nie udana blok. semafor.");
        EXPECT_EQ(live("naglowek").size(), 3u);
        EXPECT_FALSE(journal_left());
    }
    ASSERT_TRUE(del(doc[0], why)) << why;
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    ASSERT_TRUE(n.seek(Value("00011" + doc[1])));
    EXPECT_EQ(db::field_text(n, "odn_kauc"), "      ");
    ASSERT_TRUE(n.seek(Value("00011" + doc[2])));
    EXPECT_EQ(db::field_text(n, "odn_kauc"), doc[1]);
}

// A secondary document deleted: each primary document it was made of loses its entry, and a
// primary whose list is left empty becomes an ordinary document; a primary that still names
// another secondary document keeps that entry and its mark. Deleting a primary cuts it out of its
// secondary document the same way.
TEST_F(Deletion, LinkedSecondaryAndPrimaryDocumentsAreCutLoose) {
    const std::string p1 = invoice();
    area("tymczas").table().zap();
    const std::string p2 = invoice();
    area("tymczas").table().zap();
    const std::string sec = invoice();
    area("tymczas").table().zap();
    const std::string other = invoice();
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    auto entry = [&](const std::string& odn) { return link_entry_of(odn); };
    auto field = [&](const std::string& odn, const char* f) { return header_field(odn, f); };
    const std::string sec_entry = entry(sec);
    set_header(sec, "wtorny", Value(1));
    set_header(sec, "opis", Value(entry(p1) + entry(p2)));
    set_header(p1, "wtorny", Value(2));
    set_header(p1, "opis", Value(entry(sec)));
    set_header(p2, "wtorny", Value(2));
    set_header(p2, "opis", Value(entry(sec) + "/\r\n" + entry(other)));
    std::string why;
    ASSERT_TRUE(del(sec, why)) << why;
    EXPECT_EQ(field(p1, "wtorny").as_num(), 0);
    EXPECT_EQ(platform::alltrim(field(p1, "opis").as_str()), "");
    EXPECT_EQ(field(p2, "wtorny").as_num(), 2);
    const std::string left = field(p2, "opis").as_str();
    EXPECT_NE(left.find(entry(other)), std::string::npos) << left;
    EXPECT_EQ(left.find(sec_entry), std::string::npos) << left;
    EXPECT_EQ(left.find('/'), std::string::npos) << left;

    // The other way: the primary deleted, its secondary document's list shortened.
    set_header(other, "wtorny", Value(1));
    set_header(other, "opis", Value(entry(p2)));
    ASSERT_TRUE(del(p2, why)) << why;
    EXPECT_EQ(field(other, "wtorny").as_num(), 0);
    EXPECT_EQ(platform::alltrim(field(other, "opis").as_str()), "");
}

// A secondary document whose primary is open in another station's editor is not deleted, nor a
// primary whose secondary document is: the deletion would rewrite the partner's description and
// mark under that editor, which then saves its own back. Nothing changes; once nobody holds the
// partner the deletion goes through and cuts the link.
TEST_F(Deletion, ADocumentWhoseLinkedPartnerIsHeldElsewhereIsNotDeleted) {
    const std::string prim = invoice();
    area("tymczas").table().zap();
    const std::string sec = invoice();
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    auto entry = [&](const std::string& odn) { return link_entry_of(odn); };
    auto field = [&](const std::string& odn, const char* f) { return header_field(odn, f); };
    set_header(sec, "wtorny", Value(1));
    set_header(sec, "opis", Value(entry(prim)));
    set_header(prim, "wtorny", Value(2));
    set_header(prim, "opis", Value(entry(sec)));
    struct Case {
        const std::string& deleted;
        const std::string& held;
    } cases[] = {{sec, prim}, {prim, sec}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        const std::string opis = field(c.held, "opis").as_str();
        const auto editor = held_elsewhere(c.held);
        ASSERT_TRUE(editor->held());
        std::string why;
        EXPECT_FALSE(del(c.deleted, why));
        EXPECT_EQ(why, "niesk.- nie udana blok. semafor.");
        EXPECT_EQ(live("naglowek").size(), 2u);
        EXPECT_EQ(field(c.held, "opis").as_str(), opis);
        EXPECT_EQ(field(c.held, "wtorny").as_num(), c.held == prim ? 2 : 1);
        EXPECT_FALSE(journal_left());
    }
    std::string why;
    ASSERT_TRUE(del(sec, why)) << why;
    EXPECT_EQ(field(prim, "wtorny").as_num(), 0);
    EXPECT_EQ(platform::alltrim(field(prim, "opis").as_str()), "");
}

// The packaging settled on a document (the counterparty's rows carrying its reference) goes
// with the document whenever the register keeps packaging balances, also when the deletion
// gives no stock back or the document has no packaging item; the counterparty's balance row
// and another document's row stay.
TEST_F(Deletion, ThePackagingSettledOnTheDocumentGoesWithIt) {
    set("sp_kntopak", Value(true));
    ASSERT_TRUE(db::_open_set("KNT_OPAK", ""));
    struct Case {
        const char* what;
        bool stock;
    } cases[] = {{"stock given back", true}, {"no stock given back", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear("knt_opak");
        area("tymczas").table().zap();
        const std::string odn = invoice();
        auto row = [&](const std::string& ref, double ilosc) {
            add("knt_opak", {{"zaklad", Value("1")},
                             {"kontrahent", Value("     1")},
                             {"odnosnik", Value(ref)},
                             {"opakowanie", Value("SKRZ")},
                             {"magazyn", Value(1)},
                             {"cena", Value(1.0)},
                             {"cena_sp", Value(1.23)},
                             {"ilosc", Value(ilosc)}});
        };
        row("      ", 7);
        row(odn, 3);
        row("999999", 2);
        std::string why;
        ASSERT_TRUE(del(odn, why, c.stock)) << why;
        std::vector<std::string> left;
        db::WorkArea& k = area("knt_opak");
        for (uint32_t r : live("knt_opak")) {
            k.go_to(r);
            left.push_back(platform::alltrim(db::field_text(k, "odnosnik")) + ":" +
                           platform::str(db::field_num(k, "ilosc"), 1, 0));
        }
        EXPECT_EQ(left, (std::vector<std::string>{":7", "999999:2"}))
            << ::testing::PrintToString(left);
    }
}

// An invoice whose item was gathered into a collective delivery document: once the invoice is
// gone, the collective document's item loses its delivery link; a link to a collective document
// or item that does not exist refuses the deletion and changes nothing.
TEST_F(Deletion, ACollectiveDeliveryItemLosesItsLinkToTheDeletedDocument) {
    const std::string inv = invoice();
    area("tymczas").table().zap();
    const std::string coll = invoice();
    const platform::Date day = platform::make_date(2024, 3, 20);
    auto link = [&](const std::string& odn, const std::string& to, const char* poz) {
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != odn || db::field_text(p, "nr_poz") != "    1")
                continue;
            db::AreaGuard g(p.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(p, "data_dost", Value(day));
            db::put_field(p, "odn_dost", Value(to));
            db::put_field(p, "poz_dost", Value(poz));
            p.table().flush_record();
            db::_db_unlock(0);
        }
    };
    auto link_of = [&](const std::string& odn) {
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") == odn && db::field_text(p, "nr_poz") == "    1")
                return db::field_text(p, "odn_dost") + "/" + db::field_text(p, "poz_dost");
        }
        return std::string("none");
    };
    // A link to a collective document that is not there.
    link(inv, "999999", "    1");
    std::string why;
    const size_t headers = live("naglowek").size();
    EXPECT_FALSE(del(inv, why));
    EXPECT_EQ(why, "nieskas.-brak dokumentu zbiorczego dost.");
    EXPECT_EQ(live("naglowek").size(), headers);
    link(inv, coll, "    9");
    EXPECT_FALSE(del(inv, why));
    EXPECT_EQ(why, "nieskas.-brak pozycji dok. zbiorczego");
    // The real link both ways.
    link(inv, coll, "    1");
    link(coll, inv, "    1");
    {
        // The collective document open in another station's editor: nothing changes.
        const auto editor = held_elsewhere(coll);
        ASSERT_TRUE(editor->held());
        EXPECT_FALSE(del(inv, why));
        EXPECT_EQ(why, "nieskas.-niezablok.dok.zbiorczy dost.");
        EXPECT_EQ(live("naglowek").size(), headers);
        EXPECT_EQ(link_of(coll), inv + "/    1");
        EXPECT_FALSE(journal_left());
    }
    ASSERT_TRUE(del(inv, why)) << why;
    EXPECT_EQ(live("naglowek").size(), headers - 1);
    EXPECT_EQ(link_of(coll), "      /     ");
}

// Killed at each point of its journal and of its record file: after the next start's recovery
// the tables are exactly as before the deletion (the invoice with its items, settlement and
// payments, its stock taken) or exactly as after it, nothing in between.
TEST_F(Deletion, KilledAtEveryPointTheInvoiceIsWhollyThereOrWhollyGone) {
    const std::string odn = invoice();
    settle(odn);
    const auto state = [] {
        return zel_test::tables_state({"naglowek", "pozycje", "stan_mag", "rozrach", "platnosc"});
    };
    again();
    const zel_test::TablesState before = state();
    // The state after an uninterrupted deletion, then the folder back as it was.
    const std::string kept = dir + "-kept";
    db::areas().close_all();
    zel_test::remove_tree(kept);
    zel_test::copy_tree(dir, kept);
    again();
    std::string why;
    ASSERT_TRUE(del(odn, why)) << why;
    const zel_test::TablesState after = state();
    ASSERT_NE(before, after);
    zel_test::restore_folder(kept, dir);
    zel_test::remove_tree(kept);

    int deleted_runs = 0;
    zel_test::KillLoop loop = deletion_killed_at_every_point(odn);
    loop.check = [&](const zel_test::KillRun&) {
        again();
        documents::complete_left_deletions();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        const zel_test::TablesState now = state();
        const bool gone = now == after;
        deleted_runs += gone;
        EXPECT_TRUE(gone || now == before)
            << "against before: " << zel_test::state_difference(now, before)
            << "against after: " << zel_test::state_difference(now, after);
        EXPECT_EQ(on_hand("A"), gone ? 10 : 5);
        EXPECT_EQ(lot_quantities("A"),
                  gone ? (std::vector<double>{4, 6}) : (std::vector<double>{0, 5}));
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 5);
    EXPECT_GE(deleted_runs, 1);
}

// Killed at each point of its journal and of its record file once the journal holds the
// header's copy, the deletion's leftovers are cleared by the next start with a message that
// names a deletion of the invoice (never a save to be made again): not made, the invoice to be
// deleted again, or made whole.
TEST_F(Deletion, KilledAtEveryPointItsLeftoversAreToldAsTheDeletionOfTheInvoice) {
    const std::string odn = invoice();
    const std::string number = invoice_number(odn);
    ASSERT_FALSE(number.empty());
    int told_runs = 0, told_not_made = 0, told_made = 0;
    zel_test::KillLoop loop = deletion_killed_at_every_point(odn);
    loop.check = [&](const zel_test::KillRun&) {
        again();
        std::string told;
        keys().action([&] { told = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        documents::complete_left_deletions();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        while (keys().pending() > 0) keys().read_key(1);
        if (told.find("pozostałości przerwanego") == std::string::npos) return;
        ++told_runs;
        // Killed before its journal held the header's copy, nothing left names the work.
        if (told.find("dokumentu,") != std::string::npos) return;
        EXPECT_NE(told.find("przerwanego usuwania dokumentu:"), std::string::npos) << told;
        EXPECT_NE(told.find(number), std::string::npos) << number << told;
        EXPECT_EQ(told.find("zapisać ponownie"), std::string::npos) << told;
        const bool stands = !live("naglowek").empty();
        if (stands) {
            ++told_not_made;
            EXPECT_NE(told.find("nie został usunięty: trzeba go usunąć ponownie."),
                      std::string::npos)
                << told;
        } else {
            ++told_made;
            EXPECT_NE(told.find("usunięty z baz systemu w całości."), std::string::npos) << told;
        }
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 5);
    EXPECT_GE(told_made, 1);
    EXPECT_GE(told_runs, told_not_made + told_made);
}

// A deletion killed at another station, before its journal's commit or after its replay: the
// start here that clears its leftovers names that station beside the invoice, and the killed
// station's own next start tells it, once, what became of its deletion (not made, the invoice
// to be deleted again, or made whole); this station's start tells nothing of it as its own.
TEST_F(Deletion, AKilledDeletionIsNamedWithItsStationAndToldAtThatStationsOwnStart) {
    struct Case {
        const char* point;
        bool made;
    };
    const char* env = std::getenv("ZEL_STATION");
    const std::string own_station = env ? env : "";
    for (const Case c : {Case{"record", false}, Case{"replayed", true}}) {
        SCOPED_TRACE(c.point);
        TearDown();
        SetUp();
        const std::string odn = invoice();
        const std::string number = invoice_number(odn);
        ASSERT_FALSE(number.empty());
        const std::string dead = std::to_string(platform::fs::station_nr() % 99 + 1);
        db::areas().close_all();
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("ZEL_STATION", dead.c_str(), 1);
            again();
            documents::set_deletion_point_hook([&](std::string_view p) {
                if (p == c.point) raise(SIGKILL);
            });
            std::string why;
            del(odn, why);
            _exit(3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;

        // This station's start clears the leftovers.
        again();
        std::string told;
        keys().action([&] { told = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        documents::complete_left_deletions();
        while (keys().pending() > 0) keys().read_key(1);
        EXPECT_EQ(live("naglowek").empty(), c.made);
        if (!c.made) {
            EXPECT_NE(told.find("przerwanego usuwania dokumentu:"), std::string::npos) << told;
            EXPECT_NE(told.find(number + " (stanowisko " + dead + ")"), std::string::npos)
                << number << told;
        }
        // Not this station's deletion: its start has nothing to tell of it (a message would
        // ask for a key the script has not).
        EXPECT_NO_THROW(platform::suite::tell_left_deletion());

        // The killed station starts again.
        setenv("ZEL_STATION", dead.c_str(), 1);
        std::string said;
        keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        platform::suite::tell_left_deletion();
        EXPECT_EQ(keys().pending(), 0u);
        while (keys().pending() > 0) keys().read_key(1);
        EXPECT_NE(said.find("Usuwanie dokumentu " + number), std::string::npos) << said;
        EXPECT_NE(said.find("przerwane przy poprzednim uruchomieniu programu."), std::string::npos)
            << said;
        EXPECT_NE(said.find(c.made ? "Dokument został usunięty z baz systemu w całości."
                                   : "Dokument nie został usunięty: trzeba go usunąć ponownie."),
                  std::string::npos)
            << said;
        // Told once.
        EXPECT_NO_THROW(platform::suite::tell_left_deletion());
        if (own_station.empty())
            unsetenv("ZEL_STATION");
        else
            setenv("ZEL_STATION", own_station.c_str(), 1);
    }
}

// Cut short by a loss of power at each change it makes to a file: after the next start's
// recoveries the invoice is wholly there (with its stock taken, settlement and payments) or
// wholly gone, every tag agrees with its table, the ledger's rules hold, a deletion told done
// stays done and the next invoice is saved.
TEST_F(Deletion, KilledByAPowerLossAtEveryChangeTheInvoiceIsWhollyThereOrWhollyGone) {
    const std::string odn = invoice();
    settle(odn);
    db::areas().close_all();
    zel_test::PowerLossLoop loop;
    loop.folder = dir;
    loop.open = [&] {
        start_of_run();
        reopen_tables();
    };
    loop.work = [&] {
        std::string why;
        return del(odn, why);
    };
    loop.recover = [&] {
        zel_test::recover_before_tables();
        again();
        zel_test::recover_with_tables();
    };
    loop.state = deletion_tables;
    loop.more = [&] {
        std::vector<std::string> out;
        if (journal_left()) out.push_back("a journal is left after the start");
        return out;
    };
    loop.again = [&] {
        again();
        begin();
        lines({{"B", 1}});
        return save();
    };
    sweep(loop);
}

TEST_F(Deletion, KilledAtEveryPointTheReceiptIsWhollyThereOrWhollyGone) {
    const std::string odn = receipt();
    const auto state = [] { return zel_test::tables_state({"naglowek", "pozycje", "stan_mag"}); };
    again();
    const zel_test::TablesState before = state();
    zel_test::KillLoop loop = deletion_killed_at_every_point(odn);
    loop.check = [&](const zel_test::KillRun&) {
        again();
        documents::complete_left_deletions();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        const bool gone = live("naglowek").empty();
        if (!gone) {
            EXPECT_TRUE(state() == before) << zel_test::state_difference(state(), before);
        }
        EXPECT_EQ(live("pozycje").empty(), gone);
        EXPECT_EQ(on_hand("A"), gone ? 10 : 14);
        EXPECT_EQ(lot_quantities("A"),
                  gone ? (std::vector<double>{4, 6}) : (std::vector<double>{8, 6}));
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 5);
}

// The deletion of an invoice with its settlement killed before each write it makes to any file,
// and before each file it makes, renames or removes: right after the next start's recoveries
// (the journal, then the deletion's record) the invoice is wholly there or wholly gone, with its
// stock, settlement and payments; so too when the entry is kept ("Nie usuwac` x`adnych") and
// the payments deleted, the entry given back what they paid. CI kills at every fifth write;
// ZEL_KILL_SWEEP=all kills at every one.
class DeletionKilled : public Deletion, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(DeletionKilled, KilledBeforeEveryWriteTheInvoiceIsWhollyThereOrWhollyGone) {
    std::tie(mode_r_, mode_p_) = GetParam();
    const std::string odn = invoice();
    settle(odn);
    const auto state = [] {
        return zel_test::tables_state({"naglowek", "pozycje", "stan_mag", "rozrach", "platnosc"});
    };
    // The tables as a start finds them (its recoveries made), before and after the deletion.
    const auto next_start = [&] {
        zel_test::recover_before_tables();
        again();
        zel_test::recover_with_tables();
    };
    // The lines were written straight into the work table, not taken off stock as the editor
    // takes them: what the save gave back for them is settled first, as a start does.
    next_start();
    const std::string kept = dir + "-kept";
    db::areas().close_all();
    zel_test::remove_tree(kept);
    zel_test::copy_tree(dir, kept);
    next_start();
    const zel_test::TablesState before = state();
    std::string why;
    ASSERT_TRUE(del(odn, why)) << why;
    next_start();
    const zel_test::TablesState after = state();

    int deleted_runs = 0;
    zel_test::FileKillLoop loop;
    loop.folder = dir;
    loop.start = kept;
    loop.step = 5;
    loop.stride = 2;
    // The start of a run is the same at every point: made once, in the loop's prepared process.
    loop.prepare = [&] { start_of_run(); };
    loop.open = [&] { reopen_tables(); };
    loop.work = [&] {
        std::string reason;
        return del(odn, reason);
    };
    loop.check = [&](const zel_test::KillRun&) {
        next_start();
        EXPECT_FALSE(journal_left());
        const zel_test::TablesState now = state();
        const bool gone = now == after;
        deleted_runs += gone;
        EXPECT_TRUE(gone || now == before)
            << "against before: " << zel_test::state_difference(now, before)
            << "against after: " << zel_test::state_difference(now, after);
        EXPECT_EQ(on_hand("A"), gone ? 10 : 5);
        for (const char* t : {"naglowek", "pozycje", "stan_mag", "rozrach", "platnosc"})
            journal_testing::expect_tags_agree(area(t), t);
    };
    const int killed = zel_test::kill_at_every_file_point(loop);
    zel_test::remove_tree(kept);
    EXPECT_GE(deleted_runs, 2);
    std::fprintf(stderr, "deletion killed at %d points (writes every %d), %d deleted\n", killed,
                 zel_test::file_kill_step(loop.step), deleted_runs);
}
INSTANTIATE_TEST_SUITE_P(Settlement, DeletionKilled,
                         ::testing::Values(std::pair{5, 5}, std::pair{4, 5}),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& i) {
                             return i.param.first == 5 ? std::string("AllDeleted")
                                                       : std::string("EntryKeptPaymentsDeleted");
                         });

// A deletion whose writes to the header table fail (a full disk) is refused and keeps its
// journal for the next start, and gives back what it took: the next deletion, which first
// finishes the left one, fails at the same write and still leaves none of the tables locked by
// this station, nor its header's semaphore taken; once the disk takes the writes again the next
// start finishes the deletion whole.
TEST_F(Deletion, AFailedWriteLeavesNoLockAndTheNextStartFinishesTheDeletion) {
    const std::string odn = invoice();
    settle(odn);
    const std::string file =
        std::filesystem::path(area("naglowek").table().path()).filename().string();
    documents::set_deletion_point_hook([&](std::string_view p) {
        if (p == "record")
            platform::fileio::inject_fault({platform::fileio::Fault::Kind::NoSpace, 1, file});
    });
    const auto refused = [&] {
        std::string why;
        try {
            return !del(odn, why);
        } catch (const db::FileError&) {
            return true;
        }
    };
    EXPECT_TRUE(refused());
    documents::set_deletion_point_hook({});
    EXPECT_TRUE(journal_left());
    EXPECT_TRUE(refused());
    const char* tables[] = {"naglowek", "pozycje", "stan_mag", "rozrach", "platnosc", "zamow"};
    for (const char* t : tables) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(area(t).table().file_locked());
        EXPECT_TRUE(area(t).table().locked_records().empty());
    }
    platform::fileio::clear_fault();
    {
        zel_test::StationHolding editor([&] {
            restart(dir + "/other");
            db::WorkArea& n = area("naglowek");
            db::areas().select_area(n.number());
            n.go_to(live("naglowek").at(0));
            return db::semaf_t();
        });
        EXPECT_TRUE(editor.held());
    }
    for (const char* t : tables) {
        SCOPED_TRACE(t);
        zel_test::StationHoldingTable other(area(t).table().path());
        EXPECT_TRUE(other.locked());
    }
    zel_test::recover_before_tables();
    again();
    zel_test::recover_with_tables();
    EXPECT_FALSE(journal_left());
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_TRUE(live("pozycje").empty());
    EXPECT_TRUE(live("rozrach").empty());
    EXPECT_TRUE(live("platnosc").empty());
    EXPECT_EQ(on_hand("A"), 10);
}

// An invoice posted by its save, its settlement entry made by the save's posting, deleted with
// its stock given back: paid in cash at its save or not, its settlement entry and payments kept
// or deleted.
struct PostedCase {
    const char* name;
    bool paid;
    int mode;  // the run's standing answer: 4 "Nie usuwac` x`adnych", 5 "Usuna`c` wszystkie"
};
class PostedDeletion : public driver_testing::PostingsSave,
                       public ::testing::WithParamInterface<PostedCase> {
  protected:
    void SetUp() override {
        PostingsSave::SetUp();
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        set("sp_kntopak", Value(false));
    }
    void TearDown() override {
        documents::set_deletion_point_hook({});
        PostingsSave::TearDown();
    }
    // A posted invoice of A 5, paid in cash at its save or left to be paid; its reference.
    std::string posted_invoice(bool paid) {
        if (paid) {
            set("sp_zaplac", Value(1));
            set("sp_kasa", Value(0));
            // "Czy dokonac` pl`atnos`ci dokumentu ?" yes, the payment window as proposed.
            keys().key(platform::term::K_ENTER).type("T").key(platform::term::K_CTRL_W);
        }
        const uint32_t rec = invoice(5, false);
        EXPECT_EQ(keys().pending(), 0u);
        set("sp_zaplac", Value(0));
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        return db::field_text(n, "odnosnik");
    }
    // Deleted with its stock given back and without messages, the settlement entry and the
    // payments as the run's standing answer says: 4 "Nie usuwac` x`adnych", 5 "Usuna`c`
    // wszystkie".
    bool del(const std::string& odn, int mode) {
        ledger_work();
        std::string why;
        return zel_test::delete_quietly(odn, why, true, mode, mode);
    }
    // Another station holding the record of the settlement entry (a payment being entered
    // there), in the table of the path given.
    static std::unique_ptr<zel_test::StationHolding> entry_held_elsewhere(
        const std::string& rozrach, uint32_t entry) {
        return std::make_unique<zel_test::StationHolding>([rozrach, entry] {
            db::areas().close_all();
            const int n = db::areas().open(rozrach, "held", {}, 0, true);
            db::areas().select_area(n);
            db::areas().area(n)->go_to(entry);
            return db::_rec_lock();
        });
    }
    // The program's start on what a station left: its recoveries with only the tables the start
    // itself opens (no ledger among them), then the ledgers as the next option opens them.
    void program_start() {
        zel_test::recover_before_tables();
        restart();
        zel_test::recover_with_tables();
        open_ledgers();
        settings();
    }
    // The live records of a ledger still naming the document, found by walking the table and by
    // a seek in the order by the document's reference.
    std::vector<std::string> naming(const char* alias, int order, const std::string& odn) {
        std::vector<std::string> out;
        db::WorkArea& w = area(alias);
        db::KeepArea keep(&w, db::KeepArea::kOrderRecord);
        for (uint32_t r : live(alias)) {
            w.go_to(r);
            if (db::field_text(w, "vat_odn") == odn)
                out.push_back(std::string(alias) + " record " + std::to_string(r) +
                              " names the deleted document");
        }
        w.set_order(order);
        if (w.seek(Value("00011" + odn)))
            out.push_back(std::string(alias) + " is found by the deleted document's reference (" +
                          "its record holds \"" + db::field_text(w, "vat_odn") + "\")");
        return out;
    }
};

// Cut short by a loss of power at each change it makes to a file, the deletion of a posted
// invoice, paid or not, its settlement entry kept (its reference to the document cleared) or
// deleted with its payments: after the program's start (which opens no ledger before it
// finishes the deletion) the invoice is wholly there or wholly gone with its settlement's part,
// no settlement entry or payment names a document that is gone, nor is one found by its
// reference, every tag agrees with its table and the next invoice is saved.
TEST_P(PostedDeletion, KilledByAPowerLossTheSettlementNeverNamesADeletedDocument) {
    const PostedCase& c = GetParam();
    const std::string odn = posted_invoice(c.paid);
    ASSERT_EQ(live("rozrach").size(), 1u);
    ASSERT_EQ(live("platnosc").size(), c.paid ? 1u : 0u);
    db::areas().close_all();
    zel_test::PowerLossLoop loop;
    loop.folder = dir;
    loop.open = [&] {
        start_of_run();
        open_run_tables();
        open_ledgers();
        settings();
    };
    loop.work = [&] { return del(odn, c.mode); };
    loop.recover = [&] { program_start(); };
    loop.state = deletion_tables;
    loop.more = [&] {
        std::vector<std::string> out;
        if (journal_left()) out.push_back("a journal is left after the start");
        db::WorkArea& n = area("naglowek");
        n.set_order(3);
        if (n.seek(Value("00011" + odn))) return out;
        // The document is gone: what the deletion does to its settlement is done.
        for (auto [alias, order] : {std::pair{"rozrach", 10}, std::pair{"platnosc", 8}})
            for (const std::string& p : naming(alias, order, odn)) out.push_back(p);
        const size_t entries = c.mode == 5 ? 0u : 1u;
        if (live("rozrach").size() != entries)
            out.push_back(std::to_string(live("rozrach").size()) + " settlement entries");
        if (live("platnosc").size() != (c.paid && c.mode == 4 ? 1u : 0u))
            out.push_back(std::to_string(live("platnosc").size()) + " payments");
        return out;
    };
    loop.again = [&] {
        restart();
        open_ledgers();
        settings();
        begin();
        lines({{"B", 1}});
        return save();
    };
    sweep(loop);
}

// A deletion whose caller has not opened the settlement tables (a receipt's or an order's
// deletion, the start) while another station holds the document's settlement entry (a payment
// being entered there): refused before anything is written, the document, its lines and its
// entry as they were and nothing left for the next start to finish; once the other station lets
// go, the same deletion goes through with its entry's part.
TEST_P(PostedDeletion, TheSettlementHeldElsewhereRefusesTheDeletionBeforeAnythingIsWritten) {
    const PostedCase& c = GetParam();
    const std::string odn = posted_invoice(c.paid);
    ASSERT_EQ(live("rozrach").size(), 1u);
    const uint32_t entry = live("rozrach").front();
    const std::string rozrach = area("rozrach").table().path();
    const size_t lines = live("pozycje").size();
    const size_t payments = live("platnosc").size();
    ASSERT_TRUE(db::_close_only("ROZRACH"));
    ASSERT_TRUE(db::_close_only("PLATNOSC"));
    {
        const auto other = entry_held_elsewhere(rozrach, entry);
        ASSERT_TRUE(other->held());
        std::string why;
        EXPECT_FALSE(zel_test::delete_quietly(odn, why, true, c.mode, c.mode));
        EXPECT_EQ(why, "niesk.- nie udana blok. semafor.");
        EXPECT_FALSE(db::_test_open("ROZRACH"));  // given back as it was found
        db::WorkArea& n = area("naglowek");
        n.set_order(3);
        EXPECT_TRUE(n.seek(Value("00011" + odn)));
    }
    // The program's next start finds nothing of a deletion to finish.
    program_start();
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    EXPECT_TRUE(n.seek(Value("00011" + odn)));
    EXPECT_EQ(live("pozycje").size(), lines);
    ASSERT_EQ(live("rozrach").size(), 1u);
    area("rozrach").go_to(live("rozrach").front());
    EXPECT_EQ(db::field_text(area("rozrach"), "vat_odn"), odn);
    EXPECT_EQ(live("platnosc").size(), payments);
    EXPECT_FALSE(journal_left());
    // Let go, the deletion goes through.
    ASSERT_TRUE(del(odn, c.mode));
    EXPECT_FALSE(n.seek(Value("00011" + odn)));
    for (auto [alias, order] : {std::pair{"rozrach", 10}, std::pair{"platnosc", 8}})
        EXPECT_TRUE(naming(alias, order, odn).empty()) << alias;
    EXPECT_EQ(live("rozrach").size(), c.mode == 5 ? 0u : 1u);
}

// A caller that holds the document's locks itself (the van-sales posting, the stocktaking's
// cancel) and has not opened the settlement tables: the deletion opens them and takes their
// locks, so while another station holds the document's entry nothing is written.
TEST_P(PostedDeletion, ACallerHoldingItsOwnLocksHasTheSettlementTablesLockedToo) {
    const PostedCase& c = GetParam();
    const std::string odn = posted_invoice(c.paid);
    ASSERT_EQ(live("rozrach").size(), 1u);
    const uint32_t entry = live("rozrach").front();
    const std::string rozrach = area("rozrach").table().path();
    const size_t lines = live("pozycje").size();
    ASSERT_TRUE(db::_close_only("ROZRACH"));
    ASSERT_TRUE(db::_close_only("PLATNOSC"));
    const auto other = entry_held_elsewhere(rozrach, entry);
    ASSERT_TRUE(other->held());
    std::vector<std::unique_ptr<db::FileLockHold>> callers;
    for (const char* alias : {"naglowek", "pozycje", "stan_mag"}) {
        db::AreaGuard g(area(alias).number());
        callers.push_back(std::make_unique<db::FileLockHold>());
        ASSERT_TRUE(*callers.back()) << alias;
    }
    int r = c.mode, p = c.mode;
    documents::DelDokOptions o = zel_test::quiet_deletion(r, p);
    o.czy_lock = false;
    std::string why;
    EXPECT_FALSE(documents::del_dok(odn, true, o, why));
    callers.clear();
    EXPECT_FALSE(db::_test_open("ROZRACH"));  // given back as it was found
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    EXPECT_TRUE(n.seek(Value("00011" + odn)));
    EXPECT_EQ(live("pozycje").size(), lines);
    EXPECT_FALSE(journal_left());
}

// A deletion whose caller has not opened the settlement tables (a receipt's deletion passes
// "Usuna`c` wszystkie", 5, with them closed) does what the caller's standing answer says all the
// same: with 5 the entry and its payments go, with 4 they stay, no longer naming the document.
TEST_P(PostedDeletion, TheCallersStandingAnswerHoldsWithTheSettlementTablesClosed) {
    const PostedCase& c = GetParam();
    const std::string odn = posted_invoice(c.paid);
    ASSERT_EQ(live("rozrach").size(), 1u);
    ASSERT_EQ(live("platnosc").size(), c.paid ? 1u : 0u);
    ASSERT_TRUE(db::_close_only("ROZRACH"));
    ASSERT_TRUE(db::_close_only("PLATNOSC"));
    ASSERT_TRUE(del(odn, c.mode));
    EXPECT_FALSE(db::_test_open("ROZRACH"));  // given back as it was found
    ASSERT_TRUE(db::_open_set("ROZRACH | PLATNOSC", ""));
    for (auto [alias, order] : {std::pair{"rozrach", 10}, std::pair{"platnosc", 8}})
        EXPECT_TRUE(naming(alias, order, odn).empty()) << alias;
    EXPECT_EQ(live("rozrach").size(), c.mode == 5 ? 0u : 1u);
    EXPECT_EQ(live("platnosc").size(), c.paid && c.mode == 4 ? 1u : 0u);
}

class PostedDeletionModes : public PostedDeletion {};

// Every mode with the settlement tables closed by the caller: asked of no one (0) the entry and
// its payment are kept, no longer naming the document; 2 and 4 keep them the same way, 3 and 5
// delete them.
TEST_F(PostedDeletionModes, EachModeHoldsWithTheSettlementTablesClosed) {
    for (const int mode : {0, 2, 3, 4, 5}) {
        SCOPED_TRACE(mode);
        const std::string odn = posted_invoice(true);
        const size_t entries = live("rozrach").size(), payments = live("platnosc").size();
        ASSERT_TRUE(db::_close_only("ROZRACH"));
        ASSERT_TRUE(db::_close_only("PLATNOSC"));
        ASSERT_TRUE(del(odn, mode));
        EXPECT_FALSE(db::_test_open("ROZRACH"));
        ASSERT_TRUE(db::_open_set("ROZRACH | PLATNOSC", ""));
        for (auto [alias, order] : {std::pair{"rozrach", 10}, std::pair{"platnosc", 8}})
            EXPECT_TRUE(naming(alias, order, odn).empty()) << alias;
        const bool deleted = mode == 3 || mode == 5;
        EXPECT_EQ(live("rozrach").size(), deleted ? entries - 1 : entries);
        EXPECT_EQ(live("platnosc").size(), deleted ? payments - 1 : payments);
    }
}

// The caller's own settlement tables, one document asked about (mode 0, with messages): the
// deletion asks whether to delete the entry, and "Tak" deletes it with its payment.
TEST_F(PostedDeletionModes, TheCallersOwnSettlementTablesAreAskedAbout) {
    const std::string odn = posted_invoice(true);
    const size_t entries = live("rozrach").size();
    int r = 0, p = 0;
    documents::DelDokOptions o = zel_test::quiet_deletion(r, p);
    o.czy_komy = true;
    std::string why;
    stock_testing::ScreenShot entry, payment;
    keys().action(entry.take()).type("T").action(payment.take()).type("T");
    EXPECT_TRUE(documents::del_dok(odn, true, o, why)) << why;
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(entry.text.find("Chcesz usunąć wpis z rozrachunków?"), std::string::npos)
        << entry.text;
    EXPECT_NE(payment.text.find("Chcesz usunąć płatność?"), std::string::npos) << payment.text;
    EXPECT_EQ(live("rozrach").size(), entries - 1);
}

// An invoice of A 5 (50.00 and 11.50 VAT: 61.50) saved with the document rounding setting at
// whole złoty owes 62.00, its share of the entry: deleted with its settlement and payments
// ("Usuna`c` wszystkie"), it goes with its entry; the share is the rounded gross, not above it.
TEST_F(PostedDeletionModes, AnInvoiceRoundedToWholeZlotyIsDeletedWithItsSettlement) {
    set("sp_zaokr", Value(1.0, 12, 2));
    const std::string odn = posted_invoice(false);
    ASSERT_EQ(live("rozrach").size(), 1u);
    db::WorkArea& r = area("rozrach");
    r.go_to(live("rozrach").front());
    EXPECT_DOUBLE_EQ(db::field_num(r, "wartosc"), 62.00);
    ASSERT_TRUE(del(odn, 5));
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_TRUE(live("rozrach").empty());
}

INSTANTIATE_TEST_SUITE_P(Settlements, PostedDeletion,
                         ::testing::Values(PostedCase{"UnpaidEntryKept", false, 4},
                                           PostedCase{"PaidEntryKept", true, 4},
                                           PostedCase{"PaidEntryDeleted", true, 5}),
                         [](const ::testing::TestParamInfo<PostedCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace

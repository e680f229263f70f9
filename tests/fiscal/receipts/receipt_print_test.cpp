// Receipts saved through the journal and printed on the virtual fiscal printer: what the printer
// recorded in its journal (lines, payments, the buyer's NIP, the total per fiscal rate) is what
// the tables hold, and the stock went down; a receipt the printer refuses is deleted with its
// stock given back and its number returned to the kind.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "fiscal/receipts/receipts.h"
#include "platform/core/strings.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "print/print.h"
#include "sales/driver.h"
#include "tests/fiscal/receipts/receipt_fixture.h"

using namespace fiscal_testing;

namespace {

long long grosze(const std::string& amount) {
    return static_cast<long long>(std::llround(platform::val(amount) * 100));
}

class Fisc2Receipt : public ReceiptTest {};

// A table of receipts: each printed receipt's total per fiscal rate in the printer's journal
// equals the gross of its lines per rate in POZYCJE, its total equals the header's, and the
// goods' stock went down by what was sold.
TEST_F(Fisc2Receipt, ThePrinterRecordsWhatTheTablesHold) {
    struct Case {
        const char* name;
        std::vector<ReceiptLine> lines;
        bool brutto;
    };
    const std::vector<Case> cases = {
        {"rates A to G",
         {{"A", "S", 1, 10},
          {"A", "T", 1, 10},
          {"A", "O", 1, 10},
          {"B", "E", 1, 10},
          {"B", "X", 1, 10},
          {"B", "Y", 1, 10},
          {"A", "B", 1, 10}},
         false},
        {"three decimals of quantity", {{"A", "S", 1.125, 3.99}, {"B", "T", 0.333, 7.5}}, false},
        {"gross prices", {{"A", "S", 2, 12.30}, {"B", "S", 1, 0.99}}, true},
        {"a discounted price", {{"A", "S", 3, 8.13}}, false},
        {"a deposit packaging line", {{"A", "S", 2, 4.10}, {"O", "E", 4, 0.50}}, false},
    };
    // The returnable bottle O: a deposit packaging card with its PLU and fiscal name, and a lot.
    card("O", 1, 0, 10,
         {{"grupa", Value("o")},
          {"kaucyjne", Value("O")},
          {"dok_kauc", Value(true)},
          {"plu", Value(platform::padl("3", 20))},
          {"nazwa_fis", Value("BUTELKA:000")}});
    lot("O", 1, 0.5, 10, 1);
    pdev::VirtualFiscalPrinter& p = printer();
    ASSERT_TRUE(fiscal::_dfinit(false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double a_before = on_hand("A"), b_before = on_hand("B"), o_before = on_hand("O");
        double a_sold = 0, b_sold = 0, o_sold = 0;
        for (const ReceiptLine& l : c.lines)
            (l.material[0] == 'A' ? a_sold : l.material[0] == 'B' ? b_sold : o_sold) += l.ilosc;
        const std::string odn = save_receipt(c.lines, c.brutto);
        ASSERT_FALSE(odn.empty());
        ASSERT_TRUE(fiscal::_druk_parag(odn));
        const auto closed = journal("PARAGON");
        ASSERT_FALSE(closed.empty());
        const pdev::JournalRecord& r = closed.back();
        db::WorkArea* h = header(odn);
        ASSERT_NE(h, nullptr);
        const long long gross = static_cast<long long>(platform::e_round(
            (db::field_num(*h, "wartosc") + db::field_num(*h, "kw_podatku")) * 100, 0));
        EXPECT_EQ(grosze(r.fields.at("suma")), gross);
        std::map<std::string, long long> recorded;
        for (const auto& [k, v] : r.fields)
            if (k.size() == 1) recorded[k] = grosze(v);
        EXPECT_EQ(recorded, lines_per_rate(odn));
        EXPECT_NEAR(on_hand("A"), a_before - a_sold, 1e-9);
        EXPECT_NEAR(on_hand("B"), b_before - b_sold, 1e-9);
        EXPECT_NEAR(on_hand("O"), o_before - o_sold, 1e-9);
        EXPECT_FALSE(p.receipt_open());
    }
    EXPECT_EQ(static_cast<int>(journal("PARAGON").size()), static_cast<int>(cases.size()));
    // The printer's shift totals are the sum of what it recorded.
    long long sum = 0;
    for (const auto& r : journal("PARAGON")) sum += grosze(r.fields.at("suma"));
    EXPECT_EQ(p.shift_totals().total(), sum);
}

// Paid partly in cash (the change dialog's amount) and partly by card, with the buyer's NIP:
// the printer's journal shows both payments and the NIP.
TEST_F(Fisc2Receipt, PaymentsAndTheBuyersNipReachThePrinter) {
    printer();
    ASSERT_TRUE(fiscal::_dfinit(false));
    const std::string odn = save_receipt({{"A", "S", 1, 100}}, false, "Karta", "1234563218");
    platform::memvar::PrivateScope scope;
    scope.declare("kw_zaplaty", Value(50.0));
    ASSERT_TRUE(fiscal::_druk_parag(odn));
    const auto pays = journal("PLATNOSC");
    ASSERT_EQ(pays.size(), 2u);
    EXPECT_EQ(pays[0].fields.at("forma"), platform::text::_p("Goto`wka"));
    EXPECT_EQ(pays[0].fields.at("kwota"), "50.00");
    EXPECT_EQ(pays[1].fields.at("forma"), "Karta");
    EXPECT_EQ(pays[1].fields.at("kwota"), "73.00");
    const auto nip = journal("NIP");
    ASSERT_EQ(nip.size(), 1u);
    EXPECT_EQ(nip[0].fields.at("nip"), "1234563218");
}

// A discounted line: a whole receipt tells the printer the price before the discount, the
// percent and the amount taken off (the gross value before the discount less the line's value),
// so the receipt shows the discount; the line's price and value stay those after it. The line
// protocol's line carries no discount: only the lowered price goes there.
TEST_F(Fisc2Receipt, AWholeReceiptCarriesALinesDiscount) {
    struct Case {
        const char* name;
        const char* protocol;
        ReceiptLine line;
        bool brutto;
        const char* cena;
        const char* wartosc;
        const char* rabat;  // nullptr: no discount on the line
        const char* cena_przed;
        const char* kwota_rabatu;
    };
    const Case cases[] = {
        // 0.437 kg at 39.90 gross less 10 %: 35.91, 0.437 x 35.91 = 15.69 against
        // 0.437 x 39.90 = 17.44.
        {"gross, whole", "calosc", {"A", "S", 0.437, 39.90, 10}, true, "35.91", "15.69", "10.00",
         "39.90", "1.75"},
        // 3 at 10.00 net less 10 %: 9.00 net, 27.00 + 6.21 VAT = 33.21 against 3 x 12.30 = 36.90.
        {"net, whole", "calosc", {"A", "S", 3, 10, 10}, false, "11.07", "33.21", "10.00", "12.30",
         "3.69"},
        {"no discount, whole", "calosc", {"A", "S", 3, 10, 0}, false, "12.30", "36.90", nullptr,
         nullptr, nullptr},
        {"gross, line by line", "linie", {"A", "S", 0.437, 39.90, 10}, true, "35.91", "15.69",
         nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer({{"drukarka.paragon", c.protocol}});
        ASSERT_TRUE(fiscal::_dfinit(false));
        const size_t before = journal("LINIA").size();
        ASSERT_TRUE(fiscal::_druk_parag(save_receipt({c.line}, c.brutto)));
        const auto lines = journal("LINIA");
        ASSERT_EQ(lines.size(), before + 1);
        const auto& f = lines.back().fields;
        EXPECT_EQ(f.at("cena"), c.cena);
        EXPECT_EQ(f.at("wartosc"), c.wartosc);
        if (!c.rabat) {
            EXPECT_EQ(f.count("rabat"), 0u);
            EXPECT_EQ(f.count("kwota_rabatu"), 0u);
            continue;
        }
        ASSERT_EQ(f.count("rabat"), 1u);
        EXPECT_EQ(f.at("rabat"), c.rabat);
        EXPECT_EQ(f.at("cena_przed"), c.cena_przed);
        EXPECT_EQ(f.at("kwota_rabatu"), c.kwota_rabatu);
    }
}

// The line-by-line protocol sends the same lines and closes with the header's total.
TEST_F(Fisc2Receipt, LineByLineTheSameReceipt) {
    pdev::VirtualFiscalPrinter& p = printer({{"drukarka.paragon", "linie"}});
    ASSERT_TRUE(fiscal::_dfinit(false));
    EXPECT_FALSE(fiscal::wd_drfis());
    const std::string odn = save_receipt({{"A", "S", 1.5, 10}, {"B", "T", 2, 4.5}});
    ASSERT_TRUE(fiscal::_druk_parag(odn));
    EXPECT_EQ(p.count("FDBEGINTIC"), 1);
    EXPECT_EQ(p.count("FDLINETICKET"), 2);
    ASSERT_EQ(journal("LINIA").size(), 2u);
    EXPECT_EQ(journal("LINIA")[0].fields.at("ilosc"), "1500");
    EXPECT_EQ(journal("LINIA")[0].fields.at("cena"), "12.30");
    EXPECT_EQ(journal("LINIA")[1].fields.at("stawka"), "B");
    EXPECT_EQ(log_texts(8510), std::vector<std::string>{"Wydruk paragonu - OK."});
}

// A quantity goes to the printer in thousandths, rounded: 1.005 (1.00499... in binary) as 1005.
TEST_F(Fisc2Receipt, AQuantityGoesInThousandthsRounded) {
    printer({{"drukarka.paragon", "linie"}});
    ASSERT_TRUE(fiscal::_dfinit(false));
    ASSERT_TRUE(fiscal::_druk_parag(save_receipt({{"A", "S", 1.005, 10}})));
    ASSERT_EQ(journal("LINIA").size(), 1u);
    EXPECT_EQ(journal("LINIA")[0].fields.at("ilosc"), "1005");
}

// Line by line the receipt ends with its own last line, also when the next document in the
// lines' order has no line 1: its line 2 is not sent as the receipt's second line.
TEST_F(Fisc2Receipt, LineByLineTheReceiptEndsAtItsOwnLastLine) {
    pdev::VirtualFiscalPrinter& p = printer({{"drukarka.paragon", "linie"}});
    ASSERT_TRUE(fiscal::_dfinit(false));
    const std::string odn = save_receipt({{"A", "S", 1, 10}});
    const std::string next = save_receipt({{"B", "S", 1, 4.5}, {"A", "S", 3, 10}});
    ASSERT_GT(next, odn);
    db::WorkArea& poz = *db::areas().find("pozycje");
    by_hand();  // the next receipt's first line taken away, as no program takes one
    for (uint32_t r : live("pozycje")) {
        poz.go_to(r);
        if (db::field_text(poz, "odnosnik") != next || db::field_text(poz, "nr_poz") != "    1")
            continue;
        db::AreaGuard g(poz.number());
        ASSERT_TRUE(db::_rec_lock());
        poz.delete_record();
        poz.table().flush_record();
        db::_db_unlock(0);
    }
    ASSERT_TRUE(fiscal::_druk_parag(odn));
    EXPECT_EQ(p.count("FDLINETICKET"), 1);
    ASSERT_EQ(journal("LINIA").size(), 1u);
    EXPECT_EQ(journal("LINIA")[0].fields.at("ilosc"), "1000");
    EXPECT_EQ(log_texts(8510), std::vector<std::string>{"Wydruk paragonu - OK."});
}

// Each line goes to the printer with the line number on a "DF301" printer and with the goods'
// PLU number on the others (B has PLU 2, A PLU 1).
TEST_F(Fisc2Receipt, TheLineNumberOrThePluGoesWithEachLine) {
    struct Case {
        const char* family;
        std::vector<std::string> numbers;
    };
    for (const Case& c : {Case{"DF301", {"1", "2"}}, Case{"FP600", {"2", "1"}}}) {
        SCOPED_TRACE(c.family);
        printer({{"drukarka.rodzina", c.family}, {"drukarka.paragon", "linie"}});
        ASSERT_TRUE(fiscal::_dfinit(false));
        ASSERT_EQ(fiscal::_dfsymbol(), c.family);
        const std::string odn = save_receipt({{"B", "S", 1, 10}, {"A", "S", 1, 10}});
        ASSERT_TRUE(fiscal::_druk_parag(odn));
        const auto lines = journal("LINIA");
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2].fields.at("plu"), c.numbers[0]);
        EXPECT_EQ(lines[lines.size() - 1].fields.at("plu"), c.numbers[1]);
    }
}

// The printer kind's highest PLU number is itself in range; one above it stops the receipt.
TEST_F(Fisc2Receipt, TheHighestPluOfThePrinterIsInRange) {
    printer({{"drukarka.paragon", "linie"}, {"drukarka.max_plu", "2"}});
    ASSERT_TRUE(fiscal::_dfinit(false));
    ASSERT_TRUE(fiscal::_druk_parag(save_receipt({{"B", "S", 1, 10}})));
    EXPECT_EQ(log_texts(8510), std::vector<std::string>{"Wydruk paragonu - OK."});
    change(records("11", "B", 1).front().recno, {{"plu", Value(platform::padl("3", 20))}});
    app_testing::ScreenShot told;
    keys().action(told.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(fiscal::_druk_parag(save_receipt({{"B", "S", 1, 10}})));
    EXPECT_NE(told.text.find("Przekroczony zakres PLU !"), std::string::npos) << told.text;
    EXPECT_EQ(log_texts(8510)[1], "Przekroczony zakres PLU.");
}

// Quantities go to the printer in thousandths after rounding to the quantity decimals of the
// moment: 1.125 with two decimals is sent as 1130.
TEST_F(Fisc2Receipt, QuantitiesAreRoundedToTheirDecimalsFirst) {
    printer({{"drukarka.paragon", "linie"}});
    ASSERT_TRUE(fiscal::_dfinit(false));
    const std::string odn = save_receipt({{"A", "S", 1.125, 10}});
    set("sp_ilosc", Value(2));
    ASSERT_TRUE(fiscal::_druk_parag(odn));
    set("sp_ilosc", Value(3));
    ASSERT_EQ(journal("LINIA").size(), 1u);
    EXPECT_EQ(journal("LINIA")[0].fields.at("ilosc"), "1130");
}

// The printer's station number is kept while it is within the printer's stations, its highest
// included; above them station 1 is defined.
TEST_F(Fisc2Receipt, TheCashiersStationWithinThePrintersStations) {
    struct Case {
        int stations;
        int defined;
        bool told;
    };
    for (const Case& c : {Case{1, 1, false}, Case{0, 1, true}}) {
        SCOPED_TRACE(c.stations);
        pdev::VirtualFiscalPrinter& p = printer();
        p.stations = c.stations;
        ASSERT_TRUE(fiscal::_dfinit(false));
        fiscal::_dfkasjer(nullptr);
        const auto cashiers = journal("KASJER");
        ASSERT_FALSE(cashiers.empty());
        EXPECT_EQ(cashiers.back().fields.at("stanowisko"), std::to_string(c.defined));
        const auto events = log_texts(8510);
        EXPECT_EQ(std::count(events.begin(), events.end(), "Przekroczenie zakresu nr kas") > 0,
                  c.told);
    }
}

// The fault profile: the printer refuses the second line. No receipt is stored, the kind's
// counter is back where it was, the stock is as before, and the events are those of a failed
// print and of the deletion.
TEST_F(Fisc2Receipt, ARefusedSecondLineLeavesNothing) {
    struct Case {
        const char* protocol;
        std::vector<std::string> events;
    };
    for (const Case& c :
         {Case{"calosc", {"Wydruk paragonu - FAIL. Zakonczenie", "Kasowanie paragonu - OK."}},
          Case{"linie", {"Uniewaznienie paragonu.", "Kasowanie paragonu - OK."}}}) {
        SCOPED_TRACE(c.protocol);
        std::filesystem::remove(platform::fs::event_log_path());
        printer({{"drukarka.paragon", c.protocol}, {"bledy.odrzuc_linie", "2"}});
        ASSERT_TRUE(fiscal::_dfinit(false));
        const double counter = pa_counter();
        const double a = on_hand("A"), b = on_hand("B");
        const std::vector<double> lots_a = lot_quantities("A"), lots_b = lot_quantities("B");
        const size_t headers = live("naglowek").size(), items = live("pozycje").size();
        const std::string odn = save_receipt({{"A", "S", 5, 10}, {"B", "T", 2, 4.5}});
        EXPECT_EQ(pa_counter(), counter + 1);
        keys().key(platform::term::K_ENTER);  // the printer's message
        EXPECT_FALSE(fiscal::_druk_parag(odn));
        EXPECT_TRUE(fiscal::del_parag(odn, true)) << [] {
            std::string all;
            for (const auto& l : platform::fs::file2array(platform::fs::event_log_path()))
                all += l + "\n";
            return all;
        }();
        EXPECT_EQ(header(odn), nullptr);
        EXPECT_EQ(live("naglowek").size(), headers);
        EXPECT_EQ(live("pozycje").size(), items);
        EXPECT_EQ(pa_counter(), counter);
        EXPECT_DOUBLE_EQ(on_hand("A"), a);
        EXPECT_DOUBLE_EQ(on_hand("B"), b);
        EXPECT_EQ(lot_quantities("A"), lots_a);
        EXPECT_EQ(lot_quantities("B"), lots_b);
        EXPECT_FALSE(journal_left());
        EXPECT_EQ(log_texts(8510), c.events);
        EXPECT_TRUE(journal("ANULOWANY").size() >= 1);
        const std::vector<pdev::JournalRecord> all = journal();
        EXPECT_EQ(all.back().name, "ANULOWANY");
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A receipt issued from the menu gets its secondary document when the header it was saved
// under names a customer (a code of a non-zero value) or the editor gives one back, and then
// with the receipt's reference, the customer given back and the receipt's totals; a receipt
// without either gets none. The editor saves a receipt with the customer code zero.
TEST_F(Fisc2Receipt, AReceiptWithACustomerGetsItsSecondaryDocument) {
    printer();
    const struct Case {
        const char* header_customer;  // written over the saved header's code; nullptr: as saved
        const char* given_back;       // the customer the editor gives back
        bool secondary;
    } cases[] = {{nullptr, "", false},
                 {nullptr, "     7", true},
                 {"     1", "", true},
                 {"      ", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + (c.header_customer ? c.header_customer : "saved") +
                     "' '" + c.given_back + "'");
        std::string odn, saved_customer;
        platform::Seam<bool(platform::expr::Args&)>::StandIn editor{
            sales::faktura, [&](platform::expr::Args& a) {
                EXPECT_EQ(a[0].as_num(), 2);  // the receipt mode
                odn = save_receipt({{"A", "S", 1, 10}});
                // Where the save left the headers stays for the issue to read.
                const uint32_t at = area("naglowek").recno();
                db::WorkArea* h = header(odn);
                if (!h) return false;
                EXPECT_EQ(h->recno(), at);
                saved_customer = db::field_text(*h, "kontrahent");
                if (c.header_customer) {
                    by_hand();
                    db::AreaGuard g(h->number());
                    EXPECT_TRUE(db::_rec_lock());
                    db::put_field(*h, "kontrahent", Value(c.header_customer));
                    h->table().flush_record();
                    db::_db_unlock(0);
                }
                a[1] = Value(odn);
                a[3] = Value(c.given_back);
                return true;
            }};
        struct Call {
            std::string org, ckontr;
            double wart, podat;
        };
        std::vector<Call> calls;
        platform::Seam<void(Value&, const Value&, const Value&, const Value&, const Value&,
                            const Value&, const Value&, const Value&, const Value&)>::StandIn
            secondary{print::drukru,
                      [&](Value& org, const Value&, const Value&, const Value&, const Value&,
                          const Value& ckontr, const Value&, const Value&, const Value&) {
                          calls.push_back({org.as_str(), ckontr.as_str(), mv::num("global_wart"),
                                           mv::num("global_podat")});
                      }};
        fiscal::_dfparag();
        ASSERT_FALSE(odn.empty());
        EXPECT_EQ(saved_customer, "     0");
        EXPECT_NE(header(odn), nullptr);  // printed, so kept
        if (!c.secondary) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].org, odn);
        EXPECT_EQ(calls[0].ckontr, c.given_back);
        EXPECT_DOUBLE_EQ(calls[0].wart, 10);  // one line of 10.00 at 23%
        EXPECT_DOUBLE_EQ(calls[0].podat, 2.3);
    }
}

}  // namespace

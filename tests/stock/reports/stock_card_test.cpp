// The stock card and the short turnover statement agree with the documents: on a folder made
// through the program's own saves each lot's card starts at its stock before the period, moves
// by each listed item and ends at the lot's stock; the statement's day sums and final sums are
// the sums of its documents.
#include <map>
#include <sstream>
#include <tuple>

#include "documents/dates_period.h"
#include "documents/doc_kinds.h"
#include "platform/core/numfmt.h"
#include "platform/expr/expr.h"
#include "platform/fs/files.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_coldef.h"
#include "platform/toolkit/print_dev.h"
#include "tests/stock/reports/report_fixture.h"

namespace {

using namespace report_testing;
namespace tk = platform::tk;

class StockCard : public StockReports {
  protected:
    // The price-change kind "Zc ": stock effect "5", a purchase correction's register.
    void price_change_kind() {
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Zc ")},
                         {"nazwa_dok", Value("Zmiana ceny")},
                         {"oper_kier", Value("z")},
                         {"magazyn", Value("5")},
                         {"rodz_ewid", Value("ZV")},
                         {"vat", Value("1")}});
    }
    struct CardRow {
        std::string kind;
        double przychod, rozchod, stan;
    };
    // The card of one stock record over a period, as the generator walks it: the record's
    // callback, then the item callback on each item of the record's goods and warehouse in the
    // period; the rows it lists.
    // `rec`, when given, is the lot record itself (of lots of one price, the one asked for).
    std::vector<CardRow> card_rows(const char* mat, int mag, double cena, Date od, Date do_,
                                   bool opening, uint32_t rec = 0) {
        mv::PrivateScope scope;
        for (const char* n : {"il_przychod", "il_rozchod", "il_stan", "cena_zak", "znak"})
            scope.declare(n, Value(0.0));
        for (const char* n : {"_plu",   "_nazwa_mat", "_nazwa_fis", "_dzial",     "_pkwiu",
                              "_skrot", "_nazwa",     "_grupa",     "_miasto",    "_ulica",
                              "_nr_d",  "_nr_m",      "_kod",       "_poczta",    "_nip",
                              "_regon", "_nip_ue",    "_skr_dost1", "_skr_dost2", "_skr_dost3"})
            scope.declare(n, Value(""));
        scope.declare("_data_od", Value(od));
        scope.declare("_data_do", Value(do_));
        scope.declare("r_stanpocz", Value(opening));
        scope.declare("nOtwBaza", Value(0));
        scope.declare("data_st_od", Value(Date{}));
        scope.declare("przerwanie", Value(false));
        stock::KindTable kinds;
        std::vector<std::string> zn_mag;
        EXPECT_TRUE(stock::card_kind_table(kinds, zn_mag));
        stock::StockAtDateState st;
        db::WorkArea& sm = area("stan_mag");
        db::WorkArea& p = area("pozycje");
        db::WorkArea& h = area("naglowek");
        p.set_order(3);
        h.set_order(3);
        p.clear_relations();
        p.set_relation(h.number(), "pozycje->przeds + pozycje->zaklad + pozycje->odnosnik");
        bool found = false;
        for (uint32_t r = 1; r <= sm.table().record_count() && !found; ++r) {
            sm.go_to(r);
            found = platform::alltrim(db::field_text(sm, "material")) == mat &&
                    db::field_num(sm, "magazyn") == mag && db::field_text(sm, "filt") == "0 " &&
                    db::field_num(sm, "cena") == cena;
        }
        EXPECT_TRUE(found);
        if (rec) sm.go_to(rec);
        std::vector<CardRow> out;
        EXPECT_EQ(stock::func_matka(st), "N");
        out.push_back({"", 0, 0, mv::num("il_stan")});
        for (; !p.eof() && platform::alltrim(db::field_text(p, "material")) == mat &&
               db::field_num(p, "magazyn") == mag && db::field_value(&p, "data_dok").date() <= do_;
             p.skip(1)) {
            if (stock::dzialanie(kinds, zn_mag) == "T") continue;
            out.push_back({db::field_text(h, "dokument"), mv::num("il_przychod"),
                           mv::num("il_rozchod"), mv::num("il_stan")});
        }
        stock::close_stdz(st);
        p.clear_relations();
        return out;
    }
};

// Each lot's card over March: the opening stock (the snapshot and the items before the
// period), each item's receipt or issue, and the closing balance equal to the lot's stock.
TEST_F(StockCard, RunningBalanceEndsAtTheLotsStock) {
    opening_snapshot();
    march();
    const Date do_ = make_date(2024, 3, 31);
    struct Lot {
        const char* mat;
        int mag;
        double cena;
    };
    // From the 6th, and from the 10th, the day of the first sale, which its card lists.
    for (Date od : {make_date(2024, 3, 6), make_date(2024, 3, 10)})
        for (Lot l : {Lot{"A", 1, 2.0}, Lot{"A", 1, 2.5}, Lot{"A", 1, 3.0}, Lot{"B", 1, 5.0},
                      Lot{"B", 2, 5.0}}) {
            const auto rows = card_rows(l.mat, l.mag, l.cena, od, do_, true);
            ASSERT_FALSE(rows.empty());
            // The opening balance is the stock at the end of the day before the period.
            EXPECT_DOUBLE_EQ(rows.front().stan,
                             report(l.mat, l.mag, Date{od.jd - 1}, true, l.cena).ilosc)
                << l.mat << l.cena;
            double stan = rows.front().stan;
            for (size_t i = 1; i < rows.size(); ++i) {
                stan += rows[i].przychod - rows[i].rozchod;
                EXPECT_DOUBLE_EQ(rows[i].stan, stan) << l.mat << l.cena << " " << rows[i].kind;
            }
            EXPECT_DOUBLE_EQ(rows.back().stan, now(l.mat, l.mag, "0 ", l.cena)) << l.mat << l.cena;
        }
    // The lot at 2.50 written out: received 10 on the 5th (before the period), nothing after.
    const auto a25 = card_rows("A", 1, 2.5, make_date(2024, 3, 1), do_, true);
    ASSERT_EQ(a25.size(), 2u);
    EXPECT_DOUBLE_EQ(a25[0].stan, 0);
    EXPECT_EQ(a25[1].kind, "Pz ");
    EXPECT_DOUBLE_EQ(a25[1].przychod, 10);
    EXPECT_DOUBLE_EQ(a25[1].stan, 10);
    // Without the opening stock the card starts at 0.
    const auto b2 = card_rows("B", 2, 5.0, make_date(2024, 3, 6), do_, false);
    ASSERT_EQ(b2.size(), 2u);
    EXPECT_DOUBLE_EQ(b2[1].przychod, 2);
    EXPECT_DOUBLE_EQ(b2[1].stan, 2);
}

// Two lots of one goods, warehouse and purchase price (2.00, 4 and 3 in the opening snapshot, a
// third lot of 2.00 received later): each lot's card opens at that lot's own stock, so that a
// period after the last document opens at what each lot holds, and the lots of the price open
// together at the price's stock on the date.
TEST_F(StockCard, LotsOfOnePriceEachOpenAtTheirOwnStock) {
    two_lots_of_one_price();
    db::WorkArea& sm = area("stan_mag");
    std::vector<std::pair<uint32_t, double>> at_two;  // record, stock held
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        if (!sm.table().deleted() && platform::alltrim(db::field_text(sm, "material")) == "A" &&
            db::field_text(sm, "filt") == "0 " && db::field_num(sm, "magazyn") == 1 &&
            db::field_num(sm, "cena") == 2.0)
            at_two.push_back({r, db::field_num(sm, "ilosc")});
    }
    ASSERT_EQ(at_two.size(), 2u);
    const Date april = make_date(2024, 4, 1), end = make_date(2024, 4, 30);
    for (const auto& [rec, holds] : at_two) {
        const auto rows = card_rows("A", 1, 2.0, april, end, true, rec);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_DOUBLE_EQ(rows.front().stan, holds) << rec;
    }
    // Opened on the 6th, before the sale of the 10th: the snapshot's 4 + 3 of the price.
    double together = 0;
    for (const auto& [rec, holds] : at_two)
        together += card_rows("A", 1, 2.0, make_date(2024, 3, 6), end, true, rec).front().stan;
    EXPECT_DOUBLE_EQ(together, 7);
}

// The card with the opening stock for a period no snapshot covers the day before of (the
// fixture's first is of 20 February; the period opens on 1 February): the documents alone do
// not give the cards their stock (A holds 10 with no document before March), so the run is
// refused as the stock on that day is, and nothing is printed.
TEST_F(StockCard, AnOpeningStockNoSnapshotGivesIsRefusedAsTheStockOnTheDateIs) {
    opening_snapshot();
    march();
    {
        mv::PrivateScope kept;
        kept.declare("r_stanpocz", Value(true));
        ASSERT_TRUE(tk::save_settings("GENERUJ", ".KAM", tk::GenSettings{}));
        tk::store_kept("GENERUJ", ".KAM", {"r_stanpocz"});
    }
    std::string shown;
    keys().key(platform::term::K_F10);
    // The period from 1 to 29 February.
    keys().keys({platform::term::K_DOWN, platform::term::K_DOWN, platform::term::K_ENTER});
    keys().type("01022024").key(platform::term::K_ENTER);
    keys().type("29022024").key(platform::term::K_ENTER);
    keys().action([&] { shown = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    stock::gen_karta();
    EXPECT_NE(shown.find("Brak zapisu stanów \"na dzień\" z 31.01.2024 lub wcześniejszego,"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("zestawienie nie powstanie"), std::string::npos) << shown;
    EXPECT_EQ(keys().pending(), 0u);
}

// A deposit document's items on a lot's card: a packaging sold (a positive analytic quantity)
// is an issue, one returned (negative) a receipt, each moving the balance its own way.
TEST_F(StockCard, DepositItemsAreIssuesAndReturnsByTheirOwnSign) {
    opening_snapshot();
    deposit_kind();
    const struct {
        const char* odn;
        int day;
        double il_analit;
    } items[] = {{"900001", 7, 2}, {"900002", 8, -3}};
    for (const auto& it : items) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(it.odn)},
                         {"dokument", Value("Kp ")},
                         {"data_dok", Value(make_date(2024, 3, it.day))},
                         {"aktualny", Value(true)}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(it.odn)},
                        {"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"data_dok", Value(make_date(2024, 3, it.day))},
                        {"nr_poz", Value("    1")},
                        {"cena", Value(2.0)},
                        {"ilosc", Value(it.il_analit)},
                        {"il_analit", Value(it.il_analit)},
                        {"grupa", Value("o")}});
    }
    const auto rows = card_rows("A", 1, 2.0, make_date(2024, 3, 1), make_date(2024, 3, 31), false);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].kind, "Kp ");
    EXPECT_DOUBLE_EQ(rows[1].rozchod, 2);
    EXPECT_DOUBLE_EQ(rows[1].przychod, 0);
    EXPECT_DOUBLE_EQ(rows[1].stan, -2);
    EXPECT_DOUBLE_EQ(rows[2].przychod, 3);
    EXPECT_DOUBLE_EQ(rows[2].rozchod, 0);
    EXPECT_DOUBLE_EQ(rows[2].stan, 1);
}

// The deposit document made from an invoice: its main items copy the invoice's 2 deposit
// crates (marked for the deposit document) and the two headers name each other. The invoice's
// own packaging item issued the crates; the copies on the deposit document list nothing, and
// the card ends 2 below its opening, not 4; a card opening after them opens 2 lower, not 4.
TEST_F(StockCard, ADepositDocumentsCopiesOfAnInvoicesCratesMoveNothing) {
    opening_snapshot();
    deposit_kind();
    invoice_with_deposit_document("Kp ");
    const auto rows = card_rows("A", 1, 2.0, make_date(2024, 3, 1), make_date(2024, 3, 31), false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].kind, "Fs ");
    EXPECT_DOUBLE_EQ(rows[1].rozchod, 2);
    EXPECT_DOUBLE_EQ(rows[1].stan, -2);
    // From 10 March with the opening stock: the lot's 4 of the snapshot less the invoice's 2.
    const auto later =
        card_rows("A", 1, 2.0, make_date(2024, 3, 10), make_date(2024, 3, 31), true);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_DOUBLE_EQ(later[0].stan, 2);
}

// A price change (stock effect "5", quantity sign 0) of 4 units of A from 2.00 to 3.00 on
// 15 March: the lot at 2.00 lists it as an issue of 4, the lot at 3.00 as a receipt of 4. A
// second one, of 7 units, that keeps its price at 3.00 is listed on neither card.
TEST_F(StockCard, APriceChangeLeavesTheOldLotAndEntersTheNew) {
    opening_snapshot();
    price_change_kind();
    const Date day = make_date(2024, 3, 15);
    const struct {
        const char* odn;
        double old_cw, cena, ilosc;
    } items[] = {{"900011", 2.0, 3.0, 4}, {"900012", 3.0, 3.0, 7}};
    for (const auto& it : items) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(it.odn)},
                         {"dokument", Value("Zc ")},
                         {"data_dok", Value(day)},
                         {"aktualny", Value(true)}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(it.odn)},
                        {"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"data_dok", Value(day)},
                        {"nr_poz", Value("    1")},
                        {"cena", Value(it.cena)},
                        {"old_cw", Value(it.old_cw)},
                        {"ilosc", Value(it.ilosc)},
                        {"il_analit", Value(it.ilosc)},
                        {"grupa", Value("t")}});
    }
    const auto old_lot = card_rows("A", 1, 2.0, day, day, false);
    ASSERT_EQ(old_lot.size(), 2u);
    EXPECT_EQ(old_lot[1].kind, "Zc ");
    EXPECT_DOUBLE_EQ(old_lot[1].przychod, 0);
    EXPECT_DOUBLE_EQ(old_lot[1].rozchod, 4);
    EXPECT_DOUBLE_EQ(old_lot[1].stan, -4);
    const auto new_lot = card_rows("A", 1, 3.0, day, day, false);
    ASSERT_EQ(new_lot.size(), 2u);
    EXPECT_DOUBLE_EQ(new_lot[1].przychod, 4);
    EXPECT_DOUBLE_EQ(new_lot[1].rozchod, 0);
    EXPECT_DOUBLE_EQ(new_lot[1].stan, 4);
}

// With price history a price change moves a lot's own share of its line: of a line of 10
// units, the 4 of the lot at 2.00 (il_analit) leave that lot and enter the lot at 3.00; the
// line's whole quantity is on neither card.
TEST_F(StockCard, APriceChangeMovesTheLotsShareOfItsLine) {
    opening_snapshot();
    price_change_kind();
    const Date day = make_date(2024, 3, 15);
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("900031")},
                     {"dokument", Value("Zc ")},
                     {"data_dok", Value(day)},
                     {"aktualny", Value(true)}});
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("900031")},
                    {"material", Value("A")},
                    {"magazyn", Value(1)},
                    {"data_dok", Value(day)},
                    {"nr_poz", Value("    1")},
                    {"cena", Value(3.0)},
                    {"old_cw", Value(2.0)},
                    {"ilosc", Value(10.0)},
                    {"il_analit", Value(4.0)},
                    {"grupa", Value("t")}});
    const auto old_lot = card_rows("A", 1, 2.0, day, day, false);
    ASSERT_EQ(old_lot.size(), 2u);
    EXPECT_DOUBLE_EQ(old_lot[1].przychod, 0);
    EXPECT_DOUBLE_EQ(old_lot[1].rozchod, 4);
    EXPECT_DOUBLE_EQ(old_lot[1].stan, -4);
    const auto new_lot = card_rows("A", 1, 3.0, day, day, false);
    ASSERT_EQ(new_lot.size(), 2u);
    EXPECT_DOUBLE_EQ(new_lot[1].przychod, 4);
    EXPECT_DOUBLE_EQ(new_lot[1].stan, 4);
}

// A correction taking goods back from a customer (a kind of stock effect "4") gives back 1 of
// the goods and 1 crate: the goods item carries the 1 that came back, the crate's packaging item
// -1 (as the sales save writes packaging items, with the sale's sign). Both are receipts of 1 on
// their lots' cards, and the running stock rises by 1 with each.
TEST_F(StockCard, GoodsAndCratesTakenBackOnACorrectionAreReceipts) {
    opening_snapshot();
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Fk ")},
                     {"nazwa_dok", Value("Faktura korygująca")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("4")},
                     {"rodz_ewid", Value("FV")},
                     {"vat", Value("1")}});
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("900003")},
                     {"dokument", Value("Fk ")},
                     {"data_dok", Value(make_date(2024, 3, 9))},
                     {"aktualny", Value(true)}});
    const struct {
        const char* material;
        const char* nr_poz;
        const char* grupa;
        double il_analit;
    } items[] = {{"A", "    1", "t", 1}, {"B", "    0", "o", -1}};
    for (const auto& it : items)
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("900003")},
                        {"material", Value(it.material)},
                        {"magazyn", Value(1)},
                        {"data_dok", Value(make_date(2024, 3, 9))},
                        {"nr_poz", Value(it.nr_poz)},
                        {"nr_poz_gl", Value(std::string(it.nr_poz) == "    0" ? "    0" : "    1")},
                        {"cena", Value(it.material == std::string("A") ? 2.0 : 5.0)},
                        {"ilosc", Value(it.il_analit)},
                        {"il_analit", Value(it.il_analit)},
                        {"grupa", Value(it.grupa)}});
    for (const auto& [mat, cena] : {std::pair{"A", 2.0}, std::pair{"B", 5.0}}) {
        SCOPED_TRACE(mat);
        const auto rows =
            card_rows(mat, 1, cena, make_date(2024, 3, 9), make_date(2024, 3, 9), false);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].kind, "Fk ");
        EXPECT_DOUBLE_EQ(rows[1].przychod, 1);
        EXPECT_DOUBLE_EQ(rows[1].rozchod, 0);
        EXPECT_DOUBLE_EQ(rows[1].stan, 1);
    }
}

// After a stocktaking of A in warehouse 1 below its stock, emitted on the period's last day,
// every lot's card still runs from its opening balance to the lot's stock: the emission's
// difference records are on the cards, and the lots' closing balances add up to the count.
TEST_F(StockCard, AfterAStocktakingEmissionEachLotsCardEndsAtItsStock) {
    opening_snapshot();
    march();
    const Date od = make_date(2024, 3, 6), do_ = make_date(2024, 3, 31);
    stocktaking(do_, {{"A", 8, 2.5}});
    ASSERT_DOUBLE_EQ(now("A", 1), 8);
    double closing = 0;
    bool emission_listed = false;
    for (double cena : {2.0, 2.5, 3.0}) {
        const auto rows = card_rows("A", 1, cena, od, do_, true);
        ASSERT_FALSE(rows.empty());
        double stan = rows.front().stan;
        for (size_t i = 1; i < rows.size(); ++i) {
            stan += rows[i].przychod - rows[i].rozchod;
            EXPECT_DOUBLE_EQ(rows[i].stan, stan) << cena << " " << rows[i].kind;
            if (rows[i].kind == "In ") emission_listed = true;
        }
        EXPECT_DOUBLE_EQ(rows.back().stan, now("A", 1, "0 ", cena)) << cena;
        closing += rows.back().stan;
    }
    EXPECT_TRUE(emission_listed);
    EXPECT_DOUBLE_EQ(closing, 8);
}

class TurnoverStatement : public PrintedReports {
  protected:
    void SetUp() override {
        PrintedReports::SetUp();
        set("sp_waski", Value(true));
        set("sp_szer_nr", Value(10));
        set("sp_szer_ko", Value(0));
    }
    // The statement of March over every kind, with day sums, printed to a file: its lines.
    std::vector<std::string> print(int jakie_wtor) {
        mv::PrivateScope scope;
        for (auto [n, v] : {std::pair<const char*, Value>{"tytul_zest", Value("Zestawienie")},
                            {"rodz_dat", Value("M")},
                            {"okres", Value("202403")},
                            {"rodz_obrot", Value(platform::text::_p("ogo`l`em"))},
                            {"dok_string", Value("")},
                            {"tekst_2", Value("Wszyscy")},
                            {"tekst_3", Value("Wszyscy")},
                            {"_kontrahent", Value("")},
                            {"_platnik", Value("")}})
            scope.declare(n, v);
        scope.declare("dev_tytul", Value::array(4));
        tk::choose_device(tk::Device::File, "obroty.txt");
        EXPECT_TRUE(tk::dev_open(16));
        platform::term::keyboard("T");  // day sums: yes
        stock::druk_ws(jakie_wtor);
        EXPECT_TRUE(tk::dev_close());
        std::vector<std::string> out;
        EXPECT_TRUE(printed_lines(dir + "/obroty.txt", out));
        return out;
    }
    // From the headers of the branch: per kind and day the net and VAT sums, signed by the
    // direction of the kind in DOKUMENT (a receipt or a stocktaking adds, an issue takes away),
    // and the sums of all of them.
    struct Sums {
        std::map<std::string, std::pair<double, double>> days;  // "kind date" -> net, VAT
        double net = 0, vat = 0;
    };
    Sums documents() {
        std::map<std::string, double> sign_of;
        db::WorkArea& d = area("dokument");
        for (uint32_t k = 1; k <= d.table().record_count(); ++k) {
            d.go_to(k);
            const std::string dir = db::field_text(d, "oper_kier");
            sign_of[db::field_text(d, "dokument")] = dir == "z" || dir == "i" ? 1 : -1;
        }
        Sums s;
        db::WorkArea& h = area("naglowek");
        for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
            h.go_to(r);
            if (h.table().deleted()) continue;
            const std::string kind = db::field_text(h, "dokument");
            EXPECT_TRUE(sign_of.count(kind)) << kind;
            const double sign = sign_of[kind];
            const std::string key = platform::alltrim(kind) + " " +
                                    platform::dtoc(db::field_value(&h, "data_dok").date());
            s.days[key].first += sign * db::field_num(h, "wartosc");
            s.days[key].second += sign * db::field_num(h, "kw_podatku");
            s.net += sign * db::field_num(h, "wartosc");
            s.vat += sign * db::field_num(h, "kw_podatku");
        }
        return s;
    }
    // Every day-sum box of the printout is one of the wanted days with its sums, each day has
    // its box, and the final box holds the sums of everything.
    void check(const std::vector<std::string>& lines, const Sums& want) {
        size_t boxes = 0;
        for (const std::string& l : lines) {
            const size_t at = l.find("RAZEM DOKUMENTY ");
            if (at == std::string::npos) continue;
            const std::string rest = l.substr(at + 16);
            const std::string key = platform::alltrim(rest.substr(0, 3)) + " " +
                                    rest.substr(rest.find(" W DNIU ") + 8, 10);
            ASSERT_TRUE(want.days.count(key)) << l;
            const auto& [net, vat] = want.days.at(key);
            const auto a = amounts(l);
            ASSERT_EQ(a.size(), 3u) << l;
            EXPECT_NEAR(a[0], net, 0.005) << l;
            EXPECT_NEAR(a[1], net + vat, 0.005) << l;
            EXPECT_NEAR(a[2], vat, 0.005) << l;
            ++boxes;
        }
        EXPECT_EQ(boxes, want.days.size());
        bool final_box = false;
        for (const std::string& l : lines)
            if (l.find("RAZEM WSZYSTKIE ZESTAWIENIA:") != std::string::npos) {
                const auto a = amounts(l);
                ASSERT_EQ(a.size(), 3u) << l;
                // the grand total of every kind and day names neither
                EXPECT_EQ(l.find(" W DNIU "), std::string::npos) << l;
                EXPECT_NEAR(a[0], want.net, 0.005);
                EXPECT_NEAR(a[1], want.net + want.vat, 0.005);
                EXPECT_NEAR(a[2], want.vat, 0.005);
                final_box = true;
            }
        EXPECT_TRUE(final_box);
    }
    // The amounts of a line (its numbers with a decimal point).
    static std::vector<double> amounts(const std::string& line) {
        std::vector<double> v;
        std::istringstream in(line);
        for (std::string w; in >> w;) {
            while (!w.empty() && w.back() == '|') w.pop_back();  // the frame
            double x = 0;
            if (platform::parse_number(w, x) && w.find('.') != std::string::npos) v.push_back(x);
        }
        return v;
    }
};

// Every day of a kind is a table with its day sums: the sums equal the sums of that kind's
// documents of that day taken from the headers, signed by the kind's direction; the final box
// holds the sums of all of them.
TEST_F(TurnoverStatement, DaySumsEqualTheDocuments) {
    march();
    const auto want = documents();
    ASSERT_EQ(want.days.size(), 6u);  // Pz, Fa, Ww and Pw of the move, Ww, Fa
    check(print(3), want);
}

// Every page of the statement opens with its title lines, the first page too: the title with
// the page's number, an empty line and the enterprise and the branch.
TEST_F(TurnoverStatement, EveryPageOpensWithItsNumberedTitle) {
    march();
    set("p_licz_wie", Value(20));
    const auto lines = print(3);
    ASSERT_GE(lines.size(), 4u);
    std::vector<size_t> titles;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("Zestawienie str. ", 0) == 0) titles.push_back(i);
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles[0], 0u);
    for (size_t n = 0; n < titles.size(); ++n) {
        SCOPED_TRACE(n);
        const size_t at = titles[n];
        EXPECT_EQ(platform::rtrim(lines[at]), "Zestawienie str. " + std::to_string(n + 1));
        ASSERT_LT(at + 3, lines.size());
        EXPECT_EQ(lines[at + 1], "");
        EXPECT_EQ(lines[at + 2].rfind("P: ", 0), 0u) << lines[at + 2];
        EXPECT_EQ(lines[at + 3].rfind("Z: ", 0), 0u) << lines[at + 3];
    }
}

// A stocktaking emitted on the month's last day is one more document of the month: its kind's
// table and day sum stand among the others, counted as a receipt as its kind's direction says,
// and the final box holds it too.
TEST_F(TurnoverStatement, AStocktakingsDocumentIsSummedWithTheOthers) {
    opening_snapshot();
    march();
    const Date last = make_date(2024, 3, 31);
    stocktaking(last, {{"A", 8, 2.5}});
    const auto want = documents();
    ASSERT_EQ(want.days.size(), 7u);
    const std::string key = "In " + platform::dtoc(last);
    ASSERT_TRUE(want.days.count(key));
    // The stocktaking's header carries the value of its count.
    EXPECT_NEAR(want.days.at(key).first, 20.0, 0.005);
    const auto lines = print(3);
    check(lines, want);
    bool listed = false;
    for (const std::string& l : lines)
        listed = listed ||
                 l.find("RAZEM DOKUMENTY In  W DNIU " + platform::dtoc(last)) != std::string::npos;
    EXPECT_TRUE(listed);
}

// Only the secondary documents: none in this folder, so no table and zero final sums.
TEST_F(TurnoverStatement, SecondaryOnlyPrintsTheFinalBoxWithZeros) {
    march();
    const auto lines = print(1);
    for (const std::string& l : lines) EXPECT_EQ(l.find("RAZEM DOKUMENTY"), std::string::npos);
    bool final_box = false;
    for (const std::string& l : lines)
        if (l.find("RAZEM WSZYSTKIE ZESTAWIENIA:") != std::string::npos) {
            EXPECT_EQ(amounts(l), (std::vector<double>{0, 0, 0})) << l;
            final_box = true;
        }
    EXPECT_TRUE(final_box);
}

}  // namespace

namespace {

// Each document is listed by its number closed up: every blank of the stored number goes before
// the number is fitted to the column ("  FV 3/03/2024" prints "FV3/03/2024"; in a column of 4
// "FV3/", never "FV 3").
TEST_F(TurnoverStatement, ADocumentIsListedByItsNumberClosedUp) {
    march();
    db::WorkArea& h = area("naglowek");
    uint32_t invoice = 0;
    for (uint32_t r = 1; r <= h.table().record_count() && !invoice; ++r) {
        h.go_to(r);
        if (!h.table().deleted() && db::field_text(h, "dokument") == "Fa ") invoice = r;
    }
    ASSERT_NE(invoice, 0u);
    {
        db::AreaGuard g(h.number());
        h.go_to(invoice);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(h, "nr_dowodu", Value(platform::padr("  FV 3/03/2024", 50)));
        h.table().flush_record();
        db::_db_unlock(0);
    }
    struct Case {
        int width;
        const char* printed;
        const char* never;
    };
    for (const Case& c : {Case{14, "FV3/03/2024   ", "FV 3"}, Case{4, "FV3/", "FV 3"}}) {
        SCOPED_TRACE(c.width);
        set("sp_szer_nr", Value(c.width));
        int rows = 0;
        for (const std::string& l : print(3)) {
            if (l.find(c.never) != std::string::npos) ADD_FAILURE() << l;
            if (l.find(c.printed) != std::string::npos) ++rows;
        }
        EXPECT_EQ(rows, 1);
    }
}

}  // namespace

namespace {

// Chosen kinds are looked up in the branch's work copy of the kinds: a kind chosen on the
// screen that the work copy no longer holds prints nothing, while the other chosen kind prints
// its days as usual.
TEST_F(TurnoverStatement, AChosenKindMissingFromTheWorkCopyPrintsNothing) {
    march();
    ASSERT_TRUE(documents::przep_dok());
    db::WorkArea* b = db::areas().find("baza_dok");
    ASSERT_NE(b, nullptr);
    bool dropped = false;
    {
        db::AreaGuard g(b->number());
        for (uint32_t r = 1; r <= b->table().record_count(); ++r) {
            b->go_to(r);
            if (db::field_text(*b, "dokument") != "Fa ") continue;
            ASSERT_TRUE(db::_rec_lock());
            b->delete_record();
            b->table().flush_record();
            db::_db_unlock(0);
            dropped = true;
        }
        b->go_top();
    }
    ASSERT_TRUE(dropped);
    mv::PrivateScope scope;
    for (auto [n, v] : {std::pair<const char*, Value>{"tytul_zest", Value("Zestawienie")},
                        {"rodz_dat", Value("M")},
                        {"okres", Value("202403")},
                        {"rodz_obrot", Value("wybrane")},
                        {"dok_string", Value(" Pz  Fa ")},
                        {"tekst_2", Value("Wszyscy")},
                        {"tekst_3", Value("Wszyscy")},
                        {"_kontrahent", Value("")},
                        {"_platnik", Value("")}})
        scope.declare(n, v);
    scope.declare("dev_tytul", Value::array(4));
    tk::choose_device(tk::Device::File, "wybrane.txt");
    ASSERT_TRUE(tk::dev_open(16));
    platform::term::keyboard("T");
    stock::druk_ws(3);
    ASSERT_TRUE(tk::dev_close());
    std::vector<std::string> lines;
    ASSERT_TRUE(printed_lines(dir + "/wybrane.txt", lines));
    int pz = 0, fa = 0;
    for (const std::string& l : lines) {
        if (l.find("RAZEM DOKUMENTY Pz ") != std::string::npos) ++pz;
        if (l.find("RAZEM DOKUMENTY Fa ") != std::string::npos) ++fa;
    }
    EXPECT_GT(pz, 0);
    EXPECT_EQ(fa, 0);
}

}  // namespace

namespace {

// Before 5 July 1993 a document had no VAT: its gross value is its net one, its VAT is printed
// and summed for its day, but the final box takes it into no sum; from that day on the VAT
// counts everywhere.
TEST_F(TurnoverStatement, VatBeforeItsDayCountsOnlyInTheDaySum) {
    march();
    const Date before = make_date(1993, 7, 4), from = make_date(1993, 7, 5);
    for (auto [d, wn, vat, nr] :
         {std::tuple{before, 100.0, 22.0, "PZ 1/93"}, std::tuple{from, 50.0, 11.0, "PZ 2/93"}})
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Pz ")},
                         {"data_dok", Value(d)},
                         {"nr_dowodu", Value(platform::padr(nr, 50))},
                         {"odnosnik", Value(platform::padl(nr[3] == '1' ? "91" : "92", 6))},
                         {"wartosc", Value(wn)},
                         {"kw_podatku", Value(vat)},
                         {"aktualny", Value(true)}});
    mv::PrivateScope scope;
    for (auto [n, v] : {std::pair<const char*, Value>{"tytul_zest", Value("Zestawienie")},
                        {"rodz_dat", Value("O")},
                        {"data_od", Value(make_date(1993, 7, 1))},
                        {"data_do", Value(make_date(1993, 7, 31))},
                        {"rodz_obrot", Value(platform::text::_p("ogo`l`em"))},
                        {"dok_string", Value("")},
                        {"tekst_2", Value("Wszyscy")},
                        {"tekst_3", Value("Wszyscy")},
                        {"_kontrahent", Value("")},
                        {"_platnik", Value("")}})
        scope.declare(n, v);
    scope.declare("dev_tytul", Value::array(4));
    tk::choose_device(tk::Device::File, "vat93.txt");
    ASSERT_TRUE(tk::dev_open(16));
    platform::term::keyboard("T");
    stock::druk_ws(3);
    ASSERT_TRUE(tk::dev_close());
    std::vector<std::string> lines;
    ASSERT_TRUE(printed_lines(dir + "/vat93.txt", lines));
    std::map<std::string, std::vector<double>> boxes;
    for (const std::string& l : lines) {
        if (l.find("RAZEM DOKUMENTY Pz  W DNIU " + platform::dtoc(before)) != std::string::npos)
            boxes["before"] = amounts(l);
        if (l.find("RAZEM DOKUMENTY Pz  W DNIU " + platform::dtoc(from)) != std::string::npos)
            boxes["from"] = amounts(l);
        if (l.find("RAZEM WSZYSTKIE ZESTAWIENIA:") != std::string::npos) boxes["all"] = amounts(l);
    }
    EXPECT_EQ(boxes["before"], (std::vector<double>{100, 100, 22}));
    EXPECT_EQ(boxes["from"], (std::vector<double>{50, 61, 11}));
    EXPECT_EQ(boxes["all"], (std::vector<double>{150, 161, 11}));
}

}  // namespace

namespace {

// With the branch's work copy of the kinds empty, the chosen kinds print only the note that no
// turnover meets the conditions: no heading lines and no final box.
TEST_F(TurnoverStatement, AnEmptyWorkCopyOfTheKindsPrintsTheNoteAlone) {
    march();
    ASSERT_TRUE(documents::przep_dok());
    db::WorkArea* b = db::areas().find("baza_dok");
    ASSERT_NE(b, nullptr);
    {
        db::AreaGuard g(b->number());
        for (uint32_t r = 1; r <= b->table().record_count(); ++r) {
            b->go_to(r);
            ASSERT_TRUE(db::_rec_lock());
            b->delete_record();
            b->table().flush_record();
            db::_db_unlock(0);
        }
        b->go_top();
        ASSERT_TRUE(b->eof());
    }
    mv::PrivateScope scope;
    for (auto [n, v] : {std::pair<const char*, Value>{"tytul_zest", Value("Zestawienie")},
                        {"rodz_dat", Value("M")},
                        {"okres", Value("202403")},
                        {"rodz_obrot", Value("wybrane")},
                        {"dok_string", Value(" Pz ")},
                        {"tekst_2", Value("Wszyscy")},
                        {"tekst_3", Value("Wszyscy")},
                        {"_kontrahent", Value("")},
                        {"_platnik", Value("")}})
        scope.declare(n, v);
    scope.declare("dev_tytul", Value::array(4));
    tk::choose_device(tk::Device::File, "pusta.txt");
    ASSERT_TRUE(tk::dev_open(16));
    platform::term::keyboard("T");
    stock::druk_ws(3);
    ASSERT_TRUE(tk::dev_close());
    std::vector<std::string> lines;
    ASSERT_TRUE(printed_lines(dir + "/pusta.txt", lines));
    bool note = false;
    for (const std::string& l : lines) {
        if (l.find("Brak obroto") != std::string::npos ||
            l.find(platform::text::_p("Brak obroto`w")) != std::string::npos)
            note = true;
        EXPECT_EQ(l.find("RAZEM"), std::string::npos) << l;
        EXPECT_EQ(l.find("Rodzaj obrotu"), std::string::npos) << l;
    }
    EXPECT_TRUE(note);
}

}  // namespace

namespace {

// The short statement through its screen, the kind of turnover set to "Ogółem" and every
// document printed: a filter left on the work copy of the kinds by an earlier choice does not
// narrow "Ogółem" (the day's documents of every kind are printed), and after the printout, as
// after leaving the screen, the headers have the order they had at entry without the filter a
// caller left on them.
TEST_F(TurnoverStatement, AllKindsThroughTheScreenPrintEveryKindAndGiveBackTheHeaders) {
    namespace term = platform::term;
    march();
    ASSERT_TRUE(documents::przep_dok());
    set("pik_data", Value(make_date(2024, 3, 15)));
    // The day the screen proposes, and the documents of that day by kind.
    Date day;
    {
        mv::PrivateScope scope;
        scope.declare("_data_dok", Value());
        db::AreaGuard g(area("naglowek").number());
        documents::dziendata(Value());
        day = mv::value("_data_dok").date();
    }
    size_t wanted = 0;
    for (const auto& [key, sums] : documents().days)
        if (key.size() >= 10 && key.substr(key.size() - 10) == platform::dtoc(day)) ++wanted;
    ASSERT_GT(wanted, 0u) << platform::dtoc(day);
    db::WorkArea& b = area("baza_dok");
    b.set_filter(".F.");
    db::WorkArea& h = area("naglowek");
    h.set_order(3);
    h.set_filter(".T.");
    auto& k = static_cast<term::VirtualBackend&>(term::backend());
    for (int i = 0; i < 4; ++i) k.key(term::K_DOWN);           // the kind of turnover
    k.key(term::K_ENTER).key(term::K_ENTER);                   // "Ogółem"
    k.key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);  // "WYDRUKI"
    k.key(term::K_ENTER);                                      // "Wszystkie"
    k.key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type("ogolem.txt");
    k.key(term::K_ENTER);
    k.type("T");  // day sums: yes
    std::string filter_after_print = "?";
    int order_after_print = 0;
    k.action([&] {
        filter_after_print = h.filter_text();
        order_after_print = h.order_number();
    });
    k.key(term::K_ESC);
    stock::zest_skrocony();
    EXPECT_EQ(k.pending(), 0u);
    EXPECT_EQ(filter_after_print, "");
    EXPECT_EQ(order_after_print, 3);
    EXPECT_EQ(h.filter_text(), "");
    EXPECT_EQ(h.order_number(), 3);
    EXPECT_EQ(b.filter_text(), "");
    std::vector<std::string> lines;
    ASSERT_TRUE(printed_lines(dir + "/ogolem.txt", lines));
    size_t boxes = 0;
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find(platform::text::_p("Brak obroto`w")), std::string::npos) << l;
        if (l.find("RAZEM DOKUMENTY ") != std::string::npos) ++boxes;
    }
    EXPECT_EQ(boxes, wanted);
}

}  // namespace

namespace {

// The width check of the short statement's two columns: each width from 0 to 99 passes, the
// pair in either order; a width below 0 or above 99 is refused with its message.
TEST_F(TurnoverStatement, ColumnWidthsFromZeroToNinetyNine) {
    namespace term = platform::term;
    const struct {
        double edited, other;
        bool ok;
        const char* message;
    } cases[] = {
        {5, 7, true, ""},
        {7, 5, true, ""},
        {0, 0, true, ""},
        {99, 99, true, ""},
        {100, 5, false, "Szerokość kolumny nie może być większa niż 99!"},
        {5, 100, false, "Szerokość kolumny nie może być większa niż 99!"},
        {-1, 5, false, "Szerokość kolumny nie może być mniejsza niż ZERO!"},
        {5, -1, false, "Szerokość kolumny nie może być mniejsza niż ZERO!"},
    };
    auto& k = static_cast<term::VirtualBackend&>(term::backend());
    for (const auto& c : cases) {
        std::string shown;
        if (!c.ok) k.action([&] { shown = term::screen_text(); }).key(term::K_ESC);
        const Value r = platform::expr::call("OK_SZER", {Value(c.edited), Value(c.other)});
        EXPECT_EQ(r.as_log(), c.ok) << c.edited << " " << c.other;
        EXPECT_EQ(k.pending(), 0u) << c.edited << " " << c.other;
        if (!c.ok) {
            EXPECT_NE(shown.find(c.message), std::string::npos)
                << c.edited << " " << c.other << "\n"
                << shown;
        }
        while (k.pending() > 0) term::inkey(0);
    }
}

// The operator goes through the screen on the preselection alone: after the kind of turnover
// it stands on the number width, after that on the name width, after that on "WYDRUKI", and
// the question of the documents to print proposes "Wszystkie". The widths typed are the
// program's widths from then on and the rows show them.
TEST_F(TurnoverStatement, ThePreselectionLeadsFromTheKindToThePrintout) {
    namespace term = platform::term;
    march();
    set("pik_data", Value(make_date(2024, 3, 15)));
    auto& k = static_cast<term::VirtualBackend&>(term::backend());
    for (int i = 0; i < 4; ++i) k.key(term::K_DOWN);     // the kind of turnover
    k.key(term::K_ENTER).key(term::K_ENTER);             // "Ogółem"
    k.key(term::K_ENTER).type("07").key(term::K_ENTER);  // the number width
    k.key(term::K_ENTER).type("05").key(term::K_ENTER);  // the name width
    k.key(term::K_ENTER);                                // "WYDRUKI"
    k.key(term::K_ENTER);                                // the proposed answer
    k.key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type("kolejno.txt");
    k.key(term::K_ENTER);
    k.type("T");  // day sums: yes
    std::string menu;
    k.action([&] { menu = term::screen_text(); });
    k.key(term::K_ESC);
    stock::zest_skrocony();
    EXPECT_EQ(k.pending(), 0u);
    EXPECT_EQ(mv::num("sp_szer_nr"), 7);
    EXPECT_EQ(mv::num("sp_szer_ko"), 5);
    EXPECT_NE(menu.find("Szer.numeru dokum.:  7"), std::string::npos) << menu;
    EXPECT_NE(menu.find("Szer. naz.kontrah.:  5"), std::string::npos) << menu;
    std::vector<std::string> lines;
    ASSERT_TRUE(printed_lines(dir + "/kolejno.txt", lines));
    bool all = false;
    for (const std::string& l : lines)
        all = all || platform::rtrim(l) == platform::text::_p("Rodzaj dokumento`w  : Wszystkie");
    EXPECT_TRUE(all);
}

}  // namespace

namespace {

// All documents ("Wszystkie") for one counterparty, or for one payer: an invoice made from a
// delivery note of another customer passes the condition while its note does not, so the note
// is not listed and the invoice counts whole, unmarked (its note does not hold its value here).
TEST_F(TurnoverStatement, ANoteLeftOutByTheCustomerConditionLeavesItsInvoiceWhole) {
    const Date note_day = make_date(2024, 3, 15), day = make_date(2024, 3, 16);
    const int width = static_cast<int>(db::field_width(area("naglowek"), "nr_dowodu"));
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("   801")},
                     {"dokument", Value("Ww ")},
                     {"nr_dowodu", Value(platform::padr("WZ 1/2024", width))},
                     {"data_dok", Value(note_day)},
                     {"kontrahent", Value("     2")},
                     {"aktualny", Value(true)},
                     {"wartosc", Value(10.0)},
                     {"kw_podatku", Value(2.3)}});
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("   802")},
                     {"dokument", Value("Fa ")},
                     {"nr_dowodu", Value(platform::padr("FV 1/2024", width))},
                     {"data_dok", Value(day)},
                     {"kontrahent", Value("     1")},
                     {"platnik", Value("     3")},
                     {"aktualny", Value(true)},
                     {"wtorny", Value(1)},
                     {"czy_nic", Value(true)},
                     {"opis", Value("Ww  " + platform::padr("WZ 1/2024", width) + " " +
                                    platform::dtoc(note_day) + "\r\n")},
                     {"wartosc", Value(10.0)},
                     {"kw_podatku", Value(2.3)}});
    struct Case {
        const char* tekst_2;
        const char* kontrahent;
        const char* tekst_3;
        const char* platnik;
    } cases[] = {{"Wybrany", "     1", "Wszyscy", ""}, {"Wszyscy", "", "Wybrany", "     3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tekst_2);
        mv::PrivateScope scope;
        for (auto [n, v] : {std::pair<const char*, Value>{"tytul_zest", Value("Zestawienie")},
                            {"rodz_dat", Value("M")},
                            {"okres", Value("202403")},
                            {"rodz_obrot", Value(platform::text::_p("ogo`l`em"))},
                            {"dok_string", Value("")},
                            {"tekst_2", Value(c.tekst_2)},
                            {"tekst_3", Value(c.tekst_3)},
                            {"_kontrahent", Value(c.kontrahent)},
                            {"_platnik", Value(c.platnik)}})
            scope.declare(n, v);
        scope.declare("dev_tytul", Value::array(4));
        const std::string file = std::string("klient") + (c.platnik[0] ? "p" : "k") + ".txt";
        tk::choose_device(tk::Device::File, file);
        ASSERT_TRUE(tk::dev_open(16));
        platform::term::keyboard("T");
        stock::druk_ws(3);
        ASSERT_TRUE(tk::dev_close());
        std::vector<std::string> lines;
        ASSERT_TRUE(printed_lines(dir + "/" + file, lines));
        bool box = false;
        for (const std::string& l : lines) {
            EXPECT_EQ(l.find("Ww "), std::string::npos) << l;  // the note is not listed
            if (l.find("RAZEM DOKUMENTY Fa  W DNIU " + platform::dtoc(day)) == std::string::npos)
                continue;
            EXPECT_EQ(amounts(l), (std::vector<double>{-10, -12.3, -2.3})) << l;
            box = true;
        }
        EXPECT_TRUE(box);
    }
}

}  // namespace

// A table of order cases driven through the paths the program takes: orders saved by the sales
// save (their reservations written after it), invoices made from them through WRITE_ALL, the
// follow-up order of what an invoice left saved from the editor's end menu and approved against
// the customer's credit limit, an order deleted as its register deletes it, and the quantity
// check of a sales line (S_OK_ILOSC) against the free stock under each reservation setting and
// with substitutes (one-sided, mirrored, a chain that comes back to the first goods); the
// substitute of a purchase receipt's line.
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "desk/deletion/deletion.h"
#include "goods/goods.h"
#include "orders/orders.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/operators.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "sales/driver/driver.h"
#include "sales/header/header.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "sales/services/services.h"
#include "stock/journal/journal.h"
#include "tests/sales/driver/driver_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

namespace {

using driver_testing::DriverSave;
using driver_testing::Line;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace term = platform::term;

class OrderPaths : public DriverSave {
  public:
    void SetUp() override {
        DriverSave::SetUp();
        // An operator who may not change reservations: an order's save reserves without the
        // reservation editor, a conflict asks nothing.
        platform::suite::Operator op;
        op.numer = 7;
        op.nazwisko = "Kowalski";
        op.uprawn = 2;
        platform::suite::set_operator(op, {});
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Zm ")},
                         {"nazwa_dok", Value("Zamowienie od odbiorcy")},
                         {"oper_kier", Value("-")},
                         {"magazyn", Value("7")}});
        ASSERT_TRUE(db::_open_set("KONTRAHE|ZAMIEN", ""));
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("     1")},
                         {"skrot", Value("KLIENT")}});
        set("_wrk_rozrach", Value(false));
        set("sp_zamien", Value(1));
        set("sp_uj_stan", Value(false));
        card("C", 1, 0, 20);
        lot("C", 1, 4.0, 20, 1);
        // The sale price the lines of an order made by the program are valued at, and the goods'
        // VAT rate (23 %, the rate of the lines typed), which a line taking the goods over
        // carries.
        for (const char* m : {"A", "B", "C"})
            change(card_of(m), {{"cena1", Value(10.0)}, {"vat_symbol", Value("S")}});
        settings({});
    }
    // The order-processing settings: the defaults with the elements given changed.
    void settings(std::initializer_list<std::pair<int, Value>> changed) {
        orders::set_tab_par_zam(Value());
        orders::ini_tab_par();
        Value t = orders::tab_par_zam();
        for (const auto& [n, v] : changed) t.arr()[static_cast<size_t>(n - 1)] = v;
        orders::set_tab_par_zam(t);
    }
    void credit_limit(double limit) {
        db::WorkArea& k = area("kontrahe");
        db::AreaGuard g(k.number());
        k.go_top();
        ASSERT_TRUE(db::_rec_lock());
        put(k, "limit_z", Value(limit));
        k.table().flush_record();
        db::_db_unlock(0);
    }
    // An order of the lines saved through the sales save; its reference ("" when refused).
    std::string saved_order(const std::vector<Line>& ls) {
        area("tymczas").table().zap();
        begin(1, "Zm ");
        mv::assign("czy_zamowienie", Value(true));
        mv::assign("no_stany", Value(true));
        lines(ls);
        if (!save()) return {};
        const std::string order = mv::text("_odnosnik");
        state_.reset();
        return order;
    }
    uint32_t card_of(const char* mat) { return records("11", mat, 1).front().recno; }
    double reserved(const char* mat) { return num(card_of(mat), "rezerwacja"); }
    double taken_off(const char* mat) { return num(card_of(mat), "zdjety"); }
    void control_reservations(const char* mat) { change(card_of(mat), {{"blokada", Value(true)}}); }
    // What the reservation records hold per goods: of one order, or of all with "".
    std::map<std::string, double> held(const std::string& odn = "") {
        std::map<std::string, double> out;
        const bool opened = !db::_test_open("ZAMOW");
        EXPECT_TRUE(!opened || db::_open_set("ZAMOW", "S"));
        db::WorkArea& z = area("zamow");
        for (uint32_t r = 1; r <= z.table().record_count(); ++r) {
            z.go_to(r);
            if (!z.table().deleted() && (odn.empty() || db::field_text(z, "odnosnik") == odn))
                out[platform::alltrim(db::field_text(z, "material"))] +=
                    db::field_num(z, "il_blok");
        }
        if (opened) db::_close_set("ZAMOW");
        return out;
    }
    // Every card's reservation equals what the records hold.
    void cards_equal_records() {
        std::map<std::string, double> all = held();
        for (const char* m : {"A", "B", "C"}) EXPECT_DOUBLE_EQ(reserved(m), all[m]) << m;
    }
    db::WorkArea* header_of(const std::string& odn) {
        db::WorkArea& n = area("naglowek");
        for (uint32_t r = 1; r <= n.table().record_count(); ++r) {
            n.go_to(r);
            if (!n.table().deleted() && db::field_text(n, "odnosnik") == odn) return &n;
        }
        return nullptr;
    }
    double status(const std::string& odn) {
        db::WorkArea* n = header_of(odn);
        EXPECT_NE(n, nullptr) << odn;
        return n ? db::field_num(*n, "status") : -1;
    }
    // An invoice of the order's lines {goods, quantity}, each realising the order's line of the
    // same number, the order named in the source list and realised.
    bool invoice_from(const std::string& order, const std::vector<Line>& ls) {
        area("tymczas").table().zap();
        begin();
        sales::s_doki(Value("?" + order));
        mv::assign("zam_real", Value(true));
        lines(ls);
        db::WorkArea& t = area("tymczas");
        for (uint32_t r = 1; r <= ls.size(); ++r) {
            t.go_to(r);
            db::put_field(t, "zamodn", Value(order));
            db::put_field(t, "zampoz", Value(platform::str(r, 5)));
        }
        const bool ok = save();
        sales::s_doki(Value(""));
        state_.reset();
        return ok;
    }
    // The follow-up order of what the invoice left of the order, made by the item editor's
    // check after the save and saved from the end menu of the driver's next pass (its approval
    // runs after that save); its reference. more: keys after the save's own.
    std::string follow_up(const std::string& order, std::initializer_list<int> more = {}) {
        EXPECT_TRUE(orders::zrobzamwtorne("?" + order, false));
        begin(1, "Zm ");
        mv::assign("czy_zamowienie", Value(true));
        mv::assign("no_stany", Value(true));
        mv::assign("czy_zam_wtorne", Value(true));
        mv::assign("nSeryjny", Value(0));
        for (const char* v : {"nKolektor", "cPlikWHOKNA", "cStcNrZlec", "dStcData", "opisbledu"})
            if (!mv::find(v)) state_->declare(v, Value());
        // The order opens on its lines, waiting for a key: Ctrl+W goes to the end menu.
        keys().key(term::K_CTRL_W).key(term::K_DOWN).key(term::K_ENTER);
        for (int k : more) keys().key(k);
        try {
            EXPECT_TRUE(sales::run_dbedit());
        } catch (const term::ScriptEnded&) {
            ADD_FAILURE() << "the script ended on this screen:\n" << term::screen_text();
        }
        EXPECT_EQ(keys().pending(), 0u);
        const std::string odn = mv::text("_odnosnik");
        state_.reset();
        EXPECT_NE(odn, order);
        return odn;
    }
    // A substitute pair of the branch's register (price 0: the register with price history).
    void substitute(const char* mat, const char* zam, int typ) {
        add("zamien", {{"zaklad", Value("1")},
                       {"material", Value(mat)},
                       {"cena", Value(0.0, 13, 2)},
                       {"magazyn", Value(1)},
                       {"zamiennik", Value(zam)},
                       {"cen_zam", Value(0.0, 13, 2)},
                       {"mag_zam", Value(1)},
                       {"typ_zam", Value(typ)}});
    }
    // A new invoice of one line, its quantity checked as the item editor checks it, with
    // substitutes offered; the line stays current.
    bool sales_line(const char* mat, double ilosc) {
        area("tymczas").table().zap();
        begin();
        mv::assign("nSeryjny", Value(0));
        set("sp_kontrol", Value(true));
        lines({{mat, ilosc}});
        area("tymczas").go_top();
        db::areas().select_area(area("tymczas").number());
        bool ok = false;
        try {
            ok = sales::s_ok_ilosc(0, false, 0, true, true);
        } catch (const term::ScriptEnded&) {
            ADD_FAILURE() << "the script ended on this screen:\n" << term::screen_text();
        }
        EXPECT_EQ(keys().pending(), 0u);
        return ok;
    }
    std::string line_goods() {
        db::WorkArea& t = area("tymczas");
        t.go_top();
        return platform::alltrim(db::field_text(t, "material"));
    }
    double line_quantity() {
        db::WorkArea& t = area("tymczas");
        t.go_top();
        return db::field_num(t, "ilosc");
    }
    bool save_line() {
        mv::assign("nSeryjny", Value(2));  // saved without screens
        db::areas().select_area(area("tymczas").number());
        sales::_oblicz(Value(5));
        sales::daj_wart_vat(sales::totals_kind());
        const bool ok = save();
        state_.reset();
        return ok;
    }
    // A new receipt's line of 3 of the goods at 4.00, its first goods that goods.
    void receipt_line(const char* mat) {
        area("tymczas").table().zap();
        add("tymczas", {{"material", Value(mat)},
                        {"magazyn", Value(1)},
                        {"cena", Value(4.0, 13, 2)},
                        {"ilosc", Value(3.0)},
                        {"grupa", Value("t")},
                        {"tzam_mat", Value(mat)},
                        {"tzam_mag", Value(1)},
                        {"tzam_cena", Value(4.0, 13, 2)}});
        area("tymczas").go_top();
        set("czy_edycja", Value(false));
        set("sp_pict", Value("@!"));
    }
    void drain() {
        while (keys().pending()) term::inkey(0);
    }
    // The record files of changes of reservations left in the data folder.
    int left_change_files() {
        int n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            if (e.path().filename().string().rfind("REZ", 0) == 0 && e.path().extension() == ".INF")
                ++n;
        return n;
    }

    using DriverSave::keys;
    using DriverSave::on_hand;
    using DriverSave::set;
};

struct OrderCase {
    const char* name;
    std::function<void(OrderPaths&)> run;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class Orders5Cases : public OrderPaths, public ::testing::WithParamInterface<OrderCase> {};

// An order of 3 A and 2 B, invoiced for 2 A; the follow-up order of the rest saved and approved
// against the credit limit: approved under it or without the debt control, left unapproved with
// the message over it.
void part_invoiced(OrderPaths& t, double limit, bool control, double follow_status,
                   std::initializer_list<int> message) {
    t.settings({{1, Value(control)}, {3, Value(true)}});
    t.credit_limit(limit);
    const std::string order = t.saved_order({{"A", 3}, {"B", 2}});
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(t.held(order), (std::map<std::string, double>{{"A", 3}, {"B", 2}}));
    EXPECT_EQ(t.reserved("A"), 3);
    EXPECT_EQ(t.status(order), 1);  // a new customer order waits for its approval
    ASSERT_TRUE(t.invoice_from(order, {{"A", 2}}));
    EXPECT_EQ(t.on_hand("A"), 8);
    EXPECT_EQ(t.held(order), (std::map<std::string, double>{{"A", 0}, {"B", 0}}));
    EXPECT_EQ(t.status(order), 3);
    const std::string next = t.follow_up(order, message);
    EXPECT_EQ(t.held(next), (std::map<std::string, double>{{"A", 1}, {"B", 2}}));
    EXPECT_EQ(t.reserved("A"), 1);
    EXPECT_EQ(t.reserved("B"), 2);
    EXPECT_EQ(t.status(next), follow_status);
    t.cards_equal_records();
}

// Another customer's order holds 8 of the 10 A; a sales line of 5 A eats into it.
void free_stock(OrderPaths& t, double setting, bool accepted) {
    t.settings({{4, Value(setting)}});
    t.control_reservations("A");
    const std::string order = t.saved_order({{"A", 8}});
    ASSERT_FALSE(order.empty());
    ASSERT_EQ(t.reserved("A"), 8);
    EXPECT_EQ(t.sales_line("A", 5), accepted);
    EXPECT_EQ(t.taken_off("A"), accepted ? 5 : 0);
    // Within the free stock the line is taken whatever the setting.
    EXPECT_TRUE(t.sales_line("A", 2));
}

std::vector<int> keys_of(std::initializer_list<std::initializer_list<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

bool sales_line_keys(OrderPaths& t, const char* mat, double ilosc,
                     std::initializer_list<std::initializer_list<int>> parts) {
    const std::vector<int> ks = keys_of(parts);
    for (int k : ks) t.keys().key(k);
    return t.sales_line(mat, ilosc);
}

// In the substitutes window: the first row chosen, the question answered yes. The ZAM_OR_MAX
// box: " Maksimum ", " Zamiennik ", " Rezygnacja ".
constexpr std::initializer_list<int> kPick = {term::K_ENTER, term::K_ENTER};
constexpr std::initializer_list<int> kMaxB = {term::K_ENTER};
constexpr std::initializer_list<int> kSubB = {term::K_RIGHT, term::K_ENTER};
constexpr std::initializer_list<int> kGiveUpB = {term::K_RIGHT, term::K_RIGHT, term::K_ENTER};

const OrderCase kCases[] = {
    {"PartInvoicedFollowUpApprovedWithinTheLimit",
     [](OrderPaths& t) { part_invoiced(t, 1000, true, 2, {}); }},
    {"PartInvoicedFollowUpOverTheLimitNotApproved",
     [](OrderPaths& t) { part_invoiced(t, 10, true, 1, {term::K_ENTER}); }},
    {"PartInvoicedFollowUpOverTheLimitApprovedWithoutDebtControl",
     [](OrderPaths& t) { part_invoiced(t, 10, false, 2, {}); }},
    {"FreeStockNotControlled", [](OrderPaths& t) { free_stock(t, 1, true); }},
    {"FreeStockControlledRefuses", [](OrderPaths& t) { free_stock(t, 2, false); }},
    {"FreeStockWarnedAllows", [](OrderPaths& t) { free_stock(t, 3, true); }},
    {"CancelledOrderGivesItsReservationBack",
     [](OrderPaths& t) {
         const std::string keep = t.saved_order({{"A", 1}});
         const std::string order = t.saved_order({{"A", 3}, {"B", 2}});
         ASSERT_FALSE(order.empty());
         ASSERT_EQ(t.reserved("A"), 4);
         ASSERT_TRUE(db::_open_set("ZAMOW", "S"));
         std::string opis;
         ASSERT_TRUE(documents::del_dok(order, true, documents::DelDokOptions{}, opis)) << opis;
         db::_close_set("ZAMOW");
         EXPECT_EQ(t.header_of(order), nullptr);
         EXPECT_TRUE(t.held(order).empty());
         EXPECT_EQ(t.reserved("A"), 1);
         EXPECT_EQ(t.reserved("B"), 0);
         EXPECT_EQ(t.held(keep), (std::map<std::string, double>{{"A", 1}}));
         t.cards_equal_records();
     }},
    {"SalesLineShortTakesItsOneSidedSubstitute",
     [](OrderPaths& t) {
         t.set("sp_zamien", Value(2));
         t.substitute("A", "C", 0);
         EXPECT_TRUE(sales_line_keys(t, "A", 12, {kSubB, kPick}));
         EXPECT_EQ(t.line_goods(), "C");
         EXPECT_EQ(t.line_quantity(), 12);
         EXPECT_EQ(t.taken_off("C"), 12);
         EXPECT_EQ(t.taken_off("A"), 0);
         ASSERT_TRUE(t.save_line());
         EXPECT_EQ(t.on_hand("C"), 8);
         EXPECT_EQ(t.on_hand("A"), 10);
     }},
    {"OneSidedSubstituteOffersNothingBack",
     [](OrderPaths& t) {
         t.set("sp_zamien", Value(2));
         t.substitute("A", "C", 0);
         // C has no substitute: the empty window's question declined, the maximum taken.
         EXPECT_TRUE(sales_line_keys(t, "C", 30, {kSubB, {'N'}}));
         EXPECT_EQ(t.line_goods(), "C");
         EXPECT_EQ(t.line_quantity(), 20);
     }},
    {"MirroredSubstituteOffersTheGoodsBack",
     [](OrderPaths& t) {
         t.set("sp_zamien", Value(2));
         t.substitute("A", "C", 1);
         t.substitute("C", "A", 1);
         // C short: A offered and taken; A short as well: its maximum.
         EXPECT_TRUE(sales_line_keys(t, "C", 30, {kSubB, kPick, kMaxB}));
         EXPECT_EQ(t.line_goods(), "A");
         EXPECT_EQ(t.line_quantity(), 10);
         EXPECT_EQ(t.taken_off("A"), 10);
         EXPECT_EQ(t.taken_off("C"), 0);
     }},
    {"SubstituteChainThatLoopsEndsRefused",
     [](OrderPaths& t) {
         t.set("sp_zamien", Value(2));
         t.substitute("A", "C", 0);
         t.substitute("C", "A", 0);
         // A, C, A, C: each short; given up, the quantity is refused and nothing is taken off
         // either card.
         EXPECT_FALSE(
             sales_line_keys(t, "A", 50, {kSubB, kPick, kSubB, kPick, kSubB, kPick, kGiveUpB}));
         EXPECT_EQ(t.line_goods(), "C");
         EXPECT_EQ(t.taken_off("A"), 0);
         EXPECT_EQ(t.taken_off("C"), 0);
     }},
    {"PurchaseLineTakesAMirroredSubstitute",
     [](OrderPaths& t) {
         t.set("sp_zamien", Value(2));
         t.substitute("A", "C", 1);
         t.substitute("C", "A", 1);
         t.receipt_line("C");
         t.keys().type("A").key(term::K_ENTER).key(term::K_ENTER).type("5").key(term::K_CTRL_W);
         EXPECT_TRUE(goods::wpr_zam_zak());
         t.drain();
         EXPECT_EQ(t.line_goods(), "A");
         EXPECT_EQ(t.line_quantity(), 5);
     }},
    {"PurchaseLineRefusesTheGoodsOfAOneSidedSubstitute",
     [](OrderPaths& t) {
         t.set("sp_zamien", Value(2));
         t.substitute("A", "C", 0);
         t.receipt_line("C");
         // A is no substitute of C: the empty substitutes window declined, the form left.
         t.keys()
             .type("A")
             .key(term::K_ENTER)
             .key('N')
             .key(term::K_ESC)
             .key(term::K_ESC)
             .key(term::K_ESC);
         EXPECT_FALSE(goods::wpr_zam_zak());
         t.drain();
         EXPECT_EQ(t.line_goods(), "C");
         EXPECT_EQ(t.line_quantity(), 3);
     }},
};

TEST_P(Orders5Cases, Case) {
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Orders, Orders5Cases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OrderCase>& i) {
                             return std::string(i.param.name);
                         });

using Orders5InvoiceFromOrder = OrderPaths;

// An invoice made from an order, killed at each of its own steps and at each point of the
// journal's work: after the next start's recovery the invoice, the stock it took, the order's
// realisation and the reservations it gave back are wholly there or wholly absent, and every
// goods card holds what the reservation records hold.
TEST_F(Orders5InvoiceFromOrder, KilledAtEveryPointTheInvoiceAndTheOrderAgree) {
    const std::string order = saved_order({{"A", 3}, {"B", 2}});
    ASSERT_FALSE(order.empty());
    ASSERT_EQ(reserved("A"), 3);
    ASSERT_EQ(reserved("B"), 2);
    db::areas().close_all();
    int saved_runs = 0;
    zel_test::KillRounds rounds([](int n) {
        const zel_test::KillAt kill_at(n);
        stock::set_journal_point_hook(kill_at);
        sales::set_save_point_hook([kill_at](std::string_view p) { return kill_at.go_on(p); });
        orders::set_reservation_point_hook([kill_at] { kill_at(); });
    });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 150;
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        rounds.arm(n);
        return invoice_from(order, {{"A", 2}});
    };
    loop.check = [&](const zel_test::KillRun&) {
        restart();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        orders::finish_interrupted_reservations();
        EXPECT_FALSE(journal_left());
        int invoices = 0;
        db::WorkArea& n = area("naglowek");
        for (uint32_t r : live("naglowek")) {
            n.go_to(r);
            invoices += db::field_text(n, "dokument") == "Fa ";
        }
        ASSERT_LE(invoices, 1);
        const bool saved = invoices == 1;
        saved_runs += saved;
        EXPECT_EQ(live("pozycje").size(), saved ? 3u : 2u);  // the order's two lines
        EXPECT_EQ(on_hand("A"), saved ? 8 : 10);
        EXPECT_EQ(on_hand("B"), 5);
        EXPECT_EQ(status(order), saved ? 3 : 1);
        EXPECT_EQ(held(order), saved ? (std::map<std::string, double>{{"A", 0}, {"B", 0}})
                                     : (std::map<std::string, double>{{"A", 3}, {"B", 2}}));
        EXPECT_EQ(reserved("A"), saved ? 0 : 3);
        EXPECT_EQ(reserved("B"), saved ? 0 : 2);
        cards_equal_records();
        EXPECT_EQ(left_change_files(), 0);
        zel_test::expect_open_tables_agree();
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GE(points, 15);
    EXPECT_GE(changes, 10);
    EXPECT_GT(saved_runs, 2);
}

}  // namespace

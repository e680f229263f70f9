// The drug-turnover report (RAPMARKU) over a month of documents made through the program's own
// saves: the per-period issues per customer number against a sum taken straight from the
// tables, the XML message checked element by element, the drug description kept on the goods
// card, and the refusals that write nothing.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "platform/core/file_io.h"
#include "platform/core/memfile.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/locks.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_coldef.h"
#include "platform/xml/xml.h"
#include "stock/reports/drug_turnover.h"
#include "tests/stock/reports/report_fixture.h"
#include "tests/support/other_station.h"

namespace report_testing {
namespace {

namespace term = platform::term;
namespace drug = stock::drug;
using platform::alltrim;

constexpr int F10 = -9, F7 = -6;

class DrugTurnover : public PrintedReports {
  protected:
    void SetUp() override {
        PrintedReports::SetUp();
        set("pik_data", Value(make_date(2024, 3, 31)));
        set("sp_ceny", Value(false));
        set("p_query", Value(1));
        mark_kind("Pz ", {{"oper_kier", "z"}, {"magazyn", "3"}, {"vat", "0"}});
        mark_kind("Fa ", {{"oper_kier", "s"}, {"magazyn", "3"}, {"vat", "0"}});
        march();
        sale_to("     2", make_date(2024, 3, 28), {{"A", 2}});
        ASSERT_TRUE(db::_open_set("KONTRAHE | ZAKLAD", "SS"));
        customer("     1", "HURT");
        customer("     2", "APTEKA");
        customer("     3", "HURT");
        db::WorkArea& z = area("zaklad");
        for (z.go_top(); !z.eof(); z.skip(1)) {
            db::AreaGuard g(z.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(z, "regon", Value("123456785"));
            z.table().flush_record();
            db::_db_unlock(0);
        }
        out_ = dir + "/XML";
        std::filesystem::create_directories(out_);
    }
    void TearDown() override {
        db::_close_set("KONTRAHE");
        PrintedReports::TearDown();
    }
    void customer(const char* code, const char* numer) {
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value(code)},
                         {"skrot", Value(std::string("K") + alltrim(code))},
                         {"numer", Value(numer)}});
    }
    void sale_to(const char* who, Date d, const std::vector<driver_testing::Line>& ls) {
        clear_work();
        begin();
        mv::assign("_data_dok", Value(d));
        mv::assign("_kontrahent", Value(who));
        lines(ls);
        ASSERT_TRUE(save());
        state_.reset();
    }
    // The parameters an earlier run of the report left with the generator's settings.
    void kept_parameters(const std::string& numbers = "HURT|APTEKA|",
                         const std::string& kinds = "Fa |Pz |", std::string folder = "",
                         int opis_zap = 3, int opis_odt = 2) {
        if (folder.empty()) folder = out_ + "/";
        const std::string path = platform::tk::settings_path("GEN", ".MAR");
        ASSERT_FALSE(path.empty());
        std::map<std::string, Value> v = {{"R_NR_KONTR", Value(platform::padr("HURT", 25) + "|" +
                                                               platform::padr("APTEKA", 25) + "|")},
                                          {"R_DOKI", Value(kinds)},
                                          {"R_MIES1_OD", Value(make_date(2024, 3, 1))},
                                          {"R_MIES1_DO", Value(make_date(2024, 3, 10))},
                                          {"R_MIES2_OD", Value(make_date(2024, 3, 10))},
                                          {"R_MIES2_DO", Value(make_date(2024, 3, 20))},
                                          {"R_MIES3_OD", Value(make_date(2024, 3, 21))},
                                          {"R_MIES3_DO", Value(make_date(2024, 3, 31))},
                                          {"R_ODBIORCA", Value("MZ       ")},
                                          {"R_SPR_SYMB", Value("MZ-LKH    ")},
                                          {"R_SPR_DATA", Value(make_date(2024, 4, 5))},
                                          {"R_OKRES_NR", Value("1 ")},
                                          {"R_NR_K_ORG", Value("007")},
                                          {"R_KATALOG", Value(folder)},
                                          {"R_OPIS_ZAP", Value(opis_zap)},
                                          {"R_OPIS_ODT", Value(opis_odt)}};
        if (numbers != "HURT|APTEKA|") v["R_NR_KONTR"] = Value(numbers);
        ASSERT_TRUE(platform::update_memfile(path, [&](platform::MemVars& vars) {
            vars.clear();
            for (auto& [n, val] : v) vars.emplace_back(n, val);
        }));
    }
    // A field of the goods card of mat in warehouse mag (every card for a null mat).
    void card_put(const char* mat, int mag, const char* field, const Value& v) {
        db::WorkArea& sm = area("stan_mag");
        for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
            sm.go_to(r);
            if (db::field_text(sm, "filt") != "11" ||
                (mat && (alltrim(db::field_text(sm, "material")) != mat ||
                         db::field_num(sm, "magazyn") != mag)))
                continue;
            db::AreaGuard g(sm.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(sm, field, v);
            sm.table().flush_record();
            db::_db_unlock(0);
        }
    }
    size_t cards() {
        db::WorkArea& sm = area("stan_mag");
        size_t n = 0;
        for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
            sm.go_to(r);
            n += db::field_text(sm, "filt") == "11" && !sm.table().deleted();
        }
        return n;
    }
    std::string card_text(const char* mat, int mag, const char* field) {
        db::WorkArea& sm = area("stan_mag");
        for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
            sm.go_to(r);
            if (alltrim(db::field_text(sm, "material")) == mat &&
                db::field_num(sm, "magazyn") == mag && db::field_text(sm, "filt") == "11")
                return db::field_text(sm, field);
        }
        return "";
    }
    static drug::Description description(const char* common) {
        return {"Produkt", common, "tabletki", "", "30 szt.", "Wytwornia Lekow S.A.", "Polska"};
    }
    // Straight from the tables: per goods item, warehouse, period and customer number, the
    // signed quantity and value of the items of Fa (issues, counted up, at their sale price
    // after discount) and Pz (receipts, counted down, at their purchase price), each lot share
    // once.
    struct Sum {
        double ilosc = 0, wartosc = 0;
    };
    using Key = std::tuple<std::string, int, int, std::string>;
    std::map<Key, Sum> expected() {
        std::map<Key, Sum> out;
        const Date from[3] = {make_date(2024, 3, 1), make_date(2024, 3, 10),
                              make_date(2024, 3, 21)};
        const Date to[3] = {make_date(2024, 3, 10), make_date(2024, 3, 20), make_date(2024, 3, 31)};
        db::WorkArea& h = area("naglowek");
        db::WorkArea& p = area("pozycje");
        db::WorkArea& k = area("kontrahe");
        std::map<std::string, std::pair<std::string, std::string>> docs;  // odnosnik: kind, numer
        for (uint32_t i = 1; i <= h.table().record_count(); ++i) {
            h.go_to(i);
            if (h.table().deleted() || !db::field_value(&h, "aktualny").as_log()) continue;
            std::string numer;
            for (uint32_t j = 1; j <= k.table().record_count(); ++j) {
                k.go_to(j);
                if (db::field_text(k, "kontrahent") == db::field_text(h, "kontrahent"))
                    numer = alltrim(db::field_text(k, "numer"));
            }
            docs[db::field_text(h, "odnosnik")] = {db::field_text(h, "dokument"), numer};
        }
        for (uint32_t j = 1; j <= p.table().record_count(); ++j) {
            p.go_to(j);
            if (p.table().deleted()) continue;
            auto it = docs.find(db::field_text(p, "odnosnik"));
            if (it == docs.end()) continue;
            const auto& [kind, numer] = it->second;
            if (kind != "Fa " && kind != "Pz ") continue;
            const bool main = db::field_text(p, "nr_poz") != "    0";
            const double il_analit = db::field_num(p, "il_analit");
            // A main item holds its first lot share, a sub-item each further one; a main item
            // without a share counts its own quantity.
            const double q = main && il_analit == 0 ? db::field_num(p, "ilosc") : il_analit;
            const bool issue = kind == "Fa ";
            const double v =
                issue
                    ? platform::e_round(q * platform::e_round(db::field_num(p, "cena_pobon"), 2), 2)
                    : q * db::field_num(p, "cena");
            const Date d = db::field_value(&p, "data_dok").date();
            for (int m = 0; m < 3; ++m) {
                if (d < from[m] || d > to[m]) continue;
                Sum& s = out[{alltrim(db::field_text(p, "material")),
                              static_cast<int>(db::field_num(p, "magazyn")), m + 1, numer}];
                s.ilosc += issue ? q : -q;
                s.wartosc += issue ? v : -v;
            }
        }
        return out;
    }
    // The turnover work table as the run left it.
    std::map<Key, Sum> turnover() {
        std::map<Key, Sum> out;
        db::WorkArea& o = area("obroty");
        for (o.go_top(); !o.eof(); o.skip(1)) {
            Sum& s = out[{alltrim(db::field_text(o, "material")),
                          static_cast<int>(db::field_num(o, "magazyn")),
                          static_cast<int>(db::field_num(o, "miesiac")),
                          alltrim(db::field_text(o, "numer_knt"))}];
            s.ilosc += db::field_num(o, "ilosc");
            s.wartosc += db::field_num(o, "wartosc");
        }
        return out;
    }
    // The turnover records OBL_MIES makes of A in warehouse 1 in period III (21 to 31 March)
    // for the customer number APTEKA and the kinds given (the work tables gone afterwards).
    struct Turn {
        std::string numer;
        double ilosc = 0, wartosc = 0;
    };
    std::vector<Turn> period_three(const drug::KindArrays& kinds) {
        std::vector<Turn> out;
        mv::PrivateScope scope;
        scope.declare("r_doki", Value("Fa |"));
        scope.declare("r_nr_kontr", Value(platform::padr("APTEKA", 25) + "|"));
        EXPECT_TRUE(drug::zrob_b_obr(platform::fs::nazwa_procesu() + "p",
                                     platform::fs::nazwa_procesu() + "q"));
        db::WorkArea& sm = area("stan_mag");
        for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
            sm.go_to(r);
            if (db::field_text(sm, "filt") == "11" &&
                alltrim(db::field_text(sm, "material")) == "A" && db::field_num(sm, "magazyn") == 1)
                break;
        }
        db::WorkArea& p = area("pozycje");
        area("naglowek").set_order(3);
        p.set_order(3);
        area("kontrahe").set_order(1);
        EXPECT_TRUE(drug::obl_mies(3, make_date(2024, 3, 21), make_date(2024, 3, 31), kinds));
        db::WorkArea& o = area("obroty");
        for (o.go_top(); !o.eof(); o.skip(1))
            out.push_back({alltrim(db::field_text(o, "numer_knt")), db::field_num(o, "ilosc"),
                           db::field_num(o, "wartosc")});
        db::_close_only("towary");
        db::_close_only("obroty");
        area("naglowek").set_order(0);
        p.set_order(0);
        return out;
    }
    std::string out_;
};

// The periods' issues per customer number agree with the documents: a sale counts up, a
// purchase down, an item on the boundary day of two periods in both, a document of a kind not
// chosen (the internal issue, the move) not at all; the XML message carries the figures.
TEST_F(DrugTurnover, PeriodQuantitiesAgreeWithTheDocumentsAndReachTheMessage) {
    card_put(nullptr, 0, "opis", Value(drug::stored_description(description("Lek"))));
    kept_parameters();
    std::map<Key, Sum> got;
    // The run, then the file name proposed, the success message.
    keys().key(F10);
    keys().key(term::K_ENTER);
    keys().action([&] { got = turnover(); });
    keys().key(term::K_ENTER);
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    EXPECT_TRUE(drug::rapmarku());
    EXPECT_EQ(keys().pending(), 0u);
    const std::map<Key, Sum> want = expected();
    ASSERT_FALSE(want.empty());
    for (const auto& [key, s] : want) {
        auto it = got.find(key);
        ASSERT_NE(it, got.end()) << std::get<0>(key) << std::get<1>(key) << " " << std::get<2>(key)
                                 << std::get<3>(key);
        EXPECT_NEAR(it->second.ilosc, s.ilosc, 1e-9) << std::get<0>(key) << std::get<2>(key);
        EXPECT_NEAR(it->second.wartosc, s.wartosc, 0.005) << std::get<0>(key) << std::get<2>(key);
    }
    // Nothing else: the internal issue and the move are of kinds not chosen.
    for (const auto& [key, s] : got)
        if (!want.count(key)) {
            EXPECT_EQ(s.ilosc, 0) << std::get<0>(key) << std::get<2>(key);
        }
    // The sale of 10 March (two lot shares, 4 and 3) lies in periods I and II; the purchase of
    // 5 March in period I.
    auto q = [&](int period, const char* numer) { return got[Key{"A", 1, period, numer}].ilosc; };
    EXPECT_DOUBLE_EQ(q(2, "HURT"), 7);
    EXPECT_DOUBLE_EQ(q(1, "HURT"), 7 - 10);
    EXPECT_DOUBLE_EQ(q(3, "APTEKA"), 2);
    // The work tables are gone with the run.
    EXPECT_FALSE(db::_test_open("towary"));
    EXPECT_FALSE(db::_test_open("obroty"));
    ASSERT_TRUE(platform::fs::file(out_ + "/m2024_1.xml"));
}

// A purchase of 1 500 000 of A from HURT on 5 March: period I's sum of A for HURT is 7 - 10 -
// 1 500 000 = -1 500 003, held whole, and the run goes on to its message.
TEST_F(DrugTurnover, APeriodsSumPastAMillionIsHeldWhole) {
    purchase(make_date(2024, 3, 5), {{"A", 1500000, 1}});
    card_put(nullptr, 0, "opis", Value(drug::stored_description(description("Lek"))));
    kept_parameters();
    std::map<Key, Sum> got;
    keys().key(F10);
    keys().key(term::K_ENTER);
    keys().action([&] { got = turnover(); });
    keys().key(term::K_ENTER);
    keys().pause().key(term::K_ESC);
    EXPECT_TRUE(drug::rapmarku());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_DOUBLE_EQ((got[Key{"A", 1, 1, "HURT"}].ilosc), -1500003);
    EXPECT_DOUBLE_EQ((got[Key{"A", 1, 2, "HURT"}].ilosc), 7);
    EXPECT_TRUE(platform::fs::file(out_ + "/m2024_1.xml"));
}

// The message tree element by element: the header nodes with the parameters and the branch,
// one Towary per goods card, a card with a barcode as LekKatalog, one without as LekNazwa with
// its description, three Miesiac each, and a Wydanie per customer number with turnover, in
// the order of the numbers.
TEST_F(DrugTurnover, MessageTreeElementByElement) {
    // Every card but A's in warehouse 1 has a barcode.
    card_put(nullptr, 0, "kodpaskowy", Value("5909990000001"));
    card_put("A", 1, "kodpaskowy", Value(""));
    card_put("A", 1, "opis", Value(drug::stored_description(description("Paracetamol"))));
    sale_to("     1", make_date(2024, 3, 27), {{"A", 1}});
    kept_parameters();
    keys().key(F10).key(term::K_ENTER).key(term::K_ENTER);
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    EXPECT_TRUE(drug::rapmarku());
    EXPECT_EQ(keys().pending(), 0u);
    std::string error;
    auto doc = platform::xml::Document::load_file(out_ + "/m2024_1.xml", &error);
    ASSERT_TRUE(doc) << error;
    const platform::xml::Node root = doc->root();
    ASSERT_EQ(root.name(), "Komunikat");
    std::vector<std::string> top;
    for (const auto& n : root.children()) top.push_back(n.name());
    EXPECT_EQ(top, (std::vector<std::string>{"KomunikatTyp", "KomunikatWersja", "Producent",
                                             "Nadawca", "Odbiorca", "Sprawozdanie"}));
    EXPECT_EQ(root.child_text("KomunikatTyp"), "LKH");
    EXPECT_EQ(root.child_text("KomunikatWersja"), "1.00");
    EXPECT_EQ(root.child_text("Producent/ProducentNazwa"), drug::producer_name());
    EXPECT_FALSE(root.child_text("Producent/ProducentWersja").value_or("").empty());
    EXPECT_TRUE(root.child("Producent/ProducentEadres"));
    EXPECT_EQ(root.child_text("Nadawca/NadawcaTyp"), "0");
    // The branch's statistical number as stored (its field is wider than the number).
    EXPECT_EQ(platform::rtrim(root.child_text("Nadawca/NadawcaSymbol").value_or("")), "123456785");
    EXPECT_EQ(root.child_text("Odbiorca/OdbiorcaTyp"), "0");
    EXPECT_EQ(root.child_text("Odbiorca/OdbiorcaSymbol"), "MZ       ");
    const platform::xml::Node s = root.child("Sprawozdanie");
    EXPECT_EQ(s.child_text("SprawSymbol"), "MZ-LKH");
    EXPECT_EQ(s.child_text("SprawData"), "2024-04-05");
    EXPECT_EQ(s.child_text("Okres/OkresTyp"), "K");
    EXPECT_EQ(s.child_text("Okres/OkresRok"), "2024");
    EXPECT_EQ(s.child_text("Okres/OkresNr"), "1");
    EXPECT_EQ(s.child_text("Okres/OkresDataOd"), "2024-03-01");
    EXPECT_EQ(s.child_text("Okres/OkresDataDo"), "2024-03-31");
    EXPECT_EQ(s.child_text("KomorkaOrg/OrgRegon"), "123456785");
    EXPECT_EQ(s.child_text("KomorkaOrg/OrgNr"), "007");
    const auto goods = s.children("Towary");
    ASSERT_EQ(goods.size(), cards());
    int with_code = 0;
    for (const auto& t : goods) {
        const auto inner = t.children();
        ASSERT_EQ(inner.size(), 1u);
        const platform::xml::Node lek = inner[0];
        std::vector<std::string> names;
        for (const auto& n : lek.children()) names.push_back(n.name());
        if (lek.name() == "LekKatalog") {
            ++with_code;
            EXPECT_EQ(names, (std::vector<std::string>{"LekKatalog", "LekKod", "Miesiac", "Miesiac",
                                                       "Miesiac"}));
            EXPECT_EQ(lek.child_text("LekKatalog"), "0");
            EXPECT_EQ(lek.child_text("LekKod"), "5909990000001");
            continue;
        }
        ASSERT_EQ(lek.name(), "LekNazwa");
        EXPECT_EQ(names, (std::vector<std::string>{"NazwaPowszechna", "NazwaProduktu", "Postac",
                                                   "Dawka", "Opakowanie", "Podmiot", "Kraj",
                                                   "Miesiac", "Miesiac", "Miesiac"}));
        EXPECT_EQ(lek.child_text("NazwaPowszechna"), "Paracetamol");
        EXPECT_EQ(lek.child_text("NazwaProduktu"), "Produkt");
        EXPECT_EQ(lek.child_text("Postac"), "tabletki");
        EXPECT_EQ(lek.child_text("Dawka"), "");
        EXPECT_EQ(lek.child_text("Opakowanie"), "30 szt.");
        EXPECT_EQ(lek.child_text("Podmiot"), "Wytwornia Lekow S.A.");
        EXPECT_EQ(lek.child_text("Kraj"), "Polska");
        const auto months = lek.children("Miesiac");
        const std::map<Key, Sum> want = expected();
        for (int m = 1; m <= 3; ++m) {
            const auto& month = months[static_cast<size_t>(m - 1)];
            EXPECT_EQ(month.children()[0].name(), "LekMiesiac");
            EXPECT_EQ(month.child_text("LekMiesiac"), std::to_string(m));
            std::vector<std::string> numbers;
            for (const auto& w : month.children("Wydanie")) {
                std::vector<std::string> wn;
                for (const auto& n : w.children()) wn.push_back(n.name());
                EXPECT_EQ(wn, (std::vector<std::string>{"TypOdbiorcy", "Ilosc", "Wartosc"}));
                const std::string numer = w.child_text("TypOdbiorcy").value_or("");
                numbers.push_back(numer);
                auto it = want.find({"A", 1, m, numer});
                ASSERT_NE(it, want.end()) << m << numer;
                EXPECT_NEAR(platform::read_number(w.child_text("Ilosc").value_or("0")),
                            it->second.ilosc, 1e-9);
                EXPECT_NEAR(platform::read_number(w.child_text("Wartosc").value_or("0")),
                            it->second.wartosc, 0.005);
            }
            // Period III: both numbers in collation order (the wholesaler's sale came first);
            // period I: the wholesaler alone.
            if (m == 3) {
                EXPECT_EQ(numbers, (std::vector<std::string>{"APTEKA", "HURT"}));
            } else if (m == 1) {
                EXPECT_EQ(numbers, (std::vector<std::string>{"HURT"}));
            }
        }
    }
    EXPECT_EQ(with_code, static_cast<int>(cards()) - 1);
}

// A goods item without a barcode whose card holds no description opens the window even when
// descriptions are taken without editing; confirmed, it is stored on the card (storing set to
// automatic) as the 282-character text, and the next run takes it without the window.
TEST_F(DrugTurnover, DescriptionIsEditedStoredAndTakenBack) {
    card_put(nullptr, 0, "kodpaskowy", Value("5909990000001"));
    card_put("A", 1, "kodpaskowy", Value(""));
    card_put("A", 1, "opis", Value("notatki o towarze"));
    // The card's change marks, as an exchange of the suite's other modules left them.
    card_put("A", 1, "imp_status", Value(0));
    card_put("A", 1, "stat_kwar", Value("K"));
    kept_parameters();
    bool window = false;
    keys().key(F10);
    uint64_t forced_at_window = 0, forced_at_message = 0;
    bool told = false;
    keys().action([&] {
        window = platform::term::screen_text().find("Dodatkowe dane towaru dla potrzeb raportu") !=
                 std::string::npos;
        forced_at_window = platform::fileio::syncs_done();
    });
    // Common name, product name (over the notes cut from its place), form, dose, package,
    // entity, country; Ctrl+W.
    keys().type("Ibuprofen").key(term::K_ENTER).key(term::K_CTRL_Y).type("Ibum").key(term::K_ENTER);
    keys().type("kapsulki").key(term::K_ENTER).type("200 mg").key(term::K_ENTER);
    keys().type("10 szt.").key(term::K_ENTER).type("Hasco").key(term::K_ENTER);
    keys().type("Polska").key(term::K_CTRL_W);
    // "zostal` zapamie`tany", told once the card is on disk.
    keys().action([&] {
        told = platform::term::screen_text().find("zapami") != std::string::npos;
        forced_at_message = platform::fileio::syncs_done();
    });
    keys().key(term::K_ENTER);
    keys().key(term::K_ENTER).key(term::K_ENTER);  // file name, success
    keys().pause().key(term::K_ESC);               // the generator's screen, back after the run
    EXPECT_TRUE(drug::rapmarku());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(window);
    EXPECT_TRUE(told);
    EXPECT_GT(forced_at_message, forced_at_window);
    const std::string opis = card_text("A", 1, "opis");
    ASSERT_EQ(opis.size(), 282u);
    const drug::Description d = drug::restore_description(opis);
    EXPECT_EQ(alltrim(d[1]), "Ibuprofen");
    EXPECT_EQ(alltrim(d[0]), "Ibum");
    EXPECT_EQ(alltrim(d[3]), "200 mg");
    EXPECT_EQ(alltrim(d[6]), "Polska");
    EXPECT_EQ(opis.substr(40, 2), "\r\n");
    // The stored description is a change of the card: marked changed for the suite's other
    // modules (imp_status 1, as every card change), the exchange mark emptied.
    db::WorkArea& sm = area("stan_mag");
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        if (alltrim(db::field_text(sm, "material")) != "A" || db::field_num(sm, "magazyn") != 1 ||
            db::field_text(sm, "filt") != "11")
            continue;
        EXPECT_EQ(db::field_num(sm, "imp_status"), 1);
        EXPECT_EQ(alltrim(db::field_text(sm, "stat_kwar")), "");
    }
    // Again: no window, the stored description in the message.
    std::filesystem::remove(out_ + "/m2024_1.xml");
    keys().key(F10).key(term::K_ENTER).key(term::K_ENTER);
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    EXPECT_TRUE(drug::rapmarku());
    EXPECT_EQ(keys().pending(), 0u);
    auto doc = platform::xml::Document::load_file(out_ + "/m2024_1.xml");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root().child_text("Sprawozdanie/Towary/LekNazwa/NazwaPowszechna"), "Ibuprofen");
    EXPECT_EQ(doc->root().child_text("Sprawozdanie/Towary/LekNazwa/Dawka"), "200 mg");
}

// The completeness check names the first missing required piece; the dose and the product
// name may stay empty. The restored pieces come from their fixed places.
TEST(DrugDescription, CheckAndStoredForm) {
    drug::Description d = {"", "Nazwa", "forma", "", "opak", "podmiot", "PL"};
    EXPECT_TRUE(drug::description_complete(d));
    const std::string s = drug::stored_description(d);
    EXPECT_EQ(s.size(), 282u);
    EXPECT_EQ(s.substr(42, 5), "Nazwa");
    EXPECT_EQ(s.substr(242, 2), "PL");
    EXPECT_EQ(drug::restore_description(s),
              (drug::Description{platform::padr("", 40), platform::padr("Nazwa", 40),
                                 platform::padr("forma", 30), platform::padr("", 20),
                                 platform::padr("opak", 30), platform::padr("podmiot", 70),
                                 platform::padr("PL", 40)}));
    const drug::Description empty = drug::restore_description("");
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(alltrim(empty[i]), "");
    d[6] = "";
    EXPECT_FALSE(drug::description_complete(d));
}

// Refusals: with no customer number chosen the run does not start, and nothing is written.
TEST_F(DrugTurnover, MissingParametersRefuseTheRunAndWriteNothing) {
    kept_parameters("");
    bool said = false;
    keys().key(F10);
    keys().action(
        [&] { said = platform::term::screen_text().find("Nie wybrano") != std::string::npos; });
    keys().key(term::K_ENTER);
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    EXPECT_TRUE(drug::rapmarku());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(said);
    EXPECT_TRUE(std::filesystem::is_empty(out_));
}

// The parameter checks in their order, each with its own message.
TEST_F(DrugTurnover, ParameterChecksInOrder) {
    mv::PrivateScope scope;
    drug::Params p;
    p[0] = Value("HURT|");
    p[1] = Value("Fa |");
    const Date d1 = make_date(2024, 3, 1), d31 = make_date(2024, 3, 31),
               a30 = make_date(2024, 4, 30);
    struct Case {
        Date dates[6];
        const char* message;
    };
    const Case cases[] = {
        {{d1, d31, d31, a30, a30, a30}, nullptr},  // shared boundary days pass
        {{d31, d1, d31, a30, a30, a30}, "Okres (miesi"},
        {{d1, d31, make_date(2024, 3, 30), a30, a30, a30}, "pierwszego okresu"},
        {{d1, d31, d31, a30, make_date(2024, 4, 29), a30}, "drugiego okresu"},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 6; ++i) p[static_cast<size_t>(2 + i)] = Value(c.dates[i]);
        p[8] = Value("MZ");
        p[9] = Value("S");
        p[10] = Value(d31);
        p[11] = Value("1");
        p[12] = Value("001");
        bool said = c.message == nullptr;
        if (c.message) {
            keys().action(
                [&] { said = platform::term::screen_text().find(c.message) != std::string::npos; });
            keys().key(term::K_ENTER);
        }
        EXPECT_EQ(drug::ok_dane(p), c.message == nullptr) << (c.message ? c.message : "");
        EXPECT_TRUE(said) << c.message;
    }
    p[12] = Value("   ");
    keys().key(term::K_ENTER);
    EXPECT_FALSE(drug::ok_dane(p));
    EXPECT_EQ(keys().pending(), 0u);
}

// The proposed file name: the year of the first period and the period number.
TEST_F(DrugTurnover, ProposedFileName) {
    mv::PrivateScope scope;
    scope.declare("r_mies1_od", Value(make_date(2024, 1, 1)));
    scope.declare("r_okres_nr", Value("12"));
    EXPECT_EQ(drug::proposed_file_name(), "m2024_12.xml");
    mv::assign("r_okres_nr", Value("3 "));
    EXPECT_EQ(drug::proposed_file_name(), "m2024_3.xml ");
}

// The file name entered stays a name inside the target folder: no folder part, no wildcard; a
// blank name is refused with its message.
TEST_F(DrugTurnover, FileNameCheck) {
    EXPECT_TRUE(drug::ok_plik("m2024_1.xml "));
    for (const char* bad : {"..\\x.xml", "../x.xml", "a/b.xml", "c:x.xml", "*.xml", "..", "a\tb"})
        EXPECT_FALSE(drug::ok_plik(bad)) << bad;
    keys().key(term::K_ENTER);
    EXPECT_FALSE(drug::ok_plik("            "));
    EXPECT_EQ(keys().pending(), 0u);
}

// The customer numbers of the enterprise, each once, in the order of KONTRAHE; the kinds
// offered are the sale and purchase kinds with a stock effect.
TEST_F(DrugTurnover, OptionLists) {
    area("kontrahe").set_order(1);
    std::vector<std::string> numbers;
    ASSERT_TRUE(drug::daj_nr_knt(numbers));
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(alltrim(numbers[0]), "HURT");
    EXPECT_EQ(alltrim(numbers[1]), "APTEKA");
    std::vector<std::string> symbols, texts;
    ASSERT_TRUE(drug::daj_tab_dok(symbols, texts));
    auto has = [&](const char* s) {
        return std::find(symbols.begin(), symbols.end(), s) != symbols.end();
    };
    EXPECT_TRUE(has("Fa "));
    EXPECT_TRUE(has("Pz "));
    EXPECT_FALSE(has("Ww "));
    ASSERT_EQ(symbols.size(), texts.size());
}

// The parameter screen: Esc leaves every parameter as it was; Ctrl+W with the checks passed
// stores the folder trimmed and ended with a backslash.
TEST_F(DrugTurnover, ParameterScreenEscKeepsAndCtrlWStores) {
    area("kontrahe").set_order(1);
    drug::Params p;
    p[0] = Value(platform::padr("HURT", 25) + "|");
    p[1] = Value("Fa |");
    const Date d1 = make_date(2024, 3, 1), d31 = make_date(2024, 3, 31);
    for (size_t i = 2; i < 8; ++i) p[i] = Value(i % 2 == 0 ? d1 : d31);
    for (size_t i = 4; i < 8; ++i) p[i] = Value(d31);
    p[8] = Value("MZ");
    p[9] = Value("LKH");
    p[10] = Value(d31);
    p[11] = Value("1");
    p[12] = Value("007");
    p[13] = Value("  " + out_ + "  ");
    p[14] = Value(2);
    p[15] = Value(1);
    const drug::Params before = p;
    keys().key(term::K_ESC);
    EXPECT_TRUE(drug::par_dod(p));
    for (size_t i = 0; i < p.size(); ++i)
        EXPECT_TRUE(p[i].exact_equal(before[i])) << drug::kParamNames[i];
    keys().key(term::K_CTRL_W);
    EXPECT_TRUE(drug::par_dod(p));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(p[13].as_str(), out_ + "\\");
    EXPECT_EQ(p[12].as_str(), "007");
    EXPECT_EQ(p[14].as_num(), 2);
}

// A branch without goods cards: the generator says so and nothing is written; the work tables
// are gone.
TEST_F(DrugTurnover, NoGoodsWritesNothing) {
    db::WorkArea& sm = area("stan_mag");
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        db::AreaGuard g(sm.number());
        ASSERT_TRUE(db::_rec_lock());
        sm.delete_record();
        sm.table().flush_record();
        db::_db_unlock(0);
    }
    kept_parameters();
    keys().key(term::K_ENTER);  // "Brak danych !"
    EXPECT_TRUE(drug::rapmarku());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(out_));
    EXPECT_FALSE(db::_test_open("towary"));
}

// One period of the purchase of 5 March (goods A, warehouse 1, 10 pieces at 2.50, customer
// number HURT) as a kind of the given sign and class: the quantity and value that reach the
// turnover record by the rules of both registers, a purchase correction's old price and a
// header marked czy_nic included.
TEST_F(DrugTurnover, APeriodCountsAPurchaseByTheRulesOfTheRegister) {
    struct Case {
        bool sp_ceny;
        double card_cena;  // the goods card's price (the register without price history)
        int type;          // the kind's class
        double old_cw;
        bool czy_nic;
        double ilosc, wartosc;              // the turnover record of period 1 and HURT
        double il_analit = 10, cena = 2.5;  // the item's lot share and price
        double te = 1;                      // the kind's sign
        // The item's quantity, the quantity before a sale's correction and its sale price.
        double line_ilosc = 10, old_iloscp = 0, cena_pobon = 0;
    };
    const Case cases[] = {
        // With price history: a receipt counts its lot share down at the lot's price.
        {false, 0, 0, 0, false, -10, -25},
        // A purchase correction changes the value only, by 10 x 2.50 - 10 x 2.00.
        {false, 0, 7, 2, false, 0, -5},
        {false, 0, 7, 2, true, 0, -5},
        // Each product rounded before the difference: 0.333 x 2.50 = 0.8325 gives 0.83 and
        // 0.333 x 2.00 = 0.666 gives 0.67, a difference of 0.16 (not 0.333 x 0.50 = 0.1665,
        // 0.17).
        {false, 0, 7, 2, false, 0, -0.16, 0.333},
        // A header marked czy_nic counts with sign 0.
        {false, 0, 0, 0, true, 0, 0},
        // Without price history: priced as the card, at the item's price rounded.
        {true, 2.5, 0, 0, false, -10, -25},
        {true, 2.5, 0, 0, true, 0, 0},
        // A correction that kept its price adds nothing.
        {true, 2.5, 7, 2.5, false, 0, 0},
        {true, 2.5, 7, 2, false, -10, -25},
        // The card of the old price gives the corrected quantity back, sign or no sign.
        {true, 2, 7, 2, false, 10, 25},
        {true, 2, 7, 2, true, 10, 25},
        // A card of a third price is not this item's.
        {true, 3, 7, 2, false, 0, 0},
        // A value correction of a sale (sign 0, class 10): its line keeps the corrected
        // quantity of 10 with no lot share, and moves no goods.
        {false, 0, 10, 25, false, 0, 0, 0, 0, 0},
        // Without price history a sale's correction counts what it takes back: 5 at 10.00
        // (50.00) corrected to 3 (30.00) takes back 2 and 20.00; corrected in value to 9.00
        // (45.00) no piece and 5.00.
        {true, 2.5, 10, 50, false, -2, -20, 0, 2.5, 0, 3, 5, 10},
        {true, 2.5, 10, 50, false, 0, -5, 0, 2.5, 0, 5, 5, 9},
    };
    db::WorkArea& p = area("pozycje");
    db::WorkArea& h = area("naglowek");
    auto put = [](db::WorkArea& w, const char* field, const Value& v) {
        db::AreaGuard g(w.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(w, field, v);
        w.table().flush_record();
        db::_db_unlock(0);
    };
    uint32_t item = 0;
    for (uint32_t r = 1; r <= p.table().record_count() && !item; ++r) {
        p.go_to(r);
        if (alltrim(db::field_text(p, "material")) == "A" &&
            db::field_value(&p, "data_dok").date() == make_date(2024, 3, 5))
            item = r;
    }
    ASSERT_NE(item, 0u);
    const std::string odnosnik = db::field_text(p, "odnosnik");
    ASSERT_EQ(db::field_num(p, "ilosc"), 10);
    ASSERT_EQ(db::field_num(p, "il_analit"), 10);
    ASSERT_EQ(db::field_num(p, "cena"), 2.5);
    uint32_t header = 0;
    for (uint32_t r = 1; r <= h.table().record_count() && !header; ++r) {
        h.go_to(r);
        if (db::field_text(h, "odnosnik") == odnosnik) header = r;
    }
    ASSERT_NE(header, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "sp_ceny " << c.sp_ceny << " card " << c.card_cena << " type " << c.type
                     << " old_cw " << c.old_cw << " czy_nic " << c.czy_nic);
        mv::PrivateScope scope;
        scope.declare("r_doki", Value("Pz |"));
        scope.declare("r_nr_kontr", Value(platform::padr("HURT", 25) + "|"));
        set("sp_ceny", Value(c.sp_ceny));
        p.go_to(item);
        put(p, "old_cw", Value(c.old_cw));
        put(p, "il_analit", Value(c.il_analit));
        put(p, "cena", Value(c.cena));
        put(p, "ilosc", Value(c.line_ilosc));
        put(p, "old_iloscp", Value(c.old_iloscp));
        if (c.cena_pobon != 0) put(p, "cena_pobon", Value(c.cena_pobon));
        ASSERT_DOUBLE_EQ(db::field_num(p, "il_analit"), c.il_analit);
        h.go_to(header);
        put(h, "czy_nic", Value(c.czy_nic));
        card_put("A", 1, "cena", Value(c.card_cena));
        ASSERT_TRUE(drug::zrob_b_obr(platform::fs::nazwa_procesu() + "p",
                                     platform::fs::nazwa_procesu() + "q"));
        db::WorkArea& sm = area("stan_mag");
        for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
            sm.go_to(r);
            if (db::field_text(sm, "filt") == "11" &&
                alltrim(db::field_text(sm, "material")) == "A" && db::field_num(sm, "magazyn") == 1)
                break;
        }
        h.set_order(3);
        p.set_order(3);
        area("kontrahe").set_order(1);
        const drug::KindArrays kinds{{"Pz "}, {c.te}, {c.type}};
        EXPECT_TRUE(drug::obl_mies(1, make_date(2024, 3, 1), make_date(2024, 3, 10), kinds));
        db::WorkArea& o = area("obroty");
        int records = 0;
        for (o.go_top(); !o.eof(); o.skip(1)) {
            ++records;
            EXPECT_EQ(alltrim(db::field_text(o, "material")), "A");
            EXPECT_EQ(db::field_num(o, "miesiac"), 1);
            EXPECT_EQ(alltrim(db::field_text(o, "numer_knt")), "HURT");
            EXPECT_NEAR(db::field_num(o, "ilosc"), c.ilosc, 1e-9);
            EXPECT_NEAR(db::field_num(o, "wartosc"), c.wartosc, 1e-9);
        }
        // Counted, even with nothing to add: its record is there.
        EXPECT_EQ(records, 1);
        db::_close_only("towary");
        db::_close_only("obroty");
        h.set_order(0);
        p.set_order(0);
    }
}

// Without price history a sale and its corrections as the sales editor saves them: the card QE
// at 4.00 sells 5 at 10.00 (50.00) to HURT, the sale is corrected to 3 (30.00), then that
// correction in price to 9.00 (27.00). The first correction takes back 2 pieces and 20.00, the
// second no piece and 3.00: HURT's period holds 3 pieces worth 27.00.
TEST_F(DrugTurnover, ASaleAndItsCorrectionsSavedByTheEditorCountWhatTheyTakeBack) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kv ")},
                     {"nazwa_dok", Value("Korekta")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"rodz_ewid", Value("FV")},
                     {"vat", Value("1")}});
    set("sp_ceny", Value(true));
    // The folder's branch keeps lots of price history beside this card without them.
    ledger_skip_.push_back("lots");
    card("QE", 1, 4, 10, {{"vat_symbol", Value("S")}});
    clear_work();
    begin();
    mv::assign("_data_dok", Value(make_date(2024, 3, 6)));
    mv::assign("_kontrahent", Value("     1"));
    lines({{"QE", 5, 10.0}});
    db::put_field(work_line("QE"), "cena", Value(4.0));  // the card the line is sold from
    ASSERT_TRUE(save());
    state_.reset();
    correct_last("Kv ", 7, "QE", "ilosc", 3);
    if (HasFatalFailure()) return;
    correct_last("Kv ", 8, "QE", "cena_sp", 9);
    if (HasFatalFailure()) return;
    mv::PrivateScope scope;
    scope.declare("r_doki", Value("Fa |Kv |"));
    scope.declare("r_nr_kontr", Value(platform::padr("HURT", 25) + "|"));
    ASSERT_TRUE(
        drug::zrob_b_obr(platform::fs::nazwa_procesu() + "p", platform::fs::nazwa_procesu() + "q"));
    db::WorkArea& sm = area("stan_mag");
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        if (alltrim(db::field_text(sm, "material")) == "QE") break;
    }
    area("naglowek").set_order(3);
    area("pozycje").set_order(3);
    area("kontrahe").set_order(1);
    const drug::KindArrays kinds{{"Fa ", "Kv "}, {-1, 0}, {0, 10}};
    EXPECT_TRUE(drug::obl_mies(1, make_date(2024, 3, 1), make_date(2024, 3, 10), kinds));
    double ilosc = 0, wartosc = 0;
    db::WorkArea& o = area("obroty");
    for (o.go_top(); !o.eof(); o.skip(1)) {
        if (alltrim(db::field_text(o, "material")) != "QE") continue;
        EXPECT_EQ(alltrim(db::field_text(o, "numer_knt")), "HURT");
        ilosc += db::field_num(o, "ilosc");
        wartosc += db::field_num(o, "wartosc");
    }
    EXPECT_NEAR(ilosc, 3, 1e-9);
    EXPECT_NEAR(wartosc, 27, 1e-9);
    db::_close_only("towary");
    db::_close_only("obroty");
    area("naglowek").set_order(0);
    area("pozycje").set_order(0);
}

// A document item whose customer is gone stops the period, whatever its kind.
TEST_F(DrugTurnover, AnItemWithoutItsCustomerStopsThePeriod) {
    mv::PrivateScope scope;
    scope.declare("r_doki", Value("Pz |"));
    scope.declare("r_nr_kontr", Value(platform::padr("HURT", 25) + "|"));
    ASSERT_TRUE(
        drug::zrob_b_obr(platform::fs::nazwa_procesu() + "p", platform::fs::nazwa_procesu() + "q"));
    db::WorkArea& k = area("kontrahe");
    for (uint32_t r = 1; r <= k.table().record_count(); ++r) {
        k.go_to(r);
        if (db::field_text(k, "kontrahent") != "     1") continue;
        db::AreaGuard g(k.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(k, "kontrahent", Value("     9"));
        k.table().flush_record();
        db::_db_unlock(0);
    }
    db::WorkArea& sm = area("stan_mag");
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        if (db::field_text(sm, "filt") == "11" && alltrim(db::field_text(sm, "material")) == "A" &&
            db::field_num(sm, "magazyn") == 1)
            break;
    }
    area("naglowek").set_order(3);
    area("pozycje").set_order(3);
    k.set_order(1);
    // Period 2 holds only the sale of 10 March, of a kind not chosen.
    const drug::KindArrays kinds{{"Pz "}, {1}, {0}};
    EXPECT_FALSE(drug::obl_mies(2, make_date(2024, 3, 10), make_date(2024, 3, 19), kinds));
    EXPECT_EQ(area("obroty").table().record_count(), 0u);
    db::_close_only("towary");
    db::_close_only("obroty");
    area("naglowek").set_order(0);
    area("pozycje").set_order(0);
}

// The sale of 28 March (goods A, warehouse 1, one lot share of 2 at 2.50, customer number
// APTEKA) counted as a kind of each sign and class: valued at its net sale value where the
// kind is an issue, a return of sign 1 or an invoice correction of sign 0, else at the lot's
// purchase price.
TEST_F(DrugTurnover, APeriodValuesAnItemAtItsSaleOrItsPurchasePrice) {
    db::WorkArea& p = area("pozycje");
    double net = -1;
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (alltrim(db::field_text(p, "material")) == "A" &&
            db::field_value(&p, "data_dok").date() == make_date(2024, 3, 28)) {
            ASSERT_EQ(db::field_num(p, "il_analit"), 2);
            ASSERT_EQ(db::field_num(p, "cena"), 2.5);
            net = platform::e_round(2 * platform::e_round(db::field_num(p, "cena_pobon"), 2), 2);
        }
    }
    ASSERT_GT(net, 0);
    ASSERT_NE(net, 5);
    struct Case {
        double te;
        int type;
        double ilosc, wartosc;
    };
    const Case cases[] = {
        {-1, 0, 2, net},    // an issue
        {-1, 9, 2, 5},      // a return of sign -1: at the purchase price
        {1, 9, -2, -net},   // a return of sign 1
        {0, 10, -2, -net},  // an invoice correction of sign 0 counts as 1
        {1, 0, -2, -5},     // a receipt
        {-1, 10, 2, net},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "te " << c.te << " type " << c.type);
        const std::vector<Turn> got = period_three(drug::KindArrays{{"Fa "}, {c.te}, {c.type}});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].numer, "APTEKA");
        EXPECT_NEAR(got[0].ilosc, c.ilosc, 1e-9);
        EXPECT_NEAR(got[0].wartosc, c.wartosc, 1e-9);
    }
}

// A price correction (kind type 7) of 0.25 from 0.01 to 0.02 is valued at each value rounded
// first: 0.25 * 0.02 = 0.005 is 0.01, 0.25 * 0.01 = 0.0025 is 0.00, so the period's value is
// -(0.01 - 0.00) = -0.01 (the difference unrounded, 0.0025, would be 0.00).
TEST_F(DrugTurnover, APriceCorrectionIsValuedAtItsRoundedValues) {
    db::WorkArea& p = area("pozycje");
    uint32_t item = 0;
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (alltrim(db::field_text(p, "material")) == "A" &&
            db::field_value(&p, "data_dok").date() == make_date(2024, 3, 28))
            item = r;
    }
    ASSERT_GT(item, 0u);
    p.go_to(item);
    {
        db::AreaGuard g(p.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "il_analit", Value(0.25));
        db::put_field(p, "cena", Value(0.02));
        db::put_field(p, "old_cw", Value(0.01));
        p.table().flush_record();
        db::_db_unlock(0);
    }
    const std::vector<Turn> got = period_three(drug::KindArrays{{"Fa "}, {-1}, {7}});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].ilosc, 0, 1e-9);
    EXPECT_NEAR(got[0].wartosc, -0.01, 1e-9);
}

// In the register without price history a receipt's item is valued at its quantity times its
// price rounded to grosze, item by item: two items of 0.25 at 0.02 (0.005 each) are 0.01 each,
// -0.02 for the period (their unrounded sum, 0.01, would be less).
TEST_F(DrugTurnover, AnItemOfTheCardRegisterIsValuedRoundedItemByItem) {
    set("sp_ceny", Value(true));
    db::WorkArea& p = area("pozycje");
    uint32_t item = 0;
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (alltrim(db::field_text(p, "material")) == "A" &&
            db::field_value(&p, "data_dok").date() == make_date(2024, 3, 28))
            item = r;
    }
    ASSERT_GT(item, 0u);
    p.go_to(item);
    Value copy;
    {
        db::AreaGuard g(p.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "ilosc", Value(0.25));
        db::put_field(p, "cena", Value(0.02));
        p.table().flush_record();
        copy = db::read_rekord();
        db::_db_unlock(0);
        ASSERT_TRUE(db::_appe_blan());
        db::write_rekord(copy);
        p.table().flush_record();
        db::_db_unlock(0);
    }
    // A's card at the items' price.
    db::WorkArea& sm = area("stan_mag");
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        if (db::field_text(sm, "filt") == "11" && alltrim(db::field_text(sm, "material")) == "A" &&
            db::field_num(sm, "magazyn") == 1)
            break;
    }
    {
        db::AreaGuard g(sm.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(sm, "cena", Value(0.02));
        sm.table().flush_record();
        db::_db_unlock(0);
    }
    const std::vector<Turn> got = period_three(drug::KindArrays{{"Fa "}, {1}, {0}});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].ilosc, -0.5, 1e-9);
    EXPECT_NEAR(got[0].wartosc, -0.02, 1e-9);
}

// In the register without price history a receipt's item priced as its card is valued at its
// quantity times its price rounded to grosze before it joins the period's sum. The turnover
// record keeps two decimals, so the item's own rounding shows only where the sum has grown past
// fifteen digits: the purchase of 5 March (A, warehouse 1, HURT) held as 2 000 100 at 499.99
// (1 000 029 999.00) and a second item of 0.00001 at 499.99 (0.0049999, 0.00) give period I of
// A for HURT -2 000 100.00001 and -1 000 029 999.00; the second item unrounded would carry the
// sum to -1 000 029 999.0049999, which at the fifteen digits a number is held to is ...005, and
// the record would be written -1 000 029 999.01.
TEST_F(DrugTurnover, TheRunRoundsEachReceiptOfTheCardRegisterToGrosze) {
    set("sp_ceny", Value(true));
    db::WorkArea& p = area("pozycje");
    uint32_t item = 0;
    for (uint32_t r = 1; r <= p.table().record_count() && !item; ++r) {
        p.go_to(r);
        if (alltrim(db::field_text(p, "material")) == "A" &&
            db::field_value(&p, "data_dok").date() == make_date(2024, 3, 5))
            item = r;
    }
    ASSERT_NE(item, 0u);
    {
        db::AreaGuard g(p.number());
        p.go_to(item);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "ilosc", Value(2000100.0));
        db::put_field(p, "cena", Value(499.99));
        p.table().flush_record();
        Value copy = db::read_rekord();
        db::_db_unlock(0);
        ASSERT_TRUE(db::_appe_blan());
        db::write_rekord(copy);
        db::put_field(p, "ilosc", Value(0.00001));
        p.table().flush_record();
        db::_db_unlock(0);
    }
    card_put("A", 1, "cena", Value(499.99));
    card_put(nullptr, 0, "opis", Value(drug::stored_description(description("Lek"))));
    kept_parameters();
    std::map<Key, Sum> got;
    keys().key(F10);
    keys().key(term::K_ENTER);
    keys().action([&] { got = turnover(); });
    keys().key(term::K_ENTER);
    keys().pause().key(term::K_ESC);
    EXPECT_TRUE(drug::rapmarku());
    EXPECT_EQ(keys().pending(), 0u);
    const Sum a = got[Key{"A", 1, 1, "HURT"}];
    EXPECT_DOUBLE_EQ(a.ilosc, -2000100.00001);
    EXPECT_DOUBLE_EQ(a.wartosc, -1000029999.00);
}

// The message's Wydanie of a period: one per turnover record of the goods item, warehouse and
// period whose quantity and value are both other than 0.
TEST_F(DrugTurnover, AWydanieOnlyForATurnoverOfQuantityAndValue) {
    mv::PrivateScope scope;
    for (const char* n : drug::kParamNames) scope.declare(n, Value(""));
    mv::assign("r_mies1_od", Value(make_date(2024, 3, 1)));
    mv::assign("r_mies3_do", Value(make_date(2024, 3, 31)));
    mv::assign("r_spr_data", Value(make_date(2024, 4, 5)));
    mv::assign("r_okres_nr", Value("1"));
    mv::assign("r_katalog", Value(out_ + "/"));
    ASSERT_TRUE(
        drug::zrob_b_obr(platform::fs::nazwa_procesu() + "p", platform::fs::nazwa_procesu() + "q"));
    add("towary",
        {{"material", Value("A")}, {"magazyn", Value(1)}, {"kodpaskowy", Value("5909990000001")}});
    struct T {
        const char* numer;
        double ilosc, wartosc;
    };
    for (const T& t : {T{"A1", 5, 0}, T{"B2", 5, 2.5}, T{"C3", 0, 3}, T{"D4", -1, -2}})
        add("obroty", {{"material", Value("A")},
                       {"magazyn", Value(1)},
                       {"miesiac", Value(2)},
                       {"numer_knt", Value(t.numer)},
                       {"ilosc", Value(t.ilosc)},
                       {"wartosc", Value(t.wartosc)}});
    keys().key(term::K_ENTER).key(term::K_ENTER);  // the name proposed, the success message
    EXPECT_TRUE(drug::f_po_wyk());
    EXPECT_EQ(keys().pending(), 0u);
    db::_close_only("towary");
    db::_close_only("obroty");
    std::string error;
    auto doc = platform::xml::Document::load_file(out_ + "/m2024_1.xml", &error);
    ASSERT_TRUE(doc) << error;
    const auto goods = doc->root().child("Sprawozdanie").children("Towary");
    ASSERT_EQ(goods.size(), 1u);
    const auto months = goods[0].child("LekKatalog").children("Miesiac");
    ASSERT_EQ(months.size(), 3u);
    EXPECT_TRUE(months[0].children("Wydanie").empty());
    EXPECT_TRUE(months[2].children("Wydanie").empty());
    std::vector<std::string> numbers;
    for (const auto& w : months[1].children("Wydanie"))
        numbers.push_back(w.child_text("TypOdbiorcy").value_or(""));
    EXPECT_EQ(numbers, (std::vector<std::string>{"B2", "D4"}));
}

// The success message names the target folder in capitals between double quotes: whole up
// to 60 characters, a longer one as its first 57 characters and "...".
TEST_F(DrugTurnover, SuccessMessageCutsAFolderLongerThanSixty) {
    card_put(nullptr, 0, "opis", Value(drug::stored_description(description("Lek"))));
    for (const size_t length : {60u, 61u}) {
        SCOPED_TRACE(length);
        const std::string base = out_ + "/";
        ASSERT_LT(base.size() + 1, length);
        const std::string folder = base + std::string(length - base.size() - 1, 'k') + "/";
        ASSERT_EQ(folder.size(), length);
        std::filesystem::create_directories(folder);
        kept_parameters("HURT|APTEKA|", "Fa |Pz |", folder);
        std::string said;
        keys().key(F10).key(term::K_ENTER);
        keys().action([&] { said = platform::term::screen_text(); }).key(term::K_ENTER);
        keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
        EXPECT_TRUE(drug::rapmarku());
        EXPECT_EQ(keys().pending(), 0u);
        const std::string shown = length <= 60
                                      ? platform::text::_upper(folder)
                                      : platform::text::_upper(folder.substr(0, 57)) + "...";
        EXPECT_NE(said.find("\"" + shown + "\""), std::string::npos) << said;
        EXPECT_TRUE(platform::fs::file(folder + "m2024_1.xml"));
    }
}

// The kinds offered on the parameter screen: direction "s" or "z" and stock kind "3", "4" or
// "5"; an internal kind, a stocktaking direction or another stock kind is not offered.
TEST_F(DrugTurnover, KindListTakesSalesAndPurchaseKindsOfStockKindsThreeToFive) {
    struct Case {
        const char *oper_kier, *magazyn;
        bool offered;
    };
    const Case cases[] = {{"s", "3", true},  {"z", "3", true},  {"s", "4", true},
                          {"z", "5", true},  {"s", "1", false}, {"z", "2", false},
                          {"i", "3", false}, {"i", "1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oper_kier) + c.magazyn);
        mark_kind("Fa ", {{"oper_kier", c.oper_kier}, {"magazyn", c.magazyn}});
        std::vector<std::string> symbols, texts;
        ASSERT_TRUE(drug::daj_tab_dok(symbols, texts));
        ASSERT_EQ(symbols.size(), texts.size());
        const auto at = std::find(symbols.begin(), symbols.end(), "Fa ");
        EXPECT_EQ(at != symbols.end(), c.offered);
        if (at != symbols.end()) {
            const std::string text = texts[static_cast<size_t>(at - symbols.begin())];
            EXPECT_EQ(text.substr(0, 4), "Fa  ");  // the symbol, one blank, the name
        }
    }
}

// Before a run the chosen kinds (four characters each) become the symbols, their signs and
// their classes: stocktaking before internal (a kind of stock kind "1" and direction "i" is
// 8), internal 1, purchase correction 7, return 9, invoice correction 10, any other 0.
TEST_F(DrugTurnover, KindClassesOfARun) {
    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> marks;
        int type;
    };
    const Case cases[] = {
        {{{"oper_kier", "i"}, {"magazyn", "1"}, {"rodz_ewid", "  "}, {"vat", "0"}}, 8},
        {{{"oper_kier", "s"}, {"magazyn", "1"}, {"rodz_ewid", "  "}, {"vat", "0"}}, 1},
        {{{"oper_kier", "z"}, {"magazyn", "5"}, {"rodz_ewid", "ZV"}, {"vat", "1"}}, 7},
        {{{"oper_kier", "s"}, {"magazyn", "4"}, {"rodz_ewid", "  "}, {"vat", "0"}}, 9},
        {{{"oper_kier", "s"}, {"magazyn", "3"}, {"rodz_ewid", "FV"}, {"vat", "1"}}, 10},
        {{{"oper_kier", "s"}, {"magazyn", "3"}, {"rodz_ewid", "FV"}, {"vat", "0"}}, 0},
    };
    mv::PrivateScope scope;
    const Date d1 = make_date(2024, 3, 1), d31 = make_date(2024, 3, 31);
    const Value values[16] = {Value("HURT|"), Value("Pz |Fa |Pw |"),
                              Value(d1),      Value(d31),
                              Value(d31),     Value(d31),
                              Value(d31),     Value(d31),
                              Value("MZ"),    Value("S"),
                              Value(d31),     Value("1"),
                              Value("001"),   Value(out_ + "/"),
                              Value(1),       Value(1)};
    for (size_t i = 0; i < 16; ++i) scope.declare(drug::kParamNames[i], values[i]);
    ASSERT_TRUE(
        drug::zrob_b_obr(platform::fs::nazwa_procesu() + "p", platform::fs::nazwa_procesu() + "q"));
    for (const Case& c : cases) {
        mark_kind("Fa ", c.marks);
        drug::KindArrays k;
        ASSERT_TRUE(drug::f_przed_wyk(k));
        ASSERT_EQ(k.doki, (std::vector<std::string>{"Pz ", "Fa ", "Pw "}));
        ASSERT_EQ(k.te_znaki.size(), 3u);
        ASSERT_EQ(k.typy_doki.size(), 3u);
        EXPECT_EQ(k.typy_doki[1], c.type) << c.type;
        // The purchase: direction "z", stock kind "3": an ordinary kind counted up.
        EXPECT_EQ(k.te_znaki[0], 1);
        EXPECT_EQ(k.typy_doki[0], 0);
    }
    db::_close_only("towary");
    db::_close_only("obroty");
}

// A goods card whose semaphore another station holds while its description is stored: the
// store is skipped without a message, the card's notes stay, and the run goes on with the
// edited description, which reaches the message.
TEST_F(DrugTurnover, DescriptionOfACardHeldElsewhereIsUsedButNotStored) {
    card_put(nullptr, 0, "kodpaskowy", Value("5909990000001"));
    card_put("A", 1, "kodpaskowy", Value(""));
    card_put("A", 1, "opis", Value("notatki o towarze"));
    kept_parameters();
    db::WorkArea& sm = area("stan_mag");
    uint32_t rec = 0;
    for (uint32_t r = 1; r <= sm.table().record_count() && !rec; ++r) {
        sm.go_to(r);
        if (alltrim(db::field_text(sm, "material")) == "A" && db::field_num(sm, "magazyn") == 1 &&
            db::field_text(sm, "filt") == "11")
            rec = r;
    }
    ASSERT_NE(rec, 0u);
    const std::string path = sm.table().path();
    // The other station holds the card's semaphore until it is let go.
    zel_test::StationHoldingRecord other(path, rec);
    const db::LockPolicy kept = db::lock_policy();
    db::set_lock_policy({std::chrono::milliseconds(50), std::chrono::milliseconds(5), {}});
    keys().key(F10);
    keys().action([] {});  // the walk's looks for Esc stop here: the window waits for the name
    keys().type("Ibuprofen").key(term::K_ENTER).key(term::K_ENTER);
    keys().type("kapsulki").key(term::K_ENTER).key(term::K_ENTER);
    keys().type("10 szt.").key(term::K_ENTER).type("Hasco").key(term::K_ENTER);
    keys().type("Polska").key(term::K_CTRL_W);
    keys().key(term::K_ENTER).key(term::K_ENTER);  // file name, success
    keys().pause().key(term::K_ESC);               // the generator's screen, back after the run
    set("p_query", Value(1));
    const bool ran = drug::rapmarku();
    db::set_lock_policy(kept);
    other.release();
    ASSERT_TRUE(other.held());
    EXPECT_TRUE(ran);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(alltrim(card_text("A", 1, "opis")), "notatki o towarze");
    auto doc = platform::xml::Document::load_file(out_ + "/m2024_1.xml");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root().child_text("Sprawozdanie/Towary/LekNazwa/NazwaPowszechna"), "Ibuprofen");
    EXPECT_EQ(doc->root().child_text("Sprawozdanie/Towary/LekNazwa/Kraj"), "Polska");
}

// The target folder as Ctrl+W stores it: trimmed, with a backslash appended only when it does
// not end in one; an empty folder becomes a single backslash.
TEST_F(DrugTurnover, ParameterScreenStoresTheFolderEndingInOneBackslash) {
    area("kontrahe").set_order(1);
    struct Case {
        std::string entered, stored;
    };
    const Case cases[] = {
        {"  C:\\DANE  ", "C:\\DANE\\"}, {"C:\\DANE\\", "C:\\DANE\\"}, {"", "\\"}, {"   ", "\\"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        drug::Params p;
        p[0] = Value(platform::padr("HURT", 25) + "|");
        p[1] = Value("Fa |");
        const Date d1 = make_date(2024, 3, 1), d31 = make_date(2024, 3, 31);
        p[2] = Value(d1);
        for (size_t i = 3; i < 8; ++i) p[i] = Value(d31);
        p[8] = Value("MZ");
        p[9] = Value("LKH");
        p[10] = Value(d31);
        p[11] = Value("1");
        p[12] = Value("007");
        p[13] = Value(c.entered);
        p[14] = Value(1);
        p[15] = Value(1);
        keys().key(term::K_CTRL_W);
        EXPECT_TRUE(drug::par_dod(p));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(p[13].as_str(), c.stored);
    }
}

// Storing after a question ("Chcesz zapiamie`tac` opis towaru ?", Yes preselected): Enter
// stores the edited description on the card, No leaves the card's notes and still takes the
// description into the message.
TEST_F(DrugTurnover, DescriptionStoredAfterTheQuestionOnlyOnYes) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        std::filesystem::remove(out_ + "/m2024_1.xml");
        card_put(nullptr, 0, "kodpaskowy", Value("5909990000001"));
        card_put("A", 1, "kodpaskowy", Value(""));
        card_put("A", 1, "opis", Value("notatki o towarze"));
        kept_parameters("HURT|APTEKA|", "Fa |Pz |", "", 2, 1);
        bool asked = false;
        keys().key(F10);
        keys().action([] {});
        keys().type("Ibuprofen").key(term::K_ENTER).key(term::K_ENTER);
        keys().type("kapsulki").key(term::K_ENTER).key(term::K_ENTER);
        keys().type("10 szt.").key(term::K_ENTER).type("Hasco").key(term::K_ENTER);
        keys().type("Polska").key(term::K_CTRL_W);
        keys().action([&] {
            asked = platform::term::screen_text().find("Chcesz zapi") != std::string::npos;
        });
        if (yes) {
            keys().key(term::K_ENTER).key(term::K_ENTER);  // Yes; "zostal` zapamie`tany"
        } else {
            keys().type("N");
        }
        keys().key(term::K_ENTER).key(term::K_ENTER);  // file name, success
        keys().pause().key(term::K_ESC);               // the generator's screen, back after the run
        EXPECT_TRUE(drug::rapmarku());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_TRUE(asked);
        const std::string opis = card_text("A", 1, "opis");
        if (yes) {
            EXPECT_EQ(alltrim(drug::restore_description(opis)[1]), "Ibuprofen");
        } else {
            EXPECT_EQ(alltrim(opis), "notatki o towarze");
        }
        auto doc = platform::xml::Document::load_file(out_ + "/m2024_1.xml");
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->root().child_text("Sprawozdanie/Towary/LekNazwa/NazwaPowszechna"),
                  "Ibuprofen");
    }
}

// The description window's places: the goods code after "Towar: " at column 5 and the
// warehouse after "Mag.: " at column 27 on row 4, the name on row 5, the rule of 71 from column
// 4 on row 6, the labels at column 5 from row 7, and "Dawka: " on the form's row 31 columns
// after the form's field begins.
TEST_F(DrugTurnover, DescriptionWindowLayout) {
    drug::Description d = description("Lek");
    struct Place {
        int row, col;
        std::string text;
    };
    const std::vector<Place> want = {
        {4, 5, "Towar: A"},         {4, 27, "Mag.:   1"},      {5, 5, "Nazwa: Towar A"},
        {6, 4, "\xE2\x94\x80"},     {6, 74, "\xE2\x94\x80"},   {7, 5, "Nazwa powszechna: "},
        {8, 5, "Nazwa produktu: "}, {9, 5, "Posta\xC4\x87: "}, {10, 5, "Opakowanie: "},
        {11, 5, "Podmiot: "},       {12, 5, "Kraj: "}};
    std::vector<std::string> got;
    // "Dawka: " 31 columns after the start of the form's field: "Postac`: " (8 cells) at column
    // 5, then the blank the toolkit's label writes after it.
    const int form_field = 5 + 8 + 1;
    std::string dose;
    keys().action([&] {
        dose = platform::term::text_at(9, form_field + 31, 7);
        for (const Place& p : want) {
            // The text's cells: its characters, not its bytes.
            int cells = 0;
            for (unsigned char ch : p.text) cells += (ch & 0xC0) != 0x80;
            got.push_back(platform::term::text_at(p.row, p.col, cells));
        }
    });
    keys().key(term::K_ESC);
    EXPECT_FALSE(drug::ed_tow_dod("A", 1, "Towar A", d));
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i], want[i].text) << want[i].row << "," << want[i].col;
    EXPECT_EQ(dose, "Dawka: ");
}

// A window opened after a run shows the values it edits: the run's file-name prompt, left with
// Enter, leaves the next screen its first drawing of every field.
TEST_F(DrugTurnover, AWindowAfterARunShowsItsValues) {
    card_put(nullptr, 0, "opis", Value(drug::stored_description(description("Lek"))));
    kept_parameters();
    keys().key(F10).key(term::K_ENTER).key(term::K_ENTER);  // the run, the file name, success
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    EXPECT_TRUE(drug::rapmarku());
    drug::Description d = description("Paracetamol");
    std::string common, form;
    keys().action([&] {
        common = platform::term::text_at(7, 5, 40);
        form = platform::term::text_at(9, 5, 20);
    });
    keys().key(term::K_ESC);
    EXPECT_FALSE(drug::ed_tow_dod("A", 1, "Towar A", d));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(common.find("Paracetamol"), std::string::npos) << common;
    EXPECT_NE(form.find("tabletki"), std::string::npos) << form;
}

}  // namespace
}  // namespace report_testing

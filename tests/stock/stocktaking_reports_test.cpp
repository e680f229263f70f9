// The stock on a date over a folder that also holds a stocktaking emission made through the
// program's own saves: the March documents of the report fixture, then on 31 March a count of
// A in warehouse 1 below its stock, saved and emitted as the stocktaking does it. The report
// agrees with the opening snapshot plus the documents' movements plus the emission's
// difference records, summed straight from the tables.
#include "platform/term/keys.h"
#include "tests/stock/reports/report_fixture.h"

namespace {

using namespace report_testing;

class StocktakingInReports : public StockReports {
  protected:
    void SetUp() override {
        StockReports::SetUp();
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("In ")},
                         {"nazwa_dok", Value("Inwentaryzacja")},
                         {"oper_kier", Value("i")},
                         {"magazyn", Value("1")}});
    }
    // A stocktaking of day d counting the goods at their lot prices, saved and emitted.
    void stocktaking(Date d, const std::vector<WhRow>& counts) {
        clear_work();
        begin_wh("1");
        mv::assign("operacja", Value("9"));
        mv::assign("_typ", Value("nic"));
        mv::assign("_dokument", Value("In "));
        mv::assign("_kontrahent", Value(platform::str(0, 6)));
        mv::assign("_data_dok", Value(d));
        propose("In ", "_nr_dowodu", "text_dowodu");
        for (const WhRow& c : counts)
            add("tymczas", {{"material", Value(c.material)},
                            {"magazyn", Value(c.magazyn)},
                            {"ilosc", Value(c.ilosc)},
                            {"cena", Value(c.cena)},
                            {"wartosc_p", Value(platform::e_round(c.ilosc * c.cena, 2))},
                            {"vat_symbol", Value("A")},
                            {"grupa", Value("t")}});
        ASSERT_TRUE(warehouse::zapis_dan(false, true, ""));
        wh_state_.reset();
        area("naglowek").go_to(header_of("In "));
        const std::string odn = db::field_text(area("naglowek"), "odnosnik");
        stock::StocktakingLocks locks;
        ASSERT_TRUE(stock::blokuj_inwent(locks));
        ASSERT_TRUE(stock::baza_roznic(odn));
        area("naglowek").go_to(header_of("In "));
        keys().key(platform::term::K_ENTER);  // the closing report
        ASSERT_TRUE(stock::akt_stany("", false, false));
        sales::zamknij_tymczas();
    }
    // The emission's changes of the goods in the warehouse up to a day, from its difference
    // records, in quantity and at the lots' prices.
    Moved emitted(const char* mat, int mag, Date to) {
        Moved m;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (p.table().deleted() || platform::alltrim(db::field_text(p, "material")) != mat ||
                db::field_num(p, "magazyn") != mag || db::field_text(p, "nr_poz") != "    0" ||
                db::field_value(&p, "data_dok").date() > to)
                continue;
            area("naglowek").go_to(header_of("In "));
            if (db::field_text(p, "odnosnik") != db::field_text(area("naglowek"), "odnosnik") ||
                db::field_num(p, "podat_obr") == 1)
                continue;
            m.quantity += db::field_num(p, "il_analit");
            m.value += platform::e_round(db::field_num(p, "il_analit") * db::field_num(p, "cena"), 2);
        }
        return m;
    }
};

TEST_F(StocktakingInReports, StockOnADateCountsTheEmissionsDifferences) {
    opening_snapshot();
    march();
    const Date before = make_date(2024, 3, 30), day = make_date(2024, 3, 31);
    const Date snap = make_date(2024, 2, 20);
    ASSERT_DOUBLE_EQ(now("A", 1), 10);
    stocktaking(day, {{"A", 8, 2.5}});
    ASSERT_DOUBLE_EQ(now("A", 1), 8);
    const double opening_value = 4 * 2.0 + 6 * 3.0;
    const Moved docs = moved("A", 1, snap, before);
    const Moved diff = emitted("A", 1, day);
    EXPECT_DOUBLE_EQ(diff.quantity, -2);
    // The day before: the documents alone; on the day: with the emission's differences.
    EXPECT_DOUBLE_EQ(report("A", 1, before).ilosc, 10 + docs.quantity);
    const Row r = report("A", 1, day);
    EXPECT_DOUBLE_EQ(r.ilosc, 10 + docs.quantity + diff.quantity);
    EXPECT_DOUBLE_EQ(r.ilosc, now("A", 1));
    EXPECT_NEAR(r.wart_zak, opening_value + docs.value + diff.value, 0.005);
    EXPECT_NEAR(r.wart_zak, r.wart_z_akt, 0.005);
    // B, not counted, is left as the documents leave it.
    EXPECT_DOUBLE_EQ(report("B", 1, day).ilosc, now("B", 1));
}

}  // namespace

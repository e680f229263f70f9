// SYM_GENER: goods copied into the demand simulation's product rows through the selection
// generator over the goods cards of the branch: the operator chooses an order, a range, marked
// goods and column conditions; every card chosen is added through DOPISZTOW and gets one line
// of the run report (its outcome), which ends with the counts of the run.
#include <string>
#include <vector>

#include "goods/groups/groups.h"
#include "goods/list/list.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/frame.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

// The report's columns inside the frame: number, goods, warehouse, outcome.
const std::vector<int> kReportWidths = {8, 15, 5, 42};

db::WorkArea& goods_card() { return stan_mag(); }

Value card_value(const char* name) {
    return reports::column_block([name] { return db::field_value(&goods_card(), name); });
}

}  // namespace

bool sym_spr_sel(SimulationCounts& c) {
    c = SimulationCounts{};
    if ((!memvar::text("r_zakr_od").empty() && !memvar::text("r_zakr_do").empty()) ||
        !memvar::text("g_tab_ozn").empty())
        return true;
    const bool all = memvar::text("r_selekcji").empty();
    return tk::decyzja(
        false,
        Value(std::string("Czy skopiowac` ") + (all ? "wszystkie" : "wybrane") +
              " towary do cennika?"),
        0, 0,
        Value::array({Value("Nie okres`lono zakresu dzial`ania generatora"),
                      Value("i  nie  zaznaczono  x`adnego  towaru."), Value(""),
                      Value(all ? "Spowoduje to skopiowanie do zestawienia wszystkich towaro`w"
                                : "Selekcja be`dzie przeprowadzona dla wszystkich towaro`w!")}));
}

bool sym_dop_tow(SimulationCounts& c) {
    db::WorkArea& sm = goods_card();
    ++c.n_all;
    const reports::Frame f = reports::frame();
    const std::string sep = std::string(" ") + f.v + " ";
    std::string line = std::string(1, f.v) + str(c.n_all, 7, 0) + sep +
                       padr(text::_p(db::field_text(sm, "material")), 13) + sep +
                       str(db::field_num(sm, "magazyn"), 3, 0) + sep;
    std::string outcome;
    const bool ok = dopisztow(&outcome);
    if (!ok) ++c.n_niedopis;
    if (outcome == "Istnieje w zestawieniu") ++c.n_jest;
    line += padr(outcome, 41) + f.v;
    if (tk::dev_is_open()) tk::dev_linia(Value(line));
    return ok;
}

Value sym_nag_st(const SimulationCounts& c) {
    const reports::Frame f = reports::frame();
    const std::string v(1, f.v);
    const std::string head = v + "  L.p.  " + v + "     Towar     " + v + " Mag " + v +
                             padc("Przebieg przypisywania", 42) + v;
    const Value header = Value::array(
        {Value(text::_p("         Kopiowanie towaro`w do zestawienia zapotrzebowania.")), Value(""),
         Value(reports::rule(f, kReportWidths, f.tl, f.t, f.tr)), Value(head),
         Value(reports::rule(f, kReportWidths, f.l, f.x, f.r))});
    const Value footer = Value::array(
        {Value(reports::rule(f, kReportWidths, f.bl, f.b, f.br)), Value(""),
         Value(text::_p("Liczba towaro`w skopiowanych do cennika: ") +
               str(c.n_all - c.n_niedopis, 6, 0)),
         Value(text::_p("Liczba towaro`w dodanych do cennika:     ") +
               str(c.n_all - c.n_niedopis - c.n_jest, 6, 0)),
         Value(text::_p("Liczba towaro`w, kto`rym zmieniono dane:  ") + str(c.n_zmieniono, 6, 0))});
    return Value::array({header, footer});
}

bool sym_gener() {
    SimulationCounts c;
    memvar::PrivateScope scope;
    scope.declare("kod", Value(1));
    scope.declare("T_Glob", Value::array({Value::array(
                                {Value("mMaterial`  "), Value("tTowar h.  "), Value("uUsl`uga    "),
                                 Value("wWyro`b got."), Value("oOpakowanie")})}));
    scope.declare("_vat", Value(std::string(10, ' ')));
    scope.declare("_ry_staw", Value(0));
    for (const char* n : {"_cena_zak", "_cena_1", "_cena_2", "_cena_3", "_cena_1b", "_cena_2b",
                          "_cena_3b", "_ncena_1", "_ncena_2", "_ncena_3", "_ncena_1b", "_ncena_2b",
                          "_ncena_3b", "_gr_towarowa"})
        scope.declare(n);
    const char* title = "Kopiowanie przedmioto`w obrotu do zestawienia symulacji zapotrzebowania";
    tk::WindowGuard window(tk::_rozwin(2, 0, 0, 22, 79, title, Value(32)));
    scope.declare("extension", Value(".CF1"));
    // The goods columns read the units' names.
    const bool jm_opened = !db::_test_open("JM") && db::_open_set("JM", "S");
    reports::Finally close_jm{[jm_opened] {
        if (jm_opened) db::_close_set("JM");
    }};
    Array wartosci, typy, naglowki;
    Value saved_sm, saved_mg;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych...")));
        goods::kol_tow_gen(wartosci, typy, naglowki);
        db::zap_obszar(saved_sm, "STAN_MAG", 7);
        db::zap_obszar(saved_mg, "MATGRUPY", 2);
    }
    reports::Finally back{[&] {
        db::odtw_obszar(saved_mg);
        db::odtw_obszar(saved_sm);
    }};
    db::areas().select_area(goods_card().number());
    std::vector<Value> a(20);
    a[0] = Value(title);
    a[2] = Value::array(std::move(wartosci));
    a[3] = Value::array(std::move(typy));
    a[4] = Value::array(std::move(naglowki));
    Array orders, names;
    for (int o : {7, 5, 6, 4, 3, 1, 8})
        orders.push_back(reports::column_block([o] { return Value(o); }));
    for (const char* n : {"PLU", "Magazynu i material`u", "Magazynu i nazwy material`u",
                          "Materialu i magazynu", "Nazwy material`u i magazynu",
                          "Grupy (m/t/u/w/o) i material`u", "Nazwy fiskalnej"})
        names.push_back(Value(n));
    a[5] = Value::array(std::move(orders));
    a[6] = Value::array(std::move(names));
    a[7] = Value::array({reports::column_block([] {
                             return Value(goods::jaka_grupa(db::field_text(goods_card(), "grupa")));
                         }),
                         card_value("magazyn"), card_value("material"), card_value("nazwa_mat"),
                         card_value("plu"), card_value("nazwa_fis")});
    a[8] = Value::array({Value("Grupa"), Value("Magazyn"), Value("Material`"),
                         Value("Nazwa material`u"), Value("PLU"), Value("Nazwa fiskalna")});
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    a[9] = reports::column_block([] { return Value(suite::stock_scope_key(goods_card(), "11")); });
    a[10] = reports::column_block([przeds, zaklad] {
        db::WorkArea& w = goods_card();
        return Value(db::field_text(w, "przeds") == przeds &&
                     db::field_text(w, "zaklad") == zaklad && db::field_text(w, "filt") == "11");
    });
    a[11] = reports::column_block([] { return Value(goods::zr_dan_gen()); });
    // Whether any run of the call processed a goods card: the counters are the last run's only.
    bool processed = false;
    a[12] = reports::column_block([&c, &processed] {
        processed = true;
        return Value(sym_dop_tow(c));
    });
    a[13] = Value(true);
    a[14] = reports::column_block([&c] { return Value(sym_spr_sel(c)); });
    a[16] = reports::column_block([] {
        db::WorkArea& w = goods_card();
        return Value("Towar: " + text::_p(db::field_text(w, "material")) + " " +
                     str(db::field_num(w, "magazyn"), 3, 0));
    });
    a[17] = reports::column_block([&c] { return sym_nag_st(c); });
    a[19] = Value("Brak towaro`w w bazie !");
    tk::gen(a);
    return processed;
}

namespace {

const expr::Registrar reg_sym_gener("SYM_GENER", [](expr::Args&) { return Value(sym_gener()); });

}  // namespace

}  // namespace stock

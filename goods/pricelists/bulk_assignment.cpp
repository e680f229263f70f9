// Bulk assignment of goods cards to the price list the register stands on: the selection
// generator over the branch's goods cards, and for each card chosen one new goods entry with
// the card's first sale price and gross flag, unless the card stands in a price list already or
// one of its goods groups stands in the way. Every card gives one line of the run report, which
// goes to the device the operator chooses when the run starts (header and footer with the
// counts as the group generator prints them).
#include "goods/goods.h"
#include "goods/groups/groups_internal.h"
#include "goods/pricelists/internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods::pricelists {

std::string dopisz_towar(BulkCounts& counts) {
    db::WorkArea& sm = open_area("stan_mag");
    db::WorkArea& ct = open_area("cen_tow");
    const bool graf = memvar::log("p_graf");
    const std::string pion = graf ? "\xB3" : "|";
    const std::string pions = graf ? " \xB3 " : " | ";
    const std::string material = db::field_text(sm, "material");
    const double magazyn = db::field_num(sm, "magazyn"), cena = db::field_num(sm, "cena");
    const std::string cennik = db::field_text(open_area("cennik"), "cennik");
    ++counts.all;
    std::string line = pion + padl(std::to_string(counts.all), 7) + pions +
                       padr(text::_p(material), 13) + pions + padl(str(magazyn, 3, 0), 7) + pions;
    if (memvar::log("sp_ceny")) line += str(cena, 13, 2) + pions;
    auto status = [](const char* text) { return padr(text::_p(text), 41); };
    bool przerw = false;
    if (ct.seek(Value(text::_pl(suite::zaklad() + " " + padded_material(ct, material) +
                                str(magazyn, 3, 0) + str(cena, 13, 2))))) {
        line += status("nieprzypisany - przypisanie jux` istnieje");
        ++counts.existing;
    } else if (tow_w_gr(material, false, cennik, 0, przerw)) {
        line += status("nieprzypisany - przypisanie w grupie");
        ++counts.existing;
    } else {
        db::AreaGuard g(ct.number());
        const db::AppendedRecordHold added;  // the entry is free once written
        if (!added) {
            line += status("nieprzypisany - nie dodany rekord");
            ++counts.not_written;
        } else {
            db::put_field(ct, "zaklad", Value(suite::zaklad()));
            db::put_field(ct, "cennik", Value(cennik));
            db::put_field(ct, "material", Value(material));
            db::put_field(ct, "magazyn", Value(magazyn, 3, 0));
            db::put_field(ct, "cena", Value(cena, 13, 2));
            db::put_field(ct, "cena_sp", db::field_value(sm, "cena1"));
            db::put_field(ct, "czy_brut", db::field_value(sm, "czy_brut"));
            ct.table().flush_record();
            line += status("towar przypisany");
        }
    }
    return line + pion;
}

bool gr_gen_tow() {
    db::WorkArea& sm = open_area("stan_mag");
    db::WorkArea& ct = open_area("cen_tow");
    db::WorkArea& mg = open_area("matgrupy");
    db::KeepArea keep_sm(&sm, db::KeepArea::kSelection | db::KeepArea::kOrderRecord);
    db::KeepArea keep_ct(&ct, db::KeepArea::kOrderRecord);
    db::KeepArea keep_mg(&mg, db::KeepArea::kOrder);
    ct.set_order(2);
    Value wartosci = Value::array(), typy = Value::array(), naglowki = Value::array();
    BulkCounts counts;
    memvar::PrivateScope scope;
    scope.declare("kod", Value(1));
    scope.declare("T_Glob", Value::array({Value::array(
                                {Value("mMaterial`  "), Value("tTowar h.  "), Value("uUsl`uga    "),
                                 Value("wWyro`b got."), Value("oOpakowanie")})}));
    scope.declare("_vat", Value(space(10)));
    scope.declare("_ry_staw", Value(0));
    for (const char* v : {"_cena_zak", "_cena_1", "_cena_2", "_cena_3", "_cena_1b", "_cena_2b",
                          "_cena_3b", "_ncena_1", "_ncena_2", "_ncena_3", "_ncena_1b", "_ncena_2b",
                          "_ncena_3b", "_gr_towarowa"})
        scope.declare(v, Value());
    scope.declare("extension", Value(".KT4"));
    const std::string title = "Przypisanie przedmioto`w obrotu do cenniko`w towarowych";
    tk::WindowGuard win(tk::_rozwin(2, 0, 0, 22, 79, title, Value(32)));
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych...")));
        kol_tow_gen(wartosci.arr(), typy.arr(), naglowki.arr());
        db::areas().select_area(sm.number());
        sm.set_order(memvar::log("sp_ceny") ? 2 : 3);
        mg.set_order(2);
    }
    auto block = [](std::function<Value()> fn) {
        return term::make_block([fn](std::span<Value>) { return fn(); });
    };
    auto field = [&sm, &block](const char* name) {
        return block([&sm, name] { return db::field_value(sm, name); });
    };
    Value orders = Value::array();
    for (int n : {5, 6, 4, 3, 1, 7, 8}) orders.arr().push_back(block([n] { return Value(n); }));
    const Value order_names = Value::array(
        {Value("Magazynu i material`u"), Value("Magazynu i nazwy material`u"),
         Value("Materialu i magazynu"), Value("Nazwy material`u i magazynu"),
         Value("Grupy (m/t/u/w/o) i material`u"), Value("PLU"), Value("Nazwy fiskalnej")});
    const Value columns = Value::array(
        {block([&sm] { return Value(jaka_grupa(db::field_text(sm, "grupa"))); }), field("magazyn"),
         field("material"), field("nazwa_mat"), field("plu"), field("nazwa_fis")});
    const Value captions =
        Value::array({Value("Grupa"), Value("Magazyn"), Value("Material`"),
                      Value("Nazwa material`u"), Value("PLU"), Value("Nazwa fiskalna")});
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    tk::gen({Value(title),
             Value(),
             wartosci,
             typy,
             naglowki,
             orders,
             order_names,
             columns,
             captions,
             block([&sm] { return Value(suite::stock_scope_key(sm, "11")); }),
             block([&sm, przeds, zaklad] {
                 return Value(db::field_text(sm, "przeds") == przeds &&
                              db::field_text(sm, "zaklad") == zaklad &&
                              db::field_text(sm, "filt") == "11");
             }),
             block([] {
                 zr_dan_gen();
                 return Value();
             }),
             block([&] {
                 groups_detail::report_line(dopisz_towar(counts));
                 return Value(true);
             }),
             Value(true),
             block([&] {
                 counts = BulkCounts();
                 if (!spr_selekcji(2)) return Value(false);
                 groups_detail::open_report(daj_nag_stop(0, 0, 0, 2), title);
                 return Value(true);
             }),
             block([&] {
                 groups_detail::close_report(
                     daj_nag_stop(counts.all, counts.existing, counts.not_written, 2));
                 return Value();
             }),
             block([&sm] {
                 return Value("Towar: " + text::_p(db::field_text(sm, "material")) + " " +
                              str(db::field_num(sm, "magazyn"), 3, 0));
             }),
             Value(),
             Value(),
             Value("Brak towaro`w w bazie !")});
    return true;
}

}  // namespace goods::pricelists

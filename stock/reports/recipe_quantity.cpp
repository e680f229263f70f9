// SYMILEREC: how much of a recipe product the components on hand allow to make, shown in a small
// window, with a printed report of the components (DR_RAP_REC) on request.
//
// The possible quantity is the smallest of (component stock / component quantity per unit of
// product) over the components that are no services and have a positive quantity per unit;
// negative stock counts as 0. Nothing is written; STAN_MAG and SKLADNIK come back in the
// order and on the record they had.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/records/records.h"
#include "stock/reports/frame.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

constexpr int kOrderRecipe = 1;  // SKLADNIK: przeds zaklad skladniki
constexpr double kNoLimit = 9999999.99999;

// The quantity picture: "9 999 999" and, with quantity decimals, "." and as many nines.
std::string quantity_picture() {
    const int d = static_cast<int>(memvar::num("sp_ilosc"));
    return "9 999 999" + (d > 0 ? "." + std::string(static_cast<size_t>(d), '9') : std::string());
}

std::string quantity(double q) {
    return padl(transform(Value(q), quantity_picture()), 13);
}

void refuse(const Value& lines) {
    tk::kom3(lines, 0, 0, 3);
}

}  // namespace

std::string daj_gr(const std::string& cGr) {
    const char* name = "";
    if (cGr == "m") name = "Material`";
    if (cGr == "w") name = "Wyro`b g.";
    if (cGr == "t") name = "Towar h.";
    if (cGr == "u") name = "Usl`uga";
    if (cGr == "o") name = "Opakow.";
    return padr(text::_p(name), 8);
}

RecipeQuantity recipe_quantity(const std::string& _rec, int _mag) {
    RecipeQuantity out;
    db::WorkArea& m = stan_mag();
    // The recipe lines are opened here when the caller has them closed (the goods picker of a
    // report's selection form), and closed again only then.
    struct RecipeLines {
        bool ok = db::_open_set("SKLADNIK", "S");
        ~RecipeLines() {
            if (ok) db::_close_set("SKLADNIK");
        }
    } lines;
    db::WorkArea* s = lines.ok ? db::areas().find("skladnik") : nullptr;
    if (!s) {
        out.refusal = Value("Nie znaleziono definicji skl`adniko`w receptury");
        return out;
    }
    db::KeepArea keep_m(&m, db::KeepArea::kOrderRecord);
    db::KeepArea keep_s(s, db::KeepArea::kOrderRecord);
    m.set_order(kOrderGoodsWh);
    s->set_order(kOrderRecipe);
    // The cards are looked for among all cards: the goods list calling here may hold a filter
    // (goods in stock, a warehouse, the operator's warehouses) or a scope on the table, which
    // would hide a component out of stock or of another warehouse.
    reports::WholeTable whole(m);
    const std::string rec_where =
        "Receptura: " + alltrim(_rec) + " w mag.: " + alltrim(str(_mag, 3, 0));
    if (!m.seek(Value(goods_wh_key(kCardFilt, _rec, _mag)))) {
        out.refusal = Value("Nie znaleziono w magazynie: " + alltrim(str(_mag, 3, 0)) +
                            " towaru: " + alltrim(_rec));
        return out;
    }
    if (db::field_text(m, "grupa") == "u") {
        out.refusal = Value("Wyliczenie nie jest mox`liwe dla usl`ug!");
        return out;
    }
    const double typ_rec = db::field_num(m, "typ_rec");
    if (typ_rec != 1 && typ_rec != 2) {
        out.refusal =
            Value::array({Value("Wyliczenie jest mox`liwe tylko dla receptur realizowanych"),
                          Value("w trakcie sprzedaxy lub przyje`cia wewne`trznego!")});
        return out;
    }
    tk::WindowGuard note(tk::kom4(Value("wyliczanie ilos`ci to waru...")));
    const std::string skladniki = db::field_text(m, "skladniki");
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    if (!s->seek(Value(przeds + zaklad + skladniki))) {
        out.refusal = Value::array(
            {Value(rec_where), Value("Nie znaleziono definicji skl`adniko`w receptury")});
        return out;
    }
    out.il_rec = kNoLimit;
    for (; !s->eof() && db::field_text(*s, "skladniki") == skladniki &&
           db::field_text(*s, "zaklad") == zaklad && db::field_text(*s, "przeds") == przeds;
         s->skip(1)) {
        const std::string material = db::field_text(*s, "material");
        const int magazyn = static_cast<int>(db::field_num(*s, "magazyn"));
        const double per_unit = db::field_num(*s, "ilosc");
        if (!m.seek(Value(goods_wh_key(kCardFilt, material, magazyn)))) {
            out.refusal = Value::array({Value(rec_where),
                                        Value("Skl`adnik: " + alltrim(material) +
                                              " w mag.: " + alltrim(str(magazyn, 3, 0))),
                                        Value("Nie znaleziono skl`adnika receptury w magazynie!")});
            return out;
        }
        const std::string grupa = db::field_text(m, "grupa");
        const double stock_on_hand = db::field_num(m, "ilosc");
        out.skladniki.push_back(
            {padr(material, 13) + str(magazyn, 3, 0) + padr(grupa, 1), per_unit, stock_on_hand});
        if (grupa != "u" && per_unit > 0)
            out.il_rec = std::min(out.il_rec, std::max(0.0, stock_on_hand / per_unit));
    }
    out.computed = true;
    return out;
}

bool symilerec(const std::string& _rec, int _mag) {
    if (memvar::log("sp_ceny")) {
        refuse(Value("Operacja doste`pna dla rejestru prowadzonego \"z historia` cen\"!"));
        return false;
    }
    const RecipeQuantity q = recipe_quantity(_rec, _mag);
    if (!q.computed) {
        refuse(q.refusal);
        return false;
    }
    {
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard window(
            tk::_rozwin(-2, 10, 15, 14, 65, "Mox`liwa ilos`c` produktu do wytworzenia"));
        tk::StatlineGuard help("Nacis`nij dowolny klawisz...");
        const std::string bold = term::k_bold(Value(0.0));
        term::devpos(12, 18);
        term::devout("Towar (receptura):");
        term::devpos(12, 37);
        term::devout(_rec, bold);
        term::devpos(12, 52);
        term::devout("mag.:");
        term::devpos(12, 58);
        term::devout(str(_mag, 3, 0), bold);
        term::devpos(13, 18);
        term::devout(text::_p("Mox`liwa ilos`c` do wytworzenia:"));
        term::devpos(13, 48);
        term::devout(transform(Value(q.il_rec), quantity_picture()), bold);
        term::e_inkey(0);
    }
    if (tk::decyzja(true, Value("chcesz wydrukowac` raport ?")))
        dr_rap_rec(_rec, _mag, q.skladniki, q.il_rec);
    return true;
}

bool dr_rap_rec(const std::string& _rec, int _mag, const std::vector<RecipeComponent>& skladniki,
                double il_rec) {
    constexpr int nSzer = 71;
    memvar::PrivateScope scope;
    for (const char* name : {"dev_ss", "dev_ll", "dev_lp", "dev_druk_lp"}) scope.declare(name);
    scope.declare("urzadzenie", Value(0));
    scope.declare("dev_left", Value(memvar::num("sp_lmargin")));
    scope.declare("dev_top", Value(0));
    Value& tytul = scope.declare("dev_tytul", Value::array(14));
    Value& stopka = scope.declare("dev_stopka", Value::array(2));
    try {
        tk::wyb_urz("Mox`liwa ilos`c` receptury " + alltrim(_rec));
        // A page holds at least the title, one component and the footer with the result.
        tk::dev_open(14 + 1 + 3);
        const reports::Frame f = reports::frame();
        const std::vector<int> widths = {15, 5, 10, 15, 15, 15};
        const std::string v(1, f.v);
        const std::string bottom = reports::rule(f, widths, f.bl, f.b, f.br);
        stopka.arr()[0] = Value(bottom);
        stopka.arr()[1] = Value(tk::txt_reklama());
        auto page_line = [&] {
            return "Str. " + str(memvar::num("dev_ss"), 4, 0) + std::string(nSzer - 25, ' ') +
                   "Data: " + dtoc(today());
        };
        Array& t = tytul.arr();
        t[0] = Value(page_line());
        t[1] = Value("");
        t[2] = Value(padc(text::_p("Mox`liwa ilos`c` receptury do wyprodukowania biora`c"), nSzer));
        t[3] = Value(padc(text::_p("pod uwage` stany magazynowe skl`adniko`w"), nSzer));
        t[4] = Value("");
        t[5] = Value("P: " + memvar::text("p_nazwa_p"));
        t[6] = Value("Z: " + memvar::text("p_nazwa_z"));
        t[7] = Value("");
        t[8] = Value("Receptura: " + alltrim(_rec) + ", magazyn nr: " + alltrim(str(_mag, 3, 0)));
        t[9] = Value("");
        t[10] = Value(text::_p("Skl`adniki receptury"));
        t[11] = Value(reports::rule(f, widths, f.tl, f.t, f.tr));
        t[12] = Value(reports::row(
            f,
            {padc(text::_p("Skl`adnik"), 15), " Mag.", padc("Grupa", 10),
             padc(text::_p("Il. skl`adnika"), 15), padc("stan mag.", 15), padc("Wykorzystane", 15)},
            v));
        t[13] = Value(reports::rule(f, widths, f.l, f.x, f.r));
        tk::dev_tytul();
        // Each new page's title gets its own number before it is printed.
        const Value page_number = reports::column_block([&] {
            t[0] = Value(page_line());
            return Value();
        });
        for (size_t i = 0; i < skladniki.size(); ++i) {
            const RecipeComponent& c = skladniki[i];
            // The last component goes with the closing footer (the possible quantity).
            if (i + 1 == skladniki.size())
                reports::last_row_with_footer(
                    Value::array({Value(bottom),
                                  Value(text::_p("Mox`liwa do wytworzenia ilos`c` receptury: ") +
                                        transform(Value(il_rec), quantity_picture())),
                                  Value(tk::txt_reklama())}),
                    Value::array({Value(bottom), Value(tk::txt_reklama())}));
            tk::dev_linia(
                Value(reports::row(
                    f,
                    {" " + padr(c.key.substr(0, 13), 14), " " + c.key.substr(13, 3) + " ",
                     " " + daj_gr(c.key.substr(16, 1)) + " ", " " + quantity(c.per_unit) + " ",
                     " " + quantity(c.on_hand) + " ", " " + quantity(c.per_unit * il_rec) + " "},
                    v)),
                page_number);
        }
        // The last page ends with its footer too.
        if (tk::dev_is_open()) tk::dev_stopka(false);
    } catch (const expr::BreakSignal&) {
    }
    tk::dev_close();
    return true;
}

namespace {
const expr::Registrar reg_symilerec("SYMILEREC", [](expr::Args& a) {
    return Value(symilerec(a[0].as_str(), static_cast<int>(a[1].as_num())));
});
const expr::Registrar reg_daj_gr("DAJ_GR",
                                 [](expr::Args& a) { return Value(daj_gr(a[0].as_str())); });
}  // namespace

}  // namespace stock

// A stocktaking item entered by the barcode reader per FIFO: the counted quantity of the goods
// read, asked in a small window, spread over the goods' lots in the warehouse from the newest
// one back (each lot taking at most its stock less what the work table already counts at its
// price), so that the count enters the stocktaking at the purchase prices of the lots still on
// hand. Only the work table changes.
#include <algorithm>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/records/fields.h"
#include "desk/stocktaking/stocktaking.h"
#include "desk/stocktaking/stocktaking_internal.h"
#include "warehouse/warehouse.h"

using namespace platform;

namespace stock {

namespace inw = stocktaking_detail;

namespace {

// What the work table already counts of the goods in the warehouse at a price.
double counted_at(db::WorkArea& t, const std::string& material, int magazyn, double cena) {
    db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
    t.set_order(2);
    const std::string key = text::_pl(padr(material, 13)) + str(magazyn, 3) + str(cena, 13, 2);
    double sum = 0;
    for (bool f = t.seek(Value(key)); f && !t.eof(); t.skip(1)) {
        if (db::field_text(t, "material") != padr(material, 13) ||
            db::field_num(t, "magazyn") != magazyn || e_round(db::field_num(t, "cena"), 2) != e_round(cena, 2))
            break;
        sum += db::field_num(t, "ilosc");
    }
    return sum;
}

}  // namespace

bool kl_fifo_in(double ilosc, std::string& cLine) {
    cLine.clear();
    if (ilosc <= 0) {
        cLine = "Ujemna lub zerowa ilosc towaru";
        return false;
    }
    db::WorkArea& s = inw::table("stan_mag");
    db::WorkArea& t = inw::table("tymczas");
    const int selected = db::areas().current_area();
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    db::KeepArea keep_t(&t, db::KeepArea::kOrderRecord);
    struct Back {
        int area;
        ~Back() { db::areas().select_area(area); }
    } back{selected};
    const std::string material = db::field_text(s, "material");
    const int magazyn = static_cast<int>(db::field_num(s, "magazyn"));
    auto from_card = [&](const char* f) { return db::field_value(s, f); };
    const Value grupa = from_card("grupa"), vat = from_card("vat_symbol");
    // The lots of the goods in the warehouse, in their FIFO order.
    struct Lot {
        double cena, book, free;
    };
    std::vector<Lot> lots;
    {
        detail::DeletedHidden hidden;
        s.set_order(kOrderGoodsWhFifo);
        const std::string key = goods_wh_key(kAnalyticFilt, material, magazyn);
        for (bool f = s.seek(Value(key)); f && !s.eof(); s.skip(1)) {
            if (db::field_text(s, "filt") != kAnalyticFilt || db::field_text(s, "material") != material ||
                db::field_num(s, "magazyn") != magazyn ||
                db::field_text(s, "przeds") + db::field_text(s, "zaklad") != suite::branch_key())
                break;
            const double cena = db::field_num(s, "cena");
            const double book = db::field_num(s, "ilosc");
            lots.push_back({cena, book, book - counted_at(t, material, magazyn, cena)});
        }
    }
    if (lots.empty()) {
        cLine = "Brak analityk towaru";
        return false;
    }
    // The shares, from the newest lot back, a lot sold out being passed over.
    std::vector<std::pair<double, double>> shares;  // price, quantity
    double left = ilosc;
    for (auto lot = lots.rbegin(); lot != lots.rend() && left > 0; ++lot) {
        if (lot->book <= 0 || lot->free <= 0) continue;
        const double share = std::min(left, lot->free);
        shares.emplace_back(lot->cena, share);
        left -= share;
    }
    // What no lot takes (a surplus) joins the first share; with none, it goes to the newest lot
    // still in stock, or to the newest lot when every one is sold out.
    if (left > 0) {
        if (!shares.empty()) {
            shares.front().second += left;
        } else {
            auto remainder = std::find_if(lots.rbegin(), lots.rend(), [](const Lot& l) { return l.book > 0; });
            shares.emplace_back(remainder != lots.rend() ? remainder->cena : lots.back().cena, left);
        }
    }
    double lp = 0;
    {
        db::KeepArea keep_order(&t, db::KeepArea::kOrderRecord);
        t.set_order(4);
        lp = daj_lp_dod();
    }
    int added = 0;
    for (const auto& [cena, q] : shares) {
        if (!t.append_blank(false)) {
            cLine = "Nie dodany rekord w bazie TYMCZAS";
            return false;
        }
        const double wartosc = e_round(q * cena, 2);
        db::put_field(t, "material", Value(material));
        db::put_field(t, "magazyn", Value(magazyn));
        db::put_field(t, "cena", Value(cena));
        db::put_field(t, "old_cena", Value(cena));
        db::put_field(t, "ilosc", Value(q));
        db::put_field(t, "wartosc_p", Value(wartosc));
        db::put_field(t, "grupa", grupa);
        db::put_field(t, "vat_symbol", vat);
        for (const char* f : {"nazwa_mat", "jm"})
            if (db::has_field(t, f) && db::has_field(s, f)) db::put_field(t, f, from_card(f));
        db::put_field(t, "lp_dodat", Value(++lp));
        t.table().flush_record();
        memvar::assign("suma_wart", Value(e_round(memvar::num("suma_wart") + wartosc, 2)));
        ++added;
    }
    cLine = "Liczba dodanych pozycji " + std::to_string(added);
    return true;
}

bool ins_fifo(const std::string& zn_mat, int zn_mag) {
    const int dec = std::max(0, static_cast<int>(memvar::num("sp_ilosc")));
    const std::string picture =
        dec == 0 ? std::string(13, '9')
                 : std::string(static_cast<size_t>(std::max(0, 12 - dec)), '9') + "." +
                       std::string(static_cast<size_t>(dec), '9');
    Value ilosc(0.0);
    std::string cLine;
    bool result = false;
    db::WorkArea& s = inw::table("stan_mag");
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    s.set_order(kOrderGoodsWh);
    if (!s.seek(Value(goods_wh_key(kCardFilt, zn_mat, zn_mag)))) {
        tk::kom3(Value("Nie znaleziono towaru: " + alltrim(zn_mat) + " w magazynie: " +
                       alltrim(str(zn_mag, 3))),
                 0, 0, 4);
        return false;
    }
    {
        const Value colours = term::k_set_zestaw(Value(38));
        struct Colours {
            Value set;
            ~Colours() { term::k_set_zestaw(set); }
        } back{colours};
        tk::WindowGuard win(tk::_rozwin(-2, 10, 15, 14, 64, "Wprowadz` ilos`c` towaru", Value(38)));
        const uint8_t norm = term::pair_attr(38, 1);
        const std::string bold = term::k_bold(Value(0));
        term::put_text(12, 19, text::_p("Material`:"), norm);
        term::devpos(12, 29);
        term::devout(db::field_text(s, "material"), bold);
        term::put_text(12, 44, "Magazyn:", norm);
        term::devpos(12, 53);
        term::devout(str(zn_mag, 3), bold);
        const std::string label = text::_p("Ilos`c`:");
        term::put_text(13, 19, label, norm);
        tk::GetList fields{tk::Get::ref(13, 19 + static_cast<int>(label.size()) + 1, ilosc,
                                        "nIlosc", picture)};
        tk::readmodal(fields);
    }
    if (term::lastkey() != term::K_ESC && ilosc.as_num() > 0) {
        if (kl_fifo_in(ilosc.as_num(), cLine)) {
            warehouse::wysw_sumy(true);
            tk::kom3(Value("Towar zostal` dodany!"), 0, 0, 3);
            result = true;
        } else {
            tk::kom3(Value::array({Value("Bl`a`d w trakcie dodawania pozycji wg FIFO!"), Value(cLine)}),
                     0, 0, 3);
        }
    }
    return result;
}

namespace {
const expr::Registrar reg_ins_fifo("INS_FIFO", [](expr::Args& a) {
    return Value(ins_fifo(a[0].as_str(), static_cast<int>(a[1].as_num())));
});
}  // namespace

}  // namespace stock

// The ordering data of a goods card ("Dane dodatkowe"): minimum and maximum stock, three
// suppliers, the quality class of VAT RR invoices and the minimum sale price, with the
// packaging variants (weights and packaging kind; deposit material and deposit document).
// The card is held under its semaphore while the window is open and locked only while the
// edited fields are written, all at once; Esc or a refused lock writes nothing.
#include <functional>
#include <vector>

#include "goods/card/card.h"
#include "goods/hooks.h"
#include "orders/orders.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace orders {

namespace {

enum class Variant { common, pelu, deposit };

const std::vector<std::string> kDeposit = {" Brak       ", " Butelka    ", " Aluminium  ",
                                           " PET        "};

std::string quantity_picture() {
    const int d = static_cast<int>(memvar::num("sp_ilosc"));
    return "9999999" + (d >= 1 ? "." + std::string(static_cast<size_t>(d), '9') : "");
}

Value block(std::function<Value()> fn) {
    return make_block([fn = std::move(fn)](std::span<Value>) { return fn(); });
}

// The short names of the suppliers' codes (blank when empty or not found); KONTRAHE keeps its
// order and record.
std::string supplier_name(const std::string& code) {
    db::WorkArea* k = db::areas().find("kontrahe");
    if (!k || alltrim(code).empty()) return space(10);
    db::KeepArea keep(k);
    k->set_order(1);
    if (!k->seek(Value(suite::przeds() + code))) return space(10);
    return padr(db::field_text(*k, "skrot"), 10);
}

struct Supplier {
    Value skrot, kod;
};

// The window of one editor.
struct Layout {
    int top, left, bottom, right;
    int label_col;
};

}  // namespace

bool ok_min_max(double nMin, double nMax, int nCo) {
    auto say = [](const char* t) { tk::kom3(Value(t), 0, 0, 3); };
    if (nCo == 1) {
        if (nMin < 0) {
            say("Wartos`c` minimum nie mox`e byc` mniejsza od ZERA !");
            return false;
        }
        if (nMin > nMax) say("Wartos`c` minimum nie powinna byc` wie`ksza od maksimum !");
        return true;
    }
    if (nMax < 0) {
        say("Wartos`c` maximum nie mox`e byc` mniejsza od ZERA !");
        return false;
    }
    if (nMax < nMin) say("Wartos`c` maksimum nie powinna byc` mniejsza od minimum !");
    return true;
}

namespace {

bool daj_kntr(const std::string& gr_kntr, Value& skrot, Value& kontrahent) {
    const int keys[] = {K_F2, K_F3, K_F4};
    Value saved[3];
    for (int i = 0; i < 3; ++i) saved[i] = setkey(keys[i], Value());
    suite::customers::PickerOptions o;
    o.grupa = gr_kntr;
    o.allow_empty = true;
    suite::customers::f1_kontrah();
    suite::customers::f_kontrah(skrot, kontrahent, o);
    for (int i = 0; i < 3; ++i) setkey(keys[i], saved[i]);
    return true;
}

bool ok_kntr(int nKontr, std::vector<Supplier>& s) {
    Supplier& me = s[static_cast<size_t>(nKontr - 1)];
    if (alltrim(me.skrot.as_str()).empty()) {
        me.kod = Value(space(6));
        return true;
    }
    Value skrot = me.skrot, kod = me.kod;
    if (suite::customers::f_kontrah(skrot, kod, {})) {
        const std::string code = kod.as_str();
        for (size_t i = 0; i < s.size(); ++i) {
            if (static_cast<int>(i) == nKontr - 1 || val(code) == 0) continue;
            if (s[i].kod.as_str() == code) {
                tk::kom3(Value("Dostawca: \"" + alltrim(skrot.as_str()) +
                               "\" zostal` jux` wprowadzony !"));
                break;
            }
        }
        me.skrot = Value(padr(skrot.as_str(), 10));
        me.kod = kod;
    }
    return true;
}

bool edit(Variant v, bool lOpakow) {
    db::WorkArea* found = db::areas().find("stan_mag");
    if (!found) return true;
    db::WorkArea& m = *found;
    const bool by_price = memvar::log("sp_ceny");
    const std::string qpic = quantity_picture();
    db::AreaGuard selected(m.number());
    if (!db::semaf_t(true)) return true;
    struct Release {
        db::WorkArea& m;
        uint32_t rec;
        ~Release() {
            db::AreaGuard g(m.number());
            if (m.recno() != rec) m.go_to(rec);
            db::semaf_f();
        }
    } release{m, m.recno()};
    // The card as stored now that it is held: the list may have read it before another
    // station's change, which the copies below would otherwise write back over.
    m.go_to(m.recno());
    Value minimum(db::field_num(m, "minimum")), maximum(db::field_num(m, "maximum"));
    Value jakosc(db::field_text(m, "jakosc_rr")), csp_min(db::field_num(m, "csp_min"));
    std::vector<Supplier> s(3);
    Value waga_net, waga_brut, rodz_opak(1.0), kaucyjne(1.0), dok_kauc;
    if (v == Variant::pelu) {
        waga_net = Value(db::field_num(m, "waga_net"));
        waga_brut = Value(db::field_num(m, "waga_brut"));
        const std::string r = db::field_text(m, "rodz_opak");
        rodz_opak = Value(r == "K" ? 2.0 : r == "F" ? 3.0 : 1.0);
    } else if (v == Variant::deposit) {
        const std::string stored = rtrim(db::field_text(m, "kaucyjne"));
        for (size_t i = 1; i < kDeposit.size(); ++i)
            if (!stored.empty() && rtrim(kDeposit[i]) == " " + stored)
                kaucyjne = Value(double(i + 1));
        dok_kauc = Value(db::field_value(m, "dok_kauc").as_log());
    }

    tk::StatlineGuard help(std::string{char(24), char(25)} +
                           "-Wybo`r pozycji,F2/F3/F4-Kontrahenci,Ctrl_W/Esc-Wyjs`cie");
    for (int i = 0; i < 3; ++i) {
        s[static_cast<size_t>(i)].kod =
            Value(db::field_text(m, "dostawca" + std::to_string(i + 1)));
        s[static_cast<size_t>(i)].skrot =
            Value(supplier_name(s[static_cast<size_t>(i)].kod.as_str()));
    }

    // The fields in their order: label, row, edit.
    struct Field {
        std::string label;
        int row, col;
        std::function<void(int row, int col)> edit;
    };
    std::vector<Field> fields;
    const bool pelu = v == Variant::pelu;
    const int field_col = 41;
    auto label = [&](const char* common, const char* wide) {
        return std::string(pelu ? wide : common);
    };
    fields.push_back({label("   Minimum:", "          Minimum:"), 10, field_col, [&](int r, int c) {
                          tk::read_par(
                              r, c, minimum, Value(qpic), block([&] {
                                  return Value(ok_min_max(minimum.num(), maximum.num(), 1));
                              }));
                      }});
    fields.push_back({label("  Maksimum:", "         Maksimum:"), 11, field_col, [&](int r, int c) {
                          tk::read_par(
                              r, c, maximum, Value(qpic), block([&] {
                                  return Value(ok_min_max(minimum.num(), maximum.num(), 2));
                              }));
                      }});
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        fields.push_back({(pelu ? "       Dostawca " : "Dostawca ") + n + ":", 12 + i, field_col,
                          [&, i](int r, int c) {
                              Supplier& me = s[static_cast<size_t>(i)];
                              const int keys[] = {K_F2, K_F3, K_F4};
                              const char* modes[] = {"", "1", "2"};
                              Value saved[3];
                              for (int k = 0; k < 3; ++k)
                                  saved[k] = setkey(keys[k], block([&me, mode = modes[k]] {
                                                        daj_kntr(mode, me.skrot, me.kod);
                                                        me.skrot =
                                                            Value(padr(me.skrot.as_str(), 10));
                                                        if (tk::GetPtr g = tk::getactive()) {
                                                            g->var_put(me.skrot);
                                                            g->update_buffer();
                                                            g->display(true);
                                                        }
                                                        return Value();
                                                    }));
                              // The window's first pass only draws the field: the supplier
                              // is checked when the operator leaves a field he changed.
                              // A field passed without a change keeps its supplier, also one
                              // no longer in the register (shown with a blank name).
                              const bool drawing = tk::pikedycja();
                              const std::string shown = me.skrot.as_str(), code = me.kod.as_str();
                              const bool kept = tk::read_par(r, c, me.skrot, Value("XXXXXXXXXX"));
                              for (int k = 0; k < 3; ++k) setkey(keys[k], saved[k]);
                              const bool changed = rtrim(me.skrot.as_str()) != rtrim(shown) ||
                                                   me.kod.as_str() != code;
                              if (kept && !drawing && changed) ok_kntr(i + 1, s);
                          }});
    }
    fields.push_back({label(" Jakos`c` RR:", "        Jakos`c` RR:"), 15, field_col,
                      [&](int r, int c) { tk::read_par(r, c, jakosc, Value("@S20")); }});
    int row = 16;
    if (pelu) {
        fields.push_back({"       Waga NETTO:", row++, field_col, [&](int r, int c) {
                              tk::read_par(r, c, waga_net, Value("9999999.9999"));
                          }});
        fields.push_back({"      Waga BRUTTO:", row++, field_col, [&](int r, int c) {
                              tk::read_par(r, c, waga_brut, Value("9999999.9999"));
                          }});
        if (lOpakow) {
            fields.push_back({"Rodzaj opakowania:", row++, field_col, [&](int r, int c) {
                                  tk::wybor_op(r, c, rodz_opak,
                                               Value::array({Value("        "), Value(" Karton "),
                                                             Value(" Folia  ")}));
                              }});
        }
    } else if (v == Variant::deposit) {
        Value texts = Value::array({});
        for (const std::string& t : kDeposit) texts.arr().push_back(Value(t));
        fields.push_back({"Material` opakowania:", row++, 51,
                          [&, texts](int r, int c) { tk::wybor_op(r, c, kaucyjne, texts); }});
        fields.push_back({"Tworzenie dokumentu kaucyjnego:", row++, 61,
                          [&](int r, int c) { tk::wybor_op(r, c, dok_kauc); }});
    }
    if (by_price)
        fields.push_back({pelu ? "   Cena minimalna:" : "Cena minimalna:", row++, pelu ? 41 : 45,
                          [&](int r, int c) {
                              tk::read_par(r, c, csp_min, Value("9999999999.99"), block([&] {
                                               return Value(goods::above::ok_cmin(csp_min.num()));
                                           }));
                          }});

    const Layout box = v == Variant::common ? Layout{8, 26, by_price ? 17 : 16, 62, 29}
                       : v == Variant::deposit
                           ? Layout{8, 26, by_price ? 19 : 18, 65, 29}
                           : Layout{8, 19, (by_price ? 19 : 18) + (lOpakow ? 1 : 0), 64, 22};
    {
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard win(
            tk::_rozwin(-2, box.top, box.left, box.bottom, box.right, "Dane dodatkowe", Value(38)));
        for (const Field& f : fields) {
            devpos(f.row, box.label_col);
            devout(tk::screen_form(f.label));
        }
        int opcja = 1;
        for (;;) {
            const Field& f = fields[static_cast<size_t>(opcja - 1)];
            f.edit(f.row, f.col);
            if (tk::inc_opcje(opcja, static_cast<int>(fields.size()), 3)) break;
        }
    }
    if (lastkey() != K_ESC && db::_rec_lock()) {
        db::put_field(m, "minimum", minimum);
        db::put_field(m, "maximum", maximum);
        for (int i = 0; i < 3; ++i)
            db::put_field(m, "dostawca" + std::to_string(i + 1), s[static_cast<size_t>(i)].kod);
        db::put_field(m, "jakosc_rr", jakosc);
        if (pelu) {
            db::put_field(m, "waga_net", waga_net);
            db::put_field(m, "waga_brut", waga_brut);
            const int k = static_cast<int>(rodz_opak.num());
            db::put_field(m, "rodz_opak", Value(k == 3 ? "F" : k == 2 ? "K" : " "));
        } else if (v == Variant::deposit) {
            const int k = static_cast<int>(kaucyjne.num());
            db::put_field(m, "kaucyjne",
                          Value(k > 1 ? alltrim(kDeposit[static_cast<size_t>(k - 1)]) : ""));
            db::put_field(m, "dok_kauc", dok_kauc);
        }
        if (by_price) db::put_field(m, "csp_min", csp_min);
        m.table().flush_record();
        db::_db_unlock(1);
    }
    return true;
}

}  // namespace

bool ed_dod_tow() {
    return edit(Variant::common, false);
}

bool ed_d_tow_pelu(const Value& lOpakow) {
    return edit(Variant::pelu, lOpakow.as_log(false));
}

bool ed_k_d_tow() {
    return edit(Variant::deposit, false);
}

}  // namespace orders

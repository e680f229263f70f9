// The quantity check of a sales line against stock (S_OK_ILOSC). It runs whenever a line's
// quantity is entered or changed and books the change in the taken-off quantity zdjety of the
// goods card, so that every other workstation sees the goods as taken while the document is
// edited. Only the part of a line above the quantity it had when its document was opened
// (old_ilosc) is taken off. The goods card is held under the stock semaphore from the reading
// of the available quantity to the booking; every exit releases it, puts back the stock
// table's order and leaves TYMCZAS selected. Refusals and warnings go to a window, to the
// serial run's error log, or into the reason text in import mode.
#include <algorithm>
#include <optional>

#include "documents/checks_documents.h"
#include "goods/goods.h"
#include "orders/orders.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "sales/rules/linked_goods.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "stock/stock.h"

using namespace platform;

namespace sales {

namespace {

const char kQuote = '"';

// The task of the serial run whose document is being made, as its error log names it.
Value quantity_log_task() {
    db::WorkArea* f = db::areas().find("fakt_ser");
    return Value(f && !f->eof() ? db::field_text(*f, "zadanie") : std::string());
}

// Where the check's messages go.
struct Channel {
    bool import;
    bool serial;
    std::string* reason;

    // One message: the reason text in import mode, an error-log entry in a serial run (none
    // when the place is empty), else the window's lines (none when empty).
    void say(const std::string& import_text, const std::string& place, const std::string& log,
             const Value& window) const {
        if (import) {
            if (reason) *reason = import_text;
        } else if (serial) {
            if (!place.empty()) add_blad(quantity_log_task(), place, log, 1, false);
        } else if (!window.is_nil()) {
            tk::kom3(window, 0, 0, 3);
        }
    }
};

Value lines(std::initializer_list<std::string> texts) {
    Value a = Value::array();
    for (const std::string& t : texts) a.arr().push_back(Value(t));
    return a;
}

// Keeps the stock table's order and the stock semaphore: every exit releases the semaphore
// taken during the check, puts the order back and selects TYMCZAS again.
class StockHold {
  public:
    explicit StockHold(db::WorkArea& m) : m_(m), order_(m.order_number()) {}
    ~StockHold() {
        if (held_) {
            db::AreaGuard g(m_.number());
            db::semaf_f(true);
        }
        m_.set_order(order_);
        if (db::WorkArea* t = db::areas().find("tymczas")) db::areas().select_area(t->number());
    }
    void held() { held_ = true; }
    void release() {
        if (!held_) return;
        db::AreaGuard g(m_.number());
        db::semaf_f(true);
        held_ = false;
    }

  private:
    db::WorkArea& m_;
    int order_;
    bool held_ = false;
};

// The goods card of the line in STAN_MAG (order 2: goods, price without price history,
// warehouse), secured with the stock semaphore. nullopt when the semaphore is refused;
// otherwise whether the card was found.
std::optional<bool> hold_line_card(db::WorkArea& t, db::WorkArea& m, StockHold& hold) {
    m.set_order(stock::kOrderGoodsPriceWh);
    const double cena = stock::price_history() ? 0 : db::field_num(t, "cena");
    const bool card = m.seek(Value(stock::card_key(db::field_text(t, "material"), cena,
                                                   static_cast<int>(db::field_num(t, "magazyn")))));
    db::AreaGuard g(m.number());
    if (!stock::bezp_sem_t(true, true, true)) return std::nullopt;
    hold.held();
    return card;
}

bool sold_by_components(db::WorkArea& m, bool card) {
    return card && stock::price_history() && !alltrim(db::field_text(m, "skladniki")).empty() &&
           db::field_num(m, "typ_rec") == 2;
}

bool measured_line(db::WorkArea& t) {
    return memvar::log("sp_kontrol") && db::field_text(t, "grupa") != "u" &&
           memvar::num("ujemna_sprz", 1) > 0;
}

// The growth of the line from one quantity to another booked in the taken-off quantity of its
// card (and lot) under the record lock.
bool book_taken_off(db::WorkArea& t, db::WorkArea& m, double from, double to, bool lock) {
    stock::ZdjZapiszArgs z;
    z.cOperacja = memvar::text("_typ");
    z.nOperKier = 1;
    z.cMater = db::field_text(t, "material");
    z.nMag = static_cast<int>(db::field_num(t, "magazyn"));
    z.nCena = stock::stanmag_cena(db::field_num(t, "cena"));
    z.nilPocz = db::field_num(t, "old_ilosc");
    z.nilStara = from;
    z.nilNowa = to;
    z.lLock = lock;
    db::AreaGuard g(m.number());
    return stock::zdj_zapisz(z);
}

// The most the line may hold: what the card has available, plus what the line already holds
// of it. A line of a stored document holds its opening quantity (already out of the card's
// stock) even when it was lowered below it during this edit, and whatever it took off above it.
double most_for_line(double available, double old_il, double old_ilosc) {
    return available + std::max(old_il, old_ilosc);
}

bool stock_kind_moves() {
    return memvar::text("_typ") != "nic" && !memvar::log("no_stany") &&
           !memvar::log("czy_oferta") && !memvar::log("czy_zamowienie");
}

}  // namespace

bool s_ok_ilosc(double old_il, bool czy_real_zam, int n_seryjny, bool l_blokada, bool l_zamienniki,
                bool l_vxml_import, std::string* opisbledu, bool l_zero_ok, bool l_powiaz) {
    db::WorkArea* found = db::areas().find("tymczas");
    if (!found) throw RuntimeError("S_OK_ILOSC", "the work table TYMCZAS is not open");
    db::WorkArea& t = *found;
    const Channel ch{l_vxml_import, n_seryjny == 2, opisbledu};
    auto code = [&] { return alltrim(db::field_text(t, "material")); };
    auto warehouse = [&] { return str(db::field_num(t, "magazyn"), 3); };

    const double first = db::field_num(t, "ilosc");
    if (first < 0) {
        ch.say("llosc mniejsza od ZERA", "Towar: " + code(), text::_p(" Ilos`c` mniejsza od zera"),
               lines({"Towar " + std::string(1, kQuote) + code() + kQuote + ".",
                      "Pole ILOS`C` nie mox`e byc` ujemne !"}));
        return false;
    }
    if (first == 0 && !l_zero_ok) {
        ch.say("Towar: " + code() + " llosc rowna ZERO", "Towar: " + code(),
               text::_p(" Ilos`c` ro`wna zero"),
               lines({"Towar " + std::string(1, kQuote) + code() + kQuote + ".",
                      "Pole ILOS`C` nie mox`e byc` ro`wne zero !"}));
        return false;
    }

    db::WorkArea& m = stock::stan_mag();
    StockHold hold(m);
    int jak_usunac = 0;
    for (;;) {  // a pass; a substitute that replaced the goods starts a new one
        int co_robic = 0;
        if (measured_line(t)) {
            const std::optional<bool> card = hold_line_card(t, m, hold);
            if (!card) return false;
            const bool recipe = sold_by_components(m, *card);
            if (recipe) {
                if (!recipe_components_ok(ch.import, ch.serial, opisbledu)) return false;
            } else {
                double a = *card ? stock::il_mat_dost() : 0;
                const double old_ilosc = db::field_num(t, "old_ilosc");
                auto taken = [&] {
                    return stock::zdj_ile_dod("rozchod", Value(1.0), old_ilosc, old_il,
                                              db::field_num(t, "ilosc"));
                };
                double d = taken();
                // A question or message waits for the operator with the card given back, so that
                // no other station's save waits for him; the card is held and read again after
                // it (another station may have taken of it or given back meanwhile).
                auto held_again = [&] {
                    const std::optional<bool> again = hold_line_card(t, m, hold);
                    if (!again) return false;
                    a = *again ? stock::il_mat_dost() : 0;
                    d = taken();
                    return true;
                };
                const orders::HeldCard card_around{[&] { hold.release(); },
                                                   [&]() -> std::optional<double> {
                                                       if (!held_again()) return std::nullopt;
                                                       return d;
                                                   }};
                if (!orders::ok_rezerwacja(db::field_num(t, "ilosc"), old_il, d, czy_real_zam,
                                           n_seryjny, false, &card_around)) {
                    const int mode = memvar::num("sp_zamien") == 2 && !l_vxml_import ? 1 : 0;
                    hold.release();
                    if (l_zamienniki && goods::above::wpr_zamiennik(mode, old_il, false)) {
                        old_il = 0;
                        continue;
                    }
                    return false;
                }
                if (memvar::log("sp_minim") && *card && a + d < db::field_num(m, "minimum")) {
                    const double minimum = db::field_num(m, "minimum");
                    ch.say("Towar: " + code() + " przekroczone minimum",
                           "Towar: " + code() + " mag.: " + warehouse(), "Przekroczone minimum",
                           Value());
                    if (!ch.import && !ch.serial) {
                        hold.release();
                        documents::kom3min(db::field_value(m, "material"),
                                           db::field_value(m, "magazyn"), Value(),
                                           db::field_value(m, "jm"), Value(minimum - (a + d)),
                                           Value(minimum), db::field_value(t, "ilosc"), Value(),
                                           Value(most_for_line(a, old_il, old_ilosc)));
                        if (!held_again()) return false;
                    }
                }
                if (a + d < 0) {
                    bool take = l_vxml_import && !ch.serial;
                    if (!ch.serial && !l_vxml_import) {
                        hold.release();
                        take = goods::zam_or_max(
                            co_robic, l_zamienniki && memvar::num("sp_zamien") == 2, -d, a);
                        if (!held_again()) return false;
                    }
                    if (take && a + d < 0) {
                        if (l_zamienniki && co_robic == 2) {
                            hold.release();
                            if (goods::above::wpr_zamiennik(2, old_il, false)) {
                                old_il = 0;
                                continue;
                            }
                            if (!held_again()) return false;
                        }
                        const double most = most_for_line(a, old_il, old_ilosc);
                        if (most <= 0) {
                            hold.release();
                            const int dec = static_cast<int>(memvar::num("sp_ilosc", 3));
                            ch.say("Towar: " + code() + " pole ILOSC zerowe lub ujemne", "", "",
                                   lines({"Towar " + std::string(1, kQuote) + code() + kQuote +
                                              ", magazyn " + kQuote + warehouse() + kQuote + " . " +
                                              "Ilos`c` w magazynie : " +
                                              alltrim(str(most, 20, dec)) + ".",
                                          "Wprowadzenie wartos`ci maksymalnej spowoduje,",
                                          most == 0 ? "x`e pole ILOS`C` be`dzie ro`wne zero !"
                                                    : "x`e pole ILOS`C` be`dzie ujemne !"}));
                            return false;
                        }
                        if (a + d < 0) db::put_field(t, "ilosc", Value(most, 13, 5));
                    } else if (!take && a + d < 0 && !memvar::log("sp_uj_stan")) {
                        hold.release();
                        ch.say("Towar: " + code() + " brak w magazynie",
                               "Towar: " + code() + " mag.: " + warehouse(), "Brak w magazynie",
                               Value());
                        return false;
                    }
                }
            }
        }
        break;
    }

    const bool moves = db::field_text(t, "grupa") != "u" && stock_kind_moves();
    const bool packaging_follows = moves && memvar::log("czy_opak");
    const bool linked_packaging =
        packaging_follows && memvar::log("czy_pelu") &&
        memvar::text("sp_dokpelu").find(memvar::text("_dokument")) != std::string::npos;
    // A lowered line whose linked cartons and foils cannot follow is refused before anything
    // of it is booked or re-quantified; goods without such links go on as any line.
    if (linked_packaging && db::field_num(t, "ilosc") < old_il &&
        !packaging::pelu_op_zdj(old_il, db::field_num(t, "ilosc")))
        return false;
    if (l_powiaz) {
        if (!packaging::spr_powiaz(jak_usunac)) return false;
        memvar::assign("odswiezyc", Value(true));
    }
    if (moves) {
        const bool books = !db::field_value(t, "czy_recep").as_log();
        if (books) {
            const bool booked = book_taken_off(t, m, old_il, db::field_num(t, "ilosc"), l_blokada);
            if (!booked) {
                // The linked lines the link validation re-quantified are put back.
                if (jak_usunac > 0)
                    packaging::del_powiaz(jak_usunac, t.recno(), false, Value(old_il, 13, 5));
                if (ch.serial)
                    ch.say("",
                           "Towar: " + std::string(1, kQuote) + code() + " mag.: " + warehouse(),
                           text::_p("Bl`a`d zapisu zdje`tch z magazynu"), Value());
                return false;
            }
        }
        if (packaging_follows) {
            hold.release();
            const uint32_t rec = t.recno();
            const double new_il = db::field_num(t, "ilosc");
            bool followed = false;
            if (linked_packaging) {
                followed = packaging::pelu_op_zdj(old_il, new_il);
            } else {
                const Value faktura = memvar::value("_faktura");
                const bool oper_z = faktura.is_num() && faktura.num() == 11;
                followed = packaging::op_zdj_zw(old_il, new_il, oper_z, memvar::log("_czy_vat"),
                                                Value(), !memvar::log("czy_kasa"));
            }
            if (!followed) {
                // The line keeps its quantity before the change: what was booked for the new
                // one and the linked lines re-quantified for it go back to that quantity.
                t.go_to(rec);
                if (books) book_taken_off(t, m, new_il, old_il, true);
                if (jak_usunac > 0) {
                    t.go_to(rec);
                    packaging::del_powiaz(jak_usunac, rec, false, Value(old_il, 13, 5));
                }
                t.go_to(rec);
            }
            return followed;
        }
    }
    return true;
}

bool ok_il_t(double& il) {
    il = e_round(il, 5);
    if (il <= 0) {
        tk::kom3(Value("Pole ilos`c` nie mox`e byc` ujemne lub ro`wne zeru !"), 0, 0, 3);
        return false;
    }
    db::WorkArea* found = db::areas().find("tymczas");
    if (!found) throw RuntimeError("OK_IL_T", "the work table TYMCZAS is not open");
    db::WorkArea& t = *found;
    db::WorkArea& m = stock::stan_mag();
    StockHold hold(m);
    if (measured_line(t)) {
        const std::optional<bool> card = hold_line_card(t, m, hold);
        if (!card) return false;
        if (!sold_by_components(m, *card)) {
            // Up to its opening quantity a line of a stored document grows on what it already
            // holds; only the growth above it needs the card's stock.
            double a = *card ? stock::il_mat_dost() : 0;
            const double ilosc = db::field_num(t, "ilosc");
            auto room_now = [&] {
                return most_for_line(a, ilosc, db::field_num(t, "old_ilosc")) - ilosc;
            };
            double room = room_now();
            // A question or message waits for the operator with the card given back, so that no
            // other station's save waits for him; the card is held and read again after it.
            auto held_again = [&] {
                const std::optional<bool> again = hold_line_card(t, m, hold);
                if (!again) return false;
                a = *again ? stock::il_mat_dost() : 0;
                room = room_now();
                return true;
            };
            if (il > room) {
                hold.release();
                if (tk::decyzja(true, Value("Czy wpisac` maksymalna` wartos`c` ?"), 0, 0,
                                lines({"Podana ilos`c` przewyx`sza stan magazynowy !"}))) {
                    // The quantity offered is checked again when it is given.
                    if (room > 0) {
                        il = room;
                    } else {
                        tk::kom3(
                            lines({"Ilos`c` towaru \"" + alltrim(db::field_text(t, "material")) +
                                       "\" na magazynie \"" + str(db::field_num(t, "magazyn"), 3) +
                                       "\"",
                                   "jest ujemna lub ro`wna zero !"}),
                            0, 0, 3);
                        il = 0;
                    }
                    return false;
                }
                if (!memvar::log("sp_uj_stan")) {
                    tk::kom3(Value("Podana ilos`c` przewyx`sza stan magazynowy !"), 0, 0, 3);
                    il = 0;
                    return false;
                }
                if (!held_again()) return false;
            }
            // What stays available after the addition.
            const double left = std::min(a, room - il);
            if (memvar::log("sp_minim") && *card && left < db::field_num(m, "minimum")) {
                const double minimum = db::field_num(m, "minimum");
                hold.release();
                documents::kom3min(db::field_value(m, "material"), db::field_value(m, "magazyn"),
                                   Value(), db::field_value(m, "jm"), Value(minimum - left),
                                   Value(minimum), Value(il), Value(), Value(room));
                if (!held_again()) return false;
            }
        } else {
            db::WorkArea* sk = db::areas().find("skladnik");
            if (!sk) throw RuntimeError("OK_IL_T", "the recipe table SKLADNIK is not open");
            const std::string recipe = db::field_text(m, "skladniki");
            db::KeepArea keep(sk, db::KeepArea::kOrderRecord);
            sk->seek(Value(suite::branch_key() + recipe));
            for (; !sk->eof() && db::field_text(*sk, "przeds") == suite::przeds() &&
                   db::field_text(*sk, "zaklad") == suite::zaklad() &&
                   db::field_text(*sk, "skladniki") == recipe;
                 sk->skip(1)) {
                const double per_unit = db::field_num(*sk, "ilosc");
                m.set_order(stock::kOrderGoodsWh);
                if (!m.seek(Value(
                        stock::goods_wh_key("11", db::field_text(*sk, "material"),
                                            static_cast<int>(db::field_num(*sk, "magazyn"))))))
                    continue;
                if (db::field_text(m, "grupa") == "u") continue;
                {
                    db::AreaGuard g(m.number());
                    if (!stock::bezp_sem_t(true, true, true)) return false;
                }
                const double a = stock::il_mat_dost();
                if (a < il * per_unit) {
                    // The message waits with every goods card given back.
                    hold.release();
                    {
                        db::AreaGuard g(m.number());
                        db::semaf_f(true);
                    }
                    tk::kom3(lines({"Podana ilos`c` przewyx`sza stan magazynowy skl`adnika: " +
                                        alltrim(db::field_text(*sk, "material")) + " !",
                                    "Maksymalna ilos`c`: " +
                                        str(a / (per_unit == 0 ? 1 : per_unit), 13, 5)}),
                             0, 0, 3);
                    return false;
                }
            }
        }
    }
    if (db::field_text(t, "grupa") != "u" && !db::field_value(t, "czy_recep").as_log()) {
        const double ilosc = db::field_num(t, "ilosc");
        if (!book_taken_off(t, m, ilosc, ilosc + il, true)) return false;
    }
    return true;
}

namespace {
const expr::Registrar reg_ok_il_t("OK_IL_T", [](expr::Args& a) {
    double il = a[0].as_num(0);
    const bool ok = ok_il_t(il);
    a[0] = Value(il, 13, 5);
    return Value(ok);
});
const expr::Registrar reg_s_ok_ilosc("S_OK_ILOSC", [](expr::Args& a) {
    std::string reason = a[6].as_str();
    const bool ok = s_ok_ilosc(a[0].as_num(0), a[1].as_log(false), static_cast<int>(a[2].as_num(0)),
                               a[3].as_log(true), a[4].as_log(true), a[5].as_log(false), &reason,
                               a[7].as_log(false), a[8].as_log(false));
    if (a[6].is_char()) a[6] = Value(reason);
    return Value(ok);
});
}  // namespace

}  // namespace sales

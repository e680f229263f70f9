// The approval verification report (GG_DOP_ZAM): the customer orders of a period of the chosen
// customers, each with its approval verdict weighed cumulatively (within a customer the orders
// in date order, each one's value added to the debt before it is compared with the limit), and
// under debt control every not-realised order's status brought up to date.
#include <string>
#include <vector>

#include "documents/order_settings.h"
#include "orders/orders.h"
#include "orders/reservations/holds.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace orders {

namespace {

// weryf_zam builds its scope keys in exactly this field order, with "Z" in the place of mark. The
// order status is not part of the key, so a status written during the walk does not move the
// header within the index.
constexpr int kHeaderByCustomer = 5;  // NAGLOWEK: przeds zaklad kontrahent mark dtos(data_dok)

// Anything but a logical true, a setting of another type included, counts as off.
bool setting(int n) {
    const Value v = daj_par_zam(n);
    return v.is_log() && v.log();
}

// The frame characters of the printout: graphic or plain.
struct Frame {
    // make() fills these by position, so their order here must match both of its lists. The
    // corners and joints are used in threes: tl, tj, tr above the column titles, lj, x, rj below
    // them and bl, bj, br at the foot.
    std::string h, v, tl, tj, tr, lj, x, rj, bl, bj, br;
    static Frame make() {
        if (memvar::log("p_graf"))
            return {"\xC4", "\xB3", "\xDA", "\xC2", "\xBF", "\xC3",
                    "\xC5", "\xB4", "\xC0", "\xC1", "\xD9"};
        return {"-", "|", "/", "-", "\\", "|", "+", "|", "\\", "-", "/"};
    }
    // The widths include the blanks that row() puts around its cells: 7+1, 1+10+1, 1+13+1, 1+65+1
    // and 1+16. With the six border characters a line is 8+12+15+67+17+6 = 125 wide. A column
    // changed here must change in row()'s callers and in the titles of nagl_stopka too.
    std::string rule(const std::string& l, const std::string& j, const std::string& r) const {
        std::string out = l;
        const int widths[] = {8, 12, 15, 67, 17};
        for (size_t i = 0; i < 5; ++i) {
            if (i > 0) out += j;
            for (int k = 0; k < widths[i]; ++k) out += h;
        }
        return out + r;
    }
    // The cells are joined as they come, neither padded nor cut, so the caller hands them over at
    // their full widths of 7, 10, 13, 65 and 16.
    std::string row(const std::string& lp, const std::string& kontr, const std::string& limit,
                    const std::string& order, const std::string& status) const {
        const std::string sep = " " + v + " ";
        return v + lp + sep + kontr + sep + limit + sep + order + sep + status + v;
    }
};

std::string yes_no(bool b) {
    return b ? "TAK" : "NIE";
}

// A value that is not a date is printed as an empty date.
std::string date_text(const Value& d) {
    return d.is_date() ? dtoc(d.date()) : dtoc(Date{});
}

// The line printed on the report device only.
void print_row(const std::string& line) {
    tk::dev_linia(Value(line));
}

db::WorkArea* find(const char* alias) {
    return db::areas().find(alias);
}

}  // namespace

// Asks for the kind of customers and the period. The dates are edited in copies, so after Esc the
// caller's three values stay as they were and the result is false.
bool par_dop_zam(Value& typ_kontr, Value& d_od, Value& d_do) {
    const int top = 8, left = 20;
    // The call hands back the previous colour set, which is put back once the window's block has
    // ended.
    Value kolor = term::k_set_zestaw(Value(38));
    term::k_norm();
    bool accepted = false;
    {
        tk::WindowGuard w(
            tk::_rozwin(-2, top, left, top + 7, left + 40, "Wprowadz` parametry", Value(38)));
        tk::StatlineGuard help(std::string("F2-Lista,\x18\x19-Wybo`r pozycji,\x1B\x1A") +
                               "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        term::devpos(top + 2, left + 2);
        term::devout("Kontrahenci:");
        term::devpos(top + 4, left + 2);
        term::devout(text::_p("Okres weryfikowania zamo`wien`:"));
        term::devpos(top + 5, left + 4);
        term::devout("od");
        term::devpos(top + 5, left + 20);
        term::devout("do");
        Value kind(1.0);
        const Value kinds =
            Value::array({Value(" Wszyscy     "), Value(" Stali       "), Value(" Jednokrotni ")});
        Value od = d_od, do_ = d_do;
        int opcja = 1;
        // The three fields are visited in turn: inc_opcje moves opcja among them and ends the loop
        // when it returns true.
        for (;;) {
            if (opcja == 1)
                tk::wybor_op(top + 2, left + 15, kind, kinds);
            else if (opcja == 2)
                tk::read_par(top + 5, left + 7, od);
            else
                tk::read_par(top + 5, left + 23, do_);
            if (tk::inc_opcje(opcja, 3, 3)) break;
        }
        if (term::lastkey() != 27) {
            const int k = static_cast<int>(kind.as_num());
            // The list position becomes the code used in the rest of the report: 1 gives "" (both
            // kinds), 2 gives "1" and 3 gives "2".
            typ_kontr = Value(k == 2 ? "1" : k == 3 ? "2" : "");
            d_od = od;
            d_do = do_;
            accepted = true;
        }
    }
    term::k_set_zestaw(kolor);
    term::k_norm();
    return accepted;
}

// Sets the debt the customer starts with, before weryf_zam adds the orders to it. The zero comes
// first so that nothing is carried over from the previous customer, and it stands when setting 2
// is off. Under setting 2 the settlements are read, which is why gg_dop_zam opens their tables
// under the same setting.
bool f_przed(double& dlug) {
    dlug = 0;
    if (!setting(2)) return true;
    db::WorkArea* k = find("kontrahe");
    if (k) suite::customers::obl_zadluzenie(db::field_text(*k, "kontrahent"), dlug);
    return true;
}

// Prints the orders of the customer on whom KONTRAHE stands and corrects their statuses. dlug is a
// copy, so the sum built up here ends with the call, while lp is a reference and numbers the rows
// on from one customer to the next. With either table not open nothing is printed and the result
// is still true.
bool weryf_zam(const Value& d_od, const Value& d_do, double& lp, double dlug) {
    db::WorkArea* k = find("kontrahe");
    db::WorkArea* n = find("naglowek");
    if (!k || !n) return true;
    const Frame f = Frame::make();
    const std::string kontr = db::field_text(*k, "kontrahent");
    const std::string skrot = padr(text::_p(db::field_text(*k, "skrot")), 10);
    const double limit = db::field_num(*k, "limit_z");
    const std::string base = suite::przeds() + suite::zaklad() + kontr + "Z";
    const Date od = d_od.is_date() ? d_od.date() : Date{};
    const Date dd = d_do.is_date() ? d_do.date() : today();
    // semaf_t and semaf_f take no work area and act on the selected one, so NAGLOWEK has to be
    // selected throughout the walk.
    db::AreaGuard g(n->number());
    n->set_order(kHeaderByCustomer);
    // Bound 0 is the first key of the period and bound 1 the last. Both share the same base, so
    // the count and the walk stay with this customer's "Z" headers of the current enterprise and
    // branch.
    db::db_set_scope(*n, 0, Value(base + dtos(od)));
    db::db_set_scope(*n, 1, Value(base + dtos(dd)));
    const uint64_t count = db::cmx_key_count(*n);
    const bool debt_control = setting(1), count_orders = setting(3);
    if (count > 0) {
        bool first = true;
        for (n->go_top(); !n->eof(); n->skip()) {
            // A header that fails one of the tests below ends the walk; it is not merely skipped.
            const double status = db::field_num(*n, "status");
            const Value data = db::field_value(*n, "data_dok");
            if (!(status > 0) || (data.is_date() && data.date() > dd) ||
                db::field_text(*n, "kontrahent") != kontr ||
                db::field_text(*n, "zaklad") != suite::zaklad() ||
                db::field_text(*n, "przeds") != suite::przeds())
                break;
            // The customer's short name and limit appear on the first row and are blank on the
            // following ones, with the same widths so that the frame holds.
            const std::string s_col = first ? skrot : std::string(10, ' ');
            const std::string l_col = first ? str(limit, 13, 2) : std::string(13, ' ');
            // Example with a limit of 1000 and a starting debt of 300: an order of 500 brings the
            // debt to 800 and is approved, the next of 400 brings it to 1200 and is refused. The
            // refused order stays in the sum, so those after it are weighed against 1200 and more.
            // Realised orders (status 3) are not added.
            first = false;
            if (count_orders && status < 3)
                dlug += db::field_num(*n, "wartosc") + db::field_num(*n, "kw_podatku");
            // A debt equal to the limit is still within it.
            const bool within = !(dlug > limit);
            std::string text;
            if (status == 3) {
                text = "Zrealizowane";
            } else if (!debt_control) {
                // Without debt control the stored status is merely reported and nothing is
                // written.
                text = status == 2 ? "Dopuszczone" : status == 1 ? "Nie dopuszczone" : "";
            } else {
                const double wanted = within ? 2 : 1;
                const std::string verdict = within ? "Dopuszczone" : "Nie dopuszczone";
                // No lock is taken when the stored status already agrees with the verdict.
                if (status == wanted) {
                    text = verdict;
                } else if (db::semaf_t(true)) {
                    // The semaphore is held here but not the record lock, hence the false:
                    // write_approval_status takes and releases the record lock itself and looks at
                    // the stored status again under it.
                    switch (write_approval_status(*n, wanted, false)) {
                        case ApprovalWrite::kWritten:
                            text = verdict;
                            break;
                        // The order was counted while it still stood below 3. Its value is taken
                        // out again so that the customer's later orders are not weighed against
                        // it.
                        case ApprovalWrite::kRealised:
                            // realised meanwhile: no longer part of the debt
                            if (count_orders)
                                dlug -=
                                    db::field_num(*n, "wartosc") + db::field_num(*n, "kw_podatku");
                            text = "Zrealizowane";
                            break;
                        // The stored status stays as it was and the row says so in place of a
                        // verdict. The order's value remains in the debt for the following rows.
                        case ApprovalWrite::kLocked:
                            text = "Brak blokady";
                            break;
                    }
                    db::semaf_f();
                } else {
                    text = "Brak blokady";
                }
            }
            lp += 1;
            print_row(f.row(str(lp, 7, 0), s_col, l_col,
                            db::field_text(*n, "dokument") + " " + db::field_text(*n, "nr_dowodu") +
                                " " + date_text(data),
                            padr(text, 16)));
        }
    } else {
        lp += 1;
        // padded to the width of the order column, so that the row keeps the frame
        print_row(f.row(str(lp, 7, 0), skrot, str(limit, 13, 2),
                        padr(text::_p("Brak zamo`wien`"), 65), std::string(16, ' ')));
    }
    // The scope is lifted before leaving, otherwise NAGLOWEK would stay confined to this
    // customer's period for whoever uses it next.
    db::db_set_scope(*n, 255, Value());
    return true;
}

// Returns a pair: the array of heading lines, ending with the column titles, and the single line
// that closes the frame. Both come from the same Frame::make() as the rows, so heading, rows and
// foot match as long as p_graf does not change during the printout.
Value nagl_stopka(const std::string& rodz, const Value& d_od, const Value& d_do) {
    const Frame f = Frame::make();
    const std::string kind = rodz == "1" ? "Stali" : rodz == "2" ? "Jednokrotni" : "Wszyscy";
    Array head = {
        Value(padc(text::_p("Weryfikacja dopuszczenia zamo`wien` do realizacji"), 105)),
        Value(""),
        Value("P: " + memvar::text("p_nazwa_p")),
        Value("Z: " + memvar::text("p_nazwa_z")),
        Value(""),
        Value("Parametry zamo`wien`"),
        Value(""),
        Value("Kontrola nalex`nos`ci kontrahenta: " + yes_no(setting(1))),
        Value("Obliczanie wste`pne nalex`nos`ci:"),
        Value("   wynikaja`cych z rozrachuko`w: " + yes_no(setting(2))),
        Value("   wynikaja`cych z niezrealizowanych zamo`wien`: " + yes_no(setting(3))),
        Value(""),
        Value("Kontrahenci: " + kind),
        Value("Okres weryfikacji zamo`wien`: od " + date_text(d_od) + " do " + date_text(d_do)),
        Value(""),
        Value(f.rule(f.tl, f.tj, f.tr)),
        Value(f.row("  Lp   ", "  Kontr.  ", text::_p(" Limit zadl`. "),
                    padc(text::_p("Zamo`wienie"), 65), padc("Status", 16))),
        Value(f.rule(f.lj, f.x, f.rj)),
    };
    return Value::array({Value::array(std::move(head)), Value(f.rule(f.bl, f.bj, f.br))});
}

// Opens the tables, asks for the parameters and hands tk::gen a table of 22 slots whose blocks do
// the work for a customer. False when the tables cannot be opened or the operator leaves with Esc.
bool gg_dop_zam() {
    const int selected = db::areas().current_area();
    memvar::PrivateScope scope;
    Value d_od(make_date(1900, 1, 1)), d_do(today()), jaki_kontrah("");
    scope.declare("extension", Value(""));
    scope.declare("kod", Value(1));
    scope.declare("T_glob", Value::array({suite::customers::kntstgen()}));
    const bool with_debt = setting(2);
    // The mode string has one letter for each table of the set, so the two must be changed
    // together.
    const char* set = with_debt ? "ROZRACH | WALUTY | KONTRAHE" : "KONTRAHE";
    if (!db::_open_set(set, with_debt ? "SSS" : "S")) return false;
    // Declared after the successful open, so a failed one closes nothing, while leaving the
    // parameter window with Esc still closes the set and selects the former area again.
    struct Close {
        const char* set;
        int selected;
        ~Close() {
            db::_close_set(set);
            db::areas().select_area(selected);
        }
    } close{set, selected};
    if (!par_dop_zam(jaki_kontrah, d_od, d_do)) return false;
    const std::string kind = jaki_kontrah.as_str();
    {
        // These live in an inner block so that the saved areas are restored before Close closes
        // the customer table.
        db::SavedAreas saved_n, saved_k;
        saved_n.save("NAGLOWEK", kHeaderByCustomer);
        saved_k.save("KONTRAHE", 2);
        term::clear_keyboard();
        ini_tab_par();
        // The extension follows the kind: ".kz1", ".kz2", or ".kz3" when both kinds were chosen.
        memvar::assign("extension", Value(".kz" + (kind.empty() ? std::string("3") : kind)));
        Value blocks = Value::array(0), defs = Value::array(0), caps = Value::array(0);
        suite::customers::przygkontr(kind, blocks, defs, caps);
        auto block = [](std::function<Value()> fn) { return rez::block(std::move(fn)); };
        auto field = [](const char* name) {
            db::WorkArea* k = find("kontrahe");
            return k ? db::field_text(*k, name) : std::string();
        };
        // Five index orders, one for each sort choice in a[6], a[7] and a[8], whose entries must
        // keep the same sequence. A single kind uses other orders than both kinds together, and
        // the start key in a[9] then carries the kind as well.
        Array orders_of;
        for (int o :
             kind.empty() ? std::vector<int>{2, 3, 4, 8, 10} : std::vector<int>{5, 6, 7, 9, 11})
            orders_of.push_back(block([o] {
                if (db::WorkArea* k = find("kontrahe")) k->set_order(o);
                return Value(o);
            }));
        // Shared by the blocks below through references: f_przed sets dlug, weryf_zam reads it and
        // counts lp on. They must therefore outlive the call of tk::gen.
        double dlug = 0, lp = 0;
        std::vector<Value> a(22);
        a[0] = Value("Weryfkacja dopuszczenia zamo`wien` do realizacji");
        a[2] = blocks;
        a[3] = defs;
        a[4] = caps;
        a[5] = Value::array(std::move(orders_of));
        a[6] = Value::array(
            {Value("Skro`tu"), Value("Nazwy"), Value("Adresu"), Value("NIP-u"), Value("Numeru")});
        a[7] = Value::array({
            block([field] { return Value(field("skrot")); }),
            block([field] { return Value(left(field("nazwa"), 30) + ".."); }),
            block([field] {
                return Value(left(alltrim(field("miasto")), 24) + ", " + field("ulica") + "..");
            }),
            block([field] { return Value(suite::daj_nip(field("nip"))); }),
            block([field] { return Value(field("numer")); }),
        });
        a[8] = Value::array({Value("Skro`t"), Value("Nazwa (nazwisko)"), Value("Adres"),
                             Value("NIP"), Value("Numer")});
        const std::string start = suite::przeds() + kind;
        a[9] = block([start] { return Value(start); });
        // False once the record belongs to another enterprise. Kind "1" takes the customers with
        // wybrany set, kind "2" those without it, and an empty kind takes both.
        a[10] = block([kind] {
            db::WorkArea* k = find("kontrahe");
            if (!k || db::field_text(*k, "przeds") != suite::przeds()) return Value(false);
            if (kind == "1") return Value(db::field_value(*k, "wybrany").as_log());
            if (kind == "2") return Value(!db::field_value(*k, "wybrany").as_log());
            return Value(true);
        });
        a[11] = block([&dlug] { return Value(f_przed(dlug)); });
        a[12] = block([&] { return Value(weryf_zam(d_od, d_do, lp, dlug)); });
        a[13] = Value(true);
        // Puts the row number back to zero, so that the numbering starts again at 1.
        a[14] = block([&lp] {
            lp = 0;
            return Value(true);
        });
        a[15] = block([] { return Value(true); });
        a[16] = block([field] { return Value("Kontrahent: " + field("skrot")); });
        a[17] = block([&] { return nagl_stopka(kind, d_od, d_do); });
        // tk::gen is given no work area, so the customer table is selected beforehand.
        if (db::WorkArea* k = find("kontrahe")) db::areas().select_area(k->number());
        tk::gen(a);
    }
    return true;
}

namespace {

const expr::Registrar reg_gg_dop_zam("GG_DOP_ZAM", [](expr::Args&) { return Value(gg_dop_zam()); });
// The row number is handed back to the caller when the third argument was passed by reference. The
// debt goes in as a plain value, and the caller does not see it grow.
const expr::Registrar reg_weryf_zam("WERYF_ZAM", [](expr::Args& a) {
    double lp = a[2].as_num();
    const bool r = weryf_zam(a[0], a[1], lp, a[3].as_num());
    if (a.by_ref(2)) a[2] = Value(lp);
    return Value(r);
});

}  // namespace

}  // namespace orders

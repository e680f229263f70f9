// The window of the linked cartons and foils of the sales document under edit (Ctrl+F5 of the
// item editor in that mode): the TYMOPAK entries of every goods line, their quantities
// corrected in place, entries deleted and added by hand (one carton and one foil a line at
// most), with the totals of cartons, foils and packaging under the list.
//
// TYMOPAK is the process's own work table: it is written without locks. The window gives back
// the screen, the colour set, the key-help line and the caller's work area on every way out.
#include <algorithm>
#include <span>
#include <vector>

#include "packaging/links/links.h"
#include "packaging/packaging.h"
#include "packaging/shared.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace packaging {
namespace {

// Order of TYMOPAK whose key is the goods line's record number in 7 characters, its code in 13 and
// its warehouse in 3. Record 12, code ABC, warehouse 1 gives five spaces and "12", "ABC" and ten
// spaces, two spaces and "1". Seeks must build the key with exactly these widths.
constexpr int kEntriesByLine = 3;
constexpr int kTotalsRow = 20;
// Position of the quantity column, counted from 1 in the order shtymoppow adds the columns. A
// column put in before it must move this number too, because editing is allowed on this position
// alone.
constexpr int kQuantityColumn = 6;

void say(const Value& v) {
    tk::kom3(v, 0, 0, 3);
}

// The picture of quantities: whole numbers, with sp_ilosc decimals when it is 1 or more.
std::string picture(const char* whole) {
    // With sp_ilosc at 2, "9999999" becomes "9999999.99"; at 0 the text stays without a decimal
    // point. A fraction is cut off, so 0.9 counts as 0.
    const int d = static_cast<int>(memvar::num("sp_ilosc", 0));
    return d >= 1 ? std::string(whole) + "." + std::string(static_cast<size_t>(d), '9')
                  : std::string(whole);
}

// Nothing keeps a running total: sum_tymop fills the three sums anew on each call, so this must
// run after every change of an entry. The columns follow the label text drawn by shtymoppow from
// column 4: "Folie:" ends at 34 and its sum starts at 35, "Opakowania:" ends at 62 and its sum
// starts at 63. Changing the labels means changing these numbers.
void show_totals() {
    double k = 0, f = 0, o = 0;
    sum_tymop(k, f, o);
    const std::string bold = k_bold(Value(0), Value(38));
    const std::string pic = picture("9999999");
    devpos(kTotalsRow, 13);
    devout(transform(Value(k), pic), bold);
    devpos(kTotalsRow, 35);
    devout(transform(Value(f), pic), bold);
    devpos(kTotalsRow, 63);
    devout(transform(Value(o), pic), bold);
}

// One goods line that may take another entry.
struct Offered {
    std::string shown;  // " code "
    // Warehouse and TYMCZAS record number of the goods line. Together with the code they make the
    // key of the line's entries in TYMOPAK; rec is what gets stored there as rek_glowny.
    double mag;
    uint32_t rec;
    // One value is enough because ins_oppow offers only lines with fewer than two entries, so
    // there is at most one kind to remember.
    int present;  // 0 none, 1 a foil, 2 a carton (or another kind)
};

// Checks the packaging in v against the goods line and completes v from the STAN_MAG card. It runs
// as the check of the packaging field and again when the form is left. v is changed only after
// every test has passed. There is one way out, because the saved state of STAN_MAG must be put
// back on refusal as well as on success; do not add an early return.
bool ok_oppow(const Offered& line, LinkValues& v) {
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 1);
    db::WorkArea& m = need("stan_mag");
    bool ok = true;
    // The list is shown unless the code, price and warehouse of the field name a packaging
    // card that no other card of the same code follows.
    bool list = alltrim(v.opakowanie).empty();
    uint32_t chosen = 0;
    if (!list) {
        // Order 1: branch, goods type, card marker, code and price; the warehouse is looked for
        // among the cards of that code and price.
        const std::string mat = padr(v.opakowanie, 13);
        // The price is compared as text of fixed width, which matches the index key and avoids
        // comparing doubles: 12.5 becomes eight spaces and "12.50".
        const std::string price = str(v.cen_opak, 13, 2);
        // Tells whether the card under the pointer is still a packaging card of this code and
        // branch. The price is left out on purpose of the search: the loop below adds it, while
        // the later look at the next card must also notice the same code at another price.
        auto same_code = [&] {
            return !m.eof() && db::field_text(m, "material") == mat &&
                   db::field_text(m, "grupa") == "o" && db::field_text(m, "filt") == "11" &&
                   db::field_text(m, "przeds") + db::field_text(m, "zaklad") == suite::branch_key();
        };
        m.set_order(1);
        // The seek lands on the first card of the code and price, and the walk goes on until the
        // warehouse fits or the group ends. A seek that finds nothing ends the loop at once
        // through same_code, leaving chosen at 0, which opens the list.
        for (m.seek(Value(text::_pl(suite::branch_key() + "o11" + mat + price)));
             same_code() && str(db::field_num(m, "cena"), 13, 2) == price; m.skip(1))
            if (db::field_num(m, "magazyn") == v.mag_opak) {
                chosen = m.recno();
                break;
            }
        if (chosen == 0) {
            list = true;
        } else {
            // Looks one card ahead. If 12.50 was found and the next card has the same code at
            // 14.00, or at 12.50 in another warehouse, the choice is ambiguous and the list
            // decides. The skip has moved the pointer, so it is put back on the found card.
            m.skip(1);
            if (same_code()) list = true;
            m.go_to(chosen);
        }
    }
    if (list) {
        if (view_opak_list(rtrim(v.opakowanie))) {
            chosen = m.recno();
        } else {
            say(Value("Nie wybrano x`adnego opakowania !"));
            ok = false;
        }
    }
    if (ok) {
        m.go_to(chosen);
        const std::string code = db::field_text(m, "material");
        const double mag = db::field_num(m, "magazyn");
        const std::string kind = db::field_text(m, "rodz_opak");
        db::WorkArea& t = need("tymopak");
        t.set_order(kEntriesByLine);
        const std::string line_code = alltrim(line.shown);
        // Comparing the first entry of the line is enough, since an offered line has at most one.
        // The seek uses the goods line's code and warehouse; the packaging's own code and
        // warehouse are compared afterwards.
        if (t.seek(Value(
                text::_pl(str(line.rec, 7, 0) + padr(line_code, 13) + str(line.mag, 3, 0)))) &&
            db::field_text(t, "opakowanie") == code && db::field_num(t, "mag_opak") == mag) {
            say(Value("Wybrane opakowanie jest jux` przypisane do towaru !"));
            ok = false;
        } else if (kind != "F" && kind != "K") {
            // A packaging without a carton or foil kind is refused: it would count as neither.
            say(Value::array({Value("Dla wybranego opakowania brak definicji"),
                              Value("rodaju opakowania \"Karton\" lub \"Folia\"")}));
            // Each kind is refused only against itself: a line with a foil (present 1) still takes
            // a carton "K" but not a second "F", and a line with a carton (present 2) the reverse.
            ok = false;
        } else if ((kind == "K" && line.present == 2) || (kind == "F" && line.present == 1)) {
            tk::kom3(
                Value::array({Value(kind == "K" ? "Wprowadzane jest opakowanie typu \"Karton\"."
                                                : "Wprowadzane jest opakowanie typu \"Folia\"."),
                              Value("Towar ma jux` przypisane opakowanie tego typu!"),
                              Value("Nie mox`na do towaru przypisac` opakowan`"),
                              Value("powia`zanych tego samego rodzaju.")}),
                0, 0, 5);
            ok = false;
        } else {
            // Code and warehouse come from the card, so a choice from the list replaces what was
            // typed. The price is taken only with sp_ceny on, rounded to the two decimals the
            // search by price uses; otherwise it is 0.
            v.opakowanie = code;
            v.mag_opak = mag;
            v.cen_opak = memvar::log("sp_ceny") ? e_round(db::field_num(m, "cena"), 2) : 0;
        }
    }
    db::odtw_obszar(saved);
    return ok;
}

// INS_OPPOW: the add form; the record number of the new entry, 0 when none was added.
uint32_t ins_oppow() {
    tk::ColourSetGuard colours{Value(38)};
    db::SavedAreas saved;
    // The scan below and ok_oppow move the pointers of these three areas, so their state is saved
    // before anything is read.
    saved.save("TYMCZAS", 1);
    saved.save("TYMOPAK", kEntriesByLine);
    saved.save("STAN_MAG", 2);
    db::WorkArea& l = need("tymczas");
    db::WorkArea& t = need("tymopak");
    std::vector<Offered> offered;
    for (l.go_top(); !l.eof(); l.skip(1)) {
        const std::string mat = db::field_text(l, "material");
        if (alltrim(mat).empty()) continue;
        const double mag = db::field_num(l, "magazyn");
        int count = 0, present = 0;
        // Counts the entries of this goods line. The seek goes to the first one and the walk stops
        // at the first entry with another code, warehouse or record number; if the line has none,
        // the count stays 0. A line with one foil is offered with present 1, a line with two
        // entries is left out.
        for (t.seek(Value(text::_pl(str(l.recno(), 7, 0) + mat + str(mag, 3, 0)))); !t.eof();
             t.skip(1)) {
            if (db::field_text(t, "material") != mat || db::field_num(t, "mag_mat") != mag ||
                db::field_num(t, "rek_glowny") != l.recno())
                break;
            ++count;
            present = db::field_text(t, "rodz_opak") == "F" ? 1 : 2;
        }
        if (count < 2) offered.push_back({" " + rtrim(mat) + " ", mag, l.recno(), present});
    }
    // Leaving here also guarantees that offered is not empty, which current() below relies on: its
    // clamp needs an upper bound of at least 1.
    if (offered.empty()) {
        say(Value::array({Value("Nie mox`na dopisac` wie`cej opakowan` powia`zanych!"),
                          Value("Brak pozycji dokumentu lub do wszystkich"),
                          Value("przypisano komplet opakowan`")}));
        return 0;
    }
    LinkValues v;
    v.opakowanie = std::string(13, ' ');
    Value choice(1.0);
    bool added = false;
    {
        tk::WindowGuard win(tk::_rozwin(-2, 5, 5, 12, 75, "Nowe opakowanie powia`zane", Value(38)));
        devpos(7, 8);
        devout(tk::screen_form("Towar, do kto`rego przypisywane jest opakowanie:"));
        devpos(9, 8);
        devout("Przypisywane opakowanie: ");
        devpos(10, 8);
        devout(tk::screen_form("Przypisana ilos`c`:"));
        devpos(11, 8);
        devout("Rodzaj opakowaia: ");
        tk::StatlineGuard help(
            "F2-Lista,\x18\x19-Wybo`r pozycji,\x1B\x1ASPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        const std::string bold = k_bold(Value(0), Value(38));
        Array texts;
        for (const Offered& o : offered) texts.push_back(Value(o.shown));
        const Value list = Value::array(std::move(texts));
        // The choice is a number counted from 1, held as a Value for wybor_op. It is clamped
        // before it becomes an index, so 0 gives the first line and a number past the end the
        // last.
        auto current = [&]() -> const Offered& {
            const int i =
                std::clamp(static_cast<int>(choice.as_num()), 1, static_cast<int>(offered.size()));
            return offered[static_cast<size_t>(i - 1)];
        };
        // 1 is the goods line, 2 the packaging, 3 the quantity. Each turn of the loop handles one
        // field, then inc_opcje changes the number or tells that the form is being left.
        int field = 1;
        for (;;) {
            if (field == 1) {
                tk::wybor_op(8, 12, choice, list);
                devpos(8, 27);
                devout(" mag.: ");
                devpos(8, 33);
                devout(str(current().mag, 3, 0), bold);
            } else if (field == 2) {
                Value code(padr(v.opakowanie, 13));
                // F2 must update three places: v, the edited variable and the buffer of the active
                // field. Without the last, the field would go on showing and storing the old text.
                // The block refers to local variables, so the former key block has to be back
                // before they go out of scope.
                const Value old = setkey(K_F2, make_block([&](std::span<Value>) {
                                             std::string opak = code.as_str();
                                             int mag = static_cast<int>(v.mag_opak);
                                             double cena = v.cen_opak;
                                             if (slow_opak(opak, mag, cena)) {
                                                 v.opakowanie = opak;
                                                 v.mag_opak = mag;
                                                 v.cen_opak = cena;
                                                 code = Value(padr(v.opakowanie, 13));
                                                 if (tk::GetPtr g = tk::getactive()) {
                                                     g->var_put(code);
                                                     g->update_buffer();
                                                     g->display(true);
                                                 }
                                             }
                                             return Value();
                                         }));
                // The check works on a copy, so a refused packaging leaves v as it was. After
                // success the field variable is set again, because ok_oppow may have taken another
                // code from the list.
                const Value check = make_block([&](std::span<Value>) {
                    LinkValues c = v;
                    c.opakowanie = code.as_str();
                    if (!ok_oppow(current(), c)) return Value(false);
                    v = c;
                    code = Value(padr(v.opakowanie, 13));
                    return Value(true);
                });
                tk::read_par(9, 33, code, Value(std::string(13, 'X')), check);
                setkey(K_F2, old);
                if (!alltrim(v.opakowanie).empty()) {
                    devpos(9, 48);
                    devout(" mag.:");
                    devpos(9, 55);
                    devout(str(v.mag_opak, 3, 0), bold);
                    devpos(11, 26);
                    devout(t_rodz_op(v.opakowanie, v.mag_opak, Value(true)), bold);
                } else {
                    // Ten blanks from column 48 cover both the label and the warehouse number,
                    // which ends at column 57.
                    devpos(9, 48);
                    devout(std::string(10, ' '));
                }
            } else {
                Value q(v.ilosc, 13, 5);
                // Zero is accepted, only a negative quantity is refused. The picture is 13
                // characters wide, like the value: 7 digits, the point and 5 decimals.
                const Value check = make_block([&](std::span<Value>) {
                    if (q.as_num() < 0) {
                        say(Value("Ilos`c` nie moxe byc`ujemna!"));
                        return Value(false);
                    }
                    return Value(true);
                });
                tk::read_par(10, 26, q, Value("9999999.99999"), check);
                v.ilosc = q.as_num();
            }
            if (!tk::inc_opcje(field, 3, 3)) continue;
            if (lastkey() == K_ESC) break;
            LinkValues c = v;
            // The packaging is checked again because the goods line may have been changed after
            // field 2: a carton accepted for a line with a foil does not fit a line that already
            // has a carton. A refusal returns to the form with the entered values kept.
            if (!ok_oppow(current(), c)) continue;
            v = c;
            added = true;
            break;
        }
        if (added) {
            const Offered& o = current();
            // The blank record is appended to the current area, so TYMOPAK is selected first. If
            // the append fails, control falls through to the return of 0. material, mag_mat and
            // rek_glowny must be those of the offered line, or the entry will not be found under
            // it. The return inside the block still closes the window through its guard.
            db::AreaGuard g(t.number());
            if (db::_appe_blan(false)) {
                db::put_field(t, "opakowanie", Value(padr(v.opakowanie, 13)));
                db::put_field(t, "mag_opak", Value(v.mag_opak, 3, 0));
                db::put_field(t, "cen_opak", Value(0.0, 13, 2));
                db::put_field(t, "ilosc", Value(v.ilosc, 13, 5));
                db::put_field(t, "material", Value(padr(alltrim(o.shown), 13)));
                db::put_field(t, "mag_mat", Value(o.mag, 3, 0));
                db::put_field(t, "rodz_opak", Value(t_rodz_op(v.opakowanie, v.mag_opak)));
                db::put_field(t, "rek_glowny", Value(static_cast<double>(o.rec), 7, 0));
                t.table().flush_record();
                return t.recno();
            }
        }
    }
    return 0;
}

}  // namespace

// Runs the window as a loop: the browse is stabilized, a key is read and either the browse handles
// it or a branch here edits, deletes or adds an entry. Each change is flushed, then obl_il_op
// recomputes and redraw shows the new sums and rows. The pointer must stand on the changed entry
// when obl_il_op is called, as it takes no argument.
void shtymoppow(int top, int left, int bottom, int right) {
    db::WorkArea& t = need("tymopak");
    const std::string screen = savescreen(0, 0, 24, 79);
    tk::ColourSetGuard colours{Value(38)};
    Value saved;
    const int caller = db::areas().current_area();
    // With no area in use nothing is saved and saved stays other than an array, which the
    // restoring at the end tests for.
    if (db::WorkArea* c = db::areas().current())
        db::zap_obszar(saved, c->alias(), c->order_number());
    db::areas().select_area(t.number());
    t.set_order(kEntriesByLine);
    memvar::PrivateScope privates;
    // A logical lPodglad already set by a caller is kept; otherwise a private false one is
    // declared for the time of this window.
    if (!memvar::value("lPodglad").is_log()) privates.declare("lPodglad", Value(false));
    auto b = packaging_browse(top, left, bottom, right);
    whole_range(*b);
    db::WorkArea* w = &t;
    // The block is called long after this lambda returns, so it holds the area pointer and a copy
    // of fn; a reference to fn would dangle.
    auto column = [&](const std::string& heading, std::function<Value(db::WorkArea&)> fn) {
        b->add_column(tk::tbcolumnnew(
            text::_p(heading), expr::make_block([w, fn](std::span<Value>) { return fn(*w); })));
    };
    const std::string qpic = picture("9 999 999");
    column("Towar", [](db::WorkArea& r) { return Value(text::_p(db::field_text(r, "material"))); });
    column("Mag", [](db::WorkArea& r) { return db::field_value(r, "mag_mat"); });
    column("Opakowanie",
           [](db::WorkArea& r) { return Value(text::_p(db::field_text(r, "opakowanie"))); });
    column("M.op.", [](db::WorkArea& r) { return db::field_value(r, "mag_opak"); });
    column("Rodz.op.", [](db::WorkArea& r) {
        const std::string k = db::field_text(r, "rodz_opak");
        return Value(k == "K" ? "Karton" : k == "F" ? "Folia " : "      ");
    });
    column("Ilos`c`",
           [qpic](db::WorkArea& r) { return Value(transform(db::field_value(r, "ilosc"), qpic)); });
    column("Ilos`c` opak.", [qpic](db::WorkArea& r) {
        return Value(transform(db::field_value(r, "pelu_ilop"), qpic));
    });
    const std::string norm = k_norm(Value(0), Value(38));
    // The extra blank row is drawn only where there is room: top 7 puts it on row 3, the row above
    // the title on row 4.
    if (top > 6) {
        devpos(top - 4, 2);
        devout(std::string(76, ' '), norm);
    }
    devpos(top - 3, 2);
    devout(std::string(76, ' '), norm);
    devpos(top - 3, 2);
    devout(padc(text::_p("Opakowania powia`zane"), 76), k_bold(Value(0), Value(38)));
    devpos(kTotalsRow, 2);
    devout(std::string(76, ' '), norm);
    devpos(kTotalsRow, 4);
    devout("Kartony:                 Folie:                 Opakowania:", norm);
    tk::WindowGuard frame(tk::_rozwin(1, top - 1, 1, bottom + 1, 78, "", Value(35)));
    t.go_top();
    show_totals();
    tk::StatlineGuard help(
        "Tab/Ctrl+W/Esc/Ctrl+F5-Powro`t do dokumentu,Enter/F4-Edycja opakowania,Ins-Dadanie "
        "opakowania powia`zanego,Del-Usunie``cie opakowania powia`zanego");
    tk::daj_wzorzec(Value(""), Value(""));
    uint32_t drawn = 0;
    auto redraw = [&] {
        show_totals();
        db::areas().select_area(t.number());
        b->refresh_all();
    };
    for (;;) {
        const bool stable = tk::stabilize_redrawn(*b, t, drawn);
        int key;
        // End of file on a settled browse means that no entry is left. Insertion is then started
        // as if Ins had been pressed, instead of waiting for a key over an empty list.
        if (t.eof() && stable) {
            key = K_INS;
        } else {
            key = e_inkey(0);
            if (tk::ifdelfresh(*b)) continue;
        }
        if (tk::obs_obiekt(key, *b)) continue;
        if (key == K_ENTER || key == K_F4) {
            // Enter and F4 do nothing outside the quantity column, with no entry, or when blokada
            // gives true.
            if (b->col_pos() != kQuantityColumn || t.eof() || suite::blokada(3)) continue;
            const double old = db::field_num(t, "ilosc");
            Value q(old, 13, 5);
            const Value check = make_block([&](std::span<Value>) {
                if (q.as_num() < 0) {
                    say(Value("Wartos`c` w polu ILOSC nie mox`e byc` mniejsza od ZERA!"));
                    return Value(false);
                }
                return Value(true);
            });
            // One field read on its own: never the display pass of a form.
            const bool display_pass = tk::pikedycja(false);
            const bool typed =
                tk::read_par(b->cursor_screen_row(), b->column_screen_col(kQuantityColumn), q,
                             Value(qpic), check);
            tk::pikedycja(display_pass);
            // Esc leaves the entry as it was, whatever the field held.
            if (typed && q.as_num() != old) {
                db::put_field(t, "ilosc", Value(q.as_num(), 13, 5));
                t.table().flush_record();
                obl_il_op();
                redraw();
            } else {
                // The cell drawn again from the entry: nothing typed stays on it.
                b->refresh_current();
            }
        } else if (key == K_DEL) {
            if (t.eof()) continue;
            // The pointer is not moved between the deletion and obl_il_op, so the goods line of
            // the deleted entry is still at hand.
            t.delete_record();
            t.table().flush_record();
            obl_il_op();
            redraw();
        } else if (key == K_INS) {
            const bool empty = t.eof();
            // Refusing on an empty list closes the window. Going on would meet the empty list
            // again and ask the same question without end.
            if (empty && !tk::decyzja(true, Value("Czy dodac` nowe opakowanie ?"), 0, 0,
                                      Value("Rejestr opakowan` powia`zanych jest pusty!")))
                break;
            // The new entry's own line is recomputed and the browse stands on it; without a
            // new entry it stays on the entry it stood on.
            const uint32_t before = t.eof() ? 0 : t.recno();
            const uint32_t added = ins_oppow();
            db::areas().select_area(t.number());
            t.set_order(kEntriesByLine);
            if (added) {
                t.go_to(added);
                obl_il_op();
                redraw();
            }
            // Going to the top tests whether any entry exists; if none does, the form was left
            // without adding and the window closes. Otherwise the pointer is set again: with 4
            // before and 9 added it goes to 9, with nothing added back to 4.
            t.go_top();
            if (t.eof()) break;
            if (added || before) t.go_to(added ? added : before);
        } else if (key == K_ESC || key == K_CTRL_F5 || key == K_CTRL_W || tk::k_close(key)) {
            break;
        } else if (key == K_RIGHT) {
            b->right();
        } else if (key == K_LEFT) {
            b->left();
        } else if (key == K_END) {
            b->pan_end();
        } else if (key == K_HOME) {
            b->pan_home();
        }
    }
    // The order matters. The frame is closed by hand, since its guard would otherwise act after
    // restscreen and could spoil the restored picture. The caller's area is selected last, so that
    // restoring its saved state cannot leave another area current.
    frame.reset(Value());
    restscreen(0, 0, 24, 79, screen);
    if (saved.is_array()) db::odtw_obszar(saved);
    db::areas().select_area(caller);
}

}  // namespace packaging

// ZEST_PARAG: "Zestawienie paragono`w za okres", the statement of receipts. The operator chooses
// the period and all or some receipt kinds (a sale from the shop, fiscal); the receipts of the
// period are copied into a work table of this process, printed grouped by payment form, every
// page with the sums carried forward, and the work table is removed.
#include <string>
#include <vector>

#include "documents/dates_period.h"
#include "documents/doc_kinds.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/order_hooks.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "posting/statements/statements.h"

using namespace platform;

namespace posting {

namespace {

// Both keys are handed to the marking list as extra keys that end the menu. Ins is then recognised
// by term::lastkey().
constexpr int kInsKey = 22;
constexpr int kCtrlEnterKey = 10;

// The receipt kinds: a sale from the shop printed on a fiscal printer.
std::vector<std::string> receipt_kinds() {
    // Each entry carries one leading character, which the marking list replaces with its mark,
    // followed by the three-character symbol. The position is required by the call but not used
    // here. Without DOKUMENT the block accepts nothing.
    db::WorkArea* dk = db::areas().find("dokument");
    int position = 0;
    return suite::daj_t_dokum(expr::make_block([dk](std::span<Value>) {
                                  return Value(dk && db::field_text(*dk, "oper_kier") == "s" &&
                                               db::field_text(*dk, "magazyn") == "3" &&
                                               db::field_text(*dk, "fiskalny") == "1");
                              }),
                              &position, "Pr ");
}

// The choice has three shapes: the word "wszystkie", an empty string, or symbols each closed by
// "`". The row shows which shape it is and not the symbols, so "Pr `" appears as "Wybrane". Label
// and value make 19 + 30 = 49 characters, the width of the other rows.
std::string kinds_row(const std::string& choice) {
    const std::string shown =
        choice == "wszystkie" ? "Wszystkie" : (choice.empty() ? "Brak" : "Wybrane");
    return "  Symbol paragonu: " + padr(shown, 30);
}

// Thirteen places with two decimals, the same as the WARTOSC field and the last column of the
// printout.
std::string amount(double v) {
    return str(v, 13, 2);
}

// The process name in the file name keeps the work tables of two processes running at once apart.
// An empty company path means the current directory.
std::string work_base() {
    const std::string& f = db::przeds_path();
    return (f.empty() ? std::string(".") : f) + "/" + fs::nazwa_procesu() + "p";
}

// Removes the table and its index together. The table has to be closed before this is called.
void erase_work(const std::string& base) {
    fs::ferase(base + ".dbf");
    fs::ferase(base + std::string(db::kIndexExtension));
}

// ZROB_TMP: the empty work table tmp_parag, open exclusively, in its order by payment form,
// date and kind; base receives its file name without extension.
bool zrob_tmp(std::string& base) {
    // On success tmp_parag is left as the current table; on failure the area found here is
    // selected again and the files are gone. The caller may therefore return at once on false,
    // without cleaning up.
    const int selected = db::areas().current_area();
    base = work_base();
    auto field = [](const char* n, const char* t, double w, double d) {
        return Value::array({Value(n), Value(t), Value(w), Value(d)});
    };
    const Value structure =
        Value::array({field("DOKUMENT", "C", 3, 0), field("NR_DOWODU", "C", 50, 0),
                      field("DATA_DOK", "D", 8, 0), field("FORMA_PLAT", "C", 30, 0),
                      field("WARTOSC", "N", 13, 2), field("OPERATOR", "C", 20, 0)});
    // An index left by a run that was cut short would not belong to the new, empty table.
    fs::ferase(base + std::string(db::kIndexExtension));
    if (!db::create_dbf(base, "tmp_parag", structure)) {
        erase_work(base);
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
        db::areas().select_area(selected);
        return false;
    }
    db::WorkArea& t = *db::areas().find("tmp_parag");
    try {
        // The print depends on this order: receipts of one payment form stand together, so a
        // change of forma_plat marks the end of a group. The form has a fixed width of 30, so the
        // dates line up behind it, and dtos gives year, month, day, which sorts as text in
        // calendar order.
        db::ord_create(t, "", {"jeden", "forma_plat + dtos( data_dok ) + dokument", "! DELETED()"});
        t.set_order(1);
        db::areas().select_area(t.number());
        return true;
    } catch (const RuntimeError&) {
        // Closed first, because the files are erased next.
        db::areas().close(t.number());
        erase_work(base);
    }
    db::areas().select_area(selected);
    return false;
}

// ZBIERZ_DANE: the receipts of the period and of the chosen kinds copied from NAGLOWEK (its
// order by date current) into tmp_parag; false, with a message, when there is none.
bool zbierz_dane(const std::string& typ, Date od, Date do_, const std::string& okres,
                 const std::string& cParagony) {
    db::WorkArea& h = *db::areas().find("naglowek");
    db::WorkArea& t = *db::areas().find("tmp_parag");
    const std::string br = suite::przeds() + suite::zaklad();
    const std::string all = memvar::text("parag_all");
    // A day is treated as a range whose two ends are equal, so the test against do_ in the loop
    // covers it.
    if (typ == "D") do_ = od;
    // The bounds are the branch followed by a date, or by year and month for a month. A range of 5
    // to 9 March 2024 runs from branch + "20240305" to branch + "20240309"; for March as a month
    // both bounds are branch + "202403".
    const std::string top = br + (typ == "M" ? okres : dtos(od));
    const std::string bottom = typ == "O" ? br + dtos(do_) : top;
    db::cmx_set_scope(h, 0, Value(top));
    db::cmx_set_scope(h, 1, Value(bottom));
    // The scope is lifted on each way out, an exception included, so NAGLOWEK does not stay
    // limited to the period.
    struct ScopeBack {
        db::WorkArea& h;
        ~ScopeBack() {
            db::cmx_set_scope(h, 0, Value());
            db::cmx_set_scope(h, 1, Value());
        }
    } scope_back{h};
    // The count spares an empty period the walk and gives the progress bar its full length.
    const double total = static_cast<double>(db::cmx_key_count(h));
    if (total > 0) {
        tk::WindowGuard note(tk::kom4(Value("zbieranie danych...")));
        tk::ProgressBar bar;
        h.go_top();
        double walked = 0;
        // The loop tests the branch and the period itself as well as relying on the scope. It can
        // stop at the first date beyond the period because the records come in date order: for
        // "202403" a header of 1 April gives "202404" and ends the walk.
        while (!h.eof() && db::field_text(h, "przeds") == suite::przeds() &&
               db::field_text(h, "zaklad") == suite::zaklad()) {
            const Date d = db::field_value(h, "data_dok").date();
            if (typ == "M" ? left(dtos(d), 6) != okres : d > do_) break;
            // The three-character symbol is looked for inside a list such as "Pr `". When the
            // choice is "wszystkie" the list is parag_all, which zest_parag must have filled
            // beforehand.
            const std::string kind = db::field_text(h, "dokument");
            // Only current documents are receipts: a collective VAT posting's header of the
            // kind is not.
            if (db::field_value(h, "aktualny").as_log(false) &&
                ((cParagony == "wszystkie" && contains(kind, all)) || contains(kind, cParagony))) {
                // The append works on the current table, so tmp_parag is selected for it and
                // NAGLOWEK again afterwards. Fields are written only when the record was really
                // added.
                db::areas().select_area(t.number());
                if (db::_appe_blan()) {
                    db::put_field(t, "dokument", Value(kind));
                    db::put_field(t, "nr_dowodu", db::field_value(h, "nr_dowodu"));
                    db::put_field(t, "data_dok", Value(d));
                    db::put_field(t, "forma_plat", db::field_value(h, "forma_plat"));
                    // The amount printed is wartosc plus kw_podatku: 100.00 and 23.00 are stored
                    // as 123.00.
                    db::put_field(t, "wartosc",
                                  Value(db::field_value(h, "wartosc").as_num() +
                                        db::field_value(h, "kw_podatku").as_num()));
                    db::put_field(t, "operator", db::field_value(h, "operator"));
                }
                db::areas().select_area(h.number());
            }
            // Counts headers walked and not receipts copied, in step with the total taken from the
            // key count.
            bar.step(++walked, total);
            h.skip(1);
        }
    }
    // Covers both an empty scope and a period whose documents are all of other kinds or not
    // current.
    if (t.table().record_count() == 0) {
        tk::kom3(Value("Brak paragono`w w zadanym okresie!"), 0, 0, 3);
        return false;
    }
    return true;
}

// The frame characters of the printout.
struct Frame {
    // The order of the members is the order of the values in ini_znak, which fills them by
    // position. lzg, lzd and l1 join columns at the top, at the bottom and in the middle; poz1 and
    // pion are the horizontal and vertical strokes; rlz and rpz1 are the upper corners, rlz2 and
    // rpz the lower ones; dz2 and dz1 end a middle rule on the left and right.
    std::string lzg, lzd, l1, poz1, pion, rlz, rpz1, rlz2, rpz, dz1, dz2;
};

Frame ini_znak() {
    const bool graf = tk::graphic_frames();
    // Either variant yields one character, so the line widths are the same with graphic and with
    // plain frames.
    auto ch = [graf](int code, const char* plain) {
        return graf ? std::string(1, static_cast<char>(code)) : std::string(plain);
    };
    return {ch(194, "-"),  ch(193, "-"),  ch(197, "+"), ch(196, "-"), ch(179, "|"), ch(218, "/"),
            ch(191, "\\"), ch(192, "\\"), ch(217, "/"), ch(180, "|"), ch(195, "|")};
}

// Column widths of the table: 107 characters together, 114 with the seven vertical strokes. The
// receipt rows spell these widths out again, so a change here has to be made there and in
// final_line and group_sum too.
constexpr int kWidths[6] = {5, 10, 29, 20, 30, 13};

// Four joints separate the first five columns and last_joint stands before the amount. They differ
// around a group's sum, where the first five columns merge into one while the amount column goes
// on.
std::string rule(const Frame& f, const std::string& l, const std::string& joint,
                 const std::string& last_joint, const std::string& r) {
    std::string s = l;
    for (int i = 0; i < 6; ++i) {
        s += replicate(f.poz1, kWidths[i]);
        if (i < 4) s += joint;
        if (i == 4) s += last_joint;
    }
    return s + r;
}

// DR_PARAGONY: tmp_parag printed on the chosen device, a group per payment form.
void dr_paragony(const std::string& typ, Date od, Date do_, const std::string& okres,
                 const std::string& cParagony) {
    tk::WindowGuard note(tk::kom4(Value("drukowanie zestawienia paragono`w...")));
    tk::ProgressBar bar;
    db::WorkArea& t = *db::areas().find("tmp_parag");
    // The title and footer passed here are placeholders; the body assigns both privates before the
    // first line is printed. When no device is chosen the body does not run and nothing else needs
    // undoing.
    na_urzadzeniu("Zestawienie paragono`w", 0, Value::array(0), Value::array(0), false, [&] {
        const Frame f = ini_znak();
        const std::string linia_rozdz = rule(f, f.dz2, f.l1, f.l1, f.dz1);
        const std::string top = rule(f, f.rlz, f.lzg, f.lzg, f.rpz1);
        const std::string bottom = rule(f, f.rlz2, f.lzd, f.lzd, f.rpz);
        // closing ends the inner columns above a sum, opening starts them again below it.
        const std::string closing = rule(f, f.dz2, f.lzd, f.l1, f.dz1);
        const std::string opening = rule(f, f.dz2, f.lzg, f.l1, f.dz1);
        // The 98 is the first five columns, 94 characters, with the four strokes between them,
        // which brings this line to the same 114.
        const std::string final_line =
            f.rlz2 + replicate(f.poz1, 98) + f.lzd + replicate(f.poz1, 13) + f.rpz;
        const int width = static_cast<int>(linia_rozdz.size());
        std::string heads = f.pion;
        const char* head_texts[6] = {"L.p.",     "Data dok.",         "Dokument nr dokumentu",
                                     "Operator", "Forma pl`atnos`ci", "Wartos`c`"};
        for (int i = 0; i < 6; ++i) heads += centr(text::_p(head_texts[i]), kWidths[i]) + f.pion;
        const std::string title =
            centr(text::_p("Zestawienie paragono`w z podsumowaniem wartos`ci dla form pl`atnos`ci"),
                  width);
        std::string forma;
        double sum_forma = 0, sum_all = 0;
        // 26 + 70 + 4 puts 100 characters before the amount, so carried sums stand exactly under
        // the amount column.
        auto carried = [&](const std::string& label, double v) {
            return std::string(26, ' ') + padr(text::_p(label), 70) + std::string(4, ' ') +
                   amount(v);
        };
        // Builds the title without printing it. The device routines take it from dev_tytul when a
        // page begins, so it has to be up to date before any line that may start a new page.
        auto head = [&](const std::string& page, bool first) {
            std::vector<Value> l = {Value(page),
                                    Value(title),
                                    Value(""),
                                    Value("P: " + memvar::text("p_nazwa_p")),
                                    Value("Z: " + memvar::text("p_nazwa_z")),
                                    Value(""),
                                    Value("Data wykonania zestawienia: " + dtoc(today())),
                                    Value("")};
            if (first) {
                l.emplace_back("Parametry zestawienia");
                // A month such as "202403" is shown as 2024.03. The std::min keeps substr from
                // throwing when okres is shorter than four characters.
                if (typ == "D")
                    l.emplace_back(text::_p("Dzien`: ") + dtoc(od));
                else if (typ == "M")
                    l.emplace_back(text::_p("Miesia`c: ") + left(okres, 4) + "." +
                                   okres.substr(std::min<size_t>(4, okres.size()), 2));
                else
                    l.emplace_back("Okres: " + dtoc(od) + " - " + dtoc(do_));
                std::string kinds = "Paragony: Wszystkie";
                // The choice is cut into pieces of four, symbol and "`", so "Pr `Pa `" gives two
                // kinds. Once the text is longer than 110 characters the remaining kinds are
                // replaced by "...".
                if (cParagony != "wszystkie") {
                    kinds = "Paragony: " + alltrim(left(cParagony, 3));
                    for (size_t i = 1; i < cParagony.size() / 4; ++i) {
                        if (static_cast<int>(kinds.size()) > width - 4) {
                            kinds += "...";
                            break;
                        }
                        kinds += ", " + cParagony.substr(i * 4, 3);
                    }
                }
                l.emplace_back(kinds);
            } else {
                l.emplace_back(
                    carried("Z przeniesienia suma formy pl`atnos`ci: " + forma, sum_forma));
                l.emplace_back(carried("Z przeniesienia suma:", sum_all));
            }
            l.emplace_back(top);
            l.emplace_back(heads);
            l.emplace_back(linia_rozdz);
            memvar::assign("dev_tytul", Value::array(std::move(l)));
        };
        // dev_ss is the page being printed, so the prepared title bears the next number.
        auto next_head = [&] { head("Str. " + alltrim(str(memvar::num("dev_ss") + 1)), false); };
        auto foot = [&] {
            memvar::assign(
                "dev_stopka",
                Value::array(
                    {Value(bottom),
                     Value(carried("Do przeniesienia suma formy pl`atnos`ci: " + forma, sum_forma)),
                     Value(carried("Do przeniesienia suma:", sum_all)), Value(tk::txt_reklama())}));
        };
        // 1 + 96 + 2 + 1 characters come before the amount, which places it in the last column.
        auto group_sum = [&] {
            return f.pion + padl(text::_p("Suma formy pl`atnos`ci: " + forma), 96) + "  " + f.pion +
                   amount(sum_forma) + f.pion;
        };
        // The first page has nothing carried forward, so it shows the parameters of the statement
        // and its footer has no sums. Its title is printed explicitly, once both privates are set.
        head("Str. 1", true);
        memvar::assign("dev_stopka", Value::array({Value(tk::txt_reklama())}));
        tk::dev_tytul();
        db::areas().select_area(t.number());
        t.go_top();
        const double total = static_cast<double>(t.table().record_count());
        int licznik = 0;
        while (!t.eof()) {
            bar.step(++licznik, total);
            const std::string fp = db::field_text(t, "forma_plat");
            // The first receipt just names the group; without this case the empty starting value
            // would differ from it and print a sum for a group that does not exist. From the
            // second receipt on, the title and the footer are renewed before each row.
            if (licznik == 1)
                forma = fp;
            else
                next_head();
            foot();
            // The finished group gets its sum before the new one begins. Cash receipts of 10.00
            // and 20.00 followed by a card receipt print 30.00, and sum_forma then starts from
            // zero; sum_all runs on.
            if (fp != forma) {
                tk::dev_linia(Value(closing));
                tk::dev_linia(Value(group_sum()));
                tk::dev_linia(Value(opening));
                sum_forma = 0;
                forma = fp;
            }
            const std::string doc =
                db::field_text(t, "dokument") + " " + db::field_text(t, "nr_dowodu");
            // Printed before its amount is added. If this row opens a new page, the footer of the
            // old page and the title of the new one show the same sums, those of the rows already
            // printed: after 1000.00 both carry 1000.00, and this row counts on the new page.
            tk::dev_linia(Value(f.pion + str(licznik, 5) + f.pion +
                                padr(dtoc(db::field_value(t, "data_dok").date()), 10) + f.pion +
                                padr(left(doc, 29), 29) + f.pion +
                                padr(db::field_text(t, "operator"), 20) + f.pion + padr(fp, 30) +
                                f.pion + amount(db::field_value(t, "wartosc").as_num()) + f.pion));
            const double v = db::field_value(t, "wartosc").as_num();
            sum_all += v;
            sum_forma += v;
            t.skip(1);
        }
        // The closing lines are kept together. With p_licz_wie 60, a dev_ll of 53 still fits, as
        // 53 + 7 is not above 60, while 54 moves them to a new page. The title and footer are
        // rebuilt first, because the last receipt has been added since they were made.
        if (memvar::num("dev_ll") + 7 > memvar::num("p_licz_wie")) {
            next_head();
            foot();
            tk::dev_stopka(false);
            tk::dev_eject();
        }
        // Nothing is carried on from the last page, so its footer loses the sums.
        memvar::assign("dev_stopka", Value::array({Value(tk::txt_reklama())}));
        tk::dev_linia(Value(closing));
        tk::dev_linia(Value(group_sum()));
        tk::dev_linia(Value(final_line));
        // 99 characters and a blank bring the grand total under the amounts above.
        tk::dev_linia(Value(padl("Razem:", 99) + " " + str(sum_all, 13, 2)));
    });
}

}  // namespace

std::string daj_arr_par() {
    std::string out;
    // Drops the leading character of the list entry and closes the symbol with "`". Other code
    // counts on exactly four characters for each kind.
    for (const std::string& e : receipt_kinds()) out += e.substr(1, 3) + "`";
    return out;
}

bool wybor_parag(int x, std::string& cParagony) {
    // Kept in the form it came in, so Esc gives back "wszystkie" as that word and not as the list
    // it is expanded to below.
    const std::string old = cParagony;
    std::vector<std::string> aFo = receipt_kinds();
    if (aFo.empty()) {
        tk::kom3(Value("Brak zdefiniowanych paragono`w w systemie!"), 0, 0, 3);
        cParagony.clear();
        return false;
    }
    const std::string mark = tk::kody_ramek("*");
    // The marks need single symbols, so "wszystkie" is written out as the full list and each entry
    // finds itself in it. A partial choice is kept as it is and just marked.
    if (cParagony == "wszystkie") cParagony.clear();
    for (std::string& e : aFo) {
        const std::string symbol = e.substr(1, 3);
        if (old == "wszystkie") cParagony += symbol + "`";
        if (contains(symbol, cParagony)) e.replace(0, 1, mark);
    }
    int current = 1;
    for (;;) {
        tk::MenuOptions o;
        o.top = x + 6;
        o.left = 52;
        o.current = current;
        o.title = " Wybierz paragony ";
        o.extra_keys = {kInsKey, kCtrlEnterKey};
        int chosen = 0;
        {
            tk::StatlineGuard help("Ctrl+Enter-Wyjs`cie z zapamie`taniem,Ins-Zaznacz/odznacz");
            chosen = tk::menu(aFo, o);
        }
        if (chosen == 0) {
            cParagony = old;
            return false;
        }
        // A negative answer is not a position in the list, so the menu is shown again.
        if (chosen < 0) continue;
        current = chosen;
        // The key that ended the menu decides: Ins toggles the entry and goes round again, any
        // other key with an entry chosen accepts the marks.
        if (term::lastkey() != kInsKey) break;
        std::string& e = aFo[static_cast<size_t>(chosen - 1)];
        const std::string symbol = e.substr(1, 3);
        // at counts from 1 and gives 0 for an absent symbol. In "Pa `Pr `" the symbol "Pr " is
        // found at 5, and erasing four characters from index 4 leaves "Pa `". Newly marked kinds
        // go to the end, so the string keeps the order of marking.
        const int p = at(symbol, cParagony);
        if (p > 0) {
            cParagony.erase(static_cast<size_t>(p - 1), 4);
            e.replace(0, 1, " ");
        } else {
            cParagony += symbol + "`";
            e.replace(0, 1, mark);
        }
        // Moves down after a toggle so that repeated Ins marks neighbouring kinds; it stops on the
        // last one.
        if (current < static_cast<int>(aFo.size())) ++current;
    }
    // Four characters for each kind means that all are marked: three kinds give 12. Accepting with
    // no mark at all also returns true, with an empty choice that zrob_zest later refuses.
    if (cParagony.size() == 4 * aFo.size()) cParagony = "wszystkie";
    return true;
}

namespace {

// WYB_PARAG: all kinds or the chosen ones; the caller's row goes to the print.
void wyb_parag(int x, std::string& cParagony, int& opcja) {
    // Set before any answer, so the cursor goes to the print row even when the choice is left with
    // Esc.
    opcja = 7;
    // Comes round again when the marking list was left with Esc or found no receipt kinds; the
    // operator is then back at the two entries.
    for (;;) {
        Value window;
        tk::MenuOptions o;
        o.top = x + 6;
        o.left = 52;
        o.current = cParagony != "wszystkie" && !cParagony.empty() ? 2 : 1;
        o.title = " Wybierz paragony ";
        // The menu hands over its window instead of closing it, so it stays visible under the
        // marking list. The guard closes it at the end of each pass.
        o.keep = &window;
        tk::WindowGuard list_window;
        const int chosen = tk::menu({" Wszystkie ", "  Wybrane  "}, o);
        list_window.reset(window);
        if (chosen == 0) return;
        if (chosen == 1) {
            cParagony = "wszystkie";
            return;
        }
        if (chosen == 2 && wybor_parag(x, cParagony)) return;
    }
}

}  // namespace

void zrob_zest(const std::string& tekst_1, Date data_dok, const std::string& okres, Date data_od,
               Date data_do, const std::string& cParagony, int& opcja) {
    // Checked before a table is opened or created, so there is nothing to undo. Row 3 takes the
    // operator back to the choice of kinds.
    if (cParagony.empty()) {
        tk::kom3(Value::array({Value("Nie wybrano x`adnych paragono`w."),
                               Value("Wydruk nie mox`e byc` wykonany!")}),
                 0, 0, 3);
        opcja = 3;
        return;
    }
    db::SavedAreas saved;
    // Order 2 of NAGLOWEK is the one by date; the bounds and the early stop in zbierz_dane depend
    // on it.
    if (!saved.save("NAGLOWEK", 2)) return;
    std::string base;
    if (!zrob_tmp(base)) return;
    // Declared after saved, so the work table is closed and erased before the saved areas are
    // released. The table is looked up by name, and erasing follows even if it is no longer open.
    struct WorkBack {
        std::string base;
        ~WorkBack() {
            if (db::WorkArea* t = db::areas().find("tmp_parag")) db::areas().close(t->number());
            erase_work(base);
        }
    } work_back{base};
    // zrob_tmp has left the work table current.
    db::areas().select_area(db::areas().find("naglowek")->number());
    // For a day the range fields may still hold an earlier period, so both are overwritten with
    // the day.
    if (tekst_1 == "D") data_od = data_do = data_dok;
    if (zbierz_dane(tekst_1, data_od, data_do, okres, cParagony))
        dr_paragony(tekst_1, data_od, data_do, okres, cParagony);
}

void zest_parag() {
    // The period routine reads and writes these by name, and zbierz_dane reads parag_all. The
    // values go to zrob_zest as arguments.
    memvar::PrivateScope scope;
    scope.declare("tekst_1", Value("D"));
    scope.declare("_data_dok", Value(Date{}));
    scope.declare("_data_od", Value(Date{}));
    scope.declare("_data_do", Value(Date{}));
    scope.declare("okres", Value(""));
    scope.declare("parag_all", Value(""));
    if (!documents::czy_sa_doki()) return;
    db::WorkArea* h = db::areas().find("naglowek");
    if (!h) return;
    // Taken once on entry; later choices of "wszystkie" are compared with this list.
    memvar::assign("parag_all", Value(daj_arr_par()));
    struct Screen {
        std::string saved = term::savescreen(0, 0, term::maxrow(), term::maxcol());
        ~Screen() { term::restscreen(0, 0, term::maxrow(), term::maxcol(), saved); }
    } screen;
    tk::_rozwin(2, 0, 0, 22, 79, "Zestawienie paragono`w za okres", Value(32));
    tk::StatlineGuard help(tk::unichr(26) + tk::unichr(24) + tk::unichr(25) + tk::unichr(27) +
                           "-Wybo`r,Enter-Potwierdzenie,Esc-Powro`t");
    db::areas().select_area(h->number());
    documents::dziendata(Value(expr::make_block([](std::span<Value>) { return Value(false); })));
    memvar::assign("_data_od", memvar::value("_data_dok"));
    memvar::assign("_data_do", memvar::value("_data_dok"));
    Value ostat_30(padr(dtoc(memvar::value("_data_dok").date()), 30));
    std::string cParagony = "wszystkie";
    std::vector<std::string> rows(7, std::string(49, ' '));
    rows[0] = "            Okres: " + padr(ostat_30.as_str(), 30);
    rows[2] = kinds_row(cParagony);
    rows[4] = std::string(49, '\xC4');
    rows[6] = centr("WYDRUK", 49);
    // Only the period, the kinds and the print row can be entered.
    const std::vector<bool> tab_dost = {true, false, true, false, false, false, true};
    int opcja = 1;
    for (;;) {
        tk::MenuOptions o;
        o.current = opcja;
        o.selectable = tab_dost;
        o.title = "Wybo`r dokumentu";
        opcja = tk::menu(rows, o);
        if (opcja == 0) break;
        if (opcja == 1) {
            daj_okres_zest(6, 40, &ostat_30);  // the description is taken whatever the answer
            rows[0] = rows[0].substr(0, 19) + padr(left(ostat_30.as_str(), 30), 30);
            opcja = 3;
        } else if (opcja == 3) {
            // opcja is passed by reference and comes back as 7, the print row.
            wyb_parag(8, cParagony, opcja);
            rows[2] = kinds_row(cParagony);
        } else if (opcja == 7) {
            // opcja remains 7 after a print, so the statement can be repeated, and becomes 3 when
            // the choice of kinds is empty.
            zrob_zest(memvar::text("tekst_1"), memvar::value("_data_dok").date(),
                      memvar::text("okres"), memvar::value("_data_od").date(),
                      memvar::value("_data_do").date(), cParagony, opcja);
        }
    }
}

namespace {

// Makes the statement callable by name from expressions; it takes no notice of arguments and
// returns an empty value.
const expr::Registrar reg_zest_parag("ZEST_PARAG", [](expr::Args&) {
    zest_parag();
    return Value();
});

}  // namespace

}  // namespace posting

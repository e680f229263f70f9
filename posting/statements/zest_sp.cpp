// ZEST_SP: the daily statement of undocumented sales ("Sn " documents, one a day). The operator
// asks a day, a month or a range; the items of each document are printed on their own page
// with the document's totals and a grand total at the end; a statement for posting then offers
// the book or lump-sum register, the VAT register, finance-accounting and cash and bank, one
// question each, and passes the listed documents through the posting run.
#include <algorithm>
#include <string>
#include <vector>

#include "documents/dates_period.h"
#include "documents/doc_kinds.h"
#include "documents/posting_state.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "posting/statements/statements.h"

using namespace platform;

namespace posting {

namespace {

// A module counts as enabled only when both its work flag and the company's own parameter are set;
// zest_sp uses this to decide which tables to open and which questions to ask.
bool on(const char* module, const char* param) {
    return memvar::log(module) && memvar::log(param);
}
// Common front of the naglowek index key: company, plant and the three-character kind, whose
// trailing blank belongs to the key. Callers append dtos(date), so 5 July 1993 ends the key with
// "Sn 19930705".
std::string sn_key() {
    return suite::przeds() + suite::zaklad() + "Sn ";
}
// Items dated before this day have a gross value equal to the net one. With net 100 and tax 22, 4
// July 1993 gives gross 100 and 5 July gives 122.
const Date kVatFrom = make_date(1993, 7, 5);

// Rounds the stored total before adding, so v itself goes in unrounded and is rounded by the next
// call. From 0, adding 1.004 stores 1.004; adding 2 then gives 1.00 + 2 = 3.00.
void add_rounded(const char* name, double v) {
    memvar::assign(name, Value(e_round(memvar::num(name), 2) + v));
}

}  // namespace

// Prints from the current naglowek record onwards, so the caller has to set the index scope and go
// to the top first. The totals, brak_faktur and czy_ksiegowac are memvars declared by zest_sp,
// which has to be on the call stack. Without naglowek or pozycje nothing is printed; without
// stan_mag only the goods names stay blank.
void drukowanie_sn() {
    db::WorkArea* h = db::areas().find("naglowek");
    db::WorkArea* p = db::areas().find("pozycje");
    db::WorkArea* sm = db::areas().find("stan_mag");
    if (!h || !p) return;
    const bool czy_ksiegowac = memvar::log("czy_ksiegowac");
    const bool waski = memvar::log("sp_waski");
    const bool graf = tk::graphic_frames();
    auto zn = [](const char* n, const char* plain) { return memvar::text(n, plain); };
    const std::string pict_w = waski ? memvar::text("pt_wart", "999999999999.99")
                                     : memvar::text("pt_wart_s", "999 999 999 999.99");
    const std::string pt_podat = waski ? memvar::text("pt_podat", "999999999999.99")
                                       : memvar::text("pt_podat_s", "999 999 999 999.99");
    const std::string pict_cs = (waski ? std::string("9999999999") : "9 999 999 999") + ".99";
    const int decimals = static_cast<int>(memvar::num("sp_ilosc"));
    // The point is added only when there are decimals: sp_ilosc 3 gives "9 999 999.999" in the
    // wide layout, while 0 leaves "9 999 999" with no trailing point.
    std::string pict_il = waski ? "9999999" : "9 999 999";
    if (decimals > 0) pict_il.append(".").append(static_cast<size_t>(decimals), '9');
    const int pw = static_cast<int>(pict_w.size());
    // Widths of the nine cells without separators, in the order of heads. With the default
    // pictures they add up to 129 in the wide layout and 112 in the narrow one. The rules, the
    // header and the name row all take their widths from here, so a change of width belongs in
    // this table.
    const int kol[9] = {5,
                        8,
                        13,
                        13 + (waski ? 0 : 2),
                        static_cast<int>(pict_cs.size()),
                        pw,
                        pw,
                        pw,
                        static_cast<int>(pt_podat.size())};
    const bool daj_nazwe_mat = tk::decyzja(true, Value("Czy drukowac` nazwe` towaru ?"));
    // The wide separator carries a blank on both sides of the bar, the narrow one is the bar
    // alone. rule() and the name row depend on that difference.
    const std::string zn_pp = waski ? (graf ? std::string(1, '\xB3') : "|") : zn("zn_pion", " | ");
    const std::string zn_line = graf ? std::string(1, '\xC4') : "-";
    const std::string zn_bar = graf ? std::string(1, '\xB3') : "|";
    const std::string pocz0 = zn("zn_pocz0", "|");
    const std::string tail = waski ? "" : " ";
    // Builds a horizontal line as long as a row. In the wide layout the first cell has one blank
    // beside it and the others two, hence the +1 and +2. With default pictures and one-character
    // joints both come to 156 characters: 129 + 17 + 8 joints + 2 ends for the rule, 129 + 8 * 3 +
    // 1 + 2 for the row.
    auto rule = [&](const std::string& l, const std::string& joint, const std::string& r) {
        std::string s = l;
        for (int i = 0; i < 9; ++i) {
            if (i) s += joint;
            s += replicate(zn("zn_poz1", "-"), kol[i] + (waski ? 0 : (i == 0 ? 1 : 2)));
        }
        return s + r;
    };
    const std::string linia_pocz = rule(zn("zn_rlg", "/"), zn("zn_lg", "-"), zn("zn_rpg", "\\"));
    const std::string linia_rozdz = rule(zn("zn_pocz1", "|"), zn("zn_l1", "+"), zn("zn_kon1", "|"));
    const std::string linia_ostat = rule(zn("zn_rld", "\\"), zn("zn_ld", "-"), zn("zn_rpd", "/"));
    auto row = [&](const std::vector<std::string>& cells) {
        std::string s = pocz0;
        for (size_t i = 0; i < cells.size(); ++i) s += (i ? zn_pp : "") + cells[i];
        return s + tail + pocz0;
    };
    const char* heads[9] = {"LP",     "Data",       "Towar",           "Ilos`c`",
                            "Cena",   "Bonifikata", "Wartos`c` NETTO", "Wartos`c` BRUT.",
                            "Podatek"};
    std::vector<std::string> head_cells;
    for (int i = 0; i < 9; ++i) head_cells.push_back(centr(text::_p(heads[i]), kol[i]));
    const std::string linia1_nagl = row(head_cells);
    const std::string title = "ZESTAWIENIE SPRZEDAX`Y NIEDOKUMENTOWANEJ";
    // Only stores the heading in dev_tytul; printing it is a separate step. It therefore has to be
    // set before the page that should carry it gets its title.
    auto set_title = [&](const std::string& t) {
        memvar::assign("dev_tytul", Value::array({Value(text::_p(t)), Value(""),
                                                  Value("P: " + memvar::text("p_nazwa_p")),
                                                  Value("Z: " + memvar::text("p_nazwa_z"))}));
    };
    // Three-line frame as wide as the table, with the sums pushed to the right edge and the label
    // padded into what is left. In the default wide layout inner is 154 and the sums take 3 * 18 +
    // 2 * 3 + 1 = 61, leaving 93 for the label.
    auto box = [&](const std::string& h_, const std::string& label, double wn, double wb,
                   double podat, const std::string& vline) {
        const int inner = static_cast<int>(linia_pocz.size()) - 2;
        const std::string gap = waski ? " " : "   ";
        const std::string sums = transform(Value(wn), pict_w) + gap + transform(Value(wb), pict_w) +
                                 gap + transform(Value(podat), pict_w) + (waski ? "" : " ");
        tk::dev_linia(Value(zn("zn_rlg", "/") + replicate(h_, inner) + zn("zn_rpg", "\\")));
        tk::dev_linia(
            Value(vline + padr(label, inner - static_cast<int>(sums.size())) + sums + vline));
        tk::dev_linia(Value(zn("zn_rld", "\\") + replicate(h_, inner) + zn("zn_rpd", "/")));
    };
    set_title(title + "  str: ");
    // The goods name lookup further down seeks with a key of company, plant, "11", material and
    // warehouse, and relies on this order.
    if (sm) sm->set_order(4);
    const std::string br = suite::przeds() + suite::zaklad();
    const std::string kind = memvar::text("_dokument", "Sn ");
    // Stays true until a document is really printed. It keeps the first document from ejecting a
    // page and afterwards tells whether the statement was empty.
    bool brak_pierwszego = true;
    int ktora_to = 0;
    // Dates are not tested here: the index scope set in zest_sp bounds the period, and this
    // condition only stops at another company, plant or document kind.
    while (!h->eof() && db::field_text(*h, "przeds") == suite::przeds() &&
           db::field_text(*h, "zaklad") == suite::zaklad() &&
           db::field_text(*h, "dokument") == kind) {
        // A document must be marked aktualny in either mode. For posting it must also still
        // qualify for at least one of the four destinations, so one that qualifies for none is
        // left off the list.
        const bool printed = db::field_value(*h, "aktualny").as_log(false) &&
                             (!czy_ksiegowac || documents::ksiegowac() || documents::vatowac() ||
                              documents::efkowac() || documents::inkasowac());
        if (printed) {
            if (!brak_pierwszego) tk::dev_eject();
            brak_pierwszego = false;
            const Date d = db::field_value(*h, "data_dok").date();
            const std::string doc_title = title + text::_p(" NA DZIEN` - ") + dtoc(d) + "  str: ";
            set_title(doc_title);
            auto table_head = [&] {
                tk::dev_linia(Value(linia_pocz));
                tk::dev_linia(Value(linia1_nagl));
                tk::dev_linia(Value(linia_rozdz));
            };
            // The title is printed only at the top of a page; if something already stands on it,
            // the table follows directly.
            if (memvar::num("dev_ll") == 0) tk::dev_tytul();
            table_head();
            std::string day = dtoc(d);
            // Shortens a ten-character date to the eight of its column by dropping the century:
            // 05.07.1993 becomes 05.07.93. An eight-character date is left alone.
            if (day.size() != 8 && day.size() > 8) day.erase(6, 2);
            const std::string odn = db::field_text(*h, "odnosnik");
            // Positions on item number 1 of the document, written five wide as in the index key,
            // and then reads on while the reference stays the same. If it is not found, the
            // document still prints its header and a box of zero totals.
            if (p->seek(Value(br + odn + str(1, 5)))) {
                while (!p->eof() && db::field_text(*p, "odnosnik") == odn &&
                       db::field_text(*p, "przeds") == suite::przeds() &&
                       db::field_text(*p, "zaklad") == suite::zaklad()) {
                    // Not reset between documents, so the LP numbers run on through the whole
                    // statement.
                    ++ktora_to;
                    const double netto = db::field_value(*p, "wartosc_p").as_num();
                    const double vat = db::field_value(*p, "kw_podatku").as_num();
                    const double brutto = d < kVatFrom ? netto : netto + vat;
                    const std::string line = row(
                        {str(ktora_to, 5), padr(day, 8), padr(db::field_text(*p, "material"), 13),
                         rownaj(transform(db::field_value(*p, "ilosc"), pict_il), kol[3]),
                         transform(db::field_value(*p, "cena_pobon"), pict_cs),
                         transform(db::field_value(*p, "bonifik_p"), pict_w),
                         transform(Value(netto), pict_w), transform(Value(brutto), pict_w),
                         transform(Value(vat), pict_w)});
                    add_rounded("global_wn", netto);
                    add_rounded("global_wb", brutto);
                    // Unlike the other two totals, the tax is rounded after the addition, so the
                    // stored sum is already at two decimals.
                    memvar::assign("global_podat",
                                   Value(e_round(memvar::num("global_podat") + vat, 2)));
                    // Keeps room for this row, its optional name line, the closing rule and the
                    // three-line totals box, so that the box can follow the last item on the same
                    // page. With p_licz_wie 60 and names on, a row still fits at dev_ll 54 (54 + 6
                    // = 60) and moves to a new page at 55.
                    if (memvar::num("dev_ll") + 4 + 1 + (daj_nazwe_mat ? 1 : 0) >
                        memvar::num("p_licz_wie")) {
                        tk::dev_linia(Value(linia_ostat));
                        tk::dev_eject();
                        set_title(doc_title);
                        table_head();
                    }
                    tk::dev_linia(Value(line));
                    if (daj_nazwe_mat) {
                        std::string name;
                        if (sm && sm->seek(Value(
                                      text::_pl(br + "11" + db::field_text(*p, "material") +
                                                str(db::field_value(*p, "magazyn").as_num(), 3)))))
                            name = db::field_text(*sm, "nazwa_mat");
                        // The name runs across the goods, quantity and price columns, taking over
                        // the two separators between them: 13 + 15 + 16 + 2 * 3 = 50 characters in
                        // the default wide layout. The other cells stay blank so that the bars
                        // line up with the row above.
                        const int wide =
                            kol[2] + kol[3] + kol[4] + 2 * static_cast<int>(zn_pp.size());
                        std::string s = pocz0 + memvar::text("dev_u_on") +
                                        std::string(kol[0], ' ') + zn_pp +
                                        std::string(kol[1], ' ') + zn_pp + padr(name, wide);
                        for (int i = 5; i < 9; ++i) s += zn_pp + std::string(kol[i], ' ');
                        tk::dev_linia(Value(s + tail + memvar::text("dev_u_off") + pocz0));
                    }
                    p->skip(1);
                }
            }
            tk::dev_linia(Value(linia_ostat));
            // The closing rule is already out, so only the three lines of the box need to fit.
            if (memvar::num("dev_ll") + 3 > memvar::num("p_licz_wie")) {
                tk::dev_eject();
                set_title(doc_title);
            }
            // The day's totals go into the grand totals before they are zeroed below; swapping
            // these steps would lose the day.
            add_rounded("suma_wn", memvar::num("global_wn"));
            add_rounded("suma_wb", memvar::num("global_wb"));
            add_rounded("suma_podat", memvar::num("global_podat"));
            box(zn_line, " RAZEM:", memvar::num("global_wn"), memvar::num("global_wb"),
                memvar::num("global_podat"), zn_bar);
            // Clears the daily totals for the next document, as the item loop only ever adds to
            // them.
            for (const char* n : {"global_wn", "global_wb", "global_podat"})
                memvar::assign(n, Value(0));
        }
        // Runs for skipped documents too; without it the loop would stay on the same record.
        h->skip(1);
    }
    if (brak_pierwszego) {
        if (memvar::num("dev_ll") == 0) tk::dev_tytul();
        tk::dev_linia(Value(""));
        tk::dev_linia(Value(
            text::_p(czy_ksiegowac
                         ? "Brak sprzedax`y niedokumentowanej do zaksiegowania w wybranym okresie !"
                         : "Brak sprzedax`y niedokumentowanej w wybranym okresie !")));
        // Tells zest_sp that nothing was listed, so it asks no posting questions. The return also
        // leaves out the grand total.
        memvar::assign("brak_faktur", Value(true));
        return;
    }
    // One blank line and the three-line box have to fit together.
    if (memvar::num("dev_ll") + 4 > memvar::num("p_licz_wie")) {
        tk::dev_eject();
        set_title(title + "   str: ");
    }
    tk::dev_linia(Value(""));
    box(zn_line, " RAZEM WSZYSTKIE ZESTAWIENIA:", memvar::num("suma_wn"), memvar::num("suma_wb"),
        memvar::num("suma_podat"), zn_bar);
}

// Checks that a "Sn " document exists for the given day and, if so, leaves its reference in
// _odnosnik. Anything that is not a date is treated as an empty one and refused with a message.
// The result is false as well when naglowek is not open.
bool ok_dzien_sn(const Value& dzien_sn) {
    db::WorkArea* h = db::areas().find("naglowek");
    if (!h) return false;
    // The seek needs order 1, so the caller's order is remembered here and put back before
    // returning, whatever the result.
    const int order = h->order_number();
    h->set_order(1);
    bool ok = true;
    const Date d = dzien_sn.is_date() ? dzien_sn.date() : Date{};
    if (d == Date{}) {
        tk::kom3(Value("Nie wprowadzono x`adnej daty !"), 0, 0, 3);
        ok = false;
    }
    if (ok && h->seek(Value(sn_key() + dtos(d)))) {
        memvar::assign("_odnosnik", db::field_value(*h, "odnosnik"));
    } else {
        tk::kom3(Value("Brak dokumentu \"Sn \" z ta` data` !"), 0, 0, 3);
        ok = false;
    }
    h->set_order(order);
    return ok;
}

// Runs the whole statement in a loop: ask the period, print it, offer the postings, ask again. The
// argument chooses between a statement for posting (true) and a plain printout (false); anything
// that is not logical counts as true.
void zest_sp(const Value& arg) {
    // The variables declared below are visible to the routines called from here, which is how the
    // period, totals and flags pass between the period question, the printout and the posting run.
    // They go away when this function returns.
    memvar::PrivateScope scope;
    for (const char* n : {"_data_dok", "_data_od", "_data_do"}) scope.declare(n, Value(Date{}));
    scope.declare("okres", Value(""));
    scope.declare("tekst_1", Value("D"));
    scope.declare("brak_faktur", Value(false));
    for (const char* n :
         {"global_wn", "global_wb", "global_podat", "suma_wn", "suma_wb", "suma_podat"})
        scope.declare(n, Value(0));
    scope.declare("x", Value(5));
    scope.declare("y", Value(4));
    scope.declare("tekst_3", Value("Wszystkie"));
    scope.declare("tekst_4", Value("Wszyscy"));
    scope.declare("_dokument", Value("Sn "));
    scope.declare("_kontrahent", Value(str(0, 6, 0)));
    scope.declare("_odnosnik", Value(std::string(6, ' ')));
    scope.declare("jest_waluta", Value(false));
    scope.declare("_waluta", Value(""));
    scope.declare("_wart_kursu", Value(0));
    const bool czy_ksiegowac = arg.is_log() ? arg.log() : true;
    scope.declare("czy_ksiegowac", Value(czy_ksiegowac));
    if (!documents::czy_sa_doki() || suite::blokada_kom(1)) return;
    const bool vat = on("_wrk_vat", "p_vat"), ksiega = on("_wrk_ksiega", "p_ksiega"),
               fk = on("_wrk_fk", "p_fk"), ryczalt = on("_wrk_ryczalt", "p_ryczalt");
    // Only posting needs a module; a plain printout goes on without one. Cash and bank is not
    // counted here, so that destination alone does not open a statement for posting.
    if (czy_ksiegowac && !vat && !ksiega && !fk && !ryczalt) {
        tk::kom3(Value::array({Value("Brak odpowiednich modul`o`w lub"),
                               Value("niepoprawnie ustawione paramerty przedsie`biorstwa !")}),
                 0, 0, 4);
        return;
    }
    db::WorkArea* h = db::areas().find("naglowek");
    if (!h) return;
    tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
    // List of tables to open, separated by bars. The book's list takes precedence over the finance
    // one, and VAT tables go in front. With VAT and finance but no book it becomes SUMY_VAT, VAT,
    // VAT_WAL, KONTRAHE, OPIS, ZAKLAD, MATKONTA.
    std::string op = ksiega ? "KSIEGA | ZAKLAD_S | KONTRAHE | OPIS | ZAKLAD"
                     : fk   ? "KONTRAHE | OPIS | ZAKLAD"
                            : "KONTRAHE | ZAKLAD";
    if (vat) op = "SUMY_VAT | VAT | VAT_WAL | " + op;
    if (fk) op += " | MATKONTA";
    if (ryczalt) op += " | RYCZALT | RYCZAL_S";
    // One letter for each table, counted as bars plus one: six bars in the example above give
    // seven letters. Joining further tables with a bar keeps the two in step.
    const std::string key(static_cast<size_t>(std::count(op.begin(), op.end(), '|') + 1), 'S');
    // Names the first table of the list built above; a change in what comes first there has to be
    // repeated here.
    const std::string close = vat ? "SUMY_VAT" : ksiega ? "KSIEGA" : "KONTRAHE";
    const std::string help = tk::unichr(26) + tk::unichr(24) + tk::unichr(25) + tk::unichr(27) +
                             "-Wybo`r,Enter-Potwierdzenie,Esc-Powro`t";
    tk::StatlineGuard statline(help);
    if (!db::_open_set(op, key)) return;
    // Created only after the tables have opened, so a failed opening closes nothing, while every
    // later way out of the function closes the set.
    struct SetBack {
        std::string name;
        ~SetBack() { db::_close_set(name); }
    } set_back{close};
    db::areas().select_area(h->number());
    documents::dziendata(Value(expr::make_block([](std::span<Value>) { return Value(false); })));
    // The range starts out as the single day held in _data_dok, so this copy has to come after the
    // dziendata call.
    memvar::assign("_data_od", memvar::value("_data_dok"));
    memvar::assign("_data_do", memvar::value("_data_dok"));
    note.close();
    // Index 0 is the lower bound and 1 the upper; an empty value lifts each of them.
    auto clear_scope = [h] {
        db::cmx_set_scope(*h, 0, Value());
        db::cmx_set_scope(*h, 1, Value());
    };
    for (;;) {
        // The printout adds to these variables, so without the reset a second period would include
        // the sums of the first.
        for (const char* n :
             {"global_wn", "global_wb", "global_podat", "suma_wn", "suma_wb", "suma_podat"})
            memvar::assign(n, Value(0));
        memvar::assign("brak_faktur", Value(false));
        const int x_ekran = static_cast<int>(memvar::num("x_ekran", 5));
        if (!daj_okres_zest(x_ekran, 30)) break;
        const std::string tekst_1 = memvar::text("tekst_1");
        // Each pass posts what its own period holds: the day's one document, or all of the
        // period, whatever the pass before it was.
        memvar::assign("tekst_3", Value(tekst_1 == "D" ? "jeden" : "Wszystkie"));
        // For a single day the document is looked up before printing, because its reference in
        // _odnosnik identifies the one to post. If there is none, the message is shown and the
        // whole statement ends.
        if (memvar::text("tekst_3") == "jeden") {
            const int order = h->order_number();
            h->set_order(1);
            const bool found = h->seek(Value(sn_key() + dtos(memvar::value("_data_dok").date())));
            if (found) memvar::assign("_odnosnik", db::field_value(*h, "odnosnik"));
            h->set_order(order);
            if (!found) {
                tk::kom3(Value("Brak dokumentu \"Sn \" z ta` data` !"), 0, 0, 3);
                break;
            }
        }
        const char* what = "Zestawienie sprzedax`y niedokumentowanej";
        na_urzadzeniu(what, 0, Value::array(4), Value::array(0), true, [&] {
            db::areas().select_area(h->number());
            std::string from, to;
            if (tekst_1 == "O") {
                from = dtos(memvar::value("_data_od").date());
                to = dtos(memvar::value("_data_do").date());
            } else if (tekst_1 == "M") {
                const std::string okres = memvar::text("okres");
                // The month is held as year and month digits, so adding "01" makes a full date:
                // "199307" gives 1 July 1993 and the bounds 19930701 to 19930731.
                const Date first = platform::stod(okres + "01");
                from = dtos(bom(first));
                to = dtos(eom(first));
            } else {
                from = to = dtos(memvar::value("_data_dok").date());
            }
            // Both bounds are inclusive, and for a single day they are equal. They have the layout
            // company, plant, kind, date, which the current order of naglowek has to share.
            db::cmx_set_scope(*h, 0, Value(sn_key() + from));
            db::cmx_set_scope(*h, 1, Value(sn_key() + to));
            // Moves to the first record inside the new scope, where drukowanie_sn starts reading.
            h->go_top();
            drukowanie_sn();
        });
        // Leaving the printout with Esc is treated like an empty statement: nothing is offered for
        // posting.
        if (term::lastkey() == term::K_ESC) memvar::assign("brak_faktur", Value(true));
        if (czy_ksiegowac && !memvar::log("brak_faktur")) {
            db::areas().select_area(h->number());
            // Lifts the period's scope before posting, so przesyl_do works on naglowek without the
            // index limit; the chosen period remains in the memvars.
            clear_scope();
            tk::statline(help);
            // Book and lump-sum register share one question and one run. The first argument of
            // przesyl_do selects the destination: 4 here, 1 for VAT, 2 for finance-accounting, 3
            // for cash and bank. Refusing one question does not affect the next.
            if (ksiega || ryczalt) {
                db::areas().select_area(h->number());
                if (tk::decyzja(
                        true, Value("Czy dokonac` ksie`gowania (Ksie`ga/Ryczal`t) ?"), 0, 0,
                        Value::array(
                            {Value("Po zaksie`gowaniu dziennego zestawienia sprzedax`y "
                                   "niefakturowanej"),
                             Value("nie mox`na jux` wprowadzac` kolejnych pozycji na ten dzien` "
                                   "!")})))
                    przesyl_do(4, false, memvar::log("sp_netto"), false, 0);
            }
            if (vat) {
                // naglowek is selected again before each question, since the preceding posting run
                // may have left another area current.
                db::areas().select_area(h->number());
                if (tk::decyzja(true,
                                Value("Czy przesl`ac` do modul`u VAT dokumenty z zestawienia ?")))
                    przesyl_do(1, false, memvar::log("sp_netto"), false, 1);
            }
            if (fk) {
                db::areas().select_area(h->number());
                if (tk::decyzja(true,
                                Value("Czy przesl`ac` do modul`u FK dokumenty z zestawienia ?")))
                    przesyl_do(2, false, memvar::log("sp_netto"), false, 0);
            }
            // Cash and bank depends on the settlements flag and on sp_kasa being 1, not on the
            // module checks made at the start.
            if (memvar::log("_wrk_rozrach") && memvar::num("sp_kasa") == 1) {
                db::areas().select_area(h->number());
                if (tk::decyzja(true, Value("Czy przesl`ac` do KASY/BANKU dokumenty z "
                                            "zestawienia ?")))
                    przesyl_do(3, false, memvar::log("sp_netto"), false, 0);
            }
        }
        // Puts the contractor back to number zero, right-aligned to the width of the field, so
        // that no single contractor carries over into the next pass.
        if (memvar::text("tekst_4") == "Wszyscy")
            memvar::assign(
                "_kontrahent",
                Value(str(0, static_cast<int>(db::field_text(*h, "kontrahent").size()), 0)));
        db::areas().select_area(h->number());
        // Needed for passes that skipped the posting block, such as a plain printout or Esc, where
        // the period's scope is still set.
        clear_scope();
    }
}

namespace {

// Makes the statement callable by name from expressions; it returns an empty value, so the caller
// learns nothing about what was printed or posted.
const expr::Registrar reg_zest_sp("ZEST_SP", [](expr::Args& a) {
    zest_sp(a[0]);
    return Value();
});

// Gives expressions the day check as a logical result, with the side effect of filling _odnosnik.
const expr::Registrar reg_ok_dzien_sn("OK_DZIEN_SN",
                                      [](expr::Args& a) { return Value(ok_dzien_sn(a[0])); });

}  // namespace

}  // namespace posting

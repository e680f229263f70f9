// The goods receipt table of a printed document (DR_OP_PELU, at the form line marked "#to"):
// one row per numbered item with the goods name, quantity, unit, unit net weight, the line's
// net and gross weight and the quantities of the linked foil and carton packaging, a totals
// line under the weight and packaging columns; on the pages the table spills onto, its own
// page header repeats the document's header lines and the column header, and its own footer
// closes the table when it does not fit on the page.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "packaging/balances/table_print.h"
#include "packaging/packaging.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

namespace {

// Widths of the column bodies without the junctions: 88 characters in all, 55 in the first four
// columns and 33 in the six that carry totals. The totals line is laid out on this split.
constexpr std::array<int, 10> kWidths = {3, 40, 5, 7, 6, 6, 6, 5, 5, 5};
// Must agree with kWidths, kCaptions and the cases of cell(), whose default branch serves the last
// column.
constexpr int kColumns = 10;
// The outer index is the column, the inner one the header row. Texts pass through text::_p before
// they are centred, so the width is measured on the converted letters.
const std::array<std::array<const char*, 3>, kColumns> kCaptions = {{
    {"", "Lp", ""},
    {"", "Nazwa towaru", ""},
    {"", "Ilos`c`", ""},
    {"", "JM", ""},
    {"Waga", "NETTO", "1 szt."},
    {"Waga", "NETTO", ""},
    {"Waga", "BRUTTO", ""},
    {"", "Folia", ""},
    {"Kar-", "tony", ""},
    {"Ilos`c`", "opa-", "kowan`"},
}};

std::string zn(const char* name) {
    return mv::text(name);
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::string pic(double v, const char* picture) {
    return platform::transform(Value(v), picture);
}

// The frame of the page: not framed, framed, framed in style 3.
struct Frame {
    // style3 is set only together with framed, so pick() tests framed first.
    bool framed = false, style3 = false;
    std::string pick(const std::string& plain, const std::string& framed_piece,
                     const std::string& style3_piece) const {
        return !framed ? plain : style3 ? style3_piece : framed_piece;
    }
};

// The current row's values: net weight, gross weight, foil, cartons, packaging count.
using Values = std::array<double, 5>;

// Ten pieces of 0.5 net with two linked cartons of 0.3 gross give net 5.00, gross 5.60, foil 0,
// cartons 2, packaging count 2. The caller's item and card are the very work areas moved here.
Values row_values(db::WorkArea& item, db::WorkArea& card) {
    Values v{};
    v[0] = platform::e_round(db::field_num(item, "ilosc") * db::field_num(card, "waga_net"), 2);
    v[1] = v[0];
    // The item's key parts are copied before the seeks below, because those move POZYCJE off the
    // item.
    const std::string branch = db::field_text(item, "przeds") + db::field_text(item, "zaklad");
    const std::string odn = db::field_text(item, "odnosnik");
    const std::string nr = db::field_text(item, "nr_poz");
    Value saved;
    db::zap_obszar(saved, "POZYCJE", 1);
    db::zap_obszar(saved, "STAN_MAG", 4);
    db::WorkArea& p = *db::areas().find("pozycje");
    db::WorkArea& s = *db::areas().find("stan_mag");
    const std::string zero = platform::str(0, 5);
    // At most three linked items are taken; zero-numbered items that belong to other rows do not
    // count towards the three.
    int taken = 0;
    if (p.seek(Value(branch + odn + zero))) {
        while (taken < 3 && !p.eof() && db::field_text(p, "nr_poz") == zero &&
               db::field_text(p, "odnosnik") == odn &&
               db::field_text(p, "przeds") + db::field_text(p, "zaklad") == branch) {
            const std::string pow = db::field_text(p, "nr_poz_pow");
            // The link is compared as text with the row's own item number. A blank link belongs to
            // no row.
            if (!platform::alltrim(pow).empty() && pow == nr) {
                const double il = db::field_num(p, "ilosc");
                const std::string kind = db::field_text(p, "rodz_opak");
                if (kind == "F") v[2] = il;
                if (kind == "K") v[3] = il;
                if (s.seek(Value(
                        platform::text::_pl(branch + "11" + db::field_text(p, "material") +
                                            platform::str(db::field_num(p, "magazyn"), 3))))) {
                    // A packaging card with no gross weight counts with its net weight. A missing
                    // card adds no weight, though the quantity already taken still shows.
                    const double brut = db::field_num(s, "waga_brut");
                    v[1] += il * (brut != 0 ? brut : db::field_num(s, "waga_net"));
                }
                ++taken;
            }
            p.skip(1);
        }
    }
    // Both tables must be back on the row's records here, since cell() goes on to read the name,
    // unit and quantity from them.
    db::odtw_obszar(saved);
    // The count is the cartons when there are any, else the foils, never their sum: 4 foils in 2
    // cartons give 2, 4 foils without a carton give 4.
    v[4] = v[3] > 0 ? v[3] : v[2];
    return v;
}

// Quantity, name, unit and unit weight come from the current records, the rest from v, so
// row_values() has to run first for the same row.
std::string cell(int col, int k, db::WorkArea& item, db::WorkArea& card, const Values& v) {
    const int w = kWidths[static_cast<size_t>(col)];
    switch (col) {
        case 0:
            return platform::rownaj(std::to_string(k), w);
        case 1:
            return platform::rownaj_l(db::field_text(card, "nazwa_mat"), w);
        case 2:
            return platform::rownaj(pic(db::field_num(item, "ilosc"), "99999"), w);
        case 3:
            return platform::rownaj_l(platform::suite::jm_nazwa(db::field_value(card, "jm")), w);
        case 4:
            return platform::rownaj(pic(db::field_num(card, "waga_net"), "999.99"), w);
        case 5:
            return platform::rownaj(pic(platform::e_round(v[0], 2), "999.99"), w);
        case 6:
            return platform::rownaj(pic(platform::e_round(v[1], 2), "999.99"), w);
        case 7:
            return platform::rownaj(pic(v[2], "99999"), w);
        case 8:
            return platform::rownaj(pic(v[3], "99999"), w);
        default:
            return platform::rownaj(pic(v[4], "99999"), w);
    }
}

// Prints the failure into the printout at the table's place, after its window.
bool failure(const std::string& window, const std::string& line, int stars) {
    // Returns false so that a caller can end with it in one statement. The star count is given by
    // the caller to match the width of the line, such as 49 for the missing form text.
    platform::tk::kom3(Value(window), 0, 0, 3);
    platform::tk::dev_linia(Value(std::string(static_cast<size_t>(stars), '*')));
    platform::tk::dev_linia(Value(platform::text::_p(line)));
    platform::tk::dev_linia(Value(std::string(static_cast<size_t>(stars), '*')));
    return false;
}

}  // namespace

// True once the whole table is printed; false when the marker is absent or after failure() has
// reported a missing item, form or goods card. Rows printed before such a failure stay in the
// printout.
bool dr_op_pelu(const std::string& rodzaj_fa, const std::string& odn,
                const std::vector<std::string>& tab_nagl, int, int& nr_str) {
    const std::string branch = platform::suite::branch_key();
    const std::string ref = platform::padr(odn, 6);
    Value saved;
    db::zap_obszar(saved, "POZYCJE", 1);
    db::zap_obszar(saved, "STAN_MAG", 2);
    // Gives both tables back on each way out, the failure returns included.
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};
    db::WorkArea& p = *db::areas().find("pozycje");
    db::WorkArea& s = *db::areas().find("stan_mag");
    auto item_key = [&](int k) { return Value(branch + ref + platform::str(k, 5)); };
    if (!p.seek(item_key(1)))
        return failure("Brak pozycji dokumentu o odnos`niku " + platform::alltrim(odn) + " !",
                       "* Brak pozycji dokumentu o odnos`niku " + ref + " !         *", 56);
    // This is the last item number, and the row loop expects every number from 1 up to it.
    const int n = pelu_ilepoz(odn);

    // The margin: what the form line holds before the marker, its codes replaced by the
    // printer's strings; its visible width leaves them out.
    std::string margin;
    int w0 = 0;
    if (!tables::text_before(mv::text("linia"), "#to", margin, w0)) return false;
    // Only the top line carries the margin's own text and printer codes; the lines below get
    // blanks of the same visible width, so the columns stay aligned.
    const std::string blank(static_cast<size_t>(w0), ' ');

    // The guard covers the seek alone. POZ_FAKT stays on the record found, from which the frame
    // settings are read below.
    db::WorkArea* form = db::areas().find("poz_fakt");
    bool form_found = false;
    if (form && !platform::alltrim(rodzaj_fa).empty()) {
        db::AreaGuard g(form->number());
        form_found = form->seek(Value(branch + rodzaj_fa));
    }
    // Also covers a form table that is not open, so form is not null from here on.
    if (!form_found)
        return failure("Brak rodzaju formularza dokumentu !",
                       "* UWAGA ! Brak rodzaju formularza dokumentu !!! *", 49);
    Frame fr;
    fr.framed = db::field_value(*form, "czy_otocz").as_log();
    fr.style3 = fr.framed && db::field_num(*form, "ramki") == 3;
    const int dlugosc = static_cast<int>(db::field_num(*form, "dlugosc"));
    const bool rozdz = db::field_value(*form, "czy_rozdz").as_log();

    const std::string p0 = zn("zn_p0"), pocz0 = zn("zn_pocz0"), pocz1 = zn("zn_pocz1"),
                      kon1 = zn("zn_kon1"), poz1 = zn("zn_poz1"), rlg = zn("zn_rlg"),
                      rpg = zn("zn_rpg"), rld = zn("zn_rld"), rpd = zn("zn_rpd"), lg = zn("zn_lg"),
                      l1 = zn("zn_l1"), ld = zn("zn_ld");
    // In a framed page the first margin character gives way to the page edge: a margin of 4
    // becomes p0 and three blanks.
    const std::string lin_p0 = w0 > 0 ? (fr.framed ? p0 + blank.substr(1) : blank) : std::string();
    // With a margin the table has a left edge of its own. Without one its edge falls on the page
    // frame, so the piece has to suit that frame.
    auto start = [&](const std::string& with_margin, const std::string& plain,
                     const std::string& framed_piece) {
        return w0 > 0 ? with_margin : fr.pick(plain, framed_piece, p0);
    };
    // One table line: its start, each column's junction and body, without its end.
    auto body = [&](const std::string& first, auto junction, auto column) {
        // The end is left to the caller because it depends on narrow, which is known only once the
        // top line has been measured.
        std::string l = first;
        for (int c = 0; c < kColumns; ++c) {
            if (c > 0) l += junction(c);
            l += column(c);
        }
        return l;
    };
    auto fill = [&](int c) { return repeat(poz1, kWidths[static_cast<size_t>(c)]); };
    std::string top_margin = margin;
    if (fr.framed && !top_margin.empty()) top_margin = p0 + top_margin.substr(1);
    const std::string top_body = body(
        start(top_margin + rlg, rlg, pocz1), [&](int) { return lg; }, fill);
    // Narrow means the table stops short of the page's right edge and so closes with its own
    // corner. With one-character pieces, a plain margin of 4 and dlugosc 120, top_body is 4 + 1 +
    // 9 + 88 = 102, below 119, so it is narrow.
    const bool narrow = static_cast<int>(top_body.size()) < dlugosc - 1;
    auto end = [&](const std::string& narrow_end, const std::string& plain,
                   const std::string& framed_piece) {
        return narrow ? narrow_end : fr.pick(plain, framed_piece, p0);
    };
    const std::string top_line = top_body + end(rpg, rpg, kon1);
    // Fills the gap between the table and the page edge. In that example top_line is 103 long, so
    // 16 blanks and p0 bring the line to 120.
    const std::string lin_konc =
        narrow
            ? std::string(
                  static_cast<size_t>(std::max(0, dlugosc - static_cast<int>(top_line.size()) - 1)),
                  ' ') +
                  p0
            : std::string();
    std::array<std::string, 3> captions;
    for (size_t r = 0; r < 3; ++r)
        captions[r] =
            body(
                start(lin_p0 + pocz0, pocz0, pocz0), [&](int) { return pocz0; },
                [&](int c) {
                    return platform::centr(platform::text::_p(kCaptions[static_cast<size_t>(c)][r]),
                                           kWidths[static_cast<size_t>(c)]);
                }) +
            end(pocz0, pocz0, pocz0) + lin_konc;
    const std::string separator =
        body(
            start(lin_p0 + pocz1, pocz1, pocz1), [&](int) { return l1; }, fill) +
        end(kon1, kon1, kon1) + lin_konc;
    // The table's lower edge at a page break; it becomes the first line of the table's own footer.
    const std::string bottom = body(
                                   start(lin_p0 + rld, rld, pocz1), [&](int) { return ld; }, fill) +
                               end(rpd, rpd, kon1) + lin_konc;
    // The line under the last row. The first four columns end here, while from the junction before
    // column 4 on the verticals run down into the totals line.
    std::string closing =
        body(
            start(lin_p0 + rld, rld, pocz1), [&](int c) { return c < 4 ? ld : l1; }, fill) +
        end(kon1, rpd, kon1) + lin_konc;
    // The lower edge of the totals: blanks under the first four columns, then a corner where the
    // totals cells begin.
    std::string totals_bottom = start(lin_p0 + " ", " ", pocz1);
    for (int c = 0; c < 4; ++c) {
        if (c > 0) totals_bottom += " ";
        totals_bottom += std::string(static_cast<size_t>(kWidths[static_cast<size_t>(c)]), ' ');
    }
    // Start of the totals cells, shared with the totals line below so that both stay under the
    // same columns. With a margin of 4 it is 5 + 55 + 3 = 63.
    const size_t totals_pos = totals_bottom.size();
    for (int c = 4; c < kColumns; ++c) totals_bottom += (c == 4 ? rld : ld) + fill(c);
    totals_bottom += end(rpd, rpd, kon1) + lin_konc;
    const std::string top = top_line + lin_konc;
    const std::vector<std::string> header = {top, captions[0], captions[1], captions[2], separator};

    // Room on the page, and the column header.
    auto footer_lines = [] {
        // Read afresh at each call, because the table may put its own four-line footer in place of
        // the document's.
        const Value f = mv::value("dev_stopka");
        return f.is_array() ? static_cast<int>(f.arr().size()) : 0;
    };
    const double per_row = rozdz ? 2 : 1, tail = rozdz ? 0 : 1;
    const double ll = mv::num("dev_ll"), page = mv::num("p_licz_wie", 60);
    const bool fits = ll + 5 + n * per_row + tail + 2 <= page - footer_lines() - 1;
    if (!fits && !(ll + 5 + 1 <= page - 4 - 1)) {
        platform::tk::dev_stopka();
        platform::tk::dev_eject();
        platform::tk::dev_tytul();
    }
    for (const std::string& l : header) platform::tk::dev_linia(Value(l));

    // The table's own page header for the pages it spills onto.
    mv::PrivateScope scope;
    // Page header for the continuation pages. It is declared private, so the document's own
    // dev_tytul returns when this routine ends, whichever way it ends.
    Value title = Value::array();
    for (const std::string& l : tab_nagl) title.arr().push_back(Value(l));
    // The first five characters of the line stay and the page number follows them: "Str. 1" with
    // nr_str 2 becomes "Str. 2".
    if (mv::log("sp_str") && !tab_nagl.empty())
        title.arr()[0] = Value(tab_nagl[0].substr(0, 5) + std::to_string(nr_str));
    title.arr().push_back(Value(""));
    const std::string last = tab_nagl.empty() ? std::string() : tab_nagl.back();
    // Adds an empty line that repeats the side edges of the last header line, so that a frame
    // drawn there runs on down to the table.
    if (last.size() >= 2) {
        const bool open = last.compare(0, pocz0.size(), pocz0) == 0;
        const bool close = last.size() >= pocz0.size() &&
                           last.compare(last.size() - pocz0.size(), pocz0.size(), pocz0) == 0;
        title.arr().push_back(Value((open ? pocz0 : " ") + std::string(last.size() - 2, ' ') +
                                    (close ? pocz0 : " ")));
    } else {
        title.arr().push_back(Value(""));
    }
    for (const std::string& l : header) title.arr().push_back(Value(l));
    scope.declare("dev_tytul", title);

    // The table's own footer when it does not fit.
    std::optional<Value> engine_footer;
    if (!fits) {
        // The footer is assigned, not declared private, so the document's one is kept here to be
        // put back after the totals.
        engine_footer = mv::value("dev_stopka");
        std::string first = bottom;
        // In a framed page the outer characters of the table's lower edge become the page edge,
        // which goes on below the table.
        if (fr.framed && first.size() >= 2) first = p0 + first.substr(1, first.size() - 2) + p0;
        const std::string second = first.size() >= 2
                                       ? first.substr(0, 1) + std::string(first.size() - 2, ' ') +
                                             first.substr(first.size() - 1)
                                       : first;
        const int ile = static_cast<int>(mv::num("ile_znakow", 80));
        // The page frame's own lower edge, ile characters wide: 80 gives two corners and 78 line
        // pieces. An unframed page gets an empty line instead.
        const std::string third = fr.framed ? (fr.style3 ? p0 : rld) +
                                                  repeat(poz1, std::max(0, ile - 2)) +
                                                  (fr.style3 ? p0 : rpd)
                                            : std::string();
        mv::assign("dev_stopka", Value::array({Value(first), Value(second), Value(third),
                                               Value(platform::tk::txt_reklama())}));
    }

    Values sums{};
    // With sp_ceny off the goods cards are looked up under price 0.00, whatever price the item
    // holds.
    const bool sp_ceny = mv::log("sp_ceny");
    for (int k = 1; k <= n; ++k) {
        // A gap in the item numbers ends the table at that row, without totals.
        if (!p.seek(item_key(k)))
            return failure(
                "Brak pozycji nr " + platform::str(k, 5) + " w pozycjach dokumentu!",
                "* Brak pozycji nr " + platform::str(k, 5) + " w pozycjach dokumentu!         *",
                56);
        const std::string mat = db::field_text(p, "material");
        const double mag = db::field_num(p, "magazyn");
        // Order 2 has the price ahead of the warehouse, unlike the order 4 key in row_values(),
        // which has no price at all.
        if (!s.seek(Value(platform::text::_pl(
                branch + "11" + mat + platform::str(sp_ceny ? db::field_num(p, "cena") : 0, 13, 2) +
                platform::str(mag, 3)))))
            return failure("Brak towaru " + mat + " w magazynie nr " + platform::str(mag, 3) + "!",
                           "* Brak towaru " + platform::padr(mat, 13) + " w mag. nr    " +
                               platform::str(mag, 3) + " !         *",
                           56);
        const Values v = row_values(p, s);
        // The packaging count is summed row by row and cannot be had from the other totals: rows
        // of 4 foils with 2 cartons and of 3 foils alone give 2 + 3 = 5, beside 7 foils and 2
        // cartons.
        for (size_t i = 0; i < sums.size(); ++i) sums[i] += v[i];
        const std::string row = body(
                                    start(lin_p0 + pocz0, pocz0, pocz0), [&](int) { return pocz0; },
                                    [&](int c) { return cell(c, k, p, s, v); }) +
                                pocz0 + lin_konc;
        platform::tk::dev_linia(Value(row));
        if (n - k < 2 &&
            mv::num("dev_ll") + 5 + (n - k) * per_row + tail + 2 > page - footer_lines() - 1) {
            platform::tk::dev_stopka(false);
            platform::tk::dev_eject();
        }
    }

    // Closing lines and the totals.
    mv::assign("dev_stopka", Value::array());
    // The right corner becomes a junction, because the totals cells go on below it. Stepping past
    // each replacement keeps it from being searched again, and an empty rpd must not enter the
    // loop, as it would match everywhere.
    for (size_t pos = 0; !rpd.empty() && (pos = closing.find(rpd, pos)) != std::string::npos;
         pos += kon1.size())
        closing.replace(pos, rpd.size(), kon1);
    platform::tk::dev_linia(Value(closing));
    // "Razem:" fills the six characters of the unit weight column, which has no total. With
    // one-character pieces the cells take 40 characters, so from position 63 they end at 103,
    // exactly where the top line ends.
    const std::string cells = pocz0 + "Razem:" + pocz0 + pic(sums[0], "999.99") + pocz0 +
                              pic(sums[1], "999.99") + pocz0 + pic(sums[2], "99999") + pocz0 +
                              pic(sums[3], "99999") + pocz0 + pic(sums[4], "99999") + pocz0;
    const int width =
        std::max(static_cast<int>(top.size()), static_cast<int>(mv::num("ile_znakow", 80)));
    const std::string edge = fr.framed ? (fr.style3 ? p0 : pocz0) : " ";
    std::string totals =
        edge + std::string(static_cast<size_t>(std::max(0, width - 2)), ' ') + edge;
    // The line must reach past the last cell before the replacement; otherwise replace() would
    // start beyond its end and throw, or lengthen the line.
    if (totals.size() < totals_pos + cells.size()) totals.resize(totals_pos + cells.size(), ' ');
    totals.replace(totals_pos, cells.size(), cells);
    platform::tk::dev_linia(Value(totals));
    platform::tk::dev_linia(Value(totals_bottom));
    if (engine_footer) mv::assign("dev_stopka", *engine_footer);
    return true;
}

}  // namespace packaging

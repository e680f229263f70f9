// The printing of the framed packaging tables (see table_print.h): the table's lines built
// from the printed columns, the fit test and the table's head, the continuation header and the
// carry-over footer of a table that runs over a page end, the rows and the separators between
// them.
#include "packaging/balances/table_print.h"
#include "packaging/hooks.h"

#include <algorithm>
#include <optional>

#include "documents/paged_table.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/params.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "stock/column_screens.h"

namespace packaging::tables {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;

namespace {

std::string zn(const char* name) {
    return mv::text(name);
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A negative count is taken as zero: cast straight to size_t it would ask for an enormous string.
std::string blanks(int n) {
    return std::string(static_cast<size_t>(std::max(0, n)), ' ');
}

// The text of column k (1-based) of a row.
std::string cell(int k, int w, const Row& r, int number, const Format& f, bool& byl_kom) {
    // A row for hand-written additions is blank in every column, its number included, and leaves
    // before the missing-card check below, so it never brings up the message.
    if (r.empty) return blanks(w);
    const char* price = f.spacja ? "9 999 999 999.99" : "9999999999.99";
    std::string out;
    switch (k) {
        case 1:
            out = platform::str(number, w);
            break;
        case 2:
            out = platform::rownaj_l(r.material, w);
            break;
        case 3:
            out = platform::rownaj_l(r.nazwa_mat, w);
            break;
        case 4:
            out = platform::str(r.magazyn, w);
            break;
        case 5:
            // The picture fixes the form of the figure and spr_p_o then fits it to the column: a
            // 13-character picture holding 12.50 leaves three blanks and 12.50 in a column of 8.
            out = spr_p_o(platform::transform(Value(r.cena), price), w);
            break;
        case 6:
            out = spr_p_o(platform::transform(Value(r.ilosc), f.spacja ? "99 999 999" : "99999999"),
                          w);
            break;
        case 7:
            out = platform::rownaj_l(platform::suite::jm_nazwa(Value(r.jm)), w);
            break;
        case 8:
            out = spr_p_o(platform::transform(Value(r.wart), price), w);
            break;
        default:
            out = blanks(w);
    }
    // Only the code and the name can turn into question marks, and only when the card is missing
    // and the cell came out blank; a row that brought its own text keeps it.
    if ((k == 2 || k == 3) && !r.card && platform::alltrim(out).empty()) {
        if (!byl_kom) {
            tk::kom3(Value::array({Value("Przedmiot obrotu wyste`puja`cy na dokumencie,"),
                                   Value("zostal` usunie`ty z magazynu !"),
                                   Value("W pozycji z takim przedmiotem obrotu,"),
                                   Value("dla niekto`rych kolumn be`da` drukowane znaki '?'.")}),
                     0, 0, 0);
            byl_kom = true;
        }
        out = std::string(out.size(), '?');
    }
    return out;
}

}  // namespace

// The caller has done the seek: with found true, stan_mag must be open and stand on the card. With
// found false only the card flag changes and the texts already in the row stay.
bool take_card(Row& r, bool found) {
    r.card = found;
    if (!found) return false;
    db::WorkArea& s = *db::areas().find("stan_mag");
    r.material = db::field_text(s, "material");
    r.nazwa_mat = db::field_text(s, "nazwa_mat");
    r.jm = db::field_text(s, "jm");
    r.magazyn = db::field_num(s, "magazyn");
    return true;
}

// On a false return f keeps what it held. Once the area is open and the code is not blank,
// poz_fakt stays the selected area, whether or not the record is found.
bool find_format(const std::string& rodzaj_fa, Format& f) {
    db::WorkArea* form = db::areas().find("poz_fakt");
    if (!form || platform::alltrim(rodzaj_fa).empty()) return false;
    db::areas().select_area(form->number());
    if (!form->seek(Value(platform::suite::branch_key() + rodzaj_fa))) return false;
    f.framed = db::field_value(*form, "czy_otocz").as_log(false);
    f.style3 = f.framed && db::field_num(*form, "ramki") == 3;
    f.dlugosc = static_cast<int>(db::field_num(*form, "dlugosc"));
    f.rozdz = db::field_value(*form, "czy_rozdz").as_log(false);
    f.suma = db::field_value(*form, "czy_suma").as_log(false);
    f.spacja = db::field_value(*form, "czy_spacja").as_log(false);
    return true;
}

bool failure(const std::string& window, const std::string& line, int stars) {
    tk::kom3(Value(window), 0, 0, 3);
    tk::dev_linia(Value(std::string(static_cast<size_t>(stars), '*')));
    tk::dev_linia(Value(platform::text::_p(line)));
    tk::dev_linia(Value(std::string(static_cast<size_t>(stars), '*')));
    return false;
}

bool text_before(const std::string& linia, const char* marker, std::string& lin_przed,
                 int& width) {
    const size_t at = linia.find(marker);
    lin_przed = at == std::string::npos ? std::string() : linia.substr(0, at);
    int codes = 0;
    // The codes are counted first because the two work vectors of zamien_stery are sized by that
    // count. On false lin_przed already holds the raw text and width is not set.
    if (!above::ile_kodow(lin_przed, codes, mv::value("nSeryjny"))) return false;
    std::vector<std::string> sterki(static_cast<size_t>(codes));
    std::vector<int> pozycje(static_cast<size_t>(codes));
    const int inserted = above::zamien_stery(sterki, pozycje, lin_przed);
    // Printer strings take bytes but no place on paper: a text of 30 bytes after the replacement,
    // 12 of them reported as inserted, is 18 wide.
    width = static_cast<int>(lin_przed.size()) - inserted;
    return true;
}

bool layout(Table& t, const char* szer_param, const std::string& szer_default,
            const char* nazw_param, const std::string& nazw_default,
            const std::string& first_line) {
    bool changed = false;
    auto fill = [&](const char* name, const std::string& def, const char* second) {
        // A parameter with any text in it is left alone, so a setting made earlier survives; only
        // a blank one is filled and reported.
        if (!platform::alltrim(mv::text(name)).empty()) return;
        mv::assign(name, Value(def));
        changed = true;
        tk::kom3(Value::array({Value(first_line), Value(second)}), 0, 0, 3);
    };
    fill(szer_param, szer_default, "z domys`lnymi szerokos`ciami !");
    fill(nazw_param, nazw_default, "z domys`lnymi nazwami kolumn !");
    if (changed) platform::suite::save_sp(platform::suite::przeds(), platform::suite::zaklad());
    const std::string szer = mv::text(szer_param), nazw = mv::text(nazw_param);
    for (int k = 1; k <= 9; ++k) {
        // Each width takes two characters and the third is passed over: "04|10|25" gives 4, 10 and
        // 25 from positions 0, 3 and 6, while columns 4 to 9 lie past the end of the text, get 0
        // and are not printed.
        const size_t at = static_cast<size_t>(3 * k - 3);
        t.widths[static_cast<size_t>(k - 1)] =
            at < szer.size() ? static_cast<int>(platform::val(szer.substr(at, 2))) : 0;
        t.captions[static_cast<size_t>(k - 1)] = platform::alltrim(platform::token(nazw, "|", k, true));
    }
    for (int w : t.widths)
        if (w > 0) return true;
    return false;
}

// The length test uses the trimmed text, so the leading blanks of a picture do not cause
// asterisks; they are cut off by taking the last szer characters. 1234567.89 becomes eight
// asterisks in a width of 8 and gets two blanks in front in a width of 12. Padding is limited to
// the 50 blanks added here.
std::string spr_p_o(const std::string& tekst, int szer) {
    if (static_cast<int>(platform::alltrim(tekst).size()) > szer)
        return std::string(static_cast<size_t>(std::max(0, szer)), '*');
    const std::string padded = blanks(50) + tekst;
    const size_t take = std::min(padded.size(), static_cast<size_t>(std::max(0, szer)));
    return padded.substr(padded.size() - take);
}

namespace {

// The line is one edge, ile - 2 blanks and the edge again, so with edges of one byte it is ile
// characters wide: 80 gives 1 + 78 + 1. The amount overwrites blanks from byte dl_, counted from
// 0; a dl_ of zero or less prints no amount.
std::string totals_line(int dl_, const std::string& amount, int ile, const std::string& edge) {
    std::string line = edge + blanks(ile - 2);
    if (dl_ > 0) {
        const size_t at = static_cast<size_t>(dl_);
        // An amount reaching past the end lengthens the line first, because replace throws when
        // its start lies beyond the end; the right edge then moves out with it.
        if (line.size() < at + amount.size()) line.resize(at + amount.size(), ' ');
        line.replace(at, amount.size(), amount);
    }
    return line.substr(0, 1) + zn("dev_b_on") + line.substr(1) + zn("dev_b_off") + edge;
}

}  // namespace

std::string op_razem(int dl_, double total, int szer, const Format& f) {
    const std::string pic = f.spacja ? mv::text("pt_wart_s") : mv::text("pt_wart");
    const std::string amount =
        dl_ != 0 ? spr_p_o(platform::transform(
                               Value(total), pic.empty() ? "999999999999.99" : pic.c_str()),
                           szer)
                 : std::string();
    const std::string edge = f.framed ? (f.style3 ? zn("zn_p0") : zn("zn_pocz0")) : " ";
    return totals_line(dl_, amount, static_cast<int>(mv::num("ile_znakow", 80)), edge);
}

std::string op_raz_ro(int dl_, double total, int szer, int ile_znakow) {
    const std::string pic = mv::text("pt_wart");
    const std::string amount =
        dl_ != 0 ? spr_p_o(platform::transform(
                               Value(total), pic.empty() ? "999999999999.99" : pic.c_str()),
                           szer)
                 : std::string();
    return totals_line(dl_, amount, ile_znakow, " ");
}

Printed print(const Table& t, const std::vector<std::string>& tab_nagl,
              const std::vector<Row>& rows, int& nr_str, double& glob_w_op, bool& byl_kom) {
    Printed out;
    const Format& f = t.form;
    const bool framed = f.framed, kind3 = f.framed && f.style3;
    const std::string p0 = zn("zn_p0"), rlg = zn("zn_rlg"), rpg = zn("zn_rpg"), rld = zn("zn_rld"),
                      rpd = zn("zn_rpd"), lg = zn("zn_lg"), ld = zn("zn_ld"), l1 = zn("zn_l1"),
                      poz1 = zn("zn_poz1"), pion = zn("zn_pion"), pocz0 = zn("zn_pocz0"),
                      pocz1 = zn("zn_pocz1"), kon1 = zn("zn_kon1");
    const std::string edge0 = kind3 ? p0 : pocz0;
    const std::string edge1 = kind3 ? p0 : pocz1;
    std::vector<int> printed;
    for (int k = 1; k <= 9; ++k)
        if (t.widths[static_cast<size_t>(k - 1)] > 0) printed.push_back(k);
    const int W = t.lin_przed_w;
    const std::string lin_przed0 = blanks(W);
    // A framed document prints its format lines whole between the frame's sides: the text in
    // front of the marker stands after the left side, and the table after the text, on every
    // line of the table.
    const std::string lin_p0 =
        W > 0 ? (framed && !t.standalone ? p0 + lin_przed0 : lin_przed0) : std::string();

    // The table's lines.
    std::string pocz, poc1, nagl, rozdz, ostat;
    // With text in front the table is a box with corners of its own. The text itself goes only
    // into poc1, and the other lines have blanks of the same visible width.
    if (W > 0) {
        pocz = lin_p0 + rlg;
        poc1 = (framed && !t.standalone ? p0 + t.lin_przed : t.lin_przed) + rlg;
        nagl = lin_p0 + pocz0;
        rozdz = lin_p0 + pocz1;
        ostat = lin_p0 + rld;
    } else {
        pocz = poc1 = framed ? (kind3 ? p0 : pocz1) : rlg;
        nagl = edge0;
        rozdz = edge1;
        ostat = framed ? (kind3 ? p0 : pocz1) : rld;
    }
    for (size_t i = 0; i < printed.size(); ++i) {
        const int w = t.widths[static_cast<size_t>(printed[i] - 1)];
        // A rule is w + 2 long per column with one joint between columns. For widths 4 and 10 that
        // is 6 + 1 + 12 = 19 characters, and a row has 1 + 4 + 10 + 1 plus zn_pion, so the two
        // line up with a zn_pion of three characters.
        const std::string run = repeat(poz1, w + 2);
        pocz += (i > 0 ? lg : "") + run;
        poc1 += (i > 0 ? lg : "") + run;
        nagl += (i > 0 ? pion : "") +
                platform::centr(platform::text::_p(t.captions[static_cast<size_t>(printed[i] - 1)]),
                                i == 0 ? w + 1 : w);
        rozdz += (i > 0 ? l1 : "") + run;
        ostat += (i > 0 ? ld : "") + run;
    }
    std::string lin_konc;
    // A table that ends short of the form's right side gets its own right edge and then blanks up
    // to that side. With dlugosc 80 a line of 78 takes this path and becomes 79 and the side; one
    // of 79 closes directly with the side.
    if (!t.standalone && static_cast<int>(pocz.size()) < f.dlugosc - 1) {
        pocz += rpg;
        poc1 += rpg;
        nagl += " " + pocz0;
        rozdz += kon1;
        ostat += rpd;
        // Measured on pocz, whose margin is blank, since poc1 may hold printer strings that would
        // spoil the count.
        lin_konc = blanks(f.dlugosc - static_cast<int>(pocz.size()) - 1) + p0;
        for (std::string* l : {&pocz, &poc1, &nagl, &rozdz, &ostat}) *l += lin_konc;
    } else {
        pocz += framed ? (kind3 ? p0 : kon1) : rpg;
        poc1 += framed ? (kind3 ? p0 : kon1) : rpg;
        nagl += " " + edge0;
        rozdz += kind3 ? p0 : kon1;
        ostat += framed ? (kind3 ? p0 : kon1) : rpd;
    }
    // The width can be taken only now that the right edge is on. It also goes into the ile_znakow
    // variable, which op_razem reads.
    if (t.standalone) {
        out.ile_znakow = std::max(static_cast<int>(pocz.size()), 92);
        mv::assign("ile_znakow", Value(out.ile_znakow));
    }
    const int ile_znakow = t.standalone ? out.ile_znakow : static_cast<int>(mv::num("ile_znakow", 80));
    const int value_width = t.widths[7];

    // The page logic: the fit test, the carry-over footer and the continuation header.
    int n = 0;
    for (const Row& r : rows)
        if (!r.empty) ++n;
    print::PagedTable pt;
    pt.head_top = poc1;
    pt.captions = nagl;
    pt.separator = rozdz;
    pt.top = pocz;
    pt.bottom = ostat;
    pt.footer_bottom = ostat;
    // Where a framed table is interrupted, its bottom edge runs into the document's sides, so its
    // first and last characters are swapped for the frame's own. With fewer than two characters
    // the substr length would wrap round.
    if (framed && ostat.size() >= 2)
        pt.footer_bottom =
            (kind3 ? p0 : pocz1) + ostat.substr(1, ostat.size() - 2) + (kind3 ? p0 : kon1);
    pt.page_bottom = framed ? (kind3 ? p0 : rld) + repeat(poz1, ile_znakow - 2) +
                                  (kind3 ? p0 : rpd)
                            : std::string();
    pt.between = f.rozdz;
    pt.totals_at_end = f.suma;
    pt.close = !t.standalone;
    pt.page_prefix = t.page_prefix;
    auto row = [&](size_t ri) {
        const Row& r = rows[ri];
        print::PagedRow out;
        out.line = W > 0 ? lin_p0 + pocz0 : edge0;
        for (size_t i = 0; i < printed.size(); ++i) {
            out.line += i == 0 ? " " : pion;
            // Noted before the cell is added: the byte offset at which the value starts, which
            // puts the total right under the column.
            if (printed[i] == 8) out.value_at = static_cast<int>(out.line.size());
            out.line += cell(printed[i], t.widths[static_cast<size_t>(printed[i] - 1)], r,
                             static_cast<int>(ri) + 1, f, byl_kom);
        }
        out.line += lin_konc.empty() ? " " + edge0 : " " + pocz0 + lin_konc;
        out.value = r.empty ? 0 : r.wart;
        return out;
    };
    auto totals = [&](int dl_, double total) {
        return t.standalone ? op_raz_ro(dl_, total, value_width, ile_znakow)
                            : op_razem(dl_, total, value_width, f);
    };
    // The callbacks hold references to the locals above, so they are good only for this call;
    // nr_str and glob_w_op are passed on by reference for the caller.
    const print::PagedResult done =
        print::print_paged_table(pt, tab_nagl, rows.size(), n, row, totals, nr_str, glob_w_op);
    out.byl_eject = done.byl_eject;
    out.dl_ = done.value_at;
    out.ostat = ostat;
    out.value_width = value_width;
    return out;
}

}  // namespace packaging::tables

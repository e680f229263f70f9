// The count sheet of a stocktaking: every counted line of one stocktaking document with its
// warehouse, goods, unit, a unit price of the operator's choice, the quantity and its value,
// closed by the totals of quantity and value, and framed by the free texts of "spis.txt" (the
// header before "~~", the footer after it up to "~@"). It only reads.
#include <vector>

#include "desk/stocktaking/stocktaking.h"
#include "desk/stocktaking/stocktaking_internal.h"
#include "documents/documents.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/operators.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/table_messages.h"
#include "stock/records/fields.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace inw = stocktaking_detail;

namespace {

std::string zn(const char* name) {
    return memvar::text(name);
}

// A count of zero or less gives an empty string, and s may be longer than one character.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A formatted number fitted to its column: its leading blanks give way first.
std::string fit(const std::string& formatted, int width) {
    return rownaj(alltrim(formatted), width);
}

// The column widths, pictures and fixed rows of the sheet.
struct Sheet {
    bool waski = true;
    // Widths of the eight columns in print order: line number, warehouse, goods code, name, unit,
    // price, quantity, value. The borders, the cells and the totals box all index or assume this
    // order.
    std::vector<int> w;
    std::string pict_cena, pict_il, pict_w;
    // zn_pp goes between two cells; e is the extra blank before the closing frame character, empty
    // on the narrow sheet.
    std::string zn_pp, e;
    std::string top, heading, separator, bottom;
};

// Builds the fixed rows once, so that each page repeats the same head. It reads the separator from
// the variable zn_pp, which spis_n must have set before.
Sheet layout() {
    Sheet s;
    s.waski = memvar::log("sp_waski");
    // A negative setting counts as no decimals, otherwise it would narrow the quantity column.
    const int dec = std::max(0, static_cast<int>(memvar::num("sp_ilosc")));
    // The quantity column grows with its decimals: with 3 of them the narrow width is 9 + 3 = 12,
    // exactly the length of 99999999.999.
    s.w = {5, 7, 13, 40, 10, s.waski ? 13 : 16, (s.waski ? 9 : 11) + dec, s.waski ? 15 : 18};
    s.pict_cena = s.waski ? "9999999999.99" : "9 999 999 999.99";
    s.pict_il = s.waski ? "99999999" : "99 999 999";
    if (dec >= 1) s.pict_il += "." + std::string(static_cast<size_t>(dec), '9');
    s.pict_w = memvar::text(s.waski ? "pt_wart" : "pt_wart_s");
    s.zn_pp = memvar::text("zn_pp");
    s.e = s.waski ? "" : " ";
    const std::string kind = memvar::text("sp_zn_ceny");
    const std::string price = kind == "1"   ? "Cena sp.1"
                              : kind == "2" ? "Cena sp.2"
                              : kind == "3" ? "Cena sp.3"
                              : kind == "4" ? "Fakt.c.sp"
                                            : "Cena zakupu";
    const std::vector<std::string> captions = {"Lp.", "Magazyn", "Skro`t towaru", "Nazwa towaru",
                                               "Jm.", price,     "Ilos`c`",       "Wartos`c`"};
    const std::string poz1 = zn("zn_poz1");
    s.top = zn("zn_rlg");
    s.heading = zn("zn_pocz0");
    s.separator = zn("zn_pocz1");
    s.bottom = zn("zn_rld");
    for (size_t i = 0; i < s.w.size(); ++i) {
        // The borders must also cover the blanks around a cell. The wide sheet has one extra
        // position for the first column, which follows the frame directly, and two for each later
        // one; the narrow sheet has none.
        const int run = s.w[i] + (s.waski ? 0 : (i == 0 ? 1 : 2));
        const bool last = i + 1 == s.w.size();
        s.top += repeat(poz1, run) + (last ? zn("zn_rpg") : zn("zn_lg"));
        s.separator += repeat(poz1, run) + (last ? zn("zn_kon1") : zn("zn_l1"));
        s.bottom += repeat(poz1, run) + (last ? zn("zn_rpd") : zn("zn_ld"));
        // The caption is converted before it is centred, so the padding is reckoned on the text
        // that is printed.
        s.heading += centr(text::_p(captions[i]), s.w[i]) + (last ? s.e + zn("zn_pocz0") : s.zn_pp);
    }
    return s;
}

void table_head(const Sheet& s) {
    tk::dev_linia(Value(s.top));
    tk::dev_linia(Value(s.heading));
    tk::dev_linia(Value(s.separator));
}

// The lines of a free text: each ended by CR LF (a bare LF is taken as a line end too), a last
// line without one printed as well, tabs as eight blanks.
void print_text(const std::string& text) {
    size_t from = 0;
    // Text ending in a line end gives no extra empty line, since from then equals the size; an
    // empty text prints nothing.
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        std::string line =
            text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        std::string out;
        for (char c : line) out += c == '\t' ? std::string(8, ' ') : std::string(1, c);
        tk::dev_linia(Value(out));
        if (end == std::string::npos) break;
        from = end + 1;
    }
}

}  // namespace

// Finds the header of document odn in the current branch, prints title and table head, gathers the
// counted lines, prints them page by page and ends with the totals box. When the header is not
// found it returns without printing.
void dr_spis(const std::string& odn) {
    const int selected = db::areas().current_area();
    // Declared first and therefore destroyed last: the work area selected on entry comes back
    // after the keepers below have restored their tables, on an early return or an exception too.
    struct Restore {
        int area;
        ~Restore() { db::areas().select_area(area); }
    } restore{selected};
    db::WorkArea& n = inw::table("naglowek");
    db::WorkArea& p = inw::table("pozycje");
    db::WorkArea& s = inw::table("stan_mag");
    detail::DeletedHidden hidden;
    {
        // Only the order is put back at the end of this block. The record found must stay current,
        // because the document date is read from it below.
        db::KeepArea keep(&n, db::KeepArea::kOrder);
        n.set_order(3);
        if (!n.seek(Value(suite::branch_key() + odn))) return;
    }
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    db::KeepArea keep_p(&p, db::KeepArea::kOrderRecord);
    const Sheet l = layout();
    const Date day = db::field_value(n, "data_dok").date();
    Value titles = memvar::value("dev_tytul");
    // Element 0 is written next, so an array with elements has to exist; the other titles set by
    // spis_n stay as they are.
    if (!titles.is_array() || titles.arr().empty()) titles = Value::array(4);
    titles.arr()[0] = Value(text::_p("ARKUSZ SPISU Z NATURY NA DZIEN` - ") + dtoc(day) + " str.  ");
    memvar::assign("dev_tytul", titles);
    // The device repeats the title on every further page; the first page gets it here, under
    // the header text.
    tk::dev_tytul();
    table_head(l);
    // The counted lines in their order; the difference records an emission added (numbered 0)
    // are no counted lines.
    p.set_order(1);
    // Record numbers are gathered before printing so that the loop below knows whether another
    // counted line follows, which decides between a new page and the end of the table.
    std::vector<uint32_t> lines;
    for (bool f = p.seek(Value(suite::branch_key() + odn)); f && !p.eof(); p.skip(1)) {
        // The order keeps the lines of a document together, so the first record of another
        // document or branch ends the scan.
        if (db::field_text(p, "odnosnik") != odn ||
            db::field_text(p, "przeds") + db::field_text(p, "zaklad") != suite::branch_key())
            break;
        if (val(db::field_text(p, "nr_poz")) != 0) lines.push_back(p.recno());
    }
    const bool history = price_history();
    const Value kind = memvar::value("sp_zn_ceny"), mode = memvar::value("sp_rodz_ce");
    int lp = 0;
    double il_sum = 0, wart_sum = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        p.go_to(lines[i]);
        ++lp;
        const std::string material = db::field_text(p, "material");
        const int magazyn = static_cast<int>(db::field_num(p, "magazyn"));
        const double ilosc = db::field_num(p, "ilosc");
        // With price history the card is sought by goods and warehouse alone; without it the price
        // of the line is part of the key.
        if (history) {
            s.set_order(kOrderGoodsWh);
            s.seek(Value(goods_wh_key(kCardFilt, material, magazyn)));
        } else {
            s.set_order(kOrderGoodsPriceWh);
            s.seek(Value(card_key(material, db::field_num(p, "cena"), magazyn)));
        }
        // A line without a card is still printed, with blank name and unit.
        const bool card = !s.eof();
        // The call names neither goods nor warehouse, so the seek above has to come first.
        const double price = _daj_cenke(kind, mode, Value(), Value(day));
        // Each value is rounded before it is summed, so the total agrees with the printed column:
        // 3.33 * 1.25 = 4.1625 gives 4.16, and two such lines give 8.32, not 8.325.
        const double value = e_round(price * ilosc, 2);
        il_sum += ilosc;
        // Rounding the running sum before each addition keeps binary fractions from piling up.
        wart_sum = e_round(wart_sum, 2) + value;
        std::string line = zn("zn_pocz0");
        // The widths 5 and 7 here repeat w[0] and w[1] of the layout and must change with them.
        line += str(lp, 5) + l.zn_pp;
        line += str(magazyn, 7) + l.zn_pp;
        line += rownaj_l(material, l.w[2]) + l.zn_pp;
        line += rownaj_l(card ? db::field_text(s, "nazwa_mat") : "", l.w[3]) + l.zn_pp;
        line += rownaj_l(card ? suite::jm_nazwa(db::field_value(s, "jm")) : "", l.w[4]) + l.zn_pp;
        line += fit(transform(Value(price), l.pict_cena), l.w[5]) + l.zn_pp;
        line += fit(transform(Value(ilosc), l.pict_il), l.w[6]) + l.zn_pp;
        line += transform(Value(value), l.pict_w) + l.e + zn("zn_pocz0");
        tk::dev_linia(Value(line));
        const bool more = i + 1 < lines.size();
        // The table closes when fewer than four lines would remain: with p_licz_wie at 60, a
        // dev_ll of 56 goes on and 57 closes. The new page and its head come only if a line
        // follows, so no page gets an empty table.
        if (memvar::num("dev_ll") + 4 > memvar::num("p_licz_wie") || !more) {
            tk::dev_linia(Value(l.bottom));
            if (more) {
                tk::dev_eject();
                table_head(l);
            }
        }
    }
    // The totals box.
    const std::string bar = memvar::log("p_graf") ? std::string(1, '\xB3') : "|";
    // The box is as wide as the table: its top border less the two corners, each reckoned as one
    // byte.
    const int inner = static_cast<int>(l.top.size()) - 2;
    // Whole on one page: a page without room for its four lines ends first.
    if (!tk::dev_lines_fit(4)) tk::dev_eject();
    tk::dev_linia(Value(" "));
    tk::dev_linia(Value(zn("zn_rlg") + repeat(zn("zn_poz1"), inner) + zn("zn_rpg")));
    // The fixed blanks put the sums under their columns. On the narrow sheet the cells before the
    // quantity take 5+7+13+40+10+13 = 88 and their six separators 6, together 94, which is the 7
    // of " RAZEM:" plus 87. A changed column width needs new numbers here.
    tk::dev_linia(Value(bar + " RAZEM:" + std::string(l.waski ? 87 : 102, ' ') +
                        fit(transform(Value(il_sum), l.pict_il), l.w[6]) +
                        std::string(l.waski ? 1 : 3, ' ') + transform(Value(wart_sum), l.pict_w) +
                        l.e + bar));
    tk::dev_linia(Value(zn("zn_rld") + repeat(zn("zn_poz1"), inner) + zn("zn_rpd")));
}

// Prints header text, sheet and footer text in that order. The document is the one whose header
// record is current, so the caller must position that table first.
void druk_s() {
    std::string text;
    // Without the file the header is empty and the footer is a single blank, which prints as one
    // blank line.
    if (!fs::readfile("spis.txt", text)) text = "~~ ~@";
    std::string header, footer;
    const size_t mark = text.find("~~");
    if (mark == std::string::npos) {
        // Without "~~" everything up to "~@", or the whole text if that is absent too, is header
        // and there is no footer.
        header = text.substr(0, text.find("~@"));
    } else {
        header = text.substr(0, mark);
        // The search starts behind "~~", so a "~@" within the header does not end the footer.
        const size_t end = text.find("~@", mark + 2);
        footer =
            text.substr(mark + 2, end == std::string::npos ? std::string::npos : end - mark - 2);
    }
    print_text(header);
    dr_spis(db::field_text(inw::table("naglowek"), "odnosnik"));
    print_text(footer);
}

// Leads the operator from the document kind through the document and price choice to the device,
// then prints. Each refusal leaves early, and the scope, the rates table and the header position
// are released by their destructors.
void spis_n() {
    memvar::PrivateScope scope;
    scope.declare("dev_tytul", Value::array(4));
    scope.declare("urzadzenie", Value(0.0));
    scope.declare("dac_stronke", Value(true));
    scope.declare("zn_pp", Value(""));
    scope.declare("_dokument", Value());
    if (suite::blokada_kom(1)) return;
    if (!documents::czy_sa_doki()) return;
    if (!db::_open_set("WALUTY", "S")) return;
    // Created only after the table was opened, so it closes the table on each later exit but not
    // after a failed opening.
    struct CloseRates {
        ~CloseRates() { db::_close_only("WALUTY"); }
    } close_rates;
    Value titles = Value::array(4);
    titles.arr()[0] = Value("str.  ");
    titles.arr()[1] = Value("");
    titles.arr()[2] = Value("P: " + memvar::text("p_nazwa_p"));
    titles.arr()[3] = Value("Z: " + memvar::text("p_nazwa_z"));
    memvar::assign("dev_tytul", titles);
    // This must be set before druk_s, as the layout takes its separator from it. The narrow form
    // is a single character, matching borders that allow no blanks around the cells.
    memvar::assign("zn_pp", Value(memvar::log("sp_waski")
                                      ? (memvar::log("p_graf") ? std::string(1, '\xB3') : "|")
                                      : memvar::text("zn_pion")));
    const std::string kind = inw::choose_kind(10, 15);
    memvar::assign("_dokument", Value(kind));
    if (kind == "???") return;
    db::WorkArea& n = inw::table("naglowek");
    db::KeepArea keep(&n, db::KeepArea::kRecord);
    // Only 1 goes on to printing; -1 is reported as no stocktaking for this kind, and other
    // results leave without a message.
    const int chosen = jaka_inw(kind, false, 2);
    if (chosen == -1) tk::kom3(Value("Brak inwentaryzacji wg dokumentu: " + kind + " !"), 0, 0, 3);
    if (chosen != 1) return;
    // The record is remembered across the price and device choices and made current again just
    // before printing, since druk_s reads the document from it.
    const uint32_t header = n.recno();
    if (_rodz_cen() == "-1") return;
    // The device is chosen once (our DEV and WYB_URZ are the same choice).
    memvar::assign("urzadzenie", Value(0.0));
    memvar::assign("dev_left", memvar::value("sp_lmargin"));
    try {
        // The device is opened only if one was chosen, and printing starts only if the opening
        // succeeded.
        if (tk::wyb_urz("Arkusz spisu z natury " + alltrim(db::field_text(n, "nr_dowodu"))) !=
                tk::Device::None &&
            tk::dev_open()) {
            n.go_to(header);
            druk_s();
        }
    } catch (const std::exception& e) {
        // A printout broken off ends where it was; the device is closed below.
        if (*e.what()) tk::kom3(Value(tk::failure_text(e)), 0, 0, 5);
    }
    // Placed after the try block so that a finished and a broken-off printout both reach it.
    if (tk::dev_is_open()) tk::dev_close();
}

namespace {
// The constructor of this static object registers the name when the program starts; arguments are
// ignored and an empty value is returned.
const expr::Registrar reg_spis_n("SPIS_N", [](expr::Args&) {
    spis_n();
    return Value();
});
}  // namespace

}  // namespace stock

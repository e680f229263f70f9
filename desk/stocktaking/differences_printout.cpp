// The statements of a stocktaking's differences: by document (the differences table, one line
// per goods code, warehouse and price of the document) and by stock records (every lot of the
// marked warehouses with the counted quantity gathered from the document). Both print the same
// boxed table of the columns chosen in sp_roz_inw and a totals box.
#include <array>

#include "desk/stocktaking/stocktaking_internal.h"
#include "documents/kinds_choice.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/progress.h"
#include "stock/journal/journal.h"
#include "stock/records/fields.h"
#include "stock/stock.h"
#include "stock/stocktaking_columns.h"

using namespace platform;

namespace stock {

namespace inw = stocktaking_detail;

namespace {

std::string zn(const char* name) {
    return memvar::text(name);
}

// A formatted number fitted to its column: its leading blanks give way first, then its
// thousands blanks, so a picture wider than the column keeps the number's digits; no digit is
// ever cut.
std::string fit(const std::string& formatted, int width) {
    return fit_number(formatted, width);
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::string replace_last(const std::string& line, const std::string& last_old,
                         const std::string& by) {
    if (line.size() < last_old.size()) return line + by;
    return line.substr(0, line.size() - last_old.size()) + by;
}

struct Layout {
    std::vector<int> kol;
    bool waski = false;
    std::string zn_pp, e;
    std::string top, heading, separator, bottom;
    std::string pict_cena, pict_il, pict_w;

    std::string quantity_picture() const {
        const int dec = static_cast<int>(memvar::num("sp_ilosc"));
        return dec >= 1 ? pict_il + "." + std::string(static_cast<size_t>(dec), '9') : pict_il;
    }
};

}  // namespace

// DAJ_LINIE: the top border, the heading line, the separator and the bottom border.
bool daj_linie(const std::vector<int>& kol, std::string& top, std::string& heading,
               std::string& separator, std::string& bottom) {
    const bool waski = memvar::log("sp_waski");
    const std::string e = waski ? "" : " ";
    const int g = waski ? 0 : 2;
    const std::string zn_pp = memvar::text("zn_pp");
    const std::string kind = memvar::text("sp_zn_ceny");
    const std::string price = kind == "1"   ? "Cena sp.1"
                              : kind == "2" ? "Cena sp.2"
                              : kind == "3" ? "Cena sp.3"
                              : kind == "4" ? "Fakt.c.sp"
                                            : "Cena zakupu";
    const std::array<std::string, 12> captions = {
        "Magazyn",       "Skro`t towaru",  "Nazwa towaru", "Kod kreskowy", "PLU",
        price,           "Ilos`c`",        "Wartos`c`",    "Ilos`c`/stan", "Wartos`c`/stan",
        "Ro`x`nica il.", "Ro`x`nica wart."};
    top = zn("zn_rlg");
    heading = zn("zn_pocz0") + e;
    separator = zn("zn_pocz1");
    bottom = zn("zn_rld");
    const std::string poz1 = zn("zn_poz1");
    for (size_t i = 0; i < kol.size() && i < captions.size(); ++i) {
        const int w = kol[i];
        if (w <= 0) continue;
        top += repeat(poz1, w + g) + zn("zn_lg");
        heading += centr(text::_p(captions[i]), w) + zn_pp;
        separator += repeat(poz1, w + g) + zn("zn_l1");
        bottom += repeat(poz1, w + g) + zn("zn_ld");
    }
    top = replace_last(top, zn("zn_lg"), zn("zn_rpg"));
    separator = replace_last(separator, zn("zn_l1"), zn("zn_kon1"));
    bottom = replace_last(bottom, zn("zn_ld"), zn("zn_rpd"));
    heading = replace_last(heading, zn_pp, e + zn("zn_pocz0"));
    return true;
}

// DR_PODSUM: the totals box of columns 7 to 12.
bool dr_podsum(const std::vector<int>& kol, const std::string& linia_pocz,
               const std::string& pict_il, const std::string& pict_w,
               const std::array<double, 6>& sums) {
    bool any = false;
    for (size_t i = 6; i < 12 && i < kol.size(); ++i) any = any || kol[i] > 0;
    // The box (the empty line, its top, the totals, its bottom) stays whole: a page without
    // room for it ends first, and the box opens the next page under its title.
    if (any && !tk::dev_lines_fit(4)) tk::dev_eject();
    tk::dev_linia(Value(" "));
    if (!any) return false;
    const bool waski = memvar::log("sp_waski");
    const int s = waski ? 1 : 3, t = waski ? 1 : 2;
    const std::string e = waski ? "" : " ";
    int p = 0;
    for (size_t i = 0; i < 6 && i < kol.size(); ++i)
        if (kol[i] > 0) p += kol[i] + s;
    const int inner = static_cast<int>(text::_p(linia_pocz).size()) - 2;
    const std::string poz1 = zn("zn_poz1");
    tk::dev_linia(Value(zn("zn_rlg") + repeat(poz1, inner) + zn("zn_rpg")));
    const std::string bar = memvar::log("p_graf") ? std::string(1, '\xB3') : "|";
    std::string line = bar;
    if (p > 7)
        line += " RAZEM:" + std::string(static_cast<size_t>(std::max(0, p - 7 - t)), ' ');
    else
        line += std::string(static_cast<size_t>(std::max(0, p - t)), ' ');
    const int dec = static_cast<int>(memvar::num("sp_ilosc"));
    const std::string pq =
        dec >= 1 ? pict_il + "." + std::string(static_cast<size_t>(dec), '9') : pict_il;
    for (size_t i = 6; i < 12 && i < kol.size(); ++i) {
        if (kol[i] <= 0) continue;
        const bool quantity = i % 2 == 0;
        line += std::string(static_cast<size_t>(s), ' ') +
                fit(transform(Value(sums[i - 6]), quantity ? pq : pict_w), kol[i]);
    }
    line += e + bar;
    tk::dev_linia(Value(line));
    tk::dev_linia(Value(zn("zn_rld") + repeat(poz1, inner) + zn("zn_rpd")));
    return true;
}

namespace {

bool prepare(Layout& l) {
    if (!a_len_kol(l.kol)) {
        tk::kom3(Value("X`adna kolumna nie zostal`a wybrana do wydruku!"), 0, 0, 3);
        return false;
    }
    l.waski = memvar::log("sp_waski");
    l.zn_pp = memvar::text("zn_pp");
    l.e = l.waski ? "" : " ";
    daj_linie(l.kol, l.top, l.heading, l.separator, l.bottom);
    l.pict_cena = l.waski ? "9999999999.99" : "9 999 999 999.99";
    l.pict_il = l.waski ? "99999999" : "99 999 999";
    l.pict_w = memvar::text(l.waski ? "pt_wart" : "pt_wart_s");
    return true;
}

void titles(const std::string& title) {
    Value t = Value::array(4);
    t.arr()[0] = Value(title);
    t.arr()[1] = Value("");
    t.arr()[2] = Value("P: " + memvar::text("p_nazwa_p"));
    t.arr()[3] = Value("Z: " + memvar::text("p_nazwa_z"));
    memvar::assign("dev_tytul", t);
    // The title heads the first page too; the following pages begin with it by themselves.
    tk::dev_tytul();
}

void table_head(const Layout& l) {
    tk::dev_linia(Value(l.top));
    tk::dev_linia(Value(l.heading));
    tk::dev_linia(Value(l.separator));
}

bool page_full() {
    return memvar::num("dev_ll") + 4 > memvar::num("p_licz_wie");
}

// The page ends of the table: a line that leaves fewer than four lines on its page closes the
// table there; the page ends and the headings are printed again only before the next line that
// is printed, so a page never holds a table without lines (the lines after a full page may all
// fall out of the selection). The table is closed once, after its last line.
class TablePages {
  public:
    explicit TablePages(const Layout& l) : l_(l) {}
    void before_line() {
        if (!closed_) return;
        tk::dev_eject();
        table_head(l_);
        closed_ = false;
    }
    void after_line() {
        if (!page_full()) return;
        tk::dev_linia(Value(l_.bottom));
        closed_ = true;
    }
    void end() {
        if (!closed_) tk::dev_linia(Value(l_.bottom));
    }

  private:
    const Layout& l_;
    bool closed_ = false;
};

// One printed line of the values of the twelve columns (texts of the goods columns, numbers).
struct Cells {
    std::array<std::string, 12> text;
};

std::string data_line(const Layout& l, const Cells& c) {
    std::string line = zn("zn_pocz0") + l.e;
    for (size_t i = 0; i < 12 && i < l.kol.size(); ++i)
        if (l.kol[i] > 0) line += c.text[i] + l.zn_pp;
    return replace_last(line, l.zn_pp, l.e + zn("zn_pocz0"));
}

bool selected(const std::string& rodz, double diff) {
    if (rodz == "niezerowe") return diff != 0;
    if (rodz == "nadwyzki") return diff > 0;
    if (rodz == "niedobory") return diff < 0;
    return true;
}

// The descriptive columns 1 to 5: the warehouse and goods code of the line, the name, barcode
// and PLU of the goods from their card in that warehouse (a lot record carries neither barcode
// nor PLU); the current STAN_MAG record stands in when the goods have no card there. The PLU,
// kept right-aligned in its field, is printed as its number from the column's left, a PLU of 0
// (none) as blanks.
void goods_cells(const Layout& l, Cells& c, int magazyn, const std::string& material,
                 db::WorkArea& s) {
    auto w = [&](size_t i) { return i < l.kol.size() ? l.kol[i] : 0; };
    c.text[0] = rownaj(str(magazyn, 3), w(0));
    c.text[1] = rownaj_l(material, w(1));
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    if (db::field_text(s, "filt") != kCardFilt || s.eof()) {
        const uint32_t current = s.recno();
        s.set_order(kOrderGoodsWh);
        if (!s.seek(Value(goods_wh_key(kCardFilt, material, magazyn)))) s.go_to(current);
    }
    const bool on = !s.eof();
    auto field = [&](const char* f) {
        return on && db::has_field(s, f) ? alltrim(db::field_text(s, f)) : std::string();
    };
    c.text[2] = rownaj_l(on ? text::_p(db::field_text(s, "nazwa_mat")) : "", w(2));
    c.text[3] = rownaj_l(field("kodpaskowy"), w(3));
    const std::string plu = field("plu");
    c.text[4] = rownaj_l(plu == "0" ? std::string() : plu, w(4));  // 0 is no PLU
}

struct Totals {
    std::array<double, 6> v{};
};

// Columns 6 to 12 of a line, its totals added.
void number_cells(const Layout& l, Cells& c, Totals& tot, double price, double counted,
                  bool has_book, double book) {
    auto w = [&](size_t i) { return i < l.kol.size() ? l.kol[i] : 0; };
    const std::string pq = l.quantity_picture();
    const double counted_value = e_round(price * counted, 2);
    const double book_value = has_book ? e_round(price * book, 2) : 0.0;
    const double diff = counted - (has_book ? book : 0.0);
    tot.v[0] += counted;
    tot.v[1] = e_round(tot.v[1], 2) + counted_value;
    c.text[5] = fit(transform(Value(price), l.pict_cena), w(5));
    c.text[6] = fit(transform(Value(counted), pq), w(6));
    c.text[7] = fit(transform(Value(counted_value), l.pict_w), w(7));
    if (has_book) {
        tot.v[2] += book;
        tot.v[3] = e_round(tot.v[3], 2) + book_value;
        c.text[8] = fit(transform(Value(book), pq), w(8));
        c.text[9] = fit(transform(Value(book_value), l.pict_w), w(9));
    } else {
        c.text[8] = rownaj("-", w(8));
        c.text[9] = rownaj("-", w(9));
    }
    tot.v[4] += diff;
    tot.v[5] = e_round(tot.v[5], 2) + (counted_value - book_value);
    c.text[10] = fit(transform(Value(diff), pq), w(10));
    c.text[11] = fit(transform(Value(counted_value - book_value), l.pict_w), w(11));
}

}  // namespace

bool _druk_new(const Value& rodz_wydr) {
    const std::string rodz = rodz_wydr.is_char() ? rodz_wydr.str() : "wszystkie";
    Layout l;
    if (!prepare(l)) return false;
    db::WorkArea& t = inw::table("tymczas");
    db::WorkArea& s = inw::table("stan_mag");
    db::WorkArea& n = inw::table("naglowek");
    if (documents::moj_eof() == 0) {
        tk::kom3(Value("Brak danych do wydruku !"), 0, 0, 3);
        return false;
    }
    db::KeepArea keep_t(&t, db::KeepArea::kOrderRecord);
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    detail::DeletedHidden hidden;
    const std::string date = dtoc(db::field_value(n, "data_dok").date());
    std::string title = "ZESTAWIENIE RO`X`NIC INWENTARYZACYJNYCH NA DZIEN` - " + date;
    if (rodz == "nadwyzki" || rodz == "niedobory") title += "  (" + rodz + ")";
    titles(text::_p(title + " str.  "));
    table_head(l);
    t.set_order(2);
    const double total = documents::moj_eof();
    double done = 0;
    Totals tot;
    TablePages pages(l);
    const bool history = price_history();
    for (t.go_top(); !t.eof();) {
        tk::goprogres(++done, total);
        const std::string material = db::field_text(t, "material");
        const int magazyn = static_cast<int>(db::field_num(t, "magazyn"));
        const double cena = db::field_num(t, "cena");
        s.set_order(kOrderGoodsPriceWh);
        bool found = s.seek(Value(history ? analytic_key(material, cena, magazyn)
                                          : card_key(material, cena, magazyn)));
        if (!found) {
            s.set_order(kOrderGoodsWh);
            s.seek(Value(goods_wh_key(kCardFilt, material, magazyn)));
        }
        const bool has_book = found && db::field_num(t, "podat_obr") != 1;
        const double counted = db::field_num(t, "ilosc");
        const double book = db::field_num(t, "old_ilosc");
        if (!selected(rodz, counted - (has_book ? book : 0.0))) {
            t.skip(1);
            continue;
        }
        Cells c;
        goods_cells(l, c, magazyn, material, s);
        const double price = _daj_cenke(memvar::value("sp_zn_ceny"), memvar::value("sp_rodz_ce"),
                                        Value(2), db::field_value(n, "data_dok"));
        number_cells(l, c, tot, price, counted, has_book, book);
        pages.before_line();
        tk::dev_linia(Value(data_line(l, c)));
        pages.after_line();
        t.skip(1);
    }
    pages.end();
    dr_podsum(l.kol, l.top, l.pict_il, l.pict_w, tot.v);
    return true;
}

bool _drukow_(const std::string& odn, const Value& rodz_wydr) {
    const std::string rodz = rodz_wydr.is_char() ? rodz_wydr.str() : "wszystkie";
    const std::string magi = suite::wyb_mag_oznacz();
    Layout l;
    if (!prepare(l)) return false;
    db::WorkArea& n = inw::table("naglowek");
    db::WorkArea& s = inw::table("stan_mag");
    db::WorkArea& p = inw::table("pozycje");
    detail::DeletedHidden hidden;
    {
        db::KeepArea keep(&n, db::KeepArea::kOrder);
        n.set_order(3);
        if (!n.seek(Value(suite::branch_key() + odn))) return false;
    }
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    db::KeepArea keep_p(&p, db::KeepArea::kOrderRecord);
    const std::string date = dtoc(db::field_value(n, "data_dok").date());
    titles(
        text::_p("ZESTAWIENIE RO`X`NIC INWENTARYZACYJNYCH (wg stano`w magazynowych) NA DZIEN` - " +
                 date + " str.  "));
    table_head(l);
    s.set_order(kOrderGoodsWh);
    p.set_order(2);
    const std::string cards = text::_pl(suite::branch_key() + std::string(kCardFilt));
    const double total = inw::key_count(s, cards);
    double done = 0;
    Totals tot;
    TablePages pages(l);
    const std::string all = alltrim(magi);
    for (bool f = s.seek(Value(cards)); f && !s.eof(); s.skip(1)) {
        if (db::field_text(s, "przeds") + db::field_text(s, "zaklad") != suite::branch_key() ||
            db::field_text(s, "filt") != kCardFilt)
            break;
        const int magazyn = static_cast<int>(db::field_num(s, "magazyn"));
        if (db::field_text(s, "grupa") == "u" ||
            !(all.empty() || all == "wszystkie" ||
              magi.find(str(magazyn, 3)) != std::string::npos)) {
            tk::goprogres(++done, total);
            continue;
        }
        const uint32_t card = s.recno();
        const std::string material = db::field_text(s, "material");
        Cells goods;
        goods_cells(l, goods, magazyn, material, s);
        for (bool lot = s.seek(Value(goods_wh_key(kAnalyticFilt, material, magazyn)));
             lot && !s.eof() && db::field_text(s, "filt") == kAnalyticFilt &&
             db::field_text(s, "material") == material && db::field_num(s, "magazyn") == magazyn &&
             db::field_text(s, "przeds") + db::field_text(s, "zaklad") == suite::branch_key();
             s.skip(1)) {
            double book = db::field_num(s, "ilosc"), counted = 0;
            const double cena = db::field_num(s, "cena");
            const std::string key = suite::branch_key() + odn + text::_pl(padr(material, 13)) +
                                    str(cena, 13, 2) + str(magazyn, 3);
            bool seek = p.seek(Value(key));
            const double price =
                _daj_cenke(memvar::value("sp_zn_ceny"), memvar::value("sp_rodz_ce"), Value(1),
                           db::field_value(n, "data_dok"));
            for (;
                 seek && !p.eof() &&
                 db::field_text(p, "przeds") + db::field_text(p, "zaklad") == suite::branch_key() &&
                 db::field_text(p, "odnosnik") == odn &&
                 db::field_text(p, "material") == material &&
                 e_round(db::field_num(p, "cena"), 2) == e_round(cena, 2) &&
                 db::field_num(p, "magazyn") == magazyn;
                 p.skip(1)) {
                if (val(db::field_text(p, "nr_poz")) != 0)
                    counted += db::field_num(p, "ilosc");
                else
                    book -= db::field_num(p, "il_analit");
            }
            if (!selected(rodz, counted - book)) continue;
            Cells c = goods;
            number_cells(l, c, tot, price, counted, true, book);
            pages.before_line();
            tk::dev_linia(Value(data_line(l, c)));
            pages.after_line();
        }
        s.go_to(card);
        tk::goprogres(++done, total);
    }
    pages.end();
    dr_podsum(l.kol, l.top, l.pict_il, l.pict_w, tot.v);
    return true;
}

}  // namespace stock

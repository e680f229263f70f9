// The item table printer: one call prints the item table of one stored document inside the
// document's print format, on the device the document print opened, and hands the document's
// ten running totals back to it.
//
// Order of one call: checks (room on the page, the form, the document's first item), the
// column tables from the form's definitions, the fixed lines and the carry-over title and
// footer, the value routine of every column, then the item loop (goods card, row lines,
// continuation lines, totals, page break) and the bottom and totals lines. Nothing is printed
// of the table before every check has passed; the work area selected on entry is selected
// again on every way out.
#include <cmath>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "print/table/table.h"
#include "print/table/table_state.h"
#include "stock/stock.h"

using namespace platform;

namespace print {

using namespace table_detail;

namespace {

// The three refusals: a message, then a box printed into the document.
bool refuse(const char* message, const char* box_line) {
    tk::kom3(Value(message), 0, 0, 3);
    const std::string stars(49, '*');
    tk::dev_linia(Value(stars));
    tk::dev_linia(Value(text::_p(box_line)));
    tk::dev_linia(Value(stars));
    return false;
}

// Reads the column definitions of the form (P1..P47 of POZ_FAKT, P48..P53 of POZ_FA1).
void read_columns(TableState& s) {
    auto present = [](db::WorkArea* w, int n) {
        return w && db::has_field(*w, "P" + std::to_string(n));
    };
    const int fields = s.fakt->table().field_count();
    for (int n = 1; n <= fields; ++n)
        if (present(s.fakt, n)) ++s.rozm;
    for (int n = 48; n <= 53; ++n)
        if (present(s.fa1, n)) ++s.rozm;
    s.cols.assign(static_cast<size_t>(s.rozm) + 1, Column{});
    for (int n = 1; n <= s.rozm; ++n) {
        db::WorkArea* w = n >= 48 && n <= 53 ? s.fa1 : s.fakt;
        const std::string def = text(w, ("P" + std::to_string(n)).c_str());
        const std::string heading = text(w, ("N" + std::to_string(n)).c_str());
        Column& c = s.cols[static_cast<size_t>(n)];
        const std::string padded = padr(def, 9);
        c.key = padded.substr(0, 4);
        c.width = static_cast<int>(val(padded.substr(4, 2)));
        c.align = padded[6];
        c.title = text::_p(alltrim(heading));
        if (padded[0] == '2') s.tak_l2 = true;
        if (n == 10) s.rodz_vat = padded.substr(8, 1);
        if (n == 15) s.rodz_ceny2 = padded.substr(7, 1);
        if (n == 31) s.rodz_c_w2 = padded.substr(7, 1);
    }
}

// Positions STAN_MAG on the item's goods card (end of file when the goods are gone).
void seek_card(TableState& s) {
    if (!s.mag) return;
    db::areas().select_area(s.mag->number());
    const std::string base = suite::przeds() + suite::zaklad() + "11" + text(s.poz, "material");
    const std::string mag = str(number(s.poz, "magazyn"), 3, 0);
    if (memvar::log("sp_ceny")) {
        s.mag->set_order(2);
        if (s.mag->seek(Value(text::_pl(base + str(number(s.poz, "cena"), 13, 2) + mag)))) return;
        s.mag->set_order(4);
        s.mag->seek(Value(text::_pl(base + mag)));
        const uint32_t rec = s.mag->eof() ? 0 : s.mag->recno();
        s.mag->set_order(2);
        if (rec) {
            s.mag->go_to(rec);
        } else {
            s.mag->go_bottom();
            s.mag->skip(1);
        }
        return;
    }
    s.mag->set_order(4);
    s.mag->seek(Value(text::_pl(base + mag)));
}

// Adds the current item into the ten totals.
void add_item(TableState& s, bool after_1994) {
    auto& t = s.totals;  // 0 w_obl, 1 w_bon, 2 w_pod, 3 brut, 4 wart_dod, 5.. the same in currency
    auto f = [&](const char* name) { return number(s.poz, name); };
    const double ilosc = f("ilosc"), cena = f("cena");
    if (s.sale()) {
        const Value no_round;
        if (after_1994) {
            t[0] = e_round(t[0] + f("wart_obl"), 2);
            t[1] = e_round(t[1] + f("wartosc_p"), 2);
            t[2] = e_round(t[2] + f("kw_podatku"), 2);
            t[3] = e_round(t[3] + f("wartosc_p") + f("kw_podatku"), 2);
            t[4] +=
                e_round(ilosc * oh_te_ceny(Value(s.rodz_ceny2), no_round, Value(s.jaka_cena)), 2);
            t[5] = e_round(t[5] + f("wwart_obl"), 2);
            t[6] = e_round(t[6] + f("wwartosc_p"), 2);
            t[7] = e_round(t[7] + f("wkw_podatk"), 2);
            t[8] = e_round(t[8] + f("wwartosc_p") + f("wkw_podatk"), 2);
            t[9] += e_round(
                ilosc * oh_te_ceny(Value(s.rodz_ceny2), no_round, Value(s.jaka_cena), Value(true)),
                2);
        } else {
            t[0] = e_round(t[0], 2) + _den(f("wart_obl"));
            t[1] = e_round(t[1], 2) + _den(f("wartosc_p"));
            t[2] = e_round(t[2], 2) + _den(f("kw_podatku"));
            t[3] = e_round(t[3], 2) + _den(f("wartosc_p")) + _den(f("kw_podatku"));
            t[4] += e_round(
                ilosc * oh_te_ceny(Value(s.rodz_ceny2), Value(true), Value(s.jaka_cena)), 2);
        }
        return;
    }
    const std::string kor = s.korekta();
    const double rate =
        text(s.poz, "odl_vat") == "Z" ? 0 : suite::getprocptu(Value(text(s.poz, "vat_symbol")));
    if (kor == "t2") {
        const double net = e_round(f("old_cw") * ilosc, 2);
        t[0] += net;
        t[1] = t[0];
        const double vat = e_round(net * rate / 100, 2);
        t[2] += vat;
        t[3] += net + vat;
    } else {
        t[0] =
            e_round(t[0] + oh_te_ceny(Value(s.rodz_ceny2), Value(), Value(s.jaka_cena)) * ilosc, 2);
        t[1] = e_round(t[1] + e_round(cena * ilosc, 2), 2);
    }
    if (s.czy_inw)
        t[4] += e_round(
            ilosc * stock::_daj_cenke(memvar::value("sp_zn_ceny"), memvar::value("sp_rodz_ce"),
                                      Value(0), value(s.poz, "data_dok")),
            2);
    else
        t[4] += e_round(ilosc * oh_te_ceny(Value(s.rodz_ceny2), Value(), Value(s.jaka_cena)), 2);
    if (kor == "t") {
        t[2] = e_round(e_round(t[2], 2) + ilosc * cena * rate / 100, 2);
        t[3] = e_round(e_round(t[3], 2) + cena * ilosc + ilosc * cena * rate / 100, 2);
    } else if (kor == "z") {
        t[2] -= f("kw_podatku");
        t[3] += e_round(cena * ilosc, 2) - f("kw_podatku");
    } else if (kor != "t2") {
        t[2] += f("kw_podatku");
        t[3] += e_round(cena * ilosc, 2) + f("kw_podatku");
    }
}

bool same_document(const TableState& s, const std::string& przeds, const std::string& zaklad,
                   const std::string& odnosnik) {
    return !s.poz->eof() && text(s.poz, "przeds") == przeds && text(s.poz, "zaklad") == zaklad &&
           text(s.poz, "odnosnik") == odnosnik;
}

}  // namespace

bool druk_poz(const Value& _rodzaj_fa, const Value& _odnosnik, const Value& _jaka_cena,
              const Value& czy_korekta, const Value& _data_wst, const Value& rodz_poz,
              Value& global_w_obl, Value& global_w_pod, Value& global_w_bon, Value& global_brut,
              const Value& tab_nagl, const Value& len_stopka, Value& byl_kom, Value& wart_dod,
              const Value& odn_przes, const Value& czy_inw, Value& nr_str, Value& wglob_w_obl,
              Value& wglob_w_pod, Value& wglob_w_bon, Value& wglob_brut, Value& wwart_dod) {
    struct AreaBack {
        int area = db::areas().current_area();
        ~AreaBack() { db::areas().select_area(area); }
    } area_back;

    TableState s;
    const size_t head_lines = tab_nagl.is_array() ? tab_nagl.arr().size() : 0;
    memvar::PrivateScope scope;
    s.ktora_to = &scope.declare("ktora_to", Value(0));
    s.indeks = &scope.declare("_indeks", Value(0));
    for (const char* name : {"linia_pocz", "linia1_nagl", "linia2_nagl", "linia_rozdz",
                             "linia2_rozdz", "linia_ostat", "linia1", "linia2"})
        scope.declare(name, Value(""));
    Value& v_tak_l2 = scope.declare("tak_l2", Value(false));
    Value& v_rodz_ceny2 = scope.declare("rodz_ceny2", Value(" "));
    Value& v_rodz_vat = scope.declare("rodz_vat", Value(" "));
    Value& v_czy_vat = scope.declare("_czy_vat", Value(false));
    Value& v_pelna = scope.declare("gdzie_pelna_n", Value(0));
    Value& v_p_dod = scope.declare("gdzie_p_dod", Value(0));
    CarryOver carry;
    // The table's own page footer and title come into force once they are built; a refusal's box
    // before or after that prints whole on one page under none, as the document's header does.
    carry.stopka = &scope.declare("dev_stopka", Value::array());
    carry.tytul = &scope.declare("dev_tytul", Value::array());
    auto refuse_box = [&carry](const char* message, const char* box_line) {
        *carry.stopka = Value::array();
        *carry.tytul = Value::array();
        if (!tk::dev_lines_fit(3)) tk::dev_end_page();
        return refuse(message, box_line);
    };
    carry.nr_str = &nr_str;
    if (!nr_str.is_num()) nr_str = Value(2);

    s.data_wst = _data_wst.is_date() ? _data_wst.date() : make_date(1995, 1, 1);
    const std::string rodz = rodz_poz.is_char() ? rodz_poz.str() : "w";
    s.odn_przes = odn_przes.is_char() && !alltrim(odn_przes.str()).empty() ? odn_przes.str() : "";
    s.czy_inw = czy_inw.as_log(false);
    s.jaka_cena = _jaka_cena.as_str();
    s.czy_korekta = czy_korekta;
    s.nagl = db::areas().find("naglowek");
    s.poz = db::areas().find("pozycje");
    s.mag = db::areas().find("stan_mag");
    s.fakt = db::areas().find("poz_fakt");
    s.fa1 = db::areas().find("poz_fa1");
    s.czy_vat = !value(s.nagl, "od_brutta").as_log();
    v_czy_vat = Value(s.czy_vat);

    // The page must hold the table's title and footer and one line.
    if (static_cast<int>(head_lines) + 8 + 6 + 2 > static_cast<int>(memvar::num("p_licz_wie", 60)))
        return refuse_box("Dl`ugos`c` nagl`o`wka przekracza dl`ugos`c` strony !",
                          "*   Dl`ugos`c` nagl`o`wka przekracza dl`ugos`c` strony  *");

    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string form = _rodzaj_fa.as_str();
    bool form_found = false;
    if (s.fakt && !form.empty()) {
        db::areas().select_area(s.fakt->number());
        s.fakt->set_order(1);
        form_found = s.fakt->seek(Value(przeds + zaklad + form));
    }
    if (!form_found)
        return refuse_box("Brak rodzaju formularza dokumentu !",
                          "* UWAGA ! Brak rodzaju formularza dokumentu !!! *");
    s.ramki = static_cast<int>(number(s.fakt, "ramki"));
    s.czy_otocz = value(s.fakt, "czy_otocz").as_log();
    s.czy_rozdz = value(s.fakt, "czy_rozdz").as_log();
    s.czy_suma = value(s.fakt, "czy_suma").as_log();
    s.czy_spacja = value(s.fakt, "czy_spacja").as_log();
    const bool own_frame = s.czy_otocz && s.ramki == 3;
    s.edge = frame_char(own_frame ? "zn_p0" : "zn_pocz0");
    s.left_junction = frame_char(own_frame ? "zn_p0" : "zn_pocz1");
    s.right_junction = frame_char(own_frame ? "zn_p0" : "zn_kon1");

    CurrentTable make_current(s);
    read_columns(s);
    v_tak_l2 = Value(s.tak_l2);
    v_rodz_ceny2 = Value(s.rodz_ceny2);
    v_rodz_vat = Value(s.rodz_vat);
    {
        Array keys, widths, aligns, titles;
        for (int n = 1; n <= s.rozm; ++n) {
            const Column& c = s.cols[static_cast<size_t>(n)];
            keys.push_back(Value(c.key));
            widths.push_back(Value(c.width));
            aligns.push_back(Value(std::string(1, c.align)));
            titles.push_back(Value(c.title));
        }
        scope.declare("kolej_kol", Value::array(std::move(keys)));
        scope.declare("szer_kol", Value::array(std::move(widths)));
        scope.declare("gdzie", Value::array(std::move(aligns)));
        scope.declare("nazw_kol", Value::array(std::move(titles)));
    }

    const FixedLines lines = build_fixed_lines(s);
    memvar::assign("linia_pocz", Value(lines.pocz));
    memvar::assign("linia1_nagl", Value(lines.nagl1));
    memvar::assign("linia2_nagl", Value(lines.nagl2));
    memvar::assign("linia_rozdz", Value(lines.rozdz));
    memvar::assign("linia2_rozdz", Value(lines.rozdz2));
    memvar::assign("linia_ostat", Value(lines.ostat));
    build_carry_over(s, carry, tab_nagl, lines);
    auto line_of = [&](int column) {
        if (column > s.rozm) return 0;
        return static_cast<int>(val(s.cols[static_cast<size_t>(column)].key.substr(0, 1)));
    };
    s.gdzie_pelna_n = line_of(16);
    v_pelna = Value(s.gdzie_pelna_n);

    build_value_routines(s);
    if (s.rozm > 47) s.gdzie_p_dod = line_of(48);
    v_p_dod = Value(s.gdzie_p_dod);

    bool first_ok = false;
    if (s.poz) {
        db::areas().select_area(s.poz->number());
        s.poz->set_order(1);
        s.poz->seek(Value(przeds + zaklad + _odnosnik.as_str() + str(1, 5, 0)));
        first_ok =
            same_document(s, przeds, zaklad, _odnosnik.as_str()) && val(text(s.poz, "nr_poz")) >= 1;
    }
    if (!first_ok)
        return refuse_box("Niepoprawny indeks lub brak pozycji dokumentu !",
                          "* UWAGA ! Niepoprawny indeks lub brak pozycji ! *");

    // The heading and the first item's row lines stay together above the carry-over footer: a
    // page that cannot hold them ends before the table, which begins on the next page under the
    // document's page-header lines.
    if (!tk::dev_lines_fit(4 + 1 + (s.tak_l2 ? 1 : 0)))
        begin_on_next_page(s, carry, tab_nagl, lines);
    for (const std::string* l : {&lines.pocz, &lines.nagl1, &lines.nagl2, &lines.rozdz})
        tk::dev_linia(Value(*l));

    const int ile = ile_poz(_odnosnik.as_str());
    const int stopka_lines = static_cast<int>(len_stopka.as_num(0));
    const bool after_1994 = [&] {
        int y = 0, m = 0, d = 0;
        return split_date(s.data_wst, y, m, d) && y > 1994;
    }();
    const Value blok_s(expr::make_block(
        [&s, &carry](std::span<Value>) {
            evaluate_carry_over(s, carry);
            return Value();
        },
        "{|x| blok_s }"));
    evaluate_carry_over(s, carry);

    const std::string odn = _odnosnik.as_str();
    auto printed_here = [&] {
        const bool service = text(s.poz, "grupa") == "u";
        return !((rodz == "p" && service) || (rodz == "u" && !service));
    };
    // A goods or services table ends with its last printed item, not with the document's last
    // item: the page-break decision before it reserves the document footer, and no separator
    // or page end follows it.
    int last_printed = ile;
    if (rodz == "p" || rodz == "u") {
        const uint32_t first = s.poz->recno();
        last_printed = 0;
        for (; same_document(s, przeds, zaklad, odn); s.poz->skip(1))
            if (printed_here()) last_printed = static_cast<int>(val(text(s.poz, "nr_poz")));
        s.poz->go_to(first);
    }
    while (same_document(s, przeds, zaklad, odn)) {
        memvar::assign("linia1", Value(s.edge));
        memvar::assign("linia2", Value(s.edge));
        if (!printed_here()) {
            db::areas().select_area(s.poz->number());
            s.poz->skip(1);
            continue;
        }
        seek_card(s);
        *s.ktora_to = Value(s.ktora_to->as_num() + 1);
        const std::string item_text = s.rozm >= 48 ? drpdoddan(48, true) : std::string();

        // Both row lines are built first, so that the positions of every total column are
        // known before anything of the item is printed.
        const std::string linia1 = build_row(s, 1, byl_kom, item_text);
        const std::string linia2 = build_row(s, 2, byl_kom, item_text);
        memvar::assign("linia1", Value(linia1));
        tk::dev_linia(Value(linia1), blok_s);
        // The item counts on the page its first line is printed on: a page that ends inside
        // its continuation or second line carries it, in its footer and in the next page's
        // title alike.
        add_item(s, after_1994);
        evaluate_carry_over(s, carry);
        print_continuations(s, 1, blok_s, byl_kom, item_text);

        memvar::assign("linia2", Value(linia2));
        if (s.tak_l2) {
            tk::dev_linia(Value(linia2), blok_s);
            print_continuations(s, 2, blok_s, byl_kom, item_text);
        }
        evaluate_carry_over(s, carry);
        db::areas().select_area(s.poz->number());
        s.poz->skip(1);
        while (same_document(s, przeds, zaklad, odn) && !printed_here()) s.poz->skip(1);
        if (same_document(s, przeds, zaklad, odn))
            page_break_after_item(s, lines, static_cast<int>(val(text(s.poz, "nr_poz"))),
                                  last_printed, stopka_lines);
    }

    *carry.stopka = Value::array();
    *carry.tytul = Value::array();
    tk::dev_linia(Value(lines.ostat));
    if (s.czy_suma) {
        const auto sums = zrob_razem(s.dl_, s.wiersz_2, s.totals);
        tk::dev_linia(Value(sums[0]));
        tk::dev_linia(Value(sums[1]));
    }

    Value* out[10] = {&global_w_obl, &global_w_bon, &global_w_pod, &global_brut, &wart_dod,
                      &wglob_w_obl,  &wglob_w_bon,  &wglob_w_pod,  &wglob_brut,  &wwart_dod};
    for (size_t k = 0; k < 10; ++k) *out[k] = Value(s.totals[k], 15, 2);
    return true;
}

namespace {

// DRUK_POZ by name, for the print formats' own calls: the arguments passed by reference come
// back to the caller's variables.
const expr::Registrar reg_druk_poz("DRUK_POZ", [](expr::Args& a) {
    return Value(druk_poz(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11],
                          a[12], a[13], a[14], a[15], a[16], a[17], a[18], a[19], a[20], a[21]));
});
const expr::Registrar reg_ile_poz("ILE_POZ",
                                  [](expr::Args& a) { return Value(ile_poz(a[0].as_str())); });

}  // namespace
}  // namespace print

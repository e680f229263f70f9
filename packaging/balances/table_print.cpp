// The printing of the framed packaging tables (see table_print.h): the table's lines built
// from the printed columns, the fit test and the table's head, the continuation header and the
// carry-over footer of a table that runs over a page end, the rows and the separators between
// them.
#include "packaging/balances/table_print.h"

#include <algorithm>
#include <optional>

#include "packaging/column_screens.h"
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
#include "print/engine/engine.h"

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

std::string blanks(int n) {
    return std::string(static_cast<size_t>(std::max(0, n)), ' ');
}

int count(const char* list) {
    const Value v = mv::value(list);
    return v.is_array() ? static_cast<int>(v.arr().size()) : 0;
}

Value as_value(const std::vector<std::string>& v) {
    Value a = Value::array();
    for (const std::string& s : v) a.arr().push_back(Value(s));
    return a;
}

std::string first_char(const std::string& s) {
    return s.empty() ? std::string(" ") : s.substr(0, 1);
}

std::string last_char(const std::string& s) {
    return s.empty() ? std::string(" ") : s.substr(s.size() - 1);
}

// The text of column k (1-based) of a row.
std::string cell(int k, int w, const Row& r, int number, const Format& f, bool& byl_kom) {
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
    if (!print::ile_kodow(lin_przed, codes, mv::value("nSeryjny"))) return false;
    std::vector<std::string> sterki(static_cast<size_t>(codes));
    std::vector<int> pozycje(static_cast<size_t>(codes));
    const int inserted = print::zamien_stery(sterki, pozycje, lin_przed);
    width = static_cast<int>(lin_przed.size()) - inserted;
    return true;
}

bool layout(Table& t, const char* szer_param, const std::string& szer_default,
            const char* nazw_param, const std::string& nazw_default,
            const std::string& first_line) {
    bool changed = false;
    auto fill = [&](const char* name, const std::string& def, const char* second) {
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
        const size_t at = static_cast<size_t>(3 * k - 3);
        t.widths[static_cast<size_t>(k - 1)] =
            at < szer.size() ? static_cast<int>(platform::val(szer.substr(at, 2))) : 0;
        t.captions[static_cast<size_t>(k - 1)] = platform::alltrim(platform::token(nazw, "|", k, true));
    }
    for (int w : t.widths)
        if (w > 0) return true;
    return false;
}

std::string spr_p_o(const std::string& tekst, int szer) {
    if (static_cast<int>(platform::alltrim(tekst).size()) > szer)
        return std::string(static_cast<size_t>(std::max(0, szer)), '*');
    const std::string padded = blanks(50) + tekst;
    const size_t take = std::min(padded.size(), static_cast<size_t>(std::max(0, szer)));
    return padded.substr(padded.size() - take);
}

namespace {

std::string totals_line(int dl_, const std::string& amount, int ile, const std::string& edge) {
    std::string line = edge + blanks(ile - 2);
    if (dl_ > 0) {
        const size_t at = static_cast<size_t>(dl_);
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
    const std::string lin_p0 =
        W > 0 ? (framed && !t.standalone ? p0 + lin_przed0.substr(1) : lin_przed0) : std::string();

    // The table's lines.
    std::string pocz, poc1, nagl, rozdz, ostat;
    if (W > 0) {
        pocz = lin_p0 + rlg;
        poc1 = (framed && !t.lin_przed.empty() ? p0 + t.lin_przed.substr(1) : t.lin_przed) + rlg;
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
    if (!t.standalone && static_cast<int>(pocz.size()) < f.dlugosc - 1) {
        pocz += rpg;
        poc1 += rpg;
        nagl += " " + pocz0;
        rozdz += kon1;
        ostat += rpd;
        lin_konc = blanks(f.dlugosc - static_cast<int>(pocz.size()) - 1) + p0;
        for (std::string* l : {&pocz, &poc1, &nagl, &rozdz, &ostat}) *l += lin_konc;
    } else {
        pocz += framed ? (kind3 ? p0 : kon1) : rpg;
        poc1 += framed ? (kind3 ? p0 : kon1) : rpg;
        nagl += " " + edge0;
        rozdz += framed ? edge1 : kon1;
        ostat += framed ? (kind3 ? p0 : kon1) : rpd;
    }
    const std::string rozdz2 = rozdz;
    if (t.standalone) {
        out.ile_znakow = std::max(static_cast<int>(pocz.size()), 92);
        mv::assign("ile_znakow", Value(out.ile_znakow));
    }
    const int ile_znakow = t.standalone ? out.ile_znakow : static_cast<int>(mv::num("ile_znakow", 80));
    const int value_width = t.widths[7];

    // The fit test and the table's head.
    int n = 0;
    for (const Row& r : rows)
        if (!r.empty) ++n;
    const int page = static_cast<int>(mv::num("p_licz_wie", 60));
    const int need = 3 + n * (f.rozdz ? 2 : 1) + (f.rozdz ? 0 : 1);
    const bool fits = mv::num("dev_ll") + need <= page - count("dev_stopka") - 2;
    if (!fits && mv::num("dev_ll") + 3 + 2 > page - 6 - 2) {
        tk::dev_stopka();
        tk::dev_eject();
        tk::dev_tytul();
    }
    for (const std::string& l : {poc1, nagl, rozdz}) tk::dev_linia(Value(l));

    // The continuation header and, when the table runs over, the carry-over footer.
    mv::PrivateScope scope;
    std::string cNr_str = std::to_string(nr_str - 1);
    std::vector<std::string> title = tab_nagl;
    const size_t H = tab_nagl.size();
    const bool sp_str = mv::log("sp_str");
    auto page_number = [&] {
        if (sp_str && H > 0) {
            const size_t keep = static_cast<size_t>(t.page_prefix);
            title[0] = title[0].substr(0, std::min(keep, title[0].size())) + std::to_string(nr_str);
        }
    };
    page_number();
    const std::string last = H > 0 ? tab_nagl.back() : std::string();
    const bool open = !last.empty() && last.compare(0, pocz0.size(), pocz0) == 0;
    const bool close = last.size() >= pocz0.size() && !pocz0.empty() &&
                       last.compare(last.size() - pocz0.size(), pocz0.size(), pocz0) == 0;
    const std::string L = open ? pocz0 : " ", R = close ? pocz0 : " ";
    const int hw = std::max(2, static_cast<int>(last.size()));
    title.push_back(L + blanks(hw - 2) + R);
    title.push_back(L + "Przeniesione ze str. " + cNr_str +
                    blanks(static_cast<int>(title.back().size()) - 2 - 21 -
                           static_cast<int>(cNr_str.size())) +
                    R);
    const int pw = static_cast<int>(title.back().size());
    title.push_back(L + blanks(pw - 2) + R);
    title.push_back(title.back());
    title.push_back(pocz);
    title.push_back(nagl);
    title.push_back(rozdz);
    std::vector<std::string> footer;
    if (!fits) {
        std::string first = ostat;
        if (framed && first.size() >= 2)
            first = (kind3 ? p0 : pocz1) + first.substr(1, first.size() - 2) + (kind3 ? p0 : kon1);
        footer.push_back(first);
        const std::string& h1 = title[H];
        footer.push_back(first_char(h1) + "Do przeniesienia :" +
                         blanks(static_cast<int>(h1.size()) - 2 - 18) + last_char(h1));
        const std::string& e2 = footer[1];
        footer.push_back(first_char(e2) + blanks(static_cast<int>(e2.size()) - 2) + last_char(e2));
        footer.push_back(footer[2]);
        footer.push_back(framed ? (kind3 ? p0 : rld) + repeat(poz1, ile_znakow - 2) +
                                      (kind3 ? p0 : rpd)
                                : std::string());
        footer.push_back(tk::txt_reklama());
    }
    scope.declare("dev_tytul", as_value(title));
    scope.declare("dev_stopka", fits ? mv::value("dev_stopka") : as_value(footer));
    double old_d_ss = mv::num("dev_ss");

    int dl_ = 0;
    auto totals = [&] {
        return t.standalone ? op_raz_ro(dl_, glob_w_op, value_width, ile_znakow)
                            : op_razem(dl_, glob_w_op, value_width, f);
    };
    auto blok = [&] {
        const std::string pod_sumy = totals();
        title[H + 2] = pod_sumy;
        if (!fits) footer[1] = pod_sumy;
        std::string& h2 = title[H + 1];
        if (h2.size() >= 22) {
            const size_t tail =
                h2.size() > 22 + cNr_str.size() ? h2.size() - 22 - cNr_str.size() : 0;
            h2 = h2.substr(0, 22) + cNr_str + h2.substr(h2.size() - tail);
        }
        if (mv::num("dev_ss") != old_d_ss) {
            ++nr_str;
            cNr_str = std::to_string(nr_str - 1);
            old_d_ss = mv::num("dev_ss");
        }
        page_number();
        mv::assign("dev_tytul", as_value(title));
        if (!fits) mv::assign("dev_stopka", as_value(footer));
        return Value();
    };
    const Value blok_s = fits ? Value()
                              : Value(platform::expr::make_block(
                                    [&](std::span<Value>) { return blok(); }));
    glob_w_op = 0;
    if (!fits) blok();

    int ktora_to = 0;
    bool byl_eject = false;
    for (size_t ri = 0; ri < rows.size(); ++ri) {
        const Row& r = rows[ri];
        ++ktora_to;
        std::string line = W > 0 ? lin_p0 + pocz0 : edge0;
        for (size_t i = 0; i < printed.size(); ++i) {
            line += i == 0 ? " " : pion;
            if (printed[i] == 8) dl_ = static_cast<int>(line.size());
            line += cell(printed[i], t.widths[static_cast<size_t>(printed[i] - 1)], r,
                         ktora_to, f, byl_kom);
        }
        line += lin_konc.empty() ? " " + edge0 : " " + pocz0 + lin_konc;
        byl_eject = false;
        tk::dev_linia(Value(line), blok_s);
        if (!r.empty) glob_w_op += r.wart;
        if (!fits) blok();
        const int room = page - count("dev_stopka");
        const bool last_row = ri + 1 == rows.size();
        if (last_row && mv::num("dev_ll") > room - 3) {
            tk::dev_stopka(false);
            tk::dev_eject();
            byl_eject = true;
        } else if (!last_row && f.rozdz) {
            if (mv::num("dev_ll") <= room - 4) {
                tk::dev_linia(Value(rozdz2));
            } else {
                tk::dev_stopka(false);
                tk::dev_eject();
                byl_eject = true;
            }
        }
    }
    out.byl_eject = byl_eject;
    out.dl_ = dl_;
    out.ostat = ostat;
    out.value_width = value_width;
    if (t.standalone) return out;
    mv::assign("dev_stopka", Value::array());
    mv::assign("dev_tytul", Value::array());
    if (!byl_eject) {
        tk::dev_linia(Value(ostat));
        if (f.suma) tk::dev_linia(Value(totals()));
    }
    return out;
}

}  // namespace packaging::tables

// The tables a document's print format holds for advance-invoice chains and secondary
// documents: at "#fz" the framed table of the chain documents before the printed one (number,
// document, value), at "#FZ" the same with net value, VAT and gross, carried over page breaks
// with a continuation header and a carry-over footer showing the running total; at "#fp" the
// primary documents of a secondary document, one a line.
//
// The table is indented like the format line it replaces (the text before the marker, its
// control codes given to the printer) and closed by the format's outer frame. Header and footer
// lists put in force here end with the routine; the page number goes back through nr_str.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "print/print.h"
#include "sales/sales.h"

using namespace platform;

namespace sales {

namespace {

namespace mv = platform::memvar;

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

// A failure printed into the document at the table's place, after its window.
bool failure(const std::string& window, const std::string& line, int stars) {
    tk::kom3(Value(window), 0, 0, 3);
    tk::dev_linia(Value(std::string(static_cast<size_t>(stars), '*')));
    tk::dev_linia(Value(text::_p(line)));
    tk::dev_linia(Value(std::string(static_cast<size_t>(stars), '*')));
    return false;
}

// The format line's text before the marker with the printer's control strings in place of its
// codes, and its visible width. False when its code brackets are wrong (already told).
bool indent(const char* marker, std::string& lin_przed, int& width) {
    const std::string linia = mv::text("linia");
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

// The format record of the printed document's form kind.
struct Form {
    bool framed = false, style3 = false, rozdz = false, suma = false, spacja = false;
    int dlugosc = 80;
};

bool find_form(const std::string& rodzaj_fa, Form& f) {
    db::WorkArea* form = db::areas().find("poz_fakt");
    if (!form || alltrim(rodzaj_fa).empty()) return false;
    db::areas().select_area(form->number());
    if (!form->seek(Value(suite::branch_key() + rodzaj_fa))) return false;
    f.framed = db::field_value(*form, "czy_otocz").as_log(false);
    f.style3 = db::field_num(*form, "ramki") == 3;
    f.dlugosc = static_cast<int>(db::field_num(*form, "dlugosc"));
    f.rozdz = db::field_value(*form, "czy_rozdz").as_log(false);
    f.suma = db::field_value(*form, "czy_suma").as_log(false);
    f.spacja = db::field_value(*form, "czy_spacja").as_log(false);
    return true;
}

bool no_form() {
    return failure("Brak rodzaju formularza dokumentu !",
                   "* UWAGA ! Brak rodzaju formularza dokumentu !!! *", 49);
}

// The totals line of a printed table: the total under the column starting dl_ characters after
// the line's start, in bold, between the format's frame characters.
std::string op_razem(int dl_, double total, int szer, const Form& f) {
    const int ile = static_cast<int>(mv::num("ile_znakow", 80));
    const std::string edge = f.framed ? (f.style3 ? zn("zn_p0") : zn("zn_pocz0")) : " ";
    std::string body = blanks(ile - 2);
    if (dl_ > 0) {
        const std::string v =
            alltrim(transform(Value(total), f.spacja ? "999 999 999 999.99" : "999999999999.99"));
        const std::string fitted = static_cast<int>(v.size()) > szer
                                       ? std::string(static_cast<size_t>(szer), '*')
                                       : rownaj(v, szer);
        const size_t at = static_cast<size_t>(dl_ - 1);
        if (body.size() < at + fitted.size()) body.resize(at + fitted.size(), ' ');
        body.replace(at, fitted.size(), fitted);
    }
    return edge + zn("dev_b_on") + body + zn("dev_b_off") + edge;
}

struct Column {
    std::string heading;
    int width;
};

// One chain table; detailed: net, VAT and gross columns.
bool chain_table(bool detailed, const std::string& rodzaj_fa, const std::string& odn,
                 const std::vector<std::string>& tab_nagl, int& nr_str) {
    db::AreaGuard area(db::areas().current_area());
    const int H = static_cast<int>(tab_nagl.size());
    std::string cNr_str = std::to_string(nr_str - 1);

    const Value rows = zal_doki(Value(odn), Value(2), nullptr, detailed, true);
    if (rows.arr().empty())
        return failure("Brak dokumento`w cia`gu faktur zaliczowych !",
                       "* UWAGA ! Brak dokumento`w cia`gu faktur zaliczowych !!! *", 56);
    std::string lin_przed;
    int W = 0;
    if (!indent(detailed ? "#FZ" : "#fz", lin_przed, W)) return false;
    Form f;
    if (!find_form(rodzaj_fa, f)) return no_form();
    const bool framed = f.framed, kind3 = f.framed && f.style3;

    const std::string p0 = zn("zn_p0"), rlg = zn("zn_rlg"), rpg = zn("zn_rpg"), rld = zn("zn_rld"),
                      rpd = zn("zn_rpd"), lg = zn("zn_lg"), ld = zn("zn_ld"), l1 = zn("zn_l1"),
                      poz1 = zn("zn_poz1"), pion = zn("zn_pion"), pocz0 = zn("zn_pocz0"),
                      pocz1 = zn("zn_pocz1"), kon1 = zn("zn_kon1");
    const std::string doc_heading =
        "Dokument" + blanks(18) + "Numer" + blanks(26) + "Data" + blanks(3);
    std::vector<Column> cols;
    if (detailed)
        cols = {{"Lp", 3},
                {doc_heading, 65},
                {"Wartos`c` NETTO", 15},
                {"Wartos`c` VAT", 15},
                {"Wartos`c` BRUTTO", 15}};
    else
        cols = {{" L.p.", 4}, {doc_heading, 65}, {"Wartos`c`", 15}};

    // The beginnings of the lines.
    std::string lin_p0, pocz, poc1, nagl, rozdz, ostat;
    if (W > 0) {
        const std::string lin_przed0 = blanks(W);
        lin_p0 = framed ? p0 + lin_przed0.substr(1) : lin_przed0;
        pocz = lin_p0 + rlg;
        poc1 = (framed && !lin_przed.empty() ? p0 + lin_przed.substr(1) : lin_przed) + rlg;
        nagl = lin_p0 + pocz0;
        rozdz = lin_p0 + pocz1;
        ostat = lin_p0 + rld;
    } else {
        pocz = poc1 = framed ? (kind3 ? p0 : pocz1) : rlg;
        nagl = kind3 ? p0 : pocz0;
        rozdz = kind3 ? p0 : pocz1;
        ostat = framed ? (kind3 ? p0 : pocz1) : rld;
    }
    for (size_t c = 0; c < cols.size(); ++c) {
        const int w = cols[c].width;
        const std::string run = repeat(poz1, w + 2);
        pocz += (c > 0 ? lg : "") + run;
        poc1 += (c > 0 ? lg : "") + run;
        nagl += (c > 0 ? pion : "") + centr(text::_p(cols[c].heading), c == 0 ? w + 1 : w);
        rozdz += (c > 0 ? l1 : "") + run;
        ostat += (c > 0 ? ld : "") + run;
    }
    std::string lin_konc;
    if (static_cast<int>(pocz.size()) < f.dlugosc - 1) {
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
        nagl += " " + (kind3 ? p0 : pocz0);
        rozdz += kind3 ? p0 : kon1;
        ostat += framed ? (kind3 ? p0 : kon1) : rpd;
    }
    const std::string rozdz2 = rozdz;

    // Fitting, and the table's head.
    const int N = static_cast<int>(rows.arr().size());
    const int page = static_cast<int>(mv::num("p_licz_wie", 60));
    const int need = 3 + N * (f.rozdz ? 2 : 1) + (f.rozdz ? 0 : 1);
    const bool fits = mv::num("dev_ll") + need <= page - count("dev_stopka") - 2;
    if (!fits && mv::num("dev_ll") + 3 + 2 > page - 6 - 2) {
        tk::dev_stopka();
        tk::dev_eject();
        tk::dev_tytul();
    }
    for (const std::string& l : {poc1, nagl, rozdz}) tk::dev_linia(Value(l));

    // The continuation header and, when the table spills over, the carry-over footer.
    mv::PrivateScope scope;
    std::vector<std::string> title = tab_nagl;
    const bool sp_str = mv::log("sp_str");
    if (sp_str && H > 0) title[0] = title[0].substr(0, 5) + std::to_string(nr_str);
    const std::string last = H > 0 ? tab_nagl.back() : std::string(pocz.size(), ' ');
    auto frame_of = [&](const std::string& s, bool first) {
        if (s.empty()) return std::string(" ");
        const std::string c = first ? s.substr(0, pocz0.size())
                                    : s.substr(s.size() - std::min(s.size(), pocz0.size()));
        return c == pocz0 ? pocz0 : std::string(" ");
    };
    const std::string l = frame_of(last, true), r = frame_of(last, false);
    const int width = std::max(2, static_cast<int>(last.size()));
    title.push_back(l + blanks(width - 2) + r);
    title.push_back(l + "Przeniesione ze str. " + cNr_str +
                    blanks(width - 2 - 21 - static_cast<int>(cNr_str.size())) + r);
    title.push_back(l + blanks(width - 2) + r);
    title.push_back(title.back());
    title.push_back(pocz);
    title.push_back(nagl);
    title.push_back(rozdz);
    std::vector<std::string> footer;
    if (!fits) {
        footer.push_back(framed && ostat.size() >= 2 ? p0 + ostat.substr(1, ostat.size() - 2) + p0
                                                     : ostat);
        const std::string& h1 = title[static_cast<size_t>(H)];
        footer.push_back(h1.substr(0, 1) + "Do przeniesienia :" +
                         blanks(static_cast<int>(h1.size()) - 2 - 18) + h1.substr(h1.size() - 1));
        const std::string& e2 = footer[1];
        footer.push_back(e2.substr(0, 1) + blanks(static_cast<int>(e2.size()) - 2) +
                         e2.substr(e2.size() - 1));
        footer.push_back(footer[2]);
        const int ile = static_cast<int>(mv::num("ile_znakow", 80));
        footer.push_back(framed ? (kind3 ? p0 : rld) + repeat(poz1, ile - 2) + (kind3 ? p0 : rpd)
                                : std::string());
        footer.push_back(tk::txt_reklama());
    }
    auto as_value = [](const std::vector<std::string>& v) {
        Value a = Value::array();
        for (const std::string& s : v) a.arr().push_back(Value(s));
        return a;
    };
    scope.declare("dev_tytul", as_value(title));
    scope.declare("dev_stopka", fits ? mv::value("dev_stopka") : as_value(footer));
    double old_d_ss = mv::num("dev_ss");

    int ktora_to = 0, dl_ = 0;
    double glob_w_op = 0;
    const int last_width = cols.back().width;
    const char* picture = f.spacja ? "9 999 999 999.99" : "9999999999.99";
    auto blok = [&] {
        const std::string pod_sumy = op_razem(dl_, glob_w_op, last_width, f);
        title[static_cast<size_t>(H) + 2] = pod_sumy;
        if (!fits) footer[1] = pod_sumy;
        std::string& h2 = title[static_cast<size_t>(H) + 1];
        if (h2.size() >= 22 + cNr_str.size()) {
            const std::string rest = h2.substr(h2.size() - (h2.size() - 22 - cNr_str.size()));
            h2 = h2.substr(0, 22) + cNr_str + rest;
        }
        if (framed && !fits && !footer[1].empty())
            footer[1] = footer[1].substr(0, footer[1].size() - 1) + (kind3 ? p0 : pocz0);
        if (mv::num("dev_ss") != old_d_ss) {
            ++nr_str;
            cNr_str = std::to_string(nr_str - 1);
            old_d_ss = mv::num("dev_ss");
        }
        if (sp_str && H > 0) title[0] = title[0].substr(0, 5) + std::to_string(nr_str);
        mv::assign("dev_tytul", as_value(title));
        if (!fits) mv::assign("dev_stopka", as_value(footer));
        return Value();
    };
    const Value blok_s =
        fits ? Value() : Value(expr::make_block([&](std::span<Value>) { return blok(); }));
    if (!fits) blok();

    bool byl_eject = false;
    for (const Value& row : rows.arr()) {
        ++ktora_to;
        byl_eject = false;
        const std::string cDok = row.at(2).as_str();
        const double nWart = row.at(4).as_num();
        const double nPodat = detailed ? row.at(5).as_num() : 0;
        std::vector<std::string> cells = {rownaj(std::to_string(ktora_to), cols[0].width),
                                          rownaj_l(cDok, cols[1].width)};
        // The picture with thousands blanks is 16 characters wide: the value is aligned without
        // its leading blanks, or its last digit would be cut off in the 15 of the column.
        auto amount = [&](double v) { return rownaj(alltrim(transform(Value(v), picture)), 15); };
        if (detailed) {
            cells.push_back(amount(nWart));
            cells.push_back(amount(nPodat));
            cells.push_back(amount(nWart + nPodat));
        } else {
            cells.push_back(amount(nWart));
        }
        std::string line = W > 0 ? lin_p0 + pocz0 : (kind3 ? p0 : pocz0);
        for (size_t c = 0; c < cells.size(); ++c) {
            line += c == 0 ? " " : pion;
            if (c + 1 == cells.size()) dl_ = static_cast<int>(line.size());
            line += cells[c];
        }
        line += lin_konc.empty() ? " " + (kind3 ? p0 : pocz0) : " " + pocz0 + lin_konc;
        tk::dev_linia(Value(line), blok_s);
        glob_w_op += detailed ? nWart + nPodat : nWart;
        if (!fits) blok();
        const int room = page - count("dev_stopka");
        if (ktora_to == N && mv::num("dev_ll") > room - 3) {
            tk::dev_stopka(false);
            tk::dev_eject();
            byl_eject = true;
        } else if (ktora_to < N && f.rozdz) {
            if (mv::num("dev_ll") <= room - 4) {
                tk::dev_linia(Value(rozdz2));
            } else {
                tk::dev_stopka(false);
                tk::dev_eject();
            }
        }
    }
    mv::assign("dev_stopka", Value::array());
    if (!byl_eject) {
        tk::dev_linia(Value(ostat));
        if (f.suma) tk::dev_linia(Value(op_razem(dl_, glob_w_op, last_width, f)));
    }
    return true;
}

}  // namespace

bool sa_pierw(const std::string& odn) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return false;
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 3);
    const bool found = n->seek(Value(suite::branch_key() + padl(alltrim(odn), 6)));
    const bool result =
        found && db::field_num(*n, "wtorny") == 1 && !alltrim(db::field_text(*n, "opis")).empty();
    db::odtw_obszar(saved);
    return result;
}

bool dr_f_zal(const std::string& rodzaj_fa, const std::string& odn,
              const std::vector<std::string>& tab_nagl, int, int& nr_str) {
    return chain_table(false, rodzaj_fa, odn, tab_nagl, nr_str);
}

bool dr_f_zal_d(const std::string& rodzaj_fa, const std::string& odn,
                const std::vector<std::string>& tab_nagl, int, int& nr_str) {
    return chain_table(true, rodzaj_fa, odn, tab_nagl, nr_str);
}

bool dr_d_pierw(const std::string& rodzaj_fa, const std::string& odn,
                const std::vector<std::string>& tab_nagl, int, int& nr_str) {
    db::AreaGuard area(db::areas().current_area());
    mv::PrivateScope scope;
    scope.declare("dev_tytul", Value::array());
    scope.declare("dev_stopka", Value::array({Value(""), Value("")}));
    if (!sa_pierw(odn))
        return failure("Brak dokumento`w pierwotnych dla dokumentu !",
                       "* UWAGA ! Brak dokumento`w pierwotnych dla dokumentu !!! *", 57);
    // The description of the printed document (NAGLOWEK stands on it).
    db::WorkArea* n = db::areas().find("naglowek");
    const std::string opis = n ? db::field_text(*n, "opis") : std::string();
    std::string lin_przed;
    int W = 0;
    if (!indent("#fp", lin_przed, W)) return false;
    Form f;
    if (!find_form(rodzaj_fa, f)) return no_form();
    const std::string p0 = zn("zn_p0");
    const std::string lin_p0 = (f.framed ? p0 : std::string()) + blanks(W);
    Value title = Value::array();
    for (const std::string& t : tab_nagl) title.arr().push_back(Value(t));
    const bool sp_str = mv::log("sp_str");
    auto number_title = [&] {
        if (sp_str && !title.arr().empty())
            title.arr()[0] = Value(title.arr()[0].as_str().substr(0, 5) + std::to_string(nr_str));
        mv::assign("dev_tytul", title);
    };
    number_title();
    double old_d_ss = mv::num("dev_ss");
    const int ile = static_cast<int>(mv::num("ile_znakow", 80));
    const std::string bottom = f.framed ? (f.style3 ? p0 : zn("zn_rld")) +
                                              repeat(zn("zn_poz1"), ile - 2) +
                                              (f.style3 ? p0 : zn("zn_rpd"))
                                        : std::string();
    mv::assign("dev_stopka", Value::array({Value(bottom), Value(tk::txt_reklama())}));

    // The list: up to a "/" line, or without the text's last two characters.
    std::string cDoki = alltrim(opis);
    const size_t slash = cDoki.find("\r\n/\r\n");
    if (slash != std::string::npos)
        cDoki = cDoki.substr(0, slash);
    else if (cDoki.size() >= 2)
        cDoki = cDoki.substr(0, cDoki.size() - 2);
    std::vector<std::string> entries;
    for (size_t at = 0; at <= cDoki.size();) {
        const size_t end = cDoki.find_first_of("\r\n", at);
        const std::string e =
            cDoki.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!e.empty()) entries.push_back(e);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    const int first_len = entries.empty() ? 0 : static_cast<int>(entries.front().size());
    const std::string lin_konc =
        blanks(f.dlugosc - static_cast<int>(lin_p0.size()) - 1 - first_len) + p0;
    auto blok = [&] {
        if (mv::num("dev_ss") != old_d_ss) {
            ++nr_str;
            old_d_ss = mv::num("dev_ss");
        }
        number_title();
        return Value();
    };
    const Value blok_s = Value(expr::make_block([&](std::span<Value>) { return blok(); }));
    blok();
    for (size_t k = 0; k < entries.size(); ++k) {
        const std::string start = k == 0 ? (f.framed ? p0 + lin_przed : lin_przed) : lin_p0;
        tk::dev_linia(Value(start + entries[k] + lin_konc), blok_s);
        blok();
    }
    return true;
}

}  // namespace sales

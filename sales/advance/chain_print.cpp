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

#include "documents/paged_table.h"
#include "packaging/hooks.h"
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
    if (!packaging::above::ile_kodow(lin_przed, codes, mv::value("nSeryjny"))) return false;
    std::vector<std::string> sterki(static_cast<size_t>(codes));
    std::vector<int> pozycje(static_cast<size_t>(codes));
    const int inserted = packaging::above::zamien_stery(sterki, pozycje, lin_przed);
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
        // The thousands blanks give way before the total turns into stars.
        const std::string fitted = fit_number(v, szer);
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
    // The page logic: the fit test, the carry-over footer and the continuation header.
    print::PagedTable pt;
    pt.head_top = poc1;
    pt.captions = nagl;
    pt.separator = rozdz;
    pt.top = pocz;
    pt.bottom = ostat;
    pt.footer_bottom =
        framed && ostat.size() >= 2 ? p0 + ostat.substr(1, ostat.size() - 2) + p0 : ostat;
    const int ile = static_cast<int>(mv::num("ile_znakow", 80));
    pt.page_bottom =
        framed ? (kind3 ? p0 : rld) + repeat(poz1, ile - 2) + (kind3 ? p0 : rpd) : std::string();
    pt.no_title_line = std::string(pocz.size(), ' ');
    pt.total_edge = framed ? (kind3 ? p0 : pocz0) : std::string();
    pt.between = f.rozdz;
    pt.totals_at_end = f.suma;

    const size_t N = rows.arr().size();
    const int last_width = cols.back().width;
    const char* picture = f.spacja ? "9 999 999 999.99" : "9999999999.99";
    auto row = [&](size_t k) {
        const Value& r = rows.arr()[k];
        const std::string cDok = r.at(2).as_str();
        const double nWart = r.at(4).as_num();
        const double nPodat = detailed ? r.at(5).as_num() : 0;
        std::vector<std::string> cells = {rownaj(std::to_string(k + 1), cols[0].width),
                                          rownaj_l(cDok, cols[1].width)};
        // The picture with thousands blanks is 16 characters wide: the value is aligned without
        // its leading blanks, and without its thousands blanks when it needs all 16, or its last
        // digit would be cut off in the 15 of the column.
        auto amount = [&](double v) { return fit_number(transform(Value(v), picture), 15); };
        if (detailed) {
            cells.push_back(amount(nWart));
            cells.push_back(amount(nPodat));
            cells.push_back(amount(nWart + nPodat));
        } else {
            cells.push_back(amount(nWart));
        }
        print::PagedRow out;
        out.line = W > 0 ? lin_p0 + pocz0 : (kind3 ? p0 : pocz0);
        for (size_t c = 0; c < cells.size(); ++c) {
            out.line += c == 0 ? " " : pion;
            if (c + 1 == cells.size()) out.value_at = static_cast<int>(out.line.size());
            out.line += cells[c];
        }
        out.line += lin_konc.empty() ? " " + (kind3 ? p0 : pocz0) : " " + pocz0 + lin_konc;
        out.value = detailed ? nWart + nPodat : nWart;
        return out;
    };
    auto totals = [&](int value_at, double total) {
        return op_razem(value_at, total, last_width, f);
    };
    double glob_w_op = 0;
    print::print_paged_table(pt, tab_nagl, N, static_cast<int>(N), row, totals, nr_str, glob_w_op);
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
    // The document's page numbers follow the device's page counter from here (the list starts
    // on the page before nr_str).
    const double ss_base = mv::num("dev_ss");
    const int page_base = nr_str - 1;
    double old_d_ss = ss_base;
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
    // Run as a page begins (nothing printed on it yet) the header is this page's, which the
    // device has already counted; run after a line it is the header of the page that follows.
    auto blok = [&] {
        const int now = page_base + static_cast<int>(mv::num("dev_ss") - ss_base);
        if (mv::num("dev_ss") != old_d_ss) {
            nr_str = now + 1;
            old_d_ss = mv::num("dev_ss");
        }
        const int shown = mv::num("dev_ll") == 0 ? now : now + 1;
        if (sp_str && !title.arr().empty())
            title.arr()[0] = Value(title.arr()[0].as_str().substr(0, 5) + std::to_string(shown));
        mv::assign("dev_tytul", title);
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

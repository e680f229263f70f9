// The layout stages of DRUK_FAKT after the totals: the frame characters, the split of the
// template into its header section (up to "~~") and closing section (up to "~@"), the header
// walk, the page heading kept for continuation pages, the item table (one, or two for a
// correction or a split document), the closing section with its embedded tables, the bottom
// of the printout and the additional text file. Lines of a section are taken only while a
// CR LF remains; a last fragment without one is never printed.
#include <algorithm>
#include <functional>

#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/not_built.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/suite/folders.h"
#include "platform/text/polish.h"
#include "platform/toolkit/print_dev.h"
#include "print/engine/engine.h"
#include "print/engine/others.h"
#include "print/engine/state.h"
#include "sales/sales.h"

using namespace platform;

namespace print {

namespace {

void set(const char* name, Value v) {
    memvar::assign(name, std::move(v));
}
std::string txt(const char* name) {
    return memvar::text(name);
}
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}
std::string bottom_line() {
    return txt("zn_rld0") + repeat(txt("zn_poz0"), form_width() - 2) + txt("zn_rpd0");
}

// The page heading and footer under which the closing section prints. With numbered pages the
// heading's first line takes the number of each page the closing section begins: the first
// one after the table printed last is page nr_str, the ones after it count on.
void closing_heading(PrintState& ps) {
    std::vector<std::string> t = ps.tab_nagl_1;
    ps.page_block = Value();
    if (memvar::log("sp_str") && !t.empty()) {
        t[0] = t[0].substr(0, 5) + std::to_string(ps.nr_str);
        const std::string head = t[0].substr(0, 5);
        // The device's count of the page that begins next: the current one when a table ended
        // its page (nothing printed on the new one yet), else the one after it.
        const int first = ps.nr_str;
        const int next_ss =
            static_cast<int>(memvar::num("dev_ss", 1)) + (memvar::num("dev_ll", 0) == 0 ? 0 : 1);
        ps.page_block = Value(expr::make_block(
            [head, first, next_ss](std::span<Value>) {
                Value tytul = memvar::value("dev_tytul");
                if (tytul.is_array() && !tytul.arr().empty()) {
                    Array a = tytul.arr();
                    const int page = first + static_cast<int>(memvar::num("dev_ss", 1)) - next_ss;
                    a[0] = Value(head + std::to_string(page));
                    set("dev_tytul", Value::array(std::move(a)));
                }
                return Value();
            },
            "{|| the closing section's page number }"));
    }
    set("dev_tytul", lines_value(t));
    std::vector<std::string> f;
    if (form_log("czy_otocz")) f.push_back(bottom_line());
    f.push_back(tk::txt_reklama());
    set("dev_stopka", lines_value(f));
}

void frame_characters() {
    const int ramki = static_cast<int>(form_field("ramki").as_num(0));
    const bool otocz = form_log("czy_otocz");
    if (ramki == 3) {
        for (const char* n : {"zn_lg", "zn_ld", "zn_l1", "zn_poz1", "zn_rlg", "zn_rpg", "zn_rld",
                              "zn_rpd", "zn_pocz0", "zn_pocz1", "zn_kon1"})
            set(n, Value(" "));
        set("zn_pion", Value("   "));
    }
    const bool graf = memvar::log("p_graf");
    set("zn_p0", Value(graf ? "\xB3" : "|"));
    set("zn_poz0", Value(graf ? "\xC4" : "-"));
    set("zn_rlg0", Value(graf ? "\xDA" : "/"));
    set("zn_rpg0", Value(graf ? "\xBF" : "\\"));
    set("zn_rld0", Value(graf ? "\xC0" : "\\"));
    set("zn_rpd0", Value(graf ? "\xD9" : "/"));
    if (otocz && ramki != 3) {
        const std::pair<const char*, const char*> take[] = {
            {"zn_p0", "zn_pocz0"}, {"zn_poz0", "zn_poz1"}, {"zn_rlg0", "zn_rlg"},
            {"zn_rpg0", "zn_rpg"}, {"zn_rld0", "zn_rld"},  {"zn_rpd0", "zn_rpd"}};
        for (auto [to, from] : take)
            if (memvar::type_of(from) == 'C') set(to, memvar::value(from));
    }
    if (!otocz)
        for (const char* n : {"zn_p0", "zn_poz0", "zn_rlg0", "zn_rpg0", "zn_rld0", "zn_rpd0"})
            set(n, Value(""));
    set("ile_znakow", Value(form_field("dlugosc").as_num(80)));
}

enum class Walk { Done, Marker, Failed };

// The header walk: prints the header lines, keeps them for the page heading, stops at a table
// marker with the rest of its line in `linia`.
Walk header_walk(PrintState& ps, std::string text) {
    const bool cut = form_log("obetnij_n");
    const bool keep = form_repeat_empty();
    ps.section = "header";
    for (size_t p; (p = text.find("\r\n")) != std::string::npos;) {
        std::string linia = text.substr(0, p);
        text.erase(0, p + 2);
        ++ps.line_no;
        set("nowa_linia", Value(""));
        if (wytnij_linie(linia, ps.sums)) continue;
        int n = 0;
        if (!ile_kodow(linia, n, memvar::value("nSeryjny"))) return Walk::Failed;
        std::vector<std::string> sterki(static_cast<size_t>(n));
        std::vector<int> poz(static_cast<size_t>(n), 0);
        std::string nowa;
        WalkResult r = resolve_codes(linia, nowa, ps.sums, WalkMode::Header, ps.tab_nagl);
        set("linia", Value(linia));
        if (r.table_marker && blank(r.przed_hash)) return Walk::Marker;
        ps.tak_druk = emit_line(nowa, sterki, poz, cut, keep, false);
        if (r.table_marker) return Walk::Marker;
    }
    return Walk::Done;
}

// The rest of the marker line, printed with its control codes but no field codes.
void print_marker_rest(PrintState& ps, bool replace_heading) {
    std::string rest = txt("linia");
    int n = 0;
    std::string marked = rest;
    ile_kodow(marked, n, Value(0));
    std::vector<std::string> s;
    std::vector<int> p;
    int minus = zamien_stery(s, p, marked);
    int pad = form_width() - static_cast<int>(marked.size()) + minus - 2;
    std::string line = frame_side() + marked +
                       std::string(static_cast<size_t>(std::max(0, pad)), ' ') + frame_side();
    tk::dev_linia(Value(line));
    if (replace_heading && ps.gdzie_przed > 0 && ps.gdzie_przed <= ps.tab_nagl.size() &&
        (ps.tak_druk || !rest.empty()) && form_repeat_empty())
        ps.tab_nagl[ps.gdzie_przed - 1] = line;
}

bool item_table(PrintState& ps, const std::string& odn, const Value& korekta, const Value& data,
                const Value& wybor, bool czy_inw) {
    Totals& t = ps.sums;
    Value kom = memvar::value("byl_kom3");
    bool ok = item_table_printer(txt("_rodzaj_fa"), odn, txt("jaka_cena"), korekta, data, wybor,
                                 t.global_w_obl, t.global_w_pod, t.global_w_bon, t.global_brut,
                                 ps.tab_nagl, dl_stopki(ps.adrstopka, "glo"), kom, t.wart_dod,
                                 memvar::value("odn_przes"), czy_inw, ps.nr_str, t.wglob_w_obl,
                                 t.wglob_w_pod, t.wglob_w_bon, t.wglob_brut, t.wwart_dod);
    set("byl_kom3", kom);
    if (!ok) print_stop("Bl`a`d drukowania pozycji dokumentu", "");
    return ok;
}

enum class Marker { None, Consumed, Failed };

// Runs the printer of an embedded table. A printer whose part of the program is not built yet
// prints nothing: the print says so once for the marker (a window, or the serial run's error
// log) and goes on without the table. False only when the printer itself failed.
bool table_printer(PrintState& ps, const char* marker, bool& printed,
                   const std::function<bool()>& printer) {
    try {
        printed = true;
        return printer();
    } catch (const RuntimeError& e) {
        if (!is_not_built(e)) throw;
        printed = false;
        if (std::find(ps.not_built_reported.begin(), ps.not_built_reported.end(), marker) !=
            ps.not_built_reported.end())
            return true;
        ps.not_built_reported.push_back(marker);
        const std::string what = "Format " + alltrim(form_field("nazwa_fa").as_str()) +
                                 ": tabela \"" + marker + "\" (" + e.operation() +
                                 ") nie jest jeszcze doste`pna - wydruk bez niej";
        report_stop(memvar::num("nSeryjny") == 2, what, what);
        return true;
    }
}

// The embedded tables of a closing-section line.
Marker embedded_table(PrintState& ps, const std::string& linia) {
    const std::string odn = txt("_odnosnik"), rodzaj = txt("_rodzaj_fa");
    auto has = [&](const char* m) { return linia.find(m) != std::string::npos; };
    bool printed = false, ok = true;
    std::string log_text;
    Marker outcome = Marker::None;
    Value kom = memvar::value("byl_kom3");
    if (has("#op")) {
        outcome = Marker::Consumed;
        if (packaging::ile_popak(odn) != 0) {
            ok = table_printer(ps, "#op", printed, [&] {
                return packaging::dr_opak(rodzaj, odn, 0, ps.tab_nagl,
                                          dl_stopki(ps.adrstopka, "#op"), kom, linia, ps.nr_str);
            });
            log_text = "Bl`a`d drukowania tabeli opakowan`";
        }
    } else if (has("#ro")) {
        outcome = Marker::Consumed;
        if (packaging::ile_opak_r(odn) != 0) {
            ok = table_printer(ps, "#ro", printed, [&] {
                return packaging::dr_r_opak(rodzaj, odn, 0, ps.tab_nagl,
                                            dl_stopki(ps.adrstopka, "#ro"), kom, linia, ps.nr_str);
            });
            log_text = "Bl`a`d drukowania tabeli opakowan`";
        }
    } else if (has("#fz") || has("#FZ")) {
        if (sales::ile_f_zal(odn) > 0) {
            const char* marker = has("#fz") ? "#fz" : "#FZ";
            ok = table_printer(ps, marker, printed, [&] {
                const int n = dl_stopki(ps.adrstopka, marker);
                return has("#fz") ? sales::dr_f_zal(rodzaj, odn, ps.tab_nagl, n, ps.nr_str)
                                  : sales::dr_f_zal_d(rodzaj, odn, ps.tab_nagl, n, ps.nr_str);
            });
            log_text = "Bl`a`d drukowania cia`gu zaliczek";
        }
    } else if (has("#fp")) {
        if (sales::sa_pierw(odn)) {
            ok = table_printer(ps, "#fp", printed, [&] {
                return sales::dr_d_pierw(rodzaj, odn, ps.tab_nagl, dl_stopki(ps.adrstopka, "#fp"),
                                         ps.nr_str);
            });
            log_text = "Bl`a`d drukowania cia`gu zaliczek";
        }
    } else if (has("#to")) {
        outcome = Marker::Consumed;
        if (packaging::pelu_ilepoz(odn) != 0) {
            ok = table_printer(ps, "#to", printed, [&] {
                return packaging::dr_op_pelu(rodzaj, odn, ps.tab_nagl,
                                             dl_stopki(ps.adrstopka, "#to"), ps.nr_str);
            });
            log_text = "Bl`a`d drukowania tabeli odbioru towaro`w PELU";
        }
    } else if (has("%%QRKody")) {
        outcome = Marker::Consumed;
        if (ileqrlinii(linia) > 0) {
            Value ini = memvar::value("QRPlikIni");
            ok = qrlinie(linia, odn, ini);
            if (memvar::find("QRPlikIni")) set("QRPlikIni", ini);
            printed = true;
            log_text = "Bl`a`d drukowania bloku kodo`w QR";
        }
    }
    set("byl_kom3", kom);
    if (!ok) {
        print_stop(log_text, "");
        return Marker::Failed;
    }
    if (printed) closing_heading(ps);
    return outcome;
}

}  // namespace

bool run_sections(const std::string& template_text, const std::string&, bool czy_inw, int, bool) {
    PrintState& ps = *current_print();
    frame_characters();
    if (memvar::log("sp_str")) {
        tk::dev_linia(Value("str. 1"));
        ps.tab_nagl.push_back("str. ");
    }
    set("linia", Value(""));
    const std::string text = text::_p(template_text);
    const size_t hn = text.find("~~");
    const size_t sn = text.find("~@");
    const long end_naglowek = hn == std::string::npos ? 0 : static_cast<long>(hn) + 1;
    const long end_stopka = sn == std::string::npos ? 0 : static_cast<long>(sn) + 1;
    set("end_naglowek", Value(static_cast<double>(end_naglowek)));
    set("end_stopka", Value(static_cast<double>(end_stopka)));
    std::string odczyt2, odczyt1;
    const long len2 = end_stopka - end_naglowek - 2;
    if (len2 > 0 && static_cast<size_t>(end_naglowek + 1) < text.size())
        odczyt2 = text.substr(static_cast<size_t>(end_naglowek + 1), static_cast<size_t>(len2));
    if (end_naglowek - 1 > 0) odczyt1 = text.substr(0, static_cast<size_t>(end_naglowek - 1));
    const bool otocz = form_log("czy_otocz");
    if (otocz) {
        std::string top =
            txt("zn_rlg0") + repeat(txt("zn_poz0"), form_width() - 2) + txt("zn_rpg0");
        ps.tab_nagl.push_back(top);
        tk::dev_linia(Value(top));
    }
    Walk w = header_walk(ps, odczyt1);
    if (w == Walk::Failed) return false;
    if (!form_repeat_empty()) {
        db::WorkArea* nag = db::areas().find("naglowek");
        std::string kind = nag ? db::record_field(*nag, "dokument").as_str() : "";
        Value d = memvar::value("_data_dok");
        std::string s = " Dokument " + kind + " nr " + alltrim(txt("text_dowodu")) + " z dnia " +
                        (d.is_date() ? dtoc(d.date()) : std::string());
        s = padr(s, form_width());
        if (otocz)
            s = txt("zn_pocz0") + s.substr(0, s.size() >= 2 ? s.size() - 2 : 0) + txt("zn_pocz0");
        ps.tab_nagl.push_back(s);
    }
    ps.tab_nagl_1 = ps.tab_nagl;
    if (!licz_stopke(odczyt2, ps.adrstopka, ps.sums)) return false;
    const std::string odn = txt("_odnosnik");
    if (form_log("czy_tabela")) {
        const bool korekta = memvar::log("czy_korekta");
        const bool dwie = memvar::log("czy_2tabelki");
        const std::string tekst_up = txt("_tekst_up");
        if (korekta) {
            ps.sums = Totals{};
            db::WorkArea* nag = db::areas().find("naglowek");
            std::string nr_obcego = nag ? db::record_field(*nag, "nr_obcego").as_str() : "";
            std::string ref = nr_obcego.size() >= 15 ? nr_obcego.substr(9, 6)
                              : nr_obcego.size() > 9 ? nr_obcego.substr(9)
                                                     : std::string();
            if (!item_table(ps, ref, Value(false),
                            nag ? db::record_field(*nag, "data_wst") : Value(), Value(), czy_inw))
                return false;
            print_marker_rest(ps, true);
        } else if (dwie) {
            ps.sums = Totals{};
            if (!item_table(ps, odn, memvar::value("czy_k_zak"), Value(),
                            Value(tekst_up.substr(0, 1)), czy_inw))
                return false;
            print_marker_rest(ps, false);
        } else if (txt("czy_k_zak") == "t2") {
            ps.sums = Totals{};
            if (!item_table(ps, odn, Value("t2"), Value(), Value(), czy_inw)) return false;
            print_marker_rest(ps, false);
            set("czy_k_zak", Value("t"));
        }
        Value wybor =
            dwie ? Value(tekst_up.size() > 1 ? tekst_up.substr(1, 1) : std::string()) : Value("w");
        if (!item_table(ps, odn, memvar::value("czy_k_zak"), Value(), wybor, czy_inw)) return false;
    }
    closing_heading(ps);
    // The closing lines before the first embedded table stay together with the page's footer:
    // when they no longer fit under it but a page of their own holds them under the document's
    // heading, the page ends after the table and they begin the next one, never leaving a page
    // of headings and a signature. Closing lines longer than a page run on as they come.
    {
        const auto lines_of = [](const char* name) {
            const Value v = memvar::value(name);
            return v.is_array() ? static_cast<int>(v.arr().size()) : 0;
        };
        const int glo = dl_stopki(ps.adrstopka, "glo");
        const int page = static_cast<int>(memvar::num("p_licz_wie", 60));
        if (!tk::dev_lines_fit(glo) && lines_of("dev_tytul") + glo + lines_of("dev_stopka") <= page)
            tk::dev_end_page();
    }
    // The closing section.
    ps.section = "closing";
    ps.line_no = 0;
    const bool cut = form_log("obetnij_s");
    std::string rest = odczyt2;
    for (size_t p; (p = rest.find("\r\n")) != std::string::npos;) {
        set("daj_abs", Value(false));
        std::string linia = rest.substr(0, p);
        rest.erase(0, p + 2);
        ++ps.line_no;
        if (wytnij_linie(linia, ps.sums)) continue;
        set("linia", Value(linia));
        Marker m = embedded_table(ps, linia);
        if (m == Marker::Failed) return false;
        if (m == Marker::Consumed) continue;
        set("nowa_linia", Value(""));
        int n = 0;
        if (!ile_kodow(linia, n, memvar::value("nSeryjny"))) return false;
        std::vector<std::string> sterki(static_cast<size_t>(n));
        std::vector<int> poz(static_cast<size_t>(n), 0);
        std::string nowa;
        std::vector<std::string> scratch;
        resolve_codes(linia, nowa, ps.sums, WalkMode::Closing, scratch);
        emit_line(nowa, sterki, poz, cut, false, true);
    }
    // The end of the printout and the additional text file.
    ps.page_block = Value();
    set("dev_tytul", Value::array());
    set("dev_stopka", Value::array());
    if (otocz) tk::dev_linia(Value(bottom_line()));
    tk::dev_linia(Value(tk::txt_reklama()));
    bool zwrot = true;
    const std::string plik_dod = alltrim(form_field("plik_dod").as_str());
    if (form_log("druk_dod") && !plik_dod.empty()) {
        std::string f = suite::find_form_file(plik_dod + ".TXT");
        if (f.empty()) f = suite::find_form_file(plik_dod + ".txt");
        if (!f.empty()) zwrot = plik2druk(f, ps.sums);
    }
    memvar::nil_privates("fx_*");
    return zwrot;
}

}  // namespace print

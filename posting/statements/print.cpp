// DRUKOWANIE and ZROB_WARUNKI: the printed statement of documents. The headers of the chosen
// kind, period and customer that still have something to post are listed date by date, each
// date a framed table whose foot holds the totals of its rows on that page, and the print ends
// with the box of the grand total. Only reads the tables; NAGLOWEK is left without the
// selection's scope and filter.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "documents/currency.h"
#include "documents/dates_period.h"
#include "documents/numbering.h"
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
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/windows.h"
#include "posting/statements/statements.h"
#include "sales/sales.h"

using namespace platform;

namespace posting {

namespace {

std::string pr_text(const char* n) {
    return memvar::text(n);
}
db::WorkArea* pr_area(const char* alias) {
    return db::areas().find(alias);
}
// The company code followed by the branch code. Seek and scope keys on the headers and the
// document kinds start with this prefix; the customer key uses suite::przeds() alone.
std::string pr_branch() {
    return suite::przeds() + suite::zaklad();
}
// Before this day documents carried no VAT: their gross value is the net one.
const Date kVatFrom = make_date(1993, 7, 5);

}  // namespace

// Runs body with a print device open. The device state is a set of private memvars that live only
// for this call, so a nested or later print starts from fresh values. The result is true only if a
// device was chosen and urzadzenie is still non-zero after closing.
bool na_urzadzeniu(std::string_view what, int min_lines, const Value& tytul, const Value& stopka,
                   bool dac_stronke, const std::function<void()>& body) {
    memvar::PrivateScope dev;
    for (const char* n : {"dev_ss", "dev_ll", "dev_lp", "dev_druk_lp", "dev_linia"})
        dev.declare(n, Value());
    dev.declare("urzadzenie", Value(0));
    dev.declare("dev_left", memvar::value("sp_lmargin"));
    dev.declare("dev_top", Value(0));
    dev.declare("dev_stopka", stopka);
    dev.declare("dev_tytul", tytul);
    // Declared only when asked for. Otherwise the name is left as the caller has it, rather than
    // being hidden by a false value.
    if (dac_stronke) dev.declare("dac_stronke", Value(true));
    dev.declare("rap_file", Value(std::string(8, ' ')));
    bool chosen = false;
    // A BreakSignal from the device choice, the opening or the body ends the print quietly, and
    // control still reaches dev_close below.
    try {
        chosen = tk::wyb_urz(what) != tk::Device::None;
        if (chosen && tk::dev_open(min_lines)) body();
    } catch (const expr::BreakSignal&) {
    }
    tk::dev_close();
    return chosen && memvar::num("urzadzenie") != 0;
}

// Asks for the period on local copies of the memvars and writes them back only after the dialog is
// accepted. A refused dialog therefore leaves the previous choice whole, never half changed.
bool daj_okres_zest(int x, int y, Value* ostat_30) {
    Value d = memvar::value("_data_dok"), ok = memvar::value("okres"),
          od = memvar::value("_data_od"), dd = memvar::value("_data_do"),
          t1 = memvar::value("tekst_1");
    if (!documents::daj_okres(x, y, d, ok, od, dd, t1, ostat_30)) return false;
    memvar::assign("_data_dok", d);
    memvar::assign("okres", ok);
    memvar::assign("_data_od", od);
    memvar::assign("_data_do", dd);
    memvar::assign("tekst_1", t1);
    return true;
}

// Narrows the current work area to the chosen documents in two stages: an index scope on branch,
// kind and date, then a filter for what the key does not settle. The caller must have selected the
// headers first. Scope and filter stay in force after the return, and drukowanie clears them
// through Closing.
void zrob_warunki(bool lDataSp) {
    tk::WindowGuard note(tk::kom4(Value("wyszukiwanie dokumento`w ...")));
    db::WorkArea* w = db::areas().current();
    if (!w) return;
    const std::string t1 = pr_text("tekst_1");
    // Date part of the scope key: "D" gives the whole day, for example 20240305, and "M" the text
    // of okres. For other values it stays empty, so the scope covers the whole kind.
    std::string czas;
    if (t1 == "D")
        czas = dtos(memvar::value("_data_dok").date());
    else if (t1 == "M")
        czas = pr_text("okres");
    memvar::PrivateScope scope;
    // The period bounds enter the text as memvar names, so _data_od and _data_do must be visible
    // wherever the filter is evaluated. The customer code is pasted in as a literal.
    std::string fl = "naglowek->aktualny ";
    if (t1 == "O")
        fl += lDataSp
                  ? ".AND. naglowek->data_wpl >= _data_od .AND. naglowek->data_wpl <= _data_do "
                  : ".AND. naglowek->data_dok >= _data_od .AND. naglowek->data_dok <= _data_do ";
    if (pr_text("tekst_4") != "Wszyscy")
        fl += ".AND. naglowek->kontrahent = '" + pr_text("_kontrahent") + "'";
    scope.declare("tekst_fl", Value(fl));
    const std::string key = pr_branch() + pr_text("_dokument");
    // A range needs different keys for its two ends; a day, a month or no period at all is served
    // by one key.
    if (t1 == "O") {
        db::cmx_set_scope(*w, 0, Value(key + dtos(memvar::value("_data_od").date())));
        db::cmx_set_scope(*w, 1, Value(key + dtos(memvar::value("_data_do").date())));
    } else {
        db::db_set_scope(*w, 255, Value(key + czas));
    }
    db::cmfilter(std::string_view(fl));
    // Moves to the first record that passes both scope and filter, since the old position may lie
    // outside them.
    w->go_top();
}

// Prints the statement on a device that na_urzadzeniu has opened. The caller must have dokument
// standing on the chosen kind, because its fields decide currency and columns before any seek.
// czy_fiskal drops the customer column, czy_od_ns starts every new date on a new page, and
// ksdatasp groups by data_wpl instead of data_dok. With nothing to print it sets brak_faktur.
void drukowanie(bool czy_fiskal, bool czy_od_ns, bool ksdatasp) {
    db::WorkArea* h = pr_area("naglowek");
    db::WorkArea* dk = pr_area("dokument");
    db::WorkArea* kh = pr_area("kontrahe");
    // The customer table may be absent; the rows then have an empty customer cell.
    if (!h || !dk) return;
    const std::string br = pr_branch();
    const std::string tekst_3 = pr_text("tekst_3");
    const bool dok_wew = contains(db::field_text(*dk, "magazyn"), "12");
    const bool lWszystkie = tekst_3 == "Wszystkie";
    const bool lAllOsobno = tekst_3 == "Wszystkie - pojedynczo";
    const bool wszystkie = lWszystkie || lAllOsobno;
    memvar::PrivateScope scope;
    scope.declare("_kw_podatku", Value(0));

    // The currency of the statement.
    const std::string waluta = db::field_text(*dk, "waluta");
    memvar::assign("_waluta", Value(waluta));
    const std::string oper_kier = db::field_text(*dk, "oper_kier");
    // True only for a kind with a currency other than PLN or PLZ, direction "s", zero fiskalny, a
    // listed magazyn and a code other than "Sn ". The trailing blank matters, as the field text is
    // compared untrimmed.
    sales::ust_waluta(Value(!alltrim(waluta).empty() && !contains(waluta, "PLN|PLZ") &&
                            oper_kier == "s" && val(db::field_text(*dk, "fiskalny")) == 0 &&
                            contains(db::field_text(*dk, "magazyn"), "3467") &&
                            db::field_text(*dk, "dokument") != "Sn "));
    const bool ryczalt_zakup =
        memvar::log("p_ryczalt") && memvar::log("_wrk_ryczalt") && oper_kier == "z";

    // The layout.
    const bool waski = memvar::log("sp_waski");
    // With p_graf the frame uses single-byte line-drawing characters. The widths below are taken
    // from string sizes, so each frame character has to stay one byte.
    const bool graf = memvar::log("p_graf");
    auto zn = [](const char* n, const char* plain) { return memvar::text(n, plain); };
    const std::string zn_pp = waski ? (graf ? std::string(1, '\xB3') : "|") : zn("zn_pion", " | ");
    const std::string pict_w = waski ? memvar::text("pt_wart", "999999999999.99")
                                     : memvar::text("pt_wart_s", "999 999 999 999.99");
    const std::string pict_obr = waski ? memvar::text("pt_podat", "999999999999.99")
                                       : memvar::text("pt_podat_s", "999 999 999 999.99");
    const int pw = static_cast<int>(pict_w.size()), po = static_cast<int>(pict_obr.size());
    // Column widths in print order. Zero removes a column from the frame lines and the rows alike;
    // only the last four can be zero.
    const int kol[7] = {
        5, 25, 8, czy_fiskal || dok_wew ? 0 : 40, pw, dok_wew ? 0 : pw, dok_wew ? 0 : po};
    const std::string zn_box = graf ? std::string(1, '\xC4') : "-";
    const std::string zn1 = graf ? std::string(1, '\xB3') : "|";
    const std::string pocz0 = zn("zn_pocz0", "|");
    // Builds one horizontal frame line that matches row_of. In the wide layout a column gets one
    // extra character for each blank beside its cell: one for the first two, two for the rest.
    // With the fallback pictures and all columns, the wide line is 152 characters and the narrow
    // one 131.
    auto rule = [&](const std::string& first, const std::string& joint, const std::string& last) {
        std::string s = first;
        bool any = false;
        for (int i = 0; i < 7; ++i) {
            if (!kol[i]) continue;
            if (any) s += joint;
            any = true;
            s += replicate(zn("zn_poz1", "-"), kol[i] + (waski ? 0 : (i < 2 ? 1 : 2)));
        }
        return s + last;
    };
    auto row_of = [&](const std::vector<std::string>& cells) {
        // The second separator loses its leading blank, which is why the number column is 25 + 1
        // wide in rule and not 25 + 2. Changing one without the other shifts the frame.
        std::string s = pocz0 + cells[0] + zn_pp + cells[1] + ltrim(zn_pp) + cells[2];
        for (size_t i = 3; i < 7; ++i)
            if (kol[i]) s += zn_pp + cells[i];
        return s + (waski ? "" : " ") + pocz0;
    };
    const std::vector<std::string> heads = {centr("LP", 5),
                                            centr("Nr dokumentu", 25),
                                            centr("Data", 8),
                                            centr("Kontrahent", 40),
                                            centr(text::_p("Wartos`c` NETTO"), pw),
                                            centr(text::_p("Wartos`c` BRUT."), pw),
                                            centr("Podatek", po)};
    // The selection and the filter act on the current area, so the headers must be current from
    // here on.
    db::areas().select_area(h->number());
    bool nie_jest = false;
    // Undoes the selection on every way out, including the early returns and a break from the
    // device. The area is selected first because cmfilter works on the current one.
    struct Closing {
        db::WorkArea* h;
        ~Closing() {
            db::areas().select_area(h->number());
            db::cmfilter(std::nullopt);
            db::cmx_set_scope(*h, 0, Value());
            db::cmx_set_scope(*h, 1, Value());
            h->go_top();
        }
    } closing{h};

    // Puts dokument on the kind of the current header and makes the headers current again. The
    // posting checks take no arguments and go by shared state, so in the walks this has to run
    // before them.
    auto seek_kind = [&] {
        dk->seek(Value(br + db::field_text(*h, "dokument")));
        db::areas().select_area(h->number());
    };
    // Whether the current header has something to post (the walk of the all-documents modes).
    auto do_przeslania = [&] {
        // Kinds with dok_wew count only through efkowac. For flat-rate purchases ksiegowac is not
        // asked at all, and rozliczac counts only in the "pojedynczo" mode of a non-fiscal print.
        if (dok_wew) return documents::efkowac();
        if (!ryczalt_zakup && documents::ksiegowac()) return true;
        if (documents::vatowac() || documents::efkowac() || documents::inkasowac()) return true;
        return !czy_fiskal && !lWszystkie && documents::rozliczac();
    };
    const std::string odnosnik = pr_text("_odnosnik");
    if (wszystkie) {
        zrob_warunki(ksdatasp);
        h->go_top();
    } else {
        // Single document: it is looked up by its odnosnik in order 3, then the record number
        // carries the position over to order 1, in which the later skips run.
        h->set_order(3);
        const bool found = h->seek(Value(br + odnosnik));
        if (found && pr_text("tekst_4") != "Wszyscy" &&
            db::field_text(*h, "kontrahent") != pr_text("_kontrahent")) {
            // Going to the bottom and one record further forces end of file, so a document of
            // another customer is handled just like one not found.
            h->go_bottom();
            h->skip(1);
        }
        const uint32_t at = h->recno();
        const bool at_eof = h->eof();
        h->set_order(1);
        if (!at_eof) h->go_to(at);
        // For a flat-rate purchase a pending ksiegowac alone is not enough, which matches
        // do_przeslania; such a header is also pushed to end of file.
        if (!h->eof() && !documents::vatowac() && !documents::inkasowac() &&
            !documents::efkowac() && (czy_fiskal || dok_wew || !documents::rozliczac()) &&
            ryczalt_zakup) {
            h->go_bottom();
            h->skip(1);
        }
    }
    if (h->eof()) {
        tk::dev_linia(Value(""));
        tk::dev_linia(
            Value(text::_p("Brak odpowiednich modul`o`w lub dokumento`w spel`niaja`cych "
                           "podane warunki !")));
        memvar::assign("brak_faktur", Value(true));
        return;
    }
    if (wszystkie) {
        // Skips leading headers with nothing to post, so the first title and the first row come
        // from a header that will be printed.
        while (!h->eof()) {
            seek_kind();
            if (do_przeslania()) break;
            h->skip(1);
        }
    } else {
        // The single document is not skipped over but flagged, since the walk must not slide on to
        // a neighbouring header.
        nie_jest = !documents::ksiegowac() && !documents::vatowac() && !documents::efkowac() &&
                   !documents::inkasowac() && (czy_fiskal || dok_wew || !documents::rozliczac());
    }
    if (h->eof() || nie_jest) {
        tk::dev_linia(Value(" "));
        tk::dev_linia(
            Value(text::_p("Brak dokumento`w do zaksie`gowania lub odpowiednich modul`o`w.")));
        memvar::assign("brak_faktur", Value(true));
        return;
    }

    auto data_zest = [&] { return db::field_value(*h, ksdatasp ? "data_wpl" : "data_dok").date(); };
    auto tytul = [&](Date d) {
        return text::_p("ZESTAWIENIE DOKUMENTO`W \"") + db::field_text(*h, "dokument") +
               text::_p("\" NA DZIEN` - ") + dtoc(d);
    };
    // Seven lines, of which the last three are the column head. Later code cuts exactly three off
    // the end to leave the plain title, so new lines belong before them.
    std::vector<Value> tyt = {
        Value(tytul(data_zest()) + "  str: "),
        Value(""),
        Value("P: " + pr_text("p_nazwa_p")),
        Value("Z: " + pr_text("p_nazwa_z")),
        Value(rule(zn("zn_rlg", "/"), zn("zn_lg", "-"), zn("zn_rpg", "\\"))),
        Value(row_of(heads)),
        Value(rule(zn("zn_pocz1", "|"), zn("zn_l1", "+"), zn("zn_kon1", "|")))};
    const std::string stopka1 = rule(zn("zn_rld", "\\"), zn("zn_ld", "-"), zn("zn_rpd", "/"));
    // The frame line without its two corners, each taken as one character.
    const int inner = static_cast<int>(stopka1.size()) - 2;
    const std::string box_top = zn("zn_rlg", "/") + replicate(zn_box, inner) + zn("zn_rpg", "\\");
    const std::string box_bottom =
        zn("zn_rld", "\\") + replicate(zn_box, inner) + zn("zn_rpd", "/");
    // Four lines: the table's bottom edge and the total box. The empty third line is the slot that
    // blok_s fills, and blok_s checks for this size of four.
    std::vector<Value> stp = {Value(stopka1), Value(box_top), Value(""), Value(box_bottom)};
    memvar::assign("dev_tytul", Value::array(tyt));
    memvar::assign("dev_stopka", Value::array(stp));

    // As wide as the default column separator of each layout, so the totals stand under their
    // columns.
    const std::string gap = waski ? " " : "   ";
    auto amounts = [&](double wn, double wb, double pod) {
        std::string s = transform(Value(wn), pict_w);
        if (!dok_wew)
            s += gap + transform(Value(wb), pict_w) + gap + transform(Value(pod), pict_obr);
        return s + (waski ? "" : " ") + zn1;
    };
    // Pushes tail to the right edge by padding the middle. In the 152-wide layout " RAZEM:" with
    // its frame character takes 8 and three amounts take 62, leaving 82 blanks. Text that is too
    // long is not cut.
    auto fit = [](const std::string& head, const std::string& tail, size_t width) {
        const size_t n = head.size() + tail.size();
        return head + std::string(width > n ? width - n : 0, ' ') + tail;
    };
    // The foot block: the totals since the previous foot into the grand totals, and the total
    // line of the foot.
    auto blok_s = [&] {
        // Rounds to two decimals after each addition, so binary remainders do not build up over a
        // long print.
        auto add = [](const char* sum, const char* part) {
            memvar::assign(sum, Value(e_round(memvar::num(sum) + memvar::num(part), 2)));
        };
        add("suma_wn", "global_wn");
        add("suma_wb", "global_wb");
        add("suma_podat", "global_podat");
        Value st = memvar::value("dev_stopka");
        if (st.is_array() && st.arr().size() == 4)
            st.arr()[2] = Value(fit(zn1 + " RAZEM:",
                                    amounts(memvar::num("global_wn"), memvar::num("global_wb"),
                                            memvar::num("global_podat")),
                                    st.arr()[1].str().size()));
        memvar::assign("dev_stopka", st);
        // Zeroing after the transfer lets each amount enter the grand total once, however often
        // the foot is closed.
        for (const char* n : {"global_wn", "global_wb", "global_podat"})
            memvar::assign(n, Value(0));
    };
    // Called before the first row to give the foot a valid total line. Whatever global_* holds at
    // this point goes into suma_*, and suma_* is not reset here, so the caller has to start them
    // at zero.
    blok_s();
    auto lines = [](const char* n) {
        const Value v = memvar::value(n);
        return v.is_array() ? static_cast<int>(v.arr().size()) : 0;
    };
    auto page_lines = [] {
        const double n = memvar::num("p_licz_wie");
        // Sixty lines when p_licz_wie is zero or negative.
        return n > 0 ? static_cast<int>(n) : 60;
    };

    // The first page's head (later pages get theirs from the device as they begin).
    if (memvar::num("dev_ll") == 0) tk::dev_tytul();
    int ktora_to = 0;
    Date jaka_data = data_zest();
    std::string jaki_dzien = dtos(jaka_data).substr(6, 2);
    bool zrob_razem = false, juz_byl = false;
    Value pom_stopka;
    // The all-documents modes run to end of file; the single mode prints one row, as juz_byl is
    // set once its foot is out.
    while (!h->eof() && (wszystkie || (db::field_text(*h, "odnosnik") == odnosnik && !juz_byl))) {
        seek_kind();
        memvar::assign("_szablon", db::field_value(*dk, "szablon"));
        ++ktora_to;
        // The number without any of its blanks, those inside it too ("FV12/2024").
        const std::string nr = strtran(db::field_text(*h, "nr_dowodu"), " ", "");
        const Date dz = data_zest();
        std::string dt = dtoc(dz);
        // Shortens a ten-character date to fit the 8-wide column by dropping the century:
        // 05.03.2024 becomes 05.03.24.
        if (dt.size() != 8 && dt.size() >= 8) dt.erase(6, 2);
        std::string knt;
        if (kh) {
            Value ks;
            db::zap_obszar(ks, "KONTRAHE", 1);
            if (kh->seek(Value(suite::przeds() + db::field_text(*h, "kontrahent"))))
                knt = db::field_text(*kh, "skrot") + " " + db::field_text(*kh, "nazwa");
            db::odtw_obszar(ks);
            db::areas().select_area(h->number());
        }
        // A foreign-currency document takes both its value and its tax from the wal_ fields, so
        // the two are never mixed.
        const bool wal = documents::jestwaluta();
        const double wn = db::field_num(*h, wal ? "wal_wart" : "wartosc");
        double pod = 0;
        if (!dok_wew) pod = db::field_num(*h, wal ? "wal_vat" : "kw_podatku");
        memvar::assign("_kw_podatku", Value(pod));
        // Judged by data_dok even when the statement is grouped by data_wpl. A net 100 with tax 22
        // shows gross 122 from 5 July 1993 on, and 100 before it.
        const bool before_vat = db::field_value(*h, "data_dok").date() < kVatFrom;
        const double wb = before_vat ? wn : wn + pod;
        const std::vector<std::string> cells = {str(ktora_to, 5, 0),
                                                rownaj_l(nr, 25),
                                                dt,
                                                rownaj_l(knt, 40),
                                                transform(Value(wn), pict_w),
                                                transform(Value(wb), pict_w),
                                                transform(Value(pod), pict_obr)};
        jaka_data = dz;
        jaki_dzien = dtos(dz).substr(6, 2);
        // A row that ends the page: the foot gets the totals of the rows above it first.
        const int ll = static_cast<int>(memvar::num("dev_ll"));
        // With 60 lines and a four-line foot this starts at dev_ll 56, as 56 + 1 + 4 = 61. The row
        // itself is added to the totals only after it is printed, so it falls to the next foot.
        if (ll > 0 && ll + 1 + lines("dev_stopka") > page_lines()) blok_s();
        tk::dev_linia(Value(row_of(cells)));
        auto grow = [](const char* n, double by) {
            memvar::assign(n, Value(e_round(memvar::num(n) + by, 2)));
        };
        grow("global_wn", wn);
        grow("global_wb", before_vat ? wn : wn + pod);
        grow("global_podat", pod);

        db::areas().select_area(h->number());
        h->skip(1);
        // Moves to the next header worth printing, so that its date is known before deciding
        // whether to close the table. A skipped header with another day also closes it.
        while (!h->eof()) {
            if (dtos(data_zest()).substr(6, 2) != jaki_dzien) zrob_razem = true;
            seek_kind();
            if (do_przeslania()) break;
            h->skip(1);
        }
        if (h->eof()) zrob_razem = true;
        if (!wszystkie) zrob_razem = true;
        // The day text alone would miss a jump from 5 March to 5 April, both "05", so the full
        // dates are compared too. End of file is tested first, so no date is read there.
        if (h->eof() || zrob_razem || data_zest() != jaka_data) {
            zrob_razem = false;
            blok_s();
            if (!h->eof() && wszystkie) {
                Value t = memvar::value("dev_tytul");
                // Room for this foot, the next title, one row and the next foot. With the usual 4
                // and 7 lines that is dev_ll + 16, so on a 60-line page a new page begins from
                // dev_ll 45.
                const int need = static_cast<int>(memvar::num("dev_ll")) + lines("dev_stopka") +
                                 lines("dev_tytul") + 1 + lines("dev_stopka");
                if (czy_od_ns || need > page_lines()) {
                    t.arr()[0] = Value(tytul(data_zest()) + "  str: ");
                    memvar::assign("dev_tytul", t);
                    tk::dev_stopka(true);
                    tk::dev_eject();
                } else {
                    // In the middle of a page the title is printed without the page label. The
                    // label is put back right after, for the pages the device starts later.
                    t.arr()[0] = Value(tytul(data_zest()));
                    memvar::assign("dev_tytul", t);
                    tk::dev_linia(memvar::value("dev_stopka"));
                    tk::dev_linia(memvar::value("dev_tytul"));
                    t.arr()[0] = Value(tytul(data_zest()) + "  str: ");
                    memvar::assign("dev_tytul", t);
                }
            } else {
                // Last table: the foot is kept aside and printed here, and the device's own foot
                // is emptied so that it does not come out again under the grand total. The title
                // loses its column head, as no rows follow.
                pom_stopka = memvar::value("dev_stopka");
                memvar::assign("dev_stopka", Value::array({}));
                Value t = memvar::value("dev_tytul");
                t.arr().resize(t.arr().size() - 3);
                memvar::assign("dev_tytul", t);
                tk::dev_linia(pom_stopka);
                juz_byl = true;
            }
        }
        db::areas().select_area(h->number());
    }

    // The grand total.
    if (!pom_stopka.is_array() || pom_stopka.arr().empty()) {
        pom_stopka = memvar::value("dev_stopka");
        Value t = memvar::value("dev_tytul");
        if (t.is_array() && t.arr().size() >= 3) t.arr().resize(t.arr().size() - 3);
        memvar::assign("dev_tytul", t);
    }
    memvar::assign("dev_stopka", Value::array({}));
    // The grand total takes four lines and must not be split. On a 60-line page it still fits at
    // dev_ll 55 and moves to a new page from 56.
    if (memvar::num("dev_ll") + 4 > page_lines() - 1) {
        tk::dev_eject();
        tk::dev_tytul();
    }
    const size_t width = pom_stopka.arr().size() > 1 ? pom_stopka.arr()[1].str().size() : 0;
    const int inner2 = std::max(0, static_cast<int>(width) - 2);
    tk::dev_linia(Value(" "));
    tk::dev_linia(Value(zn("zn_rlg", "/") + replicate(zn_box, inner2) + zn("zn_rpg", "\\")));
    tk::dev_linia(Value(
        fit(zn1 + " RAZEM WSZYSTKIE ZESTAWIENIA:",
            amounts(memvar::num("suma_wn"), memvar::num("suma_wb"), memvar::num("suma_podat")),
            width)));
    tk::dev_linia(Value(zn("zn_rld", "\\") + replicate(zn_box, inner2) + zn("zn_rpd", "/")));
    if (ktora_to == 0) memvar::assign("brak_faktur", Value(true));
}

namespace {

const expr::Registrar reg_zrob_warunki("ZROB_WARUNKI", [](expr::Args& a) {
    // A missing or non-logical argument counts as false, which means selection by data_dok.
    zrob_warunki(a.size() > 0 && a[0].is_log() && a[0].as_log());
    return Value();
});

}  // namespace

}  // namespace posting

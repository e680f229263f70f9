// The document picker SPR_NR: stored headers of a scope (branch, kind and period) that pass the
// selection filter, copied into the per-process work table TYMDOKI and shown in a browse with
// row colours; one document chosen with Enter, or several marked with Ins and confirmed.
//
// Invariants: the list is the state of the headers at the copy; the shared NAGLOWEK is reached
// only through a row's record number, and is put back after every key except an accepted single
// choice, which leaves it on the chosen header; on every way out after the copy the work table
// is deleted, NAGLOWEK's order is the caller's and the caller's work area is selected; Esc in
// the marking mode restores the marks the caller brought.
#include <array>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "print/corrections_check.h"
#include "print/number_entry.h"
#include "print/picker/others.h"
#include "print/picker/picker.h"
#include "sales/sales.h"

using namespace platform;

namespace print {
namespace {

// The order is the order of the arguments, and spr_nr reaches them by position: 10 is byl_kom_kor,
// 11 co_wz2fakt, 13 cNIP. Inserting a name in the middle shifts every index after it, including
// those in CarryBack.
constexpr std::array<const char*, 14> kParameters = {
    "czy_lp",     "czy_filt", "czy_ins", "czy_kontr",   "czy_vatfk",  "wew_przes", "lRodzDok",
    "czyZalCiag", "lWz",      "czy_kor", "byl_kom_kor", "co_wz2fakt", "Dostawy",   "cNIP"};
constexpr size_t kMarksLimit = 700;  // seven characters a mark: 100 documents

Value lines(std::initializer_list<std::string> l) {
    Value a = Value::array();
    for (const auto& s : l) a.arr().push_back(Value(s));
    return a;
}

std::string field(db::WorkArea& w, const char* name) {
    return db::field_text(w, name);
}

// Pairs a colour sample with its description. The entry numbers belong to set 35, the set the
// browse takes its row colours from, so a sample looks like the rows it explains.
Value legend(std::initializer_list<std::pair<int, const char*>> rows) {
    Value a = Value::array();
    for (const auto& [entry, text] : rows)
        a.arr().push_back(
            Value::array({Value(term::k_set_kolor(0, Value(35), entry)), Value(text::_p(text))}));
    return a;
}

// Settles the VAT-register choice of the primary-document mode: 2 or 3, else 0.
int vat_register_choice(int co) {
    // Unless both VAT settings are on there is nothing to ask and the answer is 2. A value of 2 or
    // 3 that is already settled is kept without a dialog.
    if (!(memvar::log("_wrk_vat") && memvar::log("p_vat"))) return 2;
    if (co == 2 || co == 3) return co;
    const int b =
        tk::_alert(Value("Wybierz dokumenty:"),
                   lines({"Nie przesl`ane do VAT", "Przesl`ane do VAT", "Rezygnacja"}), 1, Value(),
                   lines({"Na wystawiany dokument mox`na skopiowac` naste`puja`ce dokumenty:",
                          "[Nie przesl`ane do VAT] - wo`wczas po przesl`aniu dokumentu",
                          "do VAT, be`dzie mial` wpl`yw na obliczenie podatku.",
                          "[Przesl`ane do VAT] - po przesl`aniu dokumentu do VAT,",
                          "nie be`dzie on mial` wpl`ywu na obliczenie podatku.",
                          "[Rezygnacja] - Dokument zbiorczy, po przesl`aniu do VAT,",
                          "nie be`dzie mial` wpl`ywu na obliczenie podatku"}));
    // Buttons 1 and 2 become 2 and 3. Anything else, the third button included, becomes 0, which
    // the caller treats as giving up.
    return b == 1 || b == 2 ? b + 1 : 0;
}

}  // namespace

// Returns true when a choice was confirmed. A single choice is handed over through _nr_dow, s_odn
// and the position of NAGLOWEK; marked documents come back as a string in s_odn, such as
// "!000012!000034".
bool spr_nr(expr::Args& args) {
    memvar::PrivateScope scope;
    std::array<Value*, kParameters.size()> p{};
    for (size_t i = 0; i < kParameters.size(); ++i) p[i] = &scope.declare(kParameters[i], args[i]);
    // An argument of the wrong type is replaced inside the private variable itself, so code that
    // reads the variable by name sees the same default as the local constant.
    auto logical = [&](size_t i, bool dflt) {
        if (!p[i]->is_log()) *p[i] = Value(dflt);
        return p[i]->log();
    };
    auto numeric = [&](size_t i) {
        if (!p[i]->is_num()) *p[i] = Value(0);
        return p[i]->num();
    };
    const bool czy_lp = logical(0, false), czy_filt = logical(1, true);
    const bool czy_ins = logical(2, false), czy_kontr = logical(3, false);
    const bool czy_vatfk = logical(4, false);
    const double wew_przes = numeric(5);
    const bool lRodzDok = logical(6, false);
    const double czyZalCiag = numeric(7);
    const bool lWz = logical(8, false), czy_kor = logical(9, false);
    *p[11] = Value(memvar::num("sp_wz2fakt", 1));
    const bool Dostawy = logical(12, false);
    if (!p[13]->is_char()) *p[13] = Value("");
    // Arguments passed by reference carry back what the picker and its checks put there.
    struct CarryBack {
        // The destructor does the copying, so it happens on each return, early ones included. The
        // object is declared after the scope and is therefore destroyed first, while the private
        // variables it reads still exist.
        expr::Args& a;
        std::array<Value*, 14>& p;
        ~CarryBack() {
            for (size_t i : {10, 11})
                if (a.by_ref(i)) a[i] = *p[i];
        }
    } carry{args, p};

    db::WorkAreas& areas = db::areas();
    const int caller_area = areas.current_area();
    auto back_to_caller = [&] { areas.select_area(caller_area); };
    db::WorkArea* n = areas.find("naglowek");
    // Without the headers there is nothing to pick; the function leaves before it has changed the
    // help line, the order or the selected area.
    if (!n) return false;
    const int rows = term::maxrow() + 1, cols = term::maxcol() + 1;
    const Value saved_help = tk::savestatline();
    // The caller's row above the key help, where the list shows its search pattern.
    const tk::PatternRowGuard caller_row;

    areas.select_area(n->number());
    const bool book = (memvar::log("_wrk_ksiega") && memvar::log("p_ksiega")) ||
                      (memvar::log("_wrk_ryczalt") && memvar::log("p_ryczalt"));
    const int ord_n = n->order_number();
    // Order 10 is used when czy_lp is set and one of the two ledgers is active. Its keys carry an
    // "N" after the document kind, which is why the prefix below gets that letter.
    const bool order10 = czy_lp && book;
    n->set_order(order10 ? 10 : 1);

    // A character _dokument of the caller is used as it is; a private empty one is declared when
    // there is none. Without filtering it is emptied, so the list covers the whole branch.
    if (memvar::type_of("_dokument") != 'C') scope.declare("_dokument", Value(""));
    if (!czy_filt) memvar::assign("_dokument", Value(""));
    const std::string dokument = memvar::text("_dokument");
    const std::string branch = suite::przeds() + suite::zaklad();
    const std::string prefix = czy_filt ? branch + dokument + (order10 ? "N" : "") : branch;
    // "top" is the key the scan starts from. "last_day" stays empty unless a date range was
    // chosen, and in_scope uses that emptiness to tell a range from a month or a single day.
    std::string top = prefix, last_day;
    if (czy_filt) {
        const std::string tekst_1 = memvar::text("tekst_1");
        auto date_text = [](const char* name) {
            const Value* v = memvar::find(name);
            // A missing date becomes eight spaces rather than an empty string: it keeps the key's
            // length and sorts before any real date.
            return v && v->is_date() ? dtos(v->date()) : std::string(8, ' ');
        };
        if (tekst_1 == "M") {
            top += memvar::text("okres");
        } else if (tekst_1 == "D") {
            top += date_text("_data_dok");
        } else {
            top += date_text("_data_od");
            last_day = date_text("_data_do");
        }
    }

    SelectionInputs in;
    in.czy_filt = czy_filt;
    in.czy_vatfk = czy_vatfk;
    in.czy_kontr = czy_kontr;
    in.cNIP = p[13]->str();
    in.lWz = lWz;
    in.Dostawy = Dostawy;
    in.czyZalCiag = czyZalCiag;
    in.wew_przes = wew_przes;
    tk::WindowGuard searching(tk::kom4(Value("wyszukiwanie dokumento`w ...")));
    if (vat_state_filters(in)) {
        // co_wz2fakt holds the sp_wz2fakt setting here, or 1 when that is not set, so the dialog
        // is skipped for a setting of 2 or 3.
        const int co = vat_register_choice(static_cast<int>(p[11]->num()));
        *p[11] = Value(co);
        if (co == 0) {
            back_to_caller();
            return false;
        }
        // Has to be stored before selection_filter builds the predicate from these inputs.
        in.co_wz2fakt = co;
    }
    if (!alltrim(in.cNIP).empty()) *p[13] = Value(padr(in.cNIP, db::field_width(*n, "nip_parag")));
    const std::function<bool()> predicate = selection_filter(in);

    std::string base;
    {
        tk::WindowGuard copying(
            tk::kom4(Value("przepisywanie dokumento`w do bazy tymczasowej...")));
        // Puts into "base" the name that drop_tymdoki needs later to delete the table. Nothing has
        // been copied if it fails, so there is no table to remove.
        if (!zr_tymdoki(base)) {
            back_to_caller();
            return false;
        }
        // The headers must be the selected area during the copy, since the key test in in_scope
        // names no area.
        areas.select_area(n->number());
        // A soft seek: with no header exactly at "top", the scan starts from the next one in the
        // order.
        n->seek(Value(top), true);
        const std::string date_prefix = prefix;
        auto in_scope = [&] {
            // The header's own enterprise and branch: the headers of the next ones follow.
            const std::string own_branch = field(*n, "przeds") + field(*n, "zaklad");
            if (!czy_filt) return left(own_branch, 5) == branch;
            // Compares branch and document kind as one string, so a header of another kind falls
            // outside the scope even if its date fits.
            if (own_branch + field(*n, "dokument") != branch + dokument) return false;
            if (order10 && !tk::key_has_prefix(tk::order_prefix(prefix))) return false;
            const Value d = db::field_value(*n, "data_dok");
            const std::string ds = d.is_date() ? dtos(d.date()) : std::string(8, ' ');
            // Month and single day are both prefix tests. With a period of 202403, "top" ends in
            // those six digits and a header dated 20240315 matches; for a single day all eight
            // digits must agree.
            if (last_day.empty()) return (prefix + ds).compare(0, top.size(), top) == 0;
            // Just the upper end is tested, because the seek already started at the first date.
            // Dates written as year, month, day compare as text in calendar order: "20240131"
            // comes before "20240229".
            return ds <= last_day;
        };
        copy_headers(in_scope, predicate);
    }
    db::WorkArea* t = areas.find("tymdoki");
    areas.select_area(t->number());
    t->go_top();
    // Shared by the empty-list exit and the normal one. The table pointer and the column blocks
    // that read through it must not be used after this call.
    auto finish_table = [&] {
        drop_tymdoki(base);
        n->set_order(ord_n);
    };
    // The table is dropped and the waiting window closed before the message is shown, and the
    // caller's area is selected last.
    if (t->eof()) {
        finish_table();
        searching.close();
        tk::kom3(
            Value("Brak dokumento`w " + dokument + (czy_filt ? " w podanym okresie" : "w bazie") +
                  (czy_vatfk ? " lub odpowiednich modul`o`w" : "") + "!"),
            0, 0, 3);
        back_to_caller();
        return false;
    }
    searching.close();

    // The window, the list and, in the primary-document mode, the panel of partner documents.
    const Value kept_colours = term::k_set_zestaw();
    tk::WindowGuard outer(
        tk::_rozwin(2, 0, 0, rows - 3, cols - 1,
                    std::string("Wybo`r ") + (czy_ins ? "dokumento`w" : "dokumentu"), Value(32)));
    term::k_set_zestaw(Value(35));
    // The partner panel takes four rows at the bottom, so the list is three rows shorter. On a
    // 25-row screen the labels stand on rows 20 and 21 and the list runs from 3 to 17; without the
    // panel it runs to 20.
    if (lWz) {
        tk::_rozwin(1, 2, 1, rows - 7, cols - 2, "", Value(35));
        tk::_rozwin(1, rows - 6, 1, rows - 3, cols - 2, "", Value(38));
        term::devpos(rows - 5, 4);
        term::devout(text::_p("Dokument pierwotny:"), term::k_norm(Value(0), Value(38)));
        term::devpos(rows - 4, 4);
        term::devout(text::_p("Dokument wto`rny:"), term::k_norm(Value(0), Value(38)));
    } else {
        tk::_rozwin(1, 2, 1, rows - 4, cols - 2, "", Value(35));
    }
    // A character s_odn of the caller is used directly, so its marks appear at once and the new
    // ones go back in it. The copy taken next is what Esc restores.
    if (czy_ins && memvar::type_of("s_odn") != 'C') scope.declare("s_odn", Value(""));
    const std::string filterek = czy_ins ? memvar::text("s_odn") : std::string();
    const bool colours = memvar::num("sp_kolory") == 1;
    if (czy_ins) {
        tk::statline(
            "Enter-Potwierdzenie wyboru,Ins-Oznacz/Anuluj,F8-Zeruj,Esc-Rezygnacja,Ctrl+N-Duplikat,"
            "Ctrl+F5-dokumenty wto`rne/pierwotne,Alt+F5-Pierwotny i lista wto`rnych" +
            std::string((lWz || czyZalCiag == 2) && colours ? ", Ctrl+K-Kolory wierszy" : ""));
    } else {
        tk::statline(
            "Enter-Potwierdzenie wyboru,Esc-Rezygnacja,Ctrl+N-Duplikat,Ctrl+F5-Dokumenty "
            "wto`rne/pierwotne"
            ",Alt+F5-Pierwotny i lista wto`rnych" +
            std::string(czyZalCiag > 0 ? ",Alt+F11-Cia`g faktur zaliczkowych" : "") +
            std::string((lWz || czyZalCiag == 2 || czyZalCiag == 3) && colours
                            ? ",Ctrl+K-Kolory wierszy"
                            : ""));
    }

    // Columns.
    const bool chain_mode = czyZalCiag == 2 || czyZalCiag == 3;
    // Wider than lWz alone: rows are also coloured when the document-kind column is requested,
    // although the partner panel is not shown then.
    const bool primary_mode = lWz || lRodzDok;
    db::WorkArea* tp = t;
    // Evaluated for the row being painted: it looks up TYMDOKI by name and reads its current
    // record, so it has to run while the table stands on that row.
    auto colour = expr::make_block([primary_mode, chain_mode](std::span<Value>) {
        const auto c = row_color1("tymdoki", Value(primary_mode), Value(chain_mode));
        return Value::array({Value(c[0]), Value(c[1])});
    });
    std::vector<tk::TBColumnPtr> columns;
    if (czy_ins)
        columns.push_back(tk::tbcolumn(
            "",
            [tp] {
                // The mark is looked up in s_odn at each painting and is not stored in the table.
                // After a change of s_odn a repaint is therefore enough.
                const bool marked = contains("!" + field(*tp, "odnosnik"), memvar::text("s_odn"));
                return Value((marked ? tk::kody_ramek("*") : std::string(" ")) + " ");
            },
            Value(colour)));
    columns.push_back(tk::tbcolumn(
        czy_ins ? "Dok." : "Dokument", [tp] { return Value(field(*tp, "dokument")); },
        Value(colour)));
    columns.push_back(tk::tbcolumn(
        "Numer", [tp] { return Value(nr_dow_dopas(field(*tp, "nr_dowodu"))); }, Value(colour)));
    columns.push_back(tk::tbcolumn(
        "Data", [tp] { return db::field_value(*tp, "data_dok"); }, Value(colour)));
    columns.push_back(tk::tbcolumn(
        text::_p("Wartos`c`; NETTO"), [tp] { return db::field_value(*tp, "wartosc"); },
        Value(colour)));
    columns.push_back(tk::tbcolumn(
        text::_p("Wartos`c`;BRUTTO"),
        [tp] {
            // Gross is net plus tax, computed on display: 100.00 and 23.00 show as 123.00.
            return Value(db::field_num(*tp, "wartosc") + db::field_num(*tp, "kw_podatku"), 14, 2);
        },
        Value(colour)));
    if (lRodzDok)
        columns.push_back(tk::tbcolumn(
            "Rodzaj;dokumentu",
            [tp] {
                const double w = db::field_num(*tp, "wtorny");
                // Padded to nine characters, the length of "Pierwotny", so the column keeps its
                // width when the role is blank.
                return Value(padr(w == 1 ? text::_p("Wto`rny") : w == 2 ? "Pierwotny" : "", 9));
            },
            Value(colour)));
    auto b = tk::tbrowsedb(3, 2, lWz ? rows - 8 : rows - 5, cols - 3);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    // row_color1 returns positions in this list, counted from 1: a closed document gives 7, which
    // is entry 19, the one the legend shows for it. Changing the order or length here means
    // changing row_color1 and both legends too.
    b->colour_spec = term::set_colours(35, {1, 3, 7, 13, 15, 17, 19});
    for (auto& c : columns) b->add_column(c);
    const std::string kind = dokument;
    // The movement routines take no area, so the work table is selected around each call and the
    // previous area comes back afterwards. The table pointer is captured by value, which lets the
    // blocks below keep their own copies of this helper.
    auto in_table = [t](auto fn) {
        db::AreaGuard g(t->number());
        return fn();
    };
    b->go_bottom_block = expr::make_block([=](std::span<Value>) {
        in_table([&] {
            tk::na_dol(kind);
            return 0;
        });
        return Value();
    });
    b->go_top_block = expr::make_block([=](std::span<Value>) {
        in_table([&] {
            tk::na_gore(kind);
            return 0;
        });
        return Value();
    });
    // The browse asks to move by a number of rows and relies on the returned count of rows really
    // moved to notice the first and last row. Without an argument the request is one row down.
    b->skip_block = expr::make_block([=](std::span<Value> a) {
        const long want = a.empty() ? 1 : static_cast<long>(a[0].as_num());
        return Value(static_cast<double>(in_table([&] { return tk::do_rekordu(want, kind); })));
    });
    std::string szukanie;
    tk::daj_wzorzec(Value(szukanie), Value("Wg symbolu dokumentu i daty"));

    // The key loop.
    bool chosen = false;
    // Runs an action with NAGLOWEK standing on the highlighted document and selected, then returns
    // to the record it was on. The work table holds the header's record number in "nr_rek", so no
    // search is needed.
    auto on_header = [&](auto fn) {
        const uint32_t old_rek = n->recno();
        n->go_to(static_cast<uint32_t>(db::field_num(*t, "nr_rek")));
        db::AreaGuard g(n->number());
        fn();
        n->go_to(old_rek);
    };
    // Record numbers start at 1, so 0 differs from any row and the partner panel is painted on the
    // first pass.
    uint32_t nWhichRecno = 0;
    for (;;) {
        // The panel is refreshed once the list has settled and just when the row has changed, not
        // after every key.
        if (tk::dbstabilize(*b) && t->recno() != nWhichRecno) {
            nWhichRecno = t->recno();
            if (lWz) dajwtorpier();
        }
        const int key = term::e_inkey(0);
        if (tk::ifdelfresh(*b)) continue;
        // General browse keys are offered to the toolkit first; a key it handles does not reach
        // the branches below.
        if (tk::obs_obiekt(key, *b)) continue;
        if (key == term::K_ESC) break;
        // The chain legend is tested before the primary-document one, the same precedence
        // row_color1 uses, so the legend matches the colours on screen.
        if (key == term::K_CTRL_K && colours && chain_mode) {
            tk::legenda(legend({{13, "Pocza`tek cia`gu faktur zaliczkowych"},
                                {15, "Dokument aktualizuja`cy stany magazynowe"},
                                {17, "Dokument pierwszy i aktualizuja`cy stany"},
                                {1, "Pozostal`e dokumenty zaliczkowe"}}));
        } else if (key == term::K_CTRL_K && colours && primary_mode) {
            tk::legenda(legend({{19, "Dokumenty zamknie`te"},
                                {13, "Dokumenty wto`rne"},
                                {15, "Dokumenty pierwotne"},
                                {17, "Dokumenty wto`rne i pierwotne"},
                                {1, "Ddokumenty nie wykorzystane"}}));
        } else if (key == term::K_ENTER && !czy_ins) {
            // on_header is not used here because an accepted choice must leave NAGLOWEK on the
            // chosen document. The old record is kept for the case where the correction check
            // refuses it.
            const uint32_t old_rek = n->recno();
            n->go_to(static_cast<uint32_t>(db::field_num(*t, "nr_rek")));
            bool ok = true;
            if (czy_kor) {
                db::AreaGuard g(n->number());
                // The check runs with the header area selected and may change byl_kom_kor, which
                // CarryBack then hands to a caller that passed it by reference.
                ok = spr_dok_kor(Value(true), p[10]);
            }
            if (!ok) {
                n->go_to(old_rek);
                continue;
            }
            // Both results are assigned just when the variable already exists, so a caller that
            // did not declare one gets no new variable.
            if (memvar::find("_nr_dow"))
                memvar::assign("_nr_dow", db::field_value(*t, "nr_dowodu"));
            if (memvar::find("s_odn")) memvar::assign("s_odn", db::field_value(*t, "odnosnik"));
            chosen = true;
            break;
        } else if (key == term::K_ENTER) {
            // An empty marking cannot be confirmed; the user stays in the list and can leave it
            // with Esc.
            if (memvar::text("s_odn").empty()) {
                tk::kom3(Value("Nie zaznaczono x`adnego dokumentu !"), 0, 0, 3);
                continue;
            }
            chosen = true;
            break;
        } else if (key == term::K_INS && czy_ins) {
            const std::string odn = field(*t, "odnosnik");
            std::string s = memvar::text("s_odn");
            const int at = platform::at("!" + odn, s);
            if (at > 0) {
                // A mark is "!" and a six-character reference. With "!000012!000034" and reference
                // 000034 the position found is 8, so seven characters go from offset 7 and
                // "!000012" remains.
                s.erase(static_cast<size_t>(at - 1), 7);
            } else {
                bool mozna = true;
                // At the default of 1 no question is asked about partners. At 2 a document that is
                // already primary needs a confirmation, above 2 it is refused; a secondary one
                // needs a confirmation at any value above 1.
                const double blok = memvar::num("sp_blok_wt", 1);
                const double wtorny = db::field_num(*t, "wtorny");
                const std::string partner = padr(field(*t, "opis"), 40);
                if (lWz && blok > 1 && wtorny == 2) {
                    const Value l = lines(
                        {"Wybrany dokument jest jux` pierwotnym dla dokumentu:", partner + " !"});
                    if (blok == 2) {
                        mozna = tk::decyzja(false, Value("Czy mimo to chcesz go ux`yc` ponownie?"),
                                            0, 0, l);
                    } else {
                        tk::kom3(l, 0, 0, 4);
                        mozna = false;
                    }
                } else if (lWz && blok > 1 && wtorny == 1) {
                    mozna = tk::decyzja(
                        false, Value("Czy mimo to chcesz go skopiowac`?"), 0, 0,
                        lines({"Wybrany dokument jest wto`rnym dla dokumentu:", partner + "."}));
                }
                if (mozna && lWz) {
                    Value ile(0);
                    std::string pierw;
                    // dajodnpierw gets no reference here and works from the current header, so the
                    // call goes through on_header. It returns the chain's first reference and puts
                    // the chain's length in "ile": 4 still passes, 5 is refused, and an empty
                    // reference refuses without a message.
                    on_header([&] { pierw = sales::dajodnpierw(Value(), nullptr, nullptr, &ile); });
                    if (pierw.empty()) {
                        mozna = false;
                    } else if (ile.as_num() >= 5) {
                        tk::kom3(lines({"W cia`gu dokumento`w pierwotnych i wto`rnych",
                                        "mox`na utworzyc` tylko 5 dokumento`w!"}),
                                 0, 0, 3);
                        mozna = false;
                    }
                }
                // Tested before adding, so the hundredth mark, which brings the string from 693 to
                // 700 characters, still fits and the next one is refused.
                if (mozna && s.size() >= kMarksLimit) {
                    tk::kom3(Value("Dalsze oznaczenie nie jest mox`liwe !"), 0, 0, 3);
                    mozna = false;
                }
                if (mozna) s += "!" + odn;
            }
            // Runs after a refusal too, when the string is unchanged. The pushed Down key then
            // moves to the next row, so repeated Ins goes through consecutive documents.
            memvar::assign("s_odn", Value(s));
            b->refresh_current();
            term::push_key(term::K_DOWN);
        } else if (key == term::K_F8 && czy_ins) {
            memvar::assign("s_odn", Value(""));
            // Any visible row may have lost its mark, so the whole list is repainted, unlike after
            // Ins.
            b->refresh_all();
        } else if (key == term::K_CTRL_F5) {
            on_header([] { pokaz_pierwotne(); });
        } else if (key == term::K_ALT_F5) {
            on_header([] { pok_pierw_wtor(); });
        } else if (key == term::K_ALT_F11 && czyZalCiag > 0) {
            const std::string odn = field(*t, "odnosnik");
            Value extra = Value::array();
            double value = 0;
            on_header([&] {
                // The chain's value is calculated first because the window that lists the chain is
                // given it as an argument.
                value = sales::daj_wart_ciagu(field(*n, "odnosnik"));
                sales::pok_ciag_zal(odn, extra, value);
            });
            db::areas().select_area(t->number());
        } else if (key == term::K_CTRL_N) {
            on_header([] { documents::above::pok_duplikat(Value()); });
        } else if (key == term::K_RIGHT) {
            tk::wprawo(*b);
        } else if (key == term::K_LEFT) {
            tk::wlewo(*b);
        } else if (key == term::K_END) {
            tk::dokonca(*b);
        } else if (key == term::K_HOME) {
            tk::dopoczatku(*b);
        } else if ((key >= 32 && key <= 255) || key == term::K_BS || key == term::K_F10) {
            // Backspace on an empty pattern changes nothing, and F10 clears the pattern. Codes up
            // to 255 are accepted so that national letters can be typed.
            if (key == term::K_BS) {
                if (!szukanie.empty()) szukanie.pop_back();
            } else if (key == term::K_F10) {
                szukanie.clear();
            } else {
                szukanie += static_cast<char>(key);
            }
            // From the first row the document found keeps its row while the documents after
            // it fill the window; nearer the end it goes down, the documents before it above.
            b->go_top();
            tk::dbstabilize(*b);
            {
                db::AreaGuard g(t->number());
                // A pattern that matches nothing, or a seek that runs past the last row, puts the
                // list on its first row, so the browse never starts from end of file.
                if (!t->seek(Value(szukanie), true) || t->eof()) t->go_top();
            }
            tk::daj_wzorzec(Value(szukanie), Value("Wg symbolu dokumentu i daty"));
            tk::after(*b);
        }
    }

    term::k_set_zestaw(kept_colours);
    outer.close();
    // The record number is noted before finish_table changes the order of NAGLOWEK, and the header
    // is positioned on it again afterwards. This is done just for a confirmed single choice.
    const uint32_t chosen_rec = n->recno();
    finish_table();
    if (chosen && !czy_ins) n->go_to(chosen_rec);
    tk::reststatline(saved_help);
    back_to_caller();
    // Undoes every mark set, removed or zeroed in this session. It applies to the marking mode
    // alone, since "filterek" was not filled from s_odn otherwise.
    if (!chosen && czy_ins) memvar::assign("s_odn", Value(filterek));
    return chosen;
}

namespace {

// Constructing this object at program start makes the picker callable as SPR_NR from expressions;
// the argument list is passed on whole, so by-reference arguments keep working.
const expr::Registrar reg_spr_nr("SPR_NR", [](expr::Args& a) { return Value(spr_nr(a)); });

}  // namespace
}  // namespace print

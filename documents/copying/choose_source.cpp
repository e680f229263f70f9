// SWITCH: the choice of one stored document whose items are copied into the document under
// edit. The operator picks a qualifying kind (offers, sales orders, purchase documents, purchase
// orders or internal receipts, as the caller's mode says), a period and, where the mode allows
// it, all customers or only the edited document's one, then one document of the list. Nothing
// is written; the tables are given back as they were found.
//
// The candidates of a period are gathered into a list in memory (the kind's headers of the
// period, for one customer those that pass the mode's status filter), shown as a pick list.
#include <optional>
#include <string>
#include <vector>

#include "documents/documents.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace documents {

namespace {

struct ModeInfo {
    const char* kier;
    const char* magazyn;
    const char* menu_word;
    const char* list_word;
    const char* empty_end;
};

const ModeInfo kModes[] = {
    {"s", "6", "oferty", "oferty", "ofert !"},
    {"s", "7", "zamo`wienia", "zamo`wienia", "zamo`wien` !"},
    {"z", "3", "zakupu", "zakupu", "zakupo`w !"},
    {"z", "7", "zamo`wienia", "zamo`wienia", "zamo`wien` !"},
    {"z", "1", "przyje`cia wewn.", "zakupu", "przyje`cia wewne`trznego !"},
};

struct Candidate {
    std::string odnosnik, dokument, nr_dowodu, kontrahent;
    Date data;
};

void say(const std::vector<std::string>& lines, int seconds = 3) {
    Value v = Value::array();
    for (const std::string& l : lines) v.arr().push_back(Value(l));
    tk::kom3(lines.size() == 1 ? v.at(1) : v, 0, 0, seconds);
}

void no_kind(int mode) {
    const std::string first = "Brak dokumento`w o kierunku operacji \"zakup\"";
    if (mode == 3)
        say({first, "i znaczeniu w magazynie \"obro`t zewne`trzny\" !"});
    else if (mode == 5)
        say({first, "i znaczeniu w magazynie \"obro`t wne`trzny\" !"});
    else
        say({std::string("Brak dokumento`w sprzedax`y o statusie \"") +
             (mode == 1 ? "oferta" : "zamo`wienie") + "\" !"});
}

// The period form; false when left with Esc.
bool period(int mode, bool scope_editable, int& scope, Date& from, Date& to) {
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard window(tk::_rozwin(-2, 9, 20, 15, 52, "Wybierz okres", Value(38)));
    Value lens = Value::array({Value(1), Value(1), Value(1)});
    term::put_text(12, 22, tk::_len("Data pocza`tkowa:", 1, lens), term::standard_attr());
    term::put_text(13, 22, tk::_len("Data kon`cowa   :", 2, lens), term::standard_attr());
    if (scope_editable) {
        term::put_text(14, 22, tk::_len("Kontrahent     :", 3, lens), term::standard_attr());
    } else if (mode != 5) {
        const std::string label = text::_p("Kontrahent     :");
        term::put_text(14, 22, label, term::standard_attr());
        term::put_text(14, 22 + static_cast<int>(label.size()),
                       scope == 1 ? "   Wszyscy " : "   Wybrany ", term::enhanced_attr());
    }
    const std::string arrows = std::string(1, char(24)) + char(25);
    tk::StatlineGuard help(scope_editable
                               ? arrows + "-Wybo`r pozycji,F2-Lista," + char(26) + char(27) +
                                     "SPACE-Zmiana wartos`ci pola,Esc/Ctrl_W-Koniec"
                               : arrows + "-Wybo`r pozycji,Esc/Ctrl_W-Koniec");
    const int fields = scope_editable ? 3 : 2;
    Value d1(from), d2(to), sc(static_cast<double>(scope));
    int field = 1;
    do {
        const int col = 22 + static_cast<int>(lens.at(static_cast<size_t>(field)).as_num(1));
        if (field == 1)
            tk::read_par(12, col, d1, Value("@D"));
        else if (field == 2)
            tk::read_par(13, col, d2, Value("@D"));
        else
            tk::wybor_op(14, col, sc, Value::array({Value(" Wszyscy "), Value(" Wybrany ")}));
    } while (!tk::inc_opcje(field, fields, 3));
    from = d1.date();
    to = d2.date();
    scope = static_cast<int>(sc.as_num(2));
    return term::lastkey() != 27;
}

std::vector<Candidate> candidates(int mode, const std::string& kind, int scope,
                                  const std::string& kontrahent, Date from, Date to) {
    std::vector<Candidate> out;
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return out;
    tk::WindowGuard note(tk::kom4(Value("wyszukiwanie danych ...")));
    n->set_order(1);
    const std::string prefix = suite::branch_key() + kind;
    for (n->seek(Value(prefix + dtos(from)), true); !n->eof(); n->skip(1)) {
        if (db::field_text(*n, "przeds") + db::field_text(*n, "zaklad") +
                db::field_text(*n, "dokument") !=
            prefix)
            break;
        const Date d = db::field_value(*n, "data_dok").date();
        if (d > to) break;
        if (scope == 2) {
            if (db::field_text(*n, "kontrahent") != kontrahent) continue;
            const double status = db::field_num(*n, "status");
            if (mode == 4 ? status != 5 : mode != 1 && status != 2) continue;
        }
        out.push_back({db::field_text(*n, "odnosnik"), db::field_text(*n, "dokument"),
                       db::field_text(*n, "nr_dowodu"), db::field_text(*n, "kontrahent"), d});
    }
    return out;
}

std::string customer_columns(const std::string& kontrahent) {
    db::WorkArea* k = db::areas().find("kontrahe");
    if (!k) return "";
    if (!k->seek(Value(suite::przeds() + kontrahent))) return padr("", 10 + 3 + 40);
    return padr(db::field_text(*k, "skrot"), 10) + " \xB3 " +
           padr(db::field_text(*k, "nazwa").substr(0, 40), 40);
}

}  // namespace

bool switch_(const Value& kontrahent, Value& odnosnik, Value& dokument, Value& nr_dowodu,
             int status, const std::string& s_doki) {
    if (status < 1 || status > 5) return false;
    const ModeInfo& m = kModes[status - 1];
    const bool sale = status <= 2;
    const double faktura = sale ? memvar::num("_faktura") : 0;
    const bool parag = sale && memvar::log("czy_parag");
    const double zam2par = memvar::num("sp_zam2par");
    if (status == 2 && ((parag && zam2par == 0) || (!parag && faktura != 1))) return false;

    db::WorkArea* n = db::areas().find("naglowek");
    db::WorkArea* d = db::areas().find("dokument");
    if (!n || !d) return false;
    db::AreaGuard selected(db::areas().current_area());
    db::KeepArea keep_n(n, db::KeepArea::kOrderRecord);
    db::KeepArea keep_d(d, db::KeepArea::kOrderRecord);
    db::WorkArea* k = db::areas().find("kontrahe");
    std::optional<db::KeepArea> keep_k;
    if (k) {
        keep_k.emplace(k, db::KeepArea::kOrderRecord);
        k->set_order(1);
    }
    odnosnik = Value(std::string(6, ' '));
    dokument = Value(std::string(3, ' '));
    nr_dowodu = Value(std::string(50, ' '));
    Date from = bom(today()), to = eom(today());

    // The qualifying kinds.
    std::vector<std::string> rows, kinds;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        d->set_order(2);
        const std::string key = suite::branch_key() + m.kier;
        for (d->seek(Value(key)); !d->eof(); d->skip(1)) {
            if (db::field_text(*d, "przeds") + db::field_text(*d, "zaklad") +
                    db::field_text(*d, "oper_kier") !=
                key)
                break;
            if (db::field_text(*d, "magazyn").substr(0, 1) != m.magazyn) continue;
            const std::string kind = db::field_text(*d, "dokument");
            kinds.push_back(kind);
            rows.push_back(" " + kind + " \xB3 " +
                           padr(text::_p(db::field_text(*d, "nazwa_dok")),
                                db::field_text(*d, "nazwa_dok").size()) +
                           " ");
        }
    }
    if (kinds.empty()) {
        no_kind(status);
        return false;
    }
    // The customer scope: 1 all, 2 the edited document's customer.
    const bool editable = status == 1 && faktura == 1;
    int scope = 2;
    int line = 1;
    const std::string cust = kontrahent.is_char() ? kontrahent.str() : std::string();
    for (;;) {
        tk::MenuOptions mo;
        mo.current = line;
        mo.title = text::_p(std::string("Wybierz dok. ") + m.menu_word);
        line = tk::menu(rows, mo);
        if (line == 0) return false;
        const std::string kind = kinds[static_cast<size_t>(line - 1)];
        if (!editable) {
            if (status == 1)
                scope = zam2par == 1 ? 2 : 1;
            else if (status == 2)
                scope = parag ? (zam2par == 1 ? 2 : 1) : 2;
            else if (status == 4)
                scope = 2;
            else
                scope = 1;
        }
        if (!period(status, editable, scope, from, to)) continue;
        if (from > to) {
            tk::kom3(Value("Data pocza`tkowa jest wie`ksza nix` kon`cowa !"), 0, 0, 3);
            continue;
        }
        const std::vector<Candidate> list = candidates(status, kind, scope, cust, from, to);
        if (list.empty()) {
            tk::kom3(Value(std::string("W zadanym okresie brak dokumento`w ") + m.empty_end), 0, 0,
                     3);
            continue;
        }
        const bool marks = status == 2 || status == 4;
        std::vector<std::string> lines;
        for (const Candidate& c : list) {
            const bool copied = s_doki.find("?" + c.odnosnik) != std::string::npos;
            lines.push_back(padr(c.dokument, 6) + " \xB3 " + padr(alltrim(c.nr_dowodu), 20) +
                            " \xB3 " + dtoc(c.data) +
                            (marks ? std::string(" \xB3 ") + (copied ? "Skopiowany" : "          ")
                                   : std::string()) +
                            " \xB3 " + customer_columns(c.kontrahent));
        }
        tk::StatlineGuard help(
            text::_p("F4/Enter-Wybo`r,F2-Zamo`wienia dokumentu,Esc/Ctrl_W-Koniec"));
        int pick = 1;
        for (;;) {
            tk::MenuOptions lo;
            lo.top = 2;
            lo.left = 1;
            lo.current = pick;
            lo.title = text::_p(std::string("Wybierz dokument ") + m.list_word + " - " + kind);
            lo.extra_keys = {term::K_F4, term::K_F2};
            pick = tk::menu(lines, lo);
            if (pick > 0 && term::lastkey() == term::K_F2) {
                pok_zam_d(list[static_cast<size_t>(pick - 1)].odnosnik);
                continue;
            }
            if (pick == 0) {
                if (memvar::num("p_query") > 1 &&
                    tk::decyzja(false, Value("Czy kontynuowac` wybo`r ?"))) {
                    pick = 1;
                    continue;
                }
                break;
            }
            if (memvar::num("p_query") > 1 && !tk::decyzja(true, Value("Czy dokonac` wyboru ?")))
                continue;
            const Candidate& c = list[static_cast<size_t>(pick - 1)];
            if (marks && s_doki.find("?" + c.odnosnik) != std::string::npos) {
                tk::kom3(Value("Dokument \"" + c.dokument + " " + padr(c.nr_dowodu, 50) +
                               "\" byl` jux` wybrany !"),
                         0, 0, 3);
                continue;
            }
            odnosnik = Value(c.odnosnik);
            dokument = Value(c.dokument);
            nr_dowodu = Value(c.nr_dowodu);
            return true;
        }
    }
}

}  // namespace documents

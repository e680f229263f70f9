// SWITCH: the choice of one stored document whose items are copied into the document under
// edit. The operator picks a qualifying kind (offers, sales orders, purchase documents, purchase
// orders or internal receipts, as the caller's mode says), a period and, where the mode allows
// it, all customers or only the edited document's one, then one document of the list. Nothing
// is written; the tables are given back as they were found.
//
// The candidates of a period are copied into this process's work table TMP_SWITCH (the kind's
// headers of the period, for one customer those that pass the mode's status filter), ordered by
// date and number and browsed with the typed search on them and the line search of Ctrl+F3; the
// work table is removed whenever its list closes.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "documents/documents.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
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

// The work table's tag: the kind is one in a list, and so is the customer of a one-customer
// list, so its documents stand by date and number.
constexpr const char* kTmpKey =
    "tmp_switch->przeds + tmp_switch->zaklad + dtos( tmp_switch->data_dok ) + "
    "tmp_switch->nr_dowodu";

// TMP_SWITCH of this process for the time of one list: closed and removed on every way out.
class WorkTable {
  public:
    WorkTable() : name_(db::przeds_path() + "/" + fs::nazwa_procesu() + "w") {}
    ~WorkTable() {
        if (db::_test_open("tmp_switch")) db::_close_only("tmp_switch");
        for (const char* ext : {".dbf", ".cdx"}) fs::ferase(name_ + ext);
    }
    WorkTable(const WorkTable&) = delete;
    WorkTable& operator=(const WorkTable&) = delete;
    // ZR_TMP: the table made, opened exclusively under tmp_switch with its tag current and
    // selected; nullptr when it could not be (the work area of the call selected again).
    db::WorkArea* make();

  private:
    std::string name_;
};

db::WorkArea* WorkTable::make() {
    db::AreaGuard selected(db::areas().current_area());
    auto field = [](const char* n, const char* type, int width) {
        return Value::array({Value(n), Value(type), Value(width), Value(0)});
    };
    for (const char* ext : {".dbf", ".cdx"}) fs::ferase(name_ + ext);
    if (!db::create_dbf(name_, "tmp_switch",
                        Value::array({field("PRZEDS", "C", 4), field("ZAKLAD", "C", 1),
                                      field("DOKUMENT", "C", 3), field("NR_DOWODU", "C", 50),
                                      field("DATA_DOK", "D", 8), field("ODNOSNIK", "C", 6),
                                      field("KONTRAHENT", "C", 6)}))) {
        tk::kom3(
            Value::array({Value("Bl`a`d otwarcia bazy tymczasowej tworzonej dla zapamie`tania"),
                          Value("listy mox`liwych do skopiowania dokumento`w."),
                          Value("Biex`a`ca operacja nie jest mox`liwa !")}),
            0, 0, 10);
        return nullptr;
    }
    db::WorkArea* t = db::areas().find("tmp_switch");
    try {
        db::ord_create(*t, "", {"jeden", kTmpKey, "!DELETED()"});
        t->set_order(1);
    } catch (const RuntimeError&) {
        db::_close_only("tmp_switch");
        return nullptr;
    }
    return t;
}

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

// ZROB_DOKI for either scope: the kind's headers of the period (of one customer, those that pass
// the mode's status filter) copied into the work table; the number copied.
// The candidates of the period into the work table; their number. `unadmitted` counts the
// customer's orders of the period left out because they are not admitted to realisation.
int fill(db::WorkArea& t, int mode, const std::string& kind, int scope,
         const std::string& kontrahent, Date from, Date to, int* unadmitted = nullptr) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return 0;
    tk::WindowGuard note(tk::kom4(Value("wyszukiwanie danych ...")));
    n->set_order(1);
    const std::string prefix = suite::branch_key() + kind;
    int count = 0;
    for (n->seek(Value(prefix + dtos(from)), true); !n->eof(); n->skip(1)) {
        if (db::field_text(*n, "przeds") + db::field_text(*n, "zaklad") +
                db::field_text(*n, "dokument") !=
            prefix)
            break;
        if (db::field_value(*n, "data_dok").date() > to) break;
        if (scope == 2) {
            if (db::field_text(*n, "kontrahent") != kontrahent) continue;
            const double status = db::field_num(*n, "status");
            if (mode == 4 ? status != 5 : mode != 1 && status != 2) {
                if (unadmitted && mode == 2 && status == 1) ++*unadmitted;
                continue;
            }
        }
        t.append_blank();
        for (const char* f :
             {"przeds", "zaklad", "dokument", "nr_dowodu", "data_dok", "odnosnik", "kontrahent"})
            db::put_field(t, f, db::field_value(*n, f));
        t.table().flush_record();
        ++count;
    }
    return count;
}

// The customer of the work table's current row in KONTRAHE (end of file when there is none).
db::WorkArea* row_customer(db::WorkArea& t) {
    db::WorkArea* k = db::areas().find("kontrahe");
    if (k) k->seek(Value(suite::przeds() + db::field_text(t, "kontrahent")));
    return k;
}

enum class Pick { none, chosen };

// The browse of the candidates; the chosen row's reference, kind and number on a pick.
Pick browse(db::WorkArea& t, int mode, const ModeInfo& m, const std::string& kind,
            const std::string& s_doki, Value& odnosnik, Value& dokument, Value& nr_dowodu) {
    const bool marks = mode == 2 || mode == 4;
    auto copied = [&] {
        return s_doki.find("?" + db::field_text(t, "odnosnik")) != std::string::npos;
    };
    db::areas().select_area(t.number());
    tk::ColourSetGuard colours{Value(35)};
    auto b = tk::tbrowsedb(3, 2, 20, 77);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    auto column = [&](const char* heading, std::function<Value()> fn) {
        b->add_column(tk::tbcolumnnew(text::_p(heading),
                                      term::make_block([fn](std::span<Value>) { return fn(); })));
    };
    column("Symbol", [&] { return db::field_value(t, "dokument"); });
    column("Nr dok.", [&] { return db::field_value(t, "nr_dowodu"); });
    column("Data", [&] { return db::field_value(t, "data_dok"); });
    if (marks) column("Realizacja", [&] { return Value(copied() ? "Skopiowany" : "          "); });
    column("Skro`t", [&] {
        db::WorkArea* k = row_customer(t);
        return Value(k && !k->eof() ? db::field_text(*k, "skrot")
                                    : std::string(k ? db::field_width(*k, "skrot") : 10, ' '));
    });
    column("Nazwa kontrahenta", [&] {
        db::WorkArea* k = row_customer(t);
        return Value(padr(k && !k->eof() ? db::field_text(*k, "nazwa").substr(0, 40) : "", 40));
    });
    tk::WindowGuard outer(tk::_rozwin(
        2, 0, 0, 22, 79, text::_p(std::string("Wybierz dokument ") + m.list_word + " - " + kind),
        Value(32)));
    tk::WindowGuard inner(tk::_rozwin(1, 2, 1, 21, 78, {}, Value(35)));
    tk::StatlineGuard help(text::_p("F4/Enter-Wybo`r,F2-Zamo`wienia dokumentu,Esc/Ctrl_W-Koniec"));
    const std::string prefix = suite::branch_key();
    t.go_top();
    std::string pattern;
    uint32_t drawn = 0;
    const bool ask = memvar::num("p_query") > 1;
    for (;;) {
        if (tk::stabilize_redrawn(*b, t, drawn))
            tk::daj_wzorzec(Value(pattern), Value("Wg daty i nr dokumentu"));
        const int key = term::e_inkey(0);
        if (tk::ifdelfresh(*b) || tk::obs_obiekt(key, *b)) continue;
        db::areas().select_area(t.number());
        if (tk::pan_key(*b, key)) continue;
        if (key == term::K_ESC || key == term::K_CTRL_W || tk::k_close(key)) {
            if (ask && tk::decyzja(false, Value("Czy kontynuowac` wybo`r ?"))) continue;
            break;
        }
        if (key == term::K_ENTER || key == term::K_F4) {
            if (ask && !tk::decyzja(true, Value("Czy dokonac` wyboru ?"))) continue;
            if (marks && copied()) {
                tk::kom3(Value("Dokument \"" + db::field_text(t, "dokument") + " " +
                               padr(db::field_text(t, "nr_dowodu"), 50) + "\" byl` jux` wybrany !"),
                         0, 0, 3);
                continue;
            }
            odnosnik = Value(db::field_text(t, "odnosnik"));
            dokument = Value(db::field_text(t, "dokument"));
            nr_dowodu = Value(db::field_text(t, "nr_dowodu"));
            tk::daj_wzorzec(Value(), Value(""));
            return Pick::chosen;
        }
        if (key == term::K_F2) {
            pok_zam_d(db::field_text(t, "odnosnik"));
        } else if (key == term::K_CTRL_F3) {
            auto field = [&t](const char* f, bool as_date) {
                return term::make_block([&t, f, as_date](std::span<Value>) {
                    return as_date ? Value(dtoc(db::field_value(t, f).date()))
                                   : db::field_value(t, f);
                });
            };
            const Value blocks = Value::array(
                {field("dokument", false), field("nr_dowodu", false), field("data_dok", true)});
            const Value headings = Value::array(
                {Value(" Symbol dokumentu "), Value(" Nr dokumentu "), Value(" Data dokumentu ")});
            if (tk::szuk_lin(blocks, headings, prefix)) b->refresh_all();
        } else if (tk::pattern_key(pattern, key)) {
            // The pattern is the date as year, month and day digits followed by the number.
            b->go_top();
            b->force_stable();
            if (!t.seek(Value(prefix + pattern), true)) {
                if (t.eof()) t.go_bottom();
            }
            b->refresh_all();
        }
    }
    tk::daj_wzorzec(Value(), Value(""));
    return Pick::none;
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
        // The dates are checked however the form was left.
        const bool confirmed = period(status, editable, scope, from, to);
        if (from > to) {
            tk::kom3(Value("Data pocza`tkowa jest wie`ksza nix` kon`cowa !"), 0, 0, 3);
            continue;
        }
        if (!confirmed) continue;
        WorkTable work;
        db::WorkArea* t = work.make();
        if (!t) continue;
        int unadmitted = 0;
        if (fill(*t, status, kind, scope, cust, from, to, &unadmitted) == 0) {
            if (unadmitted > 0)
                // The customer's orders are there but not admitted (over its credit limit):
                // said so, with where they are admitted, not as if there were none.
                tk::kom3(
                    Value::array({Value("W zadanym okresie brak zamo`wien` dopuszczonych do "
                                        "realizacji !"),
                                  Value("Zamo`wienia kontrahenta niedopuszczone do realizacji: " +
                                        std::to_string(unadmitted)),
                                  Value("(dopuszczenie: F2 w rejestrze zamo`wien` odbiorco`w)")}),
                    0, 0, 3);
            else
                tk::kom3(Value(std::string("W zadanym okresie brak dokumento`w ") + m.empty_end), 0,
                         0, 3);
            continue;
        }
        if (browse(*t, status, m, kind, s_doki, odnosnik, dokument, nr_dowodu) == Pick::chosen)
            return true;
    }
}

}  // namespace documents

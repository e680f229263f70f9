// The list of customers a device carries (SET_KONT of its warehouse folder): a browse by name or
// by short name with the current customer's details under it, customers added one by one from
// the register or in bulk, deleted one or all, and verified against the register (each row
// copied again, a customer gone from the register dropped, the count set against the device's
// limit).
//
// The list holds the device's register record by its semaphore and SET_KONT opened exclusively
// from its opening to its end; both are given back, with the caller's screen, colours, cursor
// and key-help line, on every way out.
#include <functional>
#include <span>
#include <string>

#include "devices/vansales/device_screen.h"
#include "devices/vansales/vansales.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace devices::vansales {
namespace {

constexpr int kCtrlIns = 402;
constexpr int kCtrlDel = 403;

const char* const kListHelp =
    "Ctrl+F1-Informacja,Ins-Dodanie kotrahenta,Del-Usunie`cie kontrahenta,"
    "Ctrl+Ins-Zbiorcze dodawanie kontrahento`w,Ctrl+Del-Usuwanie wszystkich kontrahento`w,"
    "F2-Weryfikacja,Ctrl+W/Esc-Wyjs`cie";

db::WorkArea& list_area(const char* alias) {
    return *db::areas().find(alias);
}

// The row of a register customer (SET_KONT order 3), found or appended; false when the append
// was refused.
bool row_of_customer(db::WorkArea& s, const std::string& kontrahent, bool& found) {
    db::AreaGuard g(s.number());
    db::KeepArea keep(&s, db::KeepArea::kOrder);
    s.set_order(3);
    found = s.seek(Value(padl(kontrahent, 8)));
    if (found) return true;
    return db::_appe_blan();
}

const char* list_order_name(int order) {
    return order == 1 ? "Wg kontrahenta, miasta i adresu" : "Wg nazwy, miasta i adresu";
}

}  // namespace

bool dane_kontr(int www, bool lOpisy, bool lDane) {
    db::WorkArea& s = list_area("set_kont");
    tk::ColourSetGuard colours{Value(38)};
    const std::string norm = k_norm(Value(0), Value(38)), bold = k_bold(Value(0), Value(38));
    const auto at = [](int r, int c, const std::string& t, const std::string& colour) {
        devpos(r, c);
        devout(t, colour);
    };
    const auto shown = [&](const char* f, bool screen) {
        const std::string v = db::field_text(s, f);
        return screen ? text::_p(v) : v;
    };
    dispbegin();
    if (lOpisy) {
        at(www, 5, "Kontrahent:", norm);
        at(www + 1, 5, "Miasto:", norm);
        at(www + 1, 50, "Kod:", norm);
        at(www + 2, 5, "Adres:", norm);
        at(www + 3, 5, "NIP:", norm);
        at(www + 3, 27, "Regon:", norm);
        at(www + 4, 5, "Inne:", norm);
    }
    if (lDane) {
        at(www, 18, shown("nazwa1", true), bold);
        at(www + 1, 14, shown("miasto", true), bold);
        at(www + 1, 56, shown("kod_p", false), bold);
        at(www + 2, 13, shown("adres1", true), bold);
        at(www + 3, 11, shown("NIP", false), bold);
        at(www + 3, 35, shown("regon", false), bold);
        at(www + 4, 12, shown("inne", true), bold);
    }
    dispend();
    return true;
}

bool dod_kontrg() {
    db::WorkArea& k = list_area("kontrahe");
    db::WorkArea& s = list_area("set_kont");
    bool found = false;
    // A customer already listed has its row refreshed from the register, as a new one is filled.
    if (!row_of_customer(s, db::field_text(k, "kontrahent"), found) || !set_k2kont()) {
        tk::kom3(Value::array({Value("Kontrahent: " + text::_p(db::field_text(k, "skrot"))),
                               Value("Bl`a`d przy wprowadzaniu danych !")}),
                 0, 0, 3);
        return false;
    }
    if (memvar::find("czy_zmiany")) memvar::assign("czy_zmiany", Value(true));
    return true;
}

bool dod_kontr() {
    db::WorkArea& s = list_area("set_kont");
    db::WorkArea& k = list_area("kontrahe");
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard window(tk::_rozwin(-2, 10, 20, 13, 60, "Wprowadz` kontrahenta", Value(38)));
    Value skrot(std::string(10, ' ')), kod(std::string(6, ' '));
    const uint32_t before = s.recno();
    uint32_t added = 0;
    bool result = false;
    tk::StatlineGuard help(
        "Ctrl+F1-Informacja,F2/F3/F4-Sl`ownik,"
        "Enter/Ctrl+W-Zatwierdzenie,Esc-Wyjs`cie bez zatwierdzenia");
    for (;;) {
        const std::string label = text::_p("Skro`t kontrahenta:");
        devpos(12, 24);
        devout(label);
        tk::GetList list{tk::Get::ref(12, 24 + static_cast<int>(label.size()) + 1, skrot, "skrot")};
        list[0]->valid([&](tk::Get&) { return suite::customers::f_kontrah(skrot, kod); });
        std::vector<Value> saved;
        const int picker_keys[] = {K_F2, K_F3, K_F4};
        const char* kinds[] = {"", "1", "2"};
        for (int i = 0; i < 3; ++i) {
            const std::string kind = kinds[i];
            saved.push_back(setkey(picker_keys[i], make_block([&, kind](std::span<Value>) {
                                       suite::customers::f1_kontrah();
                                       suite::customers::PickerOptions o;
                                       o.grupa = kind;
                                       if (suite::customers::f_kontrah(skrot, kod, o))
                                           if (tk::GetPtr g = tk::getactive()) g->update_buffer();
                                       return Value();
                                   })));
        }
        tk::myread(list);
        for (int i = 0; i < 3; ++i) setkey(picker_keys[i], saved[static_cast<size_t>(i)]);
        if (lastkey() == K_ESC) {
            if (tk::decyzja(false, Value("Chcesz zrezygnowac` z wprowadzenia kontrahenta ?")))
                break;
            continue;
        }
        db::AreaGuard g(k.number());
        db::SemaphoreHold held;
        if (!held) {
            tk::kom3(Value("Dane wybranego kontrahenta nie be`da` wprowadzone !"), 0, 0, 3);
            break;
        }
        bool found = false;
        if (row_of_customer(s, db::field_text(k, "kontrahent"), found)) {
            if (found)
                tk::kom3(Value::array({Value("Wybrany kontrahent jux` istnieje !"),
                                       Value("jego dane zostana` ods`wiex`one !")}),
                         0, 0, 3);
            set_k2kont();
            added = s.recno();
            result = true;
        }
        break;
    }
    s.go_to(added ? added : before);
    return result;
}

bool wer_kontr() {
    db::WorkArea& s = list_area("set_kont");
    db::WorkArea& k = list_area("kontrahe");
    double ile_ok = 0;
    {
        tk::WindowGuard note(tk::kom4(Value("weryfikacja danych kontrahento`w ...")));
        tk::ProgressBar bar;
        const double total = static_cast<double>(db::cmx_key_count(s));
        db::KeepArea keep(&k, db::KeepArea::kOrderRecord);
        k.set_order(1);
        db::AreaGuard g(s.number());
        double done = 0;
        // The refresh rewrites the names the order is kept by, and a dropped row leaves it: the
        // rows are taken first, so that none is passed over or visited twice.
        for (uint32_t row : rows_in_order(s)) {
            bar.step(++done, total);
            s.go_to(row);
            wer_kontr1(ile_ok);
        }
        s.table().pack();
    }
    const double max_kontr = db::field_num(list_area("setslo"), "max_kontr");
    Value lines =
        Value::array({Value("Dozwolona ilos`c` kontrahento`w: " + alltrim(str(max_kontr, 10))),
                      Value("   Wprowadzona ilos`c` w bazie: " + alltrim(str(ile_ok, 10)))});
    if (ile_ok > max_kontr) {
        lines.arr().push_back(Value(""));
        lines.arr().push_back(Value("Przekroczona ilos`c` kontrahento`w dla urza`dzenia SET !"));
    }
    tk::kom3(lines, 0, 0, 4);
    return true;
}

bool set_kontrah() {
    db::WorkArea& s = list_area("set_kont");
    db::WorkArea& k = list_area("kontrahe");
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".SET"));
    scope.declare("kod", Value(1));
    scope.declare("T_glob", Value::array({suite::customers::kntstgen()}));
    scope.declare("nLicznik", Value(0));
    scope.declare("czy_zmiany", Value(false));
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    db::KeepArea keep_k(&k, db::KeepArea::kOrderRecord);
    s.set_order(3);
    Value blocks, defs, captions;
    suite::customers::przygkontr("", blocks, defs, captions);
    const auto block = [](std::function<Value()> fn) {
        return Value(make_block([fn = std::move(fn)](std::span<Value>) { return fn(); }));
    };
    const auto field = [&k](const char* name) { return db::field_text(k, name); };
    Array orders, columns;
    for (int o : {2, 3, 4, 8, 10}) orders.push_back(block([o] { return Value(o); }));
    columns.push_back(block([field] { return Value(field("skrot")); }));
    columns.push_back(block([field] { return Value(left(field("nazwa"), 30) + ".."); }));
    columns.push_back(block([field] {
        return Value(left(alltrim(field("miasto")) + ", " + field("ulica"), 24) + "..");
    }));
    columns.push_back(block([field] { return Value(suite::daj_nip(field("nip"))); }));
    columns.push_back(block([field] { return Value(field("numer")); }));
    const std::string przeds = suite::przeds();
    std::vector<Value> a(22);
    // The generator's window has one title line: the two lines of the list's title side by side.
    a[0] = Value("Wykaz kontrahento`w wszystkich  P: " + alltrim(memvar::text("p_nazwa_p")));
    a[2] = blocks;
    a[3] = defs;
    a[4] = captions;
    a[5] = Value::array(std::move(orders));
    a[6] = Value::array(
        {Value("Skro`tu"), Value("Nazwy"), Value("Adresu"), Value("NIP-u"), Value("Numeru")});
    a[7] = Value::array(std::move(columns));
    a[8] = Value::array({Value("Skro`t"), Value("Nazwa( nazwisko )"), Value("Adres"), Value("NIP"),
                         Value("Numer")});
    a[9] = block([przeds] { return Value(przeds); });
    a[10] = block([field, przeds] { return Value(field("przeds") == przeds); });
    // A customer that cannot be added answers "T" after its message.
    a[12] = block([] { return dod_kontrg() ? Value() : Value("T"); });
    a[13] = Value(true);
    a[14] = block([] {
        memvar::assign("nLicznik", Value(0));
        return Value(true);
    });
    a[15] = block([] { return Value(true); });
    a[16] = block([field] {
        const double n = memvar::num("nLicznik") + 1;
        memvar::assign("nLicznik", Value(n));
        return Value("Kontrahent: " + field("skrot") + " Licznik: " + str(n, 5));
    });
    {
        db::AreaGuard g(k.number());
        tk::gen(a);
    }
    return memvar::log("czy_zmiany");
}

bool showkontr() {
    DeviceScreen screen({"set_kont"});
    if (!screen.start([](const std::string& folder) {
            return db::_open_local(folder, "SET_KONT", "set_kont", "E");
        }))
        return false;
    const int rows = screen.rows(), cols = screen.cols();
    tk::ColourSetGuard colours{Value(35)};
    tk::StatlineGuard help(kListHelp);
    tk::WindowGuard outer(tk::_rozwin(-2, 0, 0, rows - 3, cols - 1,
                                      "Lista kontrahento`w przesyl`anych do SETa", Value(32)));
    const int bottom = rows - 12;
    tk::WindowGuard inner(tk::_rozwin(1, 2, 1, bottom + 1, cols - 2, "", Value(35)));
    tk::WindowGuard panel(tk::_rozwin(1, bottom + 2, 1, rows - 4, cols - 2, "", Value(38)));
    db::WorkArea& s = list_area("set_kont");
    db::areas().select_area(s.number());
    s.set_order(2);
    auto b = tk::tbrowsedb(3, 2, bottom, cols - 3);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    db::WorkArea* sp = &s;
    for (auto [heading, field, screen_form] : {std::tuple{"Kontrahent", "skrot", true},
                                               {"Nazwa", "nazwa1", true},
                                               {"Miasto", "miasto", true},
                                               {"Adres", "adres1", true},
                                               {"NIP", "NIP", false},
                                               {"Regon", "regon", false},
                                               {"Inne", "inne", false}}) {
        const std::string f = field;
        const bool conv = screen_form;
        b->add_column(tk::tbcolumnnew(heading, make_block([sp, f, conv](std::span<Value>) {
                                          const std::string v = db::field_text(*sp, f);
                                          return Value(conv ? text::_p(v) : v);
                                      })));
    }
    tk::hold_to_prefix(*b, "");
    b->set_col_pos(2);
    tk::na_gore("");
    dane_kontr(bottom + 3, true, false);
    std::string wwar;
    bool odswiez_dol = true, byl_kom = false;
    uint32_t nWhichRecno = 0, drawn = 0;
    const auto refresh = [&] {
        db::areas().select_area(s.number());
        tk::after(*b);
        odswiez_dol = true;
    };
    for (;;) {
        db::areas().select_area(s.number());
        const bool stable = tk::stabilize_redrawn(*b, s, drawn);
        if (stable) {
            if (s.recno() != nWhichRecno || odswiez_dol) {
                nWhichRecno = s.recno();
                dane_kontr(bottom + 3, false, true);
                odswiez_dol = false;
            }
            tk::daj_wzorzec(Value(wwar), Value(list_order_name(s.order_number())));
        }
        if (stable && s.eof() && !byl_kom) {
            tk::kom3(Value("Brak kontrahento`w dla SETa !"), 0, 0, 3);
            byl_kom = true;
            continue;
        }
        if (!stable) continue;
        const int key = e_inkey(0);
        if (tk::ifdelfresh(*b)) continue;
        if (tk::obs_obiekt(key, *b)) continue;
        db::areas().select_area(s.number());
        if (key == K_INS) {
            dod_kontr();
            refresh();
        } else if (key == K_DEL) {
            if (!s.eof() && (memvar::num("p_query") <= 1 ||
                             tk::decyzja(true, Value("Chcesz usuna`c` kontrahenta ?")))) {
                s.delete_record();
                s.table().flush_record();
                tk::do_rekordu(1, "");
                b->refresh_all();
                odswiez_dol = true;
            }
        } else if (key == kCtrlIns) {
            if (set_kontrah()) {
                tk::na_gore("");
                refresh();
            }
        } else if (key == kCtrlDel) {
            if (s.table().record_count() > 0 && !suite::blokada(3) &&
                tk::decyzja(false, Value("Chcesz usuna`c` wszystkich kontrahento`w ?"))) {
                s.table().zap();
                tk::na_gore("");
                b->refresh_all();
                odswiez_dol = true;
            }
        } else if (key == K_F2) {
            if (tk::decyzja(true, Value("Chcesz zweryfikowac` dane ?"))) {
                wer_kontr();
                refresh();
            }
        } else if (key == K_LEFT || key == K_RIGHT || key == K_HOME || key == K_END) {
            const int oldpos = b->col_pos();
            tk::pan_key(*b, key);
            const int now = b->col_pos();
            const uint32_t at = s.recno();
            if (now == 1 && oldpos != 1) {
                s.set_order(1);
                wwar.clear();
            } else if (now != 1 && oldpos == 1) {
                s.set_order(2);
                wwar.clear();
            }
            s.go_to(at);
            tk::after(*b);
        } else if (key == K_ESC || key == K_CTRL_W || tk::k_close(key)) {
            if (memvar::num("p_query") <= 1 ||
                !tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
                break;
        } else if (tk::pattern_key(wwar, key)) {
            tk::na_gore("");
            const bool soft = db::set_softseek(true);
            s.seek(Value(tk::order_prefix(wwar)));
            db::set_softseek(soft);
            tk::ustaw_eof(*b);  // past the last customer: on the last one, not empty
        }
    }
    return true;
}

}  // namespace devices::vansales

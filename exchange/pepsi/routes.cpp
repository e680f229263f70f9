// The delivery routes of one run of the route browser (the routes and their assignments in
// memory) and the branch's route file that keeps them between runs.
#include <algorithm>
#include <string>

#include "exchange/pepsi/routes.h"
#include "exchange/pepsi/routes_tables.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/fs/aryfile.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace exchange::pepsi {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace suite = platform::suite;
using routes_detail::area;

namespace {

std::string num_text(double n) {
    return platform::alltrim(platform::str(n, 16, 5));
}
std::string nr_text(int nr) {
    return platform::alltrim(platform::str(nr, 3, 0));
}

DokiTras::iterator find_assignment(DokiTras& t, const std::string& odn) {
    return std::find_if(t.begin(), t.end(), [&](const DokTrasy& d) { return d.odnosnik == odn; });
}

Trasy::iterator find_route(Trasy& t, int nr) {
    return std::find_if(t.begin(), t.end(), [nr](const Trasa& r) { return r.nr == nr; });
}

int query_level() {
    return static_cast<int>(platform::memvar::num("p_query", 1));
}

// The work note and the NAGLOWEK state of a save or a read, given back on every exit.
class FileWork {
  public:
    FileWork(const char* note, int order)
        : note_(tk::kom4(Value(note))), n_(&area("naglowek")), keep_(n_) {
        n_->set_order(order);
    }
    ~FileWork() { tk::zwin(note_); }
    db::WorkArea& n() { return *n_; }

  private:
    Value note_;
    db::WorkArea* n_;
    db::KeepArea keep_;
};

// The document entry of the route file: kind (3), blank, date YYYYMMDD, blank, number (50).
std::string document_entry(db::WorkArea& n) {
    return platform::padr(db::field_text(n, "dokument"), 3) + " " +
           platform::dtos(db::field_value(n, "data_dok").date()) + " " +
           platform::padr(db::field_text(n, "nr_dowodu"), 50);
}

}  // namespace

double ilnadok() {
    db::WorkArea& n = area("naglowek");
    db::WorkArea& p = area("pozycje");
    db::KeepArea keep(&p, db::KeepArea::kOrderRecord);
    p.set_order(1);
    const std::string odn = db::field_text(n, "odnosnik");
    double sum = 0;
    if (!p.seek(Value(suite::branch_key() + odn + "    1"))) return 0;
    for (; !p.eof(); p.skip(1)) {
        if (db::field_text(p, "odnosnik") != odn ||
            db::field_text(p, "zaklad") != suite::zaklad() ||
            db::field_text(p, "przeds") != suite::przeds())
            break;
        sum += db::field_value(p, "ilosc").num();
    }
    return sum;
}

Trasy& ile2trasy(Trasy& aTrasy, int nr, double ilosc) {
    if (auto r = find_route(aTrasy, nr); r != aTrasy.end()) {
        r->ilosc += ilosc;
    } else if (static_cast<int>(aTrasy.size()) < kMaxTras) {
        aTrasy.push_back({nr, ilosc});
        std::stable_sort(aTrasy.begin(), aTrasy.end(),
                         [](const Trasa& a, const Trasa& b) { return a.nr < b.nr; });
    } else {
        tk::kom3(Value::array({Value("Nie mox`na wprowadzic` naste`pnej trasy."),
                               Value("Maksymalna ilos`c` tras wynosi: 100!")}),
                 0, 0, 3);
    }
    return aTrasy;
}

bool ok_nr_trasy(int nr, const DokiTras& aDokiTras, const Trasy& aTrasy) {
    if (nr <= 0) {
        tk::kom3(Value("Numer trasy musi byc` wie`kszy od zera!"), 0, 0, 3);
        return false;
    }
    if (nr > kMaxNrTrasy) {
        tk::kom3(Value("Numer trasy nie mox`e byc` wie`kszy od 150!"), 0, 0, 3);
        return false;
    }
    if (static_cast<int>(aDokiTras.size()) >= kMaxPrzypisan) {
        tk::kom3(Value::array({Value("Nie mox`na wprowadzic` nowego przypisania,"),
                               Value("gdyx` spowoduje to przekroczenie dozwolonej"),
                               Value("liczby przypisan` (nie wie`cej nix` 1000)!")}),
                 0, 0, 5);
        return false;
    }
    const bool known =
        std::any_of(aTrasy.begin(), aTrasy.end(), [nr](const Trasa& r) { return r.nr == nr; });
    if (static_cast<int>(aTrasy.size()) >= kMaxTras && !known) {
        tk::kom3(Value::array({Value("Nie mox`na wprowadzic` trasy o tym numerze,"),
                               Value("gdyx` spowoduje to przekroczenie dozwolonej"),
                               Value("liczby tras (nie wie`cej nix` 100)!")}),
                 0, 0, 3);
        return false;
    }
    return true;
}

int slow_tras(int& nr, const Trasy& aTrasy) {
    if (aTrasy.empty()) {
        tk::kom3(Value("Nie wprowadzono jeszcze x`adnych tras!"), 0, 0, 3);
        return nr;
    }
    std::vector<std::string> rows;
    for (const Trasa& r : aTrasy)
        rows.push_back(" " + platform::str(r.nr, 3, 0) + "  | " + platform::str(r.ilosc, 13, 5) +
                       " ");
    tk::MenuOptions o;
    o.top = 0;
    o.left = 0;
    o.current = nr;
    o.title = " Trasa      Ilos`c`   ";
    const int chosen = tk::menu(rows, o);
    if (chosen > 0) nr = aTrasy[static_cast<size_t>(chosen - 1)].nr;
    return nr;
}

std::string shnrtrasy(const DokiTras& aDokiTras) {
    const std::string odn = db::field_text(area("naglowek"), "odnosnik");
    for (const DokTrasy& d : aDokiTras)
        if (d.odnosnik == odn) return platform::str(d.nr, 3, 0);
    return "   ";
}

namespace {

// The route-number input of a new assignment; false after Esc.
bool ask_route(int& nr, const DokiTras& aDokiTras, const Trasy& aTrasy) {
    tk::statline("Enter-Potwierdzenie,Esc-rezygnacja,F2-sl`ownik tras");
    bool accepted = false;
    {
        tk::ColourSetGuard colours{Value(38)};
        const Value win = tk::_rozwin(-2, 10, 28, 13, 51, "Wprowadz` numer trasy");
        platform::term::devpos(12, 34);
        platform::term::devout("Trasa nr: ");
        Value v(0);
        tk::GetList list{tk::Get::ref(12, 45, v, "nr_trasy", "999")};
        list.front()->valid(
            [&](tk::Get&) { return ok_nr_trasy(static_cast<int>(v.as_num()), aDokiTras, aTrasy); });
        const Value old = platform::term::setkey(
            platform::term::K_F2, Value(platform::expr::make_block([&](std::span<Value>) {
                int n = static_cast<int>(v.as_num());
                slow_tras(n, aTrasy);
                v = Value(n);
                if (tk::GetPtr g = tk::getactive()) g->update_buffer();
                return Value();
            })));
        tk::readmodal(list);
        platform::term::setkey(platform::term::K_F2, old);
        accepted = platform::term::lastkey() != platform::term::K_ESC;
        nr = static_cast<int>(v.as_num());
        tk::zwin(win);
    }
    tk::statline(-1);
    return accepted;
}

}  // namespace

bool zmien_trase(DokiTras& aDokiTras, Trasy& aTrasy) {
    db::WorkArea& n = area("naglowek");
    const std::string odn = db::field_text(n, "odnosnik");
    if (auto a = find_assignment(aDokiTras, odn); a != aDokiTras.end()) {
        const int nr = a->nr;
        const double ile = ilnadok();
        ile2trasy(aTrasy, nr, -ile);
        aDokiTras.erase(a);
        const bool others = std::any_of(aDokiTras.begin(), aDokiTras.end(),
                                        [nr](const DokTrasy& d) { return d.nr == nr; });
        if (!others) {
            if (auto r = find_route(aTrasy, nr); r != aTrasy.end()) aTrasy.erase(r);
            tk::kom3(Value::array({Value("Trasa nr: " + nr_text(nr) + "- usunie`ta."),
                                   Value("Brak dokumento`w !")}),
                     0, 0, 4);
        } else {
            const double left = find_route(aTrasy, nr)->ilosc;
            tk::kom3(Value::array({Value("Trasa nr: " + nr_text(nr)),
                                   Value("zdje`ta ilos`c`: " + num_text(ile)),
                                   Value("pozostal`a ilos`c`: " + num_text(left))}),
                     0, 0, 4);
        }
    } else {
        int nr = 0;
        if (ask_route(nr, aDokiTras, aTrasy)) {
            const double ile = ilnadok();
            ile2trasy(aTrasy, nr, ile);
            if (auto r = find_route(aTrasy, nr); r != aTrasy.end()) {
                aDokiTras.push_back({odn, nr});
                tk::kom3(Value::array({Value("Trasa nr: " + nr_text(nr)),
                                       Value("dodana ilos`c`: " + num_text(ile)),
                                       Value("cal`kowita ilos`c`: " + num_text(r->ilosc))}),
                         0, 0, 4);
            }
        }
    }
    n.skip(1);
    if (n.eof()) n.skip(-1);
    return true;
}

std::string route_file() {
    return suite::przeds_path() + "tradoki" + platform::alltrim(suite::zaklad()) + ".zes";
}

bool zapis_tras(const DokiTras& aDokiTras, const Trasy& aTrasy) {
    const std::string file = platform::fs::map_path(route_file());
    if (!tk::decyzja(false, Value("Chcesz zapisac` trasy do pliku?"))) return false;
    Value list = Value::array(platform::Array{});
    {
        FileWork work("zapis tras do pliku...", 3);
        db::WorkArea& n = work.n();
        for (const Trasa& r : aTrasy) {
            Value docs = Value::array(platform::Array{});
            for (const DokTrasy& d : aDokiTras) {
                if (d.nr != r.nr) continue;
                if (routes_detail::seek_header(n, suite::branch_key() + d.odnosnik))
                    docs.arr().push_back(Value(document_entry(n)));
            }
            if (!docs.arr().empty()) list.arr().push_back(Value::array({Value(r.nr), docs}));
        }
    }
    const bool exists = platform::fs::file(file);
    if (list.arr().empty()) {
        if (exists) {
            platform::fs::ferase(file);
            if (query_level() > 2)
                tk::kom3(Value("Plik z zapisem tras zostal` usunie`ty!"), 0, 0, 3);
        }
        return true;
    }
    // The file is replaced whole: a failed write leaves the one saved before.
    if (!platform::fs::arywrite(file, list)) {
        tk::kom3(Value("Trasy nie zostal`y zapisane!"), 0, 0, 3);
        return false;
    }
    if (query_level() > 2) tk::kom3(Value("Trasy zostal`y zapisane do pliku"), 0, 0, 3);
    return true;
}

namespace {

// The route list as read, checked for its shape: every pair a route number and a list of
// entries of 63 characters. False for anything else (a damaged or foreign file).
bool route_list_shape(const Value& list) {
    if (!list.is_array()) return false;
    for (const Value& pair : list.arr()) {
        if (!pair.is_array() || pair.arr().size() != 2 || !pair.arr()[0].is_num() ||
            !pair.arr()[1].is_array())
            return false;
        for (const Value& e : pair.arr()[1].arr())
            if (!e.is_char() || e.str().size() != 63) return false;
    }
    return true;
}

}  // namespace

bool odczyt_tras(DokiTras& aDokiTras, Trasy& aTrasy, const Value& czy_z_przegladu) {
    const std::string file = platform::fs::map_path(route_file());
    const bool from_browser = czy_z_przegladu.is_log() && czy_z_przegladu.log();
    if (!platform::fs::file(file)) {
        if (query_level() > 1 && from_browser)
            tk::kom3(Value("Brak pliku z zapisem tras"), 0, 0, 3);
        return false;
    }
    if (!tk::decyzja(false, Value("Chcesz odczytac` trasy z pliku?"))) return false;
    Trasy routes;
    DokiTras docs;
    {
        FileWork work("odczyt pliku z zapisem tras...", 1);
        Value list;
        if (!platform::fs::aryread(file, list) || !route_list_shape(list)) {
            tk::kom3(Value("Trasy nie zostal`y odczytane!"), 0, 0, 3);
            return false;
        }
        db::WorkArea& n = work.n();
        for (const Value& pair : list.arr()) {
            const int nr = static_cast<int>(pair.arr()[0].num());
            for (const Value& e : pair.arr()[1].arr()) {
                const std::string& entry = e.str();
                const std::string key = suite::branch_key() + entry.substr(0, 3) +
                                        entry.substr(4, 8) + entry.substr(13, 50);
                // A document renumbered, moved to another day or kind, or deleted since the
                // save is not found by its entry: said, and left out.
                if (!routes_detail::seek_header(n, key)) {
                    tk::kom3(Value::array({Value("Brak w bazach dokumentu:"), Value(entry)}), 0, 0,
                             3);
                    continue;
                }
                const std::string odn = db::field_text(n, "odnosnik");
                if (find_assignment(docs, odn) != docs.end()) continue;
                const size_t before = routes.size();
                const bool known = find_route(routes, nr) != routes.end();
                ile2trasy(routes, nr, ilnadok());
                // A route refused for the route limit takes no document: every assignment
                // keeps its route.
                if (!known && routes.size() == before) continue;
                docs.push_back({odn, nr});
            }
        }
    }
    aTrasy = std::move(routes);
    aDokiTras = std::move(docs);
    if (query_level() > 2)
        tk::kom3(Value("Trasy i przypisane dokumenty zostal`y odczytane"), 0, 0, 3);
    return true;
}

}  // namespace exchange::pepsi

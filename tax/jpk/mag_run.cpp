// The JPK_MAG run (menu "JPK_MAG", JPK_RAP_MA): the warehouse record and, for the period's
// warehouse documents of the branch, one value record and its line records per goods receipt
// (PZ), goods issue (WZ), internal issue (RW) and move between warehouses (MM, its issuing
// half) in the JPK_MAG work tables, handed to the
// converter when nothing failed. Every fault of a document is an entry of the run's error log;
// the walk goes on so that the log lists all of them, and after the first fault no document is
// written any more.
#include <functional>
#include <string>
#include <vector>

#include "documents/numbering.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/jpk/jpk.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "tax/jpk/jpk_internal.h"

using namespace platform;

namespace tax::jpk {

namespace sj = platform::suite::jpk;

namespace {

std::string mr_txt(db::WorkArea& w, const char* f) {
    return db::field_text(w, f);
}
double mr_num(db::WorkArea& w, const char* f) {
    return db::field_num(w, f);
}
Date mr_date(db::WorkArea& w, const char* f) {
    const Value v = db::field_value(w, f);
    return v.is_date() ? v.date() : Date{};
}
db::WorkArea& mr_area(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw std::runtime_error(std::string("JPK_MAG: table not open: ") + alias);
    return *w;
}
void mr_entry(const std::vector<std::string>& lines) {
    Value e = Value::array();
    for (const std::string& l : lines) e.arr().push_back(Value(l));
    sj::jpkerrzap(lines.size() == 1 ? e.arr()[0] : e);
}

enum class MagKind { PZ, WZ, RW, MM };

struct MagLine {
    std::string material, nazwa, jm;
    double ilosc = 0, cena = 0, wartosc = 0;
};

// ZR_PZ / ZR_WZ / ZR_RW: the document NAGLOWEK stands on; the new run flag. A counter sale
// (a fiscal receipt or the register's day of sales) is a goods issue whose recipient, when the
// sale names no customer, is the kind of sale itself (kind_name).
bool zr_doc(MagKind kind, bool ok, const std::string& counter_sale = {}) {
    db::WorkArea& n = mr_area("naglowek");
    db::WorkArea& p = mr_area("pozycje");
    db::WorkArea& s = mr_area("stan_mag");
    db::WorkArea& k = mr_area("kontrahe");
    const std::string branch = suite::przeds() + suite::zaklad();
    const std::string dok = mr_txt(n, "dokument"), nr = mr_txt(n, "nr_dowodu");
    const std::string desc = "Dokument " + alltrim(dok) + " nr " + alltrim(nr) + " z dnia " +
                             dtoc(mr_date(n, "data_dok"));
    tk::daj_wzorzec(
        Value(alltrim(dok) + " " + alltrim(nr) + " z dnia " + dtoc(mr_date(n, "data_dok"))),
        Value("Dokument"));
    // The document's number as the document holds it and its screens and printouts show it.
    const std::string numer = documents::shown_number(nr);
    std::string fa, kto;
    if (kind == MagKind::PZ) {
        if (alltrim(mr_txt(n, "dok_obcego")).empty()) {
            mr_entry({desc + ".", "Brak symbolu dokumentu obcego."});
            ok = false;
        } else if (alltrim(mr_txt(n, "nr_obcego")).empty()) {
            mr_entry({desc + ".", "Brak numeru dokumentu obcego."});
            ok = false;
        } else {
            // The supplier's invoice by its own number, as the supplier wrote it: the kind of
            // the foreign document is this program's, not part of the invoice's number.
            fa = alltrim(mr_txt(n, "nr_obcego"));
        }
    }
    // An undocumented retail sale has no customer by nature: its recipient is the retail sale.
    const bool retail = kind == MagKind::WZ && (dok == "Sn " || !counter_sale.empty());
    auto no_customer = [&](const std::string& message) {
        if (retail) {
            kto = counter_sale.empty() ? text::_p("Sprzedax` niefakturowana") : counter_sale;
        } else {
            mr_entry({message});
            ok = false;
        }
    };
    if (kind == MagKind::PZ || kind == MagKind::WZ) {
        const std::string kontrahent = mr_txt(n, "kontrahent");
        if (alltrim(kontrahent).empty()) {
            no_customer(desc + " - brak kontrahenta.");
        } else {
            db::KeepArea keep(&k);
            k.set_order(1);
            if (k.seek(Value(suite::przeds() + kontrahent))) {
                Value t;
                if (sj::jpk_kontr(t))
                    kto = t.as_str();
                else
                    ok = false;
            } else {
                no_customer(desc + " - brak kontrahenta w bazie kontrahento`w.");
            }
        }
    }
    std::vector<MagLine> lines;
    const bool sp_ceny = memvar::log("sp_ceny");
    const std::string odn = mr_txt(n, "odnosnik");
    {
        db::KeepArea keep_p(&p), keep_s(&s);
        p.set_order(1);
        s.set_order(2);
        if (!p.seek(Value(branch + odn + str(1, 5, 0)))) {
            mr_entry({desc + " - brak pozycji dokumentu."});
            ok = false;
        } else {
            for (; !p.eof() && mr_txt(p, "odnosnik") == odn &&
                   mr_txt(p, "zaklad") == suite::zaklad() && mr_txt(p, "przeds") == suite::przeds();
                 p.skip(1)) {
                const std::string material = mr_txt(p, "material");
                MagLine l;
                l.material = material;
                l.ilosc = mr_num(p, "ilosc");
                l.cena = mr_num(p, "cena");
                l.wartosc =
                    kind == MagKind::PZ ? mr_num(p, "wartosc_p") : e_round(l.ilosc * l.cena, 2);
                const std::string key = branch + "11" + material +
                                        str(sp_ceny ? l.cena : 0, 13, 2) +
                                        str(mr_num(p, "magazyn"), 3);
                if (s.seek(Value(text::_pl(key)))) {
                    l.nazwa = mr_txt(s, "nazwa_mat");
                    const std::string where = alltrim(str(mr_num(s, "magazyn"), 3));
                    const std::string jm = mr_txt(s, "jm");
                    if (alltrim(jm).empty()) {
                        mr_entry({alltrim("Material` " + alltrim(mr_txt(s, "material")) + " mag " +
                                          where + " - nie okres`lono jednostki miary.")});
                        ok = false;
                    } else {
                        l.jm = suite::jm_nazwa(Value(jm));
                        if (l.jm.empty()) {
                            mr_entry({alltrim(
                                "Material` " + alltrim(mr_txt(s, "material")) + " mag " + where +
                                " - nie znaleziono jednostki miary w bazie JM.dbf.")});
                            ok = false;
                        }
                    }
                } else {
                    mr_entry({desc,
                              "Pozycja " + alltrim(mr_txt(p, "nr_poz")) + " material` " +
                                  alltrim(material),
                              "Brak towaru w magazynie."});
                    ok = false;
                }
                lines.push_back(l);
            }
        }
    }
    tk::daj_wzorzec(Value(), Value());
    if (!ok) return false;
    // The document's value is the sum of its lines as the file lists them (each at the price its
    // line carries), so that the file agrees with itself: a sale's header holds its net sale
    // value, while its issue lines go at purchase prices.
    double wartosc = 0;
    for (const MagLine& l : lines) wartosc += l.wartosc;
    wartosc = e_round(wartosc, 2);
    const char* const names[4][2] = {{"mapzwart", "mapzwier"},
                                     {"mawzwart", "mawzwier"},
                                     {"marwwart", "marwwier"},
                                     {"mammwart", "mammwier"}};
    const int i = static_cast<int>(kind);
    db::WorkArea& v = mr_area(names[i][0]);
    db::WorkArea& w = mr_area(names[i][1]);
    const int selected = db::areas().current_area();
    db::areas().select_area(v.number());
    db::_appe_blan();
    const Date data_dok = mr_date(n, "data_dok");
    // The day of receipt or issue; a document saved without one was received or issued on its
    // own date (the file cannot go without the day).
    const Date data_wpl = mr_date(n, "data_wpl").empty() ? data_dok : mr_date(n, "data_wpl");
    if (kind == MagKind::PZ) {
        db::put_field(v, "NUMERPZ", Value(numer));
        db::put_field(v, "DATAPZ", Value(data_dok));
        db::put_field(v, "WARTOSCPZ", Value(wartosc));
        db::put_field(v, "DATAOTRZPZ", Value(data_wpl));
        db::put_field(v, "DOSTAWCA", Value(kto));
        db::put_field(v, "NUMERFAPZ", Value(fa));
        db::put_field(v, "DATAFAPZ", Value(mr_date(n, "data_wst")));
    } else if (kind == MagKind::WZ) {
        db::put_field(v, "NUMERWZ", Value(numer));
        db::put_field(v, "DATAWZ", Value(data_dok));
        db::put_field(v, "WARTOSCWZ", Value(wartosc));
        db::put_field(v, "DATAWYDWZ", Value(data_wpl));
        db::put_field(v, "ODBIORCAWZ", Value(kto));
    } else if (kind == MagKind::RW) {
        db::put_field(v, "NUMERRW", Value(numer));
        db::put_field(v, "DATARW", Value(data_dok));
        db::put_field(v, "WARTOSCRW", Value(wartosc));
        db::put_field(v, "DATAWYDRW", Value(data_dok));
    } else {
        db::put_field(v, "NUMERMM", Value(numer));
        db::put_field(v, "DATAMM", Value(data_dok));
        db::put_field(v, "WARTOSCMM", Value(wartosc));
        db::put_field(v, "DATAWYDMM", Value(data_dok));
    }
    const char* const suffix[4] = {"PZ", "WZ", "RW", "MM"};
    const std::string sfx = suffix[i];
    db::areas().select_area(w.number());
    for (const MagLine& l : lines) {
        db::_appe_blan();
        db::put_field(w, "LP", Value(static_cast<double>(w.recno())));
        db::put_field(w, ("NUMER" + sfx).c_str(), Value(numer));
        db::put_field(w, "KODTOWARU", Value(l.material));
        db::put_field(w, "NAZWATOWAR", Value(l.nazwa));
        db::put_field(w, kind == MagKind::PZ ? "ILOSCPRPZ" : "ILOSCWYD", Value(l.ilosc));
        db::put_field(w, "JEDNMIARY", Value(l.jm));
        db::put_field(w, ("CENAJEDN" + sfx).c_str(), Value(l.cena));
        db::put_field(w, ("WARTPOZ" + sfx).c_str(), Value(l.wartosc));
    }
    db::areas().select_area(selected);
    return ok;
}

// B_MAGAZ: the warehouse record: the branch's name, its two lines trimmed and joined by a blank
// (joined as stored, the first line's padding would fill the field and cut the second short).
bool b_magaz() {
    if (!sj::create_work_table("MAMAGAZ")) return false;
    db::WorkArea* z = db::areas().find("zaklad");
    if (z) {
        db::KeepArea keep(z);
        z->set_order(1);
        if (z->seek(Value(suite::przeds() + suite::zaklad()))) {
            db::WorkArea& m = mr_area("mamagaz");
            db::areas().select_area(m.number());
            db::_appe_blan();
            db::put_field(
                m, "MAGAZYN",
                Value(alltrim(alltrim(mr_txt(*z, "nazwa")) + " " + alltrim(mr_txt(*z, "nazwa2")))));
        }
    }
    return true;
}

// The recipient of a counter sale without a customer: the kind's own name, or the retail sale.
std::string counter_sale(db::WorkArea& d) {
    const std::string name = alltrim(mr_txt(d, "nazwa_dok"));
    return name.empty() ? text::_p("Sprzedax` detaliczna") : name;
}

// B_MAG: the walk over the period's headers; false when the operator stopped it.
bool b_mag(Date od, Date do_, bool& ok_dok) {
    db::WorkArea& n = mr_area("naglowek");
    db::WorkArea& d = mr_area("dokument");
    const std::string branch = suite::przeds() + suite::zaklad();
    db::areas().select_area(n.number());
    double total = 0;
    {
        db::cmx_set_scope(n, 0, Value(branch + dtos(od)));
        db::cmx_set_scope(n, 1, Value(branch + dtos(do_)));
        total = static_cast<double>(db::cmx_key_count(n));
        db::cmx_set_scope(n, 0, Value());
        db::cmx_set_scope(n, 1, Value());
    }
    n.seek(Value(branch + dtos(od)), true);
    auto in_period = [&] {
        if (n.eof()) return false;
        const Date dd = mr_date(n, "data_dok");
        return dd >= od && dd <= do_ && mr_txt(n, "zaklad") == suite::zaklad() &&
               mr_txt(n, "przeds") == suite::przeds();
    };
    if (!in_period()) return true;
    bool zwrot = true;
    tk::WindowGuard note(tk::kom4(Value("raportowanie magazynu...")));
    tk::WindowGuard bar(tk::initprogres());
    long long count = 0;
    for (; in_period(); n.skip(1)) {
        ++count;
        tk::goprogres(static_cast<double>(count), total);
        if (tk::przerwa_z_interwalem(10, count)) {
            zwrot = false;
            break;
        }
        if (!db::field_value(n, "aktualny").as_log() || db::field_value(n, "czy_nic").as_log())
            continue;
        const std::string kind = mr_txt(n, "dokument");
        db::KeepArea keep(&d, db::KeepArea::kRecord);
        if (!d.seek(Value(branch + kind))) {
            mr_entry({"Brak dokumentu " + alltrim(kind) + " w bazie DOKUMENT.dbf"});
            ok_dok = false;
            continue;
        }
        const std::string oper = mr_txt(d, "oper_kier"), mag = mr_txt(d, "magazyn");
        const std::string fiskalny = mr_txt(d, "fiskalny");
        // A value correction (a kind of the register's corrections) moves no stock: no issue.
        // The counter's sales (fiscal receipts, the register's day of sales) issue goods from
        // the warehouse like any sale; a deposit document moves only returnable packaging.
        if (oper == "s" && mag == "3" && mr_txt(d, "vat") != "1" &&
            (fiskalny == "0" || fiskalny == "1" || fiskalny == "2"))
            ok_dok = zr_doc(MagKind::WZ, ok_dok, fiskalny == "0" ? std::string() : counter_sale(d));
        else if (oper == "s" && mag == "1" && alltrim(mr_txt(n, "dok_obcego")).empty() &&
                 alltrim(mr_txt(n, "nr_obcego")).empty())
            ok_dok = zr_doc(MagKind::RW, ok_dok);
        // An internal issue naming its internal receipt is the issuing half of a move between
        // warehouses; the receiving half is no document of its own in the file.
        else if (oper == "s" && mag == "1" && !alltrim(mr_txt(n, "dok_obcego")).empty() &&
                 !alltrim(mr_txt(n, "nr_obcego")).empty())
            ok_dok = zr_doc(MagKind::MM, ok_dok);
        else if (oper == "z" && mag == "3")
            ok_dok = zr_doc(MagKind::PZ, ok_dok);
        db::areas().select_area(n.number());
    }
    return zwrot;
}

}  // namespace

bool zr_bazy_mag(Date od, Date do_, int celzloz, const std::string& kodwal) {
    return jpk_driver("JPK_MAG", od, do_,
                      {{"NAGLOWEK", 2},
                       {"POZYCJE", 1},
                       {"DOKUMENT", 1},
                       {"STAN_MAG", 2},
                       {"KONTRAHE", 1},
                       {"ZAKLAD", 1}},
                      [&](bool& ok_dok, std::string& skrot) {
                          if (!sj::b_epnagl("MA", celzloz, od, do_, kodwal)) ok_dok = false;
                          if (!sj::b_eppodm1("MA", skrot)) ok_dok = false;
                          if (!b_magaz()) ok_dok = false;
                          sj::close_work_table("MAMAGAZ");
                          std::vector<std::pair<std::string, std::function<bool()>>> makers;
                          for (const char* t : {"MAPZWART", "MAPZWIER", "MAWZWART", "MAWZWIER",
                                                "MARWWART", "MARWWIER", "MAMMWART", "MAMMWIER"})
                              makers.push_back({t, [t] { return sj::create_work_table(t); }});
                          return jpk_tables(
                              makers, [&] { return b_mag(od, do_, ok_dok); }, ok_dok);
                      });
}

// JPK_RAP_MA(): the menu option.
bool jpk_rap_ma() {
    Value celzloz(1), kodwal("PLN");
    return jpk_menu_run(
        "Chcesz wygenerowac` jednolity plik kontrolny?",
        [&] { return sj::jpk_par_mag(celzloz, kodwal); },
        [&](Date od, Date do_) {
            zr_bazy_mag(od, do_, static_cast<int>(celzloz.as_num(1)), kodwal.as_str());
        });
}

namespace {

const expr::Registrar reg_jpk_rap_ma("JPK_RAP_MA", [](expr::Args&) { return Value(jpk_rap_ma()); });

}  // namespace

}  // namespace tax::jpk

// The repricing of goods cards ("Przecena towaro`w na magazynie"): the selection generator walks
// the goods cards of the branch; its start block asks for the method and its parameters and
// makes the per-process report table; each chosen card gets its three new sale prices in the
// report (nothing of STAN_MAG changes meanwhile); the end block shows the report, prints it and,
// on F2, writes the new prices into the goods cards under the file lock of STAN_MAG.
//
// Invariants: the prices are written from the report, each card in one record write (its three
// prices together). Before the first card is written, the list of cards and their new prices
// is kept in a record file of the enterprise folder, forced to disk; a station that dies while
// writing leaves it behind, and the next start completes it (writing a price that is already
// there changes nothing), so every card ends with its new prices exactly once.
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "goods/adddata/definitions.h"
#include "goods/goods.h"
#include "goods/groups/groups.h"
#include "goods/groups/groups_internal.h"
#include "goods/repricing/repricing_internal.h"
#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/record_file.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/dbedit.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {

using repricing_detail::CardWrite;

namespace {

using repricing_detail::block;
using repricing_detail::query;
using repricing_detail::report;

db::WorkArea& stan_mag() {
    return repricing_detail::stan_mag("PRZECTOWAR");
}

bool price_history() {
    return !memvar::log("sp_ceny");
}

double num_var(const std::string& name) {
    return memvar::num(name);
}
bool log_var(const std::string& name) {
    return memvar::log(name);
}

// The repricing values of the run: nSumPrzec over the three sale prices of every card, and
// nSumPrzec1 to nSumPrzec3 the rise of each price level alone (the three levels price the same
// stock, so only a level's own sum is the value of a price list's change).
const char* const kLevelSums[3] = {"nSumPrzec1", "nSumPrzec2", "nSumPrzec3"};
void set_sums(double total, const double (&levels)[3]) {
    memvar::assign("nSumPrzec", Value(total));
    for (int i = 0; i < 3; ++i) memvar::assign(kLevelSums[i], Value(levels[i]));
}

std::string menu_text(const char* name, size_t n) {
    const Value* v = memvar::find(name);
    if (!v || !v->is_array() || n < 1 || n > v->arr().size()) return {};
    return v->arr()[n - 1].as_str();
}

std::string n13(double x, int dec) {
    return str(x, 13, dec);
}


}  // namespace


// ---------------------------------------------------------------------------------------------
// The method and the price base.

bool sposob(int nSposob) {
    const bool pct = nSposob == 1;
    const Value previous = term::k_set_zestaw(Value(38));
    const std::string title = pct ? " Procentowe przeliczenie cen - parametry "
                                  : " Kwotowe przeliczenie cen - parametry ";
    const char* amount_var[] = {pct ? "r_proc1" : "r_kw1", pct ? "r_proc2" : "r_kw2",
                                pct ? "r_proc3" : "r_kw3"};
    const char* flag_var[] = {pct ? "r_prtak1" : "r_kwtak1", pct ? "r_prtak2" : "r_kwtak2",
                              pct ? "r_prtak3" : "r_kwtak3"};
    const char* base_var = pct ? "r_podstproc" : "r_podstkw";
    Value podst(num_var(base_var) >= 1 ? num_var(base_var) : 1.0);
    Value flag[3], kwota[3];
    for (int i = 0; i < 3; ++i) {
        flag[i] = Value(log_var(flag_var[i]));
        kwota[i] = Value(num_var(amount_var[i]), 13, 2);
    }
    Value data(today());
    const Value* podstawy = memvar::find("aPodst");
    const Value base_texts = podstawy && podstawy->is_array() ? *podstawy : Value::array();
    bool result = false;
    {
        tk::WindowGuard win(tk::_rozwin(-2, 2, 3, 9, 77, title, Value(38)));
        Value lens = Value::array();
        const std::string l_base = tk::_len("Podstawa wyliczenia ceny:", 1, lens);
        term::devpos(4, 5);
        term::devout(l_base);
        const int c_base = 5 + static_cast<int>(lens.arr()[0].as_num());
        int c_flag = 0, c_amount = 0;
        for (int i = 0; i < 3; ++i) {
            const std::string l = tk::_len(
                "Zmiana ceny sprzedax`y " + std::to_string(i + 1) + ":", 2 + i, lens);
            term::devpos(5 + i, 5);
            term::devout(l);
            c_flag = 5 + static_cast<int>(lens.arr()[static_cast<size_t>(1 + i)].as_num());
            const std::string l2 = pct ? ", procent zmiany:" : ", kwota zmiany:";
            term::devpos(5 + i, c_flag + 4);
            term::devout(l2);
            c_amount = c_flag + 4 + static_cast<int>(l2.size()) + 1;
            if (pct) {
                term::devpos(5 + i, c_amount + 7);
                term::devout("%");
            }
        }
        const std::string l_date = tk::_len("Data przeceny:", 5, lens);
        term::devpos(8, 5);
        term::devout(l_date);
        const int c_date = 5 + static_cast<int>(lens.arr()[4].as_num());
        tk::StatlineGuard help("F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," +
                               tk::unichr(27) + tk::unichr(26) +
                               "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        const Value picture(pct ? "999.99" : "9 999 999 999.99");
        int opcja = 1;
        tk::pikedycja(true);
        for (;;) {
            if (opcja == 1) {
                tk::wybor_op(4, c_base, podst, base_texts);
            } else if (opcja <= 7) {
                const int i = (opcja - 2) / 2;
                if (opcja % 2 == 0)
                    tk::wybor_op(5 + i, c_flag, flag[i]);
                else
                    tk::read_par(5 + i, c_amount, kwota[i], picture);
            } else {
                tk::read_par(8, c_date, data);
            }
            if (tk::inc_opcje(opcja, 8, 3)) break;
        }
        if (term::lastkey() != term::K_ESC &&
            tk::decyzja(true, Value("Chcesz dokonac` przeceny towaro`w ?"))) {
            result = true;
            if (tk::decyzja(true, Value("Blokowac` baze` towarowa` ?"), 0, 0,
                            Value::array({Value("Blokada bazy towarowej zapobiega zmianie cen"),
                                          Value("przez innego ux`ytkownika w trakcie wykonywania"),
                                          Value("przeceny przez generator")}))) {
                db::AreaGuard sel(stan_mag().number());
                result = db::_file_lock();
                memvar::assign("lBlokada", Value(result));
            }
        }
        if (result) {
            for (int i = 0; i < 3; ++i) {
                memvar::assign(amount_var[i], Value(kwota[i].as_num()));
                memvar::assign(flag_var[i], Value(flag[i].as_log(false)));
            }
            memvar::assign(base_var, Value(podst.as_num(1)));
            memvar::assign("data_przec", data);
        }
    }
    term::k_set_zestaw(previous);
    return result;
}

bool jaki_sposob() {
    set_sums(0, {0, 0, 0});
    int choice = 1;
    const Value* methods = memvar::find("aTab");
    std::vector<std::string> rows;
    if (methods && methods->is_array())
        for (const Value& m : methods->arr()) rows.push_back(m.as_str());
    for (;;) {
        Value kept;
        tk::MenuOptions o;
        o.current = choice;
        o.keep = &kept;
        o.title = "Wybierz sposo`b przeceny";
        choice = tk::menu(rows, o);
        if (choice > 0) {
            if (!sposob(choice)) choice = 0;
            tk::zwin(kept);
            break;
        }
        if (query() < 2 || tk::decyzja(true, Value("Chcesz zaniechac` przeceny ?"))) {
            tk::zwin(kept);
            choice = 0;
            break;
        }
        tk::zwin(kept);
        choice = 1;
    }
    memvar::assign("r_rodzprzec", Value(static_cast<double>(choice)));
    return choice != 0;
}

bool daj_podst(double& p1, double& p2, double& p3) {
    db::WorkArea& s = stan_mag();
    const std::string material = db::field_text(s, "material");
    const int mag = static_cast<int>(db::field_num(s, "magazyn"));
    const int pos = static_cast<int>(num_var(num_var("r_rodzprzec") == 1 ? "r_podstproc"
                                                                          : "r_podstkw"));
    double last = 0, sum = 0, value = 0, high = 0, low = 99999999999.99, qty = 0, mean = 0,
           weighted = 0;
    int count = 0;
    const bool history = price_history();
    if (history && pos >= 2 && pos <= 6) {
        db::KeepArea keep(&s, db::KeepArea::kAll);
        s.set_order(4);
        const std::string key =
            text::_pl(suite::przeds() + suite::zaklad() + "0 " + material + str(mag, 3, 0));
        if (s.seek(Value(key))) {
            for (; !s.eof() && db::field_text(s, "przeds") == suite::przeds() &&
                   db::field_text(s, "zaklad") == suite::zaklad() &&
                   db::field_text(s, "filt") == "0 " && db::field_text(s, "material") == material &&
                   static_cast<int>(db::field_num(s, "magazyn")) == mag;
                 s.skip(1)) {
                const double il = db::field_num(s, "ilosc"), c = db::field_num(s, "cena");
                if (il > 0 && c > 0) {
                    ++count;
                    last = c;
                    sum += c;
                    qty += il;
                    value += il * c;
                    high = std::max(high, c);
                    low = std::min(low, c);
                }
            }
        }
        if (count == 0) low = 0;
        last = e_round(last, 2);
        sum = e_round(sum, 2);
        value = e_round(value, 2);
        high = e_round(high, 2);
        low = e_round(low, 2);
        qty = e_round(qty, 5);
        mean = count ? e_round(sum / count, 2) : 0;
        weighted = qty != 0 ? e_round(value / qty, 2) : 0;
    }
    if (pos == 1) {
        p1 = db::field_num(s, "cena1");
        p2 = db::field_num(s, "cena2");
        p3 = db::field_num(s, "cena3");
        return true;
    }
    double base = 0;
    bool purchase = false;
    if (!history) {
        if (pos == 2) {
            base = e_round(db::field_num(s, "cena"), 2);
            purchase = true;
        } else if (pos != 3) {
            return true;
        }
    } else {
        switch (pos) {
            case 2: base = last; break;
            case 3: base = mean; break;
            case 4: base = weighted; break;
            case 5: base = high; break;
            case 6: base = low; break;
            case 7: base = 0; break;
            default: return true;
        }
        purchase = pos >= 2 && pos <= 6;
    }
    if (purchase && db::field_value(s, "czy_brut").as_log(false))
        base = base + e_round(base * suite::getprocptu(db::field_value(s, "vat_symbol")) / 100, 2);
    p1 = p2 = p3 = base;
    return true;
}

std::vector<std::string> dr_rodz_przec() {
    std::vector<std::string> out;
    const int rodz = static_cast<int>(num_var("r_rodzprzec"));
    out.push_back(rodz == 1 || rodz == 2
                      ? "Rodzaj przeceny: " + menu_text("aTab", static_cast<size_t>(rodz))
                      : std::string("Rodzaj przeceny: Brak"));
    out.push_back("");
    if (rodz == 1) {
        out.push_back("Podstawa przeceny: " +
                      alltrim(menu_text("aPodst", static_cast<size_t>(num_var("r_podstproc")))));
        auto p = [](const char* n) { return alltrim(str(num_var(n), 6, 2)); };
        out.push_back("Procent 1: " + p("r_proc1") + "%, procent 2: " + p("r_proc2") +
                      "%, procent 3: " + p("r_proc3") + "%");
    } else if (rodz == 2) {
        out.push_back("Podstawa przeceny: " +
                      alltrim(menu_text("aPodst", static_cast<size_t>(num_var("r_podstkw")))));
        auto k = [](const char* n) { return alltrim(str(num_var(n), 13, 2)); };
        out.push_back("Kwota 1: " + k("r_kw1") + ", kwota 2: " + k("r_kw2") + ", kwota 3: " +
                      k("r_kw3"));
    }
    out.push_back("");
    return out;
}

// ---------------------------------------------------------------------------------------------
// The repricing of one card into the report.

bool przectowar(double& n_all, double& n_nieskas) {
    db::WorkArea* r = report();
    if (!r) return false;
    db::WorkArea& s = stan_mag();
    {
        db::AreaGuard sel(r->number());
        if (!db::_appe_blan()) return false;
    }
    const uint32_t goods_row = r->recno();
    n_all += 1;
    db::put_field(*r, "lp", Value(str(n_all, 7, 0)));
    db::put_field(*r, "magcena", Value(str(db::field_num(s, "magazyn"), 3, 0)));
    db::put_field(*r, "skrotcena", Value(db::field_text(s, "material")));
    if (!price_history()) db::put_field(*r, "cena_zak", Value(n13(db::field_num(s, "cena"), 2)));
    const double ilosc = db::field_num(s, "ilosc");
    db::put_field(*r, "ilosckwota", Value(n13(ilosc, 5)));
    const double old_p[3] = {db::field_num(s, "cena1"), db::field_num(s, "cena2"),
                             db::field_num(s, "cena3")};
    double nowa[3] = {0, 0, 0};
    bool computed = false;
    const int rodz = static_cast<int>(num_var("r_rodzprzec"));
    const std::string sfx[3] = {"1", "2", "3"};
    if (rodz == 1 || rodz == 2) {
        double base[3] = {0, 0, 0};
        daj_podst(base[0], base[1], base[2]);
        for (int i = 0; i < 3; ++i) {
            if (rodz == 1)
                nowa[i] = log_var("r_prtak" + sfx[i])
                              ? base[i] + e_round(base[i] * num_var("r_proc" + sfx[i]) / 100, 2)
                              : old_p[i];
            else
                nowa[i] = log_var("r_kwtak" + sfx[i]) ? base[i] + num_var("r_kw" + sfx[i])
                                                      : old_p[i];
        }
        computed = true;
    }
    bool sem = false;
    {
        db::AreaGuard sel(s.number());
        sem = db::semaf_t(false);
    }
    std::string status;
    bool changed[3] = {false, false, false};
    double v_old[3] = {0, 0, 0}, v_new[3] = {0, 0, 0};
    if (computed && sem) {
        // Only a price the chosen method changes: a switch of the other method left on from an
        // earlier run does not touch a price this run keeps.
        const char* method_flag = rodz == 1 ? "r_prtak" : "r_kwtak";
        for (int i = 0; i < 3; ++i) {
            if (log_var(method_flag + sfx[i])) {
                if (nowa[i] < 0) nowa[i] = 0;
                nowa[i] = prz_zaokr(nowa[i]);
            }
        }
        double sum = num_var("nSumPrzec");
        double levels[3];
        bool any = false;
        for (int i = 0; i < 3; ++i) {
            v_old[i] = e_round(old_p[i] * ilosc, 2);
            v_new[i] = e_round(nowa[i] * ilosc, 2);
            sum += v_new[i] - v_old[i];
            levels[i] = num_var(kLevelSums[i]) + (v_new[i] - v_old[i]);
            changed[i] = e_round(nowa[i], 2) != e_round(old_p[i], 2);
            any = any || changed[i];
        }
        set_sums(sum, levels);
        status = any ? "towar przeceniony" : "towar nieprzeceniony";
        if (!any) n_nieskas += 1;
    } else {
        status = sem ? "towar nieprzeceniony" : "towar nieprzeceniony - blokada semaforowa";
        n_nieskas += 1;
    }
    r->go_to(goods_row);
    db::put_field(*r, "opisikwoty", Value(padr(status, 41)));
    r->table().flush_record();
    if (computed && sem) {
        db::AreaGuard sel(r->number());
        for (int i = 0; i < 3; ++i) {
            if (!changed[i] || !db::_appe_blan()) continue;
            db::put_field(*r, "magcena", Value("c." + sfx[i]));
            db::put_field(*r, "skrotcena", Value(n13(old_p[i], 2)));
            db::put_field(*r, "ilosckwota", Value(n13(v_old[i], 2)));
            db::put_field(*r, "opisikwoty", Value(n13(nowa[i], 2) + "   " + n13(v_new[i], 2) +
                                                  "   " + n13(v_new[i] - v_old[i], 2)));
            r->table().flush_record();
        }
    }
    if (sem) {
        db::AreaGuard sel(s.number());
        db::semaf_f();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The report table, its review and the writing of the prices.

bool repricing_zrob_baze(const std::string& naz_baza) {
    return repricing_detail::make_report_table(
        naz_baza, {{"LP", 7}, {"MAGCENA", 3}, {"SKROTCENA", 13}, {"CENA_ZAK", 13},
         {"ILOSCKWOTA", 13}, {"OPISIKWOTY", 45}});
}

bool przecwmag(bool& lBlokada) {
    db::WorkArea* r = report();
    if (!r) return false;
    db::WorkArea& s = stan_mag();
    db::KeepArea keep_s(&s, db::KeepArea::kAll);
    const int selected = db::areas().current_area();
    bool ok = repricing_detail::lock_stock(s, lBlokada);
    if (!ok) {
        tk::kom3(Value::array({Value("Niezablokowana baza STAN_MAG.dbf."),
                               Value("Przecena nie zostal`a wykonana!")}),
                 0, 0, 5);
        db::areas().select_area(selected);
        return false;
    }
    // The groups of the report, read whole before anything is written.
    struct Group {
        uint32_t goods_row;
        std::vector<uint32_t> price_rows;
        CardWrite write;
        bool found = false;
        bool priced = false;
    };
    std::vector<Group> groups;
    bool bad = false;
    r->go_top();
    const bool history = price_history();
    for (; !r->eof(); r->skip(1)) {
        const double lp = val(db::field_text(*r, "lp"));
        if (lp > 0) {
            Group g;
            g.goods_row = r->recno();
            const std::string material = db::field_text(*r, "skrotcena");
            const std::string mag = db::field_text(*r, "magcena");
            if (repricing_detail::seek_card(s, material, static_cast<int>(val(mag)),
                                            val(db::field_text(*r, "cena_zak")), history)) {
                g.found = true;
                g.write = repricing_detail::card_write(s, history);
            }
            groups.push_back(std::move(g));
        } else if (groups.empty()) {
            bad = true;
            break;
        } else {
            Group& g = groups.back();
            g.price_rows.push_back(r->recno());
            const std::string which = alltrim(db::field_text(*r, "magcena"));
            double nowa = val(left(db::field_text(*r, "opisikwoty"), 13));
            if (nowa < 0) nowa = 0;
            for (int i = 0; i < 3; ++i)
                if (which == "c." + std::to_string(i + 1)) {
                    g.write.cena[i] = alltrim(str(nowa, 13, 2));
                    g.priced = true;
                }
        }
    }
    // The sums at the quantities on hand now, and the not-found marks in the report.
    std::vector<CardWrite> writes;
    double sum = 0, all = 0, nieskas = 0;
    double levels[3] = {0, 0, 0};
    for (Group& g : groups) {
        all += 1;
        if (!g.found) {
            nieskas += 1;
            std::vector<uint32_t> rows = g.price_rows;
            rows.insert(rows.begin(), g.goods_row);
            for (uint32_t row : rows) {
                r->go_to(row);
                db::put_field(*r, "opisikwoty", Value("Nie znaleziono towaru w magazynie"));
                r->table().flush_record();
            }
            continue;
        }
        if (!g.priced) {
            nieskas += 1;
            continue;
        }
        s.go_to(g.write.recno);
        const double il = db::field_num(s, "ilosc");
        for (uint32_t pr : g.price_rows) {
            r->go_to(pr);
            const double old_p = val(db::field_text(*r, "skrotcena"));
            double nowa = val(left(db::field_text(*r, "opisikwoty"), 13));
            if (nowa < 0) nowa = 0;
            const double rise = e_round(nowa * il, 2) - e_round(old_p * il, 2);
            sum += rise;
            const std::string which = alltrim(db::field_text(*r, "magcena"));
            for (int i = 0; i < 3; ++i)
                if (which == "c." + std::to_string(i + 1)) levels[i] += rise;
        }
        writes.push_back(g.write);
    }
    {
        tk::WindowGuard note(tk::kom4(Value("przecena towaro`w w magazynach...")));
        if (!repricing_detail::write_cards(s, writes)) {
            tk::kom3(Value::array({Value("Nie mox`na zapisac` pliku przebiegu przeceny."),
                                   Value("Przecena nie zostal`a wykonana!")}),
                     0, 0, 5);
            ok = false;
        }
    }
    if (ok) {
        set_sums(sum, levels);
        memvar::assign("n_all", Value(all));
        memvar::assign("n_nieskas", Value(nieskas));
    }
    if (bad) {
        tk::kom3(Value("Bl`e`dny zapis w bazie raportuja`cej przecene` !"), 0, 0, 3);
        ok = false;
    }
    repricing_detail::unlock_stock(lBlokada);
    r->go_top();
    keep_s.restore();
    db::areas().select_area(selected);
    return ok;
}

bool dr_raport(bool lProbny) {
    db::WorkArea* r = report();
    if (!r) return true;
    const bool zak = !price_history();
    std::vector<int> widths = {8, 5, 15};
    if (zak) widths.push_back(15);
    widths.push_back(15);
    widths.push_back(47);
    const int width = zak ? 112 : 96;
    const repricing_detail::RuledTable t = repricing_detail::ruled_table(widths);
    const std::string& v = t.v;
    auto centre = [](const std::string& t, int w) { return padc(text::_p(t), w); };
    std::string h1 = v + "  L.p.  " + v + " Mag." + v + centre("Towar", 15) + v;
    std::string h2 = v + std::string(8, ' ') + v + " Cena" + v +
                     (zak ? std::string(15, ' ') : centre("Stara cena", 15)) + v;
    if (zak) {
        h1 += centre("Cena zakupu", 15) + v;
        h2 += centre("Stara cena", 15) + v;
    }
    h1 += centre("Ilos`c`", 15) + v + centre("Przebieg przeceny", 47) + v;
    h2 += centre("Stara wartos`c`", 15) + v +
          padc(" " + padc("Nowa cena", 13) + "   " + padc(text::_p("Nowa wartos`c`"), 13) +
                   "  Wart. przeceny",
               47) +
          v;
    const std::string date = dtoc(memvar::value("data_przec").is_date()
                                      ? memvar::value("data_przec").date()
                                      : today());
    const std::string title = centre("Przecena towaro`w w magazynach z dnia: " + date, width);
    const std::string title2 =
        centre("         Przecena towaro`w w magazynach z dnia: " + date, width);
    const std::string trial = centre("(Wydruk pro`bny)", width);
    const uint32_t rec_no = r->recno();
    memvar::PrivateScope scope;
    scope.declare("dev_tytul", Value::array());
    scope.declare("dev_stopka", Value::array());
    // A trial printout proposes a file name of its own, so that the final one does not take
    // its place.
    const std::string file_title =
        lProbny ? "Przecena towaro`w (wydruk pro`bny) " : "Przecena towaro`w ";
    if (tk::wyb_urz(file_title + date) != tk::Device::None && tk::dev_open()) {
        std::vector<std::string> head = {"Str. " + str(1, 4, 0), "", title};
        if (lProbny) head.push_back(trial);
        head.push_back("");
        for (const std::string& l : dr_rodz_przec()) head.push_back(l);
        head.insert(head.end(), {t.top, h1, h2});
        std::vector<std::string> cont = {"Str. ", "", title2};
        if (lProbny) cont.push_back(trial);
        cont.insert(cont.end(), {"", t.top, h1, h2});
        repricing_detail::print_report_rows(*r, head, cont, t, [&](bool goods) {
            std::string line = v + padr(db::field_text(*r, "lp"), 8);
            line += v + " " + db::field_text(*r, "magcena") + " ";
            if (goods || !zak)
                line += v + " " + db::field_text(*r, "skrotcena") + " ";
            else
                line += v + " " + std::string(13, ' ') + " ";
            if (zak)
                line += v + " " +
                        (goods ? db::field_text(*r, "cena_zak") : db::field_text(*r, "skrotcena")) +
                        " ";
            line += v + " " + db::field_text(*r, "ilosckwota") + " ";
            line += v + " " + db::field_text(*r, "opisikwoty") + " " + v;
            return line;
        });
        const int right = zak ? 110 : 94;
        tk::dev_linia(Value(padl("Suma przeceny: " + n13(num_var("nSumPrzec"), 2), right)));
        for (int i = 0; i < 3; ++i)
            tk::dev_linia(Value(
                padl("w tym cena " + std::to_string(i + 1) + ": " + n13(num_var(kLevelSums[i]), 2),
                     right)));
        tk::dev_linia(Value(""));
        tk::dev_linia(Value(""));
        const double all = num_var("n_all"), nies = num_var("n_nieskas");
        tk::dev_linia(Value(text::_p("Liczba towaro`w, kto`rym zmieniono cene`: ") + str(all - nies, 6, 0)));
        tk::dev_linia(Value(text::_p("Liczba towaro`w, kto`rym nie zmieniono ceny: ") + str(nies, 6, 0)));
        tk::dev_linia(Value(""));
        tk::dev_linia(Value(std::string(10, ' ') + "Operator: " + memvar::text("pikoperator")));
        tk::dev_linia(Value(""));
        tk::dev_linia(Value(std::string(10, ' ') + "  Podpis:  . . . . . . . . . . . . . . . ."));
        tk::dev_linia(Value(""));
        tk::dev_linia(Value(tk::txt_reklama()));
    }
    if (tk::dev_is_open()) tk::dev_close();
    r->go_to(rec_no);
    tk::statline(std::string_view("F6-Wydruk,F2-Przecena w magazynie,Esc/Ctrl+W-Koniec przegla`dania"));
    return true;
}

int ach_raport(int tryb) {
    auto give = [](int r) {
        term::keyboard("");
        return r;
    };
    if (tryb == tk::kDbeEmpty) return give(0);
    const int k = term::lastkey();
    const bool written = memvar::log("przecwmag"), printed = memvar::log("druk_ok");
    if (k == term::K_ESC || k == term::K_CTRL_W || tk::k_close(k)) {
        if (!written)
            return give(tk::decyzja(false, Value("Czy mimo to chcesz opus`cic` przegla`d ?"), 0, 0,
                                    Value::array({Value("Przecena nie zostal`a zapisana w "
                                                        "magazynach")}))
                            ? 0
                            : 1);
        if (!printed)
            return give(
                tk::decyzja(false, Value("Czy mimo to chcesz opus`cic` przegla`d ?"), 0, 0,
                            Value::array({Value("Raport z przebiegu przeceny nie zostal` jeszcze "
                                                "wydrukowany")}))
                    ? 0
                    : 1);
        if (query() > 1) return give(tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")) ? 1 : 0);
        return give(0);
    }
    if (tryb == tk::kDbeKey && k == term::K_F6) {
        if (query() == 1 ||
            tk::decyzja(true, Value("Chcesz wydrukowac` raport z przebiegu przeceny ?")))
            memvar::assign("druk_ok", Value(dr_raport(!written)));
        return give(2);
    }
    if (tryb == tk::kDbeKey && k == term::K_F2) {
        if (written) {
            tk::kom3(Value("Przecena w magazynie byl`a jux` wykonana !"), 0, 0, 3);
            return give(2);
        }
        if (tk::decyzja(true, Value("Chcesz dokonac` przeceny towaro`w ?"), 0, 0,
                        Value::array({Value("Uruchomienie tej opcji spowoduje nieodwracalna`"),
                                      Value("zmiane` cen sprzedax`y dla towaro`w w magazynach")}))) {
            bool lock = memvar::log("lBlokada");
            const bool done = przecwmag(lock);
            memvar::assign("lBlokada", Value(lock));
            memvar::assign("przecwmag", Value(done));
            if (done &&
                tk::decyzja(true, Value("Wydrukowac` raport z przebiegu przeceny?"), 0, 0,
                            Value::array({Value("Przecena zostal`a zapisana w magazynie")})))
                memvar::assign("druk_ok", Value(dr_raport(false)));
        }
        return give(2);
    }
    return give(1);
}

bool repricing_daj_konc_wydruk(const std::string& plik) {
    const bool zak = !price_history();
    Array columns = {Value("baz_raport->lp"), Value("baz_raport->magcena"),
                     Value("baz_raport->skrotcena")};
    Array headings = {Value(zak ? "L.p.;" : "L.p."), Value("Mag.;Cena"),
                      Value(text::_p("Material`") + ";Stara cena")};
    if (zak) {
        columns.push_back(Value("baz_raport->cena_zak"));
        headings.push_back(Value("Cena zakupu;"));
    }
    columns.push_back(Value("baz_raport->ilosckwota"));
    headings.push_back(Value(text::_p("Ilos`c`") + ";" + text::_p("Stara wartos`c`")));
    columns.push_back(Value("baz_raport->opisikwoty"));
    headings.push_back(
        Value("Opis;" + text::_p("  Nowa cena      Nowa wartos`c`  Wartos`c` przec.")));
    // The description column's footing: the total of the repricing as the review opens.
    Array footings(columns.size(), Value(""));
    footings.back() = Value(padr(std::string(10, ' ') + text::_p("Wartos`c` przeceny:"), 32) +
                            transform(Value(memvar::num("nSumPrzec")), "9999999999.99"));
    return repricing_detail::review_report(
        plik, {"Wykaz przecenionych towaro`w",
               "F6-Wydruk,F2-Przecena w magazynie,Esc/Ctrl_W-Koniec przegla`dania",
               Value::array(columns),
               Value::array(headings),
               "ach_raport",
               "Nie przeceniono x`adnych towaro`w !",
               {},
               {},
               Value::array(footings)});
}

// ---------------------------------------------------------------------------------------------
// The menu entry.

bool gen_przec() {
    finish_interrupted_repricing();
    double n_all = 0, n_nieskas = 0;
    repricing_detail::GeneratorRun run;
    run.title = "Przecena towaro`w na magazynie";
    run.extension = ".PRC";
    run.declare = [](memvar::PrivateScope& scope) {
        scope.declare("r_rodzprzec", Value(1.0));
        scope.declare("r_podstproc", Value(1.0));
        scope.declare("r_podstkw", Value(1.0));
        for (const char* n : {"r_proc1", "r_proc2", "r_proc3", "r_kw1", "r_kw2", "r_kw3"})
            scope.declare(n, Value(0.0));
        for (const char* n :
             {"r_prtak1", "r_prtak2", "r_prtak3", "r_kwtak1", "r_kwtak2", "r_kwtak3"})
            scope.declare(n, Value(false));
        scope.declare("aTab", Value::array({Value(text::_p(" Procentowa zmiana ceny         ")),
                                            Value(text::_p(" Kwotowa zmiana ceny            "))}));
        Array podst;
        if (!price_history()) {
            podst = {Value(text::_p(" Ceny sprzedax`y                   ")),
                     Value(text::_p(" Cena zakupu                      ")),
                     Value(" Zero                             ")};
        } else {
            podst = {Value(text::_p(" Ceny sprzedax`y                   ")),
                     Value(text::_p(" Ostatnia cena zakupu             ")),
                     Value(text::_p(" S`rednia arytmetyczna cena zakupu ")),
                     Value(text::_p(" S`rednia wax`ona cena zakupu      ")),
                     Value(text::_p(" Najwyx`sza cena zakupu            ")),
                     Value(text::_p(" Najnix`sza cena zakupu            ")),
                     Value(" Zero                             ")};
        }
        scope.declare("aPodst", Value::array(podst));
        for (int n = 1; n <= 30; ++n)
            scope.declare("r_zaokr_" + std::string(n < 10 ? "0" : "") + std::to_string(n),
                          Value(""));
        scope.declare("n_all", Value(0.0));
        scope.declare("n_nieskas", Value(0.0));
        scope.declare("data_przec", Value(today()));
        // The definitions of the goods' additional data of the branch, for its criteria: every
        // variable of the file, a stored one in place of the run's own of that name.
        const std::string md =
            fs::map_path(definition_file("MD", suite::przeds(), suite::zaklad()));
        if (const MemVars stored = read_memvars(md); !stored.empty()) {
            for (const auto& [name, value] : stored) {
                if (memvar::find(name))
                    memvar::assign(name, value);
                else
                    scope.declare(name, value);
            }
            memvar::assign("md_ilosc", Value(std::trunc(memvar::num("md_ilosc"))));
        }
    };
    run.additional_data = true;
    run.arguments = [&](std::vector<Value>& a, const std::string& naz_b) {
        a.resize(23);
        a[12] = block([&] {
            const bool ok = przectowar(n_all, n_nieskas);
            memvar::assign("n_all", Value(n_all));
            memvar::assign("n_nieskas", Value(n_nieskas));
            return Value(ok);
        });
        a[14] = block([&, naz_b] {
            n_all = n_nieskas = 0;
            memvar::assign("n_all", Value(0.0));
            memvar::assign("n_nieskas", Value(0.0));
            if (!spr_selekcji(4) || !jaki_sposob()) return Value(false);
            if (!repricing_zrob_baze(naz_b)) {
                // The lock the method form took does not outlive a run that cannot start.
                repricing_detail::give_back_form_lock();
                return Value(false);
            }
            return Value(true);
        });
        a[15] = block([naz_b] { return Value(repricing_daj_konc_wydruk(naz_b)); });
        Array names;
        for (int n = 1; n <= 30; ++n)
            names.push_back(Value("r_zaokr_" + std::string(n < 10 ? "0" : "") + std::to_string(n)));
        a[20] = Value::array({Value(text::_p("Zaokra`gl."))});
        a[21] = Value::array({block([] { return Value(zaokraglenia()); })});
        a[22] = Value::array(names);
    };
    return repricing_detail::run_generator(run);
}

namespace {
const expr::Registrar reg_gen_przec("GEN_PRZEC", [](expr::Args&) { return Value(gen_przec()); });
const expr::Registrar reg_ach_raport("ACH_RAPORT", [](expr::Args& a) {
    return Value(static_cast<double>(ach_raport(static_cast<int>(a[0].as_num()))));
});
}  // namespace

}  // namespace goods

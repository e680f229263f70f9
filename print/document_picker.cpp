#include "print/document_picker.h"

#include <array>
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "print/corrections_check.h"
#include "print/number_entry.h"

using namespace platform;

namespace print {
namespace {

constexpr std::array<const char*, 14> kParameters = {
    "czy_lp",     "czy_filt", "czy_ins", "czy_kontr",   "czy_vatfk",  "wew_przes", "lRodzDok",
    "czyZalCiag", "lWz",      "czy_kor", "byl_kom_kor", "co_wz2fakt", "Dostawy",   "cNIP"};

double numeric_value(const std::string& s) {
    try {
        return std::stod(alltrim(s));
    } catch (...) {
        return 0;
    }
}

}  // namespace

bool spr_nr(expr::Args& args) {
    memvar::PrivateScope scope;
    std::array<Value*, kParameters.size()> p{};
    for (size_t i = 0; i < kParameters.size(); ++i) p[i] = &scope.declare(kParameters[i], args[i]);
    auto logical = [&](size_t i, bool dflt) {
        if (!p[i]->is_log()) *p[i] = Value(dflt);
        return p[i]->log();
    };
    auto numeric = [&](size_t i) {
        if (!p[i]->is_num()) *p[i] = Value(0);
        return p[i]->num();
    };
    const bool czy_lp = logical(0, false), czy_filt = logical(1, true);
    logical(2, false);
    logical(3, false);
    const bool czy_vatfk = logical(4, false);
    numeric(5);
    logical(6, false);
    const double czyZalCiag = numeric(7);
    logical(8, false);
    const bool czy_kor = logical(9, false);
    if (const Value* w = memvar::find("sp_wz2fakt")) *p[11] = *w;
    logical(12, false);
    if (!p[13]->is_char()) *p[13] = Value("");
    // Arguments passed by reference carry back what the picker and its checks put there.
    struct CarryBack {
        expr::Args& a;
        std::array<Value*, 14>& p;
        ~CarryBack() {
            for (size_t i : {10, 11})
                if (a.by_ref(i)) a[i] = *p[i];
        }
    } carry{args, p};

    const int caller_area = db::areas().current_area();
    struct AreaBack {
        int area;
        ~AreaBack() { db::areas().select_area(area); }
    } area_back{caller_area};
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return false;
    db::areas().select_area(n->number());
    const int ord_n = n->order_number();
    const uint32_t rek_przed = n->recno();

    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    std::string dokument = memvar::text("_dokument");
    const bool book = (memvar::log("_wrk_ksiega") && memvar::log("p_ksiega")) ||
                      (memvar::log("_wrk_ryczalt") && memvar::log("p_ryczalt"));
    const bool not_in_book = czy_lp && book;
    Date from, to;
    const std::string tekst_1 = memvar::text("tekst_1");
    if (tekst_1 == "M") {
        const std::string okres = memvar::text("okres");
        from = platform::stod(left(okres, 6) + "01");
        int y = 0, m = 0, d = 0;
        split_date(from, y, m, d);
        to = m == 12 ? make_date(y + 1, 1, 1) : make_date(y, m + 1, 1);
        to.jd -= 1;
    } else if (tekst_1 == "D") {
        const Value* d = memvar::find("_data_dok");
        from = to = d && d->is_date() ? d->date() : Date();
    } else {
        const Value* a = memvar::find("_data_od");
        const Value* b = memvar::find("_data_do");
        from = a && a->is_date() ? a->date() : Date();
        to = b && b->is_date() ? b->date() : Date();
    }
    if (!czy_filt) {
        dokument.clear();
        if (memvar::find("_dokument")) memvar::assign("_dokument", Value(""));
    }

    std::vector<std::string> rows;
    std::vector<uint32_t> recs;
    {
        tk::WindowGuard note(tk::kom4(Value("wyszukiwanie dokumento`w ...")));
        n->set_order(1);
        n->seek(Value(przeds + zaklad + dokument + (czy_filt ? dtos(from) : std::string())), true);
        for (; !n->eof(); n->skip(1)) {
            if (db::field_text(n, "przeds") != przeds || db::field_text(n, "zaklad") != zaklad)
                break;
            if (czy_filt) {
                if (db::field_text(n, "dokument") != dokument) break;
                const Value d = db::field_value(n, "data_dok");
                if (!d.is_date() || d.date() > to) break;
                if (d.date() < from) continue;
            }
            if (!db::field_value(n, "aktualny").as_log()) continue;
            if (czy_filt) {
                if (not_in_book && db::field_value(n, "lp").as_num() != 0) continue;
                const std::string poprz = alltrim(db::field_text(n, "odn_poprz"));
                const std::string nast = alltrim(db::field_text(n, "odn_nast"));
                if (czyZalCiag == 1 && !poprz.empty()) continue;
                if (czyZalCiag == 2 && (poprz.empty() || !nast.empty())) continue;
                if (czyZalCiag == 3 &&
                    (db::field_text(n, "kontrahent") != memvar::text("_kontrahent") ||
                     poprz.empty() || numeric_value(poprz) != -1))
                    continue;
            }
            const Value d = db::field_value(n, "data_dok");
            rows.push_back(db::field_text(n, "dokument") + " " +
                           nr_dow_dopas(db::field_text(n, "nr_dowodu")) + " " +
                           (d.is_date() ? dtoc(d.date()) : std::string()) + " " +
                           db::field_text(n, "skrot"));
            recs.push_back(n->recno());
        }
    }
    if (rows.empty()) {
        n->set_order(ord_n);
        n->go_to(rek_przed);
        tk::kom3(
            Value("Brak dokumento`w " + dokument + (czy_filt ? " w podanym okresie" : "w bazie") +
                  (czy_vatfk ? " lub odpowiednich modul`o`w" : "") + "!"),
            0, 0, 3);
        return false;
    }
    tk::StatlineGuard keys("Enter-Potwierdzenie wyboru,Esc-Rezygnacja");
    int current = 1;
    for (;;) {
        tk::MenuOptions o;
        o.current = current;
        o.title = "Wybo`r dokumentu";
        current = tk::menu(rows, o);
        if (current == 0) {
            n->set_order(ord_n);
            n->go_to(rek_przed);
            return false;
        }
        n->go_to(recs[current - 1]);
        if (czy_kor && !spr_dok_kor(Value(true), p[10])) continue;
        break;
    }
    const uint32_t chosen = n->recno();
    n->set_order(ord_n);
    n->go_to(chosen);
    if (memvar::find("s_odn")) memvar::assign("s_odn", db::field_value(n, "odnosnik"));
    if (memvar::find("_nr_dow")) memvar::assign("_nr_dow", db::field_value(n, "nr_dowodu"));
    return true;
}

namespace {

const expr::Registrar reg_spr_nr("SPR_NR", [](expr::Args& a) { return Value(spr_nr(a)); });

}  // namespace
}  // namespace print

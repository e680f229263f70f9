// The settlements posting of a statement's unit: the document a document refers to (DAJ_OBCY)
// and M_DO_ROZRACH, which checks the payment date and a sales correction's corrected document,
// chooses the account (the counterparty or the payer) and the kind and number the settlement is
// kept under, lets the operator confirm remarks, payment date and form, writes the settlement
// through the suite's ZAPIS_ROZR (the same the saves post through) and marks the documents.
#include <string>

#include "documents/currency.h"
#include "documents/settle_data.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/posting.h"
#include "platform/toolkit/messages.h"
#include "posting/runs/runs.h"

using namespace platform;

namespace posting {

namespace {

int width_of(const char* alias, const char* field, int fallback) {
    db::WorkArea* w = db::areas().find(alias);
    return w && db::has_field(*w, field) ? db::field_width(*w, field) : fallback;
}

}  // namespace

void daj_obcy(std::string& dokobcy, std::string& nrobcy) {
    dokobcy.clear();
    nrobcy.clear();
    db::WorkArea* h = db::areas().find("naglowek");
    db::WorkArea* dk = db::areas().find("dokument");
    if (!h || !dk) return;
    const std::string ref = padl(alltrim(db::field_text(*h, "nr_obcego")), 6);
    const std::string kier = db::field_text(*dk, "oper_kier");
    if (kier == "s" && !alltrim(ref).empty()) {
        db::KeepArea keep(h, db::KeepArea::kOrderRecord);
        h->set_order(3);
        if (h->seek(Value(suite::przeds() + suite::zaklad() + ref))) {
            dokobcy = db::field_text(*h, "dokument");
            nrobcy = db::field_text(*h, "nr_dowodu");
        }
    } else if (kier == "z") {
        dokobcy = db::field_text(*h, "dok_obcego");
        nrobcy = db::field_text(*h, "nr_obcego");
    }
}

bool m_do_rozrach(const SettleUnit& u, double& ile_ok, double& ile_bad) {
    db::WorkArea* dk = db::areas().find("dokument");
    const std::string magazyn = dk ? db::field_text(*dk, "magazyn") : std::string();
    Value r_uwagi(std::string(static_cast<size_t>(width_of("rozrach", "uwagi", 40)), ' '));
    std::string cdok = u.dokument, tdow = u.text_dowodu;
    Value f_plat(padr(u.f_plat, (width_of("naglowek", "forma_plat", 10))));
    Value platdata(u.platdata);
    if (u.platdata.empty()) {
        tk::kom3(Value("Brak daty zapl`aty!"), 0, 0, 3);
        ++ile_bad;
        return false;
    }
    std::string dokobcy = u.dokobcy, nrobcy = u.nrobcy;
    if (u.zn == "s" && magazyn == "4" && (alltrim(dokobcy).empty() || alltrim(nrobcy).empty())) {
        tk::kom3(Value("Brak danych dokumentu korygowanego!"), 0, 0, 3);
        ++ile_bad;
        return false;
    }
    const bool no_payer = val(u.platnik) == 0;
    if (u.zn == "s" && memvar::num("sp_kontr") == 2 && no_payer &&
        !tk::decyzja(true, Value("Czy przesl`ac` informacje do rozrachunko`w ?"), 0, 0,
                     Value::array({Value("Format wybranego dokumentu nie przewiduje kodu "
                                         "pl`atnika."),
                                   Value("Zaste`pczo przesl`any zostanie kod kontrahenta.")})))
        return false;
    if (u.zn == "z") {
        cdok = dokobcy;
        tdow = nrobcy;
        if (magazyn == "4" ||
            (dk && db::field_text(*dk, "rodz_ewid") == "KZ" && db::field_text(*dk, "vat") == "1")) {
            // Settled against the supplier's document the correction's header names as
            // corrected, so that it stands with what that document owes.
            dokobcy = alltrim(u.kzp_dokum).empty() ? std::string("Fo") : u.kzp_dokum;
            nrobcy = alltrim(u.kzp_numer).empty() ? std::string(15, ' ') : u.kzp_numer;
        } else if (!alltrim(u.kzp_numer).empty()) {
            // A correction of another kind names the document it corrects too, as its save does.
            dokobcy = alltrim(u.kzp_dokum).empty() ? std::string("Fo") : u.kzp_dokum;
            nrobcy = u.kzp_numer;
        } else {
            dokobcy.clear();
            nrobcy.clear();
        }
    }
    const std::string ten_kontr =
        (u.zn == "z" || memvar::num("sp_kontr") == 1 || no_payer) ? u.kontrahent : u.platnik;
    documents::SettleData w;
    w.no_empty = Value(true);
    w.r_uwagi = &r_uwagi;
    w.czy_sprzed = Value(true);
    w.d_dok = Value(u.dokdata);
    w.d_plat = &platdata;
    w.forma_zapl = &f_plat;
    w.lprzeszb = Value(true);
    w.dok_info = Value(u.cdokinfroz);
    w.nr_dok_info = Value(u.text_dowodu);
    documents::add_rozrach(w);
    suite::Settlement s;
    s.oper_kier = u.zn;
    s.dokument = cdok;
    s.nr_dowodu = tdow;
    s.kontrahent = ten_kontr;
    s.waluta = u.waluta;
    s.wartosc = u.wartosc;
    s.wal_wart = documents::jestwaluta() ? u.wartosc : 0;
    s.forma_plat = f_plat.as_str();
    s.data_dok = u.dokdata;
    const Date plat = platdata.is_date() ? platdata.date() : Date{};
    s.data_plat = plat.empty() ? u.dokdata : plat;
    s.nowy = true;
    s.dok_obcy = dokobcy;
    s.nr_obcy = nrobcy;
    s.uwagi = r_uwagi.as_str();
    s.data_wpl = u.dokdata;
    s.odnosnik = u.odnosnik;
    s.data_sprz = u.cdata_wpl;
    s.kw_vat = u.podatek;
    const int selected = db::areas().current_area();
    const bool wynik = suite::zapis_rozr(s);
    db::areas().select_area(selected);
    count_posting(wynik, u.all_odnosnik, 5, Value(), ile_ok, ile_bad);
    return wynik;
}

}  // namespace posting

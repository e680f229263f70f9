// ZAPIS_DOD: the receiving half of a move between warehouses, written into the journal the
// issuing half opened: its header (kind _dok_2, reference one above the issuing one, or the
// stored one of an edited move) and one item per work row with a goods code, in the row's
// target warehouse. It moves no stock: the issuing half's write booked both sides. The two
// headers name each other in dok_obcego and nr_obcego, and reach the masters in one replay.
#include <string>

#include "documents/documents.h"
#include "documents/userfields.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/fs/raport.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"
#include "warehouse/save/save_state.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
using namespace save_detail;

namespace {

constexpr int kItemLimit = 99999;

// The note of the run, closed on every exit.
class Note {
  public:
    explicit Note(const char* text) : saved_(platform::tk::kom4(Value(text))) {}
    ~Note() { platform::tk::zwin(saved_); }
    Note(const Note&) = delete;
    Note& operator=(const Note&) = delete;

  private:
    Value saved_;
};

// Step 3: the receiving number checked within the receiving kind, the issuing values kept.
void check_receiving_number(const Value& odn2, bool edited) {
    const Value dokument = V("_dokument"), nr = V("_nr_dowodu"), text = V("text_dowodu"),
                szablon = V("_szablon");
    set("text_dowodu", V("text_d_2"));
    set("_nr_dowodu", V("_nr_d_2"));
    set("_dokument", V("_dok_2"));
    db::WorkArea& dok = area("dokument");
    {
        db::KeepArea keep(&dok, db::KeepArea::kOrder | db::KeepArea::kSelection);
        dok.set_order(1);
        dok.seek(Value(T("p_przds") + T("p_zkld") + T("_dok_2")));
        set("_szablon", db::field_value(dok, "szablon"));
    }
    select(area("naglowek"));
    sales::spr_n(L("czy_edycja") || !L("czy_new"), Value(false), edited ? odn2 : Value(),
                 Value(false));
    set("text_d_2", V("text_dowodu"));
    set("_nr_d_2", V("_nr_dowodu"));
    set("_dok_2", V("_dokument"));
    set("_dokument", dokument);
    set("_nr_dowodu", nr);
    set("text_dowodu", text);
    set("_szablon", szablon);
}

// The receiving number's variables in place of the document's own while it lives (the
// receiving kind's template; DOKUMENT kept where it stands), the receiving ones kept after it.
class AsReceiving {
  public:
    AsReceiving()
        : dokument_(V("_dokument")),
          nr_(V("_nr_dowodu")),
          text_(V("text_dowodu")),
          szablon_(V("_szablon")) {
        set("text_dowodu", V("text_d_2"));
        set("_nr_dowodu", V("_nr_d_2"));
        set("_dokument", V("_dok_2"));
        db::WorkArea& dok = area("dokument");
        db::KeepArea keep(&dok, db::KeepArea::kOrderRecord | db::KeepArea::kSelection);
        dok.set_order(1);
        dok.seek(Value(T("p_przds") + T("p_zkld") + T("_dok_2")));
        set("_szablon", db::field_value(dok, "szablon"));
    }
    ~AsReceiving() {
        set("text_d_2", V("text_dowodu"));
        set("_nr_d_2", V("_nr_dowodu"));
        set("_dok_2", V("_dokument"));
        set("_dokument", dokument_);
        set("_nr_dowodu", nr_);
        set("text_dowodu", text_);
        set("_szablon", szablon_);
    }
    AsReceiving(const AsReceiving&) = delete;
    AsReceiving& operator=(const AsReceiving&) = delete;

  private:
    Value dokument_, nr_, text_, szablon_;
};

}  // namespace

namespace save_detail {

bool receiving_number_taken(bool czy_new) {
    const Value odn2 = L("czy_edycja") ? V("codndok2") : Value();
    const bool edited = odn2.is_char() && !platform::alltrim(odn2.str()).empty();
    const AsReceiving as_receiving;
    db::KeepArea keep(&area("naglowek"), db::KeepArea::kSelection);
    return sales::numer_zajety(L("czy_edycja") || !czy_new, edited ? odn2 : Value());
}

void ask_receiving_number(bool czy_new) {
    const Value odn2 = L("czy_edycja") ? V("codndok2") : Value();
    const bool edited = odn2.is_char() && !platform::alltrim(odn2.str()).empty();
    const AsReceiving as_receiving;
    db::KeepArea keep(&area("naglowek"), db::KeepArea::kSelection);
    select(area("naglowek"));
    sales::spr_n(L("czy_edycja") || !czy_new, Value(false), edited ? odn2 : Value(), Value(false));
}

}  // namespace save_detail

bool zapis_dod(const Value& odn2) {
    // Step 1: the receiving document's own value.
    mv::PrivateScope scope;
    scope.declare("_global_wart", Value(0));
    const bool edited = odn2.is_char() && !platform::alltrim(odn2.str()).empty();
    // Step 2.
    const std::string odn =
        edited ? odn2.str() : platform::str(platform::val(T("_odnosnik")) + 1, 6);
    set("_odnosnik", Value(odn));
    // Step 3.
    check_receiving_number(odn2, edited);
    // The issuing header (still the current journal header) names the number as checked.
    put(area("TRANNAGL"), "nr_obcego", V("text_d_2"));
    // Step 4.
    Note note("zapis danych o przesunie`ciu mie`dzymagazynowym ...");
    db::WorkArea& tym = area("tymczas");
    select(tym);
    const double total = documents::moj_eof();
    platform::tk::ProgressBar bar;
    // Step 5.
    db::WorkArea& nag = area("naglowek");
    select(nag);
    int operation = stock::kOpAppend;
    if (edited) {
        const int ord = nag.order_number();
        nag.set_order(3);
        nag.seek(Value(T("p_przds") + T("p_zkld") + odn));
        nag.set_order(ord);
        operation = stock::kOpChange;
    }
    // Step 6.
    bool juz_jest = false;
    if (!stock::nagl2tran(operation, odn, juz_jest)) return false;
    // Step 7.
    db::WorkArea& jn = area("TRANNAGL");
    put(jn, "przeds", V("p_przds"));
    put(jn, "zaklad", V("p_zkld"));
    put(jn, "dokument", V("_dok_2"));
    put(jn, "kontrahent", V("_kontrahent"));
    put(jn, "skrot", V("_skrot"));
    put(jn, "numer", Value(platform::str(N("_nr_d_2"), 6)));
    put(jn, "nr_dowodu", V("text_d_2"));
    put(jn, "dok_obcego", V("_dokument"));
    put(jn, "nr_obcego", V("text_dowodu"));
    put(jn, "data_dok", V("_data_dok"));
    put(jn, "odnosnik", Value(odn));
    put(jn, "rodzaj_fa", V("_rodzaj_fa"));
    put(jn, "kw_podatku", Value(N("_kw_podatku")));
    put(jn, "aktualny", Value(true));
    put(jn, "eksport", Value(false));
    // Step 8: the VAT mark and the book column of the receiving kind.
    if (!exists_as("_o_p_vat", 'C')) set("_o_p_vat", Value(L("p_vat") ? "1" : "0"));
    put(jn, "o_p_vat", V("_o_p_vat"));
    {
        db::WorkArea& dok = area("dokument");
        db::KeepArea keep(&dok, db::KeepArea::kOrder | db::KeepArea::kRecord);
        dok.set_order(1);
        if (dok.seek(Value(T("p_przds") + T("p_zkld") + T("_dok_2")))) {
            const std::string mag = db::field_text(dok, "magazyn");
            const std::string kier = db::field_text(dok, "oper_kier");
            if (mag > "2" || kier == "i")
                set("kol_", Value(kier == "i" ? 19 : (kier == "s" ? 7 : 9), 2, 0));
        }
    }
    put(jn, "kol_ks", Value(N("kol_")));
    put(jn, "uwagi_ks", V("__uwagi"));
    put(jn, "lp", Value(0));
    put(jn, "rozrach", Value(false));
    // The receiving header saved again: the marks of the postings made before, written with it.
    if (edited) sales::carry_marks(jn, sales::header_marks(odn));
    put(jn, "data_wst", V("_data_wst"));
    put(jn, "data_wpl", V("_data_wpl"));
    put(jn, "data_obow", V("_data_obow"));
    put(jn, "od_brutta", Value(!L("lNettoSp2")));
    // Step 9: a stored move keeps its time and operator (its header copy holds them).
    if (!L("czy_edycja")) {
        put(jn, "czas", Value(platform::time_hhmmss()));
        put(jn, "operator", V("pikoperator"));
    } else if (edited && !nag.eof()) {
        put(jn, "czas", db::field_value(nag, "czas"));
        put(jn, "operator", db::field_value(nag, "operator"));
    }
    // Step 10.
    documents::zap_dod_dane(true, Value("TRANNAGL"));
    // Step 11: the items.
    db::WorkArea& poz = area("pozycje");
    db::WorkArea& jp = area("TRANPOZ");
    db::WorkArea& stan = area("stan_mag");
    const bool od_brutta = db::field_value(jn, "od_brutta").log();
    int n = 0;
    double k = 0;
    select(tym);
    db::KeepArea keep_tym(&tym, db::KeepArea::kOrder | db::KeepArea::kRecord);
    tym.set_order(0);
    for (tym.go_top(); !tym.eof() && n < kItemLimit; tym.skip()) {
        select(tym);
        bar.step(++k, total);
        if (tym.table().deleted()) continue;
        const std::string material = db::field_text(tym, "material");
        if (platform::alltrim(material).empty()) continue;
        select(poz);
        if (!stock::rek2tran("POZYCJE", stock::kOpAppend)) return false;
        ++n;
        const double ilosc = db::field_num(tym, "ilosc");
        const double cena = db::field_num(tym, "cena");
        const int magazyn = static_cast<int>(db::field_num(tym, "magazyn"));
        set("_global_wart", Value(N("_global_wart") + platform::e_round(cena * ilosc, 2)));
        const std::string nr = platform::str(n, 5);
        put(jp, "data_dok", V("_data_dok"));
        put(jp, "przeds", V("p_przds"));
        put(jp, "zaklad", V("p_zkld"));
        put(jp, "odnosnik", Value(odn));
        put(jp, "magazyn", db::field_value(tym, "mag_new"));
        put(jp, "material", Value(material));
        put(jp, "ilosc", Value(ilosc));
        put(jp, "il_analit", Value(ilosc));
        put(jp, "cena", Value(cena));
        put(jp, "nr_poz", Value(nr));
        put(jp, "nr_poz_gl", Value(nr));
        for (const char* f : {"odl_vat", "grupa", "wartosc_p"}) put(jp, f, db::field_value(tym, f));
        // The sale price and VAT symbol of the goods card in the source warehouse.
        double cena_sp = 0;
        std::string vat;
        {
            db::KeepArea keep(&stan, db::KeepArea::kOrder | db::KeepArea::kSelection);
            stan.set_order(2);
            const double price = L("sp_ceny") ? cena : 0.0;
            if (stan.seek(Value(platform::text::_pl(
                    T("p_przds") + T("p_zkld") + "11" + platform::padr(material, 13) +
                    platform::str(price, 13, 2) + platform::str(magazyn, 3))))) {
                select(stan);
                cena_sp = documents::csp_obl(
                    documents::csp_zbaz(Value(platform::str(N("sp_cena_sp"), 1))),
                    Value(od_brutta ? "b" : "n"), Value(true), db::field_value(stan, "czy_brut"));
                vat = db::field_text(stan, "vat_symbol");
            } else {
                std::string text = "Brak towaru: " + platform::alltrim(material);
                if (L("sp_ceny"))
                    text += " o cenie zakupu: " + platform::str(stock::stanmag_cena(cena), 13, 2);
                text += " w mag: " + platform::alltrim(platform::str(magazyn, 3)) + " !";
                platform::tk::kom3(Value(text), 0, 0, 3);
            }
        }
        put(jp, "cena_sp", Value(cena_sp));
        put(jp, "vat_symbol", Value(vat));
        put(jp, "old_vat", Value(vat));
    }
    // Step 12.
    select(nag);
    put(jn, "wartosc", Value(N("_global_wart")));
    // Step 13.
    platform::fs::raport(6003, T("_dok_2") + " Nr " + platform::alltrim(T("text_d_2")) +
                                   " | Data dok.:" + platform::dtoc(V("_data_dok").date()));
    return true;
}

}  // namespace warehouse

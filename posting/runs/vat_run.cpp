// The posting marks (ZAPISZ_LP), the VAT register's posting of a unit (M_DO_VATU with
// ZMIEN_DATE and WYKASUJ) and the posting run of the statement to the VAT register or to
// finance-accounting, document by document (the one chosen document, or every document of the
// statement one by one).
//
// The entries go through the same register routines as the saves' postings (STAWKIDOVAT,
// ODLICZDOVAT): an entry is found by its document's reference and replaced, so a document
// posted again after a posting whose mark was lost stands in the register once.
#include <map>
#include <optional>
#include <string>

#include "documents/book_posting.h"
#include "documents/currency.h"
#include "documents/event_description.h"
#include "documents/numbering.h"
#include "documents/vat_register.h"
#include "documents/vat_structure.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/fs/raport.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "posting/posting.h"
#include "posting/runs/runs.h"
#include "sales/sales.h"
#include "tax/vat/vat.h"

using namespace platform;

namespace posting {

namespace {

std::string vr_branch() {
    return suite::przeds() + suite::zaklad();
}
db::WorkArea* vr_header() {
    return db::areas().find("naglowek");
}

// The order and record of NAGLOWEK, and the selected area, back at the end of a scope.
struct HeaderBack {
    db::WorkArea* h;
    int order, selected;
    uint32_t rec;
    explicit HeaderBack(db::WorkArea* w)
        : h(w), order(w->order_number()), selected(db::areas().current_area()), rec(w->recno()) {}
    ~HeaderBack() {
        h->set_order(order);
        h->go_to(rec);
        db::areas().select_area(selected);
    }
};

}  // namespace

void zapisz_lp(const Value& lp, double& ile_bad, std::string_view all_odnosnik,
               const Value& nZnacz) {
    db::WorkArea* h = db::areas().current();
    if (!h) return;
    const int znacz = nZnacz.is_num() ? static_cast<int>(nZnacz.as_num()) : 0;
    h->set_order(3);
    std::string last;
    for (size_t i = 0; i + 6 <= all_odnosnik.size(); i += 6) {
        if (!h->seek(Value(vr_branch() + std::string(all_odnosnik.substr(i, 6))))) continue;
        if (!db::_rec_lock()) {
            ++ile_bad;
            continue;
        }
        last = db::field_text(*h, "dokument") + " " + alltrim(db::field_text(*h, "nr_dowodu"));
        static const char* const kMarks[] = {"lp", "do_vat", "do_fk", "do_kasy", "", "rozrach"};
        if (znacz >= 0 && znacz <= 5 && *kMarks[znacz])
            suite::run_marking(db::field_text(*h, "odnosnik"), kMarks[znacz], last);
        switch (znacz) {
            case 0:
                db::put_field(*h, "lp", lp);
                break;
            case 1:
                db::put_field(*h, "do_vat", Value(1));
                break;
            case 2:
                db::put_field(*h, "do_fk", Value(1));
                break;
            case 3:
                db::put_field(*h, "do_kasy", Value(1));
                break;
            case 5:
                db::put_field(*h, "rozrach", Value(true));
                break;
            default:
                break;
        }
    }
    // Forced before the run's note says so: the marks stand for postings already on the disk.
    h->table().flush(true);
    db::_db_unlock(0);
    h->set_order(1);
    // The run's note: posted up to this document.
    if (!last.empty()) suite::run_done(last);
}

void zmien_date(std::string_view odnosnik, Date dokdata, bool zmiana_dat, Date dostdata) {
    db::WorkArea* h = vr_header();
    if (!h) return;
    HeaderBack back(h);
    db::areas().select_area(h->number());
    h->set_order(3);
    if (!h->seek(Value(vr_branch() + std::string(odnosnik)))) return;
    if (db::semaf_t(true)) {
        if (db::_rec_lock()) {
            db::put_field(*h, "data_dost", Value(dostdata));
            if (zmiana_dat)
                for (const char* f : {"data_dok", "data_wst", "data_wpl", "data_plat", "data_obow"})
                    db::put_field(*h, f, Value(dokdata));
            h->table().flush();
            db::_db_unlock(0);
        }
    }
    db::semaf_f();
}

void wykasuj(std::string_view odnosnik) {
    db::WorkArea* h = vr_header();
    // A blank reference names no header: a seek on the branch alone would stop on another one.
    if (!h || alltrim(std::string(odnosnik)).empty()) return;
    HeaderBack back(h);
    db::areas().select_area(h->number());
    h->set_order(3);
    if (h->seek(Value(vr_branch() + std::string(odnosnik))) && db::_rec_lock()) {
        h->delete_record();
        h->table().flush();
    }
}

bool m_do_vatu(VatUnit u, double& ile_ok, double& ile_bad) {
    db::WorkArea* h = vr_header();
    if (!h) return false;
    if (alltrim(u.odnosnik).empty()) {
        ++ile_bad;
        return false;
    }
    bool wynik = false;
    {
        HeaderBack back(h);
        db::areas().select_area(h->number());
        h->set_order(3);
        if (!h->seek(Value(vr_branch() + u.odnosnik))) return false;
        if (u.zmiana_dat) u.cdata_wst = u.cdata_wpl = u.data_obow = u.dokdata;
        double kurs_vat = 0;
        std::string id_kurs_vat;
        // The per-rate amounts in the currency, before they are turned into złoty.
        const Value cur_stawki = suite::allnettovat_get();
        if (documents::jestwaluta()) {
            const Date d = u.zn_fk.rfind("sp", 0) == 0 ? Date{u.dokdata.jd - 1} : u.dokdata;
            if (suite::currency::dobra_wal(Value(d), false, memvar::text("_waluta"))) {
                db::WorkArea* w = db::areas().find("waluty");
                id_kurs_vat = w ? db::field_text(*w, "id_kurs") : std::string();
                kurs_vat = 3;
                documents::przel_stawki(suite::currency::wart_kursu(3), Value("*"),
                                        !db::field_value(*h, "od_brutta").as_log());
            } else {
                tk::kom3(Value::array({Value("Nie wybrano kursu s`redniego NBP w walucie: " +
                                             memvar::text("_waluta")),
                                       Value("dla potrzeb obliczenia podatku VAT"),
                                       Value("Wartos`ci w walucie nie be`da` przeliczone na "
                                             "PLN !")}),
                         0, 0, 5);
            }
        }
        documents::SalesTransfer s;
        s.nr_ewid = Value(u.nr_ew);
        s.rodz_ewid = Value(u.rodz_ew);
        s.odnosnik = Value(u.odnosnik);
        s.data = Value(u.dokdata);
        s.data_sprz = Value(u.cdata_wpl);
        s.data_obow = Value(u.data_obow);
        s.nr_dowodu = Value(u.text_dowodu);
        s.uwagi = Value(u.uwagi);
        s.id_kurs = Value(id_kurs_vat);
        s.kurs_walut = Value(kurs_vat);
        s.skad = Value(2);
        if (documents::jestwaluta()) s.cur_stawki = cur_stawki;
        wynik = documents::stawkidovat(s);
        documents::PurchaseTransfer p;
        p.nr_ewid = Value(u.nr_ew);
        p.rodz_ewid = Value(u.rodz_ew);
        p.odnosnik = Value(u.odnosnik);
        p.data = Value(u.dokdata);
        p.data_wyst = Value(u.cdata_wst);
        p.data_obow = Value(u.data_obow);
        p.nr_dowodu = Value(u.text_dowodu);
        p.uwagi = Value(u.uwagi);
        const char* kDeduction[11] = {"_netto_bezp", "_vat_bezp", "_netto_rozl", "_vat_rozl",
                                      "_netto_nptr", "_vat_nptr", "_netto_npa",  "_vat_npa",
                                      "_netto_nps",  "_vat_nps",  "_netto_zwol"};
        for (size_t i = 0; i < 11; ++i) p.kwoty[i] = Value(memvar::num(kDeduction[i]));
        Value stat;
        const bool wynik1 = documents::odliczdovat(p, stat);
        wynik = wynik || wynik1;
        db::areas().select_area(h->number());
        if (wynik) zapisz_lp(Value(), ile_bad, u.all_odnosnik, Value(1));
    }
    if (wynik) {
        ++ile_ok;
        zmien_date(u.odnosnik, u.dokdata, u.zmiana_dat, u.dostdata);
        return true;
    }
    ++ile_bad;
    if (memvar::text("tekst_3") == "Wszystkie") wykasuj(u.odnosnik);
    return false;
}

std::string zrob_odnosnik(const std::string& text_dowodu, Date dokdata, const std::string& uwagi,
                          const std::string& kontr, int kol) {
    db::WorkArea* h = vr_header();
    if (!h) return "";
    const int selected = db::areas().current_area();
    const uint32_t rec = h->recno();
    std::string skrot;
    if (db::WorkArea* k = db::areas().find("kontrahe")) {
        db::KeepArea keep(k, db::KeepArea::kOrderRecord);
        k->set_order(1);
        if (k->seek(Value(suite::przeds() + kontr))) skrot = db::field_text(*k, "skrot");
    }
    db::areas().select_area(h->number());
    std::string odn;
    if (db::_file_lock()) {
        const std::string nowy = documents::daj_new_odn();
        db::areas().select_area(h->number());
        // The header is made whole in memory and appended in one write: a station killed
        // meanwhile leaves no blank header standing in the document register.
        db::NewRecord n(h->table());
        n.put("odnosnik", Value(nowy));
        n.put("przeds", Value(suite::przeds()));
        n.put("zaklad", Value(suite::zaklad()));
        n.put("kontrahent", Value(kontr));
        n.put("skrot", Value(skrot));
        for (const char* f : {"data_dok", "data_wst", "data_wpl", "data_plat"})
            n.put(f, Value(dokdata));
        n.put("dokument", Value(memvar::text("_dokument")));
        n.put("nr_dowodu", Value(text_dowodu));
        n.put("nr_obcego", Value(text_dowodu));
        for (const char* f : {"do_vat", "do_fk", "do_kasy"}) n.put(f, Value(1));
        n.put("aktualny", Value(false));
        n.put("uwagi", Value(uwagi));
        n.put("kol_ks", Value(static_cast<double>(kol)));
        if (db::_appe_image(n.image())) {
            odn = nowy;
            h->table().flush();
        }
        db::areas().select_area(h->number());
        db::_db_unlock(0);
    }
    h->go_to(rec);
    db::areas().select_area(selected);
    return odn;
}

namespace {

// The suggestion F2 puts into the field of the "Dodatkowe dane" window being edited.
std::string g_podpowiedz;

const expr::Registrar reg_podpowiedz("PODPOW_ZEST", [](expr::Args&) {
    if (tk::GetPtr g = tk::getactive()) {
        const Value v = g->var_get();
        const size_t len = v.is_char() ? v.str().size() : g_podpowiedz.size();
        g->var_put(Value(padr(g_podpowiedz, static_cast<int>(len))));
        g->update_buffer();
    }
    return Value();
});

}  // namespace

bool daj_jeszcze(int x, int y, std::string& nr, std::string& uwagi, const std::string& tekst,
                 const std::string& do_zest) {
    const Value colours = term::k_set_zestaw(Value(38));
    const std::string title = tekst.empty() ? "Dodatkowe dane" : tekst;
    Value v_nr(nr), v_uwagi(uwagi);
    {
        tk::WindowGuard okno(tk::_rozwin(-2, x, y, x + 4, 79 - y, text::_p(title), Value(38)));
        tk::GetList gets;
        const std::string l1 = text::_p("Nr zestawienia:");
        term::devpos(x + 2, y + 2);
        term::devout(l1);
        auto g1 = tk::Get::ref(x + 2, y + 2 + static_cast<int>(l1.size()) + 1, v_nr, "",
                               std::string(15, 'X'));
        g1->valid([](tk::Get& g) { return !alltrim(g.var_get().as_str()).empty(); });
        gets.push_back(g1);
        const std::string l2 = text::_p("Uwagi:");
        term::devpos(x + 3, y + 2);
        term::devout(l2);
        gets.push_back(tk::Get::ref(x + 3, y + 2 + static_cast<int>(l2.size()) + 1, v_uwagi, "",
                                    uwagi.size() > 25 ? "@S25" : std::string(25, 'X')));
        g_podpowiedz = do_zest;
        const Value f2 = term::setkey(-1, Value(expr::compile_block("{|| PODPOW_ZEST() }")));
        tk::readmodal(gets);
        term::setkey(-1, f2);
        tk::statline(-1);
    }
    term::k_set_zestaw(colours);
    if (term::lastkey() == 27) return false;
    nr = v_nr.as_str(nr);
    uwagi = v_uwagi.as_str(uwagi);
    return true;
}

void save_sumy(const std::string& odnosnik, std::optional<int> kol) {
    if (kol) return;
    db::WorkArea* h = vr_header();
    if (!h) return;
    HeaderBack back(h);
    db::areas().select_area(h->number());
    h->set_order(3);
    if (alltrim(odnosnik).empty() || !h->seek(Value(vr_branch() + odnosnik))) return;
    if (!db::_rec_lock()) return;
    const int k = static_cast<int>(db::field_num(*h, "kol_ks"));
    if (k == 9 || k == 16) db::put_field(*h, "kol_ks", Value(9.0));
    if (k == 7 || k == 8) db::put_field(*h, "kol_ks", Value(7.0));
    h->table().flush();
    db::_db_unlock(0);
}

bool dok_wtorne(int zn, int& wyb) {
    if (zn == 0 || wyb == 0 || (zn == 1 && wyb == 1) || (zn == 2 && wyb == 2)) return true;
    if (wyb != 3) return false;
    db::WorkArea* h = vr_header();
    const std::string tekst = zn == 1 ? "Dokument wto`rny " : "Dokument pierwotny ";
    const std::string line = tekst + "\"" + (h ? db::field_text(*h, "dokument") : "") + "\" nr \"" +
                             (h ? alltrim(db::field_text(*h, "nr_dowodu")) : "") + "\" !";
    for (;;) {
        const int a = tk::_alert(
            Value("Wybierz dalsze dzial`anie :"),
            Value::array({Value("Przesyl`ac`"), Value("Nie przesyl`ac`"), Value("Wszystkie")}), 1,
            Value(),
            Value::array({Value("Dzial`anie dotyczy tylko dokumento`w pierwotnych lub wto`rnych !"),
                          Value(line)}));
        if (a == 1) return true;
        if (a == 2) return false;
        if (a != 3) continue;
        const int b = tk::_alert(
            Value("Wybierz jakie dokumenty be`da` przesyl`ane :"),
            Value::array({Value("Pierwotne i wto`rne"), Value("Wto`rne"), Value("Pierwotne")}), 3);
        if (b == 0) continue;
        wyb = b - 1;
        return true;
    }
}

std::string operation_key() {
    db::WorkArea* dk = db::areas().find("dokument");
    if (!dk || dk->eof()) return "sp";
    const std::string mag = db::field_text(*dk, "magazyn");
    std::string key =
        (mag == "1" || mag == "2" || mag == "5") || db::field_text(*dk, "oper_kier") == "z" ? "zk"
                                                                                            : "sp";
    if (contains(db::field_text(*dk, "rodz_ewid"), "FV|WD|EX|NO|SW|ND|ZV|WT|IS|DN") &&
        !alltrim(db::field_text(*dk, "rodz_ewid")).empty() && db::field_text(*dk, "vat") == "1")
        key += "_kor";
    else if (db::field_text(*dk, "dokument") == "Sn ")
        key += "_sn";
    return key;
}

namespace {

const char* kUnitAmounts[] = {"_netto_bezp", "_vat_bezp",  "_netto_rozl", "_vat_rozl",
                              "_netto_nptr", "_vat_nptr",  "_netto_npa",  "_vat_npa",
                              "_netto_nps",  "_vat_nps",   "_netto_zwol", "_vat_npod",
                              "_netto_npod", "_netto_zak", "_marza_fakt"};

// The VAT amounts of one document into the rate-sum table (a sale) or the deduction privates
// (a purchase).
void document_amounts(db::WorkArea& h, const std::string& zn_fk) {
    for (const char* n : kUnitAmounts) memvar::assign(n, Value(0));
    suite::getsetptu_set(Value("ALL"), 3, 0);
    const std::string odn = db::field_text(h, "odnosnik");
    if (zn_fk.rfind("zk", 0) == 0) {
        tax::vat::Deduction d;
        if (tax::vat::strodliczen(zn_fk, suite::zaklad(), odn, d, memvar::value("sp_cfk"))) {
            const double v[11] = {d.netto_bezp, d.vat_bezp, d.netto_rozl, d.vat_rozl,
                                  d.netto_nptr, d.vat_nptr, d.netto_npa,  d.vat_npa,
                                  d.netto_nps,  d.vat_nps,  d.netto_zwol};
            for (size_t i = 0; i < 11; ++i) memvar::assign(kUnitAmounts[i], Value(v[i]));
        }
        db::areas().select_area(h.number());
        return;
    }
    Value wart_zal;
    if (val(db::field_text(h, "odn_poprz")) != 0)
        wart_zal = Value(documents::jestwaluta()
                             ? db::field_num(h, "wal_wart") + db::field_num(h, "wal_vat")
                             : db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku"));
    tax::vat::Structure s;
    tax::vat::strstawkowa("POZYCJE", zn_fk, Value(suite::zaklad()), odn, s,
                          memvar::value("sp_stawki"), Value(), wart_zal);
    memvar::assign("_netto_zak", Value(s.netto_mar));
    memvar::assign("_marza_fakt", Value(s.marza));
    db::areas().select_area(h.number());
}

// The packaging value of the document NAGLOWEK stands on (its kind current in DOKUMENT).
void packaging_amount(db::WorkArea& h) {
    const uint32_t rec = h.recno();
    memvar::assign("_wart_opak", Value(packaging::wart_opakow(db::field_text(h, "odnosnik"))));
    db::areas().select_area(h.number());
    h.go_to(rec);
}

// A sale kind that takes goods back into stock (a return): its amounts go with the sign
// changed, the rate-sum table the VAT register reads included.
bool zn_ujemny(db::WorkArea& dk) {
    return db::field_text(dk, "oper_kier") == "s" && db::field_text(dk, "magazyn") == "4";
}
void change_sign() {
    Value c[10];
    for (Value& v : c) v = Value(0);
    documents::zmien_znak(Value(-1), c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]);
}

// The kind and number a document is posted under to finance-accounting, cash and the book:
// the foreign document's when it names one whose kind the branch has (not for an internal
// issue), else its own.
void posted_under(db::WorkArea& h, db::WorkArea& dk, std::string& kind, std::string& number) {
    kind = memvar::text("_dokument");
    number = db::field_text(h, "nr_dowodu");
    const std::string obcy = db::field_text(h, "dok_obcego");
    if (alltrim(obcy).empty() || db::field_text(dk, "magazyn") == "1") return;
    db::KeepArea keep(&dk, db::KeepArea::kRecord);
    if (dk.seek(Value(vr_branch() + obcy))) {
        kind = obcy;
        number = db::field_text(h, "nr_obcego");
    }
}

// The VAT register a document enters: that of the kind of the document it names (a receipt of
// goods enters the register of the supplier's invoice, as its save enters it), unless the
// statement's kind is an internal issue or a return, or the kind table has no such kind; else
// its own kind's.
void vat_register_of(db::WorkArea& h, db::WorkArea& dk, std::string& nr_ew, std::string& rodz_ew) {
    nr_ew = db::field_text(dk, "nr_ewid");
    rodz_ew = db::field_text(dk, "rodz_ewid");
    const std::string obcy = db::field_text(h, "dok_obcego");
    const std::string magazyn = db::field_text(dk, "magazyn");
    if (alltrim(obcy).empty() || magazyn == "1" || magazyn == "4") return;
    db::KeepArea keep(&dk, db::KeepArea::kRecord);
    if (dk.seek(Value(vr_branch() + obcy))) {
        nr_ew = db::field_text(dk, "nr_ewid");
        rodz_ew = db::field_text(dk, "rodz_ewid");
    }
}

// After a document's posting: the header table back on the document in order 1, and the event
// log's line of the document.
// The progress window's line, "Dokumenty z dnia: ... zaksie`gowane !", and the date of the
// documents just posted in it.
void show_progress_line() {
    term::devpos(12, 19);
    term::devout(text::_p("Dokumenty z dnia: ") + space(10) + text::_p(" zaksie`gowane !"),
                 term::k_norm(Value(0), Value(38)));
}
void show_posted(Date d) {
    term::devpos(12, 37);
    term::devout(dtoc(d), term::k_bold(Value(0), Value(38)));
}

void posting_done(db::WorkArea& h, uint32_t rec, int do_rap, bool ok, const std::string& kind,
                  const std::string& number) {
    db::areas().select_area(h.number());
    h.set_order(1);
    h.go_to(rec);
    if (ok) {
        const Value d = db::field_value(h, "data_dok");
        show_posted(d.is_date() ? d.date() : Date{});
    }
    fs::raport(do_rap, std::string(ok ? "Przeslano" : "Nie przeslano") + " \"" + kind + "-" +
                           alltrim(number) + "\"");
}

// One document of the statement to finance-accounting: its amounts, the hand-over unless the
// account split refused, the rows by account closed, the event log. A document naming a
// foreign document is posted under that document's kind and number.
void fk_posting(db::WorkArea& h, db::WorkArea& dk, const std::string& zn_fk, bool ksdatasp,
                double& ile_ok, double& ile_bad, int do_rap) {
    const uint32_t rec = h.recno();
    const std::string magazyn = db::field_text(dk, "magazyn");
    Value ackwoty = Value::array();
    const bool lczyFK = fk_document_amounts(h, dk, zn_fk, ackwoty);
    h.go_to(rec);
    FkUnit u;
    u.zn_f = (magazyn == "1" || magazyn == "2") ? "w" : zn_fk.substr(0, 1);
    posted_under(h, dk, u.dokument, u.text_dowodu);
    // A run by the dates of sale dates its documents by their receipt dates.
    const Value d_dok = db::field_value(h, ksdatasp ? "data_wpl" : "data_dok");
    u.dokdata2 = d_dok.is_date() ? d_dok.date() : Date{};
    const Value wpl = db::field_value(h, "data_wpl");
    u.cdata_wpl = wpl.is_date() ? wpl.date() : Date{};
    const Value d = documents::data_ksieg(Value("fk"), d_dok, db::field_value(h, "data_obow"), wpl);
    u.dokdata = d.is_date() ? d.date() : u.dokdata2;
    u.all_odnosnik = db::field_text(h, "odnosnik");
    u.ackwoty = ackwoty;
    u.kwoty_dok = czyfkdok(2);
    u.uwagi_fk = db::field_text(h, "uwagi_fk");
    u.nr_ksef = db::field_text(h, "nr_ksef");
    const bool ok = lczyFK && m_do_efki(u, ile_ok, ile_bad);
    if (czyfktowar(2)) suite::zamkzestkwot(ackwoty);
    posting_done(h, rec, do_rap, ok, u.dokument, u.text_dowodu);
}

// One document of the statement to settlements: its amount to settle (gross, in the currency
// for a currency document) and VAT, its payment date, currency, payer, the document it refers
// to and its payment form, then the hand-over and the event log.
void settle_posting(db::WorkArea& h, db::WorkArea& dk, double& ile_ok, double& ile_bad,
                    int do_rap) {
    const uint32_t rec = h.recno();
    SettleUnit u;
    u.zn = db::field_text(dk, "oper_kier");
    const Value d = db::field_value(h, "data_dok");
    u.dokdata = d.is_date() ? d.date() : Date{};
    const Value p = db::field_value(h, "data_plat");
    u.platdata = p.is_date() ? p.date() : Date{};
    if (documents::jestwaluta()) {
        u.wartosc = db::field_num(h, "wal_wart") + db::field_num(h, "wal_vat");
    } else {
        u.wartosc = db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku");
        u.podatek = db::field_num(h, "kw_podatku");
    }
    u.dokument = memvar::text("_dokument");
    u.text_dowodu = db::field_text(h, "nr_dowodu");
    u.waluta = db::field_text(h, "waluta");
    u.kontrahent = memvar::text("_kontrahent");
    u.platnik = db::field_text(h, "platnik");
    daj_obcy(u.dokobcy, u.nrobcy);
    h.go_to(rec);
    u.all_odnosnik = db::field_text(h, "odnosnik");
    u.cdokinfroz = db::field_text(h, "dokument");
    u.odnosnik = u.all_odnosnik;
    u.f_plat = db::field_text(h, "forma_plat");
    if (db::has_field(h, "kzp_dokum")) u.kzp_dokum = db::field_text(h, "kzp_dokum");
    if (db::has_field(h, "kzp_numer")) u.kzp_numer = db::field_text(h, "kzp_numer");
    const bool ok = m_do_rozrach(u, ile_ok, ile_bad);
    posting_done(h, rec, do_rap, ok, u.dokument, u.text_dowodu);
}

// One document of the statement to cash and bank: the amount still to be paid on it, then the
// hand-over under the kind and number it is posted under (the foreign document's when it names
// one) with the payment's text, and the event log.
void cash_posting(db::WorkArea& h, db::WorkArea& dk, double& ile_ok, double& ile_bad, int do_rap) {
    const uint32_t rec = h.recno();
    CashUnit u;
    u.zn = db::field_text(dk, "oper_kier");
    u.wartosc = daj_wart_zapl(u.zn);
    h.go_to(rec);
    const Value d = db::field_value(h, "data_dok");
    u.dokdata = d.is_date() ? d.date() : Date{};
    posted_under(h, dk, u.dokument, u.text_dowodu);
    u.waluta = db::field_text(h, "waluta");
    u.uwagi = "zapl`ata za dokument \"" + u.dokument + "-" + alltrim(u.text_dowodu) + "\" ( " +
              dtoc(u.dokdata) + " )";
    u.all_odnosnik = db::field_text(h, "odnosnik");
    u.odnosnik = u.all_odnosnik;
    const bool ok = m_do_kasy(u, ile_ok, ile_bad);
    posting_done(h, rec, do_rap, ok, u.dokument, u.text_dowodu);
}

// A single undocumented-sales ("Sn ") document to the VAT register or the book: the number and
// remarks it is posted under are asked (F2 suggests the day's statement, "Sn: " and the date);
// Esc leaves the document's own.
void ask_sn_number(Date dokdata, std::string& nr, std::string& uwagi) {
    const std::string dzien = dtoc(dokdata);
    std::string n = nr, u = uwagi;
    if (daj_jeszcze(10, 15, n, u, "Sprzedax` niefakturowana: " + dzien, "Sn: " + dzien)) {
        nr = n;
        uwagi = u;
    }
}

struct BookDescription {
    Value jaki_opis = Value(""), opis_szcz = Value("");
};

// One document of the statement to the book or the lump-sum register: passed over when it is
// in the book already (or counts as in it, inside an advance-invoice chain); its value (split
// over the expense columns for a purchase to the book, the chain's value for the document that
// closes its chain), its lump-sum amounts, then the hand-over and the event log. A document
// naming a foreign document is posted under that document's kind and number.
void book_posting(db::WorkArea& h, db::WorkArea& dk, bool lAllOsobno, bool ask_sn, bool ksdatasp,
                  BookDescription& opis, double& ile_ok, double& ile_bad, int do_rap) {
    const uint32_t rec = h.recno();
    bool lOstZal = false;
    if (mozna_do_ks(lOstZal) != 0) return;
    h.go_to(rec);
    const std::string odn = db::field_text(h, "odnosnik");
    const std::string kier = db::field_text(dk, "oper_kier");
    const std::string magazyn = db::field_text(dk, "magazyn");
    if (lAllOsobno && !memvar::log("sp_all") && book_active())
        daj_zd_gosp(opis.jaki_opis, opis.opis_szcz, Value(true));
    h.go_to(rec);
    BookUnit u;
    u.jaki_opis = opis.jaki_opis;
    u.opis_szcz = opis.opis_szcz;
    const int kol_ks = static_cast<int>(db::field_num(h, "kol_ks"));
    u.kol = kol_ks != 0 ? kol_ks : kier == "s" ? 20 : kier == "z" ? 9 : 0;
    // A document in a foreign currency gives its value in that currency: the book's posting
    // converts it at the rate for income tax, once, whichever way the run takes the document.
    const bool waluta = documents::jestwaluta();
    const double value = waluta ? db::field_num(h, "wal_wart") : db::field_num(h, "wartosc");
    if (book_active() && kier == "z" && !magazyn.empty() && contains(magazyn, "3|5|4")) {
        ks_wyl_kol(odn, u.wartosci, u.kolumny, u.kol);
        u.osobno = true;
    } else if (lAllOsobno && lOstZal) {
        double net = 0;
        sales::daj_wart_ciagu(odn, &net);
        u.wartosc += net;
    } else if (lAllOsobno || !(kol_ks == 8 || kol_ks == 16)) {
        u.wartosc += value;
    } else {
        u.wart_dod += value;
    }
    h.go_to(rec);
    suite::sumy_rycz(suite::zaklad(), odn, waluta, u.kw);
    u.kw[0] = 0;
    const Value wpl = db::field_value(h, "data_wpl");
    u.cdata_wpl = wpl.is_date() ? wpl.date() : Date{};
    const Value d =
        documents::data_ksieg(Value("ks"), db::field_value(h, ksdatasp ? "data_wpl" : "data_dok"),
                              db::field_value(h, "data_obow"), wpl);
    u.dokdata = d.is_date() ? d.date() : Date{};
    posted_under(h, dk, u.dokument, u.text_dowodu);
    u.uwagi = db::field_text(h, "uwagi_ks");
    if (ask_sn) {
        // A foreign document's number stands; the asked one replaces the document's own.
        std::string nr = db::field_text(h, "nr_dowodu");
        const Value d_dok = db::field_value(h, "data_dok");
        ask_sn_number(d_dok.is_date() ? d_dok.date() : Date{}, nr, u.uwagi);
        if (u.dokument == memvar::text("_dokument")) u.text_dowodu = nr;
        h.go_to(rec);
    }
    u.nr_ksef = db::field_text(h, "nr_ksef");
    u.all_odnosnik = odn;
    const bool ok = m_ksieg_rycz(u, ile_ok, ile_bad);
    posting_done(h, rec, do_rap, ok, u.dokument, u.text_dowodu);
}

// The kind of a collective run: 1 day by day, 2 the whole period in one entry (asked for a
// period of one calendar month), 0 when the operator gives up.
int rodzaj_przesylu() {
    const std::string t1 = memvar::text("tekst_1");
    bool miesiac = t1 == "M";
    if (t1 == "O") {
        const Value od = memvar::value("_data_od"), dd = memvar::value("_data_do");
        miesiac = od.is_date() && dd.is_date() && !od.date().empty() &&
                  bom(od.date()).jd == bom(dd.date()).jd;
    }
    if (!miesiac) return 1;
    const int a =
        tk::_alert(Value("Prosze` wybrac` rodzaj przesyl`u dla wybranego okresu."),
                   Value::array({Value("Dzienny"), Value("Zbiorczy"), Value("Rezygnacja")}), 1);
    return a == 1 || a == 2 ? a : 0;
}

// The period a whole-period entry stands for, in parentheses.
std::string okres_uwag(Date dokdata) {
    const std::string t1 = memvar::text("tekst_1");
    std::string t = dtoc(dokdata);
    if (t1 == "M") {
        const std::string okres = memvar::text("okres");
        const Value months = memvar::value("tab_mies");
        const int m = static_cast<int>(val(okres.size() >= 6 ? okres.substr(4, 2) : ""));
        std::string name;
        if (months.is_array() && m >= 1 && static_cast<size_t>(m) <= months.arr().size())
            name = months.at(static_cast<size_t>(m)).as_str();
        t = name + " " + okres.substr(0, 4);
    } else if (t1 == "O") {
        const Value od = memvar::value("_data_od"), dd = memvar::value("_data_do");
        t = "od " + dtoc(od.is_date() ? od.date() : Date{}) + " do " +
            dtoc(dd.is_date() ? dd.date() : Date{});
    }
    return "( " + t + " )";
}

// The sums of a collective unit: the per-rate sums and the amounts in the privates named, each
// document's added as it comes.
struct UnitSums {
    std::vector<const char*> names;
    std::vector<std::pair<double, double>> stawki;  // net and VAT per rate position
    std::vector<double> totals;

    void reset() {
        suite::getsetptu_set(Value("ALL"), 3, 0);
        stawki.assign(static_cast<size_t>(suite::lstawek()), {0.0, 0.0});
        totals.assign(names.size(), 0.0);
    }
    // Adds what the amounts of one document left in the rate table and the privates.
    void add_document() {
        for (size_t i = 0; i < stawki.size(); ++i) {
            const Value key(suite::getsymbptu(static_cast<int>(i) + 1));
            stawki[i].first += suite::getsetptu_get(key, 1).value_or(0);
            stawki[i].second += suite::getsetptu_get(key, 2).value_or(0);
        }
        for (size_t i = 0; i < names.size(); ++i) totals[i] += memvar::num(names[i]);
    }
    // The unit's totals into the rate table and the privates the target's posting reads.
    void finish(bool lStrStWszystkie, bool lNetFisk) {
        Value a = Value::array({});
        for (const auto& [net, vat] : stawki)
            a.arr().push_back(Value::array({Value(net), Value(vat)}));
        if (lStrStWszystkie) tax::vat::wyliczstrukture(a, lNetFisk, memvar::value("sp_stawki"));
        suite::allnettovat_set(a);
        for (size_t i = 0; i < names.size(); ++i) memvar::assign(names[i], Value(totals[i]));
    }
};

// The amounts of a finance-accounting unit, besides the rate table.
const std::vector<const char*> kFkAmounts = {
    "netto_uslugi", "vat_uslugi",      "netto_pozostale", "vat_pozostale", "netto_material",
    "vat_material", "netto_tow_handl", "vat_tow_handl",   "netto_wyr_got", "vat_wyr_got",
    "_global_wart", "_global_sp",      "F_BRUTTO",        "F_NETTO",       "F_VAT"};

// The foreign currency of the document NAGLOWEK stands on, as the postings take it: its
// currency code for a sale of a kind that keeps currency amounts (not fiscal, not "Sn "), ""
// for a document in złoty.
std::string currency_of(db::WorkArea& h, db::WorkArea& dk) {
    const std::string waluta = db::field_text(h, "waluta");
    const bool foreign = !alltrim(waluta).empty() && !contains(waluta, "PLN|PLZ") &&
                         db::field_text(dk, "oper_kier") == "s" &&
                         val(db::field_text(dk, "fiskalny")) == 0 &&
                         contains(db::field_text(dk, "magazyn"), "3467") &&
                         memvar::text("_dokument") != "Sn ";
    return foreign ? alltrim(waluta) : std::string();
}

// The currency of the document NAGLOWEK stands on, for the postings that follow: a sale in a
// foreign currency goes to each module in that currency, converted where the module keeps
// złoty.
void document_currency(db::WorkArea& h, db::WorkArea& dk) {
    memvar::assign("_waluta", db::field_value(h, "waluta"));
    sales::ust_waluta(Value(!currency_of(h, dk).empty()));
}

// The collective run to the VAT register (1) or the book and lump-sum register (4): the
// statement's documents still to post, cut into units of one date each (przesyl 1) or one unit
// for the whole period (przesyl 2). Each unit is entered under the number and remarks the
// operator gives; in the VAT register under a collective header made for the unit, which a unit
// that gathers no document takes away again.
struct CollectiveRun {
    db::WorkArea& h;
    db::WorkArea& dk;
    int nZnacz = 1, przesyl = 1, dokivat = 0;
    bool juz_ksieg = false, lNetFisk = true, ksdatasp = false;
    std::string zn_fk;
    BookDescription opis;
    double &ile_ok, &ile_bad;
    int do_rap = 0;
    bool ujemny = false;
    // The register of the run's entries: the first document's (see vat_register_of).
    std::string nr_ew = {}, rodz_ew = {};

    bool vat() const { return nZnacz == 1; }
    Date date_of(uint32_t rec) {
        h.go_to(rec);
        const Value d =
            db::field_value(h, ksdatasp && (nZnacz == 2 || nZnacz == 4) ? "data_wpl" : "data_dok");
        return d.is_date() ? d.date() : Date{};
    }
    // A header that may head a unit: current, of the kind, not posted, through the filter of
    // the delivery dates.
    bool candidate(uint32_t rec) {
        h.go_to(rec);
        if (h.eof() || !db::field_value(h, "aktualny").as_log()) return false;
        if (db::field_text(h, "dokument") != memvar::text("_dokument")) return false;
        const char* mark = nZnacz == 1   ? "do_vat"
                           : nZnacz == 2 ? "do_fk"
                           : nZnacz == 3 ? "do_kasy"
                                         : "lp";
        if (!juz_ksieg && !empty(db::field_value(h, mark))) return false;
        if (!vat()) return true;
        const bool dost = !db::field_value(h, "data_dost").date().empty();
        return !(dokivat == 1 && !dost) && !(dokivat == 2 && dost);
    }

    void other_currency(uint32_t rec) {
        h.go_to(rec);
        const std::string w = currency_of(h, dk);
        const std::string nr = alltrim(db::field_text(h, "nr_dowodu"));
        tk::kom3(Value::array({Value("Dokument \"" + db::field_text(h, "dokument") + "\" nr " + nr +
                                     " jest w walucie " + (w.empty() ? std::string("PLN") : w) +
                                     ","),
                               Value("innej niz` pierwszy dokument przesyl`u zbiorczego."),
                               Value("Nalez`y go przesl`ac` w opcji [Wszystkie - pojedynczo].")}),
                 0, 0, 3);
        ++ile_bad;
        fs::raport(do_rap, "Nie przeslano \"" + memvar::text("_dokument") + "-" + nr + "\"");
    }

    void run(const std::vector<uint32_t>& records) {
        std::map<int32_t, std::vector<uint32_t>> units;
        // One entry is in one currency: that of the first document the run takes. A document
        // of a kind without a currency of its own in another currency is left for the posting
        // one by one, where it goes in its own (added in, its amounts would be taken as the
        // others' currency, or lost).
        std::optional<std::string> waluta;
        for (uint32_t rec : records) {
            if (!candidate(rec)) continue;
            h.go_to(rec);
            const std::string w = currency_of(h, dk);
            if (!waluta) {
                waluta = w;
                document_currency(h, dk);
            } else if (w != *waluta) {
                other_currency(rec);
                continue;
            }
            units[przesyl == 2 ? 0 : date_of(rec).jd].push_back(rec);
        }
        int wyb_wtorne = 3;
        for (auto& [key, docs] : units) {
            (void)key;
            if (!unit(docs, wyb_wtorne)) break;
            if (przesyl == 2 || memvar::text("tekst_1") == "D" || tk::przerwanie()) break;
        }
    }

    // One unit: its number and remarks asked, its documents gathered, the entry made. False
    // when the run stops here.
    bool unit(const std::vector<uint32_t>& docs, int& wyb_wtorne) {
        const Date dokdata = date_of(docs.front());
        const int kol_ks = static_cast<int>(db::field_num(h, "kol_ks"));
        const std::string kier = db::field_text(dk, "oper_kier");
        const int kol = vat() ? kol_ks : kier == "s" ? 20 : kier == "z" ? 9 : kol_ks;
        const std::string t_uwag = przesyl == 2 ? okres_uwag(dokdata) : "( " + dtoc(dokdata) + " )";
        std::string text_dowodu(static_cast<size_t>(db::field_width(h, "nr_dowodu")), ' ');
        db::WorkArea* reg = nZnacz == 1   ? db::areas().find("vat")
                            : nZnacz != 4 ? nullptr
                                          : db::areas().find(book_active() ? "ksiega" : "ryczalt");
        std::string uwagi(reg ? static_cast<size_t>(db::field_width(*reg, "uwagi")) : 0, ' ');
        const std::string tytul = przesyl == 2 ? "" : "Dokumenty z dnia : " + dtoc(dokdata);
        const std::string do_zest = (zn_fk == "sp_sn" ? "Sn: " : "") + dtoc(dokdata);
        if ((nZnacz == 1 || nZnacz == 4) &&
            !daj_jeszcze(10, 15, text_dowodu, uwagi, tytul, do_zest))
            return false;
        if (tk::przerwanie()) return false;
        std::string odn;
        if (vat()) {
            odn = zrob_odnosnik(text_dowodu, dokdata, t_uwag, memvar::text("_kontrahent"), kol);
            if (odn.empty()) {
                tk::kom3(Value::array({Value("Ksie`gowanie zostanie przerwane."),
                                       Value("Nieudane dodanie nowego rekordu !")}),
                         0, 0, 3);
                return false;
            }
            memvar::assign("_odnosnik", Value(odn));
        }
        UnitSums sums;
        if (vat()) {
            sums.names.assign(std::begin(kUnitAmounts), std::end(kUnitAmounts));
            sums.names.push_back("_wart_opak");
        } else if (nZnacz == 2)
            sums.names = kFkAmounts;
        sums.reset();
        Value ackwoty = Value::array();
        bool lczyFK = true;
        CashUnit k;
        BookUnit b;
        UnitSums book_rates, book_rates_dod;
        if (book_by_rates()) {
            book_rates.reset();
            book_rates_dod.reset();
        }
        std::string all_odnosnik;
        Date ostatnia = dokdata;
        // The receipt and issue dates of the last document taken (VAT register and
        // finance-accounting).
        Date last_wpl = dokdata, last_wst = dokdata;
        for (uint32_t rec : docs) {
            if (!candidate(rec)) continue;
            const int wtorny = static_cast<int>(db::field_num(h, "wtorny"));
            if (wtorny > 0 && !dok_wtorne(wtorny, wyb_wtorne)) continue;
            h.go_to(rec);
            if (vat()) {
                document_amounts(h, zn_fk);
                packaging_amount(h);
                sums.add_document();
                h.go_to(rec);
                const Value wpl = db::field_value(h, "data_wpl"),
                            wst = db::field_value(h, "data_wst");
                if (wpl.is_date() && !wpl.date().empty()) last_wpl = wpl.date();
                if (wst.is_date() && !wst.date().empty()) last_wst = wst.date();
            } else if (nZnacz == 2) {
                lczyFK = fk_document_amounts(h, dk, zn_fk, ackwoty) && lczyFK;
                sums.add_document();
                h.go_to(rec);
                const Value wpl = db::field_value(h, "data_wpl");
                if (wpl.is_date() && !wpl.date().empty()) last_wpl = wpl.date();
            } else if (nZnacz == 3) {
                const double still = daj_wart_zapl(db::field_text(dk, "oper_kier"));
                k.wartosc += still;
                h.go_to(rec);
                if (!paid_or_let_through(dokdata, still, t_uwag)) {
                    fs::raport(do_rap, "Nie przeslano \"" + memvar::text("_dokument") + "-" +
                                           alltrim(text_dowodu) + "\"");
                    return false;
                }
            } else if (!book_document(rec, b, book_rates, book_rates_dod)) {
                continue;
            }
            if (przesyl == 2) {
                ostatnia = date_of(rec);
                show_posted(ostatnia);
            }
            h.go_to(rec);
            all_odnosnik += db::field_text(h, "odnosnik");
        }
        bool ok = false;
        if (vat()) {
            sums.finish(lStrStWszystkie(), lNetFisk);
            if (ujemny) change_sign();
            if (all_odnosnik.empty()) {
                wykasuj(odn);
                return true;
            }
            if (zn_fk.rfind("zk", 0) == 0) save_sumy(odn, kol);
            VatUnit u;
            u.nr_ew = nr_ew;
            u.rodz_ew = rodz_ew;
            u.odnosnik = odn;
            u.dokdata = ostatnia;
            u.cdata_wpl = last_wpl;
            u.cdata_wst = last_wst;
            u.data_obow = ostatnia;
            u.text_dowodu = text_dowodu;
            u.uwagi = uwagi;
            u.all_odnosnik = all_odnosnik;
            u.zmiana_dat = przesyl == 2;
            u.zn_fk = zn_fk;
            // The delivery date is the unit's first date, the one its number was asked under.
            u.dostdata = dokivat == 2 ? Date{} : dokdata;
            ok = m_do_vatu(u, ile_ok, ile_bad);
        } else if (nZnacz == 2) {
            sums.finish(lStrStWszystkie(), lNetFisk);
            if (all_odnosnik.empty()) return true;
            FkUnit u;
            const std::string magazyn = db::field_text(dk, "magazyn");
            u.zn_f = (magazyn == "1" || magazyn == "2") ? "w" : zn_fk.substr(0, 1);
            u.dokument = memvar::text("_dokument");
            u.text_dowodu = text_dowodu;
            u.dokdata = u.dokdata2 = ostatnia;
            // The rate for income tax is that of the day before the receipt of the unit's last
            // document, as the book's collective entry takes it.
            u.cdata_wpl = last_wpl;
            h.go_to(docs.front());
            u.uwagi_fk = db::field_text(h, "uwagi_fk");
            u.all_odnosnik = all_odnosnik;
            u.wszystkie = true;
            u.show = przesyl != 2;
            u.ackwoty = ackwoty;
            u.kwoty_dok = czyfkdok(2);
            // A unit the account split refused is not handed over: logged as not passed, not
            // counted.
            ok = lczyFK && m_do_efki(u, ile_ok, ile_bad);
            if (czyfktowar(2)) suite::zamkzestkwot(ackwoty);
        } else if (nZnacz == 3) {
            if (all_odnosnik.empty()) return true;
            k.zn = db::field_text(dk, "oper_kier");
            k.dokument = memvar::text("_dokument");
            k.text_dowodu = "";
            k.waluta = "PLN";
            k.uwagi = "zapl`ata za dokumenty \"" + k.dokument + "\" : " + t_uwag;
            k.dokdata = ostatnia;
            k.all_odnosnik = all_odnosnik;
            k.wszystkie = true;
            ok = m_do_kasy(k, ile_ok, ile_bad);
        } else {
            if (all_odnosnik.empty()) return true;
            if (book_by_rates()) {
                b.wart_dod = net_of(book_rates_dod);
                b.wartosc = net_of(book_rates);
            }
            b.jaki_opis = opis.jaki_opis;
            b.opis_szcz = opis.opis_szcz;
            b.kol = kol;
            b.dokdata = ostatnia;
            b.dokument = memvar::text("_dokument");
            b.text_dowodu = text_dowodu;
            b.uwagi = uwagi;
            b.all_odnosnik = all_odnosnik;
            ok = m_ksieg_rycz(b, ile_ok, ile_bad);
        }
        if (ok) show_posted(ostatnia);
        fs::raport(do_rap, std::string(ok ? "Przeslano" : "Nie przeslano") + " \"" +
                               memvar::text("_dokument") + "-" + alltrim(text_dowodu) + "\"");
        return true;
    }

    // A document of a collective cash run whose kind keeps settlements (and is not a fiscal
    // kind) that the settlements do not show paid: the operator decides whether the run goes
    // on. False when not: the unit is not posted and the run ends.
    bool paid_or_let_through(Date dokdata, double still, const std::string& t_uwag) {
        const std::string fisk = db::field_text(dk, "fiskalny");
        if (fisk == "1" || fisk == "2" || db::field_text(dk, "rozrach") == "0") return true;
        suite::Payment p;
        p.sp_kasa = 1;
        p.kontrahent = db::field_text(h, "kontrahent");
        p.data_zapl = p.data_dok = dokdata;
        p.kwota = still;
        const std::string waluta = alltrim(memvar::text("_waluta"));
        p.waluta = waluta.empty() || !documents::jestwaluta() ? "PLN" : waluta;
        p.dokument = db::field_text(dk, "dokument");
        p.oper_kier = db::field_text(dk, "oper_kier");
        p.nr_dowodu = p.oper_kier == "z" && db::field_text(dk, "magazyn") == "5"
                          ? db::field_text(h, "nr_obcego")
                          : db::field_text(h, "nr_dowodu");
        p.uwagi = text::_p(t_uwag);
        // Asked of the entry where the document's posting stands (the payer's account when the
        // settlements run put it there).
        const std::string odnosnik = db::field_text(h, "odnosnik");
        const auto standing = suite::entry_of_document(p.oper_kier, odnosnik);
        if (standing) {
            p.dokument = standing->dokument;
            p.nr_dowodu = standing->nr_dowodu;
            p.kontrahent = standing->kontrahent;
        }
        // An entry under its data that holds another document's share (the document holding
        // none) does not show it paid.
        if ((standing || !suite::entry_of_another(p.oper_kier, p.dokument, p.nr_dowodu,
                                                  p.kontrahent, odnosnik)) &&
            suite::zaplacony(p))
            return true;
        const Value d = db::field_value(h, "data_dok");
        return tk::decyzja(
            false, Value("Czy mimo to chcesz kotynuowac` przesyl` do KASY/BANKU ?"), 0, 0,
            Value::array({Value("Dokument: " + db::field_text(h, "dokument") + " " +
                                alltrim(db::field_text(h, "nr_dowodu"))),
                          Value("z dnia: " + (d.is_date() ? dtoc(d.date()) : std::string()) +
                                " nie zostal` zapl`acony!")}));
    }

    // The book amounts of one document of a collective unit: its value (in the currency for a
    // currency document) in the unit's column, or aside for the columns 8 and 16, and its
    // lump-sum amounts. False for a document that is in the book already or counts as in it.
    bool book_document(uint32_t rec, BookUnit& b, UnitSums& stawki, UnitSums& stawki_dod) {
        bool lOstZal = false;
        if (mozna_do_ks(lOstZal) != 0) return false;
        h.go_to(rec);
        const int kol_ks = static_cast<int>(db::field_num(h, "kol_ks"));
        const bool waluta = documents::jestwaluta();
        const double value = waluta ? db::field_num(h, "wal_wart") : db::field_num(h, "wartosc");
        if (book_by_rates()) {
            // Receipts: the VAT structure of their lines, summed per rate for the unit.
            document_amounts(h, zn_fk);
            (kol_ks == 8 || kol_ks == 16 ? stawki_dod : stawki).add_document();
            h.go_to(rec);
        } else if (kol_ks == 8 || kol_ks == 16) {
            b.wart_dod += value;
        } else {
            b.wartosc += value;
        }
        double kw[10]{};
        suite::sumy_rycz(suite::zaklad(), db::field_text(h, "odnosnik"), waluta, kw);
        kw[0] = 0;
        for (size_t k = 0; k < 10; ++k) b.kw[k] += kw[k];
        h.go_to(rec);
        const Value wpl = db::field_value(h, "data_wpl");
        b.cdata_wpl = wpl.is_date() ? wpl.date() : Date{};
        return true;
    }

    // A collective unit of receipts enters the book with the net of its rate sums.
    bool book_by_rates() const { return nZnacz == 4 && memvar::log("p_vat") && lStrStWszystkie(); }
    // The net of a unit's rate sums, completed as the VAT register's are.
    double net_of(UnitSums& sums) const {
        sums.finish(true, lNetFisk);
        return suite::getsetptu_get(Value("ALL"), 1).value_or(0);
    }

    bool lStrStWszystkie() const {
        return db::field_text(dk, "fiskalny") == "1" &&
               (przesyl != 1 || db::field_text(dk, "magazyn") != "4") && zn_fk.rfind("sp", 0) == 0;
    }
};

// The VAT rates of the run's side in force while it runs: a purchase's lines (and every
// warehouse document's) carry the symbols of the purchase rates, which the warehouse editor
// loads while they are entered, and a sale's those of the sales rates. Under the other side's
// table a symbol may have no rate or another one, and the document's amounts would come out
// wrong or 0. The table in force before the run (its kind and country) is in force after it.
class SideRates {
  public:
    explicit SideRates(const std::string& zn_fk)
        : kind_(zn_fk.rfind("zk", 0) == 0 ? 2 : 1),
          before_(suite::current_vat_kind()),
          country_(suite::osskraj()) {
        if (before_ == kind_) return;
        ok_ = suite::ini_stawki(kind_);
        loaded_ = ok_;
    }
    ~SideRates() {
        if (loaded_ && before_ > 0) suite::ini_stawki(before_, country_);
    }
    SideRates(const SideRates&) = delete;
    SideRates& operator=(const SideRates&) = delete;
    bool ok() const { return ok_; }

  private:
    int kind_;
    int before_;
    std::string country_;
    bool ok_ = true;
    bool loaded_ = false;
};

// The run in the operator's words, for its note: the statement's kind, the module and the
// period ("Fa  -> rejestr VAT, okres: 03.2024").
std::string run_description(const std::string& kind, int nZnacz, const char* target) {
    const std::string module = nZnacz == 1   ? "rejestr VAT"
                               : nZnacz == 2 ? "FK"
                               : nZnacz == 3 ? "kasa/bank"
                               : nZnacz == 5 ? "rozrachunki"
                               : std::string(target) == "KSIEGA"
                                   ? "ksie`ga przychodo`w i rozchodo`w"
                                   : "ewidencja ryczal`tu";
    const std::string t1 = memvar::text("tekst_1");
    std::string okres;
    if (t1 == "M") {
        const std::string m = memvar::text("okres");
        okres = m.size() >= 6 ? m.substr(4, 2) + "." + m.substr(0, 4) : m;
    } else if (t1 == "O") {
        okres =
            dtoc(memvar::value("_data_od").date()) + " - " + dtoc(memvar::value("_data_do").date());
    } else {
        okres = dtoc(memvar::value("_data_dok").date());
    }
    return kind + " -> " + module + ", okres: " + okres;
}

}  // namespace

// The run of the statement's documents to one of the suite's modules, one document per
// posting. The collective run is refused before anything is written. The collective run and the
// other modules are refused before anything is written.
void przesyl_do(int nZnacz, bool juz_ksieg, bool lNetFisk, bool ksdatasp, int dokivat) {
    const std::string tekst_3 = memvar::text("tekst_3");
    const bool lAllOsobno = tekst_3 == "Wszystkie - pojedynczo";
    const bool lWszystkie = tekst_3 == "Wszystkie";
    // An unknown target takes nothing; settlements are never passed collectively (the
    // statement says so before it offers the run).
    if (nZnacz < 1 || nZnacz > 5 || (lWszystkie && nZnacz == 5)) return;
    const bool fk = nZnacz == 2, settle = nZnacz == 5, book = nZnacz == 4, cash = nZnacz == 3;
    const char* mark = fk       ? "do_fk"
                       : settle ? "rozrach"
                       : book   ? "lp"
                       : cash   ? "do_kasy"
                                : "do_vat";
    db::WorkArea* h = vr_header();
    db::WorkArea* dk = db::areas().find("dokument");
    if (!h || !dk) return;
    HeaderBack back(h);
    db::areas().select_area(h->number());
    const std::string fisk = db::field_text(*dk, "fiskalny");
    const int do_rap = (fisk == "1" || fisk == "2") ? 8503 : 6012;
    const char* target = fk       ? "FK"
                         : settle ? "ROZRACH"
                         : cash   ? "KASA"
                         : book   ? (book_active() ? "KSIEGA" : "RYCZALT")
                                  : "VAT";
    fs::raport(do_rap, std::string("Rozpoczecie przesylu => ") + target);
    memvar::PrivateScope scope;
    for (const char* n : kUnitAmounts) scope.declare(n, Value(0));
    for (const char* n : {"netto_uslugi", "vat_uslugi", "netto_pozostale", "vat_pozostale",
                          "netto_material", "vat_material", "netto_tow_handl", "vat_tow_handl",
                          "netto_wyr_got", "vat_wyr_got", "_global_wart", "_global_sp", "F_BRUTTO",
                          "F_NETTO", "F_VAT", "_wart_opak", "OSS_NETTO", "OSS_VAT"})
        scope.declare(n, Value(0));
    const std::string kind = memvar::text("_dokument");
    // The statement's kind must be found in the kind table: a kind table whose index lost it
    // posts nothing.
    if (db::field_text(*dk, "dokument") != kind) {
        dk->set_order(1);
        if (!dk->seek(Value(vr_branch() + kind))) {
            tk::kom3(Value("Trzeba wykonac` indeksowanie dla bazy DOKUMENT !"), 0, 0, 3);
            fs::raport(do_rap, "Przesyl przerwany");
            return;
        }
    }
    const std::string zn_fk = operation_key();
    const SideRates rates(zn_fk);
    if (!rates.ok()) {
        tk::kom3(
            Value::array({Value("Nie zainicjowane stawki VAT"), Value(suite::vat_rates_failure())}),
            0, 0, 3);
        fs::raport(do_rap, "Przesyl przerwany");
        return;
    }
    double ile_ok = 0, ile_bad = 0;
    int wyb_wtorne = 3;
    const int przesyl = lWszystkie ? rodzaj_przesylu() : 1;
    if (przesyl == 0) {
        fs::raport(do_rap, "Przesyl przerwany");
        return;
    }
    // A station killed in the middle of the run leaves each document posted whole or not at
    // all: its next start says which run it was and how far it got.
    suite::begin_run("posting", run_description(kind, nZnacz, target));
    suite::RunEnd run_end;
    tk::WindowGuard okno(
        tk::_rozwin(-2, 10, 18, 13, 62, text::_p("Trwa ksie`gowanie dokumento`w ..."), Value(38)));
    show_progress_line();
    // The book's description of economic events: asked once here, unless it is asked for each
    // document of a one-by-one run.
    BookDescription opis;
    if (book && book_active() && !(lAllOsobno && !memvar::log("sp_all")))
        daj_zd_gosp(opis.jaki_opis, opis.opis_szcz, Value(false));
    // The documents of the run: the chosen one, or the statement's selection.
    // With the dates of sale the statement is dated by the receipt date: the run selects by it
    // too, as the printed statement did.
    std::vector<uint32_t> records;
    if (lAllOsobno || lWszystkie) {
        h->set_order(ksdatasp ? 8 : 1);
        zrob_warunki(ksdatasp);
        for (h->go_top(); !h->eof(); h->skip(1)) records.push_back(h->recno());
        db::cmfilter(std::nullopt);
        db::cmx_set_scope(*h, 0, Value());
        db::cmx_set_scope(*h, 1, Value());
    } else {
        h->set_order(3);
        if (h->seek(Value(vr_branch() + memvar::text("_odnosnik"))))
            records.push_back(h->recno());
        else if (nZnacz == 1)
            // The statement printed the chosen document: a reference that is not found now
            // tells of a damaged index, and the VAT register is not written on a guess.
            tk::kom3(Value::array({Value("Ksie`gowanie zostanie przerwane."),
                                   Value("Pliki indeksowe moga` byc` uszkodzone !")}),
                     0, 0, 3);
    }
    // A collective run takes the currency of the first document it posts (below); one document
    // at a time, each document's own.
    if (!records.empty()) h->go_to(records.front());
    document_currency(*h, *dk);
    if (lWszystkie) {
        db::areas().select_area(h->number());
        h->set_order(1);
        CollectiveRun c{
            *h,        *dk,      nZnacz,   przesyl, (dokivat == 1 || dokivat == 2) ? dokivat : 0,
            juz_ksieg, lNetFisk, ksdatasp, zn_fk,   opis,
            ile_ok,    ile_bad,  do_rap};
        c.ujemny = zn_ujemny(*dk);
        if (!records.empty()) h->go_to(records.front());
        vat_register_of(*h, *dk, c.nr_ew, c.rodz_ew);
        c.run(records);
        records.clear();
    }
    // A single undocumented-sales document is posted under the number the operator gives.
    const bool sn_single = !lAllOsobno && !lWszystkie && zn_fk == "sp_sn";
    for (uint32_t rec : records) {
        if (tk::przerwanie()) break;
        db::areas().select_area(h->number());
        h->set_order(1);
        h->go_to(rec);
        if (h->eof() || !db::field_value(*h, "aktualny").as_log()) continue;
        if (db::field_text(*h, "dokument") != kind) continue;
        if (!juz_ksieg && !empty(db::field_value(*h, mark))) continue;
        const std::string odn = db::field_text(*h, "odnosnik");
        const std::string nr = db::field_text(*h, "nr_dowodu");
        const int wtorny = static_cast<int>(db::field_num(*h, "wtorny"));
        if (wtorny > 0 && !dok_wtorne(wtorny, wyb_wtorne)) continue;
        h->go_to(rec);
        memvar::assign("_odnosnik", Value(odn));
        memvar::assign("_kontrahent", db::field_value(*h, "kontrahent"));
        // A document posted on its own goes in its own currency: a kind without a currency of
        // its own lets each of its documents have one, and a złoty invoice after a euro one (or
        // a euro one after a złoty one) is still posted in what it is.
        document_currency(*h, *dk);
        h->go_to(rec);
        if (fk) {
            fk_posting(*h, *dk, zn_fk, ksdatasp, ile_ok, ile_bad, do_rap);
            continue;
        }
        if (settle) {
            settle_posting(*h, *dk, ile_ok, ile_bad, do_rap);
            continue;
        }
        if (book) {
            book_posting(*h, *dk, lAllOsobno, sn_single, ksdatasp, opis, ile_ok, ile_bad, do_rap);
            continue;
        }
        if (cash) {
            cash_posting(*h, *dk, ile_ok, ile_bad, do_rap);
            continue;
        }
        document_amounts(*h, zn_fk);
        if (zn_ujemny(*dk)) change_sign();
        packaging_amount(*h);
        h->go_to(rec);
        VatUnit u;
        vat_register_of(*h, *dk, u.nr_ew, u.rodz_ew);
        u.odnosnik = odn;
        u.dokdata = db::field_value(*h, "data_dok").date();
        u.cdata_wpl = db::field_value(*h, "data_wpl").date();
        u.cdata_wst = db::field_value(*h, "data_wst").date();
        u.data_obow = db::field_value(*h, "data_obow").date();
        u.text_dowodu = nr;
        if (sn_single) {
            db::WorkArea* v = db::areas().find("vat");
            u.uwagi.assign(v ? static_cast<size_t>(db::field_width(*v, "uwagi")) : 0, ' ');
            ask_sn_number(u.dokdata, u.text_dowodu, u.uwagi);
            h->go_to(rec);
        }
        u.all_odnosnik = odn;
        u.zn_fk = zn_fk;
        u.dostdata = db::field_value(*h, "data_dost").date();
        const bool ok = m_do_vatu(u, ile_ok, ile_bad);
        if (ok) show_posted(u.dokdata);
        fs::raport(do_rap, std::string(ok ? "Przeslano" : "Nie przeslano") + " \"" + kind + "-" +
                               alltrim(nr) + "\"");
    }
    okno.close();
    tk::kom3(Value::array(
                 {Value("Przesyl`anie dokumento`w zakon`czone."),
                  Value("Liczba pozycji zaksie`gowanych :    " + alltrim(str(ile_ok, 10, 0))),
                  Value("Liczba pozycji nie zaksie`gowanych: " + alltrim(str(ile_bad, 10, 0)))}),
             0, 0, 3);
}

namespace {

const expr::Registrar reg_wykasuj("WYKASUJ", [](expr::Args& a) {
    wykasuj(a[0].as_str());
    return Value();
});

}  // namespace

}  // namespace posting

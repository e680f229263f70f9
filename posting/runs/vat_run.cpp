// The posting marks (ZAPISZ_LP), the VAT register's posting of a unit (M_DO_VATU with
// ZMIEN_DATE and WYKASUJ) and the posting run of the statement to the VAT register or to
// finance-accounting, document by document (the one chosen document, or every document of the
// statement one by one).
//
// The entries go through the same register routines as the saves' postings (STAWKIDOVAT,
// ODLICZDOVAT): an entry is found by its document's reference and replaced, so a document
// posted again after a posting whose mark was lost stands in the register once.
#include <string>

#include "documents/book_posting.h"
#include "documents/currency.h"
#include "documents/vat_register.h"
#include "documents/vat_structure.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/raport.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "posting/event_description.h"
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
    for (size_t i = 0; i + 6 <= all_odnosnik.size(); i += 6) {
        if (!h->seek(Value(vr_branch() + std::string(all_odnosnik.substr(i, 6))))) continue;
        if (!db::_rec_lock()) {
            ++ile_bad;
            continue;
        }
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
    h->table().flush();
    db::_db_unlock(0);
    h->set_order(1);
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
    if (!h) return;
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
    bool wynik = false;
    {
        HeaderBack back(h);
        db::areas().select_area(h->number());
        h->set_order(3);
        if (!h->seek(Value(vr_branch() + u.odnosnik))) return false;
        if (u.zmiana_dat) u.cdata_wst = u.cdata_wpl = u.data_obow = u.dokdata;
        double kurs_vat = 0;
        std::string id_kurs_vat;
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
    if (contains("FV|WD|EX|NO|SW|ND|ZV|WT|IS|DN", db::field_text(*dk, "rodz_ewid")) &&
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

// After a document's posting: the header table back on the document in order 1, and the event
// log's line of the document.
void posting_done(db::WorkArea& h, uint32_t rec, int do_rap, bool ok, const std::string& kind,
                  const std::string& number) {
    db::areas().select_area(h.number());
    h.set_order(1);
    h.go_to(rec);
    fs::raport(do_rap, std::string(ok ? "Przeslano" : "Nie przeslano") + " \"" + alltrim(kind) +
                           "-" + alltrim(number) + "\"");
}

// One document of the statement to finance-accounting: its amounts, the hand-over unless the
// account split refused, the rows by account closed, the event log. A document naming a
// foreign document is posted under that document's kind and number.
void fk_posting(db::WorkArea& h, db::WorkArea& dk, const std::string& zn_fk, double& ile_ok,
                double& ile_bad, int do_rap) {
    const uint32_t rec = h.recno();
    const std::string magazyn = db::field_text(dk, "magazyn");
    Value ackwoty = Value::array();
    const bool lczyFK = fk_document_amounts(h, dk, zn_fk, ackwoty);
    h.go_to(rec);
    FkUnit u;
    u.zn_f = (magazyn == "1" || magazyn == "2") ? "w" : zn_fk.substr(0, 1);
    posted_under(h, dk, u.dokument, u.text_dowodu);
    const Value d_dok = db::field_value(h, "data_dok");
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
    const bool ok = m_do_kasy(u, ile_ok, ile_bad);
    posting_done(h, rec, do_rap, ok, u.dokument, u.text_dowodu);
}

struct BookDescription {
    Value jaki_opis = Value(""), opis_szcz = Value("");
};

// One document of the statement to the book or the lump-sum register: passed over when it is
// in the book already (or counts as in it, inside an advance-invoice chain); its value (split
// over the expense columns for a purchase to the book, the chain's value for the document that
// closes its chain), its lump-sum amounts, then the hand-over and the event log. A document
// naming a foreign document is posted under that document's kind and number.
void book_posting(db::WorkArea& h, db::WorkArea& dk, bool lAllOsobno, BookDescription& opis,
                  double& ile_ok, double& ile_bad, int do_rap) {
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
    const bool waluta = documents::jestwaluta();
    const double value = waluta ? db::field_num(h, "wal_wart") : db::field_num(h, "wartosc");
    if (book_active() && kier == "z" && !magazyn.empty() && contains("3|5|4", magazyn)) {
        ks_wyl_kol(odn, u.wartosci, u.kolumny, u.kol);
        u.osobno = true;
    } else if (lAllOsobno && lOstZal) {
        double net = 0;
        sales::daj_wart_ciagu(odn, &net);
        u.wartosc += net;
    } else if (lAllOsobno || !(kol_ks == 8 || kol_ks == 16)) {
        u.wartosc += lAllOsobno ? db::field_num(h, "wartosc") : value;
    } else {
        u.wart_dod += value;
    }
    h.go_to(rec);
    suite::sumy_rycz(suite::zaklad(), odn, waluta, u.kw);
    u.kw[0] = 0;
    const Value wpl = db::field_value(h, "data_wpl");
    u.cdata_wpl = wpl.is_date() ? wpl.date() : Date{};
    const Value d = documents::data_ksieg(Value("ks"), db::field_value(h, "data_dok"),
                                          db::field_value(h, "data_obow"), wpl);
    u.dokdata = d.is_date() ? d.date() : Date{};
    posted_under(h, dk, u.dokument, u.text_dowodu);
    u.uwagi = db::field_text(h, "uwagi_ks");
    u.nr_ksef = db::field_text(h, "nr_ksef");
    u.all_odnosnik = odn;
    const bool ok = m_ksieg_rycz(u, ile_ok, ile_bad);
    posting_done(h, rec, do_rap, ok, u.dokument, u.text_dowodu);
}

}  // namespace

// The run of the statement's documents to one of the suite's modules, one document per
// posting. The collective run is refused before anything is written. The collective run and the
// other modules are refused before anything is written.
void przesyl_do(int nZnacz, bool juz_ksieg, bool lNetFisk, bool ksdatasp, int dokivat) {
    (void)lNetFisk;
    (void)dokivat;
    (void)ksdatasp;
    const std::string tekst_3 = memvar::text("tekst_3");
    const bool lAllOsobno = tekst_3 == "Wszystkie - pojedynczo";
    if (nZnacz < 1 || nZnacz > 5 || tekst_3 == "Wszystkie") {
        przesyl_niezbudowany(nZnacz);
        return;
    }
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
    for (const char* n :
         {"netto_uslugi", "vat_uslugi", "netto_pozostale", "vat_pozostale", "netto_material",
          "vat_material", "netto_tow_handl", "vat_tow_handl", "netto_wyr_got", "vat_wyr_got",
          "_global_wart", "_global_sp", "F_BRUTTO", "F_NETTO", "F_VAT", "_wart_opak"})
        scope.declare(n, Value(0));
    const std::string kind = memvar::text("_dokument");
    const std::string nr_ew = db::field_text(*dk, "nr_ewid");
    const std::string rodz_ew = db::field_text(*dk, "rodz_ewid");
    const std::string zn_fk = operation_key();
    memvar::assign("_waluta", db::field_value(*dk, "waluta"));
    const std::string waluta = memvar::text("_waluta");
    sales::ust_waluta(Value(!alltrim(waluta).empty() && !contains("PLN|PLZ", waluta) &&
                            db::field_text(*dk, "oper_kier") == "s" && val(fisk) == 0 &&
                            contains("3467", db::field_text(*dk, "magazyn")) && kind != "Sn "));
    double ile_ok = 0, ile_bad = 0;
    int wyb_wtorne = 3;
    tk::WindowGuard okno(
        tk::_rozwin(-2, 10, 18, 13, 62, text::_p("Trwa ksie`gowanie dokumento`w ..."), Value(38)));
    // The book's description of economic events: asked once here, unless it is asked for each
    // document of a one-by-one run.
    BookDescription opis;
    if (book && book_active() && !(lAllOsobno && !memvar::log("sp_all")))
        daj_zd_gosp(opis.jaki_opis, opis.opis_szcz, Value(false));
    // The documents of the run: the chosen one, or the statement's selection.
    std::vector<uint32_t> records;
    if (lAllOsobno) {
        h->set_order(1);
        zrob_warunki(false);
        for (h->go_top(); !h->eof(); h->skip(1)) records.push_back(h->recno());
        db::cmfilter(std::nullopt);
        db::cmx_set_scope(*h, 0, Value());
        db::cmx_set_scope(*h, 1, Value());
    } else {
        h->set_order(3);
        if (h->seek(Value(vr_branch() + memvar::text("_odnosnik")))) records.push_back(h->recno());
    }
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
        if (fk) {
            fk_posting(*h, *dk, zn_fk, ile_ok, ile_bad, do_rap);
            continue;
        }
        if (settle) {
            settle_posting(*h, *dk, ile_ok, ile_bad, do_rap);
            continue;
        }
        if (book) {
            book_posting(*h, *dk, lAllOsobno, opis, ile_ok, ile_bad, do_rap);
            continue;
        }
        if (cash) {
            cash_posting(*h, *dk, ile_ok, ile_bad, do_rap);
            continue;
        }
        document_amounts(*h, zn_fk);
        h->go_to(rec);
        VatUnit u;
        u.nr_ew = nr_ew;
        u.rodz_ew = rodz_ew;
        u.odnosnik = odn;
        u.dokdata = db::field_value(*h, "data_dok").date();
        u.cdata_wpl = db::field_value(*h, "data_wpl").date();
        u.cdata_wst = db::field_value(*h, "data_wst").date();
        u.data_obow = db::field_value(*h, "data_obow").date();
        u.text_dowodu = nr;
        u.all_odnosnik = odn;
        u.zn_fk = zn_fk;
        u.dostdata = db::field_value(*h, "data_dost").date();
        const bool ok = m_do_vatu(u, ile_ok, ile_bad);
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

// Data of the printed document that the field codes read: the payments (DAJ_ZAPL, TAB_PLAT,
// DSPRZWPLOB), the corrected document and its customer (DAJ_KORYG, KNT_KORYG), the linked
// document texts, the printed number and the user header fields (TXT_NR_WTORNY, DAJ_TXT_DOW,
// DAJ_FX). Every routine restores the work areas it moved in.
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/records.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/schema.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "print/engine/engine.h"
#include "print/engine/state.h"

using namespace platform;

namespace print {

Value daj_kontrahenta(const Value& dane);
double daj_zapl_for_print();

namespace {

Value fld(db::WorkArea* w, const char* name) {
    if (!w || w->eof() || w->field_index(name) < 0) return Value();
    return w->get(w->field_index(name));
}
std::string fstr(db::WorkArea* w, const char* name) {
    return fld(w, name).as_str();
}
std::string date_text(const Value& d) {
    return d.is_date() ? dtoc(d.date()) : std::string();
}
std::string branch() {
    return suite::przeds() + suite::zaklad();
}

}  // namespace

namespace {

// The sum of the payments under the document's data that `which` counts as the document
// odnosnik's.
double paid_for(const std::string& kontr, const std::string& oper_kier, const std::string& dok,
                const std::string& nr_dowodu, suite::EntryPayments which,
                const std::string& odnosnik) {
    db::WorkArea* p = db::areas().find("platnosc");
    if (!p) return 0;
    db::KeepArea keep(p, db::KeepArea::kOrderRecord);
    // Order 1 leads with the settlement reference; the document's key has its own tag.
    if (!p->set_order(suite::kPlatnoscDocumentTag)) return 0;
    double sum = 0;
    for (p->seek(Value(branch() + oper_kier + kontr + dok + nr_dowodu)); !p->eof(); p->skip(1)) {
        // The branch too: the next branch's payments of the same number follow in the index.
        if (fstr(p, "przeds") != suite::przeds() || fstr(p, "zaklad") != suite::zaklad() ||
            fstr(p, "nr_dowodu") != nr_dowodu || fstr(p, "dokument") != dok ||
            fstr(p, "oper_kier") != oper_kier || fstr(p, "kontrahent") != kontr)
            break;
        if (suite::payment_counted(which, *p, odnosnik)) sum += fld(p, "kwota").as_num(0);
    }
    return sum;
}

}  // namespace

// DAJ_ZAPL(cKontr, cOper_kier, cDok, cNrDowodu): the sum paid for the document.
double daj_zapl(const std::string& kontr, const std::string& oper_kier, const std::string& dok,
                const std::string& nr_dowodu) {
    return paid_for(kontr, oper_kier, dok, nr_dowodu, suite::EntryPayments::all, "");
}

double daj_zapl_for_print() {
    db::WorkArea* nag = db::areas().find("naglowek");
    db::WorkArea* dok = db::areas().find("dokument");
    // The payments under the document's data of an entry that is not its own are another's; of
    // its entry holding what a deletion kept too, those naming it are its own.
    const suite::EntryPayments which =
        suite::entry_payments(fstr(dok, "oper_kier"), fstr(nag, "dokument"), fstr(nag, "nr_dowodu"),
                              memvar::text("_kontrahent"), fstr(nag, "odnosnik"));
    if (which == suite::EntryPayments::none) return 0;
    return paid_for(memvar::text("_kontrahent"), fstr(dok, "oper_kier"), fstr(nag, "dokument"),
                    fstr(nag, "nr_dowodu"), which, fstr(nag, "odnosnik"));
}

std::string dsprzwplob() {
    db::WorkArea* nag = db::areas().find("naglowek");
    if (fld(nag, "status").as_num(0) != 0) return "";
    Value d = fld(nag, "data_wpl");
    if (memvar::num("p_data_sp") == 2 && blank(fstr(nag, "dok_obcego")) && d.is_date()) {
        int y = 0, m = 0, day = 0;
        split_date(d.date(), y, m, day);
        return "   " + strzero(m, 2) + "." + strzero(y, 4);
    }
    return date_text(d);
}

Value tab_plat() {
    Array lines;
    db::WorkArea* roz = db::areas().find("rozrach");
    db::WorkArea* pl = db::areas().find("platnosc");
    db::WorkArea* dok = db::areas().find("dokument");
    db::WorkArea* nag = db::areas().find("naglowek");
    if (!roz || !pl || !dok || !nag) return Value::array();
    db::KeepArea k1(dok, db::KeepArea::kOrderRecord), k2(roz, db::KeepArea::kOrderRecord),
        k3(pl, db::KeepArea::kOrderRecord);
    dok->set_order(1);
    roz->set_order(1);
    if (pl->order_count() >= 7) pl->set_order(7);
    if (!dok->seek(Value(branch() + fstr(nag, "dokument")))) return Value::array();
    if (!roz->seek(Value(branch() + fstr(dok, "oper_kier") + fstr(nag, "dokument") +
                         fstr(nag, "nr_dowodu") + fstr(nag, "kontrahent"))))
        return Value::array();
    // An entry under the document's data that is another's (a deleted document's kept by its
    // deletion) prints none of its payments for this document; its entry holding what a deletion
    // kept too, those naming it.
    const suite::EntryPayments which =
        suite::entry_payments(fstr(dok, "oper_kier"), fstr(nag, "dokument"), fstr(nag, "nr_dowodu"),
                              fstr(nag, "kontrahent"), fstr(nag, "odnosnik"));
    if (which == suite::EntryPayments::none) return Value::array();
    const std::string rozr = fstr(roz, "rozr_odn");
    if (!pl->seek(Value(branch() + rozr))) return Value::array();
    for (; !pl->eof() && fstr(pl, "rozr_odn") == rozr && fstr(pl, "zaklad") == suite::zaklad() &&
           fstr(pl, "przeds") == suite::przeds();
         pl->skip(1)) {
        if (!suite::payment_counted(which, *pl, fstr(nag, "odnosnik"))) continue;
        if (lines.empty()) {
            lines.push_back(
                Value(text::_p(" Forma pl`atnos`ci                 Data        Kwota ")));
            lines.push_back(Value(std::string(64, '-')));
        }
        lines.push_back(Value(" " + padr(text::_p(fstr(pl, "forma_zapl")), 30) + "  " +
                              date_text(fld(pl, "data_zapl")) + "  " +
                              transform(fld(pl, "kwota"), "999 999 999 999.99")));
    }
    return Value::array(std::move(lines));
}

bool daj_koryg(const std::string& odn, std::string& dok, std::string& nr, Value& data) {
    db::WorkArea* nag = db::areas().find("naglowek");
    dok = std::string(3, ' ');
    nr = std::string(50, ' ');
    data = Value(Date{});
    if (!nag) return true;
    db::KeepArea keep(nag, db::KeepArea::kOrderRecord);
    nag->set_order(3);
    if (nag->seek(Value(branch() + odn))) {
        dok = fstr(nag, "dokument");
        nr = fstr(nag, "nr_dowodu");
        data = fld(nag, "data_dok");
    }
    return true;
}

bool knt_koryg(const std::string& odn) {
    db::WorkArea* nag = db::areas().find("naglowek");
    db::WorkArea* k = db::areas().find("kontrahe");
    if (!nag) return true;
    const std::string line = alltrim(fstr(nag, "dokument")) + " " + alltrim(fstr(nag, "nr_dowodu"));
    const std::string when = date_text(fld(nag, "data_dok"));
    db::KeepArea keep_n(nag, db::KeepArea::kOrderRecord);
    nag->set_order(3);
    if (!nag->seek(Value(branch() + odn))) {
        tk::kom3(
            lines_value({"Brak dokumentu korygowanego dla dokumentu:", line + "z dnia: " + when}),
            0, 0, 4);
        return true;
    }
    if (!k) return true;
    db::KeepArea keep_k(k, db::KeepArea::kOrderRecord);
    k->set_order(1);
    if (!k->seek(Value(suite::przeds() + fstr(nag, "kontrahent")))) {
        tk::kom3(lines_value({"Brak kontrahenta dla dokumentu:", line + "z dnia: " + when}), 0, 0,
                 4);
        return true;
    }
    Value d;
    {
        db::AreaGuard g(k->number());
        d = suite::customers::dane_arch("KONTRAHE", fld(nag, "data_kontr"));
    }
    if (!d.is_array() || d.arr().empty()) {
        std::string doc = line + " z dnia: " + when;
        tk::kom3(lines_value({padr("Dokument:", static_cast<int>(doc.size())), doc,
                              "Brak danych kontrahenta!"}),
                 0, 0, 4);
        return true;
    }
    auto item = [&](const char* key) {
        Value v = a_daj_dana(d, key);
        return v.is_char() ? v.str() : std::string();
    };
    auto or_empty = [&](const char* key) {
        std::string s = item(key);
        return blank(s) ? std::string() : s;
    };
    std::string nip = item("NIP");
    memvar::assign("pnip_kontr", Value(blank(nip) ? std::string() : suite::daj_nip(nip)));
    memvar::assign("pnip_eu_pl", Value(blank(nip) ? std::string() : suite::daj_nip(nip, true)));
    memvar::assign("pskr_odb", Value(item("SKROT")));
    Value name = daj_kontrahenta(d);
    memvar::assign("pKontr", name.is_char() ? Value(alltrim(name.str())) : name);
    memvar::assign("pmiasto", Value(item("MIASTO")));
    memvar::assign("pulica", Value(item("ULICA") + item("ULICA2")));
    memvar::assign("pnr_d", Value(item("NR_D")));
    memvar::assign("pnr_m", Value(item("NR_M")));
    std::string zagr = item("KOD_ZAGR"), kod = item("KOD");
    std::string pkod;
    if (!blank(zagr))
        pkod = zagr;
    else if (val(kod) != 0)
        pkod = transform(Value(kod), "@R 99-999 ");
    else
        pkod = std::string(6, ' ');
    memvar::assign("pkod", Value(pkod));
    memvar::assign("ppoczt_kontr", Value(item("POCZTA")));
    memvar::assign("pregon_kontr", Value(or_empty("REGON")));
    memvar::assign("ppesel_kontr", Value(or_empty("PESEL")));
    memvar::assign("pdow_kontr", Value(or_empty("DOW_OS")));
    memvar::assign("pd_wyd_kontr", Value(date_text(a_daj_dana(d, "DATA_WYD"))));
    memvar::assign("porg_wyd_kontr", Value(or_empty("ORGAN_WYD")));
    memvar::assign("pbank_kontr", Value(or_empty("BANK")));
    memvar::assign("pkonto_kontr", Value(or_empty("KONTO")));
    memvar::assign("ptel_kontr", Value(or_empty("TEL")));
    memvar::assign("puwagi_kon", Value(item("UWAGI")));
    memvar::assign("puwagi1_kon", Value(item("UWAGI1")));
    memvar::assign("puwagi2_kon", Value(item("UWAGI2")));
    memvar::assign("pemail_kontr", Value(or_empty("EMAIL")));
    memvar::assign("pskryt_kont", Value(item("SKRYTKA")));
    for (auto [v, key] : {std::pair{"pkor_miasto", "KORMIASTO"},
                          {"pkor_ulica", "KORULICA"},
                          {"pkor_nr_d", "KORNR_D"},
                          {"pkor_nr_m", "KORNR_M"},
                          {"pkor_kod", "KORKOD"},
                          {"pkor_poczta", "KORPOCZTA"},
                          {"pkor_alias", "KORALIAS"},
                          {"pkor_tel", "KORTEL"}})
        memvar::assign(v, Value(item(key)));
    return true;
}

std::string txt_nr_wtorny(int n) {
    db::WorkArea* nag = db::areas().find("naglowek");
    std::string opis = fstr(nag, "opis");
    std::string t = alltrim(opis.substr(0, std::min<size_t>(65, opis.size())));
    if (t.size() != 65) return "";
    if (n == 1) return t.substr(0, 3);
    if (n == 2) return alltrim(t.substr(4, 50));
    if (n == 3) return t.substr(55, 10);
    return "";
}

std::string daj_txt_dow(const std::string& text_dowodu, int ktory_rodz) {
    db::WorkArea* nag = db::areas().find("naglowek");
    db::WorkArea* dok = db::areas().find("dokument");
    if (!nag || !dok || blank(fstr(nag, "nr_obcego")) || blank(fstr(nag, "dok_obcego")))
        return text_dowodu;
    db::KeepArea keep(dok, db::KeepArea::kOrderRecord);
    dok->set_order(1);
    if (!dok->seek(Value(branch() + fstr(nag, "dokument"))) || fstr(dok, "magazyn") != "1")
        return text_dowodu;
    const std::string kier = fstr(dok, "oper_kier");
    if ((ktory_rodz == 2 && kier == "s") || (ktory_rodz == 1 && kier == "z"))
        return fstr(nag, "nr_obcego");
    return text_dowodu;
}

Value daj_fx(const std::string& co, std::string* ctyp) {
    if (ctyp) *ctyp = "U";
    db::WorkArea* nag = db::areas().find("naglowek");
    if (!nag || co.empty()) return Value(std::string());
    std::string name;
    if (co <= "99") {
        name = "F" + co;
    } else {
        int n = 100 + static_cast<unsigned char>(co.back()) - 65;
        name = "F" + str(n, 3, 0);
    }
    const int idx = nag->field_index(text::_upper(name));
    if (idx < 0) return Value(std::string());
    const db::Field& f = nag->table().fields()[static_cast<size_t>(idx)];
    Value v = nag->eof() ? Value() : nag->get(idx);
    if (ctyp) *ctyp = std::string(1, f.type);
    if (f.type == 'N') {
        const int w = f.length, d = f.decimals;
        std::string pic;
        const std::string nines(27, '9');
        if (d > 0)
            pic = nines.substr(0, static_cast<size_t>(std::max(0, w - d - 1))) + "." +
                  std::string(static_cast<size_t>(d), '9');
        else
            pic = nines.substr(0, static_cast<size_t>(std::min(w, 27)));
        return Value(transform(v.is_num() ? v : Value(0), pic));
    }
    if (f.type == 'C') return Value(v.is_char() ? v.str() : std::string());
    if (f.type == 'D') return Value(date_text(v));
    return Value(std::string());
}

}  // namespace print

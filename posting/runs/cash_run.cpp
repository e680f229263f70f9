// The cash and bank posting of a statement's unit: the amount still to be paid on a document
// (DAJ_WART_ZAPL, from its settlement when there is one) and M_DO_KASY, which records the money
// as a receipt straight into cash (INKASUJ) or as the payment of the document's settlement
// (ZAPLAC), the suite's routines the saves post through, and marks the documents.
#include <string>

#include "documents/currency.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/posting.h"
#include "platform/text/polish.h"
#include "posting/runs/runs.h"

using namespace platform;

namespace posting {

double daj_wart_zapl(const std::string& zn) {
    db::WorkArea* h = db::areas().find("naglowek");
    db::WorkArea* dk = db::areas().find("dokument");
    if (!h) return 0;
    double kwota = documents::jestwaluta()
                       ? db::field_num(*h, "wal_wart") + db::field_num(*h, "wal_vat")
                       : db::field_num(*h, "wartosc") + db::field_num(*h, "kw_podatku");
    const std::string magazyn = dk ? db::field_text(*dk, "magazyn") : std::string();
    const bool own =
        zn != "z" || magazyn == "4" ||
        (dk && db::field_text(*dk, "rodz_ewid") == "KZ" && db::field_text(*dk, "vat") == "1");
    const std::string kind = db::field_text(*h, own ? "dokument" : "dok_obcego");
    const std::string nr = db::field_text(*h, own ? "nr_dowodu" : "nr_obcego");
    db::WorkArea* r = db::areas().find("rozrach");
    if (!r || (zn != "z" && zn != "s")) return kwota;
    // Where the document's posting stands (on the payer's account when the settlements run
    // put it there); else under the document's own data.
    if (const auto standing = suite::entry_of_document(zn, db::field_text(*h, "odnosnik")))
        return standing->do_zaplaty;
    {
        db::KeepArea keep(r, db::KeepArea::kOrderRecord);
        // The supplier's number is kept narrower in the header than in the settlement: the key
        // takes it at the settlement's width.
        const std::string number =
            db::has_field(*r, "nr_dowodu") ? padr(nr, db::field_width(*r, "nr_dowodu")) : nr;
        // An entry under its data that holds another document's share is that one's: the
        // document, holding no share there, owes its gross.
        if (r->seek(Value(suite::przeds() + suite::zaklad() + zn + kind + number +
                          db::field_text(*h, "kontrahent"))) &&
            !suite::entry_of_another(zn, kind, nr, db::field_text(*h, "kontrahent"),
                                     db::field_text(*h, "odnosnik")))
            kwota = db::field_num(*r, "do_zaplaty");
    }
    return kwota;
}

bool m_do_kasy(const CashUnit& u, double& ile_ok, double& ile_bad) {
    db::WorkArea* dk = db::areas().find("dokument");
    db::WorkArea* h = db::areas().find("naglowek");
    const std::string fisk = dk ? db::field_text(*dk, "fiskalny") : std::string();
    const std::string waluta = alltrim(u.waluta).empty() ? std::string("PLN") : u.waluta;
    suite::Payment p;
    p.sp_kasa = 1;
    p.kontrahent = memvar::text("_kontrahent");
    p.data_zapl = u.dokdata;
    p.kwota = u.wartosc;
    p.waluta = waluta;
    p.oper_kier = u.zn;
    p.uwagi = text::_p(u.uwagi);
    const int selected = db::areas().current_area();
    // The cash module's table, opened for this posting when the statement has not opened it:
    // without it a payment would reach the settlement but not the cash.
    struct CashTable {
        bool opened = false;
        CashTable() {
            if (!db::areas().find("kasa_obr")) opened = db::_open_set("KASA_OBR", "S");
        }
        ~CashTable() {
            if (opened) db::_close_set("KASA_OBR");
        }
    } cash_table;
    db::areas().select_area(selected);
    bool wynik = false;
    if (u.wszystkie || fisk == "1" || fisk == "2" ||
        (dk && db::field_text(*dk, "rozrach") == "0")) {
        if (!u.wszystkie) {
            p.dokument = u.dokument;
            p.nr_dowodu = u.text_dowodu;
            p.data_dok = u.dokdata;
        }
        wynik = suite::inkasuj(p);
    } else {
        p.forma_zapl = std::string(static_cast<size_t>(h && db::has_field(*h, "forma_plat")
                                                           ? db::field_width(*h, "forma_plat")
                                                           : 10),
                                   ' ');
        p.dokument = u.dokument;
        p.nr_dowodu = u.text_dowodu;
        p.data_dok = u.dokdata;
        // The entry where the document's posting stands is paid, whoever's account it is on:
        // the settlements run puts a sale with a payer on the payer's.
        if (const auto standing = suite::entry_of_document(u.zn, u.odnosnik)) {
            // The payment names the document it pays, so that it goes with the document's
            // share, not with another document of the entry.
            p.odnosnik = u.odnosnik;
            // It carries the VAT still owed, in the part of what is owed it pays.
            if (waluta == "PLN")
                p.kw_vat = suite::payment_vat_share(standing->kw_pod_doz, standing->do_zaplaty, 0,
                                                    0, p.kwota);
            p.oper_kier = standing->oper_kier;
            p.dokument = standing->dokument;
            p.nr_dowodu = standing->nr_dowodu;
            p.kontrahent = standing->kontrahent;
            wynik = suite::zaplac(p);
        } else if (!alltrim(u.odnosnik).empty() &&
                   suite::entry_of_another(p.oper_kier, p.dokument, p.nr_dowodu, p.kontrahent,
                                           u.odnosnik)) {
            // The document holds no share in settlements, and the entry under its data is
            // another document's (a purchase left out of settlements beside one received on the
            // same supplier's invoice): it is not paid on that one's share.
            tk::kom3(Value("Brak rozrachunku dokumentu " + alltrim(p.dokument) + " " +
                           alltrim(p.nr_dowodu) + " !"),
                     0, 0, 3);
        } else {
            wynik = suite::zaplac(p);
        }
    }
    db::areas().select_area(selected);
    count_posting(wynik, u.all_odnosnik, 3, Value(), ile_ok, ile_bad);
    return wynik;
}

}  // namespace posting

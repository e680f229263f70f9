// NAGL_SERYJNY: the header of a document a serial task issues without screens, in place of the
// header form. The header state stands on the task's model document (loaded by the run); the
// customer is checked (block, tax number) with every finding going to the run's error log, the
// kind is found in the branch's work copy of the kinds, the dates follow the document date, an
// offer or an order copies as one, and the document gets the kind's next number.
#include <string>

#include "documents/numbering.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/text/polish.h"
#include "sales/driver/driver.h"
#include "sales/sales.h"

using namespace platform;

namespace sales {

namespace mv = platform::memvar;

bool nagl_seryjny() {
    const std::string kontrahent = mv::text("_kontrahent");
    if (!mv::log("czy_zamowienie") && mv::num("_faktura") != 3 &&
        (blok_kontr(kontrahent, Value(true)) || !sprawdz_nip(kontrahent, Value(true))))
        return false;
    std::string grupa, osoba;
    if (db::WorkArea* k = db::areas().find("kontrahe")) {
        k->set_order(1);
        if (k->seek(Value(mv::text("p_przds") + kontrahent))) {
            grupa = alltrim(db::field_text(*k, "grupa"));
            osoba = db::field_text(*k, "osoba");
        }
    }
    mv::assign("_gr_kontr", Value(grupa.empty() ? std::string("1") : grupa));
    mv::assign("_osoba", Value(osoba));

    db::WorkArea* b = db::areas().find("baza_dok");
    const std::string dokument = mv::text("_dokument");
    std::string zadanie;
    if (db::WorkArea* f = db::areas().find("fakt_ser"))
        if (!f->eof() && db::has_field(*f, "zadanie")) zadanie = db::field_text(*f, "zadanie");
    auto log = [&](const std::string& place, const std::string& text) {
        add_blad(Value(zadanie), Value(text::_p(place)), Value(text::_p(text)), Value(1),
                 Value(false));
    };
    if (!b) {
        log("Ustalanie danych nagl`o`wkoeych",
            "Brak dokumentu \"" + dokument + "\" w bazie BAZA_DOK");
        return false;
    }
    db::KeepArea keep(b, db::KeepArea::kOrderRecord | db::KeepArea::kSelection);
    b->set_order(1);
    if (!b->seek(Value(mv::text("p_przds") + mv::text("p_zkld") + dokument))) {
        log("Ustalanie danych nagl`o`wkoeych",
            "Brak dokumentu \"" + dokument + "\" w bazie BAZA_DOK");
        return false;
    }
    mv::assign("_data_kont", mv::value("_data_dok"));
    mv::assign("_data_zakl", mv::value("_data_dok"));

    const std::string kier = db::field_text(*b, "oper_kier");
    const std::string mag = db::field_text(*b, "magazyn");
    db::WorkArea* nag = db::areas().find("naglowek");
    const bool on_model = nag && !nag->eof();
    if (kier == "s" && mag == "6" && on_model && db::field_num(*nag, "wtorny") == 3) {
        mv::assign("czy_oferta", Value(true));
        mv::assign("no_stany", Value(true));
    } else if (kier == "s" && mag == "7" && on_model) {
        const double status = db::field_num(*nag, "status");
        if (status >= 1 && status <= 3) {
            mv::assign("czy_zamowienie", Value(true));
            mv::assign("no_stany", Value(true));
        }
    }

    const std::string szablon = db::field_text(*b, "szablon");
    const std::string tekst = suite::szabl_txt(szablon, mv::text("text_dowodu"));
    const double numer = documents::_numer_d(dokument, Value(true));
    if (numer == 0) {
        log("Ustalanie danych nagl`o`wka", "Bl`a`d wyliczenia numeru dokumentu");
        return false;
    }
    suite::_szabl_num(numer);
    suite::_szabl_tekst(tekst);
    mv::assign("text_dowodu", Value(suite::szabl_read(szablon, mv::value("_data_dok").date())));
    mv::assign("_nr_dowodu", Value(numer));
    spr_n(mv::log("czy_edycja"), Value(false), Value(), Value(true));
    return ok_numer(mv::text("text_dowodu"), mv::num("_nr_dowodu"), dokument, true);
}

}  // namespace sales

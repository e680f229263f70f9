// Writing an order's reservations: ERRORPLIK runs the pipeline under the order header's
// semaphore (rebuild with POZ2ZAMOW, the editor for entitled operators, ZAMOW2MAG applies).
//
// POZ2ZAMOW locks every old record of the order and its goods card before it changes
// anything, writes the new records under the workstation's temporary reference, hands the
// old il_blok over to the new records of the same stock record in line order, takes what is
// not handed over off the card, deletes the old records and renames the new ones. Afterwards,
// for each card, rezerwacja still equals the sum of il_blok of the records holding it; the new
// records' new_blok says what ZAMOW2MAG is to reserve.
//
// ZAMOW2MAG locks every record of the order and each changed record's card (each once) in a
// first pass and writes only in a second, so a refused lock or a missing card changes nothing.
#include <algorithm>
#include <vector>

#include "orders/orders.h"
#include "orders/reservations/holds.h"
#include "orders/reservations/reservations.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/text/polish.h"
#include "platform/toolkit/progress.h"
#include "stock/stock.h"

using namespace platform;

namespace orders {

using rez::area;

namespace {

const char kQ = '"';

// Builds the array form of a message, one element for each line on the screen.
Value lines(std::initializer_list<std::string> texts) {
    Value a = Value::array();
    for (const std::string& t : texts) a.arr().push_back(Value(t));
    return a;
}

// Puts the work areas saved with zap_obszar back on every exit.
struct SavedAreas {
    // One value collects the state of all areas saved through this object, so a single odtw_obszar
    // call puts them all back. If nothing was saved it is no array and the destructor does
    // nothing.
    Value saved;
    ~SavedAreas() {
        if (saved.is_array()) db::odtw_obszar(saved);
    }
    void save(const char* alias, int order) { db::zap_obszar(saved, alias, order); }
};

std::string trimmed_price(double cena) {
    return alltrim(str(cena, 13, 2));
}

// The loop condition for walking one order's records in line order. End of file is tested first,
// before any field is read, and cOdn must equal the stored reference exactly.
bool of_order(db::WorkArea& z, const std::string& zk, const std::string& cOdn) {
    return !z.eof() && db::field_text(z, "odnosnik") == cOdn && db::field_text(z, "zaklad") == zk;
}

// Follows each deletion and each finished group of field changes in this file, so the steps reach
// the table in the order in which the code makes them.
void flush(db::WorkArea& w) {
    w.table().flush_record();
    rez::point();
}

}  // namespace

bool byl_towar(bool spr_il_blok) {
    db::WorkArea& z = area("zamow");
    const std::string material = db::field_text(z, "material");
    const double magazyn = db::field_num(z, "magazyn");
    const double cena = db::field_num(z, "cena");
    const int nr = static_cast<int>(val(db::field_text(z, "nr_poz")));
    const std::string odn = db::field_text(z, "odnosnik");
    // The seeks below move the very record the caller stands on and change its order. The fields
    // are therefore read beforehand, and the guard puts both back.
    db::KeepArea keep(&z, db::KeepArea::kOrderRecord);
    z.set_order(rez::kOrderStock);
    const std::string prefix =
        suite::zaklad() + odn + str(magazyn, 3, 0) + material + str(cena, 13, 2);
    for (int n = 0; n < nr; ++n) {
        // Not found means that the line does not exist or holds other goods; both are passed over.
        if (!z.seek(Value(text::_pl(prefix + str(n, 5, 0))))) continue;
        if (!spr_il_blok || db::field_num(z, "il_blok") == db::field_num(z, "new_blok"))
            return true;
    }
    return false;
}

// Clears this workstation's temporary records, which remain when poz2zamow stops before its
// renaming step. Returns false at the first refused lock; records deleted up to then stay deleted.
bool del_wrk(bool czy_z_belka, double ile_rek, double* licznik) {
    db::WorkArea& z = area("zamow");
    const std::string key = suite::zaklad() + rez::temporary_reference();
    db::KeepArea keep(&z);
    db::areas().select_area(z.number());
    z.set_order(rez::kOrderLine);
    double counter = licznik ? *licznik : 0;
    bool result = true;
    // Seeks from the start each time, since a deleted record no longer gives a place to skip from.
    // A refused lock must leave the loop, or the same record would be found again without end.
    while (z.seek(Value(key))) {
        ++counter;
        if (czy_z_belka && ile_rek > 3) tk::goprogres(counter, ile_rek);
        rez::Holds hold;
        if (!hold.take(z, true)) {
            result = false;
            break;
        }
        z.delete_record();
        flush(z);
    }
    // Handed back on failure too, so the caller's progress goes on from the right step.
    if (licznik) *licznik = counter;
    return result;
}

// Returns true only when all lines were copied. A false before the copying leaves the old
// reservations as they were; a false from the copying itself means they have been released.
bool poz2zamow(const std::string& cOdn, Value* opisbledu) {
    const rez::Reporter say(opisbledu);
    const bool screen = !say.silent();
    const bool sem = !rez::kwartel();
    const bool by_price = !stock::price_history();
    const std::string tmp = rez::temporary_reference();
    const std::string zk = suite::zaklad();
    const std::string pp = suite::przeds();
    db::WorkArea& nag = area("naglowek");
    db::WorkArea& poz = area("pozycje");
    db::WorkArea& m = area("stan_mag");
    db::WorkArea& z = area("zamow");

    SavedAreas areas;
    areas.save("NAGLOWEK", 3);
    areas.save("POZYCJE", 1);
    areas.save("STAN_MAG", stock::kOrderGoodsPriceWh);
    areas.save("ZAMOW", rez::kOrderLine);

    const std::string order_key = pp + zk + cOdn;
    // The order needs a header and at least one line. The second seek asks for the last match, so
    // POZYCJE stands on the last line and its nr_poz serves for the step count below.
    if (!nag.seek(Value(order_key)) || !poz.seek(Value(order_key), false, true)) {
        say.fail(Value("Nie znaleziono dokumentu zamo`wienia !"), 3,
                 "Nie znaleziono dokumentu zamowienia");
        return false;
    }
    const double total = 2 * val(db::field_text(poz, "nr_poz")) +
                         2 * static_cast<double>(rez::count_keys(z, zk + cOdn)) +
                         static_cast<double>(rez::count_keys(z, zk + tmp));
    double counter = 0;
    poz.seek(Value(order_key + str(1, 5, 0)), true);

    rez::ChangeRecord record;
    // Must succeed before the first write, which is the clearing of leftovers just below.
    if (!record.begin(cOdn)) {
        say.fail(Value("Rezerwacja nie zostanie zapisana !"), 3, "Blad zapisu pliku zmiany");
        return false;
    }
    rez::Progress bar;
    if (screen) bar.open("zapis rezerwacji dla zamo`wienia", "Usuwanie starych zapiso`w");
    if (!del_wrk(screen, total, &counter)) return false;

    // The old records and their cards, locked before anything changes.
    rez::Holds holds;
    z.set_order(rez::kOrderLine);
    bool complete = true;
    if (z.seek(Value(zk + cOdn))) {
        bar.phase("Blokowanie starych zapiso`w");
        for (; of_order(z, zk, cOdn); z.skip()) {
            bar.step(++counter, total);
            if (!holds.take(z, sem)) {
                complete = false;
                break;
            }
            // A missing card stops the whole rebuild, even for a record with nothing reserved,
            // while the old records are still untouched.
            if (!rez::seek_card_of(m, z)) {
                const std::string code = alltrim(text::_p(db::field_text(z, "material")));
                const double mag = db::field_num(z, "magazyn");
                say.fail(lines({"Nie znaleziono towaru " + code,
                                (by_price ? " o cenie " + trimmed_price(db::field_num(z, "cena"))
                                          : std::string()) +
                                    " w magazynie " + str(mag, 3, 0) + " !"}),
                         3, "Brak towaru: " + code + " w magazynie");
                complete = false;
                break;
            }
            // a card a lower line of the order holds is locked already
            if (!holds.holds(m, m.recno()) && !holds.take(m, sem)) {
                complete = false;
                break;
            }
        }
        if (!complete) {
            // A refused lock gets a general description here; the more exact text about missing
            // goods, set above, must not be overwritten by it.
            if (opisbledu && opisbledu->is_char() && opisbledu->str().rfind("Brak towaru", 0) != 0)
                say.describe("niepowodzenie przy blokowaniu rekordow");
            return false;
        }
    }

    // The lines copied under the temporary reference.
    bar.phase("Przepisywanie z bazy POZYCJE do bazy ZAMOW");
    bool zwrot = true;
    for (; !poz.eof() && db::field_text(poz, "odnosnik") == cOdn &&
           val(db::field_text(poz, "nr_poz")) >= 1 && db::field_text(poz, "zaklad") == zk &&
           db::field_text(poz, "przeds") == pp;
         poz.skip()) {
        bar.step(++counter, total);
        bool added;
        {
            // ZAMOW is selected for the append alone; the loop itself goes on walking POZYCJE.
            db::AreaGuard g(z.number());
            added = z.append_blank(false) && holds.appended(z, sem);
        }
        if (!added) {
            say.fail(lines({"Rezerwacja nie zostanie zapisana !",
                            "Mox`na ja` be`dzie zapisac` po ponownej edycji zamo`wienia."}),
                     3, "Blad blokady lub dodania rekordu");
            zwrot = false;
            break;
        }
        const double ilosc = db::field_num(poz, "ilosc");
        db::put_field(z, "zaklad", Value(zk));
        // The temporary reference keeps the new records apart from the old ones of the same order
        // while both exist.
        db::put_field(z, "odnosnik", Value(tmp));
        db::put_field(z, "material", Value(db::field_text(poz, "material")));
        db::put_field(z, "magazyn", db::field_value(poz, "magazyn"));
        // Without prices on the cards all records carry price 0, so the goods and the warehouse
        // alone decide which stock record a line belongs to.
        db::put_field(z, "cena", Value(by_price ? db::field_num(poz, "cena") : 0.0));
        db::put_field(z, "il_zamow", Value(ilosc));
        db::put_field(z, "nr_poz", Value(db::field_text(poz, "nr_poz")));
        db::put_field(z, "kontrahent", Value(db::field_text(nag, "kontrahent")));
        db::put_field(z, "dokument", Value(db::field_text(nag, "dokument")));
        db::put_field(z, "nr_dowodu", Value(db::field_text(nag, "nr_dowodu")));
        // The starting request is the full ordered quantity. It stands for a line that receives
        // nothing in the handover; a line that receives a share has it replaced there.
        db::put_field(z, "new_blok", Value(ilosc));
        flush(z);
    }

    if (zwrot) {
        // The old reservations handed over to the new records of the same stock record.
        bar.phase("Tworzenie nowych zapiso`w");
        z.set_order(rez::kOrderLine);
        z.seek(Value(zk + cOdn));
        // Takes the old records one at a time. With an old il_blok of 10 and new lines for 6 and
        // 3, the lines get 6 and 3 and the remaining 1 comes off the card, which again equals the
        // sum of its records.
        while (of_order(z, zk, cOdn)) {
            bar.step(++counter, total);
            // The handover searches the same work area in another order, so the place in the old
            // list has to be remembered by record number.
            const uint32_t old = z.recno();
            double ile_oddac = db::field_num(z, "il_blok");
            const std::string material = db::field_text(z, "material");
            const double magazyn = db::field_num(z, "magazyn");
            const double cena = db::field_num(z, "cena");
            z.set_order(rez::kOrderStock);
            const std::string prefix = zk + tmp + str(magazyn, 3, 0) + material;
            if (z.seek(Value(text::_pl(prefix + str(cena, 13, 2))))) {
                for (; ile_oddac > 0 && !z.eof() && db::field_num(z, "cena") == cena &&
                       db::field_text(z, "material") == material &&
                       db::field_num(z, "magazyn") == magazyn &&
                       db::field_text(z, "odnosnik") == tmp && db::field_text(z, "zaklad") == zk;
                     z.skip()) {
                    const double il_blok = db::field_num(z, "il_blok");
                    const double il_zamow = db::field_num(z, "il_zamow");
                    // Already filled from an earlier old record of the same goods; the rest goes
                    // to the next line.
                    if (il_blok >= il_zamow) continue;
                    const double l_dod = std::min(ile_oddac, il_zamow - il_blok);
                    if (l_dod <= 0) continue;
                    db::put_field(z, "il_blok", Value(il_blok + l_dod));
                    // Both fields get the same value, so zamow2mag sees no difference on this line
                    // unless new_blok is changed in between. A line for 10 that received 4 thus
                    // stays at 4.
                    db::put_field(z, "new_blok", Value(il_blok + l_dod));
                    ile_oddac -= l_dod;
                    flush(z);
                }
            }
            // What was handed over stays counted on the card, so only the rest is subtracted. For
            // goods no longer in the order that is the whole old amount.
            if (ile_oddac != 0 && rez::seek_card(m, material, cena, static_cast<int>(magazyn))) {
                db::put_field(m, "rezerwacja", Value(db::field_num(m, "rezerwacja") - ile_oddac));
                flush(m);
            }
            z.set_order(rez::kOrderLine);
            z.go_to(old);
            z.skip();
            // The successor is found before the deletion, because the deleted record would no
            // longer mark a place in the order. Zero stands for no successor.
            const uint32_t next = z.eof() ? 0 : z.recno();
            z.go_to(old);
            z.delete_record();
            flush(z);
            if (next) {
                z.go_to(next);
            } else {
                // Puts the table at end of file, which makes of_order end the loop.
                z.go_bottom();
                z.skip();
            }
        }
        // Renaming changes the key and takes the record out of the searched range, so the loop
        // seeks anew instead of skipping. By now the old records are gone and cannot mix with the
        // renamed ones.
        while (z.seek(Value(zk + tmp))) {
            bar.step(++counter, total);
            db::put_field(z, "odnosnik", Value(cOdn));
            flush(z);
        }
    } else {
        // What the order held is released with its records; the order is reserved again when
        // it is saved again.
        bar.close();
        z.set_order(rez::kOrderLine);
        double left = static_cast<double>(rez::count_keys(z, zk + cOdn));
        const double count = left;
        rez::Progress down;
        if (screen && count > 3)
            down.open("usuwanie rezerwacji dla zamo`wienia", "Usuwanie rezerwacji dla zamo`wienia");
        // Deletes the old records only. The new ones already written stay under the temporary
        // reference until del_wrk clears them at the next run.
        while (z.seek(Value(zk + cOdn))) {
            down.step(--left, count);
            const double il_blok = db::field_num(z, "il_blok");
            if (il_blok != 0 && rez::seek_card_of(m, z)) {
                db::put_field(m, "rezerwacja", Value(db::field_num(m, "rezerwacja") - il_blok));
                flush(m);
            }
            z.delete_record();
            flush(z);
        }
    }
    return zwrot;
}

// Brings il_blok up to new_blok on each record and moves the card by the difference. An order
// without records is reported but returns true, as there is nothing to apply.
bool zamow2mag(const std::string& cOdn, Value* opisbledu) {
    const rez::Reporter say(opisbledu);
    const bool sem = !rez::kwartel();
    const bool by_price = !stock::price_history();
    const std::string zk = suite::zaklad();
    db::WorkArea& m = area("stan_mag");
    db::WorkArea& z = area("zamow");
    SavedAreas areas;
    areas.save("STAN_MAG", stock::kOrderGoodsPriceWh);
    areas.save("ZAMOW", rez::kOrderLine);

    if (!z.seek(Value(zk + cOdn))) {
        say.fail(Value("Nie znaleziono zapisu rezerwacji zamo`wienia."), 3,
                 "Nie znaleziono zapisu rezerwacji zamowienia");
        return true;
    }
    const double total = 2 * static_cast<double>(rez::count_keys(z, zk + cOdn));
    double counter = 0;
    rez::Progress bar;
    if (!say.silent() && total > 6)
        bar.open("zapis rezerwacji do magazynu", "Zapis rezerwacji do magazynu");
    z.seek(Value(zk + cOdn));

    // Reads the record ZAMOW stands on at the moment of the call, so it has to be used before the
    // table moves on; the same holds for missing below.
    auto goods_line = [&] {
        std::string s = std::string(1, kQ) + text::_p(db::field_text(z, "material")) + kQ;
        if (by_price)
            s += " cena: " + std::string(1, kQ) + trimmed_price(db::field_num(z, "cena")) + kQ;
        return s + " magazyn " + kQ + str(db::field_num(z, "magazyn"), 3, 0) + kQ;
    };
    auto missing = [&] {
        return "Brak towaru " + text::_p(db::field_text(z, "material")) + " w magazynie";
    };

    rez::Holds holds;
    bool result = true;
    for (; of_order(z, zk, cOdn); z.skip()) {
        bar.step(++counter, total);
        if (!holds.take(z, sem)) {
            say.fail(Value("Rezerwacja nie be`dzie zapisana !"), 0, "Nieudana blokada rekordu");
            result = false;
            break;
        }
        // An unchanged record stays locked but needs no card, so missing goods behind it do not
        // stop the order.
        if (db::field_num(z, "il_blok") == db::field_num(z, "new_blok")) continue;
        if (!rez::seek_card_of(m, z)) {
            say.fail(lines({"Nie znaleziono towaru:", goods_line(), "",
                            "Rezerwacja nie be`dzie zapisana !"}),
                     3, missing());
            result = false;
            break;
        }
        // Two lines of the same goods share a card; the second finds it held and does not lock it
        // again.
        if (!holds.holds(m, m.recno()) && !holds.take(m, sem)) {
            say.fail(Value("Rezerwacja nie be`dzie zapisana !"), 0, "Nieudana blokada rekordu");
            result = false;
            break;
        }
    }
    rez::ChangeRecord record;
    // Begun only once every lock is held, so a failure here still leaves the reservations
    // unchanged.
    if (result && !record.begin(cOdn)) {
        say.fail(Value("Rezerwacja nie be`dzie zapisana !"), 0, "Blad zapisu pliku zmiany");
        result = false;
    }
    if (result) {
        // The first pass ended beyond the order's last record, so the second has to find the first
        // one again.
        if (!z.seek(Value(zk + cOdn))) {
            say.fail(Value("Nie znaleziono zapisu rezerwacji zamo`wienia !"), 3,
                     "Nie znaleziono zapisu rezerwacji zamowienia");
            result = false;
        }
        for (; result && of_order(z, zk, cOdn); z.skip()) {
            bar.step(++counter, total);
            const double il_blok = db::field_num(z, "il_blok");
            const double new_blok = db::field_num(z, "new_blok");
            if (il_blok == new_blok) continue;
            if (!rez::seek_card_of(m, z)) {
                say.fail(lines({"Nie znaleziono towaru:", goods_line(),
                                "Bl`a`d przy zapisie rezerwacji w magazynie !"}),
                         5, missing());
                result = false;
                break;
            }
            // Only the difference is booked: with rezerwacja 20, il_blok 4 and new_blok 7 the card
            // goes to 23. il_blok then becomes 7, so another run finds the two equal and does not
            // book it twice.
            db::put_field(m, "rezerwacja",
                          Value(db::field_num(m, "rezerwacja") + new_blok - il_blok));
            flush(m);
            db::put_field(z, "il_blok", Value(new_blok));
            flush(z);
        }
    }
    return result;
}

// Releases and deletes all records of an order without any message. It returns true when there are
// none, and false only before anything has been changed.
bool usun_rezerwacje(const std::string& cOdn) {
    const std::string zk = suite::zaklad();
    db::WorkArea& m = area("stan_mag");
    db::WorkArea& z = area("zamow");
    SavedAreas areas;
    areas.save("STAN_MAG", stock::kOrderGoodsPriceWh);
    areas.save("ZAMOW", rez::kOrderLine);
    if (!z.seek(Value(zk + cOdn))) return true;
    rez::Holds holds;
    std::vector<std::string> cards;
    for (; of_order(z, zk, cOdn); z.skip()) {
        if (!holds.take(z, false)) return false;
        // A record that reserves nothing, or whose card is gone, needs no card lock; it is still
        // deleted below.
        if (db::field_num(z, "il_blok") == 0 || !rez::seek_card_of(m, z)) continue;
        // Skipping a card already held also keeps it from entering the list twice.
        if (holds.holds(m, m.recno())) continue;
        if (!holds.take(m, false)) return false;
        cards.push_back(rez::card_entry(static_cast<int>(db::field_num(m, "magazyn")),
                                        db::field_text(m, "material"), db::field_num(m, "cena")));
    }
    rez::ChangeRecord record;
    // The change record receives the affected cards, so the first pass must have gathered them all
    // before it begins.
    if (!record.begin(cOdn, cards)) return false;
    while (z.seek(Value(zk + cOdn))) {
        const double il_blok = db::field_num(z, "il_blok");
        if (il_blok != 0 && rez::seek_card_of(m, z)) {
            db::put_field(m, "rezerwacja", Value(db::field_num(m, "rezerwacja") - il_blok));
            flush(m);
        }
        z.delete_record();
        flush(z);
    }
    return true;
}

// Runs the steps in a fixed order, each only if the one before succeeded. The semaphore is taken
// first and given back last, also when the tables cannot be opened or a step fails.
bool errorplik(const std::string& cOdn, bool czy_poz2zam, bool czy_spr_pozost) {
    const int selected = db::areas().current_area();
    db::WorkArea& nag = area("naglowek");
    const uint32_t header = nag.recno();
    {
        db::AreaGuard g(nag.number());
        if (!db::semaf_t(true)) return false;
    }
    // The set gives back only what it opened: tables open before stay open.
    bool result = false;
    if (db::_open_set("KONTRAHE | ZAMOW", "SS")) {
        // Spans the whole pipeline, while poz2zamow and zamow2mag each begin one of their own for
        // the same order inside it.
        rez::ChangeRecord record;
        if (record.begin(cOdn) && (!czy_poz2zam || poz2zamow(cOdn))) {
            // Below level 3 the editor is skipped and the quantities are applied as rebuilt. From
            // level 3 on, a false from the editor skips zamow2mag: the rebuilt records stay, but
            // their new_blok is not booked.
            if (suite::pikuprawn() < 3 || rezerwacja(1, Value(cOdn), Value(czy_spr_pozost)))
                result = zamow2mag(cOdn);
        }
        db::_close_set("KONTRAHE | ZAMOW");
    }
    {
        db::AreaGuard g(nag.number());
        // The steps may have moved NAGLOWEK, and the semaphore has to be released on the header
        // where it was taken. The guard then returns the table to the record it stood on.
        db::KeepArea keep(&nag, db::KeepArea::kRecord);
        if (nag.recno() != header) nag.go_to(header);
        db::semaf_f();
    }
    db::areas().select_area(selected);
    return result;
}

}  // namespace orders

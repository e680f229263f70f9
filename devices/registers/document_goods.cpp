// Goods cards into the device price list: an entry made from a goods card or brought in line
// with it, and the goods of a saved purchase receipt copied into the list of a cash register
// (all or nothing for the entries the copy appends), which is then offered for sending.
#include <algorithm>
#include <string>

#include "devices/devices.h"
#include "devices/registers/exchange.h"
#include "devices/registers/price_list.h"
#include "fiscal/fiscal.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices {
namespace {

// A blank department becomes " 1"; other text is returned with its stored padding. New entries and
// the comparison in zmien_zapis both go through here, so they share the same default.
std::string dzial_of(db::WorkArea& s) {
    const std::string d = db::field_text(s, "dzial");
    return alltrim(d).empty() ? " 1" : d;
}


}  // namespace

// The card itself names its price field: "2" in cenaspfisk reads cena2, a blank reads cena1. A
// price not marked gross gets the VAT added before the single rounding, so 10.00 at 23 percent
// gives 12.30.
double fiscal_gross_price(db::WorkArea& s) {
    const std::string which = alltrim(db::field_text(s, "cenaspfisk"));
    double price = db::field_num(s, which.empty() ? std::string("cena1") : "cena" + which);
    if (!db::field_value(s, "czy_brut").as_log())
        price += price * suite::getprocptu(Value(db::field_text(s, "vat_symbol"))) / 100;
    return e_round(price, 2);
}

// Fills the entry FISKAL already stands on from the card STAN_MAG stands on. It neither seeks nor
// appends, so the caller must position both first; false means an area was not found and nothing
// was written.
bool tow2fiskal() {
    db::WorkArea* s = reg_area("stan_mag");
    db::WorkArea* f = reg_area("fiskal");
    if (!s || !f) return false;
    const double price = fiscal_gross_price(*s);
    // A Novitus register keeps the returnable packaging linked to the goods item.
    std::string opakowanie;
    // For other registers the empty name and 0 are still written below, so the entry carries no
    // packaging link.
    int mag_opak = 0;
    if (novitus_device())
        packaging::daj_opak(db::field_text(*s, "material"),
                            static_cast<int>(db::field_num(*s, "magazyn")), opakowanie, mag_opak);
    auto put = [&](const char* name, const Value& v) { db::put_field(*f, name, v); };
    put("przeds", Value(suite::przeds()));
    put("zaklad", Value(suite::zaklad()));
    put("nazwa", Value(db::field_text(*s, "nazwa_fis")));
    put("plu", Value(db::field_text(*s, "plu")));
    put("vat_symbol", Value(db::field_text(*s, "vat_symbol")));
    put("cena", Value(price));
    put("dzial", Value(dzial_of(*s)));
    // This "D" and the "O" in rodz_ceny are fixed values that zmien_zapis also enforces; change
    // them in both places or new entries will be reported as changed.
    put("dopis", Value("D"));
    put("barcode", Value(db::field_text(*s, "kodpaskowy")));
    put("grupa", Value(db::field_text(*s, "grupa")));
    put("rodz_ceny", Value("O"));
    put("jm", Value(db::field_text(*s, "jm")));
    put("opakowanie", Value(opakowanie));
    put("mag_opak", Value(static_cast<double>(mag_opak)));
    f->table().flush_record();
    return true;
}

// Brings the current FISKAL entry in line with the current goods card. The counters and the report
// line belong to the caller and are added to: n_jest grows by one per call, n_zmieniono by at most
// one, and linia_rap by one column of 41 characters.
bool zmien_zapis(double& n_jest, double& n_zmieniono, std::string& linia_rap) {
    db::WorkArea* s = reg_area("stan_mag");
    db::WorkArea* f = reg_area("fiskal");
    if (!s || !f) return false;
    ++n_jest;
    int changes = 0;
    // Writes a field only when it differs. A null text means the field is corrected silently: it
    // is neither counted nor reported, so an entry differing only in grupa is still reported as
    // unchanged.
    auto check = [&](const char* name, const Value& want, bool differs, const char* text) {
        if (!differs) return;
        db::put_field(*f, name, want);
        if (!text) return;
        // Only the first change puts its text in the line; later ones just raise the count, which
        // the end of the method relies on.
        if (changes == 0) linia_rap += padr(text::_p(text), 41);
        ++changes;
    };
    auto text_of = [&](const char* name) { return db::field_text(*f, name); };
    const std::string nazwa = db::field_text(*s, "nazwa_fis"), plu = db::field_text(*s, "plu"),
                      vat = db::field_text(*s, "vat_symbol"),
                      code = db::field_text(*s, "kodpaskowy"), grupa = db::field_text(*s, "grupa");
    const double price = fiscal_gross_price(*s);
    check("nazwa", Value(nazwa), text_of("nazwa") != nazwa,
          "Jest w cenniku - zmiana nazwy fiskalnej");
    check("plu", Value(plu), text_of("plu") != plu, "Jest w cenniku - zmiana PLU");
    check("vat_symbol", Value(vat), text_of("vat_symbol") != vat,
          "Jest w cenniku - zmiana stawki VAT");
    // The stored price is rounded the same way as the card's before the exact comparison, so
    // digits beyond the second decimal do not count as a change.
    check("cena", Value(price), e_round(db::field_num(*f, "cena"), 2) != price,
          "Jest w cenniku - zmiana ceny");
    // An existing Novitus entry keeps the department it has, although tow2fiskal does set one on a
    // new entry.
    if (!novitus_device()) {
        const std::string d = dzial_of(*s);
        check("dzial", Value(d), text_of("dzial") != d, "Jest w cenniku - zmiana dzial`u");
    }
    check("dopis", Value("D"), text_of("dopis") != "D", "Jest w cenniku - zmiana sposobu zapisu");
    check("barcode", Value(code), text_of("barcode") != code,
          "Jest w cenniku - zmiana kodu kreskowego");
    check("grupa", Value(grupa), text_of("grupa") != grupa, nullptr);
    check("rodz_ceny", Value("O"), text_of("rodz_ceny") != "O",
          "Jest w cenniku - zmiana rodzaju ceny");
    f->table().flush_record();
    // With several changes the last 41 characters are exactly the first change's text, so cutting
    // them leaves the caller's earlier text whole. A changed name and price thus show one general
    // message instead of the name's.
    if (changes > 1) {
        linia_rap = linia_rap.substr(0, linia_rap.size() - 41);
        linia_rap += padr(text::_p("Jest w cenniku - wie`cej zmian"), 41);
    }
    if (changes > 0)
        ++n_zmieniono;
    else
        linia_rap += padr("Jest w cenniku - danych nie zmieniono", 41);
    return true;
}

// Copies the items of the document NAGLOWEK stands on, using the warehouse of the register
// FISK_URZ stands on. False means an area, a goods card or a new record could not be had; a
// document without items gives true, so the caller still goes on to the price list.
bool fc_poz2cennik() {
    db::WorkArea* nag = reg_area("naglowek");
    db::WorkArea* poz = reg_area("pozycje");
    db::WorkArea* s = reg_area("stan_mag");
    db::WorkArea* f = reg_area("fiskal");
    db::WorkArea* urz = reg_area("fisk_urz");
    if (!nag || !poz || !s || !f || !urz) return false;
    // Records numbered above this count are the ones taken back on failure.
    const uint32_t before = f->table().record_count();
    bool ok = true;
    {
        // These guards live only in this block, so order and position are restored before the
        // removal further down starts. They are declared before the scope and are therefore undone
        // after it.
        db::KeepArea keep_p(poz, db::KeepArea::kOrderRecord);
        db::KeepArea keep_s(s, db::KeepArea::kOrderRecord);
        db::KeepArea keep_f(f, db::KeepArea::kOrderRecord);
        poz->set_order(1);
        s->set_order(4);
        f->set_order(2);
        const std::string odn = db::field_text(*nag, "odnosnik");
        const std::string key = suite::branch_key() + odn;
        // Tests the record itself, since a seek may stop on another document's item. It also ends
        // the loop, which relies on order 1 keeping one document's items together.
        auto in_document = [&] {
            return !poz->eof() && db::field_text(*poz, "przeds") == suite::przeds() &&
                   db::field_text(*poz, "zaklad") == suite::zaklad() &&
                   db::field_text(*poz, "odnosnik") == odn;
        };
        if (!poz->seek(Value(key), true) || !in_document()) {
            tk::kom3(Value("Brak pozycji dokumentu: " + db::field_text(*nag, "dokument") + " " +
                           db::field_text(*nag, "nr_dowodu")),
                     0, 0, 3);
            return true;
        }
        tk::WindowGuard note(tk::kom4(Value("kopiowanie towaro`w do cennika fiskalnego...")));
        tk::WindowGuard bar(tk::initprogres());
        // The bar runs over the document's items, all of them counted before the first.
        db::ScopeOn scope(*poz, Value(key));
        const double items = static_cast<double>(db::cmx_key_count(*poz));
        // Counting may move the table, so the first item is sought again; the loop condition
        // checks where this seek landed.
        poz->seek(Value(key), true);
        const bool unik = memvar::log("p_unik_plu");
        const double dev_mag = db::field_num(*urz, "magazyn");
        double done = 0;
        for (; ok && in_document(); poz->skip(1)) {
            tk::goprogres(++done, items);
            const double mag = db::field_num(*poz, "magazyn");
            // Under p_unik_plu only items from the register's own warehouse are copied. The bar
            // has already advanced, so skipped items still count towards its total.
            if (unik && mag != dev_mag) continue;
            const std::string mat = db::field_text(*poz, "material");
            // The warehouse is part of the key as three right-aligned characters, 5 becoming "
            // 5". A missing card stops the whole copy, not just this item.
            if (!s->seek(Value(text::_pl(suite::branch_key() + "11" + mat + str(mag, 3, 0))))) {
                tk::kom3(Value::array({Value("Brak w magazynie: " + alltrim(str(mag, 3, 0)) +
                                             " towaru: " + text::_p(alltrim(mat)) + "."),
                                       Value("Towary nie zostana` skopiowane !")}),
                         0, 0, 3);
                ok = false;
                break;
            }
            // Goods with no numeric PLU or a blank fiscal name are passed over without a message,
            // and the copy still counts as successful.
            if (val(db::field_text(*s, "plu")) == 0 ||
                alltrim(db::field_text(*s, "nazwa_fis")).empty())
                continue;
            // The append takes no area argument, so FISKAL has to be the current one here.
            db::AreaGuard g(f->number());
            // A PLU already in the list is updated rather than added twice, which also covers a
            // PLU repeated within the document: the later item's card then decides the entry. The
            // counters and report text are not used here.
            if (f->seek(Value(text::_pl(suite::branch_key() + db::field_text(*s, "plu"))))) {
                double jest = 0, zmien = 0;
                std::string rap;
                zmien_zapis(jest, zmien, rap);
            } else if (db::_appe_blan()) {
                tow2fiskal();
            } else {
                tk::kom3(Value::array({Value("Niedodany rekord do cennika !"),
                                       Value("Towary nie zostana` skopiowane !")}),
                         0, 0, 3);
                ok = false;
            }
        }
        tk::goprogres(1, 1);
    }
    // Takes back only the appended entries: with 40 records before and 43 now, 41 to 43 are marked
    // deleted. Corrections made to older entries stay. Marking does not lower the record count, so
    // the loop's bound holds.
    if (!ok && f->table().record_count() > before) {
        tk::WindowGuard note(tk::kom4(Value("kasowanie cennika towarowego ...")));
        db::AreaGuard g(f->number());
        db::KeepArea keep(f, db::KeepArea::kRecord);
        for (uint32_t r = before + 1; r <= f->table().record_count(); ++r) {
            f->go_to(r);
            f->table().set_deleted(true);
            f->table().flush_record();
        }
    }
    return ok;
}

// A character argument is a document's reference and requires NAGLOWEK to stand on that document;
// anything else just opens the price list for editing and sending. There is no result, so callers
// cannot tell whether goods were sent.
void _uftowar(const Value& odnosnik_v) {
    const bool document = odnosnik_v.is_char();
    const std::string odnosnik = document ? odnosnik_v.str() : std::string();
    db::AreaGuard selected(db::areas().current_area());
    if (!fiscal::ok_fiskal(Value(0.0), Value(""))) return;
    std::string set = document ? "CENNIK | CEN_TOW | FISK_URZ | FISK_SLO | FISK_CEN"
                               : "GRUPY | MATGRUPY | CENNIK | CEN_TOW | FISK_URZ | FISK_SLO | "
                                 "FISK_CEN";
    // Tables from the front of the list are dropped when a later one is already open, so the
    // closing on exit concerns just the set opened here.
    if (db::_test_open("CEN_TOW"))
        set = "FISK_URZ | FISK_SLO | FISK_CEN";
    else if (db::_test_open("MATGRUPY"))
        set = "CENNIK | CEN_TOW | FISK_URZ | FISK_SLO | FISK_CEN";
    const std::string first = set.substr(0, set.find(' '));
    // The mode string needs one letter per table, hence the separators plus one: four bars give
    // five letters.
    if (!db::_open_set(set, std::string(static_cast<size_t>(std::count(set.begin(), set.end(),
                                                                      '|') + 1),
                                        'S')))
        return;
    // The table set and the price list are closed on every way out.
    struct Close {
        // The set is closed by the name of its first table. This object exists before the price
        // list is opened, so a failed opening is cleaned up too, and it runs before the caller's
        // area is selected again.
        std::string first;
        ~Close() {
            db::_close_only("fiskal");
            db::_close_set(first);
        }
    } close{first};
    bool opened = false;
    {
        tk::WindowGuard note(tk::kom4(Value("szukanie poprzednio wprowadzonego cennika.")));
        opened = otworzcenn(Value(false));
    }
    if (!opened) {
        tk::kom3(Value("Bl`a`d przy tworzeniu bazy tymczasowej !"), 0, 0, 3);
        return;
    }
    db::WorkArea& f = *reg_area("fiskal");
    if (f.table().record_count() > 0) {
        const bool keep =
            tk::decyzja(true, Value("Czy edytowac` ostatnio wprowadzony cennik towarowy ?"));
        // Esc is tested before the answer is used; otherwise leaving the question could empty the
        // saved list.
        if (term::lastkey() == term::K_ESC) return;
        if (!keep) {
            tk::WindowGuard note(tk::kom4(Value("kasowanie poprzedniego cennika towarowego ...")));
            db::AreaGuard g(f.number());
            f.table().zap();
            f.go_top();
        }
    }
    db::WorkArea& urz = *reg_area("fisk_urz");
    // Declared outside the loop, so the value survives a failed sending and is still there in the
    // next round.
    bool kasowac = false;
    // Each round picks a register, edits the list and sends it. Only a failed sending starts
    // another round, from the choice of register; in document mode the goods are then copied
    // again, bringing existing entries back in line with their cards.
    for (;;) {
        std::string kodurz;
        if (fiscal::ile_fiskal(Value("  2")) > 0) {
            kodurz = fiscal::prac_fisk(Value(), Value(), Value(), Value());
        } else {
            // Without a choice to offer, the branch's first register is taken. The seek may stop
            // on another branch's record, so the branch is compared before the code is used.
            db::KeepArea keep(&urz, db::KeepArea::kOrder);
            urz.set_order(1);
            if (urz.seek(Value(suite::branch_key()), true) && !urz.eof() &&
                db::field_text(urz, "przeds") + db::field_text(urz, "zaklad") == suite::branch_key())
                kodurz = db::field_text(urz, "kodurz");
        }
        if (alltrim(kodurz).empty()) break;
        // The copy below reads the warehouse from this record, so FISK_URZ must be on the chosen
        // register before it runs.
        urz.set_order(1);
        urz.seek(Value(suite::branch_key() + kodurz));
        const Family fam = family_of(db::field_text(urz, "kodslo"));
        // For the other families the document's goods are not copied and the list opens as it
        // stands.
        if (document && (fam == Family::novitus || fam == Family::sys600)) {
            db::AreaGuard g(f.number());
            if (!fc_poz2cennik()) break;
        }
        {
            db::AreaGuard g(f.number());
            if (!cennikfisk(kodurz, true, kasowac)) break;
        }
        // The register is sought again because editing may have moved FISK_URZ, and the sending
        // depends on its kind.
        urz.set_order(1);
        if (!urz.seek(Value(suite::branch_key() + kodurz))) {
            tk::kom3(Value("Trzeba wykonac` indeksowanie !"), 0, 0, 3);
            break;
        }
        const std::string kodslo = db::field_text(urz, "kodslo");
        if (suite::blokada(1)) break;
        bool sent = false;
        std::vector<uint32_t> left_out;
        {
            db::AreaGuard g(f.number());
            // Kind "  1  1" has its own sender, which gets neither the deletion flag nor the list
            // of left-out entries; that list is passed on to the Novitus check below.
            sent = kodslo == "  1  1" ? sendcsf() : sendps2(Value(kasowac), &left_out);
        }
        if (!sent) continue;
        if (kodslo != "  1  1" && family_of(kodslo) == Family::novitus &&
            f.table().record_count() > 0 &&
            tk::decyzja(true, Value("Zweryfikowac` informacje o zapisie towaro`w w kasie ?"))) {
            db::AreaGuard g(f.number());
            fc_wercen(kodurz, Value(false), left_out);
        }
        break;
    }
}

// True means the operator agreed and the price list routine ran, not that goods reached the
// register. Any sem_v that is not a logical value counts as true, so the semaphore is taken by
// default.
bool fc_dok2cennik(const std::string& odnosnik, const Value& sem_v) {
    db::WorkArea* nag = reg_area("naglowek");
    if (!nag) return false;
    const bool sem = !sem_v.is_log() || sem_v.log();
    db::KeepArea keep(nag, db::KeepArea::kOrderRecord);
    nag->set_order(3);
    if (!nag->seek(Value(suite::branch_key() + odnosnik))) {
        tk::kom3(Value("Brak dokumentu o odnos`niku: \"" + odnosnik + "\"!"), 0, 0, 3);
        return false;
    }
    if (!tk::decyzja(
            true, Value("Chcesz przesl`ac` towary z dokumentu do urza`dzenia fiskalnego ?"), 0, 0,
            Value::array({Value("Dokument: " + db::field_text(*nag, "dokument") + " " +
                                db::field_text(*nag, "nr_dowodu") +
                                " z dnia: " + dtoc(db::field_value(*nag, "data_dok").date()))})))
        return false;
    // The semaphore calls name no area and work on the current one, so NAGLOWEK is selected here
    // and once more in the release.
    db::AreaGuard g(nag->number());
    if (sem && !db::semaf_t(true)) return false;
    // Declared last, so it lets the semaphore go before the guards above restore the caller's area
    // and NAGLOWEK's order and record.
    struct Release {
        bool on;
        int area;
        ~Release() {
            if (!on) return;
            db::AreaGuard g(area);
            db::semaf_f();
        }
    } release{sem, nag->number()};
    _uftowar(Value(odnosnik));
    return true;
}

}  // namespace devices

namespace devices {

namespace {

// Makes the routine callable by name from expressions; a call without arguments passes an empty
// value and so works without a document.
const expr::Registrar reg_uftowar("_UFTOWAR", [](expr::Args& a) {
    _uftowar(a.size() > 0 ? a[0] : Value());
    return Value();
});

}  // namespace
}  // namespace devices

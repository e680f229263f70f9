// Goods cards made from a device's price list: the entries a register holds that the goods
// register does not know become goods cards (filt "11") of the chosen warehouse, priced at the
// chosen sale price, under the whole goods-register lock for the run.
#include <span>
#include <string>
#include <vector>

#include "devices/registers/exchange.h"
#include "devices/registers/price_list.h"
#include "fiscal/devices.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices {
namespace {

// The start of each goods-register key sought in this file; the filt value "11" follows it in
// every seek.
std::string goods_branch() {
    return suite::przeds() + suite::zaklad();
}

// The warehouse part of the PLU and fiscal-name keys: the device's warehouse when PLU numbers
// are unique per warehouse, else three blanks.
std::string list_key_warehouse(db::WorkArea& urz) {
    return memvar::log("p_unik_plu") ? str(db::field_num(urz, "magazyn"), 3, 0) : space(3);
}

// The entry's PLU as the goods card holds it: its numeric value, right-aligned.
std::string list_plu_on_card(db::WorkArea& f, db::WorkArea& s) {
    // Leading zeros and blanks go: "0042" becomes 42, then "42", then "    42" in a field six
    // wide. The same form is sought and stored, so the two always compare alike.
    const double n = val(alltrim(db::field_text(f, "plu")));
    return padl(alltrim(str(n, 20, 0)), db::field_width(s, "plu"));
}

// An empty string passes as well, so the caller checks the length first.
bool suffix_digits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// Makes one goods card from the current fiskal record. On a refusal the result is false and tekst
// holds the message rows; when a table is not open, tekst stays an empty string. The function
// takes no lock itself: cen2mag holds the goods-register lock around the calls.
bool zrob_towar(Value& tekst, double mag, int cena, const std::string& gr) {
    db::WorkArea* f = db::areas().find("fiskal");
    db::WorkArea* s = db::areas().find("stan_mag");
    db::WorkArea* urz = db::areas().find("fisk_urz");
    tekst = Value("");
    if (!f || !s || !urz) return false;
    db::AreaGuard selected(db::areas().current_area());
    // The function switches the goods table between orders 7 and 4, while the loop in cen2mag
    // seeks by order 8, so the order has to be put back on every way out.
    db::KeepArea keep(s, db::KeepArea::kOrderRecord);
    s->set_order(7);
    const std::string nazwa = db::field_text(*f, "nazwa");
    // The goods code comes from the name, cut to 13 characters; the later seek pads a shorter one
    // to the same 13.
    const std::string code = left(alltrim(nazwa), 13);
    const std::string plu_text = alltrim(db::field_text(*f, "plu"));
    if (code.empty()) {
        tekst = Value::array({Value("Nazwa towaru o PLU: " + plu_text + " jest pusta !"),
                              Value("Towar nie be`dzie zapisany !")});
        return false;
    }
    const std::string plu = list_plu_on_card(*f, *s);
    if (s->seek(Value(text::_pl(goods_branch() + "11" + list_key_warehouse(*urz) + plu)))) {
        tekst = Value::array({Value("Istnieje w magazynie towar o numerze PLU: " + plu_text)});
        return false;
    }
    s->set_order(4);
    std::string material = code;
    // The key is the code followed by the warehouse number, so the same code in another warehouse
    // is no clash and the plain code is then kept.
    if (s->seek(Value(text::_pl(goods_branch() + "11" + padr(code, 13) + str(mag, 3, 0))))) {
        // Nine characters, a colon and three digits fill the 13 of a code. The name "CUKIER BIALY
        // 1KG" gives the stem "CUKIER BI:", and a short name such as "SOK" gives "SOK:".
        const std::string stem = left(code, 9) + ":";
        int highest = -1;
        // The last numbered code of the stem in this warehouse gives the next number.
        if (s->seek(Value(text::_pl(goods_branch() + "11" + stem)), true)) {
            // highest is overwritten, not compared, which relies on the order bringing the codes
            // in ascending sequence; with exactly three digits, text order and number order agree.
            for (; !s->eof(); s->skip(1)) {
                const std::string m = db::field_text(*s, "material");
                // The walk ends at the first card that has another stem, filt or branch.
                if (m.rfind(stem, 0) != 0 || db::field_text(*s, "filt") != "11" ||
                    db::field_text(*s, "zaklad") != suite::zaklad() ||
                    db::field_text(*s, "przeds") != suite::przeds())
                    break;
                // Cards of other warehouses lie between those of this one, because the warehouse
                // comes after the code in the key; they are passed over without ending the walk.
                if (db::field_num(*s, "magazyn") != mag) continue;
                const std::string rest = rtrim(m.substr(stem.size()));
                // Only a suffix of exactly three digits counts: "007" gives 7, while "7" or "A07"
                // is ignored.
                if (rest.size() == 3 && suffix_digits(rest)) highest = std::stoi(rest);
            }
        }
        // The numbers of a stem end at 999: a further one would repeat a code in use.
        if (highest >= 999) {
            tekst = Value::array({Value("Brak wolnego kodu dla towaru: " + alltrim(nazwa)),
                                  Value("Towar nie be`dzie zapisany !")});
            return false;
        }
        // With no numbered code yet, highest is -1 and the suffix is "000"; after "041" it is
        // "042".
        material = stem + strzero(highest + 1, 3);
    }
    s->set_order(7);
    // The append call names no table, so the goods area must be the current one before it runs.
    db::AreaGuard on_goods(s->number());
    if (!db::_appe_blan(false)) {
        tekst = Value::array({Value("Dodanie towaru: " + alltrim(nazwa)),
                              Value("do magazynu nie powiodl`o sie`.")});
        return false;
    }
    db::put_field(*s, "przeds", Value(suite::przeds()));
    db::put_field(*s, "zaklad", Value(suite::zaklad()));
    db::put_field(*s, "filt", Value("11"));
    db::put_field(*s, "magazyn", Value(mag));
    db::put_field(*s, "grupa", Value(gr));
    db::put_field(*s, "material", Value(material));
    db::put_field(*s, "nazwa_mat", Value(nazwa));
    // The fiscal name is stored as well, so a later list entry with the same name is found by the
    // seek in cen2mag and skipped.
    db::put_field(*s, "nazwa_fis", Value(nazwa));
    db::put_field(*s, "vat_symbol", db::field_value(*f, "vat_symbol"));
    db::put_field(*s, "plu", Value(plu));
    db::put_field(*s, "dzial", db::field_value(*f, "dzial"));
    db::put_field(*s, "kodpaskowy", db::field_value(*f, "barcode"));
    // The price number is stored and also picks the field to fill: with cena 2, cenaspfisk becomes
    // "2" and the entry's price goes into cena2.
    db::put_field(*s, "cenaspfisk", Value(std::to_string(cena)));
    db::put_field(*s, ("cena" + std::to_string(cena)).c_str(), db::field_value(*f, "cena"));
    db::put_field(*s, "czy_brut", Value(true));
    db::put_field(*s, "imp_status", Value(db::get_import(false)));
    db::put_field(*s, "stat_kwar", Value(""));
    s->table().flush_record();
    return true;
}

// Runs the whole operation: asks for warehouse, price number and goods type, then makes cards from
// the record numbers in pozycje, or from the whole list when it is null. The result is true on
// every path, so it does not tell whether a card was made.
bool cen2mag(const std::vector<double>* pozycje, const std::string& /*kodurz*/) {
    db::WorkArea* f = db::areas().find("fiskal");
    db::WorkArea* s = db::areas().find("stan_mag");
    db::WorkArea* urz = db::areas().find("fisk_urz");
    if (!f || !s || !urz) return true;
    tk::ColourSetGuard colours(Value(38.0));
    const bool unik = memvar::log("p_unik_plu");
    // With PLU numbers unique per warehouse, the register's own warehouse is used and only shown;
    // otherwise the operator enters one, starting from 0.
    Value magazyn(unik ? db::field_num(*urz, "magazyn") : 0.0, 3, 0);
    db::AreaGuard selected(db::areas().current_area());
    db::KeepArea keep_f(f, db::KeepArea::kOrderRecord);
    db::KeepArea keep_s(s, db::KeepArea::kOrderRecord);
    f->set_order(1);
    s->set_order(8);
    // The total scales the progress bar and also ends the run early: an empty selection or an
    // empty list returns before the lock and the window.
    const double total =
        pozycje ? static_cast<double>(pozycje->size()) : static_cast<double>(db::cmx_key_count(*f));
    if (total == 0) return true;
    db::areas().select_area(s->number());
    // The hold names no table, so the goods area is selected first. Being declared after the
    // guards, it is released before they restore the records and the selected area.
    db::FileLockHold lock;
    if (!lock) return true;
    Value cena(1.0), grupa(1.0);
    {
        tk::WindowGuard window(tk::_rozwin(-2, 10, 20, 15, 60, "Wprowadz` dane", Value(38.0)));
        tk::StatlineGuard help(std::string("F2-Lista,\x18\x19-Wybo`r pozycji,\x1b\x1a") +
                               "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        const char* labels[] = {"Magazyn:          ", "Nr ceny fiskalnej:", "Grupa:            "};
        for (int i = 0; i < 3; ++i) {
            term::devpos(12 + i, 23);
            term::devout(text::_p(labels[i]));
        }
        term::devpos(12, 41);
        term::devout(str(magazyn.num(), 3, 0));
        const Value prices = Value::array({Value("1"), Value("2"), Value("3")});
        const Value kinds =
            Value::array({Value(text::_p(" Material` ")), Value(text::_p(" Usl`uga ")),
                          Value(text::_p(" Wyro`b gotowy ")), Value(" Towar handlowy "),
                          Value(" Opakowanie ")});
        const int fields = unik ? 2 : 3;
        int opcja = 1;
        for (;;) {
            // With a fixed warehouse only two fields are open, so opcja 1 and 2 stand for fields 2
            // and 3.
            const int field = unik ? opcja + 1 : opcja;
            if (field == 1) {
                // The check reads magazyn through the captured reference and ignores the argument
                // of the block.
                tk::read_par(12, 41, magazyn, Value("999"), Value(expr::make_block([&](std::span<Value>) {
                                 return Value(suite::ok_magazyn(static_cast<int>(magazyn.num())));
                             })));
            } else if (field == 2) {
                tk::wybor_op(13, 41, cena, prices);
            } else {
                tk::wybor_op(14, 41, grupa, kinds);
            }
            if (!tk::inc_opcje(opcja, fields, 3)) continue;
            break;
        }
    }
    // Nothing has been written at this point, so Esc leaves the register as it was.
    if (term::lastkey() == term::K_ESC) return true;
    // The letters must stay in the order of the kinds list above: choice 4, " Towar handlowy ",
    // gives "t". A number outside 1 to 5 gives "m".
    static const char* const letters[] = {"m", "u", "w", "t", "o"};
    const int g = static_cast<int>(grupa.num());
    const std::string letter = letters[g >= 1 && g <= 5 ? g - 1 : 0];
    const Family fam = family_of(db::field_text(*urz, "kodslo"));
    // The lists read back from a Novitus register and from a Posnet register on the driver
    // library carry "m" in every goods entry, a Datecs register's its price kind ("0", "1"):
    // none of them names the goods type, which is then the one chosen here.
    const bool no_types = fam == Family::novitus ||
                          (fam == Family::posnet && czy_posdll(db::field_text(*urz, "eprom")));
    const double mag = magazyn.num();
    const int price = static_cast<int>(cena.num());
    const std::string w = list_key_warehouse(*urz);
    // One entry: skipped when its fiscal name is on a goods card; false when the operator
    // stops after a refusal.
    auto treat = [&]() {
        // This seek depends on order 8, set before the loop and restored by zrob_towar after each
        // card.
        if (s->seek(Value(text::_pl(goods_branch() + "11" + w + db::field_text(*f, "nazwa"))))) return true;
        const std::string own = alltrim(db::field_text(*f, "grupa"));
        // The length test is needed because find would also accept an empty string or a run such
        // as "mt"; anything but one known letter is replaced by the chosen type.
        const bool goods_type = own.size() == 1 && std::string("mtuwo").find(own) != std::string::npos;
        Value tekst;
        if (zrob_towar(tekst, mag, price, !goods_type || no_types ? letter : own)) return true;
        return tk::decyzja(true, Value("Czy kontynuowac` ?"), 0, 0,
                           tekst.is_array() ? tekst : Value());
    };
    if (pozycje) {
        tk::WindowGuard note(tk::kom4(Value("tworzenie towaro`w na podstawie zaznaczonych pozycji")));
        tk::WindowGuard bar(tk::initprogres());
        double n = 0;
        for (double r : *pozycje) {
            tk::goprogres(++n, total);
            // The selection holds record numbers, so the entries are visited in the sequence of
            // the vector, whatever the order of the table.
            f->go_to(static_cast<uint32_t>(r));
            if (!treat()) break;
        }
    } else {
        tk::WindowGuard note(tk::kom4(Value("tworzenie towaro`w na podstawie cennika fiskalnego")));
        tk::WindowGuard bar(tk::initprogres());
        double n = 0;
        // An interruption ends the walk between two entries; the cards already made stay.
        for (f->go_top(); !f->eof() && !tk::przerwanie(); f->skip(1)) {
            tk::goprogres(++n, total);
            if (!treat()) break;
        }
    }
    return true;  // the hold gives the table back with the appended records
}

}  // namespace devices

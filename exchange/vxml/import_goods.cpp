// FI_TOW_SYNT. Cards are written straight into the shared STAN_MAG, outside the document's
// journal: an existing card under its record lock, a new one under the lock of its append. A
// new card is kept only when every element of the node was read and its VAT rate accepted;
// otherwise it is deleted before its lock is given back, so no half-filled card is left for a
// re-run to find. An existing card refreshed from the node keeps what was written before a
// failing element (the shared table has it at once).
#include "exchange/vxml/import_goods.h"

#include <functional>
#include <optional>
#include <vector>

#include "exchange/vxml/import_outcome.h"
#include "exchange/vxml/import_report.h"
#include "exchange/vxml/import_values.h"
#include "exchange/vxml/tree_helpers.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/posting/pending.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

namespace exchange {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

namespace {

constexpr int kCodeWidth = 13;
constexpr int kOrderCard = 4;
constexpr const char* kGoodsTypes = "mtwuo";

db::WorkArea& stan_mag() {
    db::WorkArea* w = db::areas().find("stan_mag");
    if (!w) throw platform::RuntimeError("FI_TOW_SYNT", "table not open: STAN_MAG");
    return *w;
}

std::string branch() {
    return mv::text("p_przds") + mv::text("p_zkld");
}

// "TypReceptury" of the file: the card's typ_rec as the export writes it (0 none, 1 realised on
// an internal receipt, 2 on a sale, 3 on an internal issue; absent for 0). Another value is
// refused (nil), not stored as another kind.
Value recipe_kind(const Value& v) {
    double k = 0;
    if (!number_of(v, k) || k < 0 || k > 3 || k != static_cast<int>(k)) return Value();
    return Value(k);
}

enum class Kind { Text, Number, Logical };

struct Element {
    const char* name;
    const char* field;
    Value dflt;
    std::function<Value(const Value&)> conv;  // empty: stored as read
    // A text that only describes the goods: one longer than its field is kept cut to it. A
    // code is refused instead: cut, it would name something else.
    bool describes = false;
};

// The optional elements of the card in their order (after "Nazwa", "StawkaVAT" and "Jm").
const std::vector<Element>& elements() {
    auto num = [](const Value& v) { return Value(num_of(v)); };
    auto txt = [](const Value& v) { return Value(text_of(v)); };
    static const std::vector<Element> e{
        {"PKWiU", "pkwiu", Value(""), txt},
        {"EAN_13_8", "kodpaskowy", Value(""), txt},
        {"Uwagi", "uwagi", Value(""), txt, true},
        {"DlugaNazwa", "opis", Value(""), [](const Value& v) { return Value::memo(text_of(v)); }},
        {"CenaSp1", "cena1", Value(0), num},
        {"CenaSp2", "cena2", Value(0), num},
        {"CenaSp3", "cena3", Value(0), num},
        {"CenySpNETTO", "czy_brut", Value(true), [](const Value& v) { return Value(!log_of(v)); }},
        {"Narzut", "narzut", Value(0), num},
        {"Marza1", "marza1", Value(0), num},
        {"Marza2", "marza2", Value(0), num},
        {"Marza3", "marza3", Value(0), num},
        {"Waluta", "waluta", Value("PLN"), txt},
        // The export writes 2 for a card whose sale prices are not in the purchase currency
        // (aktualny false) and leaves the element out otherwise.
        {"WalutaSpZak", "aktualny", Value(1), [](const Value& v) { return Value(num_of(v) == 1); }},
        {"PLU", "plu", Value(""), nullptr},
        {"NazwaFiskalna", "nazwa_fis", Value(""), txt, true},
        {"CenaSpFiskalna", "cenaspfisk", Value(1),
         [](const Value& v) { return Value(platform::str(num_of(v), 1)); }},
        {"DzialFiskalny", "dzial", Value(""), txt},
        {"TypReceptury", "typ_rec", Value(0), recipe_kind},
        {"Minimum", "minimum", Value(0), num},
        {"Maksimum", "maximum", Value(0), num},
        {"Dostawca1", "dostawca1", Value(""), txt},
        {"Dostawca2", "dostawca2", Value(""), txt},
        {"Dostawca3", "dostawca3", Value(""), txt},
        {"BlokadaRezerw", "blokada", Value(false), [](const Value& v) { return Value(log_of(v)); }},
        {"GTU", "oz_tow_gtu", Value(""), txt},
    };
    return e;
}

// A goods name of the file as the card keeps it: cut to the card's name field.
std::string card_name(db::WorkArea& s, const std::string& name) {
    return name.substr(0, static_cast<size_t>(db::field_width(s, "nazwa_mat")));
}

// The elements of the node written into the card; false when a read failed, okmat false when
// the VAT rate or a value was refused. A value too long for its field (a code, a number) is
// refused by name, never cut; a describing text is kept cut.
bool fill_card(db::WorkArea& s, bool& okmat, std::string& opisbledu) {
    Value v;
    if (!read_value("Nazwa", v, opisbledu, true)) return false;
    // The name describes the goods: one longer than the card's field is kept cut to it.
    db::put_field(s, "nazwa_mat", Value(card_name(s, text_of(v))));
    std::string symbol;
    const bool read = fi_st_vat(symbol, okmat, opisbledu);
    if (read && okmat) db::put_field(s, "vat_symbol", Value(symbol));
    if (!read || !okmat) return read;
    if (!read_value("Jm", v, opisbledu, false,
                    Value(platform::suite::jm_nazwa(mv::value("sp_jm")))))
        return false;
    db::put_field(s, "jm", Value(goods::jm_nr(Value(text_of(v)))));
    const int plu_width =
        s.table().fields()[static_cast<size_t>(s.table().field_index("plu"))].length;
    for (const Element& e : elements()) {
        if (!read_value(e.name, v, opisbledu, false, e.dflt)) return false;
        const Value stored = std::string_view(e.name) == "PLU"
                                 ? Value(platform::padl(platform::alltrim(text_of(v)), plu_width))
                             : e.describes ? kept_cut("stan_mag", e.field, text_of(v))
                                           : e.conv(v);
        if (stored.is_nil()) {
            okmat = false;
            opisbledu = std::string("Niepoprawna wartosc pola ") + e.name + " towaru " +
                        platform::alltrim(db::field_text(s, "material"));
            return true;
        }
        if (!value_fits("stan_mag", e.field, e.name, e.conv ? stored : Value(text_of(v)),
                        opisbledu)) {
            okmat = false;
            opisbledu += " towaru " + platform::alltrim(db::field_text(s, "material"));
            return true;
        }
        db::put_field(s, e.field, stored);
    }
    return true;
}

// A goods name as names are compared: the blanks around and between words counted once,
// letters in capitals.
std::string compared_name(const std::string& name) {
    std::string out;
    for (char c : platform::alltrim(name))
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    return platform::text::_upper(out);
}

// A card found by its code that names other goods than the file's line (its "Nazwa", when the
// line gives one): the line would raise or lower the stock of those other goods. The operator
// is told both names and asked whether to take the line onto this card (no is proposed); under
// a host, or answered no, the line is refused (okmat false, both names said) and the card left
// as it is.
bool other_goods(db::WorkArea& s, const std::string& code, bool& okmat, std::string& opisbledu) {
    Value v;
    std::string unused;
    if (!va_seek_pole("Nazwa", unused) || !read_value("Nazwa", v, unused, true) ||
        platform::alltrim(text_of(v)).empty())
        return false;
    const std::string card = platform::alltrim(db::field_text(s, "nazwa_mat"));
    // A name longer than the card's field is the card's name cut.
    if (compared_name(card_name(s, text_of(v))) == compared_name(card)) return false;
    const std::string in_file = platform::alltrim(text_of(v));
    if (!host_profile() &&
        platform::tk::decyzja(
            false, Value("Przyja`c` towar z pliku na te` karte` ?"), 0, 0,
            Value::array({Value("Towar " + platform::alltrim(code) + " w pliku: " + in_file),
                          Value("karta towaru " + platform::alltrim(code) + ": " + card)})))
        return false;
    okmat = false;
    opisbledu = "Towar " + platform::alltrim(code) + ": w pliku \"" + in_file +
                "\", w kartotece \"" + card + "\"";
    return true;
}

}  // namespace

std::string goods_code(const std::string& skrot) {
    return platform::padr(skrot, kCodeWidth).substr(0, kCodeWidth);
}

std::string card_key(const std::string& material, double magazyn) {
    return platform::text::_pl(branch() + "11" + goods_code(material) + platform::str(magazyn, 3));
}

std::string lot_key(const std::string& material, double cena, double magazyn) {
    return platform::text::_pl(branch() + "0 " + goods_code(material) + platform::str(cena, 13, 2) +
                               platform::str(magazyn, 3));
}

bool fi_tow_synt(const std::string& cMat, double nMag, double nGr, bool lLock, bool& okmat,
                 std::string& opisbledu) {
    db::WorkArea& s = stan_mag();
    db::KeepArea keep(&s, db::KeepArea::kAll);
    db::areas().select_area(s.number());
    s.set_order(kOrderCard);
    const std::string code = goods_code(cMat);
    bool nowy = false, locked = false;
    // A new card reaches the file whole: under the table's lock it is held until its fields
    // are in and then written once. A blank card, left by a station that died between the
    // append and the write of its fields, would stand in the stock register.
    std::optional<db::Table::WriteBatch> whole;
    if (s.seek(Value(card_key(code, nMag)))) {
        okmat = !lLock || db::_rec_lock();
        locked = lLock && okmat;
        if (!okmat) opisbledu = "Karta towaru " + platform::alltrim(code) + " zablokowana";
    } else if (nGr < 1 || nGr > 5 || nGr != static_cast<int>(nGr)) {
        okmat = false;
        opisbledu = "Niepoprawna grupa towarowa: " + platform::alltrim(platform::str(nGr, 5)) +
                    " towaru " + platform::alltrim(code);
    } else if (!db::_file_lock()) {
        // The look-up and the append of a new card under the table's lock: two stations
        // importing the same goods at once add one card, not two.
        okmat = false;
        opisbledu = "Baza STAN_MAG zablokowana przy dopisywaniu towaru " + platform::alltrim(code);
    } else {
        locked = true;
        if (s.seek(Value(card_key(code, nMag)))) {
            okmat = true;  // added meanwhile by another station: used as an existing card
        } else {
            // Outside the document's journal: the run's note names the table before it is
            // changed, for the next start to build its tags again should the station die
            // before the table and its index are both on the disk.
            platform::suite::run_changes_table(s.table().path());
            whole.emplace(s.table(), true);
            okmat = db::_appe_blan(false);
            nowy = okmat;
        }
    }
    bool result = true;
    if (okmat) {
        if (nowy) {
            db::put_field(s, "przeds", mv::value("p_przds"));
            db::put_field(s, "zaklad", mv::value("p_zkld"));
            db::put_field(s, "filt", Value("11"));
            db::put_field(s, "grupa",
                          Value(std::string(1, kGoodsTypes[static_cast<int>(nGr) - 1])));
            db::put_field(s, "material", Value(code));
            db::put_field(s, "magazyn", Value(nMag, 3, 0));
        }
        if (!nowy && !mv::log("vxml_amat") && other_goods(s, code, okmat, opisbledu)) {
            // Refused: the card is kept for the goods it names.
        } else if (nowy || mv::log("vxml_amat")) {
            result = fill_card(s, okmat, opisbledu);
            // The change mark every write of a card sets, for the suite's other modules: a
            // refreshed card keeps what was written even when its document is refused.
            if (!nowy || (result && okmat)) {
                db::put_field(s, "imp_status", Value(db::get_import(false)));
                db::put_field(s, "stat_kwar", Value(""));
            }
        }
        // A new card is kept whole or not at all.
        if (nowy && (!result || !okmat)) s.table().set_deleted(true);
        if (nowy || locked) s.table().flush_record();
        if (nowy && result && okmat) note_added("stan_mag", s.recno());
    }
    if (whole) whole->end();
    // On the disk with its index before the document that names it is journaled.
    if (nowy) s.table().flush(true);
    if (locked) {
        db::AreaGuard g(s.number());
        db::_db_unlock(0);
    }
    if (result && okmat) {
        // Left on the card in order 4, the selected area as it was.
        const uint32_t rec = s.recno();
        keep.restore();
        s.set_order(kOrderCard);
        s.go_to(rec);
    }
    return result;
}

}  // namespace exchange

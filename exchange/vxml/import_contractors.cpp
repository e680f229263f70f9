// FIMP_KONTR, WPISZ_KONTR and KOJARZ_KONTR. The whole customer table is locked from the
// matching to the write of a new contractor, so two stations importing the same file cannot
// both add the same party nor take the same code; the lock is given back on every way out.
// A new contractor is appended blank and locked, its fields gathered from the node and checked
// against their fields' types, and written only when all of them were read: a failure marks
// the appended record deleted, so no half-filled contractor is ever left for the register.
#include "exchange/vxml/import_contractors.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

#include "exchange/vxml/import_outcome.h"
#include "exchange/vxml/import_values.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/raport.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"
#include "platform/suite/posting/pending.h"
#include "platform/text/polish.h"

namespace exchange {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

namespace {

constexpr int kCodeWidth = 6;
constexpr int kOrderCode = 1;
constexpr int kOrderShort = 2;
constexpr int kOrderNipDomestic = 8;
constexpr int kOrderNipEu = 12;

db::WorkArea& kontrahe() {
    db::WorkArea* w = db::areas().find("kontrahe");
    if (!w) throw platform::RuntimeError("FIMP_KONTR", "table not open: KONTRAHE");
    return *w;
}

// The lock of the whole customer table, given back when the scope ends.
class CustomerLock {
  public:
    explicit CustomerLock(db::WorkArea& w) : w_(w) {
        db::AreaGuard g(w_.number());
        held_ = db::_file_lock();
    }
    ~CustomerLock() {
        if (!held_) return;
        db::AreaGuard g(w_.number());
        db::_db_unlock(0);
    }
    CustomerLock(const CustomerLock&) = delete;
    CustomerLock& operator=(const CustomerLock&) = delete;
    bool held() const { return held_; }

  private:
    db::WorkArea& w_;
    bool held_ = false;
};

// The fields of a new contractor, gathered before the write. A store answers whether the value
// has the type of its field (a text for C or M, a date for D, a number for N, a logical for L).
class NewRecord {
  public:
    explicit NewRecord(db::WorkArea& w) : w_(w) {}
    // describes: the text only describes the party (its name, its address, a remark), and one
    // longer than its field is kept cut to it.
    bool store(const std::string& field, const Value& v, bool describes = false) {
        const int i = w_.table().field_index(field);
        if (i < 0) return false;
        const db::Field& f = w_.table().fields()[static_cast<size_t>(i)];
        const char t = f.type;
        const bool fits = ((t == 'C' || t == 'M') && v.is_char()) || (t == 'D' && v.is_date()) ||
                          (t == 'N' && v.is_num()) || (t == 'L' && v.is_log());
        if (fits && t == 'C' && describes) {
            values_.emplace_back(field, Value(v.str().substr(0, static_cast<size_t>(f.length))));
            return true;
        }
        // A code or number longer than its field, or a number the field cannot hold, is
        // refused by name: never cut into another party's data.
        if (fits && (t == 'C' || t == 'N') && !value_fits("kontrahe", field, field, v, why_))
            return false;
        if (fits) values_.emplace_back(field, v);
        return fits;
    }
    // Why the last store was refused ("" when only the type did not fit).
    const std::string& why() const { return why_; }
    void write() {
        for (const auto& [f, v] : values_)
            db::put_field(w_, f, v.is_char() && field_is_memo(f) ? Value::memo(v.str()) : v);
    }

  private:
    bool field_is_memo(const std::string& f) {
        const int i = w_.table().field_index(f);
        return i >= 0 && w_.table().fields()[static_cast<size_t>(i)].type == 'M';
    }
    db::WorkArea& w_;
    std::vector<std::pair<std::string, Value>> values_;
    std::string why_;
};

enum class Conv { None, NoDash, Digit, Status, Date, Regular };

struct Mapped {
    const char* element;
    const char* field;
    Value dflt;
    Conv conv = Conv::None;
};

// The fields of a new contractor whose texts only describe it (kept cut to their fields).
bool describes(const std::string& field) {
    static const char* const texts[] = {"NAZWA",  "MIASTO", "POCZTA", "ULICA",    "UWAGI1",
                                        "UWAGI2", "BANK",   "BANK1",  "BANK2",    "BANK3",
                                        "BANK4",  "BANK5",  "OSOBA",  "ORGAN_WYD"};
    return std::find(std::begin(texts), std::end(texts), field) != std::end(texts);
}

// Steps 5 to 48 of the field mapping of a new contractor, in their order.
const std::vector<Mapped>& mapping() {
    static const std::vector<Mapped> m = [] {
        std::vector<Mapped> v{
            {"DlugaNazwa", "NAZWAPELNA", Value("")},
            {"KodPocztowy", "KOD", Value(""), Conv::NoDash},
            {"Miejscowosc", "MIASTO", Value("")},
            {"Poczta", "POCZTA", Value("")},
            {"Ulica", "ULICA", Value("")},
            {"NrDomu", "NR_D", Value("")},
            {"NrMieszkania", "NR_M", Value("")},
            {"Regon", "REGON", Value("")},
            {"NIP", "NIP", Value("")},
            {"Skrytka", "SKRYTKA", Value("")},
            {"Telefon", "TEL", Value("")},
            {"Fax", "FAX", Value("")},
            {"Uwagi1", "UWAGI1", Value("")},
            {"Uwagi2", "UWAGI2", Value("")},
            {"Opis", "OPIS", Value("")},
            {"DostawcaOdbiorca", "DOSTAWCA", Value(1), Conv::Status},
            {"Bank", "BANK", Value("")},
            {"Konto", "KONTO", Value("")},
        };
        static const char* banks[] = {"Bank1",  "BANK1",  "Konto1", "KONTO1", "Bank2",
                                      "BANK2",  "Konto2", "KONTO2", "Bank3",  "BANK3",
                                      "Konto3", "KONTO3", "Bank4",  "BANK4",  "Konto4",
                                      "KONTO4", "Bank5",  "BANK5",  "Konto5", "KONTO5"};
        for (size_t i = 0; i < std::size(banks); i += 2)
            v.push_back({banks[i], banks[i + 1], Value("")});
        for (Mapped x : std::vector<Mapped>{
                 {"OsobaUprawniona", "OSOBA", Value("")},
                 {"Numer", "NUMER", Value("")},
                 {"Email", "EMAIL", Value("")},
                 {"Pesel", "PESEL", Value("")},
                 {"Dowodosobisty", "DOW_OS", Value("")},
                 {"DataWydania", "DATA_WYD", Value(""), Conv::Date},
                 {"OrganWydajacy", "ORGAN_WYD", Value("")},
                 {"Grupa", "GRUPA", Value(1), Conv::Digit},
                 {"RodzajKontrahenta", "WYBRANY", Value(1), Conv::Regular},
                 {"Upust", "UPUST", Value(0)},
                 {"PlatnikVAT", "CZY_VAT", Value(true)},
                 {"Limit", "LIMIT_Z", Value(0)},
                 {"TerminPlatnosci", "TERMIN_PLA", Value(0)},
                 {"LimitOpakKwota", "OP_LIMIT", Value(0)},
                 {"LimitOpakProc", "OP_LIMIT_P", Value(0)},
                 {"ILN", "ILN", Value("")},
             })
            v.push_back(x);
        return v;
    }();
    return m;
}

// The value of a mapping step as its field takes it. A one-digit field takes 0 to 9; a number
// outside that range does not fit it and the store fails instead of writing a wrong group.
Value converted(const Mapped& m, const Value& read) {
    switch (m.conv) {
        case Conv::NoDash: {
            std::string s = text_of(read);
            std::erase(s, '-');
            return Value(s);
        }
        case Conv::Digit: {
            // Stored as the export writes it: the digit of the field.
            const double n = num_of(read);
            if (n < 0 || n > 9 || n != static_cast<int>(n)) return Value();
            return Value(platform::str(n, 1));
        }
        case Conv::Status: {
            // The status number of the file (1 to 10, as the export writes it) in the form the
            // customer register stores it; a number the register has no status for fails.
            double n = 0;
            if (!number_of(read, n) || n != std::floor(n) || n < 1 || n > 10) return Value();
            return Value(platform::suite::customers::stored_status(static_cast<int>(n)));
        }
        case Conv::Date:
            return Value(date_of(read));
        case Conv::Regular:
            return Value(num_of(read) == 1);
        case Conv::None:
            break;
    }
    // Values the definition file does not type come as their text.
    if (m.dflt.is_num()) return Value(num_of(read));
    if (m.dflt.is_log()) return Value(log_of(read));
    if (m.dflt.is_char()) return Value(text_of(read));
    return read;
}

// WPISZ_KONTR(cNazwa, aNewRek, @opisbledu): steps 4 to 48 from the current (party) node.
bool wpisz_kontr(const std::string& cNazwa, NewRecord& rec, std::string& opisbledu) {
    if (!rec.store("NAZWA", Value(cNazwa), true)) {
        opisbledu =
            rec.why().empty() ? "Blad zapisu pola NAZWA kontrahenta" : rec.why() + " kontrahenta";
        return false;
    }
    for (const Mapped& m : mapping()) {
        Value v;
        if (!read_value(m.element, v, opisbledu, false, m.dflt)) return false;
        if (!rec.store(m.field, converted(m, v), describes(m.field))) {
            opisbledu = rec.why().empty()
                            ? std::string("Blad zapisu pola ") + m.field + " kontrahenta"
                            : rec.why() + " kontrahenta";
            return false;
        }
    }
    return true;
}

std::string eu_nip(const std::string& nip) {
    return platform::suite::daj_nip(nip, true);
}

// Modes 1 and 2: from the record the seek found, over the records of the same index key, the
// first that is the party (`is_party`: the same value as the file's, where the key holds
// values that differ in letter case alone) with the same tax number.
bool scan_equal_nip(db::WorkArea& k, const std::function<bool()>& same_key, const std::string& cNIP,
                    const std::function<bool()>& is_party = {}) {
    const std::string wanted = eu_nip(cNIP);
    for (; !k.eof() && same_key(); k.skip())
        if ((!is_party || is_party()) && eu_nip(db::field_text(k, "nip")) == wanted) return true;
    return false;
}

// A tax number as a party of the file may carry it: empty, ten digits (dashes and blanks
// aside, "PL" before them or not), or another country's: two letters, then letters and digits
// with a digit among them. It must fit the customer's field as it stands.
bool nip_acceptable(const std::string& raw, size_t width) {
    const std::string t = platform::alltrim(raw);
    if (t.empty()) return true;
    if (t.size() > width) return false;
    std::string s;
    for (char c : t) {
        if (c == '-' || c == ' ') continue;
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
        s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const bool prefix = s.size() > 2 && std::isalpha(static_cast<unsigned char>(s[0])) &&
                        std::isalpha(static_cast<unsigned char>(s[1]));
    const std::string rest = prefix ? s.substr(2) : s;
    const bool all_digits = !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
    if (!prefix || s.compare(0, 2, "PL") == 0) return all_digits && rest.size() == 10;
    return std::any_of(rest.begin(), rest.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

bool kojarz_kontr(const Value& nSposob, const std::string& cKontrahent, const std::string& cSkrot,
                  const std::string&, const std::string& cNIP) {
    db::WorkArea& k = kontrahe();
    db::KeepArea keep(&k, db::KeepArea::kOrder);
    const double mode = nSposob.is_num() ? nSposob.num() : mv::num("vxml_kojar");
    const std::string przeds = mv::text("p_przds");
    if (mode == 1 && !platform::alltrim(cKontrahent).empty()) {
        k.set_order(kOrderCode);
        k.seek(Value(przeds + cKontrahent));
        return scan_equal_nip(
            k,
            [&] {
                return db::field_text(k, "przeds") == przeds &&
                       db::field_text(k, "kontrahent") == cKontrahent;
            },
            cNIP);
    }
    if (mode == 2 && !cSkrot.empty()) {
        const int width =
            k.table().fields()[static_cast<size_t>(k.table().field_index("skrot"))].length;
        const std::string padded = platform::padr(cSkrot, width);
        k.set_order(kOrderShort);
        const std::string key = platform::text::_pl(przeds + padded);
        k.seek(Value(key));
        // The index key ignores letter case; the short name must be the file's exactly.
        return scan_equal_nip(
            k,
            [&] {
                return platform::text::_pl(db::field_text(k, "przeds") +
                                           db::field_text(k, "skrot")) == key;
            },
            cNIP, [&] { return db::field_text(k, "skrot") == padded; });
    }
    if (mode == 3 && !platform::alltrim(cNIP).empty()) {
        k.set_order(kOrderNipEu);
        if (k.seek(Value(platform::text::_pl(przeds + platform::suite::ok_nip(eu_nip(cNIP))))))
            return true;
        k.set_order(kOrderNipDomestic);
        return k.seek(Value(
            platform::text::_pl(przeds + platform::suite::ok_nip(platform::suite::daj_nip(cNIP)))));
    }
    return false;
}

bool fimp_kontr(const std::string& cKontrWezel, bool& okkontr, std::string& opisbledu,
                std::string& cNr, std::string& cSkrot, Value& gr_kontr, bool lWymagany) {
    const std::string node = cKontrWezel.empty() ? std::string("Kupujacy") : cKontrWezel;
    cNr.clear();
    cSkrot.clear();
    gr_kontr = Value(1);
    const std::string before = opisbledu;
    bool result = va_childnode(node, opisbledu, lWymagany);
    if (!result && !lWymagany && opisbledu == before && before.empty()) return true;
    if (!result) return false;
    Value id, skrot, nazwa, nip;
    result = read_value("IdKontrahenta", id, opisbledu, false);
    std::string cKod = platform::str(id.is_num() ? id.num() : num_of(id), kCodeWidth);
    if (result) result = read_value("SkrotNazwy", skrot, opisbledu, true);
    if (result) result = read_value("Nazwa", nazwa, opisbledu, true);
    if (result) result = read_value("NIP", nip, opisbledu, false);
    if (result) {
        cSkrot = text_of(skrot);
        db::WorkArea& k = kontrahe();
        // A party without its short name can be neither matched nor added; a short name too
        // long for its field, cut, would match or make another party. The name matches
        // nothing: a long one is kept cut.
        std::string refused;
        if (platform::alltrim(cSkrot).empty())
            refused = "Pusty skrot nazwy kontrahenta";
        else
            value_fits("kontrahe", "skrot", "SkrotNazwy", skrot, refused);
        CustomerLock lock(k);
        if (!refused.empty()) {
            okkontr = false;
            opisbledu = refused + " (" + node + ")";
        } else if (!nip_acceptable(text_of(nip), static_cast<size_t>(db::field_width(k, "nip")))) {
            // Neither matched nor added: a damaged number would name another party or none.
            okkontr = false;
            opisbledu = "Niepoprawny NIP kontrahenta " + platform::alltrim(cSkrot);
        } else if (!lock.held()) {
            // Nothing matched nor added: the document cannot name its party.
            okkontr = false;
            opisbledu = "Nie mozna zablokowac bazy kontrahentow";
        } else if (kojarz_kontr(Value(), cKod, cSkrot, text_of(nazwa), text_of(nip))) {
            cNr = db::field_text(k, "kontrahent");
        } else {
            db::AreaGuard g(k.number());
            // The new contractor reaches the file whole: under the table's lock it is held
            // until its fields are in and then written once. A blank record, left by a station
            // that died between the append and the write of its fields, would stand among the
            // contractors.
            // Outside the document's journal: the run's note names the table before it is
            // changed, for the next start to build its tags again should the station die
            // before the table and its index are both on the disk.
            platform::suite::run_changes_table(k.table().path());
            db::Table::WriteBatch whole(k.table(), true);
            okkontr = db::_appe_blan(false);
            if (!okkontr) {
                opisbledu = "Nie dopisano kontrahenta";
            } else {
                const uint32_t appended = k.recno();
                const std::string przeds = mv::text("p_przds");
                double next = 0;
                {
                    db::KeepArea keep(&k, db::KeepArea::kOrder | db::KeepArea::kRecord);
                    k.set_order(kOrderCode);
                    if (k.seek(Value(przeds), false, true))
                        next = platform::val(db::field_text(k, "kontrahent")) + 1;
                }
                k.go_to(appended);
                cNr = platform::str(next, kCodeWidth);
                NewRecord rec(k);
                okkontr = rec.store("PRZEDS", Value(przeds)) &&
                          rec.store("KONTRAHENT", Value(cNr)) && rec.store("SKROT", Value(cSkrot));
                if (okkontr) okkontr = wpisz_kontr(text_of(nazwa), rec, opisbledu);
                if (okkontr) {
                    rec.write();
                    // A new customer for the suite's other modules, as every customer the
                    // register adds.
                    if (k.table().field_index("imp_status") >= 0)
                        db::put_field(k, "imp_status", Value(db::get_import(true)));
                    k.table().flush_record();
                    note_added("kontrahe", k.recno());
                    gr_kontr = db::field_value(k, "grupa");
                    platform::fs::raport(1204, db::field_text(k, "skrot") + " nr " +
                                                   db::field_text(k, "kontrahent") + " Przeds. " +
                                                   przeds);
                } else {
                    k.table().set_deleted(true);
                    k.table().flush_record();
                }
            }
            whole.end();
            // On the disk with its index before the document that names it is journaled: a
            // loss never leaves the document without its customer.
            if (okkontr) k.table().flush(true);
        }
    }
    if (result) result = va_parentnode(opisbledu);
    return result;
}

}  // namespace exchange

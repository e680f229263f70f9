// FI_NAGL_MAG and the checks of an imported document's kind (FI_OK_DOK), number (FI_OK_NR) and
// date (FI_OKDDOK), which the sales posting uses too. No check shows a window: a refusal is
// the error text in its refused form. The work areas they visit are put back on every way out.
#include <optional>
#include <string>
#include <vector>

#include "documents/documents.h"
#include "documents/payment.h"
#include "exchange/vxml/import_contractors.h"
#include "exchange/vxml/import_outcome.h"
#include "exchange/vxml/import_values.h"
#include "exchange/vxml/import_warehouse.h"
#include "exchange/vxml/import_warehouse_state.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/locks.h"
#include "platform/db/toolkit.h"
#include "platform/expr/expr.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/toolkit/xml_tree.h"
#include "sales/sales.h"

namespace exchange {

using platform::Value;
namespace db = platform::db;
using namespace import_detail;

namespace import_detail {

// Throws when the table is not open, so callers use the reference without a check; blanks_of and
// SaveLocks look an alias up themselves because a closed table is an answer there and not an
// error.
db::WorkArea& area(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw platform::RuntimeError("FIM_OBROTY", "table not open: " + std::string(alias));
    return *w;
}

// The key is the branch key followed by the number right-aligned in three characters, so warehouse
// 7 is sought as the branch key and "  7". The seek moves the record and needs order 1; both are
// put back on return.
bool branch_warehouse(double magazyn) {
    db::WorkArea& id = area("id_magaz");
    db::KeepArea keep(&id, db::KeepArea::kOrderRecord);
    id.set_order(1);
    return id.seek(Value(branch_key() + platform::str(magazyn, 3)));
}

std::string missing_warehouse(double magazyn) {
    return "Brak w systemie magazynu: " + platform::alltrim(platform::str(magazyn, 3));
}

// With vxml_wmag set the line's NrMagazynu is not read at all and vxml_mag holds for it. Otherwise
// the element is optional and vxml_mag stands in when it is absent. On false magazyn is unchanged
// and opisbledu tells why.
bool read_line_warehouse(double& magazyn, std::string& opisbledu) {
    const double dflt = N("vxml_mag");
    if (L("vxml_wmag")) {
        magazyn = dflt;
        return true;
    }
    Value v;
    if (!read_value("NrMagazynu", v, opisbledu, false, Value(dflt))) return false;
    magazyn = num_of(v);
    return true;
}

// Callers also pass opisbledu itself as the reason, to give a reader's text its refused form.
// Emptying opisbledu before fimp_opis is called would lose that text.
void refuse(bool& okdok, std::string& opisbledu, const std::string& reason) {
    okdok = false;
    opisbledu = fimp_opis(false, reason);
}

// The price has to fit the work table and the written lines alike, so the narrower of the two
// fields decides.
bool sale_price_fits(double cena_sp) {
    return fits_field("tymczas", "cena_sp", cena_sp) && fits_field("pozycje", "cena_sp", cena_sp);
}

std::string sale_price_refused(const std::string& material) {
    return "Niepoprawna wartosc pola cena_sp towaru " + platform::alltrim(material);
}

// Gives spaces to the field's declared length, so an editor variable starts at full field width. A
// table not open or an unknown field gives an empty string and no error.
std::string blanks_of(std::string_view alias, std::string_view field) {
    db::WorkArea* w = db::areas().find(alias);
    const int i = w ? w->table().field_index(field) : -1;
    return i < 0
               ? std::string()
               : std::string(
                     static_cast<size_t>(w->table().fields()[static_cast<size_t>(i)].length), ' ');
}

// Keeps the selected area and its order, not its record. With no table open in the area the order
// stays 0 and is not used on the way back.
EntryArea::EntryArea() : area_(db::areas().current_area()), order_(0) {
    if (db::WorkArea* w = db::areas().current()) order_ = w->order_number();
}
// The area has to be selected first: the order is then set on the table open there now, and
// skipped if there is none.
EntryArea::~EntryArea() {
    db::areas().select_area(area_);
    if (db::WorkArea* w = db::areas().current()) w->set_order(order_);
}

// Climbs before it compares, so the name of the starting node itself is not tested. Once an
// ancestor bears the type's name in capitals, one step down puts the reader among its children. If
// no ancestor matches, the climb ends at the top without that step. Refusals from any depth can
// therefore leave the reader where it stands and call this once.
void back_to_document_level(const std::string& type) {
    while (platform::tk::ie_parentnode())
        if (platform::tk::ie_name() == platform::upper_ascii(type)) {
            platform::tk::ie_childnode();
            return;
        }
}

SaveLocks::~SaveLocks() {
    release();
}
// held_ is set before the first lock is tried, so release also runs for a set taken in part. The
// caller must already stand on the document kind's record in DOKUMENT, since that one record is
// locked and an end-of-file position fails the set.
bool SaveLocks::take(bool packaging) {
    held_ = true;
    // The lock call works on the selected area, hence the guard. A table that is not open counts
    // as a lock refused.
    auto file_lock = [](std::string_view alias) {
        db::WorkArea* w = db::areas().find(alias);
        if (!w) return false;
        db::AreaGuard g(w->number());
        return db::_file_lock();
    };
    // A lock another station holds is asked about with the set given back (what of it this
    // station held before stays): every other station's save would wait for the tables taken
    // before it while the question stands.
    std::vector<db::WorkArea*> own;
    // Giving back unlocks a whole table, so a table goes on this list only if this station holds
    // neither a file lock nor a record lock in it at this point.
    for (const char* alias : {"naglowek", "pozycje", "stan_mag", "knt_opak"})
        if (db::WorkArea* w = db::areas().find(alias);
            w && !w->table().file_locked() && w->table().locked_records().empty())
            own.push_back(w);
    db::WorkArea* dok = db::areas().find("dokument");
    // Counts as held also when there is no table or no current record, so that the give-back below
    // leaves DOKUMENT alone.
    const bool dok_held = !dok || dok->eof() || dok->table().record_locked(dok->recno());
    return db::take_lock_set(
        [&] {
            // The chain stops at the first lock refused and leaves the later tables untried; the
            // packaging table comes last and is needed only for a save with packaging.
            bool ok = file_lock("naglowek") && file_lock("pozycje") && file_lock("stan_mag");
            if (ok) {
                db::WorkArea& dok = area("dokument");
                db::AreaGuard g(dok.number());
                ok = !dok.eof() && db::_rec_lock();
            }
            if (ok && packaging) ok = file_lock("knt_opak");
            return ok;
        },
        [&] {
            for (db::WorkArea* w : own) w->table().unlock_all();
            // A file lock on DOKUMENT covers the record too, so the record's lock is given back
            // only when there is none.
            if (!dok_held && !dok->eof() && !dok->table().file_locked())
                dok->table().unlock_record(dok->recno());
        });
}
void SaveLocks::release() {
    // Clearing held_ makes a second call do nothing, so an explicit release followed by the
    // destructor unlocks once.
    if (held_) db::_db_unlock(2);
    held_ = false;
}

}  // namespace import_detail

namespace {

// The largest number that six characters hold, the width in which fi_ok_nr compares it with the
// header's numer field.
constexpr double kNumberLimit = 999999;
// Serves twice: as the earliest date fi_okddok accepts, and as the date before which a header does
// not make its number taken in fi_ok_nr.
const platform::Date kFirstDocuments = platform::make_date(1993, 7, 5);
// The day the zloty was redenominated, 10000 old for 1 new; a new document dated earlier is
// refused.
const platform::Date kDenomination = platform::make_date(1995, 1, 1);

// Cuts a piece out of fiKonw by position: 0 the source type, 3 the target type, 6 the default
// kind, 10 the supplier's document kind. A start beyond the end gives an empty string where substr
// would throw: from nine characters, conversion(10, 3) is empty.
std::string conversion(size_t from, size_t len) {
    const std::string k = T("fiKonw");
    return from < k.size() ? k.substr(from, len) : std::string();
}

// The work area of a table put back (area selected, order, record) when the scope ends.
class SavedArea {
  public:
    SavedArea(std::string_view alias, int order) { db::zap_obszar(saved_, alias, order); }
    ~SavedArea() { db::odtw_obszar(saved_); }
    // A copy would put the same area back twice.
    SavedArea(const SavedArea&) = delete;
    SavedArea& operator=(const SavedArea&) = delete;

  private:
    Value saved_;
};

// Evaluates the condition filtr_typ gave for the target type. It is called after a seek has found
// the kind, so that the record to be judged is the current one.
bool passes(const Value& cond) {
    return platform::expr::eval_block(cond).as_log();
}

}  // namespace

// Up to two rounds: the caller's kind, then the conversion's default if the first is missing, of
// another type, or passed over by lWymus. On failure cDok may already hold the default kind, while
// cSzablon and cRodzajFa are unchanged.
bool fi_ok_dok(std::string& cDok, bool& lDokDom, std::string& opisbledu, bool lWymus,
               std::string& cSzablon, std::string& cRodzajFa) {
    SavedArea saved("DOKUMENT", 1);
    db::WorkArea& dok = area("dokument");
    lDokDom = false;
    const std::string source = conversion(0, 2);
    const std::string target = conversion(3, 2);
    std::string failure;
    Value cond;
    auto unsupported = [&] { return "Nieobslugiwany typ dokumentu:\"" + source + "\""; };
    if (lWymus) {
        lDokDom = true;
    } else if (cDok.size() > 3 || !dok.seek(Value(branch_key() + platform::padr(cDok, 3)))) {
        // A kind longer than three characters comes here without a seek: padded to three, "ABCD"
        // would become "ABC" and could find another kind.
        lDokDom = true;
    } else if (!platform::suite::filtr_typ(target, cond)) {
        // The kind exists but the conversion's type is unknown: said as the default's would be.
        failure = unsupported();
    } else {
        lDokDom = !passes(cond);
    }
    // The condition is fetched again here because the first round may have ended before it got
    // one.
    if (failure.empty() && lDokDom) {
        cDok = conversion(6, 3);
        if (!dok.seek(Value(branch_key() + platform::padr(cDok, 3))))
            failure = "Brak dokumentu: \"" + cDok + "\"";
        else if (!platform::suite::filtr_typ(target, cond))
            failure = unsupported();
        else if (!passes(cond))
            failure = "Dokument:\"" + cDok + "\" nie jest typu \"" + target + "\"";
    }
    if (!failure.empty()) {
        host_error_log(1018, failure);
        opisbledu = fimp_opis(false, failure);
        return false;
    }
    cSzablon = db::field_text(dok, "szablon");
    const std::string r1 = platform::alltrim(db::field_text(dok, "rodz_fa"));
    const std::string r2 = platform::alltrim(db::field_text(dok, "rodz_fa_2"));
    // A blank holds the place of an empty first part, so "" and "K" give " K" and the second part
    // is not taken for the first.
    cRodzajFa = (r1.empty() ? std::string(" ") : r1) + r2;
    return true;
}

bool fi_ok_nr(const std::string& text_dowodu, double nr_dowodu, const Value& dok_,
              const Value& cOdndrugi, bool lEdycja, std::string& opisbledu) {
    // fi_nagl_mag passes an empty value, so its checks run on the private _dokument.
    const std::string dok = dok_.is_char() ? dok_.str() : T("_dokument");
    std::string failure;
    if (nr_dowodu == 0)
        failure = "Zerowy nuer dokumentu";
    else if (nr_dowodu < 0)
        failure = "Ujemny numer dokumentu";
    else if (nr_dowodu > kNumberLimit)
        failure = "Numer dokumentu wiekszy niz " + platform::str(kNumberLimit, 6);
    if (failure.empty()) {
        db::WorkArea& nag = area("naglowek");
        db::KeepArea keep(&nag, db::KeepArea::kAll);
        // Taken before the seek moves the record: in an edit, the header being edited is the
        // current one on entry.
        const uint32_t own = nag.recno();
        nag.set_order(4);
        const std::string numer = platform::str(nr_dowodu, 6);
        if (nag.seek(Value(branch_key() + dok + text_dowodu))) {
            // In an edit the header found may be the document itself, known by its record or, for
            // operation "8" with cOdndrugi given, by its odnosnik. It is then no clash and the
            // walk below is skipped.
            bool examine = true;
            if (lEdycja) {
                if (T("operacja") == "8" && cOdndrugi.is_char())
                    examine = db::field_text(nag, "odnosnik") != cOdndrugi.str();
                else
                    examine = nag.recno() != own;
            }
            // The seek went by the text number; the walk goes on while branch, kind and plain
            // number agree. Headers from before kFirstDocuments are stepped over, so an old one
            // does not hide a later one with the same number.
            for (; examine && !nag.eof(); nag.skip()) {
                if (db::field_text(nag, "przeds") + db::field_text(nag, "zaklad") != branch_key() ||
                    db::field_text(nag, "dokument") != dok || db::field_text(nag, "numer") != numer)
                    break;
                if (db::field_value(nag, "data_dok").date() >= kFirstDocuments) {
                    failure = "Istnieje dokument " + dok + " o numerze " + numer;
                    break;
                }
            }
        }
        keep.restore();
        if (failure.empty()) {
            db::WorkArea& baza = area("baza_dok");
            db::KeepArea keep_baza(&baza, db::KeepArea::kRecord);
            if (!baza.seek(Value(branch_key() + dok)))
                failure = "Brak zapisu w bazie o dokumencie: " + dok;
        }
    }
    if (!failure.empty()) {
        opisbledu = fimp_opis(false, failure);
        return false;
    }
    return true;
}

bool fi_okddok(bool, bool, bool&, std::string& opisbledu) {
    // Both options (lump-sum rates, the daily summary of the same date) are left off by every
    // caller of the import.
    SavedArea saved("NAGLOWEK", 4);
    // Example: 31.12.1994 is refused for a new document but passes when czy_edycja is set, while
    // 04.07.1993 is refused in both cases.
    const platform::Date d = D("_data_dok");
    std::string failure;
    if (d.empty())
        failure = "Pusta data wystawienia dokumentu";
    else if (d < kFirstDocuments)
        failure = "Data wczesniejsza niz 05.07.1993";
    else if (d < kDenomination && !L("czy_edycja"))
        failure = "Data wczesniejsza niz 01.01.1995 (denominacja)";
    if (!failure.empty()) {
        opisbledu = fimp_opis(false, failure);
        return false;
    }
    return true;
}

// The order matters: the kind gives the template and counter, and the checked date goes into the
// number text. A refusal returns true with okdok false, so the run goes on with the next document;
// false comes back only when fimp_kontr fails.
bool fi_nagl_mag(bool& okdok, std::string& opisbledu) {
    okdok = true;
    std::string kind = T("_dokument");
    bool own_kind = false;
    std::string szablon, rodzaj_fa;
    // With lWymus true the kind already in _dokument is not looked at; the conversion's own kind
    // replaces it.
    if (!fi_ok_dok(kind, own_kind, opisbledu, true, szablon, rodzaj_fa)) {
        okdok = false;
        return true;
    }
    set("_dokument", Value(kind));
    // A document of stock moved within the unit keeps the date its file gives it, as the
    // export writes every document's, before the date is checked and the number made from it
    // (a file without the date leaves the driver's proposal); a purchase receipt's date in the
    // file is the supplier's document's, read below.
    std::string absent;
    // A missing header or date is no error here, so the search writes its text into absent and
    // leaves opisbledu alone.
    if (T("operacja") != "4" && va_seek_node("Naglowek", absent, false)) {
        bool reads = va_childnode(std::nullopt, opisbledu);
        if (reads && va_seek_pole("DataDokumentu", absent)) {
            Value v;
            reads = read_value("DataDokumentu", v, opisbledu, true, Value());
            if (reads) {
                set("_data_dok", Value(date_of(v)));
                set("_data_kont", V("_data_dok"));
                set("_data_zakl", V("_data_dok"));
            }
        }
        // Undoes the step down into Naglowek, so that the blocks read later are looked for on the
        // document's level.
        if (reads) reads = va_parentnode(opisbledu);
        if (!reads) {
            refuse(okdok, opisbledu, opisbledu);
            select(area("tymczas"));
            return true;
        }
    }
    bool unused = false;
    if (!fi_okddok(false, false, unused, opisbledu)) {
        okdok = false;
        return true;
    }
    set("lNettoSp",
        Value(documents::ldoknetto(kind, V("lNettoSp"), Value(), Value(false), Value(true))));
    set("_rodzaj_fa", Value(rodzaj_fa));
    set("_szablon", Value(szablon));
    // The own number from the kind's counter, by its numbering template.
    const std::string kept = platform::suite::szabl_txt(szablon, T("text_dowodu"));
    Value err("");
    const double n = documents::_numer_d(kind, Value(true), &err);
    set("jaki_n", Value(n));
    // Zero is the counter's sign of failure, so it is refused before a number text is made from
    // it.
    if (n == 0) {
        refuse(okdok, opisbledu, "Blad wyliczenia numeru dokumentu");
        return true;
    }
    // The number and the kept text must be handed over before szabl_read, which is given only the
    // template and the date. The text was taken before text_dowodu is overwritten.
    platform::suite::_szabl_num(n);
    platform::suite::_szabl_tekst(kept);
    set("text_dowodu", Value(platform::suite::szabl_read(szablon, D("_data_dok"))));
    set("_nr_dowodu", Value(n));
    if (!fi_ok_nr(T("text_dowodu"), N("_nr_dowodu"), Value(), Value(), L("czy_edycja"),
                  opisbledu)) {
        okdok = false;
        return true;
    }
    sales::spr_n(L("czy_edycja"), Value(false), Value(), Value(true));
    // The check is repeated with the private variables read afresh, so a number changed there by
    // spr_n is checked as well.
    if (!fi_ok_nr(T("text_dowodu"), N("_nr_dowodu"), Value(), Value(), L("czy_edycja"),
                  opisbledu)) {
        okdok = false;
        return true;
    }
    if (T("operacja") == "4") {
        // A purchase receipt: the supplier's document and the seller.
        bool reads = va_childnode(std::string("Naglowek"), opisbledu);
        if (reads) set("_dok_obcy", Value(conversion(10, 3)));
        // A source of type FV must carry the sale date and the payment term. For other types they
        // are optional and fall back to _data_dok.
        const bool from_invoice = conversion(0, 2) == "FV";
        struct Item {
            const char* element;
            const char* var;
            bool required;
            bool date;
            bool default_doc_date;
        };
        // Read in this order up to the first failure. An absent optional date is left empty unless
        // the last flag is set: for a non-FV source without TerminPlatnosci or DataZaplaty,
        // _data_plat gets the document date and _data_zpl an empty one.
        const Item items[] = {{"NumerDokumentu", "_nr_obcy", true, false, false},
                              {"DataDokumentu", "_data_wst", true, true, false},
                              {"DataSprzedazy", "_data_sprz", from_invoice, true, true},
                              {"TerminPlatnosci", "_data_plat", from_invoice, true, true},
                              {"DataZaplaty", "_data_zpl", false, true, false},
                              {"DataDostawy", "_data_dost", false, true, false},
                              {"DataDuplikatu", "_data_dpl", false, true, false}};
        for (const Item& it : items) {
            if (!reads) break;
            Value v;
            const Value dflt = it.default_doc_date ? V("_data_dok")
                               : it.date           ? Value(platform::Date{})
                                                   : Value("");
            reads = read_value(it.element, v, opisbledu, it.required, dflt);
            // The field nr_obcego is fixed here because NumerDokumentu is the one text item of the
            // table; a further text item would be measured against the same field.
            if (reads && !it.date &&
                !value_fits("naglowek", "nr_obcego", it.element, v, opisbledu)) {
                // The reader is left inside Naglowek; the driver climbs back to the document's
                // level when it sees okdok false.
                refuse(okdok, opisbledu, opisbledu);
                select(area("tymczas"));
                return true;
            }
            if (reads) set(it.var, it.date ? Value(date_of(v)) : Value(text_of(v)));
        }
        // The payment date is the file's own (none when the file gives none).
        documents::payment_date_given();
        set("_data_obow", V("_data_dok"));
        set("_data_wpl", V("_data_dok"));
        // A header item that could not be read refuses the document with the reader's text:
        // the seller would be looked for on the wrong level.
        if (!reads) {
            refuse(okdok, opisbledu, opisbledu);
            select(area("tymczas"));
            return true;
        }
        std::string kontrahent, skrot;
        Value gr = V("gr_kontr");
        // False here ends the whole run, unlike a seller merely refused, which comes back as true
        // with okdok false.
        if (!fimp_kontr("Sprzedawca", okdok, opisbledu, kontrahent, skrot, gr)) return false;
        set("_kontrahent", Value(kontrahent));
        set("_skrot", Value(skrot));
        set("gr_kontr", gr);
        if (okdok) {
            Value v;
            // Without the element 1 is taken. 1 sets both flags, 2 clears lNetBrSp and keeps
            // sp_stawki, 3 clears both.
            reads = read_value("NETTO_BRUTTO", v, opisbledu, false, Value(1));
            if (reads) {
                const double nb = num_of(v);
                set("lNetBrSp", Value(nb == 1));
                set("sp_stawki", Value(nb < 3));
            }
        }
        if (reads && okdok) reads = va_parentnode(opisbledu);
        // When fimp_kontr has already refused the document, its own text stays; a reading failure
        // gets the refused form here.
        if (!reads && okdok) refuse(okdok, opisbledu, opisbledu);
    }
    // The lines are written next through the selected area, so the work table is selected again
    // after the visits to other tables.
    select(area("tymczas"));
    return true;
}

}  // namespace exchange

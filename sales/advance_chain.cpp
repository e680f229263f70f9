// Advance-invoice chains as NAGLOWEK stores them: the read-only walks over a chain (its first
// and last document, its documents with their values and payments, the number before a
// document, its value by the VAT structure of its last document) and the window that shows it.
//
// A chain is a doubly linked list of sales headers: odn_poprz holds the previous document's
// odnosnik (STR(-1, 6) on the first), odn_nast the next one's (blank on the last document of an
// open chain, "ZAMK" on that of a closed one). Every walk saves NAGLOWEK (order 3) and gives it
// back on every way out, so the caller's record, order and scope survive; a broken link ends
// the walk with a message and the routine answers what it had gathered.
#include <string>

#include "documents/currency.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"
#include "tax/vat/vat.h"

using namespace platform;

namespace sales {
namespace {

const char* const kClosed = "ZAMK";

std::string quoted(const std::string& ref, const char* closing = "!") {
    return std::string("\"").append(alltrim(ref)) + "\"" + closing;
}

void message(std::vector<std::string> lines) {
    Array a;
    for (std::string& l : lines) a.push_back(Value(std::move(l)));
    tk::kom3(a.size() == 1 ? a[0] : Value::array(std::move(a)), 0, 0, 3);
}

// A reference that names no document: empty, blank or numerically zero.
bool no_reference(const std::string& ref) {
    return alltrim(ref).empty() || val(ref) == 0;
}

bool last_link(db::WorkArea& n) {
    const std::string next = alltrim(db::field_text(n, "odn_nast"));
    return next.empty() || upper_ascii(next) == kClosed;
}

// The reference goes into the key as given, without padding, so it must already have the stored
// width. References read from the link fields have it; a bare "42" would not match four blanks and
// 42.
bool seek_reference(db::WorkArea& n, const std::string& ref) {
    return n.seek(Value(suite::branch_key() + ref));
}

// A walk that has taken more steps than the table has records goes round a loop of links (a
// damaged chain): it is told, naming the document reached, and the walk ends.
bool looping(db::WorkArea& n, uint32_t& steps) {
    // A sound chain takes at most one step per record, so one step more proves a repeat: with 3
    // records in the table, the fourth step is refused. The counter belongs to the caller and must
    // start at 0 for each walk.
    if (++steps <= n.table().record_count()) return false;
    message({"Cia`g faktur zaliczkowych zape`tlony na dokumencie o odnos`niku: " +
             quoted(db::field_text(n, "odnosnik"))});
    return true;
}

// NAGLOWEK saved in order 3 for the scope of a walk.
class HeaderWalk {
  public:
    HeaderWalk() {
        n_ = db::areas().find("naglowek");
        if (n_) db::zap_obszar(saved_, "NAGLOWEK", 3);
    }
    ~HeaderWalk() {
        if (n_ && restore_) db::odtw_obszar(saved_);
    }
    HeaderWalk(const HeaderWalk&) = delete;
    HeaderWalk& operator=(const HeaderWalk&) = delete;
    db::WorkArea* n() const { return n_; }
    // Leaves NAGLOWEK in order 3 on the record where the walk stopped, for a caller that goes on
    // reading from there; that caller then has to restore the area itself.
    void keep_position() { restore_ = false; }

  private:
    db::WorkArea* n_ = nullptr;
    Value saved_;
    bool restore_ = true;
};

// The chain row of the current header: {odnosnik, description, paid, gross} or, extended,
// {odnosnik, description, paid, net, VAT}; currency amounts in a foreign-currency context.
Value chain_row(db::WorkArea& n, bool dod_kol) {
    // Element 3, counted from 0, is the gross in the short form but the net in the extended one,
    // so pok_ciag_zal and f_zal_zapl, which read it as the document's value, ask for the short
    // form.
    const bool waluta = documents::jestwaluta();
    const double net = db::field_num(n, waluta ? "wal_wart" : "wartosc");
    const double vat = db::field_num(n, waluta ? "wal_vat" : "kw_podatku");
    const Value d = db::field_value(n, "data_dok");
    Value row =
        Value::array({Value(db::field_text(n, "odnosnik")),
                      Value(db::field_text(n, "dokument") + " " + db::field_text(n, "nr_dowodu") +
                            " " + (d.is_date() ? dtoc(d.date()) : std::string())),
                      Value(daj_zapl_dok(Value(db::field_text(n, "odnosnik"))))});
    if (dod_kol) {
        row.arr().push_back(Value(net));
        row.arr().push_back(Value(vat));
    } else {
        row.arr().push_back(Value(net + vat));
    }
    return row;
}

}  // namespace

// Takes a character reference or a positive record number. An empty answer means no such document
// or one outside a chain; when the walk meets a broken link or a loop, the answer is the starting
// document's own odnosnik, not that of the point reached.
std::string zal_pierwszy(const Value& OdnRek) {
    HeaderWalk walk;
    db::WorkArea* n = walk.n();
    if (!n) return "";
    std::string start;
    if (OdnRek.is_char() && !no_reference(OdnRek.str())) {
        if (seek_reference(*n, OdnRek.str()))
            start = db::field_text(*n, "odnosnik");
        else
            message({"Brak faktury zaliczkowej o odnos`niku: " + quoted(OdnRek.str())});
    } else if (OdnRek.is_num() && OdnRek.num() > 0) {
        n->go_to(static_cast<uint32_t>(OdnRek.num()));
        if (!n->eof()) start = db::field_text(*n, "odnosnik");
    }
    if (alltrim(start).empty()) return "";
    // With both links blank the header belongs to no chain. This has to be settled before the
    // walk, which would report the blank previous link as damage.
    if (alltrim(db::field_text(*n, "odn_poprz")).empty() &&
        alltrim(db::field_text(*n, "odn_nast")).empty())
        return "";
    for (uint32_t steps = 0;;) {
        if (looping(*n, steps)) return start;
        const std::string prev = db::field_text(*n, "odn_poprz");
        if (val(prev) < 0) return db::field_text(*n, "odnosnik");
        if (alltrim(prev).empty()) {
            const Value d = db::field_value(*n, "data_dok");
            message({"Niepoprawny zapis odnos`nika poprzedniej faktury",
                     "w cia`gu faktur zaliczkowych dla dokumentu",
                     db::field_text(*n, "dokument") + ", nr " +
                         alltrim(db::field_text(*n, "nr_dowodu")) + ", z dnia " +
                         (d.is_date() ? dtoc(d.date()) : std::string()) + "!"});
            return start;
        }
        if (!seek_reference(*n, prev)) {
            message({"Brak faktury zaliczkowej o odnos`niku: " + quoted(prev)});
            return start;
        }
    }
}

// The seek and the loop need PLATNOSC in an order keyed by branch and vat_odn. No order is set
// here; zal_doki sets order 8 before it builds its rows. Payments of one document lie together in
// it, so the first record with another key ends the sum. If PLATNOSC is not open the answer is 0.
double daj_zapl_dok(const Value& cOdn) {
    db::WorkArea* p = db::areas().find("platnosc");
    if (!p) return 0;
    std::string odn = cOdn.is_char() ? cOdn.str() : std::string();
    if (!cOdn.is_char()) {
        db::WorkArea* n = db::areas().find("naglowek");
        if (n) odn = db::field_text(*n, "odnosnik");
    }
    db::AreaGuard g(p->number());
    const std::string key = suite::branch_key() + odn;
    double sum = 0;
    for (p->seek(Value(key)); !p->eof(); p->skip(1)) {
        if (db::field_text(*p, "przeds") + db::field_text(*p, "zaklad") +
                db::field_text(*p, "vat_odn") !=
            key)
            break;
        sum += db::field_num(*p, "kwota");
    }
    return e_round(sum, 2);
}

// Appends the corrections of the current header to tab. They are sought in order 6 as headers with
// a blank dok_obcego and this document's odnosnik, right-aligned in 15 characters, in nr_obcego:
// 42 is looked up as 13 blanks and 42.
Value zal_dod_kor(Value tab, bool dod_kol) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n || !tab.is_array()) return tab;
    const std::string ref = db::field_text(*n, "odnosnik");
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 6);
    const std::string nr = padr(padl(alltrim(ref), 15), 15);
    const std::string key = suite::branch_key() + "   " + nr;
    for (n->seek(Value(key)); !n->eof(); n->skip(1)) {
        if (db::field_text(*n, "przeds") + db::field_text(*n, "zaklad") +
                db::field_text(*n, "dok_obcego") + db::field_text(*n, "nr_obcego") !=
            key)
            break;
        tab.arr().push_back(chain_row(*n, dod_kol));
    }
    // Puts NAGLOWEK back on the chain document, from which zal_doki afterwards reads the next
    // link.
    db::odtw_obszar(saved);
    return tab;
}

// lWczesniejsze sets how far the rows go from the first document. For the chain A-B-C asked about
// from B, 0 gives A, B and C, 1 gives A and B, and 2 gives A; a value that is not a number counts
// as 0.
Value zal_doki(const Value& OdnRek, const Value& lWczesniejsze, std::string* cOdnAkt, bool dod_kol,
               bool lKorekty, bool* lCzyZamk) {
    const std::string first = zal_pierwszy(OdnRek);
    Value rows = Value::array();
    const int extent = lWczesniejsze.is_num() ? static_cast<int>(lWczesniejsze.num()) : 0;
    if (cOdnAkt) *cOdnAkt = "";
    if (lCzyZamk) *lCzyZamk = false;
    HeaderWalk walk;
    db::WorkArea* n = walk.n();
    if (!n) return rows;
    // PLATNOSC is closed at the end only if it was opened here, so a caller who had it open keeps
    // it. If it cannot be opened, the list comes back empty.
    const bool opened = !db::_test_open("PLATNOSC");
    if (opened && !db::_open_set("PLATNOSC", "S")) return rows;
    {
        Value saved;
        db::zap_obszar(saved, "PLATNOSC", 8);
        db::areas().select_area(n->number());
        auto is_start = [&] {
            if (OdnRek.is_char()) return db::field_text(*n, "odnosnik") == OdnRek.str();
            return OdnRek.is_num() && n->recno() == static_cast<uint32_t>(OdnRek.num());
        };
        if (!first.empty() && seek_reference(*n, first)) {
            uint32_t steps = 0;
            while (!(extent == 2 && is_start()) && !looping(*n, steps)) {
                rows.arr().push_back(chain_row(*n, dod_kol));
                // Extent 1 stops right after the starting document's own row, before its
                // corrections are gathered and before it is considered for cOdnAkt.
                if (extent == 1 && is_start()) break;
                if (lKorekty) rows = zal_dod_kor(std::move(rows), dod_kol);
                // Keeps the first document in chain order whose czy_nic is false, that is, the one
                // that moved stock; later ones do not replace it.
                if (cOdnAkt && cOdnAkt->empty() && !db::field_value(*n, "czy_nic").as_log(false))
                    *cOdnAkt = db::field_text(*n, "odnosnik");
                if (last_link(*n)) {
                    if (lCzyZamk) *lCzyZamk = true;
                    break;
                }
                const std::string next = db::field_text(*n, "odn_nast");
                if (!seek_reference(*n, next)) {
                    message({"Brak faktury zaliczkowej o odnos`niku: " + quoted(next)});
                    break;
                }
            }
        }
        db::odtw_obszar(saved);
    }
    if (opened) db::_close_set("PLATNOSC");
    return rows;
}

std::string ost_odn_zal(const Value& nr_rek, bool zm_ord) {
    // The answer for a failure, four blanks and -1: an unknown document, a blank odnosnik, a loop
    // or a missing link. daj_wart_ciagu recognises it by its negative val.
    std::string result = str(-1, 6);
    HeaderWalk walk;
    db::WorkArea* n = walk.n();
    if (!n) return result;
    // Without zm_ord NAGLOWEK is left in order 3 on the last document, which daj_wart_ciagu relies
    // on; after a failure it stays wherever the walk stopped.
    if (!zm_ord) walk.keep_position();
    if (nr_rek.is_num()) {
        if (nr_rek.num() <= 0) return result;
        n->go_to(static_cast<uint32_t>(nr_rek.num()));
    } else if (!seek_reference(*n, nr_rek.as_str())) {
        return result;
    }
    if (n->eof() || alltrim(db::field_text(*n, "odnosnik")).empty()) return result;
    for (uint32_t steps = 0;;) {
        if (looping(*n, steps)) return result;
        if (last_link(*n)) return db::field_text(*n, "odnosnik");
        const std::string next = db::field_text(*n, "odn_nast");
        if (!seek_reference(*n, next)) {
            message(
                {"W cia`gu faktur zaliczkowych brak dokumentu", "o odnos`niku: " + quoted(next)});
            return result;
        }
    }
}

double daj_wart_ciagu(const std::string& cOdn, double* nWartNetto) {
    // strstawkowa works through the shared rate-sum table, so the caller's contents are kept here
    // and put back once both totals have been read out. With no last document found, gross and net
    // are 0.
    const Value kept = suite::allnettovat_get();
    // The header stays on the chain's last document while its structure is computed from it.
    HeaderWalk walk;
    const std::string last = ost_odn_zal(Value(cOdn), false);
    double gross = 0, net = 0;
    if (walk.n() && val(last) >= 0) {
        tax::vat::Structure s;
        tax::vat::strstawkowa("POZYCJE", "sp", Value(suite::zaklad()), last + "N", s,
                              memvar::value("sp_stawki"));
        gross = suite::getsetptu_get(Value("ALL"), 3).value_or(0);
        net = suite::getsetptu_get(Value("ALL"), 1).value_or(0);
    }
    suite::allnettovat_set(kept);
    if (nWartNetto) *nWartNetto = net;
    return gross;
}

double daj_wart_ciagu(const std::string& cOdn) {
    return daj_wart_ciagu(cOdn, nullptr);
}

// Lists the whole chain with its corrections. aDokDod is one more row in the short form of
// chain_row, for a document the caller has in hand, and makes the window open even when the chain
// itself has no rows.
void pok_ciag_zal(const Value& OdnRek, const Value& aDokDod, double nWartDok) {
    const Value rows = zal_doki(OdnRek, Value(0), nullptr, false, true, nullptr);
    const bool extra = aDokDod.is_array() && !aDokDod.arr().empty();
    if (rows.arr().empty() && !extra) {
        message({"Brak dokumento`w w cia`gu faktur zaliczkowych"});
        return;
    }
    auto cell = [](const Value& row, size_t i) {
        return i < row.arr().size() ? row.arr()[i] : Value();
    };
    // A line of the window: the description (kind, number, date) fitted with the value and the
    // payment into the 70 columns the list shows under the heading; a number too long is cut.
    auto line = [](size_t nr, const std::string& opis, double value, double paid) {
        // The description is kind, blank, number, blank and a ten-character date, so the number's
        // length is the whole less 15: a text of 22 characters leaves 7, taken from position 4.
        // Below 14 characters there is no date to split off, and the whole text goes into the
        // number column.
        const std::string date = opis.size() >= 14 ? opis.substr(opis.size() - 10) : "";
        const std::string number =
            opis.size() >= 14 ? alltrim(opis.substr(4, opis.size() - 15)) : alltrim(opis);
        return str(static_cast<double>(nr), 2) + ". " + padr(opis.substr(0, 3), 3) + " " +
               padr(number, 23) + " " + padr(date, 10) + " " + str(value, 13, 2) + " " +
               str(paid, 13, 2);
    };
    std::vector<std::string> lines;
    double values = 0, payments = 0;
    const std::string extra_ref = extra ? cell(aDokDod, 0).as_str() : std::string();
    for (const Value& row : rows.arr()) {
        // When the document passed in is already in the chain, its line shows the passed
        // description, while value and payment stay those of the chain row.
        const bool edited = extra && cell(row, 0).as_str() == extra_ref;
        const double value = cell(row, 3).as_num(), paid = cell(row, 2).as_num();
        lines.push_back(line(lines.size() + 1, (edited ? cell(aDokDod, 1) : cell(row, 1)).as_str(),
                             value, paid));
        values += value;
        payments += paid;
    }
    // A passed document with a blank or zero reference cannot be matched to a chain row, so it
    // gets a line of its own at the end and enters both totals.
    if (extra && val(extra_ref) == 0) {
        const double value = cell(aDokDod, 3).as_num(), paid = cell(aDokDod, 2).as_num();
        lines.push_back(line(lines.size() + 1, cell(aDokDod, 1).as_str(), value, paid));
        values += value;
        payments += paid;
    }
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard top(tk::_rozwin(-2, 3, 3, 7, 76, "Cia`g dokumento`w zaliczkowych", Value(38)));
    const std::string bold = term::k_bold(Value(0), Value(38));
    auto say = [&bold](int row, int col, const std::string& text) {
        term::devpos(row, col);
        term::devout(tk::screen_form(text), bold);
    };
    say(5, 4, "Wart.:");
    say(5, 11, str(nWartDok, 13, 2));
    say(5, 26, "Suma zal.:");
    say(5, 37, str(values, 13, 2));
    say(5, 52, "Zapl`acono:");
    say(5, 63, str(payments, 13, 2));
    tk::WindowGuard heading(tk::_rozwin(-1, 6, 3, 8, 76, "", Value(38)));
    say(7, 5, "L.p. Dok.            Numer           Data         Wartos`c`      Zapl`ata");
    // A passed document whose reference is set but matches no row can leave the list empty; the
    // menu is then not started.
    if (!lines.empty()) {
        tk::MenuOptions o;
        o.top = 9;
        o.left = 3;
        o.colour_set = 38;
        tk::menu(lines, o);
    }
}

void pok_ciag_zal(const std::string& OdnRek, Value& aDokDod, double nWartDok) {
    pok_ciag_zal(Value(OdnRek), static_cast<const Value&>(aDokDod), nWartDok);
}

// Counts the documents before cOdn. In the chain 1-2-3 asked about 3, it counts 1, sees 2 as next,
// counts 2, sees 3 and returns 2. cOdn needs the full stored width, being compared with the link
// text. The answer 0 covers the first document, a document outside a chain and a broken walk
// alike.
int ile_f_zal(const std::string& cOdn) {
    const std::string first = zal_pierwszy(Value(cOdn));
    if (first.empty() || first == cOdn) return 0;
    HeaderWalk walk;
    db::WorkArea* n = walk.n();
    if (!n) return 0;
    if (!seek_reference(*n, first)) {
        message({"Brak odnos`nika " + quoted(first, " w bazie."),
                 "Wykonaj porza`dkowanie bazy NAGLOWEK.DBF!"});
        return 0;
    }
    int count = 0;
    for (uint32_t steps = 0;;) {
        if (looping(*n, steps)) return 0;
        ++count;
        const std::string next = db::field_text(*n, "odn_nast");
        if (next == cOdn) return count;
        if (alltrim(next).empty() || !seek_reference(*n, next)) {
            message({"Nie znaleziono w cia`gu faktur zaliczkowych",
                     "dokumentu o odnos`niku " + quoted(alltrim(next).empty() ? cOdn : next)});
            return 0;
        }
    }
}

// zapl_wart picks what is summed: payments when true or not given, gross values when false. The
// extent and the inclusion of corrections are passed on to zal_doki. The sum is not rounded here;
// zamk_c_zal_full rounds it before comparing.
double f_zal_zapl(const Value& odn, const Value& zapl_wart, const Value& wykluczenia,
                  const Value& wczesniejsze, const Value& zwroty) {
    const bool paid = !zapl_wart.is_log() || zapl_wart.log();
    const std::string skip = wykluczenia.is_char() ? wykluczenia.str() : std::string();
    const Value rows = zal_doki(odn, wczesniejsze, nullptr, false, zwroty.as_log(false), nullptr);
    double sum = 0;
    for (const Value& row : rows.arr()) {
        const std::string ref = row.arr()[0].as_str();
        // wykluczenia is a run of references in stored width, searched as text: one holding 42 and
        // 57, each padded to six characters, leaves out both rows. Corrections are matched by
        // their own odnosnik, not by that of the document they correct.
        if (!skip.empty() && skip.find(ref) != std::string::npos) continue;
        sum += row.arr()[paid ? 2 : 3].as_num();
    }
    return sum;
}

namespace {

const expr::Registrar reg_zal_pierwszy("ZAL_PIERWSZY",
                                       [](expr::Args& a) { return Value(zal_pierwszy(a[0])); });
const expr::Registrar reg_ost_odn_zal("OST_ODN_ZAL", [](expr::Args& a) {
    // An omitted second argument counts as true, so the expression gets NAGLOWEK back where it
    // was.
    return Value(ost_odn_zal(a[0], a[1].as_log(true)));
});
const expr::Registrar reg_daj_wart_ciagu("DAJ_WART_CIAGU", [](expr::Args& a) {
    double net = 0;
    const double gross = daj_wart_ciagu(a[0].as_str(), &net);
    if (a.by_ref(1)) a[1] = Value(net);
    return Value(gross);
});
const expr::Registrar reg_pok_ciag_zal("POK_CIAG_ZAL", [](expr::Args& a) {
    pok_ciag_zal(a[0], a[1], a[2].as_num());
    return Value(true);
});

}  // namespace
}  // namespace sales

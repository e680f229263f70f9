// Tax-obligation dates, register periods and the month picker, print-format choice and the
// JPK markings of a document.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace platform::suite {
namespace {

// Settles the tax-obligation date and register month of a document and lets the operator choose
// its print format and JPK marks. The functions find sumy_vat, dokument and poz_fakt among the
// open work areas and put record positions back, except that form_dom stays on a chosen format.
// Dates are read through date_at, which turns a missing or wrongly typed entry into an empty date.
// form_dom filters its list by the codes format_families gathers, and both JPK routines share
// markings_window. The registrars at the end offer the functions to expressions and copy results
// into the arguments.
Date date_at(const Value& dates, size_t i) {
    if (!dates.is_array() || i >= dates.arr().size()) return {};
    const Value& v = dates.arr()[i];
    return v.is_date() ? v.date() : Date{};
}

// An empty date means "not given", so it must not win the comparison; the result is empty only
// when both are.
Date earlier(Date a, Date b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return std::min(a, b);
}

// The backtick follows the letter it marks, so a stored name is longer than its width on the
// screen; wyb_okresu allows for this when it pads the rows.
const char* const kMonths[12] = {"Styczen`",  "Luty",         "Marzec",   "Kwiecien`",
                                 "Maj",       "Czerwiec",     "Lipiec",   "Sierpien`",
                                 "Wrzesien`", "Paz`dziernik", "Listopad", "Grudzien`"};

// The working date of the run (pik_data), else today.
Date working_date() {
    // An empty pik_data counts as not set, so the result is a usable date even before the run has
    // a working date.
    const Value* d = memvar::find("pik_data");
    return d && d->is_date() && !d->date().empty() ? d->date() : today();
}

}  // namespace

// The rule picks a date first and the gaps are filled afterwards. With 10 May, no second date and
// 8 May, rule 2 gives 8 May as the earlier of the two, while rule 3 finds its place empty and
// falls back to 10 May, the first date set.
Date dajdatobow(std::string_view kind, int rule, const Value& dates, std::string* message) {
    (void)kind;  // sales and purchase follow the same rules
    const Date d1 = date_at(dates, 0), d2 = date_at(dates, 1), d3 = date_at(dates, 2);
    Date d;
    switch (rule) {
        case 2:
            d = earlier(d1, d3);
            break;
        case 3:
            d = d2;
            break;
        case 4:
            d = earlier(d2, d3);
            break;
        case 5:
            d = d3;
            break;
        // Rule 1 and any number outside 2 to 5 end here.
        default:
            d = d1;
    }
    // Once d is set, later dates no longer change it, so the order d1, d2, d3 is the order of
    // preference. Rule 4 with only the second date missing does not come to this, as earlier() has
    // already given the third.
    for (Date x : {d1, d2, d3})
        if (d.empty()) d = x;
    // The message is written only when all three dates are empty; otherwise the caller's text
    // stays as it was, which lets the registrar take a non-empty text as the sign of failure.
    if (d.empty() && message)
        *message = "Brak dat, z kto`rych mox`na ustalic` date` obowia`zku podatkowego!";
    return d;
}

// Builds a list of the distinct dates that are set and writes the chosen one into the edit field.
// The result reports that a choice was made, also when get holds no tk::Get to write to.
bool inputdatao(std::string_view kind, const Value& get, const Value& dates) {
    (void)kind;
    static const char* const kLabels[3] = {"Data dostawy/wystawienia", "Termin/data dostawy",
                                           "Data wystawienia"};
    std::vector<std::string> rows;
    std::vector<Date> values;
    for (size_t i = 0; i < 3; ++i) {
        const Date d = date_at(dates, i);
        // Equal dates are offered once, under the label of the first. With 5 March, 5 March and 7
        // March the list has two rows, and the first reads as the delivery or issue date.
        if (d.empty() || std::find(values.begin(), values.end(), d) != values.end()) continue;
        rows.push_back(" " + padr(kLabels[i], 26) + dtoc(d) + " ");
        values.push_back(d);
    }
    if (rows.empty()) return false;
    tk::MenuOptions o;
    o.title = "Data obowia`zku podatkowego";
    const int k = tk::menu(rows, o);
    if (k == 0) return false;
    // The menu counts rows from 1 and keeps 0 for Esc, hence k - 1; rows and values must be filled
    // together for the positions to agree.
    const Value chosen(values[static_cast<size_t>(k - 1)]);
    if (get.is_object())
        if (auto g = std::dynamic_pointer_cast<tk::Get>(get.object())) {
            // The buffer is refreshed after the variable is set, so that the field being edited
            // takes up the new date and not the text typed before.
            g->var_put(chosen);
            g->update_buffer();
        }
    return true;
}

// Looks up the month's record and puts the table's order and record back before any message is
// shown. A table that is not open, a month without a record and a table without a status field all
// count as open; only status 2 closes a month.
bool czy_mozna(int year, int month, bool kom) {
    db::WorkArea* sumy = db::areas().find("sumy_vat");
    if (!sumy) return true;
    const int order = sumy->order_number();
    const uint32_t rec = sumy->recno();
    sumy->set_order(1);
    bool open = true;
    // The month is padded with a blank, not a zero: March 2024 is sought as the enterprise
    // followed by "2024 3". A key built with "03" would miss the record, and the month would pass
    // as open.
    if (sumy->seek(Value(memvar::text("p_przds") + str(year, 4, 0) + str(month, 2, 0)))) {
        const int fs = sumy->field_index("status");
        open = fs < 0 || sumy->get(fs).as_num() != 2;
    }
    sumy->set_order(order);
    sumy->go_to(rec);
    if (!open && kom)
        tk::kom3(Value::array({Value("Okres " + str(month, 2, 0) + "/" + str(year, 4, 0) +
                                     " rejestru VAT jest zamknie`ty !"),
                               Value("Zapis do rejestru nie jest mox`liwy.")}),
                 0, 0, 3);
    return open;
}

// Reads the starting month from a date, a number or a text, lists twelve months of one year and
// gives the answer back in the type it came in. On Esc the argument is left untouched.
bool wyb_okresu(int row, int col, Value& month, bool year_not_january) {
    (void)year_not_january;  // the months are listed by calendar year either way
    int y = 0, m = 0, d = 0;
    if (month.is_date() && !month.date().empty()) {
        split_date(month.date(), y, m, d);
    } else if (month.is_num() && month.num() >= 100001) {
        // The number is in the form YYYYMM: 202403 gives 202403 / 100 = 2024 and 202403 % 100 = 3.
        y = static_cast<int>(month.num()) / 100;
        m = static_cast<int>(month.num()) % 100;
    } else if (month.is_char() && month.str().size() >= 6 && val(month.str().substr(0, 6)) > 0) {
        y = static_cast<int>(val(month.str().substr(0, 4)));
        m = static_cast<int>(val(month.str().substr(4, 2)));
    }
    // A value that did not parse, or a month out of range such as 202413, starts the list at the
    // working date instead. The day in d is not used.
    if (y < 1 || m < 1 || m > 12) split_date(working_date(), y, m, d);
    tk::StatlineGuard help("Enter-Wybo`r,PgUp/PgDn-Rok,Esc-Rezygnacja");
    tk::MenuOptions o;
    // A position of zero or less becomes -1, which leaves the placing to the menu.
    o.top = row > 0 ? row : -1;
    o.left = col > 0 ? col : -1;
    // These keys end the menu like a choice, so the loop has to ask lastkey() which key it was
    // before it takes k as the answer.
    o.extra_keys = {term::K_PGUP, term::K_PGDN};
    o.current = m;
    for (;;) {
        std::vector<std::string> rows;
        // The names are padded to 13 places on the screen: a Polish letter is two characters
        // of the stored form (its letter and a backtick) but takes one place.
        for (int i = 0; i < 12; ++i) {
            const std::string name = kMonths[i];
            // "Paz`dziernik" has 12 stored characters and one mark, so it is padded to 14 and
            // fills 13 places; padding it to 13 would shift its year one place to the left.
            const size_t marks = static_cast<size_t>(std::count(name.begin(), name.end(), '`'));
            rows.push_back(" " + padr(name, 13 + marks) + str(y, 4, 0) + " ");
        }
        o.title = "Wybierz miesia`c";
        const int k = tk::menu(rows, o);
        if (k == 0) return false;
        // Keeps the bar on the same month when the year changes: PgUp on March 2024 leads to March
        // 2023. The rows are rebuilt on each turn because they carry the year.
        o.current = k;
        if (term::lastkey() == term::K_PGUP) {
            --y;
            continue;
        }
        if (term::lastkey() == term::K_PGDN) {
            ++y;
            continue;
        }
        // An empty date is still a date here, so the caller gets the first day of the month. A
        // number gets 2024 * 100 + 3 = 202403, and everything else, an unset value included, the
        // text "202403" with a zero before a one-digit month.
        if (month.is_date())
            month = Value(make_date(y, k, 1));
        else if (month.is_num())
            month = Value(static_cast<double>(y * 100 + k), 6, 0);
        else
            month = Value(str(y, 4, 0) + (k < 10 ? "0" : "") + alltrim(str(k, 2, 0)));
        return true;
    }
}

namespace {

// Each kind of document prints with formats of its own family: a stocktaking (direction "i")
// with its own, other warehouse documents (receipts, internal documents, orders) with theirs,
// sales documents with theirs.
enum Family { kSales = 0, kWarehouse = 1, kStocktaking = 2 };
// A customer's order (a sale's kind of stock effect "7") is a sales document, edited and printed
// as one; a supplier's order is a warehouse document.
Family family_of(const std::string& oper_kier, const std::string& magazyn) {
    // The direction "i" is tested first, so it decides whatever magazyn holds.
    if (oper_kier == "i") return kStocktaking;
    // Stock effect "1" makes a warehouse document even with the sales direction: "s" with "1" is
    // an internal issue, whereas "s" with "3" falls through to sales.
    if (oper_kier == "z" || magazyn == "1" || (magazyn == "7" && oper_kier != "s"))
        return kWarehouse;
    return kSales;
}

// The formats the warehouse editor gives its documents when their kind names none: an internal
// issue or a move, an internal receipt, a purchase, a return to the supplier.
constexpr const char* kWarehouseDefaultFormats = "xwvy";

// The format codes the branch's kinds name (first to fourth format) per family, with the
// warehouse editor's defaults among the warehouse ones, and the family of the document's kind
// (_dokument, else the current kind).
struct FormatFamilies {
    // One string of format codes per family, indexed by the Family value, so the enumerators must
    // stay 0 to 2 and match the array's size. Codes may repeat, since the strings are only
    // searched.
    std::string named[3];
    Family document = kSales;
};
// Walks the kinds of one branch, adding each kind's format codes to its family and noting the
// family of the document's own kind. Without the table or a needed field the result is a sales
// document with just the warehouse defaults named.
FormatFamilies format_families(const std::string& branch) {
    FormatFamilies f;
    f.named[kWarehouse] = kWarehouseDefaultFormats;
    db::WorkArea* k = db::areas().find("dokument");
    if (!k) return f;
    const int fp = k->field_index("przeds"), fz = k->field_index("zaklad"),
              fd = k->field_index("dokument"), fo = k->field_index("oper_kier"),
              fm = k->field_index("magazyn");
    if (fp < 0 || fz < 0 || fd < 0 || fo < 0 || fm < 0) return f;
    const Value* doc = memvar::find("_dokument");
    // Padding to three places makes the symbol comparable with the stored field further down. The
    // current record is asked only when _dokument holds no text, and that must happen before the
    // loop moves the table.
    std::string kind = doc && doc->is_char() ? padr(doc->str(), 3) : std::string();
    const uint32_t start = k->recno();
    if (kind.empty() && !k->eof()) kind = k->get(fd).as_str();
    // Going by record number reaches kinds that the table's filter or order would pass over;
    // deleted records are therefore skipped by hand.
    for (uint32_t r = 1; r <= k->table().record_count(); ++r) {
        k->go_to(r);
        if (k->table().deleted() || k->get(fp).as_str() + k->get(fz).as_str() != branch) continue;
        const Family fam = family_of(alltrim(k->get(fo).as_str()), alltrim(k->get(fm).as_str()));
        if (k->get(fd).as_str() == kind) f.document = fam;
        // A format field the table lacks is passed over, so tables with fewer than four format
        // fields work too.
        for (const char* n : {"rodz_fa", "rodz_fa_2", "rodz_fa_3", "rodz_fa_4"}) {
            const int i = k->field_index(n);
            if (i >= 0) f.named[fam] += alltrim(k->get(i).as_str());
        }
    }
    k->go_to(start);
    // Stocktaking kinds that name no format of their own print as the other warehouse
    // documents do.
    if (f.document == kStocktaking && f.named[kStocktaking].empty()) f.document = kWarehouse;
    return f;
}

}  // namespace

// Lists the branch's formats that suit the document's family and leaves poz_fakt on the chosen
// one. When nothing can be offered or the operator gives up, the table returns to its starting
// record. The number in which changes only the title.
bool form_dom(int which, std::string_view code) {
    db::WorkArea* w = db::areas().find("poz_fakt");
    if (!w) return false;
    const std::string key = memvar::text("p_przds") + memvar::text("p_zkld");
    // A format only kinds of other families name is not offered; one no kind names is.
    const FormatFamilies families = format_families(key);
    const std::string& own = families.named[families.document];
    std::string others;
    for (int fam : {kSales, kWarehouse, kStocktaking})
        if (fam != families.document) others += families.named[fam];
    // For a sales document "x" is hidden as a warehouse default unless some sales kind names it as
    // well; a code that no kind names stays on offer, as does a blank one.
    auto offered = [&](const std::string& r) {
        return r.empty() || own.find(r) != std::string::npos || others.find(r) == std::string::npos;
    };
    const int fp = w->field_index("przeds"), fz = w->field_index("zaklad"),
              fr = w->field_index("rodz_fa"), fn = w->field_index("nazwa_fa");
    if (fp < 0 || fz < 0 || fr < 0) return false;
    const uint32_t start = w->recno();
    std::vector<std::string> rows;
    std::vector<uint32_t> recs;
    tk::MenuOptions o;
    // The walk ends at the first record of another branch, so it needs an order in force that
    // keeps each branch's records together under this key.
    for (w->seek(Value(key), true); !w->eof() && w->get(fp).as_str() + w->get(fz).as_str() == key;
         w->skip(1)) {
        const std::string r = w->get(fr).as_str();
        if (!offered(alltrim(r))) continue;
        // Menu positions start at 1, so the size before the row is added, plus one, is this row's
        // place. Only the first character of code is compared.
        if (!code.empty() && r == code.substr(0, 1)) o.current = static_cast<int>(rows.size()) + 1;
        rows.push_back(" " + r + " " + (fn < 0 ? std::string() : rtrim(w->get(fn).as_str())) + " ");
        recs.push_back(w->recno());
    }
    if (rows.empty()) {
        w->go_to(start);
        tk::kom3(Value("Brak formato`w wydruku dokumento`w !"), 0, 0, 3);
        return false;
    }
    o.title = which == 2 ? "Drugi format dokumentu" : "Pierwszy format dokumentu";
    const int k = tk::menu(rows, o);
    if (k == 0) {
        w->go_to(start);
        return false;
    }
    w->go_to(recs[static_cast<size_t>(k - 1)]);
    return true;
}

namespace {

// The JPK markings offered: codes and their descriptions.
struct Marks {
    // The two lists go together by position: the text at a place describes the code at the same
    // place, so additions and removals must be made in both.
    std::vector<std::string> codes, texts;
    Value symbols() const { return list(codes); }
    Value descriptions() const { return list(texts); }
    static Value list(const std::vector<std::string>& v) {
        Array a;
        for (const std::string& s : v) a.emplace_back(s);
        return Value::array(std::move(a));
    }
};

const Marks kGtu = {
    {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13"},
    {"GTU_01 napoje alkoholowe", "GTU_02 paliwa", "GTU_03 oleje opal. i smarowe",
     "GTU_04 wyroby tytoniowe", "GTU_05 odpady", "GTU_06 urza`dzenia elektroniczne",
     "GTU_07 pojazdy i cze`s`ci", "GTU_08 metale szlachetne", "GTU_09 leki i wyroby medyczne",
     "GTU_10 budynki i grunty", "GTU_11 uprawnienia do emisji", "GTU_12 usl`ugi niematerialne",
     "GTU_13 usl`ugi transportowe"}};
const Marks kSaleProcedures = {
    {"WSTO_EE", "IED", "TP", "TT_WNT", "TT_D", "MR_T", "MR_UZ", "I_42", "I_63", "B_SPV",
     "B_SPV_DOSTAWA", "B_MPV_PROWIZJA", "MPP"},
    {"Sprzedax` wysyl`kowa", "Dostawa przez interfejs", "Powia`zania", "WNT w transakcji tro`jstr.",
     "Dostawa w transakcji tro`jstr.", "Marx`a - turystyka", "Marx`a - towary ux`ywane",
     "Procedura celna 42", "Procedura celna 63", "Bon jednego przeznaczenia", "Dostawa na bon",
     "Prowizja od bonu", "Podzielona pl`atnos`c`"}};
const Marks kSaleDocuments = {
    {"RO", "WEW", "FP"},
    {"Raport z kasy rejestruja`cej", "Dokument wewne`trzny", "Faktura do paragonu"}};
const Marks kPurchaseProcedures = {{"IMP", "MPP"}, {"Import towaro`w", "Podzielona pl`atnos`c`"}};
const Marks kPurchaseDocuments = {{"MK", "VAT_RR", "WEW"},
                                  {"Metoda kasowa", "Faktura VAT RR", "Dokument wewne`trzny"}};
// The empty code comes first, so position 1 means no marking; markings_window falls back on that
// position for a code it does not find.
const Marks kKsef = {
    {"", "OFF", "BFK", "DI"},
    {"Brak oznaczenia", "Tryb awaryjny (OFF)", "Bez numeru KSeF (BFK)", "Inny dokument (DI)"}};

// The value points at the caller's own variable, which is written only on acceptance, and marks
// points at one of the constant tables above.
struct MarkField {
    const char* label;
    Value* value;
    const Marks* marks;
};

// The markings window: one multi-choice field per list of marks and the KSeF choice.
bool markings_window(const std::string& title, const std::vector<MarkField>& fields, Value& ksef) {
    // One more row than the mark fields, for the KSeF choice. A sales document has three fields,
    // so n is 4, the rows are 9 to 12 and the frame runs from 8 to 13.
    const int n = static_cast<int>(fields.size()) + 1;
    const int top = 8, left = 6;
    tk::WindowGuard okno(tk::_rozwin(-2, top, left, top + n + 1, 74, title, Value(38)));
    tk::StatlineGuard help("Enter-Lista,Ctrl_W-Akceptacja,Esc-Rezygnacja");
    std::vector<Value> work;
    // Editing goes on in copies, which is what leaves the caller's marks as they were after Esc. A
    // value that is not text starts as an empty one.
    for (const MarkField& f : fields) work.push_back(f.value->is_char() ? *f.value : Value(""));
    // The choice is a position counted from 1, not a code. The stored code is trimmed before the
    // search because it is padded: "DI " becomes "DI" and gives 4.
    Value ksef_choice(1.0);
    const std::string k0 = alltrim(ksef.as_str());
    for (size_t i = 0; i < kKsef.codes.size(); ++i)
        if (kKsef.codes[i] == k0) ksef_choice = Value(static_cast<double>(i + 1));
    Value lens = Value::array();
    int opcja = 1;
    // The first turn of the loop is a display pass that draws all the fields; after it the flag is
    // cleared and only the field numbered opcja is run. The earlier state is kept, to be put back
    // on leaving.
    const bool display_pass = tk::pikedycja(true);
    for (;;) {
        for (int i = 0; i < n; ++i) {
            const int row = top + 1 + i;
            const std::string label = i < n - 1 ? fields[static_cast<size_t>(i)].label : "KSeF:";
            term::devpos(row, left + 2);
            term::devout(tk::_len(label, i + 1, lens));
            const int col =
                left + 2 + static_cast<int>(lens.at(static_cast<size_t>(i + 1)).as_num());
            if (i < n - 1) {
                const MarkField& f = fields[static_cast<size_t>(i)];
                if (tk::pikedycja() || opcja == i + 1)
                    tk::zazn_op(row, col, work[static_cast<size_t>(i)], f.marks->symbols(),
                                f.marks->descriptions());
            } else if (tk::pikedycja() || opcja == n) {
                tk::wybor_op(row, col, ksef_choice, kKsef.descriptions());
            }
        }
        // The turn ends here so that the display pass does not move opcja on or act on a key left
        // over from before the window.
        if (tk::pikedycja()) {
            tk::pikedycja(false);
            continue;
        }
        // Enter on the last field accepts the window, as Ctrl+W does, instead of going round.
        if (opcja == n && term::lastkey() == term::K_ENTER) break;
        // Moves opcja according to the last key and ends the loop when the window is to close; Esc
        // and acceptance both leave this way and are told apart below.
        if (tk::inc_opcje(opcja, n, 3)) break;
    }
    tk::pikedycja(display_pass);
    if (term::lastkey() == term::K_ESC) return false;
    for (size_t i = 0; i < fields.size(); ++i) *fields[i].value = work[i];
    // Turns the position back into a code padded to three places: 3 gives "BFK", 4 gives "DI ",
    // and 1 or a position outside the list gives three blanks.
    const size_t c = static_cast<size_t>(ksef_choice.as_num(1));
    ksef = Value(padr(c >= 1 && c <= kKsef.codes.size() ? kKsef.codes[c - 1] : "", 3));
    return true;
}

}  // namespace

bool jpk_oz_vsp(Value& gtu, Value& procedures, Value& doc_marks, Value& ksef) {
    return markings_window("Oznaczenia JPK dokumentu sprzedax`y",
                           {{"GTU:", &gtu, &kGtu},
                            {"Procedury:", &procedures, &kSaleProcedures},
                            {"Typ dokumentu:", &doc_marks, &kSaleDocuments}},
                           ksef);
}

bool jpk_oz_vzak(Value& doc_marks, Value& procedures, Value& ksef) {
    return markings_window("Oznaczenia JPK dokumentu zakupu",
                           {{"Typ dokumentu:", &doc_marks, &kPurchaseDocuments},
                            {"Procedury:", &procedures, &kPurchaseProcedures}},
                           ksef);
}

namespace {

// DAJDATOBOW(cKind, p_obowiaz, aDates[, @cMessage]).
const expr::Registrar reg_dajdatobow("DAJDATOBOW", [](expr::Args& a) {
    // The text is passed on only when it was set and the fourth argument came by reference;
    // otherwise the caller sees just the empty date.
    std::string msg;
    const Date d =
        dajdatobow(a[0].as_str("s"), a[1].is_num() ? static_cast<int>(a[1].num()) : 1, a[2], &msg);
    if (!msg.empty() && a.by_ref(3)) a[3] = Value(msg);
    return Value(d);
});
const expr::Registrar reg_inputdatao("INPUTDATAO", [](expr::Args& a) {
    return Value(inputdatao(a[0].as_str("s"), a[1], a[2]));
});
const expr::Registrar reg_czy_mozna("CZY_MOZNA", [](expr::Args& a) {
    return Value(czy_mozna(static_cast<int>(a[0].as_num()), static_cast<int>(a[1].as_num()),
                           a[2].as_log(true)));
});
// WYB_OKRESU(row, col, @xMonth, NIL, NIL, lYearNotJan).
const expr::Registrar reg_wyb_okresu("WYB_OKRESU", [](expr::Args& a) {
    // The picker works on a copy, and the caller's argument is replaced only after a choice.
    Value m = a[2];
    if (!wyb_okresu(static_cast<int>(a[0].as_num()), static_cast<int>(a[1].as_num()), m,
                    a[5].as_log(false)))
        return Value(false);
    a[2] = m;
    return Value(true);
});
const expr::Registrar reg_form_dom("FORM_DOM", [](expr::Args& a) {
    return Value(form_dom(a[0].is_num() ? static_cast<int>(a[0].num()) : 1, a[1].as_str()));
});
// JPK_OZ_VSP(@gtu, @procedures, @doc_marks, NIL, dObow, @ksef).
const expr::Registrar reg_jpk_oz_vsp("JPK_OZ_VSP", [](expr::Args& a) {
    // The KSeF mark is the sixth argument here; the fourth and fifth are accepted but not read.
    Value g = a[0], p = a[1], d = a[2], k = a[5];
    if (!jpk_oz_vsp(g, p, d, k)) return Value(false);
    a[0] = g;
    a[1] = p;
    a[2] = d;
    a[5] = k;
    return Value(true);
});
// JPK_OZ_VZAK(@doc_marks, @procedures, NIL, dObow, @ksef).
const expr::Registrar reg_jpk_oz_vzak("JPK_OZ_VZAK", [](expr::Args& a) {
    Value d = a[0], p = a[1], k = a[4];
    if (!jpk_oz_vzak(d, p, k)) return Value(false);
    a[0] = d;
    a[1] = p;
    a[4] = k;
    return Value(true);
});

}  // namespace
}  // namespace platform::suite

/*
 * Rebuilds a chain of linked documents from any one of them by climbing to its first primary
 * document, then going back to the start and walking down to the later ones. Both walks read a
 * reference out of the header's description and seek it in NAGLOWEK order 4, and both look up the
 * kind in DOKUMENT order 1, so these orders must stay set until the walks end. Climbed documents
 * go to the front of the list and later ones to its end, which keeps it in chain order. A second
 * routine lets the operator pick an item of a document and hands the choice back.
 */
#include "sales/document_chain.h"

#include <set>
#include <string>
#include <vector>

#include "documents/documents.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"
#include "sales/services/others.h"

using namespace platform;

namespace sales {
namespace {

// Divides a description into the reference before it and the one after it. It is five characters
// long, and the walk down relies on that length.
const char* const kSeparator = "\r\n/\r\n";
const char* const kRegisterKinds = "FV|WD|EX|NO|ND|SW|ID|WT|IS|DN";

std::string date_text(db::WorkArea* w) {
    Value d = db::field_value(w, "data_dok");
    return d.is_date() ? dtoc(d.date()) : std::string();
}

// A single line is passed as a plain value, several lines as an array.
void kom(std::vector<std::string> lines, int n) {
    Array a;
    for (std::string& l : lines) a.push_back(Value(std::move(l)));
    tk::kom3(a.size() == 1 ? a[0] : Value::array(std::move(a)), 0, 0, n);
}

// The many-primaries flag of a description: its first part is longer than 42 characters.
bool many_primaries(const std::string& opis) {
    const int p = at(kSeparator, opis);
    const std::string first = p > 0 ? left(opis, p - 3) : alltrim(opis);
    return first.size() > 42;
}

// The key of a reference text (kind, number, date) in NAGLOWEK order 4.
std::string reference_key(const std::string& ref) {
    // Fixed columns: kind in 1-3, number in 5-54, date in 56-65, with one character skipped
    // between them. The date becomes eight digits, so a full 65-character reference gives 3 + 50 +
    // 8 = 61 characters after the branch key.
    return suite::branch_key() + substr(ref, 1, 3) + substr(ref, 5, 50) +
           dtos(ctod(substr(ref, 56, 10)));
}

// The kind of the current header in DOKUMENT (order 1); its correction class, -1 when the kind
// is missing.
int kind_class(db::WorkArea* n, db::WorkArea* d) {
    // Expects DOKUMENT to be in order 1 already and leaves it on the kind found, from which the
    // fields below are read.
    if (!d || !d->seek(Value(suite::branch_key() + db::field_text(n, "dokument")))) return -1;
    // Tested before the register, so a fiscal kind with register "FV" is class 1 and not 0.
    if (db::field_text(d, "fiskalny") == "1") return 1;
    const std::string ew = db::field_text(d, "rodz_ewid");
    return !alltrim(ew).empty() && at(ew, kRegisterKinds) > 0 ? 0 : 2;
}

// Reads the header the area stands on, so call it before moving on. The last element adds tax to
// the net value: 100 and 23 give 123.
Value entry(db::WorkArea* n, double role, int klasa) {
    return Value::array({db::field_value(n, "odnosnik"),
                         Value(db::field_text(n, "dokument") + " " +
                               db::field_text(n, "nr_dowodu") + " " + date_text(n)),
                         db::field_value(n, "kontrahent"), Value(role), Value("   "), Value(klasa),
                         Value(db::field_value(n, "wartosc").as_num() +
                               db::field_value(n, "kw_podatku").as_num())});
}

}  // namespace

std::string dajodnpierw(const Value& cOdn, Value* aDoki, Value* lWtornyParagon, Value* ileDokow,
                        Value* nIle2Korekta) {
    db::WorkArea* n = db::areas().find("naglowek");
    db::WorkArea* d = db::areas().find("dokument");
    Array list;
    double count = 0;
    std::string result;
    // Set ahead of the early return, so a missing table still gives the caller an empty list and a
    // zero count.
    if (aDoki) *aDoki = Value::array();
    if (nIle2Korekta) *nIle2Korekta = Value(0);
    if (!n || !d) return result;
    const std::string filter = n->filter_text();
    Value outer;
    db::zap_obszar(outer, "NAGLOWEK", 3);
    // A filter could hide documents of the chain from the seeks. Its text was read above and is
    // put back at the end.
    n->set_filter("");
    bool ok = true;
    if (cOdn.is_char() && !n->seek(Value(suite::branch_key() + cOdn.str()))) {
        kom({"Brak w bazie NAGLOWEK.dbf dokumentu o odnos`niku: " + cOdn.str() + " !"}, 3);
        ok = false;
    }
    if (ok) {
        const uint32_t start = n->recno();
        Value inner;
        db::zap_obszar(inner, "NAGLOWEK", 4);
        db::zap_obszar(inner, "DOKUMENT", 1);
        // Back to the starting header by record number, after the orders have been switched.
        n->go_to(start);
        // Set once: later links of the chain find it set already.
        auto set_paragon = [&] {
            if (lWtornyParagon && !(lWtornyParagon->is_log() && lWtornyParagon->log()))
                *lWtornyParagon = Value(true);
        };
        int klasa = kind_class(n, d);
        if (klasa < 0) {
            kom({"Nie znaleziono dokumentu " + db::field_text(n, "dokument") +
                 " w bazie DOKUMENT.dbf "},
                3);
            ok = false;
        } else {
            // The starting document is counted here, but being a receipt itself does not set
            // lWtornyParagon; the two walks do that for the other documents.
            if (klasa <= 1) ++count;
            bool many = false;
            const double wt = db::field_value(n, "wtorny").as_num();
            if (wt == 1 || wt == 2) {
                // The starting document is listed with role 3 in place of its own wtorny value.
                list.push_back(entry(n, 3, klasa));
                // Describes the document just listed and is applied to the next one climbed to, so
                // it is renewed after each step.
                many = many_primaries(db::field_text(n, "opis"));
            }
            // Climb to the first primary document.
            std::set<uint32_t> seen = {start};
            for (;;) {
                const double w = db::field_value(n, "wtorny").as_num();
                if (w == 0 || w == 2) {
                    result = db::field_text(n, "odnosnik");
                    break;
                }
                // Read before the seek moves the header, because a broken link is reported from
                // this text.
                const std::string opis = db::field_text(n, "opis");
                if (w == 1 && n->seek(Value(reference_key(opis))) && !seen.count(n->recno())) {
                    seen.insert(n->recno());
                    const int k = kind_class(n, d);
                    if (k < 0) {
                        kom({"Nieznaleziono dokumentu " + db::field_text(n, "dokument") +
                             " w bazie DOKUMENT.dbf "},
                            3);
                        break;
                    }
                    // A document reached from one with many primaries is put in class 2, so it is
                    // neither counted nor taken as a receipt.
                    const int c = many ? 2 : k;
                    if (c <= 1) ++count;
                    if (c == 1) set_paragon();
                    const double role = db::field_value(n, "wtorny").as_num() == 2 && many
                                            ? 4
                                            : db::field_value(n, "wtorny").as_num();
                    // Climbing from C through B to A makes the list C, then B C, then A B C.
                    list.insert(list.begin(), entry(n, role, c));
                    many = many_primaries(db::field_text(n, "opis"));
                    continue;
                }
                // Still the outcome of the seek in the condition above: a hit here means the
                // document was in seen. A seek that found nothing falls to the next branch.
                if (w == 1 && n->found()) {
                    // A chain that leads back to a document already met has no first primary.
                    kom({"Nie znaleziono w bazie dokumentu pierwotnego."}, 3);
                } else if (w == 1) {
                    kom({"Nie znaleziono w bazie dokumentu:",
                         alltrim(substr(opis, 1, 3)) + " " + alltrim(substr(opis, 5, 50)) +
                             " z dnia " + substr(opis, 56, 10)},
                        5);
                } else {
                    kom({"Nie znaleziono w bazie dokumentu pierwotnego.",
                         "Bl`e`dny znacznik dokumentu wto`rnego w dokumencie:",
                         db::field_text(n, "dokument") + " " + db::field_text(n, "nr_dowodu") +
                             " z dnia " + date_text(n)},
                        4);
                }
                break;
            }
            // Walk down from the starting document.
            n->go_to(start);
            std::set<uint32_t> walked = {start};
            while (!result.empty()) {
                const std::string opis = db::field_text(n, "opis");
                std::string ref;
                // With wtorny 2 the description itself begins with the next document's reference;
                // otherwise that reference follows the separator, and a description without one
                // ends the chain normally.
                if (db::field_value(n, "wtorny").as_num() == 2) {
                    ref = opis;
                } else {
                    const int p = at(kSeparator, opis);
                    if (p == 0) break;
                    // After a 65-character first reference the separator fills positions 66-70, so
                    // the next reference begins at 66 + 5 = 71.
                    ref = substr(opis, p + 5);
                }
                if (!n->seek(Value(reference_key(ref)))) {
                    result.clear();
                    break;
                }
                // Unlike a loop met on the climb, this one keeps the result and the list gathered
                // so far.
                if (walked.count(n->recno())) break;  // back at a document of the list
                walked.insert(n->recno());
                const int k = kind_class(n, d);
                if (k < 0) {
                    kom({"Nieznaleziono dokumentu " + db::field_text(n, "dokument") +
                         " w bazie DOKUMENT.dbf "},
                        3);
                    result.clear();
                    break;
                }
                if (k <= 1) ++count;
                if (k == 1) set_paragon();
                list.push_back(entry(n, db::field_value(n, "wtorny").as_num(), k));
            }
        }
        // The saved states are nested, so the inner one is restored before the outer.
        db::odtw_obszar(inner);
    }
    // Without a first primary the partial list and count are dropped, and ileDokow keeps what the
    // caller had in it.
    if (result.empty()) {
        list.clear();
        count = 0;
    } else if (ileDokow) {
        *ileDokow = Value(static_cast<double>(list.size()));
    }
    if (aDoki) *aDoki = Value::array(std::move(list));
    if (nIle2Korekta) *nIle2Korekta = Value(count);
    n->set_filter(filter);
    db::odtw_obszar(outer);
    return result;
}

namespace {

// Arguments passed by value become null pointers, so the routine skips those results.
const expr::Registrar reg_dajodnpierw("DAJODNPIERW", [](expr::Args& a) {
    return Value(dajodnpierw(a[0], a.by_ref(1) ? &a[1] : nullptr, a.by_ref(2) ? &a[2] : nullptr,
                             a.by_ref(3) ? &a[3] : nullptr, a.by_ref(4) ? &a[4] : nullptr));
});

}  // namespace
}  // namespace sales

namespace sales {

bool pozy_pierw(const std::string& cOdn, platform::Value* cMat, platform::Value* nMag,
                platform::Value* nCena, platform::Value* nCenaZak, platform::Value* IdStOss) {
    using platform::Value;
    const bool waluta = documents::jestwaluta();
    const Value window = documents::inishpoz(cOdn, Value(false), Value(waluta));
    // The picker works on copies, so leaving without a choice cannot alter the caller's values.
    documents::ItemChoice choice;
    choice.zwrot = Value(true);
    choice.lWaluta = waluta;
    if (cMat) choice.cMat = *cMat;
    if (nMag) choice.nMag = *nMag;
    if (nCena) choice.nCena = *nCena;
    if (nCenaZak) choice.nCenaZak = *nCenaZak;
    if (IdStOss) choice.IdStOss = *IdStOss;
    documents::shpoz(window, cOdn, &choice);
    // zwrot goes in as true and is read back after the picker as its answer.
    const Value result = choice.zwrot;
    if (result.as_log(false)) {
        if (cMat) *cMat = choice.cMat;
        if (nMag) *nMag = choice.nMag;
        if (nCena) *nCena = choice.nCena;
        if (nCenaZak) *nCenaZak = choice.nCenaZak;
        if (IdStOss) *IdStOss = choice.IdStOss;
    }
    // Closed on both outcomes, since the window was opened before the choice was made.
    documents::closeshpoz(window);
    return result.as_log(false);
}

}  // namespace sales

// The document whose save moved the stock of goods a return correction gives back: the
// corrected document itself, or for a secondary document without stock effect its primary
// documents (named in its description, one line each: kind, number, date), followed down
// through secondary documents.
//
// NAGLOWEK's order and record are put back on every path.
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"
#include "sales/sales.h"

namespace sales {

using platform::Value;
namespace db = platform::db;

namespace {

constexpr int kOrderReference = 3;   // przeds + zaklad + odnosnik
constexpr int kOrderKindNumber = 4;  // przeds + zaklad + dokument + nr_dowodu + dtos(data_dok)
// The parts add up as 3 + 1 + 50 + 1 + 10 + 2 = 67, so the kind starts at offset 0, the number at
// 4 and the date at 55. The text proper ends at 65, the length seek_named asks for.
constexpr size_t kOneLine = 67;      // kind, blank, number (50), blank, date, CR LF

void show(const std::vector<std::string>& lines) {
    Value v = Value::array();
    for (const std::string& l : lines) v.arr().push_back(Value(l));
    platform::tk::kom3(v, 0, 0, static_cast<int>(lines.size()) + 3);
}

// For display only: the number is trimmed here, while seek_named needs it at its full 50
// characters, so this text cannot be fed back to it.
std::string described(db::WorkArea& n) {
    return db::field_text(n, "dokument") + " " + platform::alltrim(db::field_text(n, "nr_dowodu")) +
           " " + platform::dtoc(db::field_value(n, "data_dok").date());
}

bool moves_stock(db::WorkArea& n) {
    return !db::field_value(n, "czy_nic").as_log();
}

// Seeks the document a description line names (kind, number, date) in order 4.
bool seek_named(db::WorkArea& n, const std::string& line) {
    // Must come before the cuts below, since substr throws when its start lies past the end. A
    // short line leaves the order and record of n untouched.
    if (line.size() < 65) return false;
    const std::string kind = line.substr(0, 3);
    const std::string number = line.substr(4, 50);
    const platform::Date date = platform::ctod(platform::alltrim(line.substr(55, 10)));
    // The order is not put back here; the KeepArea of the two public functions does that.
    n.set_order(kOrderKindNumber);
    return n.seek(Value(platform::suite::branch_key() + kind + number + platform::dtos(date)));
}

// The stock-moving reference of the document n stands on; blank when none.
std::string stock_reference(db::WorkArea& n, std::vector<std::string>& dok_wybr, bool nested,
                            bool tylko_biez) {
    // dok_wybr is shared by the whole recursion and collects the path walked so far. kom is a
    // copy, so the closing message of one level never enters that path.
    dok_wybr.push_back((nested ? "Dokument pierwotny: " : "Wybrany dokument:   ") + described(n));
    std::vector<std::string> kom = dok_wybr;
    if (moves_stock(n)) return db::field_text(n, "odnosnik");
    // With tylko_biez the description is not followed at all, and without it only a document with
    // wtorny 1 is.
    if (tylko_biez || db::field_num(n, "wtorny") != 1) {
        kom.push_back("Brak aktualizacji stano`w magazynowych!");
        show(kom);
        return "";
    }
    // Taken before any seek, because seek_named moves n to another document.
    const std::string opis = platform::alltrim(db::field_text(n, "opis"));
    const std::string self = described(n);
    // One primary document comes in two shapes: exactly one line, or a line whose 65 characters
    // are followed by a line holding just a slash (65 + 5 = 70). What follows the slash is
    // ignored.
    if (opis.size() == kOneLine || (opis.size() >= 70 && opis.substr(65, 5) == "\r\n/\r\n")) {
        if (!seek_named(n, opis)) {
            kom.push_back("Brak dokumentu aktualizuja`cego");
            kom.push_back("stany magazynowe !");
            show(kom);
            return "";
        }
        if (moves_stock(n)) return db::field_text(n, "odnosnik");
        // Passing false lets the chain go down further levels until a document that moves stock is
        // found.
        if (db::field_num(n, "wtorny") == 1) return stock_reference(n, dok_wybr, true, false);
        kom.push_back("Brak dokumentu aktualizuja`cego");
        kom.push_back("stany magazynowe !");
        show(kom);
        return "";
    }
    if (opis.size() > kOneLine) {
        std::string result;
        for (size_t at = 0; at < opis.size();) {
            size_t end = opis.find("\r\n", at);
            const std::string line =
                opis.substr(at, end == std::string::npos ? std::string::npos : end - at);
            // Moved on before the tests below, so that skipping a blank line still makes progress.
            at = end == std::string::npos ? opis.size() : end + 2;
            if (line == "/" || platform::rtrim(line) == "/") break;
            if (platform::alltrim(line).empty()) continue;
            if (!seek_named(n, line)) {
                kom.push_back("Brak dokumentu pierwotnego:");
                kom.push_back(line.substr(0, 3) + " " + platform::padr(line.substr(4, 50), 50) +
                              " " + (line.size() >= 65 ? line.substr(55, 10) : ""));
                show(kom);
                return "";
            }
            // Passing true means each listed document must move stock itself. One blank answer
            // blanks the whole result, so a partial list is never returned.
            const std::string ref = stock_reference(n, dok_wybr, true, true);
            if (platform::alltrim(ref).empty()) return "";
            // Two references come out as "first|second".
            result += (result.empty() ? "" : "|") + ref;
        }
        return result;
    }
    platform::tk::kom3(
        Value::array({Value("Dokument: " + self.substr(0, 3) +
                            ", nr: " + platform::alltrim(db::field_text(n, "nr_dowodu")) +
                            ", z dnia: " + platform::dtoc(db::field_value(n, "data_dok").date())),
                      Value("Brak informacji o dokumencie pierwotnym!")}),
        0, 0, 5);
    return "";
}

}  // namespace

// Returns blank, one reference, or several joined by a bar. A cOdn that is not text means the
// record NAGLOWEK already stands on; text is trimmed and padded to 6, so "12" is sought as four
// blanks and 12.
std::string daj_odn_akt(const Value& cOdn, bool lTylkoBiez) {
    db::WorkArea* np = db::areas().find("naglowek");
    if (!np) return "";
    db::WorkArea& n = *np;
    db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
    n.set_order(kOrderReference);
    if (cOdn.is_char() && !n.seek(Value(platform::suite::branch_key() +
                                        platform::padl(platform::alltrim(cOdn.str()), 6)))) {
        platform::tk::kom3(Value("Brak wybranego dokumentu !"), 0, 0, 3);
        return "";
    }
    if (n.eof()) return "";
    std::vector<std::string> dok_wybr;
    return stock_reference(n, dok_wybr, false, lTylkoBiez);
}

// The opposite direction: from a document that moves stock to the documents without stock effect
// its description names. Shows no messages; an unknown reference gives an empty list.
std::vector<std::string> stock_taken_for(const std::string& odn) {
    std::vector<std::string> out;
    db::WorkArea* np = db::areas().find("naglowek");
    if (!np) return out;
    db::WorkArea& n = *np;
    db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
    n.set_order(kOrderReference);
    if (!n.seek(Value(platform::suite::branch_key() + platform::padl(platform::alltrim(odn), 6))) ||
        !moves_stock(n))
        return out;
    const std::string opis = platform::alltrim(db::field_text(n, "opis"));
    for (size_t at = 0; at < opis.size();) {
        const size_t end = opis.find("\r\n", at);
        const std::string line =
            opis.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? opis.size() : end + 2;
        // A slash does not end the list here: it is too short for seek_named and is skipped, and
        // the lines after it are still tried.
        if (seek_named(n, line) && !moves_stock(n)) out.push_back(db::field_text(n, "odnosnik"));
    }
    return out;
}

}  // namespace sales

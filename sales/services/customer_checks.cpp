// The checks that decide from a customer's record whether a document may be issued for it:
// its status with the status comment, a reserved tax number, an expired trade concession, and
// the debt against its credit limit. In an unattended serial run the status, NIP and debt checks
// write to the run's error log instead of asking. None of them changes a record; each gives
// KONTRAHE back as it found it.
#include <map>

#include "documents/documents.h"
#include "orders/orders.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/operators.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "sales/sales.h"
#include "sales/services/internal.h"
#include "sales/services/others.h"
#include "sales/services/services.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

namespace {

// The public checks follow one pattern: seek the customer with the table's state saved, read the
// deciding fields, then ask, refuse or log. They differ in what true means: blok_kontr answers
// true when the document is blocked, the others when it may be issued. A consent to exceed the
// debt limit is kept in the caller's zezw_klienta, so a later debt check with the same variable
// passes at once. This width is the longest line of a status comment shown in the message window.
constexpr size_t kCommentWidth = 76;

// The serial run's task name for error-log entries.
std::string serial_task() {
    // Without an open fakt_ser table the entry is logged under an empty task name.
    db::WorkArea* f = db::areas().find("fakt_ser");
    return f ? db::field_text(*f, "zadanie") : std::string();
}

void log_serial(const std::string& place, const std::string& description) {
    add_blad(Value(serial_task()), Value(place), Value(description), Value(1), Value(false));
}

// Seeks the customer in KONTRAHE (order 1), keeping the table's state in saved.
db::WorkArea* find_customer(Value& saved, const std::string& kod) {
    // Returning before anything is saved leaves saved without an array, which is how RestoreOnExit
    // knows there is nothing to restore.
    if (!db::areas().find("kontrahe")) return nullptr;
    const int selected = db::areas().current_area();
    db::zap_obszar(saved, "KONTRAHE", 1);
    // Saving the state may change the selected area, so the caller's selection is put back before
    // the seek.
    db::areas().select_area(selected);
    db::WorkArea* k = db::areas().find("kontrahe");
    return k->seek(Value(memvar::text("p_przds") + kod)) ? k : nullptr;
}

// Holds a reference, so it must be declared after the Value it restores: it is then destroyed
// first, while that value still exists. Every early return of a check relies on it.
struct RestoreOnExit {
    Value& saved;
    ~RestoreOnExit() {
        if (saved.is_array()) db::odtw_obszar(saved);
    }
};

// The customer found, or the missing customer logged (serial run) or reported.
db::WorkArea* checked_customer(Value& saved, const std::string& kod, bool serial, const char* place,
                               const Value& message) {
    db::WorkArea* k = find_customer(saved, kod);
    if (k) return k;
    if (serial)
        log_serial(place, "Brak kontrahenta w bazie !");
    else
        tk::kom3(message, 0, 0, 3);
    return nullptr;
}

Value lines_value(const std::vector<std::string>& lines) {
    Value a = Value::array();
    for (const std::string& l : lines) a.arr().push_back(Value(l));
    return a;
}

// A status other than 1 or 2 gets the name of the blocking status.
std::string status_name(double blokada) {
    if (blokada == 1) return memvar::text("p_st_info");
    if (blokada == 2) return memvar::text("p_st_zapyt");
    return memvar::text("p_st_blok");
}

}  // namespace

// Breaks the comment into lines for a message window. Byte 141 followed by a line feed is a soft
// line break and becomes a space, while CR LF starts a new line. A blank comment yields one line
// that names the status, so the result is never empty.
std::vector<std::string> komentarz_statusu(std::string text, double blokada) {
    std::string clean;
    for (size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) == 141 && i + 1 < text.size() &&
            text[i + 1] == '\n') {
            clean += ' ';
            ++i;
        } else {
            clean += text[i];
        }
    }
    text = clean;
    if (alltrim(text).empty())
        return {"Ustawiono status kontrahenta: \"" + alltrim(status_name(blokada)) +
                "\". Brak komentarza."};
    // For status 3, blok_kontr adds two more lines after these.
    const size_t max_lines = blokada == 1 ? 15 : 12;
    std::vector<std::string> lines;
    while (!text.empty() && lines.size() < max_lines) {
        const size_t crlf = text.find("\r\n");
        // The candidate runs to the next CR LF or to 76 characters, whichever comes first. If it
        // would end inside a word, it is cut after the last space: with 100 characters and the
        // last usable space at position 70, the first line takes 71 characters and 29 remain. A
        // word longer than the line is split at 76.
        size_t end = std::min(crlf == std::string::npos ? text.size() : crlf, kCommentWidth);
        // end: the number of characters of the candidate line.
        const bool at_end = end == text.size();
        const bool breaks_well = at_end || (end > 0 && text[end - 1] == ' ') || text[end] == ' ' ||
                                 text.compare(end, 2, "\r\n") == 0;
        if (!breaks_well) {
            const size_t space = text.rfind(' ', end - 1);
            if (space != std::string::npos && space > 0) end = space + 1;
        }
        lines.push_back(text.substr(0, end));
        text.erase(0, end);
        // Removes only the break that ended this line. A second CR LF right after it gives an
        // empty line, so blank lines between paragraphs are kept.
        if (text.compare(0, 2, "\r\n") == 0) text.erase(0, 2);
    }
    if (!text.empty() && !lines.empty()) {
        std::string& last = lines.back();
        // Text left over is marked with three dots; cutting to 73 first keeps the line within 76.
        if (last.size() > 73) last.resize(73);
        last += "...";
    }
    return lines;
}

// True means that the document may not be issued. A missing customer counts as blocked, status 0
// passes without a message, 2 asks, 3 refuses and other values only inform.
bool blok_kontr(const std::string& cKontr, const Value& lSerAutomat) {
    const bool serial = lSerAutomat.as_log(false);
    Value saved;
    RestoreOnExit restore{saved};
    db::WorkArea* k = checked_customer(saved, cKontr, serial, "Ustalenie blokady konrahenta",
                                       Value("Brak kontrahenta w bazie !"));
    if (!k) return true;
    const double blokada = db::field_num(*k, "blokada");
    if (blokada == 0) return false;
    std::vector<std::string> lines = komentarz_statusu(db::field_text(*k, "blok_opis"), blokada);
    if (blokada == 2) {
        // Nobody can answer in a serial run, so a status that would ask blocks the document and is
        // logged.
        if (serial) {
            log_serial("Blokada kontrahenta", "Pytanie o blokade` kontrahenta");
            return true;
        }
        return !tk::decyzja(false, Value("Chcesz mimo to wystawic` ten dokument?"), 0, 0,
                            lines_value(lines));
    }
    if (blokada != 3) {
        // Information (status 1 and any status other than the four known ones).
        if (!serial) tk::kom3(lines_value(lines));
        return false;
    }
    if (serial) {
        log_serial("Blokada kontrahenta", "Wystawienie dokumentu zablokowane");
    } else {
        lines.push_back("");
        lines.push_back("Wystawienie dokumentu zablokowane!");
        tk::kom3(lines_value(lines));
    }
    return true;
}

// True means that the document may be issued. With sp_spr_nip at 1 or less nothing is checked; at
// 2 the user may override a reserved number, and above that the document is refused. A missing
// customer is refused, an empty tax number accepted.
bool sprawdz_nip(const std::string& cKontr, const Value& lSerAutomat) {
    const double mode = memvar::num("sp_spr_nip", 1);
    if (mode <= 1) return true;
    const bool serial = lSerAutomat.as_log(false);
    Value saved;
    RestoreOnExit restore{saved};
    db::WorkArea* k = checked_customer(
        saved, cKontr, serial, "Kontrola NIPu kontrahenta",
        Value::array({Value("Brak kontrahenta w bazie!"), Value("Wykonaj porza`dkowanie bazy.")}));
    if (!k) return false;
    const std::string nip = db::field_text(*k, "nip");
    if (alltrim(nip).empty() || suite::customers::bad_nip(nip)) return true;
    if (serial) {
        log_serial("Kontrola NIPu kontrahenta", "NIP kontrahenta zastrzex`ony");
        return false;
    }
    if (mode == 2)
        return tk::decyzja(false, Value("Czy mimo to chcesz wystawic` dokument?"), 0, 0,
                           Value("NIP kontrahenta jest zastrzex`ony!"));
    tk::kom3(Value::array({Value("NIP kontrahenta jest zastrzex`ony!"),
                           Value("Wystawienie dokumentu zablokowane.")}),
             0, 0, 3);
    return false;
}

// True means that the document may be issued. A missing customer is refused, though a customer
// without an expiry date passes.
bool spr_koncesja(const std::string& cKontr, const Value& dDataDok) {
    Value saved;
    RestoreOnExit restore{saved};
    db::WorkArea* k = find_customer(saved, cKontr);
    if (!k) {
        tk::kom3(
            Value::array({Value("Nie znaleziono kontrahenta: " + alltrim(cKontr) + " w bazie!"),
                          Value("Wykonaj porza`dkowanie danych w module Brelstan.")}),
            0, 0, 4);
        return false;
    }
    const Value datak = db::field_value(*k, "konc_datak");
    const double blok = db::field_num(*k, "konc_blok");
    // The concession still covers its last day: with an expiry date of 31 May a document of 31 May
    // passes and one of 1 June does not. The check is also off when konc_blok is zero or the
    // document date is not a date.
    if (!datak.is_date() || datak.date().empty() || blok <= 0 || !dDataDok.is_date() ||
        !(datak.date() < dDataDok.date()))
        return true;
    std::vector<std::string> lines = {"Przekroczony termin wax`nos`ci koncesji dla kontrahenta",
                                      "Data wax`nos`ci koncesji: " + dtoc(datak.date())};
    const std::string opis = alltrim(db::field_text(*k, "konc_opis"));
    if (!opis.empty()) lines.push_back(opis);
    // A konc_blok of 1 leaves the decision to the user; other positive values refuse outright.
    if (blok == 1)
        return tk::decyzja(false, Value("Chcesz mimo to wystawic` dokument?"), 0, 0,
                           lines_value(lines));
    tk::kom3(lines_value(lines), 0, 0, 5);
    return false;
}

namespace {

std::string amount_line(const std::string& label, double v) {
    return label + str(v, 15, 2);
}

// The rule is as wide as an amount line: a label of 24 characters and an amount of 15 make 39.
const std::string& separator() {
    static const std::string s(39, static_cast<char>(196));
    return s;
}

// A failure before the debt could be compared: asked about, refused, or logged.
bool debt_failure(const std::string& l1, const std::string& l2, const std::string& log, bool serial,
                  Value& zezw_klienta) {
    if (serial) {
        log_serial("Kontrola zadl`ux`enia", log);
        return false;
    }
    const Value lines = Value::array({Value(l1), Value(l2)});
    // Only an sp_dlug of 2 lets the user go on without a computed debt. The consent is stored for
    // the caller, as after an ordinary question about the limit.
    if (memvar::num("sp_dlug") == 2) {
        if (!tk::decyzja(false, Value("Czy mimo to chcesz wystawic` dokument?"), 0, 0, lines))
            return false;
        zezw_klienta = Value(true);
        return true;
    }
    tk::kom3(lines, 0, 0, 3);
    return false;
}

// The gross value the lines of the document being edited take from each customer order, by the
// order's reference.
std::map<std::string, double> delivered_from_orders() {
    // Deleted lines and lines not taken from an order are left out; several lines from one order
    // are added together. The work table's current record is kept, since the user's document is
    // being edited there.
    std::map<std::string, double> out;
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) return out;
    db::KeepArea keep(t, db::KeepArea::kRecord);
    for (t->go_top(); !t->eof(); t->skip()) {
        const std::string odn = db::field_text(*t, "zamodn");
        if (t->table().deleted() || alltrim(odn).empty()) continue;
        out[odn] += db::field_num(*t, "wartosc_p") + db::field_num(*t, "kw_podatku");
    }
    return out;
}

}  // namespace

// True means that the document may be issued. The debt, the unfulfilled orders and the new amount
// are added up and compared with the customer's limit; overdue payments can stop the document as
// well. zadluzenie, zezw_klienta and zam_niezr carry results back to the caller, and a nSeryjny of
// 2 marks the serial run.
bool ok_zadluzenie(const std::string& kontrahent, const Value& nowa_kwota_v, Value& zadluzenie,
                   Value& zezw_klienta, Value& zam_niezr, const Value& nSeryjny) {
    const bool serial = nSeryjny.as_num(0) == 2;
    const double nowa_kwota = nowa_kwota_v.as_num(0);
    // Made numeric before the first return, so the caller can read a number even when no debt is
    // computed.
    if (!zadluzenie.is_num()) zadluzenie = Value(0.0, 15, 2);
    const double sp_dlug = memvar::num("sp_dlug", 1);
    if (sp_dlug <= 1 || zezw_klienta.as_log(false)) return true;
    if (!memvar::log("_wrk_rozrach")) return true;
    Value saved;
    RestoreOnExit restore{saved};
    db::WorkArea* k = find_customer(saved, kontrahent);
    if (!k)
        return debt_failure("Nie znal`eziono kontrahenta w bazie KONTRAHE.dbf!",
                            "Wykonaj porza`dkowanie bazy.", "Nie znaleziono kontrahenta", serial,
                            zezw_klienta);
    const double limit = db::field_num(*k, "limit_z");
    // A zero limit switches the check off unless sp_limit is on; then any positive sum reaches the
    // limit.
    if (limit == 0 && !memvar::log("sp_limit")) return true;
    if (!db::_test_open("ROZRACH"))
        return debt_failure("Nieotwarta baza ROZRACH.dbf.",
                            "Obliczenie zadl`ux`enia kontrahenta niemox`liwe!",
                            "Nieotwarta baza ROZRRACH", serial, zezw_klienta);
    double dlug = 0;
    bool po_terminie = false;
    if (!suite::customers::obl_zadluzenie(kontrahent, dlug, &po_terminie))
        return debt_failure("Obliczenie zadl`ux`enia kontrahenta", "nie zostal`o wykonane!",
                            "Nie obliczone zadl`ux`enie", serial, zezw_klienta);
    // Handed back before the comparison, so the caller gets the debt whether the document is
    // allowed or refused.
    zadluzenie = Value(dlug, 15, 2);
    // With sp_dlug_za off the value passed in by the caller is left alone and still counts in the
    // sum; one that is not a number counts as zero.
    if (memvar::log("sp_dlug_za"))
        zam_niezr =
            Value(orders::all_wart_zam(kontrahent, Value(false), delivered_from_orders()), 15, 2);
    const double zam = zam_niezr.as_num(0);
    // Rounding to two decimals makes the comparison with the limit exact. With a limit of 1000, a
    // debt of 700, orders of 200 and a document of 100 the sum is 1000: the limit is reached, but
    // the user is asked even when sp_dlug is above 2. A document of 100.01 gives 1000.01, which is
    // refused unless sp_dlug is 2.
    const double s = e_round(dlug + zam + nowa_kwota, 2);
    const bool limit_reached = s > 0 && s >= limit;
    const bool overdue = memvar::log("sp_plat") && po_terminie;
    if (!limit_reached && !overdue) return true;
    const bool ask = sp_dlug == 2 || s == limit;

    std::vector<std::string> lines;
    if (overdue) {
        lines.push_back("Przekroczony termin pl`atnos`ci jednego");
        lines.push_back("lub wie`cej dokumento`w!");
    }
    if (limit_reached) {
        if (overdue) lines.push_back(separator());
        if (!ask) {
            lines.push_back("Przekroczenie limitu zadl`ux`enia");
            lines.push_back("");
        }
        lines.push_back(amount_line("Limit:                  ", limit));
        lines.push_back(amount_line(text::_p("Wartos`c` zadl`ux`enia:     "), dlug));
        if (zam > 0) lines.push_back(amount_line(text::_p("Wart. niezreal. zamo`w.: "), zam));
        if (nowa_kwota > 0)
            lines.push_back(amount_line(text::_p("Wartos`c` dokumentu:      "), nowa_kwota));
        lines.push_back(separator());
        lines.push_back(amount_line("Przekroczenie:          ", e_round(s - limit, 2)));
    }
    const bool senior = suite::pikuprawn() > 2;
    if (ask) {
        if (serial) {
            log_serial("Kontrola zadl`ux`enia", "Przekroczony limit zadl`ux`enia");
            return false;
        }
        const std::string question = "Czy chcesz wystawic` dokument dla tego kontrahenta?";
        bool yes = false;
        if (senior) {
            // Users with rights above 2 can look at the customer's documents, after which the same
            // question returns. Only the first answer is a yes; any result other than 1 and 3 ends
            // the loop as a no.
            for (;;) {
                const int b = tk::_alert(
                    Value(question), Value::array({Value("Tak"), Value("Nie"), Value("Dokumenty")}),
                    2, {}, lines_value(lines));
                if (b != 3) {
                    yes = b == 1;
                    break;
                }
                documents::doki_zadl(kontrahent);
            }
        } else {
            yes = tk::decyzja(false, Value(question), 0, 0, lines_value(lines));
        }
        // Stored so that the early test of zezw_klienta lets the next call through without asking
        // again.
        if (yes) zezw_klienta = Value(true);
        return yes;
    }
    if (serial) {
        log_serial("Kontrola zadl`ux`enia", "Przekroczone zadl`ux`enie");
        return false;
    }
    if (senior) {
        // There is no way to consent here: the second choice shows the documents and comes back to
        // the message, and any other one ends in a refusal.
        while (tk::_alert(Value("Dokument nie mox`e byc` wystawiony!"),
                          Value::array({Value("Kontynuuj"), Value("Dokumenty")}), 1, {},
                          lines_value(lines)) == 2)
            documents::doki_zadl(kontrahent);
        return false;
    }
    lines.push_back("");
    lines.push_back("Dokument nie mox`e byc` wystawiony!");
    tk::kom3(lines_value(lines), 0, 0, 5);
    return false;
}

}  // namespace sales

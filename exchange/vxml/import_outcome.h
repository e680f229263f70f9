// The outcome text of one imported document, as the run report keeps it in the document's field,
// and the field's first form, written by the document's save inside its journal unit.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace exchange {

// FIMP_OPIS(lOk, cOpis, nPrzebieg): "Zaimportowany, przebieg: " + run number in 3 + "|" + date
// + " " + time + "|" + cOpis when the document was written, else "Niezaimportowany|" + cOpis +
// "|" (a text already refused is kept as it is: a reason is wrapped once). Without a run number
// the current import run's (FIMP_PRZEB) is taken.
std::string fimp_opis(bool lOk, const std::string& cOpis,
                      std::optional<double> nPrzebieg = std::nullopt);
std::string fimp_opis(bool lOk, const std::string& cOpis, const platform::Value& nPrzebieg);

// Whether an outcome text says the document was not written.
bool refused_outcome(const std::string& opis);

// Under the host profile ("KWARTEL"), a refusal of the posting also written to the import's
// error log with its code (1018 kind, 1019 kind missing in the work copy, 1020 numbering).
void host_error_log(int code, const std::string& text);

// The description of the document a save wrote, as its outcome names it: its kind, number text
// and date (_dokument, text_dowodu, _data_dok).
std::string saved_document_text();

// The report field of the document being saved. The loop installs a writer for the scope of one
// document; the save calls write_pending_report just before its journal's commit mark, with the
// document's reference and description known, so the field is on disk before the document can
// be: a kill before the mark leaves the field naming a reference no header has (the journal is
// discarded), a kill after it a field whose header the recovery completes. A later run reads the
// field's form by the header's presence (pending_reference).
using PendingReportWriter =
    std::function<bool(const std::string& odnosnik, const std::string& opis)>;
class PendingReportScope {
  public:
    explicit PendingReportScope(PendingReportWriter writer);
    ~PendingReportScope();
    PendingReportScope(const PendingReportScope&) = delete;
    PendingReportScope& operator=(const PendingReportScope&) = delete;

  private:
    PendingReportWriter previous_;
};
// True when no writer is installed or the field was written; false: the save must give up.
bool write_pending_report();

// The field's first form: "Niepotwierdzony, odnosnik: " + reference + "|" + date + " " + time +
// "|" + description.
std::string pending_outcome(const std::string& odnosnik, const std::string& opis);
// The reference of a field in its first form; nullopt for any other text.
std::optional<std::string> pending_reference(const std::string& opis);
// A first-form field as the imported outcome of run nPrzebieg ("Zaimportowany, przebieg: " ...
// with the field's date, time and description).
std::string confirmed_outcome(const std::string& pending, double nPrzebieg);

// The records the posting of one imported document adds to the shared tables before the
// document itself is written: its parties (KONTRAHE), goods cards and purchase-price lots
// (STAN_MAG). A document that is not imported takes them back, so that nothing of it stays; a
// record is taken back only while nothing holds it (a card or lot with no quantity on hand,
// taken off or reserved) and only when the document's save did not reach its commit (after it,
// the journal decides whether the document is there, and it needs its cards). The posting
// opens one scope per document; the routines that add such records note them.
class AddedForDocument {
  public:
    AddedForDocument();
    ~AddedForDocument();
    AddedForDocument(const AddedForDocument&) = delete;
    AddedForDocument& operator=(const AddedForDocument&) = delete;
    // The noted records taken back (deleted), the last added first.
    void take_back();

  private:
    friend void note_added(std::string_view alias, uint32_t recno);
    friend bool write_pending_report();
    AddedForDocument* previous_;
    std::vector<std::pair<std::string, uint32_t>> added_;
    bool committed_ = false;
};
// The record recno of the table open under the alias was added for the current document.
void note_added(std::string_view alias, uint32_t recno);

}  // namespace exchange

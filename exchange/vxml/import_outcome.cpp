// FIMP_OPIS: the outcome text of an imported document. A refusal's reason is wrapped once: a
// text already in the refused form (a check of the posting made it) is kept as it is, so the
// report never shows "Niezaimportowany|Niezaimportowany|...".
#include "exchange/vxml/import_outcome.h"

#include <algorithm>
#include <vector>


#include "exchange/vxml/import_report.h"
#include "exchange/vxml/import_warehouse_state.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/suite/vxml_conversion.h"

namespace exchange {

namespace {
constexpr std::string_view kRefused = "Niezaimportowany|";
constexpr std::string_view kPending = "Niepotwierdzony, odnosnik: ";

PendingReportWriter& pending_writer() {
    static PendingReportWriter w;
    return w;
}

std::string now_text() {
    return platform::dtoc(platform::today()) + " " + platform::time_hhmmss();
}
}  // namespace

std::string fimp_opis(bool lOk, const std::string& cOpis, std::optional<double> nPrzebieg) {
    if (!lOk) {
        if (refused_outcome(cOpis)) return cOpis;
        return std::string(kRefused) + cOpis + "|";
    }
    const double run = nPrzebieg ? *nPrzebieg : fimp_przeb();
    return "Zaimportowany, przebieg: " + platform::str(run, 3) + "|" + now_text() + "|" + cOpis;
}

std::string fimp_opis(bool lOk, const std::string& cOpis, const platform::Value& nPrzebieg) {
    return fimp_opis(lOk, cOpis,
                     nPrzebieg.is_num() ? std::optional<double>(nPrzebieg.num()) : std::nullopt);
}

bool refused_outcome(const std::string& opis) {
    return opis.compare(0, kRefused.size(), kRefused) == 0;
}

void host_error_log(int code, const std::string& text) {
    if (host_profile()) platform::suite::eh_zap_err(code, text);
}

std::string saved_document_text() {
    using namespace import_detail;
    return T("_dokument") + " " + T("text_dowodu") + " " + platform::dtoc(D("_data_dok"));
}

PendingReportScope::PendingReportScope(PendingReportWriter writer)
    : previous_(std::move(pending_writer())) {
    pending_writer() = std::move(writer);
}

PendingReportScope::~PendingReportScope() {
    pending_writer() = std::move(previous_);
}

namespace {
AddedForDocument*& current_added() {
    static AddedForDocument* current = nullptr;
    return current;
}
}  // namespace

bool write_pending_report() {
    // The save goes on to its commit: what was added for the document is the document's.
    if (AddedForDocument* a = current_added()) a->committed_ = true;
    const PendingReportWriter& w = pending_writer();
    if (!w) return true;
    return w(import_detail::T("_odnosnik"), saved_document_text());
}

AddedForDocument::AddedForDocument() : previous_(current_added()) {
    current_added() = this;
}

AddedForDocument::~AddedForDocument() {
    current_added() = previous_;
}

void note_added(std::string_view alias, uint32_t recno) {
    if (AddedForDocument* a = current_added()) a->added_.emplace_back(std::string(alias), recno);
}

void AddedForDocument::take_back() {
    if (committed_) return;
    namespace db = platform::db;
    // Each table a record was taken back in, forced with its index once the records are: a
    // loss of power after the run finds them taken back, as the report says.
    std::vector<db::WorkArea*> touched;
    for (auto it = added_.rbegin(); it != added_.rend(); ++it) {
        db::WorkArea* w = db::areas().find(it->first);
        if (!w || it->second == 0 || it->second > w->table().record_count()) continue;
        db::KeepArea keep(w, db::KeepArea::kAll);
        db::AreaGuard g(w->number());
        w->go_to(it->second);
        if (w->table().deleted() || !w->table().lock_record(it->second)) continue;
        const bool held =
            w->table().field_index("zdjety") >= 0 &&
            (db::field_num(*w, "ilosc") != 0 || db::field_num(*w, "zdjety") != 0 ||
             (w->table().field_index("rezerwacja") >= 0 && db::field_num(*w, "rezerwacja") != 0));
        if (!held) {
            w->table().set_deleted(true);
            w->table().flush_record();
            if (std::find(touched.begin(), touched.end(), w) == touched.end()) touched.push_back(w);
        }
        w->table().unlock_record(it->second);
    }
    added_.clear();
    for (db::WorkArea* w : touched) w->table().flush(true);
}

std::string pending_outcome(const std::string& odnosnik, const std::string& opis) {
    return std::string(kPending) + odnosnik + "|" + now_text() + "|" + opis;
}

std::optional<std::string> pending_reference(const std::string& opis) {
    if (opis.compare(0, kPending.size(), kPending) != 0) return std::nullopt;
    const size_t end = opis.find('|', kPending.size());
    // The reference as the header's field holds it, its blanks included.
    const std::string ref = opis.substr(
        kPending.size(), end == std::string::npos ? std::string::npos : end - kPending.size());
    if (platform::alltrim(ref).empty()) return std::nullopt;
    return ref;
}

std::string confirmed_outcome(const std::string& pending, double nPrzebieg) {
    const size_t p = pending.find('|');
    return "Zaimportowany, przebieg: " + platform::str(nPrzebieg, 3) +
           (p == std::string::npos ? std::string("|") : pending.substr(p));
}

}  // namespace exchange

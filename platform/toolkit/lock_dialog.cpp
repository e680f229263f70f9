/*
 * Asks the operator whether to keep trying for a busy lock, and words the notices about records
 * and documents in use at another station. lock_busy_dialog is reached as the lock policy's
 * on_busy, which install_lock_dialog sets during static initialisation, and its answer comes from
 * decyzja. The notices go through kom3, so inside a MessagesAfterLocks span they are kept until
 * the span ends.
 */
#include "platform/toolkit/lock_dialog.h"

#include <string>

#include "platform/core/strings.h"
#include "platform/term/backend.h"
#include "platform/toolkit/messages.h"

namespace platform::tk {

bool operator_present() {
    term::Backend& b = term::backend();
    if (!b.is_virtual()) return true;
    auto* v = dynamic_cast<term::VirtualBackend*>(&b);
    return v && v->pending() > 0;
}

bool lock_busy_dialog(const db::BusyLock& what) {
    using Kind = db::BusyLock::Kind;
    // Returning false without a window means no further retry, so an unattended run cannot hang on
    // a question.
    if (what.kind == Kind::Semaphore || !operator_present()) return false;
    Array lines;
    std::string question;
    if (what.kind == Kind::Record || what.kind == Kind::SemaphoreElsewhere) {
        lines.push_back(
            Value("Rekord nr " + std::to_string(what.record) + " bazy \"" + what.table + "\""));
        lines.push_back(Value(what.kind == Kind::Record
                                  ? "jest zablokowany przez inne stanowisko."
                                  : "jest w tej chwili ux`ywany przez inne stanowisko."));
        question = "Czy powto`rzyc` operacje` blokowania rekordu ?";
    } else {
        lines.push_back(Value("Baza \"" + what.table + "\" jest zablokowana"));
        lines.push_back(Value("przez inne stanowisko."));
        question = "Czy powto`rzyc` operacje` blokowania bazy ?";
    }
    // Enter retries at once because Tak is preselected; Esc counts as Nie.
    return decyzja(true, Value(question), 0, 0, Value::array(std::move(lines)));
}

void record_in_use_elsewhere(std::string_view table, uint32_t record) {
    kom3(Value::array(
             {Value("Rekord nr " + std::to_string(record) + " bazy \"" + std::string(table) + "\""),
              Value("jest edytowany na innym stanowisku."),
              Value("Spro`buj ponownie, gdy tamto stanowisko go zwolni.")}),
         0, 0, 0);
}

void edited_elsewhere(std::string_view what, std::string_view is_edited, std::string_view it) {
    // The 3 is a minimum in seconds, which kom3 stretches for longer texts;
    // record_in_use_elsewhere passes 0 and waits for a key.
    kom3(Value::array({Value(std::string(what)), Value(std::string(is_edited)),
                       Value("Spro`buj ponownie, gdy tamto stanowisko " + std::string(it) +
                             " zwolni.")}),
         0, 0, 3);
}

void document_edited_elsewhere(std::string_view kind, std::string_view number) {
    edited_elsewhere("Dokument " + alltrim(std::string(kind)) + " " + alltrim(std::string(number)),
                     "jest w tej chwili edytowany na innym stanowisku.");
}

void save_not_locked(std::string_view table) {
    kom3(Value::array({Value("Dokument nie zostal` zapisany: baza \"" + std::string(table) + "\""),
                       Value("jest zablokowana lub ux`ywana przez inne stanowisko."),
                       Value("Spro`buj zapisac` go ponownie za chwile`.")}),
         0, 0, 3);
}

void install_lock_dialog() {
    // Starts from the policy in force, so that replacing on_busy leaves its other settings as they
    // were.
    db::LockPolicy p = db::lock_policy();
    p.on_busy = lock_busy_dialog;
    db::set_lock_policy(std::move(p));
}

namespace {
// The variable exists only to run the call during static initialisation.
[[maybe_unused]] const bool g_installed = (install_lock_dialog(), true);
}  // namespace

}  // namespace platform::tk

// The frame the fixture programs of the end-to-end scripts share: they change a fresh data folder
// through the program's own layers, so every index tag is kept up to date.
#pragma once

#include <cstdio>
#include <exception>

#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/folders.h"
#include "platform/suite/startup.h"
#include "platform/term/backend.h"

namespace zel_e2e {

// Runs `work` on the virtual terminal with the configuration folder argv[1] and the enterprise
// argv[2] and branch argv[3] made current, the tables closed after it; 1 when the enterprise and
// branch could not be set or `work` threw (its message said under the program's `name`).
template <class Work>
int run_fixture(const char* name, char** argv, Work work) {
    using namespace platform;
    try {
        term::install_virtual();
        suite::_kat_ini(argv[1]);
        if (!suite::set_enterprise_and_branch(argv[2], argv[3])) return 1;
        const int rc = work();
        db::areas().close_all();
        return rc;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
}

// The document kinds (DOKUMENT) opened shared, selected and in kind order; null when they could
// not be opened.
inline platform::db::WorkArea* open_document_kinds() {
    using namespace platform;
    if (!db::_open_set("DOKUMENT", "S")) return nullptr;
    db::WorkArea& w = *db::areas().find("dokument");
    db::areas().select_area(w.number());
    w.set_order(1);
    return &w;
}

}  // namespace zel_e2e

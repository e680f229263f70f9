// The bodies of the posting services not built yet (declared in posting/posting.h).
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/not_built.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/messages.h"
#include "posting/posting.h"

using namespace platform;

namespace posting {

void przesyl_niezbudowany(int) {
    tk::kom3(Value::array({Value("Zbiorczy przesyl` dokumento`w z zestawienia (\"Wszystkie\")"),
                           Value("nie jest jeszcze doste`pny w tej wersji programu."),
                           Value("Dokumenty moz`na przesl`ac` pojedynczo.")}),
             0, 0, 3);
}

}  // namespace posting

// Totals lines of the item table: the ten running totals (values, VAT and gross, at home and in
// the document's currency) placed, in bold, exactly under the columns they sum, one line for the
// total columns of item line 1 and one for those of item line 2. They close the table and are
// carried at the foot and head of every page it spans.
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "print/table/table.h"
#include "print/table/table_state.h"

using namespace platform;

namespace print {

using namespace table_detail;

std::array<std::string, 2> zrob_razem(const std::array<int, 10>& positions,
                                      const std::array<bool, 10>& lines,
                                      const std::array<double, 10>& totals) {
    const TableState* s = current();
    if (!s) return {};
    const std::string picture = value_picture(*s);
    const std::string frame =
        !s->czy_otocz ? " " : frame_char(s->ramki == 3 ? "zn_p0" : "zn_pocz0");
    const int width = static_cast<int>(memvar::num("ile_znakow", 0));
    std::array<std::string, 2> out;
    for (auto& l : out) l = frame + space(std::max(0, width - 2));
    for (size_t k = 0; k < positions.size(); ++k) {
        if (positions[k] == 0) continue;
        const std::string cell = sprawdz(e_transfor(totals[k], picture), kTotalColumns[k]);
        if (cell.empty()) continue;
        std::string& l = out[lines[k] ? 1 : 0];
        const size_t at = static_cast<size_t>(positions[k]);
        if (l.size() < at + cell.size()) l.resize(at + cell.size(), ' ');
        l.replace(at, cell.size(), cell);
    }
    const std::string on = memvar::text("dev_b_on"), off = memvar::text("dev_b_off");
    for (auto& l : out) l = l.substr(0, 1) + on + l.substr(1) + off + frame;
    return out;
}

}  // namespace print

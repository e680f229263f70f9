// The fiscal-name settings of Posnet registers (kind "  2  7") kept in FISK_URZ: the allowed
// characters (1 the ECR/Bingo set, 2 all), the character written for ':' (rodz_wybie), and the
// PLU and name limits. Every Posnet register of a branch carries the same character settings;
// the limits go to the registers of the related models. PUT_PL_POS runs inside the caller's
// file lock of FISK_URZ; both record routines leave the caller's order and record as found.
#include <string>

#include "fiscal/config/config.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace fiscal {
namespace {

// Both record routines select this order before they seek. Their keys begin with the branch key
// and the kind; get_pl_pos adds the model code.
constexpr int kOrderKindModel = 5;
// The spaces belong to the value, as it is compared whole with kodslo and joined into the seek
// keys.
const char* const kPosnet = "  2  7";
const char* const kAlwaysLimits = "neo;neoej;neoxl;binhs;binhe;binxl;mobhs;revox";

// A closed table raises an error here, so callers can use the reference without a test.
db::WorkArea& fisk_urz() {
    db::WorkArea* w = db::areas().find("fisk_urz");
    if (!w) throw RuntimeError("GET_PL_POS", "FISK_URZ is not open");
    return *w;
}

// The end of file is tested first, so no field is read when there is no record. A false result
// ends the walk in put_pl_pos.
bool posnet_of_branch(db::WorkArea& w) {
    return !w.eof() && db::field_text(w, "kodslo") == kPosnet &&
           db::field_text(w, "zaklad") == suite::zaklad() &&
           db::field_text(w, "przeds") == suite::przeds();
}

}  // namespace

// Built on the first call and then shared. The colon is not in the set, which is why a register
// limited to it needs another character in its place.
const std::string& ecr_bingo_chars() {
    static const std::string set = std::string(" \"%()*,-./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'") +
                                   "abcdefghijklmnopqrstuvwxyz" +
                                   "\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD" +
                                   "\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE";
    return set;
}

bool get_pl_pos(double& nZnaki, std::string& cdwukropek, double& nPLU, std::string_view cEprom) {
    db::WorkArea& w = fisk_urz();
    // Must stand before set_order, so that it is the caller's order that gets kept.
    db::KeepArea keep(&w, db::KeepArea::kOrder | db::KeepArea::kRecord);
    w.set_order(kOrderKindModel);
    if (w.seek(Value(suite::branch_key() + kPosnet + alltrim(cEprom)))) {
        nZnaki = db::field_num(w, "ret");
        // A stored value outside 1 to 2, such as 0, is read as 2, all characters.
        if (nZnaki < 1 || nZnaki > 2) nZnaki = 2;
        cdwukropek = db::field_text(w, "rodz_wybie");
    } else {
        nZnaki = 2;
        cdwukropek = ":";
    }
    nPLU = w.eof() ? 0 : db::field_num(w, "maxplu");
    return true;
}

bool put_pl_pos(double nZnaki, const std::string& cdwukropek, double nPLU,
                const std::string& cEprom, double maxnaz, double maxnazop) {
    // For "prfkt" the group is "prfkt" itself; for "neo", which is not in the list, it becomes
    // "bingo|ecr", so the limits also reach the "ecr" registers.
    const std::string group =
        std::string("prfkt|ecr_1").find(cEprom) != std::string::npos ? cEprom : "bingo|ecr";
    db::WorkArea& w = fisk_urz();
    db::KeepArea keep(&w, db::KeepArea::kOrder | db::KeepArea::kRecord);
    w.set_order(kOrderKindModel);
    // The key stops before the model, to start at the branch's first Posnet register. The loop
    // tests the record again, so a failed seek writes nothing.
    w.seek(Value(suite::branch_key() + kPosnet));
    // The loop writes none of the fields its seek key is made of, so a record keeps its place and
    // skip goes on to the next one.
    for (; posnet_of_branch(w); w.skip(1)) {
        db::put_field(w, "ret", Value(nZnaki));
        db::put_field(w, "rodz_wybie", Value(cdwukropek));
        const std::string model = alltrim(db::field_text(w, "eprom"));
        if (group.find(model) != std::string::npos ||
            std::string(kAlwaysLimits).find(model) != std::string::npos) {
            db::put_field(w, "maxplu", Value(nPLU));
            db::put_field(w, "maxnazwa", Value(maxnaz));
            db::put_field(w, "maxnazopak", Value(maxnazop));
        }
    }
    return true;
}

// With nZnaki 2 everything passes, even an empty text. Otherwise "-" is accepted and ":" refused,
// with a message only when lCzyKom is set.
bool ok_dwukropek(const std::string& dwukropek, double nZnaki, bool lCzyKom) {
    if (nZnaki == 2) return true;
    if (!dwukropek.empty() && ecr_bingo_chars().find(dwukropek) != std::string::npos) return true;
    if (lCzyKom) tk::kom3(Value("Znak: '" + dwukropek + "' jest niedozwolony!"), 0, 0, 3);
    return false;
}

namespace {

// The first three arguments are overwritten with the results; only the fourth, the model code, is
// read.
const expr::Registrar reg_get_pl_pos("GET_PL_POS", [](expr::Args& a) {
    double znaki = 0, plu = 0;
    std::string dwukropek;
    get_pl_pos(znaki, dwukropek, plu, a[3].as_str());
    a[0] = Value(znaki);
    a[1] = Value(dwukropek);
    a[2] = Value(plu);
    return Value(true);
});
const expr::Registrar reg_put_pl_pos("PUT_PL_POS", [](expr::Args& a) {
    return Value(put_pl_pos(a[0].as_num(), a[1].as_str(), a[2].as_num(), a[3].as_str(),
                            a[4].as_num(), a[5].as_num()));
});
const expr::Registrar reg_ok_dwukropek("OK_DWUKROPEK", [](expr::Args& a) {
    return Value(ok_dwukropek(a[0].as_str(), a[1].as_num(), a[2].as_log(false)));
});

}  // namespace
}  // namespace fiscal

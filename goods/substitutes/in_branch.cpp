/*
 * Holds ZAMIEN to the current branch while a routine works, and builds and reads the 29-character
 * goods key its searches use. The constructor hides deleted records, saves the area and sets the
 * scopes; the destructor undoes this. The key builders read the record the area stands on, and the
 * message helper cuts the same key apart by fixed offsets, so a change of widths concerns both.
 */
#include "goods/substitutes/in_branch.h"

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods::zam {

InBranch::InBranch(int order) : hide_(db::set_deleted(true)) {
    db::zap_obszar(saved_, "ZAMIEN", order);
    w_ = db::areas().find("zamien");
    const Value key(text::_pl(suite::zaklad()));
    top_ = db::cmx_set_scope(*w_, 0, key);
    bottom_ = db::cmx_set_scope(*w_, 1, key);
}

// The scopes go back while the order they were set on is still selected, so a routine that
// switches orders must return to the first one before the end.
InBranch::~InBranch() {
    db::cmx_set_scope(*w_, 0, top_);
    db::cmx_set_scope(*w_, 1, bottom_);
    db::odtw_obszar(saved_);
    db::set_deleted(hide_);
}

std::string key_of(const std::string& code, double cena, double mag) {
    // Code AB, price 12.5 and warehouse 5 give AB with 11 spaces, 12.50 after 8 spaces and 5 after
    // 2 spaces.
    return padr(code, 13) + str(cena, 13, 2) + str(mag, 3, 0);
}

std::string goods_side(db::WorkArea& z) {
    return key_of(db::field_text(z, "material"), db::field_num(z, "cena"),
                  db::field_num(z, "magazyn"));
}

std::string substitute_side(db::WorkArea& z) {
    return key_of(db::field_text(z, "zamiennik"), db::field_num(z, "cen_zam"),
                  db::field_num(z, "mag_zam"));
}

std::string record_line(const char* label, const std::string& key) {
    const char q = '"';
    std::string s = std::string(label) + ": " + q + alltrim(text::_p(key.substr(0, 13))) + q +
                    ", mag: " + q + alltrim(key.substr(26, 3)) + q;
    if (memvar::log("sp_ceny", false))
        s += ", cena: " + std::string(1, q) + alltrim(key.substr(13, 13)) + q;
    return s;
}

void fail_lines(const char* label1, const std::string& key1, const char* label2,
                const std::string& key2, const char* closing) {
    tk::kom3(Value::array({Value(record_line(label1, key1)), Value(record_line(label2, key2)),
                           Value(closing)}),
             0, 0, 5);
}

}  // namespace goods::zam

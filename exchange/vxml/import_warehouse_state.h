// What the steps of an imported warehouse document share: the editor's private variables read
// and written by name (the warehouse editor's readers), the tables by alias.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "warehouse/vars.h"

namespace exchange::import_detail {

using warehouse::vars::D;
using warehouse::vars::L;
using warehouse::vars::N;
using warehouse::vars::set;
using warehouse::vars::T;
using warehouse::vars::V;

// The table open under the alias; a posting without it is a program fault.
platform::db::WorkArea& area(std::string_view alias);
inline void select(platform::db::WorkArea& w) {
    platform::db::areas().select_area(w.number());
}
inline void put(platform::db::WorkArea& w, std::string_view name, const platform::Value& v) {
    platform::db::put_field(w, name, v);
}
// The enterprise and branch that lead every key.
inline std::string branch_key() {
    return T("p_przds") + T("p_zkld");
}
// Whether the branch has the warehouse (ID_MAGAZ sought, its position and order kept).
bool branch_warehouse(double magazyn);
// The refusal of a line whose warehouse the branch does not have.
std::string missing_warehouse(double magazyn);
// The warehouse a line names: the default one (vxml_mag) when it is forced (vxml_wmag), else
// the line's "NrMagazynu", the default when the line has none; false when the tree could not be
// read. Whether the branch has it is the caller's check.
bool read_line_warehouse(double& magazyn, std::string& opisbledu);
// A refusal of the document: okdok false, the reason in its refused form.
void refuse(bool& okdok, std::string& opisbledu, const std::string& reason);
// Whether a line's sale price fits the line's field, in the work table and in POZYCJE; the text
// that refuses the document of the goods whose price does not.
bool sale_price_fits(double cena_sp);
std::string sale_price_refused(const std::string& material);
// Blanks of the width of a field of an open table ("" when the table or field is missing).
std::string blanks_of(std::string_view alias, std::string_view field);

// The caller's work area and its order, selected again when the scope ends.
class EntryArea {
  public:
    EntryArea();
    ~EntryArea();
    EntryArea(const EntryArea&) = delete;
    EntryArea& operator=(const EntryArea&) = delete;

  private:
    int area_, order_;
};

// The reader of the tree back on the children of the document's type element (the level a
// posting starts on), from wherever a refused document left it: up until the node left is the
// type element, then into it again.
void back_to_document_level(const std::string& type);

// The locks of a save in their fixed order: the whole of NAGLOWEK, POZYCJE and STAN_MAG, the
// record of the kind DOKUMENT stands on (and the whole of KNT_OPAK when asked); every lock of
// the station given back when the scope ends, on every way out.
class SaveLocks {
  public:
    SaveLocks() = default;
    ~SaveLocks();
    SaveLocks(const SaveLocks&) = delete;
    SaveLocks& operator=(const SaveLocks&) = delete;
    bool take(bool packaging = false);
    void release();

  private:
    bool held_ = false;
};

}  // namespace exchange::import_detail

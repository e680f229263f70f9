// Helpers shared by the goods-group routines: the tables they need open, the group number
// form, the walk over the memberships of one goods code and the accounting year.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/workarea.h"

namespace goods::groups_detail {

// The open work area of a table the routine needs; a RuntimeError naming the routine and the
// table when it is not open.
platform::db::WorkArea& need(std::string_view routine, std::string_view alias);

// A group number: the whole number right-aligned in 5 characters.
std::string group_number(double n);
// The key prefix of the current enterprise and branch.
std::string branch_prefix();

// Seeks a group of the current branch by number; GRUPY must be in its order 2.
bool seek_group(platform::db::WorkArea& grupy, const std::string& number);

// Calls each() on every membership of the goods code (MATGRUPY in its order 2 on the
// membership), smallest group number first, until it answers false.
void for_each_membership(platform::db::WorkArea& matgrupy, const std::string& code,
                         const std::function<bool()>& each);

// The finance-accounting link: the enterprise keeps full accounts and this module posts to it.
bool accounting_link();
// The year of the working date as 4 characters.
std::string accounting_year();

// Whether the goods code has exactly one goods card in the branch (STAN_MAG in its order 2);
// STAN_MAG is left on that card when it has.
bool single_card(platform::db::WorkArea& stan_mag, const std::string& code);

// The key of the current STAN_MAG goods card in the account tables: code, warehouse and, in the
// register without price history, the purchase price.
std::string card_key(platform::db::WorkArea& stan_mag);

}  // namespace goods::groups_detail

namespace goods::groups_detail {

// The register's maintenance on its current records. add_group: true when a group was saved
// (GRUPY stands on it); declined when the operator said no to adding one.
bool add_group(bool& declined);
void change_group();
void delete_group(bool czy_fk);
// One goods item (or the ones marked in the picker) into the current group; declined when the
// operator gave up.
bool add_goods(bool czy_fk, bool& declined);
void remove_goods(bool czy_fk);

}  // namespace goods::groups_detail

namespace goods::groups_detail {

// A code block of a C++ function without arguments.
platform::Value block(std::function<platform::Value()> fn);

// The frame characters of the generators' run reports (box drawing with p_graf, else plain).
struct Frame {
    std::string h, v, sep, tl, tt, tr, lt, x, rt, bl, bt, br;
};
Frame frame();
// A rule over columns of the widths: left corner, the tee between columns, right corner.
std::string rule(const Frame& f, const std::vector<int>& widths, const std::string& left,
                 const std::string& tee, const std::string& right);
// The run report of a generator: the operator chooses the device, the header lines (first list)
// are printed; each row's line; the footer lines (second list) and the delivery. Without a
// device the run goes on unreported. `title` names the run (the file name proposed).
bool open_report(const platform::Value& header_footer, const std::string& title);
void report_line(const std::string& line);
void close_report(const platform::Value& header_footer);

}  // namespace goods::groups_detail

namespace platform::memvar {
class PrivateScope;
}

namespace goods::groups_detail {

// The privates the standard goods columns read (kod, T_Glob, _vat, _ry_staw, the prices and the
// group name), declared in the generator's scope.
void declare_goods_privates(platform::memvar::PrivateScope& scope);
// The selection generator's arguments for a walk over the goods cards of the branch: the seven
// orders, the screen fields, the scope, the per-card loader, the row label and the message for
// an empty register (the caller adds the title, the columns and its callbacks).
std::vector<platform::Value> goods_gen_args();

}  // namespace goods::groups_detail

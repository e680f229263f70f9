// What the routines of the recipe register share: the tables by alias, the keys of a goods card
// and of a recipe's lines, the exchange marks of a changed product card, and the register's
// work table.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/db/workarea.h"
#include "stock/stock.h"

namespace stock::recipes {

platform::db::WorkArea& table(std::string_view alias);
// STAN_MAG order 4 key of the goods card; SKLADNIK order 1 key of a recipe's lines.
std::string card_key(const std::string& material, double magazyn);
std::string recipe_key(const std::string& skladniki);
// The line SKLADNIK stands on belongs to the recipe of the enterprise and branch.
bool same_recipe(platform::db::WorkArea& skl, const std::string& skladniki);
// imp_status and stat_kwar of the card as every recipe change sets them.
void mark_changed(platform::db::WorkArea& stan_mag);
// The register's work table closed and its files removed.
void drop_baza();
void say(std::initializer_list<std::string> lines, int mode = 3);

}  // namespace stock::recipes

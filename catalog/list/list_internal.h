// The goods list's state for one call of VIEW_MATER, shared by its set-up and loop
// (view_mater.cpp) and its key handlers (list_keys.cpp).
#pragma once

#include <array>
#include <functional>
#include <string>

#include "catalog/catalog.h"
#include "catalog/list/scoped_skip.h"
#include "goods/goods.h"
#include "goods/list/list.h"
#include "platform/core/value.h"
#include "platform/toolkit/tbrowse.h"

namespace platform::db {
class WorkArea;
}

namespace goods::detail {

// The lower windows, in the order the loop closes, opens and refreshes them.
enum Lower { kAccounts, kPackaging, kLinkedGoods, kLinkedPackaging, kBarcodes, kSubstitutes };
constexpr int kLowerCount = 6;

// What a key handler asks of the loop.
enum class Next { Loop, End };

class GoodsList {
  public:
    GoodsList(std::string_view tryb, const ViewMaterArgs& args);
    bool run();

  private:
    // Set-up and exit.
    bool set_up();
    void build_statlines();
    void build_browse();
    void position_on_entry();
    void settle();
    void new_goods_request();
    void leave();

    // The loop.
    void stable_pass();
    void recipe_note();
    void follow_layout();
    void close_windows();
    void open_windows();
    void draw_pane();
    Next window_entry();
    void open_window(int i);
    void refresh_window(int i);
    void close_window(int i);
    std::string goods_key(int i);

    // Keys.
    Next dispatch();
    Next choose();
    Next leave_maintenance();
    Next choose_all();
    void mark();
    Next add();
    void copy();
    void edit();
    void remove();
    void other_warehouse();
    void short_code();
    void analytic_window();
    void zero_analytics();
    void lower_switch(int i);
    void first_of_type(char letter);
    bool pan();
    void linear_search();
    void reservation();
    void minimum_prices();
    void scan_or_search();
    void typed_search(bool ahead);
    ChangeMaterArgs card_args() const;
    void card(const ChangeMaterArgs& c, bool backdrop, bool values,
              const std::function<void(bool)>& outcome);
    void added(bool written);

    bool edycja() const;
    bool lower_wanted() const;
    void refresh_current();
    platform::Value current_key_value();
    void redraw_all();

    std::string tryb_;
    ViewMaterArgs a_;
    platform::db::WorkArea& w_;
    CardScope scope_;
    platform::tk::TBrowsePtr b_;
    platform::Value przeglad_;  // b_ as a value, for the routines that take one
    platform::Value bTabInd_;
    std::array<std::string, 12> aTabPorz_;
    bool czy_set_ = false;
    bool czy_pelu_ = false;
    int key_ = 0;
    std::string szukanie_;
    bool znaleziony_ = true;
    std::string text_cz_kres_;
    bool czy_kod_ = false;
    std::string stat_tab_, stat_tab_kont_, stat_tab_opak_, stat_tab_pow_;
    std::array<bool, kLowerCount> wish_{}, shown_{};
    bool innydol_ = false;
    bool old_d_okno_ = false;
    std::string oknodolne_;
    platform::Value przeglad2_;
    int dodkoddod_ = 0;
    std::string cZamiennik_;
    bool ooojest_ = false;
    platform::Value aNewTowar_;
    int rows_ = 25, cols_ = 80;
    // Entry state.
    int obs_ = 0;
    int kursor_ = 0;
    platform::Value kolor_;
    int old_kind_ = 1;
    std::string old_panstwo_;
    std::string ekr_;
    platform::Value a_statline_;
    int ind_open_ = 0;
    bool o_flt_plus_ = false;
};

// The module statics of the list kept for the whole run.
int& indeks_();
bool& duze_okno();

}  // namespace goods::detail

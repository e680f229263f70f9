// The goods list on the virtual console: the stock tests' data folder (enterprise 0001, branch
// "1", warehouses 1 and 2) with the settings the list reads, and helpers that run the list
// under a key script and look at the screen while it waits.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "goods/goods.h"
#include "platform/core/strings.h"
#include "platform/term/keys.h"
#include "tests/stock/stock_fixture.h"

namespace goods_list_testing {

using platform::Value;

class GoodsListTest : public stock_testing::StockTest {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        goods::forget_list_state();
        set("sp_kolory", Value(1));
        set("p_unik_plu", Value(true));
        set("sp_pict", Value(std::string(13, 'X')));
        set("sp_pkwiu", Value(true));
        set("sp_stv2", Value(false));
        set("sp_kod128", Value(false));
        set("sp_cz_kres", Value(0));
        set("sp_szuk_ko", Value(1));
        set("czy_pelu", Value(false));
    }

    // Runs the list under the keys; `look` actions run where the script has them.
    bool run(std::string_view tryb,
             std::vector<std::function<void(platform::term::VirtualBackend&)>> script,
             const goods::ViewMaterArgs& args = {}) {
        for (auto& step : script) step(keys());
        return goods::view_mater(tryb, args);
    }
    static std::function<void(platform::term::VirtualBackend&)> k(int code) {
        return [code](platform::term::VirtualBackend& v) { v.key(code); };
    }
    static std::function<void(platform::term::VirtualBackend&)> type(std::string text) {
        return [text](platform::term::VirtualBackend& v) { v.type(text); };
    }
    static std::function<void(platform::term::VirtualBackend&)> look(std::function<void()> fn) {
        return [fn](platform::term::VirtualBackend& v) { v.action(fn); };
    }
    // The goods the picker gives after the keys `pan` (to an order's column) and a typed
    // search text; "<none>" when it gives none.
    std::string found_by(const std::vector<int>& pan, const std::string& typed) {
        std::vector<std::function<void(platform::term::VirtualBackend&)>> script;
        for (int key : pan) script.push_back(k(key));
        script.push_back(type(typed));
        script.push_back(k(platform::term::K_ENTER));
        return run("wybor", script) ? here() : "<none>";
    }
    // The goods code of the record STAN_MAG stands on.
    std::string here() {
        platform::db::WorkArea& w = area("stan_mag");
        if (w.eof()) return "<eof>";
        return platform::rtrim(w.get(w.field_index("material")).as_str());
    }
    static bool has(const std::string& s, const std::string& part) {
        return s.find(part) != std::string::npos;
    }
    // The list's data rows as shown (screen rows 5 to 9).
    std::vector<std::string> shown_rows() {
        std::vector<std::string> out;
        auto lines = platform::term::screen_lines();
        for (int r = 5; r <= 9; ++r) {
            const std::string& line = lines[static_cast<size_t>(r)];
            out.push_back(platform::rtrim(line));
        }
        return out;
    }
};

}  // namespace goods_list_testing

// The customer's price of a goods card from price lists is asked for every line of every sales
// document: one look-up must cost a few seeks per list of the customer, not a walk of the
// lists. The large data folder with 50 price lists of 10 000 goods entries each (every goods
// item stands in about five lists), 20 group entries per list, every goods item in one of 100
// groups, and 2 000 customers with 3 lists each; one customer has all 50 lists.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "bench/support/bench_support.h"
#include "goods/pricelists/pricelists.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/demo.h"
#include "platform/suite/folders.h"
#include "platform/suite/startup.h"
#include "platform/term/backend.h"
#include "platform/text/polish.h"

namespace {

using namespace platform;
namespace pl = goods::pricelists;

constexpr int kLists = 50;
constexpr int kEntries = 10000;
constexpr int kGoods = 110000;
constexpr int kCustomers = 2000;

std::string code(const char* prefix, int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%s%06d", prefix, n);
    return b;
}

struct Folder {
    std::string dir;
    Folder() {
        dir = zel_bench::scratch_folder();
        term::install_virtual(25, 80);
        suite::_kat_ini(dir);
        suite::DemoSize size = suite::large_size();
        size.documents = 0;  // the documents play no part here
        suite::build_demo(size);
        db::areas().close_all();
        if (!suite::set_enterprise_and_branch("0001", "1")) std::abort();
        fill();
        if (!db::_open_set("CENNIK|CEN_TOW|CENKONTR|GRUPY|MATGRUPY", "SSSSS")) std::abort();
        memvar::declare_public("sp_csp_cen") = Value(3);
        memvar::declare_public("sp_ceny") = Value(true);
        db::set_deleted(true);
    }
    ~Folder() { db::areas().close_all(); }
    static void append(const char* alias, std::initializer_list<std::pair<const char*, Value>> f) {
        db::WorkArea& w = *db::areas().find(alias);
        w.append_blank();
        for (const auto& [name, v] : f) db::put_field(w, name, v);
    }
    void fill() {
        if (!db::_open_set("CENNIK|CEN_TOW|CENKONTR|GRUPY|MATGRUPY", "EEEEE")) std::abort();
        const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
        for (int g = 1; g <= 100; ++g)
            append("grupy", {{"przeds", Value(przeds)},
                             {"zaklad", Value(zaklad)},
                             {"grupa", Value(padl(std::to_string(g), 5))},
                             {"nazwa", Value(code("GRUPA ", g))}});
        for (int t = 0; t < kGoods; ++t)
            append("matgrupy", {{"przeds", Value(przeds)},
                                {"zaklad", Value(zaklad)},
                                {"grupa", Value(padl(std::to_string(1 + t % 100), 5))},
                                {"material", Value(code("T", t))}});
        for (int l = 0; l < kLists; ++l) {
            const std::string nr = pl::list_number(l);
            append("cennik", {{"zaklad", Value(zaklad)},
                              {"cennik", Value(nr)},
                              {"nazwa", Value(code("CENNIK ", l))}});
            for (int i = 0; i < kEntries; ++i)
                append("cen_tow", {{"zaklad", Value(zaklad)},
                                   {"cennik", Value(nr)},
                                   {"czy_grupa", Value(" ")},
                                   {"material", Value(code("T", l * 2000 + i))},
                                   {"magazyn", Value(1, 3, 0)},
                                   {"cena", Value(10.0, 13, 2)},
                                   {"cena_sp", Value(12.0 + l, 13, 2)},
                                   {"czy_brut", Value(false)}});
            for (int g = 0; g < 20; ++g)
                append("cen_tow", {{"zaklad", Value(zaklad)},
                                   {"cennik", Value(nr)},
                                   {"czy_grupa", Value("G")},
                                   {"grupa", Value(padl(std::to_string(1 + (l * 7 + g) % 100), 5))},
                                   {"material", Value(code("GRUPA ", g))},
                                   {"cena_sp", Value(30.0, 13, 2)},
                                   {"czy_brut", Value(true)}});
        }
        for (int k = 0; k < kCustomers; ++k)
            for (int j = 0; j < 3; ++j)
                append("cenkontr", {{"zaklad", Value(zaklad)},
                                    {"cennik", Value(pl::list_number((k * 3 + j * 17) % kLists))},
                                    {"kontrahent", Value(code("", k))}});
        for (int l = 0; l < kLists; ++l)
            append("cenkontr", {{"zaklad", Value(zaklad)},
                                {"cennik", Value(pl::list_number(l))},
                                {"kontrahent", Value("WSZYST")}});
        db::areas().close_all();
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

// A customer with three lists, a goods card standing in some lists and in a group.
void BM_CustomerPrice(benchmark::State& state) {
    folder();
    std::mt19937 rng(7);
    double sum = 0;
    for (auto _ : state) {
        const int k = static_cast<int>(rng() % kCustomers);
        const int t = static_cast<int>(rng() % (kLists * 2000 + kEntries));
        bool gross = false;
        sum += pl::c_sp_z_cen(code("", k), 1, code("T", t), 10, gross);
    }
    benchmark::DoNotOptimize(sum);
    state.SetLabel("customer with 3 lists");
}
BENCHMARK(BM_CustomerPrice);

// The worst case: the customer has all 50 lists and the goods item stands in none of them
// directly, so every list is read.
void BM_CustomerPriceAllLists(benchmark::State& state) {
    folder();
    std::mt19937 rng(11);
    double sum = 0;
    for (auto _ : state) {
        bool gross = false;
        sum += pl::c_sp_z_cen("WSZYST", 1, code("X", static_cast<int>(rng() % 1000)), 10, gross);
    }
    benchmark::DoNotOptimize(sum);
    state.SetLabel("customer with 50 lists, no price");
}
BENCHMARK(BM_CustomerPriceAllLists);

// The peer: one seek of a list's goods entries in the list's key order, the record read, as the
// look-up makes for each list of the customer.
void BM_OneSeekInOneList(benchmark::State& state) {
    folder();
    db::WorkArea& ct = *db::areas().find("cen_tow");
    ct.set_order(1);
    const std::string zaklad = suite::zaklad();
    std::mt19937 rng(7);
    double sum = 0;
    for (auto _ : state) {
        const std::string list = pl::list_number(static_cast<int>(rng() % kLists));
        if (ct.seek(Value(text::_pl(zaklad + list + " " + str(1, 3, 0)))))
            sum += db::field_num(ct, "cena_sp");
    }
    benchmark::DoNotOptimize(sum);
    state.SetLabel("one seek and record");
}
BENCHMARK(BM_OneSeekInOneList);

}  // namespace

int main(int argc, char** argv) {
    return zel_bench::run_with_peers(
        argc, argv,
        {{"BM_CustomerPrice", "BM_OneSeekInOneList", "customer with 3 lists, in seeks"},
         {"BM_CustomerPriceAllLists", "BM_OneSeekInOneList", "customer with 50 lists, in seeks"}});
}

// The register the save benchmarks run on: 100 goods items with 1 000 purchase-price lots each
// among 20 000 other goods, a sales kind "Fa " and a purchase kind "Pz ", and the editor state
// and 100 lines of a new sales invoice. Used by the sales save's and the warehouse save's
// benchmarks.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "bench/support/demo_station.h"
#include "documents/numbering.h"
#include "platform/core/dates.h"
#include "platform/core/file_io.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/io_counts.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/docdata/docdata.h"
#include "platform/suite/folders.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/suite/work_table.h"
#include "platform/term/backend.h"
#include "sales/driver/driver.h"
#include "tests/support/config_folder.h"
#include "tests/support/temp_dir.h"

namespace save_bench {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace suite = platform::suite;

// The sales editor's state of a new invoice "Fa " of the day to customer 1, its number taken
// as the editor takes it, as the editors leave it before the lines are typed.
inline std::unique_ptr<mv::PrivateScope> new_invoice_state(platform::Date day) {
    auto scope = std::make_unique<mv::PrivateScope>();
    sales::declare_state(*scope, 1);
    scope->declare("_faktura", Value(1));
    scope->declare("nSeryjny", Value(2));
    scope->declare("ujemna_sprz", Value(1));
    for (auto [n, v] : {std::pair<const char*, Value>{"czy_fakt", Value(true)},
                        {"czy_edycja", Value(false)},
                        {"czy_parag", Value(false)},
                        {"czy_kasa", Value(false)},
                        {"czy_opak", Value(false)},
                        {"_typ", Value("rozchod")},
                        {"_kol", Value(7)},
                        {"__uwagi", Value(std::string(25, ' '))}})
        mv::assign(n, v);
    sales::new_header();
    mv::assign("_dokument", Value("Fa "));
    mv::assign("_data_dok", Value(day));
    mv::assign("_kontrahent", Value("     1"));
    const double n = documents::_numer_d("Fa ", Value(true));
    mv::assign("_nr_dowodu", Value(n));
    mv::assign("text_dowodu", Value(suite::szabl_zloz("", n, "", day)));
    return scope;
}

// The warehouse editor's state of a new purchase receipt "Pz " of the day from supplier 1, its
// number taken as the editor takes it, before the rows are typed.
inline std::unique_ptr<mv::PrivateScope> new_purchase_state(platform::Date day) {
    auto scope = std::make_unique<mv::PrivateScope>();
    const platform::Date none{};
    for (auto [n, v] : std::initializer_list<std::pair<const char*, Value>>{
             {"operacja", Value("4")},
             {"lZamow", Value(false)},
             {"czy_edycja", Value(false)},
             {"czy_opak", Value(false)},
             {"bylo_f10", Value(true)},
             {"_typ", Value("przychod")},
             {"s_doki", Value("")},
             {"_dokument", Value("Pz ")},
             {"_odnosnik", Value(platform::str(0, 6))},
             {"_data_dok", Value(day)},
             {"_kontrahent", Value("     1")},
             {"_skrot", Value("DOSTAWCA")},
             {"_dok_obcy", Value("   ")},
             {"_nr_obcy", Value("")},
             {"_dok_2", Value("   ")},
             {"_nr_d_2", Value(0)},
             {"text_d_2", Value("")},
             {"codndok2", Value("")},
             {"_kontr_old", Value("")},
             {"kol_", Value(0)},
             {"_kw_podatku", Value(0)},
             {"dodaj_p", Value(0)},
             {"s_r_podat", Value(0)},
             {"s_r_netto", Value(0)},
             {"_rodzaj_fa", Value("")},
             {"_bon_proc", Value(0)},
             {"_waluta", Value("PLN")},
             {"kurs_wal", Value(0)},
             {"_id_kurs", Value("")},
             {"_wart_kursu", Value(0)},
             {"__uwagi", Value(std::string(25, ' '))},
             {"_uwagi", Value("")},
             {"_uwagi_fk", Value("")},
             {"_nr_zamow", Value("")},
             {"lNettoSp", Value(true)},
             {"OldNettoSp", Value(true)},
             {"cOdnLustrz", Value("")},
             {"_czas", Value("")},
             {"_operator", Value("")},
             {"_stat_dok", Value("")},
             {"_kzp_dokum", Value("")},
             {"_kzp_numer", Value("")},
             {"_kzp_data", Value(none)},
             {"_oz_dow_dok", Value("")},
             {"_oz_sw_mpp", Value("")},
             {"jpk_samo", Value(false)},
             {"_znacz_ksef", Value("")},
             {"_data_wst", Value(day)},
             {"_data_wpl", Value(day)},
             {"_data_obow", Value(none)},
             {"_data_sprz", Value(day)},
             {"_data_zpl", Value(none)},
             {"_data_potw", Value(none)},
             {"_data_kont", Value(none)},
             {"_data_zakl", Value(none)},
             {"_data_dost", Value(none)},
             // The payment's date and form, as the header asks them: without them the posting
             // to the settlements would open its window for them.
             {"_data_plat", Value(platform::Date{day.jd + 14})},
             {"_forma_plat", Value(platform::padr("przelew", 30))},
             // Not paid at its save (the question whether to pay it is not asked).
             {"sp_zaplac", Value(0)}})
        scope->declare(n, v);
    const double n = documents::_numer_d("Pz ", Value(true));
    mv::assign("_nr_dowodu", Value(n));
    mv::assign("text_dowodu", Value(suite::szabl_zloz("", n, "", day)));
    return scope;
}

constexpr int kGoods = 100;
constexpr int kLots = 1000;
constexpr int kOtherGoods = 20000;

inline std::string goods(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "SPR%05d", i);
    return b;
}

// The sales run's settings the benches' saves read, declared public as the run declares them.
inline void declare_sales_settings() {
    for (auto [n, v] : {std::pair<const char*, Value>{"_wer_fifo", Value("36.08b")},
                        {"sp_ceny", Value(false)},
                        {"sp_cena_sp", Value(1)},
                        {"sp_ktora", Value(false)},
                        {"p_vat", Value(true)},
                        {"sp_stawki", Value(1)}})
        mv::declare_public(n) = v;
}

// A line appended to the document's work table `t`, as the editors leave it: `ilosc` of the
// goods item at 10.00, no discount, its net value and its VAT at the rate `vat_symbol`.
inline void add_invoice_line(db::WorkArea& t, const std::string& material, const Value& magazyn,
                             double ilosc, double wartosc, double podatek, const char* vat_symbol) {
    t.append_blank();
    db::put_field(t, "material", Value(material));
    db::put_field(t, "magazyn", magazyn);
    db::put_field(t, "ilosc", Value(ilosc));
    db::put_field(t, "grupa", Value("t"));
    db::put_field(t, "cena_sp", Value(10.0));
    db::put_field(t, "cena_pobon", Value(10.0));
    db::put_field(t, "wartosc_p", Value(wartosc));
    db::put_field(t, "kw_podatku", Value(podatek));
    db::put_field(t, "vat_symbol", Value(vat_symbol));
}

// Every file under the folder forced to disk (the folders too), so that a save measured on a
// register just built forces its own writes and not what the building left for the disk.
inline void force_folder(const std::string& d) {
    std::error_code ec;
    std::vector<std::string> paths{d};
    for (auto it = std::filesystem::recursive_directory_iterator(d, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        paths.push_back(it->path().string());
    for (const std::string& p : paths) {
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fsync(fd);
        ::close(fd);
    }
}

// given_out: lots without stock in front of each of the 100 goods items' lots (the oldest,
// given out by earlier sales); lots: the lots with stock after them.
inline void build(const std::string& d, int given_out = 0, int lots = kLots) {
    zel_test::build_one_branch_folder(d);
    suite::DocKind fa;
    fa.symbol = "Fa ";
    fa.nazwa = "Faktura";
    fa.oper_kier = std::string("-");
    fa.magazyn = std::string("T");
    suite::DocKind pz;
    pz.symbol = "Pz ";
    pz.nazwa = "Przyjecie zewnetrzne";
    pz.oper_kier = "z";
    pz.magazyn = "3";
    suite::add_document_kinds("0001", "1", {fa, pz});
    const std::string folder = platform::fs::map_path(suite::przeds_path("0001"));
    suite::append_to_table(folder, "STAN_MAG", [given_out, lots](db::WorkArea& w) {
        auto rec = [&](const std::string& mat, const char* filt, double cena, double ilosc) {
            suite::append(w);
            suite::put(w, "przeds", Value("0001"));
            suite::put(w, "zaklad", Value("1"));
            suite::put(w, "filt", Value(filt));
            suite::put(w, "material", Value(mat));
            suite::put(w, "magazyn", Value(1));
            suite::put(w, "cena", Value(cena));
            suite::put(w, "ilosc", Value(ilosc));
            suite::put(w, "grupa", Value("t"));
        };
        for (int i = 0; i < kOtherGoods; ++i) rec("INNY" + std::to_string(i), "11", 0, 5);
        for (int g = 0; g < kGoods; ++g) {
            rec(goods(g), "11", 0, 1000.0 * lots);
            for (int l = 0; l < given_out + lots; ++l) {
                rec(goods(g), "0 ", 1 + l * 0.01, l < given_out ? 0 : 1000);
                suite::put(
                    w, "data_fifo",
                    Value(platform::Date{platform::make_date(2020, 1, 1).jd - given_out + l}));
            }
        }
    });
    db::areas().close_all();
    force_folder(d);
}

struct Run {
    zel_test::TempDir dir{"zel-bench-save"};
    zel_test::TempDir work{"zel-bench-save-work"};
    std::optional<suite::StoreForRun> doc_data;
    explicit Run(int given_out = 0, int lots = kLots) {
        platform::term::install_virtual();
        build(dir.path(), given_out, lots);
        zel_bench::start_demo_station(dir.path());
        declare_sales_settings();
        db::_open_set("STAN_MAG|SKLADNIK|POZYCJE|NAGLOWEK|DOKUMENT", "");
        // The tables the sales run holds open for its documents on this station (a bookkept
        // invoice with VAT, no collector): a save finds them open, KNT_OPAK's journal among them.
        if (!db::_open_set("ZAMIEN|ROZRACH|WALUTY|PLATNOSC|SUMY_VAT|VAT|OSS_VAT|VAT_WAL|KSIEGA|"
                           "ZAKLAD_S|KONTRAHE|KNT_OPAK|OSS_ST|OPIS|PRZEDS|ZAKLAD|GRUPY|MATGRUPY",
                           std::string(64, 'S')))
            std::abort();
        // The additional-data store, held open by the sales run for its documents.
        doc_data.emplace();
        // The document's work table, made as the editor makes it.
        suite::make_work_table(*suite::find_schema("TYMCZAS"), work.path() + "/TYMCZAS", "tymczas");
    }
    // The editor state and the lines of a new 100-line invoice, as the editors leave them.
    std::unique_ptr<mv::PrivateScope> prepare() {
        auto scope = save_bench::new_invoice_state(platform::make_date(2024, 3, 15));
        db::WorkArea& t = *db::areas().find("tymczas");
        db::AreaGuard sel(t.number());
        t.table().zap();
        for (int g = 0; g < kGoods; ++g)
            add_invoice_line(t, goods(g), Value(1), 1500.0, 15000.0, 3450.0, "A");
        mv::assign("global_wart", Value(15000.0 * kGoods));
        mv::assign("global_podat", Value(3450.0 * kGoods));
        return scope;
    }
};

}  // namespace save_bench

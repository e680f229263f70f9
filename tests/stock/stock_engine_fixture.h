// The stock engine through the journal: a data folder of the stock tests (enterprise 0001,
// branch "1", warehouses 1 and 2) with the document tables and a sales kind "Fa ", the work
// table of the document's lines, and a save that runs as the program's saves run: file locks,
// recovery of a left journal, a fresh journal with the header and the items, the stock moved
// line by line by the movement kind with the lot analysis of issues, the mark 30 and the
// replay.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "stock/journal/journal.h"
#include "stock_fixture.h"

namespace stock_testing {

namespace db = platform::db;

// One line of a document: goods, warehouse, quantity now and when last saved, price.
struct DocLine {
    DocLine(std::string m, double il, double old = 0, double c = 0, int mg = 1, std::string pg = {})
        : material(std::move(m)),
          ilosc(il),
          old_ilosc(old),
          cena(c),
          magazyn(mg),
          nr_poz_gl(std::move(pg)) {}
    std::string material;
    double ilosc = 0;
    double old_ilosc = 0;
    double cena = 0;
    int magazyn = 1;
    std::string nr_poz_gl;  // of an edited line (old shares point to it)
};

// The members are compiled once (stock_engine_fixture.cpp), not in every unit including the
// header.
class EngineTest : public StockTest {
  protected:
    void SetUp() override;
    void open_document_tables();
    // A fresh run on the same data folder, as a forked child (another station) needs: its own
    // open files (locks belong to them) and its own work table in folder work.
    void restart(const std::string& work = {});
    // The part of a fresh run that opens no table: the folders, the enterprise, its parameters
    // and the run's settings. A kill loop makes it once, in its prepared process.
    void start_of_run();
    // The rest of a fresh run: the tables it works on and its own work table in folder work.
    void open_run_tables(const std::string& work = {});
    // The last own number of the kind "Fa ".
    double counter();
    void set_document_memvars();

    // A lot of goods mat with its lot date (days into March 2024).
    uint32_t lot(const char* mat, int mag, double cena, double ilosc, int day);

    // Deletes a record of STAN_MAG under its record lock, as a station would.
    void delete_stock_record(uint32_t recno);

    bool lock_masters();

    // The line of the work table and the item's journal copy, both current afterwards.
    void add_line(const std::string& odn, int nr, const DocLine& l);
    std::string goods_type(const std::string& mat, int mag);
    // An old lot share of an edited line (a work-table line with mag_new).
    void old_share(const char* mat, double cena, double ilosc, const char* nr_poz_gl);

    // The analysis context of the item whose journal copy TRANPOZ stands on.
    stock::LotContext context(const std::string& kind, double quantity, bool editing);

    // A whole save of a sales-type document (kind "rozchod", "ujemny_rozchod" ...). before:
    // called with the journal open, before the lines (old shares, say). Result: the save's.
    bool save(int odnosnik, const std::string& kind, const std::vector<DocLine>& lines,
              bool editing = false, std::function<void()> before = {});

    // The live items of a document: main items and lot shares as "material nr_poz_gl cena
    // il_analit" texts in record order.
    std::vector<std::string> items(int odnosnik);
    static std::string qty(double q);
    // Quantities of the lots of a goods item in record order, and of its card.
    std::vector<double> lot_quantities(const char* mat, int mag = 1);
    double card_quantity(const char* mat, int mag = 1);
};

}  // namespace stock_testing

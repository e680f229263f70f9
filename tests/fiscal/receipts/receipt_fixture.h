// A branch that sells on receipts through the virtual fiscal printer of its data folder: the
// receipt kind "Pa ", one fiscal printer in the device register, its kind's limits, seven VAT
// rates assigned to the printer's fiscal rates A to G, goods A and B with PLU numbers and
// fiscal names and their lots. A receipt is saved through WRITE_ALL and the journal, then
// printed or deleted by the fiscal routines, as the receipt issue does.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fiscal/fiscal.h"
#include "platform/core/numfmt.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/fs/files.h"
#include "platform/fs/ini.h"
#include "platform/fs/raport.h"
#include "platform/suite/rate_services.h"
#include "platform/suite/vat_rates.h"
#include "tests/sales/driver/driver_fixture.h"

namespace fiscal_testing {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace pdev = platform::devices;

// One line of a receipt: goods, VAT symbol, quantity and unit price (net or gross as the
// receipt is priced).
struct ReceiptLine {
    const char* material;
    const char* vat;
    double ilosc;
    double cena;          // the price before the line's discount
    double bon_proc = 0;  // the line's discount percent
};

class ReceiptTest : public driver_testing::DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        // The working folder is given back at the end: the data folder goes with the case.
        std::error_code ec;
        start_dir_ = std::filesystem::current_path(ec);
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        platform::fs::set_event_log_folder(dir);
        ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Pa ")},
                         {"nazwa_dok", Value("Paragon")},
                         {"oper_kier", Value("-")},
                         {"magazyn", Value("T")},
                         {"fiskalny", Value("1")}});
        device_record("FISK_URZ", {{"przeds", Value("0001")},
                                   {"zaklad", Value("1")},
                                   {"kodurz", Value("  1")},
                                   {"kodslo", Value("  1  1")},
                                   {"opis", Value("Drukarka")},
                                   {"port", Value("1")},
                                   {"sysop", Value(1)},
                                   {"numer", Value("  1")}});
        device_record("FISK_SLO", {{"kodslo", Value("  1  1")}});
        settings();
        for (const char* m : {"A", "B"})
            change(records("11", m, 1).front().recno,
                   {{"plu", Value(platform::padl(m[0] == 'A' ? "1" : "2", 20))},
                    {"nazwa_fis", Value(std::string("TOWAR.") + m)}});
        set("sp_ilosc", Value(3));
    }
    // A record appended to a device table (FISK_URZ, FISK_SLO) with the fields given.
    void device_record(const char* table,
                       std::initializer_list<std::pair<const char*, Value>> fields) {
        platform::suite::append_to_table(db::table_folder(table), table, [&](db::WorkArea& w) {
            platform::suite::append(w);
            for (const auto& [n, v] : fields) platform::suite::put(w, n, v);
        });
    }
    // The run's settings: seven rates, each with its fiscal rate; no change window; quantities
    // with three decimals.
    void settings() {
        std::vector<platform::suite::VatRateRow> rows;
        const struct {
            const char* s;
            double p;
            const char* letter;
        } rates[] = {{"S", 23, "A"}, {"T", 8, "B"}, {"O", 5, "C"}, {"E", 0, "D"},
                     {"X", 7, "E"},  {"Y", 3, "F"}, {"B", 0, "G"}};
        int pos = 0;
        for (const auto& r : rates) rows.push_back({1, "", ++pos, r.s, r.p, r.s, true});
        platform::suite::load_vat_rates(rows, 1, "");
        for (const auto& r : rates) platform::suite::fiski_set(1, r.s, r.letter);
        set("sp_reszta", Value(false));
        set("sp_ilosc", Value(3));
    }
    void TearDown() override {
        pdev::install_fiscal_driver(nullptr);
        std::error_code ec;
        if (!start_dir_.empty()) std::filesystem::current_path(start_dir_, ec);
        DriverSave::TearDown();
    }
    std::filesystem::path start_dir_;

    // The settings file of the printer, then the printer of the data folder installed.
    pdev::VirtualFiscalPrinter& printer(
        std::initializer_list<std::pair<const char*, const char*>> profile = {}) {
        platform::fs::IniFile ini(dir + "/" + pdev::kPrinterSettings);
        for (const auto& [k, v] : profile) {
            const std::string key = k;
            const size_t dot = key.find('.');
            ini.set(key.substr(0, dot), key.substr(dot + 1), v);
        }
        ini.save();
        fiscal::install_printer_driver(dir);
        auto* p = dynamic_cast<pdev::VirtualFiscalPrinter*>(pdev::fiscal_driver());
        p->rates = {2300, 800, 500, 0, 700, 300, 0};
        return *p;
    }

    // "tak": the receipt's save posts it (to the ledgers a test opens); "nie": it does not.
    const char* przesyly = "nie";
    // The lines taken off stock (zdjety) one by one before the save, as the receipt editor
    // takes them while they are entered, the save then issuing what they hold; false: nothing
    // taken off before the save.
    bool book_lines = false;
    // What a test sets in the editor's state right before the save (none: nothing).
    std::function<void()> before_save;
    // Whether the last save_receipt replayed its journal whole (the save's byl_zapis).
    bool replayed = false;
    // A receipt of the lines saved (gross prices when brutto); its reference.
    std::string save_receipt(const std::vector<ReceiptLine>& ls, bool brutto = false,
                             const char* forma = "Goto`wka", const char* nip = "") {
        area("tymczas").table().zap();
        begin(2, "Pa ");
        double net = 0, vat = 0;
        for (const ReceiptLine& l : ls) {
            const double p = platform::suite::getprocptu(Value(l.vat));
            const double pobon = platform::e_round(l.cena - l.cena * l.bon_proc / 100, 2);
            double w = 0, v = 0;
            if (brutto) {
                const double gross = platform::e_round(l.ilosc * pobon, 2);
                v = platform::e_round(gross * p / (100 + p), 2);
                w = gross - v;
            } else {
                w = platform::e_round(l.ilosc * pobon, 2);
                v = platform::e_round(w * p / 100, 2);
            }
            add("tymczas", {{"material", Value(l.material)},
                            {"magazyn", Value(1)},
                            {"ilosc", Value(l.ilosc)},
                            {"cena_sp", Value(l.cena)},
                            {"cena_pobon", Value(pobon)},
                            {"bon_proc", Value(l.bon_proc)},
                            {"wart_obl", Value(w)},
                            {"wartosc_p", Value(w)},
                            {"kw_podatku", Value(v)},
                            {"vat_symbol", Value(l.vat)},
                            {"grupa", Value(l.material[0] == 'O' ? "o" : "t")}});
            net += w;
            vat += v;
        }
        // As the editor books each line off stock while it is entered.
        if (book_lines) {
            db::WorkArea& t = area("tymczas");
            db::AreaGuard g(t.number());
            for (t.go_top(); !t.eof(); t.skip()) EXPECT_TRUE(sales::s_ok_ilosc(0));
        }
        mv::assign("global_wart", Value(net));
        mv::assign("global_podat", Value(vat));
        mv::assign("nSeryjny", Value(0));
        mv::assign("bylo_f10", Value(true));
        mv::assign("czy_parag", Value(true));
        mv::assign("_czy_vat", Value(!brutto));
        mv::assign("_nip_parag", Value(nip));
        mv::assign("_forma_plat", Value(platform::padr(forma, 30)));
        if (before_save) before_save();
        EXPECT_TRUE(sales::write_all(Value(przesyly), Value(false), Value()));
        const std::string odn = mv::text("_odnosnik");
        replayed = mv::log("byl_zapis");
        state_.reset();
        return odn;
    }

    // The header of a reference, or nullptr.
    db::WorkArea* header(const std::string& odn) {
        db::WorkArea& n = area("naglowek");
        for (uint32_t r : live("naglowek")) {
            n.go_to(r);
            if (db::field_text(n, "odnosnik") == odn) return &n;
        }
        return nullptr;
    }
    // Gross per fiscal rate of the receipt's lines in POZYCJE, in grosze.
    std::map<std::string, long long> lines_per_rate(const std::string& odn) {
        std::map<std::string, long long> out;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != odn || db::field_text(p, "nr_poz") == "    0")
                continue;
            std::string rate = platform::suite::fiski(1, db::field_text(p, "vat_symbol"));
            out[rate] += static_cast<long long>(platform::e_round(
                (db::field_num(p, "wartosc_p") + db::field_num(p, "kw_podatku")) * 100, 0));
        }
        return out;
    }
    std::vector<pdev::JournalRecord> journal() {
        return pdev::read_printer_journal(dir + "/" + pdev::kPrinterJournal);
    }
    std::vector<pdev::JournalRecord> journal(const std::string& name) {
        std::vector<pdev::JournalRecord> out;
        for (const auto& r : journal())
            if (r.name == name) out.push_back(r);
        return out;
    }
    // The texts of the event-log lines of a code, in order.
    std::vector<std::string> log_texts(int code) {
        std::vector<std::string> out;
        const std::string tag = " " + std::to_string(code) + " ";
        for (const std::string& line : platform::fs::file2array(platform::fs::event_log_path())) {
            const size_t at = line.find(tag);
            if (at != std::string::npos) out.push_back(line.substr(at + tag.size()));
        }
        return out;
    }
    double pa_counter() {
        db::WorkArea& d = area("DOKUMENT");
        for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
            d.go_to(r);
            if (db::field_text(d, "dokument") == "Pa ") return db::field_num(d, "nr_dow_os");
        }
        return -1;
    }
};

}  // namespace fiscal_testing

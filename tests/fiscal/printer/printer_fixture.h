// A data folder with enterprise 0001, branch "1", whose fiscal printer is the virtual one: the
// device records are written the way the device register writes them, the event log and the
// fiscal files go to the test's own folder.
#pragma once

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "fiscal/fiscal.h"
#include "fiscal/printer/install.h"
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/fs/files.h"
#include "platform/fs/raport.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/operators.h"
#include "platform/term/keys.h"
#include "tests/app/data_fixture.h"

namespace fiscal_testing {

using platform::Value;
namespace db = platform::db;
namespace suite = platform::suite;
namespace pdev = platform::devices;

// Base of the tests that need a fiscal printer or its records. SetUp prepares the branch but
// installs no printer and adds no device: a test calls printer() for the driver object and
// add_device() for the FISK_URZ record, and the two are independent of each other.
class PrinterTest : public app_testing::DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        enter_branch();
        // Files opened by a relative path now land in the test's folder; the process keeps this
        // directory until something changes it again.
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        platform::fs::set_event_log_folder(dir);
        platform::memvar::declare_public("sp_ceny") = Value(false);
        suite::set_no_operator_control();
    }
    void TearDown() override {
        // Takes the test's printer out before the data folder goes, so that the next test does not
        // start with it.
        fiscal::install_printer(nullptr);
        DataFolderTest::TearDown();
    }

    // Installs a virtual printer of the family, not initialised yet, and gives it back.
    pdev::VirtualFiscalPrinter& printer(const std::string& family = "DF301") {
        auto p = std::make_unique<pdev::VirtualFiscalPrinter>(family);
        // The reference is taken before the move, which leaves p empty. The printer then belongs
        // to the installed slot, so the reference is good only while that printer stays installed;
        // a second call to printer() replaces it.
        pdev::VirtualFiscalPrinter& ref = *p;
        fiscal::install_printer(std::move(p));
        return ref;
    }

    // The defaults describe a usual printer, so add_device({}) is enough when the details don't
    // matter. Codes are text padded on the left to three characters, and kodslo joins two of them:
    // "  1" and "  1".
    struct Device {
        std::string kodurz = "  1", kodslo = "  1  1", port = "1", szybkosc = "  9600";
        double sysop = 1, t1 = 0, szuflady = 0, portszuf = 1;
        std::string numer = "  1", eprom, stopka, opis = "Drukarka";
        bool nip_novi = false, nip_posnet = false;
    };
    // Each call appends one more record, always for enterprise 0001, branch 1.
    void add_device(const Device& d) {
        suite::append_to_table(db::table_folder("FISK_URZ"), "FISK_URZ", [&](db::WorkArea& w) {
            suite::append(w);
            suite::put(w, "przeds", Value("0001"));
            suite::put(w, "zaklad", Value("1"));
            suite::put(w, "kodurz", Value(d.kodurz));
            suite::put(w, "kodslo", Value(d.kodslo));
            suite::put(w, "opis", Value(d.opis));
            suite::put(w, "port", Value(d.port));
            suite::put(w, "szybkosct", Value(d.szybkosc));
            suite::put(w, "sysop", Value(d.sysop));
            suite::put(w, "t1", Value(d.t1));
            suite::put(w, "szuflady", Value(d.szuflady));
            suite::put(w, "portszuf", Value(d.portszuf));
            suite::put(w, "numer", Value(d.numer));
            suite::put(w, "eprom", Value(d.eprom));
            suite::put(w, "stopka", Value(d.stopka));
            suite::put(w, "nip_novi", Value(d.nip_novi));
            suite::put(w, "nip_posnet", Value(d.nip_posnet));
        });
    }
    // Rewrites the only device record.
    void change_device(const std::function<void(db::WorkArea&)>& change) {
        ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
        db::WorkArea* w = db::areas().find("fisk_urz");
        // The record lock below names no area, so the device table has to be the selected one; the
        // guard ends with the function.
        db::AreaGuard sel(w->number());
        w->go_top();
        ASSERT_TRUE(db::_rec_lock());
        change(*w);
        db::_db_unlock(0);
        db::_close_set("FISK_URZ");
    }
    // Adds a device kind. A device belongs to it by holding the same kodslo, so the text must
    // match the device's to the blank.
    void add_kind(const std::string& kodslo, const std::string& znaki, double maxplu,
                  double maxnazwa) {
        suite::append_to_table(db::table_folder("FISK_SLO"), "FISK_SLO", [&](db::WorkArea& w) {
            suite::append(w);
            suite::put(w, "kodslo", Value(kodslo));
            suite::put(w, "znaki", Value(znaki));
            suite::put(w, "maxPlu", Value(maxplu));
            suite::put(w, "maxNazwa", Value(maxnazwa));
        });
    }

    // The texts of the event-log lines of a code, in order.
    std::vector<std::string> log_texts(int code) {
        std::vector<std::string> out;
        // The blanks on both sides keep a code from matching inside a longer number: 850 is not
        // found in " 8501 ". The text returned starts right after the tag, so for 8501 six
        // characters past the place where it was found.
        const std::string tag = " " + std::to_string(code) + " ";
        for (const std::string& line : platform::fs::file2array(platform::fs::event_log_path())) {
            const size_t at = line.find(tag);
            if (at != std::string::npos) out.push_back(line.substr(at + tag.size()));
        }
        return out;
    }
};

}  // namespace fiscal_testing

// Giving back the quantities taken off stock by editing runs that ended without giving them
// back themselves: a station killed (or switched off) while it edited a document leaves the
// zdjety of the cards and lots it booked. While the register is in use another station's
// bookings cannot be told from the dead one's, so the quantities are given back only when the
// stock table can be taken exclusively: no station has it open, so no document is being edited
// anywhere and every taken-off quantity left is a leftover. Whether anything is left at all is
// first looked at in shared use, so that the table is taken alone only when there is work.
//
// The register is not looked at all unless a run that took stock off is gone without giving
// it back: every run writes a mark of its own (ZDJ<station>_<process>.INF in the register's
// folder) before its first booking and holds the mark's lock until it ends, when the mark is
// removed. A mark whose lock can be taken is a dead run's; with none, the start reads nothing of
// the register whatever its size.
#include <unistd.h>

#include <map>
#include <memory>

#include "platform/core/numfmt.h"
#include "platform/db/dbf_format.h"
#include "platform/db/fields.h"
#include "platform/db/record_file.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/identity.h"
#include "platform/fs/raport.h"
#include "stock/stock.h"

namespace stock {

namespace db = platform::db;
using platform::Value;

namespace {

constexpr const char* kAlias = "ZDJ_ZERO";
constexpr const char* kMarkPrefix = "ZDJ";

// The marks this run holds, one per register folder. A forked child holds none of its parent's:
// it makes its own and never removes the parent's.
class Marks {
  public:
    ~Marks() {
        if (owner_ == ::getpid())
            for (auto& [folder, mark] : held_) mark->end();
    }
    void hold(const std::string& folder) {
        if (owner_ != ::getpid()) {
            held_.clear();  // the parent's: closed here, never removed
            owner_ = ::getpid();
        }
        std::unique_ptr<db::HeldRecordFile>& mark = held_[folder];
        if (mark && mark->held()) return;
        mark = std::make_unique<db::HeldRecordFile>();
        const std::string station = platform::strzero(platform::fs::station_nr(), 2);
        const std::string process = std::to_string(::getpid());
        if (!mark->begin(folder + "/" + kMarkPrefix + station + "_" + process + ".INF",
                         {{"stanowisko", station}, {"proces", process}}))
            platform::fs::raport(6251, "Nie mozna zapisac znacznika ilosci zdjetych w " + folder);
    }

  private:
    pid_t owner_ = ::getpid();
    std::map<std::string, std::unique_ptr<db::HeldRecordFile>> held_;
};

Marks& marks() {
    static Marks m;
    return m;
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The marks of dead runs found in the folder, held while the register is looked at; removed
// when what they left is given back (or nothing was), else released for a later start.
class DeadMarks {
  public:
    explicit DeadMarks(const std::string& folder)
        : files_(db::left_record_files(folder, kMarkPrefix)) {}
    ~DeadMarks() {
        for (db::LeftRecordFile& f : files_) db::release_record_file(f, settled_);
    }
    DeadMarks(const DeadMarks&) = delete;
    DeadMarks& operator=(const DeadMarks&) = delete;
    bool empty() const { return files_.empty(); }
    int settled(int result) {
        settled_ = result >= 0;
        return result;
    }

  private:
    std::vector<db::LeftRecordFile> files_;
    bool settled_ = false;
};

// Whether a stored zdjety is not 0: blanks and zeros (with a sign or a point) without another
// digit are 0, anything else as the field's value reads.
bool taken_off(std::string_view raw) {
    for (char c : raw)
        if (c >= '1' && c <= '9') return db::decode_number(raw) != 0;
    return false;
}

// The next record of the register opened as kAlias after `after` with something taken off; 0
// when none. The register is looked over in large reads, not record by record: a register of
// many cards is read in a few tens of milliseconds and none of it stays in memory.
uint32_t next_taken_off(int field, uint32_t after) {
    return db::areas().find(kAlias)->table().find_stored(field, taken_off, after + 1);
}

// Every zdjety of the folder's register given back, when the register can be had alone.
int give_back(const std::string& folder) {
    // Mostly nothing is left: a look in shared use finds that without taking the register
    // alone, so that stations starting together do not shut each other out of it.
    if (!db::_open_local(folder, "STAN_MAG", kAlias, "S")) return -1;
    bool left = false;
    try {
        const int field = db::areas().find(kAlias)->field_index("zdjety");
        left = field >= 0 && next_taken_off(field, 0) != 0;
    } catch (...) {
        db::_close_local(kAlias);
        throw;
    }
    db::_close_local(kAlias);
    if (!left) return 0;
    if (!db::_open_local(folder, "STAN_MAG", kAlias, "E")) return -1;
    int given_back = 0;
    try {
        db::WorkArea& s = *db::areas().find(kAlias);
        const int field = s.field_index("zdjety");
        if (field >= 0) {
            s.set_order(0);
            for (uint32_t r = next_taken_off(field, 0); r != 0; r = next_taken_off(field, r)) {
                s.go_to(r);
                s.put(field, Value(0.0));
                ++given_back;
            }
            s.table().flush(true);
        }
    } catch (...) {
        db::_close_local(kAlias);
        throw;
    }
    db::_close_local(kAlias);
    if (given_back > 0)
        platform::fs::raport(6250,
                             "Zerowanie ilosci zdjetych z magazynu: " + std::to_string(given_back));
    return given_back;
}

}  // namespace

void put_taken_off(db::WorkArea& s, double zdjety) {
    marks().hold(folder_of(s.table().path()));
    db::put_field(s, "zdjety", Value(zdjety));
}

int zeruj_zdjete(const std::string& folder) {
    DeadMarks dead(folder);
    if (dead.empty()) return 0;
    return dead.settled(give_back(folder));
}

}  // namespace stock

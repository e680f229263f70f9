// A change of reservations in progress is recorded in a small record file of the enterprise's
// folder (REZ<enterprise><branch>_<station>_<process>.INF): the order whose records change, the
// workstation's temporary reference and the goods cards whose reservation the change moves.
// A station that dies part-way leaves records and cards that disagree; the next start finds
// the file (its lock can be taken), removes the half-built records under the temporary
// reference and sets each card concerned to the sum of what its records hold, so that a
// reserved quantity is never counted twice or lost.
#include <unistd.h>
#include <functional>
#include <set>

#include "orders/orders.h"
#include "orders/reservations/holds.h"
#include "orders/reservations/reservations.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/record_file.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "stock/stock.h"

using namespace platform;

namespace orders {

namespace rez {
namespace {

std::function<void()>& point_hook() {
    static std::function<void()> hook;
    return hook;
}

int& depth() {
    static int d = 0;
    return d;
}

std::string prefix() {
    return "REZ" + strtran(suite::przeds(), " ", "_") + suite::zaklad() + "_";
}

constexpr size_t kCardWidth = 3 + 13 + 13;

}  // namespace

void point() {
    if (point_hook()) point_hook()();
}

std::string card_entry(int magazyn, const std::string& material, double cena) {
    return str(magazyn, 3, 0) + padr(material, 13) + str(cena, 13, 2);
}

ChangeRecord::~ChangeRecord() {
    end();
}

bool ChangeRecord::begin(const std::string& odnosnik, const std::vector<std::string>& cards) {
    ++depth();
    counted_ = true;
    if (depth() > 1) return true;  // an outer change of this station records it
    std::string joined;
    for (const std::string& c : cards) joined += c;
    const std::string station = strtran(alltrim(temporary_reference()), " ", "_");
    return file_.begin(db::przeds_path() + "/" + prefix() + station + "_" +
                           std::to_string(static_cast<long>(getpid())) + ".INF",
                       {{"odnosnik", odnosnik}, {"tmp", temporary_reference()}, {"karty", joined}});
}

void ChangeRecord::end() {
    if (!counted_) return;
    counted_ = false;
    --depth();
    if (file_.held()) file_.end();
}

}  // namespace rez

void set_reservation_point_hook(std::function<void()> hook) {
    rez::point_hook() = std::move(hook);
}

namespace {

struct Card {
    int magazyn;
    std::string material;
    double cena;
    bool operator<(const Card& o) const {
        return std::tie(magazyn, material, cena) < std::tie(o.magazyn, o.material, o.cena);
    }
};

Card card_of(db::WorkArea& z) {
    return {static_cast<int>(db::field_num(z, "magazyn")), db::field_text(z, "material"),
            db::field_num(z, "cena")};
}

// The cards the left change may have moved, and the records under the station's temporary
// reference (half-built by a rebuild); false when a lock was refused (left for a later start).
bool finish_one(const db::RecordLines& lines) {
    db::WorkArea& z = rez::area("zamow");
    db::WorkArea& m = rez::area("stan_mag");
    const std::string zk = suite::zaklad();
    auto get = [&](const char* name) {
        const auto it = lines.find(name);
        return it == lines.end() ? std::string() : it->second;
    };
    std::set<Card> cards;
    const std::string listed = get("karty");
    for (size_t i = 0; i + rez::kCardWidth <= listed.size(); i += rez::kCardWidth) {
        const std::string e = listed.substr(i, rez::kCardWidth);
        cards.insert({static_cast<int>(val(e.substr(0, 3))), e.substr(3, 13), val(e.substr(16))});
    }
    const std::string odn = get("odnosnik");
    const std::string tmp = get("tmp");
    db::KeepArea keep_z(&z);
    db::KeepArea keep_m(&m);
    z.set_order(rez::kOrderLine);
    std::vector<uint32_t> temporary;
    for (const std::string& ref : {odn, tmp}) {
        if (alltrim(ref).empty()) continue;
        for (z.seek(Value(zk + ref), true);
             !z.eof() && db::field_text(z, "odnosnik") == ref && db::field_text(z, "zaklad") == zk;
             z.skip()) {
            cards.insert(card_of(z));
            if (ref == tmp) temporary.push_back(z.recno());
        }
    }
    rez::Holds holds;
    for (const Card& c : cards) {
        if (!rez::seek_card(m, c.material, c.cena, c.magazyn)) continue;
        if (!holds.holds(m, m.recno()) && !holds.take(m, false)) return false;
    }
    for (uint32_t r : temporary) {
        z.go_to(r);
        if (!holds.take(z, false)) return false;
    }
    for (uint32_t r : temporary) {
        z.go_to(r);
        z.delete_record();
        z.table().flush_record();
    }
    z.set_order(rez::kOrderItem);
    for (const Card& c : cards) {
        if (!rez::seek_card(m, c.material, c.cena, c.magazyn)) continue;
        double sum = 0;
        const std::string key = rez::item_key(c.magazyn, c.material, c.cena);
        for (z.seek(Value(key), true);
             !z.eof() && db::field_num(z, "magazyn") == c.magazyn &&
             db::field_text(z, "material") == c.material && db::field_num(z, "cena") == c.cena &&
             db::field_text(z, "zaklad") == zk;
             z.skip())
            sum += db::field_num(z, "il_blok");
        if (db::field_num(m, "rezerwacja") != sum) {
            db::put_field(m, "rezerwacja", Value(sum, 13, 5));
            m.table().flush_record();
        }
    }
    return true;
}

}  // namespace

void finish_interrupted_reservations() {
    std::vector<db::LeftRecordFile> left = db::left_record_files(db::przeds_path(), rez::prefix());
    if (left.empty()) return;
    const int selected = db::areas().current_area();
    const bool opened = db::_open_set("STAN_MAG | ZAMOW", "SS");
    for (db::LeftRecordFile& f : left) {
        if (!f.complete) {
            db::release_record_file(f, true);
            continue;
        }
        const bool done = opened && finish_one(f.lines);
        db::release_record_file(f, done);
    }
    if (opened) db::_close_set("STAN_MAG");
    db::areas().select_area(selected);
}

}  // namespace orders

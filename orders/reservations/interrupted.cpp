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
#include "stock/journal/journal.h"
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

std::string reservation_card(int magazyn, const std::string& material, double cena) {
    return rez::card_entry(magazyn, material, cena);
}

// Dropped without end (the save left by an exception it did not recover from): the files are
// closed and stay for the next start.
ReservationRelease::~ReservationRelease() = default;

bool ReservationRelease::record(const std::string& document, const std::string& order,
                                const std::vector<Line>& lines,
                                const std::vector<std::string>& cards) {
    for (const std::string& o : orders_)
        if (o == order) return true;
    std::string joined_lines, joined_cards;
    for (const Line& l : lines)
        joined_lines += std::to_string(l.recno) + ":" + str(l.il_blok, 13, 5) + ":" +
                        str(l.new_blok, 13, 5) + ";";
    for (const std::string& c : cards) joined_cards += c;
    const std::string station = strtran(alltrim(rez::temporary_reference()), " ", "_");
    auto f = std::make_unique<db::HeldRecordFile>();
    if (!f->begin(db::przeds_path() + "/" + rez::prefix() + station + "_" +
                      std::to_string(static_cast<long>(getpid())) + "_Z" + order + ".INF",
                  {{"odnosnik", order},
                   {"tmp", ""},
                   {"karty", joined_cards},
                   {"dokument", document},
                   {"rekordy", joined_lines}}))
        return false;
    files_.push_back(std::move(f));
    orders_.push_back(order);
    rez::point();
    return true;
}

void ReservationRelease::end() {
    for (auto& f : files_) f->end();
    files_.clear();
    orders_.clear();
}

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

// A release of an order's reservations by a document's save that died: the save's journal is
// completed or discarded first; when the document is not there after it, the order's records
// get back what they held. False when the journal or a record could not be had now.
bool finish_release(const db::RecordLines& lines) {
    auto get = [&](const char* name) {
        const auto it = lines.find(name);
        return it == lines.end() ? std::string() : it->second;
    };
    const std::string document = get("dokument");
    const std::string order = get("odnosnik");
    if (!db::_open_set("NAGLOWEK | POZYCJE", "SS")) return false;
    struct Close {
        ~Close() { db::_close_set("NAGLOWEK"); }
    } close;
    if (!stock::old_trans(Value(suite::przeds()), Value(true))) return false;
    db::WorkArea& n = rez::area("naglowek");
    {
        db::KeepArea keep(&n);
        n.set_order(3);
        if (n.seek(Value(suite::branch_key() + document))) return true;  // the release stands
    }
    struct Back {
        uint32_t recno;
        double il_blok, new_blok;
    };
    std::vector<Back> back;
    const std::string listed = get("rekordy");
    for (size_t at = 0; at < listed.size();) {
        const size_t end = listed.find(';', at);
        if (end == std::string::npos) break;
        const std::string e = listed.substr(at, end - at);
        at = end + 1;
        const size_t a = e.find(':'), b = e.find(':', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        back.push_back({static_cast<uint32_t>(val(e.substr(0, a))), val(e.substr(a + 1, b - a - 1)),
                        val(e.substr(b + 1))});
    }
    db::WorkArea& z = rez::area("zamow");
    db::KeepArea keep_z(&z);
    rez::Holds holds;
    std::vector<Back> mine;
    for (const Back& r : back) {
        if (r.recno == 0 || r.recno > z.table().record_count()) continue;
        z.go_to(r.recno);
        if (z.eof() || z.table().deleted() || db::field_text(z, "odnosnik") != order ||
            db::field_text(z, "zaklad") != suite::zaklad())
            continue;
        if (!holds.take(z, false)) return false;
        mine.push_back(r);
    }
    for (const Back& r : mine) {
        z.go_to(r.recno);
        db::put_field(z, "il_blok", Value(r.il_blok, 13, 5));
        db::put_field(z, "new_blok", Value(r.new_blok, 13, 5));
        z.table().flush_record();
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
        const bool done = opened && (!f.lines.count("dokument") || finish_release(f.lines)) &&
                          finish_one(f.lines);
        db::release_record_file(f, done);
    }
    if (opened) db::_close_set("STAN_MAG");
    db::areas().select_area(selected);
}

}  // namespace orders

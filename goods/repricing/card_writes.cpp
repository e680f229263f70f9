// The writing of new sale prices (and VAT rates) into many goods cards, kept in a record file
// until the last card is on disk (repricing_internal.h), and the completion at the next start
// of a writing that a station left part-way. Writing a card's new prices again changes nothing,
// so a completed list leaves every card with its new prices exactly once.
#include <functional>
#include <string>
#include <vector>

#include "goods/goods.h"
#include "goods/repricing/repricing_internal.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/record_file.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"

using namespace platform;

namespace goods {

using repricing_detail::CardWrite;

namespace {

constexpr const char* kRecordPrefix = "PRZEC";

// The record files of writings in progress of this enterprise and branch.
std::string record_prefix() {
    return std::string(kRecordPrefix) + suite::przeds() + suite::zaklad() + "_";
}

std::function<void(std::string_view)>& point_hook() {
    static std::function<void(std::string_view)> hook;
    return hook;
}
void point(std::string_view what) {
    if (point_hook()) point_hook()(what);
}

std::string encode(const CardWrite& c) {
    return std::to_string(c.recno) + "|" + c.material + "|" + std::to_string(c.magazyn) + "|" +
           c.cena[0] + "|" + c.cena[1] + "|" + c.cena[2] + "|" + c.vat + "|" + c.cena_zak;
}

bool decode(const std::string& t, CardWrite& c) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t bar = t.find('|', from);
        parts.push_back(t.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    // A record of a station before the purchase price was kept has seven parts.
    if (parts.size() != 7 && parts.size() != 8) return false;
    c.recno = static_cast<uint32_t>(val(parts[0]));
    c.material = parts[1];
    c.magazyn = static_cast<int>(val(parts[2]));
    for (int i = 0; i < 3; ++i) c.cena[i] = parts[static_cast<size_t>(3 + i)];
    c.vat = parts[6];
    c.cena_zak = parts.size() > 7 ? parts[7] : "";
    return c.recno > 0;
}

// Writes one card in one record write; false when the record is no longer that goods card.
bool write_card(db::WorkArea& s, const CardWrite& c) {
    if (c.recno > s.table().record_count()) return false;
    s.go_to(c.recno);
    if (s.eof() || s.table().deleted() || db::field_text(s, "filt") != "11" ||
        db::field_text(s, "przeds") != suite::przeds() ||
        db::field_text(s, "zaklad") != suite::zaklad() ||
        db::field_text(s, "material") != c.material ||
        static_cast<int>(db::field_num(s, "magazyn")) != c.magazyn ||
        (!c.cena_zak.empty() && alltrim(str(db::field_num(s, "cena"), 13, 2)) != c.cena_zak))
        return false;
    static const char* fields[] = {"cena1", "cena2", "cena3"};
    for (int i = 0; i < 3; ++i)
        if (!c.cena[i].empty()) db::put_field(s, fields[i], Value(val(c.cena[i]), 13, 2));
    if (!c.vat.empty()) db::put_field(s, "vat_symbol", Value(c.vat));
    // A changed card, marked for the suite's other modules (the cash registers take the new
    // prices and rate from it).
    db::put_field(s, "imp_status", Value(db::get_import(false)));
    if (db::has_field(s, "stat_kwar")) db::put_field(s, "stat_kwar", Value(""));
    s.table().flush_record();
    return true;
}

}  // namespace

void set_repricing_point_hook(std::function<void(std::string_view)> hook) {
    point_hook() = std::move(hook);
}

namespace repricing_detail {

CardWrite card_write(db::WorkArea& s, bool history) {
    CardWrite c;
    c.recno = s.recno();
    c.material = db::field_text(s, "material");
    c.magazyn = static_cast<int>(db::field_num(s, "magazyn"));
    if (!history) c.cena_zak = alltrim(str(db::field_num(s, "cena"), 13, 2));
    return c;
}

bool write_cards(db::WorkArea& s, const std::vector<CardWrite>& cards) {
    point("record");
    if (cards.empty()) return true;
    db::RecordLines lines;
    int n = 0;
    for (const CardWrite& c : cards) {
        std::string key = "k";
        key.append(padl(std::to_string(++n), 6, '0'));
        lines[key] = encode(c);
    }
    lines["ile"] = std::to_string(n);
    db::HeldRecordFile record;
    const std::string path =
        db::przeds_path() + "/" + record_prefix() + fs::nazwa_procesu() + ".INF";
    if (!record.begin(path, lines)) return false;
    db::KeepArea keep(&s, db::KeepArea::kRecord);
    for (const CardWrite& c : cards) {
        point("card");
        write_card(s, c);
    }
    db::flush_all();
    point("end");
    record.end();
    return true;
}

}  // namespace repricing_detail

bool finish_interrupted_repricing() {
    if (db::przeds_path().empty()) return true;
    std::vector<db::LeftRecordFile> left =
        db::left_record_files(db::przeds_path(), record_prefix());
    if (left.empty()) return true;
    const int selected = db::areas().current_area();
    const bool opened_here = !db::_test_open("STAN_MAG");
    if (opened_here && !db::_open_set("STAN_MAG", "S")) {
        for (db::LeftRecordFile& f : left) db::release_record_file(f, false);
        return false;
    }
    bool all = true;
    db::WorkArea& s = *db::areas().find("stan_mag");
    for (db::LeftRecordFile& f : left) {
        if (!f.complete) {
            // Cut short before the first card was written.
            db::release_record_file(f, true);
            continue;
        }
        db::AreaGuard sel(s.number());
        db::KeepArea keep(&s, db::KeepArea::kRecord);
        if (!db::_file_lock()) {
            db::release_record_file(f, false);
            all = false;
            continue;
        }
        for (const auto& [name, value] : f.lines) {
            CardWrite c;
            if (name.size() > 1 && name[0] == 'k' && decode(value, c)) write_card(s, c);
        }
        db::flush_all();
        db::_db_unlock(0);
        db::release_record_file(f, true);
    }
    if (opened_here) db::_close_only("STAN_MAG");
    db::areas().select_area(selected);
    return all;
}

}  // namespace goods

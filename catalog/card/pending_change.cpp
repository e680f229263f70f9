// The record of a goods deletion or code change in progress (pending_change.h).
#include "catalog/card/pending_change.h"

#include "catalog/catalog.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"

using namespace platform;

namespace goods::card_detail {
namespace {

// Writes, ends and finds again the files that record a change under way. begin and left_changes
// share the folder and the name prefix, so a later run looks for the very names an earlier one
// wrote. A left change carries a file descriptor, which the caller must hand to
// release_left_change once it is dealt with.
constexpr const char* kPrefix = "ZMTOW";

std::string folder() {
    return db::przeds_path();
}

std::string branch_prefix() {
    return std::string(kPrefix) + suite::przeds() + suite::zaklad() + "_";
}

}  // namespace

PendingChange::~PendingChange() = default;

bool PendingChange::begin(std::string_view kind, uint32_t recno, const ChangeValues& values) {
    db::RecordLines lines = values;
    lines["kind"] = std::string(kind);
    // Record 123 gives a name ending in 00000123.INF.
    return file_.begin(
        folder() + "/" + branch_prefix() + padl(std::to_string(recno), 8, '0') + ".INF", lines);
}

void PendingChange::complete() {
    // The tables go first: with the record removed before them, a crash in between could leave a
    // half-stored change that no later run would find.
    db::flush_all();
    abandon();
}

void PendingChange::abandon() {
    file_.end();
}

std::vector<LeftChange> left_changes() {
    std::vector<LeftChange> out;
    for (db::LeftRecordFile& f : db::left_record_files(folder(), branch_prefix())) {
        const auto kind = f.lines.find("kind");
        if (!f.complete || kind == f.lines.end() || kind->second.empty()) {
            // Cut short before the first change: nothing to complete.
            db::release_record_file(f, true);
            continue;
        }
        LeftChange c;
        c.path = f.path;
        c.fd = f.fd;
        c.kind = kind->second;
        // Taken out so that values holds again what begin was given.
        f.lines.erase(kind);
        c.values = std::move(f.lines);
        out.push_back(std::move(c));
    }
    return out;
}

void release_left_change(LeftChange& c, bool done) {
    db::LeftRecordFile f;
    f.path = c.path;
    f.fd = c.fd;
    db::release_record_file(f, done);
    c.fd = -1;
}

}  // namespace goods::card_detail

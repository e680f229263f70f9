// The record file of a deletion in progress (left_deletion.h): name=value lines closed by an
// end line; a file cut short before its end line was written changed nothing and is removed.
#include "desk/deletion/left_deletion.h"

#include "platform/db/toolkit.h"
#include "platform/suite/current.h"

using namespace platform;

namespace documents::deletion_detail {
namespace {

std::string prefix() {
    return "KASDOK" + suite::przeds() + suite::zaklad() + "_";
}

}  // namespace

LeftRecord::~LeftRecord() = default;

bool LeftRecord::begin(const std::string& odnosnik, const Facts& facts) {
    return file_.begin(db::przeds_path() + "/" + prefix() + odnosnik + ".INF", facts);
}

void LeftRecord::end() {
    file_.end();
}

std::vector<LeftDeletion> left_deletions() {
    std::vector<LeftDeletion> out;
    for (db::LeftRecordFile& f : db::left_record_files(db::przeds_path(), prefix())) {
        if (!f.complete) {  // cut short before the deletion began: nothing to finish
            db::release_record_file(f, true);
            continue;
        }
        LeftDeletion& l = out.emplace_back();
        l.path = f.path;
        l.fd = f.fd;
        l.facts = std::move(f.lines);
    }
    return out;
}

void release(LeftDeletion& l) {
    db::LeftRecordFile f;
    f.path = l.path;
    f.fd = l.fd;
    db::release_record_file(f, true);
    l.fd = -1;
}

}  // namespace documents::deletion_detail

// The links of secondary and primary documents on deletion. A secondary (wtorny 1) or primary
// (wtorny 2) header names the documents it is linked with in its description, one 67-character
// entry each: kind, a blank, the number (50), a blank, the date (DD.MM.YYYY), CR LF; a "/" may
// stand between two entries. Before a deletion the linked headers are collected; once the
// document is gone its entry is cut out of each of their lists, and a header whose list is left
// empty becomes an ordinary document.
#include <string>
#include <vector>

#include "desk/deletion/deletion.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"

using namespace platform;

namespace documents {

namespace {

// Offsets within one entry: kind 0-2, blank 3, number 4-53, blank 54, date 55-64, CR LF 65-66, so
// 3 + 1 + 50 + 1 + 10 + 2 = 67.
constexpr size_t kEntry = 67;

// Line ends count as blank too, so a list left with nothing but a CR LF still makes its header an
// ordinary document.
bool blank_text(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The search resumes where the text was cut, so copies that stood side by side are all found. An
// empty text would match without erasing anything and loop for ever, hence the first test.
void replace_all(std::string& s, const std::string& what) {
    if (what.empty()) return;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
        s.erase(at, what.size());
}

}  // namespace

// A value that is no date gives ten blanks, which keeps the entry at its fixed width.
std::string link_entry(const std::string& dokument, const std::string& nr_dowodu,
                       const Value& data_dok) {
    return padr(dokument, 3) + " " + padr(nr_dowodu, 50) + " " +
           (data_dok.is_date() ? dtoc(data_dok.date()) : std::string(10, ' ')) + "\r\n";
}

// Returns the list trimmed and without the entry. The entry is taken by reference: when neither
// full form is found it loses its CR LF, and the caller sees that change.
std::string cut_link(const std::string& list, std::string& entry) {
    std::string l = alltrim(list);
    if (l.empty() || entry.empty()) return l;
    // The form with its "/" goes first: cutting B alone out of A/B/C would leave A//C, while
    // cutting "B/" leaves A/C.
    if (l.find(entry + "/") != std::string::npos) {
        replace_all(l, entry + "/");
    } else if (l.find(entry) != std::string::npos) {
        replace_all(l, entry);
    } else {
        if (entry.size() >= 2 && entry.compare(entry.size() - 2, 2, "\r\n") == 0)
            entry.erase(entry.size() - 2);
        replace_all(l, entry);
    }
    // Cutting the last entry of A/B leaves "A/", so a separator at either end is dropped.
    if (!l.empty() && l.back() == '/') l.pop_back();
    if (!l.empty() && l.front() == '/') l.erase(0, 1);
    return l;
}

// With a text the header is sought by that reference, otherwise the current record is taken. An
// ordinary document returns true with nothing collected.
bool blok_pow_doki(const Value& cOdn, bool czy_komy, LinkedRecords& a, bool lBlokowac) {
    a = LinkedRecords{};
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return false;
    db::KeepArea keep(n, db::KeepArea::kOrderRecord);
    db::AreaGuard g(n->number());
    const std::string branch = suite::branch_key();
    if (cOdn.is_char()) {
        n->set_order(3);
        if (!n->seek(Value(branch + cOdn.str()))) return false;
    }
    if (n->eof()) return false;
    const int wtorny = static_cast<int>(db::field_num(*n, "wtorny"));
    if (wtorny != 1 && wtorny != 2) return true;
    a.own = n->recno();
    const std::string list = alltrim(db::field_text(*n, "opis"));
    n->set_order(4);
    std::vector<uint32_t> linked;
    for (size_t i = 1; i <= list.size() / kEntry; ++i) {
        const std::string slot = list.substr((i - 1) * kEntry, 65);
        // The printed date is turned into year, month, day for the key: 05.03.2024 becomes
        // 20240305.
        const std::string key = branch + slot.substr(0, 3) + slot.substr(4, 50) +
                                slot.substr(61, 4) + slot.substr(58, 2) + slot.substr(55, 2);
        if (!n->seek(Value(key))) continue;
        // A refused lock leaves a.linked empty and a.complete false, so delpowinfo then changes
        // nothing.
        if (lBlokowac && !db::semaf_t(czy_komy)) return false;
        linked.push_back(n->recno());
    }
    a.linked = std::move(linked);
    a.complete = true;
    return true;
}

// Cuts the links on both sides: the main entry out of each linked list, each linked entry out of
// the main list, which is written last.
bool delpowinfo(const LinkedRecords& a) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n || !a.complete || a.own == 0 || a.linked.empty()) return true;
    n->go_to(a.own);
    std::string main_entry =
        link_entry(db::field_text(*n, "dokument"), db::field_text(*n, "nr_dowodu"),
                   db::field_value(*n, "data_dok"));
    std::string main_list = alltrim(db::field_text(*n, "opis"));
    for (uint32_t r : a.linked) {
        n->go_to(r);
        std::string linked_entry =
            link_entry(db::field_text(*n, "dokument"), db::field_text(*n, "nr_dowodu"),
                       db::field_value(*n, "data_dok"));
        const std::string linked_list = cut_link(db::field_text(*n, "opis"), main_entry);
        main_list = cut_link(main_list, linked_entry);
        db::put_field(*n, "opis", Value(linked_list));
        if (blank_text(linked_list)) db::put_field(*n, "wtorny", Value(0.0, 1, 0));
        n->table().flush_record();
    }
    n->go_to(a.own);
    db::put_field(*n, "opis", Value(main_list));
    if (blank_text(main_list)) db::put_field(*n, "wtorny", Value(0.0, 1, 0));
    n->table().flush_record();
    return true;
}

void cut_from_linked(const std::vector<std::string>& refs, const std::string& entry) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n || entry.empty()) return;
    db::KeepArea keep(n, db::KeepArea::kOrderRecord);
    n->set_order(3);
    // A copy, because cut_link may shorten what it is given.
    std::string e = entry;
    for (const std::string& ref : refs) {
        if (!n->seek(Value(suite::branch_key() + ref))) continue;
        const std::string list = cut_link(db::field_text(*n, "opis"), e);
        // An unchanged list is not written again, but a blank one goes on so that wtorny is still
        // set to 0.
        if (list == db::field_text(*n, "opis") && !blank_text(list)) continue;
        db::put_field(*n, "opis", Value(list));
        if (blank_text(list)) db::put_field(*n, "wtorny", Value(0.0, 1, 0));
        n->table().flush_record();
    }
}

}  // namespace documents

#include "platform/db/cdx_order.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/core/aside.h"
#include "platform/core/events.h"
#include "platform/core/file_io.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_format.h"
#include "platform/db/errors.h"
#include "platform/db/index_expr.h"
#include "platform/db/key_plan_cache.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/expr/data_env.h"

namespace platform::db {

// Orders ----------------------------------------------------------------------------------------

namespace {

// The pages the cache of an index file keeps while a range of any length is visited.
constexpr size_t kVisitCachePages = 512;

// Runs a read of the index under an optimistic read lock, and once more under a plain one when
// another station changed the file while it ran (see CdxFile::ReadLock). Inside a lock already
// taken the read simply runs: the outermost read starts again.
// A cursor's copy of the key it stands on: keys of one tag have one length, so the room a
// former position left mostly takes the bytes as they are.
inline void take_key(std::string& room, std::string_view key) {
    if (!key.empty() && room.size() == key.size())
        std::memcpy(room.data(), key.data(), key.size());
    else
        room.assign(key);
}

template <class F>
auto read_index(CdxFile& file, F&& f) -> decltype(f()) {
    if (file.reading()) return f();
    try {
        CdxFile::ReadLock lk(file, true);
        return f();
    } catch (const CdxFile::Changed&) {
    }
    CdxFile::ReadLock lk(file);
    return f();
}

}  // namespace

template <class F>
auto CdxOrder::read_mended(F&& f) -> decltype(f()) {
    CdxFile& file = tag_->file();
    try {
        return read_index(file, f);
    } catch (const CdxDamage& e) {
        if (file.read_locked() || !bag_.note_damage(e)) throw;
    }
    bag_.repair_if_interrupted();
    return read_index(file, f);
}

namespace {

// The field a key expression names when it is one bare field name of the table (-1 otherwise):
// such a key is the field's value, read without evaluating the expression.
int plain_field(const Table& t, std::string_view expr) {
    size_t b = 0, e = expr.size();
    while (b < e && expr[b] == ' ') ++b;
    while (e > b && expr[e - 1] == ' ') --e;
    std::string_view name = expr.substr(b, e - b);
    if (name.empty() || name.size() > 10) return -1;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return -1;
    if (std::isdigit(static_cast<unsigned char>(name[0]))) return -1;
    int i = t.field_index(name);
    if (i < 0) return -1;
    switch (t.fields()[static_cast<size_t>(i)].type) {
        case 'C':
        case 'N':
        case 'F':
        case 'D':
        case 'L':
            return i;
        default:
            return -1;
    }
}

// Functions whose result depends on their arguments only (and RECNO(), the same for a record
// whatever it holds).
bool pure_function(std::string_view name) {
    static const char* const kPure[] = {
        "STR",   "STRZERO", "DTOS",  "_PL",       "UPPER", "LOWER", "SUBSTR",  "LEFT",    "RIGHT",
        "PADR",  "PADL",    "PADC",  "TRIM",      "RTRIM", "LTRIM", "ALLTRIM", "DESCEND", "IF",
        "IIF",   "VAL",     "YEAR",  "MONTH",     "DAY",   "CHR",   "ASC",     "LEN",     "INT",
        "ROUND", "ABS",     "SPACE", "REPLICATE", "EMPTY", "RECNO"};
    for (const char* f : kPure)
        if (name == f) return true;
    return false;
}

// The fields of the table an expression reads (the deletion flag as field -1), when it reads
// nothing else that a record write could change (no other areas, no functions that are not
// pure, no macros, no memo fields); nullopt when that cannot be told from its text. A bare name
// that is no field of the table is a variable: it reads the same before and after a write of
// the record, so it leaves the key to the fields.
std::optional<std::vector<int>> fields_read(const Table& t, std::string_view e) {
    std::vector<int> out;
    size_t i = 0;
    auto ident = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while (i < e.size()) {
        char c = e[i];
        if (c == '"' || c == '\'') {
            size_t end = e.find(c, i + 1);
            if (end == std::string_view::npos) return std::nullopt;
            i = end + 1;
        } else if (c == '.' && i + 1 < e.size() &&
                   std::isalpha(static_cast<unsigned char>(e[i + 1]))) {
            size_t end = e.find('.', i + 1);  // .AND. .OR. .NOT. .T. .F.
            if (end == std::string_view::npos) return std::nullopt;
            i = end + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            while (i < e.size() && (std::isdigit(static_cast<unsigned char>(e[i])) || e[i] == '.'))
                ++i;
        } else if (ident(c)) {
            size_t b = i;
            while (i < e.size() && ident(e[i])) ++i;
            std::string name = upper_ascii(e.substr(b, i - b));
            size_t j = i;
            while (j < e.size() && e[j] == ' ') ++j;
            if (j < e.size() && e[j] == '(') {
                if (name == "DELETED")
                    out.push_back(-1);
                else if (!pure_function(name))
                    return std::nullopt;
            } else {
                if (j + 1 < e.size() && e[j] == '-' && e[j + 1] == '>') return std::nullopt;
                int f = t.field_index(name);
                if (f < 0) continue;  // a variable
                char type = t.fields()[static_cast<size_t>(f)].type;
                if (is_memo_type(type)) return std::nullopt;
                out.push_back(f);
            }
        } else if (c == '&' || c == '[' || c == '{' || c == ':' || c == '@') {
            return std::nullopt;
        } else {
            ++i;
        }
    }
    return out;
}

}  // namespace

bool CdxOrder::same_keys(std::string_view old_image, std::string_view new_image) {
    return same_keys(old_image, new_image, 0, std::max(old_image.size(), new_image.size()));
}

bool CdxOrder::same_keys(std::string_view old_image, std::string_view new_image, size_t from,
                         size_t to) {
    ready();
    if (!reads_known_) return false;
    if (read_to_ <= from || read_from_ >= to) {
        // The fields read lie outside the bytes changed: only that they are in both images.
        return read_to_ <= old_image.size() && read_to_ <= new_image.size();
    }
    for (const auto& [at, len] : read_spans_) {
        const size_t end = size_t{at} + len;
        if (end > old_image.size() || end > new_image.size()) return false;
        if (end <= from || at >= to) continue;  // outside the bytes the write changes
        if (std::memcmp(old_image.data() + at, new_image.data() + at, len) != 0) return false;
    }
    return true;
}

void CdxOrder::make_ready() {
    try {
        compile_tag();
    } catch (const FileError&) {
        throw;
    } catch (const RuntimeError& e) {
        if (expr::refused_in_data(e))
            throw FileError(tag_->file().path(),
                            "tag " + tag_->name() + ": key expression \"" + tag_->key_expr() +
                                (tag_->has_for() ? "\" FOR \"" + tag_->for_expr() : std::string()) +
                                "\" calls what an index may not call (" + e.what() + ")");
        // An expression the index file keeps that this table cannot evaluate: the index (or
        // the table under it) is not what the program expects. Said as a damaged index, with
        // the tag and the expression, not as the expression's own error whose subject would
        // read as a file name.
        throw FileError(tag_->file().path(),
                        "tag " + tag_->name() + ": key expression \"" + tag_->key_expr() +
                            (tag_->has_for() ? "\" FOR \"" + tag_->for_expr() : std::string()) +
                            "\" cannot be evaluated for the table (" + e.what() + ")");
    }
    ready_ = true;
}

void CdxOrder::compile_tag() {
    key_ = compile_index_text(tag_->key_expr());
    for_ = tag_->has_for() ? compile_index_text(tag_->for_expr()) : nullptr;
    key_field_ = plain_field(bag_.table(), tag_->key_expr());
    {
        auto k = fields_read(bag_.table(), tag_->key_expr());
        auto f = tag_->has_for() ? fields_read(bag_.table(), tag_->for_expr())
                                 : std::optional<std::vector<int>>(std::vector<int>());
        reads_known_ = k && f;
        reads_.clear();
        if (reads_known_) {
            reads_ = *k;
            reads_.insert(reads_.end(), f->begin(), f->end());
        }
    }
    // The key's type decides how stored keys are padded: learn it from the record shown.
    Value v = key_->eval();
    tag_->set_key_type(cdx_key_type_of(v));
    // A FOR condition that is no condition would let every record in or none, unsaid.
    if (for_ && !for_->eval().is_log())
        throw FileError(tag_->file().path(), "tag " + tag_->name() + ": key expression \"" +
                                                 tag_->key_expr() + "\" FOR \"" + tag_->for_expr() +
                                                 "\" gives no logical value");
    key_plan_ = shared_key_plan(bag_.table(), tag_->key_expr());
    if (key_plan_ && key_plan_->type() != tag_->key_type()) key_plan_.reset();
    for_plan_ = for_ ? shared_key_plan(bag_.table(), tag_->for_expr()) : nullptr;
    if (for_plan_ && for_plan_->type() != CdxKeyType::Logical) for_plan_.reset();
    // Texts a plan reads through the table's own alias: the plan names their fields.
    if (!reads_known_ && key_plan_ && (for_plan_ || !for_)) {
        reads_ = key_plan_->reads();
        if (for_plan_)
            reads_.insert(reads_.end(), for_plan_->reads().begin(), for_plan_->reads().end());
        reads_known_ = true;
    }
    read_spans_.clear();
    read_from_ = read_to_ = 0;
    const auto& fields = bag_.table().fields();
    for (int f : reads_) {
        if (f < 0) {
            read_spans_.emplace_back(0, 1);  // the deletion mark
        } else {
            const Field& fd = fields[static_cast<size_t>(f)];
            read_spans_.emplace_back(static_cast<uint32_t>(fd.offset),
                                     static_cast<uint32_t>(fd.length));
        }
        const auto& [at, len] = read_spans_.back();
        read_from_ = read_spans_.size() == 1 ? at : std::min<size_t>(read_from_, at);
        read_to_ = std::max<size_t>(read_to_, size_t{at} + len);
    }
    forget_bounds();
}

void CdxOrder::enter() {
    bag_.table().flush_record();  // a pending append or change reaches the index first
    make_current();
}

// (Made part of every move and seek: mostly nothing is put off and no station died.)
[[gnu::always_inline]] inline void CdxOrder::make_current() {
    bag_.table().build_deferred_indexes();
    if (put_off_) {
        bag_.table().flush_record();
        bag_.build_put_off(*this);
    }
    if (tag_->file().interrupted_maybe()) bag_.repair_if_interrupted();
    ready();
}

std::string CdxOrder::key_of(const Value& v, bool prefix) {
    ready();
    return cdx_key_of(v, tag_->key_type(), tag_->key_len(), prefix);
}

std::string CdxOrder::record_key() {
    std::string scratch;
    std::string_view k = record_key(scratch);
    if (k.data() == scratch.data()) return scratch;
    return std::string(k);
}

std::string_view CdxOrder::record_key(std::string& scratch) {
    ready();
    if (key_field_ >= 0) {
        Table& t = bag_.table();
        const Field& f = t.fields()[static_cast<size_t>(key_field_)];
        std::string_view raw = t.raw(key_field_);
        if (f.type == 'C' && tag_->key_type() == CdxKeyType::Character &&
            raw.size() == tag_->key_len())
            return raw;
    }
    if (key_plan_) {
        Table& t = bag_.table();
        const size_t len = tag_->key_len();
        // Written whole at the key's length where the plan can, as a build writes its keys: the
        // key key() makes, without a text that grows.
        if (key_plan_->direct()) {
            scratch.resize(len);
            if (key_plan_->key_into(t.image(), t.recno(), len, scratch.data())) return scratch;
        }
        if (key_plan_->key(t.image(), t.recno(), len, scratch)) return scratch;
    }
    scratch = key_of(key_->eval(), false);
    return scratch;
}

bool CdxOrder::record_for() {
    ready();
    if (!for_) return true;
    if (for_plan_) {
        Table& t = bag_.table();
        bool holds = false;
        if (for_plan_->test(t.image(), t.recno(), holds)) return holds;
    }
    Value v = for_->eval();
    return v.is_log() && v.log();
}

Value CdxOrder::scope(int which) const {
    return which == 0 || which == 1 ? scope_[which] : Value();
}

void CdxOrder::set_scope(int which, const Value& key) {
    if (which == 0 || which == 1) {
        scope_[which] = key;
        scoped_known_ = false;
        filtered_known_ = false;
    }
}

std::optional<std::string> CdxOrder::scope_key(int which) {
    Value s = scope(which);
    if (s.is_block()) s = expr::eval_block(s);
    if (s.is_nil()) return std::nullopt;
    return key_of(s, true);
}

namespace {

// Narrows the ends of a scope to the keys that start with a filter's prefix.
void narrow_to_prefix(std::optional<std::string>& lo, std::optional<std::string>& hi,
                      const std::string& p) {
    // "key over the prefix's length >= lo" is plain "key >= lo": the larger low end wins.
    if (!lo || p > *lo) lo = p;
    // Of two high ends the one smaller over their common length wins, the longer when equal.
    if (!hi) {
        hi = p;
    } else {
        size_t m = std::min(hi->size(), p.size());
        int c = hi->compare(0, m, p, 0, m);
        if (c > 0 || (c == 0 && p.size() > hi->size())) hi = p;
    }
}

}  // namespace

[[gnu::always_inline]] inline void CdxOrder::note_filter() {
    const int area = bag_.table().area();
    const WorkArea* w = area ? areas().area(area) : nullptr;
    // No area, or one without a filter: the empty text. (Asked at every step of a walk: the
    // text seen last is mostly the text still, and mostly empty.)
    const std::string_view text = w ? std::string_view(w->filter_text()) : std::string_view();
    if (filter_known_ && text.size() == filter_seen_.size() &&
        (text.empty() || std::memcmp(text.data(), filter_seen_.data(), text.size()) == 0))
        return;
    note_filter_text(text);
}

void CdxOrder::note_filter_text(std::string_view text) {
    filter_seen_ = text;
    filter_known_ = true;
    ++filter_gen_;
    filter_prefix_.reset();
    if (!text.empty() && tag_->key_type() == CdxKeyType::Character) {
        filter_prefix_ = cdx_filter_prefix(tag_->key_expr(), text);
        if (filter_prefix_ && filter_prefix_->size() > tag_->key_len())
            filter_prefix_->resize(tag_->key_len());
    }
}

void CdxOrder::make_bounds(Bounds& out, bool with_filter) {
    auto top = scope_key(0), bottom = scope_key(1);
    if (descending()) {
        out.lo = std::move(bottom);
        out.hi = std::move(top);
    } else {
        out.lo = std::move(top);
        out.hi = std::move(bottom);
    }
    if (!with_filter) return;
    note_filter();
    if (filter_prefix_) narrow_to_prefix(out.lo, out.hi, *filter_prefix_);
}

[[gnu::always_inline]] inline const CdxOrder::Bounds& CdxOrder::bounds(bool with_filter) {
    // The kept bounds, when they are known and nothing they depend on changed (the same checks
    // as bounds_again makes, in the same order); else bounds_again makes them.
    if (ready_ && !scope_[0].is_block() && !scope_[1].is_block() &&
        bounds_type_ == tag_->key_type() && bounds_len_ == tag_->key_len() &&
        bounds_desc_ == descending() && scoped_known_) {
        if (!with_filter) return scoped_;
        note_filter();
        if (filtered_known_ && filtered_gen_ == filter_gen_) return filtered_;
    }
    return bounds_again(with_filter);
}

const CdxOrder::Bounds& CdxOrder::bounds_again(bool with_filter) {
    ready();
    if (scope_[0].is_block() || scope_[1].is_block()) {
        make_bounds(fresh_, with_filter);
        return fresh_;
    }
    // The keys depend on the key's type and length and the direction of the tag as well.
    if (bounds_type_ != tag_->key_type() || bounds_len_ != tag_->key_len() ||
        bounds_desc_ != descending()) {
        bounds_type_ = tag_->key_type();
        bounds_len_ = tag_->key_len();
        bounds_desc_ = descending();
        forget_bounds();
    }
    if (!scoped_known_) {
        make_bounds(scoped_, false);
        scoped_known_ = true;
        filtered_known_ = false;
    }
    if (!with_filter) return scoped_;
    note_filter();
    if (!filtered_known_ || filtered_gen_ != filter_gen_) {
        filtered_ = scoped_;
        if (filter_prefix_) narrow_to_prefix(filtered_.lo, filtered_.hi, *filter_prefix_);
        filtered_known_ = true;
        filtered_gen_ = filter_gen_;
    }
    return filtered_;
}

void CdxOrder::bounds(std::optional<std::string>& lo, std::optional<std::string>& hi,
                      bool with_filter) {
    const Bounds& b = bounds(with_filter);
    lo = b.lo;
    hi = b.hi;
}

std::optional<std::string> CdxOrder::filter_prefix() {
    note_filter();
    return filter_prefix_;
}

namespace {

// A text upper-cased and without blanks outside string literals, with "ALIAS->" dropped, so
// that two spellings of one expression compare equal.
std::string normalise(std::string_view s) {
    std::string out;
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            out += c;
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            out += c;
        } else if (c == ' ' || c == '\t') {
            continue;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '>') {
            // drop the alias just read
            size_t e = out.size();
            while (e > 0 &&
                   (std::isalnum(static_cast<unsigned char>(out[e - 1])) || out[e - 1] == '_'))
                --e;
            out.resize(e);
            ++i;
        } else {
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

// Splits a normalised text at a separator that stands outside brackets and literals.
std::vector<std::string> split_top(const std::string& s, std::string_view sep) {
    std::vector<std::string> parts;
    int depth = 0;
    char quote = 0;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if (c == ')' || c == ']' || c == '}')
            --depth;
        else if (depth == 0 && s.compare(i, sep.size(), sep) == 0) {
            parts.push_back(s.substr(start, i - start));
            i += sep.size() - 1;
            start = i + 1;
        }
    }
    parts.push_back(s.substr(start));
    return parts;
}

}  // namespace

std::optional<std::string> cdx_filter_prefix(std::string_view key_expr, std::string_view filter) {
    std::vector<std::string> key_parts = split_top(normalise(key_expr), "+");
    for (const std::string& cond : split_top(normalise(filter), ".AND.")) {
        // <expression> = "literal" or <expression> == "literal", nothing else.
        size_t eq = std::string::npos;
        char quote = 0;
        for (size_t i = 0; i < cond.size(); ++i) {
            if (quote) {
                if (cond[i] == quote) quote = 0;
            } else if (cond[i] == '"' || cond[i] == '\'') {
                quote = cond[i];
            } else if (cond[i] == '=') {
                eq = i;
                break;
            }
        }
        if (eq == std::string::npos || eq == 0) continue;
        char before = cond[eq - 1];
        if (before == '<' || before == '>' || before == '!' || before == ':') continue;
        size_t lit = eq + 1;
        if (lit < cond.size() && cond[lit] == '=') ++lit;
        if (lit + 2 > cond.size()) continue;
        char q = cond[lit];
        if ((q != '"' && q != '\'') || cond.back() != q || cond.find(q, lit + 1) != cond.size() - 1)
            continue;
        std::vector<std::string> left = split_top(cond.substr(0, eq), "+");
        if (left.size() > key_parts.size()) continue;
        if (!std::equal(left.begin(), left.end(), key_parts.begin())) continue;
        std::string text = cond.substr(lit + 1, cond.size() - lit - 2);
        if (text.empty()) continue;
        return text;
    }
    return std::nullopt;
}

[[gnu::always_inline]] inline bool CdxOrder::in_range(std::string_view key,
                                                      const std::optional<std::string>& lo,
                                                      const std::optional<std::string>& hi) const {
    if (lo && key.substr(0, lo->size()) < *lo) return false;
    if (hi && key.substr(0, hi->size()) > *hi) return false;
    return true;
}

CdxPos CdxOrder::phys_begin(const std::optional<std::string>& lo,
                            const std::optional<std::string>& hi) {
    CdxPos p = lo ? tag_->lower_bound_prefix(*lo) : tag_->first();
    if (p.valid() && !in_range(tag_->key_at(p), lo, hi)) return {};
    return p;
}

CdxPos CdxOrder::phys_end(const std::optional<std::string>& lo,
                          const std::optional<std::string>& hi) {
    CdxPos p;
    if (hi) {
        p = tag_->upper_bound_prefix(*hi);
        if (p.valid())
            tag_->prev(p);
        else
            p = tag_->last();
    } else {
        p = tag_->last();
    }
    if (p.valid() && !in_range(tag_->key_at(p), lo, hi)) return {};
    return p;
}

uint32_t CdxOrder::land(const CdxPos& p) {
    if (!p.valid()) {
        last_.p = {};
        last_.rec = 0;
        last_.gen = 0;
        return 0;
    }
    last_.p = p;
    take_key(last_.key, tag_->key_at(p));
    last_.rec = tag_->recno_at(p);
    last_.gen = tag_->file().generation();
    note_leaf(p, last_.rec);
    return last_.rec;
}

// One step in the order's direction (forward) or against it, within the scope. The position
// is found again by key and record number when the file changed since it was taken.
bool CdxOrder::step(Cur& c, bool forward) {
    return read_mended([&] { return step_locked(c, forward); });
}

bool CdxOrder::step_locked(Cur& c, bool forward) {
    const Bounds& b = bounds();
    const bool phys_forward = forward != descending();
    bool need_step = true;
    if (c.gen != tag_->file().generation() || !c.p.valid()) {
        CdxPos p = tag_->lower_bound(c.key, c.rec);
        if (!(p.valid() && tag_->key_at(p) == c.key && tag_->recno_at(p) == c.rec)) {
            // The entry is gone: p is already the next one in stored order.
            need_step = false;
            if (!phys_forward) {
                if (p.valid())
                    tag_->prev(p);
                else
                    p = tag_->last();
            }
        }
        c.p = p;
    }
    if (need_step) {
        if (phys_forward)
            tag_->next(c.p);
        else
            tag_->prev(c.p);
    }
    if (!c.p.valid() || !in_range(tag_->key_at(c.p), b.lo, b.hi)) {
        c.p = {};
        return false;
    }
    const uint32_t from = c.rec;
    take_key(c.key, tag_->key_at(c.p));
    c.rec = tag_->recno_at(c.p);
    c.gen = tag_->file().generation();
    // The record after the one stepped to, on the same leaf, is asked of memory while the walk
    // reads this one (records in key order lie apart in the file).
    const size_t at = static_cast<size_t>(c.p.idx);
    const size_t n = c.p.leaf->size();
    if (phys_forward ? at + 1 < n : at > 0)
        bag_.table().prefetch_next(from, c.p.leaf->recs[phys_forward ? at + 1 : at - 1]);
    return true;
}

CdxPos CdxOrder::locate(uint32_t recno, std::string* key) {
    if (last_.rec == recno && last_.gen == tag_->file().generation() && last_.p.valid()) {
        *key = last_.key;
        return last_.p;
    }
    std::string_view k = record_key(*key);
    if (k.data() != key->data()) key->assign(k);
    return tag_->lower_bound(*key, recno);
}

// One skip: under one index lock, from where the last navigation stood when that is `from` and
// the file has not changed since (no record is read), else from the record's key.
uint32_t CdxOrder::move(uint32_t from, bool forward) {
    make_current();
    return read_mended([&] { return move_locked(from, forward); });
}

uint32_t CdxOrder::move_locked(uint32_t from, bool forward) {
    if (!(last_.rec == from && last_.p.valid() && last_.gen == tag_->file().generation())) {
        // The record's key is worked out into the room of the last position's (no longer it).
        last_.gen = 0;
        last_.p = {};
        std::string_view k = record_key(last_.key);
        if (k.data() != last_.key.data()) last_.key.assign(k);
        const std::string& key = last_.key;
        if (!leaf_of_) leaf_of_ = std::make_unique<LeafOf[]>(kLeafSlots);
        const LeafOf& seen = leaf_of_[from % kLeafSlots];
        CdxPos p;
        if (seen.rec == from) p = tag_->entry_in_cached_leaf(seen.leaf, key, from);
        if (!p.valid()) p = tag_->lower_bound(key, from);
        // A record that is not in the tag steps from where its key would stand.
        bool exact = p.valid() && tag_->key_at(p) == key && tag_->recno_at(p) == from;
        last_.rec = from;
        last_.gen = exact ? tag_->file().generation() : 0;
        last_.p = exact ? p : CdxPos{};
    }
    if (!step(last_, forward)) return land({});
    note_leaf(last_.p, last_.rec);
    return last_.rec;
}

uint32_t CdxOrder::first() {
    enter();
    return read_mended([&] {
        const Bounds& b = bounds();
        return land(descending() ? phys_end(b.lo, b.hi) : phys_begin(b.lo, b.hi));
    });
}

uint32_t CdxOrder::last() {
    enter();
    return read_mended([&] {
        const Bounds& b = bounds();
        return land(descending() ? phys_begin(b.lo, b.hi) : phys_end(b.lo, b.hi));
    });
}

uint32_t CdxOrder::next(uint32_t from) {
    return move(from, true);
}
uint32_t CdxOrder::prev(uint32_t from) {
    return move(from, false);
}

Order::SeekResult CdxOrder::seek(const Value& key, bool soft, bool last,
                                 const std::function<bool(uint32_t)>& visible) {
    enter();
    // The key sought and the cursor are the order's own, kept from seek to seek for their room,
    // but in a seek inside this one (from the visibility test), which makes its own. The cursor
    // holds no page when the seek ends.
    struct Depth {
        int& depth;
        Cur& cursor;
        ~Depth() {
            if (--depth == 0) cursor.p = {};
        }
    } depth{++seek_depth_, seek_cur_};
    Cur inner_cursor;
    std::string inner_key;
    const bool outer = seek_depth_ == 1;
    // A check the last seek left is this one's now; the seek an area makes again after the
    // first read's check built the tags again compares once more but mends no more.
    if (outer) landing_due_ = false;
    struct AfterMend {
        bool& flag;
        bool before;
        ~AfterMend() { flag = before; }
    } after_mend{mended_, mended_};
    if (outer && std::exchange(next_after_mend_, false)) mended_ = true;
    Cur& c = outer ? seek_cur_ : inner_cursor;
    std::string& k = outer ? seek_key_ : inner_key;
    ready();
    cdx_key_into(key, tag_->key_type(), tag_->key_len(), true, k);
    const size_t hash = std::hash<std::string_view>{}(k);
    uint32_t near = 0;  // the leaf the key was found in lately
    if (seek_leaf_ && seek_leaf_[hash % kSeekSlots].hash == hash)
        near = seek_leaf_[hash % kSeekSlots].leaf;
    const bool asc = !descending();
    // A key that begins with the one sought.
    auto matches = [&](std::string_view e) {
        return e.size() >= k.size() && std::memcmp(e.data(), k.data(), k.size()) == 0;
    };
    auto can_stand = [&](uint32_t r) { return !visible || visible(r); };
    bool from_last = false;
    read_mended([&] {
        c.p = {};
        c.rec = 0;
        c.gen = 0;
        from_last = false;
        const Bounds& b = bounds();
        const std::optional<std::string>& lo = b.lo;
        const std::optional<std::string>& hi = b.hi;
        CdxPos p;
        if (last) {
            if (asc) {
                p = tag_->upper_bound_prefix(k);
                if (p.valid())
                    tag_->prev(p);
                else
                    p = tag_->last();
            } else {
                p = tag_->lower_bound_prefix(k);
            }
            from_last = p.valid() && matches(tag_->key_at(p)) && in_range(tag_->key_at(p), lo, hi);
        }
        if (!from_last) {
            if (asc) {
                p = tag_->lower_bound_prefix(k, near);
            } else {
                p = tag_->upper_bound_prefix(k);
                if (p.valid())
                    tag_->prev(p);
                else
                    p = tag_->last();
            }
            if (p.valid() && !in_range(tag_->key_at(p), lo, hi)) {
                std::string_view e = tag_->key_at(p);
                bool before = asc ? (lo && e.substr(0, lo->size()) < *lo)
                                  : (hi && e.substr(0, hi->size()) > *hi);
                p = before ? (asc ? phys_begin(lo, hi) : phys_end(lo, hi)) : CdxPos{};
            }
        }
        if (p.valid()) {
            c.p = p;
            c.rec = tag_->recno_at(p);
            take_key(c.key, tag_->key_at(p));
            c.gen = tag_->file().generation();
            if (!seek_leaf_) seek_leaf_ = std::make_unique<SeekLeaf[]>(kSeekSlots);
            seek_leaf_[hash % kSeekSlots] = {hash, p.leaf->off};
        }
    });
    // The record a seek lands on, which the area reads, holds the key of the entry that names
    // it: one that does not is a broken tree (record numbers of entries swapped, an entry left
    // by a writer that died), built again under the index's lock, and the seek made again.
    // Once: a record that still differs from its entry in the tree built afresh for it is not
    // a break of the tree (the record reads otherwise than the build read it), and is told.
    // A record not read yet is compared when it first is (a seek nobody reads a record after
    // reads none).
    // The tree the seek read changed before the record was compared (another station mended
    // it): the seek is made again in the tree as it stands, as after a mend of its own.
    bool misplaced_gone = false;
    const auto misplaced = [&] {
        if (!(visible && key_checked() && bag_.table().recno() == c.rec)) return false;
        if (outer && !bag_.table().record_read()) {
            landing_key_.assign(c.key);
            landing_rec_ = c.rec;
            landing_due_ = true;
            landing_after_mend_ = mended_;
            return false;
        }
        if (record_key(check_room_) == std::string_view(c.key)) return false;
        if (mended_) {
            bag_.tell_unlike_after_rebuild(*this, c.rec);
            return false;
        }
        return mend_misplaced(c.rec, c.key, misplaced_gone);
    };
    // The seek made again in the tree the mend built, comparing once more but mending no more.
    const auto again = [&] {
        struct Again {
            bool& flag;
            bool before;
            ~Again() { flag = before; }
        } restore{mended_, mended_};
        mended_ = true;
        return seek(key, soft, last, visible);
    };
    if (from_last) {
        // The last matching key first, then back over matches the area may not stand on.
        bool ok = c.p.valid();
        while (ok && matches(c.key)) {
            if (can_stand(c.rec)) {
                if (misplaced() || misplaced_gone) return again();
                return {land(c.p), true};
            }
            ok = step(c, false);
        }
        // None of the matches can be stood on: as a seek for the first one.
        return seek(key, soft, false, visible);
    }
    bool ok = c.p.valid();
    // A hard seek that lands past the matching keys finds nothing whatever records stand
    // there: their records are not read.
    while (ok && (soft || matches(c.key)) && !can_stand(c.rec)) ok = step(c, true);
    if (!ok) return {land({}), false};
    if ((soft || matches(c.key)) && (misplaced() || misplaced_gone)) return again();
    if (matches(c.key)) return {land(c.p), true};
    if (soft) return {land(c.p), false};
    land({});
    return {0, false};
}

bool CdxOrder::landing_unlike() {
    if (!landing_due_) return false;
    landing_due_ = false;
    if (bag_.table().recno() != landing_rec_ || !key_checked() ||
        record_key(check_room_) == std::string_view(landing_key_))
        return false;
    if (landing_after_mend_) {
        bag_.tell_unlike_after_rebuild(*this, landing_rec_);
        return false;
    }
    bool gone = false;
    if (!mend_misplaced(landing_rec_, landing_key_, gone) && !gone) return false;
    next_after_mend_ = true;
    return true;
}

bool CdxOrder::key_checked() const {
    return !mending_ && (key_field_ >= 0 || key_plan_) && cdx_tree_checks();
}

bool CdxOrder::mend_misplaced(uint32_t rec, const std::string& key, bool& gone) {
    mending_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{mending_};
    return bag_.mend_misplaced(*this, rec, key, gone);
}

void CdxOrder::enter_with_area() {
    // The key expression is compiled, the first time, with the table's area selected (its
    // field names are the table's), as a seek through the area has it.
    expr::DataEnvironment* env = expr::data_environment();
    const int area = bag_.table().area();
    const int saved = env ? env->current_area() : 0;
    const bool select = !ready_ && env && area != 0 && saved != area;
    if (select) env->select_area(area);
    try {
        enter();
    } catch (...) {
        if (select) env->select_area(saved);
        throw;
    }
    if (select) env->select_area(saved);
}

void CdxOrder::read_range(std::string_view lo, std::string_view hi,
                          const std::function<void()>& start, const KeyVisitor& take) {
    const size_t klen = tag_->key_len();
    if (lo.size() > klen) lo = lo.substr(0, klen);
    if (hi.size() > klen) hi = hi.substr(0, klen);
    read_mended([&] {
        start();
        CdxPos p = lo.empty() ? tag_->first() : tag_->lower_bound_prefix(lo);
        // Leaf by leaf: a leaf's keys rise, so when its last key lies within hi all of them do
        // and none is compared; otherwise the entries up to the first key past hi are taken.
        while (p.valid()) {
            const CdxNode& n = *p.leaf;
            const size_t end = n.size();
            const char* const keys = n.keys.data();
            const uint32_t* const recs = n.recs.data();
            size_t i = static_cast<size_t>(p.idx), stop = end;
            const auto past_hi = [&](size_t at) {
                return std::memcmp(keys + at * klen, hi.data(), hi.size()) > 0;
            };
            if (!hi.empty() && past_hi(end - 1)) {
                stop = i;
                while (stop < end && !past_hi(stop)) ++stop;
            }
            for (; i < stop; ++i)
                if (!take(std::string_view(keys + i * klen, klen), recs[i])) return;
            if (stop < end) return;
            p.idx = static_cast<int>(end) - 1;
            tag_->next(p);
        }
    });
}

void CdxOrder::keys_in_range(std::string_view lo, std::string_view hi, const KeyVisitor& visit) {
    enter_with_area();
    // The buffers are taken out while they are used, so that a visit may walk this order again.
    std::string keys = std::move(range_keys_);
    std::vector<uint32_t> recs = std::move(range_recs_);
    struct GiveBack {
        CdxOrder& o;
        std::string& keys;
        std::vector<uint32_t>& recs;
        ~GiveBack() {
            o.range_keys_ = std::move(keys);
            o.range_recs_ = std::move(recs);
        }
    } give_back{*this, keys, recs};
    const size_t klen = tag_->key_len();
    read_range(
        lo, hi,
        [&] {
            // A read that starts over (another station changed the file) gathers afresh.
            keys.clear();
            recs.clear();
        },
        [&](std::string_view k, uint32_t recno) {
            keys.append(k.data(), klen);
            recs.push_back(recno);
            return true;
        });
    for (size_t i = 0; i < recs.size(); ++i)
        if (!visit(std::string_view(keys).substr(i * klen, klen), recs[i])) break;
}

void CdxOrder::each_key_in_range(std::string_view lo, std::string_view hi,
                                 const KeyVisitor& visit, const std::function<void()>& again) {
    enter_with_area();
    // The leaves the visit has passed are not needed again: the cache keeps few pages meanwhile
    // (leaves go first), so that a long range does not fill it.
    CdxFile& file = tag_->file();
    // The leaves are read a run of pages at a time.
    struct Limit {
        CdxFile& f;
        size_t before;
        bool ahead;
        ~Limit() {
            f.set_cache_limit(before);
            f.set_read_ahead(ahead);
        }
    } limit{file, file.cache_limit(), file.read_ahead()};
    file.set_cache_limit(std::min<size_t>(limit.before, kVisitCachePages));
    file.set_read_ahead(true);
    bool first = true;
    read_range(
        lo, hi,
        [&] {
            if (!first) again();
            first = false;
        },
        visit);
}

uint64_t CdxOrder::key_count() {
    enter();
    return read_mended([&] { return key_count_locked(); });
}

uint64_t CdxOrder::key_count_locked() {
    const Bounds& bs = bounds(false);
    const std::optional<std::string>&lo = bs.lo, &hi = bs.hi;
    const bool hide = set_deleted();
    if (!lo && !hi && !hide) return tag_->count();
    CdxPos b = phys_begin(lo, hi), e = phys_end(lo, hi);
    if (!b.valid() || !e.valid()) return 0;
    if (std::make_pair(tag_->key_at(b), tag_->recno_at(b)) >
        std::make_pair(tag_->key_at(e), tag_->recno_at(e)))
        return 0;
    return hide ? count_shown(b, e) : tag_->count_between(b, e);
}

uint64_t CdxOrder::count_shown(CdxPos a, const CdxPos& b) {
    // Deleted records are hidden: their keys do not count, so every record is looked at.
    Table& t = bag_.table();
    // The records are gathered a run at a time and their marks asked together, so that in
    // shared use they are read in few reads (all within this count, under its index lock).
    constexpr size_t kRun = 65536;
    const std::string end_key(tag_->key_at(b));
    const uint32_t end_rec = tag_->recno_at(b);
    uint64_t n = 0;
    std::vector<uint32_t>& run = count_run_;
    run.clear();
    for (bool ok = a.valid(); ok; ok = tag_->next(a)) {
        uint32_t r = tag_->recno_at(a);
        run.push_back(r);
        if (run.size() == kRun) {
            n += t.count_undeleted(run);
            run.clear();
        }
        if (r == end_rec && tag_->key_at(a) == end_key) break;
    }
    if (!run.empty()) n += t.count_undeleted(run);
    run.clear();
    return n;
}

uint64_t CdxOrder::key_no(uint32_t recno) {
    enter();
    return read_mended([&] { return key_no_locked(recno); });
}

uint64_t CdxOrder::key_no_locked(uint32_t recno) {
    std::string key;
    CdxPos p = locate(recno, &key);
    if (!p.valid() || tag_->key_at(p) != key || tag_->recno_at(p) != recno) return 0;
    const Bounds& bs = bounds(false);
    const std::optional<std::string>&lo = bs.lo, &hi = bs.hi;
    if (!in_range(key, lo, hi)) return 0;
    const bool hide = set_deleted();
    if (descending()) {
        CdxPos e = phys_end(lo, hi);
        if (!e.valid()) return 0;
        return hide ? count_shown(p, e) : tag_->count_between(p, e);
    }
    if (!lo && !hide) return tag_->count_before(p) + 1;
    CdxPos b = phys_begin(lo, hi);
    if (!b.valid()) return 0;
    return hide ? count_shown(b, p) : tag_->count_between(b, p);
}

// Bags ------------------------------------------------------------------------------------------

std::unique_ptr<CdxBag> CdxBag::open(Table& table, const std::string& path, bool structural) {
    std::unique_ptr<CdxBag> b(new CdxBag(table));
    b->file_ = CdxFile::open(path, table.read_only(), table.exclusive());
    b->structural_ = structural;
    b->sync_orders();
    b->take_spare_written();
    return b;
}

std::unique_ptr<CdxBag> CdxBag::create(Table& table, const std::string& path, bool structural) {
    std::unique_ptr<CdxBag> b(new CdxBag(table));
    b->file_ = CdxFile::create(path);
    b->file_->set_exclusive(table.exclusive());
    b->structural_ = structural;
    b->take_spare_written();
    return b;
}

CdxBag::~CdxBag() noexcept {
    if (written_.empty()) return;
    // Kept for the next bag of a table of the same record length: a few bags' worth (each at
    // most about 256 KB of images), the one kept longest going first.
    constexpr size_t kSpareBags = 4;
    try {
        std::vector<SpareWritten>& spare = spare_written();
        if (spare.size() >= kSpareBags) spare.erase(spare.begin());
        spare.push_back({table_.header().record_length, std::move(written_)});
    } catch (...) {
        // Not kept: the slots are freed with the bag.
    }
}

std::vector<CdxBag::SpareWritten>& CdxBag::spare_written() {
    // Never destroyed: a bag may go after the statics are gone, at the process's end.
    static auto* spare = new std::vector<SpareWritten>();
    return *spare;
}

void CdxBag::take_spare_written() {
    std::vector<SpareWritten>& spare = spare_written();
    const size_t length = table_.header().record_length;
    for (size_t i = spare.size(); i-- > 0;) {
        if (spare[i].record_length != length) continue;
        written_ = std::move(spare[i].slots);
        spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(i));
        // The slots name another table's records: none stands for a record of this one.
        forget_written();
        return;
    }
}

void CdxBag::sync_orders() {
    // One read lock for the whole list of tags (each look at it would take and give back its
    // own): the tags as one state of the file shows them.
    CdxFile::ReadLock lk(*file_);
    tags_gone_seen_ = file_->tags_gone();
    forget_written();
    key_spans_ready_ = false;
    std::vector<std::unique_ptr<CdxOrder>> fresh;
    for (size_t i = 0; i < file_->tag_count(); ++i) {
        CdxTag& t = file_->tag(i);
        std::unique_ptr<CdxOrder> o;
        for (auto& old : orders_)
            if (old && old->name() == t.name()) {
                o = std::move(old);
                if (&o->tag() != &t) o->retag(t);
            }
        if (!o) o = std::make_unique<CdxOrder>(*this, t);
        fresh.push_back(std::move(o));
    }
    for (auto& old : orders_)
        if (old) retired_.push_back(std::move(old));  // callers may still hold the pointer
    orders_ = std::move(fresh);
}

CdxOrder* CdxBag::find_order(std::string_view tag) {
    CdxTag* t = file_->find_tag(tag);
    if (!t) return nullptr;
    for (auto& o : orders_)
        if (&o->tag() == t) return o.get();
    return nullptr;
}

void CdxBag::in_area(const std::function<void()>& work) {
    expr::DataEnvironment* env = expr::data_environment();
    int area = table_.area();
    if (!env || area == 0 || env->current_area() == area) {
        work();
        return;
    }
    int saved = env->current_area();
    env->select_area(area);
    try {
        work();
    } catch (...) {
        env->select_area(saved);
        throw;
    }
    env->select_area(saved);
}

namespace {

// The bytes [from, to) outside which two record images are equal (from == to: equal images;
// images of different lengths differ everywhere).
void differing_span(std::string_view a, std::string_view b, size_t& from, size_t& to) {
    const size_t n = a.size();
    if (b.size() != n) {
        from = 0;
        to = std::max(n, b.size());
        return;
    }
    const char* x = a.data();
    const char* y = b.data();
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            uint64_t u, v;
            std::memcpy(&u, x + i, 8);
            std::memcpy(&v, y + i, 8);
            if (uint64_t d = u ^ v) {
                i += static_cast<size_t>(std::countr_zero(d) >> 3);
                break;
            }
        }
    }
    while (i < n && x[i] == y[i]) ++i;
    if (i == n) {
        from = to = 0;
        return;
    }
    size_t j = n;
    if constexpr (std::endian::native == std::endian::little) {
        for (; j >= i + 8; j -= 8) {
            uint64_t u, v;
            std::memcpy(&u, x + j - 8, 8);
            std::memcpy(&v, y + j - 8, 8);
            if (uint64_t d = u ^ v) {
                j = j - 8 + static_cast<size_t>((63 - std::countl_zero(d)) >> 3) + 1;
                break;
            }
        }
    }
    while (j > i && x[j - 1] == y[j - 1]) --j;
    from = i;
    to = j;
}

}  // namespace

CdxBag::Written* CdxBag::find_written(uint32_t recno) {
    if (written_.empty()) return nullptr;
    Written& w = written_[recno & (written_.size() - 1)];
    return w.valid && w.recno == recno ? &w : nullptr;
}

void CdxBag::forget_written() {
    for (Written& w : written_) w.valid = false;
}

bool CdxBag::read_bytes_known() {
    if (!key_spans_ready_) {
        key_spans_.clear();
        key_spans_whole_ = true;
        for (auto& o : orders_) {
            // What an order put off reads changes nothing until it is built.
            if (o->put_off_) continue;
            o->ready();
            if (!o->reads_known_) {
                key_spans_whole_ = false;
                break;
            }
            key_spans_.insert(key_spans_.end(), o->read_spans_.begin(), o->read_spans_.end());
        }
        // Sorted and joined where they touch or overlap: one comparison per stretch of bytes.
        std::sort(key_spans_.begin(), key_spans_.end());
        size_t out = 0;
        for (const auto& [at, len] : key_spans_) {
            if (out > 0 && at <= key_spans_[out - 1].first + key_spans_[out - 1].second) {
                auto& last = key_spans_[out - 1];
                last.second = std::max(last.second, at + len - last.first);
            } else {
                key_spans_[out++] = {at, len};
            }
        }
        key_spans_.resize(out);
        key_spans_ready_ = true;
    }
    return key_spans_whole_;
}

bool CdxBag::same_read_bytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (!read_bytes_known()) return a == b;
    for (const auto& [at, len] : key_spans_) {
        if (size_t{at} + len > a.size()) return false;
        if (std::memcmp(a.data() + at, b.data() + at, len) != 0) return false;
    }
    return true;
}

void CdxBag::record_key_into(size_t i, std::string& out) {
    std::string_view k = orders_[i]->record_key(out);
    if (k.data() != out.data() || k.size() != out.size()) out.assign(k);
}

bool CdxBag::leaves_keys(const RecordImage& old_image, const RecordImage& new_image) {
    // Only once the bytes the orders read are known (worked out by an earlier write, with the
    // orders compiled in their area).
    return key_spans_ready_ && key_spans_whole_ && !orders_.empty() && !old_image.bytes.empty() &&
           !new_image.bytes.empty() && same_read_bytes(old_image.bytes, new_image.bytes);
}

void CdxBag::before_write(const RecordImage& old_image, const RecordImage& new_image) {
    // A change of fields no key or condition reads leaves the index as it is: no lock, and no
    // new version of the file for the other stations. An order whose fields the write leaves
    // as they were keeps its key without working it out, before or after.
    const bool both = !old_image.bytes.empty() && !new_image.bytes.empty();
    const size_t n = orders_.size();
    old_keys_ready_ = false;
    // Most writes change no byte any order reads: one look at those bytes tells, without
    // asking each order. Once the bytes are known the record writer has looked already
    // (leaves_keys), and a write that comes here changes some of them.
    if (both && n > 0 && !key_spans_ready_ && read_bytes_known() &&
        same_read_bytes(old_image.bytes, new_image.bytes)) {
        same_.assign(n, 1);
        untouched_ = true;
        return;
    }
    same_.assign(n, 0);
    untouched_ = both && n > 0;
    if (both) {
        size_t from = 0, to = 0;
        differing_span(old_image.bytes, new_image.bytes, from, to);
        // An order put off is left alone whatever the write changes.
        for (size_t i = 0; i < n; ++i) {
            same_[i] = orders_[i]->put_off_ ||
                       orders_[i]->same_keys(old_image.bytes, new_image.bytes, from, to);
            untouched_ = untouched_ && same_[i];
        }
    } else {
        for (size_t i = 0; i < n; ++i) same_[i] = orders_[i]->put_off_;
    }
    if (untouched_) return;
    Written* known = old_image.bytes.empty() ? nullptr : find_written(old_image.recno);
    // Keys worked out when the change began come first (the old image reads a memo text
    // rewritten since); else the kept image is most often the record as stored (one comparison
    // of the whole), or the bytes the orders read tell.
    if (!old_image.bytes.empty() && stored_keys_recno_ == old_image.recno &&
        stored_keys_.size() == n) {
        old_keys_ = stored_keys_;  // a copy: a failed write is tried again with them
        old_keys_whole_ = true;
    } else if (known && known->keys.size() == n &&
               (known->image == old_image.bytes ||
                same_read_bytes(known->image, old_image.bytes))) {
        old_keys_.swap(known->keys);
        old_keys_whole_ = true;
    } else {
        old_keys_.resize(n);
        for (Key& k : old_keys_) k.in = false;
        old_keys_whole_ = true;
        if (!old_image.bytes.empty())
            for (size_t i = 0; i < n; ++i) {
                if (same_[i]) {
                    // An order put off has no keys to keep: the others may still be whole.
                    if (!orders_[i]->put_off_) old_keys_whole_ = false;
                    continue;
                }
                if (orders_[i]->record_for()) {
                    old_keys_[i].in = true;
                    record_key_into(i, old_keys_[i].bytes);
                }
            }
    }
    if (known) known->valid = false;
    old_keys_ready_ = true;
    // In shared use the index stays locked, and marked as being changed, from before the record
    // is written until its keys are in: a station that dies in between leaves the mark, and the
    // next user rebuilds the index instead of trusting one that lacks the record. Within a run
    // that holds both the records and the index's pages in memory the mark is owed until the
    // first of them goes to a file.
    if (!file_->exclusive() && !file_->read_only()) {
        held_.emplace(*file_);
        try {
            file_->begin_change(hold_mark_ && batch_);
        } catch (...) {
            held_.reset();
            throw;
        }
    } else if (!file_->read_only() && !file_->busy_marked()) {
        // In exclusive use the keys' change stays in memory; the mark of it goes to the file
        // before the record does: a station that dies once the record is written finds the
        // index marked at its next opening, which builds it again from the table.
        CdxFile::WriteLock lk(*file_);
        file_->begin_change();
    }
}

void CdxBag::write_failed() {
    untouched_ = false;
    old_keys_ready_ = false;
    same_.clear();
    forget_written();
    held_.reset();
}

void CdxBag::after_write(const RecordImage& old_image, const RecordImage& new_image) {
    struct Release {  // the lock held since before_write goes whatever happens here
        std::optional<CdxFile::WriteLock>& held;
        ~Release() noexcept(false) {
            if (held) held.reset();
        }
    } release{held_};
    stored_keys_recno_ = 0;  // the record is stored as changed
    if (untouched_) {
        untouched_ = false;
        // The keys the record had are its keys still. Kept ones stay as they are: they are
        // taken only for an image that reads as the kept one to every order.
        return;
    }
    // Keys are worked out before the tree is changed; an order the write left alone keeps
    // the key it had (known only when the old keys are).
    const size_t n = orders_.size();
    // With every order put off there is no key to change nor to keep: the keys kept for the
    // records written meanwhile are forgotten when the orders are built (built_put_off), and
    // until then a write of the same record takes none of them (each order is left alone).
    bool any_kept = false;
    for (size_t i = 0; i < n && !any_kept; ++i) any_kept = !orders_[i]->put_off_;
    if (!any_kept) {
        old_keys_ready_ = false;
        same_.clear();
        return;
    }
    if (!old_keys_ready_ || old_keys_.size() != n || old_image.bytes.empty()) {
        old_keys_.resize(n);
        for (Key& k : old_keys_) k.in = false;
        old_keys_whole_ = true;
    }
    old_keys_ready_ = false;
    if (same_.size() != n || old_image.bytes.empty() || new_image.bytes.empty())
        same_.assign(n, 0);
    // An order put off keeps its entries as they are (built again at its first use).
    for (size_t i = 0; i < n; ++i)
        if (orders_[i]->put_off_) same_[i] = 1;
    new_keys_.resize(n);
    for (Key& k : new_keys_) k.in = false;
    bool new_keys_whole = true;
    if (!new_image.bytes.empty())
        for (size_t i = 0; i < n; ++i) {
            if (same_[i]) {
                // An order put off has no key (its `in` stays false): nothing to carry.
                if (orders_[i]->put_off_) continue;
                // The old key is the new one (the tree is not touched for this order).
                if (old_keys_whole_) {
                    // The texts trade their rooms: no copy, no move through a third key.
                    new_keys_[i].bytes.swap(old_keys_[i].bytes);
                    std::swap(new_keys_[i].in, old_keys_[i].in);
                } else {
                    new_keys_whole = false;
                }
                continue;
            }
            if (orders_[i]->record_for()) {
                new_keys_[i].in = true;
                record_key_into(i, new_keys_[i].bytes);
            }
        }
    uint32_t recno = new_image.recno ? new_image.recno : old_image.recno;
    CdxFile::WriteLock lk(*file_);
    for (size_t i = 0; i < n; ++i) {
        if (same_[i]) continue;
        const Key& o = old_keys_[i];
        const Key& k = new_keys_[i];
        if (o.in == k.in && (!o.in || o.bytes == k.bytes)) continue;
        CdxTag& t = orders_[i]->tag();
        try {
            if (o.in) t.remove(o.bytes, recno);
            if (k.in) t.insert(k.bytes, recno);
        } catch (const CdxDamage& e) {
            if (!note_damage(e)) throw;
            // Nothing more is written into the broken tree: the file keeps the mark of an
            // interrupted change until the next use here (or at any station) builds every tag
            // again from the table, which holds the record as written.
            file_->mark_damaged();
        }
    }
    same_.clear();
    if (!new_image.bytes.empty() && new_keys_whole) {
        // The slots grow with the record numbers written, up to about 256 KB of images in a
        // power of two of slots (a new table's bag starts small).
        constexpr size_t kWrittenBudget = 256 * 1024;
        const size_t most = std::bit_ceil(std::clamp<size_t>(
            kWrittenBudget / std::max<size_t>(new_image.bytes.size(), 1), 16, 1024));
        if (written_.size() < most && recno >= written_.size()) {
            std::vector<Written> wider(std::min(most, std::bit_ceil(size_t{recno} + 1)));
            for (Written& w : written_)
                if (w.valid) wider[w.recno & (wider.size() - 1)] = std::move(w);
            written_.swap(wider);
        }
        Written& w = written_[recno & (written_.size() - 1)];
        w.recno = recno;
        w.valid = true;
        w.image.assign(new_image.bytes);
        w.keys.swap(new_keys_);
    } else if (Written* known = find_written(recno)) {
        // Some keys are not known: the record's keys are worked out when it is written again.
        known->valid = false;
    }
    held_.reset();
}

void CdxBag::before_change() {
    if (file_->interrupted_maybe()) repair_if_interrupted();
    // Another station gave a tag a header of its own or dropped it (a mend of the directory)
    // while this one had the file open: the orders take the tags as the file holds them now.
    if (file_->maybe_changed()) {
        CdxFile::ReadLock lk(*file_);  // reads the directory again when it changed
    }
    if (file_->tags_gone() != tags_gone_seen_) sync_orders();
}

void CdxBag::keep_stored_keys(const RecordImage& stored, bool first) {
    if (!first && stored_keys_recno_ == stored.recno) return;
    stored_keys_recno_ = 0;
    // Orders whose reads are all known read no memo text: their old keys follow the image
    // (known without the area once an earlier write or change worked them out).
    if (orders_.empty() || (key_spans_ready_ && key_spans_whole_)) return;
    Table::ShownImage show(table_, stored.bytes);
    in_area([&] {
        if (read_bytes_known()) return;
        const size_t n = orders_.size();
        stored_keys_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            stored_keys_[i].in = orders_[i]->record_for();
            if (stored_keys_[i].in) record_key_into(i, stored_keys_[i].bytes);
        }
        stored_keys_recno_ = stored.recno;
    });
}

Hook<void(const std::string&, const std::string&)> show_rebuilt_tag{"show_rebuilt_tag"};
Hook<std::optional<IndexOnSpec>(const std::string&, const std::string&)> own_tag_definition{
    "own_tag_definition"};
Hook<void(const std::string&, const std::vector<std::string>&)> show_dropped_tags{
    "show_dropped_tags"};

void CdxBag::tell_rebuilt_tag(const std::string& tag, const std::string& what) {
    const std::string name = upper_ascii(std::filesystem::path(table_.path()).stem().string());
    if (tag.empty()) {
        // Every tag built again (records cut off or taken in at an opening, a damaged free list
        // or directory): the event says why.
        report_event(kEventRebuiltTag, "Odbudowane indeksy bazy " + name + ": " + what);
        if (show_rebuilt_tag.installed()) show_rebuilt_tag(name, tag);
        return;
    }
    report_event(kEventRebuiltTag, "Odbudowany uszkodzony indeks " + tag + " bazy " + name +
                                       ": " + what);
    if (show_rebuilt_tag.installed()) show_rebuilt_tag(name, tag);
}

void CdxBag::tell_unlike_after_rebuild(CdxOrder& o, uint32_t rec) {
    const std::string name = upper_ascii(std::filesystem::path(table_.path()).stem().string());
    report_event(kEventRebuiltTag, "Indeks " + o.name() + " bazy " + name + ": rekord " +
                                       std::to_string(rec) +
                                       " czyta sie` inaczej niz` indeks odbudowany z bazy");
}

void CdxBag::mark_stale_told(const std::string& why) {
    file_->mark_stale();
    if (table_.read_only()) return;
    for (const auto& [tag, what] : damaged_)
        if (tag.empty()) return;
    damaged_.emplace_back(std::string(), why);
}

namespace {

// Marks a repair as running and, under the file's write lock, asks `needed` whether the tags must
// be rebuilt; when so, `rebuild` runs and a rebuild another station left unfinished counts as done.
// The mark is taken back on every exit. Says whether the tags were rebuilt.
template <class Needed, class Rebuild>
bool repair_under_lock(bool& repairing, CdxFile& file, Needed needed, Rebuild rebuild) {
    repairing = true;
    bool built = false;
    try {
        CdxFile::WriteLock lk(file);
        if (needed()) {
            rebuild();
            if (file.interrupted_seen()) file.repaired();
            built = true;
        }
    } catch (...) {
        repairing = false;
        throw;
    }
    repairing = false;
    return built;
}

}  // namespace

bool CdxBag::mend_misplaced(CdxOrder& o, uint32_t rec, const std::string& key, bool& gone) {
    gone = false;
    if (repairing_ || table_.read_only()) return false;
    std::string what;
    const bool built = repair_under_lock(
        repairing_, *file_,
        [&] {
            // As the files hold them under the lock: a station of this program changes a record
            // and its keys under it, and one seen between the two is whole again now.
            in_area([&] {
                const uint32_t saved = table_.recno();
                table_.go_to(rec);
                std::string room;
                const std::string held(o.record_key(room));
                CdxPos p = o.tag().lower_bound(key, rec);
                if (held != key && p.valid() && o.tag().key_at(p) == key &&
                    o.tag().recno_at(p) == rec)
                    what = "rekord " + std::to_string(rec) +
                           " nie ma klucza, pod kto`rym indeks go wskazuje";
                else if (held != key)
                    gone = true;
                table_.go_to(saved);
            });
            return !what.empty();
        },
        [&] { rebuild_trees(); });
    if (built) tell_rebuilt_tag(o.name(), what);
    tell_lost_tags();
    return built;
}

bool CdxBag::note_damage(const CdxDamage& e) {
    if (table_.read_only() || !find_order(e.tag())) return false;
    for (const auto& [tag, what] : damaged_)
        if (tag == e.tag()) return true;
    damaged_.emplace_back(e.tag(), e.what());
    return true;
}

void CdxBag::repair_if_interrupted() {
    if (repairing_ || table_.read_only()) return;
    const bool built = repair_under_lock(
        repairing_, *file_,
        [&] {
            // A fault seen at each reading of the directory is told once.
            for (std::string& f : file_->take_faults())
                if (std::find(damaged_.begin(), damaged_.end(),
                              std::pair<std::string, std::string>(std::string(), f)) ==
                    damaged_.end())
                    damaged_.emplace_back(std::string(), std::move(f));
            // Another station may have rebuilt the trees meanwhile: a tag found broken is checked
            // again as the file holds it now.
            bool rebuild_all = file_->interrupted_seen();
            for (const auto& [tag, what] : damaged_) {
                if (rebuild_all) break;
                if (CdxOrder* o = find_order(tag)) try {
                        o->tag().check();
                    } catch (const CdxDamage&) {
                        rebuild_all = true;
                    }
            }
            return rebuild_all;
        },
        [&] { rebuild_trees(); });
    std::vector<std::pair<std::string, std::string>> told;
    told.swap(damaged_);
    if (built)
        for (const auto& [tag, what] : told) tell_rebuilt_tag(tag, what);
    tell_lost_tags();
}

void CdxBag::rebuild_locked() {
    if (table_.read_only()) return;
    repairing_ = true;
    try {
        CdxFile::WriteLock lk(*file_);
        rebuild_trees();
        // A mark a dead writer left goes with the trees built again.
        if (file_->interrupted_seen()) file_->repaired();
    } catch (...) {
        repairing_ = false;
        throw;
    }
    repairing_ = false;
    tell_lost_tags();
}

void CdxBag::rebuild() {
    rebuild_trees();
    if (!file_->reading()) tell_lost_tags();
}

void CdxBag::rebuild_trees() {
    separate_headers();
    std::vector<CdxOrder*> all;
    for (auto& o : orders_) all.push_back(o.get());
    rebuild_orders(all);
}

namespace {

// An expression's text as two definitions are compared: without blanks, upper-case.
std::string bare_text(std::string_view e) {
    std::string out;
    for (const char c : e)
        if (c != ' ') out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return out;
}

// Whether the tag (as its header gives it) is the one the definition makes.
bool holds_definition(const CdxTag& t, const CdxTagSpec& d) {
    return bare_text(t.key_expr()) == bare_text(d.key_expr) &&
           bare_text(t.for_expr()) == bare_text(d.for_expr) && t.unique() == d.unique &&
           t.descending() == d.descending;
}

}  // namespace

std::optional<CdxTagSpec> CdxBag::own_definition(const CdxTag& t) {
    if (!own_tag_definition.installed()) return std::nullopt;
    const std::optional<IndexOnSpec> d = own_tag_definition(table_.path(), t.name());
    if (!d || d->key_expr.empty()) return std::nullopt;
    CdxTagSpec ts;
    ts.name = t.name();
    ts.key_expr = d->key_expr;
    ts.for_expr = d->for_expr;
    ts.unique = d->unique;
    ts.descending = d->descending;
    note_own_index_text(d->key_expr);
    note_own_index_text(d->for_expr);
    return fitting(std::move(ts), false);
}

std::optional<CdxTagSpec> CdxBag::left_definition(const CdxTag& t, const CdxTag* keeper) {
    const uint32_t at = file_->header_left_by(t, keeper);
    if (at == 0) return std::nullopt;
    std::optional<CdxTagSpec> d = file_->definition_at(at);
    if (!d) return std::nullopt;
    d->name = t.name();
    return fitting(std::move(*d), true);
}

std::optional<CdxTagSpec> CdxBag::fitting(CdxTagSpec ts, bool stored) {
    bool fits = true;
    try {
        in_area([&] {
            // The key's type and length from its value for the record the table shows, as
            // INDEX ON takes them.
            const Value v = compile_index_text(ts.key_expr)->eval();
            ts.type = cdx_key_type_of(v);
            if (!stored) ts.key_len = ts.type == CdxKeyType::Character ? v.str().size() : 0;
            if (!ts.for_expr.empty() && !compile_index_text(ts.for_expr)->eval().is_log())
                fits = false;
        });
    } catch (const std::exception&) {
        return std::nullopt;  // the table is not the one the definition is made for
    }
    if (!fits ||
        (ts.type == CdxKeyType::Character && (ts.key_len == 0 || ts.key_len > cdx::kMaxKeyLen)))
        return std::nullopt;
    return ts;
}

void CdxBag::separate_headers() {
    const std::vector<std::vector<CdxTag*>> groups = file_->header_sharers();
    if (groups.empty()) return;
    CdxFile::WriteLock lk(*file_);
    std::vector<const CdxTag*> redefined;
    for (const std::vector<CdxTag*>& group : groups) {
        std::vector<std::optional<CdxTagSpec>> defs;
        for (const CdxTag* t : group) defs.push_back(own_definition(*t));
        // Whose the header is: the tag whose definition it holds; else the one tag the program
        // has no definition of, when there is one such (the header is one of the group's).
        size_t owner = group.size();
        for (size_t i = 0; i < group.size() && owner == group.size(); ++i)
            if (defs[i] && holds_definition(*group[i], *defs[i])) owner = i;
        if (owner == group.size()) {
            size_t unknown = 0;
            for (size_t i = 0; i < group.size(); ++i)
                if (!defs[i]) {
                    ++unknown;
                    owner = unknown == 1 ? i : group.size();
                }
        }
        if (owner == group.size()) {
            // Else the one whose place leaves every other's old header standing in theirs.
            size_t keeps = group.size();
            for (size_t k = 0; k < group.size() && keeps != group.size() + 1; ++k) {
                bool all = true;
                for (size_t j = 0; j < group.size() && all; ++j)
                    all = j == k || file_->header_left_by(*group[j], group[k]) != 0;
                if (all) keeps = keeps == group.size() ? k : group.size() + 1;
            }
            if (keeps < group.size()) owner = keeps;
        }
        const CdxTag* keeper = owner < group.size() ? group[owner] : nullptr;
        for (size_t i = 0; i < group.size(); ++i) {
            if (i == owner) continue;
            CdxTag& t = *group[i];
            // Without a definition of the program's, the one its old header holds.
            if (!defs[i]) defs[i] = left_definition(t, keeper);
            if (defs[i]) {
                file_->give_own_header(t, *defs[i], keeper);
                redefined.push_back(&t);
                continue;
            }
            std::string with;
            if (owner < group.size()) {
                with = "indeksu " + group[owner]->name();
            } else {
                for (const CdxTag* other : group)
                    if (other != &t) with += (with.empty() ? "" : ", ") + other->name();
                with = "wspo`lny z indeksem " + with;
            }
            lost_.emplace_back(t.name(), "jego wpis w katalogu wskazuje nagl`o`wek " + with +
                                             ", a jego klucza program nie zna");
            file_->drop_entry(t);
        }
    }
    sync_orders();
    // An order whose tag took another definition compiles it anew.
    for (auto& o : orders_)
        if (std::find(redefined.begin(), redefined.end(), &o->tag()) != redefined.end())
            o->retag(o->tag());
}

void CdxBag::tell_lost_tags() {
    if (lost_.empty()) return;
    std::vector<std::pair<std::string, std::string>> told;
    told.swap(lost_);
    const std::string name = upper_ascii(std::filesystem::path(table_.path()).stem().string());
    std::vector<std::string> tags;
    for (const auto& [tag, why] : told) {
        report_event(kEventRebuiltTag, "Usunie`ty indeks " + tag + " bazy " + name + ": " + why);
        tags.push_back(tag);
    }
    if (show_dropped_tags.installed()) show_dropped_tags(name, tags);
}

void CdxBag::rebuild_orders(const std::vector<CdxOrder*>& which) {
    std::vector<CdxKeyBatch> batches;
    in_area([&] {
        // Each order learns its key type first: the batch pads keys with the type's byte.
        for (CdxOrder* o : which) {
            o->ready();
            batches.push_back(o->tag().key_batch());
        }
        const Table::Place saved = table_.place();
        uint32_t n = table_.record_count();
        for (auto& b : batches) b.reserve(n);
        // How each order takes its FOR condition and its key from a record's bytes; what needs
        // the expressions is evaluated on the record the table stands on.
        enum class For : uint8_t { All, NotDeleted, Plan, Expr };
        enum class Key : uint8_t { Field, Plan, Expr };
        struct Way {
            For test;
            Key key;
            const KeyPlan* for_plan;
            const KeyPlan* key_plan;
            uint32_t off;  // Field: the field's bytes in the record
            size_t key_len;
        };
        std::vector<Way> ways;
        const auto& fields = table_.fields();
        for (CdxOrder* o : which) {
            Way w{};
            w.test = For::Expr;
            w.key = Key::Expr;
            w.for_plan = o->for_plan_.get();
            w.key_plan = o->key_plan_.get();
            w.key_len = o->tag().key_len();
            if (!o->for_)
                w.test = For::All;
            else if (w.for_plan)
                w.test = w.for_plan->deletion_test() ? For::NotDeleted : For::Plan;
            if (o->key_field_ >= 0) {
                const Field& f = fields[static_cast<size_t>(o->key_field_)];
                if (f.type == 'C' && o->tag().key_type() == CdxKeyType::Character &&
                    static_cast<size_t>(f.length) == w.key_len) {
                    w.key = Key::Field;
                    w.off = static_cast<uint32_t>(f.offset);
                }
            }
            if (w.key == Key::Expr && w.key_plan) w.key = Key::Plan;
            ways.push_back(w);
        }
        std::string scratch;
        RecordBlock images;
        const size_t rl = table_.header().record_length;
        // The record bytes that keys of several orders copy collated (_PL of the same fields)
        // are collated once per record, the spans that lie near each other as one.
        std::vector<std::pair<uint32_t, uint32_t>> spans;
        size_t collated_bytes = 0;
        for (const Way& w : ways) {
            if (w.key != Key::Plan) continue;
            for (const auto& sp : w.key_plan->collated_reads()) {
                spans.push_back(sp);
                collated_bytes += sp.second;
            }
        }
        std::sort(spans.begin(), spans.end());
        std::vector<std::pair<uint32_t, uint32_t>> joined;
        size_t joined_bytes = 0;
        for (const auto& [at, len] : spans) {
            if (!joined.empty() && at <= joined.back().first + joined.back().second + 16) {
                auto& last = joined.back();
                const uint32_t end = std::max(last.first + last.second, at + len);
                joined_bytes += end - (last.first + last.second);
                last.second = end - last.first;
            } else {
                joined.emplace_back(at, len);
                joined_bytes += len;
            }
        }
        const bool share = joined_bytes < collated_bytes;
        std::string collated(share ? rl : 0, ' ');
        const uint32_t block = static_cast<uint32_t>(std::max<size_t>(1, (size_t{64} << 10) / rl));
        for (uint32_t r = 1; r <= n;) {
            // The records a block at a time, straight from the file (exclusive use); else, and
            // where the file ends early, each record as the table reads it.
            const uint32_t got = table_.stored_images(r, std::min(block, n - r + 1), images);
            if (got == 0) {
                table_.go_to(r);
                for (size_t i = 0; i < which.size(); ++i)
                    if (which[i]->record_for()) batches[i].add(which[i]->record_key(scratch), r);
                ++r;
                continue;
            }
            for (uint32_t j = 0; j < got; ++j, ++r) {
                const std::string_view image(images.data() + size_t{j} * rl, rl);
                if (share)
                    for (const auto& [at, len] : joined)
                        KeyPlan::collate(image.data() + at, len, collated.data() + at);
                bool on_record = false;
                auto stand = [&] {
                    if (!on_record) table_.go_to(r);
                    on_record = true;
                };
                for (size_t i = 0; i < ways.size(); ++i) {
                    const Way& w = ways[i];
                    bool in = true;
                    switch (w.test) {
                        case For::All:
                            break;
                        case For::NotDeleted:
                            in = image[0] != '*';
                            break;
                        case For::Plan:
                            if (!w.for_plan->test(image, r, in)) {
                                stand();
                                in = which[i]->record_for();
                            }
                            break;
                        case For::Expr:
                            stand();
                            in = which[i]->record_for();
                            break;
                    }
                    if (!in) continue;
                    CdxKeyBatch& b = batches[i];
                    switch (w.key) {
                        case Key::Field:
                            std::memcpy(b.add_room(r), image.data() + w.off, w.key_len);
                            break;
                        case Key::Plan:
                            if (w.key_plan->key_into(image, r, w.key_len, b.add_room(r),
                                                     share ? collated.data() : nullptr))
                                break;
                            b.drop_last();
                            if (w.key_plan->key(image, r, w.key_len, scratch)) {
                                b.add(scratch, r);
                                break;
                            }
                            [[fallthrough]];
                        case Key::Expr:
                            stand();
                            b.add(which[i]->record_key(scratch), r);
                            break;
                    }
                }
            }
        }
        table_.go_back(saved);
    });
    CdxFile::WriteLock lk(*file_);
    // The keys of each order are sorted beside the writing of the trees (a sort needs nothing of
    // the file), and each tree is written as soon as its keys are. Of a table of up to some
    // hundred thousand records the keys of the next two orders are sorted beside the tree, each
    // on a thread of its own, so that an order of long keys (names) is sorted while the trees
    // before it are written; of a larger one only the next order's, so that the sorted entries
    // held stay two sets. A thread pays for itself from some thousands of keys on: fewer are
    // sorted before their tree (a table made empty, as the journal's are, has none).
    constexpr size_t kSortAsideFrom = 4096, kSortTwoUpTo = size_t{1} << 18;
    const size_t n_orders = std::min(which.size(), batches.size());
    size_t most = 0;
    for (const CdxKeyBatch& b : batches) most = std::max(most, b.size());
    const size_t ahead = most <= kSortTwoUpTo ? 2 : 1;  // sorts under way beside a tree
    std::vector<CdxSortedKeys> sorted(n_orders), rooms(n_orders), spares;
    const auto spare = [&] {
        CdxSortedKeys room;
        if (!spares.empty()) {
            room = std::move(spares.back());
            spares.pop_back();
        }
        return room;
    };
    // Destroyed before what the sorts read and write: a sort under way is waited for.
    std::vector<std::unique_ptr<AsideWork>> sorting(n_orders);
    size_t started = 1;  // the first order's keys are sorted here, beside the next's
    const auto start_sorts = [&](size_t upto) {
        for (; started < std::min(upto, n_orders); ++started) {
            const size_t j = started;
            if (batches[j].size() < kSortAsideFrom) continue;
            rooms[j] = spare();
            sorting[j] = std::make_unique<AsideWork>([&sorted, &batches, &rooms, j] {
                sorted[j] = cdx_sort_keys(std::move(batches[j]), std::move(rooms[j]));
            });
        }
    };
    for (size_t i = 0; i < n_orders; ++i) {
        start_sorts(i + 1 + ahead);
        if (sorting[i])
            sorting[i]->wait();
        else
            sorted[i] = cdx_sort_keys(std::move(batches[i]), spare());
        which[i]->tag().build(sorted[i]);
        sorted[i].batch = CdxKeyBatch(0, ' ');  // the keys written give their memory back
        spares.push_back(std::move(sorted[i]));
    }
    built_put_off(which);
}

void CdxBag::rebuild_order(CdxOrder& o, const std::function<void(uint32_t)>& progress,
                           const Value& key_block) {
    CdxKeyBatch batch(0, ' ');
    in_area([&] {
        o.ready();
        batch = o.tag().key_batch();
        const Table::Place saved = table_.place();
        uint32_t n = table_.record_count();
        batch.reserve(n);
        std::string scratch;
        for (uint32_t r = 1; r <= n; ++r) {
            table_.go_to(r);
            if (progress) progress(r);
            if (!o.record_for()) continue;
            if (key_block.is_block())
                batch.add(o.key_of(expr::eval_block(key_block), false), r);
            else
                batch.add(o.record_key(scratch), r);
        }
        table_.go_back(saved);
    });
    o.tag().build(std::move(batch));
    built_put_off({&o});
}

bool CdxBag::put_off_order(std::string_view tag) {
    CdxOrder* o = find_order(tag);
    if (!o) return false;
    o->put_off_ = true;
    key_spans_ready_ = false;
    return true;
}

void CdxBag::build_put_off() {
    std::vector<CdxOrder*> which;
    for (auto& o : orders_)
        if (o->put_off_) which.push_back(o.get());
    if (which.empty()) return;
    rebuild_orders(which);
}

void CdxBag::make_orders_ready() {
    in_area([&] {
        for (auto& o : orders_) o->ready();
    });
}

void CdxBag::build_put_off(CdxOrder& o) {
    if (!o.put_off_) return;
    rebuild_orders({&o});
}

void CdxBag::built_put_off(const std::vector<CdxOrder*>& built) {
    bool any = false;
    for (CdxOrder* o : built) {
        any = any || o->put_off_;
        o->put_off_ = false;
    }
    if (!any) return;
    // The keys kept for records written meanwhile lack the orders' own: worked out afresh,
    // and so are the bytes the orders read.
    forget_written();
    stored_keys_recno_ = 0;
    key_spans_ready_ = false;
}

CdxOrder& CdxBag::index_on(const IndexOnSpec& tag_def,
                           const std::function<void(uint32_t)>& progress, const Value& key_block) {
    CdxTagSpec ts;
    ts.name = tag_def.tag;
    ts.key_expr = tag_def.key_expr;
    ts.for_expr = tag_def.for_expr;
    ts.unique = tag_def.unique;
    ts.descending = tag_def.descending;
    note_own_index_text(tag_def.key_expr);
    note_own_index_text(tag_def.for_expr);
    in_area([&] {
        // The key's type and length come from its value for the record the table shows.
        Value v = expr::compile(tag_def.key_expr)->eval();
        ts.type = cdx_key_type_of(v);
        ts.key_len = ts.type == CdxKeyType::Character ? v.str().size() : 0;
        if (!tag_def.for_expr.empty())
            expr::compile(tag_def.for_expr);  // a syntax error stops here
    });
    if (ts.type == CdxKeyType::Character && ts.key_len == 0)
        throw CdxError(file_->path(),
                       "tag " + tag_def.tag + ": the key expression gives an empty text",
                       kErrDataWidth);
    file_->add_tag(ts);
    sync_orders();
    CdxOrder* o = find_order(tag_def.tag);
    // A table with no record gives the tag nothing to hold: it stays the empty tree add_tag
    // made. In exclusive use the tree is kept in memory until the write-through, and a build
    // would only free its root and take the same page again; in shared use the build's own
    // write is kept, as other stations see its version.
    if (!(file_->exclusive() && table_.record_count() == 0)) rebuild_order(*o, progress, key_block);
    return *o;
}

void CdxBag::drop_order(std::string_view tag) {
    file_->drop_tag(tag);
    sync_orders();
}

void CdxBag::flush(bool durable) {
    file_->write_through();
    if (durable) file_->sync();
}

void CdxBag::files_to_force(ForcedFiles& out) {
    file_->write_through();
    out.push_back(file_->forced());
}

void CdxBag::begin_forcing() {
    if (file_->read_only() || forcing_) return;
    forcing_.emplace(*file_);
    file_->begin_change();
}

void CdxBag::end_forcing() {
    forcing_.reset();
}

bool CdxBag::changes_unforced() {
    return !file_->read_only() && (file_->holds_changes() || fileio::has_unforced(file_->fd()));
}

void CdxBag::start_write_back() {
    file_->write_through();
    file_->start_write_back();
}

void CdxBag::begin_batch() {
    // Exclusive use keeps its changes in memory anyway.
    if (batch_depth_++ > 0 || file_->exclusive() || file_->read_only()) return;
    try {
        batch_.emplace(*file_);
    } catch (...) {
        --batch_depth_;
        throw;
    }
}

void CdxBag::end_batch() {
    if (batch_depth_ == 0 || --batch_depth_ > 0) return;
    batch_.reset();  // writes the pages (or drops them while an exception is on its way)
}

void CdxBag::prepare_end_batch(const std::function<bool()>& more) {
    if (batch_) file_->prepare_flush(more);
}

void CdxBag::drop_batch() {
    if (batch_depth_ == 0 || --batch_depth_ > 0) return;
    if (batch_) batch_->drop();
    batch_.reset();
}

namespace {
// Tables open their structural compound index through this engine.
const bool structural_opener_installed = [] {
    set_structural_index_opener([](Table& t, const std::string& path) {
        return std::unique_ptr<OrderBag>(CdxBag::open(t, path, true));
    });
    return true;
}();
}  // namespace

}  // namespace platform::db

/*
 * Runs forms: readmodal walks a list of fields, and for each one runs the entry check, edits a
 * text buffer key by key, converts the buffer into the variable and then runs the leaving check. A
 * field reaches its variable through a getter and a setter, so a memory variable, a C++ variable
 * and a code block are edited alike. The state shared by all fields and reads sits in fs(), whose
 * stack of frames lets a check or hot key start a read inside another. The routines registered
 * near the end offer the same functions to expressions by name.
 */
#include "platform/toolkit/get.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/core/memvar.h"
#include "platform/core/strict_fields.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/default_keys.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/term/layout.h"

namespace platform::tk {

namespace {

using namespace platform::term;

// One entry per running read. The kill flag belongs to the frame, so ending a nested read leaves
// the one around it running.
struct ReadFrame {
    GetPtr active;
    bool kill = false;
};

struct FormState {
    // Used as a stack: back() is the innermost read, and an empty vector means no read is running.
    std::vector<ReadFrame> reads;
    bool insert = false;
    GetList getlist;
    std::set<int> closing = {K_CTRL_END};
    // The read level at which a refused value stays on Esc (RefusedKeptOnEsc); -1 none.
    int refused_kept_at = -1;
};

// Built on the first call, so it can be used during static initialisation whatever the order of
// the source files.
FormState& fs() {
    static FormState s;
    return s;
}

// Arrays, blocks and objects compare by identity: two separate arrays with equal elements count as
// different, and an array changed in place counts as the same. Values of different types are
// unequal before any content is looked at.
bool same_value(const Value& a, const Value& b) {
    if (a.type() != b.type()) return false;
    if (a.is_array() || a.is_block() || a.is_object()) return a.same_instance(b);
    return a.exact_equal(b);
}

// Only a logical false refuses. A block that returns nothing useful, such as NIL or a number, lets
// the cursor through.
bool passes(const Value& r) {
    return !(r.is_log() && !r.log());
}

// The runtime's scoreboard: a note at the right of the top line until the next key.
struct Note {
    // -1 means no note is shown and saved holds nothing to put back.
    int col = -1;
    std::string saved;
};

Note& note() {
    static Note n;
    return n;
}

void clear_note() {
    Note& n = note();
    if (n.col < 0) return;
    restscreen(0, n.col, 0, maxcol(), n.saved);
    n.col = -1;
}

// The old note goes first, otherwise the text saved under the new one would include it and be
// restored as if it were the screen. On an 80-column screen a 16-character text starts at 80 - 16
// = 64 and covers columns 64 to 79; a text wider than the screen starts at column 0.
void scoreboard_note(std::string_view text) {
    clear_note();
    Note& n = note();
    n.col = std::max(0, maxcol() + 1 - static_cast<int>(text.size()));
    n.saved = savescreen(0, n.col, 0, maxcol());
    put_text(0, n.col, text, standard_attr());
}

}  // namespace

// --- the field ---------------------------------------------------------------------------

Get::Get(int row, int col, Getter get, Setter set, std::string name, std::string picture)
    : row_(row),
      col_(col),
      get_(std::move(get)),
      set_(std::move(set)),
      name_(std::move(name)),
      picture_text_(std::move(picture)) {
    // The getter runs already here, so the variable must be readable when the field is built. Its
    // value is also passed to parse_picture, which is why the picture is parsed again whenever the
    // value is fetched anew.
    original_ = get_();
    pic_ = parse_picture(original_, picture_text_);
    buffer_ = to_buffer(pic_, original_);
}

// The name is looked up at each read and write; no reference to the variable itself is held.
std::shared_ptr<Get> Get::memvar(int row, int col, std::string name, std::string picture) {
    std::string n = name;
    return std::make_shared<Get>(
        row, col, [n] { return platform::memvar::get(n); },
        [n](const Value& v) { platform::memvar::assign(n, v); }, std::move(name),
        std::move(picture));
}

// Both lambdas hold a bare pointer to var, so var must stay alive and in place for as long as
// anything may read or write through the field.
std::shared_ptr<Get> Get::ref(int row, int col, Value& var, std::string name, std::string picture) {
    Value* p = &var;
    return std::make_shared<Get>(
        row, col, [p] { return *p; }, [p](const Value& v) { *p = v; }, std::move(name),
        std::move(picture));
}

std::shared_ptr<Get> Get::block(int row, int col, Value b, std::string name, std::string picture) {
    return std::make_shared<Get>(
        row, col, [b] { return eval_block(b); }, [b](const Value& v) { eval_block(b, {v}); },
        std::move(name), std::move(picture));
}

// A value that is not a block leaves the check set before in place. The lambda takes the field as
// its argument and does not capture a shared pointer to it, which would make the field own itself.
// shared_from_this needs a field owned by a shared_ptr, as the factory functions create.
Get& Get::valid_block(const Value& b) {
    if (!b.is_block()) return *this;
    valid_ = [b](Get& g) {
        return passes(eval_block(b, {Value(ObjectPtr(g.shared_from_this()))}));
    };
    return *this;
}

Get& Get::when_block(const Value& b) {
    if (!b.is_block()) return *this;
    when_ = [b](Get& g) { return passes(eval_block(b, {Value(ObjectPtr(g.shared_from_this()))})); };
    return *this;
}

// Drops what was typed in favour of the variable's present value. original_ moves along with it,
// so a later assign() compares with the new value. The cursor stays where it was unless the new
// buffer is too short for it, and the active colour is used only if this is the field of the
// innermost read.
void Get::update_buffer() {
    original_ = get_();
    pic_ = parse_picture(original_, picture_text_);
    buffer_ = to_buffer(pic_, original_);
    appending_ = false;
    if (pos_ >= static_cast<int>(buffer_.size())) pos_ = 0;
    display(!fs().reads.empty() && fs().reads.back().active.get() == this);
}

void Get::display(bool active) {
    uint8_t attr =
        active ? (colour_.empty() ? enhanced_attr() : parse_colour_at(colour_, 1, enhanced_attr()))
               : (colour_.empty() ? unselected_attr()
                                  : parse_colour_at(colour_, 0, unselected_attr()));
    int width = pic_.scroll_width > 0 ? pic_.scroll_width : static_cast<int>(buffer_.size());
    // The window moves just far enough to hold the cursor. With a width of 10, offset 0 and the
    // cursor at 12, the offset becomes 12 - 10 + 1 = 3 and the cursor shows in the last column.
    if (pic_.scroll_width > 0) {
        if (pos_ < offset_) offset_ = pos_;
        if (pos_ >= offset_ + width) offset_ = pos_ - width + 1;
    } else {
        offset_ = 0;
    }
    // substr throws when its start lies past the end, hence the min; the resize pads a short rest
    // with blanks so that old characters on the screen are covered.
    std::string shown = buffer_.substr(std::min<size_t>(offset_, buffer_.size()), width);
    shown.resize(width, ' ');
    term::layout::AsField as_field;
    put_text(row_, col_, shown, attr);
    devpos(row_, col_ + std::min(pos_ - offset_, std::max(0, width - 1)));
}

bool Get::run_when() {
    return !when_ || when_(*this);
}
bool Get::run_valid() {
    return !valid_ || valid_(*this);
}

// Called once the entry check has passed, since that check may have changed the variable. changed_
// starts again at false and so tells about this visit to the field alone. The cursor goes to the
// first editable position, or to the buffer's size if the picture has none.
void Get::reset_edit() {
    original_ = get_();
    pic_ = parse_picture(original_, picture_text_);
    buffer_ = to_buffer(pic_, original_);
    changed_ = false;
    typed_ = false;
    appending_ = false;
    filled_ = false;
    offset_ = 0;
    pos_ = 0;
    while (pos_ < static_cast<int>(buffer_.size()) && !editable_at(pic_, pos_)) ++pos_;
}

// False means the text could not be converted, and the variable is then untouched. The setter runs
// only for a value that differs from original_, so leaving an unedited field has no side effect on
// the variable. Afterwards the buffer is formatted again from the value held.
bool Get::assign() {
    // As the runtime's GET: nothing typed over the value as it was shown leaves the variable as
    // it is, also a value the picture cannot show whole (a postal code stored with its dash).
    if (buffer_ == to_buffer(pic_, original_)) return true;
    bool ok = true;
    Value v = from_buffer(pic_, buffer_, original_, ok);
    if (!ok) return false;
    // What the field took of a text longer than its picture replaces the whole text.
    if (original_.is_char() && v.is_char())
        check_field_cut("the form", name_, v.str().size(), original_.str());
    if (!same_value(v, original_)) {
        set_(v);
        changed_ = true;
        // readmodal compares the variable with original_ after the leaving check; without this
        // line each ordinary edit would look like a change made by the check.
        original_ = v;
    }
    buffer_ = to_buffer(pic_, original_);
    return true;
}

// Unlike reset_edit, this keeps the buffer, original_ and changed_: the refused text stays in
// view. With typed_ false and the cursor on the first editable position, type_char clears the
// field at the next accepted character if the field is numeric or its picture asks for that.
void Get::restart_typing() {
    typed_ = false;
    appending_ = false;
    filled_ = false;
    offset_ = 0;
    pos_ = 0;
    while (pos_ < static_cast<int>(buffer_.size()) && !editable_at(pic_, pos_)) ++pos_;
}

void Get::set_pos(int p) {
    int n = static_cast<int>(buffer_.size());
    pos_ = std::clamp(p, 0, std::max(0, n - 1));
}

// Blanks the editable positions only; the fixed characters of the picture stay.
void Get::first_key_clear() {
    for (size_t i = 0; i < buffer_.size(); ++i)
        if (editable_at(pic_, static_cast<int>(i))) buffer_[i] = ' ';
    pos_ = 0;
    while (pos_ < static_cast<int>(buffer_.size()) && !editable_at(pic_, pos_)) ++pos_;
}

// Moves the whole part against the decimal point and puts the cursor on the first decimal. With
// five places before the point, "12" typed at the left gives "12   .", which becomes "   12." with
// the cursor at 6. A picture without a decimal point is left as it is.
void Get::numeric_point() {
    int dp = pic_.decimal_pos;
    if (dp < 0) return;
    std::string digits;
    for (int i = 0; i < dp; ++i)
        if (buffer_[i] != ' ' && editable_at(pic_, i)) digits += buffer_[i];
    int k = dp - 1;
    for (int i = static_cast<int>(digits.size()) - 1; i >= 0 && k >= 0; --k) {
        if (!editable_at(pic_, k)) continue;
        buffer_[k] = digits[i--];
    }
    for (; k >= 0; --k)
        if (editable_at(pic_, k)) buffer_[k] = ' ';
    pos_ = dp + 1;
    typed_ = true;
}

std::vector<int> Get::whole_positions() const {
    std::vector<int> out;
    if (pic_.type != 'N') return out;
    const int end = pic_.decimal_pos >= 0 ? pic_.decimal_pos : static_cast<int>(buffer_.size());
    for (int i = 0; i < end && i < static_cast<int>(buffer_.size()); ++i)
        if (editable_at(pic_, i)) out.push_back(i);
    return out;
}

// Grouped means that the digit positions have gaps. In "9 999 999.99" the whole part has 7
// positions spread over 9 columns, so it is grouped; in "999.99" it has 3 over 3 and is not.
bool Get::grouped_whole() const {
    const std::vector<int> w = whole_positions();
    return w.size() > 1 && w.back() - w.front() + 1 > static_cast<int>(w.size());
}

std::string Get::whole_chars() const {
    std::string out;
    for (int i : whole_positions())
        if (buffer_[i] != ' ') out += buffer_[i];
    return out;
}

// For "9 999 999.99" the characters "1234" go to positions 4, 6, 7 and 8, the separator at 1 is
// blanked and the one at 5 is shown, which gives "    1 234". Too many characters are refused
// before the buffer is touched. The picture must have a whole part, as w.front() and w.back() need
// one; callers get here only while appending_ is set, which starts from grouped_whole().
bool Get::lay_whole(const std::string& chars) {
    const std::vector<int> w = whole_positions();
    if (chars.size() > w.size()) return false;
    const size_t blanks = w.size() - chars.size();
    for (size_t i = 0; i < w.size(); ++i) buffer_[w[i]] = i < blanks ? ' ' : chars[i - blanks];
    // A separator shows only between digits.
    const int first = chars.empty() ? w.back() + 1 : w[blanks];
    for (int i = w.front(); i <= w.back(); ++i)
        if (!editable_at(pic_, i)) buffer_[i] = i < first ? ' ' : pic_.mask[static_cast<size_t>(i)];
    pos_ = w.back();
    typed_ = true;
    return true;
}

// Rebuilds the whole part from the characters present plus the new one, so the groups shift by
// themselves. False leaves the buffer unchanged, both for a character that does not belong and for
// a digit that no longer fits.
bool Get::type_grouped(uint8_t ch) {
    const std::string have = whole_chars();
    const bool digit = ch >= '0' && ch <= '9';
    // The sign only before the first digit.
    if (!digit && !(ch == '-' && have.empty())) return false;
    if (!lay_whole(have + static_cast<char>(ch))) return false;
    appending_ = true;
    return true;
}

// Returns false for a refused character. The order matters: the decimal point first, then the
// clearing on the first key, then right-end typing in a grouped number, and last the ordinary
// placing at the cursor. Clearing requires the cursor on the first editable position, so an
// operator who moved it beforehand edits the old value in place.
bool Get::type_char(uint8_t ch) {
    int n = static_cast<int>(buffer_.size());
    if (pic_.type == 'N' && (ch == '.' || ch == ',')) {
        if (!typed_) first_key_clear();
        numeric_point();
        appending_ = false;
        filled_ = false;
        return true;
    }
    if (!typed_ && (pic_.clear_first || pic_.type == 'N')) {
        int first = 0;
        while (first < n && !editable_at(pic_, first)) ++first;
        // A character the field refuses leaves it as it was.
        if (pos_ == first) {
            if (first >= n || accept_char(pic_, first, ch) < 0) return false;
            first_key_clear();
            if (grouped_whole()) appending_ = true;
        }
    }
    if (appending_) {
        if (type_grouped(ch)) return true;
        // A digit the full whole part cannot take is refused and typing stays at its end: the
        // next digit is refused too, never put over the last one.
        if (ch >= '0' && ch <= '9') return false;
        appending_ = false;
        if (ch != ' ' && ch != '+' && ch != '-') return false;
    }
    while (pos_ < n && !editable_at(pic_, pos_)) ++pos_;
    if (pos_ >= n || filled_) return false;
    int c = accept_char(pic_, pos_, ch);
    if (c < 0) return false;
    // Insert shifts only the unbroken run of editable positions around the cursor: the run's last
    // character drops out, and fixed characters of the picture do not move.
    if (fs().insert && pic_.type == 'C') {
        int end = pos_;
        while (end + 1 < n && editable_at(pic_, end + 1)) ++end;
        for (int i = end; i > pos_; --i) buffer_[i] = buffer_[i - 1];
    }
    buffer_[pos_] = static_cast<char>(c);
    typed_ = true;
    int next = pos_ + 1;
    while (next < n && !editable_at(pic_, next)) ++next;
    // Once the last place is taken the cursor stays inside the buffer, and filled_ records that
    // the field is full. A plain text field does not set it, so there a further character
    // overwrites the last one.
    if (next < n) {
        pos_ = next;
    } else if (pic_.type != 'L') {
        pos_ = n - 1;
        filled_ = pic_.type == 'N' || pic_.type == 'D' || (pic_.type == 'C' && pic_.own_template);
    }
    return true;
}

int Get::edit() {
    int n = static_cast<int>(buffer_.size());
    // Returns p itself when nothing editable lies to the left; the Backspace case relies on that
    // to know that there is nowhere to go.
    auto prev_editable = [&](int p) {
        for (int i = p - 1; i >= 0; --i)
            if (editable_at(pic_, i)) return i;
        return p;
    };
    auto next_editable = [&](int p) {
        for (int i = p + 1; i < n; ++i)
            if (editable_at(pic_, i)) return i;
        return p;
    };
    // Closes up only the run of editable positions that holds p and blanks the run's last place,
    // so text behind a fixed character stays put.
    auto delete_at = [&](int p) {
        if (!editable_at(pic_, p)) return;
        int end = p;
        while (end + 1 < n && editable_at(pic_, end + 1)) ++end;
        for (int i = p; i < end; ++i) buffer_[i] = buffer_[i + 1];
        buffer_[end] = ' ';
        typed_ = true;
    };
    for (;;) {
        setcursor(fs().insert ? 2 : 1);
        display(true);
        int k = inkey(0.0);
        clear_note();
        // Hot keys come before default keys and before editing. The buffer is reloaded only if the
        // variable really changed, because a reload throws away what has been typed so far. A kill
        // requested by the hot key returns at once, before the variable is read again.
        if (has_hot_key(k)) {
            Value before = get_();
            fire_hot_key(k);
            if (!fs().reads.empty() && fs().reads.back().kill) return k;
            Value after = get_();
            if (!same_value(before, after)) update_buffer();
            continue;
        }
        if (fire_default_key(k)) continue;
        // Typing at the right end of a grouped whole part goes on only while the keys type
        // (Backspace takes its last character back); any other key edits in place.
        if (appending_ && k == K_BS) {
            std::string have = whole_chars();
            if (!have.empty()) have.pop_back();
            lay_whole(have);
            continue;
        }
        // Typed up to its last place, the cursor stands past it: Backspace takes that last
        // character back, not the one before it.
        const bool was_filled = filled_;
        if (!(k >= 32 && k <= 255)) {
            appending_ = false;
            filled_ = false;
        }
        switch (k) {
            case K_LEFT:
                pos_ = prev_editable(pos_);
                break;
            case K_RIGHT:
                pos_ = next_editable(pos_);
                break;
            case K_HOME: {
                int first = 0;
                while (first < n && !editable_at(pic_, first)) ++first;
                set_pos(first);
                break;
            }
            // Goes just behind the last character: in an 8-place field with "Anna" the cursor
            // lands on position 4. If no place is left it stands on the last character, and an
            // empty field gives the start.
            case K_END: {
                int last = n - 1;
                while (last > 0 && (buffer_[last] == ' ' || !editable_at(pic_, last))) --last;
                if (last < n - 1 && buffer_[last] != ' ') last = next_editable(last);
                set_pos(last);
                break;
            }
            case K_CTRL_LEFT: {
                int p = pos_;
                while (p > 0 && buffer_[p - 1] == ' ') --p;
                while (p > 0 && buffer_[p - 1] != ' ') --p;
                set_pos(p);
                break;
            }
            case K_CTRL_RIGHT: {
                int p = pos_;
                while (p < n - 1 && buffer_[p] != ' ') ++p;
                while (p < n - 1 && buffer_[p] == ' ') ++p;
                set_pos(p);
                break;
            }
            case K_BS:
                // When full, the cursor stands on the last character itself. If the picture ends
                // in a fixed character, the cursor is on that one instead, and the second branch
                // steps back to the same last character.
                if (was_filled && editable_at(pic_, pos_)) {
                    if (pic_.type == 'C')
                        delete_at(pos_);
                    else
                        buffer_[pos_] = ' ';
                    typed_ = true;
                } else if (pos_ > 0 && prev_editable(pos_) != pos_) {
                    pos_ = prev_editable(pos_);
                    if (pic_.type == 'C')
                        delete_at(pos_);
                    else
                        buffer_[pos_] = ' ';
                    typed_ = true;
                }
                break;
            case K_DEL:
                if (pic_.type == 'C')
                    delete_at(pos_);
                else if (editable_at(pic_, pos_))
                    buffer_[pos_] = ' ';
                typed_ = true;
                break;
            case K_CTRL_Y:
                for (int i = pos_; i < n; ++i)
                    if (editable_at(pic_, i)) buffer_[i] = ' ';
                typed_ = true;
                break;
            case K_CTRL_T: {
                int end = pos_;
                while (end < n && buffer_[end] != ' ') ++end;
                while (end < n && buffer_[end] == ' ') ++end;
                // Each deletion pulls the next character to pos_, so the position stays the same
                // while the count runs: "ab cd" from its start takes three deletions and leaves
                // "cd".
                for (int i = pos_; i < end; ++i) delete_at(pos_);
                break;
            }
            case K_INS:
                fs().insert = !fs().insert;
                break;
            case K_ENTER:
            case K_CTRL_ENTER:
            case K_UP:
            case K_DOWN:
            case K_TAB:
            case K_SH_TAB:
            case K_PGUP:
            case K_PGDN:
            case K_CTRL_W:
            case K_ESC:
            case K_CTRL_HOME:
                return k;
            default:
                // Closing keys are tested before typing, so a printable key declared as closing
                // ends the edit and is not entered as text. A refused character is dropped
                // silently.
                if (k_close(k)) return k;
                if (k >= 32 && k <= 255) {
                    type_char(static_cast<uint8_t>(k));
                } else if (!fs().reads.empty()) {
                    return k;  // the reader decides whether this key ends the read
                }
                break;
        }
    }
}

// --- the reader ----------------------------------------------------------------------------

namespace {

struct ReadScope {
    int cursor;
    // The cursor shape is taken before edit() changes it. As the destructor undoes both steps, the
    // frame is also removed when a check or hot key throws.
    ReadScope() : cursor(setcursor()) { fs().reads.push_back({}); }
    ~ReadScope() {
        fs().reads.pop_back();
        setcursor(cursor);
    }
};

}  // namespace

// An empty list returns false without opening a frame. start counts from 1 and is clamped to the
// list.
bool readmodal(GetList& list, int start, const ReadOptions& o) {
    if (list.empty()) return false;
    ReadScope scope;
    int n = static_cast<int>(list.size());
    for (auto& g : list) g->display(false);
    int pos = std::clamp(start - 1, 0, n - 1);
    int dir = 1;
    int skipped = 0;
    bool updated = false;
    for (;;) {
        // Fetched anew in each round: a nested read grows the vector of frames and may move it, so
        // this reference must not be used after edit() or a check has run. That is why the later
        // tests go through fs().reads.back() again.
        ReadFrame& frame = fs().reads.back();
        if (frame.kill) break;
        Get& g = *list[pos];
        // Set before the entry check runs, so getactive() called from that check returns this
        // field.
        frame.active = list[pos];
        if (!g.run_when()) {
            // A refused field is passed over in the direction of travel. Forward past the last one
            // ends the read; backward past the first turns round. With three fields and the first
            // one closed, Up from the second tries the first, turns, and comes back to the second.
            if (++skipped > n) break;  // no field can be entered
            int next = pos + dir;
            if (next >= n) {
                if (dir > 0) break;
                next = n - 1;
            }
            if (next < 0) {
                next = 0;
                dir = 1;
            }
            pos = next;
            continue;
        }
        skipped = 0;
        g.reset_edit();
        // The value the field took the cursor with: Esc after a refused value gives it back.
        const Value entered = g.var_get();
        bool refused = false;
        int k;
        {
            HotKeyScope ctx({o.routine, 0, g.name(), Value(ObjectPtr(list[pos]))});
            for (;;) {
                k = g.edit();
                // Leaves before assign(), so text typed but not yet taken is dropped when the read
                // is killed. Esc below does the same.
                if (fs().reads.back().kill) break;
                bool listed =
                    std::find(o.exit_keys.begin(), o.exit_keys.end(), k) != o.exit_keys.end();
                bool known = k == K_ENTER || k == K_CTRL_ENTER || k == K_UP || k == K_DOWN ||
                             k == K_TAB || k == K_SH_TAB || k == K_PGUP || k == K_PGDN ||
                             k == K_CTRL_W || k == K_ESC || k == K_CTRL_HOME || k_close(k);
                if (!known && !listed) continue;  // a key the form does not use
                if (k == K_ESC) break;
                if (!g.assign()) {
                    // An impossible date stays to be corrected, and the operator is told.
                    scoreboard_note("Niepoprawna data");
                    g.restart_typing();
                    continue;
                }
                if (g.changed()) updated = true;
                // Must be set before the leaving check, which may read it or overwrite it.
                g.exit_state = k == K_UP || k == K_SH_TAB  ? 1
                               : k == K_DOWN || k == K_TAB ? 2
                               : k == K_CTRL_HOME          ? 3
                               : k == K_ENTER              ? 5
                                                           : 6;
                // The check runs after assign(), so it sees the new value in the variable itself.
                // It follows that a refused value is already stored there, which the Esc handling
                // below has to undo.
                const bool valid = g.run_valid();
                // As the runtime's GET: a check that put another value into the variable
                // (a choice from a list) shows it.
                if (!same_value(g.var_get(), g.original())) g.update_buffer();
                if (!valid) {
                    // As the runtime's GET: what is typed next replaces the refused value.
                    refused = true;
                    g.restart_typing();
                    continue;
                }
                break;
            }
        }
        // As the runtime's GET, Esc undoes the field: a value its check refused never reaches
        // the caller.
        const bool kept = fs().refused_kept_at == static_cast<int>(fs().reads.size()) - 1;
        // For example, a variable holding 5 is given 99, the check refuses, and Esc is pressed:
        // the variable still holds 99, so 5 is written back. The comparison avoids calling the
        // setter when the value is already the one entered with.
        if (k == K_ESC && refused && !kept && !same_value(g.var_get(), entered)) {
            g.var_put(entered);
            g.update_buffer();
        }
        // A check may have run a read of its own, which records its own last key; this makes the
        // key that left this field the one the caller finds.
        set_lastkey(k);
        g.display(false);
        if (fs().reads.back().kill || k == K_ESC) break;
        // A check that set the exit state to Enter moves the cursor forward.
        if (g.exit_state == 5 &&
            (k == K_UP || k == K_SH_TAB || k == K_DOWN || k == K_TAB || k == K_CTRL_HOME))
            k = K_ENTER;
        bool listed = std::find(o.exit_keys.begin(), o.exit_keys.end(), k) != o.exit_keys.end();
        if (listed) break;
        // At the first field without exit_at_edges the position stays and the same field is
        // entered again, its entry check included. Down on the last field behaves likewise, while
        // Enter there ends the read in either case.
        if (k == K_UP || k == K_SH_TAB) {
            if (pos == 0) {
                if (o.exit_at_edges) break;
            } else {
                --pos;
            }
            dir = -1;
        } else if (k == K_DOWN || k == K_TAB) {
            if (pos == n - 1) {
                if (o.exit_at_edges) break;
            } else {
                ++pos;
            }
            dir = 1;
        } else if (k == K_ENTER) {
            if (pos == n - 1) break;
            ++pos;
            dir = 1;
        } else if (k == K_CTRL_HOME) {
            pos = 0;
            dir = 1;
        } else {
            break;  // PgUp, PgDn, Ctrl+W, Ctrl+Enter and the closing keys end the read
        }
    }
    return updated;
}

// Stores the number of reads running now. Created outside a read it stores 0: a read started next
// makes the stack 1 deep, and 1 - 1 matches, while one nested in it gives 2 - 1 = 1 and does not.
RefusedKeptOnEsc::RefusedKeptOnEsc() : was_(fs().refused_kept_at) {
    fs().refused_kept_at = static_cast<int>(fs().reads.size());
}

// Puts back the previous level, so nested scopes work as long as they end in reverse order.
RefusedKeptOnEsc::~RefusedKeptOnEsc() {
    fs().refused_kept_at = was_;
}

bool myread(GetList& list, const Value&, const std::vector<int>& keys, int start) {
    std::vector<std::pair<int, Value>> kept;
    for (int k : keys) kept.emplace_back(k, setkey(k));
    // Gives the blocks back in its destructor and thus on an exception too. It refers to kept,
    // which must be declared earlier so that it is destroyed later.
    struct GiveBack {
        std::vector<std::pair<int, Value>>& kept;
        ~GiveBack() {
            for (auto& [k, b] : kept) setkey(k, b);
        }
    } give_back{kept};
    ReadOptions o;
    o.routine = "MYREAD";
    // A key with a block is left out because edit() runs the block and goes on editing; such a key
    // does not reach the reader.
    for (int k : keys)
        if (!has_hot_key(k)) o.exit_keys.push_back(k);
    bool updated = readmodal(list, start, o);
    list.clear();
    return updated;
}

// Acts on the innermost read and does nothing outside one. The flag is polled after each key,
// after the leaving check and at the start of each round; false takes back a request not yet seen.
void readkill(bool kill) {
    if (!fs().reads.empty()) fs().reads.back().kill = kill;
}

bool readkill() {
    return !fs().reads.empty() && fs().reads.back().kill;
}

GetPtr getactive() {
    return fs().reads.empty() ? nullptr : fs().reads.back().active;
}

// The mode is shared by all fields and outlasts a read. Without an argument it is only reported.
bool readinsert(std::optional<bool> on) {
    bool old = fs().insert;
    if (on) fs().insert = *on;
    return old;
}

GetList& current_getlist() {
    return fs().getlist;
}

// The array holds the same field objects, which keeps them alive while the list is empty for the
// nested form.
Value savegets() {
    Value v = getlist_value(fs().getlist);
    fs().getlist.clear();
    return v;
}

// Replaces the current list and does not add to it; a value that is not an array leaves it empty.
void restgets(const Value& saved) {
    fs().getlist = getlist_from(saved);
}

bool k_close(int key) {
    return fs().closing.count(key) != 0;
}

// Lasts for the rest of the run. Keys that edit() handles itself, such as the arrows, keep their
// editing meaning in a field even if added here.
void k_close_add(int key) {
    fs().closing.insert(key);
}

// Elements that are not fields are dropped and the rest move up: from {field, NIL, field} come two
// fields, and a start of 2 means the last one.
GetList getlist_from(const Value& array) {
    GetList out;
    if (!array.is_array()) return out;
    for (const Value& v : array.arr())
        if (v.is_object())
            if (auto g = std::dynamic_pointer_cast<Get>(v.object())) out.push_back(g);
    return out;
}

Value getlist_value(const GetList& list) {
    Array a;
    for (const auto& g : list) a.emplace_back(ObjectPtr(g));
    return Value::array(std::move(a));
}

// --- routines callable by name -------------------------------------------------------------

namespace {

std::vector<int> key_list(const Value& v) {
    std::vector<int> out;
    if (v.is_array())
        for (const Value& k : v.arr())
            if (k.is_num()) out.push_back(static_cast<int>(k.num()));
    return out;
}

const expr::Registrar reg_readmodal("READMODAL", [](expr::Args& a) {
    GetList list = getlist_from(a[0]);
    return Value(readmodal(list, a[1].is_num() ? static_cast<int>(a[1].num()) : 1));
});
const expr::Registrar reg_myread("MYREAD", [](expr::Args& a) {
    GetList list = getlist_from(a[0]);
    bool r = myread(list, a[1], key_list(a[2]));
    // myread empties the local list only, so the caller's array is emptied here, which needs the
    // argument passed by reference.
    if (a.by_ref(0)) a[0] = Value::array();
    return Value(r);
});
const expr::Registrar reg_readkill("READKILL", [](expr::Args& a) {
    // The old state is taken before the change and returned. An argument that is not logical makes
    // the call a plain query.
    bool old = readkill();
    if (a[0].is_log()) readkill(a[0].log());
    return Value(old);
});
const expr::Registrar reg_getactive("GETACTIVE", [](expr::Args&) {
    GetPtr g = getactive();
    return g ? Value(ObjectPtr(g)) : Value();
});
const expr::Registrar reg_readinsert("READINSERT", [](expr::Args& a) {
    return Value(readinsert(a[0].is_log() ? std::optional<bool>(a[0].log()) : std::nullopt));
});
const expr::Registrar reg_savegets("SAVEGETS", [](expr::Args&) { return savegets(); });
const expr::Registrar reg_restgets("RESTGETS", [](expr::Args& a) {
    restgets(a[0]);
    return Value();
});
const expr::Registrar reg_k_close("K_CLOSE", [](expr::Args& a) {
    return Value(k_close(a[0].is_num() ? static_cast<int>(a[0].num()) : 0));
});

}  // namespace

// Meant for a leaving check, when the variable already holds the typed text: " tak " is trimmed
// and raised to "TAK" and stored as "Tak". A refused answer stays in the variable as typed.
bool take_yes_no(Get& g) {
    std::string v = g.var_get().as_str();
    // For an all-blank answer the search gives npos and the whole text is erased; the next search
    // then also gives npos, which plus 1 wraps to 0, a valid start for the second erase.
    v.erase(0, v.find_first_not_of(' '));
    v.erase(v.find_last_not_of(' ') + 1);
    for (char& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool tak = v == "T" || v == "TAK", nie = v == "N" || v == "NIE";
    if (!tak && !nie) return false;
    g.var_put(Value(tak ? "Tak" : "Nie"));
    // Also renews original_, so readmodal finds the variable equal to it and does not reload the
    // field a second time.
    g.update_buffer();
    return true;
}

}  // namespace platform::tk

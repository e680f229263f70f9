// Forms: input fields (GET objects) read modally (READMODAL, MYREAD), with pictures, a check
// run when the cursor enters a field (when) and one run when it leaves it (valid; the field
// cannot be left while it gives false), hot keys, and nested forms.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/toolkit/picture.h"

namespace platform::tk {

class Get : public Object, public std::enable_shared_from_this<Get> {
  public:
    using Getter = std::function<Value()>;
    using Setter = std::function<void(const Value&)>;
    using Check = std::function<bool(Get&)>;

    Get(int row, int col, Getter get, Setter set, std::string name, std::string picture = {});
    // A field bound to a memory variable by name (public or private in scope).
    static std::shared_ptr<Get> memvar(int row, int col, std::string name,
                                       std::string picture = {});
    // A field bound to a C++ variable that outlives the read.
    static std::shared_ptr<Get> ref(int row, int col, Value& var, std::string name = {},
                                    std::string picture = {});
    // A field bound to a get/set block: called without arguments to read, with one to write.
    static std::shared_ptr<Get> block(int row, int col, Value block, std::string name = {},
                                      std::string picture = {});

    std::string class_name() const override { return "GET"; }

    // VarGet / VarPut.
    Value var_get() const { return get_(); }
    void var_put(const Value& v) { set_(v); }
    // The buffer again from the variable (after a hot key changed it), shown.
    void update_buffer();
    // Shows the field (active: the current-field colour).
    void display(bool active);

    int row() const { return row_; }
    int col() const { return col_; }
    const std::string& name() const { return name_; }
    const std::string& picture() const { return picture_text_; }
    const std::string& buffer() const { return buffer_; }
    bool changed() const { return changed_; }
    // The variable's value when the field last took or showed it.
    const Value& original() const { return original_; }

    // Checks: a C++ function, or a code block (evaluated with the field object; a result that
    // is not .F. passes).
    Get& valid(Check c) {
        valid_ = std::move(c);
        return *this;
    }
    Get& when(Check c) {
        when_ = std::move(c);
        return *this;
    }
    Get& valid_block(const Value& block);
    Get& when_block(const Value& block);
    Get& colour(std::string spec) {
        colour_ = std::move(spec);
        return *this;
    }

    Value cargo;
    // GET:exitState while the field's check runs: how the field is being left (1 up, 2 down,
    // 3 top, 5 Enter, 6 a key that ends the read). A check that sets 5 sends the cursor forward
    // whatever key left the field.
    int exit_state = 0;

    // Used by the reader.
    bool run_when();
    bool run_valid();
    // Edits until a key ends the field; returns that key.
    int edit();
    // Takes the buffer into the variable; false when it cannot be read (bad date).
    bool assign();
    void reset_edit();
    // After a refused value: the cursor to the start, and the first character typed clears
    // the field as on entry.
    void restart_typing();

  private:
    void set_pos(int p);
    void first_key_clear();
    bool type_char(uint8_t ch);
    void numeric_point();
    // A number whose whole part the picture groups (digit positions with a separator between
    // them, "9 999 999.99") takes the digits of that part as a number does: each one typed
    // after the others at the right end, the groups counted from the right, so that 80 shows
    // as "80" and never as "8 0". The positions of the whole part, and whether it is grouped.
    std::vector<int> whole_positions() const;
    bool grouped_whole() const;
    // The whole part laid with these characters at its right end, blanks before; false when
    // they do not fit.
    bool lay_whole(const std::string& chars);
    std::string whole_chars() const;
    bool type_grouped(uint8_t ch);

    int row_, col_;
    Getter get_;
    Setter set_;
    std::string name_, picture_text_;
    Picture pic_;
    std::string buffer_;
    std::string colour_;
    int pos_ = 0;
    int offset_ = 0;  // first shown position of a scrolled field
    bool changed_ = false;
    bool typed_ = false;      // a key was typed since the field was entered
    bool appending_ = false;  // the grouped whole part is being typed at its right end
    // A number, a date or a text under a template of its own typed up to its last place: a
    // further character does not fit and is refused, never put over the one typed there;
    // Backspace takes that last one back. Any other key moves on from it.
    bool filled_ = false;
    Value original_;
    Check valid_, when_;
};

using GetPtr = std::shared_ptr<Get>;
using GetList = std::vector<GetPtr>;

// A "Tak"/"Nie" answer typed into a field of this picture: the first letter typed replaces the
// answer shown ("N" over "Tak" is "N", never "Nak").
inline constexpr const char* kYesNoPicture = "@K !!!";
// In a field's check: T or TAK, N or NIE (any case) become "Tak" or "Nie" in the variable and the
// buffer; false for anything else, which the field refuses.
bool take_yes_no(Get& g);

// Settings of a read.
struct ReadOptions {
    // Keys that end the read when no hot key is bound to them (MYREAD's key list).
    std::vector<int> exit_keys;
    // Up on the first field and Down on the last end the read (else they stay).
    bool exit_at_edges = false;
    std::string routine = "READMODAL";
};

// Esc after a value a field's check refused gives the variable back the value the field was
// entered with. For the time of this scope the reads started at its own level (not those of
// windows opened from their fields) leave the refused value instead: for the forms whose
// caller goes on with what was typed (the item form taken up again after Esc, the kind the
// picker was left with).
class RefusedKeptOnEsc {
  public:
    RefusedKeptOnEsc();
    ~RefusedKeptOnEsc();
    RefusedKeptOnEsc(const RefusedKeptOnEsc&) = delete;
    RefusedKeptOnEsc& operator=(const RefusedKeptOnEsc&) = delete;

  private:
    int was_;
};

// READMODAL: reads the fields; returns true when any variable was changed. LASTKEY tells how
// the read ended (27 Esc).
bool readmodal(GetList& list, int start = 1, const ReadOptions& options = {});
// MYREAD(@getList, NIL, aKeys): READMODAL with the keys of the list kept as they were: each
// listed key's hot-key block is in force during the read and given back on every exit; a
// listed key without a block ends the read. The list is emptied afterwards (the fields were
// read), as the READ command does. The read starts on field `start`.
bool myread(GetList& list, const Value& unused = {}, const std::vector<int>& keys = {},
            int start = 1);
// READKILL(.T.) ends the read in progress after the current key; READKILL() tells.
void readkill(bool kill);
bool readkill();
// GETACTIVE(): the field being edited (nullptr outside a read).
GetPtr getactive();
// READINSERT: the insert mode of the fields; returns the previous.
bool readinsert(std::optional<bool> on = std::nullopt);
// SAVEGETS / RESTGETS: the current (module-wide) field list, for nested forms.
Value savegets();
void restgets(const Value& saved);
// The module-wide field list that GET commands written by name add to.
GetList& current_getlist();
// K_CLOSE(nKey): whether a key closes windows and forms besides Esc and Ctrl+W (Ctrl+End,
// which is Ctrl+W's code, and the keys declared with k_close_add).
bool k_close(int key);
void k_close_add(int key);

// A GetList of field objects from an array value and back (for the routines called by name).
GetList getlist_from(const Value& array);
Value getlist_value(const GetList& list);

}  // namespace platform::tk

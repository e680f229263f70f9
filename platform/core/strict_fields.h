// Values cut on their way into a field of fixed width (a table's character field, a form's
// field, a record of an outside file). The program a user runs cuts them as it always has. A test
// run sets ZEL_STRICT_FIELDS=1 (read once, at the first write): there a cut that drops more than
// trailing blanks is a failure, written to the error output as "value cut: ..." naming the table
// (or variable or file), the field, its width and the value, and thrown as a RuntimeError with
// the same text. The test binaries' main also fails the running test for any cut reported while
// it ran, so that a caller which catches the error and goes on still fails. A cut the code means
// (a name to a device's width, a key part) is made before the write (left, padr), so no cut is
// seen here.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whether ZEL_STRICT_FIELDS is 1 (or what set_strict_fields last set).
bool strict_fields();
// Sets the switch, whatever the environment says, and gives what it was: for the tests of the
// switch itself and of the cut the program a user runs makes.
bool set_strict_fields(bool on);
// The switch set for a scope and put back after it.
class StrictFieldsSet {
  public:
    explicit StrictFieldsSet(bool on) : was_(set_strict_fields(on)) {}
    ~StrictFieldsSet() { set_strict_fields(was_); }
    StrictFieldsSet(const StrictFieldsSet&) = delete;
    StrictFieldsSet& operator=(const StrictFieldsSet&) = delete;

  private:
    bool was_;
};
// Reports, with the switch on, a text whose part before its trailing blanks is longer than
// width; nothing otherwise. `where` names the table, variable or file, `field` the field.
void check_field_cut(std::string_view where, std::string_view field, size_t width,
                     std::string_view text);
// The cuts reported since the last call (their texts), taken: the test binaries' main fails the
// test that made them.
std::string take_field_cuts();

}  // namespace platform

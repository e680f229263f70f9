// The reminder of serial (scheduled) document tasks that are due.
#pragma once

namespace sales {

// ZAD2WYK(): with serial documents in use (sp_seryjne), tells the operator once when tasks of
// the branch are due today or earlier. The caller's work area, order and record stay. True.
bool zad2wyk();

}  // namespace sales

// The few screen services the suite uses, reached through the routine registry so that the
// suite runs without a console (the administration program, unattended runs, tests): without
// the routine, a message goes to the event log and a question takes its default answer.
#pragma once

#include <string>
#include <vector>

namespace platform::suite::ui {

// KOM3(lines, 0, 0, 3); every message is also written to the event log with the code given.
void message(const std::vector<std::string>& lines, int event_code);
// DECYZJA(default, question): the answer, the default when nobody can be asked.
bool ask(bool default_answer, const std::string& question);
// MENU(items, ..., title): 1-based choice, 0 for Esc or when nobody can be asked.
int pick(const std::vector<std::string>& items, const std::string& title);
// GET_SECRET(row, col, @text): false when the operator gave up or nobody can be asked.
bool read_secret(std::string& out);
// Whether a console is there to ask (MENU is registered).
bool can_ask();

}  // namespace platform::suite::ui

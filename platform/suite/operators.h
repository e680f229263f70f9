// Operators of the suite and their rights (tables OPERATOR and OPRIGHTS of the configuration
// folder).
//
// OPERATOR: numer, nazwisko, uprawn (level 0-9; 9 is the administrator, who holds every right
// and is barred from nothing), blokady (character n + 1 is "T" when level n is barred),
// magazyny, haslo and sol (the password as PBKDF2-HMAC-SHA256 of the password with the salt,
// both in hex; empty when the operator has none), aktywny.
// OPRIGHTS: numer, modul, kod, kontekst: one right held; an empty kontekst holds the right in
// every context.
//
// An installation without the OPERATOR table has no operator control: the run acts as the
// administrator. With the table, nothing is allowed until an operator is chosen.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::suite {

struct Operator {
    int numer = 0;
    std::string nazwisko;  // trimmed
    int uprawn = 0;
    std::string blokady;  // as stored
    std::string magazyny;
    std::string haslo, sol;  // hex
    bool aktywny = true;
};

struct Right {
    std::string modul, kod, kontekst;  // trimmed
};

// Reading the tables; nullopt when OPERATOR is missing.
std::optional<std::vector<Operator>> read_operators();
std::vector<Right> read_rights(int numer);

// The operator of the run.
void set_operator(const Operator& op, std::vector<Right> rights);
void set_no_operator_control();  // no OPERATOR table: the administrator
void clear_operator();           // nobody: everything barred
bool operator_chosen();
const Operator& current_operator();

// BLOKADA(nLevel): true when the operator is barred at that level. The registered routine
// also tells the operator ("Brak uprawnien` do wykonania tej operacji !").
bool blokada(int level);
// BLOKADA as the registered routine: blokada, telling the operator when barred.
bool blokada_kom(int level);
// SPR_UPRAW(cCode, cModule[, xContext]): true when the operator holds the right. A refusal
// with a context text names the refused operation in a message.
bool spr_upraw(std::string_view code, std::string_view module, std::string_view context = {});
int pikuprawn();  // PIKUPRAWN()

// The longest password the log-in window takes; no operator gets a longer one.
inline constexpr int kPasswordMaxLength = 32;
// Why a password could never be typed at the log-in window (Polish; "" when it can): longer
// than kPasswordMaxLength, a control character, or blanks at its end (the window drops them).
std::string password_problem(std::string_view password);

// Passwords: a fresh salt (16 random bytes, hex) and the stored hash of a password with it.
std::string new_salt();
std::string hash_password(std::string_view password, std::string_view salt_hex);
// Compares in constant time; an operator without a password accepts only the empty password.
bool check_password(const Operator& op, std::string_view password);

// Settles the operator of the run: ZEL_OPERATOR (a number or a name) for unattended runs,
// else the only active operator, else a choice from the list (MENU). An operator with a
// password is asked for it (GET_SECRET, three attempts); without a way to ask, refused.
// False when no operator could be settled (the reason is shown and logged).
bool choose_operator();

}  // namespace platform::suite

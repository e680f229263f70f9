// Tax identification numbers (NIP): the checksum, the printed forms and the normalised form
// of index keys.
#pragma once

#include <string>
#include <string_view>

namespace platform::suite {

// True for ten digits (dashes, blanks and a "PL" prefix ignored) whose check digit is right.
bool nip_valid(std::string_view nip);
// The check digit of nine digits (0-9), or -1 when there is none (the sum gives 10).
int nip_check_digit(std::string_view nine_digits);
// DAJ_NIP(cNip[, lFlag, lEU]): the printed form: domestic "123-456-78-19", EU "PL1234567819".
// A number that is not ten digits comes back trimmed.
std::string daj_nip(std::string_view nip, bool eu = false);
// OK_NIP(cNip): the form of index keys: letters and digits only, upper case, padded with
// blanks to 20 characters.
std::string ok_nip(std::string_view nip);

}  // namespace platform::suite

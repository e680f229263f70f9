#include "platform/suite/current.h"

#include <cctype>

#include "platform/core/memvar.h"
#include "platform/db/cdx_routines.h"

namespace platform::suite {

// Read for each goods record a save walks: by names that keep their variables.
std::string przeds() {
    using namespace memvar::literals;
    return memvar::text("p_przds"_mv);
}

std::string zaklad() {
    using namespace memvar::literals;
    return memvar::text("p_zkld"_mv);
}

std::string branch_key() {
    return przeds() + zaklad();
}

namespace {

// The key expression without blanks, in lower case and without the aliases of its fields.
std::string plain_key(const std::string& expression) {
    std::string k;
    for (char c : expression)
        if (c != ' ') k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string out;
    size_t word = 0;
    for (size_t i = 0; i < k.size(); ++i) {
        if (k.compare(i, 2, "->") == 0) {
            out.erase(word);
            ++i;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(k[i]);
        if (!std::isalnum(c) && c != '_') word = out.size() + 1;
        out += k[i];
    }
    return out;
}

}  // namespace

std::string stock_scope_key(db::WorkArea& stan_mag, std::string_view filt) {
    const std::string k = plain_key(db::index_key(stan_mag, 0));
    if (k.find("przeds+zaklad+filt") != std::string::npos) return branch_key() + std::string(filt);
    if (k.find("przeds+zaklad") != std::string::npos) return branch_key();
    return {};
}

}  // namespace platform::suite

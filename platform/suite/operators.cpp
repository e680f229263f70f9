/*
 * Settles who operates the run and answers what that operator may do. choose_operator reads the
 * configuration tables, picks an operator, checks the password and hands the operator with the
 * rights to set_operator, which keeps them in one state for the process and publishes the name as
 * pikoperator. The checks then work from that state and do not read the tables again. They answer
 * in opposite senses: blokada returns true to refuse, spr_upraw returns true to allow, and both
 * refuse until an operator is set.
 */
#include "platform/suite/operators.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/suite/enterprises.h"
#include "platform/suite/ui.h"

namespace platform::suite {

namespace {

// Part of every stored hash: with another count, hash_password gives different results and the
// passwords already in OPERATOR no longer match.
constexpr int kIterations = 20000;
constexpr int kAdministrator = 9;

struct OperatorState {
    bool chosen = false;
    Operator op;
    std::vector<Right> rights;
};

// Allocated once and never deleted, so the state remains usable while other static objects are
// destroyed at exit.
OperatorState& state() {
    static OperatorState* s = new OperatorState;
    return *s;
}

// Writes two lower-case digits a byte, high half first, so 63 becomes "3f". check_password relies
// on the lower case.
std::string to_hex(const unsigned char* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    s.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

// Takes digits of either case and refuses an odd length or any other character. After a refusal
// out may hold the bytes decoded so far, so callers must replace it.
bool from_hex(std::string_view h, std::string& out) {
    if (h.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < h.size(); i += 2) {
        auto v = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int a = v(h[i]), b = v(h[i + 1]);
        if (a < 0 || b < 0) return false;
        out += static_cast<char>(a * 16 + b);
    }
    return true;
}

void publish(const Operator& op) {
    memvar::declare_public("pikoperator") = Value(op.nazwisko);
}

}  // namespace

std::optional<std::vector<Operator>> read_operators() {
    std::vector<Operator> out;
    bool have = for_each_config_record("OPERATOR", [&](const RecordView& r) {
        Operator o;
        o.numer = static_cast<int>(r.number("numer"));
        o.nazwisko = r.text("nazwisko");
        o.uprawn = static_cast<int>(r.number("uprawn"));
        // Kept untrimmed, because blokada finds a level by its position in the text and a dropped
        // leading blank would shift them all.
        o.blokady = r.get("blokady").as_str();
        o.magazyny = r.get("magazyny").as_str();
        o.haslo = r.text("haslo");
        o.sol = r.text("sol");
        o.aktywny = r.logical("aktywny");
        out.push_back(std::move(o));
        return true;
    });
    // A missing table and an empty one must stay distinct: choose_operator turns the first into
    // the administrator and refuses the run on the second.
    if (!have) return std::nullopt;
    return out;
}

std::vector<Right> read_rights(int numer) {
    std::vector<Right> out;
    for_each_config_record("OPRIGHTS", [&](const RecordView& r) {
        if (static_cast<int>(r.number("numer")) != numer) return true;
        out.push_back({r.text("modul"), r.text("kod"), r.text("kontekst")});
        return true;
    });
    return out;
}

// Replaces the operator and the rights together, so no right of a previous operator remains.
void set_operator(const Operator& op, std::vector<Right> rights) {
    OperatorState& s = state();
    s.chosen = true;
    s.op = op;
    s.rights = std::move(rights);
    publish(op);
}

void set_no_operator_control() {
    Operator admin;
    admin.numer = 0;
    admin.nazwisko = "Administrator";
    admin.uprawn = kAdministrator;
    // The empty list of rights is enough, since spr_upraw and blokada test the level before they
    // look at anything else of the operator.
    set_operator(admin, {});
}

void clear_operator() {
    state() = OperatorState{};
    memvar::declare_public("pikoperator") = Value(std::string());
}

bool operator_chosen() {
    return state().chosen;
}
const Operator& current_operator() {
    return state().op;
}

// The order of the tests matters: nobody chosen is barred, the administrator passes at any level,
// and then a level outside 0 to 9 is barred. With blokady "FFT", level 2 is barred, while level 5
// lies past the end and is not.
bool blokada(int level) {
    const OperatorState& s = state();
    if (!s.chosen) return true;
    if (s.op.uprawn >= kAdministrator) return false;
    if (level < 0 || level > 9) return true;
    size_t i = static_cast<size_t>(level);
    return i < s.op.blokady.size() && (s.op.blokady[i] == 'T' || s.op.blokady[i] == 't');
}

bool spr_upraw(std::string_view code, std::string_view module, std::string_view context) {
    const OperatorState& s = state();
    if (!s.chosen) return false;
    if (s.op.uprawn >= kAdministrator) return true;
    std::string c = alltrim(code), m = alltrim(module), x = alltrim(context);
    for (const Right& r : s.rights) {
        // The code must match exactly, the module in any letter case. A right with its own
        // kontekst covers that context alone, so a call without a context finds just the rights
        // whose kontekst is empty.
        if (r.kod != c || lower_ascii(r.modul) != lower_ascii(m)) continue;
        if (r.kontekst.empty() || r.kontekst == x) return true;
    }
    // A refused operation is named; a right asked only to shape a screen is not.
    if (!x.empty()) ui::message({"Brak uprawnien` do operacji:", x}, 1222);
    return false;
}

// 0 can mean level 0 or no operator at all; operator_chosen tells them apart.
int pikuprawn() {
    return state().chosen ? state().op.uprawn : 0;
}

std::string new_salt() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) throw RuntimeError("SOL", "no random bytes for a salt");
    return to_hex(b, sizeof b);
}

std::string hash_password(std::string_view password, std::string_view salt_hex) {
    std::string salt;
    // The salt enters the hash as its decoded bytes; one that is not valid hex is used as the
    // characters it is stored as.
    if (!from_hex(salt_hex, salt)) salt = std::string(salt_hex);
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), kIterations, EVP_sha256(), sizeof out,
                          out) != 1)
        throw RuntimeError("HASLO", "password hashing failed");
    return to_hex(out, sizeof out);
}

std::string password_problem(std::string_view password) {
    if (password.size() > static_cast<size_t>(kPasswordMaxLength))
        return "hasl`o dl`ux`sze nix` " + std::to_string(kPasswordMaxLength) + " znaki";
    for (char c : password)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return "hasl`o zawiera znak steruja`cy";
    if (!password.empty() && password.back() == ' ') return "hasl`o kon`czy sie` spacja`";
    return {};
}

bool check_password(const Operator& op, std::string_view password) {
    if (op.haslo.empty()) return password.empty();
    std::string h = hash_password(password, op.sol);
    // Equal lengths are required before the comparison, which reads h.size() bytes from both
    // texts.
    if (h.size() != op.haslo.size()) return false;
    std::string stored = lower_ascii(op.haslo);
    return CRYPTO_memcmp(h.data(), stored.data(), h.size()) == 0;
}

bool choose_operator() {
    // Clearing first means that every return of false leaves nobody chosen, even if an operator
    // was set before.
    clear_operator();
    std::optional<std::vector<Operator>> all = read_operators();
    if (!all) {
        set_no_operator_control();
        return true;
    }
    std::vector<Operator> active;
    for (const Operator& o : *all)
        if (o.aktywny) active.push_back(o);
    if (active.empty()) {
        ui::message({"Brak aktywnych operatoro`w w tabeli OPERATOR !"}, 1220);
        return false;
    }
    // Points into active, which therefore must not change until the operator is set.
    const Operator* chosen = nullptr;
    const char* env = std::getenv("ZEL_OPERATOR");
    bool unattended = env && *env;
    if (unattended) {
        std::string want = alltrim(env);
        char* end = nullptr;
        long n = std::strtol(want.c_str(), &end, 10);
        // The value is a number only if strtol used all of it, so "7" is looked up as numer and
        // "7a" as a name. An empty text also ends at its terminator, hence the extra test.
        bool numeric = end && *end == '\0' && !want.empty();
        for (const Operator& o : active)
            if ((numeric && o.numer == n) ||
                (!numeric && upper_ascii(o.nazwisko) == upper_ascii(want)))
                chosen = &o;
        if (!chosen) {
            ui::message({"Nie ma aktywnego operatora " + want + " !"}, 1220);
            return false;
        }
    } else if (active.size() == 1) {
        chosen = &active[0];
    } else {
        std::vector<std::string> items;
        for (const Operator& o : active)
            items.push_back(" " + padl(std::to_string(o.numer), 3) + " " + padr(o.nazwisko, 20) +
                            " ");
        int k = ui::pick(items, " Operator ");
        if (k < 1 || k > static_cast<int>(active.size())) {
            ui::message({"Nie wybrano operatora."}, 1220);
            return false;
        }
        chosen = &active[static_cast<size_t>(k - 1)];
    }
    // This applies to each way of choosing, so an operator named by ZEL_OPERATOR must still give a
    // password if one is stored.
    if (!chosen->haslo.empty()) {
        bool ok = false;
        for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
            std::string pw;
            // When no password can be read, the remaining attempts are dropped and the log-in is
            // refused.
            if (!ui::read_secret(pw)) break;
            ok = check_password(*chosen, pw);
            std::fill(pw.begin(), pw.end(), '\0');
            if (!ok) ui::message({"Bl`e`dne hasl`o !"}, 1221);
        }
        if (!ok) {
            ui::message({"Operator " + chosen->nazwisko + " nie zostal` zalogowany."}, 1221);
            return false;
        }
    }
    set_operator(*chosen, read_rights(chosen->numer));
    return true;
}

bool blokada_kom(int level) {
    bool barred = blokada(level);
    if (barred) ui::message({"Brak uprawnien` do wykonania tej operacji !"}, 1222);
    return barred;
}

namespace {

using expr::Args;
using expr::Registrar;

const Registrar reg_blokada("BLOKADA", [](Args& a) -> Value {
    return Value(blokada_kom(static_cast<int>(a[0].as_num())));
});
// The context may be a text or an array, of which the first element counts. Anything else leaves
// it empty, and a refusal then shows no message.
const Registrar reg_spr_upraw("SPR_UPRAW", [](Args& a) -> Value {
    std::string context;
    if (a[2].is_char())
        context = a[2].str();
    else if (a[2].is_array() && !a[2].arr().empty())
        context = a[2].arr()[0].as_str();
    return Value(spr_upraw(a[0].as_str(), a[1].as_str(), context));
});
const Registrar reg_pikuprawn("PIKUPRAWN", [](Args&) -> Value { return Value(pikuprawn()); });
const Registrar reg_pikoperator("PIKOPERATOR", [](Args& a) -> Value {
    if (upper_ascii(alltrim(a[0].as_str())) == "NR") return Value(current_operator().numer);
    return Value(current_operator().nazwisko);
});

}  // namespace

}  // namespace platform::suite

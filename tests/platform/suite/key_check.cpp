#include "key_check.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace keycheck {

namespace {

using platform::suite::TableSchema;

std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct Tok {
    enum Kind { ident, number, string, op, end } kind;
    std::string text;
};

std::vector<Tok> tokenize(const std::string& s) {
    std::vector<Tok> out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (std::isalpha(c) || c == '_') {
            size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_'))
                ++j;
            out.push_back({Tok::ident, upper(s.substr(i, j - i))});
            i = j;
        } else if (std::isdigit(c)) {
            size_t j = i;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.'))
                ++j;
            out.push_back({Tok::number, s.substr(i, j - i)});
            i = j;
        } else if (c == '\'' || c == '"') {
            size_t j = s.find(static_cast<char>(c), i + 1);
            if (j == std::string::npos) throw std::runtime_error("unclosed string");
            out.push_back({Tok::string, s.substr(i + 1, j - i - 1)});
            i = j + 1;
        } else if (c == '.') {
            // .AND. .OR. .NOT. .T. .F.
            size_t j = s.find('.', i + 1);
            if (j == std::string::npos) throw std::runtime_error("stray dot");
            std::string w = upper(s.substr(i, j - i + 1));
            if (w != ".AND." && w != ".OR." && w != ".NOT." && w != ".T." && w != ".F.")
                throw std::runtime_error("unknown dotted word " + w);
            out.push_back({Tok::op, w});
            i = j + 1;
        } else {
            static const char* two[] = {"->", "==", "<>", "!=", "<=", ">="};
            bool done = false;
            for (const char* t : two) {
                if (s.compare(i, 2, t) == 0) {
                    out.push_back({Tok::op, t});
                    i += 2;
                    done = true;
                    break;
                }
            }
            if (done) continue;
            if (std::string("+-*/(),<>=#!$").find(static_cast<char>(c)) == std::string::npos)
                throw std::runtime_error(std::string("unexpected character ") + s[i]);
            out.push_back({Tok::op, std::string(1, static_cast<char>(c))});
            ++i;
        }
    }
    out.push_back({Tok::end, ""});
    return out;
}

struct Val {
    char type;
    int width;
};

// Memory variables of the suite that keys may read.
const char* const kMemvars[][2] = {{"P_UNIK_PLU", "L"}};

class Parser {
  public:
    Parser(const TableSchema& t, std::vector<Tok> toks) : table_(t), toks_(std::move(toks)) {}

    Val parse() {
        Val v = or_expr();
        if (peek().kind != Tok::end) throw std::runtime_error("trailing text at " + peek().text);
        return v;
    }

  private:
    const Tok& peek() const { return toks_[pos_]; }
    bool accept(const std::string& op) {
        if (peek().kind == Tok::op && peek().text == op) {
            ++pos_;
            return true;
        }
        return false;
    }
    void expect(const std::string& op) {
        if (!accept(op)) throw std::runtime_error("expected " + op + " at '" + peek().text + "'");
    }

    Val or_expr() {
        Val v = and_expr();
        while (accept(".OR.")) {
            need(v, 'L', ".OR.");
            need(and_expr(), 'L', ".OR.");
        }
        return v;
    }
    Val and_expr() {
        Val v = not_expr();
        while (accept(".AND.")) {
            need(v, 'L', ".AND.");
            need(not_expr(), 'L', ".AND.");
        }
        return v;
    }
    Val not_expr() {
        if (accept("!") || accept(".NOT.")) return need(not_expr(), 'L', "!");
        return cmp();
    }
    Val cmp() {
        Val a = add();
        for (const char* op : {"==", "=", "<>", "!=", "#", "<=", ">=", "<", ">", "$"}) {
            if (accept(op)) {
                Val b = add();
                if (a.type != b.type)
                    throw std::runtime_error(std::string("comparison of different types by ") + op);
                return {'L', 1};
            }
        }
        return a;
    }
    Val add() {
        Val a = mul();
        while (true) {
            bool plus = accept("+");
            if (!plus && !accept("-")) return a;
            Val b = mul();
            if (a.type == 'C' && b.type == 'C') {
                a.width += b.width;
            } else if (a.type == 'N' && b.type == 'N') {
            } else if (a.type == 'D' && b.type == 'N') {
            } else {
                throw std::runtime_error(std::string("cannot add ") + b.type + " to " + a.type);
            }
        }
    }
    Val mul() {
        Val a = unary();
        while (accept("*") || accept("/")) {
            need(a, 'N', "*");
            need(unary(), 'N', "*");
        }
        return a;
    }
    Val unary() {
        if (accept("-")) return need(unary(), 'N', "-");
        return primary();
    }
    Val primary() {
        Tok t = peek();
        ++pos_;
        switch (t.kind) {
            case Tok::number:
                return {'N', 0};
            case Tok::string:
                return {'C', static_cast<int>(t.text.size())};
            case Tok::op:
                if (t.text == ".T." || t.text == ".F.") return {'L', 1};
                if (t.text == "(") {
                    Val v = or_expr();
                    expect(")");
                    return v;
                }
                throw std::runtime_error("unexpected " + t.text);
            case Tok::ident:
                break;
            case Tok::end:
                throw std::runtime_error("expression ends too soon");
        }
        if (accept("(")) return call(t.text);
        if (accept("->")) {
            const TableSchema* other = alias_table(t.text);
            if (accept("(")) {  // alias->( expression ) evaluated in that table
                Parser sub(*other, {});
                sub.toks_ = toks_;
                sub.pos_ = pos_;
                Val v = sub.or_expr();
                pos_ = sub.pos_;
                expect(")");
                return v;
            }
            Tok f = peek();
            ++pos_;
            if (f.kind != Tok::ident) throw std::runtime_error("field expected after ->");
            return field_of(*other, f.text);
        }
        return name(t.text);
    }

    const TableSchema* alias_table(const std::string& alias) {
        if (upper(table_.name) == alias) return &table_;
        const TableSchema* other = platform::suite::find_schema(alias);
        if (!other) throw std::runtime_error("unknown alias " + alias);
        return other;
    }

    static Val field_of(const TableSchema& t, const std::string& name) {
        const auto* f = t.field(name);
        if (!f) throw std::runtime_error("no field " + name + " in " + t.name);
        if (f->type == 'M') throw std::runtime_error("memo field in a key: " + name);
        return {f->type, f->len};
    }

    Val name(const std::string& n) {
        if (table_.field(n)) return field_of(table_, n);
        for (const auto& m : kMemvars)
            if (n == m[0]) return {m[1][0], 1};
        throw std::runtime_error("unknown name " + n);
    }

    std::vector<Val> args() {
        std::vector<Val> a;
        if (accept(")")) return a;
        do {
            a.push_back(or_expr());
        } while (accept(","));
        expect(")");
        return a;
    }

    Val call(const std::string& fn) {
        size_t start = pos_;
        std::vector<Val> a = args();
        auto arity = [&](size_t lo, size_t hi) {
            if (a.size() < lo || a.size() > hi)
                throw std::runtime_error(fn + ": wrong number of arguments");
        };
        if (fn == "STR") {
            arity(1, 3);
            need(a[0], 'N', "STR");
            int w = 10;
            if (a.size() >= 2) w = nth_number(start, 1);
            return {'C', w};
        }
        if (fn == "DTOS") return arity(1, 1), need(a[0], 'D', fn), Val{'C', 8};
        if (fn == "DTOC") return arity(1, 1), need(a[0], 'D', fn), Val{'C', 10};
        if (fn == "_PL" || fn == "UPPER") return arity(1, 1), need(a[0], 'C', fn);
        if (fn == "IIF") {
            arity(3, 3);
            need(a[0], 'L', fn);
            if (a[1].type != a[2].type) throw std::runtime_error("IIF branches differ in type");
            if (a[1].type == 'C' && a[1].width != a[2].width)
                throw std::runtime_error("IIF branches differ in width");
            return a[1];
        }
        if (fn == "SPACE") return arity(1, 1), Val{'C', nth_number(start, 0)};
        if (fn == "LEFT") return arity(2, 2), need(a[0], 'C', fn), Val{'C', nth_number(start, 1)};
        if (fn == "RECNO") return arity(0, 0), Val{'N', 7};
        if (fn == "DELETED") return arity(0, 0), Val{'L', 1};
        // The suite's normalised tax number: digits of the domestic or EU form, fixed width.
        if (fn == "OK_NIP" || fn == "DAJ_NIP") return need(a.at(0), 'C', fn), Val{'C', 20};
        throw std::runtime_error("unknown function " + fn);
    }

    // The n-th argument (0-based) of the call whose '(' ended at `start`, as a number literal.
    int nth_number(size_t start, int n) const {
        int depth = 0, arg = 0;
        for (size_t i = start; i < toks_.size(); ++i) {
            const Tok& t = toks_[i];
            if (t.kind == Tok::op && t.text == "(") ++depth;
            if (t.kind == Tok::op && t.text == ")") {
                if (depth == 0) break;
                --depth;
            }
            if (depth == 0 && t.kind == Tok::op && t.text == ",") {
                ++arg;
                continue;
            }
            if (depth == 0 && arg == n) {
                if (t.kind != Tok::number) throw std::runtime_error("a width must be a number");
                return std::stoi(t.text);
            }
        }
        throw std::runtime_error("missing width argument");
    }

    static Val need(Val v, char type, const std::string& where) {
        if (v.type != type)
            throw std::runtime_error(where + " needs type " + std::string(1, type) + ", got " +
                                     std::string(1, v.type));
        return v;
    }

    const TableSchema& table_;
    std::vector<Tok> toks_;
    size_t pos_ = 0;
};

}  // namespace

Result check(const TableSchema& table, const std::string& expr) {
    Result r;
    try {
        Parser p(table, tokenize(expr));
        Val v = p.parse();
        r.ok = true;
        r.type = v.type;
        r.width = v.width;
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    return r;
}

}  // namespace keycheck

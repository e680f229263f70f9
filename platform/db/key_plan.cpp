#include "platform/db/key_plan.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/dbf_format.h"
#include "platform/db/table.h"
#include "platform/expr/builtins.h"
#include "platform/expr/data_env.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"

namespace platform::db {

// Named (not anonymous): the plan's nodes, a type of the header, hold these.
namespace key_plan_ops {

enum class Op : uint8_t {
    // texts
    CField,
    CLit,
    Concat,
    Str,
    Dtos,
    Collate,  // _PL
    Upper,
    Lower,
    Left,
    Right,
    Substr,
    // numbers
    NField,
    NLit,
    Recno,
    // dates
    DField,
    // logicals
    LField,
    LLit,
    Deleted,
    Not,
    And,
    Or,
    Compare,   // numbers or dates: cmp
    Exact,     // texts: ==
    Contains,  // texts: $
    // any type
    Iif,
    Var,  // a memory variable: a text or a logical, looked up at each evaluation
};

enum class Cmp : uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

}  // namespace key_plan_ops

using key_plan_ops::Cmp;
using key_plan_ops::Op;

struct KeyPlan::Node {
    Op op{};
    char type = 'C';  // C N D L, or '?' for a variable
    int a = -1, b = -1, c = -1;
    std::vector<int> items;     // the operands of a concatenation
    uint32_t off = 0, len = 0;  // a field's bytes in the record
    int field = -1;
    int width = 0, dec = 0;  // STR's width and decimals; LEFT/RIGHT's count; SUBSTR's start
    int count = -1;          // SUBSTR's count (-1: the rest)
    Cmp cmp = Cmp::Eq;
    double num = 0;
    bool log = false;
    std::string text;  // a literal text; a variable's canonical name
};

struct KeyPlan::Ctx {
    std::string_view image;
    uint32_t recno;
    size_t key_len = 0;  // a text key's stored length (cut or padded with blanks to it)
};

// One step of a text key's flat form. The fixed ones write their bytes at the end of the key
// made so far: a copy of record bytes or of a literal, STR of a number, DTOS of a date. A mark
// notes where the key stands; a case or cut step works on the bytes written since its mark.
// A choice copies one of two literals of one length by its IIF's condition. A general step
// has the node's own evaluation append whatever that gives.
struct KeyPlan::Step {
    enum Kind : uint8_t { Copy, Lit, Str, Dtos, Choice, Mark, Case, Cut, General };
    Kind kind = General;
    uint8_t slot = 0;           // a mark's slot: Mark, Case, Cut
    // Copy: record bytes; Lit: bytes of lits_; Choice: the two literals, one after the other
    // in lits_, each len bytes; Str, Dtos: the width.
    uint32_t off = 0, len = 0;
    int node = -1;  // Str, Dtos, Choice, Case, Cut, General: the node
    uint32_t rest = 0;          // the most bytes the fixed steps after this one write
    bool collate = false;       // key_into: the piece's bytes are written collated (_PL)
};

// Parses the covered forms; anything else gives up (no plan).
class KeyPlanCompiler {
  public:
    KeyPlanCompiler(const Table& t, std::string_view src, KeyPlan& plan)
        : t_(t), src_(src), plan_(plan) {}

    bool run() {
        if (!scan()) return false;
        int root = or_expr();
        if (root < 0 || peek().kind != K::End) return false;
        if (nodes()[static_cast<size_t>(root)].type == '?') return false;
        plan_.root_ = root;
        switch (nodes()[static_cast<size_t>(root)].type) {
            case 'C':
                plan_.type_ = CdxKeyType::Character;
                break;
            case 'N':
                plan_.type_ = CdxKeyType::Numeric;
                break;
            case 'D':
                plan_.type_ = CdxKeyType::Date;
                break;
            default:
                plan_.type_ = CdxKeyType::Logical;
                break;
        }
        return true;
    }

  private:
    using Node = KeyPlan::Node;
    enum class K { End, Num, Str, Ident, Op };
    struct Tok {
        K kind = K::End;
        std::string text;  // identifier upper-cased, operator, literal text
        double num = 0;
        bool whole = false;  // a number written without decimals
    };

    const Table& t_;
    std::string_view src_;
    KeyPlan& plan_;
    std::vector<Tok> toks_;
    size_t i_ = 0;
    int depth_ = 0;

    std::vector<Node>& nodes() { return plan_.nodes_; }
    const Tok& peek(size_t k = 0) const { return toks_[std::min(i_ + k, toks_.size() - 1)]; }
    bool is_op(const char* op) const { return peek().kind == K::Op && peek().text == op; }
    bool accept(const char* op) {
        if (!is_op(op)) return false;
        ++i_;
        return true;
    }
    char type_of(int n) { return nodes()[static_cast<size_t>(n)].type; }
    int add(Node n) {
        nodes().push_back(std::move(n));
        return static_cast<int>(nodes().size() - 1);
    }
    int node(Op op, char type, int a = -1, int b = -1, int c = -1) {
        Node n;
        n.op = op;
        n.type = type;
        n.a = a;
        n.b = b;
        n.c = c;
        return add(std::move(n));
    }

    // The tokens as the expression compiler reads them, for the characters the covered forms
    // use; false on anything else.
    bool scan() {
        std::string_view s = src_;
        size_t i = 0;
        while (true) {
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
                ++i;
            Tok t;
            if (i >= s.size()) {
                toks_.push_back(std::move(t));
                return true;
            }
            char ch = s[i];
            if (ch == '"' || ch == '\'') {
                size_t e = s.find(ch, i + 1);
                if (e == std::string_view::npos) return false;
                t.kind = K::Str;
                t.text = std::string(s.substr(i + 1, e - i - 1));
                i = e + 1;
            } else if (std::isdigit(static_cast<unsigned char>(ch))) {
                if (ch == '0' && i + 1 < s.size() && (s[i + 1] == 'd' || s[i + 1] == 'D'))
                    return false;  // a date literal
                size_t b = i;
                while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
                t.whole = true;
                if (i < s.size() && s[i] == '.') {
                    if (i + 1 < s.size() &&
                        (std::isalpha(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '_'))
                        return false;  // "1.AND." and the like
                    ++i;
                    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
                    t.whole = false;
                }
                if (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
                    return false;
                std::string digits(s.substr(b, i - b));
                if (digits.back() == '.') digits.pop_back();
                auto r = std::from_chars(digits.data(), digits.data() + digits.size(), t.num);
                if (r.ec != std::errc()) return false;
                t.kind = K::Num;
            } else if (ch == '.') {
                static const char* const words[] = {".AND.", ".OR.", ".NOT.", ".T.", ".F."};
                bool found = false;
                for (const char* w : words) {
                    std::string_view wv(w);
                    if (i + wv.size() <= s.size() && upper_ascii(s.substr(i, wv.size())) == wv) {
                        t.kind = K::Op;
                        t.text = w;
                        i += wv.size();
                        found = true;
                        break;
                    }
                }
                if (!found) return false;
            } else if (std::isalpha(static_cast<unsigned char>(ch)) || ch == '_') {
                size_t b = i;
                while (i < s.size() &&
                       (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
                    ++i;
                t.kind = K::Ident;
                t.text = upper_ascii(s.substr(b, i - b));
                if (t.text == "NIL") return false;
            } else {
                static const char* const ops[] = {"==", "!=", "<>", "<=", ">=", "->", "+", "=", "#",
                                                  "<",  ">",  "$",  "(",  ")",  ",",  "!", "-"};
                bool found = false;
                for (const char* op : ops) {
                    std::string_view o(op);
                    if (s.substr(i, o.size()) == o) {
                        // Operators the compiler reads as longer ones are not covered.
                        if (o == "+" && s.substr(i, 2) == "++") return false;
                        if (o == "-" && (s.substr(i, 2) == "--" || s.substr(i, 2) == "-="))
                            return false;
                        if (o == "+" && s.substr(i, 2) == "+=") return false;
                        t.kind = K::Op;
                        t.text = op;
                        i += o.size();
                        found = true;
                        break;
                    }
                }
                if (!found) return false;
            }
            toks_.push_back(std::move(t));
        }
    }

    struct Nest {
        explicit Nest(KeyPlanCompiler& p) : p_(p) { ++p_.depth_; }
        ~Nest() { --p_.depth_; }
        KeyPlanCompiler& p_;
    };

    static bool logical(char t) { return t == 'L' || t == '?'; }

    int or_expr() {
        int l = and_expr();
        while (l >= 0 && accept(".OR.")) {
            int r = and_expr();
            if (r < 0 || !logical(type_of(l)) || !logical(type_of(r))) return -1;
            l = node(Op::Or, 'L', l, r);
        }
        return l;
    }

    int and_expr() {
        int l = not_expr();
        while (l >= 0 && accept(".AND.")) {
            int r = not_expr();
            if (r < 0 || !logical(type_of(l)) || !logical(type_of(r))) return -1;
            l = node(Op::And, 'L', l, r);
        }
        return l;
    }

    int not_expr() {
        Nest nest(*this);
        if (depth_ > 64) return -1;
        if (accept(".NOT.") || accept("!")) {
            int a = not_expr();
            if (a < 0 || !logical(type_of(a))) return -1;
            return node(Op::Not, 'L', a);
        }
        return relation();
    }

    int relation() {
        int l = additive();
        if (l < 0) return -1;
        static const struct {
            const char* tok;
            Cmp cmp;
        } rel[] = {{"==", Cmp::Eq}, {"=", Cmp::Eq}, {"!=", Cmp::Ne},
                   {"<>", Cmp::Ne}, {"#", Cmp::Ne}, {"<=", Cmp::Le},
                   {">=", Cmp::Ge}, {"<", Cmp::Lt}, {">", Cmp::Gt}};
        if (accept("$")) {
            int r = additive();
            if (r < 0 || type_of(l) != 'C' || type_of(r) != 'C') return -1;
            return chain_end(node(Op::Contains, 'L', l, r));
        }
        for (const auto& rl : rel) {
            if (!is_op(rl.tok)) continue;
            bool exact = std::string_view(rl.tok) == "==";
            ++i_;
            int r = additive();
            if (r < 0) return -1;
            char a = type_of(l), b = type_of(r);
            if (a != b) return -1;
            if (a == 'C') {
                // Only the exact comparison of texts is the same whatever SET EXACT says.
                if (!exact) return -1;
                return chain_end(node(Op::Exact, 'L', l, r));
            }
            if (a != 'N' && a != 'D') return -1;
            int n = node(Op::Compare, 'L', l, r);
            nodes()[static_cast<size_t>(n)].cmp = rl.cmp;
            return chain_end(n);
        }
        return l;
    }

    // A second comparison after the first (a < b < c) is not covered.
    int chain_end(int n) {
        static const char* const rel[] = {"==", "=", "!=", "<>", "#", "<=", ">=", "<", ">", "$"};
        for (const char* r : rel)
            if (is_op(r)) return -1;
        return n;
    }

    int additive() {
        int l = unary();
        if (l < 0) return -1;
        if (!is_op("+")) {
            if (is_op("-")) return -1;
            return l;
        }
        Node cat;
        cat.op = Op::Concat;
        cat.type = 'C';
        if (type_of(l) != 'C' && type_of(l) != '?') return -1;
        cat.items.push_back(l);
        while (accept("+")) {
            int r = unary();
            if (r < 0 || (type_of(r) != 'C' && type_of(r) != '?')) return -1;
            cat.items.push_back(r);
        }
        if (is_op("-")) return -1;
        // A sum of variables alone could be one of numbers.
        bool any_text = false;
        for (int it : cat.items) any_text = any_text || type_of(it) == 'C';
        if (!any_text) return -1;
        return add(std::move(cat));
    }

    int unary() {
        Nest nest(*this);
        if (depth_ > 64) return -1;
        if (accept("-")) {
            if (peek().kind != K::Num) return -1;
            Node n;
            n.op = Op::NLit;
            n.type = 'N';
            n.num = -peek().num;
            if (n.num == 0) n.num = 0;
            ++i_;
            return postfix_free(add(std::move(n)));
        }
        return postfix_free(primary());
    }

    // Array subscripts and messages after an operand are not covered.
    int postfix_free(int n) {
        if (n < 0 || is_op("[") || is_op(":")) return -1;
        return n;
    }

    // A whole-number literal argument.
    bool int_literal(int& out) {
        bool minus = accept("-");
        if (peek().kind != K::Num || !peek().whole || peek().num > 1e6) return false;
        out = static_cast<int>(peek().num);
        if (minus) out = -out;
        ++i_;
        return true;
    }

    int field_node(int f) {
        const Field& fd = t_.fields()[static_cast<size_t>(f)];
        Node n;
        n.field = f;
        n.off = fd.offset;
        n.len = static_cast<uint32_t>(fd.length);
        n.width = fd.length;
        n.dec = fd.decimals;
        switch (fd.type) {
            case 'C':
                n.op = Op::CField;
                n.type = 'C';
                break;
            case 'N':
            case 'F':
                n.op = Op::NField;
                n.type = 'N';
                break;
            case 'D':
                if (fd.length != 8) return -1;
                n.op = Op::DField;
                n.type = 'D';
                break;
            case 'L':
                n.op = Op::LField;
                n.type = 'L';
                break;
            default:
                return -1;
        }
        return add(std::move(n));
    }

    int primary() {
        const Tok t = peek();
        switch (t.kind) {
            case K::Str: {
                ++i_;
                Node n;
                n.op = Op::CLit;
                n.type = 'C';
                n.text = t.text;
                return add(std::move(n));
            }
            case K::Num: {
                ++i_;
                Node n;
                n.op = Op::NLit;
                n.type = 'N';
                n.num = t.num;
                return add(std::move(n));
            }
            case K::Ident:
                return identifier();
            case K::End:
                return -1;
            case K::Op:
                break;
        }
        if (accept(".T.") || accept(".F.")) {
            Node n;
            n.op = Op::LLit;
            n.type = 'L';
            n.log = t.text == ".T.";
            return add(std::move(n));
        }
        if (accept("(")) {
            int n = or_expr();
            if (n < 0 || !accept(")")) return -1;
            if (is_op("->")) return -1;
            return n;
        }
        return -1;
    }

    int identifier() {
        const std::string name = peek().text;
        ++i_;
        if (accept("(")) return call(name);
        if (accept("->")) {
            if (peek().kind != K::Ident) return -1;
            const std::string field = peek().text;
            ++i_;
            if (name == "M" || name == "MEMVAR") return -1;
            if (name != "FIELD" && name != "_FIELD") {
                // Another area's field is not the record's own.
                expr::DataEnvironment* env = expr::data_environment();
                if (!env || t_.area() <= 0 || env->area_of_alias(name) != t_.area()) return -1;
            }
            int f = t_.field_index(field);
            if (f < 0) return -1;
            return field_node(f);
        }
        int f = t_.field_index(name);
        if (f >= 0) return field_node(f);
        Node n;
        n.op = Op::Var;
        n.type = '?';
        n.text = memvar::canonical(name);
        return add(std::move(n));
    }

    // The arguments of a call up to its ")"; false when one is not covered.
    bool arguments(std::vector<int>& out) {
        if (accept(")")) return true;
        while (true) {
            int a = or_expr();
            if (a < 0) return false;
            out.push_back(a);
            if (accept(")")) return true;
            if (!accept(",")) return false;
        }
    }

    int call(const std::string& fn) {
        // Numbers given as literals are read here; everything else is an operand.
        auto int_args = [&](int& a, bool& has_b, int& b) {
            has_b = false;
            if (!accept(",")) return false;
            if (!int_literal(a)) return false;
            if (accept(",")) {
                if (!int_literal(b)) return false;
                has_b = true;
            }
            return accept(")");
        };
        if (fn == "STR") {
            int n = or_expr();
            if (n < 0 || type_of(n) != 'N') return -1;
            Node s;
            s.op = Op::Str;
            s.type = 'C';
            s.a = n;
            const Node& arg = nodes()[static_cast<size_t>(n)];
            if (accept(")")) {
                // The number's own width and decimals: a field's, or RECNO()'s 7.
                if (arg.op == Op::NField) {
                    s.width = arg.width > 0 ? arg.width : 10;
                    s.dec = arg.dec;
                } else if (arg.op == Op::Recno) {
                    s.width = 7;
                    s.dec = 0;
                } else {
                    return -1;
                }
            } else {
                int w = 0, d = 0;
                bool has_d = false;
                if (!int_args(w, has_d, d)) return -1;
                if (w < 1 || w > 255) return -1;
                s.width = w;
                s.dec = has_d ? std::max(d, 0) : 0;
                if (s.dec > 60) return -1;
            }
            return add(std::move(s));
        }
        if (fn == "LEFT" || fn == "RIGHT" || fn == "SUBSTR") {
            int n = or_expr();
            if (n < 0 || type_of(n) != 'C') return -1;
            Node s;
            s.op = fn == "LEFT" ? Op::Left : fn == "RIGHT" ? Op::Right : Op::Substr;
            s.type = 'C';
            s.a = n;
            int a = 0, b = 0;
            bool has_b = false;
            if (!int_args(a, has_b, b)) return -1;
            if (has_b && s.op != Op::Substr) return -1;
            s.width = a;
            s.count = has_b ? std::max(b, 0) : -1;
            return add(std::move(s));
        }
        if (fn == "SPACE") {
            int n = 0;
            if (!int_literal(n) || !accept(")") || n > 255) return -1;
            Node s;
            s.op = Op::CLit;
            s.type = 'C';
            s.text.assign(static_cast<size_t>(std::max(n, 0)), ' ');
            return add(std::move(s));
        }
        if (fn == "RECNO" || fn == "DELETED") {
            if (!accept(")")) return -1;
            return fn == "RECNO" ? node(Op::Recno, 'N') : node(Op::Deleted, 'L');
        }
        std::vector<int> args;
        if (!arguments(args)) return -1;
        if (fn == "DTOS") {
            if (args.size() != 1 || type_of(args[0]) != 'D') return -1;
            return node(Op::Dtos, 'C', args[0]);
        }
        if (fn == "_PL" || fn == "UPPER" || fn == "LOWER") {
            if (args.size() != 1 || type_of(args[0]) != 'C') return -1;
            return node(fn == "_PL"     ? Op::Collate
                        : fn == "UPPER" ? Op::Upper
                                        : Op::Lower,
                        'C', args[0]);
        }
        if (fn == "IIF" || fn == "IF") {
            if (args.size() != 3 || !logical(type_of(args[0]))) return -1;
            char a = type_of(args[1]), b = type_of(args[2]);
            if (a != b || a == '?') return -1;
            return node(Op::Iif, a, args[0], args[1], args[2]);
        }
        return -1;
    }
};

KeyPlan::KeyPlan() = default;
KeyPlan::~KeyPlan() = default;

std::unique_ptr<KeyPlan> KeyPlan::compile(const Table& t, std::string_view text) {
    std::unique_ptr<KeyPlan> plan(new KeyPlan());
    KeyPlanCompiler c(t, text, *plan);
    if (!c.run()) return nullptr;
    for (const Node& n : plan->nodes_) {
        int f = n.op == Op::Deleted ? -1 : n.field;
        if (n.op != Op::Deleted && n.field < 0) continue;
        if (std::find(plan->reads_.begin(), plan->reads_.end(), f) == plan->reads_.end())
            plan->reads_.push_back(f);
    }
    if (plan->type_ == CdxKeyType::Character) {
        plan->flatten(plan->root_);
        size_t rest = 0;
        for (size_t k = plan->steps_.size(); k-- > 0;) {
            Step& st = plan->steps_[k];
            st.rest = static_cast<uint32_t>(rest);
            if (st.kind == Step::Copy || st.kind == Step::Lit || st.kind == Step::Str ||
                st.kind == Step::Dtos || st.kind == Step::Choice)
                rest += st.len;
        }
        plan->bound_ = rest;
        if (plan->general_steps() == 0) plan->direct_steps();
    }
    return plan;
}

void KeyPlan::direct_steps() {
    direct_.clear();
    for (size_t k = 0; k < steps_.size(); ++k) {
        const Step& st = steps_[k];
        if (st.kind == Step::Mark) {
            // A _PL whose piece is fixed pieces alone: they are written collated.
            size_t e = k + 1;
            while (e < steps_.size() &&
                   (steps_[e].kind == Step::Copy || steps_[e].kind == Step::Lit ||
                    steps_[e].kind == Step::Str || steps_[e].kind == Step::Dtos ||
                    steps_[e].kind == Step::Choice))
                ++e;
            if (e < steps_.size() && steps_[e].kind == Step::Case && steps_[e].slot == st.slot &&
                nodes_[static_cast<size_t>(steps_[e].node)].op == Op::Collate) {
                for (size_t j = k + 1; j < e; ++j) {
                    direct_.push_back(steps_[j]);
                    direct_.back().collate = true;
                }
                k = e;
                continue;
            }
        }
        direct_.push_back(st);
    }
    direct_ok_ = true;
}

namespace {

// Whether a numeric field holds its value exactly as STR writes it with the field's decimals:
// blanks, an optional minus, the integer digits without leading zeros, the point and every
// decimal; at most fifteen significant digits (what a double keeps), no negative zero. `at` is
// where the number starts.
bool written_as_str(std::string_view raw, int decimals, size_t& at) {
    const std::string_view text = plain_number_text(raw, decimals, 14, 15);
    at = raw.size() - text.size();
    return !text.empty();
}

std::string_view field_bytes(std::string_view image, const KeyPlan::Node& n) {
    if (n.off + n.len > image.size()) return {};
    return image.substr(n.off, n.len);
}

}  // namespace

// How a formatting step gave its text: written in place (its fixed width), left in num_ by
// the general conversion, or not at all (the expression must say it).
enum class KeyPlan::Text : uint8_t { Direct, Num, Fail };

KeyPlan::Text KeyPlan::str_text(const Node& n, const Ctx& c, char* at) const {
    const Node& arg = nodes_[static_cast<size_t>(n.a)];
    if (arg.op == Op::NField && arg.dec == n.dec) {
        std::string_view raw = field_bytes(c.image, arg);
        size_t from = 0;
        if (raw.size() == arg.len && written_as_str(raw, arg.dec, from)) {
            size_t len = raw.size() - from, w = static_cast<size_t>(n.width);
            if (len > w) {
                std::memset(at, '*', w);
            } else if (raw.size() == w) {
                std::memcpy(at, raw.data(), w);  // the field's blanks are STR's
            } else {
                std::memset(at, ' ', w - len);
                std::memcpy(at + (w - len), raw.data() + from, len);
            }
            return Text::Direct;
        }
    }
    double v = 0;
    if (!number(n.a, c, v)) return Text::Fail;
    if (!expr::builtin::fast_str(v, n.width, n.dec, num_)) num_ = platform::str(v, n.width, n.dec);
    return Text::Num;
}

KeyPlan::Text KeyPlan::dtos_text(const Node& n, const Ctx& c, char* at) const {
    const Node& arg = nodes_[static_cast<size_t>(n.a)];
    if (arg.op == Op::DField) {
        // A calendar day's digits are what DTOS writes of it.
        std::string_view raw = field_bytes(c.image, arg);
        if (raw.size() != 8) return Text::Fail;
        bool digits = true;
        for (char ch : raw) digits = digits && ch >= '0' && ch <= '9';
        if (digits) {
            int y = (raw[0] - '0') * 1000 + (raw[1] - '0') * 100 + (raw[2] - '0') * 10 +
                    (raw[3] - '0');
            int m = (raw[4] - '0') * 10 + (raw[5] - '0');
            int d = (raw[6] - '0') * 10 + (raw[7] - '0');
            if (!make_date(y, m, d).empty()) {
                std::memcpy(at, raw.data(), 8);
                return Text::Direct;
            }
        }
    }
    int32_t jd = 0;
    if (!date(n.a, c, jd)) return Text::Fail;
    num_ = dtos(Date{jd});
    return Text::Num;
}

namespace {

// Whether a collation table keeps every byte up to 0x40 (controls, the blank, digits and the
// punctuation among them) as it is; asked once per table.
bool keeps_low_bytes(const unsigned char* map) {
    thread_local const unsigned char* asked = nullptr;
    thread_local bool keeps = false;
    if (map != asked) {
        keeps = true;
        for (int c = 0; c <= 0x40; ++c) keeps = keeps && map[c] == c;
        asked = map;
    }
    return keeps;
}

// _PL, UPPER or LOWER of the bytes [b, e), in place.
void apply_case(Op op, char* b, char* e) {
    if (op == Op::Collate) {
        const unsigned char* map = text::collation_table(text::data_codepage());
        if (keeps_low_bytes(map)) {
            // Eight bytes at a time: blank padding and digits, every byte of the word 0x40 or
            // below, stay as they are. (A byte of 0xC1 or more may carry into the next one's
            // test: the word is then mapped byte by byte, which is right anyway.)
            constexpr uint64_t kAdd = 0x3F3F3F3F3F3F3F3FULL, kHigh = 0x8080808080808080ULL;
            for (; e - b >= 8; b += 8) {
                uint64_t w;
                std::memcpy(&w, b, 8);
                if ((((w + kAdd) | w) & kHigh) == 0) continue;
                for (int i = 0; i < 8; ++i)
                    b[i] = static_cast<char>(map[static_cast<unsigned char>(b[i])]);
            }
        }
        for (; b != e; ++b) *b = static_cast<char>(map[static_cast<unsigned char>(*b)]);
    } else if (op == Op::Upper) {
        for (; b != e; ++b)
            if (*b >= 'a' && *b <= 'z') *b = static_cast<char>(*b - 32);
    } else {
        for (; b != e; ++b)
            if (*b >= 'A' && *b <= 'Z') *b = static_cast<char>(*b + 32);
    }
}

// The bytes LEFT, RIGHT or SUBSTR (node n) skip and keep of a text of len bytes.
void cut_range(const KeyPlan::Node& n, size_t len, size_t& skip, size_t& keep) {
    skip = keep = 0;
    if (n.op == Op::Left) {
        keep = std::min(len, n.width > 0 ? static_cast<size_t>(n.width) : size_t{0});
    } else if (n.op == Op::Right) {
        keep = std::min(len, n.width > 0 ? static_cast<size_t>(n.width) : size_t{0});
        skip = len - keep;
    } else {
        // SUBSTR(s, start, count): a start of 0 is 1, a negative one counts from the end.
        long l = static_cast<long>(len), start;
        if (n.width > 0)
            start = n.width;
        else if (n.width == 0)
            start = 1;
        else
            start = std::max(1L, l + n.width + 1);
        if (start > l) {
            skip = len;
        } else {
            skip = static_cast<size_t>(start - 1);
            keep = n.count < 0 ? len - skip : std::min(len - skip, static_cast<size_t>(n.count));
        }
    }
}

}  // namespace

bool KeyPlan::str(const Node& n, const Ctx& c, std::string& out) const {
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(n.width));
    Text t = str_text(n, c, out.data() + at);
    if (t == Text::Direct) return true;
    out.resize(at);
    if (t == Text::Fail) return false;
    out += num_;
    return true;
}

bool KeyPlan::chars(int i, const Ctx& c, std::string& out) const {
    const Node& n = nodes_[static_cast<size_t>(i)];
    switch (n.op) {
        case Op::CField: {
            std::string_view raw = field_bytes(c.image, n);
            if (raw.size() != n.len) return false;
            out.append(raw);
            return true;
        }
        case Op::CLit:
            out += n.text;
            return true;
        case Op::Concat:
            for (int it : n.items) {
                // Fields and literals, most of a concatenation, without a call each.
                const Node& m = nodes_[static_cast<size_t>(it)];
                if (m.op == Op::CField) {
                    std::string_view raw = field_bytes(c.image, m);
                    if (raw.size() != m.len) return false;
                    out.append(raw);
                } else if (m.op == Op::CLit) {
                    out += m.text;
                } else if (!chars(it, c, out)) {
                    return false;
                }
            }
            return true;
        case Op::Str:
            return str(n, c, out);
        case Op::Dtos: {
            const size_t at = out.size();
            out.resize(at + 8);
            Text t = dtos_text(n, c, out.data() + at);
            if (t == Text::Direct) return true;
            out.resize(at);
            if (t == Text::Fail) return false;
            out += num_;
            return true;
        }
        case Op::Collate:
        case Op::Upper:
        case Op::Lower: {
            size_t from = out.size();
            if (!chars(n.a, c, out)) return false;
            apply_case(n.op, out.data() + from, out.data() + out.size());
            return true;
        }
        case Op::Left:
        case Op::Right:
        case Op::Substr: {
            size_t from = out.size();
            if (!chars(n.a, c, out)) return false;
            size_t skip = 0, keep = 0;
            cut_range(n, out.size() - from, skip, keep);
            if (skip) out.erase(from, skip);
            out.resize(from + keep);
            return true;
        }
        case Op::Iif: {
            bool yes = false;
            if (!logic(n.a, c, yes)) return false;
            return chars(yes ? n.b : n.c, c, out);
        }
        case Op::Var: {
            const Value* v = memvar::find(n.text);
            if (!v || !v->is_char()) return false;
            out += v->str();
            return true;
        }
        default:
            return false;
    }
}

bool KeyPlan::number(int i, const Ctx& c, double& v) const {
    const Node& n = nodes_[static_cast<size_t>(i)];
    switch (n.op) {
        case Op::NField: {
            std::string_view raw = field_bytes(c.image, n);
            if (raw.size() != n.len) return false;
            v = decode_number(raw);
            return true;
        }
        case Op::NLit:
            v = n.num;
            return true;
        case Op::Recno:
            v = c.recno;
            return true;
        case Op::Iif: {
            bool yes = false;
            if (!logic(n.a, c, yes)) return false;
            return number(yes ? n.b : n.c, c, v);
        }
        default:
            return false;
    }
}

bool KeyPlan::date(int i, const Ctx& c, int32_t& jd) const {
    const Node& n = nodes_[static_cast<size_t>(i)];
    switch (n.op) {
        case Op::DField: {
            std::string_view raw = field_bytes(c.image, n);
            if (raw.size() != 8) return false;
            jd = decode_date(raw).jd;
            return true;
        }
        case Op::Iif: {
            bool yes = false;
            if (!logic(n.a, c, yes)) return false;
            return date(yes ? n.b : n.c, c, jd);
        }
        default:
            return false;
    }
}

bool KeyPlan::logic(int i, const Ctx& c, bool& v) const {
    const Node& n = nodes_[static_cast<size_t>(i)];
    switch (n.op) {
        case Op::LField: {
            std::string_view raw = field_bytes(c.image, n);
            if (raw.size() != n.len) return false;
            char ch = raw.empty() ? ' ' : raw[0];
            v = ch == 'T' || ch == 't' || ch == 'Y' || ch == 'y';
            return true;
        }
        case Op::LLit:
            v = n.log;
            return true;
        case Op::Deleted:
            v = !c.image.empty() && c.image[0] == '*';
            return true;
        case Op::Not:
            if (!logic(n.a, c, v)) return false;
            v = !v;
            return true;
        case Op::And:
        case Op::Or: {
            bool a = false, b = false;
            if (!logic(n.a, c, a)) return false;
            // As the expression evaluates it: the second operand only when it decides.
            if (n.op == Op::And ? !a : a) {
                v = a;
                return true;
            }
            if (!logic(n.b, c, b)) return false;
            v = b;
            return true;
        }
        case Op::Compare: {
            int r = 0;
            if (nodes_[static_cast<size_t>(n.a)].type == 'N') {
                double a = 0, b = 0;
                if (!number(n.a, c, a) || !number(n.b, c, b)) return false;
                r = a < b ? -1 : (a > b ? 1 : 0);
            } else {
                int32_t a = 0, b = 0;
                if (!date(n.a, c, a) || !date(n.b, c, b)) return false;
                r = a < b ? -1 : (a > b ? 1 : 0);
            }
            switch (n.cmp) {
                case Cmp::Eq:
                    v = r == 0;
                    break;
                case Cmp::Ne:
                    v = r != 0;
                    break;
                case Cmp::Lt:
                    v = r < 0;
                    break;
                case Cmp::Le:
                    v = r <= 0;
                    break;
                case Cmp::Gt:
                    v = r > 0;
                    break;
                case Cmp::Ge:
                    v = r >= 0;
                    break;
            }
            return true;
        }
        case Op::Exact:
        case Op::Contains: {
            const size_t base = work_.size();
            bool ok = chars(n.a, c, work_);
            const size_t mid = work_.size();
            ok = ok && chars(n.b, c, work_);
            if (ok) {
                std::string_view a(work_.data() + base, mid - base);
                std::string_view b(work_.data() + mid, work_.size() - mid);
                v = n.op == Op::Exact ? a == b : contains(a, b);
            }
            work_.resize(base);
            return ok;
        }
        case Op::Iif: {
            bool yes = false;
            if (!logic(n.a, c, yes)) return false;
            return logic(yes ? n.b : n.c, c, v);
        }
        case Op::Var: {
            const Value* var = memvar::find(n.text);
            if (!var || !var->is_log()) return false;
            v = var->log();
            return true;
        }
        default:
            return false;
    }
}

// Slots for the marks of nested _PL / UPPER / LOWER / LEFT / RIGHT / SUBSTR pieces; a text
// with more of them is evaluated node by node beyond these.
constexpr int kMarkSlots = 8;

void KeyPlan::flatten(int i) {
    const Node& n = nodes_[static_cast<size_t>(i)];
    auto add = [&](Step st) {
        // Bytes that follow each other in the record, or literals that follow each other, are
        // one copy.
        if (!steps_.empty() && (st.kind == Step::Copy || st.kind == Step::Lit)) {
            Step& last = steps_.back();
            if (last.kind == st.kind && last.off + last.len == st.off) {
                last.len += st.len;
                return;
            }
        }
        steps_.push_back(st);
    };
    auto field_copy = [&](const Node& f, size_t skip, size_t keep) {
        Step st;
        st.kind = Step::Copy;
        st.off = f.off + static_cast<uint32_t>(skip);
        st.len = static_cast<uint32_t>(keep);
        need_ = std::max<size_t>(need_, size_t{f.off} + f.len);
        if (keep > 0) add(st);
    };
    Step st;
    st.node = i;
    switch (n.op) {
        case Op::CField:
            field_copy(n, 0, n.len);
            return;
        case Op::CLit:
            if (n.text.empty()) return;
            // A literal after the one before in lits_ extends its copy.
            st.kind = Step::Lit;
            st.off = static_cast<uint32_t>(lits_.size());
            st.len = static_cast<uint32_t>(n.text.size());
            lits_ += n.text;
            add(st);
            return;
        case Op::Concat:
            for (int it : n.items) flatten(it);
            return;
        case Op::Str:
        case Op::Dtos: {
            st.kind = n.op == Op::Str ? Step::Str : Step::Dtos;
            st.len = n.op == Op::Str ? static_cast<uint32_t>(n.width) : 8;
            const Node& arg = nodes_[static_cast<size_t>(n.a)];
            if (arg.op == Op::NField || arg.op == Op::DField)
                need_ = std::max<size_t>(need_, size_t{arg.off} + arg.len);
            steps_.push_back(st);
            return;
        }
        case Op::Iif: {
            const Node& yes = nodes_[static_cast<size_t>(n.b)];
            const Node& no = nodes_[static_cast<size_t>(n.c)];
            if (n.type != 'C' || yes.op != Op::CLit || no.op != Op::CLit ||
                yes.text.size() != no.text.size())
                break;
            st.kind = Step::Choice;
            st.off = static_cast<uint32_t>(lits_.size());
            st.len = static_cast<uint32_t>(yes.text.size());
            lits_ += yes.text;
            lits_ += no.text;
            steps_.push_back(st);
            return;
        }
        case Op::Left:
        case Op::Right:
        case Op::Substr: {
            const Node& arg = nodes_[static_cast<size_t>(n.a)];
            if (arg.op == Op::CField) {
                // A piece of a field is a copy of some of its bytes.
                size_t skip = 0, keep = 0;
                cut_range(n, arg.len, skip, keep);
                field_copy(arg, skip, keep);
                return;
            }
            [[fallthrough]];
        }
        case Op::Collate:
        case Op::Upper:
        case Op::Lower: {
            if (marks_ >= kMarkSlots) break;
            Step mark;
            mark.kind = Step::Mark;
            mark.slot = static_cast<uint8_t>(marks_++);
            steps_.push_back(mark);
            flatten(n.a);
            st.kind = n.op == Op::Collate || n.op == Op::Upper || n.op == Op::Lower ? Step::Case
                                                                                 : Step::Cut;
            st.slot = mark.slot;
            steps_.push_back(st);
            return;
        }
        default:
            break;
    }
    st.kind = Step::General;
    steps_.push_back(st);
}

size_t KeyPlan::general_steps() const {
    return static_cast<size_t>(std::count_if(steps_.begin(), steps_.end(), [](const Step& st) {
        return st.kind == Step::General;
    }));
}

namespace {

// _PL of n bytes at in, written at out (in may be out): eight at a time where every byte is one
// the table keeps (blank padding, digits), else byte by byte through the table.
void collate_copy(const unsigned char* map, bool low_kept, char* out, const char* in, size_t n) {
    if (low_kept) {
        constexpr uint64_t kAdd = 0x3F3F3F3F3F3F3F3FULL, kHigh = 0x8080808080808080ULL;
        for (; n >= 8; n -= 8, in += 8, out += 8) {
            uint64_t w;
            std::memcpy(&w, in, 8);
            if ((((w + kAdd) | w) & kHigh) == 0) {
                std::memcpy(out, &w, 8);
                continue;
            }
            for (int i = 0; i < 8; ++i)
                out[i] = static_cast<char>(map[static_cast<unsigned char>(in[i])]);
        }
    }
    for (; n > 0; --n) *out++ = static_cast<char>(map[static_cast<unsigned char>(*in++)]);
}

// Whether the bytes of a whole-number field are what STR of its value in the field's width
// writes: blanks, an optional minus, the digits without leading zeros (one 0 alone), no minus
// zero.
[[gnu::always_inline]] inline bool written_whole(const char* p, size_t len) {
    size_t i = len;
    unsigned nonzero = 0;
    for (; i > 0; --i) {
        const unsigned d = static_cast<unsigned char>(p[i - 1]) - unsigned{'0'};
        if (d > 9) break;
        nonzero |= d;
    }
    if (i == len || (len - i > 1 && p[i] == '0')) return false;
    if (i > 0 && p[i - 1] == '-') {
        if (nonzero == 0) return false;
        --i;
    }
    for (; i > 0; --i)
        if (p[i - 1] != ' ') return false;
    return true;
}

}  // namespace

namespace key_plan_ops {

// The collation table of the data's code page, asked once per key that needs it. Its calls, as
// the test of a whole number's bytes, are made part of the steps' loop, which runs for every
// key of an index build.
class KeyCollation {
  public:
    explicit KeyCollation(KeyPlan::CollationSeen& seen) : seen_(seen) {}
    // _PL of n bytes at in, written at out (in may be out).
    [[gnu::always_inline]] void copy(char* out, const char* in, size_t n) {
        ready();
        collate_copy(map_, low_kept_, out, in, n);
    }
    // _PL in place of n bytes that are blanks, minus signs and digits alone: they stay as they
    // are when the table keeps the low bytes.
    [[gnu::always_inline]] void low_bytes(char* at, size_t n) {
        ready();
        if (!low_kept_) collate_copy(map_, false, at, at, n);
    }

  private:
    [[gnu::always_inline]] void ready() {
        if (map_) return;
        // The plan keeps the table of the code page it last saw.
        const int cp = text::data_codepage();
        if (seen_.cp != cp) {
            seen_.map = text::collation_table(cp);
            seen_.low_kept = keeps_low_bytes(seen_.map);
            seen_.cp = cp;
        }
        map_ = seen_.map;
        low_kept_ = seen_.low_kept;
    }
    KeyPlan::CollationSeen& seen_;
    const unsigned char* map_ = nullptr;
    bool low_kept_ = false;
};

// Where the steps of a text key write: at(pos) is the key's byte pos, room for the fixed steps
// is there beforehand; piece() appends a piece of a length known only for the record at pos
// (pos then past it), or says the key cannot be made here; finish() cuts or pads the key to its
// length.

// A std::string, which grows where a piece is longer than its bound.
class GrowingKey {
  public:
    // Room for the fixed steps and the key, blank: what the steps leave of it is the padding.
    // (The room of the last key, mostly of this length, is blanked where it is.)
    GrowingKey(std::string& out, size_t room) : out_(out) {
        if (out_.size() == room)
            std::memset(out_.data(), ' ', room);
        else
            out_.assign(room, ' ');
    }
    char* at(size_t pos) { return out_.data() + pos; }
    // The piece append(out) adds, then the room for the fixed steps after it (rest bytes).
    template <class Append>
    bool piece(size_t& pos, uint32_t rest, Append&& append) {
        out_.resize(pos);
        if (!append(out_)) return false;
        pos = out_.size();
        out_.resize(pos + rest);
        return true;
    }
    // What lies past pos (bytes a cut left behind, room made after a piece) becomes blanks.
    void finish(size_t pos, size_t key_len) {
        if (pos < key_len) {
            if (out_.size() < key_len) out_.resize(key_len, ' ');
            std::memset(out_.data() + pos, ' ', key_len - pos);
        }
        if (out_.size() != key_len) out_.resize(key_len);
    }

  private:
    std::string& out_;
};

// A buffer of the key's length, which the plan's bound fits in: a piece of a length known only
// for the record leaves the key to key().
class FixedKey {
  public:
    explicit FixedKey(char* out) : out_(out) {}
    char* at(size_t pos) { return out_ + pos; }
    template <class Append>
    bool piece(size_t&, uint32_t, Append&&) {
        return false;
    }
    void finish(size_t pos, size_t key_len) {
        if (pos < key_len) std::memset(out_ + pos, ' ', key_len - pos);
    }

  private:
    char* out_;
};

}  // namespace key_plan_ops

using key_plan_ops::FixedKey;
using key_plan_ops::GrowingKey;
using key_plan_ops::KeyCollation;

// Made part of each caller, key_into above all: it runs for every key of an index build.
template <class Out>
[[gnu::always_inline]] inline bool KeyPlan::write_steps(const std::vector<Step>& steps,
                                                        const Ctx& c, Out& out,
                                                        const char* collated) const {
    // The record's bytes at hand: a store into the key could be one into c, for all the
    // compiler knows.
    const char* const image = c.image.data();
    KeyCollation pl(collation_);
    size_t marks[kMarkSlots];
    size_t pos = 0;
    for (const Step& st : steps) {
        switch (st.kind) {
            case Step::Copy:
                if (st.collate && collated)
                    std::memcpy(out.at(pos), collated + st.off, st.len);
                else if (st.collate)
                    pl.copy(out.at(pos), image + st.off, st.len);
                else
                    std::memcpy(out.at(pos), image + st.off, st.len);
                pos += st.len;
                break;
            case Step::Lit:
                std::memcpy(out.at(pos), lits_.data() + st.off, st.len);
                if (st.collate) pl.copy(out.at(pos), out.at(pos), st.len);
                pos += st.len;
                break;
            case Step::Str:
            case Step::Dtos: {
                const Node& n = nodes_[static_cast<size_t>(st.node)];
                const Node& arg = nodes_[static_cast<size_t>(n.a)];
                // STR of a whole-number field in its own width: its stored bytes, when they are
                // what STR writes (blanks, a minus and digits).
                if (st.kind == Step::Str && arg.op == Op::NField && arg.dec == 0 && n.dec == 0 &&
                    arg.len == st.len && arg.len <= 14 && written_whole(image + arg.off, arg.len)) {
                    std::memcpy(out.at(pos), image + arg.off, st.len);
                    if (st.collate) pl.low_bytes(out.at(pos), st.len);
                    pos += st.len;
                    break;
                }
                Text t = st.kind == Step::Str ? str_text(n, c, out.at(pos))
                                              : dtos_text(n, c, out.at(pos));
                if (t == Text::Fail) return false;
                if (t == Text::Num) {
                    if (num_.size() != st.len) {
                        // Another width than the step's (only the fixed key's steps are
                        // collated, and it takes no such piece).
                        auto append = [&](std::string& s) {
                            s += num_;
                            return true;
                        };
                        if (!out.piece(pos, st.rest, append)) return false;
                        break;
                    }
                    std::memcpy(out.at(pos), num_.data(), st.len);
                }
                if (st.collate) pl.copy(out.at(pos), out.at(pos), st.len);
                pos += st.len;
                break;
            }
            case Step::Choice: {
                bool yes = false;
                if (!logic(nodes_[static_cast<size_t>(st.node)].a, c, yes)) return false;
                std::memcpy(out.at(pos), lits_.data() + st.off + (yes ? 0 : st.len), st.len);
                if (st.collate) pl.copy(out.at(pos), out.at(pos), st.len);
                pos += st.len;
                break;
            }
            case Step::Mark:
                marks[st.slot] = pos;
                break;
            case Step::Case:
                apply_case(nodes_[static_cast<size_t>(st.node)].op, out.at(marks[st.slot]),
                           out.at(pos));
                break;
            case Step::Cut: {
                const size_t from = marks[st.slot];
                size_t skip = 0, keep = 0;
                cut_range(nodes_[static_cast<size_t>(st.node)], pos - from, skip, keep);
                if (skip && keep) std::memmove(out.at(from), out.at(from + skip), keep);
                pos = from + keep;
                break;
            }
            case Step::General: {
                auto append = [&](std::string& s) { return chars(st.node, c, s); };
                if (!out.piece(pos, st.rest, append)) return false;
                break;
            }
        }
    }
    out.finish(pos, c.key_len);
    return true;
}

bool KeyPlan::run_steps(const Ctx& c, std::string& out) const {
    // A record shorter than the fields read: the nodes say what it gives.
    if (c.image.size() < need_) {
        out.clear();
        return chars(root_, c, out);
    }
    GrowingKey key(out, std::max(bound_, c.key_len));
    return write_steps(steps_, c, key, nullptr);
}

void KeyPlan::collate(const char* in, size_t n, char* out) {
    const unsigned char* map = text::collation_table(text::data_codepage());
    collate_copy(map, keeps_low_bytes(map), out, in, n);
}

std::vector<std::pair<uint32_t, uint32_t>> KeyPlan::collated_reads() const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const Step& st : direct_)
        if (st.kind == Step::Copy && st.collate) out.emplace_back(st.off, st.len);
    return out;
}

bool KeyPlan::key_into(std::string_view image, uint32_t recno, size_t key_len, char* out,
                       const char* collated) const {
    if (!direct_ok_ || bound_ > key_len || image.size() < need_) return false;
    FixedKey key(out);
    return write_steps(direct_, Ctx{image, recno, key_len}, key, collated);
}

bool KeyPlan::deletion_test() const {
    if (type_ != CdxKeyType::Logical) return false;
    const Node& r = nodes_[static_cast<size_t>(root_)];
    return r.op == Op::Not && nodes_[static_cast<size_t>(r.a)].op == Op::Deleted;
}


bool KeyPlan::key(std::string_view image, uint32_t recno, size_t key_len, std::string& out) const {
    Ctx c{image, recno, key_len};
    if (type_ != CdxKeyType::Character) out.clear();
    switch (type_) {
        case CdxKeyType::Character:
            if (!run_steps(c, out)) return false;  // which makes the key in out's room
            if (out.size() != key_len) out.resize(key_len, ' ');  // the nodes made the key
            return true;
        case CdxKeyType::Numeric: {
            double v = 0;
            if (!number(root_, c, v)) return false;
            out = cdx_encode_number(v);
            return true;
        }
        case CdxKeyType::Date: {
            int32_t jd = 0;
            if (!date(root_, c, jd)) return false;
            out = cdx_encode_date(Date{jd});
            return true;
        }
        case CdxKeyType::Logical: {
            bool v = false;
            if (!logic(root_, c, v)) return false;
            out.assign(1, v ? 'T' : 'F');
            return true;
        }
    }
    return false;
}

bool KeyPlan::test(std::string_view image, uint32_t recno, bool& result) const {
    if (type_ != CdxKeyType::Logical) return false;
    // "! DELETED()", the condition of most tags, from the mark alone.
    const Node& r = nodes_[static_cast<size_t>(root_)];
    if (r.op == Op::Not && nodes_[static_cast<size_t>(r.a)].op == Op::Deleted) {
        result = image.empty() || image[0] != '*';
        return true;
    }
    Ctx c{image, recno};
    return logic(root_, c, result);
}

}  // namespace platform::db

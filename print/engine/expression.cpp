// DRUK_WYR: the small arithmetic expressions of document templates ("@@" ... "@@"): numbers,
// dates, field codes whose values are numbers or dates, the four operators, parentheses and
// the functions ABS, INT and ROUND. The text is read token by token and checked against fixed
// syntax and type rules (one message per fault), rewritten into an expression of the runtime
// (field codes replaced by their values, INT and ROUND by E_INT and E_ROUND) and evaluated
// under an error handler of its own. Nothing but the tokens accepted here reaches the
// evaluation, so a template cannot make the program run anything else.
#include <algorithm>
#include <cctype>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/error.h"
#include "platform/expr/expr.h"
#include "platform/expr/routine_set.h"
#include "platform/suite/amounts.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "print/engine/engine.h"
#include "print/engine/state.h"

using namespace platform;

namespace print {

namespace {

// What the rewritten expression of a template may call.
const expr::RoutineSet& template_routines() {
    // CTOD is in the set because druk_wyr itself writes it around date values; a template has no
    // token for it. A further function would need a token branch in druk_wyr, its stored name in
    // is_fun and an entry here.
    static const expr::RoutineSet s("template expression", {"ABS", "E_INT", "E_ROUND", "CTOD"});
    return s;
}

// Thrown by Oops and caught in druk_wyr, where the message becomes the fault text shown to the
// user.
struct EvalFault {
    std::string message;
};

// The error handler installed around the evaluation: it breaks out with the fault's message.
class Oops : public Block {
  public:
    // Each path ends in a throw, so no substitute value goes back to the evaluation. An empty
    // argument list, or an argument that holds no error, leaves `e` null and ends in the general
    // message.
    Value eval(std::span<Value> args) override {
        const expr::Error* e = args.empty() ? nullptr : expr::error_of(args[0]);
        if (e && e->gen_code() == expr::EG_SYNTAX && e->operation().find('&') != std::string::npos)
            throw EvalFault{"Bl`a`d skl`adni wyrax`enia"};
        if (e && e->gen_code() == expr::EG_ZERODIV) throw EvalFault{"Dzielenie przez zero"};
        throw EvalFault{"Krytyczny bl`a`d wykonania wyrax`enia"};
    }
};

// Compares with the spellings that druk_wyr stores in `tab`: lower case, with INT as "e_int" and
// ROUND as "e_round". The two places must agree, or the check for a missing parenthesis stops
// working.
bool is_fun(const std::string& t) {
    return t == "abs" || t == "e_int" || t == "e_round";
}
// Compares the whole token, so a negative field value such as "-5.00" is not taken for a minus
// sign.
bool is_op(const std::string& t) {
    return t == "+" || t == "-" || t == "*" || t == "/";
}

// Cuts the expression, with its "@@" marks put back, into pieces of 60 characters. An expression
// of 70 characters makes a text of 74 and so two lines, the second holding 14 characters padded to
// 60.
void show_fault(const std::string& text_wyr, const std::string& blad) {
    Array lines;
    lines.push_back(Value("Format: " + alltrim(form_field("nazwa_fa").as_str())));
    std::string w = "@@" + text_wyr + "@@";
    const std::string label = padr("Wyrax`enie: ", 12);
    for (size_t i = 0; i < w.size() || i == 0; i += 60) {
        std::string piece = padr(w.substr(i, 60), 60);
        lines.push_back(Value((i == 0 ? label : std::string(11, ' ')) + piece));
        if (w.empty()) break;
    }
    lines.push_back(Value("W trakcie przetwarzania wysta`pil` bl`a`d !"));
    lines.push_back(Value(blad));
    tk::kom3(Value::array(std::move(lines)), 0, 0, 5);
}

}  // namespace

// Tells a token's kind from its shape alone: "12.03.2024" has ten characters with dots at 3 and 6,
// so it is "D"; "12.5" is "N"; "1.2.3" has a second dot without the date shape, so it is "U". The
// numbers of the date are not checked here.
std::string sprtyp(const std::string& element) {
    int d1 = atn(".", element, Value(1)), d2 = atn(".", element, Value(2)),
        d3 = atn(".", element, Value(3));
    if (element.size() == 10 && d1 == 3 && d2 == 6 && d3 == 0) return "D";
    if (d2 > 0) return "U";
    // The test of the first character is for tokens whose value is zero, such as "0", "0.00" or
    // ".", which val alone would not tell from text. Parentheses, operators and function names
    // fall through to "U".
    if (val(element) != 0 || (!element.empty() && (element[0] == '0' || element[0] == '.')))
        return "N";
    return "U";
}

// An empty string gives true, so druk_wyr checks the length of the code before it calls this.
bool isalphnum(const std::string& co) {
    return std::all_of(co.begin(), co.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Gives the position, counted from 1, of the first character of `ciag` that is not in `znaki`, or
// the length plus 1 when there is none. It is therefore never 0.
int innyznak(const std::string& znaki, const std::string& ciag) {
    for (size_t i = 0; i < ciag.size(); ++i)
        if (znaki.find(ciag[i]) == std::string::npos) return static_cast<int>(i + 1);
    return static_cast<int>(ciag.size() + 1);
}

// Works in three stages: reading tokens with their checks, evaluating the joined text, and turning
// the value into text or words. A fault in any stage is shown on the screen and gives an empty
// string, which is also what an empty date gives, so the caller cannot tell the two apart by the
// result.
std::string druk_wyr(const std::string& text_wyr, const Totals& t, bool czy_slownie) {
    static const std::string digits = ".1234567890";
    std::string wyr = alltrim(text_wyr);
    // The tokens as read, which the checks compare with, and beside each its form in the
    // evaluated text: a date enters that text as a CTOD call of its date text, so that a date
    // code's value can be computed with (the document date plus the days of the term).
    std::vector<std::string> tab, evaluated;
    auto push = [&](std::string token, std::string as_evaluated) {
        tab.push_back(std::move(token));
        evaluated.push_back(std::move(as_evaluated));
    };
    // Open function calls, each with the depth of its own parenthesis. In "ROUND((1+2),2)" the
    // call is recorded at depth 1; the inner pair goes to 2 and back without touching the record,
    // and the last parenthesis removes it.
    std::vector<std::pair<std::string, int>> fun_nawiasy;
    int depth = 0;
    bool ok = true;
    std::string blad;
    // Only the first fault is kept; a later call leaves the message as it is.
    auto fail = [&](std::string m) {
        if (ok) blad = std::move(m);
        ok = false;
    };
    auto prev = [&]() { return tab.empty() ? std::string() : tab.back(); };
    // A function name must be followed by its opening parenthesis, so the branches for other
    // tokens call this before they accept anything.
    auto fun_rule = [&]() {
        if (is_fun(prev())) {
            fail("Brak nawiasu otwieraja`cego dla wywol`ania funkcji !");
            return false;
        }
        return true;
    };
    while (!wyr.empty() && ok) {
        wyr = alltrim(wyr);
        if (wyr.empty()) break;
        const char c = wyr[0];
        std::string typ = "U", element;
        bool literal = false, code_value = false;
        if (c == '#') {
            if (!fun_rule()) break;
            // The two characters after "#" are trimmed before they are counted, so "#5 " leaves
            // one character and is refused.
            std::string code = alltrim(wyr.substr(1, 2));
            if (code.size() != 2) {
                fail("Bl`a`d okres`lenia \"#\". Powinien byc` 2-znakowy !");
                break;
            }
            if (!isalphnum(code)) {
                fail("Definicja \"#\": pownny byc` litery lub cyfry !");
                break;
            }
            // Words are switched off here whatever `czy_slownie` says, because the value has to
            // stay in figures to be computed with. The kind letter comes back in `typ`, and a text
            // or a list is refused.
            Value v = okresl_co(code, t, false, &typ);
            if (typ != "N" && typ != "D") {
                fail("#\"" + code + "\": zmienna powinna byc` typu numerycznego lub data` !");
                break;
            }
            // Amounts come with alignment and thousands blanks: " 1 234.50" has to become
            // "1234.50" to be one number in the evaluated text.
            std::string s;
            for (char ch : v.is_char() ? v.str() : std::string())
                if (ch != ' ') s += ch;
            // An empty value still needs an operand: a number counts as 0 and a date as an empty
            // date.
            if (s.empty()) s = typ == "N" ? "0" : "ctod(\"\")";
            element = s;
            code_value = true;
            wyr.erase(0, 3);
        } else if (digits.find(c) != std::string::npos) {
            if (!fun_rule()) break;
            // The search starts at the second character, so the position found equals the length
            // of the token. For "12.5+3" it looks through "2.5+3", finds the plus at 4, and the
            // first 4 characters are "12.5".
            size_t n = static_cast<size_t>(innyznak(digits, wyr.substr(1)));
            element = wyr.substr(0, n);
            typ = sprtyp(element);
            if (typ == "U") {
                fail("Wie`cej nix` jedna kropka w liczbie.");
                break;
            }
            literal = true;
            wyr.erase(0, n);
        } else if (c == '(') {
            ++depth;
            if (is_fun(prev())) {
                fun_nawiasy.emplace_back(prev(), depth);
            } else if (!tab.empty() && (sprtyp(prev()) == "N" || sprtyp(prev()) == "D")) {
                fail("Liczba lub data poprzedza nawias otwieraja`cy !");
                break;
            } else if (prev() == ")") {
                fail("Nawias zamykaja`cy poprzedza nawias otwieraja`cy !");
                break;
            }
            push("(", "(");
            wyr.erase(0, 1);
            continue;
        } else if (c == ')') {
            --depth;
            if (!fun_rule()) break;
            if (depth < 0) {
                fail("Nawias zamykaj`cy wyste`puje przed nawiasem otwieraja`cym !");
                break;
            }
            // The depth has already been lowered, so the parenthesis being closed stood at depth +
            // 1. Only the one that opened the function call ends its record.
            if (!fun_nawiasy.empty() && fun_nawiasy.back().second == depth + 1)
                fun_nawiasy.pop_back();
            push(")", ")");
            wyr.erase(0, 1);
            continue;
        } else if (std::string("+-*/").find(c) != std::string::npos) {
            if (!fun_rule()) break;
            if (is_op(prev())) {
                fail("Znaki dzial`an` wyste`puja` obok siebie !");
                break;
            }
            if (tab.empty() && (c == '*' || c == '/')) {
                fail(std::string("Pierwszy znak nie mox`e byc`: \"") + c + "\" !");
                break;
            }
            if (prev() == "(" && (c == '*' || c == '/')) {
                fail(std::string("Znak \"") + c + "\" wyste`puje po nawiasie otwieraja`cym");
                break;
            }
            push(std::string(1, c), std::string(1, c));
            wyr.erase(0, 1);
            continue;
        } else if (text::_upper(wyr.substr(0, 3)) == "ABS" ||
                   text::_upper(wyr.substr(0, 3)) == "INT" ||
                   text::_upper(wyr.substr(0, 5)) == "ROUND") {
            if (!fun_rule()) break;
            std::string u3 = text::_upper(wyr.substr(0, 3));
            if (u3 == "ABS" || u3 == "INT") {
                push(u3 == "ABS" ? "abs" : "e_int", u3 == "ABS" ? "abs" : "e_int");
                wyr.erase(0, 3);
            } else {
                push("e_round", "e_round");
                wyr.erase(0, 5);
            }
            continue;
        } else if (c == ',') {
            if (tab.empty()) {
                fail("Przecinek nie mox`e byc` pierwszym znakiem !");
                break;
            }
            // A comma is accepted only directly inside the parentheses of a function. In
            // "ROUND((1,2),2)" the first comma stands at depth 2 while the call was recorded at 1,
            // so it is refused.
            if (fun_nawiasy.empty() || depth > fun_nawiasy.back().second) {
                fail("Przecinek sl`ux`y do oddziedlania parametro`w funkcji !");
                break;
            }
            if (is_op(prev())) {
                fail("Przecinek wyste`puje po znaku: \"" + prev() + "\" !");
                break;
            }
            push(",", ",");
            wyr.erase(0, 1);
            continue;
        } else {
            if (!fun_rule()) break;
            fail(std::string("Bl`e`dny znak : \"") + c + "\"");
            break;
        }
        // A number or a date, from a literal or a field code.
        const std::string before = prev();
        // The value of an empty date code already reads ctod("") and holds a quote mark; that is
        // how it avoids being wrapped a second time.
        if (code_value)
            push(element, typ == "D" && element.find('"') == std::string::npos
                              ? "ctod(\"" + element + "\")"
                              : element);
        // A code's value has been pushed by now, so its left neighbour is the last token but one.
        // A literal is pushed only after the checks below, so its neighbour is the last token read
        // before it.
        const std::string p = code_value ? (tab.size() > 1 ? tab[tab.size() - 2] : "") : before;
        // A number code's value may be negative: that token is a number too, not a sign.
        const bool p_number =
            !p.empty() && (std::isdigit(static_cast<unsigned char>(p[0])) || p[0] == '.' ||
                           (p.size() > 1 && (p[0] == '-' || p[0] == '+') && sprtyp(p) == "N"));
        if (typ == "N") {
            if (p_number)
                fail("Dwie liczby nie moga` wyste`powac` obok siebie.");
            else if (!p.empty() && p[0] == ')')
                fail("Liczba wyste`puje po nawiasie zamykaja`cym");
            else if (!p.empty() && sprtyp(p) == "D")
                fail("Liczba wyste`puje po dacie");
            else if (literal)
                push(element == "." ? "0" : element, element == "." ? "0" : element);
        } else if (typ == "D") {
            if (!p.empty() && sprtyp(p) == "N")
                fail("Data wyste`puje po liczbie");
            else if (!p.empty() && sprtyp(p) == "D")
                fail("Data wyste`puje po dacie");
            else if (literal)
                push(element, "ctod(\"" + element + "\")");
        }
    }
    if (ok && depth > 0) fail("Brak nawiasu zamykaja`cego");
    std::string result;
    if (ok) {
        std::string text;
        for (const std::string& s : evaluated) text += s;
        // The limit applies to the rewritten text, not to what the template holds: a date of 10
        // characters takes 18 once it stands inside ctod("").
        if (text.size() > 254) {
            fail("Wynikowy cia`g przekracza 254 znako`w");
        } else {
            memvar::PrivateScope scope;
            scope.declare("ampersand", Value(text));
            Value v;
            try {
                expr::ErrorBlockGuard guard(Value(BlockPtr(std::make_shared<Oops>())));
                // An expression without tokens is evaluated as "0" instead of being reported as a
                // fault.
                v = expr::eval_limited(text.empty() ? "0" : text, template_routines());
            } catch (const EvalFault& f) {
                fail(f.message);
            } catch (const expr::Error& e) {
                // Reached by errors that come out as exceptions of the runtime instead of passing
                // through Oops; they get messages of the same kind.
                fail(e.gen_code() == expr::EG_ZERODIV  ? "Dzielenie przez zero"
                     : e.gen_code() == expr::EG_SYNTAX ? "Bl`a`d skl`adni wyrax`enia"
                                                       : "Krytyczny bl`a`d wykonania wyrax`enia");
            } catch (const RuntimeError&) {
                fail("Krytyczny bl`a`d wykonania wyrax`enia");
            }
            if (ok) {
                // A result that is neither a date nor a number leaves the text empty without a
                // fault.
                if (v.is_date())
                    result = v.date().empty() ? std::string() : dtoc(v.date());
                else if (v.is_num())
                    result = alltrim(str(v));
            }
        }
    }
    if (!ok) {
        show_fault(text_wyr, blad);
        return "";
    }
    if (czy_slownie) {
        std::string s;
        for (char ch : result)
            if (ch != ' ') s += ch;
        size_t dot = s.find('.');
        // Only a result with a decimal point is put into words. "12.50" has length 5 and 2
        // decimals, and writing its value back gives "12.50" again. A date such as "12.03.2024"
        // also has a dot, but its value 12.03 does not write back to the same text, so it stays as
        // it is.
        if (dot != std::string::npos) {
            int len = static_cast<int>(s.size());
            std::string back;
            for (char ch : str(val(s), len, len - static_cast<int>(dot) - 1))
                if (ch != ' ') back += ch;
            if (back == s) result = suite::slownie(Value(s), 1, memvar::value("p_grosze"));
        }
    }
    return result;
}

}  // namespace print

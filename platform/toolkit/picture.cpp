#include "platform/toolkit/picture.h"

#include <cctype>
#include <cmath>

#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/text/polish.h"

namespace platform::tk {

namespace {

bool is_letter(uint8_t c) {
    return std::isalpha(c) || c >= 128;
}
bool is_digit(uint8_t c) {
    return std::isdigit(c);
}

bool is_template_char(char type, char m) {
    switch (m) {
        case '9':
        case '#':
        case 'A':
        case 'N':
        case 'X':
        case '!':
        case 'L':
        case 'Y':
            return true;
        case 'a':
        case 'n':
        case 'x':
            return type == 'C';
        default:
            return false;
    }
}

}  // namespace

Picture parse_picture(const Value& value, std::string_view picture) {
    Picture p;
    if (value.is_num())
        p.type = 'N';
    else if (value.is_date())
        p.type = 'D';
    else if (value.is_log())
        p.type = 'L';
    std::string_view tmpl = picture;
    if (!picture.empty() && picture[0] == '@') {
        size_t sp = picture.find(' ');
        std::string_view f =
            picture.substr(1, sp == std::string_view::npos ? picture.npos : sp - 1);
        tmpl = sp == std::string_view::npos ? std::string_view() : picture.substr(sp + 1);
        for (size_t i = 0; i < f.size(); ++i) {
            char c = static_cast<char>(std::toupper(static_cast<unsigned char>(f[i])));
            p.functions += c;
            if (c == 'S') {
                int n = 0;
                while (i + 1 < f.size() && std::isdigit(static_cast<unsigned char>(f[i + 1])))
                    n = n * 10 + (f[++i] - '0');
                p.scroll_width = n;
            }
        }
        p.upper = p.has('!');
        p.clear_first = p.has('K');
        p.literal_insert = p.has('R');
        p.blank_zero = p.has('Z');
    }
    p.own_template = !tmpl.empty();
    switch (p.type) {
        case 'C': {
            if (!tmpl.empty()) {
                p.mask = std::string(tmpl);
            } else {
                p.mask.assign(value.is_char() ? value.str().size() : 10, 'X');
            }
            break;
        }
        case 'N': {
            if (!tmpl.empty()) {
                p.mask = std::string(tmpl);
            } else {
                int w = value.width() > 0 ? value.width() : 10;
                int d = std::max(0, static_cast<int>(value.decimals()));
                if (d > 0)
                    p.mask = std::string(std::max(1, w - d - 1), '9') + "." + std::string(d, '9');
                else
                    p.mask = std::string(w, '9');
            }
            p.decimal_pos = static_cast<int>(p.mask.find('.'));
            if (p.decimal_pos == static_cast<int>(std::string::npos)) p.decimal_pos = -1;
            break;
        }
        case 'D':
            p.mask = "99.99.9999";
            break;
        case 'L':
            p.mask = tmpl.empty() ? "L" : std::string(tmpl.substr(0, 1));
            break;
    }
    return p;
}

bool editable_at(const Picture& p, int pos) {
    if (pos < 0 || pos >= static_cast<int>(p.mask.size())) return false;
    char m = p.mask[pos];
    if (p.type == 'N') return m == '9' || m == '#';
    if (p.type == 'D') return m == '9';
    return is_template_char(p.type, m);
}

int accept_char(const Picture& p, int pos, uint8_t ch) {
    if (!editable_at(p, pos)) return -1;
    char m = p.mask[pos];
    auto up = [](uint8_t c) {
        std::string s = text::_upper(std::string(1, static_cast<char>(c)));
        return static_cast<uint8_t>(s[0]);
    };
    if (p.type == 'L') {
        uint8_t u = up(ch);
        if (u == 'T' || u == 'Y') return 'T';
        if (u == 'N' || u == 'F') return 'N';
        return -1;
    }
    if (p.type == 'N') {
        if (is_digit(ch) || ch == ' ' || ch == '-' || ch == '+') return ch;
        return -1;
    }
    if (p.type == 'D') return is_digit(ch) || ch == ' ' ? ch : -1;
    switch (m) {
        case '9':
            // A text's digit place takes a digit only: a sign belongs to a number, and a dash
            // typed where the template shows its own ("@R 99-999") is no digit of the text.
            if (!is_digit(ch)) return -1;
            break;
        case '#':
            if (!is_digit(ch) && ch != ' ' && ch != '-' && ch != '+') return -1;
            break;
        case 'A':
        case 'a':
            if (!is_letter(ch)) return -1;
            break;
        case 'N':
        case 'n':
            if (!is_letter(ch) && !is_digit(ch)) return -1;
            break;
        case 'L':
        case 'Y': {
            uint8_t u = up(ch);
            if (u != 'T' && u != 'Y' && u != 'N' && u != 'F') return -1;
            return u == 'F' ? 'N' : (u == 'Y' ? 'T' : u);
        }
        default:
            break;
    }
    if (m == '!' || p.upper) return up(ch);
    return ch;
}

std::string to_buffer(const Picture& p, const Value& value) {
    switch (p.type) {
        case 'N': {
            double n = value.is_num() ? value.num() : 0;
            std::string s = transform(Value(n), p.mask);
            if (p.blank_zero && n == 0) s.assign(p.mask.size(), ' ');
            s.resize(p.mask.size(), ' ');
            return s;
        }
        case 'D':
            return value.is_date() ? dtoc(value.date()) : "  .  .    ";
        case 'L':
            return value.as_log() ? "T" : "N";
        default: {
            std::string v = value.as_str();
            std::string out;
            size_t src = 0;
            for (size_t i = 0; i < p.mask.size(); ++i) {
                if (p.literal_insert && !editable_at(p, static_cast<int>(i))) {
                    out += p.mask[i];
                    continue;
                }
                char c = src < v.size() ? v[src] : ' ';
                ++src;
                if (editable_at(p, static_cast<int>(i)) && (p.mask[i] == '!' || p.upper))
                    c = text::_upper(std::string(1, c))[0];
                out += c;
            }
            return out;
        }
    }
}

Value from_buffer(const Picture& p, const std::string& buffer, const Value& original, bool& ok) {
    ok = true;
    switch (p.type) {
        case 'N': {
            std::string digits;
            bool neg = false;
            for (char c : buffer) {
                if (c == '-') neg = true;
                if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') digits += c;
            }
            double n = val(digits);
            if (neg) n = -n;
            Value v(n);
            int w = original.is_num() && original.width() > 0 ? original.width()
                                                              : static_cast<int>(p.mask.size());
            int d = original.is_num() ? original.decimals() : 0;
            if (p.decimal_pos >= 0) d = static_cast<int>(p.mask.size()) - p.decimal_pos - 1;
            v.set_format(w, d);
            return v;
        }
        case 'D': {
            if (alltrim(strtran(buffer, ".", "")).empty()) return Value(Date{});
            Date d = ctod(buffer);
            if (d.empty()) ok = false;
            return Value(d);
        }
        case 'L':
            return Value(!buffer.empty() && buffer[0] == 'T');
        default: {
            std::string out;
            for (size_t i = 0; i < buffer.size(); ++i)
                if (!(p.literal_insert && !editable_at(p, static_cast<int>(i)))) out += buffer[i];
            return original.type() == Type::Memo ? Value::memo(out) : Value(out);
        }
    }
}

}  // namespace platform::tk

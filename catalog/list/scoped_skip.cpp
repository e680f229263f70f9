// Movement of the goods list inside the goods cards of the current enterprise and branch.
//
// DOREKMAT moves record by record and never leaves the records whose key (in the controlling
// order) begins with the list's prefix; a step past either end of the prefix, or of the file,
// is taken back, so the list never stands outside its goods cards. DAJBTABIND gives the key
// blocks it reads the keys with.
//
// The order by goods type keeps the type letter before the record kind in its key, so the
// cards of one type follow the analytic records of that type and no single prefix holds all
// cards. CardScope moves in that order from the cards of one type to those of the next with
// one seek per type passed, and in every other order through the prefix.
#include "catalog/list/scoped_skip.h"
#include "catalog/catalog.h"

#include "goods/goods.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/index_expr.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"

using namespace platform;

namespace goods {

namespace {

// Whether the current record's key, cut to the prefix's length, compares c to the prefix.
int key_vs_prefix(const Value& pomoc, const std::string& prefix) {
    Value k = expr::eval_block(pomoc);
    const std::string key = k.as_str();
    const std::string head = key.substr(0, std::min(key.size(), prefix.size()));
    if (head == prefix) return 0;
    return head < prefix ? -1 : 1;
}

std::string lower_no_blanks(std::string s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

Value dajbtabind(const Value& nazwa_bazy) {
    db::WorkAreas& areas = db::areas();
    db::WorkArea* w = nazwa_bazy.is_char() ? areas.find(nazwa_bazy.str()) : areas.current();
    Value out = Value::array();
    if (!w) return out;
    db::AreaGuard keep(w->number());
    const int n = db::index_count(*w);
    for (int i = 1; i <= n; ++i) {
        const std::string key = db::index_key(*w, i);
        out.arr().push_back(key.empty() ? Value() : Value(db::index_text_block(key)));
    }
    return out;
}

long dorekmat(long k, std::string klucz1, int klawisz, const Value& pomoc) {
    db::WorkArea* w = db::areas().current();
    if (!w) return 0;
    if (k == 0) {
        tk::xw_przesun("SKIP", Value(0));
        return 0;
    }
    const std::string expr_text = upper_ascii(alltrim(db::index_key(*w, 0)));
    if (expr_text.rfind("_PL", 0) == 0) klucz1 = text::_pl(klucz1);
    const auto in_prefix = [&] { return pomoc.is_block() && key_vs_prefix(pomoc, klucz1) == 0; };
    long licz = 0;
    if (k > 0) {
        while (licz != k && !w->eof() && !w->bof() && in_prefix()) {
            tk::xw_przesun("SKIP", Value(1));
            ++licz;
        }
    } else {
        while (licz != k && !w->eof() && !w->bof() && in_prefix()) {
            tk::xw_przesun("SKIP", Value(-1));
            --licz;
        }
    }
    if (licz == 0) {
        if ((klawisz == term::K_CTRL_PGDN || klawisz == term::K_PGDN || klawisz == term::K_DOWN) &&
            w->eof()) {
            if (!w->seek(Value(klucz1), false, true)) tk::xw_przesun("BOTTOM");
        } else if (klawisz == term::K_CTRL_PGUP || klawisz == term::K_PGUP ||
                   klawisz == term::K_UP) {
            if (!w->seek(Value(klucz1))) tk::xw_przesun("TOP");
        }
    } else if (w->bof()) {
        tk::xw_przesun("SKIP");
        tk::xw_przesun("SKIP", Value(-1));
        ++licz;
    } else if (w->eof()) {
        tk::xw_przesun("SKIP", Value(-1));
        --licz;
    } else if (k > 0 && pomoc.is_block() && key_vs_prefix(pomoc, klucz1) > 0) {
        tk::xw_przesun("SKIP", Value(-1));
        --licz;
    } else if (k < 0 && pomoc.is_block() && key_vs_prefix(pomoc, klucz1) < 0) {
        tk::xw_przesun("SKIP");
        ++licz;
    }
    return licz;
}

// ---- CardScope ---------------------------------------------------------------------------

CardScope::CardScope(db::WorkArea& w) : w_(w) {
    branch_ = suite::przeds() + suite::zaklad();
    prefix_ = branch_ + "11";
}

bool CardScope::type_first() const {
    if (w_.order_number() != 1) return false;
    return lower_no_blanks(db::index_key(w_, 0)).find("zaklad+grupa+filt") != std::string::npos;
}

std::string CardScope::type_key(std::string_view letter, std::string_view rest) const {
    if (type_first()) return branch_ + std::string(letter) + "11" + std::string(rest);
    return prefix_ + std::string(letter) + std::string(rest);
}

bool CardScope::in_branch() {
    return !w_.eof() && db::field_text(w_, "przeds") + db::field_text(w_, "zaklad") == branch_;
}

bool CardScope::on_card() {
    return in_branch() && db::field_text(w_, "filt") == "11";
}

// From a record of the branch that is not a card, forward to the first card of a later type.
void CardScope::cards_forward() {
    while (in_branch() && !on_card()) {
        const std::string g = db::field_text(w_, "grupa");
        w_.seek(Value(text::_pl(branch_ + g + "11")), true);
        if (in_branch() && db::field_text(w_, "grupa") == g && !on_card()) {
            w_.skip(1);  // a kind above the cards' (never in this table): step over it
        }
    }
}

// From a record of the branch that is not a card, back to the last card of an earlier type.
void CardScope::cards_backward() {
    while (in_branch() && !on_card()) {
        w_.seek(Value(text::_pl(branch_ + db::field_text(w_, "grupa"))), true);
        w_.skip(-1);
        if (w_.bof()) {
            w_.go_to(w_.table().record_count() + 1);
            return;
        }
    }
}

void CardScope::top() {
    if (!type_first()) {
        tk::na_gore(prefix_);
        return;
    }
    w_.seek(Value(text::_pl(branch_)), true);
    cards_forward();
    if (!on_card()) w_.go_to(w_.table().record_count() + 1);
}

void CardScope::bottom() {
    if (!type_first()) {
        tk::na_dol(prefix_);
        return;
    }
    if (!w_.seek(Value(text::_pl(branch_)), false, true)) {
        w_.go_to(w_.table().record_count() + 1);
        return;
    }
    cards_backward();
    if (!on_card()) w_.go_to(w_.table().record_count() + 1);
}

long CardScope::skip(long n, int key, const Value& key_block) {
    if (!type_first()) return dorekmat(n, prefix_, key, key_block);
    if (n == 0) {
        tk::xw_przesun("SKIP", Value(0));
        return 0;
    }
    long moved = 0;
    const long step = n > 0 ? 1 : -1;
    while (moved != n) {
        const uint32_t from = w_.recno();
        w_.skip(step);
        if (step > 0)
            cards_forward();
        else
            cards_backward();
        if (w_.eof() || w_.bof() || !on_card()) {
            w_.go_to(from);
            break;
        }
        moved += step;
    }
    return moved;
}

const expr::Registrar reg_dajbtabind("DAJBTABIND", [](expr::Args& a) { return dajbtabind(a[0]); });
const expr::Registrar reg_dorekmat("DOREKMAT", [](expr::Args& a) {
    return Value(static_cast<double>(dorekmat(static_cast<long>(a[0].as_num()), a[1].as_str(),
                                              static_cast<int>(a[2].as_num()), a[3])));
});

}  // namespace goods

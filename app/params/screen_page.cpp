#include "app/params/screen_page.h"

#include <algorithm>
#include <set>

#include "app/params/form.h"
#include "app/params/get_params.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/db/workarea.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace app::params {

int PageState::line_of(int n) const {
    const PageField& f = page->fields[n - 1];
    return f.line > 0 ? f.line : page->wiersz + n;
}

int PageState::value_col(int n) const {
    const PageField& f = page->fields[n - 1];
    int col = f.label_col >= 0 ? f.label_col : page->label_col;
    return col + static_cast<int>(were.at(n).as_num()) + f.value_gap;
}

void PageState::show_value(int n, const std::string& text) const {
    term::devpos(line_of(n), value_col(n));
    term::devout(tk::screen_form(text), term::k_bold(Value(0), Value(38)));
}

void load_params(const char* const* names, Value* copies, int n) {
    for (int i = 0; i < n; ++i) copies[i] = memvar::get(names[i]);
}

void commit_params(const char* const* names, const Value* copies, int n) {
    for (int i = 0; i < n; ++i) memvar::assign(names[i], copies[i]);
    save_params();
}

PageField choice(std::string label, Value* value, Value texts) {
    PageField f;
    f.label = std::move(label);
    f.kind = PageField::Kind::options;
    f.value = value;
    f.texts = std::move(texts);
    return f;
}

PageField yes_no(std::string label, Value* value) {
    PageField f;
    f.label = std::move(label);
    f.kind = PageField::Kind::toggle;
    f.value = value;
    return f;
}

PageField edit(std::string label, Value* value, std::string picture, std::function<bool()> check) {
    PageField f;
    f.label = std::move(label);
    f.kind = PageField::Kind::edit;
    f.value = value;
    f.picture = std::move(picture);
    f.check = std::move(check);
    return f;
}

PageField marks(std::string label, Value* value, Value texts, Value symbols) {
    PageField f;
    f.label = std::move(label);
    f.kind = PageField::Kind::marks;
    f.value = value;
    f.texts = std::move(texts);
    f.symbols = std::move(symbols);
    return f;
}

namespace {

// Edits field n with its editor; false when the field has no editor to run.
bool edit_field(PageState& st, int n) {
    PageField& f = st.page->fields[n - 1];
    int line = st.line_of(n), col = st.value_col(n);
    switch (f.kind) {
        case PageField::Kind::options:
            tk::wybor_op(line, col, *f.value, f.texts);
            return true;
        case PageField::Kind::toggle:
            tk::wybor_op(line, col, *f.value);
            return true;
        case PageField::Kind::edit: {
            Value check;
            if (f.check) {
                auto fn = f.check;
                check = term::make_block([fn](std::span<Value>) { return Value(fn()); });
            }
            Value kept;
            if (f.f2) {
                auto fn = f.f2;
                kept = term::setkey(term::K_F2,
                                    term::make_block([fn](std::span<Value>) { return fn(); }));
            }
            tk::read_par(line, col, *f.value, Value(f.picture), check);
            if (f.f2) term::setkey(term::K_F2, Value());  // the binding ends with the field
            return true;
        }
        case PageField::Kind::marks:
            if (!f.symbols.is_array() || f.symbols.arr().empty()) return false;
            tk::zazn_op(line, col, *f.value, f.symbols, f.texts, st.page->right - 1);
            return true;
        case PageField::Kind::display:
            return false;
    }
    return false;
}

}  // namespace

bool run_page(Page& page) {
    PageState st;
    st.page = &page;
    const int count = static_cast<int>(page.fields.size());
    st.il_opcji = page.il_opcji >= 0 ? page.il_opcji : count;
    st.were = Value::array(count);
    int bottom = page.bottom >= 0 ? page.bottom : page.wiersz + count + 1;
    tk::WindowGuard okno(
        tk::_rozwin(-2, page.top, page.left, bottom, page.right, page.title, Value(38)));
    for (const PageText& t : page.texts) {
        term::devpos(t.line, t.col);
        term::devout(tk::screen_form(t.text));
    }
    for (int n = 1; n <= count; ++n) {
        const PageField& f = page.fields[n - 1];
        term::devpos(st.line_of(n), f.label_col >= 0 ? f.label_col : page.label_col);
        term::devout(tk::_len(f.label, n, st.were));
    }
    for (int n = 1; n <= count; ++n)
        if (page.fields[n - 1].kind == PageField::Kind::display)
            st.show_value(n, page.fields[n - 1].texts.as_str());
    if (page.opened) page.opened(st);

    tk::statline(params_statline());
    st.opcja = 1;
    tk::pikedycja(true);  // the first pass shows every value
    int passed = 0;       // fields passed over in a row, without an editor
    for (;;) {
        bool drawing = tk::pikedycja();
        int n = std::clamp(st.opcja, 1, std::max(count, 1));
        if (count > 0 && edit_field(st, n)) {
            passed = 0;
            if (page.fields[n - 1].after) page.fields[n - 1].after(st);
        } else if (!drawing) {
            // A field without an editor is passed over in the direction of travel; keys that
            // would keep the cursor on it are turned into a step, so it can never hold it.
            int k = term::lastkey();
            bool back = k == term::K_UP || k == term::K_SH_TAB || k == term::K_PGDN ||
                        k == term::K_CTRL_PGDN;
            if (k != term::K_ESC && k != term::K_CTRL_W)
                term::set_lastkey(back ? term::K_UP : term::K_DOWN);
            if (++passed > st.il_opcji) break;  // nothing on the page can be edited
        }
        Value opcja(st.opcja), next(st.next);
        st.next = 0;
        const bool left = tk::inc_opcje(opcja, std::max(st.il_opcji, 1), 3, &next);
        st.opcja = static_cast<int>(opcja.as_num(1));
        if (left) break;
    }
    int key = term::lastkey();
    tk::statline(-1);
    okno.close();
    term::set_lastkey(key);
    return key != term::K_ESC;
}

std::map<std::string, Value> read_memory_file(const std::string& native_path) {
    // Read straight from the file's bytes: no variable is declared, restored or released, so
    // the cost does not grow with the number of publics times the number of variables read.
    std::map<std::string, Value> out;
    for (auto& [name, value] : read_memvars(native_path)) out[memvar::canonical(name)] = value;
    return out;
}

std::string area_field(const char* alias, const char* field) {
    db::WorkArea* a = db::areas().find(alias);
    if (!a) return {};
    int i = a->field_index(field);
    if (i < 0) return {};
    Value v = a->get(i);
    return v.as_str();
}

Value option_in_range(const Value& v, int n) {
    double x = v.as_num(0);
    return Value(x >= 1 && x <= n ? static_cast<int>(x) : 1);
}

Value screen_texts(std::initializer_list<const char*> texts) {
    Value a = Value::array();
    for (const char* t : texts) a.arr().push_back(Value(text::_p(t)));
    return a;
}

Value plain_texts(std::initializer_list<const char*> texts) {
    Value a = Value::array();
    for (const char* t : texts) a.arr().push_back(Value(t));
    return a;
}

}  // namespace app::params

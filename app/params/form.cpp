#include "app/params/form.h"

#include "platform/core/strings.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace app::params {

FormRow FormRow::options_row(std::string label, Value* value, Value texts) {
    FormRow r;
    r.label = std::move(label);
    r.kind = Kind::options;
    r.value = value;
    r.texts = std::move(texts);
    return r;
}

FormRow FormRow::toggle_row(std::string label, Value* value) {
    FormRow r;
    r.label = std::move(label);
    r.kind = Kind::toggle;
    r.value = value;
    return r;
}

FormRow FormRow::edit_row(std::string label, Value* value, std::string picture,
                          std::function<bool()> check) {
    FormRow r;
    r.label = std::move(label);
    r.kind = Kind::edit;
    r.value = value;
    r.picture = std::move(picture);
    r.check = std::move(check);
    return r;
}

FormRow FormRow::display_row(std::string label, Value text) {
    FormRow r;
    r.label = std::move(label);
    r.kind = Kind::display;
    r.texts = std::move(text);
    return r;
}

std::string params_statline() {
    return "F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," + tk::unichr(27) +
           tk::unichr(26) + "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie";
}

bool run_form(Form& form) {
    const int il_opcji = static_cast<int>(form.rows.size());
    const int wiersz = form.wiersz;
    Value were = Value::array(il_opcji);
    int bottom = form.bottom >= 0 ? form.bottom : wiersz + il_opcji + 1;
    tk::WindowGuard okno(tk::_rozwin(-2, wiersz - 1, 3, bottom, form.right, form.title, Value(38)));

    // Field rows: each label at column 5 of its line; the value after the label.
    for (int opcja = 1; opcja <= il_opcji; ++opcja) {
        term::devpos(wiersz + opcja, 5);
        term::devout(tk::_len(form.rows[opcja - 1].label, opcja, were));
    }
    auto value_col = [&](int n) { return 5 + static_cast<int>(were.at(n).as_num()); };
    std::string bold = term::k_bold(Value(0), Value(38));
    for (int n = 1; n <= il_opcji; ++n) {
        const FormRow& r = form.rows[n - 1];
        if (r.kind == FormRow::Kind::display) {
            term::devpos(wiersz + n, value_col(n));
            term::devout(tk::screen_form(r.texts.as_str()), bold);
        }
    }

    tk::statline(params_statline());
    int opcja = 1;
    tk::pikedycja(true);  // the first pass shows every value
    for (;;) {
        FormRow& r = form.rows[opcja - 1];
        int line = wiersz + opcja, col = value_col(opcja);
        switch (r.kind) {
            case FormRow::Kind::options:
                tk::wybor_op(line, col, *r.value, r.texts);
                break;
            case FormRow::Kind::toggle:
                tk::wybor_op(line, col, *r.value);
                break;
            case FormRow::Kind::edit: {
                Value check;
                if (r.check) {
                    auto fn = r.check;
                    check = term::make_block([fn](std::span<Value>) { return Value(fn()); });
                }
                tk::read_par(line, col, *r.value, Value(r.picture), check);
                break;
            }
            case FormRow::Kind::display:
                // Passed over by the key that led here; a key that would stay is waited for.
                if (!tk::pikedycja()) {
                    int k = term::lastkey();
                    if (k != 27 && tk::new_opcja(k, opcja, il_opcji) == opcja) term::wait_key();
                }
                break;
        }
        if (tk::inc_opcje(opcja, il_opcji, 3)) break;
    }
    int key = term::lastkey();
    tk::statline(-1);
    okno.close();
    term::set_lastkey(key);
    return key != 27;
}

}  // namespace app::params

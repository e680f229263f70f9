// One delivery order shown in full: the preview of its header (dates, payment, the document
// asked for, the sales representative, remarks, payer and delivery point), the remarks of one
// item, the browse columns of the order number and the delivery term, the window with the whole
// order number, and the deletion of every realised order. Nothing here changes a table except
// the deletion, which relies on the orders browse holding both tables exclusively.
#include <filesystem>
#include <fstream>
#include <string>

#include "orders/edi/edi.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/identity.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace orders::edi {

namespace {

db::WorkArea& area(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError(alias, std::string("the table ") + alias + " is not open");
    return *w;
}

std::string bold() {
    return term::k_bold(Value(0), Value(38));
}

// A caption (its Polish letters in their screen form).
void say(int row, int col, const std::string& text) {
    term::devpos(row, col);
    term::devout(text::_p(text));
}

void value_at(int row, int col, const std::string& text) {
    term::devpos(row, col);
    term::devout(text, bold());
}

// Waits for any key under the key-help line "Nacis`nij dowolny klawisz...".
void any_key() {
    tk::statline("Nacis`nij dowolny klawisz...");
    term::e_inkey(0);
    tk::statline(-1);
}

void preview_form(db::WorkArea& n) {
    auto f = [&n](const char* name) { return db::field_text(n, name); };
    say(4, 6, "Data zlec.");
    value_at(4, 17, dtoc(db::field_value(n, "hdo_odate").date()));
    say(4, 29, "Data dostawy:");
    value_at(4, 43, dtoc(db::field_value(n, "hdo_dldate").date()));
    say(4, 55, "Czas dostawy:");
    const std::string t = padr(f("hdo_dltime"), 4);
    value_at(4, 69, t.substr(0, 2) + ":" + t.substr(2, 2));
    say(5, 6, "Sposo`b pl`at:");
    const std::string ipmt = f("hdo_ipmt");
    value_at(5, 19, ipmt == "C" ? text::_p("goto`wka") : ipmt == "T" ? "przelew" : padr("brak", 7));
    say(5, 28, "Rodzaj dokumentu sprzedax`y:");
    value_at(5, 56, f("hdo_ibil") == "I" ? "faktura" : "paragon");
    say(6, 6, "Przedst. handlowy:");
    value_at(6, 25, fit(f("hdo_san"), 48));
    say(7, 6, "Imie`:");
    value_at(7, 12, fit(f("hdo_safn"), 30));
    say(7, 44, "Tel:");
    value_at(7, 49, fit(f("hdo_sat"), 20));
    say(8, 6, "Uwagi:");
    const std::string txt = f("hdo_txt");
    value_at(8, 13, alltrim(txt).empty() ? std::string("Brak") : fit(txt, 60));
    value_at(9, 4, std::string(72, '\xC4'));
    say(10, 6, "Pl`atnik:");
    value_at(10, 15, fit(f("pay_sname"), 57));
    say(11, 6, "Nazwa:");
    value_at(11, 13, fit(f("pay_desc"), 59));
    say(12, 6, "Adres:");
    value_at(12, 13, fit(address(f("pay_pcode"), f("pay_city"), f("pay_str"), f("pay_no")), 58));
    say(13, 6, "NIP:");
    value_at(13, 11, alltrim(f("pay_tax")));
    value_at(14, 4, std::string(72, '\xC4'));
    say(15, 6, "Odbiorca:");
    value_at(15, 16, fit(f("del_sname"), 56));
    say(16, 6, "Nazwa:");
    value_at(16, 13, fit(f("del_desc"), 59));
    say(17, 6, "Adres:");
    value_at(17, 13, fit(address(f("del_pcode"), f("del_city"), f("del_str"), f("del_no")), 58));
}

}  // namespace

// The remarks of an order in the text viewer (through a file of this process, removed after).
void show_remarks(const std::string& text) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / (fs::nazwa_procesu() + "_uwagi.txt");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    tk::mk_viewer(file.string(), "Uwagi do zlecenia");
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

// F3 of the orders browse and of the preview.
void order_remarks() {
    const std::string txt = db::field_text(area("delnagl"), "hdo_txt");
    if (alltrim(txt).empty())
        tk::kom3(Value("Brak uwag w zleceniu!"), 0, 0, 3);
    else
        show_remarks(txt);
}

std::string fit(const std::string& text, size_t w) {
    std::string t = alltrim(text);
    if (t.size() > w) t = t.substr(0, w - 3) + "...";
    return padr(t, static_cast<int>(w));
}

std::string address(const std::string& pcode, const std::string& city, const std::string& street,
                    const std::string& number) {
    std::string a = alltrim(pcode);
    const std::string c = alltrim(city), s = alltrim(street), n = alltrim(number);
    if (!c.empty()) a += (a.empty() ? "" : " ") + c;
    if (!s.empty()) {
        a += (a.empty() ? "" : " ") + std::string("ul. ") + s;
        if (!n.empty()) a += " " + n;
    }
    return a;
}

std::string preview_title(const std::string& onbr) {
    return fit("Zlecenie: " + alltrim(onbr), 72);
}

bool pokaz_zlecenie() {
    tk::ColourSetGuard colours{Value(38)};
    const int selected = db::areas().current_area();
    db::WorkArea& n = area("delnagl");
    db::areas().select_area(n.number());
    {
        tk::WindowGuard win(tk::_rozwin(-2, 2, 3, 2 + 16, 79 - 3,
                                        preview_title(db::field_text(n, "hdo_onbr")), Value(38)));
        tk::statline("F2-nr zlecenia,F3-Uwagi,Esc=Wyjs`cie");
        for (int key = 0; key != term::K_ESC;) {
            term::dispbegin();
            preview_form(n);
            term::dispend();
            key = term::e_inkey(0);
            if (key == term::K_F3)
                order_remarks();
            else if (key == term::K_F2)
                daj_nr_zlec();
        }
        tk::statline(-1);
    }
    db::areas().select_area(selected);
    return true;
}

bool uwagi_poz() {
    db::WorkArea& p = area("delpoz");
    std::string title = "Uwagi do pozycji: " + alltrim(db::field_text(p, "psuid"));
    if (title.size() > 54) title = title.substr(0, 51) + "...";
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, 8, 12, 15, 68, title, Value(38)));
    const std::string txt = padr(db::field_text(p, "txt"), 255).substr(0, 255);
    for (int i = 0; i < 5; ++i) value_at(10 + i, 15, txt.substr(static_cast<size_t>(i) * 51, 51));
    any_key();
    return true;
}

std::string pokaz_nr_zlec() {
    return fit(db::field_text(area("delnagl"), "hdo_onbr"), 25);
}

std::string daj_term_dost() {
    db::WorkArea& n = area("delnagl");
    const Date d = db::field_value(n, "hdo_dldate").date();
    if (d.empty()) return std::string(16, ' ');
    const std::string t = db::field_text(n, "hdo_dltime");
    if (alltrim(t).empty()) return dtoc(d) + std::string(6, ' ');
    const std::string tt = padr(t, 4);
    return dtoc(d) + " " + tt.substr(0, 2) + ":" + tt.substr(2, 2);
}

bool daj_nr_zlec() {
    tk::ColourSetGuard colours{Value(38)};
    const std::string nr = alltrim(db::field_text(area("delnagl"), "hdo_onbr"));
    const bool two = nr.size() > 40;
    tk::WindowGuard win(tk::_rozwin(-2, 10, 17, two ? 14 : 13, 64, "Numer zlecenia", Value(38)));
    value_at(12, 20, two ? nr.substr(0, 40) : nr);
    if (two) value_at(13, 20, padr(nr.substr(40), 40).substr(0, 40));
    any_key();
    return true;
}

void delete_items(const std::string& onbr) {
    db::WorkArea& p = area("delpoz");
    const int order = p.order_number();
    p.set_order(1);
    while (p.seek(Value(onbr))) {
        p.table().set_deleted(true);
        p.table().flush_record();
    }
    p.table().pack();
    p.set_order(order);
    p.go_top();
}

bool del_zreal() {
    db::WorkArea& n = area("delnagl");
    tk::ProgressBar bar;
    const double total = n.table().record_count();
    double done = 0;
    long kept = 0;  // the orders not realised passed so far, each counted once
    n.go_top();
    while (!n.eof()) {
        bar.step(++done, total);
        if (alltrim(db::field_text(n, "odnosnik")).empty()) {
            ++kept;
            n.skip();
            continue;
        }
        delete_items(db::field_text(n, "hdo_onbr"));
        n.table().set_deleted(true);
        n.table().flush_record();
        n.table().pack();
        // The pack moves the records: the walk goes on past the orders it kept, which come
        // first in the order, the realised ones among them being gone.
        n.go_top();
        if (kept > 0) n.skip(kept);
    }
    area("delpoz").table().pack();
    n.table().pack();
    n.go_top();
    return true;
}

}  // namespace orders::edi

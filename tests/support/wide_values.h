// Values as wide as the tables store them, for the writers of outside files: a customer card
// with every text field the exports copy filled to its width with Polish letters, a postal code,
// a tax number with its country's prefix and a bank account in the full width of their fields.
#pragma once

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/text/polish.h"

namespace zel_test {

// Polish letters in the data code page, capitals and small, repeated to n characters, with a
// blank every eleventh place when blanks is true (so that a name a format shortens at a blank
// has one to break at).
inline std::string polish_letters(size_t n, bool blanks = true) {
    const std::string l = platform::text::_p("X`O`L`C`E`S`A`Z`N`x`o`l`c`e`s`a`z`n`");
    std::string s;
    while (s.size() < n) s += l[s.size() % l.size()];
    if (blanks)
        for (size_t i = 10; i + 1 < s.size(); i += 11) s[i] = ' ';
    return s;
}

// The current customer card of the work area (KONTRAHE) filled to every width it stores, the
// record locked and given back; the values by field name.
inline std::map<std::string, std::string> fill_widest_customer(platform::db::WorkArea& k) {
    namespace db = platform::db;
    std::map<std::string, std::string> v;
    auto width = [&k](const char* f) { return static_cast<size_t>(db::field_width(k, f)); };
    for (const char* f : {"skrot", "nazwa", "ulica", "miasto", "tel", "fax", "telex", "email",
                          "osoba", "bank", "poczta"})
        v[f] = polish_letters(width(f));
    // A post office other than the town (the exports name it only then).
    std::reverse(v["poczta"].begin(), v["poczta"].end());
    v["nr_d"] = std::string("123456789").substr(0, width("nr_d"));
    v["nr_m"] = std::string("123456").substr(0, width("nr_m"));
    v["regon"] = "12345678512347";  // 14 digits: a local unit's
    v["kod"] = "00-950";
    v["nip"] = "PL 526 - 025 - 09 95";
    v["konto"] = "PL61 1090 1014 0000 0712 1981 2874";
    v["konto"] += std::string(width("konto") - v["konto"].size(), '0');
    for (const auto& [f, t] : v)
        if (platform::rtrim(t).size() != width(f.c_str()) && f != "regon")
            throw std::runtime_error("the wide value of " + f + " is not its field's width");
    db::AreaGuard sel(k.number());
    if (!db::_rec_lock()) throw std::runtime_error("the customer card cannot be locked");
    for (const auto& [f, t] : v) db::put_field(k, f, platform::Value(t));
    k.table().flush_record();
    db::_db_unlock();
    return v;
}

// Every stock record of the goods material in the work area (STAN_MAG: its cards and its lots)
// named by a name filled to the width of nazwa_mat with Polish letters, each record locked and
// given back; the name.
inline std::string fill_widest_goods_name(platform::db::WorkArea& s, const std::string& material) {
    namespace db = platform::db;
    const std::string name = polish_letters(static_cast<size_t>(db::field_width(s, "nazwa_mat")));
    db::AreaGuard sel(s.number());
    int named = 0;
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (s.table().deleted() ||
            platform::rtrim(db::field_text(s, "material")) != platform::rtrim(material))
            continue;
        if (!db::_rec_lock()) throw std::runtime_error("the goods record cannot be locked");
        db::put_field(s, "nazwa_mat", platform::Value(name));
        s.table().flush_record();
        db::_db_unlock();
        ++named;
    }
    if (named == 0) throw std::runtime_error("no goods " + material);
    return name;
}

}  // namespace zel_test

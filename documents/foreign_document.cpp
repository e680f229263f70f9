// The foreign (supplier's) document of the current document, its payer and the character codes
// of a text, as report columns, exports and the print engine show them (DAJ_DOK_OBCEGO,
// DAJ_NR_OBCEGO, OBCYLUSTSP, DAJ_PLATNIK, TEXTTOASCII). A purchase kind of stock effect "3", "4"
// or "5" gives the header's own foreign symbol and number; a mirror sale (a secondary sales
// document without stock effect whose description names the purchase it mirrors) gives those
// of that purchase; any other document blanks. Every table visited comes back to its record and
// order.
#include <cstdio>
#include <string>

#include "documents/documents.h"
#include "platform/core/dates.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"

using namespace platform;

namespace documents {

namespace {

// The description of a mirror sale names the mirrored purchase: kind (3), a blank, number (50),
// a blank, date (10) in the program's date format.
constexpr size_t kKindAt = 0, kNumberAt = 4, kNumberLen = 50, kDateAt = 55, kDateLen = 10;

// The foreign symbol ("sym") or number ("nr") of a blank kind answer.
std::string foreign_of(const std::string& own, const std::string& kind, const std::string& co,
                       const std::string& blank) {
    db::WorkArea* d = db::areas().find("dokument");
    if (!d) return blank;
    db::KeepArea keep(d, db::KeepArea::kOrderRecord);
    d->set_order(1);
    if (!d->seek(Value(suite::przeds() + suite::zaklad() + kind))) return blank;
    const std::string t = obcylustsp(co);
    if (!t.empty()) return t;
    const std::string mag = db::record_field(*d, "magazyn").as_str();
    if (db::record_field(*d, "oper_kier").as_str() != "z") return blank;
    return mag == "3" || mag == "4" || mag == "5" ? own : blank;
}

}  // namespace

std::string obcylustsp(const std::string& co) {
    db::WorkArea* d = db::areas().find("dokument");
    db::WorkArea* h = db::areas().find("naglowek");
    if (!d || !h || d->eof() || h->eof()) return "";
    const std::string opis = db::record_field(*h, "opis").as_str();
    if (db::record_field(*d, "oper_kier").as_str() != "s" ||
        db::record_field(*d, "magazyn").as_str() != "3" ||
        db::record_field(*h, "wtorny").as_num() != 1 ||
        !db::record_field(*h, "czy_nic").as_log(false) ||
        opis.find_first_not_of(" \r\n") == std::string::npos)
        return "";
    const std::string padded = opis + std::string(kDateAt + kDateLen, ' ');
    const std::string kind = padded.substr(kKindAt, 3);
    const std::string number = padded.substr(kNumberAt, kNumberLen);
    const Date date = ctod(padded.substr(kDateAt, kDateLen));
    std::string result;
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 1);
    db::zap_obszar(saved, "DOKUMENT", 1);
    const std::string branch = suite::przeds() + suite::zaklad();
    if (h->seek(Value(branch + kind + dtos(date) + number)) && d->seek(Value(branch + kind)) &&
        db::record_field(*d, "oper_kier").as_str() == "z" &&
        db::record_field(*d, "magazyn").as_str() == "3") {
        const std::string sym = db::record_field(*h, "dok_obcego").as_str();
        const std::string nr = db::record_field(*h, "nr_obcego").as_str();
        if (co == "sym" && sym.find_first_not_of(' ') != std::string::npos)
            result = sym;
        else if (co == "nr" && nr.find_first_not_of(' ') != std::string::npos)
            result = nr;
    }
    db::odtw_obszar(saved);
    return result;
}

std::string daj_dok_obcego(const std::string& dok_obcego, const std::string& dok_bazowy) {
    return foreign_of(dok_obcego, dok_bazowy, "sym", "   ");
}

std::string daj_nr_obcego(const std::string& nr_obcego, const std::string& dok_bazowy) {
    return foreign_of(nr_obcego, dok_bazowy, "nr", std::string(nr_obcego.size(), ' '));
}

std::string daj_platnik(double nCo) {
    db::WorkArea* k = db::areas().find("kontrahe");
    db::WorkArea* h = db::areas().find("naglowek");
    if (!k) return "";
    const char* field = nCo == 1 ? "skrot" : "nazwa";
    std::string result = k->eof() ? std::string() : db::record_field(*k, field).as_str();
    if (!h || h->eof()) return result;
    const std::string platnik = db::record_field(*h, "platnik").as_str();
    if (platnik == "     0" || platnik.find_first_not_of(' ') == std::string::npos) return result;
    db::KeepArea keep(k, db::KeepArea::kOrderRecord);
    if (k->seek(Value(db::record_field(*h, "przeds").as_str() + platnik)))
        result = db::record_field(*k, field).as_str();
    return result;
}

std::string texttoascii(const std::string& text) {
    std::string out;
    char b[4];
    for (unsigned char c : text) {
        std::snprintf(b, sizeof b, "%03u", static_cast<unsigned>(c));
        out += b;
    }
    return out;
}

namespace {

const expr::Registrar reg_daj_dok_obcego("DAJ_DOK_OBCEGO", [](expr::Args& a) {
    return Value(daj_dok_obcego(a[0].as_str(), a[1].as_str()));
});
const expr::Registrar reg_daj_nr_obcego("DAJ_NR_OBCEGO", [](expr::Args& a) {
    return Value(daj_nr_obcego(a[0].as_str(), a[1].as_str()));
});
const expr::Registrar reg_obcylustsp("OBCYLUSTSP", [](expr::Args& a) {
    return Value(obcylustsp(a[0].as_str()));
});
const expr::Registrar reg_daj_platnik("DAJ_PLATNIK", [](expr::Args& a) {
    return Value(daj_platnik(a[0].as_num()));
});
const expr::Registrar reg_texttoascii("TEXTTOASCII", [](expr::Args& a) {
    return Value(texttoascii(a[0].as_str()));
});

}  // namespace

}  // namespace documents

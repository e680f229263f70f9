// The bodies of the document services not built yet (declared in documents/documents.h).
#include "platform/core/not_built.h"
#include "documents/documents.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace documents {

void ed_kor_par(Value&) {}

namespace {
bool foreign_kind(const std::string& dok_bazowy) {
    db::WorkArea* w = db::areas().find("dokument");
    if (!w) return false;
    db::KeepArea keep(w, db::KeepArea::kOrderRecord);
    w->set_order(1);
    if (!w->seek(Value(suite::przeds() + suite::zaklad() + dok_bazowy))) return false;
    std::string mag = db::record_field(*w, "magazyn").as_str();
    return db::record_field(*w, "oper_kier").as_str() == "z" &&
           (mag == "3" || mag == "4" || mag == "5");
}
}  // namespace
std::string daj_dok_obcego(const std::string& dok_obcego, const std::string& dok_bazowy) {
    return foreign_kind(dok_bazowy) ? dok_obcego : "   ";
}
std::string daj_nr_obcego(const std::string& nr_obcego, const std::string& dok_bazowy) {
    return foreign_kind(dok_bazowy) ? nr_obcego : std::string(nr_obcego.size(), ' ');
}
bool switch_(const Value&, Value&, Value&, Value&, int, const std::string&) {
    tk::kom3(Value("Kopiowanie ofert i zamo`wien` do dokumentu nie jest jeszcze doste`pne."), 0, 0,
             3);
    return false;
}
void wpisz_oferte(const Value&, const Value&, const Value&, int) {
    throw RuntimeError("WPISZ_OFERTE", "the copying between documents is not built yet");
}
bool doki2dost(const std::string&) {
    tk::kom3(Value("Kopiowanie dokumento`w na dostawe` nie jest jeszcze doste`pne."), 0, 0, 3);
    return false;
}
bool tow2tymcz(const Value&, const Value&, const Value&, Value&) {
    tk::kom3(Value("Dopisywanie towaru odczytanego czytnikiem nie jest jeszcze doste`pne."), 0, 0,
             3);
    return false;
}

bool wpisz_pztke(const platform::Value&, const platform::Value&, const platform::Value&, bool&,
                 const platform::Value&) {
    platform::not_built("WPISZ_PZTKE");
}

}  // namespace documents

// Stand-ins for the routines of the neighbouring parts of the sales editor that the header
// forms call (declared in sales/header/others.h). Each gives the answer that lets a header be
// accepted as typed, or says that it is not built.
#include "platform/core/memvar.h"
#include "platform/db/workarea.h"
#include "sales/header/others.h"

using namespace platform;

namespace sales {

// owner: sales/rules
// The kind is accepted as typed; the kinds tables are put on it, as the check leaves them.
bool ok_dok(const Value&, const Value&, const Value&, const Value&, const Value&) {
    const Value key(memvar::text("p_przds") + memvar::text("p_zkld") + memvar::text("_dokument"));
    for (const char* alias : {"baza_dok", "dokument"})
        if (db::WorkArea* w = db::areas().find(alias)) {
            w->set_order(1);
            w->seek(key);
        }
    return true;
}
bool ok_data_nagl(const Value&, const Value&, Value*, const Value&) {
    return true;
}
bool ok_numer(std::string_view, double, std::string_view, const Value&) {
    return true;
}
bool show_bonifik(bool, int, const Value&, const Value&) {
    return true;
}
void rap_anul() {}
bool pierw_parag(const Value&) {
    return false;
}
bool ok_il_t(Value&) {
    return true;
}

// owner: sales/services
bool mm_kontrah(int, int, bool, bool, bool, Value&, Value&, Value&, bool, Value&, bool) {
    return true;
}
void daj_kontrah(const Value&, const Value&, const Value&, const Value&) {}
bool blok_kontr(std::string_view, const Value&) {
    return false;
}
bool sprawdz_nip(std::string_view, const Value&) {
    return true;
}
bool spr_koncesja(std::string_view, const Value&) {
    return true;
}
void spr_n(bool, bool, const Value&, bool) {}
void sh_ewid(const Value&) {}
bool daj_wart_vat(std::string_view, bool) {
    return true;
}
bool przel_netto_br(bool, const Value&) {
    throw RuntimeError("PRZEL_NETTO_BR", "PRZEL_NETTO_BR is not built yet");
}

}  // namespace sales

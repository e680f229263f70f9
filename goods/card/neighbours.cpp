// The neighbour routines of the deletion and the code change, reached through the test seam
// when a test installed one (card.h).
#include "goods/card/card.h"
#include "goods/card/card_internal.h"
#include "goods/goods.h"

namespace goods {
namespace {

// Sends calls to neighbouring goods routines through one shared table of replaceable functions.
// Each call_ wrapper uses the table's entry if it is set and otherwise the real routine, so a
// partly filled table redirects only some calls.
GoodsNeighbours& seam() {
    static GoodsNeighbours n;
    return n;
}

}  // namespace

// Replaces the whole table: an entry left empty in n falls back to the real routine, even if an
// earlier call had replaced it.
void set_goods_neighbours(GoodsNeighbours n) {
    seam() = std::move(n);
}

namespace card_detail {

bool call_deltowgr(std::string_view cMat) {
    return seam().deltowgr ? seam().deltowgr(cMat) : deltowgr(cMat);
}
bool call_deltowzast(std::string_view cKey) {
    return seam().deltowzast ? seam().deltowzast(cKey) : deltowzast(cKey);
}
bool call_deltowcen(std::string_view cMat, int nMag, double nCena) {
    return seam().deltowcen ? seam().deltowcen(cMat, nMag, nCena) : deltowcen(cMat, nMag, nCena);
}
bool call_del_mat_dod(std::string_view id_mater) {
    return seam().del_mat_dod ? seam().del_mat_dod(id_mater) : del_mat_dod(id_mater);
}
bool call_mozna_matgrupy(const platform::Value& chosen_price) {
    return seam().mozna_matgrupy ? seam().mozna_matgrupy(chosen_price)
                                 : mozna_matgrupy(chosen_price);
}
void call_dodtowdogrupy(bool czy_fk) {
    if (seam().dodtowdogrupy)
        seam().dodtowdogrupy(czy_fk);
    else
        dodtowdogrupy(czy_fk);
}
void call_wypisz_okno(int mode) {
    if (seam().wypisz_okno)
        seam().wypisz_okno(mode);
    else
        wypisz_okno(mode);
}
std::string call_daj_id_new() {
    return seam().daj_id_new ? seam().daj_id_new() : daj_id_new();
}
// Has no real routine behind it, so it does nothing until a step function is installed.
void step(std::string_view name) {
    if (seam().step) seam().step(name);
}

}  // namespace card_detail
}  // namespace goods

// Documents made from a saved document (its primary): the secondary document of a receipt or of
// an invoice, the return of a secondary document and the deposit document holding a document's
// returnable packaging; their numbers. DRUKRU itself is declared in print/print.h.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace print {

// ZROBRU(codnosnik, sym_dok, tab, czy_wtorny_par, cKontr, nParZal, lWtorZwr, lDokKauc): builds
// one secondary document of kind sym_dok from the primary codnosnik with the header values of
// tab (11 values, then one per additional header field); its reference, "" when none was made.
std::string zrobru(const std::string& codnosnik, const std::string& sym_dok,
                   const platform::Value& tab, bool czy_wtorny_par,
                   const platform::Value& ckontr = {}, const platform::Value& npar_zal = {},
                   const platform::Value& lwtor_zwr = {}, const platform::Value& ldok_kauc = {});

// Named points of the build ("number": the new document's number agreed in its window, nothing
// locked and nothing written yet): a hook set here is called at each. Tests use it to let
// another station act there; nothing is called when none is set.
using BuildPointHook = std::function<void(std::string_view point)>;
void set_build_point_hook(BuildPointHook hook);

// DAJ_REK_NAGL(cOdn): NAGLOWEK (order 3) on the header cOdn, or on a blank record appended for a
// new document; the reference, "" when cOdn is missing or the append failed.
std::string daj_rek_nagl(const platform::Value& odn);

// SAVE_WTOR({primary, secondary}, cWtorny, lWtorZwr): marks the pair (wtorny 2 and 1) and writes
// each one's kind, number and date into the other's description.
bool save_wtor(const std::string& primary, const std::string& secondary, std::string cwtorny,
               bool lwtor_zwr = false);

// SAVE_KAUC(codnosnik, new_odn): the primary's odn_kauc names its deposit document.
bool save_kauc(const std::string& codnosnik, const std::string& new_odn);
// KAUC2GLOW(codnosnik, new_odn, @codndr): the deposit document (the current NAGLOWEK record)
// gets the primary's deposit packaging as its lines and their totals; without any, the deposit
// header is deleted and the primary unlinked. codndr gets new_odn when the document was made.
bool kauc2glow(const std::string& codnosnik, const std::string& new_odn, std::string& codndr);

// DAJ_NR_DOW(sym_dok, nr_dow, ddatadok, cEdOdn): the number of a new document of the kind that
// DOKUMENT stands on, asked in a window; "" when the operator gave up.
std::string daj_nr_dow(const std::string& sym_dok, const std::string& nr_dow = {},
                       const platform::Value& ddatadok = {}, const platform::Value& ced_odn = {});
// SPR_NR_DOW(): the number of the current NAGLOWEK record checked again under the file lock of
// NAGLOWEK, with no window: true when no other header of the kind carries it; false when it is
// taken (no operator is asked while the lock is held), or the lock or the kind failed.
bool spr_nr_dow();
// NR_DKAUC(codnosnik, @cOdnKauc, cSymbDok, @lCzyNowy): the number of the primary's deposit
// document: the existing one's (lCzyNowy false) or a new one asked (true).
std::string nr_dkauc(const platform::Value& codnosnik, std::string& codn_kauc,
                     const std::string& csymb_dok, bool& lczy_nowy);
// Whether the primary (its reference, or the NAGLOWEK record the area stands on when not a
// text) has its deposit document stored: codn_kauc gets the reference the primary names (""
// none) and number that document's number. The area is left where it stood.
bool deposit_made(const platform::Value& codnosnik, std::string& codn_kauc, std::string& number);

// Deletes the POZYCJE lines under key (enterprise + branch + reference); POZYCJE is on order 1
// and the caller holds its file lock.
void delete_lines(platform::db::WorkArea& poz, const std::string& key);

}  // namespace print

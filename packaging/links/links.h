// The goods-packaging links of OPAKOW: for a goods record (goods code, warehouse and, in the
// register without price history, purchase price) its returnable packaging (kind " "), the
// goods that join a sales document together with it (kind "P") and its carton and foil (kind
// "T"). The links window over the goods list and its editors, the link numbers, the packaging
// kind of a packaging card, and the checks that protect links stored documents use.
//
// A goods key is 29 characters: goods code (13) + STR(warehouse, 3) + STR(price, 13, 2), the
// price being 0.00 unless sp_ceny; a packaging key is built the same way from the linked side.
// OPAKOW order 1 is branch + goods key + kind + packaging key through the collation key, so the
// links of one goods record and kind are one run of it. (The window routines themselves,
// INISHOPAK ... CLOSESHOPAK, are declared in packaging/packaging.h.)
#pragma once

#include <memory>
#include <string>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
class KeepArea;
}  // namespace platform::db

namespace packaging {

// OPAKOW in order 1 with no scope, for a look-up made while a window holds the table scoped to
// one run; its order, record and scopes come back at the end of the look-up.
class LinksLookup {
  public:
    LinksLookup();
    ~LinksLookup();
    LinksLookup(const LinksLookup&) = delete;
    LinksLookup& operator=(const LinksLookup&) = delete;
    platform::db::WorkArea& w() { return *w_; }

  private:
    platform::db::WorkArea* w_;
    std::unique_ptr<platform::db::KeepArea> keep_;
    platform::Value top_, bottom_;
};

// The kinds of link.
constexpr const char* kLinkPackaging = " ";
constexpr const char* kLinkGoods = "P";
constexpr const char* kLinkCartonFoil = "T";

// The goods key of a goods record: code + warehouse + price (0 unless sp_ceny).
std::string goods_key(const std::string& material, double magazyn, double cena);

// MAX_NR_POW(cMat, nMag, nCen[, cTypPow]): the highest link number of the goods record among
// its links of the kind (" " when none given); 0 when it has none.
int max_nr_pow(const std::string& cMat, double nMag, double nCen,
               const platform::Value& cTypPow = {});
// ILE_OP_POW(cMat, nMag, nCen): how many carton-and-foil links the goods record has.
int ile_op_pow(const std::string& cMat, double nMag, double nCen);
// T_RODZ_OP(cMat, nMag[, lOpis]): the packaging kind of the goods card: "K" carton, "F" foil,
// as stored (one blank without a card); with lOpis "Karton", "Folia " or six blanks.
std::string t_rodz_op(const std::string& cMat, double nMag, const platform::Value& lOpis = {});

// The values of one link as the editors take and give them back.
struct LinkValues {
    std::string opakowanie;  // linked code, 13 characters
    double mag_opak = 0;
    double cen_opak = 0;
    double ilosc = 0;
    int nr_c_sp = 0;  // sale-price number 0..3
    int il_calk = 0;  // packaging: non-whole control 0..3; linked goods: add mode 0..1
    int aktual = 0;   // linked goods: update mode 0..2
};
// EDYTOPAKOW / EDYTPOWIAZ / EDYTOPPOW(_klucz, @values, czy_nowe[, lWybor]): the forms of a
// packaging link, a linked-goods link and a carton-and-foil link. True when accepted (values
// then changed), false after Esc (values as they were).
bool edytopakow(const std::string& klucz, LinkValues& v, bool czy_nowe, bool lWybor);
bool edytpowiaz(const std::string& klucz, LinkValues& v, bool czy_nowe, bool lWybor);
bool edytoppow(const std::string& klucz, LinkValues& v, bool czy_nowe);
// The field checks: OK_OPAK (a packaging card, not linked yet), OK_POW (a goods card, not the
// goods record itself, not linked yet), OK_OPAKPOW (a carton or foil, not the goods record's
// returnable packaging, not a second of its kind), OK_POWIAZ (the linked-goods link as a
// whole: not linked yet, one fill-up link at most). True with the accepted card in v.
bool ok_opak(const std::string& klucz, LinkValues& v, bool czy_nowe);
bool ok_pow(const std::string& klucz, LinkValues& v, bool czy_nowe);
bool ok_opakpow(const std::string& klucz, LinkValues& v);
bool ok_powiaz(const std::string& klucz, const LinkValues& v, int typ_position, bool lNowy);

// OK_POZ_POW(lOpak): the link OPAKOW stands on may be deleted: no stored document item holds its
// number, or the operator agreed and the numbers were taken off the items (POZYCJE locked).
// lock_link: the link's record is locked too (before any number is taken off, with POZYCJE as
// one set) and stays locked on true, for the caller's deletion; on false nothing is held.
// OP_IL_POW(lOpak): the link's quantity may change: neither the edited document nor a stored
// one uses it (refusal with a message). lOpak: a packaging link (else linked goods).
bool ok_poz_pow(bool lOpak, bool lock_link = false);
bool op_il_pow(bool lOpak);

}  // namespace packaging

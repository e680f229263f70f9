// EDI delivery orders: the importer's tables DELNAGL and DELPOZ in the branch's exchange folder,
// the lock file DELORD.blk shared with the importer, the module's four settings, the module's
// menu, the orders browse with the items window below it, the order preview, and the deletion
// of realised orders. The tables are created and filled by the outside importer; this program
// builds their index files, writes the reference of the document issued from an order and the
// goods code chosen for an item, and deletes orders.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace platform::tk {
class TBrowse;
}

namespace orders::edi {

// The exchange folder of the current enterprise and branch: PRZEDS_PATH() + "DELORD" + branch.
std::string exchange_folder();
// A file of the exchange folder (folder + "\" + name).
std::string exchange_file(const std::string& name);

// The lock protocol on entry of the orders browse: DELORD.blk written with "Program=VORNA" when
// missing, an existing one judged by its first line. False (after its message) when the entry
// must stop.
bool take_lock(const std::string& folder);

// DLR_INI(): the four settings as publics, restored from the folder's memory file "delord".
bool dlr_ini();
// DLR_RELEASE(): the four settings released.
void dlr_release();
// DLR_PAR(@d_nrzlec, @d_prz_na, @d_prz_im, @d_prz_id): the settings screen; on leaving with any
// key but Esc the chosen items are stored and saved. True.
bool dlr_par(platform::Value& d_nrzlec, platform::Value& d_prz_na, platform::Value& d_prz_im,
             platform::Value& d_prz_id);
// The entries of the settings screen's list: " Brak" and one per additional document datum of
// the enterprise's "faktury" settings file.
platform::Value additional_data_list();

// DLR_IND_NAGL(katalog) / DLR_IND_POZ(katalog): the tags of DELNAGL.cdx (delnagl1..4) and of
// DELPOZ.cdx (delpoz1) built for the table open exclusively under its alias; false after the
// message when a tag cannot be built.
bool dlr_ind_nagl(const std::string& katalog);
bool dlr_ind_poz(const std::string& katalog);

// DELORD(): the module's menu entry. False when it refuses at the start.
bool delord();
// DLR_PRZEGLAD(): the entry of the orders browse (checks, lock, index rebuild, exclusive use).
void dlr_przeglad();

// DLR_DOKI(): the orders browse; both tables open under their aliases. True.
bool dlr_doki();
// ROW_COLOR(): {7, 2} for a realised order when sp_kolory is 1, else {1, 2}.
platform::Value row_color();
// DLR_FA_PAR(): the document the current order asks for (invoice or receipt); false when the
// customer table cannot be opened.
bool dlr_fa_par();
// DLR_DOK_PAR(): kept empty.
void dlr_dok_par();
// The key-help line of the orders browse.
std::string orders_key_help();

// The items window of the orders browse (items of order cOdn of DELPOZ in order 1).
platform::Value dlr_inishpoz(const std::string& cOdn);
bool dlr_freshshpoz(const platform::Value& przeglad, const std::string& cOdn);
bool dlr_shpoz(const platform::Value& przeglad, const std::string& cOdn);
bool dlr_closeshpoz(const platform::Value& przeglad);

// POKAZ_ZLECENIE(): the preview of the current DELNAGL order. UWAGI_POZ(): the remarks of the
// current DELPOZ item. Both true.
bool pokaz_zlecenie();
bool uwagi_poz();
// A free text fitted into width w: trimmed, cut to w - 3 characters and "..." when longer,
// padded to w.
std::string fit(const std::string& text, size_t w);
// An address from postcode, city, street and house number (the number only with a street).
std::string address(const std::string& pcode, const std::string& city, const std::string& street,
                    const std::string& number);
// The title of the preview: "Zlecenie: " + number, fitted into 72.
std::string preview_title(const std::string& onbr);

// POKAZ_NR_ZLEC(): the order-number column (25). DAJ_TERM_DOST(): the delivery-term column (16).
std::string pokaz_nr_zlec();
std::string daj_term_dost();
// DAJ_NR_ZLEC(): the window with the full order number. True.
bool daj_nr_zlec();
// DEL_ZREAL(): every realised order deleted with its items (both tables packed). True.
bool del_zreal();
// Deletes the items of order onbr from DELPOZ (in its order 1) and packs it.
void delete_items(const std::string& onbr);

}  // namespace orders::edi

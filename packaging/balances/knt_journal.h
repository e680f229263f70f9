// The journal of the packaging balances, kept inside KNT_OPAK itself: the members the posting
// routines use to read, change and create balance rows so that nothing reaches the balances
// before the document's save commits (packaging/packaging.h has the control operations).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace packaging {

// While it lives, records marked deleted are passed over by seeks and walks in an order, as
// the program runs (a move to a record number still reaches any record).
class DeletedRowsHidden {
  public:
    DeletedRowsHidden();
    ~DeletedRowsHidden();
    DeletedRowsHidden(const DeletedRowsHidden&) = delete;
    DeletedRowsHidden& operator=(const DeletedRowsHidden&) = delete;

  private:
    bool old_;
};

// The work area of KNT_OPAK; a RuntimeError naming the routine when the table is not open.
platform::db::WorkArea& knt_opak(const char* routine);

// This process's transaction name (7 characters, "_WRK" + three) and its tag (the name
// without "_WRK"), which follows the operation letter in operacja.
std::string process_name();
std::string process_tag();

// The members below work on the current row of the selected work area, which the callers make
// KNT_OPAK.
// T_APPE_BLAN: a new-row journal row ("N"), current afterwards.
bool t_appe_blan();
// T_DBSEEK: the row with the data key szukany (the current order's key after transakcja),
// first among committed rows, then among this process's journal rows.
bool t_dbseek(const std::string& szukany, bool near = false);
// T_READ_REKORD: the row as this process sees it (its pending change), journal fields blank;
// an empty array on failure (after a message).
platform::Value t_read_rekord();
// T_WRITE_REKORD: the image written as the row's new data through the journal.
bool t_write_rekord(platform::Value aRek);
// T_REPLACE: field changes of the row through the journal; mode ' ' replaces, '+' adds.
struct FieldChange {
    std::string field;
    platform::Value value;
    char mode = ' ';
};
bool t_replace(const std::vector<FieldChange>& aCo);
// T_DELETE: the deletion of the row through the journal.
bool t_delete();

// M_ASCAN(image, NAME, template, new value): the named entry of a field image set; false when
// the image has no such field.
bool m_ascan(platform::Value& image, const std::string& name, const platform::Value& value);

// A counterparty's balance row of one packaging and warehouse as this save sees it.
struct HeldBalance {
    double cena = 0, cena_sp = 0, ilosc = 0;
};
// The counterparty's committed balance rows of the packaging and warehouse, in the order of
// their keys, with the quantities this save has already posted to them; none when balances are
// not posted (lRozliczac as in OPAK2KONTR).
std::vector<HeldBalance> knt_held(const std::string& cKontr, const std::string& cMat, int nMag,
                                  const platform::Value& lRozliczac);

// A hook called at named points of the commit (the committing mark set, a journal row
// applied, the marker removed): tests arm it to stop the process there. None by default.
using BalancePointHook = std::function<void(std::string_view point)>;
void set_balance_point_hook(BalancePointHook hook);

}  // namespace packaging

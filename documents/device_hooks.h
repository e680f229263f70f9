// The routines of the devices (devices/devices.h) that the document editors and saves below
// them call: each a hook under the routine's own name, installed by devices at start-up
// (platform/core/hook.h).
#pragma once

#include <string>

#include "platform/core/hook.h"
#include "platform/core/value.h"

namespace documents::above {

// KL_PL2SP(): the current collector's sales data file read into TYMCZAS; true when at least one
// code line was read. collector_file_done(saved): the end of that document (the file removed when
// it was saved). collector_file_commit(odnosnik, czas): just before the save's commit point, the
// document that the file is becoming noted beside the file, so that a station dying before the
// file is removed does not sell the same scans again at the next reading; false when it cannot
// be noted (the save then gives up).
extern platform::Hook<bool()> kl_pl2sp;
extern platform::Hook<void(bool document_saved)> collector_file_done;
extern platform::Hook<bool(const std::string& odnosnik, const std::string& czas)>
    collector_file_commit;
// register_read_commit(odnosnik, czas): just before the save's commit point, a cash register
// reading whose lines the document holds noted as saved and not yet zeroed; false when it cannot
// be noted (the save then gives up).
extern platform::Hook<bool(const std::string& odnosnik, const std::string& czas)>
    register_read_commit;
// KL_DAJ_TOW(nCo, operacja, @sum_netto, lDodAnalit): the current collector's data file copied into
// the item work table of the document under edit. KL_RAP_KOP(): the report of the last copying.
extern platform::Hook<bool(int nCo, const std::string& operacja, double* sum_netto,
                           const platform::Value& lDodAnalit)>
    kl_daj_tow;
extern platform::Hook<bool()> kl_rap_kop;
// FC_DOK2CENNIK(cOdnosnik, lSemafor): a saved purchase receipt's goods offered to the price list
// of a cash register.
extern platform::Hook<bool(const std::string& odnosnik, const platform::Value& lSemafor)>
    fc_dok2cennik;

}  // namespace documents::above

// The error log of a serial (scheduled) documents run, as the documents made by the run report
// to it.
#pragma once

#include "platform/core/seam.h"
#include "platform/core/value.h"

namespace sales {

// ADD_BLAD(task, place, description, number, lOk): an entry of the serial run's error log
// (baz_bledy): the task's line ("Ok", or "Nie wykonane" unless lOk), then the place and the
// description; true when recorded. Sets blad_byl_kom and blad_ok (0 recorded, 2 not).
extern platform::Seam<bool(const platform::Value& zadanie, const platform::Value& miejsce,
                           const platform::Value& opis, const platform::Value& numer,
                           const platform::Value& ok)>
    add_blad;

}  // namespace sales

// Which classification the goods carry: the program parameter sp_pkwiu.
#pragma once

namespace platform::suite {

// True when products and services are classified by PKWiU, false when by SWW. The warehouse
// parameters screen stores sp_pkwiu as its choice number (1 PKWiU, 2 SWW) and the parameter
// file keeps that number; a logical (as the SWW window sets it for the length of its PKWiU
// edit, or as an older file may hold it) is taken as it is. A missing parameter means SWW.
bool classified_by_pkwiu();

}  // namespace platform::suite

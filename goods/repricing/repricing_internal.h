// What the repricing and the VAT-rate change share: the writing of the new prices (and rate)
// of many goods cards so that a station dying part-way leaves nothing half done.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::db {
class WorkArea;
}

namespace goods::repricing_detail {

// One card's write: its record number, goods code and warehouse (checked again before the
// write), its new prices ("" leaves a price as it is) and its new VAT rate ("" leaves it).
struct CardWrite {
    uint32_t recno = 0;
    std::string material;
    int magazyn = 0;
    std::string cena[3];
    std::string vat;
};

// Writes the cards into STAN_MAG (the caller holds its file lock), each in one record write.
// The list is first kept in a record file of the enterprise folder, forced to disk, and removed
// when the last card is on disk; finish_interrupted_repricing() completes a list left by a
// station that died. False (nothing written) when the record file cannot be made.
bool write_cards(platform::db::WorkArea& stan_mag, const std::vector<CardWrite>& cards);

}  // namespace goods::repricing_detail

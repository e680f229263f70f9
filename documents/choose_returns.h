// Returns to the secondary documents of a corrected document, and the lump-sum rate of goods.
#pragma once

#include "platform/core/value.h"

namespace documents {

// WTORNE_ZWROTY(aWtorne, codnosnik): one secondary return (DRUKRU) per eligible chain element
// (return kind given, role not 3, correction class 0 to 2), based on the saved correction.
bool wtorne_zwroty(const platform::Value& aWtorne, const platform::Value& codnosnik);

// RY_STAW1(_pole, _year): the percent of a goods card's lump-sum rate code (0 and 0.1 swap).
platform::Value ry_staw1(double pole, double year);

// PODAJ_RYCZ(): asks for the rate of a goods card without one and writes it to the card.
void podaj_rycz();

}  // namespace documents

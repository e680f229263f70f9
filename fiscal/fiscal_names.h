// The fiscal-name settings and the conversion of names for fiscal devices: the length budget of
// a fiscal name (PARM2KONW), a text cut to what the device family of the fiscal-name mode takes
// (CUTCHRCSF) and the base of a fiscal name built from a goods name (ZRNAZWEFIS).
//
// The limits of a device kind (its name lengths and allowed characters) are those recorded in
// the device tables: FISK_URZ.maxnazwa and maxnazopak of the device, FISK_SLO.znaki and
// maxNazwa of its kind.
#pragma once

#include <string>
#include <string_view>

namespace fiscal {

// PARM2KONW(@cut_csf, @maxnazwa, @maxnazopak): true when the settings were established.
bool parm2konw(int& cut_csf, int& maxnazwa, int& maxnazopak);
// CUTCHRCSF(s, @dwukropek): s in the device family's form, "" when it cannot be converted.
std::string cutchrcsf(std::string_view s, std::string* dwukropek = nullptr);
// ZRNAZWEFIS(name, nplu, maxnazwa, cutcsf, @dwukropek): the base of a fiscal name.
std::string zrnazwefis(std::string_view name, double nplu, int maxnazwa, int cutcsf,
                       std::string& dwukropek);

}  // namespace fiscal

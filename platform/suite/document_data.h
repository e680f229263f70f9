// The suite library's additional document data (the taxable-item text of a document, kind
// "V  0") and its note of the last saved reference. Not built yet: the bodies in
// platform/suite/document_data_not_built.cpp raise, so no caller mistakes them for a result.
#pragma once

#include <string_view>

namespace platform::suite {

bool opendoddane(bool lShared);
bool setdoddane(std::string_view cOdnosnik, std::string_view cKind, std::string_view cText);
bool deldoddane(std::string_view cOdnosnik, std::string_view cKind);
void closedoddane();
// OSP_ZAPISZ(cOdnosnik): the highest reference appended by a save; nothing is kept yet.
void osp_zapisz(std::string_view cOdnosnik);

}  // namespace platform::suite

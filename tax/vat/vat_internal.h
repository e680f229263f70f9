// Helpers shared by the VAT-structure routines of this folder.
#pragma once

#include <string>
#include <utility>

#include "platform/core/value.h"

namespace tax::vat {

// The exactness flag of STBR: a logical as given, a number 2 the rounded share, nil the
// program parameter sp_stawki.
bool exact_of(const platform::Value& czy_dokladna);
// Whether the document under work is settled under OSS (os_panstwo a text not empty).
bool oss_on();
// A rate-sum array of zeros, one row per rate of the table in force.
platform::Value zero_rows();
// Row i (0-based) of a rate-sum array as {net, VAT}; zeros for a missing row.
std::pair<double, double> row_of(const platform::Value& a, size_t i);
// Sets row i (0-based), rounded to 0.01, creating the rows up to it.
void set_row(platform::Value& a, size_t i, double net, double vat);
// NAGLOWEK on the header of the reference (order 3; a seventh character "N": as it stands,
// the reference cut to six); the message and false when it is missing.
bool find_header(std::string& odnosnik, const std::string& p_zkld, int seconds);
// DOKUMENT on the kind (order 1, the current branch); the message and false when missing.
bool find_kind(const std::string& dokument, int seconds);
// A field of the current DOKUMENT record as text ("" when the table is not open).
std::string kind_field(const char* name);

}  // namespace tax::vat

#pragma once
// Barcodes as printed under the bars: spaces and hyphens dropped, 8, 12, 13 or
// 14 digits with a valid GS1 check digit. An 8-digit code may be an EAN-8 or a
// UPC-E (expanded to its UPC-A); every code is compared as its GTIN-14.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::nutrition {

bool gs1_check_ok(std::string_view digits);
// The GTIN-14 forms the typed code may stand for (an 8-digit code can be an
// EAN-8 or a UPC-E); empty when the code is not a valid barcode.
std::vector<std::string> gtin14_candidates(std::string_view typed);

}  // namespace qv::nutrition

#pragma once
// The notes area reads its Unicode helpers from core.

#include "core/text.h"

namespace qv::notes {
namespace text = qv::text;
}  // namespace qv::notes

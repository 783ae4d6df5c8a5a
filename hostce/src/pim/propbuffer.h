// GetProps' answer: the values, then their text and blob data, in one buffer.
#pragma once

#include <hostce/poom.h>
#include <optional>
#include <vector>

#include "pim/contactstore.h"

namespace hostce {

// Packs one value per id (none: CEDB_PROPNOTFOUND) into the caller's buffer or, with
// CEDB_ALLOWREALLOC, into one allocated or grown on the heap, as IItem::GetProps describes.
HRESULT PackProps(const CEPROPID* ids, const std::vector<std::optional<PropValue>>& values, ULONG flags,
                  CEPROPVAL** vals, ULONG* bufferSize, HANDLE heap);

}  // namespace hostce

// The attribute rows of the C API, one per attribute id.
#pragma once

#include <span>

#include "ivic/attribute_row.h"

std::span<const AttributeRow> AttributeRows();

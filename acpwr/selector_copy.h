// A caller's repeated-capability selector handed to a look-up that owns and
// frees the name it is given.
#pragma once

#include "platform/types.h"

// A new BSTR with the text of `name` in *copy; a null name stays null.
// E_OUTOFMEMORY when the copy cannot be made.
HRESULT CopySelector(BSTR name, BSTR* copy);

#pragma once
// Reading a decimal number out of a field's text, shared by the frame encoder
// and the field checks so both see the same number. Pure: any thread.

#include "CString.h"

// Leading white space (IsWideSpace), an optional sign, then the decimal
// digits up to the first other character. Text without digits reads as 0; a
// number beyond the 32-bit signed range reads as the nearest end of it.
long ReadDecimal(const CString& text);

#pragma once
// Device byte text to the program's wide text: the record reads its fields
// with it, and the dialog base offers it to the dialogs. Pure; any thread.

#include <string>

#include "CString.h"

class CDataConversion {
public:
    // Bytes up to the first zero byte, read as Windows-1252, so that a
    // downloaded byte means the same on every machine.
    static CString ToWide(std::string bytes);
};

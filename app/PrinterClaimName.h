// PrinterClaimName: the machine-wide name of the object that marks a printer as taken.
#pragma once
#include <string>
#include <string_view>

#include "platform/Mbcs.h"

// The name of the claim for a printer, in the global namespace so that every session and user
// of the machine meets the same object: "Global\<baseName>_Printer_" and 16 hex digits. tableName
// is the printer's name as the table of running copies holds it (system code page, cut to its
// field); names that the table takes for the same printer (single-byte letters in either case,
// double-byte characters as they stand) give the same claim name. The digits are a 64-bit hash,
// because the name itself may pass the length that object names allow.
std::string PrinterClaimName(std::string_view baseName, std::string_view tableName,
                             mbcs::LeadByteRule isLead = mbcs::IsLeadByte);

#pragma once
// The ids header of the program's resources, written from the resource list
// (res/resources.txt) and the dialog templates (res/dialogs/*.dlg):
//
//   namespace res {
//   inline constexpr unsigned IDD_ABOUTBOX = 100;   // each template
//   inline constexpr unsigned IDB_CELL_LIT = 132;   // each listed resource
//   inline constexpr unsigned IDB_ROOM = 143;       // an effect picture's DIB
//   inline constexpr unsigned IDF_ROOM = 161;       // and its BMP file (PFF)
//   namespace main_dlg {                            // main.dlg's named controls
//   enum Control : int { IDC_DESCRIPTION = 1001, ... };
//   }
//   }
//
// Control names need only be unique within their template; every other name
// and every number of a kind must be unique. Any fault throws SourceError
// naming the file and line.

#include "SourceText.h"

#include <string>
#include <vector>

namespace resgen {

// `listPath` is the resource list, `dialogPaths` the templates; returns the
// header's text.
std::string WriteIdsHeader(const SourceText& list, const std::vector<SourceText>& dialogs);

} // namespace resgen

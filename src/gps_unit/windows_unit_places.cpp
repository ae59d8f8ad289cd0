// The places of a Windows system: every drive letter of a removable or fixed drive (units and
// their memory cards show as either); network drives, CD drives and the floppy letters A: and
// B:, where a look may wait or ask for a disk, are left out. Windows has no mount table and
// no gvfs.
#include <windows.h>

#include "gps_unit/unit_search.h"

namespace speedvane::gps_unit {

UnitPlaces system_unit_places() {
    UnitPlaces places;
    const DWORD drives = GetLogicalDrives();
    for (int letter = 2; letter < 26; ++letter) {
        if ((drives & (DWORD{1} << letter)) == 0) {
            continue;
        }
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + letter), L':', L'\\', 0};
        const UINT type = GetDriveTypeW(root);
        if (type == DRIVE_REMOVABLE || type == DRIVE_FIXED) {
            places.volumes.emplace_back(root);
        }
    }
    return places;
}

}  // namespace speedvane::gps_unit

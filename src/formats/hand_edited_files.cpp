#include "formats/hand_edited_files.h"

#include "base/profile.h"
#include "formats/admin_paths.h"
#include "formats/roster_file.h"

namespace kuralim {

void CheckHandEditedFiles() {
    Profile::CheckEncodingOf({kSystemFileName, "ADMINKIT.INI", "KRDESKCL.INI", "KRDCUSER.INI", kRosterFileName,
                              kClassNameFileName, "BBS.INI", "KRWEBGEN.INI"});
}

}  // namespace kuralim

#include "formats/hand_edited_files.h"

#include <cstdio>
#include <cstdlib>

#include "base/cp932.h"
#include "base/profile.h"
#include "formats/admin_paths.h"
#include "formats/roster_file.h"

namespace kuralim {

void CheckHandEditedFiles() {
    if (const Status opened = OpenCp932Converters(); !opened) {
        std::fprintf(stderr, "%s\n", opened.Message().c_str());
        std::exit(EXIT_FAILURE);
    }
    // Until the program has a window to show it in.
    Profile::OnMisencodedSettings([](const std::string& message) {
        std::fputs(message.c_str(), stderr);
        std::fflush(stderr);
    });
    Profile::CheckEncodingOf({kSystemFileName, "ADMINKIT.INI", "KRDESKCL.INI", "KRDCUSER.INI", kRosterFileName,
                              kClassNameFileName, "BBS.INI", "KRWEBGEN.INI"});
}

}  // namespace kuralim

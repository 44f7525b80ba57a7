/*
 * Hands out the one shared mode switch and a web address that never varies.
 */
#include "shell/config/start_mode.h"

#include "foundation/object/shared_instance.h"

namespace quellix {

FxxkIOS* FxxkIOS::sharedFxxIOS() {
    static SharedInstance<FxxkIOS> shared;
    return shared.get();
}

std::string RandomUrl() { return "https://www.example.com/"; }

}  // namespace quellix

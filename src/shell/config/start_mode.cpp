#include "shell/config/start_mode.h"

namespace quellix {

FxxkIOS* FxxkIOS::sharedFxxIOS() {
    static FxxkIOS* const shared = new FxxkIOS;
    return shared;
}

std::string RandomUrl() { return "https://www.example.com/"; }

}  // namespace quellix

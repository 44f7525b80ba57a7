-- The texts of the native alert windows.
AlertCnLanguage = {
    no_wifi_message = "Download without Wi-Fi?",
    confirm = "OK",
    cancel = "Cancel",
    update_choose_recource = "Downloading optional files...",
    just_update_resource = " resources",
    can_enter_game = "you may enter the game",
}

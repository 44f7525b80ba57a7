-- The texts of the native windows: the loading screen's buttons, the Wi-Fi download prompt and the intro film's
-- subtitles.
AlertCnLanguage = {
    heiti = "Arial",
    update = "Update",
    enter = "Enter",
    no_wifi_message = "Download without Wi-Fi?",
    backgroup_message = "The optional files are still downloading. Enter the game now?",
    confirm = "OK",
    cancel = "Cancel",
    update_choose_recource = "Downloading optional files...",
    just_update_resource = " resources",
    can_enter_game = "you may enter the game",
    film_step_1_1 = "Long ago, the field was quiet.",
    film_step_1_2 = "Then the river changed its course,",
    film_step_1_3 = "and travellers began to arrive.",
    film_step_3_1 = "They met by the camp fire,",
    film_step_3_2 = "and told each other where they had been.",
    film_step_4_1 = "Some came to trade,",
    film_step_4_2 = "some only to talk.",
    film_step_5_1 = "You are the next to arrive.",
    film_step_6_1 = "Tap the field to walk,",
    film_step_6_2 = "and say hello to the others.",
}

#pragma once
// What every window of the game reads: the two folders and the chosen
// language. The main window fills it at start; the settings window changes
// the language.
#include <string>

struct Session {
    std::string ProgramFolder;   // the executable's folder, ending in "/"
    std::string UserDataFolder;  // ~/.local/share/Brimfall/ or the like, ending in "/"
    std::string Language;        // as ListLanguages names it; may be empty
};

Session& session();

// The language text of key in the current language, e.g. LangText("Score").
// Always pass the key as a literal: a test finds every key the code asks for
// that way and checks the shipped language files hold it.
std::string LangText(const std::string& key);

#pragma once
// The programs of an installation, as files in the program folder.
constexpr const char* kGameProgram = "Brimfall";
constexpr const char* kUpdaterProgram = "Updater";
constexpr const char* kCallomirProgram = "Callomir";
constexpr const char* kNerovastProgram = "Nerovast";
// The name under which an update delivers a new Updater.
constexpr const char* kNewUpdaterProgram = "Updater_new";

#pragma once
// The offer to update that a greeting with a newer server version brings:
// the online window and the high-score upload ask it alike.
#include <string>

// A confirmation box with Yes and No: the language text of textKey, a CR
// and UpdatePrompt. True on Yes.
bool UpdateOfferAccepted(const std::string& textKey);

// Starts Updater from the program folder, without arguments and with the
// program folder as its working folder (the outcome is not looked at), and
// terminates the application: the whole game ends.
void StartUpdaterAndEnd();

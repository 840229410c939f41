#pragma once
// Opening documents and web addresses, and starting programs. Programs are
// started by path, never through a command interpreter.
#include <string>

namespace platform {

class Shell {
public:
    virtual ~Shell() = default;
    // A local file (a help page) with its default application.
    virtual void openDocument(const std::string& path, const std::string& workingFolder) = 0;
    // A web address in the user's browser.
    virtual void openAddress(const std::string& address) = 0;
    // Starts a program without arguments; false when it could not be started.
    virtual bool startProgram(const std::string& path, const std::string& workingFolder) = 0;
};

Shell& shell();
void setShell(Shell* shell);  // nullptr: back to the real one
// The window layer gives the real one at program start (RealServices.h).
void setRealShell(Shell* shell);

} // namespace platform

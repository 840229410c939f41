// A child process for the tests that cut an installation short: it installs
// the files it is given and, right after the step it is told, kills itself
// (SIGKILL) or stops (SIGSTOP) there. Each step it finishes goes to its
// standard output, one line each.
//
//   install_step_child <program folder> <step> kill|stop (<stored> <mapped> <sha256>)...
//
// Step 0 runs the whole installation. Exit code 0: installed; 1: refused,
// with the reason on the standard error.
#include "updater/installer/UpdateInstaller.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 4 || (argc - 4) % 3 != 0)
        return 2;
    const std::string folder = argv[1];
    const long stopAfter = std::atol(argv[2]);
    const int signal = std::string(argv[3]) == "stop" ? SIGSTOP : SIGKILL;
    std::vector<InstallItem> items;
    for (int i = 4; i < argc; i += 3)
        items.push_back({argv[i], argv[i + 1], argv[i + 2]});

    long steps = 0;
    UpdateInstaller installer(folder);
    installer.AfterStep = [&](const char* what) {
        const std::string line = std::string(what) + "\n";
        if (write(STDOUT_FILENO, line.data(), line.size()) != ssize_t(line.size()))
            std::_Exit(3);
        if (++steps == stopAfter)
            kill(getpid(), signal);
    };
    try {
        installer.Install(items);
    } catch (const InstallError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

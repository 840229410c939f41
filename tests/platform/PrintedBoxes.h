#pragma once
// Boxes of a probe program that a test drives through its standard output:
// each box is printed as "box TEXT" and answered at once.
#include "platform/core/Dialogs.h"

#include <iostream>
#include <string>

class PrintedBoxes : public platform::Dialogs {
public:
    explicit PrintedBoxes(platform::BoxAnswer answer) : answer_(answer) {}
    platform::BoxAnswer messageBox(platform::BoxKind, const std::string& text, platform::BoxButtons,
                                   const std::string&) override
    {
        print(text);
        return answer_;
    }
    std::string inputBox(const std::string&, const std::string&, const std::string& value) override { return value; }
    void errorBox(const std::string& message) override { print(message); }
    void beep() override {}

private:
    static void print(const std::string& text) { std::cout << "box " << text << std::endl; }
    platform::BoxAnswer answer_;
};

#pragma once
// The update window against the fake servers of UpdateServers.h.
#include "tests/support/Support.h"
#include "tests/updater/UpdateServers.h"
#include "updater/UpdateForm.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <memory>
#include <string>

namespace updater_test {

class UpdaterFixture : public UpdateServers {
public:
    std::unique_ptr<TUpdateForm> form;

    void TearDown() override { form.reset(); }

    void start()
    {
        form = std::make_unique<TUpdateForm>(folder, keys().publicKey);
        form->show();
        form->ConnectToServer();
    }

    std::string status() const { return form->Label2->text().toStdString(); }

    bool finishedWith(const std::string& text) const { return status() == text; }
};

} // namespace updater_test

#pragma once
// The online window's log-in panel: user name, password, OK and Register.
// Enter in either field runs OK (also while OK is disabled); neither field
// takes a typed character beyond the 15th: the key is refused with a beep,
// Backspace included.
#include <QWidget>
#include <functional>
#include <string>

class LabelButton;
class QLabel;
class QLineEdit;

class OnlineLoginPanel : public QWidget {
public:
    static constexpr int MaxTyped = 15;

    explicit OnlineLoginPanel(QWidget* form);

    QLabel* Label6;
    QLabel* Label7;
    QLineEdit* Username;
    QLineEdit* Password;
    LabelButton* Button13; // OK
    LabelButton* Button14; // Register

    // OK, by its button or by Enter in a field.
    std::function<void()> OnOk;

    std::string UserNameText() const;
    std::string PasswordText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The key handling of both fields; true when the key is swallowed.
    bool FieldKeyPress(QLineEdit* field, int key, const QString& text);
};

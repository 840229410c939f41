#pragma once
// The settings window: the seven switches and the language of
// "Settings.dat". OK writes the file and applies at once what can be: the
// music and the main window's language. The main window is disabled while
// this window shows.
#include <QPointer>
#include <QWidget>

class LabelButton;
class QCheckBox;
class QComboBox;
class QLabel;
class TMainForm;

class TSettings : public QWidget {
public:
    static constexpr int ClientWidth = 313;
    static constexpr int ClientHeight = 370;

    explicit TSettings(TMainForm& mainForm);
    ~TSettings() override;

    void FormCreate();
    void FormShow();
    void CheckBox2Click();
    void Button1Click(); // OK
    void Button2Click(); // Cancel
    void FormClose();

    QLabel* Label1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox6;
    QCheckBox* CheckBox7;
    QLabel* Label2;
    QComboBox* ComboBox1;
    LabelButton* Button1;
    LabelButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QCheckBox* checkBox(int n) const;
    void centreOnMainForm();

    QPointer<TMainForm> MainForm;
};

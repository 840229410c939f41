/*
 * Builds the settings window's widgets once, fills them from Settings.dat and the language folder
 * each time the program shows the window, and writes them back on OK. The seven check boxes map
 * one to one to records 1 to 7 through checkBox(n), and the combo box holds the language record.
 * CheckBox2's toggled signal ties CheckBox3 to it, so any code that sets CheckBox2 also changes
 * CheckBox3. OK hands the music switch to the main window's music and reruns the main window's
 * FormShow, so the new language shows there at once.
 */
#include "core/SettingsForm.h"
#include "common/look/FormLook.h"

#include "common/look/LabelButton.h"
#include "common/game/Session.h"
#include "common/files/SettingsFile.h"
#include "core/MainForm.h"
#include "platform/Application.h"
#include "platform/WindowManagerHints.h"
#include "platform/core/Guard.h"
#include "platform/core/Text1252.h"
#include "tolvex/Tolvex.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <algorithm>

namespace {

// Background of the language combo box.
constexpr QRgb Gray = 0x808080;

} // namespace

TSettings::TSettings(TMainForm& mainForm) : MainForm(&mainForm)
{
    setObjectName("Settings");
    // Only the system menu and a close button; the window stays on top.
    look::setupWindow(this, "Brimfall Settings", ClientWidth, ClientHeight,
                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // Pairs this window with the main window, which is disabled while this one shows; FormClose
    // enables it again.
    platform::askWindowManager(this, &mainForm);
    look::setColors(this, look::White, look::Black, true);

    Label1 = look::makeLabel(this, "Label1", {0, 0, 313, 41}, 27, look::White, Qt::AlignHCenter | Qt::AlignTop);

    // Holds references to the member pointers, so the loop below stores each new box in its own
    // field; checked is the state before any file is read.
    const struct {
        QCheckBox*& box;
        const char* name;
        QRect bounds;
        bool checked;
    } boxes[] = {
        {CheckBox1, "CheckBox1", {16, 56, 281, 25}, true},  {CheckBox2, "CheckBox2", {16, 88, 281, 25}, true},
        {CheckBox3, "CheckBox3", {48, 112, 249, 25}, true}, {CheckBox4, "CheckBox4", {16, 144, 281, 25}, false},
        {CheckBox5, "CheckBox5", {16, 176, 289, 25}, true}, {CheckBox6, "CheckBox6", {16, 208, 281, 25}, false},
        {CheckBox7, "CheckBox7", {16, 240, 281, 25}, false},
    };
    for (const auto& b : boxes) {
        b.box = new QCheckBox(this);
        b.box->setObjectName(b.name);
        b.box->setGeometry(b.bounds);
        b.box->setFont(platform::appFont(16));
        b.box->setChecked(b.checked);
        look::setIndicatorColors(b.box);
    }
    // Any change of the box counts as a click, also one made by FormShow.
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { platform::guarded([this] { CheckBox2Click(); }); });

    Label2 = new QLabel("Language:", this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(16, 280, 81, 25);
    Label2->setFont(platform::appFont(16));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setGeometry(104, 280, 193, 27);
    ComboBox1->setFont(platform::appFont(16));
    ComboBox1->setEditable(false);
    look::setColors(ComboBox1, look::White, Gray, true);

    Button1 = new LabelButton(this, "Button1", "Image1", {8, 320, 145, 41}, 19);
    Button1->setCaption("OK");
    Button1->OnClick = [this] { Button1Click(); };
    Button2 = new LabelButton(this, "Button2", "Image2", {160, 320, 145, 41}, 19);
    Button2->OnClick = [this] { Button2Click(); };

    platform::guarded([this] { FormCreate(); });
}

TSettings::~TSettings() = default;

QCheckBox* TSettings::checkBox(int n) const
{
    // n must lie from 1 to 7, matching the record numbers.
    QCheckBox* const boxes[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7};
    return boxes[n - 1];
}

void TSettings::FormCreate()
{
    Button1->loadBitmap();
    Button2->loadBitmap();
}

void TSettings::CheckBox2Click()
{
    // Only a change of state acts: re-enabling CheckBox3 also checks it, and disabling it unchecks
    // it. When CheckBox3 already follows CheckBox2, nothing is touched.
    if (CheckBox2->isChecked() && !CheckBox3->isEnabled()) {
        CheckBox3->setEnabled(true);
        CheckBox3->setChecked(true);
    } else if (!CheckBox2->isChecked() && CheckBox3->isEnabled()) {
        CheckBox3->setEnabled(false);
        CheckBox3->setChecked(false);
    }
}

void TSettings::FormShow()
{
    // Record by record: a short file stops the filling at the first record
    // it lacks, with the boxes before it set. A change of CheckBox2 couples
    // CheckBox3 before record 3 sets it.
    SettingsReading settings = OpenSettings(session().UserDataFolder, SettingsRecord::Language);
    // Record n feeds box n; when CheckBox2's value changes, its toggled handler runs at once,
    // inside this loop.
    for (int n = 1; n <= 7; ++n)
        checkBox(n)->setChecked(settings.On(SettingsRecord(n)));
    const std::string stored = settings.Text(SettingsRecord::Language);

    std::vector<std::string> names = ListLanguages(session().ProgramFolder + "lang/");
    // The list keeps itself in alphabetical order, without regard to case.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return platform::toQString(a).compare(platform::toQString(b), Qt::CaseInsensitive) < 0;
    });
    ComboBox1->clear();
    for (const std::string& name : names)
        ComboBox1->addItem(platform::toQString(name), QByteArray::fromStdString(name));
    // The stored name must match exactly, case included. With no match the combo box shows no
    // selection, and OK then stores an empty language.
    auto exact = std::find(names.begin(), names.end(), stored);
    ComboBox1->setCurrentIndex(exact == names.end() ? -1 : int(exact - names.begin()));

    // Runs the coupling once more, because setChecked fires no toggled signal when CheckBox2
    // already had the file's value.
    CheckBox2Click();

    Label1->setText(platform::toQString(LangText("Settings")));
    CheckBox1->setText(look::literal(LangText("SetPlayMusic")));
    CheckBox2->setText(look::literal(LangText("SetPlaySounds")));
    CheckBox3->setText(look::literal(LangText("SetPlayLinekillSounds")));
    CheckBox4->setText(look::literal(LangText("SetAutoUpload")));
    CheckBox5->setText(look::literal(LangText("SetChat")));
    CheckBox6->setText(look::literal(LangText("SetShowField")));
    CheckBox7->setText(look::literal(LangText("SetAllowField")));
    Button2->setCaption(LangText("Cancel"));
}

void TSettings::Button1Click()
{
    // Applies the coupling before the boxes are read, so records 2 and 3 are written in agreement.
    CheckBox2Click();
    const std::string language =
        ComboBox1->currentIndex() < 0 ? std::string() : ComboBox1->currentData().toByteArray().toStdString();
    SettingsRecords records;
    // Records are numbered from 1 and the array from 0: box n goes to index n - 1, and the
    // language goes to its own record's slot.
    for (int n = 1; n <= 7; ++n)
        records[size_t(n - 1)] = FlagText(checkBox(n)->isChecked());
    records[size_t(SettingsRecord::Language) - 1] = language;
    // A failed write stops here: the window stays, nothing else changes.
    WriteSettings(session().UserDataFolder, records);

    // A track that cannot be played is reported, but the settings just
    // stored still take effect: the language and the window go on.
    if (MainForm)
        platform::guarded([this] { MainForm->GameMusic.applyMusicSetting(CheckBox1->isChecked()); });
    // Set before the main window's FormShow, so its rerun shows the new language.
    session().Language = language;
    if (MainForm)
        MainForm->FormShow();
    // Closing runs closeEvent and, through it, FormClose, which enables the main window again.
    close();
}

void TSettings::Button2Click()
{
    close();
}

void TSettings::FormClose()
{
    // MainForm is a QPointer, so it reads null once the main window is gone.
    if (MainForm)
        MainForm->setEnabled(true);
}

void TSettings::centreOnMainForm()
{
    if (!MainForm)
        return;
    // Both frame geometries include the title bars, so the whole outer rectangle is centred on the
    // main window's.
    const QRect main = MainForm->frameGeometry();
    const QSize frame = frameGeometry().size();
    move(main.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

void TSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show made by the window system itself, such as a restore, keeps the boxes as the user left
    // them and keeps the window's position.
    if (event->spontaneous())
        return;
    centreOnMainForm();
    // A file that cannot be read stops the filling; the window shows anyway.
    platform::guarded([this] { FormShow(); });
}

void TSettings::closeEvent(QCloseEvent* event)
{
    platform::guarded([this] { FormClose(); });
    // Closing is never refused.
    event->accept();
}

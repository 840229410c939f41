/*
 * Runs the high-score window: it builds the labels and buttons, and each Show loads either the
 * A-type table or one start height of the B-type table from its file into the labels and into
 * EntryNames and EntryPoints. When NewScore beats a row, FormShow moves the lower rows down, asks
 * for a name, writes the whole file back, reloads it, and may start an automatic upload. rowLabel
 * finds the row labels again by their object names, so those names must match the ones the
 * constructor gives. The Upload member reads the labels through shownTable and switches Button2 on
 * and off through the hooks the constructor sets.
 */
#include "highscore/HighscoreForm.h"
#include "common/look/FormLook.h"

#include "common/files/RecordFile.h"
#include "common/game/Session.h"
#include "common/files/SettingsFile.h"
#include "common/text/TextRoutines.h"
#include "platform/Application.h"
#include "platform/WindowManagerHints.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Guard.h"
#include "platform/core/Text1252.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <stdexcept>

namespace {

constexpr QRgb kBlue = 0x0000FF;
constexpr QRgb kNavy = 0x000080;
constexpr QRgb kPurple = 0x800080;
constexpr const char* kCaption = "Highscore";

// Adds AlignTop to the caller's horizontal alignment, so every label's text sits at the top of its
// bounds.
QLabel* makeLabel(QWidget* form, const QString& name, const QRect& bounds, int pixelHeight,
                  Qt::Alignment horizontal, const QString& text = {}, QRgb color = look::White)
{
    QLabel* label = look::makeLabel(form, name, bounds, pixelHeight, color, horizontal | Qt::AlignTop);
    label->setText(text);
    return label;
}

// Codes 0 to 32 off both ends.
std::string trimmed(const std::string& text)
{
    // Example: "  Bob\t" becomes "Bob". Text made only of such bytes becomes empty, and askName
    // takes that as no name.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    size_t first = 0;
    size_t last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// ";" and "|" separate the fields of the upload line.
bool validName(const std::string& name)
{
    // Accepts 4 to 14 bytes with neither separator: "Bob" is too short, and "Bo;b2" holds a
    // separator.
    return name.size() >= 4 && name.size() <= 14 && FindInString(';', name) == 0 && FindInString('|', name) == 0;
}

// Guards the B-type index arithmetic, since a height outside 1 to 5 would address entries outside
// 1 to 50.
void checkHeight(int height)
{
    if (height < 1 || height > kStartHeights)
        throw std::out_of_range("There is no start height " + std::to_string(height));
}

} // namespace

THighscore::THighscore(QWidget* parent) : QWidget(parent)
{
    look::setupWindow(this, kCaption, ClientWidth, ClientHeight, Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    // Made in this order so that the label buttons lie over LabelTyp.
    LabelTop = makeLabel(this, "LabelTop", QRect(0, 0, ClientWidth, 49), 33, Qt::AlignHCenter, kCaption, kBlue);
    LabelTyp = makeLabel(this, "LabelTyp", QRect(0, 48, ClientWidth, 25), 20, Qt::AlignHCenter, {}, kNavy);
    LabelHeight = makeLabel(this, "LabelHeight", QRect(16, 56, 57, 17), 13, Qt::AlignLeft, {}, kPurple);
    LabelHeight->hide();
    // Shown only for the B-type table. Its range matches the five start heights.
    UpDown1 = new UpDown(this, "UpDown1", QRect(72, 56, 17, 17), 1, kStartHeights);
    UpDown1->hide();
    UpDown1->OnChangingEx = [this](int newValue) { return UpDown1ChangingEx(newValue); };
    for (int row = 1; row <= kHeightEntries; ++row) {
        // Row 1 sits at 88 and row 10 at 376, one row every 32 pixels.
        const int top = 88 + 32 * (row - 1);
        const QString number = QString::number(row);
        makeLabel(this, "Label" + number, QRect(16, top, 41, 25), 19, Qt::AlignLeft, number + ".");
        // rowLabel searches for these "Spieler" and "Punkte" names, so renaming them breaks
        // showRow and shownTable.
        makeLabel(this, "Spieler" + number, QRect(72, top, 185, 25), 19, Qt::AlignLeft);
        makeLabel(this, "Punkte" + number, QRect(272, top, 105, 25), 19, Qt::AlignRight);
    }
    Button3 = new LabelButton(this, "Button3", "Image3", QRect(288, 40, 97, 33), 16);
    Button3->setCaption("Reset");
    Button3->OnClick = [this] { Button3Click(); };
    Button2 = new LabelButton(this, "Button2", "Image2", QRect(8, 416, 169, 57), 27);
    Button2->setCaption("Upload");
    Button2->OnClick = [this] { Button2Click(); };
    Button1 = new LabelButton(this, "Button1", "Image1", QRect(208, 416, 169, 49), 27);
    Button1->OnClick = [this] { Button1Click(); };

    // The upload reaches the window only through these hooks.
    Upload.ShownTable = [this] { return shownTable(); };
    Upload.EnableUpload = [this](bool enabled) { Button2->setEnabled(enabled); };
    Upload.ShowNews = [this](const std::string& newsText) {
        if (ShowNews)
            ShowNews(newsText);
    };

    // An error while loading a bitmap goes to the error box instead of ending construction.
    platform::guarded([this] { FormCreate(); });
}

void THighscore::FormCreate()
{
    for (LabelButton* button : {Button1, Button2, Button3})
        button->loadBitmap();
}

void THighscore::Show()
{
    // An open window is only brought forward. FormShow does not run again, so a NewScore set in
    // the meantime is not entered.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // FormShow runs before the window is visible, so the name prompt comes first. If FormShow
    // throws, the rest of it is skipped and the window still opens.
    platform::guarded([this] { FormShow(); });
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
}

void THighscore::FormShow()
{
    if (MainWindow) {
        platform::askWindowManager(this, MainWindow);
        MainWindow->setEnabled(false);
    }
    Button1->setCaption(LangText("Close"));
    // Cleared first, so a failing settings read leaves automatic upload off.
    autoUpload_ = false;
    autoUpload_ = ReadSettings(session().UserDataFolder, SettingsRecord::AutoUpload).On(SettingsRecord::AutoUpload);

    if (HighscoreType == 1) {
        LabelTyp->setText(platform::toQString("A-" + LangText("Type")));
        LabelHeight->hide();
        UpDown1->hide();
        // A missing file is first created with default rows. An existing one, damaged or not, is
        // kept.
        CreateDefaultATyp();
        LoadATyp();
    } else {
        CreateDefaultBTyp();
        LabelTyp->setText(platform::toQString("B-" + LangText("Type")));
        LabelHeight->setText(platform::toQString(heightCaption(StartHeight)));
        UpDown1->setPosition(StartHeight);
        LabelHeight->show();
        UpDown1->show();
        LoadBTyp(StartHeight);
    }

    // An equal score ranks below the entry already there.
    const int base = shownBase();
    // Example: row points 900, 700, 500, 300 and NewScore 500 give place 4, since 500 is not below
    // 500. NewScore 0 finds no place unless a row holds negative points.
    int place = 0;
    for (int row = 1; row <= kHeightEntries && place == 0; ++row)
        if (EntryPoints[base + row] < NewScore)
            place = row;
    if (place == 0)
        return;

    // Rows from place down move one step, and the old row 10 is dropped. With base 20 (height 3)
    // and place 4, entries 24 to 29 move to 25 to 30.
    for (int row = kHeightEntries; row > place; --row) {
        EntryNames[base + row] = EntryNames[base + row - 1];
        EntryPoints[base + row] = EntryPoints[base + row - 1];
    }
    const std::string name = askName(place);
    // An empty answer ends here. The arrays keep the shifted rows, but nothing is written and the
    // labels still show the file.
    if (name.empty())
        return;
    EntryNames[base + place] = name;
    EntryPoints[base + place] = NewScore;

    const std::string& folder = session().UserDataFolder;
    // All 50 B-type entries are written, so the other heights survive. This relies on LoadBTyp
    // having filled every entry.
    const int count = HighscoreType == 1 ? kATypEntries : kBTypEntries;
    std::vector<HighscoreEntry> entries;
    for (int n = 1; n <= count; ++n)
        entries.push_back({EntryNames[n], EntryPoints[n]});
    if (HighscoreType == 1) {
        WriteHighscoreFile(ATypPath(folder), entries);
        LoadATyp();
    } else {
        WriteHighscoreFile(BTypPath(folder), entries);
        LoadBTyp(StartHeight);
    }
    platform::ProcessMessages();
    // No reload is passed, so the automatic upload sends the rows just loaded above.
    if (autoUpload_)
        Upload.Start(false);
}

void THighscore::FormClose()
{
    if (MainWindow)
        MainWindow->setEnabled(true);
}

void THighscore::Button1Click()
{
    close();
}

void THighscore::Button2Click()
{
    if (platform::dialogs().messageBox(platform::BoxKind::Confirmation, LangText("HSUploadPrompt"),
                                       platform::BoxButtons::YesNo) != platform::BoxAnswer::Yes)
        return;
    // The table as its file holds it now.
    Upload.Start(true, [this] {
        // The label texts this reload fills are what shownTable later hands to the upload.
        if (HighscoreType == 1)
            LoadATyp();
        else
            LoadBTyp(StartHeight);
    });
}

void THighscore::Button3Click()
{
    if (platform::dialogs().messageBox(platform::BoxKind::Warning, LangText("HSReset"), platform::BoxButtons::YesNo)
        != platform::BoxAnswer::Yes)
        return;
    const std::string& folder = session().UserDataFolder;
    if (HighscoreType == 1) {
        // For the B-type table all five heights are reset, not only the one shown.
        ResetHighscoreFile(ATypPath(folder), kATypEntries, DefaultEntryName());
        LoadATyp();
    } else {
        ResetHighscoreFile(BTypPath(folder), kBTypEntries, DefaultEntryName());
        LoadBTyp(StartHeight);
    }
}

bool THighscore::UpDown1ChangingEx(int newValue)
{
    // Always allows the step. UpDown itself keeps its position within 1 to 5, so an outside value
    // is only ignored here.
    if (newValue >= 1 && newValue <= kStartHeights) {
        LabelHeight->setText(platform::toQString(heightCaption(newValue)));
        StartHeight = newValue;
        LoadBTyp(newValue);
    }
    return true;
}

void THighscore::CreateDefaultATyp()
{
    CreateDefaultHighscoreFile(ATypPath(session().UserDataFolder), kATypEntries, DefaultEntryName());
}

void THighscore::CreateDefaultBTyp()
{
    CreateDefaultHighscoreFile(BTypPath(session().UserDataFolder), kBTypEntries, DefaultEntryName());
}

void THighscore::LoadATyp()
{
    HighscoreFileReader reader(ATypPath(session().UserDataFolder));
    for (int row = 1; row <= kATypEntries; ++row) {
        // An entry that fails to read throws, and the rows before it stay shown and stored.
        HighscoreEntry entry = reader.Entry(row);
        showRow(row, entry);
        EntryNames[row] = entry.Name;
        EntryPoints[row] = entry.Points;
    }
}

void THighscore::LoadBTyp(int height)
{
    checkHeight(height);
    // Example: height 2 gives base 10, so entries 11 to 20 appear as rows 1 to 10.
    const int base = (height - 1) * kHeightEntries;
    HighscoreFileReader reader(BTypPath(session().UserDataFolder));
    // All 50 entries go into the arrays, not just the ten shown, because FormShow writes all of
    // them back.
    for (int n = 1; n <= kBTypEntries; ++n) {
        HighscoreEntry entry = reader.Entry(n);
        if (n > base && n <= base + kHeightEntries)
            showRow(n - base, entry);
        EntryNames[n] = entry.Name;
        EntryPoints[n] = entry.Points;
    }
}

void THighscore::closeEvent(QCloseEvent* event)
{
    // An error in FormClose is shown, but it does not stop the window from closing.
    platform::guarded([this] { FormClose(); });
    event->accept();
}

QLabel* THighscore::rowLabel(const char* prefix, int row) const
{
    // Only direct children are searched. A missing label means construction went wrong, and
    // rowLabel throws.
    auto* label = findChild<QLabel*>(QString(prefix) + QString::number(row), Qt::FindDirectChildrenOnly);
    if (!label)
        throw std::logic_error(std::string("No label ") + prefix + std::to_string(row));
    return label;
}

void THighscore::showRow(int row, const HighscoreEntry& entry)
{
    rowLabel("Spieler", row)->setText(platform::toQString(entry.Name));
    rowLabel("Punkte", row)->setText(QString::number(entry.Points));
}

std::string THighscore::heightCaption(int height) const
{
    return LangText("Height") + " " + std::to_string(height);
}

int THighscore::shownBase() const
{
    // Any type other than 1 counts as B-type.
    if (HighscoreType == 1)
        return 0;
    checkHeight(StartHeight);
    return (StartHeight - 1) * kHeightEntries;
}

UploadTable THighscore::shownTable() const
{
    UploadTable table;
    // The kind is "A", or the start height as a digit, such as "3".
    table.Kind = HighscoreType == 1 ? "A" : std::to_string(StartHeight);
    for (int row = 1; row <= kHeightEntries; ++row) {
        // The table is built from the label texts, not from the arrays, converted back to byte
        // strings.
        table.Names[size_t(row - 1)] = platform::from1252QString(rowLabel("Spieler", row)->text());
        table.Points[size_t(row - 1)] = platform::from1252QString(rowLabel("Punkte", row)->text());
    }
    return table;
}

std::string THighscore::askName(int place) const
{
    // The placeholder character in HSAdded1 becomes the place, and "\r" starts the second line.
    const std::string prompt =
        ReplaceChar('\xA7', std::to_string(place), LangText("HSAdded1")) + "\r" + LangText("HSAdded2");
    platform::Dialogs& dialogs = platform::dialogs();
    // Only the first answer is trimmed; later ones are taken as typed.
    std::string name = trimmed(dialogs.inputBox(kCaption, prompt, ""));
    // An empty answer ends the loop, and then no entry is made.
    while (!name.empty() && !validName(name)) {
        dialogs.messageBox(platform::BoxKind::Plain, LangText("HSInvalidName"), platform::BoxButtons::Ok);
        name = dialogs.inputBox(kCaption, prompt, "");
    }
    return name;
}

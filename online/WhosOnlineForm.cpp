/*
 * Builds the who's-online list, sorts the names and opens a player's profile on a double click.
 * Each item keeps the name's bytes in its data beside the shown text, so Names and
 * ListBox1DblClick return exactly what SetNames was given instead of converting the displayed text
 * back.
 */
#include "online/WhosOnlineForm.h"

#include "common/game/Config.h"
#include "common/look/FormLook.h"
#include "online/lines/WebLinks.h"
#include "platform/Application.h"
#include "platform/core/Guard.h"
#include "platform/core/Shell.h"
#include "platform/core/Text1252.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <algorithm>

namespace {

constexpr QRgb kSkyBlue = 0xA6CAF0;
constexpr int kItemHeight = 23;
constexpr int kNameRole = Qt::UserRole;

// Alphabetical without regard to case; names that differ only in case keep a fixed order.
bool alphabetical(const std::string& a, const std::string& b)
{
    // Ties go to byte order: "Bob" comes before "bob" because 0x42 is below 0x62. Fully equal
    // names keep their input order through stable_sort.
    const int byLetters = platform::toQString(a).compare(platform::toQString(b), Qt::CaseInsensitive);
    return byLetters != 0 ? byLetters < 0 : a < b;
}

} // namespace

TWhosOnline::TWhosOnline(QWidget* parent) : QWidget(parent)
{
    setObjectName("WhosOnline");
    look::setupWindow(this, "Who's online?", ClientWidth, ClientHeight,
                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // 200 / 255 gives an opacity of about 0.78.
    setWindowOpacity(AlphaBlendValue / 255.0);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setGeometry(0, 0, ClientWidth, ClientHeight);
    ListBox1->setFont(platform::appFont(19));
    // With uniform sizes and the size hint set in SetNames, every row is 23 pixels high.
    ListBox1->setUniformItemSizes(true);
    ListBox1->setFrameStyle(QFrame::NoFrame);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    look::setColors(ListBox1, kSkyBlue, look::Black, true);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, platform::guard([this] { ListBox1DblClick(); }));
}

void TWhosOnline::SetNames(const std::vector<std::string>& names)
{
    std::vector<std::string> sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(), alphabetical);
    // clear deletes the old items, so the list never mixes two reports.
    ListBox1->clear();
    for (const std::string& name : sorted) {
        auto* item = new QListWidgetItem(platform::toQString(name), ListBox1);
        item->setData(kNameRole, QByteArray::fromStdString(name));
        item->setSizeHint(QSize(1, kItemHeight));
    }
}

std::vector<std::string> TWhosOnline::Names() const
{
    std::vector<std::string> names;
    for (int i = 0; i < ListBox1->count(); ++i)
        names.push_back(ListBox1->item(i)->data(kNameRole).toByteArray().toStdString());
    return names;
}

void TWhosOnline::ShowList()
{
    // A window already shown is not moved, so one the user placed stays where it is.
    if (isVisible())
        return;
    // Without a primary screen the window shows at its last position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    show();
}

void TWhosOnline::ListBox1DblClick()
{
    QListWidgetItem* item = ListBox1->currentItem();
    // A double click with no current item, or one that is not selected, opens nothing.
    if (!item || !item->isSelected())
        return;
    const std::string name = item->data(kNameRole).toByteArray().toStdString();
    platform::shell().openAddress(ProfileAddress(config().WebHost, name));
}

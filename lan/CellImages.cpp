/*
 * Keeps one QLabel per well cell and one per lose-fill block on a parent widget, adding, moving,
 * re-imaging or deleting labels so that each set matches what the last Sync call passed in.
 * CellImages pairs each label with the bitmap name it last loaded, so a pixmap is fetched again
 * only when that name changes. LooseImages places each label once, when it makes it, in rows of
 * ten from the bottom edge. Both classes own their labels and delete them in their destructors.
 */
#include "lan/CellImages.h"
#include "platform/Resources.h"

#include <QLabel>
#include <QWidget>

CellImages::CellImages(QWidget& parent) : parent_(parent) {}

CellImages::~CellImages()
{
    for (Image& image : images_)
        delete image.label;
}

void CellImages::Sync(const std::vector<Cell>& cells, int cellSize)
{
    // Surplus labels go from the end, so label i always stays paired with cells[i] and keeps its
    // object name.
    while (images_.size() > cells.size()) {
        delete images_.back().label;
        images_.pop_back();
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        const QRect bounds(cell.Left, cell.Top, cellSize, cellSize);
        // After the trim, i can reach images_.size() only while the list is short, so new labels
        // are appended in cell order.
        if (i == images_.size()) {
            Image image;
            image.label = new QLabel(&parent_);
            image.label->setObjectName(QString("StomraObjekt%1").arg(i + 1));
            image.label->setScaledContents(true);
            image.label->setAttribute(Qt::WA_TransparentForMouseEvents);
            image.label->setGeometry(bounds);
            images_.push_back(image);
        }
        Image& image = images_[i];
        if (image.label->geometry() != bounds)
            image.label->setGeometry(bounds);
        // The comparison is by name, so an unchanged cell costs no resource lookup.
        if (image.bitmap != cell.Bitmap) {
            image.bitmap = cell.Bitmap;
            image.label->setPixmap(platform::bitmapResource(cell.Bitmap));
        }
        image.label->setVisible(cell.Visible);
    }
}

LooseImages::LooseImages(QWidget& parent, int left, int bottom) : parent_(parent), left_(left), bottom_(bottom) {}

LooseImages::~LooseImages()
{
    for (QLabel* image : images_)
        delete image;
}

void LooseImages::Sync(int count, int cellSize)
{
    // Existing labels keep the place and size they got when made; only a change of count reaches
    // them.
    while (images_.size() > size_t(count)) {
        delete images_.back();
        images_.pop_back();
    }
    while (images_.size() < size_t(count)) {
        const int n = int(images_.size()) + 1;
        // Worked example: n = 13 gives i = 1 and j = 3, so the label sits in the second row from
        // the bottom, third column, at left_ + 2·cellSize and bottom_ − 2·cellSize.
        const int i = (n - 1) / 10, j = (n - 1) % 10 + 1;
        auto* image = new QLabel(&parent_);
        image->setObjectName(QString("LooseObjekt%1").arg(n));
        image->setScaledContents(true);
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        image->setPixmap(platform::bitmapResource("BlockLoose"));
        image->setGeometry(left_ + (j - 1) * cellSize, bottom_ - cellSize * (i + 1), cellSize, cellSize);
        // A child added to a parent that is already shown needs show(); raise puts it above the
        // siblings made before it.
        image->show();
        image->raise();
        images_.push_back(image);
    }
}

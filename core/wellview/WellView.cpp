/*
 * Keeps one QLabel per engine cell and one per end-fill square on the window, matched to the
 * engine's lists by index. Sync runs SyncCells, then SyncFill, so fill images are made after the
 * cells and lie above them. Both lists grow or shrink only at their end, and the destructor frees
 * whatever labels remain.
 */
#include "core/wellview/WellView.h"
#include "platform/Resources.h"

#include <QLabel>
#include <QWidget>

namespace {

// A new image lies above every control made before it.
QLabel* newImage(QWidget& window, const QString& name)
{
    // A child of the window, scaled to its geometry, that lets mouse events pass to the controls
    // beneath it.
    auto* image = new QLabel(&window);
    image->setObjectName(name);
    image->setScaledContents(true);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    return image;
}

} // namespace

WellView::WellView(QWidget& window) : window_(window) {}

WellView::~WellView()
{
    for (CellImage& image : cells_)
        delete image.label;
    for (QLabel* image : fill_)
        delete image;
}

void WellView::Sync(const WellEngine& well)
{
    SyncCells(well.Cells, well.CellSize);
    SyncFill(well.LooseCount, well.LeftOffset, well.FillBottom, well.CellSize);
}

void WellView::SyncCells(const std::vector<Cell>& cells, int cellSize)
{
    while (cells_.size() > cells.size()) {
        delete cells_.back().label;
        cells_.pop_back();
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        const QRect bounds(cell.Left, cell.Top, cellSize, cellSize);
        // i equals the list's length only when the engine has more cells than images, so a label
        // named by the 1-based cell number is appended; its empty bitmap makes the pixmap load
        // below.
        if (i == cells_.size()) {
            CellImage image;
            image.label = newImage(window_, QString("StomraObjekt%1").arg(i + 1));
            image.label->setGeometry(bounds);
            cells_.push_back(image);
        }
        CellImage& image = cells_[i];
        if (image.label->geometry() != bounds)
            image.label->setGeometry(bounds);
        // The pixmap is reloaded only when the name changes, as when Block3 turns to BlockKill1
        // during a clear.
        if (image.bitmap != cell.Bitmap) {
            image.bitmap = cell.Bitmap;
            image.label->setPixmap(platform::bitmapResource(cell.Bitmap));
        }
        image.label->setVisible(cell.Visible);
    }
}

void WellView::SyncFill(int count, int left, int bottom, int cellSize)
{
    while (fill_.size() > size_t(count)) {
        delete fill_.back();
        fill_.pop_back();
    }
    while (fill_.size() < size_t(count)) {
        const int n = int(fill_.size()) + 1;
        // n = 13 gives i = 1 and j = 3: column 2 (counted from 0) of the second row from the
        // bottom, with its Top at bottom - 2 * cellSize.
        const int i = (n - 1) / WellEngine::Columns, j = (n - 1) % WellEngine::Columns + 1;
        QLabel* image = newImage(window_, QString("LooseObjekt%1").arg(n));
        image->setPixmap(platform::bitmapResource("BlockLoose"));
        image->setGeometry(left + (j - 1) * cellSize, bottom - cellSize * (i + 1), cellSize, cellSize);
        image->show();
        image->raise();
        fill_.push_back(image);
    }
}

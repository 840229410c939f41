#pragma once
// The one view of a well on its window: cell n is drawn as the image
// "StomraObjekt" + n at its place, and the end fill as the images
// "LooseObjekt" + n above the cells, ten to a row from the well's bottom up.
// The single-player view, the match controls and the opponent's-well window
// draw their wells with it. Images beyond the last cell go; an image whose
// cell did not change is left alone.
#include "core/engine/WellEngine.h"

#include <string>
#include <vector>

class QLabel;
class QWidget;

class WellView {
public:
    explicit WellView(QWidget& window);
    ~WellView();
    WellView(const WellView&) = delete;
    WellView& operator=(const WellView&) = delete;

    // A well of the engine: its cells, then its end fill.
    void Sync(const WellEngine& well);
    // Cells alone, for a well without an end fill (the opponent's mirror).
    void SyncCells(const std::vector<Cell>& cells, int cellSize);

private:
    void SyncFill(int count, int left, int bottom, int cellSize);

    struct CellImage {
        QLabel* label = nullptr;
        std::string bitmap; // what it shows now
    };
    QWidget& window_;
    std::vector<CellImage> cells_;
    std::vector<QLabel*> fill_;
};

#pragma once
// The cells of a well drawn as image controls on a window: image n is named
// "StomraObjekt" + n and shows cell n at its place. Images beyond the last
// cell go; an image whose cell did not change is left alone.
#include "core/WellEngine.h"

#include <QString>
#include <string>
#include <vector>

class QLabel;
class QWidget;

class CellImages {
public:
    explicit CellImages(QWidget& parent);
    ~CellImages();
    CellImages(const CellImages&) = delete;
    CellImages& operator=(const CellImages&) = delete;

    void Sync(const std::vector<Cell>& cells, int cellSize);
    size_t Count() const { return images_.size(); }

private:
    struct Image {
        QLabel* label = nullptr;
        std::string bitmap;
    };
    QWidget& parent_;
    std::vector<Image> images_;
};

// The lose fill: count images "LooseObjekt" n, ten to a row from the bottom
// edge up, starting at left.
class LooseImages {
public:
    LooseImages(QWidget& parent, int left, int bottom);
    ~LooseImages();
    LooseImages(const LooseImages&) = delete;
    LooseImages& operator=(const LooseImages&) = delete;

    void Sync(int count, int cellSize);

private:
    QWidget& parent_;
    int left_;
    int bottom_;
    std::vector<QLabel*> images_;
};

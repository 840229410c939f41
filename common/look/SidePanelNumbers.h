#pragma once
// The numbers on a game's side panel, laid out alike in the single-player
// panel and the match panels: the score, the level and the cleared rows, each
// under its caption (Label3, Label2 "Level ", Label4), and the next-piece
// preview Image1. Dark text on the light panel.
#include <QRect>

class QLabel;
class QWidget;

class SidePanelNumbers {
public:
    explicit SidePanelNumbers(QWidget* panel);

    QLabel* Label3;
    QLabel* ScoreLabel;
    QLabel* Label2;
    QLabel* LevelLabel;
    QLabel* Label4;
    QLabel* LinesLabel;
    QLabel* Image1;
};

#pragma once
// The who's-online window: the players the game server reports as logged
// in, in alphabetical order. A double click opens the player's profile
// page in the browser. Made at program start and kept for the whole run;
// the online window fills and shows it.
#include <QWidget>
#include <string>
#include <vector>

class QListWidget;

class TWhosOnline : public QWidget {
public:
    // The outer size of 197 x 259 less a single border and the caption.
    static constexpr int ClientWidth = 189;
    static constexpr int ClientHeight = 225;
    static constexpr int AlphaBlendValue = 200;

    explicit TWhosOnline(QWidget* parent = nullptr);

    QListWidget* ListBox1;

    // Empties the list and adds the names, exactly as the server sent them.
    void SetNames(const std::vector<std::string>& names);
    // The names in the order the list shows them.
    std::vector<std::string> Names() const;
    // Shows the window centred on the screen, unless it shows already.
    void ShowList();

    void ListBox1DblClick();
};

#pragma once
// An up-down control: two small arrow buttons, no text field. Each click
// asks OnChangingEx about the new value (which may lie outside minimum to
// maximum); the position moves only when the answer allows it and the value
// lies within the bounds. Setting the position asks nothing.
#include <QWidget>
#include <functional>

class UpDown : public QWidget {
public:
    UpDown(QWidget* parent, const QString& name, const QRect& bounds, int minimum, int maximum);

    // Returns whether the change is allowed.
    std::function<bool(int newValue)> OnChangingEx;

    int position() const { return position_; }
    void setPosition(int position);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }

    // What a click on an arrow does: +1 for up, -1 for down.
    void step(int delta);

private:
    class ArrowButton;
    ArrowButton* up_;
    ArrowButton* down_;
    int minimum_;
    int maximum_;
    int position_;
};

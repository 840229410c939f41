#pragma once
// The read-only text box of the news: the online lobby's and the news
// window's. Its text is never read as markup. Once link detection is on,
// web addresses in the text (see FindLinks) show as links, and a left click
// on one opens it in the browser.
#include <QRgb>
#include <QTextBrowser>
#include <string>
#include <vector>

class NewsBox : public QTextBrowser {
public:
    NewsBox(QWidget* parent, const QString& name, QRgb background, int pixelHeight);

    // Addresses in text that comes in from now on become links.
    void EnableLinkDetection() { detectLinks_ = true; }
    bool LinkDetection() const { return detectLinks_; }

    // Replaces the whole text.
    void SetNewsText(const std::string& text1252);
    // Adds a paragraph at the end.
    void AppendLine(const std::string& text1252, bool bold = false);

    // The links of the current text, in order.
    const std::vector<std::string>& Links() const { return links_; }
    // The link at a point of the box's viewport; empty where there is none.
    std::string LinkAt(const QPoint& viewportPoint) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void insert(const std::string& text1252, bool bold);

    bool detectLinks_ = false;
    std::vector<std::string> links_;
};

/*
 * Fills a read-only text box from the given text, turning the spans that FindLinks reports into
 * numbered anchors and opening the one that is clicked. SetNewsText empties the document and the
 * link list together, and AppendLine starts a new block only when the document already holds text;
 * both then call insert, which writes plain runs and link runs at the document's end. Each
 * anchor's href is the index of its text in links_, so LinkAt can turn an anchor back into the
 * stored text, and mousePressEvent opens it before passing the click on.
 */
#include "online/NewsBox.h"

#include "online/lines/WebLinks.h"
#include "platform/Application.h"
#include "platform/core/Shell.h"
#include "platform/core/Text1252.h"

#include <QMouseEvent>
#include <QTextCursor>
#include <exception>

namespace {

constexpr QRgb kLinkColor = 0x3399FF;

QString paragraphs(const std::string& text1252)
{
    // A CR on its own, or before an LF, ends a paragraph as an LF does.
    QString text = platform::toQString(text1252);
    // The order matters: replacing the pair first turns "a\r\nb" into "a\nb", whereas replacing
    // lone CRs first would give "a\n\nb", with an empty paragraph between.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    return text;
}

} // namespace

NewsBox::NewsBox(QWidget* parent, const QString& name, QRgb background, int pixelHeight) : QTextBrowser(parent)
{
    setObjectName(name);
    setReadOnly(true);
    // With openLinks off, a click on an anchor does not load its href. That href is only an index
    // number, and mousePressEvent opens the stored text instead.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    // Text can be selected with the mouse; no caret shows.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFont(platform::appFont(pixelHeight));
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor::fromRgb(background));
    p.setColor(QPalette::Window, QColor::fromRgb(background));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Link, QColor::fromRgb(kLinkColor));
    setPalette(p);
}

void NewsBox::SetNewsText(const std::string& text1252)
{
    clear();
    // links_ is cleared together with the document, so that anchor numbers start again at 0 and
    // match the links of the new text.
    links_.clear();
    QTextCursor cursor(document());
    cursor.setCharFormat(QTextCharFormat());
    insert(text1252, false);
}

void NewsBox::AppendLine(const std::string& text1252, bool bold)
{
    // A new block is added only when the document is not empty. The first line therefore lands in
    // the document's initial block, and no blank line leads the text.
    if (!document()->isEmpty()) {
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
    }
    insert(text1252, bold);
}

void NewsBox::insert(const std::string& text1252, bool bold)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat plain;
    plain.setForeground(Qt::white);
    plain.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    std::vector<LinkSpan> spans;
    // While detection is off, spans stays empty, so the loop is skipped and the whole text goes in
    // as one plain run.
    if (detectLinks_)
        spans = FindLinks(text1252);
    size_t at = 0;
    for (const LinkSpan& span : spans) {
        cursor.insertText(paragraphs(text1252.substr(at, span.start - at)), plain);
        QTextCharFormat link = plain;
        link.setAnchor(true);
        // The anchor names the link by its number; the text itself is kept here.
        link.setAnchorHref(QString::number(links_.size()));
        link.setForeground(QColor::fromRgb(kLinkColor));
        link.setFontUnderline(true);
        links_.push_back(text1252.substr(span.start, span.length));
        cursor.insertText(platform::toQString(links_.back()), link);
        at = span.start + span.length;
    }
    cursor.insertText(paragraphs(text1252.substr(at)), plain);
}

std::string NewsBox::LinkAt(const QPoint& viewportPoint) const
{
    bool ok = false;
    // Text that is not a link has an empty anchor, which fails the number parse and gives an empty
    // result. An index beyond links_ also gives an empty result.
    const size_t index = anchorAt(viewportPoint).toULongLong(&ok);
    if (!ok || index >= links_.size())
        return {};
    return links_[index];
}

void NewsBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const std::string link = LinkAt(event->position().toPoint());
        if (!link.empty()) {
            try {
                platform::shell().openAddress(link);
            } catch (const std::exception&) {
                // A link that cannot be opened opens nothing.
            }
        }
    }
    // The click goes on to the box as an ordinary click.
    QTextBrowser::mousePressEvent(event);
}

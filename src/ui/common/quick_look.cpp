/*
 * Builds a preview for one file and shows a list of files in a single window. loadPreview picks a
 * reader by MIME type (PDF, video, image, plain text). It falls back to an icon with the file's
 * facts when no reader applies or the image comes back null. QuickLook keeps the paths that exist,
 * the index on show and the current PreviewContent, and switches its stacked pages to a picture,
 * text or icon page for each file. shared makes the window on first use and schedules its deletion
 * when the application is about to quit.
 */
#include "quick_look.h"

#include "metadata/media_bridge.h"
#include "platform/lang.h"

#include <QApplication>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// At most 64 KiB of a text file is read. A UTF-8 sequence cut off at that edge decodes as a
// replacement character.
constexpr qint64 kTextPreviewBytes = 64 * 1024;

QImage readImage(const QString& path, const QSize& maxSize)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The image is decoded smaller only when the header gives a size larger than the box. For
    // example, 4000×3000 in 1400×1000 is read at 1333×1000; smaller images, and images whose size
    // is unknown, are read at their own size.
    if (size.isValid() && (size.width() > maxSize.width() || size.height() > maxSize.height()))
        reader.setScaledSize(size.scaled(maxSize, Qt::KeepAspectRatio));
    return reader.read();
}

// The page is rendered on nothing: it is laid on white paper, or its text would vanish into a
// dark window.
QImage renderPdfFirstPage(const QString& path, const QSize& maxSize)
{
    QImage page;
    MediaPreview::firstPdfPage(path, maxSize, page);
    if (page.isNull())
        return page;
    // Format_RGB32 has no alpha, so any transparent part of the page ends up white.
    QImage paper(page.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter(&paper).drawImage(0, 0, page);
    return paper;
}

QString readTextStart(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(kTextPreviewBytes));
}

QString factsOf(const QFileInfo& info, const QString& mimeComment)
{
    const QLocale locale = Lang::locale();
    QStringList lines{info.fileName(), mimeComment};
    // Only regular files show a size; a folder shows its name, kind and date.
    if (info.isFile())
        lines << locale.formattedDataSize(info.size());
    lines << L("Modified: ", "修改时间：") + locale.toString(info.lastModified(), QLocale::ShortFormat);
    return lines.join('\n');
}
}  // namespace

PreviewContent loadPreview(const QString& path, const QSize& maxSize)
{
    PreviewContent c;
    const QFileInfo info(path);
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    if (info.isFile()) {
        if (mime.name() == "application/pdf") {
            c.image = renderPdfFirstPage(path, maxSize);
            c.kind = PreviewContent::Kind::Pdf;
        } else if (mime.name().startsWith("video/")) {
            MediaPreview::firstVideoFrame(path, maxSize, c.image);
            c.kind = PreviewContent::Kind::Video;
        } else if (mime.name().startsWith("image/")) {
            c.image = readImage(path, maxSize);
            c.kind = PreviewContent::Kind::Image;
        } else if (mime.inherits("text/plain")) {
            c.text = readTextStart(path);
            c.kind = PreviewContent::Kind::Text;
            // Text returns even if the file could not be opened or is empty, so such a file shows
            // an empty text page rather than the icon form.
            return c;
        }
        // A reader that yields a null image, or a file of a type not handled above, drops through
        // to the icon form.
        if (!c.image.isNull())
            return c;
    }
    // Reset first so no half-filled image or kind from a failed reader carries over into the icon
    // form.
    c = {};
    c.kind = PreviewContent::Kind::Icon;
    c.facts = factsOf(info, mime.comment());
    return c;
}

QuickLook& QuickLook::shared()
{
    // A QPointer, so once the quit-time deleteLater has run, the next call builds a new window
    // instead of returning a dangling one.
    static QPointer<QuickLook> instance;
    if (!instance) {
        instance = new QuickLook;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, instance.data(), &QObject::deleteLater);
    }
    return *instance;
}

QuickLook::QuickLook() : QWidget(nullptr, Qt::Window)
{
    // Closing this window never ends the application, even when it is the last window open.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(720, 560);
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pages = new QStackedWidget(this);
    m_picture = new QLabel(m_pages);
    m_picture->setAlignment(Qt::AlignCenter);
    m_text = new QPlainTextEdit(m_pages);
    m_text->setReadOnly(true);
    m_text->setFocusPolicy(Qt::NoFocus);  // arrow keys belong to the window, not the text
    auto* iconPage = new QWidget(m_pages);
    auto* iconLayout = new QVBoxLayout(iconPage);
    m_iconLabel = new QLabel(iconPage);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    m_facts = new QLabel(iconPage);
    m_facts->setAlignment(Qt::AlignCenter);
    iconLayout->addStretch();
    iconLayout->addWidget(m_iconLabel);
    iconLayout->addWidget(m_facts);
    iconLayout->addStretch();
    m_pages->addWidget(m_picture);
    m_pages->addWidget(m_text);
    // The page order is picture 0, text 1, icon 2; showItem and resizeEvent rely on these indices.
    m_pages->addWidget(iconPage);
    layout->addWidget(m_title);
    layout->addWidget(m_pages, 1);
    setFocusPolicy(Qt::StrongFocus);
}

void QuickLook::show(const QStringList& paths)
{
    QStringList existing;
    for (const QString& p : paths)
        if (QFileInfo::exists(p))
            existing << p;
    m_urls = existing;
    // When no path exists, nothing is shown, but m_urls has still been replaced by the empty list.
    if (m_urls.isEmpty())
        return;
    showItem(0);
    QWidget::show();
    raise();
    activateWindow();
    setFocus();
}

void QuickLook::showItem(int index)
{
    m_current = index;
    const QString path = m_urls.value(index);
    // Every preview is read at no more than 1400×1000, whatever the window's size; fitPicture then
    // scales it to the room the window has.
    m_content = loadPreview(path, QSize(1400, 1000));
    setWindowTitle(QFileInfo(path).fileName());
    // For example, the third of five files reads "name  (3 / 5)".
    m_title->setText(L(QStringLiteral("%1  (%2 / %3)"), QStringLiteral("%1（%2 / %3）"))
                         .arg(QFileInfo(path).fileName())
                         .arg(index + 1)
                         .arg(m_urls.size()));
    switch (m_content.kind) {
    case PreviewContent::Kind::Text:
        m_text->setPlainText(m_content.text);
        m_pages->setCurrentIndex(1);
        break;
    case PreviewContent::Kind::Icon:
        m_iconLabel->setPixmap(QFileIconProvider().icon(QFileInfo(path)).pixmap(96, 96));
        m_facts->setText(m_content.facts);
        m_pages->setCurrentIndex(2);
        break;
    // Image, Pdf and Video all use the picture page.
    default:
        fitPicture();
        m_pages->setCurrentIndex(0);
        break;
    }
}

// A small clip or page is drawn as large as the window allows, as a large one is shrunk to it.
void QuickLook::fitPicture()
{
    if (m_content.image.isNull())
        return;
    // Before the first layout, the page area can have an empty size, so 680×480 is used instead.
    const QSize room = m_pages->size().isEmpty() ? QSize(680, 480) : m_pages->size();
    m_picture->setPixmap(
        QPixmap::fromImage(m_content.image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

QSize QuickLook::pictureSize() const
{
    return m_picture->pixmap().size();
}

void QuickLook::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the picture page depends on the window's size; the text and icon pages lay themselves
    // out.
    if (m_pages->currentIndex() == 0)
        fitPicture();
}

void QuickLook::keyPressEvent(QKeyEvent* event)
{
    const int count = int(m_urls.size());
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Clamped rather than wrapping: Left on the first file reloads the first file, and Right
        // on the last reloads the last.
        if (count > 0)
            showItem(qMax(0, m_current - 1));
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (count > 0)
            showItem(qMin(count - 1, m_current + 1));
        break;
    case Qt::Key_Space:
    case Qt::Key_Escape: close(); break;
    // Any other key goes to QWidget and is not accepted here.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// The printing of the top-twenty window. It needs Qt's print support, which
// nothing else in the game does, so it is built as a library of its own
// (libkwintop-print.so, beside the program) that the window loads at the
// first print: print support then costs the start-up nothing.
#include "frmHighScores.h"

#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace kwintop {

namespace {

// Qt's PDF writer does not report a failed write: on a full disk painting
// ends "successfully" with a cut or empty file. A whole PDF ends with its
// cross-reference table's offset and the end mark, and that offset points at
// the table, which no cut or gapped file gets right.
bool isWholePdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF-") || !bytes.trimmed().endsWith("%%EOF"))
        return false;
    const qsizetype mark = bytes.lastIndexOf("startxref");
    if (mark < 0)
        return false;
    const qsizetype end = bytes.indexOf("%%EOF", mark);
    bool ok = false;
    const qlonglong table = bytes.mid(mark + 9, end - mark - 9).trimmed().toLongLong(&ok);
    return ok && table >= 0 && table < mark && bytes.mid(table, 4) == "xref";
}

} // namespace

bool frmHighScores::printTo(QPrinter& printer)
{
    // The printed copy is the window as it looks, less the three buttons.
    const std::array<QPushButton*, 3> buttons{m_print, m_ok, m_reset};
    for (QPushButton* b : buttons)
        b->hide();
    const QPixmap image = grab();
    for (QPushButton* b : buttons)
        b->show();
    m_ok->setFocus(Qt::OtherFocusReason);

    bool printed = false;
    QPainter painter;
    if (!image.isNull() && painter.begin(&printer)) {
        // At the window's own size on paper (the design is 96 to the inch),
        // made smaller only when the page is smaller.
        const QRect page = painter.viewport();
        const QSizeF natural = image.deviceIndependentSize() * (printer.resolution() / 96.0);
        QSizeF size = natural;
        if (size.width() > page.width() || size.height() > page.height())
            size = natural.scaled(QSizeF(page.size()), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRectF(QPointF(page.topLeft()), size), image, QRectF(image.rect()));
        printed = painter.end();
    }
    printed = printed && printer.printerState() != QPrinter::Error
        && (printer.outputFormat() != QPrinter::PdfFormat || isWholePdf(printer.outputFileName()));
    if (!printed)
        QMessageBox::warning(this, QStringLiteral("Print"), QString::fromLatin1(PrintFailedText));
    return printed;
}

} // namespace kwintop

// What the print button runs: the platform's print dialog, without the
// choice of printing a selection, then the window on the chosen printer.
extern "C" Q_DECL_EXPORT void kwintop_print_high_scores(kwintop::frmHighScores& window)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, &window);
    dialog.setObjectName(QStringLiteral("dlgComm"));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() == QDialog::Accepted)
        window.printTo(printer);
}

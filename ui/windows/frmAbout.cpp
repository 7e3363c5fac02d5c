/*
 * Builds the about window: icon and text side by side in a scrolling body, with the OK button
 * beneath. The constructor does the whole work and takes its words from the static text(), which
 * fills the version into fixed HTML. Nothing here deletes the window on closing, so it can be
 * shown again as it is.
 */
#include "frmAbout.h"

#include "CompanionLook.h"
#include "KwintopVersion.h"
#include "Pictures.h"
#include "ScreenFit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kwintop {

frmAbout::frmAbout(QWidget* board)
    : QDialog(board)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Kwintop"));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("imgIcon"));
    icon->setPixmap(Pictures::programIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* about = new QLabel(this);
    about->setObjectName(QStringLiteral("lblAbout"));
    about->setTextFormat(Qt::RichText);
    about->setText(text());
    about->setWordWrap(true);
    about->setFixedWidth(440);
    about->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    // accept() hides the window and emits finished(), on which BoardMenu gives the keyboard back
    // to the board.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* body = new QWidget(this);
    auto* top = new QHBoxLayout(body);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addWidget(about);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    // OK goes into the outer layout, not the body, so it keeps its place however long the text is.
    layout->addWidget(companion::scrolling(body));
    layout->addWidget(ok, 0, Qt::AlignRight);

    companion::dress(*this);
    ok->setFocus(Qt::OtherFocusReason);
}

QString frmAbout::text()
{
    // Each arg() fills the lowest numbered marker left, so the order of the three calls matters:
    // 2, 0 and 5 read as version 2.0.5. A percent sign followed by a digit elsewhere in the text
    // would be taken for a marker too.
    return QStringLiteral(R"(
<h2>Kwintop</h2>
<p>Kwintop by Orlen, version %1.%2.%3<br>A dice game for one player.</p>
<p>Copyright &copy; 2026 Kwintop developers</p>
<p>Kwintop is free software: you can share and change it under the terms of
the GNU General Public License, version 3 or (at your option) any later version
(GPL-3.0-or-later). It comes with no warranty.</p>
<p>The pictures of the dice, the game's icon and its sounds are Kwintop's own:
they are drawn and made by the game's own sources and come under the same
licence.</p>
<p>The texts are shown in these fonts:</p>
<ul>
<li>Liberation Serif and Liberation Sans: SIL Open Font License 1.1</li>
<li>Comfortaa: SIL Open Font License 1.1</li>
<li>Dancing Script: SIL Open Font License 1.1</li>
<li>DejaVu Sans, where a face is missing: the Bitstream Vera licence (DejaVu's
own changes are in the public domain)</li>
</ul>
)")
        .arg(version::major)
        .arg(version::minor)
        .arg(version::revision);
}

} // namespace kwintop

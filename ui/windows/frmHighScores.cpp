/*
 * Builds and runs a fixed-size dialog of twenty score rows, laid out from tables of positions in
 * the design's own units, which the design:: helpers turn into pixels. The constructor calls
 * build() once to create the labels and buttons, with the cells still blank; showEvent() then
 * calls load(), which copies the score file into the cells and picks the row to highlight. Both
 * the file and the game state are held by reference and must outlive the window. A click on the
 * form or on a label, the return button and a successful reset all end in close(), and what
 * changed on disk appears at the next showing.
 */
#include "frmHighScores.h"

#include "BoardLabel.h"
#include "Design.h"
#include "HighScoreFile.h"
#include "ModKwintop.h"
#include "OwnLibrary.h"
#include "Pictures.h"
#include "Rules.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace kwintop {

namespace {

constexpr int ClientWidth = 8115;
constexpr int ClientHeight = 7575;

// The window's colours by their part in it.
constexpr VbColor FormBack = colors::Pink;
constexpr VbColor CellBack = colors::PaleYellow;
constexpr VbColor CellText = colors::DarkNavy; // before the file has set a colour
constexpr VbColor ThreeRolls = colors::Blue;
constexpr VbColor OtherRolls = colors::DarkRed;
constexpr VbColor HighlightBack = colors::BrightBlue;
constexpr VbColor HighlightText = colors::Yellow;
constexpr VbColor ButtonBack = colors::Salmon;
using colors::Maroon;
using colors::Navy;
using colors::Purple;

// The step equals the cell height, so rows touch without a gap. Row 19, the last, runs from 525 +
// 285 * 19 = 5940 to 6225, just above the note at 6300; a change to either number has to leave
// that room.
constexpr int RowStep = 285;
constexpr int CellTop = 525;
constexpr int CellHeight = 285;

// The five cells of a row, left to right.
struct CellDesign {
    const char* name;
    int left, width;
    Qt::Alignment alignment;
    const char* face;
    double points;
};
// The cells abut: 495 + 645 = 1140, where the time starts, then 1900 and 6220, with 5 units
// between the rolls and the date. Widening one column means moving those to its right.
constexpr CellDesign ScoreCell{"lblScore", 495, 645, Qt::AlignHCenter, "Arial", 11.25};
constexpr CellDesign TimeCell{"lblTime", 1140, 760, Qt::AlignHCenter, "Arial", 9.75};
constexpr CellDesign NameCell{"lblName", 1900, 4320, Qt::AlignLeft, "Times New Roman", 11.25};
constexpr CellDesign RollCell{"lblRoll", 6220, 405, Qt::AlignHCenter, "Arial", 11.25};
constexpr CellDesign DateCell{"lblDate", 6630, 1200, Qt::AlignHCenter, "Arial", 11.25};

struct HeadDesign {
    const char* name;
    const char* caption;
    int left, width;
    Qt::Alignment alignment;
};
constexpr HeadDesign Heads[] = {
    {"Label1", "Score", 577, 480, Qt::AlignRight},
    {"Label3", "Time", 1310, 420, Qt::AlignRight},
    {"Label2", "Name", 3828, 465, Qt::AlignRight},
    {"Label5", "Rolls", 6200, 435, Qt::AlignLeft},
    {"Label4", "Date", 7043, 375, Qt::AlignLeft},
};

struct LineDesign {
    int x1, y1, x2, y2;
};
constexpr LineDesign Lines[] = {
    {0, 6660, 8100, 6660}, // Line1, above the buttons
    {0, 10, 8100, 10},     // borderT
    {8100, 0, 8100, 7560}, // borderR
    {0, 0, 0, 7540},       // borderL
    {0, 7540, 8100, 7540}, // borderB
};
// In the painter's own units, unlike the end points in Lines, which are converted from design
// units.
constexpr int LineWidth = 5;

QColor color(VbColor value)
{
    return design::color(value);
}

// arrayName("lblScore", 3) gives "lblScore(3)", so the index is part of the object name and counts
// from 0.
QString arrayName(const char* base, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(index);
}

} // namespace

frmHighScores::frmHighScores(const ModKwintop& mod, const HighScoreFile& file, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_mod(mod)
    , m_file(file)
{
    setObjectName(QStringLiteral("frmHighScores"));
    setWindowTitle(QString());
    setWindowIcon(Pictures::programIcon());
    setFixedSize(design::px(ClientWidth), design::px(ClientHeight));
    setFont(design::font("MS Sans Serif", 8.25));
    design::useFixedPalette(*this, FormBack);
    build();
}

void frmHighScores::build()
{
    // The labels have the window as parent, so Qt deletes them with it and the arrays of pointers
    // own nothing.
    auto label = [this](const QString& name, VbColor back, VbColor text) {
        auto* l = new BoardLabel(this);
        l->setObjectName(name);
        l->setColors(color(back), color(text));
        // Every label closes the window, as a click on the background does.
        connect(l, &BoardLabel::clicked, this, &QWidget::close);
        return l;
    };

    for (const HeadDesign& h : Heads) {
        BoardLabel* head = label(QString::fromLatin1(h.name), FormBack, Navy);
        head->setFont(design::font("Times New Roman", 9.75, true));
        head->setAlignment(h.alignment | Qt::AlignTop);
        head->setGeometry(design::rect(h.left, 240, h.width, 225));
        head->setCaption(QString::fromLatin1(h.caption));
    }

    // Row 0 sits at CellTop. The colours given here are the ones load() returns to before it fills
    // the cells.
    auto cell = [&](const CellDesign& d, int row) {
        BoardLabel* c = label(arrayName(d.name, row), CellBack, CellText);
        c->setFont(design::font(d.face, d.points));
        c->setAlignment(d.alignment | Qt::AlignTop);
        c->setBorder(true);
        c->setGeometry(design::rect(d.left, CellTop + RowStep * row, d.width, CellHeight));
        return c;
    };
    for (int row = 0; row < Rows; ++row) {
        BoardLabel* rank = label(arrayName("lblRank", row), FormBack, Purple);
        rank->setFont(design::font("Times New Roman", 9.75, true));
        rank->setAlignment(Qt::AlignRight | Qt::AlignTop);
        rank->setToolTip(QStringLiteral(" Rank "));
        // Row 9 shows rank 10, the first with two digits. Both layouts end at the same right edge,
        // 165 + 210 = 270 + 105 = 375, so the numbers line up.
        const bool twoDigits = row >= 9;
        rank->setGeometry(design::rect(twoDigits ? 165 : 270, 555 + RowStep * row, twoDigits ? 210 : 105, 225));
        rank->setCaption(QString::number(row + 1));
        m_rank[row] = rank;

        m_score[row] = cell(ScoreCell, row);
        m_time[row] = cell(TimeCell, row);
        m_name[row] = cell(NameCell, row);
        m_roll[row] = cell(RollCell, row);
        m_date[row] = cell(DateCell, row);
    }

    BoardLabel* msg = label(QStringLiteral("lblMsg"), FormBack, Navy);
    msg->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    msg->setGeometry(design::rect(1710, 6300, 4695, 195));
    msg->setCaption(QStringLiteral("Normal mode in blue, 5 roll mode in red, Unlimited mode not shown"));
    // The stand-in for the design's narrow bitmap face runs wider than the
    // label; let the note grow evenly on both sides rather than lose its ends.
    const int overflow = msg->sizeHint().width() - msg->width();
    // The halves are rounded so that the label gains at least what is missing: 7 pixels over moves
    // the edges by 4 and 4, 6 pixels over by 3 and 4.
    if (overflow > 0)
        msg->setGeometry(msg->geometry().adjusted(-(overflow + 1) / 2, 0, overflow / 2 + 1, 0));

    auto button = [this](const char* name, const char* caption, const char* tooltip, QRect place) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(tooltip));
        b->setGeometry(place);
        QPalette p = b->palette();
        p.setColor(QPalette::Button, color(ButtonBack));
        b->setPalette(p);
        return b;
    };
    m_reset = button("cmdReset", "Reset", " Reset High Scores ", design::rect(562, 6885, 600, 400));
    m_ok = button("cmdOK", "&Return to Program", " Also click anywhere on form to return ",
                  design::rect(1557, 6840, 5000, 495));
    m_ok->setFont(design::font("MS Sans Serif", 12));
    // Enter returns to the program unless another button has the focus.
    m_ok->setDefault(true);
    m_print = button("cmdPrint", "&Print", " Print copy of this form ", design::rect(6952, 6885, 600, 400));

    connect(m_ok, &QPushButton::clicked, this, &QWidget::close);
    connect(m_reset, &QPushButton::clicked, this, &frmHighScores::resetClicked);
    connect(m_print, &QPushButton::clicked, this, &frmHighScores::printClicked);
}

void frmHighScores::load()
{
    // The ranks are left out on purpose: they are fixed captions and take neither the row colour
    // nor the highlight.
    const std::array<std::array<BoardLabel*, Rows>*, 5> cells{&m_score, &m_time, &m_name, &m_roll, &m_date};
    // Back to the design look first: the window may be shown again after a
    // reset, and the highlight moves with the total.
    for (auto* column : cells) {
        for (BoardLabel* c : *column) {
            c->setColors(color(CellBack), color(CellText));
            QFont f = c->font();
            f.setBold(false);
            c->setFont(f);
        }
    }
    // Cleared before the early returns below, so that highlightedRow() cannot report a row from an
    // earlier showing.
    m_highlighted = -1;

    // Without a file the captions are emptied explicitly, because the labels may still hold the
    // list of the last showing.
    if (!m_file.exists()) {
        for (auto* column : cells)
            for (BoardLabel* c : *column)
                c->setCaption(QString());
        return;
    }

    const HighScoreList list = m_file.read();
    for (int row = 0; row < Rows; ++row) {
        const HighScoreRecord& r = list[row];
        // A score of 0 marks an unused row. Its score and rolls stay blank instead of showing 0,
        // while name, date and time are shown as the record holds them.
        const bool filled = r.Score != 0;
        m_score[row]->setCaption(filled ? QString::number(r.Score) : QString());
        m_roll[row]->setCaption(filled ? QString::number(r.Rolls) : QString());
        // The leading space keeps the left-aligned name off the cell's border.
        m_name[row]->setCaption(QLatin1Char(' ') + r.Name);
        m_date[row]->setCaption(r.Date);
        m_time[row]->setCaption(r.Time);
        // The record's rolls per turn choose the colour: the three-roll count gives blue, any
        // other value dark red. Only the text colour changes here; the background stays as reset
        // above.
        const QColor text = color(r.Rolls == rollsPerTurn(RollMode::Three) ? ThreeRolls : OtherRolls);
        for (auto* column : cells)
            (*column)[row]->setTextColor(text);
    }

    // A total of 0 would otherwise match the first unused row, whose score is also 0.
    if (m_mod.TotalScore < 1)
        return;
    for (int row = 0; row < Rows; ++row) {
        // The match is by score alone and stops at the first hit: with 250 in rows 4 and 5, row 4
        // is highlighted.
        if (list[row].Score != m_mod.TotalScore)
            continue;
        for (auto* column : cells) {
            BoardLabel* c = (*column)[row];
            c->setColors(color(HighlightBack), color(HighlightText));
            QFont f = c->font();
            f.setBold(true);
            c->setFont(f);
        }
        m_highlighted = row;
        break;
    }
}

// The rows are filled before the base class handles the event, and the focus goes to the return
// button at each showing, wherever it was left before.
void frmHighScores::showEvent(QShowEvent* e)
{
    design::centreOnScreen(*this);
    load();
    QDialog::showEvent(e);
    m_ok->setFocus(Qt::OtherFocusReason);
}

// The lines belong to the form's own painting, so the image that printTo() grabs has them too.
void frmHighScores::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    p.setPen(QPen(color(Maroon), LineWidth, Qt::SolidLine, Qt::FlatCap));
    for (const LineDesign& line : Lines)
        p.drawLine(design::point(line.x1, line.y1), design::point(line.x2, line.y2));
}

void frmHighScores::mousePressEvent(QMouseEvent* e)
{
    m_leftPressed = e->button() == Qt::LeftButton;
    e->accept();
}

void frmHighScores::mouseReleaseEvent(QMouseEvent* e)
{
    // A click needs the left button both pressed and released on the form. Pressing, dragging off
    // the window and letting go does not close it.
    const bool click = m_leftPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    // Cleared before close(), so that a later showing does not start with a press half done.
    m_leftPressed = false;
    e->accept();
    if (click)
        close();
}

void frmHighScores::printClicked()
{
    // The print dialog and the printing come with Qt's print support, in a
    // library of their own beside the program (frmHighScoresPrint.cpp): it
    // loads with the first print instead of with every start.
    const auto print = ownLibraryFunction<void(frmHighScores&)>("libkwintop-print.so", "kwintop_print_high_scores");
    if (print)
        print(*this);
    else
        QMessageBox::warning(this, QStringLiteral("Print"), QString::fromLatin1(PrintFailedText));
    // Needed here as well as in printTo(), which does not run when the print dialog is cancelled
    // or the library fails to load.
    m_ok->setFocus(Qt::OtherFocusReason);
}

void frmHighScores::resetClicked()
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Reset High Scores"), QStringLiteral("Reset High Scores? "),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::Yes);
    // Any answer but Yes, Escape included, leaves the list as it is.
    if (box.exec() != QMessageBox::Yes)
        return;
    QString keptAs;
    if (!m_file.reset(&keptAs)) {
        // The list on disk is unchanged, and the window still shows it.
        QMessageBox::warning(this, QStringLiteral("Reset High Scores"), QString::fromLatin1(ResetFailedText));
        return;
    }
    // A name comes back when a damaged list was put aside. The note is stored because this window
    // is about to close, and the caller reads it through statusNote() afterwards.
    if (!keptAs.isEmpty())
        m_statusNote = HighScoreFile::damagedNote(keptAs);
    // The cells are not refreshed here; the next showEvent() reads the new list.
    close();
}

} // namespace kwintop

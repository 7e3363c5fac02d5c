/*
 * Shows advice for the current turn, or a review once the game is over, in a small window beside
 * the board that leaves the keyboard to the board. request() calls fill(), which picks the text
 * and hands it to present() to be sized, placed and shown. A false result from fill() means the
 * strategy table is still being worked out, and a timer then repeats the call until it returns
 * true. The chances of entering the top twenty can arrive later still: topTwentyLines() asks for
 * them and chancesAnswered() adds them, provided the answer still fits the question and the
 * position.
 */
#include "frmHint.h"

#include "DiceInView.h"
#include "Design.h"
#include "Game.h"
#include "GameReview.h"
#include "HintChances.h"
#include "ModKwintop.h"
#include "ScreenFit.h"
#include "StrategyLibrary.h"
#include "TurnAdvisor.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kwintop {

namespace {

using namespace colors;

// The width is fixed and the height follows from how the text wraps in it; see present().
constexpr int WindowWidth = 330; // pixels
constexpr int Gap = 8;           // between the board and this window

const char* const HintNote = "A game with a hint is not entered in the top twenty.";
const char* const WorkingOut = "Working out the chances of entering the top twenty...";

// Two decimals, rounded: 201.456 becomes "201.46".
QString score(double value)
{
    return QString::number(value, 'f', 2);
}

QString points(int n)
{
    return n == 1 ? QStringLiteral("1 point") : QStringLiteral("%1 points").arg(n);
}

// "2 5 5 (dice 1, 2 and 4)": the values held, smallest first, then which
// dice they are.
QString heldDice(const Choice& c, const std::array<int, DiceCount>& dice)
{
    std::vector<int> values;
    QStringList positions;
    for (int i = 0; i < DiceCount; ++i) {
        if (c.hold[i]) {
            values.push_back(dice[i]);
            positions << QString::number(i + 1);
        }
    }
    // Only the values are sorted; the positions keep the order of the dice. The two lists
    // therefore do not correspond item by item: with dice 5 2 1 5 3 and the first, second and
    // fourth held, the result is "2 5 5 (dice 1, 2 and 4)".
    std::sort(values.begin(), values.end());
    QStringList named;
    for (int v : values)
        named << QString::number(v);
    QString which = positions.size() == 1 ? QStringLiteral("die ") : QStringLiteral("dice ");
    // The last position is taken off so that commas join just the others: two dice give "1 and 3",
    // three give "1, 2 and 4".
    if (positions.size() > 1) {
        const QString last = positions.takeLast();
        which += positions.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    } else {
        // value(0) yields an empty string for an empty list, but words() deals with the case of no
        // held dice before it gets here.
        which += positions.value(0);
    }
    return named.join(' ') + QStringLiteral(" (") + which + ')';
}

int heldCount(const Choice& c)
{
    int n = 0;
    for (bool h : c.hold)
        n += h;
    return n;
}

// A choice in words, as advice ("Hold 5 5 (dice 1 and 3) and roll") or as
// done ("held 5 5 (dice 1 and 3) and rolled").
enum class Voice { Advice, Done };

// The kind is tested first, so the hold marks are not looked at when a box is filled. For a roll,
// none held and all five held have wordings of their own, and heldDice() is left with one to four
// dice.
QString words(const Choice& c, const std::array<int, DiceCount>& dice, Voice voice)
{
    const bool advice = voice == Voice::Advice;
    if (c.kind == Choice::Kind::Fill)
        return QStringLiteral("%1 %2 with %3")
            .arg(advice ? QStringLiteral("Fill") : QStringLiteral("filled"), QLatin1String(BoxRules[c.box].caption),
                 points(c.points));
    if (heldCount(c) == 0)
        return advice ? QStringLiteral("Roll all five dice") : QStringLiteral("rolled all five dice");
    const QString held = heldCount(c) == DiceCount ? QStringLiteral("all five dice") : heldDice(c, dice);
    return advice ? QStringLiteral("Hold %1 and roll").arg(held) : QStringLiteral("held %1 and rolled").arg(held);
}

// Lets an advice sentence continue another one: "Fill ..." becomes "best was to fill ..." in the
// review.
QString lowerFirst(QString s)
{
    if (!s.isEmpty())
        s[0] = s[0].toLower();
    return s;
}

} // namespace

frmHint::frmHint(Game& game, const ModKwintop& mod, StrategyLibrary& strategy, QWidget* board)
    : QWidget(board, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                         | Qt::WindowDoesNotAcceptFocus)
    , m_game(game)
    , m_mod(mod)
    , m_strategy(strategy)
    , m_board(board)
{
    setObjectName(QStringLiteral("frmHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(WindowWidth);

    design::useFixedPalette(*this, Peach, Navy);

    // The words scroll where the screen is too small for them.
    m_content = new QWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(companion::scrolling(m_content));
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    auto label = [this, layout](const char* name, const QFont& font) {
        // The labels start as children of the window; adding them to the layout moves them into
        // m_content, so they scroll with it.
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setFont(font);
        l->setWordWrap(true);
        // Plain text keeps the line breaks that the bodies are joined with, and shows any markup
        // characters as they are.
        l->setTextFormat(Qt::PlainText);
        layout->addWidget(l);
        return l;
    };
    m_title = label("lblHintTitle", design::font("Arial Rounded MT Bold", 11.25));
    m_body = label("lblHintBody", design::font("MS Sans Serif", 9.75));
    m_note = label("lblHintNote", design::font("MS Sans Serif", 8.25, false, true));
    QPalette notePalette = m_note->palette();
    notePalette.setColor(QPalette::WindowText, design::color(Maroon, notePalette));
    m_note->setPalette(notePalette);

    // The board keeps the keyboard, so Esc reaches the board; it puts this
    // window away from there.
    board->installEventFilter(this);

    m_chances = new HintChances(this);
    connect(m_chances, &HintChances::answered, this, &frmHint::chancesAnswered);

    m_wait = new QTimer(this);
    m_wait->setInterval(WaitMs);
    // The timer repeats until a call of fill() has nothing left to wait for.
    connect(m_wait, &QTimer::timeout, this, [this] {
        if (fill())
            m_wait->stop();
    });
}

frmHint::~frmHint() = default;

// Can be called again at any time: a new request replaces the text and either ends the waiting or
// starts its interval afresh.
void frmHint::request()
{
    if (fill())
        m_wait->stop();
    else
        m_wait->start();
}

void frmHint::dismiss()
{
    m_asked = 0; // whatever is under way no longer fits
    // A tick left running would call fill(), and present() would bring the window back.
    m_wait->stop();
    hide();
}

// True means that there is nothing more to wait for, even if the text is only a refusal; false
// means try again later.
bool frmHint::fill()
{
    // 0 stands for no question waiting, so a late answer to an earlier request cannot overwrite
    // the text chosen now.
    m_asked = 0;
    const GameState& state = m_game.state();
    if (state.GameOverFlag)
        return fillReview();
    // Strategy tables are asked for with 3 or 5 rolls per turn; any other allowance is treated as
    // unlimited.
    if (state.RollsAllowed != 3 && state.RollsAllowed != 5) {
        present(QStringLiteral("Hint"), QStringLiteral("No advice with unlimited rolls per turn."), QString());
        return true;
    }
    return fillAdvice(state.RollsAllowed);
}

bool frmHint::fillAdvice(int rollsPerTurn)
{
    // No table can mean still in progress or failed. failed() tells them apart: a failure returns
    // true to stop the timer, work in progress returns false to keep it going.
    const StrategyTable* table = m_strategy.table(rollsPerTurn);
    if (!table) {
        if (m_strategy.failed(rollsPerTurn)) {
            present(QStringLiteral("Hint"), QStringLiteral("The best play could not be worked out, so there is no hint."),
                 QString());
            return true;
        }
        present(QStringLiteral("Hint"),
             QStringLiteral("Working out the best play for %1 rolls per turn. Play on meanwhile: the hint "
                            "shows here when it is ready.")
                 .arg(rollsPerTurn),
             QLatin1String(HintNote));
        return false;
    }

    const TurnPosition position = TurnPosition::of(m_game.state(), m_mod.TotalScore);
    const std::vector<Choice> choices = TurnAdvisor(*table).choices(position);
    // With nothing to choose the window is left as it is, and true ends the waiting.
    if (choices.empty())
        return true;

    // With 3 rolls per turn the figure is kept within 0 to 2, since advice follows a roll already
    // made.
    const int left = std::clamp(position.rollsLeft, 0, rollsPerTurn - 1);
    QStringList lines;
    lines << (left == 0   ? QStringLiteral("No roll left: choose a box.")
                  : left == 1 ? QStringLiteral("1 roll left.")
                              : QStringLiteral("%1 rolls left.").arg(left));
    const Advice advice = Advice::of(choices, position.dice);
    lines << QString() << QStringLiteral("Best: %1.").arg(words(advice.best[0], position.dice, Voice::Advice));
    // The choices that tie with the first share its expected score, which is therefore printed
    // once, below them all.
    for (std::size_t i = 1; i < advice.best.size(); ++i)
        lines << QStringLiteral("Equally good: %1.").arg(words(advice.best[i], position.dice, Voice::Advice));
    lines << QStringLiteral("Expected final score: %1").arg(score(advice.best[0].expected));
    if (advice.nextBest) {
        lines << QString() << QStringLiteral("Next best: %1.").arg(words(*advice.nextBest, position.dice, Voice::Advice));
        lines << QStringLiteral("Expected final score: %1").arg(score(advice.nextBest->expected));
    }
    // Saved before the chances are added, so that chancesAnswered() can put the answer where the
    // "working out" line stood.
    m_advice = lines.join('\n');
    const QStringList chances = topTwentyLines(rollsPerTurn, position);
    if (!chances.isEmpty())
        lines << QString() << chances;
    present(QStringLiteral("Best play now"), lines.join('\n'), QLatin1String(HintNote));
    // Reached only when real advice has been shown; the waiting and failure texts above do not
    // mark the game as hinted.
    m_game.noteHintShown();
    return true;
}

// Returns no lines when the chances do not apply, the finished lines when the answer is already
// known, and otherwise a placeholder while the question is worked on.
QStringList frmHint::topTwentyLines(int rollsPerTurn, const TurnPosition& position)
{
    // A game that used unlimited rolls is never entered.
    if (!m_topTwenty || m_mod.UnlimitedUsed)
        return {};
    const HighScoreList list = m_topTwenty();
    // Both ends are searched for, so the order of the list does not matter. An unused row with
    // score 0 brings lowest down to 0.
    int lowest = list[0].Score, highest = list[0].Score;
    for (const HighScoreRecord& r : list) {
        lowest = std::min<int>(lowest, r.Score);
        highest = std::max<int>(highest, r.Score);
    }
    HintChances::Question question;
    question.rollsPerTurn = rollsPerTurn;
    // Not null here: fillAdvice() has already found the table for this number of rolls.
    question.table = m_strategy.table(rollsPerTurn);
    question.position = position;
    question.lowest = lowest;
    question.highest = highest;
    if (auto known = m_chances->known(question))
        return *known;
    // Late in a game the first question takes a while: the best play shows
    // at once, and the chances follow.
    m_question = question;
    // The number ties the coming answer to this request, and m_question is kept beside it to
    // compare positions when the answer arrives.
    m_asked = m_chances->ask(question);
    return {QLatin1String(WorkingOut)};
}

void frmHint::chancesAnswered(int number, const QStringList& lines)
{
    // Only the answer the window waits for, and only while the game is
    // still where it was asked: never the chances of a position left.
    if (number != m_asked || !isVisible())
        return;
    m_asked = 0;
    // Only the position is replaced by the current one, so the keys differ exactly when the game
    // has moved on in a way that matters to the question.
    HintChances::Question now = m_question;
    now.position = TurnPosition::of(m_game.state(), m_mod.TotalScore);
    if (now.key() != m_question.key() || m_game.state().GameOverFlag)
        return;
    // An empty answer leaves the advice alone, which also removes the "working out" line.
    present(QStringLiteral("Best play now"),
            lines.isEmpty() ? m_advice : m_advice + QStringLiteral("\n\n") + lines.join('\n'),
            QLatin1String(HintNote));
}

bool frmHint::fillReview()
{
    const GameReview review = GameReview::of(m_game.decisions(), [this](int rolls) { return m_strategy.table(rolls); });
    if (!review.ready) {
        // A review can need either table, so the failure of one is enough to give up; otherwise
        // the timer would go on asking for it.
        if (m_strategy.failed(3) || m_strategy.failed(5)) {
            present(QStringLiteral("Review of this game"),
                 QStringLiteral("The best play could not be worked out, so there is no review."), QString());
            return true;
        }
        present(QStringLiteral("Review of this game"),
             QStringLiteral("Working out the best play to compare your choices with. The review shows here "
                            "when it is ready."),
             QString());
        return false;
    }

    QStringList lines;
    if (review.costliest.empty()) {
        lines << QStringLiteral("Every choice was the best play: the cost is 0.");
    } else {
        lines << QStringLiteral("Your choices cost %1 points against the best play.").arg(score(review.totalCost));
        lines << QString();
        lines << (review.costliest.size() == 1 ? QStringLiteral("The costliest choice:")
                                               : QStringLiteral("The costliest choices:"));
        for (const ReviewedChoice& c : review.costliest) {
            // Reads for example "Turn 4, after roll 2: you held 5 5 (dice 1 and 3) and rolled;
            // best was to ...". The three texts go in with a single arg() call, so that nothing
            // inside one of them can be taken for a place marker.
            lines << QString() << QStringLiteral("Turn %1, after roll %2: you %3; best was to %4. Cost %5 points.")
                         .arg(c.turn)
                         .arg(c.rollNum)
                         .arg(words(c.made, c.dice, Voice::Done), lowerFirst(words(c.best, c.dice, Voice::Advice)), score(c.cost));
        }
    }
    if (review.unreviewed > 0)
        lines << QString() << QStringLiteral("Choices made with unlimited rolls are not counted.");
    present(QStringLiteral("Review of this game"), lines.join('\n'), QString());
    return true;
}

// The order matters: the texts decide the height, the height the size, and the size the place
// beside the board. When the window is already visible, the last step changes nothing and just the
// contents are new.
void frmHint::present(const QString& title, const QString& body, const QString& note)
{
    // The title bar says what the window holds, as its first line does.
    setWindowTitle(title);
    m_title->setText(title);
    m_body->setText(body);
    m_note->setText(note);
    // Hidden when empty, so that it takes no space in the height measured below.
    m_note->setVisible(!note.isEmpty());
    // Wrapped lines: the height follows from the fixed width. The player
    // cannot resize the window; each text gives it its size, as far as the
    // board's screen has room for it.
    m_content->layout()->activate();
    // heightForWidth() gives -1 when the layout has no height that depends on the width; the size
    // hint then serves instead.
    const int height = m_content->heightForWidth(WindowWidth);
    const QSize natural(WindowWidth, height > 0 ? height : m_content->sizeHint().height());
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    setFixedSize(companion::fitted(natural, companion::room(*this, *m_board), bar));
    placeBesideBoard();
    QWidget::show();
}

void frmHint::placeBesideBoard()
{
    // Beside the board, top edges level, where the screen has room; never
    // over the dice, their hold buttons or the roll button it talks about.
    const QRect board = m_board->frameGeometry();
    // Without a screen, an area of 4096 by 4096 from the board's corner stands in for it.
    const QScreen* screen = m_board->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(board.topLeft(), QSize(4096, 4096));
    QList<QRect> dice;
    // diceArea() is in the board's coordinates and is moved to screen coordinates, like the other
    // rectangles. A board without that interface leaves the list empty, and there is nothing to
    // keep clear of.
    if (const auto* b = dynamic_cast<const DiceInView*>(m_board))
        for (const QRect& r : b->diceArea())
            dice << QRect(m_board->mapToGlobal(r.topLeft()), r.size());
    // size() leaves out the title bar and borders, while move() places the outer frame, so the
    // margins are added first.
    const QSize frame = size().grownBy(companion::frameMargins(*this, *m_board));
    move(companion::placeBeside(board, dice, area, frame, Gap));
}

bool frmHint::event(QEvent* e)
{
    // The board keeps the keyboard: this window asks never to be made
    // active, and on a platform that makes it active all the same it hands
    // the keyboard straight back.
    if (e->type() == QEvent::WindowActivate)
        m_board->activateWindow();
    return QWidget::event(e);
}

bool frmHint::eventFilter(QObject* watched, QEvent* e)
{
    // Escape is taken from the board only while this window is visible, and returning true keeps
    // the board from acting on it too. With a modifier held, or with the window hidden, the key
    // goes on to the board.
    if (watched == m_board && e->type() == QEvent::KeyPress && isVisible()) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            dismiss();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Covers the case where this window receives the key itself; the event filter sees only what is
// sent to the board.
void frmHint::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        dismiss();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmHint::mousePressEvent(QMouseEvent* e)
{
    // A click anywhere puts the window away; H brings it back.
    dismiss();
    e->accept();
}

} // namespace kwintop

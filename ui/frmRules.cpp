/*
 * Builds the window with the rules of the game: a read-only browser filled once from a fixed piece
 * of HTML, with a Close button below it. The constructor does all the work, and no state changes
 * afterwards. The text describes behaviour that lives in other classes, so a change to scoring,
 * captions, keys or ratings there needs a matching change here.
 */
#include "frmRules.h"

#include "CompanionLook.h"
#include "ScreenFit.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kwintop {

// With the board as its parent, the window stays above the board and is deleted along with it,
// unless something deletes it sooner. The child widgets belong to the window in the same way,
// which is why the plain new calls below need no delete.
frmRules::frmRules(QWidget* board)
    : QDialog(board)
{
    setObjectName(QStringLiteral("frmRules"));
    setWindowTitle(QStringLiteral("How to Play"));

    auto* rules = new QTextBrowser(this);
    rules->setObjectName(QStringLiteral("txtRules"));
    // The text holds no links at present. Should one be added, a click on it would only emit a
    // signal, and the browser would not leave the rules for another page.
    rules->setOpenLinks(false);
    rules->setHtml(text());
    // A minimum and not a fixed size: the browser can grow with the layout, and text that does not
    // fit is reached by its own scroll bar.
    rules->setMinimumSize(560, 600);

    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // A push button in a dialog is auto-default unless told otherwise, and Enter would then press
    // it. Turned off, Enter does not close the window while the player is reading.
    close->setAutoDefault(false);
    // The same slot that QDialog runs for Esc, so the button and the key close the window in one
    // way.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    // The layout takes the widget that scrolling() returns, while the pointer to the browser stays
    // good for the focus call below.
    layout->addWidget(companion::scrolling(rules));
    layout->addWidget(close, 0, Qt::AlignRight);

    // Called once both widgets are in the layout, because the window's size is fixed from what has
    // been laid out. Add further widgets above this line.
    companion::dress(*this);
    // Puts the keyboard on the text and not on the button, so that the arrow and Page keys scroll
    // the rules as soon as the window opens.
    rules->setFocus(Qt::OtherFocusReason);
}

// Several numbers here repeat constants of GameOver: the 35 characters of a name are
// MaxNameLength, and the ratings from below 50 up to 300 and more follow RatingLevels. Nothing
// ties the two together at compile time, so edit both. The same goes for captions, such as Reset
// Hold and Warning, which frmNumbers sets in its layout.
QString frmRules::text()
{
    // A raw string, so the quotes of HTML attributes need no backslash, but a closing parenthesis
    // directly followed by a double quote would end it early. Line breaks in the source count as
    // plain spaces in HTML, so lines may be wrapped anywhere between words. The turn count has to
    // add up in both cases: thirteen boxes without Xtra Kwin make thirteen turns; with 50 in the
    // Kwintop box, the twelve others take twelve turns and the 0 that closes Xtra Kwin takes the
    // thirteenth.
    return QStringLiteral(R"(
<h2>How to Play Kwintop</h2>
<p>Kwintop is a game for one player with five dice and a scorecard of boxes.
A game lasts thirteen turns. In each turn you roll the dice up to three times
and then put them into one box that is still free; the box keeps the points
those dice are worth there. When every box is filled, the game is over and
the total is your score.</p>

<h3>A turn</h3>
<p>Every turn starts with a roll of all five dice, made for you; the label
beside the roll button reads <b>Roll #1</b>. Press <b>Roll</b> with any mouse
button to roll again: Roll #2, then Roll #3. After the third roll the label
reads <b>Choose Score</b>, the holds are released and only a box can be chosen.
You need not use all your rolls: a box can be filled after any roll.</p>
<p>Rolling and scoring are done with the mouse only; the keyboard cannot roll
and cannot fill a box.</p>

<h3>Holding dice</h3>
<p>Between rolls you can hold dice, and the next roll leaves them as they are.
Hold a die with its button <b>1 Hold</b> to <b>5 Hold</b> (or Alt+1 to Alt+5),
or click the die itself: on the numbers board the numeral, on the dice board
the picture. Do it again to let the die go. A held numeral turns yellow; a
held die picture gets a yellow frame. <b>Reset Hold</b> (<b>Rst Hld</b> on the
dice board, Alt+H) lets go of all five.</p>

<h3>Filling a box</h3>
<p>Press a box button with the left mouse button to put the dice there. The
box closes, its points show beside it and go into the total, and the next
turn begins.</p>
<table border="1" cellspacing="0" cellpadding="3">
<tr><th align="left">Box</th><th align="left">Scores</th></tr>
<tr><td>Ones, Twos, Threes, Fours, Fives, Sixes</td>
<td>the dice showing that number, added up (three 4s give 12)</td></tr>
<tr><td>3 of Kind</td><td>all five dice added up, when at least three show the same number; else 0</td></tr>
<tr><td>4 of Kind</td><td>all five dice added up, when at least four show the same number; else 0</td></tr>
<tr><td>Full House</td><td>25 for three of one number and two of another (five alike count too); else 0</td></tr>
<tr><td>Sml Straight</td><td>30 for four numbers in a row: 1-2-3-4, 2-3-4-5 or 3-4-5-6; else 0</td></tr>
<tr><td>Lge Straight</td><td>40 for five numbers in a row: 1-2-3-4-5 or 2-3-4-5-6; else 0</td></tr>
<tr><td>Kwintop</td><td>50 for five dice alike; else 0</td></tr>
<tr><td>Chance</td><td>all five dice added up, whatever they show</td></tr>
<tr><td>Xtra Kwin</td><td>100 for each further five alike (see below)</td></tr>
</table>
<p>Five alike may go in any box that takes them by the table: in both straights
they score 0.</p>

<h3>The Part I bonus</h3>
<p>The six boxes Ones to Sixes are Part I. Beneath them, <b>Part I Total</b>
counts their points. As soon as it reaches 63 or more you earn a bonus of 35
points, which shows beside <b>Bonus</b> and goes into the total at once; the
line then reads <b>Bonus Earned!</b>. Three of each number (3 + 6 + 9 + 12 +
15 + 18) make exactly 63.</p>

<h3>The Kwintop box and the extra box</h3>
<p>Five alike put in the Kwintop box score 50, and that does not use up one of
your thirteen turns. It also opens the <b>Xtra Kwin</b> box. Every further five
alike you put there scores 100 more, again without using a turn, and the box
stays open for the next. Put any other dice there and it scores 0 and closes;
that counts as a turn. So once the Kwintop box holds 50, the game ends only
when the Xtra Kwin box has been closed with a 0 as well. A 0 in the Kwintop
box leaves the Xtra Kwin box shut for the whole game.</p>

<h3>Zero scores and the warning</h3>
<p>Any free box can take any dice, even when they score nothing there: the box
then holds 0 and is used up. With <b>Warning</b> (<b>Warnings</b> on the dice
board) ticked, the game asks first: &ldquo;A score of zero will be assigned,
continue?&rdquo; OK puts the 0 in the box; Cancel takes nothing and the turn
goes on with the same dice. Untick the box to be asked no more; the setting is
kept for the next time you play.</p>

<h3>The previews beside the boxes</h3>
<p>After every roll, each free box that would score more than 0 with the dice
as they lie shows in blue, just to the right of it, what it would give. Beside
Ones to Sixes the preview reads like <b>{3} 12</b>: the number in braces is how
many dice show that number, and after it come the points, here 3 dice and 12
points. Beside the other boxes it is the points alone. A box that would score 0
shows no preview.</p>

<h3>The clock</h3>
<p>The clock at the bottom left counts the minutes and seconds of the game from
its start. It stops when the game ends, and the time is kept with the score in
the top twenty. <b>Restart</b> (Alt+S) begins a new game at once, without
asking, and sets the clock back to 00:00. <b>Exit</b> (Alt+E) ends the
program.</p>

<h3>The two boards and their colours</h3>
<p>The game opens on a small window that offers two boards: the <b>numbers
board</b>, where the dice are large numerals, and the <b>dice board</b>, where
they are pictures of dice. Click the one you want; left alone, the window
counts down and picks one at random. Both boards play the same game.</p>
<p>On the dice board, <b>Dice Color</b> sets the dice to red (R), white (W) or
blue (B). <b>Sounds</b> switches the sounds at the end of a game on or off.
These choices are kept for the next time you play.</p>
<p>The line at the foot of the board says how you play now: green for three
rolls a turn, blue for five, red for unlimited rolls. On the numbers board the
numerals turn the same way: blue, dark orange or red.</p>

<h3>The top twenty</h3>
<p>The twenty best scores are kept in a list. Click <b>Total</b> or the total
itself to see it. When a game ends with a total higher than the twentieth score
in the list, the game asks for your name (35 characters at most) and enters the
score with its time and date; Cancel keeps it out. A total equal to the
twentieth score does not enter. Otherwise the foot of the board says what it
would have taken. Every game is rated, from &ldquo;Crappy Player&rdquo; below
50 through Amateur, Average, Good, Very Good and Excellent to &ldquo;Expert
Player&rdquo; at 300 and more; the rating is offered as the name. The list
window can print the list and reset it to empty.</p>
<p>A game in which a hint was shown (F1) is played to its end but not
entered.</p>

<h3>Other roll modes</h3>
<p>Behind the small <b>PW</b> button (Alt+P) lies a box for an access code:
type it and press Enter. The right code changes the number of rolls a turn: to five, or to unlimited
rolls. A five-roll game still enters the top twenty, but marked in red as a
five-roll game and rated as cheating; a game in which unlimited rolls were used
is never saved. Any other text, an empty one too, goes back to three rolls,
but the game keeps its mark. Restart returns to three rolls and an unmarked
game.</p>

<h3>Keys and help</h3>
<table cellspacing="0" cellpadding="3">
<tr><td><b>F1</b></td><td>Best play now: beside the board, the best move for
the dice as they lie and the next best, each with the final score to expect.
Once the game is over, F1 reviews it: what your choices cost against best play,
and the costliest of them. Nothing on the board changes.</td></tr>
<tr><td><b>F2</b></td><td>Statistics: your games per roll mode beside best
play's, from the history of every game you finish.</td></tr>
<tr><td><b>Shift+F1</b></td><td>This window.</td></tr>
<tr><td><b>Shift+F10</b>, Menu key</td><td>The menu with all of these and
About Kwintop; a right click on the board's background opens it too.</td></tr>
</table>
)");
}

} // namespace kwintop

/*
 * Shows the rules as an HTML page whose figures come from the rule constants and the scoring code,
 * so the text follows them when they change. page() reads the raw page, ruleValues() maps
 * placeholder names to replacements, and text() joins the two in one pass. The constructor puts
 * the result in a text browser above a close button.
 */
#include "frmRules.h"

#include "BoxPoints.h"
#include "CompanionLook.h"
#include "GameResult.h"
#include "HighScoreRecord.h"
#include "Rules.h"
#include "ScreenFit.h"

#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

// The page lives in the resources of a static library, which the linker
// keeps only when something asks for it by name.
static void loadHelpResources()
{
    // The macro declares an external function, so it must be used outside any namespace; hence
    // this helper stands before kwintop opens.
    Q_INIT_RESOURCE(help);
}

namespace kwintop {

namespace {

// Five dice as the scoring code counts them, for the page's examples.
FaceCounts facesOf(std::initializer_list<int> dice)
{
    // Face n is counted at index n - 1, so {4, 4, 4, 1, 2} becomes 1, 1, 0, 3, 0, 0. Faces must be
    // at least 1.
    FaceCounts counts{};
    for (int face : dice)
        ++counts[face - 1];
    return counts;
}

QString numberWord(int n)
{
    static const char* const Words[] = {"zero",    "one",     "two",       "three",    "four",
                                        "five",    "six",     "seven",     "eight",    "nine",
                                        "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                        "fifteen", "sixteen", "seventeen", "eighteen", "nineteen",
                                        "twenty"};
    // The range check guards the array index; 35, for instance, comes out as the digits "35".
    return n >= 0 && n <= 20 ? QString::fromLatin1(Words[n]) : QString::number(n);
}

// "“Crappy Player” below 50 through Amateur, ... to “Expert Player” at
// 300 and more", from the rating's own levels.
QString ratingsText()
{
    const auto& levels = RatingLevels;
    const int count = int(std::size(levels));
    QStringList middle;
    for (int i = 1; i < count - 1; ++i)
        middle << QString::fromLatin1(levels[i].name);
    // The last middle name is taken out of the list so that "and" can precede it. With only two
    // levels the list is empty, and takeLast() must not be called.
    const QString last = middle.isEmpty() ? QString() : middle.takeLast();
    // Each arg() call fills the lowest-numbered markers left, so the calls must stay in this
    // order. The top level's starting score is the limit of the level before it.
    return QStringLiteral("&ldquo;%1 Player&rdquo; below %2 through %3 and %4 to &ldquo;%5 Player&rdquo; at %6 and more")
        .arg(QString::fromLatin1(levels[0].name))
        .arg(levels[0].below)
        .arg(middle.join(QStringLiteral(", ")), last, QString::fromLatin1(levels[count - 1].name))
        .arg(levels[count - 2].below);
}

QHash<QString, QString> ruleValues()
{
    QHash<QString, QString> v;
    // Enters a figure twice: 5 under "dice" gives "5" there and "five" under "dice.word".
    auto number = [&v](const char* name, int n) {
        v.insert(QString::fromLatin1(name), QString::number(n));
        v.insert(QString::fromLatin1(name) + QStringLiteral(".word"), numberWord(n));
    };
    // The page names each box by its place on the scorecard; caption and
    // points come from the box's rule.
    const char* const boxKeys[BoxCount] = {"Ones",        "Twos",        "Threes",     "Fours",     "Fives",
                                           "Sixes",       "ThreeOfKind", "FourOfKind", "FullHouse", "SmlStraight",
                                           "LgeStraight", "Kwintop",     "Chance",     "Xtra"};
    // boxKeys and BoxRules are read with the same index, so both must list the boxes in the same
    // order.
    for (int box = 0; box < BoxCount; ++box) {
        const QString key = QLatin1String(boxKeys[box]);
        v.insert(QStringLiteral("box.") + key, QString::fromLatin1(BoxRules[box].caption).toHtmlEscaped());
        v.insert(QStringLiteral("points.") + key, QString::number(BoxRules[box].points));
    }
    // Examples worked out by the scoring code.
    v.insert(QStringLiteral("threeFours"), QString::number(boxPoints(Fours, facesOf({4, 4, 4, 1, 2}))));
    // The box index plus 1 is the face: index 0 scores three 1s, index 5 three 6s, each in its own
    // box.
    int threeOfEach = 0;
    for (int box = Ones; box <= Sixes; ++box)
        threeOfEach += boxPoints(box, facesOf({box + 1, box + 1, box + 1}));
    v.insert(QStringLiteral("threeOfEach"), QString::number(threeOfEach));

    number("dice", DiceCount);
    number("boxes", ScoredBoxCount);
    number("bonusThreshold", PartOneThreshold);
    number("bonusPoints", PartOneBonus);
    number("normalRolls", rollsPerTurn(RollMode::Three));
    number("fiveRolls", rollsPerTurn(RollMode::Five));
    number("listSize", HighScoreCount);
    number("nameLength", HighScoreNameLength);
    v.insert(QStringLiteral("ratings"), ratingsText());
    return v;
}

} // namespace

frmRules::frmRules(QWidget* board)
    : QDialog(board)
{
    setObjectName(QStringLiteral("frmRules"));
    setWindowTitle(QStringLiteral("How to Play"));

    auto* rules = new QTextBrowser(this);
    rules->setObjectName(QStringLiteral("txtRules"));
    rules->setOpenLinks(false);
    rules->setHtml(text());
    rules->setMinimumSize(560, 600);

    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // Otherwise Enter pressed elsewhere in the dialog could trigger the button and close the
    // window.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(companion::scrolling(rules));
    layout->addWidget(close, 0, Qt::AlignRight);

    companion::dress(*this);
    // With the focus on the page, the arrow and page keys scroll it at once.
    rules->setFocus(Qt::OtherFocusReason);
}

QString frmRules::page()
{
    // Must run before the file is opened, or the page may not be registered yet. If opening fails,
    // the result is an empty string and text() is empty too.
    loadHelpResources();
    QFile file(QStringLiteral(":/help/HowToPlay.html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString frmRules::text()
{
    const QHash<QString, QString> values = ruleValues();
    // Names may hold only letters and dots; a key with a digit or hyphen would never be matched.
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{([A-Za-z.]+)\\}\\}"));
    const QString page = frmRules::page();
    QString out;
    qsizetype from = 0;
    // In "Roll {{dice}} dice" the match spans 5 to 13: "Roll " is copied, the value added, and
    // from becomes 13. Inserted values are not searched again.
    for (auto it = placeholder.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(page).mid(from, m.capturedStart() - from);
        // A name the rules do not know stays as it is, for a test to find.
        out += values.value(m.captured(1), m.captured(0));
        from = m.capturedEnd();
    }
    // Copies what follows the last placeholder, or the whole page if there was none.
    out += QStringView(page).mid(from);
    return out;
}

} // namespace kwintop

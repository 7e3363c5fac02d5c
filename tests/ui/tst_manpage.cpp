#include "BoardEnvironment.h"
#include "BoardKeys.h"
#include "frmDice.h"
#include "frmNumbers.h"

#include <QAbstractButton>
#include <QFile>
#include <QKeySequence>
#include <QRegularExpression>
#include <QtTest>

using namespace kwintop;

namespace {

// One entry of the manual page's KEYS: the keys in its tag, in bold, and
// what the paragraph under it says.
struct KeyEntry {
    QStringList keys;
    QString text;
};

// The arguments of a request line, quotes taken off.
QStringList arguments(const QString& line)
{
    QStringList args;
    static const QRegularExpression arg(QStringLiteral("\"([^\"]*)\"|(\\S+)"));
    auto it = arg.globalMatch(line);
    it.next(); // the request itself
    while (it.hasNext()) {
        const auto m = it.next();
        args << (m.hasCaptured(1) ? m.captured(1) : m.captured(2));
    }
    return args;
}

// The page's KEYS section: each tagged paragraph, and the whole section's
// words.
std::vector<KeyEntry> keyEntries(const QString& page, QString& section)
{
    std::vector<KeyEntry> entries;
    bool inKeys = false;
    bool tagNext = false;
    for (const QString& line : page.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String(".SH"))) {
            inKeys = line == QLatin1String(".SH KEYS");
            continue;
        }
        if (!inKeys)
            continue;
        section += line + QLatin1Char(' ');
        if (line == QLatin1String(".TP")) {
            tagNext = true;
            continue;
        }
        if (tagNext) {
            // .B: every argument bold; .BR: bold and roman by turns.
            const QStringList args = arguments(line);
            KeyEntry entry;
            const bool alternate = line.startsWith(QLatin1String(".BR "));
            for (int i = 0; i < args.size(); i += alternate ? 2 : 1)
                entry.keys << args[i];
            entries.push_back(entry);
            tagNext = false;
            continue;
        }
        if (line.startsWith(QLatin1String(".PP")) || line.startsWith(QLatin1String(".SH")))
            continue;
        if (!entries.empty())
            entries.back().text += line + QLatin1Char(' ');
    }
    return entries;
}

QString keyName(QKeyCombination key)
{
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

} // namespace

// The manual page lists the boards' keys by hand. Here it is held to the
// boards' one table of keys and to the boards themselves, so that neither
// drifts from the other unseen.
class TestManPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listsEveryKeyOfTheBoards();
    void everyKeyListedWorksOnTheBoard_data();
    void everyKeyListedWorksOnTheBoard();

private:
    std::vector<KeyEntry> m_entries;
    QString m_section;
};

void TestManPage::initTestCase()
{
    QFile file(QStringLiteral(KWINTOP_MANPAGE));
    QVERIFY2(file.open(QIODevice::ReadOnly), KWINTOP_MANPAGE);
    m_entries = keyEntries(QString::fromUtf8(file.readAll()), m_section);
    QVERIFY2(!m_entries.empty(), "the page has a KEYS section with tagged paragraphs");
}

// Every key of the table stands in the page, with the name of what it does
// as the menu shows it; an entry without a key is named too.
void TestManPage::listsEveryKeyOfTheBoards()
{
    for (const BoardCommand& command : BoardCommands) {
        const QString what = command.menuText ? QString::fromUtf8(command.menuText) : QStringLiteral("menu");
        QVERIFY2(m_section.contains(what), qPrintable(what + QStringLiteral(" is not in KEYS")));
        for (QKeyCombination key : command.keys) {
            if (key.key() == Qt::Key_unknown)
                continue;
            const QString name = keyName(key);
            const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                            [&](const KeyEntry& e) { return e.keys.contains(name); });
            QVERIFY2(entry != m_entries.end(), qPrintable(name + QStringLiteral(" is not in KEYS")));
            QVERIFY2(entry->text.contains(what),
                     qPrintable(name + QStringLiteral(" is not said to open ") + what + QStringLiteral(": ")
                                + entry->text));
        }
    }
}

void TestManPage::everyKeyListedWorksOnTheBoard_data()
{
    QTest::addColumn<bool>("dice");
    QTest::newRow("numbers board") << false;
    QTest::newRow("dice board") << true;
}

// A key the page names is one of the table's, or the access key of a button
// on the board: Alt and the letter or digit its caption marks.
void TestManPage::everyKeyListedWorksOnTheBoard()
{
    QFETCH(bool, dice);
    BoardEnvironment env;
    std::unique_ptr<Board> board;
    if (dice)
        board = openBoard<frmDice>(env, {1, 2, 3, 4, 5});
    else
        board = openBoard<frmNumbers>(env, {1, 2, 3, 4, 5});

    QStringList tableKeys;
    for (const BoardCommand& command : BoardCommands)
        for (QKeyCombination key : command.keys)
            if (key.key() != Qt::Key_unknown)
                tableKeys << keyName(key);
    QStringList accessKeys;
    for (const QAbstractButton* button : board->findChildren<QAbstractButton*>()) {
        const qsizetype amp = button->text().indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < button->text().size())
            accessKeys << QStringLiteral("Alt+") + button->text().at(amp + 1).toUpper();
    }

    int listed = 0;
    for (const KeyEntry& entry : m_entries)
        for (const QString& key : entry.keys) {
            ++listed;
            QVERIFY2(tableKeys.contains(key) || accessKeys.contains(key),
                     qPrintable(key + QStringLiteral(" does nothing on the board; its access keys: ")
                                + accessKeys.join(QLatin1Char(' '))));
        }
    QVERIFY(listed > 0);
}

QTEST_MAIN(TestManPage)
#include "tst_manpage.moc"

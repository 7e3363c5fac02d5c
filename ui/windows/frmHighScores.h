#pragma once

#include <QDialog>

#include <array>

class QPrinter;
class QPushButton;

namespace kwintop {

class BoardLabel;
class HighScoreFile;
struct ModKwintop;

// The top-twenty window: the list as the file holds it, the row of the last
// game's total highlighted, and buttons to print the window or reset the
// list. Reads the file afresh every time it is shown; show it with exec().
class frmHighScores : public QDialog {
    Q_OBJECT
public:
    frmHighScores(const ModKwintop& mod, const HighScoreFile& file, QWidget* parent = nullptr);

    static constexpr int Rows = 20;

    // Fills the twenty rows from the file and marks the highlighted one.
    void load();
    // The highlighted row, -1 for none.
    int highlightedRow() const { return m_highlighted; }
    // What the board's status line should say once the window has closed:
    // where a damaged list was kept when Reset replaced it; empty otherwise.
    QString statusNote() const { return m_statusNote; }

    // Prints an image of the window, without its buttons, on an already
    // chosen printer. A failure (no printer, the printer reports an error,
    // a PDF file that could not be written whole) is told in a message box;
    // the buttons are back and the focus is on the return button either way.
    // Part of the print library (frmHighScoresPrint.cpp), which the print
    // button loads.
    bool printTo(QPrinter& printer);

    static constexpr const char* PrintFailedText = "The high scores could not be printed.";
    static constexpr const char* ResetFailedText = "The high scores could not be reset: the file cannot be written.";

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void build();
    void printClicked();
    void resetClicked();

    const ModKwintop& m_mod;
    const HighScoreFile& m_file;

    std::array<BoardLabel*, Rows> m_rank{};
    std::array<BoardLabel*, Rows> m_score{};
    std::array<BoardLabel*, Rows> m_time{};
    std::array<BoardLabel*, Rows> m_name{};
    std::array<BoardLabel*, Rows> m_roll{};
    std::array<BoardLabel*, Rows> m_date{};
    QPushButton* m_reset = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_print = nullptr;
    int m_highlighted = -1;
    bool m_leftPressed = false;
    QString m_statusNote;
};

} // namespace kwintop

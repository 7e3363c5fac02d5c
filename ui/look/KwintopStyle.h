#pragma once

#include <QProxyStyle>

namespace kwintop {

// The look of every Kwintop window: Fusion, except that command buttons are
// the designs' graphical buttons, painted flat in exactly their back colour
// (QPalette::Button) inside a thin raised edge, and that check indicators
// fit the settings check boxes' short box. Nothing here reads the desktop's
// theme, so the faces come out the same on every desktop; windows that do
// not bring a palette of their own (message boxes, the input box, menus,
// tooltips) get the classic one. Each window is also kept at its fixed
// size where it has one (see FixedSizeGuard).
class KwintopStyle : public QProxyStyle {
    Q_OBJECT
public:
    KwintopStyle();

    // Makes a new KwintopStyle the application's style. The program calls it
    // once at start-up, before any window is built; tests of how windows
    // look call it the same way.
    static void install();

    // A check indicator no taller than the settings check boxes' 13 pixels.
    static constexpr int CheckIndicatorSize = 13;
    // The raised edge of a command button, and where its focus mark runs.
    static constexpr int EdgeWidth = 2;
    static constexpr int FocusInset = EdgeWidth + 1;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    using QProxyStyle::polish;
    void polish(QWidget* widget) override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace kwintop
